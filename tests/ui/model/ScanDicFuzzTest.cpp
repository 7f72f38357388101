// Feeds the readers dictionaries with values of the wrong kind, missing keys, odd numbers and
// oversized arrays. The readers must never crash, read out of bounds or leak (the sanitizer run
// checks the last two), and what they make must obey the record's rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ScanRecordSupport.h"
#include "scanrecord/ScanDic/ScanDic.h"

using namespace scanrecord;

namespace {

const char* const kScanInfoKeys[] = {"OnePass",     "Rotation",     "INVERT_ADF",     "TargetCrop",
                                     "InputSource", "BitDepth",     "CopyGamma",      "Calibration",
                                     "SilentMode",  "FilmDetectArea", "HighQuality",  "IMAGEDOCUMENTTYPE",
                                     "PULLPUSH",    "ORDERREJECTION", "HIGHSPEED",    "INPUTDOCUMENTSIZE",
                                     "ICAOverView", "FAInputSourceADF", "RefSumMode", "ALMViewScannedImages",
                                     "ADFPrefetch"};
const char* const kSettingKeys[] = {"NeedScan",     "MonitorGamma", "ImageSource", "Threshold",
                                    "ColorMode",    "ColorSetting", "WindowWidth", "WindowHeight",
                                    "UiLess",       "NoCloseUI",    "TemporaryPath"};
// Also the pool of names for random nested dictionaries, so that misplaced values still sit under
// keys a reader looks for.
const char* const kCropKeys[] = {"AutoTone",        "UnsharpMask",    "Descreen",      "ReduceDust",
                                 "FadingCorrect",   "GrainCorrect",   "BacklightCorrect", "UserGamma",
                                 "Threshold",       "Resolution",     "RangeMode",     "SetDataRetain",
                                 "UseDataRetain",   "Scale",          "Rotation",      "CuBS",
                                 "IRScan",          "SIRScan",        "HSLCyanRed",    "HSLMagentaGreen",
                                 "HSLYellowBlue",   "HSLSaturation",  "meRatio",       "Mirror",
                                 "DATA_WIDTH",      "DATA_HEIGHT",    "DATA_P",        "DATA_H",
                                 "IMAGEDOCUMENTTYPE", "UISettingDocument", "COMPRESSION", "AUTOFINE",
                                 "AUTOFINEPHOTO",   "AUTOFINEDOCUMENT", "FREESIZE",    "ALMBasicDestination"};
const char* const kRectKeys[] = {"X", "Y", "width", "height"};

// Builds random dictionaries from a seed. All choices draw on one generator, so changing the order
// or number of draws changes what every later step of that seed produces.
class Fuzzer {
 public:
  explicit Fuzzer(unsigned seed) : rng_(seed) {}

  // Gives 0 to n - 1; n must be at least 1, since an empty range is not allowed for the
  // distribution.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return below(100) < percent; }

  // Any value at all, nested to a small depth.
  fnd::Value anyValue(int depth = 0) {
    // From depth 2 on only the first eleven cases, all plain values, can be drawn. Arrays and
    // dictionaries therefore appear at depths 0 and 1 only, which bounds the recursion.
    switch (below(depth > 1 ? 11 : 13)) {
      case 0: return fnd::Value();
      case 1: return fnd::Value(chance(50));
      case 2: return fnd::Value(anyInteger());
      case 3: return fnd::Value(anyReal());
      case 4: return fnd::Value(std::string(static_cast<std::size_t>(below(40)), 'a' + below(26)));
      // Leading blanks, a sign, a digit and trailing letters: text that a lenient number
      // conversion reads as -7.
      case 5: return fnd::Value("  -7xyz");
      case 6: return fnd::Value(fnd::Data(static_cast<std::size_t>(below(80)), 0x11));
      case 7: return fnd::Value(fnd::Date{1e9});
      // An invented address, a multiple of 8 below 8 MiB. It must only be carried as a value;
      // following it would crash.
      case 8: return fnd::Value::pointer(reinterpret_cast<void*>(static_cast<std::uintptr_t>(below(1 << 20) * 8)));
      case 9: return fnd::Value(fnd::Rect());
      case 10: return fnd::Value(5);  // a familiar number in an unfamiliar place
      case 11: {
        fnd::Array a;
        for (int i = below(5); i > 0; --i) a.push_back(anyValue(depth + 1));
        return a;
      }
      default: {
        fnd::Dictionary d;
        // Keys may repeat, in which case a later value replaces the earlier one and the dictionary
        // ends up smaller.
        for (int i = below(5); i > 0; --i) d.set(kCropKeys[below(std::size(kCropKeys))], anyValue(depth + 1));
        return d;
      }
    }
  }

