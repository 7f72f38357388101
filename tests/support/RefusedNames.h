#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/NoReplaceRename.h"

namespace testenv {

// A folder at the edge of full, or turned read-only: the program's rename that never replaces
// (or, on a file system without it, its link) refuses to put a file on a picture's name with
// `error`, `times` times (then as the system does; -1: for good). A kept-aside name (visible,
// with the program's serial in it) is refused too when `asideToo`. The rename of a working file
// to its whole working name is never refused: the picture's bytes are flushed by then. With a
// `folder`, only names in that folder are refused.
class RefusedNames {
 public:
  enum class Call { Rename, Link };
  RefusedNames(Call call, int error, int times, bool asideToo, const std::filesystem::path& folder = {})
      : error_(error), left_(times), asideToo_(asideToo) {
    struct stat st {};
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0) {
      folderDevice_ = st.st_dev;
      folderInode_ = st.st_ino;
      onlyThere_ = true;
    }
    fnd::NoReplaceCalls calls;
    if (call == Call::Rename) {
      calls.renameat2 = [this](int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
        if (refuses(toDir, to)) return -1;
        return ::renameat2(fromDir, from, toDir, to, flags);
      };
    } else {
      // A file system without the flag: the link is the call that places.
      calls.renameat2 = [](int, const char*, int, const char*, unsigned) {
        errno = EINVAL;
        return -1;
      };
      calls.linkat = [this](int fromDir, const char* from, int toDir, const char* to, int flags) {
        if (refuses(toDir, to)) return -1;
        return ::linkat(fromDir, from, toDir, to, flags);
      };
    }
    fnd::setNoReplaceCalls(std::move(calls));
  }
  ~RefusedNames() { fnd::setNoReplaceCalls({}); }
  RefusedNames(const RefusedNames&) = delete;
  RefusedNames& operator=(const RefusedNames&) = delete;
  // How many calls were refused.
  int refused() const { return refused_.load(); }

 private:
  bool refuses(int toDir, const char* to) {
    const std::string name = std::strrchr(to, '/') ? std::strrchr(to, '/') + 1 : to;
    if (name.empty() || name[0] == '.') return false;  // a working name
    if (onlyThere_) {
      struct stat st {};
      const std::string parent = std::filesystem::path(to).parent_path().string();
      const bool asked = to[0] == '/' || toDir == AT_FDCWD
                             ? ::stat(parent.empty() ? "." : parent.c_str(), &st) == 0
                             : (parent.empty() ? ::fstat(toDir, &st) : ::fstatat(toDir, parent.c_str(), &st, 0)) == 0;
      if (!asked || st.st_dev != folderDevice_ || st.st_ino != folderInode_) return false;
    }
    const bool aside = name.find(".trivolan-") != std::string::npos;
    if (aside ? !asideToo_ : left_.load() == 0) return false;
    if (!aside && left_.load() > 0) --left_;
    ++refused_;
    errno = error_;
    return true;
  }
  int error_;
  bool onlyThere_ = false;
  dev_t folderDevice_ = 0;
  ino_t folderInode_ = 0;
  std::atomic<int> left_;
  bool asideToo_;
  std::atomic<int> refused_{0};
};

}  // namespace testenv
