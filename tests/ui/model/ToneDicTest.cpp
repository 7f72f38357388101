// The user tone setting's dictionary form: the codec both ways, and the payload the preview model
// sends read back with the reader the scan module uses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ToneDic/ToneDic.h"

namespace {

// The two values are built apart and joined here under the keys the reader looks up. The fixed
// number 2 is what the last test expects back, and monitorGamma shows up there as the master
// channel's gamma alone.
fnd::Dictionary payloadOf(const Quirel_CropInfo* crop, double monitorGamma) {
  // As setUserGammaTableToSM builds it.
  return fnd::Dictionary{{"UserGammaNumber", 2},
                         {"Spline", Quirel_PreviewInfo::setUserGammaSplineValue(crop)},
                         {"ToneParam", Quirel_PreviewInfo::setUserGammaValue(crop, monitorGamma)}};
}

}  // namespace

TEST(ToneDic, WriterAndReaderKeepEveryValue) {
  UserToneSetting s;
  UIM_Neutral_UserToneSetting(&s);
  s.UserGammaNumber = 7;
  // Each field gets a range of its own, such as 100 to 103 for Brightness and 150 to 153 for
  // Contrast, so a swapped field or channel changes the result. The values stay within 0 to 255
  // because the reader clamps what lies outside.
  for (int c = 0; c < 4; ++c) {
    s.Brightness[c] = 100 + c;
    s.Contrast[c] = 150 + c;
    s.Shadow[c] = 10 + c;
    s.Middle[c] = 120 + c;
    s.Hilight[c] = 240 + c;
    s.GrayPoint[c] = 130 + c;
    s.Gamma[c] = 1.0 + c / 10.0;
  }
  // Channels run master, red, green, blue, so this is green. Its points 0 and 1 stay as the
  // neutral setting left them, and the count must cover the two added below.
  s.PointNum[2] = 4;
  s.UserCurvePoint[2][2] = {75, 40};
  s.UserCurvePoint[2][3] = {175, 225};
  const auto d = UIM_CreateDictionary_UserToneSetting(&s);
  ASSERT_TRUE(d);
  UserToneSetting back;
  ASSERT_EQ(UIM_GetDictionary_UserToneSetting(&*d, &back), 0);
  // Comparing bytes also covers point slots past the count. A field the reader skips keeps its
  // neutral value, so a new field is only tested once it gets another value above.
  EXPECT_EQ(std::memcmp(&s, &back, sizeof s), 0);
}

TEST(ToneDic, ReaderKeepsNeutralValuesForWhatIsMissingOrDamaged) {
  UserToneSetting s;
  // The setting is still uninitialised here. The comparison with the neutral one below shows that
  // a refused read fills it all the same.
  EXPECT_EQ(UIM_GetDictionary_UserToneSetting(nullptr, &s), -1);
  const fnd::Dictionary nothing{{"UserGammaNumber", 3}};
  EXPECT_EQ(UIM_GetDictionary_UserToneSetting(&nothing, &s), -1) << "nothing to build a table from";
  UserToneSetting neutral;
  UIM_Neutral_UserToneSetting(&neutral);
  EXPECT_EQ(std::memcmp(&s, &neutral, sizeof s), 0);

  fnd::Array many;
  // The list is longer than the array of points and its claimed count of 40 is longer still, so
  // neither may be used as the loop bound unchecked.
  for (int i = 0; i < 20; ++i) many.push_back(fnd::Dictionary{{"h", i * 10}, {"v", i * 10}});
  const fnd::Dictionary damaged{
      {"UserGammaNumber", 3},
      {"Spline", fnd::Dictionary{{"Master", fnd::Dictionary{{"PointNum", 40}, {"UserCurvePoint", many}}},
                                 {"Red", fnd::Dictionary{{"PointNum", 3}, {"UserCurvePoint", "no list"}}},
                                 {"Green", fnd::Dictionary{{"PointNum", 5}, {"UserCurvePoint", fnd::Array{}}}}}},
      {"ToneParam", fnd::Dictionary{{"Brightness", fnd::Array{300, -4}},
                                    {"Contrast", "none"},
                                    {"Gamma", fnd::Array{0.0, -1.0, 2.0}}}}};
  // Damage inside the parts does not fail the read; each bad value falls back or is clamped by
  // itself.
  ASSERT_EQ(UIM_GetDictionary_UserToneSetting(&damaged, &s), 0);
  EXPECT_EQ(s.UserGammaNumber, 3);
  EXPECT_EQ(s.PointNum[0], kToneMaxPoints) << "cut to the 15 there is room for";
  EXPECT_EQ(s.PointNum[1], 2) << "no list: straight";
  EXPECT_EQ(s.PointNum[2], 0) << "an empty list: no points";
  EXPECT_EQ(s.PointNum[3], 2);
  // 300 is cut to 255 and -4 to 0, while the third channel, past the end of the array, keeps the
  // neutral 128.
  EXPECT_EQ(s.Brightness[0], 255u);
  EXPECT_EQ(s.Brightness[1], 0u);
  EXPECT_EQ(s.Brightness[2], 128u);
  EXPECT_EQ(s.Contrast[0], 128u);
  // A gamma of 0 or below is replaced by 1.0, not clamped to some small value; 2.0 is usable and
  // stays.
  EXPECT_EQ(s.Gamma[0], 1.0);
  EXPECT_EQ(s.Gamma[1], 1.0);
  EXPECT_EQ(s.Gamma[2], 2.0);
  // A setting with no usable points still builds tables: straight curves.
  std::uint8_t r[256], g[256], b[256];
  EXPECT_EQ(UIM_MakeUserToneTables(&s, 1.0, r, g, b), 0);
  EXPECT_EQ(UIM_MakeUserToneTables(nullptr, 1.0, r, g, b), -1);
}

