// The histogram dialog's eyedroppers: arming the buttons, the readout of the pixel under the
// pointer, and a picked pixel applied to the armed point of every selected crop.

#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/FRPixelValueView.h"
#include "ui/controls/CTRLS_HistoChannelPopup.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NumberField.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

using SpoitMath = Quirel_HistogramPointMath;

// Values may arrive as text or as numbers. Text goes through atoi, so "128" gives 128 and text
// without leading digits gives 0.
int spoitInteger(const fnd::Dictionary& d, const char* key) {
  const fnd::Value v = d.get(key);
  if (v.isString()) return std::atoi(v.toString().c_str());
  return static_cast<int>(v.toInt());
}

std::string spoitString(const fnd::Dictionary& d, const char* key) {
  const fnd::Value v = d.get(key);
  return v.isString() ? v.toString() : std::to_string(v.toInt());
}

// A mode outside 1 to 5 is neither colour nor gray, so readouts and picked points are left alone
// for it.
bool isSpoitColorMode(int mode) { return mode >= 3 && mode <= 5; }
bool isSpoitGrayMode(int mode) { return mode == 1 || mode == 2; }

}  // namespace

void Quirel_HistogramDialog::spoitBtnReflesh() {
  // In the gray modes the fourth button, gray balance, keeps its present state, since only the
  // first three are set here.
  if (isSpoitGrayMode(mPopupSelected)) {
    for (int i = 0; i < 3; ++i)
      if (mSpoitBtns[i]) mSpoitBtns[i]->setEnabled(mHasPreview);
  } else {
    for (Quirel_NoFocusButton* b : mSpoitBtns)
      if (b) b->setEnabled(mHasPreview);
  }
  setEnabledToolTips();
}

int Quirel_HistogramDialog::getSpoitButtonState() const {
  // The mid and gray-balance buttons share code 12, so the code alone cannot tell them apart; -1
  // means that none is armed.
  static constexpr int kCodes[4] = {11, 12, 13, 12};
  for (int i = 0; i < 4; ++i)
    if (mSpoitBtns[i] && mSpoitBtns[i]->state()) return kCodes[i];
  return -1;
}

void Quirel_HistogramDialog::spoitToolStop() {
  for (Quirel_NoFocusButton* b : mSpoitBtns)
    if (b && b->state()) {
      b->setState(0);
      // Stopping at the first pressed button is enough because armSpoit leaves no more than one
      // down.
      return;
    }
}

void Quirel_HistogramDialog::armSpoit(int button) {
  // A typed value still being edited is finished before the eyedropper takes over.
  postFinishedEdit(mUpdateImageFlg, true);
  mSpoitBtns[button]->setState(1);
  for (int i = 0; i < 4; ++i)
    if (i != button && mSpoitBtns[i]->state()) {
      mSpoitBtns[i]->setState(0);
      // At most one other button can be down, so the search ends once it is released.
      break;
    }
  post(kSpoitStartPost);
}

bool Quirel_HistogramDialog::colorReadoutShown() const { return mColorReadout && !mColorReadout->isHidden(); }
bool Quirel_HistogramDialog::grayReadoutShown() const { return mGrayReadout && !mGrayReadout->isHidden(); }

std::string Quirel_HistogramDialog::readoutText() const {
  if (colorReadoutShown()) return mColorReadout->text();
  if (grayReadoutShown()) return mGrayReadout->text();
  return {};
}

void Quirel_HistogramDialog::clearReadouts() {
  if (isSpoitColorMode(mPopupSelected) && mColorReadout) mColorReadout->colorValueClean();
  if (isSpoitGrayMode(mPopupSelected) && mGrayReadout) mGrayReadout->grayValueClean();
}

void Quirel_HistogramDialog::pixelValueSet(const fnd::Dictionary* values) {
  if (!isVisible()) return;
  // Without pixel values or an armed button the readout is blanked, so it does not keep the last
  // pixel. A hidden dialog returns earlier and changes nothing.
  if (!values || getSpoitButtonState() < 0) {
    clearReadouts();
    return;
  }
  if (isSpoitColorMode(mPopupSelected)) {
    mColorReadout->redValueSet(spoitString(*values, "RedValue"));
    mColorReadout->greenValueSet(spoitString(*values, "GreenValue"));
    mColorReadout->blueValueSet(spoitString(*values, "BlueValue"));
  } else if (isSpoitGrayMode(mPopupSelected)) {
    mGrayReadout->grayValueSet(spoitString(*values, "GrayValue"));
  }
}

// This follows the order of applyValue but leaves the anchors alone: spoitValueSet took them
// before it overwrote the field, so they still hold the old positions for perMidCalc.
void Quirel_HistogramDialog::spoitPoint(Marker m) {
  placeMarker(m);
  if (m == Marker::Black) {
    perMidCalc(0);
    synchroMidPointSet(0);
  } else if (m == Marker::White) {
    perMidCalc(1);
    synchroMidPointSet(1);
  }
  setBlkMidWhtSelectedCrop();
  setNeedsDisplayInGraph();
  postDialogValueChange(true);
}

