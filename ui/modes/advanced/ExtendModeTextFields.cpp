// The advanced mode's seven number fields: the check at each keystroke, the commit of a
// half-typed number before any other control acts, the mouse-down switches of every control,
// the windows' enabling and the fit of a named output size into the preview.

#include <cmath>

#include "kit/Stepper.h"
#include "kit/TabView.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/ThresholdDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneCurveDialog.h"
#include "ui/controls/CTRLS_ADVNextThumbnailButton.h"
#include "ui/controls/CTRLS_ColorPushButton.h"
#include "ui/controls/CTRLS_IconBezelButton.h"
#include "ui/controls/CTRLS_IconOnOffButton.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_OpenButton.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/IconBezelButton.h"
#include "ui/controls/IconBezelCGButton.h"
#include "ui/controls/IconOnOffButton.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NoFocusStepper.h"
#include "ui/controls/NoFocusTabView.h"
#include "ui/controls/NumberField.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/ThumbnailFrameView.h"
#include "ui/controls/ThumbnailPreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"

namespace {

// Posted by setEnabledMouseDownOnOtherWindow: the first when the controls are switched on, the
// second when they are switched off.
constexpr const char* kMainFixToDlgPost = "MAIN_FIX_TO_DLG";
constexpr const char* kMainChgToDlgPost = "MAIN_CHG_TO_DLG";

// These four helpers pass over a control that was not made, so callers need not test for null
// first.
void popupOnOff(Quirel_CTRLS_PopupButton* p, bool v) {
  if (p && p->getPopupBT()) p->getPopupBT()->setMenuOnOff(v);
}
void pushOnOff(Quirel_CTRLS_PushButton* p, bool v) {
  if (p && p->getPushBT()) p->getPushBT()->setDownOnOff(v);
}
void fieldOnOff(Quirel_NumberField* f, bool v) {
  if (f) f->setDownOnOff(v);
}
void stepperOnOff(Quirel_NoFocusStepper* s, bool v) {
  if (s) s->setDownOnOff(v);
}

}  // namespace

// Gives the seven fields one numbering, which the loops below and commitNumberField rely on;
// changing the order here means changing kSizeType and the switch there too. A field that was not
// made gives null.
kit::TextField* Quirel_ExtendMode::numberTextField(int index) const {
  switch (index) {
    case 0: return mInSizeWTextF ? mInSizeWTextF->getNumberTxtF() : nullptr;
    case 1: return mInSizeHTextF ? mInSizeHTextF->getNumberTxtF() : nullptr;
    case 2: return mResComboBox ? mResComboBox->getNumberTxtF() : nullptr;
    case 3: return mMagnification ? mMagnification->getNumberTxtF() : nullptr;
    case 4: return mOutSizeWTextF ? mOutSizeWTextF->getNumberTxtF() : nullptr;
    case 5: return mOutSizeHTextF ? mOutSizeHTextF->getNumberTxtF() : nullptr;
    case 6: return mExposureField ? mExposureField->getNumberTxtF() : nullptr;
    default: return nullptr;
  }
}

// ---- the check at each keystroke ------------------------------------------------------------------

void Quirel_ExtendMode::controlTextDidChange(kit::TextField& field) {
  // Maps the field index to the size type: 4 and 5, the output sizes, become 2 and 3, and -1 marks
  // a field that is no size.
  static constexpr int kSizeType[7] = {0, 1, -1, -1, 2, 3, -1};
  for (int i = 0; i < 7; ++i) {
    if (numberTextField(i) != &field) continue;
    if (kSizeType[i] >= 0)
      controlTextDidChange_SizeTextField(kSizeType[i]);
    else if (i == 2)
      controlTextDidChange_Resolution();
    else if (i == 3)
      controlTextDidChange_Magnification();
    else
      controlTextDidChange_Exposure();
    return;
  }
}

