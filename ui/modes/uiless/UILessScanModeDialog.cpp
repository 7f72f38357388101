// The frame-select dialog of a scan without the main window: its window in three panel
// layouts, showing and closing it, enabling, its window delegate and its two buttons.

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/Box.h"
#include "kit/Window.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/base/PostNotification.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusImageView.h"
#include "ui/controls/NoFocusTextField.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/controls/UIOffColorView.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/uiless/UILessScanMode.h"
#include "ui/windows/MessageFunctions.h"
#include "ui/windows/ProgressWindow.h"

namespace {

// The step pictures and the faces of the scan button are looked up in this one bundle. The Ver12
// panel has no pictures and does not need it.
constexpr const char* kUiLessPictureBundle = "quirel_r14";
// The level the dialog has while the application is active. appWillResignActive drops it to the
// normal level and appDidBecomeActive brings it back.
constexpr int kUiLessDialogLevel = 9;

// A label of the dialog: no background, no bezel, not editable, wrapping at its width.
std::unique_ptr<Quirel_NoFocusTextField> uiLessLabel(const std::string& text, const fnd::Rect& frame) {
  auto label = std::make_unique<Quirel_NoFocusTextField>(frame);
  label->setDrawsBackground(false);
  label->setBezeled(false);
  label->setEditable(false);
  label->setUsesSingleLineMode(false);
  label->setLineBreakMode(kit::LineBreakMode::WordWrapping);
  label->setStringValue(text);
  return label;
}

std::unique_ptr<Quirel_NoFocusImageView> uiLessPicture(const char* name, const fnd::Rect& frame, bool scaled) {
  auto view = std::make_unique<Quirel_NoFocusImageView>(frame);
  // Scaling is meant for the connecting line, which is stretched to its frame without regard to
  // proportion. The numbers and dots are drawn at their own size.
  view->setImageScaling(scaled ? kit::ImageScaling::AxesIndependently : kit::ImageScaling::None);
  kit::Image image = kit::Image::named(name, kUiLessPictureBundle);
  // A picture the bundle lacks leaves an empty view rather than a null one, so the callers can add
  // the view without a test.
  if (image.isValid()) view->setImage(image);
  return view;
}

// Fits a text of the older panel: a text taller than one line grows downwards in steps of 17.
void uiLessFitText(kit::TextField& field) {
  fnd::Rect r = field.frame();
  const double needed = field.heightForWidth(r.size.width);
  if (needed > 20 && needed > r.size.height) {
    // Each step moves the origin down by what the height gains, so the top edge stays where it
    // was. A field 20 high that needs 45 goes to 37 and then 54, and its origin drops by 34.
    while (r.size.height < needed) {
      r.size.height += 17;
      r.origin.y -= 17;
    }
  }
  field.setFrame(r);
}

fnd::Rect uiLessArea(const kit::Window& window) {
  // The left part of the content, for the thumbnails. The panel takes what is left at the right:
  // content 850 wide gives an area from 10 to 510, then a Ver13 box from 515 to 845. createDialog
  // and placePreviewFrame both use this, so the margins stay the same after a resize.
  const fnd::Size content = window.contentRectSize();
  return fnd::Rect(10, 10, content.width - 350, content.height - 20).integral();
}

}  // namespace

// ---- Building -------------------------------------------------------------------------------

