#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace testenv {

// What a settings file's link may lead to, each made inside a test folder: a private device
// node and a file of another owner only when the test runs as root (std::nullopt otherwise).
enum class LinkTarget { Device, Fifo, Socket, Folder, OtherOwnersFile, Nothing, OwnDocument };

inline const char* nameOf(LinkTarget t) {
  switch (t) {
    case LinkTarget::Device: return "device";
    case LinkTarget::Fifo: return "FIFO";
    case LinkTarget::Socket: return "socket";
    case LinkTarget::Folder: return "folder";
    case LinkTarget::OtherOwnersFile: return "another owner's file";
    case LinkTarget::Nothing: return "nothing";
    case LinkTarget::OwnDocument: return "the user's document";
  }
  return "?";
}

inline constexpr LinkTarget kLinkTargets[] = {LinkTarget::Device, LinkTarget::Fifo, LinkTarget::Socket,
                                              LinkTarget::Folder, LinkTarget::OtherOwnersFile, LinkTarget::Nothing,
                                              LinkTarget::OwnDocument};

// All that a write through a link could change of its target: kind, rights, owner, device
// number, and the bytes of a file or the names in a folder.
inline std::string fingerprintOf(const std::filesystem::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return "missing";
  std::string print = std::to_string(st.st_mode) + "/" + std::to_string(st.st_uid) + "/" +
                      std::to_string(st.st_rdev) + "/" + std::to_string(st.st_size) + ":";
  if (S_ISREG(st.st_mode)) {
    std::ifstream in(p, std::ios::binary);
    print.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (S_ISDIR(st.st_mode)) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(p)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) print += n + ";";
  }
  return print;
}

// Makes the target `t` at `path` (whose folder exists) holding `text` where it holds any;
// false when this account cannot make it.
inline bool makeLinkTarget(LinkTarget t, const std::filesystem::path& path, const std::string& text) {
  const bool root = ::geteuid() == 0;
  switch (t) {
    case LinkTarget::Device:
      // The memory device "null", private to the test folder.
      return root && ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case LinkTarget::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
    case LinkTarget::Socket: return ::mknod(path.c_str(), S_IFSOCK | 0600, 0) == 0;
    case LinkTarget::Folder: {
      std::error_code ec;
      return std::filesystem::create_directories(path / "inside", ec);
    }
    case LinkTarget::OtherOwnersFile:
      if (!root) return false;
      std::ofstream(path, std::ios::binary) << text;
      return ::chown(path.c_str(), 65534, 65534) == 0 && ::chmod(path.c_str(), 0644) == 0;
    case LinkTarget::Nothing: return true;
    case LinkTarget::OwnDocument:
      std::ofstream(path, std::ios::binary) << text;
      return true;
  }
  return false;
}

}  // namespace testenv
