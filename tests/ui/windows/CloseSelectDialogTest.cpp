/*
 * Exercises two windows: a question with two rows, whose OK button posts the chosen row as the
 * number "Exit", and a notice that names the folder holding the saved pictures. CloseSelectOutward
 * listens for these posts, and the tests press buttons or keys and then read what it recorded.
 * Both windows go through createDialog, showDialog and closeDialog in that order, and the notice
 * is given its preferences before createDialog because its text is read right after it. Run
 * modally, the notice returns 1 from showModalDialog and posts nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "../../support/TestEnvironment.h"
#include "foundation/Paths.h"
#include "kit/Application.h"
#include "ui/base/PostNotification.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/windows/CloseSavePathtDialog.h"
#include "ui/windows/CloseSelectDialog.h"

namespace fs = std::filesystem;

namespace {

// Records the override posts. The three vectors grow together, so one index describes one post in
// all of them. The observer holds the address of this object, which therefore has to stay where it
// was built.
struct CloseSelectOutward {
  CloseSelectOutward()
      : token(fnd::NotificationCenter::defaultCenter().observe(
            Quirel_PostNotification::kOverrideNotification, nullptr, [this](const fnd::Notification& n) {
              // A post without user info is skipped entirely and does not change the counts the
              // tests compare.
              if (!n.userInfo) return;
              names.push_back(n.userInfo->string(Quirel_PostNotification::kOverrideNotificationName));
              // A post without "Exit" is stored as -1, which cannot be mistaken for the row
              // answers 0 and 1.
              exits.push_back(n.userInfo->contains("Exit") ? static_cast<int>(n.userInfo->integer("Exit")) : -1);
              senders.push_back(n.sender);
            })) {}
  std::vector<std::string> names;
  std::vector<int> exits;
  std::vector<const void*> senders;
  // Declared last, so the vectors exist before the observer is registered and are destroyed after
  // the token.
  fnd::NotificationCenter::Token token;
};

}  // namespace

TEST(CloseSelectDialog, OkAnswersTheChosenRowOutward) {
  CloseSelectOutward outward;
  // A plain int stands in for the controller; the tests compare its address with the sender and do
  // not use its value.
  int controller = 0;
  for (int choice : {1, 0}) {
    SCOPED_TRACE(choice);
    Quirel_CloseSelectDialog dialog;
    dialog.setUIMObject(&controller);
    dialog.createDialog(1);
    dialog.selectAutoExit(choice);
    EXPECT_EQ(dialog.selectedAutoExit(), choice);
    EXPECT_FALSE(dialog.isChecked());
    dialog.okButton()->performClick();
    EXPECT_TRUE(dialog.getWindow()->stopEvent());
    ASSERT_FALSE(outward.names.empty());
    EXPECT_EQ(outward.names.back(), "closeSelectClickButtonPost");
    // The record keeps growing over both passes. If OK posted nothing in the second pass, the last
    // entry would still be the first pass's 1 and would fail against 0.
    EXPECT_EQ(outward.exits.back(), choice);
    EXPECT_EQ(outward.senders.back(), &controller);
  }
  // Clicking the other row answers it.
  Quirel_CloseSelectDialog dialog;
  dialog.createDialog();
  dialog.selectAutoExit(1);
  // Choice 1 is set first, so a 0 afterwards must come from the click. Cell (1, 0) carries choice
  // 0, so the cell's index is not the answer.
  dialog.radioButton()->performClickOnCell(1, 0);
  EXPECT_EQ(dialog.selectedAutoExit(), 0);
  dialog.checkBox()->performClick();
  EXPECT_TRUE(dialog.isChecked());
  const std::size_t before = outward.names.size();
  // Once the data source waits, OK answers the next hook instead.
  auto status = std::make_shared<Quirel_progressCancelStatus>();
  // The post hands the dialog a shared status object to wait on. From then on OK posts nothing
  // outward and leaves the status at 0; the number becomes 1 when closeSelectMousedownEvent2 is
  // next called with that status.
  fnd::NotificationCenter::defaultCenter().post(
      "closeSelectMousedownEventPost2", nullptr,
      fnd::makeShared(fnd::Dictionary{{"pCancelSts", fnd::Value::object(status)}}));
  dialog.okButton()->performClick();
  EXPECT_EQ(outward.names.size(), before);
  EXPECT_EQ(status->getCancelNum(), 0);
  dialog.closeSelectMousedownEvent2(status);
  EXPECT_EQ(status->getCancelNum(), 1);
}

TEST(CloseSelectDialog, VariantOneExplainsEachRowAndIsAtLeast450Wide) {
  kit::Window parent(fnd::Rect(100, 100, 800, 600), kit::kTitledWindowMask);
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    Quirel_CloseSelectDialog dialog;
    dialog.createDialog(variant);
    const fnd::Size content = dialog.getWindow()->contentRectSize();
    EXPECT_GE(content.width, 450);
    // Variant 0 has no explaining texts, so subText gives null there and must not be followed.
    EXPECT_EQ(dialog.subText(0) != nullptr, variant == 1);
    if (variant == 1) {
      // Beside its row, right of the widest row title, inside the window.
      const fnd::Rect radio = dialog.radioButton()->frame();
      EXPECT_GE(dialog.subText(0)->frame().origin.x, radio.origin.x + radio.size.width);
      // The y axis points up, so the larger y means that text 0 stands above text 1.
      EXPECT_GT(dialog.subText(0)->frame().origin.y, dialog.subText(1)->frame().origin.y);
      EXPECT_LE(dialog.subText(0)->frame().origin.x + dialog.subText(0)->frame().size.width, content.width);
    }
    // OK centred at the bottom.
    const fnd::Rect ok = dialog.okButton()->frame();
    // A width of 450 puts the 100-wide button at x = 175; rounding down keeps it on a whole point
    // when the width is odd, so 451 also gives 175.
    EXPECT_DOUBLE_EQ(ok.origin.x, std::floor((content.width - 100) / 2));
    EXPECT_DOUBLE_EQ(ok.origin.y, 5);
    dialog.showDialog(&parent);
    EXPECT_TRUE(dialog.getWindow()->isVisible());
    if (variant == 1) {
      dialog.getWindow()->display();
      const fs::path png = testenv::freshFolder("close-select-shot") / "close-select-variant1.png";
      EXPECT_TRUE(dialog.getWindow()->grabToPng(png.string()));
      std::cout << "close-select window: " << png.string() << std::endl;
    }
    dialog.closeDialog();
    EXPECT_FALSE(dialog.getWindow()->isVisible());
  }
}

TEST(CloseSavePathtDialog, PicturesFolderShowsByItsName) {
  const std::string pictures = fnd::Paths::picturesDir();
  // The subfolder is really created, so that the linked path checked at the end leads to a folder
  // that exists.
  fs::create_directories(fs::path(pictures) / "Scans");
  const std::string name = fs::path(pictures).filename().string();
  struct Row {
    std::string given;
    std::string shown;
  };
  // A trailing slash is dropped both inside and outside the pictures folder. With a pictures
  // folder /home/u/Pictures, the path /home/u/Pictures/Scans/ is shown as Pictures/Scans.
  const Row rows[] = {
      {pictures + "/Scans/", name + "/Scans"},
      {pictures + "/Scans", name + "/Scans"},
      {pictures, name},
      {"/srv/scans/", "/srv/scans"},
      {pictures + "x/Scans", pictures + "x/Scans"},  // only begins like it
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.given);
    EXPECT_EQ(Quirel_CloseSavePathtDialog::displaySavePath(r.given), r.shown);
  }
  // Reached through a link, it is still the Pictures folder.
  const fs::path link = testenv::freshFolder("save-path-link") / "pics";
  fs::create_directory_symlink(pictures, link);
  // The link's own path shares no beginning with the pictures folder, so comparing the text of the
  // paths would not be enough here.
  EXPECT_EQ(Quirel_CloseSavePathtDialog::displaySavePath((link / "Scans").string() + "/"), name + "/Scans");
}

// No folder chosen in the preferences (a fresh account): the pictures went to the pictures folder,
// and the notice names it.
TEST(CloseSavePathtDialog, NoFolderChosenNamesThePicturesFolder) {
  auto prefs = std::make_shared<Quirel_PreferenceInfo>();
  Quirel_CloseSavePathtDialog notice;
  notice.setPreferenceInfo(prefs);
  notice.createDialog();
  // The tool tip holds the full path alone, while the field shows the short name and the full path
  // on two lines.
  EXPECT_EQ(notice.savePathField()->toolTip(), fnd::Paths::picturesDir());
  EXPECT_EQ(notice.savePathField()->stringValue(),
            fs::path(fnd::Paths::picturesDir()).filename().string() + "\n" + fnd::Paths::picturesDir());
  notice.closeDialog();
}

TEST(CloseSavePathtDialog, NonModalAnswersOutwardModalEndsItsRun) {
  CloseSelectOutward outward;
  auto prefs = std::make_shared<Quirel_PreferenceInfo>();
  prefs->setSavePath(fnd::Paths::picturesDir() + "/Scans/");
  kit::Window parent(fnd::Rect(100, 100, 800, 600), kit::kTitledWindowMask);
  int controller = 0;
  {
    // The block destroys the non-modal notice before the modal one is built, so the later count
    // concerns the modal one alone.
    Quirel_CloseSavePathtDialog notice;
    notice.setUIMObject(&controller);
    notice.setPreferenceInfo(prefs);
    notice.createDialog();
    // The desktop's name of the folder, and on the next line where it is.
    EXPECT_EQ(notice.savePathField()->stringValue(), fs::path(fnd::Paths::picturesDir()).filename().string() +
                                                         "/Scans\n" + fnd::Paths::picturesDir() + "/Scans");
    EXPECT_EQ(notice.savePathField()->toolTip(), fnd::Paths::picturesDir() + "/Scans");
    notice.showDialog(&parent);
    EXPECT_TRUE(notice.getWindow()->isVisible());
    notice.getWindow()->display();
    const fs::path png = testenv::freshFolder("save-path-shot") / "save-path-notice.png";
    EXPECT_TRUE(notice.getWindow()->grabToPng(png.string()));
    std::cout << "save-path notice: " << png.string() << std::endl;
    notice.okButton()->performClick();
    ASSERT_EQ(outward.names.size(), 1u);
    EXPECT_EQ(outward.names[0], "closeSelectClickButtonPost");
    EXPECT_EQ(outward.exits[0], -1);  // an empty answer
    EXPECT_EQ(outward.senders[0], &controller);
    notice.closeDialog();
    EXPECT_FALSE(notice.getWindow()->isVisible());
  }
  Quirel_CloseSavePathtDialog modal;
  modal.setPreferenceInfo(prefs);
  modal.createDialog();
  bool ranModally = false;
  // Registered before showModalDialog, because the click on OK has to happen inside the run to end
  // it.
  kit::Application::shared().onNextModalWindow([&](kit::Window& w) {
    ranModally = &w == modal.getWindow();
    modal.checkBox()->performClick();
    modal.okButton()->performClick();
  });
  EXPECT_EQ(modal.showModalDialog(&parent), 1);
  EXPECT_TRUE(ranModally);
  EXPECT_TRUE(modal.isDisplayModal());
  EXPECT_TRUE(modal.isChecked());
  // The window is already hidden when the run ends, before closeDialog is called.
  EXPECT_FALSE(modal.getWindow()->isVisible());
  EXPECT_EQ(outward.names.size(), 1u);  // the modal notice answers nobody outward
  modal.closeDialog();
}

namespace {
// Sends Qt key events straight to the native widget, so the window's own key handling is tested.
// sendEvent delivers at once and takes no ownership, which is why the events can live on the
// stack.
void pressKey(kit::Window& window, Qt::Key key, const char* text) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
  QApplication::sendEvent(window.nativeWidget(), &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text));
  QApplication::sendEvent(window.nativeWidget(), &up);
}
}  // namespace

// The close-select question has no cancel: neither Escape nor the window manager's close answers
// it (its one button may close the program), Return answers the row chosen. The save notice's
// Escape and close are its OK; it is an alert that reads where the files went.
TEST(CloseSelectDialog, EscapeAndTheCloseAnswerNothingAndReturnTheChoiceWhileTheNoticeTakesThem) {
  CloseSelectOutward outward;
  kit::Window parent(fnd::Rect(100, 100, 800, 600), kit::kTitledWindowMask);
  parent.makeKeyAndOrderFront();
  int controller = 0;
  Quirel_CloseSelectDialog dialog;
  dialog.setUIMObject(&controller);
  dialog.createDialog(1);
  dialog.selectAutoExit(1);
  dialog.showDialog(&parent);
  ASSERT_TRUE(dialog.getWindow()->isVisible());
  pressKey(*dialog.getWindow(), Qt::Key_Escape, "\x1b");
  EXPECT_TRUE(outward.names.empty()) << "Escape answered the close-select question";
  // QWidget::close sends a close event that the window may ignore, so the window can still be
  // visible afterwards.
  dialog.getWindow()->nativeWidget()->close();
  EXPECT_TRUE(outward.names.empty()) << "the window manager's close answered the close-select question";
  EXPECT_FALSE(dialog.getWindow()->isAlert());
  EXPECT_FALSE(dialog.getWindow()->stopEvent());
  EXPECT_TRUE(dialog.getWindow()->isVisible());
  pressKey(*dialog.getWindow(), Qt::Key_Return, "\r");
  // The exact count matters: a late answer to Escape or to the close would make it more than one.
  ASSERT_EQ(outward.names.size(), 1u);
  EXPECT_EQ(outward.exits[0], 1);
  dialog.closeDialog();

  auto prefs = std::make_shared<Quirel_PreferenceInfo>();
  prefs->setSavePath(fnd::Paths::picturesDir() + "/Scans/");
  Quirel_CloseSavePathtDialog notice;
  notice.setUIMObject(&controller);
  notice.setPreferenceInfo(prefs);
  notice.createDialog();
  notice.showDialog(&parent);
  const std::string said = notice.getWindow()->alertText();
  EXPECT_NE(said.find("/Scans"), std::string::npos) << said;
  EXPECT_EQ(notice.getWindow()->firstResponder(), notice.getWindow()->defaultButton());
  pressKey(*notice.getWindow(), Qt::Key_Escape, "\x1b");
  ASSERT_EQ(outward.names.size(), 2u);
  EXPECT_EQ(outward.exits[1], -1);  // the notice's empty answer
  notice.closeDialog();
  // A second notice is needed because Escape has already answered the first; the close must add a
  // third post of its own.
  Quirel_CloseSavePathtDialog closed;
  closed.setUIMObject(&controller);
  closed.setPreferenceInfo(prefs);
  closed.createDialog();
  closed.showDialog(&parent);
  closed.getWindow()->nativeWidget()->close();
  ASSERT_EQ(outward.names.size(), 3u);
  closed.closeDialog();
}
