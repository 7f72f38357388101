// The input box of the advanced mode: paper and film size, the feeder's orientation, colour
// mode, the size of the scan area with its ratio lock, the unit and the resolution. Each action
// checks the value, writes it to the template crop or the frames, and shows the panel again.

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/MainWindow.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/OutputSize.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/windows/OrientationDialog.h"

namespace {

// Handles the controls of the input box, turning what the user picks or types into new values on
// the crops. A handler usually reads its control, checks the value, writes it to the focused,
// selected or template crop and ends with setValueOfSelectedCrop(0), which also puts the old
// values back after a refusal. Lengths are kept in Pixel96 units with the vertical origin at the
// bottom, so a resize that keeps the top edge has to move the origin. Output size, magnification
// and resolution depend on each other and are recalculated together. Many of the changes also
// clear mFavorite and mToneCurve, since the crop no longer matches a named setting.
constexpr int kExtPaperChangeQuestion = 1002;
constexpr int kExtSizeOutOfBounds = 1110;
constexpr int kExtResolutionOutOfBounds = 1115;
// The resolution box's bounds whatever the scanner: the multi-crop mode and the feeder take
// no more than the smaller one.
constexpr int kExtMinResolution = 25;
constexpr int kExtMaxResolution = 19200;
constexpr int kExtMaxSmallResolution = 600;

}  // namespace

// The smallest side grows with the platen resolution: 48 at 300 and 96 at 600. An unset resolution
// counts as 300.
double Quirel_ExtendMode::smallestSidePixels() const {
  const double platen = mPlatenResolution > 0 ? mPlatenResolution : 300;
  return 48.0 * platen / 300.0;
}

// ---- Paper size --------------------------------------------------------------------------------

void Quirel_ExtendMode::updateCropByPaperSize(int paperSize, Quirel_CropInfo& crop) {
  SSizeDouble paper = getPaperSizeWH_Pixel96(paperSize);
  // For sources 5 and 6 with direction 1 the paper lies the other way, so 800 by 1000 is used as
  // 1000 by 800 for the input, the output and the ratio alike.
  if ((mImageSource == 5 || mImageSource == 6) && mADFDirection == 1) paper = {paper.height, paper.width};
  crop.setPaperSize(paperSize);
  crop.setInputSize_Pixel96(paper.width, paper.height);
  // Drops any named output size, so that the output can follow the paper and the magnification:
  // 800 by 1000 at 50 gives 400 by 500.
  crop.setOutputSize(0);
  const double m = crop.getMagnification();
  crop.setOutputSize_Pixel96({paper.width * m / 100, paper.height * m / 100});
  crop.setFixesRatio(false);
  // The lock is off, but the ratio still records the paper's proportions, so it does not keep
  // those of the former size.
  crop.setRatio(paper.width, paper.height);
}

void Quirel_ExtendMode::paperSizeChange(const fnd::Notification&) {
  ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
  if (!mPaperSizePopup || !record || !mTemplateCrop) return;
  const int paperSize = mPaperSizePopup->getRepresentedNumber();
  if (paperSize == record->paperSize) return;
  // Without a preview nothing is lost and the question is skipped. An answer of 0 leaves
  // everything unchanged, and the refresh at the end puts the stored size back in the popup.
  if (!mHasPreview || showMessage(kExtPaperChangeQuestion) != 0) {
    if (mToolMode == 3 && mHistogramDialog && mHistogramDialog->isVisible()) mHistogramDialog->spoitToolStop();
    mToolMode = 0;
    record->paperSize = paperSize;
    // Has to run while the frames still exist and mMultiCrop is still set; both are cleared
    // further down.
    if (mMultiCrop) updateCropsByEndMultiCrop();
    // On these scanners a new paper size puts the feeder back to direction 0, so the exchange of
    // sides below applies only to earlier ones.
    if (ver(&Quirel_UIScannerInfo::isVer1600Later) && isADFMode()) {
      mADFDirection = 0;
      mADFBinding = 0;
      if (mOrientationBtn) mOrientationBtn->changeImage(false);
    }
    SSizeDouble size = getPaperSizeWH_Pixel96(paperSize);
    if (isADFMode() && mADFDirection == 1) size = {size.height, size.width};
    resetPreview(size, true, false);
    mMultiCrop = false;
    // The focused frame's settings are saved in the template before the list is emptied, as there
    // is no focused frame to read afterwards.
    copyCropFromFocusToTemplate();
    updateCropByMagnification(100, *mTemplateCrop);
    updateCropByResetToneSetting(*mTemplateCrop, true);
    mClickCrop = nullptr;
    mCropList.clear();
    // Comes after the copy from the focused frame, which would otherwise overwrite the new paper
    // size with the old area.
    updateCropByPaperSize(paperSize, *mTemplateCrop);
    setHiddenToolbar(mScanMode, static_cast<int>(mCropList.size()));
    setEnabledToolbar();
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
  }
  setValueOfSelectedCrop(0);
}

