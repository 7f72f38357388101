#include "scanmodule/ScanController.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "scanmodule/DocumentFinder.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/HandOver.h"
#include "scanmodule/PageFile.h"
#include "scanmodule/PageMemory.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/Scene.h"
#include "scanmodule/TempFileCreate.h"

namespace velmor {

namespace {

// The message the progress window shows while a document is scanned.
constexpr int kScanningMessage = 1325;

Scene sceneFor(const ScanRequest& request, const DeviceModel& model, int page) {
  switch (request.source) {
    case Source::Feeder:
      return Scene::feederPage(model.feederWidth, model.feederHeight, page);
    case Source::Film:
      return Scene::filmStrip(model.filmFrames, Scene::layoutNamed(model.scene) == Scene::Layout::Defects);
    case Source::Platen:
      break;
  }
  return Scene::platen(model.platenWidth, model.platenHeight, Scene::layoutNamed(model.scene));
}

}  // namespace

ScanController::ScanController() : worker_([this] { workerMain(); }) {}

ScanController::~ScanController() { releaseScanM(); }

void ScanController::workerMain() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void ScanController::enqueue(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  tasks_.push_back(std::move(task));
  changed_.notify_all();
}

void ScanController::initScanM() {}

int ScanController::smInitSetting(const fnd::Dictionary& settings) {
  DeviceModel model = DeviceModel::resolve(settings);
  if (!model.saneName.empty()) {
    {
      std::lock_guard lock(mutex_);
      if (documentRunning_ || documentPending_) return 1;
    }
    int error = 0;
    sane_.reset();
    sane_ = SaneDevice::open(model.saneName, error);
    if (!sane_) {
      enqueue([this, error] { postError(error, 0, 0); });
      return 1;
    }
    const SaneDevice::Description& d = sane_->description();
    model.describeSane(d.widthInches, d.heightInches, d.maxResolution, d.feeder);
  }
  const bool refuse = model.refuseInitialSetting;
  {
    std::lock_guard lock(mutex_);
    model_ = std::move(model);
    haveModel_ = true;
  }
  if (!refuse) return 0;
  // The data source waits for the report that says why.
  enqueue([this] { postError(errors::kNotReady, 0, 0); });
  return 1;
}

void ScanController::smSetMaxPercentage(int percentage, int line) {
  std::lock_guard lock(mutex_);
  maxPercent_ = std::clamp(percentage, 0, 100);
  maxLinePercent_ = std::clamp(line, 0, 100);
}

void ScanController::smSetTransferMode(int mode) {
  std::lock_guard lock(mutex_);
  transferMode_ = mode;
}

fnd::SharedDictionary ScanController::smGetDeviceInformation() {
  std::lock_guard lock(mutex_);
  if (!haveModel_) return nullptr;
  return fnd::makeShared(model_.capabilities());
}

void ScanController::smStartScanEvent(const fnd::Dictionary& request) {
  DeviceModel model;
  {
    std::lock_guard lock(mutex_);
    if (documentRunning_ || documentPending_ || stopping_) return;  // one document at a time
    if (!haveModel_) {
      model_ = DeviceModel::resolve(request);
      haveModel_ = true;
    }
    model = model_;
    documentPending_ = true;
    cancel_ = false;
    if (sane_) sane_->clearCancel();
  }
  ScanRequest scan = ScanRequest::fromDictionary(request, model);
  enqueue([this, scan = std::move(scan), model = std::move(model)] { runDocument(scan, model); });
}

void ScanController::smStartScan() {
  std::lock_guard lock(mutex_);
  ++startRequests_;
  changed_.notify_all();
}

const std::uint8_t* ScanController::smReadScan() {
  std::lock_guard lock(mutex_);
  if (cancel_ || rows_.empty()) return nullptr;
  if (!current_.empty()) spareRows_.push_back(std::move(current_));
  current_ = std::move(rows_.front());
  rows_.pop_front();
  // The renderer, stopped by a full queue, waits for a batch's room (deliverLines); the queue
  // shrinks one row at a time, so it passes this size on its way down.
  if (rows_.size() == kQueueDepth - kWakeBatch) changed_.notify_all();
  return current_.data();
}

bool ScanController::smWaitScan(double seconds) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [&] { return !rows_.empty() || cancel_ || stopping_ || !documentRunning_ || linesOver_; });
  return !rows_.empty() && !cancel_;
}

