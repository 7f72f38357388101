/*
 * Builds a dialog for setting black, mid, white and gray points by channel, and keeps number
 * fields, slider markers, graph and crops in step. updateHistDialog carries values one way, from
 * the focused crop to the fields, then on to markers and graph. setBlkMidWhtSelectedCrop carries
 * them back, from the fields to the target crops and then to the graph. Both ways meet in the
 * fields, so these must hold the right numbers before markers or crops are set from them.
 * createHistoDialog has to run before methods such as updateHistDialog, which use its controls
 * without testing for them.
 */
#include "ui/adjust/HistogramDialog.h"

#include <cmath>

#include "kit/Box.h"
#include "kit/Font.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "ui/adjust/BlackPointImageView.h"
#include "ui/adjust/FRPixelValueView.h"
#include "ui/adjust/GraphFrameView.h"
#include "ui/adjust/HistogramGraphView.h"
#include "ui/adjust/MidPointImageView.h"
#include "ui/adjust/WhitePointImageView.h"
#include "ui/controls/CTRLS_HistoChannelPopup.h"
#include "ui/controls/CTRLS_HistogramGraph.h"
#include "ui/controls/DlgBackgroundView.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NumberField.h"
#include "ui/controls/NumberFieldFormatter.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

using HistMath = Quirel_HistogramPointMath;

// A pair of file names for one picture; the v1500 flag in createHistoDialog picks which of the two
// is loaded.
struct HistogramPictureName {
  const char* newer;
  const char* older;
};

const char* histogramPicture(bool newer, HistogramPictureName names) {
  return newer ? names.newer : names.older;
}

}  // namespace

// Only stores its arguments; the controls come into being in createHistoDialog.
Quirel_HistogramDialog::Quirel_HistogramDialog(const CropList* crops, Quirel_CropInfo* templateCrop, bool hasPreview,
                                               const Quirel_UIScannerInfo* scannerInfo, kit::Window* parentWindow)
    : Quirel_FloatingDialog(Code::HIST, {Code::TONEBC, Code::COLOR}, crops, templateCrop, scannerInfo, parentWindow),
      mHasPreview(hasPreview) {}

// The observers capture this and the fields hold this as their delegate, so both ties are cut
// before the object goes. The null test covers fields that were not created.
Quirel_HistogramDialog::~Quirel_HistogramDialog() {
  stopObserving();
  for (Quirel_NumberField* f : mFields)
    if (f) f->setDelegate(nullptr);
}

// --- window

