#include "ui/model/SaveColour.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "imageio/CodecModule.h"
#include "imageio/IccProfile.h"
#include "ui/model/ProfileCMList.h"

namespace {

// Larger than any profile a scanner or display has.
constexpr std::uintmax_t kLargestProfile = 16u * 1024 * 1024;

// Why a file cannot be a profile that pixels are in, as the key of its words in the launcher's
// string table; nothing when it can. Only a regular file is
// opened, so that a pipe named there cannot hold the scan up.
std::optional<std::string> whyNoPixelProfile(const char* path, fnd::Data* bytesOut) {
  if (!path || !*path) return std::string("PVTO_PROFILE_WHY_UNNAMED");
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return std::string("PVTO_PROFILE_WHY_MISSING");
  if (std::filesystem::is_directory(status)) return std::string("PVTO_PROFILE_WHY_FOLDER");
  if (!std::filesystem::is_regular_file(status)) return std::string("PVTO_PROFILE_WHY_NOT_FILE");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::string("PVTO_PROFILE_WHY_NO_SIZE");
  if (size > kLargestProfile) return std::string("PVTO_PROFILE_WHY_TOO_LARGE");
  fnd::Data bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
    return std::string("PVTO_PROFILE_WHY_UNREADABLE");
  const auto profile = imageio::IccProfile::createWithData(bytes);
  if (!profile) return std::string("PVTO_PROFILE_WHY_NOT_PROFILE");
  if (!profile->describesPixels())
    return std::string("PVTO_PROFILE_WHY_NOT_DEVICE");
  if (profile->colorSpace() != imageio::IccProfile::sigRGB) return std::string("PVTO_PROFILE_WHY_NOT_RGB");
  if (bytesOut) *bytesOut = std::move(bytes);
  return std::nullopt;
}

int profileSlot(int inputSource) {
  switch (inputSource) {
    case 0:
    case 1:
    case 2: return 0;
    case 3:
    case 5: return 1;
    case 4:
    case 6: return 2;
    default: return -1;
  }
}

}  // namespace

std::optional<Quirel_SaveColour::Unmatched> Quirel_SaveColour::whyCannotMatch(const ColorSyncSetting& sync) {
  fnd::Data from, to;
  if (std::optional<std::string> why = whyNoPixelProfile(sync.SourceProfile, &from))
    return Unmatched{sync.SourceProfile ? sync.SourceProfile : "", *why};
  const std::string target = sync.TargetProfile ? sync.TargetProfile : "";
  if (std::optional<std::string> why = whyNoPixelProfile(sync.TargetProfile, &to)) return Unmatched{target, *why};
  // A profile whose header reads but whose tables do not (cut short, say) joins nothing.
  const imageio::CodecModule* codecs = imageio::codecModule();
  if (!codecs) return Unmatched{target, "PVTO_PROFILE_WHY_NO_LIBRARY"};
  if (!codecs->makeTransform(from, 3, to, 3, false)) {
    // Which of the two is at fault: the one that joins no profile at all, itself included.
    const bool sourceJoins = codecs->makeTransform(from, 3, from, 3, false) != nullptr;
    return Unmatched{sourceJoins ? target : std::string(sync.SourceProfile), "PVTO_PROFILE_WHY_DAMAGED"};
  }
  return std::nullopt;
}

bool Quirel_SaveColour::canMatch(const ColorSyncSetting& sync) { return !whyCannotMatch(sync); }

std::string Quirel_SaveColour::deviceProfile(int inputSource, const Quirel_ProfileCMList* profiles) {
  const int slot = profileSlot(inputSource);
  if (slot < 0 || !profiles) return {};
  const auto& paths = profiles->getDefaultInputProfilePathList();
  if (!paths || static_cast<std::size_t>(slot) >= paths->size()) return {};
  return (*paths)[static_cast<std::size_t>(slot)];
}

fnd::Dictionary Quirel_SaveColour::decide(const ScanInfo& record, const Quirel_ProfileCMList* profiles) {
  fnd::Dictionary d;
  const int asked = record.Setting.ColorSetting;
  const std::optional<Unmatched> unmatched =
      asked == 1 ? whyCannotMatch(record.Setting.ColorSync) : std::nullopt;
  if (asked == 1 && !unmatched) {
    d.set("ColorSetting", 1);
    d.set("OutputPf_FilePath", std::string(record.Setting.ColorSync.TargetProfile));
    return d;
  }
  if (asked == 1 || asked == 2) {
    // The scan module leaves the scanner's colours: the scanner's own profile names them.
    d.set("ColorSetting", 2);
    const std::string own = deviceProfile(record.InputSource, profiles);
    if (!own.empty()) d.set("OutputPf_FilePath", own);
    if (unmatched) {
      d.set("ColourUnmatched", true);
      d.set("UnmatchedProfile", unmatched->profile);
      d.set("UnmatchedWhy", unmatched->why);
    }
    return d;
  }
  d.set("ColorSetting", 0);
  return d;
}
