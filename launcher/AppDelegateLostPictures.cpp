// The pictures a transfer run lost, named in its messages: each once, in one message per cause.
#include <string>
#include <vector>

#include "launcher/AppDelegate.h"

void Zorvik_AppDelegate::showLostPictures(const std::string& key, const std::vector<std::string>& pictures,
                                          fnd::Array rest) {
  if (pictures.empty()) return;
  if (pictures.size() == 1) {
    rest.insert(rest.begin(), fnd::Value(pictures.front()));
    showLauncherMessage(key.c_str(), "PictavoTrivo", rest);
    return;
  }
  std::string names;
  for (const std::string& picture : pictures) names += (names.empty() ? "“" : ", “") + picture + "”";
  rest.insert(rest.begin(), fnd::Value(names));
  showLauncherMessage((key + "_MANY").c_str(), "PictavoTrivo", rest);
}
