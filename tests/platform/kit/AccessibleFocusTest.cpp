// What a screen reader is told as the keyboard moves and windows come and go: the element told
// as focused is the one a person hears (a group's chosen button, an alert's default button),
// the main window stays a frame whatever stands in front of it, and each element lies where
// its window shows it.

#include <algorithm>
#include <gtest/gtest.h>

#include <QAccessible>
#include <memory>
#include <vector>

#include "KitTestSupport.h"
#include "kit/Accessibility.h"
#include "kit/Announcement.h"
#include "kit/Button.h"
#include "kit/Matrix.h"
#include "kit/ScrollView.h"
#include "kit/TableView.h"
#include "kit/TextField.h"

// Named, not anonymous: the test sources are built as one unit.
namespace accessible_focus_test {

using fnd::Rect;

QAccessibleInterface* interfaceOf(kit::View* v) { return QAccessible::queryAccessibleInterface(v->nativeWidget()); }

class AccessibleFocus : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    window = std::make_unique<kit::Window>(Rect(100, 100, 400, 300), kit::kTitledWindowMask);
    window->setTitle("Settings");
    kit::accessibility::setEventObserver([this](QAccessibleEvent& e) {
      if (e.type() == QAccessible::Focus) focusTold.push_back(e.accessibleInterface());
    });
  }
  void TearDown() override {
    kit::accessibility::setEventObserver(nullptr);
    window.reset();
    KitTest::TearDown();
  }
  template <class T>
  T* add(std::unique_ptr<T> v) {
    return kittest::addToContent(*window, std::move(v));
  }
  kit::Button* button(const std::string& title, const Rect& r) {
    auto* b = add(std::make_unique<kit::Button>(r));
    b->setTitle(title);
    b->setAction([](kit::Control&) {});
    return b;
  }
  void key(const std::string& chars) {
    kit::Application::shared().postEvent(kittest::key(*window, chars));
    kit::Application::shared().dispatchQueuedEvents();
  }

  std::unique_ptr<kit::Window> window;
  std::vector<QAccessibleInterface*> focusTold;
};

class ManyRows : public kit::TableViewDataSource {
 public:
  int numberOfRowsInTableView(kit::TableView&) override { return 40; }
  fnd::Value objectValueForTableColumn(kit::TableView&, const kit::TableColumn*, int row) override {
    return fnd::Value("Scanner " + std::to_string(row + 1));
  }
};

TEST_F(AccessibleFocus, TabIntoARadioGroupTellsItsChosenButtonAsFocused) {
  button("Before", Rect(10, 250, 90, 28));
  auto* radios = add(std::make_unique<kit::Matrix>(Rect(10, 150, 200, 44), 2, 1));
  radios->setCellTitle(0, 0, "Print");
  radios->setCellTitle(1, 0, "Display");
  radios->selectCellAtRow(1, 0);
  radios->setAction([](kit::Control&) {});
  window->makeKeyAndOrderFront();
  window->makeFirstResponder(nullptr);
  for (int i = 0; i < 4 && window->keyboardFocusView() != radios; ++i) key(std::string(1, kit::keys::kTab));
  ASSERT_EQ(window->keyboardFocusView(), radios);
  QAccessibleInterface* chosen = interfaceOf(radios)->child(1);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->role(), QAccessible::RadioButton);
  ASSERT_FALSE(focusTold.empty());
  EXPECT_EQ(focusTold.back(), chosen);
  EXPECT_EQ(focusTold.back()->text(QAccessible::Name).toStdString(), "Display");
  // An arrow chooses the other one, which is told in turn.
  key(kit::keys::kUpArrow);
  EXPECT_EQ(focusTold.back(), interfaceOf(radios)->child(0));
}

