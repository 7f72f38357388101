/*
 * Carries the user's preferences between the object, the settings file's dictionary and a
 * favourite. Reading goes from the folder through filePath() and readFile() to the constructor
 * that takes a dictionary; writing goes back through getDictionary(). Both sides must agree on the
 * key names and on how an unset value is stored. The comparing methods set two such objects
 * against each other to tell whether settings differ or a preview has to be made again. Bookmarks
 * are constant bytes held by shared pointers, so copies of the object share them.
 */
#include "ui/model/PreferenceInfo.h"

#include "foundation/Bookmark.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/SettingsDictionaryFile.h"

namespace {

// Two bookmarks are the same when their bytes are equal, even if they are separate objects. Two
// unset ones are equal; an unset one differs from any that is set.
bool sameBookmark(const Quirel_PreferenceInfo::Bookmark& a, const Quirel_PreferenceInfo::Bookmark& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// Keeps a missing key apart from a stored "", which intValue() and string() style reads would not
// show.
std::optional<std::string> presentString(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  if (!v) return std::nullopt;
  return v->toString();
}

// A folder written unset comes back as "": it stays unset rather than becoming "/".
std::optional<std::string> folderString(const fnd::Dictionary& d, std::string_view key) {
  std::optional<std::string> s = presentString(d, key);
  if (s && s->empty()) return std::nullopt;
  return s;
}

// "/a/b.icc" gives "b.icc" and "/a/b//" gives "b". A lone "/" is answered as it is, since cutting
// after its slash would leave nothing.
std::string lastPathComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.rfind('/');
  return slash == std::string::npos || p.size() == 1 ? p : p.substr(slash + 1);
}

}  // namespace

Quirel_PreferenceInfo::Quirel_PreferenceInfo() = default;

// Two kinds of reads are mixed here on purpose of the file format: a key tested with contains()
// leaves the member at its default when it is absent, while an untested number or flag reads as 0
// or false. A new key needs the test if its default is anything else, or files without it would
// change the setting.
Quirel_PreferenceInfo::Quirel_PreferenceInfo(const fnd::Dictionary& d) {
  setPrevStart(d.intValue("PreviewWhenStart"));
  setCropAfterPrev(d.intValue("CropAfterPreview"));
  if (d.contains("ThumbnailSize_Platen")) setPlatenThumbnailSize(d.intValue("ThumbnailSize_Platen"));
  setFilmThumbnailSize(d.intValue("ThumbnailSize"));
  setColorModeWhenUIOff(d.boolean("UIOffColorMode"));
  setTextOcrWhenUIOff(d.boolean("UIOffTextOCR"));
  setSmallThumbanilWhenUIOff(d.boolean("UIOffThumbSize"));
  setBitEnabled(d.boolean("BitEnabled"));
  if (d.contains("EnableLargeScan")) setEnableLargeScan(d.boolean("EnableLargeScan"));
  setAutoExit(d.intValue("AutoExit"));
  setIndexLayout(d.intValue("IndexLayout"));
  if (d.contains("ADFOutput")) setADFOutput(d.boolean("ADFOutput"));
  if (d.contains("ADFSetting_HighSpeed")) setADF_HighSpeed(d.intValue("ADFSetting_HighSpeed"));
  if (d.contains("ADFSetting_OrderRejection")) setADF_OrderRejection(d.intValue("ADFSetting_OrderRejection"));

  const fnd::Dictionary& color = d.dictionary("Color");
  // The first argument picks a group of colour modes, not a single mode: 3 reaches the colour
  // setting, and 1 and 0 below reach the gray and monochrome ones.
  setColorSetting(3, color.intValue("ColorSync"));
  setInputPf_Name(0, color.string("InProfileStr"));
  setInputPf_FilePath(0, color.string("InProfileFilePath"));
  setInputPf_Name(1, color.string("InProfileNegaStr"));
  setInputPf_FilePath(1, color.string("InProfileNegaFilePath"));
  setInputPf_Name(2, color.string("InProfilePosiStr"));
  setInputPf_FilePath(2, color.string("InProfilePosiFilePath"));
  setOutputPf_Name(color.string("OutProfileStr"));
  setOutputPf_FilePath(color.string("OutProfileFilePath"));
  setMonitor(color.boolean("MonitorCorrect"));
  setColorSetting(1, d.dictionary("Gray").intValue("ColorSync"));
  setColorSetting(0, d.dictionary("Monochrome").intValue("ColorSync"));

  setAlwaysAutoTone(d.boolean("AutoToneAlways"));
  // The gamma is inverted for the monitor correction: an older file without one keeps 2.2.
  setMonitorGamma(usableGamma(d.real("MonitorGammma")));
  setLampTime(d.intValue("LampOffTime"));
  setQuietMode(d.boolean("QuietMode"));
  // The path is filtered before the setter sees it, so a stored "" and a missing key both end as
  // unset.
  setTempPath(folderString(d, "TempFilePath"));
  setMusic(d.boolean("PlayMusic"));
  // These three keep "" as a value of their own, so unset is written as a missing key.
  if (d.contains("MusicFilePath")) setMusicPath(presentString(d, "MusicFilePath"));
  setSound(d.boolean("PlaySound"));
  if (d.contains("SoundFilePath")) setSoundPath(presentString(d, "SoundFilePath"));
  if (d.contains("CalibrationEveryScan")) setCalibrationEveryScan(d.intValue("CalibrationEveryScan"));
  setSavePath(folderString(d, "SaveFilePath"));
  if (d.contains("SaveFileName")) setSaveName(presentString(d, "SaveFileName"));
  setFileFormat(d.intValue("SaveFileFormat"));
  setFileCompression(d.intValue("SaveCompression"));

  // A stored bookmark wins; otherwise one is made from the stored path.
  auto readBookmark = [&d](std::string_view bookmarkKey, std::string_view pathKey) -> Bookmark {
    // An entry of another type than data is passed over, and the path is tried as if no bookmark
    // were stored. An empty path gives no bookmark, because makeBookmark() answers null for it.
    if (const fnd::Value* b = d.find(bookmarkKey); b && b->isData()) return std::make_shared<const fnd::Data>(b->toData());
    if (d.contains(pathKey)) return makeBookmark(d.string(pathKey));
    return nullptr;
  };
  // The bookmarks are assigned after the paths, so these values are the ones that stay whatever
  // the path setters do.
  mSoundPathBookmark = readBookmark("SoundPathBookmark", "SoundFilePath");
  mTempPathBookmark = readBookmark("TempPathBookmark", "TempFilePath");
  mSavePathBookmark = readBookmark("SavePathBookmark", "SaveFilePath");
}

