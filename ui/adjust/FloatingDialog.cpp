/*
 * Provides what a family of floating adjustment panels has in common: building, folding and
 * covering the panel, and keeping several open dialogs consistent through named notifications.
 * Posts from the other windows reach the handlers set up by registerSyncObservers, which set or
 * clear a change flag and a fix flag per dialog. Those flags are used up when this panel becomes
 * key or is asked to close: postTakeBack sends the user back to a dialog with an unconfirmed edit,
 * and postValueFixes asks dialogs with a valid typed value to commit it. mCloseOKFlg decides
 * whether a close goes through. The panel exists only after createPanel, so most methods first
 * test mWindow.
 */
#include "ui/adjust/FloatingDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/Value.h"
#include "kit/Box.h"
#include "kit/Button.h"
#include "kit/Font.h"
#include "kit/Image.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_ChannelPopupBase.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/DlgBackgroundView.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/windows/MessageFunctions.h"

// These strings are parts of notification names such as HIST_FIX_TO_DLG, so changing one cuts the
// link to every window that still posts or observes the old name.
std::string Quirel_FloatingDialog::codeName(Code code) {
  switch (code) {
    case Code::COLOR: return "COLOR";
    case Code::TONEBC: return "TONEBC";
    case Code::HIST: return "HIST";
    case Code::THRESHOLD: return "THRESHOLD";
    case Code::CURVE: return "CURVE";
    case Code::FINAL: return "FINAL";
    case Code::INFO: return "INFO";
    case Code::MAIN: return "MAIN";
  }
  return {};
}

// The watched list has no effect until registerSyncObservers reads it, so setOlderLayout, which
// replaces the list, has to be called before that.
Quirel_FloatingDialog::Quirel_FloatingDialog(Code own, std::vector<Code> watched, const CropList* crops,
                                             Quirel_CropInfo* templateCrop, const Quirel_UIScannerInfo* scannerInfo,
                                             kit::Window* parentWindow)
    : mCropList(crops),
      mTemplateCrop(templateCrop),
      mScannerInfo(scannerInfo),
      mParentWindow(parentWindow),
      mOwnCode(own),
      mWatched(std::move(watched)) {
  // The window controller names the localisation bundle ("getDSBundleLocalizePost").
  mLSobj = std::make_unique<Quirel_PVLocalizedString>(Quirel_PVLocalizedBundle::askWindowController(this));
}

Quirel_FloatingDialog::~Quirel_FloatingDialog() {
  // The handlers capture this, so the observations end before anything else is taken down.
  mTokens.clear();
  if (mWindow) {
    // The delegate goes before the panel is ordered out, so that no window callback reaches a
    // half-destroyed dialog.
    mWindow->setDelegate(nullptr);
    mWindow->orderOut();
  }
}

bool Quirel_FloatingDialog::isVisible() const { return mWindow && mWindow->isVisible(); }

std::string Quirel_FloatingDialog::localized(const std::string& key, const std::string& table) const {
  // A key without a translation is shown as it is, so a missing entry appears as its key instead
  // of as blank text.
  return mLSobj ? mLSobj->ls_localizedStringForKey(key, table).value_or(key) : key;
}

std::string Quirel_FloatingDialog::getFileName(const std::string& name) {
  return kit::Image::pathForName(name, kPictureFolder);
}

