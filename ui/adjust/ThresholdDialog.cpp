/*
 * Runs the threshold dialog, where a level from the slider, stepper or field goes to the graph and
 * the target crops, followed by a request to remake the image. Controls report by notifications,
 * which registerThresholdObservers ties to the handlers. mTextChg marks typed text that is not yet
 * settled; handlers clear it and pass the text through checkTheValue before anything else uses the
 * level. mNeedRemakeCropCorrection carries a crop change to mouseUpOnSlider, and mShownValue keeps
 * the last level shown. The controls must be created before observers or tooltips are set.
 */
#include "ui/adjust/ThresholdDialog.h"

#include <cmath>

#include "kit/Box.h"
#include "kit/Control.h"
#include "kit/Font.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "ui/adjust/ThresholdGraphView.h"
#include "ui/controls/CTRLS_ThresholdGraph.h"
#include "ui/controls/CTRLS_ThresholdInputTextF.h"
#include "ui/controls/CTRLS_ThresholdText.h"
#include "ui/controls/DlgBackgroundView.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/SliderCell.h"
#include "ui/controls/StepperCell.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {
// Upper limit for typed levels, shared by checkTheValue, controlTextDidChange and willCloseDlg.
constexpr int kThresholdMax = 255;
}  // namespace

Quirel_ThresholdDialog::Quirel_ThresholdDialog(const CropList* crops, Quirel_CropInfo* templateCrop,
                                               const Quirel_UIScannerInfo* scannerInfo, kit::Window* parentWindow)
    : Quirel_FloatingDialog(Code::THRESHOLD, {}, crops, templateCrop, scannerInfo, parentWindow) {}

// Observing stops first, because the callbacks capture this object. The input is tested since it
// exists only once the panel has been created.
Quirel_ThresholdDialog::~Quirel_ThresholdDialog() {
  stopObserving();
  if (mThresholdInput && mThresholdInput->getNumberTxtF()) mThresholdInput->getNumberTxtF()->setDelegate(nullptr);
}

// --- window

