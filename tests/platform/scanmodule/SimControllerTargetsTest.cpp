// The simulated scanner's answers to the user interface's requests other than scans.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "LinkTargets.h"
#include "ReportLog.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/Bundle.h"
#include "foundation/KeptFolder.h"
#include "foundation/PrivateFolder.h"
#include "capture/ScannerDevice.h"
#include "scanmodule/CropCorrection.h"
#include "scanmodule/DeviceSettings.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/ScanController.h"
#include "scanrecord/ToneDic/ToneDic.h"

using velmor::CropCorrection;
using velmor::ScanController;
namespace report = velmor::report;

namespace {

fnd::Dictionary deviceWith(fnd::Dictionary behaviour, std::string name = "Vantrel TS-800 Virtual") {
  capture::DeviceDefinition def;
  def.name = std::move(name);
  def.identifier = "TARGETS-1";
  def.behaviour = std::move(behaviour);
  return fnd::Dictionary{{"ICScannerDevice", fnd::Value::object(capture::ScannerDevice::create(def))}};
}

fnd::Notification request(const char* name, fnd::Dictionary info = {}) {
  return fnd::Notification{name, nullptr, fnd::makeShared(std::move(info))};
}

// Runs a preview and waits for its end.
void preview(ScanController& c, ReportLog& log) {
  const int before = log.count(report::kEndPreview);
  c.smPreviewScan(request("Preview_Scan"));
  ASSERT_TRUE(log.waitFor(report::kEndPreview, before + 1));
}

// A tone table that turns every value v into 65535 - v.
fnd::Data invertingTable() {
  fnd::Data table(0x20000);
  for (std::size_t i = 0; i < 65536; ++i) {
    const std::uint16_t v = static_cast<std::uint16_t>(65535 - i);
    std::memcpy(table.data() + i * 2, &v, 2);
  }
  return table;
}

class SimControllerTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override { velmor::DeviceSettings::reset(); }
  // A preview, then the backup of it asked for into `folder`, as a program's Close asks: the
  // module's answer.
  static int backupPreviewInto(const std::filesystem::path& folder) {
    auto result = std::make_shared<int>(-1);
    ScanController c;
    ReportLog log(&c);
    EXPECT_EQ(0, c.smInitSetting(deviceWith({})));
    preview(c, log);
    c.smScanModuleBackup(request("ScanModule_Backup2", {{"BackupPath", folder.string() + "/"}, {"SMResult", fnd::Value::object(result)}}));
    return *result;
  }
  // The resume from `folder` a fresh controller asks for at the program's next start: the answer.
  static int resumePreviewFrom(const std::filesystem::path& folder) {
    auto result = std::make_shared<int>(-1);
    ScanController c;
    ReportLog log(&c);
    EXPECT_EQ(0, c.smInitSetting(deviceWith({})));
    c.smScanModuleResume(request("ScanModule_Resume2", {{"ResumePath", folder.string() + "/"}, {"SMResult", fnd::Value::object(result)}}));
    return *result;
  }
  std::string temp = testenv::freshFolder("targets").string();
};

}  // namespace

TEST_F(SimControllerTargetsTest, DeviceSettingsAreKeptPerDeviceAndAnsweredInTheCall) {
  {
    ScanController c;
    ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
    auto get = request("NC_GetSilentSetting");
    c.smGetSilentSetting(get);
    EXPECT_EQ(get.info()->intValue("FuncStatus"), 0);
    EXPECT_EQ(get.info()->intValue("SilentSetting"), 0);
    EXPECT_EQ(get.info()->intValue("StartHour"), 21);
    EXPECT_EQ(get.info()->intValue("EndHour"), 7);

    auto set = request("NC_SetSilentSetting", {{"SilentSetting", 2}, {"StartHour", 22}, {"StartMinutes", 30},
                                               {"EndHour", 6}, {"EndMinutes", 15}});
    c.smSetSilentSetting(set);
    EXPECT_EQ(set.info()->intValue("FuncStatus"), 0);
    auto off = request("NC_SetAutoPowerOffSetting", {{"AutoPowerOffTime", 4}});
    c.smSetAutoPowerOffSetting(off);
    auto on = request("NC_SetAutoPowerOnSetting", {{"AutoPowerOnSetting", 1}});
    c.smSetAutoPowerOnSetting(on);
  }
  // A later controller of the same device reads what the first wrote; another device does not.
  ScanController again;
  ASSERT_EQ(0, again.smInitSetting(deviceWith({})));
  auto get = request("NC_GetSilentSetting");
  again.smGetSilentSetting(get);
  EXPECT_EQ(get.info()->intValue("SilentSetting"), 2);
  EXPECT_EQ(get.info()->intValue("StartHour"), 22);
  EXPECT_EQ(get.info()->intValue("StartMinutes"), 30);
  EXPECT_EQ(get.info()->intValue("EndHour"), 6);
  EXPECT_EQ(get.info()->intValue("EndMinutes"), 15);
  auto off = request("NC_GetAutoPowerOffSetting");
  again.smGetAutoPowerOffSetting(off);
  EXPECT_EQ(off.info()->intValue("AutoPowerOffTime"), 4);
  auto on = request("NC_GetAutoPowerOnSetting");
  again.smGetAutoPowerOnSetting(on);
  EXPECT_EQ(on.info()->intValue("AutoPowerOnSetting"), 1);

  ScanController other;
  ASSERT_EQ(0, other.smInitSetting(deviceWith({}, "Another Virtual")));
  auto otherGet = request("NC_GetAutoPowerOffSetting");
  other.smGetAutoPowerOffSetting(otherGet);
  EXPECT_EQ(otherGet.info()->intValue("AutoPowerOffTime"), 0);
}

