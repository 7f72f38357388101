// Page sizes, output sizes and their menus, and the conversions between displayed and plain
// rectangles.

#include <charconv>
#include <cmath>
#include <cstdio>

#include "ui/base/PVLocalizedString.h"
#include "ui/model/CropInfo.h"
#include "ui/model/OutputSizeFile.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/base/BaseScanMode.h"

namespace {

// Looks up paper and print sizes by index, converts crop rectangles between the turned or mirrored
// view and the plain one, and builds the lists behind the output-size menus. The size tables are
// filled from a parameter dictionary and have to be loaded before the menu lists, because each
// default menu entry copies its measures from them when it is made. The three lists (print,
// display, OCR) are optional members, built at the first lookup that finds one missing. Lookups by
// index answer zero for a bad index instead of failing, so callers must be ready for a size of 0 x
// 0.
constexpr std::array<double, 6> sZoomRate{1.0, 1.5, 2.0, 3.0, 4.0, 0.0};
constexpr std::array<double, 4> sRotationRate{0, 90, 180, 270};

// Index 33 falls between the ranges on purpose of the test: 32 is handled by the callers as the
// ADF area, and 33 takes its size from the table like ordinary paper.
bool isFilmHolderPaperIndex(int index) { return (index >= 21 && index <= 31) || index == 34; }

// The first of the keys present, as a number; 0 when none is.
double sizeKeyNumber(const fnd::Dictionary& d, std::initializer_list<const char*> keys) {
  // The first key present wins even when its value is 0; later spellings are tried only when the
  // earlier ones are absent.
  for (const char* key : keys) {
    if (const fnd::Value* v = d.find(key)) return v->toReal();
  }
  return 0;
}

// Adds one unit in the last place to a string of decimal digits ("0.29" -> "0.30", "9.9" -> "10.0").
std::string incrementDecimalText(std::string text) {
  // A 9 becomes 0 and carries to the digit on its left, stepping over the point: "1.99" goes to
  // "1.90", "1.00" and then "2.00".
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return text;
    }
    text[i] = '0';
  }
  // Reached only when no digit could take the carry, so each is now 0 and a new leading 1 is
  // needed.
  return "1" + text;
}

}  // namespace

// ---- tables ---------------------------------------------------------------------------------

SSizeDouble Quirel_BaseScanMode::getPaperSizeWH_Pixel96(int entry) {
  // Entry 0, the film holders and the ADF use areas already held in pixels; only the remaining
  // entries go through the millimetre table.
  if (entry == 0) return mPlatenRect_Pixel96.size;
  if (isFilmHolderPaperIndex(entry)) return mFilmPlatenRect_Pixel96.size;
  if (entry == 32) return mADFPlatenRect_Pixel96.size;
  const SSizeDouble mm = getPaperSizeWH(entry);
  // Millimetres / 10 are centimetres, and / 2.54 inches. With mPlatenResolution at 96, a width of
  // 210 mm gives 21 * 96 / 2.54, about 793.7 pixels.
  return {mm.width / 10 * mPlatenResolution / 2.54, mm.height / 10 * mPlatenResolution / 2.54};
}

SPointDouble Quirel_BaseScanMode::getPaperSizePoint_Pixel96(int entry) {
  // Film and ADF areas can start away from the corner, so their origin must go with the size that
  // getPaperSizeWH_Pixel96 returns for the same entry.
  if (isFilmHolderPaperIndex(entry)) return mFilmPlatenRect_Pixel96.origin;
  if (entry == 32) return mADFPlatenRect_Pixel96.origin;
  return {0, 0};
}

SSizeDouble Quirel_BaseScanMode::getPaperSizeWH(int index) const {
  if (index < 0 || index >= kPaperSizeCount) return {0, 0};
  return mPaperSizeTable[static_cast<std::size_t>(index)];
}

SSizeDouble Quirel_BaseScanMode::getDefaultOutputSizeWH(int index) const {
  if (index < 0 || index >= kOutputSizeCount) return {0, 0};
  return mDefaultOutputSizeTable[static_cast<std::size_t>(index)];
}

