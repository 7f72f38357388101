// The favourites manager driven as the advanced mode and a user would: the opener's setters,
// typing, list clicks, buttons, message boxes and the save notice answered; then the lists, the
// results, the notifications and the file on disk.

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
#include "ui/controls/CTRLS_FAVSetNameTextF.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_ScrollView.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/StringField.h"
#include "ui/controls/TableView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/settings/FavoriteDialog.h"
#include "ui/settings/FavoriteDlgWindow.h"
#include "ui/windows/CheckBoxDialog.h"
#include "TestFiles.h"

namespace {

using settings2_test::s2App;

// The trailing slash is needed because filePath() appends the file name directly. The fixture
// calls this while its members are built, so each test starts with an empty folder.
std::string favoriteDialogFolder() {
  return testenv::emptyFolderAt(std::filesystem::path(fnd::Paths::configDir()) / "favoritedialog") + "/";
}

// Goes through the real setting class, so the entry has the keys that class itself writes, and a
// test states only what it cares about.
fnd::Dictionary favoriteEntry(int index, int source, const std::string& name) {
  Quirel_FavoriteSetting f(index, name);
  f.setImageSource(source);
  return f.getDictionary();
}

// Answers the coming modal windows in order: message boxes (1 OK, 0 Cancel) and the save
// notice (answer, and whether its box is ticked first), keeping their texts.
class FavoriteBoxes {
 public:
  // Queues one responder per answer, so {1, 0} presses OK on the first box and Cancel on the
  // second. The text is stored before a button is pressed. A window of another type, or a box
  // without a Cancel button when 0 is asked for, is aborted so that the modal run ends and the
  // test can go on to its checks.
  void answer(std::vector<int> answers) {
    for (int a : answers)
      s2App().onNextModalWindow([this, a](kit::Window& w) {
        auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w);
        texts.push_back(box ? box->textField()->stringValue() : std::string("<no box>"));
        if (box && a == 1) {
          box->okButton()->performClick();
        } else if (box && box->cancelButton()) {
          box->cancelButton()->performClick();
        } else {
          s2App().abortModal();
        }
      });
  }
  // Queues a single responder. The box is ticked before the closing button is pressed, since the
  // dialog reads its state as part of that answer. An unexpected window is recorded as "<no
  // notice>" and aborted.
  void notice(int answer, bool tick) {
    s2App().onNextModalWindow([this, answer, tick](kit::Window& w) {
      auto* notice = dynamic_cast<Quirel_CheckBoxDialog*>(&w);
      texts.push_back(notice ? notice->messageField()->stringValue() : std::string("<no notice>"));
      if (!notice) return s2App().abortModal();
      if (tick) notice->checkBox()->performClick();
      (answer == 1 ? notice->okButton() : notice->cancelButton())->performClick();
    });
  }
  // Texts from both kinds of window, in the order shown. They pile up over a whole test, so tests
  // that loop clear them before counting again.
  std::vector<std::string> texts;
};

