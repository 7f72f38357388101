#include "scanmodule/ImageStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "scanmodule/SceneRows.h"

namespace velmor {

namespace {

// 64 samples at a time through the processor's byte shuffles, a table of 256 entries being four
// registers: the low seven bits of a sample pick from two of them, its top bit which two.
// Colour samples take their channel's table: a register of 64 bytes starts one channel further
// on than the one before (64 = 3 x 21 + 1), so three sets of channel masks take turns. The last
// samples that fill no register go one by one. Rows start at a pixel, so sample i is channel i % 3.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void lookUp64(const std::uint8_t (*tables)[256], int samples,
                                                                      const std::uint8_t* in, std::uint8_t* out,
                                                                      std::size_t n) {
  const int channels = samples == 1 ? 1 : 3;
  const std::uint8_t* table[3] = {samples == 1 ? tables[1] : tables[0], tables[1], tables[2]};
  __m512i quarter[3][4];
  for (int c = 0; c < channels; ++c)
    for (int q = 0; q < 4; ++q) quarter[c][q] = _mm512_loadu_si512(table[c] + 64 * q);
  __mmask64 lanes[3][3] = {};
  for (int phase = 0; phase < 3; ++phase)
    for (int j = 0; j < 64; ++j) lanes[phase][(phase * 64 + j) % 3] |= __mmask64{1} << j;
  std::size_t i = 0;
  for (int phase = 0; i + 64 <= n; i += 64, phase = phase == 2 ? 0 : phase + 1) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(v);
    __m512i result = _mm512_setzero_si512();
    for (int c = 0; c < channels; ++c) {
      const __m512i low = _mm512_permutex2var_epi8(quarter[c][0], v, quarter[c][1]);
      const __m512i top = _mm512_permutex2var_epi8(quarter[c][2], v, quarter[c][3]);
      const __m512i looked = _mm512_mask_blend_epi8(high, low, top);
      result = channels == 1 ? looked : _mm512_mask_blend_epi8(lanes[phase][c], result, looked);
    }
    _mm512_storeu_si512(out + i, result);
  }
  for (; i < n; ++i) out[i] = table[channels == 1 ? 0 : i % 3][in[i]];
}

bool isBlackWhite(const RenderSpec& render) { return render.mode == ColourMode::BlackWhite || render.bitsPerSample == 1; }

int settledRotation(int rotation) { return rotation >= 1 && rotation <= 3 ? rotation : 0; }

bool changesOrientation(const ImageStage::Orientation& o) { return settledRotation(o.rotation) != 0 || o.mirror; }

bool toneChanges(const std::shared_ptr<const ToneTables>& tone) { return tone && !tone->identity(); }

bool scales(double scalePercent) { return scalePercent > 0 && std::abs(scalePercent - 100.0) > 1e-9; }

// The device's part of a request: the area before scaling, in 8-bit grey when black and white is
// made here.
RenderSpec deviceSpec(const RenderSpec& area, bool thresholdHere, double scalePercent) {
  RenderSpec render = area;
  if (scales(scalePercent)) {
    render.width = std::max(1, static_cast<int>(std::lround(area.width * 100.0 / scalePercent)));
    render.height = std::max(1, static_cast<int>(std::lround(area.height * 100.0 / scalePercent)));
    render.exactWidth = area.exactWidth * 100.0 / scalePercent;
    render.exactHeight = area.exactHeight * 100.0 / scalePercent;
  }
  if (thresholdHere) {
    render.mode = ColourMode::Grey;
    render.bitsPerSample = 8;
  }
  return render;
}

// The renderer's settling of a request (black and white is 1 bit, other depths 8 or 16, sizes
// at least 1), without a scene.
RenderSpec settledSpec(const RenderSpec& area) {
  static const Scene none = Scene::platen(1, 1);
  return ImageRenderer(none, area).renderSpec();
}

bool thresholdsHere(const RenderSpec& area, const std::shared_ptr<const ToneTables>& tone,
                    const ImageStage::Orientation& o, double scalePercent, const ShapeMask& mask,
                    const CorrectionSet& corrections) {
  return isBlackWhite(area) && (toneChanges(tone) || changesOrientation(o) || scales(scalePercent) || !mask.empty() ||
                                corrections.any());
}

}  // namespace

ImageStage::ImageStage(const Scene& scene, const RenderSpec& area, std::shared_ptr<const ToneTables> tone,
                       Orientation orientation, double scalePercent, std::unique_ptr<HSLFilter> hsl,
                       std::unique_ptr<ColourMatch> colour, ShapeMask mask,
                       const CorrectionSet& corrections)
    // `tone` is copied, not moved: the arguments are made in no set order.
    : ImageStage(std::make_unique<SceneRows>(scene, deviceSpec(area, tone, orientation, scalePercent, mask, corrections)),
                 area, tone, orientation, scalePercent, std::move(hsl), std::move(colour), std::move(mask), corrections) {}

