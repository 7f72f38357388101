// The run's one temporary folder, the preferences' (by default "temp" in the settings folder),
// used by the scan and the save alike. With TMPDIR a team folder (one in which another account can
// rename entries) a film request and a window scan save what they scanned, and nothing is made
// there; with the preferences' folder a team folder, the run works in the one fallback, "temp" in
// the settings folder, and the user hears once why.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "BasicModeRoadSupport.h"
#include "ErrorOutput.h"
#include "FlaglessFileSystem.h"
#include "TestFiles.h"
#include "RequestRoadSupport.h"
#include "foundation/Bundle.h"
#include "foundation/KeptFolder.h"
#include "foundation/PrivateFolder.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// What the user hears: the folder given up, why, the folder used instead, and what would let
// the folder be used at the next start.
std::string notUsedText(const fs::path& given, int why = fnd::RunTempFolder::kOthersCanRename,
                        const std::string& instead = fnd::Paths::configDir() + "/temp") {
  return fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
                           {given.string(), fnd::RunTempFolder::reasonText(why), instead,
                            fnd::RunTempFolder::nextStartAdviceText(why, given.string())});
}

// A team folder: one all can write to, without the sticky bit.
fs::path teamFolder(const char* name) {
  const fs::path team = testenv::freshFolder(name);
  ::chmod(team.c_str(), 0777);
  return team;
}

// Preferences naming `folder` as the temporary folder, written before the start, with no preview
// at the start ("PreviewWhenStart" 1): the first preview is the user's.
void preferencesNaming(const fs::path& folder) {
  fs::create_directories(fnd::Paths::configDir());
  std::ofstream(fs::path(fnd::Paths::configDir()) / "Preference.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>PreviewWhenStart</key>\n\t<integer>1</integer>\n\t<key>TempFilePath</key>\n\t<string>"
      << folder.string() << "</string>\n</dict>\n</plist>\n";
}

// Where the run works: TMPDIR a team folder, or the preferences naming one.
enum class Team { kTemporaryFolder, kPreferences };

fs::path useATeamFolder(Team where) {
  const fs::path team = teamFolder("team-tmp");
  if (where == Team::kTemporaryFolder) {
    ::setenv("TMPDIR", team.c_str(), 1);
    return team;
  }
  preferencesNaming(team);
  return team;
}

// The program's working folders in the folders a run may work in: TMPDIR, "temp" in the settings
// folder, and `chosen`.
std::vector<fs::path> runFoldersBeside(const fs::path& chosen) {
  std::vector<fs::path> found;
  for (const fs::path& base : {fs::path(fnd::Paths::tempDir()), fs::path(fnd::Paths::configDir()) / "temp", chosen}) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().filename().string().rfind(fnd::RunTempFolder::kPrefix, 0) == 0) found.push_back(it->path());
  }
  return found;
}

// A request's road: the shipped film request run to its end, with what it said on the error
// output and in boxes, and whether it saved frames.
class TemporaryFolderRequest : public RequestRoad {
 protected:
  void runTheShippedRequest() {
    const fs::path pictures = fnd::Paths::picturesDir();
    fs::create_directories(pictures);
    const std::size_t before = filesIn(pictures);
    collectEveryMessage(texts);
    ErrorOutput errors;
    launchWithRequest(shippedRequest());
    const auto [offered, ended] = scanTheOfferedFramesToTheEnd();
    ASSERT_TRUE(offered) << "the frames found are offered";
    ASSERT_TRUE(ended) << "the program ended after " << testing::PrintToString(texts);
    said = errors.text();
    saved = filesIn(pictures) > before;
  }
  std::vector<std::string> texts;
  std::string said;
  bool saved = false;
};

class TeamFolderRequest : public TemporaryFolderRequest, public testing::WithParamInterface<Team> {};

TEST_P(TeamFolderRequest, AFilmRequestSavesWhatItScannedAndIsToldAtMostOnce) {
  const fs::path team = useATeamFolder(GetParam());
  ASSERT_NO_FATAL_FAILURE(runTheShippedRequest());
  EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
  // Told only when the folder the user chose is given up; TMPDIR is not the run's folder.
  EXPECT_EQ(occurrences(said, notUsedText(team)), GetParam() == Team::kPreferences ? 1u : 0u) << said;
  EXPECT_TRUE(saved) << "the frames were saved";
  EXPECT_EQ(delegate->exitStatus(), 0);
  EXPECT_TRUE(fs::is_empty(team)) << "nothing made in the team folder";
}

