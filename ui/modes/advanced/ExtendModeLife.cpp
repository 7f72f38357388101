// The advanced mode's part in the main window's life: the tab's layout when it shows, the
// preview at start, leaving for the basic or multi-scan tab, the close; and the few shared
// steps these need (the input source told to the scan module, clearing the preview, the feeder
// layout of the input box, the information panel of the toolbar).

#include "kit/Window.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/ThresholdDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneCurveDialog.h"
#include "ui/base/PostNotification.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_NextThumbnailButton.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/controls/ToolView.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"

namespace {

// Missing preferences count as 0, the setting under which didShowWindow starts a preview and
// willCloseWindow clears it.
int extPrevStart(const Quirel_PreferenceInfo* preferences) { return preferences ? preferences->getPrevStart() : 0; }

SSizeDouble extSwapped(SSizeDouble size, bool swap) {
  return swap ? SSizeDouble{size.height, size.width} : size;
}

}  // namespace

// ---- The input source ------------------------------------------------------------------------

int Quirel_ExtendMode::inputSourceForImageSource(int imageSource) {
  // Indexed by the image source: 1 gives 3, 5 gives 1, 6 gives 2. A number outside 0 to 6 falls
  // back to 0, the same answer as image source 0, so the lookup stays inside the table.
  static constexpr int kTable[] = {0, 3, 4, 5, 6, 1, 2};
  return imageSource >= 0 && imageSource < 7 ? kTable[imageSource] : 0;
}

int Quirel_ExtendMode::getInputSourceForPostToSM() const { return inputSourceForImageSource(mImageSource); }

// The scan module gets the translated number from the table, not mImageSource itself, so both
// numberings have to be kept in step there.
void Quirel_ExtendMode::inputSourceChangePostToSM() {
  Quirel_PostNotification(mCenter).postExternalNotificationName(
      "changeInputSourcePost", outwardObject(),
      fnd::makeShared(fnd::Dictionary{{"InputSource", getInputSourceForPostToSM()}}));
}

// ---- The feeder layout ------------------------------------------------------------------------

void Quirel_ExtendMode::setADFControl(bool adfLayout, int orientation) {
  const bool newer = ver(&Quirel_UIScannerInfo::isVer1300Later);
  auto show = [](kit::View* view, bool shown) {
    if (view) view->setHidden(!shown);
  };
  // The orientation row and its button picture are refreshed on each call, outside the layout test
  // below, because the direction can change while the feeder layout stays.
  if (adfLayout) {
    show(mOrientationView.get(), true);
    if (mOrientationBtn) mOrientationBtn->changeImage(orientation != 0);
  } else {
    show(mOrientationView.get(), false);
  }
  // mADFLayout remembers the layout applied last, so showing and hiding runs just on a real
  // switch. It is stored at the end of the block, once the controls agree with it.
  if (mADFLayout != adfLayout) {
    show(mPaperSizeView.get(), true);
    show(mOutputSizeView.get(), !adfLayout);
    // Entering the feeder layout hides the film size; leaving it does not show it again in this
    // block.
    if (adfLayout) show(mFilmSizeView.get(), false);
    // From version 1300 on the feeder layout takes away the zoom and preview buttons; older
    // scanners lose the output width and height row instead.
    if (newer) {
      if (mZoomBtn) mZoomBtn->setHidden(adfLayout);
      if (mPrevBtn) mPrevBtn->setHidden(adfLayout);
    } else {
      show(mOutputWHView.get(), !adfLayout);
    }
    if (mPreview) {
      if (adfLayout) mPreview->setHidden(false);
      // The newer title follows the layout asked for, the older one follows the current feeder and
      // film modes.
      if (newer)
        mPreview->changeTitle(adfLayout, false);
      else
        mPreview->changeTitle(isADFMode(), isFilmMode());
      mPreview->setHiddenTitle(!adfLayout);
    }
    mADFLayout = adfLayout;
  }
  setFrameExtendItem();
  // Cleared even when the layout stayed: the feeder shows no preview, so nothing is lost.
  const ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
  // Without a record for the image source, paper size 0 is looked up.
  const SSizeDouble size = getPaperSizeWH_Pixel96(record ? record->paperSize : 0);
  // The swap reads mADFDirection, not the orientation argument, so a caller that turns the page
  // must store the new direction first. With direction 1 a paper of 800 by 1000 is reset as 1000
  // by 800.
  resetPreview(extSwapped(size, isADFMode() && mADFDirection == 1), true, false);
}

