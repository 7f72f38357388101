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

// The bytes of an RGB profile that pixels can be in; nothing for any other file. Only a regular
// file is opened, so that a pipe named there cannot hold the scan up.
std::optional<fnd::Data> pixelProfile(const char* path) {
  if (!path || !*path) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kLargestProfile) return std::nullopt;
  fnd::Data bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return std::nullopt;
  const auto profile = imageio::IccProfile::createWithData(bytes);
  if (!profile || !profile->describesPixels() || profile->colorSpace() != imageio::IccProfile::sigRGB)
    return std::nullopt;
  return bytes;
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

bool Quirel_SaveColour::canMatch(const ColorSyncSetting& sync) {
  const std::optional<fnd::Data> from = pixelProfile(sync.SourceProfile);
  const std::optional<fnd::Data> to = from ? pixelProfile(sync.TargetProfile) : std::nullopt;
  if (!to) return false;
  // A profile whose header reads but whose tables do not (cut short, say) joins nothing.
  const imageio::CodecModule* codecs = imageio::codecModule();
  return codecs && codecs->makeTransform(*from, 3, *to, 3, false) != nullptr;
}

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
  if (asked == 1 && canMatch(record.Setting.ColorSync)) {
    d.set("ColorSetting", 1);
    d.set("OutputPf_FilePath", std::string(record.Setting.ColorSync.TargetProfile));
    return d;
  }
  if (asked == 1 || asked == 2) {
    // The scan module leaves the scanner's colours: the scanner's own profile names them.
    d.set("ColorSetting", 2);
    const std::string own = deviceProfile(record.InputSource, profiles);
    if (!own.empty()) d.set("OutputPf_FilePath", own);
    if (asked == 1) d.set("ColourUnmatched", true);
    return d;
  }
  d.set("ColorSetting", 0);
  return d;
}