// A group with no button chosen (each option of a settings page may be a group of one button,
// of which only one is chosen): Tab lands on the button its ring is drawn on, its first, read by
// the words beside it, and a focus query finds that button.
TEST_F(AccessibleFocus, TabIntoARadioGroupWithNothingChosenTellsTheButtonItsRingIsOn) {
  const struct {
    const char* what;
    int rows;
    std::vector<std::string> titles;
  } cases[] = {{"a group of one", 1, {"Color Matching"}}, {"a group of two", 2, {"Print", "Display"}}};
  for (const auto& c : cases) {
    SetUp();
    button("Before", Rect(10, 250, 90, 28));
    auto* radios = add(std::make_unique<kit::Matrix>(Rect(10, 150, 200, 22.0 * c.rows), c.rows, 1));
    for (int r = 0; r < c.rows; ++r) radios->setCellTitle(r, 0, c.titles[r]);
    radios->setAllowsEmptySelection(true);
    radios->deselectAllCells();
    radios->setToolTip("Match colours through the profiles chosen below");
    radios->setAction([](kit::Control&) {});
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(nullptr);
    focusTold.clear();
    for (int i = 0; i < 4 && window->keyboardFocusView() != radios; ++i) key(std::string(1, kit::keys::kTab));
    ASSERT_EQ(window->keyboardFocusView(), radios) << c.what;
    QAccessibleInterface* first = interfaceOf(radios)->child(0);
    ASSERT_NE(first, nullptr) << c.what;
    ASSERT_FALSE(focusTold.empty()) << c.what;
    EXPECT_EQ(focusTold.back(), first) << c.what;
    EXPECT_EQ(first->role(), QAccessible::RadioButton) << c.what;
    EXPECT_EQ(first->text(QAccessible::Name).toStdString(), c.titles[0]) << c.what;
    EXPECT_TRUE(first->state().focused) << c.what;
    EXPECT_FALSE(first->state().checked) << c.what;
    EXPECT_EQ(interfaceOf(radios)->focusChild(), first) << c.what;
    for (int r = 1; r < c.rows; ++r) EXPECT_FALSE(interfaceOf(radios)->child(r)->state().focused) << c.what;
    TearDown();
  }
  SetUp();
}

TEST_F(AccessibleFocus, AnAlertTellsItsDefaultButtonAsFocusedAndItsTextOnce) {
  const std::string text = "The scanned images were saved in Pictures.";
  add(kit::TextField::labelWithString(text, Rect(20, 60, 360, 40)));
  kit::Button* ok = button("OK", Rect(290, 10, 90, 32));
  window->setDefaultButton(ok);
  window->setAlertText(text);
  window->makeKeyAndOrderFront();
  // Qt's focus stays on the alert's window; the reader is told of the button all the same.
  ASSERT_FALSE(focusTold.empty());
  EXPECT_EQ(focusTold.back(), interfaceOf(ok));
  EXPECT_TRUE(interfaceOf(ok)->state().focused);
  EXPECT_TRUE(interfaceOf(ok)->state().defaultButton);
  // The text is read from its label alone.
  QAccessibleInterface* alert = interfaceOf(window->contentView())->parent();
  ASSERT_EQ(alert->role(), QAccessible::AlertMessage);
  int tellings = alert->text(QAccessible::Description).contains(QString::fromStdString(text)) ? 1 : 0;
  std::vector<QAccessibleInterface*> todo{alert};
  while (!todo.empty()) {
    QAccessibleInterface* e = todo.back();
    todo.pop_back();
    for (int i = 0; i < e->childCount(); ++i) {
      QAccessibleInterface* c = e->child(i);
      if (!c) continue;
      if (c->text(QAccessible::Name).toStdString() == text || c->text(QAccessible::Description).toStdString() == text)
        ++tellings;
      todo.push_back(c);
    }
  }
  EXPECT_EQ(tellings, 1);
}

