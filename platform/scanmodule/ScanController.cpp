/*
 * Splits a scan between two threads: the data source's calls change shared state under one mutex
 * or queue a task, and a single worker thread runs the tasks in order. A start or preview request
 * marks a document pending before queuing it, and further ones are turned away until it is over.
 * Meanwhile the calls steer the document through counters and flags, and one condition variable
 * wakes whoever waits on them. A SANE device must first be opened by the initial setting; a
 * release ends the worker for good.
 */
#include "scanmodule/ScanController.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/VectorState.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/TurnMemory.h"

namespace velmor {

// worker_ is declared last, so the thread starts when the members its tasks use are already built.
// It may reach workerMain before this body runs, but no task can be queued until the constructor
// returns, so a task finds the worker's id recorded.
ScanController::ScanController()
    : reporter_(this),
      delivery_(state_, reporter_),
      previews_(state_, reporter_),
      crop_(state_, previews_, tones_),
      requests_(state_, reporter_),
      run_(state_, reporter_, delivery_, tones_, previews_, requests_),
      worker_([this] {
        // Threads inherit the starter's upper vector state: see fnd::VectorState.
        fnd::VectorState::clearUpper();
        workerMain();
      }) {
  std::lock_guard lock(state_.mutex);
  state_.worker = worker_.get_id();
}

ScanController::~ScanController() { releaseScanM(); }

void ScanController::workerMain() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state_.mutex);
      state_.changed.wait(lock, [&] { return state_.stopping || !tasks_.empty(); });
      if (state_.stopping) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Run with the mutex released: tasks take it themselves, and the data source's calls must get
    // in while a document runs.
    task();
  }
}

// Takes the mutex itself, so a caller must have let go of it. After a release the task is dropped,
// along with any report it would have posted.
void ScanController::enqueue(std::function<void()> task) {
  std::lock_guard lock(state_.mutex);
  if (state_.stopping) return;
  tasks_.push_back(std::move(task));
  // Wakes all waiters, because smContinousScan2 waits on the same variable and a single wake-up
  // could reach it instead of the worker.
  state_.changed.notify_all();
}

void ScanController::initScanM() {}

int ScanController::smInitSetting(const fnd::Dictionary& settings) {
  DeviceModel model = DeviceModel::resolve(settings);
  if (!model.saneName.empty()) {
    {
      std::lock_guard lock(state_.mutex);
      // Opening replaces the device the worker may be reading from, so it is refused while a
      // document is pending or running; no report is posted for this.
      if (state_.documentRunning || state_.documentPending) return 1;
    }
    int error = 0;
    const SaneDevice::Description* d = sane_.open(model.saneName, error);
    if (!d) {
      enqueue([this, error] { reporter_.postError(error, 0, 0); });
      return 1;
    }
    model.describeSane(d->widthInches, d->heightInches, d->maxResolution, d->feeder, d->duplex);
  }
  // Read before the move below empties the model. A refused model is stored all the same, so
  // smGetDeviceInformation still answers with its capabilities.
  const bool refuse = model.refuseInitialSetting;
  {
    std::lock_guard lock(state_.mutex);
    state_.model = std::move(model);
    state_.haveModel = true;
  }
  if (!refuse) return 0;
  // The data source waits for the report that says why.
  enqueue([this] { reporter_.postError(errors::kNotReady, 0, 0); });
  return 1;
}

void ScanController::smSetMaxPercentage(int percentage, int line) {
  std::lock_guard lock(state_.mutex);
  state_.maxPercent = std::clamp(percentage, 0, 100);
  state_.maxLinePercent = std::clamp(line, 0, 100);
}

void ScanController::smSetTransferMode(int mode) {
  std::lock_guard lock(state_.mutex);
  state_.transferMode = mode;
}

fnd::SharedDictionary ScanController::smGetDeviceInformation() {
  std::lock_guard lock(state_.mutex);
  if (!state_.haveModel) return nullptr;
  return fnd::makeShared(state_.model.capabilities());
}

