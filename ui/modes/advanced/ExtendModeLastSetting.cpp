// The advanced mode's entry of the last settings: written when the main window closes, read
// back at the next start. Every value read is checked; one of the wrong kind or out of range
// reads as missing, so a damaged or hand-edited file never puts the mode out of its ranges.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "ui/adjust/ToneBCDialog.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_CalibrationOpenButton.h"
#include "ui/controls/CTRLS_ExposureOpenButton.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_OpenButton.h"
#include "ui/controls/CTRLS_ScanSettingOpenButton.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/InfoDlgPanel.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/settings/InfoDialog.h"

namespace {

// Upper bound for stored numbers that have no narrower range of their own. Values are compared
// with it as long long, so whatever passes fits the later cast to int.
constexpr long long kInt32Max = 2147483647;

// A missing key and a value of another kind give the same empty result. No range is applied here,
// so a caller that needs an int goes through extLastIntegerIn.
std::optional<long long> extLastInteger(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  if (!v || !v->isInteger()) return std::nullopt;
  return v->toInteger();
}

// Both bounds are inclusive, and the comparison runs before the narrowing cast: a stored
// 4294967297 is rejected instead of wrapping round to 1. This holds only while callers keep low
// and high within the range of int.
std::optional<int> extLastIntegerIn(const fnd::Dictionary& d, std::string_view key, long long low, long long high) {
  const std::optional<long long> v = extLastInteger(d, key);
  if (!v || *v < low || *v > high) return std::nullopt;
  return static_cast<int>(*v);
}

// An empty result is distinct from a stored false. Callers rely on that to choose between leaving
// a field untouched and falling back to a fixed default through value_or.
std::optional<bool> extLastFlag(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  if (!v || !v->isBool()) return std::nullopt;
  return v->toBool();
}

// Width and height are accepted only as a pair; if one is missing or isn't a number, the whole
// size reads as missing.
std::optional<SSizeDouble> extLastSize(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  if (!v || !v->isDictionary()) return std::nullopt;
  const fnd::Dictionary& size = v->toDictionary();
  const fnd::Value* w = size.find("width");
  const fnd::Value* h = size.find("height");
  if (!w || !h || !w->isNumber() || !h->isNumber()) return std::nullopt;
  const double ww = w->toReal(), hh = h->toReal();
  // Written as a negated "all in range" test so that NaN fails too: each comparison with NaN is
  // false, which makes the negation true. The upper limit also turns away infinity. Zero is
  // allowed.
  if (!(ww >= 0 && hh >= 0 && ww < 1e7 && hh < 1e7)) return std::nullopt;
  return SSizeDouble{ww, hh};
}

// The record's keys, in record order, with the range each takes.
struct ExtRecordKey {
  const char* key;
  // Null for the two colour modes, which live in the colorMode array; a pointer to member can't
  // name a single array element.
  std::int32_t Quirel_ExtendMode::ImgSrcSetting::*field;
  // Inclusive limits, applied when a record is read; writing stores the field as it stands.
  long long low, high;
};
using ExtRecord = Quirel_ExtendMode::ImgSrcSetting;
// Writer and reader both walk this table, so a key can't be spelled differently in the two
// directions. A row with a null field is told apart by its name: "ColorModeC" means colorMode[0],
// and any other such row would land in colorMode[1]. The size must match the number of rows, since
// a spare element would have a null key that both loops would use.
const ExtRecordKey kExtRecordKeys[19] = {
    {"PaperSize", &ExtRecord::paperSize, 0, kInt32Max},
    {"ColorModeC", nullptr, 0, 6},
    {"ColorModeM", nullptr, 0, 6},
    {"Resolution", &ExtRecord::resolution, 25, 19200},
    {"ImageAdjustment", &ExtRecord::colorAdjust, 0, kInt32Max},
    {"CopyGamma", &ExtRecord::copyGamma, 0, kInt32Max},
    {"UnsharpMask", &ExtRecord::unsharpMask, 0, kInt32Max},
    {"Descreen", &ExtRecord::descreen, 0, kInt32Max},
    {"ReduceDust", &ExtRecord::reduceDust, 0, kInt32Max},
    {"RemoveDust", &ExtRecord::removeDust, 0, kInt32Max},
    {"ReduceDustForFAU", &ExtRecord::reduceDustFAU, 0, kInt32Max},
    {"Fading", &ExtRecord::fading, 0, kInt32Max},
    {"Grain", &ExtRecord::grain, 0, kInt32Max},
    {"Backlight", &ExtRecord::backlight, 0, kInt32Max},
    {"Book", &ExtRecord::book, 0, kInt32Max},
    {"ToneBcCh", &ExtRecord::toneBcCh, 0, 3},
    {"ToneCurveCh", &ExtRecord::toneCurveCh, 0, 3},
    {"HistgramCh", &ExtRecord::histgramCh, 0, 3},
    {"ReviewCh", &ExtRecord::reviewCh, 0, 3},
};

// Maps 4 to 3 and 2 to 1 and leaves other modes alone, so applying it twice gives the same result
// as once. Used where the preferences report getBitEnabled() as false.
int extDowngradeColorMode(int mode) { return mode == 4 ? 3 : mode == 2 ? 1 : mode; }

// One channel set of points: four integers 0..255.
std::optional<ChannelValues> extChannels(const fnd::Value* v) {
  if (!v || !v->isDictionary()) return std::nullopt;
  // The values are handed to ChannelValues by position, so this order must stay in step with the
  // initialiser at the end.
  static const char* const kKeys[4] = {"Master", "Red", "Green", "Blue"};
  int values[4];
  for (int i = 0; i < 4; ++i) {
    const fnd::Value* c = v->toDictionary().find(kKeys[i]);
    // One bad channel rejects the whole set; no partly filled result ever leaves this function.
    if (!c || !c->isInteger() || c->toInteger() < 0 || c->toInteger() > 255) return std::nullopt;
    values[i] = static_cast<int>(c->toInteger());
  }
  return ChannelValues{values[0], values[1], values[2], values[3]};
}

}  // namespace

