#pragma once

// Another program taking a picture's name while the picture is being saved: what it writes there,
// and the name a picture's partial file is written for.

#include <filesystem>
#include <string>

namespace launchertest {

inline constexpr const char* kOtherProgramsFile = "another program's file";

// "NAME" of ".NAME.trivolan-SERIAL.part", in the same folder.
inline std::filesystem::path targetOfPart(const std::filesystem::path& part) {
  const std::string name = part.filename().string();
  return part.parent_path() / name.substr(1, name.rfind(".trivolan-") - 1);
}

}  // namespace launchertest
