/*
 * Runs the preferences window as a modal dialog around a private copy of the caller's settings.
 * Building creates the window, the tabs and their groups and registers the notification handlers;
 * setData then fills the copy and the controls, and showing lays everything out and blocks until a
 * close is requested. While a typed value differs from the copy, the other controls are held off,
 * and a press on one of them first has the focused field checked. OK, Cancel and error closes meet
 * in one routine, which records the outcome before it stops the modal run. Settings changes reach
 * the opener only through the copy, read after the run.
 */
#include "kit/Event.h"
#include "ui/settings/PrefsDialog.h"

#include <cmath>
#include <cstdio>

#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "kit/Application.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/model/ProfileManager.h"

namespace {

// The button row lies below this edge: buttons start at y 10 and are 32 high, so they end at 42.
// With the tab height of 500 this gives the window's first content height of 545.
constexpr double kPrefsTabY = 45;
constexpr double kPrefsTabHeight = 500;
// Used above the first group and after each one, both when stacking and when working out the
// height a tab needs, so the two sums stay in step.
constexpr double kPrefsGroupGap = 5;
constexpr double kPrefsButtonHeight = 32;

// The decimal digits of a plain number ("12", "2.29", ".5"); nothing for any other text.
bool prefsSplitDecimal(const std::string& text, std::string* whole, std::string* fraction, bool* negative) {
  // Digits are appended, so the caller passes empty strings. After a false result they may still
  // hold the digits read up to the bad character.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  *negative = false;
  // One sign at most is taken; a second one ends the digit loop and fails the text.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) *negative = text[i++] == '-';
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      (point ? *fraction : *whole) += c;
      digit = true;
    } else if (c == '.' && !point) {
      // The point itself is not stored. A second point falls to the break below, so "1.2.3" is
      // refused.
      point = true;
    } else {
      break;
    }
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // At least one digit is required, which refuses "", "-" and ".", and nothing but spaces may
  // follow the number.
  return digit && i == text.size();
}

}  // namespace

double prefsTitleWidth(const kit::Button* button) {
  return button ? button->font().widthOfString(button->title()) + 24 : 0;
}

Quirel_PrefsDialog::Quirel_PrefsDialog() {
  const std::string bundle = Quirel_PVLocalizedBundle::askWindowController(this);
  mLSobj = std::make_unique<Quirel_PVLocalizedString>(bundle);
}

Quirel_PrefsDialog::~Quirel_PrefsDialog() {
  // The handlers capture this dialog, so their tokens are given up before anything else is taken
  // apart. The window and tab view then lose their pointers back to the dialog, so that their own
  // destruction cannot call into it.
  mTokens.clear();
  if (mWindow) {
    mWindow->setDelegate(nullptr);
    mWindow->setEventHook(nullptr);
  }
  if (mTabView) mTabView->setDelegate(nullptr);
}

void Quirel_PrefsDialog::setFilmMode(bool film, bool thumbnail, bool zoomScan) {
  mFilmMode = film;
  mThumbnailMode = thumbnail;
  mZoomScan = zoomScan;
}

void Quirel_PrefsDialog::setProfileCMList(std::shared_ptr<Quirel_ProfileCMList> list) {
  // A null list is ignored and an earlier one stays in place.
  if (list) mProfileCMList = std::move(list);
}

void Quirel_PrefsDialog::setTWAINObject(const void* twainObject, const void* uimObject) {
  mTwObject = twainObject;
  mUIMObject = uimObject;
}

// Falls back to the key in three cases: no string table object, no entry, or an entry equal to
// kNone. A caption is therefore readable as its key even when its translation is absent.
std::string Quirel_PrefsDialog::text(const std::string& key, const char* table) const {
  std::string value = mLSobj ? mLSobj->ls_localizedStringForKey(key, table).value_or(key) : key;
  return value == Quirel_PVLocalizedString::kNone ? key : value;
}

std::string Quirel_PrefsDialog::templateText(const std::string& key, const char* table) const {
  return fnd::formatString(text(key, table), fnd::Array{fnd::Value(text("IDD_ASK_TEMPLATE_STR"))});
}

