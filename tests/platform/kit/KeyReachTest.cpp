// Keys go through the gate a press goes through: a focused control under a view laid over it (a
// busy window's overlay) keeps the focus, but no key acts on it (Space, the arrows, typing, Return
// in it, its key equivalent, Return or Escape for it as the window's default or cancel button);
// Tab still moves the focus; a control nothing covers acts as before.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "kit/Button.h"
#include "kit/TabView.h"
#include "kit/TabViewItem.h"
#include "kit/TableView.h"
#include "kit/TextField.h"

namespace {

using fnd::Rect;
using kit::View;
using Log = std::vector<std::string>;

class KeyReachTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    window = std::make_unique<kit::Window>(Rect(100, 100, 500, 400), kit::kTitledWindowMask);
    auto button = [&](Rect frame, const char* title) {
      auto* b = kittest::addToContent(*window, std::make_unique<kit::Button>(frame));
      b->setTitle(title);
      b->setAction([this, title](kit::Control&) { log.push_back(title); });
      return b;
    };
    scan = button(Rect(10, 10, 90, 28), "Scan");
    preview = button(Rect(200, 10, 90, 28), "Preview");
    preview->setKeyEquivalent("p");
    cancel = button(Rect(300, 10, 90, 28), "Cancel");
    window->setCancelButton(cancel);
    ok = button(Rect(400, 10, 90, 28), "OK");
    window->setDefaultButton(ok);
    table = kittest::addToContent(*window, std::make_unique<kit::TableView>(Rect(10, 100, 200, 100)));
    table->addTableColumn(kit::TableColumn{"name", "Name"});
    table->setDataSource(&rows);
    table->reloadData();
    field = kittest::addToContent(*window, std::make_unique<kit::TextField>(Rect(250, 120, 150, 24)));
    field->setAction([this](kit::Control&) { log.push_back("field:" + field->stringValue()); });
    tabs = kittest::addToContent(*window, std::make_unique<kit::TabView>(Rect(10, 250, 300, 100)));
    for (const char* name : {"Basic Mode", "Advanced Mode"}) {
      auto item = std::make_unique<kit::TabViewItem>(name);
      item->setLabel(name);
      tabs->addTabViewItem(std::move(item));
    }
    window->makeKeyAndOrderFront();
  }
  void TearDown() override {
    window.reset();
    KitTest::TearDown();
  }
  // Back to how the window opened, with the keyboard on `focus` (the window itself when null).
  void startOn(View* focus) {
    tabs->selectTabViewItemAtIndex(0);
    table->selectRow(0, false);
    field->setStringValue("");
    // As Tab gives it: a button takes the keyboard, though a click leaves it where it was.
    ASSERT_TRUE(focus ? window->makeFirstResponderShowingFocus(focus) : window->makeFirstResponder(nullptr));
    log.clear();
  }
  // The key pressed where Qt delivers it: the focused editor, else the window's widget.
  void press(Qt::Key key, const QString& text) {
    QWidget* target = window->nativeWidget();
    if (auto* f = dynamic_cast<kit::TextField*>(window->firstResponder()); f && f->lineEdit()) target = f->lineEdit();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  }
  // What a key may have changed, in one line.
  std::string state() {
    std::string s = "tab " + std::to_string(tabs->indexOfSelectedTabViewItem()) + ", row " +
                    std::to_string(table->selectedRow()) + ", field '" + field->stringValue() + "'";
    for (const std::string& l : log) s += ", " + l;
    return s;
  }
  View* overlay(const Rect& over) { return window->contentView()->addSubview(std::make_unique<View>(over)); }

  struct Case {
    const char* what;
    View* focus;  // null: the window itself
    Qt::Key key;
    QString text;
    std::string acted;  // state() once the key acted
  };
  std::vector<Case> cases() {
    const std::string still = "tab 0, row 0, field ''";
    return {
        {"Space on a focused button", scan, Qt::Key_Space, " ", still + ", Scan"},
        {"Right on the focused tabs", tabs, Qt::Key_Right, {}, "tab 1, row 0, field ''"},
        {"Down in a focused list", table, Qt::Key_Down, {}, "tab 0, row 1, field ''"},
        {"typing in a focused field", field, Qt::Key_X, "x", "tab 0, row 0, field 'x'"},
        {"Return in a focused field", field, Qt::Key_Return, "\r", still + ", field:, OK"},
        {"Return for the default button", nullptr, Qt::Key_Return, "\r", still + ", OK"},
        {"a button's key equivalent", scan, Qt::Key_P, "p", still + ", Preview"},
        {"Escape for the window's cancel button", table, Qt::Key_Escape, "\x1b", "tab 0, row 0, field '', Cancel"},
    };
  }

  Log log;
  kittest::ThreeRows rows;
  std::unique_ptr<kit::Window> window;
  kit::Button* scan = nullptr;
  kit::Button* preview = nullptr;
  kit::Button* cancel = nullptr;
  kit::Button* ok = nullptr;
  kit::TableView* table = nullptr;
  kit::TextField* field = nullptr;
  kit::TabView* tabs = nullptr;
};

TEST_F(KeyReachTest, NoKeyActsOnAControlAnOverlayCoversAndEachActsOnceItIsGone) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    startOn(c.focus);
    const std::string before = state();
    View* over = overlay(window->contentView()->bounds());
    press(c.key, c.text);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(window->firstResponder(), c.focus ? static_cast<kit::Responder*>(c.focus) : window.get());
    over->removeFromSuperview();
    press(c.key, c.text);
    EXPECT_EQ(state(), c.acted);
  }
}

TEST_F(KeyReachTest, AnOverlayOverPartOfTheWindowHoldsOnlyTheKeysOfWhatItCovers) {
  // Over the tabs only, as over a window's upper half: the buttons below still act.
  overlay(Rect(0, 240, 500, 160));
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    startOn(c.focus);
    const std::string before = state();
    press(c.key, c.text);
    EXPECT_EQ(state(), c.focus == tabs ? before : c.acted);
  }
}

TEST_F(KeyReachTest, TabStillMovesTheFocusUnderAnOverlay) {
  startOn(scan);
  overlay(window->contentView()->bounds());
  press(Qt::Key_Tab, "\t");
  EXPECT_NE(window->firstResponder(), scan);
  EXPECT_NE(window->firstResponder(), window.get());
  EXPECT_EQ(state(), "tab 0, row 0, field ''");
}

}  // namespace
