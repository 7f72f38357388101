#include "scanmodule/SaneSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scanmodule/ColourMatch.h"
#include "scanmodule/CropFrame.h"
#include "scanmodule/DocumentRun.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/HSLFilter.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/PreviewKeeper.h"
#include "scanmodule/SaneRows.h"
#include "scanmodule/ScanReporter.h"
#include "scanmodule/ScanReports.h"

namespace velmor {

namespace {

// A device's quick look at `area` (pixels at its resolution, from the platen's top left) cut
// from a preview of the whole platen: 8-bit, `samples` 1 (grey, weighted as the renderer
// weighs it) or 3 a pixel. Empty when the preview does not cover the area.
std::vector<std::uint8_t> lookFrom(const std::vector<std::uint8_t>& rgb, int previewWidth, int previewHeight,
                                   int previewResolution, const RenderSpec& area, int samples, int& width, int& height) {
  width = height = 0;
  if (rgb.empty() || area.resolution <= 0) return {};
  const double k = double(previewResolution) / area.resolution;
  const int x0 = std::clamp(static_cast<int>(area.x * k), 0, previewWidth);
  const int y0 = std::clamp(static_cast<int>(area.y * k), 0, previewHeight);
  const int x1 = std::clamp(static_cast<int>(std::ceil((area.x + area.width) * k)), 0, previewWidth);
  const int y1 = std::clamp(static_cast<int>(std::ceil((area.y + area.height) * k)), 0, previewHeight);
  if (x1 <= x0 || y1 <= y0) return {};
  width = x1 - x0;
  height = y1 - y0;
  std::vector<std::uint8_t> look;
  look.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(samples));
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(previewWidth) +
                                          static_cast<std::size_t>(x0)) * 3;
    for (int x = x0; x < x1; ++x, p += 3) {
      if (samples == 3) {
        look.insert(look.end(), p, p + 3);
      } else {
        look.push_back(static_cast<std::uint8_t>(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2])));
      }
    }
  }
  return look;
}

}  // namespace

const SaneDevice::Description* SaneSource::open(const std::string& name, int& error) {
  device_.reset();
  device_ = SaneDevice::open(name, error);
  return device_ ? &device_->description() : nullptr;
}

void SaneSource::scanPages(const ScanRequest& request, const DeviceModel& model, DocumentRun& run, int& status,
                           bool& stopped) {
  SaneDevice* device = device_.get();
  if (!device || request.areas.empty()) {
    run.reporter().postError(errors::kConnectionLost, 1, 0);
    status = report::kStatusError;
    return;
  }
  // A device with no feeder stays on its flatbed (the source is not set), which would answer every
  // next start with a page: scan the areas once instead of until a cancel.
  const bool feeder = request.source == Source::Feeder && device->description().feeder;
  const int areas = static_cast<int>(request.areas.size());
  // A failure to end the page with, or the page to report: the device error number, or 0.
  auto failed = [&](int error, int page) {
    if (error == SaneDevice::kCancelled) {
      status = report::kStatusCancelled;
    } else {
      run.reporter().postError(error == SaneDevice::kNoDocuments ? errors::kPaperOut : error, page, 0);
      status = report::kStatusError;
    }
  };

  bool started = false;  // the feeder's next page is started already
  for (int page = 0; feeder || page < areas; ++page) {
    const ScanRequest::Area& area = request.areas[feeder ? 0 : static_cast<std::size_t>(page)];
    std::shared_ptr<const ToneTables> tone = run.toneFor(area);
    const ImageStage::Orientation orientation{area.rotation, area.mirror};
    const RenderSpec asked = ImageStage::deviceSpec(area, tone, orientation, area.scale, area.mask, area.corrections);
    if (!started) {
      // Both sides asked of a device whose feeder reads one: refused, never one side quietly.
      if (request.twoSided && !device->description().duplex) {
        failed(errors::kNoTwoSidedFeeder, page + 1);
        break;
      }
      device->configure(asked, request.source, request.twoSided);
      if (const int error = device->start(); error != 0) {
        failed(error, page + 1);
        break;
      }
    }
    started = false;
    auto rows = std::make_unique<SaneRows>(*device, asked.resolution);
    rows->setSpillFolder(request.spillFolder);
    if (const int error = rows->prepare(); error != 0) {
      if (rows->spillError() != 0) {
        run.reporter().postFolderError(rows->failedSpillFolder(), rows->spillError(), page + 1, 0);
        status = report::kStatusError;
      } else {
        failed(error, page + 1);
      }
      break;
    }
    SaneRows* const ahead = rows.get();  // the stage's own, for as long as the stage lives
    // Corrections that need a look at the area before the scan take it from the last preview
    // of the platen, as a scanner's quick look; without one they are left out.
    if (area.corrections.needsStatistics() && request.source == Source::Platen) {
      const std::shared_ptr<const PreviewKeeper::Preview> kept = run.previews().kept();
      int w = 0, h = 0;
      std::vector<std::uint8_t> look =
          lookFrom(kept->rgb, kept->width, kept->height, CropFrame::kPreviewResolution, asked, rows->samplesPerPixel(), w, h);
      rows->setQuickLook(std::move(look), w, h);
    }
    ImageStage stage(std::move(rows), area, std::move(tone), orientation, area.scale,
                     HSLFilter::open({area.cyanRed, area.magentaGreen, area.yellowBlue, area.saturation}),
                     ColourMatch::open(request.sourceProfile, request.targetProfile, area.bitsPerSample), area.mask,
                     area.corrections);
    stage.setSpillFolder(request.spillFolder);
    run.reportImage(stage, request, page, feeder ? page + 1 : areas, false);

    // While the data source gets ready for the page, the device's rows are read ahead.
    ScanState::Outcome outcome = run.waitForStart(page, [ahead] { return ahead->readAhead(); });
    if (outcome == ScanState::Outcome::Done) outcome = run.delivery().deliverLines(stage, model, page, -1);
    if (DocumentRun::endsDocument(outcome, status, stopped)) break;

    // The feeder's next page is started now: that is how SANE says whether one follows.
    int nextError = 0;
    int remaining = areas - page - 1;
    if (feeder) {
      nextError = device->start();
      started = nextError == 0;
      remaining = nextError == SaneDevice::kNoDocuments ? 0 : 1;
    }
    const auto nextFails = [&]() -> std::optional<int> {
      if (nextError == 0) return std::nullopt;
      failed(nextError, page + 2);
      return status == report::kStatusError ? report::kPendingError : 0;
    };
    if (!run.endPage(page, remaining, nextFails, status, stopped)) break;
  }
  // The document is over for the device too (a cancelled or failed page included).
  device->finish();
}

