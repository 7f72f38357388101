// The main window's filters before kit's dispatch, driven by synthetic events at the title
// bar and window-button frames, and the main-window wrapper's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/ZOrderManager.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/MainWindow.h"

using controls_test::PostRecorder;
using kit::EventType;

namespace {

// A shown main window whose kit hook records what the filters let through to kit.
struct MainWindowRig : ::testing::Test {
  // The window comes before the recorders in declaration order, so it is the last of the three
  // members to be destroyed. Both recorders start empty for every test, because gtest builds a new
  // fixture object each time.
  Quirel_MainWindow win{fnd::Rect(100, 100, 400, 300),
                        kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask};
  std::vector<EventType> passed;
  PostRecorder rec{{"zoomBtnOn", "MainWindowOptionKeyDownPost", "MainWindowOptionKeyUpPost",
                    "MainWindowMouseMovedPost"}};

  MainWindowRig() {
    win.setAcceptsMouseMovedEvents(true);
    // The hook returns Pass, so kit goes on to handle the event as usual and recording changes
    // nothing. An event that a filter swallows earlier never gets here, which is why an empty list
    // means that nothing was let through.
    win.setEventHook([this](const kit::Event& e) {
      passed.push_back(e.type());
      return kit::EventHookResult::Pass;
    });
    win.makeKeyAndOrderFront();
  }
  // The queue belongs to the shared application and outlives the test. Events still waiting in it
  // carry a pointer to this window, so they are thrown away before the window is destroyed and the
  // next test starts with an empty queue.
  ~MainWindowRig() override {
    win.orderOut();
    kit::Application::shared().discardEventsMatchingMask(kit::kAnyEventMask);
  }
  fnd::Point onButton(kit::WindowButton b) const {
    fnd::Rect r = win.standardWindowButtonFrame(b);
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
  }
  // In window coordinates y grows upwards, so the content's height plus 10 lies just above the
  // content, in the title bar. With a content height of 300 the point is (250, 310).
  fnd::Point onTitleBar() const { return {250, win.contentRectSize().height + 10}; }
  // Posting only queues the event. Nothing is filtered or recorded until dispatch() runs, so a
  // test can line up a whole press, drag and release before the window sees the first of them.
  void post(EventType type, fnd::Point at) {
    kit::Application::shared().postEvent(kit::Event::mouseEvent(type, at, 0, &win, 1));
  }
  void dispatch() { kit::Application::shared().dispatchQueuedEvents(); }
};

}  // namespace

TEST_F(MainWindowRig, WhileClosingNothingPassesAndNothingIsPosted) {
  win.setCloseFlg(true);
  post(EventType::LeftMouseDown, {50, 50});
  post(EventType::LeftMouseUp, {50, 50});
  post(EventType::MouseMoved, {60, 60});
  post(EventType::LeftMouseDown, onButton(kit::WindowButton::Zoom));
  // Pressing Option would normally post its key-down notification, so this event checks that the
  // close flag silences the notifications as well as the mouse filters.
  kit::Application::shared().postEvent(kit::Event::flagsChangedEvent(kit::kAlternateKeyMask, &win));
  dispatch();
  // This calls the handler directly, without the queue or the event filters, so the handler has to
  // respect the close flag by itself.
  win.mouseMoved(kit::Event::mouseEvent(EventType::MouseMoved, {60, 60}, 0, &win));
  EXPECT_TRUE(passed.empty());
  EXPECT_TRUE(rec.posts.empty());
  // The same kind of move is sent again with the flag cleared. Exactly one event and one post show
  // that the earlier silence came from the flag, and that the swallowed events were not kept and
  // replayed.
  win.setCloseFlg(false);
  post(EventType::MouseMoved, {60, 60});
  dispatch();
  EXPECT_EQ(passed, std::vector<EventType>{EventType::MouseMoved});
  EXPECT_EQ(rec.posts, std::vector<std::string>{"MainWindowMouseMovedPost"});
}

