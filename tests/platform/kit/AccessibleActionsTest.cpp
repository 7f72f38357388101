// What assistive technology does to kit's controls through Qt's accessibility: the actions it
// asks for, the text it sets in a field's editor, the values it sets, and the focus it gives,
// each taken as the user's own input once the request has been answered.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccessibilityTestSupport.h"
#include "KitTestSupport.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Slider.h"
#include "kit/Stepper.h"
#include "kit/TextField.h"

namespace accessibility_test {

using fnd::Rect;

// Each request goes through the interface Qt hands to assistive technology, then one turn of the
// run loop lets it act. Checking before and after that turn separates asking from acting.
TEST_F(AccessibilityTest, ActionsAskedForActOnceTheRequestIsAnswered) {
  int presses = 0;
  auto* button = add(std::make_unique<kit::Button>(Rect(10, 10, 90, 28)));
  button->setTitle("Scan");
  button->setAction([&](kit::Control&) { ++presses; });
  auto* slider = add(std::make_unique<kit::Slider>(Rect(10, 50, 200, 24)));
  slider->setMaxValue(100);
  slider->setDoubleValue(50);
  window->makeKeyAndOrderFront();
  // The press and the increase are both asked for before the loop turns, so the single turn below
  // has to carry out the two of them.
  accessibleOf(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  accessibleOf(slider)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  // Still zero here: doAction has returned, but the button's action must not run inside the
  // request.
  EXPECT_EQ(presses, 0);
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_EQ(presses, 1);
  // One increase takes the slider from 50 to 55 on a scale whose maximum is 100.
  EXPECT_DOUBLE_EQ(slider->doubleValue(), 55);
  // An absolute value takes the same deferred path as the step: 55 becomes 20 after one more turn.
  accessibleOf(slider)->valueInterface()->setCurrentValue(20.0);
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_DOUBLE_EQ(slider->doubleValue(), 20);
  // SetFocus (AT-SPI's grabFocus) gives the keyboard to a button too, which a click does not.
  window->makeFirstResponder(nullptr);
  // Precondition for what follows: the button declines to be first responder in the ordinary way,
  // and the responder was just cleared, so the focus seen below can only come from the focus
  // action.
  ASSERT_FALSE(button->acceptsFirstResponder());
  accessibleOf(button)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_EQ(window->firstResponder(), button);
  EXPECT_EQ(window->keyboardFocusView(), button);
  EXPECT_TRUE(accessibleOf(button)->state().focused);
}

// Records what a field asks and tells its delegate, as an owner that takes a value only when
// editing ends would see it.
class EditLog : public kit::TextFieldDelegate {
 public:
  // Answer given when the field asks whether editing may begin. The question itself is not logged,
  // so a refused edit leaves the log empty.
  bool allowBegin = true;
  // Calls in the order they arrive, each with the field's text at that moment, such as "change
  // srtest" and then "end srtest". Comparing the whole vector checks order and count together.
  std::vector<std::string> said;
  bool controlTextShouldBeginEditing(kit::TextField&) override { return allowBegin; }
  void controlTextDidBeginEditing(kit::TextField& f) override { said.push_back("begin"); (void)f; }
  void controlTextDidChange(kit::TextField& f) override { said.push_back("change " + f.stringValue()); }
  void controlTextDidEndEditing(kit::TextField& f) override { said.push_back("end " + f.stringValue()); }
};

// One way of changing text through accessibility. The edit receives the interface of the field's
// inner editor, and expected is the field's whole text afterwards, starting from "IMG".
struct TextEdit {
  const char* what;
  std::function<void(QAccessibleInterface&)> edit;
  std::string expected;
};

TEST_F(AccessibilityTest, TextSetThroughEditableTextIsTheUsersEditAndIsTakenWhenItEnds) {
  // Offsets count characters from 0 and the end offset is excluded: deleting 1 to 3 from "IMG"
  // removes "M" and "G" and leaves "I", while inserting "sr" at 0 gives "srIMG".
  const std::vector<TextEdit> edits = {
      {"the whole text (setTextContents)",
       [](QAccessibleInterface& e) {
         // The end offset is read from the editor, so the replacement covers the whole text
         // whatever its length.
         e.editableTextInterface()->replaceText(0, e.textInterface()->characterCount(), "srtest");
       },
       "srtest"},
      {"inserted at the start", [](QAccessibleInterface& e) { e.editableTextInterface()->insertText(0, "sr"); }, "srIMG"},
      {"part deleted", [](QAccessibleInterface& e) { e.editableTextInterface()->deleteText(1, 3); }, "I"},
      {"as its value", [](QAccessibleInterface& e) { e.setText(QAccessible::Value, "scan"); }, "scan"},
  };
  for (const TextEdit& c : edits) {
    SCOPED_TRACE(c.what);
    // Every case gets a new field at the same place, removed again at the end of the pass, so no
    // case sees the text or editing state of the one before.
    auto* field = add(std::make_unique<kit::TextField>(Rect(100, 298, 200, 24)));
    field->setStringValue("IMG");
    EditLog log;
    field->setDelegate(&log);
    // With this set the action fires when editing ends, which makes the taken list a record of the
    // values an owner would accept.
    field->setSendsActionOnEndEditing(true);
    std::vector<std::string> taken;
    field->setAction([&](kit::Control& f) { taken.push_back(f.stringValue()); });
    window->makeKeyAndOrderFront();
    // The interface asked for is that of the Qt line edit inside the field, not of the field's own
    // native widget, which is what accessibleOf would return.
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->lineEdit());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->editableTextInterface(), nullptr);
    c.edit(*editor);
    // The text is there at once; the end of editing (and whatever the field's owner checks and
    // says then) only once the request has been answered.
    EXPECT_EQ(field->stringValue(), c.expected);
    // Reading the value back through accessibility must agree with the field, so both sides see
    // the edit before the loop turns.
    EXPECT_EQ(editor->text(QAccessible::Value).toStdString(), c.expected);
    EXPECT_EQ(log.said, (std::vector<std::string>{"begin", "change " + c.expected}));
    EXPECT_TRUE(taken.empty());
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
    EXPECT_EQ(log.said, (std::vector<std::string>{"begin", "change " + c.expected, "end " + c.expected}));
    EXPECT_EQ(taken, std::vector<std::string>{c.expected});
    EXPECT_FALSE(field->isEditing());
    // The log is local to this pass, so the field lets go of it before being removed and before
    // the log is destroyed.
    field->setDelegate(nullptr);
    field->removeFromSuperview();
  }
}

