#include "launcher/DisplayLossEnding.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "foundation/VectorState.h"

namespace {

// A message handler is a plain function: what it needs lies here.
QtMessageHandler gPrevious = nullptr;
std::function<void()> gOnLoss;
int gStatus = 1;
std::atomic<bool> gEnding{false};
thread_local bool tEndingHere = false;

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (gPrevious) {
    gPrevious(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  passOn(type, context, message);
  if (!message.startsWith(QLatin1String(Zorvik_DisplayLossEnding::kLossMessage))) return;
  if (gEnding.exchange(true)) {
    // Said again while the ending runs: from inside it, it goes on; another thread waits here
    // for the end rather than exit under it.
    if (tEndingHere) return;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  tEndingHere = true;
  if (gOnLoss) gOnLoss();
  std::fflush(nullptr);
  std::_Exit(gStatus);
}

}  // namespace

Zorvik_DisplayLossEnding::Zorvik_DisplayLossEnding(std::function<void()> onLoss, int status) {
  gOnLoss = std::move(onLoss);
  gStatus = status;
  gPrevious = qInstallMessageHandler(onMessage);
}

bool Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds bound, std::function<void()> step) {
  // Shared with the step's thread, which may outlive this call.
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  const auto state = std::make_shared<State>();
  try {
    std::thread([state, step = std::move(step)] {
      fnd::VectorState::clearUpper();  // inherited from the starter: see fnd::VectorState
      step();
      {
        std::lock_guard lock(state->mutex);
        state->done = true;
      }
      state->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: nothing can bound the step, so it is not taken.
    return false;
  }
  std::unique_lock lock(state->mutex);
  return state->ended.wait_for(lock, bound, [&] { return state->done; });
}

Zorvik_DisplayLossEnding::~Zorvik_DisplayLossEnding() {
  qInstallMessageHandler(gPrevious);
  gOnLoss = nullptr;
}