void Quirel_HistogramDialog::createHistoDialog(fnd::Size size) {
  createPanel(size, "IDD_PAGE_TONE_HS_STR", true);
  const kit::Font small = kit::Font::systemFont(10);
  // The older layout: the older pictures and names, and 48 points less height, taken from the
  // empty band over the buttons.
  const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
  // The background view starts 48 lower in the older layout, so whatever must keep its place in
  // the window is raised by as much inside it: a button at 4 + 48 = 52 in a view at -48 still
  // lands at 4.
  const double lift = mOlderLayout ? 48 : 0;

  const double innerX = columnX(size.width);
  mBackgroundView = installBackgroundViews(size, fnd::Rect(innerX, -lift, 220, 400), mSubContentView);
  // addSubview takes over the view and returns a general view pointer, hence the cast back to the
  // type that callers keep.
  auto addImage = [&](fnd::Rect frame, HistogramPictureName names) {
    auto view = std::make_unique<Quirel_DlgImageView>(frame);
    view->setImage(kit::Image::fromFile(getFileName(histogramPicture(v1500, names))));
    view->setImageScaling(kit::ImageScaling::AxesIndependently);
    return static_cast<Quirel_DlgImageView*>(mBackgroundView->addSubview(std::move(view)));
  };
  auto addLabel = [&](fnd::Rect frame, const std::string& text) {
    auto label = kit::TextField::labelWithString(text, frame);
    label->setFont(small);
    return static_cast<kit::TextField*>(mBackgroundView->addSubview(std::move(label)));
  };

  // Channel label and menu.
  mChannelPopupBtn = std::make_unique<Quirel_CTRLS_HistoChannelPopup>();
  mChannelPopupBtn->setTitleTxtTitle(localized("IDC_PGBC_CH_LABEL_STR"));
  mChannelPopupBtn->setTitleTxtRect(23, 377, 80, 13);
  mChannelPopupBtn->setTitleTxtFont(small);
  mChannelPopupBtn->setPopupBTRect(100, 371, 96, 22);
  mChannelPopupBtn->setPopupBTFont(small);
  mChannelPopupBtn->getPopupBT()->setNotificationType(2);
  mBackgroundView->addSubview(mChannelPopupBtn->getTitleTxt());
  mBackgroundView->addSubview(mChannelPopupBtn->getPopupBT());
  mChannelPopupBtn->setPopupBTAction();

  // Graph and gradations.
  mImageViews.push_back(addImage(fnd::Rect(24, 211, 10, 153), {"ADJ_VERTICAL.tif", "GradationverticalBar"}));
  mFrame = static_cast<Quirel_GraphFrameView*>(
      mBackgroundView->addSubview(std::make_unique<Quirel_GraphFrameView>(fnd::Rect(36, 211, 152, 152))));
  if (!mPendingGraphView) mPendingGraphView = std::make_unique<Quirel_HistogramGraphView>();
  // Fetched before the move below, which leaves mPendingGraphView empty. The pointer is needed
  // again to place the view and to observe mouse presses on it.
  kit::View* graphView = mPendingGraphView ? mPendingGraphView->linkedView() : nullptr;
  mGraphFrame = std::make_unique<Quirel_CTRLS_HistogramGraph>(std::move(mPendingGraphView));
  if (graphView) {
    mBackgroundView->addSubview(graphView);
    // Leaves one point of the frame free on each side: the frame runs from 36 to 188 across, the
    // graph from 37 to 187.
    mGraphFrame->setGraphViewRect(37, 212, 150, 150);
  }
  mImageViews.push_back(addImage(fnd::Rect(36, 198, 153, 10), {"ADJ_HORIZONTAL.tif", "GradationHorizonBar"}));
  // This strip spans y 188 to 200, which takes in the full height of the markers, 10 or 11 from
  // 188 up. redrawSlider uses its frame as the area to repaint.
  mSliderBackgroundView = mBackgroundView->addSubview(std::make_unique<kit::View>(fnd::Rect(27, 188, 170, 12)));
  const HistogramPictureName markerNames[3] = {
      {"DRAGPOINT_BLK.tiff", "DragBlkPoint"}, {"DRAGPOINT_GRAY.tiff", "DragGrayPoint"}, {"DRAGPOINT_WHT.tiff", "DragWhtPoint"}};
  const fnd::Size markerSize = v1500 ? fnd::Size(19, 10) : fnd::Size(21, 11);
  // The order black, mid, white is shared by mMarkers, mFields and the Marker values, which other
  // methods cast from a plain index.
  for (int m = 0; m < 3; ++m) {
    const fnd::Rect frame(mOriginX[m], 188, markerSize.width, markerSize.height);
    std::unique_ptr<Quirel_PointMarkerImageView> view;
    if (m == 0)
      view = std::make_unique<Quirel_BlackPointImageView>(frame);
    else if (m == 1)
      view = std::make_unique<Quirel_MidPointImageView>(frame);
    else
      view = std::make_unique<Quirel_WhitePointImageView>(frame);
    const kit::Image picture = kit::Image::fromFile(getFileName(histogramPicture(v1500, markerNames[m])));
    // The two picture sets reach the marker by different routes: the newer one is the view's own
    // image, stretched to 19 by 10, the older one is handed over as a knob image.
    if (v1500) {
      view->setImage(picture);
      view->setImageScaling(kit::ImageScaling::AxesIndependently);
    } else {
      view->setKnobImage(picture);
    }
    mMarkers[m] = static_cast<Quirel_PointMarkerImageView*>(mBackgroundView->addSubview(std::move(view)));
  }

  // Fields and eyedroppers. A field and the picker beside it share one tool tip; a screen
  // reader names each for what it is.
  const double fieldX[3] = {44, 104, 164};
  // The neutral points, the same numbers that reset and setColorMode put back.
  const int initial[3] = {0, 128, 255};
  const char* fieldNames[3] = {"IDS_HIST_SHADOW_FIELD_NAME", "IDS_HIST_MIDTONE_FIELD_NAME", "IDS_HIST_HIGHLIGHT_FIELD_NAME"};
  const char* pickerNames[3] = {"IDS_HIST_SHADOW_PICKER_NAME", "IDS_HIST_MIDTONE_PICKER_NAME",
                                "IDS_HIST_HIGHLIGHT_PICKER_NAME"};
  for (int m = 0; m < 3; ++m) {
    auto f = std::make_unique<Quirel_NumberField>(fnd::Rect(fieldX[m], 156, 31, 19));
    f->setFormatter(std::make_unique<Quirel_NumberFieldFormatter>(0, 0, 3));
    f->setFont(small);
    f->setIntValue(initial[m]);
    // A plain pointer to this dialog, which is why the destructor clears it.
    f->setDelegate(this);
    f->setAccessibilityName(localized(fieldNames[m]));
    mFields[m] = static_cast<Quirel_NumberField*>(mBackgroundView->addSubview(std::move(f)));
  }
  const HistogramPictureName spoitNames[4] = {{"PICKBLK.tiff", "PickBlkPoint"},
                                              {"PICKGRAY.tiff", "PickGrayPoint"},
                                              {"PICKWHT.tiff", "PickWhtPoint"},
                                              {"PICKGRAY.tiff", "GraySetting"}};
  const fnd::Rect spoitFrames[4] = {fnd::Rect(20, 155, 21, 21), fnd::Rect(80, 155, 21, 21),
                                    fnd::Rect(140, 155, 21, 21), fnd::Rect(164, 125, 21, 21)};
  for (int i = 0; i < 4; ++i) {
    auto b = std::make_unique<Quirel_NoFocusButton>(spoitFrames[i]);
    b->setButtonType(kit::ButtonType::OnOff);
    b->setBezelStyle(kit::BezelStyle::ShadowlessSquare);
    b->setImagePosition(kit::ImagePosition::ImageOnly);
    b->setImage(kit::Image::fromFile(getFileName(histogramPicture(v1500, spoitNames[i]))));
    // The index is captured by value, since the loop variable is gone by the time a button is
    // clicked.
    b->setAction([this, i] { armSpoit(i); });
    // The fourth button has no entry in pickerNames, so the index must stay below 3 here.
    if (i < 3) b->setAccessibilityName(localized(pickerNames[i]));
    mSpoitBtns[i] = static_cast<Quirel_NoFocusButton*>(mBackgroundView->addSubview(std::move(b)));
  }
  addLabel(fnd::Rect(17, 128, 121, 18), localized("IDC_PGHS_GRAY_BALANCE_STR"));

  // Separators, eyedropper symbol, readouts.
  for (double y : {111.0 - lift, 34.0}) {
    // The separators are placed in the content view, not the background view, so the upper one has
    // to be lowered by hand: 111 - 48 = 63 in the older layout. The lower one keeps its 34, just
    // above the buttons, which end at 4 + 28 = 32.
    auto line = std::make_unique<kit::Box>(fnd::Rect(10, y, size.width - 20, 1));
    line->setBoxType(kit::BoxType::Separator);
    mSubContentView->addSubview(std::move(line));
  }
  // Both sizes share the centre 30, 100: 22 + 8 and 92 + 8 for the 16 point picture, 20 + 10 and
  // 90 + 10 for the 20 point one.
  mImageViews.push_back(addImage(v1500 ? fnd::Rect(22, 92, 16, 16) : fnd::Rect(20, 90, 20, 20), {"PICK.tiff", "TotalColorSetting"}));
  // The two readouts start at the same point and would overlap. Both begin hidden, and
  // fillColorMenu then shows the one that suits the mode.
  for (int color = 0; color < 2; ++color) {
    auto readout = std::make_unique<Quirel_FRPixelValueView>(fnd::Rect(54, 88, color == 0 ? 160 : 40, 19), 0, color);
    readout->setRedTitle(localized("IDC_PGHS_SPUIT_R_LABEL_STR"));
    readout->setGreenTitle(localized("IDC_PGHS_SPUIT_G_LABEL_STR"));
    readout->setBlueTitle(localized("IDC_PGHS_SPUIT_B_LABEL_STR"));
    readout->setGrayTitle(localized(v1500 ? "IDC_PGHS_SPUIT_K_LABEL_STR" : "IDMAC_HIST_K_LABEL"));
    readout->setHidden(true);
    (color == 0 ? mColorReadout : mGrayReadout) =
        static_cast<Quirel_FRPixelValueView*>(mBackgroundView->addSubview(std::move(readout)));
  }

  auto makeButton = [&](const char* key, double x, std::function<void()> action) {
    Quirel_NoFocusButton* b = addPushButton(mBackgroundView, key, fnd::Rect(x, 4 + lift, 98, 28), small, std::move(action));
    widenToTitle(*b);
    return b;
  };
  mBtnReset = makeButton("IDC_PGADV_IPROC_RESET_BTN_STR", 8, [this] { resetBtnClick(); });
  mBtnClose = makeButton("IDC_MAINSHEET_CLOSE_STR", 114, [this] { closeBtnClick(); });

  // Remembers where the markers stand at the neutral values, so that reset and setColorMode can
  // move them back without working out a position.
  for (int m = 0; m < 3; ++m) mOriginX[m] = mMarkers[m]->frame().origin.x;
  initDropDownList();
  mChannelPopupBtn->removeAllPopupItems();
  spoitBtnReflesh();
  mChannelPopupBtn->setMenuOnOff(true);
  mSelectedChannel = 0;
  // Modes 3 to 5 are the colour ones, so the fillColorMenu call below builds the colour channel
  // menu and shows the colour readout.
  mPopupSelected = 3;
  fillColorMenu();
  // Starting values for the selected channel; popupBtnClick takes them afresh when the channel
  // changes, and reset returns them to 0, 128 and 255.
  mFirstBlk = fieldValue(Marker::Black);
  mFirstMid = fieldValue(Marker::Mid);
  mFirstWht = fieldValue(Marker::White);
  setToolTipsHistogram();

  // Observers come after the controls because they name the sender by its pointer, which must
  // already be set.
  observe(Quirel_CTRLS_HistoChannelPopup::kChangePost, mChannelPopupBtn->getPopupBT(), [this] { popupBtnClick(); });
  observe(Quirel_NoFocusPopUpButton::kSetValuePost, mChannelPopupBtn->getPopupBT(), [this] { popupBtnMouseDown(); });
  for (Quirel_NumberField* f : mFields) {
    observe(Quirel_NumberField::kSetFocusPost, f, [this] { showAlertDialog(); });
    observe(Quirel_NumberField::kTextBeginEditPost, f, [this, f] { textShouldBeginEdit(f); });
  }
  for (Quirel_NoFocusButton* b : {mSpoitBtns[0], mSpoitBtns[1], mSpoitBtns[2], mSpoitBtns[3], mBtnReset, mBtnClose})
    observe(Quirel_NoFocusButton::kButtonDownPost, b, [this, b] { buttonDownChk(b); });
  observe(kDlgMouseDownPost, mSubContentView, [this] { dlgMouseDown(); });
  observe(kDlgMouseDownPost, mBackgroundView, [this] { dlgMouseDown(); });
  if (graphView) observe(kDlgMouseDownPost, graphView, [this] { dlgMouseDown(); });
  for (Quirel_DlgImageView* v : mImageViews) observe(kDlgMouseDownPost, v, [this] { dlgMouseDown(); });
  using Handler = void (Quirel_HistogramDialog::*)();
  struct MarkerPosts {
    const char* word;
    Handler down, drag, up;
  };
  static constexpr MarkerPosts kMarkerPosts[3] = {
      {"BLACK", &Quirel_HistogramDialog::mouseDownOnBlackPoint, &Quirel_HistogramDialog::mouseDragOnBlackPoint,
       &Quirel_HistogramDialog::mouseUpOnBlackPoint},
      {"MID", &Quirel_HistogramDialog::mouseDownOnMidPoint, &Quirel_HistogramDialog::mouseDragOnMidPoint,
       &Quirel_HistogramDialog::mouseUpOnMidPoint},
      {"WHITE", &Quirel_HistogramDialog::mouseDownOnWhitePoint, &Quirel_HistogramDialog::mouseDragOnWhitePoint,
       &Quirel_HistogramDialog::mouseUpOnWhitePoint}};
  // The three markers differ only in the word within the notification name and in the handlers, so
  // one table serves nine observers. Each lambda copies its member pointer and calls it on this
  // dialog.
  for (const MarkerPosts& m : kMarkerPosts) {
    observe(std::string("MOUSE_DOWN_") + m.word, nullptr, [this, h = m.down] { (this->*h)(); });
    observe(std::string("MOUSE_DRAG_") + m.word, nullptr, [this, h = m.drag] { (this->*h)(); });
    observe(std::string("MOUSE_UP_") + m.word, nullptr, [this, h = m.up] { (this->*h)(); });
  }
  observe(kHistRefreshPost, nullptr, [this] {
    // A hidden dialog skips the repaint.
    if (isVisible()) {
      setNeedsDisplayInGraph();
      redrawSlider();
    }
  });
  registerSyncObservers();
  // The older layout takes no part in the colour balance dialog's edits.
  const std::vector<Code> takeBackFrom = mOlderLayout
                                             ? std::vector<Code>{Code::TONEBC, Code::CURVE, Code::FINAL, Code::INFO}
                                             : std::vector<Code>{Code::COLOR, Code::TONEBC, Code::CURVE, Code::FINAL, Code::INFO};
  registerTakeBackObservers(takeBackFrom, takeBackFrom);
  storeContentHeights();
}

