// The next save's sweep of a save folder: the working files of runs that ended before placing
// their pictures, judged from their bytes within one bound, put on their names, kept visible, or
// (cut short) removed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "imageio/AtomicFile.h"
#include "imageio/CheckBudget.h"
#include "imageio/NoReplacePlacing.h"
#include "imageio/WholeImageFile.h"
#include "imageio/WorkingNames.h"

namespace imageio {

using namespace workingnames;

int removeAbandonedSiblings(const std::string& folder, const FreeNames& names) {
  int removed = 0;
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  // One bound for the whole sweep: whatever the folder holds under our names, the save waits no
  // longer than this; a file not judged within it is kept, never placed.
  CheckBudget budget;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!ourPartName(name)) continue;
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    // Only a plain file of this user's, its one name this one (a link another account made to a
    // file of the user's is no working file), that no writer holds, while still the same file.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() && held.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameEntry(held, named)) {
      // Marked whole by a run that ended before placing it: a picture, never removed. Its bytes
      // were flushed before the mark, yet a disk may still lose them: only a file whose bytes show
      // it whole takes its name (else the next free one, else a visible one of its own). A working
      // file never marked whose bytes show it whole (its writer ended in its flush, an ending
      // that gave up said where its bytes are) is kept too, as is a marked one whose bytes do
      // not, or whose bytes could not be judged within the sweep's bound: under a visible name
      // that says it may be incomplete. Its caller says where. Only a working file never marked,
      // its bytes found cut short, goes.
      const bool marked = ourSiblingName(name, true);
      const Wholeness verdict = judgeImageBytes(fd, budget);
      const bool whole = verdict == Wholeness::Whole;
      if (marked || verdict != Wholeness::NotWhole) {
        Placing placing;
        const std::string target = inFolder(folder, targetOfPart(name));
        bool placed;
        if (marked && whole) {
          placed = placeNewFileAt(folderFd, name, target, FreeNames{names.next, {}}, &placing);
        } else {
          placed = placeNewFileAt(folderFd, name, incompleteName(target), FreeNames{}, &placing);
          // Refused a visible name, it stays under its hidden one, which the message names.
          if (!placed && placing.placed.empty()) placing.placed = inFolder(folder, name);
          placing.keptAside = false;
          placing.incomplete = true;
        }
        if ((placed || placing.keptAside || placing.incomplete) && names.placed) {
          placing.wanted = inFolder(folder, name);
          placing.found = true;
          names.placed(placing);
        }
      } else if (::unlinkat(folderFd, name.c_str(), 0) == 0) {
        ++removed;
      }
    }
    ::close(fd);
  }
  ::close(folderFd);
  return removed;
}

}  // namespace imageio
