// The histogram dialog's points: fields and markers kept in step, typed values checked and
// committed, markers dragged, and the take-back answers of the key-window protocol.

#include <cmath>

#include "kit/Application.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/controls/CTRLS_HistoChannelPopup.h"
#include "ui/controls/CTRLS_HistogramGraph.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NumberField.h"
#include "ui/model/CropInfo.h"

namespace {
using HistPointMath = Quirel_HistogramPointMath;
}  // namespace

int Quirel_HistogramDialog::fieldValue(Marker m) const { return field(m) ? field(m)->intValue() : 0; }

void Quirel_HistogramDialog::setFieldValue(Marker m, int value) {
  if (field(m)) field(m)->setIntValue(value);
}

// Markers are used without a null check, so this may run only once the views are built; a missing
// field merely reads as 0.
Quirel_HistogramPointMath::Row Quirel_HistogramDialog::row() const {
  return {marker(Marker::Black)->frame().origin.x,
          marker(Marker::Mid)->frame().origin.x,
          marker(Marker::White)->frame().origin.x,
          fieldValue(Marker::Black),
          fieldValue(Marker::Mid),
          fieldValue(Marker::White)};
}

// The field is read through row() and then rewritten with the placed value, so field and marker
// agree even when the limits change the number. Only x moves; the marker keeps its y and size.
void Quirel_HistogramDialog::placeMarker(Marker m) {
  const HistPointMath::Placed p = HistPointMath::place(m, row());
  setFieldValue(m, p.value);
  fnd::Rect f = marker(m)->frame();
  f.origin.x = p.x;
  marker(m)->setFrame(f);
  redrawSlider();
}

// Side 0 measures black to mid, side 1 mid to white. The inputs are the mFirst anchors, not the
// fields, so call this while the anchors still hold the positions from before the change.
void Quirel_HistogramDialog::perMidCalc(int side) {
  if (side == 0) mPerBlkToMid = HistPointMath::proportion(false, mFirstBlk, mFirstMid, mFirstWht);
  if (side == 1) mPerMidToWht = HistPointMath::proportion(true, mFirstBlk, mFirstMid, mFirstWht);
}

// The end that moved is read from its field, while the positions before the move come from the
// anchors. The matching perMidCalc must have run first.
void Quirel_HistogramDialog::synchroMidPointSet(int side) {
  std::optional<int> mid;
  if (side == 0)
    mid = HistPointMath::followingMid(false, fieldValue(Marker::Black), mFirstBlk, mFirstWht, mPerBlkToMid);
  else if (side == 1)
    mid = HistPointMath::followingMid(true, fieldValue(Marker::White), mFirstBlk, mFirstWht, mPerMidToWht);
  if (!mid) return;  // no proportion: the mid point stays
  setFieldValue(Marker::Mid, *mid);
  placeMarker(Marker::Mid);
}

std::optional<Quirel_HistogramDialog::Marker> Quirel_HistogramDialog::changedMarker() const {
  for (int m = 0; m < 3; ++m)
    if (mTxtChg[m]) return static_cast<Marker>(m);
  return std::nullopt;
}

// Raising one flag lowers the other two, so at most one edit is pending and changedMarker has a
// single answer.
void Quirel_HistogramDialog::setChanged(Marker which) {
  for (int m = 0; m < 3; ++m) mTxtChg[m] = m == static_cast<int>(which);
}

void Quirel_HistogramDialog::focusField(Marker m) {
  if (mWindow && field(m)) mWindow->makeFirstResponder(field(m));
}

