#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scanmodule/CropBase.h"
#include "scanmodule/CropFrame.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/RowWorkers.h"
#include "scanmodule/SaneDevice.h"
#include "scanmodule/ToneTables.h"
#include "scanmodule/SMController.h"
#include "scanmodule/ScanRequest.h"
#include "scanrecord/ScanInfo.h"

namespace velmor {

// The scan module's controller over the simulated scanner.
//
// A scan runs on the module's own thread, which posts every report. The data source's calls
// (on its thread) only move the scan on: smStartScan lets a page start, smReadScan takes the
// rows the module thread renders into a short queue, smContinousScan2 asks for the feeder's
// next page, smEndScan closes a page, smCancelScan stops it within a few rows.
//
// Order of one document: "SM_DOCUMENT_START", then per page "SM_IMAGEINFO", (smStartScan)
// "SM_PAGE_START_OBJECT", the rows, "SM_PAGE_END"; then "SM_DOCUMENT_END". A failure posts
// "ERROR_WILL_BE_NORTIFIED" and "TWAIN_ERROR_INFORMATION_OBJECT" before the document ends with
// status 2.
class ScanController final : public Velmor_SMController {
 public:
  ScanController();
  ~ScanController() override;

  void initScanM() override;
  int smInitSetting(const fnd::Dictionary& settings) override;
  void smSetMaxPercentage(int percentage, int line) override;
  void smSetTransferMode(int mode) override;
  fnd::SharedDictionary smGetDeviceInformation() override;
  void smStartScan() override;
  const std::uint8_t* smReadScan() override;
  bool smWaitScan(double seconds) override;
  void smEndScan() override;
  int smContinousScan2(int source) override;
  void smCancelScan() override;
  int smCheckADFPaperStatus(int unit) override;
  void releaseScanM() override;

  void smPreviewScan(const fnd::Notification& note) override;
  void smCropCorrect(const fnd::Dictionary& request) override;
  void smAutoCrop(const fnd::Dictionary& request) override;
  void smStartScanEvent(const fnd::Dictionary& request) override;
  void smZoomScan(const fnd::Notification& note) override;
  void smScanModuleBackup(const fnd::Notification& note) override;
  void smScanModuleResume(const fnd::Notification& note) override;
  void smClearPreview(const fnd::Notification& note) override;
  void smSetUserGamma(const fnd::Dictionary& request) override;
  void smCalibration(const fnd::Notification& note) override;
  void smScannterTest(const fnd::Notification& note) override;
  void smSetLampOff(const fnd::Dictionary& request) override;
  void smChangeInputSource(const fnd::Notification& note) override;
  void smExecuteHSL(const fnd::Notification& note) override;
  void smResizeBitmap(const fnd::Notification& note) override;
  void smSetSilentSetting(const fnd::Notification& note) override;
  void smGetSilentSetting(const fnd::Notification& note) override;
  void smSetAutoPowerOffSetting(const fnd::Notification& note) override;
  void smGetAutoPowerOffSetting(const fnd::Notification& note) override;
  void smSetAutoPowerOnSetting(const fnd::Notification& note) override;
  void smGetAutoPowerOnSetting(const fnd::Notification& note) override;

  // The last input of a request that only records it ("Set_ShutOffLampTime" and the like), by
  // the name of its call; empty when it never came.
  fnd::Dictionary recordedInput(const std::string& call) const;
  // A user tone table kept by smSetUserGamma as ready tables: the red, green and blue tables
  // (65536 16-bit entries each), empty when none has that number.
  std::vector<fnd::Data> userGamma(int number) const;
  // A user tone setting kept by smSetUserGamma; empty when none has that number.
  std::optional<UserToneSetting> userToneSetting(int number) const;
  // The gamma of the data the module hands out: on screen the tone tables use the monitor gamma
  // relative to it, and a saved file none.
  static constexpr double kDataGamma = 2.2;
  // Name of the file a backup writes in its folder.
  static constexpr const char* kBackupFileName = "PreviewBackup.sm";
  // Resolution of the preview, dots per inch.
  static constexpr int kPreviewResolution = CropFrame::kPreviewResolution;
  // The area a per-crop request asks for, in preview pixels from the top left: for a
  // four-corner frame ("CropShape" format 4) the box around the corners, else its "ScanRect".
  // The dictionary form is read with the crop reader first.
  struct CropArea {
    double x = 0, y = 0, width = 0, height = 0;
  };
  static CropArea cropAreaOf(const CropSetting& crop);
  static CropArea cropAreaOf(const fnd::Dictionary& crop);
  static constexpr int kCornerShape = 4;

