// Every preview and scan handler's record, as the scan module receives it: the dictionary form
// holds the expected entries (with the kinds the module reads), and reading it back and writing
// it again gives the same dictionary but for the reader's stated defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ModeLinkDoubles.h"
#include "foundation/RunTempFolder.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/SettingToSM.h"

using namespace modedoubles;

namespace {

// Lets a test hand the basic mode a template crop; the pointer is not owned, and GoldenEnv points
// it at its own member.
class GoldenStandardMode : public FakeStandardMode {
 public:
  Quirel_CropInfo* templateCrop = nullptr;
  Quirel_CropInfo* getTemplateCrop() override { return templateCrop; }
};

class GoldenExtendMode : public FakeExtendMode {
 public:
  // On by default, so the two advanced cases show when the model uses it: the film preview expects
  // HighQuality 1, the feeder scan 0.
  bool highQuality = true;
  bool isHighQualityMode() override { return highQuality; }
};

// The modes hold plain pointers to the preferences, scanners and template crop beside them, so an
// environment has to stay where it was built and must not be copied. Those targets are declared
// before the modes and are therefore destroyed after them.
struct GoldenEnv {
  fnd::NotificationCenter center;
  // Built on the center declared above it: the requests posted there are how the cases reach this
  // model. Members are destroyed in reverse order, so the center outlives the model.
  Quirel_PreviewInfo model{center};
  Quirel_PreferenceInfo prefs;
  Quirel_UIScannerInfo scanner{fnd::Dictionary{{"ThresholdValue", 110}}};
  // Only the automatic scan case switches to this scanner. Its threshold is the same 110, so the
  // two feeder entries are the only difference from the one above.
  Quirel_UIScannerInfo feeder{fnd::Dictionary{{"ThresholdValue", 110}, {"ADF", true}, {"TwoSidedADF", true}}};
  Quirel_CropInfo templateCrop;
  GoldenStandardMode basic;
  GoldenExtendMode advanced;
  FakeMultiMode multi;
  FakeUILessMode uiless;

  GoldenEnv() {
    prefs.setMonitorGamma(1.8);  // neutral: only crops with tone changes send a table
    prefs.setAutoExit(0);        // -> NoCloseUI 1
    prefs.setQuietMode(true);
    prefs.setADF_OrderRejection(1);
    prefs.setColorSetting(3, 0);
    prefs.setColorSetting(1, 2);
    // The UI-less scan case expects FilmDetectArea -1 with this on.
    prefs.setSmallThumbanilWhenUIOff(true);
    // The basic scan case expects this path after fnd::RunTempFolder::choose, not the raw text.
    // The UI-less cases use the application's own path instead.
    prefs.setTempPath(std::string("/tmp/golden"));
    // The multi mode is left out: its requests also put the basic mode on the carrier, and that
    // one has the preferences.
    basic.preferences = advanced.preferences = uiless.preferences = &prefs;
    basic.scanner = advanced.scanner = multi.scanner = &scanner;
    multi.recommendImageSetting = true;
    basic.templateCrop = &templateCrop;
    basic.paperSizes[0] = advanced.paperSizes[0] = {1000, 1400};
    // Width for the multi-scan case: 850 at platen resolution 100 becomes 850 * 300/100 = 2550 at
    // 300.
    basic.paperSizes[2] = {850, 1400};
    model.setPlatenResolution(100);
    // Expected as 3 in the basic, advanced and automatic feeder scans and as 0 in the other cases,
    // so a handler that copies it where it doesn't belong is caught.
    model.setADFPrefetch(3);
  }

  // The threshold 90 differs from the scanner's 110, so a record shows which one a crop took. With
  // the neutral gamma 1.8, a brightness other than 0 is what makes a crop send a tone table: 20
  // gives UserGamma 1, 0 gives UserGamma 0.
  static std::shared_ptr<Quirel_CropInfo> crop(int resolution, int brightness = 0) {
    auto c = std::make_shared<Quirel_CropInfo>();
    c->setResolution(resolution);
    c->setThreshold(90);
    c->setInputRect_Pixel96(makeSRectDouble(10, 10, 100, 100));
    c->setVisiblePreviewSize_Pixel96({1000, 1400});
    ToneBCValues bc{};
    bc.brightness.master = brightness;
    c->setToneBC(bc);
    return c;
  }

