// The colour-pattern dialog as a user meets it: opening on the crop's balance, choosing by
// clicks on the cells and by the colour buttons, OK on Return and Cancel on Escape, and a closed
// dialog that hears nothing more.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <map>

#include "ColorPatternTestSupport.h"
#include "foundation/RunLoop.h"
#include "kit/Button.h"
#include "kit/TextField.h"
#include "ui/adjust/ColorPatternDlgWindow.h"
#include "ui/controls/ColorPatternFrameView.h"
#include "ui/controls/ColorPatternImageView.h"
#include "ui/controls/IconBezelButton.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/windows/DisplayManager.h"

using namespace colorpattern_test;
using Dialog = Quirel_ColorPatternDialog;

namespace {

// Runs the dialog over a small crop with a scripted user. A test builds it with dialogFor and then
// calls run, which queues the user's steps and stays in the dialog until one of them closes it.
// What can be seen only while the dialog is up is copied into the test's locals by the steps and
// checked after run returns. The fixture keeps the crop, so that a test can change it behind the
// dialog's back or see what the dialog did to it.
class ColorPatternDialogTest : public testing::Test {
 protected:
  // A dialog over a small crop (no reduction) on the scan-module path, nobody answering.
  std::unique_ptr<Dialog> dialogFor(ColorBalanceValues balance) {
    crop = cropWith(90, 60, quarterPicture(90, 60), balance);
    auto d = std::make_unique<Dialog>(crop, &scanner, 0);
    d->setTWAINObject(nullptr, &uim);
    d->createDialog(nullptr);
    return d;
  }
  // Shows the dialog; `user` acts on it while it runs.
  int run(Dialog& d, std::function<void(kit::Window&)> user, const kit::Window* parent = nullptr) {
    // The steps are queued before the dialog is shown, because showDialog does not return while it
    // runs. They must therefore end with a key that closes it, Return for OK or Escape for Cancel,
    // or the test would wait on.
    patternApp().onNextModalWindow(std::move(user));
    return d.showDialog(parent);
  }
  // The three fields in the order red, green, blue, as text: cell 3 reads "-15", "0", "15".
  std::vector<std::string> balanceShown(const Dialog& d) const {
    return {d.balanceValueField(0)->stringValue(), d.balanceValueField(1)->stringValue(),
            d.balanceValueField(2)->stringValue()};
  }

  TextsAnswered texts;
  Quirel_UIScannerInfo scanner{fnd::Dictionary{{"Ver1500Later", true}}};
  // Only its address is handed to the dialog, so it has to live as long as the dialog does.
  int uim = 0;
  std::shared_ptr<Quirel_CropInfo> crop;
};

}  // namespace