// Sets up menu, eyedroppers and readout for mPopupSelected. Modes 3 to 5 get the colour channels,
// 1 and 2 a single gray entry. Any other mode leaves the menu empty and the rest as it was.
void Quirel_HistogramDialog::fillColorMenu() {
  mChannelPopupBtn->removeAllPopupItems();
  if (mPopupSelected >= 3 && mPopupSelected <= 5) {
    addColorChannelItems(*mChannelPopupBtn);
    // The eyedroppers are usable only while there is a preview.
    for (Quirel_NoFocusButton* b : mSpoitBtns) b->setEnabled(mHasPreview);
    mColorReadout->setHidden(false);
    mGrayReadout->setHidden(true);
  } else if (mPopupSelected == 1 || mPopupSelected == 2) {
    mChannelPopupBtn->addPopupItem(localized("IDS_GRAY"));
    for (int i = 0; i < 3; ++i) mSpoitBtns[i]->setEnabled(mHasPreview);
    mSpoitBtns[3]->setEnabled(false);
    // Switched off as well as disabled, so that a gray mode cannot leave it showing as pressed.
    mSpoitBtns[3]->setState(0);
    mGrayReadout->setHidden(false);
    mColorReadout->setHidden(true);
    // The gray menu has one entry, so an index kept from a colour mode, such as 2, would point
    // past its end.
    mSelectedChannel = 0;
  }
}