TEST_F(MainWindowRig, WindowButtonsPassOnlyWhileBothEnableFlagsAreOn) {
  for (kit::WindowButton button : {kit::WindowButton::Zoom, kit::WindowButton::Miniaturize, kit::WindowButton::Close})
    for (bool enabled : {true, false})
      for (bool systemBtn : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "button " << static_cast<int>(button) << " enabled " << enabled
                                          << " system " << systemBtn);
        // One window and one pair of recorders serve all twelve combinations (three buttons, two
        // flags), so both lists are emptied each time to keep the counts separate.
        passed.clear();
        rec.posts.clear();
        win.setEnabled(enabled);
        win.setEnabledSystemBtn(systemBtn);
        post(EventType::LeftMouseDown, onButton(button));
        dispatch();
        // Either flag alone is enough to block the press. Enabled true with system false gives no
        // event and no post; both true on Close gives one event and no post; both true on Zoom
        // gives one event and "zoomBtnOn".
        const bool on = enabled && systemBtn;
        EXPECT_EQ(passed.size(), on ? 1u : 0u);
        const bool zoomPost = on && button == kit::WindowButton::Zoom;
        EXPECT_EQ(rec.posts, zoomPost ? std::vector<std::string>{"zoomBtnOn"} : std::vector<std::string>{});
        if (zoomPost) {
          EXPECT_EQ(rec.senders.front(), &win);
        }
      }
}

TEST_F(MainWindowRig, TitleBarOffSwallowsThePressUpToItsMouseUp) {
  const fnd::Rect before = win.frame();
  std::vector<EventType> reachedApp;
  // This hook belongs to the application, not the window, so it can tell an event that was
  // dispatched and then filtered from one that was removed from the queue before dispatch.
  kit::Application::shared().setEventHook([&](const kit::Event& e) {
    reachedApp.push_back(e.type());
    return kit::EventHookResult::Pass;
  });
  win.setTitleDownOnOff(false);
  post(EventType::LeftMouseDown, onTitleBar());
  post(EventType::LeftMouseDragged, {300, onTitleBar().y + 40});
  post(EventType::LeftMouseUp, {300, onTitleBar().y + 40});
  // This press is queued behind the swallowed mouse-up. If the filter read on past the end of its
  // own press, the click would be lost too and the list of passed events would be empty.
  post(EventType::LeftMouseDown, {20, 20});  // a later click in the content goes through
  dispatch();
  // The hook writes to a local vector by reference and the application is shared, so it must be
  // removed before the test returns.
  kit::Application::shared().setEventHook(nullptr);
  // The pointer went 50 to the right and 40 up between press and release, so a title-bar drag
  // handled by kit would have changed the frame.
  EXPECT_EQ(win.frame(), before);
  EXPECT_EQ(passed, (std::vector<EventType>{EventType::LeftMouseDown}))
      << "the press, its drags and its mouse-up never reach kit";
  EXPECT_EQ(std::count(reachedApp.begin(), reachedApp.end(), EventType::LeftMouseUp), 0)
      << "the mouse-up was taken out of the queue";

  passed.clear();
  // With the flag on again the same press and release both arrive, so it is the flag that blocks
  // them and not the chosen point.
  win.setTitleDownOnOff(true);
  post(EventType::LeftMouseDown, onTitleBar());
  post(EventType::LeftMouseUp, onTitleBar());
  dispatch();
  EXPECT_EQ(passed, (std::vector<EventType>{EventType::LeftMouseDown, EventType::LeftMouseUp}));
}

TEST_F(MainWindowRig, TitleBarWaitEndsWhenTheWindowClosesOrStartsClosingOrTheApplicationEnds) {
  win.setTitleDownOnOff(false);
  kit::Application& app = kit::Application::shared();
  for (const char* how : {"close flag", "window closed", "application ends"}) {
    SCOPED_TRACE(how);
    const std::string h = how;
    // The previous round may have closed the window or set its close flag, so both are put back
    // before the next way of ending the wait is tried.
    win.makeKeyAndOrderFront();
    win.setCloseFlg(false);
    bool fired = false;
    // The block is scheduled in the common modes so that it can run while the title-bar wait holds
    // the main loop. It captures locals of this round by reference, so it has to fire before the
    // round ends.
    fnd::RunLoop::main().performAfterDelay(0.05, [&] {
      fired = true;
      if (h == "close flag")
        win.setCloseFlg(true);
      else if (h == "window closed")
        win.close();
      else
        app.terminate();
    }, fnd::kCommonModes);
    post(EventType::LeftMouseDown, onTitleBar());  // no mouse-up ever comes
    dispatch();
    // The application object is shared, so its terminated state is cleared here for the later
    // rounds and tests.
    app.resetTerminated();
    // No mouse-up is queued, so dispatch() lasts long enough for the 0.05 second block only if the
    // press really waits. A filter that returned at once would leave this false, and one that
    // missed the ending condition would hang the test.
    EXPECT_TRUE(fired);
    EXPECT_TRUE(passed.empty());
  }
}