  // The number is built into the resolution, so a record tells which frames arrived: frame 0 scans
  // at 100, frame 2 at 102.
  std::shared_ptr<Quirel_ThumbnailInfo> frame(int no, bool ticked) {
    auto t = std::make_shared<Quirel_ThumbnailInfo>(no);
    t->setCropInfo(crop(100 + no));
    t->setChecked(ticked);
    return t;
  }

  // The scan dictionary a calling application hands the UI-less mode: every copied field holds
  // a value of its own, and the fields the fillers set themselves hold something else.
  static fnd::Dictionary appScanDictionary() {
    ScanInfo info;
    // Clears the pointers and counts along with the numbers, so fields not set below go into the
    // dictionary as 0.
    std::memset(&info, 0, sizeof info);
    // The record only points at this crop and at the path below, both locals, so the dictionary
    // has to be built from it before the function returns.
    CropSetting crop{};
    info.CropItem[0] = &crop;
    info.crop_num = 1;
    ScanSetting& s = info.Setting;
    // Differs from the preferences' 1.8, so the UI-less records show that the application's gamma
    // wins.
    s.MonitorGamma = 2.0;
    s.ImageSource = 1;
    s.Threshold = 77;
    s.ColorMode = 2;
    s.ColorSetting = 0;
    s.WindowWidth = 11;
    s.WindowHeight = 12;
    s.UiLessScan = 1;
    s.NoCloseUI = 2;
    char path[] = "/tmp/app/";
    s.temporaryPath = path;
    info.OnePass = 5;
    // Kept as 7 by the preview, replaced by the mode's own input source, 4, in the scan.
    info.InputSource = 7;
    // One of the fields the fillers set themselves: both UI-less cases expect 0 here. In the same
    // way BitDepth 16 becomes 8, FilmDetectArea 9 becomes 0 or -1, and ADFPrefetch 4 becomes 0.
    // Equal values would hide a filler that forgot to write its field.
    info.Rotation = 2;
    info.BitDepth = 16;
    info.FilmDetectArea = 9;
    info.CopyGamma = 3;
    info.Silent = 1;
    info.Calibration = 1;
    info.HighQuality = 1;
    info.ImageDocumentType = 4096;
    info.PullPush = 1;
    info.OrderRejection = 1;
    info.HighSpeedScan = 1;
    info.InputDocumentSize = 7;
    info.ICAOverView = 1;
    info.FAInputSourceADF = 1;
    info.RefSumMode = 1;
    info.ALMViewScannedImages = 1;
    info.ADFPrefetch = 4;
    info.target_num = 2;  // the dictionary's "TargetCrop": not among the copied fields
    auto dict = UIM_CreateDictionary_ScanInfo(&info);
    // A failed conversion yields an empty dictionary, so it shows up later as wrong or missing
    // entries rather than as a null dereference here.
    return dict ? *dict : fnd::Dictionary{};
  }
};

fnd::Value rect(double x, double y, double w, double h) {
  // The key spelling, capital X and Y but small width and height, has to match the record's
  // dictionary, because expectHolds looks entries up by key. The parameters are doubles, so a
  // caller's plain 0 still gets the floating kind.
  return fnd::Value(fnd::Dictionary{{"X", x}, {"Y", y}, {"width", w}, {"height", h}});
}

// Posts a request as the modes do: the carrier under "SetToSM", or as the object.
void postWithCarrier(GoldenEnv& e, const char* name, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
  // The object is null, so the handler can find the carrier only through the dictionary. The
  // multi-scan and UI-less scan cases take the other way and post the carrier itself as the
  // object.
  e.center.post(name, nullptr,
                std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"SetToSM", fnd::Value::object(carrier)}}));
}

// A request sets up a mode of the environment, puts it on the carrier and posts the notification;
// the model then fills the carrier. The requests capture nothing and get both objects as
// arguments, so a case can be built before its environment exists.
struct GoldenCase {
  const char* name;
  std::function<void(GoldenEnv&, const std::shared_ptr<Quirel_SettingToSM>&)> request;
  fnd::Dictionary golden;  // entries the dictionary form must hold, with these kinds
};

