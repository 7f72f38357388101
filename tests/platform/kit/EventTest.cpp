// Events: dispatch to views and the first responder, the view's own tracking loop, the hook
// before dispatch, tracking and cursor rectangles, key equivalents, and Qt input turned into
// events in window coordinates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include "KitTestSupport.h"
#include "kit/Cursor.h"
#include "kit/Panel.h"

using fnd::Point;
using fnd::Rect;
using kit::Application;
using kit::Event;
using kit::EventType;
using kit::View;
using kit::Window;
using kittest::key;
using kittest::mouse;
using kittest::Recorder;
using kittest::TestButton;

namespace {

using Log = std::vector<std::string>;

class EventTest : public kittest::KitTest {};

}  // namespace

// A view's tracking loop gets its press's drags and release in order while other input waits
// (a modifier pressed meanwhile), but no key waits behind a press: a key ends the tracking and is
// delivered at once, and the rest of the press goes to the view pressed as events of its own.
TEST_F(EventTest, TrackingLoopGetsPressDragAndReleaseInOrderWhileOtherInputWaitsButAKeyEndsIt) {
  // One round of the test: the input that arrives in the middle of the drag, and what the two
  // views have to log for it.
  struct Case {
    const char* what;
    kit::Event during;
    Log seen;
  };
  for (bool typed : {false, true}) {
    Window w(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
    // With the key, b hears of it right after the first drag; what is left of the press then
    // reaches a through ordinary dispatch, logged as dragged and mouseUp. With the modifier, a's
    // loop logs drag and up to the end, and b gets the flags only after that, although they were
    // posted before the second drag.
    const Case c = typed ? Case{"a key", key(w, "x"), {"a:down", "a:drag", "b:key x", "a:dragged", "a:mouseUp", "b:down"}}
                         : Case{"a modifier", kit::Event::flagsChangedEvent(kit::kShiftKeyMask, &w),
                                {"a:down", "a:drag", "a:drag", "a:up", "b:flags", "b:down"}};
    SCOPED_TRACE(c.what);
    // Both views write into this one log as name and event, so a single comparison checks who got
    // an event as well as the order.
    Log log;
    auto* a = static_cast<Recorder*>(w.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 100, 100), &log, "a")));
    auto* b = static_cast<Recorder*>(w.contentView()->addSubview(std::make_unique<Recorder>(Rect(100, 0, 100, 100), &log, "b")));
    // View a runs a tracking loop of its own inside its mouse-down, while b is the first responder
    // and so the receiver of keys and modifier changes.
    a->trackOnMouseDown = true;
    b->firstResponder = true;
    w.makeKeyAndOrderFront();
    w.makeFirstResponder(b);
    Application& app = Application::shared();
    app.postEvent(mouse(EventType::LeftMouseDown, w, 10, 10));
    app.postEvent(mouse(EventType::LeftMouseDragged, w, 20, 10));
    app.postEvent(c.during);
    app.postEvent(mouse(EventType::LeftMouseDragged, w, 150, 10));  // over b: still a's
    app.postEvent(mouse(EventType::LeftMouseUp, w, 150, 10));
    app.postEvent(mouse(EventType::LeftMouseDown, w, 150, 10));
    // Posting only queues. The whole sequence is waiting before the first event is handled, so the
    // loop that a starts on the press finds its drags and release in the queue.
    app.dispatchQueuedEvents();
    EXPECT_EQ(log, c.seen);
    // Neither the loop nor the dispatch may leave an event behind, including those that had to
    // wait.
    EXPECT_EQ(app.queuedEventCount(), 0u);
  }
}

TEST_F(EventTest, WithoutATrackingLoopDragsAndTheUpGoToTheViewPressed) {
  Window w(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  Log log;
  w.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 100, 100), &log, "a"));
  w.contentView()->addSubview(std::make_unique<Recorder>(Rect(100, 0, 100, 100), &log, "b"));
  w.makeKeyAndOrderFront();
  Application& app = Application::shared();
  app.sendEvent(mouse(EventType::LeftMouseDown, w, 10, 10));
  // x = 150 lies over b, but the press began in a, and a keeps the drag and the release that ends
  // it.
  app.sendEvent(mouse(EventType::LeftMouseDragged, w, 150, 10));
  app.sendEvent(mouse(EventType::LeftMouseUp, w, 150, 10));
  // With the press over, a second release has no view to belong to and goes to the one under the
  // pointer, b.
  app.sendEvent(mouse(EventType::LeftMouseUp, w, 150, 10));
  EXPECT_EQ(log, (Log{"a:down", "a:dragged", "a:mouseUp", "b:mouseUp"}));
}

