// The user's tone settings carried out on the real program: the advanced mode with the simulated
// scanner, a frame given brightness, contrast, levels or tone curves, Scan saving a TIFF; the
// file's pixels are the platen's under the frame through the tables the tone mathematics gives
// for those values (the curves the final-review graph draws, the monitor's gamma left out).
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "RgbProfile.h"
#include "TiffProfile.h"
#include "TestEnvironment.h"
#include "AdvancedRoadSupport.h"
#include "foundation/PropertyList.h"
#include "imageio/IccProfile.h"
#include "imageio/InstalledProfiles.h"
#include "kit/Window.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "kit/Menu.h"
#include "ui/controls/CTRLS_ColorModePopup.h"
#include "ui/controls/ColorButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "scanrecord/CSpline.h"
#include "scanrecord/ToneCurve.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ScanController.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// A frame's tone values as the adjustment dialogs leave them in the crop.
struct ToneCase {
  const char* what;
  ChannelValues brightness{0, 0, 0, 0};
  ChannelValues contrast{0, 0, 0, 0};
  ChannelValues black{0, 0, 0, 0};
  ChannelValues mid{128, 128, 128, 128};
  ChannelValues white{255, 255, 255, 255};
  ChannelValues curve{0, 0, 0, 0};  // selected curve per channel: 4 inverted, 1 the first preset
};

// The points of a preset curve, as the dialogs and the graph know them.
std::vector<TagPoint> presetPoints(int preset) {
  switch (preset) {
    case 1: return {{0, 0}, {255, 255}, {30, 103}, {100, 195}};
    case 2: return {{0, 0}, {255, 255}, {155, 131}};
    case 3: return {{0, 0}, {255, 255}, {75, 40}, {175, 225}};
    case 4: return {{0, 255}, {255, 0}};
    default: return {{0, 0}, {255, 255}};
  }
}

// The three tables the tone mathematics gives for a case, without the monitor's gamma.
struct Tables {
  std::uint8_t rgb[3][256];
};
Tables predicted(const ToneCase& c) {
  std::uint8_t curves[4][256];
  const int presets[4] = {c.curve.master, c.curve.red, c.curve.green, c.curve.blue};
  for (int ch = 0; ch < 4; ++ch) {
    const std::vector<TagPoint> points = presetPoints(presets[ch]);
    SplineCalc(curves[ch], points.data(), int(points.size()));
  }
  auto four = [](ChannelValues v, int add, std::uint32_t* out) {
    out[0] = std::uint32_t(v.master + add), out[1] = std::uint32_t(v.red + add);
    out[2] = std::uint32_t(v.green + add), out[3] = std::uint32_t(v.blue + add);
  };
  ToneParam p{};
  four(c.brightness, 128, p.brightness);
  four(c.contrast, 128, p.contrast);
  four(c.black, 0, p.shadow);
  four(c.mid, 0, p.middle);
  four(c.white, 0, p.hilight);
  four({128, 128, 128, 128}, 0, p.grayPoint);
  for (double& g : p.gamma) g = 1.0;
  p.masterCurve = curves[0];
  p.redCurve = curves[1];
  p.greenCurve = curves[2];
  p.blueCurve = curves[3];
  Tables t;
  for (int i = 0; i < 256; ++i) t.rgb[0][i] = t.rgb[1][i] = t.rgb[2][i] = std::uint8_t(i);
  FinalToneCurve(t.rgb[0], t.rgb[1], t.rgb[2], p);
  return t;
}

