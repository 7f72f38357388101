/*
 * Checks how the progress window's detail area picks and words the settings of the crop being
 * scanned. A test first creates the objects that answer the window's notifications with mode,
 * texts and capabilities, since a post without an observer would go unanswered. It then hands over
 * a dictionary whose ScanInfo carries the crop table and reports progress with
 * setScanningInfoMainThreadMode(), which selects an entry and fills the rows. The last test turns
 * to the rules by which scan settings override the requested bar, Cancel button and information
 * area.
 */
#include <gtest/gtest.h>

#include "ProgressWindowTestSupport.h"
#include "ui/model/ProgressWindowLink.h"

using namespace progress_test;

namespace {

// Row numbers for detailLabel() and detailValue(). The order has to match the window's rows: an
// entry inserted in the middle shifts the ones after it, such as kResolution, which is 2.
enum { kSource, kColor, kResolution, kAutoFine, kAdjust, kCopyGamma, kUnsharp, kDescreen, kReduceDust };

// The main-window controller's answer: mode, texts and capabilities.
class ControllerAnswer {
 public:
  // The reply is given inside the observer, by calling the setters on the window that the
  // notification names. The numbers are captured by value, and source also goes into the text, so
  // 3 arrives as "Source 3".
  ControllerAnswer(int mode, int source, bool racs2 = false)
      : token_(fnd::NotificationCenter::defaultCenter().observe(
            Quirel_ProgressWindow::kSetImageSourceAndColorModeStrPost, nullptr,
            [mode, source, racs2](const fnd::Notification& n) {
              if (auto* w = Quirel_ProgressWindow::fromNotification(n)) {
                w->setScanMode(mode);
                w->setImageSourceString("Source " + std::to_string(source), source);
                w->setColorModeString("Colour", 3);
                w->setScannerDispInfo(true, true, true, true, true, true, true, true, true, true, true, racs2);
              }
            })) {}

 private:
  fnd::NotificationCenter::Token token_;
};

// The preview model's answer to "setScanningInfoImageAdjustPost".
class ImageAdjustAnswer {
 public:
  // The lambda captures this in order to write asked, so the object has to stay where it was
  // constructed.
  explicit ImageAdjustAnswer(int number)
      : token_(fnd::NotificationCenter::defaultCenter().observe(
            ProgressWindowLink::kSetScanningInfoImageAdjustPost, nullptr, [this, number](const fnd::Notification& n) {
              auto* link = static_cast<ProgressWindowLink*>(const_cast<void*>(n.sender));
              // Reading the crop number during the post shows that the window stores the new
              // number before it asks for the adjustment.
              asked = link->getCropNow();
              link->setImageAdjustNum(number);
            })) {}
  // The -1 tells "not asked yet" apart from a real crop number, which starts at 1.
  int asked = -1;

 private:
  fnd::NotificationCenter::Token token_;
};

void showDetail(Quirel_ProgressWindow& w, const fnd::Dictionary& scan) {
  const fnd::Dictionary info{{"MessageID", 1325}, {"DetailInfo", true}, {"ScanInfo", scan}};
  w.setInformationDataMainThreadMode(&info);
}

}  // namespace

// "now" counts from 1 and so do a request's crops (entry 0 is the slot before them): crop n
// is entry n; outside the table only the status shows.
TEST(ProgressDetail, ScanningInfoShowsTheCropBeingScanned) {
  Progress p(false, true, true);
  ControllerAnswer controller(0, 0);
  ImageAdjustAnswer adjust(3);
  // The table gets entries 0 to 2 with 100, 101 and 102 dpi, so crops 1 and 2 have settings and
  // crop 3 is already outside.
  showDetail(p.w, scanWithCrops(3));
  EXPECT_EQ(p.w.filledCrops(), 3);
  // The arguments are the current number, the total and the kind of source. Kind 1 words the
  // status as "Area", 2 as "Frame" and 3 as "Page"; the 9 used at the end has no wording.
  p.w.setScanningInfoMainThreadMode(1, 2, 1);
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "101 dpi");
  EXPECT_EQ(p.w.detailValue(kSource)->stringValue(), "Source 0");
  EXPECT_EQ(adjust.asked, 1);
  EXPECT_EQ(p.w.detailValue(kAdjust)->stringValue(), "Document");
  p.w.setScanningInfoMainThreadMode(2, 2, 1);
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "102 dpi");
  EXPECT_EQ(p.w.scanStatusInfo()->stringValue(), "Area 2 of 2");
  // Past the table: the status alone, no other crop's settings and no empty slot.
  p.w.setScanningInfoMainThreadMode(3, 2, 1);
  EXPECT_EQ(p.w.scanStatusInfo()->stringValue(), "Area 3 of 2");
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "102 dpi");
  p.w.setScanningInfoMainThreadMode(4, 3, 2);
  EXPECT_EQ(p.w.scanStatusInfo()->stringValue(), "Frame 4 of 3");
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "102 dpi");
  // A page is entry 1; another source empties the status.
  p.w.setScanningInfoMainThreadMode(5, 0, 3);
  EXPECT_EQ(p.w.scanStatusInfo()->stringValue(), "Page 5");
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "101 dpi");
  p.w.setScanningInfoMainThreadMode(1, 1, 9);
  EXPECT_EQ(p.w.scanStatusInfo()->stringValue(), "");
}

