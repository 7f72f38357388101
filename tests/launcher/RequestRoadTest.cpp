// The program opened with a request of its own (trivolan --request FILE): a scan without the
// main window that leaves its numbered files on disk, tagged with the colour space its pixels
// are in, and the quiet-mode and automatic-power dialogs alone, each ending the program when
// done.
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <fstream>
#include <optional>
#include <vector>
#include <filesystem>
#include <string>

#include "ErrorOutput.h"
#include "ProgramRoadSupport.h"
#include "RequestRoadSupport.h"
#include "RgbProfile.h"
#include "TiffProfile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"
#include "imageio/IccProfile.h"
#include "scanmodule/ScanReports.h"
#include "ui/model/PreferenceInfo.h"
#include "kit/Application.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "ui/windows/MessageBoxWindow.h"
#include "launcher/ShowMessageDialog.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/Scene.h"
#include "launcher/save/ISM_XFORM_INFO.h"
#include "launcher/save/SMCodes.h"
#include "ui/base/PostNotification.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/modes/uiless/UILessScanMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// The first bytes of the scanner's own profile: a header that reads, tables that do not.
std::string writeTruncated(const fs::path& folder, const std::string& whole) {
  std::ifstream in(whole, std::ios::binary);
  std::vector<char> bytes(500);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  const std::string path = (folder / "scanner-cut.icc").string();
  std::ofstream(path, std::ios::binary).write(bytes.data(), in.gcount());
  return path;
}


// The example request the program ships: a scan of film frames without the main window.
TEST_F(RequestRoad, TheShippedExampleIsAScanWithoutTheMainWindow) {
  const fnd::PropertyList::Result read = fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/requests/film-scan.plist");
  ASSERT_TRUE(read.ok()) << read.error;
  const fnd::Dictionary request = read.value->toDictionary();
  EXPECT_EQ(request.integer("UILessMode"), 1);
  EXPECT_EQ(request.dictionary("ScanDic").integer("InputSource"), 4) << "a scan of the film holder";
  EXPECT_FALSE(request.dictionary("ScanDic").array("CropItem").empty());
}

// A scan without the main window: the frame-select dialog shows the frames the preview found,
// Scan takes the checked ones, and the numbered files are in the save folder; then the program
// ends.
TEST_F(RequestRoad, AScanWithoutTheMainWindowLeavesItsFilesAndEnds) {
  const fnd::PropertyList::Result read = fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/requests/film-scan.plist");
  ASSERT_TRUE(read.ok()) << read.error;
  const fs::path pictures = fnd::Paths::picturesDir();
  fs::create_directories(pictures);
  const std::size_t before = filesIn(pictures);
  launchWithRequest(read.value->toDictionary());
  ASSERT_TRUE(runUntil([&] { return controller() && controller()->getMode() == 3; })) << "no main window";
  EXPECT_EQ(controller()->getMainWindow(), nullptr);
  Quirel_UILessScanMode* mode = nullptr;
  ASSERT_TRUE(runUntil([&] {
    mode = controller() ? controller()->getUILessMode() : nullptr;
    return mode && !mode->getThumbnailList().empty() && !mode->isDisabled();
  }, 1200)) << "the frames found are offered";
  mode->clickNextBtn();
  ASSERT_TRUE(runUntil([&] { return filesIn(pictures) > before && !delegate->isTransferring(); }, 2400))
      << "the checked frames were saved";
  EXPECT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }, 400)) << "and the program ended";
  // Named as the request's save settings say, a JPEG at the request's resolution.
  std::vector<fs::path> saved;
  for (const auto& e : fs::directory_iterator(pictures))
    if (e.path().filename().string().rfind("film_", 0) == 0) saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 1u) << "the first frame, checked by default";
  EXPECT_EQ(saved[0].extension(), ".jpg");
  EXPECT_EQ(saved[0].filename().string().substr(saved[0].filename().string().size() - 9), "_0001.jpg");
  const SavedImage image = readSavedImage(saved[0]);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.dpiX, 300);
  EXPECT_GT(image.width, 0u);
  EXPECT_TRUE(boxes.empty()) << "no box on the way";
  EXPECT_EQ(delegate->exitStatus(), 0);
}

