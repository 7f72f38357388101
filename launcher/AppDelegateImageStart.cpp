// An image whose start its working folder refused (the look whether the folder takes the working
// file, the file's open, its first write): met as a write refused later is, so that a refusal that
// lasts a moment never costs the batch. The folder's cause is the failed call's own reason where
// it was kept, the folder asked again only when none was.
#include <cerrno>
#include <memory>
#include <optional>

#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/AppDelegate.h"
#include "launcher/save/ICMSTR_CLASS.h"
#include "launcher/save/ISM_IMAGE_INFO.h"

int Zorvik_AppDelegate::whyWorkingFolderRefused(const std::string& folder, int ownError) const {
  if (fnd::RunTempFolder::isFolderCause(ownError)) return ownError;
  // A step that kept no file of its own (its open, the look before it) noted why it failed there.
  const int noted = imageio::FailedWorkingFiles::lastErrorIn(folder, mWorkingFailuresMark);
  if (fnd::RunTempFolder::isFolderCause(noted)) return noted;
  const std::optional<std::string> refused = fnd::FileManager::whyFolderTakesNoFiles(folder);
  if (!refused) return 0;
  const int why = fnd::FileManager::errorOf(*refused);
  return why != 0 ? why : ENOSPC;
}

CMResult Zorvik_AppDelegate::startInTheFallback(std::string* workingFolder, const ISM_IMAGE_INFO* image, CMResult rc,
                                                int* refusedWhy) {
  *refusedWhy = 0;
  // Refused wherever it went, the picture is named with the folder that refused it first.
  const std::string firstRefused = *workingFolder;
  // The chosen folder, then the fallback; a fallback that refuses too, the chosen folder again, then
  // the fallback made anew (each picture moves a few times at most).
  while (rc != CM_OK) {
    const int why = whyWorkingFolderRefused(*workingFolder, 0);
    if (!fnd::RunTempFolder::isFolderCause(why)) return rc;
    const std::string instead = nextWorkingFolder(*workingFolder, why);
    if (instead.empty()) {
      *refusedWhy = why;
      *workingFolder = firstRefused;
      return rc;
    }
    *workingFolder = instead;
    std::unique_ptr<ICMSTR_CLASS> folder;
    CM_CreateStringWithNSString(&folder, &instead, 1024);
    mSaveModule.ClearErrorMessage();
    if (!folder || mSaveModule.SetTempFolderPath(folder.get()) != CM_OK) return rc;
    mWorkingFailuresMark = imageio::FailedWorkingFiles::failuresNoted();
    rc = mSaveModule.StartXformImage(image);
  }
  return rc;
}
