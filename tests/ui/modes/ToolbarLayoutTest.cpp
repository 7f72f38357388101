// The preview toolbar's layouts: x positions per scan mode and version, the one-frame and
// platen-thumbnail rules, the two-row bar's height, and pictures of two laid-out bars
// (toolbar-basic-v15-platen.png, toolbar-advanced-two-rows.png) in the test's working folder.

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <filesystem>
#include <map>

#include "ModesTestSupport.h"
#include "foundation/RunLoop.h"
#include "kit/Window.h"
#include "ui/controls/CTRLS_Separator.h"
#include "ui/controls/CTRLS_TOOLAllCropPushButton.h"
#include "ui/controls/CTRLS_TOOLAllFramePushButton.h"
#include "ui/controls/CTRLS_TOOLButton.h"
#include "ui/controls/CTRLS_TOOLMultiCropButton.h"
#include "ui/controls/CTRLS_TOOLThumbnailButton.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/ToolView.h"
#include "ui/modes/toolbar/Toolbar.h"

namespace {

// Every element of one set by a short name; separators "s1".."s5" and "long".
struct TbLayoutRig {
  // Made in the constructor body, because it needs the scanner dictionary; the controls below are
  // created here and shared with it through its setters.
  std::unique_ptr<Quirel_Toolbar> bar;
  std::shared_ptr<Quirel_CTRLS_TOOLView> view = std::make_shared<Quirel_CTRLS_TOOLView>();
  std::map<std::string, std::shared_ptr<Quirel_CTRLS_TOOLButton>> tools;
  std::map<std::string, std::shared_ptr<Quirel_CTRLS_TOOLThumbnailButton>> thumbs;
  std::map<std::string, std::shared_ptr<Quirel_CTRLS_Separator>> seps;
  std::shared_ptr<Quirel_CTRLS_TOOLAllCropPushButton> allCropP = std::make_shared<Quirel_CTRLS_TOOLAllCropPushButton>();
  std::shared_ptr<Quirel_CTRLS_TOOLAllFramePushButton> allFrameP = std::make_shared<Quirel_CTRLS_TOOLAllFramePushButton>();
  std::shared_ptr<Quirel_CTRLS_TOOLMultiCropButton> multi = std::make_shared<Quirel_CTRLS_TOOLMultiCropButton>();

