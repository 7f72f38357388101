// The advanced mode's six floating adjustment dialogs: made once, opened and closed from the
// image-settings buttons in a cascade under the main window's top-right corner, hidden and
// reopened with the colour mode, saved and restored as a dictionary, and the histogram's
// eyedropper tool.

#include <algorithm>

#include "kit/Window.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/OldStyleFinalReviewDialog.h"
#include "ui/adjust/OldStyleHistogramDialog.h"
#include "ui/adjust/OldStyleThresholdDialog.h"
#include "ui/adjust/OldStyleToneBCDialog.h"
#include "ui/adjust/OldStyleToneCurveDialog.h"
#include "ui/adjust/ThresholdDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneCurveDialog.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/MainWindow.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"
#include "ui/controls/InfoDlgPanel.h"

namespace {

// The style under which modelessDialogSize measures the titles; the frame width needed for a title
// depends on the buttons and border that the style brings.
constexpr unsigned kDialogTitleStyle = kit::kTitledWindowMask | kit::kClosableWindowMask |
                                       kit::kResizableWindowMask | kit::kUtilityWindowMask;

// The list holds the windows without owning them: each dialog owns its panel for the life
// of the mode.
std::shared_ptr<kit::Window> unownedWindow(kit::Window* window) {
  // The aliasing constructor with an empty owner: get() returns the window, but the use count is
  // 0, so dropping the list entry never deletes it.
  return std::shared_ptr<kit::Window>(std::shared_ptr<void>(), window);
}

// The cast goes through Quirel_FloatingPanel before void, because a void pointer keeps the address
// of the type it was converted from. Identities are compared as bare addresses, so both sides must
// start from the same type.
const void* panelIdentity(const Quirel_FloatingDialog* dialog) {
  return dialog ? static_cast<const void*>(static_cast<const Quirel_FloatingPanel*>(dialog->getWindow())) : nullptr;
}

const void* dialogIdentity(const Quirel_FloatingDialog* dialog) { return static_cast<const void*>(dialog); }

}  // namespace

// Before 1200 the size is fixed at 220 by 352, and from 1200 on the height is 400. From 1400 on
// the width also grows to the widest of the six titles and is shared by all dialogs: if the
// longest title needs 260, each gets 260, and if all fit in 220, it stays 220.
fnd::Size Quirel_ExtendMode::modelessDialogSize() const {
  if (!ver(&Quirel_UIScannerInfo::isVer1200Later)) return {220, 352};
  double width = 220;
  if (ver(&Quirel_UIScannerInfo::isVer1400Later)) {
    for (const char* key : {"IDD_PAGE_TONE_CB_STR", "IDD_PAGE_TONE_BC_STR", "IDD_PAGE_TONE_HS_STR",
                            "IDD_PAGE_TONE_CURVE_STR", "IDD_PAGE_TONE_FINAL_TH_STR", "IDD_PAGE_TONE_TH_STR"})
      width = std::max(width, kit::Window::minFrameWidthWithTitle(uiText(key), kDialogTitleStyle));
  }
  return {width, 400};
}

// The names are the keys under which the states are saved, so changing one, "HistgramDialog"
// included, would cut off states already stored. The pointers are borrowed and are null until
// initModelessDialogs has run, so callers must test them.
std::vector<std::pair<const char*, Quirel_FloatingDialog*>> Quirel_ExtendMode::floatingDialogs() const {
  return {{"ToneBCDialog", mToneBCDialog.get()},           {"HistgramDialog", mHistogramDialog.get()},
          {"ToneCurveDialog", mToneCurveDialog.get()},     {"FinalReviewDialog", mFinalReviewDialog.get()},
          {"ThresholdDialog", mThresholdDialog.get()},     {"ColorBalanceDialog", mColorBalanceDialog.get()}};
}

