/*
 * Reads the platform and display choices from the command line first and the environment second,
 * scanning afresh at each call and keeping nothing. The X11 questions are answered from the list
 * platformsNamed parses.
 */
#include "kit/ToolkitArguments.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kit {

const char* toolkitArgument(int argc, char** argv, const char* option) {
  // Stops one short of argc so that argv[i + 1] is a real value; an option given last counts as
  // absent.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return argv[i + 1];
  return nullptr;
}

const char* displayNamed(int argc, char** argv) {
  const char* display = toolkitArgument(argc, argv, "-display");
  return display ? display : std::getenv("DISPLAY");
}

namespace {
const char* platformList(int argc, char** argv) {
  const char* named = toolkitArgument(argc, argv, "-platform");
  return named ? named : std::getenv("QT_QPA_PLATFORM");
}
}  // namespace

std::vector<std::string> platformsNamed(int argc, char** argv) {
  std::vector<std::string> found;
  const char* list = platformList(argc, argv);
  if (!list) return found;
  std::string rest = list;
  for (std::size_t from = 0; from <= rest.size();) {
    // With "wayland;xcb:a=1" (15 characters), end is 7, then 15; from becomes 8, then 16, which
    // ends the loop.
    const std::size_t end = std::min(rest.find(';', from), rest.size());
    const std::string entry = rest.substr(from, end - from);
    const std::string name = entry.substr(0, entry.find(':'));
    // Empty entries, as from ";;" or ":a=1", are dropped, so front() is the first real name.
    if (!name.empty()) found.push_back(name);
    from = end + 1;
  }
  return found;
}

bool x11First(int argc, char** argv) {
  const std::vector<std::string> platforms = platformsNamed(argc, argv);
  return platforms.empty() || platforms.front() == "xcb";
}

bool x11Tried(int argc, char** argv) {
  const std::vector<std::string> platforms = platformsNamed(argc, argv);
  return platforms.empty() || std::find(platforms.begin(), platforms.end(), "xcb") != platforms.end();
}

std::string platformNaming(int argc, char** argv) {
  if (const char* named = toolkitArgument(argc, argv, "-platform")) return std::string("\"-platform ") + named + "\"";
  const char* variable = std::getenv("QT_QPA_PLATFORM");
  // A variable set but empty counts as naming nothing.
  return variable && *variable ? std::string("QT_QPA_PLATFORM=") + variable : std::string();
}

}  // namespace kit
