#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// What the program keeps between sessions (the preview): in the user's own folder named after
// the user ("trivolan-kept-<uid>", 0700) inside the temporary folder, or inside the user's cache
// folder when the temporary folder is one in which another account can rename entries, or when
// that name there is taken. Each folder is weighed as it is held open, and the files are made,
// written and read relative to it: never through a name another account can replace.
class KeptFolder {
 public:
  // Where a file was kept, or why it was not kept where it was asked for.
  struct Kept {
    bool written = false;
    std::string folder;     // the kept folder it went to ("" when written is false)
    std::string notThere;   // the kept folder it could not go to ("" when it went there)
    std::string why;        // why not, in the user's words ("" when it went there)
    std::string advice;     // what would let it go there again, as one sentence ("" when it went there)
  };

  // Writes `bytes` as `name` (0600, atomically) in the kept folder of `base` (the base made when
  // missing), else, whatever kept it from there (its name taken, a full disk, no right to write),
  // in the cache's. A kept folder made for a write that failed is removed again.
  static Kept write(const std::string& base, const std::string& name, std::string_view bytes);
  // The newest file `name` of those kept in the kept folder of `base` and in the cache's (and, from
  // an earlier version, in `base` itself when it is the user's alone), whole; nothing when there
  // is none, or none under `maxBytes`.
  static std::optional<std::string> read(const std::string& base, const std::string& name, std::uint64_t maxBytes);
  // The same over the kept folders of several bases (the run's folder and its one fallback) and the
  // cache's: the newest wins.
  static std::optional<std::string> read(const std::vector<std::string>& bases, const std::string& name,
                                         std::uint64_t maxBytes);
  // What the last write() did, for the one who tells the user: handed out once.
  static Kept takeLastWritten();
  // The user's cache folder for what is kept ($XDG_CACHE_HOME/trivolan, else ~/.cache/trivolan).
  static std::string cacheBase();
};

}  // namespace fnd
