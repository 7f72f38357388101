// The feeder-orientation dialog: its three layouts and pictures, the answers of OK and Cancel,
// the hidden binding group, and a closed dialog's deafness.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "MessageBoxSupport.h"
#include "TestEnvironment.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/windows/OrientationDialog.h"

using namespace message_test;

namespace {

// Runs the feeder-orientation dialog through its life: set the scanner information, create, show,
// press, close. The scanner's generation flags decide the layout at creation, and showing applies
// the state of the binding group. OK and Cancel announce themselves by a close post, which the
// fixture counts, but they leave the window open; the owner has to call closeOrientationDialog.
// The tests read the outcome from isOkClose, getDirection and getBinding.
kit::Application& orientApp() { return kit::Application::shared(); }

// The flags add up: 1600 sets all three, 1500 the first two and 1300 none. The dialog is given a
// pointer to the result, so the tests keep it in a local declared before the dialog.
Quirel_UIScannerInfo orientScanner(int generation, bool revised = false) {
  return Quirel_UIScannerInfo(fnd::Dictionary{{"Ver1400Later", generation >= 1400},
                                              {"Ver1500Later", generation >= 1500},
                                              {"Ver1600Later", generation >= 1600},
                                              {"RevisedADFOrientation", revised}});
}

class Orientation : public ::testing::Test {
 protected:
  void SetUp() override { testBundleWithBadge(); }
  fnd::NotificationCenter::Token lc = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_PVLocalizedBundle::kLocalizePostName, nullptr, [](const fnd::Notification& n) {
        if (auto carrier = Quirel_PVLocalizedBundle::fromLocalizeRequest(n)) carrier->setLocalizedBundleStr(kProgramBundle);
      });
  // Declared before the token, so the counter is there for as long as the handler that raises it.
  // It counts across dialogs, and tests reset it before measuring.
  int closes = 0;
  fnd::NotificationCenter::Token close = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_OrientationDialog::kClosePost, nullptr, [this](const fnd::Notification&) { ++closes; });
};

}  // namespace

// Generations 1300 and 1400 share layout 1400. The revised flag changes only the left pictures
// there, as the two rows show.
TEST_F(Orientation, LayoutByGenerationWithItsPictures) {
  struct Case {
    int generation;
    bool revised;
    bool visible, enabled;
    int layout;
    const char* pictures[4];  // choice 0 top, choice 0 left, choice 1 top, choice 1 left
    // A disabled group looks different by layout. Layout 1400 keeps the picture names and disables
    // the image views; 1500 and 1600 switch to the _G pictures and leave the views enabled.
    bool picturesEnabled;
  } cases[] = {
      {1300, false, true, true, 1400, {"AdfBindLong.tif", "AdfBindShort.tif", "AdfBindShort.tif", "AdfBindLong.tif"}, true},
      {1400, true, true, false, 1400, {"AdfBindLong.tif", "FEEDER_UL_R.tif", "AdfBindShort.tif", "FEEDER_LR_R.tif"}, false},
      {1500, false, true, true, 1500, {"FEEDER_LR.tiff", "FEEDER_UL.tiff", "FEEDER_UL.tiff", "FEEDER_LR.tiff"}, true},
      {1500, true, true, false, 1500,
       {"FEEDER_LR_G.tiff", "FEEDER_UL_R_G.tiff", "FEEDER_UL_G.tiff", "FEEDER_LR_R_G.tiff"}, true},
      {1600, false, true, true, 1600, {"FEEDER_LR.tiff", "FEEDER_UL_R.tiff", "FEEDER_UL.tiff", "FEEDER_LR_R.tiff"}, true},
      {1600, false, false, false, 1600,
       {"FEEDER_LR_G.tiff", "FEEDER_UL_R_G.tiff", "FEEDER_UL_G.tiff", "FEEDER_LR_R_G.tiff"}, true},
  };
  for (const Case& c : cases) {
    const Quirel_UIScannerInfo scanner = orientScanner(c.generation, c.revised);
    Quirel_OrientationDialog d(0, 0, c.visible, c.enabled);
    d.setScannerInfo(&scanner);
    // The scanner information must be set by now, because the layout, the matrix shape and the
    // pictures are already fixed when this returns.
    d.createOrientationDialog();
    EXPECT_EQ(d.layout(), c.layout) << c.generation;
    EXPECT_EQ(d.directionImageView() != nullptr, c.layout == 1400);
    EXPECT_EQ(d.bindingMatrix()->numberOfRows(), c.layout == 1600 ? 2 : 1);
    for (int i = 0; i < 4; ++i) {
      // Index i runs through the pictures as choice i / 2 and left i % 2; i = 2 is choice 1 with
      // direction top.
      EXPECT_EQ(d.bindingPictureName(i / 2, i % 2), c.pictures[i]) << c.generation << " " << i;
      EXPECT_TRUE(d.bindingImageView(i / 2, i % 2)->image().isValid()) << c.pictures[i];
    }
    d.showOrientationDialog(nullptr);
    EXPECT_EQ(d.getWindow()->level(), Quirel_OrientationDialog::kLevel);
    // A hidden group keeps its matrix enabled even when the dialog was built with enabled false,
    // as in the last case. Only a visible group is switched off.
    EXPECT_EQ(d.bindingMatrix()->isEnabled(), c.enabled || !c.visible) << c.generation;
    EXPECT_EQ(d.bindingImageView(0, false)->isEnabled(), c.picturesEnabled) << c.generation;
    // Direction top shows the top pictures only.
    EXPECT_FALSE(d.bindingImageView(0, false)->isHidden());
    EXPECT_TRUE(d.bindingImageView(0, true)->isHidden());
    d.closeOrientationDialog();
  }
  // Tool tips follow the generation.
  const Quirel_UIScannerInfo older = orientScanner(1300);
  Quirel_OrientationDialog d;
  d.setScannerInfo(&older);
  d.createOrientationDialog();
  EXPECT_EQ(d.directionMatrix()->toolTipForCell(0, 0), "Feed the pages top edge first");
  EXPECT_EQ(d.bindingMatrix()->toolTipForCell(0, 1), "The pages turn over like a calendar, bound along the top");
  EXPECT_EQ(d.getWindow()->title(), "Feeder Settings");
}

