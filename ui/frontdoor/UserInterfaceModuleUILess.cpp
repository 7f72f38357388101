// The UI-less scan: the controller runs in mode 3 with the UI-less mode's frame-select dialog
// instead of the main window, its tabs and toolbar.

#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "foundation/StringFormat.h"
#include "ui/base/PostNotification.h"
#include "ui/frontdoor/HelpControl.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/CropInfo.h"
#include "ui/model/InitSettingFile.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ProfileCMList.h"
#include "ui/model/ProfileManager.h"
#include "ui/model/ThumbnailCropResize.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/windows/MessagePort.h"
#include "ui/windows/ProcessImageDialog.h"

namespace {

// A request the scanner cannot do: a source it lacks, a value that is no number, a resolution
// it does not offer, a number past what its reader holds, colours asked for in two ways that
// disagree.
constexpr std::int32_t kLackingSourceMessage = 1624;
constexpr std::int32_t kResolutionMessage = 1625;
constexpr std::int32_t kNotANumberMessage = 1626;
constexpr std::int32_t kUnheldMessage = 1627;
constexpr std::int32_t kColourDisagreesMessage = 1628;

using Problem = Quirel_UILessRequestValues::Problem;
using Source = Quirel_UILessRequestValues::Source;

// The resolutions the scanner offers; with its highest unknown, only the lowest is named.
std::string uilResolutionsOffered(const Quirel_UILessScanMode& mode, int lowest, int highest) {
  if (highest <= 0) return fnd::formatString(mode.localized("UILESS_OFFER_RESOLUTION_FROM"), fnd::Array{fnd::Value(lowest)});
  return fnd::formatString(mode.localized("UILESS_OFFER_RESOLUTION"), fnd::Array{fnd::Value(lowest), fnd::Value(highest)});
}

// What the scanner offers for the key of a value that is no number.
std::string uilOffered(const Quirel_UILessScanMode& mode, const Quirel_UILessScanMode::Sources& offers,
                       const std::string& key) {
  if (key == "InputSource") {
    std::string text = mode.sourceWords(Source::Platen) + " (0)";
    if (offers.feeder) text += ", " + mode.sourceWords(Source::Feeder) + " (1)";
    if (offers.feeder && offers.bothSides) text += ", " + mode.sourceWords(Source::BothSides) + " (2)";
    if (offers.film) text += ", " + mode.sourceWords(Source::Film) + " (3 - 7)";
    return text;
  }
  if (key == "Resolution") {
    const int highest = Quirel_UILessRequestValues::highestResolution(mode.getRequestSource(), offers);
    return uilResolutionsOffered(mode, Quirel_UILessRequestValues::kMinResolution, highest);
  }
  return mode.localized("UILESS_OFFER_COLOUR");
}

// What the reader of a number past its range takes: the colours' three numbers, any number of a
// floating field within 64 bits, else its range of whole numbers.
std::string uilHolds(const Quirel_UILessScanMode& mode, const Problem& problem) {
  const std::string_view key = problem.key;
  if (key.size() >= 12 && key.substr(key.size() - 12) == "ColorSetting") return mode.localized("UILESS_OFFER_COLOUR");
  if (problem.floating) return mode.localized("UILESS_HOLDS_REAL");
  return fnd::formatString(mode.localized("UILESS_HOLDS_WHOLE"),
                           fnd::Array{fnd::Value(std::to_string(problem.holdsFrom)), fnd::Value(std::to_string(problem.holdsTo))});
}

std::string uilColourWords(const Quirel_UILessScanMode& mode, Quirel_UILessRequestValues::Colour colour,
                           const std::string& target) {
  using Colour = Quirel_UILessRequestValues::Colour;
  if (colour == Colour::Match && !target.empty())
    return fnd::formatString(mode.localized("UILESS_COLOUR_MATCH_INTO"), fnd::Array{fnd::Value(target)});
  if (colour == Colour::Match) return mode.localized("UILESS_COLOUR_MATCH");
  if (colour == Colour::ScannersOwn) return mode.localized("UILESS_COLOUR_OWN");
  return mode.localized("UILESS_COLOUR_NONE");
}

// The one message that refuses the request, and what fills it.
void uilShowRefusal(const Quirel_UILessScanMode& mode, const Quirel_UILessScanMode::Sources& offers,
                    const Problem& problem, const std::string& scanner) {
  const auto v = [](const std::string& s) { return fnd::Value(s); };
  switch (problem.kind) {
    case Problem::Kind::LackingSource:
      Quirel_MessagePort::show(kLackingSourceMessage, "%@%@", fnd::Array{v(mode.sourceWords(problem.source)), v(scanner)});
      return;
    case Problem::Kind::Resolution:
      Quirel_MessagePort::show(kResolutionMessage, "%@%@%@%@",
                               fnd::Array{v(problem.value), v(scanner), v(mode.sourceWords(problem.source)),
                                          v(uilResolutionsOffered(mode, problem.lowest, problem.highest))});
      return;
    case Problem::Kind::NotANumber:
      Quirel_MessagePort::show(kNotANumberMessage, "%@%@%@%@",
                               fnd::Array{v(problem.value), v(problem.key), v(scanner), v(uilOffered(mode, offers, problem.key))});
      return;
    case Problem::Kind::Unheld:
      Quirel_MessagePort::show(kUnheldMessage, "%@%@%@", fnd::Array{v(problem.value), v(problem.key), v(uilHolds(mode, problem))});
      return;
    case Problem::Kind::ColourDisagrees:
      Quirel_MessagePort::show(kColourDisagreesMessage, "%@%@",
                               fnd::Array{v(uilColourWords(mode, problem.scanColour, {})),
                                          v(uilColourWords(mode, problem.saveColour, problem.saveTarget))});
      return;
  }
}

const fnd::Dictionary* uilDictionaryAt(const fnd::Dictionary* d, std::string_view key) {
  if (!d) return nullptr;
  const fnd::Value* v = d->find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

std::optional<std::string> uilStringAt(const fnd::Dictionary* d, std::string_view key) {
  if (!d) return std::nullopt;
  const fnd::Value* v = d->find(key);
  if (!v || !v->isString()) return std::nullopt;
  return v->toString();
}

std::string uilDefaultSaveFolder() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::canonical(fnd::Paths::picturesDir(), ec);
  if (ec) folder = fnd::Paths::picturesDir();
  return folder.string() + "/";
}

}  // namespace

