// Which of a crop's corrections a per-crop or scan request carries, and the user tone tables.
#include <algorithm>
#include <cstring>

#include "ui/base/PostNotification.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ThumbnailInfo.h"

namespace {

// Basic sources that carry a colour balance.
bool isBalanceSource(int idx) { return idx == 0 || idx == 1 || idx == 4 || idx == 5 || idx == 13; }

// Moves a signed setting centred on 0 to a byte centred on 128: -128 gives 0, 0 gives 128 and 127
// gives 255. The clamp comes before the cast, so 200 becomes 255 instead of wrapping round to 72.
std::uint8_t plus128(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v + 128, 0, 255)); }

// Negative levels become 0 before the cast; -1 would otherwise turn into 4294967295. There is no
// upper limit here.
std::uint32_t level(std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); }

// The order master, red, green, blue matches channel indices 0 to 3 used elsewhere in these
// functions.
fnd::Array fourInts(const ChannelValues& v, int add) {
  return fnd::Array{v.master + add, v.red + add, v.green + add, v.blue + add};
}

// Gamma is compared exactly, which works because both sides come from makeToneCurveParam and so
// hold the same stored value, not separately computed ones.
bool sameParam(const ToneCurveParam& a, const ToneCurveParam& b) {
  for (int i = 0; i < 4; ++i) {
    if (a.brightness[i] != b.brightness[i] || a.contrast[i] != b.contrast[i] || a.gamma[i] != b.gamma[i] ||
        a.shadow[i] != b.shadow[i] || a.middle[i] != b.middle[i] || a.hilight[i] != b.hilight[i] ||
        a.grayPoint[i] != b.grayPoint[i])
      return false;
  }
  return true;
}

