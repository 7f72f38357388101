// The advanced mode's road to a request: zoom in and out, the platen and film preview starts,
// the scan start with its checks and questions, the scan retry from the scan module's thread,
// and selecting and deleting frames.

#include <cstdio>
#include <mutex>

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_ZoomButton.h"
#include "ui/controls/MainWindow.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/windows/BookCorrectDialog.h"
#include "ui/windows/CheckBoxDialog.h"
#include "ui/windows/MessageThreadHop.h"

namespace {

// A limit as the message shows it: formatted without a fixed buffer, cut to 15 characters.
std::string extLimitText(const char* format, double value, bool integer) {
  // The first call only measures the text; a negative result means a formatting error and leads to
  // an empty string. The format must match the flag: an int conversion when integer is true, a
  // double conversion otherwise.
  const int length = integer ? std::snprintf(nullptr, 0, format, static_cast<int>(value))
                             : std::snprintf(nullptr, 0, format, value);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) {
    if (integer)
      std::snprintf(text.data(), text.size() + 1, format, static_cast<int>(value));
    else
      std::snprintf(text.data(), text.size() + 1, format, value);
  }
  // A value of 1e20 with "%.1f" gives 23 characters, of which the first 15 are kept.
  if (text.size() > 15) text.resize(15);
  return text;
}

// Tells scanStart to use the _48 limits instead of the _24 ones, and to ask the bit depth
// questions.
bool extIs16Bit(int colorMode) { return colorMode == 2 || colorMode == 4; }

fnd::Value extCropListValue(const CropList& list) {
  fnd::Array array;
  for (const auto& crop : list) array.push_back(fnd::Value::object(crop));
  return fnd::Value(std::move(array));
}

}  // namespace

// Returns true when the work may go on. The flag is the caller's "ask again" switch: it is cleared
// only when the user accepts with the box ticked, so a tick followed by cancel has no effect.
bool Quirel_ExtendMode::askQuestion(const char* key, int table, bool& flag) {
  showModalDialog();
  std::unique_ptr<Quirel_CheckBoxDialog> question =
      Quirel_CheckBoxDialog::initWithLStringKey(key, table, Quirel_CheckBoxDialog::kFocusCancel);
  // A question that could not be created counts as cancelled.
  const int answer = question ? question->runModal() : 0;
  // The tick has to be read before the dialog is released on the next line.
  const bool ticked = question && question->isChecked();
  question.reset();
  closeModalDialog();
  if (answer == 0) return false;
  if (ticked) flag = false;
  return true;
}

SSizeDouble Quirel_ExtendMode::currentPaperSize_Pixel96() {
  return getPaperSizeWH_Pixel96(getSelectedPaperSize());
}

// ---- zoom ------------------------------------------------------------------------------------

void Quirel_ExtendMode::zoomScanStart(const fnd::Notification&) {
  Quirel_CropInfo* focus = getFocusCrop();
  if (!mHasPreview || !focus) return;
  if (isThumbnailMode())
    zoomScanForThumbnail();
  else
    zoomScanForPlaten(*focus);
}

void Quirel_ExtendMode::zoomScanForThumbnail() {
  zoomThumbnail();
  // mZoomScan is read after zoomThumbnail, so it tells the new state. When zoom is on, thumbnails
  // outside it lose their selection.
  if (mZoomScan) {
    for (const auto& t : mThumbnailList)
      if (t && !t->isZoom()) t->setSelected(false);
  }
  setValueOfSelectedCrop(0);
}

