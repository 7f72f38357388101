// The basic mode's preview and scan start, through its Preview and Scan buttons: what happens to
// the frames, the notices and questions, the limits' messages, the requests sent, the controls
// given back when a request does not go out, and the scan retry from another thread.

#include <gtest/gtest.h>

#include <thread>

#include "ModalAnswers.h"
#include "StandardModeTestRig.h"
#include "foundation/RunLoop.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/ColorButton.h"
#include "ui/model/CropFrameViewLink.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/windows/BookCorrectDialog.h"
#include "ui/windows/CheckBoxDialog.h"
#include "ui/windows/ShowMessageDialog.h"

namespace {

using namespace std_rig;
using modes_test::Answers;
using modes_test::PostLog;
using modes_test::RecordFiller;

// The names the log watches. The tests count Preview_Scan and StandardMode_Scan, which are
// recorded only when a request really goes out: with a refusing filler both counts stay 0 although
// the buttons were pressed.
const std::vector<std::string> kStartNames{"previewSettingFromStdPost", "scanSettingFromStdPost",
                                           Quirel_PostNotification::kOverrideNotification};

// Builds the mode up to the point where its buttons can be pressed, with a filler for the requests
// and queued answers for the modal windows. A test sets the mode's state, queues the answers it
// expects to need, clicks, and then reads the log, the texts shown and the enabled state.
struct StartRig : PanelRig {
  explicit StartRig(const fnd::Dictionary& flags) : PanelRig(flags) {
    mode.setUIMObject(&controller);
    mode.setDefaultSetting(nullptr);
    mode.setValueOfSelectedCrop(false);
  }
  void clickPreview() { mode.getPreviewButton()->PreviewBTAction(); }
  void clickScan() { mode.getScanButton()->ScanBTAction(); }
  // Both halves are needed: a click on Preview disables the window and also lays an overlay on it,
  // and giving the controls back has to undo the two together.
  bool enabled() const { return mainWindow->getWindow()->isEnabled() && mode.mWindowMaskView == nullptr; }
  Quirel_CropInfo* addFrame(double x, double y, double w, double h, bool focus) {
    Quirel_CropInfo* crop = mode.createCropWithView(fnd::Rect());
    crop->setInputRect_Pixel96({{x, y}, {w, h}});
    // Output equals input, so the frame starts at its natural size, and a later change of either
    // rectangle can be seen against the numbers given here.
    crop->setOutputSize_Pixel96({w, h});
    crop->setResolution(300);
    crop->setColorMode(3);
    crop->setVisiblePreviewSize_Pixel96({2550, 3508});
    crop->setPreviewViewSize(mode.getPreviewView()->getImageViewRect().size);
    if (focus) mode.setFocus(crop);
    return crop;
  }
  // Only its address matters: it is handed to the mode as the controller and compared with the
  // sender of the posts.
  int controller = 0;
  RecordFiller filler;
  Answers answers;
};

}  // namespace

// ---- Preview --------------------------------------------------------------------------------

TEST(StandardModeStart, PreviewClickDisablesOnceAndSendsOnePreviewAt300Dpi) {
  StartRig rig(itemFlags(1700));
  PostLog log(kStartNames);
  kit::View* content = rig.mainWindow->getWindow()->contentView();
  // Counted before the click, so that the test can tell one new overlay from none or two, whatever
  // views the window already has.
  const std::size_t views = content->subviews().size();
  rig.clickPreview();
  EXPECT_EQ(log.count("Preview_Scan"), 1);
  const PostLog::Post* preview = log.find("Preview_Scan");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->sender, &rig.controller);
  EXPECT_EQ(preview->info.array("CropItem")[0].toDictionary().intValue("Resolution"), 300);
  EXPECT_FALSE(rig.mainWindow->getWindow()->isEnabled());
  EXPECT_EQ(content->subviews().size(), views + 1);  // one overlay
  EXPECT_FALSE(rig.mode.getPreviewButton()->getColorPushBT()->isEnabled());
  // With no frame and crop-after-preview 0, one frame made from the template has the focus.
  ASSERT_EQ(rig.mode.mCropList.size(), 1u);
  EXPECT_TRUE(rig.mode.mCropList[0]->isFocus());
  EXPECT_TRUE(rig.mode.mCropList[0]->getCropView()->isHidden());
}

