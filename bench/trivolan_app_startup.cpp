// Start-up as a person meets it: from exec of the shipped program (build/.../launcher/trivolan, its
// own main, the one-program claim and the temporary-folder sweep included) until the first paint
// of the window the person acts on, the device-select dialog (the shipped resources name two
// virtual scanners), on a real X server (Xvfb); the first paint of any of its windows is printed
// beside (a small window comes first). Beside it a bare Qt Widgets program that shows one window with one line
// of text in the system font (bench_bare_qt_window), painted the same way; the two alternate which
// goes first from round to round. The paint is seen from outside through the X server's DAMAGE
// extension (support/FirstPaint.h): neither program is changed. Each child is a fresh process,
// ended once its window is painted; outside the clock its lock and temporary folders go, so every
// start finds what a user's start finds.
// Two SANE configurations, each in rounds of its own:
//   - empty (a configuration folder whose dll.conf names no backend): goal at most 1.5 times the
//     bare window (median of the rounds' ratios);
//   - the machine's stock configuration (/etc/sane.d), with `scanimage -L` (SANE's own search for
//     devices with that configuration, a time the program cannot shorten by its own work) in the
//     same rounds; goal: the launcher at most 1.1 times scanimage -L's time plus the bare window's.
// Checked: each program painted the window expected (its title). Short mode: one round of each.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FirstPaint.h"
#include "XvfbDisplay.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const int kRounds = benchsupport::rounds(41);
// With the stock configuration SANE's own search takes seconds a round: fewer rounds.
const int kStockRounds = benchsupport::rounds(15);
constexpr std::chrono::milliseconds kTimeout{30000};
// The device-select dialog's title in the English resources, and the bare window's.
const std::string kLauncherTitle = "Select a Scanner", kBareTitle = "bare";

std::string selfDir() { return fs::canonical("/proc/self/exe").parent_path().string(); }

std::map<std::string, std::vector<double>>& times() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}

// The titles of the launcher's first painted windows, with how many rounds each came first.
std::map<std::string, int>& firstTitles() {
  static std::map<std::string, int> t;
  return t;
}

benchsupport::FirstPaint& watcher() {
  static benchsupport::FirstPaint w;
  return w;
}

std::string& scratch() {
  static std::string folder;
  return folder;
}

// What a killed program left that a user's next start would not find: its one-program lock and
// its temporary folders.
void clearAfterChild() {
  std::error_code ec;
  fs::remove(scratch() + "/config/.trivolan.lock", ec);
  for (const auto& entry : fs::directory_iterator(scratch() + "/tmp", ec)) fs::remove_all(entry.path(), ec);
}

// Starts program, waits for the first paint of its window titled title, ends it. Seconds from the
// spawn to that paint (negative when none came in time); *first: seconds to the first paint of
// any of its windows, whose title goes to *firstTitle.
double timeToFirstPaint(const std::string& program, const std::string& title, double* first, std::string* firstTitle) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    watcher().reset();
    std::vector<char*> args{const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    benchsupport::FirstPaint::Moment firstMoment, wantedMoment;
    const bool seen = watcher().wait(kTimeout, title, &firstMoment, firstTitle, &wantedMoment);
    ::kill(pid, SIGKILL);  // only our own child
    int status = 0;
    ::waitpid(pid, &status, 0);
    clearAfterChild();
    if (seen) {
      *first = std::chrono::duration<double>(firstMoment - start).count();
      return std::chrono::duration<double>(wantedMoment - start).count();
    }
    if (!watcher().raced()) return -1;
  }
  return -1;
}

void useSane(bool stock) {
  if (stock)
    unsetenv("SANE_CONFIG_DIR");
  else
    setenv("SANE_CONFIG_DIR", (scratch() + "/sane").c_str(), 1);
}

