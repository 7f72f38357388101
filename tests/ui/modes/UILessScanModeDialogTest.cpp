// The frame-select dialog: its size, layouts, enabling, the close box, Back and Scan, and a
// picture of it with four frames (uiless-frame-select.png in the test's working folder).

#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "ModesTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/PreviewFrameView.h"
#include "ui/controls/ThumbnailPreviewView.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/SettingToSM.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/uiless/UILessScanMode.h"
#include "ui/windows/MessageBoxWindow.h"
#include "ui/windows/ShowMessageDialog.h"

using modes_test::PostLog;

namespace {

kit::Application& ulApp() { return kit::Application::shared(); }

// The flags add up: version 14 sets the 1200, 1300 and 1400 ones and leaves 1500 false, while 12
// sets the first alone.
fnd::Dictionary ulDialogScanner(int version) {
  return fnd::Dictionary{{"Ver1200Later", version >= 12}, {"Ver1300Later", version >= 13},
                         {"Ver1400Later", version >= 14}, {"Ver1500Later", version >= 15},
                         {"ThresholdValue", 128}};
}

// A frame-select dialog built but not yet shown, with no frames until addFrames is called.
struct UlDialog {
  explicit UlDialog(int version, double scale = 1.0) {
    // The window controller names the localisation bundle.
    auto bundle = fnd::NotificationCenter::defaultCenter().observe(
        Quirel_PVLocalizedBundle::kLocalizePostName, nullptr, [](const fnd::Notification& n) {
          // The reply is written into the object that the request carries; a notification without
          // one is left alone.
          if (auto carrier = Quirel_PVLocalizedBundle::fromLocalizeRequest(n))
            carrier->setLocalizedBundleStr(fnd::Bundle::main().identifier());
        });
    mode.setScannerInfo(modes_test::scannerWith(ulDialogScanner(version)));
    mode.setUserSpaceScaleFactor(scale);
    mode.setPlatenResolution(1200);
    mode.setFilmPlatenRect_Pixel96({{0, 0}, {1000, 2000}});
    mode.setDisplayManager(Quirel_DisplayManager(fnd::Rect(0, 0, 1000, 760), fnd::Rect(0, 0, 1000, 740)));
    // Last on purpose: the window is built once and a further call keeps it, so the version and
    // scale have to be in place by now.
    mode.createDialog();
  }
  // Gives the mode count frames side by side, each 219 wide and 149 high, starting every 240: the
  // first runs from x 20 to 239, the second from 260 to 479. Only the first one ends up checked,
  // which the scan tests count on.
  void addFrames(int count) {
    fnd::Array frames;
    auto p = [](double x, double y) { return fnd::Value(fnd::Dictionary{{"X", x}, {"Y", y}}); };
    for (int i = 0; i < count; ++i) {
      const double x = 20 + i * 240;
      frames.push_back(fnd::Dictionary{{"points", fnd::Array{p(x, 30), p(x + 219, 30), p(x + 219, 179), p(x, 179)}}});
    }
    mode.createThumbnail(&preview, &frames, 3, 0);
    mode.setThumbnailImage(&preview);
  }
  // Declared before the mode and so destroyed after it, because addFrames passes its address to
  // the mode.
  Quirel_PreviewInfo preview;
  Quirel_UILessScanMode mode;
};

// Runs the loop until the calls queued by a click have run.
void ulTurn() { fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 0.05); }

std::string ulBoxText(kit::Window& w) {
  // Any other kind of window gives an empty text, so a test that expects a message fails on the
  // comparison instead of on a null pointer.
  auto* box = dynamic_cast<Quirel_MessageBoxWindow*>(&w);
  return box ? box->textField()->stringValue() : std::string();
}

// Answers the next message box OK (1) or Cancel (0) and keeps its text.
void ulAnswerNextBox(bool ok, std::string* text) {
  // Has to be called before the action that opens the box: a modal box holds the caller until it
  // is answered. The string behind text must still exist by then.
  ulApp().onNextModalWindow([ok, text](kit::Window& w) {
    // Read before a button is pressed, as the click ends the box.
    if (text) *text = ulBoxText(w);
    auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w);
    // A window that is not a message dialog has no OK or Cancel to press; ending its modal run
    // keeps the test from waiting on it.
    if (!box) return ulApp().abortModal();
    (ok ? box->okButton() : box->cancelButton())->performClick();
  });
}

}  // namespace