// An accepted value is written back as an integer and keeps the focus. A refused one is replaced
// by the stored value, after the message, and false is returned. Callers lower the changed flag
// first, so an end-of-edit callback arriving while focus moves finds nothing pending and does not
// commit twice.
bool Quirel_HistogramDialog::checkValue(Marker m) {
  Quirel_NumberField* f = field(m);
  const std::string text = f->stringValue();
  const std::string rounded = roundDownForString(text, 0);
  const int v = f->intValue();
  const int b = fieldValue(Marker::Black), w = fieldValue(Marker::White);
  // Empty text is refused here because its integer value alone could not tell it from a typed
  // number.
  bool refused = text.empty() || rounded == "nan";
  if (!refused) {
    switch (m) {
      case Marker::Black: refused = !HistPointMath::blackAllowed(v, w); break;
      case Marker::Mid: refused = !HistPointMath::midAllowed(v, b, w); break;
      case Marker::White: refused = !HistPointMath::whiteAllowed(v, b); break;
    }
  }
  if (!refused) {
    setFieldValue(m, v);
    focusField(m);
    return true;
  }
  const Quirel_CropInfo* source = focusedCrop();
  if (!source) source = mTemplateCrop;
  const int c = mChannelPopupBtn->selected();
  // The defaults 0, 128 and 255 are used when there is neither a focused crop nor a template crop,
  // and serve as the fallback passed to element().
  int restore = m == Marker::Black ? 0 : m == Marker::Mid ? 128 : 255;
  if (source) {
    const HistogramValues h = source->getHistogram();
    const ChannelValues& set = m == Marker::Black ? h.black : m == Marker::Mid ? h.mid : h.white;
    restore = HistPointMath::element(set, c, restore);
  }
  showValueMessage();
  mTextAlert[static_cast<int>(m)] = false;
  bringToFrontAsKey();
  setFieldValue(m, restore);
  focusField(m);
  return false;
}

// The order matters: the marker is placed, the proportion is measured from the old anchors, the
// mid point follows, and only then do the anchors advance. If black goes from 0 to 40, mFirstBlk
// must still be 0 during perMidCalc, or the proportion would be measured from the new black.
void Quirel_HistogramDialog::applyValue(Marker m) {
  placeMarker(m);
  if (m == Marker::Black) {
    perMidCalc(0);
    synchroMidPointSet(0);
    mFirstBlk = fieldValue(Marker::Black);
  } else if (m == Marker::White) {
    perMidCalc(1);
    synchroMidPointSet(1);
    mFirstWht = fieldValue(Marker::White);
  }
  mFirstMid = fieldValue(Marker::Mid);
  setBlkMidWhtSelectedCrop();
  setNeedsDisplayInGraph();
}

// True also means that nothing was pending, which lets mouseDownOnPoint go ahead. A refusal leaves
// the crops untouched, as checkValue has only restored the field.
bool Quirel_HistogramDialog::checkTheValue() {
  const std::optional<Marker> m = changedMarker();
  if (!m) return true;
  mTxtChg[static_cast<int>(*m)] = false;
  if (!checkValue(*m)) {
    field(*m)->setFocus(true);
    focusField(*m);
    post("HIST_FIX_TO_MAIN");
    post("HIST_FIX_TO_DLG");
    post(kControlSetYesPost);
    return false;
  }
  placeMarker(*m);
  if (*m == Marker::Black) {
    perMidCalc(0);
    synchroMidPointSet(0);
    mFirstBlk = fieldValue(Marker::Black);
  } else if (*m == Marker::White) {
    perMidCalc(1);
    synchroMidPointSet(1);
    mFirstWht = fieldValue(Marker::White);
  }
  mFirstMid = fieldValue(Marker::Mid);
  setBlkMidWhtSelectedCrop();
  setNeedsDisplayInGraph();
  post(kFinalUpdatePost);
  post("HIST_FIX_TO_MAIN");
  post("HIST_FIX_TO_DLG");
  post(kControlSetYesPost);
  focusField(*m);
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
  return true;
}

// --- typing

void Quirel_HistogramDialog::textShouldBeginEdit(Quirel_NumberField* f) {
  // The edit counts as pending from the moment it begins, before a key is typed, so leaving the
  // field unchanged still runs the check and commit.
  for (int m = 0; m < 3; ++m) {
    if (mFields[m] != f) continue;
    setChanged(static_cast<Marker>(m));
    setMouseDownOnControl(false);
    post("HIST_CHG_TO_DLG");
    mTextAlert[m] = true;
    break;
  }
  post("HIST_CHG_TO_MAIN");
}

