#pragma once

#include <optional>
#include <string>

#include "foundation/Value.h"
#include "scanrecord/ScanInfo.h"

class Quirel_ProfileCMList;

// The colour keys of a scan's save settings, decided from the scan record that decides the
// pixels, so that the file's tag names the space its pixels are in: the output profile when the
// pixels were matched into it, the scanner's own profile when they keep the scanner's colours
// (asked for, or matching that cannot be made), sRGB otherwise.
class Quirel_SaveColour {
 public:
  // "ColorSetting" (0 sRGB, 1 matched, 2 the scanner's colours), "OutputPf_FilePath" when a
  // profile names the pixels' space, and "ColourUnmatched" true when matching was asked for
  // and cannot be made, with the profile at fault ("UnmatchedProfile") and why ("UnmatchedWhy", the key of its words in
  // the launcher's string table).
  static fnd::Dictionary decide(const ScanInfo& record, const Quirel_ProfileCMList* profiles);
  // Both profiles of a matching request are RGB profiles that pixels can be in, and a transform
  // joins them: what the scan module needs to match.
  static bool canMatch(const ColorSyncSetting& sync);
  // The profile that keeps a matching request from being made, and why; none when it can be.
  struct Unmatched {
    std::string profile;
    std::string why;  // a key of the launcher's string table
  };
  static std::optional<Unmatched> whyCannotMatch(const ColorSyncSetting& sync);
  // The scanner's own profile for an input source (reflective, negative or positive); empty
  // when the list has none for it.
  static std::string deviceProfile(int inputSource, const Quirel_ProfileCMList* profiles);
};