// Tells whether the text means another size than the one in effect. Both sides are rounded to the
// places of the current unit and compared as strings, so digits lost to rounding do not count as
// an entry.
bool Quirel_ExtendMode::typedSizeDiffers(int type, const std::string& text) const {
  const Quirel_CropInfo* c = getFocusCrop();
  // The focus crop counts only while the list has crops; otherwise the template holds the sizes on
  // show.
  if (!c || mCropList.empty()) c = mTemplateCrop.get();
  if (!c) return false;
  const double a = type == 0 ? c->getInputWidth_Pixel96()
                   : type == 1 ? c->getInputHeight_Pixel96()
                   : type == 2 ? c->getOutputWidth_Pixel96()
                               : c->getOutputHeight_Pixel96();
  const double r = c->getResolution();
  const int unit = mUnitPopup ? mUnitPopup->getRepresentedNumber() : 0;
  // Text that does not begin with a number reads as 0.
  const double e = std::atof(text.c_str());
  const double platen = mPlatenResolution;
  std::string typed, shown;
  if (unit == 2) {
    typed = roundDownForString(e, 0);
    // In pixels the size is shown at the crop's resolution: 150 preview pixels at a preview
    // resolution of 75 and a crop resolution of 300 show as 600.
    shown = roundDownForString(platen > 0 ? a * r / platen : 0, 0);
  } else if (unit == 1 && ver(&Quirel_UIScannerInfo::isVer1300Later)) {
    typed = roundDownForString(e, 1);
    shown = roundDownForString(pixelToCm(a, platen) * 10, 1);
  } else if (unit == 1) {
    typed = roundDownForString(e, 2);
    shown = roundDownForString(pixelToCm(a, platen), 2);
  } else {
    typed = roundDownForString(e, 2);
    shown = roundDownForString(pixelToInch(a, platen), 2);
  }
  return typed != shown;
}

void Quirel_ExtendMode::controlTextDidChange_SizeTextField(int type) {
  // Turns the size type back into the field index, the reverse of kSizeType: type 2 is field 4 and
  // type 3 is field 5.
  Quirel_NumberField* field = static_cast<Quirel_NumberField*>(numberTextField(type < 2 ? type : type + 2));
  if (!field) return;
  // Typing the shown value again leaves nothing to commit, so the controls are switched on and the
  // field is marked as valid.
  if (!typedSizeDiffers(type, field->stringValue())) {
    setEnabledMouseDownOnControl(true);
    field->setFocus(true);
    return;
  }
  // The typed number in preview pixels, checked as the commit will check it.
  const Quirel_CropInfo* c = getFocusCrop();
  if (!c || mCropList.empty()) c = mTemplateCrop.get();
  double e = std::atof(field->stringValue().c_str());
  const int unit = mUnitPopup ? mUnitPopup->getRepresentedNumber() : 0;
  const double platen = mPlatenResolution;
  if (unit == 2)
    e = c && c->getResolution() > 0 ? e * platen / c->getResolution() : 0;
  else if (unit == 1)
    e = cmToPixel(ver(&Quirel_UIScannerInfo::isVer1300Later) ? e / 10 : e, platen);
  else
    e = inchToPixel(e, platen);
  // Stays false when there is no crop to check against, so the field is marked as invalid.
  bool valid = false;
  if (c) {
    switch (type) {
      case 0: valid = checkInputWidth(*c, e); break;
      case 1: valid = checkInputHeight(*c, e); break;
      case 2: valid = checkOutputWidth(*c, e); break;
      default: valid = checkOutputHeight(*c, e); break;
    }
  }
  field->setFocus(valid);
  // Off for a valid number as well: it is typed but not yet applied, and the next press has to
  // commit it first.
  setEnabledMouseDownOnControl(false);
}

