#include "scanmodule/CropCorrection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "scanmodule/BandFilter.h"
#include "scanmodule/ColourMatch.h"
#include "scanmodule/CropFrame.h"
#include "scanmodule/HSLFilter.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/PointCorrections.h"
#include "scanmodule/ScanInfoRecord.h"
#include "scanmodule/ScanRequest.h"
#include "scanmodule/ShapeMask.h"
#include "scanrecord/ScanDic/ScanDic.h"

namespace velmor {

CropCorrection::CropArea CropCorrection::cropAreaOf(const CropSetting& crop) {
  const CropFrame frame = CropFrame::of(crop, 0);
  return CropArea{frame.x, frame.y, frame.width, frame.height};
}

CropCorrection::CropArea CropCorrection::cropAreaOf(const fnd::Dictionary& crop) {
  CropSetting setting;
  std::memset(&setting, 0, sizeof setting);
  UIM_GetDictionary_CropSetting(&crop, &setting);
  return cropAreaOf(setting);
}

void CropCorrection::correct(const fnd::Dictionary& request) {
  const ScanInfoRecord record(request);
  const CropSetting* crop = record.crop(1);
  if (!crop) return;
  std::int32_t* cellWidth = crop->DATA_WIDTH;
  std::int32_t* cellHeight = crop->DATA_HEIGHT;
  unsigned char** cellImage = crop->DATA_P;
  unsigned char** cellBefore = crop->DATA_H;
  if (!cellWidth || !cellHeight || !cellImage) return;

  const std::shared_ptr<const PreviewKeeper::Preview> kept = previews_.kept();
  // Shown on screen: the monitor's gamma relative to the data's (none sent reads as the data's).
  const double monitorGamma = record.setting().MonitorGamma > 0 ? record.setting().MonitorGamma : kDataGamma;
  const std::shared_ptr<const ToneTables> tone = tones_.toneFor(crop->UserGamma, monitorGamma / kDataGamma, false);
  // The same colour matching as the scan, so the preview shows what the file will hold.
  const ColorSyncSetting& sync = record.setting().ColorSync;
  const bool matching = record.setting().ColorSetting == 1 && sync.SourceProfile && sync.TargetProfile;
  const std::unique_ptr<HSLFilter> hsl =
      HSLFilter::open({crop->HSLCyanRed, crop->HSLMagentaGreen, crop->HSLYellowBlue, crop->HSLSaturation});
  const PreviewKeeper::Preview& preview = *kept;
  *cellWidth = 0;
  *cellHeight = 0;
  *cellImage = nullptr;
  if (cellBefore) *cellBefore = nullptr;
  if (preview.rgb.empty()) return;

  // The crop's area on the preview, in the preview's own pixels (top left origin) whatever
  // resolution the crop asks for: its rectangle, or, for a four-corner frame (a thumbnail of a
  // document found on the platen), the box around its corners narrowed to its trim, white
  // outside the corners as the scan saves it.
  const CropFrame area = CropFrame::of(*crop, state_.currentModel().opticalResolution);
  const int x0 = std::clamp(static_cast<int>(area.x), 0, preview.width);
  const int y0 = std::clamp(static_cast<int>(area.y), 0, preview.height);
  const int x1 = std::clamp(static_cast<int>(area.x + area.width), x0, preview.width);
  const int y1 = std::clamp(static_cast<int>(area.y + area.height), y0, preview.height);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return;
  const ShapeMask mask = area.mask(1.0, x0, y0, 100.0);
  std::uint8_t tables[3][256];
  const bool folded = (tone || hsl) && ImageStage::foldTables(tone.get(), hsl.get(), tables);
  // One table for all three channels (a master tone with no balance, the common slider step):
  // the row's samples then go through it as one run, not channel by channel.
  const bool oneTable = folded && std::memcmp(tables[0], tables[1], 256) == 0 && std::memcmp(tables[1], tables[2], 256) == 0;

  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
  // The requester adopts both blocks and frees them with free().
  auto* corrected = static_cast<unsigned char*>(std::malloc(bytes));
  auto* before = cellBefore ? static_cast<unsigned char*>(std::malloc(bytes)) : nullptr;
  if (!corrected || (cellBefore && !before)) {
    std::free(corrected);
    std::free(before);
    return;
  }
  const bool grey = record.setting().ColorMode == 1;
  auto previewRow = [&](int y) {
    return preview.rgb.data() + (static_cast<std::size_t>(y0 + y) * preview.width + x0) * 3;
  };
  // The crop's corrections as the scan makes them (the crop itself giving the statistics) and
  // the colour matching: neither depends on the tone or the balance, so a slider step finds them
  // done and only the tables below run again.
  const CorrectionSet corrections = ScanRequest::correctionsOf(*crop);
  CropBase::Pixels base;
  if (corrections.any() || matching) {
    CropBase::Key key;
    key.preview = kept;
    key.x = x0;
    key.y = y0;
    key.width = w;
    key.height = h;
    key.corrections = corrections;
    if (matching) {
      key.sourceProfile = sync.SourceProfile;
      key.targetProfile = sync.TargetProfile;
    }
    base = cropBase_.get(key, [&]() -> CropBase::Pixels {
      auto pixels = std::make_shared<std::vector<std::uint8_t>>(cropBase_.takeSpare());
      pixels->resize(bytes);
      std::uint8_t* data = pixels->data();
      for (int y = 0; y < h; ++y) std::memcpy(data + static_cast<std::size_t>(y) * w * 3, previewRow(y), static_cast<std::size_t>(w) * 3);
      if (corrections.needsStatistics()) {
        const PointCorrections point(corrections, data, w, h, 3, w, h, 8);
        for (int y = 0; y < h; ++y) point.apply(y, data + static_cast<std::size_t>(y) * w * 3);
      }
      if (corrections.needsNeighbours()) BandFilter::filterWhole(data, w, h, 3, 8, CropFrame::kPreviewResolution, corrections);
      const std::unique_ptr<ColourMatch> colour =
          matching ? ColourMatch::open(sync.SourceProfile, sync.TargetProfile, 8) : nullptr;
      if (colour)
        for (int y = 0; y < h; ++y) colour->apply(data + static_cast<std::size_t>(y) * w * 3, w);
      return pixels;
    });
  }
  // The rows are shared out among the module's threads (the plug-in keeps state of its own, so a
  // balance it does not fold stays on this thread). A crop as wide as the preview with no shape
  // to whiten has its rows end to end in the preview, the kept pixels and both answers alike: a
  // run of rows is then copied and looked up as one block, which the processor moves faster than
  // row after row. The plug-in's own balance (one it does not fold) is given a row at a time.
  const bool wholeRows = x0 == 0 && w == preview.width && mask.empty() && !grey && !(hsl && !folded);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  // The tone and the balance in one pass when they fold into one set of tables (the copy into
  // the answer being that pass).
  auto lookUp = [&](const std::uint8_t* src, unsigned char* out, std::size_t pixels) {
    if (oneTable) {
      ImageStage::applyTables8(tables, 1, src, out, static_cast<int>(pixels * 3));
    } else if (folded) {
      ImageStage::applyTables8(tables, 3, src, out, static_cast<int>(pixels));
    } else {
      std::memcpy(out, src, pixels * 3);
      if (tone) ImageStage::applyTone(*tone, 3, 8, out, static_cast<int>(pixels));
      if (hsl) hsl->apply(out, static_cast<int>(pixels), 8);
    }
  };
  auto rows = [&](int first, int end) {
    if (wholeRows) {
      const std::size_t at = static_cast<std::size_t>(first) * rowBytes;
      const std::size_t bytes = static_cast<std::size_t>(end - first) * rowBytes;
      if (before) std::memcpy(before + at, previewRow(first), bytes);
      lookUp(base ? base->data() + at : previewRow(first), corrected + at, static_cast<std::size_t>(end - first) * w);
      return;
    }
    for (int y = first; y < end; ++y) {
      if (before) {
        unsigned char* was = before + static_cast<std::size_t>(y) * rowBytes;
        std::memcpy(was, previewRow(y), rowBytes);
        mask.apply(was, y, w, 3, 8);
      }
      const std::uint8_t* src = base ? base->data() + static_cast<std::size_t>(y) * rowBytes : previewRow(y);
      unsigned char* out = corrected + static_cast<std::size_t>(y) * rowBytes;
      lookUp(src, out, static_cast<std::size_t>(w));
      if (grey) {
        for (int x = 0; x < w; ++x) {
          unsigned char* px = out + x * 3;
          px[0] = px[1] = px[2] = static_cast<std::uint8_t>((px[0] * 299 + px[1] * 587 + px[2] * 114) / 1000);
        }
      }
      mask.apply(out, y, w, 3, 8);
    }
  };
  if (hsl && !folded) {
    rows(0, h);
  } else {
    std::lock_guard lock(workersMutex_);
    if (!workers_) workers_ = std::make_unique<RowWorkers>(std::min(3, RowWorkers::machineThreads()));
    workers_->run(h, rows);
  }
  *cellWidth = w;
  *cellHeight = h;
  *cellImage = corrected;
  if (cellBefore) *cellBefore = before;
}

}  // namespace velmor
