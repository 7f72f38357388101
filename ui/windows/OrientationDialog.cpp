/*
 * Builds a modal question window with two groups of radio buttons, page direction and binding, and
 * keeps the answers as numbers. A create method must run first; it picks a layout by scanner model
 * and builds window and views, after which showOrientationDialog loads the stored settings into
 * the controls, centres the window and brings it forward. Clicks on the radio buttons update the
 * stored answers at once, while OK and Cancel only set a flag and post a notification. The window
 * stays open until closeOrientationDialog is called.
 */
#include "kit/Event.h"
#include "ui/windows/OrientationDialog.h"

#include "kit/Color.h"
#include "kit/View.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/windows/DisplayManager.h"

namespace {

constexpr double kOrientUpperY = 205;
constexpr double kOrientUpperHeight = 190;
constexpr double kOrientLowerY = 45;

}  // namespace

Quirel_OrientationDialog::Quirel_OrientationDialog(fnd::NotificationCenter& center)
    : Quirel_OrientationDialog(0, 0, true, true, center) {}

Quirel_OrientationDialog::Quirel_OrientationDialog(std::int32_t direction, std::int32_t binding, bool visibleBinding,
                                                   bool enabledBinding, fnd::NotificationCenter& center)
    : mCenter(center) {
  // The string source must exist before a layout is built, because text() takes all captions from
  // it.
  mLSobj = std::make_unique<Quirel_PVLocalizedString>(Quirel_PVLocalizedBundle::askWindowController(this, center));
  initControls();
  mOkClose = 0;
  mDirection = direction;
  mBinding = binding;
  mVisibleBinding = visibleBinding;
  mEnabledBinding = enabledBinding;
}

Quirel_OrientationDialog::~Quirel_OrientationDialog() {
  // The dialog leaves the notification centre before its controls go, so no notification finds it
  // half torn down.
  mCenter.removeObserver(this);
  releaseControls();
}

void Quirel_OrientationDialog::initControls() {
  // Destroying the window destroys its content view and the views in it, so all the raw pointers
  // below are cleared in the same step and cannot dangle.
  mWindow.reset();
  mDirectionView = nullptr;
  mDirectionTitle = nullptr;
  mDirectionImageView = nullptr;
  mTopImage = kit::Image();
  mLeftImage = kit::Image();
  mDirectionRadioBtn = nullptr;
  mTopTitleImageView = nullptr;
  mLeftTitleImageView = nullptr;
  mSeparator = nullptr;
  mBindView = nullptr;
  mBindTitle = nullptr;
  mBindRadioBtn = nullptr;
  mTopLongTitleImageView = nullptr;
  mLeftLongTitleImageView = nullptr;
  mTopShortTitleImageView = nullptr;
  mLeftShortTitleImageView = nullptr;
  mSeparator2 = nullptr;
  mOkBtn = nullptr;
  mCancelBtn = nullptr;
}

void Quirel_OrientationDialog::releaseControls() {
  if (mWindow) {
    // The delegate is cleared first, so hiding and destroying the window cannot call back into
    // this dialog.
    mWindow->setDelegate(nullptr);
    mWindow->orderOut();
  }
  initControls();
}

std::string Quirel_OrientationDialog::text(const std::string& key, const char* table) const {
  std::optional<std::string> t = mLSobj ? mLSobj->ls_localizedStringForKey(key, table) : std::nullopt;
  // With no string source, no entry or the "none" marker, the key itself is shown, so a missing
  // translation stays visible instead of leaving an empty label.
  if (!t || *t == Quirel_PVLocalizedString::kNone) return key;
  return *t;
}

kit::Image Quirel_OrientationDialog::picture(const std::string& name) { return kit::Image::named(name, kPictureFolder); }

Quirel_NoFocusImageView* Quirel_OrientationDialog::bindingImageView(int choice, bool left) const {
  // Any choice other than 0 counts as the second one.
  if (choice == 0) return left ? mLeftLongTitleImageView : mTopLongTitleImageView;
  return left ? mLeftShortTitleImageView : mTopShortTitleImageView;
}

void Quirel_OrientationDialog::createOrientationDialog() {
  // The 1600 test is used first, so a model that passes both tests gets the 1600 layout. Without
  // scanner info both are false and the 1400 layout is built.
  const bool v1600 = mScannerInfo && mScannerInfo->isVer1600Later();
  const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
  if (v1600)
    createOrientationDialog_V1600();
  else if (v1500)
    createOrientationDialog_V1500();
  else
    createOrientationDialog_V1400();
}

