/*
 * Decides whether the program takes the bus a text address names, and answers with the reason it
 * does not, or with an empty string. whyBusNotTaken goes from cheap tests to costly ones: the
 * address is parsed, a path's owner and folder are looked at, then one BoundedSocket connects, the
 * kernel names the peer, and a short login with a first call shows that a bus answers. That socket
 * is given the deadline and the interruption test, and whyBusStep turns its outcomes into words.
 * The first reason found ends the probe.
 */
#include "kit/BusProbe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "kit/BoundedSocket.h"
#include "kit/BusAddress.h"

namespace kit {

namespace {

bool busOwnerTrusted(uid_t owner) { return owner == ::geteuid() || owner == 0; }

std::string otherAccount(uid_t uid) { return "another account (uid " + std::to_string(uid) + ")"; }

// Why the socket at `path` is not the user's for sure: it or its folder is another account's, or
// its folder can be changed by one (a sticky folder of root's, such as /tmp, keeps each name its
// owner's).
std::string whyPathNotTrusted(const std::string& path) {
  struct stat socket {};
  if (::lstat(path.c_str(), &socket) != 0) return "cannot be reached (" + std::string(std::strerror(errno)) + ")";
  if (!S_ISSOCK(socket.st_mode)) return "does not name a socket";
  if (!busOwnerTrusted(socket.st_uid)) return "is a socket of " + otherAccount(socket.st_uid);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  struct stat in {};
  if (::lstat(folder.c_str(), &in) != 0 || !S_ISDIR(in.st_mode)) return "is not in a folder";
  if (!busOwnerTrusted(in.st_uid)) return "is in a folder of " + otherAccount(in.st_uid);
  // Mode 1777 owned by root passes, as the sticky bit keeps other accounts from renaming or
  // removing the socket; 0775 owned by the user does not.
  const bool othersWrite = (in.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && !(in.st_uid == 0 && (in.st_mode & S_ISVTX)))
    return "is in a folder other accounts can write (" + folder + ")";
  return {};
}

void appendBusWord(std::string& message, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) message += static_cast<char>((word >> (8 * i)) & 0xff);
}

// Alignment counts from the message's first byte, so the string must hold the message alone; BEGIN
// is put before it once it is finished.
void padBusMessageTo(std::string& message, std::size_t alignment) {
  while (message.size() % alignment) message += '\0';
}

// The bus's first call, Hello, as its wire format writes a method call: little-endian, serial 1,
// no body, the header's fields (path, interface, member, destination) each a (code, variant).
std::string helloCall() {
  std::string message{'l', 1, 0, 1};
  appendBusWord(message, 0);  // body length
  appendBusWord(message, 1);  // serial
  appendBusWord(message, 0);  // the fields' length, filled in below
  // A field starts on a multiple of 8. Its code and signature (length 1, type, NUL) take 4 bytes,
  // so the length word needs no padding. That length leaves out the closing NUL.
  const auto field = [&message](char code, char type, const std::string& value) {
    padBusMessageTo(message, 8);
    message += code;
    message += '\1';
    message += type;
    message += '\0';
    appendBusWord(message, std::uint32_t(value.size()));
    message += value;
    message += '\0';
  };
  field(1, 'o', "/org/freedesktop/DBus");
  field(2, 's', "org.freedesktop.DBus");
  field(3, 's', "Hello");
  field(6, 's', "org.freedesktop.DBus");
  // Neither the 16 bytes before the fields nor the padding after the last one counts, so this
  // comes before the final pad: the fields end at byte 125, giving 109, and the message grows to
  // 128.
  const std::uint32_t fields = std::uint32_t(message.size() - 16);
  for (int i = 0; i < 4; ++i) message[std::size_t(12 + i)] = static_cast<char>((fields >> (8 * i)) & 0xff);
  padBusMessageTo(message, 8);
  return message;
}

std::uint32_t busWordAt(const unsigned char* at, bool littleEndian) {
  return littleEndian ? std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
                            std::uint32_t(at[3]) << 24
                      : std::uint32_t(at[3]) | std::uint32_t(at[2]) << 8 | std::uint32_t(at[1]) << 16 |
                            std::uint32_t(at[0]) << 24;
}

std::string whyBusStep(BoundedSocket::Step step, const BoundedSocket& socket) {
  switch (step) {
    case BoundedSocket::Step::Done:
      return {};
    case BoundedSocket::Step::Silent:
      return "did not answer within " + std::to_string(kAccessibilityBusAnswerBound.count()) + " seconds";
    case BoundedSocket::Step::Interrupted:
      return "was not asked to the end (the start was interrupted)";
    case BoundedSocket::Step::Refused:
      break;
  }
  return socket.error() ? "cannot be reached (" + std::string(std::strerror(socket.error())) + ")"
                        : std::string("closed the connection");
}

}  // namespace