void Quirel_PrefsDialog::observe(const char* name, const void* object, std::function<void()> handler) {
  // A control that was not built registers nothing. The two application notices below pass a null
  // sender, so they go to the notification center directly instead of through here.
  if (!object) return;
  mTokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
      name, object, [handler = std::move(handler)](const fnd::Notification&) { handler(); }));
}

void Quirel_PrefsDialog::observeDown(const char* name, const void* object) {
  observe(name, object, [this] { enterTextFByOtherControls(); });
}

// The width of 335 is a starting value that stackGroups later replaces with the tab's width. With
// y running up, height - 5 puts the separator along the top edge.
std::unique_ptr<Quirel_NoFocusView> Quirel_PrefsDialog::makeGroup(std::unique_ptr<Quirel_CTRLS_Separator>& separator,
                                                                  double height) {
  auto view = std::make_unique<Quirel_NoFocusView>(fnd::Rect(0, 0, 335, height));
  separator = std::make_unique<Quirel_CTRLS_Separator>();
  separator->setRect(10, height - 5, 315, 5);
  view->addSubview(separator->getSeparator());
  return view;
}

// Needs mTabView, so the tab view has to exist before any group is added. Each group also widens
// mMaxWidth, from which the window's width is later derived.
void Quirel_PrefsDialog::addGroupToTab(Quirel_CTRLS_PREFTabView::Tab tab, Quirel_NoFocusView* view) {
  if (!view) return;
  switch (tab) {
    case Quirel_CTRLS_PREFTabView::kPreview: mTabView->setPreviewTabViewItem(view, view->frame()); break;
    case Quirel_CTRLS_PREFTabView::kScan: mTabView->setScanTabViewItem(view, view->frame()); break;
    case Quirel_CTRLS_PREFTabView::kColorSetting: mTabView->setColorSettingTabViewItem(view, view->frame()); break;
    case Quirel_CTRLS_PREFTabView::kScanner: mTabView->setScannerTabViewItem(view, view->frame()); break;
    default: mTabView->setSaveTabViewItem(view, view->frame()); break;
  }
  const fnd::Rect f = view->frame();
  mMaxWidth = std::max(mMaxWidth, f.origin.x + f.size.width);
}

void Quirel_PrefsDialog::stackGroups(Quirel_CTRLS_PREFTabView::Tab, const std::vector<Group>& groups) {
  const fnd::Rect content = mTabView->getTabView()->contentRect();
  const double width = content.size.width;
  // Works downwards from the top edge. With a content height of 460 and groups of 100 and 80, top
  // starts at 455, the first group lands at 355, and after the gap the second lands at 270.
  double top = content.size.height - kPrefsGroupGap;
  bool first = true;
  for (const Group& g : groups) {
    if (!g.view) continue;
    const double height = g.view->frame().size.height;
    top -= height;
    g.view->setFrame(fnd::Rect(0, top, width, height));
    top -= kPrefsGroupGap;
    if (g.separator) {
      g.separator->setRect(10, height - 5, width - 20, 5);
      // The topmost group shows no separator. Null views are skipped before this point and leave
      // the flag alone, so the first group that exists counts as topmost.
      g.separator->setHidden(first);
    }
    first = false;
  }
}

// --- Building

