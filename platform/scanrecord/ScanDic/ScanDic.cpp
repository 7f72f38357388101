/*
 * Converts the scan request record to nested property-list dictionaries and back, and manages the
 * heap memory the record owns. Writers build a dictionary per part and give up when a required
 * part is absent; readers zero their part and fill it key by key, so missing entries mostly end up
 * as zero or a default. Readers never free what the storage held before, so a used record goes
 * through `UIM_Clear_ScanInfo` before it is read into again. `UIM_FindUnheld_ScanInfo` runs the
 * same readers with a thread-local search switched on, which notes the first value that does not
 * fit its field.
 */
#include "scanrecord/ScanDic/ScanDic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/PropertyList.h"

namespace {

// Blocks from this allocator are released with `std::free` in `UIM_Clear_ScanInfo`, so a
// replacement must return memory that `std::free` accepts, or null to play a failed allocation.
scandic_testing::CropAllocator gCropAllocator = &std::malloc;

// The entry under key when it is a dictionary; null for a missing key or another kind.
const fnd::Dictionary* dictionaryAt(const fnd::Dictionary& dict, std::string_view key) {
  const fnd::Value* v = dict.find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

// While UIM_FindUnheld_ScanInfo reads a dictionary: the first value the record cannot hold, and
// the entries the readers are in. The readers themselves note what they read, so that the
// search knows every field and its type without a second list of them.
struct UnheldSearch {
  std::optional<UIM_UnheldValue> first;
  // A stack, outermost entry first; `Within` pushes and pops it.
  std::vector<std::string> within;
};
// Null outside a search, so ordinary reads note nothing. Being per thread, a search does not pick
// up what another thread reads meanwhile.
thread_local UnheldSearch* tSearch = nullptr;

// Inside an entry of the record (a nested dictionary, a crop), for the key of what is noted.
class Within {
 public:
  // `mOn` remembers whether this object pushed, so that the destructor pops exactly what was
  // added.
  explicit Within(std::string entry) : mOn(tSearch != nullptr) {
    if (mOn) tSearch->within.push_back(std::move(entry));
  }
  ~Within() {
    if (mOn) tSearch->within.pop_back();
  }
  Within(const Within&) = delete;
  Within& operator=(const Within&) = delete;

 private:
  bool mOn;
};

// Such an integer is carried as an object of its own type, so the test asks for the type and not
// for a magnitude.
bool pastSixtyFourBits(const fnd::Value& value) { return value.toObject<fnd::PropertyList::LargeInteger>() != nullptr; }

// Keeps only the first hit; later calls return at once. A missing key is not a hit. Integer fields
// must fit 32 bits, while real fields fail only for integers past 64 bits. For example, 3000000000
// under `Resolution` in the second crop exceeds 2147483647 and is noted as "CropItem 2
// Resolution".
void noteUnheld(const fnd::Dictionary& dict, std::string_view key, bool integerField) {
  if (!tSearch || tSearch->first) return;
  const fnd::Value* value = dict.find(key);
  if (!value) return;
  const bool held = integerField ? UIM_HoldsWholeNumber(*value, INT32_MIN, INT32_MAX) : !pastSixtyFourBits(*value);
  if (held) return;
  std::string where;
  for (const std::string& entry : tSearch->within) where += entry + " ";
  tSearch->first = UIM_UnheldValue{where + std::string(key), value, integerField};
}

// The note does not change the reading: the field gets what `intValue` returns, whether or not the
// value fits. New integer fields should be read through here, or the search will not see them.
std::int32_t readInt(const fnd::Dictionary& dict, std::string_view key) {
  noteUnheld(dict, key, true);
  return dict.intValue(key);
}

double readReal(const fnd::Dictionary& dict, std::string_view key) {
  noteUnheld(dict, key, false);
  return dict.real(key);
}

// The source as a number of its own: a value past 32 bits names none of the sources and reads as
// any other such value, the platen (0), never as what its low 32 bits happen to be.
std::int32_t readInputSource(const fnd::Dictionary& dict) {
  // Read at 64 bits so the range can be tested before narrowing: 4294967302 is 2^32 + 6 and would
  // otherwise pass for source 6. This reader makes no note, so the search does not report an
  // out-of-range source.
  const long long source = dict.integer("InputSource");
  return source >= INT32_MIN && source <= INT32_MAX ? static_cast<std::int32_t>(source) : 0;
}

// Owned copy of a string entry; null when the key is missing or holds another kind.
char* readString(const fnd::Dictionary& dict, std::string_view key) { return UIM_getStringInfo(dict.get(key)); }

// Takes the pointer by reference and nulls it, so releasing the same field twice does nothing the
// second time.
void releaseString(char*& s) {
  std::free(s);
  s = nullptr;
}

void setRect(fnd::Dictionary& dict, std::string_view key, const ScanRect& rect) {
  // The result can be dereferenced unchecked: the builder returns nothing only for a null pointer,
  // and the address of a reference is not null.
  dict.set(key, *UIM_CreateDictionary_ScanRect(&rect));
}

// The mixed case of the keys is part of the format; `readRectDictionary` looks up the same
// spellings.
std::optional<fnd::Dictionary> makeRectDictionary(const ScanRect* rect) {
  if (!rect) return std::nullopt;
  fnd::Dictionary d;
  d.set("X", rect->x);
  d.set("Y", rect->y);
  d.set("width", rect->width);
  d.set("height", rect->height);
  return d;
}

// A null dictionary returns -1 but still leaves a zero rectangle, which `readRect` relies on when
// it ignores the result.
int readRectDictionary(const fnd::Dictionary* dict, ScanRect* rect) {
  if (!rect) return -1;
  *rect = ScanRect{};
  if (!dict) return -1;
  rect->x = readReal(*dict, "X");
  rect->y = readReal(*dict, "Y");
  rect->width = readReal(*dict, "width");
  rect->height = readReal(*dict, "height");
  return 0;
}

// A nested rectangle entry; a missing or malformed one reads as the zero rectangle.
void readRect(const fnd::Dictionary& dict, std::string_view key, ScanRect* rect) {
  const Within within{std::string(key)};
  readRectDictionary(dictionaryAt(dict, key), rect);
}

fnd::Data bytes(const std::uint8_t* p, std::size_t n) { return fnd::Data(p, p + n); }

// Shared by both public writers; the flags decide whether two of the entries appear at all.
// Nothing partial is returned: a setting without a temporary path, a bad crop count or an empty
// slot in use gives no dictionary.
std::optional<fnd::Dictionary> makeScanInfoDictionary(const ScanInfo* info, bool sendDocumentType,
                                                      bool sendInputDocumentSize) {
  if (!info) return std::nullopt;
  // A count outside the table would read past it; the record is not one we can describe.
  if (info->crop_num < 0 || info->crop_num > kScanInfoMaxCrops) return std::nullopt;
  std::optional<fnd::Dictionary> setting = UIM_CreateDictionary_ScanSetting(&info->Setting);
  if (!setting) return std::nullopt;

  fnd::Array crops;
  crops.reserve(static_cast<std::size_t>(info->crop_num));
  for (int i = 0; i < info->crop_num; ++i) {
    std::optional<fnd::Dictionary> crop = UIM_CreateDictionary_CropSetting(info->CropItem[i]);
    if (!crop) return std::nullopt;  // a slot in use without its crop
    crops.emplace_back(std::move(*crop));
  }

  fnd::Dictionary d;
  d.set("ScanSetting", std::move(*setting));
  d.set("OnePass", info->OnePass);
  d.set("Rotation", info->Rotation);
  // Several keys differ from their field names, such as `INVERT_ADF` here and `TargetCrop` for
  // `target_num`. The strings must match those in `UIM_GetDictionary_ScanInfo`, or the value reads
  // back as missing.
  d.set("INVERT_ADF", info->InvertADF);
  d.set("TargetCrop", info->target_num);
  d.set("InputSource", info->InputSource);
  d.set("BitDepth", info->BitDepth);
  d.set("CopyGamma", info->CopyGamma);
  d.set("Calibration", info->Calibration);
  d.set("SilentMode", info->Silent);
  d.set("FilmDetectArea", info->FilmDetectArea);
  d.set("HighQuality", info->HighQuality);
  // The flag governs only this record-wide entry; each crop still writes its own
  // `IMAGEDOCUMENTTYPE`.
  if (sendDocumentType) d.set("IMAGEDOCUMENTTYPE", info->ImageDocumentType);
  d.set("PULLPUSH", info->PullPush);
  d.set("ORDERREJECTION", info->OrderRejection);
  d.set("HIGHSPEED", info->HighSpeedScan);
  if (sendInputDocumentSize) d.set("INPUTDOCUMENTSIZE", info->InputDocumentSize);
  d.set("ICAOverView", info->ICAOverView);
  d.set("FAInputSourceADF", info->FAInputSourceADF);
  d.set("RefSumMode", info->RefSumMode);
  d.set("ALMViewScannedImages", info->ALMViewScannedImages);
  d.set("ADFPrefetch", info->ADFPrefetch);
  d.set("CropItem", std::move(crops));
  return d;
}

}  // namespace

namespace scandic_testing {
// Returns the previous allocator so that a test can put it back; null selects `malloc`.
CropAllocator setCropAllocator(CropAllocator allocator) {
  CropAllocator previous = gCropAllocator;
  gCropAllocator = allocator ? allocator : &std::malloc;
  return previous;
}
}  // namespace scandic_testing

// ---- whole record -------------------------------------------------------------------------

std::optional<fnd::Dictionary> UIM_CreateDictionary_ScanInfo(const ScanInfo* info) {
  return makeScanInfoDictionary(info, true, true);
}

std::optional<fnd::Dictionary> UIM_CreateDictionary_ScanInfoDT(const ScanInfo* info, unsigned char sendDocumentType,
                                                               unsigned char sendInputDocumentSize) {
  return makeScanInfoDictionary(info, sendDocumentType != 0, sendInputDocumentSize != 0);
}

// Treats `info` as uninitialised storage: pointers it held are overwritten, not freed. If a crop
// cannot be allocated the result is -1, but the strings and crops read so far belong to the
// record, so the caller must clear it after a failure too.
int UIM_GetDictionary_ScanInfo(const fnd::Dictionary* dict, ScanInfo* info) {
  if (!info) return -1;
  std::memset(info, 0, sizeof *info);
  if (!dict) return -1;

  // A missing setting is not an error; the zeros from the `memset` stand.
  if (const fnd::Dictionary* setting = dictionaryAt(*dict, "ScanSetting")) {
    const Within within{"ScanSetting"};
    UIM_GetDictionary_ScanSetting(setting, &info->Setting);
  }

  info->OnePass = readInt(*dict, "OnePass");
  info->Rotation = readInt(*dict, "Rotation");
  info->InvertADF = readInt(*dict, "INVERT_ADF");
  info->target_num = readInt(*dict, "TargetCrop");
  info->InputSource = readInputSource(*dict);
  info->BitDepth = readInt(*dict, "BitDepth");
  info->CopyGamma = readInt(*dict, "CopyGamma");
  info->Calibration = readInt(*dict, "Calibration");
  info->Silent = readInt(*dict, "SilentMode");
  info->FilmDetectArea = readInt(*dict, "FilmDetectArea");
  info->HighQuality = readInt(*dict, "HighQuality");

  // The scan module knows the film sources only by their first two numbers.
  if (info->InputSource == 6) {
    // 6 becomes 4 and 5 becomes 3, so writing the record out again does not restore the number
    // that was read.
    info->InputSource = 4;
  } else if (info->InputSource == 5) {
    info->InputSource = 3;
  }

  info->ImageDocumentType = readInt(*dict, "IMAGEDOCUMENTTYPE");
  info->PullPush = readInt(*dict, "PULLPUSH");
  info->OrderRejection = readInt(*dict, "ORDERREJECTION");
  info->HighSpeedScan = readInt(*dict, "HIGHSPEED");
  info->InputDocumentSize = readInt(*dict, "INPUTDOCUMENTSIZE");
  info->ICAOverView = readInt(*dict, "ICAOverView");
  info->FAInputSourceADF = readInt(*dict, "FAInputSourceADF");
  if (info->FAInputSourceADF == 0) info->FAInputSourceADF = 1;  // one side unless told otherwise
  info->RefSumMode = readInt(*dict, "RefSumMode");
  info->ALMViewScannedImages = readInt(*dict, "ALMViewScannedImages");
  info->ADFPrefetch = readInt(*dict, "ADFPrefetch");

  // The table has 61 slots: further entries cannot be carried and are dropped. crop_num counts
  // only slots really filled, so a record cut short by a failed allocation stays consistent.
  const fnd::Array& crops = dict->array("CropItem");
  const std::size_t count = std::min<std::size_t>(crops.size(), kScanInfoMaxCrops);
  // Stands in for an array element that is not a dictionary. The element still takes a slot and
  // reads as a crop of defaults, so later crops keep their positions.
  static const fnd::Dictionary empty;
  for (std::size_t i = 0; i < count; ++i) {
    auto* crop = static_cast<CropSetting*>(gCropAllocator(sizeof(CropSetting)));
    if (!crop) return -1;
    // The slot and the count are set together right after the allocation. If the third allocation
    // fails, `crop_num` is 2 and both counted slots are filled.
    info->CropItem[i] = crop;
    info->crop_num = static_cast<std::int32_t>(i + 1);
    const fnd::Dictionary* entry = crops[i].isDictionary() ? &crops[i].toDictionary() : &empty;
    // Numbered from 1 in the noted key, unlike the slot index.
    const Within within{"CropItem " + std::to_string(i + 1)};
    UIM_GetDictionary_CropSetting(entry, crop);
  }

  for (int i = 0; i < info->crop_num; ++i) {
    CropSetting* crop = info->CropItem[i];
    // A crop's 0 means "not set", so the record's rotation fills it in: with 90 for the record,
    // crops of 0 and 180 become 90 and 180. This needs the crops read first, hence the separate
    // pass.
    if (info->Rotation != 0 && crop->Rotation == 0) crop->Rotation = info->Rotation;
    if (crop->meRatio == 0) crop->meRatio = 100;
  }
  return 0;
}

// Reads the dictionary into a scratch record just for the notes, then throws the record away. Only
// what the readers visit is searched: crops past the 61st are not, nor is `Profile2` unless
// `ColorSetting` is 1.
std::optional<UIM_UnheldValue> UIM_FindUnheld_ScanInfo(const fnd::Dictionary* dict) {
  if (!dict) return std::nullopt;
  UnheldSearch search;
  tSearch = &search;
  // Needs no initialiser, because the reader zeroes it before anything else.
  ScanInfo info;
  UIM_GetDictionary_ScanInfo(dict, &info);
  // Frees the strings and crops the trial read allocated, also when that read stopped early.
  UIM_Clear_ScanInfo(&info);
  // `search` is a local, so the pointer must be reset before returning; later reads on this thread
  // would otherwise write to a dead object.
  tSearch = nullptr;
  return search.first;
}

// Both bounds are inclusive. The order of the tests matters: wide integers and then NaN or
// infinity are turned away before `toInteger`, since they have no 64-bit whole value to compare.
bool UIM_HoldsWholeNumber(const fnd::Value& value, long long lowest, long long highest) {
  if (pastSixtyFourBits(value)) return false;
  if (value.isReal() && !std::isfinite(value.toReal())) return false;
  const long long whole = value.toInteger();
  return whole >= lowest && whole <= highest;
}

int UIM_Check_ScanInfo(const ScanInfo* info) {
  if (!info) return -1;
  if (info->crop_num < 0 || info->crop_num > kScanInfoMaxCrops) return -1;
  // Wider than the 3 and 4 that the reader leaves for sources 5 and 6, so records filled in by
  // other means are covered as well.
  const bool filmSource = info->InputSource >= 3 && info->InputSource <= 7;
  for (int i = 0; i < info->crop_num; ++i) {
    const CropSetting* crop = info->CropItem[i];
    if (!crop) return -1;
    if (filmSource && crop->CuBS != 0) return -1;  // book correction has no meaning on film
  }
  return 0;
}

// The record must have been zeroed or read before, because non-null pointers are taken as owned.
// The `DATA_` pointers inside a crop are borrowed and are not freed.
void UIM_Clear_ScanInfo(ScanInfo* info) {
  if (!info) return;
  // Every non-null slot, not only the first crop_num: unused slots are null by the record's
  // rules, and a record whose used slots are not packed at the front must not leak.
  for (CropSetting*& crop : info->CropItem) {
    std::free(crop);
    crop = nullptr;
  }
  UIM_Clear_ScanSetting(&info->Setting);
  // Comes last, since it wipes the pointers that the steps above release. The record is then
  // empty, and clearing it again is harmless.
  std::memset(info, 0, sizeof *info);
}

// Only for a record that itself came from `malloc`; one on the stack goes to `UIM_Clear_ScanInfo`.
void UIM_Free_ScanInfo(ScanInfo* info) {
  if (!info) return;
  UIM_Clear_ScanInfo(info);
  std::free(info);
}

// ---- scan-wide part -----------------------------------------------------------------------

std::optional<fnd::Dictionary> UIM_CreateDictionary_ScanSetting(const ScanSetting* setting) {
  // The scan module needs somewhere to put its temporary files; without one there is no request.
  if (!setting || !setting->temporaryPath) return std::nullopt;
  fnd::Dictionary d;
  d.set("NeedScan", setting->NeedScan);
  d.set("MonitorGamma", setting->MonitorGamma);
  d.set("ImageSource", setting->ImageSource);
  d.set("Threshold", setting->Threshold);
  d.set("ColorMode", setting->ColorMode);
  d.set("ColorSetting", setting->ColorSetting);
  d.set("WindowWidth", setting->WindowWidth);
  d.set("WindowHeight", setting->WindowHeight);
  d.set("UiLess", setting->UiLessScan);
  d.set("NoCloseUI", setting->NoCloseUI);
  d.set("TemporaryPath", std::string(setting->temporaryPath));
  d.set("ScanRect", *UIM_CreateDictionary_ScanRect_Inch(&setting->ScanRect));
  // The profile part exists only for setting 1; the reader applies the same condition, so the two
  // must change together.
  if (setting->ColorSetting == 1) {
    d.set("Profile2", *UIM_CreateDictionary_ColorSyncSetting(&setting->ColorSync));
  }
  return d;
}

// Zeroes the part without freeing it, so the strings of an earlier read must have been released by
// then.
int UIM_GetDictionary_ScanSetting(const fnd::Dictionary* dict, ScanSetting* setting) {
  if (!setting) return -1;
  std::memset(setting, 0, sizeof *setting);
  if (!dict) return -1;
  setting->NeedScan = readInt(*dict, "NeedScan");
  setting->MonitorGamma = readReal(*dict, "MonitorGamma");
  setting->ImageSource = readInt(*dict, "ImageSource");
  setting->Threshold = readInt(*dict, "Threshold");
  setting->ColorMode = readInt(*dict, "ColorMode");
  setting->ColorSetting = readInt(*dict, "ColorSetting");
  setting->WindowWidth = readInt(*dict, "WindowWidth");
  setting->WindowHeight = readInt(*dict, "WindowHeight");
  setting->UiLessScan = readInt(*dict, "UiLess");
  setting->NoCloseUI = readInt(*dict, "NoCloseUI");
  // An owned copy: the record outlives the dictionary it was read from.
  setting->temporaryPath = readString(*dict, "TemporaryPath");
  if (const fnd::Dictionary* rect = dictionaryAt(*dict, "ScanRect")) {
    const Within within{"ScanRect"};
    UIM_GetDictionary_ScanRect_Inch(rect, &setting->ScanRect);
  }
  if (setting->ColorSetting == 1) {
    const Within within{"Profile2"};
    // The dictionary may be null here; the reader then returns -1 without writing, and the zeros
    // from the `memset` remain.
    UIM_GetDictionary_ColorSyncSetting(dictionaryAt(*dict, "Profile2"), &setting->ColorSync);
  }
  return 0;
}

// Releases the three owned strings and leaves the plain fields as they are; `UIM_Clear_ScanInfo`
// zeroes those afterwards.
void UIM_Clear_ScanSetting(ScanSetting* setting) {
  if (!setting) return;
  releaseString(setting->temporaryPath);
  releaseString(setting->ColorSync.SourceProfile);
  releaseString(setting->ColorSync.TargetProfile);
}

std::optional<fnd::Dictionary> UIM_CreateDictionary_ColorSyncSetting(const ColorSyncSetting* colorSync) {
  if (!colorSync) return std::nullopt;
  fnd::Dictionary d;
  d.set("Monitor", colorSync->monitor);
  // A null path is left out, as a `std::string` cannot be built from null. The missing key reads
  // back as null, so the round trip keeps the difference between no path and an empty one.
  if (colorSync->SourceProfile) d.set("SourcePath", std::string(colorSync->SourceProfile));
  if (colorSync->TargetProfile) d.set("TargetPath", std::string(colorSync->TargetProfile));
  return d;
}

// Writes nothing when the dictionary is null, unlike the rectangle and crop readers, so the caller
// must have zeroed the storage.
int UIM_GetDictionary_ColorSyncSetting(const fnd::Dictionary* dict, ColorSyncSetting* colorSync) {
  if (!dict || !colorSync) return -1;
  // Cleared, not freed: like every reader, the storage is taken as uninitialised.
  colorSync->monitor = readInt(*dict, "Monitor");
  colorSync->gap4 = 0;
  colorSync->SourceProfile = readString(*dict, "SourcePath");
  colorSync->TargetProfile = readString(*dict, "TargetPath");
  return 0;
}

// ---- rectangles and shapes ----------------------------------------------------------------

std::optional<fnd::Dictionary> UIM_CreateDictionary_ScanRect_Inch(const ScanRect* rect) {
  // The inch variant and the plain one share one implementation and convert no units; numbers pass
  // through exactly as the caller holds them.
  return makeRectDictionary(rect);
}

int UIM_GetDictionary_ScanRect_Inch(const fnd::Dictionary* dict, ScanRect* rect) {
  return readRectDictionary(dict, rect);
}

std::optional<fnd::Dictionary> UIM_CreateDictionary_ScanRect(const ScanRect* rect) { return makeRectDictionary(rect); }

int UIM_GetDictionary_ScanRect(const fnd::Dictionary* dict, ScanRect* rect) { return readRectDictionary(dict, rect); }

std::optional<fnd::Dictionary> UIM_CreateDictionary_CropShape(const CropShape* shape) {
  if (!shape) return std::nullopt;
  fnd::Dictionary d;
  d.set("Format", shape->Format);
  // Always the full block, zeros included, so the reader gets its fixed length back.
  d.set("Shape", bytes(shape->Shape, sizeof shape->Shape));
  return d;
}

int UIM_GetDictionary_CropShape(const fnd::Dictionary* dict, CropShape* shape) {
  if (!shape) return -1;
  std::memset(shape, 0, sizeof *shape);
  if (!dict) return -1;
  shape->Format = readInt(*dict, "Format");
  // A short block is copied as far as it goes, a long one only up to the 32 bytes there are.
  const fnd::Data& data = dict->data("Shape");
  // A block of 10 bytes fills the first 10 and leaves the other 22 at zero from the `memset`. The
  // empty case is skipped because its data pointer may be null, which `memcpy` does not allow.
  if (!data.empty()) std::memcpy(shape->Shape, data.data(), std::min(data.size(), sizeof shape->Shape));
  return 0;
}

// ---- one crop -----------------------------------------------------------------------------

std::optional<fnd::Dictionary> UIM_CreateDictionary_CropSetting(const CropSetting* crop) {
  if (!crop) return std::nullopt;
  fnd::Dictionary d;
  d.set("AutoTone", crop->AutoTone);
  d.set("UnsharpMask", crop->UnsharpMask);
  d.set("Descreen", crop->Descreen);
  d.set("ReduceDust", crop->ReduceDust);
  d.set("FadingCorrect", crop->FadingCorrect);
  d.set("GrainCorrect", crop->GrainCorrect);
  d.set("BacklightCorrect", crop->BacklightCorrect);
  d.set("UserGamma", crop->UserGamma);
  d.set("Threshold", crop->Threshold);
  d.set("Resolution", crop->Resolution);
  d.set("RangeMode", crop->RangeMode);
  setRect(d, "ScanRect", crop->ScanRect);
  d.set("CropShape", *UIM_CreateDictionary_CropShape(&crop->CropShape));
  d.set("SetDataRetain", crop->SetDataRetain);
  d.set("UseDataRetain", crop->UseDataRetain);
  d.set("Scale", crop->Scale);
  d.set("Rotation", crop->Rotation);
  d.set("CuBS", crop->CuBS);
  d.set("IRScan", crop->IRScan);
  d.set("SIRScan", crop->SIRScan);
  d.set("HSLCyanRed", crop->HSLCyanRed);
  d.set("HSLMagentaGreen", crop->HSLMagentaGreen);
  d.set("HSLYellowBlue", crop->HSLYellowBlue);
  d.set("HSLSaturation", crop->HSLSaturation);
  d.set("meRatio", crop->meRatio);
  // The scan module expects this one as a floating number.
  d.set("Mirror", static_cast<double>(crop->Mirror));
  setRect(d, "AGRect", crop->AGRect);
  // These four entries carry raw addresses, not contents. They mean something only within this
  // process and while the buffers behind them live.
  d.set("DATA_WIDTH", fnd::Value::pointer(crop->DATA_WIDTH));
  d.set("DATA_HEIGHT", fnd::Value::pointer(crop->DATA_HEIGHT));
  d.set("DATA_P", fnd::Value::pointer(crop->DATA_P));
  d.set("DATA_H", fnd::Value::pointer(crop->DATA_H));
  // A rectangle without area is left out; the reader turns the missing entry into a zero
  // rectangle, which again has no area.
  if (crop->TRIMRECT.width > 0 && crop->TRIMRECT.height > 0) setRect(d, "TRIMRECT", crop->TRIMRECT);
  d.set("IMAGEDOCUMENTTYPE", crop->IMAGEDOCUMENTTYPE);
  d.set("UISettingDocument", crop->UISettingDocument);
  d.set("COMPRESSION", crop->COMPRESSION);
  d.set("AUTOFINE", crop->AUTOFINE);
  d.set("AUTOFINEPHOTO", crop->AUTOFINEPHOTO);
  d.set("AUTOFINEDOCUMENT", crop->AUTOFINEDOCUMENT);
  d.set("FREESIZE", crop->FREESIZE);
  d.set("ALMBasicDestination", crop->ALMBasicDestination);
  return d;
}

// Zeroes the crop before looking at the dictionary, so even a null one leaves a defined, all-zero
// crop behind the -1.
int UIM_GetDictionary_CropSetting(const fnd::Dictionary* dict, CropSetting* crop) {
  if (!crop) return -1;
  std::memset(crop, 0, sizeof *crop);
  if (!dict) return -1;
  crop->AutoTone = readInt(*dict, "AutoTone");
  crop->UnsharpMask = readInt(*dict, "UnsharpMask");
  crop->Descreen = readInt(*dict, "Descreen");
  crop->ReduceDust = readInt(*dict, "ReduceDust");
  crop->FadingCorrect = readInt(*dict, "FadingCorrect");
  crop->GrainCorrect = readInt(*dict, "GrainCorrect");
  crop->BacklightCorrect = readInt(*dict, "BacklightCorrect");
  crop->UserGamma = readInt(*dict, "UserGamma");
  crop->Threshold = readInt(*dict, "Threshold");
  crop->Resolution = readInt(*dict, "Resolution");
  crop->RangeMode = readInt(*dict, "RangeMode");
  readRect(*dict, "ScanRect", &crop->ScanRect);
  if (const fnd::Dictionary* shape = dictionaryAt(*dict, "CropShape")) {
    const Within within{"CropShape"};
    UIM_GetDictionary_CropShape(shape, &crop->CropShape);
  }
  crop->SetDataRetain = readInt(*dict, "SetDataRetain");
  crop->UseDataRetain = readInt(*dict, "UseDataRetain");
  crop->Scale = readReal(*dict, "Scale");
  crop->Rotation = readInt(*dict, "Rotation");
  crop->CuBS = readInt(*dict, "CuBS");
  crop->IRScan = readInt(*dict, "IRScan");
  crop->SIRScan = readInt(*dict, "SIRScan");
  crop->HSLCyanRed = readInt(*dict, "HSLCyanRed");
  crop->HSLMagentaGreen = readInt(*dict, "HSLMagentaGreen");
  crop->HSLYellowBlue = readInt(*dict, "HSLYellowBlue");
  crop->HSLSaturation = readInt(*dict, "HSLSaturation");
  crop->meRatio = readInt(*dict, "meRatio");
  if (crop->meRatio == 0) crop->meRatio = 100;  // unchanged exposure
  // Written as a floating number but kept as an integer in the record.
  crop->Mirror = readInt(*dict, "Mirror");
  // Without its own reference rectangle a crop measures exposure over itself.
  if (const fnd::Dictionary* ag = dictionaryAt(*dict, "AGRect")) {
    const Within within{"AGRect"};
    UIM_GetDictionary_ScanRect(ag, &crop->AGRect);
  } else {
    // Needs `ScanRect` to have been read already; placed before that, it would copy zeros. An
    // `AGRect` that is present but zero is kept as it is.
    crop->AGRect = crop->ScanRect;
  }
  // The pointee types are not checked, so whoever stored the addresses must have used these same
  // types. The crop does not take ownership.
  crop->DATA_WIDTH = static_cast<std::int32_t*>(dict->get("DATA_WIDTH").toPointer());
  crop->DATA_HEIGHT = static_cast<std::int32_t*>(dict->get("DATA_HEIGHT").toPointer());
  crop->DATA_P = static_cast<unsigned char**>(dict->get("DATA_P").toPointer());
  crop->DATA_H = static_cast<unsigned char**>(dict->get("DATA_H").toPointer());
  readRect(*dict, "TRIMRECT", &crop->TRIMRECT);
  crop->IMAGEDOCUMENTTYPE = readInt(*dict, "IMAGEDOCUMENTTYPE");
  crop->UISettingDocument = readInt(*dict, "UISettingDocument");
  crop->COMPRESSION = readInt(*dict, "COMPRESSION");
  crop->AUTOFINE = readInt(*dict, "AUTOFINE");
  crop->AUTOFINEPHOTO = readInt(*dict, "AUTOFINEPHOTO");
  crop->AUTOFINEDOCUMENT = readInt(*dict, "AUTOFINEDOCUMENT");
  crop->FREESIZE = readInt(*dict, "FREESIZE");
  crop->ALMBasicDestination = readInt(*dict, "ALMBasicDestination");
  return 0;
}

// ---- user tone table ----------------------------------------------------------------------

std::optional<fnd::Dictionary> UIM_CreateDictionary_UserGamma(const UserGamma* gamma) {
  if (!gamma) return std::nullopt;
  fnd::Dictionary d;
  d.set("Size", gamma->Size);
  d.set("UserGammaNumber", gamma->UserGammaNumber);
  // The channel blocks have a fixed length whatever `Size` says, and the reader refuses another
  // length.
  d.set("Red", bytes(gamma->Red, kUserGammaChannelBytes));
  d.set("Green", bytes(gamma->Green, kUserGammaChannelBytes));
  d.set("Blue", bytes(gamma->Blue, kUserGammaChannelBytes));
  return d;
}

// Does not zero `gamma` first: a channel that is missing or refused keeps what the caller had
// there. A missing channel still counts as success, while a refused one gives -1 after the
// remaining channels have been copied.
int UIM_GetDictionary_UserGamma(const fnd::Dictionary* dict, UserGamma* gamma) {
  if (!dict || !gamma) return -1;
  gamma->Size = readInt(*dict, "Size");
  gamma->UserGammaNumber = readInt(*dict, "UserGammaNumber");
  int result = 0;
  // Captures by reference so that a refusal in one channel reaches `result` without stopping the
  // others.
  auto channel = [&](std::string_view key, std::uint8_t* block) {
    const fnd::Value* v = dict->find(key);
    if (!v) return;
    const fnd::Data& data = v->toData();
    if (!v->isData() || data.size() != kUserGammaChannelBytes) {
      result = -1;  // a table of another size cannot be meant for this block
      return;
    }
    std::memcpy(block, data.data(), kUserGammaChannelBytes);
  };
  channel("Red", gamma->Red);
  channel("Green", gamma->Green);
  channel("Blue", gamma->Blue);
  return result;
}

// ---- strings ------------------------------------------------------------------------------

char* UIM_getStringInfo(const fnd::Value& string) {
  // Null can mean two things, a value that is not a string or a failed allocation; callers cannot
  // tell them apart.
  if (!string.isString()) return nullptr;
  const std::string s = string.toString();
  // Uses `malloc` because the owners release strings with `std::free`; the extra byte holds the
  // terminating zero that `c_str()` supplies.
  auto* copy = static_cast<char*>(std::malloc(s.size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}
