/*
 * Assembles a complete advanced-mode window from live controls, so that a test can press its
 * buttons and read the mode's inner state. Constructing WindowRig builds the containers first,
 * then hands them to a RigMode, which fills them and creates its dialogs. The constructor's order
 * therefore matters, and so does the member order, which decides what is still alive when the mode
 * is torn down. BundleAnswer is listening before any of this starts, while the mode's own text
 * lookups pass through a map that a test can fill.
 */
#pragma once

// The advanced mode in a real main window, as the window controller builds it: the tab view
// with the advanced page, the shared toolbar and preview frame, and the floating dialogs. Clicks
// and keys go through kit's event queue.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExtendModeTestSupport.h"
#include "foundation/Bundle.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/ToolButton.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/modes/toolbar/Toolbar.h"

namespace extend_rig {

// The using-declarations lift inherited members into the public section, so a test can read and
// set them on the object; a member must be accessible to derived classes for this to compile. The
// inherited constructors let WindowRig build the mode straight from a scanner dictionary.
class RigMode : public extend_test::TestExtendMode {
 public:
  using extend_test::TestExtendMode::TestExtendMode;
  using Quirel_ExtendMode::mColorBalanceBtn;
  using Quirel_ExtendMode::mContrastBtn;
  using Quirel_ExtendMode::mDataSizeTextF;
  using Quirel_ExtendMode::numberTextField;
  using Quirel_ExtendMode::mDialogList;
  using Quirel_ExtendMode::mExposureField;
  using Quirel_ExtendMode::mFavoritePopup;
  using Quirel_ExtendMode::mFinalReviewBtn;
  using Quirel_ExtendMode::mHistogramBtn;
  using Quirel_ExtendMode::mIgnoreKey;
  using Quirel_ExtendMode::mInfoDialog;
  using Quirel_ExtendMode::mInSizeWTextF;
  using Quirel_ExtendMode::mOutSizeHTextF;
  using Quirel_ExtendMode::mOutSizeWTextF;
  using Quirel_ExtendMode::mMagnification;
  using Quirel_ExtendMode::mNextThumbnailBtn;
  using Quirel_ExtendMode::mOnlyClick;
  using Quirel_ExtendMode::mOptionKey;
  using Quirel_ExtendMode::mPreview;
  using Quirel_ExtendMode::mResComboBox;
  using Quirel_ExtendMode::mScanBtn;
  using Quirel_ExtendMode::mSpoitMode;
  using Quirel_ExtendMode::mThresholdBtn;
  using Quirel_ExtendMode::mToneCurveBtn;
  using Quirel_ExtendMode::mToolMode;
  using Quirel_ExtendMode::mUnitPopup;
  using Quirel_ExtendMode::mZoomScan;
  using Quirel_ExtendMode::mFilmThumbnail;
  using Quirel_ExtendMode::mPlatenThumbnail;
  using Quirel_ExtendMode::mChangeThumbnailMode;
  using Quirel_ExtendMode::mCapsFilmRects;
  using Quirel_ExtendMode::mUseCapsFilmSize;
  using Quirel_ExtendMode::applyOutputSizeNumber;

  // Texts given in place of the string table's.
  std::map<std::string, std::string> texts;
  // A key absent from the map falls through to the normal lookup, so a test lists only the texts
  // it wants changed. A key mapped to an empty text still counts as found.
  std::string uiText(const std::string& key) const override {
    auto it = texts.find(key);
    return it != texts.end() ? it->second : Quirel_ExtendMode::uiText(key);
  }
  // One entry per call, in call order: "YES" for a nonzero argument, "NO" for zero.
  std::vector<std::string> valueDisplays;
  // Whether the value display runs for real (the fields show the values in effect) besides
  // being noted.
  bool realValueDisplay = false;
  // The call is noted before the base method runs, so calls that the base method may lead to come
  // after it in the list.
  void setValueOfSelectedCrop(int v) override {
    valueDisplays.push_back(v ? "YES" : "NO");
    if (realValueDisplay) Quirel_ExtendMode::setValueOfSelectedCrop(v);
  }
};

// Uses the same identifier that BundleAnswer gives out, so the mode and its dialogs read from one
// bundle.
inline std::shared_ptr<Quirel_PVLocalizedString> rigStrings() {
  return std::make_shared<Quirel_PVLocalizedString>(fnd::Bundle::main().identifier());
}

// The main-window controller's answer to "which bundle": the program's own, so the dialogs
// read their texts as in the program.
class BundleAnswer {
 public:
  BundleAnswer()
      : token_(fnd::NotificationCenter::defaultCenter().observe(
            Quirel_PVLocalizedBundle::kLocalizePostName, nullptr, [](const fnd::Notification& n) {
              // The answer travels back inside the notification's own carrier; a notification
              // without one is passed over.
              if (auto carrier = Quirel_PVLocalizedBundle::fromLocalizeRequest(n))
                carrier->setLocalizedBundleStr(fnd::Bundle::main().identifier());
            })) {}

