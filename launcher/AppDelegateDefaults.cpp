// The program's own defaults file (the scanner chosen last, the last save folder's bookmark) that
// cannot be written, or that could not be read and was set aside: the defaults report it, the
// launcher tells the user, in the words the driver uses for its own settings files and in the
// same message as the driver's files when its window starts.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "launcher/AppDelegate.h"
#include "launcher/LauncherMessage.h"
#include "ui/base/SettingsNotices.h"

namespace {

constexpr const char* kNoticeTable = "Message";

// Observes the standard defaults' report `name`: `report` gets its user information on the main
// thread, at once when posted there, else queued while `alive` lives.
fnd::NotificationCenter::Token observeDefaults(const char* name, const std::weak_ptr<char>& alive,
                                               std::function<void(const fnd::Dictionary&)> report) {
  return fnd::NotificationCenter::defaultCenter().observe(
      name, &fnd::UserDefaults::standard(), [alive, report = std::move(report)](const fnd::Notification& n) {
        fnd::Dictionary info = n.userInfo ? *n.userInfo : fnd::Dictionary();
        if (fnd::RunLoop::isMainThread()) {
          report(info);
          return;
        }
        fnd::RunLoop::performOnMainThread([alive, report, info = std::move(info)] {
          if (!alive.expired()) report(info);
        });
      });
}

}  // namespace

void Zorvik_AppDelegate::watchDefaultsWrites() {
  // The driver's window has said its settings are not kept: the user has heard it for this run.
  mSettingsToldToken = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_SettingsNotKept::kToldNotification, nullptr, [this](const fnd::Notification&) { mToldDefaultsNotKept = true; });
  mDefaultsWriteToken = observeDefaults(fnd::UserDefaults::kWriteFailedNotification, mScanEndAlive,
                                        [this](const fnd::Dictionary& info) {
                                          defaultsNotKept(info.string("Path"), info.string("Error"));
                                        });
  mDefaultsSetAsideToken = observeDefaults(fnd::UserDefaults::kSetAsideNotification, mScanEndAlive,
                                           [this](const fnd::Dictionary& info) {
                                             Quirel_SettingsNotices::setAside(info.string("Path"), info.string("Aside"));
                                             tellDefaultsNoticesWhenQuiet();
                                           });
}

void Zorvik_AppDelegate::defaultsNotKept(const std::string& file, const std::string& error) {
  if (mToldDefaultsNotKept) return;
  // Gathered with what the driver's window finds at its start: one message names every file.
  Quirel_SettingsNotices::notKept(Quirel_SettingsNotKept::ofFile(file, error));
  tellDefaultsNoticesWhenQuiet();
}

void Zorvik_AppDelegate::tellDefaultsNoticesWhenQuiet() {
  // Not in the middle of the start: the driver's window (or the request's run without it) says
  // it with its own files, in one message; the launcher says what is left once the start is
  // over. Nor, with a window, in the middle of a transfer run: a modal box there would let the
  // data source's next steps in, or hold the images back; it is told once the run is over. A
  // request's run says it at once, on the error output.
  if (mUINotOpen == 0 && (mRequest || !mTransferring)) tellDefaultsNotKept();
}

void Zorvik_AppDelegate::tellDefaultsNotKept() {
  const std::vector<Quirel_SettingsNotices::Message> messages = Quirel_SettingsNotices::take(!mToldDefaultsNotKept);
  if (messages.empty()) return;
  if (Quirel_SettingsNotices::tellsNotKept(messages)) {
    mToldDefaultsNotKept = true;
    fnd::NotificationCenter::defaultCenter().post(Quirel_SettingsNotKept::kToldNotification, this);
  }
  for (const Quirel_SettingsNotices::Message& message : messages) {
    const std::string key = "IDS_MSG_" + std::to_string(message.number);
    if (mRequest) {
      // A request run has no window of its own to say it in: whoever started it reads this.
      std::fprintf(stderr, "trivolan: %s\n", MES_LauncherMessageText(key, kNoticeTable, message.args).c_str());
      std::fflush(stderr);
      continue;
    }
    performLater(0, [this, key, message] {
      if (!isTerminating()) showLauncherMessage(key.c_str(), kNoticeTable, message.args);
    });
  }
}
