#pragma once

// The save driver of the launcher's scans. The transfer loop hands it one image at a time:
// StartXformImage opens a writer for the image, WriteImageLines takes its memory blocks,
// EndXformImage closes it (or CancelXformImage drops it). An image saved as TIFF is then in
// its final file and counted finished at once; an image saved as JPEG is first written as a
// temporary TIFF and queued for the driver's worker threads, which run its later passes and
// write the final JPEG. The transfer loop polls the end flag, the counters and the first error.
//
// Per image slot (total count at the start of the image, modulo 1000) the driver keeps the
// final and temporary file names and the option record; a slot is freed when its image is
// done, so slots are reused indefinitely.
//
// Every operation answers a save-pipeline code (CMError.h) and throws nothing.
//
// Threads: every operation runs on the main thread except the worker bodies (and an image's close,
// which the transfer loop runs beside it). Workers are started only through StartXformThread /
// StartFinalXformThread and by the close of a TIFF whose placing is a worker's, so the driver
// knows each of them and waits for all before it is reinitialised, terminated or destroyed. Each queued
// image is claimed by exactly one worker.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "imageio/AtomicFile.h"
#include "imageio/FreeNames.h"
#include "launcher/save/CMError.h"
#include "launcher/save/CMThread.h"
#include "launcher/save/ICMFILE_CLASS.h"
#include "launcher/save/ICMSTR_CLASS.h"
#include "launcher/save/ISM_IMAGE_INFO.h"
#include "launcher/save/ISM_OPTION_INFO.h"
#include "launcher/save/ISM_XFORM_INFO.h"
#include "launcher/save/ImageToImageXform.h"
#include "launcher/save/LargeTiffXform.h"
#include "launcher/save/SM_ImageProperty_Struct.h"

class SaveModuleCore {
 public:
  static constexpr std::uint32_t kSlotCount = 1000;
  static constexpr std::uint32_t kWorkerWaitMs = 180000;

  // A file pass a queued JPEG image still needs, run on a worker thread with a private
  // transform writer (set up with the temporary folder, colour setting and profile): xform
  // carries the format pair, compression and names; image the input and output paths; option
  // the image's option record. By default the conversion pass (temporary TIFF to temporary
  // JPEG, RunConversionPass) and the EXIF JPEG pass (RunExifJpegPass); tests put stand-ins in
  // their place. An empty pass stops the chain with 0xACA03, and no file is reported as saved.
  using FilePass = std::function<CMResult(ImageToImageXform& writer, const ISM_XFORM_INFO* xform,
                                          const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO* option)>;

  SaveModuleCore();
  ~SaveModuleCore();
  SaveModuleCore(const SaveModuleCore&) = delete;
  SaveModuleCore& operator=(const SaveModuleCore&) = delete;

  // Readies the driver (once, when the launcher starts): waits up to 180000 ms for running
  // workers (0xACA09), releases every slot and the transform record, then end flag 1, error
  // 0, both counts 0. 0xA9800 when a mutex or folder string cannot be made. Asks for no
  // temporary folder: none is made before the program has chosen it.
  CMResult Initialize();
  // Waits up to 180000 ms for running workers (0xACA09; they are then asked to stop and
  // nothing they use is released), releases all names, options, the transform record and the
  // writer, clears the error and the save settings.
  CMResult Terminate();

  // Starts a scan request: copies the folder (a "/" is appended when missing), hands it to
  // the writer, and clears the error recorded by an earlier request.
  CMResult SetTempFolderPath(const ICMSTR_CLASS* folder);
  // Replaces the held transform record by a copy. 0xACA04 for null.
  CMResult SetXformInfo(const ISM_XFORM_INFO* xform);
  // The save settings of the next image. fileName and filePath are required (0xACA04);
  // writerFormat 4322 (TIFF through the transform writer) or 4330 (TIFF strip by strip);
  // compression 4460-4462; colorSetting 0 none; profilePath may be null.
  CMResult SetSaveFileInfo(const std::string* fileName, const std::string* filePath, const std::string* bookmarkPath,
                           std::uint32_t writerFormat, std::uint32_t compression, std::uint32_t colorSetting,
                           const std::string* profilePath);