TEST_F(EventTest, MouseEventsMoveTheMouseLocationInScreenPoints) {
  Window w(Rect(100, 200, 80, 60), kit::kTitledWindowMask);
  w.makeKeyAndOrderFront();
  Application& app = Application::shared();
  app.sendEvent(mouse(EventType::MouseMoved, w, 10, 20));
  // The window's rectangle starts at (100, 200) on the screen, so the point (10, 20) in it is
  // (110, 220).
  EXPECT_EQ(app.mouseLocation(), (Point{110, 220}));
  // An event a tracking loop takes from the queue moves it too.
  app.postEvent(mouse(EventType::LeftMouseDragged, w, 30, 40));
  // This event is taken straight from the queue without going through sendEvent, so the location
  // has to move as the event is handed out: (30, 40) in the window gives (130, 240).
  auto e = app.nextEventMatchingMask(kit::kMouseTrackingMask, 0, fnd::RunLoopMode::EventTracking, &w);
  ASSERT_TRUE(e);
  EXPECT_EQ(app.mouseLocation(), (Point{130, 240}));
}

TEST_F(EventTest, HookBeforeDispatchDropsOrSwallowsBeforeAnyViewSeesTheEvent) {
  Window w(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  Log log;
  w.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 100, 100), &log, "v"));
  w.makeKeyAndOrderFront();
  Application& app = Application::shared();
  int seen = 0;
  w.setEventHook([&](const Event& e) {
    ++seen;
    // Presses left of x = 50 are dropped singly and presses above y = 90 are swallowed with their
    // whole click. A press at (60, 10) meets neither condition and passes.
    if (e.type() == EventType::LeftMouseDown && e.locationInWindow().x < 50) return kit::EventHookResult::Drop;
    if (e.type() == EventType::LeftMouseDown && e.locationInWindow().y > 90)
      return kit::EventHookResult::SwallowUntilMouseUp;
    return kit::EventHookResult::Pass;
  });
  app.sendEvent(mouse(EventType::LeftMouseDown, w, 10, 10));
  // The hook runs once for the press and its answer is final: v hears nothing.
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(log.empty());
  // Swallowed: the press, the drags and the release are gone; what follows gets through.
  app.postEvent(mouse(EventType::LeftMouseDown, w, 60, 95));
  app.postEvent(mouse(EventType::LeftMouseDragged, w, 70, 95));
  app.postEvent(mouse(EventType::LeftMouseUp, w, 70, 95));
  app.postEvent(mouse(EventType::LeftMouseDown, w, 60, 10));
  // Swallowing ends with the release, which is itself removed. The press at (60, 10) comes after
  // it in the queue and is the one event v sees.
  app.dispatchQueuedEvents();
  EXPECT_EQ(log, (Log{"v:down"}));
  // The window's hook is taken off so that the checks from here on show the application's hook
  // alone.
  w.setEventHook(nullptr);
  // The application's hook sees events before any window.
  app.setEventHook([](const Event& e) {
    return e.type() == EventType::KeyDown ? kit::EventHookResult::Drop : kit::EventHookResult::Pass;
  });
  log.clear();
  app.sendEvent(key(w, "a"));
  // The key is dropped. The release passes and goes to v, where the press at (60, 10) above is
  // still open.
  app.sendEvent(mouse(EventType::LeftMouseUp, w, 60, 10));
  EXPECT_EQ(log, (Log{"v:mouseUp"}));
  // The application's hook swallows a whole click as the window's does.
  app.setEventHook([](const Event& e) {
    return e.type() == EventType::LeftMouseDown && e.locationInWindow().y > 90 ? kit::EventHookResult::SwallowUntilMouseUp
                                                                               : kit::EventHookResult::Pass;
  });
  log.clear();
  app.postEvent(mouse(EventType::LeftMouseDown, w, 60, 95));
  app.postEvent(mouse(EventType::LeftMouseDragged, w, 70, 95));
  app.postEvent(mouse(EventType::LeftMouseUp, w, 70, 95));
  app.postEvent(mouse(EventType::LeftMouseDown, w, 60, 10));
  app.dispatchQueuedEvents();
  EXPECT_EQ(log, (Log{"v:down"}));
  EXPECT_EQ(app.queuedEventCount(), 0u);
}