// The crops a typed number applies to: those of the multi-crop while that is on, otherwise the
// selected ones, last in the list first. The pointers belong to mCropList and hold only as long as
// it is left unchanged.
std::vector<Quirel_CropInfo*> Quirel_ExtendMode::typedFieldTargets() const {
  std::vector<Quirel_CropInfo*> targets;
  for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
    Quirel_CropInfo* c = it->get();
    if (mMultiCrop ? c->isMultiCrop() : c->isSelected()) targets.push_back(c);
  }
  return targets;
}

void Quirel_ExtendMode::controlTextDidChange_Resolution() {
  if (!mResComboBox) return;
  Quirel_NumberField* field = mResComboBox->getNumberTxtF();
  const int n = field->intValue();
  // The field is marked as valid from 25 up to the highest resolution, both included; 24 is marked
  // as invalid.
  field->setFocus(n >= 25 && n <= getMaxResolution());
  // One target with another resolution is enough to make the number an entry. If no crop is a
  // target, it counts as the same and the controls stay on.
  bool same = true;
  if (!mCropList.empty()) {
    for (Quirel_CropInfo* c : typedFieldTargets())
      if (c->getResolution() != n) {
        same = false;
        break;
      }
  } else {
    // Without crops the number belongs to the template; without a template it counts as different.
    same = mTemplateCrop && mTemplateCrop->getResolution() == n;
  }
  setEnabledMouseDownOnControl(same);
}

void Quirel_ExtendMode::controlTextDidChange_Magnification() {
  if (!mMagnification) return;
  Quirel_NumberField* field = mMagnification->getNumberTxtF();
  const int n = field->intValue();
  const Quirel_CropInfo* c = getFocusCrop();
  if (!c || mCropList.empty()) c = mTemplateCrop.get();
  const bool valid = c && checkMagnification(n, *c);
  field->setFocus(valid);
  // The stepper follows only a valid number, so its next step does not start from one that
  // checkMagnification refused.
  if (valid && mMagnification->getStepper()) mMagnification->getStepper()->setIntValue(n);
  // Validity and sameness are separate: a valid number that differs from a target's still switches
  // the controls off until it is committed.
  bool same = true;
  if (!mCropList.empty()) {
    for (Quirel_CropInfo* c : typedFieldTargets())
      if (c->getMagnification() != n) {
        same = false;
        break;
      }
  } else {
    same = mTemplateCrop && mTemplateCrop->getMagnification() == n;
  }
  setEnabledMouseDownOnControl(same);
}

void Quirel_ExtendMode::controlTextDidChange_Exposure() {
  if (!mExposureField) return;
  Quirel_NumberField* field = mExposureField->getNumberTxtF();
  const int n = field->intValue();
  // No range is checked while typing here; the field is marked as valid whatever the number, and
  // the stepper takes it over at once.
  field->setFocus(true);
  if (mExposureField->getStepper()) mExposureField->getStepper()->setIntValue(n);
  bool same = true;
  if (!mCropList.empty()) {
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
      const Quirel_CropInfo& c = **it;
      // Only a selected crop with its exposure switched on can make the number an entry; the
      // multi-crop mark is not looked at, unlike in typedFieldTargets.
      if (c.isSelected() && c.isExposure() && c.getExposureValue() != n) {
        same = false;
        break;
      }
    }
  } else {
    same = mTemplateCrop && mTemplateCrop->getExposureValue() == n;
  }
  setEnabledMouseDownOnControl(same);
}

// ---- the commit ------------------------------------------------------------------------------------