void ScanController::smStartScanEvent(const fnd::Dictionary& request) {
  DeviceModel model;
  {
    std::lock_guard lock(state_.mutex);
    if (state_.documentRunning || state_.documentPending || state_.stopping) return;  // one document at a time
    if (!state_.haveModel) {
      state_.model = DeviceModel::resolve(request);
      state_.haveModel = true;
    }
    model = state_.model;
    // Set here and not on the worker, so a second request arriving before the task begins is
    // turned away. Old cancels are cleared in the same locked step, so one that comes later still
    // holds for this document.
    state_.documentPending = true;
    state_.cancel = false;
    sane_.clearCancel();
  }
  ScanRequest scan = ScanRequest::fromDictionary(request, model);
  enqueue([this, scan = std::move(scan), model = std::move(model)] { run_.run(scan, model, sourceFor(model)); });
}

void ScanController::smStartScan() {
  std::lock_guard lock(state_.mutex);
  ++state_.startRequests;
  state_.changed.notify_all();
}

void ScanController::smEndScan() {
  std::lock_guard lock(state_.mutex);
  ++state_.endRequests;
  state_.changed.notify_all();
}

int ScanController::smContinousScan2(int /*source*/) {
  std::unique_lock lock(state_.mutex);
  // A decision counts only for the page that ended last, numbered from 0: with pagesEnded 2,
  // decisionPage must be 1, and a decision left from page 0 makes the caller wait.
  auto decided = [&] { return state_.pagesEnded > 0 && state_.decisionPage == state_.pagesEnded - 1; };
  if (!state_.documentRunning && !state_.documentPending) return state_.lastStatus == report::kStatusError ? report::kPendingError : 0;
  // The document asked about: the running one (a pending one has not started, so the question
  // is still about the one before it).
  const int asked = state_.document;
  auto over = [&] { return state_.document != asked || (!state_.documentRunning && !state_.documentPending); };
  if (!decided()) {
    state_.continueAsked = true;
    state_.changed.notify_all();
    // The wait lets go of the mutex while it sleeps, which is what allows the worker to see the
    // question and answer it.
    const bool answered = state_.changed.wait_for(lock, std::chrono::duration<double>(kAnswerTimeout), [&] {
      return decided() || state_.stopping || over();
    });
    state_.continueAsked = false;
    // The next document started meanwhile: the answer is the one the asked document ended with.
    if (state_.document != asked) return state_.finishedDocument == asked ? state_.finishedAnswer : 0;
    if (!answered) {
      // The module thread did not answer: give up the document and say why.
      state_.cancel = true;
      state_.rows.clear();
      state_.changed.notify_all();
      // enqueue locks the same mutex. The report is posted only once the worker is free, while the
      // return value tells the caller at once.
      lock.unlock();
      enqueue([this] { reporter_.postError(errors::kConnectionLost, 0, 0); });
      return report::kPendingError;
    }
    // Woken by a release or by the document's end without a decision, so the last status gives the
    // answer.
    if (!decided()) return state_.lastStatus == report::kStatusError ? report::kPendingError : 0;
  }
  return state_.decision;
}

void ScanController::smCancelScan() {
  bool hangs = false;
  {
    std::lock_guard lock(state_.mutex);
    hangs = state_.model.cancelHangs;
  }
  // The device's library, hung in the call: it never returns, whoever called it.
  while (hangs) std::this_thread::sleep_for(std::chrono::seconds(1));
  // The state's flag and the device's change under one lock, as they do where a start clears them,
  // so a cancel racing a start cannot leave one set and the other clear.
  std::lock_guard lock(state_.mutex);
  state_.cancel = true;
  state_.rows.clear();
  // A SANE page ends on the module's thread, before its next read (at once, for a device that
  // reads without blocking).
  sane_.cancel();
  state_.changed.notify_all();
}

// A simulated feeder with 3 pages gives 1, or 0 while noPaper holds. A SANE feeder gives 1 even
// when it is empty.
int ScanController::smCheckADFPaperStatus(int /*unit*/) {
  std::lock_guard lock(state_.mutex);
  // SANE says whether paper is loaded only when a page starts.
  return (state_.model.feederPages > 0 && !state_.model.noPaper) || state_.model.saneFeeder ? 1 : 0;
}

void ScanController::releaseScanM() {
  {
    std::lock_guard lock(state_.mutex);
    state_.stopping = true;
    tasks_.clear();
    sane_.cancel();
    state_.changed.notify_all();
  }
  // Called from a task, this would be the worker joining itself, so then only the stop is
  // signalled. Otherwise the join comes before the close, because the worker may still be reading
  // the device.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    worker_.join();
    sane_.close();
    {
      std::lock_guard lock(state_.mutex);
      state_.worker = {};
    }
    // The memory a turn kept for the session's next scan goes with the session.
    TurnMemory::dropKept();
  }
}

