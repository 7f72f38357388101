/*
 * Builds up what the program knows about one scanner in layers, each later layer overriding the
 * earlier one. Construction sets defaults and lays the model's dictionary over them;
 * setInitSettingData then narrows or fills in values from the opened device's description, and
 * setTWAINRequest applies what the calling application asked for. The layers write the same
 * fields, so a later call replaces an earlier value and nothing remembers the one before. Absent
 * keys generally leave a field as it was, which is why the defaults have to be in place first. The
 * static resolution helpers touch no object state, so they also serve callers that hold only a
 * dictionary or two numbers.
 */
#include "ui/model/UIScannerInfo.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/Bundle.h"

namespace {

// A missing key leaves the field untouched rather than clearing it, so the caller must have given
// the field its default beforehand. The integer and real readers below keep the same rule.
void readScannerFlag(const fnd::Dictionary& d, std::string_view key, bool& field) {
  if (const fnd::Value* v = d.find(key)) field = v->toBool();
}

void readScannerInt(const fnd::Dictionary& d, std::string_view key, int& field) {
  if (const fnd::Value* v = d.find(key)) field = v->toInt();
}

void readDouble(const fnd::Dictionary& d, std::string_view key, double& field) {
  if (const fnd::Value* v = d.find(key)) field = v->toReal();
}

// One limit set of "MaxScanSize": each key only when present.
void readLimits(const fnd::Dictionary& maxScanSize, std::string_view kind, double& dataSize, int& width,
                int& height) {
  const fnd::Value* set = maxScanSize.find(kind);
  // Without this set the three fields keep their values, so a model may list only the limits that
  // differ from the defaults.
  if (!set) return;
  const fnd::Dictionary& d = set->toDictionary();
  readDouble(d, "DataSize", dataSize);
  readScannerInt(d, "Width", width);
  readScannerInt(d, "Height", height);
}

}  // namespace

// Defaults alone: no model dictionary is read and no resources bundle is looked up.
Quirel_UIScannerInfo::Quirel_UIScannerInfo() { initData(); }

Quirel_UIScannerInfo::Quirel_UIScannerInfo(const fnd::Dictionary& scannerInfo) {
  // Has to come before readDictionary, which writes only the fields whose keys are present and
  // takes two of its fallbacks from fields set here.
  initData();
  readDictionary(scannerInfo);
  const std::string bundle = fnd::Bundle::main().pathForResource("quirel_r14", "bundle", "pictures");
  // An empty path means no bundle was found; the member then keeps its initial value.
  if (!bundle.empty()) mResourcesBundlePath = bundle;
}

