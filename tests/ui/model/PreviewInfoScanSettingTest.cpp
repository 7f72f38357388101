/*
 * Checks the scan record that the preview model builds from a mode's crops, checked thumbnails or
 * feeder settings. The scan tests fill a fake mode, set it on a carrier, ask the model for the
 * record by a post or a direct call, and read the answer back from the same carrier. The mode has
 * to be on the carrier before the request, and the multi-scan requests need the standard mode
 * there too. Slot 0 of the record is always counted, so crop_num is one more than the number of
 * crops sent. One further test covers the model's table of retain numbers, which needs no carrier.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ModeLinkDoubles.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/SettingToSM.h"

using namespace modedoubles;

namespace {

// With this switch on, the standard request reads the mode's thumbnails and not its crop list.
class ThumbnailStandardMode : public FakeStandardMode {
 public:
  bool isThumbnailMode() override { return true; }
};

// The basic mode keeps pointers to the preferences and scanner beside it, and the model is built
// from the centre, so the centre is declared before the model.
struct ScanSettingFixture {
  fnd::NotificationCenter center;
  Quirel_PreviewInfo model{center};
  Quirel_PreferenceInfo prefs;
  Quirel_UIScannerInfo scanner{fnd::Dictionary{{"ThresholdValue", 110}}};
  FakeStandardMode basic;
  ScanSettingFixture() {
    prefs.setMonitorGamma(2.2);
    basic.preferences = &prefs;
    basic.scanner = &scanner;
    basic.paperSizes[0] = {1000, 1400};
    model.setPlatenResolution(100);
  }
  // Crops differ only in resolution, which is how the tests find out which crop went into which
  // slot.
  static std::shared_ptr<Quirel_CropInfo> crop(int resolution) {
    auto c = std::make_shared<Quirel_CropInfo>();
    c->setResolution(resolution);
    c->setInputRect_Pixel96(makeSRectDouble(10, 10, 100, 100));
    c->setVisiblePreviewSize_Pixel96({1000, 1400});
    return c;
  }
};

}  // namespace

TEST(PreviewInfoScanSetting, BasicCropsGoInReverseSlotsAndThePostAnswersThroughTheCarrier) {
  ScanSettingFixture f;
  // A, B, C told apart by their resolutions.
  f.basic.crops = {ScanSettingFixture::crop(101), ScanSettingFixture::crop(102), ScanSettingFixture::crop(103)};
  // Shared, because the post passes the carrier inside a dictionary value while the test keeps its
  // own reference to read the answer.
  auto carrier = std::make_shared<Quirel_SettingToSM>();
  carrier->setScanModeObj(&f.basic);
  f.center.post("scanSettingFromStdPost", nullptr,
                std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"SetToSM", fnd::Value::object(carrier)}}));
  ASSERT_FALSE(carrier->isRefused());
  const ScanInfo info = carrier->getScanInfoSM();
  EXPECT_EQ(info.crop_num, 4);
  EXPECT_EQ(info.Setting.NeedScan, 1);
  EXPECT_EQ(info.Setting.Threshold, 110);
  ASSERT_NE(info.CropItem[0], nullptr);
  // Slot 0 exists but belongs to no crop, so its resolution stays 0 and the real crops start at
  // slot 1.
  EXPECT_EQ(info.CropItem[0]->Resolution, 0);
  EXPECT_EQ(info.CropItem[1]->Resolution, 103);
  EXPECT_EQ(info.CropItem[2]->Resolution, 102);
  EXPECT_EQ(info.CropItem[3]->Resolution, 101);
  EXPECT_EQ(info.CropItem[1]->RangeMode, 1);
  EXPECT_EQ(f.model.getMode(), 0);
  // No temporary folder set: the system's, never an empty or made-up text.
  ASSERT_NE(info.Setting.temporaryPath, nullptr);
  EXPECT_GT(std::strlen(info.Setting.temporaryPath), 0u);
  EXPECT_EQ(std::strstr(info.Setting.temporaryPath, "(null)"), nullptr);
  // The record survives the codec.
  auto dict = UIM_CreateDictionary_ScanInfoDT(&info, 0, 0);
  ASSERT_TRUE(dict);
  ScanInfo back;
  // The decoder fills this local record, so it starts zeroed and is released by UIM_Clear_ScanInfo
  // at the end. The record obtained from the carrier is not cleared here.
  std::memset(&back, 0, sizeof back);
  ASSERT_EQ(UIM_GetDictionary_ScanInfo(&*dict, &back), 0);
  EXPECT_EQ(back.crop_num, 4);
  EXPECT_EQ(back.CropItem[1]->Resolution, 103);
  UIM_Clear_ScanInfo(&back);
}

TEST(PreviewInfoScanSetting, CheckedThumbnailsTakeSlotsInListOrder) {
  ScanSettingFixture f;
  ThumbnailStandardMode mode;
  mode.preferences = &f.prefs;
  mode.scanner = &f.scanner;
  for (int i = 1; i <= 3; ++i) {
    auto t = std::make_shared<Quirel_ThumbnailInfo>(i);
    t->setCropInfo(ScanSettingFixture::crop(200 + i));
    // Leaves out the middle thumbnail, so the third must move up: 201 goes to slot 1 and 203 to
    // slot 2, with no gap. Unlike basic crops, thumbnails are not reversed.
    t->setChecked(i != 2);
    mode.thumbnails.push_back(t);
  }
  Quirel_SettingToSM carrier;
  carrier.setScanModeObj(&mode);
  f.model.scanSettingFromStd(&carrier);
  const ScanInfo info = carrier.getScanInfoSM();
  ASSERT_EQ(info.crop_num, 3);
  EXPECT_EQ(info.CropItem[1]->Resolution, 201);
  EXPECT_EQ(info.CropItem[2]->Resolution, 203);
  EXPECT_EQ(info.CropItem[3], nullptr);
  EXPECT_EQ(info.RefSumMode, 1);
}

TEST(PreviewInfoScanSetting, MoreThanSixtyCropsAreRefusedWhole) {
  ScanSettingFixture f;
  // One more than fits: 60 crops and slot 0 make the 61 entries accepted further down.
  for (int i = 0; i < 61; ++i) f.basic.crops.push_back(ScanSettingFixture::crop(300));
  Quirel_SettingToSM carrier;
  carrier.setScanModeObj(&f.basic);
  f.model.scanSettingFromStd(&carrier);
  EXPECT_TRUE(carrier.isRefused());
  const ScanInfo info = carrier.getScanInfoSM();
  EXPECT_EQ(info.crop_num, 0);
  for (CropSetting* c : info.CropItem) EXPECT_EQ(c, nullptr);
  // Sixty fit.
  f.basic.crops.pop_back();
  f.model.scanSettingFromStd(&carrier);
  EXPECT_FALSE(carrier.isRefused());
  EXPECT_EQ(carrier.getScanInfoSM().crop_num, 61);
}

TEST(PreviewInfoScanSetting, MultiScanFeederItemSendsWidthOnly) {
  ScanSettingFixture f;
  f.basic.paperSizes[2] = {850, 1400};
  FakeMultiMode multi;
  multi.imageSource = 6;
  multi.destination = 2;
  multi.scanner = &f.scanner;
  Quirel_SettingToSM carrier;
  carrier.setScanModeObj(&multi);
  // The multi mode is given no paper sizes. The width checked below comes from the standard mode,
  // so the carrier needs both.
  carrier.setStandardModeObj(&f.basic);
  // This post takes the carrier as its object and not in a dictionary. It is answered before the
  // call returns, so a carrier on the stack is enough.
  f.center.post("scanSettingFromMultiPost", &carrier);
  const ScanInfo info = carrier.getScanInfoSM();
  EXPECT_EQ(info.InputSource, 4);
  EXPECT_EQ(info.Setting.ImageSource, 1);
  EXPECT_EQ(info.OnePass, 4);
  EXPECT_EQ(info.crop_num, 1);
  ASSERT_NE(info.CropItem[0], nullptr);
  const CropSetting& c = *info.CropItem[0];
  EXPECT_EQ(c.Rotation, 1);
  EXPECT_EQ(c.Resolution, 300);
  // The paper width of 850 at 100 dpi becomes 2550 at 300 dpi.
  EXPECT_DOUBLE_EQ(c.ScanRect.width, 850 * 3.0);
  EXPECT_EQ(c.ScanRect.x, 0);
  EXPECT_EQ(c.ScanRect.y, 0);
  // A height of 0 leaves the page length open, although the paper size itself has a height of
  // 1400.
  EXPECT_EQ(c.ScanRect.height, 0);
}

TEST(PreviewInfoScanSetting, AutomaticDuplexOnTwoSidedFeeder) {
  ScanSettingFixture f;
  Quirel_UIScannerInfo feeder{fnd::Dictionary{{"ADF", true}, {"TwoSidedADF", true}}};
  f.prefs.setADF_OrderRejection(1);
  FakeMultiMode multi;
  multi.duplex = true;
  multi.scanner = &feeder;
  Quirel_SettingToSM carrier;
  carrier.setScanModeObj(&multi);
  carrier.setStandardModeObj(&f.basic);
  f.model.scanSettingFromAuto(&carrier);
  const ScanInfo info = carrier.getScanInfoSM();
  // Duplex on a two-sided feeder gives 2 together with inversion. The second request, with duplex
  // off, must overwrite both values in the same carrier.
  EXPECT_EQ(info.FAInputSourceADF, 2);
  EXPECT_EQ(info.InvertADF, 1);
  EXPECT_EQ(info.OrderRejection, 1);
  EXPECT_EQ(info.OnePass, 6);
  EXPECT_EQ(info.ALMViewScannedImages, 1);
  EXPECT_EQ(info.CropItem[0]->Resolution, 300);
  // One-sided duplex off: 1 and no inversion.
  multi.duplex = false;
  f.model.scanSettingFromAuto(&carrier);
  EXPECT_EQ(carrier.getScanInfoSM().FAInputSourceADF, 1);
  EXPECT_EQ(carrier.getScanInfoSM().InvertADF, 0);
}

TEST(PreviewInfoScanSetting, RetainNumbersAreSmallestFreeAndCounted) {
  ScanSettingFixture f;
  // Each search also reserves the number it returns. Repeated calls therefore count up from 1
  // until the table is full, after which the answer is 0.
  for (int i = 1; i <= kRetainTableSize; ++i) EXPECT_EQ(f.model.searchRetainNumber(), i);
  EXPECT_EQ(f.model.searchRetainNumber(), 0);  // none free
  f.model.clearRetainNumberAll();
  auto a = ScanSettingFixture::crop(100), b = ScanSettingFixture::crop(100);
  a->setRetainNumber(3);
  b->setRetainNumber(3);
  // The table is counted from the crops' own numbers: two crops with number 3 give a count of 2.
  f.model.setRetainTable({a, b});
  EXPECT_EQ(f.model.getRetainCount(3), 2);
  // Takes one crop out of the count and sets its number to 0. The other crop still holds 3, so the
  // count falls to 1 and not to 0.
  f.center.post(kResetRetainNumberPost, a.get());
  EXPECT_EQ(f.model.getRetainCount(3), 1);
  EXPECT_EQ(a->getRetainNumber(), 0);
  // Only 3 is in use after the table was rebuilt, so the smallest free number is 1 again.
  EXPECT_EQ(f.model.searchRetainNumber(), 1);
}

// Under the recommended colour setting each basic frame carries its own automatic photo
// correction, as the template does when there is no frame.
TEST(PreviewInfoScanSetting, BasicFramesCarryTheirAutomaticPhotoCorrection) {
  ScanSettingFixture f;
  f.basic.crops = {ScanSettingFixture::crop(101), ScanSettingFixture::crop(102)};
  // Only the first frame gets a value. The second keeps 0, which shows that the correction is
  // taken from each frame and not shared between them.
  f.basic.crops[0]->setAutoPhotoCorrect(3);
  auto carrier = std::make_shared<Quirel_SettingToSM>();
  carrier->setScanModeObj(&f.basic);
  f.center.post("scanSettingFromStdPost", nullptr,
                std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"SetToSM", fnd::Value::object(carrier)}}));
  const ScanInfo info = carrier->getScanInfoSM();
  // The case under test depends on colour setting 0, so the test stops here if the default
  // preferences give another one.
  ASSERT_EQ(info.Setting.ColorSetting, 0);
  ASSERT_EQ(info.crop_num, 3);
  // Reverse slots: the first frame is in slot 2.
  EXPECT_EQ(info.CropItem[2]->Resolution, 101);
  EXPECT_EQ(info.CropItem[2]->AUTOFINEPHOTO, 3);
  EXPECT_EQ(info.CropItem[1]->AUTOFINEPHOTO, 0);
}
