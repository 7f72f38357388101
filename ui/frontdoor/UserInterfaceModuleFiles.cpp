// The two settings files, the scan module's files beside them, and the small look-ups of the
// start-up (connection names, default profile paths).

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"

#include "ui/base/PVLocalizedString.h"
#include "ui/base/PostNotification.h"
#include "ui/base/SettingsNotKept.h"
#include "ui/base/SettingsNotices.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/InitSettingFile.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ProfileCMList.h"
#include "ui/model/SettingsDictionaryFile.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/modes/multiscan/MultiScanMode.h"
#include "ui/windows/MessagePort.h"

namespace {

bool uimEndsWithSmIgnoringCase(const std::string& name) {
  if (name.size() < 3) return false;
  const std::string tail = name.substr(name.size() - 3);
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 's' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'm';
}

// The folder's last component replaced by "Color Profiles", with a final "/".
std::string uimColorProfilesFolderBeside(const std::string& initPath) {
  std::string folder = initPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.find_last_of('/');
  const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  return parent + "Color Profiles/";
}

}  // namespace

std::optional<std::string> Quirel_UserInterfaceModule::localizedStringForInterfaceString(
    const std::optional<std::string>& port) const {
  if (!port) return std::nullopt;
  const char* key = nullptr;
  if (*port == "USB1.1") key = "IDS_PORT_USB11";
  else if (*port == "USB2.0") key = "IDS_PORT_USB20";
  else if (*port == "LAN") key = "IDS_PORT_LAN";
  else if (*port == "Wireless LAN") key = "IDS_PORT_WLAN";
  if (!key) return port;
  std::optional<std::string> text = mLSobj ? mLSobj->ls_localizedStringForKey(key, *port, "UserInterface") : std::nullopt;
  return text && !text->empty() ? text : port;
}

void Quirel_UserInterfaceModule::setInitSetting_ProfilePath(const fnd::Dictionary* initSetting,
                                                            const fnd::Dictionary* parameters,
                                                            Quirel_ProfileCMList& list) {
  std::vector<std::string> paths;
  const fnd::Value* profiles = parameters ? parameters->find("ColorProfiles") : nullptr;
  const bool fullPaths = initSetting && (initSetting->contains("InitFile") || initSetting->contains("Uthric"));
  const fnd::Value* initPath = initSetting ? initSetting->find("InitPath") : nullptr;
  if (profiles && profiles->isDictionary()) {
    for (const char* key : {"R", "N", "P"}) {
      const fnd::Value* name = profiles->toDictionary().find(key);
      if (!name || !name->isString() || name->toString().empty()) continue;
      if (fullPaths) {
        paths.push_back(name->toString());
      } else if (initPath && initPath->isString() && !initPath->toString().empty()) {
        paths.push_back(uimColorProfilesFolderBeside(initPath->toString()) + name->toString());
      }
    }
  }
  list.setDefaultInputProfilePathList(std::move(paths));
}

// --- InitSetting.xml --------------------------------------------------------------------------

std::optional<fnd::Dictionary> Quirel_UserInterfaceModule::readInitSettingXMLAtPreferenceDirPath(
    const std::optional<std::string>& folder) {
  if (!folder) return std::nullopt;
  // A file that cannot be read as one dictionary is as good as none.
  std::optional<fnd::Dictionary> d = Quirel_InitSettingFile::read(settingFile(*folder, kInitSettingFile));
  if (!d) return std::nullopt;
  if (const std::optional<Quirel_InitSettingFile::UIOffMessages> shown = Quirel_InitSettingFile::uiOffMessages(*d)) {
    mShowMultiPDFScanStartMsg = shown->multiPDFScanStart;
    mShowAutoScanConfirmMsg = shown->autoScanConfirm;
  }
  return d;
}

fnd::Dictionary Quirel_UserInterfaceModule::initSettingFileDictionary(const fnd::Dictionary* initSetting) const {
  fnd::Dictionary d = initSetting ? *initSetting : fnd::Dictionary();
  // The entry's other keys (the question a request turned off) stay as they are.
  const fnd::Value* given = d.find(Quirel_InitSettingFile::kUIOffModeKey);
  fnd::Dictionary uiOff = given && given->isDictionary() ? given->toDictionary() : fnd::Dictionary();
  uiOff.set(Quirel_InitSettingFile::kShowMultiPDFScanStartKey, mShowMultiPDFScanStartMsg);
  uiOff.set(Quirel_InitSettingFile::kShowAutoScanConfirmKey, mShowAutoScanConfirmMsg);
  d.set(Quirel_InitSettingFile::kUIOffModeKey, std::move(uiOff));
  return d;
}

