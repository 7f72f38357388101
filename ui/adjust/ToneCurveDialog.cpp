/*
 * Builds the tone curve dialog and carries curve settings between its controls, the graph and the
 * crops. Choosing a channel only loads: the preset menu and the graph are refilled from one crop's
 * record. Choosing a preset or working in the graph goes the other way, writing to the target
 * crops and then posting notices for the rest of the program. The panel must be built before the
 * pop-up handlers run, as they use the pop-ups without a null check.
 */
#include "ui/adjust/ToneCurveDialog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kit/Application.h"
#include "kit/Box.h"
#include "kit/Cursor.h"
#include "kit/Font.h"
#include "kit/Image.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "ui/adjust/GraphFrameView.h"
#include "ui/adjust/ToneCurveGraphView.h"
#include "ui/controls/CTRLS_ToneCurveGraph.h"
#include "ui/controls/CTRLS_ToneCurvePopup.h"
#include "ui/controls/DlgBackgroundView.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/WindowTitleView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// Returns a reference into v, so callers can write a selection as well as read it. Any channel but
// 1, 2 or 3 lands on master, which is why callers check for 0..3 first.
int& curveSelectionOf(ChannelValues& v, int channel) {
  switch (channel) {
    case 1: return v.red;
    case 2: return v.green;
    case 3: return v.blue;
    default: return v.master;
  }
}

bool isCurveColorMode(int mode) { return mode >= 3 && mode <= 5; }
// A mode outside 1..5 is neither colour nor grey, and setColorMode then leaves the channel menu
// empty.
bool isCurveGrayMode(int mode) { return mode == 1 || mode == 2; }

}  // namespace

Quirel_ToneCurveDialog::Quirel_ToneCurveDialog(const CropList* crops, Quirel_CropInfo* templateCrop,
                                               const Quirel_UIScannerInfo* scannerInfo, kit::Window* parentWindow)
    : Quirel_FloatingDialog(Code::CURVE, {Code::TONEBC, Code::HIST, Code::COLOR}, crops, templateCrop, scannerInfo,
                            parentWindow) {}

// The observers' lambdas capture this, so they are removed while the members still exist.
Quirel_ToneCurveDialog::~Quirel_ToneCurveDialog() { stopObserving(); }

// A straight line for all four channels, held twice: as curve values up to 255 and as graph
// corners up to 145. resetDropDownList compares crops with this record byte for byte, so whatever
// is set here decides what counts as already reset.
ToneCurveValues Quirel_ToneCurveDialog::defaultToneCurve() {
  ToneCurveValues v{};
  for (int c = 0; c < 4; ++c) {
    v.setPointCount[c] = 2;
    v.setPoint[c][0] = {0, 0};
    v.setPoint[c][1] = {255, 255};
    v.squarePoint[c][0] = {0, 0};
    v.squarePoint[c][1] = {145, 145};
  }
  return v;
}

// --- window

