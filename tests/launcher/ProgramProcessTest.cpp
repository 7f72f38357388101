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

extern char** environ;

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// What the helper is given: where to write its moments, and the folders of its program.
constexpr const char* kProcessReport = "TRIVOLAN_PROCESS_REPORT";
constexpr const char* kConfig = "TRIVOLAN_PROCESS_CONFIG";
constexpr const char* kPictures = "TRIVOLAN_PROCESS_PICTURES";
constexpr const char* kTemp = "TRIVOLAN_PROCESS_TMPDIR";
constexpr const char* kDevices = "TRIVOLAN_PROCESS_DEVICES";
// Where the helper moves the main window before it scans (none: it stays): the mark the settings
// written after that scan carry.
constexpr const char* kWindowX = "TRIVOLAN_PROCESS_WINDOW_X";

// Times as every process on the machine reads them alike (the monotonic clock), in nanoseconds.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The moments, in the order a run reaches them.
const std::vector<std::string> kMoments = {"start", "preview", "scan", "saving", "scanned", "close", "closed"};

// The pictures in a folder: hidden files (a killed run's temporary sibling) are none.
std::size_t picturesIn(const fs::path& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    n += it->path().filename().string().rfind('.', 0) != 0;
  return n;
}

// The helper: one run of the program, from its start to its close.
class ProgramProcess : public ProgramRoadTest {
 protected:
  void SetUp() override {
    if (!std::getenv(kProcessReport)) GTEST_SKIP() << "runs only as a program of the process tests";
    for (const auto& [from, to] : {std::pair{kConfig, "XDG_CONFIG_HOME"}, std::pair{kPictures, "TRIVOLAN_PICTURES_DIR"},
                                   std::pair{kTemp, "TMPDIR"}, std::pair{kDevices, "TRIVOLAN_DEVICE_FILE"}})
      ::setenv(to, std::getenv(from), 1);
    ProgramRoadTest::SetUp();
    closeAtTearDown = false;
  }
  void TearDown() override {
    if (std::getenv(kProcessReport)) ProgramRoadTest::TearDown();
  }
  // A moment and when it was reached, on a line of its own.
  void say(const std::string& moment) {
    std::ofstream(std::getenv(kProcessReport), std::ios::app) << moment << ' ' << now() << std::endl;
  }
  Quirel_StandardMode* mode() const { return controller() ? controller()->getStandardMode() : nullptr; }
  bool controlsEnabled() const {
    return window() && window()->isEnabled() && mode()->getWindowMaskView() == nullptr &&
           mode()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           mode()->getScanButton()->getColorPushBT()->isEnabled();
  }
};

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

// The helper of the lost display: a request saving one large TIFF loses its display (the
// platform's message, said on the main thread as the platform says it) while the picture is
// being closed, flushed but not yet on its name. The close then waits a while for the ending to
// be over: an ending that ends the process without waiting for it cuts it there. The process ends
// in the ending, as the program's own main has it end.
TEST_F(ProgramProcess, LosesItsDisplayWhileAPictureIsClosed) {
  const fs::path pictures = std::getenv(kPictures);
  std::mutex mutex;
  std::condition_variable changed;
  bool endingOver = false;
  const Zorvik_DisplayLossEnding ending(
      [&] {
        delegate->endWithoutDisplay();
        fnd::RunTempFolder::remove();
        {
          std::lock_guard lock(mutex);
          endingOver = true;
        }
        changed.notify_all();
      },
      Zorvik_AppDelegate::kExitFailed);
  std::atomic<bool> lost{false};
  imageio::setSyncWatcher([&](const char* step, const std::string& path) {
    if (std::string(step) != "file" || fs::path(path).parent_path() != pictures || lost.exchange(true)) return;
    say("closing");
    fnd::RunLoop::performOnMainThread(
        [] { qWarning("%s (error 1). Did the X11 server die?", Zorvik_DisplayLossEnding::kLossMessage); },
        fnd::kCommonModes);
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(1), [&] { return endingOver; });
  });
  const fnd::Dictionary request{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", 1}, {"SaveFilePath", pictures.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", 1},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 300}}}}}}};
  delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
  delegate->setRequest(request);
  kit::Application& app = kit::Application::shared();
  app.setDelegate(delegate.get());
  launch();
  runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 4800);
  imageio::setSyncWatcher({});
  say("ended");
  ADD_FAILURE() << "the display's loss did not end the process";
}