bool Quirel_ExtendMode::checkAndEnterTextField() {
  // Commits the field with the keyboard, if it is one of the seven. False tells the caller that an
  // entry was handled; true means nothing was pending and it may go on.
  kit::Window* window = mMainWindow ? static_cast<kit::Window*>(mMainWindow->getWindow()) : nullptr;
  if (!window || !mExtTab || !mExtTab->getTabView()) return true;
  // The number fields are looked at only while the tab view's item 1 is selected.
  if (mExtTab->getTabView()->indexOfSelectedTabViewItem() != 1) return true;
  auto* editing = dynamic_cast<kit::TextField*>(window->firstResponder());
  if (!editing) return true;
  for (int i = 0; i < 7; ++i) {
    kit::TextField* field = numberTextField(i);
    if (field != editing || !field->isEnabled()) continue;
    // A text equal to the value in effect is no entry; leaving the loop leads to the lines below,
    // which switch the controls on and mark the fields as valid.
    if (!commitNumberField(i)) break;
    // The keyboard is put back into the field, so that it stays there whatever the commit did to
    // the focus.
    window->makeFirstResponder(field);
    if (i == 2 || i == 3) setEnabledMouseDownOnControl(false);
    return false;
  }
  setEnabledMouseDownOnControl(true);
  setFocusAllNumberF(true);
  return true;
}

bool Quirel_ExtendMode::commitNumberField(int index) {
  // Each change operation answers whether it handled an entry (applied it, or refused it with
  // its message); a text that says what is shown already is no entry.
  switch (index) {
    case 0: return inputSizeTextFieldChange(0);
    case 1: return inputSizeTextFieldChange(1);
    case 2: return resolusionChangeTyped();
    case 3: return typedMagnificationChange();
    // The two output fields pass 0 for the width and 1 for the height, not the types 2 and 3 that
    // the keystroke check uses for them.
    case 4: return outputSizeTextFieldChange(0);
    case 5: return outputSizeTextFieldChange(1);
    case 6: return typedExposureChange(false);
    default: return false;
  }
}

void Quirel_ExtendMode::controlTextDidEndEditing(kit::TextField& field) {
  // A number left by the keyboard (Tab, Shift+Tab, Return) is committed here, as a press on
  // another control commits it (the field's own end-of-editing action then finds nothing left);
  // nothing is pending afterwards, so the controls take the very next press. The focus goes
  // where the keyboard sent it: the field is left alone.
  if (!mExtTab || !mExtTab->getTabView() || mExtTab->getTabView()->indexOfSelectedTabViewItem() != 1) return;
  for (int i = 0; i < 7; ++i) {
    if (numberTextField(i) != &field) continue;
    // A disabled field is left uncommitted, and the switches stay as they are.
    if (!field.isEnabled()) return;
    // The answer is not needed: whether the number was applied, refused or unchanged, the switches
    // and marks are set back in the same way.
    commitNumberField(i);
    setEnabledMouseDownOnControl(true);
    setFocusAllNumberF(true);
    return;
  }
}

void Quirel_ExtendMode::enterTextFByOtherControls(const fnd::Notification&) {
  // Another control in the main window asks for this, so it commits only while that window is the
  // key window; enterTextFByOtherWindow commits without that condition.
  if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isKeyWindow()) checkAndEnterTextField();
}

void Quirel_ExtendMode::enterTextFByOtherWindow(const fnd::Notification&) { checkAndEnterTextField(); }

void Quirel_ExtendMode::showTextFValueError(const fnd::Notification& n) {
  // The sending field is tried first. If it has the keyboard, is disabled or is not one of the
  // seven, the ordinary commit takes over.
  if (!commitFieldWithoutKeyboard(n.sender)) checkAndEnterTextField();
  setEnabledMouseDownOnControl(true);
}

bool Quirel_ExtendMode::commitFieldWithoutKeyboard(const void* sender) {
  // A number can reach a field the keyboard is not in (a screen reader sets its text). Its end
  // of editing is refused as a typed one is, but the commit above looks only at the field with
  // the keyboard: this field is committed itself, so that its number is refused with the same
  // message and the field shows the value in effect again.
  kit::Window* window = mMainWindow ? static_cast<kit::Window*>(mMainWindow->getWindow()) : nullptr;
  if (!window || !mExtTab || !mExtTab->getTabView() || mExtTab->getTabView()->indexOfSelectedTabViewItem() != 1)
    return false;
  for (int i = 0; i < 7; ++i) {
    kit::TextField* field = numberTextField(i);
    // The fields post as number fields: compared as such.
    if (!field || static_cast<const void*>(static_cast<Quirel_NumberField*>(field)) != sender) continue;
    // The field with the keyboard is left to checkAndEnterTextField; false sends the caller there,
    // so the number is not committed twice.
    if (window->firstResponder() == field || !field->isEnabled()) return false;
    commitNumberField(i);
    setFocusAllNumberF(true);
    return true;
  }
  return false;
}

