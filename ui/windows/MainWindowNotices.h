#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Timer.h"
#include "ui/base/SettingsNotices.h"

namespace kit {
class Window;
}
class Quirel_PreviewScanBusy;

// The notices the program tells over its main window (settings set aside or not kept, the
// temporary folder not used), each a box, shown one after another from the main loop once the
// window is the user's:
// - shown, and made active by the window system, every window manager's activation of it over,
//   so that a screen reader meets each box whole, after the window it stands over;
// - no preview or scan running (Quirel_PreviewScanBusy), whose waits serve the loop;
// - no modal run going on (the looks are the default mode's).
// A window never shown, or never activated, is waited for a bounded time only; then the notice
// comes as any box does. Main thread only.
class Quirel_MainWindowNotices {
 public:
  using Message = Quirel_SettingsNotices::Message;
  // How often the state is looked at while a notice waits.
  static constexpr double kLookSeconds = 0.1;
  // How long a notice waits for the window to be shown, and then for its activation.
  static constexpr double kShownWaitSeconds = 30;
  static constexpr double kActivationWaitSeconds = 10;

  Quirel_MainWindowNotices();
  ~Quirel_MainWindowNotices();
  Quirel_MainWindowNotices(const Quirel_MainWindowNotices&) = delete;
  Quirel_MainWindowNotices& operator=(const Quirel_MainWindowNotices&) = delete;

  // The window the notices stand over and who says whether a preview or a scan runs in it, both
  // the caller's; null for none (the notices then wait only for a run to end).
  void setWindow(kit::Window* window, const Quirel_PreviewScanBusy* busy);
  // The window was shown: looked at from the next pass on rather than at the next look.
  void windowShown();
  // Queues the notices, shown in that order once the window is the user's.
  void tell(std::vector<Message> messages);
  void tell(Message message) { tell(std::vector<Message>{std::move(message)}); }
  // Shows what waits now, one box after another (the window closes: the user is there, and nothing
  // more of the window is to come).
  void tellNow();
  // Drops what waits (the window goes).
  void clear();
  std::size_t pending() const { return mPending.size(); }

  // Whether `window` is shown but its activation by the window system is still to come.
  static bool comingUp(const kit::Window& window);
  // A box that cannot wait for the loop (a question, an error in the middle of a run) about to
  // stand over `window` while it comes up: the window system's events are served (in the modal
  // mode, so that nothing of the default mode's runs) until the window is active, at most
  // kActivationWaitSeconds. The window may be gone after it: the caller looks again.
  static void waitWhileComingUp(const kit::Window& window);

 private:
  using Clock = std::chrono::steady_clock;
  void lookAfter(double seconds);
  void look();
  // The window shown and active (or waited for long enough).
  bool windowIsUp(Clock::time_point now);

  std::deque<Message> mPending;
  kit::Window* mWindow = nullptr;
  const Quirel_PreviewScanBusy* mBusy = nullptr;
  std::optional<Clock::time_point> mWaitingSince;
  std::optional<Clock::time_point> mShownSince;
  // Up at the last look: the next shows, once the activation's own follow-ups have run.
  bool mUpAtLastLook = false;
  bool mShowing = false;
  std::shared_ptr<fnd::Timer> mLook;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