TEST_F(SimControllerTargetsTest, AFailingDeviceAnswersItsStatusAndKeepsItsSettings) {
  ScanController c;
  ASSERT_EQ(0, c.smInitSetting(deviceWith({{"FuncStatus", 3}})));
  auto set = request("NC_SetAutoPowerOffSetting", {{"AutoPowerOffTime", 5}});
  c.smSetAutoPowerOffSetting(set);
  EXPECT_EQ(set.info()->intValue("FuncStatus"), 3);
  auto get = request("NC_GetAutoPowerOffSetting");
  c.smGetAutoPowerOffSetting(get);
  EXPECT_EQ(get.info()->intValue("FuncStatus"), 3);
  EXPECT_FALSE(get.info()->contains("AutoPowerOffTime"));
  EXPECT_EQ(velmor::DeviceSettings::power("Vantrel TS-800 Virtual").offTime, 0);
}

TEST_F(SimControllerTargetsTest, CalibrationAndSelfTestPostTheirWindowsInsideTheCall) {
  struct Case {
    fnd::Dictionary behaviour;
    bool calibrationError;
    int testStatus;
  };
  for (const Case& k : {Case{{}, false, 1630}, Case{{{"ManualCalibrationError", true}, {"ScannerTestStatus", 1629}}, true, 1629}}) {
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(deviceWith(k.behaviour)));
    c.smCalibration(request("ExecuteCalibrationPost"));
    c.smScannterTest(request("ExecuteScannerTestPost"));
    // Everything came before the calls returned, on this thread.
    std::vector<std::string> names;
    for (const auto& e : log.entries()) {
      names.push_back(e.name);
      EXPECT_EQ(e.thread, std::this_thread::get_id());
    }
    std::vector<std::string> expected{report::kDisplayCalibration, report::kCloseCalibration};
    if (k.calibrationError) expected.push_back(report::kManualCalibrationError);
    expected.push_back(report::kDisplayScannerTestStatus);
    expected.push_back(report::kEndScannerTest);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(log.last(report::kDisplayScannerTestStatus).info.intValue("TestStatus"), k.testStatus);
    if (k.calibrationError) {
      const auto error = log.last(report::kManualCalibrationError).info;
      EXPECT_EQ(error.intValue("TestStatus"), 1206);
      EXPECT_TRUE(error.contains("Number1") && error.contains("Number2") && error.contains("Number3"));
    }
  }
}

TEST_F(SimControllerTargetsTest, BackupKeepsTheLastPreviewAndResumeReplaysIt) {
  const std::string folder = temp + "/backup";
  auto result = std::make_shared<int>(-1);
  {
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
    // Nothing to keep before a preview.
    c.smScanModuleBackup(request("ScanModule_Backup2", {{"BackupPath", folder}, {"SMResult", fnd::Value::object(result)}}));
    EXPECT_EQ(*result, 1);
    preview(c, log);
    c.smScanModuleBackup(request("ScanModule_Backup2", {{"BackupPath", folder}, {"SMResult", fnd::Value::object(result)}}));
    EXPECT_EQ(*result, 0);
  }
  // In a folder of the user's alone inside the one named.
  const std::filesystem::path kept = std::filesystem::path(fnd::PrivateFolder::keptIn(folder)) / ScanController::kBackupFileName;
  EXPECT_EQ(kept.parent_path().parent_path(), folder);
  EXPECT_TRUE(fnd::PrivateFolder::isPrivate(kept.parent_path().string()));
  EXPECT_TRUE(std::filesystem::exists(kept));

  // A fresh controller (the next start of the program) gets the same preview back.
  ScanController c;
  ReportLog log(&c);
  fnd::Data replayed;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kSetPreviewData) {
      const fnd::Data& d = n.info()->get("PreviewSendData").toData();
      replayed.insert(replayed.end(), d.begin(), d.end());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
  c.smScanModuleResume(request("ScanModule_Resume2", {{"ResumePath", temp + "/nothing-here"}, {"SMResult", fnd::Value::object(result)}}));
  EXPECT_EQ(*result, report::kResumeNothingKept);
  c.smScanModuleResume(request("ScanModule_Resume2", {{"ResumePath", folder}, {"SMResult", fnd::Value::object(result)}}));
  EXPECT_EQ(*result, 0);
  const auto size = log.last(report::kSetPreviewMakeSize).info;
  ASSERT_GT(size.intValue("PreviewWidth"), 0);
  EXPECT_EQ(replayed.size(), static_cast<std::size_t>(size.intValue("PreviewWidth") * size.intValue("PreviewHeight") * 3));
  EXPECT_EQ(log.count(report::kDrawPreviewArea), 1);

  // A damaged backup is no preview.
  std::filesystem::resize_file(kept, 100);
  c.smScanModuleResume(request("ScanModule_Resume2", {{"ResumePath", folder}, {"SMResult", fnd::Value::object(result)}}));
  EXPECT_EQ(*result, report::kResumeUnreadable);
}

