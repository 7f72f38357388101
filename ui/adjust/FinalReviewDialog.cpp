/*
 * Builds the review window and feeds three displays in it: a tone graph, a pair of before and
 * after readouts, and a magnifier. createFinalReviewDialog has to run first, then setColorMode,
 * which picks the readout and the channel list. updateToneCurve stores the crop list, preview flag
 * and template crop, and later posts and popup choices run again with those stored arguments.
 * drawHistgram picks the picture to be counted, and pixelValueSet handles the pixel under the
 * pointer. The crops and their image data are borrowed, so they must outlive their use here.
 */
#include "ui/adjust/FinalReviewDialog.h"

#include <cmath>

#include "kit/Box.h"
#include "kit/Font.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/TextField.h"
#include "ui/controls/CTRLS_FinalChannelPopup.h"
#include "ui/adjust/FRPixelValueView.h"
#include "ui/adjust/FRZoomView.h"
#include "ui/adjust/FinalReviewGraph.h"
#include "ui/adjust/GraphFrameView.h"
#include "ui/controls/CTRLS_FinalReviewGraph.h"
#include "ui/controls/CTRLS_FinalReviewZoomView.h"
#include "ui/controls/DlgBackgroundView.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// Mode 0, the initial value of mPopupSelected, is neither colour nor grey, so no pixel values are
// written until setColorMode has been given a mode from 1 to 5.
bool isFinalColorMode(int mode) { return mode >= 3 && mode <= 5; }
bool isFinalGrayMode(int mode) { return mode == 1 || mode == 2; }

// A value may arrive as text or as a number; text is shown exactly as it came.
std::string finalReviewValue(const fnd::Dictionary& d, const char* key) {
  const fnd::Value v = d.get(key);
  return v.isString() ? v.toString() : std::to_string(v.toInt());
}

// The same entry as a number, for the magnifier's frame colour. Text that does not begin with a
// number counts as 0.
double finalReviewNumber(const fnd::Dictionary& d, const char* key) {
  const fnd::Value v = d.get(key);
  return v.isString() ? std::atof(v.toString().c_str()) : static_cast<double>(v.toInt());
}

}  // namespace

// The controls are made later, by createFinalReviewDialog, which leaves room for setGraphView and
// setZoomView in between.
Quirel_FinalReviewDialog::Quirel_FinalReviewDialog(const CropList* crops, Quirel_CropInfo* templateCrop,
                                                   const Quirel_PreferenceInfo* preference,
                                                   const Quirel_UIScannerInfo* scannerInfo, kit::Window* parentWindow)
    : Quirel_FloatingDialog(Code::FINAL, {Code::TONEBC, Code::HIST, Code::COLOR}, crops, templateCrop, scannerInfo,
                            parentWindow),
      mPreferenceInfo(preference) {}

// The observers' handlers capture this, so they are dropped before the members they use are
// destroyed.
Quirel_FinalReviewDialog::~Quirel_FinalReviewDialog() { stopObserving(); }

// --- window

