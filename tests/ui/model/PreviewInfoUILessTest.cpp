/*
 * Drives the preview model from a mode without a user interface, and checks the scan and colour
 * balance requests that result. A scan dictionary supplies the base settings and the fake mode
 * supplies frames, areas and an input source; the model merges them into a carrier that the test
 * reads back. Requests enter mostly as notifications on the center shared by the model and the
 * scan module double. Crop 0 of a scan request is an empty one, so the frames begin at crop 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ModeLinkDoubles.h"
#include "ScanModuleDouble.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/SettingToSM.h"

using namespace modedoubles;

namespace {

// Builds the settings in a local structure and converts them to a dictionary. The crop and the
// path are locals that info points to, so the conversion has to happen before they go out of
// scope.
fnd::Dictionary scanDic(int inputSource, int colorSetting) {
  ScanInfo info;
  std::memset(&info, 0, sizeof info);
  CropSetting crop{};
  info.CropItem[0] = &crop;
  info.crop_num = 1;
  info.InputSource = inputSource;
  info.Setting.ColorSetting = colorSetting;
  // NeedScan starts at 0 so that the 1 found later must come from the scan path; Threshold 77 is
  // an odd value that should pass through unchanged.
  info.Setting.NeedScan = 0;
  info.Setting.Threshold = 77;
  info.ImageDocumentType = 4096;
  char path[] = "/tmp/uiless/";
  info.Setting.temporaryPath = path;
  auto dict = UIM_CreateDictionary_ScanInfo(&info);
  // An ASSERT cannot be used in a function that returns a value, so a failed conversion is
  // reported here and an empty dictionary is returned.
  EXPECT_TRUE(dict);
  return dict ? *dict : fnd::Dictionary{};
}

// The resolution encodes the frame number, 100 for frame 0 and 102 for frame 2, so a request shows
// which frame ended up in which crop.
std::shared_ptr<Quirel_ThumbnailInfo> frame(int no, bool ticked) {
  auto t = std::make_shared<Quirel_ThumbnailInfo>(no);
  auto c = std::make_shared<Quirel_CropInfo>();
  c->setResolution(100 + no);
  c->setInputRect_Pixel96(makeSRectDouble(0, 0, 40, 30));
  c->setVisiblePreviewSize_Pixel96({40, 30});
  t->setCropInfo(c);
  t->setChecked(ticked);
  return t;
}

struct UILessFixture {
  fnd::NotificationCenter center;
  ScanModuleDouble module{center};
  Quirel_PreviewInfo model{center};
  Quirel_PreferenceInfo prefs;
  FakeUILessMode mode;
  UILessFixture() {
    mode.preferences = &prefs;
    model.setPlatenResolution(100);
  }
};

}  // namespace

TEST(PreviewInfoUILess, ScanTakesTheModesInputSourceAndOnlyTickedFrames) {
  UILessFixture f;
  f.mode.scanDic = scanDic(7, 0);
  // Differs from the 7 in the dictionary, so the test can tell which source the scan used and
  // which the preview used.
  f.mode.inputSource = 4;
  f.mode.thumbnails = {frame(0, true), frame(1, false), frame(2, true)};
  Quirel_SettingToSM carrier;
  carrier.setScanModeObj(&f.mode);
  f.center.post("scanSettingFromUILessPost", &carrier);
  ASSERT_FALSE(carrier.isRefused());
  const ScanInfo info = carrier.getScanInfoSM();
  EXPECT_EQ(info.InputSource, 4);
  EXPECT_EQ(info.Setting.NeedScan, 1);
  EXPECT_EQ(info.Setting.Threshold, 77);
  EXPECT_EQ(info.ImageDocumentType, 4096);
  EXPECT_EQ(info.BitDepth, 8);
  // Three crops are the empty one plus the two ticked frames. Frame 1 leaves no gap: crop 2 is
  // frame 2, with resolution 102.
  EXPECT_EQ(info.crop_num, 3);
  EXPECT_EQ(info.CropItem[1]->Resolution, 100);
  EXPECT_EQ(info.CropItem[2]->Resolution, 102);
  EXPECT_EQ(info.CropItem[1]->RangeMode, 1);
  EXPECT_EQ(f.model.getMode(), 3);

  // The preview keeps the dictionary's input source and sends one empty crop.
  auto shared = std::shared_ptr<Quirel_SettingToSM>(new Quirel_SettingToSM);
  shared->setScanModeObj(&f.mode);
  // The preview request carries its carrier in the info under SetToSM, while the scan request
  // above passes it as the sender.
  f.center.post("previewSettingFromUILessPost", nullptr,
                std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"SetToSM", fnd::Value::object(shared)}}));
  EXPECT_EQ(shared->getScanInfoSM().InputSource, 7);
  EXPECT_EQ(shared->getScanInfoSM().crop_num, 1);
}

TEST(PreviewInfoUILess, EmptyOrOverlongFrameListsAreRefusedWhole) {
  UILessFixture f;
  f.mode.scanDic = scanDic(3, 0);
  Quirel_SettingToSM carrier;
  carrier.setScanModeObj(&f.mode);
  // There are no frames yet, so the request is refused rather than sent with the empty crop alone.
  f.model.scanSettingFromUILess(&carrier);
  EXPECT_TRUE(carrier.isRefused());
  for (int i = 0; i < 61; ++i) f.mode.thumbnails.push_back(frame(i, true));
  f.model.scanSettingFromUILess(&carrier);
  EXPECT_TRUE(carrier.isRefused());
  // A refusal leaves no partly filled request behind.
  EXPECT_EQ(carrier.getScanInfoSM().crop_num, 0);
  // The tone numbering holds one entry a frame, at most kUserGammaTableMax of them.
  f.mode.thumbnails.resize(kUserGammaTableMax + 1);
  f.model.scanSettingFromUILess(&carrier);
  EXPECT_TRUE(carrier.isRefused());
  f.mode.thumbnails.pop_back();
  f.model.scanSettingFromUILess(&carrier);
  // The carrier is the one refused just before, so a successful call also clears that state.
  EXPECT_FALSE(carrier.isRefused());
  EXPECT_EQ(carrier.getScanInfoSM().crop_num, kUserGammaTableMax + 1);
}

TEST(PreviewInfoUILess, ColourBalanceOnlyInColourModes) {
  Quirel_CropInfo crop;
  crop.setColorBalance(ColorBalanceValues{5, 10, -20, 30});
  struct Case {
    int colorMode, colorSetting, cyanRed, saturation;
  };
  // Balance reaches the crop setting for colour modes 3, 4 and 5 but not for 1. Colour setting 1
  // suppresses it even in mode 3, while setting 2 lets it through.
  for (const Case& c : {Case{3, 0, 10, 5}, Case{4, 0, 10, 5}, Case{5, 0, 10, 5}, Case{1, 0, 0, 0}, Case{3, 1, 0, 0},
                        Case{5, 2, 10, 5}}) {
    crop.setColorMode(c.colorMode);
    CropSetting s{};
    Quirel_PreviewInfo::setImageSettingInCropSettingForUILess(&s, &crop, c.colorSetting);
    EXPECT_EQ(s.HSLCyanRed, c.cyanRed) << c.colorMode << "/" << c.colorSetting;
    EXPECT_EQ(s.HSLSaturation, c.saturation) << c.colorMode << "/" << c.colorSetting;
  }
}

TEST(PreviewInfoUILess, ColourBalanceRequestsCarryNoBalance) {
  UILessFixture f;
  FakeStandardMode basic;
  basic.preferences = &f.prefs;
  f.model.setPrevModeandId(0, &basic, nullptr);
  auto crop = std::make_shared<Quirel_CropInfo>();
  crop->setResolution(60);
  crop->setColorMode(3);
  // The balance is nonzero on every axis, so the 0 recorded by the double shows that the request
  // dropped it.
  crop->setColorBalance(ColorBalanceValues{5, 10, -20, 30});
  crop->setInputRect_Pixel96(makeSRectDouble(0, 0, 40, 40));
  crop->setVisiblePreviewSize_Pixel96({40, 40});
  f.model.setWholeSize(40, 40);
  auto info = std::make_shared<fnd::Dictionary>(
      fnd::Dictionary{{"Mode", 0}, {"ImageSetTarget", fnd::Value::object(crop)}});
  f.center.post("updateImageSetHSLPost", nullptr, info);
  ASSERT_EQ(f.module.hsl.size(), 1u);
  EXPECT_EQ(f.module.hsl[0], 0);
  ASSERT_NE(crop->getCropHSLData(), nullptr);
  // The double fills the picture with the requested resolution, so 60 proves that this crop's
  // answer was stored.
  EXPECT_EQ(crop->getCropHSLData()[0], 60);
  EXPECT_EQ(crop->getcropCorData(), nullptr);  // the corrected image is not touched
}

TEST(PreviewInfoUILess, FilmFrameColourBalanceRequestsTheFrameWithoutBalance) {
  UILessFixture f;
  FakeExtendMode advanced;
  advanced.preferences = &f.prefs;
  advanced.film = true;
  f.model.setPrevModeandId(1, nullptr, &advanced);
  auto t = frame(0, true);
  t->getThumnailCrop()->setColorMode(3);
  t->getThumnailCrop()->setColorBalance(ColorBalanceValues{5, 10, -20, 30});
  // The frame's image has to exist before its colour balance is updated. Creating it sends
  // requests of its own, which are cleared from the record afterwards.
  f.model.createThumbnailImageData({fnd::Value(fnd::Dictionary{{"min", fnd::Value(fnd::Dictionary{{"X", 0}, {"Y", 0}})},
                                                               {"max", fnd::Value(fnd::Dictionary{{"X", 40}, {"Y", 30}})}})},
                                   {t});
  f.module.hsl.clear();
  auto info = std::make_shared<fnd::Dictionary>(fnd::Dictionary{
      {"Mode", 1}, {"ThumbnailMode", true}, {"ImageSetTarget", fnd::Value::object(t)}});
  f.center.post("updateImageSetHSLPost", nullptr, info);
  // Without this check the loop below would pass on an empty record.
  ASSERT_FALSE(f.module.hsl.empty());
  for (int balance : f.module.hsl) EXPECT_EQ(balance, 0);
  ASSERT_NE(t->getThumnailCrop()->getCropHSLData(), nullptr);
  EXPECT_EQ(t->getThumnailCrop()->getCropHSLData()[0], 100);
}

// A found frame is placed in the area it was found in: the film holder for film, the whole
// platen for documents found on the platen (its corner there, whatever the film holder's place).
TEST(PreviewInfoUILess, FramesLieInTheAreaTheyWereFoundIn) {
  // The start point counts from the bottom of the area and the request from the top, so film gives
  // y = 200 + (400 - 30 - 7) = 563 and platen gives 1000 - 30 - 7 = 963.
  const struct {
    const char* what;
    int inputSource;
    double x, y;  // the frame's corner in the request, platen pixels, top down
  } rows[] = {{"film", 4, 100 + 5, 200 + (400 - 30 - 7)}, {"platen", 0, 5, 1000 - 30 - 7}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    UILessFixture f;
    f.mode.scanDic = scanDic(r.inputSource, 0);
    // Both rectangles are set in both rows, so picking the wrong one shows: the platen row would
    // land at (105, 563) instead of (5, 963).
    f.mode.filmRect = makeSRectDouble(100, 200, 300, 400);
    f.mode.platenRect = makeSRectDouble(0, 0, 800, 1000);
    auto t = frame(0, true);
    const SRectDouble area = f.mode.getFramesAreaRect_Pixel96();
    t->getThumnailCrop()->setPreviewSize_Pixel96(area.size);
    t->getThumnailCrop()->setOutputWidth_Pixel96(40);
    t->getThumnailCrop()->setOutputHeight_Pixel96(30);
    // Equal to the fixture's platen resolution, so the 40 by 30 frame keeps its size in the
    // request.
    t->getThumnailCrop()->setResolution(100);
    t->getThumnailCrop()->setPreviewStartPoint_Pixel96({5, 7});
    f.mode.thumbnails = {t};
    Quirel_SettingToSM carrier;
    carrier.setScanModeObj(&f.mode);
    f.center.post("scanSettingFromUILessPost", &carrier);
    ASSERT_FALSE(carrier.isRefused());
    const ScanInfo info = carrier.getScanInfoSM();
    ASSERT_EQ(info.crop_num, 2);
    // The mode's own input source is not set in this test, and the request still carries the one
    // from the dictionary.
    EXPECT_EQ(info.InputSource, r.inputSource);
    EXPECT_DOUBLE_EQ(info.CropItem[1]->ScanRect.x, r.x);
    EXPECT_DOUBLE_EQ(info.CropItem[1]->ScanRect.y, r.y);
    EXPECT_DOUBLE_EQ(info.CropItem[1]->ScanRect.width, 40);
    EXPECT_DOUBLE_EQ(info.CropItem[1]->ScanRect.height, 30);
  }
}
