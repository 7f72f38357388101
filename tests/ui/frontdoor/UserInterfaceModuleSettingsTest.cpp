// The start-up of the main window from the data source's initial settings and the two
// settings files, and the look-ups it uses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

#include "TestFiles.h"
#include "UserInterfaceModuleSupport.h"
#include "foundation/RunLoop.h"
#include "ui/frontdoor/HelpControl.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ProfileCMList.h"
#include "ui/model/SettingsSession.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/basic/StandardMode.h"

namespace uim_test {
namespace {

// Builds a "MainWindow" entry as the settings file stores it, with "y" counted down from the
// display's top. The nested oldWindowRect is the same in every entry, and its odd numbers (7, 8,
// 910, 710) differ from the frames the tests pass in, so a test can tell that the old rectangle
// came from the file and not from the main frame.
fnd::Dictionary windowEntry(double x, double y, double width, double height, double hiddenWidth) {
  return fnd::Dictionary{{"x", x},
                         {"y", y},
                         {"width", width},
                         {"height", height},
                         {"hiddenWidth", hiddenWidth},
                         {"oldWindowRect", fnd::Dictionary{{"x", 7.0}, {"y", 8.0}, {"width", 910.0}, {"height", 710.0}}}};
}

// A basic-mode last setting that differs from the defaults in what the tests look at.
fnd::Dictionary standardEntry(bool film) {
  // The defaults are ImageSource 0 and Rotation 0, so a 1 or 4 together with rotation 2 shows that
  // the entry was applied. With film set, ImageSource is 4 and FilmMode true, which is the
  // combination the start-up refuses when there is no film unit. HasPreview is off here; the test
  // of the stored preview switches it on itself.
  return fnd::Dictionary{{"ImageSource", film ? 4 : 1}, {"Rotation", 2}, {"FilmMode", film}, {"HasPreview", false}};
}

// The parent folder is made first, so this can be called before any start-up has created the
// settings folder.
void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  // Binary mode writes the bytes unchanged, which the comparisons with the kept-aside files rely
  // on. The stream is a temporary, so it is flushed and closed at the end of this statement and
  // the file is complete before the next line runs.
  std::ofstream(path, std::ios::binary) << text;
}

// The frame expected when nothing usable is stored, widened to whole numbers: the origin is
// rounded down and the far edge up, and the size is the distance between the two. An origin x of
// 10.5 with width 850 ends at 860.5, so it becomes x 10 and width 861 - 10 = 851. Rounding the
// width by itself would leave 850 and cut off half a point.
fnd::Rect defaultFrame() {
  const fnd::Rect f = testDisplay().getDefaultWindowFrame(fnd::Size(850, 680));
  return fnd::Rect(std::floor(f.origin.x), std::floor(f.origin.y), std::ceil(f.origin.x + f.size.width) - std::floor(f.origin.x),
                   std::ceil(f.origin.y + f.size.height) - std::floor(f.origin.y));
}

TEST(UserInterfaceModuleStartUp, WithoutASettingsFileTheBasicModeOpensAtTheDefaultFrameWithAllNoticesOn) {
  DataSourceStandIn ds;
  const std::string folder = freshSettingsFolder("start-none");
  Controller c(modelInitSetting(folder));
  EXPECT_EQ(c->getMode(), 0);
  EXPECT_EQ(c->getBeforeMode(), 0);
  EXPECT_EQ(c->getMainWindow()->getFirstRect(), defaultFrame());
  EXPECT_EQ(c->getMainWindow()->getDefaultRect(), defaultFrame());
  EXPECT_EQ(c->getOldWindowRect(), defaultFrame());
  // This height belongs to the model described by the shared initial settings; without usable
  // model parameters the minimum is 850 by 638, as a later test checks.
  EXPECT_EQ(c.window()->minSize(), fnd::Size(850, 680));
  EXPECT_TRUE(c->getShowChangeTabMsg());
  EXPECT_TRUE(c->getShowMultiPDFScanEndMsg());
  EXPECT_TRUE(c->getShowMCloseSaveMsg());
  EXPECT_TRUE(c->getShowMultiPDFScanStartMsg());
  EXPECT_TRUE(c->getShowAutoScanConfirmMsg());
  EXPECT_EQ(c->getCloseSelectFlg(), 0);
  EXPECT_EQ(c->getStandardMode()->getImageSource(), 0);
  // No film unit or feeder in the initial settings.
  EXPECT_FALSE(c->getConnectFAU());
  EXPECT_FALSE(c->getConnectADF());
  // Nothing stored: no resume asked.
  EXPECT_EQ(ds.count(Quirel_UserInterfaceModule::kResumePost), 0);
}

// What the start-up hands the modes: folders (made when missing), default save folder and
// name, versions, the connection's text, the scan areas, the locale's units, the shared records.
TEST(UserInterfaceModuleStartUp, TheBasicModeGetsTheFoldersVersionsAreasAndSharedRecords) {
  DataSourceStandIn ds;
  const std::string folder = freshSettingsFolder("start-records");
  Controller c(modelInitSetting(folder));
  Quirel_StandardMode* basic = c->getStandardMode();
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->getSettingFilePath(), folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_directory(folder + "temp/"));
  EXPECT_EQ(basic->getDriverVersion(), "1.0.0");
  EXPECT_EQ(basic->getLLDVersion(), "1.0");
  EXPECT_EQ(basic->getInterfaceInfo(), "USB 2.0");
  EXPECT_EQ(basic->getPlatenResolution(), 4800);
  EXPECT_EQ(c->getPreviewInfo()->getPlatenResolution(), 4800);
  // These comparisons are about identity, not equal contents: the mode must hold the module's own
  // record, so that a preference changed in one place is seen in the other. A mode given an equal
  // copy would fail here.
  EXPECT_EQ(basic->getPreferenceInfo(), c->getPreferenceInfo());
  EXPECT_EQ(basic->getScannerInfo(), c->getScannerInfo());
  EXPECT_EQ(c->getPreviewInfo()->getScannerInfo(), c->getScannerInfo());
  EXPECT_TRUE(basic->getUimParameterDic());
  EXPECT_EQ(basic->getMainWindow(), c->getMainWindow());
  // The locale stand-in: France, metric.
  const UserLocaleUnits units = basic->getDefaultUserLocaleUnits();
  // The three values agree with the metric FR row of the LocaleDefaults table below: paper 10 and
  // film 5.
  EXPECT_EQ(units.unit, 1);
  EXPECT_EQ(units.paperSize, 10);
  EXPECT_EQ(units.filmSize, 5);
  // The default record: temporary folder below the settings, save folder the pictures folder.
  Quirel_PreferenceInfo* preferences = c->getPreferenceInfo();
  EXPECT_EQ(preferences->getTempPath(), folder + "temp/");
  // canonical resolves links and gives the path without a closing slash, while the stored save
  // path ends in one, so the slash is added back for the comparison.
  EXPECT_EQ(preferences->getSavePath(), fs::canonical(fnd::Paths::picturesDir()).string() + "/");
  EXPECT_EQ(preferences->getSaveName(), "IMG");
  // The lamp time goes out to the scan module.
  ASSERT_EQ(ds.count("Set_ShutOffLampTime"), 1);
  // The requests are searched by name, so the test does not depend on when in the start-up the
  // lamp time is sent. The count asserted above guarantees that the check inside the loop is
  // reached; without it a missing request would pass unnoticed.
  for (const fnd::Dictionary& info : ds.requestInfo) {
    if (info.string("OverrideNotificationName") == "Set_ShutOffLampTime") {
      EXPECT_EQ(info.integer("ShutOffLampTime"), preferences->getLampTime());
    }
  }
  // The help settings of the model.
  EXPECT_EQ(c->getDSBundleURL(), fnd::Bundle::main().identifier());
  EXPECT_EQ(c->getHelpControl()->dsBundleURL(), fnd::Bundle::main().identifier());
  EXPECT_TRUE(c->getHelpControl()->isSupportedWebManual());
}

