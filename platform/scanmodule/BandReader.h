#pragma once

// Step 3 of a scan, a SANE device's side: the device's rows read ahead for its page rows (SaneRows.h).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "scanmodule/RowWorkers.h"

namespace velmor {

// Reads a device's rows ahead on a thread of its own, a band at a time; a second thread has the
// worker threads do each band's pointwise work while the next band is read; the caller takes
// the rows of the band before. The device, the pointwise work and whatever the caller does with
// the rows (a turn setting them aside, the save pipeline writing them) all go on at once, and
// the device never waits for the work. At most four bands exist (being read, worked on, ready,
// taken), whatever the image's height. The threads start with the first row asked for and end
// at the last band, at the device's failure, or with the object.
class BandReader {
 public:
  // Device row `row` (read in order, each once) into `out`; false when the device failed.
  using Read = std::function<bool(int row, std::uint8_t* out)>;
  // The pointwise work on one row in place; called from several threads at once.
  using Work = std::function<void(std::uint8_t* row)>;

  BandReader(int rows, std::size_t rowBytes, int bandRows, int workerThreads, Read read, Work work);
  ~BandReader();
  BandReader(const BandReader&) = delete;
  BandReader& operator=(const BandReader&) = delete;

  // Row `row` (asked for in order) into `out`; false from the row the device failed at on.
  bool row(int row, std::uint8_t* out);

 private:
  struct Band {
    std::vector<std::uint8_t> bytes;
    int first = 0, held = 0;
    bool failed = false;  // the device failed at row first + held
  };
  void readAhead();
  void workOn();

  const int rows_;
  const std::size_t rowBytes_;
  const int bandRows_;
  Read readRow_;
  Work work_;
  RowWorkers workers_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Band> read_;    // read, waiting for the work, in order
  bool readOver_ = false;    // the reading thread has ended
  std::deque<Band> ready_;   // read and worked on, in order
  std::vector<Band> spare_;  // taken by the caller and given back
  bool stopping_ = false;    // the object goes
  std::atomic<bool> stop_{false};  // the same, seen by the reader between rows
  bool over_ = false;        // the working thread has ended: ready_ gets no more

  Band taking_;  // the caller's band
  std::thread reading_, working_;
};

}  // namespace velmor