TEST(ProgressDetail, MultiScanAlwaysShowsEntryZero) {
  Progress p(false, true, true);
  ControllerAnswer controller(2, 1);
  showDetail(p.w, scanWithCrops(3));
  // Scan mode 2, given by the answering object, pins the settings to entry 0 with its 100 dpi,
  // even though crop 3 lies outside the table of entries 0 to 2.
  p.w.setScanningInfoMainThreadMode(3, 3, 1);
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "100 dpi");
}

TEST(ProgressDetail, AtMostSixtyOneCropsAreKept) {
  Progress p(true, true, true);
  ControllerAnswer controller(0, 0);
  showDetail(p.w, scanWithCrops(70));
  // Entries 0 to 60 are kept out of 70. Crop 60 is therefore the last with settings of its own,
  // 100 + 60 = 160 dpi, and crop 61 changes just the status.
  EXPECT_EQ(p.w.filledCrops(), 61);
  p.w.setScanningInfoMainThreadMode(60, 70, 1);
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "160 dpi");
  p.w.setScanningInfoMainThreadMode(61, 70, 1);
  EXPECT_EQ(p.w.scanStatusInfo()->stringValue(), "Area 61 of 70");
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "160 dpi");
  // A dictionary without crops keeps the table.
  showDetail(p.w, fnd::Dictionary{{"CopyGamma", 1}});
  EXPECT_EQ(p.w.filledCrops(), 61);
}

TEST(ProgressDetail, CopyGammaOfACopyGammaScannerFollowsTheDocumentSetting) {
  Progress p(false, true, true);
  ControllerAnswer controller(1, 3, true);  // extended mode, film: copy gamma row only when wanted
  // Entry 0 is left empty because crop numbers start at 1. The document settings cover three
  // cases: 1012 shows the row as "Off", 2012 shows it as "On", and 7 hides it although its value
  // reads "Off".
  fnd::Array crops{fnd::Dictionary{},
                   fnd::Dictionary{{"Resolution", 300}, {"UISettingDocument", 1012}},
                   fnd::Dictionary{{"Resolution", 600}, {"UISettingDocument", 2012}},
                   fnd::Dictionary{{"Resolution", 900}, {"UISettingDocument", 7}}};
  showDetail(p.w, fnd::Dictionary{{"CropItem", crops}});
  p.w.disclosureButton()->performClick();
  EXPECT_TRUE(p.w.detailLabel(kCopyGamma)->isHidden());
  // Taken while the row is hidden, so the height can be compared both when the row appears and
  // after it has gone again.
  const double before = p.w.unfoldedWindowHeight();

  p.w.setScanningInfoMainThreadMode(1, 3, 1);
  EXPECT_EQ(p.w.detailValue(kCopyGamma)->stringValue(), "Off");
  EXPECT_FALSE(p.w.detailLabel(kCopyGamma)->isHidden());
  // Laid out again with the row (one or two lines high, as its texts need).
  EXPECT_EQ(p.w.unfoldedWindowHeight(), before + p.w.detailLabel(kCopyGamma)->frame().size.height);
  EXPECT_EQ(p.height(), p.w.unfoldedWindowHeight());
  p.w.setScanningInfoMainThreadMode(2, 3, 1);
  EXPECT_EQ(p.w.detailValue(kCopyGamma)->stringValue(), "On");
  p.w.setScanningInfoMainThreadMode(3, 3, 1);
  EXPECT_EQ(p.w.detailValue(kCopyGamma)->stringValue(), "Off");
  EXPECT_TRUE(p.w.detailLabel(kCopyGamma)->isHidden());
  EXPECT_EQ(p.w.unfoldedWindowHeight(), before);
}