// The crops, template, preferences and folder last for the whole test, while each open() builds a
// new dialog over them. Unsaved list changes are thus lost on reopening, and only what reached the
// file comes back. The dialog holds plain pointers to these members, so it is declared after them
// and destroyed first.
class FavoriteDialogTest : public ::testing::Test {
 protected:
  FavoriteDialogTest() {
    // A template crop and a preference set with values of their own, so that a field taken from
    // the wrong place shows.
    templ.setResolution(300);
    // The crops made by crop() derive their threshold from the resolution instead, so a 2400 crop
    // has 240 where the template has 60.
    templ.setThreshold(60);
    prefs.setLampTime(7);
    prefs.setColorSetting(0, 1);
    // Slot 4 matches the colour mode that crop() sets, so a favourite recorded from such a crop
    // should carry setting 2, not the 1 of slot 0.
    prefs.setColorSetting(4, 2);
    prefs.setSaveName(std::string("scan"));
  }
  // Adds a crop to the shared list in call order, which matters when several are focused.
  std::shared_ptr<Quirel_CropInfo> crop(int resolution, bool focus, int source = 0) {
    auto c = std::make_shared<Quirel_CropInfo>();
    c->setImageSource(source);
    c->setResolution(resolution);
    c->setColorMode(4);
    c->setThreshold(resolution / 10);
    c->setBackLightCorrect(2);
    c->setFocus(focus);
    crops.push_back(c);
    return c;
  }
  // The defaults describe a plain opening. toneNo 0, messages false and an empty outputSize mean
  // that the matching setter is not called at all, which is how a test checks what an entry keeps
  // when nothing is handed in.
  struct Opening {
    int source = 0;
    int toneNo = 0;
    std::optional<std::string> toneName;
    bool showSaveMsg = true, thumbnails = false;
    bool v1700 = true;
    bool messages = false;
    std::optional<std::string> outputSize;
  };
  // What the advanced mode does, in its order; it closes the dialog on either post.
  void open() { open(Opening{}); }
  void open(const Opening& o) {
    info = settings2_test::s2Scanner(true, true, true, o.v1700);
    dialog = std::make_unique<Quirel_FavoriteDialog>(&crops, &templ, &prefs, folder,
                                                     std::vector<std::string>{"User Settings", "Default"}, info.get());
    if (o.toneNo != 0) dialog->setToneSetting(o.toneNo, o.toneName);
    dialog->setToneBC_OpenState(false);
    dialog->setImageSource(o.source);
    dialog->createFavoriteDialog();
    dialog->setInitSetting();
    dialog->setShowSaveMsg(o.showSaveMsg, o.thumbnails);
    dialog->setExposureOpen(true);
    if (o.messages) dialog->setMessageState_BookCorrect(false, true, true, true, true, true, true, false);
    if (o.outputSize) dialog->setOutputSizeName(o.outputSize, {4, 400, 10.16}, {6, 600, 15.24}, true);
    dialog->setDialogState(fnd::makeShared(fnd::Dictionary{{"ToneCurveOpen", true}}));
    dialog->showFavoriteDialog();
    // Made anew on each opening, so its seen list holds only the posts of the current dialog.
    closer = std::make_unique<settings2_test::S2Posts>(
        std::vector<std::string>{Quirel_FavoriteDialog::kSavePost, Quirel_FavoriteDialog::kCancelPost});
    // Drops the handlers of the previous opening before adding those for this one. They are bound
    // to the dialog's address as sender, so they have to be registered again for each new dialog.
    closeTokens.clear();
    for (const char* post : {Quirel_FavoriteDialog::kSavePost, Quirel_FavoriteDialog::kCancelPost})
      closeTokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
          post, dialog.get(), [this](const fnd::Notification&) { dialog->closeFavoriteDialog(); }));
  }
  // The close handlers go first, so nothing reacts while the window is taken down. Answers that
  // were queued but never used are reported here, which is how a box that failed to appear makes
  // its test fail.
  void TearDown() override {
    closeTokens.clear();
    if (dialog) dialog->getWindow()->orderOut();
    EXPECT_EQ(s2App().pendingModalResponders(), 0u) << "a message box that was expected did not show";
  }
  // The field becomes first responder before its text is replaced, so the change arrives as an
  // edit in the focused field, and the buttons can react to it.
  void typeName(const std::string& text) {
    dialog->getWindow()->makeFirstResponder(dialog->nameField()->getTextF());
    dialog->nameField()->getTextF()->replaceText(text);
  }
  void click(Quirel_CTRLS_PushButton* button) { button->getPushBT()->performClick(); }
  bool enabled(Quirel_CTRLS_PushButton* button) { return button->getPushBT()->isEnabled(); }
  // Leaves the answering of message boxes to the caller: their responders must be queued
  // beforehand, because the click returns only after such a box has been closed.
  void add(const std::string& name) {
    typeName(name);
    click(dialog->addButton());
  }
  std::string name() const { return dialog->nameField()->getStringValue(); }
  // Looks into the current dialog's own list, so it needs an open() first, and a reference taken
  // from it must not be kept past the next one.
  const Quirel_FavoriteFile::List& platen() const { return dialog->list(Quirel_FavoriteFile::kPlaten); }
  std::string filePath() const { return folder + "Favorite.xml"; }
  // A failed assertion here ends only this helper, not the test that called it, though the test is
  // still marked as failed.
  void writeFile(const fnd::Array& entries) {
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(entries), filePath()));
  }
  // A file that cannot be read gives an empty array, so callers check the size before they index
  // into the result.
  fnd::Array readFile() const {
    const auto back = fnd::PropertyList::readFile(filePath());
    return back.ok() ? back.value->toArray() : fnd::Array();
  }

  settings2_test::S2Texts texts;
  FavoriteBoxes boxes;
  std::string folder = favoriteDialogFolder();
  CropList crops;
  Quirel_CropInfo templ;
  Quirel_PreferenceInfo prefs;
  std::unique_ptr<Quirel_UIScannerInfo> info;
  std::unique_ptr<Quirel_FavoriteDialog> dialog;
  std::unique_ptr<settings2_test::S2Posts> closer;
  std::vector<fnd::NotificationCenter::Token> closeTokens;
};

}  // namespace

