// The preferences frame driven by kit events: tab orders, the pending-edit guard, the file
// name's separators, the may-close flag, and what reaches the opener on OK, Cancel and an
// error close.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>

#include "SettingsTestSupport.h"
#include "foundation/RunLoop.h"
#include "TestFiles.h"
#include "foundation/FileManager.h"

using namespace settings_test;

namespace {

// Under these flags the tabs are Scanner, Preview, Scan and Color Settings. The gamma tests rely
// on that order when they select Color Settings by the number 3.
fnd::Dictionary frameV14Flags() {
  return {{"Ver1300Later", true}, {"Ver1400Later", true}, {"AlwaysAutoTone", true}, {"EnergySaveMode", true}};
}

}  // namespace

// The launcher flags give five tabs, with "Color" and a Save tab. The two other records give four,
// with "Color Settings" and no Save tab, and the 14.00 record moves Scanner from last to first.
TEST(PrefsFrame, TabOrderFollowsLauncherModeAndVersion) {
  BundleAnswer bundle;
  struct Row {
    fnd::Dictionary flags;
    std::vector<std::string> labels;
  };
  const std::vector<Row> rows = {
      {launcherFlags(), {"Preview", "Scan", "Color", "Scanner", "Save"}},
      {frameV14Flags(), {"Scanner", "Preview", "Scan", "Color Settings"}},
      {{{"Ver1300Later", true}}, {"Preview", "Scan", "Color Settings", "Scanner"}},
  };
  for (const Row& r : rows) {
    Opening o;
    o.scanner = scanner(r.flags);
    auto dialog = openPrefs(o);
    EXPECT_EQ(tabLabels(*dialog), r.labels);
    EXPECT_EQ(dialog->window()->level(), Quirel_PrefsDialog::kLevel);
  }
}

// A value still being edited is checked when the user clicks elsewhere. On refusal a message
// shows, the click is dropped, and the stored value returns to the field. Because the field is
// then valid, the next click works; without the restoring the user could not leave the field.
TEST(PrefsFrame, RejectedGammaKeepsFocusTabAndBoxUntilTheValueIsBack) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  Opening o;
  o.scanner = scanner(frameV14Flags());
  o.prefs.setMonitorGamma(1.8);
  o.prefs.setAlwaysAutoTone(true);
  auto dialog = openPrefs(o);
  kit::TabView* tabs = dialog->tabView()->getTabView();
  kit::TextField* gamma = dialog->mGammaTextF->getNumberField();
  runPrefs(*dialog, [&] {
    ASSERT_TRUE(tabs->selectTabViewItemAtIndex(3));  // Color Settings on a 14.00 scanner
    typeInto(dialog->window(), gamma, "0.05");
    ASSERT_EQ(dialog->window()->firstResponder(), gamma);
    // A real click on the tab is needed, since selecting a tab from code is not what the check has
    // to stop.
    clickView(tabs, middleOf(tabs->tabRect(0)));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"message:1110,0,0,0"});
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 3) << "the tab does not change";
    EXPECT_EQ(dialog->window()->firstResponder(), gamma) << "the focus stays";
    EXPECT_EQ(gamma->stringValue(), "1.80");

    typeInto(dialog->window(), gamma, ".");
    clickView(dialog->mAutoToneCbx->getCheckBox());
    // The count covers the whole test: one message for 0.05 and one for ".".
    EXPECT_EQ(messages.shown.size(), 2u) << "\".\" is no number: refused too";
    EXPECT_TRUE(dialog->mAutoToneCbx->isChecked()) << "the box keeps its state";
    // Neither refused text reached the edited copy, which still has the 1.8 set before opening.
    EXPECT_EQ(dialog->getData()->getMonitorGamma(), 1.8);
    EXPECT_EQ(dialog->window()->firstResponder(), gamma);

    // The stored value is back: the next click acts.
    clickView(tabs, middleOf(tabs->tabRect(1)));
    // The field again held 1.80, so this click changed the tab.
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 1);
    dialog->cancelButton()->getPushBT()->performClick();
  });
  EXPECT_FALSE(dialog->isOkClose());
}

// An accepted value is cut to two decimals, not rounded: 9.999 becomes 9.99, where rounding would
// give 10.00. The field shows the cut value and the copy stores the same one.
TEST(PrefsFrame, AcceptedGammaLetsTheClickThroughAndRoundsDown) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  Opening o;
  o.scanner = scanner(frameV14Flags());
  auto dialog = openPrefs(o);
  kit::TabView* tabs = dialog->tabView()->getTabView();
  runPrefs(*dialog, [&] {
    tabs->selectTabViewItemAtIndex(3);
    // The field takes five characters at most: "9.999" is the longest value with three decimals.
    typeInto(dialog->window(), dialog->mGammaTextF->getNumberField(), "9.999");
    clickView(tabs, middleOf(tabs->tabRect(2)));
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 2);
    EXPECT_EQ(dialog->mGammaTextF->getStringValue(), "9.99");
    clickView(dialog->okButton()->getPushBT());
  });
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(dialog->isOkClose());
  EXPECT_DOUBLE_EQ(dialog->getData()->getMonitorGamma(), 9.99);
}

