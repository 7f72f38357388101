#pragma once

// The real program in a process of its own: this test binary run again with one helper test,
// which drives the program's window as a user would and writes down each moment it reaches. The
// process tests start, watch, kill and wait for such programs through this.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "foundation/PropertyList.h"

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

}  // namespace launchertest
