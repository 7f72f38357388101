/*
 * Answers device requests that are not scans: calibration, the self test, picture work for a
 * dialog, and settings kept per device. Results go back in three ways: as posts through the
 * reporter, as an "SMResult" on the notification, or as keys written into the notification's own
 * dictionary. Handlers that depend on the device copy the current model once at their start, so
 * one request sees the same model throughout. The latest input of the calibration, test, picture
 * and record-only requests is kept under a mutex for recordedInput.
 */
#include "scanmodule/DeviceRequests.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "imageio/AreaAverager.h"
#include "scanmodule/DeviceSettings.h"
#include "scanmodule/ScanReports.h"

namespace velmor {

namespace {

// A side of a picture handed over by address: positive and small enough that its byte count
// cannot overflow.
bool pictureSideFits(int side) { return side > 0 && side <= 65535; }

}  // namespace

// One entry per call name: a later request replaces the earlier one, so this is no log.
void DeviceRequests::record(const std::string& call, const fnd::Dictionary& input) {
  std::lock_guard lock(mutex_);
  recorded_[call] = input;
}

// Looked up with find so that asking adds no entry. A call never made and a call made without a
// dictionary both give an empty one.
fnd::Dictionary DeviceRequests::recordedInput(const std::string& call) const {
  std::lock_guard lock(mutex_);
  auto it = recorded_.find(call);
  return it == recorded_.end() ? fnd::Dictionary{} : it->second;
}

// --- calibration and self test -----------------------------------------------------------------

void DeviceRequests::smCalibration(const fnd::Notification& note) {
  const DeviceModel model = state_.currentModel();
  // record takes a reference, so a notification without a dictionary is recorded as an empty one.
  record("smCalibration", note.info() ? *note.info() : fnd::Dictionary{});
  // Nothing is calibrated between the two posts: the display is opened and closed again whatever
  // the model says.
  reporter_.post(report::kDisplayCalibration, fnd::Dictionary{{"DisplayMode", 1350}});
  reporter_.post(report::kCloseCalibration);
  if (model.manualCalibrationError) {
    // Sent after the close, so a listener gets the failure once the calibration display has been
    // told to go.
    reporter_.post(report::kManualCalibrationError, fnd::Dictionary{{"TestStatus", report::kCalibrationFailed},
                                                                    {"Number1", report::kCalibrationFailed},
                                                                    {"Number2", 0},
                                                                    {"Number3", 0}});
  }
}

void DeviceRequests::smScannterTest(const fnd::Notification& note) {
  const DeviceModel model = state_.currentModel();
  record("smScannterTest", note.info() ? *note.info() : fnd::Dictionary{});
  // In the model 0 means no fault, while the report has a code of its own for a pass, so 0 is
  // translated. Any other value is sent as it stands, the same in both posts.
  const int status = model.scannerTestStatus != 0 ? model.scannerTestStatus : report::kScannerTestPassed;
  reporter_.post(report::kDisplayScannerTestStatus, fnd::Dictionary{{"TestStatus", status}});
  reporter_.post(report::kEndScannerTest, fnd::Dictionary{{"TestStatus", status}});
}

// --- requests that are only recorded -----------------------------------------------------------

void DeviceRequests::smClearPreview(const fnd::Notification& note) {
  record("smClearPreview", note.info() ? *note.info() : fnd::Dictionary{});
}

void DeviceRequests::smSetLampOff(const fnd::Dictionary& request) { record("smSetLampOff", request); }

void DeviceRequests::smChangeInputSource(const fnd::Notification& note) {
  record("smChangeInputSource", note.info() ? *note.info() : fnd::Dictionary{});
}

// --- picture work for the colour-pattern dialog -------------------------------------------------
// Both fill the caller's destination (8-bit RGB, rows from the top, no padding) before they
// return and answer "SMResult" 0; a request with a missing buffer, a side that is not positive
// or too large, or a setting they cannot honour is answered 1 with the destination untouched.

void DeviceRequests::smExecuteHSL(const fnd::Notification& note) {
  // Recorded before any check, so a refused request is kept too.
  record("smExecuteHSL", note.info() ? *note.info() : fnd::Dictionary{});
  const fnd::Dictionary* info = note.info();
  // Without a dictionary the request ends here with no "SMResult" at all.
  if (!info) return;
  const int width = info->intValue("srcWidth"), height = info->intValue("srcHeight");
  const auto* src = static_cast<const std::uint8_t*>(info->get("srcBitmap").toPointer());
  // Both buffers are the caller's and must hold width x height x 3 bytes.
  auto* dst = static_cast<std::uint8_t*>(info->get("dstBitmap").toPointer());
  // Saturation is not something this module changes.
  if (!src || !dst || !pictureSideFits(width) || !pictureSideFits(height) || info->intValue("Saturation") != 0) {
    ScanReporter::answerResult(note, 1);
    return;
  }
  // The same move as the HSL plug-in's: a full step of 100 moves a channel by half its range.
  const int settings[3] = {info->intValue("CyanRed"), info->intValue("MagentaGreen"), info->intValue("YellowBlue")};
  double shift[3];
  // Settings beyond 100 either way act as 100. A CyanRed of 50 gives 50 / 100 / 2 = 0.25 of the
  // range: a red of 100 becomes 163.75, rounded to 164, and a red of 200 stops at 255.
  for (int c = 0; c < 3; ++c) shift[c] = std::clamp(settings[c], -100, 100) / 100.0 / 2;
  // Each channel has only 256 possible inputs, so the floating-point work is done once per value
  // and the pixels are plain lookups.
  std::uint8_t table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v)
      table[c][v] = static_cast<std::uint8_t>(std::lround(std::clamp(v / 255.0 + shift[c], 0.0, 1.0) * 255.0));
  // Widened before multiplying: two sides of 65535 pass the check, and their product does not fit
  // an int.
  const std::size_t samples = std::size_t(width) * std::size_t(height) * 3;
  // With no padding, i % 3 is the channel: sample 4 is the green of the second pixel. Each sample
  // depends on its own source byte alone, so the source and destination may be the same buffer.
  for (std::size_t i = 0; i < samples; ++i) dst[i] = table[i % 3][src[i]];
  ScanReporter::answerResult(note, 0);
}