// One method serves both directions, and mZoomScan on entry decides which. Window, button and tool
// are shut off first; if the request at the end is not sent, requestNotSent turns the controls
// back on.
void Quirel_ExtendMode::zoomScanForPlaten(Quirel_CropInfo& crop) {
  if (!windowEnabled() || hasDisabledOverlay()) return;
  setEnabledMainWindow(false);
  if (mZoomBtn) mZoomBtn->setEnabled(false);
  stopSpoitTool();

  // The old state is remembered because mZoomScan changes below, while the choice of request at
  // the end still depends on it.
  const bool zoomedOut = mZoomScan;
  // The unzoomed picture has to be copied before removeImage on the next line, or zooming out
  // would have nothing to put back.
  if (!mZoomScan && mPreview) mTempImage = mPreview->getImageView()->getPreviewImage();
  if (mPreview) mPreview->removeImage();
  // Pointer, key and tool state left from the earlier view is cleared, so a half finished drag
  // does not carry over into the new scale.
  mZoomRate = 0;
  mMouseStart = {0, 0};
  mClickCrop = nullptr;
  mCommndKey = false;
  mOptionKey = false;
  mOnlyClick = false;
  mToolMode = 0;
  mSpoitMode = -1;

  SSizeDouble paper = currentPaperSize_Pixel96();
  // The paper size is given unturned, so its sides are swapped for a quarter turn.
  if (mRotation == 1 || mRotation == 3) paper = {paper.height, paper.width};
  updateAutoToneByZoomScan(crop);

  const void* self = selfIdentity();
  if (zoomedOut) {
    // On the way out the crops are announced before updateCropByResetZoomScan changes them, with
    // ZoomRetain 0. On the way in they are announced after updateCropByZoomScan, with ZoomRetain
    // 1.
    mCenter.post("retainSettingFromExtPost", self, std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"Mode", 1LL}, {"CropList", extCropListValue(mCropList)}, {"ZoomRetain", 0LL}}));
    mZoomScan = false;
    // Its rectangle is not needed: the kept picture always goes back whole (the base answers
    // the zero rectangle), and the preview places it itself.
    updateCropByResetZoomScan(crop, paper.width, paper.height);
    // The unzoomed picture comes back, and the kept copy is dropped.
    if (mPreview && mTempImage) mPreview->setImage(*mTempImage);
    mTempImage.reset();
    for (const auto& c : mCropList)
      if (c.get() != &crop && c->getCropView()) c->getCropView()->setHidden(false);
    if (mZoomBtn) mZoomBtn->setState(0);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({paper.width, paper.height});
    setValueOfSelectedCrop(0);
  } else {
    mZoomScan = true;
    updateCropByZoomScan(crop);
    // Only the zoomed frame stays visible. The others stay in the list and are shown again on
    // zooming out.
    for (const auto& c : mCropList)
      if (c.get() != &crop && c->getCropView()) c->getCropView()->setHidden(true);
    mCenter.post("retainSettingFromExtPost", self, std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"Mode", 1LL}, {"CropList", extCropListValue(mCropList)}, {"ZoomRetain", 1LL}}));
    if (mZoomBtn) mZoomBtn->setState(1);
    const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({visible.width, visible.height});
    setEnabledAllControl(false);
  }
  updatePreviewArea();
  updateMouseCursorRects();
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  // The direction changes only the first two flags of the request; the threshold is 0 when there
  // is no scanner information.
  const bool sent = zoomedOut ? postPreviewWithScan(false, false, true, true, true, false, false, false, 0, threshold)
                              : postPreviewWithScan(true, true, true, true, true, false, false, false, 0, threshold);
  if (!sent) requestNotSent();
}

// ---- preview ---------------------------------------------------------------------------------

void Quirel_ExtendMode::previewStart(const fnd::Notification&) {
  mDoublePreview = false;
  if (isFilmMode())
    filmPreviewStart();
  else
    platenPreviewStart();
}

// This is a notice, not a question: the preview goes on whatever the dialog returns. A tick clears
// mBookCorrectMsg, which keeps platenPreviewStart from showing it again.
void Quirel_ExtendMode::showBookCorrectNotice() {
  std::unique_ptr<Quirel_BookCorrectDialog> notice = Quirel_BookCorrectDialog::initWithSetting(mScannerInfo.get());
  showModalDialog();
  if (notice) notice->runModal();
  closeModalDialog();
  if (notice && notice->isChecked()) mBookCorrectMsg = false;
}

