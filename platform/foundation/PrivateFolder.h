#pragma once

#include <cstdio>
#include <string>

namespace fnd {

// Folders only this user can enter, and the working files made in them. A folder that other
// accounts can write to (a team folder, a temporary folder all users share) lets them place a
// link or a file under a name the program is about to use; inside a folder of the user's with
// no rights for anyone else, no one but the user can place anything.
class PrivateFolder {
 public:
  // Whether `folder` is a real folder (the last name no link) that this user owns and that
  // grants no rights to the group or to others (mode 0700 or less).
  static bool isPrivate(const std::string& folder);
  // Whether no one but this user can make or replace names in `folder` ("" is the current
  // folder): the user's own folder, others with no right to write, and its group only when
  // that group holds no other account.
  static bool onlyUserWrites(const std::string& folder);

  // Creates the working file `path` new: never through a link, never over or into an existing
  // file, with mode 0600, and only inside a private folder (checked on the folder actually
  // opened, so a folder swapped for another's in between is refused). The descriptor, or -1 with
  // errno (EEXIST: the name is taken; EACCES: the folder is not private).
  static int createFile(const std::string& path);
  // Removes the working file `path` that createFile() made and `fd` still holds, through its
  // folder (the program's own through the descriptor held from its making): only while that name
  // still holds the same file, never what took its name since.
  static bool removeMade(const std::string& path, int fd);
  // The same as a stream opened "w+b"; null with errno.
  static std::FILE* openFile(const std::string& path);

  // This user's folder inside `base` for what the program keeps there between sessions, named
  // after the user so that several users can share `base`; made (0700) when missing. "" with
  // errno when it cannot be made, or when what holds its name is not a private folder of the
  // user's (a link, another account's folder, one others can enter), which is left as it is.
  static std::string keptIn(const std::string& base);
  // What stands under the name keptIn(base) uses when it is not a private folder of the user's,
  // in the user's words: a link, something not a folder, another account's folder, a folder
  // others can enter. "" when the name is free or the user's own folder.
  static std::string whyNotKeptIn(const std::string& base);
  // The name keptIn() uses inside `base`.
  static std::string keptName(const std::string& base);
  // The user's own folder for what is kept between sessions when keptIn() finds none: inside the
  // user's cache folder ($XDG_CACHE_HOME, else ~/.cache), made (0700) when missing. "" with errno
  // when it cannot be made or is not a private folder of the user's.
  static std::string keptInOwnPlace();

  // Whether `path` may be read as the user's own file of a folder no one else can write to: a
  // regular file (not a link) of this user's, in a folder of the user's that grants no one else
  // the right to write.
  static bool isOwnInOwnFolder(const std::string& path);
};

}  // namespace fnd
