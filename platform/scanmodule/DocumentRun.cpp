#include "scanmodule/DocumentRun.h"

#include <cerrno>
#include <chrono>

#include "foundation/RunTempFolder.h"
#include "scanmodule/DeviceRequests.h"
#include "scanmodule/DeviceSource.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/UserTones.h"

namespace velmor {

namespace {

// The message the progress window shows while a document is scanned.
constexpr int kScanningMessage = 1325;

}  // namespace

void DocumentRun::run(const ScanRequest& request, const DeviceModel& model, DeviceSource& source) {
  {
    std::lock_guard lock(state_.mutex);
    state_.documentPending = false;
    state_.documentRunning = true;
    ++state_.document;
    state_.startRequests = state_.endRequests = state_.pagesEnded = 0;
    state_.decisionPage = -1;
    state_.decision = 0;
    state_.rowsProduced = 0;
    state_.rows.clear();
    state_.temporaryPath = request.temporaryPath;
  }
  reporter_.post(report::kDocumentStart);
  reporter_.post(report::kStartNoSleep);
  reporter_.post(report::kCreateProgressWindow);
  reporter_.post(report::kShowProgressWindow);
  // The window shows what it is told: the scanning message, the bar, Cancel and the page line,
  // and in its detail the scan's own settings (resolution, corrections), read from the request.
  reporter_.post(report::kSetInformationData, fnd::Dictionary{{"MessageID", kScanningMessage},
                                                              {"ProgressBar", true},
                                                              {"CancelButton", true},
                                                              {"DetailInfo", true},
                                                              {"ScanInfo", request.settings}});
  postDocumentExtras(model);

  int status = report::kStatusDone;
  bool stopped = false;
  if (request.temporaryPath.empty()) {
    // No private working folder could be made: the scan is refused, naming the folder and the
    // system's reason, rather than working in a folder that others share.
    const fnd::RunTempFolder::Refusal refusal = fnd::RunTempFolder::refusal();
    reporter_.postFolderError(refusal.folder, refusal.error ? refusal.error : ENOENT, 1, 0);
    status = report::kStatusError;
  } else {
    source.scanPages(request, model, *this, status, stopped);
  }

  // The document is over before its end is reported: a scan asked for from the report on (the
  // data source may ask as soon as it sees the end, while the post still runs) is taken, and runs
  // after this task on this thread. Rows already queued stay readable; the next document or a
  // cancel drops them.
  {
    std::lock_guard lock(state_.mutex);
    if (status != report::kStatusDone && state_.cancel && status != report::kStatusError) status = report::kStatusCancelled;
    state_.lastStatus = status;
    const bool decidedLast = state_.pagesEnded > 0 && state_.decisionPage == state_.pagesEnded - 1;
    state_.finishedDocument = state_.document;
    state_.finishedAnswer = decidedLast ? state_.decision : status == report::kStatusError ? report::kPendingError : 0;
    state_.documentRunning = false;
    state_.changed.notify_all();
  }
  if (!stopped) reporter_.post(report::kDocumentEnd, fnd::Dictionary{{"STATUS", status}});
  if (!stopped) {
    reporter_.post(report::kCloseProgressWindow);
    reporter_.post(report::kStopNoSleep);
    reporter_.post(report::kEndScan);
  }
}

bool DocumentRun::endsDocument(Outcome outcome, int& status, bool& stopped) {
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

bool DocumentRun::endPage(int page, int remaining, const std::function<std::optional<int>()>& nextFails, int& status,
                          bool& stopped) {
  const auto over = [&](Outcome outcome) {
    stopped = outcome == Outcome::Stopping;
    if (!stopped) status = report::kStatusCancelled;
    return false;
  };
  // Counted before it is reported: a reader that sees the page end and asks at once how many
  // pages follow must wait for this page's answer, not take the previous page's.
  {
    std::lock_guard lock(state_.mutex);
    ++state_.pagesEnded;
  }
  reporter_.post(report::kPageEnd, fnd::Dictionary{{"CROPS", remaining}});

  // The data source now asks how many pages follow (or, on older models, ends the page).
  std::unique_lock lock(state_.mutex);
  Outcome outcome = state_.waitFor(lock, [&] { return state_.continueAsked || state_.endRequests > page; });
  if (outcome != Outcome::Done) return over(outcome);
  int answer = remaining;
  if (remaining > 0) {
    lock.unlock();
    const std::optional<int> failed = nextFails();
    lock.lock();
    if (failed) answer = *failed;
  }
  state_.decision = answer;
  state_.decisionPage = page;
  state_.changed.notify_all();
  if (answer == 0 || answer == report::kPendingError) return false;
  // The next image report waits until the data source has closed this page.
  outcome = state_.waitFor(lock, [&] { return state_.endRequests > page; });
  if (outcome != Outcome::Done) return over(outcome);
  return true;
}

void DocumentRun::postDocumentExtras(const DeviceModel& model) {
  if (model.slowOpen > 0) {
    // The device takes its time to answer: the user sees that it is being connected.
    reporter_.post(report::kDisplayScannerConnect);
    {
      std::unique_lock lock(state_.mutex);
      state_.changed.wait_for(lock, std::chrono::duration<double>(model.slowOpen), [&] { return state_.stopping || state_.cancel; });
    }
    reporter_.post(report::kCloseScannerConnect);
  }
  if (model.updateReadPushButton) reporter_.post(report::kUpdateReadPushButton);
  if (model.modalQuestion > 0 && model.modalQuestionPage == 0) askModalQuestion(model);
}

void DocumentRun::askModalQuestion(const DeviceModel& model) {
  auto answer = std::make_shared<ModalAnswer>();
  reporter_.post(report::kModalDialog, fnd::Dictionary{{"ErrorNumber", model.modalQuestion}, {"object", fnd::Value::object(answer)}});
  requests_.record("ModalAnswer", fnd::Dictionary{{"answer", answer->answer}});
}

void DocumentRun::postProgressDetails(const DeviceModel& model, int page, int pages) {
  if (model.progressDetails) {
    reporter_.post(report::kSetInformationData, fnd::Dictionary{{"Page", page + 1}, {"Pages", pages}});
    reporter_.post(report::kSetEstimatedRemainingTime, fnd::Dictionary{{"TimeVal", (pages - page) * 10}});
    reporter_.post(report::kSetMessageFieldInfo,
                   fnd::Dictionary{{"MessageID", 1900}, {"PFormat", "%d / %d"}, {"PParameter", fnd::Array{page + 1, pages}}});
  }
  if (model.modalQuestion > 0 && model.modalQuestionPage == page + 1) askModalQuestion(model);
}

std::shared_ptr<const ToneTables> DocumentRun::toneFor(const ScanRequest::Area& area) const {
  return tones_.toneFor(area.userGamma, 1.0, area.bitsPerSample == 16);
}

DocumentRun::Outcome DocumentRun::waitForStart(int page, const std::function<bool()>& readAhead) {
  std::unique_lock lock(state_.mutex);
  if (readAhead) {
    const auto asked = [&] { return state_.stopping || state_.cancel || state_.startRequests > page; };
    while (!asked()) {
      lock.unlock();
      const bool more = readAhead();
      lock.lock();
      if (!more) break;
    }
  }
  return state_.waitFor(lock, [&] { return state_.startRequests > page; });
}

void DocumentRun::reportImage(const ImageStage& stage, const ScanRequest& request, int page, int pages,
                              bool placeholder) {
  const RenderSpec& rendered = stage.renderSpec();
  reporter_.post(placeholder ? report::kImageInfoDummy : report::kImageInfo,
                 fnd::Dictionary{{"SAMPLES", stage.samplesPerPixel()},
                                 {"PIXELS", rendered.bitsPerSample},
                                 {"WIDTH", rendered.width},
                                 {"HEIGHT", rendered.height},
                                 {"RESOLUTION", rendered.resolution},
                                 {"SOURCETYPE", request.imageSource},
                                 {"InputSource", request.inputSource},
                                 {"NoCloseUI", request.noCloseUI},
                                 {"TemporaryPath", request.temporaryPath}});
  // The progress window counts what is being scanned: areas of the platen (1), film frames (2)
  // or pages of the feeder (3).
  const int counted = request.source == Source::Feeder ? 3 : request.source == Source::Film ? 2 : 1;
  reporter_.post(report::kSetScanningInfo,
                 fnd::Dictionary{{"NowVal", page + 1}, {"TotalVal", pages}, {"SourceVal", counted}});
}

}  // namespace velmor
