// The whole program over SANE's test backend: the launcher finds the device, the data source
// opens it through the scan module, and Preview and Scan in the advanced tab save what
// scanimage reads for the same area.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "foundation/PropertyList.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "ui/controls/ColorButton.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

class SaneRoad : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
  }
  Quirel_ExtendMode* mode() const { return controller() ? controller()->getExtendMode() : nullptr; }
  bool controlsEnabled() const {
    return window() && window()->isEnabled() && mode()->getWindowMaskView() == nullptr &&
           mode()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           mode()->getScanButton()->getColorPushBT()->isEnabled() && !mode()->getScanLoop();
  }
};

// scanimage's colour PNM samples (8-bit), after its header and comment lines.
std::vector<std::uint8_t> scanimageColour(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  auto number = [&in] {
    int value = 0;
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> value;
    return value;
  };
  in >> magic;
  width = number();
  height = number();
  number();
  in.get();
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(SaneRoad, PreviewThenScanSavesWhatScanimageReadsForTheSameArea) {
  testenv::SaneTestBackend sane("number_of_devices 1\ntest-picture \"Color pattern\"\n");
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}}),
                                           settings + "InitSetting.xml"));
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
  ASSERT_EQ(delegate->scanners().size(), 1u);
  EXPECT_EQ(delegate->scanners()[0]->UUIDString(), "test:0");
  ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
  ASSERT_TRUE(mode()->getPreviewButton()->getColorPushBT()->performClick());
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getHasPreview(); }, 1200));

  controller()->getPreferenceInfo()->setSavePath(testenv::freshFolder("sane-road").string());
  controller()->getPreferenceInfo()->setFileFormat(1);
  fnd::Dictionary request;
  auto token = fnd::NotificationCenter::defaultCenter().observe("AdvancedMode_Scan", nullptr, [&](const fnd::Notification& n) {
    if (n.info()) request = *n.info();
  });
  ASSERT_TRUE(mode()->getScanButton()->getColorPushBT()->performClick());
  ASSERT_TRUE(runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() &&
                                    fs::exists(saveFolder()) && !fs::is_empty(saveFolder()); },
                       2400));
  SavedImage saved;
  for (const auto& e : fs::directory_iterator(saveFolder())) saved = readSavedImage(e.path());
  ASSERT_TRUE(saved.ok);
  ASSERT_EQ(saved.bitsPerPixel, 24u);

  // The area the request named, as scanimage options: the device rounds the near corner to
  // whole millimetres, and scanimage adds its sizes to the rounded corner.
  int x = 0, y = 0, w = 0, h = 0, res = 0;
  velmor::CorrectionSet corrections;
  for (const fnd::Value& item : request.array("CropItem")) {
    const fnd::Dictionary& crop = item.toDictionary();
    const fnd::Dictionary& rect = crop.dictionary("ScanRect");
    if (crop.intValue("Resolution") <= 0 || rect.real("width") < 1) continue;
    x = int(std::lround(rect.real("X"))), y = int(std::lround(rect.real("Y")));
    w = int(std::lround(rect.real("width"))), h = int(std::lround(rect.real("height")));
    res = crop.intValue("Resolution");
    corrections = roadCorrections(crop);
  }
  ASSERT_GT(res, 0);
  EXPECT_EQ(saved.dpiX, res);
  const double l = x * 254.0 / (res * 10.0), t = y * 254.0 / (res * 10.0);
  const double r = (x + w) * 254.0 / (res * 10.0), b = (y + h) * 254.0 / (res * 10.0);
  char cmd[512];
  const std::string pnm = (testenv::root() / "sane-road.pnm").string();
  std::snprintf(cmd, sizeof cmd,
                "scanimage -d test:0 --mode Color --depth 8 --resolution %d -l %.6f -t %.6f -x %.6f -y %.6f "
                "--format=pnm > %s 2>/dev/null",
                res, l, t, r - std::round(l), b - std::round(t), pnm.c_str());
  ASSERT_EQ(std::system(cmd), 0) << cmd;
  int ew = 0, eh = 0;
  const std::vector<std::uint8_t> read = scanimageColour(pnm, ew, eh);
  EXPECT_EQ(saved.width, std::size_t(ew));
  EXPECT_EQ(saved.height, std::size_t(eh));
  // The crop's corrections (the unsharp mask is on by default) on what the device gave.
  const std::vector<std::uint8_t> expected = roadCorrectedDeviceRows(read, ew, eh, res, corrections);
  ASSERT_EQ(expected.size(), read.size());
  EXPECT_TRUE(roadPackedRows(saved) == expected) << cmd;
}

}  // namespace
}  // namespace launchertest
