#pragma once

// Steps 1 to 4 of a scan: the state the controller shares with the module's thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scanmodule/DeviceModel.h"

namespace velmor {

// What the data source's thread and the module's thread share while a document or a preview
// runs, under one mutex: the controller (ScanController.h) changes it as requests come in; the
// document's run (DocumentRun.h), the device sources' page loops (DeviceSource.h), the page
// delivery (PageDelivery.h) and the preview (PreviewKeeper.h) wait on it and move it on. Every
// field but the atomic count is guarded by `mutex`; `changed` is signalled on every change a
// waiter may be waiting for.
struct ScanState {
  // How a wait, a page or a step of one ended.
  enum class Outcome { Done, Cancelled, Failed, Stopping };

  // Waits under lock until pred, a cancel or the stop; the outcome that ended the wait.
  Outcome waitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& pred) {
    changed.wait(lock, [&] { return stopping || cancel || pred(); });
    if (stopping) return Outcome::Stopping;
    if (cancel) return Outcome::Cancelled;
    return Outcome::Done;
  }
  // The outcome of a page whose stage stopped: a cancel or the module's stop, else a failure.
  Outcome stoppedOutcome() {
    std::lock_guard lock(mutex);
    return stopping ? Outcome::Stopping : Outcome::Cancelled;
  }
  // Wakes a reader waiting for rows when rows wait for it.
  void wakeReader() {
    std::lock_guard lock(mutex);
    if (!rows.empty()) changed.notify_all();
  }
  DeviceModel currentModel() const {
    std::lock_guard lock(mutex);
    return model;
  }

  mutable std::mutex mutex;
  std::condition_variable changed;
  // The module's own thread, which runs documents and previews.
  std::thread::id worker;
  bool stopping = false;

  // The device as the initial setting described it.
  DeviceModel model;
  bool haveModel = false;
  int maxPercent = 80;
  int maxLinePercent = 99;
  int transferMode = 3;

  bool cancel = false;
  bool documentRunning = false;
  bool documentPending = false;
  // Documents are numbered as they start. A reader still asking about one that is over (the next
  // may have started and reset the page counts meanwhile) gets that document's last answer.
  int document = 0;
  int finishedDocument = 0;
  int finishedAnswer = 0;
  int lastStatus = 0;
  int startRequests = 0;
  int endRequests = 0;
  int pagesEnded = 0;
  bool continueAsked = false;
  int decisionPage = -1;
  int decision = 0;
  std::string temporaryPath;

  // The line queue of the page being handed over (PageDelivery.h).
  int rowsProduced = 0;
  bool linesOver = false;  // every row of the page is queued (or read)
  bool queueFull = false;  // the renderer filled the queue and waits for a batch's room
  std::deque<std::vector<std::uint8_t>> rows;
  std::vector<std::vector<std::uint8_t>> spareRows;
  // Rows the image stage has set aside for a turn in the current page so far (not guarded).
  std::atomic<int> rowsParked{0};
};

}  // namespace velmor
