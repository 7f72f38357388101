// The save driver's worker threads and the passes they run on queued images.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/save/CMCommon.h"
#include "launcher/save/CMFileSystem.h"
#include "launcher/save/ExifJpegXform.h"
#include "launcher/save/ImageConvertXform.h"
#include "launcher/save/KeptPictureNames.h"
#include "launcher/save/RotateResizeXform.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"

namespace {

constexpr std::uint32_t kPollMs = 50;

}  // namespace

void SaveModuleCore::RemoveInput(const ICMSTR_CLASS* tempFolder, const std::string& input) {
  const std::string* folder = tempFolder ? tempFolder->GetNSString() : nullptr;
  const bool here = folder && !folder->empty() && input.compare(0, folder->size(), *folder) == 0;
  const CMResult removed = CM_RemoveFile(&input);
  // One left in a folder given up (read-only, say) goes with the run's folder at the end; the
  // picture made from it is whole.
  if (removed != CM_OK && here) CM_ThrowIfError(removed);
}

// What a worker takes along when it starts: its own copies of everything the main thread may
// change while it runs (the transform record, the temporary folder, the colour settings).
struct SaveModuleCore::WorkerStart {
  SaveModuleCore* core = nullptr;
  bool final = false;
  std::unique_ptr<ISM_XFORM_INFO> xform;
  std::unique_ptr<ICMSTR_CLASS> tempFolder;
  std::uint32_t colorSetting = 0;
  std::unique_ptr<std::string> profilePath;
  FilePass convertPass;
  FilePass exifJpegPass;
  imageio::FreeNames freeNames;
};

CMResult SaveModuleCore::RunConversionPass(ImageToImageXform& writer, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image,
                                           const ISM_OPTION_INFO*) {
  return CM_Guard([&]() -> CMResult {
    ImageConvertXform pass;
    CM_ThrowIfError(pass.Initialize());
    CM_ThrowIfError(pass.StartConvertXform(xform, image));
    CM_ThrowIfError(pass.ConvertXform());
    CM_ThrowIfError(pass.EndConvertXform());
    writer.SetThumbnail(pass.TakeThumbnail());
    return CM_OK;
  });
}

CMResult SaveModuleCore::RunExifJpegPass(ImageToImageXform& writer, const ISM_XFORM_INFO* xform,
                                         const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO* option) {
  // The driver's final file: the name was free when the image was given it, and a file that
  // took it since is someone else's: the picture goes to the next free name.
  return SM_RunExifJpegPass(writer.GetTempFolderPath(), writer.GetProfilePath(), xform, image, option,
                            writer.GetThumbnail(), &writer.GetFreeNames());
}

void SaveModuleCore::SetFilePasses(FilePass convertPass, FilePass exifJpegPass) {
  m_ConvertPass = std::move(convertPass);
  m_ExifJpegPass = std::move(exifJpegPass);
}

CMResult SaveModuleCore::StartXformThread() { return StartWorker(false); }

CMResult SaveModuleCore::StartFinalXformThread() { return StartWorker(true); }

CMResult SaveModuleCore::StartWorker(bool final) {
  return CM_Guard([&]() -> CMResult {
    ReapEndedWorkers();
    auto start = std::make_unique<WorkerStart>();
    start->core = this;
    start->final = final;
    if (m_pXformInfo) CM_ThrowIfError(SM_CopyXformInfo(&start->xform, m_pXformInfo.get()));
    CM_ThrowIfError(CM_CopyString(&start->tempFolder, m_wszTempFolderPath.get()));
    start->colorSetting = m_colorSetting;
    if (m_pfPath) start->profilePath = std::make_unique<std::string>(*m_pfPath);
    start->convertPass = m_ConvertPass;
    start->exifJpegPass = m_ExifJpegPass;
    start->freeNames = m_FreeNames;
    std::lock_guard lock(m_WorkersMutex);
    m_WorkerThreads.push_back(nullptr);
    auto record = std::prev(m_WorkerThreads.end());
    ++m_uiBusyWorkers;
    if (CM_CreateThread(&*record, final ? &SaveModuleCore::FinalXformThreadProc : &SaveModuleCore::XformThreadProc,
                        start.get()) != CM_OK) {
      --m_uiBusyWorkers;
      m_WorkerThreads.erase(record);
      CM_ThrowIfError(SM_ERR_BAD_COUNT);
    }
    start.release();  // the worker owns it now
    return CM_OK;
  });
}