// A resume with no preview to send tells why: none where the module looks (removed, its folder
// renamed away, never kept in the folder asked about) or one there that cannot be read back.
// Only the second says the state saved with it is not what the module backed up.
TEST_F(SimControllerTargetsTest, AResumeTellsAPreviewGoneFromOneThatCannotBeRead) {
  namespace fs = std::filesystem;
  const struct Case {
    const char* what;
    std::function<void(const fs::path& temp, const fs::path& kept)> change;
    int answer;
  } cases[] = {
      {"kept", [](const fs::path&, const fs::path&) {}, report::kResumed},
      {"removed", [](const fs::path&, const fs::path& kept) { fs::remove(kept); }, report::kResumeNothingKept},
      {"its folder renamed away",
       [](const fs::path& temp, const fs::path& kept) { fs::rename(kept.parent_path(), temp / "elsewhere"); },
       report::kResumeNothingKept},
      {"the folder emptied", [](const fs::path& temp, const fs::path&) { fs::remove_all(temp); }, report::kResumeNothingKept},
      {"cut short", [](const fs::path&, const fs::path& kept) { fs::resize_file(kept, 100); }, report::kResumeUnreadable},
      {"no property list", [](const fs::path&, const fs::path& kept) { testenv::writeFile(kept, "not a preview"); },
       report::kResumeUnreadable},
      {"pixels of another size",
       [](const fs::path&, const fs::path& kept) {
         testenv::writeFile(kept, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Width</key><integer>4"
                                  "</integer><key>Height</key><integer>4</integer><key>RGB</key><data>AAAA</data>"
                                  "</dict></plist>");
       },
       report::kResumeUnreadable},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const fs::path temp = testenv::freshFolder("resume-answers");
    ASSERT_EQ(backupPreviewInto(temp), 0);
    const fs::path kept = fs::path(fnd::PrivateFolder::keptIn(temp.string())) / ScanController::kBackupFileName;
    ASSERT_TRUE(fs::is_regular_file(kept));
    k.change(temp, kept);
    EXPECT_EQ(resumePreviewFrom(temp), k.answer);
  }
  // Never kept in the folder asked about.
  EXPECT_EQ(resumePreviewFrom(testenv::freshFolder("resume-never")), report::kResumeNothingKept);
}

// The temporary folder set to one all accounts share: what another account placed under the
// backup's name (a link to a file only the user may read, a backup of its own) is neither written
// through nor read back; the backup goes to a folder of the user's alone in the user's cache
// folder (a folder all can write to is no place for it). A backup an earlier version kept in a
// folder only the user writes to is still read back.
TEST_F(SimControllerTargetsTest, APreviewBackupInASharedFolderTouchesNothingAnotherAccountPlaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to place files as another account";
  namespace fs = std::filesystem;
  constexpr uid_t kOtherAccount = 65534;
  const auto backup = &SimControllerTargetsTest::backupPreviewInto;
  const auto resume = &SimControllerTargetsTest::resumePreviewFrom;
  // A backup the way an earlier version kept it: straight in the folder.
  const fs::path made = testenv::freshFolder("backup-made");
  ASSERT_EQ(backup(made), 0);
  const fs::path earlier = fs::path(fnd::PrivateFolder::keptIn(made.string())) / ScanController::kBackupFileName;

  struct Case {
    const char* what;
    mode_t folderMode;
    bool placedByOther;
    bool link;        // else a backup file
    int resumed;      // what a resume answers before a new backup
  };
  const Case cases[] = {
      {"another account's link in a folder all can write to", 0777, true, true, report::kResumeNothingKept},
      {"another account's backup in a folder all can write to", 0777, true, false, report::kResumeNothingKept},
      {"the user's own link in a folder all can write to", 0777, false, true, report::kResumeNothingKept},
      {"an earlier backup of the user's in the user's own folder", 0755, false, false, 0},
  };
  const fs::path cached = fs::path(fnd::PrivateFolder::keptName(fnd::KeptFolder::cacheBase()));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(cached / ScanController::kBackupFileName);
    const fs::path shared = testenv::freshFolder("backup-shared");
    ::chmod(shared.c_str(), k.folderMode);
    const fs::path secret = testenv::freshFolder("backup-secret") / "secret";
    std::ofstream(secret) << "the user's alone";
    ::chmod(secret.c_str(), 0600);
    const fs::path placed = shared / ScanController::kBackupFileName;
    if (k.link) {
      fs::create_symlink(secret, placed);
    } else {
      fs::copy_file(earlier, placed);
    }
    if (k.placedByOther) {
      ASSERT_EQ(::lchown(placed.c_str(), kOtherAccount, kOtherAccount), 0);
    }
    const std::string secretBefore = testenv::fingerprintOf(secret);
    const std::string placedBefore = testenv::fingerprintOf(placed);

    EXPECT_EQ(resume(shared), k.resumed);
    EXPECT_EQ(backup(shared), 0);
    EXPECT_EQ(testenv::fingerprintOf(secret), secretBefore) << "the user's file is untouched";
    EXPECT_EQ(testenv::fingerprintOf(placed), placedBefore) << "what was placed stays as it was";
    const fs::path kept = k.folderMode == 0777 ? cached : shared / ("trivolan-kept-" + std::to_string(::geteuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(kept.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept / ScanController::kBackupFileName)));
    EXPECT_EQ(resume(shared), 0) << "the new backup is read back";
  }
}

