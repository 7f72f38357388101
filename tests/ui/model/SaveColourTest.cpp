// The colour keys of a scan's save settings, decided from its record: the tag names the space
// the scan module leaves the pixels in, for every colour setting and for profiles that read
// but cannot be matched.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RgbProfile.h"
#include "TestEnvironment.h"
#include "ui/model/ProfileCMList.h"
#include "ui/model/SaveColour.h"

namespace {

namespace fs = std::filesystem;

// Each case fills a record, runs decide and checks three results: the colour tag, the profile path
// named with it, and whether a requested match could not be done.
TEST(SaveColour, TheTagNamesTheSpaceTheRecordLeavesThePixelsIn) {
  const fs::path folder = testenv::freshFolder("save-colour");
  const std::string in = testprofiles::writeRgbProfile((folder / "in.icc").string(), 1.0);
  const std::string out = testprofiles::writeRgbProfile((folder / "out.icc").string(), 2.2);
  const std::string link = testprofiles::writeDeviceLink((folder / "link.icc").string());
  const std::string cut = (folder / "cut.icc").string();
  {
    // An ICC header takes 128 bytes, so the first 200 bytes keep it whole and break off before the
    // tag data. The file looks like a profile but cannot be used for matching.
    std::ifstream whole(in, std::ios::binary);
    std::vector<char> head(200);
    whole.read(head.data(), std::streamsize(head.size()));
    std::ofstream(cut, std::ios::binary).write(head.data(), whole.gcount());
  }
  Quirel_ProfileCMList profiles;
  // The position picks the scanner's own profile: in the cases below input source 0 uses the
  // first, 3 the second and 4 the third, while 7 has none. These files do not exist, as only their
  // paths are compared.
  profiles.setDefaultInputProfilePathList(std::vector<std::string>{"/own/reflective.icc", "/own/negative.icc",
                                                                   "/own/positive.icc"});
  const struct {
    const char* what;
    int setting, inputSource;
    std::string source, target;
    int tag;               // the save settings' ColorSetting
    const char* profile;   // null: none named
    // True only where setting 1 asked for matching and it failed; the tag then falls back to 2,
    // device colour.
    bool unmatched;
  } cases[] = {
      {"matched", 1, 0, in, out, 1, "out", false},
      {"the scanner's own matching into sRGB", 0, 0, in, out, 0, nullptr, false},
      {"device colour, platen", 2, 0, in, out, 2, "/own/reflective.icc", false},
      {"device colour, positive film", 2, 4, in, out, 2, "/own/positive.icc", false},
      {"a source cut short", 1, 0, cut, out, 2, "/own/reflective.icc", true},
      {"a device link as the target", 1, 3, in, link, 2, "/own/negative.icc", true},
      {"a target that is gone", 1, 0, in, (folder / "gone.icc").string(), 2, "/own/reflective.icc", true},
      {"no own profile for the source", 1, 7, in, link, 2, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScanInfo record{};
    record.Setting.ColorSetting = c.setting;
    record.InputSource = c.inputSource;
    // Local copies give the record the writable character pointers it needs, and they must outlive
    // the decide call.
    std::string source = c.source, target = c.target;
    record.Setting.ColorSync.SourceProfile = source.data();
    record.Setting.ColorSync.TargetProfile = target.data();
    const fnd::Dictionary keys = Quirel_SaveColour::decide(record, &profiles);
    EXPECT_EQ(keys.integer("ColorSetting"), c.tag);
    // "out" is a marker for the target file's real path, which is only known at run time; other
    // names are compared literally.
    if (c.profile)
      EXPECT_EQ(keys.string("OutputPf_FilePath"), std::string(c.profile) == "out" ? out : c.profile);
    else
      EXPECT_FALSE(keys.contains("OutputPf_FilePath"));
    EXPECT_EQ(keys.boolean("ColourUnmatched"), c.unmatched);
  }
}

}  // namespace
