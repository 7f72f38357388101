// The output-size editor's handlers: typing and validating values, the unit and destination
// pop-ups, list selection, Add, Delete, Save and Cancel.

#include <cstdlib>

#include "foundation/StringFormat.h"
#include "kit/Application.h"
#include "ui/controls/CTRLS_OUTDestinationPopup.h"
#include "ui/controls/CTRLS_OUTDisplayListView.h"
#include "ui/controls/CTRLS_OUTHeightTextF.h"
#include "ui/controls/CTRLS_OUTPrintListView.h"
#include "ui/controls/CTRLS_OUTSetNameTextF.h"
#include "ui/controls/CTRLS_OUTUnitPopup.h"
#include "ui/controls/CTRLS_OUTWidthTextF.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NumberField.h"
#include "ui/controls/StringField.h"
#include "ui/controls/TableView.h"
#include "ui/model/NamedListRules.h"
#include "ui/model/OutputSizeFile.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/settings/InfoDialogRows.h"
#include "ui/settings/OutputSizeDialog.h"
#include "ui/settings/OutputSizeDialogWindow.h"
#include "ui/windows/MessageFunctions.h"

namespace {

// strtod stops at the first character it cannot read, so "12x" gives 12 and text without a leading
// number gives 0. Zero lies below the range of all three units, so an empty field fails the range
// check.
double outputSizeNumber(const std::string& text) { return text.empty() ? 0 : std::strtod(text.c_str(), nullptr); }

// The callers that ask a question take the answer 1 as consent.
int outputSizeMessage(int number, const char* argTypes, const fnd::Array& args) {
  return MES_ShowMessageAndNumberMainThreadMode(number, 0, 0, 0, std::string(argTypes), args);
}

// Limits for one unit, with the numbers and texts of the messages that report them. The texts are
// separate from lo and hi because some messages speak of millimetres while the comparison runs in
// centimetres.
struct OutputSizeRange {
  double lo, hi;          // in the stored unit (pixels, centimetres, inches)
  const char* loText;     // the bounds as the newer messages give them
  const char* hiText;
  const char* unitKey;    // the unit word of message 1470
  int message1300, messageOld;
  const char* loOld;      // the bounds as the oldest messages give them
  const char* hiOld;
};

// A unit other than 1 or 2 counts as inches. For unit 1 the bounds 0.10 and 84.66 cm read "1.0"
// and "846.6" in the millimetre texts.
OutputSizeRange outputSizeRangeOf(int unit) {
  if (unit == 2) return {12, 10000, "12", "10000", "IDS_PIXELS", 1467, 1455, "12", "10000"};
  if (unit == 1) return {0.10, 84.66, "1.0", "846.6", "IDS_MM", 1468, 1456, "0.10", "84.66"};
  return {0.04, 33.33, "0.04", "33.33", "IDS_INCHES", 1469, 1457, "0.04", "33.33"};
}

}  // namespace

int Quirel_OutputSizeDialog::popupUnit() const { return mUnitPopup->getRepresentedNumber(); }

bool Quirel_OutputSizeDialog::setNameCheck() const {
  return Quirel_NamedListRules::hasNonBlank(mSetNameTxtF->getStringValue(), mEmSpace);
}

// Cuts pixels to whole numbers, so 640.9 gives 640. From version 1300 on, the field of unit 1
// holds millimetres, so 127 gives 12.7 cm; before that it holds centimetres and is taken as typed.
double Quirel_OutputSizeDialog::readValue(const Quirel_CTRLS_NumberTextField& field, int unit) const {
  const double typed = outputSizeNumber(field.getStringValue());
  if (unit == 2) return static_cast<double>(static_cast<long long>(typed));
  if (unit == 1 && mScannerInfo && mScannerInfo->isVer1300Later()) return typed / 10;
  return typed;
}

