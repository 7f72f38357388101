/*
 * Runs the brightness and contrast dialog: two rows of field, slider and stepper edit one channel
 * of the values held by the target crops, and a graph shows the result. Slider and stepper changes
 * reach the crops through setSelectedCrop. Typed text only marks its row as pending; the next
 * press, end of editing or window change claims that mark and runs checkRow, which stores the
 * number or brings the old one back. mToneBCChannel decides which component the rows read and
 * write. createToneBCDialog has to run before the handlers, since many of them use the controls
 * without a null test.
 */
#include "ui/adjust/ToneBCDialog.h"

#include <cmath>

#include "kit/Box.h"
#include "kit/Control.h"
#include "kit/Font.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "ui/adjust/GraphFrameView.h"
#include "ui/adjust/ToneBCGraphView.h"
#include "ui/controls/CTRLS_ToneBCChannelPopup.h"
#include "ui/controls/CTRLS_ToneBCGraph.h"
#include "ui/controls/CTRLS_ToneBCInputTextF.h"
#include "ui/controls/CTRLS_ToneBCText.h"
#include "ui/controls/DlgBackgroundView.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/SliderCell.h"
#include "ui/controls/StepperCell.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// Both ends are accepted: 127 passes checkRow, 128 is refused.
constexpr int kToneBCMin = -127;
constexpr int kToneBCMax = 127;
// The strip over the graph area.
constexpr double kToneBCTopStrip = 33;

// The index is the item number in the channel menu; anything but 1 to 3 means master, which is
// also what the gray menu uses with its channel 0.
int toneBCComponent(const ChannelValues& v, int channel) {
  switch (channel) {
    case 1: return v.red;
    case 2: return v.green;
    case 3: return v.blue;
    default: return v.master;
  }
}

// Has to keep the same mapping as toneBCComponent, or a value written for one channel would show
// up under another.
void setToneBCComponent(ChannelValues& v, int channel, int value) {
  switch (channel) {
    case 1: v.red = value; break;
    case 2: v.green = value; break;
    case 3: v.blue = value; break;
    default: v.master = value; break;
  }
}

// Returns a reference into the record, so writing through it changes the caller's copy. Row 0 is
// brightness, any other row contrast.
ChannelValues& toneBCHalf(ToneBCValues& v, int row) { return row == 0 ? v.brightness : v.contrast; }

// The y values grow upward inside the background view: the buttons sit at 4, contrast starts at 46
// and brightness at 120.
struct ToneBCRowLook {
  const char* title;
  double titleY, fieldY, stepperY, labelY, sliderY;
  const char* leftKey;
  const char* rightKey;
  const char* olderLeftKey;  // before 1600
  const char* olderRightKey;
  const char* newImages[3];  // left end, bar, right end
  const char* oldImages[3];
  const char* toolTip;
};

// Indexed by row number, so the order has to match toneBCHalf. The contrast positions lie 74 below
// the brightness ones throughout (170 and 96, 120 and 46).
constexpr ToneBCRowLook kToneBCRows[2] = {
    {"IDC_PGBC_BRGHT_LABEL_STR", 170, 170, 168, 148, 120, "IDC_PGBC_DARK_LABEL_STR", "IDC_PGBC_BRGHT2_LABEL_STR",
     "IDC_PGBC_DARK_LABEL_STR", "IDC_PGBC_BRGHT2_LABEL_STR",
     {"ADJ_BRIGHT_L.tiff", "ADJ_BER_BLK_WHT.tiff", "ADJ_BRIGHT_H.tiff"}, {"Brightness_L", "BrightnessBar", "Brightness_R"},
     "IDC_PGBC_BRIGHTNESS_SLD"},
    {"IDC_PGBC_CNTRST_LABEL_STR", 96, 96, 94, 74, 46, "IDC_PGBC_LOW_LABEL_STR", "IDC_PGBC_HIGH_LABEL_STR", "IDS_INFO_COPY1",
     "IDS_INFO_COPY2", {"ADJ_CONTRAST_L.tiff", "ADJ_BER_HALF_WHT_BLK.tiff", "ADJ_CONTRAST_H.tiff"},
     {"Contrast_L.icns", "ContrastBar", "Contrast_R.icns"}, "IDC_PGBC_CONTRAST_SLD"},
};

}  // namespace

// Builds none of this dialog's controls; createToneBCDialog does that, which is why setColorMode
// and setOpend test for null.
Quirel_ToneBCDialog::Quirel_ToneBCDialog(const CropList* crops, Quirel_CropInfo* templateCrop,
                                         const Quirel_UIScannerInfo* scannerInfo, kit::Window* parentWindow,
                                         double userSpaceScaleFactor)
    : Quirel_FloatingDialog(Code::TONEBC, {Code::COLOR, Code::HIST}, crops, templateCrop, scannerInfo, parentWindow),
      mUserSpaceScaleFactor(userSpaceScaleFactor) {}

// The observers capture this and the fields hold it as their delegate. Both links are cut first,
// so a late post or text event can't reach a dialog that is being destroyed.
Quirel_ToneBCDialog::~Quirel_ToneBCDialog() {
  stopObserving();
  for (auto& r : mInputs)
    if (r && r->getNumberTxtF()) r->getNumberTxtF()->setDelegate(nullptr);
}

kit::View* Quirel_ToneBCDialog::graphArea() const { return mGraphAreaView; }

// --- window

