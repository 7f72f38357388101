#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// File-system helpers that work on full paths only. Nothing here ever changes the process's
// current folder, so a worker thread can never pull the ground from under another one.
// Functions that can fail answer false (or nothing) and put a reason in *error when given.
class FileManager {
 public:
  static bool exists(const std::string& path);
  static bool isFolder(const std::string& path);
  static bool isReadable(const std::string& path);
  static bool isWritable(const std::string& path);

  // A folder that the user sees as one item: its name ends in a package extension (".app",
  // ".bundle", ".framework", ".plugin", ".kext", ".pkg", ".mpkg"), compared without case.
  static bool isPackage(const std::string& path);
  // A folder the user can open and save into: a folder that is not a package.
  static bool isFolderNotPackage(const std::string& path);

  // Creates the folder, and its missing parents when `intermediates` is set. Owners are never
  // changed. `ownerOnly` gives every folder made here the rights 0700 (per-user folders);
  // otherwise 0777 less the process's umask. An existing folder is success only with
  // `intermediates` (as on the original platform); its rights are left alone.
  static bool createFolder(const std::string& path, bool intermediates, bool ownerOnly,
                           std::string* error = nullptr);

  // Bytes available to an unprivileged user on the volume holding `path` (statvfs), or nothing
  // when the volume cannot be read.
  static std::optional<std::uint64_t> freeSpace(const std::string& path);
  // Tests replace the statvfs query; an empty function restores it.
  using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const std::string& path)>;
  static void setFreeSpaceSource(FreeSpaceSource source);

  // Moves a file or folder; the destination must not exist. Works across volumes.
  static bool move(const std::string& from, const std::string& to, std::string* error = nullptr);
  // Copies a file or a folder with its contents; the destination must not exist and appears
  // whole or not at all.
  static bool copy(const std::string& from, const std::string& to, std::string* error = nullptr);
  // Removes a file, or a folder with everything in it. A missing item is a failure.
  static bool remove(const std::string& path, std::string* error = nullptr);
  // Keeps a settings file that cannot be read by renaming it beside itself, a link as the link
  // itself; never by a copy, and never over a file kept earlier: the first goes to
  // "<path>.unreadable", each later one to the next number ("<path>.unreadable-2", "-3"...)
  // after the highest there. The oldest file set aside (the lowest number that holds a plain file
  // of the user's, whatever that number is) is always kept, and with it the newest: beyond
  // kUnreadableKept, the oldest after it are removed, and removedWhenSetAside() names them.
  // Anything else under those names (a link, a folder, a FIFO) is passed over, neither counted
  // nor removed: a link set aside stays, its target untouched. The name it went to in *aside.
  // Refused for a link that mayReplace() refuses, which is left as it is.
  static constexpr int kUnreadableKept = 5;
  static std::string unreadablePath(const std::string& path, long number = 1) {
    return number <= 1 ? path + ".unreadable" : path + ".unreadable-" + std::to_string(number);
  }
  static bool keepUnreadable(const std::string& path, std::string* error = nullptr, std::string* aside = nullptr);
  // The earlier files set aside that keeping a file as `aside` removed (their paths, oldest
  // first), handed out once; none when nothing went.
  static std::vector<std::string> removedWhenSetAside(const std::string& aside);
  // Whether a write of `path` may replace what is there: nothing, a plain file or a folder (which
  // the write itself refuses), or a link that this user made, in a folder no one else can write
  // to, to a regular file that this user owns. A FIFO, a socket or a device in the file's place is
  // left as it is, and so is any other link (another account's, one in a shared folder, one to a
  // device, a FIFO, a socket, a folder, a file of another owner, nothing): refused, with the
  // reason in *error.
  static bool mayReplace(const std::string& path, std::string* error = nullptr);

  // Writes `bytes` to `path` atomically: a temporary file in the same folder is written,
  // flushed to disk and renamed over the target, so readers see the old file or the new one,
  // never half of either. Over what is there, and through a link, only as mayReplace() allows. A replaced file keeps its
  // rights; a new one gets 0666 less the umask.
  // Temporary files of earlier writes of the same file whose process is gone (killed before its
  // rename) are removed after the write.
  static bool writeAtomically(const std::string& path, std::string_view bytes,
                              std::string* error = nullptr);
  // Reads a whole regular file; nothing when it is missing or unreadable, is no regular file (a
  // FIFO or a device is refused without waiting for a writer), or holds more than `maxBytes`
  // (then refused before anything is read or allocated).
  static std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                             std::uint64_t maxBytes = UINT64_MAX);
  // Up to `length` bytes of a regular file from `offset` on (fewer at its end), and the file's
  // size in *fileSize: a header is read without the rest of a large file.
  static std::optional<std::string> readFileRange(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                                  std::uint64_t* fileSize = nullptr, std::string* error = nullptr);
  // Why no file can be made in `folder`, in the system's own words ("Read-only file system",
  // "Permission denied", "No space left on device", "No such file or directory"), or nothing
  // when a file made there takes its first block. The folder is held once and probed through
  // its descriptor (whyHeldFolderTakesNoFiles).
  static std::optional<std::string> whyFolderTakesNoFiles(const std::string& folder);
  // The name its probe's steps (WorkingFileSteps) are told, the probe's file having none.
  static constexpr const char* kProbeName = ".unnamed-probe";
  // The same for the folder open as `folderFd`, as an errno (0 when it takes files). The probe is
  // a file without a name made through the descriptor (a named one, removed at once, where the
  // file system has no such files); in a folder another account owns or can rename in
  // (AccountGroups::othersMayRenameIn) no file at all is made: its rights and its room answer.
  static int whyHeldFolderTakesNoFiles(int folderFd);
  // Renames `from` to `to` in the folder open as `folderFd` without replacing an entry already
  // there (0, else -1 and errno: EEXIST when `to` is taken). On a file system whose rename takes
  // no flags (NFS, SMB, most FUSE ones) the name is checked and then renamed: safe where only the
  // user makes names, as in a folder of the program's own.
  // The cause of a failure to make files as advice is given for it, by the end of the advice's key:
  // "MISSING", "TAKEN" (something else in a folder's place), "NAME_TOO_LONG", "FULL", "READ_ONLY", "NOT_WRITABLE", "UNSUPPORTED" (a file system
  // that cannot do what is needed: a rename's flag, a lock, a kind of file) or "OTHER".
  static const char* causeOf(int error);
  // The errno whose words (strerror) are `reason`, those causeOf() knows first; 0 for none.
  static int errorOf(const std::string& reason);
  static int renameWithoutReplacing(int folderFd, const std::string& from, const std::string& to);
};

}  // namespace fnd
