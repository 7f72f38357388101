// The colour balance dialog driven as a user would: typing into a field and leaving it (Tab)
// or pressing Return, real slider drags and stepper presses, and the Reset button, with the
// crops and the announcements checked.

#include <gtest/gtest.h>

#include "AdjustTestSupport.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/controls/CTRLS_TextFAndStepper.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"

using namespace adjust_test;
using Dlg = Quirel_ColorBalanceDialog;

namespace {

// The notifications Posts listens for. A name left out here is never recorded and its count stays
// 0, so a check that something was not posted means something only for names in this list.
const std::vector<std::string> kColorBalancePosts = {
    "DialogValueChangePost", "remakeCropFromCorrectionDlgPost", "FINALREVIEW_UPDATE", "COLOR_CHG_TO_DLG",
    "COLOR_VALUE_FIX",       "COLOR_FIX_TO_DLG",                "COLOR_FIX_TO_MAIN",  "CONTROL_SET_YES"};

class ColorBalance : public ::testing::Test {
 protected:
  // Gives the crops chroma 10, 11 and 12 and the template 5, so that a number alone tells where a
  // value came from. The field shows the focused crop's 11, while edits go to the selected crops 0
  // and 2. The values are set before the update that loads them into the controls.
  void make(bool v1700, bool withCrops = true) {
    if (withCrops) {
      list = crops(3, {0, 2}, 1);  // two of three selected, the unselected one focused
      for (int i = 0; i < 3; ++i) list[i]->setColorBalance(ColorBalanceValues{10 + i, 0, 0, 0});
    }
    templateCrop.setColorBalance(ColorBalanceValues{5, 0, 0, 0});
    info = scanner(true, true, v1700);
    dialog = std::make_unique<Dlg>(&list, &templateCrop, info.get(), nullptr);
    dialog->createColorBalanceDialog(fnd::Size(220, 400));
    dialog->updateColorBalanceDialog(&list, &templateCrop);
    dialog->showColorBalanceDialog();
  }
  // Tests may drop the dialog themselves, hence the null check.
  void TearDown() override {
    if (dialog) dialog->getWindow()->orderOut();
  }
  Quirel_NumberField* field(int g) { return dialog->group(g)->getNumberTxtF(); }
  // Gives the field the focus and replaces its text without ending the edit. The value stays
  // pending until the test calls endEditing or performClick, presses Reset or closes.
  void type(int g, const std::string& text) {
    dialog->getWindow()->makeFirstResponder(field(g));
    field(g)->replaceText(text);
  }
  // Reads what is stored in the crop, not what the field shows; the tests compare the two.
  int chroma(int i) { return list[static_cast<std::size_t>(i)]->getColorBalance().chroma; }

  TextsAnswer texts;
  Messages messages;
  CropList list;
  Quirel_CropInfo templateCrop;
  std::unique_ptr<Quirel_UIScannerInfo> info;
  // Declared last and so destroyed first, while the list, the template crop and the scanner record
  // it points to still exist.
  std::unique_ptr<Dlg> dialog;
};

}  // namespace

TEST_F(ColorBalance, AnOutOfRangeValueLeftWithTabIsRefusedAndTheStoredValueReturns) {
  make(false);
  Posts posts(kColorBalancePosts);
  type(Dlg::kChroma, "128");
  EXPECT_TRUE(dialog->editFlag(Dlg::kChroma));
  EXPECT_TRUE(dialog->alertFlag(Dlg::kChroma));
  EXPECT_EQ(posts.count("COLOR_CHG_TO_DLG"), 2u);  // typing began, then out of range
  // Queued before the edit ends, because the message box is modal and opens inside endEditing; the
  // answer has to be waiting by then.
  messages.expect();
  EXPECT_FALSE(field(Dlg::kChroma)->endEditing());  // Tab: the field keeps the focus once
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Enter a number.");
  EXPECT_EQ(field(Dlg::kChroma)->stringValue(), "11");  // the focused crop's value
  EXPECT_EQ(dialog->group(Dlg::kChroma)->getSlider()->intValue(), 11);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(chroma(i), 10 + i);
  EXPECT_EQ(posts.count("COLOR_FIX_TO_DLG"), 1u);
  EXPECT_EQ(posts.count("DialogValueChangePost"), 0u);
  EXPECT_FALSE(dialog->editFlag(Dlg::kChroma));
}