  // Opens the image (record with its property block and its own final path). 0xACA00 no
  // transform record or an image already open; 0xACA03 refused format pair or depth, or a
  // resize request; 0xACA04 the slot of this image is still in use; writer codes as the
  // writers' StartXform.
  CMResult StartXformImage(const ISM_IMAGE_INFO* image);
  // One block of rows lines starting at yOffset, each bytesPerRow as delivered, inside a
  // buffer of blockSize bytes. Blocks must come in line order and stay inside the image
  // (0xACA02). Repacked or converted when the writer needs another row layout. Any error is
  // recorded and returned.
  CMResult WriteImageLines(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow,
                           std::uint64_t blockSize, const void* data);
  // The same for a block the caller owns: when the writer takes the lines as they lie (packed,
  // no conversion), the block is handed over instead of copied and `block` comes back holding
  // another buffer of blockSize bytes, one the writer is done with; otherwise the lines are
  // copied as by WriteImageLines and `block` stays.
  CMResult WriteImageBlock(std::uint32_t yOffset, std::uint32_t rows, std::uint32_t bytesPerRow,
                           std::uint64_t blockSize, std::unique_ptr<std::uint8_t[]>& block);
  // Closes the image after its last block and keeps a copy of the option record in its slot.
  // With every line written and no error recorded the image is counted: a TIFF image is then
  // finished, a JPEG image queued for the workers. Otherwise its files are deleted, the total
  // stays and the error is returned (0xACA05 when lines are missing); but a final file (a TIFF)
  // its writer wrote whole is never deleted: with an error recorded meanwhile it is placed and
  // counted all the same, and its close answers 0 (the error stays recorded).
  CMResult EndXformImage(const ISM_OPTION_INFO* option);
  // Drops the open image: stops its writer, deletes what it wrote, frees its slot.
  CMResult CancelXformImage();
  // Sets the end flag; 0xACA03 when the transform's output is refused.
  CMResult EndXform();

  // Worker threads: the first runs before each image, the second after each JPEG image (with
  // the transform's pair set to 4322 to 4321). Both claim queued images until none is left
  // and the end flag is set (or an error is recorded). 0xACA01 when the thread cannot start.
  CMResult StartXformThread();
  CMResult StartFinalXformThread();

  // The rule for a final file whose name is found taken as it is put in place (another program
  // took it after the name was chosen): the picture goes to the name `names` gives next, never
  // over the other file, and is never removed once written whole (imageio/FreeNames.h). Set
  // before the image starts; every writer of a final file and every worker started later
  // follows it.
  void SetFreeNames(imageio::FreeNames names) { m_FreeNames = std::move(names); }

  // With set, a picture written straight into its final file (a TIFF) is closed once its bytes
  // are all in, and its flush and placing are a worker's, started by the close itself (whichever
  // thread closes it), as a JPEG's final pass is a worker's: a disk that holds a flush holds that
  // worker alone, never the close, the next image or the end. The image counts as finished once
  // its file is placed (or its placing failed, its error recorded). Off by default: the close
  // places the file itself. Set before the image starts.
  void SetPlacesOnWorkers(bool onWorkers) { m_bPlacesOnWorkers = onWorkers; }

  // The passes of the JPEG chain (see FilePass); set before workers start.
  void SetFilePasses(FilePass convertPass, FilePass exifJpegPass);
  static CMResult RunConversionPass(ImageToImageXform& writer, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image,
                                    const ISM_OPTION_INFO* option);
  static CMResult RunExifJpegPass(ImageToImageXform& writer, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image,
                                  const ISM_OPTION_INFO* option);

  CMResult SetEndXformFlag(std::uint8_t flag);
  std::uint8_t GetEndXformFlag() const;
  CMResult GetErrorMessage() const;
  // Keeps the first non-zero code.
  CMResult SetErrorMessage(CMResult code);
  // Forgets the recorded error once its image is dropped, so that the next image is saved.
  void ClearErrorMessage();
  std::uint32_t GetTotalImgCount() const;
  CMResult IncTotalImgCount();
  std::uint32_t GetFinishedImgCount() const;
  CMResult IncFinishedImgCount();