// ---- Film size ---------------------------------------------------------------------------------

void Quirel_ExtendMode::filmSizeChange(const fnd::Notification&) {
  ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
  // Film size can be changed only in film mode, outside thumbnails and zoom scan. In other cases
  // the popup is just set back.
  if (!mFilmSizePopup || !record || !mTemplateCrop || !isFilmMode() || isThumbnailMode() || mZoomScan) {
    setValueOfSelectedCrop(0);
    return;
  }
  int filmSize = mFilmSizePopup->getRepresentedNumber();
  const bool v1600 = ver(&Quirel_UIScannerInfo::isVer1600Later);
  // Choice 34 is stored as paper size 21 plus a flag, so comparing the size alone cannot tell 34
  // from 21. With 21 stored and the flag set, picking 21 is a change and picking 34 is not.
  const bool unchanged = v1600 ? (filmSize == 34 ? mUseCapsFilmSize : (!mUseCapsFilmSize && filmSize == record->paperSize))
                               : filmSize == record->paperSize;
  if (unchanged) return;
  if (v1600) {
    // The flag has to be taken before 34 is replaced by 21, because the number no longer shows the
    // choice after that.
    mUseCapsFilmSize = filmSize == 34;
    if (filmSize == 34) filmSize = 21;
    mFilmSizeWithoutCaps = filmSize;
  }
  if (mHasPreview) {
    const fnd::Array* rects = getDefaultFilmSizeRects(filmSize);
    // The rectangle is checked before the record, the template or the frames are touched, since
    // the code below reads the first entry as a dictionary without asking again.
    if (!rects || rects->empty() || !(*rects)[0].isDictionary()) {
      setValueOfSelectedCrop(0);
      return;
    }
    record->paperSize = filmSize;
    mTemplateCrop->setPaperSize(filmSize);
    mTemplateCrop->setTempOutputSize(0);
    Quirel_CropInfo* focus = nullptr;
    CropList kept;
    // Walks from the back, so if several frames had the focus the last one would be kept. At most
    // one frame survives.
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
      if ((*it)->isFocus() && !focus) {
        focus = it->get();
        focus->setPaperSize(filmSize);
        kept.insert(kept.begin(), *it);
      } else if (CropFrameViewLink* view = (*it)->getCropView()) {
        // A dropped frame must also leave its superview, or the preview would go on showing a
        // frame that the list no longer holds.
        view->removeFromSuperview();
      }
    }
    mClickCrop = nullptr;
    mCropList = std::move(kept);
    if (focus) {
      // The surviving frame takes the first default rectangle of the new film size, and its output
      // size follows from the magnification: 600 by 400 at 50 gives 300 by 200.
      focus->setInputRect_Pixel96(dictionaryToRect(&(*rects)[0].toDictionary()));
      const SSizeDouble in = focus->getInputSize_Pixel96();
      const double m = focus->getMagnification();
      focus->setOutputSize_Pixel96({in.width * m / 100, in.height * m / 100});
      focus->setFixesRatio(false);
      setConvertedRect(*focus);
      if (focus->getOutputSize() != 0) updateCropByOutputSize(0, *focus, false);
      updateCropRectFromCrop(*focus, true);
    }
    updatePreviewArea();
    updateMouseCursorRects();
    // Runs only after the frames and the preview area are up to date, as it calls the button's
    // handler directly.
    if (v1600 && mUseCapsFilmSize) toolShowAllCropButtonClick(fnd::Notification{"", nullptr});
  } else {
    // Without a preview there are no rectangles to apply, so only the stored size and the template
    // change.
    record->paperSize = filmSize;
    mTemplateCrop->setPaperSize(filmSize);
    mTemplateCrop->setTempOutputSize(0);
    updateCropByExposure(false, *mTemplateCrop);
    updateCropByAllExposure(false, *mTemplateCrop, *mTemplateCrop);
  }
  mFavorite = 0;
  setMenuItem_FavoritePopupBT();
  mToneCurve = 0;
  if (mHasPreview) updateFocusCropPostByPreview(1, true, 1);
  setValueOfSelectedCrop(0);
}

