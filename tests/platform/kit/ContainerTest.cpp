// Tab views, tables in scroll views, boxes, image views, progress indicators and path
// controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>

#include "KitTestSupport.h"
#include "foundation/NotificationCenter.h"
#include "kit/Box.h"
#include "kit/ImageView.h"
#include "kit/PathControl.h"
#include "kit/ProgressIndicator.h"
#include "kit/RecordingContext.h"
#include "kit/ScrollView.h"
#include "kit/TabView.h"
#include "kit/TableView.h"

namespace {

using fnd::Point;
using fnd::Rect;

// Checks the container views by laying them out, sending them input and comparing the resulting
// geometry, selection and drawing. Views are handed over as unique_ptr, so the tests keep a raw
// pointer taken from them for later calls. Tables read their rows from a data source that the test
// owns and changes, and take up a change at reloadData. Expected rectangles are worked out from
// the frame, the border, the scroller width and the row height. Drawing goes to a recording
// context, whose operations are then inspected.
class ContainerTest : public kittest::KitTest {};

// A tab view delegate that can veto a selection and keeps the identifiers of the items that were
// selected.
class Refuser : public kit::TabViewDelegate {
 public:
  // The answer to the question asked before a tab changes; false leaves the selection where it is.
  bool allow = true;
  std::vector<std::string> selected;
  bool tabViewShouldSelectTabViewItem(kit::TabView&, kit::TabViewItem*) override { return allow; }
  void tabViewDidSelectTabViewItem(kit::TabView&, kit::TabViewItem* item) override { selected.push_back(item->identifier()); }
};

TEST_F(ContainerTest, TabViewShowsOnlyTheSelectedItemsViewAndAsksItsDelegate) {
  kit::Window w(Rect(0, 0, 400, 300), kit::kTitledWindowMask);
  w.makeKeyAndOrderFront();
  auto* tabs = static_cast<kit::TabView*>(w.contentView()->addSubview(std::make_unique<kit::TabView>(Rect(10, 10, 380, 280))));
  // Borrowed: each item owns its view, and the tab view owns the items once they are added.
  std::vector<kit::View*> views;
  for (const char* id : {"scanner", "colour", "general"}) {
    auto item = std::make_unique<kit::TabViewItem>(id);
    item->setLabel(id);
    item->setView(std::make_unique<kit::View>());
    // Taken while the item is still held here, since the next line moves it away.
    views.push_back(item->view());
    tabs->addTabViewItem(std::move(item));
  }
  Refuser d;
  // Set after the items were added. Item 0 became selected without the delegate hearing of it, so
  // "general" is the single entry expected in its list.
  tabs->setDelegate(&d);
  EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 0);
  EXPECT_FALSE(views[0]->isHidden());
  EXPECT_TRUE(views[1]->isHidden());
  EXPECT_EQ(views[0]->frame(), tabs->contentRect());
  // A press on the third tab selects it.
  Rect third = tabs->convertRectToView(tabs->tabRect(2), nullptr);
  Point p{third.midX(), third.midY()};
  // Just the press is sent, with no release: the tab changes when the button goes down.
  kit::Application::shared().sendEvent(kittest::mouse(kit::EventType::LeftMouseDown, w, p.x, p.y));
  EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 2);
  EXPECT_TRUE(views[0]->isHidden());
  EXPECT_FALSE(views[2]->isHidden());
  d.allow = false;
  // The delegate refuses, so the call answers false, the third tab stays selected and no
  // did-select call is added.
  EXPECT_FALSE(tabs->selectTabViewItemAtIndex(1));
  EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 2);
  EXPECT_EQ(d.selected, (std::vector<std::string>{"general"}));
  EXPECT_EQ(tabs->indexOfTabViewItemWithIdentifier("colour"), 1);
  EXPECT_FALSE(tabs->selectTabViewItemAtIndex(9));
}

