#include "imageio/CheckBudget.h"

namespace imageio {

CheckBudget::CheckBudget(const Limits& limits)
    : limits_(limits), deadline_(std::chrono::steady_clock::now() + limits.time) {}

bool CheckBudget::take(std::uint64_t& used, std::uint64_t limit, std::uint64_t n) {
  if (spent_ || n > limit - used || !inTime()) {
    spent_ = true;
    return false;
  }
  used += n;
  return true;
}

bool CheckBudget::takeBytes(std::uint64_t n) { return take(bytes_, limits_.bytes, n); }

bool CheckBudget::takeEntries(std::uint64_t n) { return take(entries_, limits_.entries, n); }

bool CheckBudget::takeDirectory() { return take(directories_, limits_.directories, 1); }

bool CheckBudget::inTime() {
  if (!spent_ && std::chrono::steady_clock::now() >= deadline_) spent_ = true;
  return !spent_;
}

}  // namespace imageio
