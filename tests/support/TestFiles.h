#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RunTempFolder.h"

namespace testenv {

// The files below `folder` but the program's own lock files (a working folder's owner file, the
// lock its making takes in the folder around it while the program runs): what a scan left there.
inline std::vector<std::string> scanFilesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const std::filesystem::directory_entry& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != fnd::RunTempFolder::kOwnerFile && name != ".trivolan-making")
      out.push_back(e.path().string());
  }
  return out;
}

// A file's whole content; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The names in a folder, sorted; none when it cannot be read.
inline std::vector<std::string> sortedNamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes bytes as the whole file (plainly, not atomically: a fixture), making missing folders.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// An empty folder at `dir`, made afresh; a folder an earlier test left unwritable is opened
// up first. Returns the folder's path.
inline std::string emptyFolderAt(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Runs `during` while the folder `dir` cannot be written: read-only, or (for the superuser, whom
// permissions do not stop) a plain file standing in its place. The folder is back afterwards.
inline void whileUnwritable(const std::filesystem::path& dir, const std::function<void()>& during) {
  namespace fs = std::filesystem;
  const bool root = ::geteuid() == 0;
  fs::path away = dir;
  away += ".away";
  if (root) {
    fs::rename(dir, away);
    std::ofstream(dir) << "in the way";
  } else {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  during();
  if (root) {
    fs::remove(dir);
    fs::rename(away, dir);
  } else {
    fs::permissions(dir, fs::perms::owner_all);
  }
}

// A small file system of its own at the folder `dir` (tmpfs with `options`, such as "size=16k"),
// gone with this object however the test ends. mounted() is false where the machine allows none.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& dir, const char* options, unsigned long flags = 0)
      : dir_(dir), mounted_(::mount("tmpfs", dir.c_str(), "tmpfs", flags, options) == 0) {}
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path dir_;
  bool mounted_;
};

// A read-only mount of a folder over itself, put at put(): what is looked up there from then on
// is read-only, as after a remount (one of the disk itself is refused while a file is open for
// writing). Gone with this object.
struct ReadOnlyOver {
  std::filesystem::path dir;
  bool mounted = false;
  void put(const std::filesystem::path& at) {
    dir = at;
    mounted = ::mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
              ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyOver() {
    if (!dir.empty()) ::umount2(dir.c_str(), MNT_DETACH);
  }
};

// Takes every free block of the disk holding `folder` with one file, "filler", in it: the disk is
// full afterwards. False when no such file could be made.
inline bool fillDisk(const std::filesystem::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  while (filler.write(block.data(), block.size()) && filler.flush()) {
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / "filler", ec);
}

}  // namespace testenv