// ---- Feeder orientation ------------------------------------------------------------------------

void Quirel_ExtendMode::orientationDialogOpen(const fnd::Notification&) {
  // Missing scanner information counts as a one-sided feeder.
  const bool twoSided = mScannerInfo && mScannerInfo->isTwoSidedADF();
  mOrientationDlg = std::make_shared<Quirel_OrientationDialog>(mADFDirection, mADFBinding, twoSided,
                                                                   mImageSource == 6, mCenter);
  mOrientationDlg->setScannerInfo(mScannerInfo.get());
  mOrientationDlg->createOrientationDialog();
  const void* dialog = mOrientationDlg.get();
  // Registered before the modal loop starts, because the close notification arrives while that
  // loop is running and is what ends it.
  registObserver(dialog, [this](const fnd::Notification& n) { orientationDialogClose(n); },
                 Quirel_OrientationDialog::kClosePost);
  showModalDialog();
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  mOrientationDlg->showOrientationDialog(window);
  // Blocks until orientationDialogClose stops the modal loop. The lines below can therefore read
  // the user's choice from the dialog, which is still alive.
  if (mOrientationDlg->getWindow()) kit::Application::shared().runModalForWindow(*mOrientationDlg->getWindow());

  if (mOrientationDlg->isOkClose()) {
    const int direction = mOrientationDlg->getDirection();
    const int binding = mOrientationDlg->getBinding();
    // Compared before the members are overwritten; afterwards the old and new values would always
    // be equal.
    if (ver(&Quirel_UIScannerInfo::isVer1700Later) && (direction != mADFDirection || binding != mADFBinding))
      mToneCurve = 0;
    mADFDirection = direction;
    if (mOrientationBtn) mOrientationBtn->changeImage(direction != 0);
    mADFBinding = binding;
    const ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
    SSizeDouble size = getPaperSizeWH_Pixel96(record ? record->paperSize : 0);
    // Direction 1 exchanges the sides, and the same size then goes to the preview and to the
    // template's input and output.
    if (direction == 1) size = {size.height, size.width};
    resetPreview(size, true, false);
    if (mTemplateCrop) {
      mTemplateCrop->setInputSize_Pixel96(size.width, size.height);
      mTemplateCrop->setOutputSize_Pixel96(size);
    }
  }
  // The observer is keyed by the dialog's address, so it is removed before the dialog is released.
  removeObserver(dialog, Quirel_OrientationDialog::kClosePost);
  mOrientationDlg.reset();
  setValueOfSelectedCrop(0);
}

// Runs inside the modal loop started by orientationDialogOpen. It must not release the dialog,
// because that method still reads the result from it once the loop has stopped.
void Quirel_ExtendMode::orientationDialogClose(const fnd::Notification&) {
  if (mOrientationDlg) mOrientationDlg->closeOrientationDialog();
  closeModalDialog();
  if (Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr) window->makeKeyAndOrderFront();
  kit::Application::shared().stopModalWithCode(0);
}

// ---- Colour mode -------------------------------------------------------------------------------

