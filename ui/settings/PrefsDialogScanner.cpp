// The preferences' Scanner tab: lamp-off time, the device's auto power and quiet mode, the
// temporary folder, the scan-end sound, calibration and the self-test; and the folder
// chooser of the Save tab's save folder.

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"
#include "kit/Application.h"
#include "ui/base/FileManager.h"
#include "ui/settings/PVUtilityDialog.h"
#include "ui/settings/PrefsDialog.h"
#include "ui/settings/ScannerTestDialog.h"
#include "ui/settings/SoundOpenDialog.h"
#include "ui/windows/MessagePort.h"

namespace {
// Comes to 49, the height of a group with a single row: auto power, quiet mode and the self-test.
constexpr double kScannerRowGroupHeight = 5 + 4 + 34 + 6;
// Comes to 67, a title above one path field with its button. The sound group adds 22 to it for its
// checkbox.
constexpr double kScannerFolderHeight = 5 + 24 + 30 + 8;

// Returns a copy, or a default-constructed info when there is no scanner, so that callers can ask
// for capabilities without testing the pointer.
Quirel_UIScannerInfo scannerTabInfo(const std::shared_ptr<Quirel_UIScannerInfo>& info) {
  return info ? *info : Quirel_UIScannerInfo();
}
}  // namespace

// Builds the groups first and registers the handlers afterwards, since the senders are the
// controls themselves. Calibration must be built before the self-test, which takes its button
// width from the platen calibration button. The sound group is the one made without a condition,
// so its controls are used here and later without a null test.
void Quirel_PrefsDialog::createScannerView() {
  mTabView->setScannerTabViewLabel(text("IDD_PREF_SCANNER_STR"));
  createScannerView_EnergySaveMode();
  createScannerView_AutoPowerSetting();
  createScannerView_QuietMode();
  createScannerView_TempDir();
  createScannerView_Sound();
  createScannerView_Calibration();
  createScannerView_ScannerTest();
  for (Quirel_NoFocusView* v : {mEnergySaveView.get(), mAutoPowerSettingView.get(), mQuietModeView.get(),
                                mTempDirView.get(), mSoundView.get(), mCalibrationView.get(), mScanTestView.get()})
    addGroupToTab(Quirel_CTRLS_PREFTabView::kScanner, v);

  // Typing and the stepper take different ways in: a typed value goes through fieldAction to
  // LampOffTimeChange, which can refuse it, while the stepper's handler just rounds and stores.
  if (mOffTimeTxtF) {
    observe(Quirel_CTRLS_PREFLampOffTimeTextF::kChangePost, mOffTimeTxtF->getNumberField(),
            [this] { fieldAction(&Quirel_PrefsDialog::LampOffTimeChange); });
    observe(Quirel_CTRLS_PREFLampOffTimeTextF::kStepperPost, mOffTimeTxtF->getStepper(),
            [this] { LampOffTimeChangeForStepper(); });
    observeDown("STEPPER_DOWN", mOffTimeTxtF->getStepper());
  }
  // Registers a button's action and its press together, and skips a button that was not created
  // for this scanner or in the launcher.
  auto button = [this](const std::unique_ptr<Quirel_CTRLS_PushButton>& b, const char* name, std::function<void()> h) {
    if (!b) return;
    observe(name, b->getPushBT(), std::move(h));
    observeDown("BUTTON_DOWN", b->getPushBT());
  };
  button(mAutoPowerSettingBtn, "PrefAutoPowerSettingOpenPost", [this] { AutoPowerSettingOpen(); });
  button(mQuietModeSettingBtn, "PrefQuietModeSettingOpenPost", [this] { QuietModeSettingOpen(); });
  button(mTempFileBtn, "PrefTempDirBrowsPost", [this] { TempDirBrowsOpen(); });
  button(mPlaySoundBtn, "PrefPlaySoundBrowsPost", [this] { PlaySoundBrowsOpen(); });
  // Both calibration buttons post the same name, so the button passed as the sender is what tells
  // platen from film.
  button(mPlatenCalibrationBtn, "PrefCalibrationStartPost", [this] { PlatenCalibrationStart(); });
  button(mFilmCalibrationBtn, "PrefCalibrationStartPost", [this] { FilmCalibrationStart(); });
  button(mScanTestBtn, "PrefScanTestStartPost", [this] { ScanTestStart(); });
  if (mQuietModeCbx) {
    observe("PrefQuietModeCheckPost", mQuietModeCbx->getCheckBox(), [this] { QuietModeCheck(); });
    observeDown("BUTTON_DOWN", mQuietModeCbx->getCheckBox());
  }
  observe("PrefPlaySoundCheckPost", mPlaySoundCbx->getCheckBox(), [this] { PlaySoundCheck(); });
  observeDown("BUTTON_DOWN", mPlaySoundCbx->getCheckBox());
  if (mCalibrationPopup) {
    observe(Quirel_CTRLS_PREFCalibrationPopup::kChangePost, mCalibrationPopup->getPopupBT(),
            [this] { CalibrationChange(); });
    observeDown("POPUP_DOWN", mCalibrationPopup->getPopupBT());
  }
  // Calibration errors can come from either of two senders under two names, and one handler takes
  // both. Without a calibration button there is nothing to start, so nothing is observed.
  if (mPlatenCalibrationBtn || mFilmCalibrationBtn) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto handler = [this](const fnd::Notification& n) { manualCalibrationErrorFromSM(n); };
    if (mTwObject) mTokens.push_back(center.observe("ManualCalibrationErrorPost", mTwObject, handler));
    if (mUIMObject) mTokens.push_back(center.observe("ManualCalibrationErrorInnerPost", mUIMObject, handler));
  }
}

