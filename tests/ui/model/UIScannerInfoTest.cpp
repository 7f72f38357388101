/*
 * Checks how one scanner's settings record takes its values from three sources: the entry
 * dictionary given at construction, the initial settings passed to setInitSettingData, and the
 * request passed to setTWAINRequest. Two shared tables pair keys with getters and defaults; they
 * drive the test of defaults, the one-key-at-a-time test and the key check on the shipped
 * parameter files. Much of the rest runs small local case arrays, building a new record per row so
 * that no state carries over. The later sources are applied on top of the entry, and several tests
 * check that a null, absent or unaccepted value leaves what was there before. The picture bundle
 * and the shipped device and parameter files are read from disk, so those tests need the resources
 * in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ModelParameterFixtures.h"
#include "TestEnvironment.h"
#include "foundation/Bundle.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "ui/model/UIScannerInfo.h"

namespace {

using Info = Quirel_UIScannerInfo;

// One row of the flag table. The getter is a pointer to a const member function, so it is called
// as (info.*row.get)(). The default holds both for a record built without an entry and for one
// built from an empty entry.
struct FlagKey {
  const char* key;
  bool (Info::*get)() const;
  bool byDefault;
};

// Every flag of the "ScannerInfo" entry with its getter and default. The two calibration-button
// flags are left out: their defaults follow other keys (tested on their own).
const std::vector<FlagKey>& flagKeys() {
  // Built once on the first call and then shared. The rows keep their addresses between calls,
  // which EveryKeyReachesItsField relies on when it compares row addresses.
  static const std::vector<FlagKey> keys = {
      {"Ver310", &Info::isVer310, false},
      {"Ver1200Later", &Info::isVer1200Later, true},
      {"Ver1300Later", &Info::isVer1300Later, false},
      {"Ver1400Later", &Info::isVer1400Later, false},
      {"Ver1500Later", &Info::isVer1500Later, false},
      {"Ver1600Later", &Info::isVer1600Later, false},
      {"Ver1700Later", &Info::isVer1700Later, false},
      {"Ver1800Later", &Info::isVer1800Later, false},
      {"Ver1900Later", &Info::isVer1900Later, false},
      {"Ver1910Later", &Info::isVer1910Later, false},
      {"TrivoVer100Later", &Info::isTrivoVer100Later, false},
      {"CIS", &Info::isCIS, true},
      {"CCD", &Info::isCCD, false},
      {"MFP", &Info::isMFP, false},
      {"SFS", &Info::isSFS, true},
      {"FAU", &Info::isFAU, false},
      {"OneFrameFAU", &Info::isOneFrameFAU, false},
      {"MountRotation90", &Info::mountRotation90, true},
      {"AllFrameCheckIfOneFrame", &Info::enabledAllFrameCheckIfOneFrame, false},
      {"AllFrameSelectIfOneFrame", &Info::enabledAllFrameSelectIfOneFrame, false},
      {"ADF", &Info::isADF, false},
      {"TwoSidedADF", &Info::isTwoSidedADF, false},
      {"RevisedADFOrientation", &Info::isRevisedADFOrientation, false},
      {"AutoTone", &Info::AutoTone, true},
      {"ImageAdjustment", &Info::ColorAdjust, false},
      {"CopyGamma", &Info::CopyGamma, false},
      {"Unsharp", &Info::Unsharp, true},
      {"Descreen", &Info::Descreen, true},
      {"ReduceDust", &Info::ReduceDust, true},
      {"ReduceDustForFAU", &Info::ReduceDustForFAU, false},
      {"VEXA", &Info::VEXA, false},
      {"FadingCorrect", &Info::FadingCorrect, true},
      {"GrainCorrect", &Info::GrainCorrect, true},
      {"BackLightCorrect", &Info::BackLightCorrect, true},
      {"BookCorrect", &Info::BookCorrect, true},
      {"AutoDocCorrect", &Info::AutoDocCorrect, false},
      {"AutoPhotoCorrect", &Info::AutoPhotoCorrect, false},
      {"RecommendedImageProc", &Info::recommendedImageProc, false},
      {"RACS2", &Info::useRACS2, false},
      {"HighQualityMode", &Info::highQualityMode, false},
      {"ColorBalance", &Info::colorBalance, true},
      {"ColorPattern", &Info::colorPattern, false},
      {"BitEnabled", &Info::bitEnabled, false},
      {"EnableLargeScan", &Info::enableLargeScan, false},
      {"ColorDocument", &Info::colorDocument, true},
      {"CloseSelect", &Info::closeSelect, true},
      {"ADFSetting_OrderRejection", &Info::adf_OrderRejection, false},
      {"IndexLayout", &Info::indexLayout, false},
      {"ADFSetting_HighSpeed", &Info::adf_HighSpeed, false},
      {"EnergySaveMode", &Info::energySaveMode, false},
      {"AutoPowerSetting", &Info::autoPowerSetting, false},
      {"QuietMode", &Info::quietMode, false},
      {"Calibration", &Info::calibration, false},
      {"AlwaysCalibration", &Info::alwaysCalibration, false},
      {"ManualCalibration", &Info::manualCalibration, true},
      {"ScannerTest", &Info::scannerTest, true},
      {"AlwaysAutoTone", &Info::alwaysAutoTone, true},
      {"PlatenThumbnail", &Info::platenThumbnail, false},
      {"FilmThumbnail", &Info::filmThumbnail, true},
      {"PlatenDefaultThumb", &Info::defaultPlatenThumbnail, false},
      {"FilmDefaultThumb", &Info::defaultFilmThumbnail, true},
      {"ImageDocumentTypeToSM", &Info::needsImageDocumentTypeToSM, false},
      {"PreviewDataMemFree", &Info::isPreviewDataMemFree, false},
      {"RoundDownOutputSizeDialog", &Info::roundDownOutputSizeDialog, false},
      {"LargeScanWarning", &Info::isLargeScanWarning, true},
  };
  return keys;
}

// The number getters do not share one return type, so each is wrapped in a lambda that widens to
// double. The lambdas capture nothing, which lets them convert to the plain function pointer
// stored here.
struct NumberKey {
  const char* key;
  double (*get)(const Info&);
  double byDefault;
};

// EveryKeyReachesItsField sets each of these keys to 3, so a row whose default is 3 would no
// longer show whether its key is read. The present defaults are 0, 1, 72 and 75.
const std::vector<NumberKey>& numberKeys() {
  static const std::vector<NumberKey> keys = {
      {"ThresholdValue", [](const Info& i) -> double { return i.thresholdValue(); }, 72},
      {"QuietModeSettingType", [](const Info& i) -> double { return i.quietModeSettingType(); }, 0},
      {"StartUpPreview", [](const Info& i) -> double { return i.defaultAtStartUpPreview(); }, 1},
      {"ColorThumbSize", [](const Info& i) { return i.maxThumbnailDataSize_Color(); }, 0},
      {"GrayThumbSize", [](const Info& i) { return i.maxThumbnailDataSize_Gray(); }, 0},
      {"BWThumbSize", [](const Info& i) { return i.maxThumbnailDataSize_BW(); }, 0},
      {"PlatenAutoCropResolution", [](const Info& i) -> double { return i.platenAutoCropResolution(); }, 75},
  };
  return keys;
}

// The nine size limits in the order 24-bit, 48-bit, large: data size, width, height.
std::vector<double> limits(const Info& i) {
  // Multiplying by 1.0 makes the widths and heights doubles before they enter the braced list,
  // which refuses an implicit narrowing from a non-constant integer.
  return {i.maxScanDataSize_24(), i.maxScanWidth_24()*1.0, i.maxScanHeight_24()*1.0,
          i.maxScanDataSize_48(), i.maxScanWidth_48()*1.0, i.maxScanHeight_48()*1.0,
          i.maxScanDataSize_L(),  i.maxScanWidth_L()*1.0,  i.maxScanHeight_L()*1.0};
}

// Same order as limits(). RequestLimitsAreAllOrNothing also uses this value as a marker meaning
// "nothing changed".
const std::vector<double> kDefaultLimits = {0, 21000, 30000, 0, 10000, 30000, 0, 0, 0};

}  // namespace

// Compares a record built with no entry at all to one built from an entry without keys. The flags
// agree in both forms; the scanner name, the platen calibration button and the resource bundle
// path differ.
TEST(UIScannerInfo, EmptyEntryGivesTheDefaults) {
  const Info plain;
  const Info empty{fnd::Dictionary{}};
  for (const FlagKey& k : flagKeys()) {
    EXPECT_EQ((plain.*k.get)(), k.byDefault) << k.key;
    EXPECT_EQ((empty.*k.get)(), k.byDefault) << k.key;
  }
  for (const NumberKey& k : numberKeys()) EXPECT_EQ(k.get(empty), k.byDefault) << k.key;
  EXPECT_EQ(limits(empty), kDefaultLimits);
  EXPECT_EQ(empty.windowMinSize(), (fnd::Size{850, 638}));
  EXPECT_EQ(empty.platenPreviewResolution(), 75);
  EXPECT_EQ(empty.supportPortType(), 0);
  EXPECT_EQ(empty.connetctedPortType(), 0);
  EXPECT_FALSE(empty.multiPagePDFFromApplication());
  EXPECT_EQ(empty.largeScanFromApplication(), 0);
  EXPECT_EQ(empty.dataFormatFromApplication(), 0);
  // These names are optionals that stay unset until initial settings or a request supply them. The
  // scanner name behaves differently: with an entry that lacks the key it is present but empty.
  EXPECT_FALSE(empty.driverVersion());
  EXPECT_FALSE(empty.twainDsDeviceName());
  EXPECT_FALSE(empty.twainDsWebMDeviceName());

  // Only the entry form names the scanner and follows the calibration kinds for the buttons.
  EXPECT_EQ(empty.scannerName(), std::optional<std::string>(""));
  // The platen button is on because "ManualCalibration" defaults to true; the film button also
  // needs "FAU", which defaults to false.
  EXPECT_TRUE(empty.platenCalibration());
  EXPECT_FALSE(empty.filmCalibration());
  EXPECT_FALSE(plain.scannerName());
  EXPECT_FALSE(plain.platenCalibration());
  EXPECT_FALSE(plain.filmCalibration());

  // The resource bundle is looked up for the entry form only.
  EXPECT_FALSE(plain.resourcesBundlePath());
  // The user interface's picture bundle ships with the resources.
  const std::string bundle = fnd::Bundle::main().path() + "/pictures/quirel_r14";
  // Asserted before the comparison, so a directory that is not there is reported as such and not
  // as a wrong lookup result.
  ASSERT_TRUE(std::filesystem::is_directory(bundle));
  EXPECT_EQ(empty.resourcesBundlePath(), std::optional<std::string>(bundle));
}

// Crosses each table row with all rows of the same table. This also requires the listed flags to
// be independent of one another: setting "ADF", for example, must not move the getter of
// "TwoSidedADF".
TEST(UIScannerInfo, EveryKeyReachesItsField) {
  // One key at a time, set to the opposite of its default: a misspelt key or a crossed getter
  // shows as a flag that does not move or one that moves with another key.
  for (const FlagKey& k : flagKeys()) {
    const Info info{fnd::Dictionary{{k.key, !k.byDefault}}};
    for (const FlagKey& other : flagKeys()) {
      // Rows are told apart by address, which works because both loops walk the same static
      // vector. For "Ver1200Later", default true, the record is built with false; isVer1200Later
      // must then read false while isCIS still reads true.
      const bool expected = (&other == &k) ? !k.byDefault : other.byDefault;
      EXPECT_EQ((info.*other.get)(), expected) << "set " << k.key << ", read " << other.key;
    }
  }
  for (const NumberKey& k : numberKeys()) {
    // With "ThresholdValue" set to 3, its getter must give 3 instead of 72, while the auto-crop
    // resolution stays at 75.
    const Info info{fnd::Dictionary{{k.key, 3}}};
    for (const NumberKey& other : numberKeys()) {
      EXPECT_EQ(other.get(info), (&other == &k) ? 3.0 : other.byDefault) << "set " << k.key << ", read " << other.key;
    }
  }
  const Info named{fnd::Dictionary{{"ScannerName", "Model X"}}};
  EXPECT_EQ(named.scannerName(), std::optional<std::string>("Model X"));
}

// Without explicit button keys, the platen button equals "ManualCalibration", and the film button
// needs both "ManualCalibration" and "FAU". So "FAU" alone, with manual calibration off, gives
// neither button.
TEST(UIScannerInfo, CalibrationButtonsFollowTheCalibrationKinds) {
  struct Case {
    fnd::Dictionary entry;
    bool platen, film;
  };
  const Case cases[] = {
      {{{"ManualCalibration", false}}, false, false},
      {{{"ManualCalibration", true}, {"FAU", true}}, true, true},
      {{{"ManualCalibration", true}}, true, false},
      {{{"ManualCalibration", false}, {"FAU", true}}, false, false},
      // Explicit button keys win over the fallbacks.
      {{{"ManualCalibration", true}, {"FAU", true}, {"PlatenCalbBottun", false}, {"FilmCalbBottun", false}}, false, false},
      {{{"ManualCalibration", false}, {"PlatenCalbBottun", true}, {"FilmCalbBottun", true}}, true, true},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Info info{cases[n].entry};
    EXPECT_EQ(info.platenCalibration(), cases[n].platen) << "case " << n;
    EXPECT_EQ(info.filmCalibration(), cases[n].film) << "case " << n;
  }
}

// The two nested entries treat a missing member differently: a size limit keeps its default,
// whereas a window size becomes 0.
TEST(UIScannerInfo, SizeLimitsAndWindowSizeReadOnlyWhatIsThere) {
  const Info partial{fnd::Dictionary{
      {"MaxScanSize", fnd::Dictionary{{"48bit", fnd::Dictionary{{"Height", 12345}}},
                                      {"LargeScanSize", fnd::Dictionary{{"DataSize", 5.0e9}, {"Width", 60000}}}}},
      {"WindowMinSize", fnd::Dictionary{{"Width", 900.1}}}}};
  // "24bit" is absent, so its three values stay at the defaults. "48bit" gives only a height, so
  // 30000 becomes 12345 and the width stays 10000. The large data size of 5.0e9 is beyond 32-bit
  // integer range and must come through unchanged.
  EXPECT_EQ(limits(partial), (std::vector<double>{0, 21000, 30000, 0, 10000, 12345, 5.0e9, 60000, 0}));
  // Both window sizes are read once the entry is there; the sizes pass through single precision.
  EXPECT_EQ(partial.windowMinSize().width, static_cast<double>(900.1f));
  // The default height of 638 applies only when "WindowMinSize" is missing as a whole.
  EXPECT_EQ(partial.windowMinSize().height, 0.0);
}

TEST(UIScannerInfo, ThumbnailLimitByColourMode) {
  // Three different limits, so the result shows which one a mode selected.
  const Info info{fnd::Dictionary{{"ColorThumbSize", 300.0}, {"GrayThumbSize", 200.0}, {"BWThumbSize", 100.0}}};
  // Mode 0 takes the black-and-white limit, 1 and 2 the gray one, 3 to 5 the colour one. The modes
  // just outside that range, -1 and 6, give 0.
  const std::pair<int, double> cases[] = {{-1, 0}, {0, 100}, {1, 200}, {2, 200}, {3, 300}, {4, 300}, {5, 300}, {6, 0}};
  for (auto [mode, expected] : cases) EXPECT_EQ(info.maxThumbnailDataSizeAtColorMode(mode), expected) << mode;
}

TEST(UIScannerInfo, InitialSettings) {
  Info info{fnd::Dictionary{}};
  // A null pointer is accepted and leaves the record as it was.
  info.setInitSettingData(nullptr);
  EXPECT_FALSE(info.driverVersion());

  const fnd::Dictionary settings{{"Flatbed", fnd::Dictionary{{"PreviewResX", 150}, {"X", 0.0}}},
                                 {"SupportPortType", 3},
                                 {"PortType", "LAN"},
                                 {"Version", "1.0.0"},
                                 {"WebMDeviceName", "TS800"}};
  info.setInitSettingData(&settings);
  // The value comes from "PreviewResX" inside the nested "Flatbed" entry and replaces the default
  // of 75.
  EXPECT_EQ(info.platenPreviewResolution(), 150);
  EXPECT_EQ(info.supportPortType(), 3);
  EXPECT_EQ(info.connetctedPortType(), 2);
  EXPECT_EQ(info.driverVersion(), std::optional<std::string>("1.0.0"));
  EXPECT_EQ(info.twainDsWebMDeviceName(), std::optional<std::string>("TS800"));

  // The web-manual name step: an absent name keeps the initial setting's.
  info.setTwainDsWebMDeviceName(std::nullopt);
  EXPECT_EQ(info.twainDsWebMDeviceName(), std::optional<std::string>("TS800"));
  info.setTwainDsWebMDeviceName("Other");
  EXPECT_EQ(info.twainDsWebMDeviceName(), std::optional<std::string>("Other"));
}

TEST(UIScannerInfo, PortTypeTable) {
  const std::pair<const char*, int> cases[] = {{"USB1.1", 0}, {"USB2.0", 1}, {"LAN", 2}, {"Wireless LAN", 3}};
  for (auto [text, expected] : cases) {
    // A new record for each row; on a shared one, a text that was not recognised would keep the
    // previous row's number and hide the miss.
    Info info;
    const fnd::Dictionary settings{{"PortType", text}};
    info.setInitSettingData(&settings);
    EXPECT_EQ(info.connetctedPortType(), expected) << text;
  }
  // Anything else leaves the connection type as it was.
  for (const fnd::Value& other : {fnd::Value("USB3.0"), fnd::Value("lan"), fnd::Value(""), fnd::Value(2)}) {
    // The match is on the exact text, including case, so "lan" is not "LAN". The number 2 is not
    // taken either, although it is the code that "LAN" maps to.
    Info info;
    const fnd::Dictionary unknown{{"PortType", other}};
    info.setInitSettingData(&unknown);
    EXPECT_EQ(info.connetctedPortType(), 0) << other.toString();
    // A new record reads 0 whether the value was ignored or reset the type. Moving it to 2 first
    // tells the two apart: it must still be 2 after the unknown value.
    const fnd::Dictionary lan{{"PortType", "LAN"}};
    info.setInitSettingData(&lan);
    info.setInitSettingData(&unknown);
    EXPECT_EQ(info.connetctedPortType(), 2) << other.toString();
  }
}

// A request changes the limits only when width and height are both present and neither is
// negative. The pair then goes into the 24-bit, 48-bit and large groups alike, and the three data
// sizes become 0. Zero counts as a valid size, so a 0 by 0 request clears all nine values.
TEST(UIScannerInfo, RequestLimitsAreAllOrNothing) {
  struct Case {
    fnd::Dictionary request;
    std::vector<double> expected;
  };
  const std::vector<double> all5000x7000 = {0, 5000, 7000, 0, 5000, 7000, 0, 5000, 7000};
  const Case cases[] = {
      {{{"MaxScanPixelWidth", 5000}, {"MaxScanPixelHeight", -1}}, kDefaultLimits},
      {{{"MaxScanPixelWidth", -1}, {"MaxScanPixelHeight", 7000}}, kDefaultLimits},
      {{{"MaxScanPixelWidth", 5000}}, kDefaultLimits},
      {{{"MaxScanPixelHeight", 7000}}, kDefaultLimits},
      {{{"MaxScanPixelWidth", 5000}, {"MaxScanPixelHeight", 7000}}, all5000x7000},
      {{{"MaxScanPixelWidth", 0}, {"MaxScanPixelHeight", 0}}, std::vector<double>(9, 0.0)},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    // Start from a model with data-size limits, so clearing them shows.
    Info info{modelfixtures::filmScanner()};
    const std::vector<double> before = limits(info);
    info.setTWAINRequest(&cases[n].request);
    // A row that expects kDefaultLimits means "unchanged", so it is compared with the model's own
    // limits read before the request. In the 5000 by 7000 row, the 24-bit data size of the film
    // scanner drops from 1073741824 to 0.
    EXPECT_EQ(limits(info), cases[n].expected == kDefaultLimits ? before : cases[n].expected) << "case " << n;
  }
}

// "LargeImageScan" takes 1 and 2 but not -1, 3 or 9. "MultiPagePDFScan" is switched on by 1 or
// true and not by 2. "ImageDataFormat" is passed on as given, here 7.
TEST(UIScannerInfo, RequestFlagsAcceptOnlyTheirValues) {
  struct Case {
    fnd::Dictionary request;
    bool multiPage;
    int large;
    int format;
  };
  const Case cases[] = {
      {{{"LargeImageScan", 3}}, false, 0, 0},
      {{{"LargeImageScan", -1}}, false, 0, 0},
      {{{"LargeImageScan", 2}}, false, 2, 0},
      {{{"MultiPagePDFScan", 2}}, false, 0, 0},
      {{{"MultiPagePDFScan", 1}}, true, 0, 0},
      {{{"ImageDataFormat", 7}}, false, 0, 7},
      {{{"DeviceNameTitle", "Scanner A"}, {"MultiPagePDFScan", true}, {"LargeImageScan", 1}}, true, 1, 0},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    Info info;
    info.setTWAINRequest(&cases[n].request);
    EXPECT_EQ(info.multiPagePDFFromApplication(), cases[n].multiPage) << "case " << n;
    EXPECT_EQ(info.largeScanFromApplication(), cases[n].large) << "case " << n;
    EXPECT_EQ(info.dataFormatFromApplication(), cases[n].format) << "case " << n;
  }
  // A later request with an unaccepted value keeps what an earlier one set.
  Info info;
  const fnd::Dictionary first{{"LargeImageScan", 1}, {"MultiPagePDFScan", 1}, {"DeviceNameTitle", "Scanner A"}};
  // Neither value here is accepted: 9 is out of range, and a 0 does not switch the multi-page flag
  // back off. The device name is absent, so the earlier one stays.
  const fnd::Dictionary second{{"LargeImageScan", 9}, {"MultiPagePDFScan", 0}};
  info.setTWAINRequest(&first);
  info.setTWAINRequest(&second);
  // A null request is a no-op, like null initial settings.
  info.setTWAINRequest(nullptr);
  EXPECT_EQ(info.largeScanFromApplication(), 1);
  EXPECT_TRUE(info.multiPagePDFFromApplication());
  EXPECT_EQ(info.twainDsDeviceName(), std::optional<std::string>("Scanner A"));
}

// For each fixture, one version flag that is on and the next one that is off pin down its
// generation: the early model is 1200 but not 1300, the film scanner 1500 but not 1600, the feeder
// 1800 but not 1900.
TEST(UIScannerInfo, OtherModelGenerations) {
  const Info early{modelfixtures::earlyFlatbed()};
  EXPECT_TRUE(early.isVer1200Later());
  EXPECT_FALSE(early.isVer1300Later());
  EXPECT_FALSE(early.platenCalibration());
  EXPECT_FALSE(early.filmCalibration());
  EXPECT_EQ(early.maxThumbnailDataSizeAtColorMode(3), 0);

  const Info film{modelfixtures::filmScanner()};
  EXPECT_TRUE(film.isVer1500Later());
  EXPECT_FALSE(film.isVer1600Later());
  EXPECT_TRUE(film.platenCalibration());
  EXPECT_TRUE(film.filmCalibration());
  EXPECT_EQ(limits(film), (std::vector<double>{1073741824.0, 21000, 30000, 0, 10000, 30000, 0, 56000, 76000}));

  const Info feeder{modelfixtures::feederMultifunction()};
  EXPECT_TRUE(feeder.isVer1800Later());
  EXPECT_FALSE(feeder.isVer1900Later());
  EXPECT_TRUE(feeder.isTwoSidedADF());
  EXPECT_FALSE(feeder.filmThumbnail());
  EXPECT_EQ(feeder.quietModeSettingType(), 2);
  EXPECT_EQ(feeder.windowMinSize(), (fnd::Size{900, 700}));
}

// Each shipped virtual scanner (the newest generation and one before it, which still has the
// multi-scan tab) has its own parameter file, with every key one the record reads.
TEST(UIScannerInfo, OurVirtualScannersParameterFiles) {
  // The file is found as the front door finds it: <InitPath>PV<Model>.xml, with the model word
  // of the device list.
  const std::string resources = testenv::shippedResourceDir().string();
  const auto devices = fnd::PropertyList::readFile(resources + "/devices/VirtualDevices.plist");
  // An assertion and not an expectation, because the next lines dereference the value, which is
  // only meaningful after a successful read.
  ASSERT_TRUE(devices.ok()) << devices.error;
  // The count must match the two-element list compared at the end of the test; another device
  // needs both changed.
  ASSERT_EQ((*devices.value)["Devices"].toArray().size(), 2u);
  // Gathers one value per device, in the order of the device list.
  std::vector<bool> multiScanTab;
  for (const fnd::Value& device : (*devices.value)["Devices"].toArray()) {
    const std::string modelWord = device["Model"]["ModelWord"].toString();
    ASSERT_FALSE(modelWord.empty());
    const auto parameters = fnd::PropertyList::readFile(resources + "/models/PV" + modelWord + ".xml");
    ASSERT_TRUE(parameters.ok()) << parameters.error;
    const fnd::Dictionary& entry = (*parameters.value)["ScannerInfo"].toDictionary();
    // With no keys the check below would pass without testing anything, and the record would
    // quietly run on defaults.
    ASSERT_FALSE(entry.empty());

    // Every key in the file is one the record reads: a misspelt key would silently fall back.
    std::set<std::string> known = {"PlatenCalbBottun", "FilmCalbBottun", "ScannerName", "WindowMinSize", "MaxScanSize"};
    for (const FlagKey& k : flagKeys()) known.insert(k.key);
    for (const NumberKey& k : numberKeys()) known.insert(k.key);
    for (const std::string& key : entry.keys()) EXPECT_TRUE(known.count(key)) << key;

    const Info info{entry};
    // The parameter file and the device list each state the name, and the two must agree.
    EXPECT_EQ(info.scannerName(), std::optional<std::string>(device["Name"].toString()));
    // The model says what the device has: a film holder, a feeder, one that turns the pages.
    EXPECT_EQ(info.isFAU(), device["Model"]["FilmFrames"].toInt() > 0) << modelWord;
    EXPECT_EQ(info.isADF(), device["Model"]["FeederPages"].toInt() > 0) << modelWord;
    EXPECT_EQ(info.isTwoSidedADF(), device["Model"]["FeederTwoSided"].toBool()) << modelWord;
    EXPECT_TRUE(info.filmCalibration());
    EXPECT_GT(info.maxScanWidth_L(), info.maxScanWidth_24());
    // Data-size limits in gigabytes, as the scan's size check and its message count them.
    EXPECT_GE(info.maxScanDataSize_24(), 0.5) << modelWord;
    EXPECT_LE(info.maxScanDataSize_L(), 16) << modelWord << ": not gigabytes";
    EXPECT_GT(info.maxScanDataSize_L(), info.maxScanDataSize_24()) << modelWord;
    // Modes 0 to 5 between them use the black-and-white, gray and colour thumbnail limits. These
    // default to 0, so each file has to set all three to a positive size.
    for (int mode = 0; mode <= 5; ++mode) EXPECT_GT(info.maxThumbnailDataSizeAtColorMode(mode), 0) << mode;
    // The tab belongs to generations before 1900, hence the negation.
    multiScanTab.push_back(!info.isVer1900Later());
  }
  // The order is that of the device list: the newest generation, without the tab, comes first.
  EXPECT_EQ(multiScanTab, (std::vector<bool>{false, true}));
}

// A device that describes itself keeps of the model's feeder only what it has: the feeder area
// (and its availability) for the feeder, "SupportMethod" 7 for turning the pages.
TEST(UIScannerInfo, TheDeviceNarrowsTheModelsFeeder) {
  // A feeder area; the rows that include it describe a device that has a feeder.
  const fnd::Dictionary area{{"X", 0.0}, {"Y", 0.0}, {"W", 100.0}, {"H", 100.0}};
  // The field modelFeeder sets both feeder flags of the model; adf and twoSided are what must
  // remain once the device's settings are applied.
  struct Case {
    const char* what;
    bool modelFeeder;
    fnd::Dictionary device;
    bool adf, twoSided;
  };
  // A settings dictionary with only "Version" does not count as a description, so the model's
  // flags stand; with "OpticalResolution" it does, and a missing "ADF" area then removes the
  // feeder. "SupportMethod" 3 keeps the feeder but drops two-sided. "AvailableADF" 0 removes both
  // despite the area and method 7. The last row shows that a device cannot add a feeder its model
  // lacks.
  const Case cases[] = {
      {"no description", true, {{"Version", "1"}}, true, true},
      {"no feeder", true, {{"OpticalResolution", 4800}}, false, false},
      {"one-sided", true, {{"OpticalResolution", 4800}, {"ADF", area}, {"SupportMethod", 3}}, true, false},
      {"two-sided", true, {{"OpticalResolution", 4800}, {"ADF", area}, {"SupportMethod", 7}}, true, true},
      {"not available", true,
       {{"OpticalResolution", 4800}, {"ADF", area}, {"SupportMethod", 7}, {"AvailableADF", 0}}, false, false},
      {"model without", false, {{"OpticalResolution", 4800}, {"ADF", area}, {"SupportMethod", 7}}, false, false},
  };
  for (const Case& c : cases) {
    Info info{fnd::Dictionary{{"ADF", c.modelFeeder}, {"TwoSidedADF", c.modelFeeder}}};
    info.setInitSettingData(&c.device);
    EXPECT_EQ(info.isADF(), c.adf) << c.what;
    EXPECT_EQ(info.isTwoSidedADF(), c.twoSided) << c.what;
  }
}

// The scanner's highest resolution comes from its initial settings ("MaximumResolution", else its
// optical resolution); a bound asked of a source is lowered to it, and stands when it is unknown.
TEST(UIScannerInfo, TheScannersHighestResolutionBoundsWhatASourceIsAsked) {
  struct Case {
    const char* what;
    fnd::Dictionary device;
    int highest;
  };
  // "MaximumResolution" wins over the optical value, so 2400 and 4800 give 4800; with only the
  // optical value, 1200 is used. A result of 0 means unknown, and a negative number such as -5 is
  // treated the same way.
  const Case cases[] = {
      {"both said", {{"OpticalResolution", 2400}, {"MaximumResolution", 4800}}, 4800},
      {"the optical one only", {{"OpticalResolution", 1200}}, 1200},
      {"neither", {{"Version", "1"}}, 0},
      {"no number", {{"MaximumResolution", -5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The static function reads a settings dictionary directly, and the record must report the
    // same number after taking in that dictionary.
    EXPECT_EQ(Info::maxResolutionOf(&c.device), c.highest);
    Info info;
    info.setInitSettingData(&c.device);
    EXPECT_EQ(info.maxResolution(), c.highest);
  }
  EXPECT_EQ(Info::maxResolutionOf(nullptr), 0);

  // The field bound is the limit asked for, scannersHighest what the scanner can do, and highest
  // the expected result.
  struct Bound {
    int bound, scannersHighest, highest;
  };
  // The result is the smaller of the two numbers, with 0 on either side meaning no limit from that
  // side. So 19200 on a 4800 scanner gives 4800 and 600 stays 600, while 19200 with an unknown
  // scanner stays 19200 and a bound of 0 gives the scanner's 4800. When both are 0 the answer is
  // 0, still unknown.
  for (const Bound b : {Bound{19200, 4800, 4800}, Bound{600, 4800, 600}, Bound{600, 400, 400}, Bound{19200, 0, 19200},
                        Bound{0, 4800, 4800}, Bound{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(b.bound) + " on a scanner of " + std::to_string(b.scannersHighest));
    EXPECT_EQ(Info::highestResolution(b.bound, b.scannersHighest), b.highest);
  }
}