void ScanController::smEndScan() {
  std::lock_guard lock(mutex_);
  ++endRequests_;
  changed_.notify_all();
}

int ScanController::smContinousScan2(int /*source*/) {
  std::unique_lock lock(mutex_);
  auto decided = [&] { return pagesEnded_ > 0 && decisionPage_ == pagesEnded_ - 1; };
  if (!documentRunning_ && !documentPending_) return lastStatus_ == report::kStatusError ? report::kPendingError : 0;
  // The document asked about: the running one (a pending one has not started, so the question
  // is still about the one before it).
  const int asked = document_;
  auto over = [&] { return document_ != asked || (!documentRunning_ && !documentPending_); };
  if (!decided()) {
    continueAsked_ = true;
    changed_.notify_all();
    const bool answered = changed_.wait_for(lock, std::chrono::duration<double>(kAnswerTimeout), [&] {
      return decided() || stopping_ || over();
    });
    continueAsked_ = false;
    // The next document started meanwhile: the answer is the one the asked document ended with.
    if (document_ != asked) return finishedDocument_ == asked ? finishedAnswer_ : 0;
    if (!answered) {
      // The module thread did not answer: give up the document and say why.
      cancel_ = true;
      rows_.clear();
      changed_.notify_all();
      lock.unlock();
      enqueue([this] { postError(errors::kConnectionLost, 0, 0); });
      return report::kPendingError;
    }
    if (!decided()) return lastStatus_ == report::kStatusError ? report::kPendingError : 0;
  }
  return decision_;
}

void ScanController::smCancelScan() {
  std::lock_guard lock(mutex_);
  cancel_ = true;
  rows_.clear();
  // A SANE page ends on the module's thread, before its next read (at once, for a device that
  // reads without blocking).
  if (sane_) sane_->cancel();
  changed_.notify_all();
}

int ScanController::smCheckADFPaperStatus(int /*unit*/) {
  std::lock_guard lock(mutex_);
  // SANE says whether paper is loaded only when a page starts.
  return (model_.feederPages > 0 && !model_.noPaper) || model_.saneFeeder ? 1 : 0;
}

void ScanController::releaseScanM() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
    if (sane_) sane_->cancel();
    changed_.notify_all();
  }
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    worker_.join();
    sane_.reset();
  }
}

int ScanController::rowsProduced() const {
  std::lock_guard lock(mutex_);
  return rowsProduced_;
}

void ScanController::loadPaper() {
  std::lock_guard lock(mutex_);
  model_.noPaper = false;
}

void ScanController::wakeReader() {
  std::lock_guard lock(mutex_);
  if (!rows_.empty()) changed_.notify_all();
}

ScanController::Outcome ScanController::waitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& pred) {
  changed_.wait(lock, [&] { return stopping_ || cancel_ || pred(); });
  if (stopping_) return Outcome::Stopping;
  if (cancel_) return Outcome::Cancelled;
  return Outcome::Done;
}

void ScanController::post(const char* name, fnd::Dictionary info) {
  fnd::NotificationCenter::defaultCenter().post(name, this, fnd::makeShared(std::move(info)));
}

void ScanController::postError(int error, int page, int line) {
  post(report::kErrorWillBeNotified);
  auto details = std::make_shared<ErrorInformation>(ErrorInformation{error, error, page, line});
  post(report::kErrorInformation, fnd::Dictionary{{"object", fnd::Value::object(details)}});
}

void ScanController::postPercent(int percent) { post(report::kSetPercentage, fnd::Dictionary{{"PercentVal", percent}}); }