class ScanToneRoad : public AdvancedRoadTest {
 protected:
  // Scan clicked with a TIFF asked for; the one file of a fresh save folder, and the area the
  // request named for it (pixels at its resolution, as the scanner places it).
  struct Scanned {
    SavedImage saved;
    int x = 0, y = 0, width = 0, height = 0, resolution = 0, rotation = 0, mirror = 0;
    double scale = 0;
    int hslSaturation = 0, hslCyanRed = 0;
    velmor::CorrectionSet corrections;  // what the frame asked the scanner to correct
  };
  Scanned scan(const std::string& folder) {
    Scanned out;
    const TiffScan scanned = scanToTiff(folder);
    out.saved = scanned.saved;
    const fnd::Dictionary& request = scanned.request;
    for (const fnd::Value& item : request.array("CropItem")) {
      const fnd::Dictionary& crop = item.toDictionary();
      const fnd::Dictionary& rect = crop.dictionary("ScanRect");
      if (crop.intValue("Resolution") <= 0 || rect.real("width") < 1 || rect.real("height") < 1) continue;
      out.x = int(std::lround(rect.real("X")));
      out.y = int(std::lround(rect.real("Y")));
      out.width = int(std::lround(rect.real("width")));
      out.height = int(std::lround(rect.real("height")));
      out.resolution = crop.intValue("Resolution");
      out.rotation = crop.intValue("Rotation");
      out.mirror = crop.intValue("Mirror");
      out.scale = crop.real("Scale");
      out.hslSaturation = crop.intValue("HSLSaturation");
      out.hslCyanRed = crop.intValue("HSLCyanRed");
      out.corrections = roadCorrections(crop);
    }
    return out;
  }
  void setTone(const ToneCase& c) {
    Quirel_CropInfo& crop = *mode()->getFocusCrop();
    crop.setToneBC({c.brightness, c.contrast});
    HistogramValues h = crop.getHistogram();
    h.black = c.black;
    h.mid = c.mid;
    h.white = c.white;
    h.gray = {128, 128, 128, 128};
    crop.setHistogram(h);
    ToneCurveValues curve = crop.getToneCurve();
    curve.selectToneCurve = c.curve;
    crop.setToneCurve(curve);
  }
};

TEST_F(ScanToneRoad, EachToneSettingShowsInTheSavedPixelsAsTheToneMathematicsPredicts) {
  openAndPreview();
  const ToneCase cases[] = {
      {"brightness +50", {50, 0, 0, 0}},
      {"brightness -50", {-50, 0, 0, 0}},
      {"contrast +40", {0, 0, 0, 0}, {40, 0, 0, 0}},
      {"black point 40, white point 200", {}, {}, {40, 0, 0, 0}, {120, 128, 128, 128}, {200, 255, 255, 255}},
      {"inverted master curve", {}, {}, {}, {128, 128, 128, 128}, {255, 255, 255, 255}, {4, 0, 0, 0}},
      {"red-channel curve", {}, {}, {}, {128, 128, 128, 128}, {255, 255, 255, 255}, {0, 1, 0, 0}},
      {"nothing changed", {}},
  };
  int n = 0;
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.what);
    setTone(c);
    const Scanned s = scan("tone-road-" + std::to_string(n++));
    ASSERT_TRUE(s.saved.ok);
    ASSERT_EQ(s.saved.bitsPerPixel, 24u);
    const std::vector<std::uint8_t> got = roadPackedRows(s.saved);
    const std::vector<std::uint8_t> raw =
        roadRenderedArea(s.x, s.y, int(s.saved.width), int(s.saved.height), s.resolution, s.corrections);
    ASSERT_EQ(got.size(), raw.size());
    const Tables t = predicted(c);
    int largest = 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const int expected = t.rgb[i % 3][raw[i]];
      largest = std::max(largest, std::abs(int(got[i]) - expected));
      changed += got[i] != raw[i];
    }
    EXPECT_LE(largest, 2) << "largest difference from the prediction";
    if (std::string(c.what) == "nothing changed")
      EXPECT_EQ(changed, 0u);
    else
      EXPECT_GT(changed, raw.size() / 10) << "the setting shows in the file";
  }
}

