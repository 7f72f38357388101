/*
 * Builds and drives a floating panel that lists scan settings as label and value rows.
 * createScanInfoDialog makes the window, rows, separators and observers, and has to run before the
 * setters, which find no row to write until then. The setters put text from Quirel_InfoDialogRows
 * into the rows, while setColumn_UIMode chooses the visible rows and leads through applyRows and
 * sizeToFit to layoutRows. Beside this runs a notification exchange: incoming changes and fixes
 * set mChgFlg, mFixFlg, mCloseOKFlg and mZoomBtnFlg, and the window's delegate methods answer from
 * those flags when the panel becomes key, closes or zooms.
 */
#include "ui/settings/InfoDialog.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "kit/Panel.h"
#include "kit/ScrollView.h"
#include "kit/TextField.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_ScanInfoText.h"
#include "ui/controls/CTRLS_Separator.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/InfoDlgPanel.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

using InfoRows = Quirel_InfoDialogRows;

// The separators follow these rows.
constexpr InfoRows::Row kInfoSeparatorAfter[5] = {InfoRows::Interface, InfoRows::InputH, InfoRows::DataSize,
                                                  InfoRows::CalbEveryScan, InfoRows::SilentMode};

// These strings are the stems of notification names, both observed and posted, so changing one
// here changes both directions: COLOR gives COLOR_CHG_TO_DLG coming in and
// COLOR_VALUE_FIX_FROM_INFO going out.
const char* infoOtherName(Quirel_InfoDialog::Other o) {
  switch (o) {
    case Quirel_InfoDialog::Other::COLOR: return "COLOR";
    case Quirel_InfoDialog::Other::TONEBC: return "TONEBC";
    case Quirel_InfoDialog::Other::HIST: return "HIST";
    case Quirel_InfoDialog::Other::THRESHOLD: return "THRESHOLD";
  }
  return "";
}

// The enumerator's value is the index into mChgFlg and mFixFlg, so the values of Other must stay
// within the size of those arrays.
std::size_t infoSlot(Quirel_InfoDialog::Other o) { return static_cast<std::size_t>(o); }

}  // namespace

// Makes only the string lookup; mWindow stays empty until createScanInfoDialog. A null scannerInfo
// is tolerated: labels are then blank, version checks count as false and row choice does nothing.
Quirel_InfoDialog::Quirel_InfoDialog(const Quirel_UIScannerInfo* scannerInfo) : mScannerInfo(scannerInfo) {
  mLSobj = std::make_unique<Quirel_PVLocalizedString>(Quirel_PVLocalizedBundle::askWindowController(this));
}

// The observers go first because their handlers capture this. The delegate is detached before
// orderOut so that hiding the window can't call back into an object being destroyed. The overlay,
// rows and separators are released while the window still exists, since their views were added to
// it by plain pointer.
Quirel_InfoDialog::~Quirel_InfoDialog() {
  mTokens.clear();
  if (mWindow) {
    mWindow->setDelegate(nullptr);
    mWindow->orderOut();
  }
  mDisabledView.reset();
  for (auto& r : mRows) r.reset();
  for (auto& s : mSeparators) s.reset();
}

// Falls back to the key itself when the table has no entry, so a missing translation shows up as
// its key.
std::string Quirel_InfoDialog::localized(const std::string& key) const {
  return mLSobj ? mLSobj->ls_localizedStringForKey(key, "UserInterface").value_or(key) : key;
}

// --- window