// The same two frames go through each setting. With 1 both stay, hidden. With 0 only the focused
// one stays, hidden and resized to the template. With 2 none stays, and the focused frame's
// settings pass to the template so that they are not lost.
TEST(StandardModeStart, FramesBeforeAPreviewByCropAfterPreview) {
  for (int setting : {0, 1, 2}) {
    SCOPED_TRACE(setting);
    StartRig rig(itemFlags(1700));
    Quirel_PreferenceInfo prefs;
    prefs.setCropAfterPrev(setting);
    rig.mode.setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>(prefs));
    rig.addFrame(10, 10, 200, 100, false);
    Quirel_CropInfo* focus = rig.addFrame(300, 300, 400, 500, true);
    // Differs from the 300 that addFrame sets, so a template at 600 can only have taken it from
    // this frame.
    focus->setResolution(600);
    focus->setMagnification(100);
    // The focused frame is 400 wide and this rectangle 2550, so the widths checked for setting 0
    // show that the frame took the template's area; at 100 percent the output width is 2550 too.
    rig.mode.mTemplateCrop->setInputRect_Pixel96({{0, 0}, {2550, 3508}});
    PostLog log(kStartNames);
    rig.clickPreview();
    EXPECT_EQ(log.count("Preview_Scan"), 1);
    if (setting == 1) {
      ASSERT_EQ(rig.mode.mCropList.size(), 2u);
      for (const auto& c : rig.mode.mCropList) EXPECT_TRUE(c->getCropView()->isHidden());
    } else if (setting == 0) {
      ASSERT_EQ(rig.mode.mCropList.size(), 1u);
      EXPECT_EQ(rig.mode.mCropList[0].get(), focus);
      EXPECT_TRUE(focus->getCropView()->isHidden());
      // A free-size frame takes the template's input rectangle.
      EXPECT_EQ(focus->getInputRect_Pixel96().size.width, 2550);
      EXPECT_EQ(focus->getOutputWidth_Pixel96(), 2550);
    } else {
      EXPECT_TRUE(rig.mode.mCropList.empty());
      EXPECT_EQ(rig.mode.mTemplateCrop->getResolution(), 600);  // the focused frame's settings
    }
  }
}

TEST(StandardModeStart, BookNoticeOnlyWhereTheSourceCanUseIt) {
  struct Case {
    int version, imageSource;
    bool notice;
  };
  // With version 1700, source 0 gives no notice and source 2 does; with version 1600, source 0 is
  // enough.
  for (const Case& c : {Case{1700, 0, false}, Case{1700, 2, true}, Case{1600, 0, true}}) {
    SCOPED_TRACE(c.version * 100 + c.imageSource);
    StartRig rig(itemFlags(c.version));
    rig.mode.mImageSource = c.imageSource;
    rig.mode.mTemplateCrop->setBookCorrect(3);
    // Queued in every case, also where no notice is due, so a notice that wrongly appears is
    // answered and counted instead of leaving the test waiting.
    rig.answers.bookNotice(true);
    PostLog log(kStartNames);
    rig.clickPreview();
    EXPECT_EQ(rig.answers.texts.size(), c.notice ? 1u : 0u);
    // The flag means that the notice may still be shown. The ticked box clears it; where no notice
    // came it stays set.
    EXPECT_EQ(rig.mode.mBookCorrectMsg, !c.notice);
    EXPECT_EQ(log.count("Preview_Scan"), 1);  // the notice never stops the preview
    if (!c.notice) {
      // Use up the answer that was not needed, so it does not reach another test's window.
      EXPECT_EQ(kit::Application::shared().pendingModalResponders(), 1u);
      // Any modal window takes the waiting answer, so one is run by hand for that purpose.
      Quirel_BookCorrectDialog::initWithSetting(rig.scanner.get())->runModal();
    }
    EXPECT_EQ(kit::Application::shared().pendingModalResponders(), 0u);
  }
}

