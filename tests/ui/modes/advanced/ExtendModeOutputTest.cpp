// The advanced output box through the mode object: magnification bounds, named sizes made
// fixed (resolution, corner, smallest side), direction, typed lengths, and the real list editor.

#include <gtest/gtest.h>

#include <filesystem>

#include "ExtendModeFlowRig.h"
#include "TestFiles.h"
#include "foundation/Paths.h"
#include "ui/controls/CTRLS_Magnification.h"
#include "ui/controls/CTRLS_OutputSizeWidthTextF.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/NumberField.h"
#include "ui/controls/TableView.h"
#include "ui/model/OutputSizeFile.h"
#include "ui/settings/OutputSizeDialog.h"

namespace {

using namespace flow_rig;


// The editor's texts as its string table gives them.
std::string editorText(const std::string& key) {
  Quirel_PVLocalizedString strings(fnd::Bundle::main().identifier());
  // A key missing from the table comes back as itself, so a search by title still has a text to
  // compare.
  return strings.ls_localizedStringForKey(key, "UserInterface").value_or(key);
}

// Searches depth first and returns the first button whose title matches exactly, or null. A null
// view is allowed, so a window without content needs no check by the caller.
kit::Button* buttonTitled(kit::View* view, const std::string& title) {
  if (!view) return nullptr;
  if (auto* b = dynamic_cast<kit::Button*>(view); b && b->title() == title) return b;
  for (kit::View* sub : view->subviews())
    if (kit::Button* found = buttonTitled(sub, title)) return found;
  return nullptr;
}

// The same depth-first search for a table. A hidden table is passed over, but its subviews are
// still searched, and a hidden parent does not rule a table out.
Quirel_TableView* firstTable(kit::View* view) {
  if (!view) return nullptr;
  if (auto* t = dynamic_cast<Quirel_TableView*>(view); t && !t->isHidden()) return t;
  for (kit::View* sub : view->subviews())
    if (Quirel_TableView* found = firstTable(sub)) return found;
  return nullptr;
}

// Builds a size in unit 0, inches: 4 x 2 becomes 1200 x 600 pixels at 300 dpi.
Quirel_OutputSize inches(int index, int destination, double w, double h) {
  Quirel_OutputSize s(index, destination, "size", 0);
  s.setSize(0, w, h);
  return s;
}

TEST(ExtendModeOutput, MagnificationBounds) {
  {
    FlowRig rig;  // a scanner that does not say its highest resolution: 19200 dpi
    // The bound is the highest resolution times 100 divided by the frame's resolution: 19200 * 100
    // / 300 = 6400. At the highest resolution itself it is 100, so no enlargement is left.
    EXPECT_EQ(rig.mode.getMaxMagnification(300), 6400);
    EXPECT_EQ(rig.mode.getMaxMagnification(1200), 1600);
    EXPECT_EQ(rig.mode.getMaxMagnification(19200), 100);
    EXPECT_EQ(rig.mode.getMaxMagnification(0), 0);  // no division by a missing resolution
  }
  {
    FlowRig rig;  // a scanner of 4800 dpi goes no further than that at any magnification
    const fnd::Dictionary device{{"OpticalResolution", 4800}, {"MaximumResolution", 4800}};
    rig.mode.getScannerInfo()->setInitSettingData(&device);
    // The same formula with the scanner's own limit: 4800 * 100 / 300 = 1600.
    EXPECT_EQ(rig.mode.getMaxMagnification(300), 1600);
    EXPECT_EQ(rig.mode.getMaxMagnification(4800), 100);
  }

  struct Case {
    int scannersHighest;  // 0: not said
    const char* typed;
    const char* refusedWith;  // null: taken
  };
  // Both ends are tested from inside and outside: 25 and the maximum are taken, 24 and the maximum
  // plus one are refused. The message names the upper limit even when the number is too low.
  for (const Case c : {Case{0, "6401", "6400"}, Case{0, "24", "6400"}, Case{0, "6400", nullptr}, Case{0, "25", nullptr},
                       Case{4800, "1601", "1600"}, Case{4800, "1600", nullptr}}) {
    SCOPED_TRACE(std::string(c.typed) + " on a scanner of " + std::to_string(c.scannersHighest));
    FlowRig rig;
    const fnd::Dictionary device{{"OpticalResolution", 4800}, {"MaximumResolution", c.scannersHighest}};
    // For 0 nothing is set, which leaves the 19200 dpi default in force.
    if (c.scannersHighest) rig.mode.getScannerInfo()->setInitSettingData(&device);
    rig.mode.mMagnification->getNumberTxtF()->setStringValue(c.typed);
    // The answer has to be queued first, because the message comes up inside the call below.
    if (c.refusedWith) rig.answers.message();
    // True is returned for refused numbers as well, so the result does not tell whether the number
    // was taken. The message and the crop's magnification do.
    EXPECT_TRUE(rig.mode.typedMagnificationChange());
    if (c.refusedWith) {
      ASSERT_EQ(rig.port.shown.size(), 1u);
      EXPECT_EQ(rig.port.shown[0].number, 1115);
      EXPECT_EQ(rig.port.shown[0].args, std::vector<std::string>{c.refusedWith});
      // A refused number leaves the template crop at its old 100.
      EXPECT_EQ(rig.mode.mTemplateCrop->getMagnification(), 100);
    } else {
      EXPECT_TRUE(rig.port.shown.empty());
      EXPECT_EQ(rig.mode.mTemplateCrop->getMagnification(), std::stoi(c.typed));
    }
  }
}

// 2000 is within the 6400 allowed at 300 dpi but above the 1600 allowed at 1200 dpi. The finer
// frame therefore stays at 100 without Ver1700Later and is clamped to 1600 with it. A frame with a
// named size keeps its own magnification in both cases.
TEST(ExtendModeOutput, TypedMagnificationSkipsNamedSizesAndClampsOnNewerScanners) {
  for (bool v1700 : {false, true}) {
    SCOPED_TRACE(v1700);
    FlowRig rig(flowScanner({{"Ver1700Later", v1700}}));
    auto focus = rig.frame(0, 0, 100, 100, true, true);
    auto fine = rig.frame(200, 0, 100, 100, true);
    fine->setResolution(1200);
    auto named = rig.frame(400, 0, 100, 100, true);
    named->setOutputSize(7);
    named->setMagnification(50);
    rig.mode.mMagnification->getNumberTxtF()->setStringValue("2000");
    EXPECT_TRUE(rig.mode.typedMagnificationChange());
    EXPECT_EQ(focus->getMagnification(), 2000);
    // 100 pixels at 2000 percent make 2000.
    EXPECT_DOUBLE_EQ(focus->getOutputWidth_Pixel96(), 2000);
    EXPECT_EQ(named->getMagnification(), 50);
    EXPECT_EQ(fine->getMagnification(), v1700 ? 1600 : 100);
  }
}

TEST(ExtendModeOutput, FixedSizeResolutionByDestination) {
  FlowRig rig;
  rig.useModelOutputSizes();
  const auto& print = rig.mode.getPrintArray();
  const auto& display = rig.mode.getDisplayArray();
  // Two print sizes are needed because the last step changes between sizes of the same
  // destination.
  ASSERT_TRUE(print && print->size() >= 2 && display && !display->empty());
  auto crop = rig.frame(100, 100, 1500, 1500, true, true);
  // 600 is set before each change, as it differs from both 150 and 300 and so shows whether the
  // resolution was replaced or kept.
  crop->setResolution(600);
  rig.mode.changeToFixedSize(*display->front(), *crop);  // a free frame to a display size
  EXPECT_EQ(crop->getResolution(), 150);
  crop->setResolution(600);
  rig.mode.changeToFixedSize(*print->front(), *crop);  // another destination
  EXPECT_EQ(crop->getResolution(), 300);
  crop->setResolution(600);
  rig.mode.changeToFixedSize(*(*print)[1], *crop);  // the same destination keeps it
  EXPECT_EQ(crop->getResolution(), 600);
  // The frame refers to a named size by its index, and its ratio is fixed from then on.
  EXPECT_EQ(crop->getOutputSize(), (*print)[1]->getIndex());
  EXPECT_TRUE(crop->isFixesRatio());
}

TEST(ExtendModeOutput, CornerTableForRotationAndMirror) {
  // A frame without a size: the whole 2550 x 3508 area is the reference; a 4 x 2 inch size is
  // 1200 x 600 (600 x 1200 when turned a quarter).
  struct Row {
    int rotation;
    bool mirror;
    double x, y;
  };
  // The origin is the lower left. Unturned, the frame sits at the top left, so y = 3508 - 600 =
  // 2908. Mirroring changes x alone: 2550 - 1200 = 1350. After a quarter turn the sides swap,
  // which gives x = 2550 - 600 = 1950 and y = 3508 - 1200 = 2308.
  const Row rows[] = {
      {0, false, 0, 2908}, {0, true, 1350, 2908}, {1, false, 0, 0},       {1, true, 1950, 0},
      {2, false, 1350, 0}, {2, true, 0, 0},       {3, false, 1950, 2308}, {3, true, 0, 2308},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.rotation << " " << r.mirror);
    FlowRig rig;
    auto crop = rig.frame(0, 0, 0, 0, true, true);
    // Rotation and mirror must be set before the size is applied, since the corner is chosen
    // during that call.
    crop->setRotation(r.rotation);
    crop->setMirror(r.mirror);
    rig.mode.changeToFixedSize(inches(90, 0, 4, 2), *crop);
    const SRectDouble in = crop->getInputRect_Pixel96();
    EXPECT_DOUBLE_EQ(in.origin.x, r.x);
    EXPECT_DOUBLE_EQ(in.origin.y, r.y);
    EXPECT_DOUBLE_EQ(in.size.width, r.rotation % 2 ? 600 : 1200);
    EXPECT_EQ(crop->getMagnification(), 100);
  }
}