void Quirel_ExtendMode::platenPreviewStart() {
  if (!mTemplateCrop) return;
  Quirel_CropInfo* focus = getFocusCrop();
  // The focused frame's setting decides, and the template's only when no frame has the focus.
  if ((focus ? focus : mTemplateCrop.get())->getBookCorrect() != 0 && mBookCorrectMsg) showBookCorrectNotice();
  stopSpoitTool();
  mToolMode = 0;
  // Taken before the steps below, which can remove the focused frame.
  const int threshold = getForcusThreshold();
  mTemplateCrop->setTempOutputSize(0);

  if (isThumbnailMode()) {
    // The focused frame's settings are saved into the template before removeThumbnails runs
    // further down.
    copyCropFromFocusToTemplate();
    focus = getFocusCrop();
    if (mHasPreview && focus) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
    updateCropByMagnification(100, *mTemplateCrop);
    mTemplateCrop->setFixesRatio(false);
    if (mHasPreview) {
      // mClickCrop is a plain pointer that keeps nothing alive, so it is cleared before the
      // thumbnails are removed.
      mClickCrop = nullptr;
      removeThumbnails();
    }
    resetPreview(getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()), true, true);
  } else {
    // Multi crop and zoom are both ended before resetPreview, so the new preview starts from the
    // ordinary frame state.
    if (mMultiCrop) updateCropsByEndMultiCrop();
    if (mZoomScan) {
      mZoomScan = false;
      if ((focus = getFocusCrop())) {
        const SSizeDouble v = mTemplateCrop->getVisiblePreviewSize_Pixel96();
        updateCropByResetZoomScan(*focus, v.width, v.height);
      }
    }
    resetPreview(currentPaperSize_Pixel96(), true, true);
    const int cropAfterPreview = mPreferenceInfo ? mPreferenceInfo->getCropAfterPrev() : 0;
    // Setting 1 keeps all frames but hides their views, 2 moves the focused frame's settings into
    // the template and empties the list, and other values keep the focused frame alone.
    if (cropAfterPreview == 1) {
      for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (CropFrameViewLink* view = (*it)->getCropView()) view->setHidden(true);
    } else if (cropAfterPreview == 2) {
      copyCropFromFocusToTemplate();
      updateCropByMagnification(100, *mTemplateCrop);
      mTemplateCrop->setFixesRatio(false);
      mClickCrop = nullptr;
      mCropList.clear();
    } else {
      keepFocusCropForPreview();
    }
  }
  // Done once the list is settled, so the template and the frames that remain are all brought up
  // to date, and no removed one is.
  updateAutoToneByPreviewUpdate(*mTemplateCrop);
  for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) updateAutoToneByPreviewUpdate(**it);

  mScanLoop = true;
  updatePreviewArea();
  mFavorite = 0;
  setMenuItem_FavoritePopupBT();
  mToneCurve = 0;
  setValueOfSelectedCrop(0);
  setEnabledAllControl(false);
  // The loop flag and the disabled controls are set before the request goes out; requestNotSent
  // undoes both when it fails.
  if (!postPreviewWithScan(true, false, false, true, false, false, true, false, 0, threshold)) requestNotSent();
}

void Quirel_ExtendMode::keepFocusCropForPreview() {
  if (!mCropList.empty()) {
    // The focused frame's settings go into the template only when the template's colour mode is
    // not one with permanent auto tone. With no frames at all, the opposite happens and a frame is
    // made from the template.
    if (!isAlwaysAutoTone(mTemplateCrop->getColorMode())) copyCropFromFocusToTemplate();
  } else {
    makeFocusCropFromTemplate();
  }
  const std::shared_ptr<Quirel_CropInfo> kept = removeAllButFocusCrop();
  if (!kept) return;
  // A frame with output size 0 has no named size to keep, so it is reset to the template's input
  // area at 100 percent, with a free ratio and its output computed from that same area.
  if (kept->getOutputSize() == 0) {
    const SRectDouble input = mTemplateCrop->getInputRect_Pixel96();
    kept->setInputRect_Pixel96(input);
    kept->setMagnification(100);
    kept->setOutputWidth_Pixel96(maltipleUnit(100, input.size.width));
    kept->setOutputHeight_Pixel96(maltipleUnit(100, input.size.height));
    kept->setFixesRatio(false);
  }
}

void Quirel_ExtendMode::filmPreviewStart() {
  if (!mTemplateCrop) return;
  // The question comes before anything is changed, so cancelling leaves thumbnails and settings as
  // they were. It is skipped when there is no preview to lose or the user has switched it off.
  if (isThumbnailMode() && mHasPreview && mClearThumbnailMsg &&
      !askQuestion("IDS_ASK_DELETE_THUMBNAIL", 0, mClearThumbnailMsg))
    return;
  // On these scanners the flag is already set while the preview is being cleared; on others it is
  // set only afterwards.
  if (ver(&Quirel_UIScannerInfo::isVer1600Later)) mScanLoop = true;
  clearPreviewWithMessageID(-1, false);
  mScanLoop = true;
  mFavorite = 0;
  setMenuItem_FavoritePopupBT();
  mToneCurve = 0;
  setValueOfSelectedCrop(0);
  setEnabledAllControl(false);
  if (!postPreviewWithScan(true, false, false, true, false, false, true, false, 0, mTemplateCrop->getThreshold()))
    requestNotSent();
}

// ---- scan ------------------------------------------------------------------------------------