void Quirel_FinalReviewDialog::createFinalReviewDialog(fnd::Size size) {
  const bool v1400 = mScannerInfo && mScannerInfo->isVer1400Later();
  // The older layout: the older pictures and names, no zoom view, and 48 points less height,
  // taken from the empty band over the button.
  const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
  // The inner view moves down by the lift, while the separator and the close button move up by it
  // inside that view. They therefore keep their place in the window: the button's y is 4 + 48 - 48
  // = 4. The other controls end up 48 points lower.
  const double lift = mOlderLayout ? 48 : 0;
  createPanel(size, "IDD_PAGE_TONE_FINAL_TH_STR", true);
  if (!v1400 || mOlderLayout) mWindow->setFinalZoomRect(mWindow->standardWindowButtonFrame(kit::WindowButton::Zoom));
  const kit::Font small = kit::Font::systemFont(10);

  auto content = std::make_unique<Quirel_DlgBackgroundView>(fnd::Rect(0, 0, size.width, size.height));
  // The plain pointer is taken before the move, because content is empty afterwards and the window
  // holds the view.
  mContentView = content.get();
  mWindow->setContentView(std::move(content));
  const double innerX = columnX(size.width);
  mBackgroundView = static_cast<Quirel_DlgBackgroundView*>(
      mContentView->addSubview(std::make_unique<Quirel_DlgBackgroundView>(fnd::Rect(innerX, -lift, 220, 400))));

  // Views handed in beforehand win over the dialog's own. The older layout creates no zoom view,
  // yet one that was handed in is still used.
  if (!mPendingGraphView) mPendingGraphView = std::make_unique<Quirel_FinalReviewGraph>();
  if (!mPendingZoomView && !mOlderLayout) mPendingZoomView = std::make_unique<Quirel_FRZoomView>();
  // linkedView is asked for before the move into the wrapper, which leaves mPendingGraphView
  // empty.
  kit::View* graphView = mPendingGraphView ? mPendingGraphView->linkedView() : nullptr;
  mGraphFrame = std::make_unique<Quirel_CTRLS_FinalReviewGraph>(std::move(mPendingGraphView));
  mFrame = static_cast<Quirel_GraphFrameView*>(
      mBackgroundView->addSubview(std::make_unique<Quirel_GraphFrameView>(fnd::Rect(36, 211, 152, 152))));
  if (graphView) {
    mBackgroundView->addSubview(graphView);
    // The graph lies one point inside the 152 x 152 frame view on all sides, so the frame's edge
    // stays visible around it.
    mGraphFrame->setGraphViewRect(37, 212, 150, 150);
  }
  kit::View* zoomView = mPendingZoomView ? mPendingZoomView->linkedView() : nullptr;
  if (zoomView) mZoomView = std::make_unique<Quirel_CTRLS_FinalReviewZoomView>(std::move(mPendingZoomView));
  if (zoomView) {
    mBackgroundView->addSubview(zoomView);
    // Quirel_FRZoomView draws a fixed 63 x 63 picture, 21 pixels of 3 points, so this size must
    // match it. The view stays hidden until pixelValueSet brings an image.
    mZoomView->setZoomViewRect(23, 98, 63, 63);
    mZoomView->setHidden(true);
  }

  // Readouts beside the zoom view, before and after columns, both hidden until a colour
  // mode is set; their titles are set once.
  const std::string before = mScannerInfo && mScannerInfo->isTrivoVer100Later()
                                 ? localized("PVTO_PGFH_BFR_ADJ_LABEL_STR", "PictavoTrivo")
                                 : localized("IDC_PGFH_BFR_ADJ_LABEL_STR");
  const std::string grayKey = v1500 ? "IDC_PGHS_SPUIT_K_LABEL_STR" : "IDMAC_HIST_K_LABEL";
  for (int color = 0; color < 2; ++color) {
    // Color 0 makes the red, green and blue readout, color 1 the grey one. Both get the same
    // titles, since a setter without a matching field does nothing.
    auto readout = createReadout(fnd::Rect(100, 90, 110, 80), color);
    readout->setOriginTitle(before);
    readout->setCurrentTitle(localized("IDC_PGFH_AFTER_ADJ_LABEL_STR"));
    readout->setRedTitle(localized("IDC_PGHS_SPUIT_R_LABEL_STR"));
    readout->setGreenTitle(localized("IDC_PGHS_SPUIT_G_LABEL_STR"));
    readout->setBlueTitle(localized("IDC_PGHS_SPUIT_B_LABEL_STR"));
    readout->setGrayTitle(localized(grayKey));
    readout->setHidden(true);
    (color == 0 ? mColorPixelValueView : mGrayPixelValueView) =
        static_cast<Quirel_FRPixelValueView*>(mBackgroundView->addSubview(std::move(readout)));
  }

  const struct {
    fnd::Rect frame;
    const char* newer;
    const char* older;
  } pictures[3] = {{fnd::Rect(36, 198, 153, 10), "ADJ_HORIZONTAL.tif", "GradationHorizonBar"},
                   {fnd::Rect(24, 211, 10, 153), "ADJ_VERTICAL.tif", "GradationverticalBar"},
                   {fnd::Rect(94, 165, 16, 16), "PICK.tiff", "ToneTotalSetting"}};
  for (const auto& p : pictures) {
    auto view = std::make_unique<Quirel_DlgImageView>(p.frame);
    view->setImage(kit::Image::fromFile(getFileName(v1500 ? p.newer : p.older)));
    // Scaling the axes independently stretches a picture to its frame whatever its own
    // proportions, so the two bars keep the length of the graph's sides.
    view->setImageScaling(kit::ImageScaling::AxesIndependently);
    mImageViews.push_back(static_cast<Quirel_DlgImageView*>(mBackgroundView->addSubview(std::move(view))));
  }

  mChannelPopupBtn = std::make_unique<Quirel_CTRLS_FinalChannelPopup>();
  mChannelPopupBtn->setTitleTxtTitle(localized("IDC_PGBC_CH_LABEL_STR"));
  mChannelPopupBtn->setTitleTxtRect(23, 377, 80, 13);
  mChannelPopupBtn->setTitleTxtFont(small);
  mChannelPopupBtn->setPopupBTRect(103, 371, 96, 22);
  mChannelPopupBtn->setPopupBTFont(small);
  mChannelPopupBtn->getPopupBT()->setNotificationType(2);
  mBackgroundView->addSubview(mChannelPopupBtn->getTitleTxt());
  mBackgroundView->addSubview(mChannelPopupBtn->getPopupBT());
  mChannelPopupBtn->setPopupBTAction();
  mChannelPopupBtn->setMenuOnOff(true);

  addSeparator(mBackgroundView, fnd::Rect(8, 38 + lift, 204, 1));
  mCloseBtn = addPushButton(mBackgroundView, "IDC_MAINSHEET_CLOSE_STR", fnd::Rect(114, 4 + lift, 98, 28), small,
                            [this] { closeBtnClick(); });
  if (mOlderLayout) widenToTitle(*mCloseBtn);
  // Must follow the creation of the popup and the close button, because a control that is still
  // null is skipped and would get no tooltip here.
  setToolTipsFinalReview();

  observe(Quirel_CTRLS_FinalChannelPopup::kChangePost, mChannelPopupBtn->getPopupBT(), [this] { popupClick(); });
  observe(Quirel_NoFocusPopUpButton::kSetValuePost, mChannelPopupBtn->getPopupBT(), [] {});
  // A press on the background, the graph, the zoom view or one of the pictures counts as a press
  // on the dialog and redraws the graph.
  observe(kDlgMouseDownPost, mContentView, [this] { dlgMouseDown(); });
  observe(kDlgMouseDownPost, mBackgroundView, [this] { dlgMouseDown(); });
  if (graphView) observe(kDlgMouseDownPost, graphView, [this] { dlgMouseDown(); });
  if (zoomView) observe(kDlgMouseDownPost, zoomView, [this] { dlgMouseDown(); });
  for (Quirel_DlgImageView* v : mImageViews) observe(kDlgMouseDownPost, v, [this] { dlgMouseDown(); });
  // These three name no sender, and their handlers do nothing while the dialog is not visible.
  observe(kFinalUpdatePost, nullptr, [this] { dialogUpdate(); });
  observe(kDrawHistogramPost, nullptr, [this] { setHistgram(); });
  observe(kFinalRefreshPost, nullptr, [this] { displayReflesh(); });
  registerSyncObservers();
  storeContentHeights();
}

