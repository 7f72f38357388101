/*
 * Turns scan settings and scanner capabilities into display decisions and text keys, without
 * touching a window or keeping state between calls. The rules that take a dictionary read its
 * ScanInfo part first and answer -1 throughout when it is absent. setProgressAndCancelDisp picks
 * one of nine per-kind rules by three fields and passes the others on as arguments. detailRowFlags
 * works the other way round: it starts with all rows shown and takes rows away in a fixed order,
 * so later steps can overrule earlier ones.
 */
#include "ui/base/ProgressDisplayRules.h"

#include <algorithm>
#include <limits>

namespace {

using BarCancel = Quirel_ProgressDisplayRules::BarCancel;

bool isOneOrTwo(std::int32_t v) { return v == 1 || v == 2; }

// The result points into info, so it may be used only while that dictionary lives unchanged.
const fnd::Dictionary* scanInfoOf(const fnd::Dictionary& info) {
  const fnd::Value* scanInfo = info.find("ScanInfo");
  return scanInfo && scanInfo->isDictionary() ? &scanInfo->toDictionary() : nullptr;
}

// PMU and PMN: pull scans show both unless a multi-page PDF of kind 2 hides Cancel.
BarCancel pullMfpRule(std::int32_t pp, std::int32_t rj, std::int32_t mp) {
  // For example, 1, 2, 2 gives bar 1 and Cancel 0, while 2, 2, 2 gives 1 and 1. An rj of 0 matches
  // no line and leaves both at -1.
  if (pp == 1 && isOneOrTwo(rj) && mp == 1) return {1, 1};
  if (pp == 1 && isOneOrTwo(rj) && mp == 2) return {1, 0};
  if (pp == 2 && isOneOrTwo(rj) && isOneOrTwo(mp)) return {1, 1};
  return {};
}

// There is no multi-page argument because it plays no part for this kind. 2, 1 shows both, while
// 1, 2 leaves both undecided.
BarCancel feederRule(std::int32_t pp, std::int32_t rj) {
  if (isOneOrTwo(pp) && rj == 1) return {1, 1};
  return {};
}

}  // namespace

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispPMU(std::int32_t pp, std::int32_t rj, std::int32_t mp) {
  return pullMfpRule(pp, rj, mp);
}

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispPMN(std::int32_t pp, std::int32_t rj, std::int32_t mp) {
  return pullMfpRule(pp, rj, mp);
}

// Narrower than the pull rule above in rj, which must be 1, but an mp of 2 does not hide Cancel
// here.
BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispPSU(std::int32_t pp, std::int32_t rj, std::int32_t mp) {
  if (isOneOrTwo(pp) && rj == 1 && isOneOrTwo(mp)) return {1, 1};
  return {};
}

// Only an mp of 2 gets an answer; with 1 the rule stays silent instead of hiding anything.
BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispAMU(std::int32_t pp, std::int32_t rj, std::int32_t mp) {
  if (isOneOrTwo(pp) && isOneOrTwo(rj) && mp == 2) return {1, 1};
  return {};
}

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispAMN(std::int32_t pp, std::int32_t rj, std::int32_t mp) {
  return setProgressAndCancelDispAMU(pp, rj, mp);
}

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispASU(std::int32_t pp, std::int32_t rj, std::int32_t mp) {
  if (isOneOrTwo(pp) && rj == 1 && mp == 2) return {1, 1};
  return {};
}

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispFMU(std::int32_t pp, std::int32_t rj) {
  return feederRule(pp, rj);
}

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispFMN(std::int32_t pp, std::int32_t rj) {
  return feederRule(pp, rj);
}

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDispFSU(std::int32_t pp, std::int32_t rj) {
  return feederRule(pp, rj);
}

