/*
 * Combines a typed number with a menu of suggested resolutions. The owner sets unit, limits and
 * lists first, then asks for the menu of one source, which is rebuilt from that source's own list
 * or from a filtered general one. After a build or a change of the field, the menu item equal to
 * the field's value is selected. Typing and choosing from the menu post different notifications.
 */
#include "ui/controls/CTRLS_ResolutionComboBox.h"

#include <algorithm>
#include <climits>

#include "foundation/StringFormat.h"
#include "ui/controls/ClickHandshake.h"
#include "ui/controls/NumberFieldFormatter.h"

namespace {

// The resolutions the fixed ladder of the restricted models allows.
const std::vector<int> kPlatenLadder = {75, 150, 300, 600, 1200, 2400, 4800};
const std::vector<int> kSmallLadder = {75, 150, 300, 600};
// An empty ladder means no ladder filter, not that nothing is allowed.
const std::vector<int> kNoLadder = {};

}  // namespace

Quirel_CTRLS_ResolutionComboBox::Quirel_CTRLS_ResolutionComboBox()
    : mNumberTxtF(std::make_unique<Quirel_NumberField>()), mUnitTxt(makeLabel(true)) {
  mUnitTxt->setFont(kit::Font::systemFont(13));
  mNumberTxtF->setFormatter(std::make_unique<Quirel_NumberFieldFormatter>(0, 0, 5));
  mNumberTxtF->setSendsActionOnEndEditing(true);
  mNumberTxtF->setAction([this](kit::Control&) { TextFiledAction(); });
  getPopupBT()->setArrowOnly(true);
  getPopupBT()->setAction([this](kit::Control&) { PopupBTAction(); });
}

void Quirel_CTRLS_ResolutionComboBox::setUnitString(const char* unit) {
  if (unit) mUnitString = unit;
}

void Quirel_CTRLS_ResolutionComboBox::setIntValue(int value) {
  mNumberTxtF->setIntValue(value);
  lightFieldValue();
}

void Quirel_CTRLS_ResolutionComboBox::setStringValue(const char* text) {
  if (!text) return;
  mNumberTxtF->setStringValue(text);
  lightFieldValue();
}

// A field value of 200 with no enabled item numbered 200 clears the menu's selection, while the
// field keeps 200.
void Quirel_CTRLS_ResolutionComboBox::lightFieldValue() { selectAtRepresentedNumber(mNumberTxtF->intValue()); }

void Quirel_CTRLS_ResolutionComboBox::setList(NumList& list, const std::vector<int>& values) {
  // An empty list does not erase one set earlier.
  if (!values.empty()) list = values;
}

const std::vector<int>* Quirel_CTRLS_ResolutionComboBox::firstSet(std::initializer_list<const NumList*> lists) {
  for (const NumList* list : lists)
    if (list->has_value()) return &**list;
  return nullptr;
}

void Quirel_CTRLS_ResolutionComboBox::build(Mode mode, const std::vector<int>* values, int upTo,
                                            const std::vector<int>& ladder, int from) {
  // The mode flags change even when there is no list; the menu is then left empty. With values 75,
  // 200, 300 and 1200, a limit of 600 and the small ladder, 200 fails the ladder and 1200 the
  // limit, so 75 and 300 remain.
  removeAllPopupItems();
  mPlatenMode = mode == Mode::Platen;
  mMultiCropMode = mode == Mode::MultiCrop;
  mFilmMode = mode == Mode::Film;
  mADFMode = mode == Mode::ADF;
  if (!values) return;
  for (int value : *values) {
    if (value > upTo || value < from) continue;
    if (!ladder.empty() && std::find(ladder.begin(), ladder.end(), value) == ladder.end()) continue;
    // The unit is written into the title now, so a later setUnitString shows only after the next
    // build.
    addPopupItemWithTitle(fnd::stringWithFormat("%d %@", value, mUnitString), value);
  }
  // Emptying the menu lost the selection, so it is matched to the field again.
  lightFieldValue();
}

void Quirel_CTRLS_ResolutionComboBox::setPlatenModeMenu() {
  // The source's own list is shown whole: the maximum and the ladder apply only to the general
  // list.
  if (mPlatenMenuNumList)
    build(Mode::Platen, &*mPlatenMenuNumList, INT_MAX, kNoLadder, INT_MIN);
  else
    build(Mode::Platen, firstSet({&mAllMenuNumList}), mPlatenMaxResolusion, mVer12MFP ? kPlatenLadder : kNoLadder,
          INT_MIN);
}

void Quirel_CTRLS_ResolutionComboBox::setMultiCropMenu() {
  if (mMultiCropMenuNumList)
    build(Mode::MultiCrop, &*mMultiCropMenuNumList, INT_MAX, kNoLadder, INT_MIN);
  else
    build(Mode::MultiCrop, firstSet({&mPlatenMenuNumList, &mAllMenuNumList}), 600,
          mVer12MFP ? kSmallLadder : kNoLadder, INT_MIN);
}

void Quirel_CTRLS_ResolutionComboBox::setFilmModeMenu() {
  // The one menu with a lower bound: with mVer12MFP set, 150 is dropped from the general list and
  // 300 stays.
  if (mFilmMenuNumList)
    build(Mode::Film, &*mFilmMenuNumList, INT_MAX, kNoLadder, INT_MIN);
  else
    build(Mode::Film, firstSet({&mAllMenuNumList}), INT_MAX, kNoLadder, mVer12MFP ? 300 : INT_MIN);
}

void Quirel_CTRLS_ResolutionComboBox::setADFModeMenu() {
  if (mADFMenuNumList)
    build(Mode::ADF, &*mADFMenuNumList, INT_MAX, kNoLadder, INT_MIN);
  else
    build(Mode::ADF, firstSet({&mPlatenMenuNumList, &mAllMenuNumList}), 600, mVer12MFP ? kSmallLadder : kNoLadder,
          INT_MIN);
}

void Quirel_CTRLS_ResolutionComboBox::setEnabled(bool enabled) {
  mNumberTxtF->setEnabled(enabled);
  Quirel_CTRLS_PopupButton::setEnabled(enabled);
}

// The choice is only posted; nothing here copies it into the number field.
void Quirel_CTRLS_ResolutionComboBox::PopupBTAction() { Quirel_ClickHandshake::post(kPopupPost, getPopupBT()); }

void Quirel_CTRLS_ResolutionComboBox::TextFiledAction() {
  // The menu is matched to the typed value before posting, so a receiver that reads the selection
  // finds it up to date.
  lightFieldValue();
  Quirel_ClickHandshake::post(kChangePost, mNumberTxtF.get());
}