TEST_F(ColorBalance, AValidValueIsWrittenIntoTheSelectedCropsOrTheTemplate) {
  make(false);
  type(Dlg::kChroma, "-127");
  EXPECT_TRUE(field(Dlg::kChroma)->endEditing());
  EXPECT_EQ(chroma(0), -127);
  EXPECT_EQ(chroma(1), 11);  // not selected
  EXPECT_EQ(chroma(2), -127);
  EXPECT_TRUE(messages.texts.empty());

  // Return in another group, with no crops: the template crop.
  dialog.reset();
  // With an empty list, and make told to add no crops, the dialog has only the template crop to
  // write to.
  list.clear();
  make(false, false);
  type(Dlg::kYellowBlue, "-20");
  EXPECT_TRUE(field(Dlg::kYellowBlue)->performClick());
  EXPECT_EQ(templateCrop.getColorBalance().yellowBlue, -20);
  // Only the group that was edited is written; the template's chroma keeps the 5 that make gave
  // it.
  EXPECT_EQ(templateCrop.getColorBalance().chroma, 5);
}

TEST_F(ColorBalance, ASliderDragWritesOnEveryMoveAndAsksForOneRecomputationOnRelease) {
  make(false);
  Posts posts(kColorBalancePosts);
  Quirel_Slider* slider = dialog->group(Dlg::kCyanRed)->getSlider();
  // Two moves, to 20 and then 50 points right of the slider's centre. The value this gives depends
  // on the track's length, so it is read back and only has to exceed 20.
  dragAlong(*dialog->getWindow(), *slider, {20, 50});
  const int value = slider->intValue();
  EXPECT_GT(value, 20);
  EXPECT_EQ(list[0]->getColorBalance().cyanRed, value);
  EXPECT_EQ(list[2]->getColorBalance().cyanRed, value);
  EXPECT_EQ(list[1]->getColorBalance().cyanRed, 0);
  EXPECT_EQ(field(Dlg::kCyanRed)->intValue(), value);
  // At least one update for each of the two moves. Every update is paired with a value change,
  // while the recomputation comes once and last.
  EXPECT_GE(posts.count("FINALREVIEW_UPDATE"), 2u);
  EXPECT_EQ(posts.count("FINALREVIEW_UPDATE"), posts.count("DialogValueChangePost"));
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
  EXPECT_EQ(posts.seen.back(), "remakeCropFromCorrectionDlgPost");
}

TEST_F(ColorBalance, OnNewerModelsAStepperReleaseOnTheStoredValuePostsNothing) {
  make(true);
  // Puts all crops at 127 and reloads the dialog, so that the stepper starts at the top of its
  // range.
  for (auto& c : list) c->setColorBalance(ColorBalanceValues{127, 0, 0, 0});
  dialog->updateColorBalanceDialog(&list, &templateCrop);
  Posts posts(kColorBalancePosts);
  Quirel_NoFocusStepper* stepper = dialog->group(Dlg::kChroma)->getStepper();
  kit::Window& w = *dialog->getWindow();
  const fnd::Point c = centreOf(*stepper);
  // Five points above and below the centre fall on the stepper's two halves: the upper one counts
  // up, the lower one down.
  const fnd::Point upper(c.x, c.y + 5), lower(c.x, c.y - 5);
  post(w, kit::EventType::LeftMouseDown, upper);  // already at 127
  post(w, kit::EventType::LeftMouseUp, upper);
  dispatch();
  // The press up cannot pass 127, so the value released equals the stored one and nothing is
  // announced. The press down then gives 127 - 1 = 126 and one post of each kind.
  EXPECT_TRUE(posts.seen.empty()) << posts.seen.size();
  post(w, kit::EventType::LeftMouseDown, lower);
  post(w, kit::EventType::LeftMouseUp, lower);
  dispatch();
  EXPECT_EQ(chroma(0), 126);
  EXPECT_EQ(chroma(2), 126);
  EXPECT_EQ(posts.count("DialogValueChangePost"), 1u);
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
}

TEST_F(ColorBalance, ResetAcceptsAValidPendingValueUnappliedThenZeroes) {
  make(false);
  type(Dlg::kChroma, "50");
  // Starts at a value no crop holds, so a notification that never arrives fails the check.
  int seenAtFix = -1;
  // Reads crop 0 at the moment of the post. Afterwards it would be too late: the chroma ends at 0
  // whether or not the pending 50 was written on the way.
  auto probe = fnd::NotificationCenter::defaultCenter().observe("COLOR_FIX_TO_DLG", nullptr,
                                                                [&](const fnd::Notification&) { seenAtFix = chroma(0); });
  click(*dialog->getWindow(), *dialog->resetButton());
  EXPECT_EQ(seenAtFix, 10);  // accepted, not written
  EXPECT_TRUE(messages.texts.empty());
  for (int i : {0, 2}) EXPECT_EQ(chroma(i), 0);
  EXPECT_EQ(chroma(1), 11);
  EXPECT_EQ(field(Dlg::kChroma)->stringValue(), "0");
}