double Quirel_BaseScanMode::getSZoomRate(int index) {
  // The last table entry is 0 as well, so a caller cannot tell index 5 from an index out of range.
  if (index < 0 || index >= static_cast<int>(sZoomRate.size())) return 0;
  return sZoomRate[static_cast<std::size_t>(index)];
}

double Quirel_BaseScanMode::getSRotationRate(int index) {
  if (index < 0 || index >= static_cast<int>(sRotationRate.size())) return 0;
  return sRotationRate[static_cast<std::size_t>(index)];
}

void Quirel_BaseScanMode::loadPaperSizeTableFromXmlFile(const fnd::Dictionary* parameters) {
  if (!parameters) return;
  const fnd::Array& sizes = parameters->array("PaperSizeWH");
  // Entries past the table's end have no paper index to replace.
  const std::size_t count = std::min(sizes.size(), mPaperSizeTable.size());
  for (std::size_t i = 0; i < count; ++i) {
    // A row that is not a dictionary overwrites its entry with 0 x 0, while table entries beyond
    // the end of the list keep their earlier values.
    mPaperSizeTable[i] = dictionaryToSize(sizes[i].isDictionary() ? &sizes[i].toDictionary() : nullptr);
  }
}

void Quirel_BaseScanMode::loadDefaultOutputSizeTableFromXmlFile(const fnd::Dictionary* parameters) {
  if (!parameters) return;
  const fnd::Array& sizes = parameters->array("OutputSizeWH");
  // Without scanner info the sizes are taken as they stand, so mScannerInfo has to be set before
  // this table is loaded.
  const bool millimetres = mScannerInfo && mScannerInfo->isVer1500Later();
  const std::size_t count = std::min(sizes.size(), mDefaultOutputSizeTable.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Only entries 0 to 15 are scaled below; later ones stay as read. 102 x 152 becomes 10.2 x
    // 15.2, the centimetres that the print menu expects for its unit 1.
    SSizeDouble size = dictionaryToSize(sizes[i].isDictionary() ? &sizes[i].toDictionary() : nullptr);
    // Newer parameter files give the print sizes in millimetres.
    if (millimetres && i <= 15) size = {size.width / 10, size.height / 10};
    mDefaultOutputSizeTable[i] = size;
  }
}

SSizeDouble Quirel_BaseScanMode::dictionaryToSize(const fnd::Dictionary* d) {
  if (!d) return {0, 0};
  return {sizeKeyNumber(*d, {"W", "w", "Width"}), sizeKeyNumber(*d, {"H", "h", "Height"})};
}

SRectDouble Quirel_BaseScanMode::dictionaryToRect(const fnd::Dictionary* d) {
  if (!d) return {{0, 0}, {0, 0}};
  // Unlike dictionaryToSize, lower-case "w" and "h" are not accepted here; a rectangle that has
  // only those gets a size of 0.
  return {{sizeKeyNumber(*d, {"X", "x"}), sizeKeyNumber(*d, {"Y", "y"})},
          {sizeKeyNumber(*d, {"W", "Width"}), sizeKeyNumber(*d, {"H", "Height"})}};
}

// ---- sizes and units ------------------------------------------------------------------------

SSizeDouble Quirel_BaseScanMode::calcSizeInSize(double a, double b, double c, double e) {
  // A side of zero has no size of that aspect (and would divide by zero).
  if (a <= 0 || b <= 0 || c <= 0 || e <= 0) return {0, 0};
  // Fits the aspect a : b inside a box of c x e. The full width is tried first: 100 x 150 in 200 x
  // 200 would be 300 high, so the height is held at 200 and the width becomes 133.3.
  const double height = c * b / a;
  if (height > e) return {e * a / b, e};
  return {c, height};
}

