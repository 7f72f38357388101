#pragma once

#include <chrono>
#include <cstdint>

namespace imageio {

// How much a check of files another hand may have written may do before it gives up: bytes read,
// directory entries (and the strips or tiles they name), directories, and time. One budget is
// shared by every file of one check (a sweep of a folder), so the check as a whole ends within
// it, whatever the files hold. Spent, a file is "not judged" rather than judged either way.
class CheckBudget {
 public:
  struct Limits {
    std::uint64_t bytes;
    std::uint64_t entries;
    std::uint64_t directories;
    std::chrono::milliseconds time;
  };
  // A sweep before a save: well above what a folder of the program's own pictures needs (a
  // whole JPEG is read through, a TIFF only its directories), and short enough not to hold a
  // save the user is waiting for.
  static constexpr Limits kSweep{std::uint64_t(1) << 30, std::uint64_t(1) << 20, std::uint64_t(1) << 16,
                                 std::chrono::milliseconds(5000)};

  explicit CheckBudget(const Limits& limits = kSweep);

  // Each takes what is asked from what is left; false (and spent from then on) when it would
  // pass the bound, or the time is up.
  bool takeBytes(std::uint64_t n);
  bool takeEntries(std::uint64_t n);
  bool takeDirectory();
  // Whether time is left; looked at between blocks of work.
  bool inTime();
  // Whether a file of this many bytes could still be read through.
  bool couldRead(std::uint64_t n) const { return !spent_ && n <= limits_.bytes - bytes_; }
  bool spent() const { return spent_; }

 private:
  bool take(std::uint64_t& used, std::uint64_t limit, std::uint64_t n);

  Limits limits_;
  std::chrono::steady_clock::time_point deadline_;
  std::uint64_t bytes_ = 0;
  std::uint64_t entries_ = 0;
  std::uint64_t directories_ = 0;
  bool spent_ = false;
};

}  // namespace imageio