void Quirel_OrientationDialog::createOrientationDialog_V1400() { buildLayout({1400, 150, false}); }
void Quirel_OrientationDialog::createOrientationDialog_V1500() { buildLayout({1500, 150, false}); }
// This layout stacks the two binding choices in rows, so its lower group is 190 high instead of
// 150.
void Quirel_OrientationDialog::createOrientationDialog_V1600() { buildLayout({1600, 190, true}); }

void Quirel_OrientationDialog::buildLayout(const Layout& layout) {
  // A rebuild starts by dropping the earlier window, so view pointers handed out before this call
  // are no longer valid.
  releaseControls();
  mLayout = layout.generation;
  // This is asked of the scanner, not of the layout: the 1400 layout is also the fallback for
  // models that fail the test, and those get the IDMAC_ADFDLG texts.
  const bool v1400 = mScannerInfo && mScannerInfo->isVer1400Later();
  const bool revised = mScannerInfo && mScannerInfo->isRevisedADFOrientation();
  const bool first = layout.generation == 1400;

  mWindow = std::make_unique<Quirel_OrientationDlgWindow>(fnd::Rect(400, 200, kWidth, kHeight), kit::kTitledWindowMask);
  // mWindow owns the window, so closing must not free it as well.
  mWindow->setReleasedWhenClosed(false);
  mWindow->setLevel(kLevel);
  mWindow->setDelegate(this);
  mWindow->setCloseFlg(0);
  mWindow->setTitle(text(first && !v1400 ? "IDMAC_ADFDLG_CAPTION" : "IDD_OPENSIDE_STR"));
  kit::View* content = mWindow->contentView();

  // The helpers below pass ownership to the parent view and keep the raw pointer that addSubview
  // returns; the cast only restores the type of the view just made.
  auto label = [&](kit::View* parent, const fnd::Rect& frame, const std::string& key) {
    auto field = kit::TextField::labelWithString(text(key), frame);
    field->setDrawsBackground(false);
    field->setBezeled(false);
    field->setEditable(false);
    return static_cast<kit::TextField*>(parent->addSubview(std::move(field)));
  };
  auto imageView = [&](kit::View* parent, const fnd::Rect& frame, const kit::Image& image) {
    auto view = std::make_unique<Quirel_NoFocusImageView>(frame);
    view->setImageScaling(kit::ImageScaling::ProportionallyDown);
    view->setImage(image);
    return static_cast<Quirel_NoFocusImageView*>(parent->addSubview(std::move(view)));
  };
  auto separator = [&](kit::View* parent) {
    auto box = std::make_unique<kit::Box>(fnd::Rect(10, 0, 380, 5));
    box->setBoxType(kit::BoxType::Separator);
    return static_cast<kit::Box*>(parent->addSubview(std::move(box)));
  };
  // Every matrix reports its clicks to this dialog through the given member function.
  auto matrix = [&](kit::View* parent, const fnd::Rect& frame, int rows, int columns,
                    void (Quirel_OrientationDialog::*action)(kit::Control*)) {
    auto m = std::make_unique<Quirel_NoFocusRadioButton>(frame, rows, columns);
    m->setAutosizesCells(true);
    m->setTarget(this, action);
    return static_cast<Quirel_NoFocusRadioButton*>(parent->addSubview(std::move(m)));
  };

  // The upper group: the leading edge. Its top part lies above the content and stays empty.
  mDirectionView = content->addSubview(std::make_unique<kit::View>(fnd::Rect(0, kOrientUpperY, kWidth, kOrientUpperHeight)));
  mDirectionTitle = label(mDirectionView, fnd::Rect(20, 135, 360, 17),
                          layout.generation == 1600 || v1400 ? "IDC_PGADV_ORIENTATION_LABEL_STR" : "IDMAC_ADFDLG_TXT");
  // The 1400 layout moves the choices right to make room for the large picture at x 50 to 140. The
  // small pictures start 45 left of the matrix, at 220 here and at 125 in the other layouts.
  const double matrixX = first ? 265 : 170;
  mDirectionRadioBtn = matrix(mDirectionView, fnd::Rect(matrixX, 20, 120, 100), 2, 1,
                              &Quirel_OrientationDialog::directionRadioClick);
  // The row number is the stored direction: row 0 is top, row 1 is left. Changing the order of the
  // rows changes what getDirection means.
  mDirectionRadioBtn->setCellTitle(0, 0, text("IDC_OPENSIDE_UPPER_STR"));
  mDirectionRadioBtn->setCellTitle(1, 0, text("IDC_OPENSIDE_LEFT_STR"));
  if (first) {
    // Both pictures are loaded now and one view shows either of them; setDirectionImage swaps
    // them. In the other layouts mDirectionImageView stays null.
    mTopImage = picture("AdfOperationTop.tif");
    mLeftImage = picture("AdfOperationLeft.tif");
    mDirectionImageView = imageView(mDirectionView, fnd::Rect(50, 30, 90, 70), mTopImage);
  }
  const std::string topSide = first ? "AdfFromTop.tif" : "FEEDER_L_UPPER.tiff";
  const std::string leftSide = first ? "AdfFromLeft.tif" : "FEEDER_L_LEFT.tiff";
  // The heights line up with the matrix rows: 100 split evenly over two rows from y 20 puts the
  // row centres at 95 and 45, and a 32 high picture at 79 or 29 has the same centre.
  mTopTitleImageView = imageView(mDirectionView, fnd::Rect(matrixX - 45, 79, 40, 32), picture(topSide));
  mLeftTitleImageView = imageView(mDirectionView, fnd::Rect(matrixX - 45, 29, 40, 32), picture(leftSide));
  mSeparator = separator(mDirectionView);

  // The lower group: the binding edge.
  auto bind = std::make_unique<Quirel_NoFocusView>(fnd::Rect(0, kOrientLowerY, kWidth, layout.lowerHeight));
  mBindView = static_cast<Quirel_NoFocusView*>(content->addSubview(std::move(bind)));
  // In the 1600 layout this group's frame reaches 45 + 190 = 235, past the upper group's start at
  // 205, but its highest control, this title, ends at 45 + 135 + 17 = 197, so no controls overlap.
  mBindTitle = label(mBindView, fnd::Rect(20, layout.bindingInRows ? 135 : 120, 360, 17), "IDC_OPEN_DIRECT_STR");

  // Picture names: [choice][direction top, left].
  const bool grey = layout.generation != 1400 && !(mVisibleBinding && mEnabledBinding);
  auto g = [&](const std::string& base) { return base + (grey ? "_G" : "") + ".tiff"; };
  // Each choice swaps its picture with the direction: what choice 0 shows for top, choice 1 shows
  // for left, and the reverse. Revised models, and the 1600 layout for every model, use the "_R"
  // variants for left only.
  if (first) {
    mBindPictureNames[0][0] = "AdfBindLong.tif";
    mBindPictureNames[0][1] = revised ? "FEEDER_UL_R.tif" : "AdfBindShort.tif";
    mBindPictureNames[1][0] = "AdfBindShort.tif";
    mBindPictureNames[1][1] = revised ? "FEEDER_LR_R.tif" : "AdfBindLong.tif";
  } else if (layout.generation == 1500) {
    mBindPictureNames[0][0] = g("FEEDER_LR");
    mBindPictureNames[0][1] = g(revised ? "FEEDER_UL_R" : "FEEDER_UL");
    mBindPictureNames[1][0] = g("FEEDER_UL");
    mBindPictureNames[1][1] = g(revised ? "FEEDER_LR_R" : "FEEDER_LR");
  } else {
    mBindPictureNames[0][0] = g("FEEDER_LR");
    mBindPictureNames[0][1] = g("FEEDER_UL_R");
    mBindPictureNames[1][0] = g("FEEDER_UL");
    mBindPictureNames[1][1] = g("FEEDER_LR_R");
  }

  fnd::Rect choiceFrames[2];
  if (layout.bindingInRows) {
    mBindRadioBtn = matrix(mBindView, fnd::Rect(170, 15, 200, 110), 2, 1, &Quirel_OrientationDialog::bindingRadioClick);
    mBindRadioBtn->setCellTitle(0, 0, text("IDC_OPENSIDE_LR_STR"));
    mBindRadioBtn->setCellTitle(1, 0, text("IDC_OPENSIDE_UL_STR"));
    choiceFrames[0] = fnd::Rect(90, 71, 64, 48);
    choiceFrames[1] = fnd::Rect(90, 16, 64, 48);
  } else {
    // Two columns share the width of 300, so they start at x 80 and 230; the pictures at 88 and
    // 238 sit 8 inside each column.
    mBindRadioBtn = matrix(mBindView, fnd::Rect(80, 20, 300, 40), 1, 2, &Quirel_OrientationDialog::bindingRadioClick);
    mBindRadioBtn->setCellTitle(0, 0, text("IDC_OPENSIDE_LR_STR"));
    mBindRadioBtn->setCellTitle(0, 1, text("IDC_OPENSIDE_UL_STR"));
    choiceFrames[0] = fnd::Rect(88, 62, 64, 48);
    choiceFrames[1] = fnd::Rect(238, 62, 64, 48);
  }
  // The top and left pictures of a choice lie in the same frame, and setDirectionImage hides one
  // of each pair. Until it has run, both are showing on top of each other.
  mTopLongTitleImageView = imageView(mBindView, choiceFrames[0], picture(mBindPictureNames[0][0]));
  mLeftLongTitleImageView = imageView(mBindView, choiceFrames[0], picture(mBindPictureNames[0][1]));
  mTopShortTitleImageView = imageView(mBindView, choiceFrames[1], picture(mBindPictureNames[1][0]));
  mLeftShortTitleImageView = imageView(mBindView, choiceFrames[1], picture(mBindPictureNames[1][1]));
  mSeparator2 = separator(mBindView);

  auto button = [&](const fnd::Rect& frame, const std::string& key, void (Quirel_OrientationDialog::*action)(kit::Control*)) {
    auto b = std::make_unique<Quirel_NoFocusButton>(frame);
    b->setBezelStyle(kit::BezelStyle::Rounded);
    b->setButtonType(kit::ButtonType::MomentaryPushIn);
    b->setTitle(text(key));
    b->setTarget(this, action);
    return static_cast<Quirel_NoFocusButton*>(content->addSubview(std::move(b)));
  };
  mOkBtn = button(fnd::Rect(280, 7, 120, 32), "IDMAC_OK_BTN", &Quirel_OrientationDialog::okButtonClick);
  mCancelBtn = button(fnd::Rect(160, 7, 120, 32), "IDMAC_CANCEL_BTN", &Quirel_OrientationDialog::cancelButtonClick);
  // Escape cancels, as in every dialog of the desktop.
  mCancelBtn->setKeyEquivalent(std::string(1, kit::keys::kEscape));
  // Runs last because it needs both matrices and the binding matrix's final shape.
  setToolTips();
}

