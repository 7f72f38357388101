// The main window's wrappers: the preview area and its label, the mode tabs, the frame,
// separator, icon and thumbnail stepping buttons, and the two small views (localised caption,
// blue panel).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "ControlsTestSupport.h"
#include "foundation/Bundle.h"
#include "kit/Application.h"
#include "kit/RecordingContext.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/controls/CTRLS_IconOnOffButton.h"
#include "ui/controls/CTRLS_NextThumbnailButton.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_Separator.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/CropView.h"
#include "ui/controls/UIOffColorView.h"
#include "ui/controls/WindowTitleView.h"

using controls_test::PostRecorder;
using controls_test::TestWindow;

namespace {

// Answers "getDSBundleLocalizePost" with the resource folder's own bundle, as the window
// controller does, while it lives.
struct PreviewAreaLocaliser {
  // The default member initialiser subscribes, so declaring a variable of this type is enough; the
  // null sender lets a request from any sender be answered.
  fnd::NotificationCenter::Token token = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_PVLocalizedBundle::kLocalizePostName, nullptr, [](const fnd::Notification& n) {
        // A notification that carries no bundle carrier is passed over without an answer.
        if (auto carrier = Quirel_PVLocalizedBundle::fromLocalizeRequest(n))
          carrier->setLocalizedBundleStr(fnd::Bundle::main().identifier());
      });
};

// The window grabbed to a PNG, read back; pixels by window point (y up).
struct PreviewAreaShot {
  // Stays invalid when the PNG could not be read, so callers check isValid() before they trust a
  // colour.
  kit::Image shot;
  // Pixels per window point, for example 2 when a view 200 points wide is grabbed 400 pixels wide.
  // It stays 1 when the image is invalid.
  double scale = 1;
  // Content height in points, needed to turn y-up window points into image rows counted from the
  // top.
  double height = 0;
  PreviewAreaShot(kit::Window& w, const std::string& name) {
    // Draws the content before the grab, so that the file shows the present state of the views.
    w.contentView()->display();
    // The file goes into the working directory under the given name and is left there after the
    // test, where a failed run can be looked at.
    std::string png = (std::filesystem::current_path() / name).string();
    EXPECT_TRUE(w.grabToPng(png));
    shot = kit::Image::fromFile(png);
    height = w.contentView()->frame().size.height;
    if (shot.isValid()) scale = shot.pixelsWide() / w.contentView()->frame().size.width;
  }
  kit::Color at(double x, double y) const {
    // With scale 2 and height 200, the point (80, 70) becomes pixel (160, 260). The casts drop the
    // fraction, so a point between two pixels reads the left and upper one.
    return shot.colorAtPixel(static_cast<int>(x * scale), static_cast<int>((height - y) * scale));
  }
};

}  // namespace

// The shadow is placed from the scroll view's rectangle alone. With y pointing up, four down means
// y - 4, so (10, 20) gives (14, 16) while the size stays the same.
TEST(PreviewArea, ShadowFollowsTheScrollViewFourRightFourDown) {
  auto p = Quirel_CTRLS_Preview::initForStandardMode();
  p->setScrollViewRect(fnd::Rect(10, 20, 300, 400));
  EXPECT_EQ(p->getScrollViewRect(), fnd::Rect(10, 20, 300, 400));
  EXPECT_EQ(p->getShadowViewRect(), fnd::Rect(14, 16, 300, 400));
  // The four-number overload must move the shadow too. Fractions and negative results are kept as
  // they are: 0.5 + 4 is 4.5 and 0 - 4 is -4.
  p->setScrollViewRect(0.5, 0, 10, 10);
  EXPECT_EQ(p->getShadowViewRect(), fnd::Rect(4.5, -4, 10, 10));
}