void Quirel_ExtendMode::setFocusAllNumberF(bool valid) {
  for (int i = 0; i < 7; ++i)
    if (auto* f = static_cast<Quirel_NumberField*>(numberTextField(i))) f->setFocus(valid);
}

void Quirel_ExtendMode::controlSetYes(const fnd::Notification&) { setEnabledMouseDownOnControl(true); }

// ---- mouse-down switches ----------------------------------------------------------------------------

void Quirel_ExtendMode::setEnabledMouseDownOnControl(bool v) {
  // Switches whether the controls take a mouse press; off means that a typed number is still
  // waiting. A control added to the tab needs its line here, or it goes on taking presses while
  // that number is uncommitted.
  popupOnOff(mFavoritePopup.get(), v);
  popupOnOff(mImgSrcPopup.get(), v);
  popupOnOff(mPaperSizePopup.get(), v);
  popupOnOff(mFilmSizePopup.get(), v);
  pushOnOff(mOrientationBtn.get(), v);
  popupOnOff(mColorModePopup.get(), v);
  if (mInSizeWTextF) fieldOnOff(mInSizeWTextF->getNumberTxtF(), v);
  if (mFixRatioBtn && mFixRatioBtn->getIconOnOffBT()) mFixRatioBtn->getIconOnOffBT()->setDownOnOff(v);
  if (mInSizeHTextF) fieldOnOff(mInSizeHTextF->getNumberTxtF(), v);
  popupOnOff(mUnitPopup.get(), v);
  // The resolution control is a field and a popup in one, so both parts are switched.
  if (mResComboBox) {
    fieldOnOff(mResComboBox->getNumberTxtF(), v);
    popupOnOff(mResComboBox.get(), v);
  }
  popupOnOff(mOutSizePopup.get(), v);
  if (mMagnification) {
    fieldOnOff(mMagnification->getNumberTxtF(), v);
    stepperOnOff(mMagnification->getStepper(), v);
  }
  if (mOutSizeWTextF) fieldOnOff(mOutSizeWTextF->getNumberTxtF(), v);
  if (mOutSizeHTextF) fieldOnOff(mOutSizeHTextF->getNumberTxtF(), v);
  if (mDirectionBtn && mDirectionBtn->getIconBT()) mDirectionBtn->getIconBT()->setDownOnOff(v);
  // The casts give the list one element type; the loop over a braced list does not compile with
  // pointers of different types.
  for (Quirel_CTRLS_PopupButton* p :
       {static_cast<Quirel_CTRLS_PopupButton*>(mAutoTonePopup.get()),
        static_cast<Quirel_CTRLS_PopupButton*>(mColorAdjustPopup.get()),
        static_cast<Quirel_CTRLS_PopupButton*>(mCopyGammaPopup.get()), mUnsharpPopup.get(), mDescreenPopup.get(),
        mRdcDustPopup.get(), static_cast<Quirel_CTRLS_PopupButton*>(mRemoveDustPopup.get()),
        mReduceDustFAUPopup.get(), mFdCorctPopup.get(), mGrCorctPopup.get(), mBlCorctPopup.get(),
        mBookCorctPopup.get()})
    popupOnOff(p, v);
  pushOnOff(mExposureOpenBtn.get(), v);
  if (mExposureCbx && mExposureCbx->getCheckBox()) mExposureCbx->getCheckBox()->setDownOnOff(v);
  if (mExposureField) {
    fieldOnOff(mExposureField->getNumberTxtF(), v);
    stepperOnOff(mExposureField->getStepper(), v);
  }
  if (mExposureBtns) {
    if (mExposureBtns->getApplyBT()) mExposureBtns->getApplyBT()->setDownOnOff(v);
    if (mExposureBtns->getResetBT()) mExposureBtns->getResetBT()->setDownOnOff(v);
  }
  // The scan setting controls are switched only for a scanner with the high quality mode; for
  // others they keep their state.
  if (mScannerInfo && mScannerInfo->highQualityMode()) {
    pushOnOff(mScanSettingOpenBtn.get(), v);
    popupOnOff(mHighQualityPopup.get(), v);
  }
  // The calibration controls exist only where they were made (the scanner offers them).
  pushOnOff(mCalibrationOpenBtn.get(), v);
  pushOnOff(mCalibrationBtn.get(), v);
  popupOnOff(mCalibrationPopup.get(), v);
  for (Quirel_CTRLS_IconBezelCGButton* b :
       {mColorBalanceBtn.get(), mContrastBtn.get(), mHistogramBtn.get(), mToneCurveBtn.get(), mFinalReviewBtn.get()})
    if (b && b->getIconCGBT()) b->getIconCGBT()->setDownOnOff(v);
  if (mThresholdBtn && mThresholdBtn->getIconBT()) mThresholdBtn->getIconBT()->setDownOnOff(v);
  popupOnOff(mToneCurvePopup.get(), v);
  pushOnOff(mToneResetBtn.get(), v);
  pushOnOff(mZoomBtn.get(), v);
  if (mPrevBtn && mPrevBtn->getColorPushBT()) mPrevBtn->getColorPushBT()->setDownOnOff(v);
  if (mScanBtn && mScanBtn->getColorPushBT()) mScanBtn->getColorPushBT()->setDownOnOff(v);
  pushOnOff(mPrefBtn, v);
  pushOnOff(mCloseWindowBtn, v);
  if (mExtTab && mExtTab->getTabView()) mExtTab->getTabView()->setChangeOnOff(v);
  if (mPreview && mPreview->getImageView()) mPreview->getImageView()->setDownOnOff(v);
  // A thumbnail hands out its views by their base types. The casts find those that have a switch
  // and pass over a missing or different one.
  for (auto it = mThumbnailList.rbegin(); it != mThumbnailList.rend(); ++it) {
    const Quirel_ThumbnailInfo& t = **it;
    if (auto* box = dynamic_cast<Quirel_NoFocusButton*>(t.getCheckBox())) box->setDownOnOff(v);
    if (auto* pv = dynamic_cast<Quirel_ThumbnailPreviewView*>(t.getPreviewView())) pv->setDownOnOff(v);
    if (auto* fv = dynamic_cast<Quirel_ThumbnailFrameView*>(t.getFrameView())) fv->setDownOnOff(v);
  }
  if (mNextThumbnailBtn) {
    if (mNextThumbnailBtn->getNextBT()) mNextThumbnailBtn->getNextBT()->setDownOnOff(v);
    if (mNextThumbnailBtn->getBackBT()) mNextThumbnailBtn->getBackBT()->setDownOnOff(v);
  }
  if (mToolbar) mToolbar->setEnabledMouseDownOnControl(v);
  // Other windows are told only while the main window is the key window, so a dialog being worked
  // in is not switched from here.
  if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isKeyWindow())
    setEnabledMouseDownOnOtherWindow(v);
}

