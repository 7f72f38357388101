#include "kit/AccessibilityBridgeStart.h"

#include <QAccessible>
#include <QObject>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace kit {

bool startAccessibilityBridge() {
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

}  // namespace kit
