// The basic mode's state: the image-source table, the crop update for a new image source, the
// model's defaults and the last settings kept in "InitSetting.xml".

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "ModesTestSupport.h"
#include "foundation/PropertyList.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/modes/toolbar/Toolbar.h"
#include "ui/settings/InfoDialog.h"

namespace {

// Makes the listed members of the mode public so that the tests can set and read them directly,
// and fixes the platen, film and feeder areas that the expected numbers in the tests rest on. A
// plain object is enough for tests of defaults and tables. A test that restores last settings also
// calls buildArea() first.
class StdTestMode : public Quirel_StandardMode {
 public:
  using Quirel_StandardMode::mCropList;
  using Quirel_StandardMode::mImgSrcSetting;
  using Quirel_StandardMode::mRotation;
  using Quirel_StandardMode::mScanMode;
  using Quirel_StandardMode::mTemplateCrop;
  using Quirel_StandardMode::mThumbnailCount;
  using Quirel_StandardMode::mThumbnailList;
  using Quirel_StandardMode::mBookCorrectMsg;
  using Quirel_StandardMode::mColorModeAndDataFormatMsg;
  using Quirel_StandardMode::mZoomScan;
  using Quirel_StandardMode::mPreview;
  using Quirel_StandardMode::mMirror;
  using Quirel_StandardMode::mSelectAllThumbnail;

  // The dictionary holds extra scanner keys such as "RACS2"; with none given, the scanner comes
  // from an empty one. Changing these areas changes expectations elsewhere: the platen width of
  // 2550, for example, comes back as the output width in DefaultsWithAndWithoutModelEntry.
  explicit StdTestMode(const fnd::Dictionary& scanner = {}) {
    setScannerInfo(modes_test::scannerWith(scanner));
    setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>());
    setPlatenResolution(300);
    setPlatenRect_Pixel96({{0, 0}, {2550, 3508}});
    setFilmPlatenRect_Pixel96({{100, 100}, {900, 2700}});
    setADFPlatenRect_Pixel96({{0, 0}, {2550, 4200}});
  }
  // The mode gets only the raw pointer from get(), so this member keeps the frame alive while a
  // test works with it.
  std::unique_ptr<Quirel_CTRLS_PreviewFrame> ownedPreviewFrame;  // the window controller's
  // Gives the mode a 600 by 500 preview frame, a preview and a next-thumbnail button. The frame
  // comes first because the shadow and scroll views of the preview are added to it.
  void buildArea() {
    ownedPreviewFrame = std::make_unique<Quirel_CTRLS_PreviewFrame>();
    mPreviewFrame = ownedPreviewFrame.get();
    mPreviewFrame->setFrameViewRect(0, 0, 600, 500);
    mPreview = Quirel_CTRLS_Preview::initForStandardMode();
    mPreviewFrame->addView(mPreview->getShadowView(), mPreview->getShadowViewRect());
    mPreviewFrame->addView(mPreview->getScrollView(), mPreview->getScrollViewRect());
    mNextThumbnailBtn = std::make_unique<Quirel_CTRLS_NextThumbnailButton>();
  }
};

// Builds a model entry in which each setting is wrapped in its own dictionary under
// "DefaultValue". One flag switches all six corrections together, so a test that passes true can
// see which of them the mode still holds back for a given image source.
fnd::Dictionary stdDefaultEntry(int source, int destination, bool corrections) {
  auto flag = [](bool on) { return fnd::Dictionary{{"DefaultValue", on}}; };
  return fnd::Dictionary{{"ImageSource", fnd::Dictionary{{"DefaultValue", source}}},
                         {"Destination", fnd::Dictionary{{"DefaultValue", destination}}},
                         {"ISRemoveDust", flag(corrections)},
                         {"ISReduceDustForFAU", flag(corrections)},
                         {"ISFadingCorrect", flag(corrections)},
                         {"ISLightCorrect", flag(corrections)},
                         {"ISBookCorrect", flag(corrections)},
                         {"ISAutoDocCorrect", flag(corrections)}};
}