TEST_F(EventTest, TitleBarClicksCanBeFilteredWithSyntheticEvents) {
  // A window that drops clicks on its zoom button unless enabled, as main windows do.
  class GuardedWindow : public Window {
   public:
    using Window::Window;
    bool enabled = false;
    int zooms = 0;
    // The override sits between the application and the window's own dispatch: returning without
    // the call to the base class drops the click, and everything else is passed on unchanged.
    void sendEvent(const Event& e) override {
      if (e.type() == EventType::LeftMouseDown) {
        // The content view's frame and the button frames are both in window coordinates, so the
        // event's location can be tested against either without conversion.
        Rect content = contentView()->frame();
        if (!content.contains(e.locationInWindow())) {
          if (standardWindowButtonFrame(kit::WindowButton::Zoom).contains(e.locationInWindow())) {
            if (!enabled) return;
            ++zooms;
          }
        }
      }
      Window::sendEvent(e);
    }
  };
  GuardedWindow w(Rect(0, 0, 200, 100), kit::kTitledWindowMask | kit::kClosableWindowMask | kit::kResizableWindowMask);
  Log log;
  w.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 200, 100), &log, "v"));
  w.makeKeyAndOrderFront();
  Rect zoom = w.standardWindowButtonFrame(kit::WindowButton::Zoom);
  // The title bar continues the window's coordinates upwards. The content is 100 high, so the
  // button lies between 100 and 100 plus the height of the bar.
  EXPECT_GE(zoom.minY(), 100.0);  // above the content
  EXPECT_LE(zoom.maxY(), 100.0 + Window::kTitleBarHeight);
  Event click = mouse(EventType::LeftMouseDown, w, zoom.midX(), zoom.midY());
  Application::shared().sendEvent(click);
  // The count rises only past the guard, so 0 means that the click was turned away before the
  // window handled it.
  EXPECT_EQ(w.zooms, 0);
  w.enabled = true;
  Application::shared().sendEvent(click);
  EXPECT_EQ(w.zooms, 1);
  EXPECT_TRUE(log.empty());  // title-bar clicks reach no view
  // A borderless window has no title bar and so answers with an empty frame, which contains no
  // point.
  EXPECT_TRUE(kit::Window(Rect(0, 0, 10, 10), kit::kBorderlessWindowMask)
                  .standardWindowButtonFrame(kit::WindowButton::Close)
                  .isEmpty());
}

TEST_F(EventTest, FirstClickIntoAnInactiveWindowActsOnlyOnViewsThatAcceptFirstMouse) {
  Window front(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  Window back(Rect(200, 0, 100, 100), kit::kTitledWindowMask);
  Log log;
  auto* plain = static_cast<Recorder*>(back.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 50, 100), &log, "plain")));
  auto* eager = static_cast<Recorder*>(back.contentView()->addSubview(std::make_unique<Recorder>(Rect(50, 0, 50, 100), &log, "eager")));
  // The two views differ in this flag alone, so it decides which of them may act on the click that
  // activates the window.
  eager->firstMouse = true;
  (void)plain;
  // The order matters: front is made key last, so back is on screen but inactive when it is
  // clicked.
  back.orderFront();
  front.makeKeyAndOrderFront();
  Application& app = Application::shared();
  app.sendEvent(mouse(EventType::LeftMouseDown, back, 10, 10));
  // The click was used up in making back the key window, and the view under it hears nothing.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(back.isKeyWindow());
  // The click above made back key, so front has to take the key status again for the next press to
  // be a first click.
  front.makeKeyAndOrderFront();
  app.sendEvent(mouse(EventType::LeftMouseDown, back, 60, 10));
  EXPECT_EQ(log, (Log{"eager:down"}));
}

