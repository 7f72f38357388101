#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace fnd {
class Timer;
}

// Turns the signals that end a session (SIGTERM from a shutdown or a session's end, SIGINT from a
// terminal, SIGHUP from a closed terminal) into the program's own end, from the first instant of
// the process to its last. The handler only notes the first signal, writes its number to a pipe and
// wakes a watchdog (nothing else is safe there). A later signal, of any of the three kinds,
// changes nothing. One the program was started with ignored (nohup, a background job) stays
// ignored: no handler is set for it.
//
// install() is the first thing the program does: from then on no signal ends it by its default
// action. Until the run is handed over (handOver), the start looks at received() between its
// steps and ends itself there, removing what it made by then. From the hand-over on, a notifier on
// the pipe's other end calls `onSignal` on the main loop, where the program ends as its Close does
// (a signal that came before it is called at once).
//
// A signal always ends the program, but only a stuck one from outside: from the first signal on,
// the main loop tells the watchdog that it still turns, and `working` (asked a few times a
// second, on the watchdog's thread) whether the saving of pictures still moves. A run counts as
// stuck when neither has been heard of for kSilenceBound (the main loop held in a call that does
// not return, or a start held in one of its steps, and no save that moves), or when its loop
// turns but nothing has been saved for endBound() (an end that never comes): then the watchdog
// ends it from its own thread: `onUnanswered` runs there (what can be finished or removed without
// the main loop; kUnansweredBound at most, a file system that does not answer included), and the
// process ends with 128 and the signal's number. A save that moves is never cut.
class Zorvik_SignalEnding {
 public:
  // The handlers, the pipe and the record of the signal, for the process's life: the C library
  // alone, so that the program can call it before any library's initialiser runs. Once per
  // process; later calls do nothing.
  static void installHandlers();
  // The same, and the watchdog. Once per process; later calls do nothing.
  static void install();
  // The first signal's number, 0 before one came. Any thread.
  static int received();

  // Installs (above), with `onUnanswered` as what the watchdog runs when it ends a start that has
  // not handed its run over.
  explicit Zorvik_SignalEnding(std::function<void(int signal)> onUnanswered = {});
  // Installs and hands over at once.
  Zorvik_SignalEnding(std::function<void(int signal)> onSignal, std::function<void(int signal)> onUnanswered,
                      std::function<bool()> working = {});
  // The calls go (waiting for an end the watchdog has begun: the process ends in it). The handlers
  // and the watchdog stay: a signal during what is left of the process's end is noted, and ends it
  // with its status only if that end is stuck.
  ~Zorvik_SignalEnding();
  Zorvik_SignalEnding(const Zorvik_SignalEnding&) = delete;
  Zorvik_SignalEnding& operator=(const Zorvik_SignalEnding&) = delete;

  // The calls go, as at the object's end (waiting for an end the watchdog has begun); the
  // handlers and the watchdog stay. A later handOver brings new ones.
  void withdraw();
  // What the watchdog runs when it ends the start itself, as the start makes more.
  void setUnanswered(std::function<void(int signal)> onUnanswered);
  // The run goes on the main loop from here (the toolkit has started): see above.
  void handOver(std::function<void(int signal)> onSignal, std::function<void(int signal)> onUnanswered,
                std::function<bool()> working = {});

  // The signals it turns into calls.
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  // How long the main loop and the save may both stay silent after a signal, and how long the
  // end may go on with nothing saved.
  static constexpr std::chrono::seconds kSilenceBound{10};
  static constexpr std::chrono::seconds kEndBound{60};
  // kEndBound, or the whole seconds of TRIVOLAN_END_BOUND_SECONDS (the tests' shorter one).
  static std::chrono::steady_clock::duration endBound();
  // How long the watchdog's own ending may take before the process ends all the same.
  static constexpr std::chrono::seconds kUnansweredBound{30};

 private:
  void readPipe();

  std::function<void(int)> mOnSignal;
  std::unique_ptr<QSocketNotifier> mNotifier;
  // Tells the watchdog, a few times a second, that the main loop still turns.
  std::shared_ptr<fnd::Timer> mBeat;
};