RenderSpec ImageStage::deviceSpec(const RenderSpec& area, const std::shared_ptr<const ToneTables>& tone,
                                  Orientation orientation, double scalePercent, const ShapeMask& mask,
                                  const CorrectionSet& corrections) {
  return velmor::deviceSpec(area, thresholdsHere(area, tone, orientation, scalePercent, mask, corrections),
                            scalePercent);
}

ImageStage::ImageStage(std::unique_ptr<RowSource> device, const RenderSpec& area, std::shared_ptr<const ToneTables> tone,
                       Orientation orientation, double scalePercent, std::unique_ptr<HSLFilter> hsl,
                       std::unique_ptr<ColourMatch> colour, ShapeMask mask,
                       const CorrectionSet& corrections)
    : device_(std::move(device)),
      output_(settledSpec(area)),
      tone_(toneChanges(tone) ? std::move(tone) : nullptr),
      hsl_(device_->samplesPerPixel() == 3 ? std::move(hsl) : nullptr),
      colour_(device_->samplesPerPixel() == 3 ? std::move(colour) : nullptr),
      mask_(std::move(mask)),
      rotation_(settledRotation(orientation.rotation)),
      mirror_(orientation.mirror),
      turnBudget_(TurnMemory::defaultBudget()),
      workerThreads_(RowWorkers::machineThreads()) {
  const RenderSpec& d = device_->renderSpec();
  const RenderSpec asked = deviceSpec(area, tone_, orientation, scalePercent, mask_, corrections);
  // A device that settled on another size than asked: the output keeps the scale to it.
  if (d.width != asked.width || d.height != asked.height) {
    const double k = scales(scalePercent) ? scalePercent / 100.0 : 1.0;
    output_.width = std::max(1, static_cast<int>(std::lround(d.width * k)));
    output_.height = std::max(1, static_cast<int>(std::lround(d.height * k)));
  }
  correcting_ = corrections.any();
  corrections_ = Corrections::open(*device_, corrections);
  plainWidth_ = output_.width;
  plainHeight_ = output_.height;
  const bool scaled = d.width != plainWidth_ || d.height != plainHeight_;
  thresholdHere_ = isBlackWhite(output_) && (tone_ || rotation_ != 0 || mirror_ || scaled || !mask_.empty() ||
                                           correcting_);
  passThrough_ = !correcting_ && !colour_ && !tone_ && !hsl_ && rotation_ == 0 && !mirror_ && !scaled && mask_.empty();
  if (rotation_ == 1 || rotation_ == 3) std::swap(output_.width, output_.height);
  pixelBytes_ = static_cast<std::size_t>(device_->samplesPerPixel()) * (d.bitsPerSample == 16 ? 2 : 1);
  if (d.bitsPerSample == 8 && (tone_ || hsl_)) folded_ = foldTables(tone_.get(), hsl_.get(), foldedTables_);
  if (!passThrough_) work_.resize(pixelBytes_ * static_cast<std::size_t>(std::max(plainWidth_, plainHeight_)));
  if (scaled)
    scaler_ = std::make_unique<RowScaler>(d.width, d.height, plainWidth_, plainHeight_, device_->samplesPerPixel(),
                                          d.bitsPerSample,
                                          [this](int row, std::uint8_t* out) { return deviceRow(row, out); });
}

std::size_t ImageStage::rowBytes() const {
  return ImageRenderer::rowBytesFor(output_.width, samplesPerPixel(), output_.bitsPerSample);
}

bool ImageStage::deviceRow(int row, std::uint8_t* out) {
  // Worth the threads when there is work beside the device's own: colour matching or tone (a
  // balance the tables do not hold goes through the plug-in, which keeps state of its own).
  if (workerThreads_ > 0 && (colour_ || tone_ || folded_) && !(hsl_ && !folded_)) return bandRow(row, out);
  if (!(corrections_ ? corrections_->produceRow(row, out) : device_->readRow(row, out))) return false;
  pointwise(out);
  return true;
}