// Goes through the question twice on one rig. The answers differ in the button and not in the box,
// which is ticked both times, so the test shows that the tick counts only together with OK.
TEST(StandardModeStart, CancelOnTheFilmThumbnailQuestionStopsEverything) {
  StartRig rig(itemFlags(1700));
  rig.mode.mScanMode = 3;
  rig.mode.mHasPreview = true;
  rig.mode.createEmptyThumbnailWithIndex(0);
  const std::size_t thumbnails = rig.mode.mThumbnailList.size();
  ASSERT_GT(thumbnails, 0u);
  rig.answers.question(0, true);
  PostLog log(kStartNames);
  rig.clickPreview();
  ASSERT_EQ(rig.answers.texts.size(), 1u);
  EXPECT_EQ(log.count("Preview_Scan"), 0);
  EXPECT_EQ(rig.mode.mThumbnailList.size(), thumbnails);
  EXPECT_TRUE(rig.mode.mClearThumbnailMsg);  // Cancel keeps the question on, ticked or not
  EXPECT_TRUE(rig.enabled());
  // OK with the box ticked goes on and stops asking.
  rig.answers.question(1, true);
  rig.clickPreview();
  EXPECT_EQ(log.count("Preview_Scan"), 1);
  EXPECT_FALSE(rig.mode.mClearThumbnailMsg);
  // The old thumbnails go once the user agrees; after Cancel their number was unchanged.
  EXPECT_TRUE(rig.mode.mThumbnailList.empty());
}

TEST(StandardModeStart, ARequestNotSentGivesTheControlsBack) {
  StartRig rig(itemFlags(1700));
  // Makes the filler turn the request down, which stands for a preview or scan that cannot be sent
  // after the controls have already been disabled.
  rig.filler.refuse = true;
  PostLog log(kStartNames);
  rig.clickPreview();
  EXPECT_EQ(log.count("Preview_Scan"), 0);
  EXPECT_TRUE(rig.enabled());
  EXPECT_TRUE(rig.mode.getPreviewButton()->getColorPushBT()->isEnabled());
  // Pressed on the same rig after the refused preview, so the scan also has to start from controls
  // that were properly given back.
  rig.clickScan();
  EXPECT_EQ(log.count("StandardMode_Scan"), 0);
  EXPECT_TRUE(rig.enabled());
  EXPECT_TRUE(rig.mode.getScanButton()->getColorPushBT()->isEnabled());
}

// ---- Scan -----------------------------------------------------------------------------------