int ScanController::rowsProduced() const {
  std::lock_guard lock(state_.mutex);
  return state_.rowsProduced;
}

void ScanController::loadPaper() {
  std::lock_guard lock(state_.mutex);
  state_.model.noPaper = false;
}

void ScanController::smPreviewScan(const fnd::Notification& note) {
  DeviceModel model;
  int inputSource = 0;
  {
    std::lock_guard lock(state_.mutex);
    if (state_.documentRunning || state_.documentPending || state_.stopping) return;
    model = state_.model;
    state_.documentPending = true;
    state_.cancel = false;
    sane_.clearCancel();
  }
  if (const fnd::Dictionary* info = note.info()) inputSource = info->intValue("InputSource");
  enqueue([this, model = std::move(model), inputSource] { runPreview(model, inputSource); });
}

void ScanController::smZoomScan(const fnd::Notification& note) { smPreviewScan(note); }

void ScanController::runPreview(const DeviceModel& model, int inputSource) {
  {
    std::lock_guard lock(state_.mutex);
    // Both flags change in one locked step, so no other call sees a moment with neither set and
    // starts a second document.
    state_.documentPending = false;
    state_.documentRunning = true;
  }
  sourceFor(model).preview(model, inputSource, previews_, reporter_);
}

DeviceSource& ScanController::sourceFor(const DeviceModel& model) {
  if (model.saneName.empty()) return scene_;
  return sane_;
}

const std::uint8_t* ScanController::smReadScan() { return delivery_.readRow(); }

bool ScanController::smWaitScan(double seconds) { return delivery_.waitRow(seconds); }

// --- requests on the kept preview, the tone tables and the device ------------------------------

void ScanController::smScanModuleBackup(const fnd::Notification& note) { previews_.backup(note); }
// These requests go straight to their part on the caller's thread and pass through neither the
// task queue nor its check for a running document.
void ScanController::smScanModuleResume(const fnd::Notification& note) { previews_.resume(note); }
void ScanController::smAutoCrop(const fnd::Dictionary& request) { previews_.autoCrop(request); }
void ScanController::smCropCorrect(const fnd::Dictionary& request) { crop_.correct(request); }
void ScanController::smSetUserGamma(const fnd::Dictionary& request) { tones_.set(request); }
std::vector<fnd::Data> ScanController::userGamma(int number) const { return tones_.tables(number); }
std::optional<UserToneSetting> ScanController::userToneSetting(int number) const { return tones_.setting(number); }

void ScanController::smClearPreview(const fnd::Notification& note) { requests_.smClearPreview(note); }
void ScanController::smCalibration(const fnd::Notification& note) { requests_.smCalibration(note); }
void ScanController::smScannterTest(const fnd::Notification& note) { requests_.smScannterTest(note); }
void ScanController::smSetLampOff(const fnd::Dictionary& request) { requests_.smSetLampOff(request); }
void ScanController::smChangeInputSource(const fnd::Notification& note) { requests_.smChangeInputSource(note); }
void ScanController::smExecuteHSL(const fnd::Notification& note) { requests_.smExecuteHSL(note); }
void ScanController::smResizeBitmap(const fnd::Notification& note) { requests_.smResizeBitmap(note); }
void ScanController::smSetSilentSetting(const fnd::Notification& note) { requests_.smSetSilentSetting(note); }
void ScanController::smGetSilentSetting(const fnd::Notification& note) { requests_.smGetSilentSetting(note); }
void ScanController::smSetAutoPowerOffSetting(const fnd::Notification& note) { requests_.smSetAutoPowerOffSetting(note); }
void ScanController::smGetAutoPowerOffSetting(const fnd::Notification& note) { requests_.smGetAutoPowerOffSetting(note); }
void ScanController::smSetAutoPowerOnSetting(const fnd::Notification& note) { requests_.smSetAutoPowerOnSetting(note); }
void ScanController::smGetAutoPowerOnSetting(const fnd::Notification& note) { requests_.smGetAutoPowerOnSetting(note); }
fnd::Dictionary ScanController::recordedInput(const std::string& call) const { return requests_.recordedInput(call); }

}  // namespace velmor
