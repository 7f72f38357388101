/*
 * Records placings under one mutex and hands them out in batches.
 */
#include "launcher/PlacedFiles.h"

imageio::FreeNames Zorvik_PlacedFiles::freeNames(std::function<std::string(const std::string& taken)> next) const {
  imageio::FreeNames names;
  names.next = std::move(next);
  // Holds the shared record, not this, so the callback can outlive the object.
  names.placed = [written = mWritten](const imageio::Placing& placing) {
    std::lock_guard lock(written->mutex);
    written->placings.push_back(placing);
  };
  return names;
}

std::vector<imageio::Placing> Zorvik_PlacedFiles::take() {
  std::lock_guard lock(mWritten->mutex);
  return std::exchange(mWritten->placings, {});
}
