// The scanner's corrections on every road into the scan: the basic tab's check boxes, the
// advanced tab's frame settings, the multi-scan tab's recommended corrections and a request
// without the main window. Each road scans the virtual scanner's documents that need correcting
// twice, with the correction off and on, and the saved pictures show it by a measure a person
// would agree with; the same measure fails with the switch off.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ProgramRoadSupport.h"
#include "RoadPictures.h"
#include "TestEnvironment.h"
#include "capture/Constants.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/Scene.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "ui/controls/CTRLS_CheckBox.h"
#include "ui/controls/CTRLS_ImageSourcePopup.h"
#include "ui/controls/CTRLS_MSScanButton.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_STDCheckBox.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/ColorButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/base/BaseScanMode.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/modes/multiscan/MultiScanMode.h"
#include "ui/modes/uiless/UILessScanMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using Kind = velmor::Scene::DocumentKind;

using Picture = RoadPicture;

Picture pictureOf(const fs::path& file) {
  SCOPED_TRACE(file.string());
  return roadPictureOf(readSavedImage(file));
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

// Dust on a print: pixels that stand out from all eight pixels four away by more than 40 levels,
// the same way (a speck's, not an edge's or a hair's).
int specklePixels(const Picture& p) {
  int n = 0;
  for (int y = 4; y + 4 < p.height; ++y)
    for (int x = 4; x + 4 < p.width; ++x) {
      const int l = p.luma(x, y);
      int brighter = 0, darker = 0;
      for (int dy = -4; dy <= 4; dy += 4)
        for (int dx = -4; dx <= 4; dx += 4) {
          if (dx == 0 && dy == 0) continue;
          const int d = l - p.luma(x + dx, y + dy);
          brighter += d > 40;
          darker += d < -40;
        }
      n += brighter == 8 || darker == 8;
    }
  return n;
}

// Dust on film, which blocks the light: near-black pixels with all eight pixels ten away (past a
// speck's edge) brighter by more than 60 levels, more than the film grain's whole swing, so the
// grain, which dust reduction leaves as it is, does not count.
int filmDustPixels(const Picture& p) {
  int n = 0;
  for (int y = 10; y + 10 < p.height; ++y)
    for (int x = 10; x + 10 < p.width; ++x) {
      const int l = p.luma(x, y);
      if (l >= 45) continue;
      bool alone = true;
      for (int dy = -10; dy <= 10 && alone; dy += 10)
        for (int dx = -10; dx <= 10 && alone; dx += 10)
          if ((dx || dy) && p.luma(x + dx, y + dy) - l <= 60) alone = false;
      n += alone;
    }
  return n;
}

// The mean of the pixels the picture without the correction has in [lo, hi], in either picture.
std::pair<double, double> meansWhere(const Picture& off, const Picture& on, int lo, int hi, int& count) {
  double a = 0, b = 0;
  count = 0;
  for (int y = 0; y < std::min(off.height, on.height); ++y)
    for (int x = 0; x < std::min(off.width, on.width); ++x) {
      const int l = off.luma(x, y);
      if (l < lo || l > hi) continue;
      a += l;
      b += on.luma(x, y);
      ++count;
    }
  return {a / std::max(1, count), b / std::max(1, count)};
}

// The means and the spread of the picture's 8 x 8 blocks, luminance: the spread of each block
// about the plane that fits it best (so a smooth shading does not count, only what is finer).
struct Blocks {
  int columns = 0, rows = 0;
  std::vector<double> mean, spread;
};
Blocks blocksOf(const Picture& p) {
  Blocks b;
  b.columns = p.width / 8;
  b.rows = p.height / 8;
  for (int by = 0; by < b.rows; ++by)
    for (int bx = 0; bx < b.columns; ++bx) {
      double sum = 0, sx = 0, sy = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const double l = p.luma(bx * 8 + x, by * 8 + y);
          sum += l, sx += l * (x - 3.5), sy += l * (y - 3.5);
        }
      const double mean = sum / 64, gx = sx / 336, gy = sy / 336;  // 336: the sum of (x - 3.5)^2 over the block
      double square = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const double r = p.luma(bx * 8 + x, by * 8 + y) - (mean + gx * (x - 3.5) + gy * (y - 3.5));
          square += r * r;
        }
      b.mean.push_back(mean);
      b.spread.push_back(std::sqrt(square / 64));
    }
  return b;
}
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

