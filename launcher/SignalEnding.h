#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// Turns the signals that end a session (SIGTERM from a shutdown or a session's end, SIGINT from a
// terminal, SIGHUP from a closed terminal) into a call on the main loop, where the program can
// end as its Close does. The handler only writes the signal's number to a pipe (nothing else is
// safe there); a notifier on the pipe's other end makes the call. A second signal of the same
// kind while the first is handled ends the program at once, as the system would.
class Zorvik_SignalEnding {
 public:
  explicit Zorvik_SignalEnding(std::function<void(int signal)> onSignal);
  ~Zorvik_SignalEnding();
  Zorvik_SignalEnding(const Zorvik_SignalEnding&) = delete;
  Zorvik_SignalEnding& operator=(const Zorvik_SignalEnding&) = delete;

  // The signals it turns into calls.
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

 private:
  void readPipe();

  std::function<void(int)> mOnSignal;
  std::unique_ptr<QSocketNotifier> mNotifier;
};