TEST(StandardModeStart, LimitsShowTheirMessageAndSendNothing) {
  auto limits = [](double data, int width, int height) {
    return fnd::Dictionary{
        {"24bit", fnd::Dictionary{{"DataSize", data}, {"Width", width}, {"Height", height}}}};
  };
  struct Case {
    int version;
    fnd::Dictionary limits;
    std::vector<std::string> parts;  // pieces the message must hold
    std::string start;
  };
  // A data size of 1.5 gives the message about the image and names that limit. With a data size of
  // 0 the message is about the scan area and gives the width and height. Version 1200 gets the
  // area message without the advice on resolution.
  const std::vector<Case> cases{
      {1700, limits(1.5, 100, 120), {"100 × 120", "1.5"}, "The image would be too large"},
      {1700, limits(0, 100, 120), {"100 × 120", "lower the resolution"}, "The scan area is too large"},
      {1200, limits(0, 100, 120), {"100 × 120"}, "The scan area is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts.front() + std::to_string(c.version));
    StartRig rig(itemFlags(c.version, {{"MaxScanSize", c.limits}}));
    rig.answers.message();
    PostLog log(kStartNames);
    rig.clickScan();
    ASSERT_EQ(rig.answers.texts.size(), 1u);
    const std::string& text = rig.answers.texts[0];
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // text begins and not merely that it holds the words.
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    for (const std::string& part : c.parts) EXPECT_NE(text.find(part), std::string::npos) << text;
    if (c.version < 1300) {
      EXPECT_EQ(text.find("lower the resolution"), std::string::npos) << text;
    }
    EXPECT_EQ(log.count("StandardMode_Scan"), 0);
    EXPECT_TRUE(rig.enabled());
    EXPECT_FALSE(rig.mode.isModal());
  }
  // A preview with thumbnails of which none is checked.
  StartRig rig(itemFlags(1700));
  // A film preview whose one thumbnail is unchecked leaves nothing to scan. That ends in a message
  // too, and the controls come back as after a limit.
  rig.mode.mScanMode = 1;
  rig.mode.mHasPreview = true;
  rig.mode.createEmptyThumbnailWithIndex(0)->setChecked(false);
  rig.answers.message();
  PostLog log(kStartNames);
  rig.clickScan();
  ASSERT_EQ(rig.answers.texts.size(), 1u);
  EXPECT_EQ(rig.answers.texts[0].rfind("No image is selected", 0), 0u) << rig.answers.texts[0];
  EXPECT_EQ(log.count("StandardMode_Scan"), 0);
  EXPECT_TRUE(rig.enabled());
}

// Thumbnails have a data limit of their own per colour mode (here 2 MB for colour), checked
// before the scan's: a checked thumbnail over it stops the scan with the limit in the text.
TEST(StandardModeStart, AThumbnailOverItsDataLimitShowsTheLimitAndSendsNothing) {
  // The sides are in 96ths of an inch. At 600 dpi, 40 becomes 250 pixels, or 187,500 bytes at
  // three bytes a pixel, well under 2 MB; 2000 becomes 12,500 pixels, or about 469 million bytes,
  // far over it.
  for (const double side : {40.0, 2000.0}) {
    SCOPED_TRACE(side);
    StartRig rig(itemFlags(1700, {{"ColorThumbSize", 2.0}}));
    rig.mode.mScanMode = 1;
    rig.mode.mHasPreview = true;
    rig.mode.mTemplateCrop->setColorMode(3);
    Quirel_ThumbnailInfo* thumbnail = rig.mode.createEmptyThumbnailWithIndex(0);
    thumbnail->setChecked(true);
    std::shared_ptr<Quirel_CropInfo> crop = thumbnail->getCropInfo();
    crop->setColorMode(3);
    crop->setResolution(600);
    crop->setOutputSize_Pixel96({side, side});
    const bool over = side > 100;
    // Queued only where a message is due, since an unused answer would wait for the next modal
    // window, perhaps one of another test.
    if (over) rig.answers.message();
    PostLog log(kStartNames);
    rig.clickScan();
    const std::vector<std::string> expected =
        over ? std::vector<std::string>{"The thumbnails would be too large. Keep each one under 2 MB by reducing the "
                                        "resolution."}
             : std::vector<std::string>{};
    EXPECT_EQ(rig.answers.texts, expected);
    // Works in both directions: the large thumbnail sends nothing, and the small one must get
    // through, so the limit does not stop every scan.
    EXPECT_EQ(log.count("StandardMode_Scan") == 0, over);
  }
}

TEST(StandardModeStart, LargeImageQuestion) {
  StartRig rig(itemFlags(1700));
  // 10,200 by 13,200 pixels at three bytes each is about 404 million bytes, or 385 MiB.
  rig.mode.mTemplateCrop->setResolution(1200);  // a letter page at 1200 dpi: far above 100 MiB
  PostLog log(kStartNames);
  // Cancel with the box ticked. The scan stops, but the question stays on, so the next click asks
  // again.
  rig.answers.question(0, true);
  rig.clickScan();
  EXPECT_EQ(rig.answers.texts.size(), 1u);
  EXPECT_EQ(log.count("StandardMode_Scan"), 0);
  EXPECT_TRUE(rig.mode.mLargePicMsg);
  EXPECT_TRUE(rig.enabled());

  rig.answers.question(1, true);
  rig.clickScan();
  EXPECT_EQ(rig.answers.texts.size(), 2u);
  EXPECT_EQ(log.count("StandardMode_Scan"), 1);
  EXPECT_FALSE(rig.mode.mLargePicMsg);
  EXPECT_FALSE(rig.mainWindow->getWindow()->isEnabled());  // enabled again at the end of the scan

  // Asked no more.
  rig.mode.setEnabledAllControl(true);
  // No answer is queued for this click. The count of texts staying at two shows that the question
  // was not asked, while the second request shows that the scan still went out.
  rig.clickScan();
  EXPECT_EQ(rig.answers.texts.size(), 2u);
  EXPECT_EQ(log.count("StandardMode_Scan"), 2);
  EXPECT_EQ(kit::Application::shared().pendingModalResponders(), 0u);
}

// Two retries are started back to back. Each must reach the scan start, and the observer notes the
// thread it runs on, which has to be the test's own because the start works on views.
TEST(StandardModeStart, RetriesRunTheScanStartOnTheMainThreadOneAfterTheOther) {
  StartRig rig(itemFlags(1700));
  std::vector<std::thread::id> threads;
  auto token = fnd::NotificationCenter::defaultCenter().observe(
      "scanSettingFromStdPost", nullptr, [&threads](const fnd::Notification&) { threads.push_back(std::this_thread::get_id()); });
  PostLog log(kStartNames);
  rig.mode.scanStartRerty();
  rig.mode.scanStartRerty();
  // The starts are carried out by the main run loop, so the test has to keep it turning. It stops
  // at the second request and gives up after 400 rounds of 0.025 seconds, ten seconds in all.
  for (int round = 0; round < 400 && log.count("StandardMode_Scan") < 2; ++round)
    fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 0.025);
  EXPECT_EQ(log.count("StandardMode_Scan"), 2);
  ASSERT_EQ(threads.size(), 2u);
  for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  // Let both retry threads leave the lock before the mode goes.
  for (int round = 0; round < 40; ++round) fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 0.01);
}