// Compares each cell with its row of the dialog's own table, so a change to the table is followed
// here without editing the test. The titles, tool tips and sizes are fixed in the test and must be
// changed with the dialog.
TEST_F(ColorPatternDialogTest, CellsFollowTheTableAndTheWindowIsBuiltAsLaidOut) {
  auto d = dialogFor({0, 0, 0, 0});
  ASSERT_NE(d->window(), nullptr);
  EXPECT_EQ(d->window()->title(), "Color Pattern");
  EXPECT_EQ(d->window()->level(), Dialog::kWindowLevel);
  EXPECT_EQ(d->window()->contentRectSize(), (fnd::Size{850, 590}));
  // The size is settled first, because the loop uses the same index for the list and for the
  // table.
  ASSERT_EQ(d->patternList().size(), std::size_t(Dialog::kCellCount));
  for (std::size_t i = 0; i < d->patternList().size(); ++i) {
    SCOPED_TRACE(i);
    const auto& cell = *d->patternList()[i];
    const auto& row = Dialog::cellTable()[i];
    EXPECT_EQ(cell.getFrameView()->frame(), (fnd::Rect(row.x, row.y, 110, 110)));
    EXPECT_EQ(cell.getFrameView()->superview(), static_cast<kit::View*>(d->leftView()));
    EXPECT_EQ(cell.getImageView()->superview(), static_cast<kit::View*>(cell.getFrameView()));
    // A cell's red, green and blue shifts are held as cyanRed, magentaGreen and yellowBlue; its
    // chroma is always 0.
    const ColorBalanceValues b = cell.getColorBalance();
    EXPECT_EQ((std::vector<int>{b.chroma, b.cyanRed, b.magentaGreen, b.yellowBlue}),
              (std::vector<int>{0, row.r, row.g, row.b}));
    // Flags and next cells are both listed in the order R, G, B, C, M, Y, which the table's rows
    // must keep.
    EXPECT_EQ((std::vector<bool>{cell.isEnableBtn_R(), cell.isEnableBtn_G(), cell.isEnableBtn_B(), cell.isEnableBtn_C(),
                                 cell.isEnableBtn_M(), cell.isEnableBtn_Y()}),
              std::vector<bool>(row.enabled.begin(), row.enabled.end()));
    EXPECT_EQ((std::vector<int>{cell.nextIndex_R(), cell.nextIndex_G(), cell.nextIndex_B(), cell.nextIndex_C(),
                                cell.nextIndex_M(), cell.nextIndex_Y()}),
              std::vector<int>(row.next.begin(), row.next.end()));
    // Building the dialog chooses nothing; the cell that matches the crop is marked only once the
    // dialog is shown.
    EXPECT_FALSE(cell.isSelected());
    EXPECT_FALSE(cell.isBased());
  }
  EXPECT_EQ(d->okButton()->title(), "OK");
  EXPECT_EQ(d->cancelButton()->title(), "Cancel");
  EXPECT_EQ(d->okButton()->frame(), (fnd::Rect(124, 0, 124, 32)));
  const std::map<Dialog::ColorButton, std::pair<std::string, std::string>> titles{
      {Dialog::kButtonR, {"Red", "Make the picture redder"}},    {Dialog::kButtonG, {"Green", "Make the picture greener"}},
      {Dialog::kButtonB, {"Blue", "Make the picture bluer"}},    {Dialog::kButtonC, {"Cyan", "Make the picture more cyan"}},
      {Dialog::kButtonM, {"Magenta", "Make the picture more magenta"}},
      {Dialog::kButtonY, {"Yellow", "Make the picture more yellow"}}};
  for (const auto& [button, texts] : titles) {
    SCOPED_TRACE(texts.first);
    EXPECT_EQ(d->colorButtonTitle(button)->stringValue(), texts.first);
    EXPECT_EQ(d->colorButton(button)->toolTip(), texts.second);
    EXPECT_TRUE(d->colorButton(button)->images().exit.isValid());
    EXPECT_TRUE(d->colorButton(button)->images().disable.isValid());
  }
  // Older scanners have pictures of their own names.
  Quirel_UIScannerInfo older{fnd::Dictionary{}};
  // Shares the crop that dialogFor made; only the scanner record differs, with no version flag at
  // all.
  Dialog old(crop, &older, 0);
  old.createDialog(nullptr);
  for (int b = 0; b < Dialog::kButtonCount; ++b) {
    EXPECT_TRUE(old.colorButton(Dialog::ColorButton(b))->images().exit.isValid()) << b;
    EXPECT_TRUE(old.colorButton(Dialog::ColorButton(b))->images().disable.isValid()) << b;
  }
}

