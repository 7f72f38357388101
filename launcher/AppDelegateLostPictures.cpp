// The pictures a transfer run lost, named in its messages: each once, in one message per cause.
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/RunTempFolder.h"
#include "launcher/AppDelegate.h"
#include "launcher/RunLosses.h"

namespace {

constexpr const char* kLostTable = "PictavoTrivo";

}  // namespace

void Zorvik_AppDelegate::showLostPictures(const std::string& key, const std::vector<std::string>& pictures,
                                          fnd::Array rest) {
  if (pictures.empty()) return;
  if (pictures.size() == 1) {
    rest.insert(rest.begin(), fnd::Value(pictures.front()));
    showLauncherMessage(key.c_str(), kLostTable, rest);
    return;
  }
  std::string names;
  for (const std::string& picture : pictures) names += (names.empty() ? "“" : ", “") + picture + "”";
  rest.insert(rest.begin(), fnd::Value(names));
  showLauncherMessage((key + "_MANY").c_str(), kLostTable, rest);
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
  for (const Zorvik_RunLosses::Message& message : losses.messages()) {
    if (message.pictures.empty())
      showLauncherMessage(message.key.c_str(), kLostTable, message.rest);
    else
      showLostPictures(message.key, message.pictures, message.rest);
  }
  if (!losses.stoppedAfter().empty())
    showLauncherMessage("PVTO_ERROR_REST_NOT_SCANNED", kLostTable, {fnd::Value(losses.stoppedAfter())});
}
