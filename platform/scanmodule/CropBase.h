#pragma once

// Beside the path of a scan: the crop correction's (CropCorrection.h) pixels kept between steps.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scanmodule/CorrectionSet.h"

namespace velmor {

// A crop of the kept preview with its corrections and colour matching carried out: what the
// user's tone and balance then work on. A slider step changes only the tone or the balance, so
// the last crop's pixels are kept and served again while the preview, the area, the corrections
// and the profiles stay the same; the neighbourhood filters then run once, not on every step.
class CropBase {
 public:
  struct Key {
    std::weak_ptr<const void> preview;  // the kept preview it was cut from
    int x = 0, y = 0, width = 0, height = 0;
    CorrectionSet corrections;
    std::string sourceProfile, targetProfile;  // both empty: no colour matching
    bool sameAs(const Key& other) const;
  };
  // 8-bit RGB rows, width x height, top first.
  using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

  // The kept pixels when `key` is the kept one's, else what `make` gives (kept unless null).
  Pixels get(const Key& key, const std::function<Pixels()>& make);
  // Lets the kept pixels go (a new preview, the module's release).
  void clear();

  // The memory of pixels no longer kept nor held by anyone (empty when there is none), for the
  // next crop's pixels: fresh memory of a frame's size is touched page by page at every frame.
  std::vector<std::uint8_t> takeSpare();

 private:
  std::mutex mutex_;
  Key key_;
  Pixels pixels_;
  std::vector<std::uint8_t> spare_;

  // Called with mutex_ held.
  void keepSpare(Pixels replaced);
};

}  // namespace velmor
