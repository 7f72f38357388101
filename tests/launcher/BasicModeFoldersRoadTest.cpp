// The basic mode's road when a folder fails it: a save folder gone, read-only or full, a temporary
// folder without room, a settings folder that takes no files. The program names the folder and
// the reason, and its window stays for the next scan.
#include "BasicModeRoadSupport.h"
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"

namespace launchertest {
namespace {

// A scan into a save folder that is gone, cannot be written or is full (a JPEG, or a TIFF whose
// disk fills in the middle of its write): the message says so (the full folder by its name, the
// picture lost and the system's reason), and the main window stays open and usable for that; the
// next scan into a new folder saves its file.
TEST_F(BasicModeRoad, AfterAFolderMessageTheWindowStaysAndTheNextScanIntoANewFolderSaves) {
  struct Case {
    const char* what;
    std::int64_t format;  // 0 JPEG, 1 TIFF: a TIFF's folder is checked before the scanner starts
    const char* key;      // the message's, or nothing for the full folder's own
  };
  const Case cases[] = {{"gone", 1, "PVTO_ERROR_02"},
                        {"unwritable", 1, "PVTO_ERROR_03"},
                        {"full, JPEG", 0, nullptr},
                        {"full in the middle of a TIFF", 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folderIs = c.what;
    RoadPosts posts({"Preview_Scan"});
    openToTheBasicTab();
    preview(posts);
    std::vector<std::string> texts;
    collectMessages(texts);
    const fs::path refused = testenv::freshFolder("refused-save-folder") / "folder";
    std::optional<testenv::SmallDisk> disk;
    if (folderIs == "unwritable") {
      fs::create_directories(refused);
      // A read-only file system refuses even the superuser; where none can be mounted, the
      // folder is only said to be unwritable.
      disk.emplace(refused, "size=64k", MS_RDONLY);
      if (!disk->mounted())
        Zorvik_AppDelegate::setWritableSource([refused](const std::string& folder) { return fs::path(folder) != refused; });
    } else if (c.key == nullptr) {
      fs::create_directories(refused);
      // Room for neither the scan's JPEG nor its TIFF; the TIFF's room check is told of plenty,
      // so that its write meets the full disk.
      disk.emplace(refused, "size=16k");
      if (!disk->mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
      if (c.format != 0)
        Zorvik_AppDelegate::setFreeSpaceSource([](const std::string&) { return std::optional<std::uint64_t>(1ull << 40); });
    }
    controller()->getPreferenceInfo()->setSavePath(refused.string());
    controller()->getPreferenceInfo()->setFileFormat(int(c.format));
    kit::Application& app = kit::Application::shared();
    mode()->getScanButton()->ScanBTAction();
    ASSERT_TRUE(runUntil([&] { return !texts.empty() && !delegate->isTransferring() && app.pendingModalResponders() == 0; },
                         2400)) << "the folder message";
    // The full folder's message names the picture lost, as the scan named it.
    const std::string said = texts.empty() ? std::string() : texts[0];
    const std::size_t open = said.find("“");
    const std::string quoted = open == std::string::npos ? std::string() : said.substr(open + std::string("“").size());
    const std::string lost = quoted.substr(0, quoted.find("”"));
    if (c.key == nullptr) {
      EXPECT_NE(lost.find(c.format == 0 ? ".jpg" : ".tif"), std::string::npos) << said;
    }
    // A JPEG's bytes, whole in the working folder, are kept in sight and said with where they are;
    // a TIFF written straight into the full folder is lost, with the advice for its cause.
    const fs::path keptCopy = fs::path(fnd::Paths::configDir()) / "temp" / (fs::path(lost).stem().string() + ".not-saved.jpg");
    const std::string expected =
        c.key ? fnd::formatString(fnd::Bundle::main().localizedString(c.key, "", "PictavoTrivo"), {refused.string()})
        : c.format == 0
            ? fnd::formatString(fnd::Bundle::main().localizedString("PVTO_NOTICE_REFUSED_KEPT", "", "PictavoTrivo"),
                                {lost, refused.string(), std::string(std::strerror(ENOSPC)), keptCopy.string()})
            : fnd::formatString(fnd::Bundle::main().localizedString("PVTO_ERROR_SAVE_LOST", "", "PictavoTrivo"),
                                {lost, refused.string(), std::string(std::strerror(ENOSPC)),
                                 fnd::Bundle::main().localizedString("PVTO_SAVE_ADVICE_FULL", "", "PictavoTrivo")});
    EXPECT_EQ(texts, std::vector<std::string>{expected});
    if (c.key == nullptr && c.format == 0) {
      EXPECT_TRUE(fs::is_regular_file(keptCopy)) << keptCopy;
      std::error_code ec;
      fs::remove(keptCopy, ec);
    }
    // After the message the program still runs with its window usable: past the calls and the
    // closing timer's ticks the message could have set going, and again after the next scan.
    ASSERT_TRUE(stillRunningAfterTheMessage()) << "the program ended after asking the user to act";
    ASSERT_TRUE(window() && window()->isVisible());
    EXPECT_TRUE(runUntil([&] { return controlsEnabled(); }, 400));
    // (A folder only said to be unwritable takes the file all the same.)
    if (folderIs == "gone") {
      EXPECT_FALSE(fs::exists(refused));
    }
    if (c.key == nullptr) {
      EXPECT_EQ(filesIn(refused), 0u) << "no half file";
    }

    Zorvik_AppDelegate::setWritableSource({});
    Zorvik_AppDelegate::setFreeSpaceSource({});
    freshSaveFolder("chosen-after-the-message");
    scan();
    EXPECT_EQ(filesIn(saveFolder()), 1u);
    EXPECT_EQ(texts.size(), 1u) << "no further message";
    EXPECT_FALSE(app.isTerminated()) << "the program ended after the next scan";
    beforeAnswer = nullptr;
    closeProgram();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    withoutLastSettings();
  }
}

// A scan whose temporary folder has no room for what the scan writes there, found before the
// scan or only when a file there is written in its middle (the folder filled after the room was
// checked): the message names the folder and the reason (never an internal error), nothing is
// left half-written, the program and its window stay, and the next scan with room saves its file.
// Found before the page, or while the scanner writes the page's own file, the preferences' folder
// is given up for the fallback instead: the page is saved there, and the message, once the scan is
// over, says which folder was given up and why.
TEST_F(BasicModeRoad, ATemporaryFolderWithoutRoomIsNamedAndTheWindowStays) {
  struct Case {
    const char* what;
    const char* behaviour;  // the scanner's, or nothing
    fnd::Value value;
    bool turned;           // the frame turned a quarter
    bool roomSaidBefore;   // the room check is told of plenty: the disk fills during the scan
    bool goesOn;           // the scan goes on in the fallback
  };
  const Case cases[] = {
      {"no room before the scan", nullptr, fnd::Value(), false, false, true},
      {"full during a quarter turn's spill", "TurnMemory", fnd::Value(0), true, true, false},
      {"full during the page's file", "PageDelivery", fnd::Value("File"), false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<testenv::ScopedEnv> devices;
    if (c.behaviour) devices.emplace(capture::kDeviceFileVariable, roadScannerBehaving(c.behaviour, c.value));
    const fs::path temp = testenv::freshFolder("small-scan-temp");
    testenv::SmallDisk disk(temp, "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    std::vector<std::string> texts;
    collectMessages(texts);
    RoadPosts posts({"Preview_Scan"});
    openToTheBasicTab();
    preview(posts);
    if (c.turned) {
      const fnd::Notification click{"road", nullptr, nullptr};
      mode()->toolLeftRotateButtonClick(&click);
      ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }));
    }
    Quirel_PreferenceInfo& preferences = *controller()->getPreferenceInfo();
    const std::optional<std::string> roomy = preferences.getTempPath();
    preferences.setTempPath(temp.string());
    if (c.roomSaidBefore)
      fnd::FileManager::setFreeSpaceSource([](const std::string&) { return std::optional<std::uint64_t>(1ull << 40); });
    freshSaveFolder("small-scan-temp-save");
    kit::Application& app = kit::Application::shared();
    mode()->getScanButton()->ScanBTAction();
    ASSERT_TRUE(runUntil([&] { return !texts.empty() && !delegate->isTransferring() && app.pendingModalResponders() == 0; },
                         2400)) << "the message";
    ASSERT_TRUE(stillRunningAfterTheMessage()) << "the program ended after " << testing::PrintToString(texts);
    fnd::FileManager::setFreeSpaceSource({});
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_NE(texts[0].find(temp.string()), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(std::strerror(ENOSPC)), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("internal error"), std::string::npos) << texts[0];
    ASSERT_TRUE(window() && window()->isVisible());
    EXPECT_TRUE(runUntil([&] { return controlsEnabled(); }, 400));
    if (c.goesOn) {
      EXPECT_EQ(texts[0], fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
                                            {temp.string(), fnd::RunTempFolder::reasonText(ENOSPC),
                                             fnd::Paths::configDir() + "/temp",
                                             fnd::RunTempFolder::nextStartAdviceText(ENOSPC, temp.string())}));
    }
    EXPECT_EQ(filesIn(saveFolder()), c.goesOn ? 1u : 0u);
    EXPECT_EQ(scanFilesBelow(temp), std::vector<std::string>{}) << "nothing half-written is left";

    preferences.setTempPath(roomy);
    scan();
    EXPECT_EQ(filesIn(saveFolder()), c.goesOn ? 2u : 1u);
    EXPECT_EQ(texts.size(), 1u) << "no further message";
    EXPECT_FALSE(app.isTerminated()) << "the program ended after the next scan";
    beforeAnswer = nullptr;
    closeProgram();
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    kit::Application::shared().resetTerminated();
    // The run's end, as the program's: its folder goes, and the next start tells afresh.
    fnd::RunTempFolder::remove();
    withoutLastSettings();
  }
}

// A settings folder that cannot take files (here a read-only disk): one message names the folder
// and the system's reason, the scan still saves its file (its working files go elsewhere), and
// the program goes on until the user closes it.
TEST_F(BasicModeRoad, AReadOnlySettingsFolderIsNamedOnceAndTheScanStillSaves) {
  if (::mount("tmpfs", settings.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0) {
    GTEST_SKIP() << "no read-only file system can be mounted here: " << std::strerror(errno);
  }
  // Gone however the test ends.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{settings};
  std::vector<std::string> texts;
  collectMessages(texts);
  RoadPosts posts({"Preview_Scan"});
  openToTheBasicTab();
  preview(posts);
  freshSaveFolder("read-only-settings-scan");
  scan();
  EXPECT_EQ(filesIn(saveFolder()), 1u);
  kit::Application& app = kit::Application::shared();
  runUntil([] { return false; }, 40);
  EXPECT_FALSE(app.isTerminated());
  EXPECT_TRUE(window() && window()->isVisible());
  closeProgram();
  ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
  EXPECT_NE(texts[0].find(settings), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find(std::strerror(EROFS)), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0].find("internal error"), std::string::npos) << texts[0];
}

}  // namespace
}  // namespace launchertest
