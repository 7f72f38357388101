#include "scanmodule/ScanRequest.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/DocumentFinder.h"
#include "scanmodule/CropFrame.h"
#include "scanmodule/ScanInfoRecord.h"
#include "scanmodule/ScanController.h"
#include "scanmodule/Scene.h"

namespace velmor {

namespace {

int toInt(double v) { return static_cast<int>(std::lround(v)); }

// The clipped area as asked, its part pixels kept beside the whole ones.
void keepExact(RenderSpec& area, double x, double y, double w, double h) {
  area.exactX = x, area.exactY = y, area.exactWidth = w, area.exactHeight = h;
}

// The longest side of an area's output, in pixels: far past any page at the highest resolution,
// and small enough that a row, and the sizes computed from it, stay well inside an int.
constexpr double kLongestOutputSide = 1 << 18;

// The source's width and height in inches.
std::pair<double, double> sourceSize(const DeviceModel& model, Source source) {
  if (source == Source::Feeder) return {model.feederWidth, model.feederHeight};
  if (source == Source::Film) {
    const Scene strip = Scene::filmStrip(model.filmFrames);
    return {strip.width(), strip.height()};
  }
  return {model.platenWidth, model.platenHeight};
}

// Clips an area (its origin in the source's pixels at `resolution`, its output size `w` x `h`,
// magnified by `scale` percent) to the source, and its output to kLongestOutputSide, in doubles
// before anything is rounded to an int: no request, however large its numbers, sizes a buffer
// past the page it scans.
void clipToSource(double& x, double& y, double& w, double& h, double scale, std::pair<double, double> inches,
                  int resolution) {
  const double sourceW = std::max(1.0, std::round(inches.first * resolution));
  const double sourceH = std::max(1.0, std::round(inches.second * resolution));
  const double toSource = 100.0 / scale;
  // Numbers that are no numbers at all read as the whole source.
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(y)) y = 0;
  if (!std::isfinite(w)) w = sourceW / toSource;
  if (!std::isfinite(h)) h = sourceH / toSource;
  x = std::clamp(x, 0.0, sourceW - 1);
  y = std::clamp(y, 0.0, sourceH - 1);
  w = std::clamp(std::min(w * toSource, sourceW - x) / toSource, 1.0, kLongestOutputSide);
  h = std::clamp(std::min(h * toSource, sourceH - y) / toSource, 1.0, kLongestOutputSide);
}


}  // namespace

CorrectionSet ScanRequest::correctionsOf(const CropSetting& crop) {
  CorrectionSet c;
  c.unsharp = crop.UnsharpMask;
  c.descreen = crop.Descreen;
  // The film dust switches ("IRScan" and "SIRScan") ask for the same: this scanner has no
  // infrared channel, so the specks are found from the pixels alike.
  c.dust = std::max({crop.ReduceDust, crop.IRScan, crop.SIRScan});
  c.grain = crop.GrainCorrect;
  c.fading = crop.FadingCorrect;
  c.backlight = crop.BacklightCorrect;
  c.gutter = crop.CuBS;
  c.autoTone = crop.AutoTone;
  c.autoPhoto = crop.AUTOFINEPHOTO;
  c.autoDocument = crop.AUTOFINEDOCUMENT;
  // The recommended corrections of an automatic scan: colour, sharpness and dust, each at its
  // first level unless the crop asks for more.
  if (crop.AUTOFINE > 0) {
    c.autoPhoto = std::max(c.autoPhoto, 1);
    c.unsharp = std::max(c.unsharp, 1);
    c.dust = std::max(c.dust, 1);
  }
  return c;
}