// One stored state and what must come of it. The mode also picks the model: mode 2 is started with
// the multi-scan initial settings, the others with the plain ones.
struct RestoreCase {
  const char* name;
  fnd::Dictionary file;
  bool filmUnit;
  int mode;
  fnd::Rect firstRect;
  // Also decides the rotation expected of the basic mode: 0 means its entry was absent or not
  // applied, so the rotation stays 0, and any other value expects the stored 2.
  int imageSource;  // what the basic mode ends with
  bool pdfStartNotice, autoScanNotice;
  bool modesRestored;  // every mode given its stored entry (the advanced mode's is added to each file)
};

// Start-up from stored settings: the frame comes back with "y" counted from the display's top
// and the multi-scan layout's hidden width kept; a film setting on a scanner without film unit
// keeps mode and frame but not the modes' settings.
TEST(UserInterfaceModuleStartUp, TheLastStateComesBackFromInitSetting) {
  const fnd::Dictionary uiOffBoth{{"ShowMultiPDFScanStartMessage", true}, {"ShowAutoScanConfirmMessage", false}};
  // Holds only one of the two flags on purpose. A UIOFFMode entry that lacks a flag reads that
  // flag as off, so the PDF start notice is expected off in the last case, whereas a file with no
  // UIOFFMode entry at all leaves both notices on.
  const fnd::Dictionary uiOffOne{{"ShowAutoScanConfirmMessage", true}};
  // The hidden-width case stores a width of 1250 with 350 of it hidden and expects all 1250 back,
  // so the hidden part is not taken off. The two film cases use the same file and differ only in
  // the film unit, which is what turns image source 0 into 4. The last case has no basic-mode
  // entry, so the basic mode keeps 0 although the modes count as restored.
  const RestoreCase cases[] = {
      {"mode 0",
       fnd::Dictionary{{"MainWindow", windowEntry(100, 50, 900, 700, 0)}, {"Mode", 0}, {"StandardMode", standardEntry(false)},
                       {"UIOFFMode", uiOffBoth}},
       false, 0, frameFromTop(100, 50, 900, 700), 1, true, false, true},
      {"mode 2, hidden width",
       fnd::Dictionary{{"MainWindow", windowEntry(100, 50, 1250, 700, 350)}, {"Mode", 2}, {"BeforeMode", 0},
                       {"StandardMode", standardEntry(false)}},
       false, 2, frameFromTop(100, 50, 1250, 700), 1, true, true, true},
      {"film without film unit",
       fnd::Dictionary{{"MainWindow", windowEntry(100, 50, 900, 700, 0)}, {"Mode", 0}, {"StandardMode", standardEntry(true)}},
       false, 0, frameFromTop(100, 50, 900, 700), 0, true, true, false},
      {"film with film unit",
       fnd::Dictionary{{"MainWindow", windowEntry(100, 50, 900, 700, 0)}, {"Mode", 0}, {"StandardMode", standardEntry(true)}},
       true, 0, frameFromTop(100, 50, 900, 700), 4, true, true, true},
      {"a notice flag missing",
       fnd::Dictionary{{"MainWindow", windowEntry(100, 50, 900, 700, 0)}, {"Mode", 0}, {"UIOFFMode", uiOffOne}},
       false, 0, frameFromTop(100, 50, 900, 700), 0, false, true, true},
  };
  for (const RestoreCase& k : cases) {
    SCOPED_TRACE(k.name);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("restore-") + k.name);
    fnd::Dictionary file = k.file;
    // Added to every case with rotation 3, which neither the default 0 nor the basic mode's stored
    // 2 can be mistaken for.
    file.set("ExtendMode", fnd::Dictionary{{"ImageSource", 0}, {"Rotation", 3}});
    writePlist(folder + "InitSetting.xml", file);
    fnd::Dictionary initSetting = k.mode == 2 ? multiScanModelInitSetting(folder) : modelInitSetting(folder);
    // An area alone is enough to count as a connected film unit, since no AvailableFAU value
    // contradicts it; the availability table further down covers that rule.
    if (k.filmUnit) initSetting.set("TPU_RGB", fnd::Dictionary{{"X", 100.0}, {"Y", 100.0}, {"W", 400.0}, {"H", 600.0}});
    Controller c(initSetting);
    EXPECT_EQ(c->getConnectFAU(), k.filmUnit);
    EXPECT_EQ(c->getMode(), k.mode);
    EXPECT_EQ(c->getMainWindow()->getFirstRect(), k.firstRect);
    // Unlike the main frame, the old rectangle comes back exactly as stored, with no conversion of
    // "y" from the display's top.
    EXPECT_EQ(c->getOldWindowRect(), fnd::Rect(7, 8, 910, 710));
    EXPECT_EQ(c->getStandardMode()->getImageSource(), k.imageSource);
    EXPECT_EQ(c->getStandardMode()->getRotation(), k.imageSource == 0 ? 0 : 2);
    // Compares two truth values, so the case of film without a film unit also checks that the
    // rotation is not 3, meaning the advanced mode was held back along with the basic one.
    EXPECT_EQ(c->getExtendMode()->getRotation() == 3, k.modesRestored);
    // Applied or not, the advanced mode's entry is kept to be written back.
    ASSERT_TRUE(c->getExtendModeLastSetting());
    EXPECT_EQ(c->getExtendModeLastSetting()->integer("Rotation"), 3);
    EXPECT_EQ(c->getShowMultiPDFScanStartMsg(), k.pdfStartNotice);
    EXPECT_EQ(c->getShowAutoScanConfirmMsg(), k.autoScanNotice);
    // Read, not removed: a run that is killed leaves them as they were.
    EXPECT_TRUE(fs::exists(folder + "InitSetting.xml"));
  }
}