// The array is built on the first call and shared afterwards, so the returned reference stays
// valid. It names the keys an entry may hold, not those it must: getLastSetting leaves out
// FilmSizeManual, Template, ThumbnailList, CropList and InfoDialog when their conditions aren't
// met. A new key needs the size raised in both places.
const std::array<const char*, 44>& Quirel_ExtendMode::lastSettingKeys() {
  static const std::array<const char*, 44> keys = {
      "Favorite", "ToneCurve", "ImageSource", "FilmMode", "ThumbnailMode", "PlatenThumbnail", "FilmThumbnail",
      "HasPreview", "HasNonThumPreview", "HasThumPreview", "Rotation", "Mirror", "ZoomScan", "ADF",
      "ADFDirection", "ADFBinding", "HighQuality", "PreviewDataSize", "FilmSizeAuto", "FilmSizeManual",
      "ShowBookCorrectMsg", "ShowClearThumbnailMsg", "ShowLargePicMsg", "ShowColorBitMsg", "ShowSaveFavoriteMsg",
      "ShowSaveToneSettingMsg", "ShowColorModeAndDataFormatMsg", "VisiblePreviewSize", "PreviewSize",
      "PrevVisibleRect", "ImgSrcSettings", "Template", "ThumbnailList", "CropList", "ToneBCDialog",
      "HistgramDialog", "ToneCurveDialog", "FinalReviewDialog", "ThresholdDialog", "ColorBalanceDialog",
      "InfoDialog", "OpenExposure", "OpenScanSetting", "OpenCalibration"};
  return keys;
}

