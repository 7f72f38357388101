// The preferences taken over after the preferences dialog: a new lamp-off time goes to the
// scanner, a dropped 16-bit option lowers the frames' colour modes, a changed colour-management
// choice resets the tone settings, a changed thumbnail size or monitor gamma makes a new
// preview, and otherwise the preview model recomputes the corrected preview.

#include "ui/base/FileManager.h"
#include "ui/base/PostNotification.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"
#include "ui/settings/PrefsDialog.h"

namespace {

// The values the close compares, read from one preference record.
struct PrefsCompared {
  bool bitEnabled = false;
  bool largeScan = false;
  int lampTime = 0;
  int thumbnailSize = 0;
  // Holds the choice for one colour mode, the one passed to prefsCompared, not for the whole
  // record.
  int colorSetting = 0;
  std::string inputProfile;
  std::string outputProfile;
  bool monitor = false;
  bool alwaysAutoTone = false;
  double monitorGamma = 0;
};

// Both records must be read with the same arguments; otherwise a difference could come from the
// arguments and not from the user's change.
PrefsCompared prefsCompared(const Quirel_PreferenceInfo& p, bool filmThumbnailSize, int colorMode, int profileSlot) {
  PrefsCompared v;
  v.bitEnabled = p.getBitEnabled();
  v.largeScan = p.getEnableLargeScan();
  v.lampTime = p.getLampTime();
  v.thumbnailSize = filmThumbnailSize ? p.getFilmThumbnailSize() : p.getPlatenThumbnailSize();
  v.colorSetting = p.getColorSetting(colorMode);
  v.inputProfile = p.getInputPf_Name(profileSlot);
  v.outputProfile = p.getOutputPf_Name();
  v.monitor = p.getMonitor();
  v.alwaysAutoTone = p.getAlwaysAutoTone();
  v.monitorGamma = p.getMonitorGamma();
  return v;
}

// Which input profile of the record the caller's source uses.
int prefsProfileSlot(int uiMode, int imageSource, bool autoScan) {
  if (autoScan) return 0;
  // Source numbers mean different slots by mode: 4 gives slot 2 when uiMode is 1 and slot 1
  // otherwise.
  if (uiMode == 1) return (imageSource == 1 || imageSource == 3) ? 1 : (imageSource == 2 || imageSource == 4) ? 2 : 0;
  return imageSource == 4 ? 1 : imageSource == 5 ? 2 : 0;
}

// These two tests pick out crops with exposure set, either for the crop itself or through the
// apply-to-all setting. Such crops get auto tone 0 in the close below.
bool prefsManualWithoutAll(const Quirel_CropInfo& c) { return c.isExposure() && !c.isApplyToneValueToAll(); }
bool prefsAllWithAllExposure(const Quirel_CropInfo& c) {
  return c.isApplyToneValueToAll() && c.isExposureOfApplyToneValueToAll();
}

}  // namespace