// Cuts the digits as text and converts only what is kept. With one digit, "1.29" keeps "1.2" and
// prints 1.2, while "-1.25" keeps "1.2", notes the dropped 5, adds 0.1 and prints -1.3.
std::string Quirel_FloatingDialog::roundDownForString(const std::string& text, int digits) {
  digits = std::max(0, digits);
  char format[16];
  // Builds the format itself first: digits 2 gives "%.2f".
  std::snprintf(format, sizeof format, "%%.%df", digits);
  char out[64];
  if (text.empty()) {
    std::snprintf(out, sizeof out, format, 0.0);
    return out;
  }
  // A plain decimal number only: optional sign, digits, optional fraction.
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string whole, fraction;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) fraction += text[i++];
  }
  // Refuses leftover characters as in "12a" or "1 ", a sign or point without digits, and more than
  // 30 whole digits, which bounds the printed length. Both "5." and ".5" are accepted.
  if (i != text.size() || (whole.empty() && fraction.empty()) || whole.size() > 30) return "nan";
  // Rounded down on the decimal digits themselves: no binary error moves a value over a step.
  const std::string kept = fraction.substr(0, std::min<std::size_t>(fraction.size(), digits));
  // Only a nonzero digit past the cut counts as dropped, so "-1.20" with one digit stays -1.2 and
  // does not step down to -1.3.
  const bool dropped = fraction.find_first_not_of('0', kept.size()) != std::string::npos;
  std::string digitsText = (whole.empty() ? "0" : whole) + (kept.empty() ? "" : "." + kept);
  double value = std::strtod(digitsText.c_str(), nullptr);
  if (negative && dropped) value += std::pow(10.0, -digits);  // down is away from zero below 0
  if (negative) value = -value;
  // The result carries single precision, so a long number keeps about seven significant digits:
  // 16777217 prints as 16777216.
  const float single = static_cast<float>(value);
  std::snprintf(out, sizeof out, format, static_cast<double>(single));
  return out;
}

// --- window

void Quirel_FloatingDialog::createPanel(fnd::Size contentSize, const std::string& titleKey, bool setTitle) {
  unsigned style = kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kUtilityWindowMask;
  const bool v1400 = mScannerInfo && mScannerInfo->isVer1400Later();
  const bool v1900 = mScannerInfo && mScannerInfo->isVer1900Later();
  // Resizable applies from 1400 up to but not including 1900, and never in the older layouts. The
  // user still cannot drag the size, because windowWillResize answers with the current one.
  if (v1400 && !v1900 && !mOlderLayout) style |= kit::kResizableWindowMask;
  mWindow = std::make_unique<Quirel_ImageDataProcessPanel>(fnd::Rect(0, 0, contentSize.width, contentSize.height), style);
  if (setTitle) mWindow->setTitle(localized(titleKey));
  mWindow->setEnabled(true);
  mWindow->setAcceptsMouseMovedEvents(true);
  mWindow->setFloatingPanel(true);
  mWindow->setDelegate(this);
  // The level is set on the panel, so this has to follow its creation. The call is virtual, which
  // lets a dialog pick its own level.
  floatingDialogLevelChange();
  // Without zoom and miniaturise in the style the panel shows neither button on any model: the
  // window manager draws the title bar and gives a utility window no zoom button, so the panel
  // folds to its title bar through Window > Zoom, which reaches windowShouldZoom all the same.
}

// Takes the panel's current height for both the open and the closed state, so it belongs after the
// content has its final size. Hidden means a content height of 0, which leaves just the title bar.
void Quirel_FloatingDialog::storeContentHeights() {
  const double h = mWindow ? mWindow->contentRectSize().height : 0;
  mContentHeight_Open = h;
  mContentHeight_Close = h;
  mContentHeight_Hidden = 0;
}

void Quirel_FloatingDialog::floatingDialogLevelChange() {
  // One level above the parent keeps the panel in front of the window it belongs to; 10 is used
  // when there is no parent.
  if (mWindow) mWindow->setLevel(mParentWindow ? mParentWindow->level() + 1 : 10);
}

void Quirel_FloatingDialog::showWindow() {
  // A panel already on screen is neither raised nor made key here; bringToFrontAsKey does that.
  if (mWindow && !mWindow->isVisible()) mWindow->makeKeyAndOrderFront();
}

void Quirel_FloatingDialog::close() {
  if (mWindow) mWindow->close();
}

void Quirel_FloatingDialog::bringToFrontAsKey() {
  if (mWindow) mWindow->makeKeyAndOrderFront();
}

