// The program's scalar floating point against the processor's own pace: a loop of sin and exp
// (plain SSE, as the compiler builds the program's code) timed
//   "PlainProcess": in a fresh process of this program with no toolkit (this file run with
//     --plain-loop), the baseline;
//   "MainThread": on the program's main thread once the program has started as it starts (a
//     QApplication, the vector state cleared as the launcher's start clears it, the application
//     delegate opening the virtual scanner with its windows painted), as a call the run loop serves;
//   "Worker": on a thread the program starts (fnd::Thread) from that main thread;
//   "DirtyMainThread": on the main thread with the upper halves of the vector registers left
//     dirty on purpose: what this processor charges for a dirty state (not judged; near 1 on a
//     processor that does not track it).
// Each round runs every case once, in a turning order; MainThread and Worker are judged against
// PlainProcess of the same round (goal at most 1.1, medians of the rounds' ratios). Beside each
// case, whether its thread's upper state read dirty as the loop began (when the processor says).
// Short mode: one round of a short loop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProgramReach.h"
#include "foundation/ConditionLock.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"
#include "foundation/VectorState.h"
#include "kit/Application.h"
#include "launcher/AppDelegate.h"
#include "launcher/DataSourcePort.h"

namespace {

namespace fs = std::filesystem;

int loopLength() { return benchsupport::pick(2'000'000, 200'000); }

// The measured work: scalar sin and exp, as the program's renderers and tone curves do them.
double scalarLoop(int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += std::sin(i * 1e-3) + std::exp(-(i % 100) * 1e-2);
  return sum;
}

struct Timed {
  double seconds = 0;
  std::optional<bool> dirty;  // the upper state as the loop began
  double sum = 0;
};

Timed timedLoop() {
  Timed t;
  t.dirty = fnd::VectorState::upperDirty();
  const auto start = std::chrono::steady_clock::now();
  t.sum = scalarLoop(loopLength());
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return t;
}

// Leaves the upper half of ymm3 holding ones, as wide library code returning without clearing it
// does (only where the processor has AVX).
void makeUpperDirty() {
#if defined(__x86_64__)
  alignas(32) static const unsigned kOnes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  if (__builtin_cpu_supports("avx")) asm volatile("vmovdqu %0, %%ymm3" : : "m"(kOnes) : "xmm3");
#endif
}

std::map<std::string, std::vector<double>>& runTimes() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}
std::map<std::string, int>& dirtyStarts() {
  static std::map<std::string, int> d;
  return d;
}
void record(const std::string& what, const Timed& t) {
  runTimes()[what].push_back(t.seconds);
  if (t.dirty.value_or(false)) ++dirtyStarts()[what];
  benchsupport::check(std::isfinite(t.sum) && t.sum != 0, what + ": the loop computed nothing");
}

// --- the program, started as the launcher starts it

struct Program {
  std::unique_ptr<Zorvik_AppDelegate> delegate;
  std::shared_ptr<fnd::Timer> answerer;
};
Program& program() {
  static Program p;
  return p;
}

bool startProgram() {
  const std::string deviceFile = benchsupport::oneVirtualScannerFile();
  if (deviceFile.empty()) return false;
  Zorvik_SetMainWindowStandIn(true);
  Program& p = program();
  p.delegate = std::make_unique<Zorvik_AppDelegate>(&Zorvik_MakeDirectTWAIN, deviceFile);
  // Any box is answered with OK.
  p.answerer = benchsupport::answerEveryBox(false);
  benchsupport::launchProgram(*p.delegate);
  const bool open = benchsupport::runLoopUntil([&] { return p.delegate->uiNotOpen() == 0; }, 30);
  // A moment of the program's own loop: its windows paint.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  benchsupport::runLoopUntil([&] { return std::chrono::steady_clock::now() >= settle; }, 1);
  return open;
}

void stopProgram() {
  Program& p = program();
  benchsupport::closeProgram(p.delegate, p.answerer);
}

// --- the cases

// A fresh process of this program without the toolkit; it prints the loop's seconds.
void BM_PlainProcess(benchmark::State& state) {
  for (auto _ : state) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --plain-loop";
    FILE* child = popen(command.c_str(), "r");
    Timed t;
    int dirty = -1;
    double sum = 0;
    const bool read = child && std::fscanf(child, "%lf %d %lf", &t.seconds, &dirty, &sum) == 3;
    const int status = child ? pclose(child) : -1;
    if (!benchsupport::check(read && status == 0, "the plain process did not run its loop")) {
      state.SkipWithError("no plain process");
      return;
    }
    if (dirty >= 0) t.dirty = dirty == 1;
    t.sum = sum;
    record("plain", t);
    state.SetIterationTime(t.seconds);
  }
}

// On the main thread, as a call the program's run loop serves.
void BM_MainThread(benchmark::State& state) {
  for (auto _ : state) {
    bool ran = false;
    Timed t;
    fnd::RunLoop::main().perform([&] {
      t = timedLoop();
      ran = true;
    });
    const bool called = benchsupport::runLoopUntil([&] { return ran; }, 120);
    if (!benchsupport::check(called, "the main thread's call did not run")) {
      state.SkipWithError("no call");
      return;
    }
    record("main", t);
    state.SetIterationTime(t.seconds);
  }
}

// On a thread the program starts from its main thread.
void BM_Worker(benchmark::State& state) {
  for (auto _ : state) {
    auto done = std::make_shared<fnd::ConditionLock>(0);
    auto t = std::make_shared<Timed>();
    const bool started = fnd::Thread::detach(
        [done, t] {
          *t = timedLoop();
          done->lock();
          done->unlockWithCondition(1);
        },
        "scalar pace");
    if (!benchsupport::check(started && done->lockWhenCondition(1, 120), "the worker did not run")) {
      state.SkipWithError("no worker");
      return;
    }
    done->unlock();
    record("worker", *t);
    state.SetIterationTime(t->seconds);
  }
}

// On the main thread, its upper state dirtied first: this processor's charge for it.
void BM_DirtyMainThread(benchmark::State& state) {
  for (auto _ : state) {
    makeUpperDirty();
    const Timed t = timedLoop();
    fnd::VectorState::clearUpper();
    record("dirty", t);
    state.SetIterationTime(t.seconds);
  }
}

void registerAll() {
  using Case = std::pair<const char*, void (*)(benchmark::State&)>;
  const std::vector<Case> cases{{"PlainProcess", BM_PlainProcess},
                                {"MainThread", BM_MainThread},
                                {"Worker", BM_Worker},
                                {"DirtyMainThread", BM_DirtyMainThread}};
  const int rounds = benchsupport::rounds(21);
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[(k + std::size_t(round)) % cases.size()];
      benchmark::RegisterBenchmark(c.first, c.second)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

void printRatios() {
  using benchsupport::medianOf;
  const std::vector<double>& plain = runTimes()["plain"];
  std::printf("loop of %d sin and exp, %zu rounds, medians: plain process %.1f ms\n", loopLength(), plain.size(),
              medianOf(plain) * 1e3);
  for (const auto& [what, goal] : std::vector<std::pair<std::string, const char*>>{
           {"main", "goal at most 1.1"}, {"worker", "goal at most 1.1"}, {"dirty", "not judged"}}) {
    const std::vector<double>& side = runTimes()[what];
    std::vector<double> ratios;
    for (std::size_t i = 0; i < side.size() && i < plain.size(); ++i) ratios.push_back(side[i] / plain[i]);
    if (ratios.empty()) continue;
    std::printf("  %-6s %.1f ms; / plain, each round: %s (%s); upper state dirty as the loop began in %d of %zu\n",
                what.c_str(), medianOf(side) * 1e3, benchsupport::spreadOf(ratios, "%.2f").c_str(), goal,
                dirtyStarts()[what], side.size());
  }
  const std::optional<bool> reports = fnd::VectorState::upperDirty();
  std::printf("the processor %s its upper vector state\n", reports ? "reports" : "does not report");
  std::printf("load: %s\n", benchsupport::loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--plain-loop") == 0) {
    const Timed t = timedLoop();
    std::printf("%.9f %d %.17g\n", t.seconds, t.dirty ? int(*t.dirty) : -1, t.sum);
    return 0;
  }
  const std::string base = benchsupport::isolateProgramFolders("scalar-pace-bench");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  // As the launcher's start does right after its QApplication.
  fnd::VectorState::clearUpper();
  benchmark::Initialize(&argc, argv);
  benchsupport::check(startProgram(), "the program did not open the virtual scanner");
  registerAll();
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  printRatios();
  stopProgram();
  std::error_code ec;
  fs::remove_all(base, ec);
  return benchsupport::exitStatus();
}
