// Save settings and output file naming: where and how the images of a scan request are saved.
#include <QString>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "capture/ScannerDevice.h"
#include "foundation/Bookmark.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"
#include "foundation/WorkingFolderLoss.h"
#include "imageio/AtomicFile.h"
#include "imageio/CodecModule.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/AppDelegate.h"
#include "launcher/LauncherMessage.h"
#include "launcher/PVLocalizedBundle.h"
#include "launcher/PVLocalizedString.h"
#include "launcher/save/ISM_XFORM_INFO.h"
#include "launcher/save/SMCodes.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveTable = "PictavoTrivo";
constexpr const char* kMessageTable = "Message";
constexpr const char* kExportDirectory = "ExportDirectory";
constexpr const char* kAppNameInFiles = "Trivolan";
constexpr std::uint32_t kLastFileNumber = 10000;
// The longest serial a temporary sibling of a saved file carries.
constexpr const char* kLongestSiblingSerial = "4294967295-ffffffff";

Zorvik_AppDelegate::Clock& saveClock() {
  static Zorvik_AppDelegate::Clock clock;
  return clock;
}

fnd::FileManager::FreeSpaceSource& saveFreeSpace() {
  static fnd::FileManager::FreeSpaceSource source;
  return source;
}

std::function<bool(const std::string&)>& saveWritable() {
  static std::function<bool(const std::string&)> source;
  return source;
}

Zorvik_AppDelegate::CodecCheck& codecCheck() {
  static Zorvik_AppDelegate::CodecCheck check;
  return check;
}

// The folder part and the last component of a path, as the platform's path helpers split it.
std::string folderOfPath(const std::string& path) { return fs::path(path).parent_path().string(); }
std::string lastComponentOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// "jpg" of ".../IMG_20170325_0001.jpg"; empty without an extension.
std::string extensionOf(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  return ext.empty() ? ext : ext.substr(1);
}

std::string withoutExtension(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  return path.substr(0, path.size() - ext.size());
}

std::string numberedPath(const std::string& base, std::uint64_t number, const std::string& ext) {
  return fnd::stringWithFormat("%@_%04lld.%@", base, static_cast<long long>(number), ext);
}

// A number is taken when a file of either save format has it.
bool numberTaken(const std::string& base, std::uint64_t number) {
  return Zorvik_AppDelegate::IsFile(numberedPath(base, number, "jpg")) ||
         Zorvik_AppDelegate::IsFile(numberedPath(base, number, "tif"));
}

// Bytes one row of the image takes at its own depth.
std::uint64_t rowBytesOfProperty(const SM_ImageProperty_Struct& p) {
  const std::uint64_t bits = std::uint64_t(p.uiBitsPerSample) * p.uiSamplePerPixel;
  return bits == 1 ? (std::uint64_t(p.uiImageWidth) + 7) / 8 : bits / 8 * p.uiImageWidth;
}

}  // namespace

void Zorvik_AppDelegate::setClock(Clock clock) { saveClock() = std::move(clock); }

void Zorvik_AppDelegate::setFreeSpaceSource(fnd::FileManager::FreeSpaceSource source) {
  saveFreeSpace() = std::move(source);
}

void Zorvik_AppDelegate::setWritableSource(std::function<bool(const std::string& folder)> source) {
  saveWritable() = std::move(source);
}

void Zorvik_AppDelegate::setCodecCheck(CodecCheck check) { codecCheck() = std::move(check); }

bool Zorvik_AppDelegate::showCodecModuleMissing() {
  std::string why;
  const bool loads = codecCheck() ? codecCheck()(&why) : imageio::codecModule(&why) != nullptr;
  if (loads) return false;
  showLauncherMessage("PVTO_ERROR_CODECS", kSaveTable, {fnd::Value(imageio::kCodecModuleFile), fnd::Value(why)});
  return true;
}

// --- Save settings