// The counterpart of the constructor above: a field added to one needs the same key, spelled the
// same way, in the other. That holds for odd spellings such as "MonitorGammma" too, since changing
// one would orphan the values in stored files.
fnd::Dictionary Quirel_PreferenceInfo::getDictionary() const {
  fnd::Dictionary d;
  d.set("PreviewWhenStart", mPrevStart);
  d.set("CropAfterPreview", mCropAfterPrev);
  d.set("ThumbnailSize_Platen", mThumbnailSize_Platen);
  d.set("ThumbnailSize", mThumbnailSize_Film);
  d.set("UIOffColorMode", mColorMode);
  d.set("UIOffTextOCR", mTextOcr);
  d.set("UIOffThumbSize", mSmallThumbanil);
  d.set("BitEnabled", mBitEnabled);
  d.set("EnableLargeScan", mEnableLargeScan);
  d.set("AutoExit", mAutoExit);
  d.set("IndexLayout", mIndexLayout);
  d.set("ADFOutput", mADFOutput);
  d.set("ADFSetting_HighSpeed", mADF_HighSpeed);
  d.set("ADFSetting_OrderRejection", mADF_OrderRejection);
  // The profiles and the monitor flag lie inside "Color", while the gray and monochrome
  // dictionaries hold just their setting. "OutProfileFileName" is derived from the path at each
  // write and is not read back by the constructor.
  d.set("Color", fnd::Dictionary{{"ColorSync", mColorSettingColor},
                                 {"InProfileStr", mInputPf_Name_R},
                                 {"InProfileFilePath", mInputPf_FilePath_R},
                                 {"InProfileNegaStr", mInputPf_Name_N},
                                 {"InProfileNegaFilePath", mInputPf_FilePath_N},
                                 {"InProfilePosiStr", mInputPf_Name_P},
                                 {"InProfilePosiFilePath", mInputPf_FilePath_P},
                                 {"OutProfileStr", mOutputPf_Name},
                                 {"OutProfileFilePath", mOutputPf_FilePath},
                                 {"OutProfileFileName", lastPathComponent(mOutputPf_FilePath)},
                                 {"MonitorCorrect", mMonitor}});
  d.set("Gray", fnd::Dictionary{{"ColorSync", mColorSettingGray}});
  d.set("Monochrome", fnd::Dictionary{{"ColorSync", mColorSettingMono}});
  d.set("AutoToneAlways", mAlwaysAutoTone);
  d.set("MonitorGammma", mGamma);
  d.set("LampOffTime", mLampTime);
  d.set("QuietMode", mQuietMode);
  // A folder always ends in "/", so "" can only mean unset.
  d.set("TempFilePath", mTempPath.value_or(""));
  d.set("PlayMusic", mMusic);
  // Left out when unset, because "" would come back as a value that is set.
  if (mMusicPath) d.set("MusicFilePath", *mMusicPath);
  d.set("PlaySound", mSound);
  if (mSoundPath) d.set("SoundFilePath", *mSoundPath);
  d.set("CalibrationEveryScan", mCalibrationEveryScan);
  d.set("SaveFilePath", mSavePath.value_or(""));
  if (mSaveName) d.set("SaveFileName", *mSaveName);
  d.set("SaveFileFormat", mFileFormat);
  d.set("SaveCompression", mFileCompression);
  // An unset bookmark is left out; the next read then tries to make one from the stored path.
  if (mSoundPathBookmark) d.set("SoundPathBookmark", *mSoundPathBookmark);
  if (mTempPathBookmark) d.set("TempPathBookmark", *mTempPathBookmark);
  if (mSavePathBookmark) d.set("SavePathBookmark", *mSavePathBookmark);
  return d;
}