// ---- End of preview -------------------------------------------------------------------------

TEST(StandardModeEndPreview, ClearedPlatenPreviewKeepsANamedFrameAndMovesAFreeOneIntoTheTemplate) {
  // With size 0 the frame is free: it is removed and its settings go to the template. With a named
  // size the same frame object stays, is shown again and keeps its size.
  for (bool named : {false, true}) {
    SCOPED_TRACE(named);
    StartRig rig(itemFlags(1700));
    const fnd::Dictionary model = itemModelParameters();
    rig.mode.setUimParameterDic(&model);
    // Comes after the model parameters are set, because the named sizes the test picks from are
    // built here.
    rig.mode.createOutputSizeObjects();
    ASSERT_TRUE(rig.mode.getPrintArray() && !rig.mode.getPrintArray()->empty());
    const int outputSize = named ? rig.mode.getPrintArray()->front()->getIndex() : 0;
    Quirel_CropInfo* focus = rig.addFrame(100, 100, 600, 400, true);
    // Another value than addFrame's 300, so finding 450 in the template proves that the settings
    // came from this frame.
    focus->setResolution(450);
    focus->setMagnification(100);
    if (outputSize != 0) rig.mode.updateCropByOutputSize(outputSize, *focus, true);
    // Makes sure that the frame really is free or named before the preview ends, or the two
    // branches below would test the same thing.
    ASSERT_EQ(focus->getOutputSize(), outputSize);
    rig.mode.mHasPreview = true;
    rig.mode.endPreviewClearImage();
    EXPECT_FALSE(rig.mode.mHasPreview);
    if (outputSize == 0) {
      EXPECT_TRUE(rig.mode.mCropList.empty());
      EXPECT_EQ(rig.mode.mTemplateCrop->getResolution(), 450);
      const SRectDouble input = rig.mode.mTemplateCrop->getInputRect_Pixel96();
      // Output and input widths agree, as they must at a magnification of 100.
      EXPECT_EQ(rig.mode.mTemplateCrop->getOutputWidth_Pixel96(), input.size.width);
    } else {
      ASSERT_EQ(rig.mode.mCropList.size(), 1u);
      EXPECT_EQ(rig.mode.mCropList[0].get(), focus);
      EXPECT_EQ(focus->getOutputSize(), outputSize);
      EXPECT_FALSE(focus->getCropView()->isHidden());
      EXPECT_GT(focus->getInputRect_Pixel96().size.width, 0);  // rebuilt for its named size
    }
  }
}