void Quirel_InfoDialog::createScanInfoDialog() {
  const unsigned style =
      kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask | kit::kUtilityWindowMask;
  mWindow = std::make_unique<Quirel_InfoDlgPanel>(fnd::Rect(0, 0, kMinWidth, 670), style);
  mWindow->setEnabled(true);
  mWindow->setAcceptsMouseMovedEvents(true);
  mWindow->setFloatingPanel(true);
  // The same level floatingDialogLevelChange uses when there is no parent window.
  mWindow->setLevel(10);
  mWindow->setTitle(localized("IDD_VIEW_INFORMATION2_STR"));

  // Scanners from version 1600 up to but not including 1700 get a minimum content height of 200;
  // others, and a null mScannerInfo, get 244.
  const bool shortPanel = mScannerInfo && mScannerInfo->isVer1600Later() && !mScannerInfo->isVer1700Later();
  mDialogMinSize = fnd::Size(kMinWidth, shortPanel ? 200 : 244);
  // A factor set before the window existed is applied here: with 1.5 a minimum height of 244
  // becomes 366. It has to precede applySizeLimits, which reads mDialogMinSize.
  if (mUserSpaceScaleFactor != 1) {
    mDialogMinSize = fnd::Size(mDialogMinSize.width * mUserSpaceScaleFactor, mDialogMinSize.height * mUserSpaceScaleFactor);
  }
  applySizeLimits();

  kit::View* content = mWindow->contentView();
  auto scroll = std::make_unique<kit::ScrollView>(content->bounds());
  scroll->setHasVerticalScroller(true);
  scroll->setAutoresizingMask(kit::kViewWidthSizable | kit::kViewHeightSizable);
  auto document = std::make_unique<kit::View>(fnd::Rect(0, 0, 305, 670));
  // The plain pointer is taken before ownership moves into the scroll view, and is usable only as
  // long as the scroll view keeps the document.
  mDocumentView = document.get();
  scroll->setDocumentView(std::move(document));
  mScrollView = static_cast<kit::ScrollView*>(content->addSubview(std::move(scroll)));

  for (int i = 0; i < InfoRows::kRowCount; ++i) {
    auto r = std::make_unique<Quirel_CTRLS_ScanInfoText>();
    const auto rowId = static_cast<Row>(i);
    r->setTitleTxtTitle(mScannerInfo ? localized(InfoRows::labelKey(rowId, *mScannerInfo)) : std::string());
    r->setTitleTxtRect(kLabelX, 0, kLabelWidth, 14);
    r->setValueTxtRect(kValueX, 0, kValueWidth, 14);
    // The fields are handed over by plain pointer; the row object in mRows goes on owning them.
    mDocumentView->addSubview(r->getTitleTxt());
    mDocumentView->addSubview(r->getValueTxt());
    // The row must be stored before setTextFieldRect, which looks it up by id, and its title must
    // be set by then because the height is measured from the text.
    mRows[static_cast<std::size_t>(i)] = std::move(r);
    setTextFieldRect(rowId);
  }
  // Separators start at y 0 like the rows; layoutRows gives both their real positions.
  for (auto& s : mSeparators) {
    s = std::make_unique<Quirel_CTRLS_Separator>();
    s->setRect(kLabelX, 0, 295, s->getRect().size.height);
    mDocumentView->addSubview(s->getSeparator());
  }

  mShown.fill(true);
  mHasOpened = false;
  mHiddenFlg = false;
  mChgFlg.fill(false);
  mFixFlg.fill(false);
  mCloseOKFlg = true;
  mZoomBtnFlg = true;
  // Set only after the rows and separators exist, because a resize callback leads to layoutRows,
  // which uses the separators without a null check.
  mWindow->setDelegate(this);

  // Either confirmation lifts the block on closing and zooming together. handBackChanging posts
  // CONTROL_SET_YES itself when asked to confirm.
  observe("CONTROL_SET_YES", [this] { mCloseOKFlg = mZoomBtnFlg = true; });
  observe("CONTROL_YES", [this] { mCloseOKFlg = mZoomBtnFlg = true; });
  using ValueFix = void (Quirel_InfoDialog::*)();
  // Value fixes go through a separate member for each kind, so the table pairs the kind with its
  // method; the change and fix handlers need only the kind.
  const std::pair<Other, ValueFix> valueFixes[] = {{Other::COLOR, &Quirel_InfoDialog::colorValueFixChanging},
                                                   {Other::TONEBC, &Quirel_InfoDialog::toneBCValueFixChanging},
                                                   {Other::HIST, &Quirel_InfoDialog::histValueFixChanging},
                                                   {Other::THRESHOLD, &Quirel_InfoDialog::thresholdFixChanging}};
  // For HIST this listens to HIST_CHG_TO_DLG, HIST_VALUE_FIX and HIST_FIX_TO_DLG.
  for (const auto& [o, valueFix] : valueFixes) {
    const std::string x = infoOtherName(o);
    observe(x + "_CHG_TO_DLG", [this, o] { otherChanging(o); });
    observe(x + "_VALUE_FIX", [this, valueFix] { (this->*valueFix)(); });
    observe(x + "_FIX_TO_DLG", [this, o] { otherFix(o); });
  }
  // MAIN has no slot in the flag arrays, so its change only blocks closing and zooming, and its
  // fix only restores the title state.
  observe("MAIN_CHG_TO_DLG", [this] { mainChanging(); });
  observe("MAIN_FIX_TO_DLG", [this] { setTitleDown(true); });
  // MAIN takes part here too, which is why the names are listed instead of taken from Other. The
  // window is checked again when the notification arrives.
  for (const char* x : {"COLOR", "TONEBC", "HIST", "THRESHOLD", "MAIN"}) {
    observe(std::string("DLG_NOT_KEY_FROM_") + x, [this] {
      if (mWindow) mWindow->setBecomesKeyOnlyIfNeeded(true);
    });
    observe(std::string("DLG_BECOME_KEY_FROM_") + x, [this] {
      if (mWindow) mWindow->setBecomesKeyOnlyIfNeeded(false);
    });
  }
  observe("floatingDialogLevelChangePost", [this] { floatingDialogLevelChange(); });
}