SSizeDouble Quirel_BaseScanMode::calcSizeOutSize(double a, double b, double c, double e) {
  if (a <= 0 || b <= 0 || c <= 0 || e <= 0) return {0, 0};
  // The counterpart of calcSizeInSize: the result covers the box instead of fitting in it. 150 x
  // 100 over 200 x 200 would be only 133.3 high at full width, so it grows to 300 x 200.
  const double height = c * b / a;
  if (height < e) return {e * a / b, e};
  return {c, height};
}

SPointDouble Quirel_BaseScanMode::calcNonConvertedPoint(SPointDouble p, SSizeDouble size, bool mirror, int rotation) {
  double x = p.x;
  const double y = p.y;
  // The mirror is undone before the rotation, the reverse of setConvertedRect, which turns first
  // and mirrors last. Swapping the two gives a wrong point for quarter turns.
  if (mirror) x = size.width - x;
  switch (rotation) {
    // size is that of the turned view. In a view of 200 x 100 the point (30, 10) goes to (10,
    // 170), inside a plain area of 100 x 200.
    case 1: return {y, size.width - x};
    case 2: return {size.width - x, size.height - y};
    case 3: return {size.height - y, x};
    default: return {x, y};
  }
}

SRectDouble Quirel_BaseScanMode::calcNonConvertedRect(SRectDouble r, SSizeDouble size, bool mirror, int rotation) {
  double x = r.origin.x;
  const double y = r.origin.y;
  const double w = r.size.width;
  const double h = r.size.height;
  // The left edge after mirroring is the old right edge, so the width is subtracted too; right,
  // below, must be computed from this new x.
  if (mirror) x = size.width - (x + w);
  const double right = size.width - (x + w);
  const double bottom = size.height - (y + h);
  switch (rotation) {
    // The new origin is the corner that ends up at the top left, hence the far edge. In a view of
    // 200 x 100, a 50 x 20 rectangle at (30, 10) becomes 20 x 50 at (10, 120).
    case 1: return {{y, right}, {h, w}};
    case 2: return {{right, bottom}, {w, h}};
    case 3: return {{bottom, x}, {h, w}};
    default: return {{x, y}, {w, h}};
  }
}

void Quirel_BaseScanMode::setNonConvertedRect(Quirel_CropInfo& crop) {
  const bool mirror = crop.getMirror();
  const int rotation = crop.getRotation();
  const SSizeDouble p = crop.getPreviewSize_Pixel96();
  const double visibleWidth = crop.getVisiblePreviewSize_Pixel96().width;
  const SRectDouble in = crop.getInputRect_Pixel96();
  const SSizeDouble out = crop.getOutputSize_Pixel96();
  double x = in.origin.x;
  const double y = in.origin.y;
  const double w = in.size.width;
  const double h = in.size.height;
  if (mirror) x = visibleWidth - (x + w);
  SRectDouble r{{x, y}, {w, h}};
  SSizeDouble o = out;
  switch (rotation) {
    case 1:
      r = {{y, p.width - (x + w)}, {h, w}};
      // A quarter turn exchanges the sides of the output as well, so 400 x 300 becomes 300 x 400;
      // a half turn leaves them alone.
      o = {out.height, out.width};
      break;
    case 2: r = {{p.width - (x + w), p.height - (y + h)}, {w, h}}; break;
    case 3:
      r = {{p.height - (y + h), x}, {h, w}};
      o = {out.height, out.width};
      break;
    default: break;
  }
  // The start point is an offset in the plain orientation, so it is added only after the turn.
  // setConvertedRect adds it before its own turn for the same reason.
  const SPointDouble start = crop.getPreviewStartPoint_Pixel96();
  r.origin.x += start.x;
  r.origin.y += start.y;
  crop.setInputRect_Pixel96(r);
  crop.setOutputSize_Pixel96(o);
  // The stored rectangle is now plain. If the rotation and mirror stayed set, the next conversion
  // would turn it a second time.
  crop.setRotation(0);
  crop.setMirror(false);
}