void Quirel_ThresholdDialog::createThresholdDialog(fnd::Size size) {
  createPanel(size, "IDD_PAGE_TONE_TH_STR", true);
  const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
  const kit::Font small = kit::Font::systemFont(10);

  const double innerX = columnX(size.width);
  mBackgroundView = installBackgroundViews(size, fnd::Rect(innerX, 0, 220, 400), mSubContentView);
  auto addImage = [&](fnd::Rect frame, const char* name, kit::ImageScaling scaling) {
    return mImageViews.emplace_back(addPicture(mBackgroundView, frame, name, scaling));
  };

  // Histogram and the gradation under it.
  if (!mPendingGraphView) mPendingGraphView = std::make_unique<Quirel_ThresholdGraphView>();
  // Fetched before the move below empties mPendingGraphView; a null result means there is no view
  // to place.
  kit::View* graphView = mPendingGraphView->linkedView();
  mGraphFrame = std::make_unique<Quirel_CTRLS_ThresholdGraph>(std::move(mPendingGraphView));
  if (graphView) {
    mBackgroundView->addSubview(graphView);
    mGraphFrame->setGraphViewRect(35, 212, 150, 150);
  }
  addImage(fnd::Rect(35, 198, 151, 10), v1500 ? "ADJ_HORIZONTAL.tif" : "GradationHorizonBar",
           kit::ImageScaling::AxesIndependently);

  // The level: title, field and stepper; the slider goes under the black-and-white bar.
  mThresholdInput = std::make_unique<Quirel_CTRLS_ThresholdInputTextF>(kPictureFolder);
  Quirel_CTRLS_ThresholdInputTextF* in = mThresholdInput.get();
  in->setTitleTxtTitle(localized("IDC_PGTH_THRESHOLD_LEVEL_STR"));
  in->setTitleTxtRect(7, 166, 150, 17);
  in->setNumberTxtFFont(small);
  in->setNumberTxtFRect(157, 166, 40, 19);
  in->setStepperRect(197, 164, 20, 22);
  in->setSliderRect(24, 88, 172, 25);
  // Without scanner information the level starts at 72, the same fallback that resetBtnClick uses.
  const int initial = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
  in->setStringValue(std::to_string(initial).c_str());
  in->getSlider()->setIntValue(initial);
  mShownValue = initial;
  mGraphFrame->setThreshold(initial);
  in->getNumberTxtF()->setDelegate(this);
  mBackgroundView->addSubview(in->getTitleTxt());
  mBackgroundView->addSubview(in->getNumberTxtF());
  mBackgroundView->addSubview(in->getStepper());
  in->setAction();

  // Two captions of 105 side by side: the left one covers x 5 to 110 and the right one 110 to 215.
  const double labelWidth = 220 / 2.0 - 5;
  mLight = std::make_unique<Quirel_CTRLS_ThresholdText>();
  mLight->setTitleTxtTitle(localized("IDC_PGTH_LIGHT_STR"));
  mLight->setTitleTxtRect(5, 138, labelWidth, 16);
  mLight->getTitleTxt()->setAlignment(kit::TextAlignment::Left);
  mLight->getTitleTxt()->setFont(small);
  mDark = std::make_unique<Quirel_CTRLS_ThresholdText>();
  mDark->setTitleTxtTitle(localized("IDC_PGTH_DARK_STR"));
  mDark->setTitleTxtRect(110, 138, labelWidth, 16);
  mDark->getTitleTxt()->setAlignment(kit::TextAlignment::Right);
  mDark->getTitleTxt()->setFont(small);
  mBackgroundView->addSubview(mLight->getTitleTxt());
  mBackgroundView->addSubview(mDark->getTitleTxt());

  // Black-and-white bar with its end icons, drawn at their own size.
  const double iconSize = v1500 ? 32 : 20;
  const double barY = 116;
  addImage(fnd::Rect(24, barY, 172, 12), v1500 ? "ADJ_BER_WHT_BLK.tiff" : "B&W", kit::ImageScaling::AxesIndependently);
  // Centres the icons on the middle of the bar at y 122: an icon of 20 starts at 112 and one of 32
  // at 106.
  const double iconY = barY + 6 - iconSize / 2;
  // An icon of 20 ends where the bar begins, at x 24. One of 32 would start at -8, so it is held
  // at 0.
  addImage(fnd::Rect(std::max(0.0, 24 - iconSize), iconY, iconSize, iconSize), v1500 ? "ADJ_WB_L.tiff" : "white",
           kit::ImageScaling::None);
  addImage(fnd::Rect(196, iconY, iconSize, iconSize), v1500 ? "ADJ_WB_H.tiff" : "black", kit::ImageScaling::None);
  mBackgroundView->addSubview(in->getSlider());

  addSeparator(mSubContentView, fnd::Rect(10, 36, size.width - 20, 1));
  auto makeButton = [&](const char* key, double x, std::function<void()> action) {
    Quirel_NoFocusButton* b = addPushButton(mBackgroundView, key, fnd::Rect(x, 4, 98, 28), small, std::move(action));
    widenToTitle(*b);
    return b;
  };
  mBtnReset = makeButton("IDC_PGADV_IPROC_RESET_BTN_STR", 8, [this] { resetBtnClick(); });
  mBtnClose = makeButton("IDC_MAINSHEET_CLOSE_STR", 114, [this] { closeBtnClick(); });

  setToolTipsThreshold();
  registerThresholdObservers();
  storeContentHeights();
}

