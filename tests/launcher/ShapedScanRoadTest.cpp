// Four-corner frames in the real program: the basic mode's platen thumbnails, each a document the
// scanner found, scanned from their thumbnails. The saved file holds the document's box at the
// scan's resolution, the pixels outside the document's four corners white, and a frame drawn
// inside a thumbnail trims the file to that frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "ProgramRoadSupport.h"
#include "kit/Window.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ScanController.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/CTRLS_TOOLThumbnailButton.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/ToolButton.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/modes/basic/StandardMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

class ShapedScanRoad : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
  }
  Quirel_StandardMode* mode() const { return controller() ? controller()->getStandardMode() : nullptr; }
  bool controlsEnabled() const {
    return window() && window()->isEnabled() && mode()->getWindowMaskView() == nullptr &&
           mode()->getScanButton()->getColorPushBT()->isEnabled();
  }
  void thumbnails() {
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    ASSERT_EQ(controller()->getMode(), 0);
    mode()->getPreviewButton()->PreviewBTAction();
    ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getHasPreview(); }, 1200));
    mode()->getPlatenThumbnailButton()->getToolBT()->sendAction();
    ASSERT_TRUE(runUntil([&] { return controlsEnabled() && !mode()->getThumbnailList().empty(); }, 1200));
  }
  fnd::Dictionary scan(const std::string& folder) {
    controller()->getPreferenceInfo()->setSavePath(testenv::freshFolder(folder).string());
    controller()->getPreferenceInfo()->setFileFormat(1);
    fnd::Dictionary request;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        "StandardMode_Scan", nullptr, [&](const fnd::Notification& n) {
          if (n.info()) request = *n.info();
        });
    kit::Application& app = kit::Application::shared();
    app.onNextModalWindow([&app](kit::Window&) { app.stopModalWithCode(1); });
    mode()->getScanButton()->ScanBTAction();
    EXPECT_TRUE(runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() &&
                                      fs::exists(saveFolder()) && !fs::is_empty(saveFolder()); },
                         2400));
    return request;
  }
};

// A point's place against a convex outline: its distance inside (positive) or outside
// (negative) the nearest side.
double insideBy(const std::vector<SPointDouble>& outline, double x, double y) {
  double inside = 1e9, outside = 0;
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SPointDouble a = outline[i], b = outline[(i + 1) % n];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // The corners run clockwise on the screen (y down): inside lies to the right of each side.
    const double d = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
    inside = std::min(inside, d);
    outside = std::min(outside, d);
  }
  return outside < 0 ? outside : inside;
}

