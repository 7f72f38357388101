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

// Runs `report` on the main thread, now when there already, else queued while `alive` lives.
void onMainThread(const std::weak_ptr<char>& alive, std::function<void()> report) {
  if (fnd::RunLoop::isMainThread()) {
    report();
    return;
  }
  fnd::RunLoop::performOnMainThread([alive, report = std::move(report)] {
    if (!alive.expired()) report();
  });
}

}  // namespace

void Zorvik_AppDelegate::watchDefaultsWrites() {
  // The driver's window has said its settings are not kept: the user has heard it for this run.
  mSettingsToldToken = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_SettingsNotKept::kToldNotification, nullptr, [this](const fnd::Notification&) { mToldDefaultsNotKept = true; });
  std::weak_ptr<char> alive = mScanEndAlive;
  mDefaultsWriteToken = fnd::NotificationCenter::defaultCenter().observe(
      fnd::UserDefaults::kWriteFailedNotification, &fnd::UserDefaults::standard(),
      [this, alive](const fnd::Notification& n) {
        const fnd::Dictionary none;
        const fnd::Dictionary& info = n.userInfo ? *n.userInfo : none;
        onMainThread(alive, [this, file = info.string("Path"), error = info.string("Error")] {
          defaultsNotKept(file, error);
        });
      });
  mDefaultsSetAsideToken = fnd::NotificationCenter::defaultCenter().observe(
      fnd::UserDefaults::kSetAsideNotification, &fnd::UserDefaults::standard(),
      [this, alive](const fnd::Notification& n) {
        const fnd::Dictionary none;
        const fnd::Dictionary& info = n.userInfo ? *n.userInfo : none;
        onMainThread(alive, [this, file = info.string("Path"), aside = info.string("Aside")] {
          Quirel_SettingsNotices::setAside(file, aside);
          tellDefaultsNoticesWhenQuiet();
        });
      });
}

void Zorvik_AppDelegate::defaultsNotKept(const std::string& file, const std::string& error) {
  if (mToldDefaultsNotKept) return;
  // Gathered with what the driver's window finds at its start: one message names every file.
  Quirel_SettingsNotices::notKept(Quirel_SettingsNotKept::ofFile(file, error));
  tellDefaultsNoticesWhenQuiet();
}

void Zorvik_AppDelegate::tellDefaultsNoticesWhenQuiet() {
  // Not in the middle of the start or of a transfer run: a modal box there would let the data
  // source's next steps in, or hold the images back. Those tell it once they are over (the
  // driver's window at its start, with its own files).
  if (mRequest || (mUINotOpen == 0 && !mTransferring)) tellDefaultsNotKept();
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