// Works on a copy and removes a bad value instead of clamping it, so the crop that takes the
// result sees that key as absent. Keys not named here pass through unchanged.
fnd::Dictionary Quirel_ExtendMode::sanitizedCropDictionary(const fnd::Dictionary& crop) {
  fnd::Dictionary d = crop;
  auto keepIn = [&d](const char* key, long long low, long long high) {
    const fnd::Value* v = d.find(key);
    // An absent key is left absent. A ColorMode of 7, for example, lies outside 0 to 6 and is
    // dropped, while the rest of the crop is kept.
    if (v && (!v->isInteger() || v->toInteger() < low || v->toInteger() > high)) d.remove(key);
  };
  keepIn("ImageSource", 0, kImageSourceCount - 1);
  keepIn("ColorMode", 0, 6);
  keepIn("Resolution", 25, 19200);
  keepIn("Unit", 0, 2);
  keepIn("Rotation", 0, 3);
  keepIn("OutputSize", 0, kInt32Max);
  keepIn("TempOutputSize", 0, kInt32Max);
  keepIn("Magnification", 1, kInt32Max);
  keepIn("HistChannel", 0, 3);
  // The histogram points come back only together and in their order on every channel.
  const bool anyPoint = d.contains("BlackPt") || d.contains("MidPt") || d.contains("WhitePt");
  // A crop without any of the three points skips the check; as soon as one is present, all three
  // are required.
  if (anyPoint) {
    const auto black = extChannels(d.find("BlackPt"));
    const auto mid = extChannels(d.find("MidPt"));
    const auto white = extChannels(d.find("WhitePt"));
    // Starts as "all three sets were readable", which also guards the dereferences below.
    bool ordered = black && mid && white;
    if (ordered) {
      const int b[4] = {black->master, black->red, black->green, black->blue};
      const int m[4] = {mid->master, mid->red, mid->green, mid->blue};
      const int w[4] = {white->master, white->red, white->green, white->blue};
      // The order is strict on each channel: 0, 128, 255 passes, but 10, 10, 255 fails because
      // black isn't below mid. One failing channel is enough to drop the points of all four.
      for (int i = 0; i < 4; ++i) ordered = ordered && b[i] < m[i] && m[i] < w[i];
    }
    if (!ordered) {
      d.remove("BlackPt");
      d.remove("MidPt");
      d.remove("WhitePt");
    }
  }
  return d;
}

// Fits a crop to the present preferences and scanner, so it has to run after the crop's stored
// values are in place. Colour mode and backlight come before the resolution part because that part
// can return early.
void Quirel_ExtendMode::applyRestoredCropRules(Quirel_CropInfo& crop) {
  if (mPreferenceInfo && !mPreferenceInfo->getBitEnabled()) crop.setColorMode(extDowngradeColorMode(crop.getColorMode()));
  if (mScannerInfo && mScannerInfo->largeScanFromApplication() == 2) crop.setBackLightCorrect(0);
  // The settings folder is every scanner's: a resolution saved with one that went further, or
  // on a source that takes more, comes down to the highest this one gives here, and the
  // magnification with it, as choosing that resolution in the box would.
  const int resolution = crop.getResolution();
  // Without a positive resolution there is nothing to bring down and no magnification limit to
  // look up.
  if (resolution <= 0) return;
  const int highest = getMaxResolution();
  // Either excess triggers the update. With a highest of 4800, a stored 9600 is passed on as 4800;
  // a stored 300 whose magnification alone is too large is passed on as 300, so only the
  // magnification has to give way.
  if (resolution > highest || crop.getMagnification() > getMaxMagnification(resolution))
    updateCropByResolusion(std::min(resolution, highest), crop);
}

