#pragma once

// A saved picture read by a program nobody here wrote: ImageMagick's identify, installed with the
// tests' tools (scripts/install-deps).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace launchertest {

// The picture's width and height as identify reads them, when it reads the whole file without a
// warning (a file cut short warns); nothing otherwise. A tag identify's TIFF library does not know
// (the strip writer's) is no fault of the picture.
inline std::optional<std::pair<long, long>> identifiedSize(const std::filesystem::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE* out = ::popen(("identify -regard-warnings -format 'size %w %h\\n' " + quoted + " 2>&1").c_str(), "r");
  if (!out) return std::nullopt;
  std::optional<std::pair<long, long>> size;
  bool fault = false;
  char line[4096];
  while (std::fgets(line, sizeof line, out)) {
    long width = 0, height = 0;
    if (std::sscanf(line, "size %ld %ld", &width, &height) == 2)
      size = std::make_pair(width, height);
    else if (!std::strstr(line, "Unknown field with tag"))
      fault = true;
  }
  ::pclose(out);
  return fault ? std::nullopt : size;
}

inline bool independentlyWhole(const std::filesystem::path& path) { return identifiedSize(path).has_value(); }

}  // namespace launchertest
