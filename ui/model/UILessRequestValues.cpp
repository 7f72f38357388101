#include "ui/model/UILessRequestValues.h"

#include <algorithm>

namespace {

// A value that decides the scan: a number (a real is cut to its whole part), or nothing when
// the key is missing. Anything else is no number the scan can take.
struct Read {
  const fnd::Value* value = nullptr;
  bool number() const { return value && value->isNumber(); }
  bool wrongKind() const { return value && !value->isNumber(); }
};

Read readAt(const fnd::Dictionary& d, std::string_view key) { return Read{d.find(key)}; }

const fnd::Dictionary* dictionaryAt(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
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
      p.value = valueText(*r.value);
      mNotANumber = p;
    }
  };

  const Read source = readAt(scanDic, "InputSource");
  wrong("InputSource", source);
  const long long asked = source.number() ? source.value->toInteger() : 0;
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
    if (resolution.number()) {
      mResolution = resolution.value->toInteger();
      first.set("Resolution", *mResolution);
      crops.front() = fnd::Value(std::move(first));
      mScanDic.set("CropItem", std::move(crops));
    }
  }

  fnd::Dictionary setting;
  if (const fnd::Dictionary* given = dictionaryAt(scanDic, "ScanSetting")) setting = *given;
  const Read scanColour = readAt(setting, "ColorSetting");
  wrong("ScanSetting ColorSetting", scanColour);
  if (scanColour.number()) mScanColour = scanColourOf(scanColour.value->toInteger());

  // The save settings' colour setting means what the scan settings' does: 1 matching into their
  // profile, 2 the scanner's own colours, 0 none.
  const Read saveColour = readAt(saveInfo, "ColorSetting");
  wrong("SaveInfo ColorSetting", saveColour);
  if (saveColour.number()) {
    mSaveColour = scanColourOf(saveColour.value->toInteger());
    if (mSaveColour == Colour::Match) mSaveTarget = saveInfo.string("OutputPf_FilePath");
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
  if (offers.maxResolution <= 0) return feeder ? kMaxFeederResolution : 0;
  return feeder ? std::min(offers.maxResolution, kMaxFeederResolution) : offers.maxResolution;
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
  if (value.isReal() || value.isBool()) return value.toString();
  if (value.isString()) return "“" + value.toString() + "”";
  // Any other kind as the request's file writes it.
  if (value.isArray()) return "<array>";
  if (value.isDictionary()) return "<dict>";
  if (value.isData()) return "<data>";
  if (value.isDate()) return "<date>";
  return "<null>";
}
