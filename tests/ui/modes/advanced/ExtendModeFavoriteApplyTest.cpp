// The advanced mode's default settings and stored favourites chosen from the pop-up: the
// question and the refusal answered through kit, what is cleared and posted, and which
// favourites end in a new preview request.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExtendModeFlowRig.h"
#include "TestEnvironment.h"
#include "ui/controls/CTRLS_FavoritePopup.h"
#include "ui/model/FavoriteSetting.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ToneSetting.h"

namespace ext_favorite_apply_test {

using namespace flow_rig;
using modes_test::PostLog;

// Chooses the default settings or a stored favourite by its number and checks what the advanced
// mode then asks, clears, applies and posts. A test with favourites writes them to a fresh folder,
// points the mode's settings path there, often brings the preferences in line with the favourite,
// and then selects the number and calls the change handler. The post log and the answer to an
// expected box must be ready before the choice, because the handler shows the box and sends its
// posts while it runs. Results are read from the mode's favourite number, its crops, its records
// per source and the log.
class Peek : public FlowMode {
 public:
  using Quirel_ExtendMode::mHasNonThumPreview;
};
Peek& peek(FlowMode& m) { return static_cast<Peek&>(m); }

// The names handed to a PostLog are the posts it watches, so a name missing here would make a
// count of 0 mean nothing. The two added names belong to the reset to default settings.
std::vector<std::string> applyNames() {
  std::vector<std::string> names = flowNames();
  names.push_back("setDefaultSettingFromExtendModePost");
  names.push_back("removeThumbnailImagePost");
  return names;
}

// A favourite that matches the rig's platen: source 0, paper 0, colour mode 3.
std::unique_ptr<Quirel_FavoriteSetting> platenFavorite(int index, const std::string& name) {
  // All values are ones the mode accepts, so a test that changes one field can put the outcome
  // down to that field. The resolution of 300 is also that of the rig's frames, so a test on
  // resolution has to use another value to show that something was applied.
  auto f = std::make_unique<Quirel_FavoriteSetting>(index, name);
  f->setImageSource(0);
  f->setPaperSize(0);
  f->setColorMode(3);
  f->setResolution(300);
  f->setUnit(1);
  return f;
}

// Writes the favourites and makes the mode read from that folder. The mode gets the path with a
// trailing slash, the caller gets it without one, for building file paths or adding a tone file.
// The write is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::string favoriteFolder(FlowRig& rig, const char* name, const std::vector<const Quirel_FavoriteSetting*>& list) {
  const std::string folder = testenv::freshFolder(name).string();
  EXPECT_TRUE(Quirel_FavoriteSetting::writeToFolder(folder, list, {}, {}));
  rig.mode.setSettingFilePath(folder + "/");
  return folder;
}

// The mode's preferences as the favourite would set them, so that only what a case changes differs.
void matchPreferences(FlowRig& rig, const Quirel_FavoriteSetting& f) {
  // Call this before changing a field whose difference the test is about; a field set on the
  // favourite afterwards still differs from the preferences when it is chosen.
  rig.mode.getPreferenceInfo()->setDataFromFavorite(f);
}

// Stands in for a pick from the menu: the number is selected first because the handler is called
// with an empty notification and has to take the choice from the pop-up. Number 1 is the default
// settings; the stored favourites here use 4 to 9.
void choose(FlowRig& rig, int number) {
  rig.mode.mFavoritePopup->selectAtRepresentedNumber(number);
  rig.mode.ntf_favoriteSettingChange({});
}

// Answers only the next modal window, so it must be set right before the action that opens it. The
// answers object is captured by reference and has to live until then. A window of another type is
// recorded as "<no message>", and one without a cancel button is aborted, so that the test fails
// on its expectations instead of waiting in the modal loop.
void answerCancel(Answers& answers) {
  kit::Application::shared().onNextModalWindow([&answers](kit::Window& w) {
    auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w);
    answers.texts.push_back(box ? box->textField()->stringValue() : std::string("<no message>"));
    if (box && box->cancelButton())
      box->cancelButton()->performClick();
    else
      kit::Application::shared().abortModal();
  });
}