// The origin handed in is dropped: image view and document view both sit at zero. The image view
// keeps its fractional size, while the document view around it takes whole points.
TEST(PreviewArea, ImageViewKeepsItsExactSizeInAWholePointDocument) {
  auto p = Quirel_CTRLS_Preview::initForExtendMode();
  EXPECT_EQ(p->getImageView()->mode(), 1);
  p->setImageViewRect(fnd::Rect(3, 4, 300.4, 200.6));
  EXPECT_EQ(p->getImageViewRect(), fnd::Rect(0, 0, 300.4, 200.6));
  const fnd::Rect doc = p->getDocumentView()->frame();
  EXPECT_EQ(doc.origin, fnd::Point{});
  // The expected size comes from rounding the rectangle with its origin 3, 4 still in place,
  // although the document's own origin is zero.
  EXPECT_EQ(doc.size, fnd::Rect(3, 4, 300.4, 200.6).integral().size);
  // Rounding must not go down, or the document view would cut off the last 0.4 point of the image
  // view.
  EXPECT_GE(doc.size.width, 300.4);
  EXPECT_EQ(p->getScrollView()->documentView(), p->getDocumentView());
  EXPECT_EQ(p->getImageView()->superview(), p->getDocumentView());
  EXPECT_FALSE(p->getScrollView()->hasVerticalScroller());
  EXPECT_FALSE(p->getScrollView()->hasHorizontalScroller());
}

// The label is a subview of the image view, and hiding it takes it out of the view tree instead of
// setting a flag. Its text is picked from the three stored titles by changeTitle.
TEST(PreviewArea, LabelTextFollowsTheSourceAndMissingTitlesAreEmpty) {
  auto p = Quirel_CTRLS_Preview::initForStandardMode();
  EXPECT_EQ(p->getTitleTxt()->superview(), p->getImageView());
  EXPECT_EQ(p->getTitleTxt()->font().pointSize(), 17);
  p->setPlatenTitle("Platen");
  p->setADFTitle("Feeder");
  p->setFilmTitle("Film");
  struct Case {
    bool adf, film;
    const char* text;
  };
  // The feeder flag is looked at first, so it wins even when the film flag is set as well; the
  // platen title is what remains when both are off.
  for (const Case& c : {Case{true, true, "Feeder"}, Case{true, false, "Feeder"}, Case{false, true, "Film"},
                        Case{false, false, "Platen"}}) {
    // Hiding before each change proves that changeTitle itself puts the label back, whatever the
    // row before left behind.
    p->setHiddenTitle(true);
    EXPECT_EQ(p->getTitleTxt()->superview(), nullptr);
    p->changeTitle(c.adf, c.film);
    EXPECT_EQ(p->getTitleTxt()->stringValue(), c.text);
    EXPECT_EQ(p->getTitleTxt()->superview(), p->getImageView()) << "shown again";
  }
  // A null title is stored as an empty string, so choosing the feeder afterwards blanks the label
  // and does not leave the old "Feeder" or "Platen" on it.
  p->setADFTitle(nullptr);
  EXPECT_EQ(p->adfTitle(), "");
  p->changeTitle(true, false);
  EXPECT_EQ(p->getTitleTxt()->stringValue(), "");
  p->setTitleRect(1, 2, 3, 4);
  EXPECT_EQ(p->getTitleRect(), fnd::Rect(1, 2, 3, 4));
  auto extend = Quirel_CTRLS_Preview::initForExtendMode();
  // The advanced mode's label fits its preview.
  EXPECT_EQ(extend->getTitleTxt()->font().pointSize(), 28);
}

// Assembles the preview inside its frame the way a window would hold it, then follows the tracking
// rectangle of the image view through hiding.
TEST(PreviewArea, CropsJoinTheImageViewAndHidingDropsItsTrackingRect) {
  TestWindow w(fnd::Rect(0, 0, 400, 400));
  auto p = Quirel_CTRLS_Preview::initForStandardMode();
  Quirel_CTRLS_PreviewFrame frame;
  frame.setFrameViewRect(10, 10, 380, 380);
  EXPECT_EQ(frame.getFrameViewRect(), fnd::Rect(10, 10, 380, 380));
  // The shadow's place keeps the same offset from the scroll view, set next: 20 + 4 across and 10
  // - 4 up. It is added first, so it comes before the scroll view among the frame's subviews.
  frame.addView(p->getShadowView(), fnd::Rect(24, 6, 300, 300));
  frame.setSimplePreview(p->getScrollView(), fnd::Rect(20, 10, 300, 300));
  w.window().contentView()->addSubview(frame.getFrameView());
  p->setImageViewRect(fnd::Rect(0, 0, 300, 300));
  // The scroll view was put into the frame view, not into the window, so this shows that the
  // window is reached through the frame.
  EXPECT_EQ(p->getScrollView()->window(), &w.window());

  Quirel_CropView crop(fnd::Rect(10, 10, 50, 50));
  p->addCrop(&crop);
  EXPECT_EQ(crop.superview(), p->getImageView());
  // A null crop has to be accepted and do nothing.
  p->addCrop(nullptr);

  // Checked before hiding, since the empty list expected further down would prove nothing if there
  // had been no tracking rectangle to begin with.
  EXPECT_FALSE(p->getImageView()->trackingRects().empty());
  // Hiding reaches past the scroll view: the shadow goes with it, and the tracking rectangle is
  // dropped so that a hidden preview does not react to the pointer.
  p->setHidden(true);
  EXPECT_TRUE(p->isHidden());
  EXPECT_TRUE(p->getShadowView()->isHidden());
  EXPECT_TRUE(p->getImageView()->trackingRects().empty());
  p->setHidden(false);
  EXPECT_FALSE(p->isHidden());
  p->setVisiblePreviewSize_Pixel96(fnd::Size(960, 1200));
  EXPECT_EQ(p->getVisiblePreviewSize_Pixel96(), fnd::Size(960, 1200));
  // The crop and the frame are locals that the window does not own, so both are taken out of the
  // view tree by hand before they are destroyed.
  crop.removeFromSuperview();
  frame.getFrameView()->removeFromSuperview();
}

