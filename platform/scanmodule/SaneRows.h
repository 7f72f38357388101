#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scanmodule/RowSource.h"
#include "scanmodule/RowSpill.h"
#include "scanmodule/SaneDevice.h"
#include "scanmodule/ScanReports.h"

namespace velmor {

// The rows of one page a SANE device has started, in the renderer's row layout: line art turned
// to ours (SANE's 1 is black, ours white), lines cut to their pixels (a device may pad them),
// 16-bit samples in the host's order as SANE gives them. A page of unknown height, and a colour
// page sent as three frames, are read whole into a temporary file first (memory stays
// independent of the page's height); any other page is read row by row as asked for.
class SaneRows final : public RowSource {
 public:
  SaneRows(SaneDevice& device, int resolution) : device_(device) { spec_.resolution = resolution; }

  // Reads the page's parameters (and, when it must, the whole page). 0, or the device error
  // number (SaneDevice::kCancelled when cancelled).
  int prepare();

  const RenderSpec& renderSpec() const override { return spec_; }
  bool readRow(int row, std::uint8_t* out) override;
  // The feeder running empty in the middle of a page is paper out, as at a page's start.
  int error() const override { return error_ == SaneDevice::kNoDocuments ? errors::kPaperOut : error_; }

 private:
  // One whole line of the current frame into line_; false at its end or on a failure (error_).
  bool readLine(bool& ended);
  void convert(const std::uint8_t* line, std::uint8_t* out) const;

  SaneDevice& device_;
  SaneDevice::Page page_;
  RenderSpec spec_;
  int error_ = 0;
  std::vector<std::uint8_t> line_;
  std::array<std::unique_ptr<RowSpill>, 3> spills_;  // one for a single frame, three for three
};

}  // namespace velmor