void ScanController::runDocument(const ScanRequest& request, const DeviceModel& model) {
  {
    std::lock_guard lock(mutex_);
    documentPending_ = false;
    documentRunning_ = true;
    ++document_;
    startRequests_ = endRequests_ = pagesEnded_ = 0;
    decisionPage_ = -1;
    decision_ = 0;
    rowsProduced_ = 0;
    rows_.clear();
    currentTempPath_ = request.temporaryPath;
  }
  post(report::kDocumentStart);
  post(report::kStartNoSleep);
  post(report::kCreateProgressWindow);
  post(report::kShowProgressWindow);
  // The window shows what it is told: the scanning message, the bar, Cancel and the page line.
  post(report::kSetInformationData, fnd::Dictionary{{"MessageID", kScanningMessage},
                                                    {"ProgressBar", true},
                                                    {"CancelButton", true},
                                                    {"DetailInfo", true}});
  postDocumentExtras(model);

  const bool sane = !model.saneName.empty();
  const int pages = request.source == Source::Feeder ? model.feederPages : static_cast<int>(request.areas.size());
  int status = report::kStatusDone;
  bool stopped = false;
  if (sane) runSanePages(request, model, status, stopped);

  auto fail = [&](int error, int page, int line) {
    postError(error, page, line);
    status = report::kStatusError;
  };

  if (sane) {
  } else if (model.coverOpen) {
    fail(errors::kCoverOpen, 1, 0);
  } else if (request.source == Source::Feeder && (model.noPaper || pages == 0)) {
    fail(errors::kPaperOut, 1, 0);
  } else if (request.source == Source::Feeder && model.jamAtPage == 1) {
    fail(errors::kPaperJam, 1, 0);
  }

  for (int page = 0; !sane && status == report::kStatusDone && page < pages; ++page) {
    const ScanRequest::Area& area = request.areas[request.source == Source::Feeder ? 0 : static_cast<std::size_t>(page)];
    const Scene scene = sceneFor(request, model, page);
    // A saved file takes the user's tone without the monitor's gamma.
    ImageStage renderer(scene, area, toneFor(area.userGamma, 1.0, area.bitsPerSample == 16),
                        ImageStage::Orientation{area.rotation, area.mirror}, area.scale,
                        HSLFilter::open({area.cyanRed, area.magentaGreen, area.yellowBlue, area.saturation}),
                        ColourMatch::open(request.sourceProfile, request.targetProfile, area.bitsPerSample),
                        area.mask, area.corrections);
    // A turn sets the whole page aside before its first row: a cancel stops that too.
    rowsParked_ = 0;
    renderer.setCancelCheck([this] {
      ++rowsParked_;
      std::lock_guard lock(mutex_);
      return cancel_ || stopping_;
    });
    const RenderSpec& renderSpec = renderer.renderSpec();

    // A device may report its first page as a placeholder first; the data source treats it
    // like an image report.
    post(page == 0 && model.imageInfoDummy ? report::kImageInfoDummy : report::kImageInfo,
         fnd::Dictionary{{"SAMPLES", renderer.samplesPerPixel()},
                                             {"PIXELS", renderSpec.bitsPerSample},
                                             {"WIDTH", renderSpec.width},
                                             {"HEIGHT", renderSpec.height},
                                             {"RESOLUTION", renderSpec.resolution},
                                             {"SOURCETYPE", request.imageSource},
                                             {"InputSource", request.inputSource},
                                             {"NoCloseUI", request.noCloseUI},
                                             {"TemporaryPath", request.temporaryPath}});
    post(report::kSetScanningInfo,
         fnd::Dictionary{{"NowVal", page + 1}, {"TotalVal", pages}, {"SourceVal", request.inputSource}});
    postProgressDetails(model, page, pages);

    Outcome outcome;
    {
      std::unique_lock lock(mutex_);
      outcome = waitFor(lock, [&] { return startRequests_ > page; });
    }
    if (outcome == Outcome::Done) outcome = deliverPage(renderer, model, page);
    if (endsDocument(outcome, status, stopped)) break;

    const int remaining = pages - page - 1;
    const auto jam = [&]() -> std::optional<int> {
      if (request.source != Source::Feeder || model.jamAtPage != page + 2) return std::nullopt;
      fail(errors::kPaperJam, page + 2, 0);
      return report::kPendingError;
    };
    if (!endPage(page, remaining, jam, status, stopped)) break;
  }

  // The document is over before its end is reported: a scan asked for from the report on (the
  // data source may ask as soon as it sees the end, while the post still runs) is taken, and runs
  // after this task on this thread. Rows already queued stay readable; the next document or a
  // cancel drops them.
  {
    std::lock_guard lock(mutex_);
    if (status != report::kStatusDone && cancel_ && status != report::kStatusError) status = report::kStatusCancelled;
    lastStatus_ = status;
    const bool decidedLast = pagesEnded_ > 0 && decisionPage_ == pagesEnded_ - 1;
    finishedDocument_ = document_;
    finishedAnswer_ = decidedLast ? decision_ : status == report::kStatusError ? report::kPendingError : 0;
    documentRunning_ = false;
    changed_.notify_all();
  }
  if (!stopped) post(report::kDocumentEnd, fnd::Dictionary{{"STATUS", status}});
  if (!stopped) {
    post(report::kCloseProgressWindow);
    post(report::kStopNoSleep);
    post(report::kEndScan);
  }
}

