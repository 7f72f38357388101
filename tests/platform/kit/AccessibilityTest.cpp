// What assistive technology reads of kit's controls through Qt's accessibility: the role, the
// name (its title, the label placed before it, its tool tip), the states, the actions and the
// value each kind of control answers, the items a view draws itself (rows, tabs, radio buttons),
// windows as frames and dialogs, and the events a change sends.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "AccessibilityTestSupport.h"
#include "KitTestSupport.h"
#include "kit/Accessibility.h"
#include "kit/AccessibleChanges.h"
#include "kit/Box.h"
#include "kit/Button.h"
#include "kit/DatePicker.h"
#include "kit/ImageView.h"
#include "kit/Matrix.h"
#include "kit/Panel.h"
#include "kit/PopUpButton.h"
#include "kit/ProgressIndicator.h"
#include "kit/Slider.h"
#include "kit/Stepper.h"
#include "kit/TabView.h"
#include "kit/TabViewItem.h"
#include "kit/TableView.h"
#include "kit/TextField.h"

namespace {

using fnd::Rect;
using kit::View;
using accessibility_test::accessibleOf;
using accessibility_test::AccessibilityTest;

struct Expect {
  QAccessible::Role role;
  std::string name;
  bool focusable;
  bool checked = false;
  bool disabled = false;
  bool readOnly = false;
  bool isDefault = false;
  double value = -1;  // -1: no value interface
};

struct Case {
  const char* what;
  // Builds the control (and what stands around it) in the window; answers the control.
  std::function<View*(AccessibilityTest&)> make;
  Expect expect;
};

class AccessibilityTable : public AccessibilityTest {
 public:
  using AccessibilityTest::add;
  using AccessibilityTest::label;
};

TEST_F(AccessibilityTable, EachKindOfControlAnswersItsRoleNameStatesAndValue) {
  using Role = QAccessible::Role;
  const std::vector<Case> cases = {
      {"push button", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 90, 28));
         b->setTitle("Scan");
         b->setAction([](kit::Control&) {});
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::PushButton, "Scan", true}},
      {"default button", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 90, 28));
         b->setTitle("OK");
         b->setKeyEquivalent("\r");
         b->setAction([](kit::Control&) {});
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::PushButton, "OK", true, false, false, false, true}},
      {"disabled button", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 90, 28));
         b->setTitle("Color Pattern...");
         b->setAction([](kit::Control&) {});
         b->setEnabled(false);
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::PushButton, "Color Pattern...", false, false, true}},
      {"check box", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 200, 22));
         b->setButtonType(kit::ButtonType::Switch);
         b->setTitle("Restore Faded Colors");
         b->setState(kit::kOnState);
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::CheckBox, "Restore Faded Colors", true, true}},
      {"radio button", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 200, 22));
         b->setButtonType(kit::ButtonType::Radio);
         b->setTitle("Film");
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::RadioButton, "Film", true}},
      {"picture button by its tool tip", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 32, 32));
         b->setImagePosition(kit::ImagePosition::ImageOnly);
         b->setToolTip("Color Balance");
         b->setAction([](kit::Control&) {});
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::PushButton, "Color Balance", true}},
      {"button by the words drawn on it", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 200, 38));
         b->addSubview(kit::TextField::labelWithString("Preview", Rect(40, 8, 100, 20)));
         b->setAction([](kit::Control&) {});
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::PushButton, "Preview", true}},
      {"pop-up by the label beside it", [](AccessibilityTest& t) {
         auto& a = static_cast<AccessibilityTable&>(t);
         a.label("Image Type:", Rect(10, 300, 90, 20));
         auto p = std::make_unique<kit::PopUpButton>(Rect(110, 297, 150, 26));
         p->addItemsWithTitles({"Color", "Grayscale"});
         p->selectItemAtIndex(0);
         return static_cast<View*>(a.add(std::move(p)));
       }, {Role::ComboBox, "Image Type:", true}},
      {"time picker: a group of its field and stepper, by the label beside it", [](AccessibilityTest& t) {
         auto& a = static_cast<AccessibilityTable&>(t);
         a.label("From:", Rect(10, 300, 50, 20));
         return static_cast<View*>(a.add(std::make_unique<kit::DatePicker>(Rect(70, 298, 90, 24))));
       }, {Role::Grouping, "From:", false}},
      {"slider by the label above it, with its value", [](AccessibilityTest& t) {
         auto& a = static_cast<AccessibilityTable&>(t);
         a.label("Brightness", Rect(10, 332, 120, 18));
         auto s = std::make_unique<kit::Slider>(Rect(10, 305, 200, 24));
         s->setMinValue(-100);
         s->setMaxValue(100);
         s->setDoubleValue(25);
         return static_cast<View*>(a.add(std::move(s)));
       }, {Role::Slider, "Brightness", true, false, false, false, false, 25}},
      {"stepper with its value", [](AccessibilityTest& t) {
         auto& a = static_cast<AccessibilityTable&>(t);
         a.label("Copies:", Rect(10, 300, 60, 20));
         auto s = std::make_unique<kit::Stepper>(Rect(80, 298, 19, 26));
         s->setMaxValue(10);
         s->setDoubleValue(3);
         return static_cast<View*>(a.add(std::move(s)));
       }, {Role::SpinBox, "Copies:", true, false, false, false, false, 3}},
      {"label", [](AccessibilityTest& t) { return static_cast<AccessibilityTable&>(t).label("File name:", Rect(10, 10, 90, 20)); },
       {Role::StaticText, "File name:", false, false, false, true}},
      {"read-only value", [](AccessibilityTest& t) {
         auto f = std::make_unique<kit::TextField>(Rect(10, 10, 90, 22));
         f->setEditable(false);
         f->setStringValue("12.5 MB");
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(f)));
       }, {Role::StaticText, "12.5 MB", false, false, false, true}},
      {"picture", [](AccessibilityTest& t) {
         auto i = std::make_unique<kit::ImageView>(Rect(10, 10, 64, 64));
         i->setToolTip("Caution");
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(i)));
       }, {Role::Graphic, "Caution", false}},
      {"progress bar with its value", [](AccessibilityTest& t) {
         auto p = std::make_unique<kit::ProgressIndicator>(Rect(10, 10, 200, 20));
         p->setIndeterminate(false);
         p->setDoubleValue(40);
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(p)));
       }, {Role::ProgressBar, "", false, false, false, false, false, 40}},
      {"progress bar by the words over it, not by the figure of its value", [](AccessibilityTest& t) {
         auto& table = static_cast<AccessibilityTable&>(t);
         table.label("Scanning the image", Rect(10, 66, 200, 30));
         table.label("10%", Rect(10, 34, 200, 18));
         auto p = std::make_unique<kit::ProgressIndicator>(Rect(10, 10, 200, 12));
         p->setIndeterminate(false);
         p->setMaxValue(100);
         p->setDoubleValue(10);
         return static_cast<View*>(table.add(std::move(p)));
       }, {Role::ProgressBar, "Scanning the image", false, false, false, false, false, 10}},
      {"group box by its title", [](AccessibilityTest& t) {
         auto b = std::make_unique<kit::Box>(Rect(10, 10, 200, 100));
         b->setTitle("Input Settings");
         return static_cast<View*>(static_cast<AccessibilityTable&>(t).add(std::move(b)));
       }, {Role::Grouping, "Input Settings", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window = std::make_unique<kit::Window>(Rect(100, 100, 500, 400), kit::kTitledWindowMask);
    View* v = c.make(*this);
    window->makeKeyAndOrderFront();
    QAccessibleInterface* iface = accessibleOf(v);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.expect.role);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.expect.name);
    const QAccessible::State s = iface->state();
    EXPECT_EQ(bool(s.focusable), c.expect.focusable);
    EXPECT_EQ(bool(s.checked), c.expect.checked);
    EXPECT_EQ(bool(s.disabled), c.expect.disabled);
    EXPECT_EQ(bool(s.readOnly), c.expect.readOnly);
    EXPECT_EQ(bool(s.defaultButton), c.expect.isDefault);
    if (c.expect.value < 0) {
      EXPECT_EQ(iface->valueInterface(), nullptr);
    } else {
      ASSERT_NE(iface->valueInterface(), nullptr);
      EXPECT_DOUBLE_EQ(iface->valueInterface()->currentValue().toDouble(), c.expect.value);
    }
    // Whatever the keyboard reaches has a name and something to do.
    if (c.expect.focusable) {
      EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
      ASSERT_NE(iface->actionInterface(), nullptr);
      EXPECT_GE(iface->actionInterface()->actionNames().size(), 2);
    }
  }
}

