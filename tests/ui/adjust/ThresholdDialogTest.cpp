// The threshold graph's picture read from a recording context, and the threshold dialog driven
// as a user would: typing and confirming, the slider, the stepper, Reset, Close and the close
// box, with the crops and the posts checked.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AdjustTestSupport.h"
#include "kit/Color.h"
#include "kit/RecordingContext.h"
#include "ui/adjust/ThresholdDialog.h"
#include "ui/adjust/ThresholdGraphView.h"
#include "ui/controls/CTRLS_ThresholdGraph.h"
#include "ui/controls/CTRLS_ThresholdInputTextF.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"

using namespace adjust_test;

namespace {

// Draws the view into a recording context instead of the screen, so the tests can read shapes,
// colours and line widths from the list of operations.
std::vector<kit::DrawOperation> thresholdDrawn(kit::View& view) {
  kit::RecordingContext ctx;
  view.displayRectIgnoringOpacity(view.bounds(), ctx);
  return ctx.operations();
}

// The red marker's x, or -1.
double markerX(const std::vector<kit::DrawOperation>& ops) {
  // Takes the first point of the first red stroke, which is enough because the marker is a
  // vertical line with one x.
  for (const auto& op : ops)
    if (op.kind == kit::DrawOperation::Kind::Stroke && op.state.strokeColor == kit::Color::red())
      return op.path.elements()[0].points[0].x;
  return -1;
}

std::size_t barCount(const std::vector<kit::DrawOperation>& ops) {
  // A bar takes two path elements, a move and a line, so half the element count is the number of
  // bars. Black strokes of another width, such as the frame's 1.5, are passed over.
  for (const auto& op : ops)
    if (op.kind == kit::DrawOperation::Kind::Stroke && op.state.strokeColor == kit::Color::black() &&
        op.path.lineWidth() == 1)
      return op.path.elements().size() / 2;
  return 0;
}

const std::vector<std::string> kThresholdPosts = {
    "DialogValueChangePost", "remakeCropFromCorrectionDlgPost", "THRESHOLD_CHG_TO_DLG", "THRESHOLD_VALUE_FIX",
    "THRESHOLD_FIX_TO_DLG",  "THRESHOLD_FIX_TO_MAIN",           "CONTROL_SET_YES",      "THRESHOLD_CHG_TO_MAIN",
    "MAIN_MAKEKEY_FROM_DLG", "drawHistgram"};

}  // namespace

TEST(ThresholdGraph, MarkerStaysInsideShadeAndFrameAndBarsNeedAPreview) {
  Quirel_ThresholdGraphView view(fnd::Rect(0, 0, 150, 150));
  struct Case {
    int threshold;
    double x;
  };
  // The view is 150 wide for 255 levels, and the marker is held between 3 and 253. Thresholds 0
  // and 2 are therefore drawn at 3, x = 1.76, and 254 and 255 at 253, x = 148.8.
  for (const Case& c : {Case{0, 150.0 / 255 * 3}, Case{2, 150.0 / 255 * 3}, Case{3, 150.0 / 255 * 3},
                        Case{128, 150.0 / 255 * 128}, Case{254, 150.0 / 255 * 253}, Case{255, 150.0 / 255 * 253}}) {
    view.setThreshold(c.threshold);
    const auto ops = thresholdDrawn(view);
    EXPECT_DOUBLE_EQ(markerX(ops), c.x) << c.threshold;
    // Shade up to the marker, frame around all at 1.5 with square caps.
    bool shade = false, frame = false;
    for (const auto& op : ops) {
      if (op.kind == kit::DrawOperation::Kind::Fill && op.state.fillColor == kit::Color::calibratedRGB(0, 0, 0, 0.5)) {
        // The shade reaches from x = 2 to the marker. At threshold 3 the marker is at 1.76, left
        // of that start, so the absolute value is needed: the width is 0.24.
        EXPECT_DOUBLE_EQ(op.path.controlPointBounds().size.width, std::abs(c.x - 2));
        shade = true;
      }
      if (op.kind == kit::DrawOperation::Kind::Stroke && op.path.lineWidth() == 1.5) {
        EXPECT_EQ(op.path.lineCapStyle(), kit::LineCapStyle::Square);
        frame = true;
      }
    }
    EXPECT_TRUE(shade && frame) << c.threshold;
  }
  // Counted from the first byte of each pixel; drawn only with a preview.
  const std::vector<std::uint8_t> rgb = {10, 200, 200, 10, 0, 0, 250, 9, 9};
  // Three pixels of three bytes: the first bytes are 10, 10 and 250, so the 200s in the second and
  // third places of the first pixel must not be counted.
  view.setImgData(1, 3, rgb.data());
  EXPECT_EQ(view.counts()[10], 2);
  EXPECT_EQ(view.counts()[250], 1);
  EXPECT_EQ(view.counts()[200], 0);
  // The counts are already filled here; only the missing preview flag keeps the bars away.
  EXPECT_EQ(barCount(thresholdDrawn(view)), 0u);
  view.getPreviewInfo(true);
  // Only levels that occur get a bar: 10 and 250 give two, although 10 was counted twice.
  EXPECT_EQ(barCount(thresholdDrawn(view)), 2u);
  view.setImgData(0, 3, rgb.data());  // no samples: cleared
  EXPECT_EQ(view.counts()[10], 0);
  EXPECT_EQ(barCount(thresholdDrawn(view)), 0u);
  // markerX() gives -1 when there is no red stroke, so this shows that the marker is still drawn
  // after the counts are cleared.
  EXPECT_GE(markerX(thresholdDrawn(view)), 0);
  // The base counts single bytes.
  Quirel_ThresholdGraphViewBase base(fnd::Rect(0, 0, 150, 150));
  // With the same size the base reads only the first three bytes, 10, 200 and 200, where the
  // derived view reads nine.
  base.setImgData(1, 3, rgb.data());
  EXPECT_EQ(base.counts()[10], 1);
  EXPECT_EQ(base.counts()[200], 2);
}