void Quirel_PrefsDialog::createScannerView_EnergySaveMode() {
  const Quirel_UIScannerInfo info = scannerTabInfo(mScannerInfo);
  // From version 1300 on the scanner reports the feature itself; for older ones it is derived from
  // being both CCD and SFS. Quiet mode uses the same split.
  if (!(info.isVer1300Later() ? info.energySaveMode() : (info.isCCD() && info.isSFS()))) return;
  const double height = 5 + 24 + 30 + 6;
  mEnergySaveView = makeGroup(mEnergySaveSep, height);
  mEnergySaveTitle = std::make_unique<Quirel_CTRLS_PREFText>();
  placeText(mEnergySaveView.get(), *mEnergySaveTitle, text("IDC_PGPREF_LAMPOFFMODE_LABEL_STR"), 15, height - 29, 300);
  mOffTimeTxtF = std::make_unique<Quirel_CTRLS_PREFLampOffTimeTextF>();
  mOffTimeTxtF->setTitle(text("IDC_PGPREF_LAMPOFF_TITLE_STR"), 30, 11, 120, 18);
  mOffTimeTxtF->setNumberFieldRect(155, 9, 60, 22);
  mOffTimeTxtF->setStepperRect(217, 7, 19, 27);
  mOffTimeTxtF->setUnit(text("IDC_PGPREF_LAMPOFF_TIME_MINUTE_STR"), 240, 11, 70, 18);
  // The dialog is the number field's delegate, so it must outlive the field or be taken off it
  // first.
  mOffTimeTxtF->getNumberField()->setDelegate(this);
  for (kit::View* v : std::initializer_list<kit::View*>{mOffTimeTxtF->getTitleF(), mOffTimeTxtF->getNumberField(),
                                                        mOffTimeTxtF->getStepper(), mOffTimeTxtF->getUnit()})
    mEnergySaveView->addSubview(v);
}

void Quirel_PrefsDialog::createScannerView_AutoPowerSetting() {
  // Unlike the other groups, this one tests the pointer directly, and without scanner info it is
  // left out.
  if (!mScannerInfo || !mScannerInfo->autoPowerSetting()) return;
  mAutoPowerSettingView = makeGroup(mAutoPowerSettingSep, kScannerRowGroupHeight);
  mAutoPowerSettingTitle = std::make_unique<Quirel_CTRLS_PREFText>();
  placeText(mAutoPowerSettingView.get(), *mAutoPowerSettingTitle, text("IDC_PGPREF_AUTOPOWER_LABEL_STR"), 15, 15, 150);
  mAutoPowerSettingBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  placeButton(mAutoPowerSettingView.get(), *mAutoPowerSettingBtn, text("IDC_PGADV_OPENSIDE_BTN_STR"), 6, 163);
  mAutoPowerSettingBtn->setPushBTActionPostNtf("PrefAutoPowerSettingOpenPost");
}

void Quirel_PrefsDialog::createScannerView_QuietMode() {
  const Quirel_UIScannerInfo info = scannerTabInfo(mScannerInfo);
  if (!(info.isVer1300Later() ? info.quietMode() : (info.isCCD() && info.isSFS()))) return;
  mQuietModeView = makeGroup(mQuietModeSep, kScannerRowGroupHeight);
  // Types 1 and 2 get a button that opens a separate dialog, the rest a plain checkbox. Just one
  // of mQuietModeSettingBtn and mQuietModeCbx is made, so code that touches either has to test it.
  if (info.quietModeSettingType() == 1 || info.quietModeSettingType() == 2) {
    createScannerView_QuietModeSettingBtn();
  } else {
    mQuietModeCbx = std::make_unique<Quirel_CTRLS_CheckBox>();
    placeCheckBox(mQuietModeView.get(), *mQuietModeCbx, text("IDC_PGPREF_SILENT_CHK_STR"), 15, 14);
    mQuietModeCbx->setCheckBoxActionPostNtf("PrefQuietModeCheckPost");
  }
}