  // The slot's entries for an index below 1000; otherwise 0xACA01 is recorded and slot 1000's
  // name (or no option) is answered.
  ICMSTR_CLASS* GetOutFileName(std::uint32_t index);
  ICMSTR_CLASS* GetTmpFileName(std::uint32_t index);
  ISM_OPTION_INFO* GetOptionInfo(std::uint32_t index);
  // kind 1 final name, 2 temporary name: an empty string of capacity 1024 into the slot
  // (0xACA04 when set; 0xA9821 / 0xA9822 when it cannot be made); kind 3 nothing; others
  // 0xACA02; an index above 1000 0xACA01.
  CMResult CreateFileName(std::uint32_t index, std::uint32_t kind);
  CMResult ReleaseOutFileName(std::uint32_t index);
  CMResult ReleaseTmpFileName(std::uint32_t index);
  CMResult ReleaseOptionInfo(std::uint32_t index);
  // The held format pair; 0xACA00 without a transform record.
  CMResult GetXformType(std::uint32_t* pair) const;
  // Maker "Vantrel", the transform's application and device names into the option record.
  // 0xACA04 for a missing argument.
  CMResult SetExifOptionInfo(const ISM_XFORM_INFO* xform, ISM_OPTION_INFO* option) const;

  // Temporary names of a slot inside the temporary folder: the one SetTempFolderPath named, else
  // the run's own, asked for at the first image (none before it).
  std::string TempTiffPath(std::uint32_t slot) const;    // "PVTO_tmpTF%03d.TIF"
  std::string TempExifPath(std::uint32_t slot) const;    // "PVTO_tmpEX%03d.JPG"
  std::string TempRotatePath(std::uint32_t slot) const;  // "PVTO_tmpRT%03d.TIF"

  // After a JPEG image's close: the transform record set to the image's final pass (TIFF to
  // JPEG with EXIF data), the worker that runs it started, and the end flag set as EndXform sets
  // it. Main thread.
  CMResult StartFinalPass();
  // The image closed last still has work to come on a worker (its placing, its passes). Any thread.
  bool LastClosedImageUnfinished() const { return m_SlotBusy[m_uiLastClosedSlot.load()].load(); }

  // A queued image whose later passes failed because its working folder stopped taking files (full,
  // read-only, gone) while its working file there is whole: it is kept, neither counted finished
  // nor removed, and its error recorded, for the transfer loop to go on with elsewhere. Whether one
  // waits, and the folder's reason (an errno). Any thread.
  bool GetParkedImage(int* why) const;
  // Its passes run again in the temporary folder SetTempFolderPath named since, reading its working
  // file where it lies; the error is cleared. Main thread.
  CMResult ResumeParkedImage();
  // It is given up: its files go and it counts as finished; the error stays. Main thread.
  void DropParkedImage();

  // The image being written, as an ending sees it from any thread.
  enum class ImageStage : std::uint8_t {
    None,       // no image open
    Receiving,  // open, rows still to come
    RowsIn,     // every row handed to its writer, not closed yet
    Closing,    // EndXformImage under way
  };
  ImageStage GetImageStage() const { return m_ImageStage.load(); }
  // Rows of the open image handed to its writer so far (any thread), and its height (main thread).
  std::uint32_t GetLinesWritten() const { return m_uiLinesWritten.load(); }
  std::uint32_t GetImageLength() const { return m_RawImageProperty.uiImageLength; }
  // The open image's working file (a JPEG's temporary TIFF); "" when it is written straight to
  // its final file or none is open. Main thread.
  std::string GetOpenWorkingPath() const {
    return m_bImageOpen && m_SlotRoute[m_uiOpenSlot] != Route::Final ? m_OpenOutputPath : std::string();
  }
  // The open image's file, working or final, whatever its route; "" when none is open. Main thread.
  std::string GetOpenOutputPath() const { return m_bImageOpen ? m_OpenOutputPath : std::string(); }
  // The open image's rows or close wait for its writer, held in a call on its file (a file system
  // that stopped answering) past the save's bound: the writer is given up, its thread left to the
  // system (ImageToImageXform::LeaveHeldWriter, LargeTiffXform::LeaveHeldCall), and the wait ends
  // with the aborted error. False when nothing waits for a writer. Any thread.
  bool LeaveHeldWriter();
  // A writer was left so: the driver must then never end while the process runs.
  bool WriterLeft() const { return m_ImageXformer.WriterLeft() || m_LargeTiffXformer.CallLeft(); }
  // An ending that cannot wait for the rest of an image's rows (the scan is stopped): the open
  // image's writer gives up at once, its thread ends and its partial file goes, whichever thread
  // feeds it. Any thread; nothing else of the image changes.
  void AbandonReceivingImage();
  // Images closed and waiting for a worker to claim them. Any thread.
  bool HasQueuedImages() const;
  // A picture closed but not yet on its name whose only bytes are a working file of its passes (a
  // JPEG's temporary TIFF or JPEG, while a worker runs its passes or it waits for one): the name it
  // was given and that file. The record only, never the file system. Any thread.
  struct UnplacedImage {
    std::string target;
    std::string bytesAt;
    // For a picture whose passes failed: a copy made by its final pass outside the run's working
    // folder, under a visible name of SM_KeptPictureName, flushed, carrying what the saved picture
    // would (its EXIF block, its thumbnail); "" when none could be made.
    std::string keptAt;
  };
  std::vector<UnplacedImage> GetUnplacedImages() const;
  // Pictures whose passes failed (their save folder refused the final file: full, read-only, gone,
  // an input/output error; or an earlier image's error dropped them) while their working file held
  // their only complete bytes: that file is never removed with the slot, and the name it was given
  // and the file are kept here for the transfer loop to keep out of the working folder. Handed
  // over once. Any thread.
  std::vector<UnplacedImage> TakeRefusedImages();
  // Workers whose work has not ended, without reaping any. Any thread.
  std::size_t GetBusyWorkerCount() const { return m_uiBusyWorkers.load(); }

