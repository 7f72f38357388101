// Layout values of the adjustment dialogs that follow their texts: Reset and Close widened to a
// long title, the preset caption of the tone curve, the histogram's readouts and the final
// review's graph frame. Long titles come from a bundle of the test's own; the pictures of the
// dialogs with their long titles go to adjust-long-*.png in the test's working folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "AdjustTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/PropertyList.h"
#include "kit/Font.h"
#include "kit/TextField.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/FRPixelValueView.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/GraphFrameView.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/OldStyleFinalReviewDialog.h"
#include "ui/adjust/OldStyleHistogramDialog.h"
#include "ui/adjust/OldStyleThresholdDialog.h"
#include "ui/adjust/OldStyleToneBCDialog.h"
#include "ui/adjust/OldStyleToneCurveDialog.h"
#include "ui/adjust/ThresholdDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneCurveDialog.h"
#include "ui/controls/CTRLS_FinalReviewGraph.h"
#include "ui/controls/CTRLS_ToneCurvePopup.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/model/UIScannerInfo.h"

using namespace adjust_test;

namespace {

// The identifier joins the two halves of the set-up: loadLongTitles writes it into the bundle's
// Info.plist, and the tests hand it to TextsAnswer, which gives it to whoever asks which bundle
// holds the texts.
constexpr const char* kLongTitles = "test.adjust.long-titles";
const std::string kLongReset = "Reset every value of this dialog to zero";     // 40 characters
const std::string kLongClose = "Close this dialog and keep what you set!";     // 40 characters
const std::string kMidCaption = "Tone curve preset for this frame:";          // wider than 140, not 190

// A bundle whose Reset, Close and preset caption are long, loaded once per process.
void loadLongTitles() {
  // The static's initialiser runs on the first call alone; later calls only read the stored
  // result, so a bundle that failed to load fails every test that calls this, not just the first.
  static const bool loaded = [] {
    const std::filesystem::path b = testenv::freshFolder("long-titles") / "LongTitles.bundle";
    std::filesystem::create_directories(b / "en.lproj");
    fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"CFBundleIdentifier", kLongTitles}}),
                                 (b / "Info.plist").string());
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is therefore complete before the bundle is opened from it below; a named stream could
    // still hold the text in its buffer.
    std::ofstream(b / "en.lproj/UserInterface.strings")
        << "\"IDC_PGADV_IPROC_RESET_BTN_STR\" = \"" << kLongReset << "\";\n"
        << "\"IDC_MAINSHEET_CLOSE_STR\" = \"" << kLongClose << "\";\n"
        << "\"IDC_PGCRV_SPECIAL_LABEL_STR\" = \"" << kMidCaption << "\";\n";
    return fnd::Bundle::atPath(b.string()) != nullptr;
  }();
  // ASSERT_TRUE needs a function returning void and leaves only this helper: the failure is
  // recorded, but the calling test goes on.
  ASSERT_TRUE(loaded);
}

// The width a button must have once its title has outgrown it: the text's width rounded up, plus
// 24 points. A title 201.3 points wide gives 202 + 24 = 226. The test compares for equality, so
// the controls must round in the same way.
double titleCell(const kit::Button& b) { return std::ceil(b.font().widthOfString(b.title())) + 24; }

// One dialog built at 220 x 400 (the older layouts at 220 x 352), with its Reset (none in the
// final review) and Close buttons.
struct Built {
  // Owns the dialog. The pointers below are taken from that dialog and are not owned, so they may
  // be used only while this member lives.
  std::unique_ptr<Quirel_FloatingDialog> dialog;
  // Stays null for a dialog class without resetButton(), and the test then skips it.
  Quirel_NoFocusButton* reset = nullptr;
  Quirel_NoFocusButton* close = nullptr;
  Quirel_ImageDataProcessPanel* panel = nullptr;
};