  // The mode given at construction, so that shown() knows whether the push buttons were handed
  // over. A later setUIMode on the bar does not change it.
  int mode;
  TbLayoutRig(int uiMode, const fnd::Dictionary& scanner) : mode(uiMode) {
    bar = std::make_unique<Quirel_Toolbar>(modes_test::scannerWith(scanner));
    // Bottom at 736 and 60 high puts the top edge at 796, the figure BarHeightKeepsItsTopEdge
    // counts from.
    view->setToolViewRect(5, 736, 455, 60);
    bar->setToolbarView(view);
    // Makes a button, places it in the view and files it under a short name, so the bar and the
    // map hold the same object and shown() can read back what a layout did to it.
    auto tool = [&](const char* name, const char* picture) {
      auto b = std::make_shared<Quirel_CTRLS_TOOLButton>();
      b->setToolBTImage(std::string(picture) + "_In", std::string(picture) + "_Out", std::string(picture) + "_Dis", "quirel_r14");
      view->setItem(b->getToolBT());
      tools[name] = b;
      return b;
    };
    // The mode passed along picks the set that takes the button, so one rig fills a single set.
    bar->setAutoCropButton(tool("auto", "ToolCrop"), uiMode);
    bar->setDeleteCropButton(tool("delete", "ToolCrop"), uiMode);
    bar->setMirrorButton(tool("mirror", "ToolMirror"), uiMode);
    bar->setLeftRotateButton(tool("left", "ToolRotate"), uiMode);
    bar->setRightRotateButton(tool("right", "ToolRotate"), uiMode);
    bar->setAllCheckButton(tool("check", "ToolThumbnail"), uiMode);
    bar->setAllCheckResetButton(tool("uncheck", "ToolThumbnail"), uiMode);
    bar->setScanInfoButton(tool("info", "ToolZoom"), uiMode);
    bar->setHelpButton(tool("help", "ToolZoom"), uiMode);
    bar->setSelectAllCropButton(tool("allCrop", "ToolCrop"), uiMode);
    bar->setSelectAllFrameButton(tool("allFrame", "ToolThumbnail"), uiMode);
    // These setters take no mode, because the controls belong to the advanced set alone.
    if (uiMode == 1) {
      bar->setShowAllCropButton(tool("showAll", "ToolCrop"));
      bar->setClearPrevButton(tool("clear", "ToolMirror"));
      bar->setCropButton(tool("crop", "ToolCrop"));
      bar->setHandButton(tool("hand", "ToolZoom"));
      bar->setZoomButton(tool("zoom", "ToolZoom"));
      bar->setSelectAllCropPushButton(allCropP);
      bar->setSelectAllFramePushButton(allFrameP);
      bar->setMultiCropButton(multi);
      // The loop deduces its list type from the elements, so all three need the same static type;
      // hence the casts to kit::View*.
      for (kit::View* v : {static_cast<kit::View*>(allCropP->getPushBT()), static_cast<kit::View*>(allFrameP->getPushBT()),
                           static_cast<kit::View*>(multi->getPushBT())}) {
        view->setItem(v);
      }
    }
    for (const char* name : {"platen", "film"}) {
      auto b = std::make_shared<Quirel_CTRLS_TOOLThumbnailButton>();
      b->setThumbnailOffImage("ToolThumbnail_In", "ToolThumbnail_Out", "ToolThumbnail_Dis", "quirel_r14");
      b->setThumbnailMode(false);
      view->setItem(b->getToolBT());
      thumbs[name] = b;
    }
    bar->setPlatenThumbnailButton(thumbs["platen"], uiMode);
    bar->setFilmThumbnailButton(thumbs["film"], uiMode);
    for (int i = 1; i <= 5; ++i) {
      auto s = std::make_shared<Quirel_CTRLS_Separator>();
      s->setRect(0, 0, 5, 25);
      view->setItem(s->getSeparator());
      seps["s" + std::to_string(i)] = s;
    }
    // Named vertical by its setter but lying flat: 455 wide like the view and 5 high, it parts the
    // two rows of the older advanced bar.
    seps["long"] = std::make_shared<Quirel_CTRLS_Separator>();
    seps["long"]->setRect(0, 0, 455, 5);
    view->setItem(seps["long"]->getSeparator());
    bar->setHorizontalSeparator1(seps["s1"]);
    bar->setHorizontalSeparator2(seps["s2"]);
    bar->setHorizontalSeparator3(seps["s3"]);
    bar->setHorizontalSeparator4(seps["s4"]);
    bar->setHorizontalSeparator5(seps["s5"]);
    bar->setVerticalSeparator1(seps["long"]);
    // Comes last, so that the mode is applied to controls already handed over; the call can change
    // their hidden flags, as ToolbarState checks.
    bar->setUIMode(uiMode);
  }
  // "name@x" for every shown element, left to right then top to bottom.
  std::string shown() const {
    std::vector<std::tuple<double, double, std::string>> all;
    auto add = [&](const std::string& name, bool hidden, const fnd::Rect& r) {
      // y grows upward, so the negated y sorts the upper row first; x orders elements of equal y
      // and the name breaks a tie. Thus allCropP@59 can stand before delete@5: its origin lies a
      // little higher.
      if (!hidden) all.emplace_back(-r.origin.y, r.origin.x, name);
    };
    for (const auto& [n, b] : tools) add(n, b->isHidden(), b->getToolBTRect());
    for (const auto& [n, b] : thumbs) add(n, b->isHidden(), b->getToolBTRect());
    for (const auto& [n, s] : seps) add(n, s->isHidden(), s->getRect());
    if (mode != 1) {
      // The push buttons belong to the advanced set only.
    } else {
      add("allCropP", allCropP->getPushBT()->isHidden(), allCropP->getPushBTRect());
    add("allFrameP", allFrameP->getPushBT()->isHidden(), allFrameP->getPushBTRect());
      add("multi", multi->getPushBT()->isHidden(), multi->getPushBTRect());
    }
    std::sort(all.begin(), all.end());
    std::string out;
    // The cast drops a fraction, so the tables check whole units: an x of 5.5 would still read as
    // 5. With nothing shown the result is an empty string.
    for (const auto& [y, x, n] : all) out += (out.empty() ? "" : " ") + n + "@" + std::to_string(static_cast<int>(x));
    return out;
  }
};

}  // namespace