TEST_F(SimControllerTargetsTest, CropCorrectionFillsTheCellsWithCorrectedPreviewPixels) {
  ScanController c;
  ReportLog log(&c);
  fnd::Data previewBytes;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kSetPreviewData) {
      const fnd::Data& d = n.info()->get("PreviewSendData").toData();
      previewBytes.insert(previewBytes.end(), d.begin(), d.end());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
  preview(c, log);
  const int previewWidth = log.last(report::kSetPreviewMakeSize).info.intValue("PreviewWidth");

  c.smSetUserGamma(fnd::Dictionary{{"UserGammaNumber", 3}, {"Red", invertingTable()}, {"Green", invertingTable()},
                                   {"Blue", invertingTable()}});
  ASSERT_EQ(c.userGamma(3).size(), 3u);
  c.smSetUserGamma(fnd::Dictionary{{"UserGammaNumber", 4}, {"Red", fnd::Data(10)}});
  EXPECT_TRUE(c.userGamma(4).empty());

  std::int32_t width = -1, height = -1;
  unsigned char* corrected = nullptr;
  unsigned char* before = nullptr;
  // 2 by 1 inches from (1, 1) inch: the rectangle is in preview pixels (150 by 75 from (75, 75))
  // whatever resolution the crop will be scanned at.
  fnd::Dictionary crop{{"Resolution", 300},
                       {"UserGamma", 3},
                       {"ScanRect", fnd::Dictionary{{"X", 75}, {"Y", 75}, {"width", 150}, {"height", 75}}},
                       {"DATA_WIDTH", fnd::Value::pointer(&width)},
                       {"DATA_HEIGHT", fnd::Value::pointer(&height)},
                       {"DATA_P", fnd::Value::pointer(&corrected)},
                       {"DATA_H", fnd::Value::pointer(&before)}};
  c.smCropCorrect(fnd::Dictionary{{"CropItem", fnd::Array{fnd::Dictionary{}, crop}}});
  ASSERT_EQ(width, 150);
  ASSERT_EQ(height, 75);
  ASSERT_NE(corrected, nullptr);
  ASSERT_NE(before, nullptr);
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 11) {
      for (int ch = 0; ch < 3; ++ch) {
        const std::uint8_t original = previewBytes[(static_cast<std::size_t>(75 + y) * previewWidth + 75 + x) * 3 + ch];
        ASSERT_EQ(before[(y * width + x) * 3 + ch], original);
        ASSERT_EQ(corrected[(y * width + x) * 3 + ch], 255 - original);
      }
    }
  }
  // The requester adopts the blocks.
  std::free(corrected);
  std::free(before);
}

// Each channel goes through its own table whether the three tables are one (a master tone, run
// over the row's samples at once) or differ (channel by channel); rows of a width whose samples
// do not fill whole registers end the same way, and so does a crop as wide as the preview, whose
// rows are worked as one block; the image before adjustment is the preview's pixels.
TEST_F(SimControllerTargetsTest, CropCorrectionLooksEachChannelUpInItsOwnTable) {
  ScanController c;
  ReportLog log(&c);
  fnd::Data previewBytes;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kSetPreviewData) {
      const fnd::Data& d = n.info()->get("PreviewSendData").toData();
      previewBytes.insert(previewBytes.end(), d.begin(), d.end());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
  preview(c, log);
  const int previewWidth = log.last(report::kSetPreviewMakeSize).info.intValue("PreviewWidth");
  fnd::Data identity(0x20000);
  for (std::size_t i = 0; i < 65536; ++i) {
    const std::uint16_t v = static_cast<std::uint16_t>(i);
    std::memcpy(identity.data() + i * 2, &v, 2);
  }
  struct Case {
    std::array<bool, 3> inverted;  // red, green, blue
    int x, width;                  // width 0: as wide as the preview
  };
  const Case cases[] = {{{true, true, true}, 75, 150}, {{true, false, true}, 75, 150}, {{true, true, true}, 75, 23},
                        {{false, true, false}, 75, 23}, {{true, true, true}, 0, 0},  {{true, false, true}, 0, 0}};
  for (Case k : cases) {
    if (k.width == 0) k.width = previewWidth;
    SCOPED_TRACE(std::to_string(k.width) + " wide, red " + (k.inverted[0] ? "inverted" : "kept") + ", green " +
                 (k.inverted[1] ? "inverted" : "kept"));
    c.smSetUserGamma(fnd::Dictionary{{"UserGammaNumber", 7},
                                     {"Red", k.inverted[0] ? invertingTable() : identity},
                                     {"Green", k.inverted[1] ? invertingTable() : identity},
                                     {"Blue", k.inverted[2] ? invertingTable() : identity}});
    std::int32_t width = -1, height = -1;
    unsigned char* corrected = nullptr;
    unsigned char* before = nullptr;
    fnd::Dictionary crop{{"Resolution", 300},
                         {"UserGamma", 7},
                         {"ScanRect", fnd::Dictionary{{"X", k.x}, {"Y", 75}, {"width", k.width}, {"height", 40}}},
                         {"DATA_WIDTH", fnd::Value::pointer(&width)},
                         {"DATA_HEIGHT", fnd::Value::pointer(&height)},
                         {"DATA_P", fnd::Value::pointer(&corrected)},
                         {"DATA_H", fnd::Value::pointer(&before)}};
    c.smCropCorrect(fnd::Dictionary{{"CropItem", fnd::Array{fnd::Dictionary{}, crop}}});
    ASSERT_EQ(width, k.width);
    ASSERT_EQ(height, 40);
    ASSERT_NE(corrected, nullptr);
    ASSERT_NE(before, nullptr);
    std::size_t wrong = 0, wrongBefore = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const std::uint8_t original =
              previewBytes[(static_cast<std::size_t>(75 + y) * static_cast<std::size_t>(previewWidth) +
                            static_cast<std::size_t>(k.x + x)) * 3 + static_cast<std::size_t>(ch)];
          const std::uint8_t expected = k.inverted[static_cast<std::size_t>(ch)] ? 255 - original : original;
          const std::size_t at =
              (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3 +
              static_cast<std::size_t>(ch);
          wrong += corrected[at] != expected;
          wrongBefore += before[at] != original;
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(wrongBefore, 0u);
    std::free(corrected);
    std::free(before);
  }
}

// The tone setting the user interface sends ("Spline" and "ToneParam") is kept and read back;
// a crop correction shows it with the monitor gamma relative to the data's 2.2 (so 2.2 shows the
// file's tables, 1.8 a darker picture).
TEST_F(SimControllerTargetsTest, CropCorrectionShowsTheToneSettingForTheMonitorsGamma) {
  ScanController c;
  ReportLog log(&c);
  fnd::Data previewBytes;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kSetPreviewData) {
      const fnd::Data& d = n.info()->get("PreviewSendData").toData();
      previewBytes.insert(previewBytes.end(), d.begin(), d.end());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
  preview(c, log);
  const int previewWidth = log.last(report::kSetPreviewMakeSize).info.intValue("PreviewWidth");
  UserToneSetting setting;
  UIM_Neutral_UserToneSetting(&setting);
  setting.UserGammaNumber = 5;
  setting.Brightness[0] = 178;
  setting.Gamma[0] = 2.2;
  c.smSetUserGamma(*UIM_CreateDictionary_UserToneSetting(&setting));
  ASSERT_TRUE(c.userToneSetting(5).has_value());
  EXPECT_EQ(c.userToneSetting(5)->Brightness[0], 178u);
  EXPECT_FALSE(c.userToneSetting(6).has_value());

  auto correct = [&](double monitorGamma) {
    std::int32_t width = -1, height = -1;
    unsigned char* image = nullptr;
    fnd::Dictionary crop{{"Resolution", 300},
                         {"UserGamma", 5},
                         {"ScanRect", fnd::Dictionary{{"X", 75}, {"Y", 75}, {"width", 150}, {"height", 75}}},
                         {"DATA_WIDTH", fnd::Value::pointer(&width)},
                         {"DATA_HEIGHT", fnd::Value::pointer(&height)},
                         {"DATA_P", fnd::Value::pointer(&image)}};
    c.smCropCorrect(fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"MonitorGamma", monitorGamma}, {"ColorMode", 2}}},
                                    {"CropItem", fnd::Array{fnd::Dictionary{}, crop}}});
    EXPECT_EQ(width, 150);
    std::vector<std::uint8_t> out(image, image + (image ? 150 * 75 * 3 : 0));
    std::free(image);
    return out;
  };
  std::uint8_t r[256], g[256], b[256];
  ASSERT_EQ(UIM_MakeUserToneTables(&setting, 1.0, r, g, b), 0);
  const std::vector<std::uint8_t> asFiled = correct(2.2);
  ASSERT_EQ(asFiled.size(), 150u * 75 * 3);
  std::size_t darker = 0;
  const std::vector<std::uint8_t> onOlderScreen = correct(1.8);
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 150; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const std::size_t at = (std::size_t(y) * 150 + std::size_t(x)) * 3 + std::size_t(ch);
        const std::uint8_t original = previewBytes[(std::size_t(75 + y) * std::size_t(previewWidth) + 75 + std::size_t(x)) * 3 + std::size_t(ch)];
        ASSERT_EQ(asFiled[at], g[original]);
        ASSERT_LE(onOlderScreen[at], asFiled[at]);
        darker += onOlderScreen[at] < asFiled[at];
      }
  EXPECT_GT(darker, asFiled.size() / 2);
}

