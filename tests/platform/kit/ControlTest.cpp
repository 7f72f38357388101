// Buttons, the radio matrix, the stepper and the slider: clicks, the owner's swallow hook,
// states, key equivalents, limits and the stop-tracking hooks.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

#include "foundation/RunLoop.h"

#include "KitTestSupport.h"
#include "kit/Button.h"
#include "kit/Matrix.h"
#include "kit/RecordingContext.h"
#include "kit/Slider.h"
#include "kit/Stepper.h"

namespace {

using fnd::Rect;
using kit::Button;
using kit::ButtonType;
using kit::EventType;
using kit::Window;
using kittest::mouse;

// Gives each control test a fresh key window and helpers that put a control into it and click it.
// Clicks are posted as window coordinates, with y counted up from the bottom, and then dispatched,
// so they pass through the application's event handling. The tests count actions, hook calls and
// stop-tracking calls to show that one press has one effect. Whatever a control does at its
// limits, when disabled or when its owner refuses the press is read from its value or state
// afterwards.
class ControlTest : public kittest::KitTest {
 protected:
  // The base fixture is set up before the window is made, and TearDown goes the other way round:
  // the window must be gone before the base cleans up.
  void SetUp() override {
    KitTest::SetUp();
    window = std::make_unique<Window>(Rect(100, 100, 300, 200), kit::kTitledWindowMask);
    window->makeKeyAndOrderFront();
  }
  void TearDown() override {
    window.reset();
    KitTest::TearDown();
  }
  // Hands the control to the content view and gives back a borrowed pointer of its own type, good
  // until TearDown destroys the window.
  template <class T>
  T* add(std::unique_ptr<T> v) {
    return static_cast<T*>(window->contentView()->addSubview(std::move(v)));
  }
  // A whole press: down, up at the same place, dispatched as the loop would.
  void click(double x, double y, int clicks = 1) {
    kit::Application& app = kit::Application::shared();
    // Both halves are queued before dispatching. A control that tracks the mouse takes the release
    // out of the queue while it handles the press, and would otherwise wait for one that has not
    // been posted.
    app.postEvent(mouse(EventType::LeftMouseDown, *window, x, y, 0, clicks));
    app.postEvent(mouse(EventType::LeftMouseUp, *window, x, y, 0, clicks));
    app.dispatchQueuedEvents();
  }
  std::unique_ptr<Window> window;
};

TEST_F(ControlTest, AnOwnerSwallowsOnePressAndTheNextPressActs) {
  auto* button = add(std::make_unique<Button>(Rect(20, 20, 100, 30)));
  int actions = 0;
  button->setAction([&](kit::Control&) { ++actions; });
  // The owner's one-shot flag, as the hand-shake keeps it: cleared while a text entry is
  // unconfirmed, restored by the swallowed press.
  bool armed = false;
  int swallowed = 0;
  // The hook's answer decides about the press: true lets the button handle it, false swallows it.
  // The first click finds armed false, sets it and is swallowed; the second finds it true and
  // acts.
  button->setMouseDownHook([&](kit::Control&, const kit::Event&) {
    if (armed) return true;
    armed = true;
    ++swallowed;
    return false;
  });
  click(50, 35);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(swallowed, 1);
  // A swallowed press must not leave the button looking pressed, as no release will be tracked to
  // put it back.
  EXPECT_FALSE(button->isHighlighted());
  click(50, 35);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(swallowed, 1);
}

TEST_F(ControlTest, AClickFromQtPressesTheButtonAndTheHookSeesItFirst) {
  auto* button = add(std::make_unique<Button>(Rect(20, 20, 100, 30)));
  int actions = 0, hooks = 0;
  button->setAction([&](kit::Control&) { ++actions; });
  button->setMouseDownHook([&](kit::Control&, const kit::Event& e) {
    ++hooks;
    // The button covers x from 20 and y from 20 to 50, so 10 in from its left is 30 and 10 down
    // from its top is 40: Qt counts y downwards, the window upwards.
    EXPECT_EQ(e.locationInWindow(), (fnd::Point{30, 40}));
    return true;
  });
  QWidget* widget = button->nativeWidget();
  auto post = [&](QEvent::Type t, Qt::MouseButtons held) {
    QPointF p(10, 10);  // 10 right of the left edge, 10 down from the top: (30, 40) in the window
    // Qt takes ownership of a posted event and deletes it after delivery, so it has to be made
    // with new. The held buttons are those after the event: the left one for a press, none for a
    // release.
    QCoreApplication::postEvent(widget, new QMouseEvent(t, p, widget->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier));
  };
  post(QEvent::MouseButtonPress, Qt::LeftButton);
  post(QEvent::MouseButtonRelease, Qt::NoButton);
  // Turns the loop up to 50 times for 0.01 seconds each and stops at the first action, so a click
  // that gets lost fails the checks instead of hanging.
  for (int i = 0; i < 50 && actions == 0; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(actions, 1);
}

TEST_F(ControlTest, ReleasingOutsideOrOnADisabledButtonDoesNothing) {
  auto* button = add(std::make_unique<Button>(Rect(20, 20, 100, 30)));
  int actions = 0;
  button->setAction([&](kit::Control&) { ++actions; });
  kit::Application& app = kit::Application::shared();
  // The button covers 20 to 120 across and 20 to 50 up. The press at (50, 35) is inside, the
  // release at (250, 150) is outside, so it is called off.
  app.postEvent(mouse(EventType::LeftMouseDown, *window, 50, 35));
  app.postEvent(mouse(EventType::LeftMouseDragged, *window, 250, 150));
  app.postEvent(mouse(EventType::LeftMouseUp, *window, 250, 150));
  app.dispatchQueuedEvents();
  EXPECT_EQ(actions, 0);
  // Dragged out and back in: acts once.
  app.postEvent(mouse(EventType::LeftMouseDown, *window, 50, 35));
  app.postEvent(mouse(EventType::LeftMouseDragged, *window, 250, 150));
  // Back inside at (60, 30). Where the release happens decides, not the way the pointer took.
  app.postEvent(mouse(EventType::LeftMouseDragged, *window, 60, 30));
  app.postEvent(mouse(EventType::LeftMouseUp, *window, 60, 30));
  app.dispatchQueuedEvents();
  EXPECT_EQ(actions, 1);
  // Disabled, the button refuses both ways in: the mouse click is ignored, and performClick
  // answers false.
  button->setEnabled(false);
  click(50, 35);
  EXPECT_FALSE(button->performClick());
  EXPECT_EQ(actions, 1);
}

TEST_F(ControlTest, ADoubleClickOnAButtonThatIgnoresMultipleClicksActsOnce) {
  auto* button = add(std::make_unique<Button>(Rect(20, 20, 100, 30)));
  int actions = 0;
  button->setAction([&](kit::Control&) { ++actions; });
  button->setIgnoresMultipleClicks(true);
  // The last argument is the click count in the event. The press with count 1 acts and the one
  // with count 2 is ignored; without the setting above both could act.
  click(50, 35, 1);
  click(50, 35, 2);
  EXPECT_EQ(actions, 1);
}

TEST_F(ControlTest, ButtonTypesChangeTheirStateOnAClick) {
  struct Case {
    ButtonType type;
    int afterOne;
    int afterTwo;
  };
  // A momentary button is off again after each click, the toggling kinds alternate, and a radio
  // button stays on when clicked again, since clicking is not a way to switch it off.
  const Case cases[] = {
      {ButtonType::MomentaryPushIn, kit::kOffState, kit::kOffState},
      {ButtonType::Switch, kit::kOnState, kit::kOffState},
      {ButtonType::OnOff, kit::kOnState, kit::kOffState},
      {ButtonType::PushOnPushOff, kit::kOnState, kit::kOffState},
      {ButtonType::Radio, kit::kOnState, kit::kOnState},
  };
  for (const Case& c : cases) {
    Button b(Rect(0, 0, 80, 20));
    b.setButtonType(c.type);
    // A value that the table does not expect, so that an action that was not sent shows up as a
    // mismatch.
    int seen = -5;
    // Reads the state while the action runs, which proves that the state changes before the action
    // is sent and not after.
    b.setAction([&](kit::Control& sender) { seen = sender.state(); });
    b.performClick();
    EXPECT_EQ(b.state(), c.afterOne) << static_cast<int>(c.type);
    EXPECT_EQ(seen, c.afterOne) << "the action sees the new state";
    b.performClick();
    EXPECT_EQ(b.state(), c.afterTwo) << static_cast<int>(c.type);
  }
}

TEST_F(ControlTest, KeyEquivalentsClickTheButtonThatClaimsThem) {
  auto* ok = add(std::make_unique<Button>(Rect(20, 20, 80, 30)));
  auto* cancel = add(std::make_unique<Button>(Rect(120, 20, 80, 30)));
  int okClicks = 0, cancelClicks = 0;
  ok->setAction([&](kit::Control&) { ++okClicks; });
  cancel->setAction([&](kit::Control&) { ++cancelClicks; });
  ok->setKeyEquivalent("\r");
  // The key is a single character, so a string of length one is built from it.
  cancel->setKeyEquivalent(std::string(1, kit::keys::kEscape));
  // The content view is asked, not the button: it offers the key to its subviews and answers true
  // if one of them claims it. With "x" nobody does, and the answer is false.
  EXPECT_TRUE(window->contentView()->performKeyEquivalent(kittest::key(*window, "\r")));
  EXPECT_TRUE(window->contentView()->performKeyEquivalent(kittest::key(*window, std::string(1, kit::keys::kEscape))));
  EXPECT_FALSE(window->contentView()->performKeyEquivalent(kittest::key(*window, "x")));
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(cancelClicks, 1);
  // An emptied key equivalent no longer answers.
  ok->setKeyEquivalent("");
  EXPECT_FALSE(window->contentView()->performKeyEquivalent(kittest::key(*window, "\r")));
}

TEST_F(ControlTest, TargetAndActionCallTheTargetWithTheSender) {
  struct Owner {
    kit::Control* sender = nullptr;
    void pushed(kit::Control* c) { sender = c; }
  } owner;
  Button b(Rect(0, 0, 80, 20));
  // Takes the object and a member function, so the owner gets the button itself as the sender.
  b.setTarget(&owner, &Owner::pushed);
  EXPECT_EQ(b.target(), &owner);
  b.performClick();
  EXPECT_EQ(owner.sender, &b);
  // A button that clears its own action on the first click does nothing on the second.
  b.setAction([](kit::Control& c) { c.clearAction(); });
  // The action removes itself while it is running. The first call still counts as sent and answers
  // true; the second finds no action and answers false.
  EXPECT_TRUE(b.sendAction());
  EXPECT_FALSE(b.sendAction());
}

// The keyboard's ring on a radio group goes round the chosen label, clear of every circle.
TEST_F(ControlTest, ARadioGroupsFocusRingGoesRoundTheChosenLabelClearOfTheCircles) {
  // Starts with no rows and one column; the loop then adds a row for each title.
  auto* m = add(std::make_unique<kit::Matrix>(Rect(20, 20, 160, 60), 0, 1));
  for (const char* t : {"Large", "Normal", "Small"}) {
    m->addRow();
    m->setCellTitle(m->numberOfRows() - 1, 0, t);
  }
  m->selectCellAtRow(1, 0);
  // Draws the group into a new recording each time, so the strokes before and after focusing can
  // be compared.
  auto strokesOf = [&] {
    kit::RecordingContext ctx(false);
    m->displayRectIgnoringOpacity(m->bounds(), ctx);
    return ctx.strokes();
  };
  // Counted before the group has the keyboard, so that the ring can be told from the strokes of
  // the circles.
  const std::size_t unfocused = strokesOf().size();
  window->selectNextKeyView();  // Tab: the group is the window's only stop
  ASSERT_EQ(window->keyboardFocusView(), m);
  EXPECT_TRUE(m->focusRingBounds().isEmpty());  // no ring round the whole group
  const std::vector<kit::DrawOperation> focused = strokesOf();
  // Exactly one stroke more than before is the ring, and it is drawn last. The test stops here
  // otherwise, because the points below are read from that last stroke.
  ASSERT_EQ(focused.size(), unfocused + 1);
  // The extents start the wrong way round, far outside any drawing, so the first point replaces
  // all four.
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const fnd::Point& p : focused.back().devicePoints()) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const Rect cell = m->cellFrame(1, 0);
  EXPECT_GE(minX, cell.minX() + 1 + 14);  // right of the circle
  EXPECT_LE(maxX, cell.maxX());
  EXPECT_GE(minY, cell.minY());  // within the chosen row, so clear of the others' circles
  EXPECT_LE(maxY, cell.maxY());
}

TEST_F(ControlTest, MatrixSelectsOneCellAndKeepsItsRules) {
  auto* m = add(std::make_unique<kit::Matrix>(Rect(20, 20, 120, 60), 0, 1));
  for (const char* t : {"Reflective", "Film", "Feeder"}) {
    m->addRow();
    m->setCellTitle(m->numberOfRows() - 1, 0, t);
  }
  m->setToolTip("Film holder", 1, 0);
  EXPECT_EQ(m->toolTipForCell(1, 0), "Film holder");
  // Asking for a row that does not exist gives an empty text and no failure.
  EXPECT_EQ(m->toolTipForCell(7, 0), "");
  EXPECT_EQ(m->selectedRow(), -1);
  int actions = 0;
  m->setAction([&](kit::Control&) { ++actions; });
  // Three rows of 20 points from the top: row 2 is the bottom band.
  click(40, 25);
  // The matrix covers y from 20 to 80, so a click at 25 falls into the lowest band, 20 to 40,
  // which is row 2.
  EXPECT_EQ(m->selectedRow(), 2);
  EXPECT_EQ(m->selectedColumn(), 0);
  EXPECT_EQ(actions, 1);
  // Choosing by code turns the other cell off but sends no action: the count is still 1 at the end
  // of the test.
  m->selectCellAtRow(0, 0);
  EXPECT_EQ(m->cellAt(0, 0)->state, kit::kOnState);
  EXPECT_EQ(m->cellAt(2, 0)->state, kit::kOffState);
  m->setAllowsEmptySelection(false);
  // -1, -1 asks for no selection. While empty selections are forbidden the request is ignored and
  // row 0 stays; once they are allowed it clears the choice.
  m->selectCellAtRow(-1, -1);
  EXPECT_EQ(m->selectedRow(), 0);
  m->setAllowsEmptySelection(true);
  m->selectCellAtRow(-1, -1);
  EXPECT_EQ(m->selectedRow(), -1);
  // A disabled cell cannot be chosen.
  m->cellAt(1, 0)->enabled = false;
  // y 45 lies in the band from 40 to 60, which is row 1, the disabled one. Neither this click nor
  // the one by code selects it or sends an action.
  click(40, 45);
  EXPECT_EQ(m->selectedRow(), -1);
  EXPECT_FALSE(m->performClickOnCell(1, 0));
  EXPECT_EQ(actions, 1);
}

TEST_F(ControlTest, StepperClampsWithoutWrappingAndStopsTrackingOncePerPress) {
  auto* s = add(std::make_unique<kit::Stepper>(Rect(20, 20, 15, 22)));
  s->setMinValue(0);
  s->setMaxValue(3);
  s->setIncrement(1);
  s->setValueWraps(false);
  // Without repeating, one click is one step, however long the press takes.
  s->setAutorepeat(false);
  s->setDoubleValue(2);
  int stops = 0, actions = 0;
  // The flag must be true for every press here, as each of them ends with a release of the button.
  s->setStopTrackingHook([&](kit::Stepper&, bool up) {
    ++stops;
    EXPECT_TRUE(up);
  });
  s->setAction([&](kit::Control&) { ++actions; });
  // Upper half steps up, lower half down.
  click(27, 38);
  // The stepper covers y from 20 to 42, so its halves meet at 31: 38 steps up and 24 steps down.
  // From 2 the three clicks give 3, 3 and 3; the action and the stop hook come each time, even
  // when the value cannot move.
  click(27, 38);
  click(27, 38);
  EXPECT_EQ(s->intValue(), 3);
  EXPECT_EQ(stops, 3);
  EXPECT_EQ(actions, 3);
  // Three clicks go from 3 to 0, and the other two stay there. The five presses bring the stops
  // from 3 to 8.
  for (int i = 0; i < 5; ++i) click(27, 24);
  EXPECT_EQ(s->intValue(), 0);
  EXPECT_EQ(stops, 8);
  // With wrapping the top leads back to the minimum.
  s->setValueWraps(true);
  s->setDoubleValue(3);
  s->stepUp();
  EXPECT_EQ(s->intValue(), 0);
  // Wrapping applies to steps and not to values set directly: 99 is cut to the maximum of 3 and
  // does not lead round to 0.
  s->setDoubleValue(99);
  EXPECT_EQ(s->intValue(), 3);
}

TEST_F(ControlTest, AnAutorepeatingStepperHeldDownStopsAtItsMaximumAndStopsTrackingOnce) {
  auto* s = add(std::make_unique<kit::Stepper>(Rect(20, 20, 15, 22)));
  s->setMinValue(0);
  s->setMaxValue(3);
  s->setValueWraps(false);
  s->setAutorepeat(true);
  s->setDoubleValue(1);
  int stops = 0, actions = 0;
  s->setStopTrackingHook([&](kit::Stepper&, bool) { ++stops; });
  kit::Application& app = kit::Application::shared();
  // Held through the press and four repeats (two of them against the maximum), then released.
  s->setAction([&](kit::Control&) {
    // The release is posted from within the fifth action. While the button is held, the dispatch
    // below is busy tracking, so the action is where the test gets control to end it.
    if (++actions == 5) app.postEvent(mouse(EventType::LeftMouseUp, *window, 27, 38));
  });
  app.postEvent(mouse(EventType::LeftMouseDown, *window, 27, 38));
  // Returns once the release has been handled, so the counts are final when they are checked.
  app.dispatchQueuedEvents();
  EXPECT_EQ(s->intValue(), 3);
  EXPECT_EQ(actions, 5);
  // However many times the value repeats during the hold, it is one press and tracking stops once.
  EXPECT_EQ(stops, 1);
}

TEST_F(ControlTest, SliderFollowsTheDragAndStopsTrackingOnce) {
  // 216 wide less 8 at each end leaves a bar of 200 for values from 0 to 200, so one point of
  // movement is one unit.
  auto* s = add(std::make_unique<kit::Slider>(Rect(20, 20, 216, 20)));
  s->setMinValue(0);
  s->setMaxValue(200);
  std::vector<double> seen;
  int stops = 0;
  s->setAction([&](kit::Control& c) { seen.push_back(c.doubleValue()); });
  s->setStopTrackingHook([&](kit::Slider&, bool) { ++stops; });
  kit::Application& app = kit::Application::shared();
  // The bar runs from 8 to 208 within the slider (half a knob in from each end).
  app.postEvent(mouse(EventType::LeftMouseDown, *window, 20 + 8 + 50, 30));
  app.postEvent(mouse(EventType::LeftMouseDragged, *window, 20 + 8 + 150, 30));
  // Far past the right end: 400 - 28 = 372 on the bar, which is cut to the maximum of 200.
  app.postEvent(mouse(EventType::LeftMouseDragged, *window, 400, 30));
  app.postEvent(mouse(EventType::LeftMouseUp, *window, 400, 30));
  app.dispatchQueuedEvents();
  ASSERT_FALSE(seen.empty());
  // The press alone already sets a value: x = 78 is 50 along the bar, before any drag has been
  // handled.
  EXPECT_DOUBLE_EQ(seen.front(), 50);
  EXPECT_DOUBLE_EQ(s->doubleValue(), 200);
  EXPECT_EQ(stops, 1);
  // Setting a value by code is held to the range as well, so -4 becomes 0.
  s->setDoubleValue(-4);
  EXPECT_DOUBLE_EQ(s->doubleValue(), 0);
}

// A check box or radio button measures its mark with its margin, then its title; other kinds
// answer their frame.
TEST(ButtonCell, MarkButtonsMeasureMarkAndTitle) {
  struct Case {
    ButtonType type;
    const char* title;
    bool titled;
  };
  const Case cases[] = {{ButtonType::Switch, "", false}, {ButtonType::Radio, "", false},
                        {ButtonType::Switch, "Descreening", true}, {ButtonType::Radio, "Film", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The frame is much larger than any mark, so an answer taken from the frame would fail.
    Button b(Rect(0, 0, 300, 40));
    b.setButtonType(c.type);
    b.setTitle(c.title);
    const fnd::Size size = b.cellSize();
    if (!c.titled) {
      // Without a title there is no gap after the mark either, just the 18 by 18 square.
      EXPECT_EQ(size, fnd::Size(18, 18));
    } else {
      // 18 for the mark, 4 between mark and title, and the title's width rounded up so that its
      // last letter is not cut.
      EXPECT_EQ(size.width, 18 + 4 + std::ceil(b.font().widthOfString(c.title)));
      // The taller of mark and text line decides, so a small font still leaves 18 for the mark.
      EXPECT_EQ(size.height, std::max(18.0, std::ceil(b.font().lineHeight())));
    }
  }
  Button push(Rect(5, 5, 96, 32));
  push.setTitle("Scan");
  // A push button answers the size of its frame, whatever its title would need.
  EXPECT_EQ(push.cellSize(), fnd::Size(96, 32));
}

}  // namespace