// The keyboard is handed to an alert's button before the alert is shown: a reader is told the
// alert shown first (with its words), then the button focused, never the button alone before.
TEST_F(AccessibleFocus, AnAlertIsToldShownBeforeItsButtonIsToldFocused) {
  std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>> told;
  kit::accessibility::setEventObserver([&told](QAccessibleEvent& e) {
    if (e.type() == QAccessible::Focus || e.type() == QAccessible::ObjectShow) told.push_back({e.type(), e.accessibleInterface()});
  });
  add(kit::TextField::labelWithString("Settings could not be read.", Rect(20, 60, 360, 40)));
  kit::Button* ok = button("OK", Rect(290, 10, 90, 32));
  window->setDefaultButton(ok);
  window->setAlertText("Settings could not be read.");
  window->makeKeyAndOrderFront();
  kit::accessibility::tellChanges();
  QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(window->nativeWidget());
  const auto at = [&told](QAccessible::Event type, QAccessibleInterface* element) {
    return std::find(told.begin(), told.end(), std::make_pair(type, element)) - told.begin();
  };
  const auto shown = at(QAccessible::ObjectShow, alert);
  const auto focused = at(QAccessible::Focus, interfaceOf(ok));
  ASSERT_LT(shown, static_cast<std::ptrdiff_t>(told.size())) << "the alert was never told shown";
  ASSERT_LT(focused, static_cast<std::ptrdiff_t>(told.size())) << "its button was never told focused";
  EXPECT_LT(shown, focused);
  EXPECT_EQ(std::count(told.begin(), told.end(), std::make_pair(QAccessible::ObjectShow, alert)), 1) << "told shown once";
}

TEST_F(AccessibleFocus, TheMainWindowStaysAFrameWhileAnotherWindowIsInFront) {
  kit::Window main(Rect(50, 50, 600, 500), kit::kTitledWindowMask | kit::kClosableWindowMask |
                                                kit::kMiniaturizableWindowMask | kit::kResizableWindowMask);
  main.setTitle("Scanner");
  main.makeKeyAndOrderFront();
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(main.nativeWidget());
  ASSERT_EQ(frame->role(), QAccessible::Window);
  // A dialog over it takes the keyboard and becomes the main window.
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(window->canBecomeMainWindow());
  EXPECT_EQ(kit::Application::shared().mainWindow(), window.get());
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window->nativeWidget())->role(), QAccessible::Dialog);
  // And while a modal run's window is up.
  kit::ModalSession* session = kit::Application::shared().beginModalSession(*window);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  kit::Application::shared().endModalSession(session);
  window->orderOut();
  main.makeKeyAndOrderFront();
  EXPECT_EQ(frame->role(), QAccessible::Window);
}

TEST_F(AccessibleFocus, AListTallerThanItsScrolledAreaLiesInsideItsWindow) {
  auto* scroll = add(std::make_unique<kit::ScrollView>(Rect(20, 20, 200, 120)));
  scroll->setHasVerticalScroller(true);
  auto table = std::make_unique<kit::TableView>();
  table->setHasHeader(false);
  table->addTableColumn(kit::TableColumn{"column1", "", 180});
  kit::TableView* list = table.get();
  scroll->setDocumentView(std::move(table));
  ManyRows rows;
  list->setDataSource(&rows);
  list->reloadData();
  window->makeKeyAndOrderFront();
  ASSERT_GT(list->frame().size.height, 120 * 3);  // forty rows: far taller than what shows
  const QRect shown = interfaceOf(scroll)->rect();
  const QRect whole = QAccessible::queryAccessibleInterface(window->nativeWidget())->rect();
  const QRect listRect = interfaceOf(list)->rect();
  EXPECT_TRUE(whole.contains(listRect)) << listRect.height() << " in " << whole.height();
  EXPECT_TRUE(shown.contains(listRect));
  EXPECT_LE(listRect.height(), shown.height());
  // The first row shows; the last one, scrolled out of sight, lies nowhere.
  EXPECT_TRUE(listRect.contains(interfaceOf(list)->child(0)->rect()));
  EXPECT_TRUE(interfaceOf(list)->child(39)->rect().isEmpty());
}

