#include "kit/ToolkitStart.h"

#include <unistd.h>

#include <QApplication>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "kit/DisplayReach.h"
#include "kit/StartWatch.h"
#include "kit/ToolkitArguments.h"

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

}  // namespace

std::unique_ptr<QApplication> startToolkit(int& argc, char** argv,
                                           const std::function<void(const std::string&)>& cannotStart,
                                           const std::function<void()>& whileWaiting) {
  gWhy = whyNotStarted(argc, argv, false);
  gWhyHeld = whyNotStarted(argc, argv, true);
  gCannotStart = &cannotStart;
  gSaid = false;
  gPrevious = qInstallMessageHandler(holdMessage);
  std::unique_ptr<QApplication> app;
  {
    const StartWatch watch(kDisplayAnswerBound, whileWaiting, [] { sayOnce(gWhyHeld); });
    app = std::make_unique<QApplication>(argc, argv);
  }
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