void Quirel_InfoDialog::setUserSpaceScaleFactor(double factor) {
  mUserSpaceScaleFactor = factor;
  // Without a window only the factor is stored, and createScanInfoDialog applies it later.
  if (!mWindow || factor == 1) return;
  mDialogMinSize = fnd::Size(kMinWidth * factor, mDialogMinSize.height * factor);
  applySizeLimits();
  fnd::Rect frame = mWindow->frame();
  // Turns the content width into a frame width. The height of 100 is a filler, as only the width
  // of the result is read.
  frame.size.width = mWindow->frameRectForContentRect(fnd::Rect(0, 0, mDialogMinSize.width, 100)).size.width;
  mWindow->setFrame(frame, false);
}

// Its width is fixed, its height the user's: the limits say so to the window manager, which then
// offers no maximise (the rows are laid out for this width).
void Quirel_InfoDialog::applySizeLimits() {
  // The limits are set in frame terms, so the content minimum is first widened by the window's
  // border and title.
  const fnd::Size least =
      mWindow->frameRectForContentRect(fnd::Rect(0, 0, mDialogMinSize.width, mDialogMinSize.height)).size;
  mWindow->setMinSize(least);
  // Equal minimum and maximum widths lock the width, while FLT_MAX leaves the height open.
  mWindow->setMaxSize(fnd::Size(least.width, FLT_MAX));
}

// A panel already on screen is left as it is and is not made key again. Otherwise the width is
// brought back to the fixed one before it appears.
void Quirel_InfoDialog::showScanInfoDialog() {
  if (!mWindow || mWindow->isVisible()) return;
  fnd::Rect frame = mWindow->frame();
  frame.size.width = mWindow->frameRectForContentRect(fnd::Rect(0, 0, mDialogMinSize.width, 100)).size.width;
  mWindow->setFrame(frame, false);
  mWindow->makeKeyAndOrderFront();
}

void Quirel_InfoDialog::closeScanInfoDialog() {
  if (mWindow) mWindow->close();
}

bool Quirel_InfoDialog::isVisible() const { return mWindow && mWindow->isVisible(); }

// Stays one level above the parent: a parent at level 3 puts the panel at 4. windowDidUpdate calls
// this while the panel is visible, so it follows a parent whose level changes.
void Quirel_InfoDialog::floatingDialogLevelChange() {
  if (mWindow) mWindow->setLevel(mParentWindow ? mParentWindow->level() + 1 : 10);
}

void Quirel_InfoDialog::setEnabledAllControl(bool enabled) {
  if (!mWindow) return;
  if (!enabled) {
    // Repeated disabling reuses the one overlay, so the tint doesn't build up. The dialog owns it
    // and the content view gets only a plain pointer; enabling destroys it.
    if (!mDisabledView) {
      mDisabledView = std::make_unique<Quirel_DisabledView>(mWindow->contentView()->bounds());
      mDisabledView->setAlphaComponent(0.2f);
      mDisabledView->setAutoresizingMask(kit::kViewWidthSizable | kit::kViewHeightSizable);
      mWindow->contentView()->addSubview(mDisabledView.get());
    }
    mWindow->setBecomesKeyOnlyIfNeeded(true);
    mWindow->setEnabled(false);
  } else {
    mDisabledView.reset();
    mWindow->setBecomesKeyOnlyIfNeeded(false);
    mWindow->setEnabled(true);
  }
}