// Fills the group that createScannerView_QuietMode has just made, so mQuietModeView must already
// exist.
void Quirel_PrefsDialog::createScannerView_QuietModeSettingBtn() {
  mQuietModeTitle = std::make_unique<Quirel_CTRLS_PREFText>();
  placeText(mQuietModeView.get(), *mQuietModeTitle, text("IDC_PGPREF_SILENT_LABEL_STR"), 15, 15, 150);
  mQuietModeSettingBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  placeButton(mQuietModeView.get(), *mQuietModeSettingBtn, text("IDC_PGADV_OPENSIDE_BTN_STR"), 6, 163);
  mQuietModeSettingBtn->setPushBTActionPostNtf("PrefQuietModeSettingOpenPost");
}

void Quirel_PrefsDialog::createScannerView_TempDir() {
  // The launcher shows no temporary folder, which leaves mTempFileTxtF and mTempFileBtn null
  // there.
  if (launcherMode()) return;
  mTempDirView = makeGroup(mTempDirSep, kScannerFolderHeight);
  mTempDirTitle = std::make_unique<Quirel_CTRLS_PREFText>();
  placeText(mTempDirView.get(), *mTempDirTitle, text("IDC_PGPREF_TEMP_LABEL_STR"), 15, kScannerFolderHeight - 29, 300);
  mTempFileTxtF = std::make_unique<Quirel_CTRLS_PREFTempDirTextF>();
  mTempFileTxtF->setTextFRect(15, 12, 250, 22);
  mTempDirView->addSubview(mTempFileTxtF->getTextF());
  mTempFileBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  placeButton(mTempDirView.get(), *mTempFileBtn, text("IDC_PGPREF_REFERENCE_STR"), 7, 80);
  mTempFileBtn->setPushBTActionPostNtf("PrefTempDirBrowsPost");
}

void Quirel_PrefsDialog::createScannerView_Sound() {
  // The height is 89, which puts the title at 60, the checkbox at 38 and the path field at 12.
  const double height = kScannerFolderHeight + 22;
  mSoundView = makeGroup(mSoundSep, height);
  mSoundSetTitle = std::make_unique<Quirel_CTRLS_PREFText>();
  placeText(mSoundView.get(), *mSoundSetTitle, text("IDC_PGPREF_SNDSET_LABEL_STR"), 15, height - 29, 300);
  mPlaySoundCbx = std::make_unique<Quirel_CTRLS_CheckBox>();
  placeCheckBox(mSoundView.get(), *mPlaySoundCbx, text("IDC_PGPREF_ENDSND_CHK_STR"), 30, height - 51);
  mPlaySoundCbx->setCheckBoxActionPostNtf("PrefPlaySoundCheckPost");
  mPlaySoundTxtF = std::make_unique<Quirel_CTRLS_PREFPlaySoundTextF>();
  mPlaySoundTxtF->setTextFRect(30, 12, 235, 22);
  mSoundView->addSubview(mPlaySoundTxtF->getTextF());
  mPlaySoundBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  placeButton(mSoundView.get(), *mPlaySoundBtn, text("IDC_PGPREF_REFERENCE_STR"), 7, 80);
  mPlaySoundBtn->setPushBTActionPostNtf("PrefPlaySoundBrowsPost");
}

