/*
 * Builds the advanced page inside a real window, fills its menus from a model file and opens the
 * mode's inner state to tests. A Panel does the whole set-up in its constructor, in the order
 * window, tabs, mode, page, menu values and layout, so a test can start from a finished page. The
 * scanner record given to it decides what the page offers, and allCorrections supplies one with
 * everything switched on. AnsweringPort is independent of the panel: while it lives, it takes the
 * place of the installed message port and answers in the user's stead.
 */
#pragma once

// The advanced page in a real main window over the model's menus, the mode's fields open: the
// rig of the value, enabling, input and source tests.

#include <filesystem>

#include "ExtendModeTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/MainWindow.h"
#include "ui/modes/advanced/ExtendModeControls.h"
#include "ui/settings/InfoDialog.h"
#include "ui/windows/MessagePort.h"

namespace extend_rig {

// The using-declarations change access and nothing else, so the behaviour under test remains that
// of the base classes. A test can set these fields directly, which bypasses whatever the mode's
// own methods would update along with them.
class ValuesMode : public extend_test::TestExtendMode {
 public:
  using TestExtendMode::TestExtendMode;
  using Quirel_ExtendMode::mAutoTonePopup;
  using Quirel_ExtendMode::mBlCorctPopup;
  using Quirel_ExtendMode::mBookCorctPopup;
  using Quirel_ExtendMode::mBookCorctView;
  using Quirel_ExtendMode::mColorAdjustPopup;
  using Quirel_ExtendMode::mDataSizeTextF;
  using Quirel_ExtendMode::mDescreenPopup;
  using Quirel_ExtendMode::mFdCorctPopup;
  using Quirel_ExtendMode::mGrCorctPopup;
  using Quirel_ExtendMode::mHasNonThumPreview;
  using Quirel_ExtendMode::mInSizeHTextF;
  using Quirel_ExtendMode::mInSizeWTextF;
  using Quirel_ExtendMode::mInfoDialog;
  using Quirel_ExtendMode::mModal;
  using Quirel_ExtendMode::mOutSizeHTextF;
  using Quirel_ExtendMode::mOutSizePopup;
  using Quirel_ExtendMode::mOutSizeWTextF;
  using Quirel_ExtendMode::mPrevBtn;
  using Quirel_ExtendMode::mRdcDustPopup;
  using Quirel_ExtendMode::mScanBtn;
  using Quirel_ExtendMode::mThumbnailCount;
  using Quirel_ExtendMode::mUnsharpPopup;
  using Quirel_ExtendMode::mZoomBtn;
  using Quirel_ExtendMode::mZoomScan;
  using Quirel_ExtendMode::mPlatenThumbnail;
  using Quirel_ExtendMode::mRotation;
  using Quirel_ExtendMode::mImgSrcPopup;
  using Quirel_ExtendMode::mPaperSizePopup;
  using Quirel_ExtendMode::mColorModePopup;
  using Quirel_ExtendMode::mResComboBox;
  using Quirel_ExtendMode::mUnitPopup;
  using Quirel_ExtendMode::mFixRatioBtn;
  using Quirel_ExtendMode::mToneCurvePopup;
  using Quirel_ExtendMode::mFilmThumbnail;
  using Quirel_ExtendMode::mClickCrop;
  using Quirel_ExtendMode::mLargePicMsg;
  using Quirel_ExtendMode::mOrientationDlg;
  using Quirel_ExtendMode::mOrientationBtn;
  using Quirel_ExtendMode::mDisplayArray;
};

// Answers every message box with `answer` and keeps what it showed.
class AnsweringPort : public Quirel_MessagePort {
 public:
  // Installing returns the port that was active, and the destructor puts it back. Nested ports
  // must therefore be destroyed in reverse order, and the earlier port has to outlive this one.
  AnsweringPort() : previous_(Quirel_MessagePort::install(this)) {}
  ~AnsweringPort() override { Quirel_MessagePort::install(previous_); }
  std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t n, std::int32_t, std::int32_t,
                                                      std::int32_t) override {
    shown.push_back(n);
    return answer;
  }
  // Network errors are answered with 0 and are not added to shown, so a test cannot see them
  // there.
  std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t, std::int32_t, std::int32_t,
                                                              std::int32_t) override {
    return 0;
  }
  std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t, std::int32_t, std::int32_t,
                                                               std::int32_t) override {
    return 0;
  }
  std::int32_t MES_ShowMessageAndNumberWithArguments(std::int32_t n, std::int32_t a, std::int32_t b, std::int32_t c,
                                                     const std::string&, const fnd::Array& args) override {
    // The first argument is kept as a number before the call takes the plain path, which records
    // the message in shown too. Without arguments, bound keeps its value from an earlier message.
    if (!args.empty()) bound = static_cast<int>(args[0].toInteger());
    return MES_ShowMessageAndNumberMainThreadMode(n, a, b, c);
  }
  std::vector<int> shown;
  int bound = 0;
  std::int32_t answer = 1;

 private:
  Quirel_MessagePort* previous_;
};

