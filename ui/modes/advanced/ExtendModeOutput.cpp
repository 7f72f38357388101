// The output box of the advanced mode: named or free output sizes, output width and height,
// magnification and direction, the output-size list editor, and the crop operations that make
// a frame fixed-size or flexible.

#include <algorithm>
#include <cmath>

#include "ui/controls/CTRLS_Magnification.h"
#include "ui/controls/CTRLS_OutputSizeHeightTextF.h"
#include "ui/controls/CTRLS_OutputSizeWidthTextF.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CropView.h"
#include "ui/controls/NoFocusStepper.h"
#include "ui/controls/NumberField.h"
#include "ui/model/CropInfo.h"
#include "ui/model/OutputSize.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/settings/OutputSizeDialog.h"

namespace {

// A named size in preview pixels: pixels count at 300 dots per inch. None without usable sides.
std::optional<SSizeDouble> extNamedSizeInPixels(const Quirel_OutputSize& o, int platenResolution) {
  const OutputSizeLength w = o.getOutputWidth();
  const OutputSizeLength h = o.getOutputHeight();
  SSizeDouble size{0, 0};
  // Unit 2 holds pixels, unit 0 inches, and every other unit is read from the centimetre value. At
  // a platen resolution of 100, a side of 600 pixels becomes 200.
  switch (o.getUnit()) {
    case 2:
      size = {convertResolution(w.pixel, 300, platenResolution), convertResolution(h.pixel, 300, platenResolution)};
      break;
    case 0:
      size = {inchToPixel(w.inch, platenResolution), inchToPixel(h.inch, platenResolution)};
      break;
    default:
      size = {cmToPixel(w.cm, platenResolution), cmToPixel(h.cm, platenResolution)};
      break;
  }
  // Written as a negated comparison so that a side that is not a number is turned away together
  // with zero and negative ones.
  if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
  return size;
}

}  // namespace

// ---- bounds ------------------------------------------------------------------------------------

int Quirel_ExtendMode::getMaxMagnification(int resolution) const {
  // Without scanner information the limit is 19200: a resolution of 300 allows 6400 percent, 600
  // allows 3200. The division rounds down. A resolution of zero or less gives 0, which makes
  // checkMagnification refuse every value.
  constexpr int kHighest = 19200;
  const int highest = mScannerInfo ? mScannerInfo->highestResolution(kHighest) : kHighest;
  return resolution > 0 ? 100 * highest / resolution : 0;
}

// The lower limit is a fixed 25 percent; the upper one falls as the crop's resolution rises, so
// the same value can suit one crop and not another.
bool Quirel_ExtendMode::checkMagnification(int magnification, const Quirel_CropInfo& crop) const {
  return magnification >= 25 && magnification <= getMaxMagnification(crop.getResolution());
}

bool Quirel_ExtendMode::checkOutputWidth(const Quirel_CropInfo& crop, double length) const {
  // A crop without an input side has no magnification to imply: refused, never divided by.
  const double input = crop.getInputWidth_Pixel96();
  if (!(length > 0) || !(input > 0)) return false;
  // Rounded down before the test, as updateCropByOutputWidthOrHeight does. For an input of 200, a
  // length of 49 means 24 percent and is refused, while 50 means 25 and passes.
  return checkMagnification(static_cast<int>(std::floor(length * 100 / input)), crop);
}

bool Quirel_ExtendMode::checkOutputHeight(const Quirel_CropInfo& crop, double length) const {
  const double input = crop.getInputHeight_Pixel96();
  if (!(length > 0) || !(input > 0)) return false;
  return checkMagnification(static_cast<int>(std::floor(length * 100 / input)), crop);
}

// ---- crop operations ---------------------------------------------------------------------------

void Quirel_ExtendMode::updateCropByOutputSize(int n, Quirel_CropInfo& crop, bool removeCropView) {
  // Number 0, a number no longer in the list and a size that does not fit the visible preview all
  // end as a free size. The closing updateCropRectFromCrop is needed either way, because both
  // changes alter the input rectangle.
  const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
  const std::shared_ptr<Quirel_OutputSize> o = n != 0 ? getOutputSizeObject(n) : nullptr;
  if (o && checkOutputSizeInPreview(n, visible, crop.getRotation(), crop.getPaperSize()))
    changeToFixedSize(*o, crop);
  else
    changeToFlexible(crop, removeCropView);
  updateCropRectFromCrop(crop, true);
}

