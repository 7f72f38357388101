#include "scanmodule/SaneRows.h"

#include <algorithm>
#include <cstring>

#include "scanmodule/ScanReports.h"

namespace velmor {

int SaneRows::prepare() {
  if (!device_.page(page_)) return error_ = errors::kDeviceError;
  spec_.mode = page_.mode;
  spec_.bitsPerSample = page_.bitsPerSample;
  spec_.width = page_.width;
  spec_.height = page_.height;
  lineBytes_ = static_cast<std::size_t>(page_.bytesPerLine);
  startFrame();
  if (!page_.threePass && page_.height > 0) return 0;

  // Read whole: each frame into a file of its own (one frame unless three-pass).
  const std::size_t frameBytes = page_.threePass ? rowBytes() / 3 : rowBytes();
  int heights[3] = {0, 0, 0};
  for (int frames = 0;; ++frames) {
    const int f = page_.threePass ? std::clamp(page_.frame, 0, 2) : 0;
    spills_[f] = std::make_unique<RowSpill>(frameBytes, spillFolder_);
    bool ended = false;
    while (const std::uint8_t* line = readLine(ended)) {
      if (!spills_[f]->append(line)) return spillFailed(spills_[f]);
    }
    if (!ended) return error_;
    heights[f] = spills_[f]->rows();
    if (page_.lastFrame || frames >= 2) break;
    // The next frame of the same page.
    if (const int e = device_.start(); e != 0) return error_ = e;
    SaneDevice::Page next;
    if (!device_.page(next) || next.width != page_.width) return error_ = errors::kDeviceError;
    page_.frame = next.frame;
    page_.lastFrame = next.lastFrame;
    page_.bytesPerLine = next.bytesPerLine;
    lineBytes_ = static_cast<std::size_t>(page_.bytesPerLine);
    startFrame();
  }
  if (page_.threePass) {
    for (const auto& s : spills_)
      if (!s) return error_ = errors::kDeviceError;  // a colour page without all three colours
    spec_.height = std::min({heights[0], heights[1], heights[2]});
  } else {
    spec_.height = heights[0];
  }
  return spec_.height > 0 ? 0 : error_ = errors::kDeviceError;
}

int SaneRows::spillFailed(std::unique_ptr<RowSpill>& spill) {
  // A file that failed without a reason of the system's (a row asked past its end) is no
  // folder's fault.
  if (!spill || spill->systemError() == 0) return error_ = errors::kNoMemory;
  spillError_ = spill->systemError();
  failedSpillFolder_ = spill->folder();
  for (auto& s : spills_) s.reset();
  return error_ = errors::kTemporaryFolderWrite;
}

void SaneRows::startFrame() {
  begin_ = end_ = 0;
  frameEnded_ = false;
  // Frames read whole (three of a page, or a height not known) are read to their end, as the
  // next frame's start asks.
  bytesLeft_ = !page_.threePass && page_.height > 0
                   ? static_cast<long long>(page_.height) * static_cast<long long>(lineBytes_)
                   : -1;
  pendingError_ = 0;
  if (held_.size() < std::max(kPieceBytes, lineBytes_)) held_.resize(std::max(kPieceBytes, lineBytes_));
}

void SaneRows::fill(std::size_t limit) {
  // What is left of a line moves to the front, so the free end is as large as it can be.
  if (begin_ > 0) {
    std::memmove(held_.data(), held_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Kept with the device from page to page: memory touched for the first time costs more than
  // the reads it holds. The room is reserved at once but filled a piece at a time, so that a
  // read ahead touches no more fresh memory per look than one piece: a start request never
  // waits for megabytes of it to be cleared.
  if (held_.capacity() < limit) held_.reserve(limit);
  const std::size_t wanted = std::min(limit, end_ + kPieceBytes);
  if (held_.size() < wanted) held_.resize(wanted);
  if (end_ == held_.size()) return;
  std::size_t got = 0;
  bool ended = false;
  // A backend may fill all it is given before it answers: a piece at a time, so that a reader
  // that reads ahead looks up often enough.
  std::size_t asked = std::min(held_.size() - end_, kPieceBytes);
  if (bytesLeft_ >= 0) asked = std::min(asked, static_cast<std::size_t>(bytesLeft_));
  const int e = device_.read(held_.data() + end_, asked, got, ended);
  end_ += got;
  if (e != 0) pendingError_ = e;
  if (bytesLeft_ >= 0) bytesLeft_ -= static_cast<long long>(std::min<std::size_t>(got, bytesLeft_));
  if (ended || bytesLeft_ == 0) frameEnded_ = true;
}

bool SaneRows::readAhead() {
  if (spills_[0] || page_.threePass || frameEnded_ || pendingError_ != 0 || error_ != 0) return false;
  if (end_ - begin_ >= kReadAheadBytes) return false;
  fill(kReadAheadBytes);
  return pendingError_ == 0 && !frameEnded_;
}

const std::uint8_t* SaneRows::readLine(bool& ended) {
  ended = false;
  while (end_ - begin_ < lineBytes_) {
    if (pendingError_ != 0) {
      error_ = pendingError_;
      return nullptr;
    }
    if (frameEnded_) {
      // A line cut short by the end is no line.
      if (end_ != begin_) error_ = errors::kDeviceError;
      ended = end_ == begin_;
      return nullptr;
    }
    fill(std::max(kPieceBytes, lineBytes_));
  }
  const std::uint8_t* line = held_.data() + begin_;
  begin_ += lineBytes_;
  return line;
}

void SaneRows::convert(const std::uint8_t* line, std::uint8_t* out) const {
  const std::size_t bytes = rowBytes();
  std::memcpy(out, line, bytes);
  if (spec_.mode != ColourMode::BlackWhite) return;
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
  // The bits past the last pixel stay 0, as the renderer leaves them.
  if (const int rest = spec_.width % 8; rest != 0) out[bytes - 1] &= static_cast<std::uint8_t>(0xFF00U >> rest);
}

bool SaneRows::readRow(int row, std::uint8_t* out) {
  if (spillError_ != 0) return false;  // the page's file is gone with its folder's failure
  if (!page_.threePass && !spills_[0]) {
    bool ended = false;
    const std::uint8_t* line = readLine(ended);
    if (!line) {
      if (ended) error_ = errors::kDeviceError;  // fewer lines than the page said
      return false;
    }
    convert(line, out);
    return true;
  }
  if (line_.size() < lineBytes_) line_.resize(lineBytes_);
  if (!page_.threePass) {
    if (!spills_[0]->read(row, 0, rowBytes(), line_.data())) return spillFailed(spills_[0]), false;
    convert(line_.data(), out);
    return true;
  }
  // Three frames: one sample of each per pixel.
  const std::size_t sample = spec_.bitsPerSample == 16 ? 2 : 1;
  const std::size_t frameBytes = sample * static_cast<std::size_t>(spec_.width);
  if (line_.size() < frameBytes) line_.resize(frameBytes);
  for (std::size_t c = 0; c < 3; ++c) {
    if (!spills_[c]->read(row, 0, frameBytes, line_.data())) return spillFailed(spills_[c]), false;
    for (std::size_t x = 0; x < static_cast<std::size_t>(spec_.width); ++x)
      std::memcpy(out + (3 * x + c) * sample, line_.data() + x * sample, sample);
  }
  return true;
}

}  // namespace velmor
