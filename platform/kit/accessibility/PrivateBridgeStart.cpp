// The accessibility bridge's start through the toolkit's private interface: built only against
// the Qt release it was written for (platform/kit/CMakeLists.txt), loaded by kit only on that
// release (AccessibilityBridgeStart).
#include <QAccessible>
#include <QObject>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "kit/AccessibilityBridgeModule.h"

namespace {

bool startBridge() {
  if (QAccessible::isActive()) return true;
  QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  auto* bridge = qobject_cast<QSpiAccessibleBridge*>(
      dynamic_cast<QObject*>(integration ? integration->accessibility() : nullptr));
  // Only a bridge that holds the bus (one that answered its address): told what its connection
  // meant to tell it, it registers the program there.
  if (!bridge || !bridge->dBusConnection().isConnected()) return false;
  bridge->enabledChanged(true);
  return QAccessible::isActive();
}

const kit::AccessibilityBridgeModule kModule{&startBridge};

}  // namespace

// Typed as the loader calls it: a call through a pointer of another type is undefined.
extern "C" __attribute__((visibility("default"))) const void* kit_accessibility_bridge_module() { return &kModule; }
