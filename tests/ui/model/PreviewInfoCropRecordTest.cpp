/*
 * Checks how a crop and the current mode become a scan request, and how automatic crop results are
 * stored. The mode object is set first; the builder then reads the crop, preferences and scanner
 * data and fills a ScanInfo whose second item describes the crop. That record owns heap memory,
 * including cells through which the scan module answers, so a test that builds one ends by passing
 * it to freeCropItem. The builder also writes the computed rectangle back into the crop. The
 * remaining tests turn found points into rectangles and point lists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ModeLinkDoubles.h"
#include "foundation/RunTempFolder.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ScanDic/ScanDic.h"

using namespace modedoubles;

namespace {

// Shared setup for the request tests. Members are built in declaration order and destroyed in
// reverse, so the centre outlives the model, and the preferences and scanner outlive the modes
// that hold their addresses. Keep that order when adding members.
struct Fixture {
  fnd::NotificationCenter center;  // keeps the tone tables off the default centre
  Quirel_PreviewInfo model{center};
  Quirel_PreferenceInfo prefs;
  Quirel_UIScannerInfo scanner{fnd::Dictionary{{"Ver1500Later", true}, {"ThresholdValue", 110}}};
  FakeStandardMode basic;
  FakeExtendMode advanced;
  Fixture() {
    prefs.setTempPath(std::string("/tmp/trivolan-test"));
    prefs.setMonitorGamma(2.2);
    basic.preferences = advanced.preferences = &prefs;
    basic.scanner = advanced.scanner = &scanner;
    // Whole preview size in pixels; crop rectangles given against the visible preview are scaled
    // to it.
    model.setWholeSize(400, 300);
  }
};

}  // namespace

TEST(PreviewInfoCropRecord, RequestCarriesTwoCropsAndFourCellsAndSurvivesTheCodec) {
  Fixture f;
  f.basic.imageSource = 4;  // film
  f.model.setPrevModeandId(0, &f.basic, nullptr);
  Quirel_CropInfo crop;
  crop.setVisiblePreviewSize_Pixel96({200, 100});
  crop.setInputRect_Pixel96(makeSRectDouble(10, 20, 50, 40));
  crop.setResolution(600);
  crop.setThreshold(90);

  ScanInfo info;
  std::memset(&info, 0x33, sizeof(info));  // the builder treats the record as uninitialised
  EXPECT_EQ(f.model.cropSettingDataSM(&info, 1, &crop), 0);
  ASSERT_EQ(info.crop_num, 2);
  ASSERT_NE(info.CropItem[0], nullptr);
  ASSERT_NE(info.CropItem[1], nullptr);
  // Unused slots must be null; the 0x33 fill would otherwise remain there as wild pointers for the
  // code that frees the items.
  for (int i = 2; i < kScanInfoMaxCrops; ++i) EXPECT_EQ(info.CropItem[i], nullptr);
  EXPECT_EQ(info.CropItem[0]->DATA_WIDTH, nullptr);
  CropSetting* s = info.CropItem[1];
  ASSERT_NE(s->DATA_WIDTH, nullptr);
  ASSERT_NE(s->DATA_HEIGHT, nullptr);
  ASSERT_NE(s->DATA_P, nullptr);
  ASSERT_NE(s->DATA_H, nullptr);
  // The cell itself is allocated, but what it points to stays null until the scan module answers.
  EXPECT_EQ(*s->DATA_P, nullptr);
  EXPECT_EQ(info.InputSource, 3);
  EXPECT_EQ(info.BitDepth, 8);
  EXPECT_EQ(info.Setting.ImageSource, 1);
  // Two thresholds travel side by side: 110 from the scanner record in the general settings, and
  // the crop's own 90 in its item.
  EXPECT_EQ(info.Setting.Threshold, 110);
  // The chosen temporary folder is not there: the program's own takes the working files.
  EXPECT_EQ(std::string(info.Setting.temporaryPath), fnd::RunTempFolder::path());
  EXPECT_EQ(s->Resolution, 600);
  EXPECT_EQ(s->Threshold, 90);
  EXPECT_EQ(s->UserGamma, 1);  // default histogram points are not neutral
  // The visible preview is 200 x 100 and the whole one 400 x 300, so x scales by 2 and y by 3. The
  // input rectangle counts from the bottom: y becomes (100 - 20 - 40) * 3 = 120, x is 10 * 2 = 20,
  // and the size is 50 * 2 by 40 * 3.
  const ScanRect expected{20, 120, 100, 120};
  EXPECT_DOUBLE_EQ(s->ScanRect.x, expected.x);
  EXPECT_DOUBLE_EQ(s->ScanRect.y, expected.y);
  // The builder stores the scaled rectangle in the crop as well, where later pasting of the
  // corrected image finds it.
  EXPECT_DOUBLE_EQ(crop.getcropCorRect().size.height, 120);

  std::optional<fnd::Dictionary> dict = UIM_CreateDictionary_ScanInfoDT(&info, 1, 0);
  ASSERT_TRUE(dict.has_value());
  ScanInfo decoded;
  ASSERT_EQ(UIM_GetDictionary_ScanInfo(&*dict, &decoded), 0);
  ASSERT_EQ(decoded.crop_num, 2);
  ASSERT_NE(decoded.CropItem[1], nullptr);
  // The codec carries the cells as addresses, not contents, so both records point at the same
  // memory; that is what lets an answer written on the decoded side reach the sender.
  EXPECT_EQ(decoded.CropItem[1]->DATA_WIDTH, s->DATA_WIDTH);
  EXPECT_EQ(decoded.CropItem[1]->DATA_HEIGHT, s->DATA_HEIGHT);
  EXPECT_EQ(decoded.CropItem[1]->DATA_P, s->DATA_P);
  EXPECT_EQ(decoded.CropItem[1]->DATA_H, s->DATA_H);
  // The scan module answers through the cells.
  *decoded.CropItem[1]->DATA_WIDTH = 77;
  EXPECT_EQ(*s->DATA_WIDTH, 77);
  // Both records hold the same cell addresses, so clearing the decoded one must leave the cells
  // alone; the request frees them below.
  UIM_Clear_ScanInfo(&decoded);

  // Everything the request holds goes; the sanitizer run checks nothing leaks.
  Quirel_PreviewInfo::freeCropItem(&info);
  for (CropSetting* item : info.CropItem) EXPECT_EQ(item, nullptr);
  EXPECT_EQ(info.Setting.temporaryPath, nullptr);
  Quirel_PreviewInfo::freeCropItem(&info);  // twice is harmless
  Quirel_PreviewInfo::freeCropItem(nullptr);
}

TEST(PreviewInfoCropRecord, AutoToneFiveIsSentAsOneAndAnswered) {
  Fixture f;
  f.advanced.imageSource = 0;
  f.advanced.colorMode = 3;
  f.model.setPrevModeandId(1, nullptr, &f.advanced);
  Quirel_CropInfo crop;
  crop.setVisiblePreviewSize_Pixel96({200, 100});
  crop.setInputRect_Pixel96(makeSRectDouble(10, 20, 50, 40));
  crop.setAutoTone(5);
  crop.setColorAdjust(0);
  // The record starts with indeterminate contents, so the builder has to write each field that is
  // read below.
  ScanInfo info;
  // Colour matching off (cs 0): the corrections give AutoTone from the colour adjust (0), then 5 -> 1.
  EXPECT_EQ(f.model.cropSettingDataSM(&info, 1, &crop), 5);
  // The item carries 1 while the return value keeps the crop's original 5, so the caller can still
  // tell the two settings apart.
  EXPECT_EQ(info.CropItem[1]->AutoTone, 1);
  EXPECT_EQ(info.Setting.ColorMode, 2);
  Quirel_PreviewInfo::freeCropItem(&info);
}

TEST(PreviewInfoCropRecord, FilmCropsCarryExposureAndTheirRectangle) {
  Fixture f;
  f.basic.film = true;
  f.model.setPrevModeandId(0, &f.basic, nullptr);
  Quirel_CropInfo crop;
  crop.setVisiblePreviewSize_Pixel96({200, 100});
  crop.setInputRect_Pixel96(makeSRectDouble(10, 20, 50, 40));
  // Exposure is switched on separately from its value; with both set, 130 arrives as meRatio.
  crop.setExposure(true);
  crop.setExposureValue(130);
  ScanInfo info;
  f.model.cropSettingDataSM(&info, 1, &crop);
  EXPECT_EQ(info.CropItem[1]->meRatio, 130);
  EXPECT_DOUBLE_EQ(info.CropItem[1]->AGRect.width, info.CropItem[1]->ScanRect.width);
  Quirel_PreviewInfo::freeCropItem(&info);
}

TEST(PreviewInfoCropRecord, NullModeAndNullCropReadAsEmpty) {
  fnd::NotificationCenter center;
  Quirel_PreviewInfo model(center);
  ScanInfo info;
  EXPECT_EQ(model.cropSettingDataSM(&info, 1, nullptr), 0);
  // Even without a mode or a crop both items are allocated, so readers of slot 1 need no special
  // case.
  EXPECT_EQ(info.crop_num, 2);
  ASSERT_NE(info.CropItem[1], nullptr);
  EXPECT_EQ(info.CropItem[1]->UserGamma, 0);
  // The builder treats its target as uninitialised and cannot release old items, so a record must
  // be freed before it is filled again.
  Quirel_PreviewInfo::freeCropItem(&info);
  model.multicropSettingDataSM(&info, nullptr);
  EXPECT_EQ(info.crop_num, 2);
  Quirel_PreviewInfo::freeCropItem(&info);
  EXPECT_EQ(model.cropSettingDataSM(nullptr, 1, nullptr), 0);
}

TEST(PreviewInfoCropRecord, MultiCropFrameWorkedExample) {
  Fixture f;
  f.advanced.colorMode = 3;
  f.model.setPrevModeandId(1, nullptr, &f.advanced);
  Quirel_CropInfo crop;
  crop.setMultiCrop(true);
  // Corners run clockwise from the top left. Their fractions are dropped, not rounded: 110.9
  // becomes 110 and 80.5 becomes 80.
  const SPointDouble corners[4] = {{10.7, 20.2}, {110.9, 20.2}, {110.9, 80.5}, {10.7, 80.5}};
  crop.setMultiCropCorPoints(corners);
  crop.setUnsharpMask(1);
  ScanInfo info;
  f.model.multicropSettingDataSM(&info, &crop);
  const CropSetting* s = info.CropItem[1];
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->ScanRect.x, 10);
  EXPECT_DOUBLE_EQ(s->ScanRect.y, 20);
  // The scan rectangle counts both edge pixels, 110 - 10 + 1 = 101 by 80 - 20 + 1 = 61, whereas
  // the rectangle kept in the crop is the plain difference, 100 x 60.
  EXPECT_DOUBLE_EQ(s->ScanRect.width, 101);
  EXPECT_DOUBLE_EQ(s->ScanRect.height, 61);
  const SRectDouble cor = crop.getcropCorRect();
  EXPECT_DOUBLE_EQ(cor.origin.x, 10);
  EXPECT_DOUBLE_EQ(cor.origin.y, 20);
  EXPECT_DOUBLE_EQ(cor.size.width, 100);
  EXPECT_DOUBLE_EQ(cor.size.height, 60);
  EXPECT_EQ(s->CropShape.Format, 4);
  std::int32_t shape[8];
  // The shape field is read as eight 32-bit integers, x before y for each corner.
  std::memcpy(shape, s->CropShape.Shape, sizeof(shape));
  const std::int32_t expected[8] = {10, 20, 110, 20, 110, 80, 10, 80};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(shape[i], expected[i]);
  EXPECT_EQ(info.OnePass, 1);
  EXPECT_EQ(info.BitDepth, 0);
  EXPECT_EQ(s->UnsharpMask, 1);
  // The crop did not ask for AutoTone; a multi-crop frame gets it regardless.
  EXPECT_EQ(s->AutoTone, 1);
  EXPECT_EQ(s->UserGamma, 1);
  Quirel_PreviewInfo::freeCropItem(&info);
}

TEST(PreviewInfoCropRecord, AutoCropInitRect) {
  Quirel_PreviewInfo model;
  // Both corners belong to the area, so max 99 and min 0 give 99 - 0 + 1 = 100 wide, and 49 gives
  // 50 high.
  const fnd::Dictionary found{{"min", fnd::Dictionary{{"X", 0}, {"Y", 0}}},
                              {"max", fnd::Dictionary{{"X", 99}, {"Y", 49}}}};
  model.setAutoCropInitRect(&found);
  const SRectDouble r = model.getAutoCropRect();
  EXPECT_DOUBLE_EQ(r.origin.x, 0);
  EXPECT_DOUBLE_EQ(r.size.width, 100);
  EXPECT_DOUBLE_EQ(r.size.height, 50);
  EXPECT_DOUBLE_EQ(model.getPrevInitAutoCrop().size.width, 100);

  // Without one: the whole preview, converted to the auto-crop resolution when it differs.
  model.setWholeSize(400, 300);
  auto scanner = std::make_shared<Quirel_UIScannerInfo>(fnd::Dictionary{{"PlatenAutoCropResolution", 50}});
  // The preview is at 100 and automatic cropping at 50, so the 400 x 300 preview is halved to 200
  // x 150.
  const fnd::Dictionary init{{"Flatbed", fnd::Dictionary{{"PreviewResX", 100}}}};
  scanner->setInitSettingData(&init);
  model.setScannerInfo(scanner);
  model.setAutoCropInitRect(nullptr);
  EXPECT_DOUBLE_EQ(model.getAutoCropRect().size.width, 200);
  EXPECT_DOUBLE_EQ(model.getAutoCropRect().size.height, 150);
}

TEST(PreviewInfoCropRecord, MultiCropPointList) {
  Quirel_PreviewInfo model;
  model.setWholeSize(400, 300);
  // The entries differ only by tag, which is enough to see which one was stored.
  const fnd::Value given = fnd::Dictionary{{"tag", 1}};
  const fnd::Value second = fnd::Dictionary{{"tag", 2}};

  // One entry, keep-single clear: the whole-preview entry, not the given one.
  model.setmultiCropPointArray(fnd::Array{given}, false, true, true);
  ASSERT_EQ(model.getMultiCropPoints().size(), 1u);
  // This refers into the model's own list, so it must not be used after the next call that
  // replaces the list.
  const fnd::Value& whole = model.getMultiCropPoints()[0];
  EXPECT_EQ(whole["points"].toArray().size(), 4u);
  // The far corner equals the whole size, 400 and 300, with no pixel subtracted.
  EXPECT_EQ(whole["points"][2]["X"].toInt(), 400);
  EXPECT_EQ(whole["points"][2]["Y"].toInt(), 300);
  EXPECT_EQ(whole["max"]["X"].toInt(), 400);
  EXPECT_EQ(whole["min"]["Y"].toInt(), 0);
  EXPECT_EQ(model.getThumbnailAuto(), 0);

  // Keep-single set: the given entry.
  model.setmultiCropPointArray(fnd::Array{given}, true, false, true);
  ASSERT_EQ(model.getMultiCropPoints().size(), 1u);
  EXPECT_EQ(model.getMultiCropPoints()[0], given);
  EXPECT_EQ(model.getThumbnailAuto(), 1);

  // An empty list with keep-single set stores nothing and reads no entry.
  model.setmultiCropPointArray(fnd::Array{}, true, true, true);
  EXPECT_TRUE(model.getMultiCropPoints().empty());
  EXPECT_EQ(model.getThumbnailAuto(), 0);

  // Two or more: entry 0 (the whole found area) is skipped.
  model.setmultiCropPointArray(fnd::Array{given, second, given}, false, true, true);
  // Three entries go in and two stay, so index 0 of the stored list is the second entry given.
  ASSERT_EQ(model.getMultiCropPoints().size(), 2u);
  EXPECT_EQ(model.getMultiCropPoints()[0], second);
  EXPECT_EQ(model.getThumbnailAuto(), 1);
  model.setmultiCropPointArray(fnd::Array{given, second}, false, false, true);
  EXPECT_EQ(model.getThumbnailAuto(), 0);
}

// Book correction reaches the scan module for document sources on every model, and for the photo
// source only on models before Ver1700 (which have no separate document corrections); film never.
TEST(PreviewInfoCropRecord, BasicBookCorrectionFollowsTheModelGeneration) {
  struct Case {
    bool ver1700;
    int source;
    int book;
  };
  const Case cases[] = {{false, 0, 1}, {false, 1, 1}, {false, 3, 1}, {false, 4, 0},
                        {true, 0, 0},  {true, 1, 1},  {true, 3, 1},  {true, 4, 0}};
  for (const Case& c : cases) {
    Fixture f;
    Quirel_UIScannerInfo scanner{fnd::Dictionary{{"Ver1500Later", true}, {"Ver1700Later", c.ver1700}}};
    // The mode keeps just the address, so this scanner must stay alive until the request has been
    // built.
    f.basic.scanner = &scanner;
    f.basic.imageSource = c.source;
    f.model.setPrevModeandId(0, &f.basic, nullptr);
    Quirel_CropInfo crop;
    crop.setVisiblePreviewSize_Pixel96({200, 100});
    crop.setInputRect_Pixel96(makeSRectDouble(10, 20, 50, 40));
    // Book correction is on in every case, so a 0 in the result comes from the source and model
    // generation, not from the crop.
    crop.setBookCorrect(1);
    ScanInfo info;
    std::memset(&info, 0, sizeof(info));
    f.model.cropSettingDataSM(&info, 1, &crop);
    ASSERT_NE(info.CropItem[1], nullptr);
    EXPECT_EQ(info.CropItem[1]->CuBS, c.book) << "Ver1700 " << c.ver1700 << ", source " << c.source;
    Quirel_PreviewInfo::freeCropItem(&info);
  }
}