// Turns a plain rectangle into the displayed one. The crop's rotation and mirror must already be
// set; they are read here and left as they are, unlike in setNonConvertedRect, which clears them.
void Quirel_BaseScanMode::setConvertedRect(Quirel_CropInfo& crop) {
  const SRectDouble in = crop.getInputRect_Pixel96();
  const SPointDouble start = crop.getPreviewStartPoint_Pixel96();
  const SSizeDouble p = crop.getPreviewSize_Pixel96();
  const SSizeDouble out = crop.getOutputSize_Pixel96();
  const double w = in.size.width;
  const double h = in.size.height;
  const double x = start.x + in.origin.x;
  const double y = start.y + in.origin.y;
  SRectDouble r{{x, y}, {w, h}};
  SSizeDouble o = out;
  switch (crop.getRotation()) {
    case 1:
      // p is the size after the turn. With p at 200 x 100 and no start offset, a 20 x 50 rectangle
      // at (10, 120) becomes 50 x 20 at (30, 10).
      r = {{p.width - (y + h), x}, {h, w}};
      o = {out.height, out.width};
      break;
    case 2: r = {{p.width - (x + w), p.height - (y + h)}, {w, h}}; break;
    case 3:
      r = {{y, p.height - (x + w)}, {h, w}};
      o = {out.height, out.width};
      break;
    default: break;
  }
  // Mirroring comes last and uses the width of r after the turn, which for a quarter turn is the
  // original height.
  if (crop.getMirror()) r.origin.x = p.width - (r.origin.x + r.size.width);
  crop.setInputRect_Pixel96(r);
  crop.setOutputSize_Pixel96(o);
}

// The magnification is a percentage: 150 applied to a length of 200 gives 300.
double Quirel_BaseScanMode::maltipleUnit(double magnification, double length) { return magnification * length / 100; }

std::string Quirel_BaseScanMode::roundDownForString(double value, int digits) {
  if (digits < 0) digits = 0;
  // Infinity and NaN have no decimal digits to cut, so the library's own text for them is
  // returned.
  if (!std::isfinite(value)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    return buf;
  }
  // Cut the shortest decimal text that reads back as the value, so a value such as 0.29 (held
  // as 0.28999...) keeps its last digit.
  char buf[400];
  // The sign is left out here and put back at the end, so the cutting below works on plain digits.
  // The buffer has room for any finite double in fixed form, the largest having 309 digits before
  // the point.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
  std::string whole = text;
  std::string fraction;
  if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
    whole = text.substr(0, dot);
    fraction = text.substr(dot + 1);
  }
  bool dropped = false;
  if (fraction.size() > static_cast<std::size_t>(digits)) {
    // Only a non-zero digit counts as cut: -1.50 at one digit stays "-1.5" and is not pushed on to
    // "-1.6".
    dropped = fraction.find_first_not_of('0', static_cast<std::size_t>(digits)) != std::string::npos;
    fraction.resize(static_cast<std::size_t>(digits));
  } else {
    // Short fractions are padded, so 2 at two digits gives "2.00".
    fraction.append(static_cast<std::size_t>(digits) - fraction.size(), '0');
  }
  std::string result = digits > 0 ? whole + "." + fraction : whole;
  // The rounding is towards minus infinity, not towards zero: at two digits 1.234 gives "1.23" but
  // -1.234 gives "-1.24".
  const bool negative = value < 0;
  // Below zero the floor is one step further from zero when anything was cut.
  if (negative && dropped) result = incrementDecimalText(result);
  const bool zero = result.find_first_not_of("0.") == std::string::npos;
  return negative && !zero ? "-" + result : result;
}

// ---- output-size menus ----------------------------------------------------------------------

std::string Quirel_BaseScanMode::outputSizeKey(int n) const {
  const char* prefix = "OUTPUTSIZE_";
  // The tests run from the highest version down and the first that holds picks the prefix, so
  // their order matters. With only the 1500 test true, 3 gives "OUTPUTSIZE_1500_3"; without
  // scanner info it gives "OUTPUTSIZE_3".
  if (mScannerInfo && mScannerInfo->isVer1600Later())
    prefix = "OUTPUTSIZE_1600_";
  else if (mScannerInfo && mScannerInfo->isVer1500Later())
    prefix = "OUTPUTSIZE_1500_";
  else if (mScannerInfo && mScannerInfo->isVer1300Later())
    prefix = "OUTPUTSIZE_1300_";
  return prefix + std::to_string(n);
}