 private:
  // Kept as a member so that the answer stays available for as long as the object lives.
  fnd::NotificationCenter::Token token_;
};

struct WindowRig {
  // One scanner dictionary feeds both the toolbar and the mode, so the two work from the same
  // facts.
  explicit WindowRig(const fnd::Dictionary& scanner = {{"Ver1400Later", true}, {"Ver1500Later", true}},
                     const std::map<std::string, std::string>& texts = {})
      : main(std::make_shared<Quirel_CTRLS_MainWindow>()), tabs(true, true, true),
        toolbar(modes_test::scannerWith(scanner)), toolView(std::make_shared<Quirel_CTRLS_TOOLView>()), mode(scanner) {
    main->setDefaultRect(fnd::Rect(100, 300, 850, 638));
    main->getWindow()->setFrame(fnd::Rect(100, 300, 850, 638), false);
    // Replacement texts go in before the create calls, so controls that take their titles while
    // being built already see them.
    mode.texts = texts;
    mode.setMainWindow(main);
    mode.setPVLocalizedString(rigStrings());
    mode.mTemplateCrop = std::make_shared<Quirel_CropInfo>();
    mode.mTemplateCrop->setMagnification(100);
    mode.mTemplateCrop->setResolution(300);
    mode.mTemplateCrop->setColorMode(3);
    // The panes divide the 850 by 638 window: the tab view starts at 510 and is 340 wide, ending
    // at 850; the toolbar's 598 plus 40 reaches 638; the preview's height of 590 leaves a gap of 8
    // before the toolbar.
    tabs.getTabView()->setFrame(fnd::Rect(510, 0, 340, 638));
    main->addWindowItem(tabs.getTabView());
    tabs.selectTabViewItemAtIndex(1);
    // Only the addresses of the two buttons are handed over, so both are declared ahead of the
    // mode and outlive it.
    mode.setCloseMainWindowButton(&closeBtn);
    mode.setPreferenceButton(&prefBtn);
    mode.createExtendItem(&tabs);
    toolbar.setToolbarView(toolView);
    main->addWindowItem(toolView->getToolView());
    toolView->setToolViewRect(0, 598, 500, 40);
    mode.createToolBarItem(&toolbar);
    previewFrame.setFrameViewRect(0, 0, 500, 590);
    main->addWindowItem(previewFrame.getFrameView());
    mode.createPreviewAreaItem(&previewFrame);
    mode.initModelessDialogs();
  }
  // The body runs before the members are destroyed, so the mode's dialogs can still be taken off
  // the screen here. List entries may be null, hence the check.
  ~WindowRig() {
    for (const auto& w : mode.getDialogList())
      if (w && w->isVisible()) w->orderOut();
  }
  kit::Window& window() const { return *main->getWindow(); }

  // A click at the middle of a view, through the event queue.
  static void clickAt(kit::View& view) {
    // The view must already be in a window, because the events are addressed to it and the point
    // is converted to its coordinates.
    kit::Window* w = view.window();
    const fnd::Rect r = view.convertRectToView(view.bounds(), nullptr);
    const fnd::Point at{r.midX(), r.midY()};
    kit::Application& app = kit::Application::shared();
    app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseDown, at, 0, w));
    // The release is queued before anything is dispatched, so a control that follows the mouse in
    // a loop of its own after the press finds the release waiting.
    app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseUp, at, 0, w));
    app.dispatchQueuedEvents();
  }

  // Declared first, so it is built before the controls and destroyed after them.
  BundleAnswer bundleAnswer;
  std::shared_ptr<Quirel_CTRLS_MainWindow> main;
  Quirel_CTRLS_TabView tabs;
  Quirel_CTRLS_PushButton prefBtn;
  Quirel_CTRLS_PushButton closeBtn;
  Quirel_Toolbar toolbar;
  std::shared_ptr<Quirel_CTRLS_TOOLView> toolView;
  Quirel_CTRLS_PreviewFrame previewFrame;
  // Last, so that it goes first and releases its items from live containers.
  RigMode mode;
};

}  // namespace extend_rig