std::string whyBusNotTaken(const std::string& text, std::chrono::steady_clock::time_point deadline,
                           const std::function<bool()>& interrupted) {
  const std::optional<LocalBusAddress> address = localBusAddress(text);
  if (!address) return "is not the address of a local socket (unix:path= or unix:abstract=)";
  if (!address->abstract)
    if (std::string why = whyPathNotTrusted(address->name); !why.empty()) return why;
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // An abstract name follows a NUL, left there by the zeroed struct, and its length must be exact,
  // since a trailing NUL would belong to the name; a path counts its closing NUL. With sun_path at
  // offset 2, abstract "abc" gives 2 + 1 + 3 = 6 and path "/a/b" gives 2 + 4 + 1 = 7.
  const std::size_t offset = address->abstract ? 1 : 0;
  std::memcpy(where.sun_path + offset, address->name.data(), address->name.size());
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + address->name.size() + (offset ? 0 : 1));
  BoundedSocket socket(deadline, interrupted);
  if (const std::string why = whyBusStep(socket.connect(reinterpret_cast<const sockaddr*>(&where), length), socket);
      !why.empty())
    return why;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return "does not say whose it is";
  // Stricter than the file's owner test: a bus run by root is turned down here, unless the program
  // runs as root.
  if (peer.uid != ::geteuid()) return "is the bus of " + otherAccount(peer.uid);
  // Its opening: the user's credentials (the kernel passes them), then Hello, whose answer says
  // the bus takes the program.
  std::string hex;
  // The uid goes as the hex of its decimal digits: 1000 becomes 31303030.
  for (const char c : std::to_string(::geteuid())) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    hex += two;
  }
  // The leading NUL is built by count, since a literal would be cut short at it.
  const std::string authenticate = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
  BoundedSocket::Step step = socket.send(authenticate.data(), authenticate.size());
  std::string line;
  while (step == BoundedSocket::Step::Done && line.find("\r\n") == std::string::npos) {
    char bytes[256];
    std::size_t got = 0;
    step = socket.receiveSome(bytes, sizeof bytes, &got);
    // Zero bytes mean the end of the stream; left as Done, the loop would spin with no line end to
    // come.
    if (step == BoundedSocket::Step::Done && got == 0) step = BoundedSocket::Step::Refused;
    line.append(bytes, got);
    if (line.size() > 4096) return "answered with what a bus does not say";
  }
  if (const std::string why = whyBusStep(step, socket); !why.empty()) return why;
  if (line.rfind("OK ", 0) != 0) return "did not take the program's credentials";
  // BEGIN gets no reply, so Hello can follow in the same send.
  const std::string begin = "BEGIN\r\n" + helloCall();
  unsigned char header[16];
  step = socket.send(begin.data(), begin.size());
  if (step == BoundedSocket::Step::Done) step = socket.receive(header, sizeof header);
  if (const std::string why = whyBusStep(step, socket); !why.empty()) return why;
  if ((header[0] != 'l' && header[0] != 'B') || header[3] != 1) return "answered with what a bus does not say";
  const bool little = header[0] == 'l';
  // The rest of its answer (the fields, padded to 8 bytes, and the body), bounded.
  const std::uint64_t rest = (std::uint64_t(busWordAt(header + 12, little)) + 7) / 8 * 8 + busWordAt(header + 4, little);
  // Fields of 61 bytes and a body of 10 make 64 + 10 = 74 to read. The 64-bit sum keeps two huge
  // lengths from wrapping round to a small one, and the bound is tested before memory is taken.
  if (rest > 65536) return "answered with what a bus does not say";
  std::string body(rest, '\0');
  if (const std::string why = whyBusStep(socket.receive(body.data(), body.size()), socket); !why.empty())
    return why;
  // A method's return, not an error.
  if (header[1] != 2) return "did not take the program";
  return {};
}

}  // namespace kit