TEST_F(ContainerTest, ATabLabelDrawnByItsItemGetsItsRectangle) {
  // A label that measures itself wider than its tab shrinks the tab view's font once.
  struct Shrinking : kit::TabViewItem {
    using TabViewItem::TabViewItem;
    // Counts how often the label was found too wide and the font was made smaller.
    int checks = 0;
    bool done = false;
    // Changes the font of the tab view in the middle of drawing. The done flag is what keeps this
    // from happening again: without it, a label still too wide at the smaller size would shrink
    // the font at every draw.
    void drawLabel(bool truncate, const Rect& r) override {
      if (!done && sizeOfLabel(false).width > r.size.width) {
        ++checks;
        tabView()->setFont(kit::Font::labelFont(kit::Font::labelFontSize() - 1));
      }
      done = true;
      TabViewItem::drawLabel(truncate, r);
    }
  };
  kit::TabView tabs(Rect(0, 0, 160, 100));
  auto item = std::make_unique<Shrinking>("a");
  item->setLabel("An extremely long label that cannot fit");
  auto* raw = static_cast<Shrinking*>(tabs.addTabViewItem(std::move(item)));
  kit::RecordingContext ctx(false);
  // Drawn twice on purpose. The first pass shrinks the font by one point, and the second must
  // leave it there, so checks is 1 and the size is one below the standard label size, not two.
  tabs.displayRectIgnoringOpacity(tabs.bounds(), ctx);
  tabs.displayRectIgnoringOpacity(tabs.bounds(), ctx);
  EXPECT_EQ(raw->checks, 1);
  EXPECT_EQ(tabs.font().pointSize(), kit::Font::labelFontSize() - 1);
}

// Feeds a table from a vector that the test can change. The table learns of a change when
// reloadData is called.
class Rows : public kit::TableViewDataSource {
 public:
  std::vector<std::string> names;
  int numberOfRowsInTableView(kit::TableView&) override { return static_cast<int>(names.size()); }
  fnd::Value objectValueForTableColumn(kit::TableView&, const kit::TableColumn* c, int row) override {
    // "column1" shows the name, and any other column the row number. The index is not checked, so
    // row must lie from 0 to one below the number of names.
    return c->identifier == "column1" ? fnd::Value(names[static_cast<size_t>(row)]) : fnd::Value(row);
  }
};

TEST_F(ContainerTest, TableSelectionFollowsItsRulesAndSurvivesAReload) {
  kit::Window w(Rect(0, 0, 300, 200), kit::kTitledWindowMask);
  w.makeKeyAndOrderFront();
  auto* scroll = static_cast<kit::ScrollView*>(
      w.contentView()->addSubview(std::make_unique<kit::ScrollView>(Rect(10, 10, 200, 100))));
  scroll->setHasVerticalScroller(true);
  auto table = std::make_unique<kit::TableView>();
  table->setHasHeader(false);
  table->addTableColumn(kit::TableColumn{"column1", "", 200});
  // Taken before the table moves into the scroll view, which owns it from then on.
  auto* t = table.get();
  scroll->setDocumentView(std::move(table));
  Rows rows;
  rows.names = {"Scanner A", "Scanner B", "Scanner C", "Scanner D", "Scanner E", "Scanner F", "Scanner G"};
  t->setDataSource(&rows);
  t->reloadData();
  EXPECT_EQ(t->numberOfRows(), 7);
  EXPECT_EQ(t->valueAt(0, 2).toString(), "Scanner C");
  int changes = 0;
  // The address of the counter serves as the observer's identity, for the removal at the end of
  // the test. Passing the table limits the count to its own notifications.
  fnd::NotificationCenter::defaultCenter().addObserver(&changes, kit::TableView::kSelectionDidChangeNotification, t,
                                                       [&](const fnd::Notification&) { ++changes; });
  int clicks = 0;
  t->setAction([&](kit::Control&) { ++clicks; });
  // A press on the second row (rows run down from the top of the flipped table).
  Point inWindow = t->convertPointToView({20, 17 * 1 + 8}, nullptr);
  kit::Application& app = kit::Application::shared();
  // The point is 25 down in the table. Without a header the rows start at the focus ring margin
  // and are 17 high, so row 1 covers margin + 17 to margin + 34 and holds the point for any margin
  // up to 8.
  app.postEvent(kittest::mouse(kit::EventType::LeftMouseDown, w, inWindow.x, inWindow.y));
  // The release is queued before anything is dispatched, so that a press handler that waits for it
  // finds it there.
  app.postEvent(kittest::mouse(kit::EventType::LeftMouseUp, w, inWindow.x, inWindow.y));
  app.dispatchQueuedEvents();
  EXPECT_EQ(t->selectedRow(), 1);
  EXPECT_EQ(t->clickedRow(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 1);
  // Asks to extend the selection, but as multiple selection is off, row 5 replaces row 1.
  t->selectRow(5, true);
  EXPECT_EQ(t->selectedRowIndexes(), (std::set<int>{5})) << "one row at a time";
  // With empty selections forbidden, deselectAll answers false and row 5 stays.
  t->setAllowsEmptySelection(false);
  EXPECT_FALSE(t->deselectAll());
  EXPECT_EQ(t->selectedRow(), 5);
  rows.names.resize(3);
  // Allowed again before the reload, because the expected outcome is a table with no selected row:
  // only rows 0 to 2 are left, and row 5 has gone.
  t->setAllowsEmptySelection(true);
  t->reloadData();
  EXPECT_EQ(t->selectedRow(), -1) << "the selected row is gone";
  t->setAllowsMultipleSelection(true);
  // The false replaces what was selected, the true in the next call adds to it: {0, 2} and then
  // row 1 give {0, 1, 2}.
  t->selectRowIndexes({0, 2}, false);
  t->selectRow(1, true);
  EXPECT_EQ(t->selectedRowIndexes(), (std::set<int>{0, 1, 2}));
  // The observer's lambda refers to locals of this test, so it must be gone before they are.
  fnd::NotificationCenter::defaultCenter().removeObserver(&changes);
}

TEST_F(ContainerTest, ArrowKeysFromTheKeyboardMoveTheTableSelection) {
  kit::Window w(Rect(0, 0, 300, 200), kit::kTitledWindowMask);
  w.makeKeyAndOrderFront();
  auto* t = static_cast<kit::TableView*>(w.contentView()->addSubview(std::make_unique<kit::TableView>(Rect(0, 0, 200, 100))));
  t->addTableColumn(kit::TableColumn{"column1", "", 200});
  Rows rows;
  rows.names = {"Scanner A", "Scanner B", "Scanner C"};
  t->setDataSource(&rows);
  t->reloadData();
  t->selectRow(0, false);
  // Keys go to the first responder, so without this the table would not get the arrows.
  ASSERT_TRUE(w.makeFirstResponder(t));
  // Sends a Qt key event to the window's native widget, so the path from Qt into the kit is tested
  // as well. sendEvent delivers at once and does not take ownership, which is why the event may
  // live on the stack.
  auto press = [&](Qt::Key k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w.nativeWidget(), &e);
  };
  // The selection goes from 0 to 1, then to 2, stays at 2 for the third press, and comes back to 1
  // with the arrow up.
  press(Qt::Key_Down);
  EXPECT_EQ(t->selectedRow(), 1);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(t->selectedRow(), 2) << "stops at the last row";
  press(Qt::Key_Up);
  EXPECT_EQ(t->selectedRow(), 1);
}