bool ScanController::endsDocument(Outcome outcome, int& status, bool& stopped) {
  switch (outcome) {
    case Outcome::Done:
      return false;
    case Outcome::Stopping:
      stopped = true;
      return true;
    case Outcome::Cancelled:
      status = report::kStatusCancelled;
      return true;
    case Outcome::Failed:
      status = report::kStatusError;
      return true;
  }
  return true;
}

bool ScanController::endPage(int page, int remaining, const std::function<std::optional<int>()>& nextFails, int& status,
                            bool& stopped) {
  const auto over = [&](Outcome outcome) {
    stopped = outcome == Outcome::Stopping;
    if (!stopped) status = report::kStatusCancelled;
    return false;
  };
  // Counted before it is reported: a reader that sees the page end and asks at once how many
  // pages follow must wait for this page's answer, not take the previous page's.
  {
    std::lock_guard lock(mutex_);
    ++pagesEnded_;
  }
  post(report::kPageEnd, fnd::Dictionary{{"CROPS", remaining}});

  // The data source now asks how many pages follow (or, on older models, ends the page).
  std::unique_lock lock(mutex_);
  Outcome outcome = waitFor(lock, [&] { return continueAsked_ || endRequests_ > page; });
  if (outcome != Outcome::Done) return over(outcome);
  int answer = remaining;
  if (remaining > 0) {
    lock.unlock();
    const std::optional<int> failed = nextFails();
    lock.lock();
    if (failed) answer = *failed;
  }
  decision_ = answer;
  decisionPage_ = page;
  changed_.notify_all();
  if (answer == 0 || answer == report::kPendingError) return false;
  // The next image report waits until the data source has closed this page.
  outcome = waitFor(lock, [&] { return endRequests_ > page; });
  if (outcome != Outcome::Done) return over(outcome);
  return true;
}

ScanController::Outcome ScanController::stoppedOutcome() {
  std::lock_guard lock(mutex_);
  return stopping_ ? Outcome::Stopping : Outcome::Cancelled;
}

ScanController::Outcome ScanController::deliverPage(ImageStage& renderer, const DeviceModel& model, int page) {
  const int lostAt = model.connectionLostAtLine > 0 && model.connectionLostAtPage == page + 1 ? model.connectionLostAtLine : -1;
  std::string folder;
  {
    std::lock_guard lock(mutex_);
    folder = currentTempPath_;
  }
  switch (model.delivery) {
    case DeviceModel::Delivery::Line:
      return deliverLines(renderer, model, page, lostAt);
    case DeviceModel::Delivery::File:
      return deliverWhole(renderer, model, page, lostAt, folder, true);
    case DeviceModel::Delivery::Memory:
      return deliverWhole(renderer, model, page, lostAt, folder, false);
  }
  return Outcome::Failed;
}