TEST(UserInterfaceModuleStartUp, TheCallingApplicationsOverrideFloatsTheWindow) {
  for (const char* overrideValue : {"0", "1"}) {
    SCOPED_TRACE(overrideValue);
    DataSourceStandIn ds;
    fnd::Dictionary initSetting = modelInitSetting(freshSettingsFolder(std::string("override-") + overrideValue));
    // The override is handed over as text. "1" raises the window to the floating level and "0"
    // must behave like no override, so the mere presence of the key is not enough.
    initSetting.set("APPOVERRIDE", overrideValue);
    Controller c(initSetting);
    const int expected = std::string(overrideValue) == "1" ? kit::kFloatingWindowLevel : Quirel_CTRLS_MainWindow::kMainWindowLevel;
    EXPECT_EQ(c.window()->level(), expected);
    // The base level has to follow as well as the current one, otherwise the two would disagree
    // about where the window belongs.
    EXPECT_EQ(c.window()->baseWindowLevel(), expected);
  }
}

TEST(UserInterfaceModuleStartUp, AStoredFrameOffTheDisplayIsFittedIntoIt) {
  DataSourceStandIn ds;
  const std::string folder = freshSettingsFolder("restore-off");
  // The frame starts at x 5000 on a display 1920 wide, and its top edge 800 down plus 700 of
  // height ends 1500 below the top. The expected x is 1920 - 900 = 1020, flush with the right
  // edge, and the expected y is 0, the bottom of the display once "y" is no longer counted from
  // the top.
  writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"MainWindow", windowEntry(5000, 800, 900, 700, 0)}, {"Mode", 0}});
  Controller c(modelInitSetting(folder));
  // Off to the right and below the bottom: moved in, size kept.
  EXPECT_EQ(c->getMainWindow()->getFirstRect(), fnd::Rect(1920 - 900, 0, 900, 700));
}

// Whatever lies in the settings folder, the start-up reads it as a whole or not at all.
TEST(UserInterfaceModuleStartUp, BrokenSettingsFilesGiveTheDefaults) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Each text fails at a different stage: cut off inside a closing tag, not a list at all, well
  // formed but with an array at the top, and no bytes. The truncated one already names mode 2, so
  // a reader that kept what it had parsed so far would show up as mode 2 instead of 0. The
  // explicit length 15 covers the two control bytes, the twelve characters between and the last
  // byte.
  const Case cases[] = {
      {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Mode</key><integer>2</in"},
      {"garbage", std::string("\x01\x02 not a list \xff", 15)},
      {"array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>2</integer></array></plist>"},
      {"empty", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("broken-") + k.name);
    // Both files get the same broken text, so the window state and the preference record have to
    // fall back independently in one start.
    writeText(folder + "InitSetting.xml", k.text);
    writeText(folder + "Preference.xml", k.text);
    Controller c(modelInitSetting(folder));
    EXPECT_EQ(c->getMode(), 0);
    EXPECT_EQ(c->getMainWindow()->getFirstRect(), defaultFrame());
    EXPECT_TRUE(c->getShowMultiPDFScanStartMsg());
    ASSERT_NE(c->getPreferenceInfo(), nullptr);
    // The defaults of a missing file, with the checked folders.
    EXPECT_EQ(c->getPreferenceInfo()->getTempPath(), folder + "temp/");
    EXPECT_EQ(c->getPreferenceInfo()->getSaveName(), "IMG");
    // This default is not a constant: it comes from the scanner record, so it has to be compared
    // with what that record says for the model in use.
    EXPECT_EQ(c->getPreferenceInfo()->getPrevStart(), c->getScannerInfo()->defaultAtStartUpPreview());
  }
}

// Broken files give the defaults, but what the user had is not thrown away: whether the newer
// models remove the files after reading them or the close writes new ones over them, the
// broken files are kept beside them as they were.
TEST(UserInterfaceModuleStartUp, BrokenSettingsFilesAreKeptAsideNotLost) {
  const std::string truncated = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Mode</key><integer>2</in";
  const std::string garbage("\x01\x02 not a list \xff", 15);
  for (bool newer : {true, false}) {
    SCOPED_TRACE(newer);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("broken-aside-") + (newer ? "1" : "0"));
    writeText(folder + "InitSetting.xml", truncated);
    writeText(folder + "Preference.xml", garbage);
    fnd::Dictionary initSetting = modelInitSetting(folder);
    // The shared initial settings describe a newer model; replacing the parameters under "Uthric"
    // is all it takes to run the same steps as an older one.
    if (!newer) initSetting.set("Uthric", olderModelParameters());
    Controller c(initSetting);
    EXPECT_EQ(c->getMode(), 0);
    EXPECT_EQ(c->getPreferenceInfo()->getSaveName(), "IMG");
    // The window is shown and closed because the close is the step that writes both files. Only
    // after it can the test see whether the broken texts survived being replaced.
    c->showMainWindowMainThreadMode();
    c->closeMainWindowMainThreadMode();
    // Compared with the raw text byte for byte, so the kept file must be the user's original and
    // not a rewritten version of what could be read.
    EXPECT_EQ(testenv::readFile(folder + "InitSetting.xml.unreadable"), truncated);
    EXPECT_EQ(testenv::readFile(folder + "Preference.xml.unreadable"), garbage);
    // The close wrote sound files in their place.
    EXPECT_TRUE(readPlist(folder + "InitSetting.xml"));
    // The left side is an optional, so a missing or unreadable file compares unequal and fails
    // here without being dereferenced.
    EXPECT_EQ(readPlist(folder + "Preference.xml"), c->getPreferenceInfo()->getDictionary());
  }
}

