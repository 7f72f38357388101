// The wait for an image's final JPEG: its own passes, flush and placing over, or its folder's
// refusal, its worker's failure, or its work stalled past the save's bound.
#include <optional>

#include "imageio/AtomicFile.h"
#include "launcher/AppDelegate.h"
#include "launcher/ProcessImageDialog.h"
#include "launcher/SaveWorkWatch.h"
#include "launcher/save/SMCodes.h"

namespace {

constexpr const char* kFinalJpegMessages = "Message";

}  // namespace

bool Zorvik_AppDelegate::finalJpegPassEnded() {
  // The end flag alone is set by the request itself before the worker takes the image up; the
  // image counts as finished only once its own passes, flush and placing are over. An earlier
  // image whose flush is held (already put on its name at the bound) does not hold this one.
  return mSaveModule.GetEndXformFlag() && !mSaveModule.LastClosedImageUnfinished();
}

Zorvik_AppDelegate::JpegWaitEnd Zorvik_AppDelegate::waitForFinalJpeg() {
  auto workerFailed = [this] {
    // A pass that failed for its working folder is gone on with elsewhere, never shown as failed.
    if (mSaveModule.GetParkedImage(nullptr)) return JpegWaitEnd::WorkingFolderStopped;
    m_SerchDeviceDlg->showProcessImageDialog("IDS_ERROR_01", kFinalJpegMessages);
    return JpegWaitEnd::ImageFailed;
  };
  // Bounded as the wait for the workers: by a pass whose work stopped moving, never by its length.
  Zorvik_SaveWorkWatch work(mSaveModule);
  std::optional<JpegWaitEnd> end;
  const auto ended = [&] {
    // A picture its save folder refused keeps its bytes out of the working folder first: said
    // then by its own notice, once.
    if (finalJpegPassEnded() || mSaveModule.GetErrorMessage() != CM_OK) keepRefusedPictures();
    if (finalJpegPassEnded()) {
      // The picture may have gone to another name than the one it was given.
      notePlacings();
      const CMResult check = checkSavePathAccess(m_SaveFilePath, 0);
      if (check == CM_ERR_FOLDER_NOT_WRITABLE || check == CM_ERR_NO_PERMISSION) end = JpegWaitEnd::FolderRefused;
      else if (mSaveModule.GetErrorMessage() != CM_OK) end = workerFailed();
      else if (check == CM_OK) end = JpegWaitEnd::Saved;
      // Not there: with its own work done, it never will be.
      else if (!IsFile(m_SaveFilePath) && !imageio::placedWhole(m_SaveFilePath)) end = JpegWaitEnd::Failed;
    } else if (mSaveModule.GetErrorMessage() != CM_OK) {
      // A pass that failed because its folder went away or filled up says so, whichever of its
      // error and its end the loop saw first.
      if (mSaveModule.GetParkedImage(nullptr)) {
        end = JpegWaitEnd::WorkingFolderStopped;
      } else {
        const CMResult check = checkSavePathAccess(m_SaveFilePath, 0);
        end = check == CM_ERR_FOLDER_NOT_WRITABLE || check == CM_ERR_NO_PERMISSION ? JpegWaitEnd::FolderRefused
                                                                                   : workerFailed();
      }
    } else if (isTerminating()) {
      end = JpegWaitEnd::Failed;
    }
    return end.has_value();
  };
  // The save driver wakes the loop when its end flag or an error is set.
  if (work.waitWhileSaveMoves(ended, [this] { waitMainThreadForEvent(kPollSeconds); }) ==
      Zorvik_SaveWorkWatch::Wait::Done)
    return *end;
  // Its flush or a write does not come back (or its pass stopped) for the flush bound: a
  // picture written whole takes its name all the same, and is saved wherever it went; its
  // writer keeps that placing. One not written whole is kept where its bytes are, and said.
  keepWrittenPictures();
  notePlacings();
  if (IsFile(m_SaveFilePath) || imageio::placedWhole(m_SaveFilePath)) return JpegWaitEnd::Saved;
  keepUnplacedPictures();
  return JpegWaitEnd::Failed;
}
