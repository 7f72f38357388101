// The scan module's controller over a SANE device: the pages of a document and the preview.
#include <algorithm>

#include "scanmodule/SaneRows.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/SimController.h"

namespace velmor {

// Scans the pages of one document, posting each page's events and waiting on counters that other
// threads raise under mutex_. It writes status only for a cancel or an error and stopped only when
// a wait or the delivery answers Stopping, so the caller must set both beforehand. A flatbed
// document has one page per area; a feeder document repeats the first area until the device says
// it is out of paper. Every way out of the loop reaches finish(); the early return for a missing
// device or an empty area list comes before anything was started.
void SimController::runSanePages(const ScanRequest& request, const DeviceModel& model, int& status, bool& stopped) {
  SaneDevice* device = sane_.get();
  if (!device || request.areas.empty()) {
    postError(errors::kConnectionLost, 1, 0);
    status = report::kStatusError;
    return;
  }
  const bool feeder = request.source == Source::Feeder;
  const int areas = static_cast<int>(request.areas.size());
  // A failure to end the page with, or the page to report: the device error number, or 0.
  auto failed = [&](int error, int page) {
    // A cancel ends the document without an error event, since it was asked for; anything else is
    // posted with the page number, counted from 1.
    if (error == SaneDevice::kCancelled) {
      status = report::kStatusCancelled;
    } else {
      postError(error == SaneDevice::kNoDocuments ? errors::kPaperOut : error, page, 0);
      status = report::kStatusError;
    }
  };

  bool started = false;  // the feeder's next page is started already
  for (int page = 0; feeder || page < areas; ++page) {
    const ScanRequest::Area& area = request.areas[feeder ? 0 : static_cast<std::size_t>(page)];
    std::shared_ptr<const ToneTables> tone = toneFor(area.userGamma, 1.0, area.bitsPerSample == 16);
    const ImageStage::Orientation orientation{area.rotation, area.mirror};
    const RenderSpec asked = ImageStage::deviceSpec(area, tone, orientation, area.scale);
    // A feeder page after the first was already started at the end of the previous round, so
    // configuring or starting again here would act on a sheet already under way.
    if (!started) {
      device->configure(asked, request.source);
      if (const int error = device->start(); error != 0) {
        failed(error, page + 1);
        break;
      }
    }
    started = false;
    auto rows = std::make_unique<SaneRows>(*device, asked.resolution);
    if (const int error = rows->prepare(); error != 0) {
      failed(error, page + 1);
      break;
    }
    ImageStage stage(std::move(rows), area, std::move(tone), orientation, area.scale,
                     HSLFilter::open({area.cyanRed, area.magentaGreen, area.yellowBlue, area.saturation}),
                     ColourMatch::open(request.sourceProfile, request.targetProfile, area.bitsPerSample));
    const RenderSpec& spec = stage.renderSpec();
    // The length of a feeder's stack isn't known ahead, so the total grows with the page: the
    // third sheet reports 3 of 3.
    const int total = feeder ? page + 1 : areas;
    post(report::kImageInfo, fnd::Dictionary{{"SAMPLES", stage.samplesPerPixel()},
                                             {"PIXELS", spec.bitsPerSample},
                                             {"WIDTH", spec.width},
                                             {"HEIGHT", spec.height},
                                             {"RESOLUTION", spec.resolution},
                                             {"SOURCETYPE", request.imageSource},
                                             {"InputSource", request.inputSource},
                                             {"NoCloseUI", request.noCloseUI},
                                             {"TemporaryPath", request.temporaryPath}});
    post(report::kSetScanningInfo,
         fnd::Dictionary{{"NowVal", page + 1}, {"TotalVal", total}, {"SourceVal", request.inputSource}});

    Outcome outcome;
    {
      std::unique_lock lock(mutex_);
      // Requests are counted, not flagged, so one that comes before this wait isn't lost: page 0
      // goes on once the count is 1, page 1 once it is 2.
      outcome = waitFor(lock, [&] { return startRequests_ > page; });
    }
    if (outcome == Outcome::Done) outcome = deliverLines(stage, model, page, -1);
    if (outcome == Outcome::Stopping) {
      stopped = true;
      break;
    }
    if (outcome == Outcome::Cancelled) {
      status = report::kStatusCancelled;
      break;
    }
    if (outcome == Outcome::Failed) {
      status = report::kStatusError;
      break;
    }

    // The feeder's next page is started now: that is how SANE says whether one follows.
    int nextError = 0;
    // For three flatbed areas this gives 2, 1, 0, and the 0 ends the loop further down.
    int remaining = areas - page - 1;
    if (feeder) {
      nextError = device->start();
      started = nextError == 0;
      // Only an empty feeder means no more pages. Another start error still counts as one
      // remaining, so that it is reported as the failure of the next page and not taken for the
      // normal end of the document.
      remaining = nextError == SaneDevice::kNoDocuments ? 0 : 1;
    }
    {
      std::lock_guard lock(mutex_);
      // Counted before the page end is posted, so that whoever reacts to the event finds this page
      // in the count.
      ++pagesEnded_;
    }
    post(report::kPageEnd, fnd::Dictionary{{"CROPS", remaining}});

    std::unique_lock lock(mutex_);
    outcome = waitFor(lock, [&] { return continueAsked_ || endRequests_ > page; });
    if (outcome != Outcome::Done) {
      stopped = outcome == Outcome::Stopping;
      if (!stopped) status = report::kStatusCancelled;
      break;
    }
    int answer = remaining;
    // Only a feeder gets here with an error. The lock is let go while the error is posted, as with
    // the other events of this method, and the number is page + 2 because the next page is meant,
    // counted from 1.
    if (remaining > 0 && nextError != 0) {
      lock.unlock();
      failed(nextError, page + 2);
      lock.lock();
      // A cancelled start answers 0, as if no page followed; a real failure answers kPendingError.
      // Both end the loop below.
      answer = status == report::kStatusError ? report::kPendingError : 0;
    }
    // The answer and its page are set together under the lock, then the waiters are woken, so none
    // sees the answer of one page with the number of another.
    decision_ = answer;
    decisionPage_ = page;
    changed_.notify_all();
    if (answer == 0 || answer == report::kPendingError) break;
    // The next page may not begin before this one's end is asked for; if that request already
    // ended the wait above, this one passes at once.
    outcome = waitFor(lock, [&] { return endRequests_ > page; });
    if (outcome != Outcome::Done) {
      stopped = outcome == Outcome::Stopping;
      if (!stopped) status = report::kStatusCancelled;
      break;
    }
  }
  // The document is over for the device too (a cancelled or failed page included).
  device->finish();
}

}  // namespace velmor