TEST(ExtendModeOutput, SmallSizeGrowsToTheSmallestSideWithItsRatio) {
  FlowRig rig;
  auto crop = rig.frame(0, 0, 0, 0, true, true);
  rig.mode.changeToFixedSize(inches(91, 0, 0.1, 0.05), *crop);  // 30 x 15 pixels at 300 dpi
  // The longer side is raised to 96, a factor of 3.2, and the shorter follows: 15 * 3.2 = 48. The
  // minimum thus applies to the longer side, and the shorter one may stay below it.
  EXPECT_DOUBLE_EQ(crop->getInputWidth_Pixel96(), 96);
  EXPECT_DOUBLE_EQ(crop->getInputHeight_Pixel96(), 48);
}

TEST(ExtendModeOutput, TurnedFrameTooTallShrinksToTheTop) {
  FlowRig rig;
  auto crop = rig.frame(100, 100, 1500, 800, true, true);
  crop->setVisiblePreviewSize_Pixel96({3000, 1000});
  crop->setOutputSize(5);
  crop->setOutputSize_Pixel96({1500, 800});
  // The turn makes 1500 x 800 into 800 x 1500, too tall for the 1000 visible pixels. Both sides
  // shrink by 1000 / 1500, so the width becomes about 533.3. The left edge stays at 100 and the
  // top edge moves from 900 to 1000.
  rig.mode.updateCropByDirection(*crop);
  const SRectDouble in = crop->getInputRect_Pixel96();
  EXPECT_NEAR(in.size.height, 1000, 1e-9);
  EXPECT_NEAR(in.size.width, 800.0 * 1000 / 1500, 1e-9);
  EXPECT_DOUBLE_EQ(in.origin.x, 100);
  EXPECT_DOUBLE_EQ(in.origin.y + in.size.height, 1000);
  // The output sides are swapped but not shrunk, so the width is the full 800.
  EXPECT_DOUBLE_EQ(crop->getOutputWidth_Pixel96(), 800);
  // A frame that fits keeps its left and top edges.
  auto fits = rig.frame(100, 100, 300, 200, true);
  fits->setVisiblePreviewSize_Pixel96({3000, 1000});
  rig.mode.updateCropByDirection(*fits);
  // The top edge was 100 + 200 = 300. With the new height of 300 the frame now reaches down to 0.
  EXPECT_DOUBLE_EQ(fits->getInputRect_Pixel96().origin.y + fits->getInputHeight_Pixel96(), 300);
  EXPECT_DOUBLE_EQ(fits->getInputWidth_Pixel96(), 200);
}

