// Windows beside other programs: the native window of a shown window is never made anew, its
// type and transient parent come from its style and level when it is shown, nothing stays on
// top of other programs, and the window manager's close means the window's close button, its
// cancel button or its only button, or is refused.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "KitTestSupport.h"
#include "kit/Button.h"
#include "kit/Screen.h"
#include "kit/WindowDelegate.h"
#include "kit/ZOrderManager.h"

using fnd::Rect;
using kit::Application;
using kit::Window;

namespace {

class WindowDesktopTest : public kittest::KitTest {};

Qt::WindowType typeOf(const Window& w) { return w.nativeWidget()->windowType(); }

QWindow* transientParentOf(const Window& w) {
  return w.nativeWidget()->windowHandle() ? w.nativeWidget()->windowHandle()->transientParent() : nullptr;
}

TEST_F(WindowDesktopTest, TypeAndTransientParentComeFromStyleAndLevelAtTheShow) {
  Window main(Rect(0, 0, 300, 200), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask);
  main.setLevel(9);
  main.makeKeyAndOrderFront();
  ASSERT_EQ(Application::shared().mainWindow(), &main);
  Window panel(Rect(0, 0, 100, 100), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kUtilityWindowMask);
  Window notice(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  notice.setLevel(12);
  Window progress(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  progress.setLevel(9);
  Window plain(Rect(0, 0, 100, 100), kit::kTitledWindowMask);  // below the main window's level
  for (Window* w : {&panel, &notice, &progress, &plain}) w->orderFront();

  EXPECT_EQ(typeOf(main), Qt::Window);
  EXPECT_EQ(typeOf(panel), Qt::Tool);
  EXPECT_EQ(typeOf(notice), Qt::Dialog);  // above the main window's level
  EXPECT_EQ(typeOf(progress), Qt::Dialog);  // at it
  EXPECT_EQ(typeOf(plain), Qt::Window);
  QWindow* mainHandle = main.nativeWidget()->windowHandle();
  EXPECT_EQ(transientParentOf(panel), mainHandle);
  EXPECT_EQ(transientParentOf(notice), mainHandle);
  EXPECT_EQ(transientParentOf(progress), mainHandle);
  for (Window* w : {&main, &panel, &notice, &progress, &plain})
    EXPECT_FALSE(w->nativeWidget()->windowFlags() & Qt::WindowStaysOnTopHint) << w->nativeWidget()->windowType();
}

TEST_F(WindowDesktopTest, AShownWindowKeepsItsNativeWindowThroughLevelsAndActivation) {
  Window main(Rect(0, 0, 300, 200), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask);
  main.makeKeyAndOrderFront();
  Window panel(Rect(0, 0, 100, 100), kit::kTitledWindowMask | kit::kUtilityWindowMask);
  panel.setLevel(kit::kFloatingWindowLevel);
  panel.orderFront();
  const WId mainId = main.nativeWidget()->winId();
  const WId panelId = panel.nativeWidget()->winId();
  Application& app = Application::shared();
  // What the program does when it is left for another one and when it comes back.
  for (int level : {int(kit::kNormalWindowLevel), 9, int(kit::kFloatingWindowLevel), 25, int(kit::kNormalWindowLevel)}) {
    app.deactivate();
    main.setLevel(level);
    main.orderFront();
    panel.setLevel(level + 1);
    app.activateIgnoringOtherApps(true);
    main.orderFront();
    main.makeKeyWindow();
    panel.orderBack();
    panel.orderFront();
    EXPECT_EQ(main.nativeWidget()->winId(), mainId) << level;
    EXPECT_EQ(panel.nativeWidget()->winId(), panelId) << level;
    EXPECT_TRUE(main.nativeWidget()->isVisible());
    EXPECT_EQ(typeOf(main), Qt::Window);
    EXPECT_EQ(typeOf(panel), Qt::Tool);
    EXPECT_FALSE(main.nativeWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
  }
  // The levels still order our own windows.
  main.setLevel(30);
  EXPECT_TRUE(kit::ZOrderManager::shared().isAbove(&main, &panel));
}

// The window manager's close (its title-bar button, Alt+F4) on windows of every kind.
TEST_F(WindowDesktopTest, TheWindowManagersCloseMeansTheCloseButtonTheCancelOrTheOnlyButton) {
  struct Case {
    const char* what;
    unsigned style;
    std::vector<std::pair<std::string, std::string>> buttons;  // title, key equivalent
    int explicitCancel;  // index into buttons, -1 for none
    bool disabled;       // the buttons are disabled
    std::string pressed;  // "" when refused; "close" for the window's own close
  };
  const std::string esc(1, kit::keys::kEscape);
  const std::vector<Case> cases = {
      {"closable", kit::kTitledWindowMask | kit::kClosableWindowMask, {{"OK", "\r"}, {"Cancel", esc}}, -1, false, "close"},
      {"dialog with Escape", kit::kTitledWindowMask, {{"OK", "\r"}, {"Cancel", esc}}, -1, false, "Cancel"},
      {"notice", kit::kTitledWindowMask, {{"OK", "\r"}, {"", ""}}, -1, false, "OK"},
      {"question (Cancel on Return)", kit::kTitledWindowMask, {{"OK", ""}, {"Cancel", "\r"}}, 1, false, "Cancel"},
      {"progress, cancel set", kit::kTitledWindowMask, {{"Cancel", ""}}, 0, false, "Cancel"},
      {"progress, cancel disabled", kit::kTitledWindowMask, {{"Cancel", ""}}, 0, true, ""},
      {"two answers, no cancel", kit::kTitledWindowMask, {{"Exit", ""}, {"Select", "\r"}}, -1, false, ""},
      {"no button", kit::kTitledWindowMask, {}, -1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct CloseLog : kit::WindowDelegate {
      bool closed = false;
      void windowWillClose(Window&) override { closed = true; }
    } delegate;
    Window w(Rect(0, 0, 300, 100), c.style);
    w.setDelegate(&delegate);
    std::string pressed;
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      auto b = std::make_unique<kit::Button>(Rect(10 + 90 * double(i), 10, 80, 24));
      b->setTitle(c.buttons[i].first);
      b->setKeyEquivalent(c.buttons[i].second);
      b->setEnabled(!c.disabled);
      const std::string name = c.buttons[i].first;
      b->setAction([&pressed, name](kit::Control&) { pressed = name; });
      kit::View* added = w.contentView()->addSubview(std::move(b));
      if (int(i) == c.explicitCancel) w.setCancelButton(added);
    }
    w.orderFront();
    w.nativeWidget()->close();
    if (c.pressed == "close") {
      EXPECT_TRUE(delegate.closed);
      EXPECT_FALSE(w.isVisible());
      EXPECT_EQ(pressed, "");
    } else {
      EXPECT_EQ(pressed, c.pressed);
      EXPECT_FALSE(delegate.closed);
      EXPECT_TRUE(w.isVisible());  // a button's action decides what becomes of the window
    }
  }
}

// The start through the device chooser: the chooser is the main window when the scanner's own
// window comes, which must still be a window of its own, not a dialog of the chooser.
TEST_F(WindowDesktopTest, TheMainWindowIsAWindowOfItsOwnWhicheverWindowWasMain) {
  Window chooser(Rect(0, 0, 455, 224), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kDocModalWindowMask);
  chooser.makeKeyAndOrderFront();
  ASSERT_EQ(Application::shared().mainWindow(), &chooser);
  Window main(Rect(0, 0, 300, 200), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask);
  main.setLevel(9);
  main.makeKeyAndOrderFront();
  EXPECT_EQ(typeOf(chooser), Qt::Window);
  EXPECT_EQ(typeOf(main), Qt::Window);
  EXPECT_EQ(transientParentOf(main), nullptr);
  chooser.orderOut();
  // A notice then stands over the window it belongs to.
  Window notice(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  notice.setLevel(12);
  notice.orderFront();
  EXPECT_EQ(typeOf(notice), Qt::Dialog);
  EXPECT_EQ(transientParentOf(notice), main.nativeWidget()->windowHandle());
  // Shown again, a window of its own drops a transient parent it was given meanwhile.
  main.orderOut();
  main.nativeWidget()->windowHandle()->setTransientParent(chooser.nativeWidget()->windowHandle());
  main.orderFront();
  EXPECT_EQ(transientParentOf(main), nullptr);
}

TEST_F(WindowDesktopTest, AFrameIsPlacedWhollyOnTheScreenKeepingItsSize) {
  const Rect screen(0, 40, 1000, 700);  // y 40 to 740
  struct Case {
    const char* what;
    Rect frame;
    Rect placed;
  };
  const Case cases[] = {
      {"inside", Rect(100, 100, 300, 200), Rect(100, 100, 300, 200)},
      {"off the right", Rect(800, 100, 300, 200), Rect(700, 100, 300, 200)},
      {"off the left", Rect(-50, 100, 300, 200), Rect(0, 100, 300, 200)},
      {"above the top", Rect(100, 600, 300, 200), Rect(100, 540, 300, 200)},
      {"below the bottom", Rect(100, 0, 300, 200), Rect(100, 40, 300, 200)},
      {"wider and taller: its top-left on", Rect(300, 300, 1200, 900), Rect(0, -160, 1200, 900)},
  };
  for (const Case& c : cases) EXPECT_EQ(Window::placedOnScreen(c.frame, screen), c.placed) << c.what;
}

// A centred window comes over the window it belongs to (its parent, else the shown main
// window), wherever that is, and stays wholly on the screen.
TEST_F(WindowDesktopTest, ACentredWindowComesOverTheWindowItBelongsTo) {
  const Rect vf = kit::Screen::mainScreen().visibleFrame();
  ASSERT_GT(vf.size.width, 500);
  ASSERT_GT(vf.size.height, 400);
  Window main(Rect(vf.origin.x + 20, vf.origin.y + 30, 300, 250), kit::kTitledWindowMask | kit::kResizableWindowMask);
  main.makeKeyAndOrderFront();
  ASSERT_EQ(Application::shared().mainWindow(), &main);
  Window notice(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  notice.center();
  EXPECT_EQ(notice.frame().midX(), main.frame().midX());
  EXPECT_GT(notice.frame().midY(), main.frame().midY());  // a little above its middle
  EXPECT_TRUE(main.frame().contains(notice.frame()));
  // Over a main window at the screen's right edge it stays on the screen.
  main.setFrameOrigin({vf.maxX() - 100, vf.origin.y + 30});
  notice.center();
  EXPECT_EQ(notice.frame().maxX(), vf.maxX());
  // A child window comes over its parent, not over the main window.
  Window parent(Rect(vf.origin.x + 200, vf.origin.y + 100, 240, 200), kit::kTitledWindowMask);
  parent.orderFront();
  Window child(Rect(0, 0, 100, 60), kit::kTitledWindowMask);
  parent.addChildWindow(&child);
  child.center();
  EXPECT_EQ(child.frame().midX(), parent.frame().midX());
  parent.removeChildWindow(&child);
}

// During a modal run the windows it blocks refuse the window manager's close; the run's own
// window takes it as its cancel.
TEST_F(WindowDesktopTest, AModalRunKeepsTheWindowsItBlocks) {
  Window main(Rect(0, 0, 300, 200), kit::kTitledWindowMask | kit::kClosableWindowMask);
  main.makeKeyAndOrderFront();
  Window dialog(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  auto cancel = std::make_unique<kit::Button>(Rect(10, 10, 80, 24));
  cancel->setTitle("Cancel");
  cancel->setKeyEquivalent(std::string(1, kit::keys::kEscape));
  cancel->setAction([](kit::Control&) { Application::shared().stopModalWithCode(7); });
  dialog.contentView()->addSubview(std::move(cancel));
  bool mainStayed = false;
  Application::shared().onNextModalWindow([&](Window& shown) {
    main.nativeWidget()->close();
    mainStayed = main.isVisible();
    shown.nativeWidget()->close();
  });
  EXPECT_EQ(Application::shared().runModalForWindow(dialog), 7);
  EXPECT_TRUE(mainStayed);
  EXPECT_TRUE(main.isVisible());
}

// Qt scales the size hints it gives the window manager by the scale factor, an unset base size
// (-1, -1) among them: a window manager reading a negative base size made a window 65534 pixels
// square. Every shown window names a base size of its own.
TEST_F(WindowDesktopTest, EveryShownWindowGivesTheWindowManagerABaseSizeOfNoLessThanNothing) {
  Window main(Rect(0, 0, 300, 200), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask);
  main.setMinSize({200, 150});
  main.makeKeyAndOrderFront();
  Window notice(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  notice.setLevel(12);
  notice.orderFront();
  Window panel(Rect(0, 0, 100, 100), kit::kTitledWindowMask | kit::kUtilityWindowMask | kit::kResizableWindowMask);
  panel.orderBack();
  for (Window* w : {&main, &notice, &panel}) {
    QWindow* handle = w->nativeWidget()->windowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->baseSize(), QSize(0, 0)) << w->nativeWidget()->windowType();
  }
}

// A window released while a modal run goes on (a wait notice put away as the box that ends the
// wait comes up) gives up its native window at once. Its widget is deleted only when the
// outermost loop comes round again, which the box holds off; a native window left until then
// could still be mapped by a window manager that takes up its show late, after the hide.
TEST_F(WindowDesktopTest, AReleasedWindowGivesUpItsNativeWindowAtOnceWhileAModalRunGoesOn) {
  auto notice = std::make_unique<Window>(Rect(0, 0, 100, 50), kit::kTitledWindowMask);
  notice->setLevel(11);
  notice->orderFront();
  const QPointer<QWidget> widget = notice->nativeWidget();
  ASSERT_TRUE(widget->windowHandle() && widget->windowHandle()->handle());
  Window box(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  bool nativeLeft = true;
  Application::shared().onNextModalWindow([&](Window&) {
    notice.reset();
    // The box's run goes on: a pass of a nested run, as the box serves its events.
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::ModalPanel, 0);
    nativeLeft = widget && widget->windowHandle() && widget->windowHandle()->handle();
    Application::shared().stopModalWithCode(0);
  });
  Application::shared().runModalForWindow(box);
  EXPECT_FALSE(nativeLeft);
}

}  // namespace

namespace {

// A panel laid out for one size, by what it is.
struct PanelOfOneSize : Window {
  using Window::Window;
  bool keepsItsOwnSize() const override { return true; }
};
// A delegate that refuses every size while its window is busy (shown busy, freed later).
struct RefusesWhileBusy : kit::WindowDelegate {
  bool busy = true;
  fnd::Size windowWillResize(Window& window, fnd::Size proposed) override {
    return busy ? window.frame().size : proposed;
  }
};
// A window whose width is its own and whose height is the user's.
struct KeepsItsWidth : kit::WindowDelegate {
  fnd::Size windowWillResize(Window& window, fnd::Size proposed) override {
    return {window.frame().size.width, proposed.height};
  }
};

// Whether a window is held at one size comes from what it is: a window the user may not resize,
// or a panel laid out for one size; a resizable window whose delegate refuses sizes while it is
// busy (as it is shown) stays resizable.
TEST_F(WindowDesktopTest, AWindowWhoseSizeIsItsOwnTellsTheWindowManagerOneSize) {
  RefusesWhileBusy busy;
  KeepsItsWidth ownWidth;
  const unsigned resizable = kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask;
  struct Case {
    const char* what;
    unsigned style;
    bool panelOfOneSize;
    kit::WindowDelegate* delegate;
    bool held;
  };
  const Case cases[] = {
      {"a window the user may not resize", kit::kTitledWindowMask, false, nullptr, true},
      {"a resizable panel laid out for one size", resizable | kit::kUtilityWindowMask, true, nullptr, true},
      {"a resizable window", resizable, false, nullptr, false},
      {"a resizable window shown busy", resizable, false, &busy, false},
      {"a window that keeps only its width", resizable, false, &ownWidth, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Window> w = c.panelOfOneSize ? std::make_unique<PanelOfOneSize>(Rect(100, 100, 240, 160), c.style)
                                                 : std::make_unique<Window>(Rect(100, 100, 240, 160), c.style);
    w->setDelegate(c.delegate);
    w->orderFront();
    const QWidget* native = w->nativeWidget();
    EXPECT_EQ(native->minimumSize() == native->maximumSize(), c.held);
    if (c.held) {
      EXPECT_EQ(native->maximumSize(), QSize(240, 160));
    }
    // A size the program gives it (a panel folded to its title bar) is held in turn.
    w->setContentSize(fnd::Size(240, 40));
    if (c.held) {
      EXPECT_EQ(native->minimumSize(), QSize(240, 40));
    }
    w->setDelegate(nullptr);
  }
}

}  // namespace