  // Running workers the driver still has to wait for (finished ones are not counted). A worker
  // counts as finished once it has done its last work, when it wakes the waiters; its thread
  // may still be on its way out.
  std::size_t GetRunningWorkerCount();
  // Waits until no worker runs, woken when one finishes; false when one still runs after
  // timeoutMs.
  bool WaitForRunningWorkers(std::uint32_t timeoutMs);

 private:
  // What a queued image still needs after its close.
  enum class Route : std::uint8_t {
    Final,       // written to its final file: nothing
    TiffToJpeg,  // temporary TIFF -> temporary JPEG -> final JPEG with EXIF data
    ExifOnly,    // temporary JPEG -> final JPEG with EXIF data
    Place,       // written whole under its final file's working name: its flush and placing
  };
  // A picture of Route::Place: its file, written whole and not yet flushed nor placed, owned by its
  // slot until a worker takes it. One that goes unrun is run as it goes, its bytes placed, never
  // dropped; Drop is for an image that failed.
  struct PendingPlacing {
    std::unique_ptr<imageio::AtomicFile> atomic;  // written by the image writer
    std::unique_ptr<ICMFILE_CLASS> file;          // written strip by strip
    bool done = false;
    // Flushes it and puts it on its name (the next free one when taken): 0, or the close's error.
    CMResult Place();
    void Drop();
    ~PendingPlacing() {
      if (!done) Place();
    }
  };
  // The writer the open image's lines go to.
  enum class OpenWriter : std::uint8_t { None, Image, LargeTiff };

  struct WorkerStart;

  static void XformThreadProc(void* argument);
  static void FinalXformThreadProc(void* argument);
  static void RunWorker(WorkerStart* start);
  CMResult StartWorker(bool final);
  // A placing whose worker could not start: run on the calling thread.
  void PlaceHere(std::uint32_t slot);
  // Waits for every registered worker, in rounds, for at most timeoutMs in all.
  CMResult WaitForWorkers(std::uint32_t timeoutMs);
  void ReapEndedWorkers();

