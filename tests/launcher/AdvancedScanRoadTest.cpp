// The advanced mode's main road in the real program: opened in the advanced tab with the
// simulated scanner, Preview shows the platen with a frame on the first document, 600 dpi is
// chosen from the resolution list, and Scan leaves a JPEG of the frame in the save folder.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "AdvancedRoadSupport.h"
#include "TestEnvironment.h"
#include "ProgramRoadSupport.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIRoot.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/Timer.h"
#include "kit/Menu.h"
#include "kit/Window.h"
#include "launcher/DirectTWAINPort.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ScanController.h"
#include "ui/adjust/ColorBalanceDialog.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneCurveDialog.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_ResolutionComboBox.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/Units.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAdvancedRoadScanner = kVirtualRoadScanner;

struct AdvancedRoadPosts {
  explicit AdvancedRoadPosts(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      tokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
          name, nullptr, [this](const fnd::Notification& n) { posts.push_back({n.name, n.sender}); }));
  }
  int count(const std::string& name, const void* sender) const {
    return static_cast<int>(std::count_if(posts.begin(), posts.end(), [&](const auto& p) {
      return p.first == name && p.second == sender;
    }));
  }
  std::vector<std::pair<std::string, const void*>> posts;
  std::vector<fnd::NotificationCenter::Token> tokens;
};

// The advanced tab's shared set-up (settings ignored, its controls' state).
class AdvancedScanRoad : public AdvancedRoadTest {};

TEST_F(AdvancedScanRoad, PreviewFramesTheFirstDocumentAndScanAt600SavesItsJpeg) {
  // Opened in the advanced tab, with no preview of its own at the opening.
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}}),
                                           settings + "InitSetting.xml"));
  AdvancedRoadPosts posts({"Preview_Scan", "AdvancedMode_Scan", "ntfQuirel_SaveInfo"});
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
  ASSERT_EQ(controller()->getMode(), 1);
  Quirel_ExtendMode& m = *mode();
  // A preview asked for at the opening ends first.
  ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
  const int before = posts.count("Preview_Scan", root());

  // Preview.
  ASSERT_TRUE(m.getPreviewButton()->getColorPushBT()->performClick());
  EXPECT_FALSE(window()->isEnabled());
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && m.getFocusCrop() && m.getHasPreview(); }, 1200))
      << "the preview was shown with the controls enabled again";
  EXPECT_EQ(posts.count("Preview_Scan", root()), before + 1);
  int focused = 0;
  for (const auto& crop : m.getCropList()) focused += crop->isFocus();
  EXPECT_EQ(focused, 1);
  EXPECT_FALSE(m.getFocusCrop()->getCropView()->isHidden());
  const fs::path shots = testenv::buildDir() / "launcher" / "screenshots";
  fs::create_directories(shots);
  ASSERT_TRUE(window()->grabToPng((shots / "advanced-preview.png").string()));

  // 600 dpi from the resolution list.
  Quirel_CTRLS_ResolutionComboBox& list = *m.getResolutionComboBox();
  int item = -1;
  for (int i = 0; i < list.getPopupBT()->numberOfItems(); ++i)
    if (list.getRepresentedNumberAtIndex(i) == 600) item = i;
  ASSERT_GE(item, 0) << "600 dpi is offered";
  kit::Menu::onNextPopUp([item](kit::Menu&) { return item; });
  list.getPopupBT()->performClick();
  ASSERT_EQ(m.getFocusCrop()->getResolution(), 600);

  // Scan.
  controller()->getPreferenceInfo()->setSavePath(testenv::freshFolder("advanced-road-jpeg").string());
  const Quirel_CropInfo& frame = *m.getFocusCrop();
  const int platen = m.getPlatenResolution();
  const double frameWidth = convertResolution(frame.getOutputWidth_Pixel96(), platen, 600);
  const double frameHeight = convertResolution(frame.getOutputHeight_Pixel96(), platen, 600);
  // The corrections the frame asks the scanner for, as the request carries them.
  velmor::CorrectionSet corrections;
  auto scanToken = fnd::NotificationCenter::defaultCenter().observe(
      "AdvancedMode_Scan", nullptr, [&](const fnd::Notification& n) {
        if (!n.info()) return;
        for (const fnd::Value& item : n.info()->array("CropItem"))
          if (item.toDictionary().intValue("Resolution") > 0) corrections = roadCorrections(item.toDictionary());
      });
  ASSERT_TRUE(m.getScanButton()->getColorPushBT()->performClick());
  ASSERT_TRUE(runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() &&
                                    fs::exists(saveFolder()) && !fs::is_empty(saveFolder()); },
                       2400));
  EXPECT_EQ(posts.count("AdvancedMode_Scan", root()), 1);
  EXPECT_EQ(posts.count("ntfQuirel_SaveInfo", root()), 1);

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(saveFolder())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".jpg");
  const SavedImage saved = readSavedImage(files[0]);
  ASSERT_TRUE(saved.ok);
  // The frame's size at 600 dpi, within the preview's mapping (1/75 inch: 8 pixels at 600 dpi).
  const int slack = 600 / velmor::ScanController::kPreviewResolution + 1;
  EXPECT_NEAR(double(saved.width), frameWidth, 2 * slack);
  EXPECT_NEAR(double(saved.height), frameHeight, 2 * slack);
  EXPECT_EQ(saved.dpiX, 600);
  EXPECT_EQ(saved.dpiY, 600);
  EXPECT_FALSE(saved.properties.dictionary("{Exif}").empty()) << "an EXIF segment";
  // The pixels are the platen's at the first document: the best origin within the mapping's
  // slack; JPEG at the program's quality, so a mean difference of 2.5 levels allows its loss.
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kAdvancedRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  ASSERT_FALSE(scene.documents().empty());
  const auto& doc = scene.documents().front();
  // The area and its slack are rendered once; each origin compares a window of it.
  const std::vector<std::uint8_t> savedRows = roadPackedRows(saved);
  const int w = int(saved.width), h = int(saved.height), wide = w + 2 * slack;
  const std::vector<std::uint8_t> around =
      roadRenderedArea(int(std::lround(doc.x * 600)) - slack, int(std::lround(doc.y * 600)) - slack, wide,
                           h + 2 * slack, 600, corrections);
  ASSERT_EQ(around.size(), std::size_t(wide) * std::size_t(h + 2 * slack) * 3);
  ASSERT_EQ(savedRows.size(), std::size_t(w) * std::size_t(h) * 3);
  // Every origin judged on every 8th row, then the three closest on every row.
  const auto differenceAt = [&](int dx, int dy, int step) {
    return meanByteDifference(savedRows.data(), std::size_t(w) * 3, h,
                              around.data() + (std::size_t(dy) * std::size_t(wide) + std::size_t(dx)) * 3,
                              std::size_t(wide) * 3, step);
  };
  std::vector<std::pair<double, std::pair<int, int>>> origins;
  for (int dy = 0; dy <= 2 * slack; ++dy)
    for (int dx = 0; dx <= 2 * slack; ++dx) origins.push_back({differenceAt(dx, dy, 8), {dx, dy}});
  const std::size_t closest = std::min<std::size_t>(3, origins.size());
  std::partial_sort(origins.begin(), origins.begin() + std::ptrdiff_t(closest), origins.end());
  double best = 1e9;
  for (std::size_t i = 0; i < closest; ++i)
    best = std::min(best, differenceAt(origins[i].second.first, origins[i].second.second, 1));
  EXPECT_LT(best, 2.5);
  EXPECT_TRUE(controlsEnabled());
}