// A record the user has is taken as it is, folders unchecked; the close writes it back whole.
TEST(UserInterfaceModuleStartUp, AnExistingPreferenceFileIsTakenUncheckedAndRoundTrips) {
  DataSourceStandIn ds;
  const std::string folder = freshSettingsFolder("prefs-existing");
  fs::create_directories(folder);
  Quirel_PreferenceInfo stored;
  // Each of these values is one that a fresh record would not have: two folders that do not exist,
  // and an empty name where the default is "IMG". If the start-up checked or repaired an existing
  // record, at least one would come back changed.
  stored.setSavePath(std::string("/nowhere/at/all/"));
  stored.setTempPath(std::string("/no/temp/"));
  stored.setSaveName(std::string(""));
  stored.setLampTime(30);
  stored.setAutoExit(1);
  ASSERT_TRUE(stored.writeToFolder(folder));
  // Taken before the controller starts, so the final comparison is against the file as the user
  // had it and not against something the run produced. The assertion above makes the dereference
  // valid.
  const fnd::Dictionary asWritten = *readPlist(folder + "Preference.xml");
  Controller c(modelInitSetting(folder));
  EXPECT_EQ(c->getPreferenceInfo()->getSavePath(), "/nowhere/at/all/");
  EXPECT_EQ(c->getPreferenceInfo()->getTempPath(), "/no/temp/");
  EXPECT_EQ(c->getPreferenceInfo()->getSaveName(), "");
  EXPECT_EQ(c->getPreferenceInfo()->getAutoExit(), 1);
  c->showMainWindowMainThreadMode();
  c->closeMainWindowMainThreadMode();
  EXPECT_EQ(readPlist(folder + "Preference.xml"), asWritten);
}

TEST(UserInterfaceModuleStartUp, ANewRecordOnAMultifunctionModelHasNoAutoExit) {
  for (bool mfp : {false, true}) {
    SCOPED_TRACE(mfp);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("prefs-mfp-") + (mfp ? "1" : "0"));
    fnd::Dictionary initSetting = modelInitSetting(folder);
    // CloseSelect is on in both rounds, so MFP is the only difference between them and must be
    // what turns the auto exit off. No preference file exists in the folder, so the record is a
    // new one; a stored record would keep its own value, as the test before this one shows.
    initSetting.set("Uthric", modelParametersWith([mfp](fnd::Dictionary& s) {
                      s.set("MFP", mfp);
                      s.set("CloseSelect", true);
                    }));
    Controller c(initSetting);
    EXPECT_EQ(c->getPreferenceInfo()->getAutoExit(), mfp ? 0 : Quirel_PreferenceInfo().getAutoExit());
  }
}

// Reading the files does not remove them, on any model: a run that is killed leaves what the
// user had. The folder carries the run's mark until the close.
TEST(UserInterfaceModuleStartUp, ReadingTheFilesKeepsThemAndMarksTheFolderUntilTheClose) {
  for (bool newer : {true, false}) {
    SCOPED_TRACE(newer);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("keep-after-read-") + (newer ? "1" : "0"));
    writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"Mode", 0}});
    // Stands for a file of the scan module, which the start-up must leave in place just like the
    // two settings files.
    writeText(folder + "module.sm", "x");
    fnd::Dictionary initSetting = modelInitSetting(folder);
    if (!newer) initSetting.set("Uthric", olderModelParameters());
    Controller c(initSetting);
    EXPECT_TRUE(fs::exists(folder + "InitSetting.xml"));
    EXPECT_TRUE(fs::exists(folder + "module.sm"));
    // The mark is there as soon as the controller has been built, before any window is shown, and
    // the close further down takes it away again.
    EXPECT_TRUE(fs::exists(Quirel_SettingsSession::markPath(folder)));
    c->showMainWindowMainThreadMode();
    c->closeMainWindowMainThreadMode();
    EXPECT_FALSE(fs::exists(Quirel_SettingsSession::markPath(folder)));
    EXPECT_TRUE(readPlist(folder + "InitSetting.xml"));
    EXPECT_TRUE(readPlist(folder + "Preference.xml"));
  }
}

// The preferences' OK and a finished scan write both files soon after (a scan's once its
// controls are back, so the write never holds back the file being finished), so a kill after
// them loses nothing of them.
TEST(UserInterfaceModuleStartUp, ConfirmedPreferencesAndAFinishedScanAreWrittenSoonAfter) {
  for (bool scanEnd : {false, true}) {
    SCOPED_TRACE(scanEnd);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("save-now-") + (scanEnd ? "scan" : "prefs"));
    Controller c(modelInitSetting(folder));
    c->showMainWindowMainThreadMode();
    // Changes the record in memory only, so finding 47 in the file later proves that a write
    // happened after this point.
    c->getPreferenceInfo()->setLampTime(47);
    // Runs the loop a few short turns of up to 0.01 seconds each, enough for work queued for the
    // next turn to run. It serves both ways: to show that nothing was queued, and to let the
    // queued write happen.
    auto turnLoop = [] {
      for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
    };
    if (scanEnd) {
      c->endScanMainThreadMode();
      // The launcher is still finishing the file: nothing is written until the controls are back.
      turnLoop();
      EXPECT_FALSE(fs::exists(folder + "Preference.xml"));
      // Enabling the controls is what queues the write after a scan; ending the scan by itself
      // does not, as the check just before it shows.
      c->setEnableMainWindowControlMainThreadMode();
    } else {
      // Stands for the preferences' OK: the post is sent with the basic mode as its sender, and no
      // dialog has to be opened.
      fnd::NotificationCenter::defaultCenter().post(Quirel_BaseScanMode::kSettingsChangedPost, c->getStandardMode(),
                                                    nullptr);
    }
    // The write waits for the next turn of the loop.
    EXPECT_FALSE(fs::exists(folder + "Preference.xml"));
    turnLoop();
    const std::optional<fnd::Dictionary> stored = readPlist(folder + "Preference.xml");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Quirel_PreferenceInfo(*stored).getLampTime(), 47);
    const std::optional<fnd::Dictionary> init = readPlist(folder + "InitSetting.xml");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->intValue("Mode"), 0);
    // Still running: the mark stays.
    EXPECT_TRUE(fs::exists(Quirel_SettingsSession::markPath(folder)));
  }
}