// Needs the input, both buttons and the background views in place. The older layout calls it too,
// so a control used here has to exist in both layouts.
void Quirel_ThresholdDialog::registerThresholdObservers() {
  Quirel_CTRLS_ThresholdInputTextF* in = mThresholdInput.get();
  kit::View* graphView = mGraphFrame && mGraphFrame->getGraphView() ? mGraphFrame->getGraphView()->linkedView() : nullptr;
  observe(Quirel_NumberField::kSetFocusPost, in->getNumberTxtF(), [this] { txtChg(); });
  observe(Quirel_NumberField::kTextBeginEditPost, in->getNumberTxtF(), [this] { textShouldBeginEdit(); });
  observe(Quirel_CTRLS_LevelInput::kStepperPost, in->getStepper(), [this] { stepperClick(); });
  observe(Quirel_NoFocusStepper::kStepperDownPost, in->getStepper(), [this] { stepperDownChk(); });
  observe(Quirel_StepperCell::kStopTrackingPost, in->getStepperCell(), [this] { stepperUp(); });
  observe(Quirel_CTRLS_LevelInput::kSliderPost, in->getSlider(), [this] { sliderMove(); });
  observe(Quirel_Slider::kSliderMovePost, in->getSlider(), [this] { sliderMoveChk(); });
  observe(Quirel_SliderCell::kStopTrackingPost, in->getSliderCell(), [this] { mouseUpOnSlider(); });
  // A click on an empty part of the panel counts as the end of typing; the pictures below get the
  // same treatment because they cover parts of the background.
  for (kit::View* v : {static_cast<kit::View*>(mSubContentView), static_cast<kit::View*>(mBackgroundView), graphView})
    if (v) observe(kDlgMouseDownPost, v, [this] { dlgMouseDown(); });
  for (Quirel_DlgImageView* v : mImageViews) observe(kDlgMouseDownPost, v, [this] { dlgMouseDown(); });
  // The flag tells buttonDownChk which button was pressed, so that typed text is not applied just
  // before Reset replaces it.
  observe(Quirel_NoFocusButton::kButtonDownPost, mBtnReset, [this] { buttonDownChk(true); });
  observe(Quirel_NoFocusButton::kButtonDownPost, mBtnClose, [this] { buttonDownChk(false); });
  registerSyncObservers();
  registerTakeBackObservers({Code::INFO}, {Code::INFO});
}

void Quirel_ThresholdDialog::setToolTipsThreshold() {
  const std::string level = localized("IDC_PGTH_THRESHOLD_EDT", "ToolTips");
  mThresholdInput->getSlider()->setToolTip(level);
  mThresholdInput->getNumberTxtF()->setToolTip(level);
  mThresholdInput->getStepper()->setToolTip(level);
  mBtnReset->setToolTip(localized("IDC_PGTH_RESET_BTN", "ToolTips"));
  mBtnClose->setToolTip(localized("IDC_PGTH_CLOSE_BTN", "ToolTips"));
}

// Keeps tooltips in step with the enabled state: a disabled control has its text emptied, and an
// enabled one gets it back. A control already in the right state is left alone.
void Quirel_ThresholdDialog::setEnabledToolTips() {
  auto follow = [this](kit::Control* c, const char* key) {
    if (!c) return;
    if (c->isEnabled() && c->toolTip().empty()) c->setToolTip(localized(key, "ToolTips"));
    if (!c->isEnabled() && !c->toolTip().empty()) c->setToolTip("");
  };
  if (mThresholdInput) {
    follow(mThresholdInput->getSlider(), "IDC_PGTH_THRESHOLD_EDT");
    follow(mThresholdInput->getNumberTxtF(), "IDC_PGTH_THRESHOLD_EDT");
    follow(mThresholdInput->getStepper(), "IDC_PGTH_THRESHOLD_EDT");
  }
  follow(mBtnReset, "IDC_PGTH_RESET_BTN");
  follow(mBtnClose, "IDC_PGTH_CLOSE_BTN");
}

void Quirel_ThresholdDialog::setControlsEnabled(bool enabled) {
  if (mBtnClose) mBtnClose->setEnabled(enabled);
  if (mBtnReset) mBtnReset->setEnabled(enabled);
  if (mThresholdInput) mThresholdInput->setEnabled(enabled);
}

// Typing switches these controls off while the entry is empty or above 255, and on again once it
// can be used or has been settled.
void Quirel_ThresholdDialog::setMouseDownOnControl(bool on) {
  if (mThresholdInput) {
    mThresholdInput->getNumberTxtF()->setFocus(on);
    mThresholdInput->getSlider()->setMoveOnOff(on);
    mThresholdInput->getStepper()->setDownOnOff(on);
  }
  if (mBtnReset) mBtnReset->setDownOnOff(on);
  if (mBtnClose) mBtnClose->setDownOnOff(on);
}

// --- values