TEST_F(AccessibilityTest, APopUpNamedByItsLabelIsLabelledByItAndReadsItsChoiceAsValue) {
  View* l = label("Document Source:", Rect(10, 300, 120, 20));
  auto* popup = add(std::make_unique<kit::PopUpButton>(Rect(140, 297, 150, 26)));
  popup->addItemsWithTitles({"Flatbed", "Film"});
  popup->selectItemAtIndex(1);
  window->makeKeyAndOrderFront();
  QAccessibleInterface* iface = accessibleOf(popup);
  EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), "Film");
  const auto labels = iface->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front().first, accessibleOf(l));
  EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  // With the keyboard on the closed pop-up, the pop-up is what reads as focused, never the
  // hidden item it shows.
  for (int i = 0; i < 10 && window->firstResponder() != popup; ++i) window->selectNextKeyView();
  ASSERT_EQ(window->firstResponder(), popup);
  EXPECT_TRUE(iface->state().focused);
  for (int i = 0; i < iface->childCount(); ++i) EXPECT_FALSE(iface->child(i)->state().focused) << i;
}

// A check box is named by the words a person reads beside it, also where they begin inside its
// frame; neither its tool tip nor the row above it names it.
TEST_F(AccessibilityTest, ACheckBoxIsNamedByTheWordsBesideItNotByItsTipOrTheRowAbove) {
  label("Correct backlight", Rect(40, 330, 150, 18));
  for (double x : {34.0, 60.0}) {  // the words inside the box's frame, and after it
    SCOPED_TRACE(x);
    auto* box = add(std::make_unique<kit::Button>(Rect(20, 300, 50, 20)));
    box->setButtonType(kit::ButtonType::Switch);
    box->setToolTip("Brightens the subject of a photo taken against the light");
    View* words = label("Auto photo correction", Rect(x, 301, 160, 18));
    window->makeKeyAndOrderFront();
    EXPECT_EQ(accessibleOf(box)->text(QAccessible::Name).toStdString(), "Auto photo correction");
    box->removeFromSuperview();
    words->removeFromSuperview();
  }
}