// Can be called again: each dialog is made and registered only while its pointer is null, and the
// closing loop then puts new and existing dialogs alike into the closed, never-opened state.
void Quirel_ExtendMode::initModelessDialogs() {
  kit::Window* parent = mMainWindow ? static_cast<kit::Window*>(mMainWindow->getWindow()) : nullptr;
  const fnd::Size size = modelessDialogSize();
  const bool newer = ver(&Quirel_UIScannerInfo::isVer1200Later);

  if (!mInfoDialog && mToolbar) {
    mInfoDialog = mToolbar->getScanInfoDialog();
    if (mInfoDialog && mInfoDialog->getWindow()) {
      registObserver(static_cast<const void*>(mInfoDialog.get()), [this](const fnd::Notification& n) { enterTextFByOtherWindow(n); },
                     Quirel_FloatingDialog::kMainMakeKeyPost);
      // This entry shares ownership with the information dialog, so the window stays valid as long
      // as the list holds it, unlike the entries made by unownedWindow.
      addDialog(std::shared_ptr<kit::Window>(mInfoDialog, mInfoDialog->getWindow()));
    }
  }
  if (mInfoDialog) {
    if (mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
    mInfoDialog->setHasOpened(false);
  }

  // Must be read before the colour balance dialog is made, since afterwards the pointer no longer
  // tells a first run from a later one.
  const bool firstRun = !mColorBalanceDialog;
  // Registration shared by the six dialogs: mouse and option-key posts are tied to the panel,
  // value and key-window posts to the dialog. It is called only in the creation branches, since
  // running it again for the same dialog would register the handlers twice.
  auto common = [this](Quirel_FloatingDialog& d) {
    const void* panel = panelIdentity(&d);
    const void* self = dialogIdentity(&d);
    registObserver(panel, [this](const fnd::Notification& n) { mouseMovedOnPreview(n); },
                   Quirel_FloatingPanel::kMouseMovedPost);
    registObserver(panel, [this](const fnd::Notification& n) { optionKeyDown(n); },
                   Quirel_FloatingPanel::kOptionKeyDownPost);
    registObserver(panel, [this](const fnd::Notification& n) { optionKeyUp(n); },
                   Quirel_FloatingPanel::kOptionKeyUpPost);
    registObserver(self, [this](const fnd::Notification& n) { dialogValueChange(n); },
                   Quirel_FloatingDialog::kDialogValueChangePost);
    registObserver(self, [this](const fnd::Notification& n) { enterTextFByOtherWindow(n); },
                   Quirel_FloatingDialog::kMainMakeKeyPost);
    if (d.getWindow()) addDialog(unownedWindow(d.getWindow()));
  };
  // The dialogs receive the address of the list and the bare template pointer. The list may
  // therefore be cleared and refilled, but the template object should be refilled in place and not
  // replaced without a refresh.
  const CropList* crops = &mCropList;
  Quirel_CropInfo* tmpl = mTemplateCrop.get();
  const Quirel_UIScannerInfo* scanner = mScannerInfo.get();
  if (!mColorBalanceDialog) {
    mColorBalanceDialog = std::make_unique<Quirel_ColorBalanceDialog>(crops, tmpl, scanner, parent);
    mColorBalanceDialog->createColorBalanceDialog(size);
    common(*mColorBalanceDialog);
  }
  if (!mToneBCDialog) {
    if (newer)
      mToneBCDialog = std::make_unique<Quirel_ToneBCDialog>(crops, tmpl, scanner, parent, mUserSpaceScaleFactor);
    else
      mToneBCDialog = std::make_unique<Quirel_OldStyleToneBCDialog>(crops, tmpl, scanner, parent, mUserSpaceScaleFactor);
    mToneBCDialog->createToneBCDialog(size);
    common(*mToneBCDialog);
  }
  if (!mHistogramDialog) {
    if (newer)
      mHistogramDialog = std::make_unique<Quirel_HistogramDialog>(crops, tmpl, mHasPreview, scanner, parent);
    else
      mHistogramDialog = std::make_unique<Quirel_OldStyleHistogramDialog>(crops, tmpl, mHasPreview, scanner, parent);
    mHistogramDialog->createHistoDialog(size);
    common(*mHistogramDialog);
    const void* self = dialogIdentity(mHistogramDialog.get());
    // Start and stop share one handler, which tells them apart by the notification's name.
    registObserver(self, [this](const fnd::Notification& n) { spoitToolStart(n); },
                   Quirel_HistogramDialog::kSpoitStartPost);
    registObserver(self, [this](const fnd::Notification& n) { spoitToolStart(n); },
                   Quirel_HistogramDialog::kSpoitStopPost);
  }
  if (!mToneCurveDialog) {
    if (newer)
      mToneCurveDialog = std::make_unique<Quirel_ToneCurveDialog>(crops, tmpl, scanner, parent);
    else
      mToneCurveDialog = std::make_unique<Quirel_OldStyleToneCurveDialog>(crops, tmpl, scanner, parent);
    mToneCurveDialog->createToneCurveDialog(size);
    common(*mToneCurveDialog);
    // Registered without a sender identity, unlike the dialog's other handlers.
    registObserver(nullptr, [this](const fnd::Notification& n) { customCurveSet(n); },
                   Quirel_ToneCurveDialog::kCustomCurveSetPost);
  }
  if (!mFinalReviewDialog) {
    const Quirel_PreferenceInfo* pref = mPreferenceInfo.get();
    if (newer)
      mFinalReviewDialog = std::make_unique<Quirel_FinalReviewDialog>(crops, tmpl, pref, scanner, parent);
    else
      mFinalReviewDialog = std::make_unique<Quirel_OldStyleFinalReviewDialog>(crops, tmpl, pref, scanner, parent);
    mFinalReviewDialog->createFinalReviewDialog(size);
    common(*mFinalReviewDialog);
  }
  if (!mThresholdDialog) {
    if (newer)
      mThresholdDialog = std::make_unique<Quirel_ThresholdDialog>(crops, tmpl, scanner, parent);
    else
      mThresholdDialog = std::make_unique<Quirel_OldStyleThresholdDialog>(crops, tmpl, scanner, parent);
    mThresholdDialog->createThresholdDialog(size);
    common(*mThresholdDialog);
  }

  // No null test is needed here, because the branches above have made whichever of the six were
  // missing.
  for (Quirel_FloatingDialog* d : {static_cast<Quirel_FloatingDialog*>(mColorBalanceDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mToneBCDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mHistogramDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mToneCurveDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mFinalReviewDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mThresholdDialog.get())}) {
    if (d->isVisible()) d->close();
    // Clearing the mark makes toggleFloatingDialog place the window in the cascade again at its
    // next opening.
    d->setHasOpened(false);
    if (d == mToneBCDialog.get()) {
      mToneBCDialog->setOpend(false);
      // The tone dialog pairs "not opened" with content state 1, where the others start at 0;
      // setImageDialogStates falls back on the same pairing when the content state was not saved.
      d->setContentState(1);
    } else {
      d->setContentState(0);
    }
  }
  mToneBCDialog->resetSelectChanel();
  mHistogramDialog->resetSelectChanel();
  mToneCurveDialog->resetSelectChanel();
  mFinalReviewDialog->resetSelectChanel();

  if (firstRun && !mModelessDialogsObserved) {
    mModelessDialogsObserved = true;
    registObserver(nullptr, [this](const fnd::Notification& n) { controlSetYes(n); },
                   Quirel_FloatingDialog::kControlYesPost);
  }
}

// ---- opening and closing -----------------------------------------------------------------------

void Quirel_ExtendMode::setCascadeRect(kit::Window* window) {
  if (!window) return;
  double step = 0;
  for (std::size_t i = mDialogList.size(); i-- > 0;) {
    if (mDialogList[i].get() == window) {
      step = static_cast<double>(i);
      break;
    }
  }
  const fnd::Rect m = mMainWindow ? mMainWindow->getDefaultRect() : fnd::Rect();
  const fnd::Rect f = window->frame();
  const double contentHeight = window->contentView() ? window->contentView()->frame().size.height : 0;
  const double s = mUserSpaceScaleFactor;
  // This is the height of the frame around the content, in scaled units. With scale 1, a frame of
  // 400 and a content of 378 give 22, so index 2 moves by 44; with scale 2, a frame of 800 and the
  // same content give (400 - 378) * 2 = 44.
  const double t = s == 1.0 ? f.size.height - contentHeight : (f.size.height / s - contentHeight) * s;
  // Not kept on the screen: the corner follows the main window's default frame only.
  window->setFrame(fnd::Rect(m.origin.x + m.size.width - f.size.width - t * step,
                             m.origin.y + m.size.height - f.size.height - t * step, f.size.width, f.size.height),
                   false);
}

// The dialogs share no common update call, so the pointer is matched against each member in turn.
// The current list and template are passed every time, which also renews what a dialog was given
// when it was made.
void Quirel_ExtendMode::refreshFloatingDialog(Quirel_FloatingDialog* d) {
  if (d == mColorBalanceDialog.get()) {
    mColorBalanceDialog->updateColorBalanceDialog(&mCropList, mTemplateCrop.get());
  } else if (d == mToneBCDialog.get()) {
    mToneBCDialog->updateToneBCDialog(&mCropList, mTemplateCrop.get());
  } else if (d == mHistogramDialog.get()) {
    mHistogramDialog->updateHistDialog(mTemplateCrop.get(), &mCropList, mHasPreview);
  } else if (d == mToneCurveDialog.get()) {
    mToneCurveDialog->updateToneCurveDialog(&mCropList, mTemplateCrop.get());
  } else if (d == mFinalReviewDialog.get()) {
    mFinalReviewDialog->updateToneCurve(&mCropList, mHasPreview, mTemplateCrop.get(), mPreferenceInfo.get());
    mFinalReviewDialog->drawHistgram(&mCropList, mHasPreview, mTemplateCrop.get());
  } else if (d == mThresholdDialog.get()) {
    mThresholdDialog->updateThresholdDialog(&mCropList, mHasPreview, mTemplateCrop.get());
  }
}

namespace {

// The colour balance and threshold dialogs have no branch, so for them the call does nothing.
void setDialogColorMode(Quirel_ExtendMode& mode, Quirel_FloatingDialog* d, int colorMode) {
  if (d == mode.getToneBCDialog()) mode.getToneBCDialog()->setColorMode(colorMode);
  else if (d == mode.getHistogramDialog()) mode.getHistogramDialog()->setColorMode(colorMode);
  else if (d == mode.getToneCurveDialog()) mode.getToneCurveDialog()->setColorMode(colorMode);
  else if (d == mode.getFinalReviewDialog()) mode.getFinalReviewDialog()->setColorMode(colorMode);
}

}  // namespace

void Quirel_ExtendMode::toggleFloatingDialog(Quirel_FloatingDialog* d) {
  if (!d) return;
  if (d->isVisible()) {
    d->close();  // the hidden flag stays as it was
    return;
  }
  // Placed only at the first opening; after that a window keeps the position the user gave it.
  if (!d->hasOpened()) setCascadeRect(d->getWindow());
  // Set before the window is shown, so that it does not first appear in the previous colour mode.
  setDialogColorMode(*this, d, getCurrentColorMode());
  d->setHidden(false);
  // The colour balance dialog has its own show call, and its opened mark is set after that call,
  // while for the others it is set before.
  if (d == mColorBalanceDialog.get()) {
    mColorBalanceDialog->showColorBalanceDialog();
    d->setHasOpened(true);
  } else {
    d->setHasOpened(true);
    d->showWindow();
  }
  if (d == mColorBalanceDialog.get()) mColorBalanceDialog->mainBtnOpenSet();
  if (d == mToneBCDialog.get()) mToneBCDialog->mainBtnOpenSet();
  if (d == mHistogramDialog.get()) mHistogramDialog->mainBtnOpenSet();
  // Comes last, so the contents are drawn from the current crops once the window is up.
  refreshFloatingDialog(d);
}

void Quirel_ExtendMode::colorBalanceOpen(const fnd::Notification&) { toggleFloatingDialog(mColorBalanceDialog.get()); }
void Quirel_ExtendMode::contrastOpen(const fnd::Notification&) { toggleFloatingDialog(mToneBCDialog.get()); }
void Quirel_ExtendMode::histogramOpen(const fnd::Notification&) { toggleFloatingDialog(mHistogramDialog.get()); }
void Quirel_ExtendMode::toneCurveOpen(const fnd::Notification&) { toggleFloatingDialog(mToneCurveDialog.get()); }
void Quirel_ExtendMode::finalReviewOpen(const fnd::Notification&) { toggleFloatingDialog(mFinalReviewDialog.get()); }
void Quirel_ExtendMode::thresholdOpen(const fnd::Notification&) { toggleFloatingDialog(mThresholdDialog.get()); }

// The hidden mark means "reopen when the colour mode allows it". It is set only for a dialog that
// is on screen, so one the user has closed does not come back by itself.
void Quirel_ExtendMode::hideFloatingDialog(Quirel_FloatingDialog* d) {
  if (!d || !d->isVisible()) return;
  d->setHidden(true);
  d->close();
}

// Decides which dialogs may be on screen for colour mode c. Mode 6 hides all six and mode 0 leaves
// only the threshold dialog; modes 1 and 2 hide colour balance, and 3 to 5 let it return. Going
// from 3 to 0 with the histogram open hides and marks it, and going back to 3 shows it again. The
// null test on the first dialog made covers calls that come before initModelessDialogs.
void Quirel_ExtendMode::showImageDialogs(int c) {
  if (!mColorBalanceDialog) return;
  Quirel_FloatingDialog* const tone[4] = {mToneBCDialog.get(), mHistogramDialog.get(), mToneCurveDialog.get(),
                                          mFinalReviewDialog.get()};
  if (c == 6) {
    for (Quirel_FloatingDialog* d : {tone[1], tone[0], tone[2], tone[3]}) hideFloatingDialog(d);
    hideFloatingDialog(mThresholdDialog.get());
    hideFloatingDialog(mColorBalanceDialog.get());
    return;
  }
  if (c == 0) {
    for (Quirel_FloatingDialog* d : {tone[1], tone[0], tone[2], tone[3]}) hideFloatingDialog(d);
    // Only a dialog that an earlier change had hidden is reopened; one that was never open stays
    // closed.
    if (mThresholdDialog->isHidden()) {
      mThresholdDialog->setHidden(false);
      mThresholdDialog->showWindow();
    }
    if (mThresholdDialog->isVisible()) refreshFloatingDialog(mThresholdDialog.get());
    hideFloatingDialog(mColorBalanceDialog.get());
    return;
  }
  if (c == 1 || c == 2) {
    hideFloatingDialog(mColorBalanceDialog.get());
  } else if (c >= 3 && c <= 5 && mColorBalanceDialog->isHidden()) {
    mColorBalanceDialog->setHidden(false);
    mColorBalanceDialog->showColorBalanceDialog();
  }
  if (mColorBalanceDialog->isVisible()) {
    mColorBalanceDialog->mainBtnOpenSet();
    refreshFloatingDialog(mColorBalanceDialog.get());
  }
  hideFloatingDialog(mThresholdDialog.get());
  // Checked after the colour balance and threshold steps, so those two are already settled. Tone
  // dialogs that were hidden earlier keep their mark through this return and can reopen at a later
  // change.
  if (mPreferenceInfo && mPreferenceInfo->getColorSetting(c) == 1) {
    // Colour matching: closed, but not marked to come back.
    for (Quirel_FloatingDialog* d : {tone[1], tone[0], tone[2], tone[3],
                                     static_cast<Quirel_FloatingDialog*>(mColorBalanceDialog.get())})
      if (d->isVisible()) d->close();
    return;
  }
  for (Quirel_FloatingDialog* d : tone) {
    if (d->isHidden()) {
      d->setHidden(false);
      // A returning dialog gets the mode before it is shown and one already on screen gets it in
      // place; both are then refreshed, while closed ones are left alone.
      setDialogColorMode(*this, d, c);
      d->showWindow();
    } else if (d->isVisible()) {
      setDialogColorMode(*this, d, c);
    }
    if (d->isVisible()) refreshFloatingDialog(d);
  }
}

// The mark is written whether or not a dialog is on screen, unlike in hideFloatingDialog. With
// hide false, marks left from a colour mode change are cleared, so showImageDialogs will not
// reopen those dialogs.
void Quirel_ExtendMode::closeModelessDialogs(bool hide) {
  for (Quirel_FloatingDialog* d : {static_cast<Quirel_FloatingDialog*>(mHistogramDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mToneBCDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mToneCurveDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mFinalReviewDialog.get()),
                                   static_cast<Quirel_FloatingDialog*>(mThresholdDialog.get())}) {
    // The dialogs may not have been made yet, so each pointer is tested.
    if (!d) continue;
    d->setHidden(hide);
    if (d->isVisible()) d->close();
  }
  if (mInfoDialog) {
    mInfoDialog->setHidden(hide);
    if (mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
  }
  if (mColorBalanceDialog) {
    mColorBalanceDialog->setHidden(hide);
    if (mColorBalanceDialog->isVisible()) mColorBalanceDialog->closeColorBalanceDialog();
  }
}

bool Quirel_ExtendMode::histIsVisible() { return mHistogramDialog && mHistogramDialog->isVisible(); }
bool Quirel_ExtendMode::finalIsVisible() { return mFinalReviewDialog && mFinalReviewDialog->isVisible(); }

// Each pointer is tested because a tone reset can arrive before the dialogs exist. Colour balance
// and threshold are absent, as no channel selection is kept for them here.
void Quirel_ExtendMode::resetChanelImageDialogs() {
  if (mToneBCDialog) mToneBCDialog->resetSelectChanel();
  if (mHistogramDialog) mHistogramDialog->resetSelectChanel();
  if (mToneCurveDialog) mToneCurveDialog->resetSelectChanel();
  if (mFinalReviewDialog) mFinalReviewDialog->resetSelectChanel();
}

// ---- saved states ------------------------------------------------------------------------------

namespace {

// The flag tells "channel 0" apart from "has no channels", which the returned number alone cannot
// do. Callers pass a dialog that is not null, as a null one would match a dialog that has not been
// made.
int selectedChannelOf(const Quirel_ExtendMode& mode, const Quirel_FloatingDialog* d, bool* has) {
  *has = true;
  if (d == mode.getToneBCDialog()) return mode.getToneBCDialog()->getSelectChanel();
  if (d == mode.getHistogramDialog()) return mode.getHistogramDialog()->getSelectChanel();
  if (d == mode.getToneCurveDialog()) return mode.getToneCurveDialog()->getSelectChanel();
  if (d == mode.getFinalReviewDialog()) return mode.getFinalReviewDialog()->getSelectChanel();
  *has = false;
  return 0;
}

void setSelectedChannelOf(Quirel_ExtendMode& mode, Quirel_FloatingDialog* d, int channel) {
  if (d == mode.getToneBCDialog()) mode.getToneBCDialog()->setSelectChanel(channel);
  else if (d == mode.getHistogramDialog()) mode.getHistogramDialog()->setSelectChanel(channel);
  else if (d == mode.getToneCurveDialog()) mode.getToneCurveDialog()->setSelectChanel(channel);
  else if (d == mode.getFinalReviewDialog()) mode.getFinalReviewDialog()->setSelectChanel(channel);
}

}  // namespace

fnd::Dictionary Quirel_ExtendMode::getImageDialogStates() const {
  fnd::Dictionary states;
  const double screenHeight = mDisplays.getDisplayFrame().size.height;
  for (const auto& [key, d] : floatingDialogs()) {
    if (!d) continue;
    fnd::Dictionary e;
    e.set("HasOpend", fnd::Value(d->hasOpened()));
    if (d == mToneBCDialog.get()) e.set("IsOpend", fnd::Value(mToneBCDialog->isOpened()));
    e.set("ContentViewState", fnd::Value(static_cast<long long>(d->getContentState())));
    e.set("IsVisible", fnd::Value(d->isVisible()));
    e.set("IsHidden", fnd::Value(d->isHidden()));
    bool hasChannel = false;
    const int channel = selectedChannelOf(*this, d, &hasChannel);
    // Left out for colour balance and threshold; on reading, the absent key gives 0, and
    // setSelectedChannelOf ignores it for those two.
    if (hasChannel) e.set("Chanel", fnd::Value(static_cast<long long>(channel)));
    const fnd::Rect f = d->getWindow() ? d->getWindow()->frame() : fnd::Rect();
    e.set("Frame", fnd::Value(fnd::Dictionary{{"x", fnd::Value(f.origin.x)},
                                              {"y", fnd::Value(screenHeight - f.origin.y - f.size.height)},
                                              {"width", fnd::Value(f.size.width)},
                                              {"height", fnd::Value(f.size.height)}}));
    states.set(key, fnd::Value(std::move(e)));
  }
  return states;
}

// Restores marks, channels and positions but opens nothing itself: dialogs that should reappear
// are marked hidden, and showImageDialogs opens them when it next runs for a fitting colour mode.
void Quirel_ExtendMode::setImageDialogStates(const fnd::Dictionary& states) {
  const fnd::Rect screen = mDisplays.getDisplayFrame();
  const fnd::Rect m = mMainWindow ? mMainWindow->getDefaultRect() : fnd::Rect();
  for (const auto& [key, d] : floatingDialogs()) {
    if (!d) continue;
    const fnd::Value* v = states.find(key);
    const fnd::Dictionary empty;
    // A dialog missing from the dictionary reads like one with every key absent: never opened,
    // on channel 0. Favourites always store all six, so only a damaged file gets here.
    const fnd::Dictionary& e = v && v->isDictionary() ? v->toDictionary() : empty;
    d->setHasOpened(e.boolean("HasOpend"));
    setSelectedChannelOf(*this, d, e.intValue("Chanel"));
    // A dialog that was never opened gets no frame, so its first opening places it in the cascade.
    if (!d->hasOpened()) continue;
    const bool isOpend = e.boolean("IsOpend");
    if (d == mToneBCDialog.get()) mToneBCDialog->setOpend(isOpend);
    int content = 0;
    if (e.contains("ContentViewState"))
      content = e.intValue("ContentViewState");
    else if (d == mToneBCDialog.get())
      content = isOpend ? 0 : 1;
    d->setContentState(content);
    // A dialog that was on screen when saved is marked hidden, because that mark is what makes
    // showImageDialogs bring it back; otherwise the saved mark is used as it is.
    d->setHidden(e.boolean("IsVisible") ? true : e.boolean("IsHidden"));
    kit::Window* w = d->getWindow();
    const fnd::Value* fv = e.find("Frame");
    if (!w || !fv || !fv->isDictionary()) continue;
    const fnd::Dictionary& frame = fv->toDictionary();
    // The window keeps its present size and only the position is restored; the saved width and
    // height are not read.
    const fnd::Size size = w->frame().size;
    double left = frame.real("x");
    // Reverses the saved conversion: 100 from the top of a screen 1080 high, with a window height
    // of 400, gives 1080 - 100 - 400 = 580.
    double bottom = screen.size.height - frame.real("y") - size.height;
    // Fitted against the main screen only, as the settings were written.
    if (left + size.width > screen.size.width) left = m.origin.x + m.size.width - size.width;
    // Comes after the right-edge test, so it also catches a window wider than the main window's
    // right edge allows. With that edge at 200 and a width of 260, the line above gives -60, and
    // this one moves the window to the main window's left edge.
    if (left < 0) left = m.origin.x;
    if (bottom < 0) bottom = m.origin.y;
    // Too high on the screen lines the window's top up with the top of the main window, where too
    // low above lined up the bottoms.
    if (bottom + size.height > screen.size.height) bottom = m.origin.y + m.size.height - size.height;
    w->setFrame(fnd::Rect(left, bottom, size.width, size.height), false);
  }
}

// ---- eyedropper and dialog changes ---------------------------------------------------------------

void Quirel_ExtendMode::spoitToolStart(const fnd::Notification& n) {
  if (n.name == Quirel_HistogramDialog::kSpoitStartPost) {
    mToolMode = 3;
    // The button state is read when the tool starts, and -1 stands for no eyedropper mode.
    mSpoitMode = mHistogramDialog ? mHistogramDialog->getSpoitButtonState() : -1;
    if (mToolbar) {
      mToolbar->setCropMode(false);
      mToolbar->setHandMode(false);
      mToolbar->setZoomMode(false);
    }
  } else if (n.name == Quirel_HistogramDialog::kSpoitStopPost) {
    // A stop that arrives after another tool has taken over is ignored, so it cannot switch the
    // toolbar back to cropping; the cursor areas are left alone too.
    if (mToolMode != 3) return;
    mToolMode = 0;
    mSpoitMode = -1;
    if (mToolbar) {
      mToolbar->setCropMode(true);
      mToolbar->setHandMode(false);
      mToolbar->setZoomMode(false);
    }
  }
  updateMouseCursorRects();
}

// A change made by hand no longer matches a chosen favourite or tone curve, so both choices go
// back to 0 before the popups are updated.
void Quirel_ExtendMode::dialogValueChange(const fnd::Notification&) {
  mFavorite = 0;
  mToneCurve = 0;
  setValueFavoritePopupBT();
  setValueToneCurzePopupBT(3);
}