ScanController::Outcome ScanController::deliverLines(ImageStage& renderer, const DeviceModel& model, int page, int lostAt) {
  {
    std::lock_guard lock(mutex_);
    linesOver_ = false;
    queueFull_ = false;
  }
  post(report::kPageStartObject);
  const int rows = renderer.rows();
  const std::size_t rowBytes = renderer.rowBytes();
  const auto delay = std::chrono::duration<double>(model.lineDelay);
  int lastPercent = -1;
  int maxPercent;
  {
    std::lock_guard lock(mutex_);
    maxPercent = maxLinePercent_;
  }
  for (int row = 0; row < rows; ++row) {
    if (row == lostAt) {
      wakeReader();
      postError(errors::kConnectionLost, page + 1, row);
      return Outcome::Failed;
    }
    std::vector<std::uint8_t> buffer;
    {
      std::unique_lock lock(mutex_);
      // Once full, the queue takes rows again when a batch's room is free: smReadScan wakes
      // this thread then, not for every row it takes.
      const Outcome o = waitFor(lock, [&] {
        return rows_.size() < kQueueDepth && (!queueFull_ || rows_.size() <= kQueueDepth - kWakeBatch);
      });
      queueFull_ = false;
      if (o != Outcome::Done) return o;
      if (!spareRows_.empty()) {
        buffer = std::move(spareRows_.back());
        spareRows_.pop_back();
      }
    }
    buffer.resize(rowBytes);
    if (!renderer.produceRow(row, buffer.data())) {
      if (renderer.cancelled()) return stoppedOutcome();
      wakeReader();
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return Outcome::Stopping;
        if (cancel_) return Outcome::Cancelled;
      }
      // A device that stopped the page itself (its own cancel button) ends it as cancelled.
      const int error = renderer.deviceError();
      if (error == SaneDevice::kCancelled) return Outcome::Cancelled;
      postError(error > 0 ? error : errors::kNoMemory, page + 1, row);
      return Outcome::Failed;
    }
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return Outcome::Stopping;
      if (cancel_) return Outcome::Cancelled;
      rows_.push_back(std::move(buffer));
      ++rowsProduced_;
      queueFull_ = rows_.size() >= kQueueDepth;
      // A reader waiting for rows is woken once a batch waits (each row when rows come slowly);
      // its waits are short, and the page's end, a failure and every report wake it too.
      if (model.lineDelay > 0 || rows_.size() >= kWakeBatch) changed_.notify_all();
      if (model.lineDelay > 0) {
        changed_.wait_for(lock, delay, [&] { return stopping_ || cancel_; });
      }
    }
    const int percent = static_cast<int>(static_cast<long long>(row + 1) * maxPercent / rows);
    if (percent / 5 != lastPercent / 5) {
      lastPercent = percent;
      wakeReader();  // the rows before the report are read before it
      postPercent(percent);
    }
  }
  {
    std::lock_guard lock(mutex_);
    linesOver_ = true;
    changed_.notify_all();
  }
  return Outcome::Done;
}

ScanController::Outcome ScanController::deliverWhole(ImageStage& renderer, const DeviceModel& model, int page, int lostAt,
                                                   const std::string& folder, bool toFile) {
  const int rows = renderer.rows();
  const std::size_t rowBytes = renderer.rowBytes();
  const std::size_t total = rowBytes * static_cast<std::size_t>(rows);
  int maxPercent;
  {
    std::lock_guard lock(mutex_);
    maxPercent = maxPercent_;
  }

  std::unique_ptr<std::uint8_t[]> block;
  std::vector<std::uint8_t> row;
  std::FILE* out = nullptr;
  std::string path, partPath;
  if (toFile) {
    TempFileCreate names;
    names.SetTemporaryPath(folder);
    path = names.GetTemporaryFileName();  // makes the folder when it is missing
    partPath = path + ".part";
    out = path.empty() ? nullptr : std::fopen(partPath.c_str(), "wb");
    row.resize(rowBytes);
  } else {
    block.reset(new (std::nothrow) std::uint8_t[total]);
  }
  if ((toFile && !out) || (!toFile && !block)) {
    postError(errors::kNoMemory, page + 1, 0);
    return Outcome::Failed;
  }
  auto abandon = [&] {
    if (out) {
      std::fclose(out);
      std::remove(partPath.c_str());
    }
  };

  const auto delay = std::chrono::duration<double>(model.lineDelay);
  int lastPercent = -1;
  for (int r = 0; r < rows; ++r) {
    if (r == lostAt) {
      abandon();
      postError(errors::kConnectionLost, page + 1, r);
      return Outcome::Failed;
    }
    std::uint8_t* dest = toFile ? row.data() : block.get() + rowBytes * static_cast<std::size_t>(r);
    if (!renderer.produceRow(r, dest) || (toFile && std::fwrite(dest, 1, rowBytes, out) != rowBytes)) {
      abandon();
      if (renderer.cancelled()) return stoppedOutcome();
      postError(errors::kNoMemory, page + 1, r);
      return Outcome::Failed;
    }
    {
      std::unique_lock lock(mutex_);
      rowsProduced_ = r + 1;
      if (model.lineDelay > 0) changed_.wait_for(lock, delay, [&] { return stopping_ || cancel_; });
      if (stopping_ || cancel_) {
        const Outcome o = stopping_ ? Outcome::Stopping : Outcome::Cancelled;
        lock.unlock();
        abandon();
        return o;
      }
    }
    const int percent = static_cast<int>(static_cast<long long>(r + 1) * maxPercent / rows);
    if (percent / 5 != lastPercent / 5) {
      lastPercent = percent;
      postPercent(percent);
    }
  }

  fnd::Dictionary info;
  if (toFile) {
    const bool written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (!written || !closed || (std::filesystem::rename(partPath, path, ec), ec)) {
      std::remove(partPath.c_str());
      postError(errors::kNoMemory, page + 1, rows);
      return Outcome::Failed;
    }
    info.set("File", path);
    info.set("object", fnd::Value::object(std::make_shared<HandOver<PageFile>>(std::make_unique<PageFile>(path))));
  } else {
    info.set("object", fnd::Value::object(
                           std::make_shared<HandOver<PageMemory>>(std::make_unique<PageMemory>(std::move(block), total))));
  }
  // Whatever the receivers did not take goes with this post.
  post(report::kPageStartObject, std::move(info));
  return Outcome::Done;
}