void Quirel_HistogramDialog::calcPickedPerChannel(Marker which, int red, int green, int blue) {
  const int rgb[3] = {red, green, blue};
  for (Quirel_CropInfo* crop : targetCrops()) {
    const HistogramValues h = crop->getHistogram();
    // The member point sets serve as working copies, reloaded for each crop, so every crop is
    // adjusted from its own values and its master element passes through unchanged.
    mBlkPt = h.black, mMidPt = h.mid, mWhtPt = h.white;
    // Element 0 is the master, so channels 1 to 3 read rgb[0] to rgb[2].
    for (int c = 1; c <= 3; ++c) {
      const int b = SpoitMath::element(mBlkPt, c), mid = SpoitMath::element(mMidPt, c);
      const int w = SpoitMath::element(mWhtPt, c);
      if (which == Marker::Black) {
        // The pair holds the new black first and the mid second; in the white case below, white
        // comes first and the mid is again second.
        const SpoitMath::Pair p = SpoitMath::calcBlkMid(rgb[c - 1], b, mid, w);
        SpoitMath::setElement(mBlkPt, c, p.first);
        SpoitMath::setElement(mMidPt, c, p.second);
      } else if (which == Marker::Mid) {
        SpoitMath::setElement(mMidPt, c, SpoitMath::calcMid(rgb[c - 1], b, w));
      } else {
        const SpoitMath::Pair p = SpoitMath::calcMidWhite(rgb[c - 1], b, mid, w);
        SpoitMath::setElement(mWhtPt, c, p.first);
        SpoitMath::setElement(mMidPt, c, p.second);
      }
    }
    updateCropByBlkPt(*crop, mBlkPt);
    updateCropByMidPt(*crop, mMidPt);
    updateCropByWhitePt(*crop, mWhtPt);
  }
  if (which != Marker::Mid && mScannerInfo && mScannerInfo->isVer1700Later()) mNeedRemakeCropCorrection = true;
}

// The gray point has no field or marker, so nothing is placed; mGrayPt must be set before this
// call.
void Quirel_HistogramDialog::spoitGrayPoint() {
  setBlkMidWhtSelectedCrop();
  setNeedsDisplayInGraph();
  postDialogValueChange(true);
}

// The first armed button decides which point takes the pixel. Its field is filled, the button is
// released, and spoitPoint or spoitGrayPoint carries the result to the crops. The closing posts go
// out even if no button was armed; only null values return without them.
void Quirel_HistogramDialog::spoitValueSet(const fnd::Dictionary* values) {
  if (!values) return;
  const int rgb[3] = {spoitInteger(*values, "RedValue"), spoitInteger(*values, "GreenValue"),
                      spoitInteger(*values, "BlueValue")};
  // The first entry is padding that makes the index equal the channel number: channel 2 reads
  // GreenValue. It is never read, since single requires 1 to 3.
  const char* channelKeys[4] = {"RedValue", "RedValue", "GreenValue", "BlueValue"};
  const std::string gray = spoitString(*values, "GrayValue");
  auto anchors = [this] {
    mFirstBlk = fieldValue(Marker::Black);
    mFirstMid = fieldValue(Marker::Mid);
    mFirstWht = fieldValue(Marker::White);
  };
  auto armed = [this](int i) { return mSpoitBtns[i] && mSpoitBtns[i]->state() != 0; };
  auto setFieldText = [this](Marker m, const std::string& text) {
    if (field(m)) field(m)->setStringValue(text);
  };

  const int channel = popupChannel;
  if (isSpoitColorMode(mPopupSelected)) {
    const bool single = channel >= 1 && channel <= 3;
    if (armed(0)) {
      // The anchors must be taken before the field changes, or the old black would be lost and the
      // mid point could not keep its proportion.
      anchors();
      if (single) {
        setFieldText(Marker::Black, spoitString(*values, channelKeys[channel]));
      } else {
        // With the master shown, its own black goes to the neutral 0 and the pixel is applied to
        // red, green and blue instead. Mid and white do the same with 128 and 255.
        setFieldValue(Marker::Black, 0);
        calcBlkMidPoint(rgb[0], rgb[1], rgb[2]);
      }
      mSpoitBtns[0]->setState(0);
      spoitBlackPoint();
      mPerBlkToMid = mPerMidToWht = 0.0f;
    } else if (armed(1)) {
      // No anchors are needed here because moving the mid point leaves black and white where they
      // are.
      if (single) {
        setFieldText(Marker::Mid, spoitString(*values, channelKeys[channel]));
      } else {
        setFieldValue(Marker::Mid, 128);
        calcMidPoint(rgb[0], rgb[1], rgb[2]);
      }
      mSpoitBtns[1]->setState(0);
      spoitMidPoint();
    } else if (armed(2)) {
      anchors();
      if (single) {
        setFieldText(Marker::White, spoitString(*values, channelKeys[channel]));
      } else {
        setFieldValue(Marker::White, 255);
        calcMidWhitePoint(rgb[0], rgb[1], rgb[2]);
      }
      mSpoitBtns[2]->setState(0);
      spoitWhitePoint();
      mPerBlkToMid = mPerMidToWht = 0.0f;
    } else if (armed(3)) {
      // The master element stays at 128; the picked pixel fills only the three colour elements.
      mGrayPt = ChannelValues{128, rgb[0], rgb[1], rgb[2]};
      mSpoitBtns[3]->setState(0);
      spoitGrayPoint();
    }
    if (mColorReadout) mColorReadout->colorValueClean();
  } else if (isSpoitGrayMode(mPopupSelected)) {
    const Marker order[3] = {Marker::Black, Marker::Mid, Marker::White};
    for (int i = 0; i < 3; ++i) {
      if (!armed(i)) continue;
      // Only black and white drag the mid point along, so only they need anchors and a proportion
      // to clear afterwards.
      if (order[i] != Marker::Mid) anchors();
      setFieldText(order[i], gray);
      mSpoitBtns[i]->setState(0);
      spoitPoint(order[i]);
      if (order[i] != Marker::Mid) mPerBlkToMid = mPerMidToWht = 0.0f;
      break;
    }
    if (mGrayReadout) mGrayReadout->grayValueClean();
  }
  post(kFinalUpdatePost);
  post(kSpoitStopPost);
  // The flag is raised first so that it is already set when the next call runs.
  mNeedRemakeCropCorrection = true;
  postRemakeCropFromCorrection();
}