TEST_F(FavoriteDialogTest, WithoutAFileSaveWritesOnlyTheNewEntryWithTheFocusCropsSettings) {
  crop(600, true);
  crop(1200, false);
  crop(2400, true);  // the last focused crop is the one recorded
  // The save message is switched off because three crops would otherwise bring up the notice, and
  // no answer is queued for it.
  open({.toneNo = 4, .toneName = "Cool", .showSaveMsg = false, .messages = true, .outputSize = "Postcard"});
  EXPECT_EQ(name(), "Custom");
  EXPECT_FALSE(enabled(dialog->deleteButton()));
  // With no file and nothing added there is nothing to save; the button becomes available after
  // the first add below.
  EXPECT_FALSE(enabled(dialog->saveButton()));
  // Tool tips follow the enabled state.
  EXPECT_TRUE(dialog->saveButton()->getPushBT()->toolTip().empty());
  EXPECT_FALSE(dialog->addButton()->getPushBT()->toolTip().empty());
  // Blanks, the em-size space among them, do not count and are dropped around the name.
  for (const char* blank : {"   ", "\u3000 \u3000", ""}) {
    // Each blank is typed over the one before. Two are made of spaces only and the third is empty,
    // and none of them may enable Add.
    typeName(blank);
    EXPECT_FALSE(enabled(dialog->addButton())) << "[" << blank << "]";
  }
  add(" \u3000Holiday\u3000 ");
  ASSERT_EQ(platen().size(), 1u);
  EXPECT_EQ(platen()[0]->getName(), "Holiday");
  EXPECT_EQ(name(), "Custom");  // a fresh default name for the next one
  EXPECT_TRUE(enabled(dialog->saveButton()));
  EXPECT_EQ(dialog->saveButton()->getPushBT()->toolTip(), "Save the list and close");
  EXPECT_EQ(dialog->getLastAddIndex(), platen()[0]->getIndex());

  click(dialog->saveButton());
  EXPECT_EQ(closer->seen, std::vector<std::string>{Quirel_FavoriteDialog::kSavePost});
  EXPECT_TRUE(dialog->getWindow()->closeFlg());
  const fnd::Array stored = readFile();
  ASSERT_EQ(stored.size(), 1u);
  const Quirel_FavoriteSetting back(stored[0].toDictionary());
  EXPECT_EQ(back.getName(), "Holiday");
  // 2400 is the third crop's resolution. Had the first focused crop been taken, this would be 600,
  // and the threshold below 60 instead of 240.
  EXPECT_EQ(back.getResolution(), 2400);
  EXPECT_EQ(back.getThreshold(), 240);
  EXPECT_EQ(back.getLightCorrect(), 2);
  EXPECT_EQ(back.getLampTime(), 7);
  EXPECT_EQ(back.getColorSetting(), 2);  // the preferences' setting for the crop's colour mode
  EXPECT_EQ(back.getSaveName(), "scan");
  EXPECT_FALSE(back.getToneBC_OpenState());
  EXPECT_EQ(back.getToneSettingNo(), 4);
  EXPECT_EQ(back.getToneSettingName(), "Cool");
  EXPECT_TRUE(back.getExposureOpen());
  ASSERT_TRUE(back.getDialogState());
  EXPECT_TRUE(back.getDialogState()->boolean("ToneCurveOpen"));
  EXPECT_FALSE(back.getShowBookCorrectMessage());
  EXPECT_FALSE(back.getShowColorModeAndDataFormatMessage());
  EXPECT_FALSE(back.getShowSaveFavoriteMessage());
  EXPECT_EQ(back.getOutputSizeName(), "Postcard");
  EXPECT_TRUE(back.getOutputSizeRotated());
  // The second triple given to setOutputSizeName is the height: 6 inches at 100 pixels per inch
  // are 600 pixels, or 15.24 cm. It is stored as handed in, not swapped with the 400 of the width,
  // although the rotated flag is set.
  EXPECT_DOUBLE_EQ(back.getOutputSizeHeight().pixel, 600);
}

