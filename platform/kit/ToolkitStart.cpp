#include "kit/ToolkitStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "kit/AccessibilityBridgeStart.h"
#include "kit/BusAddress.h"
#include "kit/BusChoice.h"
#include "kit/BusProbe.h"
#include "kit/DisplayReach.h"
#include "kit/ProgramEnvironment.h"
#include "kit/SessionAccessibility.h"
#include "kit/StartWatch.h"
#include "kit/ThreadWait.h"
#include "kit/ToolkitArguments.h"
#include "kit/X11Connection.h"

namespace kit {

namespace {

// What the toolkit says while it starts, held until it is known whether it started: one line is
// said in its place when it did not. One start at a time.
std::mutex gHeldMutex;
std::vector<std::pair<QtMsgType, QString>> gHeld;
QtMessageHandler gPrevious = nullptr;
const std::function<void(const std::string&)>* gCannotStart = nullptr;
std::string gWhy;
std::string gWhyHeld;
// The toolkit's abort and the watching thread may both find the start failed: one line only,
// from whichever comes first; the other waits for the process's end it brings.
std::atomic<bool> gSaid{false};

void sayOnce(const std::string& why) {
  if (gSaid.exchange(true)) {
    for (;;) ::pause();
  }
  if (gCannotStart && *gCannotStart) (*gCannotStart)(why);
}

void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    sayOnce(gWhy);
    return;  // the toolkit aborts after this
  }
  std::lock_guard lock(gHeldMutex);
  gHeld.emplace_back(type, text);
}

// Why a start that did not happen did not, in one line; `held`: the start waited past the bound.
std::string whyNotStarted(int argc, char** argv, bool held) {
  const std::string bound = "within " + std::to_string(kDisplayAnswerBound.count()) + " seconds";
  if (x11Tried(argc, argv)) {
    const char* display = displayNamed(argc, argv);
    if (!display || !*display) return "no display could be opened: DISPLAY is not set";
    return std::string("no display could be opened at DISPLAY=") + display +
           (held ? ": it did not answer " + bound : std::string());
  }
  const std::string naming = platformNaming(argc, argv);
  return "no display could be opened: " + naming +
         (held ? " did not answer " + bound : " names a platform that cannot start here");
}

// What the displays the toolkit may be waiting on say, each asked on a fresh connection of its
// own: any platform tried that has one to ask (X11, Wayland) answering, or one tried that has
// none (a platform that draws off the screen), lets the start wait on; every one silent or gone
// ends it. `whileWaiting` goes on meanwhile.
enum class Displays { Answer, NoneToAsk, Silent };
Displays askDisplays(int argc, char** argv, const std::function<void()>& whileWaiting) {
  const auto interrupted = [&whileWaiting] {
    if (whileWaiting) whileWaiting();
    return false;
  };
  std::vector<std::string> platforms = platformsNamed(argc, argv);
  if (platforms.empty()) platforms.push_back("xcb");
  for (const std::string& platform : platforms) {
    if (platform == "xcb") {
      const char* display = displayNamed(argc, argv);
      if (display && *display && askX11Display(display, interrupted) == DisplayAnswer::Answered)
        return Displays::Answer;
    } else if (platform.rfind("wayland", 0) == 0) {
      if (askWaylandDisplay(interrupted) == DisplayAnswer::Answered) return Displays::Answer;
    } else {
      return Displays::NoneToAsk;
    }
  }
  return Displays::Silent;
}

// A start that waited past kToolkitWaitBound with its display answering, in one line: what it
// waited on, as the kernel shows the thread's wait.
std::string whyWaitedTooLong(std::chrono::steady_clock::duration stillFor, pid_t watched, bool displayAnswers) {
  const std::string what = whatThreadWaitsOn(watched);
  return "the windows' toolkit did not start: it waited " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(stillFor).count()) + " seconds on " +
         (what.empty() ? std::string("something outside the program") : what) +
         (displayAnswers ? ", the display answering" : "");
}

// Whether the toolkit draws where a person sees it (X11 or Wayland), not off the screen.
bool drawsOnScreen(int argc, char** argv) {
  const std::vector<std::string> platforms = platformsNamed(argc, argv);
  return platforms.empty() || std::any_of(platforms.begin(), platforms.end(), [](const std::string& p) {
           return p == "xcb" || p.rfind("wayland", 0) == 0;
         });
}

// The desktop's buses, chosen (BusChoice) before the toolkit starts and set for the program alone:
// the programs it starts get the environment as it was given. Without a session bus to reach (no
// address given, none at the runtime folder's usual place, as under cron or from sudo), the
// toolkit's bus library would launch one through the X display, a helper program that waits for
// ever on a display that does not answer, and the start with it: the toolkit is told there is
// none (an address no library connects to). Where no accessibility bus was given, the program
// chooses it (handAccessibilityBus): its variable is set now, empty, so that handing the bridge
// its bus once the toolkit's connection is open replaces a value and never grows the environment
// while the toolkit's threads read it.
BusChoice chooseToolkitBuses() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus {};
  const bool atRuntimeFolder = runtime && *runtime &&
                               ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
  const BusChoice choice =
      chooseBuses(std::getenv("DBUS_SESSION_BUS_ADDRESS"), atRuntimeFolder, std::getenv("AT_SPI_BUS_ADDRESS"));
  if (choice.withoutSessionBus) setOwnVariable("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  if (choice.accessibilityBusChosen) setOwnVariable("AT_SPI_BUS_ADDRESS", "");
  return choice;
}

