// The output-size editor driven as a user would: typing, Tab, list clicks, buttons, the
// pop-ups, message boxes answered; then the lists, the results and the file on disk.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "SettingsDialogsTestSupport.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "kit/Accessibility.h"
#include "kit/Menu.h"
#include "ui/controls/CTRLS_OUTDestinationPopup.h"
#include "ui/controls/CTRLS_OUTDisplayListView.h"
#include "ui/controls/CTRLS_OUTHeightTextF.h"
#include "ui/controls/CTRLS_OUTPrintListView.h"
#include "ui/controls/CTRLS_OUTSetNameTextF.h"
#include "ui/controls/CTRLS_OUTUnitPopup.h"
#include "ui/controls/CTRLS_OUTWidthTextF.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NumberField.h"
#include "ui/controls/StringField.h"
#include "ui/controls/TableView.h"
#include "ui/model/OutputSizeFile.h"
#include "ui/settings/OutputSizeDialog.h"
#include "ui/settings/OutputSizeDialogWindow.h"
#include "ui/windows/ShowMessageDialog.h"
#include "TestFiles.h"

namespace {

using settings2_test::s2App;

// The returned path ends in a slash on purpose: filePath() appends the file name straight to it,
// and the failed-save test cuts off exactly one character to get the bare folder. The fixture
// calls this once per test, so entries written by one test are not there for the next.
std::string outputDialogFolder() {
  return testenv::emptyFolderAt(std::filesystem::path(fnd::Paths::configDir()) / "outputsizedialog") + "/";
}

// Width and height are given in the entry's own unit, so setSize gets the same unit as the
// constructor: 4 by 6 with unit 0 is inches and shows as 4.00, while 800 by 600 with unit 2 is
// pixels. Destination 0 puts the entry in the print list, 1 in the screen list.
Quirel_OutputSize outputDialogEntry(int index, int dest, const std::string& name, int unit, double w, double h) {
  Quirel_OutputSize s(index, dest, name, unit);
  s.setSize(unit, w, h);
  return s;
}

// Answers the coming message boxes in order (1 OK, 0 Cancel), keeping their texts.
class OutputDialogBoxes {
 public:
  // Queue the answers before the action that opens the boxes, since the box is answered while that
  // action is still running. Each answer serves one modal window. The handlers hold this object's
  // address, so it has to outlive the answers still waiting.
  void answer(std::vector<int> answers) {
    for (int a : answers)
      s2App().onNextModalWindow([this, a](kit::Window& w) {
        // A modal window of another kind gives null here. It is recorded as "<no box>" and
        // aborted, so its modal loop ends and the text comparison in the test fails.
        auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w);
        texts.push_back(box ? box->textField()->stringValue() : std::string("<no box>"));
        // An answer other than 1 presses Cancel. A box without a Cancel button falls through to
        // the abort below, so a 0 still ends it.
        if (box && a == 1) {
          box->okButton()->performClick();
        } else if (box && box->cancelButton()) {
          box->cancelButton()->performClick();
        } else {
          s2App().abortModal();
        }
      });
  }
  // Grows for the whole test and is not cleared between steps, so a size check counts every box
  // answered so far, not just the latest one.
  std::vector<std::string> texts;
};

