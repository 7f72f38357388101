// The next save's sweep of a save folder: the working files of runs that ended before placing
// their pictures, judged from their bytes within one bound, put on their names, kept visible,
// left for the next sweep to judge, or (cut short) removed.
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

namespace {

// Whether `name` in the folder held is the very file judged (`judged`, read through its
// descriptor), still this user's.
bool holdsJudged(int folderFd, const std::string& name, const struct stat& judged) {
  struct stat now {};
  return ::fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(now, judged) &&
         now.st_uid == ::geteuid();
}

// A placing moves what a name holds at that moment, which in a folder another account can write
// in may no longer be the file judged: only the file judged is vouched for. Another one goes back
// under the name it was found under (never over a file there), and the placing says what
// happened and where that file is now.
void vouchOnlyForTheJudged(int folderFd, const std::string& folder, const std::string& foundName,
                           const struct stat& judged, Placing& placing) {
  const std::string at = std::filesystem::path(placing.placed).filename().string();
  if (holdsJudged(folderFd, at, judged)) return;
  placing.replaced = true;
  placing.keptAside = false;
  placing.incomplete = false;
  if (at != foundName && placeWithoutReplacing(folderFd, at.c_str(), folderFd, foundName.c_str()))
    placing.placed = inFolder(folder, foundName);
}

}  // namespace

int removeAbandonedSiblings(const std::string& folder, const FreeNames& names, const CheckBudget::Limits& bound) {
  int removed = 0;
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  // One bound for the whole sweep: whatever the folder holds under our names, the save waits no
  // longer than this; a file not judged within it is left for the next sweep, never placed.
  CheckBudget budget(bound);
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
      // Judged through the descriptor held: only that file is placed, kept or removed below.
      const bool marked = ourSiblingName(name, true);
      const Wholeness verdict = judgeImageBytes(fd, budget);
      const std::string found = inFolder(folder, name);
      const std::string target = inFolder(folder, targetOfPart(name));
      Placing placing{found, found, false};
      if (verdict == Wholeness::NotJudged) {
        // Not judged within the bound (a loaded machine, a folder of many large pictures): whole
        // or cut, nobody knows. Left as it is under its working name, for the next save's sweep.
        placing.notChecked = true;
      } else if (verdict == Wholeness::NotWhole && !marked) {
        // Never marked whole, its bytes cut short: a run killed in the middle of a picture.
        if (holdsJudged(folderFd, name, held) && ::unlinkat(folderFd, name.c_str(), 0) == 0) ++removed;
        ::close(fd);
        continue;
      } else if (verdict == Wholeness::Whole && marked) {
        // Marked whole by a run that ended before placing it, its bytes whole: a picture, which
        // takes its name (else the next free one, else a visible one of its own).
        placeNewFileAt(folderFd, name, target, FreeNames{names.next, {}}, &placing);
      } else if (verdict == Wholeness::Whole) {
        // Its bytes whole, never marked so (its writer ended in its flush, or an ending that gave
        // up said where its bytes are): whole, yet not known to have reached the disk before a
        // power cut could have taken part of them. Kept beside under a visible name of its own,
        // never a picture's.
        keepAsideAt(folderFd, name, target, &placing);
      } else {
        // Marked whole, its bytes not: a disk that lost writes. Kept under a visible name that
        // says it may be incomplete; refused one, it stays under its hidden one, which is said.
        if (!placeNewFileAt(folderFd, name, incompleteName(target), FreeNames{}, &placing) && placing.placed.empty())
          placing.placed = found;
        placing.keptAside = false;
        placing.incomplete = true;
      }
      if (!placing.notChecked) vouchOnlyForTheJudged(folderFd, folder, name, held, placing);
      if (names.placed) {
        placing.wanted = found;
        placing.found = true;
        names.placed(placing);
      }
    }
    ::close(fd);
  }
  ::close(folderFd);
  return removed;
}

}  // namespace imageio
