// Pictures a held write kept from their names: a save folder that stopped answering in the middle
// of a JPEG's final file holds its writer, while the picture's only bytes lie in a working file of
// the run's working folder, which goes at the end. They are kept out of it under a visible name
// and said, never removed with it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/NoReplaceRename.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFileNames.h"
#include "imageio/AtomicFile.h"
#include "imageio/FailedWorkingFiles.h"
#include "launcher/AppDelegate.h"
#include "launcher/DisplayLossEnding.h"
#include "launcher/LauncherMessage.h"
#include "launcher/SaveWorkWatch.h"
#include "launcher/save/KeptPictureNames.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKeptTable = "PictavoTrivo";
// A picture held in its write; one its save folder refused, with that folder and why.
constexpr const char* kHeldKey = "PVTO_NOTICE_NOT_SAVED_KEPT";
constexpr const char* kRefusedKey = "PVTO_NOTICE_REFUSED_KEPT";
// The same, kept as its working file: without the details and the thumbnail the saved one carries.
constexpr const char* kRefusedPlainKey = "PVTO_NOTICE_REFUSED_KEPT_PLAIN";
// Why, when its pass failed for no reason of its folder's.
constexpr const char* kSaveFailedCause = "PVTO_CAUSE_NOT_FINISHED";
// A second link of the working file `bytesAt` under a free visible name in the folder the user gave
// for the working files (beside the run's own folder, which goes at the end): the writer still
// reading it keeps its own name. Where a second link cannot be made, the file is moved there
// instead. Never over a name that is taken. "" when it could be kept nowhere.
std::string keepOutsideTheWorkingFolder(const std::string& target, const std::string& bytesAt) {
  const std::string folder = fs::path(bytesAt).parent_path().string();
  const std::string name = fs::path(bytesAt).filename().string();
  // Through the folder held since its making, when it is the run's own.
  int fromDir = fnd::RunTempFolder::openHeld(folder);
  if (fromDir < 0) fromDir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fromDir < 0) return {};
  const std::string base = fnd::RunTempFolder::givenFor(folder);
  const int toDir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string kept;
  for (int attempt = 1; toDir >= 0 && attempt <= kKeptPictureNames && kept.empty(); ++attempt) {
    const std::string candidate = SM_KeptPictureName(target, bytesAt, attempt);
    if (::linkat(fromDir, name.c_str(), toDir, candidate.c_str(), 0) == 0 ||
        (errno != EEXIST && fnd::placeWithoutReplacing(fromDir, name.c_str(), toDir, candidate.c_str())))
      kept = (fs::path(base) / candidate).string();
    else if (errno != EEXIST)
      break;
  }
  if (toDir >= 0) ::close(toDir);
  ::close(fromDir);
  return kept;
}

// A copy of the whole picture at `hidden` (left under its hidden working name: its folder refused
// every name) under a free visible name in the temporary folder `base`, written as any file of ours
// (a partial file flushed, then placed, never over a name that is taken); "" when none was made.
std::string copyIntoSight(const std::string& target, const std::string& hidden, const std::string& base) {
  const int from = ::open(hidden.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) return {};
  const std::string first = (fs::path(base) / SM_KeptPictureName(target, target, 1)).string();
  imageio::AtomicFile copy(first);
  copy.setFreeNames(SM_KeptPictureFreeNames(target, target, base));
  bool copied = copy.open();
  char buffer[1 << 16];
  while (copied) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      copied = n == 0;
      break;
    }
    for (ssize_t done = 0; copied && done < n;) {
      const ssize_t w = ::write(copy.fd(), buffer + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      copied = w > 0;
      done += w > 0 ? w : 0;
    }
  }
  ::close(from);
  // A copy placed aside under a name of its own is no copy in sight either.
  if (!copied || !copy.commitNew() || copy.keptAside()) return {};
  return copy.placedPath();
}

}  // namespace