std::string Quirel_BaseScanMode::outputSizeName(int n) const {
  const std::string key = outputSizeKey(n);
  if (!mLSobj) return key;
  // A key with no translation is shown as the key itself, so a menu entry has a name either way.
  return mLSobj->ls_localizedStringForKey(key, "UserInterface").value_or(key);
}

// The result points into mUimParameterDic and must not be kept after that dictionary is replaced.
// Null means that some level of mode, OutputSize or MenuItem is absent or not a dictionary.
const fnd::Dictionary* Quirel_BaseScanMode::modeMenuItems(const char* modeKey) const {
  if (!mUimParameterDic) return nullptr;
  const fnd::Value* mode = mUimParameterDic->find(modeKey);
  if (!mode || !mode->isDictionary()) return nullptr;
  const fnd::Value* outputSize = mode->toDictionary().find("OutputSize");
  if (!outputSize || !outputSize->isDictionary()) return nullptr;
  const fnd::Value* menu = outputSize->toDictionary().find("MenuItem");
  if (!menu || !menu->isDictionary()) return nullptr;
  return &menu->toDictionary();
}

void Quirel_BaseScanMode::createOutputSizeObjects() {
  mPrintArray.emplace();
  mDisplayArray.emplace();
  mOcrArray.emplace();
  // Defaults go in before the user's sizes. The lookups return the first match, so within a list a
  // default wins over a user's size with the same index.
  createDefaultOutputSizeObjects();

  // The user's own sizes; one without a usable width and height would give a frame of no size
  // (or of no finite one), so it is left out of the menus (the file keeps it).
  for (Quirel_OutputSize& size : Quirel_OutputSizeFile::read(mSettingFilePath.value_or(std::string()))) {
    const int unit = size.getUnit();
    // Unit 0 is inches, 1 centimetres and the rest pixels; only the measure in the size's own unit
    // is tested.
    const auto own = [unit](const OutputSizeLength& l) { return unit == 0 ? l.inch : unit == 1 ? l.cm : l.pixel; };
    const auto usable = [](double side) { return side > 0 && std::isfinite(side); };
    if (!usable(own(size.getOutputWidth())) || !usable(own(size.getOutputHeight()))) continue;
    size.setCustom(true);
    auto object = std::make_shared<Quirel_OutputSize>(size);
    const int destination = object->getDestination();
    (destination == 0 ? *mPrintArray : destination == 1 ? *mDisplayArray : *mOcrArray).push_back(std::move(object));
  }
}

void Quirel_BaseScanMode::createDefaultOutputSizeObjects() {
  // Existing lists are kept and added to, so a second direct call would list the defaults twice;
  // createOutputSizeObjects empties them first.
  if (!mPrintArray) mPrintArray.emplace();
  if (!mDisplayArray) mDisplayArray.emplace();
  if (!mOcrArray) mOcrArray.emplace();
  const fnd::Dictionary* menu = modeMenuItems(mUIMode == 0 ? "StandardMode" : "ExtendMode");
  // The lists exist by now even if they stay empty, which keeps the lookups from rebuilding them
  // each time.
  if (!menu) return;
  const auto add = [this](const fnd::Array& numbers, int destination, int unit, OutputSizeList& list) {
    for (const fnd::Value& number : numbers) {
      // The one number serves as the object's index, its text key and its row in the size table. A
      // number outside the table still gets an entry, with a size of 0 x 0.
      const int n = number.toInt();
      auto object = std::make_shared<Quirel_OutputSize>(n, destination, outputSizeName(n), unit);
      const SSizeDouble size = getDefaultOutputSizeWH(n);
      object->setSize(unit, size.width, size.height);
      list.push_back(std::move(object));
    }
  };
  // Print sizes are in centimetres (unit 1) and display sizes in pixels (unit 2). No default goes
  // into the OCR list.
  add(menu->array("Print"), 0, 1, *mPrintArray);
  add(menu->array("Display"), 1, 2, *mDisplayArray);
}