// Words that stand before a pop-up on its row are the pop-up's label, not the words after a small
// button before them (one that shows or hides a graph): that button keeps its tool tip. A check
// box's words stay its own.
TEST_F(AccessibilityTest, WordsBeforeAnotherControlDoNotNameTheButtonBeforeThem) {
  auto* toggle = add(std::make_unique<kit::Button>(Rect(10, 300, 20, 20)));
  toggle->setBezelStyle(kit::BezelStyle::Disclosure);
  toggle->setButtonType(kit::ButtonType::OnOff);
  toggle->setAction([](kit::Control&) {});
  toggle->setToolTip("Show or hide the graph");
  View* words = label("Channel :", Rect(36, 301, 60, 18));
  auto* popup = add(std::make_unique<kit::PopUpButton>(Rect(110, 298, 100, 24)));
  popup->addItemsWithTitles({"Master", "Red"});
  window->makeKeyAndOrderFront();
  EXPECT_EQ(accessibleOf(toggle)->text(QAccessible::Name).toStdString(), "Show or hide the graph");
  EXPECT_EQ(accessibleOf(popup)->text(QAccessible::Name).toStdString(), "Channel :");
  // With nothing after the words, they are the button's own.
  popup->removeFromSuperview();
  EXPECT_EQ(accessibleOf(toggle)->text(QAccessible::Name).toStdString(), "Channel :");
  // A check box keeps the words after it with a button further on its row, also while disabled.
  toggle->removeFromSuperview();
  words->removeFromSuperview();
  auto* box = add(std::make_unique<kit::Button>(Rect(20, 200, 18, 18)));
  box->setButtonType(kit::ButtonType::Switch);
  box->setEnabled(false);
  label("Monitor correction", Rect(42, 200, 140, 18));
  auto* reset = add(std::make_unique<kit::Button>(Rect(230, 195, 80, 28)));
  reset->setTitle("Reset");
  label("Target:", Rect(20, 230, 60, 18));
  EXPECT_EQ(accessibleOf(box)->text(QAccessible::Name).toStdString(), "Monitor correction");
}

// Controls that share a tip or a title are told apart by what stands with them; a button that
// shows no tip while disabled keeps the name its tip gave it.
TEST_F(AccessibilityTest, ControlsThatShareATipOrATitleGetNamesOfTheirOwnAndKeepThemWhileDisabled) {
  const std::string shared = "Shift the colors toward one of the pair";
  struct Row {
    const char* low;
    const char* high;
    double y;
  };
  std::vector<std::pair<View*, std::string>> expect;
  for (const Row& r : {Row{"Cyan", "Red", 290}, Row{"Magenta", "Green", 200}}) {
    // As Color Balance lays a pair out: the ends' words over the slider, the field above them.
    auto* field = add(std::make_unique<kit::TextField>(Rect(157, r.y + 55, 40, 19)));
    field->setToolTip(shared);
    auto* stepper = add(std::make_unique<kit::Stepper>(Rect(197, r.y + 53, 20, 22)));
    stepper->setToolTip(shared);
    auto* slider = add(std::make_unique<kit::Slider>(Rect(24, r.y, 172, 25)));
    slider->setToolTip(shared);
    label(r.low, Rect(5, r.y + 30, 100, 20));
    label(r.high, Rect(110, r.y + 30, 100, 20));
    const std::string pair = std::string(r.low) + " \u2013 " + r.high;
    expect.insert(expect.end(), {{field, pair}, {stepper, pair}, {slider, pair}});
  }
  for (const char* words : {"Auto power", "Quiet mode"}) {
    const double y = words[0] == 'A' ? 150 : 110;
    label(words, Rect(10, y + 4, 120, 20));
    auto* settings = add(std::make_unique<kit::Button>(Rect(140, y, 100, 28)));
    settings->setTitle("Settings\u2026");
    settings->setAction([](kit::Control&) {});
    expect.push_back({settings, std::string(words) + " Settings\u2026"});
  }
  auto* rotate = add(std::make_unique<kit::Button>(Rect(300, 20, 28, 28)));
  rotate->setAction([](kit::Control&) {});
  rotate->setEnabled(false);
  rotate->setHiddenToolTip("Rotate left");
  expect.push_back({rotate, "Rotate left"});
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(rotate->toolTip().empty());
  for (const auto& [view, name] : expect) EXPECT_EQ(accessibleOf(view)->text(QAccessible::Name).toStdString(), name);
}