void Quirel_UILessScanMode::createDialog() {
  // One window for each mode object. The early return also keeps the progress observer at the end
  // from being registered a second time.
  if (mWindow) return;
  mLSobj = std::make_unique<Quirel_PVLocalizedString>(Quirel_PVLocalizedBundle::askWindowController(selfIdentity(), mCenter));

  // The size handed over for the default frame is also set as the minimum below. The panels are
  // laid out with fixed offsets and count on at least that much room.
  const fnd::Size size(850 * mUserSpaceScaleFactor, 638 * mUserSpaceScaleFactor);
  const fnd::Rect frame = mDisplayManager.getDefaultWindowFrame(size);
  const unsigned style = kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask;
  // The constructor takes a content rectangle, so the frame is converted for this style first. The
  // frame is then set itself, which leaves the outer size as the display manager gave it.
  mWindow = std::make_unique<kit::Window>(kit::Window::contentRectForFrameRect(frame, style), style);
  mWindow->setFrame(frame, false);
  mWindow->setTitle(localized("IDD_ASK_TEMPLATE_STR"));
  mWindow->setMinSize(size);
  mWindow->setDelegate(this);
  mWindow->setLevel(kUiLessDialogLevel);

  // Measured after the window has its final frame, because the preview and the panel are both
  // placed from this rectangle.
  const fnd::Rect area = uiLessArea(*mWindow);
  mPreviewFrame = std::make_unique<Quirel_PreviewFrameView>(area);
  // The view tree gets plain pointers while the members of this object own the views. A view
  // therefore has to leave its parent before its member is reset, as setEnabledAllControl does
  // with the overlay.
  mWindow->contentView()->addSubview(mPreviewFrame.get());
  const double contentWidth = mWindow->contentRectSize().width;
  // The 1400 test comes first so that a scanner which passes both tests gets the Ver14 look.
  // Without scanner info, or with a scanner that passes neither, the Ver12 panel is built.
  if (mScannerInfo && mScannerInfo->isVer1400Later())
    buildVer13Panel(area, contentWidth, true);
  else if (mScannerInfo && mScannerInfo->isVer1300Later())
    buildVer13Panel(area, contentWidth, false);
  else
    buildVer12Panel(area, contentWidth);

  // Registered under selfIdentity() with a callback that captures this, so the registration must
  // not outlive the object.
  mCenter.addObserver(selfIdentity(), Quirel_ProgressWindow::kProgressStatusPost, nullptr,
                      [this](const fnd::Notification& n) { setProgressStatus(n); });
}

void Quirel_UILessScanMode::buildVer12Panel(const fnd::Rect& a, double contentWidth) {
  mLayout = Layout::Ver12;
  // The view is 230 high and its top lies 20 below the top of the area. With content 850 wide the
  // area is 500 wide, so the view starts at 520 and is 325 wide, which leaves 5 at the right edge.
  mRightView = std::make_unique<Quirel_UIOffColorView>(
      fnd::Rect(a.origin.x + a.size.width + 10, a.origin.y + a.size.height - 250, contentWidth - a.size.width - 25, 230));
  // The left and bottom margins are the flexible ones, so the panel keeps its size and stays in
  // the top right corner when the window grows.
  mRightView->setAutoresizingMask(kit::kViewMinXMargin | kit::kViewMinYMargin);
  mWindow->contentView()->addSubview(mRightView.get());
  const double w = mRightView->frame().size.width;

  auto message = uiLessLabel(localized("IDMAC_UIOFF_THUMBDLG_MSG_TXT"), fnd::Rect(20, 120, w - 20, 60));
  mMsgTxtF = std::move(message);
  mRightView->addSubview(mMsgTxtF.get());

  mAllSelectCbx = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(20, 95, w - 40, 30));
  mAllSelectCbx->setButtonType(kit::ButtonType::Switch);
  mAllSelectCbx->setTitle(localized("IDMAC_TOOL_BTN_SELALLFRAME"));
  mAllSelectCbx->setAction([this] { clickSelectAllCheckBox(); });
  mRightView->addSubview(mAllSelectCbx.get());

  mSeparator = std::make_unique<kit::Box>(fnd::Rect(20, 80, w - 40, 5));
  mSeparator->setBoxType(kit::BoxType::Separator);
  mRightView->addSubview(mSeparator.get());

  mBackBtn = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(20, 15, 120, 30));
  mBackBtn->setBezelStyle(kit::BezelStyle::Rounded);
  mBackBtn->setTitle(localized("IDMAC_UIOFF_THUMBDLG_BACK_BTN"));
  mBackBtn->setAction([this] { clickBackBtn(); });
  mRightView->addSubview(mBackBtn.get());
  // Escape gives up as the button does.
  mWindow->setCancelButton(mBackBtn.get());

  // Placed from the right edge: in a view 325 wide it covers 185 to 305, the mirror of the back
  // button at 20 to 140. showDialog makes it the default button. The newer panels have mScanBtn
  // instead and leave mNextBtn null, so they get no default button there.
  mNextBtn = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(w - 140, 15, 120, 30));
  mNextBtn->setBezelStyle(kit::BezelStyle::Rounded);
  mNextBtn->setTitle(localized("IDMAC_UIOFF_THUMBDLG_NEXT_BTN"));
  mNextBtn->setAction([this] { clickNextBtn(); });
  mRightView->addSubview(mNextBtn.get());
}