void Quirel_ExtendMode::scanStart(const fnd::Notification&) {
  if (!mTemplateCrop || !mScannerInfo) return;
  const int colorMode = getCurrentColorMode();
  stopSpoitTool();
  if (mHasPreview && !checkScanCount()) {
    showMessage(1311);
    return;
  }
  if (mScanMode == 1 && !mThumbnailList.empty()) {
    // In scan mode 1 with thumbnails, the limit comes from the template's colour mode, not from
    // the current one used in the checks below.
    const double limit = mScannerInfo->maxThumbnailDataSizeAtColorMode(mTemplateCrop->getColorMode());
    if (!checkScanDataSize(limit, Quirel_DataSizeUnit::MiB, false)) {
      showMessage(1291, "%s", fnd::Array{extLimitText("%.15g", limit, false)});
      return;
    }
  }
  const bool large = isEnableLargeScan();
  const bool deep = extIs16Bit(colorMode);
  const Quirel_UIScannerInfo& s = *mScannerInfo;
  // A large scan takes precedence over bit depth: its _L limits apply even to 16 bit modes. Width,
  // height and data size must use the same order of choice.
  const int widthLimit = large ? s.maxScanWidth_L() : deep ? s.maxScanWidth_48() : s.maxScanWidth_24();
  const int heightLimit = large ? s.maxScanHeight_L() : deep ? s.maxScanHeight_48() : s.maxScanHeight_24();
  const double dataLimit = large ? s.maxScanDataSize_L() : deep ? s.maxScanDataSize_48() : s.maxScanDataSize_24();
  const std::string w = extLimitText("%d", widthLimit, true);
  const std::string h = extLimitText("%d", heightLimit, true);
  const std::string d = extLimitText("%.1f", dataLimit, false);
  const bool sizeOK = checkScanSize(colorMode);
  // A positive data limit means that both pixel size and data size are checked, under one message
  // naming all three limits. With 0 or less only the pixel size counts, and the message depends on
  // bit depth and scanner version.
  if (dataLimit > 0) {
    if (!sizeOK || !checkScanDataSize(dataLimit, Quirel_DataSizeUnit::GiB, false)) {
      showMessage(1290, "%s%s%s", fnd::Array{w, h, d});
      return;
    }
  } else if (!sizeOK) {
    const bool v1300 = ver(&Quirel_UIScannerInfo::isVer1300Later);
    showMessage(deep ? (v1300 ? 1118 : 1114) : (v1300 ? 1117 : 1113), "%s%s", fnd::Array{w, h});
    return;
  }
  // The flag is tested first, so once the user has switched the question off the size is not
  // computed. Here 100 MiB is a threshold for asking, not a limit.
  if (mLargePicMsg && !checkScanDataSize(100, Quirel_DataSizeUnit::MiB, true) &&
      !askQuestion("IDS_ASK_LARGE_PICTURE", 0, mLargePicMsg))
    return;
  if (deep) {
    if (ver(&Quirel_UIScannerInfo::isTrivoVer100Later)) {
      // Without preferences the file format counts as 0, which is the value that leads to the
      // question.
      const int fileFormat = mPreferenceInfo ? mPreferenceInfo->getFileFormat() : 0;
      if (fileFormat == 0 && mColorModeAndDataFormatMsg &&
          !askQuestion("IDS_ASK_LARGE_BITCOUNT2", 1, mColorModeAndDataFormatMsg))
        return;
    } else {
      const int format = s.dataFormatFromApplication();
      if ((format == 1 || format == 2) && mColorModeAndDataFormatMsg &&
          !askQuestion("IDS_ASK_LARGE_BITCOUNT2", 1, mColorModeAndDataFormatMsg))
        return;
      // Format 0 has its own question and its own flag, so switching this one off leaves the
      // question for formats 1 and 2 active.
      if (format == 0 && mColorBitMsg && !askQuestion("IDS_ASK_LARGE_BITCOUNT", 0, mColorBitMsg)) return;
    }
  }
  startScanRequest();
}

// Shared by the normal start and the retry, and makes no checks of its own. The loop flag is set
// after postScan, so requestNotSent has to come last or the flag would stay set with no scan
// running.
void Quirel_ExtendMode::startScanRequest() {
  setEnabledAllControl(false);
  const bool sent = postScan();
  mFavorite = 0;
  mToneCurve = 0;
  mScanLoop = true;
  if (!sent) requestNotSent();
}

