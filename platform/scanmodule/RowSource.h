#pragma once

// Step 3 of a scan: the page's rows as the device source makes them for the image stage.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scanmodule/ImageRenderer.h"

namespace velmor {

// Where the image stage (ImageStage.h) takes a page's rows from: the simulated scanner's renderer
// (SceneRows.h) or a real device (SaneRows.h), made for each page by the device source
// (DeviceSource.h). Rows are asked for in order, each in the renderer's row layout
// (ImageRenderer.h).
class RowSource {
 public:
  virtual ~RowSource() = default;
  // The rows' size, mode and depth, settled as ImageRenderer settles them.
  virtual const RenderSpec& renderSpec() const = 0;
  // Writes row `row` (0 = top) into out; false when the device failed (see error()).
  virtual bool readRow(int row, std::uint8_t* out) = 0;
  // The device error number of the failure that made readRow answer false; 0 for none known.
  virtual int error() const { return 0; }
  // When the failure was a file of the rows' own in the temporary folder that could not be made
  // or written (the page read whole first): the system's error number (else 0) and that folder.
  virtual int spillError() const { return 0; }
  virtual std::string failedSpillFolder() const { return {}; }
  // The scene the rows are rendered from, for a quick look at the whole area before the first
  // row; null for a real device.
  virtual const Scene* scene() const { return nullptr; }
  // A real device's quick look at the whole area before the first row, when it has one: 8-bit
  // packed rows of samplesPerPixel() samples, `width` x `height` pixels (a small picture of the
  // same area). Empty when there is none.
  virtual const std::vector<std::uint8_t>& quickLook(int& width, int& height) const {
    static const std::vector<std::uint8_t> none;
    width = height = 0;
    return none;
  }

  int samplesPerPixel() const { return renderSpec().mode == ColourMode::Colour ? 3 : 1; }
  std::size_t rowBytes() const {
    return ImageRenderer::rowBytesFor(renderSpec().width, samplesPerPixel(), renderSpec().bitsPerSample);
  }
};

}  // namespace velmor
