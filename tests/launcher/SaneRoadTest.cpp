// The whole program over SANE's test backend: the launcher finds the device, the data source
// opens it through the scan module, and Preview and Scan in the advanced tab save what
// scanimage reads for the same area and options.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CorrectionsOff.h"
#include "PnmPicture.h"
#include "AdvancedRoadSupport.h"
#include "TestEnvironment.h"
#include "capture/ScannerDevice.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"
#include "foundation/Timer.h"
#include "kit/Menu.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "ui/controls/CTRLS_ColorModePopup.h"
#include "ui/controls/CTRLS_InputSizeHeightTextF.h"
#include "ui/controls/CTRLS_InputSizeWidthTextF.h"
#include "ui/controls/CTRLS_ResolutionComboBox.h"
#include "ui/controls/CTRLS_ImageSourcePopup.h"
#include "ui/controls/ColorButton.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/windows/ShowMessageDialog.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/basic/StandardMode.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// Named apart from other road tests' pictures (the suites are built as one).
using SanePicture = testenv::Picture;
using testenv::readPnm;

// A saved TIFF the same way: its line art stores 1 for white, its 16-bit samples as read back.
SanePicture fromSaved(const SavedImage& s, int samples, int bits) {
  SanePicture p{int(s.width), int(s.height), samples, {}};
  for (std::size_t y = 0; y < s.height; ++y) {
    const std::uint8_t* row = s.pixels.data() + y * s.bytesPerRow;
    for (std::size_t i = 0; i < s.width * std::size_t(samples); ++i) {
      if (bits == 1) {
        p.values.push_back(row[i / 8] & (0x80 >> (i % 8)) ? 1 : 0);
      } else if (bits == 16) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        p.values.push_back(v);
      } else {
        p.values.push_back(row[i]);
      }
    }
  }
  return p;
}

// The preferences' colour setting that matches no colours.
constexpr int kColourSettingNone = 2;

using testcrops::withoutCorrections;

// A scan area as a user types it into the advanced tab.
struct TypedArea {
  int unit;                  // the size fields' unit: 0 inches, 1 millimetres, 2 pixels
  double leftMm, topMm;      // the frame's corner, from the device area's top left
  const char *width, *height;  // as typed
  int resolution;
};