TEST(ExtendModeFavoriteApply, DefaultSettingsAskFirstAndClearByScanMode) {
  struct Case {
    const char* name;
    int scanMode;
    bool preview;
    bool ok;
    int message;
    int clears;  // "Clear_Preview" posts
  };
  // The question is 1600 without a preview and 1601 with one, whatever the scan mode. An accepted
  // reset posts one "Clear_Preview", except on the feeder (scan mode 4), where none is sent.
  const Case cases[] = {
      {"platen, no preview", 0, false, true, 1600, 1},
      {"platen, preview", 0, true, true, 1601, 1},
      {"thumbnails", 1, true, true, 1601, 1},
      {"feeder", 4, true, true, 1601, 0},
      {"cancelled", 0, true, false, 1601, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.mode.mScanMode = c.scanMode;
    rig.mode.mHasPreview = c.preview;
    // Thumbnail mode starts without a frame; the other modes get one, so that both the clearing
    // and the cancelled case, which must keep it, have something to show.
    if (c.scanMode != 1) rig.frame(300, 400, 600, 500, true, true);
    // These four values are set away from what the reset leaves. After OK they must have changed,
    // after cancel they must read exactly 4, 2, false and 3.
    rig.mode.mFavorite = 4;
    rig.mode.mToneCurve = 2;
    rig.mode.mBookCorrectMsg = false;
    rig.mode.getPreferenceInfo()->setLampTime(3);
    // Only a rise is checked, as the number of refreshes may vary. Cancel needs a refresh too,
    // because the pop-up already shows the number that was picked.
    const int refreshes = rig.mode.refreshes;
    PostLog log(applyNames());
    if (c.ok)
      rig.answers.message();
    else
      answerCancel(rig.answers);
    choose(rig, 1);
    ASSERT_EQ(rig.port.shown.size(), 1u);
    EXPECT_EQ(rig.port.shown[0].number, c.message);
    EXPECT_FALSE(rig.mode.isModal());
    EXPECT_GT(rig.mode.refreshes, refreshes);  // refreshed either way
    EXPECT_EQ(log.count("Clear_Preview"), c.clears);
    if (!c.ok) {
      EXPECT_EQ(rig.mode.mCropList.size(), 1u);
      EXPECT_EQ(rig.mode.mFavorite, 4);
      EXPECT_EQ(rig.mode.mToneCurve, 2);
      EXPECT_FALSE(rig.mode.mBookCorrectMsg);
      EXPECT_EQ(rig.mode.getPreferenceInfo()->getLampTime(), 3);
      EXPECT_EQ(log.count("setDefaultSettingFromExtendModePost"), 0);
      EXPECT_EQ(log.count("Set_ShutOffLampTime"), 0);
      continue;
    }
    EXPECT_EQ(log.count("setDefaultSettingFromExtendModePost"), 1);
    EXPECT_EQ(log.count("removeThumbnailImagePost"), c.scanMode == 1 ? 1 : 0);
    // The frame list is not checked on the feeder, where the preview is not cleared either.
    if (c.scanMode != 4) {
      EXPECT_TRUE(rig.mode.mCropList.empty());
    }
    EXPECT_EQ(rig.mode.mFavorite, 0);
    EXPECT_EQ(rig.mode.mToneCurve, 0);
    EXPECT_TRUE(rig.mode.mBookCorrectMsg);
    // The lamp time came back to the default and is announced with its new value.
    const Quirel_PreferenceInfo defaults;
    EXPECT_EQ(rig.mode.getPreferenceInfo()->getLampTime(), defaults.getLampTime());
    ASSERT_EQ(log.count("Set_ShutOffLampTime"), 1);
    EXPECT_EQ(log.find("Set_ShutOffLampTime")->info.integer("ShutOffLampTime"), defaults.getLampTime());
  }
}

TEST(ExtendModeFavoriteApply, AnotherPaperSizeIsRefusedAndKeepsTheSelectionBefore1700) {
  for (const bool v1700 : {false, true}) {
    SCOPED_TRACE(v1700 ? "1700 and later" : "before 1700");
    FlowRig rig(flowScanner({{"Ver1700Later", v1700}}));
    auto f = platenFavorite(5, "Letter only");
    // Three above the platen's current paper size, so the two can never match, whatever size the
    // rig starts with.
    f->setPaperSize(rig.mode.mImgSrcSetting[0].paperSize + 3);
    // A colour mode other than the frame's 3, so that a favourite applied in spite of the refusal
    // would show on the frame.
    f->setColorMode(1);
    const std::string folder = favoriteFolder(rig, "ext-favapply-paper", {f.get()});
    auto crop = rig.frame(300, 400, 600, 500, true, true);
    rig.mode.mFavorite = 2;
    PostLog log(applyNames());
    rig.answers.message();
    choose(rig, 5);
    ASSERT_EQ(rig.port.shown.size(), 1u);
    EXPECT_EQ(rig.port.shown[0].number, 1615);
    ASSERT_FALSE(rig.port.shown[0].args.empty());
    EXPECT_EQ(rig.port.shown[0].args[0], "Letter only");
    // From 1700 on a refusal drops the selection to 0; before that the earlier favourite, 2, stays
    // selected. The message and the untouched frame are the same in both.
    EXPECT_EQ(rig.mode.mFavorite, v1700 ? 0 : 2);
    EXPECT_EQ(crop->getColorMode(), 3);  // nothing applied
    EXPECT_EQ(log.count("Preview_Scan"), 0);
  }
}

TEST(ExtendModeFavoriteApply, ANamedSizeOnAnEmptyPlatenMakesOneFrame) {
  FlowRig rig;
  // The number comes from the size list the rig loads. It must not be 0, or the favourite would
  // carry the same output size as one that names none.
  const int number = rig.useModelOutputSizes();
  ASSERT_NE(number, 0);
  auto f = platenFavorite(6, "Print");
  f->setOutputSize(number);
  favoriteFolder(rig, "ext-favapply-size", {f.get()});
  matchPreferences(rig, *f);
  // The list has to be empty here, otherwise the single frame below could be one that was already
  // there.
  ASSERT_TRUE(rig.mode.mCropList.empty());
  choose(rig, 6);
  ASSERT_EQ(rig.mode.mCropList.size(), 1u);
  EXPECT_TRUE(rig.mode.mCropList[0]->isSelected());
  EXPECT_TRUE(rig.mode.mCropList[0]->isFocus());
  EXPECT_EQ(rig.mode.mFavorite, 6);
}

TEST(ExtendModeFavoriteApply, WhatAFavouriteChangesDecidesBetweenRecomputingAndANewPreview) {
  struct Case {
    const char* name;
    int colorMode;   // the favourite's (the rig's is 3)
    int lampTime;    // the favourite's; 0 keeps the mode's
    bool preview;    // a new preview is asked for
  };
  // Only a colour mode other than the rig's 3 asks for a new preview. A changed lamp time is
  // announced with its own post and leaves the preview as it is.
  const Case cases[] = {
      {"same colour mode", 3, 0, false},
      {"another colour mode", 1, 0, true},
      {"another lamp time", 3, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    auto f = platenFavorite(7, "Mine");
    f->setColorMode(c.colorMode);
    // Matched before the lamp time is set: with 7 the favourite then differs from the preferences,
    // and that difference is what triggers the post. Matching afterwards would hide it.
    matchPreferences(rig, *f);
    if (c.lampTime) f->setLampTime(c.lampTime);
    favoriteFolder(rig, "ext-favapply-colour", {f.get()});
    rig.mode.mHasPreview = true;
    auto crop = rig.frame(300, 400, 600, 500, true, true);
    PostLog log(applyNames());
    choose(rig, 7);
    EXPECT_EQ(rig.mode.mFavorite, 7);
    EXPECT_EQ(crop->getColorMode(), c.colorMode);
    EXPECT_EQ(rig.mode.mImgSrcSetting[0].colorMode[0], c.colorMode);
    EXPECT_EQ(log.count("Preview_Scan"), c.preview ? 1 : 0);
    EXPECT_EQ(rig.mode.getChangeFavoriteSetting(), c.preview);
    EXPECT_EQ(log.count("Set_ShutOffLampTime"), c.lampTime ? 1 : 0);
    if (c.lampTime && log.find("Set_ShutOffLampTime")) {
      EXPECT_EQ(log.find("Set_ShutOffLampTime")->info.integer("ShutOffLampTime"), c.lampTime);
    }
  }
}

TEST(ExtendModeFavoriteApply, AFilmFavouriteOfAnotherSourceResetsTheFramesAndAsksWithCreateCrop) {
  FlowRig rig;
  rig.mode.mScanMode = 2;
  // Source 1 and the favourite's source 2 are both film, so the scan mode stays 2 and the change
  // of source alone must reset the frames.
  rig.mode.setImageSource(1);
  auto f = platenFavorite(8, "Slides");
  f->setImageSource(2);
  f->setColorMode(4);
  favoriteFolder(rig, "ext-favapply-film", {f.get()});
  matchPreferences(rig, *f);
  rig.mode.mHasPreview = true;
  rig.frame(300, 400, 600, 500, true, true);
  choose(rig, 8);
  EXPECT_EQ(rig.mode.getImageSource(), 2);
  EXPECT_EQ(rig.mode.mTemplateCrop->getImageSource(), 2);
  EXPECT_TRUE(rig.mode.mCropList.empty());
  // Both film sources share record 1, so the favourite's colour mode 4 lands there although its
  // source number is 2.
  EXPECT_EQ(rig.mode.mImgSrcSetting[1].colorMode[0], 4);
  // The frames were dropped with the old source, so the new request carries the wish for film
  // crops to be made again from the coming preview.
  EXPECT_TRUE(rig.mode.getCreateFilmCrop());
  EXPECT_TRUE(rig.mode.getChangeFavoriteSetting());
  EXPECT_EQ(rig.mode.mFavorite, 8);
}

TEST(ExtendModeFavoriteApply, AFavouriteWithAValueOutOfRangeCountsAsNotFoundAndTheFileStays) {
  struct Case {
    const char* name;
    void (*spoil)(Quirel_FavoriteSetting&);
  };
  // Each entry spoils exactly one field of an otherwise valid favourite, so a check missing for
  // that field makes its own case fail. The lambdas capture nothing and therefore convert to the
  // plain function pointer in Case.
  const Case cases[] = {
      {"source 9", [](Quirel_FavoriteSetting& f) { f.setImageSource(9); }},
      {"source -1", [](Quirel_FavoriteSetting& f) { f.setImageSource(-1); }},
      {"colour mode 8", [](Quirel_FavoriteSetting& f) { f.setColorMode(8); }},
      {"paper -2", [](Quirel_FavoriteSetting& f) { f.setPaperSize(-2); }},
      {"output size -1", [](Quirel_FavoriteSetting& f) { f.setOutputSize(-1); }},
      {"resolution 0", [](Quirel_FavoriteSetting& f) { f.setResolution(0); }},
      {"resolution 40000", [](Quirel_FavoriteSetting& f) { f.setResolution(40000); }},
      {"unit 3", [](Quirel_FavoriteSetting& f) { f.setUnit(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    auto f = platenFavorite(9, "Broken");
    c.spoil(*f);
    const std::string folder = favoriteFolder(rig, "ext-favapply-range", {f.get()});
    // The file is read in binary before the choice and again after it, so that any rewriting, even
    // of line ends, shows up in the comparison. A favourite that is turned down must not be
    // dropped from the stored file.
    std::ifstream before(Quirel_FavoriteSetting::filePath(folder), std::ios::binary);
    std::ostringstream was;
    was << before.rdbuf();
    // Seeded so that the 0 below shows the tone choice being reset together with the favourite
    // number. No message is shown; the choice just falls back to none.
    rig.mode.mToneCurve = 2;
    auto crop = rig.frame(300, 400, 600, 500, true, true);
    PostLog log(applyNames());
    choose(rig, 9);
    EXPECT_EQ(rig.mode.mFavorite, 0);
    EXPECT_EQ(rig.mode.mToneCurve, 0);
    EXPECT_TRUE(rig.port.shown.empty());
    EXPECT_EQ(crop->getResolution(), 300);
    EXPECT_EQ(log.count("Preview_Scan"), 0);
    std::ifstream after(Quirel_FavoriteSetting::filePath(folder), std::ios::binary);
    std::ostringstream is;
    is << after.rdbuf();
    EXPECT_EQ(is.str(), was.str());
  }
}

// The settings folder is every scanner's: a favourite made for a source this scanner lacks
// (another scanner's feeder) is neither listed nor applied; one for a source it has is.
TEST(ExtendModeFavoriteApply, AFavouriteForASourceTheScannerLacksIsNotListedNorApplied) {
  for (const int source : {5, 6}) {
    SCOPED_TRACE(source);
    FlowRig rig;
    // This scanner's sources: the platen and the film holders, no feeder.
    for (int n = 0; n <= 4; ++n) rig.mode.getImgSrcPopup()->addPopupItemWithTitle("source " + std::to_string(n), n);
    // The source pop-up now holds 0 to 4, so both 5 and 6 count as lacking while the platen's 0 is
    // present. The entries matter: the resolution test below adds none, and a favourite for source
    // 5 is applied there.
    auto feeder = platenFavorite(7, "Feeder");
    feeder->setImageSource(source);
    auto platen = platenFavorite(8, "Platen");
    favoriteFolder(rig, "ext-favapply-lacking", {feeder.get(), platen.get()});
    rig.mode.mHasPreview = true;
    rig.mode.setMenuItem_FavoritePopupBT();
    EXPECT_FALSE(rig.mode.mFavoritePopup->isExistAtRepresentedNumber(7));
    EXPECT_TRUE(rig.mode.mFavoritePopup->isExistAtRepresentedNumber(8));
    // Chosen all the same (a menu built before), it is not found: nothing changes.
    rig.mode.mFavoritePopup->addPopupItemWithTitle("Feeder", 7);
    auto crop = rig.frame(300, 400, 600, 500, true, true);
    PostLog log(applyNames());
    choose(rig, 7);
    EXPECT_EQ(rig.mode.mFavorite, 0);
    EXPECT_EQ(rig.mode.getImageSource(), 0);
    EXPECT_EQ(log.count("Preview_Scan"), 0);
  }
}

// The settings folder is every scanner's: a favourite whose resolution this scanner cannot give
// on its source is not found, as one the resolution box would refuse; one it can give is applied.
TEST(ExtendModeFavoriteApply, AFavouritePastTheScannersHighestResolutionIsNotFound) {
  struct Case {
    const char* name;
    int scannersHighest;  // the initial settings' "MaximumResolution"; 0: not said
    bool feeder;          // the favourite and the mode on the feeder, else the platen
    int resolution;       // the favourite's
    bool applied;
  };
  // The highest value itself is allowed: 4800 passes on a scanner of 4800 and 4801 does not. The
  // feeder has a lower limit of its own, 600 passing and 1200 failing on that same scanner, and
  // the smaller limit wins, so 600 fails where the scanner's highest is 400. With no highest
  // given, 9600 passes on the platen.
  const Case cases[] = {
      {"9600 on a scanner of 4800", 4800, false, 9600, false},
      {"4801 on a scanner of 4800", 4800, false, 4801, false},
      {"4800 on a scanner of 4800", 4800, false, 4800, true},
      {"2400 on a scanner of 1200", 1200, false, 2400, false},
      {"9600, the scanner's highest not said", 0, false, 9600, true},
      {"1200 on the feeder of a scanner of 4800", 4800, true, 1200, false},
      {"600 on the feeder of a scanner of 4800", 4800, true, 600, true},
      {"600 on the feeder of a scanner of 400", 400, true, 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    // The optical resolution stays at 4800 in every row that sends this data, so a row such as
    // 2400 on a scanner of 1200 is decided by "MaximumResolution" and not by the optical value.
    const fnd::Dictionary device{{"OpticalResolution", 4800}, {"MaximumResolution", c.scannersHighest}};
    if (c.scannersHighest) rig.mode.getScannerInfo()->setInitSettingData(&device);
    const int source = c.feeder ? 5 : 0;
    if (c.feeder) {
      rig.mode.mImageSource = source;
      rig.mode.mScanMode = 4;
      // Record 2 is the feeder's. It takes over the platen's values so that the favourite's paper
      // size and colour mode match there too; a paper size that differed would be refused before
      // the resolution could decide.
      rig.mode.mImgSrcSetting[2] = rig.mode.mImgSrcSetting[0];
    }
    auto f = platenFavorite(7, "Sharp");
    f->setImageSource(source);
    f->setResolution(c.resolution);
    matchPreferences(rig, *f);
    favoriteFolder(rig, "ext-favapply-highest", {f.get()});
    rig.mode.mHasPreview = true;
    auto crop = rig.frame(300, 400, 600, 500, true, true);
    choose(rig, 7);
    EXPECT_EQ(rig.mode.mFavorite, c.applied ? 7 : 0);
    // The untouched frame stays at 300, a value no row uses, so an applied and a refused favourite
    // cannot be confused.
    EXPECT_EQ(crop->getResolution(), c.applied ? c.resolution : 300);
    EXPECT_TRUE(rig.port.shown.empty());
  }
}

TEST(ExtendModeFavoriteApply, TheToneChoiceTheSectionsAndLargeScansFollowTheFavourite) {
  for (const bool sameTone : {true, false}) {
    SCOPED_TRACE(sameTone ? "tone values as stored" : "tone values changed since");
    FlowRig rig;
    // Large scans asked for by the application.
    const fnd::Dictionary request{{"LargeImageScan", 2}};
    // The request goes into a scanner object that is handed to the mode before anything is chosen,
    // so the large-scan rule is already in force when the favourite is applied.
    auto scanner = modes_test::scannerWith(flowScanner());
    scanner->setTWAINRequest(&request);
    rig.mode.setScannerInfo(scanner);
    Quirel_ToneSetting tone(5, "Deep", 3);
    auto f = platenFavorite(4, "Toned");
    // The favourite holds both the number of the tone setting and its own copy of the tone values.
    // The number is kept only while the copy equals the stored tone 5.
    f->setToneSettingNo(5);
    f->setColorBalance(tone.getColorBalance());
    f->setToneBC(tone.getToneBC());
    f->setHistogram(tone.getHistogram());
    f->setToneCurve(tone.getToneCurve());
    // Raising black to 30 in all four channels makes the copy differ from the stored tone. The
    // favourite is still applied, but the tone choice falls to 0, since the values no longer
    // belong to number 5.
    if (!sameTone) {
      HistogramValues h = f->getHistogram();
      h.black = ChannelValues{30, 30, 30, 30};
      f->setHistogram(h);
    }
    f->setExposureOpen(true);
    f->setLightCorrect(2);
    const std::string folder = favoriteFolder(rig, "ext-favapply-tone", {f.get()});
    // Written after favoriteFolder, which starts from a fresh folder, and before the choice, so
    // that the handler finds both files under the same path.
    ASSERT_TRUE(Quirel_ToneSetting::writeToFolder(folder, {}, {tone}, {}, false));
    matchPreferences(rig, *f);
    // Every record starts with a correction of 2, as the favourite does, so the zeros below show
    // that the large scan clears the records of all sources and not just the one in use.
    for (auto& r : rig.mode.mImgSrcSetting) r.backlight = 2;
    auto crop = rig.frame(300, 400, 600, 500, true, true);
    choose(rig, 4);
    EXPECT_EQ(rig.mode.mFavorite, 4);
    EXPECT_EQ(rig.mode.mToneCurve, sameTone ? 5 : 0);
    EXPECT_TRUE(rig.mode.getLastSetting().boolean("OpenExposure"));
    // Large scans from the application leave no backlight correction anywhere.
    for (const auto& r : rig.mode.getImgSrcSettings()) EXPECT_EQ(r.backlight, 0);
    EXPECT_EQ(crop->getBackLightCorrect(), 0);
    EXPECT_EQ(rig.mode.mTemplateCrop->getBackLightCorrect(), 0);
  }
}

}  // namespace ext_favorite_apply_test