void Quirel_UserInterfaceModule::setUILessInitSetting(const fnd::Dictionary* initSetting) {
  mMode = 3;
  mPreviewInfo = std::make_unique<Quirel_PreviewInfo>(mCenter);
  mPreviewInfo->setUIMObject(identity());
  mHelpControl = std::make_unique<Quirel_HelpControl>(mCenter);
  mScanResultLock = std::make_unique<fnd::Lock>();
  mCloseSelectLock = std::make_unique<fnd::Lock>();
  mPrevDataLock = std::make_unique<fnd::Lock>();
  mEndScanLock = std::make_unique<fnd::Lock>();
  mMessageLock = std::make_unique<fnd::Lock>();
  mCenter.addObserver(identity(), Quirel_UILessScanMode::kRemoveThumbnailImagePost, nullptr,
                      [this](const fnd::Notification&) {
                        if (mPreviewInfo) mPreviewInfo->removeThumbnailImageData();
                      });

  // The model's parameters and the scanner's record; the record takes neither the initial
  // settings nor the request here.
  mUIParameterDic = getUIParameterDictionaryAtInitSettingData(initSetting);
  const fnd::Dictionary* parameters = mUIParameterDic ? &*mUIParameterDic : nullptr;
  const fnd::Dictionary* scannerEntry = uilDictionaryAt(parameters, "ScannerInfo");
  mScannerInfo = scannerEntry ? std::make_shared<Quirel_UIScannerInfo>(*scannerEntry)
                              : std::make_shared<Quirel_UIScannerInfo>();
  mPreviewInfo->setScannerInfo(mScannerInfo);

  // Folders and preferences.
  mSettingFilePath = uilStringAt(initSetting, "PreferencePath");
  std::optional<std::string> tempFolder;
  if (mSettingFilePath) {
    mFileManager.createDirectory(*mSettingFilePath);
    tempFolder = *mSettingFilePath + "temp/";
    mFileManager.createDirectory(*tempFolder);
    noteSettingsFilesAtStart();
  }
  tellSettingsNotices(false);
  mPreferenceInfo = readPreferenceXMLAtPreferenceDirPath(mSettingFilePath, tempFolder, uilDefaultSaveFolder(),
                                                         std::string(kDefaultSaveName), mScannerInfo.get());
  chooseTemporaryFolder();
  mProfileCMList = std::make_shared<Quirel_ProfileCMList>();
  setInitSetting_ProfilePath(initSetting, parameters, *mProfileCMList);
  if (mPreferenceInfo->getColorSetting(3) == 1)
    Quirel_ProfileManager().checkAndSetProfilesData(*mProfileCMList, *mPreferenceInfo);
  Quirel_PostNotification(mCenter).postExternalNotificationName(
      "Set_ShutOffLampTime", identity(),
      fnd::makeShared(fnd::Dictionary{{"ShutOffLampTime", mPreferenceInfo->getLampTime()}}));

  // Resolution and the film area.
  const int resolution = initSetting ? initSetting->intValue("OpticalResolution") : 0;
  const SRectDouble filmRect = Quirel_BaseScanMode::dictionaryToRect(uilDictionaryAt(initSetting, "TPU_RGB"));
  mConnectFAU = isConnectFAU(initSetting);
  mPreviewInfo->setPlatenResolution(resolution);

  setInitSetting_HelpSetting(parameters, *mScannerInfo);
  mUserSpaceScaleFactor = getUserSpaceScaleFactor();
  const fnd::LocaleFacts facts = localeFacts();
  mUserLocaleUnits = UserLocaleUnits{facts.metric ? 1 : 0, defaultADFPaperSize(facts), defaultFilmSize(facts)};

  // The UI-less mode and its dialog.
  mUILessMode = std::make_unique<Quirel_UILessScanMode>(mCenter);
  mUILessMode->setDisplayManager(mDisplay);
  mUILessMode->setPreferenceInfo(mPreferenceInfo);
  mUILessMode->setProfileCMList(mProfileCMList);
  mUILessMode->setScannerInfo(mScannerInfo);
  mUILessMode->setUserSpaceScaleFactor(mUserSpaceScaleFactor);
  mUILessMode->setPlatenResolution(resolution);
  mUILessMode->setFilmPlatenRect_Pixel96(filmRect);
  mUILessMode->setPlatenRect_Pixel96(Quirel_BaseScanMode::dictionaryToRect(uilDictionaryAt(initSetting, "Flatbed")));
  // The sources this scanner has, so that a request for one it lacks is refused before any scan.
  Quirel_UILessScanMode::Sources sources;
  sources.feeder = isConnectADF(initSetting);
  sources.bothSides = sources.feeder && initSetting && initSetting->intValue("SupportMethod") == 7;
  sources.film = mConnectFAU;
  sources.maxResolution = Quirel_UIScannerInfo::maxResolutionOf(initSetting);
  mUILessMode->setSources(sources, Quirel_BaseScanMode::dictionaryToRect(uilDictionaryAt(initSetting, "ADF")));
  mUILessMode->createDialog();
  mUILessMode->setUIMObject(identity());
  // The window's question before a large scan, as the window opened on this folder would ask it;
  // turned off in the request, it stays off for the window, and for later requests on the folder
  // where no window has kept a state yet (the file is then made, written as the window writes it).
  const std::optional<fnd::Dictionary> windowState =
      mSettingFilePath ? Quirel_InitSettingFile::read(settingFile(*mSettingFilePath, kInitSettingFile)) : std::nullopt;
  mUILessMode->setLargeScanQuestion(Quirel_InitSettingFile::asksBeforeLargeScan(windowState), [this] {
    if (!mSettingFilePath) return;
    std::optional<fnd::Dictionary> stored = readInitSettingXMLAtPreferenceDirPath(mSettingFilePath);
    const fnd::Dictionary changed = Quirel_InitSettingFile::withoutLargeScanQuestion(stored ? std::move(*stored) : fnd::Dictionary());
    mFileManager.createDirectory(*mSettingFilePath);
    writeInitSettingXML(&changed, mSettingFilePath);
  });

  if (Quirel_CropInfo* crop = mUILessMode->getTemplateCrop()) {
    crop->setImageSource(2);
    crop->setColorMode(3);
    crop->setThreshold(mScannerInfo->thresholdValue());
  }
}