class SaneRoad : public AdvancedRoadTest {
 protected:
  void SetUp() override {
    AdvancedRoadTest::SetUp();
    beforeAnswer = [this](kit::Window& w) {
      if (auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w)) messages.push_back(box->textField()->stringValue());
    };
  }
  std::vector<std::string> messages;  // the texts of the message boxes answered, in order
  // The program on the test device in the advanced tab, a preview shown; as the user left the
  // preferences: TIFF files, the 16-bit mode offered, no colour matching.
  // `withPreview` false: no preview; `onTheFeeder`: the advanced tab left on the feeder last time.
  // `extend`: the advanced tab's last settings.
  void openAndPreview(bool withPreview = true, bool onTheFeeder = false, const fnd::Dictionary& extend = {}) {
    fnd::Dictionary last{{"Mode", 1}, {"BeforeMode", 0}};
    if (onTheFeeder) last.set("ExtendMode", fnd::Dictionary{{"ImageSource", 5}, {"ADF", true}});
    if (!extend.empty()) last.set("ExtendMode", extend);
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(last), settings + "InitSetting.xml"));
    const fnd::Dictionary none{{"ColorSync", kColourSettingNone}};
    // The preview at start: 0 always, 2 never.
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"SaveFileFormat", 1},
                                                                        {"BitEnabled", true},
                                                                        {"Color", none},
                                                                        {"Gray", none},
                                                                        {"Monochrome", none},
                                                                        {"PreviewWhenStart", withPreview ? 0 : 2}}),
                                             settings + "Preference.xml"));
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    ASSERT_EQ(delegate->scanners().size(), 1u);
    EXPECT_EQ(delegate->scanners()[0]->UUIDString(), "test:0");
    ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
    if (!withPreview) return;
    ASSERT_TRUE(mode()->getPreviewButton()->getColorPushBT()->performClick());
    ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getHasPreview() && mode()->getFocusCrop(); }, 1200));
    const Quirel_PreferenceInfo& preferences = *controller()->getPreferenceInfo();
    ASSERT_EQ(preferences.getFileFormat(), 1);
    for (const int colourMode : {0, 1, 3}) ASSERT_EQ(preferences.getColorSetting(colourMode), kColourSettingNone);
  }
  // The entry for `number` of one of the advanced tab's menus, as the user picks it.
  void pickFrom(Quirel_CTRLS_PopupButton& popup, int number, const char* what) {
    int item = -1;
    for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
      if (popup.getRepresentedNumberAtIndex(i) == number) item = i;
    ASSERT_GE(item, 0) << what << " " << number << " is offered";
    kit::Menu::onNextPopUp([item](kit::Menu&) { return item; });
    popup.getPopupBT()->performClick();
  }
  // The advanced tab's colour mode (0 line art, 1 grey, 3 colour, 4 colour at 16 bits a sample),
  // as the user picks it from its menu.
  void pickColourMode(int number) {
    pickFrom(*mode()->getColorModePopup(), number, "colour mode");
    ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getColorModeNumber() == number; }, 400));
  }
  // Text typed into a field of the advanced tab, the typing ended (the field's own action).
  void typeInto(kit::TextField& field, const std::string& text) {
    field.setStringValue(text);
    field.sendAction();
    ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
  }
  // The size fields' unit (0 inches, 1 millimetres, 2 pixels), as the user picks it from its menu.
  void pickUnit(int number) {
    Quirel_CTRLS_PopupButton& units = *mode()->getUnitPopup();
    pickFrom(units, number, "unit");
    ASSERT_TRUE(runUntil([&] { return controlsEnabled() && units.getRepresentedNumber() == number; }, 400));
  }
  // The program on the test device, its corners in steps of a millimetre (as it comes) or
  // without steps, a preview shown or not: each area typed and scanned, its size against
  // scanimage's reading of the same typed numbers.
  void typedAreasReadAsScanimage(bool millimetreSteps, const std::vector<TypedArea>& areas, bool withPreview);
  // The focus frame one inch from the top left of the area, two inches wide and one high, at
  // `resolution`, every correction off.
  void frameAt(int resolution) {
    Quirel_CropInfo& crop = *mode()->getFocusCrop();
    const double k = mode()->getPlatenResolution();
    const double areaHeight = 200 / 25.4;  // the test device's area, inches
    // The frame's origin is its bottom left corner, y up from the area's bottom edge.
    crop.setInputRect_Pixel96({{1 * k, (areaHeight - 2) * k}, {2 * k, 1 * k}});
    crop.setOutputWidth_Pixel96(2 * k);
    crop.setOutputHeight_Pixel96(1 * k);
    crop.setResolution(resolution);
    withoutCorrections(crop);
    mode()->updateCropRectFromCrop(crop, false);
  }
  // The advanced tab's image source (0 the platen, 5 the feeder), as the user picks it.
  void pickSource(int number) {
    pickFrom(*mode()->getImgSrcPopup(), number, "source");
    ASSERT_TRUE(runUntil([&] { return idle() && mode()->getImageSource() == number; }, 400));
  }
  // No scan going on and the Scan button usable (the feeder has no preview).
  bool idle() const {
    return !delegate->isTransferring() && !delegate->isScanning() && window() && window()->isEnabled() &&
           mode()->getWindowMaskView() == nullptr && mode()->getScanButton()->getColorPushBT()->isEnabled() &&
           !mode()->getScanLoop();
  }
  // Scan into a fresh `folder` and wait for the program to be idle again, or for its driver to
  // close (a failure closes it): the names saved there either way.
  std::vector<std::string> scanAll(const std::string& folder) {
    const fs::path saved = testenv::freshFolder(folder);
    controller()->getPreferenceInfo()->setSavePath(saved.string());
    EXPECT_TRUE(mode()->getScanButton()->getColorPushBT()->performClick());
    runUntil([&] { return !idle(); }, 200);
    EXPECT_TRUE(runUntil([&] { return !controller() || idle(); }, 2400)) << "the scan ended; " << said();
    EXPECT_TRUE(controller()) << "the driver stayed open; " << said();
    return namesIn(saved);
  }
  // The messages shown so far, for a failure's report.
  std::string said() const {
    std::string text = std::to_string(messages.size()) + " message(s) shown";
    for (const std::string& m : messages) text += "\n  \"" + m + "\"";
    return text;
  }
  // Scan: the saved file, and the frame's entry in the request.
  SavedImage scan(const std::string& folder, fnd::Dictionary& asked) {
    const TiffScan scanned = scanToTiff(folder);
    const fnd::Dictionary& request = scanned.request;
    const SavedImage& saved = scanned.saved;
    for (const fnd::Value& item : request.array("CropItem")) {
      const fnd::Dictionary& crop = item.toDictionary();
      if (crop.intValue("Resolution") > 0 && crop.dictionary("ScanRect").real("width") >= 1) asked = crop;
    }
    return saved;
  }
  // scanimage's reading of the area a request's frame named (pixels at its resolution), as PNM:
  // the device rounds the near corner to whole millimetres, and scanimage adds its sizes to the
  // rounded corner.
  static SanePicture scanimage(const fnd::Dictionary& crop, const char* modeName, int depth, const std::string& name) {
    const fnd::Dictionary& rect = crop.dictionary("ScanRect");
    const int res = crop.intValue("Resolution");
    const long x = std::lround(rect.real("X")), y = std::lround(rect.real("Y"));
    const long w = std::lround(rect.real("width")), h = std::lround(rect.real("height"));
    const double k = 254.0 / (res * 10.0);
    const double l = x * k, t = y * k, r = (x + w) * k, b = (y + h) * k;
    const std::string pnm = (testenv::root() / (name + ".pnm")).string();
    char cmd[512];
    std::snprintf(cmd, sizeof cmd,
                  "scanimage -d test:0 --mode %s --depth %d --resolution %d -l %.6f -t %.6f -x %.6f -y %.6f "
                  "--format=pnm > %s 2>/dev/null",
                  modeName, depth, res, l, t, r - std::round(l), b - std::round(t), pnm.c_str());
    EXPECT_EQ(testenv::runScanimage(cmd, pnm), 0) << cmd;
    return readPnm(pnm);
  }

  // Every colour mode of the platen at every resolution: the saved file's size, resolution and
  // pixels are scanimage's for the same options. (The platen offers 16 bits a sample in colour
  // only; grey at 16 bits is for film, which the test device lacks. The scan module's own test
  // reads grey at 16 bits from the device.)
  void everyModeEqualsScanimage(const std::string& picture) {
    const struct {
      const char* name;
      int number;         // the advanced tab's colour mode
      int samples, bits;  // of the saved file
      const char* mode;   // scanimage's
    } modes[] = {{"colour 8-bit", 3, 3, 8, "Color"},
                 {"colour 16-bit", 4, 3, 16, "Color"},
                 {"grey 8-bit", 1, 1, 8, "Gray"},
                 {"line art", 0, 1, 1, "Gray"}};
    int n = 0;
    for (const auto& m : modes) {
      pickColourMode(m.number);
      for (const int res : {75, 300, 600}) {
        SCOPED_TRACE(picture + ", " + m.name + ", " + std::to_string(res) + " dpi");
        frameAt(res);
        fnd::Dictionary asked;
        const SavedImage saved = scan("sane-road-" + std::to_string(n++), asked);
        ASSERT_TRUE(saved.ok);
        EXPECT_EQ(saved.bitsPerPixel, std::size_t(m.samples * m.bits));
        EXPECT_EQ(saved.dpiX, res);
        EXPECT_EQ(saved.dpiY, res);
        // Two inches by one, to a pixel (the device's corners are whole millimetres).
        EXPECT_NEAR(double(saved.width), 2.0 * res, res / 25.4 + 1);
        EXPECT_NEAR(double(saved.height), 1.0 * res, res / 25.4 + 1);
        EXPECT_EQ(asked.intValue("UnsharpMask"), 0) << "every correction off";
        const SanePicture expected = scanimage(asked, m.mode, m.bits, "scanimage-" + std::to_string(n));
        const SanePicture got = fromSaved(saved, m.samples, m.bits);
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.height, expected.height);
        EXPECT_EQ(got.samples, expected.samples);
        EXPECT_TRUE(got.values == expected.values) << "the saved pixels are scanimage's";
      }
    }
  }
};

