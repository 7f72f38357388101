#pragma once

#include <cstddef>
#include <string>

#include "foundation/FileManager.h"
#include "foundation/Value.h"

// A settings file that holds one property-list array of entries ("Favorite.xml",
// "OutputSize.xml"). The dialogs that edit such a list read every element as it stands, so that
// elements they do not show (not dictionaries, or of a kind the dialog does not list) go back
// into the file unchanged; a file that cannot be read as an array is set aside as
// "<name>.unreadable" (or the next number) before it is replaced, never silently lost.
class Quirel_SettingsListFile {
 public:
  // The most elements of one file that the readers turn into records, menu items or list rows:
  // ten times what the dialogs add to a list, so that a damaged or hostile file costs bounded
  // work. Elements past it are carried as read and written back after the others. That many of
  // the largest entries (favourites with their crops, some 75 KB each) stay well within
  // fnd::PropertyList::kMaxFileBytes, so a file our writers make always reads again.
  static constexpr std::size_t kMaxEntries = 100;

  struct Contents {
    fnd::Array elements;      // the first kMaxEntries elements of the stored array, in file order
    fnd::Array beyond;        // the elements past them, as read
    bool unreadable = false;  // the file is there but is no property-list array
  };

  // A missing file gives no elements and is not unreadable.
  static Contents read(const std::string& path);

  // Replaces the file atomically with the elements. With `setAsideUnreadable` an existing file
  // is first renamed aside (FileManager::keepUnreadable: never copied, never over an earlier
  // one). False, with the reason in *error, when either step fails, or for a link FileManager::mayReplace refuses
  // (left as it is, with its target).
  static bool write(const std::string& path, const fnd::Array& elements, bool setAsideUnreadable,
                    std::string* error = nullptr);

  static std::string unreadablePath(const std::string& path) { return fnd::FileManager::unreadablePath(path); }
};
