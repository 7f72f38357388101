#include "foundation/Thread.h"

#include <pthread.h>
#include <sched.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "foundation/VectorState.h"

namespace fnd {

namespace {
// The thread that loaded the library: the main thread of every program we build.
const std::thread::id gLoadThread = std::this_thread::get_id();
}  // namespace

bool isMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  return std::this_thread::get_id() == gLoadThread;
}

bool Thread::detach(std::function<void()> body, const std::string& name) {
  auto run = [body = std::move(body), name]() {
    // A thread inherits its starter's upper vector state; plain SSE after a dirty one pays a
    // merge on every instruction (see VectorState).
    VectorState::clearUpper();
    if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    try {
      if (body) body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "fnd::Thread %s: uncaught exception: %s\n", name.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "fnd::Thread %s: uncaught exception\n", name.c_str());
    }
  };
  try {
    std::thread(std::move(run)).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "fnd::Thread %s: cannot start: %s\n", name.c_str(), e.what());
    return false;
  }
  return true;
}

void Thread::sleepFor(double seconds) {
  if (!(seconds > 0)) return;  // also NaN
  if (seconds > 1e9) seconds = 1e9;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Thread::sleepUntil(Date date) { sleepFor(date.seconds - Date::now().seconds); }

int Thread::usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace fnd