void Quirel_ToneCurveDialog::createToneCurveDialog(fnd::Size size) {
  const bool v1400 = mScannerInfo && mScannerInfo->isVer1400Later();
  // The older layout: the older pictures and names, and 48 points less height, taken from the
  // empty band over the buttons.
  const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
  const double lift = mOlderLayout ? 48 : 0;
  createPanel(size, "IDD_PAGE_TONE_CURVE_STR", true);
  if (!v1400 || mOlderLayout) {
    // The older title style: the window manager draws the frame, so a title wider than 156
    // points cannot go into it as a view; the window keeps its title whatever the width, and
    // the caption view, never placed, only carries the same text.
    mWindowTitleView = std::make_unique<Quirel_WindowTitleView>(fnd::Rect(0, 0, 156, 16), "IDD_PAGE_TONE_CURVE_STR");
    mWindow->setFinalZoomRect(mWindow->standardWindowButtonFrame(kit::WindowButton::Zoom));
  }
  const kit::Font small = kit::Font::systemFont(10);

  const double innerX = columnX(size.width);
  mBackgroundView = installBackgroundViews(size, fnd::Rect(innerX, -lift, 220, 400), mSubContentView);
  // The column is as high as the other dialogs'; what the controls leave over the buttons is
  // shared out (a third above the graph, a third above the preset pop-up) rather than left as
  // one empty band under the pop-up.
  const double spare = 148 - (38 + lift) - 20;
  // With no lift, spare is 148 - 38 - 20 = 90, so the graph drops 30 points and the preset pop-up
  // 60. In the older layout lift is 48, spare is 42, and the drops are 14 and 28. Rounding down
  // keeps the views on whole points.
  const double graphDrop = std::floor(spare / 3);
  const double presetDrop = std::floor(spare * 2 / 3);

  // Channel pop-up.
  mChannelPopupBtn = std::make_unique<Quirel_CTRLS_ToneCurvePopup>();
  mChannelPopupBtn->setTitleTxtTitle(localized("IDC_PGBC_CH_LABEL_STR"));
  mChannelPopupBtn->setTitleTxtRect(23, 377, 80, 13);
  mChannelPopupBtn->setTitleTxtFont(small);
  mChannelPopupBtn->setPopupBTRect(100, 371, 96, 22);
  mChannelPopupBtn->setPopupBTFont(small);
  mBackgroundView->addSubview(mChannelPopupBtn->getTitleTxt());
  mBackgroundView->addSubview(mChannelPopupBtn->getPopupBT());
  mChannelPopupBtn->setPopupBTAction();

  // Graph in its frame, with the gradation bars at its left and under it.
  auto frame = std::make_unique<Quirel_GraphFrameView>(fnd::Rect(36, 211 - graphDrop, 152, 152));
  frame->setToneCurveFrame(true);
  mFrame = static_cast<Quirel_GraphFrameView*>(mBackgroundView->addSubview(std::move(frame)));
  auto view = std::make_unique<Quirel_ToneCurveGraphView>();
  // The pointer is taken before view is moved into mGraphFrame; after the move, view is empty.
  mGraphView = view.get();
  mGraphFrame = std::make_unique<Quirel_CTRLS_ToneCurveGraph>(std::move(view));
  mBackgroundView->addSubview(mGraphView);
  // One point inside the frame on each side: 37 to 187 within 36 to 188. Both subtract the same
  // graphDrop and must keep doing so to stay aligned.
  mGraphFrame->setGraphViewRect(37, 212 - graphDrop, 150, 150);
  auto addBar = [&](const fnd::Rect& r, const char* newer, const char* older) {
    auto bar = std::make_unique<Quirel_DlgImageView>(r);
    bar->setImage(kit::Image::fromFile(getFileName(v1500 ? newer : older)));
    bar->setImageScaling(kit::ImageScaling::AxesIndependently);
    return static_cast<Quirel_DlgImageView*>(mBackgroundView->addSubview(std::move(bar)));
  };
  mVerticalImageView = addBar(fnd::Rect(24, 211 - graphDrop, 10, 153), "ADJ_VERTICAL.tif", "GradationverticalBar");
  mHorizonImageView = addBar(fnd::Rect(36, 198 - graphDrop, 153, 10), "ADJ_HORIZONTAL.tif", "GradationHorizonBar");

  // Preset pop-up, item i standing for preset i.
  mToneCrvPopupBtn = std::make_unique<Quirel_CTRLS_ToneCurvePopup>();
  const std::string presetTitle = localized("IDC_PGCRV_SPECIAL_LABEL_STR");
  mToneCrvPopupBtn->setTitleTxtTitle(presetTitle);
  // A caption too long for one line gets two: past 190 points in the newer layout, past 140 in
  // the older one, where it also narrows to 140.
  const double oneLine = mOlderLayout ? 140 : 190;
  const bool tall = small.widthOfString(presetTitle) > oneLine;
  mToneCrvPopupBtn->setTitleTxtRect(23, 172 - presetDrop, tall ? oneLine : 190, tall ? 30 : 16);
  if (tall) mToneCrvPopupBtn->getTitleTxt()->setLineBreakMode(kit::LineBreakMode::WordWrapping);
  mToneCrvPopupBtn->setTitleTxtFont(small);
  mToneCrvPopupBtn->setPopupBTRect(20, (tall ? 134 : 148) - presetDrop, 180, 22);
  mToneCrvPopupBtn->setPopupBTFont(small);
  mBackgroundView->addSubview(mToneCrvPopupBtn->getTitleTxt());
  mBackgroundView->addSubview(mToneCrvPopupBtn->getPopupBT());
  static const char* const kPresetKeys[6] = {"IDS_PRESET1",           "IDS_CRV_OVEREXPOSE", "IDS_CRV_UNDEREXPOSE",
                                             "IDS_CRV_HIGH_CONTRAST", "IDS_CRV_INVERT",     "IDS_PRESET6"};
  for (int i = 0; i < 6; ++i) {
    const int index = mToneCrvPopupBtn->addPopupItem(localized(kPresetKeys[i]));
    // The preset is stored as a number beside the item, yet setToneCurveSelectedCrop writes the
    // selected index to the crops. Number and index must therefore stay equal, so a new preset
    // cannot be put in the middle without changing what stored records mean.
    mToneCrvPopupBtn->setRepresentedNumberAtIndex(index, i);
  }
  mToneCrvPopupBtn->setPopupBTAction();

  // Adding lift cancels the background's offset of -lift: in the older layout the line is at 86 in
  // a view placed at -48, again 38 above the bottom. The buttons do the same.
  addSeparator(mBackgroundView, fnd::Rect(10, 38 + lift, 200, 1));
  auto makeButton = [&](const char* key, double x, std::function<void()> action) {
    Quirel_NoFocusButton* b = addPushButton(mBackgroundView, key, fnd::Rect(x, 4 + lift, 98, 28), small, std::move(action));
    widenToTitle(*b);
    return b;
  };
  mBtnReset = makeButton("IDC_PGADV_IPROC_RESET_BTN_STR", 8, [this] { resetBtnClick(); });
  mBtnClose = makeButton("IDC_MAINSHEET_CLOSE_STR", 114, [this] { closeBtnClick(); });

  // Comes after the preset items are added, because setColorMode also selects preset 0. Mode 3
  // gives the channel menu its colour items.
  setColorMode(3);
  mChannelPopupBtn->setMenuOnOff(true);
  mToneCrvPopupBtn->setMenuOnOff(true);
  setToolTipsToneCurve();

  // Both pop-ups send the same post; the sender alone decides which handler runs.
  observe(Quirel_CTRLS_ToneCurvePopup::kChangePost, mChannelPopupBtn->getPopupBT(), [this] { popup1Click(); });
  observe(Quirel_CTRLS_ToneCurvePopup::kChangePost, mToneCrvPopupBtn->getPopupBT(), [this] { popup2Click(); });
  observe(kSetCustomPointPost, mGraphView, [this] { graphMouseDown(); });
  observe(kDraggedPost, mGraphView, [this] { graphMouseDragged(); });
  observe(kCustomCurveSetPost, mGraphView, [this] { setCustomCurveNotification(); });
  observe("FloatingPanelMouseMovedPost", nullptr, [this] { mouseMovedOnDlg(); });
  observe("ToneCurveDlgMouseMoved", mWindow.get(), [this] { mouseMovedOnDlg(); });
  observe("MainWindowMouseMovedPost", nullptr, [this] { mouseMovedOnDlg(); });
  registerSyncObservers();
  storeContentHeights();
}

