// The real program in processes of its own, as a user's machine runs it: killed (SIGKILL) at a
// random point of its start, preview, scan, saving or close, after which the settings hold what
// the last finished scan saved and the next start finds whole pictures, no temporary file or
// folder, and scans again; a request ended part-way by a signal; and two programs scanning at the
// same time, each with its own settings and pictures. Each program is this test binary run again with only the helper below, which
// drives the program's window as a user would (the main window, Preview, moving the window, Scan,
// the close button) and writes down each moment it reaches, with the time it reached it.
//
// TRIVOLAN_KILL_RUNS=N kills N programs spread over the five moments (default five, one each);
// TRIVOLAN_KILL_SEED=S replays the kill points of the run that printed seed S (each as a share of
// its moment's length, which the run measures and prints).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProcessSupport.h"
#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "foundation/Timer.h"
#include "imageio/AtomicFile.h"
#include "kit/Application.h"
#include "launcher/DisplayLossEnding.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/modes/basic/StandardMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// The helper: one run of the program, from its start to its close.
class ProgramProcess : public ProgramHelperTest {};

TEST_F(ProgramProcess, RunsOnceAsAUserWould) {
  // As the program's own main does at its start.
  fnd::RunTempFolder::sweepAbandoned();
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible() && mode(); }, 1200));
  say("start");

  mode()->getPreviewButton()->PreviewBTAction();
  say("preview");
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getFocusCrop(); }, 2400)) << "the preview came";
  if (const char* x = std::getenv(kWindowX)) {
    // The user puts the window elsewhere: the settings saved after the scan keep its place.
    const fnd::Rect frame = window()->frame();
    window()->setFrameOrigin({std::atof(x), frame.origin.y});
  }

  // The transfer and the saving turn the main loop in waits of their own: a timer of every mode
  // sees them.
  bool transferring = false, saving = false;
  std::shared_ptr<fnd::Timer> watch = fnd::Timer::scheduled(
      0.01, true,
      [&](fnd::Timer&) {
        if (!transferring && delegate->isTransferring()) {
          transferring = true;
          say("scan");
        }
        SaveModuleCore& save = delegate->saveModule();
        if (transferring && !saving && save.GetTotalImgCount() > save.GetFinishedImgCount()) {
          saving = true;
          say("saving");
        }
      },
      fnd::kCommonModes);
  const fs::path pictures = std::getenv(kPictures);
  const std::size_t before = picturesIn(pictures);
  kit::Application& app = kit::Application::shared();
  app.onNextModalWindow([&app](kit::Window&) { app.stopModalWithCode(1); });
  mode()->getScanButton()->ScanBTAction();
  const bool scanned = runUntil([&] {
    return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() && picturesIn(pictures) > before &&
           app.pendingModalResponders() == 0;
  }, 4800);
  watch->invalidate();
  ASSERT_TRUE(scanned) << "the scan saved its file";
  if (const char* x = std::getenv(kWindowX)) {
    // The settings are written a turn of the loop after the controls come back: the scan is
    // over for the kills once they hold the window's place.
    const fs::path init = fs::path(std::getenv(kConfig)) / "trivolan" / "InitSetting.xml";
    ASSERT_TRUE(runUntil([&] {
      const fnd::PropertyList::Result r = fnd::PropertyList::readFile(init.string());
      return r.ok() && r.value->isDictionary() &&
             r.value->toDictionary().dictionary("MainWindow").real("x") == std::atof(x);
    }, 2400)) << "the settings saved after the scan hold the window's place";
  }
  if (!transferring) say("scan");
  if (!saving) say("saving");
  say("scanned");

  say("close");
  closeProgram();
  ASSERT_TRUE(app.isTerminated());
  // As the program's own main does at its end.
  fnd::RunTempFolder::remove();
  say("closed");
}

// The helper of a start killed while its window is up: it opens the window, says so once the
// start-up's boxes have had their turn, and waits to be killed.
TEST_F(ProgramProcess, OpensItsWindowAndWaits) {
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible() && mode(); }, 1200));
  runUntil([] { return false; }, 10);
  say("start");
  runUntil([] { return false; }, 2400);
  ADD_FAILURE() << "it was not killed";
}