// Collects the live state without changing it. Optional parts are written only if they exist, and
// setLastSetting treats their absence as a normal case.
fnd::Dictionary Quirel_ExtendMode::getLastSetting() const {
  fnd::Dictionary d;
  d.set("Favorite", static_cast<long long>(mFavorite));
  d.set("ToneCurve", static_cast<long long>(mToneCurve));
  d.set("ImageSource", static_cast<long long>(mImageSource));
  // The single scan mode is split into flags: 0 sets none, 1 ThumbnailMode, 2 FilmMode, 3 both of
  // these, and 4 only ADF. setLastSetting puts the mode together again, so a new mode value needs
  // changes on both sides.
  d.set("FilmMode", mScanMode == 2 || mScanMode == 3);
  d.set("ThumbnailMode", mScanMode == 1 || mScanMode == 3);
  d.set("PlatenThumbnail", mPlatenThumbnail);
  d.set("FilmThumbnail", mFilmThumbnail);
  d.set("HasPreview", mHasPreview);
  d.set("HasNonThumPreview", mHasNonThumPreview);
  d.set("HasThumPreview", mEnableThumbnailBtn);
  d.set("Rotation", static_cast<long long>(mRotation));
  d.set("Mirror", mMirror);
  d.set("ZoomScan", mZoomScan);
  d.set("ADF", mScanMode == 4);
  d.set("ADFDirection", static_cast<long long>(mADFDirection));
  d.set("ADFBinding", static_cast<long long>(mADFBinding));
  d.set("HighQuality", mHighQualityMode);
  d.set("PreviewDataSize", lastSettingSize(mPreviewDataSize));
  d.set("FilmSizeAuto", mUseCapsFilmSize);
  // For other scanners the key is left out, and reading then falls back to its default.
  if (mScannerInfo && mScannerInfo->isVer1600Later())
    d.set("FilmSizeManual", static_cast<long long>(mFilmSizeWithoutCaps));
  // This call adds its own entries to d and also returns the visible size, which PrevVisibleRect
  // repeats below with its origin at zero.
  const SSizeDouble visible = writeLastNoticesAndPreviewSize(d);
  d.set("PrevVisibleRect", fnd::Dictionary{{"x", fnd::Value(0.0)},
                                           {"y", fnd::Value(0.0)},
                                           {"width", fnd::Value(visible.width)},
                                           {"height", fnd::Value(visible.height)}});
  fnd::Array records;
  // The position in the list identifies the record, since no name is stored with it; the reader
  // takes the third as the feeder's.
  for (const ImgSrcSetting& r : mImgSrcSetting) {
    fnd::Dictionary e;
    for (const ExtRecordKey& k : kExtRecordKeys) {
      long long value = 0;
      if (k.field)
        value = r.*(k.field);
      else
        value = std::string_view(k.key) == "ColorModeC" ? r.colorMode[0] : r.colorMode[1];
      e.set(k.key, value);
    }
    records.push_back(fnd::Value(std::move(e)));
  }
  d.set("ImgSrcSettings", std::move(records));
  if (mTemplateCrop) d.set("Template", mTemplateCrop->getDictionary());
  // Thumbnails are stored only in the two thumbnail modes, the same modes in which setLastSetting
  // reads them back.
  if ((mScanMode == 1 || mScanMode == 3) && !mThumbnailList.empty()) {
    fnd::Array list;
    for (const auto& t : mThumbnailList)
      if (t) list.push_back(t->getDictionary());
    d.set("ThumbnailList", std::move(list));
  }
  // Written in every mode that has crops, but read back only outside the thumbnail modes. Null
  // entries are skipped, so the stored list can be shorter than mCropList.
  if (!mCropList.empty()) {
    fnd::Array list;
    for (const auto& c : mCropList)
      if (c) list.push_back(c->getDictionary());
    d.set("CropList", std::move(list));
  }
  for (const auto& [key, state] : getImageDialogStates()) d.set(key, state);
  if (mInfoDialog) {
    // The stored y counts from the top of the display, while the window frame counts from the
    // bottom. On a display 1000 high, a panel at y 200 with height 300 is stored as 1000 - 200 -
    // 300 = 500; setLastSetting_FloatingDialogs reverses this.
    const double displayHeight = mDisplays.getDisplayFrame().size.height;
    const fnd::Rect f = mInfoDialog->getWindow() ? mInfoDialog->getWindow()->frame() : fnd::Rect();
    // The spelling "HasOpend" is part of the stored format and must match the reader's.
    d.set("InfoDialog", fnd::Dictionary{{"HasOpend", fnd::Value(mInfoDialog->hasOpened())},
                                        {"IsVisible", fnd::Value(mInfoDialog->isVisible())},
                                        {"Frame", fnd::Dictionary{{"x", fnd::Value(f.origin.x)},
                                                                  {"y", fnd::Value(displayHeight - f.origin.y -
                                                                                   f.size.height)},
                                                                  {"width", fnd::Value(f.size.width)},
                                                                  {"height", fnd::Value(f.size.height)}}}});
  }
  // A button that doesn't exist counts as closed.
  d.set("OpenExposure", mExposureOpenBtn && mExposureOpenBtn->isOnState());
  d.set("OpenScanSetting", mScanSettingOpenBtn && mScanSettingOpenBtn->isOnState());
  d.set("OpenCalibration", mCalibrationOpenBtn && mCalibrationOpenBtn->isOnState());
  return d;
}