// ---- Clearing the preview ---------------------------------------------------------------------

bool Quirel_ExtendMode::clearPreviewWithMessageID(int message, bool clearColorSetting) {
  // Message -1 means do not ask. Any other message is shown first, and the answer 0 cancels before
  // anything has been touched.
  if (message != -1 && showMessage(message) == 0) return false;
  // The histogram's picking tool must be stopped while mToolMode still says 3; after the reset
  // below this test could no longer recognise it.
  if (mToolMode == 3 && mHistogramDialog) mHistogramDialog->spoitToolStop();
  mToolMode = 0;
  mZoomScan = false;
  const ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
  const SSizeDouble paper = getPaperSizeWH_Pixel96(record ? record->paperSize : 0);
  if (!mTemplateCrop) return false;
  Quirel_CropInfo& templ = *mTemplateCrop;

  // Three ways follow: film and thumbnails fold the focus crop into the template and drop every
  // frame, while the plain preview lets the preference decide which frames survive.
  if (isFilmMode()) {
    Quirel_CropInfo* focus = getFocusCrop();
    // The size number is read before the copy and the removal below, then handed to the template
    // as its temporary output size. The focus pointer must not be used once the list is emptied.
    const int focusSize = focus ? focus->getOutputSize() : 0;
    copyCropFromFocusToTemplate();
    updateCropByMagnification(100, templ);
    templ.setExposure(false);
    templ.setExposureValue(100);
    if (focus) templ.setTempOutputSize(focusSize);
    // Reset before the crops go, so that mClickCrop cannot keep pointing at a crop the list has
    // released.
    mClickCrop = nullptr;
    if (isThumbnailMode())
      removeThumbnails();
    else
      mCropList.clear();
    resetPreview(paper, true, false);
  } else if (isThumbnailMode()) {
    copyCropFromFocusToTemplate();
    updateCropByMagnification(100, templ);
    mClickCrop = nullptr;
    removeThumbnails();
    resetPreview(paper, true, false);
  } else {
    // Multi crop ends here: its own frames are left out, the others are shown again and kept. A
    // second list is filled because erasing from mCropList inside the loop would upset the
    // iteration.
    if (mMultiCrop) {
      updateCropsByEndMultiCrop();
      CropList kept;
      for (const auto& crop : mCropList) {
        if (crop->isMultiCrop()) continue;
        if (CropFrameViewLink* view = crop->getCropView()) view->setHidden(false);
        kept.push_back(crop);
      }
      mCropList = std::move(kept);
      mMultiCrop = false;
    }
    resetPreview(paper, true, false);
    // The feeder falls back to direction 0 and binding 0, with the button picture to match. The
    // template then covers the whole unturned paper, input and output alike.
    if (isADFMode()) {
      mADFDirection = 0;
      mADFBinding = 0;
      if (mOrientationBtn) mOrientationBtn->changeImage(false);
      templ.setInputSize_Pixel96(paper.width, paper.height);
      templ.setOutputSize_Pixel96(paper);
    }
    // Releases the template from a fixed size: the ratio is taken from its present input size, the
    // lock is removed and the magnification returns to 100.
    auto templateToFreeSize = [&] {
      templ.setRatio(templ.getInputSize_Pixel96());
      templ.setFixesRatio(false);
      updateCropByMagnification(100, templ);
    };
    // The preference picks what stays: 2 moves the focus crop into the template and removes the
    // frames, 1 keeps all frames and shows them, and other values keep at most the focus crop.
    const int afterPreview = mPreferenceInfo ? mPreferenceInfo->getCropAfterPrev() : 0;
    if (afterPreview == 2) {
      copyCropFromFocusToTemplate();
      templateToFreeSize();
      mClickCrop = nullptr;
      mCropList.clear();
    } else if (afterPreview == 1) {
      for (const auto& crop : mCropList)
        if (CropFrameViewLink* view = crop->getCropView()) view->setHidden(false);
    } else if (!mCropList.empty()) {
      // Searched from the back, so the last focused crop wins. The shared pointer keeps that crop
      // alive after the list is cleared, which the copying below depends on.
      std::shared_ptr<Quirel_CropInfo> kept;
      for (auto it = mCropList.rbegin(); it != mCropList.rend() && !kept; ++it)
        if ((*it)->isFocus()) kept = *it;
      mClickCrop = nullptr;
      mCropList.clear();
      if (kept && kept->getOutputSize() != 0) {
        // A crop with a named output size returns as a new frame. The old values are copied first,
        // because updateCropByOutputSize works from the rectangle, rotation and paper size it
        // finds in the crop.
        if (Quirel_CropInfo* crop = createCropWithView(fnd::Rect())) {
          copyCrop(*kept, *crop, true);
          updateCropByOutputSize(kept->getOutputSize(), *crop, true);
          crop->setSelect(true);
          setFocus(crop);
          crop->setLineStyle(1);
        }
      } else {
        // A crop of free size gets no new frame; its values go into the template, which is then
        // made free. Without a focused crop the template keeps its own values.
        if (kept) copyCrop(*kept, templ, true);
        updateCropByResolusion(templ.getResolution(), templ);
        templateToFreeSize();
      }
    } else {
      templateToFreeSize();
    }
  }

  // Clearing the colour settings reaches the template and the crops still in the list; otherwise
  // the template alone is updated. The list must be final by now, or a crop would be missed or
  // treated needlessly.
  if (clearColorSetting) {
    updateAutoToneByClearPreview(templ);
    for (const auto& crop : mCropList) updateAutoToneByClearPreview(*crop);
  } else {
    updateAutoToneByPreviewUpdate(templ);
  }
  // The toolbar is given the number of crops, so this has to follow the changes to the list above.
  setHiddenToolbar(mScanMode, static_cast<int>(mCropList.size()));
  setEnabledToolbar();
  mFavorite = 0;
  setMenuItem_FavoritePopupBT();
  mToneCurve = 0;
  updateMouseCursorRects();
  setValueOfSelectedCrop(0);
  return true;
}