// A request whose save name is too long for the save folder's file system: the scan is refused
// with a message naming the name, nothing is saved, and the program ends saying so to whoever
// started it.
TEST_F(RequestRoad, ASaveNameTooLongForTheFolderIsRefusedWithAMessageAndTheRunFails) {
  const fnd::PropertyList::Result read = fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/requests/film-scan.plist");
  ASSERT_TRUE(read.ok()) << read.error;
  fnd::Dictionary request = read.value->toDictionary();
  fnd::Dictionary saveInfo = request.dictionary("SaveInfo");
  const std::string longName(300, 'n');
  saveInfo.set("SaveFileName", longName);
  request.set("SaveInfo", saveInfo);
  const fs::path pictures = fnd::Paths::picturesDir();
  fs::create_directories(pictures);
  const std::size_t before = filesIn(pictures);
  std::vector<std::string> texts;
  collectMessages(texts);
  launchWithRequest(request);
  ASSERT_TRUE(scanTheOfferedFrames()) << "the frames found are offered";
  ASSERT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }, 2400)) << "the program ended";
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("too long"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find(longName), std::string::npos) << texts[0];
  EXPECT_EQ(filesIn(pictures), before);
  EXPECT_EQ(delegate->exitStatus(), 1) << "a request to scan that saved nothing fails";
}

// A fresh account: no pictures folder yet, and none named for the program. The first scan makes
// the desktop's pictures folder (as its user-dirs.dirs names it, else ~/Pictures) and saves its
// file there, without a word.
TEST_F(RequestRoad, OnAFreshAccountTheFirstScanMakesTheDesktopsPicturesFolderAndSavesThere) {
  struct Case {
    const char* what;
    const char* userDirs;  // the desktop's file, or none
    const char* folder;    // where the file lands, under the home folder
  };
  const Case cases[] = {{"no user-dirs.dirs", nullptr, "Pictures"},
                        {"a translated pictures folder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder"}};
  const fnd::Dictionary request = shippedRequest();
  const std::string keptHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string keptPictures = std::getenv("TRIVOLAN_PICTURES_DIR") ? std::getenv("TRIVOLAN_PICTURES_DIR") : "";
  const fs::path userDirs = fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path home = testenv::freshFolder(std::string("fresh-account-") + c.folder);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("TRIVOLAN_PICTURES_DIR");
    if (c.userDirs) {
      testenv::writeFile(userDirs, c.userDirs);
    } else {
      fs::remove(userDirs);
    }
    const fs::path pictures = home / c.folder;
    ASSERT_FALSE(fs::exists(pictures));
    launchWithRequest(request);
    const bool ended = scanTheOfferedFramesToTheEnd().ended;
    kit::Application& app = kit::Application::shared();
    ::setenv("HOME", keptHome.c_str(), 1);
    ::setenv("TRIVOLAN_PICTURES_DIR", keptPictures.c_str(), 1);
    fs::remove(userDirs);
    ASSERT_TRUE(ended) << "the frames were offered, saved and the program ended";
    EXPECT_EQ(filesIn(pictures), 1u) << pictures;
    EXPECT_TRUE(boxes.empty()) << "no box on the way";
    EXPECT_EQ(delegate->exitStatus(), 0);
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    boxes.clear();
  }
}

// A request whose save folder is full: no file there, the picture's bytes kept in sight in the
// temporary folder, one line on the error output naming the picture, the folder, the system's
// reason and where the bytes are (no box: a request has nobody to answer it), and the program
// ends saying so to whoever started it.
TEST_F(RequestRoad, AFullSaveFolderIsNamedWithItsReasonAndTheRunFails) {
  const fs::path folder = testenv::freshFolder("request-full-folder");
  const testenv::SmallDisk disk(folder, "size=16k");
  if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  const fnd::Dictionary request = shippedRequestSavingIn(folder.string());
  std::vector<std::string> texts;
  collectMessages(texts);
  ErrorOutput said;
  launchWithRequest(request);
  ASSERT_TRUE(scanTheOfferedFrames()) << "the frames found are offered";
  ASSERT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }, 2400)) << "the program ended";
  const std::string lines = said.text();
  EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
  // The picture kept is the request's first: its name, as the save settings give it.
  const std::size_t at = lines.find("could not be saved in the folder");
  ASSERT_NE(at, std::string::npos) << lines;
  EXPECT_NE(lines.find("“" + folder.string() + "” (" + std::strerror(ENOSPC) + ")"), std::string::npos) << lines;
  EXPECT_NE(lines.find("“film_"), std::string::npos) << lines;
  const std::size_t keptAt = lines.find(".not-saved.jpg");
  ASSERT_NE(keptAt, std::string::npos) << lines;
  const std::size_t from = lines.rfind("“", keptAt) + std::string("“").size();
  const fs::path kept = lines.substr(from, keptAt + std::string(".not-saved.jpg").size() - from);
  EXPECT_TRUE(readSavedImage(kept).ok) << kept;
  EXPECT_EQ(filesIn(folder), 0u);
  EXPECT_EQ(delegate->exitStatus(), 1) << "a request whose image was not saved on its name fails";
  std::error_code ec;
  fs::remove(kept, ec);
}