// No box is answered, as an empty crop list is not a case for the save notice. The resolution of
// 300 and threshold of 60 are those the fixture gave the template.
TEST_F(FavoriteDialogTest, WithoutCropsTheTemplateCropIsRecorded) {
  open();
  add("Plain");
  ASSERT_EQ(platen().size(), 1u);
  EXPECT_EQ(platen()[0]->getResolution(), 300);
  EXPECT_EQ(platen()[0]->getThreshold(), 60);
}

TEST_F(FavoriteDialogTest, ReservedNamesAndCaseDuplicatesAndWhatAnOverwriteKeeps) {
  Quirel_FavoriteSetting old(5, std::string("Holiday"));
  // These values differ from what open() hands in or leaves out, so the checks at the end can tell
  // kept values from replaced ones.
  old.setToneSettingNo(3);
  old.setToneSettingName(std::string("Warm"));
  old.setShowBookCorrectMessage(false);
  old.setOutputSizeName(std::string("Postcard"));
  old.setResolution(150);
  writeFile({fnd::Value(old.getDictionary()), fnd::Value(favoriteEntry(6, 0, "Other"))});
  crop(800, true);
  open();
  // One answer for each add below: OK to the refusal, Cancel to the first overwrite question, OK
  // to the second.
  boxes.answer({1, 0, 1});
  add("User Settings");  // reserved: refused
  add("HOLIDAY");        // Cancel leaves the entry
  EXPECT_EQ(platen()[0]->getName(), "Holiday");
  EXPECT_EQ(platen()[0]->getResolution(), 150);
  add("HOLIDAY");        // OK overwrites it
  ASSERT_EQ(boxes.texts.size(), 3u);
  EXPECT_NE(boxes.texts[0].find("reserved"), std::string::npos) << boxes.texts[0];
  EXPECT_NE(boxes.texts[1].find("“HOLIDAY” already exists"), std::string::npos) << boxes.texts[1];
  ASSERT_EQ(platen().size(), 2u);
  const Quirel_FavoriteSetting& entry = *platen()[0];
  EXPECT_EQ(entry.getName(), "HOLIDAY");
  // An overwrite takes the typed spelling and the focused crop's resolution, 800 in place of 150,
  // but the entry stays in its row with index 5. That index then counts as the last added, though
  // no new entry was made.
  EXPECT_EQ(entry.getIndex(), 5);
  EXPECT_EQ(entry.getResolution(), 800);
  // Nothing handed in for these: the entry keeps its own.
  EXPECT_EQ(entry.getToneSettingNo(), 3);
  EXPECT_EQ(entry.getToneSettingName(), "Warm");
  EXPECT_FALSE(entry.getShowBookCorrectMessage());
  EXPECT_EQ(entry.getOutputSizeName(), "Postcard");
  EXPECT_EQ(dialog->getLastAddIndex(), 5);
  EXPECT_TRUE(enabled(dialog->saveButton()));
}