bool Quirel_ExtendMode::offersImageSource(int source) const {
  // A menu without items offers nothing to check against.
  if (!mImgSrcPopup || mImgSrcPopup->getPopupBT()->numberOfItems() == 0) return true;
  return mImgSrcPopup->isExistAtRepresentedNumber(source);
}

// Tests an entry against the present menu and scanner without applying any of it. A missing or
// invalid ImageSource is tested as 0, and an entry with ADF set is refused when there is no
// scanner information or no feeder.
bool Quirel_ExtendMode::fitsLastSetting(const fnd::Dictionary& d) const {
  if (!offersImageSource(extLastIntegerIn(d, "ImageSource", 0, kImageSourceCount - 1).value_or(0))) return false;
  return !extLastFlag(d, "ADF").value_or(false) || (mScannerInfo && mScannerInfo->isADF());
}

// The order matters: mode and sizes are set before the crops or thumbnails, because the scan mode
// decides which list is read, and the dialogs and sections follow once the preview is updated.
void Quirel_ExtendMode::setLastSetting(const fnd::Dictionary& d) {
  setLastSetting_ImgSrcSetting(d);
  // Both start from 0 whatever the entry holds; the stored Favorite and ToneCurve aren't read
  // here.
  mFavorite = 0;
  mToneCurve = 0;
  if (const auto v = extLastIntegerIn(d, "ImageSource", 0, kImageSourceCount - 1)) mImageSource = *v;

  const bool film = extLastFlag(d, "FilmMode").value_or(false);
  const bool adf = extLastFlag(d, "ADF").value_or(false);
  const bool platenThumbnail = extLastFlag(d, "PlatenThumbnail").value_or(false);
  // ThumbnailMode stands in when FilmThumbnail is missing, so an entry with only FilmMode and
  // ThumbnailMode set still comes back as mode 3.
  const bool filmThumbnail =
      extLastFlag(d, "FilmThumbnail").value_or(extLastFlag(d, "ThumbnailMode").value_or(false));
  // Film wins over the feeder, and the feeder over platen thumbnails. With ADF and PlatenThumbnail
  // both true the mode is 4, yet mPlatenThumbnail below still keeps its own choice.
  mScanMode = film ? (filmThumbnail ? 3 : 2) : adf ? 4 : platenThumbnail ? 1 : 0;
  mPlatenThumbnail = platenThumbnail;
  mFilmThumbnail = filmThumbnail;

  // From here a missing value mostly leaves the field as it is; the two film size fields further
  // down take fixed defaults instead.
  if (const auto v = extLastFlag(d, "HasPreview")) mHasPreview = *v;
  if (const auto v = extLastFlag(d, "HasNonThumPreview")) mHasNonThumPreview = *v;
  if (const auto v = extLastFlag(d, "HasThumPreview")) mEnableThumbnailBtn = *v;
  if (const auto v = extLastIntegerIn(d, "Rotation", 0, 3)) mRotation = *v;
  if (const auto v = extLastFlag(d, "Mirror")) mMirror = *v;
  if (const auto v = extLastFlag(d, "ZoomScan")) mZoomScan = *v;
  if (const auto v = extLastIntegerIn(d, "ADFDirection", 0, 1)) mADFDirection = *v;
  if (const auto v = extLastIntegerIn(d, "ADFBinding", 0, kInt32Max)) mADFBinding = *v;
  if (const auto v = extLastFlag(d, "HighQuality")) mHighQualityMode = *v;
  if (const auto v = extLastSize(d, "PreviewDataSize")) mPreviewDataSize = *v;
  mUseCapsFilmSize = extLastFlag(d, "FilmSizeAuto").value_or(true);
  mFilmSizeWithoutCaps = extLastIntegerIn(d, "FilmSizeManual", 0, kInt32Max).value_or(21);
  setLastSetting_CheckBoxDialogs(d);

  // These three have no key in the entry, so they are put back to their starting values before any
  // crop is created.
  mZoomRate = 0;
  mToolMode = 0;
  mMultiCrop = false;

  // An existing template is refilled in place, so shared pointers to it stay good; a new one is
  // made only if there is none.
  if (const fnd::Value* t = d.find("Template"); t && t->isDictionary()) {
    const fnd::Dictionary checked = sanitizedCropDictionary(t->toDictionary());
    if (mTemplateCrop)
      mTemplateCrop->setDictionary(checked);
    else
      mTemplateCrop = std::make_shared<Quirel_CropInfo>(checked);
  }
  // Runs even if the entry had no template, since one already present must also fit the scanner.
  if (mTemplateCrop) applyRestoredCropRules(*mTemplateCrop);
  if (mScanMode == 1 || mScanMode == 3)
    setLastSetting_Thumbnails(d);
  else
    setLastSetting_Crops(d);

  // The pixel size is preferred; the centimetre rectangle is consulted only when that size is
  // missing or invalid.
  std::optional<SSizeDouble> visible = extLastSize(d, "VisiblePreviewSize");
  if (!visible) {
    // Older files kept the visible part as a rectangle in centimetres.
    if (const std::optional<SSizeDouble> cm = extLastSize(d, "PrevVisibleRect"))
      visible = SSizeDouble{cmToPixel(cm->width, mPlatenResolution), cmToPixel(cm->height, mPlatenResolution)};
  }
  if (mPreview) {
    if (visible) mPreview->setVisiblePreviewSize_Pixel96({visible->width, visible->height});
    updatePreview();
  }
  setLastSetting_FloatingDialogs(d);
  setLastSetting_OpenCloseViews(d);
}

