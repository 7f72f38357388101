#pragma once

// Step 2 of a scan: one document, run on the module's thread over the device source.

#include <functional>
#include <memory>
#include <optional>

#include "scanmodule/DeviceModel.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/PageDelivery.h"
#include "scanmodule/ScanReporter.h"
#include "scanmodule/ScanRequest.h"
#include "scanmodule/ScanState.h"
#include "scanmodule/ToneTables.h"

namespace velmor {

class DeviceRequests;
class DeviceSource;
class PreviewKeeper;
class UserTones;

// One document, on the module's thread, as the controller (ScanController.h) starts it: the
// start reports, the pages of the device source (DeviceSource.h), the end reports. The source's
// page loop uses the steps here for each page: the tone tables for its image stage, the image
// report, the wait for the data source's start, the delivery (PageDelivery.h) and the page's end.
//
// Order of one document: "SM_DOCUMENT_START", then per page "SM_IMAGEINFO", (smStartScan)
// "SM_PAGE_START_OBJECT", the rows, "SM_PAGE_END"; then "SM_DOCUMENT_END". A failure posts
// "ERROR_WILL_BE_NORTIFIED" and "TWAIN_ERROR_INFORMATION_OBJECT" before the document ends with
// status 2.
class DocumentRun {
 public:
  using Outcome = ScanState::Outcome;

  DocumentRun(ScanState& state, const ScanReporter& reporter, PageDelivery& delivery, const UserTones& tones,
              const PreviewKeeper& previews, DeviceRequests& requests)
      : state_(state), reporter_(reporter), delivery_(delivery), tones_(tones), previews_(previews),
        requests_(requests) {}

  // Runs a document over `source`; the next request is taken once its end is reported.
  void run(const ScanRequest& request, const DeviceModel& model, DeviceSource& source);

  ScanState& state() { return state_; }
  const ScanReporter& reporter() const { return reporter_; }
  PageDelivery& delivery() { return delivery_; }
  const PreviewKeeper& previews() const { return previews_; }

  // The user tone tables an area names, for a saved file: the user's tone without the monitor's
  // gamma; null when it changes nothing.
  std::shared_ptr<const ToneTables> toneFor(const ScanRequest::Area& area) const;
  // The image report of page `page` (from 0) of `pages` and the progress window's page line;
  // `placeholder` posts the image report a device may send first for its first page.
  void reportImage(const ImageStage& stage, const ScanRequest& request, int page, int pages, bool placeholder);
  // The progress details a device definition can switch on, and the question it may ask once
  // page `page` (from 0) is reported.
  void postProgressDetails(const DeviceModel& model, int page, int pages);
  // Waits until the data source starts page `page`; `readAhead` (when given) reads the device's
  // rows ahead meanwhile, until it answers false.
  Outcome waitForStart(int page, const std::function<bool()>& readAhead = {});
  // The end of page `page` of a document, whichever device read it: reported with the pages
  // that follow, then the data source's question answered; `nextFails` (called unlocked when a
  // page follows) reports the next page's failure and gives the answer then, or gives none.
  // True when the next page follows; false ends the document (a cancel sets `status`, the
  // module's stop `stopped`).
  bool endPage(int page, int remaining, const std::function<std::optional<int>()>& nextFails, int& status,
               bool& stopped);
  // A page's outcome other than Done ends the document: sets `stopped` (the module is going) or
  // the document's end status, and answers true.
  static bool endsDocument(Outcome outcome, int& status, bool& stopped);

 private:
  // Extra reports of the device's switches at a document's start.
  void postDocumentExtras(const DeviceModel& model);
  // The device's question; the scan waits for the answer.
  void askModalQuestion(const DeviceModel& model);

  ScanState& state_;
  const ScanReporter& reporter_;
  PageDelivery& delivery_;
  const UserTones& tones_;
  const PreviewKeeper& previews_;
  DeviceRequests& requests_;
};

}  // namespace velmor
