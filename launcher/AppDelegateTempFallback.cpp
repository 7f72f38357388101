// A temporary folder that stops taking the working files in the middle of a run (its disk filled,
// a quota, a read-only remount, the folder removed): the run goes on in the fallback, the image
// being written begun again there from what is on the disk. The rows its working file took whole
// are read back, where its writer put them, through the descriptor kept of that file (readable
// whatever became of its folder); the few still on their way come from the recent blocks.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/AppDelegate.h"
#include "launcher/RecentBlocks.h"
#include "launcher/save/ICMSTR_CLASS.h"
#include "launcher/save/ISM_IMAGE_INFO.h"

namespace {

// Bytes one row of the image takes in its working file.
std::uint64_t workingRowBytes(const SM_ImageProperty_Struct& p) {
  const std::uint64_t bits = std::uint64_t(p.uiBitsPerSample) * p.uiSamplePerPixel;
  return bits == 1 ? (std::uint64_t(p.uiImageWidth) + 7) / 8 : bits / 8 * p.uiImageWidth;
}

// Reads exactly `size` bytes at `at`; false on a read error or a short file.
bool readBackAt(int fd, std::uint8_t* out, std::uint64_t size, std::uint64_t at) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, out, size, off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    at += std::uint64_t(n);
    size -= std::uint64_t(n);
  }
  return true;
}