// A request's run with no window: what it says on standard error about the settings.
class RequestRoadSaid : public RequestRoad {
 protected:
  // The shipped request run to its end, its frames scanned and saved with no box on the way:
  // what it wrote on standard error.
  std::string saidOnTheWay() {
    const fs::path pictures = fnd::Paths::picturesDir();
    fs::create_directories(pictures);
    testing::internal::CaptureStderr();
    launchWithRequest(shippedRequest());
    const bool scanned = scanTheOfferedFrames();
    const bool ended = runUntil([] { return kit::Application::shared().isTerminated(); }, 2400);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(scanned) << "the frames found are offered";
    EXPECT_TRUE(ended) << "the program ended";
    EXPECT_TRUE(boxes.empty()) << "no box on the way";
    EXPECT_EQ(filesIn(pictures), 1u);
    EXPECT_EQ(delegate->exitStatus(), 0);
    return said;
  }
};

// The program's own defaults file with a folder in its place, in a scan without the main window:
// whoever started the request reads it once on standard error, no box comes up for it, and the
// frames are saved all the same.
TEST_F(RequestRoadSaid, ADefaultsFileThatCannotBeWrittenIsSaidOnStandardErrorOnce) {
  const fs::path file = fnd::UserDefaults::standard().path();
  fs::create_directories(file / "inside");
  const std::string said = saidOnTheWay();
  const std::string line = "trivolan: " + fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1622", "", "Message"),
                                                            {file.string(), std::string(std::strerror(EISDIR))});
  const std::size_t at = said.find(line + "\n");
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "once: " << said;
  fs::remove_all(file);
}

// The driver's preferences and the program's defaults file edited by hand with a mistake, in a
// scan without the main window: one message on standard error names both and where each was
// kept, no box comes up for it, the files are where it says, and the frames are saved.
TEST_F(RequestRoadSaid, SettingsFilesThatCannotBeReadAreNamedOnStandardErrorInOneMessage) {
  const std::string folder = fnd::Paths::configDir() + "/";
  // In the order they are met: the defaults file on the way to the scanner, then the driver's.
  const std::vector<std::string> files = {fnd::UserDefaults::standard().path(), folder + "Preference.xml"};
  for (const std::string& file : files) {
    fs::remove(fnd::FileManager::unreadablePath(file));
    testenv::writeFile(file, "<plist>edited by hand");
  }
  const std::string said = saidOnTheWay();
  std::string lines;
  for (const std::string& file : files) {
    lines += "\n\u201C" + file + "\u201D, kept as \u201C" + fs::path(file).filename().string() + ".unreadable\u201D";
    EXPECT_EQ(testenv::readFile(fnd::FileManager::unreadablePath(file)), "<plist>edited by hand");
  }
  const std::string message =
      "trivolan: " + fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1634", "", "Message"), {lines});
  const std::size_t at = said.find(message + "\n");
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find("trivolan: ", at + 1), std::string::npos) << "one message: " << said;
}

