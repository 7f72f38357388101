/*
 * Turns favourites into property-list dictionaries and back, and reads or writes the settings file
 * that holds them. Every constructor starts from initData, so an object has its defaults before a
 * name, an index or a stored entry is laid over them. The dictionary constructor and getDictionary
 * are a pair that share key names and channel order, and a key changed in one must change in the
 * other. readFromFolder builds objects from the file's elements. writeToFolder turns three lists
 * into one array, re-reads the file to carry over what those lists do not cover, and hands the
 * result to Quirel_SettingsListFile.
 */
#include "ui/model/FavoriteSetting.h"

#include "foundation/PropertyList.h"
#include "ui/model/CropInfo.h"
#include "ui/model/FavoriteFile.h"
#include "ui/model/SettingsListFile.h"
#include "ui/model/PreferenceInfo.h"

namespace {

// Paired by position with the groups array in getDictionary: index 3 is "MidPoint" and goes with
// mHistogram.mid, index 6 is "ToneCurve" and goes with selectToneCurve. A key inserted or moved
// here needs the same change there. The reading constructor spells these keys out itself.
const char* const kFavoriteChannelKeys[] = {"Brightness", "Contrast", "BlackPoint", "MidPoint", "WhitePoint", "GrayPoint",
                                    "ToneCurve"};

// The stored order is master, red, green, blue. readChannels takes the values back by position, so
// the order is part of the file format.
fnd::Array channelArray(const ChannelValues& c) { return fnd::Array{c.master, c.red, c.green, c.blue}; }

// Reads up to four values; a short or missing array leaves zeros for the rest.
ChannelValues readChannels(const fnd::Dictionary& d, std::string_view key) {
  // Missing trailing values become 0, so a stored [10, 20] reads as master 10, red 20, green 0 and
  // blue 0. Values after the fourth are ignored.
  const fnd::Array& a = d.array(key);
  auto at = [&a](std::size_t i) { return i < a.size() ? a[i].toInt() : 0; };
  return ChannelValues{at(0), at(1), at(2), at(3)};
}

// Writes the full kCropToneCurvePoints points for each of the four channels, whatever the
// channel's point count says. The count is stored apart from them under "SetPointCount".
fnd::Array pointArrays(const TagPoint (&points)[4][kCropToneCurvePoints]) {
  fnd::Array channels;
  for (const auto& channel : points) {
    fnd::Array list;
    for (const TagPoint& p : channel) list.push_back(fnd::Dictionary{{"pointH", p.h}, {"pointV", p.v}});
    channels.push_back(std::move(list));
  }
  return channels;
}

// Counterpart of pointArrays. The loops run over the size of the target array and not over the
// stored lists, so a longer list in the file cannot write past the end, and a shorter one still
// has each remaining slot assigned.
void readPointArrays(const fnd::Dictionary& d, std::string_view key, TagPoint (&points)[4][kCropToneCurvePoints]) {
  const fnd::Array& channels = d.array(key);
  for (std::size_t c = 0; c < 4; ++c) {
    // A channel or point that the file lacks is read through the null value, so the same
    // conversion code serves both cases without a separate branch.
    const fnd::Array& list = c < channels.size() ? channels[c].toArray() : fnd::Value::null().toArray();
    for (std::size_t i = 0; i < std::size_t(kCropToneCurvePoints); ++i) {
      const fnd::Value& p = i < list.size() ? list[i] : fnd::Value::null();
      points[c][i] = TagPoint{p["pointH"].toInt(), p["pointV"].toInt()};
    }
  }
}

// Keeps the three units side by side as stored numbers; nothing is converted between them here or
// in readLength.
fnd::Dictionary lengthDictionary(const OutputSizeLength& l) {
  return fnd::Dictionary{{"cm", l.cm}, {"inch", l.inch}, {"pixel", l.pixel}};
}

// The values are passed by position in the order inch, pixel, cm, while lengthDictionary goes by
// name. If the members of OutputSizeLength are reordered, this line has to follow.
OutputSizeLength readLength(const fnd::Dictionary& d) {
  return OutputSizeLength{d.real("inch"), d.real("pixel"), d.real("cm")};
}

// Adds a separator just where one is needed: "/a" and "/a/" both give "/a/Favorite.xml", and an
// empty folder gives the bare file name. A "~" is passed through without being expanded.
std::string joinFile(const std::string& folder, const char* name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

// The header's member initialisers lack the neutral histogram and tone curve, so even the plain
// constructor has to run initData.
Quirel_FavoriteSetting::Quirel_FavoriteSetting() { initData(); }

// The index and name are set after initData, which touches neither of them.
Quirel_FavoriteSetting::Quirel_FavoriteSetting(int index, const std::optional<std::string>& name) {
  initData();
  mIndex = index;
  mName = name;
}

// Defined here and not in the header because the crop records are held by unique_ptr to a type the
// header only forward-declares; deleting them needs the complete Quirel_CropInfo included in this
// file.
Quirel_FavoriteSetting::~Quirel_FavoriteSetting() = default;

// Resets the settings to their defaults but leaves mIndex and mName alone, so a favourite in use
// keeps its identity. It also destroys both crop records, which makes pointers obtained earlier
// from the crop getters dangle.
void Quirel_FavoriteSetting::initData() {
  mImageSource = 0;
  mPaperSize = 0;
  mColorMode = 0;
  mUnit = 1;
  mResolution = 0;
  mOutputSize = 0;
  mOutputSizeName.reset();
  mOutputSizeWidth = {};
  mOutputSizeHeight = {};
  mOutputSizeRotated = false;
  mAutoTone = 0;
  mReferenceCrop.reset();
  // From here the corrections are plain integers with 0 as the default, in contrast to the
  // exposure switches below, which are booleans with a separate value.
  mColorAdjust = mCopyGamma = mUnsharpMask = mDescreen = mReduceDust = mReduceDustFAU = mRemoveDust = 0;
  mFadingCorrect = mGrainCorrect = mLightCorrect = mBookCorrect = mAutoDocCorrect = 0;
  mExposureOpen = mExposure = false;
  mExposureValue = 100;
  mAllExposure = mAllExposureBase = false;
  mAllExposureBaseValue = 100;
  mAllExposureBaseCrop.reset();
  mScanSettingOpen = mHighQualityMode = mCalibrationOpen = false;
  mToneSettingNo = 0;
  mToneSettingName.reset();
  mDialogState.reset();
  mOpenBtnState = true;
  mColorBalance = {};
  mToneBC = {};
  // Clears the four groups first; black keeps these zeros, while mid, white and gray are
  // overwritten just below. The outcome for each channel is black 0, mid 128, white 255 and gray
  // 128.
  for (ChannelValues* c : {&mHistogram.black, &mHistogram.mid, &mHistogram.white, &mHistogram.gray}) *c = {};
  mHistogram.mid = {128, 128, 128, 128};
  mHistogram.white = {255, 255, 255, 255};
  mHistogram.gray = {128, 128, 128, 128};
  // Clearing the whole struct first zeroes the curve points beyond the two set in the loop, as
  // well as the curve selection, so nothing of an earlier curve survives a reset.
  mToneCurve = {};
  for (int c = 0; c < 4; ++c) {
    // Each channel starts with two points, (0,0) and (255,255), a straight line that maps a value
    // to itself. The square points get a matching pair that ends at (145,145), and the count of 2
    // has to agree with the number of points filled in.
    mToneCurve.setPointCount[c] = 2;
    mToneCurve.setPoint[c][0] = {0, 0};
    mToneCurve.setPoint[c][1] = {255, 255};
    mToneCurve.squarePoint[c][0] = {0, 0};
    mToneCurve.squarePoint[c][1] = {145, 145};
  }
  mThreshold = 72;
  mPrefPrevStart = mPrefCropAfterPrev = 0;
  mPrefThumbnailSize_Platen = mPrefThumbnailSize_Film = 1;
  mPrefUIOffColor = mPrefUIOffTextOcr = mPrefUIOffThumbanil = mPrefBitEnabled = mPrefEnableLargeScan = false;
  mPrefAutoExit = mPrefADF_OrderRejection = mPrefIndexLayout = 0;
  mPrefADFOutput = true;
  mPrefADF_HighSpeed = mPrefColorSync = 0;
  // The eight profile strings are plain strings and not optionals, so they are cleared here, where
  // the paths and the save name below are reset to nullopt.
  for (std::string* s : {&mPrefInputPf_Name_R, &mPrefInputPf_FilePath_R, &mPrefInputPf_Name_N,
                         &mPrefInputPf_FilePath_N, &mPrefInputPf_Name_P, &mPrefInputPf_FilePath_P,
                         &mPrefOutputPf_Name, &mPrefOutputPf_FilePath}) {
    s->clear();
  }
  mPrefMonitor = mPrefAutoTone = false;
  mPrefGamma = 0.0;
  mPrefLampTime = 12;
  mPrefQuietMode = false;
  mPrefTempPath.reset();
  mPrefSound = false;
  mPrefSoundPath.reset();
  mPrefCalibrationEveryScan = 0;
  mPrefSaveName.reset();
  mPrefSavePath.reset();
  mPrefFileFormat = 0;
  mPrefFileCompression = 1;
  mPrefSoundPathBookmark.reset();
  mPrefTempPathBookmark.reset();
  mPrefSavePathBookmark.reset();
  // The confirmation messages start switched on. The dictionary constructor relies on this for
  // entries that lack one of the message keys.
  mMsg_BookCorrect = mMsg_ClearThumbnail = mMsg_100MBOverScan = mMsg_48or16BitScan = mMsg_SaveFavorite = true;
  mMsg_SaveToneSetting = mMsg_ChangeTab = mMsg_MultiPDFScanEnd = mMsg_ColorModeAndDataFormat = true;
}

// Changes the index and the name and nothing else. A nullopt name removes the current one, because
// setName assigns it as given. The returned reference allows chaining.
Quirel_FavoriteSetting& Quirel_FavoriteSetting::setValue(int index, const std::optional<std::string>& name) {
  mIndex = index;
  setName(name);
  return *this;
}

// Reads in two ways. A key guarded by contains or find keeps the initData default when it is
// missing; an unguarded one takes whatever the dictionary accessor returns. An entry without
// "ThumbnailSize_Platen" therefore keeps 1, while one without "LampTime" does not keep 12. When a
// key is added, use a guard if older entries should fall back to the default.
Quirel_FavoriteSetting::Quirel_FavoriteSetting(const fnd::Dictionary& d) {
  // Must come before the reads: the guarded keys below assign nothing when absent and depend on
  // the values set here.
  initData();
  // Each entry carries a name; one without reads with none rather than failing the whole file.
  if (const fnd::Value* name = d.find("Name")) mName = name->toString();
  mIndex = d.intValue("Index");
  mImageSource = d.intValue("ImageSource");
  mPaperSize = d.intValue("PaperSize");
  mUnit = d.intValue("Unit");
  mColorMode = d.intValue("ColorMode");
  mResolution = d.intValue("Resolution");
  mOutputSize = d.intValue("OutputSize");
  // An absent key leaves the name as nullopt, and getDictionary leaves the key out for nullopt, so
  // the absence survives a read and a write.
  if (const fnd::Value* v = d.find("OutputSizeName")) mOutputSizeName = v->toString();
  if (d.contains("OutputSizeWidth")) mOutputSizeWidth = readLength(d.dictionary("OutputSizeWidth"));
  if (d.contains("OutputSizeHeight")) mOutputSizeHeight = readLength(d.dictionary("OutputSizeHeight"));
  if (d.contains("OutputSizeRotated")) mOutputSizeRotated = d.boolean("OutputSizeRotated");
  mAutoTone = d.intValue("AutoTone");
  // The record is created only when the entry has one; otherwise the pointer stays null, and
  // getDictionary then writes no "ReferenceCrop" key.
  if (d.contains("ReferenceCrop")) {
    mReferenceCrop = std::make_unique<Quirel_CropInfo>();
    mReferenceCrop->setDictionary(d.dictionary("ReferenceCrop"));
  }
  // The key differs from the member name here, as it does for mReduceDustFAU ("ReduceDustForFAU")
  // and mLightCorrect ("BacklightCorrect"). Files are matched by the key, so a member can be
  // renamed freely but a key cannot.
  if (d.contains("ImageAdjustment")) mColorAdjust = d.intValue("ImageAdjustment");
  if (d.contains("CopyGamma")) mCopyGamma = d.intValue("CopyGamma");
  mUnsharpMask = d.intValue("UnsharpMask");
  mDescreen = d.intValue("Descreen");
  mReduceDust = d.intValue("ReduceDust");
  mReduceDustFAU = d.intValue("ReduceDustForFAU");
  mRemoveDust = d.intValue("RemoveDust");
  mFadingCorrect = d.intValue("FadingCorrect");
  mGrainCorrect = d.intValue("GrainCorrect");
  mLightCorrect = d.intValue("BacklightCorrect");
  if (d.contains("BookCorrect")) mBookCorrect = d.intValue("BookCorrect");
  if (d.contains("AutoDocCorrect")) mAutoDocCorrect = d.intValue("AutoDocCorrect");
  mExposureOpen = d.boolean("ExposureOpen");
  mExposure = d.boolean("Exposure");
  mExposureValue = d.intValue("ExposureValue");
  mAllExposure = d.boolean("AllExposure");
  mAllExposureBase = d.boolean("AllExposureBase");
  mAllExposureBaseValue = d.intValue("AllExposureBaseValue");
  if (d.contains("AllExposureBaseCrop")) {
    mAllExposureBaseCrop = std::make_unique<Quirel_CropInfo>();
    mAllExposureBaseCrop->setDictionary(d.dictionary("AllExposureBaseCrop"));
  }
  mScanSettingOpen = d.boolean("ScanSettingOpen");
  mHighQualityMode = d.boolean("HighQualityMode");
  mCalibrationOpen = d.boolean("CalibrationOpen");
  mToneSettingNo = d.intValue("ToneSettingNo");
  mToneSettingName = d.string("ToneSettingName");
  // A value of another type is ignored and leaves the state null. A dictionary is wrapped in a new
  // shared object that belongs to this favourite until a getter hands it out.
  if (const fnd::Value* v = d.find("DialogState"); v && v->isDictionary()) {
    mDialogState = fnd::makeShared(v->toDictionary());
  }
  // Filled by position in the order chroma, cyan-red, magenta-green, yellow-blue, while
  // getDictionary writes the same four by member name.
  mColorBalance = {d.intValue("Chroma"), d.intValue("CyanRed"), d.intValue("MagentaGreen"), d.intValue("YellowBlue")};
  mOpenBtnState = d.boolean("OpenBtnState");
  mToneBC.brightness = readChannels(d, "Brightness");
  mToneBC.contrast = readChannels(d, "Contrast");
  mHistogram.black = readChannels(d, "BlackPoint");
  mHistogram.mid = readChannels(d, "MidPoint");
  mHistogram.white = readChannels(d, "WhitePoint");
  mHistogram.gray = readChannels(d, "GrayPoint");
  mToneCurve.selectToneCurve = readChannels(d, "ToneCurve");
  // The counts are stored as four numbers in channel order, so readChannels can fetch them. An
  // entry without the key passes four zeros on to setPointCounts, not the default of 2.
  setPointCounts(mToneCurve, readChannels(d, "SetPointCount"));
  readPointArrays(d, "UserSetPoint", mToneCurve.setPoint);
  readPointArrays(d, "SquarePoint", mToneCurve.squarePoint);
  mThreshold = d.intValue("Threshold");

  mPrefPrevStart = d.intValue("PreviewWhenStart");
  mPrefCropAfterPrev = d.intValue("CropAfterPreview");
  // The platen size has its own guarded key, while the plain "ThumbnailSize" below belongs to the
  // film size. An entry with just the plain key therefore leaves the platen size at 1.
  if (d.contains("ThumbnailSize_Platen")) mPrefThumbnailSize_Platen = d.intValue("ThumbnailSize_Platen");
  mPrefThumbnailSize_Film = d.intValue("ThumbnailSize");
  mPrefUIOffColor = d.boolean("UIOffColorMode");
  mPrefUIOffTextOcr = d.boolean("UIOffTextOCR");
  mPrefUIOffThumbanil = d.boolean("UIOffThumbSize");
  mPrefBitEnabled = d.boolean("BitEnabled");
  if (d.contains("EnableLargeScan")) mPrefEnableLargeScan = d.boolean("EnableLargeScan");
  mPrefAutoExit = d.intValue("AutoExit");
  mPrefIndexLayout = d.intValue("IndexLayout");
  mPrefADFOutput = d.boolean("ADFOutput");
  mPrefADF_HighSpeed = d.intValue("ADFSetting_HighSpeed");
  mPrefADF_OrderRejection = d.intValue("ADFSetting_OrderRejection");
  mPrefColorSync = d.intValue("ColorSync");
  // The setters take 0, 1 and 2 for the plain, "Nega" and "Posi" keys. A missing key leaves the
  // string cleared by initData.
  if (d.contains("InProfileStr")) setInputPf_Name(0, d.string("InProfileStr"));
  if (d.contains("InProfileFilePath")) setInputPf_FilePath(0, d.string("InProfileFilePath"));
  if (d.contains("InProfileNegaStr")) setInputPf_Name(1, d.string("InProfileNegaStr"));
  if (d.contains("InProfileNegaFilePath")) setInputPf_FilePath(1, d.string("InProfileNegaFilePath"));
  if (d.contains("InProfilePosiStr")) setInputPf_Name(2, d.string("InProfilePosiStr"));
  if (d.contains("InProfilePosiFilePath")) setInputPf_FilePath(2, d.string("InProfilePosiFilePath"));
  if (d.contains("OutProfileStr")) setOutputPf_Name(d.string("OutProfileStr"));
  if (d.contains("OutProfileFilePath")) setOutputPf_FilePath(d.string("OutProfileFilePath"));
  mPrefMonitor = d.boolean("MonitorCorrect");
  mPrefAutoTone = d.boolean("AutoToneAlways");
  // Read as stored, so an untouched favourite (0.0) reads back equal to itself; the preferences
  // record makes it usable where it is inverted for the monitor correction.
  mPrefGamma = d.real("MonitorGammma");
  mPrefLampTime = d.intValue("LampTime");
  mPrefQuietMode = d.boolean("QuietMode");
  mPrefTempPath = d.string("TempFilePath");
  mPrefSound = d.boolean("PlaySound");
  mPrefSoundPath = d.string("SoundFilePath");
  mPrefCalibrationEveryScan = d.intValue("CalibrationEveryScan");
  mPrefSavePath = d.string("SaveFilePath");
  mPrefSaveName = d.string("SaveFileName");
  mPrefFileFormat = d.intValue("SaveFileFormat");
  mPrefFileCompression = d.intValue("SaveCompression");
  // Gives a shared, immutable copy of the stored data, or null when the key is missing or holds
  // something other than data. A malformed bookmark thus counts as none and does not stop the
  // entry from loading.
  auto bookmark = [&d](std::string_view key) -> Bookmark {
    const fnd::Value* v = d.find(key);
    if (!v || !v->isData()) return nullptr;
    return std::make_shared<const fnd::Data>(v->toData());
  };
  if (d.contains("TempFilePathBookmark")) mPrefTempPathBookmark = bookmark("TempFilePathBookmark");
  if (d.contains("SoundFilePathBookmark")) mPrefSoundPathBookmark = bookmark("SoundFilePathBookmark");
  if (d.contains("SaveFilePathBookmark")) mPrefSavePathBookmark = bookmark("SaveFilePathBookmark");

  // Ties each message key to the address of its member, so that one loop can apply the same rule
  // to the nine flags. The table lives just as long as this constructor call.
  struct Flag {
    const char* key;
    bool* field;
  } const flags[] = {{"MessageBookCorrect", &mMsg_BookCorrect},
                     {"MessageClearThumbnail", &mMsg_ClearThumbnail},
                     {"Message100MBOverScan", &mMsg_100MBOverScan},
                     {"Message48or16BitScan", &mMsg_48or16BitScan},
                     {"MessageSaveFavorite", &mMsg_SaveFavorite},
                     {"MessageSaveToneSetting", &mMsg_SaveToneSetting},
                     {"MessageChangeTab", &mMsg_ChangeTab},
                     {"MessageMultiPDFScanEnd", &mMsg_MultiPDFScanEnd},
                     {"MessageColorModeAndDataFormat", &mMsg_ColorModeAndDataFormat}};
  // A missing key leaves the flag true, so a message that an entry does not know about is still
  // shown.
  for (const Flag& f : flags) {
    if (d.contains(f.key)) *f.field = d.boolean(f.key);
  }
}

// Counterpart of the dictionary constructor. Seven keys are conditional and are left out when
// there is nothing to store: the output size name, the two crop records, the dialog state and the
// three bookmarks. The other keys are written each time, defaults included.
fnd::Dictionary Quirel_FavoriteSetting::getDictionary() const {
  fnd::Dictionary d;
  d.set("Name", mName.value_or(""));
  d.set("Index", mIndex);
  d.set("ImageSource", mImageSource);
  d.set("PaperSize", mPaperSize);
  d.set("Unit", mUnit);
  d.set("ColorMode", mColorMode);
  d.set("Resolution", mResolution);
  d.set("OutputSize", mOutputSize);
  if (mOutputSizeName) d.set("OutputSizeName", *mOutputSizeName);
  d.set("OutputSizeWidth", lengthDictionary(mOutputSizeWidth));
  d.set("OutputSizeHeight", lengthDictionary(mOutputSizeHeight));
  d.set("OutputSizeRotated", mOutputSizeRotated);
  d.set("AutoTone", mAutoTone);
  if (mReferenceCrop) d.set("ReferenceCrop", mReferenceCrop->getDictionary());
  d.set("ImageAdjustment", mColorAdjust);
  d.set("CopyGamma", mCopyGamma);
  d.set("UnsharpMask", mUnsharpMask);
  d.set("Descreen", mDescreen);
  d.set("ReduceDust", mReduceDust);
  d.set("ReduceDustForFAU", mReduceDustFAU);
  d.set("RemoveDust", mRemoveDust);
  d.set("FadingCorrect", mFadingCorrect);
  d.set("GrainCorrect", mGrainCorrect);
  d.set("BacklightCorrect", mLightCorrect);
  d.set("BookCorrect", mBookCorrect);
  d.set("AutoDocCorrect", mAutoDocCorrect);
  d.set("ExposureOpen", mExposureOpen);
  d.set("Exposure", mExposure);
  d.set("ExposureValue", mExposureValue);
  d.set("AllExposure", mAllExposure);
  d.set("AllExposureBase", mAllExposureBase);
  d.set("AllExposureBaseValue", mAllExposureBaseValue);
  if (mAllExposureBaseCrop) d.set("AllExposureBaseCrop", mAllExposureBaseCrop->getDictionary());
  d.set("ScanSettingOpen", mScanSettingOpen);
  d.set("HighQualityMode", mHighQualityMode);
  d.set("CalibrationOpen", mCalibrationOpen);
  d.set("ToneSettingNo", mToneSettingNo);
  d.set("ToneSettingName", mToneSettingName.value_or(""));
  // Without a dialog state the key is left out: a null cannot stand in a property list.
  if (mDialogState) d.set("DialogState", *mDialogState);
  d.set("Chroma", mColorBalance.chroma);
  d.set("CyanRed", mColorBalance.cyanRed);
  d.set("MagentaGreen", mColorBalance.magentaGreen);
  d.set("YellowBlue", mColorBalance.yellowBlue);
  d.set("OpenBtnState", mOpenBtnState);
  // The order must match kFavoriteChannelKeys entry by entry. The loop takes its length from this
  // array, so a group added here without a key there would read past the end of the key table.
  const ChannelValues groups[] = {mToneBC.brightness, mToneBC.contrast, mHistogram.black, mHistogram.mid,
                                  mHistogram.white,   mHistogram.gray,  mToneCurve.selectToneCurve};
  for (std::size_t i = 0; i < std::size(groups); ++i) d.set(kFavoriteChannelKeys[i], channelArray(groups[i]));
  d.set("SetPointCount", fnd::Array{mToneCurve.setPointCount[0], mToneCurve.setPointCount[1],
                                    mToneCurve.setPointCount[2], mToneCurve.setPointCount[3]});
  d.set("UserSetPoint", pointArrays(mToneCurve.setPoint));
  d.set("SquarePoint", pointArrays(mToneCurve.squarePoint));
  d.set("Threshold", mThreshold);

  d.set("PreviewWhenStart", mPrefPrevStart);
  d.set("CropAfterPreview", mPrefCropAfterPrev);
  d.set("ThumbnailSize_Platen", mPrefThumbnailSize_Platen);
  d.set("ThumbnailSize", mPrefThumbnailSize_Film);
  d.set("UIOffColorMode", mPrefUIOffColor);
  d.set("UIOffTextOCR", mPrefUIOffTextOcr);
  d.set("UIOffThumbSize", mPrefUIOffThumbanil);
  d.set("BitEnabled", mPrefBitEnabled);
  d.set("EnableLargeScan", mPrefEnableLargeScan);
  d.set("AutoExit", mPrefAutoExit);
  d.set("IndexLayout", mPrefIndexLayout);
  d.set("ADFOutput", mPrefADFOutput);
  d.set("ADFSetting_HighSpeed", mPrefADF_HighSpeed);
  d.set("ADFSetting_OrderRejection", mPrefADF_OrderRejection);
  d.set("ColorSync", mPrefColorSync);
  d.set("InProfileStr", mPrefInputPf_Name_R);
  d.set("InProfileFilePath", mPrefInputPf_FilePath_R);
  d.set("InProfileNegaStr", mPrefInputPf_Name_N);
  d.set("InProfileNegaFilePath", mPrefInputPf_FilePath_N);
  d.set("InProfilePosiStr", mPrefInputPf_Name_P);
  d.set("InProfilePosiFilePath", mPrefInputPf_FilePath_P);
  d.set("OutProfileStr", mPrefOutputPf_Name);
  d.set("OutProfileFilePath", mPrefOutputPf_FilePath);
  d.set("MonitorCorrect", mPrefMonitor);
  d.set("AutoToneAlways", mPrefAutoTone);
  // The key has three m's in the reader as well. Correcting the spelling in one place would lose
  // the value, and correcting it in both would stop existing files from being understood.
  d.set("MonitorGammma", mPrefGamma);
  d.set("LampTime", mPrefLampTime);
  d.set("QuietMode", mPrefQuietMode);
  d.set("TempFilePath", mPrefTempPath.value_or(""));
  // The pointer is tested because the data itself is stored, not the pointer; without a bookmark
  // the key stays absent and reads back as null.
  if (mPrefTempPathBookmark) d.set("TempFilePathBookmark", *mPrefTempPathBookmark);
  d.set("PlaySound", mPrefSound);
  d.set("SoundFilePath", mPrefSoundPath.value_or(""));
  if (mPrefSoundPathBookmark) d.set("SoundFilePathBookmark", *mPrefSoundPathBookmark);
  d.set("CalibrationEveryScan", mPrefCalibrationEveryScan);
  d.set("SaveFilePath", mPrefSavePath.value_or(""));
  if (mPrefSavePathBookmark) d.set("SaveFilePathBookmark", *mPrefSavePathBookmark);
  d.set("SaveFileName", mPrefSaveName.value_or(""));
  d.set("SaveFileFormat", mPrefFileFormat);
  d.set("SaveCompression", mPrefFileCompression);
  d.set("MessageBookCorrect", mMsg_BookCorrect);
  d.set("MessageClearThumbnail", mMsg_ClearThumbnail);
  d.set("Message100MBOverScan", mMsg_100MBOverScan);
  d.set("Message48or16BitScan", mMsg_48or16BitScan);
  d.set("MessageSaveFavorite", mMsg_SaveFavorite);
  d.set("MessageSaveToneSetting", mMsg_SaveToneSetting);
  d.set("MessageChangeTab", mMsg_ChangeTab);
  d.set("MessageMultiPDFScanEnd", mMsg_MultiPDFScanEnd);
  d.set("MessageColorModeAndDataFormat", mMsg_ColorModeAndDataFormat);
  return d;
}

std::string Quirel_FavoriteSetting::filePath(const std::string& folder) { return joinFile(folder, kFileName); }

// Elements that are no dictionaries are skipped, so a position in the result need not be the
// position in the file: a dictionary, a string and a dictionary give two entries. Entries are not
// filtered by image source, and the elements in Contents::beyond are not turned into entries.
std::vector<std::unique_ptr<Quirel_FavoriteSetting>> Quirel_FavoriteSetting::readFromFolder(
    const std::string& folder) {
  std::vector<std::unique_ptr<Quirel_FavoriteSetting>> entries;
  for (const fnd::Value& entry : Quirel_SettingsListFile::read(filePath(folder)).elements) {
    if (entry.isDictionary()) entries.push_back(std::make_unique<Quirel_FavoriteSetting>(entry.toDictionary()));
  }
  return entries;
}

// Replaces the file's listed entries as a whole. An entry on disk with an image source of 0 to 4
// is not carried over, so one that is missing from the three arguments is deleted. Callers
// therefore pass the complete lists, even when just one of them has changed.
bool Quirel_FavoriteSetting::writeToFolder(const std::string& folder,
                                           const std::vector<const Quirel_FavoriteSetting*>& platen,
                                           const std::vector<const Quirel_FavoriteSetting*>& negative,
                                           const std::vector<const Quirel_FavoriteSetting*>& positive,
                                           std::string* error) {
  fnd::Array entries;
  for (const auto* list : {&platen, &negative, &positive}) {
    for (const Quirel_FavoriteSetting* f : *list) {
      // Null pointers are passed over, so a list may have gaps without leaving an empty element in
      // the file.
      if (f) entries.push_back(f->getDictionary());
    }
  }
  // What the file holds beyond the three lists (other image sources, elements that are no
  // entries) goes back after them as read; a file that cannot be read is set aside first.
  const std::string path = filePath(folder);
  // The file is read again right before writing, so the elements carried over are those on disk
  // now and not those from when the lists were loaded.
  const Quirel_SettingsListFile::Contents existing = Quirel_SettingsListFile::read(path);
  for (const fnd::Value& element : existing.elements) {
    // Source 3 maps to a list and is dropped here because the caller's lists stand in for it;
    // source 7 gives -1 and the element is kept. The dictionary test comes first because other
    // elements have no image source to ask for.
    const bool listed = element.isDictionary() &&
                        Quirel_FavoriteFile::listOfSource(static_cast<int>(element.toDictionary().integer("ImageSource"))) >= 0;
    if (!listed) entries.push_back(element);
  }
  // Elements past the readers' limit were never read into the lists: they go back whole.
  entries.insert(entries.end(), existing.beyond.begin(), existing.beyond.end());
  // The unreadable flag comes from the read above, so setting the old file aside and writing the
  // new one are decided on the same state of the file.
  return Quirel_SettingsListFile::write(path, entries, existing.unreadable, error);
}

// The record is created on the first call and reused later, so a pointer from
// getBaseCropOfDataPersistence stays valid when another crop is copied in.
void Quirel_FavoriteSetting::setBaseCropOfDataPersistence(const Quirel_CropInfo* crop) {
  if (!crop) return;
  if (!mReferenceCrop) mReferenceCrop = std::make_unique<Quirel_CropInfo>();
  mReferenceCrop->copyCropInfo(crop);
}

// Works like setBaseCropOfDataPersistence but on a separate record, so the two base crops can
// differ and changing one leaves the other as it was.
void Quirel_FavoriteSetting::setBaseCropOfApplyToneValueToAll(const Quirel_CropInfo* crop) {
  if (!crop) return;
  if (!mAllExposureBaseCrop) mAllExposureBaseCrop = std::make_unique<Quirel_CropInfo>();
  mAllExposureBaseCrop->copyCropInfo(crop);
}

// The conditional picks one of three members and the assignment goes to that member. The same
// index mapping is repeated in the other three profile accessors and has to stay equal in them.
void Quirel_FavoriteSetting::setInputPf_Name(int index, const std::optional<std::string>& name) {
  (index == 0 ? mPrefInputPf_Name_R : index == 1 ? mPrefInputPf_Name_N : mPrefInputPf_Name_P) = name.value_or("");
}

// Any index other than 0 and 1 reads the positive film profile, so 2, 7 and -1 give the same
// string, just as they do in the setter.
std::string Quirel_FavoriteSetting::getInputPf_Name(int index) const {
  return index == 0 ? mPrefInputPf_Name_R : index == 1 ? mPrefInputPf_Name_N : mPrefInputPf_Name_P;
}

// The path is stored apart from the profile name; setting one does not update the other, so a
// caller changing a profile sets both with the same index.
void Quirel_FavoriteSetting::setInputPf_FilePath(int index, const std::optional<std::string>& path) {
  (index == 0 ? mPrefInputPf_FilePath_R : index == 1 ? mPrefInputPf_FilePath_N : mPrefInputPf_FilePath_P) =
      path.value_or("");
}

// Returns a copy, so the result stays usable after the favourite is changed or destroyed.
std::string Quirel_FavoriteSetting::getInputPf_FilePath(int index) const {
  return index == 0 ? mPrefInputPf_FilePath_R : index == 1 ? mPrefInputPf_FilePath_N : mPrefInputPf_FilePath_P;
}