TEST(ExtendModeOutput, TypedOutputWidthAndItsRefusals) {
  FlowRig rig;
  // Adds unit 2 to the menu and selects it, so the typed lengths below are pixels and need no
  // conversion.
  rig.mode.mUnitPopup->addPopupItemWithTitle("pixels", 2);
  rig.mode.mUnitPopup->selectAtRepresentedNumber(2);
  auto crop = rig.frame(0, 0, 1000, 500, true, true);
  crop->setResolution(300);
  auto* field = rig.mode.mOutSizeWTextF->getNumberTxtF();
  field->setStringValue("1000");
  EXPECT_FALSE(rig.mode.outputSizeTextFieldChange(0));  // the shown value changes nothing
  field->setStringValue("2000");
  EXPECT_TRUE(rig.mode.outputSizeTextFieldChange(0));
  // 2000 typed for an input width of 1000 gives 200 percent, and the height follows: 500 * 2 =
  // 1000.
  EXPECT_EQ(crop->getMagnification(), 200);
  EXPECT_DOUBLE_EQ(crop->getOutputHeight_Pixel96(), 1000);
  // Zero, and any length on a frame without an input width, are refused with 1110.
  field->setStringValue("0");
  rig.answers.message();
  EXPECT_TRUE(rig.mode.outputSizeTextFieldChange(0));
  // The magnification is the typed length over the input width, so a width of 0 gives nothing to
  // divide by.
  crop->setInputRect_Pixel96({{0, 0}, {0, 500}});
  field->setStringValue("300");
  rig.answers.message();
  EXPECT_TRUE(rig.mode.outputSizeTextFieldChange(0));
  ASSERT_EQ(rig.port.shown.size(), 2u);
  EXPECT_EQ(rig.port.shown[0].number, 1110);
  EXPECT_EQ(rig.port.shown[1].number, 1110);
  // Neither refusal changed the magnification set by the accepted length.
  EXPECT_EQ(crop->getMagnification(), 200);
}