ScanRequest ScanRequest::fromDictionary(const fnd::Dictionary& request, const DeviceModel& model) {
  // Read with the user interface's own reader, so both sides agree on every key.
  const ScanInfoRecord record(request);
  const ScanInfo& info = record.info();
  const ScanSetting& setting = record.setting();
  ScanRequest r;
  r.settings = request;
  r.inputSource = info.InputSource;
  // The automatic request names no feeder source (input source 0): it finds the documents by
  // itself, and asking for both sides of feeder pages means the pages in the feeder.
  const bool automaticBothSides = r.inputSource == 0 && info.OnePass == 6 && info.FAInputSourceADF == 2;
  r.source = (r.inputSource == 1 || r.inputSource == 2 || automaticBothSides) ? Source::Feeder
             : (r.inputSource >= 3 && r.inputSource <= 7) ? Source::Film
                                                           : Source::Platen;
  r.imageSource = r.source == Source::Film ? 1 : 0;
  r.twoSided = r.source == Source::Feeder && (r.inputSource == 2 || info.FAInputSourceADF == 2);
  r.noCloseUI = setting.NoCloseUI;
  // The named folder is never worked in itself (others may write there): the page files go to
  // a folder of this program's own inside it, or the scan is refused when none can be made.
  const std::string given = setting.temporaryPath ? setting.temporaryPath : "";
  r.temporaryPath = fnd::RunTempFolder::privateFor(given);
  r.spillFolder = given.empty() ? fnd::Paths::configDir() + "/temp" : r.temporaryPath;
  if (setting.ColorSetting == 1 && setting.ColorSync.SourceProfile && setting.ColorSync.TargetProfile) {
    r.sourceProfile = setting.ColorSync.SourceProfile;
    r.targetProfile = setting.ColorSync.TargetProfile;
  }

  RenderSpec base;
  const int colorMode = setting.ColorMode;
  base.mode = colorMode == 0 ? ColourMode::BlackWhite : colorMode == 1 ? ColourMode::Grey : ColourMode::Colour;
  base.bitsPerSample = base.mode == ColourMode::BlackWhite ? 1 : (info.BitDepth == 16 ? 16 : 8);
  // No threshold (0) leaves the middle of the scale.
  base.threshold = setting.Threshold > 0 ? setting.Threshold : 128;

  const int maxRes = std::max(1, model.maximumResolution);
  const int onePass = info.OnePass;
  r.findsDocuments = r.source == Source::Platen && (onePass == 2 || onePass == 4 || onePass == 6);
  if (r.findsDocuments) {
    const CropSetting* first = record.crop(0);
    const int asked = first ? first->Resolution : 0;
    RenderSpec renderSpec = base;
    renderSpec.resolution = std::min(asked > 0 ? asked : 300, maxRes);
    if (first && first->Threshold > 0) renderSpec.threshold = first->Threshold;
    // The documents as a quick look at the platen shows them, each scanned as the box around it.
    const Scene platen = Scene::platen(model.platenWidth, model.platenHeight, Scene::layoutNamed(model.scene));
    RenderSpec look;
    look.resolution = ScanController::kPreviewResolution;
    look.width = static_cast<int>(platen.width() * look.resolution);
    look.height = static_cast<int>(platen.height() * look.resolution);
    const ImageRenderer quick(platen, look);
    std::vector<std::uint8_t> rgb(quick.rowBytes() * static_cast<std::size_t>(quick.rows()));
    for (int row = 0; row < quick.rows(); ++row) quick.renderRow(row, rgb.data() + quick.rowBytes() * static_cast<std::size_t>(row));
    const double k = renderSpec.resolution / double(look.resolution);
    for (const DocumentFinder::Found& d : DocumentFinder::find(rgb.data(), look.width, look.height, look.resolution)) {
      renderSpec.x = std::max(0, toInt(d.x * k));
      renderSpec.y = std::max(0, toInt(d.y * k));
      renderSpec.width = std::max(1, toInt(d.width * k));
      renderSpec.height = std::max(1, toInt(d.height * k));
      r.areas.push_back(Area{renderSpec, first ? first->UserGamma : 0, 0, false});
      if (first) r.areas.back().corrections = correctionsOf(*first);
    }
    return r;
  }
  for (int i = 0; i < record.cropCount(); ++i) {
    const CropSetting* crop = record.crop(i);
    if (!crop) continue;
    const int res = crop->Resolution;
    if (res <= 0) continue;  // an unused slot
    // A four-corner frame comes in the preview's pixels, the size read from the platen; any
    // other crop in pixels at its resolution, the size the file gets.
    const CropFrame frame = CropFrame::of(*crop, model.opticalResolution);
    double unit = frame.cornered ? double(res) / CropFrame::kPreviewResolution : 1.0;
    double x = frame.x * unit, y = frame.y * unit, w = frame.width * unit, h = frame.height * unit;
    if (w < 1 || h < 1) continue;
    RenderSpec renderSpec = base;
    renderSpec.resolution = res;
    if (res > maxRes) {  // the sensor cannot go further: same area at the highest resolution
      const double k = double(maxRes) / res;
      x *= k, y *= k, w *= k, h *= k, unit *= k;
      renderSpec.resolution = maxRes;
    }
    // No magnification (0, or one that is not a number) leaves the size as it is.
    const double scale = std::isfinite(crop->Scale) && crop->Scale > 0 ? crop->Scale : 100.0;
    if (frame.cornered) w *= scale / 100.0, h *= scale / 100.0;
    clipToSource(x, y, w, h, scale, sourceSize(model, r.source), renderSpec.resolution);
    renderSpec.x = std::max(0, toInt(x));
    renderSpec.y = std::max(0, toInt(y));
    renderSpec.width = std::max(1, toInt(w));
    renderSpec.height = std::max(1, toInt(h));
    keepExact(renderSpec, x, y, w, h);
    if (crop->Threshold > 0) renderSpec.threshold = crop->Threshold;
    r.areas.push_back(Area{renderSpec, crop->UserGamma, crop->Rotation, crop->Mirror != 0, scale, crop->HSLCyanRed,
                           crop->HSLMagentaGreen, crop->HSLYellowBlue, crop->HSLSaturation,
                           frame.mask(unit, renderSpec.x, renderSpec.y, scale)});
    r.areas.back().corrections = correctionsOf(*crop);
  }

  if (r.areas.empty()) {
    // No crop: the scan-wide rectangle, else the whole source, at 300 dpi.
    RenderSpec renderSpec = base;
    renderSpec.resolution = std::min(300, maxRes);
    const ScanRect& rect = setting.ScanRect;
    double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    if (w <= 0 || h <= 0) {
      x = y = 0;
      if (r.source == Source::Feeder) {
        w = model.feederWidth, h = model.feederHeight;
      } else if (r.source == Source::Film) {
        const Scene strip = Scene::filmStrip(model.filmFrames);
        w = strip.width(), h = strip.height();
      } else {
        w = model.platenWidth, h = model.platenHeight;
      }
    }
    x *= renderSpec.resolution, y *= renderSpec.resolution, w *= renderSpec.resolution, h *= renderSpec.resolution;
    clipToSource(x, y, w, h, 100.0, sourceSize(model, r.source), renderSpec.resolution);
    renderSpec.x = toInt(x);
    renderSpec.y = toInt(y);
    renderSpec.width = std::max(1, toInt(w));
    renderSpec.height = std::max(1, toInt(h));
    keepExact(renderSpec, x, y, w, h);
    r.areas.push_back(Area{renderSpec, 0});
  }
  return r;
}

}  // namespace velmor