// Each test follows one path: write the file if entries are needed, open the dialog, type and
// click through the helpers, then look at the lists, the reported indexes and the file. The member
// order matters: dialog is declared last and so destroyed first, while the scanner info whose raw
// pointer it was given, the folder and the boxes are still there.
class OutputSizeDialogTest : public ::testing::Test {
 protected:
  // The defaults give mode 1, the print list, inches and no index in use. Entries a test wants to
  // see must be in the file before this call. The window is only brought to the front, not run
  // modally, so the test goes on and drives it directly; a second call replaces the dialog and
  // reads the file afresh.
  void open(bool v1300, bool v1400, int mode = 1, int destination = 0, int defaultUnit = 0,
            std::vector<int> used = {}, bool roundDown = false) {
    info = settings2_test::s2Scanner(v1300, v1400, false, false, {{"RoundDownOutputSizeDialog", roundDown}});
    // "A4" and "Letter" are the built-in names that an entry may not take. The used list holds the
    // indexes whose entries cannot be deleted.
    dialog = std::make_unique<Quirel_OutputSizeDialog>(mode, folder, destination,
                                                       std::vector<std::string>{"A4", "Letter"}, std::move(used),
                                                       defaultUnit, info.get());
    dialog->createOutputSizeDialog();
    dialog->getWindow()->orderFront();
  }
  void TearDown() override {
    if (dialog) dialog->getWindow()->orderOut();
    // An answer still queued means a box the test counted on never opened. Without this check such
    // a test could pass although the dialog stayed silent.
    EXPECT_EQ(s2App().pendingModalResponders(), 0u) << "a message box that was expected did not show";
  }
  // Puts the focus in the field and replaces its text, but does not finish the edit: the range
  // check and the rounding come when the focus leaves. That is why tests can type a bad value
  // first and queue the box's answer afterwards.
  void type(kit::TextField* field, const std::string& text) {
    dialog->getWindow()->makeFirstResponder(field);
    field->replaceText(text);
  }
  void typeName(const std::string& text) { type(dialog->nameField()->getTextF(), text); }
  void typeWidth(const std::string& text) { type(dialog->widthField()->getNumberTxtF(), text); }
  void typeHeight(const std::string& text) { type(dialog->heightField()->getNumberTxtF(), text); }
  // Tab: the focus moves on, from a number field to the name field, from the name to the width.
  void tab(kit::TextField* field) {
    // The focus is set directly, with no key event, so this finishes an edit but says nothing
    // about the real Tab order, which has its own test. Leaving the width or the height goes to
    // the name field.
    kit::TextField* next = field == dialog->nameField()->getTextF() ? static_cast<kit::TextField*>(dialog->widthField()->getNumberTxtF())
                                                                     : dialog->nameField()->getTextF();
    dialog->getWindow()->makeFirstResponder(next);
  }
  // The answer has to be registered before the click, because the click itself opens the menu. The
  // item is a position in the menu: 1 in the destination menu is the screen.
  void choose(Quirel_NoFocusPopUpButton* popup, int item) {
    kit::Menu::onNextPopUp([item](kit::Menu&) { return item; });
    popup->performClick();
  }
  void click(Quirel_CTRLS_PushButton* button) { button->getPushBT()->performClick(); }
  bool enabled(Quirel_CTRLS_PushButton* button) { return button->getPushBT()->isEnabled(); }
  // Each number is finished by moving the focus away before Add is pressed, so its check and
  // rounding are done by then. The numbers are read in the dialog's current unit: "800" means
  // pixels once the screen list is chosen. Queue answers first if the entry will be refused or
  // will overwrite another.
  void add(const std::string& name, const std::string& w, const std::string& h) {
    typeName(name);
    typeWidth(w);
    tab(dialog->widthField()->getNumberTxtF());
    typeHeight(h);
    tab(dialog->heightField()->getNumberTxtF());
    click(dialog->addButton());
  }
  // A failed ASSERT in a helper returns from the helper only. The test is marked as failed but
  // still runs on, with no such file to read.
  void writeFile(const std::vector<Quirel_OutputSize>& sizes) { ASSERT_TRUE(Quirel_OutputSizeFile::write(folder, sizes)); }
  std::string filePath() const { return folder + "OutputSize.xml"; }

  settings2_test::S2Texts texts;
  OutputDialogBoxes boxes;
  std::string folder = outputDialogFolder();
  std::unique_ptr<Quirel_UIScannerInfo> info;
  std::unique_ptr<Quirel_OutputSizeDialog> dialog;
};

}  // namespace

