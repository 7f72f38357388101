#pragma once

#include <string>

namespace fnd {

// This program's own folder for temporary files, "trivolan-run-XXXXXX" under the temporary folder
// (Paths::tempDir), so that two programs running at once, or two users, never meet in each
// other's files. A file inside, locked for as long as the program runs, tells the others that
// the folder is in use: the lock goes with the process, however it ends.
class RunTempFolder {
 public:
  static constexpr const char* kPrefix = "trivolan-run-";
  static constexpr const char* kOwnerFile = ".owner";
  // What the owner file of a folder of ours says: the mark a sweep looks for before it removes
  // anything. Written by this user's program into a folder only this user can enter, so no other
  // account can place it, and a folder of the user's that merely took our name does not carry it.
  static constexpr const char* kOwnerMark = "trivolan run folder\n";
  // The reason given for a base folder in which another account can rename or replace entries
  // (one owned by another account than the user and the superuser, or, without the sticky bit,
  // one that others may write to, or a group holding another account): no working folder is
  // made there. Never an errno.
  static constexpr int kOthersCanRename = 0x10000;

  // The run's one folder (no trailing slash): the one choose() chose, else (before any choice, as
  // in a program without preferences) the one in the temporary folder; made on first use. The
  // program itself asks only once it has chosen, so that a run has one folder. "" when none can
  // be made, never the shared temporary folder itself: refusal() then says where and why, for
  // the scan to refuse at its start; the next call tries again.
  static std::string path();
  struct Refusal {
    std::string folder;  // where no folder of ours could be made
    int error = 0;       // the system's reason (errno); 0 while path() has not failed
    std::string instead; // the folder used in its place (takeNotUsedToTell); "" for none
  };
  static Refusal refusal();
  // Chooses the run's one folder once the preferences are known: made in `wanted` (the temporary
  // folder when empty) when it may hold one, else in the one fallback, fallbackFor(wanted); path()
  // answers it from then on, for the scan module and the save pipeline alike. Chosen again only
  // when `wanted` changes, or after remove(). A folder refused as it stands (whyNotIn), or that
  // takes no file now (read-only, full), is given up at once; otherwise the folder is made at its
  // first use (`make` false: not now, and "" is answered), and given up then when it cannot be
  // made there. Once the fallback took its place it stays for the run while it can hold the run's
  // folder; when it no longer can, that same use starts again from the chosen folder. When neither
  // can take the run's folder, each later use tries again, the chosen folder first.
  // Whenever the chosen folder is given up, kNotUsedNotification is posted (on the thread that
  // gave it up, until the user was told), and takeNotUsedToTell() says which folder and why.
  static std::string choose(const std::string& wanted, bool make = true);
  static constexpr const char* kNotUsedNotification = "RunTempFolderNotUsed";
  // "temp" in the settings folder, or the temporary folder when `wanted` is that one.
  static std::string fallbackFor(const std::string& wanted);
  // The base the run's working files go in: the folder chosen, or its fallback once it was given
  // up; "" before a choice, or when no folder could be had.
  static std::string chosenBase();
  // The folder chosen that the run does not use, why, and the folder used instead, handed out once
  // in the run: what the user is to be told, once (error 0 when it is used, or was handed out
  // already, even when it is given up again later).
  static Refusal takeNotUsedToTell();
  // The run's folder `folder` stopped taking files during the run for `error` (a full disk, a
  // quota, a read-only remount, the folder removed: isFolderCause): when it is the one made for
  // the folder chosen from the preferences, that folder is given up for the fallback as when that
  // is found at the first use (told the same way, once), and the run's folder there is answered,
  // for the work to go on in. "" when `folder` is a folder a request named (never given up), the
  // fallback itself, or when the fallback cannot take the run's folder either.
  static std::string giveUp(const std::string& folder, int error);
  // The fallback in use refused the run's folder `folder` there for `error`: that same use tries
  // the folder chosen again (for that use alone: the run stays in the fallback), then the
  // fallback made anew.
  // "" for any other folder, or when neither takes the run's folder.
  static std::string tryAgainAfter(const std::string& folder, int error);
  // When the run's folder `folder` lies in the folder chosen from the preferences and that one was
  // given up meanwhile (by any writer of the run): the run's folder in the fallback, for a writer
  // still holding the old one to follow. "" otherwise.
  static std::string movedTo(const std::string& folder);
  // The run's folder in the fallback for a writer of `folder` that giveUp() would send there, made
  // on first use, without giving `folder` up: for one piece of work larger than the room left in a
  // folder that still takes files. "" when `folder` may not be given up, or when the fallback takes
  // no file either.
  static std::string fallbackPathFor(const std::string& folder);
  // Whether giveUp() would send a writer of `folder` to the fallback: `folder` lies in the folder
  // chosen from the preferences (given up already or not), not in one a request named.
  static bool mayGiveUp(const std::string& folder);
  // Whether `error` is the folder's own cause: any refusal a call on a file meets there (ENOSPC,
  // EDQUOT, EROFS, EIO, EACCES, EPERM, ENOENT, an interruption past bearing, ...), none of the
  // program's own making.
  static bool isFolderCause(int error);
  // A refusal's reason as the user reads it: the system's words for an errno, ours for
  // kOthersCanRename.
  static std::string reasonText(int error);
  // What the user can do about the temporary folder `folder`, refused for `error`, before scanning
  // again, as one sentence: advice that fits the cause (a missing folder made again, a full disk
  // given room, the folder's own rights, a shorter path, a disk that can be written, a file system
  // that can hold the working files) and that needs nothing the program does not offer. TMPDIR is
  // named only for the folder the run reads it for (Paths::tempDir); any other folder is one the
  // user or a request chose, and another is chosen the same way.
  static std::string adviceText(int error, const std::string& folder);
  // The same for a reason as reasonText() words it (the system's words for an errno).
  static std::string adviceForReason(const std::string& reason, const std::string& folder);
  // What would let the folder `folder`, given up for `error`, be used at the next start, as one
  // sentence; TMPDIR named as above.
  static std::string nextStartAdviceText(int error, const std::string& folder);
  // Why no working folder may be made in `base` as it stands: kOthersCanRename for a folder in
  // which another account can rename entries, an errno when it cannot be opened as a folder, 0
  // when it may (whether it can be written is found by trying).
  static int whyNotIn(const std::string& base);
  // The same for the folder open as `baseFd`: what is weighed is the folder held, whatever its
  // name holds now.
  static int whyNotInHeld(int baseFd);
  // A new descriptor (O_CLOEXEC) of the folder `folder` names when it is one that path(),
  // pathIn() or privateFor() made and still holds: the folder itself, whatever has been renamed
  // or put under its name since. -1 (errno ENOENT) for any other folder.
  static int openHeld(const std::string& folder);
  // Whether `path` lies inside one of the folders path() and pathIn() made and still hold.
  static bool holds(const std::string& path);
  // This program's folder of the same kind inside `base` (a temporary folder the user chose, one
  // that other programs may share), made on first use after the folders of programs that are gone
  // were swept from `base`. Falls back to path() when it cannot be made in `base` (an empty,
  // missing or read-only one; "" when that fails too), and makes it again when it went or became
  // read-only since.
  static std::string pathIn(const std::string& base);
  // The private folder for a working folder someone named (a request's): `given` itself when it
  // is one that path() or pathIn() made, path() when it is empty, else this program's folder
  // made inside it. "" when none can be made there, refusal() then naming `given` and why: the
  // files never go to the named folder itself, nor elsewhere unasked.
  static std::string privateFor(const std::string& given);
  // The folder the user or a request gave for `path`, which lies in (or is) one of the folders
  // path(), pathIn() and privateFor() made: what a message about the folder names, rather than
  // a folder of the program's own that the user never made and that goes at its end. `path`
  // itself when it lies in none.
  static std::string givenFor(const std::string& path);
  // Removes every folder path() and pathIn() made, with all they hold (through the descriptors
  // held from their making: never what took their name since, nor what is mounted inside), and the lock their making
  // shares with the user's other programs unless one of them is making a folder now (the normal
  // end of the program). A later call makes a new one.
  static void remove();
  // Removes the folders of programs that are gone from Paths::tempDir() (or from `base`), never
  // one whose program still runs, and only folders that carry the mark a program of this user's
  // left in its owner file: a folder that merely has the name stays. Answers how many folders went. At a start (sweepAbandoned, or
  // `withMakingLock`), the base's making lock goes too when no program is at work there.
  static int sweepAbandoned();
  static int sweepAbandonedIn(const std::string& base, bool withMakingLock = false);
};

}  // namespace fnd