TEST_F(SaneRoad, ColourGreyAndLineArtSaveWhatScanimageReadsOfTheColourPattern) {
  testenv::SaneTestBackend sane("number_of_devices 1\ntest-picture \"Color pattern\"\n");
  openAndPreview();
  everyModeEqualsScanimage("Color pattern");
}

TEST_F(SaneRoad, ColourGreyAndLineArtSaveWhatScanimageReadsOfTheGrid) {
  testenv::SaneTestBackend sane("number_of_devices 1\ntest-picture \"Grid\"\n");
  openAndPreview();
  everyModeEqualsScanimage("Grid");
}

// The frame's default corrections (the unsharp mask is on) work on what the device gave.
TEST_F(SaneRoad, TheDefaultCorrectionsWorkOnWhatScanimageReads) {
  testenv::SaneTestBackend sane("number_of_devices 1\ntest-picture \"Color pattern\"\n");
  openAndPreview();
  fnd::Dictionary asked;
  const SavedImage saved = scan("sane-road-corrected", asked);
  ASSERT_TRUE(saved.ok);
  ASSERT_EQ(saved.bitsPerPixel, 24u);
  const velmor::CorrectionSet corrections = roadCorrections(asked);
  EXPECT_NE(corrections.unsharp, 0) << "the unsharp mask is on by default";
  const int res = asked.intValue("Resolution");
  EXPECT_EQ(saved.dpiX, res);
  const SanePicture read = scanimage(asked, "Color", 8, "scanimage-corrected");
  EXPECT_EQ(saved.width, std::size_t(read.width));
  EXPECT_EQ(saved.height, std::size_t(read.height));
  const std::vector<std::uint8_t> rgb(read.values.begin(), read.values.end());
  const std::vector<std::uint8_t> expected = roadCorrectedDeviceRows(rgb, read.width, read.height, res, corrections);
  ASSERT_EQ(expected.size(), rgb.size());
  EXPECT_TRUE(roadPackedRows(saved) == expected);
}