TEST(StandardModeEndPreview, EmptyFilmThumbnailPreviewShowsMessage1500ExceptAfterAHandOver) {
  for (bool handOver : {false, true}) {
    SCOPED_TRACE(handOver);
    StartRig rig(itemFlags(1700));
    rig.mode.mScanMode = 3;
    rig.mode.mCreateFilmCrop = true;
    // Marks the preview as handed over from another tab. The call clears the mark, so it silences
    // one message and not the later ones.
    rig.mode.mTabChanging = handOver;
    if (!handOver) rig.answers.message();
    Quirel_PreviewInfo preview;
    rig.mode.endFilmPreview_previewInfo(&preview, nullptr, 0);
    EXPECT_EQ(rig.answers.texts.size(), handOver ? 0u : 1u);
    EXPECT_FALSE(rig.mode.mTabChanging);
    EXPECT_FALSE(rig.mode.mHasPreview);  // no thumbnail: nothing to show
    // Holds in both rounds: the hand-over suppresses the message but not the fallback to the strip
    // size.
    EXPECT_EQ(rig.mode.mTemplateCrop->getPaperSize(), 21);  // no frame points: the strip size
    EXPECT_EQ(kit::Application::shared().pendingModalResponders(), 0u);
  }
}

// The automatic crop is 11.9 wide on a preview of 255 by 351. In a normal preview it counts as too
// small, so the focused frame goes and the other one takes the focus. In a zoom scan it is applied
// to the focused frame and both frames remain.
TEST(StandardModeEndPreview, TinyAutoCropDeletesTheFocusFrameExceptInAZoomScan) {
  for (bool zoom : {false, true}) {
    SCOPED_TRACE(zoom);
    StartRig rig(itemFlags(1700));
    rig.mode.mHasPreview = true;
    rig.mode.resetPreview({2550, 3508}, false, false);
    Quirel_CropInfo* other = rig.addFrame(10, 10, 300, 300, false);
    rig.addFrame(500, 500, 600, 400, true);
    rig.mode.mZoomScan = zoom;
    Quirel_PreviewInfo preview;
    preview.setWholeSize(255, 351);
    preview.setAutoCropRect({{20, 30}, {11.9, 300}});
    rig.mode.setAutoCropRect(&preview);
    if (!zoom) {
      ASSERT_EQ(rig.mode.mCropList.size(), 1u);
      EXPECT_EQ(rig.mode.mCropList[0].get(), other);
      EXPECT_TRUE(other->isFocus());
    } else {
      ASSERT_EQ(rig.mode.mCropList.size(), 2u);
      Quirel_CropInfo* focus = rig.mode.getFocusCrop();
      ASSERT_NE(focus, nullptr);
      // Applied: the frame now has the automatic crop's shape, tall and narrow.
      EXPECT_LT(focus->getInputRect_Pixel96().size.width, focus->getInputRect_Pixel96().size.height);
    }
  }
}

// ---- The window's life and the tab ----------------------------------------------------------

TEST(StandardModeWindow, ShowTabLaysOutTheToolbarAndThePreviewFrame) {
  StartRig rig(itemFlags(1700));
  kit::Window& window = *rig.mainWindow->getWindow();
  // Lowered first so that the window's minimum cannot stretch the height of 600, on which the
  // expected positions rest.
  window.setMinSize(fnd::Size(100, 100));
  window.setContentSize(fnd::Size(850, 600));
  ASSERT_EQ(window.contentView()->frame().size.height, 600);
  rig.toolView->setToolViewRect(20, 0, 500, 25);
  rig.previewFrame.setFrameViewRect(20, 20, 500, 100);
  rig.mode.showTab();
  // The toolbar becomes 40 high and ends 5 below the top: 600 - 5 - 40 = 555. The preview frame
  // keeps its bottom at 20 and ends 5 below the toolbar, at 550, which makes it 530 high. Left
  // edges and widths stay as they were.
  EXPECT_EQ(rig.toolView->getToolViewRect(), fnd::Rect(20, 555, 500, 40));
  EXPECT_EQ(rig.previewFrame.getFrameViewRect(), fnd::Rect(20, 20, 500, 530));
  EXPECT_FALSE(rig.mode.getPreviewView()->isHidden());
}

