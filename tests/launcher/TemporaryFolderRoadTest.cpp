// The run's one temporary folder, the preferences' (by default "temp" in the settings folder),
// used by the scan and the save alike. With TMPDIR a team folder (one in which another account can
// rename entries) a film request and a window scan save what they scanned, and nothing is made
// there; with the preferences' folder a team folder, the run works in the one fallback, "temp" in
// the settings folder, and the user hears once why.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "BasicModeRoadSupport.h"
#include "RequestRoadSupport.h"
#include "foundation/Bundle.h"
#include "foundation/KeptFolder.h"
#include "foundation/PrivateFolder.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// What the user hears: the folder given up, why, and the folder used instead.
std::string notUsedText(const fs::path& team) {
  return fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
                           {team.string(), fnd::Bundle::main().localizedString("IDS_TEMP_OTHERS_CAN_RENAME", "", "UserInterface"),
                            fnd::Paths::configDir() + "/temp"});
}

// A team folder: one all can write to, without the sticky bit.
fs::path teamFolder(const char* name) {
  const fs::path team = testenv::freshFolder(name);
  ::chmod(team.c_str(), 0777);
  return team;
}

// Where the run works: TMPDIR a team folder, or the preferences naming one.
enum class Team { kTemporaryFolder, kPreferences };

fs::path useATeamFolder(Team where) {
  const fs::path team = teamFolder("team-tmp");
  if (where == Team::kTemporaryFolder) {
    ::setenv("TMPDIR", team.c_str(), 1);
    return team;
  }
  // As the defaults have it: the start previews, and Close keeps the preview.
  fs::create_directories(fnd::Paths::configDir());
  std::ofstream(fs::path(fnd::Paths::configDir()) / "Preference.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>PreviewWhenStart</key>\n\t<integer>1</integer>\n\t<key>TempFilePath</key>\n\t<string>"
      << team.string() << "</string>\n</dict>\n</plist>\n";
  return team;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The error output of this process, kept in a file while it lives.
class ErrorOutput {
 public:
  ErrorOutput() : file_(testenv::freshFolder("error-output") / "stderr") {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~ErrorOutput() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(file_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  fs::path file_;
  int saved_ = -1;
};

class TeamFolderRequest : public RequestRoad, public testing::WithParamInterface<Team> {};

TEST_P(TeamFolderRequest, AFilmRequestSavesWhatItScannedAndIsToldAtMostOnce) {
  const fs::path team = useATeamFolder(GetParam());
  const fs::path pictures = fnd::Paths::picturesDir();
  fs::create_directories(pictures);
  const std::size_t before = filesIn(pictures);
  std::vector<std::string> texts;
  collectEveryMessage(texts);
  ErrorOutput errors;
  launchWithRequest(shippedRequest());
  const auto [offered, ended] = scanTheOfferedFramesToTheEnd();
  ASSERT_TRUE(offered) << "the frames found are offered";
  ASSERT_TRUE(ended) << "the program ended after " << testing::PrintToString(texts);
  const std::string said = errors.text();
  EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
  // Told only when the folder the user chose is given up; TMPDIR is not the run's folder.
  EXPECT_EQ(occurrences(said, notUsedText(team)), GetParam() == Team::kPreferences ? 1u : 0u) << said;
  EXPECT_GT(filesIn(pictures), before) << "the frames were saved";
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

}  // namespace
}  // namespace launchertest
