// The pictures a transfer run lost, named in its messages: each once, in one message per cause.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "launcher/AppDelegate.h"
#include "launcher/LauncherMessage.h"
#include "launcher/RunLosses.h"

namespace {

constexpr const char* kLostTable = "PictavoTrivo";

}  // namespace

void Zorvik_AppDelegate::showLostPictures(const std::string& key, const std::vector<std::string>& named,
                                          fnd::Array rest) {
  // A picture whose bytes were kept in sight is said once, by its own notice (the folder, the
  // cause and where its bytes are): not again here.
  std::vector<std::string> pictures;
  {
    std::lock_guard lock(mKeptPictures->mutex);
    for (const std::string& picture : named) {
      bool kept = false;
      for (const KeptPicture& k : mKeptPictures->pictures)
        kept = kept || std::filesystem::path(k.target).filename().string() == picture;
      if (!kept) pictures.push_back(picture);
    }
    mKeptPictures->namedLost.insert(mKeptPictures->namedLost.end(), pictures.begin(), pictures.end());
  }
  if (pictures.empty()) return;
  // Lost to a folder that stopped answering (its cause after the folder): a request says it on its
  // error output, as the held road's other words, for the process ends with that call left to the
  // system and no one to answer a box.
  const bool asLine = mRequest && !mHeldFolders.empty() && rest.size() > 1 && rest[1].toString() == heldCauseText();
  const std::string shownKey = pictures.size() == 1 ? key : key + "_MANY";
  if (pictures.size() == 1) {
    rest.insert(rest.begin(), fnd::Value(pictures.front()));
  } else {
    std::string names;
    for (const std::string& picture : pictures) names += (names.empty() ? "“" : ", “") + picture + "”";
    rest.insert(rest.begin(), fnd::Value(names));
  }
  if (asLine)
    sayOnErrorOutput(MES_LauncherMessageText(shownKey.c_str(), kLostTable, rest));
  else
    showLauncherMessage(shownKey.c_str(), kLostTable, rest);
}

fnd::Array Zorvik_AppDelegate::saveFolderRefusal(const std::string& folder, const std::string& why) {
  // The advice follows the cause: a full disk wants room, a read-only one or a folder without
  // rights wants another folder, a folder gone wants making again.
  const std::string advice = std::string("PVTO_SAVE_ADVICE_") + fnd::FileManager::causeOf(fnd::FileManager::errorOf(why));
  return {fnd::Value(folder), fnd::Value(why), fnd::Value(fnd::Bundle::main().localizedString(advice, "", kLostTable))};
}

void Zorvik_AppDelegate::loseOnItsOwn(Zorvik_RunLosses& losses, const std::string& picture,
                                      const std::string& workingFolder) const {
  const std::string saveFolder = std::filesystem::path(m_SaveFilePath).parent_path().string();
  if (const std::optional<std::string> why = whySaveFolderLostTheImage(mSaveModule.GetErrorMessage())) {
    const std::string id = "save " + saveFolder + " " + *why;
    losses.meet(id, {"PVTO_ERROR_SAVE_LOST", saveFolderRefusal(saveFolder, *why), "", {}});
    losses.lose(id, picture);
  } else if (const std::optional<std::string> working = whyWorkingFolderLostTheImage(workingFolder)) {
    // A working folder the run lost pictures to already names this one with them.
    const char* id = losses.said(Zorvik_RunLosses::kWorkingFolder) ? Zorvik_RunLosses::kWorkingFolder
                                                                   : Zorvik_RunLosses::kOnItsOwnToTheWorkingFolder;
    const std::string shown = fnd::RunTempFolder::givenFor(workingFolder);
    losses.meet(id, {"PVTO_ERROR_TEMP_LOST_HERE",
                     {fnd::Value(shown), fnd::Value(*working), fnd::Value(fnd::RunTempFolder::adviceForReason(*working, shown))},
                     "",
                     {}});
    losses.lose(id, picture);
  } else {
    losses.meet(Zorvik_RunLosses::kOnItsOwn, {"PVTO_ERROR_LOST", {}, "", {}});
    losses.lose(Zorvik_RunLosses::kOnItsOwn, picture);
  }
}

void Zorvik_AppDelegate::sayLosses(const Zorvik_RunLosses& losses) {
  // A picture whose bytes were kept in sight is said first, by its own notice, so that the words
  // of the pages after it come after it.
  tellKeptPictures();
  for (const Zorvik_RunLosses::Message& message : losses.messages()) {
    if (message.pictures.empty())
      showLauncherMessage(message.key.c_str(), kLostTable, message.rest);
    else
      showLostPictures(message.key, message.pictures, message.rest);
  }
  if (!losses.stoppedAfter().empty()) {
    const fnd::Array rest{fnd::Value(losses.stoppedAfter())};
    // A request left with a held call ends with no one to answer a box: a line, as its other words.
    if (mRequest && !mHeldFolders.empty())
      sayOnErrorOutput(MES_LauncherMessageText("PVTO_ERROR_REST_NOT_SCANNED", kLostTable, rest));
    else
      showLauncherMessage("PVTO_ERROR_REST_NOT_SCANNED", kLostTable, rest);
  }
}