void Quirel_ExtendMode::setLastSetting_ImgSrcSetting(const fnd::Dictionary& d) {
  const fnd::Value* v = d.find("ImgSrcSettings");
  // Fewer than three records leave all of them untouched; records beyond the third are ignored.
  if (!v || !v->isArray() || v->toArray().size() < 3) return;
  const fnd::Array& list = v->toArray();
  // Without preferences the modes are left alone, matching the rule in applyRestoredCropRules.
  const bool bitEnabled = !mPreferenceInfo || mPreferenceInfo->getBitEnabled();
  const bool noBacklight = mScannerInfo && mScannerInfo->largeScanFromApplication() == 2;
  // Key by key: a key that is missing or out of range leaves that field as it is, so an older
  // or partial file keeps everything it does hold.
  for (std::size_t i = 0; i < 3; ++i) {
    ImgSrcSetting& r = mImgSrcSetting[i];
    // A record of the wrong kind keeps its current fields but still goes through the limits below,
    // as those depend on the scanner and preferences and not on the entry.
    if (list[i].isDictionary()) {
      const fnd::Dictionary& e = list[i].toDictionary();
      for (const ExtRecordKey& k : kExtRecordKeys) {
        const std::optional<int> value = extLastIntegerIn(e, k.key, k.low, k.high);
        if (!value) continue;
        if (k.field)
          r.*(k.field) = *value;
        else
          r.colorMode[std::string_view(k.key) == "ColorModeC" ? 0 : 1] = *value;
      }
    }
    if (!bitEnabled)
      for (std::int32_t& mode : r.colorMode) mode = extDowngradeColorMode(mode);
    if (noBacklight) r.backlight = 0;
    // The third record is the feeder's.
    r.resolution = std::min(r.resolution, getMaxResolution(i == 2));
  }
}

