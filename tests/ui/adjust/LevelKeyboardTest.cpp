// The sliders and steppers of the colour balance and the brightness and contrast dialogs used
// with the keyboard alone: Tab to one, then its keys move it again and again, the number field
// following, and the keyboard stays where it is; a click leaves the keyboard in the field.

#include <gtest/gtest.h>

#include <functional>

#include "AdjustTestSupport.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/controls/CTRLS_TextFAndStepper.h"
#include "ui/controls/CTRLS_ToneBCInputTextF.h"
#include "ui/controls/ImageDataProcessPanel.h"

using namespace adjust_test;

namespace {

// One dialog, shown, with the level input whose slider and stepper are tried.
struct Shown {
  // The function holds a shared pointer to the dialog, which keeps the dialog alive. The two raw
  // pointers below are good only as long as this copy exists.
  std::function<void()> close;
  kit::Window* window = nullptr;
  Quirel_CTRLS_LevelInput* input = nullptr;
};

struct Case {
  const char* dialog;
  // The dialog is given the addresses of the crops, template crop and scanner info, so the caller
  // must keep all three alive longer than the Shown it gets back.
  std::function<Shown(CropList&, Quirel_CropInfo&, Quirel_UIScannerInfo&)> open;
};

// The order matters to the test names at the end, which are chosen by index.
const Case kCases[] = {
    {"Color Balance",
     [](CropList& list, Quirel_CropInfo& t, Quirel_UIScannerInfo& info) {
       auto d = std::make_shared<Quirel_ColorBalanceDialog>(&list, &t, &info, nullptr);
       d->createColorBalanceDialog(fnd::Size(220, 400));
       d->updateColorBalanceDialog(&list, &t);
       d->showColorBalanceDialog();
       return Shown{[d] { d->getWindow()->orderOut(); }, d->getWindow(), d->group(Quirel_ColorBalanceDialog::kCyanRed)};
     }},
    {"Brightness/Contrast",
     [](CropList& list, Quirel_CropInfo& t, Quirel_UIScannerInfo& info) {
       auto d = std::make_shared<Quirel_ToneBCDialog>(&list, &t, &info, nullptr);
       d->createToneBCDialog(fnd::Size(220, 400));
       d->setColorMode(3);
       d->updateToneBCDialog(&list, &t);
       d->showWindow();
       return Shown{[d] { d->getWindow()->orderOut(); }, d->getWindow(), d->row(0)};
     }},
};

class LevelKeyboard : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Two crops, both selected, with the first one focused.
    list = crops(2, {0, 1}, 0);
    info = scanner(true, true, true);
    shown = GetParam().open(list, templateCrop, *info);
    shown.window->makeKeyAndOrderFront();
  }
  void TearDown() override { shown.close(); }
  // Tab until the keyboard reaches `view`; false when a round of the window never does.
  bool tabTo(kit::View* view) {
    // The limit of 40 presses ends the search when the view is never reached. If the view already
    // has the keyboard, no key is sent.
    for (int i = 0; i < 40 && shown.window->firstResponder() != view; ++i) key(std::string(1, kit::keys::kTab));
    return shown.window->firstResponder() == view;
  }
  void key(const std::string& chars) {
    // The event goes through the application's queue and not straight to the view, so the window's
    // own key handling, Tab included, takes part.
    app().postEvent(kit::Event::keyEvent(kit::EventType::KeyDown, chars, 0, shown.window));
    dispatch();
  }

  TextsAnswer texts;
  Messages messages;
  CropList list;
  Quirel_CropInfo templateCrop;
  std::unique_ptr<Quirel_UIScannerInfo> info;
  // Declared last and so destroyed first: the dialog goes before the list, template crop and
  // scanner info it points to.
  Shown shown;
};

}  // namespace

TEST_P(LevelKeyboard, ASliderMovedByItsArrowsKeepsTheKeyboardWithTheFieldFollowing) {
  kit::Slider* slider = shown.input->getSlider();
  ASSERT_TRUE(tabTo(slider)) << GetParam().dialog;
  // Holds the starting value and then one value for each arrow, four in all.
  std::vector<int> seen{slider->intValue()};
  for (int i = 0; i < 3; ++i) {
    key(kit::keys::kRightArrow);
    seen.push_back(slider->intValue());
    EXPECT_EQ(shown.window->firstResponder(), slider) << GetParam().dialog << ", after arrow " << i + 1;
    EXPECT_EQ(shown.input->getNumberTxtF()->intValue(), slider->intValue()) << GetParam().dialog;
  }
  // Each arrow must raise the value, so the slider has to start at least three steps below its top
  // end.
  for (int i = 1; i < 4; ++i) EXPECT_GT(seen[static_cast<std::size_t>(i)], seen[static_cast<std::size_t>(i - 1)]) << i;
  key(kit::keys::kLeftArrow);
  // One left arrow takes back exactly one right arrow: seen[2] is the value after the second of
  // the three.
  EXPECT_EQ(slider->intValue(), seen[2]);
  EXPECT_EQ(shown.window->firstResponder(), slider);
}

TEST_P(LevelKeyboard, AStepperPressedWithSpaceOrItsArrowsKeepsTheKeyboard) {
  kit::Stepper* stepper = shown.input->getStepper();
  ASSERT_TRUE(tabTo(stepper)) << GetParam().dialog;
  const int before = shown.input->getNumberTxtF()->intValue();
  // Space counts as one step up. With the two up arrows that makes the 3 expected below, in the
  // field and the slider alike.
  key(" ");
  EXPECT_EQ(shown.window->firstResponder(), stepper) << GetParam().dialog;
  key(kit::keys::kUpArrow);
  key(kit::keys::kUpArrow);
  EXPECT_EQ(shown.window->firstResponder(), stepper) << GetParam().dialog;
  EXPECT_EQ(shown.input->getNumberTxtF()->intValue(), before + 3) << GetParam().dialog;
  EXPECT_EQ(shown.input->getSlider()->intValue(), before + 3) << GetParam().dialog;
}

TEST_P(LevelKeyboard, AClickOnTheSliderLeavesTheKeyboardInItsField) {
  click(*shown.window, *shown.input->getSlider());
  // A mouse press differs from Tab here: the slider moves the keyboard on to the number field
  // instead of keeping it.
  EXPECT_EQ(shown.window->firstResponder(), shown.input->getNumberTxtF()) << GetParam().dialog;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LevelKeyboard, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           // The names of the cases hold a space and a slash, which GoogleTest
                           // does not accept in test names, so they are spelled out here. A third
                           // entry in kCases would need its own name, as it would otherwise share
                           // the second one's and be rejected as a duplicate.
                           return i.index == 0 ? std::string("ColorBalance") : std::string("BrightnessContrast");
                         });