// Changes the mode and returns the controls to neutral. The menu has to be filled before reset,
// which selects its first entry, and tool tips come last because they follow the enabled states
// that fillColorMenu sets.
void Quirel_HistogramDialog::setColorMode(int mode) {
  mPopupSelected = mode;
  if (mGraphFrame) mGraphFrame->setColorMode(mode);
  mChannelPopupBtn->removeAllPopupItems();
  setFieldValue(Marker::Black, 0);
  setFieldValue(Marker::Mid, 128);
  setFieldValue(Marker::White, 255);
  fillColorMenu();
  for (int m = 0; m < 3; ++m) {
    fnd::Rect f = mMarkers[m]->frame();
    f.origin.x = mOriginX[m];
    mMarkers[m]->setFrame(f);
    mMarkers[m]->setHidden(false);
  }
  redrawSlider();
  reset();
  setNeedsDisplayInGraph();
  setEnabledToolTips();
}

// --- showing a crop

const Quirel_CropInfo* Quirel_HistogramDialog::focusedCrop() const {
  // The search runs from the back, so with the first and third of three crops in focus the third
  // is returned. Null entries are passed over. A list with crops but no focus gives null; the
  // template is used only when the list is missing or empty.
  if (mCropList && !mCropList->empty()) {
    for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it)
      if (*it && (*it)->isFocus()) return it->get();
    return nullptr;
  }
  return mTemplateCrop;
}