void SaveModuleCore::ReapEndedWorkers() {
  std::lock_guard lock(m_WorkersMutex);
  for (auto it = m_WorkerThreads.begin(); it != m_WorkerThreads.end();) {
    std::uint32_t result = 2;
    if (*it) CM_WaitThreadEnd(&*it, 0, &result);
    it = (*it == nullptr) ? m_WorkerThreads.erase(it) : std::next(it);
  }
}

std::size_t SaveModuleCore::GetRunningWorkerCount() {
  ReapEndedWorkers();
  // Counted by their work, not by their threads: a waiter woken by a worker's last Signal must
  // find it finished, though its thread may not have ended yet (it is reaped later).
  return m_uiBusyWorkers.load();
}

bool SaveModuleCore::WaitForRunningWorkers(std::uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::uint64_t seen = SignalCount();
    if (GetRunningWorkerCount() == 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    WaitForSignal(seen, std::uint32_t(std::min<long long>(left.count(), kPollMs)));
  }
}

CMResult SaveModuleCore::WaitForWorkers(std::uint32_t timeoutMs) {
  // Held across the waits: a close that starts a worker meanwhile waits for the list.
  std::lock_guard lock(m_WorkersMutex);
  CMClock* clock = CM_GetClock();
  const std::uint64_t begin = clock->NowMs();
  for (auto it = m_WorkerThreads.begin(); it != m_WorkerThreads.end();) {
    std::uint32_t left = timeoutMs;
    if (timeoutMs != CM_WAIT_FOREVER) {
      const std::uint64_t spent = clock->NowMs() - begin;
      left = spent >= timeoutMs ? 0 : std::uint32_t(timeoutMs - spent);
    }
    std::uint32_t result = 2;
    if (*it) CM_ThrowIfError(CM_WaitThreadEnd(&*it, left, &result));
    if (*it != nullptr) return SM_ERR_WORKER_TIMEOUT;
    it = m_WorkerThreads.erase(it);
  }
  return CM_OK;
}

bool SaveModuleCore::ClaimQueuedImage(std::uint32_t* slot) {
  pthread_mutex_lock(&m_mxQueue->handle);
  const bool claimed = !m_QueuedSlots.empty();
  if (claimed) {
    *slot = m_QueuedSlots.front();
    m_QueuedSlots.pop_front();
  }
  pthread_mutex_unlock(&m_mxQueue->handle);
  return claimed;
}

void SaveModuleCore::XformThreadProc(void* argument) { RunWorker(static_cast<WorkerStart*>(argument)); }

void SaveModuleCore::FinalXformThreadProc(void* argument) { RunWorker(static_cast<WorkerStart*>(argument)); }