void Quirel_UILessScanMode::buildVer13Panel(const fnd::Rect& a, double contentWidth, bool ver14) {
  // Both newer looks share this builder. They differ in pictures, colours, the way long texts are
  // fitted and the place of the scan button, while the members filled are the same.
  mLayout = ver14 ? Layout::Ver14 : Layout::Ver13;
  mRightBox = std::make_unique<kit::Box>(
      fnd::Rect(a.origin.x + a.size.width + 5, a.origin.y, contentWidth - a.size.width - 20, a.size.height).integral());
  mRightBox->setBorderType(kit::BorderType::GrooveBorder);
  mRightBox->setTitlePosition(kit::TitlePosition::NoTitle);
  // Flexible left margin and height: the box stays at the right edge and grows with the window.
  mRightBox->setAutoresizingMask(kit::kViewMinXMargin | kit::kViewHeightSizable);
  mWindow->contentView()->addSubview(mRightBox.get());
  const fnd::Rect c = mRightBox->contentRect();
  const double w = c.size.width;

  // The steps live in a view of fixed height 280 that hangs from the top of the box. Its bottom
  // margin is flexible, so a taller window adds its space between the steps and the back button.
  mRightSubView = std::make_unique<kit::View>(fnd::Rect(c.origin.x, c.origin.y + c.size.height - 280, w, 280).integral());
  mRightSubView->setAutoresizingMask(kit::kViewMinYMargin);
  mRightBox->addSubview(mRightSubView.get());

  // The step column: a line with the two numbered steps and their dots.
  if (ver14) {
    mStepImageView = std::make_unique<kit::View>(fnd::Rect(20, 45, 64, 220));
    mLineView = uiLessPicture("step_line.tif", fnd::Rect(13, 30, 4, 160), true);
    mImageView_1 = uiLessPicture("step_number_1.icns", fnd::Rect(0, 180, 32, 32), false);
    mDotView_1 = uiLessPicture("dot_line_3.icns", fnd::Rect(32, 180, 32, 32), false);
    mImageView_2 = uiLessPicture("step_number_2.icns", fnd::Rect(0, 10, 32, 32), false);
    mDotView_2 = uiLessPicture("dot_line_3.icns", fnd::Rect(32, 10, 32, 32), false);
  } else {
    mStepImageView = std::make_unique<kit::View>(fnd::Rect(20, 45, 70, 220));
    mLineView = uiLessPicture("VerticalLine.tiff", fnd::Rect(17, 30, 15, 160), true);
    mImageView_1 = uiLessPicture("Step1.icns", fnd::Rect(0, 170, 45, 50), false);
    mDotView_1 = uiLessPicture("Dot3.tiff", fnd::Rect(45, 191, 18, 6), false);
    mImageView_2 = uiLessPicture("Step2.icns", fnd::Rect(0, 0, 45, 50), false);
    mDotView_2 = uiLessPicture("Dot3.tiff", fnd::Rect(45, 21, 18, 6), false);
  }
  // The order is the drawing order. The line goes in first because its ends, at y 30 and 190,
  // reach under the two numbers, which in Ver14 cover 10 to 42 and 180 to 212.
  for (kit::View* v : {static_cast<kit::View*>(mLineView.get()), static_cast<kit::View*>(mImageView_1.get()),
                       static_cast<kit::View*>(mDotView_1.get()), static_cast<kit::View*>(mImageView_2.get()),
                       static_cast<kit::View*>(mDotView_2.get())})
    mStepImageView->addSubview(v);
  mRightSubView->addSubview(mStepImageView.get());

  const kit::Font titleFont = kit::Font::boldSystemFont(12);
  const kit::Color titleColor =
      ver14 ? kit::Color::calibratedRGB(0.27, 0.27, 0.27) : kit::Color::calibratedRGB(0.192, 0.388, 0.612);
  // The texts start at 85, clear of the step column: its dots end at 84 in Ver14 (20 + 32 + 32)
  // and at 83 in Ver13 (20 + 45 + 18).
  const double textWidth = w - 85;
  mStep1Title = uiLessLabel(localized("IDC_TH_TXT_FRAMESELECT_STR"), fnd::Rect(85, 228, textWidth, 20));
  mStep1Title->setFont(titleFont);
  mStep1Title->setTextColor(titleColor);
  auto message = uiLessLabel(localized("IDC_TXT_MESSAGE_STR"), fnd::Rect(85, 198, textWidth, 20));
  mAllSelectCbx = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(85, 158, textWidth, 30));
  mAllSelectCbx->setButtonType(kit::ButtonType::Switch);
  mAllSelectCbx->setTitle(localized("IDC_SELECT_ALLFRAMES_STR"));
  mAllSelectCbx->setToolTip(localized("IDC_SELECT_ALLFRAMES", "ToolTips"));
  mAllSelectCbx->setAction([this] { clickSelectAllCheckBox(); });
  mStep2Title = uiLessLabel(localized("IDC_SP_TXT_SCAN_STR"), fnd::Rect(85, ver14 ? 64 : 58, textWidth, 20));
  mStep2Title->setFont(titleFont);
  mStep2Title->setTextColor(titleColor);

  if (ver14) {
    // Each text takes the height it needs, stacked from the top of the panel.
    message->setFont(titleFont);
    message->setTextColor(titleColor);
    // top is the upper edge still free, and y grows upwards. With one-line texts the title gets
    // 233 to 250, the message 196 to 213 and the check box 158 to 176. A title of 34 instead of 17
    // moves the two below it down by 17.
    double top = 280 - 30;
    auto stack = [&top, textWidth](kit::View& v, double height, double gapBelow) {
      v.setFrame(fnd::Rect(85, top - height, textWidth, height));
      top -= height + gapBelow;
    };
    stack(*mStep1Title, std::max(mStep1Title->heightForWidth(textWidth), 17.0), 20);
    stack(*message, std::max(message->heightForWidth(textWidth), 17.0), 20);
    // The title is measured 22 narrower than the button, since the switch mark takes part of the
    // width. Measuring at the full width could give one line where two are needed.
    stack(*mAllSelectCbx, std::max(titleFont.heightForWidth(mAllSelectCbx->title(), textWidth - 22), 18.0), 0);
    // The origin stays at 64 whatever the height, so a longer title grows upwards and the scan
    // button placed below it does not move.
    mStep2Title->setFrame(fnd::Rect(85, 64, textWidth, std::max(mStep2Title->heightForWidth(textWidth), 17.0)));
  } else {
    // The order matters: each frame is derived from the fitted one above it. One-line texts give
    // 228, 198 and 158. A title that needs 34 drops to 211 and is 37 high, which puts the message
    // at 181 and the check box at 141.
    uiLessFitText(*mStep1Title);
    message->setFrame(fnd::Rect(85, mStep1Title->frame().origin.y - 30, textWidth, 20));
    uiLessFitText(*message);
    mAllSelectCbx->setFrame(fnd::Rect(85, message->frame().origin.y - 40, textWidth, 30));
    uiLessFitText(*mStep2Title);
  }
  mMsgTxtF = std::move(message);
  mRightSubView->addSubview(mStep1Title.get());
  mRightSubView->addSubview(mMsgTxtF.get());
  mRightSubView->addSubview(mAllSelectCbx.get());
  mRightSubView->addSubview(mStep2Title.get());

  // Read after the title has its final frame. In Ver14 it is 64, so the button covers 20 to 54 and
  // leaves 10 under the title.
  const double step2Y = mStep2Title->frame().origin.y;
  mScanBtn = std::make_unique<Quirel_ColorButton>(ver14 ? fnd::Rect(87, step2Y - 44, 201, 34)
                                                        : fnd::Rect(85, 20, 196, 28));
  // clickNextBtn merely queues its work on the run loop, so the second click of a double click
  // could queue a second start.
  mScanBtn->setIgnoresMultipleClicks(true);
  if (ver14) {
    mScanBtn->setTitle(localized("IDC_MS_BTN_MULTI_SCAN_STR"), kit::Color::calibratedWhite(0.157),
                       kit::Color::calibratedWhite(0.521), kit::Font::boldSystemFont(13));
    const kit::Image n = kit::Image::named("scan_btn_n.tiff", kUiLessPictureBundle);
    mScanBtn->setImage(n, n, kit::Image::named("scan_btn_p.tiff", kUiLessPictureBundle), kit::Image());
  } else {
    mScanBtn->setTitle(localized("IDC_MS_BTN_MULTI_SCAN_STR"), kit::Color::white(), kit::Color::white(),
                       kit::Font::boldSystemFont(13));
    mScanBtn->setImage(kit::Image::named("ScanButton_In.tiff", kUiLessPictureBundle),
                       kit::Image::named("ScanButton_Out.tiff", kUiLessPictureBundle),
                       kit::Image::named("ScanButton_Down.tiff", kUiLessPictureBundle), kit::Image());
  }
  mScanBtn->setToolTip(localized("IDC_MS_BTN_MULTI_SCAN", "ToolTips"));
  // The same path as the next button of the Ver12 panel, so the check for chosen frames and the
  // question about large scans hold for each layout.
  mScanBtn->setAction([this](kit::Control&) { clickNextBtn(); });
  mRightSubView->addSubview(mScanBtn.get());

  // The separator and the back button go into the box itself, not into mRightSubView, so they sit
  // at its bottom apart from the steps. That is why their places are counted from the content
  // origin c.
  mSeparator = std::make_unique<kit::Box>(fnd::Rect(c.origin.x + 5, c.origin.y + 50, w - 10, 5));
  mSeparator->setBoxType(kit::BoxType::Separator);
  mRightBox->addSubview(mSeparator.get());
  mBackBtn = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(c.origin.x, c.origin.y + 10, 163, 32));
  mBackBtn->setBezelStyle(kit::BezelStyle::Rounded);
  mBackBtn->setTitle(localized("IDMAC_CANCEL_BTN"));
  mBackBtn->setToolTip(localized("IDC_BTN_BACK", "ToolTips"));
  mBackBtn->setAction([this] { clickBackBtn(); });
  mRightBox->addSubview(mBackBtn.get());
  // Escape gives up as the button does.
  mWindow->setCancelButton(mBackBtn.get());
}