void Quirel_FloatingDialog::endEditingAfterOpening() {
  if (!mWindow) return;
  // Clearing the first responder ends the editing in progress before the focus moves to the
  // initial view.
  mWindow->makeFirstResponder(nullptr);
  mWindow->makeFirstResponderShowingFocus(mWindow->initialKeyView());
}

void Quirel_FloatingDialog::setContentState(int state) {
  mContentState = state;
  if (!mWindow) return;
  // Any state other than kHidden and kClosed gets the open height.
  const double height = state == kHidden ? mContentHeight_Hidden : state == kClosed ? mContentHeight_Close : mContentHeight_Open;
  const fnd::Rect old = mWindow->frame();
  const fnd::Rect content(old.origin.x, old.origin.y, mWindow->contentRectSize().width, height);
  fnd::Rect frame = mWindow->frameRectForContentRect(content);
  // The top edge stays where it is.
  frame.origin.x = old.origin.x;
  // The origin is the bottom edge, so it moves by the change in height. A frame at y 100 and 300
  // high that shrinks to 20 goes to y 380, and its top stays at 400.
  frame.origin.y = old.origin.y + old.size.height - frame.size.height;
  mWindow->setFrame(frame, true);
}

bool Quirel_FloatingDialog::windowShouldZoom(kit::Window&, const fnd::Rect&) {
  // Toggles between hidden and open; a closed panel becomes hidden first. The answer is false in
  // every case, so the window never applies a zoom of its own.
  if (mScannerInfo && mScannerInfo->isVer1400Later()) setContentState(mContentState == kHidden ? kOpen : kHidden);
  return false;
}

// Answering with the present size, not the proposed one, is what refuses the resize.
fnd::Size Quirel_FloatingDialog::windowWillResize(kit::Window& window, fnd::Size) { return window.frame().size; }

void Quirel_FloatingDialog::setEnabledAllControl(bool enabled) {
  setControlsEnabled(enabled);
  if (mWindow) {
    kit::View* content = mWindow->contentView();
    // The test for an existing cover keeps repeated disabling from stacking a second one over the
    // first.
    if (!enabled && !mDisabledView && content) {
      mDisabledView = std::make_unique<Quirel_DisabledView>(content->frame());
      mDisabledView->setAlphaComponent(0.2f);
      // The view is passed as a raw pointer, so mDisabledView remains its owner.
      content->addSubview(mDisabledView.get());
    } else if (enabled && mDisabledView) {
      // The cover must leave its superview before it is destroyed, or the content view would keep
      // a pointer to a dead view.
      mDisabledView->removeFromSuperview();
      mDisabledView.reset();
    }
  }
  setEnabledToolTips();
  if (mWindow) {
    if (mWindow->contentView()) mWindow->contentView()->setNeedsDisplay(true);
    // While disabled, the panel does not take the keyboard merely because it was clicked.
    mWindow->setBecomesKeyOnlyIfNeeded(!enabled);
    mWindow->setEnabled(enabled);
  }
}

// --- notifications

void Quirel_FloatingDialog::observe(const std::string& name, const void* sender, std::function<void()> handler) {
  mTokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
      name, sender, [h = std::move(handler)](const fnd::Notification&) { h(); }));
}

void Quirel_FloatingDialog::post(const std::string& name) const {
  fnd::NotificationCenter::defaultCenter().post(name, this);
}

void Quirel_FloatingDialog::postRemakeRequest() const {
  fnd::SharedDictionary info = fnd::makeShared();
  info->set("Module", fnd::Value(kRemakeModule));
  fnd::NotificationCenter::defaultCenter().post(kRemakePost, this, info);
}

