// The colours of a request's scan (trivolan --request FILE): whichever of the request's two
// places asks for colour matching, and whatever profiles the preferences name, the file's
// embedded profile names the space its pixels are in, so that read through it the colour chart
// gives back its own colours.
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "imageio/IccProfile.h"
#include "kit/Application.h"
#include "kit/TextField.h"
#include "launcher/ShowMessageDialog.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/Scene.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/modes/uiless/UILessScanMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// A display profile with a wider gamut than sRGB, so matched pixels differ from the chart's.
std::string writeWideDisplay(const fs::path& folder) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE wide{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &wide, curves);
  const std::string path = (folder / "wide.icc").string();
  cmsSaveProfileToFile(p, path.c_str());
  cmsCloseProfile(p);
  cmsFreeToneCurve(curve);
  return path;
}

// An RGB to RGB device link, saved under a display profile's name.
std::string writeDeviceLink(const fs::path& folder) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  cmsHPROFILE link = cmsTransform2DeviceLink(t, 4.3, 0);
  const std::string path = (folder / "monitor.icc").string();
  cmsSaveProfileToFile(link, path.c_str());
  cmsCloseProfile(link);
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  return path;
}

// The first bytes of the scanner's own profile: a header that reads, tables that do not.
std::string writeTruncated(const fs::path& folder, const std::string& whole) {
  std::ifstream in(whole, std::ios::binary);
  std::vector<char> bytes(500);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  const std::string path = (folder / "scanner-cut.icc").string();
  std::ofstream(path, std::ios::binary).write(bytes.data(), in.gcount());
  return path;
}

std::vector<std::uint8_t> carriedProfile(const fs::path& file) {
  std::vector<std::uint8_t> bytes;
  TIFF* tif = TIFFOpen(file.c_str(), "r");
  if (!tif) return bytes;
  std::uint32_t size = 0;
  void* data = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data) && data)
    bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  TIFFClose(tif);
  return bytes;
}

class RequestColourRoad : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
    closeAtTearDown = false;
  }
  void TearDown() override {
    kit::Application& app = kit::Application::shared();
    while (app.pendingModalResponders() > 0) {
      kit::Window spare(fnd::Rect(0, 0, 10, 10), kit::kTitledWindowMask);
      app.runModalForWindow(spare);
    }
    ProgramRoadTest::TearDown();
  }
};

