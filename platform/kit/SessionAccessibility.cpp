#include "kit/SessionAccessibility.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "kit/BusProbe.h"

namespace kit {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");

// One call of the service's, its answer's first value; none when there is none, with `why` set
// where the service did not answer in time.
std::optional<QVariant> askA11yService(QDBusConnection& session, QDBusMessage call,
                            std::chrono::steady_clock::time_point deadline, std::string& why) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const QDBusMessage answer = session.call(call, QDBus::Block, int(std::max<std::int64_t>(left.count(), 1)));
  if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
    return answer.arguments().constFirst();
  const QString error = answer.errorName();
  if (error == QDBusError::errorString(QDBusError::NoReply) || error == QDBusError::errorString(QDBusError::Timeout) ||
      error == QDBusError::errorString(QDBusError::TimedOut))
    why = "did not answer within " + std::to_string(kAccessibilityBusAnswerBound.count()) + " seconds";
  return std::nullopt;
}

std::optional<bool> a11yStatus(QDBusConnection& session, const char* name, std::chrono::steady_clock::time_point deadline,
                           std::string& why) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call << QStringLiteral("org.a11y.Status") << QString::fromLatin1(name);
  const std::optional<QVariant> value = askA11yService(session, call, deadline, why);
  if (!value) return std::nullopt;
  return qvariant_cast<QDBusVariant>(*value).variant().toBool();
}

}  // namespace

SessionAccessibility askSessionForAccessibility(std::chrono::steady_clock::time_point deadline) {
  SessionAccessibility said;
  QDBusConnection session = QDBusConnection::sessionBus();
  if (!session.isConnected()) return said;
  said.readerOn = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  for (const char* name : {"IsEnabled", "ScreenReaderEnabled"}) {
    if (said.readerOn || !said.why.empty()) break;
    said.readerOn = a11yStatus(session, name, deadline, said.why).value_or(false);
  }
  if (!said.readerOn || !said.why.empty()) return said;
  const std::optional<QVariant> address =
      askA11yService(session, QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetAddress")), deadline,
          said.why);
  if (address) said.address = address->toString().toStdString();
  return said;
}

}  // namespace kit