TEST_F(AccessibilityTest, TextsSetInARowEndEditingOnceAndAWindowUnderAModalRunTakesNone) {
  auto* field = add(std::make_unique<kit::TextField>(Rect(100, 298, 200, 24)));
  field->setSendsActionOnEndEditing(true);
  std::vector<std::string> taken;
  field->setAction([&](kit::Control& f) { taken.push_back(f.stringValue()); });
  window->makeKeyAndOrderFront();
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->lineEdit());
  // Emptying the field and inserting text are two separate requests within one turn. If each ended
  // editing by itself, the list would hold an empty string before "scan".
  editor->editableTextInterface()->deleteText(0, editor->textInterface()->characterCount());
  editor->editableTextInterface()->insertText(0, "scan");
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_EQ(taken, std::vector<std::string>{"scan"});

  // Under another window's modal run the field takes no text and its window's buttons no press,
  // as neither takes the keys or the mouse then.
  int presses = 0;
  auto* button = add(std::make_unique<kit::Button>(Rect(10, 10, 90, 28)));
  button->setAction([&](kit::Control&) { ++presses; });
  kit::Window box(Rect(150, 150, 200, 100), kit::kTitledWindowMask);
  // The callback has to be registered before the modal run starts, because runModalForWindow
  // returns only after the run is stopped, which the callback does itself.
  kit::Application::shared().onNextModalWindow([&](kit::Window&) {
    editor->editableTextInterface()->replaceText(0, 4, "other");
    EXPECT_EQ(field->stringValue(), "scan");
    EXPECT_EQ(field->lineEdit()->text().toStdString(), "scan");
    accessibleOf(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The loop is turned in the modal mode, the one in use during the run, so a press that had
    // been accepted would have its chance to show.
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::ModalPanel, 0);
    EXPECT_EQ(presses, 0);
    kit::Application::shared().stopModal();
  });
  kit::Application::shared().runModalForWindow(box);
  EXPECT_EQ(taken, std::vector<std::string>{"scan"});
  accessibleOf(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  // Exactly one: the button works again after the modal run, and the press asked for during it was
  // dropped, not kept for later.
  EXPECT_EQ(presses, 1);
}

TEST_F(AccessibilityTest, TextSetThroughEditableTextThatTheFieldRefusesLeavesItAsItWas) {
  auto* field = add(std::make_unique<kit::TextField>(Rect(100, 298, 200, 24)));
  field->setStringValue("IMG");
  EditLog log;
  // Refusing at the begin question stops the edit before the delegate hears of any change.
  log.allowBegin = false;
  field->setDelegate(&log);
  int actions = 0;
  field->setAction([&](kit::Control&) { ++actions; });
  window->makeKeyAndOrderFront();
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->lineEdit());
  editor->editableTextInterface()->replaceText(0, 3, "srtest");
  EXPECT_EQ(field->stringValue(), "IMG");
  // The field's value and the Qt editor's text are checked separately, since the two could differ
  // if only one were put back.
  EXPECT_EQ(field->lineEdit()->text().toStdString(), "IMG");
  EXPECT_TRUE(log.said.empty());
  EXPECT_EQ(actions, 0);
  field->setDelegate(nullptr);
}