void Quirel_PrefsDialog::createPreferenceDialog() {
  // Reset before the tabs are built, since addGroupToTab only ever raises it.
  mMaxWidth = 0;
  mWindow = std::make_unique<kit::Window>(fnd::Rect(400, 200, 365, 545), kit::kTitledWindowMask);
  // The unique_ptr owns the window, so closing it must not release it as well.
  mWindow->setReleasedWhenClosed(false);
  mWindow->setDelegate(this);
  mWindow->setLevel(kLevel);
  mWindow->setTitle(text("IDS_PGPREF_TITLE"));
  // Once the run has ended the window takes no more events.
  mWindow->setEventHook([this](const kit::Event&) {
    return mCloseFlg ? kit::EventHookResult::Drop : kit::EventHookResult::Pass;
  });

  // The tab order chosen next depends on the scanner information, which must be set by now.
  // tabHoldsTextField repeats the same three cases and has to change along with them.
  mTabView = std::make_unique<Quirel_CTRLS_PREFTabView>(fnd::Rect(0, kPrefsTabY, 365, kPrefsTabHeight));
  if (launcherMode())
    mTabView->setTabViewItemIndex(0, 1, 2, 3, 4);
  else if (mScannerInfo && mScannerInfo->isVer1400Later())
    mTabView->setTabViewItemIndex(1, 2, 3, 0);
  else
    mTabView->setTabViewItemIndex(0, 1, 2, 3);

  createPreviewView();
  createScanView();
  createColorView();
  createSaveView();
  createScannerView();
  mTabView->endTabView();
  mTabView->setDelegate(this);

  mOkBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  mOkBtn->setPushBTTitle(text("IDMAC_OK_BTN"));
  mOkBtn->setPushBTActionPostNtf("PreferenceOkPost");
  mCancelBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  mCancelBtn->setPushBTTitle(text("IDMAC_CANCEL_BTN"));
  mCancelBtn->setPushBTActionPostNtf("PreferenceCancelPost");
  // Escape cancels, as in every dialog of the desktop.
  mCancelBtn->getPushBT()->setKeyEquivalent(std::string(1, kit::keys::kEscape));
  kit::View* content = mWindow->contentView();
  content->addSubview(mTabView->getTabView());
  content->addSubview(mCancelBtn->getPushBT());
  content->addSubview(mOkBtn->getPushBT());
  mWindow->setDefaultButton(mOkBtn->getPushBT());

  // A press on the tabs or on either button has the pending edit checked first. The button's
  // action arrives as a notice of its own, observed separately below.
  observeDown("TAB_DOWN", mTabView->getTabView());
  observeDown("BUTTON_DOWN", mOkBtn->getPushBT());
  observeDown("BUTTON_DOWN", mCancelBtn->getPushBT());
  observe("PreferenceOkPost", mOkBtn->getPushBT(), [this] { PreferenceOkClose(); });
  observe("PreferenceCancelPost", mCancelBtn->getPushBT(), [this] { PreferenceCancelClose(); });
  auto& center = fnd::NotificationCenter::defaultCenter();
  // While a chooser panel is open the window's level belongs to windowDidUpdate, so both
  // application notices leave it alone then. A window that is not visible gets its level back but
  // is not brought up.
  mTokens.push_back(center.observe("appBecomeActiveFromMainPost", nullptr, [this](const fnd::Notification&) {
    if (mShowOpenPanel || !mWindow) return;
    mWindow->setLevel(kLevel);
    if (mWindow->isVisible()) mWindow->makeKeyAndOrderFront();
  }));
  // Dropping to the normal level keeps the dialog from floating above the windows of other
  // applications.
  mTokens.push_back(center.observe("appResignActiveFromMainPost", nullptr, [this](const fnd::Notification&) {
    if (mShowOpenPanel || !mWindow) return;
    mWindow->setLevel(kit::kNormalWindowLevel);
    mWindow->orderFront();
  }));
}

void Quirel_PrefsDialog::setData(const Quirel_PreferenceInfo* preferences) {
  // Null changes nothing: an earlier working copy and the shown values remain.
  if (!preferences) return;
  mTempPrefs = std::make_unique<Quirel_PreferenceInfo>();
  mTempPrefs->copy(*preferences);
  // Runs on the copy before any tab is filled, so the controls show the profiles as this check
  // leaves them.
  if (mProfileCMList) Quirel_ProfileManager().checkAndSetProfilesData(*mProfileCMList, *mTempPrefs);
  setDataToPreviewView();
  setDataToScanView();
  setDataToColorView();
  setDataToScannerView();
  setDataToSaveView();
}

// --- Showing, layout and closing

void Quirel_PrefsDialog::showPreferenceDialog() {
  if (!mWindow) return;
  // Layout must come before the modal call, which does not return until the dialog is told to
  // stop.
  setAllControlPoint();
  mOkClose = false;
  mCloseFlg = false;
  kit::Application::shared().runModalForWindow(*mWindow);
  // Set again here so the event hook also drops events when the run was ended by something other
  // than closePreferenceDialogWithCloseCode. The delegate goes before the close, so closing cannot
  // trigger windowDidUpdate.
  mCloseFlg = true;
  mWindow->setDelegate(nullptr);
  mWindow->close();
}