void Quirel_ExtendMode::colorModeChange(const fnd::Notification& n) {
  const int oldMode = getCurrentColorMode();
  int newMode = oldMode;
  // A call without a sender changes no crop: newMode stays equal to oldMode, and only the menus,
  // the dialogs and the preview are brought up to date.
  if (n.sender && mColorModePopup) {
    newMode = mColorModePopup->getRepresentedNumber();
    if (newMode == oldMode) return;
    setCurrentColorMode(newMode);
    const bool v1500 = ver(&Quirel_UIScannerInfo::isVer1500Later);
    for (Quirel_CropInfo* crop : getAllCrops()) {
      updateCropByColorMode(newMode, *crop);
      if (!isFilmMode()) continue;
      // On these scanners a frame has its exposure reset only if it applies tone values to all.
      // The template is reset in every case, so new frames made from it start clean of the old
      // exposure.
      if (v1500 && crop != mTemplateCrop.get() && !crop->isApplyToneValueToAll()) continue;
      updateCropByExposure(false, *crop);
      updateCropByExposureValue(100, *crop);
      updateCropByAllExposure(false, *crop, *crop);
    }
    mFavorite = 0;
    // Modes of one family keep the named tone setting: 2 and 4 keep it always.
    const bool sameFamily = (oldMode == 3 || oldMode == 5) ? (newMode == 3 || newMode == 5) : oldMode == newMode;
    // Going from 3 to 5 keeps the tone setting, going from 3 to 0 or from 0 to 1 clears it, and
    // leaving 2 or 4 never does.
    if ((oldMode == 0 || oldMode == 1 || oldMode == 6 || oldMode == 3 || oldMode == 5) && !sameFamily) mToneCurve = 0;
  }
  setMenuItem_ToneCurvePopupBT(newMode);
  showImageDialogs(newMode);
  setValueOfSelectedCrop(0);
  if (mHasPreview) {
    setEnabledMainWindow(false);
    const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    // The zoom flag is passed on only outside thumbnail mode. A refused request must enable the
    // window again, or the user would be locked out.
    if (!postPreviewWithScan(false, isThumbnailMode() ? false : mZoomScan, false, false, false, false, false, false,
                             0, threshold))
      setEnabledMainWindow(true);
  }
}

// ---- Input size ---------------------------------------------------------------------------------

bool Quirel_ExtendMode::checkInputWidth(const Quirel_CropInfo& crop, double width) const {
  // The left and top edges stay where they are, so a new width is checked against the right side
  // of the visible area, and a locked height against the bottom.
  const double smallest = smallestSidePixels();
  if (width <= 0 || width < smallest) return false;
  const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
  if (crop.getInputX_Pixel96() + width > visible.width) return false;
  if (crop.isFixesRatio()) {
    const SSizeDouble ratio = crop.getRatio();
    if (ratio.width <= 0 || ratio.height <= 0) return false;
    // With a ratio of 200 to 300, a width of 300 needs a height of 450. If the top edge lies at
    // 400, the crop would reach 50 below the bottom and the width is refused.
    const double height = width * ratio.height / ratio.width;
    const double top = crop.getInputY_Pixel96() + crop.getInputHeight_Pixel96();
    if (height < smallest || top - height < 0) return false;
  }
  return true;
}

bool Quirel_ExtendMode::checkInputHeight(const Quirel_CropInfo& crop, double height) const {
  // Mirrors checkInputWidth: the height is measured down from the fixed top edge, and with a
  // locked ratio the width it implies must also fit to the right of the left edge.
  const double smallest = smallestSidePixels();
  if (height <= 0 || height < smallest) return false;
  const double top = crop.getInputY_Pixel96() + crop.getInputHeight_Pixel96();
  if (top - height < 0) return false;
  if (crop.isFixesRatio()) {
    const SSizeDouble ratio = crop.getRatio();
    if (ratio.width <= 0 || ratio.height <= 0) return false;
    const double width = height * ratio.width / ratio.height;
    const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
    if (width < smallest || crop.getInputX_Pixel96() + width > visible.width) return false;
  }
  return true;
}

