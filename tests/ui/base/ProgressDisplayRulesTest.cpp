/*
 * Tables of inputs and expected answers pin down the static functions that decide what a scan's
 * progress display shows and where its parts go; no window is created. The rule tests wrap their
 * numbers in a "ScanInfo" dictionary, pass it to a rule and compare the numbers that come back,
 * where -1 stands for a value the rule leaves undecided. The detail-row test fills a struct that
 * the called function also changes, so it makes a fresh one for each case. The layout tests pass
 * plain heights and compare the positions and totals stacked from them.
 */
#include <gtest/gtest.h>

#include <set>

#include "ui/base/ProgressDisplayRules.h"
#include "ui/base/ProgressLayout.h"

namespace {

using Rules = Quirel_ProgressDisplayRules;
using Layout = Quirel_ProgressLayout;

// Builds the input of setProgressAndCancelDisp. The first three numbers choose the rule and the
// last three are judged within it, so the argument order must match the columns of the table
// below.
fnd::Dictionary withKind(int baf, int mfp, int usb, int pp, int rj, int mp) {
  fnd::Dictionary scan{{"BAF", baf}, {"MfpSfs", mfp}, {"UsbNetwork", usb},
                       {"PULLPUSH", pp}, {"RawJpeg", rj}, {"MultiPDF", mp}};
  return fnd::Dictionary{{"ScanInfo", scan}};
}

// Builds the input of the two information-area rules. The compression belongs to a crop, so it
// goes into the single entry of the "CropItem" array and not beside the other scan values.
fnd::Dictionary withPass(int onePass, int inputSource, std::optional<int> uiLess, int compression) {
  fnd::Dictionary setting;
  // Leaving the key out is a case of its own: with OnePass 2, a "UiLess" of 0 gives 1, while a
  // missing one gives -1 and so must not be read as 0.
  if (uiLess) setting.set("UiLess", *uiLess);
  fnd::Dictionary crop{{"COMPRESSION", compression}};
  fnd::Dictionary scan{{"OnePass", onePass}, {"InputSource", inputSource}, {"ScanSetting", setting},
                       {"CropItem", fnd::Array{crop}}};
  return fnd::Dictionary{{"ScanInfo", scan}};
}

}  // namespace