TEST_F(AccessibilityTest, AnEditableFieldsEditorIsNamedByTheLabelBeforeIt) {
  label("File name:", Rect(10, 300, 80, 20));
  auto* field = add(std::make_unique<kit::TextField>(Rect(100, 298, 200, 24)));
  window->makeKeyAndOrderFront();
  window->makeFirstResponder(field);
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->lineEdit());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->role(), QAccessible::EditableText);
  EXPECT_EQ(editor->text(QAccessible::Name).toStdString(), "File name:");
  EXPECT_FALSE(editor->state().readOnly);
  // The frame around it is no second control.
  EXPECT_FALSE(accessibleOf(field)->state().focusable);
}

TEST_F(AccessibilityTest, ViewsThatDrawTheirItemsHaveThemAsChildren) {
  auto* table = add(std::make_unique<kit::TableView>(Rect(10, 10, 300, 100)));
  table->addTableColumn(kit::TableColumn{"name", "Name"});
  table->setDataSource(&rows);
  table->reloadData();
  table->selectRow(1, false);
  auto* tabs = add(std::make_unique<kit::TabView>(Rect(10, 150, 300, 100)));
  for (const char* name : {"Basic", "Advanced"}) {
    auto item = std::make_unique<kit::TabViewItem>(name);
    item->setLabel(name);
    tabs->addTabViewItem(std::move(item));
  }
  tabs->selectTabViewItemAtIndex(0);
  auto* radios = add(std::make_unique<kit::Matrix>(Rect(10, 300, 200, 44), 2, 1));
  radios->setCellTitle(0, 0, "Small");
  radios->setCellTitle(1, 0, "Large");
  radios->selectCellAtRow(1, 0);
  auto* popup = add(std::make_unique<kit::PopUpButton>(Rect(250, 300, 150, 26)));
  popup->addItemsWithTitles({"Color", "Grayscale"});
  popup->selectItemAtIndex(1);
  window->makeKeyAndOrderFront();

  struct Items {
    View* view;
    QAccessible::Role role, itemRole;
    std::vector<std::string> names;
    int selected;
  };
  for (const Items& c : {Items{table, QAccessible::List, QAccessible::ListItem, {"Scanner One", "Scanner Two"}, 1},
                         Items{tabs, QAccessible::PageTabList, QAccessible::PageTab, {"Basic", "Advanced"}, 0},
                         Items{radios, QAccessible::Grouping, QAccessible::RadioButton, {"Small", "Large"}, 1},
                         Items{popup, QAccessible::ComboBox, QAccessible::MenuItem, {"Color", "Grayscale"}, 1}}) {
    QAccessibleInterface* iface = accessibleOf(c.view);
    SCOPED_TRACE(iface->role());
    EXPECT_EQ(iface->role(), c.role);
    ASSERT_GE(iface->childCount(), static_cast<int>(c.names.size()));
    for (int i = 0; i < static_cast<int>(c.names.size()); ++i) {
      QAccessibleInterface* item = iface->child(i);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->role(), c.itemRole);
      EXPECT_EQ(item->text(QAccessible::Name).toStdString(), c.names[i]);
      EXPECT_EQ(bool(item->state().selected), i == c.selected);
      EXPECT_EQ(item->parent(), iface);
      EXPECT_EQ(iface->indexOfChild(item), i);
      // The same item every time it is asked for.
      EXPECT_EQ(iface->child(i), item);
    }
  }
}

TEST(AccessibleScreenPixels, FollowTheScaleFromTheScreensCorner) {
  struct Scaled {
    QRect scaled;
    double factor;
    QPoint origin;
    QRect onScreen;
  };
  for (const Scaled& c : {Scaled{QRect(10, 20, 30, 40), 1.0, QPoint(0, 0), QRect(10, 20, 30, 40)},
                          Scaled{QRect(10, 20, 30, 40), 2.0, QPoint(0, 0), QRect(20, 40, 60, 80)},
                          // A second screen keeps its corner; only what lies beyond it stretches.
                          Scaled{QRect(1610, 20, 30, 40), 2.0, QPoint(1600, 0), QRect(1620, 40, 60, 80)},
                          // Neighbours still meet: edges are scaled, not the size alone.
                          Scaled{QRect(1, 1, 1, 1), 1.5, QPoint(0, 0), QRect(2, 2, 1, 1)},
                          Scaled{QRect(2, 1, 1, 1), 1.5, QPoint(0, 0), QRect(3, 2, 2, 1)},
                          Scaled{QRect(), 2.0, QPoint(0, 0), QRect()}}) {
    SCOPED_TRACE(c.factor);
    const QRect r = kit::accessibility::toScreenPixels(c.scaled, c.factor, c.origin);
    EXPECT_EQ(r, c.onScreen) << r.x() << " " << r.y() << " " << r.width() << " " << r.height();
  }
}

