/*
 * Takes the scan progress window from its build through reports and cancel to the close and its
 * reuse by the next scan. An information dictionary decides which parts are visible, and
 * percentage, time, message and crop reports then fill them. Much turns on order: a report may
 * come before its part is shown, after a cancel or after a close, and the tests fix what happens
 * then. resultProgressWindow() follows this path with 0 after a build or a close, 2 after a show
 * and -1 after a cancel. The window object outlives the close, and the next build resets it.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "../base/MessageTestSupport.h"
#include "ProgressWindowTestSupport.h"
#include "foundation/RunLoop.h"
#include "kit/ProgressIndicator.h"
#include "ui/base/MessageText.h"

using namespace progress_test;

namespace {

// A key without a text in the table comes back unchanged.
std::string uiText(const std::string& key) {
  Quirel_PVLocalizedString strings(MES_LocalizerForBundle(""));
  return strings.ls_localizedStringForKey(key, "UserInterface").value_or(key);
}


// The window gets a pointer to the caller's dictionary. One written in place in the call is gone
// once that statement ends.
void setInfo(Quirel_ProgressWindow& w, const fnd::Dictionary& info) { w.setInformationDataMainThreadMode(&info); }

// Scanning with everything the window can show: bar, percent, Cancel, the information area with
// the remaining time, and two crops.
fnd::Dictionary everythingShown() {
  // The two crops are entries 0 and 1 of the table, so crop 1 is the one with settings to show.
  return {{"MessageID", 1325},      {"ProgressBar", true},     {"CancelButton", true},
          {"PercentText", 1},       {"DetailInfo", true},      {"RemainTimeInfo", true},
          {"ScanInfo", scanWithCrops(2)}};
}

}  // namespace

TEST(ProgressWindow, PercentageOnlyGrowsAndIsLostWhileTheBarIsHidden) {
  Progress p(false);
  Quirel_ProgressWindow& w = p.w;
  EXPECT_TRUE(w.progressBar()->isHidden());
  w.setPercentageMainThreadMode(30);  // lost: the bar is hidden
  setInfo(w, {{"MessageID", 1325}, {"ProgressBar", true}});
  ASSERT_FALSE(w.progressBar()->isHidden());
  // Nothing is remembered from the hidden time. Had the 30 been stored, the bar would refuse the
  // smaller 20 that comes next.
  EXPECT_EQ(w.progressBar()->doubleValue(), 0);
  w.setPercentageMainThreadMode(20);  // the next larger one shows
  EXPECT_EQ(w.progressBar()->doubleValue(), 20);
  EXPECT_EQ(w.percentText()->stringValue(), "20%");
  w.setPercentageMainThreadMode(50);
  // A 0 after 50 clears neither the bar nor the text, and the repeated 50 changes nothing.
  w.setPercentageMainThreadMode(0);
  w.setPercentageMainThreadMode(50);
  EXPECT_EQ(w.progressBar()->doubleValue(), 50);
  EXPECT_EQ(w.percentText()->stringValue(), "50%");
}

TEST(ProgressWindow, RemainingTimeTextsAndLabel) {
  Progress p(false);
  Quirel_ProgressWindow& w = p.w;
  setInfo(w, {{"MessageID", 1325}, {"DetailInfo", true}, {"RemainTimeInfo", true}});
  // The place of the value beside its label. The rows below must bring the text back here after
  // the -1 case has moved it.
  const fnd::Rect withLabel = w.remainTimeInfo()->frame();

  w.setEstimatedRemainingTimeMainThreadMode(-1);
  EXPECT_TRUE(w.remainTimeLabel()->isHidden());
  EXPECT_EQ(w.remainTimeInfo()->stringValue(), uiText("IDS_THUMBNAIL_ON_XFER"));
  EXPECT_LT(w.remainTimeInfo()->frame().minX(), withLabel.minX());  // takes the label's place

  struct Row {
    int minutes;
    std::string text;
  };
  // The edges of the wording: 0 reads as one minute, 60 is the last value given as a number, and
  // 61 already counts as more than an hour.
  const Row rows[] = {{0, uiText("IDS_PROGRESS_SCAN_ONE_MINUTE")},
                      {60, "About 60 min"},
                      {61, uiText("IDS_PROGRESS_SCAN_MORE_AN_HOUR")},
                      {70000, uiText("IDS_PROGRESS_SCAN_MORE_AN_HOUR")}};  // clamped, never wrapped
  for (const Row& r : rows) {
    w.setEstimatedRemainingTimeMainThreadMode(r.minutes);
    EXPECT_FALSE(w.remainTimeLabel()->isHidden()) << r.minutes;
    EXPECT_EQ(w.remainTimeInfo()->stringValue(), r.text) << r.minutes;
    EXPECT_EQ(w.remainTimeInfo()->frame(), withLabel) << r.minutes;
  }
}

TEST(ProgressWindow, NewerLayoutShowsScanningWithZeroPercentForANegativeMessage) {
  Progress p(true);
  Quirel_ProgressWindow& w = p.w;
  EXPECT_EQ(w.window()->contentRectSize().width, 390);
  // The newer layout turns a negative number into message 1325 and shows the percent text. The
  // older one, checked at the end, hides message1 instead, though its percent text is set to "0%"
  // as well.
  setInfo(w, {{"MessageID", -5}});
  EXPECT_FALSE(w.message1()->isHidden());
  EXPECT_EQ(w.message1()->stringValue(), catalogueText(1325));
  EXPECT_FALSE(w.percentText()->isHidden());
  EXPECT_EQ(w.percentText()->stringValue(), "0%");
  // 106 becomes 1313 in the newer layout and stays itself in the older one.
  setInfo(w, {{"MessageID", 106}});
  EXPECT_EQ(w.message1()->stringValue(), catalogueText(1313));
  Progress older(false);
  setInfo(older.w, {{"MessageID", 106}});
  EXPECT_EQ(older.w.message1()->stringValue(), catalogueText(106));
  setInfo(older.w, {{"MessageID", -5}});
  EXPECT_TRUE(older.w.message1()->isHidden());
  EXPECT_EQ(older.w.percentText()->stringValue(), "0%");
}

TEST(ProgressWindow, Message1317BecomesTheTransferInformationWithScanningInfo) {
  Progress p(true);
  Quirel_ProgressWindow& w = p.w;
  // This supplies the crop table but no DetailInfo, so the information area seen below is opened
  // by message 1317 and not by the dictionary.
  setInfo(w, {{"MessageID", 1325}, {"ScanInfo", scanWithCrops(3)}});
  // Message 1317 is not shown under its own number. message1 gets text 1321, and the numbers 2 and
  // 3 go to the status line as the current crop and the total.
  w.setMessageFieldInfoMainThreadMode(1317, std::string("%d %d"), {2, 3});
  EXPECT_EQ(w.message1()->stringValue(), catalogueText(1321));
  EXPECT_TRUE(w.message2()->isHidden());
  EXPECT_FALSE(w.progressBar()->isHidden());
  EXPECT_TRUE(w.cancelButton()->isHidden());
  EXPECT_TRUE(w.detailDisp());
  EXPECT_FALSE(w.detailSimpleDisp());
  EXPECT_EQ(w.heightState(), Quirel_ProgressLayout::kStateSimple);
  EXPECT_EQ(w.scanStatusInfo()->stringValue(), "Area 2 of 3");
  EXPECT_EQ(w.getCropNow(), 2);
  w.showProgressWindowMainThreadMode();
  const std::string png = (testenv::freshFolder("progress-transfer") / "progress-transfer.png").string();
  ASSERT_TRUE(w.window()->grabToPng(png));
  std::cout << "progress window screenshot: " << png << std::endl;
}

// Catalogue texts are never formats: only the known placeholders take the numbers.
TEST(ProgressWindow, MessageFieldFillsPlaceholdersLiterally) {
  // The test catalogue is put in place before the window is built, and because locals are
  // destroyed in reverse order it also outlasts the window.
  message_test::DataSourceAnswer ds{message_test::testBundle()};
  message_test::CatalogueOverride catalogue(message_test::testCatalogue(), "progress-catalogue");
  Progress p(false);
  Quirel_ProgressWindow& w = p.w;
  // Text 6 holds %n, %10s and %x besides %d. Just the %d takes the 5; a printf-style call would
  // look for arguments that were not passed.
  w.setMessageFieldInfoMainThreadMode(6, std::string("%d"), {5});
  EXPECT_TRUE(w.message1()->isHidden());
  EXPECT_FALSE(w.message2()->isHidden());
  EXPECT_EQ(w.message2()->stringValue(), "Odd %n and %10s and %x then 5.");
  w.setMessageFieldInfoMainThreadMode(7, std::string("%d"), {9});
  EXPECT_EQ(w.message2()->stringValue(), "Enter at most 9.");
  // With neither a format nor numbers there is nothing to fill in, so the placeholder itself stays
  // in the text.
  w.setMessageFieldInfoMainThreadMode(7, std::nullopt, {});
  EXPECT_EQ(w.message2()->stringValue(), "Enter at most %d.");
  // With the message field up, a new message number leaves the field alone.
  setInfo(w, {{"MessageID", 1}});
  EXPECT_TRUE(w.message1()->isHidden());
  EXPECT_EQ(w.message2()->stringValue(), "Enter at most %d.");
}

TEST(ProgressWindow, ADictionaryWithoutDetailInfoKeepsTheHeightAndStopsScanningInfo) {
  Progress p(true);
  Quirel_ProgressWindow& w = p.w;
  setInfo(w, {{"MessageID", 1325}, {"DetailInfo", true}, {"ScanInfo", scanWithCrops(2)}});
  w.setScanningInfoMainThreadMode(1, 2, 1);
  EXPECT_EQ(w.scanStatusInfo()->stringValue(), "Area 1 of 2");
  const double height = p.height();
  // DetailInfo is absent here, not false. Absence closes the information area but leaves the
  // window's height alone, and the scanning report that follows is dropped, so the status still
  // names area 1.
  setInfo(w, {{"MessageID", 1325}, {"ProgressBar", false}});
  EXPECT_EQ(p.height(), height);
  EXPECT_FALSE(w.detailDisp());
  w.setScanningInfoMainThreadMode(2, 2, 1);
  EXPECT_EQ(w.scanStatusInfo()->stringValue(), "Area 1 of 2");
}

// Every height state of both layouts is the pure layout's number for the boxes shown.
TEST(ProgressWindow, HeightStatesComeFromTheLayout) {
  for (bool newer : {false, true}) {
    SCOPED_TRACE(newer ? "newer" : "older");
    Progress p(newer);
    Quirel_ProgressWindow& w = p.w;
    const std::int32_t layout = newer ? 1 : 0;
    // Works from the boxes' current frames, so it has to be called after setInfo() has laid them
    // out. The detail height is passed as 0, which suits states 1, 2 and 4; the unfolded state 3
    // is computed separately with the height from setLayoutDetailView(1).
    const auto expected = [&](std::int32_t state) {
      return Quirel_ProgressLayout::windowHeight(layout, state, w.messageBox()->frame().size.height,
                                                 w.infoBox()->frame().size.height, 0);
    };
    // DetailInfo is given as false and not left out, because a missing key would keep the height
    // as it was.
    setInfo(w, {{"MessageID", 1325}, {"ProgressBar", true}, {"CancelButton", true}, {"DetailInfo", false}});
    EXPECT_EQ(w.heightState(), 1);
    EXPECT_EQ(p.height(), expected(1));
    if (!newer) {
      EXPECT_EQ(p.height(), 150);
    }

    const double top = p.top();
    setInfo(w, {{"MessageID", 1325}, {"ProgressBar", true}, {"CancelButton", true}, {"DetailInfo", true}});
    EXPECT_EQ(w.heightState(), 2);
    EXPECT_EQ(p.height(), expected(2));
    EXPECT_EQ(p.top(), top);  // the window grows downward

    w.disclosureButton()->performClick();
    EXPECT_EQ(w.heightState(), 3);
    EXPECT_EQ(p.height(), w.unfoldedWindowHeight());
    EXPECT_EQ(p.height(), Quirel_ProgressLayout::windowHeight(layout, 3, w.messageBox()->frame().size.height,
                                                              w.infoBox()->frame().size.height,
                                                              w.setLayoutDetailView(1)));
    EXPECT_GT(p.height(), expected(2));
    EXPECT_EQ(p.top(), top);
    w.disclosureButton()->performClick();
    EXPECT_EQ(w.heightState(), 2);
    EXPECT_EQ(p.height(), expected(2));

    // The simple area has no rows to unfold, which is why the disclosure button is hidden in state
    // 4.
    setInfo(w, {{"MessageID", 1325}, {"DetailInfo", true}, {"DetailInfoSimple", true}});
    EXPECT_EQ(w.heightState(), 4);
    EXPECT_EQ(p.height(), expected(4));
    EXPECT_TRUE(w.disclosureButton()->isHidden());
    if (!newer) {
      EXPECT_EQ(p.height(), 217);
    }
    EXPECT_EQ(p.top(), top);
  }
}

TEST(ProgressWindow, AfterCancelGatedCallsDoNothingAndCancelScanLeavesOnce) {
  Progress p(false);
  Quirel_ProgressWindow& w = p.w;
  setInfo(w, {{"MessageID", 1325}, {"ProgressBar", true}, {"CancelButton", true}});
  w.showProgressWindowMainThreadMode();
  std::vector<std::int32_t> statuses;
  // Registered after the show, so the posts made by the build and the show are not in the list and
  // the press accounts for its single -1.
  auto status = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_ProgressWindow::kProgressStatusPost, nullptr, [&](const fnd::Notification& n) {
        if (auto* window = Quirel_ProgressWindow::fromNotification(n)) statuses.push_back(window->resultProgressWindow());
      });
  OutwardCancels cancels(&w);
  // A value to recognise later: the 90 sent after the cancel must leave the bar at 40.
  w.setPercentageMainThreadMode(40);
  w.cancelButton()->performClick();
  EXPECT_EQ(w.resultProgressWindow(), -1);
  EXPECT_EQ(statuses, (std::vector<std::int32_t>{-1}));
  EXPECT_EQ(cancels.count, 1);
  EXPECT_FALSE(w.cancelButton()->isEnabled());

  const std::string text = w.message1()->stringValue();
  // Between them, these five calls ask for another message, a hidden bar, 90 percent and a usable
  // Cancel button. None of that may take effect once the scan is cancelled, and no second outward
  // cancel may follow.
  setInfo(w, {{"MessageID", 1317}, {"CancelButton", true}, {"ProgressBar", false}});
  w.setPercentageMainThreadMode(90);
  w.setEstimatedRemainingTimeMainThreadMode(5);
  w.setMessageFieldInfoMainThreadMode(1317, std::nullopt, {});
  w.setScanningInfoMainThreadMode(1, 1, 1);
  EXPECT_EQ(w.message1()->stringValue(), text);
  EXPECT_FALSE(w.progressBar()->isHidden());
  EXPECT_EQ(w.progressBar()->doubleValue(), 40);
  EXPECT_FALSE(w.cancelButton()->isEnabled());
  EXPECT_EQ(cancels.count, 1);
  // A new build starts over.
  w.createProgressWindowMainThreadMode();
  EXPECT_EQ(w.resultProgressWindow(), 0);
  EXPECT_TRUE(w.cancelButton()->isEnabled());
}

// The window is made once and kept hidden between scans; each scan's build starts it afresh:
// the last scan's title, texts, bar, information area and size are gone. So it is when the next
// scan's views were made a moment after the close, while the last scan's late reports still came.
TEST(ProgressWindow, TheNextScanReusesTheWindowFromAFreshState) {
  for (bool newer : {false, true})
    for (bool madeAfterTheClose : {false, true}) {
      SCOPED_TRACE(testing::Message() << (newer ? "newer" : "older") << " layout, views made "
                                      << (madeAfterTheClose ? "after the close" : "by the build"));
      Progress p(newer);
      Quirel_ProgressWindow& w = p.w;
      kit::Window* const first = w.window();
      // Height and message are recorded straight after the first build, before anything changes
      // them, as the measure for the second build.
      const double freshHeight = p.height();
      const std::string freshMessage = w.message1()->stringValue();
      fnd::Dictionary titled = everythingShown();
      titled.set("ProgressTitle", "IDC_PGADV_SOURCE_LABEL_STR");
      setInfo(w, titled);
      w.showProgressWindowMainThreadMode();
      w.setPercentageMainThreadMode(60);
      w.disclosureButton()->performClick();
      ASSERT_TRUE(first->isVisible());
      w.closeProgressWindowMainThreadMode();
      EXPECT_FALSE(first->isVisible());
      if (madeAfterTheClose) {
        const kit::View* const lastViews = first->contentView();
        // Running the loop past the delay gives the window time to make the next scan's views.
        // They must not be installed yet: the content view stays the last scan's until the build.
        // In the other runs this wait is skipped and the build comes right after the close.
        fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, Quirel_ProgressWindow::kSpareViewsDelay + 0.2);
        // The last scan's late reports reach its own views, not the next scan's.
        w.setPercentageMainThreadMode(100);
        setInfo(w, titled);
        EXPECT_EQ(first->contentView(), lastViews);
      }

      // The build prepares the same window object but does not show it; that takes a call of its
      // own.
      w.createProgressWindowMainThreadMode();
      EXPECT_EQ(w.window(), first);
      EXPECT_FALSE(first->isVisible());
      EXPECT_EQ(first->title(), "Pictavo");
      EXPECT_EQ(p.height(), freshHeight);
      EXPECT_EQ(w.message1()->stringValue(), freshMessage);
      EXPECT_TRUE(w.progressBar()->isHidden());
      EXPECT_EQ(w.progressBar()->doubleValue(), 0);
      EXPECT_TRUE(w.percentText()->isHidden());
      EXPECT_EQ(w.disclosureButton()->state(), 0);
      EXPECT_EQ(w.filledCrops(), 0);
      EXPECT_EQ(w.heightState(), 0);
      EXPECT_TRUE(w.cancelButton()->isEnabled());
      // Shown again, it is the window on the screen, with the new build's Cancel as its cancel.
      w.showProgressWindowMainThreadMode();
      EXPECT_TRUE(first->isVisible());
      // The Cancel button belongs to the new build, so the window's own reference to its cancel
      // button has to be renewed too, or it would still name the last scan's button.
      EXPECT_EQ(first->cancelButton(), w.cancelButton());
    }
}

// A show or an activation that reaches the window after its close (the scan's reports come in
// their own time) leaves the kept window hidden; the next build shows it again.
TEST(ProgressWindow, AShowOrActivationAfterTheCloseLeavesItHidden) {
  Progress p(true);
  Quirel_ProgressWindow& w = p.w;
  w.showProgressWindowMainThreadMode();
  w.closeProgressWindowMainThreadMode();
  w.showProgressWindowMainThreadMode();
  w.activateProgressWindowMainThreadMode();
  w.setPercentageMainThreadMode(30);
  EXPECT_FALSE(w.window()->isVisible());
  EXPECT_FALSE(w.isShown());
  w.createProgressWindowMainThreadMode();
  // After a build the activation alone brings the window up; no show call has to come before it.
  w.activateProgressWindowMainThreadMode();
  EXPECT_TRUE(w.window()->isVisible());
}

TEST(ProgressWindow, WithAHookOnlyTheCarriersNumberBecomesOne) {
  Progress p(false);
  Quirel_ProgressWindow& w = p.w;
  setInfo(w, {{"MessageID", 1325}, {"CancelButton", true}});
  OutwardCancels cancels;
  auto carrier = std::make_shared<Quirel_progressCancelStatus>();
  // The 7 is neither 0 nor 1, so both the reset on attaching and the 1 written by the press can be
  // seen.
  carrier->setCancelNum(7);
  w.attachMousedownEventMainThreadMode(carrier);
  EXPECT_EQ(carrier->getCancelNum(), 0);
  // With a hook attached, the press marks the carrier, sends no outward cancel and leaves the
  // button enabled. Without one, as in the cancel test above, it sends a cancel and disables the
  // button. The result becomes -1 either way.
  w.cancelButton()->performClick();
  EXPECT_EQ(carrier->getCancelNum(), 1);
  EXPECT_EQ(cancels.count, 0);
  EXPECT_TRUE(w.cancelButton()->isEnabled());
  EXPECT_EQ(w.resultProgressWindow(), -1);
  // A hook attached after the press hears of it at once.
  auto later = std::make_shared<Quirel_progressCancelStatus>();
  // The press is remembered, so this carrier gets 1 at once; the reset to 0 seen above applies
  // when nothing has been pressed yet.
  w.attachMousedownEventMainThreadMode(later);
  EXPECT_EQ(later->getCancelNum(), 1);
}

TEST(ProgressWindow, StatusPostNamesTheWindowAndTheLevelFollowsTheMainWindow) {
  Quirel_ProgressWindow w;
  std::vector<Quirel_ProgressWindow*> named;
  auto status = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_ProgressWindow::kProgressStatusPost, nullptr,
      [&](const fnd::Notification& n) { named.push_back(Quirel_ProgressWindow::fromNotification(n)); });
  kit::Window main(fnd::Rect(100, 100, 600, 400), kit::kTitledWindowMask);
  main.setLevel(4);
  auto answer = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_ProgressWindow::kSetMainWindowObjectPost, nullptr, [&](const fnd::Notification& n) {
        if (auto* window = Quirel_ProgressWindow::fromNotification(n)) window->setMainWindowObject(&main);
      });
  w.createProgressWindowMainThreadMode();
  // One build makes exactly one status post, and the window it names is the one being built.
  EXPECT_EQ(named, (std::vector<Quirel_ProgressWindow*>{&w}));
  EXPECT_EQ(w.mainWindowObject(), &main);
  // The sender is a plain window, and fromNotification() answers null for it. That is why the
  // observers test the result before using it.
  fnd::Notification stranger{Quirel_ProgressWindow::kProgressStatusPost, &main, nullptr};
  EXPECT_EQ(Quirel_ProgressWindow::fromNotification(stranger), nullptr);

  w.showProgressWindowMainThreadMode();
  EXPECT_EQ(w.resultProgressWindow(), 2);
  // Centred on the main window.
  EXPECT_NEAR(w.window()->frame().midX(), main.frame().midX(), 1);
  // An update sets the level three above the main window's: 4 + 3 = 7.
  w.windowDidUpdate(*w.window());
  EXPECT_EQ(w.window()->level(), 7);
  // With no main window to follow, the level becomes the fixed 12 instead.
  w.setMainWindowObject(nullptr);
  w.windowDidBecomeKey(*w.window());
  EXPECT_EQ(w.window()->level(), 12);
  w.closeProgressWindowMainThreadMode();
  EXPECT_EQ(w.resultProgressWindow(), 0);
  EXPECT_FALSE(w.window()->isVisible());
  EXPECT_FALSE(w.isShown());
}

// Both layouts with the detail unfolded, written to look at.
TEST(ProgressWindow, ScreenshotsOfBothLayoutsUnfolded) {
  for (bool newer : {false, true}) {
    Progress p(newer, true, true);
    Quirel_ProgressWindow& w = p.w;
    // Registered before the dictionary is handed over, so the window's question about mode and
    // texts finds an answer.
    auto answer = fnd::NotificationCenter::defaultCenter().observe(
        Quirel_ProgressWindow::kSetImageSourceAndColorModeStrPost, nullptr, [](const fnd::Notification& n) {
          if (auto* window = Quirel_ProgressWindow::fromNotification(n)) {
            window->setScanMode(1);
            window->setImageSourceString("Document table", 0);
            window->setColorModeString("24-bit Colour", 3);
          }
        });
    setInfo(w, everythingShown());
    w.disclosureButton()->performClick();
    w.showProgressWindowMainThreadMode();
    w.setPercentageMainThreadMode(42);
    w.setScanningInfoMainThreadMode(1, 1, 1);
    w.setEstimatedRemainingTimeMainThreadMode(3);
    // Row 2 is the resolution, and crop 1 is entry 1 of the table, hence 101 dpi.
    EXPECT_EQ(w.detailValue(2)->stringValue(), "101 dpi");
    const std::string png =
        (testenv::freshFolder(newer ? "progress-newer" : "progress-older") / "progress.png").string();
    ASSERT_TRUE(w.window()->grabToPng(png));
    std::cout << "progress window screenshot: " << png << std::endl;
    // Puts the picture's path into the test's XML report under the layout's name, so it can be
    // found without the console output.
    RecordProperty(newer ? "newer" : "older", png);
  }
}
