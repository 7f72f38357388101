/*
 * Builds the fallback names for a picture and wraps the search for the next free one in a callback
 * that holds its own copies of the strings.
 */
#include "launcher/save/KeptPictureNames.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

std::string SM_KeptPictureName(const std::string& target, const std::string& kindOf, int attempt) {
  std::string ext = fs::path(kindOf).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string stem = fs::path(target).stem().string();
  // For Scan.tif, a kind of page.JPG and attempt 2 this gives Scan.not-saved-2.jpg; attempt 1
  // carries no number.
  return stem + ".not-saved" + (attempt > 1 ? "-" + std::to_string(attempt) : std::string()) + ext;
}

imageio::FreeNames SM_KeptPictureFreeNames(const std::string& target, const std::string& kindOf,
                                           const std::string& folder) {
  return {[target, kindOf, folder](const std::string& taken) {
            for (int attempt = 2; attempt <= kKeptPictureNames; ++attempt) {
              const std::string next = (fs::path(folder) / SM_KeptPictureName(target, kindOf, attempt)).string();
              std::error_code ec;
              // A name whose existence cannot be checked counts as taken.
              if (next != taken && !fs::exists(next, ec) && !ec) return next;
            }
            return std::string();
          },
          {}};
}
