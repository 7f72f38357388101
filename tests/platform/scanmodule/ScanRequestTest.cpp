#include "scanmodule/ScanRequest.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "ReportLog.h"
#include "TestEnvironment.h"
#include "capture/ScannerDevice.h"
#include "foundation/Paths.h"
#include "foundation/PrivateFolder.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/ScanController.h"

using velmor::ColourMode;
using velmor::ScanRequest;
using velmor::Source;

namespace {

fnd::Dictionary rect(double x, double y, double w, double h) {
  return fnd::Dictionary{{"X", x}, {"Y", y}, {"width", w}, {"height", h}};
}

fnd::Dictionary crop(int res, fnd::Dictionary r) { return fnd::Dictionary{{"Resolution", res}, {"ScanRect", std::move(r)}}; }

}  // namespace

TEST(ScanRequest, TurnsCropsIntoAreasAtTheirResolution) {
  velmor::DeviceModel model;
  model.maximumResolution = 4800;
  const std::string temp = testenv::freshFolder("request-temp").string();
  const fnd::Dictionary request{
      {"ScanSetting", fnd::Dictionary{{"ColorMode", 1}, {"Threshold", 90}, {"NoCloseUI", 2}, {"TemporaryPath", temp}}},
      {"InputSource", 0},
      {"BitDepth", 16},
      {"CropItem", fnd::Array{fnd::Dictionary{}, crop(300, rect(10, 20, 600, 400)), crop(9600, rect(960, 0, 9600, 4800))}}};
  const ScanRequest r = ScanRequest::fromDictionary(request, model);
  EXPECT_EQ(r.source, Source::Platen);
  EXPECT_EQ(r.noCloseUI, 2);
  EXPECT_EQ(std::filesystem::path(r.temporaryPath).parent_path(), temp) << "a folder of its own inside the named one";
  EXPECT_TRUE(fnd::PrivateFolder::isPrivate(r.temporaryPath));
  EXPECT_EQ(r.spillFolder, r.temporaryPath) << "a turn's file goes where the caller keeps its temporary files";
  ASSERT_EQ(r.areas.size(), 2u);  // the empty first slot is not scanned
  EXPECT_EQ(r.areas[0].resolution, 300);
  EXPECT_EQ(r.areas[0].x, 10);
  EXPECT_EQ(r.areas[0].y, 20);
  EXPECT_EQ(r.areas[0].width, 600);
  EXPECT_EQ(r.areas[0].height, 400);
  EXPECT_EQ(r.areas[0].mode, ColourMode::Grey);
  EXPECT_EQ(r.areas[0].bitsPerSample, 16);
  EXPECT_EQ(r.areas[0].threshold, 90);
  // Beyond the model's maximum: the same area at the maximum.
  EXPECT_EQ(r.areas[1].resolution, 4800);
  EXPECT_EQ(r.areas[1].x, 480);
  EXPECT_EQ(r.areas[1].width, 4800);
  EXPECT_EQ(r.areas[1].height, 2400);
}

// An area of part pixels (a size typed in millimetres) keeps the parts beside its whole pixels,
// for a device that takes its corners as lengths; past the highest resolution both shrink alike.
TEST(ScanRequest, AnAreaOfPartPixelsKeepsThePartsBesideItsWholePixels) {
  velmor::DeviceModel model;
  model.maximumResolution = 600;
  const fnd::Dictionary request{
      {"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
      {"InputSource", 0},
      {"CropItem",
       fnd::Array{fnd::Dictionary{}, crop(75, rect(30.4, 22.7, 180.4, 129.6)), crop(1200, rect(10.5, 0, 721, 433))}}};
  const ScanRequest r = ScanRequest::fromDictionary(request, model);
  ASSERT_EQ(r.areas.size(), 2u);
  const auto whole = [](const ScanRequest::Area& a) { return std::vector<int>{a.x, a.y, a.width, a.height}; };
  const auto exact = [](const ScanRequest::Area& a) {
    return std::vector<double>{a.exactX, a.exactY, a.exactWidth, a.exactHeight};
  };
  EXPECT_EQ(whole(r.areas[0]), (std::vector<int>{30, 23, 180, 130})) << "the whole pixels as before";
  EXPECT_EQ(exact(r.areas[0]), (std::vector<double>{30.4, 22.7, 180.4, 129.6}));
  EXPECT_EQ(r.areas[1].resolution, 600);
  EXPECT_EQ(exact(r.areas[1]), (std::vector<double>{5.25, 0, 360.5, 216.5}));
}

TEST(ScanRequest, SourcesAndFallbackAreas) {
  struct Case {
    int inputSource;
    int colorMode;
    Source source;
    int imageSource;
    ColourMode mode;
    int bits;
  };
  velmor::DeviceModel model;
  model.filmFrames = 3;
  for (const Case& k : {Case{0, 0, Source::Platen, 0, ColourMode::BlackWhite, 1},
                        Case{1, 2, Source::Feeder, 0, ColourMode::Colour, 8},
                        Case{2, 2, Source::Feeder, 0, ColourMode::Colour, 8},
                        Case{5, 3, Source::Film, 1, ColourMode::Colour, 8}}) {
    const fnd::Dictionary request{{"ScanSetting", fnd::Dictionary{{"ColorMode", k.colorMode}}},
                                  {"InputSource", k.inputSource},
                                  {"BitDepth", 8}};
    const ScanRequest r = ScanRequest::fromDictionary(request, model);
    EXPECT_EQ(r.source, k.source) << k.inputSource;
    EXPECT_EQ(r.imageSource, k.imageSource);
    ASSERT_EQ(r.areas.size(), 1u);
    EXPECT_EQ(r.areas[0].mode, k.mode);
    EXPECT_EQ(r.areas[0].bitsPerSample, k.bits);
    EXPECT_EQ(r.areas[0].resolution, 300);
    EXPECT_FALSE(r.temporaryPath.empty());
    // No folder named: a turn's file goes into the settings folder, never the system's
    // temporary folder (which may be memory).
    EXPECT_EQ(r.spillFolder, fnd::Paths::configDir() + "/temp");
  }
  // The scan-wide rectangle, in inches, when no crop is given.
  const fnd::Dictionary request{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}, {"ScanRect", rect(1, 2, 3, 4)}}}};
  const ScanRequest r = ScanRequest::fromDictionary(request, model);
  ASSERT_EQ(r.areas.size(), 1u);
  EXPECT_EQ(r.areas[0].x, 300);
  EXPECT_EQ(r.areas[0].y, 600);
  EXPECT_EQ(r.areas[0].width, 900);
  EXPECT_EQ(r.areas[0].height, 1200);
}

