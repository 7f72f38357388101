// How the real program ends on a signal where two ways of ending meet: the signal at the moment a
// feeder sheet is put in place (the scan's own end asks for the close too), a signal while a
// picture's flush to a slow disk goes on, and one while a save is stuck; and a start with no
// display to open. Each program is the shipped one, or this test binary run again with one of
// the helpers below, which runs the program as its own main does and holds its save where asked.
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "IdentifiedPicture.h"
#include "TakenName.h"
#include "ProgramProcessSupport.h"
#include "TestFiles.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"
#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"
#include "kit/Application.h"
#include "launcher/SignalEnding.h"

namespace launchertest {
namespace {

// Where the helper holds its picture's save ("flushing": in the flush to the disk; "written":
// written whole, before its flush, doing nothing), and for how many seconds.
constexpr const char* kHoldAt = "TRIVOLAN_PROCESS_HOLD_AT";
constexpr const char* kHoldSeconds = "TRIVOLAN_PROCESS_HOLD_SECONDS";
// With "1", another program takes the picture's name as the hold begins.
constexpr const char* kHoldTakes = "TRIVOLAN_PROCESS_HOLD_TAKES";
// The end's bound with nothing saved, shortened from a minute so that a stuck run ends sooner.
constexpr const char* kShortEnd = "TRIVOLAN_END_BOUND_SECONDS=20";

// The feeder scanner of the shipped device file alone with `sheets` sheets, `lineDelay` s a row.
std::string feederWithSheets(int sheets, double lineDelay) {
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", sheets);
  const auto read = fnd::PropertyList::readFile(devices);
  EXPECT_TRUE(read.ok());
  fnd::Array list = read.value->toDictionary().array("Devices");
  setInEveryDevice(list, "Behaviour", "LineDelay", fnd::Value(lineDelay));
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", list}}), devices));
  return devices;
}

// Every picture in the folder reads back whole.
void expectWholePictures(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().rfind('.', 0) != 0) {
      EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path() << " is not whole";
    }
  }
}

class ProgramSignal : public ProgramHelperTest {};

// The helper: a one-sheet feeder request saved in the pictures folder, run as the program's main
// runs it (the signals' watchdog with its watch on the save), its save held where the starter
// asked. It says "held" when the hold begins and ends with the status the program's main returns.
TEST_F(ProgramSignal, HoldsItsSave) {
  const fs::path pictures = std::getenv(kPictures);
  const std::string at = std::getenv(kHoldAt);
  const int seconds = std::atoi(std::getenv(kHoldSeconds));
  const bool takes = std::getenv(kHoldTakes) && std::string(std::getenv(kHoldTakes)) == "1";
  imageio::setSyncWatcher([this, pictures, at, seconds, takes](const char* step, const std::string& path) {
    if (at != step || fs::path(path).parent_path() != pictures) return;
    if (takes) std::ofstream(targetOfPart(path)) << kOtherProgramsFile;
    say("held");
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
  });
  runFeederRequest(pictures, 0, 300, [this] {
    delegate->endUnanswered();
    fnd::RunTempFolder::remove();
  });
}

class ProgramSignalEndings : public ::testing::Test {};

// The helper run with its save held at `at` for `seconds`, SIGTERM sent once the hold began: the
// program ends with `status`, the picture whose rows were all in is whole on its name, and no
// partial file nor working folder is left. With `taken`, another program's file took the
// picture's name as the hold began: the picture is whole under the next number, the other file
// as it was, and the error output says where the picture went. `environment`: more for the helper
// ("NAME=value").
void expectTheHeldSaveKept(const char* at, int seconds, int status, bool taken = false,
                           const std::vector<std::string>& environment = {}) {
  SCOPED_TRACE(std::string("held at ") + at + " for " + std::to_string(seconds) + " s" + (taken ? ", name taken" : ""));
  const ProgramFolders folders(std::string("signal-hold-") + at + (taken ? "-taken" : ""));
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  std::vector<std::string> env{std::string(kHoldAt) + "=" + at, std::string(kHoldSeconds) + "=" + std::to_string(seconds),
                               std::string(kHoldTakes) + "=" + (taken ? "1" : "0")};
  env.insert(env.end(), environment.begin(), environment.end());
  Program run(folders, temp, feederWithSheets(1, 0), -1, "ProgramSignal.HoldsItsSave", env);
  ASSERT_TRUE(run.started());
  for (int round = 0; round < 12000 && !run.reached("held"); ++round)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(run.reached("held")) << "the save was never held";
  run.signal(SIGTERM);
  EXPECT_EQ(run.wait(), status) << "(-1: it crashed or did not end)";
  if (taken) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folders.pictures))
      if (e.path().filename().string().rfind('.', 0) != 0) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u) << "the other file and the picture under the next number";
    const std::string first = files[0].filename().string(), next = files[1].filename().string();
    EXPECT_EQ(first.substr(first.size() - 9), "_0001.jpg");
    EXPECT_EQ(next, first.substr(0, first.size() - 9) + "_0002.jpg");
    EXPECT_EQ(testenv::readFile(files[0]), kOtherProgramsFile) << "the other file is untouched";
    EXPECT_TRUE(readSavedImage(files[1]).ok) << files[1] << " is not whole";
    EXPECT_TRUE(independentlyWhole(files[1])) << files[1] << " is not whole";
    const std::string said = "trivolan: " + fnd::formatString(fnd::Bundle::main().localizedString(
                                                                  "PVTO_NOTICE_RENAMED", "", "PictavoTrivo"),
                                                              {first, next});
    EXPECT_NE(run.output().find(said), std::string::npos) << run.output();
  } else {
    EXPECT_EQ(picturesIn(folders.pictures), 1u) << "the picture whose rows were all in was lost";
    expectWholePictures(folders.pictures);
  }
  EXPECT_EQ(leftovers(folders.pictures), std::vector<std::string>{}) << "a partial file was left";
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
}