void Quirel_PrefsDialog::createScannerView_Calibration() {
  const Quirel_UIScannerInfo info = scannerTabInfo(mScannerInfo);
  if (!(info.isVer1400Later() && info.calibration())) return;
  const bool platen = info.manualCalibration();
  // Film calibration needs manual calibration as well as an FAU device, so a film row never
  // appears without a platen row.
  const bool film = platen && info.isFAU();
  const bool always = info.alwaysCalibration();
  // With everything present the height is 139 and y starts at 74 for platen, goes to 38 for film
  // and ends at 2 for the pop-up. With the platen row alone the height is 71 and y is 6. The 36
  // and 32 here must agree with the steps of y below.
  const double height = 5 + 24 + (platen ? 36 : 0) + (film ? 36 : 0) + (always ? 32 : 0) + 6;
  mCalibrationView = makeGroup(mCalibrationSep, height);
  mCalibrationTitle = std::make_unique<Quirel_CTRLS_PREFText>();
  placeText(mCalibrationView.get(), *mCalibrationTitle, text("IDC_PGPREF_CALIB_SETTINGS_TXT_STR"), 15, height - 29, 300);
  double y = height - 29 - 36;
  if (platen) {
    mPlatenCalibrationTitle = std::make_unique<Quirel_CTRLS_PREFText>();
    placeText(mCalibrationView.get(), *mPlatenCalibrationTitle, text("IDC_PGPREF_CALIB_TXT_STR"), 30, y + 9, 130);
    mPlatenCalibrationBtn = std::make_unique<Quirel_CTRLS_PushButton>();
    placeButton(mCalibrationView.get(), *mPlatenCalibrationBtn, text("IDC_PGPREF_CALIB_BTN_STR"), y, 166);
    mPlatenCalibrationBtn->setPushBTActionPostNtf("PrefCalibrationStartPost");
    y -= 36;
  }
  if (film) {
    mFilmCalibrationTitle = std::make_unique<Quirel_CTRLS_PREFText>();
    placeText(mCalibrationView.get(), *mFilmCalibrationTitle, text("IDC_PGPREF_CALIBFILM_TXT_STR"), 30, y + 9, 130);
    mFilmCalibrationBtn = std::make_unique<Quirel_CTRLS_PushButton>();
    placeButton(mCalibrationView.get(), *mFilmCalibrationBtn, text("IDC_PGPREF_CALIB_BTN_STR"), y, 166);
    mFilmCalibrationBtn->setPushBTActionPostNtf("PrefCalibrationStartPost");
    y -= 36;
  }
  if (always) {
    mCalibrationPopup = info.isVer1900Later() ? Quirel_CTRLS_PREFCalibrationPopup::initWithDefaultFontSize()
                                              : std::make_unique<Quirel_CTRLS_PREFCalibrationPopup>();
    mCalibrationPopup->setTitleTxtTitle(text("IDC_PGPREF_CALIB_BFR_SCAN_TXT_STR"));
    mCalibrationPopup->setTitleTxtRect(30, y + 12, 150, 18);
    // Off goes with 0 and On with 1. setDataToScannerView and CalibrationChange pass the selection
    // to and from the preference without converting it.
    mCalibrationPopup->addPopupItemWithTitle(text("IDS_ADV_FLAG_OFF"), 0);
    mCalibrationPopup->addPopupItemWithTitle(text("IDS_ADV_FLAG_ON"), 1);
    // This position is provisional: setFrameScannerView moves the pop-up to its final place at the
    // right edge and keeps its width of 120.
    mCalibrationPopup->setPopupBTRect(mCalibrationView->frame().size.width - 30 - 120, y + 6, 120, 26);
    mCalibrationView->addSubview(mCalibrationPopup->getTitleTxt());
    mCalibrationView->addSubview(mCalibrationPopup->getPopupBT());
  }
}

void Quirel_PrefsDialog::createScannerView_ScannerTest() {
  const Quirel_UIScannerInfo info = scannerTabInfo(mScannerInfo);
  if (info.isMFP() || !info.scannerTest()) return;
  mScanTestView = makeGroup(mScanTestSep, kScannerRowGroupHeight);
  mScanTestBtn = std::make_unique<Quirel_CTRLS_PushButton>();
  // Takes the width of the platen calibration button when there is one, so that the two buttons
  // can line up; otherwise it uses 166, the minimum that button starts from.
  const double minWidth = mPlatenCalibrationBtn ? mPlatenCalibrationBtn->getPushBTRect().size.width : 166;
  placeButton(mScanTestView.get(), *mScanTestBtn, text("IDC_PGPREF_SCANNERTEST_UNDER_STR"), 6, minWidth);
  mScanTestBtn->setPushBTActionPostNtf("PrefScanTestStartPost");
}

// Stacks the groups and then fits their contents to the resulting width. The steps depend on each
// other: the width is read after stacking, the buttons are moved to it, and the path fields are
// stretched to where the buttons ended up.
void Quirel_PrefsDialog::setFrameScannerView() {
  stackGroups(Quirel_CTRLS_PREFTabView::kScanner,
              {{mEnergySaveView.get(), mEnergySaveSep.get()},
               {mAutoPowerSettingView.get(), mAutoPowerSettingSep.get()},
               {mQuietModeView.get(), mQuietModeSep.get()},
               {mTempDirView.get(), mTempDirSep.get()},
               {mSoundView.get(), mSoundSep.get()},
               {mCalibrationView.get(), mCalibrationSep.get()},
               {mScanTestView.get(), mScanTestSep.get()}});
  // Buttons and the pop-up keep to the right edge; path fields stretch up to their buttons.
  const double width = mSoundView->frame().size.width;
  // Each button keeps its own width and height and ends 20 from the right edge. In a group 400
  // wide, a button of 80 starts at 300.
  for (Quirel_CTRLS_PushButton* b :
       {mAutoPowerSettingBtn.get(), mQuietModeSettingBtn.get(), mTempFileBtn.get(), mPlaySoundBtn.get(),
        mPlatenCalibrationBtn.get(), mFilmCalibrationBtn.get(), mScanTestBtn.get()}) {
    if (!b) continue;
    const fnd::Rect r = b->getPushBTRect();
    b->setPushBTRect(width - 20 - r.size.width, r.origin.y, r.size.width, r.size.height);
  }
  if (mCalibrationPopup) {
    const fnd::Rect r = mCalibrationPopup->getPopupBTRect();
    mCalibrationPopup->setPopupBTRect(width - 20 - r.size.width, r.origin.y, r.size.width, r.size.height);
  }
  // Ends the field 10 before its button. With the button at 300, a field starting at 15 becomes
  // 275 wide and one starting at 30 becomes 260. Both pointers are tested because the launcher has
  // no temporary folder row.
  auto stretch = [](Quirel_CTRLS_PREFPathTextF* field, Quirel_CTRLS_PushButton* button) {
    if (!field || !button) return;
    const fnd::Rect f = field->getTextFRect();
    field->setTextFRect(f.origin.x, f.origin.y, button->getPushBTRect().origin.x - 10 - f.origin.x, f.size.height);
  };
  stretch(mTempFileTxtF.get(), mTempFileBtn.get());
  stretch(mPlaySoundTxtF.get(), mPlaySoundBtn.get());
}

