// The values of a request without the main window, read once: the source by "InputSource" in
// 64 bits for every reader, the resolution checked against what the scanner offers for the
// source, values of another kind than a number, and colour matching from both of its places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "foundation/PropertyList.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/UILessRequestValues.h"

namespace {

using Values = Quirel_UILessRequestValues;
using Source = Values::Source;
using Kind = Values::Problem::Kind;
using Colour = Values::Colour;

Values::Offers ts500() { return Values::Offers{true, true, true, 4800}; }
Values::Offers ts800() { return Values::Offers{false, false, true, 4800}; }

fnd::Dictionary scanDic(const fnd::Value& source, const fnd::Value& resolution = fnd::Value(300)) {
  fnd::Dictionary d{{"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", resolution}}}}};
  if (!source.isNull()) d.set("InputSource", source);
  return d;
}

// The record the scan module and the preview model read from the scan settings as read.
ScanInfo recordOf(const Values& values) {
  ScanInfo info;
  std::memset(&info, 0, sizeof info);
  UIM_GetDictionary_ScanInfo(&values.scanDic(), &info);
  return info;
}

TEST(UILessRequestValues, EverySourceValueHasOneReadingForEveryReader) {
  const struct {
    fnd::Value value;
    Source source;
    int recorded;  // the record's input source
  } rows[] = {{fnd::Value(), Source::Platen, 0},
              {fnd::Value(0), Source::Platen, 0},
              {fnd::Value(1), Source::Feeder, 1},
              {fnd::Value(2), Source::BothSides, 2},
              {fnd::Value(3), Source::Film, 3},
              {fnd::Value(7), Source::Film, 7},
              {fnd::Value(8), Source::Platen, 0},
              {fnd::Value(-1), Source::Platen, 0},
              {fnd::Value(4294967297LL), Source::Platen, 0},
              {fnd::Value(4294967298LL), Source::Platen, 0},
              {fnd::Value(4294967300LL), Source::Platen, 0},
              {fnd::Value(4.0), Source::Film, 4},
              {fnd::Value(1e300), Source::Platen, 0},
              {fnd::Value::object(std::make_shared<fnd::PropertyList::LargeInteger>(
                   fnd::PropertyList::LargeInteger{"18446744073709551617"})),
               Source::Platen, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value.isNull() ? std::string("none") : Values::valueText(r.value));
    const Values values(scanDic(r.value), {});
    EXPECT_EQ(values.source(), r.source);
    ScanInfo info = recordOf(values);
    EXPECT_EQ(info.InputSource, r.recorded);
    UIM_Clear_ScanInfo(&info);
    EXPECT_EQ(values.check(ts500()), std::nullopt);
  }
}

TEST(UILessRequestValues, AResolutionOutsideWhatTheScannerOffersForTheSourceIsAProblem) {
  const struct {
    long long source;
    Values::Offers offers;
    fnd::Value resolution;
    std::optional<int> highest;  // none: accepted
  } rows[] = {
      {0, ts500(), fnd::Value(25), std::nullopt},     {0, ts500(), fnd::Value(4800), std::nullopt},
      {0, ts500(), fnd::Value(24), 4800},             {0, ts500(), fnd::Value(0), 4800},
      {0, ts800(), fnd::Value(-300), 4800},           {0, ts800(), fnd::Value(4801), 4800},
      {4, ts800(), fnd::Value(1), 4800},              {4, ts800(), fnd::Value(9600), 4800},
      {1, ts500(), fnd::Value(600), std::nullopt},    {1, ts500(), fnd::Value(601), 600},
      {2, ts500(), fnd::Value(4800), 600},            {0, ts500(), fnd::Value(4294967596LL), 4800},
      {0, Values::Offers{true, true, true, 300}, fnd::Value(301), 300},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.source) + ", " + Values::valueText(r.resolution));
    const Values values(scanDic(fnd::Value(r.source), r.resolution), {});
    const std::optional<Values::Problem> problem = values.check(r.offers);
    ASSERT_EQ(problem.has_value(), r.highest.has_value());
    if (!problem) continue;
    EXPECT_EQ(problem->kind, Kind::Resolution);
    EXPECT_EQ(problem->value, std::to_string(r.resolution.toInteger())) << "the value as asked, not cut to 32 bits";
    EXPECT_EQ(problem->lowest, 25);
    EXPECT_EQ(problem->highest, *r.highest);
  }
  // No resolution asked: the set-up's stays, nothing to refuse.
  EXPECT_EQ(Values(fnd::Dictionary{{"InputSource", 4}}, {}).check(ts800()), std::nullopt);
}

TEST(UILessRequestValues, ASourceTheScannerLacksComesBeforeItsResolution) {
  const Values feeder(scanDic(fnd::Value(2), fnd::Value(0)), {});
  const std::optional<Values::Problem> problem = feeder.check(ts800());
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->kind, Kind::LackingSource);
  EXPECT_EQ(problem->source, Source::Feeder) << "the feeder itself, not its second side";
  const std::optional<Values::Problem> oneSided = feeder.check(Values::Offers{true, false, true, 4800});
  ASSERT_TRUE(oneSided);
  EXPECT_EQ(oneSided->source, Source::BothSides);
}