// ---- The tab ----------------------------------------------------------------------------------

void Quirel_ExtendMode::showTab() {
  // The focus crop, or else the template, is the source of truth when the tab appears. Its paper
  // size and colour mode are written into the image source's record first, since setADFControl
  // further down reads the paper size from there.
  Quirel_CropInfo* crop = getFocusCrop();
  if (!crop) crop = mTemplateCrop.get();
  int colorMode = getCurrentColorMode();
  if (crop) {
    if (ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource)) {
      record->paperSize = crop->getPaperSize();
      record->colorMode[colorModeSlot(mImageSource)] = crop->getColorMode();
    }
    colorMode = crop->getColorMode();
  }
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  const fnd::Rect content = window && window->contentView() ? window->contentView()->frame() : fnd::Rect();
  const double top = content.origin.y + content.size.height;
  if (mToolbar && mToolbar->getToolbarView()) {
    Quirel_CTRLS_TOOLView* tools = mToolbar->getToolbarView();
    fnd::Rect frame = tools->getToolViewRect();
    // The toolbar is hung from the top of the content area. With the top at 600 it starts at 540
    // and is 55 high, so it ends at 595, five below the edge.
    frame.size.height = 55;
    frame.origin.y = top - 60;
    tools->setToolViewRect(frame);
    mToolbar->setToolViewWidth(frame.size.width);
  }
  if (mPreviewFrame) {
    const fnd::Rect frame = mPreviewFrame->getFrameViewRect();
    // The preview frame keeps its origin and width and fills the height left over. With the top at
    // 600 and an origin of 20 it is 515 high and ends at 535, five below the toolbar's 540.
    mPreviewFrame->setFrameViewRect(frame.origin.x, frame.origin.y, frame.size.width,
                                    top - (55 + 10 + frame.origin.y));
  }
  setHiddenToolbar(mScanMode, static_cast<int>(mCropList.size()));
  setEnabledToolbar();
  // This also resets the preview, even if the feeder layout was already in place, so it comes
  // before the titles and visibility are set below.
  if (isADFMode()) setADFControl(true, mADFDirection);
  setFrameExtendItem();
  setMenuItem_FavoritePopupBT();
  setMenuItem_OutputSizePopupBT();
  setMenuItem_ToneCurvePopupBT(colorMode);
  if (mPreviewFrame) mPreviewFrame->setHidden(false);
  if (mPreview) {
    mPreview->changeTitle(isADFMode(), isFilmMode());
    mPreview->setHiddenTitle(!isADFMode());
    mPreview->setHidden(isThumbnailMode());
  }
  // The button appears just while a single thumbnail mode preview is zoomed: both conditions must
  // hold.
  if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(!(isThumbnailMode() && mZoomScan));
  updatePreviewArea();
  setDisableControlInTabview();
  setEnabledToolTips();
  setValueOfSelectedCrop(0);
}