TEST_F(EventTest, KeysGoToTheFirstResponderAfterKeyEquivalentsAndTheDefaultButton) {
  class CancelWindow : public Window {
   public:
    using Window::Window;
    int cancels = 0;
    // Counting replaces what the base class would do on cancelling, so the test sees how often
    // Escape got this far.
    void cancelOperation() override { ++cancels; }
  };
  CancelWindow w(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  Log log;
  auto* field = static_cast<Recorder*>(w.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 100, 100), &log, "f")));
  auto* ok = static_cast<TestButton*>(w.contentView()->addSubview(std::make_unique<TestButton>(Rect(100, 0, 50, 20), "OK", nullptr)));
  auto* cancel = static_cast<TestButton*>(w.contentView()->addSubview(std::make_unique<TestButton>(Rect(150, 0, 50, 20), "Cancel", nullptr)));
  w.makeKeyAndOrderFront();
  Application& app = Application::shared();
  // A view that refuses cannot become first responder; the window stays it.
  EXPECT_FALSE(w.makeFirstResponder(field));
  EXPECT_EQ(w.firstResponder(), &w);
  field->firstResponder = true;
  EXPECT_TRUE(w.makeFirstResponder(field));
  app.sendEvent(key(w, "a"));
  EXPECT_EQ(log, (Log{"f:key a"}));
  // Return clicks the default button; Escape with no taker reaches cancelOperation.
  app.sendEvent(key(w, "\r"));
  // The title OK gives the button no special part: until it is set as the default button, Return
  // goes to the first responder like any other key.
  EXPECT_EQ(ok->clicks, 0);
  w.setDefaultButton(ok);
  app.sendEvent(key(w, "\r"));
  EXPECT_EQ(ok->clicks, 1);
  app.sendEvent(key(w, "\x1b"));
  EXPECT_EQ(w.cancels, 1);
  // The second Return is missing from the log because the default button took it before the first
  // responder. Escape is in the log and also reached cancelOperation, as the view let it pass on.
  EXPECT_EQ(log, (Log{"f:key a", "f:key \r", "f:key \x1b"}));
  // A button whose key equivalent is Escape takes it first.
  cancel->keyEquivalent = "\x1b";
  app.sendEvent(key(w, "\x1b"));
  EXPECT_EQ(cancel->clicks, 1);
  // The count stays at 1: the button's key equivalent used up this Escape before it could become a
  // cancel.
  EXPECT_EQ(w.cancels, 1);
  // A hidden default button does not click; a removed one is forgotten.
  ok->setHidden(true);
  app.sendEvent(key(w, "\r"));
  EXPECT_EQ(ok->clicks, 1);
  // The window has to let go of its pointer as the button leaves the view tree, or a later Return
  // would reach a button that is no longer there. The test does not use ok after this line.
  ok->removeFromSuperview();
  EXPECT_EQ(w.defaultButton(), nullptr);
  // Modifier changes go to the first responder too; a mouse-down on a view that takes the
  // first responder makes it so.
  log.clear();
  app.sendEvent(Event::flagsChangedEvent(kit::kAlternateKeyMask, &w));
  EXPECT_EQ(log, (Log{"f:flags"}));
}