TEST(StandardModeWindow, FeederLayoutHidesPreviewOutputSizeAndCropHint) {
  StartRig rig(itemFlags(1500));
  // Taken before the switch, because the test checks the growth by 30 and the return to the old
  // height, not a fixed number.
  const double destinationHeight = rig.mode.getStepView(Step::Destination)->frame().size.height;
  rig.mode.setADFControl(true);
  EXPECT_TRUE(rig.mode.getStepView(Step::Preview)->isHidden());
  EXPECT_TRUE(rig.mode.getStepView(Step::OutputSize)->isHidden());
  EXPECT_TRUE(rig.mode.getStepView(Step::AdjustCrop)->isHidden());
  EXPECT_TRUE(rig.mode.getStepView(Step::ImageCorrect)->isHidden());
  EXPECT_TRUE(rig.mode.getScanNumberImage(false)->isHidden());
  EXPECT_FALSE(rig.mode.getScanNumberImage(true)->isHidden());
  EXPECT_EQ(rig.mode.getStepView(Step::Destination)->frame().size.height, destinationHeight + 30);
  // The Scan step follows the destination step directly.
  EXPECT_EQ(rig.mode.getStepView(Step::Scan)->frame().maxY(), rig.mode.getStepView(Step::Destination)->frame().origin.y);
  // The way back matters as well: a height that was raised but not restored would grow with each
  // change of source.
  rig.mode.setADFControl(false);
  EXPECT_FALSE(rig.mode.getStepView(Step::Preview)->isHidden());
  EXPECT_EQ(rig.mode.getStepView(Step::Destination)->frame().size.height, destinationHeight);
}

TEST(StandardModeWindow, ShownWindowPreviewsByThePreferenceButNotOnTheFeeder) {
  struct Case {
    int prevStart, scanMode;
    bool wanted;
    int previews;
  };
  // The first row is the one that previews. Each of the others changes a single value of it, the
  // scan mode, the preference or the caller's wish, and each change alone is enough to prevent the
  // preview.
  for (const Case& c : {Case{0, 0, true, 1}, Case{0, 4, true, 0}, Case{2, 0, true, 0}, Case{0, 0, false, 0}}) {
    SCOPED_TRACE(c.prevStart * 100 + c.scanMode * 10 + c.wanted);
    StartRig rig(itemFlags(1700));
    Quirel_PreferenceInfo prefs;
    prefs.setPrevStart(c.prevStart);
    rig.mode.setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>(prefs));
    rig.mode.mScanMode = c.scanMode;
    PostLog log(kStartNames);
    rig.mode.didShowWindow(c.wanted);
    EXPECT_EQ(log.count("Preview_Scan"), c.previews);
  }
}

TEST(StandardModeWindow, ClosingInFilmModeKeepsTheTemplateAndDropsEveryFrame) {
  StartRig rig(itemFlags(1700));
  Quirel_PreferenceInfo prefs;
  prefs.setPrevStart(0);
  rig.mode.setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>(prefs));
  rig.mode.mScanMode = 2;
  rig.mode.mHasPreview = true;
  Quirel_CropInfo* focus = rig.addFrame(100, 100, 300, 200, true);
  // The focused frame has 2400 and the other keeps 300, so the template shows which of the two its
  // settings were taken from.
  focus->setResolution(2400);
  rig.addFrame(500, 100, 300, 200, false);
  rig.mode.willCloseWindow();
  EXPECT_TRUE(rig.mode.mCropList.empty());
  EXPECT_EQ(rig.mode.mTemplateCrop->getResolution(), 2400);
}

TEST(StandardModeStart, ARetryThatOutlivesTheModeLeavesItAlone) {
  // Declared outside the loop so that it outlives each rig. A request sent too late would still be
  // filled and logged, and so would not go unnoticed.
  RecordFiller filler;
  PostLog log(kStartNames);
  for (int i = 0; i < 3; ++i) {
    auto rig = std::make_unique<StartRig>(itemFlags(1700));
    rig->mode.scanStartRerty();
    // The middle round lets the retry thread get as far as waiting for the main thread; the other
    // two end the mode at once, while the thread may still be starting.
    if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it reach the gate first
    rig.reset();  // the mode ends while the retry is starting or waiting for the main thread
  }
  // Turns the main loop for about 0.2 seconds after the modes have gone, so that work the retries
  // left queued gets its chance to run before the count is checked.
  for (int round = 0; round < 20; ++round) fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 0.01);
  EXPECT_EQ(log.count("StandardMode_Scan"), 0);
}