// Seconds `scanimage -L` takes (SANE's search for devices), negative when it failed.
double scanimageList() {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system("scanimage -L >/dev/null 2>&1");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

// One round: the bare window and the launcher, in an order that turns, and with the stock
// configuration scanimage -L.
void BM_InterleavedRounds(benchmark::State& state) {
  const bool stock = state.range(0) == 1;
  const std::string tag = stock ? "stock " : "empty ";
  const std::string dir = selfDir();
  const std::string launcher = fs::canonical(dir + "/../launcher/trivolan").string(),
                    bare = dir + "/bench_bare_qt_window";
  useSane(stock);
  static int round = 0;
  for (auto _ : state) {
    std::string bareFirst, launcherFirst;
    double b = 0, l = 0, bareAny = 0, launcherAny = 0;
    benchsupport::inTurn(
        round++, [&] { b = timeToFirstPaint(bare, kBareTitle, &bareAny, &bareFirst); },
        [&] { l = timeToFirstPaint(launcher, kLauncherTitle, &launcherAny, &launcherFirst); });
    if (b < 0 || l < 0) {
      state.SkipWithError("a child painted not the window expected in time");
      break;
    }
    firstTitles()[launcherFirst]++;
    double list = 0;
    if (stock && (list = scanimageList()) < 0) {
      state.SkipWithError("scanimage -L failed");
      break;
    }
    auto& t = times();
    t[tag + "bare"].push_back(b);
    t[tag + "launcher"].push_back(l);
    t[tag + "launcher any"].push_back(launcherAny);
    t[tag + "bare any"].push_back(bareAny);
    t[tag + "ratio"].push_back(l / b);
    if (stock) {
      t[tag + "scanimage -L"].push_back(list);
      t[tag + "allowance"].push_back(l / (1.1 * list + b));
    }
    state.SetIterationTime(b + l + list);
  }
}
BENCHMARK(BM_InterleavedRounds)->Name("EmptySane")->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_InterleavedRounds)->Name("StockSane")->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kStockRounds);

}  // namespace

int main(int argc, char** argv) {
  // The children run with fresh settings and temporary folders, on an X server of our own.
  scratch() = benchsupport::isolateProgramFolders("startup-bench");
  fs::create_directories(scratch() + "/runtime");
  fs::permissions(scratch() + "/runtime", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (scratch() + "/runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  fs::create_directories(scratch() + "/sane");
  std::ofstream(scratch() + "/sane/dll.conf") << "";
  benchsupport::XvfbDisplay display;
  if (!display.start(false, scratch() + "/wm") || !watcher().open(display.name())) {
    benchsupport::fail("no X server with the DAMAGE extension: " + display.error());
    return benchsupport::exitStatus();
  }
  const std::string loadBefore = benchsupport::loadAverage();

  benchmark::Initialize(&argc, argv);
  benchsupport::runBenchmarks();
  benchmark::Shutdown();

  auto& t = times();
  std::printf("\nfrom exec to the first paint of the window awaited, on Xvfb (%s), no window manager\n",
              display.name().c_str());
  for (const char* config : {"empty", "stock"}) {
    const std::string tag = std::string(config) + " ";
    if (t[tag + "bare"].empty()) continue;
    std::printf("%s SANE configuration, rounds alternating which goes first:\n", config);
    std::printf("  bare Qt window:      %s s\n", benchsupport::spreadOf(t[tag + "bare"]).c_str());
    std::printf("  launcher (trivolan): %s s\n", benchsupport::spreadOf(t[tag + "launcher"]).c_str());
    std::printf("  first paint of any window: bare %s s, launcher %s s\n",
                benchsupport::spreadOf(t[tag + "bare any"]).c_str(),
                benchsupport::spreadOf(t[tag + "launcher any"]).c_str());
    if (std::string(config) == "empty") {
      std::printf("  launcher / bare window, each round: %s  <- judged, goal at most 1.5\n",
                  benchsupport::spreadOf(t[tag + "ratio"], "%.2f").c_str());
    } else {
      std::printf("  scanimage -L:        %s s\n", benchsupport::spreadOf(t[tag + "scanimage -L"]).c_str());
      std::printf("  launcher / (1.1 x scanimage -L + bare window), each round: %s  <- judged, goal at most 1; "
                  "launcher / bare window %s\n",
                  benchsupport::spreadOf(t[tag + "allowance"], "%.3f").c_str(),
                  benchsupport::spreadOf(t[tag + "ratio"], "%.2f").c_str());
    }
  }
  std::printf("the launcher's first painted window, by title (rounds):");
  for (const auto& [title, count] : firstTitles()) std::printf(" \"%s\" %d", title.c_str(), count);
  std::printf("\n");
  std::printf("machine load (1, 5, 15 min): before %s, after %s\n", loadBefore.c_str(),
              benchsupport::loadAverage().c_str());
  return benchsupport::exitStatus();
}
