#pragma once

// Any step of a scan: the objects its error and question reports carry.

#include <cstdint>
#include <string>

namespace velmor {

// The "object" of an error report: the device error number and its three detail numbers.
struct ErrorInformation {
  std::int32_t error = 0;
  std::int32_t n1 = 0, n2 = 0, n3 = 0;
  // The folder of a file that could not be written (errors::kTemporaryFolderWrite), else empty.
  std::string folder;
};

// The "object" of a modal question: the data source writes the user's answer into it during
// the post.
struct ModalAnswer {
  std::int32_t answer = 0;
};

}  // namespace velmor
