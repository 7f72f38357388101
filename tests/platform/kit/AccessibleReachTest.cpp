// What assistive technology may do goes through the gate a person's press goes through: where a
// press would not reach a control (a busy window's overlay over it, a modal run of another
// window, a window that takes no input, a hook that drops the press, the control disabled) its
// actions are refused and it reads as dimmed; where one would, it acts as a press.

#include <gtest/gtest.h>

#include <QAccessible>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccessibilityTestSupport.h"
#include "KitTestSupport.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/TabView.h"
#include "kit/TabViewItem.h"
#include "kit/TableView.h"

namespace accessibility_test {

using fnd::Rect;

// A window that says when it takes no input, as one busy with its own work or closing does.
class BusyWindow : public kit::Window {
 public:
  using kit::Window::Window;
  bool busy = false;
  bool acceptsUserInput() const override { return !busy; }
};

class AccessibleReach : public AccessibilityTest {
 protected:
  void SetUp() override {
    AccessibilityTest::SetUp();
    auto busyWindow = std::make_unique<BusyWindow>(Rect(100, 100, 500, 400), kit::kTitledWindowMask);
    busyWindow->setTitle("Scanner");
    busy = busyWindow.get();
    window = std::move(busyWindow);
    button = add(std::make_unique<kit::Button>(Rect(10, 10, 90, 28)));
    button->setTitle("Scan");
    button->setAction([this](kit::Control&) { ++presses; });
    tabs = add(std::make_unique<kit::TabView>(Rect(10, 250, 300, 100)));
    for (const char* name : {"Basic Mode", "Advanced Mode"}) {
      auto item = std::make_unique<kit::TabViewItem>(name);
      item->setLabel(name);
      tabs->addTabViewItem(std::move(item));
    }
    tabs->selectTabViewItemAtIndex(0);
    list = add(std::make_unique<kit::TableView>(Rect(10, 100, 300, 100)));
    list->addTableColumn(kit::TableColumn{"name", "Name"});
    list->setHasHeader(false);
    list->setAllowsEmptySelection(false);
    list->setDataSource(&rows);
    list->reloadData();
    list->selectRow(0, false);
    window->makeKeyAndOrderFront();
  }
  void TearDown() override {
    // The rows are the fixture's: the list goes first.
    window.reset();
    AccessibilityTest::TearDown();
  }

  QAccessibleInterface* advancedTab() { return accessibleOf(tabs)->child(1); }
  QAccessibleTableInterface* rowsOfList() { return accessibleOf(list)->tableInterface(); }
  // Every way a reader acts here, then the loop's turn that runs what it asked for.
  void actAsAReader() {
    accessibleOf(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    advancedTab()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    rowsOfList()->selectRow(1);
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  }

  BusyWindow* busy = nullptr;
  kit::Button* button = nullptr;
  kit::TabView* tabs = nullptr;
  kit::TableView* list = nullptr;
  int presses = 0;
};

struct Obstacle {
  const char* what;
  // Puts the obstacle in place; answers what takes it away.
  std::function<std::function<void()>()> place;
};

TEST_F(AccessibleReach, WhereAPressWouldNotReachAControlAReaderCannotActOnItAndReadsItDimmed) {
  const std::vector<Obstacle> obstacles = {
      {"an overlay over the whole window, as a busy window lays",
       [this] {
         kit::View* over = window->contentView()->addSubview(std::make_unique<kit::View>(window->contentView()->bounds()));
         return std::function<void()>([over] { over->removeFromSuperview(); });
       }},
      {"the window busy with its own work",
       [this] {
         busy->busy = true;
         return std::function<void()>([this] { busy->busy = false; });
       }},
      {"a modal run of another window",
       [] {
         auto box = std::make_shared<kit::Window>(Rect(150, 150, 200, 100), kit::kTitledWindowMask);
         kit::ModalSession* session = kit::Application::shared().beginModalSession(*box);
         return std::function<void()>([box, session] { kit::Application::shared().endModalSession(session); });
       }},
      {"the window's hook drops the press",
       [this] {
         window->setEventHook([](const kit::Event&) { return kit::EventHookResult::Drop; });
         return std::function<void()>([this] { window->setEventHook(nullptr); });
       }},
  };
  for (const Obstacle& o : obstacles) {
    SCOPED_TRACE(o.what);
    const std::function<void()> takeAway = o.place();
    for (QAccessibleInterface* control : {accessibleOf(button), advancedTab(), accessibleOf(list)->child(1)}) {
      SCOPED_TRACE(control->text(QAccessible::Name).toStdString());
      EXPECT_TRUE(control->state().disabled);
      EXPECT_FALSE(control->state().focusable);
      EXPECT_EQ(control->actionInterface()->actionNames(), QStringList());
    }
    EXPECT_FALSE(rowsOfList()->selectRow(1));
    actAsAReader();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 0);
    EXPECT_EQ(list->selectedRow(), 0);
    // Pressed once the obstacle went, nothing acts: what was refused is not done later.
    takeAway();
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 0);
  }
  // With nothing in the way each acts as a press.
  for (QAccessibleInterface* control : {accessibleOf(button), advancedTab(), accessibleOf(list)->child(1)}) {
    EXPECT_FALSE(control->state().disabled);
    EXPECT_TRUE(control->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  }
  actAsAReader();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 1);
  EXPECT_EQ(list->selectedRow(), 1);
}

TEST_F(AccessibleReach, AnOverlayOverPartOfTheWindowDimsOnlyWhatItCovers) {
  // Over the tabs only: the button beside them stays a person's to press.
  kit::View* over = window->contentView()->addSubview(std::make_unique<kit::View>(Rect(0, 240, 500, 160)));
  EXPECT_TRUE(advancedTab()->state().disabled);
  EXPECT_FALSE(accessibleOf(button)->state().disabled);
  actAsAReader();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 0);
  over->removeFromSuperview();
}

TEST_F(AccessibleReach, AListsRowsAreChosenAsAPressChoosesThem) {
  std::vector<int> chosen;
  list->setAction([&](kit::Control&) { chosen.push_back(list->selectedRow()); });
  QAccessibleTableInterface* rowsRead = rowsOfList();
  ASSERT_NE(rowsRead, nullptr);
  EXPECT_EQ(rowsRead->rowCount(), 2);
  EXPECT_EQ(rowsRead->columnCount(), 1);
  EXPECT_EQ(rowsRead->selectedRows(), QList<int>{0});
  EXPECT_EQ(rowsRead->cellAt(1, 0), accessibleOf(list)->child(1));
  EXPECT_EQ(rowsRead->cellAt(1, 0)->tableCellInterface()->rowIndex(), 1);
  EXPECT_FALSE(rowsRead->selectRow(2)) << "no such row";
  ASSERT_TRUE(rowsRead->selectRow(1));
  // Chosen once the request has been answered, as the press it stands for.
  EXPECT_EQ(list->selectedRow(), 0);
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_EQ(list->selectedRow(), 1);
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_EQ(rowsRead->selectedRows(), QList<int>{1});
  EXPECT_TRUE(rowsRead->cellAt(1, 0)->tableCellInterface()->isSelected());
  // A list that must keep a choice keeps its only one.
  EXPECT_FALSE(rowsRead->unselectRow(1));
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  EXPECT_EQ(list->selectedRow(), 1);
}

}  // namespace accessibility_test
