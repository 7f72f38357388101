// The trivolan program: the launcher's application delegate on the application's main loop.
// "--request FILE" opens the driver with the request dictionary of that property list (a scan
// without the main window, or the quiet-mode or automatic-power dialog alone). One program runs
// per settings folder: a second start brings the first to the front and ends.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <memory>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "foundation/VectorState.h"
#include "kit/Alert.h"
#include "kit/Application.h"
#include "kit/DisplayReach.h"
#include "kit/ProgramEnvironment.h"
#include "kit/ToolkitStart.h"
#include "launcher/AppDelegate.h"
#include "launcher/DataSourcePort.h"
#include "launcher/DisplayLossEnding.h"
#include "launcher/SignalEnding.h"
#include "launcher/SingleProgram.h"
#include "ui/model/UILessRequestValues.h"
#include "kit/Panel.h"
#include "kit/Window.h"

namespace {

// A later start asked for us: the main window comes to the front, and a modal window that is
// up comes with it, above it, as the desktop does when a running application is opened again.
void comeToFront() {
  kit::Application& app = kit::Application::shared();
  kit::Window* main = app.mainWindow();
  if (!main || !main->isVisible()) {
    main = nullptr;
    for (kit::Window* w : app.windows())
      if (w->isVisible() && w->canBecomeMainWindow()) {
        main = w;
        break;
      }
  }
  for (kit::Window* w : {main, app.modalWindow()})
    if (w) w->bringToFrontForUser();
}

// A start that cannot run says why where a person sees it (a program started from a desktop menu
// has no terminal), and on standard error for whoever started it from one.
void tellRefused(const std::string& why) {
  std::fprintf(stderr, "trivolan: %s\n", why.c_str());
  kit::Alert alert;
  alert.setAlertStyle(kit::AlertStyle::Critical);
  alert.setMessageText("Trivolan did not start.");
  alert.setInformativeText(why);
  alert.addButtonWithTitle("Quit");
  alert.window().setTitle("Trivolan");
  alert.runModal();
}

// The program from the toolkit's start to its end: answers the status the process ends with.
// Until the run is handed to the main loop, a signal noted meanwhile ends the start between two of
// its steps, with what it made by then removed.
int runProgram(int argc, char** argv, Zorvik_SignalEnding& endingSignals) {
  const auto signalled = [] { return Zorvik_SignalEnding::received(); };
  const auto signalStatus = [] { return Zorvik_AppDelegate::kExitSignalBase + Zorvik_SignalEnding::received(); };
  // The program places its own windows and keeps their levels, which a Wayland compositor does not
  // let a client do: on a Wayland desktop it runs on the X11 platform (XWayland).
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    kit::setOwnVariable("QT_QPA_PLATFORM", "xcb");
  // Without a display (DISPLAY unset, as under cron, or one that does not answer) the toolkit's
  // start would abort the process or wait for ever: one line says why, and the run ends as a
  // failed one, before anything is made. A signal while it waits ends the start at once.
  const std::string why = kit::whyNoDisplay(argc, argv, [&signalled] { return signalled() != 0; });
  if (signalled()) return signalStatus();
  if (!why.empty()) {
    std::fprintf(stderr, "trivolan: %s\n", why.c_str());
    return Zorvik_AppDelegate::kExitFailed;
  }
  // A platform named that cannot start (no compositor, no such plugin) is said in one line too,
  // where the toolkit would abort, and so is a start held by a display that stops answering. A
  // signal meanwhile ends it at once (nothing is made yet), from the thread that watches it.
  const std::unique_ptr<QApplication> qtApp = kit::startToolkit(
      argc, argv,
      [](const std::string& why) {
        std::fprintf(stderr, "trivolan: %s\n", why.c_str());
        std::fflush(nullptr);
        std::_Exit(Zorvik_AppDelegate::kExitFailed);
      },
      [&signalled, &signalStatus] {
        if (!signalled()) return;
        std::fflush(nullptr);
        std::_Exit(signalStatus());
      },
      [](const std::string& line) { std::fprintf(stderr, "trivolan: %s\n", line.c_str()); });
  // The toolkit's start leaves the upper vector state dirty, which slows every plain SSE
  // instruction after it, on this thread and on the threads it starts: cleared here.
  fnd::VectorState::clearUpper();
  if (signalled()) return signalStatus();
  // A request is a job of its own: it does not hand over to a program already running.
  Zorvik_SingleProgram single(fnd::Paths::configDir());
  // What an end without the main loop removes once the pictures are seen to: the socket and the
  // lock first (the main thread's own road, else the one that touches no toolkit object), then
  // the working folders (through the descriptors held since their making, within a bound: the
  // held main thread may hold what that needs).
  const auto removeWhatTheRunMade = [&single](bool workingFolders = true) {
    if (fnd::RunLoop::isMainThread())
      single.release();
    else
      single.removeFromAnyThread();
    if (workingFolders)
      Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(Zorvik_AppDelegate::kEndingStopWaitMs),
                                          [] { fnd::RunTempFolder::remove(); });
  };
  // A start held in one of its steps after a signal is ended by the watchdog, with the same. The
  // calls go before what they use, whichever way the start ends.
  endingSignals.setUnanswered([&removeWhatTheRunMade](int) { removeWhatTheRunMade(); });
  struct WithdrawnAtTheEnd {
    Zorvik_SignalEnding& endings;
    ~WithdrawnAtTheEnd() { endings.withdraw(); }
  } withdrawn{endingSignals};
  // Between two steps of the start, a signal ends it here, with what it made removed.
  const auto endedBySignal = [&] {
    if (!signalled()) return false;
    single.release();
    endingSignals.withdraw();
    fnd::RunTempFolder::remove();
    return true;
  };
  const bool withRequest = QApplication::arguments().contains(QLatin1String("--request"));
  switch (single.claim(withRequest, comeToFront)) {
    case Zorvik_SingleProgram::Outcome::Run:
      break;
    case Zorvik_SingleProgram::Outcome::HandedOver:
      return signalled() ? signalStatus() : 0;
    case Zorvik_SingleProgram::Outcome::Refused:
      // A request is a script's job, which nobody may be there to answer: its status and its
      // error output say it, and it ends at once.
      if (withRequest) {
        std::fprintf(stderr, "trivolan: %s\n", single.message().c_str());
      } else {
        // A signal while the refusal is up ends it as its Quit would.
        endingSignals.handOver([](int) { kit::Application::shared().abortModal(); }, {});
        tellRefused(single.message());
        endingSignals.withdraw();
      }
      return signalled() ? signalStatus() : 3;
  }
  if (endedBySignal()) return signalStatus();
  // Temporary folders of our programs that ended without cleaning up (killed, crashed), in the
  // system's temporary folder and in the settings folder's, with their making locks; those of
  // programs still running are theirs.
  fnd::RunTempFolder::sweepAbandoned();
  fnd::RunTempFolder::sweepAbandonedIn(fnd::Paths::configDir() + "/temp", true);
  // An end the program does not choose (an exit from inside a library) still takes the run's
  // folders with it.
  std::atexit([] { fnd::RunTempFolder::remove(); });
  if (endedBySignal()) return signalStatus();
  Zorvik_AppDelegate delegate(&Zorvik_MakeDirectTWAIN);
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] != QLatin1String("--request")) continue;
    const std::string path = i + 1 < arguments.size() ? arguments[i + 1].toStdString() : std::string();
    // Kept as written: a whole number past 64 bits is the request's to judge, not unreadable.
    const fnd::PropertyList::Result read = fnd::PropertyList::readFile(path, fnd::PropertyList::Integers::KeepLarge);
    if (endedBySignal()) return signalStatus();
    if (path.empty() || !read.ok() || !read.value->isDictionary()) {
      std::fprintf(stderr, "trivolan: --request needs a readable property list holding a dictionary: %s\n",
                   path.c_str());
      // Whatever made its temporary folder by now, the refused run leaves none behind.
      fnd::RunTempFolder::remove();
      return Zorvik_AppDelegate::kExitFailed;
    }
    // A number at the top of the request that its readers would cut to 32 bits or read as 0 is
    // refused as written; the scan's and the save's settings are judged with the scanner open.
    if (const auto unheld = Quirel_UILessRequestValues::unheldAtTop(read.value->toDictionary())) {
      std::fprintf(stderr, "trivolan: the request gives %s for its “%s”, a number the program cannot hold: it takes whole numbers from %lld to %lld\n",
                   unheld->value.c_str(), unheld->key.c_str(), unheld->holdsFrom, unheld->holdsTo);
      fnd::RunTempFolder::remove();
      return Zorvik_AppDelegate::kExitFailed;
    }
    delegate.setRequest(read.value->toDictionary());
    ++i;
  }
  if (endedBySignal()) return signalStatus();
  kit::Application& app = kit::Application::shared();
  app.setDelegate(&delegate);
  // From here a shutdown, a session's end or a terminal ends the program as its Close does (one
  // that came since the last look, as soon as the loop runs); when the main loop does not answer,
  // it ends all the same, with the signal's status.
  endingSignals.handOver([&delegate](int signal) { delegate.endOnSignal(signal); },
                         [&delegate, &single](int) {
                           // Each step in a bound of its own: a save folder that stopped
                           // answering keeps neither the lock, the socket nor the working folders.
                           delegate.endStuck([&single] { single.removeFromAnyThread(); },
                                             [] { fnd::RunTempFolder::remove(); });
                         },
                         delegate.saveWorkProbe());
  // A lost display ends it at once, the scan stopped and the working folders, the socket and the
  // lock removed, always with the same status.
  Zorvik_DisplayLossEnding displayLoss(
      [&delegate, &removeWhatTheRunMade] {
        delegate.endWithoutDisplay();
        // A working folder holding a picture's only bytes stays (said with the picture).
        removeWhatTheRunMade(!delegate.picturesLeftInTheWorkingFolder());
      },
      Zorvik_AppDelegate::kExitFailed);
  const int result = app.run();
  app.setDelegate(nullptr);
  // The socket and the lock before anything that may block (a save folder that stopped
  // answering holds a flush for ever): no later step, nor the watchdog's ending, keeps them.
  single.release();
  // The bytes of a picture not on its name (its write held by a save folder that stopped
  // answering) are kept out of the working folders before they go, and said.
  delegate.keepPicturesAtTheEnd();
  if (!delegate.picturesLeftInTheWorkingFolder()) fnd::RunTempFolder::remove();
  // The signals' calls use what goes next: they go first (waiting for an end the watchdog has
  // begun).
  endingSignals.withdraw();
  // A request to scan tells whoever started the program how it ended.
  const int status = result != 0 ? result : delegate.exitStatus();
  // Every picture is placed and counted, or kept aside and said, but a writer is still held in a
  // flush or a write the end gave up on: it is left to the system, as a stuck run's ending leaves
  // it. The delegate it uses is not destroyed under it; the process ends here, by main's own end,
  // with the run's status.
  if (delegate.saveWorkLeftBehind()) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace

// The signals' handlers before anything else the process runs, the initialisers of the libraries
// (which take a while on a loaded machine) included: from there no signal ends the start by its
// default action.
namespace {
void signalsFirst(int, char**, char**) { Zorvik_SignalEnding::installHandlers(); }
[[gnu::used, gnu::section(".preinit_array")]] void (*gSignalsFirst)(int, char**, char**) = signalsFirst;
}  // namespace

int main(int argc, char** argv) {
  // The signals first: from the process's first instant none ends it by its default action, and
  // one that comes before the run can end as its Close does ends the start at once (runProgram).
  Zorvik_SignalEnding endingSignals;
  // A standard descriptor closed by whoever started the program (`2>&-`, as cron jobs and some
  // service managers start programs) is opened on /dev/null before anything else opens a file or
  // a connection: otherwise the first one made takes its number, and a line said on the error
  // output goes into it (into the display's connection, which then waits for ever for an answer).
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is the one just found closed; without /dev/null (a bare chroot)
    // nothing better can be had.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened > STDERR_FILENO) ::close(opened);
  }
  // A closed or broken error output (a pipe whose reader has gone) never ends the run: a write
  // there fails and is dropped, where SIGPIPE would end the program with its scan half done and
  // its working files left. Set before any thread starts, so that none takes the default. An
  // empty handler rather than ignoring the signal: a program started from here gets the default
  // back at its exec, as a plain ignore would not give it.
  {
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &quiet, nullptr);
  }
  const int status = runProgram(argc, argv, endingSignals);
  // The run's own ending is over (its settings written, what it made removed, its objects gone).
  // Threads may still be inside a library (a scanner search that takes its time, a device call
  // left behind, a step of an ending given up): the process ends here, with no exit handler or
  // library destructor run beside them.
  std::fflush(nullptr);
  std::_Exit(status);
}
