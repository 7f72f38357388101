#include "scanmodule/TempFileCreate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/PrivateFolder.h"
#include "foundation/RunTempFolder.h"
#include "foundation/FileCalls.h"
#include "scanmodule/ScanBitmap.h"

namespace velmor {

namespace {

std::string uniqueName(const std::string& folder, const char* suffix) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    char name[80];
    std::snprintf(name, sizeof name, "velmor-%d-%u%s", static_cast<int>(::getpid()), counter++, suffix);
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return path.string();
  }
}

// The folder, made (0700) when it went missing; false with errno when it is not a private folder
// of the user's, where a name could be taken or linked by another account.
bool privateFolder(const std::string& folder) {
  if (folder.empty()) {
    errno = ENOENT;
    return false;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  if (fnd::PrivateFolder::isPrivate(folder)) return true;
  errno = EACCES;
  return false;
}

}  // namespace

std::string TempFileCreate::GetTemporaryFileName() {
  if (!privateFolder(folder_)) return {};
  return uniqueName(folder_, ".tmp");
}

std::string TempFileCreate::SaveBitmapTemporary(Velmor_BITMAP& bitmap) {
  auto* bmp = dynamic_cast<ScanBitmap*>(&bitmap);
  if (!bmp || folder_.empty() || bmp->lineBytes <= 0) return {};
  const long rows = static_cast<long>(std::min<std::int64_t>(bmp->writeLines, bmp->height));
  if (rows <= 0) return {};
  WorkingFile file;
  if (!makeWorkingFile(".tif", &file)) return {};
  // The TIFF writer closes its own descriptor; the file's stays for the removal check.
  const int writeFd = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
  TIFF* tif = writeFd < 0 ? nullptr : TIFFFdOpen(writeFd, file.part().c_str(), "w");
  if (!tif) {
    if (writeFd >= 0) ::close(writeFd);
    abandon(file);
    return {};
  }
  bool ok = true;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(bmp->width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(bmp->samples));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bmp->depth));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Zero is black in every mode, as in the rows the module delivers.
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bmp->samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(std::max(1, bmp->resolutionX)));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(std::max(1, bmp->resolutionY)));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bmp->lineBytes));
  for (long r = 0; ok && r < rows; ++r) {
    ok = bmp->readRow(r, row.data()) && TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(r), 0) == 1;
  }
  TIFFClose(tif);
  if (!ok || !finish(file)) {
    abandon(file);
    return {};
  }
  ::close(file.fd);
  ::close(file.folderFd);
  return file.path;
}

namespace {

// The folder of working files, open: the program's own through the descriptor held from its
// making, else the one named, made (0700) when missing, opened never through a link and taken
// only when it is a private folder of the user's.
int openFolder(const std::string& folder) {
  const int held = fnd::RunTempFolder::openHeld(folder);
  if (held >= 0) return held;
  if (!privateFolder(folder)) return -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

bool stillNamed(int folderFd, const std::string& name, int fd) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

bool TempFileCreate::makeWorkingFile(const char* suffix, WorkingFile* file) const {
  static std::atomic<unsigned> counter{0};
  file->folderFd = openFolder(folder_);
  if (file->folderFd < 0) return false;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[80];
    std::snprintf(name, sizeof name, "velmor-%d-%u%s", static_cast<int>(::getpid()), counter++, suffix);
    struct stat st {};
    if (::fstatat(file->folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    const std::string part = std::string(name) + ".part";
    file->fd = fnd::FileCalls::made(fnd::FileCalls::Kind::Open, folder_ + "/" + part, [&] {
      return ::openat(file->folderFd, part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (file->fd < 0 && errno == EEXIST) continue;
    if (file->fd < 0) break;
    file->name = name;
    file->path = (std::filesystem::path(folder_) / name).string();
    return true;
  }
  const int error = errno ? errno : EEXIST;
  ::close(std::exchange(file->folderFd, -1));
  errno = error;
  return false;
}

bool TempFileCreate::finish(const WorkingFile& file) {
  // The run's own folder: on a file system whose rename takes no flags, a check then a rename.
  return fnd::FileCalls::made(fnd::FileCalls::Kind::Rename, file.path, [&] {
           return fnd::FileManager::renameWithoutReplacing(file.folderFd, file.part(), file.name);
         }) == 0;
}

void TempFileCreate::abandon(WorkingFile& file, bool finished) {
  const std::string name = finished ? file.name : file.part();
  if (file.folderFd >= 0 && file.fd >= 0 && stillNamed(file.folderFd, name, file.fd))
    ::unlinkat(file.folderFd, name.c_str(), 0);
  if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
  if (file.folderFd >= 0) ::close(std::exchange(file.folderFd, -1));
}

}  // namespace velmor
