#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imageio/CheckBudget.h"
#include "imageio/FreeNames.h"

namespace imageio {

// Flushes a written file's bytes to the disk, by its open descriptor (or, with fd < 0, by its
// path): done before the file is renamed onto its name, so that after a power cut the name never
// holds an empty or short file. False with errno set when the disk refused. A working file of
// the program's own temporary folder (fnd::RunTempFolder) is not flushed, nor its folder.
bool syncFile(int fd, const std::string& path);
// What syncFile and renameInto did, in order, each with the path concerned: "written" (a file
// about to be flushed, all its bytes in), "flushing" (its flush begins), "file" (its bytes
// flushed), "whole" (a new file, flushed, under its whole name: the path is that name), "rename"
// (a file placed at its name) and "folder" (the folder holding that name).
// Tests watch it, and may hold the writer there; an empty function stops the watching.
using SyncWatcher = std::function<void(const char* step, const std::string& path)>;
void setSyncWatcher(SyncWatcher watcher);

// Renames from onto to only when nothing is at to (placeWithoutReplacing, NoReplacePlacing.h,
// whatever the file system offers); false with errno set (EEXIST when the name is taken)
// otherwise, from then left where it is.
bool renameOntoFreeName(const std::string& from, const std::string& to);
// Puts the new file `from`, flushed and whole, on its sibling name `to`, never over what is
// there: a name found taken goes to the next of `names`, and with none left the file is kept
// beside under a visible name of its own (placeNewFileAt, NoReplacePlacing.h); a file put
// elsewhere is told to names.placed. Then flushes the folder. Where it went in *placing; false
// with errno when it could be put nowhere (with placing->keptAside it is still at `from`, and
// must stay).
bool placeNewFile(const std::string& from, const std::string& to, const FreeNames& names, Placing* placing);
// Renames from onto to, replacing what is there, or with keepExisting as renameOntoFreeName; then
// flushes the folder holding `to`, so that the new name is on the disk too. The caller flushed
// the file first (syncFile).
bool renameInto(const std::string& from, const std::string& to, bool keepExisting);

// The name of a temporary sibling of `target` written by this program: "." + the target's name +
// ".trivolan-" + `serial` + ".part", in the target's folder.
std::string temporarySiblingName(const std::string& target, const std::string& serial);
// Creates the temporary sibling `path` (open `flags` with O_CREAT | O_EXCL, never through a link;
// mode 0600 inside the program's own temporary folder) and locks it for as long as its writer has it: the lock is what tells a live writer's file from an abandoned one.
// Answers the file's descriptor and puts the lock's own in *lockFd, which the writer gives back
// (releasePartialFile) once the file is renamed or removed; -1 with errno (EEXIST: the name is
// taken, pick another; ECANCELED: the program is ending, see endUnfinishedFiles). Made
// through a descriptor of its folder, which the program holds until then.
int createPartialFile(const std::string& path, int flags, int* lockFd);
// The partial file of `lockFd` is a new file (see placeNewFile): an ending that puts it on its
// name for its writer follows `names`, and never removes it once written whole.
void setPartialFileFreeNames(int lockFd, FreeNames names);
// The writer is done with the partial file of `lockFd` (placed on its name or removed): its lock
// and its folder's descriptor go.
void releasePartialFile(int lockFd);
// The writer gives up its partial file of `lockFd`: the file goes, through the folder held since
// its making and only while its name there still holds that file (never a file another account
// put under the name, nor one in a folder renamed meanwhile), then as releasePartialFile. A new
// file flushed whole (or one an ending kept aside) never goes: it stays under its working name
// (a later save's sweep puts it on a name), and where is told to its free names' `placed`, kept
// aside with `why` (an errno; EIO when 0) as the refusal, unless its placing told it already.
// False when it was kept so.
bool removePartialFile(int lockFd, int why = 0);
// For an ending that cannot wait for the writers any longer, through the folders held since their
// making: a partial file whose writer wrote it whole (its flush begun: see syncFile) is put on
// its name, never over a name taken meanwhile (a new file then goes by its free names, kept aside
// when none is left, and is told to their caller); every other one this process still writes is
// removed. New ones are refused for the rest of the process, and no writer places its file after
// this. Any thread; the file system is asked with no lock held that a writer may wait for (it
// may still block there: a caller that must end on time runs it within a bound). How many were
// removed.
int endUnfinishedFiles();
// For an ordinary end whose wait for the save gave up while a flush still goes on (a file system
// that stopped answering): every new file written whole (its flush begun) is put on its name for
// its writer, as endUnfinishedFiles does, with nothing removed and nothing refused after. A writer
// that comes back from its flush later finds its file placed and answers that placing as its own
// (never a failure, never a second placing, never a removal). How many were placed.
int placeWrittenFiles();
// Whether this process put a new file whole at `path` (named as when its working file was made):
// saved, wherever its folder was moved since. Or kept the one meant for `path` whole elsewhere,
// where no name could be had (told to its caller as kept aside): nothing of it is lost.
bool placedWhole(const std::string& path);
// The working name a new file takes once every byte is in and flushed: ".<name>.trivolan-
// <serial>.whole" for the temporary sibling `part`. What tells a later run's sweep, from the disk
// alone, that the file nobody holds is a whole picture (its bytes still checked: see
// removeAbandonedSiblings).
std::string wholeSiblingName(const std::string& part);
// Whether a flush of syncFile is going on now (a slow disk's, or one on a file system that no
// longer answers: how long it may count as work is the watcher's to bound).
bool flushUnderWay();
// A writer wrote `bytes` more into a file it is making: told by the writers themselves, so that
// an ending sees the writing go on without asking the file system. Any thread.
void noteBytesWritten(std::size_t bytes);
// A number that changes whenever this process makes a partial file, a writer writes into a file
// (noteBytesWritten), a flush begins, or a file is placed on its name or removed: how an ending
// sees that writing still goes on. Reads only counters: it never blocks, whatever the file
// system does. Any thread.
std::uint64_t unfinishedFilesProgress();
// How many partial files this process writes now (not those an ending placed for their writers).
std::size_t unfinishedFileCount();
// One of them: the name it is written for, where its bytes are now (its folder as made), and
// whether they are all in (its flush begun).
struct UnfinishedFile {
  std::string target;
  std::string where;
  bool whole = false;
};
// What an ending that gave up on them says: reads the registry only, never the file system.
std::vector<UnfinishedFile> unfinishedFiles();
// Removes from `folder` this program's temporary siblings that no writer holds any more (one
// killed between a write and its rename): never a live writer's, whatever process or machine it
// runs in, nor another program's file: only this user's plain files with no other link are taken.
// Each is judged from its bytes (WholeImageFile.h) through the descriptor the sweep opened, within
// one bound for the whole sweep (`bound`; CheckBudget::kSweep), and only that very file is placed,
// kept or removed. One written whole (under its whole name) is never removed: when its bytes show
// it whole it takes its name, else the next of `names`, else a visible name of its own; when they
// do not, it is kept under a visible name that says it may be incomplete (incomplete set). One
// never marked whole whose bytes show it whole is kept beside under a visible name of its own
// (keptAside set), never a picture's. One whose bytes could not be judged within the bound, under
// either name, is left as it is for the next sweep (notChecked set). A name found holding another
// file than the one judged once placed is put back and not vouched for (replaced set). Each of
// these is told to names.placed (found set). Answers how many went.
int removeAbandonedSiblings(const std::string& folder, const FreeNames& names = {},
                            const CheckBudget::Limits& bound = CheckBudget::kSweep);

// A file written under a temporary name in the target's folder and renamed over the target
// only when complete, so a failed or interrupted write never leaves half a file behind.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();  // removes the temporary file unless committed or written whole (removePartialFile)
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file; false (with errorMessage()) when it cannot be made.
  bool open();
  int fd() const { return fd_; }
  const std::string& tempPath() const { return temp_; }
  // The descriptor now belongs to someone else, who closes it.
  void releaseFd() { fd_ = -1; }
  // Flushes the file to the disk, closes the descriptor if still ours and renames the file onto
  // the target (renameInto).
  bool commit();
  // The same for a new file, which never replaces what is at the target: a name found taken goes
  // to the next of the free names (setFreeNames; none given: none), and with none left the file
  // is kept aside (see placeNewFile), as is one whose name the folder refuses twice; where even
  // that is refused, it is kept at its working name (placedPath, keptAside), told as a placing.
  // False when it was not written whole; once written whole it is never removed.
  bool commitNew();
  // The file is a new one: the names a taken target sends it to, which an ending that places it
  // for its writer follows too. Before open or after.
  void setFreeNames(FreeNames names);
  // Where the committed file is: the target, another free name, or where it was kept aside.
  const std::string& placedPath() const { return placed_; }
  // The last commitNew did not find its target free.
  bool nameTaken() const { return nameTaken_; }
  // The last commitNew found no free name, or the folder refused the names: the file is kept
  // aside (placedPath: a visible name of its own, or its hidden working name).
  bool keptAside() const { return keptAside_; }
  const std::string& errorMessage() const { return error_; }

 private:
  std::string target_;
  std::string temp_;
  std::string error_;
  // Closes the descriptor if still ours and renames the file onto the target.
  bool place(bool keepExisting);
  int fd_ = -1;
  int lockFd_ = -1;
  bool committed_ = false;
  bool nameTaken_ = false;
  bool keptAside_ = false;
  bool newFile_ = false;
  // The errno of the last failure, the cause told when a file written whole is kept.
  int failedWith_ = 0;
  FreeNames names_;
  std::string placed_;
};

}  // namespace imageio
