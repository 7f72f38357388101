#include "ui/model/SettingsDictionaryFile.h"

#include <filesystem>
#include <system_error>

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"

namespace {

// Whether a regular file is there that does not read as one dictionary. Anything else in its
// place (a FIFO, a device) is no one's settings: the write replaces it.
bool isUnreadableSettingsDictionary(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  return !Quirel_SettingsDictionaryFile::read(path);
}

}  // namespace

std::optional<fnd::Dictionary> Quirel_SettingsDictionaryFile::read(const std::string& path) {
  const fnd::PropertyList::Result read = fnd::PropertyList::readFile(path);
  if (!read.ok() || !read.value->isDictionary()) return std::nullopt;
  return read.value->toDictionary();
}

bool Quirel_SettingsDictionaryFile::setAsideUnreadable(const std::string& path, std::string* error,
                                                       std::string* aside) {
  return !isUnreadableSettingsDictionary(path) || fnd::FileManager::keepUnreadable(path, error, aside);
}

bool Quirel_SettingsDictionaryFile::write(const std::string& path, const fnd::Dictionary& dictionary,
                                          std::string* error) {
  if (path.empty()) {
    if (error) *error = "no settings folder";
    return false;
  }
  // Renamed aside, never copied: a write that fails after it still leaves the file, aside.
  if (isUnreadableSettingsDictionary(path) && !fnd::FileManager::keepUnreadable(path, error)) return false;
  return fnd::PropertyList::writeFile(fnd::Value(dictionary), path, error);
}