// A request whose temporary folder cannot take the scan's files, found before the scan or only
// when a page's file there is written (the folder filled after the room was checked, also after
// a first frame was saved): the message names the folder and the reason, nothing is left
// half-written, and the run ends saying it failed.
TEST_F(RequestRoad, ATemporaryFolderWithoutRoomIsNamedAndTheRunFails) {
  struct Case {
    const char* what;
    bool roomSaidBefore;  // the room check is told of plenty: the disk fills during the scan
    const char* size;     // the temporary folder's disk
    int filledAtFrame;    // the disk is filled when this frame (from 1) is reported; 0 never
  };
  const Case cases[] = {{"no room before the scan", false, "size=64k", 0},
                        {"full during the first page's file", true, "size=64k", 0},
                        {"full after the first frame was saved", true, "size=8m", 2}};
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerBehaving("PageDelivery", fnd::Value("File")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path temp = testenv::freshFolder("request-small-temp");
    const testenv::SmallDisk disk(temp, c.size);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    const fnd::Dictionary request = shippedRequestWithTemporaryPath(temp.string());
    const fs::path pictures = fnd::Paths::picturesDir();
    fs::create_directories(pictures);
    const std::size_t before = filesIn(pictures);
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    if (c.roomSaidBefore)
      fnd::FileManager::setFreeSpaceSource([](const std::string&) { return std::optional<std::uint64_t>(1ull << 40); });
    // The frames' reports, counted once the scan starts (the scan module's thread posts them).
    std::atomic<bool> scanning{false};
    std::atomic<int> frames{0};
    std::optional<fnd::NotificationCenter::Token> filler = fillDiskAtFrame(temp / "filler", c.filledAtFrame, scanning, frames);
    launchWithRequest(request);
    // Every frame checked: the run has frames after the one that fails.
    const bool offered = scanEveryOfferedFrame(scanning);
    kit::Application& app = kit::Application::shared();
    const bool ended = offered && runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400);
    filler.reset();
    fnd::FileManager::setFreeSpaceSource({});
    fs::remove(temp / "filler");
    ASSERT_TRUE(offered) << "the frames found are offered";
    ASSERT_TRUE(ended) << "the program ended after " << testing::PrintToString(texts);
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_NE(texts[0].find(temp.string()), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(std::strerror(ENOSPC)), std::string::npos) << texts[0];
    EXPECT_EQ(filesIn(pictures), before + std::size_t(std::max(0, c.filledAtFrame - 1))) << "the frames before the fill";
    EXPECT_EQ(scanFilesBelow(temp), std::vector<std::string>{}) << "nothing half-written is left";
    EXPECT_EQ(delegate->exitStatus(), 1) << "a request whose scan was stopped fails";
    endRun();
  }
}

// A request whose save folder fills after two frames were saved, in each file format: the frames
// before are kept, the rest are lost with a message, and the run ends saying it failed.
TEST_F(RequestRoad, ASaveFolderThatFillsAfterTwoFramesFailsTheRunInEveryFormat) {
  const struct {
    const char* what;
    int format;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
  } cases[] = {{"JPEG", 0}, {"TIFF", 1}, {"large TIFF", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = testenv::freshFolder("request-filling-folder");
    const testenv::SmallDisk disk(folder, "size=8m");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    fnd::Dictionary request = shippedRequestSavingIn(folder.string());
    fnd::Dictionary saveInfo = request.dictionary("SaveInfo");
    saveInfo.set("SaveFileFormat", c.format);
    request.set("SaveInfo", saveInfo);
    // The third frame's report fills the disk.
    std::atomic<bool> scanning{false};
    std::atomic<int> frames{0};
    std::optional<fnd::NotificationCenter::Token> filler = fillDiskAtFrame(folder / ".filler", 3, scanning, frames);
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    launchWithRequest(request);
    const bool offered = scanEveryOfferedFrame(scanning);
    kit::Application& app = kit::Application::shared();
    const bool ended = offered && runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400);
    filler.reset();
    ASSERT_TRUE(offered) << "the frames found are offered";
    ASSERT_TRUE(ended) << "the program ended after " << testing::PrintToString(texts);
    ASSERT_GE(frames.load(), 3) << "the scan reached the third frame";
    std::size_t saved = 0;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename() != ".filler" && readSavedImage(e.path()).ok) ++saved;
    EXPECT_EQ(saved, 2u) << "the two frames before the disk filled";
    // The folder's message (a JPEG's bytes kept in sight are said on the error output, a TIFF's
    // loss in a box); then, where the run stopped with frames left, that they were not scanned,
    // naming the picture it stopped at.
    if (c.format != 0) {
      ASSERT_GE(texts.size(), 1u);
    }
    EXPECT_LE(texts.size(), 2u) << testing::PrintToString(texts);
    if (texts.size() == 2) {
      const std::string stop = fnd::Bundle::main().localizedString("PVTO_ERROR_REST_NOT_SCANNED", "", "PictavoTrivo");
      EXPECT_EQ(texts[1].substr(0, stop.find("%s")), stop.substr(0, stop.find("%s"))) << texts[1];
      EXPECT_NE(texts[1].find("film_"), std::string::npos) << texts[1];
    }
    EXPECT_EQ(delegate->exitStatus(), 1) << "frames the request asked for were not saved";
    endRun();
    fs::remove(folder / ".filler");
  }
}