void Quirel_PrefsDialog::setAllControlPoint() {
  if (!mWindow) return;
  // A group of 335 at x 0 gives 365, the width the window was created with.
  const double width = mMaxWidth + 30;
  // The tabs keep their height unless a tab's groups need more: then the window grows, so
  // that no control ends up below the tab's edge.
  mTabView->getTabView()->setFrame(fnd::Rect(0, kPrefsTabY, width, kPrefsTabHeight));
  // The tab view was just given its standard height, so what the content rect lacks of it is the
  // space taken by the tab header.
  const double header = kPrefsTabHeight - mTabView->getTabView()->contentRect().size.height;
  double needed = 0;
  for (int tab = 0; tab < Quirel_CTRLS_PREFTabView::kTabCount; ++tab) {
    double stack = kPrefsGroupGap;
    if (kit::View* content = mTabView->contentView(static_cast<Quirel_CTRLS_PREFTabView::Tab>(tab)))
      for (const kit::View* group : content->subviews()) stack += group->frame().size.height + kPrefsGroupGap;
    needed = std::max(needed, stack);
  }
  // With a header of 30 and groups of 200, 150 and 150, the stack is 5 + 205 + 155 + 155 = 520.
  // The tab becomes 520 + 30 + 5 = 555 high and the window content 600.
  const double tabHeight = std::max(kPrefsTabHeight, needed + header + kPrefsGroupGap);
  mWindow->setContentSize(fnd::Size(width, kPrefsTabY + tabHeight));
  mTabView->getTabView()->setFrame(fnd::Rect(0, kPrefsTabY, width, tabHeight));
  // Both buttons take the width of the longer title. At a window width of 365 and a button width
  // of 100, OK starts at 255 and Cancel at 155, directly beside it.
  const double buttonWidth = std::max(prefsTitleWidth(mOkBtn->getPushBT()), prefsTitleWidth(mCancelBtn->getPushBT())) + 20;
  mOkBtn->setPushBTRect(width - 10 - buttonWidth, 10, buttonWidth, kPrefsButtonHeight);
  mCancelBtn->setPushBTRect(width - 10 - 2 * buttonWidth, 10, buttonWidth, kPrefsButtonHeight);
  // The groups are framed only now because stackGroups measures from the content rect of the tab
  // view, which has just received its final size.
  setFramePreviewView();
  setFrameScanView();
  setFrameColorView();
  setFrameScannerView();
  setFrameSaveView();
  mWindow->contentView()->setNeedsDisplay(true);
}

kit::TextField* Quirel_PrefsDialog::focusedTextField() const {
  if (!mWindow) return nullptr;
  // Null when nothing has the focus or when the focus is on another kind of control.
  return dynamic_cast<kit::TextField*>(mWindow->firstResponder());
}

void Quirel_PrefsDialog::PreferenceOkClose() {
  // A refused entry has disarmed this OK; it only arms the next one and checks nothing.
  if (!mCanClose) {
    mCanClose = true;
    return;
  }
  // Return can press OK while a field still holds an unconfirmed edit, so the focused field is
  // checked here. A disabled gamma or lamp time field counts as passed, and so does a field that
  // is none of these three.
  if (kit::TextField* field = focusedTextField()) {
    bool passed = true;
    if (mGammaTextF && field == mGammaTextF->getNumberField()) {
      if (field->isEnabled()) passed = MonitorGanmaChange();
    } else if (mFilenameTextF && field == mFilenameTextF->getTitle()) {
      passed = FileNameChange();
    } else if (mOffTimeTxtF && field == mOffTimeTxtF->getNumberField()) {
      if (field->isEnabled()) passed = LampOffTimeChange();
    }
    // The dialog stays open. Arming again undoes a refusal the check may have set, so the next OK
    // is judged anew instead of being swallowed.
    if (!passed) {
      mCanClose = true;
      return;
    }
  }
  closePreferenceDialogWithCloseCode(1, true, false, 0);
}