std::shared_ptr<Quirel_OutputSize> Quirel_BaseScanMode::getOutputSizeObject(int index) {
  // One missing list causes all three to be built anew; objects handed out earlier stay valid
  // through their shared pointers but are no longer the ones in the lists.
  if (!mPrintArray || !mDisplayArray || !mOcrArray) createOutputSizeObjects();
  for (const OutputSizeList* list : {&*mPrintArray, &*mDisplayArray, &*mOcrArray}) {
    for (const auto& object : *list) {
      if (object->getIndex() == index) return object;
    }
  }
  return nullptr;
}

std::shared_ptr<Quirel_OutputSize> Quirel_BaseScanMode::getOutputSizeObjectAtName(
    const std::optional<std::string>& name, const OutputSizeLength& width, const OutputSizeLength& height) {
  if (!name) return nullptr;
  if (!mPrintArray || !mDisplayArray || !mOcrArray) createOutputSizeObjects();
  for (const OutputSizeList* list : {&*mPrintArray, &*mDisplayArray, &*mOcrArray}) {
    for (const auto& object : *list) {
      if (object->getName() != name) continue;
      const OutputSizeLength w = object->getOutputWidth();
      const OutputSizeLength h = object->getOutputHeight();
      // A name alone may fit several sizes, so the measures decide. They are compared exactly and
      // only in the object's own unit, so a width rounded on the way here may not match.
      bool same = false;
      switch (object->getUnit()) {
        case 0: same = w.inch == width.inch && h.inch == height.inch; break;
        case 1: same = w.cm == width.cm && h.cm == height.cm; break;
        default: same = w.pixel == width.pixel && h.pixel == height.pixel; break;
      }
      if (same) return object;
    }
  }
  return nullptr;
}

std::vector<std::string> Quirel_BaseScanMode::getDefaultOutputSizeName() const {
  const auto text = [this](const char* key) {
    return mLSobj ? mLSobj->ls_localizedStringForKey(key, "UserInterface").value_or(key) : std::string(key);
  };
  std::vector<std::string> names{text("IDS_SIM_SIZE_FREE"), text("IDS_ADV_FAV_ADD_DELETE")};
  if (!mUimParameterDic) return names;
  // Both modes are listed whatever the current mode is, and a size offered in both appears twice.
  for (const char* mode : {"StandardMode", "ExtendMode"}) {
    const fnd::Dictionary* menu = modeMenuItems(mode);
    if (!menu) continue;
    for (const char* list : {"Print", "Display"}) {
      for (const fnd::Value& number : menu->array(list)) names.push_back(outputSizeName(number.toInt()));
    }
  }
  return names;
}

Quirel_BaseScanMode::OutputSizeListChange Quirel_BaseScanMode::applyOutputSizeListChange(
    CropList crops, const std::vector<int>& deletedSizes, const std::vector<int>& updatedSizes,
    const std::function<void(int, Quirel_CropInfo&)>& setSize) {
  OutputSizeListChange change;
  for (int index : deletedSizes) {
    for (const auto& crop : crops) {
      if (crop->getOutputSize() != index) continue;
      // Crops that used a deleted size fall back to size 0, selected or not; the flags tell the
      // caller whether unselected crops were touched too.
      setSize(0, *crop);
      change.deleted = true;
      if (!crop->isSelected()) change.deletedUnselected = true;
    }
  }
  for (int index : updatedSizes) {
    for (const auto& crop : crops) {
      if (crop->getOutputSize() != index) continue;
      // A selected crop is given the same index again so that it takes the new measures, while an
      // unselected one is released to 0. With size 20 updated, setSize receives 20 for the first
      // and 0 for the second.
      setSize(crop->isSelected() ? index : 0, *crop);
      change.updated = true;
      if (!crop->isSelected()) change.updatedUnselected = true;
    }
  }
  return change;
}