// A request whose temporary folder does not exist: the message names the folder and says it is
// not there, never that its disk is full; nothing is saved and the run fails.
TEST_F(RequestRoad, AMissingTemporaryFolderIsSaidToBeMissing) {
  const fs::path temp = testenv::freshFolder("request-missing-temp") / "gone";
  const fnd::Dictionary request = shippedRequestWithTemporaryPath(temp.string());
  const fs::path pictures = fnd::Paths::picturesDir();
  fs::create_directories(pictures);
  const std::size_t before = filesIn(pictures);
  std::vector<std::string> texts;
  collectEveryMessage(texts);
  launchWithRequest(request);
  const auto [offered, ended] = scanTheOfferedFramesToTheEnd();
  ASSERT_TRUE(offered) << "the frames found are offered";
  ASSERT_TRUE(ended) << "the program ended after " << testing::PrintToString(texts);
  ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
  // The data source's check of the folder's room before the scan finds it missing.
  EXPECT_EQ(texts[0], fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1623", "", "Message"),
                                        {temp.string(), std::string(std::strerror(ENOENT)),
                                         fnd::Bundle::main().localizedString("IDS_TEMP_ADVICE_MISSING", "", "UserInterface")}));
  EXPECT_EQ(texts[0].find("Make room"), std::string::npos) << "advice that fits a missing folder";
  EXPECT_EQ(filesIn(pictures), before);
  EXPECT_EQ(delegate->exitStatus(), 1);
}

// A request whose temporary folder is a team folder: where another account can rename entries
// (a folder all can write to, or another account's folder even with the sticky bit) the run is
// refused naming the folder, that reason and advice that fits it, and nothing is made there; the
// superuser's shared folder with the sticky bit is used, in a private folder of the run's own.
TEST_F(RequestRoad, ATeamTemporaryFolderIsRefusedWithItsReasonOrUsedSafely) {
  for (const testenv::SharedFolderCase& c : testenv::sharedFolderCases()) {
    SCOPED_TRACE(c.what);
    const fs::path team = testenv::freshFolder("request-team-temp");
    std::ofstream(team / "thesis.txt") << "a colleague's";
    if (::chown(team.c_str(), c.owner, c.owner) != 0 || ::chmod(team.c_str(), c.mode) != 0)
      GTEST_SKIP() << "cannot give a folder away here";
    const fnd::Dictionary request = shippedRequestWithTemporaryPath(team.string());
    const fs::path pictures = fnd::Paths::picturesDir();
    fs::create_directories(pictures);
    const std::size_t before = filesIn(pictures);
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    launchWithRequest(request);
    const auto [offered, ended] = scanTheOfferedFramesToTheEnd();
    ASSERT_TRUE(offered) << "the frames found are offered";
    ASSERT_TRUE(ended) << "the program ended after " << testing::PrintToString(texts);
    // As the program's end does.
    fnd::RunTempFolder::remove();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(team)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"thesis.txt"}) << "nothing left in the team folder, nothing taken";
    if (c.refused) {
      ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
      EXPECT_EQ(texts[0],
                fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1623", "", "Message"),
                                  {team.string(), fnd::Bundle::main().localizedString("IDS_TEMP_OTHERS_CAN_RENAME", "", "UserInterface"),
                                   fnd::Bundle::main().localizedString("IDS_TEMP_ADVICE_OTHERS_CAN_RENAME", "", "UserInterface")}));
      EXPECT_EQ(filesIn(pictures), before);
      EXPECT_EQ(delegate->exitStatus(), 1);
    } else {
      EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
      EXPECT_GT(filesIn(pictures), before);
      EXPECT_EQ(delegate->exitStatus(), 0);
    }
    endRun();
  }
}