bool Quirel_UserInterfaceModule::writeInitSettingXML(const fnd::Dictionary* initSetting,
                                                     const std::optional<std::string>& folder,
                                                     std::string* error) const {
  if (!folder) return false;
  return Quirel_SettingsDictionaryFile::write(settingFile(*folder, kInitSettingFile),
                                              initSettingFileDictionary(initSetting), error);
}

// --- Preference.xml ---------------------------------------------------------------------------

std::shared_ptr<Quirel_PreferenceInfo> Quirel_UserInterfaceModule::readPreferenceXMLAtPreferenceDirPath(
    const std::optional<std::string>& folder, const std::optional<std::string>& tempPath,
    const std::optional<std::string>& savePath, const std::optional<std::string>& saveName,
    const Quirel_UIScannerInfo* scannerInfo) const {
  if (folder) {
    // The user's own file is taken as it is; only a missing or unreadable one gets the checks.
    if (std::optional<Quirel_PreferenceInfo> stored = Quirel_PreferenceInfo::readFile(settingFile(*folder, kPreferenceFile)))
      return std::make_shared<Quirel_PreferenceInfo>(std::move(*stored));
  }
  auto record = std::make_shared<Quirel_PreferenceInfo>();
  if (scannerInfo) {
    if (scannerInfo->isMFP() || !scannerInfo->closeSelect()) record->setAutoExit(0);
    if (scannerInfo->isVer1600Later()) record->setPrevStart(scannerInfo->defaultAtStartUpPreview());
  }
  auto usable = [this](const std::optional<std::string>& path) {
    return path && !path->empty() && mFileManager.isEnabledFile(*path, false);
  };
  if (!usable(record->getTempPath())) {
    record->setTempPath(tempPath);
    record->setTempPathBookmarkURL(tempPath);
  }
  if (!usable(record->getSavePath())) {
    record->setSavePath(savePath);
    record->setSavePathBookmarkURL(savePath);
  }
  const std::optional<std::string> name = record->getSaveName();
  if (!name || name->empty()) record->setSaveName(saveName);
  return record;
}

bool Quirel_UserInterfaceModule::writePreferenceXML(const Quirel_PreferenceInfo* preference,
                                                    const std::optional<std::string>& folder, std::string* error) {
  if (!preference || !folder) return false;
  return Quirel_SettingsDictionaryFile::write(*folder + kPreferenceFile, preference->getDictionary(), error);
}

bool Quirel_UserInterfaceModule::noteIfSettingsAreNotKept(const std::string& folder, int message) {
  const std::optional<Quirel_SettingsNotKept> notice = Quirel_SettingsNotKept::ofFolder(folder, message);
  if (notice) Quirel_SettingsNotices::notKept(*notice);
  return notice.has_value();
}

void Quirel_UserInterfaceModule::noteSettingsFilesAtStart() {
  if (!mSettingFilePath) return;
  for (const std::string& file : {settingFile(*mSettingFilePath, kInitSettingFile), *mSettingFilePath + kPreferenceFile}) {
    // Set aside now rather than at the close: the user hears at once where it went.
    std::string error, aside;
    if (!Quirel_SettingsDictionaryFile::setAsideUnreadable(file, &error, &aside)) {
      Quirel_SettingsNotices::notKept(Quirel_SettingsNotKept::ofFile(file, error));
    } else if (!aside.empty()) {
      Quirel_SettingsNotices::setAside(file, aside);
    } else if (!fnd::FileManager::mayReplace(file, &error)) {
      // Known now, not only when the close fails to write it: said with the other files.
      Quirel_SettingsNotices::notKept(Quirel_SettingsNotKept::ofFile(file, error));
    }
  }
}

