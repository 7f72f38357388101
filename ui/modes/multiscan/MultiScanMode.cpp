/*
 * Runs a simple scan tab in which the user picks a source, a destination and a few check boxes and
 * starts a scan without a preview. The handlers copy each choice from its control into a member,
 * and setValueToControl brings the members back to the controls, so the members are the state that
 * counts. A scan gathers its settings by posting a carrier that others fill during the post, then
 * sends the resulting record out as a dictionary. The controls stay disabled from that point until
 * setEnabledAllControl gives them back. The tab also narrows the main window while it shows, and
 * hiddenTab undoes this.
 */
#include "ui/modes/multiscan/MultiScanMode.h"

#include <new>

#include "kit/Window.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/base/PostNotification.h"
#include "ui/controls/CTRLS_CheckBox.h"
#include "ui/controls/CTRLS_MSDestinationView.h"
#include "ui/controls/CTRLS_MSHelpButton.h"
#include "ui/controls/CTRLS_MSHowToPutButton.h"
#include "ui/controls/CTRLS_MSImageSourceView.h"
#include "ui/controls/CTRLS_MSScanButton.h"
#include "ui/controls/CTRLS_MSScanSettingTitle.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_Separator.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/NoFocusImageView.h"
#include "ui/controls/NoFocusView.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ProfileCMList.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/SettingToSM.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/windows/MessageFunctions.h"

namespace {

constexpr const char* kMsSetStandardModeIDPost = "setStandardModeIDPost";
constexpr std::int32_t kResolutionOutOfBounds = 1115;
constexpr const char* kMsScanSettingFromAutoPost = "scanSettingFromAutoPost";
constexpr const char* kMsScanSettingFromMultiPost = "scanSettingFromMultiPost";

// Reads an integer or a boolean of a settings dictionary; a missing key reads 0.
long long msReadNumber(const fnd::Dictionary* d, const char* key) {
  const fnd::Value* v = d ? d->find(key) : nullptr;
  return v ? v->toInteger() : 0;
}

// The "DefaultValue" of a sub-entry of the model's parameters, when there is one.
std::optional<long long> msDefaultValue(const fnd::Dictionary* entry, const char* key) {
  const fnd::Value* sub = entry ? entry->find(key) : nullptr;
  if (!sub || !sub->isDictionary()) return std::nullopt;
  const fnd::Value* v = sub->toDictionary().find("DefaultValue");
  // Absence is reported apart from a stored 0, so the caller can choose its own fallback: a stored
  // destination of 0 stays 0, while a missing one becomes 2 in setDefaultSetting.
  if (!v) return std::nullopt;
  return v->toInteger();
}

}  // namespace

// The controls are made before the status observers are added. The handlers capture this object,
// so they must be removed before it goes, which the destructor does.
Quirel_MultiScanMode::Quirel_MultiScanMode(fnd::NotificationCenter& center) : mCenter(center) {
  initMultiScanModeItem();
  // registObserver uses this same identity, so the single removal in the destructor covers the
  // observers from both places.
  const void* self = selfIdentity();
  mCenter.addObserver(self, kResultShowStatusPost, nullptr,
                      [this](const fnd::Notification& n) { setResultShowStatus(n); });
  mCenter.addObserver(self, kResultCloseStatusPost, nullptr,
                      [this](const fnd::Notification& n) { setResultCloseStatus(n); });
}

Quirel_MultiScanMode::~Quirel_MultiScanMode() {
  // Observers go first, so that a post sent while the views are being taken down cannot reach an
  // object half destroyed.
  mCenter.removeObserver(selfIdentity());
  // The window's content view may still hold this view, which this object owns; it is taken out
  // before it is freed.
  if (mDisabledView) mDisabledView->removeFromSuperview();
  if (mWindowMaskView) mWindowMaskView->removeFromSuperview();
  releaseMultiScanModeItem();
}

void Quirel_MultiScanMode::setUimParameterDic(const fnd::Dictionary* parameters) {
  // The dictionary is copied, so the caller may change or drop its own. Null keeps the parameters
  // set before.
  if (parameters) mUimParameterDic = *parameters;
}