// The posts form two nested brackets around the message. For HIST, DLG_NOT_KEY_FROM_HIST makes the
// watching dialogs call keyBecomeNo and DLG_BECOME_KEY_FROM_HIST makes them call keyBecomeYes;
// without the closing post they would stay reluctant to become key.
void Quirel_FloatingDialog::showValueMessage(bool keyBeforeReopening) {
  const std::string own = codeName(mOwnCode);
  post("DLG_NOT_KEY_FROM_" + own);
  post(kShowErrorPost);
  MES_ShowMessageAndNumberMainThreadMode(kValueMessage, 0, 0, 0);
  post(kCloseErrorPost);
  if (keyBeforeReopening) bringToFrontAsKey();
  post("DLG_BECOME_KEY_FROM_" + own);
}

// Meant to run once per dialog, since each call adds a full set of observers. The three answers
// named in the table pass on to virtual functions, so an override in a derived dialog is still
// reached.
void Quirel_FloatingDialog::registerSyncObservers() {
  using Answer = void (Quirel_FloatingDialog::*)();
  struct Answers {
    Code code;
    Answer changing, valueFixChanging, fix;
  };
  static constexpr Answers kAnswers[] = {
      {Code::TONEBC, &Quirel_FloatingDialog::toneBCChanging, &Quirel_FloatingDialog::toneBCValueFixChanging,
       &Quirel_FloatingDialog::toneBCFix},
      {Code::HIST, &Quirel_FloatingDialog::histChanging, &Quirel_FloatingDialog::histValueFixChanging,
       &Quirel_FloatingDialog::histFix},
      {Code::COLOR, &Quirel_FloatingDialog::colorChanging, &Quirel_FloatingDialog::colorValueFixChanging,
       &Quirel_FloatingDialog::colorFix},
  };
  for (Code other : mWatched) {
    const std::string x = codeName(other);
    // Only TONEBC, HIST and COLOR have edit-state answers. Any other watched code matches no row
    // and gets just the two key notifications below.
    for (const Answers& a : kAnswers) {
      if (a.code != other) continue;
      observe(x + "_CHG_TO_DLG", nullptr, [this, a] { (this->*a.changing)(); });
      observe(x + "_VALUE_FIX", nullptr, [this, a] { (this->*a.valueFixChanging)(); });
      observe(x + "_FIX_TO_DLG", nullptr, [this, a] { (this->*a.fix)(); });
    }
    observe("DLG_NOT_KEY_FROM_" + x, nullptr, [this] { keyBecomeNo(); });
    observe("DLG_BECOME_KEY_FROM_" + x, nullptr, [this] { keyBecomeYes(); });
  }
  // The main window is followed even when MAIN is not in the watched list.
  observe("MAIN_CHG_TO_DLG", nullptr, [this] { mainChanging(); });
  observe("MAIN_FIX_TO_DLG", nullptr, [this] { mainFix(); });
  observe("DLG_NOT_KEY_FROM_MAIN", nullptr, [this] { keyBecomeNo(); });
  observe("DLG_BECOME_KEY_FROM_MAIN", nullptr, [this] { keyBecomeYes(); });
  observe(kControlSetYesPost, nullptr, [this] { controlSetYes(); });
  observe(kControlYesPost, nullptr, [this] { controlSetYes(); });
  observe(kLevelChangePost, nullptr, [this] { floatingDialogLevelChange(); });
}

// The receiving end of postTakeBack and postValueFixes in the other dialogs. A HIST dialog given
// TONEBC listens for HIST_MAKEKEY_FROM_TONEBC, the name the TONEBC dialog posts when it hands the
// keyboard back.
void Quirel_FloatingDialog::registerTakeBackObservers(const std::vector<Code>& fromDialogs,
                                                      const std::vector<Code>& fixFrom) {
  const std::string x = codeName(mOwnCode);
  for (Code y : fromDialogs) observe(x + "_MAKEKEY_FROM_" + codeName(y), nullptr, [this] { makeKeyFromDialog(); });
  observe(x + "_MAKEKEY_FROM_MAIN", nullptr, [this] { makeKeyFromMainWindow(); });
  for (Code y : fixFrom) observe(x + "_VALUE_FIX_FROM_" + codeName(y), nullptr, [this] { valueFixes(); });
}