// Sets the values that stand when the model's dictionary is silent. A new field that is read only
// when its key is present needs its default here.
void Quirel_UIScannerInfo::initData() {
  mVer310 = false;
  mVer1200Later = true;
  mVer1300Later = false;
  mVer1400Later = false;
  mVer1500Later = false;
  mVer1600Later = false;
  mVer1700Later = false;
  mVer1800Later = false;
  mVer1900Later = false;
  // mVer1910Later keeps its value: only the "ScannerInfo" entry sets it.
  mTrivoVer100Later = false;
  mCIS = true;
  mCCD = false;
  mMFP = false;
  mSFS = true;
  mFAU = false;
  mOneFrameFAU = false;
  mMountRotation90 = true;
  mAllFrameCheckIfOneFrame = false;
  mAllFrameSelectIfOneFrame = false;
  mADF = false;
  mTwoSidedADF = false;
  mRevisedADFOrientation = false;
  mAutoTone = true;
  mColorAdjust = false;
  mCopyGamma = false;
  mUnsharp = true;
  mDescreen = true;
  mReduceDust = true;
  mReduceDustForFAU = false;
  mVEXA = false;
  mFadingCorrect = true;
  mGrainCorrect = true;
  mBackLightCorrect = true;
  mBookCorrect = true;
  mAutoDocCorrect = false;
  mAutoPhotoCorrect = false;
  mRecommendedImageProc = false;
  mUseRACS2 = false;
  mHighQualityMode = false;
  mColorBalance = true;
  mColorPattern = false;
  mThresholdValue = 72;
  mBitEnabled = false;
  mEnableLargeScan = false;
  mColorDocument = true;
  mCloseSelect = true;
  mADF_OrderRejection = false;
  mIndexLayout = false;
  mADF_HighSpeed = false;
  mEnergySaveMode = false;
  mAutoPowerSetting = false;
  mQuietMode = false;
  mQuietModeSettingType = 0;
  mCalibration = false;
  mAlwaysCalibration = false;
  mManualCalibration = true;
  mPlatenCalibration = false;
  mFilmCalibration = false;
  mScannerTest = true;
  mAlwaysAutoTone = true;
  mDefaultAtStartUpPreview = 1;
  mMaxScanDataSize_24 = 0;
  mMaxScanWidth_24 = 21000;
  mMaxScanHeight_24 = 30000;
  mMaxScanDataSize_48 = 0;
  mMaxScanWidth_48 = 10000;
  mMaxScanHeight_48 = 30000;
  mMaxScanDataSize_L = 0;
  mMaxScanWidth_L = 0;
  mMaxScanHeight_L = 0;
  mMaxThumbnailDataSize_Color = 0;
  mMaxThumbnailDataSize_Gray = 0;
  mMaxThumbnailDataSize_BW = 0;
  mPlatenThumbnail = false;
  mFilmThumbnail = true;
  mDefaultPlatenThumbnail = false;
  mDefaultFilmThumbnail = true;
  mPlatenPreviewResolution = 75;
  mPlatenAutoCropResolution = 75;
  mMaxResolution = 0;
  mSupportPortType = 0;
  mConnetctedPortType = 0;
  mMultiPagePDFFromApplication = false;
  mLargeScanFromApplication = 0;
  mDataFormatFromApplication = 0;
  mWindowMinSize = fnd::Size{850, 638};
  mImageDocumentTypeToSM = false;
  mPreviewDataMemFree = false;
  mRoundDownOutputSizeDialog = false;
  mLargeScanWarning = true;
}