void Quirel_BaseScanMode::preferenceDialogClose(int uiMode, int imageSource, bool autoScanReflective) {
  if (!mPrefsDialog || !mPreferenceInfo) return;
  Quirel_PrefsDialog& dialog = *mPrefsDialog;
  if (dialog.isErrorClose()) {
    if (dialog.errorType() == 2) {
      mCenter.post("disableMainWindowControlPost", selfIdentity(), nullptr);
      return;
    }
    // The data source closes the driver on this.
    Quirel_PostNotification(mCenter).postExternalNotificationName(
        "Click_CloseButton", outwardObject(),
        fnd::makeShared(fnd::Dictionary{{"AutoExit", mPreferenceInfo->getAutoExit() != 0}}));
    return;
  }
  if (!dialog.isOkClose() || !dialog.getData()) return;

  const bool thumbnailMode = inThumbnailMode();
  const bool filmSize = !autoScanReflective && inFilmMode();
  const int slot = prefsProfileSlot(uiMode, imageSource, autoScanReflective);
  // Both snapshots are taken before copy() overwrites the old record, since everything below
  // depends on comparing them.
  const PrefsCompared was = prefsCompared(*mPreferenceInfo, filmSize, dialog.getColorMode(), slot);
  const PrefsCompared now = prefsCompared(*dialog.getData(), filmSize, dialog.getColorMode(), slot);
  mPreferenceInfo->copy(*dialog.getData());
  // Posted after the copy, so that receivers reading the record find the new values.
  mCenter.post(kSettingsChangedPost, selfIdentity(), nullptr);

  // The template first, then every frame.
  auto everyCrop = [this](const std::function<void(Quirel_CropInfo&)>& apply) {
    if (mTemplateCrop) apply(*mTemplateCrop);
    // The loop runs over a copy, which keeps the crops alive and the iterators valid even if the
    // applied function changes mCropList.
    const CropList crops = mCropList;
    for (const auto& crop : crops) apply(*crop);
  };
  const bool thumbnailSizeChanged = was.thumbnailSize != now.thumbnailSize;

  if (was.lampTime != now.lampTime)
    Quirel_PostNotification(mCenter).postExternalNotificationName(
        "Set_ShutOffLampTime", outwardObject(), fnd::makeShared(fnd::Dictionary{{"ShutOffLampTime", now.lampTime}}));

  if (was.bitEnabled && !now.bitEnabled)
    everyCrop([](Quirel_CropInfo& c) {
      // Mode 2 falls to 1 and mode 4 to 3. The two tests cannot chain, as 1 is not 4.
      if (c.getColorMode() == 2) c.setColorMode(1);
      if (c.getColorMode() == 4) c.setColorMode(3);
    });

  bool relayout = false;
  // A new thumbnail size counts here only when thumbnails are on show. The exposure applied to all
  // frames goes back to 100, a zoomed thumbnail is toggled through zoomThumbnail, and relayout
  // then asks for a new preview below.
  if (thumbnailSizeChanged && thumbnailMode && mHasPreview) {
    everyCrop([](Quirel_CropInfo& c) {
      if (!prefsAllWithAllExposure(c)) return;
      c.setExposure(false);
      c.setExposureValue(100);
    });
    if (mZoomScan) zoomThumbnail();
    relayout = true;
  }

  bool newPreview = false;
  bool recompute = false;
  bool allFrames = false;
  // With an unchanged choice, the tone settings are touched only where the thumbnail size or the
  // auto tone preference calls for it. A changed choice resets them for every crop.
  if (was.colorSetting == now.colorSetting) {
    const int c = now.colorSetting;
    if (c != 0) {
      if (mHasPreview && thumbnailMode && thumbnailSizeChanged) {
        everyCrop([this](Quirel_CropInfo& crop) {
          crop.setAutoTone(0);
          updateCropByResetToneSetting(crop, true);
        });
        recompute = true;
      }
      // For choice 1 the monitor option and the profile names matter as well; for the other
      // non-zero choices a new thumbnail layout is the sole reason for a new preview.
      newPreview = c == 1 ? (was.monitor != now.monitor || relayout || was.inputProfile != now.inputProfile ||
                             was.outputProfile != now.outputProfile)
                          : relayout;
    } else {
      newPreview = relayout;
      // True when there is no preview, or when neither the auto tone preference nor, in thumbnail
      // mode, the thumbnail size has changed. A size change outside thumbnail mode does not count.
      const bool untouched =
          !mHasPreview || (was.alwaysAutoTone == now.alwaysAutoTone && (!thumbnailMode || !thumbnailSizeChanged));
      if (!untouched) {
        everyCrop([this, &now](Quirel_CropInfo& crop) {
          // Crops with their own exposure lose auto tone but keep their settings. The rest are
          // reset and switched to auto tone if the preference is now on; if it is off, they stay
          // as they are.
          if (prefsManualWithoutAll(crop) || prefsAllWithAllExposure(crop)) {
            crop.setAutoTone(0);
          } else if (now.alwaysAutoTone) {
            updateCropByResetToneSetting(crop, true);
            crop.setAutoTone(1);
          }
        });
        recompute = true;
      }
    }
  } else {
    everyCrop([this](Quirel_CropInfo& crop) { updateCropByResetToneSetting(crop, true); });
    if (mHasPreview) {
      // Leaving choice 0 turns auto tone off. Entering it decides crop by crop, with the exposure
      // tests reading the records after the reset above. A change between two non-zero choices
      // leaves auto tone to the reset.
      if (was.colorSetting == 0) {
        everyCrop([](Quirel_CropInfo& crop) { crop.setAutoTone(0); });
      } else if (now.colorSetting == 0) {
        everyCrop([&now](Quirel_CropInfo& crop) {
          const bool off = prefsManualWithoutAll(crop) || prefsAllWithAllExposure(crop);
          crop.setAutoTone(off ? 0 : now.alwaysAutoTone ? 1 : 0);
        });
      }
    }
    newPreview = true;
    recompute = false;
  }

  // Done on every accepted close, whatever changed; crops with auto tone 5 keep their stored base.
  everyCrop([](Quirel_CropInfo& crop) {
    if (crop.getAutoTone() != 5) crop.removeBaseCropOfDataPersistence();
  });

  // Reacts only to large scan being switched on. Back light correction is set to 0, and a
  // recomputation of all frames is requested only if some crop really had it on.
  if (!was.largeScan && now.largeScan && uiMode == 1 && mScannerInfo && mScannerInfo->enableLargeScan()) {
    bool switchedOff = false;
    everyCrop([&switchedOff](Quirel_CropInfo& crop) {
      if (crop.getBackLightCorrect() == 0) return;
      crop.setBackLightCorrect(0);
      switchedOff = true;
    });
    if (switchedOff) recompute = allFrames = true;
  }

  // A new preview takes precedence over recomputing: this branch returns, so recompute is not
  // looked at. With no preview of either kind there is nothing to renew.
  if (was.monitorGamma != now.monitorGamma || newPreview) {
    if (!mHasPreview && !mHasNonThumPreview) return;
    // The window is masked before the request goes out and is still masked on return if the
    // request succeeded.
    setEnabledMainWindow(false);
    const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    // A request that cannot go out leaves the window usable.
    if (!postPreviewWithScan(false, thumbnailMode ? false : mZoomScan, false, false, false, false, relayout, relayout,
                             0, threshold))
      setEnabledMainWindow(true);
    return;
  }
  if (!recompute || !mHasPreview) return;
  if (thumbnailMode) {
    // The difference matters after back light correction was switched off, since that may have
    // touched thumbnails that are not selected.
    if (allFrames)
      updateImageSetAllSelectByThumbnailPreview(uiMode);
    else
      updateImageSetSelectByThumbnailPreview(uiMode);
  } else {
    updateImageSetAllSelectByPreview(uiMode, mMultiCrop, mHasPreview, true);
  }
}