void SaveModuleCore::RunWorker(WorkerStart* raw) {
  CM_DisableThreadCancel();
  std::unique_ptr<WorkerStart> start(raw);
  SaveModuleCore* core = start->core;
  // However the work ends (a cancel too), what the worker took along goes first, then the count
  // is lowered and the waiters woken: after that it touches nothing of the driver.
  struct WorkEnd {
    SaveModuleCore* core;
    std::unique_ptr<WorkerStart>& start;
    ~WorkEnd() {
      start.reset();
      --core->m_uiBusyWorkers;
      core->Signal();
    }
  } workEnd{core, start};
  CMResult setup = CM_Guard([&]() -> CMResult {
    if (!start->xform) CM_ThrowIfError(SM_ERR_CREATE);
    if (SM_IsRefusedOutput(start->xform->GetOutFormat())) CM_ThrowIfError(SM_ERR_UNSUPPORTED);
    if (!start->final && start->xform->GetInFormat() != SM_FORMAT_RAW) CM_ThrowIfError(SM_ERR_UNSUPPORTED);
    return CM_OK;
  });
  if (setup != CM_OK) core->SetErrorMessage(setup);

  // Each queued image is claimed by exactly one worker. After an error the remaining queued
  // images are dropped (their temporary files deleted) rather than left behind.
  for (;;) {
    CM_TestCancel();
    const std::uint64_t seen = core->SignalCount();
    std::uint32_t slot = 0;
    if (core->ClaimQueuedImage(&slot)) {
      // An image resumed in another working folder is worked on there, whichever worker
      // claimed it (one started before may still hold the folder given up).
      std::unique_ptr<ICMSTR_CLASS> folder;
      pthread_mutex_lock(&core->m_mxQueue->handle);
      folder = std::move(core->m_SlotFolder[slot]);
      pthread_mutex_unlock(&core->m_mxQueue->handle);
      if (folder) std::swap(start->tempFolder, folder);
      CMResult rc = core->GetErrorMessage();
      const std::uint64_t failuresBefore = imageio::FailedWorkingFiles::failuresNoted();
      // A picture written whole is placed whatever another image met: its bytes are never dropped.
      if (rc == CM_OK || core->m_SlotRoute[slot] == Route::Place) rc = core->RunImagePasses(*start, slot);
      // Kept before its error is told, so that whoever sees the error finds it kept.
      const bool parked = rc != CM_OK && core->ParkForAnotherFolder(*start, slot, failuresBefore);
      // A picture not put on its name keeps its only complete bytes, its working file, for the
      // transfer loop to keep out of the working folder: never removed with its slot.
      // Kept as the saved picture would be where its final pass can still make it so.
      if (rc != CM_OK && !parked) core->KeepWithItsDetails(*start, slot);
      const bool keptBytes = rc != CM_OK && !parked && core->KeepRefusedBytes(slot);
      if (rc != CM_OK) core->SetErrorMessage(rc);
      if (!parked) {
        core->ReleaseSlot(slot, rc != CM_OK && !keptBytes, start->tempFolder.get());
        core->IncFinishedImgCount();
      }
      if (folder) std::swap(start->tempFolder, folder);
      continue;
    }
    if (core->GetErrorMessage() != CM_OK || core->GetEndXformFlag() != 0 || core->m_bStopWorkers.load()) break;
    // Until an image is queued or the driver says to stop; the time-out only bounds a look.
    core->WaitForSignal(seen, kPollMs);
  }
}

bool SaveModuleCore::ParkForAnotherFolder(const WorkerStart& start, std::uint32_t slot, std::uint64_t since) {
  if (!m_wszTmpFileArray[slot] || !start.tempFolder || !start.tempFolder->GetNSString()) return false;
  const std::string input = *m_wszTmpFileArray[slot]->GetNSString();
  bool whole = false;
  if (CM_FileExists(&input, &whole) != CM_OK || !whole) return false;
  // Refused by its save folder, the picture is that folder's loss, whatever the working folder
  // says, or met when its final pass was made again.
  if (m_wszOutFileArray[slot] && m_wszOutFileArray[slot]->GetNSString()) {
    const std::string saveFolder = std::filesystem::path(*m_wszOutFileArray[slot]->GetNSString()).parent_path();
    if (imageio::FailedWorkingFiles::lastErrorIn(saveFolder, since) != 0) return false;
  }
  // Why its own file failed there, when the disk said; else what the folder says now.
  const std::string& folder = *start.tempFolder->GetNSString();
  int why = imageio::FailedWorkingFiles::lastErrorIn(folder);
  if (!fnd::RunTempFolder::isFolderCause(why)) {
    const std::optional<std::string> refused = fnd::FileManager::whyFolderTakesNoFiles(folder);
    why = refused ? fnd::FileManager::errorOf(*refused) : 0;
  }
  if (!fnd::RunTempFolder::isFolderCause(why)) return false;
  auto parked = std::make_unique<Parked>();
  parked->slot = slot;
  parked->why = why;
  if (CM_CopyString(&parked->folder, start.tempFolder.get()) != CM_OK) return false;
  pthread_mutex_lock(&m_mxQueue->handle);
  const bool kept = !m_Parked;
  if (kept) m_Parked = std::move(parked);
  pthread_mutex_unlock(&m_mxQueue->handle);
  return kept;
}