// Shared by the zoom, preview and scan starts, so it turns on everything that any of them may have
// turned off, the zoom button and main window included.
void Quirel_ExtendMode::requestNotSent() {
  // Nothing went out, so no end of preview or scan will come: the controls come back now.
  mScanLoop = false;
  setEnabledMainWindow(true);
  if (mZoomBtn) mZoomBtn->setEnabled(true);
  setEnabledAllControl(true);
}

void Quirel_ExtendMode::scanStartRerty() {
  // The work is started through the gate, which the main thread step consults again before it
  // touches this object's state.
  mScanRetryGate.detach([this] { scanStartRertyThread(); }, "advanced scan retry");
}

void Quirel_ExtendMode::scanStartRertyThread() {
  // Two retries never overlap: each holds the retry lock until its request has gone out. The
  // request itself disables windows and posts notifications, so it runs on the main thread
  // while this thread waits (the wait ends when the program terminates).
  std::lock_guard<fnd::Lock> hold(mRetryLock);
  Quirel_MessageThreadHop::run([this] {
    // The gate is tested on the main thread just before the request, because it may have closed
    // while the retry was waiting for the lock or for its turn.
    if (mScanRetryGate.isOpen()) startScanRequest();
    return 0;
  });
}

// ---- selection and deletion ---------------------------------------------------------------------

void Quirel_ExtendMode::selectAll() {
  // While zoomed the other frames are hidden, so selecting everything is refused.
  if (mZoomScan) return;
  if (isThumbnailMode())
    selectAllFrames(true);
  else
    selectAllCrops();
  mFavorite = 0;
  mToneCurve = 0;
  setValueOfSelectedCrop(0);
}

// Selection, focus and line style are set together so that the next frame becomes the working one.
// With an empty list nothing happens, which is the case after the settings went into the template.
void Quirel_ExtendMode::selectNextCropAfterDeletion() {
  if (mCropList.empty()) return;
  if (Quirel_CropInfo* next = getNextCrop(nullptr)) {
    next->setSelect(true);
    setFocus(next);
    next->setLineStyle(1);
  }
}

// Used when the last frame goes: its settings live on in the template. The ratio and resolution
// steps work on the copied values, so they must follow copyCrop. The kept crop has to be held by
// the caller, as it is no longer in the list.
void Quirel_ExtendMode::takeDeletedCropIntoTemplate(const Quirel_CropInfo& kept) {
  copyCrop(kept, *mTemplateCrop, false);
  const SSizeDouble in = mTemplateCrop->getInputSize_Pixel96();
  mTemplateCrop->setRatio(in.width, in.height);
  updateCropByResolusion(mTemplateCrop->getResolution(), *mTemplateCrop);
  mTemplateCrop->removeBaseCropOfDataPersistence();
  updateAutoToneByPreviewUpdate(*mTemplateCrop);
}

// Replaces a deleted frame that had a named output size. It starts from an empty rectangle and
// gets its size from updateCropByOutputSize after the settings are copied. The result is null when
// no crop could be made.
Quirel_CropInfo* Quirel_ExtendMode::remakeNamedSizeCrop(const Quirel_CropInfo& kept) {
  Quirel_CropInfo* made = createCropWithView(fnd::Rect());
  if (!made) return nullptr;
  copyCrop(kept, *made, false);
  updateCropByOutputSize(kept.getOutputSize(), *made, true);
  updateAutoToneByPreviewUpdate(*made);
  return made;
}

void Quirel_ExtendMode::deleteCrops() {
  if (isThumbnailMode() || mCropList.empty() || !mTemplateCrop) return;
  if (mMultiCrop) {
    // The two counts cover all multi crop frames and the selected ones: with 2 of 5 selected those
    // two are erased, with 5 of 5 the tool itself is ended.
    const int all = getMultiCropCount(false);
    const int selected = getMultiCropCount(true);
    if (selected == 0) return;
    if (selected < all) {
      for (auto it = mCropList.begin(); it != mCropList.end();) {
        if ((*it)->isMultiCrop() && (*it)->isSelected()) {
          // The plain pointer is cleared before the erase, which may destroy the crop it points
          // to. The erase returns the next position, so the loop must not advance as well.
          if (mClickCrop == it->get()) mClickCrop = nullptr;
          it = mCropList.erase(it);
        } else {
          ++it;
        }
      }
    } else {
      // The tool is switched off without a sender: no new preview is asked for.
      toolMultiCropButtonClick(fnd::Notification{"", nullptr});
    }
  } else {
    const int selected = getSelectedCropCount();
    if (selected == 0) return;
    if (selected == static_cast<int>(mCropList.size())) {
      std::shared_ptr<Quirel_CropInfo> kept;
      // The search runs from the back, so if several frames were focused the last one would be
      // kept.
      for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if ((*it)->isFocus() && !kept) kept = *it;
      if (!kept) kept = mCropList.back();  // every frame selected, none focused: the last stands in
      mClickCrop = nullptr;
      // The list may hold the last owner of the frames; kept, a shared pointer, carries the chosen
      // one past the clear.
      mCropList.clear();
      // Film mode is tested first, so there a named output size is handled inside remakeFilmCrop
      // and not by remakeNamedSizeCrop.
      if (isFilmMode()) {
        remakeFilmCrop(*kept);
      } else if (kept->getOutputSize() != 0) {
        remakeNamedSizeCrop(*kept);
      } else {
        takeDeletedCropIntoTemplate(*kept);
      }
    } else {
      for (auto it = mCropList.begin(); it != mCropList.end();) {
        if ((*it)->isSelected()) {
          if (mClickCrop == it->get()) mClickCrop = nullptr;
          it = mCropList.erase(it);
        } else {
          ++it;
        }
      }
    }
    selectNextCropAfterDeletion();
  }
  if (mPreview) mPreview->updateDisplay();
  updateMouseCursorRects();
}