void Quirel_ToneBCDialog::createToneBCDialog(fnd::Size size) {
  // Builds in order of need: panel, background views, channel menu, graph, rows and buttons, and
  // then the observers, which take the finished controls as senders.
  createPanel(size, "IDD_PAGE_TONE_BC_STR", true);
  // Without scanner info both flags are false, which selects the older pictures and labels.
  const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
  const bool v1600 = mScannerInfo && mScannerInfo->isVer1600Later();
  const kit::Font small = kit::Font::systemFont(10);

  const double innerX = columnX(size.width);
  mBackgroundView = installBackgroundViews(size, fnd::Rect(innerX, 0, 220, 400), mSubContentView);
  // placeColumn sets the frames itself when the graph folds; automatic resizing would move the
  // subviews a second time.
  mBackgroundView->setAutoresizesSubviews(false);
  // Pictures collected in mImageViews are watched for clicks by registerToneBCObservers, so a
  // picture added another way would not settle a typed value when pressed.
  auto addImage = [&](kit::View* parent, fnd::Rect frame, const char* name, kit::ImageScaling scaling) {
    return mImageViews.emplace_back(addPicture(parent, frame, name, scaling));
  };

  // Fold button and channel menu over the graph.
  auto fold = std::make_unique<Quirel_NoFocusButton>(v1500 ? fnd::Rect(5, 375, 20, 20) : fnd::Rect(5, 376, 17, 18));
  fold->setButtonType(kit::ButtonType::MomentaryChange);
  fold->setBezelStyle(kit::BezelStyle::ShadowlessSquare);
  fold->setBordered(false);
  fold->setImagePosition(kit::ImagePosition::ImageOnly);
  fold->setImage(kit::Image::fromFile(getFileName(v1500 ? "BT_FOLD.tif" : "Folditem")));
  fold->setAction([this] { changeBtnClick(); });
  // The view takes over ownership of the button; mChangeBtn only points to it.
  mChangeBtn = static_cast<Quirel_NoFocusButton*>(mBackgroundView->addSubview(std::move(fold)));
  mChannelPopupBtn = std::make_unique<Quirel_CTRLS_ToneBCChannelPopup>();
  mChannelPopupBtn->setTitleTxtTitle(localized("IDC_PGBC_CH_LABEL_STR"));
  mChannelPopupBtn->setTitleTxtRect(28, 377, 72, 13);
  mChannelPopupBtn->setPopupBTRect(100, 371, 96, 22);
  mChannelPopupBtn->setPopupBTFont(small);
  mChannelPopupBtn->getPopupBT()->setNotificationType(2);
  mBackgroundView->addSubview(mChannelPopupBtn->getTitleTxt());
  mBackgroundView->addSubview(mChannelPopupBtn->getPopupBT());
  mChannelPopupBtn->setPopupBTAction();

  // Graph area: frame, graph, gradation bars.
  buildGraphArea(220, v1500 ? "ADJ_VERTICAL.tif" : "GradationverticalBar",
                 v1500 ? "ADJ_HORIZONTAL.tif" : "GradationHorizonBar");

  // Brightness and contrast rows.
  // The end icons scaled to fit beside the slider, whichever picture set.
  const double endSize = 20;
  for (int r = 0; r < 2; ++r) {
    const ToneBCRowLook& look = kToneBCRows[r];
    auto input = makeInputRow(look.title, look.titleY, look.fieldY, look.stepperY, look.sliderY, small);

    // Half of the column less a margin of 5 on both sides: floor(210 / 2) = 105, so the left label
    // covers 5 to 110 and the right one 110 to 215.
    const double labelWidth = std::floor((220 - 10) / 2.0);
    // Only the contrast row switches keys before 1600; the brightness row has the same pair in
    // both places.
    const char* keys[2] = {v1600 || r == 0 ? look.leftKey : look.olderLeftKey,
                           v1600 || r == 0 ? look.rightKey : look.olderRightKey};
    for (int side = 0; side < 2; ++side) {
      auto label = std::make_unique<Quirel_CTRLS_ToneBCText>();
      label->setTitleTxtTitle(localized(keys[side]));
      label->setTitleTxtRect(side == 0 ? 5 : 5 + labelWidth, look.labelY, labelWidth, 16);
      label->getTitleTxt()->setAlignment(side == 0 ? kit::TextAlignment::Left : kit::TextAlignment::Right);
      label->getTitleTxt()->setFont(small);
      mBackgroundView->addSubview(label->getTitleTxt());
      mLabels.push_back(std::move(label));
    }
    const char* const* names = v1500 ? look.newImages : look.oldImages;
    // Centers the 20 high icon on the 25 high slider: for brightness 120 + 2.5 = 122.5.
    const double endY = look.sliderY + (25 - endSize) / 2;
    addImage(mBackgroundView, fnd::Rect(2, endY, endSize, endSize), names[0],
             kit::ImageScaling::ProportionallyUpOrDown);
    // Covers 24 to 196, the same stretch as the slider set in makeInputRow, between the icons at 2
    // to 22 and 198 to 218.
    addImage(mBackgroundView, fnd::Rect(24, look.sliderY - 4, 172, 8), names[1], kit::ImageScaling::AxesIndependently);
    addImage(mBackgroundView, fnd::Rect(198, endY, endSize, endSize), names[2],
             kit::ImageScaling::ProportionallyUpOrDown);
    // The slider over its bar.
    mBackgroundView->addSubview(input->getSlider());
    mInputs[static_cast<std::size_t>(r)] = std::move(input);
  }

  addSeparator(mSubContentView, fnd::Rect(10, 36, size.width - 20, 1));
  auto makeButton = [&](const char* key, double x, std::function<void()> action) {
    Quirel_NoFocusButton* b = addPushButton(mBackgroundView, key, fnd::Rect(x, 4, 98, 28), small, std::move(action));
    widenToTitle(*b);
    return b;
  };
  mResetBtn = makeButton("IDC_PGADV_IPROC_RESET_BTN_STR", 8, [this] { resetBtnClick(); });
  mCloseBtn = makeButton("IDC_MAINSHEET_CLOSE_STR", 114, [this] { closeBtnClick(); });

  // Mode 3 gives the colour channel items, until setColorMode picks another mode.
  popupSelected = 3;
  fillChannelMenu();
  mToneBCChannel = 0;
  mChannelPopupBtn->select(0);
  mChgBtnOnOffState = true;
  setToolTipsToneBC();

  registerToneBCObservers({Code::COLOR, Code::HIST, Code::CURVE, Code::FINAL, Code::INFO});

  storeContentHeights();
  // Folding takes away just the graph area. The open height is read here, so it has to be stored
  // first.
  mContentHeight_Close = mContentHeight_Open - kGraphAreaHeight;
}