// Sizes typed into the advanced tab's size fields (in millimetres, inches or pixels, at a
// resolution typed too), the frame's corner where a drag left it: the file has as many pixels as
// scanimage reads of the same typed corner and size, and the same pixels. On the test device as
// it comes the corners go in steps of a millimetre; without steps it counts the whole pixels
// between the corners. (61.1 by 43.9 mm at 75 dpi is 180.4 by 129.6 pixels: 180 by 129 rows
// either way, never 130; 61.5 by 43.5 mm in steps of a millimetre is 62 by 44 mm: 183 by 129.)

void SaneRoad::typedAreasReadAsScanimage(bool millimetreSteps, const std::vector<TypedArea>& areas, bool withPreview) {
  testenv::SaneTestBackend sane(std::string("number_of_devices 1\ntest-picture \"Color pattern\"\n") +
                                (millimetreSteps ? "" : "geometry_quant 0.0\n"));
  openAndPreview(withPreview);
  int n = 0;
  for (const TypedArea& a : areas) {
    SCOPED_TRACE(std::string(a.width) + " x " + a.height + (a.unit == 0 ? " in" : a.unit == 1 ? " mm" : " px") +
                 " at " + std::to_string(a.leftMm) + ", " + std::to_string(a.topMm) + " mm, " +
                 std::to_string(a.resolution) + " dpi" + (withPreview ? "" : ", no preview") +
                 (millimetreSteps ? "" : ", no steps"));
    typeInto(*mode()->getResolutionComboBox()->getNumberTxtF(), std::to_string(a.resolution));
    pickUnit(a.unit);
    if (Quirel_CropInfo* crop = mode()->getFocusCrop()) {
      // The frame dragged to its corner, its size kept (the frame's origin is its bottom left,
      // y up from the area's bottom edge).
      const double k = mode()->getPlatenResolution();
      const SRectDouble was = crop->getInputRect_Pixel96();
      const double areaHeight = 200 / 25.4 * k;
      crop->setInputRect_Pixel96({{a.leftMm / 25.4 * k, areaHeight - a.topMm / 25.4 * k - was.size.height}, was.size});
      mode()->updateCropRectFromCrop(*crop, false);
    } else {
      ASSERT_EQ(a.leftMm + a.topMm, 0) << "no preview, no frame to drag: the area starts at the corner";
    }
    typeInto(*mode()->getInputWidthField()->getNumberTxtF(), a.width);
    typeInto(*mode()->getInputHeightField()->getNumberTxtF(), a.height);
    Quirel_CropInfo* crop = mode()->getFocusCrop();
    ASSERT_NE(crop, nullptr) << "a typed size makes the frame";
    ASSERT_EQ(crop->getResolution(), a.resolution);
    withoutCorrections(*crop);
    fnd::Dictionary asked;
    const SavedImage saved = scan("sane-road-typed-" + std::to_string(n), asked);
    ASSERT_TRUE(saved.ok);

    // scanimage with the same numbers, in its millimetres.
    const auto mm = [&](const char* typed) {
      const double v = std::strtod(typed, nullptr);
      return a.unit == 0 ? v * 25.4 : a.unit == 1 ? v : v * 25.4 / a.resolution;
    };
    const std::string pnm = (testenv::root() / ("scanimage-typed-" + std::to_string(n++) + ".pnm")).string();
    char cmd[512];
    std::snprintf(cmd, sizeof cmd,
                  "scanimage -d test:0 --mode Color --depth 8 --resolution %d -l %.6f -t %.6f -x %.6f -y %.6f "
                  "--format=pnm > %s 2>/dev/null",
                  a.resolution, a.leftMm, a.topMm, mm(a.width), mm(a.height), pnm.c_str());
    ASSERT_EQ(testenv::runScanimage(cmd, pnm), 0) << cmd;
    const SanePicture read = readPnm(pnm);
    const double widthPixels = mm(a.width) * a.resolution / 25.4, heightPixels = mm(a.height) * a.resolution / 25.4;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (whole(widthPixels) && whole(heightPixels)) {
      // Whole pixels are read as typed where the device can place them so; scanimage's corners
      // for such a size, cut short by SANE's fixed-point numbers, can lose the last pixel.
      ASSERT_FALSE(millimetreSteps) << "whole pixels are kept where the device has no steps of its own";
      EXPECT_EQ(saved.width, std::size_t(std::lround(widthPixels)));
      EXPECT_EQ(saved.height, std::size_t(std::lround(heightPixels)));
    } else {
      EXPECT_EQ(saved.width, std::size_t(read.width)) << cmd;
      EXPECT_EQ(saved.height, std::size_t(read.height)) << cmd;
    }
    if (saved.width == std::size_t(read.width) && saved.height == std::size_t(read.height)) {
      EXPECT_TRUE(fromSaved(saved, 3, 8).values == read.values) << "the saved pixels are scanimage's";
    }
  }
}