// The JPEG quality of a scan without the main window: the request's "SaveCompression" when it
// names one, else the preferences' default (medium), as for the shipped example.
TEST_F(RequestRoad, ARequestThatNamesNoQualitySavesAtThePreferencesDefault) {
  const fnd::PropertyList::Result read = fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/requests/film-scan.plist");
  ASSERT_TRUE(read.ok()) << read.error;
  const struct {
    const char* what;
    int compression;  // -1: not in the request
    std::int32_t written;
  } rows[] = {{"none named", -1, SM_COMPRESSION_MEDIUM},
              {"low", 0, SM_COMPRESSION_LOW},
              {"high", 2, SM_COMPRESSION_HIGH}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fnd::Dictionary request = read.value->toDictionary();
    fnd::Dictionary save = request.dictionary("SaveInfo");
    ASSERT_FALSE(save.contains("SaveCompression")) << "the example names none";
    if (r.compression >= 0) save.set("SaveCompression", r.compression);
    request.set("SaveInfo", save);
    launchWithRequest(request);
    Quirel_UILessScanMode* mode = nullptr;
    ASSERT_TRUE(runUntil([&] {
      mode = controller() ? controller()->getUILessMode() : nullptr;
      return mode && !mode->getThumbnailList().empty() && !mode->isDisabled();
    }, 1200));
    mode->clickNextBtn();
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "saved, ended";
    std::unique_ptr<ISM_XFORM_INFO> xform;
    ASSERT_EQ(SM_CreateXformInfo(&xform), CM_OK);
    delegate->setFileFormat(xform.get());
    EXPECT_EQ(xform->GetCompression(), r.written);
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

// A request of the platen: the dialog offers the documents the preview found (and the area round
// them all); with every one ticked, each is saved whole, as it lies on the platen: the file's
// size is the document's, and its pixels are the platen's there, as a frame drawn round the
// document in the main window saves them.
TEST_F(RequestRoad, APlatenRequestSavesEachDocumentAsItWasFound) {
  const fs::path folder = testenv::freshFolder("request-platen");
  constexpr int kResolution = 100;
  const fnd::Dictionary request{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "platen"}, {"SaveFileFormat", 1}, {"SaveFilePath", folder.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", 0},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", kResolution}}}}}}};
  launchWithRequest(request);
  Quirel_UILessScanMode* mode = nullptr;
  ASSERT_TRUE(runUntil([&] {
    mode = controller() ? controller()->getUILessMode() : nullptr;
    return mode && !mode->getThumbnailList().empty() && !mode->isDisabled();
  }, 1200)) << "the documents found are offered";
  const std::size_t offered = mode->getThumbnailList().size();
  for (const auto& t : mode->getThumbnailList()) t->setChecked(true);
  mode->clickNextBtn();
  ASSERT_TRUE(runUntil([&] { return filesIn(folder) == offered && !delegate->isTransferring(); }, 2400))
      << "every ticked document was saved";
  EXPECT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }, 400)) << "and the program ended";

  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  // The documents, and the one area round them all, which the dialog offers first.
  std::vector<velmor::Scene::Document> found = scene.documents();
  const velmor::Scene::Area all = scene.documentsArea();
  found.push_back({velmor::Scene::DocumentKind::Photo, all.x, all.y, all.width, all.height, 0});
  std::vector<bool> matched(found.size(), false);
  for (const auto& e : fs::directory_iterator(folder)) {
    SCOPED_TRACE(e.path().filename().string());
    const SavedImage saved = readSavedImage(e.path());
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.bitsPerPixel, 24u);
    const std::vector<std::uint8_t> got = roadPackedRows(saved);
    // The document of that size whose place on the platen, give or take two pixels, holds
    // exactly these pixels.
    bool hit = false;
    for (std::size_t i = 0; i < found.size() && !hit; ++i) {
      const velmor::Scene::Document& d = found[i];
      const int w = int(d.width * kResolution), h = int(d.height * kResolution);
      if (std::abs(int(saved.width) - w) > 2 || std::abs(int(saved.height) - h) > 2) continue;
      for (int dy = -2; dy <= 2 && !hit; ++dy)
        for (int dx = -2; dx <= 2 && !hit; ++dx) {
          const std::vector<std::uint8_t> platen = roadRenderedArea(int(d.x * kResolution) + dx, int(d.y * kResolution) + dy,
                                                                    int(saved.width), int(saved.height), kResolution);
          hit = platen == got;
        }
      if (hit) matched[i] = true;
    }
    EXPECT_TRUE(hit) << saved.width << " x " << saved.height << " px is no document as it lies on the platen";
  }
  EXPECT_EQ(std::size_t(std::count(matched.begin(), matched.end(), true)), offered) << "each one once";
}