TEST(UILessScanModeDialog, SizeAndLayoutByScaleAndGeneration) {
  struct Case {
    int version;
    double scale;
    fnd::Size minSize;
    Quirel_UILessScanMode::Layout layout;
  };
  // The minimum size is 850 by 638 times the scale, so 2.0 gives 1700 by 1276. Version 15 has no
  // layout of its own and uses that of 14.
  const Case cases[] = {{15, 2.0, {1700, 1276}, Quirel_UILessScanMode::Layout::Ver14},
                        {14, 1.0, {850, 638}, Quirel_UILessScanMode::Layout::Ver14},
                        {13, 1.0, {850, 638}, Quirel_UILessScanMode::Layout::Ver13},
                        {12, 1.0, {850, 638}, Quirel_UILessScanMode::Layout::Ver12}};
  for (const Case& c : cases) {
    UlDialog d(c.version, c.scale);
    kit::Window* window = d.mode.getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->minSize(), c.minSize);
    EXPECT_EQ(d.mode.getLayout(), c.layout);
    // createDialog builds the window without putting it on screen; that is left to showDialog.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->level(), 9);
    EXPECT_EQ(window->title(), "Scanner");
    // Built once: a second call keeps the window.
    d.mode.createDialog();
    EXPECT_EQ(d.mode.getWindow(), window);
    // The Next button is the default button of the version-12 layout only.
    d.mode.showDialog();
    EXPECT_TRUE(window->isVisible());
    // The two buttons exclude each other: version 12 has Next and no Scan, the later layouts Scan
    // and no Next, and the missing one is null.
    if (c.layout == Quirel_UILessScanMode::Layout::Ver12) {
      ASSERT_NE(d.mode.getNextBtn(), nullptr);
      EXPECT_EQ(window->defaultButton(), d.mode.getNextBtn());
      EXPECT_EQ(d.mode.getScanBtn(), nullptr);
    } else {
      EXPECT_EQ(window->defaultButton(), nullptr);
      EXPECT_EQ(d.mode.getNextBtn(), nullptr);
      EXPECT_NE(d.mode.getScanBtn(), nullptr);
    }
    const fnd::Size content = window->contentRectSize();
    // The preview takes the content area less a margin of 10 at the left, top and bottom and 340
    // at the right. A content width of 850 would give it 500. integral() evens out fractions from
    // the scale.
    EXPECT_EQ(d.mode.getPreviewFrame()->frame(), fnd::Rect(10, 10, content.width - 350, content.height - 20).integral());
    d.mode.closeDialog();
    EXPECT_FALSE(window->isVisible());
  }
}

TEST(UILessScanModeDialog, CloseBoxWithoutFramesClosesOnceWithoutAsking) {
  UlDialog d(14);
  d.mode.showDialog();
  // Started after the dialog is shown, so that it records the posts of the closing alone.
  PostLog log({Quirel_PostNotification::kOverrideNotification});
  // Compared with the count after the close: a message box would have used up a waiting answer.
  const std::size_t pending = ulApp().pendingModalResponders();
  d.mode.getWindow()->performClose();
  EXPECT_FALSE(d.mode.getWindow()->isVisible());
  EXPECT_EQ(ulApp().pendingModalResponders(), pending);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"UILessMode_CancelClosePost"}));
  d.mode.closeDialog();  // already closed: nothing more
  EXPECT_EQ(log.posts.size(), 1u);
}

TEST(UILessScanModeDialog, CloseBoxWithFramesAsksFirst) {
  UlDialog d(14);
  d.addFrames(2);
  d.mode.showDialog();
  PostLog log({Quirel_PostNotification::kOverrideNotification});
  std::string text;
  // Cancel first: the window must stay and nothing may be posted, so that the second close starts
  // from the same state.
  ulAnswerNextBox(false, &text);
  d.mode.getWindow()->performClose();
  EXPECT_EQ(text, "The images found will be discarded. Do you want to stop?");
  EXPECT_TRUE(d.mode.getWindow()->isVisible());
  EXPECT_TRUE(log.posts.empty());
  ulAnswerNextBox(true, nullptr);
  d.mode.getWindow()->performClose();
  EXPECT_FALSE(d.mode.getWindow()->isVisible());
  EXPECT_EQ(log.names(), (std::vector<std::string>{"UILessMode_CancelClosePost"}));
  // None left over means that both prepared answers were used, one for each close.
  EXPECT_EQ(ulApp().pendingModalResponders(), 0u);
}

