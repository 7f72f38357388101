// The keyboard reaches every control of a window, pressed as Qt keys where Qt delivers them:
// Tab and Shift-Tab in reading order found from the frames (also to controls a click does not
// focus), the focus ring on the control Tab reached, Space pressing it, the arrows in lists,
// pop-ups, tab views and radio groups, Return as the default button and Escape as the cancel, in
// a text field too.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "KitTestSupport.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/KeyViewLoop.h"
#include "kit/Matrix.h"
#include "kit/Menu.h"
#include "kit/PopUpButton.h"
#include "kit/TabView.h"
#include "kit/TabViewItem.h"
#include "kit/TableView.h"
#include "kit/TextField.h"

namespace {

using fnd::Rect;
using kit::Button;
using kit::View;
using Log = std::vector<std::string>;

// A window that notes an Escape nobody claimed.
class CancelWindow : public kit::Window {
 public:
  CancelWindow(const Rect& r, Log* log) : Window(r, kit::kTitledWindowMask), log_(log) {}
  void cancelOperation() override { log_->push_back("cancelOperation"); }

 private:
  Log* log_;
};

// A button a click does not give the focus to (it leaves a field editing), as the program's own.
class ClickKeepsFocusButton : public Button {
 public:
  using Button::Button;
  bool acceptsFirstResponder() const override { return false; }
};

class KeyboardTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    window = std::make_unique<CancelWindow>(Rect(100, 100, 420, 300), &log);
    View* content = window->contentView();
    auto add = [&](auto view) { return static_cast<decltype(view.get())>(content->addSubview(std::move(view))); };
    // Made in no reading order, so that only the frames can give it.
    ok = add(std::make_unique<Button>(Rect(320, 10, 90, 28)));
    ok->setTitle("OK");
    ok->setAction([this](kit::Control&) { log.push_back("ok"); });
    window->setDefaultButton(ok);
    cancel = add(std::make_unique<Button>(Rect(220, 10, 90, 28)));
    cancel->setTitle("Cancel");
    cancel->setKeyEquivalent(std::string(1, kit::keys::kEscape));
    cancel->setAction([this](kit::Control&) { log.push_back("cancel"); });
    table = add(std::make_unique<kit::TableView>(Rect(220, 60, 190, 80)));
    table->addTableColumn(kit::TableColumn{"name", "Name"});
    table->setDataSource(&rows);
    table->reloadData();
    popup = add(std::make_unique<kit::PopUpButton>(Rect(10, 110, 150, 26)));
    popup->addItemsWithTitles({"One", "Two", "Three"});
    quiet = add(std::make_unique<ClickKeepsFocusButton>(Rect(200, 200, 100, 28)));
    quiet->setTitle("Quiet");
    quiet->setAction([this](kit::Control&) { log.push_back("quiet"); });
    check = add(std::make_unique<Button>(Rect(10, 202, 150, 24)));
    check->setButtonType(kit::ButtonType::Switch);
    check->setTitle("Check");
    check->setAction([this](kit::Control&) { log.push_back("check"); });
    field = add(std::make_unique<kit::TextField>(Rect(100, 255, 150, 24)));
    field->setAction([this](kit::Control&) { log.push_back("field:" + field->stringValue()); });
    // No stops: a label, a read-only value (its text may still be selected by a click), a picture
    // with an action, a disabled and a hidden button.
    add(kit::TextField::labelWithString("Name:", Rect(10, 258, 80, 20)));
    auto* value = add(std::make_unique<kit::TextField>(Rect(10, 150, 100, 22)));
    value->setEditable(false);
    value->setStringValue("12.5 MB");
    value->setAction([](kit::Control&) {});
    auto* picture = add(std::make_unique<kit::ImageView>(Rect(300, 250, 40, 40)));
    picture->setAction([](kit::Control&) {});
    auto* disabled = add(std::make_unique<Button>(Rect(10, 60, 90, 28)));
    disabled->setAction([](kit::Control&) {});
    disabled->setEnabled(false);
    auto* hidden = add(std::make_unique<Button>(Rect(110, 60, 90, 28)));
    hidden->setAction([](kit::Control&) {});
    hidden->setHidden(true);
    window->makeKeyAndOrderFront();
    // It opened with the keyboard on its first control; the walks below start from nothing.
    window->makeFirstResponder(nullptr);
  }
  void TearDown() override {
    window.reset();
    KitTest::TearDown();
  }
  // The key pressed where Qt delivers it: the focused editor, else the window's widget.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QWidget* target = window->nativeWidget();
    if (auto* f = dynamic_cast<kit::TextField*>(window->firstResponder())) target = f->lineEdit();
    QString t = text;
    if (t.isEmpty() && key == Qt::Key_Tab) t = QStringLiteral("\t");
    if (t.isEmpty() && key == Qt::Key_Space) t = QStringLiteral(" ");
    if (t.isEmpty() && key == Qt::Key_Escape) t = QStringLiteral("\x1b");
    if (t.isEmpty() && key == Qt::Key_Return) t = QStringLiteral("\r");
    QKeyEvent down(QEvent::KeyPress, key, mods, t);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, t);
    QApplication::sendEvent(target, &up);
  }
  // Tab from nothing focused until v has the focus (at most 20 presses).
  bool tabTo(View* v) {
    window->makeFirstResponder(nullptr);
    for (int i = 0; i < 20 && window->firstResponder() != v; ++i) press(Qt::Key_Tab);
    return window->firstResponder() == v;
  }
  void click(View* v) {
    const Rect b = v->convertRectToView(v->bounds(), nullptr);
    const fnd::Point at{b.midX(), b.midY()};
    kit::Application& app = kit::Application::shared();
    app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseDown, at, 0, window.get()));
    app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseUp, at, 0, window.get()));
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  }
  // The colour of a window pixel, from the bottom-left in points.
  QColor pixel(double x, double y) {
    window->contentView()->displayIfNeeded();
    const QImage shot = window->nativeWidget()->grab().toImage();
    return shot.pixelColor(static_cast<int>(x), static_cast<int>(window->contentRectSize().height - y));
  }
  static bool focusBlue(const QColor& c) { return c.blue() > c.red() + 80; }

  Log log;
  kittest::ThreeRows rows;
  std::unique_ptr<CancelWindow> window;
  Button* ok = nullptr;
  Button* cancel = nullptr;
  Button* check = nullptr;
  Button* quiet = nullptr;
  kit::TableView* table = nullptr;
  kit::PopUpButton* popup = nullptr;
  kit::TextField* field = nullptr;
};