// Each message switch is independent: a missing key keeps that switch's current value, so a
// partial file neither silences a message nor brings one back.
void Quirel_ExtendMode::setLastSetting_CheckBoxDialogs(const fnd::Dictionary& d) {
  if (const auto v = extLastFlag(d, "ShowBookCorrectMsg")) mBookCorrectMsg = *v;
  if (const auto v = extLastFlag(d, "ShowClearThumbnailMsg")) mClearThumbnailMsg = *v;
  if (const auto v = extLastFlag(d, "ShowLargePicMsg")) mLargePicMsg = *v;
  if (const auto v = extLastFlag(d, "ShowColorBitMsg")) mColorBitMsg = *v;
  if (const auto v = extLastFlag(d, "ShowSaveFavoriteMsg")) mFavoriteMsg = *v;
  if (const auto v = extLastFlag(d, "ShowSaveToneSettingMsg")) mToneSettingMsg = *v;
  if (const auto v = extLastFlag(d, "ShowColorModeAndDataFormatMsg")) mColorModeAndDataFormatMsg = *v;
}

void Quirel_ExtendMode::setLastSetting_Crops(const fnd::Dictionary& d) {
  const fnd::Value* v = d.find("CropList");
  if (!v || !v->isArray()) return;
  for (const fnd::Value& entry : v->toArray()) {
    // At most the frames a user could have drawn.
    if (isCropLimitReached()) break;
    if (!entry.isDictionary()) continue;
    // The crop is created with an empty rectangle first, then filled from its dictionary; its real
    // place is worked out by updateCropRectFromCrop below.
    Quirel_CropInfo* crop = createCropWithView(fnd::Rect());
    if (!crop) break;
    crop->setDictionary(sanitizedCropDictionary(entry.toDictionary()));
    // The selection comes from the dictionary just applied. Focus is handed over only to a crop
    // that is also selected.
    if (crop->isSelected()) {
      crop->setLineStyle(1);
      if (crop->isFocus()) setFocus(crop);
    }
    updateCropRectFromCrop(*crop, false);
    // The named size was deleted since: the frame goes on with a free size.
    if (crop->getOutputSize() != 0 && !getOutputSizeObject(crop->getOutputSize())) changeToFlexible(*crop, true);
    // Comes after the change to a free size, so the limits are checked against the values the
    // frame finally has.
    applyRestoredCropRules(*crop);
    crop->setHidden(true);
  }
}

void Quirel_ExtendMode::setLastSetting_Thumbnails(const fnd::Dictionary& d) {
  const fnd::Value* v = d.find("ThumbnailList");
  if (!v || !v->isArray()) return;
  // Counts accepted entries, not positions in the file, so a skipped entry leaves no gap.
  int count = 0;
  for (const fnd::Value& entry : v->toArray()) {
    if (count == kMaxThumbnails) break;
    if (!entry.isDictionary()) continue;
    const fnd::Dictionary& t = entry.toDictionary();
    // A missing number is accepted; one that is present must lie from 0 to kMaxThumbnails - 1,
    // otherwise the entry is skipped before anything is created.
    const fnd::Value* no = t.find("No");
    if (no && (!no->isInteger() || no->toInteger() < 0 || no->toInteger() >= kMaxThumbnails)) continue;
    createThumbnailFromDictionary(t);
    // Pairs the accepted thumbnail with the crop at the same index: if the first entry is skipped,
    // the second uses crop 0. The check covers a list that is shorter or holds a null there.
    if (count < static_cast<int>(mCropList.size()) && mCropList[static_cast<std::size_t>(count)])
      applyRestoredCropRules(*mCropList[static_cast<std::size_t>(count)]);
    ++count;
  }
  mThumbnailCount = count;
}