// What the toolkit's bridge is handed for no bus: an address it fails to connect to at once,
// which keeps it from looking for one elsewhere (the session bus, the display's root window).
constexpr const char* kNoBus = "disabled:";

// Once the toolkit's connection is open, before its accessibility bridge is made (it is made
// here): the bridge is handed one bus the program chose, or none. The toolkit's own choice would
// take the display's root window's word as it is (any client of the display can write it: a
// command to run, another account's bus) and wait without a bound on a bus that does not answer.
// The bus is the one the session bus names where a screen reader is on (as its status says),
// else the one the display publishes (`published`, read on the toolkit's connection); it is
// taken only when it is the user's and answers within kAccessibilityBusAnswerBound
// (whyBusNotTaken). Once the loop has run, the bridge that holds it is turned on (Qt 6.4's loses
// the word of the bus it took in its making). Where a bus is published and not taken, or the
// bridge stays off, one line says that no screen reader can reach the program, and the run goes
// on; where none is published no screen reader can be there, and nothing is said.
void handAccessibilityBus(QApplication& app, bool withoutSessionBus, const std::string& published,
                          const std::function<void()>& whileWaiting,
                          const std::function<void(const std::string&)>& notice) {
  const auto deadline = std::chrono::steady_clock::now() + kAccessibilityBusAnswerBound;
  const auto say = [notice](const std::string& why) {
    if (notice) notice("a screen reader cannot reach the program: " + why + "; the program runs without it");
  };
  const auto none = [] { ::setenv("AT_SPI_BUS_ADDRESS", kNoBus, 1); };
  std::string address = published;
  std::string from = "the display publishes";
  if (!withoutSessionBus) {
    const SessionAccessibility session = askSessionForAccessibility(deadline);
    if (!session.why.empty()) {
      none();
      say("the session bus's accessibility service (org.a11y.Bus) " + session.why);
      return;
    }
    // Nothing on: the bridge stays off, as the toolkit's own would, and takes no bus.
    if (!session.readerOn) return none();
    if (!session.address.empty()) {
      address = session.address;
      from = "the session bus names";
    }
  }
  if (address.empty()) return none();
  const std::string named = "the accessibility bus " + from + " (" + shownInALine(address) + ")";
  const std::string why = whyBusNotTaken(address, deadline, [&whileWaiting] {
    if (whileWaiting) whileWaiting();
    return false;
  });
  if (!why.empty()) {
    none();
    say(named + " " + shownInALine(why, 512));
    return;
  }
  ::setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
  QAccessible::isActive();
  QTimer::singleShot(0, &app, [say, named] {
    if (!startAccessibilityBridge()) say("the windows' toolkit could not reach " + named);
  });
}

}  // namespace

std::unique_ptr<QApplication> startToolkit(int& argc, char** argv,
                                           const std::function<void(const std::string&)>& cannotStart,
                                           const std::function<void()>& whileWaiting,
                                           const std::function<void(const std::string&)>& notice) {
  const BusChoice buses = chooseToolkitBuses();
  gWhy = whyNotStarted(argc, argv, false);
  gWhyHeld = whyNotStarted(argc, argv, true);
  gCannotStart = &cannotStart;
  gSaid = false;
  gPrevious = qInstallMessageHandler(holdMessage);
  std::unique_ptr<QApplication> app;
  std::string published;
  {
    // Standing still is blamed on the display only when the display itself does not answer; a
    // start that waits on something else (a disk waking, a network mount, a service) is waited
    // for, within a bound of its own.
    const StartWatch watch(kDisplayAnswerBound, whileWaiting,
                           [&](std::chrono::steady_clock::duration stillFor, pid_t watched) {
                             const Displays displays = askDisplays(argc, argv, whileWaiting);
                             if (displays == Displays::Silent) sayOnce(gWhyHeld);
                             if (stillFor >= kToolkitWaitBound)
                               sayOnce(whyWaitedTooLong(stillFor, watched, displays == Displays::Answer));
                           });
    app = std::make_unique<QApplication>(argc, argv);
    // Within the watch: a display gone silent since holds this read as it would the start.
    xcb_connection_t* x11 = buses.accessibilityBusChosen ? bridge::x11Connection() : nullptr;
    if (x11) published = bridge::accessibilityBusPublished(x11);
  }
  // Past the watch: the bus has a bound of its own.
  if (buses.accessibilityBusChosen && drawsOnScreen(argc, argv))
    handAccessibilityBus(*app, buses.withoutSessionBus, published, whileWaiting, notice);
  qInstallMessageHandler(gPrevious);
  gCannotStart = nullptr;
  std::vector<std::pair<QtMsgType, QString>> held;
  {
    std::lock_guard lock(gHeldMutex);
    held.swap(gHeld);
  }
  for (const auto& [type, text] : held)
    if (gPrevious) gPrevious(type, QMessageLogContext(), text);
  return app;
}

}  // namespace kit
