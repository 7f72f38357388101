/*
 * Resets the basic mode's state and converts it to and from a dictionary. The platen, film and
 * feeder resets each read their defaults from one entry of the parameter dictionary, fill a
 * SourceReset and pass it to a shared routine that writes the template frame; the general default
 * writes the template itself. Saving collects mode fields, template, thumbnails and frames under
 * string keys. Restoring checks each value's type and range, and must set the scan mode before the
 * lists, because the mode decides which list is read and how many frames fit.
 */
#include <algorithm>
#include <cmath>

#include "ui/controls/CTRLS_ImageSourcePopup.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/OutputSize.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/basic/StandardMode.h"

namespace {

// Readers of a stored last setting. Any number reads as a number and as a flag (a 1 written by
// hand for <true/> is YES, a real is cut to its integer); anything else, or a value out of
// range, reads as missing, so a hand-edited or damaged file never indexes past a table.
std::optional<long long> stdLastInteger(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  if (!v || !v->isNumber()) return std::nullopt;
  if (v->isReal()) {
    const double r = v->toReal();
    // Only reals are bounded here. A stored integer passes at any size, and stdLastIntegerIn
    // narrows it to int after its own range check.
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  }
  return v->toInteger();
}

// Compares as long long before the cast, so a number too big for an int cannot wrap into the
// range. A value outside the range is not moved to the nearest bound: with 0 to 3 and missing 0, a
// stored 3 gives 3 but a stored 4 gives 0.
int stdLastIntegerIn(const fnd::Dictionary& d, std::string_view key, long long low, long long high, int missing) {
  const std::optional<long long> v = stdLastInteger(d, key);
  return v && *v >= low && *v <= high ? static_cast<int>(*v) : missing;
}

// Keeps "not stored" apart from "stored as NO", which lets FilmThumbnail fall back to another key
// only when it is absent.
std::optional<bool> stdLastFlag(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  if (!v || !v->isNumber()) return std::nullopt;
  return v->toBool();
}

bool stdLastBool(const fnd::Dictionary& d, std::string_view key, bool missing) {
  return stdLastFlag(d, key).value_or(missing);
}

// Half a size counts as no size: both sides must be present and numeric, otherwise the caller's
// fallback applies to the pair.
std::optional<SSizeDouble> stdLastSize(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  if (!v || !v->isDictionary()) return std::nullopt;
  const fnd::Dictionary& size = v->toDictionary();
  const fnd::Value* w = size.find("width");
  const fnd::Value* h = size.find("height");
  if (!w || !h || !w->isNumber() || !h->isNumber()) return std::nullopt;
  return SSizeDouble{w->toReal(), h->toReal()};
}

// Turns a yes/no default into the level the frame stores: true gives the caller's "on" value (3
// for the dust, fading, backlight and book corrections, 1 for the document correction), while
// false or a malformed item gives 0.
int stdCorrectionDefault(const fnd::Dictionary& entry, std::string_view key, int on) {
  const fnd::Value* v = entry.find(key);
  if (!v || !v->isDictionary()) return 0;
  return v->toDictionary().boolean("DefaultValue") ? on : 0;
}

// The upper bound is inclusive, so callers pass the last valid index, not the count. Anything
// outside becomes 0, the first choice.
int stdMenuDefault(const fnd::Dictionary& entry, std::string_view key, int high) {
  const fnd::Value* v = entry.find(key);
  if (!v || !v->isDictionary()) return 0;
  const long long value = v->toDictionary().integer("DefaultValue");
  return value >= 0 && value <= high ? static_cast<int>(value) : 0;
}

}  // namespace