// The text as validation shows it and the value it stands for (centimetres for unit 1).
static std::pair<std::string, double> outputSizeRounded(const std::string& text, int unit, bool v1300) {
  const double typed = outputSizeNumber(text);
  if (unit == 0) {
    // The value is read back from the shortened text, so the number that is checked is the one the
    // field will show.
    const std::string shown = Quirel_InfoDialogRows::roundDown(typed, 2);
    return {shown, outputSizeNumber(shown)};
  }
  if (unit == 1) {
    // One decimal of a millimetre is as fine as two decimals of a centimetre, so both versions
    // keep the same precision.
    const std::string shown = Quirel_InfoDialogRows::roundDown(typed, v1300 ? 1 : 2);
    return {shown, outputSizeNumber(shown) / (v1300 ? 10 : 1)};
  }
  // Pixel text passes unchanged, and a fraction such as 640.5 takes part in the range check;
  // readValue drops it later.
  return {text, typed};
}

// Returns whether the value lies in range. Unless silent, a failure also shows a message and
// replaces the field text with the nearer bound, so after false the field is valid again but holds
// a number the user did not type.
bool Quirel_OutputSizeDialog::checkRange(int which, int unit, double value, bool silent) {
  const OutputSizeRange r = outputSizeRangeOf(unit);
  // A little slack so that a bound typed exactly passes whatever binary error it carries.
  if (value >= r.lo - 1e-9 && value <= r.hi + 1e-9) return true;
  if (silent) return false;
  const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
  // The newest scanners share one message for all units and pass the unit word as an argument. The
  // two older sets have a message number per unit and pass only the bounds.
  if (mScannerInfo && mScannerInfo->isVer1400Later()) {
    outputSizeMessage(1470, "%@%@%@", {fnd::Value(r.loText), fnd::Value(r.hiText), fnd::Value(localized(r.unitKey))});
  } else if (v1300) {
    outputSizeMessage(r.message1300, "%s%s", {fnd::Value(r.loText), fnd::Value(r.hiText)});
  } else {
    outputSizeMessage(r.messageOld, "%s%s", {fnd::Value(r.loOld), fnd::Value(r.hiOld)});
  }
  Quirel_CTRLS_NumberTextField& field =
      which == 0 ? static_cast<Quirel_CTRLS_NumberTextField&>(*mWidthTxtF) : *mHeightTxtF;
  // An empty inch field reads as 0 and becomes 0.04; 20000 pixels become 10000.
  const double bound = value < r.lo ? r.lo : r.hi;
  if (unit == 2) {
    field.setStringValue(fnd::stringWithFormat("%.0f", bound));
  } else if (unit == 1 && v1300) {
    // The bound is in centimetres but this field shows millimetres, so 84.66 is written as 846.6.
    field.setStringValue(fnd::stringWithFormat("%.1f", bound * 10));
  } else {
    field.setStringValue(fnd::stringWithFormat("%.2f", bound));
  }
  // The field text has just changed, so the kept length must follow it, or a later unit change
  // would start from the old number.
  if (mRoundDownValue) updateOutputWHIfNeeded_TargetOutput(which, unit);
  return false;
}

// Checks and tidies one field, 0 for width and 1 for height. It can show a message, and it ends
// the pending state whatever the result.
bool Quirel_OutputSizeDialog::validate(int which) {
  Quirel_CTRLS_NumberTextField& field =
      which == 0 ? static_cast<Quirel_CTRLS_NumberTextField&>(*mWidthTxtF) : *mHeightTxtF;
  const int unit = popupUnit();
  const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
  const auto [shown, value] = outputSizeRounded(field.getStringValue(), unit, v1300);
  const bool ok = checkRange(which, unit, value, false);
  (which == 0 ? mWidthChg : mHeightChg) = false;
  // The field holds a value in range now, the bound or the rounded text.
  field.getNumberTxtF()->setFocus(true);
  // checkRange has already put the bound into the field; going on would write the rejected text
  // back over it.
  if (!ok) return false;
  field.setStringValue(shown);
  if (mRoundDownValue) updateOutputWHIfNeeded_TargetOutput(which, unit);
  return true;
}

