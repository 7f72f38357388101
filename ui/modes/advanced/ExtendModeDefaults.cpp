/*
 * Builds the advanced mode's default settings from the scanner model's dictionary and writes them
 * into three per-source records and the template crop. The dictionary is first read into one plain
 * struct, with a fallback for each key, and small builders turn that struct into the platen, film
 * and feeder records. The full reset refills all three records, while each per-source reset
 * refills only its own and then hands it to a shared routine for the template. The per-source
 * resets also drop the thumbnails and the crop list, so that the template alone is left to edit.
 */
#include "ui/controls/CTRLS_Preview.h"
#include "ui/model/CropInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace {

// One "DefaultValue" of the model's "ExtendMode" entry. An entry that is missing or no
// dictionary gives `missing`; a dictionary without a numeric "DefaultValue" gives 0; a value
// outside [low, high] reads as missing, so a damaged model file never reaches a table.
int extDefault(const fnd::Dictionary* entry, std::string_view key, int missing, long long low = -2147483647LL,
               long long high = 2147483647LL) {
  // The two fallbacks differ: for "ISUnsharpMask" a missing entry gives 1, but an entry without a
  // numeric "DefaultValue" gives 0.
  if (!entry) return missing;
  const fnd::Value* v = entry->find(key);
  if (!v || !v->isDictionary()) return missing;
  const fnd::Value* d = v->toDictionary().find("DefaultValue");
  if (!d || !d->isNumber()) return 0;
  const long long n = d->toInteger();
  // Compared as long long before the cast, so a huge number cannot wrap into the range. With the
  // limits 25 and 19200, a resolution of 20 comes back as the fallback 300.
  return n >= low && n <= high ? static_cast<int>(n) : missing;
}

// The "Platen", "Film" or "ADF" dictionary of "ISImageAdjustment".
int extAdjustDefault(const fnd::Dictionary* entry, std::string_view source, int missing) {
  if (!entry) return missing;
  const fnd::Value* v = entry->find("ISImageAdjustment");
  if (!v || !v->isDictionary()) return missing;
  // Each source is itself a dictionary with its own "DefaultValue", so the same reader serves one
  // level further down.
  return extDefault(&v->toDictionary(), source, missing);
}

// What the three records and the template take from the entry.
struct ExtDefaults {
  int imageSource, paperSize, colorMode, resolution, autoTone;
  int adjustPlaten, adjustFilm, adjustADF, copyGamma, unsharp, descreen, reduceDust, removeDust, reduceDustFAU;
  int fading, grain, backlight, book;
};

// A null entry is allowed: each read then gives its fallback, such as source 0, colour mode 3,
// resolution 300 and colour adjustment 1 for the platen, 2 for film and 0 for the feeder.
ExtDefaults extReadDefaults(const fnd::Dictionary* e) {
  ExtDefaults d{};
  d.imageSource = extDefault(e, "ImageSource", 0, 0, 6);
  d.paperSize = extDefault(e, "PaperSize", 0);
  d.colorMode = extDefault(e, "ColorMode", 3, 0, 6);
  d.resolution = extDefault(e, "OutputResolution", 300, 25, 19200);
  d.autoTone = extDefault(e, "ISAutoTone", 0);
  d.adjustPlaten = extAdjustDefault(e, "Platen", 1);
  d.adjustFilm = extAdjustDefault(e, "Film", 2);
  d.adjustADF = extAdjustDefault(e, "ADF", 0);
  d.copyGamma = extDefault(e, "ISCopyGamma", -1);  // -1: no entry (platen 0, feeder 2)
  d.unsharp = extDefault(e, "ISUnsharpMask", 1);
  d.descreen = extDefault(e, "ISDescreen", 0);
  d.reduceDust = extDefault(e, "ISReduceDust", 0);
  d.removeDust = extDefault(e, "ISRemoveDust", 0);
  d.reduceDustFAU = extDefault(e, "ISReduceDustForFAU", 0);
  d.fading = extDefault(e, "ISFadingCorrect", 0);
  d.grain = extDefault(e, "ISGrainCorrect", 0);
  d.backlight = extDefault(e, "ISLightCorrect", 0);
  d.book = extDefault(e, "ISBookCorrect", 0);
  return d;
}

Quirel_ExtendMode::ImgSrcSetting extPlatenRecord(const ExtDefaults& d, bool racs2) {
  // Value initialisation zeroes what is not assigned, here removeDust and reduceDustFAU, which
  // only the film record fills.
  Quirel_ExtendMode::ImgSrcSetting r{};
  r.paperSize = d.paperSize;
  r.colorMode[0] = r.colorMode[1] = d.colorMode;
  r.resolution = 300;
  r.colorAdjust = d.adjustPlaten;
  // A model value of 1 gives 1 with RACS2 and 0 without it; the feeder record takes that 1 in both
  // cases.
  r.copyGamma = racs2 && d.copyGamma >= 0 ? d.copyGamma : 0;
  r.unsharpMask = d.unsharp;
  r.descreen = d.descreen;
  r.reduceDust = d.reduceDust;
  r.fading = d.fading;
  r.grain = d.grain;
  r.backlight = d.backlight;
  r.book = d.book;
  return r;
}