TEST(UILessRequestValues, AValueOfAnotherKindIsNamedAsGiven) {
  const struct {
    fnd::Dictionary scan;
    fnd::Dictionary save;
    const char* key;
    const char* text;
  } rows[] = {
      {scanDic(fnd::Value("4")), {}, "InputSource", "“4”"},
      {scanDic(fnd::Value(fnd::Array{})), {}, "InputSource", "<array>"},
      {scanDic(fnd::Value(0), fnd::Value("300")), {}, "Resolution", "“300”"},
      {fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorSetting", "1"}}}}, {}, "ScanSetting ColorSetting", "“1”"},
      {{}, fnd::Dictionary{{"ColorSetting", fnd::Dictionary{}}}, "SaveInfo ColorSetting", "<dict>"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    const std::optional<Values::Problem> problem = Values(r.scan, r.save).check(ts500());
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, Kind::NotANumber);
    EXPECT_EQ(problem->key, r.key);
    EXPECT_EQ(problem->value, r.text);
  }
}

// What is no whole number is refused, quoted as written: a bool, a fraction, a real that is no
// number; a resolution past 64 bits is refused as a resolution, with the scanner's range.
TEST(UILessRequestValues, WhatIsNoWholeNumberIsRefusedAsWritten) {
  const fnd::Value large = fnd::Value::object(
      std::make_shared<fnd::PropertyList::LargeInteger>(fnd::PropertyList::LargeInteger{"18446744073709551616"}));
  const struct {
    fnd::Dictionary scan;
    Kind kind;
    const char* key;
    const char* text;
  } rows[] = {
      {scanDic(fnd::Value(true)), Kind::NotANumber, "InputSource", "<true/>"},
      {scanDic(fnd::Value(2.9)), Kind::NotANumber, "InputSource", "2.9"},
      {scanDic(fnd::Value(std::nan(""))), Kind::NotANumber, "InputSource", "nan"},
      {scanDic(fnd::Value(0), fnd::Value(true)), Kind::NotANumber, "Resolution", "<true/>"},
      {scanDic(fnd::Value(0), fnd::Value(24.9)), Kind::NotANumber, "Resolution", "24.9"},
      {scanDic(fnd::Value(0), fnd::Value(1e300)), Kind::Resolution, "", "1e+300"},
      {scanDic(fnd::Value(0), large), Kind::Resolution, "", "18446744073709551616"},
      {fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorSetting", 1.5}}}}, Kind::NotANumber,
       "ScanSetting ColorSetting", "1.5"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const std::optional<Values::Problem> problem = Values(r.scan, {}).check(ts500());
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, r.kind);
    EXPECT_EQ(problem->key, r.key);
    EXPECT_EQ(problem->value, r.text);
    if (r.kind == Kind::Resolution) {
      EXPECT_EQ(problem->highest, 4800) << "the scanner's highest";
    }
  }
  // A real holding a whole number is that number.
  const Values whole(scanDic(fnd::Value(0), fnd::Value(300.0)), {});
  EXPECT_EQ(whole.check(ts500()), std::nullopt);
  EXPECT_EQ(whole.resolution(), 300);
}

TEST(UILessRequestValues, ColourMatchingIsTakenFromEitherPlaceAndNeverFromOneAgainstTheOther) {
  const struct {
    std::optional<int> scan, save;  // the places' "ColorSetting"; none: not there
    bool disagree;
    int recorded;  // the record's colour setting
  } rows[] = {
      // Every pair of 0, 1, 2 and absent: 1 asks for matching, 2 for the scanner's own colours,
      // 0 for none, in either place; only matching against no matching disagrees.
      {std::nullopt, std::nullopt, false, 0}, {std::nullopt, 0, false, 0}, {std::nullopt, 1, false, 1},
      {std::nullopt, 2, false, 2},            {0, std::nullopt, false, 0}, {0, 0, false, 0},
      {0, 1, true, 0},                        {0, 2, false, 0},            {1, std::nullopt, false, 1},
      {1, 0, true, 1},                        {1, 1, false, 1},            {1, 2, true, 1},
      {2, std::nullopt, false, 2},            {2, 0, false, 2},            {2, 1, true, 2},
      {2, 2, false, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "scan " << r.scan.value_or(-1) << ", save " << r.save.value_or(-1));
    fnd::Dictionary scan;
    if (r.scan) scan.set("ScanSetting", fnd::Dictionary{{"ColorSetting", *r.scan}});
    fnd::Dictionary save{{"OutputPf_FilePath", "/p/wide.icc"}};
    if (r.save) save.set("ColorSetting", *r.save);
    const Values values(scan, save);
    const std::optional<Values::Problem> problem = values.check(ts500());
    EXPECT_EQ(problem.has_value(), r.disagree);
    if (problem) {
      EXPECT_EQ(problem->kind, Kind::ColourDisagrees);
    }
    ScanInfo info = recordOf(values);
    EXPECT_EQ(info.Setting.ColorSetting, r.recorded) << "what decides the pixels";
    UIM_Clear_ScanInfo(&info);
    EXPECT_EQ(values.saveAsksMatching(), r.save == 1);
    EXPECT_EQ(values.saveTarget(), r.save == 1 ? "/p/wide.icc" : "");
    EXPECT_EQ(values.saveColour(), !r.save ? Colour::Unsaid
                                   : *r.save == 1 ? Colour::Match
                                   : *r.save == 2 ? Colour::ScannersOwn
                                                  : Colour::None);
  }
}

}  // namespace