void Quirel_UserInterfaceModule::startUILessScanMainThreadMode(const fnd::Dictionary* scanDic) {
  if (!mUILessMode || !mPreviewInfo) return;
  mUILessMode->setTWAINObject(mTwObject);
  mPreviewInfo->setTWAINObject(mTwObject);
  // The save settings first: the request's values are read from both of its places at once.
  if (mTWAINRequest) mUILessMode->setRequestSaveInfo(mTWAINRequest->dictionary("SaveInfo"));
  mUILessMode->setScanDic(scanDic);
  std::string scanner = mTWAINRequest ? mTWAINRequest->string("DeviceNameTitle") : std::string();
  if (scanner.empty() && mScannerInfo && mScannerInfo->twainDsDeviceName()) scanner = *mScannerInfo->twainDsDeviceName();
  if (const std::optional<Problem> problem = mUILessMode->requestProblem()) {
    // Refused before any scan, once: nothing is scanned in place of what was asked.
    uilShowRefusal(*mUILessMode, mUILessMode->getSources(), *problem, scanner);
    Quirel_PostNotification(mCenter).postExternalNotificationName(Quirel_UILessScanMode::kCancelClosePost, identity(),
                                                                  nullptr);
    return;
  }
  // The feeder's sheets are scanned whole, as the main window's feeder sources scan them: there
  // is no preview of them to pick frames from.
  if (mUILessMode->isFeederRequest()) {
    // Cancel on the window's question before a large scan gives the request up as the user's.
    if (!mUILessMode->confirmLargeScan()) {
      mUILessMode->cancelByUser();
      return;
    }
    if (!mUILessMode->scanStart())
      Quirel_PostNotification(mCenter).postExternalNotificationName(Quirel_UILessScanMode::kCancelClosePost,
                                                                    identity(), nullptr);
    return;
  }
  mUILessMode->previewStart();
}