// Brings the kept length in line with the field, but only if the text differs from what the kept
// length would show. A kept 3.937 inches thus keeps its hidden digits as long as the user leaves
// its shortened text alone.
void Quirel_OutputSizeDialog::updateOutputWHIfNeeded_TargetOutput(int which, int unit) {
  Quirel_CTRLS_NumberTextField& field =
      which == 0 ? static_cast<Quirel_CTRLS_NumberTextField&>(*mWidthTxtF) : *mHeightTxtF;
  OutputSizeLength& kept = which == 0 ? mOutputW : mOutputH;
  const double keptValue = unit == 0 ? kept.inch : unit == 1 ? kept.cm : kept.pixel;
  if (field.getStringValue() == formatValue(keptValue, unit)) return;
  const double typed = readValue(field, unit);
  if (unit == 0) {
    // Inches and centimetres are changed together, so 5 gives 12.7, while the pixel part stays as
    // it was.
    kept.inch = typed;
    kept.cm = typed * 2.54;
  } else if (unit == 1) {
    kept.cm = typed;
    // The smallest length in centimetres, 0.10, is 0.0394 inches, just under the inch minimum. The
    // floor of 0.04 keeps the converted value in range.
    kept.inch = std::max(typed / 2.54, 0.04);
  } else {
    // Pixels have no conversion to a print length here, so the other two parts are left alone.
    kept.pixel = typed;
  }
}

// Checks a pending edit before another action uses the fields, and returns true when nothing is
// pending. One call handles one field, width first; a pending height then waits for the next call.
bool Quirel_OutputSizeDialog::checkTheValue() {
  Quirel_CTRLS_NumberTextField* field = nullptr;
  bool ok = true;
  if (mWidthChg) {
    // Cleared before validate, which may show a message, so that a handler running meanwhile does
    // not check the same field a second time.
    mWidthChg = false;
    field = mWidthTxtF.get();
    ok = validate(0);
  } else if (mHeightChg) {
    mHeightChg = false;
    field = mHeightTxtF.get();
    ok = validate(1);
  }
  // The checked field gets the keyboard back whether or not it passed, so the user sees which
  // number was corrected.
  if (field && mWindow) mWindow->makeFirstResponder(field->getNumberTxtF());
  return ok;
}

// --- typing

void Quirel_OutputSizeDialog::controlTextDidChange(kit::TextField& field) {
  if (&field == mSetNameTxtF->getTextF()) {
    mAddBtnEnabled = true;
    // A name of blanks alone cannot be added, so Add follows the text at each change.
    mAddBtn->setEnabled(setNameCheck());
  } else if (&field == mWidthTxtF->getNumberTxtF() || &field == mHeightTxtF->getNumberTxtF()) {
    const int which = &field == mWidthTxtF->getNumberTxtF() ? 0 : 1;
    (which == 0 ? mWidthChg : mHeightChg) = true;
    // This only switches Add on; a blank name leaves the button as it was.
    if (setNameCheck()) mAddBtn->setEnabled(true);
    const int unit = popupUnit();
    const bool v1300 = mScannerInfo && mScannerInfo->isVer1300Later();
    const double value = outputSizeRounded(field.stringValue(), unit, v1300).second;
    // The check is silent because a half-typed number is often out of range: "1" on the way to
    // "12" pixels must not raise a message. Until the value fits, the menus stay off.
    const bool inside = checkRange(which, unit, value, true);
    setMenusOn(inside);
    static_cast<Quirel_NumberField&>(field).setFocus(inside);
  }
  setEnabledToolTips();
}

void Quirel_OutputSizeDialog::controlTextDidEndEditing(kit::TextField& field) {
  if (&field == mSetNameTxtF->getTextF()) {
    const std::string name = field.stringValue();
    // The length is counted in UTF-16 units and cut only when editing ends, so the text does not
    // change under the user's typing.
    if (fnd::utf16Length(name) > Quirel_NamedListRules::kMaxNameLength)
      field.setStringValue(Quirel_NamedListRules::cutName(name));
  } else if (&field == mWidthTxtF->getNumberTxtF()) {
    // Only drops the pending mark; the range check itself is not done here.
    mWidthChg = false;
  } else if (&field == mHeightTxtF->getNumberTxtF()) {
    mHeightChg = false;
  }
}