// An empty folder gives the bare file name, which is relative to the working directory. One "/" is
// added when the folder does not end in one, and a leading "~" is not expanded.
std::string Quirel_PreferenceInfo::filePath(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder + kFileName;
  return folder + "/" + kFileName;
}

bool Quirel_PreferenceInfo::writeToFolder(const std::string& folder, std::string* error) const {
  return Quirel_SettingsDictionaryFile::write(filePath(folder), getDictionary(), error);
}

// Answers the defaults when the file gives no dictionary, so the caller cannot tell that case from
// stored defaults; readFile() can.
Quirel_PreferenceInfo Quirel_PreferenceInfo::readFromFolder(const std::string& folder) {
  return readFile(filePath(folder)).value_or(Quirel_PreferenceInfo());
}

std::optional<Quirel_PreferenceInfo> Quirel_PreferenceInfo::readFile(const std::string& path) {
  const std::optional<fnd::Dictionary> stored = Quirel_SettingsDictionaryFile::read(path);
  if (!stored) return std::nullopt;
  return Quirel_PreferenceInfo(*stored);
}

// Takes over every member, the bookmarks by sharing their bytes.
void Quirel_PreferenceInfo::copy(const Quirel_PreferenceInfo& other) {
  if (&other != this) *this = other;
}

// Modes 3 to 5 share the colour setting, 1 and 2 the gray one, and every other number, negative
// ones included, the monochrome one. Setting mode 4 therefore changes what modes 3 and 5 answer.
// getColorSetting() must keep the same grouping.
void Quirel_PreferenceInfo::setColorSetting(int colorMode, int value) {
  if (colorMode >= 3 && colorMode <= 5) mColorSettingColor = value;
  else if (colorMode == 1 || colorMode == 2) mColorSettingGray = value;
  else mColorSettingMono = value;
}

int Quirel_PreferenceInfo::getColorSetting(int colorMode) const {
  if (colorMode >= 3 && colorMode <= 5) return mColorSettingColor;
  if (colorMode == 1 || colorMode == 2) return mColorSettingGray;
  return mColorSettingMono;
}

// Index 0 and 1 have their own slots, and any other number lands in the third. An unset name is
// stored as "", so the two cannot be told apart afterwards.
void Quirel_PreferenceInfo::setInputPf_Name(int index, const std::optional<std::string>& name) {
  (index == 0 ? mInputPf_Name_R : index == 1 ? mInputPf_Name_N : mInputPf_Name_P) = name.value_or("");
}

std::string Quirel_PreferenceInfo::getInputPf_Name(int index) const {
  return index == 0 ? mInputPf_Name_R : index == 1 ? mInputPf_Name_N : mInputPf_Name_P;
}

// Uses the same slots as the names, so a name and its path belong together under one index.
void Quirel_PreferenceInfo::setInputPf_FilePath(int index, const std::optional<std::string>& path) {
  (index == 0 ? mInputPf_FilePath_R : index == 1 ? mInputPf_FilePath_N : mInputPf_FilePath_P) = path.value_or("");
}

