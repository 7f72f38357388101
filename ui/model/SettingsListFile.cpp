/*
 * Keeps a settings list in a property-list file, splitting what it reads at a fixed count. write
 * stores just the one array it is given, so a caller that edited elements must append beyond to it
 * first.
 */
#include "ui/model/SettingsListFile.h"

#include <algorithm>

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"

Quirel_SettingsListFile::Contents Quirel_SettingsListFile::read(const std::string& path) {
  Contents contents;
  if (path.empty() || !fnd::FileManager::exists(path)) return contents;
  const auto result = fnd::PropertyList::readFile(path);
  if (!result.ok() || !result.value->isArray()) {
    contents.unreadable = true;
    return contents;
  }
  const fnd::Array& all = result.value->toArray();
  // With 130 stored entries, elements gets 100 and beyond 30; with 40, split is the end and beyond
  // stays empty.
  const auto split = all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kMaxEntries));
  contents.elements.assign(all.begin(), split);
  contents.beyond.assign(split, all.end());
  return contents;
}

bool Quirel_SettingsListFile::write(const std::string& path, const fnd::Array& elements, bool setAsideUnreadable,
                                    std::string* error) {
  if (path.empty()) {
    if (error) *error = "no settings folder";
    return false;
  }
  if (setAsideUnreadable && fnd::FileManager::exists(path) && !fnd::FileManager::keepUnreadable(path, error))
    return false;
  return fnd::PropertyList::writeFile(fnd::Value(elements), path, error);
}