TEST_F(ColorBalance, ResetWithAnInvalidPendingValueOnlyShowsTheMessage) {
  make(false);
  type(Dlg::kChroma, "999");
  messages.expect();
  click(*dialog->getWindow(), *dialog->resetButton());
  EXPECT_EQ(messages.texts.size(), 1u);
  // The refused 999 gives way to the focused crop's stored value, and this press of Reset zeroes
  // nothing.
  EXPECT_EQ(field(Dlg::kChroma)->stringValue(), "11");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(chroma(i), 10 + i);
  // The controls take presses again: the next press resets.
  click(*dialog->getWindow(), *dialog->resetButton());
  EXPECT_EQ(chroma(0), 0);
}

TEST_F(ColorBalance, ClosingTheMainWindowKeepsTheStoredValueForAnEmptyOrNonNumberText) {
  for (const char* text : {"", "-"}) {
    make(false);
    // Moves the focus to crop 0, which is also selected, so the stored value shown is 10.
    for (auto& c : list) c->setFocus(false);
    list[0]->setFocus(true);
    dialog->updateColorBalanceDialog(&list, &templateCrop);
    // A number is typed first, so that 7 would show up below if closing kept the last valid text
    // instead of the stored value.
    type(Dlg::kChroma, "7");
    field(Dlg::kChroma)->replaceText(text);
    EXPECT_TRUE(dialog->editFlag(Dlg::kChroma)) << text;
    dialog->willCloseDlg();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(field(Dlg::kChroma)->stringValue(), "10") << text;
    // The closing dialog writes the shown 10 to the selected crops. Crop 0 held it already; crop 2
    // goes from 12 to 10.
    EXPECT_EQ(chroma(0), 10) << text;
    EXPECT_EQ(chroma(2), 10) << text;  // the stored value, never a 0 read from the text
    dialog.reset();
  }
  // A number in range is kept.
  make(false);
  type(Dlg::kChroma, "-3");
  dialog->willCloseDlg();
  EXPECT_EQ(chroma(0), -3);
  EXPECT_EQ(chroma(2), -3);
}

// Nothing of the column is cut by its edges: the pictures at the slider's ends included, on the
// newer models' larger pictures and the older ones' smaller.
TEST_F(ColorBalance, EveryControlAndPictureLiesInsideItsColumn) {
  // Builds the dialog without make, since only the frames matter: no crops are added, and it is
  // neither updated nor shown.
  for (bool v1500 : {true, false}) {
    info = scanner(v1500, v1500, false);
    dialog = std::make_unique<Dlg>(&list, &templateCrop, info.get(), nullptr);
    dialog->createColorBalanceDialog(fnd::Size(220, 400));
    const kit::View* column = dialog->getWindow()->contentView()->subviews().at(0);
    const fnd::Size size = column->frame().size;
    int pictures = 0;
    for (const kit::View* v : column->subviews()) {
      const fnd::Rect f = v->frame();
      EXPECT_GE(f.origin.x, 0) << "v1500 " << v1500;
      EXPECT_GE(f.origin.y, 0) << "v1500 " << v1500;
      EXPECT_LE(f.origin.x + f.size.width, size.width) << "v1500 " << v1500;
      EXPECT_LE(f.origin.y + f.size.height, size.height) << "v1500 " << v1500;
      if (dynamic_cast<const Quirel_DlgImageView*>(v)) ++pictures;
    }
    // The count also proves that the loop looked at something; an empty column would pass every
    // check of the edges.
    EXPECT_EQ(pictures, 12);
  }
}

TEST_F(ColorBalance, OpenedFromTheMainWindowItEndsEditingAndKeepsTheKeyboardOnItsFirstControl) {
  make(true);
  kit::Window* window = dialog->getWindow();
  // Leaves an edit open in a group other than the first, so that the focus has somewhere to move
  // from.
  type(2, "7");
  ASSERT_EQ(window->firstResponder(), field(2));
  dialog->mainBtnOpenSet();
  dialog->updateColorBalanceDialog(&list, &templateCrop);
  EXPECT_NE(window->firstResponder(), field(2));
  ASSERT_NE(window->initialKeyView(), nullptr);
  EXPECT_EQ(window->firstResponder(), window->initialKeyView());
  // The keyboard must land on the first group's field, and not merely away from the one being
  // edited.
  EXPECT_EQ(window->initialKeyView(), field(0));
}
