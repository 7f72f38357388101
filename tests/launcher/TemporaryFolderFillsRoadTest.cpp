// A temporary folder whose disk fills in the middle of a run (another program writing there): the
// preferences' folder is given up for the fallback, "temp" in the settings folder, and every page
// is saved, the user told once after the run; with the fallback full too, or for a folder a
// request named, the run stops there, the cause said once, the pages before it whole.
#include <atomic>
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
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr int kSheets = 4;

// What the user hears of the folder given up: which, why, the folder used instead, and what would
// let it be used at the next start.
std::string givenUpText(const fs::path& given, int why) {
  return fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
                           {given.string(), fnd::RunTempFolder::reasonText(why), fnd::Paths::configDir() + "/temp",
                            fnd::RunTempFolder::nextStartAdviceText(why, given.string())});
}

void preferencesNamingTheTemporaryFolder(const fs::path& folder) {
  fs::create_directories(fnd::Paths::configDir());
  std::ofstream(fs::path(fnd::Paths::configDir()) / "Preference.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>TempFilePath</key>\n\t<string>"
      << folder.string() << "</string>\n</dict>\n</plist>\n";
}

// A feeder request of `kSheets` sheets (one side each) at 100 dpi, its JPEG files in `folder`,
// its working files in `temporary` when one is named.
fnd::Dictionary feederRequest(const fs::path& folder, const std::string& temporary) {
  fnd::Dictionary setting{{"ColorMode", 2}};
  if (!temporary.empty()) setting.set("TemporaryPath", temporary);
  return fnd::Dictionary{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", 0}, {"SaveFilePath", folder.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", setting},
                                  {"InputSource", 1},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 100}}}}}}};
}

// Fills every disk of `folders` as the scan reports `report` of its second page: its image (before
// the data source weighs the room it needs) or its first rows (once the working file is begun):
// free room ends after the first page. The scan module's thread posts the reports.
fnd::NotificationCenter::Token fillAtTheSecondPage(const char* report, std::vector<fs::path> folders,
                                                   std::atomic<int>& pages) {
  return fnd::NotificationCenter::defaultCenter().observe(
      report, nullptr, [folders, &pages](const fnd::Notification&) {
        if (++pages != 2) return;
        for (const fs::path& folder : folders) testenv::fillDisk(folder);
      });
}

class TemporaryFolderFills : public RequestRoad {};

TEST_F(TemporaryFolderFills, AFeederRequestGoesOnInTheFallbackOrStopsSayingWhyOnce) {
  struct Case {
    const char* what;
    bool named;         // the request names the folder ("TemporaryPath"), else the preferences do
    bool fallbackFull;  // "temp" in the settings folder fills too
    const char* when;   // the second page's report the disks fill at
  };
  const char* image = velmor::report::kImageInfo;
  const char* rows = velmor::report::kPageStartObject;
  const Case cases[] = {{"the preferences' folder, before a page", false, false, image},
                        {"the preferences' folder, during a page", false, false, rows},
                        {"the preferences' folder and the fallback, before a page", false, true, image},
                        {"the preferences' folder and the fallback, during a page", false, true, rows},
                        {"the request's folder, before a page", true, false, image},
                        {"the request's folder, during a page", true, false, rows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path chosen = testenv::freshFolder("fills-chosen");
    testenv::SmallDisk disk(chosen, "size=16m");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    const fs::path fallback = fs::path(fnd::Paths::configDir()) / "temp";
    fs::create_directories(fallback);
    testenv::SmallDisk fallbackDisk(fallback, "size=16m");
    ASSERT_TRUE(fallbackDisk.mounted());
    if (c.named) {
      fs::remove(fs::path(fnd::Paths::configDir()) / "Preference.xml");
    } else {
      preferencesNamingTheTemporaryFolder(chosen);
    }
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAloneWithPages("Vantrel TS-500 Virtual", kSheets));
    const fs::path folder = testenv::freshFolder("fills-saved");
    std::vector<fs::path> filling{chosen};
    if (c.fallbackFull) filling.push_back(fallback);
    std::atomic<int> pages{0};
    const fnd::NotificationCenter::Token filler = fillAtTheSecondPage(c.when, filling, pages);
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    std::string said;
    {
      ErrorOutput errors;
      launchWithRequest(feederRequest(folder, c.named ? chosen.string() : std::string()));
      const bool ended = runUntil([&] { return kit::Application::shared().isTerminated() && !delegate->isTransferring(); }, 2400);
      said = errors.text();
      ASSERT_TRUE(ended) << "the program ended";
    }
    ASSERT_GE(pages.load(), 2) << "the disk filled during the run";
    const std::size_t saved = filesIn(folder);
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path();
    std::string everything = said;
    for (const std::string& text : texts) everything += text + "\n";
    if (!c.named && !c.fallbackFull) {
      EXPECT_EQ(saved, std::size_t(kSheets)) << everything;
      EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitSaved) << everything;
      EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
      EXPECT_EQ(occurrences(said, givenUpText(chosen, ENOSPC)), 1u) << said;
      EXPECT_EQ(occurrences(said, "trivolan:"), 1u) << said;
    } else {
      // Stopped at the page the folder no longer took: the one before it saved whole.
      EXPECT_GE(saved, 1u) << everything;
      EXPECT_LT(saved, std::size_t(kSheets)) << everything;
      EXPECT_NE(delegate->exitStatus(), Zorvik_AppDelegate::kExitSaved);
      // Said once, naming the folder and why; never as given up, never a second time bare.
      EXPECT_EQ(occurrences(everything, chosen.string()), 1u) << everything;
      EXPECT_EQ(occurrences(everything, std::strerror(ENOSPC)), 1u) << everything;
      EXPECT_EQ(occurrences(everything, givenUpText(chosen, ENOSPC)), 0u) << everything;
    }
    EXPECT_FALSE(anyTemporaryFileLeft());
    endRun();
    fnd::RunTempFolder::remove();
  }
}

}  // namespace
}  // namespace launchertest