TEST_F(KeyboardTest, TabWalksEveryControlInReadingOrderFromTheFramesAndShiftTabWalksBack) {
  const std::vector<View*> order{field, check, quiet, popup, table, cancel, ok};
  EXPECT_EQ(kit::KeyViewLoop::readingOrder(window->contentView()), order);

  // From nothing focused, round the whole window and back to the start.
  std::vector<View*> seen;
  for (std::size_t i = 0; i <= order.size(); ++i) {
    press(Qt::Key_Tab);
    seen.push_back(dynamic_cast<View*>(window->firstResponder()));
  }
  std::vector<View*> forward = order;
  forward.push_back(field);
  EXPECT_EQ(seen, forward);
  seen.clear();
  for (std::size_t i = 0; i < order.size(); ++i) {
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    seen.push_back(dynamic_cast<View*>(window->firstResponder()));
  }
  EXPECT_EQ(seen, (std::vector<View*>{ok, cancel, table, popup, quiet, check, field}));

  // The button Tab reached is no stop for a click: a click on it leaves a field's focus alone.
  ASSERT_TRUE(window->makeFirstResponder(field));
  click(quiet);
  EXPECT_EQ(window->firstResponder(), field);
  EXPECT_EQ(log, (Log{"quiet"}));
}

TEST_F(KeyboardTest, AWindowOpensWithTheKeyboardOnItsFirstControlAnAlertOnItsDefaultButton) {
  field->setStringValue("Mine");
  struct Case {
    const char* what;
    std::string alertText;
    View* chosen;  // the view the program gave the keyboard before the show, or null
    View* expect;
  };
  for (const Case& c : {Case{"a dialog", "", nullptr, field}, Case{"an alert", "Saved to Pictures.", nullptr, ok},
                        Case{"a view the program chose", "", table, table},
                        Case{"an alert whose view the program chose", "Saved.", table, table}}) {
    SCOPED_TRACE(c.what);
    window->orderOut();
    window->makeFirstResponder(c.chosen);
    window->setAlertText(c.alertText);
    window->makeKeyAndOrderFront();
    EXPECT_EQ(window->firstResponder(), c.expect);
    // Where the keyboard went shows, as after a Tab, and a field's text is ready to be typed over.
    if (!c.chosen) {
      EXPECT_EQ(window->keyboardFocusView(), c.expect);
    }
    if (c.expect == field) {
      EXPECT_EQ(field->lineEdit()->selectedText().toStdString(), "Mine");
    }
  }
  // A window with nothing the keyboard can reach keeps it itself.
  kit::Window empty(Rect(100, 100, 200, 100), kit::kTitledWindowMask);
  empty.contentView()->addSubview(kit::TextField::labelWithString("Nothing to do", Rect(10, 10, 150, 20)));
  empty.makeKeyAndOrderFront();
  EXPECT_EQ(empty.firstResponder(), &empty);
  // Controls that come, or are enabled, after it opened: the first that can takes the keyboard.
  auto* later = static_cast<Button*>(empty.contentView()->addSubview(std::make_unique<Button>(Rect(10, 40, 90, 28))));
  later->setTitle("Scan");
  later->setAction([](kit::Control&) {});
  empty.update();
  EXPECT_EQ(empty.firstResponder(), later);
  // The control that had the keyboard is hidden: it goes to the first that can take it.
  auto* next = static_cast<Button*>(empty.contentView()->addSubview(std::make_unique<Button>(Rect(110, 40, 90, 28))));
  next->setTitle("Close");
  next->setAction([](kit::Control&) {});
  later->setHidden(true);
  empty.update();
  EXPECT_EQ(empty.firstResponder(), next);
  // Opening gives the keyboard to no list's row: nothing typed elsewhere changes.
  window->orderOut();
  field->setEditable(false);
  check->setEnabled(false);
  quiet->setEnabled(false);
  popup->setEnabled(false);
  window->makeFirstResponder(nullptr);
  window->setAlertText("");
  window->makeKeyAndOrderFront();
  EXPECT_EQ(window->firstResponder(), table);
  EXPECT_EQ(table->selectedRow(), -1);
}

