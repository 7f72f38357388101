#include "kit/ToolkitStart.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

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

void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    if (gCannotStart && *gCannotStart) (*gCannotStart)(gWhy);
    return;  // the toolkit aborts after this
  }
  std::lock_guard lock(gHeldMutex);
  gHeld.emplace_back(type, text);
}

// Why a start that did not happen did not, in one line.
std::string whyNotStarted(int argc, char** argv) {
  if (const char* platform = toolkitArgument(argc, argv, "-platform"))
    return std::string("no display could be opened: \"-platform ") + platform +
           "\" names a platform that cannot start here";
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0)
    return std::string("no display could be opened: QT_QPA_PLATFORM=") + platform +
           " names a platform that cannot start here";
  const char* display = displayNamed(argc, argv);
  return std::string("no display could be opened at DISPLAY=") + (display ? display : "");
}

}  // namespace

std::unique_ptr<QApplication> startToolkit(int& argc, char** argv,
                                           const std::function<void(const std::string&)>& cannotStart) {
  gWhy = whyNotStarted(argc, argv);
  gCannotStart = &cannotStart;
  gPrevious = qInstallMessageHandler(holdMessage);
  auto app = std::make_unique<QApplication>(argc, argv);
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