// One program's folders, under the test's own.
struct ProgramFolders {
  explicit ProgramFolders(const std::string& name)
      : root(testenv::freshFolder(name)), config(root / "config"), pictures(root / "pictures") {
    fs::create_directories(config);
    fs::create_directories(pictures);
  }
  fs::path root, config, pictures;
};

// A device file naming the virtual scanner, `lineDelay` seconds a row: slowed down, each moment
// lasts a while; at 0, a run takes as little time as it can.
std::string scannerFile(double lineDelay) {
  const fs::path path = testenv::freshFolder(lineDelay > 0 ? "process-devices-slow" : "process-devices-fast") / "Devices.plist";
  const fnd::Dictionary device{{"Name", kVirtualRoadScanner},
                               {"Identifier", "PROCESS-SLOW"},
                               {"Transport", "USB"},
                               {"LocationID", 1},
                               {"Model", fnd::Dictionary{{"ModelWord", "TS800"}, {"ModelYear", 2014}}},
                               {"Behaviour", fnd::Dictionary{{"LineDelay", lineDelay}}}};
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{device}}}), path.string()));
  return path.string();
}
std::string slowScannerFile() { return scannerFile(0.001); }

// A moment a program reported, and when (steady clock, nanoseconds).
struct Moment {
  std::string name;
  std::int64_t at = 0;
};

class Program {
 public:
  // Starts the helper on `folders`, with `temp` as its temporary folder; `windowX` >= 0: where it
  // moves the main window before it scans; `helper`: which of the helpers runs.
  Program(const ProgramFolders& folders, const fs::path& temp, const std::string& devices, int windowX = -1,
          const std::string& helper = "RunsOnceAsAUserWould")
      : report_(folders.root / ("moments-" + std::to_string(++runs_))) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TMPDIR=", 0) != 0) env.push_back(entry);
    }
    // The helper's own test folders stay apart from the program's temporary folder.
    const fs::path own = folders.root / "test-files";
    fs::create_directories(own);
    env.push_back("TMPDIR=" + own.string());
    env.push_back(std::string(kProcessReport) + "=" + report_.string());
    env.push_back(std::string(kConfig) + "=" + folders.config.string());
    env.push_back(std::string(kPictures) + "=" + folders.pictures.string());
    env.push_back(std::string(kTemp) + "=" + temp.string());
    env.push_back(std::string(kDevices) + "=" + devices);
    if (windowX >= 0) env.push_back(std::string(kWindowX) + "=" + std::to_string(windowX));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ProgramProcess." + helper;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    // Its output goes to a log beside its moments.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = report_.string() + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    startedAt_ = now();
    if (::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  std::int64_t startedAt() const { return startedAt_; }

  // The moments reported so far, in order.
  std::vector<Moment> moments() const {
    std::vector<Moment> found;
    std::ifstream in(report_);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      Moment m;
      if (words >> m.name >> m.at) found.push_back(m);
    }
    return found;
  }
  bool reached(const std::string& moment) const {
    const std::vector<Moment> all = moments();
    return std::any_of(all.begin(), all.end(), [&](const Moment& m) { return m.name == moment; });
  }
  // Waits (bounded) until the program reached `moment` or a later one: that moment, or empty
  // when it ended first.
  std::string waitForMoment(const std::string& moment) {
    const auto wanted = std::find(kMoments.begin(), kMoments.end(), moment);
    for (int round = 0; round < 12000; ++round) {
      for (const Moment& m : moments())
        if (std::find(wanted, kMoments.end(), m.name) != kMoments.end()) return m.name;
      if (ended()) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    wait();
  }
  // Waits (bounded) for its end: its exit status, or -1 when it was killed or did not end.
  int wait() {
    for (int round = 0; round < 24000 && !ended(); ++round) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended()) kill();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  bool ended() {
    if (status_ >= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
  }
  static inline int runs_ = 0;
  fs::path report_;
  pid_t pid_ = -1;
  int status_ = -1;
  std::int64_t startedAt_ = 0;
};

// What a run leaves behind that is no longer anyone's: temporary folders of the program, the
// temporary files of the scan module, the data source and the save pipeline, and those of a
// settings file's write that never got to its rename.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A settings file's or a picture's temporary sibling.
    bool left = name.rfind('.', 0) == 0 &&
                (name.find(".tmp-") != std::string::npos ||
                 (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0));
    for (const char* prefix : {fnd::RunTempFolder::kPrefix, "trivolan-new-", "PVTO_tmp", "velmor-"})
      left = left || name.rfind(prefix, 0) == 0;
    if (left) found.push_back(it->path().string());
  }
  return found;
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
    const int nextPlace = ++place;
    {
      Program next(folders, temp, fast, nextPlace);
      ASSERT_TRUE(next.started());
      EXPECT_EQ(next.wait(), 0) << "the next start previews, scans and closes";
    }
    EXPECT_EQ(picturesIn(folders.pictures), before + 1);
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