bool Quirel_MultiScanMode::isVer1400() const { return mScannerInfo && mScannerInfo->isVer1400Later(); }

bool Quirel_MultiScanMode::hasTwoSidedADF() const {
  return mScannerInfo && mScannerInfo->isADF() && mScannerInfo->isTwoSidedADF();
}

bool Quirel_MultiScanMode::hasRecommendedProc() const {
  return mScannerInfo && mScannerInfo->recommendedImageProc();
}

// Falls back to the key itself when there is no localizer or it has no text, so a label is not
// left empty by a missing entry.
std::string Quirel_MultiScanMode::localized(const std::string& key, const char* table) const {
  std::optional<std::string> text = mLSobj ? mLSobj->ls_localizedStringForKey(key, table) : std::nullopt;
  return text ? *text : key;
}

void Quirel_MultiScanMode::registObserver(const void* object, Handler handler, const std::string& name) {
  mCenter.addObserver(selfIdentity(), name, object, std::move(handler));
}

int Quirel_MultiScanMode::getImgSrcNumber() { return mImgSrcPopup ? mImgSrcPopup->getRepresentedNumber() : 0; }

int Quirel_MultiScanMode::getDstNumber() { return mDstPopup ? mDstPopup->getRepresentedNumber() : 0; }

// ---- Image sources and pictures -------------------------------------------------------------

int Quirel_MultiScanMode::inputSourceForImageSource(int imageSource) {
  // Only 5 and 6 have an input of their own; the rest share 0. This is why MsImageSourceChange
  // stays silent on a move between ordinary sources.
  switch (imageSource) {
    case 5: return 3;
    case 6: return 4;
    default: return 0;
  }
}

// Pictures come in pairs, an even number for each destination and one more for sources 1, 2 and 4.
// Destination 2 with source 4 gives 4 + 1 = 5, destination 3 with source 0 gives 6, and an unknown
// destination counts as 0.
int Quirel_MultiScanMode::destinationPictureNumber(int imageSource, int destination) {
  int picture = 0;
  switch (destination) {
    case 1: picture = 2; break;
    case 2: picture = 4; break;
    case 3: picture = 6; break;
    default: break;
  }
  if (imageSource == 1 || imageSource == 2 || imageSource == 4) picture += 1;
  return picture;
}

void Quirel_MultiScanMode::changeImage(int imageSource, int destination) {
  // Both views must exist; with one missing, neither picture changes, so the two cannot show
  // different choices.
  if (!mImgSrcView || !mDstView) return;
  mImgSrcView->changeImage(imageSource);
  mDstView->changeImage(destinationPictureNumber(imageSource, destination));
}

void Quirel_MultiScanMode::inputSourceChangePostToSM() {
  Quirel_PostNotification poster(mCenter);
  auto info = std::make_shared<fnd::Dictionary>();
  info->set("InputSource", getInputSourceForPostToSM());
  poster.postExternalNotificationName("changeInputSourcePost", outwardObject(), info);
}

// ---- Actions --------------------------------------------------------------------------------

void Quirel_MultiScanMode::MsImageSourceChange(const fnd::Notification&) {
  if (!mImgSrcPopup) return;
  const int next = mImgSrcPopup->getRepresentedNumber();
  if (next == mImageSource) return;
  const int old = mImageSource;
  // Stored before the post below, so that whatever asks for the source during the post gets the
  // new one.
  mImageSource = next;
  // Only a move onto, off or between the film sources changes the scan module's input.
  const bool oldFilm = old == 5 || old == 6;
  const bool nextFilm = next == 5 || next == 6;
  // Moves from 5 to 1, from 2 to 6 and from 5 to 6 are posted; a move from 1 to 2 is not. A
  // negative old source moving to 5 is not posted either, because the second test wants an old
  // source from 0 to 4.
  if (oldFilm || (old >= 0 && old <= 4 && nextFilm)) inputSourceChangePostToSM();
  changeImage(mImageSource, mDestination);
}