struct DialogKind {
  const char* name;
  // One signature for classes whose constructors and create methods differ, so that a single loop
  // can build them all. The arguments are passed on as raw pointers and must outlive the dialog
  // built.
  std::function<Built(CropList*, Quirel_CropInfo*, const Quirel_UIScannerInfo*)> build;
};

// D is the concrete class, because the check for resetButton() needs it; the pointer becomes one
// to the common base only when it is moved into the result.
template <class D>
Built withButtons(std::unique_ptr<D> d) {
  Built b;
  // Decided at compile time for each D. Where the class has no resetButton() the call is dropped,
  // so the final review dialog compiles and leaves reset null.
  if constexpr (requires { d->resetButton(); }) b.reset = d->resetButton();
  b.close = d->closeButton();
  b.panel = d->getWindow();
  // Moved last, since d is empty afterwards and the lookups above need it. The dialog itself stays
  // where it is in memory, so the pointers already taken remain good.
  b.dialog = std::move(d);
  return b;
}

const fnd::Size kNewer(220, 400), kOlder(220, 352);

// Each builder constructs its dialog, runs the create method of that class and then collects the
// buttons. The names serve twice: in the trace of a failure and, through fileName, as the names of
// the pictures.
const DialogKind kKinds[] = {
    {"colour balance",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_ColorBalanceDialog>(l, t, i, nullptr);
       d->createColorBalanceDialog(kNewer);
       return withButtons(std::move(d));
     }},
    {"histogram",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_HistogramDialog>(l, t, true, i, nullptr);
       d->createHistoDialog(kNewer);
       return withButtons(std::move(d));
     }},
    {"threshold",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_ThresholdDialog>(l, t, i, nullptr);
       d->createThresholdDialog(kNewer);
       return withButtons(std::move(d));
     }},
    {"brightness and contrast",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_ToneBCDialog>(l, t, i, nullptr);
       d->createToneBCDialog(kNewer);
       return withButtons(std::move(d));
     }},
    {"tone curve",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_ToneCurveDialog>(l, t, i, nullptr);
       d->createToneCurveDialog(kNewer);
       return withButtons(std::move(d));
     }},
    {"older threshold",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_OldStyleThresholdDialog>(l, t, i, nullptr);
       d->createThresholdDialog(kOlder);
       return withButtons(std::move(d));
     }},
    {"older brightness and contrast",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_OldStyleToneBCDialog>(l, t, i, nullptr);
       d->createToneBCDialog(kOlder);
       return withButtons(std::move(d));
     }},
    {"older tone curve",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_OldStyleToneCurveDialog>(l, t, i, nullptr);
       d->createToneCurveDialog(kOlder);
       return withButtons(std::move(d));
     }},
    {"older histogram",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_OldStyleHistogramDialog>(l, t, true, i, nullptr);
       d->createHistoDialog(kOlder);
       return withButtons(std::move(d));
     }},
    {"older final review",
     [](CropList* l, Quirel_CropInfo* t, const Quirel_UIScannerInfo* i) {
       auto d = std::make_unique<Quirel_OldStyleFinalReviewDialog>(l, t, nullptr, i, nullptr);
       d->createFinalReviewDialog(kOlder);
       return withButtons(std::move(d));
     }},
};

// Shows and draws the panel before the picture is taken. The path helper deletes an earlier
// picture of the same name, so a file found afterwards comes from this run.
void grab(Quirel_ImageDataProcessPanel& panel, const std::string& name) {
  panel.orderFront();
  panel.contentView()->display();
  const std::string png = pngPath(name.c_str());
  // An EXPECT rather than an ASSERT, so that a failed picture still reaches orderOut and the panel
  // does not stay on screen for the dialogs that follow.
  EXPECT_TRUE(panel.grabToPng(png));
  std::cout << "picture: " << png << "\n";
  panel.orderOut();
}

// Takes the name by value because it is changed in place: "older tone curve" becomes
// "adjust-long-older-tone-curve.png".
std::string fileName(std::string kind) {
  for (char& c : kind)
    if (c == ' ') c = '-';
  return "adjust-long-" + kind + ".png";
}

}  // namespace

