#include "launcher/SignalEnding.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

// One pipe for the process: a signal handler has nowhere else to look.
int gPipe[2] = {-1, -1};

void onSignal(int signal) {
  const int saved = errno;
  // The next one of its kind is the system's again: a program that does not end when asked
  // can still be ended by asking twice.
  ::signal(signal, SIG_DFL);
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

Zorvik_SignalEnding::Zorvik_SignalEnding(std::function<void(int)> call) : mOnSignal(std::move(call)) {
  if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  mNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  QObject::connect(mNotifier.get(), &QSocketNotifier::activated, [this] { readPipe(); });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
}

Zorvik_SignalEnding::~Zorvik_SignalEnding() {
  for (const int s : kSignals) ::signal(s, SIG_DFL);
  mNotifier.reset();
}

void Zorvik_SignalEnding::readPipe() {
  unsigned char byte = 0;
  while (::read(gPipe[0], &byte, 1) == 1) {
    if (mOnSignal) mOnSignal(byte);
  }
}