// One row per case of every rule: the scan's kind picks a rule, the rule picks bar and Cancel.
TEST(ProgressDisplayRules, BarAndCancelFollowTheKindOfScan) {
  struct Row {
    int baf, mfp, usb, pp, rj, mp;
    Rules::BarCancel expected;
  };
  // The first three columns select a rule and the same last three can then differ in result: 1, 2,
  // 1 is decided by rule 1 1 1 as bar 1 and Cancel 1, but left at -1 by rule 1 2 1.
  const Row rows[] = {
      {1, 1, 1, 1, 2, 2, {1, 0}},    // pull multi-page PDF of kind 2: bar shown, Cancel hidden
      {1, 1, 1, 1, 1, 1, {1, 1}},    {1, 1, 1, 1, 2, 1, {1, 1}},   {1, 1, 1, 2, 1, 2, {1, 1}},
      {1, 1, 1, 2, 2, 1, {1, 1}},    {1, 1, 1, 1, 0, 1, {-1, -1}}, {1, 1, 1, 1, 1, 0, {-1, -1}},
      {1, 1, 2, 1, 2, 2, {1, 0}},    {1, 1, 2, 1, 1, 1, {1, 1}},   {1, 1, 2, 2, 2, 2, {1, 1}},  // PMN like PMU
      {1, 2, 1, 2, 1, 1, {1, 1}},    {1, 2, 1, 1, 1, 2, {1, 1}},   {1, 2, 1, 1, 2, 1, {-1, -1}},  // PSU
      {1, 2, 1, 1, 1, 0, {-1, -1}},
      {2, 1, 1, 1, 2, 2, {1, 1}},    {2, 1, 1, 2, 1, 2, {1, 1}},   {2, 1, 1, 1, 2, 1, {-1, -1}},  // AMU
      {2, 1, 2, 2, 1, 2, {1, 1}},    {2, 1, 2, 2, 1, 1, {-1, -1}},                                // AMN
      {2, 2, 1, 1, 1, 2, {1, 1}},    {2, 2, 1, 1, 2, 2, {-1, -1}}, {2, 2, 1, 2, 1, 1, {-1, -1}},  // ASU
      {3, 1, 1, 1, 1, 0, {1, 1}},    {3, 1, 1, 2, 1, 7, {1, 1}},   {3, 1, 1, 1, 2, 0, {-1, -1}},  // FMU
      {3, 1, 2, 2, 1, 0, {1, 1}},    {3, 2, 1, 1, 1, 0, {1, 1}},   {3, 2, 1, 1, 2, 0, {-1, -1}},  // FMN, FSU
      {2, 2, 2, 1, 1, 2, {-1, -1}},  {1, 2, 2, 1, 1, 1, {-1, -1}}, {3, 2, 2, 1, 1, 1, {-1, -1}},  // no rule
      {0, 0, 0, 1, 1, 1, {-1, -1}},  {4, 1, 1, 1, 1, 1, {-1, -1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.baf << r.mfp << r.usb << " " << r.pp << r.rj << r.mp);
    EXPECT_EQ(Rules::setProgressAndCancelDisp(withKind(r.baf, r.mfp, r.usb, r.pp, r.rj, r.mp)), r.expected);
  }
  // "PULLPUSH" 0 never overrides, whatever the rule and the other numbers.
  const int kinds[][3] = {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 1, 2}, {2, 2, 1}, {3, 1, 1}, {3, 1, 2}, {3, 2, 1}};
  // Runs through the nine kinds that have a rule, with two RawJpeg and three MultiPDF values each,
  // 54 combinations in all. A rule that forgot to test "PULLPUSH" would show up here even if the
  // table above missed it.
  for (const auto& k : kinds)
    for (int rj : {1, 2})
      for (int mp : {0, 1, 2})
        EXPECT_EQ(Rules::setProgressAndCancelDisp(withKind(k[0], k[1], k[2], 0, rj, mp)), (Rules::BarCancel{}));
  // A dictionary without "ScanInfo", and one where it is a string, both give the default answer
  // instead of failing.
  EXPECT_EQ(Rules::setProgressAndCancelDisp(fnd::Dictionary{{"MessageID", 1325}}), (Rules::BarCancel{}));
  EXPECT_EQ(Rules::setProgressAndCancelDisp(fnd::Dictionary{{"ScanInfo", "not a dictionary"}}), (Rules::BarCancel{}));
}

TEST(ProgressDisplayRules, TheInformationAreaIsSimpleForUILessOnePassScansOfKindTwoFourOrSix) {
  struct Row {
    int onePass;
    std::optional<int> uiLess;
    int expected;
  };
  const Row rows[] = {{2, 0, 1}, {4, 0, 1}, {6, 0, 1}, {3, 0, -1}, {0, 0, -1},
                      {2, 1, -1}, {2, 2, -1}, {2, std::nullopt, -1}};  // "UiLess" must be there and 0
  for (const Row& r : rows) {
    SCOPED_TRACE(r.onePass);
    EXPECT_EQ(Rules::setDetailInfoSimple(withPass(r.onePass, 0, r.uiLess, 0)), r.expected);
  }
  EXPECT_EQ(Rules::setDetailInfoSimple(fnd::Dictionary{}), -1);
}