TEST_F(AccessibilityTest, PositionsAreInTheScreensPixels) {
  auto* button = add(std::make_unique<kit::Button>(Rect(20, 20, 100, 30)));
  button->setTitle("Scan");
  auto* table = add(std::make_unique<kit::TableView>(Rect(20, 100, 300, 100)));
  table->addTableColumn(kit::TableColumn{"name", "Name"});
  table->setDataSource(&rows);
  table->reloadData();
  window->makeKeyAndOrderFront();
  QApplication::processEvents();
  const auto onScreen = [](QWidget* w) {
    return kit::accessibility::toScreenPixels(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()), *w);
  };
  QAccessibleInterface* win = QAccessible::queryAccessibleInterface(window->nativeWidget());
  EXPECT_EQ(win->rect(), onScreen(window->nativeWidget()));
  EXPECT_EQ(accessibleOf(button)->rect(), onScreen(button->nativeWidget()));
  QAccessibleInterface* list = accessibleOf(table);
  EXPECT_EQ(list->rect(), onScreen(table->nativeWidget()));
  ASSERT_GE(list->childCount(), 2);
  // Rows lie inside their list, the second below the first.
  EXPECT_TRUE(list->rect().contains(list->child(0)->rect()));
  EXPECT_TRUE(list->rect().contains(list->child(1)->rect()));
  EXPECT_LT(list->child(0)->rect().top(), list->child(1)->rect().top());
  // A hit test in those pixels finds the button.
  QAccessibleInterface* content = accessibleOf(button)->parent();
  ASSERT_NE(content, nullptr);
  const QPoint middle = accessibleOf(button)->rect().center();
  EXPECT_EQ(content->childAt(middle.x(), middle.y()), accessibleOf(button));
}

// A field's characters are where the editor draws them, in the same pixels as the editor's own
// place: inside it, one after another, each found again at its middle.
TEST_F(AccessibilityTest, AFieldsCharactersLieWhereTheEditorDrawsThem) {
  for (const auto align : {kit::TextAlignment::Left, kit::TextAlignment::Right}) {
    SCOPED_TRACE(static_cast<int>(align));
    auto* field = add(std::make_unique<kit::TextField>(Rect(100, 298, 200, 24)));
    field->setAlignment(align);
    field->setStringValue("IMG_scan");
    window->makeKeyAndOrderFront();
    QApplication::processEvents();
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->lineEdit());
    ASSERT_NE(editor, nullptr);
    QAccessibleTextInterface* text = editor->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), 8);
    EXPECT_EQ(editor->rect(), kit::accessibility::toScreenPixels(
                                  QRect(field->lineEdit()->mapToGlobal(QPoint(0, 0)), field->lineEdit()->size()),
                                  *field->lineEdit()));
    for (const int caret : {0, 8}) {  // measured alike wherever the caret is
      text->setCursorPosition(caret);
      QRect previous;
      for (int i = 0; i < 8; ++i) {
        const QRect r = text->characterRect(i);
        EXPECT_TRUE(editor->rect().contains(r)) << i;
        if (i > 0) {
          EXPECT_EQ(r.left(), previous.left() + previous.width()) << i;
        }
        EXPECT_EQ(text->offsetAtPoint(r.center()), i);
        previous = r;
      }
    }
    EXPECT_TRUE(text->characterRect(8).isNull());
    // The last character ends near the right edge when the text stands at the right.
    const QRect last = text->characterRect(7);
    if (align == kit::TextAlignment::Right) {
      EXPECT_GT(last.right(), editor->rect().center().x());
    } else {
      EXPECT_LT(text->characterRect(0).left(), editor->rect().center().x());
    }
    field->removeFromSuperview();
  }
}

TEST_F(AccessibilityTest, WindowsAreFramesOrDialogsNamedByTheirTitles) {
  window = std::make_unique<kit::Window>(Rect(100, 100, 500, 400), kit::kTitledWindowMask | kit::kClosableWindowMask |
                                                                      kit::kMiniaturizableWindowMask | kit::kResizableWindowMask);
  window->setTitle("Settings");
  window->makeKeyAndOrderFront();
  kit::Window question(Rect(150, 150, 300, 120), kit::kTitledWindowMask);
  question.setTitle("Settings");
  kit::Panel panel(Rect(200, 200, 300, 200), kit::kTitledWindowMask | kit::kUtilityWindowMask);
  panel.setTitle("Color Balance");
  panel.orderFront();
  QAccessibleInterface* main = QAccessible::queryAccessibleInterface(window->nativeWidget());
  QAccessibleInterface* floating = QAccessible::queryAccessibleInterface(panel.nativeWidget());
  EXPECT_EQ(main->text(QAccessible::Name).toStdString(), "Settings");
  EXPECT_EQ(main->role(), QAccessible::Window);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(question.nativeWidget())->role(), QAccessible::Dialog);
  EXPECT_EQ(floating->role(), QAccessible::Dialog);
  EXPECT_EQ(floating->text(QAccessible::Name).toStdString(), "Color Balance");
}