// --- rows

void Quirel_InfoDialog::setTextFieldRect(Row r) {
  Quirel_CTRLS_ScanInfoText* line = row(r);
  if (!line) return;
  // Heights are measured at the fixed column widths, so long text wraps and grows downwards
  // instead of sideways.
  const double valueHeight = line->getValueTxt()->heightForWidth(kValueWidth);
  // The label box is at least as tall as the value: a label of 14 beside a value of 28 becomes 28,
  // but a label of 28 leaves a value of 14 alone.
  const double labelHeight = std::max(line->getTitleTxt()->heightForWidth(kLabelWidth), valueHeight);
  const fnd::Rect title = line->getTitleTxtRect();
  const fnd::Rect value = line->getValueTxtRect();
  line->setTitleTxtRect(title.origin.x, title.origin.y, title.size.width, labelHeight);
  line->setValueTxtRect(value.origin.x, value.origin.y, value.size.width, valueHeight);
}

// Null text leaves the row's present value in place.
void Quirel_InfoDialog::setRowText(Row r, const char* text, bool measure) {
  if (!text || !row(r)) return;
  setRowValue(r, text, measure);
}

// With measure false the row keeps its height, which the length and data size setters use. With
// measure true the height changes but the origins don't, so neighbouring rows move only at the
// next layoutRows.
void Quirel_InfoDialog::setRowValue(Row r, const std::string& text, bool measure) {
  Quirel_CTRLS_ScanInfoText* line = row(r);
  if (!line) return;
  line->setValueTxtTitle(text.c_str());
  if (measure) setTextFieldRect(r);
}

// A row that doesn't exist yet reads as empty text.
std::string Quirel_InfoDialog::valueText(Row r) const {
  return row(r) ? row(r)->getValueTxt()->stringValue() : std::string();
}

// Long text is cut at the tail instead of wrapped, so the row isn't measured again and keeps its
// height.
void Quirel_InfoDialog::setOutputSizeStr(const char* text) {
  if (!text || !row(Row::OutputSize)) return;
  row(Row::OutputSize)->getValueTxt()->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
  row(Row::OutputSize)->setValueTxtTitle(text);
}

// Without scanner information the row keeps its old text, since the wording of a size code depends
// on the scanner.
void Quirel_InfoDialog::setPaperSizeForStandard(int code) {
  if (mScannerInfo)
    setRowValue(Row::PaperSize, InfoRows::paperSizeText(code, *mScannerInfo, [this](auto& k) { return localized(k); }), true);
}