TEST_F(AccessibilityTest, TypingStaysTheEditorsOwnAndEndsOnlyWhenTheFieldIsLeft) {
  auto* field = add(std::make_unique<kit::TextField>(Rect(100, 298, 200, 24)));
  EditLog log;
  field->setDelegate(&log);
  window->makeKeyAndOrderFront();
  window->makeFirstResponder(field);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // sendEvent delivers the key before it returns and does not take ownership, so the event can
  // live on the stack and the results can be checked at once.
  QApplication::sendEvent(field->lineEdit(), &key);
  EXPECT_EQ(field->stringValue(), "a");
  EXPECT_EQ(log.said, (std::vector<std::string>{"begin", "change a"}));
  EXPECT_TRUE(field->isEditing());
  // Editing is still open and the field lives until the window is torn down, after the local log
  // is gone, so the delegate must be cleared here.
  field->setDelegate(nullptr);
}

TEST_F(AccessibilityTest, ValueSetThroughAccessibilityIsAPressThatEnds) {
  auto* stepper = add(std::make_unique<kit::Stepper>(Rect(10, 10, 19, 27)));
  stepper->setMaxValue(10);
  std::vector<std::string> said;
  stepper->setAction([&](kit::Control& c) { said.push_back("action " + std::to_string(static_cast<int>(c.doubleValue()))); });
  stepper->setStopTrackingHook([&](kit::Stepper& s, bool up) {
    // The flag tells a finished press ("up") from one still held. Logging it beside the action
    // shows the order: the action with the new value first, then the release.
    said.push_back(std::string(up ? "up " : "held ") + std::to_string(static_cast<int>(s.doubleValue())));
  });
  auto* slider = add(std::make_unique<kit::Slider>(Rect(10, 50, 200, 24)));
  slider->setMaxValue(100);
  int slid = 0;
  slider->setStopTrackingHook([&](kit::Slider& s, bool) { slid = static_cast<int>(s.doubleValue()); });
  window->makeKeyAndOrderFront();
  accessibleOf(stepper)->valueInterface()->setCurrentValue(4.0);
  accessibleOf(slider)->valueInterface()->setCurrentValue(30.0);
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  // A value of 4 set once gives one action and one release, with no "held" entry in between.
  EXPECT_EQ(said, (std::vector<std::string>{"action 4", "up 4"}));
  EXPECT_EQ(slid, 30);
  // Beyond its range: held at the end, as the arrows hold it.
  accessibleOf(stepper)->valueInterface()->setCurrentValue(40.0);
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  // 40 asked for with a maximum of 10 gives 10.
  EXPECT_DOUBLE_EQ(stepper->doubleValue(), 10);
}

TEST_F(AccessibilityTest, FocusGivenToAFieldsEditorGivesTheFieldTheKeyboard) {
  // Window coordinates grow upwards: the field after it in reading order is the lower one.
  auto* before = add(std::make_unique<kit::TextField>(Rect(100, 330, 200, 24)));
  auto* field = add(std::make_unique<kit::TextField>(Rect(100, 298, 200, 24)));
  auto* after = add(std::make_unique<kit::TextField>(Rect(100, 266, 200, 24)));
  window->makeKeyAndOrderFront();
  // A screen reader acts in the window the user is in: Qt's active one.
  QWidget* top = field->lineEdit()->window();
  top->activateWindow();
  // Activation is granted by the window system some time later, so events are processed in up to
  // 100 rounds of at most 10 ms each, about a second in all, before the assertion gives up.
  for (int i = 0; i < 100 && !top->isActiveWindow(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(top->isActiveWindow());
  // Focus starts on another field, so finding it on the middle one later proves that the action
  // moved it.
  window->makeFirstResponderShowingFocus(before);
  ASSERT_EQ(window->firstResponder(), before);
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->lineEdit());
  ASSERT_TRUE(editor->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
  editor->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_EQ(window->firstResponder(), field);
  EXPECT_EQ(window->keyboardFocusView(), field);
  // The keyboard goes on from there.
  window->selectNextKeyView();
  // Moving on from the field at height 298 reaches the one at 266, which shows that the key order
  // continues from the newly focused field and not from the first one.
  EXPECT_EQ(window->firstResponder(), after);
}

}  // namespace accessibility_test
