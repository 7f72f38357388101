#pragma once

// The running program's data source, user-interface root and window controller, reached from its
// delegate the same way in every benchmark that drives the real program.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "datasource/DirectTWAIN.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "kit/Application.h"
#include "launcher/AppDelegate.h"
#include "launcher/DirectTWAINPort.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/MainWindow.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"

namespace benchsupport {

inline Dravon_DirectTWAIN* dataSourceOf(Zorvik_AppDelegate* delegate) {
  auto* port = delegate ? dynamic_cast<Zorvik_DirectTWAINPort*>(delegate->dataSource()) : nullptr;
  return port ? &port->dataSource() : nullptr;
}

// The user interface's root, which the data source drives (windows, progress window).
inline Quirel* quirelOf(Zorvik_AppDelegate* delegate) {
  Dravon_DirectTWAIN* ds = dataSourceOf(delegate);
  auto* root = ds ? dynamic_cast<Dravon_QuirelRoot*>(ds->userInterfaceRoot()) : nullptr;
  return root ? &root->quirel() : nullptr;
}

inline Quirel_UserInterfaceModule* controllerOf(Zorvik_AppDelegate* delegate) {
  Quirel* quirel = quirelOf(delegate);
  return quirel ? dynamic_cast<Quirel_UserInterfaceModule*>(quirel->windowController()) : nullptr;
}

// The main window's native widget (the top-level window on the screen); null before it is made.
inline QWidget* mainWindowOf(Zorvik_AppDelegate* delegate) {
  Quirel_UserInterfaceModule* c = controllerOf(delegate);
  Quirel_MainWindow* w = c && c->getMainWindow() ? c->getMainWindow()->getWindow() : nullptr;
  return w ? w->nativeWidget() : nullptr;
}

// Serves the main run loop, a turn at most `step` seconds, until `done` or `seconds` have passed:
// whether it is done.
inline bool runLoopUntil(const std::function<bool()>& done, double seconds, double step = 0.01) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, step);
  return done();
}

// Answers any box the program shows with OK; `whenNoOneAnswers`: only once no one else is about
// to answer it.
inline std::shared_ptr<fnd::Timer> answerEveryBox(bool whenNoOneAnswers) {
  return fnd::Timer::scheduled(
      0.05, true,
      [whenNoOneAnswers](fnd::Timer&) {
        kit::Application& a = kit::Application::shared();
        if (a.modalWindow() && (!whenNoOneAnswers || a.pendingModalResponders() == 0)) a.stopModalWithCode(1);
      },
      fnd::kCommonModes);
}

// Starts the program as the launcher does once its delegate is made.
inline void launchProgram(Zorvik_AppDelegate& delegate) {
  kit::Application::shared().setDelegate(&delegate);
  delegate.applicationDidFinishLaunching(kit::Application::shared());
}

// Ends the program as its Close does, and stops answering boxes.
inline void closeProgram(std::unique_ptr<Zorvik_AppDelegate>& delegate, const std::shared_ptr<fnd::Timer>& answerer) {
  if (!delegate) return;
  delegate->closeRequest();
  answerer->invalidate();
  kit::Application::shared().setDelegate(nullptr);
  delegate.reset();
}

// A device file in the temporary folder naming the first virtual scanner alone, so that the
// program opens it without asking which; with `lineDelay`, its delay a row set to that. Empty
// when it could not be written.
inline std::string oneVirtualScannerFile(std::optional<double> lineDelay = std::nullopt) {
  const fnd::PropertyList::Result devices =
      fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/devices/VirtualDevices.plist");
  if (!devices.ok()) return {};
  const fnd::Array entries = devices.value->toDictionary().array("Devices");
  if (entries.empty()) return {};
  fnd::Value first = entries.front();
  if (lineDelay) {
    fnd::Dictionary device = first.toDictionary();
    fnd::Dictionary behaviour = device.dictionary("Behaviour");
    behaviour.set("LineDelay", fnd::Value(*lineDelay));
    device.set("Behaviour", fnd::Value(behaviour));
    first = fnd::Value(device);
  }
  const std::string deviceFile = fnd::Paths::tempDir() + "/Devices.plist";
  if (!fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{first}}}), deviceFile)) return {};
  return deviceFile;
}

}  // namespace benchsupport