namespace {

class Threshold : public ::testing::Test {
 protected:
  // Three crops with thresholds 100, 110, 120; the given ones selected and focused.
  void make(std::vector<int> selected, int focused, bool v1700 = false, bool withCrops = true) {
    list.clear();
    if (withCrops) {
      list = crops(3, selected, focused);
      // The values 100, 110 and 120 differ from each other and from the template crop's 90, so the
      // number in the field tells which crop it came from.
      for (int i = 0; i < 3; ++i) list[i]->setThreshold(100 + 10 * i);
    }
    templateCrop.setThreshold(90);
    info = scanner(true, true, v1700);
    dialog = std::make_unique<Quirel_ThresholdDialog>(&list, &templateCrop, info.get(), nullptr);
    dialog->createThresholdDialog(fnd::Size(220, 400));
    dialog->updateThresholdDialog(&list, false, &templateCrop);
    dialog->showWindow();
  }
  void TearDown() override {
    // A test may have reset the dialog itself, so it can be null here.
    if (dialog) dialog->getWindow()->orderOut();
  }
  Quirel_NumberField* field() { return dialog->input()->getNumberTxtF(); }
  // Leaves the text as an unfinished edit. Nothing is checked or stored until something confirms
  // it, such as Return, a press elsewhere in the panel or the close box.
  void type(const std::string& text) {
    dialog->getWindow()->makeFirstResponder(field());
    dialog->textShouldBeginEdit();
    field()->replaceText(text);
  }
  int th(int i) { return list[static_cast<std::size_t>(i)]->getThreshold(); }

  TextsAnswer texts;
  Messages messages;
  CropList list;
  Quirel_CropInfo templateCrop;
  std::unique_ptr<Quirel_UIScannerInfo> info;
  // Declared last and so destroyed first, while the list, template crop and scanner info it points
  // to still exist.
  std::unique_ptr<Quirel_ThresholdDialog> dialog;
};

}  // namespace

TEST_F(Threshold, TooLargeShowsNothingUntilConfirmedThenTheMessageAndTheShownValue) {
  // Crop 1 has the focus without being selected. The field shows its 110, while edits are written
  // to the selected crops 0 and 2.
  make({0, 2}, 1);
  EXPECT_EQ(field()->stringValue(), "110");
  Posts posts(kThresholdPosts);
  type("300");
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_TRUE(dialog->editFlag());
  // Called before the click, because the message comes up while the click is being handled.
  messages.expect();
  click(*dialog->getWindow(), *dialog->graph()->getGraphView()->linkedView());  // a press on the histogram
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(field()->stringValue(), "110");
  EXPECT_EQ(dialog->input()->getSlider()->intValue(), 110);
  // A refused entry must leave all three crops alone, and no value change is posted either.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(th(i), 100 + 10 * i);
  EXPECT_EQ(posts.count("THRESHOLD_FIX_TO_DLG"), 1u);
  EXPECT_EQ(posts.count("DialogValueChangePost"), 0u);
}