// Both ":" and "/" are replaced as soon as text enters the field, not at OK. The single ":"
// inserted afterwards shows that later insertions are converted as well.
TEST(PrefsFrame, NameSeparatorsBecomeDashesAsTyped) {
  BundleAnswer bundle;
  Opening o;
  o.scanner = scanner(launcherFlags());
  o.prefs.setSaveName(std::string("scan"));
  auto dialog = openPrefs(o);
  runPrefs(*dialog, [&] {
    // Save is the fifth tab under the launcher flags.
    dialog->tabView()->getTabView()->selectTabViewItemAtIndex(4);
    kit::TextField* name = dialog->mFilenameTextF->getTitle();
    typeInto(dialog->window(), name, "a:b/c");
    EXPECT_EQ(name->stringValue(), "a-b-c");
    name->insertText(":");
    EXPECT_EQ(name->stringValue(), "a-b-c-");
    clickView(dialog->okButton()->getPushBT());
  });
  ASSERT_TRUE(dialog->isOkClose());
  EXPECT_EQ(dialog->getData()->getSaveName(), "a-b-c-");
}

// Return on a bad name sets the may-close flag to false. The first OK does no more than set it
// back to true, and only the second closes. A change that lets the first OK close would break this
// hand-shake.
TEST(PrefsFrame, NameRejectedOnReturnMakesTheNextOkOnlyClearTheFlag) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  Opening o;
  o.scanner = scanner(launcherFlags());
  o.prefs.setSaveName(std::string("scan"));
  auto dialog = openPrefs(o);
  // Taken down inside the modal run, because by the time runPrefs returns the second OK has closed
  // the window.
  bool openAfterFirstOk = false;
  runPrefs(*dialog, [&] {
    dialog->tabView()->getTabView()->selectTabViewItemAtIndex(4);
    kit::TextField* name = dialog->mFilenameTextF->getTitle();
    typeInto(dialog->window(), name, ".x");
    name->performClick();  // Return
    EXPECT_EQ(messages.shown, std::vector<std::string>{"message:10005,0,0,0"});
    EXPECT_FALSE(dialog->canClose());
    // OK by its key equivalent (no mouse-down hand-shake in between).
    dialog->okButton()->getPushBT()->performClick();
    openAfterFirstOk = dialog->window()->isVisible() && !dialog->isOkClose();
    EXPECT_TRUE(dialog->canClose());
    dialog->okButton()->getPushBT()->performClick();
  });
  EXPECT_TRUE(openAfterFirstOk);
  EXPECT_TRUE(dialog->isOkClose());
  // ".x" was refused, so the copy keeps the name it was opened with.
  EXPECT_EQ(dialog->getData()->getSaveName(), "scan");
}

// A disabled field shows a value that is not the user's. OK must neither check it nor take it
// over, even when the focus is in that field.
TEST(PrefsFrame, OkInADisabledGammaFieldClosesUnchecked) {
  BundleAnswer bundle;
  windows_test::FakeMessages messages;
  Opening o;
  o.scanner = scanner(frameV14Flags());
  o.prefs.setMonitorGamma(1.8);
  o.prefs.setColorSetting(4, 1);  // colour matching: the gamma field shows 2.20, disabled
  auto dialog = openPrefs(o);
  runPrefs(*dialog, [&] {
    dialog->tabView()->getTabView()->selectTabViewItemAtIndex(3);
    kit::TextField* gamma = dialog->mGammaTextF->getNumberField();
    EXPECT_FALSE(gamma->isEnabled());
    EXPECT_EQ(gamma->stringValue(), "2.20");
    // The focus is put there on purpose, since a focused gamma field is what OK would normally
    // check.
    dialog->window()->makeFirstResponder(gamma);
    dialog->okButton()->getPushBT()->performClick();
  });
  EXPECT_TRUE(dialog->isOkClose());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_DOUBLE_EQ(dialog->getData()->getMonitorGamma(), 1.8) << "the shown 2.20 was not taken";
}

