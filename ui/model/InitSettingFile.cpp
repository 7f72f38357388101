#include "ui/model/InitSettingFile.h"

#include <string_view>

#include "ui/model/SettingsDictionaryFile.h"

namespace {

const fnd::Dictionary* isfDictionaryAt(const fnd::Dictionary& d, std::string_view key) {
  const fnd::Value* v = d.find(key);
  return v && v->isDictionary() ? &v->toDictionary() : nullptr;
}

// The entry of the mode the window opens in: the basic or the advanced mode's, in the multi-scan
// mode that of the mode it came from.
const char* isfModeEntryKey(const fnd::Dictionary& stored) {
  const long long mode = stored.integer("Mode");
  const long long before = stored.integer("BeforeMode");
  if (mode == 1 || (mode == 2 && before == 1)) return "ExtendMode";
  return "StandardMode";
}

constexpr const char* kLargeScanQuestionKey = Quirel_InitSettingFile::kShowLargeScanKey;

// The entry of the mode the window opens in, when the state has one.
const fnd::Dictionary* isfWindowModeEntry(const fnd::Dictionary& stored) {
  return stored.contains("Mode") ? isfDictionaryAt(stored, isfModeEntryKey(stored)) : nullptr;
}

}  // namespace

std::optional<fnd::Dictionary> Quirel_InitSettingFile::read(const std::string& path) {
  return Quirel_SettingsDictionaryFile::read(path);
}

std::optional<Quirel_InitSettingFile::UIOffMessages> Quirel_InitSettingFile::uiOffMessages(
    const fnd::Dictionary& stored) {
  const fnd::Value* entry = stored.find(kUIOffModeKey);
  if (!entry) return std::nullopt;
  const fnd::Dictionary empty;
  const fnd::Dictionary& flags = entry->isDictionary() ? entry->toDictionary() : empty;
  return UIOffMessages{flags.boolean(kShowMultiPDFScanStartKey), flags.boolean(kShowAutoScanConfirmKey)};
}

bool Quirel_InitSettingFile::hasPreview(const fnd::Dictionary& stored) {
  if (!stored.contains("Mode")) return false;
  const long long mode = stored.integer("Mode");
  const long long before = stored.integer("BeforeMode");
  const char* key = nullptr;
  if (mode == 0 || (mode == 2 && before == 0)) key = "StandardMode";
  else if (mode == 1 || (mode == 2 && before == 1)) key = "ExtendMode";
  const fnd::Dictionary* entry = key ? isfDictionaryAt(stored, key) : nullptr;
  return entry && entry->boolean("HasPreview");
}

fnd::Dictionary Quirel_InitSettingFile::withoutStoredPreview(fnd::Dictionary stored) {
  for (const char* mode : {"StandardMode", "ExtendMode"}) {
    if (const fnd::Dictionary* found = isfDictionaryAt(stored, mode)) {
      fnd::Dictionary entry = *found;
      for (const char* key : {"HasPreview", "HasNonThumPreview", "HasThumPreview"})
        if (entry.contains(key)) entry.set(key, false);
      stored.set(mode, std::move(entry));
    }
  }
  return stored;
}

bool Quirel_InitSettingFile::asksBeforeLargeScan(const std::optional<fnd::Dictionary>& stored) {
  if (!stored) return true;
  const fnd::Dictionary* entry = isfWindowModeEntry(*stored);
  if (!entry) {
    const fnd::Dictionary* uiOff = isfDictionaryAt(*stored, kUIOffModeKey);
    const fnd::Value* flag = uiOff ? uiOff->find(kLargeScanQuestionKey) : nullptr;
    return flag && flag->isNumber() ? flag->toBool() : true;
  }
  const char* key = isfModeEntryKey(*stored);
  const fnd::Value* flag = entry->find(kLargeScanQuestionKey);
  // The advanced mode keeps its question on unless its entry holds a flag; the basic mode reads
  // a missing or non-numeric flag as off.
  if (std::string_view(key) == "ExtendMode") return flag && flag->isBool() ? flag->toBool() : true;
  return flag && flag->isNumber() ? flag->toBool() : false;
}

bool Quirel_InitSettingFile::largeScanQuestionOffOutsideWindow(const fnd::Dictionary& stored) {
  return !isfWindowModeEntry(stored) && !asksBeforeLargeScan(stored);
}

fnd::Dictionary Quirel_InitSettingFile::withoutLargeScanQuestion(fnd::Dictionary stored) {
  const fnd::Dictionary* found = isfWindowModeEntry(stored);
  // Without the window's entry, the UI-less mode's keeps it; never a mode entry made up here,
  // which the window would take for its whole last setting.
  const char* key = found ? isfModeEntryKey(stored) : kUIOffModeKey;
  if (!found) found = isfDictionaryAt(stored, kUIOffModeKey);
  fnd::Dictionary entry = found ? *found : fnd::Dictionary();
  entry.set(kLargeScanQuestionKey, false);
  stored.set(key, std::move(entry));
  return stored;
}