void ImageStage::pointwise(std::uint8_t* row) const {
  const RenderSpec& d = device_->renderSpec();
  // The device's colours into the output profile first: the user's adjustments work on what
  // the user sees.
  if (colour_) colour_->apply(row, d.width);
  if (folded_) {
    applyTables8(foldedTables_, device_->samplesPerPixel(), row, row, d.width);
    return;
  }
  if (tone_) applyTone(*tone_, device_->samplesPerPixel(), d.bitsPerSample, row, d.width);
  // The plug-in refuses only a row it cannot hold, which this stage never hands it.
  if (hsl_) hsl_->apply(row, d.width, d.bitsPerSample);
}

bool ImageStage::bandRow(int row, std::uint8_t* out) {
  if (!reader_) {
    const std::size_t bytes = device_->rowBytes();
    // A band of about kWorkBandBytes, at least two rows a thread.
    const int rows = bandRows_ > 0 ? bandRows_
                                   : static_cast<int>(std::clamp<std::size_t>(
                                         kWorkBandBytes / std::max<std::size_t>(1, bytes),
                                         static_cast<std::size_t>(2 * (workerThreads_ + 1)), 512));
    reader_ = std::make_unique<BandReader>(
        device_->renderSpec().height, bytes, rows, workerThreads_,
        [this](int r, std::uint8_t* to) { return corrections_ ? corrections_->produceRow(r, to) : device_->readRow(r, to); },
        [this](std::uint8_t* to) { pointwise(to); });
  }
  return reader_->row(row, out);
}

bool ImageStage::plainRow(int row, std::uint8_t* out) {
  if (scaler_) {
    if (!scaler_->produceRow(row, out)) return false;
  } else if (!deviceRow(row, out)) {
    return false;
  }
  // Outside the frame's outline is bare paper, whatever the tone made of it.
  mask_.apply(out, row, plainWidth_, device_->samplesPerPixel(), device_->renderSpec().bitsPerSample);
  return true;
}

bool ImageStage::produceRow(int row, std::uint8_t* out) {
  if (passThrough_) return device_->readRow(row, out);
  std::uint8_t* levels = thresholdHere_ ? work_.data() : out;
  const int width = output_.width;
  if (rotation_ == 0) {
    if (!plainRow(row, levels)) return false;
    if (mirror_) reversePixels(levels, width);
  } else {
    if (!setAside_ && !setAside()) {
      noteSpillFailure();
      return false;
    }
    if (rotation_ == 2) {
      // A half turn reads the rows bottom up, each right to left; the mirror undoes the latter.
      if (!half_ || !half_->fromBottom(row, levels)) {
        noteSpillFailure();
        return false;
      }
      if (!mirror_) reversePixels(levels, width);
    } else {
      // Output row `row` is one input column, read down the input's rows (a clockwise turn reads
      // them bottom up, which the turn keeps them in); the mirror reverses the direction.
      if (!turn_ || !turn_->column(rotation_ == 1 ? plainWidth_ - 1 - row : row, levels)) {
        noteSpillFailure();
        return false;
      }
    }
    // The image's memory goes back for the next scan once its last row is out.
    if (row == output_.height - 1) {
      half_.reset();
      turn_.reset();
    }
  }
  if (thresholdHere_) threshold(levels, width, output_.threshold, out);
  return true;
}

void ImageStage::noteSpillFailure() {
  const RowSpill* file = half_ ? half_->failedFile() : turn_ ? turn_->failedFile() : nullptr;
  if (!file) return;
  spillError_ = file->systemError();
  failedSpillFolder_ = file->folder();
  // The file goes now: the disk gets its room back at once, not with the stage.
  half_.reset();
  turn_.reset();
}

bool ImageStage::setAside() {
  setAside_ = true;
  if (rotation_ == 2) {
    half_ = std::make_unique<HalfTurn>(plainWidth_, plainHeight_, pixelBytes_, turnBudget_, spillFolder_);
  } else {
    QuarterTurn::Options options;
    options.bandBytes = kBandBytes;
    options.workerThreads = workerThreads_;
    options.memoryBudget = turnBudget_;
    options.spillFolder = spillFolder_;
    turn_ = std::make_unique<QuarterTurn>(plainWidth_, plainHeight_, pixelBytes_, (rotation_ == 3) != mirror_, options);
  }
  if (!(half_ ? half_->ok() : turn_->ok())) return false;
  for (int r = 0; r < plainHeight_; ++r) {
    if (cancelCheck_ && cancelCheck_()) {
      cancelled_ = true;
      // The rows set aside go at once, not with the stage.
      half_.reset();
      turn_.reset();
      return false;
    }
    // Each row is made straight into its place.
    std::uint8_t* to = half_ ? half_->nextRow() : turn_->nextRow();
    if (!to || !plainRow(r, to)) return false;
    if (!(half_ ? half_->rowDone() : turn_->rowDone())) return false;
  }
  return true;
}