TEST_F(AccessibilityTest, ANoticeIsAnAlertThatReadsItsTextAndOpensOnItsDefaultButton) {
  label("The scanned images were saved in Pictures.", Rect(20, 60, 400, 40));
  auto* ok = add(std::make_unique<kit::Button>(Rect(380, 10, 100, 32)));
  ok->setTitle("OK");
  ok->setAction([](kit::Control&) {});
  auto* check = add(std::make_unique<kit::Button>(Rect(20, 40, 300, 22)));
  check->setButtonType(kit::ButtonType::Switch);
  check->setTitle("Do not show this again");
  check->setAction([](kit::Control&) {});
  window->setDefaultButton(ok);
  window->setAlertText("The scanned images were saved in Pictures.");
  window->makeKeyAndOrderFront();
  QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(window->nativeWidget());
  EXPECT_EQ(notice->role(), QAccessible::AlertMessage);
  EXPECT_EQ(notice->text(QAccessible::Name).toStdString(), "Settings");
  // Its text is read once, from the label that shows it: no description tells it again.
  EXPECT_EQ(notice->text(QAccessible::Description).toStdString(), "");
  EXPECT_TRUE(accessibleOf(ok)->state().focused);
  EXPECT_FALSE(accessibleOf(check)->state().focused);
  // A window that tells nothing of its own stays a dialog.
  window->setAlertText("");
  EXPECT_EQ(notice->role(), QAccessible::Dialog);
}

