// The pictures a transfer run lost, named in its messages: each once, in one message per cause.
#include <string>
#include <vector>

#include "launcher/AppDelegate.h"
#include "launcher/LauncherMessage.h"

void Zorvik_AppDelegate::showLostPictures(const std::string& key, const std::vector<std::string>& pictures,
                                          fnd::Array rest) {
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
