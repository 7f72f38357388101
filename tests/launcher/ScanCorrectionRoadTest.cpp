// The scanner's corrections on the real program: the advanced mode with the virtual scanner's
// scene of documents that need correcting, a frame laid on one of them, a correction switched
// on in the frame, Scan saving a TIFF; each correction shows in the saved pixels by a measure a
// person would agree with, and the same measure fails with the correction off.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "AdvancedRoadSupport.h"
#include "RoadPictures.h"
#include "capture/Constants.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "ui/controls/ColorButton.h"
#include "ui/model/CropInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

using Picture = RoadPicture;

class ScanCorrectionRoad : public AdvancedRoadTest {
 protected:
  void SetUp() override {
    deviceFile_ = std::make_unique<testenv::ScopedEnv>(capture::kDeviceFileVariable, roadDeviceFileWithScene("Defects"));
    AdvancedRoadTest::SetUp();
  }
  void TearDown() override {
    AdvancedRoadTest::TearDown();
    deviceFile_.reset();
  }
  // The document of that kind on the defect scene's platen.
  static velmor::Scene::Document document(velmor::Scene::DocumentKind kind) {
    const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
    const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight, velmor::Scene::Layout::Defects);
    for (const auto& d : scene.documents())
      if (d.kind == kind) return d;
    ADD_FAILURE() << "no such document";
    return {};
  }
  // The focus frame laid on a document, `inset` inches inside its edges, scanned at 300 dpi.
  void frameOn(const velmor::Scene::Document& d, double inset) {
    Quirel_CropInfo& crop = *mode()->getFocusCrop();
    const double k = mode()->getPlatenResolution();
    const double w = (d.width - 2 * inset) * k, h = (d.height - 2 * inset) * k;
    // The frame's origin is its bottom left corner, y up from the platen's bottom edge.
    const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
    const double bottom = model.platenHeight - (d.y + d.height);
    crop.setInputRect_Pixel96({{(d.x + inset) * k, (bottom + inset) * k}, {w, h}});
    crop.setOutputWidth_Pixel96(w);
    crop.setOutputHeight_Pixel96(h);
    crop.setResolution(300);
    mode()->updateCropRectFromCrop(crop, false);
  }
  // Scan with a TIFF asked for: the saved picture, and the frame's crop entry in the request.
  Picture scan(const std::string& folder, fnd::Dictionary* asked = nullptr) {
    const TiffScan scanned = scanToTiff(folder);
    for (const fnd::Value& item : scanned.request.array("CropItem"))
      if (item.toDictionary().intValue("Resolution") > 0 && asked) *asked = item.toDictionary();
    return roadPictureOf(scanned.saved);
  }
  // One scan with the correction off and one with it on: the saved pictures.
  template <class Set>
  std::pair<Picture, Picture> offAndOn(const char* name, const char* key, int level, Set set) {
    Quirel_CropInfo& crop = *mode()->getFocusCrop();
    fnd::Dictionary asked;
    set(crop, 0);
    Picture off = scan(std::string(name) + "-off", &asked);
    EXPECT_EQ(asked.intValue(key), 0) << "the request carries the correction off";
    set(crop, level);
    Picture on = scan(std::string(name) + "-on", &asked);
    EXPECT_EQ(asked.intValue(key), level) << "the request carries the correction";
    EXPECT_EQ(off.width, on.width);
    EXPECT_EQ(off.height, on.height);
    return {std::move(off), std::move(on)};
  }

 private:
  std::unique_ptr<testenv::ScopedEnv> deviceFile_;
};

// Dust specks and a hair on a photo: a speck counts while its middle stands out from the ring
// around it; with dust reduction at least nine in ten are gone.
TEST_F(ScanCorrectionRoad, DustReductionTakesAwayNineInTenSpecks) {
  openAndPreview();
  const velmor::Scene::Document doc = document(velmor::Scene::DocumentKind::DustyPhoto);
  const double inset = 0.05;
  frameOn(doc, inset);
  const auto [off, on] = offAndOn("dust", "ReduceDust", 2, [](Quirel_CropInfo& c, int v) { c.setReduceDust(v); });
  ASSERT_GT(on.width, 100);
  const auto counted = [&](const Picture& p) {
    int n = 0;
    for (const velmor::Scene::Speck& s : velmor::Scene::specks(doc)) {
      const int cx = int((s.x - inset) * 300), cy = int((s.y - inset) * 300), ring = int(s.radius * 300) + 4;
      if (cx - ring < 0 || cy - ring < 0 || cx + ring >= p.width || cy + ring >= p.height) continue;
      int sum = 0, count = 0;
      for (int a = 0; a < 16; ++a) {
        const double t = a * 3.14159265 / 8;
        sum += p.luma(cx + int(std::lround(ring * std::cos(t))), cy + int(std::lround(ring * std::sin(t))));
        ++count;
      }
      n += std::abs(p.luma(cx, cy) - sum / count) > 40;
    }
    return n;
  };
  const int before = counted(off), after = counted(on);
  EXPECT_GE(before, 20) << "the specks show without the correction";
  EXPECT_LE(after * 10, before) << before << " specks without, " << after << " with dust reduction";
}