  // Rows the module has rendered for the current page (for tests).
  int rowsProduced() const;
  // Paper put into an empty feeder ("NoPaper"), as a person does while the program asks for it
  // (for tests): the feeder reports paper from now on, and the next document takes its pages.
  void loadPaper();
  // Rows the image stage has set aside for a turn in the current page so far (for tests).
  int rowsParked() const { return rowsParked_.load(); }
  // Rows waiting in the line queue at most: the scanner's buffer, deep enough that rendering
  // goes on while the reader on the main thread is busy with a window for a moment.
  static constexpr std::size_t kQueueDepth = 64;
  // Rows handed over per wake-up of either side: the reader is woken once this many rows wait
  // (or the page ends, fails or a report follows), and a renderer stopped by a full queue once
  // this much room is free again, so that neither thread is woken for every single row.
  static constexpr std::size_t kWakeBatch = 16;
  // Longest wait of smContinousScan2 for the module's answer, seconds.
  static constexpr double kAnswerTimeout = 30.0;

 private:
  enum class Outcome { Done, Cancelled, Failed, Stopping };
  // A page's outcome other than Done ends the document: sets `stopped` (the module is going) or
  // the document's end status, and answers true.
  static bool endsDocument(Outcome outcome, int& status, bool& stopped);

  void workerMain();
  void enqueue(std::function<void()> task);
  void runDocument(const ScanRequest& request, const DeviceModel& model);
  Outcome deliverPage(ImageStage& stage, const DeviceModel& model, int page);
  Outcome deliverLines(ImageStage& stage, const DeviceModel& model, int page, int lostAt);
  // The end of page `page` of a document, whichever device read it: reported with the pages
  // that follow, then the data source's question answered; `nextFails` (called unlocked when a
  // page follows) reports the next page's failure and gives the answer then, or gives none.
  // True when the next page follows; false ends the document (a cancel sets `status`, the
  // module's stop `stopped`).
  bool endPage(int page, int remaining, const std::function<std::optional<int>()>& nextFails, int& status,
               bool& stopped);
  // The pages of a SANE device: each started, read through the image stage and delivered as the
  // simulated scanner's; the feeder's until SANE says it is empty. Sets the document's status.
  void runSanePages(const ScanRequest& request, const DeviceModel& model, int& status, bool& stopped);
  // A SANE device's preview: a low-resolution scan of the whole area, sent block by block as it
  // is read. A failure is reported as the device's error, and nothing of it is kept.
  void runSanePreview(const DeviceModel& model);
  Outcome deliverWhole(ImageStage& stage, const DeviceModel& model, int page, int lostAt, const std::string& folder,
                       bool toFile);
  // The tables of user tone table `number` with `masterGamma` for the monitor gamma; null for
  // number 0, a number never sent, or tables that change nothing.
  std::shared_ptr<const ToneTables> toneFor(int number, double masterGamma, bool sixteenBit) const;
  void runPreview(const DeviceModel& model, int inputSource);
  // The document or preview is over: the next request is taken from here on.
  void endRunning();
  // The last preview, as kept for backup, crop correction and automatic crop.
  struct Preview {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 8-bit RGB rows, top first
    // The documents on it: x, y (top left), width, height in preview pixels.
    std::vector<std::array<int, 4>> documents;
  };
  void keepPreview(Preview preview);
  // The end of a preview, whichever device read it: the documents (or film frames) found on its
  // pixels, the preview kept when it was read whole, and the end reported.
  void endPreview(Preview preview, bool cancelled, bool failed, bool film, int inputSource);
  // Posts a preview's size, its data in blocks, and the call to draw it (the module's thread
  // or, for a resume, the caller's). False when a cancel or the stop ended it early. With
  // `fill`, each block's rows (first, count) are made just before the block is posted, so the
  // user interface takes one block while the next is read.
  bool sendPreview(const Preview& preview, const std::function<void(int, int)>& fill = {});
  // Extra reports of the device's switches at a document's start and during its pages.
  void postDocumentExtras(const DeviceModel& model);
  void postProgressDetails(const DeviceModel& model, int page, int pages);
  void record(const std::string& call, const fnd::Dictionary& input);
  DeviceModel currentModel() const;

