#include "imageio/WorkingNames.h"

#include <cstring>

namespace imageio::workingnames {

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool endsWith(const std::string& name, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
}

bool ourSiblingName(const std::string& name, bool whole) {
  const char* suffixText = whole ? kWholeSuffix : kPartSuffix;
  const std::size_t suffix = std::strlen(suffixText);
  if (name.size() <= suffix + 1 || name[0] != '.' || !endsWith(name, suffixText)) return false;
  const std::size_t mark = name.rfind(kPartMark);
  return mark != std::string::npos && mark > 1 && mark + std::strlen(kPartMark) < name.size() - suffix;
}

bool ourPartName(const std::string& name) { return ourSiblingName(name, false) || ourSiblingName(name, true); }

std::string targetOfPart(const std::string& part) {
  if (!ourPartName(part)) return {};
  return part.substr(1, part.rfind(kPartMark) - 1);
}

std::string folderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return (folder == "/" ? folder : folder + "/") + name;
}

std::string incompleteName(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t dot = target.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return hasExtension ? target.substr(0, dot) + kIncompleteMark + target.substr(dot) : target + kIncompleteMark;
}

}  // namespace imageio::workingnames