// A value outside the range brings one box and is then replaced by the nearest limit: 0.039 lies
// under 0.04 and becomes 0.04. A value inside the range is cut after two decimals without a box,
// so 1.239 becomes 1.23 and not 1.24.
TEST_F(OutputSizeDialogTest, TypedValuesAreRoundedDownAndHeldToTheirRange) {
  open(false, false);  // an older record: inches with the oldest messages
  EXPECT_EQ(dialog->unit(), 0);
  typeWidth("0.039");
  EXPECT_FALSE(dialog->unitPopup()->getPopupBT()->menuOnOff());  // out of range: the menus wait
  boxes.answer({1});
  tab(dialog->widthField()->getNumberTxtF());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Enter a value from 0.04 to 33.33 inches.");
  EXPECT_EQ(dialog->widthField()->getStringValue(), "0.04");
  typeWidth("1.239");
  EXPECT_TRUE(dialog->unitPopup()->getPopupBT()->menuOnOff());
  tab(dialog->widthField()->getNumberTxtF());
  EXPECT_EQ(dialog->widthField()->getStringValue(), "1.23");
  // This value catches a cut done in binary floating point: 0.29 * 100 comes out as
  // 28.999999999999996, which would cut to 28 and show 0.28.
  typeHeight("0.29");
  tab(dialog->heightField()->getNumberTxtF());
  EXPECT_EQ(dialog->heightField()->getStringValue(), "0.29");  // decimal: 0.29 stays 0.29
  // Still the one box from 0.039; neither 1.239 nor 0.29 brought another.
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// The field works in millimetres while the entry keeps centimetres, so a missing or doubled factor
// of ten would show here. 900 is over the limit and becomes 846.6 in the field, which must be
// stored as 84.66 cm.
TEST_F(OutputSizeDialogTest, MillimetresOnNewerModelsStoreCentimetres) {
  open(true, false, 1, 0, 1);
  EXPECT_EQ(dialog->unit(), 1);
  EXPECT_EQ(dialog->widthField()->getStringValue(), "127.0");  // 12.7 cm shown as millimetres
  typeWidth("900");
  boxes.answer({1});
  tab(dialog->widthField()->getNumberTxtF());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Enter a value from 1.0 to 846.6 mm.");
  EXPECT_EQ(dialog->widthField()->getStringValue(), "846.6");
  // The height is not typed, so the entry is added with the height the dialog opened with.
  typeName("Poster");
  click(dialog->addButton());
  ASSERT_EQ(dialog->printList().size(), 1u);
  // Compared with a tolerance because 84.66 has no exact binary form and the division by ten may
  // leave a last-digit difference.
  EXPECT_NEAR(dialog->printList()[0].getOutputWidth().cm, 84.66, 1e-9);
  EXPECT_EQ(dialog->printList()[0].getUnit(), 1);
}

// The limits differ by direction. A height 74 times the width (7.4 / 0.1) is refused and 73 times
// is accepted, while a width 54 times the height (5.4 / 0.1) is already refused. The numbers all
// lie between 0.04 and 33.33, so the range box cannot get in the way.
TEST_F(OutputSizeDialogTest, TheWidthToHeightRatioIsChecked) {
  open(true, true);
  struct Case {
    const char *w, *h;
    bool refused;
  };
  const std::vector<Case> cases = {{"0.1", "7.4", true}, {"5.4", "0.1", true}, {"0.1", "7.3", false}};
  int stored = 0;
  for (const Case& c : cases) {
    // Queued for the refused cases only. An answer left over from the accepted case would fail the
    // check in TearDown.
    if (c.refused) boxes.answer({1});
    // The name is built from both numbers, such as "R0.1x7.4", so no case meets a name that is
    // already stored.
    add(std::string("R") + c.w + "x" + c.h, c.w, c.h);
    if (!c.refused) ++stored;
    EXPECT_EQ(dialog->printList().size(), static_cast<std::size_t>(stored)) << c.w << " x " << c.h;
  }
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], "The ratio of width to height is out of range.");
}

