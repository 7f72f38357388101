/*
 * Keeps a number field, a stepper and a slider on one level. The constructor gives stepper and
 * slider the same range, and setAction connects them. From then on a step or a slide copies its
 * value to the other two controls before posting, so the order of the lines in the handlers
 * matters. Values set from code post nothing here.
 */
#include "ui/controls/CTRLS_LevelInput.h"

#include "kit/Image.h"
#include "kit/Window.h"
#include "ui/controls/ClickHandshake.h"
#include "ui/controls/NumberFieldFormatter.h"

Quirel_CTRLS_LevelInput::Quirel_CTRLS_LevelInput(const std::string& bundle, const Setup& setup)
    : mTitleTxt(std::make_unique<Quirel_NoFocusTextField>()),
      mNumberTxtF(std::make_unique<Quirel_NumberField>()),
      mStepper(std::make_unique<Quirel_NoFocusStepper>()),
      mSlider(std::make_unique<Quirel_Slider>()) {
  mTitleTxt->setDrawsBackground(false);
  mTitleTxt->setBezeled(false);
  mTitleTxt->setEditable(false);
  // A size of 0 leaves the field's font alone.
  if (setup.captionFontSize > 0) mTitleTxt->setFont(kit::Font::systemFont(setup.captionFontSize));
  if (setup.centredCaption) mTitleTxt->setAlignment(kit::TextAlignment::Center);
  mTitleTxt->setAutoresizingMask(setup.captionMask);
  mTitleTxt->setStringValue("");
  mNumberTxtF->setFormatter(
      std::make_unique<Quirel_NumberFieldFormatter>(0, setup.allowNegative ? 1 : 0, setup.maxLength));
  mStepper->setIncrement(1);
  mStepper->setMaxValue(setup.maximum);
  mStepper->setMinValue(setup.minimum);
  mStepper->setAutorepeat(true);
  mStepper->setValueWraps(false);
  mSlider->cell()->setKnobImage(kit::Image::fromFile(getFileName(kKnobImage, bundle)));
  mSlider->setMaxValue(setup.maximum);
  mSlider->setMinValue(setup.minimum);
}

// Both hooks capture this, so they are emptied before the members go.
Quirel_CTRLS_LevelInput::~Quirel_CTRLS_LevelInput() {
  mSlider->setMouseDownHook({});
  mSlider->setStopTrackingHook({});
}

std::string Quirel_CTRLS_LevelInput::getFileName(const std::string& name, const std::string& bundle) {
  return kit::Image::pathForName(name, bundle);
}

void Quirel_CTRLS_LevelInput::setStringValue(const char* text) {
  if (!text) return;
  mNumberTxtF->setStringValue(text);
  // Reads the number back from the field, so the stepper gets the field's own conversion of the
  // text.
  mStepper->setIntValue(mNumberTxtF->intValue());
}

void Quirel_CTRLS_LevelInput::setEnabled(bool enabled) {
  mNumberTxtF->setEnabled(enabled);
  mStepper->setEnabled(enabled);
  mSlider->setEnabled(enabled);
}

// Until this runs, moving the stepper or slider neither updates the other controls nor posts.
void Quirel_CTRLS_LevelInput::setAction() {
  mStepper->setAction([this](kit::Control&) { StepperAction(); });
  mSlider->setAction([this](kit::Control&) { SliderAction(); });
  mSlider->setMouseDownHook([this](kit::Control&, const kit::Event&) {
    mSliderInPress = true;
    // A new press starts unreported, so its first action is posted even if the value equals the
    // one posted last.
    mSliderPressPosted = false;
    return true;
  });
  // Once the press is over, SliderAction stops filtering, so later moves with the keys are all
  // reported.
  mSlider->setStopTrackingHook([this](kit::Slider&, bool) { mSliderInPress = false; });
}

void Quirel_CTRLS_LevelInput::StepperAction() {
  mNumberTxtF->setIntValue(mStepper->intValue());
  mSlider->setIntValue(mStepper->intValue());
  Quirel_ClickHandshake::post(kStepperPost, mStepper.get());
}

// Example: a press takes the slider to 40, which is posted and remembered. A second action at 40
// in the same press returns early, while one at 41 is posted.
void Quirel_CTRLS_LevelInput::SliderAction() {
  // The release sends the action once more; unmoved, it is the move already reported.
  if (mSliderInPress && mSliderPressPosted && mSlider->intValue() == mSliderPostedValue) return;
  // Becomes true only within a press; outside one it is cleared.
  mSliderPressPosted = mSliderInPress;
  mSliderPostedValue = mSlider->intValue();
  mSlider->setNeedsDisplay(true);
  mNumberTxtF->setIntValue(mSlider->intValue());
  mStepper->setIntValue(mSlider->intValue());
  Quirel_ClickHandshake::post(kSliderPost, mSlider.get());
}

void Quirel_CTRLS_LevelInput::focusNumberFieldIn(kit::Window* window) {
  if (!window) return;
  const kit::Responder* keyboard = window->firstResponder();
  // When slider or stepper already has the keyboard, it keeps it.
  if (keyboard == mSlider.get() || keyboard == mStepper.get()) return;
  window->makeFirstResponder(mNumberTxtF.get());
}