// The moments a kill aims at, each lasting from the time it is reached (the program's spawn for
// its start) to the time the one after it is: the moment it ends with.
struct KillTarget {
  const char* moment;    // reached: where the kill's delay starts (empty: the spawn)
  const char* endsWith;  // the moment that ends it
};
const KillTarget kKillTargets[] = {
    {"", "start"}, {"preview", "scan"}, {"scan", "saving"}, {"saving", "scanned"}, {"close", "closed"}};
std::string targetName(const KillTarget& t) { return *t.moment ? t.moment : "start"; }

// How long each target lasted in a whole run: nanoseconds, by target name (at least one).
std::map<std::string, std::int64_t> lengths(const Program& run) {
  std::map<std::string, std::int64_t> at{{"", run.startedAt()}};
  for (const Moment& m : run.moments()) at.emplace(m.name, m.at);
  std::map<std::string, std::int64_t> out;
  for (const KillTarget& t : kKillTargets) {
    const bool both = at.count(t.moment) && at.count(t.endsWith);
    out[targetName(t)] = both ? std::max<std::int64_t>(1, at[t.endsWith] - at[t.moment]) : 1;
  }
  return out;
}

// The settings a run left, read as the next start reads them: whether both files parse, the main
// window's place they hold and whether they keep the scanned frames.
struct SavedState {
  bool parsed = false;
  double windowX = 0;
  bool keepsFrames = false;
};
SavedState savedState(const fs::path& settings) {
  SavedState s;
  const fnd::PropertyList::Result init = fnd::PropertyList::readFile((settings / "InitSetting.xml").string());
  const fnd::PropertyList::Result prefs = fnd::PropertyList::readFile((settings / "Preference.xml").string());
  s.parsed = init.ok() && init.value->isDictionary() && prefs.ok() && prefs.value->isDictionary();
  if (!s.parsed) return s;
  const fnd::Dictionary d = init.value->toDictionary();
  s.windowX = d.dictionary("MainWindow").real("x");
  s.keepsFrames = !d.dictionary("StandardMode").array("CropList").empty();
  return s;
}

std::uint64_t killSeed() {
  if (const char* seed = std::getenv("TRIVOLAN_KILL_SEED")) return std::strtoull(seed, nullptr, 10);
  return (std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
}
int killRuns() {
  const char* runs = std::getenv("TRIVOLAN_KILL_RUNS");
  return runs ? std::max(1, std::atoi(runs)) : 5;
}

// A picture's working files in a folder: hidden, named ".<name>.trivolan-<serial>.part" or ".whole".
std::size_t workingFilesIn(const fs::path& folder) {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool part = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
    const bool whole = name.size() > 6 && name.compare(name.size() - 6, 6, ".whole") == 0;
    n += name.rfind('.', 0) == 0 && name.find(".trivolan-") != std::string::npos && (part || whole);
  }
  return n;
}

class ProgramProcesses : public ::testing::Test {};