// One thumbnail scanned alone, its corners moved to a tilted outline and a frame drawn inside
// it: the file holds the box around the corners (or the trimmed part of it) at the scan's
// resolution, the platen's pixels inside the outline and white outside.
TEST_F(ShapedScanRoad, AShapedAndTrimmedFrameIsSavedAsItsOutlineShows) {
  thumbnails();
  Quirel_StandardMode& m = *mode();
  const auto& list = m.getThumbnailList();
  for (std::size_t i = 1; i < list.size(); ++i) list[i]->setChecked(false);
  Quirel_ThumbnailInfo& thumb = *list[0];
  SPointDouble found[4];
  thumb.getMultiCropPoints(found);
  // The document's box on the preview, its corner pixels inside.
  const double left = found[0].x, top = found[0].y, right = found[2].x, bottom = found[2].y;
  ASSERT_GT(right - left, 60);
  ASSERT_GT(bottom - top, 60);
  // A diamond-like outline leaning inside the box (clockwise on the screen).
  const SPointDouble tilted[4] = {{left + 20, top}, {right, top + 15}, {right - 20, bottom}, {left, bottom - 15}};
  const std::shared_ptr<Quirel_CropInfo> crop = thumb.hasCrop() ? thumb.getCropInfo() : thumb.getThumnailCrop();
  ASSERT_NE(crop, nullptr);
  const SSizeDouble visible = crop->getVisiblePreviewSize_Pixel96();
  // The frame's own units: pixels at the scanner's optical resolution.
  const double unit = visible.width / (right - left + 1);
  ASSERT_NEAR(unit, 4800.0 / velmor::ScanController::kPreviewResolution, 0.01);

  struct Case {
    const char* what;
    bool tilt;
    SRectDouble trim;  // in preview pixels from the box's top left; empty: the whole frame
  } cases[] = {
      {"the document as found", false, {}},
      {"a tilted shape", true, {}},
      {"a trimmed shape", true, makeSRectDouble(5, 5, (right - left) / 2, (bottom - top) / 2)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    thumb.setMultiCropPoints(c.tilt ? tilted : found);
    // The frame drawn inside the thumbnail, in its view's units (origin at the bottom left).
    const SRectDouble whole = makeSRectDouble(0, 0, visible.width, visible.height);
    SRectDouble drawn = whole;
    if (c.trim.size.width > 0)
      drawn = makeSRectDouble(c.trim.origin.x * unit, visible.height - (c.trim.origin.y + c.trim.size.height) * unit,
                              c.trim.size.width * unit, c.trim.size.height * unit);
    crop->setInputRect_Pixel96(drawn);
    const fnd::Dictionary request = scan("shaped-road-" + std::to_string(n++));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(saveFolder())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const SavedImage saved = readSavedImage(files[0]);
    ASSERT_TRUE(saved.ok);
    int resolution = 0;
    velmor::CorrectionSet corrections;
    for (const fnd::Value& item : request.array("CropItem"))
      if (item.toDictionary().intValue("Resolution") > 0) {
        resolution = item.toDictionary().intValue("Resolution");
        corrections = roadCorrections(item.toDictionary());
      }
    ASSERT_GT(resolution, 0);
    const double k = double(resolution) / velmor::ScanController::kPreviewResolution;
    // Where the file lies on the platen, in pixels at the scan's resolution.
    const double fx = (left + c.trim.origin.x) * k, fy = (top + c.trim.origin.y) * k;
    const double fw = (c.trim.size.width > 0 ? c.trim.size.width : right - left + 1) * k;
    const double fh = (c.trim.size.height > 0 ? c.trim.size.height : bottom - top + 1) * k;
    ASSERT_NEAR(double(saved.width), fw, 1);
    ASSERT_NEAR(double(saved.height), fh, 1);
    const int w = int(saved.width), h = int(saved.height);
    const std::vector<std::uint8_t> platen = roadRenderedArea(int(std::lround(fx)), int(std::lround(fy)), w, h, resolution, corrections);
    const std::vector<std::uint8_t> got = roadPackedRows(saved);
    ASSERT_EQ(got.size(), platen.size());
    // The outline through the corner pixels' centres, at the scan's resolution.
    std::vector<SPointDouble> outline;
    for (const SPointDouble& p : c.tilt ? tilted : found) outline.push_back({(p.x + 0.5) * k, (p.y + 0.5) * k});
    // Half a corner pixel of the preview's belongs to the document; a pixel more on either
    // side is left out of the comparison.
    const double band = 0.5 * k + 1.0;
    std::size_t in = 0, out = 0, wrongIn = 0, wrongOut = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double d = insideBy(outline, std::lround(fx) + x + 0.5, std::lround(fy) + y + 0.5);
        const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
        if (d > band) {
          ++in;
          wrongIn += got[at] != platen[at] || got[at + 1] != platen[at + 1] || got[at + 2] != platen[at + 2];
        } else if (d < -band) {
          ++out;
          wrongOut += got[at] != 255 || got[at + 1] != 255 || got[at + 2] != 255;
        }
      }
    EXPECT_GT(in, std::size_t(w) * std::size_t(h) / 3);
    EXPECT_EQ(wrongIn, 0u) << "of " << in << " pixels inside the outline";
    EXPECT_EQ(wrongOut, 0u) << "of " << out << " pixels outside it";
    if (c.tilt) EXPECT_GT(out, std::size_t(w) * std::size_t(h) / 20) << "the tilted outline leaves corners out";
    else EXPECT_EQ(out, 0u);
  }
}

}  // namespace
}  // namespace launchertest
