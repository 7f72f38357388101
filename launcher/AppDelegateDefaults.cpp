// The program's own defaults file (the scanner chosen last, the last save folder's bookmark) that
// cannot be written: the defaults report it, the launcher tells the user once a run, in the words
// the driver uses for its own settings files.
#include <cstdio>
#include <memory>

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "launcher/AppDelegate.h"
#include "launcher/LauncherMessage.h"

namespace {

constexpr const char* kNoticeTable = "Message";

const char* noticeKey(const Quirel_SettingsNotKept& notice) {
  return notice.message == Quirel_SettingsNotKept::kFileMessage ? "IDS_MSG_1622" : "IDS_MSG_1619";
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
        std::string file = info.string("Path"), error = info.string("Error");
        if (fnd::RunLoop::isMainThread()) {
          defaultsNotKept(file, error);
          return;
        }
        fnd::RunLoop::performOnMainThread([this, alive, file, error] {
          if (!alive.expired()) defaultsNotKept(file, error);
        });
      });
}

void Zorvik_AppDelegate::defaultsNotKept(const std::string& file, const std::string& error) {
  if (mToldDefaultsNotKept || mDefaultsNotKept) return;
  mDefaultsNotKept = Quirel_SettingsNotKept::ofFile(file, error);
  // Not in the middle of the start or of a transfer run: a modal box there would let the data
  // source's next steps in, or hold the images back. Those tell it once they are over.
  if (mRequest || (mUINotOpen == 0 && !mTransferring)) tellDefaultsNotKept();
}

void Zorvik_AppDelegate::tellDefaultsNotKept() {
  if (!mDefaultsNotKept || mToldDefaultsNotKept) return;
  mToldDefaultsNotKept = true;
  fnd::NotificationCenter::defaultCenter().post(Quirel_SettingsNotKept::kToldNotification, this);
  const char* key = noticeKey(*mDefaultsNotKept);
  const fnd::Array args{fnd::Value(mDefaultsNotKept->where), fnd::Value(mDefaultsNotKept->reason)};
  if (mRequest) {
    // A request run has no window of its own to say it in: whoever started it reads this.
    std::fprintf(stderr, "trivolan: %s\n", MES_LauncherMessageText(key, kNoticeTable, args).c_str());
    std::fflush(stderr);
    return;
  }
  performLater(0, [this, key, args] {
    if (!isTerminating()) showLauncherMessage(key, kNoticeTable, args);
  });
}