// --- edit-state answers

bool* Quirel_FloatingDialog::changeFlagOf(Code other) {
  switch (other) {
    case Code::TONEBC: return &mToneBCChgFlg;
    case Code::HIST: return &mHistChgFlg;
    case Code::COLOR: return &mColorChgFlg;
    default: return nullptr;
  }
}

bool* Quirel_FloatingDialog::fixFlagOf(Code other) {
  switch (other) {
    case Code::TONEBC: return &mToneBCFixFlg;
    case Code::HIST: return &mHistFixFlg;
    case Code::COLOR: return &mColorFixFlg;
    default: return nullptr;
  }
}

bool Quirel_FloatingDialog::changeFlag(Code other) const {
  switch (other) {
    case Code::TONEBC: return mToneBCChgFlg;
    case Code::HIST: return mHistChgFlg;
    case Code::COLOR: return mColorChgFlg;
    default: return false;
  }
}

bool Quirel_FloatingDialog::fixFlag(Code other) const {
  switch (other) {
    case Code::TONEBC: return mToneBCFixFlg;
    case Code::HIST: return mHistFixFlg;
    case Code::COLOR: return mColorFixFlg;
    default: return false;
  }
}

// The other dialog holds an unconfirmed edit: until that is settled this one refuses to close and
// its controls do not take presses. The two flags exclude each other, so setting one clears the
// other.
void Quirel_FloatingDialog::otherChanging(Code other) {
  if (bool* c = changeFlagOf(other)) *c = true;
  if (bool* f = fixFlagOf(other)) *f = false;
  mCloseOKFlg = false;
  setControlsTakePresses(false);
  if (mWindow) mWindow->setTitleDownOnOff(false);
}

// The typed value is valid though not committed, so closing and pressing are allowed again. The
// fix flag stays up until postValueFixes uses it or the other dialog reports that it is done.
void Quirel_FloatingDialog::otherValueFixChanging(Code other) {
  if (bool* c = changeFlagOf(other)) *c = false;
  if (bool* f = fixFlagOf(other)) *f = true;
  mCloseOKFlg = true;
  setControlsTakePresses(true);
  if (mWindow) mWindow->setTitleDownOnOff(false);
}

// Clears both flags but leaves mCloseOKFlg and the controls alone; controlSetYes or
// otherValueFixChanging opens those again.
void Quirel_FloatingDialog::otherFix(Code other) {
  if (bool* c = changeFlagOf(other)) *c = false;
  if (bool* f = fixFlagOf(other)) *f = false;
  if (mWindow) mWindow->setTitleDownOnOff(true);
}

void Quirel_FloatingDialog::controlSetYes() {
  mCloseOKFlg = true;
  setControlsTakePresses(true);
}

// An edit in the main window sets no change flag, so postTakeBack has nothing to send for it. The
// main window is called back by kMainMakeKeyPost instead.
void Quirel_FloatingDialog::mainChanging() {
  mCloseOKFlg = false;
  mainChangingControls();
  if (mWindow) mWindow->setTitleDownOnOff(false);
}

void Quirel_FloatingDialog::mainFix() {
  if (mWindow) mWindow->setTitleDownOnOff(true);
}

void Quirel_FloatingDialog::keyBecomeYes() {
  if (mWindow) mWindow->setBecomesKeyOnlyIfNeeded(false);
}

void Quirel_FloatingDialog::keyBecomeNo() {
  if (mWindow) mWindow->setBecomesKeyOnlyIfNeeded(true);
}

// --- key and close