// Returns a path in a fixed directory under the system's temporary one. The directory is created
// when absent and is not removed afterwards, so a file from an earlier run can still be there and
// a test has to write before it reads.
std::string stdScratchFile(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / "std_mode_test";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace

TEST(StandardModeState, FreshModeAndImageSourceTable) {
  // No defaults have been loaded at this point, so both table elements must still equal a
  // value-initialised ImgSrcSetting.
  StdTestMode mode;
  EXPECT_EQ(mode.getUIMode(), 0);
  EXPECT_EQ(mode.getImageSource(), 0);
  EXPECT_EQ(mode.getDestination(), 0);
  EXPECT_EQ(mode.getInfoDialog(), nullptr);
  EXPECT_TRUE(mode.getSelectAllThumbnail());
  EXPECT_EQ(mode.getImgSrcSetting()[0], Quirel_StandardMode::ImgSrcSetting{});
  EXPECT_EQ(mode.getImgSrcSetting()[1], Quirel_StandardMode::ImgSrcSetting{});

  // The second mode differs only in the "RACS2" key. In the table below that matters for sources
  // 6, 9 and 11, where the colour adjustment is 3 in place of 0.
  StdTestMode racs({{"RACS2", true}});
  struct Case {
    int source, input, adjust, adjustRacs;
  };
  // The last two rows are outside the range of known sources: 99 and -1 must both give 0 for the
  // input source and for the adjustment on either scanner.
  const Case cases[] = {{0, 0, 2, 2},  {1, 0, 4, 4},  {2, 0, 5, 5},  {3, 0, 3, 3},  {4, 3, 2, 2},
                        {5, 4, 2, 2},  {6, 1, 0, 3},  {9, 1, 0, 3},  {11, 1, 0, 3}, {12, 0, 5, 5},
                        {13, 0, 3, 3}, {14, 0, 0, 0}, {99, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Quirel_StandardMode::inputSourceForImageSource(c.source), c.input);
    EXPECT_EQ(mode.convColorAdjustFromImageSource(c.source), c.adjust);
    EXPECT_EQ(racs.convColorAdjustFromImageSource(c.source), c.adjustRacs);
  }
}

TEST(StandardModeState, CropUpdateForImageSource) {
  // The field number is what getImageSource() must return after the update, while source is the
  // finer value kept by getImageSourceForStandard(). Sources 6 to 9, for example, all share number
  // 5.
  struct Case {
    int source, number, colorMode, paper;
    bool film;
  };
  // Paper 7 in the rows for sources 6 to 11 is not a constant of the mode: it is the second value
  // given to setDefaultUserLocaleUnits() below. The film rows expect 21 and the remaining rows 0,
  // whatever the locale.
  const Case cases[] = {{0, 0, 3, 0, false},  {1, 0, 3, 0, false},  {2, 0, 0, 0, false}, {3, 0, 1, 0, false},
                        {4, 1, 3, 21, true},  {5, 2, 3, 21, true},  {6, 5, 3, 7, false}, {7, 5, 1, 7, false},
                        {8, 5, 3, 7, false},  {9, 5, 1, 7, false},  {10, 6, 3, 7, false}, {11, 6, 1, 7, false},
                        {12, 0, 1, 0, false}, {13, 0, 3, 0, false}, {40, 0, 3, 0, false}};
  for (bool racs2 : {false, true}) {
    StdTestMode mode({{"RACS2", racs2}, {"Ver1400Later", true}});
    mode.setDefaultUserLocaleUnits({1, 7, 3});
    // The two elements differ on purpose, so taking the wrong one shows up: dust removal is 0 in
    // the first and 3 in the second, and automatic document correction is 1 against 0.
    mode.mImgSrcSetting[0] = {0, 0, 3, 3, 3, 1};
    mode.mImgSrcSetting[1] = {3, 3, 3, 0, 0, 0};
    for (const Case& c : cases) {
      for (bool change : {false, true}) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " change " << change << " racs " << racs2);
        Quirel_CropInfo crop;
        // These starting values show whether the update touched them. For source 0 with change
        // set, dust removal goes from 3 to 0, fading correction from 0 to 3 and resolution from
        // 600 to 300. Without change, all three keep what is set here.
        crop.setRemoveDust(3);
        crop.setBookCorrect(0);
        crop.setFadingCorrect(0);
        crop.setResolution(600);
        mode.updateCropByImageSource(c.source, crop, change, false);
        EXPECT_EQ(crop.getImageSourceForStandard(), c.source);
        EXPECT_EQ(crop.getImageSource(), c.number);
        EXPECT_EQ(crop.getColorMode(), c.colorMode);
        EXPECT_EQ(crop.getPaperSize(), c.paper);
        // The checks from here to the unsharp mask hold for both values of change: these settings
        // follow the source and the scanner even when the crop keeps its own corrections.
        EXPECT_EQ(crop.getDescreen(), c.source == 1 ? 1 : 0);
        EXPECT_EQ(crop.getCopyGamma(), racs2 ? 0 : 2);
        EXPECT_EQ(crop.getColorAdjust(), mode.convColorAdjustFromImageSource(c.source));
        EXPECT_EQ(crop.getUnsharpMask(), 1);
        if (change) {
          // Film sources take element 1 of the table, all others element 0. Source 4 therefore
          // expects dust removal 3 and resolution 1200, source 0 expects 0 and 300.
          const auto& want = mode.mImgSrcSetting[c.film ? 1 : 0];
          EXPECT_EQ(crop.getRemoveDust(), want.removeDust);
          EXPECT_EQ(crop.getFadingCorrect(), want.fading);
          EXPECT_EQ(crop.getBookCorrect(), want.book);
          EXPECT_EQ(crop.getAutoDocCorrect(), want.autoDocCorrect);
          EXPECT_EQ(crop.getResolution(), c.film ? 1200 : 300);
          EXPECT_EQ(crop.getMagnification(), 100);
          EXPECT_EQ(crop.getOutputSize(), 0);
        } else {
          EXPECT_EQ(crop.getRemoveDust(), 3);  // the crop's own corrections stay
          EXPECT_EQ(crop.getFadingCorrect(), 0);
          EXPECT_EQ(crop.getResolution(), 600);
        }
      }
    }
  }
}

