// The shipped program on a save folder whose file system stops answering in the middle of a final
// JPEG (standin/HeldFlush.cpp, preloaded, holding the first write of a file there, as a network
// share whose server stalls holds it in the kernel), with the flush bound shortened. A write that
// comes back within the bound costs nothing; one held past it ends the run with the picture named,
// its bytes kept whole under a visible name beside the run's working folder, and status 1: never
// a run that waits for ever, nor one that removes the picture's only bytes with its working folder,
// whether the run ends as asked or by a signal. A TIFF held in its rows or at its end (its
// directory, written as the file is closed) in the save folder, whether written by its encoder or
// strip by strip, and a JPEG's working file held in the temporary folder, end within the bound
// too: the picture, its rows held with the call, named lost once with its folder and the cause,
// status 1.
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

// Where the held write is: the picture's own file in the save folder (a JPEG's final file, a
// TIFF's rows, a row block past the file's first half, a TIFF's directory written last), or its
// working TIFF in the temporary folder.
enum class HeldIn { SaveFolder, SaveFolderRows, SaveFolderFileEnd, TemporaryFolder };
// What becomes of the picture: on its name (the write came back within the bound), its bytes kept
// under a visible name beside the run's working folder, or lost with its rows and named with its
// folder and cause.
enum class Outcome { Placed, Kept, Lost };

struct HeldWrite {
  const char* name;
  int heldSeconds;  // how long the write is held
  int boundSeconds; // TRIVOLAN_FLUSH_BOUND_SECONDS
  Outcome outcome;
  bool signalled;   // SIGTERM once the write is held
  int format = 0;   // the request's "SaveFileFormat": 0 JPEG, 1 TIFF, 2 TIFF strip by strip
  HeldIn in = HeldIn::SaveFolder;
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

// With `past` > 0 only a write reaching past the file's first `past` bytes is held.
HeldWriteRun runHeld(const std::string& name, int heldSeconds, int boundSeconds, bool signalled = false,
                     int format = 0, HeldIn in = HeldIn::SaveFolder, std::uintmax_t past = 0) {
  HeldWriteRun run;
  const fs::path shim = testenv::buildDir() / "launcher" / "standin" / "libheldflush.so";
  const ProgramFolders folders("held-write-" + name);
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const fs::path request = folders.root / "request.plist";
  if (!writeRequest(request, folders, {.format = format, .source = 1, .resolution = 150})) return run;
  const fs::path held = folders.root / "held";
  const fs::path runtime = privateFolder(folders.root);
  std::vector<std::string> env = programEnvironment(folders, temp, roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1));
  const char* asan = std::getenv("ASAN_OPTIONS");
  const bool inTemp = in == HeldIn::TemporaryFolder;
  env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "LD_PRELOAD=" + shim.string(),
                         "HELDFLUSH_FOLDER=" + (inTemp ? folders.root : folders.pictures).string(), "HELDFLUSH_REPORT=" + held.string(),
                         "HELDFLUSH_WRITES=1", "HELDFLUSH_COUNT=1", "HELDFLUSH_SECONDS=" + std::to_string(heldSeconds),
                         "TRIVOLAN_FLUSH_BOUND_SECONDS=" + std::to_string(boundSeconds),
                         "TRIVOLAN_END_BOUND_SECONDS=" + std::to_string(boundSeconds + 60),
                         std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"});
  // The working TIFF of the run's own folder, in whichever temporary folder it works, and nothing
  // else there.
  if (inTemp) env.insert(env.end(), {"HELDFLUSH_DEEP=1", "HELDFLUSH_NAME=PVTO_tmpTF"});
  if (past > 0) env.push_back("HELDFLUSH_WRITES_PAST=" + std::to_string(past));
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
  // The same scan with nothing held: what the picture is, pixel for pixel, and its file's size.
  const HeldWriteRun clean = runHeld(std::string(c.name) + "-clean", 0, c.boundSeconds, false, c.format);
  ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.said;
  ASSERT_EQ(clean.pictures.size(), 1u);
  const std::string picture = clean.pictures[0].filename().string();
  const SavedImage saved = readSavedImage(clean.pictures[0]);
  // A file's end: only a write reaching into its last bytes (a TIFF's directory) is held; its
  // rows: only one reaching past its first half.
  const std::uintmax_t size = fs::file_size(clean.pictures[0]);
  const std::uintmax_t past = c.in == HeldIn::SaveFolderFileEnd ? size - 8 : c.in == HeldIn::SaveFolderRows ? size / 2 : 0;

