/*
 * Runs a modal picker in which the user sets a crop's colour balance by choosing among ready-made
 * pattern cells. A constructor takes the starting balance from the crop, createDialog builds the
 * window, and showDialog then blocks until OK or Cancel ends the run, so they must be called in
 * that order. Clicks on a cell arrive by notification, while the six colour buttons step from the
 * selected cell to a neighbour by stored index. Both routes meet in selectInfo, which records the
 * new balance and refreshes the preview, the buttons and the three numbers. The views belong to
 * the window, and the cells and members hold plain pointers to them.
 */
#include "ui/adjust/ColorPatternDialog.h"

#include <algorithm>
#include <cmath>

#include "foundation/NotificationCenter.h"
#include "kit/Application.h"
#include "kit/Box.h"
#include "kit/Font.h"
#include "kit/TextField.h"
#include "ui/adjust/ColorPatternDlgWindow.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/ColorPatternFrameView.h"
#include "ui/controls/ColorPatternImageView.h"
#include "ui/controls/IconBezelButton.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusImageView.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// One colour button of the adjustment area: title key, title place and fitting rule, button
// place, pictures (newer scanners, older ones) and help tag.
struct ColorPatternButtonSpec {
  // Slot in mColorButtons and mColorButtonTitles, so the order of the table entries is free.
  Quirel_ColorPatternDialog::ColorButton button;
  // Looked up in the "UserInterface" strings, whereas toolTipKey below goes to "ToolTips".
  const char* titleKey;
  double titleX, titleY;
  // How a title wider than its 60-point field grows: 0 keeps the left edge, 1 grows to both sides,
  // 2 grows to both sides and is then pushed back from the right limit. See fittedTitleFrame.
  int rule;
  double buttonX, buttonY;
  const char* image;
  const char* disabledImage;
  const char* oldImage;
  const char* oldDisabledImage;
  const char* toolTipKey;
};

// Each colour sits opposite its complement around the preview: green at (15, 185) faces magenta at
// (165, 33), yellow faces blue, red faces cyan. A button that is moved needs its title place and
// rule moved with it.
constexpr ColorPatternButtonSpec kColorPatternButtons[] = {
    {Quirel_ColorPatternDialog::kButtonG, "IDC_PGCB_GREEN_STR", 0, 216, 0, 15, 185, "BT_GREEN.tiff", "BT_GREEN_G.tiff",
     "green_arrow.icns", "green_arrow_d.icns", "IDC_CS_GREEN_BTN"},
    {Quirel_ColorPatternDialog::kButtonY, "IDC_PGCB_YELLOW_STR", 75, 226, 1, 90, 185, "BT_YELLOW.tiff",
     "BT_YELLOW_G.tiff", "yellow_arrow.icns", "yellow_arrow_d.icns", "IDC_CS_YELLOW_BTN"},
    {Quirel_ColorPatternDialog::kButtonR, "IDC_PGCB_RED_STR", 150, 216, 2, 165, 185, "BT_RED.tiff", "BT_RED_G.tiff",
     "red_arrow.icns", "red_arrow_d.icns", "IDC_CS_RED_BTN"},
    {Quirel_ColorPatternDialog::kButtonC, "IDC_PGCB_CYAN_STR", 0, 10, 0, 15, 33, "BT_CYAN.tiff", "BT_CYAN_G.tiff",
     "cyan_arrow.icns", "cyan_arrow_d.icns", "IDC_CS_CYAN_BTN"},
    {Quirel_ColorPatternDialog::kButtonB, "IDC_PGCB_BLUE_STR", 75, 0, 1, 90, 33, "BT_BLUE.tiff", "BT_BLUE_G.tiff",
     "blue_arrow.icns", "blue_arrow_d.icns", "IDC_CS_BLUE_BTN"},
    {Quirel_ColorPatternDialog::kButtonM, "IDC_PGCB_MAGENTA_STR", 150, 10, 2, 165, 33, "BT_MAGENTA.tiff",
     "BT_MAGENTA_G.tiff", "magenta_arrow.icns", "magenta_arrow_d.icns", "IDC_CS_MAGENTA_BTN"},
};