// Returns 0 when there is no scanner information, which isDestinationScannable takes as no known
// limit.
int Quirel_MultiScanMode::highestDestinationResolution() const {
  return mScannerInfo ? mScannerInfo->maxResolution() : 0;
}

bool Quirel_MultiScanMode::isDestinationScannable(int destination) const {
  const int highest = highestDestinationResolution();
  // A destination needing exactly the highest resolution is still allowed. With a limit of 0 or
  // less nothing is refused.
  return highest <= 0 || destinationResolution(destination) <= highest;
}

void Quirel_MultiScanMode::MsDestinationChange(const fnd::Notification&) {
  if (!mDstPopup) return;
  const int next = mDstPopup->getRepresentedNumber();
  if (next == mDestination) return;
  // A destination's resolution the scanner cannot give is refused as the advanced tab's
  // resolution box refuses it, and the pop-up shows the destination kept.
  if (!isDestinationScannable(next)) {
    const long long highest = highestDestinationResolution();
    MES_ShowMessageAndNumberMainThreadMode(kResolutionOutOfBounds, 0, 0, 0, "%d", fnd::Array{fnd::Value(highest)});
    // mDestination has not changed yet, so it still holds the accepted choice. Should selecting it
    // here bring another change post, the equality test above ends that call at once.
    mDstPopup->selectAtRepresentedNumber(mDestination);
    return;
  }
  mDestination = next;
  changeImage(mImageSource, mDestination);
}

void Quirel_MultiScanMode::MsDuplexADFCheck(const fnd::Notification&) {
  // Takes the state from the box instead of flipping the member, so the two stay in step however
  // the box was changed.
  if (mDuplexADFCbx) mDuplexADF = mDuplexADFCbx->isChecked();
}

void Quirel_MultiScanMode::MsRecommendImageSettingCheck(const fnd::Notification&) {
  if (mRecommendImageSettingCbx) mRecommendImageSetting = mRecommendImageSettingCbx->isChecked();
}

void Quirel_MultiScanMode::MsScanResultCheck(const fnd::Notification&) {
  if (mResultCbx) mShowResult = mResultCbx->isChecked();
}

void Quirel_MultiScanMode::armScanSound() {
  Quirel_BaseScanMode::armScanSound(mCenter, mPreferenceInfo.get(), selfIdentity());
}

// Gathers the settings, turns them into a dictionary and posts the scan. Returns false when no
// carrier can be made, the settings are refused or no dictionary comes out, and gives the controls
// back on each of these paths. On true the controls are still disabled.
bool Quirel_MultiScanMode::MsScanStart(const fnd::Notification&) {
  Quirel_PostNotification poster(mCenter);
  // Done before any settings are gathered, so a second press cannot start another scan and no
  // choice can change midway.
  setEnabledAllControl(false);

  std::shared_ptr<Quirel_SettingToSM> carrier;
  try {
    // Only a lack of memory is caught here; it leaves the carrier empty and takes the ordinary
    // failure path below.
    carrier = std::make_shared<Quirel_SettingToSM>();
  } catch (const std::bad_alloc&) {
    carrier.reset();
  }
  // Without a filled record there is nothing to scan: an all-zero record would start the
  // scanner with no settings, so the controls are given back instead.
  if (!carrier) {
    setEnabledAllControl(true);
    return false;
  }
  carrier->setScanModeObj(this);
  auto carrierInfo = std::make_shared<fnd::Dictionary>();
  carrierInfo->set(Quirel_BaseScanMode::kSetToSMKey, fnd::Value::object(carrier));
  mCenter.post(kMsSetStandardModeIDPost, selfIdentity(), carrierInfo);
  // The two posts hand over the carrier differently: the first in the dictionary under
  // kSetToSMKey, the second as the post's object with no dictionary. A receiver must look in the
  // matching place.
  if (isVer1400())
    mCenter.post(kMsScanSettingFromAutoPost, selfIdentity(), carrierInfo);
  else
    mCenter.post(kMsScanSettingFromMultiPost, static_cast<const void*>(carrier.get()));

  std::optional<fnd::Dictionary> dictionary;
  // Read straight after the posts, so the receivers must have filled the carrier before post
  // returns; an answer given later would be missed.
  ScanInfo record = carrier->getScanInfoSM();
  // A refused carrier skips the conversion and leaves the dictionary empty, so refusal and failed
  // conversion share the one exit below.
  if (!carrier->isRefused()) {
    const bool documentType = mScannerInfo && mScannerInfo->needsImageDocumentTypeToSM();
    dictionary = UIM_CreateDictionary_ScanInfoDT(&record, documentType, 0);
  }
  if (!dictionary) {
    setEnabledAllControl(true);
    return false;
  }

  const void* object = outwardObject();
  // The result window is asked for before the scan is posted, so that it can be ready when results
  // arrive.
  if (mShowResult) poster.postExternalNotificationName("needScanResultWindowPost", object, nullptr);
  // The sound is armed before the scan post too, otherwise a scan handled within the post could
  // end before it was ready.
  armScanSound();
  poster.postExternalNotificationName("MultiScanMode_Scan", object,
                                      std::make_shared<fnd::Dictionary>(std::move(*dictionary)));
  // The dictionary was moved into the scan post, so the save information is built from the record,
  // whose crop entries need the carrier still alive.
  poster.postExternalNotificationName(
      Quirel_BaseScanMode::kSaveInfoPost, object,
      Quirel_BaseScanMode::makeSaveInfo(record, mPreferenceInfo.get(), mProfileCMList.get()));
  // The record's crop entries are the carrier's: it goes only now.
  carrier.reset();
  return true;
}