// With OnePass 0 and UiLess 2, an input source of 1 or 2 gives answer 2 for a non-zero compression
// and 1 for compression 0. With OnePass 2 or 3 and source 0 the compression decides whether there
// is an answer at all: 3 gives answer 3, 0 gives -1.
TEST(ProgressDisplayRules, CompositeRuleAppliesToTheNewerGenerationOnly) {
  struct Row {
    int op, is, ul, c;
    Rules::SimpleComp expected;  // answer, cancel, detail, simple
  };
  const Row rows[] = {
      {0, 1, 2, 5, {2, 1, 1, 1}},   {0, 2, 2, 1, {2, 1, 1, 1}},    {0, 1, 2, 0, {1, -1, 1, 1}},
      {0, 2, 0, 4, {1, -1, 1, 1}},  {0, 0, 2, 0, {1, -1, 0, 0}},   {2, 0, 2, 3, {3, -1, 0, 1}},
      {3, 0, 2, 3, {3, -1, 0, 1}},  {2, 0, 2, 0, {-1, -1, -1, 0}}, {2, 1, 2, 3, {-1, -1, -1, 0}},
      {0, 0, 1, 0, {-1, -1, -1, 0}}, {4, 0, 2, 3, {-1, -1, -1, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.op << r.is << r.ul << r.c);
    EXPECT_EQ(Rules::setDetailInfoSimpleComp(withPass(r.op, r.is, r.ul, r.c), true), r.expected);
    // The same dictionary with the generation flag off must give the default, so it is the flag
    // and not the scan's numbers that switches the rule off.
    EXPECT_EQ(Rules::setDetailInfoSimpleComp(withPass(r.op, r.is, r.ul, r.c), false), (Rules::SimpleComp{}));
  }
  EXPECT_EQ(Rules::setDetailInfoSimpleComp(fnd::Dictionary{}, true), (Rules::SimpleComp{}));
  // No crop at all reads as compression 0.
  fnd::Dictionary noCrops = withPass(0, 0, 2, 9);
  // Replaces the crop that held compression 9 inside the stored dictionary. The expected answer
  // equals that of the row 0, 0, 2, 0 above, which has a crop with compression 0.
  noCrops.find("ScanInfo")->dictionary()->set("CropItem", fnd::Array{});
  EXPECT_EQ(Rules::setDetailInfoSimpleComp(noCrops, true), (Rules::SimpleComp{1, -1, 0, 0}));
}

// Each row: the inputs, and the correction rows that end up hidden.
TEST(ProgressDisplayRules, DetailRowsShowByColourModeSourceAndCapability) {
  using R = Rules::Row;
  struct Row {
    const char* what;
    int colorSetting, colorModeNum, scanMode, source;
    bool racs2, racs2Wanted;
    std::set<int> hidden;
  };
  // Rows that differ in one input show what that input does. Grey platen differs from standard
  // platen colour only in colorModeNum, 1 instead of 3, and also hides kFading. For the extended
  // film strip, setting both copy-gamma inputs brings kCopyGamma back; for the extended platen, a
  // scanner with the capability hides it when it is not wanted.
  const Row rows[] = {
      {"standard platen colour", 0, 3, 0, 0, false, false, {R::kInfraredDust, R::kSoftwareDust, R::kCopyGamma}},
      {"colour matching, feeder", 1, 3, 0, 4, false, false,
       {R::kBacklight, R::kFading, R::kCopyGamma, R::kImageAdjust, R::kAutoFineDoc, R::kBook, R::kReduceDust,
        R::kDescreen}},
      {"black and white film", 0, 0, 0, 7, false, false,
       {R::kUnsharp, R::kDescreen, R::kReduceDust, R::kFading, R::kGrain, R::kBacklight, R::kCopyGamma,
        R::kImageAdjust, R::kInfraredDust, R::kSoftwareDust, R::kBook}},
      {"grey platen", 0, 1, 0, 0, false, false,
       {R::kFading, R::kInfraredDust, R::kSoftwareDust, R::kCopyGamma}},
      {"standard film on a copy-gamma scanner", 0, 3, 0, 8, true, true,
       {R::kInfraredDust, R::kSoftwareDust, R::kBook, R::kBacklight, R::kFading, R::kCopyGamma}},
      {"multi-scan", 0, 3, 2, 1, false, false,
       {R::kSoftwareDust, R::kInfraredDust, R::kBook, R::kReduceDust, R::kDescreen, R::kAutoFineDoc}},
      {"extended, film strip", 0, 3, 1, 3, false, false,
       {R::kBook, R::kReduceDust, R::kDescreen, R::kInfraredDust, R::kCopyGamma, R::kAutoFineDoc}},
      {"extended, film strip, copy gamma wanted", 0, 3, 1, 3, true, true,
       {R::kBook, R::kReduceDust, R::kDescreen, R::kInfraredDust, R::kAutoFineDoc}},
      {"extended, platen, copy gamma not wanted", 0, 3, 1, 5, true, false,
       {R::kInfraredDust, R::kSoftwareDust, R::kBook, R::kBacklight, R::kFading, R::kCopyGamma, R::kAutoFineDoc}},
      {"extended, platen", 0, 3, 1, 5, false, false,
       {R::kInfraredDust, R::kSoftwareDust, R::kBook, R::kBacklight, R::kFading, R::kAutoFineDoc}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh struct for each row, because detailRowFlags can change its argument; a reused one
    // would carry the rewritten source into the next case.
    Rules::DetailInputs in;
    in.colorSetting = r.colorSetting;
    in.colorModeNum = r.colorModeNum;
    in.scanMode = r.scanMode;
    in.imageSourceNum = r.source;
    // Both generation flags are on, so a hidden kImageAdjust or kAutoFineDoc is due to the scan's
    // own values and not to the scanner's age.
    in.ver16L = in.ver17L = true;
    in.caps.iRACS2 = r.racs2;
    in.displayCopyGammaWhenRACS2 = r.racs2Wanted;
    const Rules::RowFlags flags = Rules::detailRowFlags(in);
    std::set<int> hidden;
    // Turns the flags into the set of hidden row numbers. Comparing whole sets catches a row that
    // is wrongly shown as well as one that is wrongly hidden.
    for (int i = 0; i < Rules::kRowCount; ++i)
      if (!flags[i]) hidden.insert(i);
    EXPECT_EQ(hidden, r.hidden);
    EXPECT_EQ(in.imageSourceNum, r.scanMode == 2 ? 5 : r.source);  // multi-scan reads as source 5
  }

  // A capability the scanner lacks hides its row, and the generations gate two rows.
  const bool Rules::Capabilities::*caps[] = {
      &Rules::Capabilities::iUnharp,        &Rules::Capabilities::iDescreen,     &Rules::Capabilities::iReduceDust,
      &Rules::Capabilities::iFadingCorrect, &Rules::Capabilities::iGrainCorrect, &Rules::Capabilities::iBackLightCorrect,
      &Rules::Capabilities::iCopyGamma,     &Rules::Capabilities::iImageAdjust,  &Rules::Capabilities::iAutoFineDoc};
  // Paired by index with caps: entry i is the row that capability i controls. Both lists hold nine
  // entries in the same order, and the loop takes its bound from caps alone, so a new capability
  // needs its row added here too.
  const R capRows[] = {R::kUnsharp, R::kDescreen, R::kReduceDust, R::kFading,     R::kGrain,
                       R::kBacklight, R::kCopyGamma, R::kImageAdjust, R::kAutoFineDoc};
  for (std::size_t i = 0; i < std::size(caps); ++i) {
    Rules::DetailInputs in;
    in.colorModeNum = 3;
    in.imageSourceNum = 7;  // film: every listed row shows with all capabilities
    in.scanMode = 0;
    in.ver16L = in.ver17L = true;
    // The table holds pointers to const bool members, so the cast is needed to write through them.
    // The write is well defined because in itself is not const.
    in.caps.*const_cast<bool Rules::Capabilities::*>(caps[i]) = false;
    EXPECT_FALSE(Rules::detailRowFlags(in)[capRows[i]]) << i;
  }
  // Unlike the cases above, the two generation flags are not set, and that alone has to hide both
  // rows although no capability was switched off.
  Rules::DetailInputs old;
  old.colorModeNum = 3;
  EXPECT_FALSE(Rules::detailRowFlags(old)[R::kImageAdjust]);
  EXPECT_FALSE(Rules::detailRowFlags(old)[R::kAutoFineDoc]);
}

TEST(ProgressDisplayRules, RowTexts) {
  // Only levels 2 to 4 have a text of their own; 5 checks that a value past the end falls back to
  // the same key as 0.
  const std::pair<int, std::string> levels[] = {{0, "IDS_ADV_FLAG_NONE"}, {1, "IDS_ADV_FLAG_NONE"},
                                                {2, "IDS_INFO_COPY1"},    {3, "IDS_INFO_VEXA3"},
                                                {4, "IDS_INFO_COPY2"},    {5, "IDS_ADV_FLAG_NONE"}};
  for (const auto& [v, key] : levels) EXPECT_EQ(Rules::levelKey(v), key) << v;
  const char* adjust[] = {"IDS_ADV_FLAG_NONE",     "IDS_ADV_FLAG_AUTO",     "IDS_ADV_FLAG_PHOTO",
                          "IDS_ADV_FLAG_DOCUMENT", "IDS_ADV_FLAG_MAGAZINE", "IDS_ADV_FLAG_NEWSPAPER"};
  // The answers are C strings, so EXPECT_STREQ compares their characters; EXPECT_EQ would compare
  // addresses. The check after the loop uses 6, one past the last entry, which falls back to the
  // "none" key.
  for (int v = 0; v < 6; ++v) EXPECT_STREQ(Rules::imageAdjustKey(v), adjust[v]);
  EXPECT_STREQ(Rules::imageAdjustKey(6), "IDS_ADV_FLAG_NONE");
  EXPECT_STREQ(Rules::onOffKey(1), "IDS_ADV_FLAG_ON");
  EXPECT_STREQ(Rules::onOffKey(0), "IDS_ADV_FLAG_OFF");
  // Only 1 counts as on; other non-zero values do not.
  EXPECT_STREQ(Rules::onOffKey(2), "IDS_ADV_FLAG_OFF");

  struct Gamma {
    bool racs2;
    int document, copyGamma;
    const char* key;
    bool wanted;
  };
  // With racs2 the document number decides and copyGamma is ignored: 3012 gives "off" although
  // copyGamma is 1, and is the one such row that is not wanted. Without racs2 copyGamma decides,
  // and 0, 1 and 2 give three different keys.
  const Gamma gammas[] = {{true, 1012, 0, "IDS_ADV_FLAG_OFF", true},  {true, 1018, 2, "IDS_ADV_FLAG_OFF", true},
                          {true, 2012, 0, "IDS_ADV_FLAG_ON", true},   {true, 2015, 0, "IDS_ADV_FLAG_ON", true},
                          {true, 3012, 1, "IDS_ADV_FLAG_OFF", false}, {false, 2012, 0, "IDS_ADV_FLAG_NONE", false},
                          {false, 0, 1, "IDS_INFO_COPY1", false},     {false, 0, 2, "IDS_INFO_COPY2", false}};
  for (const Gamma& g : gammas) {
    // Starts at the opposite of the expected value, so the check passes only if the function
    // really writes the result. Without racs2 the value is not checked.
    bool wanted = !g.wanted;
    EXPECT_STREQ(Rules::copyGammaKey(g.racs2, g.document, g.copyGamma, &wanted), g.key) << g.document;
    if (g.racs2) {
      EXPECT_EQ(wanted, g.wanted) << g.document;
    }
  }
}

TEST(ProgressDisplayRules, RemainingTimeInMinutesClampedNotWrapped) {
  struct Row {
    int minutes;
    const char* key;
    bool label;
    int shown;
  };
  // The limits are tested on both sides: 0 has a text of its own, 1 to 60 share one, and 61 starts
  // the "more than an hour" text. The value 65536 + 30 would become 30 in 16 bits and pick the
  // text for less than an hour; clamping keeps it at 32767. Negative times hide the label.
  const Row rows[] = {{-1, "IDS_THUMBNAIL_ON_XFER", false, -1},
                      {0, "IDS_PROGRESS_SCAN_ONE_MINUTE", true, 0},
                      {1, "IDS_PROGRESS_SCAN_TIME", true, 1},
                      {60, "IDS_PROGRESS_SCAN_TIME", true, 60},
                      {61, "IDS_PROGRESS_SCAN_MORE_AN_HOUR", true, 61},
                      // 70000 minutes would wrap to 4464 in 16 bits and read as about 74 hours' less.
                      {70000, "IDS_PROGRESS_SCAN_MORE_AN_HOUR", true, 32767},
                      {65536 + 30, "IDS_PROGRESS_SCAN_MORE_AN_HOUR", true, 32767},
                      {-70000, "IDS_THUMBNAIL_ON_XFER", false, -32768}};
  for (const Row& r : rows) {
    const Rules::RemainingTime t = Rules::remainingTime(r.minutes);
    EXPECT_STREQ(t.key, r.key) << r.minutes;
    EXPECT_EQ(t.labelShown, r.label) << r.minutes;
    EXPECT_EQ(t.minutes, r.shown) << r.minutes;
  }
}

// "now" counts from 1, and so do the crops of the table (entry 0 is the slot before them); a
// page names entry 1. Nothing outside the filled entries is ever named.
TEST(ProgressDisplayRules, ScanningInfoNamesTheCropBeingScanned) {
  struct Row {
    int source, now, scanMode, imageSource, filled, expected;
  };
  // The last filled entry is filled - 1, because the count includes entry 0. With source 1 and 3
  // filled, "now" 2 names entry 2 and "now" 3 gives -1. Source 3 ignores "now": 7 still names
  // entry 1, provided at least 2 are filled. In scan mode 2, image sources 5 and 6 name entry 0
  // even for a "now" that would be out of range, while image source 1 follows "now" as usual.
  const Row rows[] = {
      {1, 1, 0, 0, 3, 1},  {1, 2, 0, 0, 3, 2},  {1, 3, 0, 0, 3, -1}, {1, 0, 0, 0, 3, 0},   {1, -2, 0, 0, 3, -1},
      {2, 1, 1, 3, 2, 1},  {2, 2, 1, 3, 2, -1}, {3, 7, 0, 4, 2, 1},  {3, 1, 0, 4, 1, -1},  {0, 1, 0, 0, 3, -1},
      {4, 1, 0, 0, 3, -1}, {1, 3, 2, 5, 3, 0},  {1, 3, 2, 6, 3, 0},  {1, 2, 2, 1, 3, 2},   {1, 60, 0, 0, 61, 60},
      {1, 61, 0, 0, 61, -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Rules::cropEntryFor(r.source, r.now, r.scanMode, r.imageSource, r.filled), r.expected)
        << r.source << " " << r.now << " " << r.scanMode;
  EXPECT_STREQ(Rules::scanningStatusKey(1), "IDS_PROGRESS_SCAN_CROP");
  EXPECT_STREQ(Rules::scanningStatusKey(2), "IDS_PROGRESS_SCAN_FRAME");
  EXPECT_STREQ(Rules::scanningStatusKey(3), "IDS_PROGRESS_SCAN_PAGE");
  // An unknown source gives an empty string, not a null pointer, so the result can be used as text
  // without a test.
  EXPECT_STREQ(Rules::scanningStatusKey(0), "");
}

// The arguments are whether the bar is shown, its present value and the new percentage. An equal
// percentage does not move it, and a hidden bar refuses even a step from 0 to 80.
TEST(ProgressDisplayRules, TheBarOnlyGrowsAndOnlyWhileShown) {
  EXPECT_FALSE(Rules::percentageMovesBar(true, 50, 0));
  EXPECT_FALSE(Rules::percentageMovesBar(true, 50, 50));
  EXPECT_TRUE(Rules::percentageMovesBar(true, 50, 51));
  EXPECT_TRUE(Rules::percentageMovesBar(true, 49.9, 50));  // the bar's value counts as an integer
  EXPECT_FALSE(Rules::percentageMovesBar(false, 0, 80));
}

TEST(ProgressLayout, WindowHeightOfEveryStateInBothLayouts) {
  // Older layout: fixed heights; the unfolded one follows the detail.
  EXPECT_EQ(Layout::windowHeight(0, 1, 122, 94, 85), 150);
  // The arguments are layout, state, then the heights of the message box, the information box and
  // the detail. In the older layout state 3 adds the detail to a fixed 248, here 333.
  EXPECT_EQ(Layout::windowHeight(0, 2, 122, 94, 85), 244);
  EXPECT_EQ(Layout::windowHeight(0, 3, 122, 94, 85), 85 + 248);
  EXPECT_EQ(Layout::windowHeight(0, 4, 122, 94, 85), 217);
  // Newer layout: the boxes' heights, 22 below them, 32 between them and the detail.
  EXPECT_EQ(Layout::windowHeight(1, 1, 155, 87, 85), 155 + 22);
  EXPECT_EQ(Layout::windowHeight(1, 2, 155, 87, 85), 155 + 87 + 22);
  // The unfolded state has no 22 below the boxes; the detail and the gap of 32 take that place: 85
  // + 155 + 32 + 87 = 359.
  EXPECT_EQ(Layout::windowHeight(1, 3, 155, 87, 85), 85 + 155 + 32 + 87);
  EXPECT_EQ(Layout::windowHeight(1, 4, 155, 62, 85), 155 + 62 + 22);
  EXPECT_EQ(Layout::contentWidth(0), 320);
  EXPECT_EQ(Layout::contentWidth(1), 390);
}

TEST(ProgressLayout, MessageAndInformationBoxesRestackFromTheTop) {
  // Heights of text, percentage, bar and Cancel, then whether the information area is shown. The
  // text starts at 8, so the percentage is at 8 + 48 = 56 and the bar at 56 + 17 + 8 = 81. The
  // next free position is 81 + 12 + 8 = 101; Cancel is placed 2 lower, at 103, but the box height
  // still counts from 101 and comes to 155.
  Layout::MessageStack all = Layout::stackMessageBox(48, 17.0, 12.0, 32.0, true);
  EXPECT_EQ(all.percentY, 56);
  EXPECT_EQ(all.barY, 81);
  EXPECT_EQ(all.cancelY, 103);
  EXPECT_EQ(all.boxHeight, 101 + 32 + 22);
  // Cancel hidden: one gap less with the information area shown, another with no bar or text.
  EXPECT_EQ(Layout::stackMessageBox(48, std::nullopt, 12.0, std::nullopt, true).boxHeight, 56 + 20 - 8 + 22);
  // An absent height is nullopt and takes neither its space nor its gap. The four totals are 90
  // and 98 with the bar alone, and 62 and 70 with nothing below the text; the information area
  // makes the difference of 8 each time.
  EXPECT_EQ(Layout::stackMessageBox(48, std::nullopt, 12.0, std::nullopt, false).boxHeight, 56 + 20 + 22);
  EXPECT_EQ(Layout::stackMessageBox(48, std::nullopt, std::nullopt, std::nullopt, true).boxHeight, 56 - 16 + 22);
  EXPECT_EQ(Layout::stackMessageBox(48, std::nullopt, std::nullopt, std::nullopt, false).boxHeight, 56 - 8 + 22);

  Layout::InfoStack info = Layout::stackInfoBox({17, 17, 20});
  // Each row starts 8 below the end of the one before: 8, then 8 + 17 + 8 = 33, then 33 + 17 + 8 =
  // 58. The vector is in parentheses because the macro would otherwise split its arguments at the
  // commas within the braces.
  EXPECT_EQ(info.rowY, (std::vector<double>{8, 33, 58}));
  EXPECT_EQ(info.boxHeight, 78 + 9);
}

TEST(ProgressLayout, DetailRowsStartAt13SixteenApartTwoLineRowsPushTheRestDown) {
  std::vector<Layout::DetailPlacement> placed;
  // Default rows are shown and take one line, so three of them give 13 + 48 + 24 = 85, the detail
  // height used in the window tests above.
  EXPECT_EQ(Layout::layoutDetailRows(std::vector<Layout::DetailRow>(3), &placed), 13 + 3 * 16 + 24);
  EXPECT_EQ(placed[2].y, 45);

  std::vector<Layout::DetailRow> rows(5);
  rows[1].twoLines = true;
  rows[2].shown = false;  // hidden rows take no space
  // The total is 117. The hidden row keeps its entry in placed, so placed[3] still belongs to
  // rows[3] and lies directly below the two-line row, at 61. The vector is used a second time, so
  // the call must replace the earlier placements and not append to them.
  EXPECT_EQ(Layout::layoutDetailRows(rows, &placed), 13 + 16 + 32 + 16 + 16 + 24);
  EXPECT_EQ(placed[1].y, 29);
  EXPECT_EQ(placed[1].height, 32);
  EXPECT_EQ(placed[3].y, 29 + 32);
  EXPECT_EQ(placed[4].y, 29 + 32 + 16);
  EXPECT_EQ(Layout::detailColumnWidth(0), 145);
  EXPECT_EQ(Layout::detailColumnWidth(1), 175);
}