// Adjustment dialogs the user closed with their Close buttons stay closed through the next
// preview and scan: nothing the road does on the way shows them again.
TEST_F(AdvancedScanRoad, DialogsClosedByTheirButtonsStayClosedThroughPreviewAndScan) {
  // The way a new user comes: the basic tab first, then the advanced tab chosen.
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
  Quirel_UserInterfaceModule& c = *controller();
  ASSERT_TRUE(c.getTabView()->getTabView()->selectTabViewItem(c.getTabView()->extendTabItem()));
  ASSERT_TRUE(runUntil([&] { return c.getMode() == 1 && mode(); }, 400)) << "the mode question answered";
  Quirel_ExtendMode& m = *mode();
  ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
  m.ntf_colorBalanceOpen(fnd::Notification{"", nullptr});
  m.ntf_contrastOpen(fnd::Notification{"", nullptr});
  m.ntf_histogramOpen(fnd::Notification{"", nullptr});
  m.ntf_toneCurveOpen(fnd::Notification{"", nullptr});
  m.ntf_finalReviewOpen(fnd::Notification{"", nullptr});
  std::vector<std::pair<kit::Window*, kit::Button*>> dialogs;
  const auto add = [&](auto* dialog) { dialogs.emplace_back(dialog->getWindow(), dialog->closeButton()); };
  add(m.getColorBalanceDialog());
  add(m.getToneBCDialog());
  add(m.getHistogramDialog());
  add(m.getToneCurveDialog());
  add(m.getFinalReviewDialog());
  for (const auto& [window, close] : dialogs) {
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_TRUE(close->performClick());
    ASSERT_FALSE(window->isVisible());
  }
  std::vector<std::string> shown;
  auto watch = fnd::Timer::scheduled(
      0.01, true,
      [&](fnd::Timer&) {
        for (const auto& [window, close] : dialogs)
          if (window->isVisible()) shown.push_back(window->title());
      },
      fnd::kCommonModes);
  ASSERT_TRUE(m.getPreviewButton()->getColorPushBT()->performClick());
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && m.getHasPreview(); }, 1200));
  controller()->getPreferenceInfo()->setSavePath(testenv::freshFolder("advanced-road-closed-dialogs").string());
  ASSERT_TRUE(m.getScanButton()->getColorPushBT()->performClick());
  ASSERT_TRUE(runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() &&
                                    fs::exists(saveFolder()) && !fs::is_empty(saveFolder()); },
                       2400));
  watch->invalidate();
  EXPECT_TRUE(shown.empty()) << "shown again: " << shown.front();
}

}  // namespace
}  // namespace launchertest