// ---- Showing and closing --------------------------------------------------------------------

void Quirel_UILessScanMode::observeActivation(bool on) {
  // Clearing first ends the earlier observations, so turning this on twice does not deliver each
  // notification twice, and turning it off needs nothing more.
  mActivationTokens.clear();
  if (!on) return;
  mActivationTokens.push_back(mCenter.observe(kit::Application::kDidBecomeActiveNotification, nullptr,
                                              [this](const fnd::Notification& n) { appDidBecomeActive(n); }));
  mActivationTokens.push_back(mCenter.observe(kit::Application::kWillResignActiveNotification, nullptr,
                                              [this](const fnd::Notification& n) { appWillResignActive(n); }));
}

void Quirel_UILessScanMode::showDialog() {
  // Does nothing before createDialog or while the window is already showing, so the observers and
  // the frame change below happen once for each real showing.
  if (!mWindow || mWindow->isVisible()) return;
  fnd::Rect frame = mWindow->frame();
  // closeDialog does not take this point back, so it adds up: after three showings the window is
  // three points larger each way.
  frame.size.width += 1;
  frame.size.height += 1;
  mWindow->setFrame(frame, false);
  if (mNextBtn) mWindow->setDefaultButton(mNextBtn.get());
  // Escape goes back, as the button that says so does.
  if (mBackBtn) mWindow->setCancelButton(mBackBtn.get());
  observeActivation(true);
  // An application that is already inactive will send no resign notification, so the level is
  // lowered here. The observers are in place by now, and the next activation raises it again.
  if (!kit::Application::shared().isActive()) mWindow->setLevel(kit::kNormalWindowLevel);
  mWindow->makeKeyAndOrderFront();
}

