#pragma once

// The running program's data source and window controller, reached from its delegate the same
// way in every benchmark that drives the real program.

#include "datasource/DirectTWAIN.h"
#include "datasource/windows/QuirelRoot.h"
#include "launcher/AppDelegate.h"
#include "launcher/DirectTWAINPort.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"

namespace benchsupport {

inline Dravon_DirectTWAIN* dataSourceOf(Zorvik_AppDelegate* delegate) {
  auto* port = delegate ? dynamic_cast<Zorvik_DirectTWAINPort*>(delegate->dataSource()) : nullptr;
  return port ? &port->dataSource() : nullptr;
}

inline Quirel_UserInterfaceModule* controllerOf(Zorvik_AppDelegate* delegate) {
  Dravon_DirectTWAIN* ds = dataSourceOf(delegate);
  auto* root = ds ? dynamic_cast<Dravon_QuirelRoot*>(ds->userInterfaceRoot()) : nullptr;
  return root ? dynamic_cast<Quirel_UserInterfaceModule*>(root->quirel().windowController()) : nullptr;
}

}  // namespace benchsupport