// Lays the model's dictionary over the current values. The order matters in one place: the
// calibration button fallbacks use mManualCalibration and mFAU, so "ManualCalibration" and "FAU"
// must be read before them.
void Quirel_UIScannerInfo::readDictionary(const fnd::Dictionary& d) {
  readScannerFlag(d, "CIS", mCIS);
  readScannerFlag(d, "CCD", mCCD);
  readScannerFlag(d, "MFP", mMFP);
  readScannerFlag(d, "SFS", mSFS);
  readScannerFlag(d, "FAU", mFAU);
  readScannerFlag(d, "OneFrameFAU", mOneFrameFAU);
  readScannerFlag(d, "ADF", mADF);
  readScannerFlag(d, "TwoSidedADF", mTwoSidedADF);
  readScannerFlag(d, "PlatenThumbnail", mPlatenThumbnail);
  readScannerFlag(d, "FilmThumbnail", mFilmThumbnail);
  readScannerFlag(d, "AutoTone", mAutoTone);
  readScannerFlag(d, "ImageAdjustment", mColorAdjust);
  readScannerFlag(d, "CopyGamma", mCopyGamma);
  readScannerFlag(d, "Unsharp", mUnsharp);
  readScannerFlag(d, "Descreen", mDescreen);
  readScannerFlag(d, "ReduceDust", mReduceDust);
  readScannerFlag(d, "ReduceDustForFAU", mReduceDustForFAU);
  readScannerFlag(d, "VEXA", mVEXA);
  readScannerFlag(d, "FadingCorrect", mFadingCorrect);
  readScannerFlag(d, "GrainCorrect", mGrainCorrect);
  readScannerFlag(d, "BackLightCorrect", mBackLightCorrect);
  readScannerFlag(d, "BookCorrect", mBookCorrect);
  readScannerFlag(d, "AutoDocCorrect", mAutoDocCorrect);
  readScannerFlag(d, "AutoPhotoCorrect", mAutoPhotoCorrect);
  readScannerFlag(d, "RecommendedImageProc", mRecommendedImageProc);
  readScannerFlag(d, "RACS2", mUseRACS2);
  readScannerFlag(d, "HighQualityMode", mHighQualityMode);
  readScannerFlag(d, "Calibration", mCalibration);
  readScannerFlag(d, "ManualCalibration", mManualCalibration);
  readScannerFlag(d, "AlwaysCalibration", mAlwaysCalibration);
  readScannerFlag(d, "ColorBalance", mColorBalance);
  readScannerFlag(d, "ColorPattern", mColorPattern);
  readScannerInt(d, "ThresholdValue", mThresholdValue);
  readScannerFlag(d, "EnergySaveMode", mEnergySaveMode);
  readScannerFlag(d, "AutoPowerSetting", mAutoPowerSetting);
  readScannerFlag(d, "QuietMode", mQuietMode);
  readScannerInt(d, "QuietModeSettingType", mQuietModeSettingType);
  readScannerFlag(d, "BitEnabled", mBitEnabled);
  readScannerFlag(d, "EnableLargeScan", mEnableLargeScan);
  readScannerFlag(d, "ColorDocument", mColorDocument);
  readScannerFlag(d, "IndexLayout", mIndexLayout);
  readScannerFlag(d, "CloseSelect", mCloseSelect);
  readScannerFlag(d, "ADFSetting_HighSpeed", mADF_HighSpeed);
  readScannerFlag(d, "ADFSetting_OrderRejection", mADF_OrderRejection);
  // Models without calibration-button keys show the buttons their calibration kinds allow.
  if (d.contains("PlatenCalbBottun")) {
    mPlatenCalibration = d.boolean("PlatenCalbBottun");
  } else {
    // Uses the value just read, or the default of true, so a model naming neither key shows the
    // platen button.
    mPlatenCalibration = mManualCalibration;
  }
  if (d.contains("FilmCalbBottun")) {
    mFilmCalibration = d.boolean("FilmCalbBottun");
  } else {
    // The film button also needs mFAU: with manual calibration on and "FAU" absent, the platen
    // button shows and the film button does not.
    mFilmCalibration = mManualCalibration && mFAU;
  }
  readScannerFlag(d, "ScannerTest", mScannerTest);
  // Unlike the other fields, a missing name is cleared to empty instead of being kept.
  mScannerName = d.contains("ScannerName") ? d.string("ScannerName") : std::string();
  readScannerFlag(d, "AlwaysAutoTone", mAlwaysAutoTone);
  readScannerInt(d, "StartUpPreview", mDefaultAtStartUpPreview);
  // The round trip through float gives the nearest single-precision number: 850 stays exact, while
  // 850.1 becomes 850.0999755859375. Comparisons with the unrounded double would therefore differ.
  if (const fnd::Value* size = d.find("WindowMinSize")) {
    // Stored as single-precision numbers.
    mWindowMinSize.width = static_cast<double>(static_cast<float>((*size)["Width"].toReal()));
    mWindowMinSize.height = static_cast<double>(static_cast<float>((*size)["Height"].toReal()));
  }
  readScannerFlag(d, "Ver310", mVer310);
  readScannerFlag(d, "Ver1200Later", mVer1200Later);
  readScannerFlag(d, "Ver1300Later", mVer1300Later);
  readScannerFlag(d, "Ver1400Later", mVer1400Later);
  readScannerFlag(d, "Ver1500Later", mVer1500Later);
  readScannerFlag(d, "Ver1600Later", mVer1600Later);
  readScannerFlag(d, "Ver1700Later", mVer1700Later);
  readScannerFlag(d, "Ver1800Later", mVer1800Later);
  readScannerFlag(d, "Ver1900Later", mVer1900Later);
  readScannerFlag(d, "Ver1910Later", mVer1910Later);
  readScannerFlag(d, "TrivoVer100Later", mTrivoVer100Later);
  readScannerFlag(d, "MountRotation90", mMountRotation90);
  readScannerFlag(d, "AllFrameCheckIfOneFrame", mAllFrameCheckIfOneFrame);
  readScannerFlag(d, "AllFrameSelectIfOneFrame", mAllFrameSelectIfOneFrame);
  readScannerFlag(d, "ImageDocumentTypeToSM", mImageDocumentTypeToSM);
  readScannerFlag(d, "PreviewDataMemFree", mPreviewDataMemFree);
  // The three sets are independent, and so are the keys within each: a "48bit" set holding only
  // "Width" changes that width and leaves its height, its data size and the other sets alone.
  if (const fnd::Value* limits = d.find("MaxScanSize")) {
    const fnd::Dictionary& m = limits->toDictionary();
    readLimits(m, "24bit", mMaxScanDataSize_24, mMaxScanWidth_24, mMaxScanHeight_24);
    readLimits(m, "48bit", mMaxScanDataSize_48, mMaxScanWidth_48, mMaxScanHeight_48);
    readLimits(m, "LargeScanSize", mMaxScanDataSize_L, mMaxScanWidth_L, mMaxScanHeight_L);
  }
  readDouble(d, "ColorThumbSize", mMaxThumbnailDataSize_Color);
  readDouble(d, "GrayThumbSize", mMaxThumbnailDataSize_Gray);
  readDouble(d, "BWThumbSize", mMaxThumbnailDataSize_BW);
  readScannerFlag(d, "RevisedADFOrientation", mRevisedADFOrientation);
  readScannerFlag(d, "PlatenDefaultThumb", mDefaultPlatenThumbnail);
  readScannerFlag(d, "FilmDefaultThumb", mDefaultFilmThumbnail);
  readScannerFlag(d, "RoundDownOutputSizeDialog", mRoundDownOutputSizeDialog);
  readScannerFlag(d, "LargeScanWarning", mLargeScanWarning);
  readScannerInt(d, "PlatenAutoCropResolution", mPlatenAutoCropResolution);
}