// The preview a crop correction shows and the file the scan writes go through the same tables:
// the corrected preview agrees with the saved file averaged down to the preview's pixels.
TEST_F(ScanToneRoad, TheCorrectedPreviewAgreesWithTheScannedFile) {
  openAndPreview();
  Quirel_ExtendMode& m = *mode();
  ToneCase c{"brightness +40, contrast -20, red curve", {40, 0, 0, 0}, {-20, 0, 0, 0}};
  c.curve = {0, 1, 0, 0};
  setTone(c);
  fnd::Dictionary correction;
  auto token = fnd::NotificationCenter::defaultCenter().observe("crop_Imageset2", nullptr, [&](const fnd::Notification& n) {
    if (n.info()) correction = *n.info();
  });
  m.updateImageSetSelectByPreview(1);
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && m.getFocusCrop()->getcropCorData(); }, 1200));
  token.reset();
  const Quirel_CropInfo& crop = *m.getFocusCrop();
  const SRectDouble corRect = crop.getcropCorRect();
  const int pw = int(corRect.size.width), ph = int(corRect.size.height);
  ASSERT_GT(pw, 20);
  ASSERT_GT(ph, 20);
  const std::vector<std::uint8_t> shown(crop.getcropCorData(), crop.getcropCorData() + std::size_t(pw) * std::size_t(ph) * 3);
  const fnd::Array& items = correction.array("CropItem");
  ASSERT_GE(items.size(), 2u);
  const fnd::Dictionary& asked = items[1].toDictionary().dictionary("ScanRect");
  const int px0 = int(asked.real("X")), py0 = int(asked.real("Y"));

  const Scanned s = scan("tone-road-agreement");
  ASSERT_TRUE(s.saved.ok);
  ASSERT_EQ(s.resolution % velmor::ScanController::kPreviewResolution, 0) << "a whole number of file pixels a preview pixel";
  const int f = s.resolution / velmor::ScanController::kPreviewResolution;
  const std::vector<std::uint8_t> file = roadPackedRows(s.saved);
  const int fw = int(s.saved.width), fh = int(s.saved.height);
  // Each preview pixel whose whole block of file pixels lies in the file: the block's mean.
  std::size_t compared = 0, within3 = 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const int bx = (px0 + x) * f - s.x, by = (py0 + y) * f - s.y;
      if (bx < f || by < f || bx + 2 * f > fw || by + 2 * f > fh) continue;
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 0, low = 255, high = 0;
        // The block and a preview pixel around it: the scanner's unsharp mask leaves a rim
        // beside each edge in the file, narrower than a preview pixel.
        for (int dy = -f; dy < 2 * f; ++dy)
          for (int dx = -f; dx < 2 * f; ++dx) {
            const int v = file[(std::size_t(by + dy) * std::size_t(fw) + std::size_t(bx + dx)) * 3 + ch];
            if (dy >= 0 && dy < f && dx >= 0 && dx < f) sum += v;
            low = std::min(low, v), high = std::max(high, v);
          }
        // Compared on even ground only: where the file is one level, give or take two.
        if (high - low > 4) continue;
        const double mean = double(sum) / (f * f);
        const int seen = shown[(std::size_t(y) * std::size_t(pw) + std::size_t(x)) * 3 + ch];
        ++compared;
        within3 += std::abs(mean - seen) <= 3.0;
      }
    }
  // Most of the platen under the frame is even ground (patches, flat areas of the pictures).
  ASSERT_GT(compared, std::size_t(pw) * std::size_t(ph));
  EXPECT_EQ(within3, compared) << within3 << " of " << compared << " within 3 levels";
}