TEST_F(ContainerTest, ScrollingToAPointStaysWithinTheDocument) {
  kit::ScrollView scroll(Rect(0, 0, 100, 100));
  scroll.setHasVerticalScroller(true);
  scroll.setHasHorizontalScroller(true);
  // In spite of its name this is the clip view, whose frame is the part of the scroll view left
  // for showing the document.
  auto* doc = scroll.contentView();
  scroll.setDocumentView(std::make_unique<kit::View>(Rect(0, 0, 400, 300)));
  Rect clip = doc->frame();
  // Both scrollers are on, so each dimension loses one scroller width.
  EXPECT_EQ(clip.size.width, 100 - kit::ScrollView::kScrollerWidth);
  EXPECT_EQ(clip.size.height, 100 - kit::ScrollView::kScrollerWidth);
  scroll.scrollToPoint({50, 60});
  EXPECT_EQ(scroll.documentVisibleRect().origin, (Point{50, 60}));
  // Both coordinates are out of range. 1000 is cut to the document's width less the visible width,
  // so that its right edge meets the clip's, and -40 is cut to 0.
  scroll.scrollToPoint({1000, -40});
  EXPECT_EQ(scroll.documentVisibleRect().origin, (Point{400 - clip.size.width, 0}));
  // scrollPoint from inside the document finds the clip view.
  scroll.documentView()->scrollPoint({10, 20});
  EXPECT_EQ(scroll.documentVisibleRect().origin, (Point{10, 20}));
}

// A list without a header keeps its first row clear of the focus ring along its top edge: the
// rows begin below the ring's depth, and a point there hits no row.
TEST_F(ContainerTest, AListWithoutAHeaderBeginsItsRowsBelowTheFocusRing) {
  kit::TableView table(Rect(0, 0, 200, 100));
  table.addTableColumn(kit::TableColumn{"column1", "", 180});
  table.setHasHeader(false);
  Rows rows;
  rows.names.assign(3, "entry");
  table.setDataSource(&rows);
  table.reloadData();
  const double top = kit::TableView::kFocusRingMargin;
  EXPECT_GE(top, 4);  // the ring's band and its inner line
  EXPECT_EQ(table.rectOfRow(0).minY(), top);
  // The rows follow one another without a gap, so the margin is added once above the first row and
  // not between rows.
  EXPECT_EQ(table.rectOfRow(1).minY(), top + table.rectOfRow(0).size.height);
  // One point above the first row is still in the margin and answers -1; one point below its top
  // edge is row 0.
  EXPECT_EQ(table.rowAtPoint({10, top - 1}), -1);
  EXPECT_EQ(table.rowAtPoint({10, top + 1}), 0);
}