// Connects the finished controls to their handlers; popup, rows and buttons must exist. Popup,
// slider and stepper have two kinds of handler: one settles a pending typed value, the other
// carries out the control's own change.
void Quirel_ToneBCDialog::registerToneBCObservers(const std::vector<Code>& takeBackFrom) {
  kit::View* graphView = mGraphFrame && mGraphFrame->getGraphView() ? mGraphFrame->getGraphView()->linkedView() : nullptr;
  observe(Quirel_CTRLS_ToneBCChannelPopup::kChangePost, mChannelPopupBtn->getPopupBT(), [this] { popupBtnClick(); });
  observe(Quirel_NoFocusPopUpButton::kSetValuePost, mChannelPopupBtn->getPopupBT(), [this] { popupBtnMouseDown(); });
  for (int r = 0; r < 2; ++r) {
    Quirel_CTRLS_ToneBCInputTextF* in = row(r);
    // The row number is captured by value, because the handler runs long after the loop variable
    // is gone.
    observe(Quirel_CTRLS_LevelInput::kSliderPost, in->getSlider(), [this, r] { sliderMove(r); });
    observe(Quirel_Slider::kSliderMovePost, in->getSlider(), [this] { sliderMoveChk(); });
    observe(Quirel_NumberField::kTextBeginEditPost, in->getNumberTxtF(), [this, r] { textShouldBeginEdit(r); });
    observe(Quirel_NumberField::kSetFocusPost, in->getNumberTxtF(), [this] { showAlertDialog(); });
    observe(Quirel_CTRLS_LevelInput::kStepperPost, in->getStepper(), [this, r] { stepperClick(r); });
    observe(Quirel_NoFocusStepper::kStepperDownPost, in->getStepper(), [this] { stepperDownChk(); });
    observe(Quirel_StepperCell::kStopTrackingPost, in->getStepperCell(), [this, r] { stepperUp(r); });
    observe(Quirel_SliderCell::kStopTrackingPost, in->getSliderCell(), [this] { mouseUpOnSlider(); });
  }
  // The button is passed along so that buttonDownChk can tell reset from the other two.
  for (Quirel_NoFocusButton* b : {mChangeBtn, mResetBtn, mCloseBtn})
    observe(Quirel_NoFocusButton::kButtonDownPost, b, [this, b] { buttonDownChk(b); });
  // A press on an empty part of the dialog also settles a typed value. The graph's view may be
  // null, hence the test.
  for (kit::View* v : {static_cast<kit::View*>(mSubContentView), static_cast<kit::View*>(mBackgroundView),
                       static_cast<kit::View*>(mGraphAreaView), graphView})
    if (v) observe(kDlgMouseDownPost, v, [this] { dlgMouseDown(); });
  for (Quirel_DlgImageView* v : mImageViews) observe(kDlgMouseDownPost, v, [this] { dlgMouseDown(); });
  registerSyncObservers();
  registerTakeBackObservers(takeBackFrom, takeBackFrom);

}

// Adds the graph's parts to a view of their own, so that placeColumn can shrink them to height 0
// together. Needs mBackgroundView and mLowerHeight.
void Quirel_ToneBCDialog::buildGraphArea(double width, const char* verticalBar, const char* horizontalBar) {
  mGraphAreaView = static_cast<Quirel_DlgBackgroundView*>(mBackgroundView->addSubview(
      std::make_unique<Quirel_DlgBackgroundView>(fnd::Rect(0, mLowerHeight, width, kGraphAreaHeight))));
  mGraphAreaView->setAutoresizesSubviews(false);
  auto addBar = [this](fnd::Rect frame, const char* name) {
    Quirel_DlgImageView* bar = addPicture(mGraphAreaView, frame, name, kit::ImageScaling::AxesIndependently);
    mImageViews.push_back(bar);
    // Kept in a second list as well, because changeBtnClick hides these bars with the graph but
    // leaves the slider pictures visible.
    mGradationViews.push_back(bar);
  };
  addBar(fnd::Rect(24, 16, 10, 153), verticalBar);
  mFrame = static_cast<Quirel_GraphFrameView*>(
      mGraphAreaView->addSubview(std::make_unique<Quirel_GraphFrameView>(fnd::Rect(36, 16, 152, 152))));
  // A view handed in beforehand is used as it is; the standard graph is made only when there is
  // none.
  if (!mPendingGraphView) mPendingGraphView = std::make_unique<Quirel_ToneBCGraphView>();
  // Fetched before the move below, which leaves mPendingGraphView empty.
  kit::View* graphView = mPendingGraphView->linkedView();
  mGraphFrame = std::make_unique<Quirel_CTRLS_ToneBCGraph>(std::move(mPendingGraphView));
  if (graphView) {
    mGraphAreaView->addSubview(graphView);
    // One unit inside the 152 square frame on all sides: 37 to 187 within 36 to 188.
    mGraphFrame->setGraphViewRect(37, 17, 150, 150);
  }
  addBar(fnd::Rect(36, 3, 153, 10), horizontalBar);
}

