// The translations of a mode's choices into the codes of the scan-settings record.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// Entry `index` of a table, or `fallback` outside it.
template <std::size_t N>
int pick(const int (&table)[N], int index, int fallback) {
  // The sign is tested before the cast, because a negative index turned into an unsigned number
  // would become huge. The length comes from the table itself: index 5 in a table of five entries
  // gives the fallback.
  return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : fallback;
}

// The table of the mode (0 basic, 1 advanced, 2 multi-scan), or `fallback`.
template <std::size_t A, std::size_t B, std::size_t C>
int byMode(int index, int mode, const int (&basic)[A], const int (&advanced)[B], const int (&multi)[C],
           int fallback) {
  // The tables may differ in length, since each is bounded by its own size. Mode 3 has no table
  // here, so it gets the fallback.
  if (mode == 0) return pick(basic, index, fallback);
  if (mode == 1) return pick(advanced, index, fallback);
  if (mode == 2) return pick(multi, index, fallback);
  return fallback;
}

bool oneOf(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value) return true;
  return false;
}

// The copy includes the closing zero and belongs to the caller, who must release it with free, not
// delete. It is null when the memory cannot be had.
char* copyString(const std::string& s) {
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  if (copy) std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

}  // namespace

// The same index means different things in different modes: index 1 gives 4096 in mode 0, 12288 in
// mode 1 and 0 in mode 2.
int Quirel_PreviewInfo::getImageDocumentTypeToSM(int index, int mode) {
  static const int basic[] = {12288, 4096, 4096, 4096, 12288, 12288, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096};
  static const int advanced[] = {0, 12288, 12288, 12288, 12288, 4096, 4096};
  static const int multi[] = {0, 0, 4096, 0, 0};
  return byMode(index, mode, basic, advanced, multi, 0);
}