void Quirel_ExtendMode::updateCropByOutputSize(int n, bool rotated, Quirel_CropInfo& crop, bool removeCropView) {
  const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
  const std::shared_ptr<Quirel_OutputSize> o = n != 0 ? getOutputSizeObject(n) : nullptr;
  if (o && checkOutputSizeInPreview(n, visible, crop.getRotation(), crop.getPaperSize())) {
    // The sides are exchanged in a local copy, since the object found by number is shared and
    // turning it in place would turn the size for its other users too.
    Quirel_OutputSize copy(*o);
    if (rotated) {
      const OutputSizeLength w = copy.getOutputWidth();
      copy.setOutputWidth(copy.getOutputHeight());
      copy.setOutputHeight(w);
    }
    changeToFixedSize(copy, crop);
  } else {
    changeToFlexible(crop, removeCropView);
  }
  updateCropRectFromCrop(crop, true);
}

// Gives the crop a named size: the size is turned to suit the preview, fitted to the old frame,
// placed, and then written to the crop. The resolution is set twice, first to 300 as a common base
// and at the end to the value kept.
void Quirel_ExtendMode::changeToFixedSize(const Quirel_OutputSize& o, Quirel_CropInfo& crop) {
  const bool thumbnail = isThumbnailMode();
  const std::optional<SSizeDouble> named = extNamedSizeInPixels(o, mPlatenResolution);
  if (!named) {
    changeToFlexible(crop, false);
    return;
  }
  if (thumbnail) giveThumbnailCropAView(crop);
  // A new destination (or a first size) takes that destination's resolution.
  int keep = crop.getResolution();
  // The order of the tests matters: the old size is looked up and found missing before its
  // destination is read.
  if (crop.getOutputSize() == 0 || !getOutputSizeObject(crop.getOutputSize()) ||
      getOutputSizeObject(crop.getOutputSize())->getDestination() != o.getDestination())
    keep = o.getDestination() == 1 ? 150 : 300;

  const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
  const double VW = visible.width;
  const double VH = visible.height;
  const int rot = crop.getRotation();
  const bool mir = crop.getMirror();
  double OW = named->width;
  double OH = named->height;
  // From version 1500 on, thumbnails turn the size to lie the way the preview lies: a 400 by 600
  // size on a 1000 by 700 preview becomes 600 by 400.
  if (ver(&Quirel_UIScannerInfo::isVer1500Later) && thumbnail) {
    if ((VW >= VH) != (OW >= OH)) std::swap(OW, OH);
  } else if (mScanMode == 3 && needRotation90(crop.getPaperSize(), VW, VH, rot)) {
    // Here the preview itself needs a quarter turn, so the sides are exchanged at rotations 0 and
    // 2, the reverse of the ordinary case below.
    if (rot == 0 || rot == 2) std::swap(OW, OH);
  } else if (rot == 1 || rot == 3) {
    std::swap(OW, OH);
  }
  const SRectDouble in = crop.getInputRect_Pixel96();
  const bool hadFrame = in.size.width > 0 && in.size.height > 0;
  // Starting point is the named size itself. An existing frame, or the whole preview for
  // thumbnails from version 1500 on, replaces it with the same proportions fitted inside.
  double w = OW;
  double h = OH;
  if (!thumbnail && hadFrame) {
    const SSizeDouble fit = calcSizeInSize(OW, OH, in.size.width, in.size.height);
    w = fit.width;
    h = fit.height;
  } else if (thumbnail && ver(&Quirel_UIScannerInfo::isVer1500Later)) {
    const SSizeDouble fit = calcSizeInSize(OW, OH, VW, VH);
    w = fit.width;
    h = fit.height;
  }
  // Last adjustment against the visible preview; the position below is calculated from w and h, so
  // it has to come after this.
  fitFixedSizeToPreview(OW, OH, VW, VH, w, h);
  // Without an earlier frame the whole visible preview serves as the box whose corner the new
  // frame is aligned to.
  double X0 = 0, Y0 = 0, X1 = VW, Y1 = VH;
  if (hadFrame) {
    X0 = in.origin.x;
    Y0 = in.origin.y;
    X1 = in.origin.x + in.size.width;
    Y1 = in.origin.y + in.size.height;
  }
  double x = X0;
  double y = Y0;
  if (thumbnail) {
    // Thumbnail frames are centred and ignore the old position: 400 wide in a preview of 1000
    // starts at 300.
    x = (VW - w) * 0.5;
    y = (VH - h) * 0.5;
  } else {
    // Outside thumbnail mode one corner of the old box stays put, chosen by rotation and
    // mirroring. At rotation 0, unmirrored, that is the low x and high y corner. For a box from
    // 100 to 500 and a width of 300, x is 100 when held on the left and 200 when held on the
    // right.
    const bool right = (rot == 2 || rot == 3) != mir;
    const bool top = rot == 0 || rot == 3;
    x = right ? X1 - w : X0;
    y = top ? Y1 - h : Y0;
  }
  crop.setDestination(o.getDestination());
  crop.setInputRect_Pixel96({{x, y}, {w, h}});
  // Unit 1 is replaced by the user's own unit; other units are kept as the size defines them.
  crop.setUnit(o.getUnit() == 1 ? mUserLocaleUnits.unit : o.getUnit());
  crop.setResolution(300);
  crop.setMagnification(static_cast<int>(calcRatio(w, OW, 100)));
  crop.setOutputSize(o.getIndex());
  crop.setOutputSize_Pixel96({OW, OH});
  // The lock and the ratio go together: the ratio comes from the named sides, not from the fitted
  // w and h, so rounding in the fit does not creep into it.
  crop.setFixesRatio(true);
  crop.setRatio(OW, OH);
  checkCropInPreview(visible, crop, true);
  // Comes last, because the values above were written on the base of 300; the crop now moves to
  // its kept or newly chosen resolution.
  updateCropByResolusion(keep, crop);
}