struct ReadBackDescriptor {
  int fd;
  ~ReadBackDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Zorvik_AppDelegate::WorkingFolderEnd Zorvik_AppDelegate::goOnInTheFallback(std::string* workingFolder,
                                                                          const std::string& workingFile,
                                                                          const Zorvik_RecentBlocks& recent,
                                                                          int* whyOut) {
  const SM_ImageProperty_Struct property = m_RawImageProperty;
  const imageio::FailedWorkingFiles::Taken failed = imageio::FailedWorkingFiles::take(workingFile);
  const ReadBackDescriptor closed{failed.fd};
  // The write's own reason when it was the folder's (or the open's, noted without a file); else
  // what the folder says now. A folder that still takes files is not given up, whatever the size
  // of the picture.
  const int why = whyWorkingFolderRefused(*workingFolder, failed.error);
  if (!fnd::RunTempFolder::isFolderCause(why)) return WorkingFolderEnd::NotTheFolder;
  if (whyOut) *whyOut = why;
  const std::string instead = fnd::RunTempFolder::giveUp(*workingFolder, why);
  if (instead.empty()) return WorkingFolderEnd::Refused;
  *workingFolder = instead;
  // What is left of the image's working file goes (the descriptor kept still reads it): what
  // follows is written in the fallback.
  mSaveModule.CancelXformImage();
  mPlacedFiles.take();
  mSaveModule.ClearErrorMessage();
  std::unique_ptr<ICMSTR_CLASS> folder;
  CM_CreateStringWithNSString(&folder, &instead, 1024);
  if (!folder || mSaveModule.SetTempFolderPath(folder.get()) != CM_OK) return WorkingFolderEnd::ImageLost;

  // Every row must be had: those its writer kept as gone whole into the file (never guessed from
  // the file's size, which may hold what no row is), then the recent ones from where those end.
  // Rows that neither holds lose the picture: it is never saved with others in their place.
  const std::uint64_t rowBytes = workingRowBytes(property);
  const bool rowsAsGiven = failed.fd >= 0 && rowBytes != 0 && failed.rows.rowBytes == rowBytes;
  const std::uint32_t diskRows = rowsAsGiven ? std::min(failed.rows.rows, property.uiImageLength) : 0;
  const std::uint64_t firstByte = failed.rows.firstByte;
  std::uint32_t firstRecent = 0;
  const bool anyRecent = recent.firstRow(&firstRecent);
  if (anyRecent ? firstRecent > diskRows : diskRows < property.uiImageLength) return WorkingFolderEnd::ImageLost;

  std::unique_ptr<ISM_IMAGE_INFO> image;
  SM_CreateImageInfo(&image);
  SM_ImageProperty_Struct again = property;
  if (!image || image->SetProperty(&again) != CM_OK) return WorkingFolderEnd::ImageLost;
  image->SetOutputPath(&m_SaveFilePath);
  if (mSaveModule.StartXformImage(image.get()) != CM_OK) {
    mSaveModule.ClearErrorMessage();
    return WorkingFolderEnd::ImageLost;
  }
  const auto giveUpTheImage = [&](WorkingFolderEnd end) {
    // The fallback refused it too: its own reason is what is said.
    if (end == WorkingFolderEnd::Refused && whyOut) {
      int there = imageio::FailedWorkingFiles::lastErrorIn(instead);
      if (!fnd::RunTempFolder::isFolderCause(there)) {
        const std::optional<std::string> refused = fnd::FileManager::whyFolderTakesNoFiles(instead);
        there = refused ? fnd::FileManager::errorOf(*refused) : 0;
      }
      if (fnd::RunTempFolder::isFolderCause(there)) *whyOut = there;
    }
    mSaveModule.CancelXformImage();
    mPlacedFiles.take();
    mSaveModule.ClearErrorMessage();
    return end;
  };
  // Read back a block's worth of rows at a time.
  const std::uint32_t perRead = std::uint32_t(std::max<std::uint64_t>(1, kBlockSize / rowBytes));
  std::vector<std::uint8_t> rows(std::size_t(std::uint64_t(perRead) * rowBytes));
  for (std::uint32_t y = 0; y < diskRows;) {
    const std::uint32_t n = std::min(perRead, diskRows - y);
    const std::uint64_t bytes = std::uint64_t(n) * rowBytes;
    if (!readBackAt(failed.fd, rows.data(), bytes, firstByte + std::uint64_t(y) * rowBytes))
      return giveUpTheImage(WorkingFolderEnd::ImageLost);
    if (mSaveModule.WriteImageLines(y, n, std::uint32_t(rowBytes), bytes, rows.data()) != CM_OK)
      return giveUpTheImage(WorkingFolderEnd::Refused);
    y += n;
  }
  const long written = recent.replayFrom(
      diskRows, [this](std::uint32_t yOffset, std::uint32_t count, std::uint32_t bytesPerRow, const std::uint8_t* data) {
        return static_cast<long>(mSaveModule.WriteImageLines(yOffset, count, bytesPerRow,
                                                             std::uint64_t(count) * bytesPerRow, data));
      });
  if (written != 0) return giveUpTheImage(WorkingFolderEnd::Refused);
  return WorkingFolderEnd::WrittenAgain;
}

bool Zorvik_AppDelegate::finalPassInTheFallback(std::string* workingFolder, int* lostWhy) {
  int why = 0;
  if (!mSaveModule.GetParkedImage(&why)) return false;
  const std::string instead = fnd::RunTempFolder::giveUp(*workingFolder, why);
  std::unique_ptr<ICMSTR_CLASS> folder;
  if (!instead.empty()) CM_CreateStringWithNSString(&folder, &instead, 1024);
  if (!folder || mSaveModule.SetTempFolderPath(folder.get()) != CM_OK || mSaveModule.ResumeParkedImage() != CM_OK) {
    mSaveModule.DropParkedImage();
    *lostWhy = why;
    return false;
  }
  *workingFolder = instead;
  return true;
}

bool Zorvik_AppDelegate::followTheScanToItsFallback(const Zorvik_DataSourcePort& ds, std::string* workingFolder) {
  const std::string scanFolder = ds.dtScannerTempFolder();
  if (scanFolder.empty() || scanFolder == *workingFolder || workingFolder->empty()) return true;
  // Only the fallback of this very folder: a folder a request named for the scan is the scan's own.
  const std::string given = fnd::RunTempFolder::givenFor(*workingFolder);
  if (!fnd::RunTempFolder::mayGiveUp(*workingFolder) ||
      fnd::RunTempFolder::givenFor(scanFolder) != fnd::RunTempFolder::fallbackFor(given))
    return true;
  std::unique_ptr<ICMSTR_CLASS> folder;
  CM_CreateStringWithNSString(&folder, &scanFolder, 1024);
  if (!folder || mSaveModule.SetTempFolderPath(folder.get()) != CM_OK) return false;
  *workingFolder = scanFolder;
  return true;
}