TEST_F(ColorPatternDialogTest, ANeutralCropOpensOnTheMiddleCellAndReturnAnswersOkWithoutChange) {
  // Chroma 37 with the other three at 0 still opens on the neutral cell, so chroma plays no part
  // in the match. The balance answered has chroma 0, and that does not count as a change.
  auto d = dialogFor({37, 0, 0, 0});
  std::vector<std::string> shown;
  int selected = -1;
  bool based = false;
  const int answer = run(*d, [&](kit::Window& w) {
    selected = selectedIndex(*d);
    based = d->getSelectedInfo() && d->getSelectedInfo()->isBased();
    shown = balanceShown(*d);
    pressKey(w, kit::keys::kReturn);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(selected, Dialog::kNeutralCell);
  EXPECT_TRUE(based);
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_TRUE(d->isOkClose());
  EXPECT_FALSE(d->didChangeColorBalance());
  const ColorBalanceValues b = d->getColorBalance();
  EXPECT_EQ((std::vector<int>{b.chroma, b.cyanRed, b.magentaGreen, b.yellowBlue}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(d->window()->isVisible());
}

TEST_F(ColorPatternDialogTest, ColourButtonsAndCellClicksChooseWithRealClicks) {
  auto d = dialogFor({0, 0, 0, 0});
  // Where each colour button leads from the neutral cell.
  const std::vector<std::pair<Dialog::ColorButton, int>> fromNine{{Dialog::kButtonR, 14}, {Dialog::kButtonG, 5},
                                                                  {Dialog::kButtonB, 8},  {Dialog::kButtonC, 4},
                                                                  {Dialog::kButtonM, 13}, {Dialog::kButtonY, 10}};
  std::vector<int> reached;
  std::vector<std::string> shownAt3, shownAfterSecondClick;
  int afterSecondClick = -1, afterImageClick = -1;
  std::vector<bool> enabledAt7;
  const int answer = run(*d, [&](kit::Window& w) {
    for (const auto& [button, expected] : fromNine) {
      // Goes back to the neutral cell before every press, so that each step is tested from the
      // same start and not from where the last one ended.
      clickView(*d->patternList()[Dialog::kNeutralCell]->getFrameView());
      clickView(*d->colorButton(button));
      reached.push_back(selectedIndex(*d));
    }
    clickView(*d->patternList()[3]->getFrameView());
    shownAt3 = balanceShown(*d);
    clickView(*d->patternList()[3]->getFrameView());  // the chosen one again: nothing changes
    afterSecondClick = selectedIndex(*d);
    shownAfterSecondClick = balanceShown(*d);
    // A click on a cell's picture chooses the cell too.
    clickView(*d->patternList()[7]->getImageView());
    afterImageClick = selectedIndex(*d);
    // Taken while cell 7 is chosen: a button is enabled only if the chosen cell allows a step in
    // its direction.
    for (int b = 0; b < Dialog::kButtonCount; ++b) enabledAt7.push_back(d->colorButton(Dialog::ColorButton(b))->isEnabled());
    pressKey(w, kit::keys::kReturn);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(reached, (std::vector<int>{14, 5, 8, 4, 13, 10}));
  EXPECT_EQ(shownAt3, (std::vector<std::string>{"-15", "0", "15"}));
  EXPECT_EQ(afterSecondClick, 3);
  EXPECT_EQ(shownAfterSecondClick, shownAt3);
  EXPECT_EQ(afterImageClick, 7);
  EXPECT_EQ(enabledAt7, (std::vector<bool>{true, true, false, false, false, true}));
  // Only one cell is ever chosen; the based one stays the middle one.
  int chosen = 0;
  // Adds up booleans, so the sum is the number of chosen cells.
  for (const auto& cell : d->patternList()) chosen += cell->isSelected();
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(d->patternList()[Dialog::kNeutralCell]->isBased());
  EXPECT_TRUE(d->didChangeColorBalance());
  const ColorBalanceValues b = d->getColorBalance();
  // The balance of cell 7, the last one clicked: red -10, green -10, blue +20.
  EXPECT_EQ((std::vector<int>{b.chroma, b.cyanRed, b.magentaGreen, b.yellowBlue}), (std::vector<int>{0, -10, -10, 20}));
}

TEST_F(ColorPatternDialogTest, AnUnknownBalanceOpensWithNothingChosenAndAButtonStartsAtCellZero) {
  // Shifts of 3, -1 and -2 match no cell of the table.
  auto d = dialogFor({0, 3, -1, -2});
  // Read before the rectangle is changed below, so it is what the dialog found when it was built,
  // and what Cancel has to put back.
  const SRectDouble original = crop->getcropCorRect();
  // Something moved the crop's corrected rectangle while the dialog was up.
  crop->setcropCorRect(makeSRectDouble(7, 8, 9, 10));
  // The starting values are the opposite of what is expected, so steps that never ran would fail
  // the checks instead of passing them.
  int selectedAtOpen = 99, afterButton = -1;
  bool anyBased = true, allEnabled = false;
  const int answer = run(*d, [&](kit::Window& w) {
    selectedAtOpen = selectedIndex(*d);
    anyBased = false;
    for (const auto& cell : d->patternList()) anyBased = anyBased || cell->isBased();
    allEnabled = true;
    for (int b = 0; b < Dialog::kButtonCount; ++b)
      allEnabled = allEnabled && d->colorButton(Dialog::ColorButton(b))->isEnabled();
    // With nothing chosen there is no cell to step from, so all six buttons are enabled and a
    // press goes to cell 0.
    clickView(*d->colorButton(Dialog::kButtonY));
    afterButton = selectedIndex(*d);
    pressKey(w, kit::keys::kEscape);
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(selectedAtOpen, -1);
  EXPECT_FALSE(anyBased);
  EXPECT_TRUE(allEnabled);
  EXPECT_EQ(afterButton, 0);
  EXPECT_FALSE(d->isOkClose());
  // Escape undoes the move to 7, 8, 9, 10 made while the dialog existed: width and x are the
  // original ones again.
  EXPECT_EQ(crop->getcropCorRect().size.width, original.size.width);
  EXPECT_EQ(crop->getcropCorRect().origin.x, original.origin.x);
}

TEST_F(ColorPatternDialogTest, AfterTheCloseClicksAndKeysReachNothing) {
  auto d = dialogFor({0, 0, 0, 0});
  const SRectDouble moved = makeSRectDouble(7, 8, 9, 10);
  crop->setcropCorRect(moved);
  // Return closes with OK, which keeps the moved rectangle; the same move is undone by Cancel in
  // the test before.
  ASSERT_EQ(run(*d, [&](kit::Window& w) { pressKey(w, kit::keys::kReturn); }), 1);
  ASSERT_TRUE(d->window()->closeFlg());
  // OK leaves the rectangle as it was reached.
  EXPECT_EQ(crop->getcropCorRect().origin.x, 7);
  // Brings the closed window back without running the dialog, so that the clicks and the key below
  // have a real window to arrive at.
  d->window()->makeKeyAndOrderFront();
  clickView(*d->patternList()[3]->getFrameView());
  clickView(*d->colorButton(Dialog::kButtonR));
  pressKey(*d->window(), kit::keys::kEscape);
  // Neither the click on cell 3 nor the Red button moved the choice away from the neutral cell.
  EXPECT_EQ(selectedIndex(*d), Dialog::kNeutralCell);
  EXPECT_TRUE(d->isOkClose());
  EXPECT_EQ(crop->getcropCorRect().origin.x, 7);  // Escape did not reach Cancel
}

TEST_F(ColorPatternDialogTest, ALevelSetElsewhereGoesBackToElevenWhenTheWindowBecomesKey) {
  auto d = dialogFor({0, 0, 0, 0});
  int levelAfter = -1;
  kit::Window other(fnd::Rect(0, 0, 100, 100), kit::kTitledWindowMask);
  run(*d, [&](kit::Window& w) {
    w.setLevel(3);
    // The other window has to take the key state first; otherwise the dialog's window, already
    // key, would not become key again and its level would stay at 3.
    other.makeKeyAndOrderFront();
    w.makeKeyAndOrderFront();
    levelAfter = w.level();
    pressKey(w, kit::keys::kEscape);
  });
  other.orderOut();
  EXPECT_EQ(levelAfter, Dialog::kWindowLevel);
}

TEST_F(ColorPatternDialogTest, TheWindowLiesCentredOnItsParentInsideTheVisibleFrame) {
  // A screen of 1920 x 1080 whose visible part leaves out a panel of 40 at the bottom.
  const fnd::Rect screen(0, 0, 1920, 1080), visible(0, 40, 1920, 1040);
  struct Case {
    const char* what;
    fnd::Rect parent;
    // Whether the centred place fits the visible part. The parent near the left edge has its
    // centre at x 0, so a window 850 wide would begin near -425. The one over the panel has its
    // centre at y 150, so a window 590 high would begin near -145, below 40. Both must be pushed
    // inside.
    bool centred;
  };
  for (const Case& c : {Case{"middle", fnd::Rect(400, 200, 1000, 700), true},
                        Case{"small parent", fnd::Rect(600, 400, 300, 200), true},
                        Case{"near the left edge", fnd::Rect(-300, 300, 600, 500), false},
                        Case{"over the panel", fnd::Rect(800, 0, 900, 300), false}}) {
    SCOPED_TRACE(c.what);
    auto d = dialogFor({0, 0, 0, 0});
    // Fixes the screen for the dialog, so that the result does not depend on the display of the
    // machine that runs the test.
    d->setDisplayManager(Quirel_DisplayManager(screen, visible));
    const fnd::Size own = d->window()->frame().size;
    // The constructor takes a content rectangle, so the wanted frame is converted first; the frame
    // is then read back for the sums below.
    kit::Window parent(kit::Window::contentRectForFrameRect(c.parent, kit::kTitledWindowMask), kit::kTitledWindowMask);
    const fnd::Rect p = parent.frame();
    fnd::Rect shownAt;
    run(
        *d,
        [&](kit::Window& w) {
          shownAt = w.frame();
          pressKey(w, kit::keys::kEscape);
        },
        &parent);
    // Half the difference in size on each axis. For a window of 850 by 590 on the first parent: x
    // = 400 - (850 - 1000) / 2 = 475 and y = 200 + (700 - 590) / 2 = 255.
    const fnd::Rect centred(p.origin.x - (own.width - p.size.width) / 2, p.origin.y + (p.size.height - own.height) / 2,
                            own.width, own.height);
    EXPECT_EQ(shownAt.size, own);
    EXPECT_TRUE(visible.contains(shownAt)) << shownAt.origin.x << "," << shownAt.origin.y;
    if (c.centred) {
      EXPECT_EQ(shownAt, centred);
    } else {
      // Here the window must have left the centre; that it still lies wholly on the visible part,
      // at its own size, is checked above for every case.
      EXPECT_NE(shownAt, centred);
    }
  }
}

// A screen reader walks the patterns as a list, each named by what it changes and the chosen one
// selected, and its press on one chooses it as a click does.
TEST_F(ColorPatternDialogTest, ThePatternsAreAListAReaderReadsAndChoosesFrom) {
  auto d = dialogFor({0, 0, 0, 0});
  QAccessible::Role listRole = QAccessible::NoRole;
  std::vector<std::string> names;
  std::vector<int> selected, inList;
  int chosenAfterPress = -1;
  bool toldSelectedAfterPress = false;
  std::vector<std::string> shownAfterPress;
  const int answer = run(*d, [&](kit::Window& w) {
    // Asks Qt for the accessible object of the widget behind a view. Qt owns that object, so
    // nothing here deletes it.
    auto interfaceOf = [](kit::View* v) { return QAccessible::queryAccessibleInterface(v->nativeWidget()); };
    QAccessibleInterface* list = interfaceOf(d->patternList()[0]->getFrameView()->superview());
    listRole = list->role();
    for (int i = 0; i < static_cast<int>(d->patternList().size()); ++i) {
      QAccessibleInterface* cell = interfaceOf(d->patternList()[i]->getFrameView());
      EXPECT_EQ(cell->role(), QAccessible::ListItem);
      // The picture inside a cell must not be reported as a child, or a reader would meet two
      // things for one pattern.
      EXPECT_EQ(cell->childCount(), 0);
      names.push_back(cell->text(QAccessible::Name).toStdString());
      if (cell->state().selected) selected.push_back(i);
      // indexOfChild gives -1 for an object that is not in the list, so only cells the list itself
      // knows are counted.
      if (list->indexOfChild(cell) >= 0) inList.push_back(i);
    }
    QAccessibleInterface* third = interfaceOf(d->patternList()[3]->getFrameView());
    third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One pass of the loop in the modal mode, without waiting, lets whatever the press has queued
    // take effect before the choice is read.
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::ModalPanel, 0);
    chosenAfterPress = selectedIndex(*d);
    // Asks the same accessible object again, so the new choice must show in what a reader is told
    // and not only in the dialog's own state.
    toldSelectedAfterPress = third->state().selected;
    shownAfterPress = balanceShown(*d);
    pressKey(w, kit::keys::kReturn);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(listRole, QAccessible::List);
  // The size is asserted first, as the checks below index into the names.
  ASSERT_EQ(names.size(), 19u);
  // Shifts are spoken with their sign and a zero without one, as in cell 3; the neutral cell has
  // words of its own instead of three zeros.
  EXPECT_EQ(names[0], "Red -20, green +10, blue +10");
  EXPECT_EQ(names[3], "Red -15, green 0, blue +15");
  EXPECT_EQ(names[Dialog::kNeutralCell], "No color shift");
  EXPECT_EQ(selected, std::vector<int>{Dialog::kNeutralCell});
  EXPECT_EQ(inList.size(), 19u);
  EXPECT_EQ(chosenAfterPress, 3);
  EXPECT_TRUE(toldSelectedAfterPress);
  EXPECT_EQ(shownAfterPress, (std::vector<std::string>{"-15", "0", "15"}));
}
