#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

class SaveModuleCore;

// Whether the saving of pictures still moves: rows received or encoded, bytes written into a
// partial file, a file made, placed or removed, a picture finished, or a flush to the disk going
// on (a slow disk's flush is work, for flushBound() after the last sign of any other work: a
// file system that stops answering holds a flush for ever). Each watch compares with what it saw
// at its own last look; when the work last moved is one record for every watch of the process, so
// that a wait begun after another gave up on a held flush (its picture put on its name) does not
// give that flush a bound of its own again. It reads counters only, never the file system, and
// takes no lock a writer holds while it writes: it answers at once, however the disk is. Any
// thread; the save module outlives the watch.
class Zorvik_SaveWorkWatch {
 public:
  explicit Zorvik_SaveWorkWatch(const SaveModuleCore& save);
  // True when the work moved since the last look (or the watch's making), or a flush goes on
  // and the work last moved less than flushBound() ago.
  bool moved();
  // A flush is under way and nothing else has moved for flushBound() (as of the last look): a
  // file system that stopped answering. An ordinary wait gives up at once then, and puts the
  // pictures written whole in place (imageio::placeWrittenFiles) rather than call them lost.
  bool flushStuck() const;
  // Nothing of the save has moved for flushBound() (as of the last look), a flush under way or
  // not: a write held as long (a file system that stopped answering holds a write as it holds a
  // flush). Counted from the work's last move, for every wait alike: a wait begun after another
  // gave up does not give the held work a bound of its own again.
  bool stalled() const;

  // How a wait on the save ended: what it waited for came, or nothing of the save moved for
  // flushBound() (a flush or a write held: a file system that stopped answering).
  enum class Wait { Done, Stalled };
  // The one wait on the save: asks `done`, then looks at the work, then runs `waitOnce` (the
  // caller's own pause: a turn of the loop, or the driver's wait for its workers), until `done`
  // answers true or the work stalled (stalled(), flushStuck() alike). Never bounded by the
  // save's length, only by its standing still.
  Wait waitWhileSaveMoves(const std::function<bool()>& done, const std::function<void()>& waitOnce);

  // How long a flush under way counts as work with nothing else moving: kFlushBound, or the
  // whole seconds of TRIVOLAN_FLUSH_BOUND_SECONDS (the tests' shorter one), as the last watch
  // made read it.
  static constexpr std::chrono::minutes kFlushBound{5};
  static std::chrono::steady_clock::duration flushBound();
  // A wait that found the flush stuck has put the pictures written whole on their names for
  // their writers: that placing is the ending's, not the save's, and does not count as a move
  // (the held flush is not given a new bound by it). Nothing changes when the save moved within
  // the bound.
  static void placedForTheWriters(const SaveModuleCore& save);

 private:
  std::uint64_t mark() const;
  static std::uint64_t markOf(const SaveModuleCore& save);
  static std::atomic<std::chrono::steady_clock::rep>& boundRecord();
  static std::chrono::steady_clock::duration readFlushBound();
  // Notes the work's mark in the process's record (a change is a move now); when it last moved.
  static std::chrono::steady_clock::time_point lastMoveWith(std::uint64_t mark, std::chrono::steady_clock::time_point at);

  const SaveModuleCore& mSave;
  std::uint64_t mSeen;
};