void Quirel_ExtendMode::setLastSetting_FloatingDialogs(const fnd::Dictionary& d) {
  // The six floating dialogs through their own state reader; the information panel here.
  setImageDialogStates(d);
  const fnd::Value* v = d.find("InfoDialog");
  if (!mInfoDialog || !v || !v->isDictionary()) return;
  const fnd::Dictionary& e = v->toDictionary();
  // Set before the test below, so the stored flag decides whether the stored frame is used. A
  // panel that was never opened keeps its present frame.
  if (const auto opened = extLastFlag(e, "HasOpend")) mInfoDialog->setHasOpened(*opened);
  kit::Window* w = mInfoDialog->getWindow();
  if (!mInfoDialog->hasOpened() || !w) return;
  // The current frame supplies the fallback for x, width and height.
  fnd::Rect f = w->frame();
  if (const fnd::Value* fv = e.find("Frame"); fv && fv->isDictionary()) {
    const fnd::Dictionary& frame = fv->toDictionary();
    auto number = [&frame](const char* key, double fallback) {
      const fnd::Value* n = frame.find(key);
      return n && n->isNumber() && std::isfinite(n->toReal()) ? n->toReal() : fallback;
    };
    // The size has to be settled first, because the vertical flip and the edge checks below use
    // it.
    f.size.width = std::max(0.0, number("width", f.size.width));
    f.size.height = std::max(0.0, number("height", f.size.height));
    const fnd::Rect screen = mDisplays.getDisplayFrame();
    f.origin.x = number("x", f.origin.x);
    // Turns the stored distance from the top back into a bottom-based origin: 1000 - 500 - 300 =
    // 200. A missing y counts as 0, which puts the panel at the top of the display.
    f.origin.y = screen.size.height - number("y", 0) - f.size.height;
    const fnd::Rect m = mMainWindow ? mMainWindow->getDefaultRect() : fnd::Rect();
    // A panel past the right edge is lined up with the main window's right side. On a display 1920
    // wide, x 1800 with width 400 ends at 2200; with the main window at 300 and 900 wide, x
    // becomes 300 + 900 - 400 = 800. The next check runs afterwards because this result can be
    // negative for a wide panel.
    if (f.origin.x + f.size.width > screen.size.width) f.origin.x = m.origin.x + m.size.width - f.size.width;
    if (f.origin.x < 0) f.origin.x = m.origin.x;
    // Below the bottom edge the panel takes the main window's bottom; above the top edge, the next
    // line matches the two tops.
    if (f.origin.y < 0) f.origin.y = m.origin.y;
    if (f.origin.y + f.size.height > screen.size.height) f.origin.y = m.origin.y + m.size.height - f.size.height;
  }
  w->setFrame(f, false);
}

void Quirel_ExtendMode::setLastSetting_OpenCloseViews(const fnd::Dictionary& d) {
  // Only sections stored open are opened; a missing or odd value leaves its section as it is.
  if (extLastFlag(d, "OpenExposure").value_or(false)) setExposureSettingViewState(true, false);
  if (extLastFlag(d, "OpenScanSetting").value_or(false)) setScanSettingViewState(true, false);
  if (extLastFlag(d, "OpenCalibration").value_or(false)) setCalibrationSettingViewState(true, false);
}