  bool ClaimQueuedImage(std::uint32_t* slot);
  // Keeps the slot for another working folder (GetParkedImage) when start's folder stopped taking
  // files and the slot's working file is still whole there; never when the failure its passes
  // met since the mark `since` (FailedWorkingFiles) was its save folder's.
  bool ParkForAnotherFolder(const WorkerStart& start, std::uint32_t slot, std::uint64_t since);
  CMResult RunImagePasses(const WorkerStart& start, std::uint32_t slot);
  CMResult RotationPass(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform);
  // The conversion's thumbnail (or null) comes back in thumbnail, for the final JPEG pass.
  CMResult TmpToOutputPass(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform,
                           std::shared_ptr<const SM_ThumbnailPixels>* thumbnail);
  // Made once more when its save folder refused the first (SaveFolderRefused).
  CMResult FinalJpegPass(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform, bool removeInput,
                         std::shared_ptr<const SM_ThumbnailPixels> thumbnail);
  CMResult FinalJpegPassOnce(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform,
                             bool removeInput, std::shared_ptr<const SM_ThumbnailPixels> thumbnail);
  // The slot's save folder refused a call on its final file since the mark `since`, the picture is
  // on no name and its working file is still there: a pass may be made again.
  bool SaveFolderRefused(std::uint32_t slot, std::uint64_t since) const;
  // The EXIF JPEG pass of the slot's picture from `input` into `output`, new there by `names`.
  CMResult ExifPassInto(const WorkerStart& start, std::uint32_t slot, const ISM_XFORM_INFO* xform,
                        const std::string& input, const std::string& output,
                        std::shared_ptr<const SM_ThumbnailPixels> thumbnail, imageio::FreeNames names);
  // Frees the slot's entries, after deleting its temporary files when asked (those in
  // tempFolder, or in the driver's temporary folder for null).
  void ReleaseSlot(std::uint32_t slot, bool deleteTemporaries, const ICMSTR_CLASS* tempFolder);
  // Removes a pass's input once its output is made; a failure counts only for an input in the
  // pass's own temporary folder `tempFolder` (raised).
  static void RemoveInput(const ICMSTR_CLASS* tempFolder, const std::string& input);
  // Every slot, with every slot's temporary file left in the temporary folder.
  void ReleaseAllSlots();
  // The run's temporary folder, when no request named one yet: asked for at the first image.
  void AskForTempFolder();
  bool SlotInUse(std::uint32_t slot) const;
  // Where the slot's picture lies now (GetUnplacedImages); "" once it is placed or given up.
  void NoteBytesAt(std::uint32_t slot, const std::string& bytesAt, const std::string* target = nullptr);
  // A slot's temporary file in folder (a null folder or text gives the bare name).
  static std::string SlotTempPath(const ICMSTR_CLASS* folder, const char* format, std::uint32_t slot);
  static constexpr const char* kTempTiffName = "PVTO_tmpTF%03u.TIF";
  static constexpr const char* kTempExifName = "PVTO_tmpEX%03u.JPG";
  static constexpr const char* kTempRotateName = "PVTO_tmpRT%03u.TIF";
  void CloseOpenImage();
  // Counts rows handed to the open image's writer; the last one makes the image RowsIn.
  void NoteRowsIn(std::uint32_t rows);
  // Abandons the open image's writer (its partial file is the caller's to delete).
  CMResult AbortOpenWriter();
  // Deletes the open image's file once its writer has ended: a temporary one, or the final
  // one only when this image's writer put it there.
  void RemoveOpenImageFile();

  CMResult LockedRead(const std::unique_ptr<CMMutex>& mutex, const std::uint32_t& value, std::uint32_t* out) const;

  ImageToImageXform m_ImageXformer;
  LargeTiffXform m_LargeTiffXformer;
  std::unique_ptr<ISM_XFORM_INFO> m_pXformInfo;
  SM_ImageProperty_Struct m_RawImageProperty{};
  // Thread records of every worker started and not yet waited for, under m_WorkersMutex: a TIFF's
  // close, beside the main thread, starts its placing's worker.
  std::list<CMThreadStruct*> m_WorkerThreads;
  std::mutex m_WorkersMutex;
  std::array<std::unique_ptr<ICMSTR_CLASS>, kSlotCount + 1> m_wszOutFileArray;
  std::array<std::unique_ptr<ICMSTR_CLASS>, kSlotCount + 1> m_wszTmpFileArray;
  std::array<std::unique_ptr<ISM_OPTION_INFO>, kSlotCount + 1> m_OptionInfoArray;
  std::uint32_t m_uiTotalImgCount = 0;
  std::unique_ptr<CMMutex> m_mxTotalImgCount;
  std::uint32_t m_uiFinishedImgCount = 0;
  std::unique_ptr<CMMutex> m_mxFinishedImgCount;
  std::uint8_t m_bEndXformFlag = 1;
  std::unique_ptr<CMMutex> m_mxEndXformFlag;
  CMResult m_uiErrorMessage = 0;
  std::unique_ptr<CMMutex> m_mxErrorMessage;
  std::unique_ptr<ICMSTR_CLASS> m_wszTempFolderPath;
  std::unique_ptr<ICMSTR_CLASS> m_wszDicFolderPath;
  std::uint32_t m_uiInFileFormat = 0;
  std::uint32_t m_uiOCRLanguage = 0;
  std::string m_fileName;
  std::string m_filePath;
  std::uint32_t m_saveFileFormat = 0;
  std::uint32_t m_compression = 0;
  std::uint32_t m_colorSetting = 0;
  std::unique_ptr<std::string> m_pfPath;
  std::string m_bookmark;
  std::uint32_t m_FinalFormat = 0xFFFF;

