// A request that asks for colour matching into a target that cannot be used (or names none), in
// both its places or in its save settings alone: the pixels keep the scanner's colours, the file
// carries the scanner's own profile, one message names the target and why (or says that none is
// named), and the run ends in failure; the same for every file format.
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "RequestRoadSupport.h"
#include "RgbProfile.h"
#include "TiffProfile.h"
#include "capture/Constants.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "kit/Application.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/Scene.h"
#include "ui/model/PreferenceInfo.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// Used both as the resolution asked of the scan and as the factor from scene lengths to pixels, so
// the expected sizes and the sampled positions follow the request: a chart length of 2 is expected
// as 200 pixels.
constexpr int kResolution = 100;

// Takes over the handle: the profile is closed once written, so a caller must not use or close it
// again. The path comes back as a string, ready to name as a target.
std::string saveProfile(cmsHPROFILE p, const fs::path& path) {
  cmsSaveProfileToFile(p, path.c_str());
  cmsCloseProfile(p);
  return path.string();
}

// Reads raw bytes with no whitespace skipped, so two profiles can be compared byte for byte. A
// file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The largest colour difference between the chart's patches and the file's pixels there, read
// through the profile the file carries; a large number when it carries none that reads.
double chartDifference(const SavedImage& saved, const std::vector<std::uint8_t>& carried,
                       const velmor::Scene& scene, const velmor::Scene::Document& chart) {
  cmsHPROFILE fileProfile = cmsOpenProfileFromMem(carried.data(), cmsUInt32Number(carried.size()));
  // Bytes that do not open as a profile, an empty vector included, give a difference far above any
  // limit, so the caller's check fails.
  if (!fileProfile) return 1e9;
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // Both transforms end in Lab under the same intent, so the scene's colours, taken as sRGB
  // doubles, and the file's 8-bit pixels become comparable whatever RGB space the file is in.
  cmsHTRANSFORM fromChart = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHTRANSFORM fromFile = cmsCreateTransform(fileProfile, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  // With no transform from the file's profile the result starts at 1e9 and the loop's condition is
  // false from the outset, so the function goes straight to the clean-up and returns that value.
  double largest = fromFile ? 0 : 1e9;
  const std::vector<std::uint8_t> got = roadPackedRows(saved);
  for (int row = 0; fromFile && row < 4; ++row)
    for (int col = 0; col < 6; ++col) {
      // The centre of a patch in a grid of 6 by 4, well away from its edges, so a crop that is a
      // pixel or two off still samples the same patch. With chart.x 1 and width 6, column 0 gives
      // 1 + 6 * 0.5 / 6 = 1.5.
      const double cx = chart.x + chart.width * (col + 0.5) / 6, cy = chart.y + chart.height * (row + 0.5) / 4;
      const velmor::Rgb known = scene.colourAt(cx, cy);
      const double knownRgb[3] = {known.r, known.g, known.b};
      // The saved image begins at the chart's corner, not the platen's, so the chart's origin is
      // taken off first: a centre at 1.5 in a chart starting at 1 is pixel 50.
      const int px = int((cx - chart.x) * kResolution), py = int((cy - chart.y) * kResolution);
      // Keeps the index below inside the pixel data; an image too small to hold the patch counts
      // as a complete mismatch.
      if (px >= int(saved.width) || py >= int(saved.height)) return 1e9;
      cmsCIELab seen, expected;
      // Rows are packed at three bytes a pixel with no padding: in an image 600 wide, pixel (50,
      // 50) starts at (50 * 600 + 50) * 3 = 90150.
      cmsDoTransform(fromFile, &got[(std::size_t(py) * saved.width + std::size_t(px)) * 3], &seen, 1);
      cmsDoTransform(fromChart, knownRgb, &expected, 1);
      // The worst patch decides, so one wrong colour cannot be hidden by an average over the
      // others.
      largest = std::max(largest, cmsCIE2000DeltaE(&seen, &expected, 1, 1, 1));
    }
  if (fromFile) cmsDeleteTransform(fromFile);
  cmsDeleteTransform(fromChart);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(fileProfile);
  return largest;
}

TEST_F(RequestRoad, AColourTargetThatCannotBeUsedKeepsTheScannersColoursAndFailsTheRun) {
  // Held for the whole test, so every launch in the loop below runs with the same device setting.
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(kVirtualRoadScanner));
  const fs::path icc = testenv::freshFolder("request-unusable-targets");
  const std::string scanner = fnd::Paths::resourceDir() + "/Color Profiles/TS-800 Virtual Reflective.icc";
  ASSERT_TRUE(fs::exists(scanner));
  const std::vector<std::uint8_t> scannerBytes = fileBytes(scanner);

  // The targets, each a file (or what stands in a file's place) that no pixels can be matched into.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  // A CMYK link needs one curve per channel. The same curve can fill all four places because the
  // library copies it into the link; it is freed just once, after the link is written.
  cmsToneCurve* four[4] = {linear, linear, linear, linear};
  const std::string cmykLink = saveProfile(cmsCreateLinearizationDeviceLink(cmsSigCmykData, four), icc / "cmyk-link.icc");
  // Only the header fields are set, so the file declares itself a CMYK printer profile but holds
  // no tables to convert with.
  cmsHPROFILE cmyk = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(cmyk, cmsSigOutputClass);
  cmsSetColorSpace(cmyk, cmsSigCmykData);
  cmsSetPCS(cmyk, cmsSigLabData);
  const std::string cmykOutput = saveProfile(cmyk, icc / "cmyk-printer.icc");
  // The settings are neutral (brightness 0, contrast 1, no hue or saturation shift, equal white
  // temperatures), so what rules it out is its kind, Lab to Lab, and not a strong effect.
  const std::string abstract =
      saveProfile(cmsCreateBCHSWabstractProfile(17, 0, 1, 0, 0, 5000, 5000), icc / "abstract.icc");
  const std::string labSpace = saveProfile(cmsCreateLab4Profile(nullptr), icc / "lab.icc");
  const std::string rgbLink = testprofiles::writeDeviceLink((icc / "rgb-link.icc").string());
  cmsFreeToneCurve(linear);
  const std::string fifo = (icc / "pipe.icc").string();
  // Nothing here ever writes to the pipe, so a plain blocking open for reading would wait forever
  // and the run would not end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (icc / "folder.icc").string();
  fs::create_directory(folder);
  const std::string sparse = (icc / "huge.icc").string();
  std::ofstream(sparse).close();
  // Sets the length to 2147483648 bytes without writing any data. The shift is done in unsigned
  // long long because the value is one more than a 32-bit int can hold.
  fs::resize_file(sparse, 2ull << 30);
  const std::string zero = (icc / "zero.icc").string();
  // The device never reports an end of file, so reading it until the end would not finish. The
  // link also makes the name look like an ordinary profile path.
  fs::create_symlink("/dev/zero", zero);
  const std::string wide =
      testprofiles::writeRgbProfile((icc / "wide.icc").string(), 2.2, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}});
  std::vector<std::uint8_t> wideBytes = fileBytes(wide);
  // Keeps the first half, so the file begins as a real profile does while the data its later parts
  // should hold is gone.
  wideBytes.resize(wideBytes.size() / 2);
  const std::string truncated = (icc / "cut.icc").string();
  std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(wideBytes.data()), std::streamsize(wideBytes.size()));
  const std::string text = (icc / "notes.icc").string();
  std::ofstream(text) << "not a colour profile\n";

  const struct {
    const char* what;
    std::string target;
    int format = 1;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
    bool saveAlone = false;  // only the save settings ask for matching
  } cases[] = {{"a CMYK device link", cmykLink},   {"a CMYK output profile", cmykOutput},
               {"a Lab abstract profile", abstract}, {"a Lab-space profile", labSpace},
               {"an RGB device link", rgbLink},    {"a pipe", fifo},
               {"a folder", folder},               {"a 2 GiB sparse file", sparse},
               {"a link to /dev/zero", zero},      {"a profile cut short", truncated},
               {"a text file", text},              {"a text file, JPEG", text, 0},
               {"a text file, large TIFF", text, 2},
               {"a CMYK output profile, asked in the save settings alone", cmykOutput, 1, true},
               {"a text file, asked in the save settings alone, JPEG", text, 0, true},
               {"no profile named", ""}};

  // Resolved from the same device name as the scanner in use, so the platen size, and with it the
  // chart's place in the scene, agrees with what is scanned.
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  const velmor::Scene::Document chart = roadChart(scene);
  ASSERT_GT(chart.width, 0);
  const int chartWidth = int(chart.width * kResolution), chartHeight = int(chart.height * kResolution);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = testenv::freshFolder("request-unusable-target");
    // Matching is always asked in SaveInfo; ScanSetting asks for it too unless saveAlone is set,
    // in which case the key is left out there rather than set to 0, which would be a refusal of
    // matching.
    const fnd::Dictionary request{
        {"UILessMode", 1},
        {"SaveInfo", fnd::Dictionary{{"SaveFileName", "chart"},
                                     {"SaveFileFormat", c.format},
                                     {"SaveFilePath", out.string()},
                                     {"ColorSetting", 1},
                                     {"OutputPf_FilePath", c.target}}},
        {"ScanDic", fnd::Dictionary{{"ScanSetting", c.saveAlone ? fnd::Dictionary{{"ColorMode", 2}}
                                                                : fnd::Dictionary{{"ColorMode", 2}, {"ColorSetting", 1}}},
                                    {"InputSource", 0},
                                    {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", kResolution}}}}}}};
    std::vector<std::string> texts;
    // Set up before the launch, so messages raised while the request is being read are counted
    // too.
    collectMessages(texts);
    launchWithRequest(request);
    ASSERT_TRUE(scanTheOfferedFrames([&] {
      // Ticks every document found, so the chart is among those saved wherever it stands in the
      // list.
      for (const auto& t : controller()->getUILessMode()->getThumbnailList()) t->setChecked(true);
    })) << "the documents found are offered";
    kit::Application& app = kit::Application::shared();
    // Both conditions are needed: the files and the exit status are read straight afterwards, so
    // no transfer may still be running.
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "saved, ended";

    // Stops the case here unless there is exactly one message, since the checks below index
    // texts[0].
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("cannot be matched"), std::string::npos) << texts[0];
    if (c.target.empty()) {
      EXPECT_NE(texts[0].find("no profile is named"), std::string::npos) << texts[0];
      EXPECT_EQ(texts[0].find("“”"), std::string::npos) << "no empty name: " << texts[0];
    } else {
      EXPECT_NE(texts[0].find(c.target), std::string::npos) << "names the profile: " << texts[0];
    }
    EXPECT_EQ(texts[0].find("PVTO_"), std::string::npos) << "says why in words: " << texts[0];
    EXPECT_EQ(delegate->exitStatus(), 1) << "the files are not what the request asked for";
    fs::path file;
    for (const auto& e : fs::directory_iterator(out)) {
      const SavedImage s = readSavedImage(e.path());
      // Other documents are saved beside the chart, so it is recognised by size, with 2 pixels of
      // slack each way for the crop: an expected width of 600 accepts 598 to 602. Images that do
      // not read are passed over.
      if (s.ok && std::abs(int(s.width) - chartWidth) <= 2 && std::abs(int(s.height) - chartHeight) <= 2) file = e.path();
    }
    ASSERT_FALSE(file.empty()) << "the chart was saved";
    // The profile is read with a TIFF helper, so a JPEG case ends with the message, the exit
    // status and the chart having been saved.
    if (c.format != 0) {
      const std::vector<std::uint8_t> carried = testprofiles::embeddedTiffProfile(file.string());
      EXPECT_EQ(carried, scannerBytes) << "the file carries the scanner's own profile";
      // Equal profile bytes alone would not show pixels that had been converted under an unchanged
      // profile; this compares the colours themselves, with the worst patch held to 2.0.
      EXPECT_LE(chartDifference(readSavedImage(file), carried, scene, chart), 2.0)
          << "the chart's colours through the file's profile";
    }
    endRun();
  }
}

}  // namespace
}  // namespace launchertest