void Quirel_ExtendMode::didShowTabView() {
  setFrameExtendItem();
  setValueOfSelectedCrop(0);
}

// ---- The window shown -------------------------------------------------------------------------

void Quirel_ExtendMode::willShowWindow() {
  showTab();
  // Setting 1 repeats an existing preview when the window comes up; setting 0 is served later, by
  // didShowWindow.
  if (extPrevStart(mPreferenceInfo.get()) != 1 || !mHasPreview) return;
  // The qualified call runs the base version whatever this class overrides. The window is locked
  // before the request goes out, so no input slips in between.
  Quirel_BaseScanMode::setEnabledMainWindow(false);
  const bool thumbnails = isThumbnailMode();
  const int templateMode = mTemplateCrop ? mTemplateCrop->getColorMode() : 0;
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  // A request that did not go out gives the window back.
  if (!postPreviewWithScan(false, thumbnails ? false : mZoomScan, !thumbnails, true, !isAlwaysAutoTone(templateMode),
                           true, false, false, 0, threshold))
    Quirel_BaseScanMode::setEnabledMainWindow(true);
}

void Quirel_ExtendMode::didShowWindow(bool current) {
  showImageDialogs(getCurrentColorMode());
  // The three version strings are filled in before the dialog is shown, and just while it is
  // hidden; a dialog already open is left as it is.
  if (mInfoDialog && mInfoDialog->isHidden()) {
    mInfoDialog->setLLDVersionStr(mLLDversionStr ? mLLDversionStr->c_str() : nullptr);
    mInfoDialog->setInterfaceStr(mInterfaceStr ? mInterfaceStr->c_str() : nullptr);
    mInfoDialog->setDriverVersionStr(mDriverVersionStr ? mDriverVersionStr->c_str() : nullptr);
    mInfoDialog->setHidden(false);
    mInfoDialog->setHasOpened(true);
    mInfoDialog->showScanInfoDialog();
  }
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  if (window) window->makeKeyWindow();
  const bool start = current && extPrevStart(mPreferenceInfo.get()) == 0;
  const fnd::Notification none{"", nullptr};
  // The automatic start is skipped for the feeder unless thumbnails are on; that case goes on to
  // the plain refresh at the end.
  if (start && (isThumbnailMode() || !isADFMode())) {
    previewStart(none);
    setEnabledToolbar();
    setValueOfSelectedCrop(0);
    return;
  }
  // With no automatic start the old frames come back. During a zoomed scan the unfocused ones stay
  // hidden, otherwise all views are shown.
  if (!start && !isThumbnailMode()) {
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
      if (CropFrameViewLink* view = (*it)->getCropView()) view->setHidden(mZoomScan && !(*it)->isFocus());
  }
  setEnabledToolbar();
  setValueOfSelectedCrop(0);
  if (window) window->display();
}

// ---- Leaving the tab --------------------------------------------------------------------------

void Quirel_ExtendMode::setDisabledAllTextField() {
  // Used on the way to the basic tab, and to the multi-scan tab from version 1500 on. Controls
  // that do not exist are skipped.
  if (mInSizeWTextF) mInSizeWTextF->setEnabled(false);
  if (mInSizeHTextF) mInSizeHTextF->setEnabled(false);
  if (mResComboBox) mResComboBox->setEnabled(false);
  if (mOutSizeWTextF) mOutSizeWTextF->setEnabled(false);
  if (mOutSizeHTextF) mOutSizeHTextF->setEnabled(false);
  if (mMagnification) mMagnification->setEnabled(false);
  if (mExposureField) mExposureField->setEnabled(false);
}

// Leaving for the basic tab discards the crops and the image without asking, then restores the
// default settings. The answer is true in every case, so this step never holds up the change.
bool Quirel_ExtendMode::willChangeToStandardMode() {
  setDisabledAllTextField();
  mClickCrop = nullptr;
  if (isThumbnailMode()) {
    removeThumbnails();
    if (mPreview) mPreview->removeImage();
  } else {
    mCropList.clear();
    if (mPreview) {
      mPreview->removeImage();
      // Hidden in this branch alone, as showTab already hides the preview in thumbnail mode.
      mPreview->setHidden(true);
    }
  }
  closeModelessDialogs(false);
  setDefaultSetting(nullptr);
  return true;
}