// Every entry of `golden` is in `actual` with the same kind and value; nested dictionaries are
// compared entry by entry, arrays element by element and of the same length.
void expectHolds(const fnd::Value& actual, const fnd::Value& golden, const std::string& path) {
  // Only the golden side is walked, so entries the record has beyond it are accepted; the round
  // trip through expectSameForm covers those.
  if (golden.isDictionary()) {
    ASSERT_TRUE(actual.isDictionary()) << path;
    for (const auto& [key, value] : golden.toDictionary()) {
      const fnd::Value* a = actual.toDictionary().find(key);
      // A failed ASSERT leaves only this call. It guards the dereference below, and it also means
      // that later keys of the same dictionary go unreported after a missing one, while the caller
      // carries on.
      ASSERT_NE(a, nullptr) << path << "/" << key << " is missing";
      expectHolds(*a, value, path + "/" + key);
    }
  } else if (golden.isArray()) {
    ASSERT_TRUE(actual.isArray()) << path;
    // Must stop here on a difference, since the loop indexes both arrays by the golden length.
    ASSERT_EQ(actual.toArray().size(), golden.toArray().size()) << path;
    for (std::size_t i = 0; i < golden.toArray().size(); ++i)
      expectHolds(actual.toArray()[i], golden.toArray()[i], path + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_EQ(actual, golden) << path;
  }
}

// The same entries with the same kinds and values, reported by path.
void expectSameForm(const fnd::Value& a, const fnd::Value& b, const std::string& path) {
  // Both sides must have the same container kind to be walked; a dictionary against an array falls
  // through to the plain comparison and fails there.
  if (a.isDictionary() && b.isDictionary()) {
    for (const auto& [key, value] : a.toDictionary()) {
      const fnd::Value* other = b.toDictionary().find(key);
      // EXPECT with a test below, not ASSERT, so the remaining entries are still compared after a
      // missing one.
      EXPECT_NE(other, nullptr) << path << "/" << key << " is gone";
      if (other) expectSameForm(value, *other, path + "/" + key);
    }
    // The first loop can't see entries that only b has, so a second pass looks for them; shared
    // values were already compared.
    for (const auto& [key, value] : b.toDictionary())
      EXPECT_TRUE(a.toDictionary().contains(key)) << path << "/" << key << " is new";
  } else if (a.isArray() && b.isArray()) {
    ASSERT_EQ(a.toArray().size(), b.toArray().size()) << path;
    for (std::size_t i = 0; i < a.toArray().size(); ++i)
      expectSameForm(a.toArray()[i], b.toArray()[i], path + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_TRUE(a == b) << path << " differs";
  }
}

// What reading a dictionary form changes: feeder side 0 reads as one side, film sources 5 and 6
// as 3 and 4, a crop's exposure 0 as 100, and a crop without rotation takes the record's.
fnd::Dictionary asReadBack(fnd::Dictionary d) {
  // d is a by-value copy, so the caller's dictionary, which was sent to the module, stays
  // unchanged.
  if (d.integer("FAInputSourceADF") == 0) d.set("FAInputSourceADF", 1);
  if (d.integer("InputSource") == 5 || d.integer("InputSource") == 6)
    d.set("InputSource", static_cast<int>(d.integer("InputSource")) - 2);
  // Read once from the record, since crops below may inherit it: with 2 here, a crop at 0 becomes
  // 2, while a crop at 1 keeps its own turn.
  const std::int64_t rotation = d.integer("Rotation");
  fnd::Array crops = d.array("CropItem");
  for (fnd::Value& v : crops) {
    // Both the array and each crop are edited as copies, so the crop must be stored back into v
    // and the array back into d, or the changes would be lost.
    fnd::Dictionary c = v.toDictionary();
    // Applies to the empty crop too: the meRatio 0 in kZeroCrop comes back as 100.
    if (c.integer("meRatio") == 0) c.set("meRatio", 100);
    if (rotation != 0 && c.integer("Rotation") == 0) c.set("Rotation", static_cast<int>(rotation));
    v = fnd::Value(std::move(c));
  }
  d.set("CropItem", std::move(crops));
  return d;
}

// The empty crop that fills slot 0 ahead of the real crops in the basic, advanced and UI-less
// scans, and is the sole crop of the three previews. The multi-scan and automatic records have
// their one real crop in slot 0 instead. Scale is written 0.0 and the rest 0 because the
// comparison also checks the kind of a number.
const fnd::Dictionary kZeroCrop{{"AutoTone", 0}, {"Resolution", 0}, {"UserGamma", 0}, {"RangeMode", 0},
                                {"Rotation", 0}, {"Scale", 0.0},     {"meRatio", 0}};

// Each case lists the entries worth pinning, not the whole record. Numbers must have the right
// kind, such as Scale 100.0 but Resolution 150, and crop arrays the exact length, so an extra or
// lost crop fails even where few of its entries are listed.
std::vector<GoldenCase> goldenCases() {
  std::vector<GoldenCase> cases;
  // Basic scan of feeder item 10 with one crop: the feeder fields, the document type, prefetch.
  cases.push_back(
      {"basic scan, feeder item 10",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         // Item 10 itself never appears in the record: it comes out as ImageSource 0 and
         // InputSource 2, with document type 4096.
         e.basic.imageSource = 10;
         // The brightness 20 is there to get a tone table, hence UserGamma 1 in slot 1.
         e.basic.crops = {GoldenEnv::crop(150, 20)};
         carrier->setScanModeObj(&e.basic);
         postWithCarrier(e, "scanSettingFromStdPost", carrier);
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 1}, {"MonitorGamma", 1.8}, {"ImageSource", 0},
                                           {"Threshold", 110}, {"ColorMode", 2}, {"ColorSetting", 0},
                                           {"WindowWidth", 0}, {"WindowHeight", 0}, {"UiLess", 0},
                                           {"NoCloseUI", 1}, {"TemporaryPath", fnd::RunTempFolder::choose("/tmp/golden")},
                                           {"ScanRect", rect(0, 0, 0, 0)}}},
           {"OnePass", 0}, {"InputSource", 2}, {"Rotation", 0}, {"INVERT_ADF", 1}, {"BitDepth", 8},
           {"CopyGamma", 0}, {"FilmDetectArea", 0}, {"SilentMode", 1}, {"Calibration", 0},
           {"HighQuality", 0}, {"IMAGEDOCUMENTTYPE", 4096}, {"ORDERREJECTION", 1}, {"INPUTDOCUMENTSIZE", 0},
           {"FAInputSourceADF", 0}, {"RefSumMode", 0}, {"ALMViewScannedImages", 0}, {"ADFPrefetch", 3},
           {"CropItem", fnd::Array{kZeroCrop, fnd::Dictionary{{"Resolution", 150}, {"Threshold", 90},
                                                              {"UserGamma", 1}, {"RangeMode", 1},
                                                              {"Rotation", 0}, {"Mirror", 0.0},
                                                              {"Scale", 100.0}, {"FREESIZE", 1},
                                                              {"SetDataRetain", 0}, {"UseDataRetain", 0},
                                                              {"CropShape", fnd::Dictionary{{"Format", 0}}}}}}}});
  // Advanced scan of feeder item 6 in 48-bit colour: inversion from direction 0 and binding 0.
  cases.push_back(
      {"advanced scan, feeder item 6",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         e.advanced.imageSource = 6;
         // Colour mode 4 shows only in the depth: BitDepth is 16 while the record's ColorMode
         // stays 2, as it does for mode 3 in the advanced preview, where the depth is 8.
         e.advanced.colorMode = 4;
         // Different resolutions make the slot order visible: 300 goes in first and comes out
         // last. Only the second crop has a tone change, so a table given to the wrong crop shows
         // as well.
         e.advanced.crops = {GoldenEnv::crop(300), GoldenEnv::crop(200, 5)};
         carrier->setScanModeObj(&e.advanced);
         postWithCarrier(e, "scanSettingFromExtPost", carrier);
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 1}, {"ImageSource", 0}, {"Threshold", 110},
                                           {"ColorMode", 2}, {"ColorSetting", 0}, {"NoCloseUI", 1},
                                           {"ScanRect", rect(0, 0, 0, 0)}}},
           {"OnePass", 0}, {"InputSource", 2}, {"Rotation", 0}, {"INVERT_ADF", 1}, {"BitDepth", 16},
           {"CopyGamma", 0}, {"SilentMode", 1}, {"HighQuality", 0}, {"IMAGEDOCUMENTTYPE", 4096},
           {"ORDERREJECTION", 1}, {"INPUTDOCUMENTSIZE", 0}, {"FAInputSourceADF", 0}, {"ADFPrefetch", 3},
           // Reverse slots: the second crop (a tone change: table 1) in slot 1.
           {"CropItem", fnd::Array{kZeroCrop,
                                   fnd::Dictionary{{"Resolution", 200}, {"UserGamma", 1}, {"RangeMode", 1},
                                                   {"Scale", 100.0}, {"FREESIZE", 1}},
                                   fnd::Dictionary{{"Resolution", 300}, {"UserGamma", 0}, {"RangeMode", 1},
                                                   {"Scale", 100.0}, {"FREESIZE", 1}}}}}});
  // Multi-scan of feeder item 6, destination 2: one crop, width only, turned.
  cases.push_back(
      {"multi-scan, feeder item 6",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         // The same number as in the advanced case, but it means something else in this mode:
         // InputSource 4 and ImageSource 1 here, against 2 and 0 there.
         e.multi.imageSource = 6;
         // The expected scan rectangle is 850 * 3.0 = 2550 wide with height 0: the paper gives the
         // width and the length is left open. The crop has Rotation 1 of its own while the
         // record's stays 0.
         e.multi.destination = 2;
         carrier->setScanModeObj(&e.multi);
         // Of the two modes on this carrier, only the basic one was given the preferences and the
         // paper sizes, so the request needs both.
         carrier->setStandardModeObj(&e.basic);
         e.center.post("scanSettingFromMultiPost", carrier.get());
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 1}, {"MonitorGamma", 1.8}, {"ImageSource", 1},
                                           {"Threshold", 110}, {"ColorMode", 2}, {"ColorSetting", 0},
                                           {"ScanRect", rect(0, 0, 0, 0)}}},
           {"OnePass", 4}, {"InputSource", 4}, {"Rotation", 0}, {"INVERT_ADF", 0}, {"BitDepth", 8},
           {"CopyGamma", 0}, {"Calibration", 0}, {"IMAGEDOCUMENTTYPE", 0}, {"ORDERREJECTION", 0},
           {"ADFPrefetch", 0}, {"ALMViewScannedImages", 0},
           {"CropItem", fnd::Array{fnd::Dictionary{
                            {"Resolution", 300}, {"Rotation", 1}, {"Scale", 100.0}, {"UserGamma", 1},
                            {"RangeMode", 0}, {"Threshold", 110}, {"AutoTone", 1}, {"UnsharpMask", 1},
                            {"Descreen", 0}, {"SetDataRetain", 0}, {"UseDataRetain", 0},
                            {"CropShape", fnd::Dictionary{{"Format", 0}}},
                            {"ScanRect", rect(0, 0, 850 * 3.0, 0)}}}}}});
  // Automatic scan on a two-sided feeder with duplex on and the recommended setting.
  cases.push_back(
      {"automatic scan, two-sided feeder",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         // Comes out as FAInputSourceADF 2, which the read-back keeps; the 0 of the one-sided
         // feeder scans returns as 1.
         e.multi.duplex = true;
         // Has to be swapped before the post, as the handler fills the record from the mode's
         // state at that moment.
         e.multi.scanner = &e.feeder;
         carrier->setScanModeObj(&e.multi);
         carrier->setStandardModeObj(&e.basic);
         postWithCarrier(e, "scanSettingFromAutoPost", carrier);
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 1}, {"ImageSource", 0}, {"Threshold", 110},
                                           {"ColorMode", 2}, {"ColorSetting", 0}, {"NoCloseUI", 1}}},
           {"OnePass", 6}, {"InputSource", 0}, {"INVERT_ADF", 1}, {"BitDepth", 8}, {"IMAGEDOCUMENTTYPE", 0},
           {"FAInputSourceADF", 2}, {"ORDERREJECTION", 1}, {"ALMViewScannedImages", 1}, {"ADFPrefetch", 3},
           {"Calibration", 0}, {"SilentMode", 1},
           {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 300}, {"Rotation", 0}, {"Scale", 100.0},
                                                   {"Threshold", 110}, {"UserGamma", 0}, {"RangeMode", 0},
                                                   {"AUTOFINE", 1}, {"UISettingDocument", 26},
                                                   {"ScanRect", rect(0, 0, 0, 0)}}}}}});
  // Basic preview of film item 4: one empty crop, no feeder fields.
  cases.push_back(
      {"basic preview, film item 4",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         // No crops are given to the mode, yet the record must still have one slot, the empty
         // crop. Film item 4 shows as InputSource 3 with document type 12288.
         e.basic.imageSource = 4;
         carrier->setScanModeObj(&e.basic);
         postWithCarrier(e, "previewSettingFromStdPost", carrier);
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 0}, {"ImageSource", 1}, {"Threshold", 110},
                                           {"ColorMode", 2}, {"ColorSetting", 0}, {"WindowWidth", 0},
                                           {"UiLess", 0}, {"NoCloseUI", 1}}},
           {"OnePass", 0}, {"InputSource", 3}, {"Rotation", 0}, {"INVERT_ADF", 0}, {"BitDepth", 8},
           {"CopyGamma", 0}, {"FilmDetectArea", 0}, {"SilentMode", 1}, {"HighQuality", 0},
           {"IMAGEDOCUMENTTYPE", 12288}, {"ORDERREJECTION", 0}, {"INPUTDOCUMENTSIZE", 0}, {"RefSumMode", 0},
           {"ADFPrefetch", 0}, {"CropItem", fnd::Array{kZeroCrop}}}});
  // Advanced preview of film item 1, not zoomed: the carrier's threshold, high quality on film.
  cases.push_back(
      {"advanced preview, film item 1",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         e.advanced.imageSource = 1;
         e.advanced.colorMode = 3;
         // Together with the mode's high quality flag, already on in GoldenExtendMode, this gives
         // HighQuality 1.
         e.advanced.film = true;
         carrier->setScanModeObj(&e.advanced);
         // 140 differs from the scanner's 110, so the record shows which of the two was used. It
         // must be on the carrier before the request is posted.
         carrier->setThresholdNum(140);
         postWithCarrier(e, "previewSettingFromExtPost", carrier);
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 0}, {"ImageSource", 1}, {"Threshold", 140},
                                           {"ColorMode", 2}, {"ColorSetting", 0}, {"WindowWidth", 0},
                                           {"WindowHeight", 0}}},
           {"OnePass", 0}, {"InputSource", 3}, {"BitDepth", 8}, {"HighQuality", 1}, {"IMAGEDOCUMENTTYPE", 12288},
           {"INPUTDOCUMENTSIZE", 0}, {"ORDERREJECTION", 0}, {"ADFPrefetch", 0}, {"CropItem", fnd::Array{kZeroCrop}}}});
  // UI-less preview: the application's fields copied, the fillers' own set.
  cases.push_back(
      {"UI-less preview",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         e.uiless.scanDic = GoldenEnv::appScanDictionary();
         // Set although the preview must not use it: the golden record keeps the application's 7.
         // The UI-less scan below sets the same 4 and expects it.
         e.uiless.inputSource = 4;
         carrier->setScanModeObj(&e.uiless);
         postWithCarrier(e, "previewSettingFromUILessPost", carrier);
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 0}, {"MonitorGamma", 2.0}, {"ImageSource", 1},
                                           {"Threshold", 77}, {"ColorMode", 2}, {"ColorSetting", 0},
                                           {"WindowWidth", 11}, {"WindowHeight", 12}, {"UiLess", 1},
                                           {"NoCloseUI", 2}, {"TemporaryPath", "/tmp/app/"}}},
           {"OnePass", 5}, {"InputSource", 7}, {"Rotation", 0}, {"BitDepth", 8}, {"FilmDetectArea", 0},
           {"CopyGamma", 3}, {"SilentMode", 1}, {"Calibration", 1}, {"HighQuality", 1}, {"TargetCrop", 0},
           {"IMAGEDOCUMENTTYPE", 4096}, {"PULLPUSH", 1}, {"ORDERREJECTION", 1}, {"HIGHSPEED", 1},
           {"INPUTDOCUMENTSIZE", 7}, {"ICAOverView", 1}, {"FAInputSourceADF", 1}, {"RefSumMode", 1},
           {"ALMViewScannedImages", 0}, {"ADFPrefetch", 0}, {"CropItem", fnd::Array{kZeroCrop}}}});
  // UI-less scan: input source 7 replaced, ticked frames only, the small-thumbnail detection.
  cases.push_back(
      {"UI-less scan",
       [](GoldenEnv& e, const std::shared_ptr<Quirel_SettingToSM>& carrier) {
         e.uiless.scanDic = GoldenEnv::appScanDictionary();
         e.uiless.inputSource = 4;
         // Frame 1 is not ticked, so the golden array has the empty slot and then resolutions 100
         // and 102. A frame that slipped through would make four crops and fail on length. The
         // frames have no brightness change, so their tables come from the gamma alone.
         e.uiless.thumbnails = {e.frame(0, true), e.frame(1, false), e.frame(2, true)};
         carrier->setScanModeObj(&e.uiless);
         e.center.post("scanSettingFromUILessPost", carrier.get());
       },
       fnd::Dictionary{
           {"ScanSetting", fnd::Dictionary{{"NeedScan", 1}, {"MonitorGamma", 2.0}, {"Threshold", 77},
                                           {"UiLess", 1}, {"ScanRect", rect(0, 0, 0, 0)}}},
           {"OnePass", 5}, {"InputSource", 4}, {"Rotation", 0}, {"BitDepth", 8}, {"FilmDetectArea", -1},
           {"RefSumMode", 1}, {"TargetCrop", 0}, {"ALMViewScannedImages", 0}, {"ADFPrefetch", 0},
           // Gamma 2.0 is not neutral: every frame shares table 1.
           {"CropItem", fnd::Array{kZeroCrop,
                                   fnd::Dictionary{{"Resolution", 100}, {"Threshold", 90}, {"UserGamma", 1},
                                                   {"RangeMode", 1}, {"Scale", 100.0}, {"Rotation", 0},
                                                   {"SetDataRetain", 0}, {"UseDataRetain", 0},
                                                   {"CropShape", fnd::Dictionary{{"Format", 0}}}},
                                   fnd::Dictionary{{"Resolution", 102}, {"UserGamma", 1}, {"RangeMode", 1}}}}}});
  return cases;
}

}  // namespace