TEST_F(MainWindowRig, OptionKeyDownAndUpPostOnceEach) {
  kit::Application::shared().sendEvent(kit::Event::flagsChangedEvent(kit::kAlternateKeyMask | kit::kShiftKeyMask, &win));
  // Shift stays down while Option is released. The key-up post therefore has to follow from the
  // Option bit going away, not from the modifiers becoming empty.
  kit::Application::shared().sendEvent(kit::Event::flagsChangedEvent(kit::kShiftKeyMask, &win));
  EXPECT_EQ(rec.posts, (std::vector<std::string>{"MainWindowOptionKeyDownPost", "MainWindowOptionKeyUpPost"}));
  // The filter announces the Option key but does not consume the event, so kit still receives both
  // changes.
  EXPECT_EQ(passed.size(), 2u);
}

TEST_F(MainWindowRig, AVetoedWindowCannotBecomeKey) {
  // The fixture has already made the window key, so it gives that up first; otherwise the veto
  // would have nothing to prevent.
  win.resignKeyWindow();
  win.setCanBecomeKeyWindow(false);
  win.makeKeyAndOrderFront();
  EXPECT_FALSE(win.isKeyWindow());
  // A click is the other way for a window to become key, so the veto is tried against it as well
  // as against the direct call.
  post(EventType::LeftMouseDown, {20, 20});
  post(EventType::LeftMouseUp, {20, 20});
  dispatch();
  EXPECT_FALSE(win.isKeyWindow());
  win.setCanBecomeKeyWindow(true);
  win.makeKeyAndOrderFront();
  EXPECT_TRUE(win.isKeyWindow());
  EXPECT_EQ(win.baseWindowLevel(), kit::kNormalWindowLevel);
}

TEST(MainWindowWrapper, WindowGeometryLevelAndStoredRectangles) {
  Quirel_CTRLS_MainWindow wrapper;
  Quirel_MainWindow* w = wrapper.getWindow();
  EXPECT_EQ(w->contentRectForFrameRect(w->frame()), fnd::Rect(100, 300, 800, 800));
  EXPECT_EQ(w->minSize(), fnd::Size(850, 638));
  EXPECT_EQ(w->styleMask(), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask);
  EXPECT_TRUE(w->acceptsMouseMovedEvents());
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(w->isEnabledSystemBtn());
  EXPECT_TRUE(w->canBecomeKeyWindow());
  EXPECT_EQ(w->level(), 9);
  wrapper.setWindowTitie("Scanner");
  EXPECT_EQ(w->title(), "Scanner");
  wrapper.setFirstRect(fnd::Rect(1, 2, 3, 4));
  wrapper.setDefaultRect(fnd::Rect(5, 6, 7, 8));
  EXPECT_EQ(wrapper.getFirstRect(), fnd::Rect(1, 2, 3, 4));
  EXPECT_EQ(wrapper.getDefaultRect(), fnd::Rect(5, 6, 7, 8));
  EXPECT_EQ(w->contentRectForFrameRect(w->frame()), fnd::Rect(100, 300, 800, 800)) << "the wrapper keeps them only";

  // Level 9 in the z-order: in front of normal windows, behind higher levels.
  kit::Window normal(fnd::Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  kit::Window higher(fnd::Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  higher.setLevel(10);
  w->orderFront();
  higher.orderFront();
  // The normal window is ordered front last, so by order alone it would cover the other two. That
  // level 9 still lies above it shows that the level is compared before the order within a level.
  normal.orderFront();
  kit::ZOrderManager& z = kit::ZOrderManager::shared();
  EXPECT_TRUE(z.isAbove(w, &normal));
  EXPECT_TRUE(z.isAbove(&higher, w));

  // The test keeps ownership of the view and hands over only a raw pointer. Being declared after
  // the wrapper, the view is destroyed before the wrapper's window.
  auto item = std::make_unique<kit::View>(fnd::Rect(0, 0, 10, 10));
  wrapper.addWindowItem(item.get());
  EXPECT_EQ(item->window(), w);
  w->orderOut();
  normal.orderOut();
  higher.orderOut();
}
