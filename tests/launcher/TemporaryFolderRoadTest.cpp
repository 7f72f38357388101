// The run's one temporary folder, with TMPDIR a team folder (one in which another account can
// rename entries): the run works in the one fallback, "temp" in the settings folder, for the scan
// and the save alike, and the user hears once why the temporary folder is not used. A film request
// and a window scan save what they scanned, and nothing is made in the team folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "BasicModeRoadSupport.h"
#include "RequestRoadSupport.h"
#include "foundation/Bundle.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// What the user hears: the folder given up, why, and the folder used instead.
std::string notUsedText(const fs::path& team) {
  return fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
                           {team.string(), fnd::Bundle::main().localizedString("IDS_TEMP_OTHERS_CAN_RENAME", "", "UserInterface"),
                            fnd::RunTempFolder::fallbackBase()});
}

// A team folder as TMPDIR: one all can write to.
fs::path teamTemporaryFolder() {
  const fs::path team = testenv::freshFolder("team-tmp");
  ::chmod(team.c_str(), 0777);
  ::setenv("TMPDIR", team.c_str(), 1);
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

TEST_F(RequestRoad, AFilmRequestWithATeamTemporaryFolderSavesInTheFallbackAndSaysSoOnce) {
  const fs::path team = teamTemporaryFolder();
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
  EXPECT_EQ(occurrences(said, notUsedText(team)), 1u) << said;
  EXPECT_GT(filesIn(pictures), before) << "the frames were saved";
  EXPECT_EQ(delegate->exitStatus(), 0);
  EXPECT_TRUE(fs::is_empty(team)) << "nothing made in the team folder";
}

TEST_F(BasicModeRoad, AWindowScanWithATeamTemporaryFolderSavesInTheFallbackAndSaysSoOnce) {
  const fs::path team = teamTemporaryFolder();
  std::vector<std::string> texts;
  collectMessages(texts);
  RoadPosts posts({"Preview_Scan"});
  openToTheBasicTab();
  preview(posts);
  freshSaveFolder("team-tmp-scan");
  scan();
  scan();
  EXPECT_EQ(filesIn(saveFolder()), 2u) << testing::PrintToString(texts);
  closeProgram();
  ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
  EXPECT_EQ(texts[0], notUsedText(team));
  EXPECT_TRUE(fs::is_empty(team)) << "nothing made in the team folder";
}

}  // namespace
}  // namespace launchertest