void ScanController::smPreviewScan(const fnd::Notification& note) {
  DeviceModel model;
  int inputSource = 0;
  {
    std::lock_guard lock(mutex_);
    if (documentRunning_ || documentPending_ || stopping_) return;
    model = model_;
    documentPending_ = true;
    cancel_ = false;
    if (sane_) sane_->clearCancel();
  }
  if (const fnd::Dictionary* info = note.info()) inputSource = info->intValue("InputSource");
  enqueue([this, model = std::move(model), inputSource] { runPreview(model, inputSource); });
}

void ScanController::smZoomScan(const fnd::Notification& note) { smPreviewScan(note); }

void ScanController::runPreview(const DeviceModel& model, int inputSource) {
  {
    std::lock_guard lock(mutex_);
    documentPending_ = false;
    documentRunning_ = true;
  }
  if (!model.saneName.empty()) {
    runSanePreview(model);
    return;
  }
  const bool film = inputSource >= 3 && inputSource <= 7;
  const Scene scene = film ? Scene::filmStrip(model.filmFrames, Scene::layoutNamed(model.scene) == Scene::Layout::Defects)
                           : Scene::platen(model.platenWidth, model.platenHeight, Scene::layoutNamed(model.scene));
  RenderSpec renderSpec;
  renderSpec.resolution = kPreviewResolution;
  renderSpec.width = static_cast<int>(scene.width() * renderSpec.resolution);
  renderSpec.height = static_cast<int>(scene.height() * renderSpec.resolution);
  const ImageRenderer renderer(scene, renderSpec);

  post(report::kCreateProgressWindow);
  post(report::kShowProgressWindow);
  if (model.coverOpen) {
    // Nothing is read: the error is reported, and nothing of the preview is kept.
    postError(errors::kCoverOpen, 1, 0);
    endPreview(Preview{}, false, true, film, inputSource);
    return;
  }
  Preview preview;
  preview.width = renderSpec.width;
  preview.height = renderSpec.height;
  const std::size_t rowBytes = renderer.rowBytes();
  {
    std::lock_guard lock(mutex_);
    preview.rgb = std::move(spareRgb_);
    spareRgb_.clear();
  }
  preview.rgb.resize(rowBytes * static_cast<std::size_t>(renderSpec.height));
  // A preview is a first page: a connection lost in it leaves the rows after the loss white, and
  // the error is reported once the blocks are sent (as a device's failed read is).
  const int lostAt = model.connectionLostAtLine > 0 && model.connectionLostAtPage == 1 ? model.connectionLostAtLine : -1;
  // Read block by block as it is sent, the way a scanner's preview arrives: the user interface
  // takes each block while the next is read, rather than all of them after the whole platen.
  std::uint8_t* const rows = preview.rgb.data();
  const auto readRows = [&](int first, int count) {
    for (int r = first; r < first + count; ++r) {
      std::uint8_t* row = rows + rowBytes * static_cast<std::size_t>(r);
      if (lostAt >= 0 && r >= lostAt) {
        std::fill(row, row + rowBytes, std::uint8_t{255});
      } else {
        renderer.renderRow(r, row);
      }
    }
  };
  const bool cancelled = !sendPreview(preview, readRows);
  const bool failed = lostAt >= 0 && lostAt < renderSpec.height;
  if (failed && !cancelled) postError(errors::kConnectionLost, 1, lostAt);
  endPreview(std::move(preview), cancelled, failed && !cancelled, film, inputSource);
}