TEST_F(FavoriteDialogTest, ATenthEntryFillsTheListEvenWhenTheFileHoldsMore) {
  // Ten entries reach the limit exactly; twelve stand for a file that already exceeds it. The
  // extra two are loaded and kept, but still no entry can be added.
  for (int count : {10, 12}) {
    fnd::Array entries;
    for (int i = 0; i < count; ++i) entries.push_back(fnd::Value(favoriteEntry(100 + i, 0, "F" + std::to_string(i))));
    entries.push_back(fnd::Value(favoriteEntry(200, 1, "Film")));
    writeFile(entries);
    open();
    // Row 9 is the tenth entry, F9, in both passes. With twelve entries the selection therefore
    // stops at the limit and does not go to the last row.
    EXPECT_EQ(dialog->listView()->selectedRow(), 9) << count;
    EXPECT_EQ(name(), "F9");
    EXPECT_TRUE(enabled(dialog->deleteButton()));
    EXPECT_FALSE(enabled(dialog->saveButton()));
    boxes.answer({1});
    add("Eleventh");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "No more than 10 entries can be stored. Delete an entry first.");
    EXPECT_EQ(platen().size(), static_cast<std::size_t>(count));
    // Overwriting still works, and leaves the overwritten entry selected and named.
    boxes.answer({1});
    // Matches F3 without regard to case, so the count does not grow and the limit does not apply;
    // the only box is the overwrite question.
    add("f3");
    EXPECT_EQ(platen()[3]->getName(), "f3");
    EXPECT_EQ(dialog->listView()->selectedRow(), 3);
    EXPECT_EQ(name(), "f3");
    boxes.texts.clear();
    // The negative-film list is another list: not full.
    open({.source = 3});
    // The single row is the "Film" entry, stored with source 1 but shown for source 3: both
    // sources share one list. As that list has room, a default name is offered and no row's name
    // is taken over.
    EXPECT_EQ(dialog->listView()->numberOfRows(), 1);
    EXPECT_EQ(name(), "Custom");
  }
}

TEST_F(FavoriteDialogTest, AFullListShowsItsSelectedRowOnOpeningAndAfterAnOverwrite) {
  // A name wider than the list adds the horizontal scroller, which takes room from the rows.
  for (bool wide : {false, true}) {
    fnd::Array entries;
    for (int i = 0; i < 10; ++i)
      entries.push_back(fnd::Value(favoriteEntry(100 + i, 0, wide && i == 2 ? std::string(32, 'W') : "F" + std::to_string(i))));
    writeFile(entries);
    open();
    kit::TableView* table = dialog->listView()->getTableView();
    // True only if the row is selected and lies within the visible part from top to bottom. The
    // isEmpty check keeps a row without a rectangle from passing as visible.
    auto rowShown = [&](int n) {
      const fnd::Rect visible = table->visibleRect();
      const fnd::Rect row = table->rectOfRow(n);
      return dialog->listView()->selectedRow() == n && !row.isEmpty() && row.minY() >= visible.minY() &&
             row.maxY() <= visible.maxY();
    };
    EXPECT_TRUE(rowShown(9)) << "on opening, wide " << wide;
    // The first entry overwritten while the list shows its end.
    dialog->listView()->getScrollView()->scrollToPoint({0, table->rectOfRow(9).maxY()});
    boxes.answer({1});
    add("F0");
    EXPECT_TRUE(rowShown(0)) << "after overwriting, wide " << wide;
    boxes.texts.clear();
  }
}

