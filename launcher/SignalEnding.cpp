#include "launcher/SignalEnding.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "launcher/DisplayLossEnding.h"
#include "launcher/EnvironmentBound.h"

namespace {

// What a signal handler and the watchdog share: a handler has nowhere else to look. One set for
// the process.
int gPipe[2] = {-1, -1};
sem_t gWake;
bool gWakeMade = false;
// The first signal's number, 0 before one came; lock-free, so the handler may set it.
std::atomic<int> gFirst{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The last time the main loop said it turns (steady clock, nanoseconds).
std::atomic<std::int64_t> gLastBeat{0};
// What the watchdog runs when the run did not answer, and what it asks of the save; cleared when
// the object goes.
std::mutex gUnansweredMutex;
std::function<void(int)> gOnUnanswered;
std::function<bool()> gWorking;

// Whether the save still moves; false once the object has gone. The probe reads counters only
// (Zorvik_SaveWorkWatch): it never waits for the file system.
bool saveWorking() {
  std::lock_guard lock(gUnansweredMutex);
  return gWorking && gWorking();
}

std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void onSignal(int signal) {
  const int saved = errno;
  int none = 0;
  // Only the first one counts: a second one while the end goes on changes nothing.
  if (gFirst.compare_exchange_strong(none, signal)) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    if (gWakeMade) ::sem_post(&gWake);
  }
  errno = saved;
}

void watch() {
  while (::sem_wait(&gWake) != 0 && errno == EINTR) {
  }
  const int signal = gFirst.load();
  if (signal == 0) return;
  const std::int64_t silence = std::chrono::nanoseconds(Zorvik_SignalEnding::kSilenceBound).count();
  const std::int64_t whole = std::chrono::nanoseconds(Zorvik_SignalEnding::endBound()).count();
  // Steady time: a machine that sleeps, or a clock set back, changes nothing here.
  std::int64_t saved = steadyNanoseconds();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::int64_t now = steadyNanoseconds();
    if (saveWorking()) saved = now;
    const std::int64_t heard = std::max(saved, gLastBeat.load());
    if (now - heard >= silence || now - saved >= whole) break;
  }
  {
    // Held while the ending runs: the object's end waits for it, so what the ending uses stays.
    // Bounded: a step held by a file system that does not answer is left behind.
    std::lock_guard lock(gUnansweredMutex);
    if (gOnUnanswered)
      Zorvik_DisplayLossEnding::runWithin(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              Zorvik_SignalEnding::kUnansweredBound),
                                          [call = gOnUnanswered, signal] { call(signal); });
  }
  // No destructor and no exit handler: the main thread is held somewhere, with what they use.
  std::_Exit(128 + signal);
}

}  // namespace

void Zorvik_SignalEnding::installHandlers() {
  // Once: the first call is the process's first step, before any thread.
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    // Above the standard descriptors: one closed at the start is opened on /dev/null next,
    // never taken by the pipe.
    for (int& fd : ends)
      if (fd <= STDERR_FILENO) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        fd = moved;
      }
    gPipe[0] = ends[0];
    gPipe[1] = ends[1];
  }
  gWakeMade = ::sem_init(&gWake, 0, 0) == 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) {
    // One that came ignored stays ignored (SIGHUP under nohup, SIGINT in a script's background
    // job): it never ends the run, nor does the watchdog ever hear of it.
    struct sigaction given {};
    if (::sigaction(s, nullptr, &given) == 0 && given.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
  // The program's start (launcher/start.c) held them while the libraries loaded: one that came
  // meanwhile is handled now.
  sigset_t held;
  sigemptyset(&held);
  for (const int s : kSignals) sigaddset(&held, s);
  ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

void Zorvik_SignalEnding::install() {
  installHandlers();
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gWakeMade) return;
    // Read here, before the watchdog's thread: nothing reads the environment beside it.
    endBound();
    try {
      std::thread(watch).detach();
    } catch (const std::system_error&) {
      // No watchdog to be had: the signal still ends the run through the main loop.
    }
  });
}

int Zorvik_SignalEnding::received() { return gFirst.load(); }

std::chrono::steady_clock::duration Zorvik_SignalEnding::endBound() {
  static const std::chrono::steady_clock::duration bound = boundFromEnvironment("TRIVOLAN_END_BOUND_SECONDS", kEndBound);
  return bound;
}

Zorvik_SignalEnding::Zorvik_SignalEnding(std::function<void(int)> onUnanswered) {
  install();
  setUnanswered(std::move(onUnanswered));
}

Zorvik_SignalEnding::Zorvik_SignalEnding(std::function<void(int)> call, std::function<void(int)> onUnanswered,
                                         std::function<bool()> working) {
  install();
  handOver(std::move(call), std::move(onUnanswered), std::move(working));
}

Zorvik_SignalEnding::~Zorvik_SignalEnding() { withdraw(); }

void Zorvik_SignalEnding::withdraw() {
  if (mBeat) mBeat->invalidate();
  mBeat.reset();
  mNotifier.reset();
  mOnSignal = nullptr;
  // Waits for an end the watchdog has begun: the process ends in it.
  std::lock_guard lock(gUnansweredMutex);
  gOnUnanswered = nullptr;
  gWorking = nullptr;
}

void Zorvik_SignalEnding::setUnanswered(std::function<void(int)> onUnanswered) {
  std::lock_guard lock(gUnansweredMutex);
  gOnUnanswered = std::move(onUnanswered);
}

void Zorvik_SignalEnding::handOver(std::function<void(int)> call, std::function<void(int)> onUnanswered,
                                   std::function<bool()> working) {
  mOnSignal = std::move(call);
  {
    std::lock_guard lock(gUnansweredMutex);
    gOnUnanswered = std::move(onUnanswered);
    gWorking = std::move(working);
  }
  if (gPipe[0] < 0 || mNotifier) return;
  // A signal that came before is still in the pipe: the notifier finds it once the loop runs.
  mNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  QObject::connect(mNotifier.get(), &QSocketNotifier::activated, [this] { readPipe(); });
}

void Zorvik_SignalEnding::readPipe() {
  unsigned char byte = 0;
  while (::read(gPipe[0], &byte, 1) == 1) {
    gLastBeat = steadyNanoseconds();
    if (!mBeat)
      mBeat = fnd::Timer::scheduled(
          0.2, true, [](fnd::Timer&) { gLastBeat = steadyNanoseconds(); }, fnd::kCommonModes);
    if (mOnSignal) mOnSignal(byte);
  }
}