TEST(ExtendModeOutput, ASizeThatDoesNotFitShows1465) {
  const std::string folder =
      testenv::emptyFolderAt(std::filesystem::path(fnd::Paths::configDir()) / "advancedfit") + "/";
  Quirel_OutputSize own(40, 0, "Card", 1);
  own.setSize(1, 8.9, 12.7);
  // The size must be on disk before the menu is built, because that is where the popup gets item
  // 40.
  ASSERT_TRUE(Quirel_OutputSizeFile::write(folder, {own}));
  FlowRig rig;
  rig.mode.setSettingFilePath(folder);
  const int named = 40;
  rig.mode.setMenuItem_OutputSizePopupBT();
  rig.mode.mOutSizePopup->selectAtRepresentedNumber(named);
  // Stops here if the menu did not offer the size; otherwise the check for the message would be
  // testing another item.
  ASSERT_EQ(rig.mode.mOutSizePopup->getRepresentedNumber(), named);
  auto crop = rig.frame(0, 0, 30, 30, true, true);
  // The visible area of 40 x 40 is smaller than the 96-pixel smallest side seen above.
  crop->setVisiblePreviewSize_Pixel96({40, 40});
  rig.answers.message();
  rig.mode.outputSizeChange(kPress);
  ASSERT_EQ(rig.port.shown.size(), 1u);
  EXPECT_EQ(rig.port.shown[0].number, 1465);
  // The refused size is not left on the frame: it still has 0, no named size.
  EXPECT_EQ(crop->getOutputSize(), 0);
}