void Quirel_FloatingDialog::postTakeBack(bool withControlSetYes) {
  // The priority is fixed here and does not follow the order of the watched list. With HIST and
  // COLOR both flagged, only HIST is asked to take the keyboard back and the COLOR flag is
  // dropped.
  static constexpr Code kOrder[] = {Code::TONEBC, Code::HIST, Code::COLOR};
  const std::string own = codeName(mOwnCode);
  for (Code x : kOrder) {
    bool* c = changeFlagOf(x);
    if (!c || !*c) continue;
    // Cleared before posting, so that a handler leading back into this dialog finds no take-back
    // left to repeat.
    mToneBCChgFlg = mHistChgFlg = mColorChgFlg = false;
    post(codeName(x) + "_MAKEKEY_FROM_" + own);
    if (withControlSetYes) post(kControlSetYesPost);
    break;
  }
  mToneBCChgFlg = mHistChgFlg = mColorChgFlg = false;
}

// Unlike postTakeBack, this notifies each flagged dialog, because several typed values can await
// their commit at once. Each flag is lowered before its post, so one value is not requested twice.
void Quirel_FloatingDialog::postValueFixes() {
  static constexpr Code kOrder[] = {Code::TONEBC, Code::HIST, Code::COLOR};
  const std::string own = codeName(mOwnCode);
  for (Code x : kOrder) {
    bool* f = fixFlagOf(x);
    if (!f || !*f) continue;
    *f = false;
    post(codeName(x) + "_VALUE_FIX_FROM_" + own);
  }
}

// The take-back comes first and without CONTROL_SET_YES: becoming key only returns the keyboard to
// the unfinished edit and does not release the controls.
void Quirel_FloatingDialog::windowDidBecomeKey(kit::Window&) {
  postTakeBack(false);
  postValueFixes();
  post(kMainMakeKeyPost);
  refreshAfterBecomingKey();
}

bool Quirel_FloatingDialog::windowShouldClose(kit::Window&) {
  // Sent even when the close is then refused, so pending valid values are committed either way.
  postValueFixes();
  if (mCloseOKFlg) {
    beforeCloseGranted();
    return true;
  }
  // A refused close permits the next one, unless another edit is reported in between. The dialog
  // with the open edit gets the keyboard back, and CONTROL_SET_YES releases the controls of the
  // dialogs that were held.
  mCloseOKFlg = true;
  postTakeBack(true);
  post(kMainMakeKeyPost);
  return false;
}

void Quirel_FloatingDialog::postDialogValueChange(bool isUpdateCropValue) {
  // Missing scanner information counts as older than 1700, so the change is then posted regardless
  // of the argument.
  if (!(mScannerInfo && mScannerInfo->isVer1700Later()) || isUpdateCropValue) post(kDialogValueChangePost);
}

void Quirel_FloatingDialog::postFinishedEdit(bool& pending, bool refreshFinalReview) {
  if (!pending) return;
  // Lowered before the posts, so a handler that ends up here again finds nothing pending.
  pending = false;
  if (refreshFinalReview) post(kFinalUpdatePost);
  // The false argument means that from 1700 on no value change is posted from here; the remake
  // below then depends on its own flag.
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
}

// The template crop stands in only for a missing or empty list. A list with crops but no selection
// gives an empty result, so the edit writes to nothing. The pointers are borrowed and last no
// longer than the crops themselves.
std::vector<Quirel_CropInfo*> Quirel_FloatingDialog::targetCrops() const {
  std::vector<Quirel_CropInfo*> out;
  if (mCropList && !mCropList->empty()) {
    for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it)
      if (*it && (*it)->isSelected()) out.push_back(it->get());
  } else if (mTemplateCrop) {
    out.push_back(mTemplateCrop);
  }
  return out;
}

// The parent view takes ownership of the button; the returned pointer is for later use by the
// dialog and must not be deleted.
Quirel_NoFocusButton* Quirel_FloatingDialog::addPushButton(kit::View* parent, const char* key, const fnd::Rect& frame,
                                                          const kit::Font& font, std::function<void()> action) const {
  auto b = std::make_unique<Quirel_NoFocusButton>(frame);
  b->setTitle(localized(key));
  b->setButtonType(kit::ButtonType::MomentaryPushIn);
  b->setBezelStyle(kit::BezelStyle::Rounded);
  b->setFont(font);
  b->setAction(std::move(action));
  return static_cast<Quirel_NoFocusButton*>(parent->addSubview(std::move(b)));
}