// Something that happened where nothing takes the keyboard (a preview that ended) is told as a
// notification of the window newly shown, named by its text; each text replaces the one before.
// It is told at the end of its turn, after the turn's changes (the controls lit again as the
// preview ends), so that a reader speaks it last rather than cut short.
TEST_F(AccessibleFocus, AnAnnouncementIsToldAsANotificationOfItsWindowNamedByItsText) {
  button("Preview", Rect(10, 10, 90, 28));
  kit::Button* scan = button("Scan", Rect(110, 10, 90, 28));
  window->makeKeyAndOrderFront();
  kit::View* keyboard = window->keyboardFocusView();
  std::vector<std::pair<QAccessible::Event, QAccessibleInterface*>> told;
  kit::accessibility::setEventObserver([&](QAccessibleEvent& e) { told.emplace_back(e.type(), e.accessibleInterface()); });
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window->nativeWidget());
  auto notifications = [&] {
    std::vector<QAccessibleInterface*> out;
    for (int i = 0; i < frame->childCount(); ++i)
      if (frame->child(i)->role() == QAccessible::Notification) out.push_back(frame->child(i));
    return out;
  };
  for (const char* text : {"The preview is done.", "The preview failed."}) {
    told.clear();
    kit::announce(*window, text);
    scan->setTitle(text);
    EXPECT_TRUE(told.empty()) << text << ": told before the end of the turn";
    kit::accessibility::tellChanges();
    const std::vector<QAccessibleInterface*> found = notifications();
    ASSERT_EQ(found.size(), 1u) << text;
    QAccessibleInterface* note = found.front();
    EXPECT_EQ(note->text(QAccessible::Name).toStdString(), text);
    EXPECT_FALSE(note->state().invisible);
    EXPECT_FALSE(note->state().focusable);
    EXPECT_TRUE(frame->rect().contains(note->rect()));
    bool shown = false;
    for (const auto& [type, iface] : told) shown = shown || (type == QAccessible::ObjectShow && iface == note);
    EXPECT_TRUE(shown) << text;
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, QAccessible::ObjectShow) << text << ": the announcement is the last thing told";
    EXPECT_EQ(told.back().second, note);
    const auto change = std::find(told.begin(), told.end(), std::make_pair(QAccessible::NameChanged, interfaceOf(scan)));
    EXPECT_TRUE(change != told.end()) << text << ": the turn's change is told, before the announcement";
  }
  // It takes nothing from the window: the keyboard stays where it was.
  EXPECT_EQ(window->keyboardFocusView(), keyboard);
  EXPECT_EQ(window->firstResponder(), keyboard);
  kit::accessibility::setEventObserver(nullptr);
}

// A group of radio buttons is named by the heading over it, never by the words of a check box
// just above it, which are that box's own.
TEST_F(AccessibleFocus, ARadioGroupIsNamedByItsHeadingNotByACheckBoxsWordsAboveIt) {
  const struct {
    const char* what;
    bool boxBefore;
    std::string name;
  } cases[] = {{"heading", false, "Thumbnail size:"}, {"a check box's words", true, ""}};
  for (const auto& c : cases) {
    SetUp();
    if (c.boxBefore) {
      auto* box = add(std::make_unique<kit::Button>(Rect(20, 100, 18, 18)));
      box->setButtonType(kit::ButtonType::Switch);
      box->setAction([](kit::Control&) {});
    }
    add(kit::TextField::labelWithString(c.boxBefore ? "Monitor correction" : "Thumbnail size:",
                                        Rect(c.boxBefore ? 40 : 20, 100, 200, 18)));
    auto* radios = add(std::make_unique<kit::Matrix>(Rect(20, 78, 300, 20), 1, 1));
    radios->setCellTitle(0, 0, "None");
    window->makeKeyAndOrderFront();
    EXPECT_EQ(interfaceOf(radios)->text(QAccessible::Name).toStdString(), c.name) << c.what;
    TearDown();
  }
  SetUp();
}

}  // namespace accessible_focus_test