bool SaveModuleCore::GetParkedImage(int* why) const {
  pthread_mutex_lock(&m_mxQueue->handle);
  const bool parked = m_Parked != nullptr;
  if (parked && why) *why = m_Parked->why;
  pthread_mutex_unlock(&m_mxQueue->handle);
  return parked;
}

CMResult SaveModuleCore::ResumeParkedImage() {
  pthread_mutex_lock(&m_mxQueue->handle);
  std::unique_ptr<Parked> parked = std::move(m_Parked);
  CMResult folder = CM_OK;
  if (parked) {
    m_SlotFolder[parked->slot].reset();
    folder = CM_CopyString(&m_SlotFolder[parked->slot], m_wszTempFolderPath.get());
    m_QueuedSlots.push_front(parked->slot);
  }
  pthread_mutex_unlock(&m_mxQueue->handle);
  if (!parked) return SM_ERR_NO_XFORM;
  if (folder != CM_OK) return folder;
  ClearErrorMessage();
  return StartFinalPass();
}

void SaveModuleCore::DropParkedImage() {
  pthread_mutex_lock(&m_mxQueue->handle);
  std::unique_ptr<Parked> parked = std::move(m_Parked);
  pthread_mutex_unlock(&m_mxQueue->handle);
  if (!parked) return;
  ReleaseSlot(parked->slot, true, parked->folder.get());
  IncFinishedImgCount();
  Signal();
}

CMResult SaveModuleCore::PendingPlacing::Place() {
  done = true;
  if (atomic) {
    if (atomic->commitNew()) return CM_OK;
    // Why its flush or placing failed, for the message naming the picture: asked afterwards, a
    // folder that refused for a moment takes files again.
    imageio::FailedWorkingFiles::noteFailure(atomic->tempPath(), errno);
    return SM_ERR_IMAGE;
  }
  if (file) return file->Close();
  return CM_OK;
}

void SaveModuleCore::PendingPlacing::Drop() {
  done = true;
  // Not put in place: its working file goes.
  atomic.reset();
  if (file) file->Discard();
  file.reset();
}

CMResult SaveModuleCore::RunImagePasses(const WorkerStart& start, std::uint32_t slot) {
  if (m_SlotRoute[slot] == Route::Place) {
    // The worker owns the file from here: a placing held in its flush holds nothing of the slot's.
    pthread_mutex_lock(&m_mxQueue->handle);
    std::unique_ptr<PendingPlacing> placing = std::move(m_SlotPlacing[slot]);
    pthread_mutex_unlock(&m_mxQueue->handle);
    return placing ? placing->Place() : SM_ERR_CREATE;
  }
  return CM_Guard([&]() -> CMResult {
    const ISM_OPTION_INFO* option = m_OptionInfoArray[slot].get();
    if (!option) CM_ThrowIfError(SM_ERR_CREATE);
    const Route route = m_SlotRoute[slot];
    if (route == Route::Final) return CM_OK;
    std::unique_ptr<ISM_XFORM_INFO> xform;
    CM_ThrowIfError(SM_CopyXformInfo(&xform, start.xform.get()));
    // The image is turned first when its option asks for it (the transfer loop never does),
    // whichever worker claimed it. Only a temporary TIFF can be turned.
    if (option->GetRotation() != SM_ROTATE_0) {
      if (route != Route::TiffToJpeg) CM_ThrowIfError(SM_ERR_UNSUPPORTED);
      CM_ThrowIfError(RotationPass(start, slot, xform.get()));
    }
    CM_ThrowIfError(xform->SetFormat(SM_FORMAT_TIFF, SM_FORMAT_JPEG_EXIF));
    std::shared_ptr<const SM_ThumbnailPixels> thumbnail;
    if (route == Route::TiffToJpeg) {
      CM_ThrowIfError(TmpToOutputPass(start, slot, xform.get(), &thumbnail));
      // Kept with the slot: a pass made again, or into the place the picture is kept, carries it.
      m_SlotThumbnail[slot] = thumbnail;
      // Its working file is the temporary JPEG from now on: a pass run again starts from there.
      m_SlotRoute[slot] = Route::ExifOnly;
    }
    CM_ThrowIfError(FinalJpegPass(start, slot, xform.get(), true, thumbnail ? thumbnail : m_SlotThumbnail[slot]));
    return CM_OK;
  });
}