// Gives the text a path field shows. In the launcher the path is returned unchanged. allowFile is
// true for the sound, which is a file, and false for the folders.
std::string Quirel_PrefsDialog::shownPath(const std::string& path, bool allowFile) const {
  if (launcherMode()) return path;
  // A path with no display form (gone, or a file where a folder is wanted) shows as an empty
  // field; the record keeps it, and the field is never read back.
  return Quirel_FileManager().makeDisplayFilePath(path, allowFile);
}

// Fills the tab from mTempPrefs, which must be set. Controls that depend on the scanner or the
// launcher are tested first; the sound controls are not, as they exist whenever the tab has been
// created.
void Quirel_PrefsDialog::setDataToScannerView() {
  if (mOffTimeTxtF) mOffTimeTxtF->setIntValue(mTempPrefs->getLampTime());
  if (mQuietModeCbx) mQuietModeCbx->setCheck(mTempPrefs->getQuietMode());
  if (mTempFileTxtF) {
    const auto path = mTempPrefs->getTempPath();
    // The trailing slash is dropped for display; the stored path keeps its form.
    mTempFileTxtF->setStringValue(path && !path->empty() ? shownPath(deleteLastSlashAtPath(*path), false) : "");
  }
  mPlaySoundCbx->setCheck(mTempPrefs->getSound());
  const auto sound = mTempPrefs->getSoundPath();
  mPlaySoundTxtF->setStringValue(sound && !sound->empty() ? shownPath(*sound, true) : "");
  mPlaySoundTxtF->getTextF()->setSelectable(false);
  // The path field and its button follow the sound setting, just as PlaySoundCheck does when the
  // box is clicked.
  mPlaySoundTxtF->setEnabled(mTempPrefs->getSound());
  mPlaySoundBtn->setEnabled(mTempPrefs->getSound());
  if (mCalibrationPopup) mCalibrationPopup->select(mTempPrefs->getCalibrationEveryScan());
  // Runs last because the tips read the enabled states set above.
  setEnabledToolTipsScannerView();
}

// Sets the tips to match the enabled states. PlaySoundCheck calls it again because that click
// enables or disables the sound field and button.
void Quirel_PrefsDialog::setEnabledToolTipsScannerView() {
  if (mOffTimeTxtF) {
    // The stepper takes the number field's state, so both parts show their tip alike.
    const bool on = mOffTimeTxtF->getNumberField()->isEnabled();
    setTip(mOffTimeTxtF->getNumberField(), on, tip("IDC_PGPREF_LAMPOFF_TIME_EDIT"));
    setTip(mOffTimeTxtF->getStepper(), on, tip("IDC_PGPREF_LAMPOFF_TIME_EDIT"));
  }
  auto button = [this](const std::unique_ptr<Quirel_CTRLS_PushButton>& b, const char* key) {
    if (b) setTip(b->getPushBT(), b->getPushBT()->isEnabled(), tip(key));
  };
  button(mAutoPowerSettingBtn, "IDC_PGPREF_AUTOPOWER_BTN");
  button(mQuietModeSettingBtn, "IDC_PGPREF_SILENT_BTN");
  if (mQuietModeCbx) setTip(mQuietModeCbx->getCheckBox(), mQuietModeCbx->isEnabled(), tip("IDC_PGPREF_SILENT_CHK"));
  if (mTempFileTxtF) setTip(mTempFileTxtF->getTextF(), mTempFileTxtF->getTextF()->isEnabled(), tip("IDC_PGPREF_REFERENCE"));
  button(mTempFileBtn, "IDC_PGPREF_REFERENCE");
  setTip(mPlaySoundCbx->getCheckBox(), mPlaySoundCbx->isEnabled(), tip("IDC_PGPREF_ENDSND_CHK"));
  setTip(mPlaySoundTxtF->getTextF(), mPlaySoundTxtF->getTextF()->isEnabled(), tip("IDC_PGPREF_REFER_ENDSND_BTN"));
  button(mPlaySoundBtn, "IDC_PGPREF_REFER_ENDSND_BTN");
  button(mPlatenCalibrationBtn, "IDC_PGPREF_CALIB_BTN");
  button(mFilmCalibrationBtn, "IDC_PGPREF_CALIBFILM_BTN");
  if (mCalibrationPopup)
    setTip(mCalibrationPopup->getPopupBT(), mCalibrationPopup->isEnabled(), tip("IDC_PGPREF_CALIB_BFR_SCAN_CMB"));
  button(mScanTestBtn, "IDC_PGPREF_SCANNERTEST_UNDER");
}