TEST(UILessScanModeDialog, OverlayBlocksCloseZoomAndResize) {
  UlDialog d(13);
  d.mode.showDialog();
  kit::Window& w = *d.mode.getWindow();
  // The first flag lifts or lays the overlay, the second says whether the controls are switched
  // along with it.
  d.mode.setEnabledAllControl(false, false);
  EXPECT_TRUE(d.mode.isDisabled());
  // NO, NO: the buttons stay enabled under the overlay.
  EXPECT_TRUE(d.mode.getBackBtn()->isEnabled());
  EXPECT_TRUE(d.mode.getScanBtn()->isEnabled());
  // A second NO while the overlay is up changes nothing, even with all YES.
  d.mode.setEnabledAllControl(false, true);
  EXPECT_TRUE(d.mode.getBackBtn()->isEnabled());
  EXPECT_FALSE(d.mode.windowShouldClose(w));
  EXPECT_FALSE(d.mode.windowShouldZoom(w, fnd::Rect(0, 0, 2000, 2000)));
  // A refused resize answers with the size the window has now, not with the one proposed.
  EXPECT_EQ(d.mode.windowWillResize(w, fnd::Size(2000, 2000)), w.frame().size);
  // Goes the way of a user's click on the close box, where the calls above asked the window's
  // hooks directly.
  w.performClose();
  EXPECT_TRUE(w.isVisible());

  d.mode.setEnabledAllControl(true, true);
  EXPECT_FALSE(d.mode.isDisabled());
  EXPECT_TRUE(d.mode.windowShouldZoom(w, fnd::Rect(0, 0, 2000, 2000)));
  EXPECT_EQ(d.mode.windowWillResize(w, fnd::Size(2000, 2000)), fnd::Size(2000, 2000));

  // The same arguments as the call ignored earlier, but now the overlay is down, so they take
  // effect and the buttons go off.
  d.mode.setEnabledAllControl(false, true);
  EXPECT_FALSE(d.mode.getBackBtn()->isEnabled());
  EXPECT_FALSE(d.mode.getScanBtn()->isEnabled());
  EXPECT_FALSE(d.mode.getAllSelectCbx()->isEnabled());
  d.mode.setEnabledAllControl(true, true);
  EXPECT_TRUE(d.mode.getBackBtn()->isEnabled());
  EXPECT_TRUE(d.mode.getAllSelectCbx()->isEnabled());
}

// Shown as the window controller shows it after a preview (disabled, shown, then enabled), the
// dialog is a resizable window for the rest of its life: never held at the size it had while
// its overlay was up.
TEST(UILessScanModeDialog, ShownDisabledItStaysResizable) {
  UlDialog d(14);
  // Before showDialog on purpose: the window comes up with its overlay already in place.
  d.mode.setEnabledAllControl(false, true);
  d.mode.showDialog();
  kit::Window& w = *d.mode.getWindow();
  // Qt holds a window at a fixed size by making its minimum and maximum equal, so the comparisons
  // below ask whether the two differ.
  const QWidget* native = w.nativeWidget();
  EXPECT_NE(native->minimumSize(), native->maximumSize()) << "not held while the overlay is up";
  d.addFrames(2);
  d.mode.setEnabledAllControl(true, true);
  EXPECT_NE(native->minimumSize(), native->maximumSize());
  EXPECT_GT(native->maximumSize().width(), native->width()) << "room to grow";
  // A size the user gives it now is kept.
  const fnd::Rect before = w.frame();
  // Larger by 100 and 80, within the limits, so the window must take this size exactly and not
  // fall back to the earlier one.
  w.setFrame(fnd::Rect(before.origin.x, before.origin.y, before.size.width + 100, before.size.height + 80), true);
  EXPECT_EQ(w.frame().size, fnd::Size(before.size.width + 100, before.size.height + 80));
  EXPECT_EQ(native->minimumWidth(), 850) << "its minimum, no more";
}

TEST(UILessScanModeDialog, ScanWithNothingCheckedWarnsAndSendsNothing) {
  UlDialog d(14);
  d.addFrames(2);
  d.mode.showDialog();
  // Adding frames leaves the first one checked, so all are cleared to reach the case with nothing
  // selected.
  for (const auto& t : d.mode.getThumbnailList()) t->setChecked(false);
  PostLog log({Quirel_PostNotification::kOverrideNotification});
  std::string text;
  ulAnswerNextBox(true, &text);
  d.mode.getScanBtn()->performClick();
  EXPECT_TRUE(text.empty());  // one run-loop turn later
  // The click merely queues its work; the box opens, is answered and fills text during this turn.
  ulTurn();
  EXPECT_EQ(text, "No image is selected. Select at least one image to scan.");
  EXPECT_TRUE(log.posts.empty());
  EXPECT_TRUE(d.mode.getWindow()->isVisible());
}