// Ten is the limit for one list, not for both together. With the print list full the dialog opens
// on an existing entry instead of a fresh name, Add is disabled, and the attempt at an eleventh
// ends in a box with the list unchanged.
TEST_F(OutputSizeDialogTest, TenEntriesFillAListButNotTheOther) {
  std::vector<Quirel_OutputSize> sizes;
  // Index 100 + i and name "P" + i follow the order in the file, so row 9 has to be "P9".
  for (int i = 0; i < 10; ++i) sizes.push_back(outputDialogEntry(100 + i, 0, "P" + std::to_string(i), 0, 4, 6));
  writeFile(sizes);
  open(true, true);
  // Opened on the tenth entry.
  EXPECT_EQ(dialog->printTable()->selectedRow(), 9);
  EXPECT_EQ(dialog->nameField()->getStringValue(), "P9");
  EXPECT_FALSE(enabled(dialog->addButton()));
  EXPECT_TRUE(enabled(dialog->deleteButton()));
  boxes.answer({1});
  add("Eleventh", "4", "6");
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "No more than 10 entries can be stored. Delete an entry first.");
  EXPECT_EQ(dialog->printList().size(), 10u);
  // The screen list is independent.
  choose(dialog->destinationPopup()->getPopupBT(), 1);
  EXPECT_EQ(dialog->destination(), Quirel_OutputSizeDialog::kDisplay);
  // Changing the destination also changes the unit to pixels and loads the screen default of 640,
  // so the values added next are pixel counts.
  EXPECT_EQ(dialog->unit(), 2);
  EXPECT_EQ(dialog->widthField()->getStringValue(), "640");
  add("Screen", "800", "600");
  // The ten print entries do not count against this list, so the first screen entry is stored with
  // no box.
  ASSERT_EQ(dialog->displayList().size(), 1u);
  EXPECT_EQ(dialog->displayList()[0].getDestination(), 1);
  EXPECT_DOUBLE_EQ(dialog->displayList()[0].getOutputWidth().pixel, 800);
}

// Names are compared without regard to case and across both lists. "Custom" is taken by a print
// entry and "Custom-2" by the screen entry "custom-2", so the first free default is "Custom-3".
TEST_F(OutputSizeDialogTest, NamesBlanksDefaultsAndBuiltInNames) {
  writeFile({outputDialogEntry(1, 0, "Custom", 0, 4, 6), outputDialogEntry(2, 1, "custom-2", 2, 640, 480)});
  open(true, true);
  EXPECT_EQ(dialog->nameField()->getStringValue(), "Custom-3");
  // U+3000 is the ideographic space used in East Asian text. It counts as blank just like the
  // ASCII space, so a name made up only of such characters leaves Add disabled.
  for (const char* blank : {"   ", "\u3000 \u3000", ""}) {
    typeName(blank);
    EXPECT_FALSE(enabled(dialog->addButton())) << "[" << blank << "]";
  }
  // Both kinds of space are stripped from the ends before the name is stored. The size fields are
  // left as opened, which is enough for Add to work.
  typeName(" \u3000Holiday  ");
  EXPECT_TRUE(enabled(dialog->addButton()));
  click(dialog->addButton());
  // The print list held only "Custom", since "custom-2" belongs to the screen list; "Holiday" is
  // therefore its second entry.
  ASSERT_EQ(dialog->printList().size(), 2u);
  EXPECT_EQ(dialog->printList()[1].getName(), "Holiday");
  // A built-in name, and a name of the other list, are refused.
  boxes.answer({1, 1});
  add("A4", "4", "6");
  add("CUSTOM-2", "4", "6");
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], "The name “A4” is already used. Enter another name.");
  // Neither attempt stored anything. A name already in the same list is handled differently: it
  // can be overwritten after a box, as the overwrite test shows.
  EXPECT_EQ(dialog->printList().size(), 2u);
}