// Makes one row and adds its title, field and stepper to the column. The slider is left for the
// caller to add, since it has to go in after the bar picture to lie over it.
std::unique_ptr<Quirel_CTRLS_ToneBCInputTextF> Quirel_ToneBCDialog::makeInputRow(const char* titleKey, double titleY,
                                                                                double fieldY, double stepperY,
                                                                                double sliderY, const kit::Font& font) {
  auto input = std::make_unique<Quirel_CTRLS_ToneBCInputTextF>(kPictureFolder);
  input->setTitleTxtTitle(localized(titleKey));
  input->setTitleTxtRect(7, titleY, 150, 17);
  input->setNumberFieldFont(font);
  input->setNumberTxtFRect(157, fieldY, 40, 19);
  input->setStepperRect(197, stepperY, 20, 22);
  input->setSliderRect(24, sliderY, 172, 25);
  input->setStringValue("0");
  input->getSlider()->setIntValue(0);
  // From here on typing in the field reaches controlTextDidChange and controlTextDidEndEditing;
  // the destructor takes the delegate away again.
  input->getNumberTxtF()->setDelegate(this);
  mBackgroundView->addSubview(input->getTitleTxt());
  mBackgroundView->addSubview(input->getNumberTxtF());
  mBackgroundView->addSubview(input->getStepper());
  input->setAction();
  return input;
}

// Modes 3 to 5 list the colour channels and leave the current channel as it was; modes 1 and 2
// list gray alone and force channel 0. Any other mode leaves the menu empty.
void Quirel_ToneBCDialog::fillChannelMenu() {
  mChannelPopupBtn->removeAllPopupItems();
  if (popupSelected >= 3 && popupSelected <= 5) {
    addColorChannelItems(*mChannelPopupBtn);
  } else if (popupSelected == 1 || popupSelected == 2) {
    mChannelPopupBtn->addPopupItem(localized("IDS_GRAY"));
    mToneBCChannel = 0;
  }
  mChannelPopupBtn->setPopupBTFont(kit::Font::systemFont(10));
}

// Puts the rows to 0 on screen only. The crops keep their values, and the next updateToneBCDialog
// reads them back.
void Quirel_ToneBCDialog::setColorMode(int mode) {
  popupSelected = mode;
  if (!mChannelPopupBtn) return;
  fillChannelMenu();
  for (int r = 0; r < 2; ++r) setRowValue(r, 0);
  mChannelPopupBtn->select(0);
  if (mGraphFrame) mGraphFrame->updateDisplay();
}

void Quirel_ToneBCDialog::placeColumn() {
  if (!mWindow || !mBackgroundView) return;
  const double height = mWindow->contentRectSize().height;
  if (height <= 0) return;  // only the title bar: nothing to place
  // A folded graph takes no height, so the strip with the fold button and channel menu moves down
  // onto the rows.
  const double area = mChgBtnOnOffState ? kGraphAreaHeight : 0;
  // The offsets below give back the positions used at creation: at a top of 367 the column is 367
  // + 33 = 400 high, the popup sits at 371, its title at 377 and the fold button at 375 or 376.
  const double top = mLowerHeight + area;
  fnd::Rect column = mBackgroundView->frame();
  column.size.height = top + kToneBCTopStrip;
  mBackgroundView->setFrame(column);
  mGraphAreaView->setFrame(fnd::Rect(0, mLowerHeight, 220, area));
  fnd::Rect fold = mChangeBtn->frame();
  // Both button sizes get the same center, 18 above top: 8 + 20 / 2 for the newer one, 9 + 18 / 2
  // for the older.
  fold.origin.y = top + (fold.size.height > 18 ? 8 : 9);
  mChangeBtn->setFrame(fold);
  for (kit::View* v : {static_cast<kit::View*>(mChannelPopupBtn->getTitleTxt()),
                       static_cast<kit::View*>(mChannelPopupBtn->getPopupBT())}) {
    fnd::Rect r = v->frame();
    r.origin.y = top + (v == mChannelPopupBtn->getPopupBT() ? 4 : 10);
    v->setFrame(r);
  }
  mSubContentView->setNeedsDisplay(true);
}

void Quirel_ToneBCDialog::setContentState(int state) {
  // The base goes first, because placeColumn reads the window's content height and gives up when
  // it is 0.
  Quirel_FloatingDialog::setContentState(state);
  placeColumn();
}

// Returns false on every path, so the window itself never zooms. From 1400 on the zoom button
// hides the content instead, and a second press brings it back folded or unfolded as it was.
bool Quirel_ToneBCDialog::windowShouldZoom(kit::Window&, const fnd::Rect&) {
  if (!(mScannerInfo && mScannerInfo->isVer1400Later())) return false;
  if (mContentState == kHidden)
    setContentState(mChgBtnOnOffState ? kOpen : kClosed);
  else
    setContentState(kHidden);
  return false;
}

void Quirel_ToneBCDialog::changeBtnClick() {
  const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
  mChangeBtn->setState(0);
  // Flipped before the rest, since the picture, the hidden views and placeColumn all go by the new
  // state.
  mChgBtnOnOffState = !mChgBtnOnOffState;
  postFinishedEdit(mUpdateImageFlg, false);
  const char* picture = mChgBtnOnOffState ? (v1500 ? "BT_FOLD.tif" : "Folditem") : (v1500 ? "BT_SPREAD.tif" : "Spreaditem");
  mChangeBtn->setImage(kit::Image::fromFile(getFileName(picture)));
  mFrame->setHidden(!mChgBtnOnOffState);
  mGraphFrame->setHidden(!mChgBtnOnOffState);
  for (Quirel_DlgImageView* v : mGradationViews) v->setHidden(!mChgBtnOnOffState);
  setContentState(mChgBtnOnOffState ? kOpen : kClosed);
}

