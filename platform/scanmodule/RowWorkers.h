#pragma once

// Step 4 of a scan, inside the image stage and the crop correction: threads that share out rows.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor {

// A few threads that share out the rows of one band of work: run() cuts the rows into a few
// runs per thread, which each thread (the caller among them) takes in turn until none is left,
// and returns once every run is done; a thread that wakes late or loses its processor leaves
// its share to the others. Each row's work touches that row alone, so the pixels are the same
// whatever the number of threads. The threads wait between bands and end with the object.
class RowWorkers {
 public:
  // `threads` besides the caller; 0 does every band on the caller's thread.
  explicit RowWorkers(int threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // Calls work(first, end) for runs covering rows 0 .. count - 1, each row once, on any of the
  // threads, and waits for them. `work` must not throw.
  void run(int count, const std::function<void(int first, int end)>& work);

  int threads() const { return static_cast<int>(threads_.size()); }
  // The threads worth starting on this machine besides the caller (at most 7).
  static int machineThreads();

 private:
  // Runs handed out per thread (the caller included).
  static constexpr int kPiecesPerThread = 4;

  void loop();
  void takePieces(const std::function<void(int, int)>& work, int count, int pieces);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int, int)>* work_ = nullptr;
  int count_ = 0;
  int pieces_ = 0;
  std::atomic<int> nextPiece_{0};
  unsigned long long band_ = 0;  // counts the bands handed out
  int busy_ = 0;                 // threads still on the current band
  bool ending_ = false;
};

}  // namespace velmor