// Reads each control's present enabled state, so it has to run after that state changes. A tip is
// set only where there is none and cleared only where there is one, which makes repeated calls
// harmless to tips already in place.
void Quirel_ToneCurveDialog::setEnabledToolTips() {
  auto follow = [this](kit::View* v, bool enabled, const char* key) {
    if (!v) return;
    if (enabled && v->toolTip().empty()) v->setToolTip(localized(key, "ToolTips"));
    if (!enabled && !v->toolTip().empty()) v->setToolTip("");
  };
  if (mChannelPopupBtn) follow(mChannelPopupBtn->getPopupBT(), mChannelPopupBtn->isEnabled(), "IDC_PGBC_CH_CMB");
  if (mToneCrvPopupBtn) follow(mToneCrvPopupBtn->getPopupBT(), mToneCrvPopupBtn->isEnabled(), "IDC_PGCRV_PRESETS_CMB");
  if (mBtnReset) follow(mBtnReset, mBtnReset->isEnabled(), "IDC_PGCRV_RESET_BTN");
  if (mBtnClose) follow(mBtnClose, mBtnClose->isEnabled(), "IDC_PGCRV_CLOSE_BTN");
}

// The null checks let this run before the panel is built. The graph is not touched here.
void Quirel_ToneCurveDialog::setControlsEnabled(bool enabled) {
  if (mChannelPopupBtn) mChannelPopupBtn->setEnabled(enabled);
  if (mToneCrvPopupBtn) mToneCrvPopupBtn->setEnabled(enabled);
  if (mBtnReset) mBtnReset->setEnabled(enabled);
  if (mBtnClose) mBtnClose->setEnabled(enabled);
}