// A flush that goes on after SIGTERM (a slow disk) for twice the end's bound (shortened here to
// 20 s) is work, not a stuck run: the watchdog waits for it as long as it goes on, and the picture
// is saved. Every image the request asked for is then saved as asked, which its status says.
TEST_F(ProgramSignalEndings, ASaveInItsFlushIsWaitedForAndKept) {
  expectTheHeldSaveKept("flushing", 40, Zorvik_AppDelegate::kExitSaved, false, {kShortEnd});
}

// A flush that never ends (a save folder whose file system stopped answering) counts as work only
// for its bound (shortened here to 5 s): then the end's wait for the save puts the picture written
// whole on its name all the same (its flush left to the system) and the run ends; every image the
// request asked for is then saved, which its status says, signal or not.
class ProgramStuckFlush : public ::testing::Test {};

TEST_F(ProgramStuckFlush, AFlushHeldPastItsBoundEndsTheRunWithThePictureSaved) {
  expectTheHeldSaveKept("flushing", 600, Zorvik_AppDelegate::kExitSaved, false,
                        {"TRIVOLAN_FLUSH_BOUND_SECONDS=5", kShortEnd});
}

// A save stuck with every byte written but no flush begun, and nothing moving: the watchdog ends
// the run once neither the main loop nor the save has moved for its bound, and the picture,
// whole, is put on its name rather than removed.
TEST_F(ProgramSignalEndings, AStuckSaveWrittenWholeIsPutOnItsName) {
  expectTheHeldSaveKept("written", 600, Zorvik_AppDelegate::kExitSignalBase + SIGTERM, false, {kShortEnd});
}

// The same, with another program's file put at the picture's name while it is stuck: the ending
// puts the picture under the next number rather than removing it, and says so.
TEST_F(ProgramSignalEndings, AStuckSaveWhoseNameIsTakenGoesToTheNextNumber) {
  expectTheHeldSaveKept("written", 600, Zorvik_AppDelegate::kExitSignalBase + SIGTERM, true, {kShortEnd});
}

// Waits (bounded) until a file is renamed into `folder` (a picture put on its name).
bool waitForAPlacedFile(int watch, std::chrono::seconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  alignas(inotify_event) char buffer[4096];
  while (std::chrono::steady_clock::now() < until) {
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; n > 0 && at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_MOVED_TO) && event->len > 0 && event->name[0] != '.') return true;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
    if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// SIGTERM, SIGINT and SIGHUP the moment a sheet's picture is put on its name, in a one-sided and a