void Quirel_ExtendMode::changeToFlexible(Quirel_CropInfo& crop, bool removeCropView) {
  // A free crop starts at 1200 for film and 300 otherwise, whatever resolution it had before.
  const int resolution = isFilmMode() ? 1200 : 300;
  SRectDouble r = crop.getInputRect_Pixel96();
  if (isThumbnailMode() && removeCropView) {
    if (crop.getCropView()) {
      // The thumbnail is looked up through the crop and told first, while the crop still has its
      // view; then the crop lets the view go.
      if (Quirel_ThumbnailInfo* t = getThumbnailAtCrop(&crop)) t->removeThumbnailCrop();
      crop.removeCropView();
    }
    // Without its frame a thumbnail crop covers the whole visible preview, even if it had no view
    // to begin with. In other cases the old rectangle is kept.
    r = {{0, 0}, crop.getVisiblePreviewSize_Pixel96()};
  }
  // Number 0 marks a free size. Input, output and ratio are all taken from the same rectangle at
  // 100 percent, so they agree with one another.
  crop.setOutputSize(0);
  crop.setDestination(0);
  crop.setUnit(mUserLocaleUnits.unit);
  crop.setInputRect_Pixel96(r);
  crop.setResolution(resolution);
  crop.setMagnification(100);
  crop.setOutputSize_Pixel96(r.size);
  crop.setFixesRatio(false);
  crop.setRatio(r.size.width, r.size.height);
}

// Side 0 is the width, any other the height. The magnification is a whole percent and both output
// sides are worked out from it, so the result can fall short of the typed length: an input of 300
// by 200 with a width of 400 gives 133 percent, hence 399 by 266. Limits are not tested here;
// outputSizeTextFieldChange does that beforehand.
void Quirel_ExtendMode::updateCropByOutputWidthOrHeight(int side, double length, Quirel_CropInfo& crop) {
  const SSizeDouble in = crop.getInputSize_Pixel96();
  const double input = side == 0 ? in.width : in.height;
  if (!(input > 0)) return;
  const int m = static_cast<int>(std::floor(length * 100 / input));
  crop.setMagnification(m);
  crop.setOutputSize_Pixel96({in.width * m / 100, in.height * m / 100});
}

// ---- actions -----------------------------------------------------------------------------------

