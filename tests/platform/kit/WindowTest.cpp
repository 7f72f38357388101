// Windows: frames in screen points, levels and the z-order manager, key and main state with
// the delegate, closing, resizing, zooming, panels and screens.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "kit/Panel.h"
#include "kit/Screen.h"
#include "kit/WindowDelegate.h"
#include "kit/ZOrderManager.h"

using fnd::Point;
using fnd::Rect;
using fnd::Size;
using kit::Application;
using kit::Window;
using kit::ZOrderManager;

namespace {

class WindowTest : public kittest::KitTest {};

struct RecordingDelegate : kit::WindowDelegate {
  std::vector<std::string> log;
  bool allowClose = true;
  bool allowZoom = true;
  Size forcedSize{0, 0};
  void windowDidBecomeKey(Window&) override { log.push_back("becomeKey"); }
  void windowDidResignKey(Window&) override { log.push_back("resignKey"); }
  void windowDidUpdate(Window&) override { log.push_back("update"); }
  bool windowShouldClose(Window&) override {
    log.push_back("shouldClose");
    return allowClose;
  }
  void windowWillClose(Window&) override { log.push_back("willClose"); }
  Size windowWillResize(Window&, Size proposed) override {
    log.push_back("willResize");
    return forcedSize.width > 0 ? forcedSize : proposed;
  }
  void windowDidResize(Window&) override { log.push_back("didResize"); }
  bool windowShouldZoom(Window&, const Rect&) override {
    log.push_back("shouldZoom");
    return allowZoom;
  }
};

}  // namespace

TEST_F(WindowTest, FramesAreInScreenPointsWithTheTitleBarAboveTheContent) {
  Window w(Rect(100, 200, 300, 150), kit::kTitledWindowMask);
  EXPECT_EQ(w.frame(), Rect(100, 200, 300, 150 + Window::kTitleBarHeight));
  EXPECT_EQ(w.contentRectForFrameRect(w.frame()), Rect(100, 200, 300, 150));
  EXPECT_EQ(w.contentView()->frame(), Rect(0, 0, 300, 150));
  Window plain(Rect(0, 0, 50, 40), kit::kBorderlessWindowMask);
  EXPECT_EQ(plain.frame(), Rect(0, 0, 50, 40));
  w.setFrameTopLeftPoint({10, 500});
  EXPECT_EQ(w.frame().maxY(), 500);
  EXPECT_EQ(w.frame().origin.x, 10);
  // Qt gets the content size.
  EXPECT_EQ(w.nativeWidget()->size(), QSize(300, 150));
  kit::Screen screen = kit::Screen::mainScreen();
  ASSERT_TRUE(screen.exists());
  EXPECT_FALSE(screen.frame().isEmpty());
  EXPECT_TRUE(screen.frame().contains(screen.visibleFrame()));
  EXPECT_EQ(screen.userSpaceScaleFactor(), 1.0);
  w.center();
  Rect vf = screen.visibleFrame();
  EXPECT_NEAR(w.frame().midX(), vf.midX(), 1.0);
  EXPECT_GE(w.frame().midY(), vf.midY() - 1);  // a little above the middle
}

