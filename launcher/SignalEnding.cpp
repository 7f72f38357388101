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

#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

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
// The watchdog leaves (no signal came and the object goes).
std::atomic<bool> gStop{false};
// What the watchdog runs when the main loop did not answer, and what it asks of the save;
// cleared when the object goes.
std::mutex gUnansweredMutex;
std::function<void(int)> gOnUnanswered;
std::function<bool()> gWorking;

// Whether the save still moves; false once the object has gone.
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
    ::sem_post(&gWake);
  }
  errno = saved;
}

void watch() {
  while (::sem_wait(&gWake) != 0 && errno == EINTR) {
  }
  const int signal = gFirst.load();
  if (gStop.load() || signal == 0) return;
  const std::int64_t silence = std::chrono::nanoseconds(Zorvik_SignalEnding::kSilenceBound).count();
  const std::int64_t whole = std::chrono::nanoseconds(Zorvik_SignalEnding::kEndBound).count();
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
    std::lock_guard lock(gUnansweredMutex);
    if (gOnUnanswered) gOnUnanswered(signal);
  }
  // No destructor and no exit handler: the main thread is held somewhere, with what they use.
  std::_Exit(128 + signal);
}

}  // namespace

Zorvik_SignalEnding::Zorvik_SignalEnding(std::function<void(int)> call, std::function<void(int)> onUnanswered,
                                         std::function<bool()> working)
    : mOnSignal(std::move(call)) {
  if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (!gWakeMade) {
    if (::sem_init(&gWake, 0, 0) != 0) return;
    gWakeMade = true;
  }
  {
    std::lock_guard lock(gUnansweredMutex);
    gOnUnanswered = std::move(onUnanswered);
    gWorking = std::move(working);
  }
  gStop = false;
  mWatchdog = std::thread(watch);
  mNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  QObject::connect(mNotifier.get(), &QSocketNotifier::activated, [this] { readPipe(); });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
}

Zorvik_SignalEnding::~Zorvik_SignalEnding() {
  if (mBeat) mBeat->invalidate();
  mNotifier.reset();
  {
    // Waits for an end the watchdog has begun: the process ends in it.
    std::lock_guard lock(gUnansweredMutex);
    gOnUnanswered = nullptr;
    gWorking = nullptr;
  }
  if (!mWatchdog.joinable()) return;
  if (gFirst.load() != 0) {
    // The end is under way: what is left of it (the objects' destruction) is bounded too.
    mWatchdog.detach();
    return;
  }
  for (const int s : kSignals) ::signal(s, SIG_DFL);
  gStop = true;
  ::sem_post(&gWake);
  mWatchdog.join();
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