int Quirel_ThresholdDialog::storedThreshold() const {
  // With no crops the template supplies the level, and with no template either, the level last
  // shown. Otherwise the first crop with the focus decides.
  if (!mCropList || mCropList->empty()) return mTemplateCrop ? mTemplateCrop->getThreshold() : mShownValue;
  for (const auto& crop : *mCropList)
    if (crop && crop->isFocus()) return crop->getThreshold();
  // None has the focus: what the dialog shows is the last selected crop's value.
  for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it)
    if (*it && (*it)->isSelected()) return (*it)->getThreshold();
  return mShownValue;
}

// Brings field, slider, stepper and mShownValue to one level without touching the graph or the
// crops. The slider is written only when it differs, unlike in setAll.
void Quirel_ThresholdDialog::updateThresholdValue(int value) {
  mThresholdInput->setIntValue(value);
  if (mThresholdInput->getSlider()->intValue() != value) mThresholdInput->getSlider()->setIntValue(value);
  mThresholdInput->getStepper()->setIntValue(value);
  mShownValue = value;
}

// Sets the controls alone; a caller that wants the graph or crops to follow must update them
// itself.
void Quirel_ThresholdDialog::setAll(int value) {
  mThresholdInput->getSlider()->setIntValue(value);
  mThresholdInput->setIntValue(value);
  mThresholdInput->getStepper()->setIntValue(value);
  mShownValue = value;
}

void Quirel_ThresholdDialog::focusField() {
  if (mWindow && mThresholdInput) mWindow->makeFirstResponder(mThresholdInput->getNumberTxtF());
}

// True as soon as one target crop holds another level. With no target crops it is false, so
// stepperUp then does nothing.
bool Quirel_ThresholdDialog::checkUpdateThresholdSelectedCrop(int value) const {
  for (Quirel_CropInfo* crop : targetCrops())
    if (crop->getThreshold() != value) return true;
  return false;
}

void Quirel_ThresholdDialog::updateCropByThreshold(int value, Quirel_CropInfo& crop) { crop.setThreshold(value); }

void Quirel_ThresholdDialog::setThresholdSelectedCrop() {
  const int v = mThresholdInput->getIntValue();
  const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
  // Compared before the loop below writes the level, since afterwards no target crop would differ.
  const bool changed = v1700 && checkUpdateThresholdSelectedCrop(v);
  for (Quirel_CropInfo* crop : targetCrops()) updateCropByThreshold(v, *crop);
  if (v1700 && changed) {
    postDialogValueChange(true);
    // Remembered until mouseUpOnSlider, so a long slider drag leads to one remake at its end.
    mNeedRemakeCropCorrection = true;
  }
}

// Leaves the histogram alone when there is no crop or no preview. It reads mHasPreview, which
// updateThresholdDialog therefore stores before calling it.
void Quirel_ThresholdDialog::takeHistogramFrom(const Quirel_CropInfo* crop) {
  if (!crop || !mHasPreview) return;
  crop->getcropCorRect(&mcropCorRect);
  mWidth = static_cast<int>(mcropCorRect.size.width);
  mHeight = static_cast<int>(mcropCorRect.size.height);
  mcropCorData = crop->getcropBefData();
  // Without data the histogram stays as it was.
  if (mcropCorData && mGraphFrame) mGraphFrame->setImgData(mHeight, mWidth, mcropCorData);
}

void Quirel_ThresholdDialog::updateThresholdDialog(const CropList* crops, bool hasPreview, Quirel_CropInfo* templateCrop) {
  mHasPreview = hasPreview;
  mCropList = crops;
  mTemplateCrop = templateCrop;
  int value = 0;
  if (!mCropList || mCropList->empty()) {
    takeHistogramFrom(mTemplateCrop);
    value = mTemplateCrop ? mTemplateCrop->getThreshold() : mShownValue;
  } else {
    // Searched from the end, so the last selected crop supplies the level first; a crop with the
    // focus then replaces it below.
    for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it) {
      if (*it && (*it)->isSelected()) {
        value = (*it)->getThreshold();
        // A selected crop in mode 2 gives its level but not its histogram. A crop with the focus
        // gives both, whatever its mode.
        if ((*it)->getCropMode() != 2) takeHistogramFrom(it->get());
        break;
      }
    }
    // There is no break, so with several focused crops the one nearest the start of the list is
    // taken last and wins, in line with storedThreshold.
    for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it) {
      if (*it && (*it)->isFocus()) {
        value = (*it)->getThreshold();
        takeHistogramFrom(it->get());
      }
    }
  }
  if (mGraphFrame) mGraphFrame->getPreviewInfo(hasPreview);
  // Controls and graph are brought to the level here, but no crop is written: the level came from
  // the crops.
  updateThresholdValue(value);
  if (mGraphFrame) {
    mGraphFrame->setThreshold(value);
    mGraphFrame->updateDisplay();
  }
}