void Zorvik_AppDelegate::ntfQuirel_SaveInfo(const fnd::Notification& notification) {
  const fnd::Dictionary none;
  const fnd::Dictionary& info = notification.userInfo ? *notification.userInfo : none;
  mScanning = true;
  watchScanRequestEnd();
  mSaveFileFormat = static_cast<std::uint32_t>(info.integer("SaveFileFormat"));
  std::string folder = info.string("SaveFilePath");
  // A NUL would end the path early for the file system: the cut-short text names another
  // folder. Kept as a visible character, the text names a folder that the checks refuse.
  std::replace(folder.begin(), folder.end(), '\0', ':');
  // Without a folder the files would land in the file system's root: the user's pictures
  // folder is the save folder's default.
  if (folder.empty()) folder = fnd::Paths::picturesDir();
  // A fresh account has no pictures folder yet: the default is made, a chosen folder never.
  fnd::Paths::makePicturesDirIfDefault(folder);
  mSaveFilePathSecurityBookmark = folder;
  if (const fnd::Value* bookmark = info.find("SaveFilePathBookmark")) {
    if (bookmark->isString() && !bookmark->toString().empty()) {
      mSaveFilePathSecurityBookmark = bookmark->toString();
    } else if (bookmark->isData()) {
      if (auto resolved = fnd::Bookmark::resolve(bookmark->toData()); resolved && !resolved->stale)
        mSaveFilePathSecurityBookmark = resolved->path;
    }
  }
  takeSaveColour(info);
  // Read, but the large-image flag stays off: the format alone chooses the writer.
  (void)info.boolean("isLargeTif");
  mIsLargeTif = false;

  // A "/" would make the name a folder; a NUL would end the path at it, so that every number
  // named the same file.
  std::string name = info.string("SaveFileName");
  // No name at all is named like a missing one, rather than files called only by their number.
  if (name.empty()) name = "IMG";
  std::replace(name.begin(), name.end(), '/', ':');
  std::replace(name.begin(), name.end(), '\0', ':');
  m_SaveFileName = name;

  std::string extension;
  switch (mSaveFileFormat) {
    case 0: m_uiOutFileFormat = SM_FORMAT_TIFF; extension = ".jpg"; break;
    case 1: m_uiOutFileFormat = SM_FORMAT_TIFF; extension = ".tif"; break;
    default: m_uiOutFileFormat = SM_FORMAT_LARGE_TIFF; extension = ".tif"; break;
  }
  const std::string stamped = stringAddTimeStamp(joinPath(folder, name), false) + extension;
  mCompression = static_cast<std::uint32_t>(info.integer("SaveCompression"));
  m_SaveFilePath = fileNameWithNumber(stamped, true);
  mSaveNameGiven = false;
  // A page the scan loses before its picture is named is named as it would have been.
  mPicturesNamed = 0;
  fnd::WorkingFolderLoss::namePictures(0, m_SaveFilePath, &Zorvik_AppDelegate::nextFreeName);
  mSaveFilePathBookmark = joinPath(mSaveFilePathSecurityBookmark, lastComponentOf(m_SaveFilePath));

  mSaveNameTooLong = !nameFitsFolder(m_SaveFilePath);

  const std::string* profile = m_OutputPf_FilePath ? &*m_OutputPf_FilePath : nullptr;
  mHasSaveSettings = mSaveModule.SetSaveFileInfo(&m_SaveFileName, &m_SaveFilePath, &mSaveFilePathSecurityBookmark,
                                                 m_uiOutFileFormat, mCompression, m_ColorSetting, profile) == CM_OK;
}

void Zorvik_AppDelegate::takeSaveColour(const fnd::Dictionary& info) {
  m_ColorSetting = static_cast<std::uint32_t>(info.integer("ColorSetting"));
  m_OutputPf_FilePath.reset();
  if (m_ColorSetting != 0) m_OutputPf_FilePath = info.string("OutputPf_FilePath");
  // After the post that brought it has returned: the scan starts meanwhile, its files wait
  // for the answer.
  if (info.boolean("ColourUnmatched")) {
    // The images are saved, but not as asked: a request that asked for them so fails.
    mLostASave = true;
    const std::string profile = info.string("UnmatchedProfile");
    if (profile.empty()) {
      // No name to put in quotes: the message says that none is named.
      performLater(0, [this] { showLauncherMessage("PVTO_ERROR_COLOUR_UNNAMED", kSaveTable, {}); });
      return;
    }
    const Zorvik_PVLocalizedString strings(Zorvik_PVLocalizedBundle().getLocalizedBundleStr());
    const std::string whyKey = info.string("UnmatchedWhy");
    const std::optional<std::string> why = strings.ls_localizedStringForKey(whyKey, kSaveTable);
    const fnd::Array named{fnd::Value(profile), fnd::Value(why ? *why : whyKey)};
    performLater(0, [this, named] { showLauncherMessage("PVTO_ERROR_COLOUR_MATCH", kSaveTable, named); });
  }
}

