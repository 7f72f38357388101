#pragma once

#include <map>
#include <string>

#include "foundation/Value.h"

// What this session last wrote to each settings file, so that writing the same dictionary again
// to a file that still holds what was written can be skipped. The settings are saved after every
// scan and most scans change none of them, while each write writes a new file beside the old one,
// syncs it to the disk and renames it, on the main thread; reading a few kilobytes back to see
// that nobody changed the file since costs a small part of that.
class Quirel_SettingsWriteMemo {
 public:
  // Whether the file at `path` holds `dictionary` as this memo's last write left it.
  bool holds(const std::string& path, const fnd::Dictionary& dictionary) const;
  // The file at `path` was just written with `dictionary`.
  void wrote(const std::string& path, const fnd::Dictionary& dictionary);
  // Nothing is known of the file at `path` (a write failed).
  void forget(const std::string& path) { entries_.erase(path); }

 private:
  struct Entry {
    fnd::Dictionary dictionary;
    std::string bytes;  // the file as the write left it
  };
  std::map<std::string, Entry> entries_;
};