// Sizes typed with part pixels, in millimetres and inches, at corners on and between whole
// millimetres.
const std::vector<TypedArea> kPartPixelAreas = {
    {1, 0, 0, "61.1", "43.9", 75},      {1, 10.3, 7.7, "61.1", "43.9", 75},  {1, 0, 0, "61.5", "43.5", 75},
    {1, 10.3, 7.7, "61.5", "43.5", 75}, {1, 3.1, 40.6, "33.3", "66.7", 150}, {1, 17.9, 2.2, "44.4", "55.5", 600},
    {0, 0, 0, "2.41", "1.73", 75},      {0, 10.3, 7.7, "2.41", "1.73", 150}};
// Sizes of whole pixels, typed in each unit.
const std::vector<TypedArea> kWholePixelAreas = {{1, 25.4, 25.4, "50.8", "25.4", 75},
                                                 {0, 0, 0, "2.40", "1.20", 75},
                                                 {2, 0, 0, "180", "129", 75},
                                                 {2, 10.3, 7.7, "181", "130", 75}};

TEST_F(SaneRoad, TypedSizesReadWhatScanimageReadsOfThemOnADeviceOfWholeMillimetres) {
  typedAreasReadAsScanimage(true, kPartPixelAreas, true);
}

TEST_F(SaneRoad, TypedSizesReadWhatScanimageReadsOfThemOnADeviceWithoutSteps) {
  std::vector<TypedArea> areas = kPartPixelAreas;
  areas.insert(areas.end(), kWholePixelAreas.begin(), kWholePixelAreas.end());
  typedAreasReadAsScanimage(false, areas, true);
}