  long long anyInteger() {
    // Chosen for edges: 61 and 62 lie at and just past the crop limit, and values beyond int show
    // what narrowing does, as 1LL << 32 has 32 zero low bits.
    static const long long special[] = {0,  1,  -1, 2, 3, 4, 5, 6, 7, 61, 62, 100, 4096,
                                        std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                                        std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min(),
                                        1LL << 32};
    // The generator yields 0 to 2^32 - 1; subtracting 2^31 shifts that to the full range of a
    // signed 32-bit number.
    return chance(70) ? special[below(std::size(special))] : static_cast<long long>(rng_()) - (1LL << 31);
  }

  double anyReal() {
    // NaN, the infinity and 1e300 have no integer equivalent, so a reader has to deal with them
    // before converting.
    static const double special[] = {0.0, -0.0, 1.0, 0.5, -3.25, 1e300, -1e300,
                                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    return special[below(std::size(special))];
  }

  // A plausible value for a key most of the time, anything else the rest; sometimes no key.
  void fill(fnd::Dictionary& d, const char* key, bool isReal = false) {
    // One roll in ten leaves the key out, six give a number of the expected kind and three give
    // any value.
    int roll = below(10);
    if (roll == 0) return;  // missing
    if (roll < 7) {
      d.set(key, isReal ? fnd::Value(anyReal()) : fnd::Value(anyInteger()));
    } else {
      d.set(key, anyValue());
    }
  }

  fnd::Value rect() {
    if (chance(15)) return anyValue();
    fnd::Dictionary d;
    for (const char* k : kRectKeys) fill(d, k, true);
    return d;
  }

  fnd::Value crop() {
    if (chance(10)) return anyValue();
    fnd::Dictionary d;
    for (const char* k : kCropKeys) fill(d, k);
    if (!chance(10)) d.set("ScanRect", rect());
    if (!chance(30)) d.set("AGRect", rect());
    if (chance(50)) d.set("TRIMRECT", rect());
    if (!chance(10)) {
      fnd::Dictionary shape;
      fill(shape, "Format");
      if (!chance(10)) {
        // Lengths run from 0 to 69 bytes, so the shape data is often shorter than a reader may
        // expect.
        shape.set("Shape", chance(80) ? fnd::Value(fnd::Data(static_cast<std::size_t>(below(70)), 0x7E)) : anyValue());
      }
      d.set("CropShape", chance(90) ? fnd::Value(shape) : anyValue());
    }
    return d;
  }

  fnd::Dictionary scanInfo() {
    fnd::Dictionary d;
    for (const char* k : kScanInfoKeys) fill(d, k);
    if (!chance(10)) {
      fnd::Dictionary s;
      for (const char* k : kSettingKeys) fill(s, k, std::string(k) == "MonitorGamma");
      // Overwrites the random value from the loop above. Without a text path the record cannot be
      // written back, and too few seeds would reach the round trip.
      if (chance(60)) s.set("TemporaryPath", std::string("/tmp/fuzz"));
      // Profile paths are kept only when ColorSetting is 1, so that value is forced often enough
      // to exercise them.
      if (chance(50)) s.set("ColorSetting", 1);
      s.set("ScanRect", rect());
      if (chance(70)) {
        fnd::Dictionary p;
        fill(p, "Monitor");
        if (chance(70)) p.set("SourcePath", chance(80) ? fnd::Value("/in.icc") : anyValue());
        if (chance(70)) p.set("TargetPath", chance(80) ? fnd::Value("/out.icc") : anyValue());
        s.set("Profile2", chance(90) ? fnd::Value(p) : anyValue());
      }
      d.set("ScanSetting", chance(90) ? fnd::Value(s) : anyValue());
    }
    int roll = below(10);
    if (roll < 7) {
      // Usually 0 to 7 crops, otherwise 55 to 134, a range that straddles the limit of 61.
      int count = chance(80) ? below(8) : 55 + below(80);  // now and then more than the table holds
      fnd::Array crops;
      for (int i = 0; i < count; ++i) crops.push_back(crop());
      d.set("CropItem", std::move(crops));
    } else if (roll < 9) {
      d.set("CropItem", anyValue());
    }
    return d;
  }

 private:
  std::mt19937 rng_;
};

// States what must hold for a freshly read record, whatever the dictionary contained. It returns
// void because the ASSERT macros require that, and a failed one leaves only this function.
void expectRecordRules(const fnd::Dictionary& d, const ScanInfo& r) {
  const std::size_t listed = d.get("CropItem").isArray() ? d.array("CropItem").size() : 0;
  // The count is capped, not rejected: 80 listed crops give crop_num 61. A CropItem that is not an
  // array counts as none.
  ASSERT_EQ(r.crop_num, static_cast<int>(std::min<std::size_t>(listed, 61)));
  // Slots below crop_num are filled and the rest are null, with no gaps, even if a listed crop was
  // not a dictionary.
  for (int i = 0; i < kScanInfoMaxCrops; ++i) ASSERT_EQ(r.CropItem[i] != nullptr, i < r.crop_num) << "slot " << i;
  EXPECT_NE(r.InputSource, 5);
  EXPECT_NE(r.InputSource, 6);
  EXPECT_NE(r.FAInputSourceADF, 0);
  const fnd::Value& path = d.get("ScanSetting").toDictionary().get("TemporaryPath");
  EXPECT_EQ(r.Setting.temporaryPath != nullptr, d.get("ScanSetting").isDictionary() && path.isString());
  if (r.Setting.ColorSetting != 1) {
    EXPECT_EQ(r.Setting.ColorSync.SourceProfile, nullptr);
    EXPECT_EQ(r.Setting.ColorSync.TargetProfile, nullptr);
  }
  for (int i = 0; i < r.crop_num; ++i) {
    const CropSetting& c = *r.CropItem[i];
    EXPECT_NE(c.meRatio, 0);
    // A crop may have rotation 0 only if the record's own rotation is 0 as well.
    if (r.Rotation != 0) {
      EXPECT_NE(c.Rotation, 0);
    }
    EXPECT_EQ(c.reserved304, 0);
    for (std::uint8_t b : c.reserved316) EXPECT_EQ(b, 0);
  }
  // These fields stay 0 whatever was read; even a TargetCrop key in the dictionary leaves
  // targetCrop at 0.
  EXPECT_EQ(r.targetCrop + r.ActionMode + r.error_number + r.BAF + r.ALMFilmDetectType1P1, 0);
}

}  // namespace

// Reads a random dictionary, checks the rules, then writes and rereads the record twice to see
// that the form settles. The seed in the trace identifies the input that failed.
TEST(ScanDicFuzz, ReaderSurvivesMalformedDictionaries) {
  constexpr unsigned kRounds = 1200;
  for (unsigned seed = 1; seed <= kRounds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Fuzzer fuzz(seed);
    const fnd::Dictionary d = fuzz.scanInfo();

    // malloc leaves the memory unset, so a field the reader forgets to initialise holds garbage
    // and can break the rules below.
    RecordPtr first(static_cast<ScanInfo*>(std::malloc(sizeof(ScanInfo))));
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(&d, first.get()), 0);
    expectRecordRules(d, *first);
    UIM_Check_ScanInfo(first.get());

    // What was read can be written; from then on the form is stable.
    std::optional<fnd::Dictionary> written = UIM_CreateDictionary_ScanInfoDT(first.get(), 1, 1);
    // A record without a temporary path yields no dictionary, so such seeds end here.
    ASSERT_EQ(written.has_value(), first->Setting.temporaryPath != nullptr);
    if (!written) continue;
    RecordPtr second(static_cast<ScanInfo*>(std::malloc(sizeof(ScanInfo))));
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(&*written, second.get()), 0);
    std::optional<fnd::Dictionary> again = UIM_CreateDictionary_ScanInfoDT(second.get(), 1, 1);
    ASSERT_TRUE(again);
    RecordPtr third(static_cast<ScanInfo*>(std::malloc(sizeof(ScanInfo))));
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(&*again, third.get()), 0);
    // The second and third records are compared, not the first, because the first write may still
    // normalise odd values.
    expectSameRecord(*second, *third);
    if (HasFatalFailure() || HasNonfatalFailure()) return;  // one seed's report is enough
  }
}

