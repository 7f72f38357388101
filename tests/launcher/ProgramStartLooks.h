#pragma once

// What the tests of the real program's start look at from outside: its error output's lines, and
// whether a window shows on its display.
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace launchertest {

// The program's error output, a line an entry.
inline std::vector<std::string> linesOf(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether a window shows on `display` (mapped and viewable, as a person sees it).
inline bool aWindowShows(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  bool shows = false;
  if (!xcb_connection_has_error(connection)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      for (int i = 0; i < xcb_query_tree_children_length(tree) && !shows; ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        shows = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
      }
      std::free(tree);
    }
  }
  xcb_disconnect(connection);
  return shows;
}

}  // namespace launchertest