// With no preview the first typed size makes the frame, from the area's corner.
TEST_F(SaneRoad, ASizeTypedBeforeAnyPreviewReadsWhatScanimageReadsOfIt) {
  typedAreasReadAsScanimage(false, {{1, 0, 0, "61.1", "43.9", 75}, {0, 0, 0, "2.41", "1.73", 75}}, false);
}

TEST_F(SaneRoad, ASizeTypedBeforeAnyPreviewReadsWhatScanimageReadsOfItInMillimetreSteps) {
  typedAreasReadAsScanimage(true, {{1, 0, 0, "61.5", "43.5", 75}}, false);
}


// The feeder, as the user picks it for a device that has one: SANE's test feeder holds ten pages
// (counted from the device's opening, so no preview at start here), and the scan saves ten
// numbered files and ends the document with no message of failure.
// SANE's test device has a flatbed and a feeder that does not turn the pages (its source list
// names no duplex): both tabs offer the feeder, neither offers two-sided feeding or film.
TEST_F(SaneRoad, TheTestDevicesFeederIsOfferedOneSidedOnly) {
  testenv::SaneTestBackend sane("number_of_devices 1\n");
  openAndPreview(false);
  const auto offered = [](const Quirel_CTRLS_PopupButton& popup) {
    std::vector<int> numbers;
    for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i) numbers.push_back(popup.getRepresentedNumberAtIndex(i));
    return numbers;
  };
  EXPECT_EQ(offered(*mode()->getImgSrcPopup()), (std::vector<int>{0, 5}));
  Quirel_StandardMode* basic = controller()->getStandardMode();
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(offered(*basic->getImgSrcPopup()), (std::vector<int>{0, 1, 2, 3, 6, 7}));
  EXPECT_TRUE(basic->getScannerInfo()->isADF());
  EXPECT_FALSE(basic->getScannerInfo()->isTwoSidedADF());
}

// The test device scans up to 1200 dpi, as its backend's resolution option says: the advanced
// tab refuses 1201 with that number and keeps the box as it was, and takes 1200.
TEST_F(SaneRoad, TheResolutionBoxTakesNoMoreThanTheBackendGives) {
  testenv::SaneTestBackend sane("number_of_devices 1\n");
  openAndPreview(false);
  kit::TextField& box = *mode()->getResolutionComboBox()->getNumberTxtF();
  const std::string kept = box.stringValue();
  typeInto(box, "1201");
  EXPECT_EQ(messages, std::vector<std::string>{"Enter a resolution from 25 to 1200 dpi."});
  EXPECT_EQ(box.stringValue(), kept);
  typeInto(box, "1200");
  EXPECT_EQ(messages.size(), 1u) << said();
  EXPECT_EQ(mode()->getTemplateCrop()->getResolution(), 1200);
}

// A resolution of 4800 left in the shared settings folder by another scanner comes back at the
// test device's 1200, in the box and in the frame, and is scanned at it.
TEST_F(SaneRoad, ALastResolutionPastTheBackendsHighestComesBackAtIt) {
  testenv::SaneTestBackend sane("number_of_devices 1\n");
  openAndPreview(false);
  const fnd::Dictionary extend = closeAndTakeAdvancedSettingsAt(4800);
  openAndPreview(false, false, extend);
  EXPECT_EQ(mode()->getResolutionComboBox()->getNumberTxtF()->stringValue(), "1200");
  EXPECT_EQ(mode()->getTemplateCrop()->getResolution(), 1200);
  EXPECT_TRUE(messages.empty()) << said();
}