// The result points into mUimParameterDic and is not a copy, so use it before that dictionary
// changes or goes away. Null means no usable entry, which readSourceDefaults accepts.
const fnd::Dictionary* Quirel_StandardMode::standardModeEntry() const {
  if (!mUimParameterDic) return nullptr;
  const fnd::Value* v = mUimParameterDic->find(kLastSettingKey);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

// hasEntry lets callers tell a missing entry from one whose defaults happen to be 0. The platen
// reset picks another colour mode and colour adjustment on that difference, and the general
// default another unit and resolution.
Quirel_StandardMode::SourceDefaults Quirel_StandardMode::readSourceDefaults(const fnd::Dictionary* entry) const {
  SourceDefaults out;
  if (!entry) return out;
  out.hasEntry = true;
  out.imageSource = stdMenuDefault(*entry, "ImageSource", kImageSourceCount - 1);
  out.destination = stdMenuDefault(*entry, "Destination", 2);
  out.removeDust = stdCorrectionDefault(*entry, "ISRemoveDust", 3);
  out.reduceDustFAU = stdCorrectionDefault(*entry, "ISReduceDustForFAU", 3);
  out.fading = stdCorrectionDefault(*entry, "ISFadingCorrect", 3);
  out.backlight = stdCorrectionDefault(*entry, "ISLightCorrect", 3);
  out.book = stdCorrectionDefault(*entry, "ISBookCorrect", 3);
  out.autoDocCorrect = stdCorrectionDefault(*entry, "ISAutoDocCorrect", 1);
  return out;
}

// A passed dictionary replaces the stored entry completely; the two are not merged. An existing
// template object is rewritten in place, so holders of the shared pointer see the new values.
void Quirel_StandardMode::setDefaultSetting(const fnd::Dictionary* parameters) {
  // Read before the mode state is reset, so the template later receives the gamma value as it
  // stood on entry.
  const int g = copyGammaValue();
  resetModeStateToDefaults(true);

  const fnd::Dictionary* entry = parameters ? parameters : standardModeEntry();
  const SourceDefaults def = readSourceDefaults(entry);
  const int s = def.imageSource;
  const int d = def.destination;
  // An entry with destination 1 brings unit 2 and resolution 150; an entry with destination 0 or 2
  // gives the locale's unit and 300.
  const int u = def.hasEntry && d == 1 ? 2 : mUserLocaleUnits.unit;
  const int r = def.hasEntry && d == 1 ? 150 : 300;
  if (entry) {
    // Only a real boolean is taken here; a stored 1 leaves the flag as the reset set it, unlike
    // the last-setting readers above.
    const fnd::Value* all = entry->find("SelectAllThumbnail");
    if (all && all->isBool()) mSelectAllThumbnail = all->toBool();
  }
  mImageSource = s;
  mDestination = d;

  const SSizeDouble wh = getPaperSizeWH_Pixel96(0);
  if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({wh.width, wh.height});
  if (!mTemplateCrop) mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  Quirel_CropInfo& t = *mTemplateCrop;
  // Has to come before the setters below, so that their values win over whatever the source update
  // writes to the same fields.
  updateCropByImageSource(s, t, false, true);
  t.setDestination(d);
  t.setUnit(u);
  t.setInputPoint_Pixel96(0, 0);
  t.setInputSize_Pixel96(wh.width, wh.height);
  t.setFixesRatio(false);
  t.setRatio(wh);
  t.setResolution(r);
  t.setOutputSize(0);
  t.setOutputSize_Pixel96(wh);
  t.setMagnification(100);
  t.setAutoTone(0);
  t.setColorAdjust(convColorAdjustFromImageSource(s));
  t.setCopyGamma(g);
  t.setUnsharpMask(1);
  t.setDescreen(0);
  t.setReduceDust(0);
  t.setRemoveDust(0);
  t.setReduceDustFAU(0);
  t.setFadingCorrect(def.fading);
  t.setGrainCorrect(0);
  t.setBackLightCorrect(def.backlight);
  t.setBookCorrect(def.book);
  t.setAutoDocCorrect(def.autoDocCorrect);
  resetCropExposure(t);
  // The tone values (balance, brightness, histogram, curve, threshold) back to their start.
  updateCropByResetToneSetting(t, true);
  t.setPreviewSize_Pixel96(wh);
  t.setVisiblePreviewSize_Pixel96(wh);
  t.setPreviewStartPoint_Pixel96({0, 0});
  t.setRotation(0);
  t.setMirror(false);
  if (t.getBaseCropOfDataPersistence()) t.removeBaseCropOfDataPersistence();
  t.setTempOutputSize(0);

  mDisplayArray.reset();
  mPrintArray.reset();
  mOcrArray.reset();

  // Slot 0 belongs to the non-film sources and slot 1 to film, the same index
  // rememberSourceSetting uses. The dust defaults go only into the film slot, since the template
  // was just given 0 for both, and film gets no book or document correction.
  mImgSrcSetting[0] = {0, 0, def.fading, def.backlight, def.book, def.autoDocCorrect};
  mImgSrcSetting[1] = {def.removeDust, def.reduceDustFAU, def.fading, def.backlight, 0, 0};
}

// Common end of the platen, film and feeder resets. It writes the source, the destination and the
// template but leaves mScanMode, thumbnails and frames alone, so the callers empty those lists
// first. Each caller zero-initialises the struct, so a field it does not set arrives as 0, which
// turns that correction off.
void Quirel_StandardMode::applySourceReset(const SourceReset& v) {
  const SSizeDouble wh = getPaperSizeWH_Pixel96(v.paperSize);
  if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({wh.width, wh.height});
  if (!mTemplateCrop) mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  Quirel_CropInfo& t = *mTemplateCrop;
  mImageSource = v.imageSource;
  mDestination = v.destination;
  t.setImageSourceForStandard(v.imageSource);
  t.setImageSource(v.sourceNumber);
  t.setColorMode(v.colorMode);
  t.setPaperSize(v.paperSize);
  t.setInputPoint_Pixel96(0, 0);
  t.setInputSize_Pixel96(wh.width, wh.height);
  t.setFixesRatio(false);
  t.setRatio(wh);
  // Destination 1 takes unit 2 in place of the user's own unit. The resolution comes from the
  // caller, because film does not follow the destination there.
  t.setUnit(v.destination == 1 ? 2 : mUserLocaleUnits.unit);
  t.setResolution(v.resolution);
  t.setOutputSize(0);
  t.setTempOutputSize(0);
  t.setDestination(v.destination);
  t.setOutputSize_Pixel96(wh);
  t.setMagnification(100);
  t.setAutoTone(0);
  t.removeBaseCropOfDataPersistence();
  t.setColorAdjust(v.colorAdjust);
  t.setCopyGamma(copyGammaValue());
  t.setUnsharpMask(1);
  t.setDescreen(v.descreen);
  t.setReduceDust(0);
  t.setReduceDustFAU(v.reduceDustFAU);
  t.setRemoveDust(v.removeDust);
  t.setFadingCorrect(v.fading);
  t.setGrainCorrect(0);
  t.setBackLightCorrect(v.backlight);
  t.setBookCorrect(v.book);
  t.setAutoDocCorrect(v.autoDocCorrect);
  resetCropExposure(t);
  updateCropByResetToneSetting(t, true);
  t.setRotation(0);
  t.setMirror(false);
  t.setPreviewSize_Pixel96(wh);
  t.setVisiblePreviewSize_Pixel96(wh);
  t.setPreviewStartPoint_Pixel96({0, 0});
}

void Quirel_StandardMode::setDefaultSettingAtPlaten() {
  removeThumbnails();
  mCropList.clear();
  const SourceDefaults def = readSourceDefaults(standardModeEntry());
  const int s = def.imageSource;
  const int d = def.destination;
  SourceReset v{};
  v.imageSource = s;
  v.sourceNumber = 0;
  // Without an entry the mode is 3. With one, source 2 gives 0, sources 3 and 12 give 1, and the
  // others give 3.
  v.colorMode = !def.hasEntry ? 3 : s == 2 ? 0 : (s == 3 || s == 12) ? 1 : 3;
  v.paperSize = 0;
  v.destination = d;
  v.resolution = d == 1 ? 150 : 300;
  v.colorAdjust = def.hasEntry ? convColorAdjustFromImageSource(s) : 2;
  v.descreen = s == 1 ? 1 : 0;
  v.fading = def.fading;
  v.backlight = def.backlight;
  v.book = def.book;
  v.autoDocCorrect = def.autoDocCorrect;
  applySourceReset(v);
  // Refreshes the remembered platen boxes along with the template, so values from before the reset
  // do not linger in the slot.
  mImgSrcSetting[0] = {0, 0, def.fading, def.backlight, def.book, def.autoDocCorrect};
}

// Stays on the film source the template already has and ignores the entry's default source; only
// destination and corrections come from the entry. Paper size 21 and resolution 1200 are fixed,
// even for destination 1.
void Quirel_StandardMode::setDefaultSettingAtFilm() {
  removeThumbnails();
  mCropList.clear();
  const SourceDefaults def = readSourceDefaults(standardModeEntry());
  const int s = mTemplateCrop ? mTemplateCrop->getImageSourceForStandard() : 0;
  SourceReset v{};
  v.imageSource = s;
  v.sourceNumber = mTemplateCrop ? mTemplateCrop->getImageSource() : 0;
  v.colorMode = 3;
  v.paperSize = 21;
  v.destination = def.destination;
  v.resolution = 1200;
  v.colorAdjust = convColorAdjustFromImageSource(s);
  v.removeDust = def.removeDust;
  v.reduceDustFAU = def.reduceDustFAU;
  v.fading = def.fading;
  v.backlight = def.backlight;
  applySourceReset(v);
  mImgSrcSetting[1] = {def.removeDust, def.reduceDustFAU, def.fading, def.backlight, 0, 0};
  mUseCapsFilmSize = true;
}

// Returns to the first source of the current feeder pair with the locale's paper size. Fading,
// backlight and book corrections stay at the struct's 0; only the document correction follows the
// entry.
void Quirel_StandardMode::setDefaultSettingAtADF() {
  removeThumbnails();
  mCropList.clear();
  const SourceDefaults def = readSourceDefaults(standardModeEntry());
  const int t = mTemplateCrop ? mTemplateCrop->getImageSourceForStandard() : 0;
  const int current = mTemplateCrop ? mTemplateCrop->getImageSource() : 0;
  SourceReset v{};
  // Sources 6 to 11 form pairs, and the odd member falls back to the even one. For example 9
  // becomes 8 with source number 5, and 11 becomes 10 with source number 6; a value outside the
  // pairs keeps both of its numbers.
  v.imageSource = (t == 6 || t == 7) ? 6 : (t == 8 || t == 9) ? 8 : (t == 10 || t == 11) ? 10 : t;
  v.sourceNumber = (t >= 6 && t <= 9) ? 5 : (t == 10 || t == 11) ? 6 : current;
  v.colorMode = 3;
  v.paperSize = mUserLocaleUnits.paperSize;
  v.destination = def.destination;
  v.resolution = def.destination == 1 ? 150 : 300;
  v.colorAdjust = 0;
  v.autoDocCorrect = def.autoDocCorrect;
  applySourceReset(v);
  mADFDirection = 0;
  mADFBinding = 0;
}

fnd::Dictionary Quirel_StandardMode::getLastSetting() const {
  fnd::Dictionary d;
  d.set("ImageSource", mImageSource);
  d.set("Destination", mDestination);
  // The scan mode is stored as flags: 2 and 3 are film, 1 and 3 show thumbnails, 4 is the feeder
  // and 0 is the plain platen. setLastSetting rebuilds the number from flags.
  d.set("FilmMode", mScanMode == 2 || mScanMode == 3);
  d.set("ThumbnailMode", mScanMode == 1 || mScanMode == 3);
  d.set("PlatenThumbnail", mPlatenThumbnail);
  d.set("FilmThumbnail", mFilmThumbnail);
  d.set("HasPreview", mHasPreview);
  d.set("HasNonThumPreview", mHasNonThumPreview);
  d.set("HasThumPreview", mEnableThumbnailBtn);
  d.set("Rotation", mRotation);
  d.set("Mirror", mMirror);
  d.set("ZoomScan", mZoomScan ? 1 : 0);
  d.set("ADF", isADFMode());
  d.set("ADFDirection", mADFDirection);
  d.set("ADFBinding", mADFBinding);
  d.set("PreviewDataSize", lastSettingSize(mPreviewDataSize));
  d.set("FilmSizeAuto", mUseCapsFilmSize);
  writeLastNoticesAndPreviewSize(d);
  if (mTemplateCrop) d.set("Template", mTemplateCrop->getDictionary());
  // Thumbnails are saved only while a thumbnail mode is on. Frames are saved in any mode, though a
  // restore into a thumbnail mode does not read them.
  const bool thumbnails = mScanMode == 1 || mScanMode == 3;
  if (thumbnails && !mThumbnailList.empty()) {
    fnd::Array list;
    for (const auto& t : mThumbnailList) list.push_back(t->getDictionary());
    d.set("ThumbnailList", std::move(list));
  }
  if (!mCropList.empty()) {
    fnd::Array list;
    for (const auto& c : mCropList) list.push_back(c->getDictionary());
    d.set("CropList", std::move(list));
  }
  return d;
}

// Depends on mScanMode, so a restore must set the mode first. Film allows 30 frames; otherwise the
// limit is 12 or 10, and 10 when there is no scanner info.
int Quirel_StandardMode::restoredCropLimit() const {
  if (mScanMode == 2 || mScanMode == 3) return 30;
  return mScannerInfo && mScannerInfo->isVer1500Later() ? 12 : 10;
}

// Damaged entries are skipped without using up a place, so good ones after them still load. A
// missing "No" is accepted, but one that is present must be an integer from 0 to kMaxThumbnails -
// 1.
void Quirel_StandardMode::restoreThumbnails(const fnd::Array& thumbnails) {
  int count = 0;
  for (const fnd::Value& v : thumbnails) {
    if (count == kMaxThumbnails) break;
    if (!v.isDictionary()) continue;
    const fnd::Dictionary& t = v.toDictionary();
    const fnd::Value* no = t.find("No");
    if (no && (!no->isInteger() || no->toInteger() < 0 || no->toInteger() >= kMaxThumbnails)) continue;
    createThumbnailFromDictionary(t);
    ++count;
  }
  mThumbnailCount = count;
}

void Quirel_StandardMode::restoreCrops(const fnd::Array& crops) {
  const int limit = restoredCropLimit();
  for (const fnd::Value& v : crops) {
    // Measured on the whole list, so frames that were there before the restore use up the limit
    // too.
    if (static_cast<int>(mCropList.size()) >= limit) break;
    if (!v.isDictionary()) continue;
    Quirel_CropInfo* crop = createCropWithView(fnd::Rect());
    if (!crop) break;
    crop->setDictionary(v.toDictionary());
    // The focus flag counts only on a selected frame; a stored focus without selection is ignored.
    if (crop->isSelected()) {
      crop->setLineStyle(1);
      if (crop->isFocus()) setFocus(crop);
    }
    updateCropRectFromCrop(*crop, false);
    if (const int n = crop->getOutputSize(); n != 0) {
      // The named size is gone or has no usable side: the frame keeps its area as a free size.
      const std::shared_ptr<Quirel_OutputSize> named = getOutputSizeObject(n);
      if (!named || !namedSizeInPreviewPixels(*named, 300)) changeToFlexible(*crop, true);
    }
    crop->setHidden(true);
  }
}

// A missing or invalid source is checked as 0, the value a restore would use. A setting saved with
// the feeder on fits only if scanner info exists and reports one.
bool Quirel_StandardMode::fitsLastSetting(const fnd::Dictionary& d) const {
  // A menu without items offers nothing to check against.
  if (!mImageSourcePopup || mImageSourcePopup->getPopupBT()->numberOfItems() == 0) return true;
  const int source = stdLastIntegerIn(d, "ImageSource", 0, kImageSourceCount - 1, 0);
  if (!mImageSourcePopup->isExistAtRepresentedNumber(source)) return false;
  return !stdLastBool(d, "ADF", false) || (mScannerInfo && mScannerInfo->isADF());
}

void Quirel_StandardMode::setLastSetting(const fnd::Dictionary& d) {
  mImageSource = stdLastIntegerIn(d, "ImageSource", 0, kImageSourceCount - 1, 0);
  // Only the three destinations the pop-up offers: any other would select nothing in it.
  mDestination = stdLastIntegerIn(d, "Destination", 0, 2, 0);
  const bool film = stdLastBool(d, "FilmMode", false);
  const bool adf = stdLastBool(d, "ADF", false);
  const bool platenThumbnail = stdLastBool(d, "PlatenThumbnail", false);
  // ThumbnailMode is consulted only when FilmThumbnail is absent; a stored NO stands.
  const bool filmThumbnail = stdLastFlag(d, "FilmThumbnail").value_or(stdLastBool(d, "ThumbnailMode", false));
  // Film outranks the feeder, and the feeder outranks platen thumbnails. With FilmMode and ADF
  // both YES and filmThumbnail false, the result is 2.
  mScanMode = film ? (filmThumbnail ? 3 : 2) : adf ? 4 : platenThumbnail ? 1 : 0;
  mPlatenThumbnail = platenThumbnail;
  mFilmThumbnail = filmThumbnail;
  mHasPreview = stdLastBool(d, "HasPreview", false);
  mHasNonThumPreview = stdLastBool(d, "HasNonThumPreview", false);
  mEnableThumbnailBtn = stdLastBool(d, "HasThumPreview", false);
  mRotation = stdLastIntegerIn(d, "Rotation", 0, 3, 0);
  mMirror = stdLastBool(d, "Mirror", false);
  mZoomScan = stdLastBool(d, "ZoomScan", false);
  mADFDirection = stdLastIntegerIn(d, "ADFDirection", 0, 0x7fffffff, 0);
  mADFBinding = stdLastIntegerIn(d, "ADFBinding", 0, 0x7fffffff, 0);
  mPreviewDataSize = stdLastSize(d, "PreviewDataSize").value_or(SSizeDouble{0, 0});
  mUseCapsFilmSize = stdLastBool(d, "FilmSizeAuto", true);
  // A notice flag missing from the file reads NO: the notice stays off.
  mBookCorrectMsg = stdLastBool(d, "ShowBookCorrectMsg", false);
  mClearThumbnailMsg = stdLastBool(d, "ShowClearThumbnailMsg", false);
  mLargePicMsg = stdLastBool(d, "ShowLargePicMsg", false);
  mColorBitMsg = stdLastBool(d, "ShowColorBitMsg", false);
  mFavoriteMsg = stdLastBool(d, "ShowSaveFavoriteMsg", false);
  mToneSettingMsg = stdLastBool(d, "ShowSaveToneSettingMsg", false);
  // Unlike the other notices, a missing key leaves this one as it is.
  mColorModeAndDataFormatMsg = stdLastBool(d, "ShowColorModeAndDataFormatMsg", mColorModeAndDataFormatMsg);

  if (const fnd::Value* t = d.find("Template"); t && t->isDictionary()) {
    if (mTemplateCrop) {
      mTemplateCrop->setDictionary(t->toDictionary());
    } else {
      mTemplateCrop = std::make_shared<Quirel_CropInfo>(t->toDictionary());
    }
  }
  // Relies on the mode set above, as does the frame limit inside restoreCrops. Only the list that
  // belongs to the mode is read.
  if (mScanMode == 1 || mScanMode == 3) {
    if (const fnd::Value* list = d.find("ThumbnailList"); list && list->isArray()) restoreThumbnails(list->toArray());
  } else if (const fnd::Value* list = d.find("CropList"); list && list->isArray()) {
    restoreCrops(list->toArray());
  }

  // The pixel size is preferred. Without it, PreviewSize is taken as centimetres and converted at
  // the platen resolution; with neither, the conversion starts from 0 by 0.
  std::optional<SSizeDouble> visible = stdLastSize(d, "VisiblePreviewSize");
  if (!visible) {
    const SSizeDouble cm = stdLastSize(d, "PreviewSize").value_or(SSizeDouble{0, 0});
    visible = SSizeDouble{cmToPixel(cm.width, mPlatenResolution), cmToPixel(cm.height, mPlatenResolution)};
  }
  if (mPreview) {
    mPreview->setVisiblePreviewSize_Pixel96({visible->width, visible->height});
    updatePreview();
  }
}