TEST_F(Orientation, HiddenBindingMakesTheWindowLower) {
  const Quirel_UIScannerInfo scanner = orientScanner(1500);
  Quirel_OrientationDialog d(1, 0, false, false);
  d.setScannerInfo(&scanner);
  d.createOrientationDialog();
  // Read between creating and showing, since showing is what moves the view down by 150 when the
  // binding group is hidden.
  const double upperY = d.directionView()->frame().origin.y;
  d.showOrientationDialog(nullptr);
  EXPECT_DOUBLE_EQ(d.getWindow()->contentView()->frame().size.height, 220);
  EXPECT_DOUBLE_EQ(d.directionView()->frame().origin.y, upperY - 150);
  EXPECT_TRUE(d.bindView()->isHidden());
  EXPECT_EQ(d.directionMatrix()->selectedRow(), 1);
  d.closeOrientationDialog();
}

TEST_F(Orientation, OkAndCancelAnswer) {
  for (int generation : {1400, 1600}) {
    const Quirel_UIScannerInfo scanner = orientScanner(generation);
    Quirel_OrientationDialog d;
    d.setScannerInfo(&scanner);
    d.createOrientationDialog();
    kit::Window parent(fnd::Rect(100, 100, 800, 600), kit::kTitledWindowMask);
    d.showOrientationDialog(&parent);
    // The counter belongs to the fixture, so without the reset the second generation would start
    // from the first one's 4.
    closes = 0;
    // Row 1 is direction left, and the pictures change with the click, before OK is pressed.
    d.directionMatrix()->performClickOnCell(1, 0);
    EXPECT_FALSE(d.bindingImageView(0, true)->isHidden());
    EXPECT_TRUE(d.bindingImageView(0, false)->isHidden());
    // The second choice: a column in the 1 by 2 matrix, a row in the 2 by 1 one.
    if (generation == 1600)
      d.bindingMatrix()->performClickOnCell(1, 0);
    else
      d.bindingMatrix()->performClickOnCell(0, 1);
    d.okButton()->performClick();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(d.isOkClose());
    EXPECT_EQ(d.getDirection(), 1) << generation;
    EXPECT_EQ(d.getBinding(), 1) << generation;

    // Works after OK because the window is still open. Cancel leaves both numbers at 1, so a
    // caller has to ask isOkClose whether to use them.
    d.cancelButton()->performClick();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(d.isOkClose());
    EXPECT_EQ(d.getDirection(), 1);
    EXPECT_EQ(d.getBinding(), 1);

    // Escape is the Cancel button's key.
    d.okButton()->performClick();
    kit::Application::shared().sendEvent(
        kit::Event::keyEvent(kit::EventType::KeyDown, std::string(1, kit::keys::kEscape), 0, d.getWindow()));
    // The fourth post: OK, Cancel, OK again and then Escape. The OK just before sets isOkClose to
    // true, so the check below proves that Escape resets it.
    EXPECT_EQ(closes, 4);
    EXPECT_FALSE(d.isOkClose());
    // Closed while the parent still exists: the parent is declared after the dialog and therefore
    // destroyed before it.
    d.closeOrientationDialog();
  }
}

TEST_F(Orientation, EventsAfterTheCloseAreIgnored) {
  const Quirel_UIScannerInfo scanner = orientScanner(1500);
  Quirel_OrientationDialog d;
  d.setScannerInfo(&scanner);
  d.createOrientationDialog();
  d.showOrientationDialog(nullptr);
  auto clickOk = [&] {
    const fnd::Rect f = d.okButton()->frame();
    // A point inside the button, given in window coordinates. That fits as long as the button's
    // frame is measured from the window's content origin.
    const fnd::Point at{f.origin.x + 20, f.origin.y + 12};
    // Queued mouse events take the path through the application and the window, which performClick
    // would bypass, and a click needs both down and up.
    orientApp().postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseDown, at, 0, d.getWindow()));
    orientApp().postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseUp, at, 0, d.getWindow()));
    orientApp().dispatchQueuedEvents();
  };
  closes = 0;
  clickOk();
  // Proves that the point hits the button. Without this the unchanged count after the close would
  // say nothing.
  EXPECT_EQ(closes, 1);
  d.closeOrientationDialog();
  clickOk();
  EXPECT_EQ(closes, 1);
}

TEST_F(Orientation, Screenshots) {
  const auto shots = testenv::freshFolder("orientation-dialogs");
  for (int generation : {1400, 1500, 1600}) {
    const Quirel_UIScannerInfo scanner = orientScanner(generation, generation == 1600);
    // Binding starts at the second choice. Only 1500 is taken with its binding group disabled, and
    // only 1600 with the revised flag.
    Quirel_OrientationDialog d(0, 1, true, generation != 1500);
    d.setScannerInfo(&scanner);
    d.createOrientationDialog();
    d.showOrientationDialog(nullptr);
    EXPECT_TRUE(d.getWindow()->grabToPng((shots / ("orientation-" + std::to_string(generation) + ".png")).string()));
    d.closeOrientationDialog();
  }
  std::cout << "orientation dialog screenshots: " << shots << std::endl;
}
