/*
 * Keeps one favourite's settings in private members behind small inline accessors, with loading,
 * saving and resetting left to the source file. The setters store what they get without checking
 * ranges or adjusting related values, so consistency between fields is up to the caller. Optional
 * strings follow three conventions: the entry and output size names can be cleared with nullopt,
 * the tone setting name, paths and save name ignore it, and the profile strings turn it into an
 * empty string. A filled object becomes a stored entry through getDictionary, and the explicit
 * dictionary constructor reverses that.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/model/CropValueGroups.h"
#include "ui/model/OutputSize.h"
#include "ui/model/PreferenceInfo.h"

// A forward declaration is enough for the pointers and unique_ptr members below, provided the
// destructor stays out of line.
class Quirel_CropInfo;

// A named snapshot of the advanced mode's settings for one image source: input and output
// settings of the focused crop, image corrections, tone values, the state of the settings panel
// and its dialogs, a full preference set (applied with Quirel_PreferenceInfo::setDataFromFavorite)
// and whether each confirmation message is still shown. "Favorite.xml" in the settings folder is
// an array of these entries: platen entries first, then negative film, then positive film.
//
// Owns its crop records (private copies); dialog state and bookmarks are shared objects.
class Quirel_FavoriteSetting {
 public:
  using Bookmark = Quirel_PreferenceInfo::Bookmark;
  // Quirel_FavoriteFile has a constant of the same value for the same file. The two must stay
  // equal, or the two classes would work on different files.
  static constexpr const char* kFileName = "Favorite.xml";

  // The defaults, index 0, no name.
  Quirel_FavoriteSetting();
  // The defaults with the given index and name.
  Quirel_FavoriteSetting(int index, const std::optional<std::string>& name);
  // From a stored entry. An entry without "Name" reads with no name.
  explicit Quirel_FavoriteSetting(const fnd::Dictionary& entry);
  // Needs to be defined where Quirel_CropInfo is complete; making it inline here would break the
  // code that includes this header without the crop's own header.
  ~Quirel_FavoriteSetting();
  // Each favourite is the single owner of its crop records. Declaring the copy operations deleted
  // also means there are no implicit moves, so containers hold favourites through unique_ptr or
  // plain pointers.
  Quirel_FavoriteSetting(const Quirel_FavoriteSetting&) = delete;
  Quirel_FavoriteSetting& operator=(const Quirel_FavoriteSetting&) = delete;

  // Restores the defaults but keeps the index and the name. Crop pointers handed out earlier are
  // invalid afterwards.
  void initData();
  // The one way to change the index after construction. The settings themselves are kept.
  Quirel_FavoriteSetting& setValue(int index, const std::optional<std::string>& name);
  // Builds a new dictionary on each call, so changing the result does not change the favourite.
  fnd::Dictionary getDictionary() const;

  // "Favorite.xml" in `folder`.
  static std::string filePath(const std::string& folder);
  // The entries stored in `folder`, in file order, as far as Quirel_SettingsListFile::kMaxEntries
  // elements go; none when the file is missing or unreadable.
  static std::vector<std::unique_ptr<Quirel_FavoriteSetting>> readFromFolder(const std::string& folder);
  // Writes the three lists in that order, atomically, followed by what the file held that no
  // list shows (entries of other image sources, elements that are no entries, elements past
  // the readers' limit), as read.
  static bool writeToFolder(const std::string& folder, const std::vector<const Quirel_FavoriteSetting*>& platen,
                            const std::vector<const Quirel_FavoriteSetting*>& negative,
                            const std::vector<const Quirel_FavoriteSetting*>& positive, std::string* error = nullptr);

  // Set through a constructor, a stored entry or setValue. Nothing in this class keeps it in step
  // with the entry's position in a list.
  int getIndex() const { return mIndex; }
  // Nullopt removes the name here, whereas setToneSettingName ignores it.
  void setName(const std::optional<std::string>& name) { mName = name; }
  std::optional<std::string> getName() const { return mName; }
  // Decides the list an entry belongs to: 0 is platen, 1 and 3 are negative film, 2 and 4 are
  // positive film. When an entry with any other source is found in the file, writeToFolder carries
  // it over as one that no list shows.
  void setImageSource(int v) { mImageSource = v; }
  int getImageSource() const { return mImageSource; }
  void setPaperSize(int v) { mPaperSize = v; }
  int getPaperSize() const { return mPaperSize; }
  // The default is 1, not 0 as for the neighbouring selections. Changing the unit does not convert
  // the output width and height, which carry their cm, inch and pixel values at the same time.
  void setUnit(int v) { mUnit = v; }
  int getUnit() const { return mUnit; }
  void setColorMode(int v) { mColorMode = v; }
  int getColorMode() const { return mColorMode; }
  void setResolution(int v) { mResolution = v; }
  int getResolution() const { return mResolution; }
  void setOutputSize(int v) { mOutputSize = v; }
  int getOutputSize() const { return mOutputSize; }
  // Nullopt clears the name, and getDictionary then leaves "OutputSizeName" out of the entry.
  void setOutputSizeName(const std::optional<std::string>& name) { mOutputSizeName = name; }
  std::optional<std::string> getOutputSizeName() const { return mOutputSizeName; }
  // Replaces the cm, inch and pixel values together. Nothing here derives one from another, so the
  // caller supplies three that agree.
  void setOutputSizeWidth(const OutputSizeLength& v) { mOutputSizeWidth = v; }
  OutputSizeLength getOutputSizeWidth() const { return mOutputSizeWidth; }
  void setOutputSizeHeight(const OutputSizeLength& v) { mOutputSizeHeight = v; }
  OutputSizeLength getOutputSizeHeight() const { return mOutputSizeHeight; }
  // Just a flag: setting it does not swap the stored width and height.
  void setOutputSizeRotated(bool v) { mOutputSizeRotated = v; }
  bool getOutputSizeRotated() const { return mOutputSizeRotated; }
  // The setting of this favourite's scan, stored as "AutoTone". It is independent of
  // setAlwaysAutoTone, a boolean in the preference set stored as "AutoToneAlways".
  void setAutoTone(int v) { mAutoTone = v; }
  int getAutoTone() const { return mAutoTone; }
  // Copies the crop into the favourite's own record; null leaves it as it is.
  void setBaseCropOfDataPersistence(const Quirel_CropInfo* crop);
  // Null until a crop has been copied in or read from an entry. The favourite keeps ownership, and
  // although the method is const, changes made through the pointer alter the favourite's own
  // record.
  Quirel_CropInfo* getBaseCropOfDataPersistence() const { return mReferenceCrop.get(); }
  // Stored under "ImageAdjustment", not under a key that resembles the method name.
  void setColorAdjust(int v) { mColorAdjust = v; }
  int getColorAdjust() const { return mColorAdjust; }
  void setCopyGamma(int v) { mCopyGamma = v; }
  int getCopyGamma() const { return mCopyGamma; }
  void setUnsharpMask(int v) { mUnsharpMask = v; }
  int getUnsharpMask() const { return mUnsharpMask; }
  void setDescreen(int v) { mDescreen = v; }
  int getDescreen() const { return mDescreen; }
  void setReduceDust(int v) { mReduceDust = v; }
  int getReduceDust() const { return mReduceDust; }
  // A value of its own beside setReduceDust, stored as "ReduceDustForFAU"; setting one leaves the
  // other unchanged.
  void setReduceDustFAU(int v) { mReduceDustFAU = v; }
  int getReduceDustFAU() const { return mReduceDustFAU; }
  void setRemoveDust(int v) { mRemoveDust = v; }
  int getRemoveDust() const { return mRemoveDust; }
  void setFadingCorrect(int v) { mFadingCorrect = v; }
  int getFadingCorrect() const { return mFadingCorrect; }
  void setGrainCorrect(int v) { mGrainCorrect = v; }
  int getGrainCorrect() const { return mGrainCorrect; }
  void setLightCorrect(int v) { mLightCorrect = v; }
  int getLightCorrect() const { return mLightCorrect; }
  void setBookCorrect(int v) { mBookCorrect = v; }
  int getBookCorrect() const { return mBookCorrect; }
  void setAutoDocCorrect(int v) { mAutoDocCorrect = v; }
  int getAutoDocCorrect() const { return mAutoDocCorrect; }
  void setExposureOpen(bool v) { mExposureOpen = v; }
  bool getExposureOpen() const { return mExposureOpen; }
  void setExposure(bool v) { mExposure = v; }
  bool isExposure() const { return mExposure; }
  // Kept whether or not setExposure is on, so switching exposure off and on again brings back the
  // same value. The default is 100.
  void setExposureValue(int v) { mExposureValue = v; }
  int getExposureValue() const { return mExposureValue; }
  // The switch for applying tone values to all. The exposure flag, exposure value and base crop
  // that go with it have the three setter pairs below, and turning the switch off does not clear
  // them.
  void setApplyToneValueToAll(bool v) { mAllExposure = v; }
  bool isApplyToneValueToAll() const { return mAllExposure; }
  void setExposureOfApplyToneValueToAll(bool v) { mAllExposureBase = v; }
  bool isExposureOfApplyToneValueToAll() const { return mAllExposureBase; }
  void setExposureValueOfApplyToneValueToAll(int v) { mAllExposureBaseValue = v; }
  int getExposureValueOfApplyToneValueToAll() const { return mAllExposureBaseValue; }
  // Copies into a second record, separate from the one of setBaseCropOfDataPersistence. Null
  // leaves the present record alone.
  void setBaseCropOfApplyToneValueToAll(const Quirel_CropInfo* crop);
  // Null when no crop was stored. The pointer remains the favourite's property and ends with it or
  // with the next initData.
  Quirel_CropInfo* getBaseCropOfApplyToneValueToAll() const { return mAllExposureBaseCrop.get(); }
  void setScanSettingOpen(bool v) { mScanSettingOpen = v; }
  bool getScanSettingOpen() const { return mScanSettingOpen; }
  void setHighQualityMode(bool v) { mHighQualityMode = v; }
  bool getHighQualityMode() const { return mHighQualityMode; }
  void setCalibrationOpen(bool v) { mCalibrationOpen = v; }
  bool getCalibrationOpen() const { return mCalibrationOpen; }
  // The number and the name of the tone setting are stored independently; changing the number does
  // not look up or clear the name.
  void setToneSettingNo(int v) { mToneSettingNo = v; }
  int getToneSettingNo() const { return mToneSettingNo; }
  // Nullopt leaves the name as it is.
  void setToneSettingName(const std::optional<std::string>& name) { if (name) mToneSettingName = name; }
  std::optional<std::string> getToneSettingName() const { return mToneSettingName; }
  // Kept as given (shared); null clears.
  void setDialogState(fnd::SharedDictionary state) { mDialogState = std::move(state); }
  // Hands out the shared object itself and not a copy; null means that no state was stored.
  fnd::SharedDictionary getDialogState() const { return mDialogState; }
  void setColorBalance(const ColorBalanceValues& v) { mColorBalance = v; }
  ColorBalanceValues getColorBalance() const { return mColorBalance; }
  // Stored as "OpenBtnState". It starts open, unlike the exposure, scan setting and calibration
  // panels, which start closed.
  void setToneBC_OpenState(bool v) { mOpenBtnState = v; }
  bool getToneBC_OpenState() const { return mOpenBtnState; }
  // This and the histogram and tone curve setters replace the whole group, so to change one
  // channel, get the group, edit it and set it back.
  void setToneBC(const ToneBCValues& v) { mToneBC = v; }
  ToneBCValues getToneBC() const { return mToneBC; }
  void setHistogram(const HistogramValues& v) { mHistogram = v; }
  HistogramValues getHistogram() const { return mHistogram; }
  // Carries the curve selection, the point counts and both point arrays together. The counts are
  // taken as given, so they have to match the points filled in.
  void setToneCurve(const ToneCurveValues& v) { mToneCurve = v; }
  ToneCurveValues getToneCurve() const { return mToneCurve; }
  void setThreshold(int v) { mThreshold = v; }
  int getThreshold() const { return mThreshold; }

  // The preference set, named as in the preferences record.
  void setPrevStart(int v) { mPrefPrevStart = v; }
  int getPrevStart() const { return mPrefPrevStart; }
  void setCropAfterPrev(int v) { mPrefCropAfterPrev = v; }
  int getCropAfterPrev() const { return mPrefCropAfterPrev; }
  // Platen and film sizes are separate, with the keys "ThumbnailSize_Platen" and "ThumbnailSize";
  // the latter belongs to film.
  void setPlatenThumbnailSize(int v) { mPrefThumbnailSize_Platen = v; }
  int getPlatenThumbnailSize() const { return mPrefThumbnailSize_Platen; }
  void setFilmThumbnailSize(int v) { mPrefThumbnailSize_Film = v; }
  int getFilmThumbnailSize() const { return mPrefThumbnailSize_Film; }
  void setColorModeWhenUIOff(bool v) { mPrefUIOffColor = v; }
  bool getColorModeWhenUIOff() const { return mPrefUIOffColor; }
  void setTextOcrWhenUIOff(bool v) { mPrefUIOffTextOcr = v; }
  bool getTextOcrWhenUIOff() const { return mPrefUIOffTextOcr; }
  void setSmallThumbanilWhenUIOff(bool v) { mPrefUIOffThumbanil = v; }
  bool getSmallThumbanilWhenUIOff() const { return mPrefUIOffThumbanil; }
  void setBitEnabled(bool v) { mPrefBitEnabled = v; }
  bool getBitEnabled() const { return mPrefBitEnabled; }
  void setEnableLargeScan(bool v) { mPrefEnableLargeScan = v; }
  bool getEnableLargeScan() const { return mPrefEnableLargeScan; }
  void setAutoExit(int v) { mPrefAutoExit = v; }
  int getAutoExit() const { return mPrefAutoExit; }
  void setADF_OrderRejection(int v) { mPrefADF_OrderRejection = v; }
  int getADF_OrderRejection() const { return mPrefADF_OrderRejection; }
  void setIndexLayout(int v) { mPrefIndexLayout = v; }
  int getIndexLayout() const { return mPrefIndexLayout; }
  void setADFOutput(bool v) { mPrefADFOutput = v; }
  bool getADFOutput() const { return mPrefADFOutput; }
  void setADF_HighSpeed(int v) { mPrefADF_HighSpeed = v; }
  int getADF_HighSpeed() const { return mPrefADF_HighSpeed; }
  // Held in mPrefColorSync and stored as "ColorSync", so search for that name when following the
  // value into the file.
  void setColorSetting(int v) { mPrefColorSync = v; }
  int getColorSetting() const { return mPrefColorSync; }
  // Index 0 reflective, 1 negative film, any other positive film; nullopt stores "".
  void setInputPf_Name(int index, const std::optional<std::string>& name);
  // Uses the setter's index mapping. An unset profile comes back as an empty string, since these
  // fields are no optionals.
  std::string getInputPf_Name(int index) const;
  void setInputPf_FilePath(int index, const std::optional<std::string>& path);
  std::string getInputPf_FilePath(int index) const;
  // There is one output profile, so no index is needed, while the input profiles are kept
  // separately for three kinds of original.
  void setOutputPf_Name(const std::optional<std::string>& name) { mPrefOutputPf_Name = name.value_or(""); }
  std::string getOutputPf_Name() const { return mPrefOutputPf_Name; }
  void setOutputPf_FilePath(const std::optional<std::string>& path) { mPrefOutputPf_FilePath = path.value_or(""); }
  std::string getOutputPf_FilePath() const { return mPrefOutputPf_FilePath; }
  void setMonitor(bool v) { mPrefMonitor = v; }
  bool getMonitor() const { return mPrefMonitor; }
  void setAlwaysAutoTone(bool v) { mPrefAutoTone = v; }
  bool getAlwaysAutoTone() const { return mPrefAutoTone; }
  // Stored without limits, and the untouched default is 0.0. Code that divides by the gamma has to
  // deal with that value first.
  void setMonitorGamma(double v) { mPrefGamma = v; }
  double getMonitorGamma() const { return mPrefGamma; }
  void setLampTime(int v) { mPrefLampTime = v; }
  int getLampTime() const { return mPrefLampTime; }
  void setQuietMode(bool v) { mPrefQuietMode = v; }
  bool getQuietMode() const { return mPrefQuietMode; }
  // Paths and the save name: nullopt leaves them as they are; no "/" is added here.
  void setTempPath(const std::optional<std::string>& path) { if (path) mPrefTempPath = path; }
  // Nullopt until a path is set or an entry is read. Since the setter ignores nullopt, a path can
  // be replaced but is cleared by nothing short of initData.
  std::optional<std::string> getTempPath() const { return mPrefTempPath; }
  // Takes the bookmark as given, and null removes it. The path string is a separate field and is
  // not updated, so a caller who changes one normally sets both.
  void setTempPathBookmark(Bookmark b) { mPrefTempPathBookmark = std::move(b); }
  Bookmark getTempPathBookmark() const { return mPrefTempPathBookmark; }
  // Makes the bookmark from a path and replaces the earlier one, without touching mPrefTempPath.
  void setTempPathBookmarkURL(const std::optional<std::string>& path) {
    mPrefTempPathBookmark = Quirel_PreferenceInfo::makeBookmark(path);
  }
  // Resolved again on each call, and nothing is cached. The result can therefore differ from
  // getTempPath, which returns the string exactly as it was set.
  std::optional<std::string> getTempPathBookmarkURL() const {
    return Quirel_PreferenceInfo::resolveBookmark(mPrefTempPathBookmark);
  }
  void setSound(bool v) { mPrefSound = v; }
  bool getSound() const { return mPrefSound; }
  void setSoundPath(const std::optional<std::string>& path) { if (path) mPrefSoundPath = path; }
  std::optional<std::string> getSoundPath() const { return mPrefSoundPath; }
  void setSoundPathBookmark(Bookmark b) { mPrefSoundPathBookmark = std::move(b); }
  Bookmark getSoundPathBookmark() const { return mPrefSoundPathBookmark; }
  // Same pattern as for the temporary path: the bookmark is replaced, and mPrefSoundPath keeps its
  // own value.
  void setSoundPathBookmarkURL(const std::optional<std::string>& path) {
    mPrefSoundPathBookmark = Quirel_PreferenceInfo::makeBookmark(path);
  }
  std::optional<std::string> getSoundPathBookmarkURL() const {
    return Quirel_PreferenceInfo::resolveBookmark(mPrefSoundPathBookmark);
  }
  void setCalibrationEveryScan(int v) { mPrefCalibrationEveryScan = v; }
  int getCalibrationEveryScan() const { return mPrefCalibrationEveryScan; }
  // Folder and file name are separate fields, stored as "SaveFilePath" and "SaveFileName", and
  // neither is derived from the other.
  void setSavePath(const std::optional<std::string>& path) { if (path) mPrefSavePath = path; }
  std::optional<std::string> getSavePath() const { return mPrefSavePath; }
  void setSavePathBookmark(Bookmark b) { mPrefSavePathBookmark = std::move(b); }
  Bookmark getSavePathBookmark() const { return mPrefSavePathBookmark; }
  // Replaces the bookmark of the save folder; getSavePath goes on returning the earlier string
  // until setSavePath is called.
  void setSavePathBookmarkURL(const std::optional<std::string>& path) {
    mPrefSavePathBookmark = Quirel_PreferenceInfo::makeBookmark(path);
  }
  std::optional<std::string> getSavePathBookmarkURL() const {
    return Quirel_PreferenceInfo::resolveBookmark(mPrefSavePathBookmark);
  }
  void setSaveName(const std::optional<std::string>& name) { if (name) mPrefSaveName = name; }
  std::optional<std::string> getSaveName() const { return mPrefSaveName; }
  // Format and compression are independent numbers, with defaults 0 and 1. Whether a pair makes
  // sense is not checked here.
  void setFileFormat(int v) { mPrefFileFormat = v; }
  int getFileFormat() const { return mPrefFileFormat; }
  void setFileCompression(int v) { mPrefFileCompression = v; }
  int getFileCompression() const { return mPrefFileCompression; }

  // For this and the flags that follow, true means that the message is still shown. An entry that
  // lacks a flag's key reads as true.
  void setShowBookCorrectMessage(bool v) { mMsg_BookCorrect = v; }
  bool getShowBookCorrectMessage() const { return mMsg_BookCorrect; }
  void setShowClearThumbnailMessage(bool v) { mMsg_ClearThumbnail = v; }
  bool getShowClearThumbnailMessage() const { return mMsg_ClearThumbnail; }
  void setShow100MBOverScanMessage(bool v) { mMsg_100MBOverScan = v; }
  bool getShow100MBOverScanMessage() const { return mMsg_100MBOverScan; }
  void setShow48or16BitScanMessage(bool v) { mMsg_48or16BitScan = v; }
  bool getShow48or16BitScanMessage() const { return mMsg_48or16BitScan; }
  void setShowSaveFavoriteMessage(bool v) { mMsg_SaveFavorite = v; }
  bool getShowSaveFavoriteMessage() const { return mMsg_SaveFavorite; }
  void setShowSaveToneSettingMessage(bool v) { mMsg_SaveToneSetting = v; }
  bool getShowSaveToneSettingMessage() const { return mMsg_SaveToneSetting; }
  void setShowChangeTabMessage(bool v) { mMsg_ChangeTab = v; }
  bool getShowChangeTabMessage() const { return mMsg_ChangeTab; }
  void setShowMultiPDFScanEndMessage(bool v) { mMsg_MultiPDFScanEnd = v; }
  bool getShowMultiPDFScanEndMessage() const { return mMsg_MultiPDFScanEnd; }
  void setShowColorModeAndDataFormatMessage(bool v) { mMsg_ColorModeAndDataFormat = v; }
  bool getShowColorModeAndDataFormatMessage() const { return mMsg_ColorModeAndDataFormat; }

 private:
  // The initialisers below largely repeat initData, which every constructor runs, so the values
  // there decide. Change a default in both places to keep them in step.
  int mIndex = 0;
  std::optional<std::string> mName;
  int mImageSource = 0;
  int mPaperSize = 0;
  int mColorMode = 0;
  int mUnit = 1;
  int mResolution = 0;
  int mOutputSize = 0;
  std::optional<std::string> mOutputSizeName;
  OutputSizeLength mOutputSizeWidth{};
  OutputSizeLength mOutputSizeHeight{};
  bool mOutputSizeRotated = false;
  int mAutoTone = 0;
  // Null means that no reference crop has been stored, and the entry then has no "ReferenceCrop"
  // key.
  std::unique_ptr<Quirel_CropInfo> mReferenceCrop;
  int mColorAdjust = 0;
  int mCopyGamma = 0;
  int mUnsharpMask = 0;
  int mDescreen = 0;
  int mReduceDust = 0;
  int mReduceDustFAU = 0;
  int mRemoveDust = 0;
  int mFadingCorrect = 0;
  int mGrainCorrect = 0;
  int mLightCorrect = 0;
  int mBookCorrect = 0;
  int mAutoDocCorrect = 0;
  bool mExposureOpen = false;
  bool mExposure = false;
  int mExposureValue = 100;
  bool mAllExposure = false;
  bool mAllExposureBase = false;
  int mAllExposureBaseValue = 100;
  std::unique_ptr<Quirel_CropInfo> mAllExposureBaseCrop;
  bool mScanSettingOpen = false;
  bool mHighQualityMode = false;
  bool mCalibrationOpen = false;
  int mToneSettingNo = 0;
  std::optional<std::string> mToneSettingName;
  // May be shared with whoever passed it in or fetched it, unlike the crop records, which are
  // private copies.
  fnd::SharedDictionary mDialogState;
  bool mOpenBtnState = true;
  ColorBalanceValues mColorBalance{};
  ToneBCValues mToneBC{};
  // The braces are not the working defaults: initData sets mid and gray to 128 and white to 255 in
  // each channel.
  HistogramValues mHistogram{};
  // Likewise completed by initData, which gives each channel two points and a count of 2.
  ToneCurveValues mToneCurve{};
  int mThreshold = 72;
  int mPrefPrevStart = 0;
  int mPrefCropAfterPrev = 0;
  int mPrefThumbnailSize_Platen = 1;
  int mPrefThumbnailSize_Film = 1;
  bool mPrefUIOffColor = false;
  bool mPrefUIOffTextOcr = false;
  bool mPrefUIOffThumbanil = false;
  bool mPrefBitEnabled = false;
  bool mPrefEnableLargeScan = false;
  int mPrefAutoExit = 0;
  int mPrefADF_OrderRejection = 0;
  int mPrefIndexLayout = 0;
  bool mPrefADFOutput = true;
  int mPrefADF_HighSpeed = 0;
  int mPrefColorSync = 0;
  // The suffixes R, N and P stand for index 0, index 1 and any other index of the input profile
  // accessors.
  std::string mPrefInputPf_Name_R, mPrefInputPf_FilePath_R;
  std::string mPrefInputPf_Name_N, mPrefInputPf_FilePath_N;
  std::string mPrefInputPf_Name_P, mPrefInputPf_FilePath_P;
  std::string mPrefOutputPf_Name, mPrefOutputPf_FilePath;
  bool mPrefMonitor = false;
  bool mPrefAutoTone = false;
  // 0.0 marks a gamma that was never set; it is saved and read back unchanged so that the entry
  // compares equal to itself.
  double mPrefGamma = 0.0;
  int mPrefLampTime = 12;
  bool mPrefQuietMode = false;
  // Optional, so that "never set" can be told apart from a path that was given. The profile
  // strings above do not make that distinction.
  std::optional<std::string> mPrefTempPath;
  bool mPrefSound = false;
  std::optional<std::string> mPrefSoundPath;
  int mPrefCalibrationEveryScan = 0;
  std::optional<std::string> mPrefSaveName;
  std::optional<std::string> mPrefSavePath;
  int mPrefFileFormat = 0;
  int mPrefFileCompression = 1;
  // Shared pointers to immutable data, so handing one to the preferences and back copies no bytes.
  // Null means no bookmark, and its key is then left out of the entry.
  Bookmark mPrefSoundPathBookmark;
  Bookmark mPrefTempPathBookmark;
  Bookmark mPrefSavePathBookmark;
  bool mMsg_BookCorrect = true;
  bool mMsg_ClearThumbnail = true;
  bool mMsg_100MBOverScan = true;
  bool mMsg_48or16BitScan = true;
  bool mMsg_SaveFavorite = true;
  bool mMsg_SaveToneSetting = true;
  bool mMsg_ChangeTab = true;
  bool mMsg_MultiPDFScanEnd = true;
  bool mMsg_ColorModeAndDataFormat = true;
};
