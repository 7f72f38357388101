/*
 * Remembers for each path the dictionary last written and the bytes the file then had. A caller
 * asks holds before a write and reports to wrote or forget after it.
 */
#include "ui/model/SettingsWriteMemo.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "foundation/FileManager.h"

namespace {

// A settings file is a few kilobytes; anything much larger is not one this memo wrote.
constexpr std::uint64_t kLargestSettingsFile = std::uint64_t(4) << 20;

}  // namespace

bool Quirel_SettingsWriteMemo::holds(const std::string& path, const fnd::Dictionary& dictionary) const {
  const auto it = entries_.find(path);
  // Compared before the file is read, so a changed setting costs no disk access.
  if (it == entries_.end() || !(it->second.dictionary == dictionary)) return false;
  const std::optional<std::string> now = fnd::FileManager::readFile(path, nullptr, kLargestSettingsFile);
  return now && *now == it->second.bytes;
}

void Quirel_SettingsWriteMemo::wrote(const std::string& path, const fnd::Dictionary& dictionary) {
  std::optional<std::string> bytes = fnd::FileManager::readFile(path, nullptr, kLargestSettingsFile);
  // An older entry must not survive a write whose bytes are unknown.
  if (!bytes) {
    forget(path);
    return;
  }
  entries_[path] = Entry{dictionary, std::move(*bytes)};
}
