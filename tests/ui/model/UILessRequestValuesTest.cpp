// The values of a request without the main window, read once: the source by "InputSource" in
// 64 bits for every reader, the resolution checked against what the scanner offers for the
// source, values of another kind than a number, and colour matching from both of its places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A request's value as a person writes it in the file: `element` read as the program reads its
// request, numbers past 64 bits (and from 2^63 up) kept as written.
fnd::Value written(const std::string& element) {
  const fnd::PropertyList::Result read = fnd::PropertyList::read(
      "<plist version=\"1.0\"><dict><key>v</key>" + element + "</dict></plist>", fnd::PropertyList::Integers::KeepLarge);
  EXPECT_TRUE(read.ok()) << read.error;
  return read.ok() ? read.value->toDictionary()["v"] : fnd::Value();
}

// Either "ColorSetting" past the 32 bits the scan record holds it in, against the other place at
// 0, 1 and 2: refused, quoted as written, never cut to its low bits (4294967297 to 1, matching)
// nor read as a negative number or 0.
TEST(UILessRequestValues, AColourSettingPastThirtyTwoBitsIsRefusedAsWritten) {
  const std::string past[] = {"4294967297", "-4294967295", "9223372036854775808", "18446744073709551615",
                              "18446744073709551617"};
  for (const std::string& text : past) {
    for (const int other : {0, 1, 2}) {
      for (const bool inScan : {true, false}) {
        SCOPED_TRACE(text + (inScan ? " in the scan settings" : " in the save settings") + ", the other " +
                     std::to_string(other));
        const fnd::Value value = written("<integer>" + text + "</integer>");
        const fnd::Value scanSetting = inScan ? value : fnd::Value(other);
        const fnd::Value saveSetting = inScan ? fnd::Value(other) : value;
        const fnd::Dictionary scan{{"ScanSetting", fnd::Dictionary{{"ColorSetting", scanSetting}}}};
        const fnd::Dictionary save{{"ColorSetting", saveSetting}, {"OutputPf_FilePath", "/p/wide.icc"}};
        const std::optional<Values::Problem> problem = Values(scan, save).check(ts500());
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->kind, Kind::Unheld);
        EXPECT_EQ(problem->key, inScan ? "ScanSetting ColorSetting" : "SaveInfo ColorSetting");
        EXPECT_EQ(problem->value, text);
      }
    }
  }
}

// `leaf` at `path` of a scan dictionary; "2" in the path is the second frame of the list before
// it, the first frame plain.
fnd::Value placedAt(const std::vector<std::string>& path, std::size_t from, const fnd::Value& leaf) {
  if (from == path.size()) return leaf;
  if (from + 1 < path.size() && path[from + 1] == "2")
    return fnd::Dictionary{
        {path[from], fnd::Array{fnd::Dictionary{{"Resolution", 300}}, placedAt(path, from + 2, leaf)}}};
  return fnd::Dictionary{{path[from], placedAt(path, from + 1, leaf)}};
}

