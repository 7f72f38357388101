// When assistive technology is told a control was dimmed or lit: once the change has lasted a
// moment with its window in front, so that a task's end that lights a window's controls again is
// announced before them, and a window that comes in front only between two others (the main
// window between a scan's progress window and its notice) tells nothing of its controls; and a
// pop-up filled again with the same item chosen tells nothing.

#include <gtest/gtest.h>

#include <QAccessible>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "AccessibilityTestSupport.h"
#include "kit/Accessibility.h"
#include "kit/AccessibleChanges.h"
#include "kit/Announcement.h"
#include "kit/Button.h"
#include "kit/PopUpButton.h"

namespace accessible_changes_test {

using accessibility_test::accessibleOf;
using accessibility_test::AccessibilityTest;
using fnd::Rect;

using Told = std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>>;

void pastTheHold() { std::this_thread::sleep_for(kit::AccessibleChanges::kDimmingHold + std::chrono::milliseconds(50)); }

long countOf(const Told& told, QAccessible::Event type, QAccessibleInterface* element) {
  return std::count(told.begin(), told.end(), std::make_pair(type, element));
}

class AccessibleChangesTest : public AccessibilityTest {
 protected:
  kit::Button* button(const char* title, Rect frame) {
    auto* b = add(std::make_unique<kit::Button>(frame));
    b->setTitle(title);
    b->setAction([](kit::Control&) {});
    return b;
  }
  void observe() {
    kit::accessibility::setEventObserver([this](QAccessibleEvent& e) { told.emplace_back(e.type(), e.accessibleInterface()); });
  }
  void TearDown() override {
    kit::accessibility::setEventObserver(nullptr);
    AccessibilityTest::TearDown();
  }
  Told told;
};

// A task's end lights the window's controls and announces itself in the same turn: the
// announcement is told then, the controls once they have stayed lit a moment, each once.
TEST_F(AccessibleChangesTest, ControlsLitAsATaskEndsAreToldAfterItsAnnouncement) {
  kit::Button* crop = button("Crop", Rect(110, 10, 90, 28));
  kit::Button* rotate = button("Rotate", Rect(210, 10, 90, 28));
  window->makeKeyAndOrderFront();
  crop->setEnabled(false);
  rotate->setEnabled(false);
  pastTheHold();
  kit::accessibility::tellChanges();
  observe();
  crop->setEnabled(true);
  rotate->setEnabled(true);
  kit::announce(*window, "The preview is done.");
  kit::accessibility::tellChanges();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().first, QAccessible::ObjectShow) << "the announcement is the last thing told";
  EXPECT_EQ(countOf(told, QAccessible::StateChanged, accessibleOf(crop)), 0) << "told before the hold";
  pastTheHold();
  kit::accessibility::tellChanges();
  kit::accessibility::tellChanges();
  EXPECT_EQ(countOf(told, QAccessible::StateChanged, accessibleOf(crop)), 1);
  EXPECT_EQ(countOf(told, QAccessible::StateChanged, accessibleOf(rotate)), 1);
}

// The controls of the main window, dimmed while a progress window was in front, are not told when
// the main window comes in front for less than a moment before a notice does; once the notice is
// answered and they are lit again, nothing of them is told at all. A dimming that lasts with the
// window in front is told once.
TEST_F(AccessibleChangesTest, AWindowInFrontOnlyBetweenTwoOthersTellsNothingOfItsControls) {
  kit::Button* scan = button("Scan", Rect(10, 10, 90, 28));
  kit::Button* crop = button("Crop", Rect(110, 10, 90, 28));
  window->makeKeyAndOrderFront();
  window->makeFirstResponder(nullptr);
  kit::accessibility::tellChanges();
  observe();
  kit::Window progress(Rect(200, 200, 300, 100), kit::kTitledWindowMask);
  progress.makeKeyAndOrderFront();
  scan->setEnabled(false);
  crop->setEnabled(false);
  pastTheHold();
  kit::accessibility::tellChanges();
  progress.orderOut();
  window->makeKeyAndOrderFront();
  kit::accessibility::tellChanges();
  kit::Window notice(Rect(200, 200, 300, 100), kit::kTitledWindowMask);
  notice.makeKeyAndOrderFront();
  kit::accessibility::tellChanges();
  pastTheHold();
  kit::accessibility::tellChanges();
  EXPECT_EQ(countOf(told, QAccessible::StateChanged, accessibleOf(scan)), 0) << "told while behind the notice";
  notice.orderOut();
  window->makeKeyAndOrderFront();
  scan->setEnabled(true);
  kit::accessibility::tellChanges();
  pastTheHold();
  kit::accessibility::tellChanges();
  EXPECT_EQ(countOf(told, QAccessible::StateChanged, accessibleOf(scan)), 0) << "dimmed and lit again";
  EXPECT_EQ(countOf(told, QAccessible::StateChanged, accessibleOf(crop)), 1) << "still dimmed";
}

// A pop-up whose menu is filled again with the same item chosen (as a window does at a task's
// start) tells a reader that never read it nothing; another item chosen is told.
TEST_F(AccessibleChangesTest, APopUpFilledAgainWithTheSameChoiceTellsNothing) {
  auto* popup = add(std::make_unique<kit::PopUpButton>(Rect(10, 10, 150, 26)));
  popup->addItemsWithTitles({"Flatbed", "Film"});
  popup->selectItemAtIndex(0);
  window->makeKeyAndOrderFront();
  kit::accessibility::tellChanges();
  observe();
  popup->removeAllItems();
  popup->addItemsWithTitles({"Flatbed", "Film"});
  popup->selectItemAtIndex(0);
  kit::accessibility::tellChanges();
  EXPECT_EQ(countOf(told, QAccessible::ValueChanged, accessibleOf(popup)), 0);
  popup->selectItemAtIndex(1);
  kit::accessibility::tellChanges();
  EXPECT_EQ(countOf(told, QAccessible::ValueChanged, accessibleOf(popup)), 1);
}

}  // namespace accessible_changes_test