// Black and white: the levels take the tone first, then the threshold decides (an inverted
// master curve turns the page over, and brightness moves what counts as white).
TEST_F(ScanToneRoad, InBlackAndWhiteTheThresholdFollowsTheTone) {
  openAndPreview();
  Quirel_ExtendMode& m = *mode();
  Quirel_CTRLS_ColorModePopup& colours = *m.getColorModePopup();
  int item = -1;
  for (int i = 0; i < colours.getPopupBT()->numberOfItems(); ++i)
    if (colours.getRepresentedNumberAtIndex(i) == 0) item = i;
  ASSERT_GE(item, 0) << "black and white is offered";
  kit::Menu::onNextPopUp([item](kit::Menu&) { return item; });
  colours.getPopupBT()->performClick();
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && m.getColorModeNumber() == 0; }, 400));
  const ToneCase cases[] = {
      {"inverted master curve", {}, {}, {}, {128, 128, 128, 128}, {255, 255, 255, 255}, {4, 0, 0, 0}},
      {"brightness +50", {50, 0, 0, 0}},
  };
  int n = 0;
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.what);
    setTone(c);
    fnd::Dictionary request;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        "AdvancedMode_Scan", nullptr, [&](const fnd::Notification& note) {
          if (note.info()) request = *note.info();
        });
    const Scanned s = scan("tone-road-bw-" + std::to_string(n++));
    ASSERT_TRUE(s.saved.ok);
    ASSERT_EQ(s.saved.bitsPerPixel, 1u);
    // The threshold the request names: the crop's, else the scan's.
    int threshold = request.dictionary("ScanSetting").intValue("Threshold");
    for (const fnd::Value& item : request.array("CropItem"))
      if (item.toDictionary().intValue("Resolution") > 0 && item.toDictionary().intValue("Threshold") > 0)
        threshold = item.toDictionary().intValue("Threshold");
    if (threshold <= 0) threshold = 128;
    const int w = int(s.saved.width), h = int(s.saved.height);
    const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
    const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
    velmor::RenderSpec grey;
    grey.resolution = s.resolution;
    grey.x = s.x;
    grey.y = s.y;
    grey.width = w;
    grey.height = h;
    grey.mode = velmor::ColourMode::Grey;
    const velmor::ImageRenderer device(scene, grey);
    const Tables t = predicted(c);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(w));
    std::size_t same = 0, white = 0;
    for (int y = 0; y < h; ++y) {
      device.renderRow(y, levels.data());
      for (int x = 0; x < w; ++x) {
        const bool expected = t.rgb[1][levels[std::size_t(x)]] >= threshold;
        const bool bit = s.saved.pixels[std::size_t(y) * s.saved.bytesPerRow + std::size_t(x / 8)] & (0x80 >> (x % 8));
        same += bit == expected;
        white += expected;
      }
    }
    EXPECT_EQ(same, std::size_t(w) * std::size_t(h)) << "threshold " << threshold << ", " << white << " white";
  }
}

