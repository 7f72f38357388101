/*
 * Serves interface texts from one localisation bundle that is chosen at construction and never
 * changed afterwards in this class. One constructor posts a question for a language number and
 * opens the matching resource folder; the other finds a bundle by identifier and also loads the
 * remap list. Both member look-ups hand these two members to the static lookUp functions, which
 * ask the bundle and, on a miss, ask once more under the remapped key. A missing bundle is not an
 * error: it travels through as nullopt.
 */
#include "ui/base/PVLocalizedString.h"

#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "ui/base/PVLanguageNum.h"

// The answer has to be stored during the post, because ask reads the carrier as soon as the post
// returns. An unanswered question leaves 0, which yields an empty path and a null FWBundle.
Quirel_PVLocalizedString::Quirel_PVLocalizedString(fnd::NotificationCenter& center)
    : mlngNum(Quirel_PVLanguageNum::ask(center)) {
  const std::string path = bundlePathForLanguage(mlngNum);
  if (!path.empty()) FWBundle = fnd::Bundle::atPath(path);
}

// The language number stays 0 here, so languageNum says nothing about a bundle opened by
// identifier.
Quirel_PVLocalizedString::Quirel_PVLocalizedString(std::string_view bundleStr)
    : FWBundle(fnd::Bundle::withIdentifier(bundleStr)) {
  // The list is loaded even when no bundle was found; it then has no effect, since lookUp returns
  // before it reads the list.
  const std::string path = fnd::Bundle::main().pathForResource(kRemapResource, "plist");
  if (path.empty()) return;
  fnd::PropertyList::Result r = fnd::PropertyList::readFile(path);
  // An unreadable list is the same as none: look-ups simply get no second try.
  if (r.ok() && r.value->isDictionary()) localizeKeyDic = r.value->toDictionary();
}

// The two language bundles are resource folders of ours: there are no system framework folders
// to look in here.
std::string Quirel_PVLocalizedString::bundlePathForLanguage(std::int32_t languageNum) {
  // For example, 7 gives the resource folder followed by /PV7LocalizedString, while 0 or 5 gives
  // the empty string that the constructor takes as no bundle.
  const char* folder = languageNum == 7 ? kLanguage7Folder : languageNum == 4 ? kLanguage4Folder : nullptr;
  if (!folder) return {};
  return fnd::Paths::resourceDir() + "/" + folder;
}

std::optional<std::string> Quirel_PVLocalizedString::bundleStr() const {
  if (!FWBundle) return std::nullopt;
  std::string id = FWBundle->identifier();
  if (id.empty()) return std::nullopt;
  return id;
}

namespace {
// An entry that is not a string counts as no mapping. The mapped key is not mapped again, so a
// chain of entries is followed for one step only.
std::optional<std::string> remappedKey(const fnd::Dictionary* remap, std::string_view key) {
  if (!remap) return std::nullopt;
  const fnd::Value* entry = remap->find(key);
  if (!entry || !entry->isString()) return std::nullopt;
  return entry->toString();
}
}  // namespace

std::optional<std::string> Quirel_PVLocalizedString::lookUp(const fnd::Bundle* bundle, const fnd::Dictionary* remap,
                                                            std::string_view key, std::string_view table) {
  if (!bundle) return std::nullopt;
  // The word none is passed as the default so that a missing text can be told from a found one by
  // comparing the answer with it.
  std::string answer = bundle->localizedString(key, kNone, table);
  if (answer != kNone) return answer;
  std::optional<std::string> other = remappedKey(remap, key);
  if (!other) return answer;
  return bundle->localizedString(*other, kNone, table);
}

std::optional<std::string> Quirel_PVLocalizedString::lookUp(const fnd::Bundle* bundle, const fnd::Dictionary* remap,
                                                            std::string_view key, std::string_view value,
                                                            std::string_view table) {
  if (!bundle) return std::nullopt;
  // With key A and default Scan, the answer Scan counts as a miss and the remapped key is tried
  // with the same default, so Scan still comes back if that fails too.
  std::string answer = bundle->localizedString(key, value, table);
  // Without a default value the bundle answers the key itself for a missing text.
  const bool failed = value.empty() ? answer == key : answer == value;
  if (!failed) return answer;
  std::optional<std::string> other = remappedKey(remap, key);
  if (!other) return answer;
  return bundle->localizedString(*other, value, table);
}

std::optional<std::string> Quirel_PVLocalizedString::ls_localizedStringForKey(std::string_view key,
                                                                             std::string_view table) const {
  // A null remap pointer switches off the second try, as for objects built from a language number.
  return lookUp(FWBundle, localizeKeyDic ? &*localizeKeyDic : nullptr, key, table);
}

std::optional<std::string> Quirel_PVLocalizedString::ls_localizedStringForKey(std::string_view key,
                                                                             std::string_view value,
                                                                             std::string_view table) const {
  return lookUp(FWBundle, localizeKeyDic ? &*localizeKeyDic : nullptr, key, value, table);
}
