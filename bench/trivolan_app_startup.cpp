// Start-up: from exec until the launcher's first window (the device-select dialog) is shown,
// offscreen with the virtual scanner, beside a bare Qt Widgets program that shows one window with
// one line of text in the system font (bench_bare_qt_window), in interleaved rounds. Each child is
// a fresh process; its clock stops when it reports its window shown. The launcher child
// (bench_trivolan_startup_child) is the launcher's own main (the temporary-folder sweep
// included) plus the report. It is given two virtual scanners (the default one at speed 0, i.e.
// no line delay, and a copy under another name), since with a single scanner it opens it at once
// and shows no dialog. Each child also reports when its own initialisation ran, so each time
// splits into loading the shared libraries (exec to just before main) and the program's own start
// (from there to the window).
// Two SANE configurations, each in rounds of its own:
//   - empty (a configuration folder whose dll.conf names no backend): rounds of the bare window,
//     then the launcher; goal at most 1.5 times the bare window (median of the rounds);
//   - the machine's stock configuration (/etc/sane.d): rounds of the bare window, the launcher,
//     then `scanimage -L` (SANE's own search for devices with that configuration, a time the
//     program cannot shorten by its own work, measured apart); goal: the launcher at most 1.1
//     times scanimage -L's time plus the bare window's (medians of the rounds).
// A child that shows no window in time fails the program. Short mode: one round of each.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"
#include "launcher/AppDelegate.h"

extern char** environ;

namespace {

using benchsupport::medianOf;

namespace fs = std::filesystem;

// Many rounds: single start-ups vary by several milliseconds on a shared machine, and slow
// spells there last several rounds; 25 rounds left the median ratio moving by 0.1 between runs.
const int kRounds = benchsupport::rounds(75);
// With the stock configuration SANE's own search takes seconds a round: fewer rounds.
const int kStockRounds = benchsupport::rounds(15);
constexpr int kTimeoutMs = 30000;

constexpr const char* kSecondScanner = "Vantrel TS-800 Virtual B";

// The device file and the device list with the two scanners, in folder; false when the
// defaults cannot be read.
bool writeTwoScanners(const std::string& folder, std::string* deviceFile, std::string* deviceList) {
  fnd::PropertyList::Result devices =
      fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/devices/VirtualDevices.plist");
  std::optional<fnd::Dictionary> list = Zorvik_AppDelegate::getVantrelDevicePlist();
  if (!devices.ok() || !list) return false;
  fnd::Array entries = devices.value->toDictionary().array("Devices");
  if (entries.empty()) return false;
  fnd::Dictionary first = entries.front().toDictionary();
  fnd::Dictionary behaviour = first.dictionary("Behaviour");
  behaviour.set("LineDelay", fnd::Value(0.0));
  first.set("Behaviour", fnd::Value(behaviour));
  const std::string name = first.string("Name");
  fnd::Dictionary second = first;
  second.set("Name", fnd::Value(kSecondScanner));
  second.set("Identifier", fnd::Value(first.string("Identifier") + "-B"));
  list->set(kSecondScanner, fnd::Value(list->dictionary(name)));
  *deviceFile = folder + "/Devices.plist";
  *deviceList = folder + "/VantrelDevice.plist";
  return fnd::PropertyList::writeFile(
             fnd::Value(fnd::Dictionary{{"Devices", fnd::Value(fnd::Array{fnd::Value(first), fnd::Value(second)})}}),
             *deviceFile) &&
         fnd::PropertyList::writeFile(fnd::Value(*list), *deviceList);
}

std::string selfDir() { return fs::canonical("/proc/self/exe").parent_path().string(); }

std::map<std::string, std::vector<double>>& times() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}
std::map<std::string, std::string>& titles() {
  static std::map<std::string, std::string> t;
  return t;
}

double monotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Starts program, waits for its "shown <entry> <title>" line (or the time-out) and reaps it.
// Seconds from the spawn to the line; negative when it never came. *load: seconds from the
// spawn to the child's entry (the shared libraries loaded).
double timeToWindow(const std::string& program, const char* argument, std::string* title, double* load) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> args{const_cast<char*>(program.c_str())};
  if (argument) args.push_back(const_cast<char*>(argument));
  args.push_back(nullptr);
  pid_t pid = 0;
  const double startSeconds = monotonicSeconds();
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  double seconds = -1;
  if (spawned == 0) {
    std::string line;
    char buf[256];
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos) {
      const int left = kTimeoutMs - int(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, std::size_t(n));
    }
    const std::size_t space = line.find(' ', 6), end = line.find('\n');
    if (line.rfind("shown ", 0) == 0 && end != std::string::npos && space < end) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      *load = std::strtod(line.substr(6, space - 6).c_str(), nullptr) * 1e-9 - startSeconds;
      *title = line.substr(space + 1, end - space - 1);
    }
    ::kill(pid, SIGKILL);  // only our own child, which has normally ended already
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  ::close(out[0]);
  return seconds;
}