std::string Quirel_PreferenceInfo::getInputPf_FilePath(int index) const {
  return index == 0 ? mInputPf_FilePath_R : index == 1 ? mInputPf_FilePath_N : mInputPf_FilePath_P;
}

// "/tmp" becomes "/tmp/", and a path that ends in "/" stays as it is. An empty path becomes "/",
// the root folder, so callers with a "" that means unset must turn it into no value first.
std::optional<std::string> Quirel_PreferenceInfo::folderPath(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  if (!path->empty() && path->back() == '/') return path;
  return *path + "/";
}

// Null stands both for no path and for a bookmark that could not be made; the failure is not
// reported further.
Quirel_PreferenceInfo::Bookmark Quirel_PreferenceInfo::makeBookmark(const std::optional<std::string>& path) {
  if (!path || path->empty()) return nullptr;
  std::optional<fnd::Data> data = fnd::Bookmark::create(*path);
  if (!data) return nullptr;
  return std::make_shared<const fnd::Data>(std::move(*data));
}

// No value means either that there is no bookmark or that its bytes do not resolve.
std::optional<std::string> Quirel_PreferenceInfo::resolveBookmark(const Bookmark& bookmark) {
  if (!bookmark) return std::nullopt;
  // Staleness is not looked at: the recorded path is answered as long as the data is a bookmark.
  const auto resolution = fnd::Bookmark::resolve(*bookmark);
  if (!resolution) return std::nullopt;
  return resolution->path;
}

// Names and paths are compared as exact strings, so two spellings of one file count as different
// profiles.
bool Quirel_PreferenceInfo::sameProfiles(const Quirel_PreferenceInfo& o) const {
  return mInputPf_Name_R == o.mInputPf_Name_R && mInputPf_FilePath_R == o.mInputPf_FilePath_R &&
         mInputPf_Name_N == o.mInputPf_Name_N && mInputPf_FilePath_N == o.mInputPf_FilePath_N &&
         mInputPf_Name_P == o.mInputPf_Name_P && mInputPf_FilePath_P == o.mInputPf_FilePath_P &&
         mOutputPf_Name == o.mOutputPf_Name && mOutputPf_FilePath == o.mOutputPf_FilePath;
}

// True means that nothing tested here differs, the opposite sense of needPreview().
bool Quirel_PreferenceInfo::compare(const Quirel_PreferenceInfo& o) const {
  if (mPrevStart != o.mPrevStart || mCropAfterPrev != o.mCropAfterPrev ||
      mThumbnailSize_Platen != o.mThumbnailSize_Platen || mThumbnailSize_Film != o.mThumbnailSize_Film ||
      mColorMode != o.mColorMode || mTextOcr != o.mTextOcr || mSmallThumbanil != o.mSmallThumbanil ||
      mBitEnabled != o.mBitEnabled || mEnableLargeScan != o.mEnableLargeScan || mAutoExit != o.mAutoExit ||
      mADF_OrderRejection != o.mADF_OrderRejection) {
    return false;
  }
  if (mColorSettingColor != o.mColorSettingColor || mColorSettingGray != o.mColorSettingGray ||
      mColorSettingMono != o.mColorSettingMono) {
    return false;
  }
  // The profiles count only while the colour setting is 1. Looking at this object's setting is
  // enough, since the test above has shown the other's to be equal. With both at 0, different
  // profiles do not make the objects differ here.
  if (mColorSettingColor == 1 && !sameProfiles(o)) return false;
  return mMonitor == o.mMonitor && mAlwaysAutoTone == o.mAlwaysAutoTone && mGamma == o.mGamma &&
         mLampTime == o.mLampTime && mQuietMode == o.mQuietMode && mTempPath == o.mTempPath &&
         mMusic == o.mMusic && mMusicPath == o.mMusicPath && mSound == o.mSound && mSoundPath == o.mSoundPath &&
         mCalibrationEveryScan == o.mCalibrationEveryScan && mSaveName == o.mSaveName &&
         mSavePath == o.mSavePath && mFileFormat == o.mFileFormat && mFileCompression == o.mFileCompression &&
         sameBookmark(mSoundPathBookmark, o.mSoundPathBookmark) &&
         sameBookmark(mTempPathBookmark, o.mTempPathBookmark) && sameBookmark(mSavePathBookmark, o.mSavePathBookmark);
}