TEST(ToolbarLayout, BasicLayoutsPerModeAndVersion) {
  struct Case {
    bool v15, platenThumb, checkOneFrame;
    // The frame count matters in scan mode 3 of the older model: with 1 and no one-frame rule,
    // check, uncheck and s3 are left out and info stands at 187; with 2, or with the rule set,
    // they are there and info moves to 278.
    int scanMode, crops;
    // Empty means that nothing at all is shown, as for scan modes 5 and -1, which are outside the
    // known range, and for mode 1 on the older model.
    const char* want;
  };
  // In this set a button moves x on by 42 and a separator by 7: auto@5, delete@47, s1@89, left@96.
  // What is left out takes no room, and a separator goes with its group while the others keep
  // their names: without the platen thumbnail the version-15 bar starts left@5 right@47 s2@89,
  // with no s1.
  const Case cases[] = {
      {false, false, false, 0, 0, "auto@5 delete@47 s1@89 left@96 right@138 s2@180 info@187 help@229"},
      {false, false, false, 1, 0, ""},
      {false, false, false, 2, 0, "film@5 s1@47 delete@54 s2@96 mirror@103 left@145 right@187 s3@229 info@236 help@278"},
      {false, false, false, 3, 1, "film@5 s1@47 mirror@54 left@96 right@138 s2@180 info@187 help@229"},
      {false, false, true, 3, 1, "film@5 s1@47 mirror@54 left@96 right@138 s2@180 check@187 uncheck@229 s3@271 info@278 help@320"},
      {false, false, false, 3, 2, "film@5 s1@47 mirror@54 left@96 right@138 s2@180 check@187 uncheck@229 s3@271 info@278 help@320"},
      {false, false, false, 4, 0, "info@5 help@47"},
      {true, true, false, 0, 0, "platen@5 s1@47 left@54 right@96 s2@138 auto@145 allCrop@187 delete@229 s3@271 info@278 help@320"},
      {true, false, false, 0, 0, "left@5 right@47 s2@89 auto@96 allCrop@138 delete@180 s3@222 info@229 help@271"},
      {true, true, false, 1, 0, "platen@5 s1@47 left@54 right@96 s2@138 check@145 uncheck@187 allFrame@229 s3@271 info@278 help@320"},
      {true, false, false, 2, 0, "film@5 s1@47 mirror@54 left@96 right@138 s2@180 allCrop@187 delete@229 s3@271 info@278 help@320"},
      {true, false, false, 3, 1, "film@5 s1@47 mirror@54 left@96 right@138 s2@180 check@187 uncheck@229 allFrame@271 s3@313 info@320 help@362"},
      {true, false, false, 4, 0, "info@5 help@47"},
      {true, false, false, 5, 0, ""},
      {false, false, false, -1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "v15 " << c.v15 << " mode " << c.scanMode << " crops " << c.crops);
    // A new rig per case, so that none starts from positions or hidden flags left by the one
    // before.
    TbLayoutRig rig(0, {{"Ver1500Later", c.v15}, {"PlatenThumbnail", c.platenThumb}, {"AllFrameCheckIfOneFrame", c.checkOneFrame}});
    rig.bar->setHiddenToolbar(c.scanMode, c.crops);
    EXPECT_EQ(rig.shown(), c.want);
  }
}