BarCancel Quirel_ProgressDisplayRules::setProgressAndCancelDisp(const fnd::Dictionary& info) {
  const fnd::Dictionary* scan = scanInfoOf(info);
  if (!scan) return {};
  const std::int32_t baf = scan->intValue("BAF"), mfp = scan->intValue("MfpSfs"), usb = scan->intValue("UsbNetwork");
  const std::int32_t pp = scan->intValue("PULLPUSH"), rj = scan->intValue("RawJpeg"), mp = scan->intValue("MultiPDF");
  // A combination not listed, such as 1, 2, 2, falls through to the undecided answer.
  if (baf == 1 && mfp == 1 && usb == 1) return setProgressAndCancelDispPMU(pp, rj, mp);
  if (baf == 1 && mfp == 1 && usb == 2) return setProgressAndCancelDispPMN(pp, rj, mp);
  if (baf == 1 && mfp == 2 && usb == 1) return setProgressAndCancelDispPSU(pp, rj, mp);
  if (baf == 2 && mfp == 1 && usb == 1) return setProgressAndCancelDispAMU(pp, rj, mp);
  if (baf == 2 && mfp == 1 && usb == 2) return setProgressAndCancelDispAMN(pp, rj, mp);
  if (baf == 2 && mfp == 2 && usb == 1) return setProgressAndCancelDispASU(pp, rj, mp);
  if (baf == 3 && mfp == 1 && usb == 1) return setProgressAndCancelDispFMU(pp, rj);
  if (baf == 3 && mfp == 1 && usb == 2) return setProgressAndCancelDispFMN(pp, rj);
  if (baf == 3 && mfp == 2 && usb == 1) return setProgressAndCancelDispFSU(pp, rj);
  return {};
}

std::int32_t Quirel_ProgressDisplayRules::setDetailInfoSimple(const fnd::Dictionary& info) {
  const fnd::Dictionary* scan = scanInfoOf(info);
  if (!scan) return -1;
  const fnd::Value* setting = scan->find("ScanSetting");
  if (!setting || !setting->isDictionary()) return -1;
  // The entry is looked up with find so that a missing UiLess gives -1 and is not taken for a 0.
  const fnd::Value* uiLess = setting->toDictionary().find("UiLess");
  if (!uiLess || uiLess->toInt() != 0) return -1;
  const std::int32_t onePass = scan->intValue("OnePass");
  return onePass == 2 || onePass == 4 || onePass == 6 ? 1 : -1;
}

Quirel_ProgressDisplayRules::SimpleComp Quirel_ProgressDisplayRules::setDetailInfoSimpleComp(
    const fnd::Dictionary& info, bool ver16L) {
  SimpleComp out;
  const fnd::Dictionary* scan = scanInfoOf(info);
  if (!ver16L || !scan) return out;
  // From here on an input that matches no branch below answers simple 0 with the other three
  // fields still -1, which differs from the all -1 answer of the guard above.
  out.simple = 0;
  const std::int32_t op = scan->intValue("OnePass");
  const std::int32_t is = scan->intValue("InputSource");
  const std::int32_t ul = scan->get("ScanSetting").toDictionary().intValue("UiLess");
  const fnd::Array& crops = scan->array("CropItem");
  // Only the first crop's compression counts, and an empty list reads as 0 without being indexed.
  const std::int32_t c = crops.empty() ? 0 : crops[0].toDictionary().intValue("COMPRESSION");
  if (op == 0 && isOneOrTwo(is)) {
    out.detail = 1;
    out.simple = 1;
    // With op 0 and is 1, ul 2 and c 6 give answer 2 and cancel 1; ul 2 and c 0 give answer 1 and
    // leave cancel at -1.
    if (ul == 2 && c != 0) {
      out.cancel = 1;
      out.answer = 2;
    } else {
      out.answer = 1;
    }
  } else if (op == 0 && is == 0 && ul == 2 && c == 0) {
    out.detail = 0;
    out.simple = 0;
    // The remaining branch needs a compression other than 0: op 2, is 0, ul 2, c 1 gives answer 3,
    // but the same input with c 0 matches nothing.
    out.answer = 1;
  } else if ((op == 2 || op == 3) && is == 0 && ul == 2 && c != 0) {
    out.detail = 0;
    out.simple = 1;
    out.answer = 3;
  }
  return out;
}