// Film sizes share the paper size codes' text lookup; only the target row differs.
void Quirel_InfoDialog::setFilmSize(int code) {
  if (mScannerInfo)
    setRowValue(Row::FilmSize, InfoRows::paperSizeText(code, *mScannerInfo, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setColorMode(int mode) {
  setRowValue(Row::ColorMode, InfoRows::colorModeText(mode, [this](auto& k) { return localized(k); }), true);
}

// The four length setters work alike: the version 1300 check, false without scanner information,
// selects the form of the text, and the row height is not measured again.
void Quirel_InfoDialog::setInputWidth(int unit, double length) {
  const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
  setRowValue(Row::InputW, InfoRows::lengthText(unit, length, v1300, [this](auto& k) { return localized(k); }), false);
}

void Quirel_InfoDialog::setInputHeight(int unit, double length) {
  const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
  setRowValue(Row::InputH, InfoRows::lengthText(unit, length, v1300, [this](auto& k) { return localized(k); }), false);
}

void Quirel_InfoDialog::setOutputWidth(int unit, double length) {
  const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
  setRowValue(Row::OutputW, InfoRows::lengthText(unit, length, v1300, [this](auto& k) { return localized(k); }), false);
}

void Quirel_InfoDialog::setOutputHeight(int unit, double length) {
  const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
  setRowValue(Row::OutputH, InfoRows::lengthText(unit, length, v1300, [this](auto& k) { return localized(k); }), false);
}

void Quirel_InfoDialog::setResolution(int dpi) {
  setRowValue(Row::Resolution, InfoRows::resolutionText(dpi, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setOutputScale(int percent) {
  setRowValue(Row::OutputScale, InfoRows::percentText(percent, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setExposureValue(int percent) {
  setRowValue(Row::ExposureValue, InfoRows::percentText(percent, [this](auto& k) { return localized(k); }), true);
}

// Only the first count is shown; the second argument is ignored.
void Quirel_InfoDialog::setDataSize(std::uint64_t bytes, std::uint64_t) {
  const bool v1600 = mScannerInfo && mScannerInfo->isVer1600Later();
  setRowValue(Row::DataSize, InfoRows::dataSizeText(bytes, v1600, [this](auto& k) { return localized(k); }), false);
}

void Quirel_InfoDialog::setAutoTone(int value) {
  setRowValue(Row::AutoTone, InfoRows::autoToneText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setColorAdjust(int value) {
  setRowValue(Row::ColorAdjust, InfoRows::colorAdjustText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setAutoDocCorrect(int value) {
  setRowValue(Row::AutoDocCorrect, InfoRows::onWhenOneText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setDescreen(int value) {
  setRowValue(Row::Descreen, InfoRows::onWhenOneText(value, [this](auto& k) { return localized(k); }), true);
}

// The scanner's useRACS2 answer affects how the value is worded, and counts as false without
// scanner information.
void Quirel_InfoDialog::setCopyGamma(int value) {
  const bool racs2 = mScannerInfo && mScannerInfo->useRACS2();
  setRowValue(Row::CopyGamma, InfoRows::copyGammaText(value, racs2, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setUnsharp(int value) {
  setRowValue(Row::Unsharp, InfoRows::unsharpText(value, [this](auto& k) { return localized(k); }), true);
}

// This and the six other level rows, from RemoveDust to Book, share levelText, so a change to that
// wording reaches them together.
void Quirel_InfoDialog::setReduceDust(int value) {
  setRowValue(Row::ReduceDust, InfoRows::levelText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setRemoveDust(int value) {
  setRowValue(Row::RemoveDust, InfoRows::levelText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setReduceDustFAU(int value) {
  setRowValue(Row::ReduceDustFAU, InfoRows::levelText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setFadingCorrect(int value) {
  setRowValue(Row::Fading, InfoRows::levelText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setGrainCorrect(int value) {
  setRowValue(Row::Grain, InfoRows::levelText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setBackLight(int value) {
  setRowValue(Row::BackLight, InfoRows::levelText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setBookCorrect(int value) {
  setRowValue(Row::Book, InfoRows::levelText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setExposure(bool on) {
  setRowValue(Row::Exposure, InfoRows::flagText(on, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setSilentMode(bool on) {
  setRowValue(Row::SilentMode, InfoRows::flagText(on, [this](auto& k) { return localized(k); }), true);
}

// One setter serves two rows: frame selects SaveFrameTone, otherwise SaveCropTone is written and
// the other row is untouched.
void Quirel_InfoDialog::setSaveTone(bool on, bool frame) {
  setRowValue(frame ? Row::SaveFrameTone : Row::SaveCropTone,
              InfoRows::flagText(on, [this](auto& k) { return localized(k); }), true);
}

// offOnText may return nothing for a value; the row then keeps its previous text.
// setCalibrationEveryScan follows the same rule.
void Quirel_InfoDialog::setHighQualityMode(int value) {
  if (auto text = InfoRows::offOnText(value, [this](auto& k) { return localized(k); }))
    setRowValue(Row::HighQualityMode, *text, true);
}

void Quirel_InfoDialog::setCalibrationEveryScan(int value) {
  if (auto text = InfoRows::offOnText(value, [this](auto& k) { return localized(k); }))
    setRowValue(Row::CalbEveryScan, *text, true);
}

void Quirel_InfoDialog::setColorSetting(int value) {
  setRowValue(Row::ColorSetting, InfoRows::colorSettingText(value, [this](auto& k) { return localized(k); }), true);
}

void Quirel_InfoDialog::setNumberCrop(int count) { setRowValue(Row::NumberCrop, InfoRows::numberCropText(count), true); }

// --- row choice and layout

void Quirel_InfoDialog::setColumn_UIMode(int uiMode, int scanMode, bool hasPreview, bool multiCrop,
                                         const Quirel_PreferenceInfo& pref, const Quirel_CropInfo& focusCrop,
                                         bool hiddenCopyGamma) {
  const int colorMode = focusCrop.getColorMode();
  // The colour setting is looked up for the crop's own colour mode, so both come from the same
  // crop.
  const int colorSetting = pref.getColorSetting(colorMode);
  // Scan modes 2 and 3 take the film rows, where uiMode, multiCrop and hiddenCopyGamma play no
  // part. Other modes take the platen rows, which ignore hasPreview, the image source and
  // exposure.
  if (scanMode == 2 || scanMode == 3) {
    setColmnForFilmMode(scanMode, focusCrop.getImageSource(), colorMode, colorSetting, hasPreview,
                        focusCrop.getOutputSize(), focusCrop.isExposure());
  } else {
    setColmnForPlatenMode_UIMode(uiMode, scanMode, colorMode, colorSetting, multiCrop, focusCrop.getOutputSize(),
                                 hiddenCopyGamma);
  }
}

// Gathers the arguments into a Choice and leaves the decision to platenRows. Without scanner
// information the present rows stay. Fields not assigned here keep the defaults of Choice.
void Quirel_InfoDialog::setColmnForPlatenMode_UIMode(int uiMode, int scanMode, int colorMode, int colorSetting,
                                                     bool multiCrop, int outputSize, bool hiddenCopyGamma) {
  if (!mScannerInfo) return;
  InfoRows::Choice c;
  c.uiMode = uiMode;
  c.scanMode = scanMode;
  c.colorMode = colorMode;
  c.colorSetting = colorSetting;
  c.multiCrop = multiCrop;
  c.outputSizeNo = outputSize;
  c.hideCopyGamma = hiddenCopyGamma;
  applyRows(InfoRows::platenRows(c, *mScannerInfo));
}

void Quirel_InfoDialog::setColmnForFilmMode(int scanMode, int imageSource, int colorMode, int colorSetting,
                                            bool hasPreview, int outputSize, bool exposure) {
  if (!mScannerInfo) return;
  InfoRows::Choice c;
  // Film rows are chosen with a fixed UI mode, as the caller's own is not passed in.
  c.uiMode = 1;
  c.scanMode = scanMode;
  c.imageSource = imageSource;
  c.colorMode = colorMode;
  c.colorSetting = colorSetting;
  c.hasPreview = hasPreview;
  c.outputSizeNo = outputSize;
  c.exposure = exposure;
  applyRows(InfoRows::filmRows(c, *mScannerInfo));
}

// Shows or hides the rows and adds up the height they need; positions are left to layoutRows. The
// sums here must match the steps there, or rows would be cut off or leave a gap.
void Quirel_InfoDialog::applyRows(const Quirel_InfoDialogRows::Shown& shown) {
  mShown = shown;
  // The 20 covers the 10 layoutRows leaves above the first row and another 10 at the bottom.
  double height = 20;
  int nextSeparator = 0;
  for (int i = 0; i < InfoRows::kRowCount; ++i) {
    Quirel_CTRLS_ScanInfoText* line = mRows[static_cast<std::size_t>(i)].get();
    if (!line) continue;
    line->setHidden(!shown[static_cast<std::size_t>(i)]);
    // A shown row 14 high adds 19, the gap of 5 included; a hidden one adds nothing.
    if (shown[static_cast<std::size_t>(i)]) height += line->getHeight() + 5;
    // nextSeparator advances only on a match, so kInfoSeparatorAfter must stay in ascending row
    // order: an entry out of order would hold back those after it. The test ignores whether the
    // row is shown, so a separator remains even when the row before it is hidden.
    if (nextSeparator < 5 && kInfoSeparatorAfter[nextSeparator] == i) {
      Quirel_CTRLS_Separator* sep = mSeparators[static_cast<std::size_t>(nextSeparator++)].get();
      sep->setHidden(false);
      height += sep->getRect().size.height + 5;
    }
  }
  mMaxHeight = height;
  sizeToFit();
}

// Lays the rows out, then fits the window's height to mMaxHeight while mHasOpened is false. The
// width is passed back unchanged.
void Quirel_InfoDialog::sizeToFit() {
  if (!mWindow || !mDocumentView) return;
  layoutRows();
  if (!mHasOpened && !mFitting) {
    // The resize this causes lays the rows out again through windowDidResize.
    mFitting = true;
    mWindow->setContentSize(fnd::Size(mWindow->contentRectSize().width, mMaxHeight));
    mFitting = false;
    // windowDidResize returns early while mFitting is set, so the rows are placed again here
    // against the new visible height.
    layoutRows();
  }
}

void Quirel_InfoDialog::layoutRows() {
  // The rows hang from the top of the document; a scroll view taller than the rows gives the
  // document its own height so they stay at the top.
  const double visible = mScrollView ? mScrollView->contentView()->frame().size.height : 0;
  // With rows needing 300 and 400 visible, the document becomes 400 high and the spare 100 falls
  // below the last row.
  const double docHeight = std::max(mMaxHeight, visible);
  mDocumentView->setFrame(fnd::Rect(0, 0, 305, docHeight));
  // y grows upwards, so top starts near the upper edge and sinks. In a document 300 high it starts
  // at 290; a row 14 high gets y 276, and the next starts at 271.
  double top = docHeight - 10;
  int nextSeparator = 0;
  for (int i = 0; i < InfoRows::kRowCount; ++i) {
    Quirel_CTRLS_ScanInfoText* line = mRows[static_cast<std::size_t>(i)].get();
    if (line && !line->isHidden()) {
      const double y = top - line->getHeight();
      // The value keeps its own height, its top level with the label's.
      line->setOriginY(y);
      fnd::Rect value = line->getValueTxtRect();
      // Has to follow setOriginY, so that the value's own position is the last one set. With top
      // at 290 and a row 28 high, the row sits at 262 but a value 14 high at 276.
      line->setValueTxtRect(value.origin.x, top - value.size.height, value.size.width, value.size.height);
      top = y - 5;
    }
    // Runs for hidden rows as well, so the separators stay in step with applyRows.
    if (nextSeparator < 5 && kInfoSeparatorAfter[nextSeparator] == i) {
      Quirel_CTRLS_Separator* sep = mSeparators[static_cast<std::size_t>(nextSeparator++)].get();
      if (!sep->isHidden()) {
        const double y = top - sep->getRect().size.height;
        sep->setOriginY(y);
        top = y - 5;
      }
    }
  }
  mDocumentView->setNeedsDisplay(true);
}

// --- key-window protocol

void Quirel_InfoDialog::observe(const std::string& name, std::function<void()> handler) {
  // The token is kept in mTokens until the destructor clears it, which bounds the life of handlers
  // that capture this. The wrapper drops the notification, as the handlers need only its name.
  mTokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
      name, nullptr, [h = std::move(handler)](const fnd::Notification&) { h(); }));
}

// Passes this dialog as the sender.
void Quirel_InfoDialog::post(const std::string& name) const { fnd::NotificationCenter::defaultCenter().post(name, this); }

void Quirel_InfoDialog::setTitleDown(bool on) {
  if (mWindow) mWindow->setTitleDownOnOff(on);
}

// A change has begun: its slot is marked for handBackChanging, an earlier fix is forgotten, and
// closing and zooming are blocked.
void Quirel_InfoDialog::otherChanging(Other o) {
  mChgFlg[infoSlot(o)] = true;
  mFixFlg[infoSlot(o)] = false;
  mCloseOKFlg = mZoomBtnFlg = false;
  setTitleDown(false);
}

// The value is settled, so closing and zooming are free again, but mFixFlg records that a notice
// is still owed, which postValueFixes sends.
void Quirel_InfoDialog::otherValueFix(Other o) {
  mFixFlg[infoSlot(o)] = true;
  mChgFlg[infoSlot(o)] = false;
  mCloseOKFlg = mZoomBtnFlg = true;
  setTitleDown(false);
}

// Clears both marks, so nothing more is owed for this kind. The close and zoom flags are left as
// they were.
void Quirel_InfoDialog::otherFix(Other o) {
  mChgFlg[infoSlot(o)] = false;
  mFixFlg[infoSlot(o)] = false;
  setTitleDown(true);
}

void Quirel_InfoDialog::mainChanging() {
  mCloseOKFlg = mZoomBtnFlg = false;
  setTitleDown(false);
}

// Hands the key state back to the kinds with a change under way. TONEBC, HIST and COLOR act as one
// group: the first found, in that order, clears the three flags and is the one notified. THRESHOLD
// stands apart. With TONEBC, THRESHOLD and COLOR set, TONEBC and THRESHOLD are posted and COLOR is
// not, unless a handler marks it again.
void Quirel_InfoDialog::handBackChanging(bool confirm) {
  auto& chg = mChgFlg;
  auto postStep = [&](const char* name) {
    post(name);
    if (confirm) post("CONTROL_SET_YES");
  };
  if (chg[infoSlot(Other::TONEBC)]) {
    // The flags are cleared before the post, so a change reported while it is being handled is not
    // wiped out afterwards.
    chg[infoSlot(Other::TONEBC)] = chg[infoSlot(Other::HIST)] = chg[infoSlot(Other::COLOR)] = false;
    postStep("TONEBC_MAKEKEY_FROM_INFO");
  }
  if (chg[infoSlot(Other::HIST)]) {
    chg[infoSlot(Other::TONEBC)] = chg[infoSlot(Other::HIST)] = chg[infoSlot(Other::COLOR)] = false;
    postStep("HIST_MAKEKEY_FROM_INFO");
  }
  if (chg[infoSlot(Other::THRESHOLD)]) {
    chg[infoSlot(Other::THRESHOLD)] = false;
    postStep("THRESHOLD_MAKEKEY_FROM_INFO");
  }
  if (chg[infoSlot(Other::COLOR)]) {
    chg[infoSlot(Other::COLOR)] = chg[infoSlot(Other::TONEBC)] = chg[infoSlot(Other::HIST)] = false;
    postStep("COLOR_MAKEKEY_FROM_INFO");
  }
}

// Sends one notice for each kind in the list that has a fix waiting, in the caller's order. The
// mark is cleared before posting, so the same fix isn't sent twice.
void Quirel_InfoDialog::postValueFixes(const std::vector<Other>& order) {
  for (Other o : order) {
    if (!mFixFlg[infoSlot(o)]) continue;
    mFixFlg[infoSlot(o)] = false;
    post(std::string(infoOtherName(o)) + "_VALUE_FIX_FROM_INFO");
  }
}

// Unfinished changes are handed back first, then settled values are reported, and the refreshes
// come last, so that they follow both. The REFLESH spelling is part of the names and must match
// the observers.
void Quirel_InfoDialog::windowDidBecomeKey(kit::Window&) {
  handBackChanging(false);
  postValueFixes({Other::HIST, Other::TONEBC, Other::THRESHOLD, Other::COLOR});
  post("MAIN_MAKEKEY_FROM_DLG");
  post("HIST_REFLESH");
  post("FINAL_REFLESH");
}

void Quirel_InfoDialog::windowDidUpdate(kit::Window&) {
  if (isVisible()) floatingDialogLevelChange();
}

// Shared by closing and zooming. Waiting fixes are sent either way; then a true flag allows the
// action. A false one refuses it once: after COLOR_CHG_TO_DLG the first close posts
// COLOR_MAKEKEY_FROM_INFO, CONTROL_SET_YES and MAIN_MAKEKEY_FROM_DLG and returns false, and the
// next one passes unless a new change arrives.
bool Quirel_InfoDialog::refuseOnce(bool& okFlag) {
  postValueFixes({Other::TONEBC, Other::HIST, Other::THRESHOLD, Other::COLOR});
  if (okFlag) return true;
  // Needed even though CONTROL_SET_YES sets the flag too: after a MAIN change alone no slot is
  // marked, so that notice isn't posted and the window would go on refusing.
  okFlag = true;
  handBackChanging(true);
  post("MAIN_MAKEKEY_FROM_DLG");
  return false;
}

// Closing and zooming pass separate flags, so after a MAIN change alone each can be refused once.
bool Quirel_InfoDialog::windowShouldClose(kit::Window&) { return refuseOnce(mCloseOKFlg); }

bool Quirel_InfoDialog::windowShouldZoom(kit::Window&, const fnd::Rect&) { return refuseOnce(mZoomBtnFlg); }

fnd::Size Quirel_InfoDialog::windowWillResize(kit::Window& window, fnd::Size proposed) {
  // The proposed width is replaced by the fixed one and only the height is accepted; 100 is again
  // a filler.
  const double width = window.frameRectForContentRect(fnd::Rect(0, 0, mDialogMinSize.width, 100)).size.width;
  return fnd::Size(width, proposed.height);
}

void Quirel_InfoDialog::windowDidResize(kit::Window&) {
  // Stops the resize made by sizeToFit from calling sizeToFit again.
  if (mFitting) return;
  sizeToFit();
}