// Shows the current crop again without writing to any crop. The selected channel decides which
// element of each point set appears in the fields, while the graph receives the full sets.
void Quirel_HistogramDialog::updateHistDialog(Quirel_CropInfo* templateCrop, const CropList* crops, bool hasPreview) {
  mChannelPopupBtn->select(mSelectedChannel);
  if (mGraphFrame) mGraphFrame->setChannel(mSelectedChannel);
  // The fields are about to be filled from the crop, so earlier edit marks no longer apply.
  for (bool& c : mTxtChg) c = false;
  mCropList = crops;
  mTemplateCrop = templateCrop;
  mHasPreview = hasPreview;

  // Must follow the assignments above, because focusedCrop reads mCropList and mTemplateCrop.
  const Quirel_CropInfo* source = focusedCrop();
  HistogramValues points{};
  if (source) points = source->getHistogram();
  if (source && hasPreview) {
    mcropCorRect = source->getcropCorRect();
    mWidth = static_cast<int>(mcropCorRect.size.width);
    mHeight = static_cast<int>(mcropCorRect.size.height);
    mcropCorData = source->getcropBefData();
    // Without image data the graph is not given a new picture, though the stored size has already
    // changed.
    if (mcropCorData && mGraphFrame) mGraphFrame->setImgData(mWidth, mHeight, mcropCorData);
  }
  // Without a focused crop the fields show 0, 0, 0 and the graph gets zero points.
  setFieldValue(Marker::Black, HistMath::element(points.black, mSelectedChannel));
  setFieldValue(Marker::Mid, HistMath::element(points.mid, mSelectedChannel));
  setFieldValue(Marker::White, HistMath::element(points.white, mSelectedChannel));
  // Works from the field values, so it has to come after the three fields are set.
  setSliderSelectedCrop();
  if (mGraphFrame) {
    mGraphFrame->getPreviewInfo(hasPreview);
    mGraphFrame->setBlackPoint(points.black);
    mGraphFrame->setMidPoint(points.mid);
    mGraphFrame->setWhitePoint(points.white);
    mGraphFrame->setGrayPoint(points.gray);
  }
  setNeedsDisplayInGraph();
  spoitBtnReflesh();
  // Cleared before the call, so the step for a fresh opening runs once and later updates pass it
  // by.
  if (mMainBtnOpen) {
    mMainBtnOpen = false;
    endEditingAfterOpening();
  }
}

// Takes the values for the channel on show. The markers are placed separately, by
// setSliderSelectedCrop, which reads these fields.
void Quirel_HistogramDialog::updateHistTxtF(int black, int mid, int white) {
  setFieldValue(Marker::Black, black);
  setFieldValue(Marker::Mid, mid);
  setFieldValue(Marker::White, white);
}

void Quirel_HistogramDialog::setSliderSelectedCrop() {
  for (int m = 0; m < 3; ++m) {
    fnd::Rect f = mMarkers[m]->frame();
    // Only x changes; height and size stay as createHistoDialog set them.
    f.origin.x = HistMath::markerX(fieldValue(static_cast<Marker>(m)));
    mMarkers[m]->setFrame(f);
  }
  popupChannel = mChannelPopupBtn->selected();
}

void Quirel_HistogramDialog::popupBtnClick() {
  // Has to be stored first, since updateHistDialog selects mSelectedChannel in the menu and would
  // otherwise turn the user's choice back.
  mSelectedChannel = mChannelPopupBtn->selected();
  updateHistDialog(mTemplateCrop, mCropList, mHasPreview);
  // Read after the update, so these are the new channel's values and not those of the channel just
  // left.
  mFirstBlk = fieldValue(Marker::Black);
  mFirstMid = fieldValue(Marker::Mid);
  mFirstWht = fieldValue(Marker::White);
}

