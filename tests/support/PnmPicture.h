#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace testenv {

// Whether the PNM file at `path` holds every byte its header names: scanimage wrote all of it.
inline bool wholePnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  auto number = [&in] {
    long value = -1;
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> value;
    return value;
  };
  if (!(in >> magic) || (magic != "P4" && magic != "P5" && magic != "P6")) return false;
  const long width = number(), height = number();
  const long max = magic == "P4" ? 1 : number();
  if (!in || width <= 0 || height <= 0 || max <= 0 || in.get() == EOF) return false;
  const long samples = magic == "P6" ? 3 : 1;
  const long rowBytes = magic == "P4" ? (width + 7) / 8 : width * samples * (max > 255 ? 2 : 1);
  const std::streamoff data = in.tellg();
  in.seekg(0, std::ios::end);
  return in.tellg() - data == std::streamoff(rowBytes * height);
}

// Runs a scanimage command line (whose picture goes to `pnm`) through the shell and gives its
// wait status. Now and then scanimage hangs at its exit, its picture written whole: its test
// device's reader thread, cancelled at any instruction, can die holding the loader's lock, which
// the SANE library's unloading then waits for. A run whose picture has been whole for 2 s is that
// hang: it is ended and counts as done. A run still going after 60 s with its picture not whole
// is ended and run again, twice at most.
inline int runScanimage(const std::string& command, const std::string& pnm) {
  int status = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // In the shell's place, so that ending the shell ends scanimage.
    const std::string line = "exec " + command;
    const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
    // No picture of an earlier run may pass for this one's.
    std::remove(pnm.c_str());
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int wholeFor = 0;
    bool ended = false;
    for (int round = 0; round < 6000 && !ended && wholeFor < 200; ++round) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (ended) break;
      wholeFor = wholePnm(pnm) ? wholeFor + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended) return status;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (wholeFor >= 200) return 0;
  }
  return status;
}

// A picture as one value per sample, for comparing scans with scanimage's: line art 0 black,
// 1 white; 16-bit samples whole.
struct Picture {
  int width = 0, height = 0, samples = 0;
  std::vector<int> values;
};

// scanimage's PNM: P4 (1 is black), P5 grey, P6 colour; 16-bit samples big-endian. Comment
// lines before the header's numbers are skipped.
inline Picture readPnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  auto number = [&in] {
    int value = 0;
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> value;
    return value;
  };
  in >> magic;
  const int width = number(), height = number();
  const int max = magic == "P4" ? 1 : number();
  in.get();
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Picture p{width, height, magic == "P6" ? 3 : 1, {}};
  if (magic == "P4") {
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t at = std::size_t(y) * rowBytes + std::size_t(x / 8);
        p.values.push_back(at < data.size() && (data[at] & (0x80 >> (x % 8))) ? 0 : 1);
      }
    return p;
  }
  const std::size_t bytes = max > 255 ? 2 : 1;
  for (std::size_t i = 0; i + bytes <= data.size(); i += bytes)
    p.values.push_back(bytes == 2 ? data[i] << 8 | data[i + 1] : data[i]);
  return p;
}

}  // namespace testenv