void ScanController::endPreview(Preview preview, bool cancelled, bool failed, bool film, int inputSource) {
  // The documents, or the film's frames, as the preview's pixels show them.
  const bool read = !cancelled && !failed;
  std::vector<DocumentFinder::Found> found;
  if (read) found = DocumentFinder::find(preview.rgb.data(), preview.width, preview.height, kPreviewResolution);
  if (!film)
    for (const DocumentFinder::Found& f : found) preview.documents.push_back({f.x, f.y, f.width, f.height});
  if (read) keepPreview(std::move(preview));
  bool stopping;
  {
    std::lock_guard lock(mutex_);
    stopping = stopping_;
  }
  // Over before its end is reported, so a scan asked for on the report is taken.
  endRunning();
  if (stopping) return;
  // The documents on the platen, or the frames of the film, as crop descriptions: corners
  // top left, top right, bottom right, bottom left, in preview pixels (the resolution the
  // scanner finds documents at) with the origin at the top left; the right and bottom
  // edges are the last pixels inside. On the platen the list starts with the area the
  // automatic crop found, the one rectangle enclosing every document: the user interface
  // takes that first entry as its automatic crop and the entries after it as the documents.
  // Film frames are listed alone.
  fnd::Array crops;
  auto pt = [](long long px, long long py) { return fnd::Value(fnd::Dictionary{{"X", px}, {"Y", py}}); };
  auto box = [&](int x, int y, int width, int height) {
    const long long x0 = x, y0 = y, x1 = x + width - 1, y1 = y + height - 1;
    return fnd::Value(fnd::Dictionary{{"points", fnd::Array{pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)}},
                                      {"min", pt(x0, y0)},
                                      {"max", pt(x1, y1)}});
  };
  // A turned document's corners, each as the last pixel inside on its side of the middle.
  auto turned = [&](const DocumentFinder::Found& f) {
    const double cx = f.x + f.width / 2.0, cy = f.y + f.height / 2.0;
    fnd::Array points;
    for (const auto& c : f.corners)
      points.push_back(pt(std::lround(c[0]) - (c[0] > cx ? 1 : 0), std::lround(c[1]) - (c[1] > cy ? 1 : 0)));
    return fnd::Value(fnd::Dictionary{
        {"points", points}, {"min", pt(f.x, f.y)}, {"max", pt(f.x + f.width - 1, f.y + f.height - 1)}});
  };
  if (!film && !found.empty()) {
    int x0 = found.front().x, y0 = found.front().y, x1 = x0 + found.front().width, y1 = y0 + found.front().height;
    for (const auto& f : found) {
      x0 = std::min(x0, f.x), y0 = std::min(y0, f.y);
      x1 = std::max(x1, f.x + f.width), y1 = std::max(y1, f.y + f.height);
    }
    crops.push_back(box(x0, y0, x1 - x0, y1 - y0));
  }
  for (const auto& f : found) crops.push_back(std::abs(f.angle) < 0.25 ? box(f.x, f.y, f.width, f.height) : turned(f));
  fnd::Dictionary end{{"PreviewFilmSize", 0},
                      {"PreviewFilmPosiNega", film ? inputSource : 3},
                      {"PreviewCancelFlag", cancelled ? 1 : 0},
                      {"PreviewErrorFlag", failed ? 1 : 0},
                      {"MC2DuplicateAuto", 0}};
  if (read) end.set("AutoMultiRect", crops);
  post(report::kCloseProgressWindow);
  post(report::kEndPreview, std::move(end));
}

void ScanController::endRunning() {
  std::lock_guard lock(mutex_);
  documentRunning_ = false;
  changed_.notify_all();
}


}  // namespace velmor
