#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testenv {

// Runs a scanimage command line through the shell and gives its wait status. Now and then the
// test device's scanimage hangs at its exit, in the SANE library's unloading after its picture is
// written: a run still going after 30 s is ended and run again, twice at most.
inline int runScanimage(const std::string& command) {
  int status = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    status = std::system(("timeout -s KILL 30 " + command).c_str());
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 137)) break;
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