void Quirel_ToneCurveDialog::setMouseDownOnControl(bool on) {
  if (mChannelPopupBtn) mChannelPopupBtn->setMenuOnOff(on);
  if (mToneCrvPopupBtn) mToneCrvPopupBtn->setMenuOnOff(on);
  if (mBtnReset) mBtnReset->setDownOnOff(on);
  if (mBtnClose) mBtnClose->setDownOnOff(on);
}

void Quirel_ToneCurveDialog::refreshAfterBecomingKey() {
  post(kHistRefreshPost);
  post(kFinalRefreshPost);
}

void Quirel_ToneCurveDialog::redrawGraph() {
  if (mGraphFrame) mGraphFrame->updateDisplay();
  if (mFrame) mFrame->setNeedsDisplay(true);
}

// --- channels and presets

void Quirel_ToneCurveDialog::setColorMode(int mode) {
  popupSelected_ = mode;
  if (!mChannelPopupBtn) return;
  mChannelPopupBtn->removeAllPopupItems();
  mChannelPopupBtn->setPopupBTFont(kit::Font::systemFont(10));
  if (isCurveColorMode(mode)) {
    addColorChannelItems(*mChannelPopupBtn);
  } else if (isCurveGrayMode(mode)) {
    mChannelPopupBtn->addPopupItem(localized("IDS_GRAY"));
    // Grey has a single item. A channel left from a colour mode, say 3, would otherwise be
    // selected again by the next updateToneCurveDialog and point past the menu.
    mToneCurveChannel = 0;
  }
  mChannelPopupBtn->select(0);
  if (mToneCrvPopupBtn) mToneCrvPopupBtn->selectAtRepresentedNumber(0);
  redrawGraph();
}

void Quirel_ToneCurveDialog::popup1Click() {
  // Stored first, because updateToneCurveDialog selects the menu item and the graph channel from
  // this member. No crop is written.
  mToneCurveChannel = mChannelPopupBtn->selected();
  updateToneCurveDialog(mCropList, mTemplateCrop);
}

// Replaces the point counts, points and corners of all four channels, not just the shown one, and
// leaves the preset selection alone. The sizes come from the record, so the graph's arrays must be
// at least as large and laid out in the same way.
void Quirel_ToneCurveDialog::copyGraphPoints(ToneCurveValues& record) const {
  if (!mGraphFrame) return;
  const int* counts = mGraphFrame->getUserCurvePointCount();
  const TagPoint* points = mGraphFrame->getUserCurvePoint();
  const TagPoint* corners = mGraphFrame->getSquarePoint();
  if (counts) std::memcpy(record.setPointCount, counts, sizeof record.setPointCount);
  if (points) std::memcpy(record.setPoint, points, sizeof record.setPoint);
  if (corners) std::memcpy(record.squarePoint, corners, sizeof record.squarePoint);
}

