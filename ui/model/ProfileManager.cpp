/*
 * Collects the installed colour profiles into source and target lists and rewrites the profile
 * choices of a preferences record so that they name entries of those lists.
 * checkAndSetProfilesData drives it: a list the list object lacks is built first, then the
 * matching correction pass reads it. Building runs an iteration callback per installed profile,
 * which filters on the header, and then marks the defaults. The correction passes walk the lists
 * backwards and keep the first hit, so the order in which entries are appended decides ties. The
 * manager itself holds no state; results live in the list object and the record.
 */
#include "ui/model/ProfileManager.h"

#include "imageio/IccProfile.h"
#include "imageio/InstalledProfiles.h"
#include "ui/model/PreferenceInfo.h"

namespace {

using imageio::IccProfile;

// The header as the iteration hands it; false when it is not a profile header.
bool headerOf(const fnd::Dictionary& data, IccProfile::Header& header) {
  const fnd::Data& bytes = data.data(imageio::kColorSyncProfileHeader);
  return IccProfile::parseHeader(bytes.data(), bytes.size(), header);
}

// The top byte of the version is the major number: 0x02400000 >> 24 is 2, while 0x04200000 gives 4
// and is refused.
bool isVersion2RGB(const IccProfile::Header& h) { return (h.version >> 24) == 2 && h.colorSpace == IccProfile::sigRGB; }

// A name as the user sees it: spaces at either end (which some profiles' descriptions carry)
// show as nothing.
std::string_view seenName(std::string_view name) {
  // For " sRGB " the first kept index is 1 and the last is 4, so substr(1, 4) gives "sRGB". The
  // view points into the caller's text and must not outlive it.
  const auto first = name.find_first_not_of(" \t");
  // A name of blanks alone ends here, since substr would throw on npos. The correction passes read
  // the empty result as no choice made.
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool InputProfileIterateProc(const fnd::Dictionary& data, Quirel_ProfileManager::Profiles* list) {
  IccProfile::Header h;
  // The order of the tests matters: headerOf fills h, and the later tests read it.
  if (list && headerOf(data, h) && isVersion2RGB(h) && h.deviceClass == IccProfile::sigScanner) {
    if (auto entry = Quirel_ProfileManager::makeProfileCMFromIterateData(data, true)) list->push_back(*entry);
  }
  return true;
}

bool OutputProfileIterateProc(const fnd::Dictionary& data, Quirel_ProfileManager::Profiles* list) {
  IccProfile::Header h;
  // The inner parentheses are needed because && binds tighter than ||; without them a printer
  // profile of any version or colour space would pass.
  if (list && headerOf(data, h) && isVersion2RGB(h) &&
      (h.deviceClass == IccProfile::sigMonitor || h.deviceClass == IccProfile::sigPrinter)) {
    if (auto entry = Quirel_ProfileManager::makeProfileCMFromIterateData(data, false)) list->push_back(*entry);
  }
  return true;
}

std::optional<Quirel_ProfileCM> Quirel_ProfileManager::makeProfileCMFromIterateData(const fnd::Dictionary& data,
                                                                                  bool inputProfile) {
  const std::string name = data.string(imageio::kColorSyncProfileDescription);
  const std::string path = data.string(imageio::kColorSyncProfileURL);
  // The name is what stored choices are matched by and the path is what goes into the record with
  // it, so an entry lacking either is of no use.
  if (name.empty() || path.empty()) return std::nullopt;
  return Quirel_ProfileCM(inputProfile, name, path);
}

Quirel_ProfileManager::Profiles Quirel_ProfileManager::getInputProfileList(
    const std::vector<std::string>& defaultPaths) const {
  Profiles list;
  const bool ok = imageio::InstalledProfiles::iterate(
      [&list](const fnd::Dictionary& data) { return InputProfileIterateProc(data, &list); });
  // A failed iteration returns what was gathered so far, with no default entries added.
  if (!ok) return list;
  for (std::size_t i = 0; i < defaultPaths.size(); ++i) {
    // A default path that yields no entry is skipped, but i still counts it: if path 0 is
    // unusable, path 1 keeps source type 1. Defaults go in after the installed profiles, so the
    // backward walk meets them before an installed entry of the same name.
    if (auto entry = getProfileWithFilePath(defaultPaths[i], true)) {
      entry->setDefault(true);
      entry->setSourceType(int(i));
      list.push_back(*entry);
    }
  }
  return list;
}

Quirel_ProfileManager::Profiles Quirel_ProfileManager::getOutputProfileList() const {
  Profiles list;
  const bool ok = imageio::InstalledProfiles::iterate(
      [&list](const fnd::Dictionary& data) { return OutputProfileIterateProc(data, &list); });
  if (!ok) return list;
  if (const auto display = getDefaultOutputProfile()) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      // When the same profile is listed twice, the later one alone is marked. If the display's
      // profile is known but did not pass the callback's filter, nothing matches and the list has
      // no default.
      if (isEqualProfile(&*it, &*display)) {
        it->setDefault(true);
        break;
      }
    }
  } else if (!list.empty()) {
    // Reached when the display's profile cannot be determined; the last entry then stands in. The
    // emptiness test guards back().
    list.back().setDefault(true);
  }
  return list;
}

