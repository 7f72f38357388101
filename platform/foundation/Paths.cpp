/*
 * Works out the program's folders afresh on each call: an environment variable is looked at first
 * where one applies, then the desktop's or the system's answer, then a fixed path. Nothing is
 * cached, so a changed variable shows at the next call. Only makePicturesDirIfDefault creates
 * anything; the other functions just answer a path, which may not exist.
 */
#include "foundation/Paths.h"

#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fnd {

namespace fs = std::filesystem;

namespace {
// A variable set to nothing counts as unset, so callers need only test for an empty string.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}
// Stops at one character so that the root "/" survives.
std::string withoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

std::string Paths::homeDir() {
  std::string home = env("HOME");
  if (!home.empty()) return withoutTrailingSlash(home);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string Paths::executableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

std::string Paths::resourceDir() {
  std::string dir = env("TRIVOLAN_RESOURCE_DIR");
  if (!dir.empty()) return withoutTrailingSlash(dir);
  std::error_code ec;
  fs::path here = executableDir();
  // From /opt/app/bin this looks in /opt/app/bin, /opt/app, /opt and /. The count ends the climb,
  // since the parent of the root is the root itself; the "." of a failed executableDir() has an
  // empty parent and ends it sooner.
  for (int up = 0; up < 4 && !here.empty(); ++up) {
    if (fs::is_directory(here / "resources", ec)) return (here / "resources").string();
    if (fs::is_directory(here / "share" / "trivolan", ec)) return (here / "share" / "trivolan").string();
    here = here.parent_path();
  }
  return "/usr/share/trivolan";
}

std::string Paths::configDir() {
  std::string base = env("XDG_CONFIG_HOME");
  if (base.empty()) base = homeDir() + "/.config";
  return withoutTrailingSlash(base) + "/trivolan";
}

std::string Paths::picturesDir() {
  std::string dir = env("TRIVOLAN_PICTURES_DIR");
  // Qt follows the desktop's user-dirs.dirs (a translated or moved folder) and falls back on
  // ~/Pictures.
  if (dir.empty()) dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
  if (dir.empty()) dir = homeDir() + "/Pictures";
  return withoutTrailingSlash(dir);
}

bool Paths::makePicturesDirIfDefault(const std::string& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  // Compared as text: "/home/u/./Pictures/" equals "/home/u/Pictures", but links are not resolved.
  // The trailing slash has to go first, because lexically_normal() keeps it and the paths would
  // then differ.
  const fs::path given = fs::path(withoutTrailingSlash(folder)).lexically_normal();
  const fs::path standard = fs::path(picturesDir()).lexically_normal();
  if (folder.empty() || given != standard) return false;
  fs::create_directories(given, ec);
  // Asks the disk rather than relying on the result of create_directories, which is also false
  // when the folder was already there.
  return fs::is_directory(given, ec);
}

std::string Paths::tempDir() {
  std::string dir = env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  return withoutTrailingSlash(dir);
}

}  // namespace fnd
