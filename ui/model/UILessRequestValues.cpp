#include "ui/model/UILessRequestValues.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "foundation/PropertyList.h"
#include "scanrecord/ScanDic/ScanDic.h"
#include "ui/model/UIScannerInfo.h"

namespace {

// A value that decides the scan: a whole number, written as an integer of any size or as a real
// holding a whole number, or nothing when the key is missing. Anything else (a bool, a fraction,
// a real that is no number, text) is no number the scan can take.
struct Read {
  const fnd::Value* value = nullptr;
  // Past 64 bits: kept as the request wrote it.
  std::shared_ptr<fnd::PropertyList::LargeInteger> large() const {
    return value ? value->toObject<fnd::PropertyList::LargeInteger>() : nullptr;
  }
  bool fits() const {
    if (!value) return false;
    if (value->isInteger()) return true;
    if (!value->isReal()) return false;
    const double d = value->toReal();
    return std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
  }
  // A whole number past 64 bits: an integer kept as written, or a real holding one.
  bool pastSixtyFourBits() const {
    if (large()) return true;
    if (!value || !value->isReal() || fits()) return false;
    const double d = value->toReal();
    return std::isfinite(d) && d == std::trunc(d);
  }
  bool number() const { return fits() || pastSixtyFourBits(); }
  bool wrongKind() const { return value && !number(); }
  long long whole() const { return value->isInteger() ? value->toInteger() : static_cast<long long>(value->toReal()); }
  // The number as the request wrote it, for a message.
  std::string text() const { return Quirel_UILessRequestValues::valueText(*value); }
};

Read readAt(const fnd::Dictionary& d, std::string_view key) { return Read{d.find(key)}; }

const fnd::Dictionary* dictionaryAt(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

// The save settings' numbers and the types their readers hold them in: the file format and the
// JPEG quality as the save takes them (unsigned 32 bits), the colours as the scan record does.
struct SaveNumber {
  const char* key;
  long long lowest, highest;
};
constexpr SaveNumber kSaveNumbers[] = {{"SaveFileFormat", 0, UINT32_MAX},
                                       {"SaveCompression", 0, UINT32_MAX},
                                       {"ColorSetting", INT32_MIN, INT32_MAX}};

Quirel_UILessRequestValues::Problem unheld(std::string key, const fnd::Value& value, long long lowest, long long highest,
                                           bool floating) {
  Quirel_UILessRequestValues::Problem p;
  p.kind = Quirel_UILessRequestValues::Problem::Kind::Unheld;
  p.key = std::move(key);
  p.value = Quirel_UILessRequestValues::valueText(value);
  p.holdsFrom = lowest;
  p.holdsTo = highest;
  p.floating = floating;
  return p;
}

Quirel_UILessRequestValues::Colour scanColourOf(long long setting) {
  using Colour = Quirel_UILessRequestValues::Colour;
  return setting == 1 ? Colour::Match : setting == 2 ? Colour::ScannersOwn : Colour::None;
}

}  // namespace

Quirel_UILessRequestValues::Quirel_UILessRequestValues(const fnd::Dictionary& scanDic, const fnd::Dictionary& saveInfo)
    : mScanDic(scanDic) {
  const auto wrong = [this](std::string key, const Read& r) {
    if (!mNotANumber && r.wrongKind()) {
      Problem p;
      p.kind = Problem::Kind::NotANumber;
      p.key = std::move(key);
      p.value = r.text();
      mNotANumber = p;
    }
  };

  const Read source = readAt(scanDic, "InputSource");
  wrong("InputSource", source);
  // A whole number past 64 bits is none of the sources' numbers: the platen.
  const long long asked = source.fits() ? source.whole() : 0;
  mSource = asked == 1                  ? Source::Feeder
            : asked == 2                ? Source::BothSides
            : asked >= 3 && asked <= 7  ? Source::Film
                                        : Source::Platen;
  if (source.value) mScanDic.set("InputSource", mSource == Source::Platen ? 0LL : asked);

  const fnd::Value* items = scanDic.find("CropItem");
  if (items && items->isArray() && !items->toArray().empty() && items->toArray().front().isDictionary()) {
    fnd::Array crops = items->toArray();
    fnd::Dictionary first = crops.front().toDictionary();
    const Read resolution = readAt(first, "Resolution");
    wrong("Resolution", resolution);
    if (resolution.pastSixtyFourBits()) mLargeResolution = resolution.text();
    if (resolution.fits()) {
      mResolution = resolution.whole();
      first.set("Resolution", *mResolution);
      crops.front() = fnd::Value(std::move(first));
      mScanDic.set("CropItem", std::move(crops));
    }
  }

  fnd::Dictionary setting;
  if (const fnd::Dictionary* given = dictionaryAt(scanDic, "ScanSetting")) setting = *given;
  const Read scanColour = readAt(setting, "ColorSetting");
  wrong("ScanSetting ColorSetting", scanColour);
  if (scanColour.number()) mScanColour = scanColourOf(scanColour.fits() ? scanColour.whole() : 0);

  // The save settings' colour setting means what the scan settings' does: 1 matching into their
  // profile, 2 the scanner's own colours, 0 none.
  const Read saveColour = readAt(saveInfo, "ColorSetting");
  wrong("SaveInfo ColorSetting", saveColour);
  if (saveColour.number()) {
    mSaveColour = scanColourOf(saveColour.fits() ? saveColour.whole() : 0);
    if (mSaveColour == Colour::Match) mSaveTarget = saveInfo.string("OutputPf_FilePath");
  }
  // Every other number, as its reader holds it: the scan record's fields as the record's own
  // readers read them, then the save settings'.
  if (const std::optional<UIM_UnheldValue> inScan = UIM_FindUnheld_ScanInfo(&scanDic)) {
    mUnheld = unheld(inScan->key, *inScan->value, INT32_MIN, INT32_MAX, !inScan->integerField);
  } else {
    for (const SaveNumber& n : kSaveNumbers) {
      const fnd::Value* value = saveInfo.find(n.key);
      if (value && !UIM_HoldsWholeNumber(*value, n.lowest, n.highest)) {
        mUnheld = unheld(std::string("SaveInfo ") + n.key, *value, n.lowest, n.highest, false);
        break;
      }
    }
  }

  // The scan decides the pixels: matching or the scanner's own colours asked for in the save
  // settings alone, the scan settings carry the request.
  if (mScanColour == Colour::Unsaid && (mSaveColour == Colour::Match || mSaveColour == Colour::ScannersOwn)) {
    setting.set("ColorSetting", mSaveColour == Colour::Match ? 1 : 2);
    mScanDic.set("ScanSetting", std::move(setting));
  }
}

int Quirel_UILessRequestValues::highestResolution(Source source, const Offers& offers) {
  const bool feeder = source == Source::Feeder || source == Source::BothSides;
  return Quirel_UIScannerInfo::highestResolution(feeder ? kMaxFeederResolution : 0, offers.maxResolution);
}

std::optional<Quirel_UILessRequestValues::Problem> Quirel_UILessRequestValues::check(const Offers& offers) const {
  if (mNotANumber) return mNotANumber;

  const bool lacking = ((mSource == Source::Feeder || mSource == Source::BothSides) && !offers.feeder) ||
                       (mSource == Source::BothSides && !offers.bothSides) ||
                       (mSource == Source::Film && !offers.film);
  if (lacking) {
    Problem p;
    p.kind = Problem::Kind::LackingSource;
    // A scanner without a feeder lacks the feeder itself, not only its second side.
    p.source = mSource == Source::BothSides && !offers.feeder ? Source::Feeder : mSource;
    return p;
  }

  if (mLargeResolution) {
    // A whole number past 64 bits, far past any scanner's resolution.
    Problem p;
    p.kind = Problem::Kind::Resolution;
    p.value = *mLargeResolution;
    p.source = mSource;
    p.lowest = kMinResolution;
    p.highest = highestResolution(mSource, offers);
    return p;
  }
  if (mResolution) {
    const int highest = highestResolution(mSource, offers);
    if (*mResolution < kMinResolution || (highest > 0 && *mResolution > highest)) {
      Problem p;
      p.kind = Problem::Kind::Resolution;
      p.value = std::to_string(*mResolution);
      p.source = mSource;
      p.lowest = kMinResolution;
      p.highest = highest;
      return p;
    }
  }

  if (mUnheld) return mUnheld;

  // One place asks for matching and the other for none, or for the scanner's own colours:
  // neither is taken over the other.
  const bool said = mScanColour != Colour::Unsaid && mSaveColour != Colour::Unsaid;
  const bool disagree = said && (mScanColour == Colour::Match) != (mSaveColour == Colour::Match);
  if (disagree) {
    Problem p;
    p.kind = Problem::Kind::ColourDisagrees;
    p.scanColour = mScanColour;
    p.saveColour = mSaveColour;
    p.saveTarget = mSaveTarget;
    return p;
  }
  return std::nullopt;
}

std::string Quirel_UILessRequestValues::valueText(const fnd::Value& value) {
  if (value.isInteger()) return std::to_string(value.toInteger());
  if (const auto large = value.toObject<fnd::PropertyList::LargeInteger>()) return large->text;
  if (value.isReal()) {
    const double d = value.toReal();
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    // The shortest text that reads back to the same number, as a property list writes it.
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, d);
    return ec == std::errc() ? std::string(text, end) : std::string();
  }
  if (value.isBool()) return value.toBool() ? "<true/>" : "<false/>";
  if (value.isString()) return "“" + value.toString() + "”";
  // Any other kind as the request's file writes it.
  if (value.isArray()) return "<array>";
  if (value.isDictionary()) return "<dict>";
  if (value.isData()) return "<data>";
  if (value.isDate()) return "<date>";
  return "<null>";
}

std::optional<Quirel_UILessRequestValues::Problem> Quirel_UILessRequestValues::unheldAtTop(const fnd::Dictionary& request) {
  for (const auto& [key, value] : request) {
    // Only numbers: text at the top is read as text (a device's name), never as a number.
    const bool number = value.isInteger() || value.isReal() || value.toObject<fnd::PropertyList::LargeInteger>();
    if (number && !UIM_HoldsWholeNumber(value, INT32_MIN, INT32_MAX)) return unheld(key, value, INT32_MIN, INT32_MAX, false);
  }
  return std::nullopt;
}