// The frame turned with the toolbar's rotate buttons or mirrored: the request names the frame's
// area on the platen with its rotation and mirror, and the file holds that area turned and
// flipped as the preview shows it (a left turn counter-clockwise, a right turn clockwise, the
// mirror left to right after the turn).
TEST_F(ScanToneRoad, TurnedAndMirroredFramesAreSavedTurnedAndMirrored) {
  openAndPreview();
  Quirel_ExtendMode& m = *mode();
  const fnd::Notification click{"road", nullptr, nullptr};
  struct Case {
    const char* what;
    int lefts, rights;
    bool mirror;
    int rotation;  // the code the request carries
  } cases[] = {
      {"as it is", 0, 0, false, 0},
      {"rotated left", 1, 0, false, 1},
      {"rotated right", 0, 1, false, 3},
      {"mirrored", 0, 0, true, 0},
      {"rotated left and mirrored", 1, 0, true, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.lefts; ++i) m.toolLeftRotateButtonClick(click);
    for (int i = 0; i < c.rights; ++i) m.toolRightRotateButtonClick(click);
    if (c.mirror) m.toolMirrorButtonClick(click);
    ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }));
    const Scanned s = scan("geometry-road-" + std::to_string(n++));
    // Back to the frame as it was for the next case.
    if (c.mirror) m.toolMirrorButtonClick(click);
    for (int i = 0; i < c.lefts; ++i) m.toolRightRotateButtonClick(click);
    for (int i = 0; i < c.rights; ++i) m.toolLeftRotateButtonClick(click);
    ASSERT_TRUE(s.saved.ok);
    EXPECT_EQ(s.rotation, c.rotation);
    EXPECT_EQ(s.mirror, c.mirror ? 1 : 0);
    const bool across = c.rotation == 1 || c.rotation == 3;
    ASSERT_EQ(int(s.saved.width), across ? s.height : s.width);
    ASSERT_EQ(int(s.saved.height), across ? s.width : s.height);
    const std::vector<std::uint8_t> raw = roadRenderedArea(s.x, s.y, s.width, s.height, s.resolution, s.corrections);
    const std::vector<std::uint8_t> got = roadPackedRows(s.saved);
    ASSERT_EQ(got.size(), raw.size());
    // Each saved pixel against the platen's pixel it stands for.
    const int outW = int(s.saved.width), outH = int(s.saved.height);
    std::size_t differing = 0;
    for (int y = 0; y < outH; ++y)
      for (int x = 0; x < outW; ++x) {
        const int xs = c.mirror ? outW - 1 - x : x;
        int sx = xs, sy = y;
        if (c.rotation == 1) sx = s.width - 1 - y, sy = xs;
        if (c.rotation == 3) sx = y, sy = s.height - 1 - xs;
        for (int ch = 0; ch < 3; ++ch)
          differing += got[(std::size_t(y) * std::size_t(outW) + std::size_t(x)) * 3 + std::size_t(ch)] !=
                       raw[(std::size_t(sy) * std::size_t(s.width) + std::size_t(sx)) * 3 + std::size_t(ch)];
      }
    EXPECT_EQ(differing, 0u);
  }
}

// A print size at half the frame's size: the file is half as wide and high, and each of its
// pixels is the platen under it, averaged (compared where the platen is even, within 2 levels).
TEST_F(ScanToneRoad, APrintSizeAtHalfScalesTheFrameDown) {
  openAndPreview();
  Quirel_ExtendMode& m = *mode();
  const Scanned full = scan("scale-road-full");
  ASSERT_TRUE(full.saved.ok);
  m.updateCropByMagnification(50, *m.getFocusCrop());
  const Scanned s = scan("scale-road-half");
  ASSERT_TRUE(s.saved.ok);
  EXPECT_EQ(s.scale, 50.0);
  EXPECT_NEAR(double(s.saved.width), full.saved.width / 2.0, 1);
  EXPECT_NEAR(double(s.saved.height), full.saved.height / 2.0, 1);
  EXPECT_EQ(s.x, full.x);
  EXPECT_EQ(s.y, full.y);
  const int w = int(s.saved.width), h = int(s.saved.height), dw = 2 * w, dh = 2 * h;
  const std::vector<std::uint8_t> platen = roadRenderedArea(s.x, s.y, dw, dh, s.resolution, s.corrections);
  const std::vector<std::uint8_t> got = roadPackedRows(s.saved);
  std::size_t compared = 0, within2 = 0;
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 0, low = 255, high = 0;
        for (int dy = -1; dy <= 2; ++dy)
          for (int dx = -1; dx <= 2; ++dx) {
            const int v = platen[(std::size_t(2 * y + dy) * std::size_t(dw) + std::size_t(2 * x + dx)) * 3 + std::size_t(ch)];
            sum += v, low = std::min(low, v), high = std::max(high, v);
          }
        if (high - low > 2) continue;
        ++compared;
        within2 += std::abs(got[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + std::size_t(ch)] - sum / 16.0) <= 2.0;
      }
  ASSERT_GT(compared, std::size_t(w) * std::size_t(h));
  EXPECT_EQ(within2, compared);
}