INSTANTIATE_TEST_SUITE_P(Where, TeamFolderRequest, testing::Values(Team::kTemporaryFolder, Team::kPreferences));

class TeamFolderWindow : public BasicModeRoad, public testing::WithParamInterface<Team> {};

TEST_P(TeamFolderWindow, AWindowScanSavesWhatItScannedAndIsToldAtMostOnce) {
  const fs::path team = useATeamFolder(GetParam());
  const fs::path kept = fs::path(fnd::PrivateFolder::keptName(fnd::Paths::configDir() + "/temp")) / "PreviewBackup.sm";
  fs::remove(kept);
  fs::remove_all(fnd::PrivateFolder::keptName(fnd::KeptFolder::cacheBase()));
  std::vector<std::string> texts;
  collectMessages(texts);
  openToTheBasicTab();
  // The box comes once the main loop turns, over the window: answered before the preview.
  if (GetParam() == Team::kPreferences) {
    ASSERT_TRUE(runUntil([&] { return !texts.empty() && window()->isEnabled(); }));
    runUntil([] { return false; }, 10);
  }
  RoadPosts posts({"Preview_Scan"});
  preview(posts);
  freshSaveFolder("team-tmp-scan");
  scan();
  scan();
  EXPECT_EQ(filesIn(saveFolder()), 2u) << testing::PrintToString(texts);
  closeProgram();
  if (GetParam() == Team::kPreferences) {
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_EQ(texts[0], notUsedText(team));
  } else {
    EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
  }
  EXPECT_TRUE(fs::is_empty(team)) << "nothing made in the team folder";
  // The preview kept for the next start went where the run worked: "temp" in the settings folder,
  // the preferences' own or the fallback, never the cache.
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(fnd::PrivateFolder::keptName(fnd::KeptFolder::cacheBase())));
}

INSTANTIATE_TEST_SUITE_P(Where, TeamFolderWindow, testing::Values(Team::kTemporaryFolder, Team::kPreferences));

class ChosenFolderWindow : public BasicModeRoad {};

// The preferences naming a folder of the user's: the run has one working folder in all, made
// there when first used; nothing was made in TMPDIR before the preferences were read.
TEST_F(ChosenFolderWindow, ARunHasOneWorkingFolderInAll) {
  const fs::path chosen = testenv::freshFolder("chosen-own");
  preferencesNaming(chosen);
  std::vector<std::string> texts;
  collectMessages(texts);
  openToTheBasicTab();
  runUntil([] { return false; }, 20);
  EXPECT_TRUE(runFoldersBeside(chosen).empty()) << "made at its first use, not at the start: "
                                                << testing::PrintToString(runFoldersBeside(chosen));
  RoadPosts posts({"Preview_Scan"});
  preview(posts);
  freshSaveFolder("chosen-own-scan");
  scan();
  const std::vector<fs::path> folders = runFoldersBeside(chosen);
  ASSERT_EQ(folders.size(), 1u) << testing::PrintToString(folders);
  EXPECT_EQ(folders[0].parent_path(), chosen);
  closeProgram();
  EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
}

// The preferences' folder on a disk that is full at the start, or that fills before the first
// preview: the run works in the fallback, every scan is saved, and the user hears it once, at the
// start or once that preview is over.
class FullChosenFolderWindow : public BasicModeRoad, public testing::WithParamInterface<bool> {};

