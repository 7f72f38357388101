// A press always ends: on its release wherever it lands, when the button is found up with no
// release, on a key or a new press, when the window loses the keyboard, after a bound; and the
// key typed next is delivered.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "foundation/RunLoop.h"
#include "kit/Button.h"
#include "kit/MouseTracking.h"
#include "kit/Slider.h"
#include "kit/Stepper.h"

namespace {

using fnd::Point;
using fnd::Rect;
using kit::Application;
using kit::EventType;
using kit::MouseTracking;
using kit::Window;
using kittest::key;
using kittest::mouse;

class MouseTrackingTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    log.clear();
    other = std::make_unique<Window>(Rect(500, 100, 200, 100), kit::kTitledWindowMask);
    otherReader = kittest::addToContent(*other, std::make_unique<kittest::Recorder>(Rect(0, 0, 200, 100), &log, "o"));
    otherReader->firstResponder = true;
    other->makeFirstResponder(otherReader);
    other->orderFront();
    window = std::make_unique<Window>(Rect(100, 100, 300, 200), kit::kTitledWindowMask);
    reader = kittest::addToContent(*window, std::make_unique<kittest::Recorder>(Rect(200, 20, 60, 30), &log, "r"));
    reader->firstResponder = true;
    window->makeFirstResponder(reader);
    window->makeKeyAndOrderFront();
  }
  void TearDown() override {
    MouseTracking::setPointerProbe(nullptr);
    MouseTracking::setIdleBound(0);
    window.reset();
    other.reset();
    KitTest::TearDown();
  }
  // What the window system says of the pointer from now on: the button up at `at`.
  static void buttonFoundUpAt(Point at) {
    MouseTracking::setPointerProbe([at](Window&) { return MouseTracking::PointerState{false, at}; });
  }
  // Runs `during` inside the press's tracking, once it waits.
  static void whileTracking(std::function<void()> during) {
    if (during) fnd::RunLoop::main().perform(std::move(during), fnd::RunLoopMode::EventTracking);
  }
  // Presses at `at`, lets the press end as it will, then types "x": it must reach a key window.
  void pressThenType(Point at) {
    Application& app = Application::shared();
    app.postEvent(mouse(EventType::LeftMouseDown, *window, at.x, at.y));
    app.dispatchQueuedEvents();
    app.postEvent(key(*Application::shared().keyWindow(), "x"));
    app.dispatchQueuedEvents();
  }

 public:  // the cases' steps reach the windows
  std::vector<std::string> log;
  std::unique_ptr<Window> window;
  std::unique_ptr<Window> other;
  kittest::Recorder* reader = nullptr;
  kittest::Recorder* otherReader = nullptr;
};

TEST_F(MouseTrackingTest, APressOnAButtonEndsHoweverItsReleaseGoesAndTheNextKeyIsDelivered) {
  Application& app = Application::shared();
  struct Case {
    const char* what;
    std::function<void(MouseTrackingTest&)> during;
    int actions;
    std::vector<std::string> keys;  // what the readers got, in order
  };
  const Case cases[] = {
      {"the release never comes; the button is found up over the button",
       [](MouseTrackingTest&) { buttonFoundUpAt({50, 35}); }, 1, {"r:key x"}},
      {"the release never comes; the button is found up away from it",
       [](MouseTrackingTest&) { buttonFoundUpAt({250, 150}); }, 0, {"r:key x"}},
      {"the release never comes and nothing can say where the button is",
       [](MouseTrackingTest&) { MouseTracking::setIdleBound(0.2); }, 0, {"r:key x"}},
      {"the release lands in another window",
       [](MouseTrackingTest& t) {
         Application::shared().postEvent(mouse(EventType::LeftMouseUp, *t.other, 20, 20));
       },
       0, {"r:key x"}},
      {"a key comes before the release",
       [](MouseTrackingTest& t) { Application::shared().postEvent(key(*t.window, "k")); }, 0, {"r:key k", "r:key x"}},
      {"a new press comes before the release",
       [](MouseTrackingTest& t) {
         Application::shared().postEvent(mouse(EventType::LeftMouseDown, *t.window, 210, 30));
         Application::shared().postEvent(mouse(EventType::LeftMouseUp, *t.window, 210, 30));
       },
       0, {"r:down", "r:mouseUp", "r:key x"}},
      {"the window loses the keyboard, and the release comes after",
       [](MouseTrackingTest& t) {
         t.other->makeKeyAndOrderFront();
         Application::shared().postEvent(mouse(EventType::LeftMouseUp, *t.window, 50, 35));
       },
       0, {"o:key x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto* button = kittest::addToContent(*window, std::make_unique<kit::Button>(Rect(20, 20, 100, 30)));
    int actions = 0;
    button->setAction([&](kit::Control&) { ++actions; });
    whileTracking([this, &c] { c.during(*this); });
    pressThenType({50, 35});
    EXPECT_EQ(actions, c.actions);
    EXPECT_FALSE(button->isHighlighted());
    std::vector<std::string> keys;
    for (const std::string& s : log)
      if (s.find(":key") != std::string::npos || s == "r:down" || s == "r:mouseUp") keys.push_back(s);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(app.queuedEventCount(), 0u);
    TearDown();
  }
}

// Check boxes, sliders and steppers, the held-down stepper among them, end the same way: their
// release found lost counts where the pointer is.
TEST_F(MouseTrackingTest, EveryControlKindEndsItsPressWhenTheButtonIsFoundUp) {
  auto* box = kittest::addToContent(*window, std::make_unique<kit::Button>(Rect(20, 20, 100, 20)));
  box->setButtonType(kit::ButtonType::Switch);
  auto* slider = kittest::addToContent(*window, std::make_unique<kit::Slider>(Rect(20, 60, 216, 20)));
  slider->setMinValue(0);
  slider->setMaxValue(200);
  int sliderStops = 0;
  bool sliderUp = false;
  slider->setStopTrackingHook([&](kit::Slider&, bool up) {
    ++sliderStops;
    sliderUp = up;
  });
  auto* stepper = kittest::addToContent(*window, std::make_unique<kit::Stepper>(Rect(20, 100, 15, 22)));
  stepper->setMinValue(0);
  stepper->setMaxValue(100);
  stepper->setAutorepeat(true);
  int stepperStops = 0;
  stepper->setStopTrackingHook([&](kit::Stepper&, bool) { ++stepperStops; });

  buttonFoundUpAt({30, 30});
  pressThenType({30, 30});
  EXPECT_EQ(box->state(), kit::kOnState);

  // Pressed at 50 along the bar, the button found up at 150: the knob follows to the release.
  buttonFoundUpAt({20 + 8 + 150, 70});
  pressThenType({20 + 8 + 50, 70});
  EXPECT_EQ(sliderStops, 1);
  EXPECT_TRUE(sliderUp);
  EXPECT_DOUBLE_EQ(slider->doubleValue(), 150);

  buttonFoundUpAt({27, 118});
  pressThenType({27, 118});
  EXPECT_EQ(stepperStops, 1);
  EXPECT_GE(stepper->intValue(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"r:key x", "r:key x", "r:key x"}));
}

}  // namespace