// Every number the scan record reads, as the record writes its keys (with their kinds), at the top
// of the scan settings, in their "ScanSetting" and in a frame: past its field's 32 bits (an
// integer, a real, text) or past 64 bits, refused with its place and as written; a floating field
// holds what fits 64 bits. The source reads any whole number as the platen and the first frame's
// resolution is judged against the scanner: neither is among them.
TEST(UILessRequestValues, EveryNumberTheScanRecordReadsIsHeldAsWrittenOrRefused) {
  CropSetting crop;
  std::memset(&crop, 0, sizeof crop);
  ScanInfo record;
  std::memset(&record, 0, sizeof record);
  char temporary[] = "/tmp";
  record.Setting.temporaryPath = temporary;
  record.crop_num = 2;
  record.CropItem[0] = &crop;
  record.CropItem[1] = &crop;
  const std::optional<fnd::Dictionary> full = UIM_CreateDictionary_ScanInfo(&record);
  ASSERT_TRUE(full);

  struct Field {
    std::vector<std::string> path;  // the entries down to the key; "1" a frame's index
    bool floating;
  };
  std::vector<Field> fields;
  const auto collect = [&](const auto& self, const fnd::Dictionary& d, std::vector<std::string> path) -> void {
    for (const auto& [key, value] : d) {
      std::vector<std::string> at = path;
      at.push_back(key);
      if (value.isDictionary()) {
        self(self, value.toDictionary(), at);
      } else if (value.isArray()) {
        // The second frame: the first one's resolution is judged against the scanner.
        self(self, value.toArray().at(1).toDictionary(), {key, "2"});
      } else if (value.isInteger() || value.isReal()) {
        // The record writes a frame's mirroring as a real but reads it as an integer.
        fields.push_back({at, value.isReal() && key != "Mirror"});
      }
    }
  };
  collect(collect, *full, {});
  ASSERT_GT(fields.size(), 60u);

  const struct {
    std::string element;
    std::string text;
    bool floatingHolds;
  } values[] = {{"<integer>4294967296</integer>", "4294967296", true},
                {"<integer>-2147483649</integer>", "-2147483649", true},
                {"<real>3e9</real>", "3e+09", true},
                {"<string>99999999999</string>", "“99999999999”", true},
                {"<integer>9223372036854775808</integer>", "9223372036854775808", false},
                {"<integer>99999999999999999999</integer>", "99999999999999999999", false}};
  for (const Field& field : fields) {
    if (field.path == std::vector<std::string>{"InputSource"}) continue;
    std::string key;
    for (const std::string& entry : field.path) key += (key.empty() ? "" : " ") + entry;
    // The colours decide the scan: text there is no number at all.
    const bool decides = key == "ScanSetting ColorSetting";
    for (const auto& v : values) {
      SCOPED_TRACE(key + " = " + v.element);
      const fnd::Dictionary scan = placedAt(field.path, 0, written(v.element)).toDictionary();
      const std::optional<Values::Problem> problem = Values(scan, {}).check(ts500());
      if (field.floating && v.floatingHolds) {
        EXPECT_EQ(problem, std::nullopt);
        continue;
      }
      ASSERT_TRUE(problem);
      const bool text = v.element.rfind("<string>", 0) == 0;
      EXPECT_EQ(problem->kind, decides && text ? Kind::NotANumber : Kind::Unheld);
      EXPECT_EQ(problem->key, key);
      EXPECT_EQ(problem->value, v.text);
      EXPECT_EQ(problem->floating, field.floating);
    }
  }
}

// The save settings' format and JPEG quality, as the save holds them (unsigned 32 bits): past them
// or past 64 bits refused as written, never read as 0 or cut; what fits is taken.
TEST(UILessRequestValues, TheSaveSettingsNumbersAreHeldAsWrittenOrRefused) {
  for (const char* key : {"SaveFileFormat", "SaveCompression"}) {
    const struct {
      std::string element;
      std::string text;  // empty: held
    } rows[] = {{"<integer>2</integer>", ""},
                {"<integer>4294967295</integer>", ""},
                {"<integer>4294967296</integer>", "4294967296"},
                {"<integer>-1</integer>", "-1"},
                {"<real>5e9</real>", "5e+09"},
                {"<integer>18446744073709551615</integer>", "18446744073709551615"},
                {"<integer>99999999999999999999</integer>", "99999999999999999999"}};
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(key) + " = " + r.element);
      const std::optional<Values::Problem> problem =
          Values(scanDic(fnd::Value(0)), fnd::Dictionary{{key, written(r.element)}}).check(ts500());
      if (r.text.empty()) {
        EXPECT_EQ(problem, std::nullopt);
        continue;
      }
      ASSERT_TRUE(problem);
      EXPECT_EQ(problem->kind, Kind::Unheld);
      EXPECT_EQ(problem->key, std::string("SaveInfo ") + key);
      EXPECT_EQ(problem->value, r.text);
      EXPECT_EQ(problem->holdsFrom, 0);
      EXPECT_EQ(problem->holdsTo, 4294967295LL);
    }
  }
}

// The numbers at the top of a request (the dialogs' switches, the application's limits) are held
// in 32 bits or refused as written; text there is no number.
TEST(UILessRequestValues, ANumberAtTheTopOfARequestIsHeldOrRefusedAsWritten) {
  const struct {
    const char* key;
    std::string element;
    std::string text;  // empty: held
  } rows[] = {{"UILessMode", "<integer>1</integer>", ""},
              {"MaxScanPixelWidth", "<integer>2147483647</integer>", ""},
              {"DeviceNameTitle", "<string>99999999999</string>", ""},
              {"MaxScanPixelWidth", "<integer>4294967297</integer>", "4294967297"},
              {"UILessMode", "<integer>18446744073709551617</integer>", "18446744073709551617"},
              {"ImageDataFormat", "<integer>9223372036854775808</integer>", "9223372036854775808"},
              {"LargeImageScan", "<real>1e10</real>", "1e+10"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.key) + " = " + r.element);
    const fnd::Dictionary request{{r.key, written(r.element)}, {"ScanDic", fnd::Dictionary{}}};
    const std::optional<Values::Problem> problem = Values::unheldAtTop(request);
    if (r.text.empty()) {
      EXPECT_EQ(problem, std::nullopt);
      continue;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->key, r.key);
    EXPECT_EQ(problem->value, r.text);
  }
}

}  // namespace