// What the image stage carries out comes from the crop record as the user interface's reader
// reads it: the tone table's number, rotation (the request's own for a crop without one),
// mirror, scale, colour balance; the profiles only when colour matching is asked for.
TEST(ScanRequest, CarriesEachCropsStageSettingsAndTheProfiles) {
  velmor::DeviceModel model;
  model.maximumResolution = 4800;
  fnd::Dictionary first = crop(300, rect(10, 20, 600, 400));
  first.set("UserGamma", 2);
  first.set("Mirror", 1.0);
  first.set("Scale", 50.0);
  first.set("HSLCyanRed", 30);
  first.set("HSLSaturation", -100);
  fnd::Dictionary second = crop(300, rect(0, 0, 100, 100));
  second.set("Rotation", 1);
  auto request = [&](int colorSetting) {
    return fnd::Dictionary{
        {"ScanSetting", fnd::Dictionary{{"ColorMode", 2},
                                        {"ColorSetting", colorSetting},
                                        {"TemporaryPath", "/t"},
                                        {"Profile2", fnd::Dictionary{{"SourcePath", "/in.icc"}, {"TargetPath", "/out.icc"}}}}},
        {"Rotation", 3},
        {"CropItem", fnd::Array{fnd::Dictionary{}, first, second}}};
  };
  const ScanRequest r = ScanRequest::fromDictionary(request(1), model);
  ASSERT_EQ(r.areas.size(), 2u);
  EXPECT_EQ(r.areas[0].userGamma, 2);
  EXPECT_EQ(r.areas[0].rotation, 3) << "the request's rotation for a crop without its own";
  EXPECT_TRUE(r.areas[0].mirror);
  EXPECT_EQ(r.areas[0].scale, 50.0);
  EXPECT_EQ(r.areas[0].cyanRed, 30);
  EXPECT_EQ(r.areas[0].saturation, -100);
  EXPECT_EQ(r.areas[1].rotation, 1);
  EXPECT_FALSE(r.areas[1].mirror);
  EXPECT_EQ(r.areas[1].scale, 100.0) << "no magnification: as it is";
  EXPECT_EQ(r.sourceProfile, "/in.icc");
  EXPECT_EQ(r.targetProfile, "/out.icc");
  const ScanRequest plain = ScanRequest::fromDictionary(request(0), model);
  EXPECT_TRUE(plain.sourceProfile.empty());
  EXPECT_TRUE(plain.targetProfile.empty());
}