// Nothing is checked or rolled back: the working copy keeps its edits, so the opener must ask
// isOkClose before using it.
void Quirel_PrefsDialog::PreferenceCancelClose() { closePreferenceDialogWithCloseCode(0, false, false, 0); }

// The outcome is stored before the run is stopped, because showPreferenceDialog ignores the modal
// code. From mCloseFlg on, the event hook drops whatever the window still receives.
void Quirel_PrefsDialog::closePreferenceDialogWithCloseCode(int code, bool ok, bool error, int errorType) {
  mOkClose = ok;
  mError = error;
  mErrorType = errorType;
  mCloseFlg = true;
  kit::Application::shared().stopModalWithCode(code);
}

// --- The pending-edit guard

void Quirel_PrefsDialog::controlTextDidChange(kit::TextField& field) {
  // Without a working copy there is nothing to compare the typed text with.
  if (!mTempPrefs) return;
  if (mGammaTextF && &field == mGammaTextF->getNumberField()) {
    const double value = field.doubleValue();
    if (value < 0.1 || value > 10.0) mGammaTextF->getStepper()->setDoubleValue(value);
    setEnabledMouseDownOnControl(value == mTempPrefs->getMonitorGamma());
  } else if (mFilenameTextF && &field == mFilenameTextF->getTitle()) {
    std::string name = field.stringValue();
    // A path separator would leave the save folder, like the old separator ":".
    bool replaced = false;
    for (char& c : name)
      if (c == ':' || c == '/') {
        c = '-';
        replaced = true;
      }
    // Written back only after a replacement, so ordinary typing leaves the field untouched.
    // "a/b:c" becomes "a-b-c".
    if (replaced) field.setStringValue(name);
    // The comparison uses the name after replacement, and a save name that is not set counts as
    // empty.
    setEnabledMouseDownOnControl(name == mTempPrefs->getSaveName().value_or(""));
  } else if (mOffTimeTxtF && &field == mOffTimeTxtF->getNumberField()) {
    const int value = field.intValue();
    if (value < 4 || value > 56) mOffTimeTxtF->getStepper()->setDoubleValue(value);
    // With 15 in the copy, typing "1" holds the other controls off and completing it to "15"
    // releases them. Going back to the stored value therefore needs no check.
    setEnabledMouseDownOnControl(value == mTempPrefs->getLampTime());
  }
}

// Positions, not tab identities: they mark where Color Settings (gamma), Scanner (lamp time) and,
// under the launcher, Save (file name) stand in the order chosen by createPreferenceDialog.
bool Quirel_PrefsDialog::tabHoldsTextField(int position) const {
  if (launcherMode()) return position == 2 || position == 3 || position == 4;
  if (mScannerInfo && mScannerInfo->isVer1400Later()) return position == 0 || position == 3;
  return position == 2 || position == 3;
}

void Quirel_PrefsDialog::enterTextFByOtherControls() {
  // On a tab without a text field there is no edit to confirm. This return and the next leave
  // mCanClose as it was.
  if (!mTabView || !tabHoldsTextField(mTabView->getTabView()->indexOfSelectedTabViewItem())) return;
  kit::TextField* field = focusedTextField();
  if (!field) return;
  bool passed = true;
  if (mGammaTextF && field == mGammaTextF->getNumberField())
    passed = MonitorGanmaChange();
  else if (mFilenameTextF && field == mFilenameTextF->getTitle())
    passed = FileNameChange();
  else if (mOffTimeTxtF && field == mOffTimeTxtF->getNumberField())
    passed = LampOffTimeChange();
  else
    return;
  // A passed check releases the controls. A failed one leaves them held off and puts the focus
  // back into the field, so the press that led here has no effect.
  if (passed)
    setEnabledMouseDownOnControl(true);
  else
    mWindow->makeFirstResponder(field);
  // This path comes from a press, not from Return, so no OK is waiting to be swallowed and a
  // refusal set by the check is lifted.
  mCanClose = true;
}