// Both help buttons come here with their own mode. For 3 on a scanner of 1700 or later, the
// external post carries HELP 3, and the help book post then carries HELP 3, HelpMode 3 and
// ScannerInfo; on others HELP is absent.
void Quirel_MultiScanMode::showHelp(int helpMode) {
  auto info = std::make_shared<fnd::Dictionary>();
  if (mScannerInfo && mScannerInfo->isVer1700Later()) {
    info->set("HELP", helpMode);
    Quirel_PostNotification poster(mCenter);
    poster.postExternalNotificationName("setALMUserInterfaceData", mUIMObject, info);
    // The dictionary is used again below, so the override name meant for the external post must
    // not travel with it.
    info->remove(Quirel_PostNotification::kOverrideNotificationName);
  }
  info->set("HelpMode", helpMode);
  info->set("ScannerInfo", fnd::Value::object(mScannerInfo));
  mCenter.post("OpenHelpBookPost", selfIdentity(), info);
}

void Quirel_MultiScanMode::MsShowHelp(const fnd::Notification&) { showHelp(3); }

void Quirel_MultiScanMode::MsShowHowToPut(const fnd::Notification&) { showHelp(4); }

// ---- Settings -------------------------------------------------------------------------------

void Quirel_MultiScanMode::setDefaultSetting(const fnd::Dictionary* entry) {
  // A null entry means the last settings held in the model's parameters, if there are any. If that
  // also fails, entry stays null, and the readers treat it as a dictionary with no keys.
  if (!entry && mUimParameterDic) {
    const fnd::Value* v = mUimParameterDic->find(kLastSettingKey);
    if (v && v->isDictionary()) entry = &v->toDictionary();
  }
  const bool ver1400 = isVer1400();
  // From 1400 on, the source is fixed at 0 and the destination at 2, whatever the entry holds.
  // Earlier scanners take the entry's "DefaultValue", with the same two numbers as fallbacks.
  mImageSource = ver1400 ? 0 : static_cast<int>(msDefaultValue(entry, "ImageSource").value_or(0));
  mDestination = ver1400 ? 2 : static_cast<int>(msDefaultValue(entry, "Destination").value_or(2));
  // The scanner's abilities are tested along with the stored value, so a stored 1 does not switch
  // on duplex for a scanner without a two-sided feeder.
  mDuplexADF = ver1400 && hasTwoSidedADF() && msReadNumber(entry, "DuplexADF") != 0;
  mRecommendImageSetting = ver1400 && hasRecommendedProc() && msReadNumber(entry, "RecommendedImageProc") != 0;
  mShowResult = msReadNumber(entry, "ScanResult") != 0;
  setValueToControl();
}