TEST(StandardModeState, DefaultsWithAndWithoutModelEntry) {
  // This mode has neither an entry nor a parameter dictionary, so the values below are the ones it
  // falls back on by itself.
  StdTestMode bare;
  bare.setDefaultUserLocaleUnits({0, 10, 3});
  bare.setDefaultSetting(nullptr);
  ASSERT_NE(bare.getTemplateCrop(), nullptr);
  const Quirel_CropInfo& t = *bare.getTemplateCrop();
  EXPECT_EQ(bare.getImageSource(), 0);
  EXPECT_EQ(bare.getDestination(), 0);
  EXPECT_EQ(t.getResolution(), 300);
  EXPECT_EQ(t.getUnit(), 0);
  // The four levels are added up so that one check covers them: a single correction left on would
  // make the sum positive.
  EXPECT_EQ(t.getFadingCorrect() + t.getBackLightCorrect() + t.getBookCorrect() + t.getAutoDocCorrect(), 0);
  EXPECT_EQ(t.getOutputSize_Pixel96().width, 2550);
  EXPECT_TRUE(bare.getSelectAllThumbnail());
  EXPECT_TRUE(bare.showBookCorrectMsg());

  fnd::Dictionary entry = stdDefaultEntry(1, 1, true);
  StdTestMode mode;
  mode.setDefaultSetting(&entry);
  const Quirel_CropInfo& u = *mode.getTemplateCrop();
  EXPECT_EQ(mode.getImageSource(), 1);
  EXPECT_EQ(mode.getDestination(), 1);
  // Source 1 with destination 1 gives 150, where the mode without an entry got 300.
  EXPECT_EQ(u.getResolution(), 150);
  EXPECT_EQ(u.getUnit(), 2);
  EXPECT_EQ(u.getFadingCorrect(), 3);
  EXPECT_EQ(u.getAutoDocCorrect(), 1);
  // The entry turns dust removal on, yet the template has 0, because source 1 is not a film source
  // and takes its corrections from the first table element. The two comparisons below show the
  // split: dust removal is kept for film, book and document correction for the rest.
  EXPECT_EQ(u.getRemoveDust(), 0);
  EXPECT_EQ(mode.getImgSrcSetting()[0], (Quirel_StandardMode::ImgSrcSetting{0, 0, 3, 3, 3, 1}));
  EXPECT_EQ(mode.getImgSrcSetting()[1], (Quirel_StandardMode::ImgSrcSetting{3, 3, 3, 3, 0, 0}));

  // "SelectAllThumbnail": false leaves NO, a missing key leaves YES.
  entry.set("SelectAllThumbnail", false);
  // The entry is changed in place, so it has to be passed again before the mode sees the new
  // value.
  mode.setDefaultSetting(&entry);
  EXPECT_FALSE(mode.getSelectAllThumbnail());
  // The mode holds false at this moment. Reading true afterwards proves that a missing key resets
  // the flag and does not just leave the previous value.
  entry.remove("SelectAllThumbnail");
  mode.setDefaultSetting(&entry);
  EXPECT_TRUE(mode.getSelectAllThumbnail());

  // An out-of-range default never reaches the tables.
  fnd::Dictionary wild = stdDefaultEntry(77, -4, false);
  mode.setDefaultSetting(&wild);
  EXPECT_EQ(mode.getImageSource(), 0);
  EXPECT_EQ(mode.getDestination(), 0);
}

