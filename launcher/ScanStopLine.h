#pragma once

#include <functional>
#include <mutex>

// What an ending on another thread than the main one may reach of the data source: the scan's
// stop, through a line the data source's owner cuts before the data source goes. The line
// outlives the data source, so a stop never reaches an object the main thread is destroying;
// a cut waits for a stop under way.
class Zorvik_ScanStopLine {
 public:
  // The stop to run, on whatever thread asks for it.
  void connect(std::function<void()> stop);
  // From here on a stop does nothing.
  void cut();
  // Runs the stop; false when the line is cut or was never connected.
  bool stop();

 private:
  std::mutex mMutex;
  std::function<void()> mStop;
};