// Saved after every scan, the settings files are left alone when nothing in them changed, and
// written again when a setting changed or the file is no longer the one this run wrote.
TEST(UserInterfaceModuleStartUp, ASaveThatChangesNothingLeavesTheFilesAlone) {
  DataSourceStandIn ds;
  const std::string folder = freshSettingsFolder("save-unchanged");
  const std::string preference = folder + "Preference.xml";
  Controller c(modelInitSetting(folder));
  c->showMainWindowMainThreadMode();
  // The inode tells whether the file was replaced, which its contents cannot, since an unneeded
  // write would store the same text. The new file is made while the old one still exists, so the
  // two cannot share a number. A file that cannot be examined gives 0, which the assertion after
  // the first save rules out.
  const auto inode = [](const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? s.st_ino : ino_t(0);
  };
  // Gives -1 when the file is missing or unreadable, so a save that wrote nothing fails against 48
  // instead of dereferencing an empty optional.
  const auto lampTime = [&] {
    const std::optional<fnd::Dictionary> stored = readPlist(preference);
    return stored ? Quirel_PreferenceInfo(*stored).getLampTime() : -1;
  };
  c->getPreferenceInfo()->setLampTime(47);
  ASSERT_TRUE(c->saveSettingsNow());
  // Each write replaces the file by a new one (written beside it, then renamed).
  const ino_t written = inode(preference);
  const ino_t writtenInit = inode(folder + "InitSetting.xml");
  ASSERT_NE(written, ino_t(0));
  // A save with nothing to write still reports success, so a caller cannot take the result as a
  // sign that a file was written.
  ASSERT_TRUE(c->saveSettingsNow());
  EXPECT_EQ(inode(preference), written);
  EXPECT_EQ(inode(folder + "InitSetting.xml"), writtenInit);

  // The lamp time belongs to the preference record alone, so only Preference.xml may be replaced.
  // The two files are judged separately.
  c->getPreferenceInfo()->setLampTime(48);
  ASSERT_TRUE(c->saveSettingsNow());
  EXPECT_NE(inode(preference), written);
  EXPECT_EQ(lampTime(), 48);
  EXPECT_EQ(inode(folder + "InitSetting.xml"), writtenInit) << "its settings did not change";

  // Replaced or removed by someone else: written again with this run's settings.
  writeText(preference, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict></dict></plist>");
  // Nothing in memory has changed since the last save, so comparing the settings alone would skip
  // this write. The file on disk has to be looked at too, first when it holds foreign contents and
  // then when it is gone.
  ASSERT_TRUE(c->saveSettingsNow());
  EXPECT_EQ(lampTime(), 48);
  fs::remove(preference);
  ASSERT_TRUE(c->saveSettingsNow());
  EXPECT_EQ(lampTime(), 48);
}

// After a run that never closed (killed, crashed), the settings come back but the stored preview
// does not: the scan module's backup is that of an older close. A mark of a live run counts too;
// the mark of a process that is gone is cleared.
TEST(UserInterfaceModuleStartUp, AfterARunThatNeverClosedTheSettingsComeBackWithoutTheStoredPreview) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("unclosed-") + (killed ? "1" : "0"));
    fs::create_directories(folder);
    Quirel_PreferenceInfo preferences;
    // The stored preview is asked for when the preferences want a preview at the start and the
    // basic mode's entry says it has one. Both are set in both rounds, so the leftover mark is the
    // only reason for the request to be missing.
    preferences.setPrevStart(1);
    preferences.setLampTime(33);
    preferences.setTempPath(folder + "temp/");
    ASSERT_TRUE(preferences.writeToFolder(folder));
    fnd::Dictionary standard = standardEntry(false);
    standard.set("HasPreview", true);
    writePlist(folder + "InitSetting.xml",
               fnd::Dictionary{{"MainWindow", windowEntry(100, 50, 900, 700, 0)}, {"Mode", 0}, {"StandardMode", standard}});
    // No process has this number (it is past the largest the system hands out).
    const std::string deadMark = folder + Quirel_SettingsSession::kMarkPrefix + "999999999";
    // The mark's file name carries the process number after the prefix; the file itself is empty,
    // so nothing in it has to be read to know whose run it was.
    if (killed) writeText(deadMark, "");
    Controller c(modelInitSetting(folder));
    EXPECT_EQ(ds.count(Quirel_UserInterfaceModule::kResumePost), killed ? 0 : 1);
    EXPECT_EQ(c->getStandardMode()->getImageSource(), 1);
    // The mode's own flag has to agree with the request: if it stayed on after a run that never
    // closed, the mode would claim a preview that was not brought back.
    EXPECT_EQ(c->getStandardMode()->getHasPreview(), !killed);
    EXPECT_EQ(c->getMainWindow()->getFirstRect(), frameFromTop(100, 50, 900, 700));
    EXPECT_EQ(c->getPreferenceInfo()->getLampTime(), 33);
    EXPECT_FALSE(fs::exists(deadMark));
  }
}