TEST(StandardModeState, PerSourceResets) {
  StdTestMode mode;
  // Here the entry sits under "StandardMode" in the parameter dictionary, and the resets below
  // find it there, since setDefaultSetting() is passed null.
  fnd::Dictionary params{{"StandardMode", stdDefaultEntry(3, 0, true)}};
  mode.setUimParameterDic(&params);
  mode.setDefaultUserLocaleUnits({1, 11, 3});
  mode.setDefaultSetting(nullptr);
  // Source 9 and number 5 put the template on the feeder by hand. The reset keeps number 5 but
  // moves the source to 8, not to the entry's default of 3, and takes paper 11 from the locale
  // units.
  mode.getTemplateCrop()->setImageSourceForStandard(9);
  mode.getTemplateCrop()->setImageSource(5);
  mode.setDefaultSettingAtADF();
  EXPECT_EQ(mode.getImageSource(), 8);
  EXPECT_EQ(mode.getTemplateCrop()->getImageSource(), 5);
  EXPECT_EQ(mode.getTemplateCrop()->getPaperSize(), 11);
  EXPECT_EQ(mode.getTemplateCrop()->getColorAdjust(), 0);
  EXPECT_EQ(mode.getTemplateCrop()->getAutoDocCorrect(), 1);

  // Back on the platen the entry's own default counts again: source 3, with colour mode 1 and book
  // correction at level 3.
  mode.setDefaultSettingAtPlaten();
  EXPECT_EQ(mode.getImageSource(), 3);
  EXPECT_EQ(mode.getTemplateCrop()->getColorMode(), 1);
  EXPECT_EQ(mode.getTemplateCrop()->getBookCorrect(), 3);

  // The same steps for film: the source stays 4 although the entry's default is 3. Dust removal is
  // now 3 and book correction 0, which is the film element of the table.
  mode.getTemplateCrop()->setImageSourceForStandard(4);
  mode.getTemplateCrop()->setImageSource(1);
  mode.setDefaultSettingAtFilm();
  EXPECT_EQ(mode.getImageSource(), 4);
  EXPECT_EQ(mode.getTemplateCrop()->getResolution(), 1200);
  EXPECT_EQ(mode.getTemplateCrop()->getPaperSize(), 21);
  EXPECT_EQ(mode.getTemplateCrop()->getRemoveDust(), 3);
  EXPECT_EQ(mode.getTemplateCrop()->getBookCorrect(), 0);
}