TEST(PreviewArea, WrapperGoesBeforeOrAfterItsWindowAndCrops) {
  // Both orders of destruction: the crop outlives the preview, then the preview the window.
  auto crop = std::make_unique<Quirel_CropView>(fnd::Rect(10, 10, 50, 50));
  {
    TestWindow w(fnd::Rect(0, 0, 300, 300));
    auto p = Quirel_CTRLS_Preview::initForStandardMode();
    w.window().contentView()->addSubview(p->getScrollView());
    p->setImageViewRect(fnd::Rect(0, 0, 200, 200));
    p->addCrop(crop.get());
    // The wrapper goes while the crop is still in its image view. The crop must come out with no
    // superview, or it would keep a pointer to a dead view.
    p.reset();
    EXPECT_EQ(crop->superview(), nullptr);
  }
  // Now the other way round: this preview is declared outside the block, so its scroll view is
  // still in the window's content view when the window is destroyed.
  auto p = Quirel_CTRLS_Preview::initForExtendMode();
  {
    TestWindow w(fnd::Rect(0, 0, 300, 300));
    w.window().contentView()->addSubview(p->getScrollView());
    p->addCrop(crop.get());
  }
  // The crop is destroyed while it still sits in the image view.
  crop.reset();
  // Drawing walks the subviews, so this would touch the destroyed crop if it had not left the
  // list, or the destroyed window if the scroll view still pointed to it.
  p->getImageView()->display();
}

// The three flags stand for the standard, extend and multi-scan tabs in that order. A flag decides
// whether the item is put into the tab view; the item and its inner view are made either way.
TEST(ModeTabs, AnItemWithFlagOffExistsButIsNotShown) {
  Quirel_CTRLS_TabView tabs(true, true, false);
  Quirel_NoFocusTabView* view = tabs.getTabView();
  EXPECT_EQ(view->frame(), fnd::Rect(460, 0, 340, 800));
  EXPECT_EQ(view->autoresizingMask(), 17u);
  ASSERT_EQ(view->numberOfTabViewItems(), 2);
  EXPECT_EQ(view->tabViewItemAtIndex(0)->label(), "Simple Mode");
  EXPECT_EQ(view->tabViewItemAtIndex(1)->label(), "Advanced Mode");
  EXPECT_EQ(tabs.multiScanTabItem()->label(), "Multi-Scan");
  // No tab view means that the item was created but not inserted, which is why the count above is
  // 2 and not 3.
  EXPECT_EQ(tabs.multiScanTabItem()->tabView(), nullptr);
  // Label and content can be set on an item that is not shown, so callers need not ask which tabs
  // exist before they set them.
  tabs.setMultiScanTabViewLabel("Several");
  EXPECT_EQ(tabs.multiScanTabItem()->label(), "Several");
  kit::View inner;
  tabs.setMultiScanTabViewItem(&inner, fnd::Rect(1, 2, 30, 40));
  EXPECT_EQ(inner.superview(), tabs.multiScanView());
  EXPECT_EQ(inner.frame(), fnd::Rect(1, 2, 30, 40));
  EXPECT_EQ(tabs.multiScanView()->frame(), fnd::Rect(460, 0, 340, 800));
  tabs.setExtendTabViewLabel("Expert");
  EXPECT_EQ(view->tabViewItemAtIndex(1)->label(), "Expert");
  tabs.selectTabViewItemAtIndex(1);
  EXPECT_EQ(view->indexOfSelectedTabViewItem(), 1);
  // The inner view is a local placed in a view that belongs to tabs, so it is removed before it
  // goes out of scope.
  inner.removeFromSuperview();

  Quirel_CTRLS_TabView all(true, true, true);
  EXPECT_EQ(all.getTabView()->numberOfTabViewItems(), 3);
  Quirel_CTRLS_TabView none(false, false, false);
  EXPECT_EQ(none.getTabView()->numberOfTabViewItems(), 0);
  // Even with no tab shown, the standard item is there and takes a label.
  none.setStandardTabViewLabel("Basic");
  EXPECT_EQ(none.standardTabItem()->label(), "Basic");
}