void Quirel_UILessScanMode::closeDialog() {
  if (!mWindow || !mWindow->isVisible()) return;
  // The window is hidden, not destroyed: its views and thumbnails stay, which lets
  // clickNextBtnPerformSelector bring it back after a failed start. The observers go first, since
  // a hidden dialog has no level to look after.
  observeActivation(false);
  mWindow->orderOut();
}

void Quirel_UILessScanMode::appDidBecomeActive(const fnd::Notification&) {
  if (!mWindow || !mWindow->isVisible()) return;
  mWindow->setLevel(kUiLessDialogLevel);
  // Ordered front without being made key, so coming back to the application does not move the
  // keyboard focus to the dialog.
  mWindow->orderFront();
}

void Quirel_UILessScanMode::appWillResignActive(const fnd::Notification&) {
  if (!mWindow || !mWindow->isVisible()) return;
  // At the normal level the windows of other applications can come in front of the dialog while
  // the user works there.
  mWindow->setLevel(kit::kNormalWindowLevel);
  mWindow->orderFront();
}

// ---- Enabling -------------------------------------------------------------------------------

void Quirel_UILessScanMode::setEnabledAllControl(bool enable, bool all) {
  // mDisabledView is the state itself: the dialog is disabled exactly while it exists, and the
  // delegate methods below test it. Calls do not nest, so one enable undoes several disables.
  if (!mWindow) return;
  if (enable) {
    if (!mDisabledView) return;
    // Taken out of the view tree before it is destroyed, because the parent does not own it.
    mDisabledView->removeFromSuperview();
    mDisabledView.reset();
    // The buttons are enabled whether or not the disable asked for all. The null tests are needed
    // because a panel has either mNextBtn or mScanBtn, not both.
    if (mBackBtn) mBackBtn->setEnabled(true);
    if (mNextBtn) mNextBtn->setEnabled(true);
    if (mScanBtn) mScanBtn->setEnabled(true);
    if (mAllSelectCbx) mAllSelectCbx->setEnabled(true);
    mWindow->contentView()->setNeedsDisplay(true);
    // Free again: the window manager offers the maximise the overlay held back.
    mWindow->sizeAnswersChanged();
    return;
  }
  // A second disable changes nothing, even if it asks for all and the first did not. To switch
  // between the two, enable first.
  if (mDisabledView) return;
  kit::View* content = mWindow->contentView();
  mDisabledView = std::make_unique<Quirel_DisabledView>(content->frame());
  // The overlay follows the size of the content, and being added last it lies above the preview
  // and the panel.
  mDisabledView->setAutoresizingMask(kit::kViewWidthSizable | kit::kViewHeightSizable);
  content->addSubview(mDisabledView.get());
  if (all) {
    if (mBackBtn) mBackBtn->setEnabled(false);
    if (mNextBtn) mNextBtn->setEnabled(false);
    if (mScanBtn) mScanBtn->setEnabled(false);
    if (mAllSelectCbx) mAllSelectCbx->setEnabled(false);
  }
  content->setNeedsDisplay(true);
  // windowShouldZoom and windowWillResize answer from mDisabledView, so the window is told after
  // the member has changed.
  mWindow->sizeAnswersChanged();
}

