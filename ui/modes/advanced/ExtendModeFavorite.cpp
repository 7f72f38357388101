// The advanced mode's favourite settings: the pop-up's dispatch, the favourites manager run
// modally, and the two tests a favourite needs (a named size lying rotated on a crop, and a
// favourite's tone values against its named tone setting).

#include <cstring>
#include <type_traits>

#include "kit/Application.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/controls/CTRLS_CalibrationOpenButton.h"
#include "ui/controls/CTRLS_ExposureOpenButton.h"
#include "ui/controls/CTRLS_FavoritePopup.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_OpenButton.h"
#include "ui/controls/CTRLS_ScanSettingOpenButton.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/OutputSize.h"
#include "ui/model/ToneSetting.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/settings/FavoriteDialog.h"
#include "ui/settings/FavoriteDlgWindow.h"

namespace {

// True means identical bytes, not merely equal numbers: 0.0 and -0.0 would count as different.
template <typename T>
bool favoriteSameValues(const T& a, const T& b) {
  // A type with a member such as std::string stops the build here, because its bytes would hold
  // pointers rather than the values to compare.
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Unit 0 selects inches and 1 centimetres; any other number falls through to pixels.
double favoriteLengthInUnit(const OutputSizeLength& l, int unit) {
  return unit == 0 ? l.inch : unit == 1 ? l.cm : l.pixel;
}

}  // namespace

void Quirel_ExtendMode::favoriteSettingChange(const fnd::Notification&) {
  const int v = mFavoritePopup ? mFavoritePopup->getRepresentedNumber() : 0;
  // Picking the current entry again does nothing, so a favourite is not applied twice in a row. A
  // missing pop-up counts as 0.
  if (v == mFavorite) return;
  // -1 opens the manager, 0 drops the choice and 1 restores the defaults. Any other number is
  // looked up as the index of a stored favourite, separately for film.
  if (v == -1) {
    favoriteSettingChangeToDialog();
  } else if (v == 0) {
    mFavorite = 0;
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
  } else if (v == 1) {
    favoriteSettingChangeToInit();
  } else if (isFilmMode()) {
    favoriteSettingChangeToOtherForFilm(v);
  } else {
    favoriteSettingChangeToOther(v);
  }
}

void Quirel_ExtendMode::favoriteSettingChangeToDialog() {
  // The manager is given plain pointers into this mode's own data, so none of these objects may be
  // replaced while it can still use them.
  auto manager = std::make_unique<Quirel_FavoriteDialog>(&mCropList, mTemplateCrop.get(), mPreferenceInfo.get(),
                                                          mSettingFilePath.value_or(std::string()),
                                                          getDefaultFavoriteName(), mScannerInfo.get());
  mFavoriteDialog = std::move(manager);
  Quirel_FavoriteDialog& d = *mFavoriteDialog;
  if (mToneCurve != 0 && mToneCurvePopup)
    d.setToneSetting(mToneCurve, mToneCurvePopup->getTitleAtAtRepresentedNumber(mToneCurve));
  if (mToneBCDialog) d.setToneBC_OpenState(mToneBCDialog->isOpened());
  d.setImageSource(mImageSource);
  d.createFavoriteDialog();
  d.setInitSetting();
  d.setShowSaveMsg(mFavoriteMsg, isThumbnailMode());
  d.setExposureOpen(mExposureOpenBtn && mExposureOpenBtn->isOnState());
  if (mScannerInfo && mScannerInfo->highQualityMode()) {
    d.setScanSettingOpen(mScanSettingOpenBtn && mScanSettingOpenBtn->isOnState());
    d.setHighQualityMode(mHighQualityMode);
  }
  // Scan modes 2 and 3 are the film ones. The calibration state is left out for them on scanners
  // where isVer310 holds.
  const bool film = mScanMode == 2 || mScanMode == 3;
  if (mScannerInfo && mScannerInfo->calibration() && !(mScannerInfo->isVer310() && film))
    d.setCalibrationOpen(mCalibrationOpenBtn && mCalibrationOpenBtn->isOnState());
  if (ver(&Quirel_UIScannerInfo::isVer1700Later)) {
    const fnd::SharedDictionary states = fnd::makeShared();
    // The receiver has to fill the shared dictionary during this call, as it is read immediately
    // afterwards. A flag nobody filled in counts as true.
    mCenter.post("getChangeTabMessageStateFromExtendModePost", selfIdentity(), states);
    auto flag = [&states](const char* key) {
      const fnd::Value* v = states->find(key);
      return v ? v->toBool() : true;
    };
    d.setMessageState_BookCorrect(mBookCorrectMsg, mClearThumbnailMsg, mLargePicMsg, mColorBitMsg, mToneSettingMsg,
                                  flag("changeTabMessageState"), flag("multiPDFScanEndMessageState"),
                                  mColorModeAndDataFormatMsg);
    // Output size 0 means no named size is chosen, and then none is handed over.
    if (Quirel_CropInfo* focus = getFocusCrop(); focus && focus->getOutputSize() != 0)
      if (const std::shared_ptr<Quirel_OutputSize> size = getOutputSizeObject(focus->getOutputSize()))
        d.setOutputSizeName(size->getName(), size->getOutputWidth(), size->getOutputHeight(),
                            isOutputSizeRotate_OutputSize(*size, *focus));
  }
  d.setDialogState(fnd::makeShared(getImageDialogStates()));
  // Both posts reach the same handler, which tells them apart by name. They are registered before
  // the modal run because that handler is what ends it.
  registObserver(&d, [this](const fnd::Notification& n) { favoriteDialogClose(n); }, Quirel_FavoriteDialog::kSavePost);
  registObserver(&d, [this](const fnd::Notification& n) { favoriteDialogClose(n); },
                 Quirel_FavoriteDialog::kCancelPost);
  showModalDialog();
  d.showFavoriteDialog();
  // The call returns once favoriteDialogClose has stopped the modal loop. Without a window there
  // is no loop and the clean-up follows at once.
  if (kit::Window* w = d.getWindow()) kit::Application::shared().runModalForWindow(*w);
  if (mModal) closeModalDialog();
  // The observers go while the dialog still exists, and the message flag is read before the reset,
  // since d refers to a destroyed object after it.
  removeObserver(&d, Quirel_FavoriteDialog::kSavePost);
  removeObserver(&d, Quirel_FavoriteDialog::kCancelPost);
  mFavoriteMsg = d.getShowSaveMsg();
  mFavoriteDialog.reset();
  // The menu is rebuilt first so that a favourite just saved is there to be selected.
  setMenuItem_FavoritePopupBT();
  if (mFavoritePopup) mFavoritePopup->selectAtRepresentedNumber(mFavorite);
  setValueOfSelectedCrop(0);
}

void Quirel_ExtendMode::favoriteDialogClose(const fnd::Notification& n) {
  if (!mFavoriteDialog) return;
  mFavoriteDialog->closeFavoriteDialog();
  if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
  // A cancel yields -1, the same path as a save that added nothing: both leave no favourite
  // chosen. After a successful save the tone choice is kept.
  const int added = n.name == Quirel_FavoriteDialog::kSavePost ? mFavoriteDialog->getLastAddIndex() : -1;
  if (added < 0) {
    mFavorite = 0;
    mToneCurve = 0;
  } else {
    mFavorite = added;
  }
  kit::Application::shared().stopModalWithCode(0);
}

// Only the orientations are compared, so the units need not match. A size of 4 by 6 inches on a
// crop of 576 by 384 pixels is rotated; on one of 384 by 576 it is not. A square size never counts
// as rotated.
bool Quirel_ExtendMode::isOutputSizeRotate_OutputSize(const Quirel_OutputSize& size, const Quirel_CropInfo& crop) {
  const double W = favoriteLengthInUnit(size.getOutputWidth(), size.getUnit());
  const double H = favoriteLengthInUnit(size.getOutputHeight(), size.getUnit());
  const SSizeDouble out = crop.getOutputSize_Pixel96();
  const double w = out.width, h = out.height;
  if (W == H) return false;
  return (W < H && !(h > w)) || (W > H && !(h < w));
}

bool Quirel_ExtendMode::compareFavoriteToneWithTone(const Quirel_FavoriteSetting& favorite) const {
  if (!mSettingFilePath) return false;
  for (const Quirel_ToneSetting& t : Quirel_ToneSetting::readAll(*mSettingFilePath)) {
    // The first tone setting with the favourite's number decides the result; without one, or
    // without a settings path, the answer is false.
    if (t.getIndex() != favorite.getToneSettingNo()) continue;
    if (t.getColorMode() != favorite.getColorMode()) return false;
    const int mode = t.getColorMode();
    // Modes 3 to 5 must also agree in colour balance. Mode 4 thus compares four sets of values,
    // mode 1 only the last three, and mode 0 just the threshold.
    if (mode >= 3 && mode <= 5 && !favoriteSameValues(t.getColorBalance(), favorite.getColorBalance())) return false;
    if (mode != 0)
      return favoriteSameValues(t.getToneBC(), favorite.getToneBC()) &&
             favoriteSameValues(t.getHistogram(), favorite.getHistogram()) &&
             favoriteSameValues(t.getToneCurve(), favorite.getToneCurve());
    return t.getThreshold() == favorite.getThreshold();
  }
  return false;
}