bool Quirel_ExtendMode::applyOutputSizeNumber(int value, bool allThumbnails) {
  if (!mTemplateCrop) return false;
  // The fit test: every selected thumbnail, else the focus crop or the template.
  bool fits = true;
  auto fitsCrop = [&](const Quirel_CropInfo& c) {
    return checkOutputSizeInPreview(value, c.getVisiblePreviewSize_Pixel96(), c.getRotation(), c.getPaperSize());
  };
  // One selected thumbnail that cannot hold the size refuses it for all, and this is settled
  // before any crop is changed.
  if (isThumbnailMode()) {
    for (const auto& c : mCropList)
      if (c->isSelected() && !fitsCrop(*c)) fits = false;
  } else {
    const Quirel_CropInfo* focus = getFocusCrop();
    fits = fitsCrop(focus ? *focus : *mTemplateCrop);
  }
  if (!fits) {
    showMessage(1465);
    setValueOfSelectedCrop(0);
    return false;
  }
  if (!mCropList.empty()) {
    for (const auto& c : mCropList) {
      if (!c->isSelected()) continue;
      if (value != 0) updateAutoToneByCropViewUpdate(*c, c.get());
      updateCropByOutputSize(value, *c, true);
    }
  } else if (Quirel_CropInfo* made = createCropWithView(fnd::Rect())) {
    // Without crops, one is made from the template. It is copied, selected and focused before the
    // size is applied, because the size is fitted to the crop's own values.
    copyCrop(*mTemplateCrop, *made, false);
    made->setSelect(true);
    setFocus(made);
    made->setLineStyle(1);
    updateCropByOutputSize(value, *made, true);
    if (value != 0) updateAutoToneByCropViewUpdate(*made, made);
    // A new frame whose colour mode is not always auto-toned needs a fresh preview scan instead of
    // a recalculation; this flag steers the choice below.
    if (!isAlwaysAutoTone(made->getColorMode())) mOriginalScan = true;
  }
  mFavorite = 0;
  mToneCurve = 0;
  setValueOfSelectedCrop(0);
  updatePreviewArea();
  updateMouseCursorRects();
  // The existing image is recalculated when no scan is needed. Otherwise a scan is requested,
  // provided there is a preview to renew, with the window locked beforehand.
  if (!mOriginalScan) {
    if (isThumbnailMode()) {
      if (allThumbnails)
        updateImageSetAllSelectByThumbnailPreview(1);
      else
        updateImageSetSelectByThumbnailPreview(1);
    } else {
      updateImageSetSelectByPreview(1);
    }
    setValueOfSelectedCrop(0);
  } else if (mHasPreview) {
    setEnabledMainWindow(false);
    // A request that did not go out gives the window back.
    if (!postPreviewWithScan(false, false, false, false, true, false, false, false, 0,
                             mScannerInfo ? mScannerInfo->thresholdValue() : 0))
      setEnabledMainWindow(true);
  }
  return true;
}

void Quirel_ExtendMode::outputSizeChange(const fnd::Notification&) {
  // Lowered before the work starts, since applyOutputSizeNumber raises it just for its own case
  // and reads it again at the end.
  mOriginalScan = false;
  const int value = mOutSizePopup ? mOutSizePopup->getRepresentedNumber() : 0;
  // Free size with no crop would change nothing, so no frame is made for it. The entry -1 is no
  // size at all but opens the list editor.
  if (mCropList.empty() && value == 0) return;
  if (value == -1) {
    outputSizeDialogOpen();
    return;
  }
  applyOutputSizeNumber(value, false);
}