TEST(ToolbarLayout, AdvancedLayoutsPerModeAndVersion) {
  struct Case {
    bool v15, platenThumb;
    int scanMode;
    const char* want;
  };
  // The version-15 bar is one row with steps of 40 for a button and 5 for a separator: platen@5,
  // s1@45, clear@50. The older bar steps by 27 and 7, as in film@5, clear@32, s1@59, crop@66, and
  // starts a second row after long@0. PlatenThumbnail decides about the platen button in scan mode
  // 0; mode 1 shows it here even with the flag false.
  const Case cases[] = {
      {true, true, 0, "platen@5 s1@45 clear@50 s2@90 crop@95 hand@135 zoom@175 s3@215 left@220 right@260 s4@300 auto@305 allCrop@345 delete@385 s5@425 info@430 help@470"},
      {true, false, 0, "clear@5 s2@45 crop@50 hand@90 zoom@130 s3@170 left@175 right@215 s4@255 auto@260 allCrop@300 delete@340 s5@380 info@385 help@425"},
      {true, false, 1, "platen@5 s1@45 clear@50 s2@90 left@95 right@135 s3@175 check@180 uncheck@220 allFrame@260 s4@300 info@305 help@345"},
      {true, false, 2, "film@5 s1@45 clear@50 s2@90 crop@95 hand@135 zoom@175 s3@215 mirror@220 left@260 right@300 s4@340 showAll@345 allCrop@385 delete@425 s5@465 info@470 help@510"},
      {true, false, 3, "film@5 s1@45 clear@50 s2@90 mirror@95 left@135 right@175 s3@215 check@220 uncheck@260 allFrame@300 s4@340 info@345 help@385"},
      {true, false, 4, "info@5 help@45"},
      {false, false, 2, "film@5 clear@32 s1@59 crop@66 hand@93 zoom@120 s2@147 mirror@154 left@181 right@208 s3@235 info@242 help@269 long@0 allCropP@59 delete@5 showAll@32"},
      {false, false, 3, "film@5 clear@32 s1@59 mirror@66 left@93 right@120 s2@147 check@154 uncheck@181 s3@208 info@215 help@242 long@0 allFrameP@5"},
      {false, false, 4, "info@5 help@32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "v15 " << c.v15 << " mode " << c.scanMode);
    TbLayoutRig rig(1, {{"Ver1500Later", c.v15}, {"PlatenThumbnail", c.platenThumb}});
    // shown() lists any push button that is not hidden, so a visible one would add an entry that
    // no version-15 row expects.
    if (c.v15) {
      // The one-row layout leaves the push buttons alone; those models have them hidden.
      rig.allCropP->setHidden(true);
      rig.allFrameP->setHidden(true);
      rig.multi->setHidden(true);
    }
    // Two frames throughout, which keeps the one-frame rule out of these rows.
    rig.bar->setHiddenToolbar(c.scanMode, 2);
    EXPECT_EQ(rig.shown(), c.want);
  }
  // Older platen: the multi-crop button follows the select-all-crops push button directly.
  TbLayoutRig rig(1, {});
  rig.bar->setHiddenToolbar(0, 0);
  // 59 is the x that allCropP has in the older film row above. The width is read from the button
  // itself, so the check holds for whatever width it has.
  EXPECT_EQ(rig.multi->getPushBTRect().origin.x, 59 + rig.allCropP->getPushBTRect().size.width);
  EXPECT_FALSE(rig.multi->getPushBT()->isHidden());
}

TEST(ToolbarLayout, BarHeightKeepsItsTopEdge) {
  // The older two-row bar: 55 high (25 on the feeder), the top edge kept from any start.
  TbLayoutRig rig(1, {});
  const double top = 736 + 60;
  rig.bar->setHiddenToolbar(0, 0);
  // The origin is the lower left corner: going from 60 to 55 high with the top held at 796 moves y
  // from 736 up to 741.
  EXPECT_EQ(rig.view->getToolViewRect(), fnd::Rect(5, top - 55, 455, 55));
  // The same layout again, now starting at the final height: a bar that shifted y by a fixed
  // amount per call would drift here.
  rig.bar->setHiddenToolbar(0, 0);
  EXPECT_EQ(rig.view->getToolViewRect(), fnd::Rect(5, top - 55, 455, 55));
  rig.bar->setHiddenToolbar(4, 0);
  EXPECT_EQ(rig.view->getToolViewRect(), fnd::Rect(5, top - 25, 455, 25));
  rig.bar->setHiddenToolbar(4, 0);
  EXPECT_EQ(rig.view->getToolViewRect(), fnd::Rect(5, top - 25, 455, 25));
  // Growing back from 25 to 55 has to lower y from 771 to 741, the opposite of the shrinking
  // steps.
  rig.bar->setHiddenToolbar(2, 0);
  EXPECT_EQ(rig.view->getToolViewRect(), fnd::Rect(5, top - 55, 455, 55));

  // Version 15: always 40 high.
  TbLayoutRig v15(1, {{"Ver1500Later", true}});
  // A different start with the same top, 700 + 96 = 796, so the 40-high bar must land at y 756.
  v15.view->setToolViewRect(5, 700, 455, 96);
  v15.bar->setHiddenToolbar(3, 0);
  EXPECT_EQ(v15.view->getToolViewRect(), fnd::Rect(5, 756, 455, 40));

  // Back to the older rig. The new width must reach the long separator as well as the view, while
  // the separator's height stays 5.
  rig.bar->setToolViewWidth(620);
  EXPECT_EQ(rig.view->getToolViewRect().size.width, 620);
  EXPECT_EQ(rig.seps["long"]->getRect().size.width, 620);
  EXPECT_EQ(rig.seps["long"]->getRect().size.height, 5);

  rig.bar->setUIMode(2);
  // setUIMode(2) leaves the hidden flags of the sets alone; it is this layout call that empties
  // the bar. The rig's own mode is still 1, so shown() counts the push buttons too and they must
  // be hidden as well.
  rig.bar->setHiddenToolbar(0, 0);
  EXPECT_EQ(rig.shown(), "");
}

namespace {

// Places the bar in a window of its own with a margin of 5, grabs it from the run loop and takes
// it out again. The result is true when the grab reported success and the file exists. The view's
// origin stays moved to 5, 5 afterwards.
bool tbLayoutGrab(Quirel_CTRLS_TOOLView& view, const char* name) {
  const fnd::Rect r = view.getToolViewRect();
  kit::Window window(fnd::Rect(0, 0, r.size.width + 10, r.size.height + 10), kit::kTitledWindowMask);
  view.setToolViewRect(5, 5, r.size.width, r.size.height);
  window.contentView()->addSubview(view.getToolView());
  const std::string png = (std::filesystem::current_path() / name).string();
  // A picture from an earlier run would otherwise satisfy the exists check at the end.
  std::filesystem::remove(png);
  window.makeKeyAndOrderFront();
  bool grabbed = false;
  // The delay gives the window time to come up. The lambda holds locals by reference, so it has to
  // run inside the runFor below.
  fnd::RunLoop::main().performAfterDelay(0.05, [&] {
    window.contentView()->display();
    grabbed = window.grabToPng(png);
    fnd::RunLoop::main().stop();
  });
  // Five seconds is the upper limit; stop() in the lambda normally ends the wait much sooner.
  fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 5);
  // The view belongs to the caller's rig and outlives this window, so it is detached before the
  // window is destroyed.
  view.getToolView()->removeFromSuperview();
  return grabbed && std::filesystem::exists(png);
}

}  // namespace