// Builds each kind twice, first with the program's own titles and then with the long ones. At the
// plain width Reset covers 8 to 106 and Close 114 to 212, which leaves 8 points between them and 8
// at the right of the 220. With long titles x and height must hold and only the width may change.
TEST(AdjustLayout, ResetAndCloseKeepTheirPlacesAndWidenToALongTitle) {
  loadLongTitles();
  CropList list = crops(1, {0}, 0);
  Quirel_CropInfo templateCrop;
  auto info = scanner(true, true, true);
  for (bool longTitles : {false, true}) {
    // Lives for one pass of the outer loop and stands before the builds, so that requests for the
    // bundle made while a dialog is built get this pass's answer.
    TextsAnswer texts(longTitles ? std::string(kLongTitles) : fnd::Bundle::main().identifier());
    for (const DialogKind& kind : kKinds) {
      SCOPED_TRACE(std::string(kind.name) + (longTitles ? ", long titles" : ", English"));
      // Destroyed at the end of each turn, before the list, the template crop and the scanner
      // record it was given, which are declared outside the loops.
      Built b = kind.build(&list, &templateCrop, info.get());
      // The loop below passes over null buttons, so a missing Close would go unnoticed without
      // this check.
      ASSERT_NE(b.close, nullptr);
      for (auto [button, x, title] : {std::tuple{b.reset, 8.0, kLongReset}, std::tuple{b.close, 114.0, kLongClose}}) {
        if (!button) continue;
        const fnd::Rect f = button->frame();
        EXPECT_EQ(f.origin.x, x);
        EXPECT_EQ(f.size.height, 28);
        if (longTitles) {
          EXPECT_EQ(button->title(), title);
          EXPECT_GT(f.size.width, 98);
          // titleCell measures the button's own title, so this speaks of the long text only
          // together with the title check above. The check against 98 shows that the button really
          // grew.
          EXPECT_EQ(f.size.width, titleCell(*button));
        } else {
          EXPECT_EQ(f.size.width, 98) << button->title();  // "Reset" and "Close" fit
        }
      }
      if (longTitles && b.panel) grab(*b.panel, fileName(kind.name));
      if (b.panel) b.panel->orderOut();
    }
  }
}

// Crosses the two layouts with a short and a long caption. Only the older layout with the long
// caption may change: its caption narrows to 140 and doubles its lines, while the other three keep
// the 190 by 16 field.
TEST(AdjustLayout, TheTonePresetCaptionTakesTwoLinesPastItsLayoutsWidth) {
  loadLongTitles();
  CropList list = crops(1, {0}, 0);
  Quirel_CropInfo templateCrop;
  auto info = scanner(true, true, true);
  struct Case {
    bool older, longCaption;
    fnd::Rect caption;
    // Bottom of the pop-up button. In the older layout the caption grows from 16 to 30 and the
    // button goes down by the same 14 points, from 120 to 106, while the caption's own y stays at
    // 144.
    double popupY;
  };
  // The caption's text is 33 characters: past the older layout's 140 points, within the newer's 190.
  // The pop-up stands lower than the graph by two thirds of the column's spare height: 60 points
  // in the newer layout, 28 in the older one (which is 48 points lower to begin with).
  const Case cases[] = {
      {false, false, fnd::Rect(23, 112, 190, 16), 88},
      {false, true, fnd::Rect(23, 112, 190, 16), 88},
      {true, false, fnd::Rect(23, 144, 190, 16), 120},
      {true, true, fnd::Rect(23, 144, 140, 30), 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.older ? "older" : "newer") + (c.longCaption ? ", long caption" : ", English"));
    TextsAnswer texts(c.longCaption ? std::string(kLongTitles) : fnd::Bundle::main().identifier());
    // The older dialog derives from the newer one, so one pointer type and one set of checks serve
    // both.
    std::unique_ptr<Quirel_ToneCurveDialog> d;
    if (c.older) {
      d = std::make_unique<Quirel_OldStyleToneCurveDialog>(&list, &templateCrop, info.get(), nullptr);
      d->createToneCurveDialog(kOlder);
    } else {
      d = std::make_unique<Quirel_ToneCurveDialog>(&list, &templateCrop, info.get(), nullptr);
      d->createToneCurveDialog(kNewer);
    }
    // Measured with the fonts of the machine that runs the test. Outside the range from 140 to 190
    // the long caption would no longer tell the layouts apart, so the test stops there instead of
    // reporting misleading rectangles.
    const double width = kit::Font::systemFont(10).widthOfString(d->presetPopup()->getTitleTxt()->stringValue());
    if (c.longCaption) {
      ASSERT_GT(width, 140);
      ASSERT_LT(width, 190);
    }
    EXPECT_EQ(d->presetPopup()->getTitleTxtRect(), c.caption);
    // Two lines where the caption is 30 high: the text wraps instead of being clipped.
    EXPECT_EQ(d->presetPopup()->getTitleTxt()->isWrapping(), c.caption.size.height == 30);
    EXPECT_EQ(d->presetPopup()->getPopupBT()->frame().origin.y, c.popupY);
    if (c.older && c.longCaption) grab(*d->getWindow(), "adjust-long-older-tone-caption.png");
    d->getWindow()->orderOut();
  }
}