// A text laid out on several lines is read as words: its line breaks are spaces to a reader,
// which reads a bare break as nothing ("used.Do").
TEST(AccessibleSpokenText, LineBreaksAreReadAsTheSpaceBetweenTwoWords) {
  const struct {
    std::string shown, spoken;
  } cases[] = {
      {"The settings of the other mode will be used.\rDo you want to continue?",
       "The settings of the other mode will be used. Do you want to continue?"},
      {"one\ntwo", "one two"},
      {"one\r\ntwo", "one two"},
      {"one \r\r two", "one two"},
      {"one\u2028two\u2029three", "one two three"},
      {"\rone two\n", "one two"},
      {"no break", "no break"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::accessibility::spokenText(c.shown).toStdString(), c.spoken) << c.shown;
}

TEST_F(AccessibilityTest, AQuestionOnTwoLinesIsReadAsWordsInItsTextAndItsLabel) {
  View* text = label("The settings of the other mode will be used.\rDo you want to continue?", Rect(20, 60, 400, 40));
  auto* ok = add(std::make_unique<kit::Button>(Rect(380, 10, 100, 32)));
  ok->setTitle("OK");
  ok->setAction([](kit::Control&) {});
  window->setDefaultButton(ok);
  window->setAlertText("The settings of the other mode will be used.\rDo you want to continue?");
  window->makeKeyAndOrderFront();
  const std::string words = "The settings of the other mode will be used. Do you want to continue?";
  EXPECT_EQ(accessibleOf(text)->text(QAccessible::Name).toStdString(), words);
}

TEST_F(AccessibilityTest, ChangesAreAnnouncedAsQtsEvents) {
  auto* check = add(std::make_unique<kit::Button>(Rect(10, 10, 200, 22)));
  check->setButtonType(kit::ButtonType::Switch);
  check->setTitle("Thumbnail");
  auto* slider = add(std::make_unique<kit::Slider>(Rect(10, 50, 200, 24)));
  slider->setMaxValue(100);
  auto* button = add(std::make_unique<kit::Button>(Rect(10, 100, 90, 28)));
  button->setTitle("Scan");
  auto* table = add(std::make_unique<kit::TableView>(Rect(10, 150, 300, 100)));
  table->addTableColumn(kit::TableColumn{"name", "Name"});
  table->setDataSource(&rows);
  table->reloadData();
  window->makeKeyAndOrderFront();

  std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>> seen;
  kit::accessibility::setEventObserver([&](QAccessibleEvent& e) { seen.emplace_back(e.type(), e.accessibleInterface()); });
  check->performClick();
  slider->setDoubleValue(60);
  button->setEnabled(false);
  button->setTitle("Scanning");
  table->selectRow(1, false);
  // A dimming is told once it has lasted.
  std::this_thread::sleep_for(kit::AccessibleChanges::kDimmingHold + std::chrono::milliseconds(50));
  kit::accessibility::tellChanges();
  kit::accessibility::setEventObserver(nullptr);

  auto saw = [&](QAccessible::Event type, QAccessibleInterface* iface) {
    for (const auto& [t, i] : seen)
      if (t == type && i == iface) return true;
    return false;
  };
  EXPECT_TRUE(saw(QAccessible::StateChanged, accessibleOf(check)));
  EXPECT_TRUE(saw(QAccessible::ValueChanged, accessibleOf(slider)));
  EXPECT_TRUE(saw(QAccessible::StateChanged, accessibleOf(button)));
  EXPECT_TRUE(saw(QAccessible::NameChanged, accessibleOf(button)));
  EXPECT_TRUE(saw(QAccessible::Selection, accessibleOf(table)->child(1)));
}

// A screen reader queues every event and drops events once its queue fills, so the kit tells what
// changed over a turn of the main loop, at its end, and nothing else: no change undone within the
// turn, no name or value the reader already has, no name set to nothing.
TEST_F(AccessibilityTest, AChangeIsToldAtTheEndOfTheTurnOnlyWhereItDiffersFromWhatTheReaderHeard) {
  auto* button = add(std::make_unique<kit::Button>(Rect(10, 100, 90, 28)));
  button->setTitle("Scan");
  button->setAction([](kit::Control&) {});
  auto* check = add(std::make_unique<kit::Button>(Rect(10, 10, 200, 22)));
  check->setButtonType(kit::ButtonType::Switch);
  check->setTitle("Thumbnail");
  check->setAction([](kit::Control&) {});
  auto* words = static_cast<kit::TextField*>(label("Scanning :", Rect(10, 200, 200, 18)));
  auto* progress = add(std::make_unique<kit::ProgressIndicator>(Rect(10, 240, 200, 18)));
  progress->setIndeterminate(false);
  progress->setMaxValue(100);
  window->makeKeyAndOrderFront();

  std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>> told;
  kit::accessibility::setEventObserver([&](QAccessibleEvent& e) { told.emplace_back(e.type(), e.accessibleInterface()); });
  auto count = [&](QAccessible::Event type, View* v) {
    int n = 0;
    for (const auto& [t, i] : told) n += t == type && i == accessibleOf(v);
    return n;
  };
  const auto pastDimmingHold = [] {
    std::this_thread::sleep_for(kit::AccessibleChanges::kDimmingHold + std::chrono::milliseconds(50));
  };
  const struct {
    const char* what;
    std::function<void()> change;
    QAccessible::Event type;
    View* view;
    int times;
  } cases[] = {
      {"disabled and enabled again", [&] { button->setEnabled(false); button->setEnabled(true); }, QAccessible::StateChanged, button, 0},
      {"disabled, and enabled again a turn later within the hold",
       [&] { button->setEnabled(false); kit::accessibility::tellChanges(); button->setEnabled(true); }, QAccessible::StateChanged, button, 0},
      {"disabled, told once it lasted", [&] { button->setEnabled(false); pastDimmingHold(); }, QAccessible::StateChanged, button, 1},
      {"enabled again, told once it lasted", [&] { button->setEnabled(true); pastDimmingHold(); }, QAccessible::StateChanged, button, 1},
      {"checked and unchecked", [&] { check->performClick(); check->performClick(); }, QAccessible::StateChanged, check, 0},
      {"checked", [&] { check->performClick(); }, QAccessible::StateChanged, check, 1},
      {"a title set to the one it has", [&] { button->setTitle("Scan"); }, QAccessible::NameChanged, button, 0},
      {"a title changed and back", [&] { button->setTitle("Scanning"); button->setTitle("Scan"); }, QAccessible::NameChanged, button, 0},
      {"a title changed", [&] { button->setTitle("Scanning"); }, QAccessible::NameChanged, button, 1},
      {"a label set to nothing", [&] { words->setStringValue(""); }, QAccessible::NameChanged, words, 0},
      {"a label set back to the words the reader has", [&] { words->setStringValue("Scanning :"); }, QAccessible::NameChanged, words, 0},
      {"a label set twice in a turn", [&] { words->setStringValue("Time Left :"); words->setStringValue("Time left :"); }, QAccessible::NameChanged, words, 1},
      {"a progress moved twice in a turn", [&] { progress->setDoubleValue(10); progress->setDoubleValue(20); }, QAccessible::ValueChanged, progress, 1},
      {"a progress moved and back", [&] { progress->setDoubleValue(30); progress->setDoubleValue(20); }, QAccessible::ValueChanged, progress, 0},
  };
  // What the reader has read so far.
  accessibleOf(button)->text(QAccessible::Name);
  accessibleOf(words)->text(QAccessible::Name);
  for (const auto& c : cases) {
    told.clear();
    c.change();
    EXPECT_EQ(count(c.type, c.view), 0) << c.what << ": told before the end of the turn";
    kit::accessibility::tellChanges();
    EXPECT_EQ(count(c.type, c.view), c.times) << c.what;
  }
  kit::accessibility::setEventObserver(nullptr);
}

// A control a window keeps hidden (an alert's Cancel for another occasion) is not in the tree a
// reader walks; shown again, it is. A picture with no name beside a control's words (a
// decoration) is never in it, and nothing of it is told.
TEST_F(AccessibilityTest, AHiddenControlIsNoPartOfTheTree) {
  auto* ok = add(std::make_unique<kit::Button>(Rect(300, 10, 90, 28)));
  ok->setTitle("OK");
  auto* cancel = add(std::make_unique<kit::Button>(Rect(200, 10, 90, 28)));
  cancel->setTitle("Cancel");
  cancel->setHidden(true);
  auto* icon = add(std::make_unique<kit::ImageView>(Rect(10, 10, 16, 16)));
  window->makeKeyAndOrderFront();
  kit::accessibility::tellChanges();
  int iconTold = 0;
  kit::accessibility::setEventObserver([&](QAccessibleEvent& e) { iconTold += e.accessibleInterface() == accessibleOf(icon); });
  icon->setEnabled(false);
  kit::accessibility::tellChanges();
  kit::accessibility::setEventObserver(nullptr);
  EXPECT_EQ(iconTold, 0);
  QAccessibleInterface* content = accessibleOf(window->contentView());
  ASSERT_NE(content, nullptr);
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < content->childCount(); ++i) {
      QAccessibleInterface* c = content->child(i);
      EXPECT_EQ(content->indexOfChild(c), i);
      out.push_back(c->text(QAccessible::Name).toStdString());
    }
    return out;
  };
  EXPECT_EQ(names(), std::vector<std::string>{"OK"});
  EXPECT_EQ(content->indexOfChild(accessibleOf(cancel)), -1);
  cancel->setHidden(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"OK", "Cancel"}));
}