void Quirel_ToneBCDialog::setOpend(bool open) {
  // Goes through the button's own handler so that picture, views and height follow. The assignment
  // after it makes a difference only when there is no button.
  if (mChangeBtn && mChgBtnOnOffState != open) changeBtnClick();
  mChgBtnOnOffState = open;
}

void Quirel_ToneBCDialog::setEnabledToolTips() {
  // Gives an enabled control its tip and empties that of a disabled one, touching the tip only
  // when it doesn't match the state already.
  auto follow = [this](kit::Control* v, const char* key) {
    if (!v) return;
    if (v->isEnabled() && v->toolTip().empty()) v->setToolTip(localized(key, "ToolTips"));
    if (!v->isEnabled() && !v->toolTip().empty()) v->setToolTip("");
  };
  if (mChannelPopupBtn) follow(mChannelPopupBtn->getPopupBT(), "IDC_PGBC_CH_CMB");
  follow(mChangeBtn, "IDC_PGBC_FOLD_BTN");
  for (int r = 0; r < 2; ++r) {
    if (!row(r)) continue;
    follow(row(r)->getSlider(), kToneBCRows[r].toolTip);
    follow(row(r)->getStepper(), kToneBCRows[r].toolTip);
    follow(row(r)->getNumberTxtF(), kToneBCRows[r].toolTip);
  }
  follow(mResetBtn, "IDC_PGBC_RESET_BTN");
  follow(mCloseBtn, "IDC_PGBC_CLOSE_BTN");
}

void Quirel_ToneBCDialog::setControlsEnabled(bool enabled) {
  for (auto& r : mInputs)
    if (r) r->setEnabled(enabled);
  if (mChannelPopupBtn) mChannelPopupBtn->setEnabled(enabled);
  for (Quirel_NoFocusButton* b : {mChangeBtn, mResetBtn, mCloseBtn})
    if (b) b->setEnabled(enabled);
}

// Switches the controls' press handling for both rows at once. textShouldBeginEdit and an
// unacceptable text turn it off; an acceptable text, or takeBack after a refusal, turns it on.
void Quirel_ToneBCDialog::setMouseDownOnControl(bool on) {
  for (auto& r : mInputs) {
    if (!r) continue;
    r->getNumberTxtF()->setFocus(on);
    r->getStepper()->setDownOnOff(on);
    r->getSlider()->setMoveOnOff(on);
  }
  if (mChannelPopupBtn) mChannelPopupBtn->setMenuOnOff(on);
  for (Quirel_NoFocusButton* b : {mChangeBtn, mResetBtn, mCloseBtn})
    if (b) b->setDownOnOff(on);
}

// --- values

Quirel_CropInfo* Quirel_ToneBCDialog::shownCrop() const {
  // The template crop counts only when there are no crops at all, not when crops exist but none is
  // selected.
  if (!mCropList || mCropList->empty()) return mTemplateCrop;
  // Searched from the end, so with the first and third of three crops focused the third is shown.
  for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it)
    if (*it && (*it)->isFocus()) return it->get();
  // None has the focus: the values the selected crops are about to take are the last selected
  // one's, never zeros nobody set.
  for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it)
    if (*it && (*it)->isSelected()) return it->get();
  // Callers take null as "keep what is on screen": updateToneBCDialog leaves the rows alone and
  // storedValue falls back to mShownValue.
  return nullptr;
}

// The number a refused entry goes back to, for the current channel. The record is copied because
// toneBCHalf needs one it may change.
int Quirel_ToneBCDialog::storedValue(int r) const {
  if (const Quirel_CropInfo* crop = shownCrop()) {
    ToneBCValues v = crop->getToneBC();
    return toneBCComponent(toneBCHalf(v, r), mToneBCChannel);
  }
  return mShownValue[static_cast<std::size_t>(r)];
}

// Sets field, slider and the remembered shown value, but writes no crop. checkRow and willCloseDlg
// set the stepper themselves afterwards.
void Quirel_ToneBCDialog::setRowValue(int r, int value) {
  Quirel_CTRLS_ToneBCInputTextF* in = row(r);
  if (!in) return;
  in->setStringValue(std::to_string(value).c_str());
  if (in->getSlider()->intValue() != value) in->getSlider()->setIntValue(value);
  mShownValue[static_cast<std::size_t>(r)] = value;
}

void Quirel_ToneBCDialog::updateToneBCValue(int brightness, int contrast) {
  setRowValue(kBrightness, brightness);
  setRowValue(kContrast, contrast);
}

void Quirel_ToneBCDialog::updateToneBCDialog(const CropList* crops, Quirel_CropInfo* templateCrop) {
  if (mChannelPopupBtn) mChannelPopupBtn->select(mToneBCChannel);
  if (mGraphFrame) mGraphFrame->setChannel(mToneBCChannel);
  // Reloading drops a pending typed value, so text that should count has to go through checkRow
  // before this is called.
  mTextChg = {false, false};
  mCropList = crops;
  mTemplateCrop = templateCrop;
  if (const Quirel_CropInfo* crop = shownCrop()) {
    // The whole record is kept, not just the shown channel, because the graph takes all channels
    // of both halves.
    mGraphValues = crop->getToneBC();
    updateToneBCValue(toneBCComponent(mGraphValues.brightness, mToneBCChannel),
                      toneBCComponent(mGraphValues.contrast, mToneBCChannel));
    if (mGraphFrame) {
      mGraphFrame->setBrightness(mGraphValues.brightness);
      mGraphFrame->setContrast(mGraphValues.contrast);
      mGraphFrame->updateDisplay();
    }
  }
  if (mMainBtnOpen) {
    // Cleared before the call, so the work after opening is done once and not on each later
    // update.
    mMainBtnOpen = false;
    endEditingAfterOpening();
  }
}