// --- the announcements

namespace {
// The threshold dialog asks for the remake without a histogram redraw of its own.
void postThresholdRemake(const Quirel_FloatingDialog* dialog) {
  fnd::SharedDictionary info = fnd::makeShared();
  info->set("Module", fnd::Value(Quirel_FloatingDialog::kRemakeModule));
  fnd::NotificationCenter::defaultCenter().post(Quirel_FloatingDialog::kRemakePost, dialog, info);
}
}  // namespace

// --- slider, stepper, reset, close

void Quirel_ThresholdDialog::sliderMove() {
  // The slider's level replaces any typed text. With the flag cleared, the handlers that end
  // typing return early instead of checking the old entry.
  mTextChg = false;
  const int v = mThresholdInput->getSlider()->intValue();
  mThresholdInput->setIntValue(v);
  mThresholdInput->getStepper()->setIntValue(v);
  mShownValue = v;
  mGraphFrame->setThreshold(v);
  mGraphFrame->updateDisplay();
  // Crops are written during the drag, while the remake waits for mouseUpOnSlider.
  setThresholdSelectedCrop();
  focusField();
  postDialogValueChange(false);
}

void Quirel_ThresholdDialog::mouseUpOnSlider() {
  // From this scanner version on, a remake is requested only if setThresholdSelectedCrop found a
  // change. Clearing the flag stops a second call from asking again. Other versions ask on each
  // call.
  if (mScannerInfo && mScannerInfo->isVer1700Later()) {
    if (!mNeedRemakeCropCorrection) return;
    mNeedRemakeCropCorrection = false;
  }
  postThresholdRemake(this);
  bringToFrontAsKey();
}

// Shows the new level but leaves the crops alone. Stepping from 72 to 80 redraws the graph on the
// way, and stepperUp then writes 80 to the crops once.
void Quirel_ThresholdDialog::stepperClick() {
  mTextChg = false;
  const int v = mThresholdInput->getStepper()->intValue();
  mThresholdInput->setIntValue(v);
  if (mThresholdInput->getSlider()->intValue() != v) mThresholdInput->getSlider()->setIntValue(v);
  mShownValue = v;
  mGraphFrame->setThreshold(v);
  mGraphFrame->updateDisplay();
}

void Quirel_ThresholdDialog::stepperUp() {
  // If the target crops already hold this level, for example after stepping up and back down,
  // nothing is written or announced.
  if (!checkUpdateThresholdSelectedCrop(mThresholdInput->getIntValue())) return;
  setThresholdSelectedCrop();
  focusField();
  postDialogValueChange(false);
  mouseUpOnSlider();
}

void Quirel_ThresholdDialog::resetBtnClick() {
  // Drops the update that buttonDownChk may have noted when the button was pressed, because Reset
  // decides for itself whether the image changes.
  mUpdateImageFlg = false;
  const int d = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
  // Must be worked out before setThresholdSelectedCrop, which makes the crops equal to the
  // default. If they hold 72 already and the default is 72, no remake follows.
  mImageUpdateDone = checkUpdateThresholdSelectedCrop(d);
  setAll(d);
  mGraphFrame->setThreshold(d);
  mGraphFrame->updateDisplay();
  setThresholdSelectedCrop();
  focusField();
  if (mImageUpdateDone) {
    mImageUpdateDone = false;
    postDialogValueChange(false);
    mouseUpOnSlider();
  }
}