TEST(MainWindowPieces, SeparatorMovesOneCoordinateAtATime) {
  Quirel_CTRLS_Separator s;
  EXPECT_EQ(s.getRect(), fnd::Rect(10, 10, 295, 5));
  EXPECT_EQ(s.getSeparator()->boxType(), kit::BoxType::Separator);
  // Changing one coordinate must keep the other one and the size: (10, 10) becomes (10, 40), then
  // (7, 40), still 295 by 5.
  s.setOriginY(40);
  s.setOriginX(7);
  EXPECT_EQ(s.getRect(), fnd::Rect(7, 40, 295, 5));
  s.setHidden(true);
  EXPECT_TRUE(s.isHidden());
}

TEST(MainWindowPieces, IconOnOffStateAndThumbnailSteppingPosts) {
  Quirel_CTRLS_IconOnOffButton icon;
  EXPECT_EQ(icon.getIconBTRect(), fnd::Rect(10, 10, 30, 25));
  icon.setOnState(true);
  EXPECT_TRUE(icon.isOnState());
  // The on state is kept as the button's own state, 1 for on.
  EXPECT_EQ(icon.getIconOnOffBT()->state(), 1);
  icon.setOnState(false);
  EXPECT_FALSE(icon.isOnState());
  icon.setIconBTRect(1, 2, 3, 4);
  EXPECT_EQ(icon.getIconBTRect(), fnd::Rect(1, 2, 3, 4));

  // The recorder has to exist before the clicks, as it only sees what is posted while it is there.
  PostRecorder rec({"NextThumbnailPost", "BackThumbnailPost"});
  TestWindow w;
  Quirel_CTRLS_NextThumbnailButton steps;
  steps.setNextBTRect(100, 20, 40, 30);
  steps.setBackBTRect(fnd::Rect(20, 20, 40, 30));
  steps.setNextBTImage("BtnDirection_on", "BtnDirection_off", "", "BtnDirection_d", controls_test::kBundle);
  w.window().contentView()->addSubview(steps.getNextBT());
  w.window().contentView()->addSubview(steps.getBackBT());
  // The clicks hit the middle of each button: next covers 100 to 140 across and 20 to 50 up, back
  // covers 20 to 60 across and the same height.
  w.click({120, 35});
  w.click({40, 35});
  EXPECT_EQ(rec.posts, (std::vector<std::string>{"NextThumbnailPost", "BackThumbnailPost"}));
  // The sender is the button itself, not the wrapper, so an observer has to compare with
  // getNextBT() or getBackBT().
  EXPECT_EQ(rec.senders, (std::vector<const void*>{steps.getNextBT(), steps.getBackBT()}));
  steps.setEnabledBackBT(false);
  w.click({40, 35});
  // The count staying at 2 shows that the third click, on the disabled back button, posted
  // nothing.
  EXPECT_EQ(rec.posts.size(), 2u);
  steps.setEnabled(true);
  steps.setHiddenNextBT(true);
  EXPECT_TRUE(steps.getNextBT()->isHidden());
  EXPECT_FALSE(steps.getBackBT()->isHidden());
  // The call for both buttons also brings back one that was hidden alone.
  steps.setHidden(false);
  EXPECT_FALSE(steps.getNextBT()->isHidden());
  steps.getNextBT()->removeFromSuperview();
  steps.getBackBT()->removeFromSuperview();
}