void Zorvik_AppDelegate::keepHiddenPictureInSight(imageio::Placing* placing) {
  if (!placing->keptAside || fs::path(placing->placed).filename().string().rfind('.', 0) != 0) return;
  const std::string base = fnd::RunTempFolder::givenFor(fnd::RunTempFolder::path());
  if (base.empty()) return;
  auto made = std::make_shared<std::string>();
  const std::string target = placing->wanted, hidden = placing->placed;
  // Within a bound: a save folder that refuses every name may hold its reads too.
  if (!Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(kEndingStopWaitMs), [made, target, hidden, base] {
        *made = copyIntoSight(target, hidden, base);
      })) {
    mKeepingLeftBehind = true;
    return;
  }
  // Said where the copy is; the hidden file stays for the next save's sweep.
  if (!made->empty()) placing->placed = *made;
}

std::size_t Zorvik_AppDelegate::keepUnplacedPictures() {
  const std::shared_ptr<KeptPictures> record = mKeptPictures;
  std::vector<SaveModuleCore::UnplacedImage> toKeep;
  for (const SaveModuleCore::UnplacedImage& image : mSaveModule.GetUnplacedImages()) {
    // Put on its name meanwhile (for its writer, at the bound), or written whole under a working
    // name of its own that the ending says: not this one's to keep.
    if (imageio::placedWhole(image.target)) continue;
    bool wholeElsewhere = false;
    for (const imageio::UnfinishedFile& file : imageio::unfinishedFiles())
      wholeElsewhere = wholeElsewhere || (file.whole && file.target == image.target);
    if (wholeElsewhere) continue;
    std::lock_guard lock(record->mutex);
    bool known = false;
    for (const KeptPicture& picture : record->pictures) known = known || picture.target == image.target;
    if (known) continue;
    // Said where it lies until it is kept elsewhere.
    record->pictures.push_back({image.target, image.bytesAt, false});
    toKeep.push_back(image);
  }
  keepOutside(toKeep, false);
  std::lock_guard lock(record->mutex);
  return record->pictures.size();
}

void Zorvik_AppDelegate::keepOutside(const std::vector<SaveModuleCore::UnplacedImage>& toKeep, bool writersDone) {
  const std::shared_ptr<KeptPictures> record = mKeptPictures;
  // Within a bound of its own: the working folder may be on a file system that stopped answering
  // too. Then each is said where it lies, and the process ends with the keeping left to the system.
  if (!toKeep.empty() &&
      !Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(kEndingStopWaitMs), [record, toKeep, writersDone] {
        for (const SaveModuleCore::UnplacedImage& image : toKeep) {
          const std::string kept = keepOutsideTheWorkingFolder(image.target, image.bytesAt);
          if (kept.empty()) continue;
          // No writer reads the working name any more: it goes, so that a later image given the
          // same working name never writes into the picture kept.
          if (writersDone) fnd::removeWorkingFile(image.bytesAt);
          std::lock_guard lock(record->mutex);
          for (KeptPicture& picture : record->pictures)
            if (picture.target == image.target) picture.bytesAt = kept;
        }
      }))
    mKeepingLeftBehind = true;
}

void Zorvik_AppDelegate::keepRefusedPictures() {
  const std::vector<SaveModuleCore::UnplacedImage> refused = mSaveModule.TakeRefusedImages();
  if (refused.empty()) return;
  std::vector<SaveModuleCore::UnplacedImage> toKeep;
  for (const SaveModuleCore::UnplacedImage& image : refused) {
    const std::string folder = fs::path(image.target).parent_path().string();
    // Why its save folder refused it: what the folder says, else the refused call's own errno
    // noted there for this image. A pass that failed for no reason of the folder's keeps the bytes
    // all the same (the working file holds the whole picture), said with the save's own failure.
    std::string why;
    if (const std::optional<std::string> said = whySaveFolderLostTheImage(mSaveModule.GetErrorMessage())) {
      why = *said;
    } else if (const int noted = imageio::FailedWorkingFiles::lastErrorIn(folder, mWorkingFailuresMark); noted != 0) {
      why = std::strerror(noted);
    } else {
      why = fnd::Bundle::main().localizedString(kSaveFailedCause, "Trivolan could not finish writing it", kKeptTable);
    }
    std::lock_guard lock(mKeptPictures->mutex);
    bool known = false;
    for (const KeptPicture& picture : mKeptPictures->pictures) known = known || picture.target == image.target;
    if (known) continue;
    // A copy its final pass made outside the working folder carries what the saved one would;
    // else the working file is kept as it is, said lacking them.
    const bool carried = !image.keptAt.empty();
    mKeptPictures->pictures.push_back({image.target, carried ? image.keptAt : image.bytesAt, false, folder, why, !carried});
    if (!carried) toKeep.push_back(image);
  }
  keepOutside(toKeep, true);
}