// Checks a typed lamp-off time and returns true only if the field still shows what was typed.
// Accepted values run from 4 to 56 and are rounded down to a multiple of 4: 8 is kept and gives
// true, while 10 becomes 8 and gives false, though 8 is stored.
bool Quirel_PrefsDialog::LampOffTimeChange() {
  if (!mTempPrefs || !mOffTimeTxtF) return true;
  const int t = mOffTimeTxtF->getIntValue();
  // An unchanged value passes before the range test, so a stored number outside the range brings
  // up no message as long as nobody edits it.
  if (t == mTempPrefs->getLampTime()) return true;
  if (t >= 4 && t <= 56) {
    const int rounded = t / 4 * 4;
    mOffTimeTxtF->setIntValue(rounded);
    mTempPrefs->setLampTime(rounded);
    // A good value lifts an earlier refusal to close.
    mCanClose = true;
    return rounded == t;
  }
  // Values such as 3 or 57 end here: the message is shown, the stored time returns to the field
  // and the dialog is kept from closing.
  Quirel_MessagePort::show(1201, 0, 0, 0);
  mOffTimeTxtF->setIntValue(mTempPrefs->getLampTime());
  bringToFront();
  refuseClose();
  return false;
}

void Quirel_PrefsDialog::LampOffTimeChangeForStepper() {
  if (!mTempPrefs || !mOffTimeTxtF) return;
  // Integer division rounds down to a multiple of 4, so 13 becomes 12, the same rule as for typed
  // values. Field and record are set together so that they agree.
  const int rounded = mOffTimeTxtF->getIntValue() / 4 * 4;
  mOffTimeTxtF->setIntValue(rounded);
  mTempPrefs->setLampTime(rounded);
  mCanClose = true;
}

// Runs body, a modal panel or dialog, between two notifications. The flag and the window level are
// set before the first is posted and put back before the second, so observers see a matching state
// both times. body must finish its work before it returns.
void Quirel_PrefsDialog::runSubPanel(const char* showName, const char* closeName, const std::function<void()>& body) {
  auto& center = fnd::NotificationCenter::defaultCenter();
  mShowOpenPanel = true;
  if (mWindow) mWindow->setLevel(kit::kModalPanelWindowLevel);
  center.post(showName, this);
  body();
  mShowOpenPanel = false;
  if (mWindow) mWindow->setLevel(kLevel);
  center.post(closeName, this);
}

std::optional<std::string> Quirel_PrefsDialog::runPanel(kit::OpenPanel& panel) {
  // A runner that has been set replaces the real panel altogether, and its answer is passed on as
  // it is.
  if (mPanelRunner) return mPanelRunner(panel);
  // Cancelling and an empty URL both come back as no choice, so callers have a single case to
  // test.
  if (panel.runModal() != kit::OpenPanel::kOK || panel.URL().empty()) return std::nullopt;
  return panel.URL();
}

void Quirel_PrefsDialog::utilityDialogOpen(int settingType) {
  if (!mScannerInfo) return;
  auto dialog = std::make_unique<Quirel_PVUtilityDialog>(settingType, mScannerInfo);
  if (mUIMObject) dialog->setNotificationSender(mUIMObject);
  // For quiet mode on an SFS scanner the setting lives in the preferences: the dialog is told not
  // to ask the device, is given the stored value as 1 or 0, and its choice is read back
  // afterwards.
  const bool sfsQuiet = settingType == Quirel_PVUtilityDialog::kQuietMode && mScannerInfo->isSFS();
  if (sfsQuiet) {
    dialog->setDoNotGetSettingFromDevice(true);
    dialog->setSelectedSilentSetting(mTempPrefs && mTempPrefs->getQuietMode() ? 1 : 0);
  }
  int result = 0;
  runSubPanel("showModalDialog_FolderOpen", "closeModalDialog_FolderOpen", [&] { result = dialog->showUtilityDialog(); });
  // The choice is taken over whatever result the dialog returned, and before the preferences may
  // be closed below.
  if (sfsQuiet && mTempPrefs) mTempPrefs->setQuietMode(dialog->getSelectedSilentSetting() != 0);
  // A result other than 0 closes the preferences too. Result 1 is passed on as 2, other results as
  // 1.
  if (result != 0) closePreferenceDialogWithCloseCode(0, false, true, result == 1 ? 2 : 1);
}

void Quirel_PrefsDialog::AutoPowerSettingOpen() { utilityDialogOpen(Quirel_PVUtilityDialog::kAutoPower); }

void Quirel_PrefsDialog::QuietModeSettingOpen() { utilityDialogOpen(Quirel_PVUtilityDialog::kQuietMode); }