// --- writing

bool Quirel_HistogramDialog::checkUpdateBlkMidWhtSelectedCrop(int c) const {
  // Tells whether writing the fields would alter at least one target crop. Black, mid and white
  // are compared in channel c alone, but gray in all four elements, matching what
  // setBlkMidWhtSelectedCrop writes. With a mid field of 128 and crops at 128 and 140, the second
  // crop makes it true. No target crops gives false.
  const int b = fieldValue(Marker::Black), m = fieldValue(Marker::Mid), w = fieldValue(Marker::White);
  for (const Quirel_CropInfo* crop : targetCrops()) {
    const HistogramValues h = crop->getHistogram();
    if (HistMath::element(h.black, c) != b || HistMath::element(h.mid, c) != m || HistMath::element(h.white, c) != w)
      return true;
    if (h.gray.master != mGrayPt.master || h.gray.red != mGrayPt.red || h.gray.green != mGrayPt.green ||
        h.gray.blue != mGrayPt.blue)
      return true;
  }
  return false;
}

// setHistogram takes the whole set, so the current one is read first and only black is replaced;
// mid, white and gray go back unchanged.
void Quirel_HistogramDialog::updateCropByBlkPt(Quirel_CropInfo& crop, const ChannelValues& black) {
  HistogramValues h = crop.getHistogram();
  h.black = black;
  crop.setHistogram(h);
}

// Same read, replace and write back as for black, so the calls can follow one another without
// undoing each other.
void Quirel_HistogramDialog::updateCropByMidPt(Quirel_CropInfo& crop, const ChannelValues& mid) {
  HistogramValues h = crop.getHistogram();
  h.mid = mid;
  crop.setHistogram(h);
}

void Quirel_HistogramDialog::updateCropByWhitePt(Quirel_CropInfo& crop, const ChannelValues& white) {
  HistogramValues h = crop.getHistogram();
  h.white = white;
  crop.setHistogram(h);
}

// Gray is replaced in all its elements at once, not for a single channel.
void Quirel_HistogramDialog::updateCropByGrayPt(Quirel_CropInfo& crop, const ChannelValues& gray) {
  HistogramValues h = crop.getHistogram();
  h.gray = gray;
  crop.setHistogram(h);
}

void Quirel_HistogramDialog::setBlkMidWhtSelectedCrop() {
  const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
  const int c = mChannelPopupBtn->selected();
  // Must be asked before the loop below, because once the crops are written they match the fields
  // and no difference would be found.
  const bool changed = v1700 && checkUpdateBlkMidWhtSelectedCrop(c);
  if (mGraphFrame) mGraphFrame->setChannel(c);
  const int b = fieldValue(Marker::Black), m = fieldValue(Marker::Mid), w = fieldValue(Marker::White);
  std::optional<HistogramValues> last;
  for (Quirel_CropInfo* crop : targetCrops()) {
    const HistogramValues h = crop->getHistogram();
    ChannelValues black = h.black, mid = h.mid, white = h.white;
    // Only element c changes. With stored mids of 128, 128, 128, 128, channel 2 and a field of
    // 140, the result is 128, 128, 140, 128.
    HistMath::setElement(black, c, b);
    HistMath::setElement(mid, c, m);
    HistMath::setElement(white, c, w);
    updateCropByBlkPt(*crop, black);
    updateCropByMidPt(*crop, mid);
    updateCropByWhitePt(*crop, white);
    // mGrayPt goes to each target crop whole, whatever channel is selected, so it must be current
    // before this method is called.
    updateCropByGrayPt(*crop, mGrayPt);
    // Read back after the writes; the graph ends up with the values of the last target crop.
    last = crop->getHistogram();
  }
  // With no target crop the graph still gets points to draw, taken from the template.
  if (!last && mTemplateCrop) last = mTemplateCrop->getHistogram();
  if (last && mGraphFrame) {
    mGraphFrame->setBlackPoint(last->black);
    mGraphFrame->setMidPoint(last->mid);
    mGraphFrame->setWhitePoint(last->white);
    mGraphFrame->setGrayPoint(last->gray);
  }
  // The change is announced only for scanners that pass the version test, and not when the fields
  // already matched the crops.
  if (v1700 && changed) {
    postDialogValueChange(true);
    mNeedRemakeCropCorrection = true;
  }
}

// --- reset and close

void Quirel_HistogramDialog::initDropDownList() {
  popupChannel = 0;
  for (bool& c : mTxtChg) c = false;
}

// Returns the controls to neutral and selects the first channel. The stored points of the crops
// are the business of resetDropDownList, which resetBtnClick calls next.
void Quirel_HistogramDialog::reset() {
  mChannelPopupBtn->select(0);
  setFieldValue(Marker::Black, 0);
  setFieldValue(Marker::Mid, 128);
  setFieldValue(Marker::White, 255);
  mFirstBlk = 0, mFirstMid = 128, mFirstWht = 255;
  for (int m = 0; m < 3; ++m) {
    fnd::Rect f = mMarkers[m]->frame();
    f.origin.x = mOriginX[m];
    mMarkers[m]->setFrame(f);
  }
  redrawSlider();
  // Stops at the first button that is on, and so relies on no more than one being on at a time.
  for (Quirel_NoFocusButton* b : mSpoitBtns)
    if (b->state()) {
      b->setState(0);
      break;
    }
  initDropDownList();
}