void Quirel_UserInterfaceModule::endPreviewThread_UILessMode(const fnd::Array* crops, std::int32_t filmSize,
                                                             std::int32_t inputSource, std::int32_t cancel,
                                                             std::int32_t error) {
  mShowedProcessImageDialog = false;
  if (!crops || cancel != 0 || error != 0 || !mUILessMode || !mPreviewInfo) return;
  if (crops->empty()) {
    Quirel_MessagePort::show(1326, 0, 0, 0);
    Quirel_PostNotification(mCenter).postExternalNotificationName(Quirel_UILessScanMode::kCancelClosePost, identity(),
                                                                  nullptr);
    return;
  }
  mUILessMode->setEnabledAllControl(false, true);
  mUILessMode->showDialog();
  // Film frames take the thumbnail size of the preferences; documents found on the platen are
  // kept as found.
  const bool platen = mUILessMode->isPlatenRequest();
  const fnd::Array resized = platen ? *crops : filmThumbnailFrames(*crops, mPreferenceInfo.get());
  mUILessMode->createThumbnail(mPreviewInfo.get(), &resized, filmSize, inputSource);

  std::unique_ptr<Quirel_ProcessImageDialog> process;
  if (mScannerInfo && mScannerInfo->isVer1600Later() && resized.size() >= 2) {
    process = showThumbnailProgress(resized.size(), mUILessMode->getWindow());
    mShowedProcessImageDialog = true;
  }
  mPreviewInfo->createThumbnailImageData(resized, mUILessMode->getThumbnailList());
  mUILessMode->setThumbnailImage(mPreviewInfo.get());
  if (process) process->closeProcessImageDialog();
  process.reset();
  mUILessMode->setEnabledAllControl(true, true);
}

void Quirel_UserInterfaceModule::terminateUILessScanMainThreadMode() {
  removeAllObservations();
  mdsBundleURL.reset();
  if (mUILessMode) mUILessMode->closeDialog();
  mUILessMode.reset();
  mPreviewInfo.reset();
  mHelpControl.reset();
  mScanResultLock.reset();
  mCloseSelectLock.reset();
  mPrevDataLock.reset();
  mEndScanLock.reset();
  mMessageLock.reset();
  mTerminated = true;
}