void Quirel_PrefsDialog::QuietModeCheck() {
  // The checkbox is missing when quiet mode has a settings button instead, hence the second test.
  if (mTempPrefs && mQuietModeCbx) mTempPrefs->setQuietMode(mQuietModeCbx->isChecked());
}

void Quirel_PrefsDialog::TempDirBrowsOpen() { folderBrowse(false); }

void Quirel_PrefsDialog::SaveDirBrowsOpen() { folderBrowse(true); }

// Lets the user pick the save folder or the temporary folder and stores it if it passes the
// checks. These run in order: free space, access and kind of location, then the rule for the
// temporary folder or the length limit for the save folder. The first failure shows its message
// and leaves the stored path as it was.
void Quirel_PrefsDialog::folderBrowse(bool saveFolder) {
  if (!mTempPrefs) return;
  kit::OpenPanel panel;
  panel.setCanChooseFiles(false);
  panel.setCanChooseDirectories(true);
  panel.setAllowsMultipleSelection(false);
  // The folder chooser's own words, and a new folder can be made where the scans should go.
  panel.setTitle(text("IDS_PATH_TITLE"));
  panel.setPrompt(text("IDMAC_PREF_BTN_CHOOSE"));
  panel.setCanCreateDirectories(true);
  const auto stored = saveFolder ? mTempPrefs->getSavePath() : mTempPrefs->getTempPath();
  const auto fallback = saveFolder ? mDefaultSavePath : mDefaultTempPath;
  // The panel opens at the stored folder if that is still a folder and not a package, otherwise at
  // the default for this kind. With neither, the panel picks its own start.
  if (stored && fnd::FileManager::isFolderNotPackage(*stored))
    panel.setDirectory(*stored);
  else if (fallback)
    panel.setDirectory(*fallback);
  std::optional<std::string> chosen;
  runSubPanel("showModalDialog_FolderOpen", "closeModalDialog_FolderOpen", [&] { chosen = runPanel(panel); });
  if (chosen) {
    const std::string path = *chosen;
    const Quirel_FileManager files;
    const auto free = fnd::FileManager::freeSpace(path);
    // An unknown amount of free space does not refuse the folder; only a known amount below
    // kMinFreeBytes does.
    if (free && *free < kMinFreeBytes) {
      Quirel_MessagePort::show(1640, 0, 0, 0);
    } else if (!files.hasAccessRight(path, false) || files.isRemovableDisk(path) || files.isNetworkPath(path) ||
               files.isWritableCDPath(path) || files.isSymbolicLinkPath(path)) {
      Quirel_MessagePort::show(1220, 0, 0, 0);
    } else if (const int why = saveFolder ? 0 : fnd::RunTempFolder::whyNotIn(path);
               why == fnd::RunTempFolder::kOthersCanRename) {
      // A team folder in which another account can rename or replace entries is no place for
      // working files: refused with its reason, as a folder that cannot be written is.
      Quirel_MessagePort::show(kTeamTempFolderMessage, "%@%@",
                               fnd::Array{fnd::Value(deleteLastSlashAtPath(path)), fnd::Value(fnd::RunTempFolder::reasonText(why))});
    } else if (saveFolder && fnd::utf16Length(path) > kMaxSavePathLength) {  // characters, not bytes
      // The limit shown in the message is written out here, while the test uses
      // kMaxSavePathLength, so a change to one has to be carried over to the other.
      Quirel_MessagePort::show(10013, "%d", fnd::Array{fnd::Value(1024)});
    } else if (saveFolder) {
      // The path and its bookmark are set together from the same string, so that they name the
      // same folder. The field shows the shortened display form instead.
      mTempPrefs->setSavePath(path);
      mTempPrefs->setSavePathBookmarkURL(path);
      mSaveFileTxtF->setStringValue(shownPath(deleteLastSlashAtPath(path), false));
    } else {
      mTempPrefs->setTempPath(path);
      mTempPrefs->setTempPathBookmarkURL(path);
      // The field is tested because the launcher does not create it; the save field above belongs
      // to another tab.
      if (mTempFileTxtF) mTempFileTxtF->setStringValue(shownPath(deleteLastSlashAtPath(path), false));
    }
  }
  // Reached after a cancel and after a refusal too, so the dialog comes forward again in each
  // case.
  bringToFront();
}

// Stores the choice and lets the path field and its button follow it. The path itself is kept, so
// switching the sound on again brings back the same file. The tips are refreshed last, once the
// new enabled states are in place.
void Quirel_PrefsDialog::PlaySoundCheck() {
  if (!mTempPrefs) return;
  const bool on = mPlaySoundCbx->isChecked();
  mPlaySoundTxtF->setEnabled(on);
  mPlaySoundTxtF->getTextF()->setSelectable(false);
  mPlaySoundBtn->setEnabled(on);
  mTempPrefs->setSound(on);
  setEnabledToolTipsScannerView();
}