void SaneSource::preview(const DeviceModel& model, int /*inputSource*/, PreviewKeeper& previews,
                         const ScanReporter& reporter) {
  reporter.post(report::kCreateProgressWindow);
  reporter.post(report::kShowProgressWindow);
  SaneDevice* device = device_.get();
  RenderSpec area;
  area.resolution = CropFrame::kPreviewResolution;
  area.width = static_cast<int>(model.platenWidth * CropFrame::kPreviewResolution);
  area.height = static_cast<int>(model.platenHeight * CropFrame::kPreviewResolution);
  area.mode = ColourMode::Colour;
  area.bitsPerSample = 8;

  int error = device ? 0 : errors::kConnectionLost;
  std::unique_ptr<SaneRows> rows;
  if (device) {
    device->configure(area, Source::Platen);
    error = device->start();
    if (error == 0) {
      rows = std::make_unique<SaneRows>(*device, CropFrame::kPreviewResolution);
      error = rows->prepare();
    }
  }
  bool cancelled = error == SaneDevice::kCancelled;
  PreviewKeeper::Preview preview;
  if (error == 0) {
    const RenderSpec& delivered = rows->renderSpec();
    preview.width = delivered.width;
    preview.height = delivered.height;
    preview.rgb.resize(static_cast<std::size_t>(delivered.width) * 3 * static_cast<std::size_t>(delivered.height));
    std::vector<std::uint8_t> row(rows->rowBytes());
    // The device's rows as 8-bit RGB, whatever it sent; a failed read leaves the rest white.
    const auto readRows = [&](int first, int count) {
      for (int r = first; r < first + count; ++r) {
        std::uint8_t* out = preview.rgb.data() + static_cast<std::size_t>(r) * 3 * static_cast<std::size_t>(delivered.width);
        if (error != 0 || !rows->readRow(r, row.data())) {
          if (error == 0) error = rows->error();
          std::fill(out, out + 3 * static_cast<std::size_t>(delivered.width), std::uint8_t{255});
          continue;
        }
        const int samples = rows->samplesPerPixel();
        for (int x = 0; x < delivered.width; ++x) {
          for (int c = 0; c < 3; ++c) {
            const int i = x * samples + (samples == 3 ? c : 0);
            std::uint8_t v;
            if (delivered.bitsPerSample == 1) {
              v = row[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8)) ? 255 : 0;
            } else if (delivered.bitsPerSample == 16) {
              std::uint16_t w;
              std::memcpy(&w, row.data() + 2 * i, 2);
              v = static_cast<std::uint8_t>(w >> 8);
            } else {
              v = row[static_cast<std::size_t>(i)];
            }
            out[3 * x + c] = v;
          }
        }
      }
    };
    cancelled = !previews.sendAsRead(preview, readRows) || error == SaneDevice::kCancelled;
  }
  if (device) device->finish();
  const bool failed = error != 0 && error != SaneDevice::kCancelled;
  if (failed) previews.drawOwed();
  if (failed && rows && rows->spillError() != 0) {
    reporter.postFolderError(rows->failedSpillFolder(), rows->spillError(), 1, 0);
  } else if (failed) {
    reporter.postError(error, 1, 0);
  }
  // The documents on it are found as on the simulated scanner's.
  previews.end(std::move(preview), cancelled, failed, false, 0);
}

}  // namespace velmor