void Quirel_ToneCurveDialog::popup2Click() {
  // For the custom entry the graph's points go into the crops first, so that the selection written
  // below refers to the curve the graph holds. Other presets leave the stored points as they are.
  if (mToneCrvPopupBtn->getRepresentedNumber() == kCustom) {
    if (mGraphFrame) mGraphFrame->setSelectPopupFIVE(true);
    for (Quirel_CropInfo* crop : targetCrops()) {
      ToneCurveValues record = crop->getToneCurve();
      copyGraphPoints(record);
      crop->setToneCurve(record);
    }
  }
  setToneCurveSelectedCrop();
  post(kFinalUpdatePost);
  // False posts only before 1700. From 1700 on, setToneCurveSelectedCrop has already posted if a
  // selection changed, so one choice is not reported twice.
  postDialogValueChangePostNotification_IsUpdateCropValue(false);
  mToneCurveSelect = mToneCrvPopupBtn->selected();
  postRemakeCropFromCorrection();
}

void Quirel_ToneCurveDialog::updateToneCurveSelsect(int preset) {
  if (mToneCrvPopupBtn) mToneCrvPopupBtn->selectAtRepresentedNumber(preset);
}

// --- graph events

void Quirel_ToneCurveDialog::graphMouseDown() {
  // The pop-up must change first: setToneCurveSelectedCrop takes the preset from it, not from
  // mToneCurveSelect.
  updateToneCurveSelsect(kCustom);
  mToneCurveSelect = kCustom;
  setToneCurveSelectedCrop();
}

// Writes the selection again and redraws; the moved points reach the crops only with
// kCustomCurveSetPost.
void Quirel_ToneCurveDialog::graphMouseDragged() { setToneCurveSelectedCrop(); }

void Quirel_ToneCurveDialog::setCustomCurveNotification() {
  for (Quirel_CropInfo* crop : targetCrops()) {
    ToneCurveValues record = crop->getToneCurve();
    copyGraphPoints(record);
    crop->setToneCurve(record);
  }
  post(kFinalUpdatePost);
  // Only points have changed here, which the comparison of selections cannot notice, so the post
  // is forced for every scanner version.
  postDialogValueChangePostNotification_IsUpdateCropValue(true);
  postRemakeCropFromCorrection();
}

// --- writing

void Quirel_ToneCurveDialog::updateCropByToneCurve(ChannelValues selection, Quirel_CropInfo* crop) {
  if (!crop) return;
  // The whole record is read and written back so that the points outlive a change of selection.
  ToneCurveValues record = crop->getToneCurve();
  record.selectToneCurve = selection;
  crop->setToneCurve(record);
}

void Quirel_ToneCurveDialog::updateCropByChannel(int channel, Quirel_CropInfo* crop) {
  if (crop) crop->setToneCurve_Channel(channel);
}

// Tells whether writing the pop-up's preset would change anything, so it must be asked before the
// write. With preset 2 chosen and selected crops holding 2 and 0, the second one makes it true. A
// list with crops but none selected gives false without looking at the template.
bool Quirel_ToneCurveDialog::checkUpdateToneCurveSelectedCrop() {
  const int c = mChannelPopupBtn ? mChannelPopupBtn->selected() : 0;
  const int p = mToneCrvPopupBtn ? mToneCrvPopupBtn->selected() : 0;
  if (mCropList && !mCropList->empty()) {
    for (const auto& crop : *mCropList) {
      if (!crop || !crop->isSelected()) continue;
      ChannelValues sel = crop->getToneCurve().selectToneCurve;
      if (c >= 0 && c <= 3 && curveSelectionOf(sel, c) != p) return true;
    }
    return false;
  }
  if (!mTemplateCrop) return false;
  // With no channel to compare, any preset but 0 counts as a change.
  if (c < 0 || c > 3) return p != 0;
  ChannelValues sel = mTemplateCrop->getToneCurve().selectToneCurve;
  return curveSelectionOf(sel, c) != p;
}

