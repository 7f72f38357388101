// A run stuck after a signal on a save folder that stopped answering (its picture held in its
// flush, every rename there never coming back): the watchdog's ending removes what the run made
// elsewhere first, each step within its bound, and says in one line which picture could not be
// kept and where its bytes are. The program is this test binary run again with the helper below,
// which runs the program as its own main does.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProcessSupport.h"
#include "TakenName.h"
#include "foundation/Bundle.h"
#include "foundation/NoReplaceRename.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "TestFiles.h"
#include "foundation/StringFormat.h"
#include "imageio/AtomicFile.h"
#include "kit/Application.h"
#include "launcher/SignalEnding.h"

namespace launchertest {
namespace {

// The shortened bounds of the tests: a flush counts as work for 5 s, the end's for 20 s.
constexpr const char* kHungShortFlush = "TRIVOLAN_FLUSH_BOUND_SECONDS=5";
constexpr const char* kHungShortEnd = "TRIVOLAN_END_BOUND_SECONDS=20";
// The picture's format for the helper ("SaveFileFormat").
constexpr const char* kFormat = "TRIVOLAN_PROCESS_HUNG_FORMAT";
// "1": renames onto a visible name in the save folder hang too (else only the flush).
constexpr const char* kRenamesHang = "TRIVOLAN_PROCESS_HUNG_RENAMES";
// "1": Close is pressed as the flush is held.
constexpr const char* kClosePressed = "TRIVOLAN_PROCESS_HUNG_CLOSE";
// How many seconds the flush is held (else longer than any bound of the program).
constexpr const char* kHeldSeconds = "TRIVOLAN_PROCESS_HUNG_SECONDS";
// The sheets of the request: only the first flush is held; every other flush goes through.
constexpr const char* kFirstOnly = "TRIVOLAN_PROCESS_HUNG_FIRST_OF";

// Nothing comes back for this long: longer than any bound of the program.
constexpr auto kHungFor = std::chrono::minutes(10);

class ProgramHungFolder : public ProgramHelperTest {};

bool environmentSays(const char* name) { return std::getenv(name) && std::string(std::getenv(name)) == "1"; }

// The helper: a one-sheet feeder request saved in the pictures folder, run as the program's main
// runs it, its save folder hung: the picture's flush (and, when asked, every rename onto a visible
// name there) never comes back. It says "held" when the flush is held and ends with the program's
// status.
TEST_F(ProgramHungFolder, SavesIntoAHungFolder) {
  const fs::path pictures = std::getenv(kPictures);
  const bool close = environmentSays(kClosePressed);
  const std::chrono::seconds held =
      std::getenv(kHeldSeconds) ? std::chrono::seconds(std::atoi(std::getenv(kHeldSeconds)))
                                : std::chrono::duration_cast<std::chrono::seconds>(kHungFor);
  const std::size_t sheets = std::getenv(kFirstOnly) ? std::size_t(std::atoi(std::getenv(kFirstOnly))) : 0;
  const bool firstOnly = sheets > 0;
  auto heldOne = std::make_shared<std::atomic<bool>>(false);
  imageio::setSyncWatcher([this, pictures, close, held, sheets, firstOnly, heldOne](const char* step, const std::string& path) {
    if (std::string(step) != "flushing" || fs::path(path).parent_path() != pictures) return;
    if (firstOnly && heldOne->exchange(true)) return;
    say("held");
    if (close) fnd::RunLoop::performOnMainThread([this] { delegate->closeRequest(); }, fnd::kCommonModes);
    if (!firstOnly) {
      std::this_thread::sleep_for(held);
    } else {
      // From the held picture on its name to the last sheet's, the save keeps moving elsewhere
      // (bytes written into another working file now and then): a wait for the whole save to stop
      // moving never ends meanwhile, only a wait that follows its own picture does.
      const auto until = std::chrono::steady_clock::now() + held;
      while (std::chrono::steady_clock::now() < until) {
        const std::size_t placed = picturesIn(pictures);
        if (placed > 0 && placed < sheets) imageio::noteBytesWritten(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    say("released");
  });
  // A rename onto a picture's visible name hangs; the one to its whole working name is let by (it
  // comes only once the flush that the test holds is back).
  const auto hangs = [](const char* to) {
    const std::string name = to;
    return name.size() < 6 || name.compare(name.size() - 6, 6, ".whole") != 0;
  };
  fnd::NoReplaceCalls calls;
  calls.renameat2 = [hangs](int, const char*, int, const char* to, unsigned) {
    if (hangs(to)) std::this_thread::sleep_for(kHungFor);
    errno = EINVAL;
    return -1;
  };
  calls.linkat = [hangs](int fromDir, const char* from, int toDir, const char* to, int flags) {
    if (hangs(to)) std::this_thread::sleep_for(kHungFor);
    return ::linkat(fromDir, from, toDir, to, flags);
  };
  if (environmentSays(kRenamesHang)) fnd::setNoReplaceCalls(std::move(calls));
  // As the program's main hands its ending over: no lock nor socket here, only the working
  // folder.
  runFeederRequest(pictures, std::atoi(std::getenv(kFormat)), 150,
                   [this] { delegate->endStuck([] {}, [] { fnd::RunTempFolder::remove(); }); });
}

class ProgramHungFolderEndings : public ::testing::Test {};

// SIGTERM while the picture's flush is held in a hung save folder, for a JPEG and a TIFF: the run
// ends with the signal's status, its working folder is gone, and one line says the picture could
// not be put in place and names the hidden file that holds its bytes, which is whole and still
// there.
TEST_F(ProgramHungFolderEndings, TheRunsOwnFoldersGoAndThePictureNotKeptIsSaid) {
  for (const int format : {0, 1}) {
    SCOPED_TRACE(format == 0 ? "JPEG" : "TIFF");
    const ProgramFolders folders(std::string("hung-folder-") + std::to_string(format));
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1);
    Program run(folders, temp, devices, -1, "ProgramHungFolder.SavesIntoAHungFolder",
                {std::string(kFormat) + "=" + std::to_string(format), std::string(kRenamesHang) + "=1",
                 kHungShortFlush, kHungShortEnd});
    ASSERT_TRUE(run.started());
    for (int round = 0; round < 12000 && !run.reached("held"); ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(run.reached("held")) << "the save was never held";
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), Zorvik_AppDelegate::kExitSignalBase + SIGTERM) << "(-1: it crashed or did not end)";
    EXPECT_EQ(leftovers(temp), std::vector<std::string>{}) << "the run's working folder was left";
    std::vector<fs::path> hidden;
    for (const auto& e : fs::directory_iterator(folders.pictures)) hidden.push_back(e.path());
    ASSERT_EQ(hidden.size(), 1u) << "the picture's bytes, and nothing else";
    const std::string name = targetOfPart(hidden[0]).filename().string();
    const std::string said =
        "trivolan: " + fnd::formatString(fnd::Bundle::main().localizedString("PVTO_NOTICE_NOT_PLACED", "", "PictavoTrivo"),
                                         {name, hidden[0].string()});
    const std::string output = run.output();
    const std::size_t at = output.find(said);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(said, at + 1), std::string::npos) << "said more than once: " << output;
  }
}

struct HeldFlushCase {
  const char* name;
  int format;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
  bool close;  // Close pressed as the flush is held
};

void PrintTo(const HeldFlushCase& c, std::ostream* os) { *os << c.name; }

// `count` pictures in the pictures folder, each read back whole; no hidden working file left
// there nor in `temp`; none called lost in `output`.
void expectSavedWholeAndNothingLeft(const ProgramFolders& folders, const fs::path& temp, std::size_t count,
                                    const std::string& output, const char* notSaved) {
  EXPECT_EQ(picturesIn(folders.pictures), count) << notSaved;
  for (const auto& e : fs::directory_iterator(folders.pictures))
    EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path() << " is not whole";
  EXPECT_EQ(leftovers(folders.pictures), std::vector<std::string>{}) << "a hidden working file was left";
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
  EXPECT_EQ(output.find("could not be saved"), std::string::npos) << output;
}

class ProgramHeldFlush : public ::testing::TestWithParam<HeldFlushCase> {};

// A flush held past its bound (shortened to 5 s) with no signal: once the bound has passed, the
// picture written whole is on its name while its flush is still held, and counts as saved
// (status 0, no message of a picture lost); its writer, should it come back, keeps that placing;
// no hidden working file is left; whether the run ends as the scan's end closes it or in a Close
// pressed meanwhile.
TEST_P(ProgramHeldFlush, APictureWrittenWholeIsSavedWhenItsFlushDoesNotComeBack) {
  const HeldFlushCase& c = GetParam();
  const ProgramFolders folders(std::string("held-flush-") + c.name);
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1);
  Program run(folders, temp, devices, -1, "ProgramHungFolder.SavesIntoAHungFolder",
              {std::string(kFormat) + "=" + std::to_string(c.format), std::string(kClosePressed) + (c.close ? "=1" : "=0"),
               std::string(kHeldSeconds) + "=25", kHungShortFlush, kHungShortEnd});
  ASSERT_TRUE(run.started());
  // Seen on its name before the flush is let go.
  bool placedWhileHeld = false;
  for (int round = 0; round < 12000; ++round) {
    const bool released = run.reached("released");
    if (!released && run.reached("held") && picturesIn(folders.pictures) == 1) {
      placedWhileHeld = true;
      break;
    }
    if (released || run.reached("ended")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(placedWhileHeld) << "the picture written whole stayed hidden while its flush was held";
  EXPECT_EQ(run.wait(), Zorvik_AppDelegate::kExitSaved) << "(-1: it crashed or did not end)\n" << run.output();
  ASSERT_TRUE(run.reached("held")) << "the save was never held";
  expectSavedWholeAndNothingLeft(folders, temp, 1u, run.output(), "the picture written whole was not put on its name");
}

INSTANTIATE_TEST_SUITE_P(Roads, ProgramHeldFlush,
                         ::testing::Values(HeldFlushCase{"Jpeg", 0, false}, HeldFlushCase{"Tiff", 1, false},
                                           HeldFlushCase{"LargeTiff", 2, false}, HeldFlushCase{"JpegClosed", 0, true},
                                           HeldFlushCase{"TiffClosed", 1, true},
                                           HeldFlushCase{"LargeTiffClosed", 2, true}),
                         [](const ::testing::TestParamInfo<HeldFlushCase>& info) { return std::string(info.param.name); });

struct HeldFlushFormat {
  const char* name;
  int format;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
};

void PrintTo(const HeldFlushFormat& c, std::ostream* os) { *os << c.name; }

class ProgramHeldFlushSheets : public ::testing::TestWithParam<HeldFlushFormat> {};

// A three-sheet feeder request, every picture's flush held far past its bound (shortened to 5 s):
// a held flush never holds the next sheet (a JPEG's pass, a TIFF's close). Each sheet is scanned
// and put on its name at the bound while the flushes before it are still held, none is called
// lost, and the status says every sheet was saved.
TEST_P(ProgramHeldFlushSheets, EverySheetIsSavedWhileTheFlushesBeforeItAreHeld) {
  const HeldFlushFormat& c = GetParam();
  const ProgramFolders folders(std::string("held-flush-sheets-") + c.name);
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 3);
  Program run(folders, temp, devices, -1, "ProgramHungFolder.SavesIntoAHungFolder",
              {std::string(kFormat) + "=" + std::to_string(c.format), std::string(kClosePressed) + "=0",
               std::string(kHeldSeconds) + "=600", kHungShortFlush, kHungShortEnd});
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.wait(), Zorvik_AppDelegate::kExitSaved) << "(-1: it crashed or did not end)\n" << run.output();
  EXPECT_FALSE(run.reached("released")) << "a flush came back: nothing was held past its bound";
  expectSavedWholeAndNothingLeft(folders, temp, 3u, run.output(), "a sheet was not saved");
}

INSTANTIATE_TEST_SUITE_P(Formats, ProgramHeldFlushSheets,
                         ::testing::Values(HeldFlushFormat{"Jpeg", 0}, HeldFlushFormat{"Tiff", 1},
                                           HeldFlushFormat{"LargeTiff", 2}),
                         [](const ::testing::TestParamInfo<HeldFlushFormat>& info) { return std::string(info.param.name); });

// A three-sheet feeder request, only the first picture's flush held far past its bound (shortened to
// 5 s): the first picture is put on its name at the bound; each later sheet, its own flush back at
// once, is counted saved as soon as its own picture is on its name, without waiting for the held
// flush or for the save to stop moving. The run ends with all three saved while the first flush is
// still held, none is called lost, and the status says every sheet was saved.
TEST(ProgramHeldFirstFlush, LaterSheetsAreSavedWhileTheFirstFlushIsHeld) {
  const ProgramFolders folders("held-first-flush");
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 3);
  Program run(folders, temp, devices, -1, "ProgramHungFolder.SavesIntoAHungFolder",
              {std::string(kFormat) + "=0", std::string(kClosePressed) + "=0", std::string(kHeldSeconds) + "=120",
               std::string(kFirstOnly) + "=3", kHungShortFlush, kHungShortEnd});
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.wait(), Zorvik_AppDelegate::kExitSaved) << "(-1: it crashed or did not end)\n" << run.output();
  ASSERT_TRUE(run.reached("held")) << "the first flush was never held";
  EXPECT_FALSE(run.reached("released")) << "a later sheet waited for the held flush to come back\n" << run.output();
  expectSavedWholeAndNothingLeft(folders, temp, 3u, run.output(), "a sheet was not saved");
}