// The area of a per-crop request: its rectangle, or for a four-corner frame (a platen
// thumbnail) the box around the corners, which are the frame's outermost pixels.
TEST(SimCropArea, RectangleOrTheBoxAroundAFourCornerFrame) {
  auto shape = [](int format, std::vector<std::int32_t> corners) {
    fnd::Data bytes(32, 0);
    std::memcpy(bytes.data(), corners.data(), std::min<std::size_t>(32, corners.size() * sizeof(std::int32_t)));
    return fnd::Dictionary{{"Format", format}, {"Shape", bytes}};
  };
  auto rect = [](double x, double y, double w, double h) {
    return fnd::Dictionary{{"X", x}, {"Y", y}, {"width", w}, {"height", h}};
  };
  const std::vector<std::int32_t> corners{38, 35, 369, 35, 369, 280, 38, 280};
  // A rotated frame: the box spans the extreme corners, whichever they are.
  const std::vector<std::int32_t> turned{50, 10, 90, 40, 60, 80, 20, 50};
  // Two corners' worth of bytes (16), not four.
  const std::int32_t firstTwo[4] = {10, 20, 30, 40};
  fnd::Data twoCorners(sizeof firstTwo);
  std::memcpy(twoCorners.data(), firstTwo, sizeof firstTwo);
  struct Case {
    const char* what;
    fnd::Dictionary crop;
    CropCorrection::CropArea area;
  } cases[] = {
      {"rectangle", {{"ScanRect", rect(75, 75, 150, 75)}}, {75, 75, 150, 75}},
      // A thumbnail's request carries its whole rectangle beside the document's corners.
      {"corners beside a rectangle", {{"ScanRect", rect(1, 2, 3, 4)}, {"CropShape", shape(4, corners)}}, {38, 35, 332, 246}},
      {"corners, empty rectangle", {{"ScanRect", rect(0, 0, 0, 0)}, {"CropShape", shape(4, corners)}}, {38, 35, 332, 246}},
      {"corners, no rectangle", {{"CropShape", shape(4, turned)}}, {20, 10, 71, 71}},
      {"plain shape, empty rectangle", {{"ScanRect", rect(0, 0, 0, 0)}, {"CropShape", shape(0, corners)}}, {0, 0, 0, 0}},
      // The crop reader pads a short block with zeros: the missing corners sit at the origin.
      {"short shape", {{"CropShape", fnd::Dictionary{{"Format", 4}, {"Shape", twoCorners}}}}, {0, 0, 31, 41}},
      {"nothing", {}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CropCorrection::CropArea a = CropCorrection::cropAreaOf(c.crop);
    EXPECT_EQ((std::vector<double>{a.x, a.y, a.width, a.height}),
              (std::vector<double>{c.area.x, c.area.y, c.area.width, c.area.height}));
  }
}

// A platen thumbnail's request names its document by corners alone: the cells get that
// document's preview pixels.
TEST_F(SimControllerTargetsTest, CropCorrectionOfAFourCornerFrameCutsTheBoxAroundIt) {
  ScanController c;
  ReportLog log(&c);
  fnd::Data previewBytes;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kSetPreviewData) {
      const fnd::Data& d = n.info()->get("PreviewSendData").toData();
      previewBytes.insert(previewBytes.end(), d.begin(), d.end());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
  preview(c, log);
  const int previewWidth = log.last(report::kSetPreviewMakeSize).info.intValue("PreviewWidth");
  const std::int32_t corners[8] = {40, 30, 99, 30, 99, 69, 40, 69};
  fnd::Data shape(32, 0);
  std::memcpy(shape.data(), corners, sizeof corners);
  std::int32_t width = -1, height = -1;
  unsigned char* image = nullptr;
  fnd::Dictionary crop{{"Resolution", 300},
                       {"ScanRect", fnd::Dictionary{{"X", 0}, {"Y", 0}, {"width", 0}, {"height", 0}}},
                       {"CropShape", fnd::Dictionary{{"Format", 4}, {"Shape", shape}}},
                       {"DATA_WIDTH", fnd::Value::pointer(&width)},
                       {"DATA_HEIGHT", fnd::Value::pointer(&height)},
                       {"DATA_P", fnd::Value::pointer(&image)}};
  c.smCropCorrect(fnd::Dictionary{{"OnePass", 8}, {"CropItem", fnd::Array{fnd::Dictionary{}, crop}}});
  ASSERT_EQ(width, 60);
  ASSERT_EQ(height, 40);
  ASSERT_NE(image, nullptr);
  for (int y = 0; y < height; y += 3)
    for (int x = 0; x < width; x += 5)
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(image[(y * width + x) * 3 + ch], previewBytes[(static_cast<std::size_t>(30 + y) * previewWidth + 40 + x) * 3 + ch]);
  std::free(image);
}

// A tilted four-corner frame with a trim drawn inside it (in pixels at the optical resolution
// from the box's top left): the cells hold the trimmed part of the box, the preview's pixels
// inside the corners and white outside, in the corrected and the unadjusted picture alike.
TEST_F(SimControllerTargetsTest, CropCorrectionOfATiltedTrimmedFrameIsWhiteOutsideItsCorners) {
  ScanController c;
  ReportLog log(&c);
  fnd::Data previewBytes;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kSetPreviewData) {
      const fnd::Data& d = n.info()->get("PreviewSendData").toData();
      previewBytes.insert(previewBytes.end(), d.begin(), d.end());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
  preview(c, log);
  const int previewWidth = log.last(report::kSetPreviewMakeSize).info.intValue("PreviewWidth");
  // Box (40, 30) to (99, 69); the left side leans from (60, 30) down to (40, 69).
  const std::int32_t corners[8] = {60, 30, 99, 30, 99, 69, 40, 69};
  fnd::Data shape(32, 0);
  std::memcpy(shape.data(), corners, sizeof corners);
  const double optical = 4800.0 / ScanController::kPreviewResolution;  // optical pixels a preview pixel
  std::int32_t width = -1, height = -1;
  unsigned char* image = nullptr;
  unsigned char* before = nullptr;
  fnd::Dictionary crop{{"Resolution", 300},
                       {"CropShape", fnd::Dictionary{{"Format", 4}, {"Shape", shape}}},
                       {"TRIMRECT", fnd::Dictionary{{"X", 0.0}, {"Y", 2 * optical}, {"width", 30 * optical}, {"height", 20 * optical}}},
                       {"DATA_WIDTH", fnd::Value::pointer(&width)},
                       {"DATA_HEIGHT", fnd::Value::pointer(&height)},
                       {"DATA_P", fnd::Value::pointer(&image)},
                       {"DATA_H", fnd::Value::pointer(&before)}};
  c.smCropCorrect(fnd::Dictionary{{"OnePass", 8}, {"CropItem", fnd::Array{fnd::Dictionary{}, crop}}});
  ASSERT_EQ(width, 30);
  ASSERT_EQ(height, 20);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(before, nullptr);
  // The left side runs from the corner pixel (60, 30) down to (40, 69); row y of the cells is
  // preview row 32 + y, column x preview column 40 + x.
  std::size_t white = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double edge = 60.0 - 20.0 * (32 + y - 30) / 39.0;  // the side's column on this row
      const int px = 40 + x;
      if (std::abs(px - edge) < 1.5) continue;
      for (const unsigned char* cells : {image, before})
        for (int ch = 0; ch < 3; ++ch) {
          const int got = cells[(y * width + x) * 3 + ch];
          const int want = px > edge ? previewBytes[(static_cast<std::size_t>(32 + y) * previewWidth + px) * 3 + ch] : 255;
          ASSERT_EQ(got, want) << x << "," << y;
          white += px < edge;
        }
    }
  EXPECT_GT(white, 100u);
  std::free(image);
  std::free(before);
}