TEST_F(Threshold, AnEmptiedFieldAndASliderClickBringTheMessageAndTheSliderStays) {
  make({0, 2}, 1);
  type("");
  messages.expect();
  const int before = dialog->input()->getSlider()->intValue();
  click(*dialog->getWindow(), *dialog->input()->getSlider());
  EXPECT_EQ(messages.texts.size(), 1u);
  // The click counts only as confirming the field. The slider does not jump to the pointer, as
  // that would replace the value just restored.
  EXPECT_EQ(dialog->input()->getSlider()->intValue(), before);
  EXPECT_EQ(field()->stringValue(), "110");
  EXPECT_EQ(th(0), 100);
}

TEST_F(Threshold, LeadingZerosAndReturnStoreTheNumber) {
  make({0, 2}, 1);
  type("007");
  EXPECT_TRUE(field()->performClick());  // Return
  // The text is turned into a number and written back, so the leading zeros go.
  EXPECT_EQ(field()->stringValue(), "7");
  EXPECT_EQ(th(0), 7);
  // The focused crop supplies the shown value but is not selected, so it keeps its 110.
  EXPECT_EQ(th(1), 110);
  EXPECT_EQ(th(2), 7);
  EXPECT_EQ(dialog->graph()->getGraphView()->linkedView() != nullptr, true);
  // The graph follows the confirmed value too, so its marker and the field agree.
  EXPECT_EQ(dynamic_cast<Quirel_ThresholdGraphView*>(dialog->graph()->getGraphView())->threshold(), 7);
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(Threshold, TwoSelectedNoneFocusedShowTheLastSelectedAndTheSliderWritesBoth) {
  make({0, 2}, -1);
  // Without a focused crop the last selected one, crop 2 with 120, supplies the value.
  EXPECT_EQ(field()->stringValue(), "120");
  Posts posts(kThresholdPosts);
  Quirel_Slider* slider = dialog->input()->getSlider();
  dragAlong(*dialog->getWindow(), *slider, {-30});
  // Where the knob ends depends on the slider's size, so the value is read back and compared with
  // the crops instead of being fixed here.
  const int v = slider->intValue();
  EXPECT_NE(v, 120);
  EXPECT_EQ(th(0), v);
  EXPECT_EQ(th(2), v);
  EXPECT_EQ(th(1), 110);
  // The whole drag counts as one edit: the crops are rebuilt once, on release, however many values
  // were passed on the way.
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
  EXPECT_EQ(posts.count("drawHistgram"), 0u);
  // A refused value with no focused crop restores the shown value, not 0.
  type("999");
  messages.expect();
  // Called directly, this confirms the entry as a press on the panel would.
  dialog->dlgMouseDown();
  EXPECT_EQ(field()->stringValue(), std::to_string(v));
}

TEST_F(Threshold, ClosingTheMainWindowOverARefusedEntryWritesTheShownValue) {
  // Both kinds of refused entry, a number out of range and an empty field, must end the same way.
  for (const char* text : {"300", ""}) {
    make({0, 2}, -1);
    type(text);
    dialog->willCloseDlg();
    // Closing the main window must not be held up by a message, so the refused text is dropped
    // silently.
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(field()->stringValue(), "120") << text;
    // The shown 120 is written to both selected crops, so crop 0 changes from 100 even though the
    // typed text was refused.
    EXPECT_EQ(th(0), 120) << text;
    EXPECT_EQ(th(2), 120) << text;
    dialog.reset();
  }
  make({0, 2}, 1);
  type("44");
  dialog->willCloseDlg();
  // A valid entry that was never confirmed is stored on closing, not lost.
  EXPECT_EQ(th(0), 44);
  // Without crops the template crop takes it.
  dialog.reset();
  make({}, -1, false, false);
  EXPECT_EQ(field()->stringValue(), "90");
  type("");
  dialog->willCloseDlg();
  // The empty text must not be stored as 0; the shown 90 stays.
  EXPECT_EQ(templateCrop.getThreshold(), 90);
}

TEST_F(Threshold, ResetAtTheDefaultPostsNothingAndAStepperReleaseWritesTheCrops) {
  make({0, 2}, 1, true);
  for (auto& c : list) c->setThreshold(72);
  // The crops were changed behind the dialog's back, so it has to read them again before Reset can
  // find the value already at the default.
  dialog->updateThresholdDialog(&list, false, &templateCrop);
  Posts posts(kThresholdPosts);
  dialog->resetButton()->performClick();
  EXPECT_EQ(posts.count("DialogValueChangePost"), 0u);
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 0u);
  // A stepper press and release: the crops take it, announced once.
  Quirel_NoFocusStepper* stepper = dialog->input()->getStepper();
  kit::Window& w = *dialog->getWindow();
  const fnd::Point c = centreOf(*stepper);
  // Five above the centre hits the upper half of the stepper, so the value goes from 72 to 73.
  post(w, kit::EventType::LeftMouseDown, fnd::Point(c.x, c.y + 5));
  post(w, kit::EventType::LeftMouseUp, fnd::Point(c.x, c.y + 5));
  dispatch();
  EXPECT_EQ(th(0), 73);
  EXPECT_EQ(th(2), 73);
  EXPECT_EQ(th(1), 72);
  EXPECT_EQ(posts.count("DialogValueChangePost"), 1u);
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
  // Reset away from the default: back to 72, announced.
  posts.clear();
  dialog->resetButton()->performClick();
  EXPECT_EQ(th(0), 72);
  EXPECT_EQ(posts.count("DialogValueChangePost"), 1u);
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
}