TEST_F(KeyboardTest, TabIntoAListSelectsNothingAndKeepsTheRowTheUserChose) {
  // What was typed elsewhere stays: passing the list by Tab changes no selection of it.
  table->setAction([this](kit::Control&) { log.push_back("table"); });
  struct Case {
    const char* what;
    int chosen;  // the row the user chose before, -1 for none
  };
  for (Case c : {Case{"no row chosen", -1}, Case{"the third row chosen", 2}}) {
    SCOPED_TRACE(c.what);
    if (c.chosen >= 0)
      table->selectRow(c.chosen, false);
    else
      table->deselectAll();
    log.clear();
    ASSERT_TRUE(tabTo(table));
    EXPECT_EQ(table->selectedRow(), c.chosen);
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(window->firstResponder(), table);
    EXPECT_EQ(table->selectedRow(), c.chosen);
    EXPECT_EQ(log, Log{});
  }
}

TEST_F(KeyboardTest, QtsFocusChainAndFocusFollowTheReadingOrderWhereNoLinkIsWritten) {
  const std::vector<View*> order{field, check, quiet, popup, table, cancel, ok};
  auto target = [](View* v) {
    QWidget* w = v->nativeWidget();
    while (w->focusProxy()) w = w->focusProxy();
    return w;
  };
  // The next widget in Qt's chain that Qt's own Tab would stop at.
  auto nextTabStop = [](QWidget* w) -> QWidget* {
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
      if (n->focusPolicy() & Qt::TabFocus) return n;
    return nullptr;
  };
  // Set when the window is shown: every control in reading order, round to the first.
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(nextTabStop(target(order[i])), target(order[(i + 1) % order.size()])) << "after stop " << i;
  // Qt's focus goes where Tab takes the first responder, also to a control drawn by kit.
  for (View* v : order) {
    press(Qt::Key_Tab);
    ASSERT_EQ(window->firstResponder(), v);
    EXPECT_EQ(window->nativeWidget()->focusWidget(), target(v));
  }
  // A control moved reads in its new place at the next Tab.
  check->setFrameOrigin(fnd::Point(330, 200));  // right of Quiet, in its row
  window->makeFirstResponder(nullptr);
  EXPECT_EQ(window->nativeWidget()->focusWidget(), window->nativeWidget());
  press(Qt::Key_Tab);
  EXPECT_EQ(nextTabStop(target(quiet)), target(check));
  EXPECT_EQ(nextTabStop(target(field)), target(quiet));
}