void Quirel_OutputSizeDialog::WidthChange() { validate(0); }

void Quirel_OutputSizeDialog::HeightChange() { validate(1); }

void Quirel_OutputSizeDialog::mouseDownEvent() {
  // The result can be ignored: after a failure the field holds a bound, which is in range, so the
  // menus may come back on.
  checkTheValue();
  setMenusOn(true);
}

void Quirel_OutputSizeDialog::popupBtnMouseDown() { checkTheValue(); }

void Quirel_OutputSizeDialog::showAlertDialog() {
  checkTheValue();
  setMenusOn(true);
}

// --- pop-ups

void Quirel_OutputSizeDialog::UnitPopupChange() {
  const int newUnit = popupUnit();
  // Showing a stored entry in another unit counts as a change, so Add becomes available to store
  // it that way. Back in the entry's own unit, Add returns to what mAddBtnEnabled says.
  if (mDestination == kPrint && mPrintList->selectedRow() >= 0 &&
      static_cast<std::size_t>(mPrintList->selectedRow()) < mPrintOutputSizeList.size()) {
    const Quirel_OutputSize& entry = mPrintOutputSizeList[static_cast<std::size_t>(mPrintList->selectedRow())];
    mAddBtn->setEnabled(newUnit == entry.getUnit() ? mAddBtnEnabled : true);
  }
  // With mRoundDownValue the kept lengths are already current. Pixels are left out because they
  // cannot be turned into inches or centimetres.
  if (!mRoundDownValue && mUnit != 2) {
    const double w = readValue(*mWidthTxtF, mUnit);
    const double h = readValue(*mHeightTxtF, mUnit);
    if (mUnit == 0) {
      mOutputW.inch = w;
      mOutputW.cm = w * 2.54;
      mOutputH.inch = h;
      mOutputH.cm = h == 3.5 ? 8.9 : h * 2.54;  // the default height reads as its own centimetres
    } else {
      mOutputW.cm = w;
      mOutputW.inch = w / 2.54;
      mOutputH.cm = h;
      mOutputH.inch = h / 2.54;
    }
  }
  showValues(mOutputW, mOutputH, newUnit);
  // Changed only now, since the reads above need the unit in which the texts were written.
  mUnit = newUnit;
  setEnabledToolTips();
}

void Quirel_OutputSizeDialog::DestPopupChange() {
  if (!mDestPopup) return;
  const int newDest = mDestPopup->selected() == 1 ? kDisplay : kPrint;
  // Choosing the same destination again must not throw away what has been typed.
  if (newDest == mDestination) return;
  for (Quirel_CTRLS_NumberTextField* f : {static_cast<Quirel_CTRLS_NumberTextField*>(mWidthTxtF.get()),
                                          static_cast<Quirel_CTRLS_NumberTextField*>(mHeightTxtF.get())}) {
    // Screen sizes are whole pixels and print sizes have decimals, so the format is switched
    // before new values are shown.
    newDest == kDisplay ? f->setNumberFormatForInt(5) : f->setNumberFormatForFloat(5);
  }
  // Noted before the tables are swapped, so that the focus can move from the hidden table to the
  // visible one.
  const bool tableHadFocus = mWindow->firstResponder() == tableOf(mDestination)->getTableView();
  mPrintList->setHidden(newDest != kPrint);
  mDisplayList->setHidden(newDest != kDisplay);
  if (tableHadFocus) mWindow->makeFirstResponder(tableOf(newDest)->getTableView());
  mDestination = newDest;
  // A full list has no room for a new entry, so an existing one is shown. Otherwise the form is
  // made ready for a new entry, with default values and name and no selected row.
  if (Quirel_NamedListRules::isFull(listOf(newDest).size())) {
    showTenthEntry();
  } else {
    showDefaultsFor(newDest);
    for (int d : {kPrint, kDisplay}) {
      // listSelect forbids an empty selection once a row is chosen, so it has to be allowed again
      // before deselecting.
      tableOf(d)->setAllowsEmptySelection(true);
      tableOf(d)->deselectAll();
    }
    mDeleteBtn->setEnabled(false);
    mAddBtn->setEnabled(true);
    setDefaultOutputSizeName();
    if (tableHadFocus) mWindow->makeFirstResponder(mSetNameTxtF->getTextF());
  }
  setEnabledToolTips();
}