enum class Road { Basic, Advanced, MultiScan, UILess };
enum class Correction { Dust, Backlight, AutoPhoto, AutoDocument, Grain };

struct Case {
  Road road;
  Correction correction;
  const char* name;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CorrectionPathsRoad : public ProgramRoadTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    deviceFile_ = std::make_unique<testenv::ScopedEnv>(capture::kDeviceFileVariable, roadDeviceFileWithScene("Defects"));
    ProgramRoadTest::SetUp();
    withoutLastSettings();
  }
  void TearDown() override {
    spendUnusedAnswers();
    ProgramRoadTest::TearDown();
    resources_.reset();
    deviceFile_.reset();
  }

  static velmor::DeviceModel model() {
    return velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  }
  static velmor::Scene::Document platenDocument(Kind kind) {
    const velmor::DeviceModel m = model();
    const velmor::Scene scene = velmor::Scene::platen(m.platenWidth, m.platenHeight, velmor::Scene::Layout::Defects);
    for (const auto& d : scene.documents())
      if (d.kind == kind) return d;
    ADD_FAILURE() << "no such document";
    return {};
  }

  void startWithMode(int mode) {
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", mode}, {"BeforeMode", 0}}),
                                             settings + "InitSetting.xml"));
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    ASSERT_EQ(controller()->getMode(), mode);
  }
  void saveTiffsTo(const fs::path& folder) {
    controller()->getPreferenceInfo()->setSavePath(folder.string());
    controller()->getPreferenceInfo()->setFileFormat(1);
  }
  // The after-scan question, answered with its first choice as soon as it is up.
  void answerTheNextBox() {
    kit::Application& app = kit::Application::shared();
    app.onNextModalWindow([this, &app](kit::Window& box) {
      boxes.push_back(typeid(box).name());
      app.stopModalWithCode(1);
    });
  }

  // ---- The basic tab: the correction's check box, ticked or not, on the frame found.
  Quirel_StandardMode* basic() const { return controller() ? controller()->getStandardMode() : nullptr; }
  bool basicReady(bool toScan = true) const {
    return window() && window()->isEnabled() && basic()->getWindowMaskView() == nullptr &&
           basic()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           (!toScan || basic()->getScanButton()->getColorPushBT()->isEnabled());
  }
  // The focus frame laid on a document, `inset` inches inside its edges, at 300 dpi, selected as
  // a click on it leaves it (the basic tab's boxes write into the selected frames).
  void frameOn(Quirel_BaseScanMode& m, const velmor::Scene::Document& d, double inset) {
    Quirel_CropInfo* crop = m.getFocusCrop();
    ASSERT_NE(crop, nullptr);
    const double k = m.getPlatenResolution();
    const double w = (d.width - 2 * inset) * k, h = (d.height - 2 * inset) * k;
    // The frame's origin is its bottom left corner, y up from the platen's bottom edge.
    const double bottom = model().platenHeight - (d.y + d.height);
    crop->setInputRect_Pixel96({{(d.x + inset) * k, (bottom + inset) * k}, {w, h}});
    crop->setOutputWidth_Pixel96(w);
    crop->setOutputHeight_Pixel96(h);
    crop->setResolution(300);
    m.updateCropRectFromCrop(*crop, false);
    crop->setSelect(true);
  }

  // ---- The basic tab: the correction's check box, ticked or not. Dust is the film's box (the
  // first frame of the strip is dusty); backlight is scanned in the frame the preview found
  // around every document; the automatic corrections in a frame on the document they are for.
  std::pair<Picture, Picture> basicOffAndOn(Correction correction) {
    using Row = Quirel_StandardMode::CorrectRow;
    struct Way {
      int source;
      Row row;
      const char* key;
      int value;
    };
    Way way = correction == Correction::Dust        ? Way{4, Row::ReduceDustFAU, "SIRScan", 3}
              : correction == Correction::Backlight ? Way{0, Row::BackLight, "BacklightCorrect", 3}
              : correction == Correction::AutoPhoto ? Way{0, Row::AutoPhoto, "AUTOFINEPHOTO", 3}
                                                    : Way{13, Row::AutoDoc, "AUTOFINEDOCUMENT", 1};
    startWithMode(0);
    Quirel_StandardMode& m = *basic();
    std::pair<Picture, Picture> out;
    // Documents in colour: the colour document source where the model has one, else magazines.
    if (correction == Correction::AutoDocument && !m.getImgSrcPopup()->isExistAtRepresentedNumber(13)) way.source = 1;
    if (way.source != 0) {
      EXPECT_TRUE(m.getImgSrcPopup()->isExistAtRepresentedNumber(way.source));
      m.getImgSrcPopup()->selectAtRepresentedNumber(way.source);
      m.getImgSrcPopup()->ImgSrcPopupAction();
    }
    EXPECT_TRUE(runUntil([&] { return m.getImageSource() == way.source && basicReady(false); }, 1200));
    m.getPreviewButton()->PreviewBTAction();
    EXPECT_TRUE(runUntil([&] { return basicReady() && m.getHasPreview(); }, 1200)) << "the preview was shown";
    if (correction == Correction::AutoPhoto) frameOn(m, platenDocument(Kind::FadedPhoto), 0.0);
    if (correction == Correction::AutoDocument) frameOn(m, platenDocument(Kind::BookPage), 0.02);
    if (Quirel_CropInfo* focus = m.getFocusCrop()) focus->setSelect(true);
    Quirel_CTRLS_STDCheckBox* box = m.getCorrectCheckBox(way.row);
    EXPECT_NE(box, nullptr);
    if (!box) return out;
    EXPECT_FALSE(m.getCorrectRowView(way.row)->isHidden()) << "the box shows";
    EXPECT_TRUE(box->getCheckBox()->isEnabled()) << "the box can be ticked";
    fnd::Dictionary asked;
    auto token = fnd::NotificationCenter::defaultCenter().observe("StandardMode_Scan", nullptr,
                                                                  [&](const fnd::Notification& n) {
                                                                    if (n.info()) asked = *n.info();
                                                                  });
    for (const bool on : {false, true}) {
      if (box->isChecked() != on) box->getCheckBox()->performClick();
      EXPECT_EQ(box->isChecked(), on);
      const fs::path folder = testenv::freshFolder(std::string("basic-paths-") + (on ? "on" : "off"));
      saveTiffsTo(folder);
      kit::Application& app = kit::Application::shared();
      answerTheNextBox();
      m.getScanButton()->ScanBTAction();
      EXPECT_TRUE(runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && basicReady() &&
                                        !filesIn(folder).empty() && app.pendingModalResponders() == 0; },
                           2400));
      // Every frame scanned carries the box's value.
      int frames = 0;
      for (const fnd::Value& item : asked.array("CropItem")) {
        const fnd::Dictionary& crop = item.toDictionary();
        if (crop.intValue("Resolution") <= 0) continue;
        ++frames;
        EXPECT_EQ(crop.intValue(way.key), on ? way.value : 0) << way.key;
      }
      EXPECT_GT(frames, 0);
      const std::vector<fs::path> files = filesIn(folder);
      if (files.empty()) return out;
      (on ? out.second : out.first) = pictureOf(files.front());
    }
    return out;
  }

  // ---- The advanced tab: the frame laid on the document and selected, the correction's popup
  // set.
  Quirel_ExtendMode* advanced() const { return controller() ? controller()->getExtendMode() : nullptr; }
  bool advancedReady() const {
    return window() && window()->isEnabled() && advanced()->getWindowMaskView() == nullptr &&
           advanced()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           advanced()->getScanButton()->getColorPushBT()->isEnabled() && !advanced()->getScanLoop();
  }
  std::pair<Picture, Picture> advancedOffAndOn(Correction correction) {
    startWithMode(1);
    Quirel_ExtendMode& m = *advanced();
    EXPECT_TRUE(runUntil([&] { return advancedReady(); }, 1200));
    m.getPreviewButton()->getColorPushBT()->performClick();
    EXPECT_TRUE(runUntil([&] { return advancedReady() && m.getFocusCrop() && m.getHasPreview(); }, 1200));
    std::pair<Picture, Picture> out;
    if (!m.getFocusCrop()) return out;
    Quirel_CropInfo& crop = *m.getFocusCrop();
    frameOn(m, platenDocument(correction == Correction::Dust ? Kind::DustyPhoto : Kind::BacklitPhoto), 0.05);
    // The correction's popup of the image settings, as the user picks a level.
    Quirel_CTRLS_PopupButton* popup =
        correction == Correction::Dust ? m.getReduceDustPopup() : m.getBacklightCorrectPopup();
    EXPECT_NE(popup, nullptr);
    if (!popup) return out;
    EXPECT_TRUE(popup->getPopupBT()->isEnabled()) << "the popup can be used";
    // The middle level where the popup offers levels, else its one "on".
    int level = 0;
    for (const int v : {2, 1, 3})
      if (level == 0 && popup->isExistAtRepresentedNumber(v)) level = v;
    EXPECT_GT(level, 0) << "the popup offers the correction";
    for (const bool on : {false, true}) {
      popup->selectAtRepresentedNumber(on ? level : 0);
      popup->popUpBTAction();
      EXPECT_EQ(correction == Correction::Dust ? crop.getReduceDust() : crop.getBackLightCorrect(), on ? level : 0)
          << "the frame takes the popup's level";
      const fs::path folder = testenv::freshFolder(std::string("advanced-paths-") + (on ? "on" : "off"));
      saveTiffsTo(folder);
      EXPECT_TRUE(m.getScanButton()->getColorPushBT()->performClick());
      EXPECT_TRUE(runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && advancedReady() &&
                                        !filesIn(folder).empty(); },
                           2400));
      const std::vector<fs::path> files = filesIn(folder);
      if (files.empty()) return out;
      (on ? out.second : out.first) = pictureOf(files.front());
    }
    return out;
  }

  // ---- The multi-scan tab: "Apply the recommended image corrections" ticked or not; the
  // scanner finds the documents, one file each in reading order.
  std::pair<Picture, Picture> multiScanOffAndOn(Correction correction) {
    resources_ = std::make_unique<testenv::ScopedEnv>("TRIVOLAN_RESOURCE_DIR", roadOlderModelResources("paths-road-resources"));
    startWithMode(2);
    Quirel_MultiScanMode* ms = controller()->getMultiScanMode();
    std::pair<Picture, Picture> out;
    EXPECT_NE(ms, nullptr) << "no multi-scan tab";
    if (!ms) return out;
    Quirel_CTRLS_CheckBox* recommended = ms->getRecommendImageSettingCbx();
    EXPECT_NE(recommended, nullptr) << "the model offers the recommended corrections";
    if (!recommended) return out;
    if (ms->getResultCbx() && ms->getResultCbx()->isChecked()) ms->getResultCbx()->getCheckBox()->performClick();
    const std::size_t documents =
        velmor::Scene::platen(model().platenWidth, model().platenHeight, velmor::Scene::Layout::Defects).documents().size();
    // Reading order: the dusty photo, then the faded one.
    const std::size_t wanted = correction == Correction::Dust ? 0 : 1;
    for (const bool on : {false, true}) {
      if (recommended->isChecked() != on) recommended->getCheckBox()->performClick();
      EXPECT_EQ(ms->getRecommendImageSetting(), on);
      const fs::path folder = testenv::freshFolder(std::string("multiscan-paths-") + (on ? "on" : "off"));
      saveTiffsTo(folder);
      EXPECT_TRUE(runUntil([&] { return ms->getScanBtn()->getColorPushBT()->isEnabled() && window()->isEnabled(); }, 1200));
      ms->getScanBtn()->ScanBTAction();
      EXPECT_TRUE(runUntil([&] { return filesIn(folder).size() >= documents && !delegate->isTransferring() &&
                                        window()->isEnabled(); },
                           2400))
          << filesIn(folder).size() << " files";
      const std::vector<fs::path> files = filesIn(folder);
      if (files.size() <= wanted) return out;
      (on ? out.second : out.first) = pictureOf(files[wanted]);
    }
    return out;
  }

  // ---- A request without the main window: a film scan with the correction's key in its first
  // crop entry; the frame of the strip that needs it (in turn dusty, backlit and plain) is the
  // one checked in the frame-select dialog.
  std::pair<Picture, Picture> requestOffAndOn(Correction correction) {
    closeAtTearDown = false;
    const char* key = correction == Correction::Dust        ? "ReduceDust"
                      : correction == Correction::Backlight ? "BacklightCorrect"
                                                            : "GrainCorrect";
    const std::size_t frame = correction == Correction::Dust ? 0 : correction == Correction::Backlight ? 1 : 2;
    // Grain shows at a film scan's resolution; at 300 dpi each pixel averages thirty grains.
    const int resolution = correction == Correction::Grain ? 1200 : 300;
    std::pair<Picture, Picture> out;
    kit::Application& app = kit::Application::shared();
    for (const bool on : {false, true}) {
      const fs::path folder = testenv::freshFolder(std::string("request-paths-") + (on ? "on" : "off"));
      const fnd::Dictionary request{
          {"UILessMode", 1},
          {"SaveInfo", fnd::Dictionary{{"SaveFileName", "film"}, {"SaveFileFormat", 1}, {"SaveFilePath", folder.string()}}},
          {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                      {"InputSource", 4},
                                      {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", resolution}, {key, on ? 2 : 0}}}}}}};
      delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
      delegate->setRequest(request);
      app.setDelegate(delegate.get());
      launch();
      Quirel_UILessScanMode* mode = nullptr;
      EXPECT_TRUE(runUntil([&] {
        mode = controller() ? controller()->getUILessMode() : nullptr;
        return mode && mode->getThumbnailList().size() > frame && !mode->isDisabled();
      }, 1200)) << "the frames found are offered";
      if (!mode || mode->getThumbnailList().size() <= frame) return out;
      for (std::size_t i = 0; i < mode->getThumbnailList().size(); ++i) mode->getThumbnailList()[i]->setChecked(i == frame);
      mode->clickNextBtn();
      EXPECT_TRUE(runUntil([&] { return !filesIn(folder).empty() && !delegate->isTransferring() && app.isTerminated(); },
                           2400))
          << "the checked frame was saved and the program ended";
      const std::vector<fs::path> files = filesIn(folder);
      EXPECT_EQ(files.size(), 1u);
      if (files.empty()) return out;
      (on ? out.second : out.first) = pictureOf(files.front());
      app.setDelegate(nullptr);
      delegate.reset();
      app.resetTerminated();
    }
    return out;
  }

  std::pair<Picture, Picture> offAndOn(const Case& c) {
    switch (c.road) {
      case Road::Basic: return basicOffAndOn(c.correction);
      case Road::Advanced: return advancedOffAndOn(c.correction);
      case Road::MultiScan: return multiScanOffAndOn(c.correction);
      case Road::UILess: return requestOffAndOn(c.correction);
    }
    return {};
  }

 private:
  std::unique_ptr<testenv::ScopedEnv> deviceFile_, resources_;
};

TEST_P(CorrectionPathsRoad, TheSwitchChangesTheSavedPixels) {
  const Case& c = GetParam();
  const auto [off, on] = offAndOn(c);
  ASSERT_GT(off.width, 100);
  ASSERT_EQ(on.width, off.width);
  ASSERT_EQ(on.height, off.height);
  switch (c.correction) {
    case Correction::Dust: {
      // At least nine in ten of the specks' pixels are gone (the film's dark specks on the film
      // roads, a print's on the others).
      const bool film = c.road == Road::Basic || c.road == Road::UILess;
      const int before = film ? filmDustPixels(off) : specklePixels(off);
      const int after = film ? filmDustPixels(on) : specklePixels(on);
      EXPECT_GE(before, 30) << "the specks show without the correction";
      EXPECT_LE(after * 10, before) << before << " speck pixels without, " << after << " with dust reduction";
      break;
    }
    case Correction::Backlight: {
      // The shadows come up, the highlights stay within 5 levels.
      int shadows = 0, lights = 0;
      const auto [shadowOff, shadowOn] = meansWhere(off, on, 0, 59, shadows);
      const auto [lightOff, lightOn] = meansWhere(off, on, 201, 255, lights);
      ASSERT_GT(shadows, 500);
      ASSERT_GT(lights, 500);
      EXPECT_GT(shadowOn, shadowOff + 15) << "the shadows' mean is lifted";
      EXPECT_LE(std::abs(lightOn - lightOff), 5.0) << "the highlights stay";
      break;
    }
    case Correction::AutoDocument: {
      // A book page: away from its fold, the paper white in every channel and the text's edges
      // steeper.
      const int x0 = off.width * 4 / 10, x1 = off.width * 9 / 10;
      const auto paper = [&](const Picture& p) {
        std::array<double, 3> mean{};
        int n = 0;
        for (int y = 15; y < 90; ++y)
          for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) mean[std::size_t(c)] += p.at(x, y)[c];
        for (double& m : mean) m /= std::max(1, n);
        return *std::min_element(mean.begin(), mean.end());
      };
      // The text block's edges: neighbours more than 8 levels apart without the correction;
      // their steps grow by a tenth or more.
      double across = 0, sharpened = 0;
      for (int y = 240; y < off.height - 150; ++y)
        for (int x = x0 + 1; x < x1; ++x) {
          const int step = std::abs(off.luma(x, y) - off.luma(x - 1, y));
          if (step <= 8) continue;
          across += step;
          sharpened += std::abs(on.luma(x, y) - on.luma(x - 1, y));
        }
      ASSERT_GT(across, 1000);
      // White: above the light grey an automatic tone leaves it, in every channel.
      EXPECT_LT(paper(off), 250.0) << "the paper is not white without the correction";
      EXPECT_GE(paper(on), 250.0) << "the paper is white";
      EXPECT_GT(sharpened, across * 1.1) << "text edge steps " << across << " without, " << sharpened << " with";
      break;
    }
    case Correction::Grain: {
      // The grain: the blocks' typical spread about their plane (the photo's flat stretches,
      // its edges a few blocks among many) at least halves. The edges: between neighbouring
      // blocks whose means differ by more than 20 levels, the steps stay within a tenth.
      const Blocks a = blocksOf(off), b = blocksOf(on);
      EXPECT_GE(median(a.spread), 4.0) << "the grain shows without the correction";
      EXPECT_LE(median(b.spread) * 2, median(a.spread)) << "grain " << median(a.spread) << " without, " << median(b.spread)
                                                         << " with";
      double across = 0, kept = 0;
      for (int y = 0; y < a.rows; ++y)
        for (int x = 1; x < a.columns; ++x) {
          const std::size_t i = std::size_t(y * a.columns + x);
          const double step = std::abs(a.mean[i] - a.mean[i - 1]);
          if (step <= 20) continue;
          across += step;
          kept += std::abs(b.mean[i] - b.mean[i - 1]);
        }
      ASSERT_GT(across, 500);
      EXPECT_NEAR(kept, across, across / 10) << "edge steps " << across << " without, " << kept << " with";
      break;
    }
    case Correction::AutoPhoto: {
      // A faded photo restored, as fading correction restores it.
      expectFadedPhotoRestored(off, on);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CorrectionPathsRoad,
    ::testing::Values(Case{Road::Basic, Correction::Dust, "BasicFilmDust"},
                      Case{Road::Basic, Correction::Backlight, "BasicBacklight"},
                      Case{Road::Basic, Correction::AutoPhoto, "BasicAutoPhoto"},
                      Case{Road::Basic, Correction::AutoDocument, "BasicAutoDocument"},
                      Case{Road::Advanced, Correction::Dust, "AdvancedDust"},
                      Case{Road::Advanced, Correction::Backlight, "AdvancedBacklight"},
                      Case{Road::MultiScan, Correction::Dust, "MultiScanRecommendedDust"},
                      Case{Road::MultiScan, Correction::AutoPhoto, "MultiScanRecommendedAutoPhoto"},
                      Case{Road::UILess, Correction::Dust, "RequestDust"},
                      Case{Road::UILess, Correction::Backlight, "RequestBacklight"},
                      Case{Road::UILess, Correction::Grain, "RequestGrain"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