// One row of the balance area.
struct ColorPatternBalanceRow {
  const char* labelKey;
  double chipY, labelY, valueY;
  const char* chip;
  const char* oldChip;
};

// The row order is fixed: createColorBalanceArea fills mBalanceValues in this order, and
// updateColorBalanceArea writes cyan-red, magenta-green and yellow-blue into slots 0, 1 and 2.
// Swapping rows here alone would put numbers beside the wrong labels.
constexpr ColorPatternBalanceRow kColorPatternBalanceRows[] = {
    {"IDC_COLORPATTERN_TXT_R_STR", 70, 72, 72, "ADJ_RED.tiff", "colorchip_red.icns"},
    {"IDC_COLORPATTERN_TXT_G_STR", 35, 37, 37, "ADJ_GREEN.tiff", "colorchip_green.icns"},
    {"IDC_COLORPATTERN_TXT_B_STR", 0, 2, 0, "ADJ_BLUE.tiff", "colorchip_blue.icns"},
};

// Chroma is left out on purpose of the match: a cell is found by its three offsets alone, while
// didChangeColorBalance compares chroma too.
bool sameColorPatternOffsets(const ColorBalanceValues& a, const ColorBalanceValues& b) {
  return a.cyanRed == b.cyanRed && a.magentaGreen == b.magentaGreen && a.yellowBlue == b.yellowBlue;
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

Quirel_ColorPatternDialog::Quirel_ColorPatternDialog() { initCommon(nullptr, 0); }

// The crop is shared with the caller, so it stays alive as long as the dialog does. A null crop is
// accepted and leaves the base balance at its default.
Quirel_ColorPatternDialog::Quirel_ColorPatternDialog(std::shared_ptr<Quirel_CropInfo> crop,
                                                     const Quirel_UIScannerInfo* scannerInfo, int scanMode)
    : mFocusCrop(std::move(crop)) {
  initCommon(scannerInfo, scanMode);
}

Quirel_ColorPatternDialog::Quirel_ColorPatternDialog(std::shared_ptr<Quirel_ThumbnailInfo> thumbnail,
                                                     const Quirel_UIScannerInfo* scannerInfo, int scanMode)
    : mFocusThumbnail(std::move(thumbnail)), mThumbnailMode(true) {
  // The crop must be fetched before initCommon, which reads the starting balance from it. A null
  // thumbnail leaves the crop empty as well.
  if (mFocusThumbnail) mFocusCrop = mFocusThumbnail->getCropInfo();
  initCommon(scannerInfo, scanMode);
}

void Quirel_ColorPatternDialog::initCommon(const Quirel_UIScannerInfo* scannerInfo, int scanMode) {
  mScannerInfo = scannerInfo;
  mScanMode = scanMode;
  if (mFocusCrop) {
    const ColorBalanceValues crop = mFocusCrop->getColorBalance();
    // Chroma is dropped here: a crop with chroma 20 and cyan-red 10 starts from chroma 0 and
    // cyan-red 10.
    mBaseColorBalance = ColorBalanceValues{0, crop.cyanRed, crop.magentaGreen, crop.yellowBlue};
  }
  // Starting out equal to the base makes didChangeColorBalance answer false until a cell is
  // chosen.
  mNewColorBalance = mBaseColorBalance;
  mOkClose = false;
}

Quirel_ColorPatternDialog::~Quirel_ColorPatternDialog() {
  // The registered handler captures this, so it has to be gone before any member is torn down.
  fnd::NotificationCenter::defaultCenter().removeObserver(this);
  // The cells point into the window's views: forget them before the window goes.
  mPatternList.clear();
  if (mWindow) {
    // Detached before the window is ordered out, so that hiding it can't call back into a dialog
    // that is being destroyed.
    mWindow->setDelegate(nullptr);
    mWindow->orderOut();
  }
}

void Quirel_ColorPatternDialog::setTWAINObject(const void* twainObject, const void* uimObject) {
  mTWAINObject = twainObject;
  mUIMObject = uimObject;
}

// Builds the window and its contents without showing them. A second call returns at once, so a
// different pluginInfo passed then is ignored.
void Quirel_ColorPatternDialog::createDialog(const fnd::Dictionary* pluginInfo) {
  if (mWindow) return;  // built once
  // Copied, so the caller's dictionary need not outlive this call.
  if (pluginInfo) mPluginInfo = *pluginInfo;
  localizedString();
  createWindow();
  // Clicks are matched to cells by the sender's address; a frame view that is not in this dialog's
  // list finds no cell and changes nothing.
  fnd::NotificationCenter::defaultCenter().addObserver(
      this, Quirel_ColorPatternFrameView::kClickPost, nullptr,
      [this](const fnd::Notification& n) { mouseClickOnColorPatternFrameView(n.sender); });
  // Needs the colour buttons that createWindow has just placed; earlier, each slot would be empty
  // and skipped.
  setToolTips();
  // Later look-ups ask again.
  mLocalizedString.reset();
}

void Quirel_ColorPatternDialog::createWindow() {
  mWindow = std::make_unique<Quirel_ColorPatternDlgWindow>(fnd::Rect(400, 200, 850, 590), kit::kTitledWindowMask);
  mWindow->setTitle(getUILocalizedString("IDD_DIALOG1_STR"));
  mWindow->setLevel(kWindowLevel);
  mWindow->setDelegate(this);
  mWindow->setCloseFlg(false);
  kit::View* content = mWindow->contentView();

  auto left = std::make_unique<Quirel_PreviewFrameView>(fnd::Rect(5, 5, 590, 580));
  left->setPostNotification(false);
  left->setDrawFocusRing(false);
  // addSubview takes the view over and returns a plain pointer to it. The members set this way are
  // borrowed from the window's view tree and must not be deleted or used after the window is gone.
  mLeftView = static_cast<Quirel_PreviewFrameView*>(content->addSubview(std::move(left)));
  // Has to follow the assignment above, since the cells are placed inside mLeftView.
  createThumbnailArea();

  auto right = std::make_unique<kit::Box>(fnd::Rect(597, 5, 250, 580));
  right->setTitlePosition(kit::TitlePosition::NoTitle);
  auto* rightBox = static_cast<kit::Box*>(content->addSubview(std::move(right)));
  createColorAdjustmentArea(*rightBox);
  createColorBalanceArea(*rightBox);
  auto separator = std::make_unique<kit::Box>(fnd::Rect(0, 35, 250, 5));
  separator->setBoxType(kit::BoxType::Separator);
  rightBox->addSubview(std::move(separator));

  // Rounded down so that the two buttons share a whole-number width: a content width of 245 would
  // give 122 each and leave one point free at the right.
  const double half = std::floor(rightBox->contentRect().size.width / 2);
  auto makeButton = [&](const fnd::Rect& frame, const char* key, void (Quirel_ColorPatternDialog::*action)(kit::Control*)) {
    auto b = std::make_unique<Quirel_NoFocusButton>(frame);
    b->setTitle(getUILocalizedString(key));
    b->setBezelStyle(kit::BezelStyle::Rounded);
    b->setButtonType(kit::ButtonType::MomentaryPushIn);
    b->setTarget(this, action);
    return static_cast<kit::Button*>(rightBox->addSubview(std::move(b)));
  };
  mCancelButton = makeButton(fnd::Rect(0, 0, half, 32), "IDMAC_CANCEL_BTN", &Quirel_ColorPatternDialog::cancelButtonClick);
  mOkButton = makeButton(fnd::Rect(half, 0, half, 32), "IDMAC_OK_BTN", &Quirel_ColorPatternDialog::okButtonClick);
}

// Builds one frame, picture and cell record per table row. The list keeps the table's order, and
// the next indices stored in the cells are positions in that list, so moving, adding or removing a
// row means renumbering them.
void Quirel_ColorPatternDialog::createThumbnailArea() {
  mPatternList.clear();
  // A reader walks the patterns as a list, each named by what it changes, the chosen one selected.
  mLeftView->setAccessibilityRole(kit::View::AccessibilityRole::List);
  mLeftView->setAccessibilityName(getUILocalizedString("IDS_COLORPATTERN_LIST_SPOKEN"));
  for (const CellTableRow& row : cellTable()) {
    // The frame is 110 square and the picture 100 square at (5, 5), which leaves a 5-point margin
    // all round.
    auto frame = std::make_unique<Quirel_ColorPatternFrameView>(fnd::Rect(row.x, row.y, 110, 110));
    auto* frameView = static_cast<Quirel_ColorPatternFrameView*>(mLeftView->addSubview(std::move(frame)));
    frameView->setAccessibilityRole(kit::View::AccessibilityRole::ListItem);
    frameView->setAccessibilityName(patternName(row.r, row.g, row.b));
    auto* imageView = static_cast<Quirel_ColorPatternImageView*>(
        frameView->addSubview(std::make_unique<Quirel_ColorPatternImageView>(fnd::Rect(5, 5, 100, 100))));
    auto cell = std::make_unique<Quirel_ColorPatternInfo>();
    cell->setFrameView(frameView);
    cell->setImageView(imageView);
    cell->setColorBalance(makeColorBalance_R(row.r, row.g, row.b));
    const auto& e = row.enabled;
    // The row arrays are indexed by the button constants, while the setters take their arguments
    // in the order R, G, B, C, M, Y. The same holds for the next indices below.
    cell->setEnableBtn_R(e[kButtonR], e[kButtonG], e[kButtonB], e[kButtonC], e[kButtonM], e[kButtonY]);
    const auto& n = row.next;
    cell->setNextIndex_R(n[kButtonR], n[kButtonG], n[kButtonB], n[kButtonC], n[kButtonM], n[kButtonY]);
    mPatternList.push_back(std::move(cell));
  }
  // Called once the loop is done, when the list holds all the cells.
  makeThumbnailImages();
}

// Makes the spoken name by putting the offsets in place of %1, %2 and %3 in a localized pattern,
// so a translation may order them freely. For (10, 0, -10) the marks become "+10", "0" and "-10".
std::string Quirel_ColorPatternDialog::patternName(int r, int g, int b) {
  if (r == 0 && g == 0 && b == 0) return getUILocalizedString("IDS_COLORPATTERN_NEUTRAL_SPOKEN");
  std::string name = getUILocalizedString("IDS_COLORPATTERN_CELL_SPOKEN");
  const int values[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    const std::string mark = "%" + std::to_string(i + 1);
    const std::string value = (values[i] > 0 ? "+" : "") + std::to_string(values[i]);
    // Replaces the first occurrence only. A mark the text lacks is passed over, so a missing
    // translation, which comes back as its own key, is still usable as a name.
    if (std::size_t at = name.find(mark); at != std::string::npos) name.replace(at, mark.size(), value);
  }
  return name;
}

void Quirel_ColorPatternDialog::createColorAdjustmentArea(kit::Box& rightBox) {
  auto title = kit::TextField::labelWithString(getUILocalizedString("IDC_COLORPATTERN_ADJUST_STR"),
                                               fnd::Rect(5, 540, 225, 22));
  title->setFont(kit::Font::systemFont(13));
  rightBox.addSubview(std::move(title));

  auto boxView = std::make_unique<kit::Box>(fnd::Rect(5, 275, 225, 265));
  boxView->setBorderType(kit::BorderType::LineBorder);
  boxView->setTitlePosition(kit::TitlePosition::NoTitle);
  auto* box = static_cast<kit::Box*>(rightBox.addSubview(std::move(boxView)));

  auto frame = std::make_unique<Quirel_NoFocusImageView>(fnd::Rect(48, 68, 115, 115));
  frame->setImageFrameStyle(kit::ImageFrameStyle::GrayBezel);
  auto* framed = box->addSubview(std::move(frame));
  auto preview = std::make_unique<Quirel_ColorPatternImageView>(fnd::Rect(5, 5, 100, 100));
  preview->setPostNotification(false);
  mAdjustImageView = static_cast<Quirel_ColorPatternImageView*>(framed->addSubview(std::move(preview)));

  // Without scanner information the older pictures are used. The balance area decides the same
  // way, which keeps the two areas in one style.
  const bool newer = mScannerInfo && mScannerInfo->isVer1500Later();
  for (const ColorPatternButtonSpec& entry : kColorPatternButtons) {
    auto button = std::make_unique<Quirel_IconBezelButton>(fnd::Rect(entry.buttonX, entry.buttonY, 32, 32));
    const std::string image = newer ? entry.image : entry.oldImage;
    const std::string disabled = newer ? entry.disabledImage : entry.oldDisabledImage;
    // The one picture serves the normal and the pressed look.
    button->setImage(image, image, disabled, kImageBundle);
    button->setTarget(this, &Quirel_ColorPatternDialog::colorButtonClick);
    mColorButtons[entry.button] = static_cast<Quirel_IconBezelButton*>(box->addSubview(std::move(button)));

    auto field = kit::TextField::labelWithString(getUILocalizedString(entry.titleKey),
                                                 fnd::Rect(entry.titleX, entry.titleY, 60, 22));
    field->setAlignment(kit::TextAlignment::Center);
    auto* placed = static_cast<kit::TextField*>(box->addSubview(std::move(field)));
    // Done last because the fitting measures the field's final text and font.
    setColorAdjustmentAreaButtonTitle(*placed, entry.rule);
    mColorButtonTitles[entry.button] = placed;
  }
}

// Widens a title frame to its text and never narrows it. With a text width of 80, the red title at
// x 150, width 60 and rule 2 grows by 20: x becomes 140 and the right edge 220, so it moves left
// by 5 to x 135. Under rule 1 the yellow title goes from x 75 to 65; under rule 0 x stays put.
fnd::Rect Quirel_ColorPatternDialog::fittedTitleFrame(const fnd::Rect& frame, double textWidth, int rule) {
  // The cap of 500 bounds the frame however long a translation is.
  const double needed = std::ceil(std::min(textWidth, 500.0));
  fnd::Rect r = frame;
  if (needed <= r.size.width) return r;
  const double grow = needed - r.size.width;
  if (rule != 0) r.origin.x -= grow / 2;
  r.size.width = needed;
  // Relies on the width set just above, because maxX must give the widened frame's right edge.
  if (rule == 2 && r.maxX() > 215) r.origin.x -= r.maxX() - 215;
  return r;
}

void Quirel_ColorPatternDialog::setColorAdjustmentAreaButtonTitle(kit::TextField& field, int rule) {
  // The label's inset is counted on both sides; the bare text width would give a frame too narrow
  // for the text.
  const double textWidth = field.font().widthOfString(field.stringValue()) + 2 * kit::TextField::kLabelInset;
  field.setFrame(fittedTitleFrame(field.frame(), textWidth, rule));
}

void Quirel_ColorPatternDialog::createColorBalanceArea(kit::Box& rightBox) {
  auto title = kit::TextField::labelWithString(getUILocalizedString("IDC_COLORPATTERN_BALANCE_STR"),
                                               fnd::Rect(5, 245, 225, 22));
  title->setFont(kit::Font::systemFont(13));
  rightBox.addSubview(std::move(title));

  auto boxView = std::make_unique<kit::Box>(fnd::Rect(5, 130, 225, 115));
  boxView->setBorderType(kit::BorderType::LineBorder);
  boxView->setTitlePosition(kit::TitlePosition::NoTitle);
  auto* box = static_cast<kit::Box*>(rightBox.addSubview(std::move(boxView)));

  const bool newer = mScannerInfo && mScannerInfo->isVer1500Later();
  std::size_t row = 0;
  for (const ColorPatternBalanceRow& entry : kColorPatternBalanceRows) {
    auto chip = std::make_unique<Quirel_NoFocusImageView>(fnd::Rect(5, entry.chipY, 32, 32));
    chip->setImage(allocImage(newer ? entry.chip : entry.oldChip));
    box->addSubview(std::move(chip));
    box->addSubview(kit::TextField::labelWithString(getUILocalizedString(entry.labelKey), fnd::Rect(40, entry.labelY, 80, 22)));
    auto value = std::make_unique<kit::TextField>(fnd::Rect(150, entry.valueY, 60, 22));
    value->setEditable(false);
    value->setSelectable(false);
    value->setAlignment(kit::TextAlignment::Right);
    // Slots are filled in row order. The fields stay empty until updateColorBalanceArea first
    // writes to them.
    mBalanceValues[row++] = static_cast<kit::TextField*>(box->addSubview(std::move(value)));
  }
}

void Quirel_ColorPatternDialog::setToolTips() {
  for (const ColorPatternButtonSpec& entry : kColorPatternButtons)
    if (mColorButtons[entry.button]) mColorButtons[entry.button]->setToolTip(getToolTipString(entry.toolTipKey));
}

// --- texts and pictures ------------------------------------------------------------------------

Quirel_PVLocalizedString& Quirel_ColorPatternDialog::localizedString() {
  // Built on first use. createDialog drops the object at its end, so the returned reference must
  // not be kept across that call; a later look-up builds a new one.
  if (!mLocalizedString)
    mLocalizedString =
        std::make_unique<Quirel_PVLocalizedString>(Quirel_PVLocalizedBundle::askWindowController(this));
  return *mLocalizedString;
}

std::string Quirel_ColorPatternDialog::getUILocalizedString(const std::string& key) {
  // A key without a translation is returned as it is, so the interface shows the key instead of an
  // empty text.
  return localizedString().ls_localizedStringForKey(key, "UserInterface").value_or(key);
}

std::string Quirel_ColorPatternDialog::getToolTipString(const std::string& key) {
  return localizedString().ls_localizedStringForKey(key, "ToolTips").value_or(key);
}

kit::Image Quirel_ColorPatternDialog::allocImage(const std::string& name) const {
  return kit::Image::named(name, kImageBundle);
}

// --- showing -----------------------------------------------------------------------------------

int Quirel_ColorPatternDialog::showDialog(const kit::Window* parent) {
  // Without createDialog there is no window, and the answer is 0, the same as Cancel.
  if (!mWindow) return 0;
  mOkClose = false;
  const fnd::Rect own = mWindow->frame();
  fnd::Rect placed = own;
  if (parent) {
    const fnd::Rect p = parent->frame();
    // Centres the window on its parent: a parent at x 100 and 1000 wide with this window 850 wide
    // gives 100 - (850 - 1000) / 2 = 175. A wider dialog than parent sticks out equally on both
    // sides.
    placed.origin.x = p.origin.x - (own.size.width - p.size.width) / 2;
    placed.origin.y = p.origin.y + (p.size.height - own.size.height) / 2;
  }
  // The display manager gets the last word on the position, with or without a parent.
  placed = mDisplayManager.getAdjustmentWindowFrame(placed, own.size);
  mWindow->setFrame(placed, false);

  // Searches from the end, so of two cells with equal offsets the later one is taken.
  Quirel_ColorPatternInfo* base = nullptr;
  for (auto it = mPatternList.rbegin(); it != mPatternList.rend() && !base; ++it)
    if (sameColorPatternOffsets((*it)->getColorBalance(), mBaseColorBalance)) base = it->get();
  // When no cell matches, nothing is selected here, and the new balance remains the crop's own
  // until the user picks a cell.
  if (base) {
    base->setSelected(true);
    base->setBased(true);
    updateColorAdjustmentArea(base);
    updateColorBalanceArea(base);
  }
  mWindow->setDefaultButton(mOkButton);
  mCancelButton->setKeyEquivalent(std::string(1, kit::keys::kEscape));
  mWindow->makeKeyAndOrderFront();
  // Blocks here until closeDialog hands its code to stopModalWithCode.
  const int code = kit::Application::shared().runModalForWindow(*mWindow);
  // A run ended by anything but OK (the window lost, the program ending) counts as Cancel.
  return code == 1 ? 1 : 0;
}

void Quirel_ColorPatternDialog::windowDidBecomeKey(kit::Window& window) {
  // Puts the window level back if it has changed. The comparison avoids setting it again on each
  // update, since windowDidUpdate comes through here too.
  if (window.isVisible() && window.level() != kWindowLevel) window.setLevel(kWindowLevel);
}

void Quirel_ColorPatternDialog::windowDidUpdate(kit::Window& window) { windowDidBecomeKey(window); }

// --- updating and choosing ---------------------------------------------------------------------

Quirel_ColorPatternInfo* Quirel_ColorPatternDialog::getSelectedInfo() const {
  // Returns null when no cell is selected, which callers must expect: the crop's balance need not
  // match a cell.
  for (auto it = mPatternList.rbegin(); it != mPatternList.rend(); ++it)
    if ((*it)->isSelected()) return it->get();
  return nullptr;
}

Quirel_ColorPatternInfo* Quirel_ColorPatternDialog::getInfoAtFrameView(const void* frameView) const {
  if (!frameView) return nullptr;
  // Only addresses are compared and the argument is never dereferenced, so any pointer may be
  // passed.
  for (auto it = mPatternList.rbegin(); it != mPatternList.rend(); ++it)
    if (static_cast<const void*>((*it)->getFrameView()) == frameView) return it->get();
  return nullptr;
}

int Quirel_ColorPatternDialog::indexOfInfo(const Quirel_ColorPatternInfo* info) const {
  for (std::size_t i = 0; i < mPatternList.size(); ++i)
    if (mPatternList[i].get() == info) return static_cast<int>(i);
  return -1;
}

void Quirel_ColorPatternDialog::updateColorAdjustmentArea(Quirel_ColorPatternInfo* info) {
  // A null info means the selected cell; with none selected the area is left as it was.
  Quirel_ColorPatternInfo* cell = info ? info : getSelectedInfo();
  if (!cell) return;
  // The order must follow the values of the button constants, because the loop uses one index for
  // both this array and mColorButtons.
  const bool enabled[kButtonCount] = {cell->isEnableBtn_R(), cell->isEnableBtn_G(), cell->isEnableBtn_B(),
                                      cell->isEnableBtn_C(), cell->isEnableBtn_M(), cell->isEnableBtn_Y()};
  for (int i = 0; i < kButtonCount; ++i)
    if (mColorButtons[i]) mColorButtons[i]->setEnabled(enabled[i]);
  if (mAdjustImageView) {
    mAdjustImageView->setImage(cell->getImage(), cell->getRotation(), cell->getMirror());
    mAdjustImageView->setNeedsDisplay(true);
  }
}

void Quirel_ColorPatternDialog::updateColorBalanceArea(Quirel_ColorPatternInfo* info) {
  Quirel_ColorPatternInfo* cell = info ? info : getSelectedInfo();
  if (!cell) return;
  const ColorBalanceValues b = cell->getColorBalance();
  const int values[3] = {b.cyanRed, b.magentaGreen, b.yellowBlue};
  for (std::size_t i = 0; i < 3; ++i)
    if (mBalanceValues[i]) mBalanceValues[i]->setStringValue(std::to_string(values[i]));
}

// The single path by which a click changes the selection. info must not be null.
void Quirel_ColorPatternDialog::selectInfo(Quirel_ColorPatternInfo* info) {
  // The old mark is cleared first: once info is marked, the look-up could return info itself and
  // unmark it.
  if (Quirel_ColorPatternInfo* old = getSelectedInfo()) old->setSelected(false);
  info->setSelected(true);
  mNewColorBalance = info->getColorBalance();
  updateColorAdjustmentArea(info);
  updateColorBalanceArea(info);
  // Redraws the whole list, since the cell losing the selection changes its look as well as the
  // one gaining it.
  if (mLeftView) mLeftView->setNeedsDisplay(true);
}

void Quirel_ColorPatternDialog::mouseClickOnColorPatternFrameView(const void* frameView) {
  Quirel_ColorPatternInfo* info = getInfoAtFrameView(frameView);
  if (!info || info->isSelected()) return;
  selectInfo(info);
}

void Quirel_ColorPatternDialog::colorButtonClick(kit::Control* sender) {
  if (!sender || mPatternList.empty()) return;
  // Stays -1 for a control that is not one of the six, which then takes the default case and leads
  // to cell 0.
  int button = -1;
  for (int i = 0; i < kButtonCount; ++i)
    if (static_cast<kit::Control*>(mColorButtons[i]) == sender) button = i;
  Quirel_ColorPatternInfo* selected = getSelectedInfo();
  // With no cell chosen yet (a balance that is none of the nineteen) a button starts at cell 0.
  if (!selected) {
    selectInfo(mPatternList.front().get());
    return;
  }
  int next = 0;
  switch (button) {
    case kButtonR: next = selected->nextIndex_R(); break;
    case kButtonG: next = selected->nextIndex_G(); break;
    case kButtonB: next = selected->nextIndex_B(); break;
    case kButtonC: next = selected->nextIndex_C(); break;
    case kButtonM: next = selected->nextIndex_M(); break;
    case kButtonY: next = selected->nextIndex_Y(); break;
    default: next = 0; break;
  }
  // A next index equal to the cell's own position means there is no move in that direction; an
  // index outside the list is ignored too.
  if (next < 0 || next >= static_cast<int>(mPatternList.size()) || next == indexOfInfo(selected)) return;
  selectInfo(mPatternList[static_cast<std::size_t>(next)].get());
}

bool Quirel_ColorPatternDialog::didChangeColorBalance() const {
  // Compares values, not clicks: choosing another cell and then one equal to the base counts as
  // unchanged.
  return mNewColorBalance.chroma != mBaseColorBalance.chroma || mNewColorBalance.cyanRed != mBaseColorBalance.cyanRed ||
         mNewColorBalance.magentaGreen != mBaseColorBalance.magentaGreen ||
         mNewColorBalance.yellowBlue != mBaseColorBalance.yellowBlue;
}

// --- closing -----------------------------------------------------------------------------------

void Quirel_ColorPatternDialog::closeDialog(int code) {
  // Ends the run but keeps the window, which is only hidden, so the dialog stays built.
  if (!mWindow) return;
  mWindow->setCloseFlg(true);
  // The run is told its answer before the window goes, which would otherwise end it as aborted.
  kit::Application::shared().stopModalWithCode(code);
  mWindow->orderOut();
}

void Quirel_ColorPatternDialog::okButtonClick(kit::Control*) {
  // The crop's balance is not written here; the choice stays in mNewColorBalance.
  mOkClose = true;
  closeDialog(1);
}

void Quirel_ColorPatternDialog::cancelButtonClick(kit::Control*) {
  if (mFocusCrop) mFocusCrop->setcropCorRect(mCropCorRect);
  // mNewColorBalance is not rolled back, so after Cancel it may still hold the last cell clicked.
  // The result of showDialog tells whether it counts.
  mOkClose = false;
  closeDialog(0);
}