void Quirel_ExtendMode::setEnabledMouseDownOnOtherWindow(bool v) {
  // Sent with this object's identity as the sender, so receivers can tell which mode posted it.
  mCenter.post(v ? kMainFixToDlgPost : kMainChgToDlgPost, selfIdentity());
}

// Disables or enables the dialogs that exist together with the main window. Each call with false
// needs a later one with true, as at the end of changeToSameFilm, or the windows stay disabled.
void Quirel_ExtendMode::setEnabledMainWindow(bool v) {
  if (mToneBCDialog) mToneBCDialog->setEnabledAllControl(v);
  if (mHistogramDialog) mHistogramDialog->setEnabledAllControl(v);
  if (mToneCurveDialog) mToneCurveDialog->setEnabledAllControl(v);
  if (mFinalReviewDialog) mFinalReviewDialog->setEnabledAllControl(v);
  if (mThresholdDialog) mThresholdDialog->setEnabledAllControl(v);
  if (mColorBalanceDialog) mColorBalanceDialog->setEnabledAllControl(v);
  if (mInfoDialog) mInfoDialog->setEnabledAllControl(v);
  Quirel_BaseScanMode::setEnabledMainWindow(v);
}

// ---- a named output size against the preview ---------------------------------------------------------

bool Quirel_ExtendMode::checkOutputSizeInPreview(int k, const SSizeDouble& area, int q, int f) {
  // Answers whether a named output size can be shown in the area after it is turned, shrunk to fit
  // and raised to the smallest size. The numbers 0 and -1 and a number without an entry set no
  // limit and pass.
  if (k == 0 || k == -1) return true;
  const std::shared_ptr<Quirel_OutputSize> size = getOutputSizeObject(k);
  if (!size) return true;
  const double platen = mPlatenResolution;
  double w = 0, h = 0;
  const int unit = size->getUnit();
  if (unit == 2) {
    // Pixel sizes are taken at 300 per inch: 600 pixels with a preview resolution of 75 become 150
    // preview pixels.
    w = size->getOutputWidth().pixel * platen / 300;
    h = size->getOutputHeight().pixel * platen / 300;
  } else if (unit == 1) {
    w = cmToPixel(size->getOutputWidth().cm, platen);
    h = cmToPixel(size->getOutputHeight().cm, platen);
  } else {
    w = inchToPixel(size->getOutputWidth().inch, platen);
    h = inchToPixel(size->getOutputHeight().inch, platen);
  }
  const double W = area.width, H = area.height;
  bool swap = false;
  if (ver(&Quirel_UIScannerInfo::isVer1500Later) && isThumbnailMode()) {
    // For thumbnails from version 1500 on, the size is turned to lie the way the area does: 60 by
    // 40 in an area of 100 by 200 becomes 40 by 60. A square area counts as lying, so there an
    // upright size is turned.
    swap = (H > W && w > h) || (!(H > W) && h > w);
  } else if (mScanMode == 3 && needRotation90(f, W, H, q)) {
    // The frame itself already needs a quarter turn here, so the test is reversed against the
    // branch below: an unturned or half-turned picture swaps the sides.
    swap = q == 0 || q == 2;
  } else {
    swap = q == 1 || q == 3;
  }
  if (swap) std::swap(w, h);
  if (w > W || h > H) {
    const SSizeDouble fit = calcSizeInSize(w, h, W, H);
    w = fit.width;
    h = fit.height;
  }
  // The smallest side is 48 pixels at 300, converted to the preview: at a resolution of 75 it is
  // 12.
  const double m = 48.0 * platen / 300.0;
  // The other side grows by the same ratio to keep the shape: 6 by 30 becomes 12 by 60. Testing
  // for more than 0 keeps a missing width from dividing by zero.
  if (w < m && w > 0) {
    h = h * m / w;
    w = m;
  }
  // Runs on the sides as the width step left them, so a height already lifted far enough is not
  // raised again.
  if (h < m && h > 0) {
    w = w * m / h;
    h = m;
  }
  // Raising a thin size can push it out of the area again: 6 by 30 fits into 100 by 50, but as 12
  // by 60 it is too high, and the answer is false.
  return !(w > W || h > H);
}