  // Queued images waiting for a worker, oldest first, and what each slot still needs. The
  // queue has its own mutex, never held together with another.
  std::deque<std::uint32_t> m_QueuedSlots;
  std::unique_ptr<CMMutex> m_mxQueue;
  std::array<Route, kSlotCount> m_SlotRoute{};
  // Each Route::Place slot's file, until its worker takes it.
  std::array<std::unique_ptr<PendingPlacing>, kSlotCount> m_SlotPlacing;
  bool m_bPlacesOnWorkers = false;
  std::atomic<std::uint32_t> m_uiLastClosedSlot{0};
  // Slots between their image's start and the end of its passes.
  std::array<std::atomic<bool>, kSlotCount> m_SlotBusy{};
  // The image kept for another working folder, under the queue's mutex.
  struct Parked {
    std::uint32_t slot = 0;
    int why = 0;
    std::unique_ptr<ICMSTR_CLASS> folder;
  };
  std::unique_ptr<Parked> m_Parked;
  // Each queued picture's name and working file (GetUnplacedImages), under their own mutex.
  mutable std::mutex m_BytesAtMutex;
  std::array<UnplacedImage, kSlotCount> m_SlotBytesAt;
  // TakeRefusedImages's, under the same mutex.
  std::vector<UnplacedImage> m_RefusedImages;
  // The slot's picture failed in its passes, its working file the JPEG its final pass reads: that
  // pass is made once more into the temporary folder the user gave, under a free visible name
  // (UnplacedImage::keptAt), so that the bytes kept carry what the saved picture would.
  void KeepWithItsDetails(const WorkerStart& start, std::uint32_t slot);
  // The conversion's thumbnail of each slot's picture, for every final pass made of it.
  std::array<std::shared_ptr<const SM_ThumbnailPixels>, kSlotCount> m_SlotThumbnail;
  // The slot's picture failed in its passes: its working file, when it holds the picture's bytes,
  // is noted in m_RefusedImages. Whether it was (its file is then not to be removed).
  bool KeepRefusedBytes(std::uint32_t slot);
  // The temporary folder a resumed image's passes run in, under the queue's mutex.
  std::array<std::unique_ptr<ICMSTR_CLASS>, kSlotCount> m_SlotFolder;

  // The image being transferred (main thread only).
  bool m_bImageOpen = false;
  OpenWriter m_OpenWriter = OpenWriter::None;
  std::uint32_t m_uiOpenSlot = 0;
  // Written by whichever thread feeds the rows, read by an ending on any thread.
  std::atomic<std::uint32_t> m_uiLinesWritten{0};
  std::atomic<ImageStage> m_ImageStage{ImageStage::None};
  std::uint32_t m_uiWriterOutFormat = 0;
  std::string m_OpenOutputPath;

  imageio::FreeNames m_FreeNames;
  FilePass m_ConvertPass = &SaveModuleCore::RunConversionPass;
  FilePass m_ExifJpegPass = &SaveModuleCore::RunExifJpegPass;
  // Set by Terminate and the destructor: workers leave at their next look.
  std::atomic<bool> m_bStopWorkers{false};

  // Something a waiting worker or the transfer loop looks at has changed (an image queued, the
  // end flag or an error set, a stop, a worker done): each change counts one, wakes the
  // workers that wait for it and the main run loop. A waiter reads the count before it looks,
  // so a change made while it looked ends its wait at once.
  void Signal();
  std::uint64_t SignalCount() const;
  void WaitForSignal(std::uint64_t seen, std::uint32_t timeoutMs) const;
  mutable std::mutex m_SignalMutex;
  mutable std::condition_variable m_Signal;
  std::uint64_t m_uiSignalCount = 0;
  // Workers started whose work has not ended yet (lowered before their last Signal).
  std::atomic<std::size_t> m_uiBusyWorkers{0};
};