TEST(ExtendModeOutput, ListEditorDeletingASizeAnUnselectedThumbnailUsesMakesItFlexible) {
  const std::string folder =
      testenv::emptyFolderAt(std::filesystem::path(fnd::Paths::configDir()) / "advancedoutput") + "/";
  Quirel_OutputSize own(31, 0, "Photo", 0);
  own.setSize(0, 4, 6);
  ASSERT_TRUE(Quirel_OutputSizeFile::write(folder, {own}));
  FlowRig rig;
  rig.mode.setSettingFilePath(folder);
  rig.mode.createOutputSizeObjects();
  ASSERT_TRUE(rig.mode.getOutputSizeObject(31));
  rig.mode.mScanMode = 1;
  Quirel_ThumbnailInfo* selected = rig.mode.createEmptyThumbnailWithIndex(0);
  Quirel_ThumbnailInfo* unselected = rig.mode.createEmptyThumbnailWithIndex(1);
  // Both thumbnails use size 31 but one is selected, so the test tells a reset of every user of
  // the size from a reset of the selection.
  for (Quirel_ThumbnailInfo* t : {selected, unselected}) {
    t->getCropInfo()->setVisiblePreviewSize_Pixel96({1200, 1800});
    t->getCropInfo()->setOutputSize(31);
  }
  selected->getCropInfo()->setSelect(true);
  unselected->getCropInfo()->setSelect(false);

  // The editor opens on its last entry: delete it (confirming) and save.
  kit::Application::shared().onNextModalWindow([](kit::Window& w) {
    // Its texts come from the data source's bundle when one answers, else they are the keys.
    auto find = [&w](const std::string& key) {
      kit::Button* b = buttonTitled(w.contentView(), editorText(key));
      return b ? b : buttonTitled(w.contentView(), key);
    };
    kit::Button* remove = find("IDC_OUTPUT_DELETE_BTN_STR");
    kit::Button* save = find("IDC_OUTPUT_SAVE_BTN_STR");
    Quirel_TableView* table = firstTable(w.contentView());
    EXPECT_TRUE(remove && save && table);
    // The editor is modal: without its controls nothing would close it and the test would hang, so
    // it is aborted.
    if (!remove || !save || !table) return kit::Application::shared().abortModal();
    table->performClickOnRow(0);
    // The confirmation opens inside the click on the delete button, so its responder must be
    // registered before that click. An unexpected window is aborted.
    kit::Application::shared().onNextModalWindow([](kit::Window& box) {
      if (auto* m = dynamic_cast<Quirel_ShowMessageDialog*>(&box))
        m->okButton()->performClick();
      else
        kit::Application::shared().abortModal();
    });
    remove->performClick();
    // A save that cannot be pressed would leave the editor open: cancel it instead.
    if (save->isEnabled())
      save->performClick();
    else
      kit::Application::shared().abortModal();
  });
  // Does not return until the editor is closed, which is why its responder was set up beforehand.
  rig.mode.outputSizeDialogOpen();
  // None left over means that both the editor and the confirmation really appeared.
  EXPECT_EQ(kit::Application::shared().pendingModalResponders(), 0u);
  EXPECT_EQ(unselected->getCropInfo()->getOutputSize(), 0);
  EXPECT_EQ(selected->getCropInfo()->getOutputSize(), 0);
  // The size is gone from the mode's own objects and, below, from the saved file.
  EXPECT_FALSE(rig.mode.getOutputSizeObject(31));
  EXPECT_TRUE(Quirel_OutputSizeFile::read(folder).empty());
}

}  // namespace