// The shipped program on a save folder whose flushes never come back, from outside the program
// (standin/HeldFlush.cpp, preloaded: a network share whose server stalls holds them in the
// kernel), with the flush bound shortened to 5 s.
struct HeldFlushRun {
  const char* name;
  int format;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
  int sheets;
  bool signal;  // SIGTERM once the first flush is held
  int status;
};

void PrintTo(const HeldFlushRun& c, std::ostream* os) { *os << c.name; }

class ShippedProgramHeldFlush : public ::testing::TestWithParam<HeldFlushRun> {};

// Every picture is put on its name at the bound; then the request's end, signal or not, finishes
// with the flushes still held (left to the system), with the status that tells what was saved, the
// lock, the socket and the working folders gone, and no working file left in the save folder.
TEST_P(ShippedProgramHeldFlush, TheEndDoesNotWaitForAFlushThatNeverComesBack) {
  const HeldFlushRun& c = GetParam();
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const fs::path shim = testenv::buildDir() / "launcher" / "standin" / "libheldflush.so";
  ASSERT_TRUE(fs::exists(shim)) << shim;
  const ProgramFolders folders(std::string("shipped-held-flush-") + c.name);
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const fs::path request = folders.root / "request.plist";
  ASSERT_TRUE(writeRequest(request, folders, {.format = c.format, .source = 1, .resolution = 150}));
  const fs::path held = folders.root / "held";
  const fs::path runtime = privateFolder(folders.root);
  std::vector<std::string> env =
      programEnvironment(folders, temp, roadScannerAloneWithPages("Vantrel TS-500 Virtual", c.sheets));
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.insert(env.end(), {"XDG_RUNTIME_DIR=" + runtime.string(), "LD_PRELOAD=" + shim.string(),
                         "HELDFLUSH_FOLDER=" + folders.pictures.string(), "HELDFLUSH_REPORT=" + held.string(),
                         "HELDFLUSH_SECONDS=3600", kHungShortFlush, kHungShortEnd,
                         // The preloaded library comes before the sanitizer's runtime, where a
                         // sanitizer build has one.
                         std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"});
  const pid_t pid = startShippedProgram({"--request", request.string()}, env, folders.root / "program.log");
  ASSERT_GT(pid, 0);
  if (c.signal) {
    for (int round = 0; round < 12000 && !fs::exists(held); ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(held)) << "no flush was held";
    ::kill(pid, SIGTERM);
  }
  // Bounded far below the flushes' hold: a run whose end waits for them is killed and fails here.
  EXPECT_EQ(exitStatusOf(pid, std::chrono::seconds(150)), c.status)
      << "(-1: it crashed or did not end)\n" << testenv::readFile(folders.root / "program.log");
  EXPECT_TRUE(fs::exists(held)) << "no flush was held";
  const std::size_t saved = c.signal && c.sheets > 1 ? 1u : std::size_t(c.sheets);
  EXPECT_EQ(picturesIn(folders.pictures), saved);
  for (const auto& e : fs::directory_iterator(folders.pictures))
    EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path() << " is not whole";
  EXPECT_EQ(leftovers(folders.pictures), std::vector<std::string>{}) << "a working file was left";
  EXPECT_EQ(whatTheRunLeft(folders, temp, runtime), std::vector<std::string>{})
      << "the lock, the socket or a working folder was left";
  EXPECT_EQ(testenv::readFile(folders.root / "program.log").find("could not be saved"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ShippedProgramHeldFlush,
    ::testing::Values(HeldFlushRun{"OneSheet", 0, 1, false, Zorvik_AppDelegate::kExitSaved},
                      HeldFlushRun{"ThreeSheets", 0, 3, false, Zorvik_AppDelegate::kExitSaved},
                      // Every image asked for was saved before the end: the signal changes nothing.
                      HeldFlushRun{"OneSheetSignalled", 0, 1, true, Zorvik_AppDelegate::kExitSaved},
                      // The sheets after the first are never scanned: the request was cut.
                      HeldFlushRun{"ThreeSheetsSignalled", 0, 3, true, Zorvik_AppDelegate::kExitSignalBase + SIGTERM},
                      // A TIFF's close leaves its flush to a worker: neither the end nor a signal's
                      // end waits for it.
                      HeldFlushRun{"TiffOneSheet", 1, 1, false, Zorvik_AppDelegate::kExitSaved},
                      HeldFlushRun{"TiffThreeSheets", 1, 3, false, Zorvik_AppDelegate::kExitSaved},
                      HeldFlushRun{"TiffOneSheetSignalled", 1, 1, true, Zorvik_AppDelegate::kExitSaved},
                      HeldFlushRun{"TiffThreeSheetsSignalled", 1, 3, true, Zorvik_AppDelegate::kExitSignalBase + SIGTERM},
                      HeldFlushRun{"LargeTiffOneSheet", 2, 1, false, Zorvik_AppDelegate::kExitSaved},
                      HeldFlushRun{"LargeTiffOneSheetSignalled", 2, 1, true, Zorvik_AppDelegate::kExitSaved}),
    [](const ::testing::TestParamInfo<HeldFlushRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