// Applies the opened device's description on top of the model's values; null changes nothing. The
// feeder flags are only ever narrowed here, so a description cannot add a feeder the model lacks.
void Quirel_UIScannerInfo::setInitSettingData(const fnd::Dictionary* initSetting) {
  if (!initSetting) return;
  const fnd::Dictionary& d = *initSetting;
  if (const fnd::Value* flatbed = d.find("Flatbed")) {
    if (const fnd::Value* res = flatbed->toDictionary().find("PreviewResX")) mPlatenPreviewResolution = res->toInt();
  }
  readScannerInt(d, "SupportPortType", mSupportPortType);
  if (const fnd::Value* port = d.find("PortType"); port && port->isString()) {
    static constexpr std::array<std::string_view, 4> kPortTypes = {"USB1.1", "USB2.0", "LAN", "Wireless LAN"};
    const std::string& text = port->toString();
    for (std::size_t i = 0; i < kPortTypes.size(); ++i) {
      // The position in the table is the stored number, so the order of the entries must not
      // change: "LAN" gives 2. The whole text has to match, which keeps "Wireless LAN" apart from
      // "LAN"; text not in the table leaves the earlier number.
      if (text == kPortTypes[i]) {
        mConnetctedPortType = static_cast<int>(i);
        break;
      }
    }
  }
  if (const fnd::Value* version = d.find("Version")) mDriverVersion = version->toString();
  if (const fnd::Value* name = d.find("WebMDeviceName")) mTwainDsWebMDeviceName = name->toString();
  // The model says what a feeder could do; a described device says whether it has one and
  // whether it turns the pages ("SupportMethod" 7), so no window offers a feeder that is not there.
  if (d.intValue("OpticalResolution") != 0) {
    const fnd::Value* available = d.find("AvailableADF");
    // Only the presence of "ADF" counts here, not its value. "AvailableADF" can veto the feeder
    // with 0, but its absence does not.
    const bool feeder = d.contains("ADF") && (!available || available->toInteger() != 0);
    mADF = mADF && feeder;
    // Relies on mADF having been narrowed on the line before. With "AvailableADF" 0, mADF turns
    // false and two-sided feeding goes with it, even if "SupportMethod" is 7.
    mTwoSidedADF = mTwoSidedADF && mADF && d.intValue("SupportMethod") == 7;
  }
  // Zero means the description gives no resolution, so an already known maximum is not overwritten
  // by it.
  if (const int highest = maxResolutionOf(initSetting); highest > 0) mMaxResolution = highest;
}