// --- lists

void Quirel_OutputSizeDialog::OutPrintListSelect() { listSelect(kPrint); }

void Quirel_OutputSizeDialog::OutScreenDispListSelect() { listSelect(kDisplay); }

// Loads the selected row into the fields and makes its list the current destination. The same row
// chosen again only refreshes the Delete button, so typed text is not overwritten.
void Quirel_OutputSizeDialog::listSelect(int dest) {
  Quirel_CTRLS_OUTSizeListView* table = tableOf(dest);
  int& remembered = dest == kDisplay ? mDispListSeleced : mPrintListSeleced;
  const int row = table->selectedRow();
  std::vector<Quirel_OutputSize>& list = listOf(dest);
  if (row < 0 || static_cast<std::size_t>(row) >= list.size()) {
    table->setAllowsEmptySelection(true);
    // Forgetting the row makes a later click on it load the fields again. The early return also
    // leaves mDestination alone when a table is merely being cleared.
    remembered = -1;
    return;
  }
  const Quirel_OutputSize& entry = list[static_cast<std::size_t>(row)];
  if (row != remembered) {
    // From here on one row stays selected, until code that clears the table allows an empty
    // selection again.
    table->setAllowsEmptySelection(false);
    if (mDestPopup) mDestPopup->select(entry.getDestination() != 0 ? 1 : 0);
    mUnit = entry.getUnit();
    // The pop-up is filled for this destination first, so that the entry's unit is there to be
    // selected.
    fillUnitPopup(dest);
    mUnitPopup->selectAtRepresentedNumber(mUnit);
    mSetNameTxtF->setStringValue(entry.getName().value_or(""));
    if (mRoundDownValue) {
      // Takes over the stored lengths with all their digits, so that a later unit change does not
      // start from the shortened texts.
      mOutputW = entry.getOutputWidth();
      mOutputH = entry.getOutputHeight();
    }
    showValues(entry.getOutputWidth(), entry.getOutputHeight(), mUnit);
    Quirel_CTRLS_OUTSizeListView* other = tableOf(dest == kPrint ? kDisplay : kPrint);
    // At most one entry is selected across both tables, because the fields can show only one.
    other->setAllowsEmptySelection(true);
    other->deselectAll();
    // The fields now match a stored entry, so there is nothing to add until something is edited.
    mAddBtn->setEnabled(false);
    mAddBtnEnabled = false;
  }
  updateDeleteButtonFor(entry);
  mDestination = dest;
  remembered = row;
  setEnabledToolTips();
}

// Sets up the form after an add or an overwrite. In a full list the stored row stays selected;
// otherwise the form returns to defaults for the next new entry.
void Quirel_OutputSizeDialog::afterEntryStored(int dest, int row) {
  Quirel_CTRLS_OUTSizeListView* table = tableOf(dest);
  if (Quirel_NamedListRules::isFull(listOf(dest).size())) {
    table->reloadData();
    table->selectRow(row, false);
    // An index that is in use may not be deleted. DeleteBtnOn does not repeat this test, so the
    // button state has to be right.
    mDeleteBtn->setEnabled(!isUsedIndex(listOf(dest)[static_cast<std::size_t>(row)].getIndex()));
  } else {
    table->setAllowsEmptySelection(true);
    table->deselectAll();
    table->reloadData();
    showDefaultsFor(dest);
    setDefaultOutputSizeName();
    mDeleteBtn->setEnabled(false);
    mAddBtn->setEnabled(true);
  }
}

// --- buttons