TEST(PreviewInfoGoldenRecords, EachHandlersRecordReachesTheModuleAsItsGoldenDictionaryAndBack) {
  for (const GoldenCase& c : goldenCases()) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, since requests change the modes, for instance by swapping the scanner.
    // It is declared before the carrier, which holds plain pointers to these modes and is
    // destroyed first.
    GoldenEnv env;
    auto carrier = std::make_shared<Quirel_SettingToSM>();
    // The handler has to finish inside the post, because the carrier is read right after this
    // call.
    c.request(env, carrier);
    // A refused request has no record worth comparing. This ASSERT is in the test body, so it ends
    // the whole test, including the cases still to come, whereas a failure inside expectHolds lets
    // the round trip go on.
    ASSERT_FALSE(carrier->isRefused());
    const ScanInfo info = carrier->getScanInfoSM();
    const auto sent = UIM_CreateDictionary_ScanInfoDT(&info, 1, 1);
    ASSERT_TRUE(sent);
    expectHolds(fnd::Value(*sent), fnd::Value(c.golden), "");

    ScanInfo back;
    // The reader gets a zeroed struct, so a field it doesn't fill is written again as 0 rather
    // than as leftover stack bytes.
    std::memset(&back, 0, sizeof back);
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(&*sent, &back), 0);
    const auto again = UIM_CreateDictionary_ScanInfoDT(&back, 1, 1);
    // Only after the second dictionary is built, since that is written from this struct.
    UIM_Clear_ScanInfo(&back);
    ASSERT_TRUE(again);
    // Compared with what was sent, adjusted for the reader's defaults, and not with the golden
    // entries, so fields no case lists must survive the round trip as well.
    expectSameForm(fnd::Value(*again), fnd::Value(asReadBack(*sent)), "");
  }
}