// The shipped program, started with `arguments` and the environment changed by `settings`
// ("NAME=value" each, replacing any of that name), its standard error into `log` (or onto
// `errorFd` when one is given), SIGPIPE at the system's default whatever this process does with
// it; -1 when it did not start.
fs::path shippedProgram() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "launcher" / "trivolan";
}
pid_t startShippedProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
                          const fs::path& log, int errorFd = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      return entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
    });
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = shippedProgram().string();
  std::vector<std::string> args{exe};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (errorFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (::posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits (bounded) for a started program's end: its exit status, or -1 when it was killed by a
// signal or did not end (then killed).
int exitStatusOf(pid_t pid) {
  int status = 0;
  bool ended = false;
  for (int round = 0; round < 6000 && !ended; ++round) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    const fnd::Dictionary asked{
        {"UILessMode", 1},
        {"SaveInfo", fnd::Dictionary{{"SaveFileName", "side"}, {"SaveFileFormat", 0},
                                     {"SaveFilePath", folders.pictures.string()}}},
        {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                    {"InputSource", 2},
                                    {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 150}}}}}}};
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(asked), request.string()));
    const pid_t pid = startShippedProgram(
        {"--request", request.string()},
        {"TMPDIR=" + temp.string(), "XDG_CONFIG_HOME=" + folders.config.string(),
         "TRIVOLAN_PICTURES_DIR=" + folders.pictures.string(), "TRIVOLAN_DEVICE_FILE=" + devices},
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
  const fnd::Dictionary asked{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", 1},
                                   {"SaveFilePath", folders.pictures.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", 1},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 100}}}}}}};
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(asked), request.string()));
  const std::string devices = roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1);
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  // The reader has gone before the program says anything.
  ::close(pipeFds[0]);
  const pid_t pid = startShippedProgram(
      {"--request", request.string()},
      {"TMPDIR=" + temp.string(), "XDG_CONFIG_HOME=" + folders.config.string(),
       "TRIVOLAN_PICTURES_DIR=" + folders.pictures.string(), "TRIVOLAN_DEVICE_FILE=" + devices},
      {}, pipeFds[1]);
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

// The display lost while a request's large TIFF is being closed: the ending waits for the close
// (within its bound) as for the save workers, so the picture is whole on its name, no part file
// is left beside it, and the program ends with the lost display's status.
TEST_F(ProgramProcesses, ADisplayLostWhileAPictureIsClosedLeavesNoPartFile) {
  const ProgramFolders folders("lost-display-closing");
  const fs::path temp = folders.root / "tmp";
  fs::create_directories(temp);
  const std::string devices = roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1));
  Program helper(folders, temp, devices, -1, "LosesItsDisplayWhileAPictureIsClosed");
  ASSERT_TRUE(helper.started());
  EXPECT_EQ(helper.wait(), Zorvik_AppDelegate::kExitFailed);
  ASSERT_TRUE(helper.reached("closing")) << "the picture was never closed";
  EXPECT_FALSE(helper.reached("ended")) << "the display's loss did not end the process";
  std::vector<std::string> hidden;
  for (const auto& e : fs::directory_iterator(folders.pictures))
    if (e.path().filename().string().rfind('.', 0) == 0) hidden.push_back(e.path().filename().string());
  EXPECT_EQ(hidden, std::vector<std::string>{}) << "a part file was left";
  ASSERT_EQ(picturesIn(folders.pictures), 1u) << "the picture being closed was lost";
  for (const auto& e : fs::directory_iterator(folders.pictures)) EXPECT_TRUE(readSavedImage(e.path()).ok) << e.path();
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
}

// Two programs scanning at the same time, each with its own settings and pictures, one temporary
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
      const fnd::Dictionary asked{
          {"UILessMode", 1},
          {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", 0},
                                       {"SaveFilePath", folders.pictures.string()}}},
          {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                      {"InputSource", c.source},
                                      {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 100}}}}}}};
      ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(asked), request.string()));
      const pid_t pid = startShippedProgram(
          {"--request", request.string()},
          {"TMPDIR=" + temp.string(), "XDG_CONFIG_HOME=" + folders.config.string(),
           "TRIVOLAN_PICTURES_DIR=" + folders.pictures.string(), "TRIVOLAN_DEVICE_FILE=" + devices},
          folders.root / "program.log");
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