TEST(StandardModeState, LastSettingRoundTripsThroughTheFile) {
  StdTestMode mode;
  mode.buildArea();
  mode.setDefaultSetting(nullptr);
  // Each value is moved away from what setDefaultSetting() leaves, because a setting that still
  // had its default would pass the round trip even if it were never stored.
  mode.mRotation = 2;
  mode.mMirror = true;
  mode.mZoomScan = true;
  mode.mBookCorrectMsg = false;
  auto crop = std::make_shared<Quirel_CropInfo>();
  crop->setOutputSize_Pixel96({300, 200});
  crop->setResolution(600);
  mode.mCropList.push_back(crop);
  const fnd::Dictionary written = mode.getLastSetting();
  // The count pins the set of stored keys, so adding or dropping a key in getLastSetting() has to
  // be matched here.
  EXPECT_EQ(written.size(), 28u);  // no thumbnails outside thumbnail mode
  // The flag is set as a bool but stored as the integer 1, and the file format keeps the two kinds
  // apart.
  EXPECT_TRUE(written.get("ZoomScan").isInteger());
  EXPECT_EQ(written.integer("ZoomScan"), 1);

  const std::string path = stdScratchFile("InitSetting.xml");
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Dictionary{{"StandardMode", written}}, path));
  auto back = fnd::PropertyList::readFile(path);
  ASSERT_TRUE(back.ok());
  const fnd::Dictionary& stored = back.value->toDictionary().dictionary("StandardMode");
  // Comparing the whole dictionary shows that writing and reading the file loses neither keys nor
  // values.
  EXPECT_EQ(stored, written);

  // A second mode does the reading, so whatever it reports below can only come from the file or
  // from its defaults.
  StdTestMode other;
  other.buildArea();
  other.setDefaultSetting(nullptr);
  other.setLastSetting(stored);
  EXPECT_EQ(other.getRotation(), 2);
  EXPECT_TRUE(other.getMirror());
  EXPECT_TRUE(other.getZoomScan());
  EXPECT_FALSE(other.showBookCorrectMsg());
  ASSERT_EQ(other.mCropList.size(), 1u);
  EXPECT_EQ(other.mCropList[0]->getResolution(), 600);
  // Every scalar key reads back as written (the frames are placed on the new preview).
  const fnd::Dictionary again = other.getLastSetting();
  for (const std::string& key : written.keys()) {
    if (key == "CropList") continue;
    if (key == "Template") {
      // The template is a dictionary of its own and is compared key by key, so that its one
      // differing key can be left out without giving up the others.
      for (const std::string& sub : written.dictionary(key).keys()) {
        if (sub == "PreviewViewSize") continue;  // the preview is redrawn after the read
        EXPECT_TRUE(again.dictionary(key).get(sub) == written.dictionary(key).get(sub)) << sub;
      }
      continue;
    }
    EXPECT_TRUE(again.get(key) == written.get(key)) << key;
  }
}

TEST(StandardModeState, LastSettingMissingKeysAndPreviewSize) {
  StdTestMode mode;
  mode.buildArea();
  mode.setDefaultSetting(nullptr);
  // The stored size is in centimetres and becomes pixels at the platen resolution of 300 per inch:
  // 2.54 cm is one inch, hence 300, and 5.08 cm gives 600.
  mode.setLastSetting(fnd::Dictionary{{"PreviewSize", fnd::Dictionary{{"width", 2.54}, {"height", 5.08}}}});
  const fnd::Size visible = mode.mPreview->getVisiblePreviewSize_Pixel96();
  EXPECT_DOUBLE_EQ(visible.width, 300);
  EXPECT_DOUBLE_EQ(visible.height, 600);
  // A notice flag missing from the file reads NO; the last one is left as it was.
  EXPECT_FALSE(mode.showBookCorrectMsg());
  EXPECT_FALSE(mode.showLargePixelMsg());
  EXPECT_TRUE(mode.showColorModeAndDataFormatMsg());
  // With no crops and no thumbnails, both list keys are left out altogether and are not written as
  // empty lists.
  EXPECT_TRUE(mode.getLastSetting().find("CropList") == nullptr);
  EXPECT_TRUE(mode.getLastSetting().find("ThumbnailList") == nullptr);
}