void Quirel_HistogramDialog::resetDropDownList() {
  // In the order black, mid, white, gray, each with four elements: master, red, green and blue.
  const HistogramValues defaults{{0, 0, 0, 0}, {128, 128, 128, 128}, {255, 255, 255, 255}, {128, 128, 128, 128}};
  auto same = [](const ChannelValues& a, const ChannelValues& b) {
    return a.master == b.master && a.red == b.red && a.green == b.green && a.blue == b.blue;
  };
  bool changed = false;
  for (Quirel_CropInfo* crop : targetCrops()) {
    const HistogramValues h = crop->getHistogram();
    // Compared before the crop is overwritten; one differing element in one crop is enough to
    // count as a change.
    if (!same(h.black, defaults.black) || !same(h.mid, defaults.mid) || !same(h.white, defaults.white) ||
        !same(h.gray, defaults.gray)) {
      mImageUpdateDone = true;
      changed = true;
    }
    crop->setHistogram_Channel(0);
    crop->setHistogram(defaults);
  }
  // The dialog's own copies must follow. A stale mGrayPt would be written back into the crops by
  // the next setBlkMidWhtSelectedCrop.
  mBlkPt = defaults.black, mMidPt = defaults.mid, mWhtPt = defaults.white, mGrayPt = defaults.gray;
  if (mGraphFrame) {
    mGraphFrame->setBlackPoint(defaults.black);
    mGraphFrame->setMidPoint(defaults.mid);
    mGraphFrame->setWhitePoint(defaults.white);
    mGraphFrame->setGrayPoint(defaults.gray);
  }
  if (mScannerInfo && mScannerInfo->isVer1700Later() && changed) {
    postDialogValueChange(true);
    mNeedRemakeCropCorrection = true;
  }
}

// Resets the controls first, then the crops and the graph's points, and redraws once the graph is
// back on channel 0.
void Quirel_HistogramDialog::resetBtnClick() {
  reset();
  resetDropDownList();
  if (mGraphFrame) mGraphFrame->setChannel(0);
  setNeedsDisplayInGraph();
  // Keeps the stored index in line with the menu, where reset chose entry 0; the next
  // updateHistDialog selects from it.
  mSelectedChannel = 0;
  // resetDropDownList sets mImageUpdateDone when a crop really differed from the defaults.
  postFinishedEdit(mImageUpdateDone, true);
  post(kSpoitStopPost);
}

void Quirel_HistogramDialog::closeBtnClick() {
  // The flag is cleared before the notifications go out, so a second call does not repeat them.
  // Closing itself happens with or without it.
  if (mUpdateImageFlg) {
    mUpdateImageFlg = false;
    post(kFinalUpdatePost);
    post(kSpoitStopPost);
    postDialogValueChange(false);
    postRemakeCropFromCorrection();
  }
  close();
}

// Sent here too, because closeBtnClick posts it only when an update is outstanding.
void Quirel_HistogramDialog::windowWillClose(kit::Window&) { post(kSpoitStopPost); }

void Quirel_HistogramDialog::willCloseDlg() {
  // Settles a field edit still open at closing; if no field is marked as changed, nothing is
  // written or posted.
  const std::optional<Marker> m = changedMarker();
  if (!m) return;
  Quirel_NumberField* f = field(*m);
  const std::string text = f->stringValue();
  int b = fieldValue(Marker::Black), mid = fieldValue(Marker::Mid), w = fieldValue(Marker::White);
  // An empty or non-number text is no value: the stored one stays.
  const bool number = !text.empty() && roundDownForString(text, 0) != "nan";
  // The typed value is kept only if it is a number and the three points pass the order check.
  // Otherwise the stored value returns: an emptied mid field over a stored 140 shows 140 again.
  if (!(number && HistMath::orderKept(b, mid, w))) {
    const Quirel_CropInfo* source = focusedCrop();
    // focusedCrop gives null for a list in which no crop has focus, so the template is tried next.
    // If that is null as well, the value falls back to 0.
    if (!source) source = mTemplateCrop;
    const HistogramValues h = source ? source->getHistogram() : HistogramValues{};
    const int c = mChannelPopupBtn->selected();
    const ChannelValues& set = *m == Marker::Black ? h.black : *m == Marker::Mid ? h.mid : h.white;
    setFieldValue(*m, HistMath::element(set, c));
  } else {
    // Writes the parsed integer back, so the field shows the number that will be stored.
    setFieldValue(*m, f->intValue());
  }
  // Reads the fields, so it must wait until the edited one has been accepted or put back.
  setBlkMidWhtSelectedCrop();
  post("HIST_FIX_TO_MAIN");
  postDialogValueChange(false);
}