// ---- Window delegate ------------------------------------------------------------------------

void Quirel_UILessScanMode::placePreviewFrame() {
  // createDialog gives the preview no resizing mask, so its frame is worked out again from the
  // window here.
  if (mWindow && mPreviewFrame) mPreviewFrame->setFrame(uiLessArea(*mWindow));
}

void Quirel_UILessScanMode::windowDidResize(kit::Window&) {
  // The preview frame comes first: the thumbnail slots are computed from its size, and in the
  // other order they would fit the window as it was before.
  placePreviewFrame();
  resizeThumbnailFrame();
  if (mPreviewFrame) mPreviewFrame->setNeedsDisplay(true);
}

bool Quirel_UILessScanMode::windowShouldZoom(kit::Window&, const fnd::Rect&) { return !mDisabledView; }

fnd::Size Quirel_UILessScanMode::windowWillResize(kit::Window& window, fnd::Size proposedFrameSize) {
  // Answering with the present size refuses the resize while the overlay is up. Otherwise the
  // proposal passes unchanged.
  return mDisabledView ? window.frame().size : proposedFrameSize;
}

bool Quirel_UILessScanMode::windowShouldClose(kit::Window& window) {
  if (mDisabledView) return false;
  // The question is asked when there are thumbnails to lose, and an empty dialog closes without
  // it. The answer 0 means stay, and the window is made key again after the message.
  if (!mThumbnailList.empty() && MES_ShowMessageAndNumberMainThreadMode(1400, 0, 0, 0) == 0) {
    window.makeKeyAndOrderFront();
    return false;
  }
  // The window closes itself on this answer: only the clean-up of a close is done here, so the
  // dialog is never closed twice.
  observeActivation(false);
  // The cancel is told in two ways, to the observers of mCenter and through the external poster.
  // Both go out while the window still exists on screen, since it closes after the return.
  mCenter.post(kUserCancelPost, outwardObject());
  Quirel_PostNotification(mCenter).postExternalNotificationName(kCancelClosePost, outwardObject(), nullptr);
  return true;
}