TEST(UserInterfaceModuleStartUp, WithoutAUsableParameterFileTheSequenceGoesOnWithAnEmptyRecord) {
  const std::string garbage = (testenv::freshFolder("parameters-garbage") / "PVBAD.xml").string();
  writeText(garbage, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ScannerInfo</key><di");
  const std::string array = (testenv::freshFolder("parameters-array") / "PVARRAY.xml").string();
  writeText(array, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
  struct Case {
    const char* name;
    const char* key;
    fnd::Value value;
    bool parameters;
  };
  // The last column says whether the modes still get a parameter dictionary. In the first three
  // cases nothing usable is loaded, so there is none. In the fourth the dictionary itself is sound
  // and is handed on, and only the scanner record inside it is unusable.
  const Case cases[] = {
      {"missing model file", "Model", fnd::Value("NOSUCHMODEL"), false},
      {"truncated file", "InitFile", fnd::Value(garbage), false},
      {"a list that is no dictionary", "InitFile", fnd::Value(array), false},
      {"scanner record of the wrong kind", "Uthric", fnd::Value(fnd::Dictionary{{"ScannerInfo", "not a record"}}), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("no-parameters-") + k.name);
    fnd::Dictionary initSetting = modelInitSetting(folder);
    // Replaces or adds a single key of otherwise working initial settings, so whatever differs
    // from a normal start comes from that key.
    initSetting.set(k.key, k.value);
    Controller c(initSetting);
    EXPECT_EQ(c->getStandardMode()->getUimParameterDic().has_value(), k.parameters);
    EXPECT_FALSE(c->getScannerInfo()->isVer1500Later());
    // The smaller minimum height, 638 instead of 680, goes with a scanner record that does not
    // report the later version. The default frame does not depend on it, so the frame checked
    // below is the same as in a normal start.
    EXPECT_EQ(c.window()->minSize(), fnd::Size(850, 638));
    EXPECT_EQ(c->getMode(), 0);
    EXPECT_EQ(c->getMainWindow()->getFirstRect(), defaultFrame());
  }
}

// Stored values of the wrong kind or out of range read as missing, never as a half state.
TEST(UserInterfaceModuleStartUp, StoredValuesOfTheWrongKindReadAsMissing) {
  DataSourceStandIn ds;
  const std::string folder = freshSettingsFolder("wrong-kinds");
  writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"MainWindow", "not a frame"},
                                                         {"Mode", 7},
                                                         {"BeforeMode", 9},
                                                         {"StandardMode", fnd::Array{1, 2}},
                                                         {"CloseSelect", 1}});
  Controller c(modelInitSetting(folder));
  EXPECT_EQ(c->getMode(), 0);
  EXPECT_EQ(c->getBeforeMode(), 0);
  EXPECT_EQ(c->getMainWindow()->getFirstRect(), defaultFrame());
  EXPECT_EQ(c->getStandardMode()->getImageSource(), 0);
  // The one sound value in the file. Its being taken over shows that the file was read and that
  // each bad entry was dropped by itself; a file rejected as a whole would also give the defaults
  // checked above.
  EXPECT_EQ(c->getCloseSelectFlg(), 1);
}

// A stored frame that holds a number that is no number (the reader takes "nan" and "inf") would
// put the window nowhere one can see it: it reads as no stored frame.
TEST(UserInterfaceModuleStartUp, AStoredFrameWithNonFiniteNumbersReadsAsNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* key;
    double value;
    int mode;
  };
  // Covers each stored number at least once and all three modes. The hidden width is tried in mode
  // 2 only, the mode whose entries here carry one.
  const Case cases[] = {{"x", nan, 0},      {"y", nan, 0},       {"y", -inf, 0},     {"width", inf, 1},
                        {"height", nan, 1}, {"hiddenWidth", nan, 2}, {"x", inf, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.key) + " " + std::to_string(k.value) + " mode " + std::to_string(k.mode));
    DataSourceStandIn ds;
    const std::string folder = freshSettingsFolder(std::string("nonfinite-") + k.key + std::to_string(k.mode));
    fnd::Dictionary frame = windowEntry(100, 50, 900, 700, k.mode == 2 ? 200 : 0);
    frame.set(k.key, k.value);
    fnd::Dictionary old = frame.dictionary("oldWindowRect");
    // The old rectangle has no hidden width, so in that case the bad number goes into its "x"
    // instead. That way both rectangles hold a non-finite number in every round and both must fall
    // back to the default frame.
    old.set(k.key == std::string("hiddenWidth") ? "x" : k.key, k.value);
    frame.set("oldWindowRect", old);
    writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"MainWindow", frame}, {"Mode", k.mode}});
    Controller c(k.mode == 2 ? multiScanModelInitSetting(folder) : modelInitSetting(folder));
    // Only the frame is dropped; the mode stored beside it is still taken.
    EXPECT_EQ(c->getMode(), k.mode);
    const fnd::Rect first = c->getMainWindow()->getFirstRect();
    EXPECT_TRUE(std::isfinite(first.origin.x) && std::isfinite(first.origin.y) && std::isfinite(first.size.width) &&
                std::isfinite(first.size.height));
    EXPECT_EQ(first, defaultFrame());
    EXPECT_EQ(c->getOldWindowRect(), defaultFrame());
  }
}

// ---- the look-ups ------------------------------------------------------------------------------

TEST(UserInterfaceModuleTables, LocaleDefaults) {
  struct Case {
    const char* country;
    bool metric;
    int paper, film;
  };
  // The country decides first and the measuring system only when there is no country. CA is metric
  // and still gets paper 17 like US, while the two rows without a country get 10 and 3 when metric
  // and 17 and 5 when not.
  const Case cases[] = {{"US", false, 17, 5}, {"CA", true, 17, 5},  {"FR", true, 10, 5}, {"JP", true, 10, 3},
                        {"", true, 10, 3},    {"", false, 17, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.country) + (k.metric ? " metric" : " inch"));
    const fnd::LocaleFacts facts{k.country, k.metric};
    EXPECT_EQ(Quirel_UserInterfaceModule::defaultADFPaperSize(facts), k.paper);
    EXPECT_EQ(Quirel_UserInterfaceModule::defaultFilmSize(facts), k.film);
  }
  DataSourceStandIn ds;
  Quirel_UserInterfaceModule uim;
  // The facts set here replace the system's locale for this module, so the result does not depend
  // on the machine running the tests. The inch setting for CA differs from the table row and gives
  // the same sizes.
  uim.setLocaleFacts(fnd::LocaleFacts{"CA", false});
  EXPECT_EQ(uim.getDefaultADFPaperSize(), 17);
  EXPECT_EQ(uim.getDefaultFilmSize(), 5);
}