void Quirel_ToneCurveDialog::setToneCurveSelectedCrop() {
  const bool v1700 = mScannerInfo && mScannerInfo->isVer1700Later();
  // Asked before the loop; afterwards the crops already hold p and no difference would be found.
  const bool changes = v1700 ? checkUpdateToneCurveSelectedCrop() : false;
  const int c = mChannelPopupBtn ? mChannelPopupBtn->selected() : 0;
  const int p = mToneCrvPopupBtn ? mToneCrvPopupBtn->selected() : 0;
  ChannelValues shown{0, 0, 0, 0};
  const std::vector<Quirel_CropInfo*> crops = targetCrops();
  for (Quirel_CropInfo* crop : crops) {
    ChannelValues sel = crop->getToneCurve().selectToneCurve;
    // Only the shown channel changes: selections {0, 3, 0, 0} with channel 2 and preset 4 become
    // {0, 3, 4, 0}.
    if (c >= 0 && c <= 3) curveSelectionOf(sel, c) = p;
    updateCropByToneCurve(sel, crop);
    // The graph gets one set of selections, so with several crops the last one's are shown.
    shown = sel;
  }
  if (crops.empty() && mTemplateCrop) shown = mTemplateCrop->getToneCurve().selectToneCurve;
  if (mGraphFrame) {
    mGraphFrame->setChannel(c);
    mGraphFrame->setToneSelectTable(shown);
  }
  redrawGraph();
  if (changes && v1700) postDialogValueChangePostNotification_IsUpdateCropValue(true);
}

// True always posts. False posts only when the scanner is before 1700 or there is no scanner info.
void Quirel_ToneCurveDialog::postDialogValueChangePostNotification_IsUpdateCropValue(bool updated) {
  if (updated || !(mScannerInfo && mScannerInfo->isVer1700Later())) post(kDialogValueChangePost);
}

void Quirel_ToneCurveDialog::postRemakeCropFromCorrection() {
  postRemakeRequest();
  post(kDrawHistogramPost);
  bringToFrontAsKey();
}

// --- reset and loading

void Quirel_ToneCurveDialog::resetBtnClick() {
  if (mChannelPopupBtn) mChannelPopupBtn->select(0);
  updateToneCurveSelsect(0);
  // Sets mImageUpdateDone if a crop differed from the defaults, so it must run before the flag is
  // tested below.
  resetDropDownList();
  if (mGraphFrame) mGraphFrame->setChannel(0);
  redrawGraph();
  mToneCurveChannel = 0;
  mToneCurveSelect = 0;
  // If every crop was already at its defaults, the controls are still put back but no update or
  // remake is requested. The flag is cleared so that the next reset starts afresh.
  if (mImageUpdateDone) {
    mImageUpdateDone = false;
    post(kFinalUpdatePost);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
    postRemakeCropFromCorrection();
  }
}

void Quirel_ToneCurveDialog::resetDropDownList() {
  const ToneCurveValues defaults = defaultToneCurve();
  bool changed = false;
  for (Quirel_CropInfo* crop : targetCrops()) {
    const ToneCurveValues current = crop->getToneCurve();
    // Compares every byte, so a leftover point beyond the count is a change too, even if the
    // visible curve is the same straight line.
    if (std::memcmp(&current, &defaults, sizeof defaults) != 0) {
      mImageUpdateDone = true;
      changed = true;
    }
    updateCropByChannel(0, crop);
    crop->setToneCurve(defaults);
  }
  if (mGraphFrame) {
    mGraphFrame->setUserCurveCount(defaults.setPointCount);
    mGraphFrame->setUserCurvePoint(&defaults.setPoint[0][0]);
    mGraphFrame->setSquarePoint(&defaults.squarePoint[0][0]);
    mGraphFrame->setToneSelectTable(ChannelValues{0, 0, 0, 0});
  }
  // Before 1700 this post comes from resetBtnClick instead.
  if (changed && mScannerInfo && mScannerInfo->isVer1700Later())
    postDialogValueChangePostNotification_IsUpdateCropValue(true);
}