TEST(StandardModeState, FilmThumbnailStateRestoresThumbnailsNotCrops) {
  StdTestMode mode;
  mode.buildArea();
  mode.setDefaultSetting(nullptr);
  fnd::Array thumbs;
  for (int i = 0; i < 15; ++i) {
    // The numbers run from 0 to 11 and then repeat 0, 1 and 2, so the list holds three entries
    // more than the twelve that are expected back.
    Quirel_ThumbnailInfo t(i % 12);
    t.setCropInfo(std::make_shared<Quirel_CropInfo>());
    thumbs.push_back(t.getDictionary());
  }
  fnd::Array crops{Quirel_CropInfo().getDictionary()};
  // Both film flags together give scan mode 3. "FilmMode" without "FilmThumbnail" gives 2, as a
  // later test shows.
  mode.setLastSetting(fnd::Dictionary{{"FilmMode", true},
                                      {"FilmThumbnail", true},
                                      {"ThumbnailList", thumbs},
                                      {"CropList", crops}});
  EXPECT_EQ(mode.getScanMode(), 3);
  EXPECT_EQ(mode.mThumbnailCount, 12);
  EXPECT_EQ(mode.mThumbnailList.size(), 12u);
  // Each thumbnail brings its own crop; the stored crop list is not read.
  EXPECT_EQ(mode.mCropList.size(), 12u);
}