TEST_F(FavoriteDialogTest, IndexesDefaultNamesAndDeletingTheLastAdded) {
  writeFile({fnd::Value(favoriteEntry(134507123, 1, "Taken index"))});
  open();
  // The clock gives milliseconds since midnight: 13:45:07.123 is 49507 seconds and 123 ms, or
  // 49507123. The index is made from the digits of the time, 134507123, not from that count.
  dialog->setClock([] { return ((13 * 60 + 45) * 60 + 7) * 1000LL + 123; });  // 13:45:07.123, twice
  add("Custom");
  EXPECT_EQ(name(), "Custom-2");
  // Adds the suggested name unchanged, so the next suggestion has to skip both "Custom" and
  // "Custom-2".
  add(name());
  EXPECT_EQ(name(), "Custom-3");
  ASSERT_EQ(platen().size(), 2u);
  // The negative list's entry already has the time's index: the adds count on from it.
  EXPECT_EQ(platen()[0]->getIndex(), 134507124);
  EXPECT_EQ(platen()[1]->getIndex(), 134507125);
  EXPECT_EQ(dialog->getLastAddIndex(), 134507125);
  // Deleting another entry keeps the last index; deleting the last added clears it.
  dialog->listView()->getTableView()->performClickOnRow(0);
  EXPECT_EQ(name(), "Custom");
  EXPECT_TRUE(enabled(dialog->deleteButton()));
  boxes.answer({0, 1});
  click(dialog->deleteButton());  // Cancel keeps it
  EXPECT_EQ(platen().size(), 2u);
  click(dialog->deleteButton());
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[1], "Do you want to delete “Custom”?");
  ASSERT_EQ(platen().size(), 1u);
  EXPECT_EQ(dialog->getLastAddIndex(), 134507125);
  // "Custom" is free again once its entry is gone, so it is offered anew although "Custom-2" still
  // exists. Nothing is selected after the deletion, which is why Delete is disabled.
  EXPECT_EQ(name(), "Custom");
  EXPECT_FALSE(enabled(dialog->deleteButton()));
  // Row 0 is now "Custom-2", the last one added, so deleting it resets the index to -1.
  dialog->listView()->getTableView()->performClickOnRow(0);
  boxes.answer({1});
  click(dialog->deleteButton());
  EXPECT_EQ(dialog->getLastAddIndex(), -1);
  EXPECT_TRUE(platen().empty());
}

TEST_F(FavoriteDialogTest, SaveWritesPlatenNegativePositiveAndKeepsWhatNoListShows) {
  const fnd::Dictionary otherSource = favoriteEntry(60, 6, "Source six");
  // The entries are deliberately out of order, with a source that no list shows and a value that
  // is not a dictionary between them, so that the order after saving can only come from the
  // dialog.
  writeFile({fnd::Value(favoriteEntry(20, 2, "Posi")), fnd::Value(otherSource), fnd::Value("loose"),
             fnd::Value(favoriteEntry(10, 0, "Platen")), fnd::Value(favoriteEntry(30, 3, "Nega"))});
  crop(1200, true, 1);
  open({.source = 1});
  EXPECT_EQ(dialog->listView()->numberOfRows(), 1);
  add("New film");
  click(dialog->saveButton());
  const fnd::Array stored = readFile();
  std::vector<std::string> names;
  for (const fnd::Value& v : stored) names.push_back(v.isDictionary() ? v.toDictionary().string("Name") : v.toString());
  // The lists are written in turn, with the new film entry behind the one loaded into its list.
  // What no list shows follows in its old order: first the entry with source 6, then the loose
  // text.
  EXPECT_EQ(names, (std::vector<std::string>{"Platen", "Nega", "New film", "Posi", "Source six", "loose"}));
  // The whole dictionary is compared, so an entry the dialog cannot show must come back with
  // nothing added or dropped.
  EXPECT_EQ(stored[4].toDictionary(), otherSource);

  // With a source outside 0 to 4 the list is empty and nothing can be added; Save changes nothing.
  const std::string before = testenv::readFile(filePath());
  open({.source = 6});
  EXPECT_EQ(dialog->listView()->numberOfRows(), 0);
  EXPECT_FALSE(enabled(dialog->addButton()));
  typeName("Anything");
  EXPECT_FALSE(enabled(dialog->addButton()));
  click(dialog->addButton());
  click(dialog->cancelButton());
  EXPECT_EQ(closer->seen, std::vector<std::string>{Quirel_FavoriteDialog::kCancelPost});
  EXPECT_EQ(testenv::readFile(filePath()), before);
}