// Calls each part reader directly with one flat dictionary that mixes the keys of several parts,
// so each also meets keys meant for another.
TEST(ScanDicFuzz, PartReadersSurviveMalformedDictionaries) {
  auto gamma = std::make_unique<UserGamma>();
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Fuzzer fuzz(seed);
    fnd::Dictionary d;
    for (const char* k : {"Size", "UserGammaNumber", "Red", "Green", "Blue", "Format", "Shape", "Monitor",
                          "SourcePath", "TargetPath"}) {
      if (fuzz.chance(70)) d.set(k, fuzz.anyValue());
    }
    // Exactly one channel's size or one byte more, to test both sides of the length check.
    if (fuzz.chance(30)) d.set("Green", fnd::Data(kUserGammaChannelBytes + (fuzz.chance(50) ? 0 : 1), 9));

    UIM_GetDictionary_UserGamma(&d, gamma.get());
    CropShape shape;
    EXPECT_EQ(UIM_GetDictionary_CropShape(&d, &shape), 0);
    ColorSyncSetting cs;
    EXPECT_EQ(UIM_GetDictionary_ColorSyncSetting(&d, &cs), 0);
    // The reader hands over these strings, so the caller frees them; free accepts null when no
    // path was read.
    std::free(cs.SourceProfile);
    std::free(cs.TargetProfile);
    CropSetting crop;
    fnd::Value c = fuzz.crop();
    if (c.isDictionary()) {
      EXPECT_EQ(UIM_GetDictionary_CropSetting(&c.toDictionary(), &crop), 0);
    }
    ScanSetting setting;
    // The dictionary holds none of the names in kSettingKeys, so this reader runs with all of them
    // missing and must still return 0.
    EXPECT_EQ(UIM_GetDictionary_ScanSetting(&d, &setting), 0);
    UIM_Clear_ScanSetting(&setting);
  }
}
