#pragma once

// Step 4 of a scan: the image stage, between the device source's rows and the hand-over.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scanmodule/ColourMatch.h"
#include "scanmodule/CorrectionSet.h"
#include "scanmodule/Corrections.h"
#include "scanmodule/HSLFilter.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/RowScaler.h"
#include "scanmodule/HalfTurn.h"
#include "scanmodule/QuarterTurn.h"
#include "scanmodule/RowSource.h"
#include "scanmodule/BandReader.h"
#include "scanmodule/RowWorkers.h"
#include "scanmodule/ShapeMask.h"
#include "scanmodule/ToneTables.h"

namespace velmor {

// The module's image stage: takes the device's rows and gives the rows the module hands out, one
// at a time, in order, with memory independent of the image's height. Previews' crop
// corrections and scans go through it alike.
//
// What it does: the crop's corrections on the device's rows (Corrections); colour matching
// (ColourMatch, colour only); the user's tone tables; colour balance and saturation (HSLFilter,
// colour only); the scale to the output size (RowScaler); the frame's outline (ShapeMask: white
// outside a four-corner frame); then the frame's orientation (quarter turns and a mirror, as the
// preview shows the frame); then, for black and white, the threshold. Black and white with
// corrections, tone, a shape or a new orientation asks the device for 8-bit grey (the tone works
// on levels,
// and the threshold comes last, as the adjustment dialogs show it). A turn needs the whole image
// before its first row: the toned rows wait (HalfTurn, QuarterTurn) in memory when the image
// fits the turn's memory budget, else in an unnamed file in the spill folder (at most a few
// kBandBytes in memory).
class ImageStage {
 public:
  // Rotation codes of a crop: 1 a quarter turn counter-clockwise, 2 a half turn, 3 a quarter turn
  // clockwise; anything else none. The mirror flips the turned image left to right.
  struct Orientation {
    int rotation;
    bool mirror;
  };
  static constexpr std::size_t kBandBytes = 8u << 20;
  // The device's rows worked on by the threads at a time, about.
  static constexpr std::size_t kWorkBandBytes = 1u << 20;

  // `area` is what the request asks for, in the platen's orientation: its origin on the platen,
  // and its size after scaling by `scalePercent` (the device reads width and height times
  // 100 / scalePercent from the origin). `tone` may be null (no user tone). `mask` lies over the
  // scaled rows before the turn.
  ImageStage(const Scene& scene, const RenderSpec& area, std::shared_ptr<const ToneTables> tone,
             Orientation orientation = Orientation{0, false}, double scalePercent = 100.0,
             std::unique_ptr<HSLFilter> hsl = nullptr, std::unique_ptr<ColourMatch> colour = nullptr,
             ShapeMask mask = ShapeMask(), const CorrectionSet& corrections = {});
  // The same over rows of a device: `device` gives what deviceSpec() asks of it (a real device
  // may settle on another size; the area's size then follows it).
  ImageStage(std::unique_ptr<RowSource> device, const RenderSpec& area, std::shared_ptr<const ToneTables> tone,
             Orientation orientation = Orientation{0, false}, double scalePercent = 100.0,
             std::unique_ptr<HSLFilter> hsl = nullptr, std::unique_ptr<ColourMatch> colour = nullptr,
             ShapeMask mask = ShapeMask(), const CorrectionSet& corrections = {});

  // What the stage asks the device for, for a request: the area before scaling, in 8-bit grey
  // when black and white is made here.
  static RenderSpec deviceSpec(const RenderSpec& area, const std::shared_ptr<const ToneTables>& tone,
                               Orientation orientation, double scalePercent, const ShapeMask& mask = ShapeMask(),
                               const CorrectionSet& corrections = {});
  // The device error number of the failure that made produceRow answer false (0: none known).
  int deviceError() const { return device_->error(); }

  // The rows handed out: the request's area after settling, turned.
  const RenderSpec& renderSpec() const { return output_; }
  int samplesPerPixel() const { return output_.mode == ColourMode::Colour ? 3 : 1; }
  std::size_t rowBytes() const;
  int rows() const { return output_.height; }

  // Writes output row `row` (0 = top) into out, rowBytes() long. Rows are asked for in order.
  // False when the rows set aside for a turn could not be written or read back, or when the
  // cancel check answered true while they were being set aside (cancelled() tells which).
  bool produceRow(int row, std::uint8_t* out);

  // Asked once for every row set aside before a turn's first row: true stops there. A turn
  // reads the whole image before its first row, which on a large scan takes long enough for
  // the user to cancel.
  void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }

