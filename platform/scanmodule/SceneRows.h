#pragma once

// Step 3 of a scan, the simulated scanner's side: a page's rows rendered from its scene.

#include <cstdint>

#include "scanmodule/ImageRenderer.h"
#include "scanmodule/RowSource.h"
#include "scanmodule/Scene.h"

namespace velmor {

// The simulated scanner's rows: an area of a scene. The scene must outlive it.
class SceneRows final : public RowSource {
 public:
  SceneRows(const Scene& scene, const RenderSpec& area) : scene_(scene), renderer_(scene, area) {}
  const RenderSpec& renderSpec() const override { return renderer_.renderSpec(); }
  const Scene* scene() const override { return &scene_; }
  bool readRow(int row, std::uint8_t* out) override {
    renderer_.renderRow(row, out);
    return true;
  }

 private:
  const Scene& scene_;
  ImageRenderer renderer_;
};

}  // namespace velmor
