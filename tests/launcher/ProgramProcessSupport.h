#pragma once

// What the tests of the real program in processes of its own share: the folders of one program,
// a program that is this test binary run again with one helper test (which reports the moments
// it reaches), the shipped program started with its own arguments, environment and descriptors,
// and what a run leaves behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "foundation/PropertyList.h"
#include "foundation/RunTempFolder.h"
#include "kit/Application.h"
#include "launcher/SignalEnding.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/modes/basic/StandardMode.h"

extern char** environ;

namespace launchertest {

namespace fs = std::filesystem;

// What the helper is given: where to write its moments, and the folders of its program.
inline constexpr const char* kProcessReport = "TRIVOLAN_PROCESS_REPORT";
inline constexpr const char* kConfig = "TRIVOLAN_PROCESS_CONFIG";
inline constexpr const char* kPictures = "TRIVOLAN_PROCESS_PICTURES";
inline constexpr const char* kTemp = "TRIVOLAN_PROCESS_TMPDIR";
inline constexpr const char* kDevices = "TRIVOLAN_PROCESS_DEVICES";
// Where the helper moves the main window before it scans (none: it stays): the mark the settings
// written after that scan carry.
inline constexpr const char* kWindowX = "TRIVOLAN_PROCESS_WINDOW_X";

// Times as every process on the machine reads them alike (the monotonic clock), in nanoseconds.
inline std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The moments, in the order a run reaches them.
inline const std::vector<std::string> kMoments = {"start", "preview", "scan", "saving", "scanned", "close", "closed"};

// The pictures in a folder: hidden files (a killed run's temporary sibling) are none.
inline std::size_t picturesIn(const fs::path& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    n += it->path().filename().string().rfind('.', 0) != 0;
  return n;
}

// A helper test: one run of the program in a process of its own, on the folders its starter gave
// it, which writes down the moments it reaches.
class ProgramHelperTest : public ProgramRoadTest {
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
  // The basic mode, and whether its window takes the user's clicks (no mask, Preview and Scan on).
  Quirel_StandardMode* mode() const { return controller() ? controller()->getStandardMode() : nullptr; }
  bool controlsEnabled() const {
    return window() && window()->isEnabled() && mode()->getWindowMaskView() == nullptr &&
           mode()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           mode()->getScanButton()->getColorPushBT()->isEnabled();
  }
  // A moment and when it was reached, on a line of its own.
  void say(const std::string& moment) {
    std::ofstream(std::getenv(kProcessReport), std::ios::app) << moment << ' ' << now() << std::endl;
  }
  // A one-sheet colour feeder request of `format` ("SaveFileFormat") at `resolution`, saved into
  // `pictures`, run as the program's main runs it: the signals' watchdog watches the save, and
  // `stuck` is its ending when the main loop does not answer. It says "ended" and ends the
  // process with the program's status.
  [[noreturn]] void runFeederRequest(const fs::path& pictures, std::int64_t format, int resolution,
                                     std::function<void()> stuck) {
    const fnd::Dictionary request{
        {"UILessMode", 1},
        {"SaveInfo",
         fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", format}, {"SaveFilePath", pictures.string()}}},
        {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                    {"InputSource", 1},
                                    {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", resolution}}}}}}};
    delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
    delegate->setRequest(request);
    Zorvik_SignalEnding endings([this](int signal) { delegate->endOnSignal(signal); },
                                [stuck = std::move(stuck)](int) { stuck(); }, delegate->saveWorkProbe());
    kit::Application& app = kit::Application::shared();
    app.setDelegate(delegate.get());
    launch();
    runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 4800);
    say("ended");
    fnd::RunTempFolder::remove();
    std::_Exit(delegate->exitStatus());
  }
};

// One program's folders, under the test's own.
struct ProgramFolders {
  explicit ProgramFolders(const std::string& name)
      : root(testenv::freshFolder(name)), config(root / "config"), pictures(root / "pictures") {
    fs::create_directories(config);
    fs::create_directories(pictures);
  }
  fs::path root, config, pictures;
};

// A moment a program reported, and when (steady clock, nanoseconds).
// A device file naming the virtual scanner, `lineDelay` seconds a row: slowed down, each moment
// lasts a while; at 0, a run takes as little time as it can.
inline std::string scannerFile(double lineDelay) {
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
inline std::string slowScannerFile() { return scannerFile(0.001); }

struct Moment {
  std::string name;
  std::int64_t at = 0;
};

class Program {
 public:
  // Starts the helper on `folders`, with `temp` as its temporary folder; `windowX` >= 0: where it
  // moves the main window before it scans; `helper`: which of the helpers runs.
  Program(const ProgramFolders& folders, const fs::path& temp, const std::string& devices, int windowX = -1,
          const std::string& helper = "RunsOnceAsAUserWould", const std::vector<std::string>& extraEnvironment = {})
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
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    // A helper of another suite is named with it.
    std::string filter = "--gtest_filter=" + (helper.find('.') == std::string::npos ? "ProgramProcess." + helper : helper);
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
  // What it wrote on its output and error output so far.
  std::string output() const {
    std::ifstream in(report_.string() + ".log");
    return std::string(std::istreambuf_iterator<char>(in), {});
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
  void signal(int which) { ::kill(pid_, which); }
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
inline std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A settings file's or a picture's temporary sibling (a whole picture's too, never placed).
    bool left = name.rfind('.', 0) == 0 &&
                (name.find(".tmp-") != std::string::npos ||
                 (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) ||
                 (name.size() > 6 && name.compare(name.size() - 6, 6, ".whole") == 0));
    for (const char* prefix : {fnd::RunTempFolder::kPrefix, "trivolan-new-", "PVTO_tmp", "velmor-"})
      left = left || name.rfind(prefix, 0) == 0;
    if (left) found.push_back(it->path().string());
  }
  return found;
}

// A folder only this user enters, as a session's runtime folder is (where the program's socket
// goes).
inline fs::path privateFolder(const fs::path& under) {
  const fs::path folder = under / "runtime";
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  return folder;
}

// Everything a run leaves that is no longer anyone's: working folders and partial files, the lock
// file and the socket (in the settings folder's own folder or the runtime folder).
inline std::vector<std::string> whatTheRunLeft(const ProgramFolders& folders, const fs::path& temp, const fs::path& runtime) {
  std::vector<std::string> left = leftovers(temp);
  for (const std::string& path : leftovers(folders.config)) left.push_back(path);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folders.config, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().filename().string().rfind(".trivolan", 0) == 0) left.push_back(it->path().string());
  for (auto it = fs::directory_iterator(runtime, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    left.push_back(it->path().string());
  return left;
}

// The shipped program, started with `arguments` and the environment changed by `settings`
// ("NAME=value" each, replacing any of that name), its standard error into `log` (or onto
// `errorFd` when one is given), with the standard descriptors `closed` closed (as `2>&-` starts
// it), SIGPIPE at the system's default whatever this process does with it, and the signals
// `ignored` ignored (as nohup or a script's background job starts it); -1 when it did not start.
inline fs::path shippedProgram() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "launcher" / "trivolan";
}
inline pid_t startShippedProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
                                 const fs::path& log, int errorFd = -1, const std::vector<int>& closed = {},
                                 const std::vector<int>& ignored = {}) {
  // A setting "NAME=value" replaces NAME; one without '=' removes it.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      const std::string name = s.substr(0, s.find('=')) + "=";
      return entry.rfind(name, 0) == 0;
    });
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& s : settings)
    if (s.find('=') != std::string::npos) env.push_back(s);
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
  for (const int fd : closed) posix_spawn_file_actions_addclose(&actions, fd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Started with no signal held, as a desktop or a shell starts it: whatever the test's thread
  // holds stays its own.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // An ignored signal is kept across the spawn and the exec (a handled one is not): ignored here
  // for that moment.
  std::vector<std::pair<int, struct sigaction>> given;
  for (const int s : ignored) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(s, &ignore, &before) == 0) given.emplace_back(s, before);
  }
  pid_t pid = -1;
  if (::posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  for (const auto& [s, before] : given) ::sigaction(s, &before, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The environment the shipped program runs on `folders`: `temp` its temporary folder, `devices`
// its device file.
inline std::vector<std::string> programEnvironment(const ProgramFolders& folders, const fs::path& temp,
                                                   const std::string& devices) {
  return {"TMPDIR=" + temp.string(), "XDG_CONFIG_HOME=" + folders.config.string(),
          "TRIVOLAN_PICTURES_DIR=" + folders.pictures.string(), "TRIVOLAN_DEVICE_FILE=" + devices};
}

// A request without the window, in colour, written to `path`: pictures named after `name` in
// `format` ("SaveFileFormat") into the program's pictures folder, from `source` ("InputSource")
// at `resolution`; false when it could not be written.
struct RequestAsked {
  std::string name = "sheet";
  int format = 1;
  int source = 1;
  int resolution = 100;
};
inline bool writeRequest(const fs::path& path, const ProgramFolders& folders, const RequestAsked& r) {
  const fnd::Dictionary asked{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", r.name}, {"SaveFileFormat", r.format},
                                   {"SaveFilePath", folders.pictures.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", r.source},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", r.resolution}}}}}}};
  return fnd::PropertyList::writeFile(fnd::Value(asked), path.string());
}

// Waits (bounded, 60 s unless told; counted in rounds of 10 ms, so a loaded machine waits longer)
// for a started program's end: its wait status, or -1 when it did not end (then it is killed).
inline int waitStatusOf(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
  int status = 0;
  for (std::int64_t round = 0; round < bound.count() / 10; ++round) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// The same, its exit status: -1 when it was killed by a signal or did not end (then killed).
inline int exitStatusOf(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
  const int status = waitStatusOf(pid, bound);
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace launchertest