void Quirel_ThresholdDialog::closeBtnClick() {
  mTextChg = false;
  checkTheValue();
  // Set by buttonDownChk when the press on the button settled typed text. The announcement and
  // remake it left open are made here, before the panel closes.
  if (mUpdateImageFlg) {
    mUpdateImageFlg = false;
    postDialogValueChange(false);
    mouseUpOnSlider();
  }
  close();
}

// --- typing

bool Quirel_ThresholdDialog::checkTheValue() {
  const std::string text = mThresholdInput->getStringValue();
  const int v = mThresholdInput->getIntValue();
  // An entry of 300, an empty field or text that is no number is refused: a message appears and
  // the controls return to the stored level, so the entry does not reach a crop.
  if (v > kThresholdMax || roundDownForString(text, 0) == "nan" || text.empty()) {
    const int restore = storedThreshold();
    // The information panel hears that it may become key only once this panel is key again.
    showValueMessage(true);
    mTextAlert = false;
    setAll(restore);
    focusField();
    return false;
  }
  // Set while Reset is being pressed: a valid entry is accepted but not applied, as Reset puts its
  // own level in place.
  if (mNotMoveSliderFlg) return true;
  setAll(v);
  focusField();
  if (!mNotMoveSliderFlg) {
    mGraphFrame->setThreshold(v);
    mGraphFrame->updateDisplay();
    setThresholdSelectedCrop();
  }
  return true;
}

// Counterpart of the two CHG posts sent during typing. Handlers send this pair once the entry has
// been settled, whether it was accepted or refused.
void Quirel_ThresholdDialog::fixPosts() {
  post("THRESHOLD_FIX_TO_MAIN");
  post("THRESHOLD_FIX_TO_DLG");
}

// Marks the entry as open and switches the other controls off until controlTextDidChange sees a
// usable level. mTextAlert also stops windowDidResignKey from ending the edit.
void Quirel_ThresholdDialog::textShouldBeginEdit() {
  mTextChg = true;
  setMouseDownOnControl(false);
  post("THRESHOLD_CHG_TO_DLG");
  mTextAlert = true;
  post("THRESHOLD_CHG_TO_MAIN");
}

void Quirel_ThresholdDialog::controlTextDidChange(kit::TextField& field) {
  if (!mThresholdInput || &field != mThresholdInput->getNumberTxtF()) return;
  mTextChg = true;
  // An empty field or 300 keeps the controls off and the alert on; 90 switches them on and clears
  // the alert. Neither graph nor crops change while typing.
  if (field.stringValue().empty()) {
    setMouseDownOnControl(false);
    post("THRESHOLD_CHG_TO_DLG");
    mTextAlert = true;
  } else {
    // The stepper follows the typed number, so the next step counts from it and not from the level
    // before typing.
    mThresholdInput->getStepper()->setIntValue(field.intValue());
    if (field.intValue() <= kThresholdMax) {
      setMouseDownOnControl(true);
      post("THRESHOLD_VALUE_FIX");
      mTextAlert = false;
    } else {
      setMouseDownOnControl(false);
      post("THRESHOLD_CHG_TO_DLG");
      mTextAlert = true;
    }
  }
  post("THRESHOLD_CHG_TO_MAIN");
}

void Quirel_ThresholdDialog::dlgMouseDown() {
  if (!mTextChg) return;
  // Cleared before checkTheValue, whose message and focus changes can end the edit;
  // controlTextDidEndEditing then returns at its own test and the entry is not handled twice.
  mTextChg = false;
  if (checkTheValue()) {
    fixPosts();
    postDialogValueChange(false);
    mouseUpOnSlider();
  } else {
    // A refused entry has been put back by now, so the controls are switched on again, but no
    // value change or remake is announced.
    setMouseDownOnControl(true);
    fixPosts();
  }
}

void Quirel_ThresholdDialog::valueFixes() { dlgMouseDown(); }

void Quirel_ThresholdDialog::controlTextDidEndEditing(kit::TextField& field) {
  if (!mThresholdInput || &field != mThresholdInput->getNumberTxtF() || !mTextChg) return;
  mTextChg = false;
  setMouseDownOnControl(true);
  const bool ok = checkTheValue();
  fixPosts();
  focusField();
  postDialogValueChange(false);
  // The value change is announced in either case, but a remake is requested only for an accepted
  // entry.
  if (ok) mouseUpOnSlider();
}