// Each switch of a crop entry reaches the corrections: the film dust switches ask for dust
// reduction as "ReduceDust" does (the larger level wins), and the recommended corrections of an
// automatic scan ask for automatic photo correction, unsharp mask and dust reduction.
TEST(ScanRequest, EachCorrectionSwitchReachesTheCorrections) {
  struct Row {
    fnd::Dictionary keys;
    int dust, unsharp, autoPhoto, backlight;
  };
  const Row rows[] = {
      {{}, 0, 0, 0, 0},
      {{{"ReduceDust", 2}}, 2, 0, 0, 0},
      {{{"IRScan", 3}}, 3, 0, 0, 0},
      {{{"SIRScan", 3}, {"ReduceDust", 1}}, 3, 0, 0, 0},
      {{{"BacklightCorrect", 3}}, 0, 0, 0, 3},
      {{{"AUTOFINE", 1}}, 1, 1, 1, 0},
      {{{"AUTOFINE", 1}, {"ReduceDust", 3}, {"AUTOFINEPHOTO", 3}}, 3, 1, 3, 0},
  };
  velmor::DeviceModel model;
  model.maximumResolution = 1200;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const Row& row = rows[i];
    fnd::Dictionary entry = crop(300, rect(0, 0, 100, 100));
    for (const auto& [key, value] : row.keys) entry.set(key, value);
    const fnd::Dictionary request{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"CropItem", fnd::Array{fnd::Dictionary{}, entry}}};
    const ScanRequest r = ScanRequest::fromDictionary(request, model);
    ASSERT_EQ(r.areas.size(), 1u);
    const velmor::CorrectionSet& c = r.areas[0].corrections;
    EXPECT_EQ(c.dust, row.dust);
    EXPECT_EQ(c.unsharp, row.unsharp);
    EXPECT_EQ(c.autoPhoto, row.autoPhoto);
    EXPECT_EQ(c.backlight, row.backlight);
  }
}

// Requests far larger than any source, or with numbers that are none: every area is clipped to
// its source at its resolution before anything is sized from it, and no size reaches past an int.
TEST(ScanRequest, EveryAreaIsClippedToItsSourceAtItsResolution) {
  velmor::DeviceModel model;
  model.maximumResolution = 4800;
  const double huge = 2147483647.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    fnd::Dictionary request;
    int x, y, width, height;  // the area expected, at 300 dpi on the 8.5 x 11.7 inch platen
  };
  auto crops = [](fnd::Dictionary crop) {
    return fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                           {"InputSource", 0},
                           {"CropItem", fnd::Array{fnd::Dictionary{}, std::move(crop)}}};
  };
  auto scaled = [](fnd::Dictionary crop, double scale) {
    crop.set("Scale", scale);
    return crop;
  };
  const Case cases[] = {
      {"a crop far larger than the platen", crops(crop(300, rect(0, 0, huge, huge))), 0, 0, 2550, 3510},
      {"a crop past the platen's far corner", crops(crop(300, rect(2500, 3500, 600, 600))), 2500, 3500, 50, 10},
      {"a crop wholly outside", crops(crop(300, rect(huge, huge, 600, 600))), 2549, 3509, 1, 1},
      {"a crop that is no number", crops(crop(300, rect(nan, nan, nan, nan))), 0, 0, 2550, 3510},
      {"a crop magnified past any page", crops(scaled(crop(300, rect(0, 0, huge, huge)), 1e9)), 0, 0, 1 << 18,
       1 << 18},
      {"a scan-wide rectangle far larger than the platen",
       fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}, {"ScanRect", rect(0, 0, huge, huge)}}}}, 0, 0,
       2550, 3510},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScanRequest r = ScanRequest::fromDictionary(c.request, model);
    ASSERT_EQ(r.areas.size(), 1u);
    const ScanRequest::Area& a = r.areas[0];
    EXPECT_EQ(a.resolution, 300);
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.y, c.y);
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
  }
}

// The hostile request scanned by the simulated scanner: the page of the platen comes, row by
// row, and the program's memory stays small all the while.
TEST(ScanRequest, AHostileRequestScansThePlatenInLittleMemory) {
  velmor::ScanController c;
  ReportLog log(&c);
  c.initScanM();
  capture::DeviceDefinition def;
  def.name = "Vantrel TS-800 Virtual";
  def.identifier = "TEST-HOSTILE";
  ASSERT_EQ(0, c.smInitSetting(fnd::Dictionary{{"ICScannerDevice", fnd::Value::object(capture::ScannerDevice::create(def))}}));
  c.smSetTransferMode(3);
  ASSERT_NE(nullptr, c.smGetDeviceInformation());
  const std::string temp = testenv::freshFolder("hostile-request").string();
  const fnd::Dictionary request{
      {"ScanSetting", fnd::Dictionary{{"ColorMode", 2}, {"TemporaryPath", temp}, {"NoCloseUI", 1}}},
      {"InputSource", 0},
      {"BitDepth", 8},
      {"CropItem", fnd::Array{fnd::Dictionary{}, crop(300, rect(0, 0, 2147483647.0, 2147483647.0))}}};
  c.smStartScanEvent(request);
  ASSERT_TRUE(log.waitFor(velmor::report::kImageInfo));
  const fnd::Dictionary info = log.last(velmor::report::kImageInfo).info;
  ASSERT_EQ(info.intValue("WIDTH"), 2550);
  ASSERT_EQ(info.intValue("HEIGHT"), 3510);
  c.smStartScan();
  int rows = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (rows < 3510 && std::chrono::steady_clock::now() < deadline) {
    if (c.smReadScan()) {
      ++rows;
    } else {
      std::this_thread::yield();
    }
  }
  EXPECT_EQ(rows, 3510);
  ASSERT_TRUE(log.waitFor(velmor::report::kPageEnd));
  c.smContinousScan2(0);
  c.smEndScan();
  ASSERT_TRUE(log.waitFor(velmor::report::kDocumentEnd));
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "peak kilobytes";
}