void Quirel_OrientationDialog::setToolTips() {
  if (!mDirectionRadioBtn || !mBindRadioBtn) return;
  const bool v1400 = mScannerInfo && mScannerInfo->isVer1400Later();
  mDirectionRadioBtn->setToolTip(text(v1400 ? "IDC_OPENSIDE_UPPER" : "IDMAC_ADFDLG_RADIO_TOP", "ToolTips"), 0, 0);
  mDirectionRadioBtn->setToolTip(text(v1400 ? "IDC_OPENSIDE_LEFT" : "IDMAC_ADFDLG_RADIO_LEFT", "ToolTips"), 1, 0);
  mBindRadioBtn->setToolTip(text("IDC_OPENSIDE_LR", "ToolTips"), 0, 0);
  // The last two arguments are row and column, so the second binding choice is cell (0, 1) when
  // side by side and (1, 0) when stacked.
  if (mBindRadioBtn->numberOfRows() == 1)
    mBindRadioBtn->setToolTip(text("IDC_OPENSIDE_UL", "ToolTips"), 0, 1);
  else
    mBindRadioBtn->setToolTip(text("IDC_OPENSIDE_UL", "ToolTips"), 1, 0);
}

void Quirel_OrientationDialog::setDirectionImage(std::int32_t direction) {
  // Any value other than 0 is treated as left.
  const bool top = direction == 0;
  // The null checks let this run in layouts without the large picture and before a layout is
  // built.
  if (mDirectionImageView) mDirectionImageView->setImage(top ? mTopImage : mLeftImage);
  for (Quirel_NoFocusImageView* v : {mTopLongTitleImageView, mTopShortTitleImageView})
    if (v) v->setHidden(!top);
  for (Quirel_NoFocusImageView* v : {mLeftLongTitleImageView, mLeftShortTitleImageView})
    if (v) v->setHidden(top);
}

