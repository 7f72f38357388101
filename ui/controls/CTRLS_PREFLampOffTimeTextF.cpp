/*
 * Builds a number field and a stepper for one value, with a caption and a unit label beside them.
 * The two inputs report separately: a typed value is posted as kChangePost with the field as
 * sender, while a stepper click first copies its value into the field and is then posted as
 * kStepperPost. setIntValue writes to both without posting.
 */
#include "ui/controls/CTRLS_PREFLampOffTimeTextF.h"

#include "ui/controls/ClickHandshake.h"
#include "ui/controls/NumberFieldFormatter.h"

namespace {

// Shared by Title and Unit, so both start as plain, read-only labels.
std::unique_ptr<Quirel_NoFocusTextField> makeLampOffCaption() {
  auto caption = std::make_unique<Quirel_NoFocusTextField>();
  caption->setDrawsBackground(false);
  caption->setBezeled(false);
  caption->setEditable(false);
  caption->setStringValue("");
  return caption;
}

}  // namespace

Quirel_CTRLS_PREFLampOffTimeTextF::Quirel_CTRLS_PREFLampOffTimeTextF()
    : Title(makeLampOffCaption()),
      TextF(std::make_unique<Quirel_NumberField>()),
      Stepper(std::make_unique<Quirel_NoFocusStepper>()),
      Unit(makeLampOffCaption()) {
  TextF->setFormatter(std::make_unique<Quirel_NumberFieldFormatter>(0, 0, 4));
  // kit's fields act on Return and at the end of editing only; no other event kind reaches them.
  TextF->setSendsActionOnEndEditing(true);
  TextF->setAction([this](kit::Control&) { NumberFieldAction(); });
  Stepper->setIncrement(4);
  Stepper->setMaxValue(56);
  Stepper->setMinValue(4);
  Stepper->setAutorepeat(true);
  // At 56 a further step up stays at 56 and does not jump round to 4.
  Stepper->setValueWraps(false);
  Stepper->setAction([this](kit::Control&) { StepperAction(); });
}

void Quirel_CTRLS_PREFLampOffTimeTextF::setTitle(const std::string& title, double x, double y, double width,
                                                 double height) {
  Title->setStringValue(title);
  Title->setFrame(fnd::Rect(x, y, width, height));
}

void Quirel_CTRLS_PREFLampOffTimeTextF::setUnit(const std::string& unit, double x, double y, double width,
                                                double height) {
  Unit->setStringValue(unit);
  Unit->setFrame(fnd::Rect(x, y, width, height));
}

void Quirel_CTRLS_PREFLampOffTimeTextF::setIntValue(int value) {
  TextF->setIntValue(value);
  // Reads the value back from the field, so the next step starts from what the field holds: 20
  // leads to 24 or 16.
  Stepper->setIntValue(TextF->intValue());
}

void Quirel_CTRLS_PREFLampOffTimeTextF::setEnabled(bool enabled) {
  kit::Color color = enabled ? kit::Color::controlText() : kit::Color::disabledControlText();
  Title->setTextColor(color);
  Unit->setTextColor(color);
  TextF->setEnabled(enabled);
  Stepper->setEnabled(enabled);
}

void Quirel_CTRLS_PREFLampOffTimeTextF::setHidden(bool hidden) {
  Title->setHidden(hidden);
  TextF->setHidden(hidden);
  Stepper->setHidden(hidden);
  Unit->setHidden(hidden);
}

void Quirel_CTRLS_PREFLampOffTimeTextF::NumberFieldAction() { Quirel_ClickHandshake::post(kChangePost, TextF.get()); }

void Quirel_CTRLS_PREFLampOffTimeTextF::StepperAction() {
  // The field is updated before the post, so a listener reading getIntValue sees the new number.
  TextF->setStringValue(Stepper->stringValue());
  Quirel_ClickHandshake::post(kStepperPost, Stepper.get());
}