// From version 1500 on, the preview is cleared and the defaults of film, feeder or platen are
// restored. Older scanners keep crops and image; outside thumbnail mode just the tool and the zoom
// are undone. Both ways end by hiding the preview and closing the modeless dialogs.
bool Quirel_ExtendMode::willChangeToMultiScanMode() {
  if (ver(&Quirel_UIScannerInfo::isVer1500Later)) {
    clearPreviewWithMessageID(-1, true);
    if (isFilmMode()) {
      const bool v16 = ver(&Quirel_UIScannerInfo::isVer1600Later);
      setDefaultSettingAtFilmWithResetColorFilm(v16, v16);
    } else if (isADFMode()) {
      setDefaultSettingAtADF();
    } else {
      setDefaultSettingAtPlaten();
    }
    setDisabledAllTextField();
  } else if (!isThumbnailMode()) {
    if (mToolMode == 3 && mHistogramDialog && mHistogramDialog->isVisible()) mHistogramDialog->spoitToolStop();
    if (mZoomRate != 0) {
      mZoomRate = 0;
      // Resize first: the transform is calculated from the image view's size, which must already
      // be that of zoom step 0.
      resizePreviewSize(getSZoomRate(0));
      if (mPreview)
        mPreview->setTransform(makeTransform(getSRotationRate(mRotation), mMirror,
                                             mPreview->getImageViewRect().size),
                               mRotation);
    }
    mToolMode = 0;
  }
  if (mPreview) mPreview->setHidden(true);
  if (mPreviewFrame) mPreviewFrame->setHidden(true);
  closeModelessDialogs(false);
  return true;
}

void Quirel_ExtendMode::didChangeToMultiScanMode() {
  // On the newer path clearPreviewWithMessageID has already lowered the flag for a plain preview,
  // so this acts where multi crop outlived the change.
  if (mMultiCrop) toolMultiCropButtonClick(fnd::Notification{"", nullptr});
}

// ---- The close --------------------------------------------------------------------------------

void Quirel_ExtendMode::willCloseWindow() {
  // Ended before the clearing below, which then finds the flag down and does not run
  // updateCropsByEndMultiCrop a second time.
  if (mMultiCrop) {
    updateCropsByEndMultiCrop();
    mMultiCrop = false;
  }
  const int prevStart = extPrevStart(mPreferenceInfo.get());
  // Settings 0 and 2 do not carry the preview over to the next opening. It is cleared without a
  // question and the colour settings are kept.
  if (prevStart == 0 || prevStart == 2) {
    clearPreviewWithMessageID(-1, false);
  } else if (isThumbnailMode() && !mHasPreview && mHasNonThumPreview) {
    Quirel_PostNotification(mCenter).postExternalNotificationName("Clear_Preview", outwardObject(), nullptr);
    mHasPreview = false;
    mHasNonThumPreview = false;
  }
  // First half of closing: these four dialogs are told beforehand. closeWindow then closes them,
  // along with the information, tone curve and final review dialogs.
  if (mThresholdDialog && mThresholdDialog->isVisible()) mThresholdDialog->willCloseDlg();
  if (mToneBCDialog && mToneBCDialog->isVisible()) mToneBCDialog->willCloseDlg();
  if (mHistogramDialog && mHistogramDialog->isVisible()) mHistogramDialog->willCloseDlg();
  if (mColorBalanceDialog && mColorBalanceDialog->isVisible()) mColorBalanceDialog->willCloseDlg();
}

void Quirel_ExtendMode::closeWindow() {
  if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
  if (mToneCurveDialog && mToneCurveDialog->isVisible()) mToneCurveDialog->close();
  if (mThresholdDialog && mThresholdDialog->isVisible()) mThresholdDialog->close();
  if (mFinalReviewDialog && mFinalReviewDialog->isVisible()) mFinalReviewDialog->close();
  if (mToneBCDialog && mToneBCDialog->isVisible()) mToneBCDialog->close();
  if (mHistogramDialog && mHistogramDialog->isVisible()) mHistogramDialog->close();
  if (mColorBalanceDialog && mColorBalanceDialog->isVisible()) mColorBalanceDialog->closeColorBalanceDialog();
}