void ImageStage::reversePixels(std::uint8_t* row, int width) const {
  if (pixelBytes_ == 1) {
    std::reverse(row, row + width);
    return;
  }
  if (pixelBytes_ == 3) {
    for (std::uint8_t *a = row, *b = row + 3 * static_cast<std::size_t>(width - 1); a < b; a += 3, b -= 3) {
      std::swap(a[0], b[0]);
      std::swap(a[1], b[1]);
      std::swap(a[2], b[2]);
    }
    return;
  }
  for (int a = 0, b = width - 1; a < b; ++a, --b) {
    std::uint8_t* pa = row + static_cast<std::size_t>(a) * pixelBytes_;
    std::uint8_t* pb = row + static_cast<std::size_t>(b) * pixelBytes_;
    std::swap_ranges(pa, pa + pixelBytes_, pb);
  }
}

void ImageStage::applyTone(const ToneTables& tone, int samples, int bitsPerSample, std::uint8_t* row, int width) {
  applyTone(tone, samples, bitsPerSample, row, row, width);
}

void ImageStage::applyTone(const ToneTables& tone, int samples, int bitsPerSample, const std::uint8_t* in,
                           std::uint8_t* out, int width) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(samples);
  if (bitsPerSample == 16 && tone.hasTable16()) {
    // Through tables fetched once, a pixel at a time: no channel choice per sample.
    auto sample = [&](std::size_t i, const std::uint16_t* table) {
      std::uint16_t v;
      std::memcpy(&v, in + 2 * i, 2);
      v = table[v];
      std::memcpy(out + 2 * i, &v, 2);
    };
    const std::uint16_t *red = tone.table16(0), *green = tone.table16(1), *blue = tone.table16(2);
    if (samples == 1) {
      for (std::size_t i = 0; i < n; ++i) sample(i, green);
    } else {
      for (std::size_t i = 0; i + 2 < n; i += 3) {
        sample(i, red);
        sample(i + 1, green);
        sample(i + 2, blue);
      }
    }
    return;
  }
  if (bitsPerSample == 16) {
    for (std::size_t i = 0; i < n; ++i) {
      std::uint16_t v;
      std::memcpy(&v, in + 2 * i, 2);
      v = tone.map16(samples == 1 ? 1 : static_cast<int>(i % 3), v);
      std::memcpy(out + 2 * i, &v, 2);
    }
    return;
  }
  if (bitsPerSample != 8) {
    if (in != out) std::memcpy(out, in, n);
    return;
  }
  std::uint8_t t[3][256];
  for (int c = 0; c < 3; ++c) std::memcpy(t[c], tone.table8(c), 256);
  applyTables8(t, samples, in, out, width);
}

void ImageStage::applyTables8(const std::uint8_t (*tables)[256], int samples, const std::uint8_t* in,
                              std::uint8_t* out, int width) {
  static const bool byteShuffles = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  if (byteShuffles) {
    lookUp64(tables, samples, in, out, static_cast<std::size_t>(width) * static_cast<std::size_t>(samples));
    return;
  }
  // Local copies of the tables: the compiler knows no store into the row can change them, so
  // the loop keeps them at hand instead of reloading them after every sample.
  std::uint8_t t[3][256];
  std::memcpy(t, tables, sizeof t);
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(samples);
  if (samples == 1) {
    for (std::size_t i = 0; i < n; ++i) out[i] = t[1][in[i]];
    return;
  }
  for (std::size_t i = 0; i + 2 < n; i += 3) {
    const std::uint8_t r = in[i], g = in[i + 1], b = in[i + 2];
    out[i] = t[0][r];
    out[i + 1] = t[1][g];
    out[i + 2] = t[2][b];
  }
}

bool ImageStage::foldTables(const ToneTables* tone, HSLFilter* hsl, std::uint8_t (*tables)[256]) {
  std::uint8_t balance[3][256];
  if (hsl && !hsl->channelTables(balance)) return false;
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v) {
      const std::uint8_t toned = tone ? tone->map8(c, static_cast<std::uint8_t>(v)) : static_cast<std::uint8_t>(v);
      tables[c][v] = hsl ? balance[c][toned] : toned;
    }
  return true;
}

void ImageStage::threshold(const std::uint8_t* grey, int width, int threshold, std::uint8_t* out) {
  std::memset(out, 0, (static_cast<std::size_t>(width) + 7) / 8);
  for (int i = 0; i < width; ++i)
    if (grey[i] >= threshold) out[i / 8] |= static_cast<std::uint8_t>(0x80U >> (i % 8));
}

}  // namespace velmor