void Quirel_OrientationDialog::selectBinding(std::int32_t choice) {
  if (!mBindRadioBtn) return;
  // Choice 1 selects cell (0, 1) in the one-row matrix and cell (1, 0) in the two-row one;
  // bindingRadioClick reads it back the same way.
  if (mBindRadioBtn->numberOfRows() == 1)
    mBindRadioBtn->selectCellAtRow(0, choice);
  else
    mBindRadioBtn->selectCellAtRow(choice, 0);
}

void Quirel_OrientationDialog::directionRadioClick(kit::Control*) {
  if (!mDirectionRadioBtn) return;
  mDirection = mDirectionRadioBtn->selectedRow();
  // The binding pictures depend on the direction too, so they change with this click while the
  // chosen binding stays as it was.
  setDirectionImage(mDirection);
}

void Quirel_OrientationDialog::bindingRadioClick(kit::Control*) {
  if (!mBindRadioBtn) return;
  // A matrix of any other shape leaves the stored binding unchanged.
  if (mBindRadioBtn->numberOfRows() == 1 && mBindRadioBtn->numberOfColumns() == 2)
    mBinding = mBindRadioBtn->selectedColumn();
  else if (mBindRadioBtn->numberOfRows() == 2 && mBindRadioBtn->numberOfColumns() == 1)
    mBinding = mBindRadioBtn->selectedRow();
}

