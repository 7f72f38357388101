/*
 * Keeps a number field and a stepper on one value. The setters write the field first and copy its
 * reading to the stepper; a stepper press goes the other way, through StepperAction. Committing
 * the field posts kChangePost, while a press is left to the stepper's cell, which the hook tells
 * when tracking stops.
 */
#include "ui/controls/CTRLS_ExposureField.h"

#include "ui/controls/ClickHandshake.h"
#include "ui/controls/NumberFieldFormatter.h"

Quirel_CTRLS_ExposureField::Quirel_CTRLS_ExposureField()
    : mNumberTxtF(std::make_unique<Quirel_NumberField>()),
      mStepper(std::make_unique<Quirel_NoFocusStepper>()),
      mStepperCell(std::make_unique<Quirel_ExposureStepperCell>()),
      mUnitTxt(std::make_unique<Quirel_NoFocusTextField>()) {
  mNumberTxtF->setFormatter(std::make_unique<Quirel_NumberFieldFormatter>(0, 0, 4));
  // kit's fields act on Return and at the end of editing only; no other event kind reaches them.
  mNumberTxtF->setSendsActionOnEndEditing(true);
  mNumberTxtF->setAction([this](kit::Control&) { NumberFieldAction(); });
  // These limits are set on the stepper alone; the field gets no such range check here.
  mStepper->setMinValue(50);
  mStepper->setMaxValue(200);
  mStepper->setAutorepeat(true);
  // Without wrapping, a step up from 200 stays at 200 instead of jumping to 50.
  mStepper->setValueWraps(false);
  mStepper->setAction([this](kit::Control&) { StepperAction(); });
  Quirel_ExposureStepperCell* cell = mStepperCell.get();
  mStepper->setStopTrackingHook([cell](kit::Stepper&, bool mouseIsUp) { cell->stopTracking(mouseIsUp); });
  mUnitTxt->setDrawsBackground(false);
  mUnitTxt->setBezeled(false);
  mUnitTxt->setEditable(false);
  mUnitTxt->setFont(kit::Font::systemFont(13));
}

// mStepperCell is declared after mStepper and so is destroyed before it; clearing the hook first
// leaves the stepper no pointer to a dead cell.
Quirel_CTRLS_ExposureField::~Quirel_CTRLS_ExposureField() { mStepper->setStopTrackingHook({}); }

void Quirel_CTRLS_ExposureField::setIntValue(int value) {
  mNumberTxtF->setIntValue(value);
  // Reads the number back from the field rather than reusing the argument, so the stepper follows
  // what the field holds.
  mStepper->setIntValue(mNumberTxtF->intValue());
}

void Quirel_CTRLS_ExposureField::setStringValue(const char* text) {
  if (!text) return;
  mNumberTxtF->setStringValue(text);
  mStepper->setIntValue(mNumberTxtF->intValue());
}

void Quirel_CTRLS_ExposureField::setEnabled(bool enabled) {
  mNumberTxtF->setEnabled(enabled);
  mStepper->setEnabled(enabled);
  mUnitTxt->setTextColor(enabled ? kit::Color::controlText() : kit::Color::disabledControlText());
}

void Quirel_CTRLS_ExposureField::setHidden(bool hidden) {
  mNumberTxtF->setHidden(hidden);
  mStepper->setHidden(hidden);
  mUnitTxt->setHidden(hidden);
}

void Quirel_CTRLS_ExposureField::NumberFieldAction() { Quirel_ClickHandshake::post(kChangePost, mNumberTxtF.get()); }

// Posts nothing, because this runs at every step of a held press and each step would otherwise be
// reported.
void Quirel_CTRLS_ExposureField::StepperAction() { mNumberTxtF->setStringValue(mStepper->stringValue()); }
