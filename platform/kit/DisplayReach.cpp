#include "kit/DisplayReach.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kit {

namespace {
// The value after `option` among the arguments, or null.
const char* argumentAfter(int argc, char** argv, const char* option) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return argv[i + 1];
  return nullptr;
}
}  // namespace

std::string whyNoDisplay(int argc, char** argv) {
  const char* platform = argumentAfter(argc, argv, "-platform");
  if (!platform) platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return {};
  const char* display = argumentAfter(argc, argv, "-display");
  if (!display) display = std::getenv("DISPLAY");
  if (!display || !*display) return "no display could be opened: DISPLAY is not set";
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (failed) return std::string("no display could be opened at DISPLAY=") + display;
  return {};
}

}  // namespace kit