void Quirel_FloatingDialog::widenToTitle(kit::Button& button) {
  constexpr double kBezelMargins = 24;
  // A title 80.4 points wide needs 81 + 24 = 105 points: a 90-point button grows to 105, and a
  // 120-point one stays as it is.
  const double cell = std::ceil(button.font().widthOfString(button.title())) + kBezelMargins;
  fnd::Rect frame = button.frame();
  if (cell <= frame.size.width) return;
  frame.size.width = cell;
  button.setFrame(frame);
}

// Rounds down to a whole point: a width of 301 gives 40. A width of 220 or less gives 0, never a
// negative edge.
double Quirel_FloatingDialog::columnX(double width) { return width > 220 ? std::floor((width - 220) / 2) : 0; }

// Needs the panel from createPanel, because mWindow is used without a test.
Quirel_DlgBackgroundView* Quirel_FloatingDialog::installBackgroundViews(fnd::Size size, const fnd::Rect& frame,
                                                                       Quirel_DlgBackgroundView*& content) {
  auto top = std::make_unique<Quirel_DlgBackgroundView>(fnd::Rect(0, 0, size.width, size.height));
  // Taken before the move, after which the window owns the view and top is empty.
  content = top.get();
  mWindow->setContentView(std::move(top));
  return static_cast<Quirel_DlgBackgroundView*>(content->addSubview(std::make_unique<Quirel_DlgBackgroundView>(frame)));
}

Quirel_DlgImageView* Quirel_FloatingDialog::addPicture(kit::View* parent, const fnd::Rect& frame, const std::string& name,
                                                     kit::ImageScaling scaling) {
  auto view = std::make_unique<Quirel_DlgImageView>(frame);
  view->setImage(kit::Image::fromFile(getFileName(name)));
  view->setImageScaling(scaling);
  return static_cast<Quirel_DlgImageView*>(parent->addSubview(std::move(view)));
}

void Quirel_FloatingDialog::addColorChannelItems(Quirel_CTRLS_ChannelPopupBase& popup) const {
  const bool v1400 = mScannerInfo && mScannerInfo->isVer1400Later() && !mOlderLayout;
  // The entries follow the channel numbers used by the graph, 0 master to 3 blue, so their order
  // matters. The master's key is the same for both namings.
  popup.addPopupItem(localized("IDS_MASTER"));
  popup.addPopupItem(localized(v1400 ? "IDC_PGCB_RED_STR" : "IDMAC_RED"));
  popup.addPopupItem(localized(v1400 ? "IDC_PGCB_GREEN_STR" : "IDMAC_GREEN"));
  popup.addPopupItem(localized(v1400 ? "IDC_PGCB_BLUE_STR" : "IDMAC_BLUE"));
}

void Quirel_FloatingDialog::addSeparator(kit::View* parent, const fnd::Rect& frame) {
  auto separator = std::make_unique<kit::Box>(frame);
  separator->setBoxType(kit::BoxType::Separator);
  parent->addSubview(std::move(separator));
}

void Quirel_FloatingDialog::postRemakeCropFromCorrection() {
  if (mScannerInfo && mScannerInfo->isVer1700Later()) {
    // From 1700 on, a call without a recorded change does nothing at all, not even raise the
    // panel. Older models, and a dialog without scanner information, remake on each call.
    if (!mNeedRemakeCropCorrection) return;
    mNeedRemakeCropCorrection = false;
  }
  postRemakeRequest();
  post(kDrawHistogramPost);
  // Comes after the posts so that this panel is the key window once their handlers have run.
  bringToFrontAsKey();
}