// two-sided feeder batch: the scan's own end and the signal both ask for the close, and the
// program closes once: it ends with the signal's status (no crash), the pictures saved are whole,
// and no working folder, partial file, lock or socket is left. TRIVOLAN_SIGNAL_ROUNDS runs each
// case more than once.
TEST_F(ProgramSignalEndings, ASignalAsASheetIsPutInPlaceClosesOnce) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const char* asked = std::getenv("TRIVOLAN_SIGNAL_ROUNDS");
  const int rounds = asked ? std::max(1, std::atoi(asked)) : 1;
  const std::string devices = feederWithSheets(3, 0.004);
  for (const int source : {1, 2})
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
      for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "source " << source << ", signal " << signal << ", round " << round);
        const ProgramFolders folders("signal-at-sheet");
        const fs::path temp = folders.root / "tmp";
        fs::create_directories(temp);
        const fs::path request = folders.root / "request.plist";
        ASSERT_TRUE(writeRequest(request, folders, {.format = 1, .source = source, .resolution = 100}));
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ::inotify_add_watch(watch, folders.pictures.c_str(), IN_MOVED_TO);
        const pid_t pid = startShippedProgram({"--request", request.string()},
                                              programEnvironment(folders, temp, devices), folders.root / "program.log");
        ASSERT_GT(pid, 0);
        const bool placed = waitForAPlacedFile(watch, std::chrono::seconds(120));
        ::close(watch);
        ::kill(pid, signal);
        ASSERT_TRUE(placed) << "no sheet was put in place";
        const int status = exitStatusOf(pid, std::chrono::seconds(120));
        EXPECT_EQ(status, Zorvik_AppDelegate::kExitSignalBase + signal) << "(-1: it crashed or did not end)";
        EXPECT_GE(picturesIn(folders.pictures), 1u);
        expectWholePictures(folders.pictures);
        EXPECT_EQ(leftovers(folders.pictures), std::vector<std::string>{});
        EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
        EXPECT_EQ(leftovers(folders.config), std::vector<std::string>{}) << "the lock or the socket was left";
        if (HasFailure()) return;
      }
}

// A feeder batch started with a signal ignored (SIGHUP under nohup, SIGINT in a script's
// background job), that signal sent once two sheets are put in place: the batch goes on, every
// sheet is saved whole, and the run ends as done (0), leaving nothing behind.
TEST_F(ProgramSignalEndings, ASignalThatCameIgnoredStaysIgnored) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  constexpr int kSheets = 6;
  const std::string devices = feederWithSheets(kSheets, 0.001);
  for (const int signal : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(testing::Message() << "signal " << signal);
    const ProgramFolders folders("signal-ignored");
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const fs::path request = folders.root / "request.plist";
    ASSERT_TRUE(writeRequest(request, folders, {.format = 1, .source = 1, .resolution = 100}));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ::inotify_add_watch(watch, folders.pictures.c_str(), IN_MOVED_TO);
    const pid_t pid = startShippedProgram({"--request", request.string()}, programEnvironment(folders, temp, devices),
                                          folders.root / "program.log", -1, {}, {signal});
    ASSERT_GT(pid, 0);
    const bool placed = waitForAPlacedFile(watch, std::chrono::seconds(120)) &&
                        waitForAPlacedFile(watch, std::chrono::seconds(120));
    ::close(watch);
    ::kill(pid, signal);
    ASSERT_TRUE(placed) << "two sheets were not put in place";
    EXPECT_EQ(exitStatusOf(pid, std::chrono::seconds(180)), 0) << "(-1: it was killed or did not end)";
    EXPECT_EQ(picturesIn(folders.pictures), std::size_t(kSheets));
    expectWholePictures(folders.pictures);
    EXPECT_EQ(leftovers(folders.pictures), std::vector<std::string>{});
    EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
    EXPECT_EQ(leftovers(folders.config), std::vector<std::string>{});
  }
}

// No display to open (DISPLAY unset, as under cron): a start with a good request, with one that
// cannot be read and with none ends at once with the failed status and one line naming DISPLAY;
// never an abort and its core.
TEST_F(ProgramSignalEndings, NoDisplayIsSaidInOneLine) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  struct Case {
    const char* what;
    bool request;
    bool readable;
  };
  for (const Case& c : {Case{"a good request", true, true}, Case{"an unreadable request", true, false},
                        Case{"the window", false, false}}) {
    SCOPED_TRACE(c.what);
    const ProgramFolders folders("no-display");
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const fs::path request = folders.root / "request.plist";
    if (c.readable) {
      ASSERT_TRUE(writeRequest(request, folders, {}));
    } else {
      std::ofstream(request) << "<plist><dict><key>UILessMode";
    }
    std::vector<std::string> env = programEnvironment(folders, temp, feederWithSheets(1, 0));
    env.push_back("DISPLAY=");
    env.push_back("QT_QPA_PLATFORM=");
    env.push_back("WAYLAND_DISPLAY=");
    std::vector<std::string> arguments;
    if (c.request) arguments = {"--request", request.string()};
    const fs::path log = folders.root / "program.log";
    const pid_t pid = startShippedProgram(arguments, env, log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exitStatusOf(pid, std::chrono::seconds(30)), Zorvik_AppDelegate::kExitFailed)
        << "(-1: it aborted or did not end)";
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << "one line on the error output";
    EXPECT_NE(lines[0].find("DISPLAY"), std::string::npos) << lines[0];
    EXPECT_EQ(picturesIn(folders.pictures), 0u);
    EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
    EXPECT_EQ(leftovers(folders.config), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace launchertest
