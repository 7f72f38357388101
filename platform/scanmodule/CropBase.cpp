#include "scanmodule/CropBase.h"

#include <utility>

namespace velmor {

bool CropBase::Key::sameAs(const Key& other) const {
  // The same preview object, still alive: a new preview is a new object even at the same size.
  const bool samePreview = !preview.expired() && !preview.owner_before(other.preview) &&
                           !other.preview.owner_before(preview);
  return samePreview && x == other.x && y == other.y && width == other.width && height == other.height &&
         corrections == other.corrections && sourceProfile == other.sourceProfile &&
         targetProfile == other.targetProfile;
}

CropBase::Pixels CropBase::get(const Key& key, const std::function<Pixels()>& make) {
  {
    std::lock_guard lock(mutex_);
    if (pixels_ && key_.sameAs(key)) return pixels_;
  }
  // Made outside the lock: the filters take a while and a second caller only makes its own.
  Pixels made = make();
  std::lock_guard lock(mutex_);
  key_ = key;
  keepSpare(std::exchange(pixels_, made));
  return made;
}

void CropBase::clear() {
  std::lock_guard lock(mutex_);
  key_ = Key{};
  keepSpare(std::exchange(pixels_, nullptr));
}

std::vector<std::uint8_t> CropBase::takeSpare() {
  std::lock_guard lock(mutex_);
  return std::exchange(spare_, {});
}

void CropBase::keepSpare(Pixels replaced) {
  // Made changeable (make() gives a fresh vector) and handed out constant: once nothing else
  // holds it, its memory may serve again.
  if (replaced && replaced.use_count() == 1 && replaced->capacity() > spare_.capacity())
    spare_ = std::move(const_cast<std::vector<std::uint8_t>&>(*replaced));
}

}  // namespace velmor