// The keyboard passing the list changes nothing typed: the typed size stays, ready to add.
TEST_F(OutputSizeDialogTest, TabIntoTheListKeepsWhatWasTyped) {
  writeFile({outputDialogEntry(11, 0, "Kept", 0, 4, 6)});
  open(true, true, 1, 0, 0, {});
  typeName("Mine");
  typeWidth("3");
  tab(dialog->widthField()->getNumberTxtF());
  typeHeight("2");
  kit::Window* window = dialog->getWindow();
  kit::View* list = dialog->printTable()->getTableView();
  // The limit of 40 steps ends the loop even if the list is not a Tab stop; the assertion after it
  // then reports that. The first step also takes the focus out of the height field and finishes
  // its edit.
  for (int i = 0; i < 40 && window->firstResponder() != list; ++i) window->selectNextKeyView();
  ASSERT_EQ(window->firstResponder(), list);
  // -1 means no row is selected, so the focus alone picked nothing.
  EXPECT_EQ(dialog->printTable()->getTableView()->selectedRow(), -1);
  EXPECT_EQ(dialog->nameField()->getStringValue(), "Mine");
  // These check only that the stored entry's 4.00 and 6.00 did not replace the typed 3 and 2; how
  // the typed numbers are formatted is left to other tests.
  EXPECT_NE(dialog->widthField()->getStringValue(), "4.00");
  EXPECT_NE(dialog->heightField()->getStringValue(), "6.00");
  EXPECT_TRUE(enabled(dialog->addButton()));
}

// Tab goes as the window reads, the column of settings from its top down, its buttons, the list
// beside it, then the buttons under both; the list is named by its heading, the name field by
// the words over it. Disabled buttons are no stops.
TEST_F(OutputSizeDialogTest, TabGoesInTheDrawnOrderAndTheListIsNamedByItsHeading) {
  // Mode 0 has no destination menu among its stops, so the order starts at the name field. The
  // rest is the same in both modes.
  for (int mode : {1, 0}) {
    open(true, true, mode, 0, 0, {});
    kit::Window* window = dialog->getWindow();
    std::vector<kit::View*> expected;
    if (mode == 1) expected.push_back(dialog->destinationPopup()->getPopupBT());
    // Delete and Save are left out because they are disabled here: the folder holds no entries and
    // nothing has been changed yet.
    for (kit::View* v : std::initializer_list<kit::View*>{
             dialog->nameField()->getTextF(), dialog->widthField()->getNumberTxtF(),
             dialog->heightField()->getNumberTxtF(), dialog->unitPopup()->getPopupBT(),
             dialog->addButton()->getPushBT(), dialog->printTable()->getTableView(),
             dialog->cancelButton()->getPushBT()})
      expected.push_back(v);
    // With no view in focus, the first step must land on the first stop, whatever field the dialog
    // gave the focus to on opening.
    window->makeFirstResponder(nullptr);
    std::vector<kit::View*> stops;
    // One step more than there are stops, to see the order wrap round. Mode 1 has eight stops, so
    // the ninth step must be back at the destination menu; that extra one is removed before the
    // lists are compared.
    for (std::size_t i = 0; i < expected.size() + 1; ++i) {
      window->selectNextKeyView();
      stops.push_back(dynamic_cast<kit::View*>(window->firstResponder()));
    }
    EXPECT_EQ(stops.back(), expected.front()) << "mode " << mode << ": Tab does not come round";
    stops.pop_back();
    EXPECT_EQ(stops, expected) << "mode " << mode;
    EXPECT_EQ(kit::accessibility::nameOf(*dialog->printTable()->getTableView()), "Output Size List") << "mode " << mode;
    EXPECT_EQ(kit::accessibility::nameOf(*dialog->nameField()->getTextF()), "Output Size Name :") << "mode " << mode;
    dialog->getWindow()->orderOut();
  }
}

