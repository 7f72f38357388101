#pragma once

#include <optional>
#include <string>

#include "foundation/FileManager.h"
#include "foundation/Value.h"

// A settings file that holds one property-list dictionary ("Preference.xml", "InitSetting.xml").
// Such a file that is there but cannot be read as a dictionary gives the defaults; before it is
// replaced or removed it is renamed aside ("<name>.unreadable", then "-2", "-3"..., never over
// an earlier one: FileManager::keepUnreadable), so that what the user had is never lost.
class Quirel_SettingsDictionaryFile {
 public:
  // The stored dictionary; nothing when the file is missing, cannot be read or holds no
  // dictionary.
  static std::optional<fnd::Dictionary> read(const std::string& path);

  // Moves an unreadable file out of the way. True when there was none (missing, readable, or a
  // folder, which is left alone) or it was moved, then with the name it went to in *aside;
  // false, the reason in *error, otherwise.
  static bool setAsideUnreadable(const std::string& path, std::string* error = nullptr, std::string* aside = nullptr);

  // Renames an unreadable file aside, then replaces the file atomically with the dictionary. A
  // link is written through only to the user's own plain file (FileManager::mayReplace); any
  // other is refused and left as it is, with its target.
  static bool write(const std::string& path, const fnd::Dictionary& dictionary, std::string* error = nullptr);

  static std::string unreadablePath(const std::string& path) { return fnd::FileManager::unreadablePath(path); }
};