// Brings the tooltips in line with the enabled state. A tip is written when a control is enabled
// and has none, and removed when it is disabled and has one, so repeated calls change nothing
// further.
void Quirel_FinalReviewDialog::setEnabledToolTips() {
  if (mChannelPopupBtn) {
    kit::View* v = mChannelPopupBtn->getPopupBT();
    if (mChannelPopupBtn->isEnabled() && v->toolTip().empty()) v->setToolTip(localized("IDC_PGBC_CH_CMB", "ToolTips"));
    if (!mChannelPopupBtn->isEnabled() && !v->toolTip().empty()) v->setToolTip("");
  }
  if (mCloseBtn) {
    if (mCloseBtn->isEnabled() && mCloseBtn->toolTip().empty())
      mCloseBtn->setToolTip(localized("IDC_PGFH_CLOSE_BTN", "ToolTips"));
    if (!mCloseBtn->isEnabled() && !mCloseBtn->toolTip().empty()) mCloseBtn->setToolTip("");
  }
}

void Quirel_FinalReviewDialog::setControlsEnabled(bool enabled) {
  if (mChannelPopupBtn) mChannelPopupBtn->setEnabled(enabled);
  if (mCloseBtn) mCloseBtn->setEnabled(enabled);
}

void Quirel_FinalReviewDialog::setMouseDownOnControl(bool on) {
  if (mChannelPopupBtn) mChannelPopupBtn->setMenuOnOff(on);
  if (mCloseBtn) mCloseBtn->setDownOnOff(on);
}