CMResult SaveModuleCore::RotationPass(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform) {
  CMAutoreleasePool* pool = nullptr;
  CM_CreateAutoreleasePool(&pool);
  CMResult rc = CM_Guard([&]() -> CMResult {
    if (!m_wszTmpFileArray[slot] || !m_OptionInfoArray[slot]) CM_ThrowIfError(SM_ERR_CREATE);
    const std::string input = *m_wszTmpFileArray[slot]->GetNSString();
    const std::string output = SlotTempPath(start.tempFolder.get(), kTempRotateName, slot);
    std::unique_ptr<ISM_IMAGE_INFO> image;
    SM_ImageProperty_Struct none{};
    CM_ThrowIfError(SM_CreateImageInfoWithProperty(&image, &none, &input, &output));
    std::unique_ptr<ISM_XFORM_INFO> pair;
    CM_ThrowIfError(SM_CopyXformInfo(&pair, xform));
    CM_ThrowIfError(pair->SetFormat(SM_FORMAT_TIFF, SM_FORMAT_TIFF));
    RotateResizeXform rotation;
    CM_ThrowIfError(rotation.Initialize());
    CM_ThrowIfError(rotation.SetTempFolderPath(start.tempFolder->GetNSString()));
    CM_ThrowIfError(rotation.StartRotation(pair.get(), image.get(), m_OptionInfoArray[slot].get()));
    CM_ThrowIfError(rotation.Rotate());
    CM_ThrowIfError(rotation.EndRotation());
    bool made = false;
    CM_ThrowIfError(CM_FileExists(&output, &made));
    if (!made) CM_ThrowIfError(SM_ERR_ROTATE);
    // The turned copy is the image's temporary file from now on.
    NoteBytesAt(slot, output);
    CM_ThrowIfError(CM_RemoveFile(&input));
    CM_ThrowIfError(m_wszTmpFileArray[slot]->SetNSString(&output));
    return CM_OK;
  });
  CM_ReleaseAutoreleasePool(pool);
  return rc;
}

CMResult SaveModuleCore::TmpToOutputPass(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform,
                                         std::shared_ptr<const SM_ThumbnailPixels>* thumbnail) {
  CMAutoreleasePool* pool = nullptr;
  CM_CreateAutoreleasePool(&pool);
  CMResult rc = CM_Guard([&]() -> CMResult {
    if (!m_wszTmpFileArray[slot]) CM_ThrowIfError(SM_ERR_CREATE);
    const std::string input = *m_wszTmpFileArray[slot]->GetNSString();
    const std::uint32_t out = xform->GetOutFormat();
    std::string output;
    if (out == SM_FORMAT_JPEG_EXIF) {
      output = SlotTempPath(start.tempFolder.get(), kTempExifName, slot);
    } else {
      if (!m_wszOutFileArray[slot]) CM_ThrowIfError(SM_ERR_CREATE);
      output = *m_wszOutFileArray[slot]->GetNSString();
    }
    std::unique_ptr<ISM_IMAGE_INFO> image;
    SM_ImageProperty_Struct none{};
    CM_ThrowIfError(SM_CreateImageInfoWithProperty(&image, &none, &input, &output));
    std::unique_ptr<ISM_XFORM_INFO> pair;
    CM_ThrowIfError(SM_CopyXformInfo(&pair, xform));
    CM_ThrowIfError(pair->SetFormat(SM_FORMAT_TIFF, out));
    ImageToImageXform writer;
    CM_ThrowIfError(writer.Initialize());
    CM_ThrowIfError(writer.SetTempFolderPath(start.tempFolder->GetNSString()));
    CM_ThrowIfError(writer.SetColorSetting(start.colorSetting, start.profilePath.get()));
    CM_ThrowIfError(start.convertPass ? start.convertPass(writer, pair.get(), image.get(), m_OptionInfoArray[slot].get())
                                      : SM_ERR_UNSUPPORTED);
    // The picture's bytes are in the pass's output before its input goes.
    if (out == SM_FORMAT_JPEG_EXIF) NoteBytesAt(slot, output);
    RemoveInput(start.tempFolder.get(), input);
    if (out == SM_FORMAT_JPEG_EXIF) CM_ThrowIfError(m_wszTmpFileArray[slot]->SetNSString(&output));
    *thumbnail = writer.GetThumbnail();
    return CM_OK;
  });
  CM_ReleaseAutoreleasePool(pool);
  return rc;
}

