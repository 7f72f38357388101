#pragma once

// Step 4 of a scan, inside the image stage and the crop correction: threads that share out rows.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor {

// A few threads that share out the rows of one band of work: run() hands each thread (and the
// caller) a run of rows and returns once every run is done. Each row's work touches that row
// alone, so the pixels are the same whatever the number of threads. The threads wait between
// bands and end with the object.
class RowWorkers {
 public:
  // `threads` besides the caller; 0 does every band on the caller's thread.
  explicit RowWorkers(int threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // Calls work(first, end) for runs covering rows 0 .. count - 1, at most one run a thread, and
  // waits for them. `work` must not throw.
  void run(int count, const std::function<void(int first, int end)>& work);

  int threads() const { return static_cast<int>(threads_.size()); }
  // The threads worth starting on this machine besides the caller (at most 7).
  static int machineThreads();

 private:
  void loop(int index);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int, int)>* work_ = nullptr;
  int count_ = 0;
  unsigned long long band_ = 0;  // counts the bands handed out
  int busy_ = 0;                 // threads still on the current band
  bool ending_ = false;
};

}  // namespace velmor