// The graph is redrawn from what it already holds; no crop is read again here.
void Quirel_FinalReviewDialog::refreshAfterBecomingKey() {
  setNeedsDisplayInGraph();
  post(kHistRefreshPost);
}

// Hidden before the window goes, so that a reopened dialog does not show the last magnified pixels
// before a new pixel arrives.
void Quirel_FinalReviewDialog::beforeCloseGranted() {
  if (mZoomView) mZoomView->setHidden(true);
}

// The superview is marked as well, so that what surrounds the graph is redrawn with it. Before the
// dialog is created this does nothing.
void Quirel_FinalReviewDialog::setNeedsDisplayInGraph() {
  if (!mGraphFrame) return;
  if (kit::View* super = mGraphFrame->superview()) super->setNeedsDisplay(true);
  mGraphFrame->updateDisplay();
}

// --- channel and curve

std::unique_ptr<Quirel_FRPixelValueView> Quirel_FinalReviewDialog::createReadout(const fnd::Rect& frame, int color) {
  // Mode 1 selects the before and after columns; 0 would give the histogram row.
  return std::make_unique<Quirel_FRPixelValueView>(frame, 1, color);
}

// Needs the created dialog, as the popup and the readouts are used without a null check. A mode
// outside 1..5 leaves the popup empty and both readouts as they were.
void Quirel_FinalReviewDialog::setColorMode(int mode) {
  mPopupSelected = mode;
  mChannelPopupBtn->removeAllPopupItems();
  mChannelPopupBtn->setPopupBTFont(kit::Font::systemFont(10));
  if (isFinalColorMode(mode)) {
    addColorChannelItems(*mChannelPopupBtn);
    mColorPixelValueView->setHidden(false);
    mGrayPixelValueView->setHidden(true);
  } else if (isFinalGrayMode(mode)) {
    mChannelPopupBtn->addPopupItem(localized("IDS_GRAY"));
    mColorPixelValueView->setHidden(true);
    mGrayPixelValueView->setHidden(false);
    // Grey has a single popup item, so a channel kept from a colour image, say 2, would have no
    // item to select in updateToneCurve.
    mFinalRevChannel = 0;
  }
  // This selects the first item in the popup without changing mFinalRevChannel; the next
  // updateToneCurve selects the stored channel again.
  mChannelPopupBtn->select(0);
  if (mGraphFrame) mGraphFrame->setColor(mode);
  setNeedsDisplayInGraph();
}

// The chosen channel must be stored first, because updateToneCurve sets both the popup and the
// graph from mFinalRevChannel.
void Quirel_FinalReviewDialog::popupClick() {
  mFinalRevChannel = mChannelPopupBtn->selected();
  updateToneCurve(mCropList, mHasPreview, mTemplateCrop, mPreferenceInfo);
}