// The frame's colour balance and saturation go through the HSL plug-in: saturation -100 saves
// a grey picture; a step of 50 towards red lifts red by a quarter of the range.
TEST_F(ScanToneRoad, ColourBalanceAndSaturationShowInTheSavedPixels) {
  openAndPreview();
  Quirel_CropInfo& crop = *mode()->getFocusCrop();
  crop.setColorBalance({-100, 0, 0, 0});
  const Scanned grey = scan("hsl-road-grey");
  ASSERT_TRUE(grey.saved.ok);
  EXPECT_EQ(grey.hslSaturation, -100);
  const std::vector<std::uint8_t> g = roadPackedRows(grey.saved);
  for (std::size_t i = 0; i + 2 < g.size(); i += 3) {
    ASSERT_EQ(g[i], g[i + 1]) << i;
    ASSERT_EQ(g[i + 1], g[i + 2]) << i;
  }

  crop.setColorBalance({0, 50, 0, 0});
  const Scanned red = scan("hsl-road-red");
  ASSERT_TRUE(red.saved.ok);
  EXPECT_EQ(red.hslCyanRed, 50);
  const std::vector<std::uint8_t> got = roadPackedRows(red.saved);
  const std::vector<std::uint8_t> raw =
      roadRenderedArea(red.x, red.y, int(red.saved.width), int(red.saved.height), red.resolution, red.corrections);
  ASSERT_EQ(got.size(), raw.size());
  int largest = 0;
  for (std::size_t i = 0; i + 2 < raw.size(); i += 3) {
    largest = std::max(largest, std::abs(int(got[i]) - int(std::min(255L, std::lround(raw[i] + 0.25 * 255)))));
    largest = std::max({largest, std::abs(int(got[i + 1]) - int(raw[i + 1])), std::abs(int(got[i + 2]) - int(raw[i + 2]))});
  }
  EXPECT_LE(largest, 2);
}