TEST(UserInterfaceModuleTables, FilmUnitAndFeederAvailability) {
  const fnd::Dictionary area{{"X", 0.0}, {"Y", 0.0}, {"W", 10.0}, {"H", 10.0}};
  struct Case {
    const char* name;
    fnd::Dictionary settings;
    bool fau, adf;
  };
  // The area is the precondition and the availability can only take away: with an area, a missing
  // value or a non-zero one such as 1 or 2 counts as connected and 0 does not. Availability
  // without an area counts for nothing.
  const Case cases[] = {
      {"none", fnd::Dictionary{}, false, false},
      {"areas, no availability", fnd::Dictionary{{"TPU_RGB", area}, {"ADF", area}}, true, true},
      {"areas, available", fnd::Dictionary{{"TPU_RGB", area}, {"ADF", area}, {"AvailableFAU", 1}, {"AvailableADF", 2}}, true, true},
      {"areas, not available", fnd::Dictionary{{"TPU_RGB", area}, {"ADF", area}, {"AvailableFAU", 0}, {"AvailableADF", 0}}, false, false},
      {"availability without areas", fnd::Dictionary{{"AvailableFAU", 1}, {"AvailableADF", 1}}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Quirel_UserInterfaceModule::isConnectFAU(&k.settings), k.fau);
    EXPECT_EQ(Quirel_UserInterfaceModule::isConnectADF(&k.settings), k.adf);
  }
  EXPECT_FALSE(Quirel_UserInterfaceModule::isConnectFAU(nullptr));
}

TEST(UserInterfaceModuleTables, ConnectionNames) {
  DataSourceStandIn ds;
  Quirel_UserInterfaceModule uim;
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {"USB1.1", "USB 1.1"},   {"USB2.0", "USB 2.0"},          {"LAN", "Network (wired)"},
      {"Wireless LAN", "Network (wireless)"}, {"Bluetooth", "Bluetooth"}, {std::nullopt, std::nullopt}};
  for (const auto& [port, text] : cases) {
    SCOPED_TRACE(port.value_or("nil"));
    EXPECT_EQ(uim.localizedStringForInterfaceString(port), text);
  }
}

TEST(UserInterfaceModuleTables, ConnectionNamesWithoutTextsAreThePortStrings) {
  // Nobody answers the bundle question: no texts at all.
  Quirel_UserInterfaceModule uim;
  // With texts the answer would be "Network (wired)", so getting "LAN" back shows that the port
  // string itself is the fallback and not an empty text.
  EXPECT_EQ(uim.localizedStringForInterfaceString(std::string("LAN")), "LAN");
}

TEST(UserInterfaceModuleTables, DefaultProfilePaths) {
  const fnd::Dictionary parameters{{"ColorProfiles", fnd::Dictionary{{"R", "Refl.icc"}, {"N", ""}, {"P", "Pos.icc"}}}};
  struct Case {
    const char* name;
    fnd::Dictionary initSetting;
    std::vector<std::string> paths;
  };
  // The profile folder lies beside the model folder: "/opt/driver/models/" goes up to
  // "/opt/driver/", then "Color Profiles/" and the file name are added, with or without the
  // closing slash. Once InitFile or Uthric supplies the parameters the bare file names are kept.
  // The empty "N" entry is left out in every case, and the order stays R before P.
  const Case cases[] = {
      {"beside InitPath", fnd::Dictionary{{"InitPath", "/opt/driver/models/"}},
       {"/opt/driver/Color Profiles/Refl.icc", "/opt/driver/Color Profiles/Pos.icc"}},
      {"InitPath without slash", fnd::Dictionary{{"InitPath", "/opt/driver/models"}},
       {"/opt/driver/Color Profiles/Refl.icc", "/opt/driver/Color Profiles/Pos.icc"}},
      {"with InitFile", fnd::Dictionary{{"InitPath", "/opt/driver/models/"}, {"InitFile", "/x.xml"}}, {"Refl.icc", "Pos.icc"}},
      {"with Uthric", fnd::Dictionary{{"Uthric", fnd::Dictionary{}}}, {"Refl.icc", "Pos.icc"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Quirel_ProfileCMList list;
    Quirel_UserInterfaceModule::setInitSetting_ProfilePath(&k.initSetting, &parameters, list);
    ASSERT_TRUE(list.getDefaultInputProfilePathList());
    EXPECT_EQ(*list.getDefaultInputProfilePathList(), k.paths);
  }
  Quirel_ProfileCMList none;
  Quirel_UserInterfaceModule::setInitSetting_ProfilePath(nullptr, nullptr, none);
  // Without settings the list is set and empty, not unset: an unset optional would compare unequal
  // to an empty vector.
  EXPECT_EQ(none.getDefaultInputProfilePathList(), std::vector<std::string>{});
}

TEST(UserInterfaceModuleTables, HasPreviewReadsTheStoredSingleMode) {
  DataSourceStandIn ds;
  Quirel_UserInterfaceModule uim;
  const fnd::Dictionary yes{{"HasPreview", true}};
  const fnd::Dictionary no{{"HasPreview", false}};
  struct Case {
    const char* name;
    fnd::Dictionary file;
    bool expected;
  };
  // Mode 0 looks at the basic entry and mode 1 at the advanced one. Mode 2 has no preview entry of
  // its own and follows BeforeMode, so the two entries are given opposite values to show which was
  // read. An unknown mode, an unknown BeforeMode, a missing mode or a missing entry answers false
  // even where another entry says yes.
  const Case cases[] = {
      {"mode 0", fnd::Dictionary{{"Mode", 0}, {"StandardMode", yes}, {"ExtendMode", no}}, true},
      {"mode 1", fnd::Dictionary{{"Mode", 1}, {"StandardMode", yes}, {"ExtendMode", no}}, false},
      {"mode 2 from 0", fnd::Dictionary{{"Mode", 2}, {"BeforeMode", 0}, {"StandardMode", yes}, {"ExtendMode", no}}, true},
      {"mode 2 from 1", fnd::Dictionary{{"Mode", 2}, {"BeforeMode", 1}, {"StandardMode", no}, {"ExtendMode", yes}}, true},
      {"mode 2 from 5", fnd::Dictionary{{"Mode", 2}, {"BeforeMode", 5}, {"StandardMode", yes}, {"ExtendMode", yes}}, false},
      {"no mode", fnd::Dictionary{{"StandardMode", yes}}, false},
      {"no entry", fnd::Dictionary{{"Mode", 0}}, false},
      {"mode 3", fnd::Dictionary{{"Mode", 3}, {"StandardMode", yes}}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string folder = freshSettingsFolder(std::string("has-preview-") + k.name);
    writePlist(folder + "InitSetting.xml", k.file);
    EXPECT_EQ(uim.hasPreview_LastSettting(folder), k.expected);
  }
  EXPECT_FALSE(uim.hasPreview_LastSettting(std::nullopt));
  EXPECT_FALSE(uim.hasPreview_LastSettting(freshSettingsFolder("has-preview-missing")));
}

TEST(UserInterfaceModuleFiles, RemovalTakesTheTwoFilesAndTheScanModulesFilesWhateverTheirCase) {
  DataSourceStandIn ds;
  Quirel_UserInterfaceModule uim;
  const std::string folder = freshSettingsFolder("remove");
  // The first three differ only in the case of their extension and must go. "e.smx" merely begins
  // with the extension and "sm" has no dot, so both must stay.
  for (const char* name : {"a.sm", "B.SM", "c.Sm", "e.smx", "other.txt", "sm"}) writeText(folder + name, "x");
  // Sound settings files: broken ones are kept aside instead (BrokenSettingsFilesAreKeptAsideNotLost).
  writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"Mode", 1}});
  writePlist(folder + "Preference.xml", Quirel_PreferenceInfo().getDictionary());
  // A folder whose name matches the pattern: only files are removed, so this one has to survive.
  fs::create_directories(folder + "d.sm");
  fs::create_directories(folder + "temp");
  uim.removePreferenceFilesAtPath(folder);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  // The order in which a directory is listed is unspecified, so the names are sorted before they
  // are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"d.sm", "e.smx", "other.txt", "sm", "temp"}));
  // Without a path the call has nothing to do and must simply return.
  uim.removePreferenceFilesAtPath(std::nullopt);
}