// The returned dialog belongs to this object and is replaced by the next call, so the reference
// must not be kept beyond that.
Quirel_PrefsDialog& Quirel_BaseScanMode::preparePrefsDialog(bool film, int colorMode, int inputProfileSourceType) {
  // The bookmark needs no access grant here: it resolves to the folder itself.
  if (mPreferenceInfo) {
    const Quirel_FileManager files;
    const std::optional<std::string> temp = mPreferenceInfo->getTempPath();
    // A folder that is missing or unusable is replaced by the default. Path and bookmark are set
    // together so that they name the same folder.
    if (!temp || !files.isEnabledFile(*temp, false, false)) {
      mPreferenceInfo->setTempPath(mDefaultTempPath);
      mPreferenceInfo->setTempPathBookmarkURL(mDefaultTempPath);
    }
    const std::optional<std::string> save = mPreferenceInfo->getSavePath();
    if (!save || !files.isEnabledFile(*save, false, false)) {
      mPreferenceInfo->setSavePath(mDefaultSavePath);
      mPreferenceInfo->setSavePathBookmarkURL(mDefaultSavePath);
    }
  }
  // A fresh dialog for each opening: it takes every value from the records as it is built, so
  // a kept one could only show what it had before.
  mPrefsDialog = std::make_unique<Quirel_PrefsDialog>();
  Quirel_PrefsDialog& dialog = *mPrefsDialog;
  // The modes, default folders, profiles and scanner are handed over before
  // createPreferenceDialog, so they are in place when the dialog is built; the preference record
  // follows once it exists.
  dialog.setFilmMode(film, isThumbnailMode(), mZoomScan);
  dialog.setADFMode(isADFMode());
  dialog.setColorMode(colorMode);
  dialog.setDefaultTempPath(mDefaultTempPath);
  dialog.setDefaultSavePath(mDefaultSavePath);
  // The window controller owns the list and lets the dialog bring its profile data up to date.
  dialog.setProfileCMList(std::const_pointer_cast<Quirel_ProfileCMList>(mProfileCMList));
  dialog.setInputProfileSourceType(inputProfileSourceType);
  dialog.setScannerInfo(mScannerInfo);
  dialog.setTWAINObject(mTwObject, mUIMObject);
  dialog.createPreferenceDialog();
  dialog.setData(mPreferenceInfo.get());
  return dialog;
}