TEST_F(EventTest, TrackingRectanglesReportEnteredAndExited) {
  Window w(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  Log log;
  auto* v = static_cast<Recorder*>(w.contentView()->addSubview(std::make_unique<Recorder>(Rect(50, 0, 100, 100), &log, "v")));
  // The rectangle is in v's own coordinates. As v starts at x = 50, it covers x from 60 to 80 and
  // y from 10 to 30 in the window.
  kit::TrackingRectTag tag = v->addTrackingRect(Rect(10, 10, 20, 20), nullptr, false);
  w.makeKeyAndOrderFront();
  Application& app = Application::shared();
  app.sendEvent(mouse(EventType::MouseMoved, w, 5, 5));
  app.sendEvent(mouse(EventType::MouseMoved, w, 65, 15));  // v's (15, 15)
  // Still inside the rectangle: entered is reported on crossing the edge and not for each move
  // within it.
  app.sendEvent(mouse(EventType::MouseMoved, w, 66, 16));
  // A drag moves the pointer as well, so it too can leave the rectangle; exited comes before the
  // drag itself.
  app.sendEvent(mouse(EventType::LeftMouseDragged, w, 100, 50));
  EXPECT_EQ(log, (Log{"v:entered", "v:exited", "v:dragged"}));
  // Entered and exited pass the window's hook like any event.
  log.clear();
  std::vector<EventType> hooked;
  w.setEventHook([&](const Event& e) {
    hooked.push_back(e.type());
    return e.type() == EventType::MouseEntered ? kit::EventHookResult::Drop : kit::EventHookResult::Pass;
  });
  app.sendEvent(mouse(EventType::MouseMoved, w, 65, 15));
  app.sendEvent(mouse(EventType::MouseMoved, w, 5, 5));
  // Dropping the entered event hides it from the view but does not undo the crossing, so leaving
  // the rectangle still reports exited.
  EXPECT_EQ(log, (Log{"v:exited"}));
  // Each move passes the hook first, followed by the crossing event made from it.
  EXPECT_EQ(hooked, (std::vector<EventType>{EventType::MouseMoved, EventType::MouseEntered, EventType::MouseMoved,
                                            EventType::MouseExited}));
  w.setEventHook(nullptr);
  // Mouse moves reach the first responder only when the window asks for them.
  log.clear();
  w.setAcceptsMouseMovedEvents(true);
  v->firstResponder = true;
  w.makeFirstResponder(v);
  app.sendEvent(mouse(EventType::MouseMoved, w, 65, 15));
  // The same move gives both events, entered first. Moved shows up only now that the window asks
  // for moves and v is the first responder.
  EXPECT_EQ(log, (Log{"v:entered", "v:moved"}));
  // The pointer is inside the rectangle at this moment. Once the rectangle is removed, moving out
  // of its area reports no exited.
  v->removeTrackingRect(tag);
  log.clear();
  app.sendEvent(mouse(EventType::MouseMoved, w, 5, 5));
  // (5, 5) lies outside v, which still gets the move because moves go to the first responder and
  // not to the view under the pointer.
  EXPECT_EQ(log, (Log{"v:moved"}));
  // Scroll wheel events go to the view under the pointer.
  log.clear();
  app.sendEvent(Event::scrollWheelEvent({60, 50}, 0, 1, 0, &w));
  EXPECT_EQ(log, (Log{"v:wheel"}));
}

TEST_F(EventTest, CursorRectanglesSetTheCursorInTheKeyWindow) {
  class CursorView : public View {
   public:
    using View::View;
    int resets = 0;
    // The window calls this when it needs the rectangles afresh. The small one lies inside the
    // large one, and where they overlap the one added second, the hand, is shown.
    void resetCursorRects() override {
      ++resets;
      addCursorRect(Rect(0, 0, 50, 50), kit::Cursor::crosshair());
      addCursorRect(Rect(10, 10, 10, 10), kit::Cursor::pointingHand());
    }
  };
  Window w(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  auto* v = static_cast<CursorView*>(w.contentView()->addSubview(std::make_unique<CursorView>(Rect(100, 0, 100, 100))));
  Application& app = Application::shared();
  w.orderFront();
  kit::Cursor::arrow().set();
  app.sendEvent(mouse(EventType::MouseMoved, w, 120, 20));
  // (120, 20) is v's (20, 20), inside the crosshair rectangle, so it is the missing key status
  // that leaves the arrow in place.
  EXPECT_EQ(kit::Cursor::current(), kit::Cursor::arrow());  // not the key window
  w.makeKeyWindow();
  // Updating the windows is what builds the cursor rectangles. The test asks for at least one
  // reset, as more than one would do no harm.
  app.updateWindows();
  EXPECT_GE(v->resets, 1);
  // In v's coordinates the three moves are (40, 40), in the large rectangle only, (15, 15), in
  // both, and (80, 80), in neither, where the arrow returns.
  app.sendEvent(mouse(EventType::MouseMoved, w, 140, 40));
  EXPECT_EQ(kit::Cursor::current(), kit::Cursor::crosshair());
  app.sendEvent(mouse(EventType::MouseMoved, w, 115, 15));
  EXPECT_EQ(kit::Cursor::current(), kit::Cursor::pointingHand());
  app.sendEvent(mouse(EventType::MouseMoved, w, 180, 80));
  EXPECT_EQ(kit::Cursor::current(), kit::Cursor::arrow());
  int before = v->resets;
  // Invalidating marks the rectangles as out of date; the next move rebuilds them, once, before it
  // picks the cursor.
  w.invalidateCursorRectsForView(v);
  app.sendEvent(mouse(EventType::MouseMoved, w, 140, 40));
  EXPECT_EQ(v->resets, before + 1);
  EXPECT_EQ(kit::Cursor::current(), kit::Cursor::crosshair());
  // The current cursor is shared by the whole process, so the arrow is put back for whatever runs
  // next.
  kit::Cursor::arrow().set();
}

TEST_F(EventTest, QtInputArrivesInWindowCoordinatesAndFeedsTheTrackingLoop) {
  Window w(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  Log log;
  auto* v = static_cast<Recorder*>(w.contentView()->addSubview(std::make_unique<Recorder>(Rect(20, 10, 100, 50), &log, "v")));
  // v runs a tracking loop on the press, so the drag and the release below have to reach that loop
  // while the press is still being handled.
  v->trackOnMouseDown = true;
  std::vector<Point> where;
  w.setEventHook([&](const Event& e) {
    where.push_back(e.locationInWindow());
    return kit::EventHookResult::Pass;
  });
  w.makeKeyAndOrderFront();
  QWidget* widget = v->nativeWidget();
  ASSERT_NE(widget, nullptr);
  // Widget pixel (5, 45) is 5 points right of v's left edge and 5 above its bottom.
  auto post = [&](QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
    // Qt takes ownership of a posted event and deletes it after delivery, hence the new without a
    // delete. Posting also lets the press handler start its loop with the rest still waiting;
    // sending would deliver each event before the next one exists.
    QCoreApplication::postEvent(widget, new QMouseEvent(t, p, widget->mapToGlobal(p), b, bs, Qt::NoModifier));
  };
  post(QEvent::MouseButtonPress, {5, 45}, Qt::LeftButton, Qt::LeftButton);
  post(QEvent::MouseMove, {15, 40}, Qt::NoButton, Qt::LeftButton);
  post(QEvent::MouseButtonRelease, {15, 40}, Qt::LeftButton, Qt::NoButton);
  // Runs until the three entries are there, but at most 20 rounds of a hundredth of a second, so a
  // lost event fails the comparison instead of hanging the test.
  for (int i = 0; i < 20 && log.size() < 3; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
  EXPECT_EQ(log, (Log{"v:down", "v:drag", "v:up"}));
  ASSERT_FALSE(where.empty());
  // Qt counts y downwards within the widget: pixel 45 of 50 is 5 above v's bottom. Adding v's
  // origin (20, 10) gives (25, 15).
  EXPECT_EQ(where[0], (Point{25, 15}));
  // A double click arrives as a second press with a click count of 2.
  std::vector<int> clicks;
  w.setEventHook([&](const Event& e) {
    if (e.type() == EventType::LeftMouseDown) clicks.push_back(e.clickCount());
    // Dropping is needed here because v still tracks on a press. The events below are sent one at
    // a time, so a loop started by the press would wait for a release not yet sent.
    return kit::EventHookResult::Drop;
  });
  // Qt reports the second press of a double click as an event type of its own, in place of a
  // normal press, so the sequence has two presses under two names.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                         QEvent::MouseButtonRelease}) {
    bool down = t != QEvent::MouseButtonRelease;
    // The buttons held are those after the event, so a release by the only pressed button reports
    // none.
    QMouseEvent m(t, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  down ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(widget, &m);
  }
  EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
  w.setEventHook(nullptr);
  // Keys go to the first responder, with Return as "\r".
  v->firstResponder = true;
  w.makeFirstResponder(v);
  log.clear();
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(widget, &ret);
  // A modifier key pressed alone becomes a change of flags, not a key event.
  QKeyEvent opt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QApplication::sendEvent(widget, &opt);
  EXPECT_EQ(log, (Log{"v:key \r", "v:flags"}));
}

TEST_F(EventTest, WhileAModalWindowRunsOtherWindowsGetNoInputUnlessTheyWorkWhenModal) {
  Window other(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  kit::Panel panel(Rect(200, 0, 100, 100), kit::kTitledWindowMask | kit::kUtilityWindowMask);
  Window modal(Rect(400, 0, 100, 100), kit::kTitledWindowMask);
  Log log;
  // Both views accept the first click, so the rule for inactive windows cannot be what holds a
  // press back; only the modal session can.
  static_cast<Recorder*>(other.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 100, 100), &log, "other")))
      ->firstMouse = true;
  static_cast<Recorder*>(panel.contentView()->addSubview(std::make_unique<Recorder>(Rect(0, 0, 100, 100), &log, "panel")))
      ->firstMouse = true;
  other.orderFront();
  panel.orderFront();
  // This is the setting that lets the panel's press through during the session. The other window
  // goes without it.
  panel.setWorksWhenModal(true);
  Application& app = Application::shared();
  kit::ModalSession* s = app.beginModalSession(modal);
  EXPECT_EQ(app.modalWindow(), &modal);
  app.sendEvent(mouse(EventType::LeftMouseDown, other, 10, 10));
  app.sendEvent(mouse(EventType::LeftMouseDown, panel, 10, 10));
  // The press on the other window is discarded, not put off: after the session ends, the log gains
  // just the one new press.
  EXPECT_EQ(log, (Log{"panel:down"}));
  app.endModalSession(s);
  EXPECT_EQ(app.modalWindow(), nullptr);
  app.sendEvent(mouse(EventType::LeftMouseDown, other, 10, 10));
  EXPECT_EQ(log, (Log{"panel:down", "other:down"}));
}

TEST_F(EventTest, ViewsBackedByAQtEditorTakeTheirOwnInputAfterTheHooks) {
  // The seam for controls built on Qt widgets: kit places the widget and runs the hooks, Qt
  // does the editing.
  class Field : public View {
   public:
    // The view is given the editor as its native widget, which is why nativeWidget below can be
    // cast back to QLineEdit.
    explicit Field(const Rect& frame) : View(frame, new QLineEdit()) {}
    // Saying yes leaves the input to the Qt widget once the hooks have let it pass, instead of
    // turning it into calls on the view.
    bool handlesNativeInput() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(nativeWidget()); }
  };
  Window w(Rect(0, 0, 200, 100), kit::kTitledWindowMask);
  auto* field = static_cast<Field*>(w.contentView()->addSubview(std::make_unique<Field>(Rect(10, 60, 150, 24))));
  w.makeKeyAndOrderFront();
  // Placed by its frame: 60 up from the bottom is 16 down from the top.
  EXPECT_EQ(field->edit()->geometry(), QRect(10, 16, 150, 24));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), field->edit()->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field->edit(), &press);
  // The event is sent to the editor, yet the view around it becomes the first responder, which
  // keeps kit's idea of the focus in step with the click.
  EXPECT_EQ(w.firstResponder(), field);
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(field->edit(), &a);
  EXPECT_EQ(field->edit()->text(), QStringLiteral("a"));
  // Sends one key press straight to the editor, as Qt would for typed input, so that whatever
  // stops it is a hook.
  auto type = [&](Qt::Key k, const char* text) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(field->edit(), &e);
  };
  // The window's hook and the application's see native input too, before Qt does.
  w.setEventHook([](const Event& e) { return e.isKey() ? kit::EventHookResult::Drop : kit::EventHookResult::Pass; });
  type(Qt::Key_B, "b");
  EXPECT_EQ(field->edit()->text(), QStringLiteral("a"));
  w.setEventHook(nullptr);
  // The window's hook is off by now, so the application's hook alone stops the c.
  Application::shared().setEventHook([](const Event&) { return kit::EventHookResult::Drop; });
  type(Qt::Key_C, "c");
  EXPECT_EQ(field->edit()->text(), QStringLiteral("a"));
  Application::shared().setEventHook(nullptr);
  type(Qt::Key_D, "d");
  // Only a and d arrived. The b was stopped by the window's hook and the c by the application's,
  // and with both removed typing works again.
  EXPECT_EQ(field->edit()->text(), QStringLiteral("ad"));
}