// True means a difference that asks for a new preview. With withThumbnailSize false, a change of
// the thumbnail sizes alone answers false.
bool Quirel_PreferenceInfo::needPreview(const Quirel_PreferenceInfo& o, bool withThumbnailSize) const {
  if (withThumbnailSize &&
      (mThumbnailSize_Platen != o.mThumbnailSize_Platen || mThumbnailSize_Film != o.mThumbnailSize_Film)) {
    return true;
  }
  if (mColorSettingColor != o.mColorSettingColor || mColorSettingGray != o.mColorSettingGray ||
      mColorSettingMono != o.mColorSettingMono) {
    return true;
  }
  // The same rule as in compare(): the colour settings are known to be equal by now, and profiles
  // matter only at 1.
  if (mColorSettingColor == 1 && !sameProfiles(o)) return true;
  return mMonitor != o.mMonitor || mAlwaysAutoTone != o.mAlwaysAutoTone || mGamma != o.mGamma;
}

// True means the same, as in compare(). The temporary folder takes part as well, so a change of
// that path alone answers false.
bool Quirel_PreferenceInfo::compareForToneSetting(const Quirel_PreferenceInfo& o) const {
  return mThumbnailSize_Platen == o.mThumbnailSize_Platen && mThumbnailSize_Film == o.mThumbnailSize_Film &&
         mColorSettingColor == o.mColorSettingColor && mColorSettingGray == o.mColorSettingGray &&
         mColorSettingMono == o.mColorSettingMono && mAlwaysAutoTone == o.mAlwaysAutoTone && mGamma == o.mGamma &&
         mTempPath == o.mTempPath;
}

// Overwrites this object in place, so a member that no call below sets keeps its value. The values
// go through the same setters as those read from the file.
void Quirel_PreferenceInfo::setDataFromFavorite(const Quirel_FavoriteSetting& f) {
  setPrevStart(f.getPrevStart());
  setCropAfterPrev(f.getCropAfterPrev());
  setPlatenThumbnailSize(f.getPlatenThumbnailSize());
  setFilmThumbnailSize(f.getFilmThumbnailSize());
  setColorModeWhenUIOff(f.getColorModeWhenUIOff());
  setTextOcrWhenUIOff(f.getTextOcrWhenUIOff());
  setSmallThumbanilWhenUIOff(f.getSmallThumbanilWhenUIOff());
  setBitEnabled(f.getBitEnabled());
  setEnableLargeScan(f.getEnableLargeScan());
  setAutoExit(f.getAutoExit());
  setADF_OrderRejection(f.getADF_OrderRejection());
  setIndexLayout(f.getIndexLayout());
  setADFOutput(f.getADFOutput());
  setADF_HighSpeed(f.getADF_HighSpeed());
  // A favourite brings one colour setting together with its mode, so the settings of the other two
  // groups stay. A favourite in mode 1 changes just the gray setting.
  setColorSetting(f.getColorMode(), f.getColorSetting());
  for (int i = 0; i < 3; ++i) {
    setInputPf_Name(i, f.getInputPf_Name(i));
    setInputPf_FilePath(i, f.getInputPf_FilePath(i));
  }
  setOutputPf_Name(f.getOutputPf_Name());
  setOutputPf_FilePath(f.getOutputPf_FilePath());
  setMonitor(f.getMonitor());
  setAlwaysAutoTone(f.getAlwaysAutoTone());
  // The gamma passes the same filter as one read from the file, because it is inverted later in
  // the same way.
  setMonitorGamma(usableGamma(f.getMonitorGamma()));
  setLampTime(f.getLampTime());
  setQuietMode(f.getQuietMode());
  // A favourite keeps unset folders as ""; they stay unset here rather than becoming "/".
  auto folder = [](std::optional<std::string> p) { return p && p->empty() ? std::nullopt : p; };
  setTempPath(folder(f.getTempPath()));
  // Each bookmark is set after its path, so the favourite's own bookmark is what stays.
  setTempPathBookmark(f.getTempPathBookmark());
  setSound(f.getSound());
  setSoundPath(f.getSoundPath());
  setSoundPathBookmark(f.getSoundPathBookmark());
  setCalibrationEveryScan(f.getCalibrationEveryScan());
  setSavePath(folder(f.getSavePath()));
  setSavePathBookmark(f.getSavePathBookmark());
  setSaveName(f.getSaveName());
  setFileFormat(f.getFileFormat());
  setFileCompression(f.getFileCompression());
}