void Quirel_HistogramDialog::controlTextDidChange(kit::TextField& tf) {
  for (int m = 0; m < 3; ++m) {
    if (mFields[m] != &tf) continue;
    setChanged(static_cast<Marker>(m));
    // The order test runs at each change, so half-typed numbers block presses for a while. With
    // black at 100, typing 200 into white passes through 2 and 20, both below black, before the
    // order holds again.
    if (!tf.stringValue().empty() &&
        HistPointMath::orderKept(fieldValue(Marker::Black), fieldValue(Marker::Mid), fieldValue(Marker::White))) {
      setMouseDownOnControl(true);
      post("HIST_VALUE_FIX");
      mTextAlert[m] = false;
    } else {
      setMouseDownOnControl(false);
      post("HIST_CHG_TO_DLG");
      mTextAlert[m] = true;
    }
    post("HIST_CHG_TO_MAIN");
    return;
  }
}

void Quirel_HistogramDialog::controlTextDidEndEditing(kit::TextField& tf) {
  for (int m = 0; m < 3; ++m) {
    // A field whose flag is already down was committed by another path, such as checkTheValue, and
    // is skipped.
    if (mFields[m] != &tf || !mTxtChg[m]) continue;
    const Marker which = static_cast<Marker>(m);
    mTxtChg[m] = false;
    const bool ok = checkValue(which);
    if (ok) applyValue(which);
    post("HIST_FIX_TO_MAIN");
    post("HIST_FIX_TO_DLG");
    post(kControlSetYesPost);
    // During a marker drag mPrvImgUpdate is false, so the crops are updated here but the final
    // posts are left to mouseUpOnPoint.
    if (ok && mPrvImgUpdate) {
      post(kFinalUpdatePost);
      postDialogValueChange(false);
      postRemakeCropFromCorrection();
    }
    if (!ok) focusField(which);
    return;
  }
}

void Quirel_HistogramDialog::popupBtnMouseDown() {
  const std::optional<Marker> m = changedMarker();
  if (!m) return;
  mTxtChg[static_cast<int>(*m)] = false;
  const bool ok = checkValue(*m);
  post("HIST_FIX_TO_MAIN");
  post("HIST_FIX_TO_DLG");
  if (ok) post(kControlSetYesPost);
  focusField(*m);
  // This runs after a refusal too: the field then holds the restored value, so marker and crops
  // are set from that.
  applyValue(*m);
  post(kFinalUpdatePost);
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
}

void Quirel_HistogramDialog::buttonDownChk(Quirel_NoFocusButton* button) {
  const std::optional<Marker> m = changedMarker();
  if (!m) return;
  // A press on Reset checks the typed value but does not apply it to the marker and crops. The
  // flag lasts for this one press.
  if (button == mBtnReset) mNotMoveSliderFlg = true;
  mTxtChg[static_cast<int>(*m)] = false;
  const bool ok = checkValue(*m);
  post("HIST_FIX_TO_MAIN");
  post("HIST_FIX_TO_DLG");
  if (ok) {
    post(kControlSetYesPost);
    // armSpoit later hands this flag to postFinishedEdit.
    mUpdateImageFlg = true;
  }
  focusField(*m);
  if (!mNotMoveSliderFlg) applyValue(*m);
  mNotMoveSliderFlg = false;
}

// Only the check is made here: its message and restored value are wanted, and neither markers nor
// crops are written.
void Quirel_HistogramDialog::showAlertDialog() {
  const std::optional<Marker> m = changedMarker();
  if (!m) return;
  mTxtChg[static_cast<int>(*m)] = false;
  checkValue(*m);
  post("HIST_FIX_TO_MAIN");
  post("HIST_FIX_TO_DLG");
  post(kControlSetYesPost);
  focusField(*m);
}

void Quirel_HistogramDialog::dlgMouseDown() {
  checkTheValue();
  setNeedsDisplayInGraph();
  redrawSlider();
}

// --- markers

void Quirel_HistogramDialog::mouseDownOnPoint(Marker m) {
  // A pending edit is settled first, so the drag starts from committed values; a refused one ends
  // the press before any drag state is set.
  if (!checkTheValue()) return;
  const fnd::Point at = kit::Application::shared().mouseLocation();
  const fnd::Rect panel = mWindow ? mWindow->frame() : fnd::Rect();
  // The pointer is turned from screen to panel coordinates: at x 540 with the panel at 400,
  // mStartX is 130. movingPoint subtracts the same offset, so the two can be compared.
  mStartX = at.x - (panel.origin.x + 10);
  mStartY = at.y - (panel.origin.y + 10);
  if (m != Marker::Mid) {
    mFirstBlk = fieldValue(Marker::Black);
    mFirstMid = fieldValue(Marker::Mid);
    mFirstWht = fieldValue(Marker::White);
    // The proportion is measured once per drag and reused at each step, so rounding of the mid
    // point does not build up.
    perMidCalc(m == Marker::Black ? 0 : 1);
  }
  mPrvImgUpdate = false;
}

