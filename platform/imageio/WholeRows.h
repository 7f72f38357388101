#pragma once

#include <cstdint>

namespace imageio {

// The rows of an image that went whole into its file, kept as they are written: `rows` rows of
// `rowBytes` bytes each, one after another from `firstByte`, exactly as the image gave them. What a
// file whose writing failed can give back; nothing of it past these is the image's rows. A writer
// whose file holds the rows in another form (compressed, converted) keeps none (rowBytes 0).
struct WholeRows {
  std::uint64_t firstByte = 0;
  std::uint64_t rowBytes = 0;
  std::uint32_t rows = 0;
};

}  // namespace imageio