// A SANE device without a feeder: SANE's file reader has no source to choose. Its two devices
// share a name, so Select a Scanner tells them apart; the one opened offers the platen alone in
// both tabs (the test device above offers its feeder, one-sided; SANE's test backend has no
// setting that takes the feeder away or adds a second side).
TEST_F(SaneRoad, ADeviceWithoutAFeederIsOfferedThePlatenOnly) {
  testenv::SaneTestBackend sane({}, "pnm");
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}}),
                                           settings + "InitSetting.xml"));
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"PreviewWhenStart", 2}}), settings + "Preference.xml"));
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->deviceSelectWindow() && delegate->deviceSelectWindow()->isVisible(); }));
  ASSERT_EQ(delegate->deviceNames().size(), 2u);
  EXPECT_NE(delegate->deviceNames()[0], delegate->deviceNames()[1]);
  EXPECT_EQ(delegate->scanners()[0]->UUIDString(), "pnm:0");
  delegate->scannersTableView()->selectRow(0, false);
  ASSERT_TRUE(delegate->okButton()->performClick());
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
  ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
  const auto offered = [](const Quirel_CTRLS_PopupButton& popup) {
    std::vector<int> numbers;
    for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i) numbers.push_back(popup.getRepresentedNumberAtIndex(i));
    return numbers;
  };
  EXPECT_EQ(offered(*mode()->getImgSrcPopup()), (std::vector<int>{0}));
  Quirel_StandardMode* basic = controller()->getStandardMode();
  ASSERT_NE(basic, nullptr);
  EXPECT_FALSE(basic->getScannerInfo()->isADF());
  EXPECT_FALSE(basic->getScannerInfo()->isTwoSidedADF());
  // The basic tab's feeder sources are 6 to 11.
  for (const int number : offered(*basic->getImgSrcPopup())) EXPECT_TRUE(number < 6 || number > 11) << number;
}

// The settings folder is every device's: the test device closed on its feeder, then a device
// without one (SANE's file reader) opens on the platen.
TEST_F(SaneRoad, AFeederLeftOnOneDeviceGivesWayOnADeviceWithout) {
  {
    testenv::SaneTestBackend sane("number_of_devices 1\n");
    openAndPreview(false);
    pickSource(5);
    closeProgram();
    ASSERT_TRUE(kit::Application::shared().isTerminated());
  }
  const fnd::PropertyList::Result written = fnd::PropertyList::readFile(settings + "InitSetting.xml");
  ASSERT_TRUE(written.ok());
  ASSERT_EQ(written.value->toDictionary().dictionary("ExtendMode").intValue("ImageSource"), 5) << "left on the feeder";
  delegate.reset();
  kit::Application::shared().resetTerminated();

  testenv::SaneTestBackend sane({}, "pnm");
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->deviceSelectWindow() && delegate->deviceSelectWindow()->isVisible(); }));
  ASSERT_TRUE(delegate->okButton()->performClick()) << "a row is chosen when the list opens";
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
  ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
  EXPECT_EQ(controller()->getMode(), 1);
  EXPECT_EQ(mode()->getImageSource(), 0);
  EXPECT_FALSE(mode()->isADFMode());
  EXPECT_EQ(mode()->getImgSrcPopup()->getRepresentedNumber(), 0);
  // (SANE's file reader has no picture to read unless one is named, so it is not scanned here.)
}

TEST_F(SaneRoad, TheFeederSavesItsTenPagesAndEndsWithoutAFailure) {
  testenv::SaneTestBackend sane("number_of_devices 1\n");
  openAndPreview(false);
  pickSource(5);
  ASSERT_TRUE(mode()->isADFMode());
  // The feeder's pages are scanned as the template frame says: at 50 dpi, to keep the test short.
  ASSERT_EQ(mode()->getFocusCrop(), nullptr) << "the feeder has no frames of its own";
  Quirel_CropInfo& crop = *mode()->getTemplateCrop();
  crop.setResolution(50);
  withoutCorrections(crop);
  const std::vector<std::string> names = scanAll("sane-feeder");
  // What the user was told, when not every page was saved, says why.
  ASSERT_EQ(names.size(), 10u) << said();
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::size_t dot = names[i].rfind('.');
    ASSERT_GE(dot, 4u);
    EXPECT_EQ(names[i].substr(dot - 4, 4), fnd::stringWithFormat("%04d", int(i + 1))) << "numbered in order";
    const SavedImage page = readSavedImage(saveFolder() / names[i]);
    EXPECT_TRUE(page.ok);
    EXPECT_EQ(page.dpiX, 50);
  }
  EXPECT_TRUE(messages.empty()) << "the end of the feeder is no failure; " << said();
  EXPECT_FALSE(anyTemporaryFileLeft());
}

