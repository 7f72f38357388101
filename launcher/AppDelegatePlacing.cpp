// Pictures that did not take the name the save gave them: another program took it between the
// name's choice and the picture's placing, so the picture went to the next number (or, with no
// number left, was kept aside); or the folder refused the name itself, so the picture was kept
// where its bytes are. The user hears where each went.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "imageio/AtomicFile.h"
#include "launcher/AppDelegate.h"
#include "launcher/DisplayLossEnding.h"
#include "launcher/LauncherMessage.h"
#include "launcher/SaveWorkWatch.h"
#include "launcher/save/CMError.h"

namespace {

constexpr const char* kPlacingTable = "PictavoTrivo";

// The message of a placing and its words: what was wanted, (why it was refused,) where it is.
struct PlacingWords {
  const char* key;
  fnd::Array args;
};
PlacingWords wordsOf(const imageio::Placing& placing) {
  const std::string wanted = std::filesystem::path(placing.wanted).filename().string();
  const std::string placed = std::filesystem::path(placing.placed).filename().string();
  // A name of the folder's own is said bare; a file left under a hidden name is said in full.
  const bool hidden = placed.rfind('.', 0) == 0;
  const std::string found = hidden ? placing.placed : placed;
  // An earlier run's working file: one verdict of the sweep, one set of words for it.
  if (placing.found && placing.replaced)
    return {"PVTO_NOTICE_FOUND_REPLACED", {fnd::Value(wanted), fnd::Value(found)}};
  if (placing.found && placing.notChecked) return {"PVTO_NOTICE_FOUND_NOT_CHECKED", {fnd::Value(wanted)}};
  if (placing.found && placing.incomplete)
    return {"PVTO_NOTICE_FOUND_INCOMPLETE", {fnd::Value(wanted), fnd::Value(found)}};
  if (placing.found) return {"PVTO_NOTICE_FOUND", {fnd::Value(wanted), fnd::Value(found)}};
  // The folder refused every name, its hidden one's too: a copy kept in sight elsewhere, said with
  // that folder.
  const std::string wantedIn = std::filesystem::path(placing.wanted).parent_path().string();
  if (placing.keptAside && placing.refused != 0 && std::filesystem::path(placing.placed).parent_path() != wantedIn)
    return {"PVTO_NOTICE_KEPT_REFUSED_ELSEWHERE",
            {fnd::Value(wanted), fnd::Value(wantedIn), fnd::Value(std::string(std::strerror(placing.refused))),
             fnd::Value(placing.placed)}};
  // The folder refused the name itself: why, and where the bytes are, in full.
  if (placing.keptAside && placing.refused != 0)
    return {"PVTO_NOTICE_KEPT_REFUSED",
            {fnd::Value(wanted), fnd::Value(std::string(std::strerror(placing.refused))), fnd::Value(placing.placed)}};
  if (placing.keptAside) return {"PVTO_NOTICE_KEPT", {fnd::Value(wanted), fnd::Value(placing.placed)}};
  return {"PVTO_NOTICE_RENAMED", {fnd::Value(wanted), fnd::Value(placed)}};
}

}  // namespace

std::string Zorvik_AppDelegate::placingText(const imageio::Placing& placing) {
  const PlacingWords words = wordsOf(placing);
  return MES_LauncherMessageText(words.key, kPlacingTable, words.args);
}

void Zorvik_AppDelegate::notePlacings() {
  for (imageio::Placing& placing : mPlacedFiles.take()) {
    if (placing.found) {
      // An earlier run's picture: nothing of this run's.
    } else if (placing.keptAside) {
      // Whole, but not under a name of the save's: not saved as asked. Never under a hidden name
      // only.
      mLostASave = true;
      ++mKeptAsideCount;
      keepHiddenPictureInSight(&placing);
    } else if (placing.wanted == m_SaveFilePath) {
      // The next picture is numbered after this one.
      m_SaveFilePath = placing.placed;
      mSaveFilePathBookmark = (std::filesystem::path(mSaveFilePathSecurityBookmark) /
                               std::filesystem::path(m_SaveFilePath).filename())
                                  .string();
    }
    if (mRequest) {
      // A request's run has no window to say it in: whoever started it reads it, one line.
      std::fprintf(stderr, "trivolan: %s\n", placingText(placing).c_str());
      std::fflush(stderr);
      continue;
    }
    mPlacingsToTell.push_back(std::move(placing));
  }
}