TEST(ProgressDetail, LevelsAndTheAutomaticDocumentFix) {
  Progress p(false, true, true);
  ControllerAnswer controller(0, 4);
  ImageAdjustAnswer adjust(1);
  fnd::Array crops{fnd::Dictionary{},
                   fnd::Dictionary{{"ReduceDust", 1}, {"UnsharpMask", 1}},
                   fnd::Dictionary{{"ReduceDust", 3}, {"AUTOFINEDOCUMENT", 1}}};
  showDetail(p.w, fnd::Dictionary{{"CropItem", crops}});
  p.w.setScanningInfoMainThreadMode(1, 2, 1);
  EXPECT_EQ(p.w.detailValue(kReduceDust)->stringValue(), "None");  // level 1
  EXPECT_EQ(p.w.detailValue(kUnsharp)->stringValue(), "On");
  EXPECT_EQ(p.w.detailValue(kAdjust)->stringValue(), "Auto");
  EXPECT_EQ(p.w.detailValue(kAutoFine)->stringValue(), "Off");
  p.w.setScanningInfoMainThreadMode(2, 2, 1);
  EXPECT_EQ(p.w.detailValue(kReduceDust)->stringValue(), "Medium");
  EXPECT_EQ(p.w.detailValue(kAutoFine)->stringValue(), "On");
  // With AUTOFINEDOCUMENT set, the fix takes over adjustment and sharpening, and both rows show
  // that note in place of their own values. The dust level is not affected: 3 still reads
  // "Medium".
  EXPECT_EQ(p.w.detailValue(kAdjust)->stringValue(), "(set by the document fix)");
  EXPECT_EQ(p.w.detailValue(kUnsharp)->stringValue(), "(set by the document fix)");
}

TEST(ProgressDetail, SimpleInformationAreaShowsNoDetail) {
  Progress p(true, true, true);
  ControllerAnswer controller(0, 0);
  const fnd::Dictionary info{
      {"MessageID", 1325}, {"DetailInfo", true}, {"DetailInfoSimple", true}, {"ScanInfo", scanWithCrops(2)}};
  p.w.setInformationDataMainThreadMode(&info);
  // DetailInfoSimple wins over DetailInfo, and detailSimpleDisp() is false while the simple area
  // is up. The status line still follows the crop, but the rows stay empty although a crop table
  // was supplied.
  EXPECT_FALSE(p.w.detailSimpleDisp());
  p.w.setScanningInfoMainThreadMode(2, 2, 1);
  EXPECT_EQ(p.w.scanStatusInfo()->stringValue(), "Area 2 of 2");
  EXPECT_EQ(p.w.detailValue(kResolution)->stringValue(), "");
}

// The newer layout's rules at work in the window.
TEST(ProgressDetail, DisplayRulesDecideBarCancelAndInformationArea) {
  Progress p(true, true, true);
  // The dictionary asks for Cancel and does not mention the bar, yet the bar shows and Cancel is
  // hidden: the scan settings override the requests.
  const fnd::Dictionary pdf{{"MessageID", 1325},
                            {"CancelButton", true},
                            {"ScanInfo", fnd::Dictionary{{"BAF", 1}, {"MfpSfs", 1}, {"UsbNetwork", 1},
                                                         {"PULLPUSH", 1}, {"RawJpeg", 2}, {"MultiPDF", 2}}}};
  p.w.setInformationDataMainThreadMode(&pdf);
  EXPECT_FALSE(p.w.progressBar()->isHidden());
  EXPECT_TRUE(p.w.cancelButton()->isHidden());
  EXPECT_EQ(p.w.percentText()->isHidden(), true);

  // Composite answer 3 with message 1325: bar, Cancel and information area hidden.
  fnd::Dictionary push{{"OnePass", 2}, {"InputSource", 0},
                       {"ScanSetting", fnd::Dictionary{{"UiLess", 2}}},
                       {"CropItem", fnd::Array{fnd::Dictionary{{"COMPRESSION", 4}}}}};
  // Bar, Cancel and information area are all requested here, so their absence afterwards is the
  // work of the rules applied to push.
  const fnd::Dictionary info{
      {"MessageID", 1325}, {"ProgressBar", true}, {"CancelButton", true}, {"DetailInfo", true}, {"ScanInfo", push}};
  p.w.setInformationDataMainThreadMode(&info);
  EXPECT_TRUE(p.w.progressBar()->isHidden());
  EXPECT_TRUE(p.w.cancelButton()->isHidden());
  EXPECT_FALSE(p.w.detailDisp());
  EXPECT_EQ(p.w.heightState(), Quirel_ProgressLayout::kStateNoInfo);
}
