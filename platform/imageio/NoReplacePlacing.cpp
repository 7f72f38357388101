#include "imageio/NoReplacePlacing.h"

#include "foundation/NoReplaceRename.h"
#include "foundation/FileCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <utility>

namespace imageio {

namespace {

// Between a name and the serial, in a temporary sibling's name and in a kept-aside one.
constexpr const char* kSerialMark = ".trivolan-";
constexpr const char* kSiblingSuffix = ".part";
// A temporary sibling written whole (see AtomicFile.cpp).
constexpr const char* kWholeSiblingSuffix = ".whole";
// Names asked of the caller before the file is kept aside: a rule that never ends stops here.
constexpr int kMostNames = 100000;

std::string folderOfName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string lastNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The serial of a temporary sibling's name (".<name>.trivolan-<serial>.part"), or a fresh one.
std::string serialFor(const std::string& name, int attempt) {
  const std::size_t mark = name.rfind(kSerialMark);
  const auto endsWith = [&name](const char* text) {
    const std::size_t n = std::char_traits<char>::length(text);
    return name.size() > n && name.compare(name.size() - n, n, text) == 0;
  };
  const std::size_t suffix = endsWith(kSiblingSuffix) ? std::char_traits<char>::length(kSiblingSuffix)
                             : endsWith(kWholeSiblingSuffix) ? std::char_traits<char>::length(kWholeSiblingSuffix)
                                                             : 0;
  if (attempt == 0 && mark != std::string::npos && suffix > 0) {
    const std::size_t from = mark + std::char_traits<char>::length(kSerialMark);
    if (from < name.size() - suffix) return name.substr(from, name.size() - suffix - from);
  }
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  char serial[32];
  std::snprintf(serial, sizeof serial, "k%u-%08x", counter.fetch_add(1), unsigned(random()));
  return serial;
}

// placeWithoutReplacing of `fromName` onto the name of `to`, in the folder held, as a step of the
// picture's writing (fnd::WorkingFileSteps).
bool placeStep(int dirFd, const std::string& fromName, const std::string& to) {
  return fnd::FileCalls::made(fnd::FileCalls::Kind::Rename, to, [&] {
           return placeWithoutReplacing(dirFd, fromName.c_str(), dirFd, lastNameOf(to).c_str()) ? 0 : -1;
         }) == 0;
}

// "<folder>/<stem>.trivolan-<serial><extension>" of `to`: visible, and no temporary sibling's.
std::string keptAsideName(const std::string& to, const std::string& serial) {
  const std::string name = lastNameOf(to);
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  const std::size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : to.substr(0, slash + 1);
  return folder + stem + kSerialMark + serial + extension;
}

// The file kept beside `to` under a visible name of its own (keptAsideName); where even that is
// refused, left under its working name. Told to names.placed either way.
bool keepAside(int dirFd, const std::string& fromName, const std::string& to, const FreeNames& names,
               Placing* placing) {
  placing->keptAside = true;
  int why = placing->refused;
  for (int attempt = 0; attempt < 16 && placing->placed.empty(); ++attempt) {
    const std::string aside = keptAsideName(to, serialFor(fromName, attempt));
    if (placeStep(dirFd, fromName, aside))
      placing->placed = aside;
    else if (errno != EEXIST) {
      why = errno;
      break;
    }
  }
  if (placing->placed.empty()) {
    // Not even that: it stays whole where its bytes are, under its working name, which a later
    // save's sweep puts on a name; told with that place.
    const std::string folder = folderOfName(to);
    placing->placed = (folder == "/" ? folder : folder + "/") + fromName;
    if (names.placed) names.placed(*placing);
    errno = why != 0 ? why : EEXIST;
    return false;
  }
  if (names.placed) names.placed(*placing);
  return true;
}

}  // namespace

bool placeNewFileAt(int dirFd, const std::string& fromName, const std::string& to, const FreeNames& names,
                    Placing* placing) {
  *placing = Placing{to, std::string(), false};
  const std::string folder = folderOfName(to);
  std::string candidate = to;
  bool triedAgain = false;
  for (int asked = 0; asked < kMostNames && !candidate.empty();) {
    if (placeStep(dirFd, fromName, candidate)) {
      placing->placed = candidate;
      break;
    }
    if (errno != EEXIST) {
      // Refused for another cause than a taken name (no room for the name, a read-only folder):
      // a disk at the edge of full may take it a moment later, so once more; then kept aside.
      if (!triedAgain) {
        triedAgain = true;
        continue;
      }
      placing->refused = errno;
      break;
    }
    ++asked;
    candidate = names.next ? names.next(candidate) : std::string();
    // The caller's names are in the file's own folder, the one held.
    if (!candidate.empty() && folderOfName(candidate) != folder) candidate.clear();
  }
  // No name of the caller's: beside, under a visible name of its own, never removed.
  if (placing->placed.empty()) return keepAside(dirFd, fromName, to, names, placing);
  if (placing->placed != to && names.placed) names.placed(*placing);
  return true;
}

bool keepAsideAt(int dirFd, const std::string& fromName, const std::string& to, Placing* placing) {
  *placing = Placing{to, std::string(), false};
  return keepAside(dirFd, fromName, to, FreeNames{}, placing);
}

}  // namespace imageio
