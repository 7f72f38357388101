#pragma once

#include <filesystem>

namespace testenv {

// A folder that behaves, for the program inside this test process, as one on a file system like
// NFS, SMB or most FUSE ones: renameat2() with any flag answers EINVAL, link() and linkat()
// answer EPERM, a file without a name (O_TMPFILE) EOPNOTSUPP, and a file removed while this
// process holds it open stays under a hidden name (".nfs…") until it is closed, as those kernels
// and an NFS client do. Every other call, and every call about another folder, goes to the system
// as it is. One at a time.
class FlaglessFileSystem {
 public:
  explicit FlaglessFileSystem(const std::filesystem::path& folder);
  ~FlaglessFileSystem();
  FlaglessFileSystem(const FlaglessFileSystem&) = delete;
  FlaglessFileSystem& operator=(const FlaglessFileSystem&) = delete;
  // How many calls were answered as such a file system answers them.
  static int refusedCalls();
};

}  // namespace testenv