void DeviceRequests::smResizeBitmap(const fnd::Notification& note) {
  record("smResizeBitmap", note.info() ? *note.info() : fnd::Dictionary{});
  const fnd::Dictionary* info = note.info();
  if (!info) return;
  const int sw = info->intValue("srcWidth"), sh = info->intValue("srcHeight");
  const int dw = info->intValue("dstWidth"), dh = info->intValue("dstHeight");
  const auto* src = static_cast<const std::uint8_t*>(info->get("srcBitmap").toPointer());
  auto* dst = static_cast<std::uint8_t*>(info->get("dstBitmap").toPointer());
  // Area averaging only reduces.
  if (!src || !dst || !pictureSideFits(sw) || !pictureSideFits(sh) || !pictureSideFits(dw) || !pictureSideFits(dh) ||
      dw > sw || dh > sh) {
    // One growing side is enough to refuse: 200 x 100 to 100 x 200 is answered 1 although the
    // width shrinks. Equal sides pass.
    ScanReporter::answerResult(note, 1);
    return;
  }
  // The averager needs memory of its own; running out is answered like any other refusal and does
  // not leave the handler as an exception.
  try {
    imageio::AreaAverager averager(std::size_t(sw), std::size_t(sh), std::size_t(dw), std::size_t(dh), 3);
    // Rows go in once each, from the top; the source has no padding, so row y starts at y * sw *
    // 3.
    for (int y = 0; y < sh; ++y) averager.addRow(src + std::size_t(y) * std::size_t(sw) * 3);
    const std::vector<std::uint8_t>& out = averager.pixels();
    // The first write to the destination comes after the last row is averaged, so a failure above
    // leaves it untouched. The smaller size bounds the copy on both sides.
    std::memcpy(dst, out.data(), std::min(out.size(), std::size_t(dw) * std::size_t(dh) * 3));
  } catch (const std::bad_alloc&) {
    ScanReporter::answerResult(note, 1);
    return;
  }
  ScanReporter::answerResult(note, 0);
}