// The seam: what the preview model sends for a crop is what the module reads.
TEST(ToneDic, ThePreviewModelsPayloadReadsBackAsTheCropsValues) {
  auto crop = std::make_unique<Quirel_CropInfo>();
  crop->setToneBC({{20, -5, 3, 0}, {-30, 0, 7, 1}});
  crop->setHistogram({{12, 1, 2, 3}, {120, 128, 127, 126}, {230, 255, 250, 249}, {128, 129, 130, 131}});
  ToneCurveValues curve{};
  // Each channel takes its curve another way: 4 and 1 pick presets, 5 the channel's own points,
  // and 0 gives blue a curve of two points.
  curve.selectToneCurve = {4, 1, 5, 0};
  curve.setPointCount[2] = 3;
  curve.setPoint[2][0] = {0, 10};
  curve.setPoint[2][1] = {128, 140};
  curve.setPoint[2][2] = {255, 250};
  crop->setToneCurve(curve);

  const fnd::Dictionary payload = payloadOf(crop.get(), 1.8);
  UserToneSetting s;
  ASSERT_EQ(UIM_GetDictionary_UserToneSetting(&payload, &s), 0);
  EXPECT_EQ(s.UserGammaNumber, 2);
  // The crop holds signed offsets around 0 and the module unsigned values around 128, so
  // brightness 20 arrives as 148 and contrast -30 as 98. Black and white points pass unshifted.
  const int brightness[4] = {20, -5, 3, 0}, contrast[4] = {-30, 0, 7, 1};
  const int black[4] = {12, 1, 2, 3}, white[4] = {230, 255, 250, 249};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(s.Brightness[c], std::uint32_t(brightness[c] + 128));
    EXPECT_EQ(s.Contrast[c], std::uint32_t(contrast[c] + 128));
    EXPECT_EQ(s.Shadow[c], std::uint32_t(black[c]));
    EXPECT_EQ(s.Hilight[c], std::uint32_t(white[c]));
  }
  EXPECT_EQ(s.Gamma[0], 1.8);
  EXPECT_EQ(s.Gamma[1], 1.0);
  // Master: the inverted preset; red: preset 1; green: the crop's own three points.
  ASSERT_EQ(s.PointNum[0], 2);
  EXPECT_EQ(s.UserCurvePoint[0][0].v, 255);
  EXPECT_EQ(s.UserCurvePoint[0][1].v, 0);
  ASSERT_EQ(s.PointNum[1], 4);
  // An inner point with different coordinates shows up an exchange of h and v, which an end point
  // on the diagonal would hide.
  EXPECT_EQ(s.UserCurvePoint[1][2].h, 30);
  EXPECT_EQ(s.UserCurvePoint[1][2].v, 103);
  ASSERT_EQ(s.PointNum[2], 3);
  EXPECT_EQ(s.UserCurvePoint[2][1].h, 128);
  EXPECT_EQ(s.UserCurvePoint[2][1].v, 140);
  EXPECT_EQ(s.PointNum[3], 2);
}
