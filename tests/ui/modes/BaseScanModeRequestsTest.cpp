// Preview and scan requests: the settings post, the outward posts with the record's dictionary
// form, the request flags, the scan-end sound and the save settings.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ModesTestSupport.h"
#include "foundation/Paths.h"
#include "imageio/ColorSpace.h"
#include "ui/model/ProfileCMList.h"

using modes_test::PostLog;
using modes_test::RecordFiller;
using modes_test::TestScanMode;

namespace {

namespace fs = std::filesystem;

// Drives a scan mode object through preview and scan requests and checks the notifications that
// come out. A request first sends a settings post, a RecordFiller in scope answers it by filling
// the record, and the mode turns that record into the outward posts, which PostLog keeps in order.
// A scan is followed by one more post with the save settings. The log has to exist before the
// request under test, and the filler has to be alive while it runs, or the request returns false
// and nothing goes out. The cases vary the scanner info, the preferences and the filler, then
// compare names, senders and dictionary keys.
const std::vector<std::string> kRequestNames{"previewSettingFromStdPost", "previewSettingFromExtPost",
                                             "scanSettingFromStdPost",    "scanSettingFromExtPost",
                                             "previewModeChangePost",     "setScanSoundTimerPost",
                                             Quirel_PostNotification::kOverrideNotification};

// Only the names of the outward posts, in order.
std::vector<std::string> outward(const PostLog& log) {
  std::vector<std::string> names;
  for (const auto& p : log.posts) {
    // The word "Setting" drops the four settings posts; the other two inner posts lack it and are
    // named one by one. "ntfQuirel_SaveInfo" does not contain the word, so it counts as outward.
    if (p.name.find("Setting") == std::string::npos && p.name != "previewModeChangePost" &&
        p.name != "setScanSoundTimerPost")
      names.push_back(p.name);
  }
  return names;
}

// Needs a post whose CropItem array has at least one entry. The reference points into the post, so
// the log that owns the post has to outlive it.
const fnd::Dictionary& firstCrop(const PostLog::Post& post) { return post.info.array("CropItem")[0].toDictionary(); }

std::string requestFolder(const std::string& name) {
  const fs::path dir = fs::path(fnd::Paths::configDir()) / "requests" / name;
  // Emptied first, so files of an earlier run or of an earlier pass through a loop cannot satisfy
  // a check. The path is returned without a closing slash, which the save test relies on when it
  // expects one to be added.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

// An RGB profile (sRGB's) written as `name` in `folder`; its path.
std::string rgbProfileFile(const std::string& folder, const char* name) {
  const fnd::Data& bytes = imageio::ColorSpace::sRGBProfileData();
  const std::string path = (fs::path(folder) / name).string();
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the
  // profile is complete on disk before its path is handed out.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// A mode with everything a request needs. The controller is a plain int because only its address
// matters: the tests compare it with the sender of the outward posts. It is declared before the
// mode, so it is destroyed after it and the pointer the mode was given stays valid for the mode's
// whole life.
struct RequestRig {
  int controller = 0;
  TestScanMode mode;
  RecordFiller filler;
  std::shared_ptr<Quirel_PreferenceInfo> preferences = std::make_shared<Quirel_PreferenceInfo>();
  RequestRig() {
    mode.setUIMObject(&controller);
    // With this entry on, the requests are expected to carry IMAGEDOCUMENTTYPE.
    mode.setScannerInfo(modes_test::scannerWith({{"ImageDocumentTypeToSM", true}}));
    mode.setPreferenceInfo(preferences);
  }
};

}  // namespace

// Follows one preview from start to end: the settings post goes out under the mode's own address,
// the filler completes the record, and only then do the mode change and the preview request
// follow. The 7 has to come back as the progress status and the 128 has to reach the filler as the
// threshold.
TEST(BaseScanModeRequests, APreviewAsksForTheRecordThenSendsItAt300Dpi) {
  RequestRig rig;
  // Two frames of different resolution, to show that the preview touches the first alone: 600
  // becomes 300, while the second still goes out at 1200.
  rig.filler.resolutions = {600, 1200};
  PostLog log(kRequestNames);
  EXPECT_TRUE(rig.mode.postPreviewWithScan(false, false, true, false, true, true, true, true, 7, 128));

  EXPECT_EQ(log.names(), (std::vector<std::string>{"previewSettingFromStdPost", "previewModeChangePost",
                                                   "Preview_Scan"}));
  EXPECT_EQ(log.posts[0].sender, static_cast<const void*>(&rig.mode));
  // The cast matters: with several base classes the ModeLink part may have another address than
  // the whole object.
  EXPECT_EQ(rig.filler.modeObject, static_cast<ModeLink*>(&rig.mode));
  EXPECT_EQ(rig.filler.threshold, 128);
  EXPECT_EQ(log.posts[1].info.intValue("PreviewMode"), 0);
  const PostLog::Post& preview = log.posts[2];
  EXPECT_EQ(preview.sender, &rig.controller);
  EXPECT_EQ(firstCrop(preview).intValue("Resolution"), 300);
  EXPECT_EQ(preview.info.array("CropItem")[1]["Resolution"].toInt(), 1200);
  EXPECT_TRUE(preview.info.contains("INPUTDOCUMENTSIZE"));
  EXPECT_TRUE(preview.info.contains("IMAGEDOCUMENTTYPE"));

  EXPECT_FALSE(rig.mode.getNeedScan());
  EXPECT_FALSE(rig.mode.getRedrawPreview());
  EXPECT_FALSE(rig.mode.getOriginalScan());  // cleared when the request returns
  EXPECT_TRUE(rig.mode.getPreviewAtStart());
  EXPECT_TRUE(rig.mode.getCreateFilmCrop());
  EXPECT_TRUE(rig.mode.getChangeThumbnailSize());
  EXPECT_EQ(rig.mode.getProgressStatus(), 7);
  EXPECT_FALSE(rig.mode.getChangeFavoriteSetting());
  // The eleventh argument has a default. Left out in the first call it gave false; passed as true
  // here it has to turn the favourite setting flag on, on the same mode object.
  EXPECT_TRUE(rig.mode.postPreviewWithScan(false, false, false, true, false, false, false, false, 0, 0, true));
  EXPECT_TRUE(rig.mode.getChangeFavoriteSetting());
}

TEST(BaseScanModeRequests, ZoomAndModeChangeChooseTheNamesAndTheAdvancedModeItsOwnSettingsPost) {
  struct Case {
    int uiMode;
    bool zoom, change;
    std::vector<std::string> names;
    int previewMode;
  };
  // Zoom picks Zoom_Scan over Preview_Scan and makes PreviewMode 1 instead of 0. Without a mode
  // change there is no previewModeChangePost, so the -1 in those rows is never compared. UI mode 1
  // changes the settings post alone: the outward name stays Preview_Scan.
  for (const Case& c :
       {Case{0, true, true, {"previewSettingFromStdPost", "previewModeChangePost", "Zoom_Scan"}, 1},
        Case{0, true, false, {"previewSettingFromStdPost", "Zoom_Scan"}, -1},
        Case{0, false, false, {"previewSettingFromStdPost", "Preview_Scan"}, -1},
        Case{1, false, true, {"previewSettingFromExtPost", "previewModeChangePost", "Preview_Scan"}, 0}}) {
    RequestRig rig;
    rig.mode.mUIMode = c.uiMode;
    PostLog log(kRequestNames);
    EXPECT_TRUE(rig.mode.postPreviewWithScan(false, c.zoom, c.change, true, false, false, false, false, 0, 0));
    EXPECT_EQ(log.names(), c.names);
    if (const PostLog::Post* p = log.find("previewModeChangePost")) {
      EXPECT_EQ(p->info.intValue("PreviewMode"), c.previewMode);
    }
  }
}

TEST(BaseScanModeRequests, AScanKeepsTheFrameResolutionAndIsFollowedByTheSaveSettings) {
  // Both UI modes run the same checks; only the names of the settings post and of the scan request
  // differ.
  for (int uiMode : {0, 1}) {
    RequestRig rig;
    rig.mode.mUIMode = uiMode;
    const std::string folder = requestFolder("save");
    rig.preferences->setSaveName("Holiday");
    rig.preferences->setSavePath(folder);
    rig.preferences->setSavePathBookmarkURL(folder);
    rig.preferences->setFileFormat(1);
    rig.preferences->setFileCompression(2);
    rig.preferences->setColorSetting(1, 1);
    const std::string out = rgbProfileFile(folder, "out.icc");
    rig.preferences->setOutputPf_FilePath(out);
    rig.preferences->setEnableLargeScan(true);
    rig.filler.colorMode = 1;
    rig.filler.colorSetting = 1;
    // Colour setting 1 stays 1 only if both profiles of the record can be read as RGB. With either
    // one gone, the save settings would carry setting 2 and not this output profile.
    rig.filler.sourceProfile = rgbProfileFile(folder, "in.icc");
    rig.filler.targetProfile = out;
    // A preview first, with several flags on, so that the checks below show the scan resetting
    // them rather than finding them at their starting values. The log is made after it and
    // therefore holds the scan's posts alone.
    rig.mode.postPreviewWithScan(false, false, false, true, true, false, true, false, 0, 0);
    PostLog log(kRequestNames);
    EXPECT_TRUE(rig.mode.postScan());

    const char* settings = uiMode ? "scanSettingFromExtPost" : "scanSettingFromStdPost";
    const char* scan = uiMode ? "AdvancedMode_Scan" : "StandardMode_Scan";
    EXPECT_EQ(log.names(), (std::vector<std::string>{settings, scan, "ntfQuirel_SaveInfo"}));
    const PostLog::Post& request = log.posts[1];
    // The frame's own resolution goes out, where a preview would have put 300.
    EXPECT_EQ(firstCrop(request).intValue("Resolution"), 600);
    EXPECT_FALSE(request.info.contains("INPUTDOCUMENTSIZE"));
    EXPECT_TRUE(request.info.contains("IMAGEDOCUMENTTYPE"));
    EXPECT_EQ(rig.filler.threshold, 0);
    EXPECT_TRUE(rig.mode.getNeedScan());
    EXPECT_FALSE(rig.mode.getOriginalScan());
    EXPECT_FALSE(rig.mode.getCreateFilmCrop());

    const PostLog::Post& save = log.posts[2];
    EXPECT_EQ(save.sender, &rig.controller);
    // The eight keys are the ones checked below, so this also proves that nothing else is sent,
    // such as ColourUnmatched when the matching can be made.
    EXPECT_EQ(save.info.size(), 8u);
    EXPECT_EQ(save.info.string("SaveFileName"), "Holiday");
    EXPECT_EQ(save.info.string("SaveFilePath"), folder + "/");
    // Compares the places on disk, not the spelling, so a bookmark path written in another form
    // still passes.
    EXPECT_TRUE(fs::equivalent(save.info.string("SaveFilePathBookmark"), folder));
    EXPECT_EQ(save.info.intValue("SaveFileFormat"), 1);
    EXPECT_EQ(save.info.intValue("SaveCompression"), 2);
    EXPECT_EQ(save.info.intValue("ColorSetting"), 1);  // the grayscale entry
    EXPECT_EQ(save.info.string("OutputPf_FilePath"), out);
    EXPECT_TRUE(save.info.boolean("isLargeTif"));
  }
}

// With colour matching (1) the file is to carry the output profile only when the scan module
// can match into it: both of the record's profiles readable RGB profiles; else the scanner's own.
TEST(BaseScanModeRequests, TheProfileOfTheSaveSettingsFollowsTheColourSettingAndTheInputSource) {
  const std::string folder = requestFolder("profiles");
  const std::string in = rgbProfileFile(folder, "in.icc"), out = rgbProfileFile(folder, "out.icc");
  struct Case {
    int colorSetting;
    int inputSource;
    bool withList;
    const char* profile;  // null: no key; "out": the preferences' output profile
    const char* matchFrom = "";  // colour setting 1: the record's source profile ("in": readable)
  };
  // With setting 2 the input source picks from the default list: 0, 1 and 2 take the first path, 3
  // and 5 the second, 4 and 6 the third. Source 7, or no list, leaves the key out. Setting 1 with
  // readable profiles names the output profile even for source 7; with an unreadable source
  // profile it falls back to the list, so source 0 gives the reflective path. Setting 0 needs no
  // list.
  for (const Case c : {Case{2, 0, true, "/in/reflective.icc"}, Case{2, 1, true, "/in/reflective.icc"},
                       Case{2, 2, true, "/in/reflective.icc"}, Case{2, 3, true, "/in/negative.icc"},
                       Case{2, 5, true, "/in/negative.icc"}, Case{2, 4, true, "/in/positive.icc"},
                       Case{2, 6, true, "/in/positive.icc"}, Case{2, 7, true, nullptr}, Case{2, 0, false, nullptr},
                       Case{1, 7, true, "out", "in"}, Case{1, 0, true, "/in/reflective.icc", "/gone.icc"},
                       Case{1, 0, true, "/in/reflective.icc", ""}, Case{0, 3, false, "out"}}) {
    RequestRig rig;
    if (c.colorSetting == 1) {
      // "in" stands for the real file; "/gone.icc" and the empty path are passed on as they are,
      // to make the matching fail.
      rig.filler.sourceProfile = std::string(c.matchFrom) == "in" ? in : c.matchFrom;
      rig.filler.targetProfile = out;
    }
    auto profiles = std::make_shared<Quirel_ProfileCMList>();
    if (c.withList)
      profiles->setDefaultInputProfilePathList(
          std::vector<std::string>{"/in/reflective.icc", "/in/negative.icc", "/in/positive.icc"});
    rig.mode.setProfileCMList(profiles);
    rig.preferences->setOutputPf_FilePath(out);
    rig.filler.colorSetting = c.colorSetting;
    rig.filler.inputSource = c.inputSource;
    PostLog log(kRequestNames);
    ASSERT_TRUE(rig.mode.postScan());
    const PostLog::Post* save = log.find("ntfQuirel_SaveInfo");
    ASSERT_NE(save, nullptr);
    if (c.profile)
      EXPECT_EQ(save->info.string("OutputPf_FilePath"), std::string(c.profile) == "out" ? out : c.profile)
          << c.colorSetting << " " << c.inputSource;
    else
      EXPECT_FALSE(save->info.contains("OutputPf_FilePath")) << c.colorSetting << " " << c.inputSource;
    // No save bookmark in these preferences: the key is left out, not sent empty.
    EXPECT_FALSE(save->info.contains("SaveFilePathBookmark"));
    // Matching that cannot be made: the scanner's colours, asked of the scan module and named
    // in the save settings, with the profile at fault and why.
    const bool unmatched = c.colorSetting == 1 && std::string(c.matchFrom) != "in";
    EXPECT_EQ(save->info.boolean("ColourUnmatched"), unmatched);
    if (unmatched) {
      // The record asked for 1. The save settings and the scan request both have to say 2, or the
      // file would be labelled with colours it was not scanned in.
      EXPECT_EQ(save->info.integer("ColorSetting"), 2);
      EXPECT_EQ(save->info.string("UnmatchedProfile"), c.matchFrom);
      EXPECT_FALSE(save->info.string("UnmatchedWhy").empty());
      const PostLog::Post* scan = log.find("StandardMode_Scan");
      ASSERT_NE(scan, nullptr);
      EXPECT_EQ(scan->info.dictionary("ScanSetting").integer("ColorSetting"), 2);
    }
  }
}

TEST(BaseScanModeRequests, TheScanEndSoundNeedsTheSwitchAReadablePlainFileAndAScan) {
  const std::string folder = requestFolder("sound");
  const std::string plain = folder + "/end.wav";
  std::ofstream(plain) << "RIFF";
  const std::string locked = folder + "/locked.wav";
  std::ofstream(locked) << "RIFF";
  ::chmod(locked.c_str(), 0);
  // Permission bits do not stop a privileged user from reading, so the outcome for the locked file
  // is probed here instead of being fixed in the table.
  const bool canReadLocked = std::ifstream(locked).good();  // true when run with every right
  enum Request { PreviewScan, PreviewOnly, Scan };
  struct Case {
    bool sound;
    std::string path;
    Request request;
    bool armed;
  };
  // Each unarmed row breaks one condition: a preview without a scan, the switch off, a folder in
  // place of a file, a file that does not exist, an empty path. The locked file follows the probe
  // above.
  for (const Case& c : {Case{true, plain, PreviewScan, true}, Case{true, plain, PreviewOnly, false},
                        Case{true, plain, Scan, true}, Case{false, plain, Scan, false},
                        Case{true, folder, Scan, false}, Case{true, folder + "/missing.wav", Scan, false},
                        Case{true, "", Scan, false}, Case{true, locked, Scan, canReadLocked}}) {
    RequestRig rig;
    rig.preferences->setSound(c.sound);
    rig.preferences->setSoundPath(c.path);
    // Watches the sound post alone, so an empty log means that the timer was not asked for.
    PostLog log({"setScanSoundTimerPost"});
    if (c.request == Scan)
      rig.mode.postScan();
    else
      rig.mode.postPreviewWithScan(c.request == PreviewScan, false, false, true, false, false, false, false, 0, 0);
    EXPECT_EQ(!log.posts.empty(), c.armed) << c.path << " request " << c.request;
    if (!log.posts.empty()) {
      EXPECT_EQ(log.posts[0].sender, static_cast<const void*>(&rig.mode));
    }
  }
  ::chmod(locked.c_str(), 0600);
}

// With no controller set, the mode's own address stands in as sender of the outward posts too, so
// every logged post has the same sender. The scan still succeeds without preferences.
TEST(BaseScanModeRequests, AModeWithoutAWindowControllerPostsAsItself) {
  TestScanMode mode;
  RecordFiller filler;
  PostLog log(kRequestNames);
  EXPECT_TRUE(mode.postPreviewWithScan(false, false, false, true, false, false, false, false, 0, 0));
  EXPECT_TRUE(mode.postScan());  // no preferences: the save settings carry only what the record says
  EXPECT_EQ(outward(log), (std::vector<std::string>{"Preview_Scan", "StandardMode_Scan", "ntfQuirel_SaveInfo"}));
  for (const auto& p : log.posts) EXPECT_EQ(p.sender, static_cast<const void*>(&mode)) << p.name;
  EXPECT_TRUE(log.find("ntfQuirel_SaveInfo")->info.empty());
}

TEST(BaseScanModeRequests, NothingIsSentWithoutAWholeRecord) {
  enum Fault { NoFirstCrop, Refused, NobodyFills, NoTemporaryPath };
  struct Case {
    Fault fault;
    bool previewSent;
    bool scanSent;
  };
  // An empty frame list stops the preview, which has to set the first frame's resolution, but not
  // the scan, which leaves the resolutions alone. A refusal, no answer at all, or a record without
  // its temporary path stops both.
  for (const Case c : {Case{NoFirstCrop, false, true}, Case{Refused, false, false}, Case{NobodyFills, false, false},
                       Case{NoTemporaryPath, false, false}}) {
    int controller = 0;
    TestScanMode mode;
    mode.setUIMObject(&controller);
    // Optional, because in the NobodyFills case no filler may exist at all, not even an idle one.
    std::optional<RecordFiller> filler;
    if (c.fault != NobodyFills) filler.emplace();
    if (c.fault == NoFirstCrop) filler->resolutions.clear();
    if (c.fault == Refused) filler->refuse = true;
    if (c.fault == NoTemporaryPath) filler->withTemporaryPath = false;

    PostLog log(kRequestNames);
    EXPECT_EQ(mode.postPreviewWithScan(false, true, true, true, true, false, false, false, 0, 0), c.previewSent)
        << c.fault;
    // Zoom and mode change were both asked for, so this post would be here if the mode announced
    // the change before it had a whole record.
    EXPECT_EQ(log.find("previewModeChangePost"), nullptr) << c.fault;
    EXPECT_TRUE(outward(log).empty()) << c.fault;
    EXPECT_FALSE(mode.getOriginalScan());
    EXPECT_EQ(mode.postScan(), c.scanSent) << c.fault;
    // The preview added nothing outward, as checked above, so the two posts counted are the scan
    // request and its save settings.
    EXPECT_EQ(outward(log).size(), c.scanSent ? 2u : 0u) << c.fault;
  }
}