TEST_F(ContainerTest, ScrollingARowToVisibleMovesOnlyAsFarAsItTakes) {
  // 100 points high: 5 rows of 17 and the 20-point header fit, the rest lies below.
  kit::ScrollView scroll(Rect(0, 0, 200, 100));
  scroll.setHasVerticalScroller(true);
  auto table = std::make_unique<kit::TableView>(Rect(0, 0, 200, 100));
  table->addTableColumn(kit::TableColumn{"column1", "", 180});
  kit::TableView* t = table.get();
  scroll.setDocumentView(std::move(table));
  Rows rows;
  rows.names.assign(20, "entry");
  t->setDataSource(&rows);
  t->reloadData();
  // True only if the whole row lies in the visible part; a row cut by an edge counts as not shown.
  auto shows = [&](int row) {
    const Rect visible = t->visibleRect();
    const Rect r = t->rectOfRow(row);
    return r.minY() >= visible.minY() && r.maxY() <= visible.maxY();
  };
  // The last row must start out of sight, or scrolling to it would prove nothing.
  ASSERT_FALSE(shows(19));
  struct Case {
    int row;
    double top;  // the first point of the table shown afterwards
  };
  // The cases run in order, each from the position the one before has left. The table is 20 + 20 *
  // 17 = 360 high. Row 19 ends at 360, so the top becomes 260; row 17 covers 309 to 326 and is in
  // sight there; row 3 starts at 71, above 260, so the top becomes 71. Rows -1 and 20 do not exist
  // and leave it at 71.
  const std::vector<Case> cases = {
      {2, 0},                     // shown already: nothing moves
      {19, 20 + 20 * 17 - 100},   // below: the last row comes up to the bottom edge
      {17, 20 + 20 * 17 - 100},   // shown now: nothing moves
      {3, 20 + 3 * 17},           // above: the row goes to the top edge
      {-1, 20 + 3 * 17},          // no such row
      {20, 20 + 3 * 17},
  };
  for (const Case& c : cases) {
    t->scrollRowToVisible(c.row);
    EXPECT_EQ(t->visibleRect().minY(), c.top) << "row " << c.row;
    // The rows that do not exist have no rectangle worth checking; for them the unchanged position
    // is the whole test.
    if (c.row >= 0 && c.row < 20) {
      EXPECT_TRUE(shows(c.row)) << "row " << c.row;
    }
  }
}

TEST_F(ContainerTest, AHorizontalWheelLineScrollsTheScrollViewsLineAmount) {
  kit::ScrollView scroll(Rect(0, 0, 100, 100));
  scroll.setHasHorizontalScroller(true);
  // 1000 wide in a view of 100, so the offsets of up to 240 reached below are well short of the
  // end and are not cut.
  scroll.setDocumentView(std::make_unique<kit::View>(Rect(0, 0, 1000, 80)));
  const kit::Event wheel = kit::Event::scrollWheelEvent({10, 10}, -1, 0, 0, nullptr);
  scroll.contentView()->scrollWheel(wheel);
  // With the standard line amount only the direction is checked: a delta of -1 moves the view to
  // the right.
  const double plain = scroll.documentVisibleRect().origin.x;
  EXPECT_GT(plain, 0);
  // Back to the start, so that the next offset is the amount of a single line: 120, then 240 after
  // a second one.
  scroll.scrollToPoint({0, 0});
  scroll.setHorizontalLineScroll(120);
  scroll.contentView()->scrollWheel(wheel);
  EXPECT_EQ(scroll.documentVisibleRect().origin.x, 120);
  scroll.contentView()->scrollWheel(wheel);
  EXPECT_EQ(scroll.documentVisibleRect().origin.x, 240);
}

