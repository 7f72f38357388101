#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

namespace fnd {
class Timer;
}

// Turns the signals that end a session (SIGTERM from a shutdown or a session's end, SIGINT from a
// terminal, SIGHUP from a closed terminal) into a call on the main loop, where the program can
// end as its Close does. The handler only notes the first signal, writes its number to a pipe and
// wakes a watchdog (nothing else is safe there); a notifier on the pipe's other end makes the
// call. A later signal, of any of the three kinds, changes nothing.
//
// A signal always ends the program, but only a stuck one from outside: from the first signal on,
// the main loop tells the watchdog that it still turns, and `working` (asked a few times a
// second, on the watchdog's thread) whether the saving of pictures still moves. A run counts as
// stuck when neither has been heard of for kSilenceBound (the main loop held in a call that does
// not return, and no save that moves), or when its loop turns but nothing has been saved for
// kEndBound (an end that never comes): then the watchdog ends it from its own thread:
// `onUnanswered` runs there (what can be finished or removed without the main loop), and the
// process ends with 128 and the signal's number. A save that moves is never cut.
class Zorvik_SignalEnding {
 public:
  Zorvik_SignalEnding(std::function<void(int signal)> onSignal, std::function<void(int signal)> onUnanswered,
                      std::function<bool()> working = {});
  // Without a signal so far, the handlers and the watchdog go. After one, the watchdog stays,
  // without `onUnanswered`, to bound what is left of the end.
  ~Zorvik_SignalEnding();
  Zorvik_SignalEnding(const Zorvik_SignalEnding&) = delete;
  Zorvik_SignalEnding& operator=(const Zorvik_SignalEnding&) = delete;

  // The signals it turns into calls.
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  // How long the main loop and the save may both stay silent after a signal, and how long the
  // end may go on with nothing saved.
  static constexpr std::chrono::seconds kSilenceBound{10};
  static constexpr std::chrono::seconds kEndBound{60};

 private:
  void readPipe();

  std::function<void(int)> mOnSignal;
  std::unique_ptr<QSocketNotifier> mNotifier;
  // Tells the watchdog, a few times a second, that the main loop still turns.
  std::shared_ptr<fnd::Timer> mBeat;
  std::thread mWatchdog;
};