// Besides feeding the graph, this stores its arguments for popupClick, dialogUpdate and
// setHistgram. The pointers are kept without ownership, so the caller has to pass new ones before
// the old objects go away.
void Quirel_FinalReviewDialog::updateToneCurve(const CropList* crops, bool hasPreview, Quirel_CropInfo* templateCrop,
                                               const Quirel_PreferenceInfo* preference) {
  mChannelPopupBtn->select(mFinalRevChannel);
  if (mGraphFrame) mGraphFrame->setChannel(mFinalRevChannel);
  mHasPreview = hasPreview;
  mCropList = crops;
  mTemplateCrop = templateCrop;
  mPreferenceInfo = preference;

  auto feed = [this](const Quirel_CropInfo* crop) {
    if (!mGraphFrame) return;
    const ToneBCValues bc = crop ? crop->getToneBC() : ToneBCValues{};
    const HistogramValues hist = crop ? crop->getHistogram() : HistogramValues{};
    // The graph receives the curve's points by address, so the default curve is static and
    // outlives this call.
    static const ToneCurveValues kNoCurve{};
    const ToneCurveValues& curve = crop ? crop->getToneCurve() : kNoCurve;
    mGraphFrame->getPreviewInfo(mHasPreview);
    mGraphFrame->setBrightness(bc.brightness);
    mGraphFrame->setContrast(bc.contrast);
    mGraphFrame->setGrayPoint(hist.gray);
    mGraphFrame->setBlackPoint(hist.black);
    mGraphFrame->setMidPoint(hist.mid);
    mGraphFrame->setWhitePoint(hist.white);
    mGraphFrame->setUserCurveCount(curve.setPointCount);
    mGraphFrame->setUserCurvePoint(&curve.setPoint[0][0]);
    mGraphFrame->setToneSelectTable(curve.selectToneCurve);
    mGraphFrame->setMonitorGamma(1.0f);
  };
  // The template crop counts only when the list is null or empty. With a filled list but no
  // focused crop nothing is fed, and the graph keeps its former curve. With crops 1 and 3 focused,
  // 3 is fed first and 1 last, so 1 is what remains.
  if (mCropList && !mCropList->empty()) {
    // Every focused crop feeds the graph; the lowest-index one is shown last.
    for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it)
      if (*it && (*it)->isFocus()) feed(it->get());
  } else {
    feed(mTemplateCrop);
  }
  setNeedsDisplayInGraph();
}

// Chooses at most one picture for the histogram: a focused crop's before a selected crop's, or the
// template crop's when the list is null or empty. Without a preview the graph is just redrawn.
void Quirel_FinalReviewDialog::drawHistgram(const CropList* crops, bool hasPreview, Quirel_CropInfo* templateCrop) {
  if (hasPreview) {
    auto read = [this](const Quirel_CropInfo& crop) {
      mcropCorRect = crop.getcropCorRect();
      // The cast drops the fraction, so a width of 100.9 counts as 100.
      mWidth = static_cast<int>(mcropCorRect.size.width);
      mHeight = static_cast<int>(mcropCorRect.size.height);
      mcropCorData = crop.getcropCorData();
    };
    // Each picture handed to the graph replaces the counts of the one before, so only the
    // picture that remains is handed: counting a large preview is what the user waits for.
    struct Picture {
      int width = 0, height = 0;
      const std::uint8_t* data = nullptr;
    } shown;
    auto keep = [&] { shown = {mWidth, mHeight, mcropCorData}; };
    if (crops && !crops->empty()) {
      // Going from last to first leaves the lowest-index selected crop that has image data. If 0
      // and 2 are selected and 0 has no data, the picture of 2 stays.
      for (auto it = crops->rbegin(); it != crops->rend(); ++it) {
        if (!*it || !(*it)->isSelected()) continue;
        read(**it);
        if (mcropCorData) keep();
      }
      // The focused crops come from the list stored by updateToneCurve; the argument serves only
      // when none is stored.
      const CropList* stored = mCropList ? mCropList : crops;
      bool found = false;
      for (auto it = stored->rbegin(); it != stored->rend(); ++it) {
        if (!*it || !(*it)->isFocus()) continue;
        read(**it);
        found = found || mcropCorData;
      }
      // After the loop mcropCorData belongs to the lowest-index focused crop, and its picture
      // replaces the selected one if it has data. If no crop was focused, mcropCorData is left
      // over from the first loop, and found being false keeps it from being taken for a focused
      // crop's.
      if (found && mcropCorData) keep();
    } else if (templateCrop) {
      read(*templateCrop);
      if (mcropCorData) keep();
    }
    // With no data found, the graph is handed nothing and keeps the picture it had.
    if (shown.data && mGraphFrame) mGraphFrame->setImgData(shown.width, shown.height, shown.data);
  }
  setNeedsDisplayInGraph();
}

// An update that arrives while the dialog is not visible is dropped here, not saved for later.
void Quirel_FinalReviewDialog::dialogUpdate() {
  if (isVisible()) updateToneCurve(mCropList, mHasPreview, mTemplateCrop, mPreferenceInfo);
}

// drawHistgram does not store its arguments, so these are the ones from the last updateToneCurve.
void Quirel_FinalReviewDialog::setHistgram() {
  if (isVisible()) drawHistgram(mCropList, mHasPreview, mTemplateCrop);
}