// The first colour mode is the caller's choice: the full reset passes the model's mode and the
// film reset passes 3. Copy gamma, descreen, reduceDust and book stay 0.
Quirel_ExtendMode::ImgSrcSetting extFilmRecord(const ExtDefaults& d, int colorMode0) {
  Quirel_ExtendMode::ImgSrcSetting r{};
  r.paperSize = 21;
  r.colorMode[0] = colorMode0;
  r.colorMode[1] = 1;
  r.resolution = 1200;
  r.colorAdjust = d.adjustFilm;
  r.unsharpMask = d.unsharp;
  r.removeDust = d.removeDust;
  r.reduceDustFAU = d.reduceDustFAU;
  r.fading = d.fading;
  r.grain = d.grain;
  r.backlight = d.backlight;
  return r;
}

// Paper size and resolution come from the caller, since the full reset uses 300 and the feeder's
// own reset uses the model's resolution. Fading, backlight, book and the two film dust fields stay
// 0.
Quirel_ExtendMode::ImgSrcSetting extADFRecord(const ExtDefaults& d, bool racs2, int paperSize, int resolution) {
  Quirel_ExtendMode::ImgSrcSetting r{};
  r.paperSize = paperSize;
  r.colorMode[0] = r.colorMode[1] = d.colorMode;
  r.resolution = resolution;
  r.colorAdjust = racs2 ? d.adjustADF : 0;
  r.copyGamma = d.copyGamma >= 0 ? d.copyGamma : 2;
  r.unsharpMask = d.unsharp;
  r.descreen = d.descreen;
  r.reduceDust = d.reduceDust;
  r.grain = d.grain;
  return r;
}

}  // namespace

void Quirel_ExtendMode::setDefaultSetting(const fnd::Dictionary* parameters) {
  // Runs first, because the assignments below replace part of what it resets.
  resetModeStateToDefaults(false);
  mFilmSizeWithoutCaps = 21;

  // Without parameters the model's own entry is used, and if that is null too, the built-in
  // fallbacks apply.
  const fnd::Dictionary* entry = parameters ? parameters : extendModeEntry();
  const ExtDefaults d = extReadDefaults(entry);
  // No scanner info counts as no RACS2.
  const bool racs2 = mScannerInfo && mScannerInfo->useRACS2();
  mImageSource = d.imageSource;
  mFavorite = 0;
  mToneCurve = 0;
  mImgSrcSetting[0] = extPlatenRecord(d, racs2);
  mImgSrcSetting[1] = extFilmRecord(d, d.colorMode);
  mImgSrcSetting[2] = extADFRecord(d, racs2, mUserLocaleUnits.paperSize, 300);

  const ImgSrcSetting& platen = mImgSrcSetting[0];
  const SSizeDouble s = getPaperSizeWH_Pixel96(platen.paperSize);
  if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({s.width, s.height});
  // Made only when missing and otherwise refilled in place, because the adjustment dialogs were
  // given a raw pointer to this object.
  if (!mTemplateCrop) mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  Quirel_CropInfo& t = *mTemplateCrop;
  t.setImageSourceForStandard(0);
  t.setImageSource(mImageSource);
  t.setDestination(0);
  t.setPaperSize(platen.paperSize);
  t.setColorMode(d.colorMode);
  t.setUnit(mUserLocaleUnits.unit);
  t.setInputPoint_Pixel96(0, 0);
  t.setInputSize_Pixel96(s.width, s.height);
  t.setFixesRatio(false);
  t.setRatio(s);
  t.setResolution(d.resolution);
  t.setOutputSize(0);
  t.setOutputSize_Pixel96(s);
  t.setMagnification(100);
  t.setAutoTone(d.autoTone);
  t.setColorAdjust(platen.colorAdjust);
  t.setCopyGamma(platen.copyGamma);
  t.setUnsharpMask(platen.unsharpMask);
  t.setDescreen(platen.descreen);
  t.setReduceDust(platen.reduceDust);
  // Taken from the defaults and not from the platen record, where these two fields are 0.
  t.setRemoveDust(d.removeDust);
  t.setReduceDustFAU(d.reduceDustFAU);
  t.setFadingCorrect(platen.fading);
  t.setGrainCorrect(platen.grain);
  t.setBackLightCorrect(platen.backlight);
  t.setBookCorrect(platen.book);
  t.setAutoDocCorrect(0);
  resetCropExposure(t);
  // The base's reset alone: the dialogs are not told at a full reset.
  Quirel_BaseScanMode::updateCropByResetToneSetting(t, true);
  t.setPreviewStartPoint_Pixel96({0, 0});
  t.setPreviewSize_Pixel96(s);
  t.setVisiblePreviewSize_Pixel96(s);
  t.setRotation(0);
  t.setMirror(false);
  if (t.getBaseCropOfDataPersistence()) t.removeBaseCropOfDataPersistence();
  t.setTempOutputSize(0);
}