CMResult SaveModuleCore::FinalJpegPass(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform,
                                       bool removeInput, std::shared_ptr<const SM_ThumbnailPixels> thumbnail) {
  SetEndXformFlag(0);
  const std::uint64_t mark = imageio::FailedWorkingFiles::failuresNoted();
  CMResult rc = FinalJpegPassOnce(start, slot, xform, removeInput, thumbnail);
  // A save folder that refused the final file for a moment (no room, read-only, an input/output
  // error, in the partial file's open, a write or its flush) gets one more pass through a fresh
  // partial file, from the working file that still holds the picture. Once only, and never after
  // the picture went anywhere: a second copy would take the next number.
  if (rc != CM_OK && SaveFolderRefused(slot, mark)) rc = FinalJpegPassOnce(start, slot, xform, removeInput, thumbnail);
  // Set also after a failure: the transfer loop's wait ends on it.
  SetEndXformFlag(1);
  return rc;
}

bool SaveModuleCore::SaveFolderRefused(std::uint32_t slot, std::uint64_t since) const {
  if (m_bStopWorkers.load() || !m_wszOutFileArray[slot] || !m_wszOutFileArray[slot]->GetNSString() ||
      !m_wszTmpFileArray[slot] || !m_wszTmpFileArray[slot]->GetNSString())
    return false;
  const std::filesystem::path target = *m_wszOutFileArray[slot]->GetNSString();
  if (imageio::FailedWorkingFiles::lastErrorIn(target.parent_path().string(), since) == 0) return false;
  std::filesystem::path placed = target;
  placed.replace_extension(".jpg");
  bool whole = false;
  return !imageio::placedWhole(placed.string()) &&
         CM_FileExists(m_wszTmpFileArray[slot]->GetNSString(), &whole) == CM_OK && whole;
}

CMResult SaveModuleCore::FinalJpegPassOnce(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform,
                                           bool removeInput, std::shared_ptr<const SM_ThumbnailPixels> thumbnail) {
  CMAutoreleasePool* pool = nullptr;
  CM_CreateAutoreleasePool(&pool);
  CMResult rc = CM_Guard([&]() -> CMResult {
    // The image's own final path: the driver's current one may belong to a later image.
    if (!m_wszOutFileArray[slot] || !m_OptionInfoArray[slot]) CM_ThrowIfError(SM_ERR_CREATE);
    // Where the image's working file lies: in another folder than this pass's when that one
    // stopped taking files after the file was made.
    const std::string input = m_wszTmpFileArray[slot] ? *m_wszTmpFileArray[slot]->GetNSString()
                                                      : SlotTempPath(start.tempFolder.get(), kTempExifName, slot);
    std::unique_ptr<ICMSTR_CLASS> output;
    CM_ThrowIfError(CM_CopyString(&output, m_wszOutFileArray[slot].get()));
    const std::string jpg = "jpg";
    CM_ThrowIfError(output->ChangePathExtension(&jpg));
    CM_ThrowIfError(ExifPassInto(start, slot, xform, input, *output->GetNSString(), std::move(thumbnail), start.freeNames));
    // On its name: its working file holds its only bytes no more. A working file its folder no
    // longer lets go (turned read-only since) goes with the run's folder, and never makes the pass
    // run again, which would place a second copy under the next number.
    NoteBytesAt(slot, std::string());
    if (removeInput && m_wszTmpFileArray[slot]) {
      const std::string input = *m_wszTmpFileArray[slot]->GetNSString();
      CM_RemoveFile(&input);
    }
    return CM_OK;
  });
  CM_ReleaseAutoreleasePool(pool);
  return rc;
}