// A result of 1 is the value getScanRectToSM tests for when it picks a film size instead of a
// paper size. The advanced table ends at index 5, and index 6 gets the same 0 through the
// fallback.
int Quirel_PreviewInfo::getImageSourceToSM(int index, int mode) {
  static const int basic[] = {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  static const int advanced[] = {0, 1, 1, 1, 1, 0};
  static const int multi[] = {0, 0, 0, 0, 0, 1, 1};
  return byMode(index, mode, basic, advanced, multi, 0);
}

// The entries of 1 stand at the positions where the tables of getColorModeToSM hold 0: index 2 in
// basic, 0 in advanced and 2 in multi. Change the two functions together. The fallback is 8, not
// 0.
int Quirel_PreviewInfo::getBitDepthToSM(int index, int mode) {
  static const int basic[] = {8, 8, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  static const int advanced[] = {1, 8, 16, 8, 16, 8};
  static const int multi[] = {8, 8, 1, 8, 8, 8, 8};
  return byMode(index, mode, basic, advanced, multi, 8);
}

// The results 1 and 2 in the first two tables stand at indexes 6 to 11 (basic) and 5 to 6
// (advanced), the same ranges getADFPrefetch tests. A new entry there has to be added in both
// places.
int Quirel_PreviewInfo::getInputSourceToSM(int index, int mode) {
  static const int basic[] = {0, 0, 0, 0, 3, 4, 1, 1, 1, 1, 2, 2, 0, 0};
  static const int advanced[] = {0, 3, 4, 5, 6, 1, 2};
  static const int multi[] = {0, 0, 0, 0, 0, 3, 4};
  return byMode(index, mode, basic, advanced, multi, 0);
}

int Quirel_PreviewInfo::getColorModeToSM(int index, int mode) {
  static const int basic[] = {2, 2, 0, 1, 2, 2, 2, 1, 2, 1, 2, 1, 1, 2};
  static const int advanced[] = {0, 1, 1, 2, 2, 2};
  static const int multi[] = {2, 1, 0, 3, 1, 2, 2};
  return byMode(index, mode, basic, advanced, multi, 2);
}

// For a type other than 1 this agrees with the two-argument form in every mode. Type 1 changes two
// cases, index 5 in mode 1 and index 1 in mode 0, which then give 3 instead of 2.
int Quirel_PreviewInfo::getColorModeToSM(int index, int mode, int type) {
  if (mode == 2) return getColorModeToSM(index, 2);
  if (mode == 1) {
    if (index == 0) return 0;
    if (index == 1 || index == 2) return 1;
    if (index == 5) return type == 1 ? 3 : 2;
    return 2;
  }
  if (mode == 0) {
    if (oneOf(index, {3, 7, 9, 11, 12})) return 1;
    if (index == 1) return type == 1 ? 3 : 2;
    if (index == 2) return 0;
    return 2;
  }
  return 2;
}

// In modes 0 and 1 the thumbnail case beats multi-crop: mode 0, index 3 with both flags set gives
// 8, while index 4 with both gives 1. Mode 2 ignores both flags.
int Quirel_PreviewInfo::getOnePassToSM(int index, bool multiCrop, int mode, bool thumbnail) {
  if (mode == 2) {
    static const int multi[] = {2, 2, 2, 2, 2, 4, 4};
    return pick(multi, index, 0);
  }
  const int r = multiCrop ? 1 : 0;
  if (mode == 1) return index == 0 && thumbnail ? 8 : r;
  if (mode == 0) return oneOf(index, {0, 1, 2, 3, 12, 13}) && thumbnail ? 8 : r;
  return 0;
}

// First finds a slot, then asks the preferences for the setting stored in it. Slot 3 serves where
// no rule applies, including mode 2. Without preferences the result is 0.
int Quirel_PreviewInfo::getColorSettingToSM(int index, const Quirel_PreferenceInfo* preferences, int mode) {
  int slot = 3;
  if (mode == 1) {
    // In mode 1 the caller's index is the slot itself and goes on without a range check here.
    slot = index;
  } else if (mode == 0) {
    static const int basic[] = {3, 3, 0, 1, 3, 3, 3, 1, 3, 1, 3, 1, 1, 3};
    slot = pick(basic, index, 3);
  } else if (mode == 3) {
    // Mode 3 keeps 0 and 1 as they are and sends any other index to slot 3.
    slot = index == 0 || index == 1 ? index : 3;
  }
  return preferences ? preferences->getColorSetting(slot) : 0;
}

// Gives the stored count for feeder choices and 0 for the rest; mode 2 gets the count whatever the
// index. A stored count of zero or below switches prefetch off in all modes.
int Quirel_PreviewInfo::getADFPrefetch(int index, int mode) const {
  if (mADFPrefetch <= 0) return 0;
  if (mode == 0 && index >= 6 && index <= 11) return mADFPrefetch;
  if (mode == 1 && (index == 5 || index == 6)) return mADFPrefetch;
  if (mode == 2) return mADFPrefetch;
  return 0;
}

// The codes are not in the order of the choices: 0 becomes 1, 2 stays 2, and the rest, including
// 1, become 0.
int Quirel_PreviewInfo::getAutoExitToSM(int autoExit) {
  if (autoExit == 2) return 2;
  if (autoExit == 0) return 1;
  return 0;
}

int Quirel_PreviewInfo::getADFRotationToSM(int index, int direction, int mode) {
  return mode == 1 && (index == 5 || index == 6) && direction == 1 ? 1 : 0;
}

// Applies to index 6 of mode 1. In direction 0, binding 0 alone inverts. In direction 1, the
// revised orientation swaps the two bindings: binding 1 inverts without it, binding 0 inverts with
// it.
int Quirel_PreviewInfo::getADFInvertToSM(int index, int direction, int binding, bool revisedOrientation, int mode) {
  if (mode != 1 || index != 6) return 0;
  if (direction == 0) return binding == 0 ? 1 : 0;
  if (direction == 1) {
    if (binding == 1) return revisedOrientation ? 0 : 1;
    if (binding == 0) return revisedOrientation ? 1 : 0;
    return 0;
  }
  return 0;
}

// The counterpart of getBackGhostClearAtImageSource: this one gives 0 when the scanner uses RACS2,
// that one gives -1 when it does not, so copy gamma takes effect through one of them at a time. A
// missing scanner counts as not using RACS2 in both.
int Quirel_PreviewInfo::getCopyGammaToSM(int index, int colorModeIndex, int colorSetting, const Quirel_CropInfo* crop,
                                         int mode, const Quirel_UIScannerInfo* scanner) {
  if (scanner && scanner->useRACS2()) return 0;
  if (!crop) return 0;
  bool translate = false;
  if (mode == 1) {
    translate = (index == 5 || index == 6) && (colorModeIndex == 1 || colorModeIndex == 3) && colorSetting == 0;
  } else if (mode == 0) {
    translate = index >= 6 && index <= 11 && colorSetting == 0 && crop->getAutoDocCorrect() == 0;
  }
  if (!translate) return 0;
  // Two settings have a code, 4 giving 2 and 2 giving 1; other values mean no copy gamma.
  const int g = crop->getCopyGamma();
  if (g == 4) return 2;
  if (g == 2) return 1;
  return 0;
}

int Quirel_PreviewInfo::getDestinationToSM(int destination) {
  static const int table[] = {1, 2, 3};
  return pick(table, destination, 0);
}

int Quirel_PreviewInfo::getAutoToneToSM(int colorAdjust, int mode) {
  if (mode == 0) return 1;
  if (mode == 1) return colorAdjust != 0 ? 1 : 0;
  return 0;
}

// colorAdjust matters in mode 1 alone, and there not for indexes 5 and 6, which are fixed at 4096.
// With index 0, an adjustment of 4 gives 8192.
int Quirel_PreviewInfo::getCropImageDocumetType(int colorAdjust, int index, int mode) {
  static const int byAdjust[] = {0, 0, 12288, 4096, 8192, 4096};
  if (mode == 1) return index == 5 || index == 6 ? 4096 : pick(byAdjust, colorAdjust, 0);
  if (mode == 0) {
    static const int basic[] = {12288, 8192, 4096, 4096, 12288, 12288, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096};
    return pick(basic, index, 0);
  }
  return 0;
}

// This form also weighs colorSetting. In mode 1 a setting of 2 looks at the index alone, 0 looks
// at index and adjustment, and others give 0. In mode 0 it matters for indexes 6 to 11, which drop
// from 4096 to 0 when it is not 0.
int Quirel_PreviewInfo::getCropImageDocumetType(int colorAdjust, int index, int colorSetting, int mode) {
  if (mode == 1) {
    if (colorSetting == 2) {
      static const int film[] = {0, 12288, 12288, 12288, 12288};
      return pick(film, index, 0);
    }
    if (colorSetting != 0) return 0;
    if (index == 0) {
      static const int byAdjust[] = {0, 0, 12288, 4096, 8192, 4096};
      return pick(byAdjust, colorAdjust, 0);
    }
    if (index >= 1 && index <= 4) return colorAdjust == 0 || colorAdjust == 2 ? 12288 : 0;
    if (index == 5 || index == 6) return 4096;
    return 0;
  }
  if (mode == 0) {
    if (oneOf(index, {0, 4, 5})) return 12288;
    if (index == 1) return 8192;
    if (oneOf(index, {2, 3, 12, 13})) return 4096;
    if (index >= 6 && index <= 11) return colorSetting == 0 ? 4096 : 0;
    return 0;
  }
  return 0;
}

// The size choice is read differently by mode: -1 stands for choice 2 in modes 0 and 1 but for
// choice 1 in mode 3, where fillFromScanDic passes 1 or 0 from a preference.
int Quirel_PreviewInfo::getFilmDetectAreaToSM(int thumbnailSize, int mode) {
  if (mode == 0 || mode == 1) {
    if (thumbnailSize == 2) return -1;
    return thumbnailSize == 0 ? 1 : 0;
  }
  if (mode == 3) return thumbnailSize == 1 ? -1 : 0;
  return 0;
}

// Input sources 0 to 2 share profile slot 0, 3 and 5 share slot 1, and 4 and 6 share slot 2.
// Another source, or no preferences, gives null. The caller owns the returned string, and must
// release it with free.
char* Quirel_PreviewInfo::getSourceProfilePathToSM(int inputSource, const Quirel_PreferenceInfo* preferences) {
  if (!preferences) return nullptr;
  int slot = -1;
  if (inputSource >= 0 && inputSource <= 2) slot = 0;
  if (inputSource == 3 || inputSource == 5) slot = 1;
  if (inputSource == 4 || inputSource == 6) slot = 2;
  if (slot < 0) return nullptr;
  return copyString(preferences->getInputPf_FilePath(slot));
}

char* Quirel_PreviewInfo::getOutputProfilePathToSM(const Quirel_PreferenceInfo* preferences) {
  return preferences ? copyString(preferences->getOutputPf_FilePath()) : nullptr;
}

// The result -1 means the scanner does not use RACS2, and 0 means it does but nothing is to be
// cleared. getUISettingDocumentToSM relies on that difference, so the two must not be merged.
int Quirel_PreviewInfo::getBackGhostClearAtImageSource(int index, int colorModeIndex, int imageAdjust, int copyGamma,
                                            int colorSetting, bool hasPreview, int mode,
                                            const Quirel_UIScannerInfo* scanner) {
  if (!scanner || !scanner->useRACS2()) return -1;
  bool film = false;
  bool feeder = false;
  bool blackWhite = false;
  if (mode == 1) {
    film = oneOf(index, {2, 3, 4});
    feeder = index == 5 || index == 6;
    blackWhite = colorModeIndex == 0;
  } else if (mode == 0) {
    film = index == 4 || index == 5;
    feeder = index >= 6 && index <= 11;
    blackWhite = index == 2;
  }
  // Film, black and white, and a colour setting other than 0 rule the clearing out. What remains
  // needs a preview, except for feeder choices, which pass without one.
  if (film || colorSetting != 0 || blackWhite || !(hasPreview || feeder)) return 0;
  if (imageAdjust != 3 && imageAdjust != 4) return 0;
  // Reached for image adjustments 3 and 4 alone; a copy gamma other than 0 then raises the result
  // from 1 to 2.
  return copyGamma != 0 ? 2 : 1;
}

// Modes 2 and 0 are settled by a simple test and a table. Mode 1 combines the document index with
// the image adjustment, the copy gamma and the RACS2 result.
int Quirel_PreviewInfo::getUISettingDocumentToSM(int index, int colorSetting, int colorModeIndex, bool preview,
                                                 int imageAdjust, int copyGamma, int autoFine, int mode) const {
  if (mode == 2) return colorSetting == 0 && autoFine == 1 ? 26 : 25;
  if (mode == 0) {
    static const int basic[] = {1, 2, 3, 4, 8, 7, 5, 31, 5, 31, 6, 32, 3, 33};
    return pick(basic, index, 0);
  }
  if (mode != 1) return 0;
  const int g = getBackGhostClearAtImageSource(index, colorModeIndex, imageAdjust, copyGamma, colorSetting, preview, mode,
                                    mUIScannerInfo.get());
  // Without this condition, the image adjustment and copy gamma are ignored and the plain code of
  // the index is given.
  const bool k = colorSetting == 0 && colorModeIndex >= 1 && colorModeIndex <= 4;
  // By g: 1 and 2 pick the RACS2 codes, anything else the plain one.
  auto byGhost = [g](int plain) { return g == 1 ? 1000 + plain : g == 2 ? 2000 + plain : plain; };
  switch (index) {
    case 0:
      if (!k || !preview) return 9;
      switch (imageAdjust) {
        case 1: return 10;
        case 2: return 11;
        // Adjustment 3 gives 14, or 1014 when g is 1 and 2014 when g is 2. Adjustment 4 does the
        // same from 12.
        case 3: return byGhost(14);
        case 4: return byGhost(12);
        case 5: return 13;
        default: return 9;
      }
    // In the four film cases adjustment 2 moves the code up by 6, here from 22 to 28.
    case 1: return 22 + (k && imageAdjust == 2 ? 6 : 0);
    case 2: return 21 + (k && imageAdjust == 2 ? 6 : 0);
    case 3: return 24 + (k && imageAdjust == 2 ? 6 : 0);
    case 4: return 23 + (k && imageAdjust == 2 ? 6 : 0);
    case 5:
    case 6: {
      const int base = index == 5 ? 15 : 18;
      if (!k) return base;
      if (g == 1) return 1000 + base;
      if (g == 2) return 2000 + base;
      // Without RACS2 the copy gamma shifts the code: for index 5, a gamma of 4 gives 17 and 2
      // gives 16. The test for -1 keeps a g of 0 at the plain code.
      if (g == -1 && copyGamma == 4) return base + 2;
      if (g == -1 && copyGamma == 2) return base + 1;
      return base;
    }
    default: return 0;
  }
}

// The stored mMode, not an argument, decides which kind of link is expected. If the link is of
// another type the cast gives null, and the rectangle stays zero.
ScanRect Quirel_PreviewInfo::getScanRectToSM(int imageSource, ModeLink* mode) const {
  SRectDouble r{};
  if (mMode == 3) {
    if (auto* uiLess = dynamic_cast<UILessScanModeLink*>(mode)) r = uiLess->getFilmPlatenRect_Pixel96();
  } else if (mMode == 1) {
    if (auto* extend = dynamic_cast<ExtendModeLink*>(mode)) {
      if (imageSource == 1) {
        const int n = extend->getFilmSizeNumber();
        r.origin = extend->getPaperSizePoint_Pixel96(n);
        r.size = extend->getPaperSizeWH_Pixel96(n);
      } else {
        // Paper starts at the origin, so just the size is set; the film branches set the start
        // point as well.
        r.size = extend->getPaperSizeWH_Pixel96(extend->getPaperSizeNumber());
      }
    }
  } else if (mMode == 0) {
    if (auto* base = dynamic_cast<ScanModeLink*>(mode)) {
      if (imageSource == 1) {
        r.origin = base->getPaperSizePoint_Pixel96(21);
        r.size = base->getPaperSizeWH_Pixel96(21);
      } else {
        r.size = base->getPaperSizeWH_Pixel96(0);
      }
    }
  }
  ScanRect out{};
  if (mPlatenResolution <= 0) return out;  // no resolution to convert from
  const double res = mPlatenResolution;
  out.x = pixelToInch(r.origin.x, res);
  out.y = pixelToInch(r.origin.y, res);
  out.width = pixelToInch(r.size.width, res);
  out.height = pixelToInch(r.size.height, res);
  return out;
}