void Quirel_UserInterfaceModule::tellSettingsFileNotKept(const std::string& file, const std::string& error, bool now) {
  if (!mToldSettingsNotKept) Quirel_SettingsNotices::notKept(Quirel_SettingsNotKept::ofFile(file, error));
  tellSettingsNotices(now);
}

void Quirel_UserInterfaceModule::chooseTemporaryFolder() {
  // The preferences' folder (by default "temp" in the settings folder), else the temporary folder.
  const std::string chosen = mPreferenceInfo ? mPreferenceInfo->getTempPath().value_or("") : std::string();
  // Told whenever the folder is given up, at the start or at its first use (a preview, a scan,
  // the save), whichever thread found it; once in the run. With no folder at all, the scan
  // refuses at its start and says why.
  const bool request = mMode == 3;
  // Its own "temp" is said with a settings folder that takes no files.
  const std::string covered =
      mSettingsFolderNotKept && mSettingFilePath ? (std::filesystem::path(*mSettingFilePath) / "temp").lexically_normal().string() : "";
  std::weak_ptr<bool> alive = mAlive;
  const auto tell = [this, alive, request, covered] {
    if (request) {
      // A request's run has no window to say it in: whoever started it reads this, at once.
      if (const std::optional<Quirel_SettingsNotices::Message> message = temporaryFolderNotUsed(covered))
        std::fprintf(stderr, "trivolan: %s\n", Quirel_SettingsNotices::text(*message).c_str());
      std::fflush(stderr);
      return;
    }
    // Told by the road of the start's other notices, from the main loop.
    fnd::RunLoop::performOnMainThread([this, alive, covered] {
      const std::shared_ptr<bool> live = alive.lock();
      if (!live || !*live) return;
      if (std::optional<Quirel_SettingsNotices::Message> message = temporaryFolderNotUsed(covered))
        mNotices.tell(std::move(*message));
    });
  };
  fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
  center.removeObserver(identity(), fnd::RunTempFolder::kNotUsedNotification);
  center.addObserver(identity(), fnd::RunTempFolder::kNotUsedNotification, nullptr,
                     [tell](const fnd::Notification&) { tell(); });
  fnd::RunTempFolder::choose(chosen, false);
  // A folder given up before this window was there to hear it.
  tell();
}

bool Quirel_UserInterfaceModule::previewOrScanRuns() const {
  // The mode shown answers for its tab (the multi-scan tab's scan is its own, not the basic mode's).
  const Quirel_PreviewScanBusy* mode = nullptr;
  if (mMode == 0) mode = mStandardMode.get();
  if (mMode == 1) mode = mExtendMode.get();
  if (mMode == 2) mode = mMultiMode.get();
  return mode && mode->previewOrScanRuns();
}

std::optional<Quirel_SettingsNotices::Message> Quirel_UserInterfaceModule::temporaryFolderNotUsed(const std::string& covered) {
  const fnd::RunTempFolder::Refusal notUsed = fnd::RunTempFolder::takeNotUsedToTell();
  if (notUsed.error == 0 || (!covered.empty() && std::filesystem::path(notUsed.folder).lexically_normal() == covered))
    return std::nullopt;
  return Quirel_SettingsNotices::Message{
      kTemporaryFolderNotUsedMessage, "%@%@%@%@",
      fnd::Array{fnd::Value(notUsed.folder), fnd::Value(fnd::RunTempFolder::reasonText(notUsed.error)),
                 fnd::Value(notUsed.instead), fnd::Value(fnd::RunTempFolder::nextStartAdviceText(notUsed.error, notUsed.folder))}};
}

void Quirel_UserInterfaceModule::tellSettingsNotices(bool now) {
  const std::vector<Quirel_SettingsNotices::Message> messages = Quirel_SettingsNotices::take(!mToldSettingsNotKept);
  if (messages.empty()) return;
  // Only the settings are lost: scans still work (their working files go elsewhere), so the
  // user hears which files or folder and why, never a device error, and the program goes on.
  if (Quirel_SettingsNotices::tellsNotKept(messages)) {
    mToldSettingsNotKept = true;
    fnd::NotificationCenter::defaultCenter().post(Quirel_SettingsNotKept::kToldNotification, identity());
  }
  if (mMode == 3) {
    // A request's run has no window to say it in: whoever started it reads this.
    for (const Quirel_SettingsNotices::Message& message : messages)
      std::fprintf(stderr, "trivolan: %s\n", Quirel_SettingsNotices::text(message).c_str());
    std::fflush(stderr);
    return;
  }
  if (now) {
    for (const Quirel_SettingsNotices::Message& message : messages)
      Quirel_MessagePort::show(message.number, message.argTypes, message.args);
    return;
  }
  // Never in the middle of the start-up: a modal run there would let the data source's next
  // steps in before the window is ready for them.
  mNotices.tell(messages);
}