// Takes back what getLastSetting wrote. For scanners before 1400 a missing source or destination
// reads 0, unlike the 2 that setDefaultSetting falls back to. From 1400 on, both members keep the
// values they had.
void Quirel_MultiScanMode::setLastSetting(const fnd::Dictionary* lastSetting) {
  if (!isVer1400()) {
    mImageSource = static_cast<int>(msReadNumber(lastSetting, "ImageSource"));
    // The key is spelled exactly as getLastSetting writes it. Changing it in one place alone would
    // make the destination read 0.
    mDestination = static_cast<int>(msReadNumber(lastSetting, "Destiation"));
  } else {
    if (hasTwoSidedADF()) mDuplexADF = msReadNumber(lastSetting, "DuplexADF") != 0;
    if (hasRecommendedProc()) mRecommendImageSetting = msReadNumber(lastSetting, "RecommendedImageProc") != 0;
  }
  mShowResult = msReadNumber(lastSetting, "ShowResult") != 0;
  setValueToControl();
}

// Writes just the settings that setLastSetting reads back for the same scanner: source and
// destination before 1400, the supported check boxes from 1400 on, and the result choice for both.
fnd::Dictionary Quirel_MultiScanMode::getLastSetting() const {
  fnd::Dictionary d;
  if (!isVer1400()) {
    d.set("ImageSource", mImageSource);
    d.set("Destiation", mDestination);
  } else {
    if (hasTwoSidedADF()) d.set("DuplexADF", fnd::Value(mDuplexADF));
    if (hasRecommendedProc()) d.set("RecommendedImageProc", fnd::Value(mRecommendImageSetting));
  }
  d.set("ShowResult", fnd::Value(mShowResult));
  return d;
}

// Brings the controls into line with the members, after first lowering the destination if needed.
// With 3 out of reach and 2 within it, mDestination itself becomes 2, so the lower choice is also
// what gets saved. The search stops at 0 without testing it.
void Quirel_MultiScanMode::setValueToControl() {
  // A destination stored for a scanner that went further comes down to one this one gives.
  while (mDstPopup && mDestination > 0 && !isDestinationScannable(mDestination)) --mDestination;
  if (mImgSrcPopup) mImgSrcPopup->selectAtRepresentedNumber(mImageSource);
  if (mDstPopup) mDstPopup->selectAtRepresentedNumber(mDestination);
  changeImage(mImageSource, mDestination);
  if (mDuplexADFCbx) mDuplexADFCbx->check(mDuplexADF);
  if (mRecommendImageSettingCbx) {
    // Colour management of its own rules out the recommended processing; the choice is kept.
    const bool free = !mPreferenceInfo || mPreferenceInfo->getColorSetting(3) == 0;
    // Only the box is cleared; the member is not written here, so the tick returns by itself once
    // the colour setting is 0 again.
    mRecommendImageSettingCbx->check(free && mRecommendImageSetting);
    mRecommendImageSettingCbx->setEnabled(free);
  }
  if (mResultCbx) mResultCbx->check(mShowResult);
  setEnabledToolTips();
}

// ---- Enabling -------------------------------------------------------------------------------