// Compares curve numbers only, not the points behind them. Two channels set to 5, the user-drawn
// curve, look equal here even if their points differ, so checkUserGammaTable deals with that case
// before calling.
bool sameSelect(const ChannelValues& a, const ChannelValues& b) {
  return a.master == b.master && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

// Neither pointer is checked; the caller returns on null before it gets here.
void Quirel_PreviewInfo::copySetValues(CropSetting* s, const Quirel_CropInfo* c) {
  s->UnsharpMask = c->getUnsharpMask();
  s->Descreen = c->getDescreen();
  s->ReduceDust = c->getReduceDust();
  s->GrainCorrect = c->getGrainCorrect();
}

// Fills the record in layers: clear, copy from the crop by mode, override for multi-crop, then add
// the fields for ver1500Later. Later steps overwrite earlier ones, so their order matters. The
// result is true only when IMAGEDOCUMENTTYPE was set.
bool Quirel_PreviewInfo::setImageSettingInCropSettingExt(CropSetting* s, const Quirel_CropInfo* c, bool preview,
                                                         int cidx, int cs, int idx, bool ver310, bool ver1400Later,
                                                         bool ver1500Later) const {
  if (!s) return false;
  // Cleared before the crop is checked, so a reused record carries no old corrections even when
  // the crop is null, and each branch below needs to set only what applies.
  s->AutoTone = s->UnsharpMask = s->Descreen = s->ReduceDust = s->FadingCorrect = s->GrainCorrect = 0;
  s->BacklightCorrect = s->CuBS = s->IRScan = 0;
  s->HSLCyanRed = s->HSLMagentaGreen = s->HSLYellowBlue = s->HSLSaturation = 0;
  s->SIRScan = s->IMAGEDOCUMENTTYPE = s->UISettingDocument = 0;
  if (!c) return false;
  const bool colour = cidx >= 3 && cidx <= 5;
  const bool multi = c->isMultiCrop();

  // Sources 1 and 2 carry both dust settings, 3 and 4 only SIRScan; for other sources both stay 0.
  // This applies to previews and scans alike.
  if (idx == 1 || idx == 2) {
    s->IRScan = c->getRemoveDust();
    s->SIRScan = c->getReduceDustFAU();
  } else if (idx == 3 || idx == 4) {
    s->SIRScan = c->getReduceDustFAU();
  }
  // A multi-crop, cs 1 or a cidx outside 3 to 5 leaves the four balance fields at 0.
  if (!multi && cs != 1 && colour) {
    const ColorBalanceValues b = c->getColorBalance();
    s->HSLSaturation = b.chroma;
    s->HSLCyanRed = b.cyanRed;
    s->HSLMagentaGreen = b.magentaGreen;
    s->HSLYellowBlue = b.yellowBlue;
  }
  const bool older = ver310 || ver1400Later;
  if (preview) {
    if (idx == 0) s->CuBS = c->getBookCorrect();
    if (cs == 2 && cidx != 0) copySetValues(s, c);
    // Under colour matching the corrections always go; only automatic tone waits for a newer
    // scanner, as in the basic mode and in a scan without the main window.
    if (cs == 1 && colour) {
      if (!older) s->AutoTone = c->getAutoTone();
      copySetValues(s, c);
    }
    if (cs == 0 && cidx != 0) {
      s->AutoTone = c->getAutoTone();
      copySetValues(s, c);
      s->BacklightCorrect = c->getBackLightCorrect();
      if (colour) s->FadingCorrect = c->getFadingCorrect();
    }
    // Must follow the mode branches, because it replaces what they copied. A multi-crop gets
    // AutoTone 1 whatever the crop holds, in the same cases where a single crop's own value was
    // copied, and loses fading, backlight and book correction.
    if (multi) {
      if ((cs == 0 && cidx != 0) || (cs == 1 && colour && !older)) s->AutoTone = 1;
      s->FadingCorrect = s->BacklightCorrect = s->CuBS = 0;
    }
  } else if (((cs == 0 || cs == 2) && cidx != 0) || (cs == 1 && colour)) {
    copySetValues(s, c);
  }

  // Without ver1500Later the record is finished here, with IMAGEDOCUMENTTYPE and UISettingDocument
  // still 0.
  if (!ver1500Later) return false;
  bool documentType = false;
  // Replaces the AutoTone chosen above, including the 1 forced for a multi-crop, with a value
  // derived from the crop's colour adjustment.
  if (preview && cs == 0 && cidx != 0) s->AutoTone = getAutoToneToSM(c->getColorAdjust(), 1);
  if (preview && ((cs == 0 && cidx != 0) || (cs == 2 && idx >= 1 && idx <= 4 && cidx != 0))) {
    s->IMAGEDOCUMENTTYPE = getCropImageDocumetType(c->getColorAdjust(), idx, cs, 1);
    documentType = true;
  }
  // Set for scans as well as previews, unlike the document type above.
  s->UISettingDocument =
      getUISettingDocumentToSM(idx, cs, cidx, preview, c->getColorAdjust(), c->getCopyGamma(), 0, 1);
  return documentType;
}

// Counterpart of the Ext function for the basic sources. It follows the same layers, but
// sharpening and descreening are fixed by source and mode and not read from the crop. The result
// is true only when IMAGEDOCUMENTTYPE was set.
bool Quirel_PreviewInfo::setImageSettingInCropSettingStd(CropSetting* s, const Quirel_CropInfo* c, bool preview,
                                                         int idx, int cs, bool ver310, bool ver1400Later,
                                                         bool ver1500Later) const {
  if (!s) return false;
  s->AutoTone = s->UnsharpMask = s->Descreen = s->FadingCorrect = s->BacklightCorrect = s->CuBS = s->IRScan = 0;
  s->HSLCyanRed = s->HSLMagentaGreen = s->HSLYellowBlue = s->meRatio = s->SIRScan = 0;
  s->IMAGEDOCUMENTTYPE = s->UISettingDocument = s->AUTOFINEDOCUMENT = 0;
  if (!c) return false;
  // Source 2 gets no sharpening, tone or document type below, though it can still carry book
  // correction.
  const bool blackWhite = idx == 2;
  const bool balance = isBalanceSource(idx);
  // Descreening goes with source 1 only, so for the other sources this turns on UnsharpMask alone.
  auto sharpen = [&] {
    s->UnsharpMask = 1;
    if (idx == 1) s->Descreen = 1;
  };

  if (preview) {
    if (cs != 1 && balance) {
      const ColorBalanceValues b = c->getColorBalance();
      s->HSLCyanRed = b.cyanRed;
      s->HSLMagentaGreen = b.magentaGreen;
      s->HSLYellowBlue = b.yellowBlue;
    }
    // Document sources are book-corrected on every model; older models correct photos too.
    if (idx == 1 || idx == 2 || idx == 3 || idx == 12 || idx == 13 || (idx == 0 && !mVer1700))
      s->CuBS = c->getBookCorrect();
    if (idx == 4 || idx == 5) {
      s->IRScan = c->getRemoveDust();
      s->SIRScan = c->getReduceDustFAU();
    }
    if (cs == 2 && !blackWhite) sharpen();
    if (cs == 1 && balance) {
      if (!(ver310 || ver1400Later)) s->AutoTone = c->getAutoTone();
      sharpen();
    }
    // Sharpening is written out here instead of calling sharpen(); source 1 gets its Descreen in
    // its own branch below. Sources such as 3 and 12 receive tone and backlight correction but no
    // fading correction.
    if (cs == 0 && !blackWhite) {
      s->AutoTone = c->getAutoTone();
      s->UnsharpMask = 1;
      s->BacklightCorrect = c->getBackLightCorrect();
      if (idx == 0 || idx == 4 || idx == 5 || idx == 13) s->FadingCorrect = c->getFadingCorrect();
      if (idx == 1) {
        s->FadingCorrect = c->getFadingCorrect();
        s->Descreen = 1;
      }
    }
  } else if (((cs == 0 || cs == 2) && !blackWhite) || (cs == 1 && balance)) {
    sharpen();
  }

  if (!ver1500Later) return false;
  bool documentType = false;
  // Overrides the crop's own AutoTone copied in the preview branch, so with ver1500Later it is on
  // for these sources.
  if (!blackWhite && cs == 0 && preview) s->AutoTone = 1;
  // There is no preview test, so scans carry the document type too, and the function then returns
  // true for them.
  if ((cs == 0 || cs == 2) && !blackWhite) {
    s->IMAGEDOCUMENTTYPE = getCropImageDocumetType(0, idx, cs, 0);
    documentType = true;
  }
  s->UISettingDocument = getUISettingDocumentToSM(idx, cs, 0, preview, 0, c->getCopyGamma(), 0, 0);
  s->ALMBasicDestination = getDestinationToSM(c->getDestination());
  return documentType;
}

// Adjusts a record already filled by setImageSettingInCropSettingStd. The order matters: that
// function clears AUTOFINEDOCUMENT and sets AutoTone, so running it afterwards would undo the
// changes made here. Outside cs 0 or without ver1700Later the record is left as it was.
void Quirel_PreviewInfo::setImageSettingInCropSettingStdAutoFine(CropSetting* s, const Quirel_CropInfo* c,
                                                                 bool preview, int idx, int cs,
                                                                 bool ver1700Later) const {
  if (!s || !c || !ver1700Later || cs != 0) return;
  if (preview && (idx == 1 || idx == 2 || idx == 3 || idx == 12 || idx == 13)) {
    s->AUTOFINEDOCUMENT = c->getAutoDocCorrect();
    // Automatic document correction and automatic tone exclude each other. Any value other than 1
    // leaves AutoTone as the earlier step set it.
    if (s->AUTOFINEDOCUMENT == 1) s->AutoTone = 0;
    s->CuBS = c->getBookCorrect();
    s->FadingCorrect = s->BacklightCorrect = 0;
  } else if (preview && idx == 0) {
    s->FadingCorrect = c->getFadingCorrect();
    s->BacklightCorrect = c->getBackLightCorrect();
    s->AUTOFINEDOCUMENT = s->CuBS = 0;
  } else if (idx >= 8 && idx <= 11) {
    s->AUTOFINEDOCUMENT = c->getAutoDocCorrect();
    if (s->AUTOFINEDOCUMENT == 1) s->AutoTone = 0;
    s->FadingCorrect = s->BacklightCorrect = s->CuBS = 0;
  }
}

// Builds the fixed record that checkUserGammaTable compares. Index 0 is master, then red, green
// and blue. Only master carries the monitor gamma, taken from the preferences of the current mode,
// or 2.2 when there are none; the colours stay at 1.0.
void Quirel_PreviewInfo::makeToneCurveParam(ToneCurveParam* p, const Quirel_CropInfo* crop) const {
  if (!p) return;
  const Quirel_PreferenceInfo* preferences = nullptr;
  if (mMode == 0 && mstdModeId) preferences = mstdModeId->getPreferenceInfo();
  if (mMode == 1 && mextModeId) preferences = mextModeId->getPreferenceInfo();
  p->gamma[0] = static_cast<float>(preferences ? preferences->getMonitorGamma() : 2.2);
  p->gamma[1] = p->gamma[2] = p->gamma[3] = 1.0f;
  // A null crop gives brightness and contrast 128, the same as plus128 of 0, and levels of 0.
  if (!crop) {
    for (int i = 0; i < 4; ++i) {
      p->brightness[i] = p->contrast[i] = 128;
      p->shadow[i] = p->middle[i] = p->hilight[i] = p->grayPoint[i] = 0;
    }
    return;
  }
  const ToneBCValues bc = crop->getToneBC();
  const HistogramValues h = crop->getHistogram();
  // The order here fixes the row numbers of v: 0 brightness, 1 contrast, 2 black, 3 mid, 4 white,
  // 5 gray. The loop at the end relies on it, so change both together.
  const ChannelValues* groups[] = {&bc.brightness, &bc.contrast, &h.black, &h.mid, &h.white, &h.gray};
  std::int32_t v[6][4];
  for (int g = 0; g < 6; ++g) {
    v[g][0] = groups[g]->master;
    v[g][1] = groups[g]->red;
    v[g][2] = groups[g]->green;
    v[g][3] = groups[g]->blue;
  }
  for (int i = 0; i < 4; ++i) {
    p->brightness[i] = plus128(v[0][i]);
    p->contrast[i] = plus128(v[1][i]);
    p->shadow[i] = level(v[2][i]);
    p->middle[i] = level(v[3][i]);
    p->hilight[i] = level(v[4][i]);
    p->grayPoint[i] = level(v[5][i]);
  }
}

// Returns 0 when the crop needs no user table, -1 otherwise or for a null crop. Every setting must
// be at rest and the monitor gamma must be 1.8. The small addition guards against truncation:
// 1.79995 becomes 180.005 and then 180. At 2.2 the result is 220, so even an untouched crop counts
// as changed.
int Quirel_PreviewInfo::checkUserGammaDefault(const Quirel_CropInfo* crop, double monitorGamma) {
  if (!crop) return -1;
  const ChannelValues& sel = crop->getToneCurve().selectToneCurve;
  const ToneBCValues bc = crop->getToneBC();
  const HistogramValues h = crop->getHistogram();
  auto all = [](const ChannelValues& v, int x) { return v.master == x && v.red == x && v.green == x && v.blue == x; };
  const bool neutral = all(sel, 0) && all(bc.brightness, 0) && all(bc.contrast, 0) && all(h.black, 0) &&
                       all(h.mid, 128) && all(h.white, 255) && all(h.gray, 128) &&
                       static_cast<int>((monitorGamma + 0.0001) * 100) == 180;
  return neutral ? 0 : -1;
}

// Turns a curve number into its points. In the built-in curves the two end points come first and
// inner points follow, so the list is not sorted by h. Numbers outside 1 to 5 give the straight
// line.
fnd::Dictionary Quirel_PreviewInfo::setUserGammaSplineChannelValue(int selectedCurve, int pointCount,
                                                                   const TagPoint* points) {
  static const TagPoint over[] = {{0, 0}, {255, 255}, {30, 103}, {100, 195}};
  static const TagPoint under[] = {{0, 0}, {255, 255}, {155, 131}};
  static const TagPoint contrast[] = {{0, 0}, {255, 255}, {75, 40}, {175, 225}};
  static const TagPoint inverted[] = {{0, 255}, {255, 0}};
  static const TagPoint straight[] = {{0, 0}, {255, 255}};
  const TagPoint* list = straight;
  int count = 2;
  switch (selectedCurve) {
    // Each count must equal the length of its table, since the loop below indexes by it.
    case 1: list = over, count = 4; break;
    case 2: list = under, count = 3; break;
    case 3: list = contrast, count = 4; break;
    case 4: list = inverted, count = 2; break;
    case 5:
      list = points;
      // The stored count is held within the point array, and null points give 0, so the loop never
      // reads through a null pointer.
      count = points ? std::clamp(pointCount, 0, kCropToneCurvePoints) : 0;
      break;
    default: break;
  }
  fnd::Array array;
  for (int i = 0; i < count; ++i) array.push_back(fnd::Dictionary{{"h", list[i].h}, {"v", list[i].v}});
  return fnd::Dictionary{{"PointNum", count}, {"UserCurvePoint", std::move(array)}};
}

// A null crop leaves the curve zeroed, so each channel selects 0 and gets the straight line.
fnd::Dictionary Quirel_PreviewInfo::setUserGammaSplineValue(const Quirel_CropInfo* crop) {
  static const char* const names[] = {"Master", "Red", "Green", "Blue"};
  ToneCurveValues curve{};
  if (crop) curve = crop->getToneCurve();
  const std::int32_t sel[] = {curve.selectToneCurve.master, curve.selectToneCurve.red,
                              curve.selectToneCurve.green, curve.selectToneCurve.blue};
  fnd::Dictionary spline;
  for (int c = 0; c < 4; ++c)
    spline.set(names[c], setUserGammaSplineChannelValue(sel[c], curve.setPointCount[c], curve.setPoint[c]));
  return spline;
}

fnd::Dictionary Quirel_PreviewInfo::setUserGammaValue(const Quirel_CropInfo* crop, double monitorGamma) {
  ToneBCValues bc{};
  HistogramValues h{};
  if (crop) {
    bc = crop->getToneBC();
    h = crop->getHistogram();
  }
  // Sent as the crop holds them, not clamped as in the fixed record: the record needs bytes,
  // the dictionary does not, and the dialogs only ever set values within range.
  return fnd::Dictionary{{"Brightness", fourInts(bc.brightness, 128)},
                         {"Contrast", fourInts(bc.contrast, 128)},
                         {"Shadow", fourInts(h.black, 0)},
                         {"Middle", fourInts(h.mid, 0)},
                         {"Hilight", fourInts(h.white, 0)},
                         {"GrayPoint", fourInts(h.gray, 0)},
                         {"Gamma", fnd::Array{monitorGamma, 1.0, 1.0, 1.0}}};
}

// Posts one numbered table: curve points under Spline, the other settings under ToneParam. The
// notification's object is mUIMObject when set, otherwise this object.
void Quirel_PreviewInfo::setUserGammaTableToSM(int number, const Quirel_CropInfo* crop, double monitorGamma) {
  auto info = std::make_shared<fnd::Dictionary>();
  info->set("UserGammaNumber", number);
  info->set("Spline", setUserGammaSplineValue(crop));
  info->set("ToneParam", setUserGammaValue(crop, monitorGamma));
  Quirel_PostNotification(mCenter).postExternalNotificationName(kSetUserGamma, mUIMObject ? mUIMObject : this,
                                                                std::move(info));
}

// Entries hold raw pointers, so the crops must outlive them. Each crop counts as checked, even a
// null one.
std::vector<Quirel_PreviewInfo::GammaEntry> Quirel_PreviewInfo::gammaEntries(const CropList& crops) {
  std::vector<GammaEntry> entries;
  for (const auto& c : crops) entries.push_back({c.get(), true});
  return entries;
}

std::vector<Quirel_PreviewInfo::GammaEntry> Quirel_PreviewInfo::gammaEntries(const ThumbnailList& thumbnails) {
  std::vector<GammaEntry> entries;
  for (const auto& t : thumbnails) {
    // A missing thumbnail still takes a place as an unchecked entry. Skipping it would shift later
    // entries, and gmTable is indexed by list position.
    if (t)
      entries.push_back({t->getCropInfo().get(), t->isChecked()});
    else
      entries.push_back({nullptr, false});
  }
  return entries;
}

// Gives each entry a table number: -1 if unchecked, 0 if the defaults suffice, otherwise 1
// upwards, with equal settings sharing one. Neutral, A, B, A, unchecked gives 0, 1, 2, 1, -1. On
// refusal gmTable is left untouched.
int Quirel_PreviewInfo::checkUserGammaTable(const std::vector<GammaEntry>& entries, int* gmTable,
                                            double monitorGamma) const {
  // The table has room for kUserGammaTableMax entries; a longer list is refused whole.
  if (!gmTable || entries.size() > static_cast<std::size_t>(kUserGammaTableMax)) return -1;
  // Writes all kUserGammaTableMax places, so the caller's array must be that long even for a short
  // list.
  std::fill(gmTable, gmTable + kUserGammaTableMax, 0);
  struct Known {
    ToneCurveParam param;
    ChannelValues select;
  };
  // The table at index t has number t + 1, which keeps 0 free for the defaults.
  std::vector<Known> known;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const GammaEntry& e = entries[k];
    if (!e.checked) {
      gmTable[k] = -1;
      continue;
    }
    // A checked entry with a null crop does not count as default, so it goes on to receive a
    // number.
    if (checkUserGammaDefault(e.crop, monitorGamma) == 0) {
      gmTable[k] = 0;
      continue;
    }
    Known mine{};
    makeToneCurveParam(&mine.param, e.crop);
    if (e.crop) mine.select = e.crop->getToneCurve().selectToneCurve;
    const ChannelValues& s = mine.select;
    // A curve drawn by the user gets a new number each time, because the comparison below does not
    // look at its points. Two crops with identical drawn curves therefore use two numbers.
    const bool ownPoints = s.master == 5 || s.red == 5 || s.green == 5 || s.blue == 5;
    int number = 0;
    if (!ownPoints) {
      for (std::size_t t = 0; t < known.size(); ++t) {
        if (sameParam(known[t].param, mine.param) && sameSelect(known[t].select, mine.select)) {
          number = static_cast<int>(t) + 1;
          break;
        }
      }
    }
    if (number == 0) {
      known.push_back(mine);
      number = static_cast<int>(known.size());
    }
    gmTable[k] = number;
  }
  return 0;
}

// Sends each distinct table once, using the first entry that bears its number. New numbers first
// appear in rising order, so one pass is enough: for 0, 1, 2, 1, -1 it posts 1 from the second
// entry and 2 from the third, and skips the repeat.
int Quirel_PreviewInfo::setUserGammaNumTable(const std::vector<GammaEntry>& entries, int* gmTable,
                                             double monitorGamma) {
  if (checkUserGammaTable(entries, gmTable, monitorGamma) != 0) return -1;
  int i = 1;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (gmTable[k] == i) {
      setUserGammaTableToSM(i, entries[k].crop, monitorGamma);
      ++i;
    }
  }
  return 0;
}

// Only the first checked entry decides. Returns 1 after posting its table as number 1, or 0 when
// that entry has no crop or needs only the defaults; later entries are not tried.
int Quirel_PreviewInfo::setUserGammaNumTableFirstCrop(const std::vector<GammaEntry>& entries, double monitorGamma) {
  for (const GammaEntry& e : entries) {
    if (!e.checked) continue;
    if (!e.crop || checkUserGammaDefault(e.crop, monitorGamma) == 0) return 0;
    setUserGammaTableToSM(1, e.crop, monitorGamma);
    return 1;
  }
  return 0;
}