void Quirel_OrientationDialog::okButtonClick(kit::Control*) {
  // The flag is set before the post, so an observer that asks isOkClose while handling it gets the
  // right answer.
  mOkClose = 1;
  mCenter.post(kClosePost, this);
}

void Quirel_OrientationDialog::cancelButtonClick(kit::Control*) {
  // Cancel does not restore the direction and binding already clicked, so a caller must check
  // isOkClose before using them.
  mOkClose = 0;
  mCenter.post(kClosePost, this);
}

void Quirel_OrientationDialog::showOrientationDialog(kit::Window* parent) {
  if (!mWindow) return;
  // Clears the answer of an earlier showing, so a window closed in some other way does not count
  // as OK.
  mOkClose = 0;
  mWindow->setDefaultButton(mOkBtn);
  // The selection is set from the stored values, and the pictures are updated explicitly to match
  // it.
  mDirectionRadioBtn->selectCellAtRow(mDirection, 0);
  setDirectionImage(mDirection);
  selectBinding(mBinding);

  // A binding that is visible but locked keeps its place and its selection, but cannot be changed.
  if (mVisibleBinding && !mEnabledBinding) {
    mBindTitle->setTextColor(kit::Color::disabledControlText());
    const bool later = mScannerInfo && mScannerInfo->isVer1500Later();
    // Models that pass the 1500 test already got grey pictures in buildLayout, so only the others
    // have their views disabled here.
    if (!later)
      for (Quirel_NoFocusImageView* v : {mTopLongTitleImageView, mLeftLongTitleImageView, mTopShortTitleImageView,
                                         mLeftShortTitleImageView})
        v->setEnabled(false);
    mBindRadioBtn->setEnabled(false);
  }
  // Without the binding group the upper group moves down and the window shrinks by the same 150.
  // On a newly built window the group goes from y 205 to 55, still above the buttons that end at
  // 39, and the content height from 370 to 220.
  if (!mVisibleBinding) {
    mBindView->setHidden(true);
    const fnd::Rect f = mDirectionView->frame();
    mDirectionView->setFrame(fnd::Rect(f.origin.x, f.origin.y - kBindingGroupHeight, f.size.width, f.size.height));
    const fnd::Rect c = mWindow->contentView()->frame();
    mWindow->setContentSize(fnd::Size(c.size.width, c.size.height - kBindingGroupHeight));
  }

  const fnd::Rect parentFrame = parent ? parent->frame() : fnd::Rect(0, 0, 0, 0);
  // Read after the possible shrinking, so the final size is the one centred. Without a parent the
  // window is centred on the point (0, 0) before the adjustment.
  const fnd::Rect own = mWindow->frame();
  // For example, a parent at (100, 100) of 800 by 600 and an own frame of 400 by 400 give x = 100
  // + 200 = 300 and y = 100 + 100 = 200.
  fnd::Rect centred(parentFrame.origin.x + (parentFrame.size.width - own.size.width) / 2,
                    parentFrame.origin.y + (parentFrame.size.height - own.size.height) / 2, own.size.width,
                    own.size.height);
  // The display manager has the last word on the position, so the centred frame is only a
  // proposal.
  centred = Quirel_DisplayManager().getAdjustmentWindowFrame(centred, own.size);
  mWindow->setFrame(centred, true);
  mWindow->makeKeyAndOrderFront();
  mWindow->display();
}

void Quirel_OrientationDialog::closeOrientationDialog() {
  if (!mWindow) return;
  // The flag goes up before the close, so events that arrive during closing are already dropped.
  // The window object stays until the next build or the destructor, and a build sets the flag to 0
  // on its new window.
  mWindow->setCloseFlg(1);
  mWindow->close();
}

void Quirel_OrientationDialog::windowDidBecomeKey(kit::Window& window) {
  // Puts the level back if something changed it while the window is visible. It is set only when
  // it differs, which keeps the repeated calls from windowDidUpdate cheap.
  if (window.isVisible() && window.level() != kLevel) window.setLevel(kLevel);
}

void Quirel_OrientationDialog::windowDidUpdate(kit::Window& window) { windowDidBecomeKey(window); }
