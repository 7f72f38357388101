// Pictures a held write kept from their names: a save folder that stopped answering in the middle
// of a JPEG's final file holds its writer, while the picture's only bytes lie in a working file of
// the run's working folder, which goes at the end. They are kept out of it under a visible name
// and said, never removed with it.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/NoReplaceRename.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"
#include "launcher/AppDelegate.h"
#include "launcher/DisplayLossEnding.h"
#include "launcher/LauncherMessage.h"
#include "launcher/SaveWorkWatch.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKeptTable = "PictavoTrivo";
// Names tried beside the working folder before the file is left where it lies.
constexpr int kKeptNames = 100;

// "NAME.not-saved.jpg", then "NAME.not-saved-2.jpg", ...: the picture's own name, the working
// file's kind.
std::string keptName(const std::string& target, const std::string& bytesAt, int attempt) {
  std::string ext = fs::path(bytesAt).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string stem = fs::path(target).stem().string();
  return stem + ".not-saved" + (attempt > 1 ? "-" + std::to_string(attempt) : std::string()) + ext;
}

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
  for (int attempt = 1; toDir >= 0 && attempt <= kKeptNames && kept.empty(); ++attempt) {
    const std::string candidate = keptName(target, bytesAt, attempt);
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

}  // namespace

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
  // Within a bound of its own: the working folder may be on a file system that stopped answering
  // too. Then each is said where it lies, and the process ends with the keeping left to the system.
  if (!toKeep.empty() &&
      !Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(kEndingStopWaitMs), [record, toKeep] {
        for (const SaveModuleCore::UnplacedImage& image : toKeep) {
          const std::string kept = keepOutsideTheWorkingFolder(image.target, image.bytesAt);
          if (kept.empty()) continue;
          std::lock_guard lock(record->mutex);
          for (KeptPicture& picture : record->pictures)
            if (picture.target == image.target) picture.bytesAt = kept;
        }
      }))
    mKeepingLeftBehind = true;
  std::lock_guard lock(record->mutex);
  return record->pictures.size();
}

bool Zorvik_AppDelegate::tellKeptPictures(bool withBoxes) {
  std::vector<fnd::Array> toTell;
  {
    std::lock_guard lock(mKeptPictures->mutex);
    for (KeptPicture& picture : mKeptPictures->pictures) {
      if (std::exchange(picture.said, true)) continue;
      toTell.push_back({fnd::Value(fs::path(picture.target).filename().string()), fnd::Value(picture.bytesAt)});
    }
  }
  // The window, while it can still show a box; whoever started a request, or an ending with no
  // window left, reads it on the error output.
  const bool boxes = withBoxes && !mRequest && mEndSignal == 0 && fnd::RunLoop::isMainThread();
  for (const fnd::Array& args : toTell) {
    if (boxes)
      showLauncherMessage("PVTO_NOTICE_NOT_SAVED_KEPT", kKeptTable, args);
    else
      sayOnErrorOutput(MES_LauncherMessageText("PVTO_NOTICE_NOT_SAVED_KEPT", kKeptTable, args));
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
  while (mSaveModule.GetRunningWorkerCount() > 0) {
    // The windows are painted and answer; the calls the ordinary loop queued wait (nothing of the
    // run starts again). The save driver wakes the loop when a worker ends.
    loop.runOnce(fnd::RunLoopMode::ModalPanel, kPollSeconds);
    work.moved();
    if (work.flushStuck() || work.stalled()) {
      keepWrittenPictures();
      keepUnplacedPictures();
      break;
    }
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