Quirel_ProgressDisplayRules::RowFlags Quirel_ProgressDisplayRules::detailRowFlags(DetailInputs& in) {
  RowFlags f;
  f.fill(true);
  auto clear = [&f](std::initializer_list<Row> rows) {
    for (Row r : rows) f[r] = false;
  };
  // Colour settings 1 and 2 hide five rows whatever the colour mode is; the colour mode can then
  // hide more through the separate test for 0 below.
  if (in.colorSetting == 1 || in.colorSetting == 2) {
    clear({kBacklight, kFading, kCopyGamma, kImageAdjust, kAutoFineDoc});
  } else if (in.colorSetting == 0 && isOneOrTwo(in.colorModeNum)) {
    clear({kFading});
  }
  if (in.colorModeNum == 0)
    clear({kUnsharp, kDescreen, kReduceDust, kFading, kGrain, kBacklight, kCopyGamma, kImageAdjust});

  const std::int32_t n = in.imageSourceNum;
  if (in.scanMode == 2) {
    // The caller sees this change. Given 5 in this mode, cropEntryFor answers entry 0 as long as
    // at least one entry is filled.
    in.imageSourceNum = 5;
    clear({kSoftwareDust, kInfraredDust, kBook, kReduceDust, kDescreen, kAutoFineDoc});
  } else if (in.scanMode == 1) {
    // Traced for source 3: book, reduce dust and descreen go, then infrared dust, then copy gamma,
    // while software dust stays if the scanner offers it.
    if (n == 0 || n == 5 || n == 6) clear({kInfraredDust, kSoftwareDust});
    if (n >= 1 && n <= 4) clear({kBook, kReduceDust, kDescreen});
    if (n == 3 || n == 4) clear({kInfraredDust});
    if (n == 5 || n == 6)
      clear({kBook, kBacklight, kFading});
    else
      clear({kCopyGamma});
    // This assigns instead of clearing, so it can bring the row back after the colour or source
    // rules hid it, and it has to follow them. The iCopyGamma check further down can still hide
    // it.
    if (in.caps.iRACS2) f[kCopyGamma] = in.displayCopyGammaWhenRACS2;
    clear({kAutoFineDoc});
  } else if (in.scanMode == 0) {
    // Source 7 loses both dust rows here and then book, backlight and fading, but keeps copy
    // gamma. Source 12 loses the dust rows too, yet falls outside 6 to 11 and so loses copy gamma
    // instead.
    if ((n >= 0 && n <= 3) || (n >= 6 && n <= 12)) clear({kInfraredDust, kSoftwareDust});
    if (n == 4 || n == 5) clear({kBook, kReduceDust, kDescreen, kAutoFineDoc});
    if (n >= 6 && n <= 11)
      clear({kBook, kBacklight, kFading});
    else
      clear({kCopyGamma});
    // Unlike in mode 1, displayCopyGammaWhenRACS2 has no say here.
    if (in.caps.iRACS2) clear({kCopyGamma});
  }

  const Capabilities& c = in.caps;
  // Pairs are written out because the capabilities and the rows are in different orders. A new row
  // needs a pair here, or it shows even when the scanner does not offer it. These checks come last
  // so that no earlier rule can show a row that is not offered.
  const std::pair<bool, Row> offered[] = {
      {c.iUnharp, kUnsharp},         {c.iDescreen, kDescreen},         {c.iReduceDust, kReduceDust},
      {c.iVexa, kInfraredDust},      {c.iFadingCorrect, kFading},      {c.iGrainCorrect, kGrain},
      {c.iBackLightCorrect, kBacklight}, {c.iBookCorrect, kBook},      {c.iSoftVexa, kSoftwareDust},
      {c.iCopyGamma, kCopyGamma},    {c.iImageAdjust, kImageAdjust},   {c.iAutoFineDoc, kAutoFineDoc}};
  for (const auto& [on, row] : offered)
    if (!on) f[row] = false;
  if (!in.ver16L) f[kImageAdjust] = false;
  if (!in.ver17L) f[kAutoFineDoc] = false;
  return f;
}

const char* Quirel_ProgressDisplayRules::onOffKey(std::int32_t value) {
  return value == 1 ? "IDS_ADV_FLAG_ON" : "IDS_ADV_FLAG_OFF";
}