// A faded photo with a cast, grey steps along its bottom: restored, the middle steps are grey
// within 6 levels and the steps span a wider range.
TEST_F(ScanCorrectionRoad, FadingCorrectionRestoresTheGreysAndTheRange) {
  openAndPreview();
  const velmor::Scene::Document doc = document(velmor::Scene::DocumentKind::FadedPhoto);
  frameOn(doc, 0.0);
  const auto [off, on] = offAndOn("fading", "FadingCorrect", 1, [](Quirel_CropInfo& c, int v) { c.setFadingCorrect(v); });
  ASSERT_GT(on.width, 100);
  expectFadedPhotoRestored(off, on);
}

// A backlit photo: the shadows come up, the bright sky stays within 5 levels.
TEST_F(ScanCorrectionRoad, BacklightCorrectionLiftsTheShadowsAndKeepsTheHighlights) {
  openAndPreview();
  const velmor::Scene::Document doc = document(velmor::Scene::DocumentKind::BacklitPhoto);
  frameOn(doc, 0.05);
  const auto [off, on] = offAndOn("backlight", "BacklightCorrect", 1,
                                  [](Quirel_CropInfo& c, int v) { c.setBackLightCorrect(v); });
  ASSERT_GT(on.width, 100);
  double shadowOff = 0, shadowOn = 0, lightOff = 0, lightOn = 0;
  int shadows = 0, lights = 0;
  for (int y = 0; y < off.height; ++y)
    for (int x = 0; x < off.width; ++x) {
      const int l = off.luma(x, y);
      if (l < 60) shadowOff += l, shadowOn += on.luma(x, y), ++shadows;
      if (l > 200) lightOff += l, lightOn += on.luma(x, y), ++lights;
    }
  ASSERT_GT(shadows, 1000);
  ASSERT_GT(lights, 1000);
  EXPECT_GT(shadowOn / shadows, shadowOff / shadows + 20) << "the shadows' mean is lifted";
  EXPECT_LE(std::abs(lightOn / lights - lightOff / lights), 5.0) << "the highlights stay";
}

// A halftone print: the screen's energy (each pixel against the mean of the screen cell around
// it) falls to a quarter or less.
TEST_F(ScanCorrectionRoad, DescreeningRemovesTheHalftoneScreen) {
  openAndPreview();
  const velmor::Scene::Document doc = document(velmor::Scene::DocumentKind::HalftonePrint);
  frameOn(doc, 0.05);
  const auto [off, on] = offAndOn("descreen", "Descreen", 1, [](Quirel_CropInfo& c, int v) { c.setDescreen(v); });
  ASSERT_GT(on.width, 100);
  const auto energy = [](const Picture& p) {
    double sum = 0;
    int n = 0;
    for (int y = 4; y + 4 < p.height; y += 2)
      for (int x = 4; x + 4 < p.width; x += 2) {
        double mean = 0;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) mean += p.at(x + dx, y + dy)[1];
        const double d = p.at(x, y)[1] - mean / 49;
        sum += d * d;
        ++n;
      }
    return sum / n;
  };
  EXPECT_LE(energy(on) * 4, energy(off)) << "screen energy " << energy(off) << " without, " << energy(on) << " with";
}

// The unsharp mask: across the photo's edges (neighbours more than 8 levels apart without it)
// the step grows by a fifth or more.
TEST_F(ScanCorrectionRoad, UnsharpMaskSharpensTheEdges) {
  openAndPreview();
  const velmor::Scene::Document doc = document(velmor::Scene::DocumentKind::BacklitPhoto);
  frameOn(doc, 0.05);
  const auto [off, on] = offAndOn("unsharp", "UnsharpMask", 1, [](Quirel_CropInfo& c, int v) { c.setUnsharpMask(v); });
  ASSERT_GT(on.width, 100);
  double across = 0, sharpened = 0;
  for (int y = 0; y < off.height; ++y)
    for (int x = 1; x < off.width; ++x) {
      const int step = std::abs(off.luma(x, y) - off.luma(x - 1, y));
      if (step <= 8) continue;
      across += step;
      sharpened += std::abs(on.luma(x, y) - on.luma(x - 1, y));
    }
  ASSERT_GT(across, 1000);
  EXPECT_GT(sharpened, across * 1.2) << "edge steps " << across << " without, " << sharpened << " with";
}

// A book page darkening toward its fold: with gutter shadow correction the paper along the
// fold is within 10 levels of the page's.
TEST_F(ScanCorrectionRoad, GutterShadowCorrectionBrightensTheFold) {
  openAndPreview();
  const velmor::Scene::Document doc = document(velmor::Scene::DocumentKind::BookPage);
  frameOn(doc, 0.02);
  const auto [off, on] = offAndOn("gutter", "CuBS", 1, [](Quirel_CropInfo& c, int v) { c.setBookCorrect(v); });
  ASSERT_GT(on.width, 300);
  // Paper only: the page's top margin, a band along the fold and a stretch in the middle.
  const auto mean = [](const Picture& p, double x0, double x1) {
    double sum = 0;
    int n = 0;
    for (int y = int(0.05 * 300); y < int(0.3 * 300); ++y)
      for (int x = int(x0 * 300); x < int(x1 * 300); ++x, ++n) sum += p.luma(x, y);
    return sum / std::max(1, n);
  };
  const double middle = doc.width / 2;
  EXPECT_GT(mean(off, middle - 0.5, middle + 0.5) - mean(off, 0, 0.15), 10) << "the fold is dark without it";
  EXPECT_LE(std::abs(mean(on, middle - 0.5, middle + 0.5) - mean(on, 0, 0.15)), 10) << "the fold is as light as the page";
}

}  // namespace
}  // namespace launchertest