TEST(ToolbarLayout, PicturesOfTwoLaidOutBars) {
  TbLayoutRig basic(0, {{"Ver1500Later", true}, {"PlatenThumbnail", true}});
  basic.bar->setHiddenToolbar(0, 2);
  // Enabling runs after the layout, so the picture also shows which buttons are greyed. The test
  // asks that the file gets written and compares no pixels.
  basic.bar->setEnabledToolbar_scanMode(0, true, false, 2, false, false, 3);
  EXPECT_TRUE(tbLayoutGrab(*basic.view, "toolbar-basic-v15-platen.png"));

  TbLayoutRig advanced(1, {});
  advanced.bar->setHiddenToolbar(0, 2);
  advanced.bar->setEnabledToolbar_scanMode(0, true, true, 2, false, false, 3);
  EXPECT_TRUE(tbLayoutGrab(*advanced.view, "toolbar-advanced-two-rows.png"));
}

// A layout hides only what it leaves out: a button shown before and after is never hidden and
// shown again on the way (each of which the window system would carry out for its widget).
TEST(ToolbarLayout, ALayoutHidesOnlyWhatItLeavesOut) {
  // Counts visibility changes per widget. Qt sends the ToParent events when a child's own hidden
  // state changes, even if its parent is not on screen, as here, where no window is opened.
  class VisibilityCount : public QObject {
   public:
    std::map<QObject*, int> hides, shows;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::HideToParent) ++hides[watched];
      if (event->type() == QEvent::ShowToParent) ++shows[watched];
      // False lets the event go on to the widget, so counting does not alter what it does.
      return false;
    }
  };
  TbLayoutRig rig(0, {{"Ver1500Later", false}});
  rig.bar->setHiddenToolbar(2, 0);
  ASSERT_EQ(rig.shown(), "film@5 s1@47 delete@54 s2@96 mirror@103 left@145 right@187 s3@229 info@236 help@278");
  // Declared after the rig and so destroyed first; Qt drops a destroyed filter by itself, and no
  // removeEventFilter is needed.
  VisibilityCount count;
  std::map<std::string, QWidget*> widgets;
  for (const auto& [n, b] : rig.tools) widgets[n] = b->getToolBT()->nativeWidget();
  for (const auto& [n, b] : rig.thumbs) widgets[n] = b->getToolBT()->nativeWidget();
  for (const auto& [n, s] : rig.seps) widgets[n] = s->getSeparator()->nativeWidget();
  for (const auto& [n, w] : widgets) {
    ASSERT_NE(w, nullptr) << n;
    w->installEventFilter(&count);
  }
  rig.bar->setHiddenToolbar(2, 0);
  // Must come before the lookups below: operator[] adds a zero entry, after which the map would no
  // longer be empty.
  EXPECT_TRUE(count.hides.empty());
  EXPECT_TRUE(count.shows.empty());
  // To the feeder's bar: all but Information and Help go, each hidden once.
  rig.bar->setHiddenToolbar(4, 0);
  EXPECT_EQ(rig.shown(), "info@5 help@47");
  // These eight, with info and help, make up the ten elements of the layout asserted above.
  for (const char* gone : {"film", "s1", "delete", "s2", "mirror", "left", "right", "s3"})
    EXPECT_EQ(count.hides[widgets[gone]], 1) << gone;
  // Both stay visible although they move, info from 236 to 5 and help from 278 to 47.
  EXPECT_EQ(count.hides[widgets["info"]] + count.hides[widgets["help"]], 0);
  EXPECT_TRUE(count.shows.empty());
}