TEST(UserInterfaceModuleFiles, InitSettingWritesTheNoticeFlagsAndRefusesNoFolder) {
  DataSourceStandIn ds;
  Quirel_UserInterfaceModule uim;
  const std::string folder = freshSettingsFolder("write-init");
  fs::create_directories(folder);
  EXPECT_FALSE(uim.writeInitSettingXML(nullptr, std::nullopt));
  // With no dictionary the file still gets the notice flags, both on in a new module, and nothing
  // else.
  ASSERT_TRUE(uim.writeInitSettingXML(nullptr, folder));
  EXPECT_EQ(readPlist(folder + "InitSetting.xml"),
            (fnd::Dictionary{{"UIOFFMode", fnd::Dictionary{{"ShowMultiPDFScanStartMessage", true},
                                                           {"ShowAutoScanConfirmMessage", true}}}}));
  // Reading sets the two flags from the file; a wrong kind reads as neither set.
  writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"Mode", 0}, {"UIOFFMode", "not a dictionary"}});
  // The read succeeds although UIOFFMode is of the wrong kind, and both flags end up off, not at
  // the value they had before. This matches the start-up case where a single flag is missing from
  // the entry.
  ASSERT_TRUE(uim.readInitSettingXMLAtPreferenceDirPath(folder));
  EXPECT_FALSE(uim.getShowMultiPDFScanStartMsg());
  EXPECT_FALSE(uim.getShowAutoScanConfirmMsg());
  const fnd::Dictionary mine{{"Mode", 2}};
  ASSERT_TRUE(uim.writeInitSettingXML(&mine, folder));
  EXPECT_EQ(readPlist(folder + "InitSetting.xml")->integer("Mode"), 2);
  EXPECT_FALSE(uim.readInitSettingXMLAtPreferenceDirPath(std::nullopt));
  EXPECT_FALSE(uim.readInitSettingXMLAtPreferenceDirPath(freshSettingsFolder("write-init-missing")));
}

TEST(UserInterfaceModuleFiles, PreferenceWriteNeedsBothARecordAndAFolder) {
  const std::string folder = freshSettingsFolder("write-prefs");
  fs::create_directories(folder);
  Quirel_PreferenceInfo record;
  record.setLampTime(45);
  EXPECT_FALSE(Quirel_UserInterfaceModule::writePreferenceXML(nullptr, folder));
  EXPECT_FALSE(Quirel_UserInterfaceModule::writePreferenceXML(&record, std::nullopt));
  ASSERT_TRUE(Quirel_UserInterfaceModule::writePreferenceXML(&record, folder));
  EXPECT_EQ(readPlist(folder + "Preference.xml"), record.getDictionary());
}

TEST(UserInterfaceModuleFiles, BackupAndResumeCarryThePathAndAnswerTheScanModulesWord) {
  DataSourceStandIn ds;
  Quirel_UserInterfaceModule uim;
  // Two different answers, so a reply taken from the wrong request would show.
  ds.backupAnswer = 3;
  ds.resumeAnswer = 4;
  EXPECT_EQ(uim.call_SMBackupAndResume(1, std::string("/b/")), 3);
  EXPECT_EQ(uim.call_SMBackupAndResume(2, std::string("/r/")), 4);
  // Only 1 (backup) and 2 (resume) are known directions. Any other number gives 0 and sends
  // nothing, which the list of exactly two requests below confirms.
  EXPECT_EQ(uim.call_SMBackupAndResume(3, std::string("/x/")), 0);
  ASSERT_EQ(ds.requests, (std::vector<std::string>{"ScanModule_Backup2", "ScanModule_Resume2"}));
  // The path travels under a different key for each direction, so the receiver finds it only under
  // the one that belongs to its request.
  EXPECT_EQ(ds.requestInfo[0].string("BackupPath"), "/b/");
  EXPECT_EQ(ds.requestInfo[1].string("ResumePath"), "/r/");
}

}  // namespace
}  // namespace uim_test