// Shows the rows' numbers in the graph without writing them to the crops. Only the current channel
// of mGraphValues changes; the others keep what was last loaded.
void Quirel_ToneBCDialog::updateGraphByTextFieldValue() {
  if (!mGraphFrame) return;
  for (int r = 0; r < 2; ++r) setToneBCComponent(toneBCHalf(mGraphValues, r), mToneBCChannel, row(r)->getIntValue());
  mGraphFrame->setChannel(mToneBCChannel);
  mGraphFrame->setBrightness(mGraphValues.brightness);
  mGraphFrame->setContrast(mGraphValues.contrast);
  mGraphFrame->updateDisplay();
}

// True as soon as one target crop differs from the row: with 10 in the field and crops at 10 and 5
// it is true, with both at 10 false. Without target crops it is false.
bool Quirel_ToneBCDialog::checkUpdateSelectedCrop(int r) const {
  const int v = row(r)->getIntValue();
  for (Quirel_CropInfo* crop : targetCrops()) {
    ToneBCValues values = crop->getToneBC();
    if (toneBCComponent(toneBCHalf(values, r), mToneBCChannel) != v) return true;
  }
  return false;
}

// Writes the row's number into the current channel of the target crops, whether it came from
// slider, stepper or keyboard.
void Quirel_ToneBCDialog::setSelectedCrop(int r) {
  const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
  // Compared before the loop; once the crops are written they would no longer differ.
  const bool changed = v1700 && checkUpdateSelectedCrop(r);
  const int v = row(r)->getIntValue();
  ToneBCValues last{};
  for (Quirel_CropInfo* crop : targetCrops()) {
    // Each crop's own record is read and one component replaced, so crops that differ in other
    // channels stay different. With red at 10 and master at 5, setting red to 20 leaves master at
    // 5.
    ToneBCValues values = crop->getToneBC();
    ChannelValues half = toneBCHalf(values, r);
    setToneBCComponent(half, mToneBCChannel, v);
    if (r == kBrightness)
      updateCropByBrightness(half, *crop);
    else
      updateCropByContrast(half, *crop);
    // Read back from the crop, so the graph shows what the crop really holds now.
    last = crop->getToneBC();
  }
  // The graph shows the last record written, the zero record when no crop took the value.
  if (mGraphFrame) {
    mGraphValues = last;
    mGraphFrame->setBrightness(last.brightness);
    mGraphFrame->setContrast(last.contrast);
  }
  // Posted only for a real change, so writing the same number again doesn't mark the correction
  // for remaking.
  if (v1700 && changed) {
    post(kDialogValueChangePost);
    mNeedRemakeCropCorrection = true;
  }
}

// Reads the record anew and replaces one half, so the crop's contrast survives.
void Quirel_ToneBCDialog::updateCropByBrightness(const ChannelValues& brightness, Quirel_CropInfo& crop) {
  ToneBCValues values = crop.getToneBC();
  values.brightness = brightness;
  crop.setToneBC(values);
}

void Quirel_ToneBCDialog::updateCropByContrast(const ChannelValues& contrast, Quirel_CropInfo& crop) {
  ToneBCValues values = crop.getToneBC();
  values.contrast = contrast;
  crop.setToneBC(values);
}

void Quirel_ToneBCDialog::focusRow(int r) {
  if (mWindow && row(r)) mWindow->makeFirstResponder(row(r)->getNumberTxtF());
}

// --- popup, slider, stepper, reset, close

void Quirel_ToneBCDialog::popupBtnClick() {
  const int item = mChannelPopupBtn->selected();
  // A negative index, with no item chosen, counts as channel 0.
  mToneBCChannel = item < 0 ? 0 : item;
  // Reloads rows and graph for the new channel. No crop is written, since only the view of the
  // values changed.
  updateToneBCDialog(mCropList, mTemplateCrop);
}

// Runs for each slider post and writes the crops right away. setSelectedCrop takes the number from
// the row, so the row has to follow the slider before this is called.
void Quirel_ToneBCDialog::sliderMove(int r) {
  setSelectedCrop(r);
  if (mGraphFrame) mGraphFrame->updateDisplay();
  post(kFinalUpdatePost);
  row(r)->focusNumberFieldIn(mWindow.get());
  postDialogValueChange(false);
}

// Remaking the crop waits for the release, so a drag doesn't ask for it at each step.
void Quirel_ToneBCDialog::mouseUpOnSlider() { postRemakeCropFromCorrection(); }

// While the stepper is in use only the graph follows; stepperUp writes the crops.
void Quirel_ToneBCDialog::stepperClick(int) { updateGraphByTextFieldValue(); }

void Quirel_ToneBCDialog::stepperUp(int r) {
  Quirel_CTRLS_ToneBCInputTextF* in = row(r);
  // The stepper's number is the one that counts here; field and slider are brought to it before
  // the crops are compared.
  const int v = in->getStepper()->intValue();
  in->setIntValue(v);
  if (in->getSlider()->intValue() != v) in->getSlider()->setIntValue(v);
  // When the target crops already hold the number, nothing is written or posted.
  if (!checkUpdateSelectedCrop(r)) return;
  setSelectedCrop(r);
  if (mGraphFrame) mGraphFrame->updateDisplay();
  post(kFinalUpdatePost);
  row(r)->focusNumberFieldIn(mWindow.get());
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
}