// The opener learns what happened through indexes: those overwritten, those deleted, and the last
// one added or overwritten. Rows are counted from 0 in list order, so after the add below row 0 is
// "Kept", row 1 "InUse" and row 2 "Fresh".
TEST_F(OutputSizeDialogTest, AddOverwriteAndDeleteReportTheirIndexes) {
  writeFile({outputDialogEntry(11, 0, "Kept", 0, 4, 6), outputDialogEntry(12, 0, "InUse", 0, 5, 7)});
  open(true, true, 1, 0, 0, {12});
  // An index in use cannot be deleted.
  dialog->printTable()->getTableView()->performClickOnRow(1);
  EXPECT_EQ(dialog->nameField()->getStringValue(), "InUse");
  EXPECT_FALSE(enabled(dialog->deleteButton()));
  dialog->printTable()->getTableView()->performClickOnRow(0);
  EXPECT_TRUE(enabled(dialog->deleteButton()));
  EXPECT_EQ(dialog->widthField()->getStringValue(), "4.00");

  add("Fresh", "3", "2");
  // Without an argument the last index covers both lists; with one it covers that destination. A
  // destination without changes and an unknown one such as 7 both give -1.
  const int fresh = dialog->getLastIndex();
  EXPECT_EQ(dialog->getLastIndex(0), fresh);
  EXPECT_EQ(dialog->getLastIndex(1), -1);
  EXPECT_EQ(dialog->getLastIndex(7), -1);
  // Overwrite "kept" (another case): its index stays, the typed name is taken.
  boxes.answer({1});
  add("KEPT", "2", "3");
  EXPECT_EQ(dialog->printList()[0].getName(), "KEPT");
  EXPECT_EQ(dialog->printList()[0].getIndex(), 11);
  EXPECT_DOUBLE_EQ(dialog->printList()[0].getOutputWidth().inch, 2);
  // The overwritten entry is reported by its old index, and the newly added one does not appear
  // here.
  EXPECT_EQ(dialog->getUpdateIndex(), std::vector<int>{11});
  EXPECT_EQ(dialog->getLastIndex(), 11);
  // Deleting another entry leaves the last index; deleting the last overwritten clears it.
  dialog->printTable()->getTableView()->performClickOnRow(2);
  boxes.answer({1});
  click(dialog->deleteButton());
  // Row 2 was "Fresh", so its index is the one reported. The last index stays at 11 because the
  // overwritten entry is still in the list.
  EXPECT_EQ(dialog->getDeleteIndex(), std::vector<int>{fresh});
  EXPECT_EQ(dialog->getLastIndex(0), 11);
  EXPECT_EQ(dialog->printList().size(), 2u);
  dialog->printTable()->getTableView()->performClickOnRow(0);
  boxes.answer({0});
  click(dialog->deleteButton());  // Cancel keeps it
  EXPECT_EQ(dialog->printList().size(), 2u);
  boxes.answer({1});
  click(dialog->deleteButton());
  // Index 11 was the last one and its entry is gone. It does not fall back to an earlier index, so
  // a caller has to handle -1.
  EXPECT_EQ(dialog->getLastIndex(), -1);
  EXPECT_EQ(dialog->getLastIndex(0), -1);
  // Deleted indexes are kept in the order of deletion. The refused deletion in between left no
  // trace.
  EXPECT_EQ(dialog->getDeleteIndex(), (std::vector<int>{fresh, 11}));
  EXPECT_TRUE(enabled(dialog->saveButton()));
}