// Keeps the two pointers, not copies, and later handlers read through them, so list and template
// must stay alive until the next call replaces them. Crops are only read here.
void Quirel_ToneCurveDialog::updateToneCurveDialog(const CropList* crops, Quirel_CropInfo* templateCrop) {
  mCropList = crops;
  mTemplateCrop = templateCrop;
  if (mChannelPopupBtn) mChannelPopupBtn->select(mToneCurveChannel);
  if (mGraphFrame) mGraphFrame->setChannel(mToneCurveChannel);
  Quirel_CropInfo* source = nullptr;
  if (crops && !crops->empty()) {
    // Searched from the end, so the last focused crop wins if there are several.
    for (auto it = crops->rbegin(); it != crops->rend(); ++it)
      if (*it && (*it)->isFocus()) {
        source = it->get();
        break;
      }
    // Crops without a focused one leave the preset and points as last shown; the template stands
    // in only for a missing or empty list.
    if (!source) return;
  } else {
    source = templateCrop;
  }
  if (!source) return;
  ToneCurveValues record = source->getToneCurve();
  const int selection =
      mToneCurveChannel >= 0 && mToneCurveChannel <= 3 ? curveSelectionOf(record.selectToneCurve, mToneCurveChannel) : 0;
  updateToneCurveSelsect(selection);
  if (mGraphFrame) {
    mGraphFrame->setUserCurveCount(record.setPointCount);
    mGraphFrame->setUserCurvePoint(&record.setPoint[0][0]);
    mGraphFrame->setSquarePoint(&record.squarePoint[0][0]);
    mGraphFrame->setToneSelectTable(record.selectToneCurve);
  }
  redrawGraph();
}

// --- cursor

void Quirel_ToneCurveDialog::mouseMovedOnDlg() {
  if (!isVisible() || !mGraphView || !mGraphView->isEnterdInGraph()) return;
  const fnd::Point inWindow = mWindow->mouseLocationOutsideOfEventStream();
  const fnd::Point p = mGraphView->convertPointFromView(inWindow, nullptr);
  // Outside this area the cursor is left as it is, not set back to the arrow.
  if (p.x < 0 || p.x > 149 || p.y < 1 || p.y > 149) return;
  const int channel = mToneCurveChannel >= 0 && mToneCurveChannel <= 3 ? mToneCurveChannel : 0;
  // Each channel has room for 15 points; a larger count would run on into the next channel's.
  const int count = std::min(mGraphView->getUserCurvePointCount()[channel], 15);
  if (count < 1) return;
  // The channels lie one after another, so channel 2 starts at point 30.
  const TagPoint* points = mGraphView->getUserCurvePoint() + channel * 15;
  // Scales the 150-point graph to curve values, 255 / 150 being 1.7: x = 100 gives 170.
  const int h = static_cast<int>(p.x * 1.7);
  for (int i = 0; i < count; ++i) {
    // Only the horizontal distance counts, whatever the pointer's height. At 170 a point at 168
    // matches and one at 174 does not; 3 curve values are a little under 2 points on screen.
    if (std::abs(h - points[i].h) <= 3) {
      kit::Cursor(kit::Image::fromFile(getFileName("CursMove.tif")), fnd::Point(7, 7)).set();
      return;
    }
    // Set for each point that misses; a later match replaces it, and with no match the arrow
    // stays.
    kit::Cursor::arrow().set();
  }
}