bool Quirel_UserInterfaceModule::saveSettingsNow() {
  if (mClosed || !mMainWindow || !mPreferenceInfo || !mSettingFilePath) return false;
  const fnd::Dictionary initSetting = makeInitSettingDictionary();
  const bool wroteInit =
      writeUnlessHeld(settingFile(*mSettingFilePath, kInitSettingFile), initSettingFileDictionary(&initSetting));
  return writeUnlessHeld(*mSettingFilePath + kPreferenceFile, mPreferenceInfo->getDictionary()) && wroteInit;
}

bool Quirel_UserInterfaceModule::writeUnlessHeld(const std::string& path, const fnd::Dictionary& dictionary) {
  if (mSettingsWritten.holds(path, dictionary)) return true;
  std::string error;
  if (!Quirel_SettingsDictionaryFile::write(path, dictionary, &error)) {
    mSettingsWritten.forget(path);
    tellSettingsFileNotKept(path, error, false);
    return false;
  }
  mSettingsWritten.wrote(path, dictionary);
  return true;
}

// --- removal and the scan module's backup -------------------------------------------------------

void Quirel_UserInterfaceModule::removeSettingFile(const std::string& folder, const char* name) const {
  // A file that gave the defaults because it could not be read is kept aside, not deleted.
  if (!folder.empty()) {
    Quirel_SettingsDictionaryFile::setAsideUnreadable(folder.back() == '/' ? folder + name : folder + "/" + name);
  }
  mFileManager.removeFile(folder, name);
}

void Quirel_UserInterfaceModule::setAsideWithUnresumedPreview() {
  if (!mSettingFilePath) return;
  const std::string file = settingFile(*mSettingFilePath, kInitSettingFile);
  std::string error, aside;
  if (fnd::FileManager::keepUnreadable(file, &error, &aside)) {
    Quirel_SettingsNotices::previewNotResumed(file, aside);
  } else {
    // Left where it is (a link that is never written through): the close cannot keep it either.
    Quirel_SettingsNotices::notKept(Quirel_SettingsNotKept::ofFile(file, error));
  }
  tellSettingsNotices(false);
}

void Quirel_UserInterfaceModule::removePreferenceFilesAtPath(const std::optional<std::string>& folder) const {
  if (!folder) return;
  removeSettingFile(*folder, kInitSettingFile);
  removeSettingFile(*folder, kPreferenceFile);
  std::vector<std::string> scanModuleFiles;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    // Only plain files: a folder named like one is not the scan module's.
    if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
    const std::string name = it->path().filename().string();
    if (uimEndsWithSmIgnoringCase(name)) scanModuleFiles.push_back(name);
  }
  for (const std::string& name : scanModuleFiles) mFileManager.removeFile(*folder, name);
}

std::optional<std::string> Quirel_UserInterfaceModule::keptPreviewBase() const {
  // The run's one folder (the preferences' or its fallback), as the scan and the save use it.
  if (std::string base = fnd::RunTempFolder::chosenBase(); !base.empty()) return base;
  return mPreferenceInfo ? mPreferenceInfo->getTempPath() : std::nullopt;
}

int Quirel_UserInterfaceModule::call_SMBackupAndResume(int type, const std::optional<std::string>& path) {
  const char* name = type == 1 ? kBackupPost : type == 2 ? kResumePost : nullptr;
  if (!name) return 0;
  auto info = fnd::makeShared(fnd::Dictionary{});
  if (path) info->set(type == 1 ? "BackupPath" : "ResumePath", *path);
  const std::shared_ptr<int> result = Quirel_PostNotification::addResultSlot(*info);
  Quirel_PostNotification(mCenter).postExternalNotificationName(name, identity(), info);
  return *result;
}