TEST_F(SimControllerTargetsTest, AutomaticCropAnswersTheDocumentUnderTheFrame) {
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
  auto pt = [](int x, int y) { return fnd::Value(fnd::Dictionary{{"X", x}, {"Y", y}}); };
  auto ask = [&](fnd::Array points) {
    auto answer = std::make_shared<fnd::Dictionary>();
    c.smAutoCrop(fnd::Dictionary{{"points", std::move(points)}, {"autoCropPDic", fnd::Value::object(answer)}});
    return answer->array("newPoints");
  };
  const fnd::Array frame{pt(4, 6), pt(10, 6), pt(10, 10), pt(4, 10)};
  // Nothing found is an area of no size at the frame's corner.
  const fnd::Array nothing{pt(4, 6), pt(4, 6), pt(4, 6), pt(4, 6)};
  // Before a preview nothing is found.
  EXPECT_EQ(ask(frame), nothing);

  preview(c, log);
  const auto crops = log.last(report::kEndPreview).info.array("AutoMultiRect");
  ASSERT_FALSE(crops.empty());
  const velmor::Scene platen = velmor::Scene::platen(8.5, 11.7);
  const auto& doc = platen.documents()[1];
  const int k = ScanController::kPreviewResolution;
  // The document's pixels on the preview: those whose middles lie on it (found from the
  // pixels, not the scene's list); the answer's right and bottom edges are exclusive.
  const auto first = [&](double inches) { return static_cast<int>(std::ceil(inches * k - 0.5)); };
  const int x0 = first(doc.x), y0 = first(doc.y);
  const int x1 = first(doc.x + doc.width), y1 = first(doc.y + doc.height);
  // A frame well inside the second document finds that document, corners in the same order.
  const fnd::Array inside{pt(x0 + 5, y0 + 5), pt(x0 + 20, y0 + 5), pt(x0 + 20, y0 + 20), pt(x0 + 5, y0 + 20)};
  EXPECT_EQ(ask(inside), (fnd::Array{pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)}));
  // A frame reaching only partly onto it finds it too.
  const fnd::Array across{pt(x0 - 8, y0 - 8), pt(x0 + 4, y0 - 8), pt(x0 + 4, y0 + 4), pt(x0 - 8, y0 + 4)};
  EXPECT_EQ(ask(across), (fnd::Array{pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)}));
  // A frame over bare platen finds nothing, though documents lie elsewhere: the frame the corner
  // of the platen's blank margin (the scene keeps its documents off the edges).
  EXPECT_EQ(ask(frame), nothing);
}