  // Threads that colour matching and tone share each band of the device's rows among, besides
  // the thread that reads the bands ahead (BandReader); 0 works row by row on the caller's
  // thread. The pixels are the same either way.
  // Set before the first row; the default is what the machine offers (RowWorkers), in bands of
  // about kWorkBandBytes (`bandRows` 0) or of `bandRows` rows.
  void setWorkerThreads(int threads, int bandRows = 0) {
    workerThreads_ = threads;
    bandRows_ = bandRows;
  }
  bool cancelled() const { return cancelled_; }
  // When produceRow answered false because a file in the temporary folder could not be made or
  // written (the turn's, or the device's rows read whole first): the system's error number (else
  // 0) and that folder.
  int spillError() const { return spillError_ != 0 ? spillError_ : device_->spillError(); }
  std::string failedSpillFolder() const { return spillError_ != 0 ? failedSpillFolder_ : device_->failedSpillFolder(); }

  // The largest image a turn holds in memory, in bytes (0: always the file); the default is
  // TurnMemory::defaultBudget(). Set before the first row.
  void setTurnBudget(std::size_t bytes) { turnBudget_ = bytes; }
  // The folder a turn's file goes into when the image is over the budget: the caller's (the
  // request's, ScanRequest::spillFolder); the program's temporary folder when empty. Set before
  // the first row.
  void setSpillFolder(std::string folder) { spillFolder_ = std::move(folder); }
  // Whether the turn holds the image in memory (known once the first row is asked for).
  bool turnInMemory() const { return (half_ && half_->inMemory()) || (turn_ && turn_->inMemory()); }

  // Tone on one row in place: `samples` 1 (grey, through the green table) or 3, 8 or 16 bits.
  static void applyTone(const ToneTables& tone, int samples, int bitsPerSample, std::uint8_t* row, int width);
  // The same from `in` to `out` (the two may be one), so a copy and the tone are one pass.
  static void applyTone(const ToneTables& tone, int samples, int bitsPerSample, const std::uint8_t* in,
                        std::uint8_t* out, int width);
  // 8-bit samples through three tables (red, green, blue; grey through green), `in` to `out`.
  static void applyTables8(const std::uint8_t (*tables)[256], int samples, const std::uint8_t* in, std::uint8_t* out,
                           int width);
  // The user's tone followed by the balance as one set of 8-bit tables, when the balance moves
  // each channel on its own (`tone` and `hsl` may each be null). False when they cannot fold.
  static bool foldTables(const ToneTables* tone, HSLFilter* hsl, std::uint8_t (*tables)[256]);
  // 8-bit grey to black and white: a level at or above `threshold` is white (1), packed eight
  // pixels a byte, most significant bit first.
  static void threshold(const std::uint8_t* grey, int width, int threshold, std::uint8_t* out);

 private:
  // The device's next row with the tone applied, into `row` (device width); false when the
  // device failed.
  bool deviceRow(int row, std::uint8_t* out);
  // The next row scaled to the area's size (still in the platen's orientation).
  bool plainRow(int row, std::uint8_t* out);
  // The pointwise passes (colour matching, tone, balance) on one device row in place.
  void pointwise(std::uint8_t* row) const;
  // Device row `row` from the bands read ahead; false at the row the device failed at.
  bool bandRow(int row, std::uint8_t* out);
  // Sets the whole image aside for the turn.
  bool setAside();
  void reversePixels(std::uint8_t* row, int width) const;

  std::unique_ptr<RowSource> device_;
  RenderSpec output_;
  std::shared_ptr<const ToneTables> tone_;
  std::unique_ptr<HSLFilter> hsl_;
  std::unique_ptr<ColourMatch> colour_;
  std::unique_ptr<Corrections> corrections_;
  bool correcting_ = false;  // the request asks for corrections
  // Tone and balance folded into one look-up (8-bit rows), when they fold.
  bool folded_ = false;
  std::uint8_t foldedTables_[3][256] = {};
  ShapeMask mask_;
  int rotation_ = 0;
  bool mirror_ = false;
  bool thresholdHere_ = false;
  bool passThrough_ = false;
  std::size_t pixelBytes_ = 1;  // of the device's rows (never 1-bit here unless passing through)
  std::vector<std::uint8_t> work_;
  int plainWidth_ = 0, plainHeight_ = 0;  // the area's size before the turn
  std::unique_ptr<RowScaler> scaler_;
  std::unique_ptr<HalfTurn> half_;     // a half turn's rows
  std::unique_ptr<QuarterTurn> turn_;  // a quarter turn's
  bool setAside_ = false;  // the rows were set aside (or failed to be) for the turn
  std::size_t turnBudget_;
  std::string spillFolder_;
  int spillError_ = 0;
  std::string failedSpillFolder_;
  void noteSpillFailure();
  std::function<bool()> cancelCheck_;
  bool cancelled_ = false;
  int workerThreads_;
  int bandRows_ = 0;
  // The device's rows read ahead a band at a time and worked on by several threads. Last, so
  // that its thread ends before anything it reads goes.
  std::unique_ptr<BandReader> reader_;
};

}  // namespace velmor