// Puts a film frame back at the first default position for the kept paper size. When there is no
// such position it returns with the list still empty.
void Quirel_ExtendMode::remakeFilmCrop(const Quirel_CropInfo& kept) {
  const fnd::Array* frames = getDefaultFilmSizeRects(kept.getPaperSize());
  if (!frames || frames->empty() || !(*frames)[0].isDictionary()) return;
  SRectDouble frame = dictionaryToRect(&(*frames)[0].toDictionary());
  SSizeDouble film = mFilmPlatenRect_Pixel96.size;
  // The film area is stored unturned and is swapped for a quarter turn, to match the view it is
  // scaled to.
  if (kept.getRotation() == 1 || kept.getRotation() == 3) film = {film.height, film.width};
  // Without a preview the film size stands in for the view size, so source and target are equal on
  // both axes.
  const fnd::Size view = mPreview ? mPreview->getImageViewRect().size : fnd::Size{film.width, film.height};
  const fnd::Rect viewRect{calcRatio(film.width, frame.origin.x, view.width),
                           calcRatio(film.height, frame.origin.y, view.height),
                           calcRatio(film.width, frame.size.width, view.width),
                           calcRatio(film.height, frame.size.height, view.height)};
  Quirel_CropInfo* made = createCropWithView(viewRect);
  if (!made) return;
  copyCrop(kept, *made, false);
  updateAutoToneByPreviewUpdate(*made);
  // The film rectangle is set after copyCrop so that the kept frame's old area does not replace
  // it. Width and height then follow from the copied magnification.
  made->setInputRect_Pixel96(frame);
  made->setOutputWidth_Pixel96(maltipleUnit(made->getMagnification(), frame.size.width));
  made->setOutputHeight_Pixel96(maltipleUnit(made->getMagnification(), frame.size.height));
  setConvertedRect(*made);
  // A named output size is applied last, over the width and height just derived from the
  // magnification.
  if (kept.getOutputSize() != 0) updateCropByOutputSize(kept.getOutputSize(), *made, true);
  updateCropRectFromCrop(*made, true);
}

// Removes just the focused frame, whether or not it is selected, and does nothing for thumbnails,
// the document feeder or film.
void Quirel_ExtendMode::deleteCropByAutoCrop() {
  if (isThumbnailMode() || isADFMode() || isFilmMode() || mCropList.empty() || !mTemplateCrop) return;
  Quirel_CropInfo* focus = getFocusCrop();
  if (!focus) return;
  std::shared_ptr<Quirel_CropInfo> kept;
  for (auto it = mCropList.begin(); it != mCropList.end(); ++it) {
    if (it->get() == focus) {
      // The focus is known only as a plain pointer, so its shared owner is looked up in the list
      // and held before the erase. The loop has to end there, because the erase makes the iterator
      // invalid.
      kept = *it;
      if (mClickCrop == focus) mClickCrop = nullptr;
      mCropList.erase(it);
      break;
    }
  }
  if (!kept) return;
  // The settings are carried on only when this was the last frame; otherwise the remaining frames
  // are enough and one of them takes the focus below.
  if (mCropList.empty()) {
    if (kept->getOutputSize() != 0)
      remakeNamedSizeCrop(*kept);
    else
      takeDeletedCropIntoTemplate(*kept);
  }
  selectNextCropAfterDeletion();
}
