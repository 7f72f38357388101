#pragma once

// Step 3 of a scan, a SANE device's side: a page's rows as the image stage takes them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
//
// The device is read in large pieces rather than line by line (each read is a call into the
// backend, often a system call), and may be read ahead of the rows asked for, up to
// kReadAheadBytes, while the reader is not ready yet.
class SaneRows final : public RowSource {
 public:
  SaneRows(SaneDevice& device, int resolution) : device_(device), held_(device.readBuffer()) {
    spec_.resolution = resolution;
  }

  // Reads the page's parameters (and, when it must, the whole page). 0, or the device error
  // number (SaneDevice::kCancelled when cancelled).
  int prepare();

  const RenderSpec& renderSpec() const override { return spec_; }
  bool readRow(int row, std::uint8_t* out) override;
  // The feeder running empty in the middle of a page is paper out, as at a page's start.
  int error() const override { return error_ == SaneDevice::kNoDocuments ? errors::kPaperOut : error_; }
  int spillError() const override { return spillError_; }
  std::string failedSpillFolder() const override { return failedSpillFolder_; }
  // The folder a page read whole is kept in (the scan's temporary folder); the program's own
  // when not set. Set before prepare().
  void setSpillFolder(std::string folder) { spillFolder_ = std::move(folder); }

  // The look at the page's area that its corrections take their statistics from (see
  // RowSource::quickLook), given before the page's stage is made.
  void setQuickLook(std::vector<std::uint8_t> pixels, int width, int height) {
    look_ = std::move(pixels);
    lookWidth_ = width;
    lookHeight_ = height;
  }
  const std::vector<std::uint8_t>& quickLook(int& width, int& height) const override {
    width = lookWidth_;
    height = lookHeight_;
    return look_;
  }

  // Reads one more piece of the page ahead of the rows asked for. False when there is nothing
  // more to do now: the read-ahead is full, the frame is over, or the device failed (the rows
  // read before the failure are still handed out; the failure comes after them).
  bool readAhead();
  // Most bytes read ahead and held.
  static constexpr std::size_t kReadAheadBytes = std::size_t(16) << 20;
  // Most bytes asked of the device at once when not reading ahead.
  static constexpr std::size_t kPieceBytes = std::size_t(256) << 10;

 private:
  // The next whole line of the current frame (valid until the next call); null at its end or on
  // a failure (error_). `ended`: the frame ended cleanly.
  const std::uint8_t* readLine(bool& ended);
  // One read of the device into the free end of the buffer (grown up to `limit` bytes).
  void fill(std::size_t limit);
  // A new frame: nothing held from the last one.
  void startFrame();
  void convert(const std::uint8_t* line, std::uint8_t* out) const;
  // A page file that could not be made, written or read back: its folder and the system's reason
  // are kept, the file goes (the disk gets its room back) and the error is answered.
  int spillFailed(std::unique_ptr<RowSpill>& spill);

  SaneDevice& device_;
  SaneDevice::Page page_;
  RenderSpec spec_;
  int error_ = 0;
  std::size_t lineBytes_ = 0;
  // Bytes read from the device and not taken yet: [begin_, end_) of held_ (the device's).
  std::vector<std::uint8_t>& held_;
  std::size_t begin_ = 0, end_ = 0;
  bool frameEnded_ = false;
  // Bytes of a page of known height still to come; -1 while a frame is read to its end. A
  // page's last byte ends it: its end is never waited for (a device's descriptor need not say
  // that the end has come, so a read ahead past it would wait out the device's silence).
  long long bytesLeft_ = -1;
  int pendingError_ = 0;  // a failure met while reading ahead, reported once the rows are taken
  std::vector<std::uint8_t> line_;
  std::vector<std::uint8_t> look_;
  int lookWidth_ = 0, lookHeight_ = 0;
  std::array<std::unique_ptr<RowSpill>, 3> spills_;  // one for a single frame, three for three
  std::string spillFolder_;
  int spillError_ = 0;
  std::string failedSpillFolder_;
};

}  // namespace velmor