// Works through the controls' press switches and not their enabled state, so a disabled control
// stays disabled when presses are allowed again. Wrappers can be null, since a control may not
// have been built, hence the test on each. Cancel and the tabs are held off too.
void Quirel_PrefsDialog::setEnabledMouseDownOnControl(bool on) {
  auto button = [on](const auto& wrapper) {
    if (wrapper) wrapper->getPushBT()->setDownOnOff(on);
  };
  auto box = [on](const auto& wrapper) {
    if (wrapper) wrapper->getCheckBox()->setDownOnOff(on);
  };
  if (mColorSetRadio)
    for (Quirel_NoFocusRadioButton* r :
         {mColorSetRadio->getRecommend(), mColorSetRadio->getColorSync(), mColorSetRadio->getNone()})
      if (r) r->setDownOnOff(on);
  box(mAutoToneCbx);
  if (mGammaTextF) mGammaTextF->getStepper()->setDownOnOff(on);
  button(mGammaResetBtn);
  if (mOffTimeTxtF) mOffTimeTxtF->getStepper()->setDownOnOff(on);
  button(mAutoPowerSettingBtn);
  box(mQuietModeCbx);
  button(mQuietModeSettingBtn);
  button(mTempFileBtn);
  button(mPlaySoundBtn);
  box(mPlaySoundCbx);
  button(mPlatenCalibrationBtn);
  button(mFilmCalibrationBtn);
  if (mCalibrationPopup) mCalibrationPopup->getPopupBT()->setMenuOnOff(on);
  button(mScanTestBtn);
  button(mSaveFileBtn);
  button(mOkBtn);
  button(mCancelBtn);
  if (mTabView) mTabView->getTabView()->setChangeOnOff(on);
}

// --- Helpers

std::string Quirel_PrefsDialog::roundDownForString(const std::string& text, int decimals) {
  if (decimals < 0) decimals = 0;
  char out[64];
  if (text.empty()) {
    std::snprintf(out, sizeof out, "%.*f", decimals, 0.0);
    return out;
  }
  std::string whole, fraction;
  bool negative = false;
  if (!prefsSplitDecimal(text, &whole, &fraction, &negative)) return "nan";
  // Cut in decimal digits, towards negative infinity.
  bool dropped = false;
  if (static_cast<int>(fraction.size()) > decimals) {
    // Only non-zero digits count as dropped, so "2.20" cut to one decimal is still exact.
    for (std::size_t i = decimals; i < fraction.size(); ++i) dropped |= fraction[i] != '0';
    fraction.resize(decimals);
  }
  // A missing whole part becomes "0", so ".5" reads as "0.5".
  std::string digits = (whole.empty() ? "0" : whole) + "." + fraction;
  double value = std::strtod(digits.c_str(), nullptr);
  // Cutting digits moves a negative number up, so one unit of the last kept place is taken off if
  // anything was lost. With one decimal, "-2.29" becomes -2.2 - 0.1 = -2.3, while "-2.20" stays
  // -2.2.
  if (negative) value = -value - (dropped ? std::pow(10.0, -decimals) : 0.0);
  std::snprintf(out, sizeof out, "%.*f", decimals, static_cast<double>(static_cast<float>(value)));
  return out;
}