  const HeldWriteRun run = runHeld(c.name, c.heldSeconds, c.boundSeconds, c.signalled, c.format, c.in, past);
  ASSERT_EQ(run.held.rfind("held-write ", 0), 0u) << "no write was held\n" << run.said;
  EXPECT_EQ(run.left, std::vector<std::string>{}) << "the lock, the socket or a working folder was left";
  if (c.outcome == Outcome::Placed) {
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
  if (c.outcome == Outcome::Lost) {
    // Its rows held with the call: nothing of it to keep. Named with its folder and the cause.
    const std::string cause = fnd::Bundle::main().localizedString("PVTO_CAUSE_STOPPED_ANSWERING", "", "PictavoTrivo");
    // Once: the held line names it, and nothing of the ending names it again.
    EXPECT_EQ(occurrences(run.said, picture), 1u) << run.said;
    EXPECT_GE(occurrences(run.said, "(" + cause + ")"), 1u) << run.said;
    const std::string heldFile = run.held.substr(std::string("held-write ").size(), run.held.find('\n') - 11);
    const fs::path heldFolder = c.in == HeldIn::TemporaryFolder ? fs::path(heldFile).parent_path().parent_path()
                                                                : fs::path(heldFile).parent_path();
    EXPECT_GE(occurrences(run.said, "“" + heldFolder.string() + "”"), 1u) << run.said;
    return;
  }
  // The picture's bytes, whole, beside the run's working folder (which is gone), under a visible
  // name, and said once with that name.
  ASSERT_EQ(run.kept.size(), 1u) << run.said;
  const SavedImage kept = readSavedImage(run.kept[0]);
  EXPECT_TRUE(kept.ok) << run.kept[0] << " is not whole";
  EXPECT_DOUBLE_EQ(kept.dpiX, 150);
  EXPECT_EQ(run.kept[0].filename().string().substr(0, run.kept[0].filename().string().find('.')) + ".jpg", picture);
  const std::string said = fnd::formatString(
      fnd::Bundle::main().localizedString("PVTO_NOTICE_NOT_SAVED_KEPT", "", "PictavoTrivo"), {picture, run.kept[0].string()});
  EXPECT_EQ(occurrences(run.said, said), 1u) << run.said;
  // The picture kept is the picture the scan saves, pixel for pixel.
  EXPECT_EQ(kept.width, saved.width);
  EXPECT_EQ(kept.height, saved.height);
  EXPECT_TRUE(kept.pixels == saved.pixels) << "the picture kept is not the picture scanned";
}

INSTANTIATE_TEST_SUITE_P(Writes, ShippedProgramHeldWrite,
                         ::testing::Values(HeldWrite{"BackWithinTheBound", 3, 30, Outcome::Placed, false},
                                           HeldWrite{"HeldPastTheBound", 3600, 5, Outcome::Kept, false},
                                           // The signal's ending keeps the picture's bytes as well.
                                           HeldWrite{"HeldPastTheBoundSignalled", 3600, 5, Outcome::Kept, true},
                                           // A TIFF is written straight into the save folder: held
                                           // in its rows or at its end (its directory, written as
                                           // the file is closed), it is lost with its rows.
                                           HeldWrite{"TiffRowsHeldPastTheBound", 3600, 5, Outcome::Lost, false, 1},
                                           HeldWrite{"TiffEndHeldPastTheBound", 3600, 5, Outcome::Lost, false, 1,
                                                     HeldIn::SaveFolderFileEnd},
                                           HeldWrite{"TiffBackWithinTheBound", 3, 30, Outcome::Placed, false, 1},
                                           // The strip-wise TIFF ("SaveFileFormat" 2, whatever
                                           // the picture's size), written on its feeder's thread.
                                           HeldWrite{"StripTiffRowsHeldPastTheBound", 3600, 5, Outcome::Lost, false, 2,
                                                     HeldIn::SaveFolderRows},
                                           HeldWrite{"StripTiffEndHeldPastTheBound", 3600, 5, Outcome::Lost, false, 2,
                                                     HeldIn::SaveFolderFileEnd},
                                           HeldWrite{"StripTiffBackWithinTheBound", 3, 30, Outcome::Placed, false, 2},
                                           // The working TIFF of a JPEG, in the temporary folder.
                                           HeldWrite{"WorkingFileHeldPastTheBound", 3600, 5, Outcome::Lost, false, 0,
                                                     HeldIn::TemporaryFolder}),
                         [](const ::testing::TestParamInfo<HeldWrite>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
