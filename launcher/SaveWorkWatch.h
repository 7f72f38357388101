#pragma once

#include <cstdint>

class SaveModuleCore;

// Whether the saving of pictures still moves: rows received or encoded, bytes written into a
// partial file, a file made, placed or removed, a picture finished, or a flush to the disk going
// on (a slow disk's flush is work, however long it takes). Each watch compares with what it saw
// at its own last look. Any thread; the save module outlives the watch.
class Zorvik_SaveWorkWatch {
 public:
  explicit Zorvik_SaveWorkWatch(const SaveModuleCore& save);
  // True when the work moved since the last look (or the watch's making), or a flush goes on.
  bool moved();

 private:
  std::uint64_t mark() const;

  const SaveModuleCore& mSave;
  std::uint64_t mSeen;
};
