/*
 * Checks how the preview model numbers the tone tables of crops and thumbnails, and what it sends
 * for each table. A recorder listens on the notification center given to the model and keeps every
 * tone table payload with its sender, so a test can compare the returned numbers with what really
 * went out. Table numbers start at 1; 0 stands for a neutral crop that needs no table and -1 for
 * an entry that is left out. Crops are built neutral first and then changed in the one respect
 * under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModeLinkDoubles.h"
#include "ui/base/PostNotification.h"
#include "ui/model/PreviewInfo.h"
#include "scanrecord/ScanDic/ScanDic.h"

namespace {

// Records every "Set_User_Gamma" that leaves through the outward channel, with its sender.
struct GammaRecorder {
  fnd::NotificationCenter center;
  std::vector<fnd::Dictionary> tables;
  std::vector<const void*> senders;
  GammaRecorder() {
    // The recorder itself is the observer key, which the destructor uses to unregister. The
    // callback captures this, so a recorder must stay where it was constructed.
    center.addObserver(this, Quirel_PostNotification::kOverrideNotification, nullptr,
                       [this](const fnd::Notification& n) {
                         // Other messages use the same channel, so the wrapped name inside the
                         // info decides, and a notification without info is ignored.
                         if (n.info() && n.info()->string(Quirel_PostNotification::kOverrideNotificationName) ==
                                             kSetUserGamma) {
                           tables.push_back(*n.info());
                           senders.push_back(n.sender);
                         }
                       });
  }
  // Runs while the center member is still alive. In the tests the model is declared after the
  // recorder and is therefore destroyed before it.
  ~GammaRecorder() { center.removeObserver(this); }
};

// Neutral means zero brightness and contrast, shadow 0, middle 128, highlight 255, grey point 128
// and curve 0 on all four channels. Together with monitor gamma 1.8 this is the state for which no
// table is sent.
void makeNeutral(Quirel_CropInfo& crop) {
  crop.setToneBC(ToneBCValues{});
  crop.setHistogram(HistogramValues{{0, 0, 0, 0}, {128, 128, 128, 128}, {255, 255, 255, 255}, {128, 128, 128, 128}});
  crop.setToneCurve(ToneCurveValues{});
}

// Brightness changes on the first channel, and the third gets contrast -10 whatever the amount, so
// even an amount of 0 would not give a neutral crop. Equal amounts give equal tones, which is what
// lets crops share a table.
std::shared_ptr<Quirel_CropInfo> brighter(int amount) {
  auto crop = std::make_shared<Quirel_CropInfo>();
  makeNeutral(*crop);
  ToneBCValues bc{};
  bc.brightness = {amount, 0, 0, 0};
  bc.contrast = {0, 0, -10, 0};
  crop->setToneBC(bc);
  return crop;
}

// Keeps the points in the order sent, because the payload puts the end points before the inner
// ones and the tests check that order.
std::vector<std::pair<int, int>> points(const fnd::Dictionary& channel) {
  std::vector<std::pair<int, int>> out;
  for (const fnd::Value& p : channel.array("UserCurvePoint")) out.emplace_back(p["h"].toInt(), p["v"].toInt());
  return out;
}

}  // namespace

TEST(PreviewInfoToneTables, EqualTonesShareATableOwnPointsGetTheirOwn) {
  GammaRecorder rec;
  Quirel_PreviewInfo model(rec.center);
  CropList crops{brighter(20), brighter(20), brighter(20)};
  ToneCurveValues own{};
  // Channels run master, red, green, blue. Curve 5 on red selects the crop's own points, so the
  // count and points go to index 1.
  own.selectToneCurve = {0, 5, 0, 0};
  own.setPointCount[1] = 3;
  own.setPoint[1][0] = {0, 0};
  own.setPoint[1][1] = {128, 140};
  own.setPoint[1][2] = {255, 255};
  crops[2]->setToneCurve(own);

  int table[kUserGammaTableMax];
  ASSERT_EQ(model.setUserGammaNumTable(Quirel_PreviewInfo::gammaEntries(crops), table, 2.2), 0);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[1], 1);
  EXPECT_EQ(table[2], 2);
  // Three crops but two distinct tables, and each table is sent once.
  ASSERT_EQ(rec.tables.size(), 2u);
  EXPECT_EQ(rec.tables[0].intValue("UserGammaNumber"), 1);
  EXPECT_EQ(rec.tables[1].intValue("UserGammaNumber"), 2);
  // Sent as the preview model when no main-window module is set.
  EXPECT_EQ(rec.senders[0], &model);
  const fnd::Dictionary& red = rec.tables[1].dictionary("Spline").dictionary("Red");
  EXPECT_EQ(red.intValue("PointNum"), 3);
  EXPECT_EQ(points(red), (std::vector<std::pair<int, int>>{{0, 0}, {128, 140}, {255, 255}}));

  // A crop with own points is not shared even with an equal one.
  crops[1]->setToneCurve(own);
  ASSERT_EQ(model.checkUserGammaTable(Quirel_PreviewInfo::gammaEntries(crops), table, 2.2), 0);
  EXPECT_EQ(table[0], 1);
  // Crops 1 and 2 now hold identical own points and still get numbers 2 and 3.
  EXPECT_EQ(table[1], 2);
  EXPECT_EQ(table[2], 3);
}

TEST(PreviewInfoToneTables, NeutralAtMonitorGamma18SendsNothing) {
  GammaRecorder rec;
  Quirel_PreviewInfo model(rec.center);
  auto crop = std::make_shared<Quirel_CropInfo>();
  makeNeutral(*crop);
  EXPECT_EQ(Quirel_PreviewInfo::checkUserGammaDefault(crop.get(), 1.8), 0);
  // The same neutral crop needs a table as soon as the monitor gamma is not 1.8; a missing crop
  // also answers -1.
  EXPECT_EQ(Quirel_PreviewInfo::checkUserGammaDefault(crop.get(), 2.2), -1);
  EXPECT_EQ(Quirel_PreviewInfo::checkUserGammaDefault(nullptr, 1.8), -1);
  CropList crops{crop};
  EXPECT_EQ(model.setUserGammaNumTableFirstCrop(Quirel_PreviewInfo::gammaEntries(crops), 1.8), 0);
  int table[kUserGammaTableMax];
  ASSERT_EQ(model.setUserGammaNumTable(Quirel_PreviewInfo::gammaEntries(crops), table, 1.8), 0);
  EXPECT_EQ(table[0], 0);
  EXPECT_TRUE(rec.tables.empty());

  // The per-crop request of a neutral crop names no table.
  ScanInfo info;
  Quirel_PreferenceInfo prefs;
  // The per-crop path takes no gamma argument, so the value has to come from the preferences of
  // the mode set below.
  prefs.setMonitorGamma(1.8);
  modedoubles::FakeStandardMode basic;
  basic.preferences = &prefs;
  model.setPrevModeandId(0, &basic, nullptr);
  model.cropSettingDataSM(&info, 1, crop.get());
  EXPECT_EQ(info.CropItem[1]->UserGamma, 0);
  EXPECT_TRUE(rec.tables.empty());
  // The crop items are released while info still points to them, before the structure itself is
  // cleared.
  Quirel_PreviewInfo::freeCropItem(&info);
  UIM_Clear_ScanInfo(&info);

  // Not neutral: sent as table 1 and answered 1.
  auto toned = brighter(5);
  CropList one{toned};
  EXPECT_EQ(model.setUserGammaNumTableFirstCrop(Quirel_PreviewInfo::gammaEntries(one), 1.8), 1);
  ASSERT_EQ(rec.tables.size(), 1u);
  EXPECT_EQ(rec.tables[0].intValue("UserGammaNumber"), 1);
}

TEST(PreviewInfoToneTables, PayloadCurvesAndToneParameters) {
  GammaRecorder rec;
  Quirel_PreviewInfo model(rec.center);
  // Only the address matters: it must come back as the sender in place of the model.
  int uim = 0;
  model.setUIMObject(&uim);
  auto crop = brighter(-30);
  ToneCurveValues curve{};
  curve.selectToneCurve = {4, 1, 2, 3};
  crop->setToneCurve(curve);
  HistogramValues h{{1, 2, 3, 4}, {120, 121, 122, 123}, {250, 251, 252, 253}, {128, 129, 130, 131}};
  crop->setHistogram(h);
  model.setUserGammaTableToSM(3, crop.get(), 1.8);
  ASSERT_EQ(rec.tables.size(), 1u);
  EXPECT_EQ(rec.senders[0], &uim);
  const fnd::Dictionary& t = rec.tables[0];
  EXPECT_EQ(t.intValue("UserGammaNumber"), 3);
  const fnd::Dictionary& spline = t.dictionary("Spline");
  using Pts = std::vector<std::pair<int, int>>;
  // Curve 4 on the master channel is the inverted line, from (0, 255) to (255, 0).
  EXPECT_EQ(points(spline.dictionary("Master")), (Pts{{0, 255}, {255, 0}}));
  EXPECT_EQ(spline.dictionary("Master").intValue("PointNum"), 2);
  // End points come first and the inner points follow, so the list is not sorted by h.
  EXPECT_EQ(points(spline.dictionary("Red")), (Pts{{0, 0}, {255, 255}, {30, 103}, {100, 195}}));
  EXPECT_EQ(points(spline.dictionary("Green")), (Pts{{0, 0}, {255, 255}, {155, 131}}));
  EXPECT_EQ(points(spline.dictionary("Blue")), (Pts{{0, 0}, {255, 255}, {75, 40}, {175, 225}}));
  const fnd::Dictionary& tone = t.dictionary("ToneParam");
  // Brightness and contrast are sent around a centre of 128: -30 becomes 98, and contrast -10
  // becomes 118.
  EXPECT_EQ(tone.get("Brightness"), fnd::Value(fnd::Array{98, 128, 128, 128}));
  EXPECT_EQ(tone.get("Contrast"), fnd::Value(fnd::Array{128, 128, 118, 128}));
  EXPECT_EQ(tone.get("Shadow"), fnd::Value(fnd::Array{1, 2, 3, 4}));
  EXPECT_EQ(tone.get("Middle"), fnd::Value(fnd::Array{120, 121, 122, 123}));
  EXPECT_EQ(tone.get("Hilight"), fnd::Value(fnd::Array{250, 251, 252, 253}));
  EXPECT_EQ(tone.get("GrayPoint"), fnd::Value(fnd::Array{128, 129, 130, 131}));
  // The monitor gamma goes to the first channel only; the others stay at 1.0.
  EXPECT_EQ(tone.get("Gamma"), fnd::Value(fnd::Array{1.8, 1.0, 1.0, 1.0}));

  // Curve 5 with a count past the table sends at most 15 points; an unknown curve is straight.
  TagPoint many[kCropToneCurvePoints] = {};
  EXPECT_EQ(Quirel_PreviewInfo::setUserGammaSplineChannelValue(5, 40, many).intValue("PointNum"), 15);
  EXPECT_EQ(Quirel_PreviewInfo::setUserGammaSplineChannelValue(9, 0, nullptr).intValue("PointNum"), 2);
}

TEST(PreviewInfoToneTables, ToneCurveParamFromCropAndPreferences) {
  Quirel_PreviewInfo model;
  ToneCurveParam p{};
  // With neither crop nor mode set, gamma falls back to 2.2 and brightness to its centre 128, but
  // the highlight stays 0 instead of the neutral 255.
  model.makeToneCurveParam(&p, nullptr);
  EXPECT_FLOAT_EQ(p.gamma[0], 2.2f);
  EXPECT_FLOAT_EQ(p.gamma[3], 1.0f);
  EXPECT_EQ(p.brightness[2], 128);
  EXPECT_EQ(p.hilight[1], 0u);

  Quirel_PreferenceInfo prefs;
  prefs.setMonitorGamma(1.8);
  modedoubles::FakeExtendMode advanced;
  advanced.preferences = &prefs;
  model.setPrevModeandId(1, nullptr, &advanced);
  auto crop = brighter(12);
  model.makeToneCurveParam(&p, crop.get());
  EXPECT_FLOAT_EQ(p.gamma[0], 1.8f);
  // 128 + 12 = 140, the same centring as in the payload that is sent.
  EXPECT_EQ(p.brightness[0], 140);
  EXPECT_EQ(p.contrast[2], 118);
  EXPECT_EQ(p.middle[0], 128u);
  EXPECT_EQ(p.hilight[3], 255u);
}

TEST(PreviewInfoToneTables, MoreThanThirtyEntriesAreRefused) {
  GammaRecorder rec;
  Quirel_PreviewInfo model(rec.center);
  CropList crops;
  // Every crop has a different brightness, so none can share and 31 tables would be needed.
  for (int i = 0; i < 31; ++i) crops.push_back(brighter(i + 1));
  int table[kUserGammaTableMax + 1];
  // The value 77 marks untouched slots. A refused call must leave all of them alone, and an
  // accepted one must not write to slot 30 behind its thirty numbers.
  for (int& v : table) v = 77;
  EXPECT_EQ(model.setUserGammaNumTable(Quirel_PreviewInfo::gammaEntries(crops), table, 2.2), -1);
  EXPECT_EQ(model.checkUserGammaTable(Quirel_PreviewInfo::gammaEntries(crops), table, 2.2), -1);
  for (int v : table) EXPECT_EQ(v, 77);
  EXPECT_TRUE(rec.tables.empty());

  crops.pop_back();
  ASSERT_EQ(model.setUserGammaNumTable(Quirel_PreviewInfo::gammaEntries(crops), table, 2.2), 0);
  EXPECT_EQ(table[29], 30);
  EXPECT_EQ(table[30], 77);
  EXPECT_EQ(rec.tables.size(), 30u);
}

TEST(PreviewInfoToneTables, ThumbnailModeCountsOnlyCheckedEntries) {
  GammaRecorder rec;
  Quirel_PreviewInfo model(rec.center);
  ThumbnailList thumbs;
  for (int i = 0; i < 3; ++i) {
    auto t = std::make_shared<Quirel_ThumbnailInfo>();
    t->setCropInfo(brighter(10));
    // The first thumbnail is unchecked and the last entry is null. Both get -1 and use up no
    // number, so the first checked one is still table 1.
    t->setChecked(i != 0);
    thumbs.push_back(t);
  }
  thumbs.push_back(nullptr);
  int table[kUserGammaTableMax];
  ASSERT_EQ(model.setUserGammaNumTable(Quirel_PreviewInfo::gammaEntries(thumbs), table, 2.2), 0);
  EXPECT_EQ(table[0], -1);
  EXPECT_EQ(table[1], 1);
  EXPECT_EQ(table[2], 1);
  EXPECT_EQ(table[3], -1);
  EXPECT_EQ(rec.tables.size(), 1u);
  EXPECT_EQ(model.setUserGammaNumTableFirstCrop(Quirel_PreviewInfo::gammaEntries(thumbs), 2.2), 1);
}