// SIGKILL at a random point of each moment, one program after another on the same folders, as on
// a user's machine. A first whole run on the slowed scanner measures how long each moment lasts
// and saves the settings; each kill then lands at a random delay after its moment is reached,
// within that length (it may land in the next moment when this run is slower: the moment it
// landed in is written down). After each kill: the settings files parse and hold what the last
// finished scan saved (the window's place, the frames); then a normal start (on the scanner at
// full speed, which it does not need slowed) previews, scans and closes, every picture of the
// folder decodes whole, and nothing temporary is left.
TEST_F(ProgramProcesses, AKillAtAnyMomentLosesNothingTheNextStartNeeds) {
  const std::uint64_t seed = killSeed();
  const int runs = killRuns();
  RecordProperty("kill-seed", std::to_string(seed));
  std::cout << "kill matrix: seed " << seed << ", " << runs << " kills (TRIVOLAN_KILL_SEED=" << seed
            << " replays them)" << std::endl;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> within(0.0, 1.0);

  const std::string slow = slowScannerFile(), fast = scannerFile(0);
  const ProgramFolders folders("kill-matrix");
  const fs::path temp = folders.root / "tmp", settings = folders.config / "trivolan";
  fs::create_directories(temp);
  // The window's place each run leaves: 10 for the first, then one more each run.
  int place = 10;
  std::map<std::string, std::int64_t> length;
  {
    Program first(folders, temp, slow, place);
    ASSERT_TRUE(first.started());
    ASSERT_EQ(first.wait(), 0) << "a whole run on the slowed scanner";
    length = lengths(first);
  }
  // The seed fixes where in each moment a kill lands, as a share of the moment's length measured
  // here.
  std::cout << "moment lengths:";
  for (const auto& [moment, ns] : length) {
    RecordProperty("length-" + moment + "-ms", std::to_string(ns / 1000000));
    std::cout << ' ' << moment << ' ' << ns / 1000000 << " ms";
  }
  std::cout << std::endl;
  int lastSaved = place;

  for (int run = 0; run < runs; ++run) {
    const KillTarget& target = kKillTargets[run % 5];
    const std::string name = targetName(target);
    const auto delay = std::chrono::nanoseconds(std::int64_t(within(random) * double(length[name])));
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", kill " << run + 1 << " in " << name << " after "
                                    << delay.count() / 1000000 << " ms");
    const int killedPlace = ++place;
    std::string landed = "before the start";
    bool movedThenScanned = false, savedAfterScan = false;
    {
      Program killed(folders, temp, slow, killedPlace);
      ASSERT_TRUE(killed.started());
      if (*target.moment) {
        ASSERT_FALSE(killed.waitForMoment(target.moment).empty()) << "the program ended before it";
      }
      std::this_thread::sleep_for(delay);
      killed.kill();
      const std::vector<Moment> seen = killed.moments();
      if (!seen.empty()) landed = "after " + seen.back().name;
      // The window moved before Scan was pressed; the finished scan saved it.
      movedThenScanned = killed.reached("scan");
      savedAfterScan = killed.reached("scanned");
    }
    RecordProperty("kill-" + std::to_string(run + 1),
                   name + " +" + std::to_string(delay.count() / 1000000) + " ms, landed " + landed);
    std::cout << "kill " << run + 1 << ": " << name << " +" << delay.count() / 1000000 << " ms, landed " << landed
              << std::endl;

    // What the last finished scan saved is there: its window place (the killed run's, once its
    // scan finished; while it scanned, either), and its frames.
    const SavedState kept = savedState(settings);
    ASSERT_TRUE(kept.parsed) << "the settings files parse";
    std::set<double> places{double(savedAfterScan ? killedPlace : lastSaved)};
    if (movedThenScanned) places.insert(double(killedPlace));
    EXPECT_TRUE(places.count(kept.windowX)) << "the window's place saved last, not " << kept.windowX;
    EXPECT_TRUE(kept.keepsFrames) << "the frames of the last scan";

    // The next start: it previews, scans and closes, and saves its own settings.
    const std::size_t before = picturesIn(folders.pictures);
    // What the kill left of a picture under a working name: the next start's save keeps one whose
    // bytes were all in under a visible name of its own (and removes one cut short). Kept, not
    // extra.
    const std::size_t working = workingFilesIn(folders.pictures);
    const int nextPlace = ++place;
    {
      Program next(folders, temp, fast, nextPlace);
      ASSERT_TRUE(next.started());
      EXPECT_EQ(next.wait(), 0) << "the next start previews, scans and closes";
    }
    const std::size_t after = picturesIn(folders.pictures);
    EXPECT_GE(after, before + 1) << "the next start's picture";
    EXPECT_LE(after, before + 1 + working) << "a picture more than the next start scanned and the kill left";
    // A picture killed between its write and its rename went at the next save into its folder.
    EXPECT_EQ(leftovers(folders.pictures), std::vector<std::string>{});
    for (const auto& e : fs::directory_iterator(folders.pictures)) {
      const SavedImage saved = readSavedImage(e.path());
      EXPECT_TRUE(saved.ok && saved.width > 0 && saved.height > 0) << e.path() << " does not decode whole";
    }
    std::size_t settingsFiles = 0;
    for (const auto& e : fs::directory_iterator(settings)) {
      if (!e.is_regular_file()) continue;
      ++settingsFiles;
      const fnd::PropertyList::Result read = fnd::PropertyList::readFile(e.path().string());
      EXPECT_TRUE(read.ok()) << e.path() << ": " << read.error;
    }
    EXPECT_GE(settingsFiles, 2u) << "the settings and the preferences";
    EXPECT_EQ(savedState(settings).windowX, nextPlace) << "the next run's close saved its settings";
    lastSaved = nextPlace;
    EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
    EXPECT_EQ(leftovers(settings), std::vector<std::string>{});
    if (HasFatalFailure()) return;
  }
}