void Quirel_ExtendMode::outputSizeDialogOpen() {
  mOriginalScan = false;
  if (!mTemplateCrop) return;
  const Quirel_CropInfo* focus = getFocusCrop();
  const int destination = (focus ? *focus : *mTemplateCrop).getDestination();
  std::vector<int> used = getUsedOutputSize();
  // From version 1300 on the dialog receives an empty list of sizes in use.
  if (ver(&Quirel_UIScannerInfo::isVer1300Later)) used.clear();
  auto dialog = std::make_unique<Quirel_OutputSizeDialog>(1, mSettingFilePath.value_or(std::string()), destination,
                                                           getDefaultOutputSizeName(), used, mUserLocaleUnits.unit,
                                                           mScannerInfo.get());
  dialog->createOutputSizeDialog();
  showModalDialog();
  dialog->showOutputSizeDialog();
  closeModalDialog();
  // Cancelling leaves crops and popup entries alone; just the displayed values are refreshed.
  if (!dialog->isOkClose()) {
    setValueOfSelectedCrop(0);
    return;
  }
  // The popup entries are renewed before a number is selected in them below, so a size just added
  // can be found.
  setMenuItem_OutputSizePopupBT();
  if (!mOutSizePopup) createOutputSizeObjects();
  // The advanced mode refreshes the thumbnails after deletions only.
  const OutputSizeListChange change =
      applyOutputSizeListChange(mCropList, dialog->getDeleteIndex(), dialog->getUpdateIndex(),
                                [this](int number, Quirel_CropInfo& crop) { updateCropByOutputSize(number, crop, true); });
  const bool changed = change.deleted;
  const bool changedUnselected = change.deletedUnselected;
  const int chosen = dialog->getLastIndex();
  // With -1 nothing was chosen for the crops. Thumbnails are then recalculated just after
  // deletions: all of them if an unselected crop was affected, else the selected ones.
  if (chosen == -1) {
    if (isThumbnailMode() && changed) {
      if (changedUnselected)
        updateImageSetAllSelectByThumbnailPreview(1);
      else
        updateImageSetSelectByThumbnailPreview(1);
    }
    if (mPreview) mPreview->updateDisplay();
    setValueOfSelectedCrop(0);
    return;
  }
  if (mOutSizePopup) mOutSizePopup->selectAtRepresentedNumber(chosen);
  // Passing on changedUnselected widens the refresh to all thumbnails, so that unselected crops
  // whose size was deleted are redrawn as well.
  applyOutputSizeNumber(chosen, changedUnselected);
}

// False means there was nothing to do, such as an unchanged entry or a missing field. True is
// returned for an accepted length and also for one refused with a message.
bool Quirel_ExtendMode::outputSizeTextFieldChange(int side) {
  if (!mTemplateCrop) return false;
  Quirel_CropInfo* focus = getFocusCrop();
  Quirel_CropInfo& crop = !mCropList.empty() && focus ? *focus : *mTemplateCrop;
  Quirel_NumberField* field = side == 0 ? (mOutSizeWTextF ? mOutSizeWTextF->getNumberTxtF() : nullptr)
                                        : (mOutSizeHTextF ? mOutSizeHTextF->getNumberTxtF() : nullptr);
  if (!field) return false;
  const int unit = mUnitPopup ? mUnitPopup->getRepresentedNumber() : crop.getUnit();
  const bool millimetres = unit == 1 && ver(&Quirel_UIScannerInfo::isVer1300Later);
  // The fallback of 300 keeps the pixel conversion further down from dividing by zero.
  const int resolution = crop.getResolution() > 0 ? crop.getResolution() : 300;
  const double current = side == 0 ? crop.getOutputWidth_Pixel96() : crop.getOutputHeight_Pixel96();
  int decimals = 2;
  double shown = 0;
  switch (unit) {
    case 2:
      decimals = 0;
      shown = convertResolution(current, mPlatenResolution, resolution);
      break;
    case 0:
      shown = pixelToInch(current, mPlatenResolution);
      break;
    default:
      decimals = millimetres ? 1 : 2;
      shown = pixelToCm(current, mPlatenResolution) * (millimetres ? 10 : 1);
      break;
  }
  // Typed and current values are compared as text, both rounded down to the decimals shown. A true
  // length of 10.567 appears as 10.56, and leaving the field untouched must not shrink the crop to
  // that.
  const std::string typed = roundDownForString(field->doubleValue(), decimals);
  field->setStringValue(typed);
  if (typed == roundDownForString(shown, decimals)) return false;
  const double value = std::strtod(typed.c_str(), nullptr);
  double length = 0;
  switch (unit) {
    case 2:
      // The inverse of the conversion used for display: 600 pixels at a resolution of 300 on a
      // platen of 100 make a length of 200.
      length = value * mPlatenResolution / resolution;
      break;
    case 0:
      length = inchToPixel(value, mPlatenResolution);
      break;
    default:
      length = cmToPixel(millimetres ? value / 10 : value, mPlatenResolution);
      break;
  }
  // The limits are tested first, because the update itself would take any length. Either way the
  // fields are refreshed afterwards, so a refused entry does not remain as typed.
  const bool allowed = side == 0 ? checkOutputWidth(crop, length) : checkOutputHeight(crop, length);
  if (allowed) {
    updateCropByOutputWidthOrHeight(side, length, crop);
    mFavorite = 0;
  } else {
    showMessage(1110);
  }
  setValueOfSelectedCrop(0);
  return true;
}

