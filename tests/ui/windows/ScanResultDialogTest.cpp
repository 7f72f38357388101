/*
 * Puts the scan result dialog through its paces with small pictures written on the spot, and
 * checks what it shows, deletes, posts and lets through. The fixture makes two sibling folders and
 * tells the dialog about only one, so that erasing can be tried on both sides of that border.
 * Pictures go in through addImage and come back as items in a strip, while close clicks are
 * watched through an observer of the outward notification.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "../../support/TestEnvironment.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "ui/base/PostNotification.h"
#include "ui/windows/ScanResultDialog.h"

namespace fs = std::filesystem;

namespace {

// A small picture file of one colour.
void writeResultPicture(const fs::path& path, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  // Binary P6 data holds three bytes a pixel with no separators, starting straight after the
  // newline that follows 255. A picture of 8 by 8 therefore gets 192 bytes.
  for (int i = 0; i < width * height; ++i) out.put(static_cast<char>(r)).put(static_cast<char>(g)).put(static_cast<char>(b));
}

// The outward requests the dialog makes, by name, with their sender.
struct OutwardRequests {
  // A null sender lets requests from anyone through. The callback holds this, so an instance must
  // stay where it was built while the token lives.
  OutwardRequests()
      : token(fnd::NotificationCenter::defaultCenter().observe(
            Quirel_PostNotification::kOverrideNotification, nullptr, [this](const fnd::Notification& n) {
              // Name and sender are pushed together, so equal indexes in both lists belong to one
              // request. A request without user info is kept as an empty name and still counts.
              names.push_back(n.userInfo ? n.userInfo->string(Quirel_PostNotification::kOverrideNotificationName) : "");
              senders.push_back(n.sender);
            })) {}
  std::vector<std::string> names;
  std::vector<const void*> senders;
  fnd::NotificationCenter::Token token;
};

struct ResultDialogFixture : ::testing::Test {
  void SetUp() override {
    dir = testenv::freshFolder("scan-result");
    temp = dir / "temp";
    elsewhere = dir / "elsewhere";
    fs::create_directories(temp);
    fs::create_directories(elsewhere);
    // Only temp is registered. The folder elsewhere lies beside it and stands for the user's own
    // files.
    dialog.setTemporaryFolders({temp.string()});
    dialog.setUIMObject(&controller);
    dialog.createDialog();
  }
  fs::path dir, temp, elsewhere;
  // Only its address matters: it is the sender to look for on outward requests. It is declared
  // before the dialog, so it outlives the dialog's pointer to it.
  int controller = 0;
  Quirel_ScanResultDialog dialog;
};

}  // namespace

// Adds five pages one at a time, since width, number, position and scrolling have to be right
// after every step, not just at the end.
TEST_F(ResultDialogFixture, TheStripGrowsBy120AndScrollsToTheNewestFromTheFifth) {
  kit::Window parent(fnd::Rect(100, 100, 800, 600), kit::kTitledWindowMask);
  dialog.showDialog(&parent);
  ASSERT_TRUE(dialog.getWindow()->isVisible());
  EXPECT_FALSE(dialog.closeButton()->isEnabled());
  // Centred over the parent, its top 30 below the parent's.
  const fnd::Rect f = dialog.getWindow()->frame(), p = parent.frame();
  EXPECT_DOUBLE_EQ(f.origin.x, p.origin.x + (p.size.width - f.size.width) / 2);
  EXPECT_DOUBLE_EQ(f.origin.y + f.size.height, p.origin.y + p.size.height - 30);

  struct Row {
    double width;
    double scrollX;
  };
  // The first four widths are 114 plus 120 for each further item: 114, 234, 354, 474. The fifth is
  // 597, not the 594 that rule would give.
  const Row rows[] = {{114, 0}, {234, 0}, {354, 0}, {474, 0}, {597, 597 - 480 + 2}};
  const std::uint8_t colours[][3] = {{200, 30, 30}, {30, 160, 30}, {30, 60, 200}, {220, 180, 20}, {120, 40, 160}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    const fs::path file = temp / ("page" + std::to_string(i) + ".ppm");
    writeResultPicture(file, i % 2 ? 60 : 90, i % 2 ? 90 : 60, colours[i][0], colours[i][1], colours[i][2]);
    dialog.addImage(file.string(), 0);
    ASSERT_EQ(dialog.items().size(), static_cast<std::size_t>(i + 1));
    EXPECT_DOUBLE_EQ(dialog.documentView()->frame().size.width, rows[i].width);
    EXPECT_EQ(dialog.items().back()->textField()->stringValue(), std::to_string(i + 1));
    // Items start 4 from the left and follow every 120, so the five origins are 4, 124, 244, 364
    // and 484.
    EXPECT_DOUBLE_EQ(dialog.items().back()->frame().origin.x, (i + 1) * 120 - 116);
    const fnd::Rect visible = dialog.scrollView()->documentVisibleRect();
    if (i < 4) {
      EXPECT_DOUBLE_EQ(visible.origin.x, 0);
    } else {
      // Scrolled as far right as the strip goes: the newest item shows whole.
      EXPECT_GT(visible.origin.x, 0);
      EXPECT_DOUBLE_EQ(visible.origin.x + visible.size.width, 597);
    }
  }
  dialog.setEnableCloseButton(true);
  dialog.getWindow()->display();
  const fs::path png = testenv::freshFolder("scan-result-shot") / "scan-result-five.png";
  EXPECT_TRUE(dialog.getWindow()->grabToPng(png.string()));
  std::cout << "scan-result window: " << png.string() << std::endl;
  dialog.closeDialog();
  EXPECT_FALSE(dialog.getWindow()->isVisible());
}

TEST_F(ResultDialogFixture, EraseDeletesOnlyInsideTheTemporaryFolders) {
  struct Row {
    const char* name;
    bool inTemp;
    bool picture;
    int erase;
    std::size_t added;
    bool stays;
  };
  const Row rows[] = {
      {"not-a-picture.ppm", true, false, 1, 0, false},  // deleted, nothing shown
      {"picture.ppm", true, true, 1, 1, false},         // shown, then deleted
      {"kept.ppm", true, true, 0, 1, true},             // shown, kept
      {"users-own.ppm", false, true, 1, 1, true},       // shown, never deleted
      {"users-text.ppm", false, false, 1, 0, true},     // nothing shown, never deleted
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Items pile up from row to row, so a row is judged by the difference, not the total.
    const std::size_t before = dialog.items().size();
    const fs::path file = (r.inTemp ? temp : elsewhere) / r.name;
    if (r.picture) {
      writeResultPicture(file, 20, 20, 10, 10, 10);
    } else {
      std::ofstream(file) << "not a picture";
    }
    dialog.addImage(file.string(), r.erase);
    EXPECT_EQ(dialog.items().size() - before, r.added);
    EXPECT_EQ(fs::exists(file), r.stays);
  }
  // A path that climbs out of the temporary folder is not inside it.
  const fs::path sneaky = temp / ".." / "elsewhere" / "users-own.ppm";
  // The fourth row left this file in place. The path starts with the temporary folder's text yet
  // leads to elsewhere.
  dialog.addImage(sneaky.string(), 1);
  EXPECT_TRUE(fs::exists(elsewhere / "users-own.ppm"));
  // A folder whose name only begins like the temporary folder's is not inside it either.
  fs::create_directories(dir / "tempother");
  writeResultPicture(dir / "tempother" / "x.ppm", 4, 4, 1, 1, 1);
  dialog.addImage((dir / "tempother" / "x.ppm").string(), 1);
  EXPECT_TRUE(fs::exists(dir / "tempother" / "x.ppm"));
  // No file: nothing shown, nothing deleted.
  const std::size_t before = dialog.items().size();
  dialog.addImage((temp / "missing.ppm").string(), 1);
  dialog.addImage("", 1);
  EXPECT_EQ(dialog.items().size(), before);
}

// The result picture in the program's own working folder is read, and removed, in the folder the
// program made: one renamed away and replaced under its name (by another folder with a file of
// the same name, or by a link to one) is never followed, and what took the name stays whole.
TEST_F(ResultDialogFixture, AWorkingFolderReplacedUnderItsNameIsNeverFollowed) {
  // This folder was not passed to setTemporaryFolders, yet the dialog is expected to delete its
  // own result there.
  const fs::path held = fnd::RunTempFolder::path();
  ASSERT_FALSE(held.empty());
  for (const bool asLink : {false, true}) {
    SCOPED_TRACE(asLink ? "a link to another's folder" : "another folder under the name");
    const fs::path file = held / "result.ppm";
    writeResultPicture(file, 8, 8, 0, 255, 0);  // the scanner's: green
    const fs::path away = dir / (asLink ? "away-link" : "away-folder");
    // Renaming moves the real folder with its green picture away, so the path in file leads to
    // nothing until the replacement takes the name.
    fs::rename(held, away);
    const fs::path others = dir / (asLink ? "others-link" : "others-folder");
    fs::create_directories(others);
    writeResultPicture(others / "result.ppm", 8, 8, 255, 0, 0);  // another account's: red
    if (asLink)
      fs::create_directory_symlink(others, held);
    else
      fs::rename(others, held);
    // In the link case the red picture stays in others; otherwise its folder was renamed to held,
    // so it is found there.
    const fs::path theirs = asLink ? others / "result.ppm" : held / "result.ppm";
    const std::size_t before = dialog.items().size();
    dialog.addImage(file.string(), 1);
    ASSERT_EQ(dialog.items().size(), before + 1);
    const kit::Color shown = dialog.items().back()->imageView()->image().colorAtPixel(4, 4);
    EXPECT_GT(shown.greenComponent(), 0.9);
    EXPECT_LT(shown.redComponent(), 0.1) << "the other account's bytes were shown";
    EXPECT_TRUE(fs::exists(theirs)) << "what took the name was removed";
    EXPECT_FALSE(fs::exists(away / "result.ppm")) << "the program's own file stayed";
    // Put back as it was, for the program's end to remove its folder.
    if (asLink)
      fs::remove(held);
    else
      fs::rename(held, others);
    // The name must be free before the real folder can return to it. In the link case remove takes
    // away just the link, not the folder behind it.
    fs::rename(away, held);
  }
  fnd::RunTempFolder::remove();
}

TEST_F(ResultDialogFixture, CloseBeforeAHookAsksOutwardAfterAHookAnswersTheNextHook) {
  OutwardRequests outward;
  dialog.setEnableCloseButton(true);
  dialog.closeButton()->performClick();
  ASSERT_EQ(outward.names.size(), 1u);
  EXPECT_EQ(outward.names[0], "clickCloseButtonPost");
  EXPECT_EQ(outward.senders[0], &controller);
  EXPECT_TRUE(dialog.getWindow()->stopEvent());

  Quirel_ScanResultDialog waited;
  waited.createDialog();
  waited.setEnableCloseButton(true);
  auto status = std::make_shared<Quirel_progressCancelStatus>();
  // Seven is neither 0 nor 1, so the checks below prove that the first hook cleared the number and
  // the second one set it.
  status->setCancelNum(7);
  fnd::NotificationCenter::defaultCenter().post(
      "scanResultMousedownEventPost2", nullptr,
      fnd::makeShared(fnd::Dictionary{{"pCancelSts", fnd::Value::object(status)}}));
  EXPECT_EQ(status->getCancelNum(), 0);
  // With a hook already seen, the click is kept by the dialog until the next hook reports it as 1.
  waited.closeButton()->performClick();
  EXPECT_EQ(outward.names.size(), 1u);  // nothing more outward
  EXPECT_FALSE(waited.getWindow()->stopEvent());
  waited.scanResultMousedownEvent2(status);
  EXPECT_EQ(status->getCancelNum(), 1);
}

TEST_F(ResultDialogFixture, AStoppedWindowDropsItsEvents) {
  kit::Window parent(fnd::Rect(100, 100, 800, 600), kit::kTitledWindowMask);
  dialog.showDialog(&parent);
  dialog.setEnableCloseButton(true);
  OutwardRequests outward;
  const fnd::Rect b = dialog.closeButton()->frame();
  const fnd::Point at{b.origin.x + 20, b.origin.y + 10};
  // Press and release are both queued before dispatching, so one pass handles a whole click.
  auto click = [&] {
    auto& app = kit::Application::shared();
    app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseDown, at, 0, dialog.getWindow()));
    app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseUp, at, 0, dialog.getWindow()));
    app.dispatchQueuedEvents();
  };
  click();
  EXPECT_EQ(outward.names.size(), 1u);
  click();  // the window has stopped taking events
  EXPECT_EQ(outward.names.size(), 1u);
  dialog.closeDialog();
}

TEST_F(ResultDialogFixture, LevelFollowsTheParentWhileActive) {
  kit::Window parent(fnd::Rect(100, 100, 800, 600), kit::kTitledWindowMask);
  parent.setLevel(3);
  dialog.showDialog(&parent);
  auto& app = kit::Application::shared();
  app.activateIgnoringOtherApps(true);
  dialog.windowDidUpdate(*dialog.getWindow());
  // Two above the parent's 3 while active; after resigning it drops to the normal level, and
  // becoming active brings 5 back.
  EXPECT_EQ(dialog.getWindow()->level(), 5);
  fnd::NotificationCenter::defaultCenter().post("appResignActiveFromMainPost");
  EXPECT_EQ(dialog.getWindow()->level(), kit::kNormalWindowLevel);
  fnd::NotificationCenter::defaultCenter().post("appBecomeActiveFromMainPost");
  EXPECT_EQ(dialog.getWindow()->level(), 5);
  dialog.closeDialog();
}