void Zorvik_AppDelegate::tellPlacings() {
  notePlacings();
  // A picture its save folder refused keeps its bytes out of the working folder, said now too.
  keepRefusedPictures();
  tellKeptPictures(mEndSignal == 0 && !isTerminating());
  // Once the run is over (a box in the middle of it would let the data source's next steps in),
  // one message for each.
  for (imageio::Placing& placing : std::exchange(mPlacingsToTell, {})) {
    const PlacingWords words = wordsOf(placing);
    const fnd::Array args = words.args;
    const char* key = words.key;
    if (mEndSignal != 0 || isTerminating()) {
      // No window is left to say it in (or the ending takes every box down at once).
      sayOnErrorOutput(MES_LauncherMessageText(key, kPlacingTable, args));
    } else if (mCloseAfterRun) {
      // The run ends in a close: said now, before the window goes, as the start's notices are.
      showLauncherMessage(key, kPlacingTable, args);
    } else {
      performLater(0, [this, key, args] {
        if (isTerminating())
          sayOnErrorOutput(MES_LauncherMessageText(key, kPlacingTable, args));
        else
          showLauncherMessage(key, kPlacingTable, args);
      });
    }
  }
}

void Zorvik_AppDelegate::sayOnErrorOutput(const std::string& text) {
  std::fprintf(stderr, "trivolan: %s\n", text.c_str());
  std::fflush(stderr);
}

bool Zorvik_AppDelegate::keepWrittenPictures() {
  if (imageio::unfinishedFileCount() == 0) return true;
  // A wait for the save gave up while a flush goes on (a file system that stopped answering):
  // each picture written whole takes its name now, as the signal's ending gives it, and its
  // writer, should it come back, finds it placed. Within a bound: the folder may not answer
  // a rename either.
  Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(kEndingStopWaitMs),
                                      [] { imageio::placeWrittenFiles(); });
  // The placing is the ending's own: the flush still held keeps the bound it has used up, so
  // the waits after this one (the run's end, Close, Quit) do not give it another.
  Zorvik_SaveWorkWatch::placedForTheWriters(mSaveModule);
  return imageio::unfinishedFileCount() == 0;
}

void Zorvik_AppDelegate::sayUnkeptPictures(bool cutShortToo) const {
  // Once: an ending that gave up may be given up on in its turn.
  static std::atomic<bool> said{false};
  if (imageio::unfinishedFileCount() == 0 || said.exchange(true)) return;
  std::vector<std::string> kept;
  std::vector<std::string> namedLost;
  {
    std::lock_guard lock(mKeptPictures->mutex);
    for (const KeptPicture& picture : mKeptPictures->pictures) kept.push_back(picture.target);
    namedLost = mKeptPictures->namedLost;
  }
  // Any thread: the registry of working files only, never the file system.
  for (const imageio::UnfinishedFile& file : imageio::unfinishedFiles()) {
    // Its bytes kept aside from its working file: said with where they are, once.
    if (!file.whole && std::find(kept.begin(), kept.end(), file.target) != kept.end()) continue;
    const std::string name = std::filesystem::path(file.target).filename().string();
    // Named lost by its run already, with its folder and cause: once is enough.
    if (!file.whole && std::find(namedLost.begin(), namedLost.end(), name) != namedLost.end()) continue;
    if (file.whole)
      sayOnErrorOutput(MES_LauncherMessageText("PVTO_NOTICE_NOT_PLACED", kPlacingTable,
                                               {fnd::Value(name), fnd::Value(file.where)}));
    else if (cutShortToo)
      sayOnErrorOutput(MES_LauncherMessageText("PVTO_NOTICE_NOT_WRITTEN", kPlacingTable, {fnd::Value(name)}));
  }
}

void Zorvik_AppDelegate::sayPlacingsAtTheEnd() {
  // Any thread: only what the save wrote down, which its own lock guards.
  for (const imageio::Placing& placing : mPlacedFiles.take())
    std::fprintf(stderr, "trivolan: %s\n", placingText(placing).c_str());
  std::fflush(stderr);
}

CMResult Zorvik_AppDelegate::waitForPlacing() {
  // Bounded as the wait for a JPEG's final pass: by work that stopped moving for the flush bound,
  // never by its length.
  Zorvik_SaveWorkWatch work(mSaveModule);
  // Placed, or its placing failed: the driver's error says which. The save driver wakes the loop
  // when a worker ends.
  const bool placed =
      work.waitWhileSaveMoves([this] { return !mSaveModule.LastClosedImageUnfinished() || isTerminating(); },
                              [this] { waitMainThreadForEvent(kPollSeconds); }) == Zorvik_SaveWorkWatch::Wait::Done &&
      !mSaveModule.LastClosedImageUnfinished();
  if (placed) return mSaveModule.GetErrorMessage();
  // Its flush does not come back (or the program ends meanwhile): written whole, it takes its
  // name all the same, and its writer keeps that placing. One the folder did not take either
  // is said with where its bytes are.
  if (keepWrittenPictures()) return CM_OK;
  return mSaveModule.LastClosedImageUnfinished() ? SM_ERR_IMAGE : mSaveModule.GetErrorMessage();
}