// The SANE configuration the children see: an empty one of our own, or the machine's.
std::string& emptySaneFolder() {
  static std::string folder;
  return folder;
}
void useSane(bool stock) {
  if (stock)
    unsetenv("SANE_CONFIG_DIR");
  else
    setenv("SANE_CONFIG_DIR", emptySaneFolder().c_str(), 1);
}

// Seconds `scanimage -L` takes (SANE's search for devices), negative when it failed.
double scanimageList() {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system("scanimage -L >/dev/null 2>&1");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

// One round: the bare window, the launcher, and with the stock configuration scanimage -L.
void BM_InterleavedRounds(benchmark::State& state) {
  const bool stock = state.range(0) == 1;
  const std::string tag = stock ? "stock " : "empty ";
  const std::string dir = selfDir();
  const std::string child = dir + "/bench_trivolan_startup_child", bare = dir + "/bench_bare_qt_window";
  useSane(stock);
  for (auto _ : state) {
    std::string bareTitle, launcherTitle;
    double bareLoad = 0, launcherLoad = 0;
    const double b = timeToWindow(bare, nullptr, &bareTitle, &bareLoad);
    const double l = timeToWindow(child, nullptr, &launcherTitle, &launcherLoad);
    if (b < 0 || l < 0) {
      state.SkipWithError("a child showed no window in time");
      break;
    }
    double list = 0;
    if (stock && (list = scanimageList()) < 0) {
      state.SkipWithError("scanimage -L failed");
      break;
    }
    auto& t = times();
    t[tag + "bare"].push_back(b);
    t[tag + "launcher"].push_back(l);
    t[tag + "bare loading"].push_back(bareLoad);
    t[tag + "launcher loading"].push_back(launcherLoad);
    t[tag + "bare own"].push_back(b - bareLoad);
    t[tag + "launcher own"].push_back(l - launcherLoad);
    if (stock) t[tag + "scanimage -L"].push_back(list);
    titles()["bare"] = bareTitle;
    titles()["launcher"] = launcherTitle;
    state.SetIterationTime(b + l + list);
  }
}
BENCHMARK(BM_InterleavedRounds)->Name("EmptySane")->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_InterleavedRounds)->Name("StockSane")->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kStockRounds);

}  // namespace

int main(int argc, char** argv) {
  // The children run offscreen with fresh settings and temporary folders.
  const std::string folder = benchsupport::isolateProgramFolders("startup-bench");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string deviceFile, deviceList;
  if (!writeTwoScanners(folder, &deviceFile, &deviceList)) {
    benchsupport::fail("the virtual scanners' definitions could not be read");
    return benchsupport::exitStatus();
  }
  setenv("TRIVOLAN_DEVICE_FILE", deviceFile.c_str(), 1);
  emptySaneFolder() = folder + "/sane";
  fs::create_directories(emptySaneFolder());
  std::ofstream(emptySaneFolder() + "/dll.conf") << "";
  setenv("BENCH_DEVICE_LIST", deviceList.c_str(), 1);
  std::string loadBefore;
  std::getline(std::ifstream("/proc/loadavg"), loadBefore);

  benchmark::Initialize(&argc, argv);
  benchsupport::runBenchmarks();
  benchmark::Shutdown();

  std::string loadAfter;
  std::getline(std::ifstream("/proc/loadavg"), loadAfter);
  auto& t = times();
  std::printf("\nwindows shown: bare \"%s\", launcher \"%s\"\n", titles()["bare"].c_str(), titles()["launcher"].c_str());
  for (const char* config : {"empty", "stock"}) {
    const std::string tag = std::string(config) + " ";
    if (t[tag + "bare"].empty()) continue;
    std::printf("%s SANE configuration, medians of %zu interleaved rounds:\n", config, t[tag + "bare"].size());
    for (const char* name : {"bare", "launcher"})
      std::printf("  %-8s %.3f s (loading the shared libraries %.1f ms, own start %.1f ms)\n", name,
                  medianOf(t[tag + name]), medianOf(t[tag + name + " loading"]) * 1e3,
                  medianOf(t[tag + name + " own"]) * 1e3);
    const double bare = medianOf(t[tag + "bare"]), launcher = medianOf(t[tag + "launcher"]);
    if (std::string(config) == "empty") {
      std::printf("  launcher / bare Qt window: %.2f (goal at most 1.5)\n", launcher / bare);
    } else {
      const double list = medianOf(t[tag + "scanimage -L"]);
      std::printf("  scanimage -L %.3f s; launcher / (1.1 x scanimage -L + bare window) = %.3f / %.3f = %.2f "
                  "(goal at most 1); launcher / bare Qt window %.2f\n",
                  list, launcher, 1.1 * list + bare, launcher / (1.1 * list + bare), launcher / bare);
    }
  }
  std::printf("machine load (1, 5, 15 min): before %s, after %s\n", loadBefore.c_str(), loadAfter.c_str());
  fs::remove_all(folder);
  return benchsupport::exitStatus();
}
