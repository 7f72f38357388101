#include "kit/Workspace.h"

#include <QDesktopServices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "kit/ProgramEnvironment.h"

namespace kit {

namespace {
Workspace*& replacement() {
  static Workspace* w = nullptr;
  return w;
}

// Every program started here gets the environment as the user gave it, never what the program
// set for its own libraries (an address that stops the bus library launching a bus of its own).
bool startDetached(const QString& program, const QStringList& arguments) {
  QProcessEnvironment environment;
  for (const std::string& entry : givenEnvironment()) {
    const std::size_t equals = entry.find('=');
    environment.insert(QString::fromStdString(entry.substr(0, equals)),
                       equals == std::string::npos ? QString() : QString::fromStdString(entry.substr(equals + 1)));
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessEnvironment(environment);
  return process.startDetached();
}

// Pages and help go to the program TRIVOLAN_BROWSER names (the desktop journeys' recording
// stand-in, or a user's choice where the desktop has none), else to the desktop's browser through
// xdg-open, which the toolkit would try first too. Only a desktop without xdg-open leaves the
// choice of a browser to the toolkit, which starts it with the program's own environment.
bool openInBrowser(const QUrl& url) {
  const QString browser = qEnvironmentVariable("TRIVOLAN_BROWSER");
  if (!browser.isEmpty()) return startDetached(browser, {url.toString()});
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!opener.isEmpty()) return startDetached(opener, {QString::fromUtf8(url.toEncoded())});
  return QDesktopServices::openUrl(url);
}
}  // namespace

Workspace::~Workspace() = default;

Workspace& Workspace::shared() {
  static Workspace real;
  return replacement() ? *replacement() : real;
}

void Workspace::setShared(Workspace* w) { replacement() = w; }

bool Workspace::openURL(const std::string& url) {
  QUrl u(QString::fromStdString(url));
  if (!u.isValid() || u.scheme().isEmpty()) return false;
  return openInBrowser(u);
}

bool Workspace::openFile(const std::string& path) {
  if (path.empty()) return false;
  return openInBrowser(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool Workspace::launchApplication(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  return startDetached(QString::fromStdString(program), args);
}

}  // namespace kit