void Quirel_MultiScanMode::setEnabledAllControl(bool enable) {
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  // A window on its way out is left alone: no control, modal state or covering view is changed.
  if (window && window->getCloseFlg()) return;
  if (enable)
    closeModalDialog();
  else
    showModalDialog();
  if (window) window->setEnabled(enable);
  if (mPrefBtn) mPrefBtn->setEnabled(enable);
  if (mCloseWindowBtn) mCloseWindowBtn->setEnabled(enable);
  if (mResultCbx) mResultCbx->setEnabled(enable);
  if (mScanBtn) mScanBtn->setEnabled(enable);
  if (mHelpBtn) mHelpBtn->setEnabled(enable);
  if (mImgSrcPopup) mImgSrcPopup->setEnabled(enable);
  if (mDstPopup) mDstPopup->setEnabled(enable);
  if (mHowtoPutBtn) mHowtoPutBtn->setEnabled(enable);
  if (mDuplexADFCbx) mDuplexADFCbx->setEnabled(enable);
  if (mRecommendImageSettingCbx) mRecommendImageSettingCbx->setEnabled(enable);
  if (enable) {
    // The view is taken out of the window before it is freed, because the content view was given
    // just a plain pointer and this object owns it.
    if (mDisabledView) {
      mDisabledView->removeFromSuperview();
      mDisabledView.reset();
    }
  } else if (!mDisabledView && window && window->contentView()) {
    kit::View* content = window->contentView();
    // Made once: a repeated disable finds mDisabledView set and adds no second cover. It is sized
    // to the content view's frame at this moment.
    mDisabledView = std::make_unique<Quirel_DisabledView>(content->frame());
    content->addSubview(mDisabledView.get());
  }
  // Must follow the enabling above, which turns on the recommended-processing box unconditionally;
  // setValueToControl turns it off again when the colour setting rules it out.
  if (enable) setValueToControl();
  setEnabledToolTips();
  if (window) window->display();
}

void Quirel_MultiScanMode::setEnabledMainWindow(bool enable) {
  if (Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr)
    window->setMasked(!enable, mWindowMaskView);
}

// Refreshing the controls may enable the recommended-processing box even while the window is
// disabled, for instance during a scan. The whole set is therefore disabled again when the window
// is not enabled.
void Quirel_MultiScanMode::preferenceInfoIsUpdate() {
  setValueToControl();
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  if (window && !window->isEnabled()) setEnabledAllControl(false);
}

// ---- The tab's width ------------------------------------------------------------------------

void Quirel_MultiScanMode::showTab() {
  if (mToolbar) mToolbar->setHiddenToolbar(0, 0);
  if (mPreviewFrame) mPreviewFrame->setHidden(true);
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  // Narrowed already: the first width and limits stay the ones to come back to.
  if (window && mHiddenWidth == 0) {
    // The narrowing keeps the right edge in place. With a tab width of 500 and a window at x 100
    // that is 1200 wide, mHiddenWidth is 700, x becomes 800 and the right edge stays at 1300.
    const double w = kTabWidth * mUserSpaceScaleFactor;
    fnd::Rect frame = window->frame();
    mHiddenWidth = frame.size.width - w;
    frame.origin.x += mHiddenWidth;
    frame.size.width = w;
    // The old limits are saved before being replaced. Minimum and maximum width are both set to
    // the tab's width, so the window cannot be widened while the tab shows, but its height limits
    // remain.
    mMinSize = window->minSize();
    window->setMinSize(fnd::Size(w, mMinSize.height));
    mMaxSize = window->maxSize();
    window->setMaxSize(fnd::Size(w, mMaxSize.height));
    const fnd::Rect fitted = mDisplayManager.getAdjustmentWindowFrame(frame, fnd::Size(w, mMinSize.height));
    window->setFrame(fitted, true);
  }
  setFrameMultiScanItem();
  setValueToControl();
}

// Widens the window again by the amount showTab took off. The difference is applied to the current
// frame, so a window moved in the meantime grows from its new place. Without a narrowed window the
// frame is left alone; the answer is true in every case.
bool Quirel_MultiScanMode::hiddenTab() {
  Quirel_MainWindow* window = mMainWindow ? mMainWindow->getWindow() : nullptr;
  if (mHiddenWidth != 0 && window) {
    fnd::Rect frame = window->frame();
    frame.origin.x -= mHiddenWidth;
    frame.size.width += mHiddenWidth;
    // The saved limits return before the frame is set, since the narrow maximum would otherwise
    // stand against the wider frame.
    window->setMinSize(mMinSize);
    window->setMaxSize(mMaxSize);
    const fnd::Rect fitted = mDisplayManager.getAdjustmentWindowFrame(frame, mMinSize);
    if (mPreviewFrame) mPreviewFrame->setHidden(false);
    window->setFrame(fitted, true);
  }
  // Zero marks the window as not narrowed, which lets the next showTab measure and save again.
  mHiddenWidth = 0;
  return true;
}