// A positive "MaximumResolution" wins, even when it is below the optical one. Otherwise the
// optical resolution stands in: 0 and 4800 give 4800. A negative optical value becomes 0, the
// result for unknown.
int Quirel_UIScannerInfo::maxResolutionOf(const fnd::Dictionary* initSetting) {
  if (!initSetting) return 0;
  const int highest = initSetting->intValue("MaximumResolution");
  const int optical = initSetting->intValue("OpticalResolution");
  return highest > 0 ? highest : std::max(optical, 0);
}

// Combines two upper limits where zero or less means no limit, so a plain minimum would wrongly
// pick the 0. For example, 600 and 1200 give 600, 600 and 300 give 300, 0 and 1200 give 1200, and
// 600 and 0 give 600. With neither limit known the bound comes back, and a caller passing 0 must
// read 0 as unlimited.
int Quirel_UIScannerInfo::highestResolution(int bound, int scannersHighest) {
  if (scannersHighest <= 0) return bound;
  return bound > 0 ? std::min(bound, scannersHighest) : scannersHighest;
}

// Takes over the calling application's wishes; null changes nothing, and each absent key leaves
// its field alone.
void Quirel_UIScannerInfo::setTWAINRequest(const fnd::Dictionary* request) {
  if (!request) return;
  const fnd::Dictionary& d = *request;
  if (const fnd::Value* title = d.find("DeviceNameTitle")) mTwainDsDeviceName = title->toString();
  // Only 1 switches this on. Another value does not switch it off again if an earlier request set
  // it.
  if (const fnd::Value* pdf = d.find("MultiPagePDFScan"); pdf && pdf->toInt() == 1) {
    mMultiPagePDFFromApplication = true;
  }
  // The application's size replaces the model's limits and is not combined with them: 12000 by
  // 20000 raises the default 48-bit width from 10000 and lowers the 24-bit width from 21000. Both
  // numbers must be present and not negative; 12000 with -1 changes nothing. The data size limits
  // are reset to 0 along with them.
  const fnd::Value* width = d.find("MaxScanPixelWidth");
  const fnd::Value* height = d.find("MaxScanPixelHeight");
  // All three limit sets take the application's limit, or none does.
  if (width && height && width->toInt() >= 0 && height->toInt() >= 0) {
    mMaxScanWidth_24 = mMaxScanWidth_48 = mMaxScanWidth_L = width->toInt();
    mMaxScanHeight_24 = mMaxScanHeight_48 = mMaxScanHeight_L = height->toInt();
    mMaxScanDataSize_24 = mMaxScanDataSize_48 = mMaxScanDataSize_L = 0;
  }
  if (const fnd::Value* large = d.find("LargeImageScan")) {
    const int value = large->toInt();
    // A number outside 0 to 2 is ignored, and the earlier setting stays.
    if (value >= 0 && value <= 2) mLargeScanFromApplication = value;
  }
  if (const fnd::Value* format = d.find("ImageDataFormat")) mDataFormatFromApplication = format->toInt();
}

// No value keeps the present name, while an empty string replaces it. setInitSettingData writes
// the same field, so whichever is called last decides.
void Quirel_UIScannerInfo::setTwainDsWebMDeviceName(const std::optional<std::string>& name) {
  if (name) mTwainDsWebMDeviceName = *name;
}

// Modes 3 to 5 share the colour limit and 1 and 2 the grey one. An unknown mode gives 0, which is
// also what a known mode gives when the model set no thumbnail size, so the result cannot tell the
// two apart.
double Quirel_UIScannerInfo::maxThumbnailDataSizeAtColorMode(int colorMode) const {
  switch (colorMode) {
    case 3:
    case 4:
    case 5: return mMaxThumbnailDataSize_Color;
    case 1:
    case 2: return mMaxThumbnailDataSize_Gray;
    case 0: return mMaxThumbnailDataSize_BW;
    default: return 0;
  }
}