void Quirel_HistogramDialog::mouseDragOnPoint(Marker m) {
  movingPoint(m);
  setBlkMidWhtSelectedCrop();
  setNeedsDisplayInGraph();
}

void Quirel_HistogramDialog::movingPoint(Marker m) {
  const fnd::Point at = kit::Application::shared().mouseLocation();
  const fnd::Rect panel = mWindow ? mWindow->frame() : fnd::Rect();
  const double cur = at.x - (panel.origin.x + 10);
  const HistPointMath::Step s = HistPointMath::dragStep(m, row(), mStartX, cur);
  // When the step gives no movement, marker and field stay as they are, yet the start position
  // below still advances to the pointer.
  if (s.moved) {
    fnd::Rect f = marker(m)->frame();
    f.origin.x = s.x;
    marker(m)->setFrame(f);
    setFieldValue(m, s.value);
    setChanged(m);
  }
  // Outside the range the marker goes no further: the flag lives for this step only.
  mOverMove[static_cast<int>(m)] = s.overMove;
  mOverMove[static_cast<int>(m)] = false;
  // Each step is measured from the previous one, not from the press.
  mStartX = cur;
  mStartY = at.y - (panel.origin.y + 10);
  if (m == Marker::Black) synchroMidPointSet(0);
  if (m == Marker::White) synchroMidPointSet(1);
  redrawSlider();
}

void Quirel_HistogramDialog::mouseUpOnPoint(Marker m) {
  // The drag's proportions are dropped; applyValue, checkTheValue, spoitPoint and mouseDownOnPoint
  // each measure a new one before the mid point follows.
  if (m != Marker::Mid) mPerBlkToMid = mPerMidToWht = 0.0f;
  postDialogValueChange(false);
  postRemakeCropFromCorrection();
  post(kFinalUpdatePost);
  mPrvImgUpdate = true;
}

// --- take-back answers

void Quirel_HistogramDialog::makeKeyFromDialog() {
  bringToFrontAsKey();
  const std::optional<Marker> m = changedMarker();
  if (!m) return;
  mTxtChg[static_cast<int>(*m)] = false;
  if (checkValue(*m)) {
    applyValue(*m);
    post("HIST_FIX_TO_MAIN");
    post("HIST_FIX_TO_DLG");
    focusField(*m);
    postDialogValueChange(false);
    postRemakeCropFromCorrection();
  } else {
    // The field holds a valid stored value again after the refusal, so the controls may take
    // presses.
    setMouseDownOnControl(true);
    focusField(*m);
    post("HIST_FIX_TO_MAIN");
    post("HIST_FIX_TO_DLG");
  }
}

// Unlike makeKeyFromDialog, this sends no HIST_FIX_TO_MAIN and finishes with the title answer,
// which is sent for accepted and refused values but not when no edit was pending.
void Quirel_HistogramDialog::makeKeyFromMainWindow() {
  bringToFrontAsKey();
  const std::optional<Marker> m = changedMarker();
  if (!m) return;
  mTxtChg[static_cast<int>(*m)] = false;
  if (checkValue(*m)) {
    applyValue(*m);
    post("HIST_FIX_TO_DLG");
    focusField(*m);
    postDialogValueChange(false);
    postRemakeCropFromCorrection();
  } else {
    setMouseDownOnControl(true);
    focusField(*m);
    post("HIST_FIX_TO_DLG");
  }
  post("TITLE_DOWN_OK_FROM_HIST");
}

void Quirel_HistogramDialog::valueFixes() {
  checkTheValue();
  setNeedsDisplayInGraph();
  redrawSlider();
  // Focus is dropped last because checkTheValue puts it back in the field it has just checked.
  if (mWindow) mWindow->makeFirstResponder(nullptr);
}