// Settles typed text before the slider or stepper takes over. The remake is not requested here;
// that is left to the handlers that run when tracking stops.
void Quirel_ThresholdDialog::sliderMoveChk() {
  if (!mTextChg) return;
  mTextChg = false;
  const bool ok = checkTheValue();
  fixPosts();
  // Sent for an accepted entry only; after a refusal the pressed control gets no go-ahead.
  if (ok) post(kControlSetYesPost);
  focusField();
}

void Quirel_ThresholdDialog::stepperDownChk() { sliderMoveChk(); }

void Quirel_ThresholdDialog::buttonDownChk(bool reset) {
  if (mTextChg) {
    mTextChg = false;
    // True for Reset alone, which makes checkTheValue accept a valid entry without applying it.
    mNotMoveSliderFlg = reset;
    const bool ok = checkTheValue();
    fixPosts();
    if (ok) {
      post(kControlSetYesPost);
      // Picked up by closeBtnClick to announce the change; resetBtnClick clears it unused.
      mUpdateImageFlg = true;
    }
    focusField();
  }
  // Cleared even when nothing was typed, so that later entries are applied again.
  mNotMoveSliderFlg = false;
}

// Unlike sliderMoveChk, the go-ahead is sent whether or not the entry was accepted.
void Quirel_ThresholdDialog::txtChg() {
  if (!mTextChg) return;
  mTextChg = false;
  checkTheValue();
  fixPosts();
  post(kControlSetYesPost);
  focusField();
}

// --- key window and close box

void Quirel_ThresholdDialog::windowDidResignKey(kit::Window&) {
  // Giving up the first responder ends the edit and so settles the text. While mTextAlert is set
  // the edit is left open, because an empty or too large entry would bring up the message just as
  // another window takes over.
  if (!mTextAlert && mWindow) mWindow->makeFirstResponder(nullptr);
}

void Quirel_ThresholdDialog::takeBack(bool fromMain) {
  // The panel comes forward first, so a message about the entry appears with this dialog in front.
  bringToFrontAsKey();
  if (!mTextChg) return;
  mTextChg = false;
  if (checkTheValue()) {
    focusField();
    postDialogValueChange(false);
    mouseUpOnSlider();
  } else {
    setMouseDownOnControl(true);
    focusField();
  }
  // The main window gets its own reply in place of the two fix posts. With no open entry the
  // method has returned already and neither is sent.
  if (fromMain) {
    post("TITLE_DOWN_OK_FROM_THRE");
  } else {
    fixPosts();
  }
}

bool Quirel_ThresholdDialog::windowShouldClose(kit::Window&) {
  // While the flag is unset, the request is refused, the flag is set and the main window is asked
  // to become key. A later request then passes this test.
  if (!mCloseOKFlg) {
    mCloseOKFlg = true;
    post(kMainMakeKeyPost);
    return false;
  }
  if (!mTextChg) return true;
  mTextChg = false;
  // A refused entry keeps the window open with the stored level restored, so the user can see what
  // became of it.
  if (!checkTheValue()) {
    setMouseDownOnControl(true);
    fixPosts();
    focusField();
    return false;
  }
  fixPosts();
  focusField();
  postDialogValueChange(false);
  mouseUpOnSlider();
  return true;
}

void Quirel_ThresholdDialog::willCloseDlg() {
  // Without open text there is nothing to save, and the crops keep their level.
  if (!mTextChg) return;
  const std::string text = mThresholdInput->getStringValue();
  const int v = mThresholdInput->getIntValue();
  // An empty or too large entry is no value: the shown one stays, never a 0 nobody typed.
  const bool number = !text.empty() && roundDownForString(text, 0) != "nan";
  // No message is shown at this point: an entry of 90 is taken, while 300 or an empty field falls
  // back to the stored level, which is then written to the target crops.
  setAll(number && v <= kThresholdMax ? v : storedThreshold());
  setThresholdSelectedCrop();
  fixPosts();
  postDialogValueChange(false);
}