// Zeroes all channels of both halves in the target crops and in the graph, whichever channel is
// shown.
void Quirel_ToneBCDialog::resetDropDownList() {
  const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
  bool changed = false;
  for (Quirel_CropInfo* crop : targetCrops()) {
    // The old record is looked at before it is overwritten: one value other than 0, in any
    // channel, counts as a change.
    const ToneBCValues v = crop->getToneBC();
    for (const ChannelValues& c : {v.brightness, v.contrast})
      if (c.master || c.red || c.green || c.blue) changed = true;
    crop->setToneBC_Channel(0);
    crop->setToneBC(ToneBCValues{{0, 0, 0, 0}, {0, 0, 0, 0}});
  }
  mGraphValues = ToneBCValues{{0, 0, 0, 0}, {0, 0, 0, 0}};
  if (mGraphFrame) {
    mGraphFrame->setBrightness(mGraphValues.brightness);
    mGraphFrame->setContrast(mGraphValues.contrast);
  }
  if (changed) mImageUpdateDone = true;
  if (v1700 && changed) {
    post(kDialogValueChangePost);
    mNeedRemakeCropCorrection = true;
  }
}

// Clears the rows, then the crops, then the graph, and returns to channel 0. postFinishedEdit
// comes last because it passes on mImageUpdateDone, which resetDropDownList may have just set.
void Quirel_ToneBCDialog::resetBtnClick() {
  mUpdateImageFlg = false;
  updateToneBCValue(0, 0);
  mChannelPopupBtn->select(0);
  resetDropDownList();
  if (mGraphFrame) {
    mGraphFrame->setChannel(0);
    mGraphFrame->updateDisplay();
  }
  mToneBCChannel = 0;
  postFinishedEdit(mImageUpdateDone, true);
}

void Quirel_ToneBCDialog::closeBtnClick() {
  // mUpdateImageFlg is true when buttonDownChk accepted a typed value, so the finished edit
  // carries that along.
  postFinishedEdit(mUpdateImageFlg, false);
  close();
}

// --- typing

int Quirel_ToneBCDialog::rowOfField(const kit::TextField* field) const {
  // Gives -1 for a field of neither row, which the text handlers take as a reason to do nothing.
  for (int r = 0; r < 2; ++r)
    if (row(r) && row(r)->getNumberTxtF() == field) return r;
  return -1;
}

// At most one row is pending, because the places that mark a row clear the other. With -1 the
// handlers have nothing to settle and return.
int Quirel_ToneBCDialog::pendingRow() const {
  for (int r = 0; r < 2; ++r)
    if (mTextChg[static_cast<std::size_t>(r)]) return r;
  return -1;
}

void Quirel_ToneBCDialog::textShouldBeginEdit(int r) {
  if (r < 0 || r > 1) return;
  // Marked as soon as editing begins, before a key is typed, so the next press checks the field
  // even if its text is unchanged.
  mTextChg[static_cast<std::size_t>(r)] = true;
  mTextChg[static_cast<std::size_t>(1 - r)] = false;
  setMouseDownOnControl(false);
  post("TONEBC_CHG_TO_DLG");
  // While this is up windowDidResignKey leaves the field its focus. An acceptable text or a
  // refusal in checkRow takes it down.
  mTextAlert[static_cast<std::size_t>(r)] = true;
  post("TONEBC_CHG_TO_MAIN");
}

void Quirel_ToneBCDialog::controlTextDidChange(kit::TextField& field) {
  const int r = rowOfField(&field);
  if (r < 0) return;
  const auto i = static_cast<std::size_t>(r);
  mTextChg[i] = true;
  mTextChg[1 - i] = false;
  const std::string text = field.stringValue();
  // An empty text leaves the stepper at its last number.
  if (!text.empty()) row(r)->getStepper()->setIntValue(field.intValue());
  const int v = field.intValue();
  // Judged anew at each change: typing 127 one digit at a time stays acceptable, and a further
  // digit turns the controls off until it is deleted. No message appears here; that is left to
  // checkRow.
  if (!text.empty() && v >= kToneBCMin && v <= kToneBCMax) {
    setMouseDownOnControl(true);
    post("TONEBC_VALUE_FIX");
    mTextAlert[i] = false;
  } else {
    setMouseDownOnControl(false);
    post("TONEBC_CHG_TO_DLG");
    mTextAlert[i] = true;
  }
  post("TONEBC_CHG_TO_MAIN");
}

bool Quirel_ToneBCDialog::checkRow(int r) {
  Quirel_CTRLS_ToneBCInputTextF* in = row(r);
  const std::string text = in->getStringValue();
  const int v = in->getIntValue();
  // The range alone is not enough, since an empty or non-number text can read as 0, which lies
  // inside it.
  if (v < kToneBCMin || v > kToneBCMax || roundDownForString(text, 0) == "nan" || text.empty()) {
    // Fetched before the message, so nothing that happens while it is up can change what is put
    // back.
    const int restore = storedValue(r);
    showValueMessage();
    mTextAlert[static_cast<std::size_t>(r)] = false;
    bringToFrontAsKey();
    setRowValue(r, restore);
    in->getStepper()->setIntValue(restore);
    return false;
  }
  // Set only while the reset button is being pressed: the number is checked but not stored, as the
  // reset is about to clear it.
  if (mNotMoveSliderFlg) return true;
  setRowValue(r, v);
  in->getStepper()->setIntValue(v);
  // Has to come before the reload below, which reads the crops and would otherwise bring the old
  // number back.
  setSelectedCrop(r);
  updateToneBCDialog(mCropList, mTemplateCrop);
  post(kFinalUpdatePost);
  return true;
}

// Tells the main window and the other dialogs that the typed value is settled. Slider, stepper,
// popup and button checks pass on the result of checkRow, so a refusal there holds back
// kControlSetYesPost.
void Quirel_ToneBCDialog::fixPosts(bool controlSetYes) {
  post("TONEBC_FIX_TO_MAIN");
  post("TONEBC_FIX_TO_DLG");
  if (controlSetYes) post(kControlSetYesPost);
}