void Zorvik_AppDelegate::ntfQuirel_SaveColour(const fnd::Notification& notification) {
  if (!notification.userInfo) return;
  takeSaveColour(*notification.userInfo);
  if (!mHasSaveSettings) return;
  const std::string* profile = m_OutputPf_FilePath ? &*m_OutputPf_FilePath : nullptr;
  mHasSaveSettings = mSaveModule.SetSaveFileInfo(&m_SaveFileName, &m_SaveFilePath, &mSaveFilePathSecurityBookmark,
                                                 m_uiOutFileFormat, mCompression, m_ColorSetting, profile) == CM_OK;
}

void Zorvik_AppDelegate::changeSaveFileName() {
  // The number of an image of this scan is its own, saved or lost: the next takes the one after
  // it, never a lost picture's.
  const std::string next = mSaveNameGiven ? nextFreeName(m_SaveFilePath) : std::string();
  m_SaveFilePath = next.empty() ? fileNameWithNumber(m_SaveFilePath, false) : next;
  mSaveNameGiven = true;
  fnd::WorkingFolderLoss::namePictures(++mPicturesNamed, m_SaveFilePath, &Zorvik_AppDelegate::nextFreeName);
  mSaveFilePathBookmark = joinPath(mSaveFilePathSecurityBookmark, lastComponentOf(m_SaveFilePath));
  const std::string* profile = m_OutputPf_FilePath ? &*m_OutputPf_FilePath : nullptr;
  mSaveModule.SetSaveFileInfo(&m_SaveFileName, &m_SaveFilePath, &mSaveFilePathSecurityBookmark, m_uiOutFileFormat,
                              mCompression, m_ColorSetting, profile);
}

void Zorvik_AppDelegate::setFileFormat(ISM_XFORM_INFO* xform) const {
  if (!xform) return;
  // A large TIFF is written by the strip writer: its transform says so, or the lines of a
  // large image would be routed to a writer that was never opened.
  xform->SetFormat(SM_FORMAT_RAW, m_uiOutFileFormat == SM_FORMAT_LARGE_TIFF ? SM_FORMAT_LARGE_TIFF : SM_FORMAT_TIFF);
  if (mSaveFileFormat == 0) {
    xform->SetCompression(mCompression == 0   ? SM_COMPRESSION_LOW
                          : mCompression == 1 ? SM_COMPRESSION_MEDIUM
                                              : SM_COMPRESSION_HIGH);
  }
  const std::string app = kAppNameInFiles;
  xform->SetAppName(&app);
  if (mDevice) {
    const std::string device = mDevice->name();
    if (!device.empty()) xform->SetDeviceName(&device);
  }
}

// --- Folder checks

CMResult Zorvik_AppDelegate::checkSavePathAccess(const std::string& path, std::uint32_t format) {
  // A picture put whole on its name is saved, wherever its folder was moved since (it was placed
  // through the folder held since its working file was made).
  if (format == 0 && !IsFile(path) && imageio::placedWhole(path)) return CM_OK;
  // The saved file's bookmark, for the next start; it exists only once the file does.
  if (std::optional<fnd::Data> bookmark = fnd::Bookmark::create(path)) {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.set(kExportDirectory, fnd::Value(*bookmark));
    defaults.synchronize();
  }
  // One this process put whole on its name is saved, whatever its folder says afterwards (made
  // read-only, mounted again without writing): asking the folder now would call it lost.
  if (format == 0 && imageio::placedWhole(path)) return CM_OK;
  const std::string folder = folderOfPath(path);
  // A plain prefix test is enough: access scopes change nothing on this system.
  if (folder.rfind(fnd::Paths::picturesDir(), 0) != 0) fnd::Bookmark::startAccessingSecurityScopedResource(folder);

  // The image at its own depth, in 64 bits: 16 bits a sample take twice the bytes of 8.
  const std::uint64_t required = rowBytesOfProperty(m_RawImageProperty) * m_RawImageProperty.uiImageLength;
  const std::optional<std::uint64_t> free =
      saveFreeSpace() ? saveFreeSpace()(folder) : fnd::FileManager::freeSpace(folder);
  const bool writable = saveWritable() ? saveWritable()(folder) : fnd::FileManager::isWritable(folder);

  // Each message names the folder: the user may have several and must know which to mend.
  const fnd::Array named{fnd::Value(folder)};
  // A JPEG looked at once its final pass is over and not on the disk was lost there: the message
  // names the picture too, with the cause.
  const auto sayRefused = [&](const char* key) {
    const std::optional<std::string> why =
        format == 0 && !IsFile(path) ? whySaveFolderLostTheImage(mSaveModule.GetErrorMessage()) : std::nullopt;
    if (why)
      showLostPictures("PVTO_ERROR_SAVE_LOST", {lastComponentOf(path)}, saveFolderRefusal(folder, *why));
    else
      showLauncherMessage(key, kSaveTable, named);
  };
  if (!fnd::FileManager::isFolder(folder)) {
    sayRefused("PVTO_ERROR_02");
    return CM_ERR_NO_PERMISSION;
  }
  if (!writable) {
    sayRefused("PVTO_ERROR_03");
    return CM_ERR_FOLDER_NOT_WRITABLE;
  }
  // Only before a TIFF is written straight into its file does the raw image say what will be
  // written. A JPEG is looked at once its final pass is over: what it took is on the disk
  // already, and a pass that met a full disk failed and said so itself.
  if (format != 0 && free.value_or(0) < required) {
    showLauncherMessage("IDMAC_ERROR_05", kMessageTable, named);
    return CM_ERR_NO_PERMISSION;
  }
  return IsFile(m_SaveFilePath) ? CM_OK : CM_ERR_EMPTY_OR_ABSENT;
}