TEST_F(KeyboardTest, AnOpenChainOfLinksIsOneRunOfTheOrderAndTabStillReachesEveryControl) {
  // OK, then the check box, written by hand: the run comes where the first of them is read.
  ok->setNextKeyView(check);
  const std::vector<View*> order{field, ok, check, quiet, popup, table, cancel};
  EXPECT_EQ(kit::KeyViewLoop::readingOrder(window->contentView()), order);
  std::vector<View*> seen;
  for (std::size_t i = 0; i < order.size(); ++i) {
    press(Qt::Key_Tab);
    seen.push_back(dynamic_cast<View*>(window->firstResponder()));
  }
  EXPECT_EQ(seen, order);
  press(Qt::Key_Tab);
  EXPECT_EQ(window->firstResponder(), field);
}

TEST_F(KeyboardTest, TheControlTabReachedShowsTheRingAndSpacePressesIt) {
  ASSERT_FALSE(focusBlue(pixel(check->frame().minX() + 1, check->frame().midY())));
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  ASSERT_EQ(window->firstResponder(), check);
  EXPECT_EQ(window->keyboardFocusView(), check);
  EXPECT_TRUE(focusBlue(pixel(check->frame().minX() + 1, check->frame().midY())));
  press(Qt::Key_Space);
  EXPECT_EQ(check->state(), kit::kOnState);
  press(Qt::Key_Tab);
  ASSERT_EQ(window->firstResponder(), quiet);
  EXPECT_FALSE(focusBlue(pixel(check->frame().minX() + 1, check->frame().midY()))) << "the ring moved on";
  EXPECT_TRUE(focusBlue(pixel(quiet->frame().minX() + 1, quiet->frame().midY())));
  press(Qt::Key_Space);
  EXPECT_EQ(log, (Log{"check", "quiet"}));

  // A field shows the ring in its editor; a click moves the focus and the ring goes.
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(window->firstResponder(), field);
  EXPECT_TRUE(focusBlue(pixel(field->frame().minX() + 1, field->frame().midY())));
  click(table);
  EXPECT_EQ(window->firstResponder(), table);
  EXPECT_EQ(window->keyboardFocusView(), nullptr);
  EXPECT_FALSE(focusBlue(pixel(field->frame().minX() + 1, field->frame().midY())));
}