TEST_P(FullChosenFolderWindow, EveryScanIsSavedAndTheUserIsToldOnce) {
  const bool fullAtTheStart = GetParam();
  const fs::path chosen = testenv::freshFolder("chosen-full");
  testenv::SmallDisk disk(chosen, "size=64k");
  if (!disk.mounted()) {
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  }
  if (fullAtTheStart) testenv::fillDisk(chosen);
  preferencesNaming(chosen);
  std::vector<std::string> texts;
  collectMessages(texts);
  openToTheBasicTab();
  if (fullAtTheStart) {
    ASSERT_TRUE(runUntil([&] { return !texts.empty() && window()->isEnabled(); }));
  } else {
    runUntil([] { return false; }, 10);
    EXPECT_TRUE(texts.empty()) << "nothing to tell while the folder takes files";
    testenv::fillDisk(chosen);
  }
  RoadPosts posts({"Preview_Scan"});
  preview(posts);
  ASSERT_TRUE(runUntil([&] { return !texts.empty(); })) << "told once the preview is over";
  freshSaveFolder("chosen-full-scan");
  scan();
  scan(2);
  EXPECT_EQ(filesIn(saveFolder()), 2u) << testing::PrintToString(texts);
  closeProgram();
  ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
  EXPECT_EQ(texts[0], notUsedText(chosen, ENOSPC));
}

INSTANTIATE_TEST_SUITE_P(When, FullChosenFolderWindow, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "AtTheStart" : "ByTheFirstPreview"; });

class FullChosenFolderRequest : public TemporaryFolderRequest {};

// A request's run whose preferences name a folder on a full disk: the frames are saved, and one
// line says which folder was given up.
TEST_F(FullChosenFolderRequest, TheFramesAreSavedAndOneLineSaysSo) {
  const fs::path chosen = testenv::freshFolder("request-chosen-full");
  testenv::SmallDisk disk(chosen, "size=64k");
  if (!disk.mounted()) {
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  }
  testenv::fillDisk(chosen);
  preferencesNaming(chosen);
  ASSERT_NO_FATAL_FAILURE(runTheShippedRequest());
  EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
  EXPECT_EQ(occurrences(said, notUsedText(chosen, ENOSPC)), 1u) << said;
  EXPECT_TRUE(saved) << "the frames were saved";
  EXPECT_EQ(delegate->exitStatus(), 0);
}

// The preferences' folder on a file system whose rename takes no flags and that has no hard links
// (NFS, SMB, most FUSE ones): the run works there, the scans are saved, no one is told anything,
// and the end leaves nothing there but the preview kept for the next start.
class FlaglessChosenFolderWindow : public BasicModeRoad {};

TEST_F(FlaglessChosenFolderWindow, TheRunWorksThereAndLeavesNothing) {
  const fs::path chosen = testenv::freshFolder("chosen-flagless");
  testenv::FlaglessFileSystem flagless(chosen);
  preferencesNaming(chosen);
  std::vector<std::string> texts;
  collectMessages(texts);
  openToTheBasicTab();
  RoadPosts posts({"Preview_Scan"});
  preview(posts);
  freshSaveFolder("chosen-flagless-scan");
  scan();
  ASSERT_EQ(runFoldersBeside(chosen).size(), 1u);
  EXPECT_EQ(runFoldersBeside(chosen)[0].parent_path(), chosen);
  scan();
  EXPECT_EQ(filesIn(saveFolder()), 2u) << testing::PrintToString(texts);
  closeProgram();
  // The program's end, as main() ends it.
  fnd::RunTempFolder::remove();
  EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
  const fs::path kept = fnd::PrivateFolder::keptName(chosen.string());
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(chosen)) left.push_back(entry.path().string());
  EXPECT_EQ(left, (std::vector<std::string>{kept.string(), (kept / "PreviewBackup.sm").string()}));
}

class FlaglessChosenFolderRequest : public TemporaryFolderRequest {};

TEST_F(FlaglessChosenFolderRequest, TheFramesAreSavedAndNothingIsLeft) {
  const fs::path chosen = testenv::freshFolder("request-chosen-flagless");
  testenv::FlaglessFileSystem flagless(chosen);
  preferencesNaming(chosen);
  ASSERT_NO_FATAL_FAILURE(runTheShippedRequest());
  EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
  EXPECT_EQ(said.find("trivolan:"), std::string::npos) << said;
  EXPECT_TRUE(saved) << "the frames were saved";
  EXPECT_EQ(delegate->exitStatus(), 0);
  fnd::RunTempFolder::remove();
  EXPECT_TRUE(fs::is_empty(chosen)) << testing::PrintToString(runFoldersBeside(chosen));
}

}  // namespace
}  // namespace launchertest
