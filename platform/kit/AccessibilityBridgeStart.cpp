#include "kit/AccessibilityBridgeStart.h"

#include <QAccessible>
#include <QMetaObject>
#include <QObject>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace kit {

bool startAccessibilityBridge() {
  if (QAccessible::isActive()) return true;
  QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  auto* bridge = dynamic_cast<QObject*>(integration ? integration->accessibility() : nullptr);
  // Only the AT-SPI bridge, through the slot its bus connection's word was meant for: it takes the
  // bus that connection already holds and registers the program there.
  if (!bridge || !bridge->inherits("QSpiAccessibleBridge")) return false;
  QMetaObject::invokeMethod(bridge, "enabledChanged", Qt::DirectConnection, Q_ARG(bool, true));
  return QAccessible::isActive();
}

}  // namespace kit