namespace launchertest {
namespace {

// "ColorSetting" in the scan settings and in the save settings, each 0, 1, 2 or absent: 1 asks for
// matching into the save settings' profile, 2 for the scanner's own colours, 0 for none. Matching
// asked in one place and declined in the other is refused before any scan; every other pair
// scans, and the file carries the profile its pixels are in. The pair 2 and 2 with the scanner's
// profile is the window's own save settings.
TEST_F(RequestRoad, TheColourSettingMeansTheSameInBothPlaces) {
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(kVirtualRoadScanner));
  const std::string scanner = fnd::Paths::resourceDir() + "/Color Profiles/TS-800 Virtual Reflective.icc";
  ASSERT_TRUE(fs::exists(scanner));
  const std::vector<std::uint8_t> scannerBytes = fileBytes(scanner);
  const fs::path icc = testenv::freshFolder("request-colour-table");
  // A whole profile this time, so matching into it can succeed and its bytes can be looked for in
  // the saved files.
  const std::string wide =
      testprofiles::writeRgbProfile((icc / "wide.icc").string(), 2.2, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}});
  const std::vector<std::uint8_t> wideBytes = fileBytes(wide);

  // Any leaves the profile unchecked; it also stands in the refused rows, which save no file.
  enum class Carried { Any, Wide, Scanners };
  // Refused before any scan; scanned as asked; or matching asked with no profile named, which
  // keeps the scanner's colours and fails the run, as it does with the window's settings.
  enum class Ends { Refused, Scanned, Unmatched };
  // All sixteen pairs of four values each. The pair 1 and absent is Unmatched because the target's
  // path is added only when the save value is 1, so that request asks for matching without naming
  // a profile.
  const struct {
    int scan, save;  // -1: absent
    Ends ends;
    Carried carried;
  } rows[] = {
      {-1, -1, Ends::Scanned, Carried::Any},     {-1, 0, Ends::Scanned, Carried::Any},
      {-1, 1, Ends::Scanned, Carried::Wide},     {-1, 2, Ends::Scanned, Carried::Scanners},
      {0, -1, Ends::Scanned, Carried::Any},      {0, 0, Ends::Scanned, Carried::Any},
      {0, 1, Ends::Refused, Carried::Any},       {0, 2, Ends::Scanned, Carried::Any},
      {1, -1, Ends::Unmatched, Carried::Scanners}, {1, 0, Ends::Refused, Carried::Any},
      {1, 1, Ends::Scanned, Carried::Wide},      {1, 2, Ends::Refused, Carried::Any},
      {2, -1, Ends::Scanned, Carried::Scanners}, {2, 0, Ends::Scanned, Carried::Scanners},
      {2, 1, Ends::Refused, Carried::Any},       {2, 2, Ends::Scanned, Carried::Scanners},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "scan " << r.scan << ", save " << r.save);
    const fs::path out = testenv::freshFolder("request-colour-pair");
    fnd::Dictionary setting{{"ColorMode", 2}};
    // An absent key is not the same as 0: scan 1 with save absent still scans, while scan 1 with
    // save 0 is refused. So -1 must leave the key out.
    if (r.scan >= 0) setting.set("ColorSetting", r.scan);
    fnd::Dictionary save{{"SaveFileName", "chart"}, {"SaveFileFormat", 1}, {"SaveFilePath", out.string()}};
    if (r.save >= 0) save.set("ColorSetting", r.save);
    // The window names the scanner's profile beside its own colours, and the target beside matching.
    if (r.save == 1) save.set("OutputPf_FilePath", wide);
    if (r.save == 2) save.set("OutputPf_FilePath", scanner);
    const fnd::Dictionary request{
        {"UILessMode", 1},
        {"SaveInfo", save},
        {"ScanDic", fnd::Dictionary{{"ScanSetting", setting},
                                    {"InputSource", 0},
                                    {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", kResolution}}}}}}};
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    launchWithRequest(request);
    kit::Application& app = kit::Application::shared();
    // A refused request never offers frames, so waiting for them would fail the row; it goes
    // straight to the wait for the end.
    if (r.ends != Ends::Refused) {
      ASSERT_TRUE(scanTheOfferedFrames()) << "the documents found are offered";
    }
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400)) << "ended";
    if (r.ends == Ends::Refused) {
      EXPECT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
      EXPECT_EQ(filesIn(out), 0u);
      EXPECT_EQ(delegate->exitStatus(), 1);
    } else {
      // An unmatched run still saves its files, as a scanned one does; the single message and the
      // exit status of 1 are what set it apart.
      EXPECT_EQ(texts.size(), r.ends == Ends::Unmatched ? 1u : 0u) << testing::PrintToString(texts);
      EXPECT_EQ(delegate->exitStatus(), r.ends == Ends::Unmatched ? 1 : 0);
      // Without at least one file the loop below would check nothing and the row would pass.
      ASSERT_GE(filesIn(out), 1u);
      // Every saved document is checked, not the chart alone, as the colour setting applies to the
      // whole request.
      for (const auto& e : fs::directory_iterator(out)) {
        const std::vector<std::uint8_t> carried = testprofiles::embeddedTiffProfile(e.path().string());
        if (r.carried == Carried::Wide) {
          EXPECT_EQ(carried, wideBytes) << "matched into the save settings' profile";
        } else if (r.carried == Carried::Scanners) {
          EXPECT_EQ(carried, scannerBytes) << "the scanner's own colours";
        }
      }
    }
    endRun();
  }
}

}  // namespace
}  // namespace launchertest