// Preview and Close, then the kept preview goes (a cleaner, a reboot clearing the temporary
// folder). The next start opens with the settings file on disk the whole time; killed while its
// window is up, it leaves the file whole, with the last state and every "do not show again"
// choice.
TEST_F(ProgramProcesses, AStartWhoseStoredPreviewIsGoneLeavesItsSettingsWholeThroughAKill) {
  const std::string fast = scannerFile(0);
  const ProgramFolders folders("gone-preview");
  const fs::path temp = folders.root / "tmp", init = folders.config / "trivolan" / "InitSetting.xml";
  fs::create_directories(temp);
  {
    Program first(folders, temp, fast);
    ASSERT_TRUE(first.started());
    ASSERT_EQ(first.wait(), 0) << "previews, scans and closes";
  }
  const fnd::PropertyList::Result closed = fnd::PropertyList::readFile(init.string());
  ASSERT_TRUE(closed.ok() && closed.value->isDictionary());
  ASSERT_TRUE(closed.value->toDictionary().dictionary("StandardMode").boolean("HasPreview")) << "a preview kept";
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(withEveryChoiceOff(closed.value->toDictionary())), init.string()));
  const std::string before = testenv::readFile(init);
  // Where the preferences keep it: the temporary folder beside the settings.
  const std::vector<fs::path> kept = keptPreviews(folders.config);
  ASSERT_FALSE(kept.empty());
  for (const fs::path& file : kept) fs::remove(file);

  Program opened(folders, temp, fast, -1, "OpensItsWindowAndWaits");
  ASSERT_TRUE(opened.started());
  ASSERT_EQ(opened.waitForMoment("start"), "start") << "the window came up";
  EXPECT_EQ(testenv::readFile(init), before) << "on disk, as it was, while the window is up";
  opened.kill();
  EXPECT_EQ(testenv::readFile(init), before) << "whole after the kill";
  const fnd::PropertyList::Result after = fnd::PropertyList::readFile(init.string());
  ASSERT_TRUE(after.ok() && after.value->isDictionary());
  EXPECT_FALSE(after.value->toDictionary().boolean("ShowChangeTabMessage"));
  EXPECT_FALSE(after.value->toDictionary().dictionary("UIOFFMode").boolean("ShowAutoScanConfirmMessage"));
}

// A request file the program refuses: it says so and ends with its own status, leaving no
// temporary folder behind.
TEST_F(ProgramProcesses, ARefusedRequestLeavesNoTemporaryFolder) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const fs::path temp = testenv::freshFolder("refused-request-tmp");
  const fs::path request = testenv::freshFolder("refused-request") / "request.plist";
  std::ofstream(request) << "no property list";
  const pid_t pid = startShippedProgram({"--request", request.string()}, {"TMPDIR=" + temp.string()},
                                        temp.parent_path() / "refused-request.log");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(exitStatusOf(pid), Zorvik_AppDelegate::kExitFailed);
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
}