TEST(StandardModeState, MalformedLastSettingReadsInRange) {
  struct Case {
    const char* name;
    fnd::Dictionary d;
  };
  // The list has 41 entries, far above the limit of 10 checked below, and the last is a string, so
  // neither the length nor the kind of an entry may be taken for granted when reading.
  fnd::Array manyCrops;
  for (int i = 0; i < 40; ++i) manyCrops.push_back(Quirel_CropInfo().getDictionary());
  manyCrops.push_back(fnd::Value("not a crop"));
  // The numbers cover three ways to go wrong: a value outside its range, a string such as "4" that
  // must not be parsed as a number, and a double that no int can hold. Converting NaN or 1e300
  // straight to int is undefined in C++, so the range must be checked before the conversion.
  const Case cases[] = {
      {"out of range", {{"ImageSource", 99}, {"Rotation", 7}, {"Destination", -3}, {"CropList", manyCrops}}},
      {"wrong kinds",
       {{"ImageSource", "4"}, {"Rotation", "2"}, {"ZoomScan", "1"}, {"FilmMode", "YES"}, {"PreviewDataSize", 3},
        {"VisiblePreviewSize", fnd::Dictionary{{"width", "x"}}}, {"Template", 4}, {"CropList", 7}}},
      {"numbers that are no numbers",
       {{"Rotation", std::numeric_limits<double>::quiet_NaN()}, {"ImageSource", 1e300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdTestMode mode;
    mode.buildArea();
    mode.setDefaultSetting(nullptr);
    mode.setLastSetting(c.d);
    // The same results are expected in each case: a value that cannot be used ends as 0 or false,
    // and is not clamped to the nearest valid one. Rotation 7, for example, reads 0.
    EXPECT_EQ(mode.getImageSource(), 0);
    EXPECT_EQ(mode.getRotation(), 0);
    EXPECT_FALSE(mode.getZoomScan());
    EXPECT_EQ(mode.getDestination(), 0);
    EXPECT_EQ(mode.getScanMode(), 0);
    EXPECT_LE(mode.mCropList.size(), 10u);
  }
}

// A file edited by hand may hold 1 for <true/>, or a real for an integer: each reads as the
// number it is, as the program's own reads always did.
TEST(StandardModeState, LastSettingNumbersOfAnotherKindReadAsTheirValue) {
  struct Case {
    const char* name;
    fnd::Dictionary d;
    int rotation, scanMode;
    bool zoomScan, bookNotice, thumbnailButton;
  };
  // Any nonzero number counts as true, so "ZoomScan" 5 switches it on and 0.0 switches a flag off.
  // A real loses its fraction without rounding: rotation 2.9 reads 2. Keys absent from a row read
  // 0 or false, such as the rotation in the second row.
  const Case cases[] = {
      {"as written", {{"Rotation", 2}, {"FilmMode", true}, {"ZoomScan", 1}, {"ShowBookCorrectMsg", true},
                      {"HasThumPreview", true}}, 2, 2, true, true, true},
      {"integers for flags", {{"FilmMode", 1}, {"ZoomScan", 5}, {"ShowBookCorrectMsg", 1}, {"HasThumPreview", 1}},
       0, 2, true, true, true},
      {"zeros for flags", {{"FilmMode", 0}, {"ZoomScan", false}, {"ShowBookCorrectMsg", 0}, {"HasThumPreview", 0.0}},
       0, 0, false, false, false},
      {"flag and real for integers", {{"Rotation", 2.9}, {"ZoomScan", true}}, 2, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdTestMode mode;
    mode.buildArea();
    mode.setDefaultSetting(nullptr);
    mode.setLastSetting(c.d);
    EXPECT_EQ(mode.getRotation(), c.rotation);
    EXPECT_EQ(mode.getScanMode(), c.scanMode);
    EXPECT_EQ(mode.getZoomScan(), c.zoomScan);
    EXPECT_EQ(mode.showBookCorrectMsg(), c.bookNotice);
    EXPECT_EQ(mode.getEnableThumbnailBtn(), c.thumbnailButton);
  }
}

TEST(StandardModeState, InformationPanelTakenFromTheToolbarOnce) {
  // The toolbar is declared before the mode because the mode gets its plain address; locals are
  // destroyed in reverse order, so the toolbar outlives the mode.
  Quirel_Toolbar toolbar(modes_test::scannerWith({}));
  StdTestMode mode;
  mode.setToolbar(&toolbar);
  mode.initModelessDialogs();
  ASSERT_NE(mode.getInfoDialog(), nullptr);
  // The addresses are compared: the mode must use the toolbar's own dialog and not make another.
  EXPECT_EQ(mode.getInfoDialog(), toolbar.getScanInfoDialog().get());
  EXPECT_FALSE(mode.getInfoDialog()->hasOpened());
  // The mark is set by hand so that the second initModelessDialogs() has something to clear. That
  // call must also not add the dialog to the list again, which is why the size stays 1.
  mode.getInfoDialog()->setHasOpened(true);
  mode.initModelessDialogs();
  EXPECT_FALSE(mode.getInfoDialog()->hasOpened());
  EXPECT_EQ(mode.getDialogList().size(), 1u);
}

TEST(StandardModeState, RestoredCropWithAMissingNamedSizeIsFreeSize) {
  StdTestMode mode;
  mode.buildArea();
  mode.setDefaultSetting(nullptr);
  Quirel_CropInfo stored;
  // The unknown size must come back as 0, and the fixed ratio stored as true must be dropped along
  // with it. The crop itself is kept, though hidden.
  stored.setOutputSize(977);  // no such named size
  stored.setFixesRatio(true);
  stored.setInputRect_Pixel96({{10, 10}, {600, 400}});
  mode.setLastSetting(fnd::Dictionary{{"CropList", fnd::Array{stored.getDictionary()}}});
  ASSERT_EQ(mode.mCropList.size(), 1u);
  EXPECT_EQ(mode.mCropList[0]->getOutputSize(), 0);
  EXPECT_FALSE(mode.mCropList[0]->isFixesRatio());
  EXPECT_TRUE(mode.mCropList[0]->isHidden());
}

TEST(StandardModeState, VirtualScannerModelDefaults) {
  const char* dir = std::getenv("TRIVOLAN_RESOURCE_DIR");
  // An unset variable fails the test here, before a null pointer could reach the std::string
  // constructor below.
  ASSERT_NE(dir, nullptr);
  auto model = fnd::PropertyList::readFile(std::string(dir) + "/models/PVTS800.xml");
  ASSERT_TRUE(model.ok());
  const fnd::Dictionary& parameters = model.value->toDictionary();
  const fnd::Dictionary& entry = parameters.dictionary("StandardMode");
  // Guards the checks that follow: source 0 and destination 0 are also the built-in defaults and
  // would pass even if the model had no "StandardMode" entry.
  EXPECT_TRUE(entry.contains("OutputSize"));
  StdTestMode mode;
  mode.setUimParameterDic(&parameters);
  // Null makes the mode look up its entry in the parameter dictionary set just above, so that call
  // has to come first.
  mode.setDefaultSetting(nullptr);
  EXPECT_EQ(mode.getImageSource(), 0);
  EXPECT_EQ(mode.getDestination(), 0);
  EXPECT_TRUE(mode.getSelectAllThumbnail());
  // The film element takes the infrared dust reduction the model turns on.
  EXPECT_EQ(mode.getImgSrcSetting()[1].reduceDustFAU, 3);
  // The same model setting leaves the non-film element at 0, since this reduction is kept for
  // film.
  EXPECT_EQ(mode.getImgSrcSetting()[0].reduceDustFAU, 0);
}