void Quirel_ExtendMode::updateCropByInputWidthOrHeight(int side, double length, Quirel_CropInfo& crop) {
  // A thumbnail's crop sized by number for the first time gets its frame view now.
  if (isThumbnailMode()) giveThumbnailCropAView(crop);
  // Side 0 means the width; any other value means the height. The old rectangle is kept whole,
  // because the new origin is worked out from its top edge.
  const SRectDouble old = crop.getInputRect_Pixel96();
  const SSizeDouble ratio = crop.getRatio();
  // A lock without a usable ratio is treated as no lock, which keeps the divisions below away from
  // zero.
  const bool locked = crop.isFixesRatio() && ratio.width > 0 && ratio.height > 0;
  double width = old.size.width;
  double height = old.size.height;
  if (side == 0) {
    width = length;
    if (locked) height = width * ratio.height / ratio.width;
  } else {
    height = length;
    if (locked) width = height * ratio.width / ratio.height;
  }
  // Keeps the top edge in place. A crop at y 100 with height 200 has its top at 300, so shrinking
  // it to 150 moves y to 150.
  crop.setInputRect_Pixel96({{old.origin.x, old.origin.y + old.size.height - height}, {width, height}});
  const double m = crop.getMagnification();
  crop.setOutputSize_Pixel96({width * m / 100, height * m / 100});
  // A side of 0 keeps the ratio the crop had: no later step divides by it.
  if (width > 0 && height > 0) crop.setRatio(width, height);
  updateCropRectFromCrop(crop, true);
}

// Returns true when the entry was dealt with, either applied or refused with a message, and false
// when there was nothing to change.
bool Quirel_ExtendMode::inputSizeTextFieldChange(int side) {
  Quirel_CTRLS_NumberTextField* field =
      side == 0 ? static_cast<Quirel_CTRLS_NumberTextField*>(mInSizeWTextF.get()) : mInSizeHTextF.get();
  if (!field || !mTemplateCrop) return false;
  // Cleared on every entry, so that the flag tested near the end can only come from a crop made
  // during this call.
  mOriginalScan = false;
  Quirel_CropInfo* focus = mCropList.empty() ? nullptr : getFocusCrop();
  Quirel_CropInfo& crop = focus ? *focus : *mTemplateCrop;
  const int unit = crop.getUnit();
  const bool millimetres = unit == 1 && ver(&Quirel_UIScannerInfo::isVer1300Later);
  // Whole numbers for unit 2, one digit for millimetres and two digits for the rest.
  const int digits = unit == 2 ? 0 : millimetres ? 1 : 2;
  const double typed = field->getDoubleValue();
  const std::string typedText = roundDownForString(typed, digits);
  const double current = side == 0 ? crop.getInputWidth_Pixel96() : crop.getInputHeight_Pixel96();
  const int resolution = crop.getResolution() > 0 ? crop.getResolution() : 300;
  const std::string currentText = lengthText(current, unit, resolution);
  field->setStringValue(typedText);
  // Compared as text at the precision of the unit, so leaving the field without editing it does
  // not resize the crop through hidden digits.
  if (typedText == currentText) return false;

  const double platen = mPlatenResolution > 0 ? mPlatenResolution : 300;
  double pixels;
  if (unit == 2) {
    // Unit 2 counts pixels at the crop's resolution. With the platen at 300, typing 600 at
    // resolution 600 gives a length of 300.
    pixels = typed * platen / resolution;
  } else if (unit == 1) {
    // Typing 4 in millimetres becomes 0.4 here, which falls in the range below that stands for the
    // smallest side.
    const double cm = millimetres ? typed / 10 : typed;
    // What the field shows for the smallest side reads back as exactly that side.
    pixels = cm >= 0.40 && cm < 0.41 ? smallestSidePixels() : cmToPixel(cm, platen);
  } else {
    pixels = inchToPixel(typed, platen);
  }
  // Checked before any crop is changed or made, so a refusal only has to show the message and
  // refresh the fields.
  const bool fits = side == 0 ? checkInputWidth(crop, pixels) : checkInputHeight(crop, pixels);
  if (!fits) {
    showMessage(kExtSizeOutOfBounds);
    setValueOfSelectedCrop(0);
    return true;
  }
  if (!mCropList.empty()) {
    if (focus) {
      // A crop with a frame view takes its automatic tone before the resize, one without after.
      const bool hadView = focus->getCropView() != nullptr;
      if (hadView) updateAutoToneByCropViewUpdate(*focus, nullptr);
      updateCropByInputWidthOrHeight(side, pixels, *focus);
      if (!hadView) updateAutoToneByCropViewUpdate(*focus, nullptr);
    }
  } else if (Quirel_CropInfo* made = makeFocusCropFromTemplate()) {
    updateCropByInputWidthOrHeight(side, pixels, *made);
    updateAutoToneByCropViewUpdate(*made, nullptr);
    // A newly made frame whose colour mode does not force automatic tone needs a preview request
    // of its own, made further down. Other changes only update the focused crop's image.
    if (!isAlwaysAutoTone(made->getColorMode())) mOriginalScan = true;
  }
  mFavorite = 0;
  mToneCurve = 0;
  setValueOfSelectedCrop(0);
  updatePreviewArea();
  updateMouseCursorRects();
  if (mOriginalScan && mHasPreview) {
    setEnabledMainWindow(false);
    const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    if (!postPreviewWithScan(false, false, false, false, true, false, false, false, 0, threshold))
      setEnabledMainWindow(true);
  } else {
    if (isThumbnailMode())
      updateFocusThumbnailPostByPreview(1, mHasPreview);
    else
      updateFocusCropPostByPreview(1, mHasPreview, 1);
    setValueOfSelectedCrop(0);
  }
  return true;
}

