#pragma once

// Step 1 of a scan, for every device: the controller, requests in and reports out. The path of
// a scan is told in this folder's CMakeLists.txt.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scanmodule/CropCorrection.h"
#include "scanmodule/CropFrame.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/DeviceRequests.h"
#include "scanmodule/DocumentRun.h"
#include "scanmodule/PageDelivery.h"
#include "scanmodule/PreviewKeeper.h"
#include "scanmodule/SMController.h"
#include "scanmodule/SaneSource.h"
#include "scanmodule/ScanReporter.h"
#include "scanmodule/ScanState.h"
#include "scanmodule/SceneSource.h"
#include "scanmodule/UserTones.h"
#include "scanrecord/ScanInfo.h"

namespace velmor {

// The scan module's controller, the first step of a scan, for every device: requests in, reports
// out. The data source's calls arrive here; the controller picks the device source of the device
// the initial setting named (DeviceSource.h: the simulated scanner or a SANE device) and runs a
// document (DocumentRun.h) or a preview (PreviewKeeper.h) over it on the module's own thread,
// which posts every report (ScanReporter.h). The other requests it hands to the crop correction,
// the user tone tables, the kept preview and the device's requests.
//
// The data source's calls (on its thread) only move a scan on: smStartScan lets a page start,
// smReadScan takes the rows the module thread renders into a short queue (PageDelivery.h),
// smContinousScan2 asks for the feeder's next page, smEndScan closes a page, smCancelScan stops
// it within a few rows. The reports of one document are listed in DocumentRun.h.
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
  // The gamma of the data the module hands out (CropCorrection.h).
  static constexpr double kDataGamma = CropCorrection::kDataGamma;
  // Name of the file a backup writes in its folder.
  static constexpr const char* kBackupFileName = PreviewKeeper::kBackupFileName;
  // Resolution of the preview, dots per inch.
  static constexpr int kPreviewResolution = CropFrame::kPreviewResolution;

  // Rows the module has rendered for the current page (for tests).
  int rowsProduced() const;
  // Paper put into an empty feeder ("NoPaper"), as a person does while the program asks for it
  // (for tests): the feeder reports paper from now on, and the next document takes its pages.
  void loadPaper();
  // Rows the image stage has set aside for a turn in the current page so far (for tests).
  int rowsParked() const { return state_.rowsParked.load(); }
  // The line queue's depth and wake-up batch (PageDelivery.h).
  static constexpr std::size_t kQueueDepth = PageDelivery::kQueueDepth;
  static constexpr std::size_t kWakeBatch = PageDelivery::kWakeBatch;
  // Longest wait of smContinousScan2 for the module's answer, seconds.
  static constexpr double kAnswerTimeout = 30.0;

 private:
  void workerMain();
  void enqueue(std::function<void()> task);
  void runPreview(const DeviceModel& model, int inputSource);
  // The device source of a model: its SANE device, or the simulated scanner.
  DeviceSource& sourceFor(const DeviceModel& model);

  ScanState state_;
  ScanReporter reporter_;
  UserTones tones_;
  PageDelivery delivery_;
  PreviewKeeper previews_;
  CropCorrection crop_;
  DeviceRequests requests_;
  DocumentRun run_;
  SceneSource scene_;
  // Opened by the initial setting of a SANE model, closed by the release.
  SaneSource sane_;
  // Guarded by the state's mutex: the module thread's work, in order.
  std::deque<std::function<void()>> tasks_;
  std::thread worker_;
};

}  // namespace velmor