CMResult SaveModuleCore::ExifPassInto(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform,
                                      const std::string& input, const std::string& output,
                                      std::shared_ptr<const SM_ThumbnailPixels> thumbnail, imageio::FreeNames names) {
  return CM_Guard([&]() -> CMResult {
    if (!m_OptionInfoArray[slot] || !xform) CM_ThrowIfError(SM_ERR_CREATE);
    std::unique_ptr<ISM_IMAGE_INFO> image;
    SM_ImageProperty_Struct none{};
    CM_ThrowIfError(SM_CreateImageInfoWithProperty(&image, &none, &input, &output));
    std::unique_ptr<ISM_XFORM_INFO> pair;
    CM_ThrowIfError(SM_CopyXformInfo(&pair, xform));
    CM_ThrowIfError(pair->SetFormat(SM_FORMAT_JPEG, SM_FORMAT_JPEG_EXIF));
    std::unique_ptr<ISM_OPTION_INFO> option;
    CM_ThrowIfError(SM_CopyOptionInfo(&option, m_OptionInfoArray[slot].get()));
    CM_ThrowIfError(SetExifOptionInfo(pair.get(), option.get()));
    ImageToImageXform writer;
    CM_ThrowIfError(writer.Initialize());
    CM_ThrowIfError(writer.SetTempFolderPath(start.tempFolder->GetNSString()));
    CM_ThrowIfError(writer.SetColorSetting(start.colorSetting, start.profilePath.get()));
    writer.SetThumbnail(std::move(thumbnail));
    writer.SetFreeNames(std::move(names));
    // Without an EXIF pass the chain stops here: no final file is claimed.
    CM_ThrowIfError(start.exifJpegPass ? start.exifJpegPass(writer, pair.get(), image.get(), option.get())
                                       : SM_ERR_UNSUPPORTED);
    return CM_OK;
  });
}

void SaveModuleCore::KeepWithItsDetails(const WorkerStart& start, std::uint32_t slot) {
  if (m_bStopWorkers.load() || m_SlotRoute[slot] != Route::ExifOnly || !start.xform || !start.tempFolder) return;
  UnplacedImage image;
  {
    std::lock_guard lock(m_BytesAtMutex);
    image = m_SlotBytesAt[slot];
  }
  if (image.bytesAt.empty() || image.target.empty()) return;
  // Beside the run's working folder, which goes at the end: in the folder the user gave for them.
  const std::string base = fnd::RunTempFolder::givenFor(std::filesystem::path(image.bytesAt).parent_path().string());
  if (base.empty()) return;
  auto placing = std::make_shared<imageio::Placing>();
  imageio::FreeNames names = SM_KeptPictureFreeNames(image.target, image.bytesAt, base);
  names.placed = [placing](const imageio::Placing& where) { *placing = where; };
  const std::string first = (std::filesystem::path(base) / SM_KeptPictureName(image.target, image.bytesAt, 1)).string();
  if (ExifPassInto(start, slot, start.xform.get(), image.bytesAt, first, m_SlotThumbnail[slot], std::move(names)) != CM_OK)
    return;
  // Where it went (its working file, taken by the pass, is gone): said there, whatever name the
  // folder gave it.
  std::lock_guard lock(m_BytesAtMutex);
  m_SlotBytesAt[slot].keptAt = placing->placed.empty() ? first : placing->placed;
}