// The file starts with the screen entry before the print entry, so the order read back proves that
// Save regroups them: the print entries in list order, then the screen entry.
TEST_F(OutputSizeDialogTest, SaveWritesPrintThenDisplayAndCancelWritesNothing) {
  writeFile({outputDialogEntry(21, 1, "Screen", 2, 800, 600), outputDialogEntry(22, 0, "Photo", 0, 4, 6)});
  const std::string before = testenv::readFile(filePath());
  open(true, true);
  add("Card", "3", "2");
  click(dialog->cancelButton());
  EXPECT_FALSE(dialog->isOkClose());
  EXPECT_EQ(testenv::readFile(filePath()), before);

  open(true, true);
  add("Card", "3", "2");
  // Registered before the dialog is shown, because showOutputSizeDialog does not return until the
  // window is closed. The handler presses Save from inside that modal run, and the call then
  // returns 1.
  s2App().onNextModalWindow([this](kit::Window&) { click(dialog->saveButton()); });
  EXPECT_EQ(dialog->showOutputSizeDialog(), 1);
  EXPECT_TRUE(dialog->isOkClose());
  EXPECT_TRUE(dialog->getWindow()->closeFlg());
  const auto back = Quirel_OutputSizeFile::read(folder);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].getName(), "Photo");
  EXPECT_EQ(back[1].getName(), "Card");
  EXPECT_EQ(back[2].getName(), "Screen");
}

// Pressing Cancel takes the focus from the width field, which sets off its range check. The
// refusal uses up that click: 99 becomes 33.33 and the window stays open. The value is then valid,
// so the second Cancel closes without a box and without writing.
TEST_F(OutputSizeDialogTest, CancelWithAValuePendingOutOfRangeShowsTheRangeOnceThenCloses) {
  writeFile({outputDialogEntry(31, 0, "Photo", 0, 4, 6)});
  const std::string before = testenv::readFile(filePath());
  open(true, true);
  typeWidth("99");
  boxes.answer({1});
  click(dialog->cancelButton());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Enter a value from 0.04 to 33.33 inches.");
  EXPECT_EQ(dialog->widthField()->getStringValue(), "33.33");
  EXPECT_FALSE(dialog->getWindow()->closeFlg());
  click(dialog->cancelButton());
  EXPECT_TRUE(dialog->getWindow()->closeFlg());
  EXPECT_FALSE(dialog->isOkClose());
  EXPECT_EQ(testenv::readFile(filePath()), before);
}

// A failed save must cost nothing: the old file keeps its bytes, the dialog stays open and still
// holds "Card", so the same click works later.
TEST_F(OutputSizeDialogTest, AFailedSaveKeepsTheDialogAndTheFile) {
  writeFile({outputDialogEntry(41, 0, "Photo", 0, 4, 6)});
  const std::string before = testenv::readFile(filePath());
  open(true, true);
  add("Card", "3", "2");
  // The settings folder cannot be written: read-only, or (for the superuser) not a folder at all.
  const std::string dir = folder.substr(0, folder.size() - 1);
  // The folder is unwritable only while the callback runs, so both the answer and the click belong
  // inside it.
  testenv::whileUnwritable(dir, [&] {
    boxes.answer({1});
    click(dialog->saveButton());
  });
  ASSERT_EQ(boxes.texts.size(), 1u);
  // Only the key words and the full path are looked for, so the rest of the message can be
  // reworded without breaking the test.
  EXPECT_NE(boxes.texts[0].find("could not be saved"), std::string::npos);
  EXPECT_NE(boxes.texts[0].find(filePath()), std::string::npos);
  EXPECT_FALSE(dialog->isOkClose());
  EXPECT_FALSE(dialog->getWindow()->closeFlg());
  EXPECT_EQ(testenv::readFile(filePath()), before);
  // Once the folder can be written again, Save goes through.
  click(dialog->saveButton());
  EXPECT_TRUE(dialog->isOkClose());
  // "Photo" from the file and "Card", which the dialog held through the failed attempt.
  EXPECT_EQ(Quirel_OutputSizeFile::read(folder).size(), 2u);
}