bool Zorvik_AppDelegate::tellKeptPictures(bool withBoxes) {
  std::vector<fnd::Array> toTell;
  {
    std::lock_guard lock(mKeptPictures->mutex);
    for (KeptPicture& picture : mKeptPictures->pictures) {
      if (std::exchange(picture.said, true)) continue;
      const fnd::Value name(fs::path(picture.target).filename().string());
      if (picture.why.empty())
        toTell.push_back({fnd::Value(kHeldKey), name, fnd::Value(picture.bytesAt)});
      else
        toTell.push_back({fnd::Value(picture.lacksDetails ? kRefusedPlainKey : kRefusedKey), name,
                          fnd::Value(picture.folder), fnd::Value(picture.why), fnd::Value(picture.bytesAt)});
    }
  }
  // The window, while it can still show a box; whoever started a request, or an ending with no
  // window left, reads it on the error output.
  const bool boxes = withBoxes && !mRequest && mEndSignal == 0 && fnd::RunLoop::isMainThread();
  for (const fnd::Array& told : toTell) {
    // The message's key first, then its values.
    const std::string key = told[0].toString();
    const fnd::Array args(told.begin() + 1, told.end());
    if (boxes)
      showLauncherMessage(key.c_str(), kKeptTable, args);
    else
      sayOnErrorOutput(MES_LauncherMessageText(key.c_str(), kKeptTable, args));
  }
  return !toTell.empty();
}

void Zorvik_AppDelegate::waitForSaveAtTheEnd() {
  if (!fnd::RunLoop::isMainThread()) {
    waitForSaveWorkers(false);
    return;
  }
  // A window's close served meanwhile asks for the end again: applicationWillTerminate leaves it.
  mEndWaitRuns = true;
  Zorvik_SaveWorkWatch work(mSaveModule);
  fnd::RunLoop& loop = fnd::RunLoop::main();
  // The windows are painted and answer; the calls the ordinary loop queued wait (nothing of the
  // run starts again). The save driver wakes the loop when a worker ends.
  if (work.waitWhileSaveMoves([this] { return mSaveModule.GetRunningWorkerCount() == 0; },
                              [&loop] { loop.runOnce(fnd::RunLoopMode::ModalPanel, kPollSeconds); }) ==
      Zorvik_SaveWorkWatch::Wait::Stalled) {
    keepWrittenPictures();
    keepUnplacedPictures();
  }
  mEndWaitRuns = false;
}

void Zorvik_AppDelegate::keepPicturesAtTheEnd() {
  if (mSaveModule.GetBusyWorkerCount() > 0 || mSaveModule.HasQueuedImages()) keepUnplacedPictures();
  tellKeptPictures(false);
}

bool Zorvik_AppDelegate::picturesLeftInTheWorkingFolder() const {
  std::vector<std::string> folders;
  {
    std::lock_guard lock(mKeptPictures->mutex);
    for (const KeptPicture& picture : mKeptPictures->pictures)
      if (fnd::RunTempFolder::holds(picture.bytesAt)) folders.push_back(fs::path(picture.bytesAt).parent_path().string());
  }
  if (folders.empty()) return false;
  // Its owner file goes, so that no later start's sweep takes the folder for a dead run's: it stays,
  // with the picture said in it, for the user.
  Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(kEndingStopWaitMs), [folders] {
    for (const std::string& folder : folders) {
      const int fd = fnd::RunTempFolder::openHeld(folder);
      if (fd < 0) continue;
      ::unlinkat(fd, fnd::RunTempFolder::kOwnerFile, 0);
      ::close(fd);
    }
  });
  return true;
}