// --- settings the device keeps -----------------------------------------------------------------

void DeviceRequests::smGetSilentSetting(const fnd::Notification& note) {
  fnd::Dictionary* info = note.info();
  if (!info) return;
  const DeviceModel model = state_.currentModel();
  // Written before the test, so the caller learns of a refusal too; the setting keys are then left
  // as they came.
  info->set("FuncStatus", model.funcStatus);
  if (model.funcStatus != 0) return;
  // Settings are kept under the device's name, so devices of the same name share them.
  const DeviceSettings::Silent s = DeviceSettings::silent(model.name);
  info->set("SilentSetting", s.setting);
  info->set("StartHour", s.startHour);
  info->set("StartMinutes", s.startMinutes);
  info->set("EndHour", s.endHour);
  info->set("EndMinutes", s.endMinutes);
}

void DeviceRequests::smSetSilentSetting(const fnd::Notification& note) {
  fnd::Dictionary* info = note.info();
  if (!info) return;
  const DeviceModel model = state_.currentModel();
  // The answer is the status the model prescribes, given before anything is stored; it does not
  // report how the storing went.
  info->set("FuncStatus", model.funcStatus);
  if (model.funcStatus != 0) return;  // the device refused: it keeps what it had
  // The five values are given by position, so their order matters. They are handed on as they
  // came, with no check of hours or minutes here.
  DeviceSettings::setSilent(model.name, DeviceSettings::Silent{info->intValue("SilentSetting"), info->intValue("StartHour"),
                                                               info->intValue("StartMinutes"), info->intValue("EndHour"),
                                                               info->intValue("EndMinutes")});
}

void DeviceRequests::smGetAutoPowerOffSetting(const fnd::Notification& note) {
  fnd::Dictionary* info = note.info();
  if (!info) return;
  const DeviceModel model = state_.currentModel();
  info->set("FuncStatus", model.funcStatus);
  // The off time and the on setting come out of the same power record, but each request answers
  // only its own half.
  if (model.funcStatus == 0) info->set("AutoPowerOffTime", DeviceSettings::power(model.name).offTime);
}

void DeviceRequests::smSetAutoPowerOffSetting(const fnd::Notification& note) {
  fnd::Dictionary* info = note.info();
  if (!info) return;
  const DeviceModel model = state_.currentModel();
  info->set("FuncStatus", model.funcStatus);
  // Only the time is passed on, through a setter separate from the one for the on setting.
  if (model.funcStatus == 0) DeviceSettings::setPowerOff(model.name, info->intValue("AutoPowerOffTime"));
}

void DeviceRequests::smGetAutoPowerOnSetting(const fnd::Notification& note) {
  fnd::Dictionary* info = note.info();
  if (!info) return;
  const DeviceModel model = state_.currentModel();
  info->set("FuncStatus", model.funcStatus);
  if (model.funcStatus == 0) info->set("AutoPowerOnSetting", DeviceSettings::power(model.name).on);
}

void DeviceRequests::smSetAutoPowerOnSetting(const fnd::Notification& note) {
  fnd::Dictionary* info = note.info();
  if (!info) return;
  const DeviceModel model = state_.currentModel();
  info->set("FuncStatus", model.funcStatus);
  // Stored as the integer the request carries, not reduced to a yes or no here.
  if (model.funcStatus == 0) DeviceSettings::setPowerOn(model.name, info->intValue("AutoPowerOnSetting"));
}

}  // namespace velmor