// 8-bit RGB pixels from one profile into another, with Little CMS.
std::vector<std::uint8_t> converted(const std::vector<std::uint8_t>& rgb, cmsHPROFILE from, cmsHPROFILE to) {
  std::vector<std::uint8_t> out(rgb.size());
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  if (!t) return {};
  cmsDoTransform(t, rgb.data(), out.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
  cmsDeleteTransform(t);
  return out;
}

// Each colour setting of the preferences, carried out on the scan and told by the file: the
// profile the saved file carries describes its pixels. The pixels compared with are the
// platen's through the corrections the frame asked for (Recommended brings automatic tone with
// it, so a stretched tone is the frame's correction, not colour matching). Recommended (0) is
// the scanner's own matching into sRGB: this scanner's colours are sRGB already, so no colour
// changes, and the file says sRGB. Colour matching (1) takes the pixels from the preferences'
// input profile to their output profile, and the file carries the output profile, so read
// through it the pixels give back the colours the input profile names. Device colour (2)
// leaves the scanner's colours too, and the file carries the scanner's own profile, which names
// them.
TEST_F(ScanToneRoad, EachColourSettingSavesPixelsTheEmbeddedProfileDescribes) {
  openAndPreview();
  const fs::path folder = testenv::freshFolder("colour-road-profiles");
  // The scanner's colours taken as linear light; the output a wider gamut at gamma 2.2.
  const std::string input = testprofiles::writeRgbProfile((folder / "input.icc").string(), 1.0);
  const std::string output =
      testprofiles::writeRgbProfile((folder / "output.icc").string(), 2.2, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}});
  Quirel_PreferenceInfo& prefs = *controller()->getPreferenceInfo();
  prefs.setInputPf_FilePath(0, input);
  prefs.setOutputPf_FilePath(output);
  cmsHPROFILE inputProfile = cmsOpenProfileFromFile(input.c_str(), "r");
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  const struct {
    const char* what;
    int setting;
  } cases[] = {{"automatic colour matching", 0}, {"colour matching with the chosen profiles", 1}, {"device colour", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int mode : {0, 1, 3}) prefs.setColorSetting(mode, c.setting);
    const Scanned s = scan("colour-road-" + std::to_string(c.setting));
    ASSERT_TRUE(s.saved.ok);
    fs::path file;
    for (const auto& e : fs::directory_iterator(saveFolder())) file = e.path();
    const std::vector<std::uint8_t> icc = testprofiles::embeddedTiffProfile(file.string());
    const std::vector<std::uint8_t> got = roadPackedRows(s.saved);
    const std::vector<std::uint8_t> raw =
        roadRenderedArea(s.x, s.y, int(s.saved.width), int(s.saved.height), s.resolution, s.corrections);
    ASSERT_EQ(got.size(), raw.size());
    ASSERT_FALSE(icc.empty()) << "the file carries a profile";
    cmsHPROFILE carried = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    ASSERT_NE(carried, nullptr);
    // The file's pixels through the profile it carries, in the profile the scanner's colours are
    // named in for this setting.
    if (c.setting == 2) {
      const auto own = imageio::IccProfile::createWithData(fnd::Data(icc.begin(), icc.end()));
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(own->description(), "TS-800 Virtual Reflective") << "the scanner's own profile";
    }
    const std::vector<std::uint8_t> seen = converted(got, carried, c.setting == 1 ? inputProfile : srgb);
    ASSERT_EQ(seen.size(), raw.size());
    int largest = 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      largest = std::max(largest, std::abs(int(seen[i]) - int(raw[i])));
      changed += got[i] != raw[i];
    }
    EXPECT_LE(largest, 2) << "the carried profile describes the pixels";
    if (c.setting == 1)
      EXPECT_GT(changed, raw.size() / 2) << "the pixels were matched";
    else
      EXPECT_EQ(changed, 0u) << "the scanner's colours, through the frame's corrections only";
    cmsCloseProfile(carried);
  }
  cmsCloseProfile(srgb);
  cmsCloseProfile(inputProfile);
}


// A target profile as the preferences list it (version 2, a monitor's), with a wide gamut and a
// description that ends in a space, as some profiles' do.
std::string writeWideTarget(const fs::path& folder) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE wide{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &wide, curves);
  cmsSetProfileVersion(p, 2.1);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", "Wide Gamut Test ");
  cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
  const std::string path = (folder / "wide.icc").string();
  cmsSaveProfileToFile(p, path.c_str());
  cmsMLUfree(text);
  cmsCloseProfile(p);
  cmsFreeToneCurve(curve);
  return path;
}