// The controls of a window behind another (the main window while a progress window runs) are
// dimmed as a task starts and lit again as it ends: what changed is told once the window has been
// in front again a moment, so a pair that cancels out is never told and a lasting change is told once.
TEST_F(AccessibilityTest, AControlOfAWindowBehindAnotherIsToldWhatChangedOnceItsWindowIsInFront) {
  auto* scan = add(std::make_unique<kit::Button>(Rect(10, 10, 90, 28)));
  scan->setTitle("Scan");
  scan->setAction([](kit::Control&) {});
  auto* crop = add(std::make_unique<kit::Button>(Rect(110, 10, 90, 28)));
  crop->setTitle("Crop");
  crop->setAction([](kit::Control&) {});
  window->makeKeyAndOrderFront();
  kit::accessibility::tellChanges();
  std::vector<QAccessibleInterface*> told;
  kit::accessibility::setEventObserver([&](QAccessibleEvent& e) {
    if (e.type() == QAccessible::StateChanged) told.push_back(e.accessibleInterface());
  });
  const auto count = [&](View* v) { return std::count(told.begin(), told.end(), accessibleOf(v)); };
  kit::Window progress(Rect(200, 200, 300, 100), kit::kTitledWindowMask);
  progress.makeKeyAndOrderFront();
  ASSERT_FALSE(window->isKeyWindow());
  scan->setEnabled(false);
  kit::accessibility::tellChanges();
  scan->setEnabled(true);
  crop->setEnabled(false);
  kit::accessibility::tellChanges();
  EXPECT_TRUE(told.empty()) << "told while the window is behind the progress window";
  progress.orderOut();
  window->makeKeyAndOrderFront();
  kit::accessibility::tellChanges();
  EXPECT_EQ(count(crop), 0) << "told before the window was in front a moment";
  std::this_thread::sleep_for(kit::AccessibleChanges::kDimmingHold + std::chrono::milliseconds(50));
  kit::accessibility::tellChanges();
  EXPECT_EQ(count(scan), 0) << "dimmed and lit again";
  EXPECT_EQ(count(crop), 1) << "dimmed";
  kit::accessibility::tellChanges();
  EXPECT_EQ(count(crop), 1) << "told once";
  kit::accessibility::setEventObserver(nullptr);
}

// An alert is read as it is drawn, from its text at the top down to its buttons, whatever order
// its parts were made in.
TEST_F(AccessibilityTest, AnAlertIsReadInTheOrderItIsDrawn) {
  auto* ok = add(std::make_unique<kit::Button>(Rect(380, 10, 100, 32)));
  ok->setTitle("OK");
  ok->setAction([](kit::Control&) {});
  auto* cancel = add(std::make_unique<kit::Button>(Rect(270, 10, 100, 32)));
  cancel->setTitle("Cancel");
  cancel->setAction([](kit::Control&) {});
  label("The name is too long.", Rect(20, 60, 400, 40));
  window->setDefaultButton(ok);
  window->setAlertText("The name is too long.");
  window->makeKeyAndOrderFront();
  QAccessibleInterface* content = accessibleOf(window->contentView());
  std::vector<std::string> read;
  for (int i = 0; i < content->childCount(); ++i) read.push_back(content->child(i)->text(QAccessible::Name).toStdString());
  EXPECT_EQ(read, (std::vector<std::string>{"The name is too long.", "Cancel", "OK"}));
}

}  // namespace
