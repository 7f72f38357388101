#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A bus's address that names a local socket and nothing else: the one form of the desktop's
// accessibility bus the program takes from a value another program can write.
struct LocalBusAddress {
  // In the abstract namespace (`unix:abstract=`), else a path in the file system (`unix:path=`).
  bool abstract = false;
  // The socket's name, its escapes undone: a path, or the abstract name without its leading NUL.
  std::string name;
};

// The address `text` names, read strictly: one address alone (no list), the `unix` transport
// with `path=` (absolute) or `abstract=`, and at most a `guid=` beside it (32 hex digits); values
// written in the bus's own escaping (%XX, the other bytes from its safe set) and fitting a socket
// address. Anything else is none: other transports (a command to run, a launcher, a network
// address), other keys, a value that is not written as the bus writes it.
std::optional<LocalBusAddress> localBusAddress(std::string_view text);

// `text` for one line of plain text: printable ASCII as it is, a backslash doubled, a tab, a line
// break and a carriage return as \t, \n and \r, every other byte as \xHH. Longer than `longest`
// bytes, it is cut there and "..." follows.
std::string shownInALine(std::string_view text, std::size_t longest = 256);

}  // namespace kit