void Quirel_ExtendMode::inputWidthChange(const fnd::Notification&) { inputSizeTextFieldChange(0); }

void Quirel_ExtendMode::inputHeightChange(const fnd::Notification&) { inputSizeTextFieldChange(1); }

// ---- Ratio lock and unit ------------------------------------------------------------------------

void Quirel_ExtendMode::updateCropByFixesRatio(bool on, Quirel_CropInfo& crop) {
  // The ratio comes from the output when a named output size is set, and otherwise from the input
  // area.
  const SSizeDouble size = crop.getOutputSize() != 0 ? crop.getOutputSize_Pixel96() : crop.getInputSize_Pixel96();
  // Both sides above 0, or the crop keeps its lock and ratio: no later step divides by a zero side.
  if (size.width <= 0 || size.height <= 0) return;
  crop.setFixesRatio(on);
  crop.setRatio(size.width, size.height);
}

void Quirel_ExtendMode::fixesRatioChange(const fnd::Notification&) {
  if (!mFixRatioBtn || !mTemplateCrop) return;
  // With no frames, or none in focus, the lock is set on the template.
  Quirel_CropInfo* focus = mCropList.empty() ? nullptr : getFocusCrop();
  updateCropByFixesRatio(mFixRatioBtn->isOnState(), focus ? *focus : *mTemplateCrop);
  mFavorite = 0;
  setValueOfSelectedCrop(0);
}

void Quirel_ExtendMode::unitChange(const fnd::Notification&) {
  if (!mUnitPopup) return;
  const int unit = mUnitPopup->getRepresentedNumber();
  applyToTargetCrops([&](Quirel_CropInfo& crop) { updateCropByUnit(unit, crop); });
  setValueOfSelectedCrop(0);
}

// ---- Resolution ---------------------------------------------------------------------------------

void Quirel_ExtendMode::updateCropByResolusion(int value, Quirel_CropInfo& crop) {
  const int named = crop.getOutputSize();
  const int oldResolution = crop.getResolution();
  crop.setResolution(value);
  // The magnification is first lowered to what the new resolution allows. This value stands unless
  // a named output size replaces it below.
  int magnification = std::min(crop.getMagnification(), getMaxMagnification(value));
  const std::shared_ptr<Quirel_OutputSize> size = named != 0 ? getOutputSizeObject(named) : nullptr;
  SSizeDouble out = crop.getOutputSize_Pixel96();
  const SSizeDouble in = crop.getInputSize_Pixel96();
  if (size) {
    // A size given in pixels must keep its pixel count, so its length shrinks as the resolution
    // grows: 600 at resolution 300 becomes 300 at 600. For an input width of 600 the magnification
    // is then 50.
    if (size->getUnit() == 2 && oldResolution > 0 && value > 0)
      out = {out.width * oldResolution / value, out.height * oldResolution / value};
    // A crop of no width keeps its magnification: there is nothing to divide by.
    if (in.width > 0) magnification = static_cast<int>(out.width * 100 / in.width);
  } else {
    // Without a known named size the output follows the input: 800 by 1000 at 50 gives 400 by 500.
    out = {in.width * magnification / 100, in.height * magnification / 100};
  }
  crop.setMagnification(magnification);
  crop.setOutputSize_Pixel96(out);
}