// The cut goes towards minus infinity, so -1.25 with one decimal gives -1.3 and not -1.2. Empty
// text counts as zero and is padded to the wanted decimals. Text that is no plain decimal number
// gives "nan", and that includes an exponent form such as "1e3".
TEST(PrefsFrame, RoundDownAndTrailingSlash) {
  struct Row {
    std::string text;
    int decimals;
    std::string expected;
  };
  for (const Row& r : std::vector<Row>{{"2.29", 1, "2.2"},
                                       {"", 2, "0.00"},
                                       {"10.009", 2, "10.00"},
                                       {"0.099", 2, "0.09"},
                                       {"0.29", 2, "0.29"},
                                       {"-1.25", 1, "-1.3"},
                                       {".", 2, "nan"},
                                       {"1e3", 2, "nan"},
                                       {"abc", 1, "nan"}})
    EXPECT_EQ(Quirel_PrefsDialog::roundDownForString(r.text, r.decimals), r.expected) << r.text;
  // The root is the one path that keeps its slash; without it the path would be empty.
  EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath("/"), "/");
  EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath("/a/b/"), "/a/b");
  EXPECT_EQ(Quirel_PrefsDialog::deleteLastSlashAtPath("/a/b"), "/a/b");
}

// A value a screen reader sets (AT-SPI's editable text) is checked once its call has been
// answered: one message, then the field holds what the copy holds and the very next OK, by the
// mouse, closes.
TEST(PrefsFrame, AValueSetByAScreenReaderIsCheckedAfterItsCallAndOkThenCloses) {
  struct Row {
    const char* what;
    fnd::Dictionary flags;
    Quirel_CTRLS_PREFTabView::Tab tab;
    // A function rather than a pointer, because the table is filled before any dialog exists.
    std::function<kit::TextField*(Quirel_PrefsDialog&)> field;
    std::string set;
    std::string message;
    std::string after;
  };
  // The two refusals end differently. The long name is shortened to 64 characters and that text is
  // kept, while the low gamma is dropped in favour of the stored 1.8, shown as "1.80".
  const std::vector<Row> rows = {
      {"a 300-letter name", launcherFlags(), Quirel_CTRLS_PREFTabView::kSave,
       [](Quirel_PrefsDialog& d) { return d.mFilenameTextF->getTitle(); }, std::string(300, 'a'),
       "message:10012,0,0,0", std::string(64, 'a')},
      {"a gamma below its range", frameV14Flags(), Quirel_CTRLS_PREFTabView::kColorSetting,
       [](Quirel_PrefsDialog& d) { return d.mGammaTextF->getNumberField(); }, "0.01", "message:1110,0,0,0", "1.80"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    BundleAnswer bundle;
    windows_test::FakeMessages messages;
    Opening o;
    o.scanner = scanner(r.flags);
    o.prefs.setSaveName(std::string("scan"));
    o.prefs.setMonitorGamma(1.8);
    auto dialog = openPrefs(o);
    runPrefs(*dialog, [&] {
      showTab(*dialog, r.tab);
      kit::TextField* field = r.field(*dialog);
      // Goes through Qt's accessibility interface of the inner line edit, the way a screen reader
      // reaches the text, so no key or mouse event takes part.
      QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(field->lineEdit());
      ASSERT_NE(editor, nullptr);
      // As a reader may: the old text deleted, then the new one inserted, in two calls.
      editor->editableTextInterface()->deleteText(0, editor->textInterface()->characterCount());
      editor->editableTextInterface()->insertText(0, QString::fromStdString(r.set));
      // Between the two calls the field is empty for a moment. Checking at once would judge that
      // half-done state and open a message before the reader's call had returned.
      EXPECT_TRUE(messages.shown.empty()) << "nothing opens inside the reader's calls";
      // Runs the check that was put off. The mode has to be ModalPanel because the dialog is in
      // its modal run, and the 0 means no waiting.
      fnd::RunLoop::main().runOnce(fnd::RunLoopMode::ModalPanel, 0);
      EXPECT_EQ(messages.shown, std::vector<std::string>{r.message});
      EXPECT_EQ(field->stringValue(), r.after);
      // One more turn gives a wrongly repeated check the chance to show; the count at the end must
      // still be one.
      fnd::RunLoop::main().runOnce(fnd::RunLoopMode::ModalPanel, 0);
      clickView(dialog->okButton()->getPushBT());
    });
    EXPECT_TRUE(dialog->isOkClose());
    EXPECT_EQ(messages.shown.size(), 1u);
    // In the name row the shortened text is what OK stores. In the gamma row the name was not
    // touched and is still "scan".
    EXPECT_EQ(dialog->getData()->getSaveName(), r.tab == Quirel_CTRLS_PREFTabView::kSave ? r.after : "scan");
    EXPECT_DOUBLE_EQ(dialog->getData()->getMonitorGamma(), 1.8);
  }
}