void Quirel_FinalReviewDialog::displayReflesh() {
  if (isVisible()) setNeedsDisplayInGraph();
}

// --- pixel values

bool Quirel_FinalReviewDialog::colorReadoutShown() const {
  return mColorPixelValueView && !mColorPixelValueView->isHidden();
}
bool Quirel_FinalReviewDialog::grayReadoutShown() const { return mGrayPixelValueView && !mGrayPixelValueView->isHidden(); }

// setColorMode shows one readout and hides the other, so the order of the checks does not matter.
// The result is empty until a mode has been set.
std::string Quirel_FinalReviewDialog::readoutText() const {
  if (colorReadoutShown()) return mColorPixelValueView->text();
  if (grayReadoutShown()) return mGrayPixelValueView->text();
  return {};
}

// Goes by the mode, not by which readout is visible. Null checks let it run before the dialog is
// created.
void Quirel_FinalReviewDialog::clearCurrentReadout() {
  if (isFinalColorMode(mPopupSelected) && mColorPixelValueView) mColorPixelValueView->colorValueClean();
  if (isFinalGrayMode(mPopupSelected) && mGrayPixelValueView) mGrayPixelValueView->grayValueClean();
}

void Quirel_FinalReviewDialog::zoomViewHidden() {
  if (!mZoomView || !mZoomView->getZoomView() || !isVisible()) return;
  clearCurrentReadout();
  mZoomView->setHidden(true);
}

// Dropped when there is no zoom view, so it has to be called after createFinalReviewDialog to have
// an effect.
void Quirel_FinalReviewDialog::setRotation(int rotation) {
  if (mZoomView) mZoomView->setRotation(rotation);
}

void Quirel_FinalReviewDialog::setMirror(bool mirror) {
  if (mZoomView) mZoomView->setMirror(mirror);
}

// Takes the values of one pixel, or null when there is none to show. Null or a missing preview
// hides the magnifier and empties the current readout; a dialog that is not visible ignores the
// call.
void Quirel_FinalReviewDialog::pixelValueSet(const fnd::Dictionary* values) {
  if (!isVisible()) return;
  if (!mHasPreview || !values) {
    if (mZoomView) mZoomView->setHidden(true);
    clearCurrentReadout();
    return;
  }
  if (mZoomView) {
    if (auto image = values->get("ZoomViewData").toObject<kit::Image>()) {
      mZoomView->setHidden(false);
      mZoomView->getZoomViewData(*image);
    } else {
      // Values without an image still reach the readout below; just the magnifier disappears.
      mZoomView->setHidden(true);
    }
  }
  if (isFinalColorMode(mPopupSelected)) {
    mColorPixelValueView->redValueSet(finalReviewValue(*values, "RedValue"));
    mColorPixelValueView->greenValueSet(finalReviewValue(*values, "GreenValue"));
    mColorPixelValueView->blueValueSet(finalReviewValue(*values, "BlueValue"));
    mColorPixelValueView->afterRedValueSet(finalReviewValue(*values, "AfterRedValue"));
    mColorPixelValueView->afterGreenValueSet(finalReviewValue(*values, "AfterGreenValue"));
    mColorPixelValueView->afterBlueValueSet(finalReviewValue(*values, "AfterBlueValue"));
    if (mZoomView) {
      // The corrected values colour the frame, which the zoom view inverts: 200, 100, 0 is framed
      // in 55, 155, 255. They must be set before updateDisplay, because one drawing uses them up
      // and the next would frame in black.
      mZoomView->setRGB(finalReviewNumber(*values, "AfterRedValue"), finalReviewNumber(*values, "AfterGreenValue"),
                        finalReviewNumber(*values, "AfterBlueValue"));
      mZoomView->updateDisplay();
    }
  } else if (isFinalGrayMode(mPopupSelected)) {
    mGrayPixelValueView->grayValueSet(finalReviewValue(*values, "GrayValue"));
    mGrayPixelValueView->afterGrayValueSet(finalReviewValue(*values, "AfterGrayValue"));
    if (mZoomView) {
      // As with colour, the grey value has to be set anew before the drawing that uses it.
      mZoomView->setGray(finalReviewNumber(*values, "AfterGrayValue"));
      mZoomView->updateDisplay();
    }
  }
}