  // Waits under lock until pred, a cancel or the stop; the outcome that ended the wait.
  Outcome waitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& pred);
  // Wakes a reader waiting in smWaitScan when rows wait for it.
  void wakeReader();
  void post(const char* name, fnd::Dictionary info = {});
  void postError(int error, int page, int line);
  void postPercent(int percent);

  // The last crop correction's pixels before the tone, for the next slider step.
  CropBase cropBase_;
  // The threads a crop correction shares its rows among, started with the first one.
  std::mutex cropWorkersMutex_;
  std::unique_ptr<RowWorkers> cropWorkers_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;

  // Guarded by mutex_.
  DeviceModel model_;
  bool haveModel_ = false;
  int maxPercent_ = 80;
  int maxLinePercent_ = 99;
  int transferMode_ = 3;
  bool cancel_ = false;
  bool documentRunning_ = false;
  bool documentPending_ = false;
  // Documents are numbered as they start. A reader still asking about one that is over (the next
  // may have started and reset the page counts meanwhile) gets that document's last answer.
  int document_ = 0;
  int finishedDocument_ = 0;
  int finishedAnswer_ = 0;
  int lastStatus_ = 0;
  int startRequests_ = 0;
  int endRequests_ = 0;
  int pagesEnded_ = 0;
  bool continueAsked_ = false;
  int decisionPage_ = -1;
  int decision_ = 0;
  int rowsProduced_ = 0;
  std::atomic<int> rowsParked_{0};
  // The outcome of a page whose stage stopped: a cancel or the module's stop, else a failure.
  Outcome stoppedOutcome();
  bool linesOver_ = false;  // every row of the page is queued (or read)
  bool queueFull_ = false;  // the renderer filled the queue and waits for a batch's room
  std::deque<std::vector<std::uint8_t>> rows_;
  std::vector<std::vector<std::uint8_t>> spareRows_;
  std::string currentTempPath_;

  // Never changed once kept: readers share it instead of copying the whole picture.
  std::shared_ptr<const Preview> preview_ = std::make_shared<Preview>();
  // The pixels of the preview before the kept one, when nothing held it any more: the next
  // preview is read into them rather than into memory touched for the first time.
  std::vector<std::uint8_t> spareRgb_;
  // User tone tables by number: ready 16-bit tables, or the tone setting they are built from
  // (a number holds one or the other, the one sent last).
  std::map<int, std::vector<fnd::Data>> gamma_;
  std::map<int, UserToneSetting> toneSettings_;
  std::map<std::string, fnd::Dictionary> recorded_;

  // Touched only by the caller of smReadScan.
  std::vector<std::uint8_t> current_;

  // The SANE device of a SANE model, open from the initial setting to the release. Set on the
  // data source's thread while no document runs; the module's thread reads from it, and
  // smCancelScan cancels it from the data source's.
  std::unique_ptr<SaneDevice> sane_;

  std::thread worker_;
};

}  // namespace velmor