void Quirel_OutputSizeDialog::AddBtnOn() {
  // A failed check has replaced the number with a bound. Stopping here lets the user see it and
  // press Add again to accept it.
  if (!checkTheValue()) {
    setMenusOn(true);
    return;
  }
  const int unit = popupUnit();
  const int dest = mDestPopup ? (mDestPopup->selected() == 1 ? kDisplay : kPrint) : mDestination;
  const double w = readValue(*mWidthTxtF, unit);
  const double h = readValue(*mHeightTxtF, unit);
  // Limits how narrow a size may be, in either direction. A width of 12 allows heights up to 877,
  // and a height of 12 allows widths up to 638. Both sides share one unit, so the test needs no
  // conversion.
  if (h > w * 3508 / 48 || w > h * 2552 / 48) {
    outputSizeMessage(1617, "", {});
    mWindow->makeFirstResponder(mWidthTxtF->getNumberTxtF());
    setEnabledToolTips();
    return;
  }
  // Used only if a new entry is stored; an overwritten entry keeps its own index.
  const int index = createIndex();
  // The name is normalized before the comparisons, so they test the same text that will be stored.
  const std::string name = Quirel_NamedListRules::normalizeName(mSetNameTxtF->getStringValue(), mEmSpace);
  auto focusName = [this] {
    mWindow->makeFirstResponder(mSetNameTxtF->getTextF());
    setEnabledToolTips();
  };
  // A default name or a name from the other list is refused outright. A match in the same list,
  // tested next, may be overwritten with the user's consent.
  if (isDefaultName(name) || outputSetAtName(listOf(dest == kPrint ? kDisplay : kPrint), name) >= 0) {
    outputSizeMessage(1461, "%@", {fnd::Value(name)});
    focusName();
    return;
  }
  if (outputSetAtName(listOf(dest), name) >= 0) {
    if (outputSizeMessage(1460, "%@", {fnd::Value(name)}) == 1) endUpdateDialog(name);
    focusName();
    return;
  }
  std::vector<Quirel_OutputSize>& list = listOf(dest);
  // Tested after the duplicate names, because an overwrite needs no extra room and must still work
  // in a full list.
  if (Quirel_NamedListRules::isFull(list.size())) {
    outputSizeMessage(1463, "%i", {fnd::Value(Quirel_NamedListRules::kMaxEntries)});
    focusName();
    return;
  }
  Quirel_OutputSize entry(index, dest, name, unit);
  entry.setSize(unit, w, h);
  if (mRoundDownValue) {
    // Replaces the lengths made from the field texts with the kept ones, which have not lost
    // digits to the display.
    entry.setOutputWidth(mOutputW);
    entry.setOutputHeight(mOutputH);
  }
  list.push_back(entry);
  afterEntryStored(dest, static_cast<int>(list.size()) - 1);
  (dest == kDisplay ? mLastDisplayIndex : mLastPrintIndex) = index;
  mLastIndex = index;
  dest == kDisplay ? checkDispMaxWidth() : checkPrintMaxWidth();
  mSaveBtn->setEnabled(true);
  focusName();
}

// Overwrites the entry of that name with the current fields. Index and destination stay the same,
// so whoever refers to the entry by its index gets the new size.
void Quirel_OutputSizeDialog::endUpdateDialog(const std::string& name) {
  const int dest = mDestination;
  std::vector<Quirel_OutputSize>& list = listOf(dest);
  const int row = outputSetAtName(list, name);
  // Without a match nothing is changed or recorded.
  if (row < 0) return;
  const int unit = popupUnit();
  Quirel_OutputSize& entry = list[static_cast<std::size_t>(row)];
  entry.setValue(entry.getIndex(), entry.getDestination(), name, unit);
  entry.setSize(unit, readValue(*mWidthTxtF, unit), readValue(*mHeightTxtF, unit));
  if (mRoundDownValue) {
    entry.setOutputWidth(mOutputW);
    entry.setOutputHeight(mOutputH);
  }
  const int index = entry.getIndex();
  afterEntryStored(dest, row);
  (dest == kDisplay ? mLastDisplayIndex : mLastPrintIndex) = index;
  mLastIndex = index;
  mUpdateIndexList.push_back(index);
  mSaveBtn->setEnabled(true);
}

