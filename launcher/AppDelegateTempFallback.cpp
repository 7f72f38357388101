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
#include <optional>
#include <vector>

#include "foundation/FileCalls.h"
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

struct ReadBackDescriptor {
  int fd;
  ~ReadBackDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// How many times one picture's working files move between temporary folders: to the fallback,
// back to the folder chosen, to the fallback made anew.
constexpr int kMovesPerPicture = 3;

}  // namespace

std::string Zorvik_AppDelegate::nextWorkingFolder(const std::string& folder, int why) {
  if (mMovesOf != m_SaveFilePath) {
    mMovesOf = m_SaveFilePath;
    mMoves = 0;
  }
  if (mMoves >= kMovesPerPicture) return {};
  std::string instead = fnd::RunTempFolder::giveUp(folder, why);
  if (instead.empty()) instead = fnd::RunTempFolder::tryAgainAfter(folder, why);
  if (!instead.empty()) ++mMoves;
  return instead;
}

bool Zorvik_AppDelegate::startTheRunInTheFallback(std::string* workingFolder, const std::string& refused) {
  const int named = fnd::FileManager::errorOf(refused);
  // The probe's own reason where it was kept; words no errno has are a refusal all the same.
  int why = imageio::FailedWorkingFiles::lastErrorIn(*workingFolder, mWorkingFailuresMark);
  if (!fnd::RunTempFolder::isFolderCause(why)) why = named != 0 ? named : EIO;
  const std::string instead = nextWorkingFolder(*workingFolder, why);
  std::unique_ptr<ICMSTR_CLASS> folder;
  if (!instead.empty()) CM_CreateStringWithNSString(&folder, &instead, 1024);
  if (!folder || mSaveModule.SetTempFolderPath(folder.get()) != CM_OK) return false;
  *workingFolder = instead;
  return true;
}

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
  int why = whyWorkingFolderRefused(*workingFolder, failed.error);
  if (!fnd::RunTempFolder::isFolderCause(why)) return WorkingFolderEnd::NotTheFolder;
  if (whyOut) *whyOut = why;
  // Every row must be had: those its writer kept as gone whole into the file (never guessed from
  // the file's size, which may hold what no row is), then the recent ones from where those end.
  // Rows that neither holds lose the picture: it is never saved with others in their place.
  const std::uint64_t rowBytes = workingRowBytes(property);
  const bool rowsAsGiven = failed.fd >= 0 && rowBytes != 0 && failed.rows.rowBytes == rowBytes;
  const std::uint32_t diskRows = rowsAsGiven ? std::min(failed.rows.rows, property.uiImageLength) : 0;
  const std::uint64_t firstByte = failed.rows.firstByte;
  std::uint32_t firstRecent = 0;
  const bool anyRecent = recent.firstRow(&firstRecent);
  const bool rowsHad = anyRecent ? firstRecent <= diskRows : diskRows >= property.uiImageLength;

  const auto dropTheImage = [&] {
    mSaveModule.CancelXformImage();
    mPlacedFiles.take();
    mSaveModule.ClearErrorMessage();
  };
  // Why the folder now tried refused the image begun again there: its working file's own reason,
  // else what the folder says. The image goes.
  const auto refusedThere = [&] {
    const std::string path = mSaveModule.GetOpenWorkingPath();
    const imageio::FailedWorkingFiles::Taken there =
        path.empty() ? imageio::FailedWorkingFiles::Taken{} : imageio::FailedWorkingFiles::take(path);
    const ReadBackDescriptor closedThere{there.fd};
    const int thereWhy = whyWorkingFolderRefused(*workingFolder, there.error);
    dropTheImage();
    return thereWhy;
  };
  std::vector<std::uint8_t> rows;
  // Refused wherever it went, the picture is named with the folder that refused it first.
  const std::string firstRefused = *workingFolder;
  // The folder chosen given up for the fallback; a fallback that refuses too is left for the
  // folder chosen again, then for the fallback made anew.
  for (bool first = true;; first = false) {
    const std::string instead = nextWorkingFolder(*workingFolder, why);
    if (instead.empty()) {
      if (first) return WorkingFolderEnd::Refused;
      // The last folder tried took it no more: its own reason is what is said.
      if (whyOut) *whyOut = why;
      *workingFolder = firstRefused;
      return WorkingFolderEnd::Refused;
    }
    *workingFolder = instead;
    // What is left of the image's working file goes (the descriptor kept still reads it): what
    // follows is written in the folder now tried.
    if (first) dropTheImage();
    std::unique_ptr<ICMSTR_CLASS> folder;
    CM_CreateStringWithNSString(&folder, &instead, 1024);
    if (!folder || mSaveModule.SetTempFolderPath(folder.get()) != CM_OK) return WorkingFolderEnd::ImageLost;
    if (!rowsHad) return WorkingFolderEnd::ImageLost;

    std::unique_ptr<ISM_IMAGE_INFO> image;
    SM_CreateImageInfo(&image);
    SM_ImageProperty_Struct again = property;
    if (!image || image->SetProperty(&again) != CM_OK) return WorkingFolderEnd::ImageLost;
    image->SetOutputPath(&m_SaveFilePath);
    // What the image meets from here is its own.
    mWorkingFailuresMark = imageio::FailedWorkingFiles::failuresNoted();
    if (mSaveModule.StartXformImage(image.get()) != CM_OK) {
      why = refusedThere();
      if (!fnd::RunTempFolder::isFolderCause(why)) return WorkingFolderEnd::ImageLost;
      continue;
    }
    // Read back a block's worth of rows at a time.
    const std::uint32_t perRead = std::uint32_t(std::max<std::uint64_t>(1, kBlockSize / rowBytes));
    rows.resize(std::size_t(std::uint64_t(perRead) * rowBytes));
    bool refused = false;
    for (std::uint32_t y = 0; y < diskRows && !refused;) {
      const std::uint32_t n = std::min(perRead, diskRows - y);
      const std::uint64_t bytes = std::uint64_t(n) * rowBytes;
      int readWhy = 0;
      // Held past the bound (a folder that stopped answering): lost as a failed read, its folder
      // then known as held, whose cause names it.
      const std::optional<fnd::FileCalls::Read> read = readBackWithinTheBound(
          failed.fd, rows.data(), std::size_t(bytes), firstByte + std::uint64_t(y) * rowBytes, &readWhy, workingFile);
      if (read != fnd::FileCalls::Read::Whole) {
        // Said as what it is, the read-back's failure in the folder first refused, never as a
        // refusal of the folder now tried.
        if (whyOut) *whyOut = read == fnd::FileCalls::Read::Failed && readWhy != 0 ? readWhy : EIO;
        dropTheImage();
        return WorkingFolderEnd::ReadBackFailed;
      }
      refused = mSaveModule.WriteImageLines(y, n, std::uint32_t(rowBytes), bytes, rows.data()) != CM_OK;
      y += n;
    }
    if (!refused) {
      const long written = recent.replayFrom(
          diskRows, [this](std::uint32_t yOffset, std::uint32_t count, std::uint32_t bytesPerRow, const std::uint8_t* data) {
            return static_cast<long>(mSaveModule.WriteImageLines(yOffset, count, bytesPerRow,
                                                                 std::uint64_t(count) * bytesPerRow, data));
          });
      refused = written != 0;
    }
    if (!refused) return WorkingFolderEnd::WrittenAgain;
    why = refusedThere();
    if (!fnd::RunTempFolder::isFolderCause(why)) return WorkingFolderEnd::ImageLost;
  }
}

bool Zorvik_AppDelegate::finalPassInTheFallback(std::string* workingFolder, int* lostWhy) {
  int why = 0;
  if (!mSaveModule.GetParkedImage(&why)) return false;
  const std::string instead = nextWorkingFolder(*workingFolder, why);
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
