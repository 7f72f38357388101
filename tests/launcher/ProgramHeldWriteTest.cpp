// The shipped program on a save folder whose file system stops answering in the middle of a final
// JPEG (standin/HeldFlush.cpp, preloaded, holding the first write of a file there, as a network
// share whose server stalls holds it in the kernel), with the flush bound shortened. A write that
// comes back within the bound costs nothing; one held past it ends the run with the picture named,
// its bytes kept whole under a visible name beside the run's working folder, and status 1: never
// a run that waits for ever, nor one that removes the picture's only bytes with its working folder,
// whether the run ends as asked or by a signal.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ErrorOutput.h"
#include "ProgramProcessSupport.h"
#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/StringFormat.h"

namespace launchertest {
namespace {

struct HeldWrite {
  const char* name;
  int heldSeconds;  // how long the write is held
  int boundSeconds; // TRIVOLAN_FLUSH_BOUND_SECONDS
  bool placed;      // the write came back within the bound: the picture is on its name
  bool signalled;   // SIGTERM once the write is held
};

void PrintTo(const HeldWrite& c, std::ostream* os) { *os << c.name; }

struct HeldWriteRun {
  int status = -1;
  std::string said;
  std::string held;
  std::vector<fs::path> pictures;  // visible files in the pictures folder
  std::vector<fs::path> kept;      // visible files in the temporary folders
  std::vector<std::string> left;   // what the run left of its own
};

HeldWriteRun runHeld(const std::string& name, int heldSeconds, int boundSeconds, bool signalled = false) {
  HeldWriteRun run;
  const fs::path shim = testenv::buildDir() / "launcher" / "standin" / "libheldflush.so";
  const ProgramFolders folders("held-write-" + name);
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const fs::path request = folders.root / "request.plist";
  if (!writeRequest(request, folders, {.format = 0, .source = 1, .resolution = 150})) return run;
  const fs::path held = folders.root / "held";
  const fs::path runtime = privateFolder(folders.root);
  std::vector<std::string> env = programEnvironment(folders, temp, roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1));
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "LD_PRELOAD=" + shim.string(),
                         "HELDFLUSH_FOLDER=" + folders.pictures.string(), "HELDFLUSH_REPORT=" + held.string(),
                         "HELDFLUSH_WRITES=1", "HELDFLUSH_COUNT=1", "HELDFLUSH_SECONDS=" + std::to_string(heldSeconds),
                         "TRIVOLAN_FLUSH_BOUND_SECONDS=" + std::to_string(boundSeconds),
                         "TRIVOLAN_END_BOUND_SECONDS=" + std::to_string(boundSeconds + 60),
                         std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"});
  const pid_t pid = startShippedProgram({"--request", request.string()}, env, folders.root / "program.log");
  if (pid <= 0) return run;
  if (signalled) {
    for (int round = 0; round < 12000 && !fs::exists(held); ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, SIGTERM);
  }
  // Bounded far below the write's hold past the bound: a run whose end waits for it is killed.
  run.status = exitStatusOf(pid, std::chrono::seconds(150));
  run.said = testenv::readFile(folders.root / "program.log");
  run.held = testenv::readFile(held);
  for (const auto& e : fs::directory_iterator(folders.pictures))
    if (e.path().filename().string().rfind('.', 0) != 0) run.pictures.push_back(e.path());
  // The temporary folders the run may work in: the system's, and the settings folder's own.
  std::error_code ec;
  for (const fs::path& folder : {temp, folders.config / "trivolan" / "temp"})
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().filename().string().rfind('.', 0) != 0 && it->is_regular_file()) run.kept.push_back(it->path());
  run.left = whatTheRunLeft(folders, temp, runtime);
  return run;
}

class ShippedProgramHeldWrite : public ::testing::TestWithParam<HeldWrite> {};

TEST_P(ShippedProgramHeldWrite, APictureHeldInItsWriteIsPlacedOrKeptAndNamed) {
  const HeldWrite& c = GetParam();
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  ASSERT_TRUE(fs::exists(testenv::buildDir() / "launcher" / "standin" / "libheldflush.so"));
  const HeldWriteRun run = runHeld(c.name, c.heldSeconds, c.boundSeconds, c.signalled);
  ASSERT_EQ(run.held.rfind("held-write ", 0), 0u) << "no write was held\n" << run.said;
  EXPECT_EQ(run.left, std::vector<std::string>{}) << "the lock, the socket or a working folder was left";
  if (c.placed) {
    EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitSaved) << "(-1: it crashed or did not end)\n" << run.said;
    ASSERT_EQ(run.pictures.size(), 1u) << run.said;
    EXPECT_TRUE(readSavedImage(run.pictures[0]).ok) << run.pictures[0] << " is not whole";
    EXPECT_EQ(run.kept, std::vector<fs::path>{}) << run.said;
    EXPECT_EQ(run.said.find("could not be saved"), std::string::npos) << run.said;
    return;
  }
  EXPECT_EQ(run.status, c.signalled ? Zorvik_AppDelegate::kExitSignalBase + SIGTERM : Zorvik_AppDelegate::kExitFailed)
      << "(-1: it crashed or did not end)\n" << run.said;
  EXPECT_EQ(run.pictures, std::vector<fs::path>{}) << "the write was never let go";
  // The picture's bytes, whole, beside the run's working folder (which is gone), under a visible
  // name, and said once with that name.
  ASSERT_EQ(run.kept.size(), 1u) << run.said;
  const SavedImage kept = readSavedImage(run.kept[0]);
  EXPECT_TRUE(kept.ok) << run.kept[0] << " is not whole";
  EXPECT_DOUBLE_EQ(kept.dpiX, 150);
  const std::string picture = run.kept[0].filename().string().substr(0, run.kept[0].filename().string().find('.')) + ".jpg";
  const std::string said = fnd::formatString(
      fnd::Bundle::main().localizedString("PVTO_NOTICE_NOT_SAVED_KEPT", "", "PictavoTrivo"), {picture, run.kept[0].string()});
  EXPECT_EQ(occurrences(run.said, said), 1u) << run.said;

  // The same scan with nothing held: the picture kept is the picture it saves, pixel for pixel.
  const HeldWriteRun clean = runHeld(std::string(c.name) + "-clean", 0, c.boundSeconds);
  ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.said;
  ASSERT_EQ(clean.pictures.size(), 1u);
  EXPECT_EQ(clean.pictures[0].filename().string(), picture);
  const SavedImage saved = readSavedImage(clean.pictures[0]);
  EXPECT_EQ(kept.width, saved.width);
  EXPECT_EQ(kept.height, saved.height);
  EXPECT_TRUE(kept.pixels == saved.pixels) << "the picture kept is not the picture scanned";
}

INSTANTIATE_TEST_SUITE_P(Writes, ShippedProgramHeldWrite,
                         ::testing::Values(HeldWrite{"BackWithinTheBound", 3, 30, true, false},
                                           HeldWrite{"HeldPastTheBound", 3600, 5, false, false},
                                           // The signal's ending keeps the picture's bytes as well.
                                           HeldWrite{"HeldPastTheBoundSignalled", 3600, 5, false, true}),
                         [](const ::testing::TestParamInfo<HeldWrite>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