TEST_F(SimControllerTargetsTest, RequestsWithoutAnAnswerRecordTheirInput) {
  ScanController c;
  c.smSetLampOff(fnd::Dictionary{{"LampOffTime", 15}});
  c.smChangeInputSource(request("changeInputSourcePost", {{"InputSource", 1}}));
  c.smExecuteHSL(request("ExecuteHSL", {{"Hue", 4}}));
  c.smResizeBitmap(request("ResizeBitmap", {{"Scale", 50}}));
  c.smClearPreview(request("Clear_Preview", {{"Mode", 2}}));
  EXPECT_EQ(c.recordedInput("smSetLampOff").intValue("LampOffTime"), 15);
  EXPECT_EQ(c.recordedInput("smChangeInputSource").intValue("InputSource"), 1);
  EXPECT_EQ(c.recordedInput("smExecuteHSL").intValue("Hue"), 4);
  EXPECT_EQ(c.recordedInput("smResizeBitmap").intValue("Scale"), 50);
  EXPECT_EQ(c.recordedInput("smClearPreview").intValue("Mode"), 2);
  EXPECT_TRUE(c.recordedInput("smCalibration").empty());
}

TEST_F(SimControllerTargetsTest, SwitchesAddTheirReportsToAScan) {
  ScanController c;
  ReportLog log(&c);
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kModalDialog) {
      ASSERT_EQ(n.info()->intValue("ErrorNumber"), 1350);
      n.info()->get("object").toObject<velmor::ModalAnswer>()->answer = 2;
    }
  });
  ASSERT_EQ(0, c.smInitSetting(deviceWith({{"ImageInfoDummy", true},
                                           {"UpdateReadPushButton", true},
                                           {"ModalQuestion", 1350},
                                           {"SlowOpen", 0.01},
                                           {"ProgressDetails", true}})));
  fnd::Dictionary crop{{"Resolution", 75}, {"ScanRect", fnd::Dictionary{{"X", 0}, {"Y", 0}, {"width", 30}, {"height", 20}}}};
  c.smStartScanEvent(fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}, {"TemporaryPath", temp}}},
                                     {"BitDepth", 8},
                                     {"CropItem", fnd::Array{fnd::Dictionary{}, crop}}});
  ASSERT_TRUE(log.waitFor(report::kImageInfoDummy));
  c.smStartScan();
  for (int rows = 0; rows < 20;) {
    if (c.smReadScan()) {
      ++rows;
    } else {
      std::this_thread::yield();
    }
  }
  ASSERT_TRUE(log.waitFor(report::kPageEnd));
  EXPECT_EQ(c.smContinousScan2(0), 0);
  c.smEndScan();
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.count(report::kImageInfo), 0);
  for (const char* name : {report::kUpdateReadPushButton, report::kModalDialog, report::kDisplayScannerConnect,
                           report::kCloseScannerConnect, report::kSetEstimatedRemainingTime,
                           report::kSetMessageFieldInfo}) {
    EXPECT_EQ(log.count(name), 1) << name;
  }
  // The document's own information (bar and Cancel), then the page's details.
  EXPECT_EQ(log.count(report::kSetInformationData), 2);
  EXPECT_EQ(c.recordedInput("ModalAnswer").intValue("answer"), 2);
  EXPECT_EQ(log.last(report::kSetMessageFieldInfo).info.array("PParameter").size(), 2u);
}