void Quirel_ToneBCDialog::controlTextDidEndEditing(kit::TextField& field) {
  const int r = rowOfField(&field);
  if (r < 0 || !mTextChg[static_cast<std::size_t>(r)]) return;
  // Cleared before checkRow, whose message and focus changes may end editing again; a second call
  // then finds nothing pending and returns.
  mTextChg[static_cast<std::size_t>(r)] = false;
  checkRow(r);
  fixPosts(true);
  focusRow(r);
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
}

void Quirel_ToneBCDialog::dlgMouseDown() {
  const int r = pendingRow();
  if (r < 0) return;
  mTextChg[static_cast<std::size_t>(r)] = false;
  const bool ok = checkRow(r);
  focusRow(r);
  // A refused value left the crops as they were, so there is nothing to announce.
  if (ok) {
    postDialogValueChange(false);
    postRemakeCropFromCorrection();
  }
  fixPosts(true);
}

void Quirel_ToneBCDialog::popupBtnMouseDown() {
  const int r = pendingRow();
  if (r < 0) return;
  // Settled before the channel changes: the text belongs to the channel still in mToneBCChannel,
  // and popupBtnClick reloads the rows for the new one.
  mTextChg[static_cast<std::size_t>(r)] = false;
  const bool ok = checkRow(r);
  fixPosts(ok);
  focusRow(r);
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
}

// Settles the typed text before the slider or stepper acts. It announces no value change, as
// sliderMove and stepperUp do that for their own change.
void Quirel_ToneBCDialog::sliderMoveChk() {
  const int r = pendingRow();
  if (r < 0) return;
  mTextChg[static_cast<std::size_t>(r)] = false;
  fixPosts(checkRow(r));
  focusRow(r);
}

void Quirel_ToneBCDialog::stepperDownChk() { sliderMoveChk(); }

void Quirel_ToneBCDialog::buttonDownChk(Quirel_NoFocusButton* button) {
  const int r = pendingRow();
  if (r < 0) return;
  mTextChg[static_cast<std::size_t>(r)] = false;
  // Covers this one checkRow call and is taken back right after it, so later checks store their
  // numbers again.
  mNotMoveSliderFlg = button == mResetBtn;
  const bool ok = checkRow(r);
  mNotMoveSliderFlg = false;
  fixPosts(ok);
  // Kept for the button's action, which follows: fold and close hand it to postFinishedEdit, while
  // reset clears it first.
  if (ok) mUpdateImageFlg = true;
  focusRow(r);
}

// Answers the field's focus post: checks the text and returns the focus to the row, without
// announcing a value change.
void Quirel_ToneBCDialog::showAlertDialog() {
  const int r = pendingRow();
  if (r < 0) return;
  mTextChg[static_cast<std::size_t>(r)] = false;
  checkRow(r);
  fixPosts(true);
  focusRow(r);
}

// --- key window

void Quirel_ToneBCDialog::refreshAfterBecomingKey() {
  post(kHistRefreshPost);
  post(kFinalRefreshPost);
}

void Quirel_ToneBCDialog::windowDidResignKey(kit::Window&) {
  // An alert in either row keeps the focus and the pending text in place, to be checked when a
  // later handler such as takeBack runs.
  for (bool alert : mTextAlert)
    if (alert) return;
  if (mWindow) mWindow->makeFirstResponder(nullptr);
}

// Brings the dialog back to the front before checking, so that a message belongs to the window in
// view. Without a pending row nothing more happens and nothing is posted.
void Quirel_ToneBCDialog::takeBack(bool fromMain) {
  bringToFrontAsKey();
  const int r = pendingRow();
  if (r < 0) return;
  mTextChg[static_cast<std::size_t>(r)] = false;
  if (checkRow(r)) {
    focusRow(r);
    postDialogValueChange(false);
    postRemakeCropFromCorrection();
  } else {
    // textShouldBeginEdit or a bad text had turned the controls off; the restored number is a
    // stored one, so they can work again.
    setMouseDownOnControl(true);
    focusRow(r);
  }
  // The post that lets the main window's title press go on is sent after a refusal too.
  if (fromMain) {
    post("TONEBC_FIX_TO_DLG");
    post("TITLE_DOWN_OK_FROM_TONEBC");
  } else {
    post("TONEBC_FIX_TO_MAIN");
    post("TONEBC_FIX_TO_DLG");
  }
}

// Settles the pending text like dlgMouseDown, but leaves the focus where it is and posts the
// change even after a refusal.
void Quirel_ToneBCDialog::valueFixes() {
  const int r = pendingRow();
  if (r < 0) return;
  mTextChg[static_cast<std::size_t>(r)] = false;
  checkRow(r);
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
  fixPosts(true);
}

void Quirel_ToneBCDialog::willCloseDlg() {
  for (int r = 0; r < 2; ++r) {
    // Only a row still being edited is written; the other already matches what was stored or
    // shown.
    if (!mTextChg[static_cast<std::size_t>(r)]) continue;
    Quirel_CTRLS_ToneBCInputTextF* in = row(r);
    const std::string text = in->getStringValue();
    const int v = in->getIntValue();
    // An empty or non-number text is no value: the shown crop's stays, never a 0 read from it.
    const bool number = !text.empty() && roundDownForString(text, 0) != "nan";
    // Closing shows no message: with 15 stored, a typed 20 is kept, while 200 or an empty field
    // quietly gives 15.
    const int value = number && v >= kToneBCMin && v <= kToneBCMax ? v : storedValue(r);
    setRowValue(r, value);
    in->getStepper()->setIntValue(value);
    setSelectedCrop(r);
    post("TONEBC_FIX_TO_MAIN");
    postDialogValueChange(false);
  }
}