void Quirel_ExtendMode::outputWidthChange(const fnd::Notification&) { outputSizeTextFieldChange(0); }
void Quirel_ExtendMode::outputHeightChange(const fnd::Notification&) { outputSizeTextFieldChange(1); }

// The value is tested against the focus crop, or the template when there are no crops. True covers
// both an accepted and a refused value; false means no selected crop differed from it.
bool Quirel_ExtendMode::typedMagnificationChange() {
  if (!mTemplateCrop || !mMagnification) return false;
  const int value = mMagnification->getNumberTxtF()->intValue();
  Quirel_CropInfo* focus = getFocusCrop();
  const Quirel_CropInfo& check = !mCropList.empty() && focus ? *focus : *mTemplateCrop;
  if (!checkMagnification(value, check)) {
    showMessage(1115, getMaxMagnification(check.getResolution()));
    setValueOfSelectedCrop(0);
    return true;
  }
  if (mCropList.empty()) {
    if (mTemplateCrop->getMagnification() == value) return false;
    updateCropByMagnification(value, *mTemplateCrop);
  } else {
    bool differs = false;
    for (const auto& c : mCropList)
      if (c->isSelected() && c->getMagnification() != value) differs = true;
    if (!differs) return false;
    const bool clamp = ver(&Quirel_UIScannerInfo::isVer1700Later);
    for (const auto& c : mCropList) {
      // Crops with a named size are passed over, since their magnification follows from the size
      // and the frame.
      if (!c->isSelected() || c->getOutputSize() != 0) continue;
      if (checkMagnification(value, *c)) {
        updateCropByMagnification(value, *c);
      } else if (clamp) {
        // Each crop has its own limit, so a value fit for the focus crop may be too high for
        // another. With a limit of 19200, typing 5000 suits a crop at 300, while one at 600 is
        // held to 3200. Before version 1700 such a crop keeps its old value.
        const int maximum = getMaxMagnification(c->getResolution());
        if (maximum < value) updateCropByMagnification(maximum, *c);
      }
    }
  }
  mFavorite = 0;
  setValueOfSelectedCrop(0);
  return true;
}

void Quirel_ExtendMode::magnificationChange(const fnd::Notification&) { typedMagnificationChange(); }

// The stepper applies its value like the typed entry, but without looking for a difference first,
// and a crop whose limit is exceeded is left unchanged in all versions.
void Quirel_ExtendMode::magnificationChangeByStepper(const fnd::Notification&) {
  if (!mTemplateCrop || !mMagnification) return;
  const int value = mMagnification->getStepper()->intValue();
  Quirel_CropInfo* focus = getFocusCrop();
  const Quirel_CropInfo& check = !mCropList.empty() && focus ? *focus : *mTemplateCrop;
  if (!checkMagnification(value, check)) {
    showMessage(1115, getMaxMagnification(check.getResolution()));
    setValueOfSelectedCrop(0);
    return;
  }
  if (mCropList.empty()) {
    updateCropByMagnification(value, *mTemplateCrop);
  } else {
    for (const auto& c : mCropList)
      if (c->isSelected() && c->getOutputSize() == 0 && checkMagnification(value, *c)) updateCropByMagnification(value, *c);
  }
  mFavorite = 0;
  setValueOfSelectedCrop(0);
}

void Quirel_ExtendMode::directionChange(const fnd::Notification&) {
  for (const auto& c : mCropList) {
    // Direction has a meaning just for named sizes, so free crops are skipped. With nothing
    // selected, the calls below still refresh the display.
    if (!c->isSelected() || c->getOutputSize() == 0) continue;
    updateAutoToneByCropViewUpdate(*c, c.get());
    updateCropByDirection(*c);
  }
  mFavorite = 0;
  mToneCurve = 0;
  setValueOfSelectedCrop(0);
  updatePreviewArea();
  updateMouseCursorRects();
  // Recalculated after all selected crops have been turned; the values are then shown once more,
  // as the new image may have changed them.
  recomputeSelectedPreview();
  setValueOfSelectedCrop(0);
}
