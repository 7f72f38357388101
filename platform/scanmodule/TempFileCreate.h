#pragma once

// Step 5 of a scan: the temporary files a page is handed over in, and the data source's own.

#include "scanmodule/FileCreate.h"

namespace velmor {

// Temporary file names, and bitmaps saved as TIFF files.
class TempFileCreate final : public Velmor_FileCreate {
 public:
  void SetTemporaryPath(const std::string& folder) override { folder_ = folder; }
  std::string GetTemporaryFileName() override;
  std::string SaveBitmapTemporary(Velmor_BITMAP& bitmap) override;

  // A working file made new (mode 0600, never through a link, never over another file) in the
  // folder: the program's own folder through the descriptor held from its making, any other only
  // when it is a private folder of the user's (made when missing), opened once and never by name
  // again. Written as `name` + ".part" and renamed to `name` within that folder by finish().
  struct WorkingFile {
    int folderFd = -1;
    int fd = -1;         // the file, open for reading and writing
    std::string name;    // its final name in the folder
    std::string path;    // the folder's path joined with the final name, for messages
    std::string part() const { return name + ".part"; }
  };
  // False with errno (EACCES: not a private folder; ENOENT: gone) and nothing made.
  bool makeWorkingFile(const char* suffix, WorkingFile* file) const;
  // Renames the written part to its final name, in the folder it was made in. False with errno.
  static bool finish(const WorkingFile& file);
  // Removes the part (or, once finished, the file) through its folder, while the name still holds
  // the file made, and closes both descriptors.
  static void abandon(WorkingFile& file, bool finished = false);

 private:
  std::string folder_;
};

}  // namespace velmor