TEST_F(WindowTest, ZOrderFollowsLevelsThenRecencyAndChildrenStayAbove) {
  for (int mainLevel : {int(kit::kNormalWindowLevel), 9}) {
    Window main(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
    Window plus2(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
    Window plus3(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
    Window top(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
    main.setLevel(mainLevel);
    plus3.setLevel(main.level() + 3);
    plus2.setLevel(main.level() + 2);
    top.setLevel(12);
    top.orderFront();
    plus3.orderFront();
    plus2.orderFront();
    main.orderFront();  // ordering main front does not lift it over higher levels
    ZOrderManager& z = ZOrderManager::shared();
    EXPECT_TRUE(z.isAbove(&plus3, &plus2)) << mainLevel;
    EXPECT_TRUE(z.isAbove(&plus2, &main)) << mainLevel;
    EXPECT_TRUE(z.isAbove(&top, &plus2)) << mainLevel;
    if (mainLevel == kit::kNormalWindowLevel) {
      EXPECT_TRUE(z.isAbove(&top, &plus3));
    }
    // Same level: the one ordered front last is in front.
    top.orderFront();
    EXPECT_TRUE(z.isAbove(&top, &plus3)) << mainLevel;
    EXPECT_EQ(z.indexOf(&top), 0) << mainLevel;
    // On screen the levels order our own windows only: nothing stays on top of other programs.
    for (Window* w : {&main, &plus2, &plus3, &top})
      EXPECT_FALSE(w->nativeWidget()->windowFlags() & Qt::WindowStaysOnTopHint) << mainLevel;
    plus2.orderOut();
    EXPECT_FALSE(z.isOrderedIn(&plus2));
    EXPECT_FALSE(z.isAbove(&plus2, &main));
  }
  Window parent(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  Window child(Rect(0, 0, 50, 50), kit::kTitledWindowMask);
  Window other(Rect(0, 0, 50, 50), kit::kTitledWindowMask);
  parent.addChildWindow(&child);
  child.orderFront();
  parent.orderFront();
  other.orderFront();
  parent.orderFront();
  EXPECT_EQ(ZOrderManager::shared().indexOf(&child), 0);
  EXPECT_EQ(ZOrderManager::shared().indexOf(&parent), 1);
  EXPECT_EQ(child.parentWindow(), &parent);
  parent.orderOut();  // takes its children with it
  EXPECT_FALSE(child.isVisible());
}

TEST_F(WindowTest, KeyWindowHonoursTheVetoAndTellsTheDelegate) {
  class Stubborn : public Window {
   public:
    using Window::Window;
    bool mayBecomeKey = false;
    bool canBecomeKeyWindow() const override { return mayBecomeKey && Window::canBecomeKeyWindow(); }
  };
  RecordingDelegate da, db;
  Window a(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  Stubborn b(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  a.setDelegate(&da);
  b.setDelegate(&db);
  a.makeKeyAndOrderFront();
  EXPECT_TRUE(a.isKeyWindow());
  b.makeKeyAndOrderFront();
  EXPECT_TRUE(a.isKeyWindow());
  EXPECT_TRUE(b.isVisible());
  b.mayBecomeKey = true;
  b.makeKeyWindow();
  EXPECT_TRUE(b.isKeyWindow());
  EXPECT_EQ(Application::shared().keyWindow(), &b);
  EXPECT_EQ(da.log, (std::vector<std::string>{"becomeKey", "resignKey"}));
  EXPECT_EQ(db.log, (std::vector<std::string>{"becomeKey"}));
  // Ordering the key window out hands the key to the frontmost window that can take it.
  b.orderOut();
  EXPECT_TRUE(a.isKeyWindow());
  Window borderless(Rect(0, 0, 10, 10), kit::kBorderlessWindowMask);
  EXPECT_FALSE(borderless.canBecomeKeyWindow());
  kit::Panel panel(Rect(0, 0, 10, 10), kit::kTitledWindowMask | kit::kUtilityWindowMask);
  EXPECT_FALSE(panel.canBecomeMainWindow());
  panel.setFloatingPanel(true);
  EXPECT_EQ(panel.level(), kit::kFloatingWindowLevel);
}

TEST_F(WindowTest, TheWindowSystemIsAskedOnceATurnForTheWindowThatEndsKey) {
  Window a(Rect(0, 0, 100, 100), kit::kTitledWindowMask), b(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  a.setTitle("a");
  b.setTitle("b");
  b.orderFront();
  a.makeKeyAndOrderFront();
  auto turns = [](int n) {
    for (int i = 0; i < n; ++i) {
      fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
      QCoreApplication::processEvents();
    }
  };
  for (int i = 0; i < 100 && QGuiApplication::focusWindow() != a.nativeWidget()->windowHandle(); ++i) turns(1);
  ASSERT_EQ(QGuiApplication::focusWindow(), a.nativeWidget()->windowHandle());
  std::vector<std::string> activated;
  const QMetaObject::Connection watch = QObject::connect(
      qApp, &QGuiApplication::focusWindowChanged,
      [&](QWindow* w) { activated.push_back(w ? w->title().toStdString() : std::string()); });
  // Within one turn the window behind is brought forward and then the one the user was in (as a
  // mode does when a device task ends, and the dialog it ran from after it): only where the
  // keyboard is to end is asked for, and no window flashes active.
  b.makeKeyAndOrderFront();
  a.makeKeyAndOrderFront();
  EXPECT_TRUE(a.isKeyWindow());
  turns(10);
  EXPECT_EQ(activated, std::vector<std::string>{}) << "each window activated in turn";
  EXPECT_EQ(QGuiApplication::focusWindow(), a.nativeWidget()->windowHandle());
  // Made key in a turn of its own, a window is asked for.
  b.makeKeyAndOrderFront();
  turns(10);
  EXPECT_EQ(activated, std::vector<std::string>{"b"});
  QObject::disconnect(watch);
}

TEST_F(WindowTest, AWindowQtTookForActiveLeavesTheKeysToTheKeyWindowAsItGoes) {
  Window prefs(Rect(0, 0, 100, 100), kit::kTitledWindowMask), notice(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  auto turnsUntilActive = [](Window& w) {
    for (int i = 0; i < 100 && QGuiApplication::focusWindow() != w.nativeWidget()->windowHandle(); ++i) {
      fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
      QCoreApplication::processEvents();
    }
    return QGuiApplication::focusWindow() == w.nativeWidget()->windowHandle();
  };
  prefs.makeKeyAndOrderFront();
  ASSERT_TRUE(turnsUntilActive(prefs));
  // A wait window that comes and goes at once (a calibration's): Qt takes it for active, and it
  // is withdrawn before anything else happens.
  notice.makeKeyAndOrderFront();
  ASSERT_TRUE(turnsUntilActive(notice));
  notice.orderOut();
  EXPECT_TRUE(prefs.isKeyWindow());
  // Before the loop turns again Qt names the window the keyboard went back to: no key typed
  // meanwhile goes to the withdrawn one.
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::focusWindow(), prefs.nativeWidget()->windowHandle());
}

TEST_F(WindowTest, CloseAsksTheDelegateOnlyThroughTheCloseButton) {
  RecordingDelegate d;
  Window w(Rect(0, 0, 100, 100), kit::kTitledWindowMask | kit::kClosableWindowMask);
  w.setDelegate(&d);
  w.orderFront();
  d.allowClose = false;
  w.performClose();
  EXPECT_TRUE(w.isVisible());
  // The window manager's close button goes the same way.
  w.nativeWidget()->close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(d.log, (std::vector<std::string>{"shouldClose", "shouldClose"}));
  d.allowClose = true;
  w.performClose();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(d.log.back(), "willClose");
  // close() does not ask.
  d.log.clear();
  w.orderFront();
  d.allowClose = false;
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(d.log, (std::vector<std::string>{"willClose"}));
  // A window without a close button ignores performClose.
  Window fixed(Rect(0, 0, 10, 10), kit::kTitledWindowMask);
  fixed.orderFront();
  fixed.performClose();
  EXPECT_TRUE(fixed.isVisible());
}

// A window that refuses the window manager's close (a busy window) stays, without asking its
// delegate; its own close button still goes through performClose.
TEST_F(WindowTest, ABusyWindowRefusesTheWindowManagersClose) {
  struct Busy : Window {
    using Window::Window;
    bool busy = true;
    bool acceptsWindowManagerClose() const override { return !busy; }
  };
  RecordingDelegate d;
  Busy w(Rect(0, 0, 100, 100), kit::kTitledWindowMask | kit::kClosableWindowMask);
  w.setDelegate(&d);
  w.orderFront();
  w.nativeWidget()->close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(d.log.empty());
  w.busy = false;
  w.nativeWidget()->close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(d.log, (std::vector<std::string>{"shouldClose", "willClose"}));
}

// A window whose close ends the run keeps the window manager's close it refused while busy, and
// performs it, once, on the first pass of the loop that finds it free.
TEST_F(WindowTest, AWindowThatKeepsARefusedCloseDoesItOnceFree) {
  struct Keeping : Window {
    using Window::Window;
    bool busy = true;
    bool acceptsWindowManagerClose() const override { return !busy; }
    bool keepsRefusedWindowManagerClose() const override { return true; }
  };
  auto asked = [](const RecordingDelegate& d) {
    std::vector<std::string> closes;
    for (const std::string& entry : d.log)
      if (entry != "update") closes.push_back(entry);
    return closes;
  };
  for (const bool windowCloses : {true, false}) {
    RecordingDelegate d;
    d.allowClose = windowCloses;
    Keeping w(Rect(0, 0, 100, 100), kit::kTitledWindowMask | kit::kClosableWindowMask);
    w.setDelegate(&d);
    w.orderFront();
    w.nativeWidget()->close();
    kit::Application::shared().updateWindows();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(asked(d).empty());
    w.busy = false;
    kit::Application::shared().updateWindows();
    kit::Application::shared().updateWindows();
    EXPECT_EQ(w.isVisible(), !windowCloses);
    EXPECT_EQ(asked(d), windowCloses ? (std::vector<std::string>{"shouldClose", "willClose"})
                                     : (std::vector<std::string>{"shouldClose"}));
  }
}

// A close that comes while a box stands over the window is kept by a window that keeps its
// refused closes, and done once the box is answered; a window that keeps none refuses it and stays.
TEST_F(WindowTest, ACloseAskedWhileABoxStandsIsKeptUntilTheBoxIsAnswered) {
  struct Keeping : Window {
    using Window::Window;
    bool keeps = true;
    bool keepsRefusedWindowManagerClose() const override { return keeps; }
  };
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps);
    RecordingDelegate d;
    Keeping w(Rect(0, 0, 100, 100), kit::kTitledWindowMask | kit::kClosableWindowMask);
    w.keeps = keeps;
    w.setDelegate(&d);
    w.orderFront();
    Window box(Rect(0, 0, 60, 40), kit::kTitledWindowMask);
    bool stoodUnderTheBox = false;
    Application::shared().onNextModalWindow([&](Window&) {
      w.nativeWidget()->close();
      Application::shared().updateWindows();
      stoodUnderTheBox = w.isVisible();
      Application::shared().stopModal();
    });
    Application::shared().runModalForWindow(box);
    box.orderOut();
    EXPECT_TRUE(stoodUnderTheBox);
    Application::shared().updateWindows();
    EXPECT_EQ(w.isVisible(), !keeps);
    EXPECT_EQ(std::count(d.log.begin(), d.log.end(), "willClose"), keeps ? 1 : 0);
  }
}

// The window manager draws the minimise and maximise the style asks for, and no others; every
// titled window has a close (the window's close, cancel or only button, or a visible refusal).
TEST_F(WindowTest, TitleBarButtonsFollowTheStyle) {
  struct Case {
    unsigned style;
    bool close, minimise, maximise;
  };
  const std::vector<Case> cases = {
      {kit::kTitledWindowMask, true, false, false},
      {kit::kTitledWindowMask | kit::kClosableWindowMask, true, false, false},
      {kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask, true, false, true},
      {kit::kTitledWindowMask | kit::kMiniaturizableWindowMask, true, true, false},
      {kit::kTitledWindowMask | kit::kResizableWindowMask, true, false, true},
      {kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kMiniaturizableWindowMask | kit::kResizableWindowMask |
           kit::kUtilityWindowMask,
       true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Window w(Rect(0, 0, 100, 100), c.style);
    const Qt::WindowFlags flags = w.nativeWidget()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximise);
    // A modal run keeps them (on a desktop it may make the window a dialog).
    Qt::WindowFlags inRun;
    Application::shared().onNextModalWindow([&](Window& shown) {
      inRun = shown.nativeWidget()->windowFlags();
      Application::shared().stopModal();
    });
    Application::shared().runModalForWindow(w);
    EXPECT_EQ(inRun.testFlag(Qt::WindowCloseButtonHint), c.close);
    EXPECT_EQ(inRun.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
    EXPECT_EQ(inRun.testFlag(Qt::WindowMaximizeButtonHint), c.maximise);
  }
  Window borderless(Rect(0, 0, 100, 100), kit::kBorderlessWindowMask);
  EXPECT_TRUE(borderless.nativeWidget()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

// A window that cannot be resized has a fixed size to the window manager, following its frame.
TEST_F(WindowTest, AWindowThatCannotBeResizedHasAFixedSize) {
  Window fixed(Rect(0, 0, 200, 100), kit::kTitledWindowMask | kit::kClosableWindowMask);
  fixed.setMinSize(Size(50, 50));
  EXPECT_EQ(fixed.nativeWidget()->minimumSize(), QSize(200, 100));
  EXPECT_EQ(fixed.nativeWidget()->maximumSize(), QSize(200, 100));
  fixed.setFrame(Rect(10, 10, 300, 150 + Window::kTitleBarHeight), false);
  EXPECT_EQ(fixed.nativeWidget()->minimumSize(), QSize(300, 150));
  EXPECT_EQ(fixed.nativeWidget()->maximumSize(), QSize(300, 150));
  EXPECT_EQ(fixed.nativeWidget()->size(), QSize(300, 150));

  Window resizable(Rect(0, 0, 200, 100), kit::kTitledWindowMask | kit::kResizableWindowMask);
  resizable.setMinSize(Size(50, 50 + Window::kTitleBarHeight));
  EXPECT_EQ(resizable.nativeWidget()->minimumSize(), QSize(50, 50));
  EXPECT_GT(resizable.nativeWidget()->maximumSize().width(), 10000);
}

TEST_F(WindowTest, UserResizingGoesThroughTheDelegateAndTheLimits) {
  RecordingDelegate d;
  Window w(Rect(0, 0, 200, 100), kit::kTitledWindowMask | kit::kResizableWindowMask);
  w.setDelegate(&d);
  w.setMinSize({150, 80 + Window::kTitleBarHeight});
  w.orderFront();
  double top = w.frame().maxY();
  // (The show asked the delegate whether the window's size is its own.)
  d.log.clear();
  // Program frames are set as given.
  w.setFrame(Rect(0, 0, 100, 50), false);
  EXPECT_EQ(w.frame(), Rect(0, 0, 100, 50));
  EXPECT_EQ(d.log, (std::vector<std::string>{"didResize"}));
  w.setFrame(Rect(0, 0, 200, 100 + Window::kTitleBarHeight), false);
  top = w.frame().maxY();
  d.log.clear();
  // A resize from the window manager: the delegate answers, the top edge stays.
  d.forcedSize = {260, 130};
  w.nativeWidget()->resize(240, 100);
  EXPECT_EQ(d.log, (std::vector<std::string>{"willResize", "didResize"}));
  EXPECT_EQ(w.frame().size, (Size{260, 130}));
  EXPECT_EQ(w.frame().maxY(), top);
  EXPECT_EQ(w.contentView()->frame().size, (Size{260, 130 - Window::kTitleBarHeight}));
  // Below the minimum: clamped.
  d.forcedSize = {0, 0};
  w.nativeWidget()->resize(20, 20);
  EXPECT_EQ(w.frame().size, (Size{150, 80 + Window::kTitleBarHeight}));
  // Zoom asks first.
  d.log.clear();
  d.allowZoom = false;
  Rect before = w.frame();
  w.performZoom();
  EXPECT_EQ(w.frame(), before);
  d.allowZoom = true;
  w.performZoom();
  EXPECT_TRUE(w.isZoomed());
  w.performZoom();
  EXPECT_EQ(w.frame(), before);
}

TEST_F(WindowTest, UpdateAfterEachPassAndAttentionRequests) {
  RecordingDelegate d;
  Window shown(Rect(0, 0, 10, 10), kit::kTitledWindowMask);
  Window hidden(Rect(0, 0, 10, 10), kit::kTitledWindowMask);
  RecordingDelegate dh;
  shown.setDelegate(&d);
  hidden.setDelegate(&dh);
  shown.orderFront();
  int updates = 0;
  fnd::NotificationCenter::Token t = fnd::NotificationCenter::defaultCenter().observe(
      Application::kDidUpdateNotification, nullptr, [&](const fnd::Notification&) { ++updates; });
  Application::shared().postEvent(kittest::key(shown, "a"));
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_EQ(d.log, (std::vector<std::string>{"update"}));
  EXPECT_TRUE(dh.log.empty());
  EXPECT_EQ(updates, 1);
  int before = Application::shared().userAttentionRequestCount();
  Application::shared().requestUserAttention(kit::AttentionRequest::Critical);
  EXPECT_EQ(Application::shared().userAttentionRequestCount(), before + 1);
}

TEST_F(WindowTest, MinFrameWidthWithTitleHoldsTheTitleBetweenTheButtons) {
  const unsigned utility = kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask |
                           kit::kUtilityWindowMask;  // 27
  ASSERT_EQ(utility, 27u);
  const std::string title = "Brightness and contrast";
  const double titleWidth = kit::Font::systemFont(kit::Font::smallSystemFontSize()).widthOfString(title);
  const double w = Window::minFrameWidthWithTitle(title, utility);
  // The title whole, with the zoom button's room on both sides of the centred title.
  const double zoomRight = Window(Rect(0, 0, 50, 50), utility).standardWindowButtonFrame(kit::WindowButton::Zoom).maxX();
  EXPECT_GE(w, titleWidth + 2 * zoomRight);
  EXPECT_LT(w, titleWidth + 2 * zoomRight + 20);
  // A longer title needs more; a closable-only window less room; no title bar, no width.
  EXPECT_GT(Window::minFrameWidthWithTitle(title + " and more", utility), w);
  EXPECT_LT(Window::minFrameWidthWithTitle(title, kit::kTitledWindowMask | kit::kClosableWindowMask |
                                                      kit::kUtilityWindowMask),
            w);
  EXPECT_EQ(Window::minFrameWidthWithTitle(title, kit::kBorderlessWindowMask), 0.0);
  // The ordinary title font is larger than the utility panel's.
  EXPECT_GT(Window::minFrameWidthWithTitle(title, utility & ~kit::kUtilityWindowMask), w);
}