std::optional<std::string> Zorvik_AppDelegate::whySaveFolderLostTheImage(CMResult code) const {
  const std::string folder = folderOfPath(m_SaveFilePath);
  // Asked first: a folder that stopped answering may hold any look at it too.
  if (std::optional<std::string> held = heldCauseIn(folder)) return held;
  if (!fnd::FileManager::isFolder(folder)) return std::string(std::strerror(ENOENT));
  // The failed call's own reason, where it was kept: a folder that refused for a moment takes
  // files again when asked afterwards. Only what this image met counts; a folder's refusal is
  // said in its own words (no room, read-only, no rights, gone, an input/output error).
  const int noted = imageio::FailedWorkingFiles::lastErrorIn(folder, mWorkingFailuresMark);
  if (fnd::RunTempFolder::isFolderCause(noted) || noted == EACCES || noted == EPERM || noted == EIO)
    return std::string(std::strerror(noted));
  if (code == CM_ERR_DISK_FULL) return std::string(std::strerror(ENOSPC));
  if (std::optional<std::string> refused = fnd::FileManager::whyFolderTakesNoFiles(folder)) return refused;
  // A write that met a full disk took its part away again: what is left is the room it did not
  // find. The disk's own count, never a test's figure for the room check.
  const std::uint64_t raw = rowBytesOfProperty(m_RawImageProperty) * m_RawImageProperty.uiImageLength;
  const std::optional<std::uint64_t> free = fnd::FileManager::freeSpace(folder);
  if (free && *free < raw) return std::string(std::strerror(ENOSPC));
  return std::nullopt;
}

std::optional<std::string> Zorvik_AppDelegate::whyWorkingFolderLostTheImage(const std::string& folder) const {
  if (std::optional<std::string> held = heldCauseIn(folder)) return held;
  if (std::optional<std::string> refused = fnd::FileManager::whyFolderTakesNoFiles(folder)) return refused;
  // On the save folder's disk, the save folder's own message names that disk.
  struct stat working {}, saving {};
  if (::stat(folder.c_str(), &working) != 0) return std::string(std::strerror(errno));
  if (::stat(folderOfPath(m_SaveFilePath).c_str(), &saving) == 0 && saving.st_dev == working.st_dev) return std::nullopt;
  const std::uint64_t raw = rowBytesOfProperty(m_RawImageProperty) * m_RawImageProperty.uiImageLength;
  const std::optional<std::uint64_t> free = fnd::FileManager::freeSpace(folder);
  if (free && *free < raw) return std::string(std::strerror(ENOSPC));
  return std::nullopt;
}

// --- Naming

std::string Zorvik_AppDelegate::stringAddTimeStamp(const std::string& text, bool skip) {
  if (skip) return text;
  const std::time_t now = saveClock() ? saveClock()() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16] = {};
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  return text + "_" + date;
}