// ---- The two buttons ------------------------------------------------------------------------

void Quirel_UILessScanMode::clickBackBtn() {
  // The work waits for the next turn of the main run loop, so the button has finished its click
  // before a message opens or the dialog goes. The object may be gone by then: the weak pointer
  // fails to lock and the call is dropped.
  std::weak_ptr<int> alive = mAlive;
  fnd::RunLoop::main().performAfterDelay(0, [this, alive] {
    if (alive.lock()) clickBackBtnPerformSelector();
  });
}

void Quirel_UILessScanMode::clickBackBtnPerformSelector() {
  // The same question as in windowShouldClose, skipped when there are no thumbnails. Here no
  // window closes itself afterwards, so the whole cancel is left to cancelByUser.
  if (mThumbnailList.empty() || MES_ShowMessageAndNumberMainThreadMode(1400, 0, 0, 0) != 0) {
    cancelByUser();
    return;
  }
  if (mWindow) mWindow->makeKeyAndOrderFront();
}

void Quirel_UILessScanMode::clickNextBtn() {
  // Deferred and guarded in the same way as clickBackBtn; the work behind it hides the dialog
  // whose button is being clicked.
  std::weak_ptr<int> alive = mAlive;
  fnd::RunLoop::main().performAfterDelay(0, [this, alive] {
    if (alive.lock()) clickNextBtnPerformSelector();
  });
}

void Quirel_UILessScanMode::clickNextBtnPerformSelector() {
  // At least one checked frame is needed to go on. With none, message 1311 is shown and the dialog
  // stays open.
  std::vector<int> checked;
  for (const auto& t : mThumbnailList)
    if (t->isChecked()) checked.push_back(t->getNo());
  if (!checked.empty()) {
    // A scan the window would ask about first is asked about here too; Cancel keeps the dialog.
    if (!confirmLargeScan()) {
      if (mWindow) mWindow->makeKeyAndOrderFront();
      return;
    }
    // The dialog goes before the scan starts. showDialog does nothing for a visible window, so it
    // can restore the dialog after a failure because this close came first.
    closeDialog();
    // A scan that could not be sent leaves the user where they were, with the dialog back.
    if (!scanStart()) showDialog();
    return;
  }
  MES_ShowMessageAndNumberMainThreadMode(1311, 0, 0, 0);
  if (mWindow) mWindow->makeKeyAndOrderFront();
}