std::string Quirel_PrefsDialog::deleteLastSlashAtPath(const std::string& path) {
  // The root "/" is kept, and only one slash is removed: "/a//" becomes "/a/".
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

void Quirel_PrefsDialog::fieldAction(bool (Quirel_PrefsDialog::*check)()) {
  (this->*check)();
  // The verdict of the check plays no part here, unlike in enterTextFByOtherControls: the controls
  // are released either way.
  setEnabledMouseDownOnControl(true);
}

void Quirel_PrefsDialog::refuseClose() {
  mCanClose = false;
  // The queued call can outlive the dialog. The weak pointer expires together with mAlive, so the
  // call touches the dialog only while it still exists.
  std::weak_ptr<int> alive = mAlive;
  // The common modes matter because the dialog runs in a modal loop; a call queued for the default
  // mode alone would wait until that loop had ended.
  fnd::RunLoop::main().perform(
      [this, alive] {
        if (!alive.expired()) mCanClose = true;
      },
      fnd::kCommonModes);
}

void Quirel_PrefsDialog::bringToFront() {
  // A hidden window is left hidden instead of being opened by this call.
  if (mWindow && mWindow->isVisible()) mWindow->makeKeyAndOrderFront();
}

void Quirel_PrefsDialog::windowDidBecomeKey(kit::Window& window) {
  if (mShowOpenPanel) return;
  window.setLevel(kit::Application::shared().isActive() ? kLevel : kit::kNormalWindowLevel);
}

void Quirel_PrefsDialog::windowDidUpdate(kit::Window& window) {
  const bool active = kit::Application::shared().isActive();
  // During a chooser panel the dialog stays one level below modal panels, so it cannot cover the
  // panel. windowDidBecomeKey steps aside in that time so as not to undo this.
  if (mShowOpenPanel)
    window.setLevel(active ? kit::kModalPanelWindowLevel - 1 : kit::kNormalWindowLevel);
  else
    window.setLevel(active ? kLevel : kit::kNormalWindowLevel);
}

// --- Group builders

void Quirel_PrefsDialog::placeRadio(Quirel_NoFocusView* view, Quirel_CTRLS_PREFRadioButton& radio,
                                    const std::string& title, const std::vector<std::string>& items, double height) {
  // Each row is 20 high and the column starts at y 6, so three items reach up to 66. The title
  // starts 29 below the group's top, so a titled group of three needs a height of at least 95.
  const double rows = static_cast<double>(items.size());
  if (!title.empty()) {
    radio.setTitleTxtTitle(title);
    radio.setTitleTxtRect(15, height - 29, 300, 18);
    view->addSubview(radio.getTitleTxt());
  }
  for (const std::string& item : items) radio.addItem(item);
  radio.setRadioBTRect(30, 6, 290, rows * 20);
  view->addSubview(radio.getRadioBT());
}

void Quirel_PrefsDialog::placeCheckBox(Quirel_NoFocusView* view, Quirel_CTRLS_CheckBox& box, const std::string& title,
                                       double x, double y) {
  box.setCheckBoxRect(x, y, 18, 18);
  box.setCheckBoxTitle(title);
  // The width shrinks with the indent, so the label ends at 310 for every x: at x 15 it starts at
  // 35 and is 275 wide.
  box.setCheckBoxTitleTxtRect(x + 20, y, 290 - x, 18);
  view->addSubview(box.getCheckBox());
  view->addSubview(box.getCheckBoxTitleTxt());
}

void Quirel_PrefsDialog::placeText(Quirel_NoFocusView* view, Quirel_CTRLS_PREFText& label, const std::string& title,
                                   double x, double y, double width) {
  label.setText(title, x, y, width, 18);
  // The caption sits on the tab's own background.
  label.getText()->setDrawsBackground(false);
  view->addSubview(label.getText());
}

void Quirel_PrefsDialog::placeButton(Quirel_NoFocusView* view, Quirel_CTRLS_PushButton& button,
                                     const std::string& title, double y, double minWidth) {
  // The title goes in first because the width is measured from it. The button keeps 30 free on the
  // right and grows to the left: in a group of 335, a width of 90 puts it at x 215.
  button.setPushBTTitle(title);
  const double width = std::max(minWidth, prefsTitleWidth(button.getPushBT()));
  button.setPushBTRect(view->frame().size.width - 30 - width, y, width, 32);
  view->addSubview(button.getPushBT());
}

void Quirel_PrefsDialog::setTip(kit::View* view, bool enabled, const std::string& tip) {
  if (!view) return;
  // Writes only when a tip has to appear or vanish. A tip already present is kept, even if a
  // different text is passed.
  if (enabled && view->toolTip().empty())
    view->setToolTip(tip);
  else if (!enabled && !view->toolTip().empty())
    view->setToolTip("");
}

void Quirel_PrefsDialog::setRadioTips(Quirel_CTRLS_PREFRadioButton* radio, const std::vector<std::string>& tips) {
  if (!radio) return;
  Quirel_NoFocusRadioButton* matrix = radio->getRadioBT();
  const bool enabled = matrix->isEnabled();
  // Stops at the shorter of rows and tips, so rows without a text are not touched. A disabled
  // column has its tips cleared row by row.
  for (int row = 0; row < matrix->numberOfRows() && row < static_cast<int>(tips.size()); ++row)
    matrix->setToolTip(enabled ? tips[row] : std::string(), row, 0);
}