// Levels start at 2: a value of 1 reads as none, just like 0 or an unknown number.
const char* Quirel_ProgressDisplayRules::levelKey(std::int32_t value) {
  switch (value) {
    case 2: return "IDS_INFO_COPY1";
    case 3: return "IDS_INFO_VEXA3";
    case 4: return "IDS_INFO_COPY2";
    default: return "IDS_ADV_FLAG_NONE";
  }
}

const char* Quirel_ProgressDisplayRules::imageAdjustKey(std::int32_t value) {
  switch (value) {
    case 1: return "IDS_ADV_FLAG_AUTO";
    case 2: return "IDS_ADV_FLAG_PHOTO";
    case 3: return "IDS_ADV_FLAG_DOCUMENT";
    case 4: return "IDS_ADV_FLAG_MAGAZINE";
    case 5: return "IDS_ADV_FLAG_NEWSPAPER";
    default: return "IDS_ADV_FLAG_NONE";
  }
}

const char* Quirel_ProgressDisplayRules::copyGammaKey(bool racs2, std::int32_t document, std::int32_t copyGamma,
                                                      bool* wanted) {
  // On such a scanner copyGamma is ignored: 1012 gives off and 2012 gives on, both wanted, while
  // 1013 gives off and not wanted. Otherwise wanted is left untouched, so a caller that reads it
  // must set it beforehand.
  if (racs2) {
    switch (document) {
      case 1012: case 1014: case 1015: case 1018:
        if (wanted) *wanted = true;
        return "IDS_ADV_FLAG_OFF";
      case 2012: case 2014: case 2015: case 2018:
        if (wanted) *wanted = true;
        return "IDS_ADV_FLAG_ON";
      default:
        if (wanted) *wanted = false;
        return "IDS_ADV_FLAG_OFF";
    }
  }
  switch (copyGamma) {
    case 1: return "IDS_INFO_COPY1";
    case 2: return "IDS_INFO_COPY2";
    default: return "IDS_ADV_FLAG_NONE";
  }
}

Quirel_ProgressDisplayRules::RemainingTime Quirel_ProgressDisplayRules::remainingTime(std::int32_t minutes) {
  // For example, 40000 becomes 32767 and reads as more than an hour; wrapped to 16 bits it would
  // be -25536 and hide the label. 60 still takes the minutes text, and 61 is the first value past
  // it.
  const std::int32_t m = std::clamp<std::int32_t>(minutes, std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max());
  if (m < 0) return {"IDS_THUMBNAIL_ON_XFER", false, m};
  if (m == 0) return {"IDS_PROGRESS_SCAN_ONE_MINUTE", true, m};
  if (m <= 60) return {"IDS_PROGRESS_SCAN_TIME", true, m};
  return {"IDS_PROGRESS_SCAN_MORE_AN_HOUR", true, m};
}

std::int32_t Quirel_ProgressDisplayRules::cropEntryFor(std::int32_t source, std::int32_t now, std::int32_t scanMode,
                                                       std::int32_t imageSourceNum, std::int32_t filled) {
  std::int32_t entry = -1;
  if (source == 3)
    entry = 1;
  else if (source == 1 || source == 2)
    entry = now;
  else
    return -1;
  // Applied after the source check, so an unknown source still gives -1 even in this mode.
  if (scanMode == 2 && (imageSourceNum == 5 || imageSourceNum == 6)) entry = 0;
  // With source 2 and now 3, four filled entries give 3, but three filled entries give -1 because
  // the valid ones are 0 to 2.
  return entry >= 0 && entry < filled ? entry : -1;
}

const char* Quirel_ProgressDisplayRules::scanningStatusKey(std::int32_t source) {
  switch (source) {
    case 1: return "IDS_PROGRESS_SCAN_CROP";
    case 2: return "IDS_PROGRESS_SCAN_FRAME";
    case 3: return "IDS_PROGRESS_SCAN_PAGE";
    default: return "";
  }
}

// The bar's value is cut to a whole number first: at 41.7 a value of 42 moves it and 41 does not.
// The bar's value must fit in 32 bits for the conversion to be defined.
bool Quirel_ProgressDisplayRules::percentageMovesBar(bool barShown, double barValue, std::int32_t value) {
  return barShown && static_cast<std::int32_t>(barValue) < value;
}