// A file that cannot be read, or one without an ExtendMode dictionary, gives an empty entry
// instead of an error. The fault then appears later, as a page without its menu values.
inline fnd::Dictionary valuesModelEntry() {
  const auto file =
      fnd::PropertyList::readFile((testenv::sourceDir().parent_path() / "resources/models/PVTS800.xml").string());
  if (!file.ok() || !file.value->isDictionary()) return {};
  const fnd::Value* e = file.value->toDictionary().find("ExtendMode");
  return e && e->isDictionary() ? e->toDictionary() : fnd::Dictionary{};
}

// Every correction a scanner may offer, so the table alone decides.
inline fnd::Dictionary allCorrections(fnd::Dictionary more = {}) {
  fnd::Dictionary d{{"AutoTone", true},       {"ImageAdjustment", true}, {"Unsharp", true},
                    {"Descreen", true},       {"ReduceDust", true},      {"FadingCorrect", true},
                    {"GrainCorrect", true},   {"BackLightCorrect", true}, {"BookCorrect", true},
                    {"Ver1400Later", true},   {"Ver1500Later", true}};
  // These are set after the defaults, so the caller has the last word: passing Unsharp as false
  // takes that one correction away and leaves the others on.
  for (const auto& [k, v] : more) d.set(k, v);
  return d;
}

// The advanced page in a main window the mode shares, so that its enabled flag counts.
struct Panel {
  explicit Panel(const fnd::Dictionary& scanner) : mode(scanner), tabs(true, true, true) {
    window->getWindow()->setFrame(fnd::Rect(0, 0, 850, 760), false);
    // The tab view fills the right side of the window: 510 plus 340 is the window's width of 850,
    // and both are 760 high.
    tabs.getTabView()->setFrame(fnd::Rect(510, 0, 340, 760));
    window->addWindowItem(tabs.getTabView());
    tabs.selectTabViewItemAtIndex(1);
    mode.setMainWindow(window);
    mode.setPVLocalizedString(std::make_shared<Quirel_PVLocalizedString>(fnd::Bundle::main().identifier()));
    mode.setPreferenceButton(&prefBtn);
    mode.setCloseMainWindowButton(&closeBtn);
    mode.createExtendItem(&tabs);
    const fnd::Dictionary entry = valuesModelEntry();
    // The menus can be filled only once createExtendItem has made the controls, and the frames are
    // set last, when the values are in.
    mode.setExtendItem(&entry, true);
    mode.setFrameExtendItem();
  }
  // The crop belongs to the mode and is not checked for null. The reference is good only while the
  // mode keeps that same crop.
  Quirel_CropInfo& templ() { return *mode.mTemplateCrop; }
  std::shared_ptr<Quirel_CTRLS_MainWindow> window = std::make_shared<Quirel_CTRLS_MainWindow>();
  ValuesMode mode;
  Quirel_CTRLS_TabView tabs;
  Quirel_CTRLS_PushButton prefBtn;
  Quirel_CTRLS_PushButton closeBtn;
};

}  // namespace extend_rig