TEST_F(KeyboardTest, AViewTheProgramHandsTheKeyboardShowsTheRingUntilTheFocusMoves) {
  const auto ringAtTable = [&] { return focusBlue(pixel(table->frame().minX() + 1, table->frame().midY())); };
  ASSERT_FALSE(ringAtTable());
  // Given plainly, the focus shows no ring (a click or the program moved it).
  ASSERT_TRUE(window->makeFirstResponder(table));
  EXPECT_EQ(window->keyboardFocusView(), nullptr);
  EXPECT_FALSE(ringAtTable());
  EXPECT_EQ(table->selectedRow(), -1) << "a click picks its own row";
  ASSERT_TRUE(window->makeFirstResponder(nullptr));
  ASSERT_TRUE(window->makeFirstResponderShowingFocus(table));
  EXPECT_EQ(window->firstResponder(), table);
  EXPECT_EQ(window->keyboardFocusView(), table);
  EXPECT_TRUE(ringAtTable());
  // The keyboard reaching a list selects nothing by itself (the user's choice is the user's);
  // the arrows select, and Tab takes the ring on in reading order.
  EXPECT_EQ(table->selectedRow(), -1);
  press(Qt::Key_Down);
  EXPECT_EQ(table->selectedRow(), 0);
  press(Qt::Key_Down);
  EXPECT_EQ(table->selectedRow(), 1);
  press(Qt::Key_Tab);
  EXPECT_EQ(window->firstResponder(), cancel);
  EXPECT_FALSE(ringAtTable());
  // A view of another window is refused and changes nothing.
  kit::Window other(Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  auto* elsewhere = other.contentView()->addSubview(std::make_unique<Button>(Rect(10, 10, 60, 24)));
  EXPECT_FALSE(window->makeFirstResponderShowingFocus(elsewhere));
  EXPECT_EQ(window->firstResponder(), cancel);
}

TEST_F(KeyboardTest, ReturnIsTheDefaultButtonAndEscapeTheCancelAlsoInATextField) {
  struct Case {
    const char* what;
    View* focus;  // null: nothing focused
    Qt::Key key;
    Log expected;
  };
  const std::vector<Case> cases{
      {"Return, nothing focused", nullptr, Qt::Key_Return, {"ok"}},
      {"Return in the field: its value first", field, Qt::Key_Return, {"field:", "ok"}},
      {"Return on a focused button: still the default one", check, Qt::Key_Return, {"ok"}},
      {"Escape, nothing focused", nullptr, Qt::Key_Escape, {"cancel"}},
      {"Escape in the field", field, Qt::Key_Escape, {"cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    window->makeFirstResponder(nullptr);
    if (c.focus) {
      ASSERT_TRUE(tabTo(c.focus));
    }
    press(c.key);
    EXPECT_EQ(log, c.expected);
  }
  // Without a cancel button Escape in a field reaches the window's cancel.
  cancel->setKeyEquivalent("");
  log.clear();
  window->makeFirstResponder(field);
  press(Qt::Key_Escape);
  EXPECT_EQ(log, (Log{"cancelOperation"}));
  // A field that will not end editing keeps Return: the default button waits.
  class Refusing : public kit::TextFieldDelegate {
    bool controlTextShouldEndEditing(kit::TextField&) override { return false; }
  } refusing;
  field->setDelegate(&refusing);
  field->insertText("7");
  log.clear();
  press(Qt::Key_Return);
  EXPECT_EQ(log, Log{});
  field->setDelegate(nullptr);
}

TEST_F(KeyboardTest, EscapeThatNoViewTakesPressesTheCancelOrClosesTheDialogButNeverTheMainWindow) {
  struct Case {
    const char* what;
    unsigned style;
    std::vector<std::string> buttons;
    bool main;
    Log expected;  // "closed" when the window went
  };
  const unsigned closable = kit::kTitledWindowMask | kit::kClosableWindowMask;
  const std::vector<Case> cases{
      {"a question's button that answers Escape", kit::kTitledWindowMask, {"OK", "Abbrechen=esc"}, false, {"Abbrechen=esc"}},
      {"a question's button set as its cancel", kit::kTitledWindowMask, {"OK", "Abbrechen=cancel"}, false, {"Abbrechen=cancel"}},
      {"a button titled Cancel is no cancel by its words", kit::kTitledWindowMask, {"OK", "Cancel"}, false, {}},
      {"a notice's only button", kit::kTitledWindowMask, {"OK"}, false, {"OK"}},
      {"a closable panel without buttons", closable, {}, false, {"closed"}},
      {"two buttons, none a cancel, no close: nothing", kit::kTitledWindowMask, {"Scan", "Stop"}, false, {}},
      {"the main window stays", closable | kit::kResizableWindowMask, {}, true, {}},
  };
  window.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log seen;
    kit::Window w(Rect(100, 100, 300, 120), c.style);
    double x = 10;
    for (const std::string& title : c.buttons) {
      auto* b = kittest::addToContent(w, std::make_unique<Button>(Rect(x, 10, 90, 28)));
      b->setTitle(title);
      b->setAction([&seen, title](kit::Control&) { seen.push_back(title); });
      if (title.ends_with("=esc")) b->setKeyEquivalent(std::string(1, kit::keys::kEscape));
      if (title.ends_with("=cancel")) w.setCancelButton(b);
      x += 100;
    }
    w.makeKeyAndOrderFront();
    if (c.main) w.makeMainWindow();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(w.nativeWidget(), &down);
    if (!w.isVisible()) seen.push_back("closed");
    EXPECT_EQ(seen, c.expected);
    w.orderOut();
  }
}

TEST_F(KeyboardTest, ArrowsMoveInListsPopUpsTabViewsAndRadioGroups) {
  // The list: Down selects the first row, then the next.
  window->makeFirstResponder(table);
  press(Qt::Key_Down);
  EXPECT_EQ(table->selectedRow(), 0);
  press(Qt::Key_Down);
  EXPECT_EQ(table->selectedRow(), 1);
  press(Qt::Key_Up);
  EXPECT_EQ(table->selectedRow(), 0);

  // The pop-up: Down (and Space) open its menu, which then takes the arrows.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Space}) {
    int opened = 0;
    kit::Menu::onNextPopUp([&](kit::Menu&) {
      ++opened;
      return 2;
    });
    ASSERT_TRUE(tabTo(popup));
    popup->selectItemAtIndex(0);
    press(key);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(popup->indexOfSelectedItem(), 2);
  }

  // A tab view: its tabs come before its page's controls, only the shown page's; Right and
  // Left select the neighbouring tab.
  auto tabs = std::make_unique<kit::TabView>(Rect(10, 150, 180, 40));
  kit::TabView* tv = tabs.get();
  std::vector<Button*> pageButtons;
  for (const char* id : {"first", "second"}) {
    auto item = std::make_unique<kit::TabViewItem>(id);
    auto page = std::make_unique<View>(Rect(0, 0, 180, 20));
    auto b = std::make_unique<Button>(Rect(5, 0, 60, 18));
    b->setAction([](kit::Control&) {});
    pageButtons.push_back(b.get());
    page->addSubview(std::move(b));
    item->setView(std::move(page));
    tabs->addTabViewItem(std::move(item));
  }
  window->contentView()->addSubview(std::move(tabs));
  const std::vector<View*> order = kit::KeyViewLoop::readingOrder(window->contentView());
  const auto at = std::find(order.begin(), order.end(), tv);
  ASSERT_NE(at, order.end());
  ASSERT_NE(at + 1, order.end());
  EXPECT_EQ(*(at + 1), pageButtons[0]);
  EXPECT_EQ(std::find(order.begin(), order.end(), pageButtons[1]), order.end());
  ASSERT_TRUE(tabTo(tv));
  press(Qt::Key_Right);
  EXPECT_EQ(tv->indexOfSelectedTabViewItem(), 1);
  press(Qt::Key_Left);
  EXPECT_EQ(tv->indexOfSelectedTabViewItem(), 0);

  // A radio group: Down selects the next cell, as a click on it does.
  auto radios = std::make_unique<kit::Matrix>(Rect(300, 150, 100, 40), 3, 1);
  kit::Matrix* m = radios.get();
  int sent = 0;
  m->setAction([&](kit::Control&) { ++sent; });
  m->selectCellAtRow(0, 0);
  window->contentView()->addSubview(std::move(radios));
  ASSERT_TRUE(tabTo(m));
  press(Qt::Key_Down);
  EXPECT_EQ(m->selectedRow(), 1);
  EXPECT_EQ(sent, 1);
}

}  // namespace
