/*
 * Builds a list from three nested views: the table inside a clip view inside a scroll view. The
 * constructor only creates them with one shared frame; endScrollView joins them, so a list shows
 * its rows only after that call. endDialogList does the joining, the data source and the caption
 * in one go. Later column changes look the single column up by its identifier.
 */
#include "ui/controls/CTRLS_ScrollView.h"

Quirel_CTRLS_ScrollView::Quirel_CTRLS_ScrollView(double x, double y, double width, double height)
    : Quirel_CTRLS_Base(Caption::Plain) {
  fnd::Rect r(x, y, width, height);
  mTableView = std::make_unique<Quirel_TableView>(r);
  // The single column has no heading; the caption above the list serves instead.
  mTableView->setHasHeader(false);
  kit::TableColumn column;
  column.identifier = kColumnIdentifier;
  column.editable = false;
  mTableView->addTableColumn(column);
  mClipView = std::make_unique<kit::ClipView>(r);
  mScrollView = std::make_unique<kit::ScrollView>(r);
  mScrollView->setHasVerticalScroller(true);
  // Both scrollers stay on, so a list keeps one look however many names it holds.
  mScrollView->setHasHorizontalScroller(true);
  mScrollView->setBorderType(kit::BorderType::BezelBorder);
  // Only the height follows the parent's size; the width stays as set.
  mScrollView->setAutoresizingMask(kit::kViewHeightSizable);
}

Quirel_CTRLS_ScrollView::~Quirel_CTRLS_ScrollView() {
  // Undo the nesting before the pieces go, so none outlives a view that still points at it.
  mTableView.reset();
  // The table has gone by now, and the scroll view goes last, as a member, after this body.
  mClipView.reset();
}

void Quirel_CTRLS_ScrollView::setScrollViewRect(double x, double y, double width, double height) {
  mScrollView->setFrame(fnd::Rect(x, y, width, height));
}

// The scroll view keeps its own frame, so the table can be larger than the visible area and be
// scrolled.
void Quirel_CTRLS_ScrollView::setTableViewRect(double x, double y, double width, double height) {
  fnd::Rect r(x, y, width, height);
  mTableView->setFrame(r);
  mClipView->setFrame(r);
}

// `parent` must not be null. Caption and scroll view are handed over as plain pointers while this
// object keeps its hold on the scroll view.
void Quirel_CTRLS_ScrollView::endDialogList(kit::View* parent, const std::string& title, const fnd::Rect& titleRect,
                                            kit::TableViewDataSource* source) {
  setTitleTxtTitle(title);
  setTitleTxtRect(titleRect);
  endScrollView();
  setAllowsEmptySelection(true);
  setDataSource(source);
  parent->addSubview(getTitleTxt());
  parent->addSubview(getScrollView());
}

void Quirel_CTRLS_ScrollView::endScrollView() {
  // Works from the inside out: the table goes into the clip view, then the clip view into the
  // scroll view.
  mClipView->setDocumentView(mTableView.get());
  mScrollView->setContentView(mClipView.get());
}

void Quirel_CTRLS_ScrollView::setEditable(bool on) {
  // The lookup can return null, in which case the setting is dropped; the same holds for
  // setMaxWidth.
  if (kit::TableColumn* c = column()) c->editable = on;
}

void Quirel_CTRLS_ScrollView::setMaxWidth(double width) {
  if (kit::TableColumn* c = column()) c->maxWidth = width;
}
