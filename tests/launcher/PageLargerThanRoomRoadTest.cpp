// A request whose pages need more than the room left in the preferences' temporary folder, a
// folder that still takes files: the scan keeps its files in the fallback, the launcher's working
// files with them, the folder stays the chosen one, and the notice is one line on the error output
// (nothing waits on an answer); the pictures are saved with status 0.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ErrorOutput.h"
#include "RequestRoadSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "capture/Constants.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr int kRoomSheets = 2;

class PageLargerThanRoom : public RequestRoad {};

TEST_F(PageLargerThanRoom, TheScanAndItsWorkingFilesGoOnInTheFallbackSaidInOneLine) {
  // An 8 MB disk, empty: a colour page at 200 dpi needs more than 11 MB.
  const fs::path chosen = testenv::freshFolder("room-chosen");
  testenv::SmallDisk disk(chosen, "size=8m");
  if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  const fs::path fallback = fs::path(fnd::Paths::configDir()) / "temp";
  fs::create_directories(fallback);
  testenv::SmallDisk fallbackDisk(fallback, "size=96m");
  ASSERT_TRUE(fallbackDisk.mounted());
  writePreferencesNamingTemporaryFolder(chosen);
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAloneWithPages("Vantrel TS-500 Virtual", kRoomSheets));
  const fs::path folder = testenv::freshFolder("room-saved");
  const fnd::Dictionary request = uiLessRequestSavingAs(0, 1, folder, 200);
  std::vector<std::string> boxes;
  collectEveryMessage(boxes);
  std::string said;
  {
    ErrorOutput errors;
    launchWithRequest(request);
    const bool ended = runUntil([&] { return kit::Application::shared().isTerminated() && !delegate->isTransferring(); }, 2400);
    said = errors.text();
    ASSERT_TRUE(ended) << "the program ended";
  }
  EXPECT_TRUE(boxes.empty()) << "no box waits in a request: " << testing::PrintToString(boxes);
  EXPECT_EQ(filesIn(folder), std::size_t(kRoomSheets)) << said;
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path();
  EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitSaved) << said;
  // One notice, one line: the page, the room, both folders; never the folder given up.
  EXPECT_EQ(occurrences(said, "trivolan:"), 1u) << said;
  EXPECT_EQ(occurrences(said, "A page of this scan needs"), 1u) << said;
  EXPECT_EQ(occurrences(said, std::strerror(ENOSPC)), 0u) << said;
  EXPECT_EQ(fnd::RunTempFolder::chosenBase(), chosen.string()) << "the folder stays the chosen one";
  EXPECT_FALSE(anyTemporaryFileLeft());
  endRun();
  fnd::RunTempFolder::remove();
}

}  // namespace
}  // namespace launchertest