TEST(UILessScanModeDialog, ScanWithACheckedFrameClosesAndSendsTheRequest) {
  // Version 12, so the request is sent by the Next button; this layout has no Scan button.
  UlDialog d(12);
  d.addFrames(2);
  d.mode.showDialog();
  // The preview model of the fixture builds the record from the checked frames.
  PostLog log({Quirel_PostNotification::kOverrideNotification});
  d.mode.getNextBtn()->performClick();
  ulTurn();
  EXPECT_FALSE(d.mode.getWindow()->isVisible());
  const PostLog::Post* scan = log.find("UILessMode_Scan");
  // Stops here if the post is missing, since find then gives null and the next check reads through
  // it.
  ASSERT_NE(scan, nullptr);
  // The record's first entry, then one per checked frame (only the first is checked).
  EXPECT_EQ(scan->info.array("CropItem").size(), 2u);
  EXPECT_EQ(log.find("ntfQuirel_SaveInfo"), nullptr);
}

TEST(UILessScanModeDialog, BackAsksOnlyWithFramesAndCancelKeepsTheDialog) {
  {
    UlDialog d(12);
    d.mode.showDialog();
    PostLog log({Quirel_PostNotification::kOverrideNotification});
    d.mode.getBackBtn()->performClick();
    // Still open right after the click: as with Scan, the work is queued and runs in ulTurn.
    EXPECT_TRUE(d.mode.getWindow()->isVisible());
    ulTurn();
    EXPECT_FALSE(d.mode.getWindow()->isVisible());
    EXPECT_EQ(log.names(), (std::vector<std::string>{"UILessMode_CancelClosePost"}));
  }
  {
    UlDialog d(14);
    d.addFrames(1);
    d.mode.showDialog();
    PostLog log({Quirel_PostNotification::kOverrideNotification});
    // One frame is enough for the question. Answered with Cancel, it must leave the dialog open
    // and post nothing.
    ulAnswerNextBox(false, nullptr);
    d.mode.getBackBtn()->performClick();
    ulTurn();
    EXPECT_TRUE(d.mode.getWindow()->isVisible());
    EXPECT_TRUE(log.posts.empty());
  }
  // A click whose turn comes after the mode is gone does nothing.
  {
    // Held by pointer so that the mode can be destroyed while its click is still queued. There is
    // no expectation to check: the test passes if the turn runs through without touching the
    // destroyed mode.
    auto gone = std::make_unique<UlDialog>(12);
    gone->mode.getBackBtn()->performClick();
    gone.reset();
    ulTurn();
  }
}

namespace {

// Shows a dialog with four frames and writes its picture into the working folder. The size and
// layout follow the version, as in the test above.
void ulPicture(int version, const char* name) {
  UlDialog d(version);
  d.addFrames(4);
  // A picture per frame, as the preview model gives them.
  for (const auto& t : d.mode.getThumbnailList()) {
    // Three bytes per pixel with no padding between rows: 220 * 150 * 3 = 99000 bytes.
    std::vector<std::uint8_t> rgb(220 * 150 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      const std::size_t px = i / 3;
      // A gradient, to make a turned or cut picture visible: red rises from 90 to 199 across the
      // width, green from 60 to 134 down the rows. Blue tells the frames apart, 50 per number;
      // number 4 gives 240, which still fits a byte.
      rgb[i] = static_cast<std::uint8_t>(90 + (px % 220) / 2);
      rgb[i + 1] = static_cast<std::uint8_t>(60 + (px / 220) / 2);
      rgb[i + 2] = static_cast<std::uint8_t>(40 + t->getNo() * 50);
    }
    auto* view = dynamic_cast<Quirel_ThumbnailPreviewView*>(t->getPreviewView());
    view->setImage(kit::Image::fromRGB(rgb.data(), 220, 150));
  }
  d.mode.resizeThumbnailFrame();
  // The third frame is checked besides the first, so the picture shows both checked and unchecked
  // thumbnails.
  d.mode.getThumbnailList()[2]->setChecked(true);
  d.mode.showDialog();
  kit::Window& window = *d.mode.getWindow();
  const std::filesystem::path png = std::filesystem::current_path() / name;
  // Removed first, so that a picture from an earlier run is not taken for the new one.
  std::filesystem::remove(png);
  bool grabbed = false;
  // Waits for the window to come up before drawing and grabbing it. The captured locals stay alive
  // because runFor below does not return until stop() or its five seconds are over.
  fnd::RunLoop::main().performAfterDelay(0.05, [&] {
    window.contentView()->display();
    grabbed = window.grabToPng(png.string());
    fnd::RunLoop::main().stop();
  });
  fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 5);
  EXPECT_TRUE(grabbed);
  std::cout << "frame-select dialog: " << png << "\n";
}

}  // namespace

// Versions 15 and 12 give two different layouts, one with the Scan button and one with Next.
TEST(UILessScanModeDialog, FrameSelectPictures) {
  ulPicture(15, "uiless-frame-select.png");
  ulPicture(12, "uiless-frame-select-v12.png");
}