// The shared last step of the per-source resets. The caller must already have filled the record,
// because paper size, preview size and image settings are read from it; a source number corrected
// to 0 does not change which record is used.
void Quirel_ExtendMode::resetTemplateForSource(int sourceNumber, bool resetBasicSource, int colorMode,
                                               int resolution, const ImgSrcSetting& record) {
  // A source no record stands for (a damaged settings file) is taken as the platen.
  if (!getImgSrcSettingAtIndex(sourceNumber)) sourceNumber = 0;
  mImageSource = sourceNumber;
  mFavorite = 0;
  mToneCurve = 0;
  const SSizeDouble s = getPaperSizeWH_Pixel96(record.paperSize);
  if (mPreview) mPreview->setVisiblePreviewSize_Pixel96({s.width, s.height});
  if (!mTemplateCrop) mTemplateCrop = std::make_shared<Quirel_CropInfo>();
  Quirel_CropInfo& t = *mTemplateCrop;
  if (resetBasicSource) t.setImageSourceForStandard(0);
  t.setImageSource(sourceNumber);
  t.setColorMode(colorMode);
  t.setPaperSize(record.paperSize);
  t.setInputPoint_Pixel96(0, 0);
  t.setInputSize_Pixel96(s.width, s.height);
  t.setFixesRatio(false);
  t.setRatio(s);
  t.setUnit(mUserLocaleUnits.unit);
  t.setResolution(resolution);
  t.setOutputSize(0);
  t.setTempOutputSize(0);
  t.setDestination(0);
  t.setOutputSize_Pixel96(s);
  t.setMagnification(100);
  // Always 0 here, while the full reset takes the model's "ISAutoTone".
  t.setAutoTone(0);
  if (t.getBaseCropOfDataPersistence()) t.removeBaseCropOfDataPersistence();
  updateImageSettingFromImageSouceSetting(record, t);
  resetCropExposure(t);
  // The mode's own version, which also puts the dialogs back on their first channel selection.
  updateCropByResetToneSetting(t, true);
  t.setRotation(0);
  t.setMirror(false);
  t.setPreviewSize_Pixel96(s);
  t.setVisiblePreviewSize_Pixel96(s);
  t.setPreviewStartPoint_Pixel96({0, 0});
}

void Quirel_ExtendMode::setDefaultSettingAtPlaten() {
  removeThumbnails();
  mCropList.clear();
  const ExtDefaults d = extReadDefaults(extendModeEntry());
  mImgSrcSetting[0] = extPlatenRecord(d, mScannerInfo && mScannerInfo->useRACS2());
  resetTemplateForSource(0, true, d.colorMode, d.resolution, mImgSrcSetting[0]);
}

void Quirel_ExtendMode::setDefaultSettingAtFilmWithResetColorFilm(bool resetColorFilm, bool resetHighQualityMode) {
  // Read before anything is reset, since the film source in use decides both the source and the
  // colour mode below.
  int source = mTemplateCrop ? mTemplateCrop->getImageSource() : mImageSource;
  // Source 3 becomes 1 and 4 becomes 2; other numbers pass unchanged.
  if (resetColorFilm && (source == 3 || source == 4)) source -= 2;
  removeThumbnails();
  mCropList.clear();
  const ExtDefaults d = extReadDefaults(extendModeEntry());
  mImgSrcSetting[1] = extFilmRecord(d, 3);
  mUseCapsFilmSize = true;
  mFilmSizeWithoutCaps = 21;
  if (resetHighQualityMode) mHighQualityMode = false;
  // Tests the source after the step above: 3 kept as 3 gives colour mode 1, but 3 turned into 1
  // gives colour mode 3.
  resetTemplateForSource(source, false, source == 3 || source == 4 ? 1 : 3, 1200, mImgSrcSetting[1]);
}

void Quirel_ExtendMode::setDefaultSettingAtADF() {
  const int source = mTemplateCrop ? mTemplateCrop->getImageSource() : mImageSource;
  removeThumbnails();
  mCropList.clear();
  const ExtDefaults d = extReadDefaults(extendModeEntry());
  const bool racs2 = mScannerInfo && mScannerInfo->useRACS2();
  // Unlike the full reset, the record gets the model's resolution, the same value the template
  // receives below.
  mImgSrcSetting[2] = extADFRecord(d, racs2, mUserLocaleUnits.paperSize, d.resolution);
  mADFDirection = 0;
  mADFBinding = 0;
  resetTemplateForSource(source, false, d.colorMode, d.resolution, mImgSrcSetting[2]);
}