TEST_F(Threshold, TheCloseBoxConfirmsTheMainWindowsEditFirstAndRefusesARejectedEntry) {
  make({0, 2}, 1);
  // Tells the dialog that the main window has an edit pending. The first press of the close box is
  // spent on that edit and the second one closes.
  fnd::NotificationCenter::defaultCenter().post("MAIN_CHG_TO_DLG", this);
  dialog->getWindow()->performClose();
  EXPECT_TRUE(dialog->isVisible());
  dialog->getWindow()->performClose();
  EXPECT_FALSE(dialog->isVisible());
  // A pending refused entry keeps the panel open once, with the message.
  dialog->showWindow();
  type("400");
  messages.expect();
  // The close box confirms the entry first. As 400 is refused, the panel stays open after the
  // message.
  dialog->getWindow()->performClose();
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_TRUE(dialog->isVisible());
  type("55");
  dialog->getWindow()->performClose();
  EXPECT_FALSE(dialog->isVisible());
  // The close box stored the valid 55 on its way, without Return being pressed.
  EXPECT_EQ(th(0), 55);
}

TEST_F(Threshold, TheHistogramComesFromTheFocusedCropsBeforeCorrectionImage) {
  make({0, 2}, 1);
  // Four by two pixels of three bytes make 24 bytes. Only the first byte of each pixel becomes 33,
  // since that is the one the graph counts.
  std::vector<std::uint8_t> rgb(4 * 2 * 3, 0);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 33;
  // The fractions have to be cut off: 4.9 by 2.2 means 4 by 2 pixels. Rounding 4.9 up to 5 would
  // read 30 bytes from a buffer of 24.
  list[1]->setcropCorRect(SRectDouble{{0, 0}, {4.9, 2.2}});
  list[1]->setcropBefData(CropImage(static_cast<std::uint8_t*>(std::malloc(rgb.size()))));
  std::copy(rgb.begin(), rgb.end(), list[1]->getcropBefData());
  // The second argument is true here, where make() passes false, and the graph then has its
  // preview and may draw bars.
  dialog->updateThresholdDialog(&list, true, &templateCrop);
  auto* view = dynamic_cast<Quirel_ThresholdGraphView*>(dialog->graph()->getGraphView());
  ASSERT_NE(view, nullptr);
  // All eight pixels are counted, once each.
  EXPECT_EQ(view->counts()[33], 8);
  EXPECT_TRUE(view->hasPreview());
  EXPECT_EQ(view->threshold(), 110);
}

TEST_F(Threshold, ARefusedValueMakesThePanelKeyBeforeTheOthersMayBecomeKeyAgain) {
  make({0, 2}, 1);
  dialog->getWindow()->makeKeyAndOrderFront();
  bool keyWhenReopened = false;
  // The observer looks at the window at the very moment of the post. Checking after the click
  // could not tell whether the panel became key before the post or after it.
  const auto token = fnd::NotificationCenter::defaultCenter().observe(
      "DLG_BECOME_KEY_FROM_THRESHOLD", nullptr,
      [&](const fnd::Notification&) { keyWhenReopened = dialog->getWindow()->isKeyWindow(); });
  Posts posts({"DLG_NOT_KEY_FROM_THRESHOLD", "SHOW_ERROR_FROM_DLG", "CLOSE_ERROR_FROM_DLG",
               "DLG_BECOME_KEY_FROM_THRESHOLD"});
  type("300");
  messages.expect();
  click(*dialog->getWindow(), *dialog->graph()->getGraphView()->linkedView());
  ASSERT_EQ(messages.texts.size(), 1u);
  // The order is part of the check: the other panels are barred from becoming key before the
  // message appears, and are allowed again only after it has closed.
  EXPECT_EQ(posts.seen, (std::vector<std::string>{"DLG_NOT_KEY_FROM_THRESHOLD", "SHOW_ERROR_FROM_DLG",
                                                  "CLOSE_ERROR_FROM_DLG", "DLG_BECOME_KEY_FROM_THRESHOLD"}));
  EXPECT_TRUE(keyWhenReopened);
}