TEST_F(FavoriteDialogTest, TheSaveNoticeShowsOnlyForSeveralCrops) {
  crop(600, true);
  open();
  add("Single");  // one crop: no notice
  EXPECT_EQ(platen().size(), 1u);

  // The second crop is enough to bring up the notice, even though it is not focused.
  crop(1200, false);
  open({.thumbnails = true});
  boxes.notice(0, false);
  add("Abandoned");
  // "Single" was never saved, so the new dialog began with an empty list, and cancelling the
  // notice added nothing to it.
  EXPECT_TRUE(platen().empty());
  boxes.notice(1, true);
  add("Two crops");
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_NE(boxes.texts[0].find("thumbnail"), std::string::npos) << boxes.texts[0];
  EXPECT_EQ(platen().size(), 1u);
  // The tick reaches the dialog's own flag, so the next add goes through with no answer queued.
  EXPECT_FALSE(dialog->getShowSaveMsg());
  add("No notice now");
  EXPECT_EQ(platen().size(), 2u);

  // The opener passes the flag as true again, so the notice returns. Without thumbnails it has the
  // wording about areas, and leaving the box unticked keeps the flag on.
  open();
  boxes.notice(1, false);
  add("Areas");
  ASSERT_EQ(boxes.texts.size(), 3u);
  EXPECT_NE(boxes.texts[2].find("Only one area's settings"), std::string::npos) << boxes.texts[2];
  EXPECT_TRUE(dialog->getShowSaveMsg());

  open({.showSaveMsg = false});
  add("Switched off");
  EXPECT_EQ(boxes.texts.size(), 3u);
}

TEST_F(FavoriteDialogTest, AFailedSaveKeepsTheDialogAndTheFileAndPostsNothing) {
  writeFile({fnd::Value(favoriteEntry(41, 0, "Kept"))});
  const std::string before = testenv::readFile(filePath());
  open();
  add("New");
  // The folder without its trailing slash, as whileUnwritable is given the directory itself.
  const std::string dir = folder.substr(0, folder.size() - 1);
  testenv::whileUnwritable(dir, [&] {
    boxes.answer({1});
    click(dialog->saveButton());
  });
  // One box reports the failure and names the file. The dialog stays open with its changes, so the
  // save after the folder is writable again succeeds with both the old and the new entry.
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("could not be saved"), std::string::npos);
  EXPECT_NE(boxes.texts[0].find(filePath()), std::string::npos);
  EXPECT_TRUE(closer->seen.empty());
  EXPECT_FALSE(dialog->getWindow()->closeFlg());
  EXPECT_EQ(testenv::readFile(filePath()), before);
  click(dialog->saveButton());
  EXPECT_EQ(closer->seen, std::vector<std::string>{Quirel_FavoriteDialog::kSavePost});
  EXPECT_EQ(readFile().size(), 2u);
}