TEST(MainWindowPieces, WindowTitleViewShowsItsKeysText) {
  {
    // Built before the localiser below exists, so nobody answers the request for a bundle. The
    // text then stays empty and the key itself does not show.
    Quirel_WindowTitleView unanswered(fnd::Rect(0, 0, 200, 14), "IDMAC_OK_BTN");
    EXPECT_EQ(unanswered.getTitle()->stringValue(), "") << "no bundle named";
  }
  // Must come before the title view, which is given no later call that could make it look up its
  // text.
  PreviewAreaLocaliser controller;
  Quirel_WindowTitleView title(fnd::Rect(0, 0, 200, 14), "IDMAC_CANCEL_BTN");
  EXPECT_EQ(title.getTitle()->stringValue(), "Cancel");
  // The caption leaves one point free below and above: 1 + 12 + 1 makes the height of 14.
  EXPECT_EQ(title.getTitle()->frame(), fnd::Rect(0, 1, 200, 12));
  EXPECT_EQ(title.getTitle()->font().pointSize(), 10);
  EXPECT_FALSE(title.getTitle()->isEditable());
  EXPECT_EQ(title.getTitle()->superview(), &title);
}

TEST(MainWindowPieces, OffColorViewIsBlueInsideItsOutlineWithAWhiteBand) {
  TestWindow w(fnd::Rect(0, 0, 200, 200));
  w.add(std::make_unique<Quirel_UIOffColorView>(fnd::Rect(20, 20, 120, 100)));
  PreviewAreaShot s(w.window(), "uioffcolor.png");
  ASSERT_TRUE(s.shot.isValid());
  // The tolerance of 0.03 is a little under 8 steps of 255, room for the rounding and colour
  // conversion on the way through the PNG.
  auto isBlue = [](const kit::Color& c) {
    return std::abs(c.redComponent() - 0.192) < 0.03 && std::abs(c.greenComponent() - 0.388) < 0.03 &&
           std::abs(c.blueComponent() - 0.612) < 0.03;
  };
  auto isWhite = [](const kit::Color& c) {
    return c.redComponent() > 0.97 && c.greenComponent() > 0.97 && c.blueComponent() > 0.97;
  };
  // The view's points (origin 20, 20): blue below and above the band {0, 8, 120, 84}.
  EXPECT_TRUE(isBlue(s.at(20 + 60, 20 + 5)));
  // The band ends at 8 + 84 = 92, so 95 lies above it just as 5 lies below its lower edge.
  EXPECT_TRUE(isBlue(s.at(20 + 60, 20 + 95)));
  EXPECT_TRUE(isWhite(s.at(20 + 60, 20 + 50)));
  EXPECT_TRUE(isWhite(s.at(20 + 1, 20 + 50))) << "the band runs the whole width";
  EXPECT_FALSE(isBlue(s.at(20 + 0.5, 20 + 0.5))) << "the rounded corner leaves the corner out";

  // The outline: a rounded rectangle inset by 2, width 2, in the blue.
  Quirel_UIOffColorView v(fnd::Rect(0, 0, 120, 100));
  kit::RecordingContext ctx;
  v.displayRectIgnoringOpacity(v.bounds(), ctx);
  ASSERT_EQ(ctx.strokes().size(), 1u);
  EXPECT_EQ(ctx.strokes()[0].path.lineWidth(), 2.0);
  // Inset by 2 on all sides: 120 - 4 = 116 and 100 - 4 = 96.
  EXPECT_EQ(ctx.strokes()[0].path.controlPointBounds(), fnd::Rect(2, 2, 116, 96));
  ASSERT_EQ(ctx.fills().size(), 2u);
  // The 2 wide stroke is centred on the line at 2 and covers 1 to 3, so the blue fill starts at 3,
  // where the stroke ends: 120 - 6 = 114 and 100 - 6 = 94.
  EXPECT_EQ(ctx.fills()[0].path.controlPointBounds(), fnd::Rect(3, 3, 114, 94));
  // The band is filled after the blue and therefore lies on top of it. It spans the full width,
  // past the outline, and 8 + 84 + 8 fills the height of 100.
  EXPECT_EQ(ctx.fills()[1].path.controlPointBounds(), fnd::Rect(0, 8, 120, 84));
  EXPECT_TRUE(isWhite(ctx.fills()[1].state.fillColor));
}