// A fault the device reports as the feeder's first page is read: the message of the simulated
// scanner's fault of the same kind, once; no file, half or whole, and nothing temporary left.
TEST_F(SaneRoad, EachInjectedStatusShowsItsMessageAndLeavesNoFile) {
  const struct {
    const char* status;
    const char* message;  // a part of the message
  } cases[] = {
      {"SANE_STATUS_JAMMED", "Paper is jammed in the document feeder."},
      {"SANE_STATUS_COVER_OPEN", "The scanner cover is open."},
      {"SANE_STATUS_IO_ERROR", "The scanner stopped responding."},
  };
  kit::Application& app = kit::Application::shared();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.status);
    testenv::SaneTestBackend sane(std::string("number_of_devices 1\nread-status-code \"") + k.status + "\"\n");
    openAndPreview(false);
    pickSource(5);
    messages.clear();
    Quirel_CropInfo& crop = *mode()->getTemplateCrop();
    crop.setResolution(50);
    withoutCorrections(crop);
    controller()->getPreferenceInfo()->setSavePath(testenv::freshFolder(std::string("sane-fault-") + k.status).string());
    const fs::path folder = saveFolder();
    EXPECT_TRUE(mode()->getScanButton()->getColorPushBT()->performClick());
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() || (!messages.empty() && idle()); }, 1200));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(k.message), std::string::npos) << messages[0];
    EXPECT_TRUE(namesIn(folder).empty()) << "no file, half or whole";
    EXPECT_FALSE(anyTemporaryFileLeft());
    // As with the simulated scanner's faults, the device's error closes the driver.
    EXPECT_TRUE(runUntil([&] { return app.isTerminated(); }));
    messages.clear();
    boxes.clear();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

// Cancel pressed as soon as the progress window offers it, in the feeder's first page: the
// cancel's own notice only, no file and nothing temporary left, and the next scan of the same
// program saves the nine pages the test feeder has left (the cancelled page was taken).
TEST_F(SaneRoad, CancelMidPageLeavesNoFileAndTheNextScanWorks) {
  testenv::SaneTestBackend sane("number_of_devices 1\nread-limit true\nread-limit-size 4096\nread-delay true\n"
                                "read-delay-duration 2000\n");
  openAndPreview(false);
  pickSource(5);
  Quirel_CropInfo& crop = *mode()->getTemplateCrop();
  crop.setResolution(300);
  withoutCorrections(crop);
  // The device gives the page in small, delayed reads. The scan runs its own loop, so a timer
  // presses Cancel.
  int pressed = 0;
  auto press = fnd::Timer::scheduled(
      0.05, true,
      [&](fnd::Timer&) {
        Quirel_ProgressWindow* progress = progressWindow();
        if (pressed || !progress || !progress->isShown() || !progress->cancelButton() ||
            !progress->cancelButton()->isEnabled())
          return;
        ++pressed;
        progress->cancelButton()->performClick();
      },
      fnd::kCommonModes);
  const std::vector<std::string> cancelled = scanAll("sane-cancelled");
  press->invalidate();
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(cancelled.empty()) << "no file, half or whole";
  EXPECT_FALSE(anyTemporaryFileLeft());
  // However the Cancel met the scan (before or after the data source looked for it), it ends as
  // the user's cancel, and says so.
  ASSERT_TRUE(runUntil([&] { return !messages.empty(); }, 400)) << "the cancel's message";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Scanning was cancelled."), std::string::npos) << messages[0];
  messages.clear();

  crop.setResolution(50);
  const std::vector<std::string> names = scanAll("sane-after-cancel");
  ASSERT_EQ(names.size(), 9u);
  for (const std::string& name : names) {
    const SavedImage page = readSavedImage(saveFolder() / name);
    EXPECT_TRUE(page.ok) << name;
    EXPECT_EQ(page.dpiX, 50) << name;
  }
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(anyTemporaryFileLeft());
}
}  // namespace
}  // namespace launchertest