// Each way a request can ask for matching, and two profiles that read but cannot match. The
// preferences name the source and target (matching itself switched off there, so they are taken
// as written); the request's scan settings ("ScanDic") and save settings ("SaveInfo") each may
// ask. Read back with Little CMS through the profile the file carries, the middle of each patch
// of the colour chart is the chart's colour within a colour difference of 2. Only matching the
// user asked for and that cannot be made is said, once; matching asked for in the save settings
// alone is made as when the scan settings ask.
TEST_F(RequestRoad, TheFilesProfileDescribesItsPixelsWhateverTheRequestAsks) {
  const fs::path icc = testenv::freshFolder("request-colour-profiles");
  const std::string scanner = fnd::Paths::resourceDir() + "/Color Profiles/TS-800 Virtual Reflective.icc";
  ASSERT_TRUE(fs::exists(scanner));
  const std::string wide = testprofiles::writeRgbProfile((icc / "wide.icc").string(), 2.2, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}});
  const std::string link = testprofiles::writeDeviceLink((icc / "monitor.icc").string());
  const std::string cut = writeTruncated(icc, scanner);
  const struct {
    const char* what;
    std::string source, target;
    int scanMatching;            // the scan settings' ColorSetting; -1: not there
    int saveMatching;            // the save settings' ColorSetting; -1: not there
    bool matched;                // the pixels are in the target's space
    bool told;
  } cases[] = {
      {"the scan settings alone ask", scanner, wide, 1, -1, true, false},
      {"the save settings alone ask", scanner, wide, -1, 1, true, false},
      {"both ask", scanner, wide, 1, 1, true, false},
      {"a scanner profile cut short", cut, wide, 1, 1, false, true},
      {"a device link named as the display's profile", scanner, link, 1, 1, false, true},
  };
  constexpr int kResolution = 100;
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  const velmor::Scene::Document chart = roadChart(scene);
  ASSERT_GT(chart.width, 0);
  const int chartWidth = int(chart.width * kResolution), chartHeight = int(chart.height * kResolution);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM fromChart = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fnd::Dictionary preferences = Quirel_PreferenceInfo().getDictionary();
    fnd::Dictionary colour = preferences.dictionary("Color");
    colour.set("ColorSync", 0);
    colour.set("InProfileFilePath", c.source);
    colour.set("OutProfileFilePath", c.target);
    preferences.set("Color", colour);
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(preferences), settings + "Preference.xml"));

    const fs::path folder = testenv::freshFolder("request-colour");
    fnd::Dictionary save{{"SaveFileName", "chart"}, {"SaveFileFormat", 1}, {"SaveFilePath", folder.string()}};
    if (c.saveMatching >= 0) {
      save.set("ColorSetting", c.saveMatching);
      save.set("OutputPf_FilePath", c.target);
    }
    fnd::Dictionary setting{{"ColorMode", 2}};
    if (c.scanMatching >= 0) setting.set("ColorSetting", c.scanMatching);
    const fnd::Dictionary request{
        {"UILessMode", 1},
        {"SaveInfo", save},
        {"ScanDic", fnd::Dictionary{{"ScanSetting", setting},
                                    {"InputSource", 0},
                                    {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", kResolution}}}}}}};
    std::vector<std::string> texts;
    beforeAnswer = [&](kit::Window& box) {
      if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) texts.push_back(message->textView()->stringValue());
    };
    launchWithRequest(request);
    kit::Application& app = kit::Application::shared();
    Quirel_UILessScanMode* mode = nullptr;
    ASSERT_TRUE(runUntil([&] {
      mode = controller() ? controller()->getUILessMode() : nullptr;
      return mode && !mode->getThumbnailList().empty() && !mode->isDisabled();
    }, 1200)) << "the documents found are offered";
    for (const auto& t : mode->getThumbnailList()) t->setChecked(true);
    mode->clickNextBtn();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "saved, ended";

    // The chart's file: the one of its size.
    fs::path file;
    for (const auto& e : fs::directory_iterator(folder)) {
      const SavedImage s = readSavedImage(e.path());
      if (s.ok && std::abs(int(s.width) - chartWidth) <= 2 && std::abs(int(s.height) - chartHeight) <= 2) file = e.path();
    }
    ASSERT_FALSE(file.empty()) << "the chart was saved";
    const SavedImage saved = readSavedImage(file);
    ASSERT_EQ(saved.bitsPerPixel, 24u);
    const std::vector<std::uint8_t> carried = testprofiles::embeddedTiffProfile(file.string());
    ASSERT_FALSE(carried.empty()) << "the file carries a profile";
    const auto named = imageio::IccProfile::createWithData(fnd::Data(carried.begin(), carried.end()));
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->describesPixels());
    cmsHPROFILE fileProfile = cmsOpenProfileFromMem(carried.data(), cmsUInt32Number(carried.size()));
    ASSERT_NE(fileProfile, nullptr);
    cmsHTRANSFORM fromFile = cmsCreateTransform(fileProfile, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(fromFile, nullptr);
    const std::vector<std::uint8_t> got = roadPackedRows(saved);
    double largest = 0;
    int differing = 0;  // patches whose pixel is not the chart's sRGB value
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) {
        const double cx = chart.x + chart.width * (col + 0.5) / 6, cy = chart.y + chart.height * (row + 0.5) / 4;
        const velmor::Rgb known = scene.colourAt(cx, cy);
        const double knownRgb[3] = {known.r, known.g, known.b};
        const int px = int((cx - chart.x) * kResolution), py = int((cy - chart.y) * kResolution);
        ASSERT_TRUE(px < int(saved.width) && py < int(saved.height));
        const std::uint8_t* pixel = &got[(std::size_t(py) * saved.width + std::size_t(px)) * 3];
        cmsCIELab seen, expected;
        cmsDoTransform(fromFile, pixel, &seen, 1);
        cmsDoTransform(fromChart, knownRgb, &expected, 1);
        largest = std::max(largest, cmsCIE2000DeltaE(&seen, &expected, 1, 1, 1));
        differing += std::abs(int(pixel[0]) - int(std::lround(known.r * 255))) > 3;
      }
    EXPECT_LE(largest, 2.0) << "the chart's colours through the file's profile";
    EXPECT_EQ(differing > 6, c.matched) << "pixels matched into the target, or left as the scanner gave them";
    ASSERT_EQ(texts.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_NE(texts[0].find("cannot be matched"), std::string::npos) << texts[0];
    }
    cmsDeleteTransform(fromFile);
    cmsCloseProfile(fileProfile);
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    beforeAnswer = nullptr;
  }
  cmsDeleteTransform(fromChart);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
}