// A number at the top of a request past the 32 bits its readers hold it in (an application's
// limit, its data format), written as a person writes it: the program says so quoting it as
// written and ends as for an unreadable request, before anything is scanned, where the number was
// cut to its low bits or read as 0.
TEST_F(ProgramProcesses, ARequestWithANumberPastWhatTheProgramHoldsIsRefusedAsWritten) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1);
  const struct {
    const char* key;
    const char* written;
  } rows[] = {{"MaxScanPixelWidth", "4294967297"}, {"ImageDataFormat", "18446744073709551615"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    const ProgramFolders folders(std::string("request-number-") + r.key);
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const fs::path request = folders.root / "request.plist";
    std::ofstream(request) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           << "<key>UILessMode</key><integer>1</integer><key>" << r.key << "</key><integer>"
                           << r.written << "</integer><key>SaveInfo</key><dict><key>SaveFilePath</key><string>"
                           << folders.pictures.string() << "</string></dict><key>ScanDic</key><dict>"
                           << "<key>InputSource</key><integer>1</integer><key>CropItem</key><array><dict>"
                           << "<key>Resolution</key><integer>100</integer></dict></array></dict></dict></plist>\n";
    const fs::path log = folders.root / "program.log";
    const pid_t pid =
        startShippedProgram({"--request", request.string()}, programEnvironment(folders, temp, devices), log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exitStatusOf(pid), Zorvik_AppDelegate::kExitFailed);
    std::stringstream said;
    said << std::ifstream(log).rdbuf();
    EXPECT_NE(said.str().find(std::string("gives ") + r.written + " for its “" + r.key + "”"), std::string::npos)
        << said.str();
    EXPECT_EQ(picturesIn(folders.pictures), 0u) << "nothing scanned";
    EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
  }
}

// A signal that ends the session (a shutdown's SIGTERM, Ctrl+C's SIGINT, a closed terminal's
// SIGHUP) once a ten-sheet two-sided request has saved its first side: the run stops as its Cancel
// stops it, long before the batch is through. The sides saved before it are whole, the settings
// written, nothing temporary left, and the exit status tells which signal ended it.
TEST_F(ProgramProcesses, ASignalEndsARequestPartWayWithWholeFilesAndItsOwnStatus) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  constexpr int kSheets = 10, kSides = 2 * kSheets;
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", kSheets);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(sig));
    const ProgramFolders folders(std::string("signal-request-") + std::to_string(sig));
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    const fs::path request = folders.root / "request.plist";
    ASSERT_TRUE(writeRequest(request, folders, {.name = "side", .format = 0, .source = 2, .resolution = 150}));
    const pid_t pid = startShippedProgram({"--request", request.string()}, programEnvironment(folders, temp, devices),
                                          folders.root / "program.log");
    ASSERT_GT(pid, 0);
    // A JPEG is renamed into place once whole: the first side there, the signal goes.
    for (int round = 0; round < 6000 && picturesIn(folders.pictures) == 0; ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(picturesIn(folders.pictures), 0u) << "no side was saved";
    ::kill(pid, sig);
    EXPECT_EQ(exitStatusOf(pid), Zorvik_AppDelegate::kExitSignalBase + sig) << "ended by the signal, and says so";
    const std::size_t saved = picturesIn(folders.pictures);
    EXPECT_LT(saved, std::size_t(kSides)) << "the batch went on after the signal";
    for (const auto& e : fs::directory_iterator(folders.pictures))
      EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path() << " is not whole";
    const fnd::PropertyList::Result written =
        fnd::PropertyList::readFile((folders.config / "trivolan" / "trivolan.plist").string());
    EXPECT_TRUE(written.ok() && written.value->isDictionary()) << "the settings were not written";
    EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
    EXPECT_EQ(leftovers(folders.config), std::vector<std::string>{});
  }
}