// --- enabling

void Quirel_HistogramDialog::setControlsEnabled(bool enabled) {
  for (Quirel_NumberField* f : mFields)
    if (f) f->setEnabled(enabled);
  if (mChannelPopupBtn) mChannelPopupBtn->setEnabled(enabled);
  if (mBtnReset) mBtnReset->setEnabled(enabled);
  if (mBtnClose) mBtnClose->setEnabled(enabled);
  // Eyedroppers are not simply all switched on, since their state also depends on preview and
  // mode, as in fillColorMenu.
  if (enabled) {
    spoitBtnReflesh();
  } else {
    for (Quirel_NoFocusButton* b : mSpoitBtns)
      if (b) b->setEnabled(false);
  }
}

void Quirel_HistogramDialog::setEnabledToolTips() {
  // Gives an enabled control its tip and takes it from a disabled one. A tip already in place is
  // left alone, so repeated calls change nothing.
  auto keep = [this](kit::View* v, bool enabled, const char* key) {
    if (!v) return;
    if (enabled && v->toolTip().empty()) v->setToolTip(localized(key, "ToolTips"));
    if (!enabled && !v->toolTip().empty()) v->setToolTip("");
  };
  if (mChannelPopupBtn) keep(mChannelPopupBtn->getPopupBT(), mChannelPopupBtn->isEnabled(), "IDC_PGBC_CH_CMB");
  const char* keys[3] = {"IDC_PGHS_SHADOW_BTN", "IDC_PGHS_MIDTONE_BTN", "IDC_PGHS_HILIGHT_BTN"};
  for (int i = 0; i < 3; ++i) {
    if (mSpoitBtns[i]) keep(mSpoitBtns[i], mSpoitBtns[i]->isEnabled(), keys[i]);
    if (mFields[i]) keep(mFields[i], mFields[i]->isEnabled(), keys[i]);
  }
  if (mSpoitBtns[3]) keep(mSpoitBtns[3], mSpoitBtns[3]->isEnabled(), "IDC_PGHS_GRAY_BALANCE_BTN");
  if (mBtnReset) keep(mBtnReset, mBtnReset->isEnabled(), "IDC_PGHS_RESET_BTN");
  if (mBtnClose) keep(mBtnClose, mBtnClose->isEnabled(), "IDC_PGHS_CLOSE_BTN");
}

// Differs from setControlsTakePresses in the fields alone: here they get setFocus, there
// setDownOnOff.
void Quirel_HistogramDialog::setMouseDownOnControl(bool on) {
  if (mChannelPopupBtn) mChannelPopupBtn->setMenuOnOff(on);
  for (Quirel_NumberField* f : mFields)
    if (f) f->setFocus(on);
  for (Quirel_NoFocusButton* b : {mSpoitBtns[0], mSpoitBtns[1], mSpoitBtns[2], mSpoitBtns[3], mBtnReset, mBtnClose})
    if (b) b->setDownOnOff(on);
}

void Quirel_HistogramDialog::setControlsTakePresses(bool on) {
  if (mChannelPopupBtn) mChannelPopupBtn->setMenuOnOff(on);
  for (Quirel_NumberField* f : mFields)
    if (f) f->setDownOnOff(on);
  for (Quirel_NoFocusButton* b : {mSpoitBtns[0], mSpoitBtns[1], mSpoitBtns[2], mSpoitBtns[3], mBtnReset, mBtnClose})
    if (b) b->setDownOnOff(on);
}

// --- redrawing and key window

void Quirel_HistogramDialog::setNeedsDisplayInGraph() {
  if (!mGraphFrame) return;
  // The view around the graph is marked too, and a graph not yet placed in one is allowed for.
  if (kit::View* super = mGraphFrame->superview()) super->setNeedsDisplay(true);
  mGraphFrame->updateDisplay();
}

void Quirel_HistogramDialog::redrawSlider() {
  if (!mSliderBackgroundView) return;
  // The markers are siblings of the strip, not its children, so the area is marked in their common
  // parent; otherwise a moved marker could leave its old picture behind.
  if (kit::View* super = mSliderBackgroundView->superview()) super->setNeedsDisplayInRect(mSliderBackgroundView->frame());
  mSliderBackgroundView->setNeedsDisplay(true);
}

void Quirel_HistogramDialog::refreshAfterBecomingKey() {
  setNeedsDisplayInGraph();
  redrawSlider();
  post(kFinalRefreshPost);
}

void Quirel_HistogramDialog::windowDidResignKey(kit::Window&) {
  // While one of the mTextAlert flags is set, the first responder is left as it is. Otherwise the
  // window gives it up, so that no field holds it while another window is key.
  for (bool alert : mTextAlert)
    if (alert) return;
  if (mWindow) mWindow->makeFirstResponder(nullptr);
}