void Quirel_PrefsDialog::PlaySoundBrowsOpen() {
  if (!mTempPrefs) return;
  std::unique_ptr<Quirel_SoundOpenDialog> chooser = Quirel_SoundOpenDialog::init();
  if (!chooser) return;
  // The panel is a plain pointer obtained from chooser, which stays in scope until the chosen path
  // has been dealt with.
  kit::OpenPanel* panel = chooser->openPanel();
  // Candidate start folders in order of preference: the folder of the present sound, the system
  // sounds, then the desktop. The first one that exists is used, so a deleted sound folder falls
  // through to the system sounds.
  std::vector<std::string> starts;
  if (const auto sound = mTempPrefs->getSoundPath(); sound && !sound->empty())
    starts.push_back(Quirel_FileManager::getParentFolderPath(*sound));
  starts.push_back("/System/Library/Sounds");
  starts.push_back(fnd::Paths::homeDir() + "/Desktop");
  for (const std::string& start : starts)
    if (fnd::FileManager::isFolder(start)) {
      panel->setDirectory(start);
      break;
    }
  std::optional<std::string> chosen;
  runSubPanel("showModalDialog_SoundOpen", "closeModalDialog_SoundOpen", [&] { chosen = runPanel(*panel); });
  // After a cancel the stored sound and the field stay as they were.
  if (!chosen) return;
  const Quirel_FileManager files;
  const std::string& path = *chosen;
  // Applies the same location rules as folderBrowse, and shows the same message, but without a
  // free-space test, since the sound file is not a place that gets written to.
  if (!files.hasAccessRight(path, true) || files.isRemovableDisk(path) || files.isNetworkPath(path) ||
      files.isWritableCDPath(path) || files.isSymbolicLinkPath(path)) {
    Quirel_MessagePort::show(1220, 0, 0, 0);
    return;
  }
  // Path, bookmark and field change together, after the checks have passed.
  mTempPrefs->setSoundPath(path);
  mTempPrefs->setSoundPathBookmarkURL(path);
  mPlaySoundTxtF->setStringValue(shownPath(path, true));
}

void Quirel_PrefsDialog::CalibrationChange() {
  if (mTempPrefs && mCalibrationPopup) mTempPrefs->setCalibrationEveryScan(mCalibrationPopup->selected());
}

// Starts a calibration by posting a request and learns of failure through the error fields. They
// are cleared first, because a code left from an earlier run would look like a new error. An
// observer must have reported through manualCalibrationErrorFromSM before post returns, as the
// fields are read straight afterwards.
void Quirel_PrefsDialog::CalibrationStart(int mode) {
  mError = false;
  mErrorType = 0;
  mCalibrationErrorID = mCalibrationErrorCode1 = mCalibrationErrorCode2 = mCalibrationErrorCode3 = 0;
  auto info = std::make_shared<fnd::Dictionary>();
  info->set("CalibrationMode", fnd::Value(mode));
  fnd::NotificationCenter::defaultCenter().post("PreferenceCalibrationStartPost", this, info);
  // Zero means that no error arrived. Otherwise the error is shown with its three numbers and the
  // preferences close; without one the dialog just returns to the front.
  if (mCalibrationErrorID != 0) {
    Quirel_MessagePort::show(mCalibrationErrorID, mCalibrationErrorCode1, mCalibrationErrorCode2,
                                           mCalibrationErrorCode3);
    closePreferenceDialogWithCloseCode(0, false, true, 1);
    return;
  }
  bringToFront();
}

// Copies the reported error into the fields that CalibrationStart reads. It shows nothing itself,
// so the message appears once the request has returned.
void Quirel_PrefsDialog::manualCalibrationErrorFromSM(const fnd::Notification& notification) {
  const fnd::Dictionary* info = notification.userInfo.get();
  if (!info) return;
  auto take = [info](const char* key, int& field) {
    // A key that is absent leaves its field alone, which during a calibration means the 0 set at
    // the start.
    if (const fnd::Value* v = info->find(key)) field = static_cast<int>(v->toInteger());
  };
  take("TestStatus", mCalibrationErrorID);
  take("Number1", mCalibrationErrorCode1);
  take("Number2", mCalibrationErrorCode2);
  take("Number3", mCalibrationErrorCode3);
}

// Runs the self-test in its own modal dialog. Result 1 closes the preferences as well; other
// results leave them open.
void Quirel_PrefsDialog::ScanTestStart() {
  auto dialog = std::make_unique<Quirel_ScannerTestDialog>(mScannerInfo.get(), mTwObject);
  dialog->setUIMObject(mUIMObject);
  if (mScannerTestScheduler) dialog->setTimeLimitScheduler(mScannerTestScheduler);
  const int result = dialog->runModal();
  // The test dialog is destroyed before the preferences come forward, and the result was saved
  // beforehand because it is still needed below.
  dialog.reset();
  bringToFront();
  if (result == 1) closePreferenceDialogWithCloseCode(0, false, true, 1);
}