// Each way a request can ask for matching, and two profiles that read but cannot match. The
// preferences name the source and target (matching itself switched off there, so they are taken
// as written); the request's scan settings ("ScanDic") and save settings ("SaveInfo") each may
// ask. Read back with Little CMS through the profile the file carries, the middle of each patch
// of the colour chart is the chart's colour within a colour difference of 2. Only matching the
// user asked for and that cannot be made is said, once.
TEST_F(RequestColourRoad, TheFilesProfileDescribesItsPixelsWhateverTheRequestAsks) {
  const fs::path icc = testenv::freshFolder("request-colour-profiles");
  const std::string scanner = fnd::Paths::resourceDir() + "/Color Profiles/TS-800 Virtual Reflective.icc";
  ASSERT_TRUE(fs::exists(scanner));
  const std::string wide = writeWideDisplay(icc);
  const std::string link = writeDeviceLink(icc);
  const std::string cut = writeTruncated(icc, scanner);
  const struct {
    const char* what;
    std::string source, target;
    int scanMatching;            // the scan settings' ColorSetting; -1: not there
    int saveMatching;            // the save settings' ColorSetting; -1: not there
    bool matched;                // the pixels are in the target's space
    bool told;
  } cases[] = {
      {"the scan settings alone ask", scanner, wide, 1, -1, true, false},
      {"the save settings alone ask", scanner, wide, -1, 1, false, false},
      {"both ask", scanner, wide, 1, 1, true, false},
      {"a scanner profile cut short", cut, wide, 1, 1, false, true},
      {"a device link named as the display's profile", scanner, link, 1, 1, false, true},
  };
  constexpr int kResolution = 100;
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  velmor::Scene::Document chart{};
  for (const auto& d : scene.documents())
    if (d.kind == velmor::Scene::DocumentKind::ColourPatches) chart = d;
  ASSERT_GT(chart.width, 0);
  const int chartWidth = int(chart.width * kResolution), chartHeight = int(chart.height * kResolution);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM fromChart = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fnd::Dictionary preferences = Quirel_PreferenceInfo().getDictionary();
    fnd::Dictionary colour = preferences.dictionary("Color");
    colour.set("ColorSync", 0);
    colour.set("InProfileFilePath", c.source);
    colour.set("OutProfileFilePath", c.target);
    preferences.set("Color", colour);
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(preferences), settings + "Preference.xml"));

    const fs::path folder = testenv::freshFolder("request-colour");
    fnd::Dictionary save{{"SaveFileName", "chart"}, {"SaveFileFormat", 1}, {"SaveFilePath", folder.string()}};
    if (c.saveMatching >= 0) {
      save.set("ColorSetting", c.saveMatching);
      save.set("OutputPf_FilePath", c.target);
    }
    fnd::Dictionary setting{{"ColorMode", 2}};
    if (c.scanMatching >= 0) setting.set("ColorSetting", c.scanMatching);
    const fnd::Dictionary request{
        {"UILessMode", 1},
        {"SaveInfo", save},
        {"ScanDic", fnd::Dictionary{{"ScanSetting", setting},
                                    {"InputSource", 0},
                                    {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", kResolution}}}}}}};
    std::vector<std::string> texts;
    beforeAnswer = [&](kit::Window& box) {
      if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) texts.push_back(message->textView()->stringValue());
    };
    delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
    delegate->setRequest(request);
    kit::Application& app = kit::Application::shared();
    app.setDelegate(delegate.get());
    launch();
    Quirel_UILessScanMode* mode = nullptr;
    ASSERT_TRUE(runUntil([&] {
      mode = controller() ? controller()->getUILessMode() : nullptr;
      return mode && !mode->getThumbnailList().empty() && !mode->isDisabled();
    }, 1200)) << "the documents found are offered";
    for (const auto& t : mode->getThumbnailList()) t->setChecked(true);
    mode->clickNextBtn();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "saved, ended";

    // The chart's file: the one of its size.
    fs::path file;
    for (const auto& e : fs::directory_iterator(folder)) {
      const SavedImage s = readSavedImage(e.path());
      if (s.ok && std::abs(int(s.width) - chartWidth) <= 2 && std::abs(int(s.height) - chartHeight) <= 2) file = e.path();
    }
    ASSERT_FALSE(file.empty()) << "the chart was saved";
    const SavedImage saved = readSavedImage(file);
    ASSERT_EQ(saved.bitsPerPixel, 24u);
    const std::vector<std::uint8_t> carried = carriedProfile(file);
    ASSERT_FALSE(carried.empty()) << "the file carries a profile";
    const auto named = imageio::IccProfile::createWithData(fnd::Data(carried.begin(), carried.end()));
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->describesPixels());
    cmsHPROFILE fileProfile = cmsOpenProfileFromMem(carried.data(), cmsUInt32Number(carried.size()));
    ASSERT_NE(fileProfile, nullptr);
    cmsHTRANSFORM fromFile = cmsCreateTransform(fileProfile, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(fromFile, nullptr);
    const std::vector<std::uint8_t> got = roadPackedRows(saved);
    double largest = 0;
    int differing = 0;  // patches whose pixel is not the chart's sRGB value
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) {
        const double cx = chart.x + chart.width * (col + 0.5) / 6, cy = chart.y + chart.height * (row + 0.5) / 4;
        const velmor::Rgb known = scene.colourAt(cx, cy);
        const double knownRgb[3] = {known.r, known.g, known.b};
        const int px = int((cx - chart.x) * kResolution), py = int((cy - chart.y) * kResolution);
        ASSERT_TRUE(px < int(saved.width) && py < int(saved.height));
        const std::uint8_t* pixel = &got[(std::size_t(py) * saved.width + std::size_t(px)) * 3];
        cmsCIELab seen, expected;
        cmsDoTransform(fromFile, pixel, &seen, 1);
        cmsDoTransform(fromChart, knownRgb, &expected, 1);
        largest = std::max(largest, cmsCIE2000DeltaE(&seen, &expected, 1, 1, 1));
        differing += std::abs(int(pixel[0]) - int(std::lround(known.r * 255))) > 3;
      }
    EXPECT_LE(largest, 2.0) << "the chart's colours through the file's profile";
    EXPECT_EQ(differing > 6, c.matched) << "pixels matched into the target, or left as the scanner gave them";
    ASSERT_EQ(texts.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_NE(texts[0].find("cannot be matched"), std::string::npos) << texts[0];
    }
    cmsDeleteTransform(fromFile);
    cmsCloseProfile(fileProfile);
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    beforeAnswer = nullptr;
  }
  cmsDeleteTransform(fromChart);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
}

}  // namespace
}  // namespace launchertest