TEST_F(ContainerTest, AutohidingScrollersShowOnlyWhenTheTableDoesNotFit) {
  kit::ScrollView scroll(Rect(0, 0, 210, 180));
  scroll.setHasVerticalScroller(true);
  scroll.setHasHorizontalScroller(true);
  // The border takes one point on each side, which turns 210 by 180 into the 208 by 178 of the
  // table below.
  scroll.setBorderType(kit::BorderType::BezelBorder);
  scroll.setAutohidesScrollers(true);
  auto table = std::make_unique<kit::TableView>(Rect(0, 0, 210, 180));
  table->setHasHeader(false);
  // Kept so that each case can set the width of the column in place.
  kit::TableColumn* column = table->addTableColumn(kit::TableColumn{"column1", "", 190});
  kit::TableView* t = table.get();
  scroll.setDocumentView(std::move(table));
  Rows rows;
  rows.names = {"A", "B", "C"};
  t->setDataSource(&rows);
  const double sw = kit::ScrollView::kScrollerWidth;
  struct Case {
    int rows;
    double columnWidth;
    double clipWidth, clipHeight;  // inside the 1-point border
  };
  // One scroller can bring on the other. 20 rows of 17 make 340, more than 178, so the vertical
  // one appears and leaves 208 - sw of width. A column of 190 still fits beside it and one of 200
  // does not, which holds for a scroller wider than 8 and no wider than 18. The last case returns
  // to the first, to show that scrollers also go away again.
  const std::vector<Case> cases = {
      {3, 190, 208, 178},            // fits: no scrollers
      {3, 250, 208, 178 - sw},       // too wide: the horizontal one only
      {20, 190, 208 - sw, 178},      // too tall, and the vertical one leaves room for the column
      {20, 200, 208 - sw, 178 - sw}, // too tall, and then too wide beside the vertical one
      {3, 190, 208, 178},            // fits again
  };
  for (const Case& c : cases) {
    rows.names.assign(static_cast<std::size_t>(c.rows), "row");
    column->width = c.columnWidth;
    // Neither the vector nor the column's width tells the table that it has changed, so it is
    // reloaded and laid out before anything is measured.
    t->reloadData();
    t->tile();
    const Rect clip = scroll.contentView()->frame();
    EXPECT_EQ(clip.size.width, c.clipWidth) << c.rows << " rows, column " << c.columnWidth;
    EXPECT_EQ(clip.size.height, c.clipHeight) << c.rows << " rows, column " << c.columnWidth;
    // The table covers the visible area and reaches as far as its column.
    EXPECT_EQ(t->frame().size.width, std::max(c.columnWidth, c.clipWidth));
  }
}

TEST_F(ContainerTest, ADisabledImageViewDrawsItsImageGreyedAndScalesAsSet) {
  // Three bytes for each of the 40 * 20 pixels, all of one grey.
  std::vector<std::uint8_t> px(40 * 20 * 3, 200);
  kit::Image img = kit::Image::fromRGB(px.data(), 40, 20);
  kit::ImageView v(Rect(0, 0, 100, 100));
  v.setImage(img);
  v.setImageScaling(kit::ImageScaling::None);
  // The image keeps its size, and the space left over is halved: (100 - 40) / 2 = 30 across and
  // (100 - 20) / 2 = 40 up.
  EXPECT_EQ(v.imageRect(), Rect(30, 40, 40, 20)) << "centred";
  v.setImageScaling(kit::ImageScaling::AxesIndependently);
  EXPECT_EQ(v.imageRect(), Rect(0, 0, 100, 100));
  for (bool enabled : {true, false}) {
    v.setEnabled(enabled);
    kit::RecordingContext ctx(false);
    v.displayRectIgnoringOpacity(v.bounds(), ctx);
    // Stops the test here if nothing was drawn, since back() on an empty list is undefined.
    ASSERT_FALSE(ctx.operations().empty());
    // The image is the last thing drawn, so its opacity is read from the last operation: full when
    // enabled, half when disabled.
    EXPECT_DOUBLE_EQ(ctx.operations().back().opacity, enabled ? 1.0 : 0.5);
  }
}

TEST_F(ContainerTest, ProgressAndPathControlsKeepTheirValues) {
  kit::ProgressIndicator p(Rect(0, 0, 200, 20));
  p.setIndeterminate(false);
  p.setMaxValue(50);
  // Above the maximum of 50, so the value is cut to 50 and not refused.
  p.setDoubleValue(80);
  EXPECT_DOUBLE_EQ(p.doubleValue(), 50);
  p.setIndeterminate(true);
  p.startAnimation();
  EXPECT_TRUE(p.isAnimating());
  p.stopAnimation();
  EXPECT_FALSE(p.isAnimating());
  kit::PathControl path(Rect(0, 0, 300, 22));
  path.setPath("/srv/scans/2026");
  // The root counts as a component of its own, so a path of three names gives four titles.
  EXPECT_EQ(path.componentTitles(), (std::vector<std::string>{"/", "srv", "scans", "2026"}));
  EXPECT_EQ(path.stringValue(), "/srv/scans/2026");
}

}  // namespace