TEST_F(OutputSizeDialogTest, HostileFilesOpenSafely) {
  // The entries are stored as an array at the root of the property list. The second text is
  // well-formed but has a dictionary there, so it too opens as an empty list.
  const std::vector<std::string> hostile = {
      "\x00\x01garbage",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Name</key><string>x</string></dict></plist>",
  };
  // Counts the files put aside so far. It is raised before use, so the first round looks for
  // number 1 and the second for number 2.
  long kept = 0;
  for (const std::string& bytes : hostile) {
    // Truncating matters in the second round, where the file still holds the good entry saved by
    // the first.
    std::ofstream(filePath(), std::ios::binary | std::ios::trunc) << bytes;
    open(true, true);
    EXPECT_TRUE(dialog->printList().empty());
    add("New", "3", "2");
    click(dialog->saveButton());
    EXPECT_TRUE(dialog->isOkClose());
    // Each beside the one before, never over it.
    EXPECT_EQ(testenv::readFile(fnd::FileManager::unreadablePath(filePath(), ++kept)), bytes);
    EXPECT_EQ(Quirel_OutputSizeFile::read(folder).size(), 1u);
  }
  // Wrong kinds: elements that are no dictionaries go back as read, wrong-kind values read as 0.
  fnd::Dictionary odd{{"Name", fnd::Value(7)}, {"Index", fnd::Value("x")}, {"Destination", fnd::Value(1)}};
  fnd::Array elements{fnd::Value("loose"), fnd::Value(odd)};
  // Twelve is over the limit of ten on purpose: entries beyond it must be kept when read, not cut
  // off.
  for (int i = 0; i < 12; ++i) {
    Quirel_OutputSize s = outputDialogEntry(500 + i, 0, "E" + std::to_string(i), 0, 4, 6);
    elements.push_back(fnd::Value(s.getDictionary()));
  }
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(elements), filePath()));
  open(true, true);
  EXPECT_EQ(dialog->printList().size(), 12u);
  // The odd dictionary has a usable Destination of 1 and so lands in the screen list despite its
  // wrong-kind name and index. The loose string appears in neither list.
  EXPECT_EQ(dialog->displayList().size(), 1u);
  EXPECT_EQ(dialog->printTable()->selectedRow(), 9);  // twelve count as full: the tenth shows
  boxes.answer({1});
  add("Thirteenth", "3", "2");
  EXPECT_EQ(boxes.texts.size(), 1u);
  // The refused add changed nothing, so there is nothing to save yet; the screen entry added next
  // is what enables Save.
  EXPECT_FALSE(enabled(dialog->saveButton()));
  choose(dialog->destinationPopup()->getPopupBT(), 1);
  add("Screen", "800", "600");
  click(dialog->saveButton());
  EXPECT_TRUE(dialog->isOkClose());
  const auto back = fnd::PropertyList::readFile(filePath());
  ASSERT_TRUE(back.ok());
  // Twelve print entries at 0 to 11, the odd one at 12, the new "Screen" at 13, and the loose
  // string put back last at 14.
  ASSERT_EQ(back.value->toArray().size(), 15u);
  EXPECT_EQ(back.value->toArray()[14].toString(), "loose");
  EXPECT_EQ(back.value->toArray()[12].toDictionary().integer("Destination"), 1);
}

// Makes a picture for a person to look at. The test fails only if the file cannot be written; its
// content is not compared.
TEST_F(OutputSizeDialogTest, PictureOfTheAdvancedEditorWithTenPrintSizes) {
  std::vector<Quirel_OutputSize> sizes;
  const char* names[] = {"Postcard", "Photo 10x15", "Half letter", "Square 5", "Panorama",
                         "Wallet", "Poster small", "Card", "Booklet", "Album page"};
  // The widths run from 4 to 8.5 inches in steps of 0.5, so the rows differ. The names array must
  // have at least as many items as this loop has turns.
  for (int i = 0; i < 10; ++i) sizes.push_back(outputDialogEntry(600 + i, 0, names[i], 0, 4 + i * 0.5, 6));
  writeFile(sizes);
  open(true, true);
  auto& w = *dialog->getWindow();
  // Draws the content before the grab, since no event loop runs here to do it.
  w.contentView()->display();
  const std::string png = settings2_test::s2PngPath("settings-outputsize-print10.png");
  EXPECT_TRUE(w.grabToPng(png));
  std::cout << "gallery: " << png << "\n";
}
