// The shipped program runs a JPEG request whose temporary folder (the preferences', on a small
// disk of its own) fills the moment the final pass makes its working file, the scan's working TIFF
// whole beside it: another program takes the room just then (standin/FillOnMake.c, preloaded,
// fills the disk at that step in every run alike).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ErrorOutput.h"
#include "ProgramProcessSupport.h"
#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"

namespace launchertest {
namespace {

struct FinalPassFill {
  const char* name;
  int sheets;
  int resolution;
};

void PrintTo(const FinalPassFill& c, std::ostream* os) { *os << c.name; }

class ShippedProgramFinalPassFills : public ::testing::TestWithParam<FinalPassFill> {};

// Every sheet is made again in the fallback from what the disk holds and saved whole, status 0;
// the error output says once which folder was given up, why and where the run went on, and never
// that a picture could not be saved; nothing is left in the pictures folder, the full folder or
// the run's other folders.
TEST_P(ShippedProgramFinalPassFills, EverySheetIsSavedFromTheFallback) {
  const FinalPassFill& c = GetParam();
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const fs::path shim = testenv::buildDir() / "launcher" / "standin" / "libfill-on-make.so";
  ASSERT_TRUE(fs::exists(shim)) << shim;
  const ProgramFolders folders(std::string("final-pass-fills-") + c.name);
  const fs::path chosen = folders.root / "chosen";
  fs::create_directories(chosen);
  // Room for the largest working TIFF here (an A4 sheet at 600 dpi, about 100 MB) and no more.
  testenv::SmallDisk disk(chosen, "size=128m");
  if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  fs::create_directories(folders.config / "trivolan");
  std::ofstream(folders.config / "trivolan" / "Preference.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>TempFilePath</key>\n\t<string>"
      << chosen.string() << "</string>\n</dict>\n</plist>\n";
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const fs::path request = folders.root / "request.plist";
  ASSERT_TRUE(writeRequest(request, folders, {.format = 0, .source = 1, .resolution = c.resolution}));
  const fs::path report = folders.root / "filled";
  const fs::path runtime = privateFolder(folders.root);
  std::vector<std::string> env =
      programEnvironment(folders, temp, roadScannerAloneWithPages("Vantrel TS-500 Virtual", c.sheets));
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "LD_PRELOAD=" + shim.string(),
                         "TRIVOLAN_FILL_NAME=.PVTO_tmpEX*.part", "TRIVOLAN_FILL_FOLDER=" + chosen.string(),
                         "TRIVOLAN_FILL_REPORT=" + report.string(),
                         // The preloaded library comes before the sanitizer's runtime, where a
                         // sanitizer build has one.
                         std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"});
  const pid_t pid = startShippedProgram({"--request", request.string()}, env, folders.root / "program.log");
  ASSERT_GT(pid, 0);
  const int status = exitStatusOf(pid, std::chrono::seconds(300));
  const std::string said = testenv::readFile(folders.root / "program.log");
  EXPECT_EQ(status, Zorvik_AppDelegate::kExitSaved) << "(-1: it crashed or did not end)\n" << said;

  // The moment was met: the first sheet's final pass made its working file in the run's folder on
  // the small disk, the working TIFF beside it under its whole name, and the disk was left full.
  const std::string filled = testenv::readFile(report);
  EXPECT_EQ(filled.rfind("filled " + (chosen / "trivolan-run-").string(), 0), 0u) << filled;
  EXPECT_NE(filled.find("/.PVTO_tmpEX000.JPG.trivolan-"), std::string::npos) << filled;
  EXPECT_NE(filled.find(" room 0 beside "), std::string::npos) << filled;
  EXPECT_NE(filled.find(" PVTO_tmpTF000.TIF "), std::string::npos) << filled;
  EXPECT_EQ(filled.find(" .PVTO_tmpTF"), std::string::npos) << "the TIFF was still being written: " << filled;

  EXPECT_EQ(picturesIn(folders.pictures), std::size_t(c.sheets)) << said;
  for (const auto& e : fs::directory_iterator(folders.pictures)) {
    EXPECT_EQ(e.path().extension(), ".jpg") << e.path();
    const SavedImage saved = readSavedImage(e.path());
    EXPECT_TRUE(saved.ok) << e.path() << " is not whole";
    EXPECT_DOUBLE_EQ(saved.dpiX, c.resolution) << e.path();
  }
  EXPECT_EQ(occurrences(said, "“" + chosen.string() + "” (No space left on device)"), 1u) << said;
  EXPECT_EQ(occurrences(said, "“" + (folders.config / "trivolan" / "temp").string() + "”"), 1u) << said;
  EXPECT_EQ(said.find("could not be saved"), std::string::npos) << said;
  EXPECT_EQ(leftovers(folders.pictures), std::vector<std::string>{}) << "a working file was left";
  EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{});
  std::vector<std::string> inChosen;
  for (const auto& e : fs::directory_iterator(chosen)) inChosen.push_back(e.path().filename().string());
  EXPECT_EQ(inChosen, std::vector<std::string>{"filler"}) << "left in the full folder";
}

INSTANTIATE_TEST_SUITE_P(Requests, ShippedProgramFinalPassFills,
                         ::testing::Values(FinalPassFill{"OneSheetAt600", 1, 600},
                                           // The next sheet's working file, begun in the full
                                           // folder or the fallback, whichever the timing gives.
                                           FinalPassFill{"ThreeSheetsAt150", 3, 150}),
                         [](const ::testing::TestParamInfo<FinalPassFill>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