// A request whose error output is a pipe nobody reads any more (a `| (sleep 0.2)` that has
// ended), with a preferences file that cannot be read: its notice goes nowhere, and the run ends
// as it would with the output open: the picture saved whole, status 0, and nothing of the run
// left (working folders, the lock and the socket folder of the settings folder).
TEST_F(ProgramProcesses, AClosedErrorOutputNeitherEndsNorChangesARequest) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const ProgramFolders folders("closed-error-output");
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  fs::create_directories(folders.config / "trivolan");
  std::ofstream(folders.config / "trivolan" / "Preference.xml") << "not a property list";
  const fs::path request = folders.root / "request.plist";
  ASSERT_TRUE(writeRequest(request, folders, {}));
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1);
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  // The reader has gone before the program says anything.
  ::close(pipeFds[0]);
  const pid_t pid =
      startShippedProgram({"--request", request.string()}, programEnvironment(folders, temp, devices), {}, pipeFds[1]);
  ::close(pipeFds[1]);
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  for (int round = 0; round < 6000 && !ended; ++round) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program did not end";
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), Zorvik_AppDelegate::kExitSaved);
  ASSERT_EQ(picturesIn(folders.pictures), 1u);
  for (const auto& e : fs::directory_iterator(folders.pictures)) EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path();
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
  EXPECT_EQ(leftovers(folders.config), std::vector<std::string>{});
  std::vector<std::string> lockAndSocket;
  for (const auto& e : fs::directory_iterator(folders.config / "trivolan"))
    if (e.path().filename().string().rfind(".trivolan", 0) == 0) lockAndSocket.push_back(e.path().filename().string());
  EXPECT_EQ(lockAndSocket, std::vector<std::string>{}) << "the settings folder's lock and socket folder";
}
// folder: both sets of files are right, and neither leaves anything temporary behind.
TEST_F(ProgramProcesses, TwoProgramsScanningAtOnceBothSaveTheirFiles) {
  const std::string devices = slowScannerFile();
  const fs::path temp = testenv::freshFolder("two-programs-tmp");
  const ProgramFolders first("first-program"), second("second-program");
  Program a(first, temp, devices), b(second, temp, devices);
  ASSERT_TRUE(a.started());
  ASSERT_TRUE(b.started());
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  for (const ProgramFolders* f : {&first, &second}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(f->pictures)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << f->pictures;
    const SavedImage saved = readSavedImage(files[0]);
    ASSERT_TRUE(saved.ok) << files[0];
    EXPECT_GT(saved.width, 0u);
    EXPECT_GT(saved.height, 0u);
    EXPECT_EQ(leftovers(f->config), std::vector<std::string>{});
  }
  // Both scanned the same documents the same way.
  EXPECT_EQ(readSavedImage(*fs::directory_iterator(first.pictures)).pixels,
            readSavedImage(*fs::directory_iterator(second.pictures)).pixels);
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
}

// A feeder request (one side, then both) to a scanner slow to connect: the "Connecting to the
// scanner" notice closes while the scanner's thread already reports its progress, and the run
// scans every sheet every time, each picture whole, and ends with 0. TRIVOLAN_SLOW_CONNECT_RUNS=N
// runs each case N times (default once).
TEST_F(ProgramProcesses, AFeederRequestToAScannerSlowToConnectScansEverySheet) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  const char* runsText = std::getenv("TRIVOLAN_SLOW_CONNECT_RUNS");
  const int runs = runsText ? std::max(1, std::atoi(runsText)) : 1;
  const std::string devices = roadScannerAloneWith("Vantrel TS-500 Virtual", "Behaviour", "SlowOpen", fnd::Value(3.0));
  struct Case {
    int source;  // "InputSource": 1 the feeder, 2 both sides
    std::size_t pictures;
  };
  for (const Case c : {Case{1, 10}, Case{2, 20}}) {
    for (int run = 1; run <= runs; ++run) {
      SCOPED_TRACE("InputSource " + std::to_string(c.source) + ", run " + std::to_string(run));
      const ProgramFolders folders("slow-connect-" + std::to_string(c.source));
      const fs::path temp = folders.root / "tmp";
      fs::create_directories(temp);
      const fs::path request = folders.root / "request.plist";
      ASSERT_TRUE(writeRequest(request, folders, {.format = 0, .source = c.source}));
      const pid_t pid = startShippedProgram({"--request", request.string()},
                                            programEnvironment(folders, temp, devices), folders.root / "program.log");
      ASSERT_GT(pid, 0);
      EXPECT_EQ(exitStatusOf(pid), Zorvik_AppDelegate::kExitSaved) << "see " << (folders.root / "program.log");
      EXPECT_EQ(picturesIn(folders.pictures), c.pictures);
      for (const auto& e : fs::directory_iterator(folders.pictures))
        EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path() << " is not whole";
      EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace launchertest
