// The pictures a transfer run lost, named in its messages: each once, in one message per cause.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/AppDelegate.h"
#include "launcher/LauncherMessage.h"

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
    sayOnErrorOutput(MES_LauncherMessageText(shownKey.c_str(), "PictavoTrivo", rest));
  else
    showLauncherMessage(shownKey.c_str(), "PictavoTrivo", rest);
}