std::vector<Quirel_CropInfo*> Quirel_ExtendMode::resolutionTargets() {
  std::vector<Quirel_CropInfo*> targets;
  // Multi-crop mode goes by the multi-crop mark, other modes by selection. The template stands in
  // only when there are no frames at all, so the result can be empty when frames exist but none
  // qualifies.
  for (const auto& crop : mCropList)
    if (mMultiCrop ? crop->isMultiCrop() : crop->isSelected()) targets.push_back(crop.get());
  if (mCropList.empty() && mTemplateCrop) targets.push_back(mTemplateCrop.get());
  return targets;
}

int Quirel_ExtendMode::getMaxResolution() const { return getMaxResolution(mMultiCrop || isADFMode()); }

int Quirel_ExtendMode::getMaxResolution(bool smallBound) const {
  const int bound = smallBound ? kExtMaxSmallResolution : kExtMaxResolution;
  // The scanner may have its own highest resolution within the bound; without scanner information
  // the bound itself is the limit.
  return mScannerInfo ? mScannerInfo->highestResolution(bound) : bound;
}

bool Quirel_ExtendMode::checkResolutionBounds(int resolution) {
  const int upper = getMaxResolution();
  // Both ends are allowed: with an upper limit of 600, 25 and 600 pass while 24 and 601 are
  // refused. On refusal the message and the refresh are already done, so callers only need to
  // return.
  if (resolution >= kExtMinResolution && resolution <= upper) return true;
  showMessage(kExtResolutionOutOfBounds, upper);
  setValueOfSelectedCrop(0);
  return false;
}

// Returns true for a new value applied or a refusal, and false when every target already has the
// resolution or there is no target.
bool Quirel_ExtendMode::resolusionChangeTyped() {
  if (!mResComboBox) return false;
  int resolution = mResComboBox->getIntValue();
  // Converted before the bounds check, so the limits apply to the value that will really be set.
  if (mScanMode == 1 && mHasPreview) resolution = convEnableResolution(resolution);
  if (!checkResolutionBounds(resolution)) return true;
  const std::vector<Quirel_CropInfo*> targets = resolutionTargets();
  bool changed = false;
  for (const Quirel_CropInfo* crop : targets) changed = changed || crop->getResolution() != resolution;
  if (!changed) {
    // Still refreshes the panel, because the typed text may differ from the value the crops hold.
    setValueOfSelectedCrop(0);
    return false;
  }
  for (Quirel_CropInfo* crop : targets) updateCropByResolusion(resolution, *crop);
  mFavorite = 0;
  setValueOfSelectedCrop(0);
  return true;
}

void Quirel_ExtendMode::resolusionChange(const fnd::Notification&) { resolusionChangeTyped(); }

void Quirel_ExtendMode::resolusionChangeByPopUp(const fnd::Notification&) {
  if (!mResComboBox) return;
  const int resolution = mResComboBox->getRepresentedNumber();
  // The chosen entry is written into the box as a number before the check; if it is refused, the
  // refresh in checkResolutionBounds follows. Unlike the typed path, the value is applied without
  // conversion or a test for change.
  mResComboBox->setIntValue(resolution);
  if (!checkResolutionBounds(resolution)) return;
  for (Quirel_CropInfo* crop : resolutionTargets()) updateCropByResolusion(resolution, *crop);
  mFavorite = 0;
  setValueOfSelectedCrop(0);
}