// Colour matching as a user sets it up: the preferences name a wide-gamut monitor profile as
// the target (typed without the space its description ends in) and leave the source to the
// scanner's own profile. A frame on the colour chart, scanned: the file carries the target, and
// its pixels read through that profile are the chart's colours within a colour difference of 2.
TEST_F(ScanToneRoad, ColourMatchingThroughAWideTargetKeepsTheChartsColours) {
  const fs::path icc = testenv::freshFolder("colour-road-installed");
  const std::string target = writeWideTarget(icc);
  imageio::InstalledProfiles::setSearchPath({icc.string()});
  struct Restore {
    ~Restore() { imageio::InstalledProfiles::setSearchPath({}); }
  } restore;
  // Each shipped scanner, with its own source profile.
  struct Scanner {
    const char* name;
    const char* profile;
  };
  for (const Scanner& scanner : {Scanner{kVirtualRoadScanner, "TS-800 Virtual Reflective"},
                                 Scanner{"Vantrel TS-500 Virtual", "TS-500 Virtual Reflective"}}) {
    SCOPED_TRACE(scanner.name);
    testenv::ScopedEnv devices("TRIVOLAN_DEVICE_FILE", roadScannerAlone(scanner.name));
    fnd::Dictionary preferences = Quirel_PreferenceInfo().getDictionary();
    fnd::Dictionary colour = preferences.dictionary("Color");
    colour.set("ColorSync", 1);
    colour.set("OutProfileStr", "Wide Gamut Test");
    preferences.set("Color", colour);
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(preferences), settings + "Preference.xml"));
    openAndPreview();
    Quirel_PreferenceInfo& prefs = *controller()->getPreferenceInfo();
    EXPECT_EQ(prefs.getOutputPf_FilePath(), target) << "the target named as the user sees it";
    EXPECT_EQ(fs::path(prefs.getInputPf_FilePath(0)).filename(), std::string(scanner.profile) + ".icc")
        << "the scanner's own source profile";

    // The frame just inside the chart.
    const velmor::DeviceModel model =
        velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", scanner.name}});
    const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
    velmor::Scene::Document chart{};
    for (const auto& d : scene.documents())
      if (d.kind == velmor::Scene::DocumentKind::ColourPatches) chart = d;
    ASSERT_GT(chart.width, 0);
    Quirel_CropInfo* crop = mode()->getFocusCrop();
    const double k = mode()->getPlatenResolution(), inset = 0.02;
    const double bottom = model.platenHeight - (chart.y + chart.height);
    const double w = (chart.width - 2 * inset) * k, h = (chart.height - 2 * inset) * k;
    crop->setInputRect_Pixel96({{(chart.x + inset) * k, (bottom + inset) * k}, {w, h}});
    crop->setOutputWidth_Pixel96(w);
    crop->setOutputHeight_Pixel96(h);
    mode()->updateCropRectFromCrop(*crop, false);
    crop->setSelect(true);

    const Scanned s = scan(std::string("colour-road-wide-") + scanner.profile);
    ASSERT_TRUE(s.saved.ok);
    fs::path file;
    for (const auto& e : fs::directory_iterator(saveFolder())) file = e.path();
    const std::vector<std::uint8_t> carried = testprofiles::embeddedTiffProfile(file.string());
    const auto named = imageio::IccProfile::createWithData(fnd::Data(carried.begin(), carried.end()));
    ASSERT_NE(named, nullptr) << "the file carries a profile";
    EXPECT_EQ(named->description(), "Wide Gamut Test ");

    // Each patch's middle in the file, through the file's profile, beside the chart's own colour.
    cmsHPROFILE fileProfile = cmsOpenProfileFromMem(carried.data(), cmsUInt32Number(carried.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM fromFile = cmsCreateTransform(fileProfile, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHTRANSFORM fromChart = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(fromFile && fromChart);
    const std::vector<std::uint8_t> got = roadPackedRows(s.saved);
    const double res = s.resolution;
    double largest = 0;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) {
        const double cx = chart.x + chart.width * (col + 0.5) / 6, cy = chart.y + chart.height * (row + 0.5) / 4;
        const velmor::Rgb known = scene.colourAt(cx, cy);
        const double knownRgb[3] = {known.r, known.g, known.b};
        const int px = int(cx * res) - s.x, py = int(cy * res) - s.y;
        ASSERT_TRUE(px >= 0 && py >= 0 && px < int(s.saved.width) && py < int(s.saved.height));
        const std::uint8_t* pixel = &got[(std::size_t(py) * s.saved.width + std::size_t(px)) * 3];
        cmsCIELab seen, expected;
        cmsDoTransform(fromFile, pixel, &seen, 1);
        cmsDoTransform(fromChart, knownRgb, &expected, 1);
        largest = std::max(largest, cmsDeltaE(&seen, &expected));
      }
    EXPECT_LE(largest, 2.0) << "the chart's colours through the file's profile";
    cmsDeleteTransform(fromFile);
    cmsDeleteTransform(fromChart);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(fileProfile);

    closeProgram();
    delegate.reset();
    kit::Application::shared().resetTerminated();
  }
}

}  // namespace
}  // namespace launchertest