TEST_F(FavoriteDialogTest, HostileFilesOpenSafely) {
  // The first text needs its explicit length of 9, because it starts with a zero byte that would
  // otherwise end it at once. The second is a well-formed property list, but its root is a
  // dictionary where an array is expected.
  const std::vector<std::string> hostile = {
      std::string("\x00\x01garbage", 9),
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Name</key><string>x</string></dict></plist>",
  };
  long kept = 0;
  for (const std::string& bytes : hostile) {
    std::ofstream(filePath(), std::ios::binary | std::ios::trunc) << bytes;
    open();
    EXPECT_EQ(dialog->listView()->numberOfRows(), 0);
    add("New");
    click(dialog->saveButton());
    EXPECT_EQ(closer->seen, std::vector<std::string>{Quirel_FavoriteDialog::kSavePost});
    // Each beside the one before, never over it.
    EXPECT_EQ(testenv::readFile(fnd::FileManager::unreadablePath(filePath(), ++kept)), bytes);
    EXPECT_EQ(readFile().size(), 1u);
  }
  // Wrong kinds read as nothing and never stop the others from loading.
  fnd::Dictionary odd{{"Name", fnd::Value(7)}, {"Index", fnd::Value("x")}, {"ImageSource", fnd::Value(0)},
                      {"Threshold", fnd::Value(fnd::Array{})}};
  writeFile({fnd::Value(odd), fnd::Value(42), fnd::Value(favoriteEntry(9, 0, "Fine"))});
  open();
  // The odd dictionary has a usable source of 0 and so still gets a row next to "Fine"; the number
  // 42 gets none. On saving, 42 moves behind the listed entries, which puts it at position 3.
  EXPECT_EQ(dialog->listView()->numberOfRows(), 2);
  add("Fresh");
  click(dialog->saveButton());
  const fnd::Array stored = readFile();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[1].toDictionary().string("Name"), "Fine");
  EXPECT_EQ(stored[2].toDictionary().string("Name"), "Fresh");
  EXPECT_EQ(stored[3].toInt(), 42);
}

TEST_F(FavoriteDialogTest, TheOpenersModalRunEndsOnSave) {
  open();
  // Whatever lowered it, the dialog takes level 11 back when it becomes key.
  dialog->getWindow()->setLevel(0);
  dialog->getWindow()->resignKeyWindow();
  dialog->getWindow()->makeKeyWindow();
  EXPECT_EQ(dialog->getWindow()->level(), 11);
  // Queued before the run starts, because runModalForWindow does not return until the window is
  // closed, and the typing and clicking have to happen inside it.
  s2App().onNextModalWindow([this](kit::Window&) {
    add("Modal");
    click(dialog->saveButton());
  });
  // The opener's handler closes the window, which ends the run.
  s2App().runModalForWindow(*dialog->getWindow());
  EXPECT_EQ(closer->seen, std::vector<std::string>{Quirel_FavoriteDialog::kSavePost});
  EXPECT_TRUE(dialog->getWindow()->closeFlg());
  EXPECT_FALSE(dialog->getWindow()->isVisible());
  EXPECT_EQ(readFile().size(), 1u);
}

TEST_F(FavoriteDialogTest, PictureOfTheFavouritesManager) {
  fnd::Array entries;
  for (const char* n : {"Everyday colour", "Documents 300 dpi", "Photos, fine detail", "Old prints, faded",
                        "Line art for the web"})
    entries.push_back(fnd::Value(favoriteEntry(static_cast<int>(entries.size()) + 1, 0, n)));
  writeFile(entries);
  open();
  // Selects a row so that the picture shows the highlight, the name in the field and the Delete
  // button enabled.
  dialog->listView()->getTableView()->performClickOnRow(2);
  auto& w = *dialog->getWindow();
  // Draws the content now, so the grab does not depend on a later pass of the event loop. Only the
  // writing of the picture is checked; its look is left to whoever opens the printed path.
  w.contentView()->display();
  const std::string png = settings2_test::s2PngPath("settings-favorites.png");
  EXPECT_TRUE(w.grabToPng(png));
  std::cout << "gallery: " << png << "\n";
}