void Quirel_OutputSizeDialog::DeleteBtnOn() {
  if (!checkTheValue()) {
    setMenusOn(true);
    return;
  }
  std::vector<Quirel_OutputSize>& list = listOf(mDestination);
  const int row = tableOf(mDestination)->selectedRow();
  // With no usable row there is nothing to delete, so the buttons go back to the state for a new
  // entry.
  if (list.empty() || row < 0 || static_cast<std::size_t>(row) >= list.size()) {
    mDeleteBtn->setEnabled(false);
    mAddBtn->setEnabled(true);
    setEnabledToolTips();
    return;
  }
  if (outputSizeMessage(1459, "%@", {fnd::Value(list[static_cast<std::size_t>(row)].getName().value_or(""))}) == 1) {
    endDeleteDialog();
    mAddBtn->setEnabled(true);
  }
  mWindow->makeFirstResponder(mSetNameTxtF->getTextF());
  setEnabledToolTips();
}

// Removes the selected entry and records its index. The row is read from the table again, and an
// invalid one ends the call before anything is changed.
void Quirel_OutputSizeDialog::endDeleteDialog() {
  const int dest = mDestination;
  std::vector<Quirel_OutputSize>& list = listOf(dest);
  Quirel_CTRLS_OUTSizeListView* table = tableOf(dest);
  const int row = table->selectedRow();
  if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return;
  // Read before the erase, after which this row would belong to the next entry or to none.
  const int index = list[static_cast<std::size_t>(row)].getIndex();
  mDeleteIndexList.push_back(index);
  int& lastOfDest = dest == kDisplay ? mLastDisplayIndex : mLastPrintIndex;
  if (lastOfDest == index) lastOfDest = -1;
  if (mLastIndex == index) mLastIndex = -1;
  list.erase(list.begin() + row);
  table->setAllowsEmptySelection(true);
  table->deselectAll();
  // Reloaded after the erase, so that the table asks for rows by the new list size.
  table->reloadData();
  showDefaultsFor(dest);
  mSaveBtn->setEnabled(true);
  setDefaultOutputSizeName();
  mDeleteBtn->setEnabled(false);
  mAddBtn->setEnabled(true);
  dest == kDisplay ? checkDispMaxWidth() : checkPrintMaxWidth();
}

// Writes both lists, print entries first, and ends the modal run only if that succeeds. A number
// that had to be corrected also keeps the dialog open, so a changed value is not saved unseen.
void Quirel_OutputSizeDialog::SaveClose() {
  if (!checkTheValue()) {
    setMenusOn(true);
    return;
  }
  std::vector<Quirel_OutputSize> all = mPrintOutputSizeList;
  all.insert(all.end(), mDisplayOutputSizeList.begin(), mDisplayOutputSizeList.end());
  std::string error;
  if (!Quirel_OutputSizeFile::writeAll(mFileDirPath, all, mOtherEntries, mFileUnreadable, &error)) {
    // The old file stays whole and the dialog open: the callers must not act on unsaved lists.
    outputSizeMessage(kSaveFailedMessage, "%@", {fnd::Value(mOutputSizeFilePath)});
    return;
  }
  mFileUnreadable = false;
  // Set before the modal run stops, so that the caller finds the result ready when it continues.
  mOkClose = true;
  mWindow->setCloseFlg(true);
  kit::Application::shared().stopModalWithCode(1);
  mWindow->orderOut();
}

// Ends the run without writing. A pending number out of range is still reported and corrected
// first, and the dialog stays open; the next press then closes it.
void Quirel_OutputSizeDialog::CancelClose() {
  if (!checkTheValue()) {
    setMenusOn(true);
    return;
  }
  // Drops a height edit that checkTheValue may have left pending after the width, so no message
  // comes up while the window closes.
  mWidthChg = mHeightChg = false;
  mOkClose = false;
  mWindow->setCloseFlg(true);
  kit::Application::shared().stopModalWithCode(0);
  mWindow->orderOut();
}
