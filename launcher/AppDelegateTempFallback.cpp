// A temporary folder that stops taking the working files in the middle of a run (its disk filled,
// a quota, a read-only remount, the folder removed): the run goes on in the fallback, the image
// being written begun again there from the blocks kept.
#include <cerrno>
#include <memory>

#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "launcher/AppDelegate.h"
#include "launcher/KeptBlocks.h"
#include "launcher/save/ICMSTR_CLASS.h"
#include "launcher/save/ISM_IMAGE_INFO.h"

namespace {

// Bytes one row of the image takes at its own depth.
std::uint64_t workingRowBytes(const SM_ImageProperty_Struct& p) {
  const std::uint64_t bits = std::uint64_t(p.uiBitsPerSample) * p.uiSamplePerPixel;
  return bits == 1 ? (std::uint64_t(p.uiImageWidth) + 7) / 8 : bits / 8 * p.uiImageWidth;
}

// Why `folder` lost the working file, as an errno, when the folder is the cause: it takes no
// files, or it has less room than the image's working file. 0 when it is not.
int whyTheFolderLostIt(const std::string& folder, std::uint64_t imageBytes) {
  if (const std::optional<std::string> refused = fnd::FileManager::whyFolderTakesNoFiles(folder)) {
    const int error = fnd::FileManager::errorOf(*refused);
    return error != 0 ? error : ENOSPC;
  }
  const std::optional<std::uint64_t> free = fnd::FileManager::freeSpace(folder);
  return free && *free < imageBytes ? ENOSPC : 0;
}

}  // namespace

Zorvik_AppDelegate::WorkingFolderEnd Zorvik_AppDelegate::goOnInTheFallback(std::string* workingFolder,
                                                                          Zorvik_KeptBlocks& kept) {
  const SM_ImageProperty_Struct property = m_RawImageProperty;
  const std::uint64_t raw = workingRowBytes(property) * property.uiImageLength;
  const int why = whyTheFolderLostIt(*workingFolder, raw);
  if (why == 0 || !fnd::RunTempFolder::isFolderCause(why)) return WorkingFolderEnd::NotTheFolder;
  const std::string instead = fnd::RunTempFolder::giveUp(*workingFolder, why);
  if (instead.empty()) return WorkingFolderEnd::Refused;
  *workingFolder = instead;
  // The image's working file goes: what follows is written in the fallback.
  mSaveModule.CancelXformImage();
  mPlacedFiles.take();
  mSaveModule.ClearErrorMessage();
  std::unique_ptr<ICMSTR_CLASS> folder;
  CM_CreateStringWithNSString(&folder, &instead, 1024);
  if (!folder || mSaveModule.SetTempFolderPath(folder.get()) != CM_OK || !kept.whole()) return WorkingFolderEnd::ImageLost;
  std::unique_ptr<ISM_IMAGE_INFO> image;
  SM_CreateImageInfo(&image);
  SM_ImageProperty_Struct again = property;
  if (!image || image->SetProperty(&again) != CM_OK) return WorkingFolderEnd::ImageLost;
  image->SetOutputPath(&m_SaveFilePath);
  if (mSaveModule.StartXformImage(image.get()) != CM_OK) {
    mSaveModule.ClearErrorMessage();
    return WorkingFolderEnd::ImageLost;
  }
  const long written = kept.replay([this](std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow,
                                          std::uint64_t blockSize, std::unique_ptr<std::uint8_t[]>& block) {
    return static_cast<long>(mSaveModule.WriteImageBlock(yOffset, rows, bytesPerRow, blockSize, block));
  });
  if (written != 0) {
    mSaveModule.CancelXformImage();
    mPlacedFiles.take();
    return WorkingFolderEnd::Refused;
  }
  return WorkingFolderEnd::WrittenAgain;
}