TEST(AdjustLayout, HistogramReadoutsAndTheFinalReviewsGraphFrame) {
  TextsAnswer texts;
  CropList list = crops(1, {0}, 0);
  Quirel_CropInfo templateCrop;
  auto info = scanner(true, true, true);

  // Both readouts are checked in the same dialog: they share origin and height, and differ only in
  // width, 160 against 40.
  Quirel_HistogramDialog hist(&list, &templateCrop, true, info.get(), nullptr);
  hist.createHistoDialog(kNewer);
  EXPECT_EQ(hist.colorReadout()->frame(), fnd::Rect(54, 88, 160, 19));
  EXPECT_EQ(hist.grayReadout()->frame(), fnd::Rect(54, 88, 40, 19));
  hist.getWindow()->orderOut();

  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "older final review" : "final review");
    // The two arms have different types; the older dialog's pointer converts to the base one,
    // which is what gives the expression a common type.
    std::unique_ptr<Quirel_FinalReviewDialog> d =
        older ? std::make_unique<Quirel_OldStyleFinalReviewDialog>(&list, &templateCrop, nullptr, info.get(), nullptr)
              : std::make_unique<Quirel_FinalReviewDialog>(&list, &templateCrop, nullptr, info.get(), nullptr);
    d->createFinalReviewDialog(older ? kOlder : kNewer);
    ASSERT_NE(d->graphFrameView(), nullptr);
    EXPECT_EQ(d->graphFrameView()->frame(), fnd::Rect(36, 211, 152, 152));
    EXPECT_FALSE(d->graphFrameView()->toneCurveFrame());
    // Under the graph, which it frames by one point on each side.
    const auto& subviews = d->graphFrameView()->superview()->subviews();
    const kit::View* graph = d->graph()->getGraphView()->linkedView();
    // The count of subviews stands for "not found". A frame view that is missing keeps that value
    // and fails the comparison below, as no position is greater.
    std::size_t frameAt = subviews.size(), graphAt = subviews.size();
    for (std::size_t i = 0; i < subviews.size(); ++i) {
      if (subviews[i] == d->graphFrameView()) frameAt = i;
      if (subviews[i] == graph) graphAt = i;
    }
    EXPECT_LT(frameAt, graphAt);
    // The frame view's 36, 211 and 152 by 152, drawn in by one point on each side: 36 + 1, 211 + 1
    // and 152 - 2.
    EXPECT_EQ(graph->frame(), fnd::Rect(37, 212, 150, 150));
    d->getWindow()->orderOut();
  }
}
