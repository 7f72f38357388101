#pragma once

// The running program's data source, user-interface root and window controller, reached from its
// delegate the same way in every benchmark that drives the real program.

#include "datasource/DirectTWAIN.h"
#include "datasource/windows/QuirelRoot.h"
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

}  // namespace benchsupport