// A slider step reuses the crop's corrected pixels from the step before (the corrections run
// once): every answer is exactly what a controller asked only that request gives, and a change
// of the corrections or the area is never answered from the kept pixels.
TEST_F(SimControllerTargetsTest, CropCorrectionStepsGiveTheSamePixelsAsAFirstRequest) {
  struct Step {
    int userGamma;  // 0: no tone, 3: the inverting table
    int unsharp;
    int x;
  };
  const std::vector<Step> steps = {{0, 1, 75}, {3, 1, 75}, {0, 1, 75}, {3, 0, 75}, {3, 1, 80}, {3, 1, 75}};
  auto answer = [](ScanController& c, const Step& s) {
    std::int32_t width = -1, height = -1;
    unsigned char* image = nullptr;
    fnd::Dictionary crop{{"Resolution", 300},
                         {"UserGamma", s.userGamma},
                         {"UnsharpMask", s.unsharp},
                         {"ScanRect", fnd::Dictionary{{"X", s.x}, {"Y", 75}, {"width", 150}, {"height", 75}}},
                         {"DATA_WIDTH", fnd::Value::pointer(&width)},
                         {"DATA_HEIGHT", fnd::Value::pointer(&height)},
                         {"DATA_P", fnd::Value::pointer(&image)}};
    c.smCropCorrect(fnd::Dictionary{{"CropItem", fnd::Array{fnd::Dictionary{}, crop}}});
    std::vector<std::uint8_t> out(image, image + (image ? std::size_t(width) * std::size_t(height) * 3 : 0));
    std::free(image);
    return out;
  };
  auto ready = [&](ScanController& c, ReportLog& log) {
    ASSERT_EQ(0, c.smInitSetting(deviceWith({})));
    preview(c, log);
    c.smSetUserGamma(fnd::Dictionary{{"UserGammaNumber", 3}, {"Red", invertingTable()}, {"Green", invertingTable()},
                                     {"Blue", invertingTable()}});
  };
  ScanController stepping;
  ReportLog steppingLog(&stepping);
  ready(stepping, steppingLog);
  std::vector<std::uint8_t> previous;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    ScanController fresh;
    ReportLog freshLog(&fresh);
    ready(fresh, freshLog);
    const std::vector<std::uint8_t> got = answer(stepping, steps[i]);
    ASSERT_EQ(got.size(), 150u * 75 * 3);
    EXPECT_EQ(got, answer(fresh, steps[i]));
    if (i > 0) {
      EXPECT_NE(got, previous);
    }
    previous = got;
  }
}

// The name the preview is kept under in the temporary folder taken in each way another account
// (or an accident) could take it: the backup is kept in the user's own place instead and read
// back from there, what took the name is left as it was, and the reason the user is told names
// what stands there.
TEST_F(SimControllerTargetsTest, APreviewWhoseKeptNameIsTakenIsKeptInTheUsersOwnPlace) {
  namespace fs = std::filesystem;
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  const auto backup = &SimControllerTargetsTest::backupPreviewInto;
  const auto resume = &SimControllerTargetsTest::resumePreviewFrom;
  enum class Taken { OthersFolder, OpenFolder, Link, Fifo };
  const struct Case {
    const char* what;
    Taken taken;
    const char* reasonKey;
  } cases[] = {{"another account's folder", Taken::OthersFolder, "IDS_KEPT_TAKEN_OTHERS"},
               {"a folder all can enter", Taken::OpenFolder, "IDS_KEPT_TAKEN_OPEN"},
               {"a link to a folder of the user's", Taken::Link, "IDS_KEPT_TAKEN_LINK"},
               {"a FIFO", Taken::Fifo, "IDS_KEPT_TAKEN_NOT_FOLDER"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const fs::path temp = testenv::freshFolder("kept-taken");
    const fs::path name = fnd::PrivateFolder::keptName(temp.string());
    const fs::path elsewhere = testenv::freshFolder("kept-taken-target");
    switch (k.taken) {
      case Taken::OthersFolder:
        fs::create_directory(name);
        ::chmod(name.c_str(), 0700);
        if (::chown(name.c_str(), other, other) != 0) GTEST_SKIP() << "cannot give a folder away here";
        break;
      case Taken::OpenFolder:
        fs::create_directory(name);
        ::chmod(name.c_str(), 0777);
        break;
      case Taken::Link:
        fs::create_directory_symlink(elsewhere, name);
        break;
      case Taken::Fifo:
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
        break;
    }
    const std::string before = testenv::fingerprintOf(name);
    const std::string elsewhereBefore = testenv::fingerprintOf(elsewhere);
    EXPECT_EQ(fnd::PrivateFolder::whyNotKeptIn(temp.string()),
              fnd::Bundle::main().localizedString(k.reasonKey, "", "UserInterface"));
    EXPECT_EQ(backup(temp), 0) << "kept in the user's own place";
    const fs::path own = fnd::PrivateFolder::keptInOwnPlace();
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(own / ScanController::kBackupFileName)));
    EXPECT_EQ(resume(temp), 0) << "read back from there at the next start";
    EXPECT_EQ(testenv::fingerprintOf(name), before) << "what took the name stays as it was";
    EXPECT_EQ(testenv::fingerprintOf(elsewhere), elsewhereBefore);
    fs::remove(own / ScanController::kBackupFileName);
  }
  // A name that is free, or the user's own folder: nothing to tell.
  EXPECT_EQ(fnd::PrivateFolder::whyNotKeptIn(testenv::freshFolder("kept-free").string()), "");
}