std::string Zorvik_AppDelegate::fileNameWithNumber(const std::string& path, bool isFirst) {
  const std::string ext = extensionOf(path);
  if (isFirst) {
    // folder/name_date: every number of that stem counts, whatever its case or extension.
    const std::string base = withoutExtension(path);
    const std::uint64_t first = std::uint64_t(FindMaxFileNumber(folderOfPath(path), lastComponentOf(base))) + 1;
    for (std::uint64_t i = first; i <= kLastFileNumber; ++i) {
      if (numberTaken(base, i)) continue;
      m_FileNum = static_cast<std::uint32_t>(i);
      mFileIndexOver = false;
      return numberedPath(base, i, ext);
    }
    mFileIndexOver = true;
    return path;
  }
  // Only after the previous image was saved; a name that was never used is used again. The name
  // of a picture kept whole elsewhere (its folder refused the name) stays its own, for the user
  // to give back: the next picture takes the next number.
  if (!IsFile(path)) {
    if (!imageio::placedWhole(path)) return path;
    const std::string next = nextFreeName(path);
    return next.empty() ? path : next;
  }
  // The request's name and date stay (the name may hold underscores itself): only the number
  // after the last underscore advances.
  const std::string numbered = withoutExtension(path);
  const std::size_t cut = numbered.rfind('_');
  const std::string base = cut == std::string::npos ? numbered : numbered.substr(0, cut);
  std::uint64_t i = m_FileNum;
  while (numberTaken(base, i)) ++i;
  return numberedPath(base, i, ext);
}

std::string Zorvik_AppDelegate::nextFreeName(const std::string& taken) {
  // The rule of the name's choice: the request's name and date stay, the number after the last
  // underscore goes to the next one that no file of either format has.
  const std::string ext = extensionOf(taken);
  const std::string numbered = withoutExtension(taken);
  const std::size_t cut = numbered.rfind('_');
  if (cut == std::string::npos) return {};
  const std::string digits = numbered.substr(cut + 1);
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const std::string base = numbered.substr(0, cut);
  for (std::uint64_t i = std::stoull(digits) + 1; i <= kLastFileNumber; ++i)
    if (!numberTaken(base, i)) return numberedPath(base, i, ext);
  return {};
}

std::uint32_t Zorvik_AppDelegate::FindMaxFileNumber(const std::string& folder, const std::string& prefix) {
  // The save folder's bookmark, when the user defaults hold one, opens it for reading.
  const fnd::Value stored = fnd::UserDefaults::standard().object(folder);
  if (stored.isData()) {
    if (auto resolved = fnd::Bookmark::resolve(stored.toData()))
      fnd::Bookmark::startAccessingSecurityScopedResource(resolved->path);
  }
  const QString wanted = QString::fromStdString(fnd::normalizedNFC(prefix));
  const QString stemMark = wanted + QLatin1Char('_');
  std::uint64_t largest = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const QString name = QString::fromStdString(fnd::normalizedNFC(it->path().filename().string()));
    if (name.size() <= wanted.size() || name.left(wanted.size()).compare(wanted, Qt::CaseInsensitive) != 0) continue;
    // The number runs from the stem to the first dot: a picture kept under a name of its own
    // ("….trivolan-….jpg", "….may-be-incomplete.tif", "….not-saved.jpg") keeps its number taken,
    // so that renaming it as advised never meets a name a later picture took.
    if (name.size() <= stemMark.size() || name.left(stemMark.size()).compare(stemMark, Qt::CaseInsensitive) != 0) continue;
    QString rest = name.mid(stemMark.size());
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) rest.truncate(dot);
    if (rest.isEmpty() ||
        !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
      continue;
    bool ok = false;
    const qulonglong value = rest.toULongLong(&ok);
    // A number past the type still means "no number is free".
    largest = std::max<std::uint64_t>(largest, ok ? value : std::numeric_limits<std::uint64_t>::max());
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(largest, std::numeric_limits<std::uint32_t>::max()));
}

bool Zorvik_AppDelegate::nameFitsFolder(const std::string& path) {
  const std::string folder = folderOfPath(path);
  errno = 0;
  long limit = ::pathconf(folder.empty() ? "/" : folder.c_str(), _PC_NAME_MAX);
  // A folder that is not there (yet) is refused by the folder checks; its limit is the usual one.
  if (limit <= 0) limit = NAME_MAX;
  // The file is written under its temporary sibling's longer names first (the working one, then
  // the whole one).
  const std::size_t sibling =
      imageio::wholeSiblingName(imageio::temporarySiblingName(lastComponentOf(path), kLongestSiblingSerial)).size();
  return sibling <= static_cast<std::size_t>(limit);
}

bool Zorvik_AppDelegate::IsFile(const std::string& path) { return !path.empty() && fnd::FileManager::exists(path); }