// The quiet-mode and the automatic-power dialogs, each alone: OK sends the setting and the
// program ends.
TEST_F(RequestRoad, TheDeviceDialogsOpenAloneAndEndTheProgram) {
  for (const char* key : {"QuietSetting", "AutoPowerSetting"}) {
    SCOPED_TRACE(key);
    kit::Application& app = kit::Application::shared();
    bool dialog = false;
    std::vector<std::string> asked;
    fnd::NotificationCenter::Token token = fnd::NotificationCenter::defaultCenter().observe(
        Quirel_PostNotification::kOverrideNotification, nullptr, [&](const fnd::Notification& n) {
          if (n.userInfo) asked.push_back(n.userInfo->string(Quirel_PostNotification::kOverrideNotificationName));
        });
    app.onNextModalWindow([&](kit::Window& w) {
      dialog = w.isVisible();
      app.stopModalWithCode(1);
    });
    launchWithRequest(fnd::Dictionary{{key, 1}});
    ASSERT_TRUE(runUntil([&] { return app.isTerminated(); }, 600)) << "the program ended";
    EXPECT_TRUE(dialog) << "the dialog came up";
    // OK sends the setting (the quiet mode of this scanner-only model is kept in its
    // preferences, not in the device); then the driver asks to be closed.
    if (std::string(key) == "AutoPowerSetting") {
      EXPECT_NE(std::find(asked.begin(), asked.end(), "NC_SetAutoPowerOffSetting"), asked.end());
      EXPECT_NE(std::find(asked.begin(), asked.end(), "NC_SetAutoPowerOnSetting"), asked.end());
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "Click_CloseButton");
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

}  // namespace
}  // namespace launchertest
