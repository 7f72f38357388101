/*
 * Reads the address of a local message bus strictly, and makes arbitrary text printable on one
 * line. The parser cuts the text after "unix:" into key=value pairs, unescapes each value and
 * gives up on the first thing it does not accept. A result needs exactly one path or abstract
 * name; a guid is checked but not returned.
 */
#include "kit/BusAddress.h"

#include <sys/un.h>

#include <cstdio>

namespace kit {

namespace {

int addressHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes the bus's address syntax lets a value carry addressValueUnescaped.
bool safeInValue(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
         c == '/' || c == '.' || c == '\\' || c == '*';
}

std::optional<std::string> addressValueUnescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%') {
      // Both digits must be there: "%2f" gives '/', while "%2" at the end of the value is refused.
      if (i + 2 >= value.size()) return std::nullopt;
      const int high = addressHexDigit(value[i + 1]), low = addressHexDigit(value[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (safeInValue(value[i])) {
      out += value[i];
    } else {
      // This also turns down a list of several addresses, since the ';' between them is not an
      // accepted byte.
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::optional<LocalBusAddress> localBusAddress(std::string_view text) {
  constexpr std::string_view kTransport = "unix:";
  if (text.substr(0, kTransport.size()) != kTransport) return std::nullopt;
  std::string_view rest = text.substr(kTransport.size());
  std::optional<LocalBusAddress> found;
  bool guid = false;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // A trailing comma leaves an empty pair: not the bus's writing either.
    if (comma != std::string_view::npos && rest.empty()) return std::nullopt;
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = pair.substr(0, equals);
    const std::optional<std::string> value = addressValueUnescaped(pair.substr(equals + 1));
    // An escaped "%00" would cut the name short wherever it is read as a C string.
    if (!value || value->empty() || value->find('\0') != std::string::npos) return std::nullopt;
    if (key == "path" || key == "abstract") {
      // A second path, or a path beside an abstract name, leaves it unclear which socket is meant.
      if (found) return std::nullopt;
      const bool abstract = key == "abstract";
      // The name, with the abstract namespace's leading NUL, must fit a socket's address.
      if (value->size() + (abstract ? 1 : 0) >= sizeof(sockaddr_un::sun_path)) return std::nullopt;
      // A relative path would depend on the process's working directory.
      if (!abstract && value->front() != '/') return std::nullopt;
      found = LocalBusAddress{abstract, *value};
    } else if (key == "guid") {
      if (guid || value->size() != 32) return std::nullopt;
      for (const char c : *value)
        if (addressHexDigit(c) < 0) return std::nullopt;
      guid = true;
    } else {
      return std::nullopt;
    }
  }
  // Still empty when the text held no pair or only a guid.
  return found;
}

// The limit counts bytes of the input, not of the output: one byte can grow to four characters,
// and the closing dots come on top.
std::string shownInALine(std::string_view text, std::size_t longest) {
  std::string out;
  for (const char c : text.substr(0, longest)) {
    if (c == '\\') {
      // Doubled so that a backslash in the text cannot be taken for the start of an escape written
      // here.
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7f) {
      out += c;
    } else {
      char hex[5];
      // Without the cast a negative char would be widened with its sign, and 0xe9 would print as
      // ffffffe9 and be cut off by the buffer.
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  if (text.size() > longest) out += "...";
  return out;
}

}  // namespace kit