std::optional<Quirel_ProfileCM> Quirel_ProfileManager::getDefaultOutputProfile() const {
  const std::string path = imageio::InstalledProfiles::displayProfilePath();
  if (path.empty()) return std::nullopt;
  return getProfileWithFilePath(path, false);
}

std::optional<Quirel_ProfileCM> Quirel_ProfileManager::getProfileWithFilePath(const std::string& path,
                                                                            bool inputProfile) const {
  if (path.empty()) return std::nullopt;
  const auto profile = IccProfile::createWithPath(path);
  if (!profile || profile->description().empty()) return std::nullopt;
  return Quirel_ProfileCM(inputProfile, profile->description(), path);
}

bool Quirel_ProfileManager::isSameName(const std::optional<std::string>& a, const std::string& b) {
  // Two blank names would compare equal here, so callers first check that the stored name has
  // something to show.
  return a && seenName(*a) == seenName(b);
}

bool Quirel_ProfileManager::isEqualProfile(const Quirel_ProfileCM* a, const Quirel_ProfileCM* b) {
  if (!a || !b) return !a && !b;
  // Unlike isSameName this compares exactly, spaces included.
  return a->getProfileName() == b->getProfileName() && a->getFilePath() == b->getFilePath();
}

void Quirel_ProfileManager::checkAndSetProfilesData(Quirel_ProfileCMList& lists,
                                                    Quirel_PreferenceInfo& preferences) const {
  if (!lists.getInputProfileList()) {
    // Without default paths the list is still built, but none of its entries is a default.
    lists.setInputProfileList(getInputProfileList(lists.getDefaultInputProfilePathList().value_or(
        std::vector<std::string>{})));
  }
  // The list is present by now, so the dereference is valid. The correction runs on every call,
  // also when the list was built earlier.
  checkAndSetInputProfilesData(*lists.getInputProfileList(), preferences);
  if (!lists.getOutputProfileList()) lists.setOutputProfileList(getOutputProfileList());
  checkAndSetOutputProfilesData(*lists.getOutputProfileList(), preferences);
}

void Quirel_ProfileManager::checkAndSetInputProfilesData(const Profiles& inputProfiles,
                                                         Quirel_PreferenceInfo& preferences) const {
  // The index is both the record's slot and the source type that getInputProfileList gave the
  // default entries.
  for (int index = 0; index < 3; ++index) {
    const std::string stored = preferences.getInputPf_Name(index);
    const Quirel_ProfileCM* byName = nullptr;
    const Quirel_ProfileCM* byDefault = nullptr;
    for (auto it = inputProfiles.rbegin(); it != inputProfiles.rend(); ++it) {
      // The first hit from the back is kept: if entries 2 and 5 both match, byName points to 5.
      // The pointers stay valid because the list is not changed here.
      if (!byName && !seenName(stored).empty() && isSameName(it->getProfileName(), stored)) byName = &*it;
      if (!byDefault && it->isDefault() && it->getSourceType() == index) byDefault = &*it;
    }
    if (byName) {
      // The entry's own spelling, which the pop-up's item bears.
      preferences.setInputPf_Name(index, byName->getProfileName());
      // The path is written along with the name, so a profile now installed elsewhere gets its
      // present path.
      preferences.setInputPf_FilePath(index, byName->getFilePath());
    } else if (byDefault) {
      // A stored name that matches no entry is replaced by the slot's default; with no default
      // either, the slot keeps what it had.
      preferences.setInputPf_Name(index, byDefault->getProfileName());
      preferences.setInputPf_FilePath(index, byDefault->getFilePath());
    }
  }
}

void Quirel_ProfileManager::checkAndSetOutputProfilesData(const Profiles& outputProfiles,
                                                          Quirel_PreferenceInfo& preferences) const {
  const std::string stored = preferences.getOutputPf_Name();
  const Quirel_ProfileCM* byName = nullptr;
  const Quirel_ProfileCM* byDefault = nullptr;
  for (auto it = outputProfiles.rbegin(); it != outputProfiles.rend(); ++it) {
    if (!byName && !seenName(stored).empty() && isSameName(it->getProfileName(), stored)) byName = &*it;
    if (!byDefault && it->isDefault()) byDefault = &*it;
  }
  // A match by name wins over the default, even when the default stands later in the list.
  if (byName) {
    preferences.setOutputPf_Name(byName->getProfileName());
    preferences.setOutputPf_FilePath(byName->getFilePath());
  } else if (byDefault && seenName(stored).empty()) {
    // Only a choice never made takes the default: a profile the user chose that is no longer
    // installed stays named, and a scan that cannot match into it says so, rather than matching
    // into another one unasked.
    preferences.setOutputPf_Name(byDefault->getProfileName());
    preferences.setOutputPf_FilePath(byDefault->getFilePath());
  }
}
