#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <fstream>

#include "UserInterfaceModuleSupport.h"
#include "foundation/RunLoop.h"
#include "ui/base/LockHold.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/PreviewView.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/modes/multiscan/MultiScanMode.h"
#include "ui/windows/ProcessImagePanel.h"

using namespace uim_test;

namespace {

kit::Application& afterScanApp() { return kit::Application::shared(); }

// A sound that only counts its plays and stops.
struct CountedSound {
  int plays = 0;
  int stops = 0;
  bool playing = false;
};

class CountedSoundPlayer : public Quirel_ScanEndSound::Player {
 public:
  explicit CountedSoundPlayer(CountedSound* s) : s_(s) {}
  bool play() override {
    ++s_->plays;
    s_->playing = true;
    return true;
  }
  void stop() override {
    ++s_->stops;
    s_->playing = false;
  }
  bool isPlaying() const override { return s_->playing; }
  // While playing it reports 5 seconds, more than the 2 a stop would wait for, so a stop takes
  // effect at once and no test needs a timer.
  double currentTime() const override { return s_->playing ? 5 : 0; }
  // The callback is dropped, so this sound ends only through stop().
  void setDidFinish(std::function<void()>) override {}

 private:
  CountedSound* s_;
};

// Turns the loop a few times, so that work put off to a later pass is done before the test looks
// at the result.
void runAfterScanPasses() {
  for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
}

class AfterScan : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshSettingsFolder("uim-after-scan");
    fs::create_directories(folder);
    // The slash at the end matters, because file names are joined to these folder strings by plain
    // concatenation.
    temp = folder + "temp/";
    fs::create_directories(temp);
    Quirel_PreferenceInfo preferences;
    preferences.setTempPath(temp);
    // Written before a controller is built, so that the controller finds this temporary folder in
    // its preferences from the start.
    ASSERT_TRUE(preferences.writeToFolder(folder));
  }
  // The application is shared by all tests. A modal answer that was queued but not used would
  // otherwise reply to a window of the next test, so each one left is used up on a throwaway
  // window.
  void TearDown() override {
    while (afterScanApp().pendingModalResponders() > 0) {
      kit::Window spare(fnd::Rect(0, 0, 10, 10), kit::kTitledWindowMask);
      afterScanApp().runModalForWindow(spare);
    }
  }
  // Returns a controller whose main window is already up. The flag picks the initial settings of a
  // model with the multi-scan tab.
  std::unique_ptr<Controller> shown(bool multiScanTab = false) {
    auto c = std::make_unique<Controller>(multiScanTab ? multiScanModelInitSetting(folder) : modelInitSetting(folder));
    (*c)->showMainWindowMainThreadMode();
    return c;
  }
  // Posts with the controller's data source object as the sender, in the way a request of the data
  // source arrives.
  void post(Controller& c, const char* name, fnd::SharedDictionary info = nullptr) {
    fnd::NotificationCenter::defaultCenter().post(name, &c.dataSourceObject, std::move(info));
  }
  std::string folder, temp;
};

}  // namespace

TEST(UserInterfaceModulePreview, CheckPreviewResultTable) {
  // One empty entry is enough: the table tells a list that is given from one that is missing, and
  // the entry holds no points to look at.
  const fnd::Array crops{fnd::Dictionary{}};
  struct Row {
    const fnd::Array* crops;
    int cancel, error;
    bool atStart, thumbnail;
    int result;
  };
  // Read as rules, the rows say: an error at the start gives 3, even with a cancel and no crops;
  // crops with neither cancel nor error give 0; crops with a cancel give 1, or 2 when the
  // thumbnail flag is set; missing crops without an error give 2, and so does an error that comes
  // after the start. For example, crops with cancel 1, error 0 and no thumbnail give 1.
  const Row rows[] = {
      {&crops, 0, 1, true, false, 3},  {nullptr, 1, 5, true, true, 3},   {&crops, 0, 0, false, false, 0},
      {&crops, 0, 0, true, true, 0},   {&crops, 1, 0, false, false, 1},  {&crops, 1, 0, false, true, 2},
      {nullptr, 0, 0, false, false, 2}, {nullptr, 1, 0, false, false, 2}, {&crops, 0, 2, false, false, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.cancel << r.error << r.atStart << r.thumbnail << (r.crops != nullptr));
    EXPECT_EQ(Quirel_UserInterfaceModule::checkPreviewResult_AutoMultiRect(r.crops, r.cancel, r.error, r.atStart,
                                                                            r.thumbnail),
              r.result);
  }
  // The report as the controller reads it: defaults, and input source 3 when none is given.
  const fnd::Dictionary internal = Quirel_UserInterfaceModule::makeEndPreviewDictionary(nullptr);
  EXPECT_FALSE(internal.contains("autoMultiRect"));
  EXPECT_EQ(internal.integer("inputSource"), 3);
  EXPECT_EQ(internal.integer("filmSize"), 0);
}

TEST_F(AfterScan, PreviewBlocksFillTheBufferWhiteElsewhereAndAreCutAtItsEnd) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  uim.setPreviewMakeSizeMainThreadMode(4, 3);
  // 4 x 3 pixels of 3 bytes make 36 bytes, so the rows carry no padding.
  ASSERT_EQ(uim.getPreviewBufferBytes(), 36u);
  // This pointer is read again after every block below, which holds because blocks are written
  // into the same buffer. A new make-size may replace it, so the last part of the test asks for
  // the pointer afresh.
  const std::uint8_t* buffer = uim.getPreviewInfo()->getOriginalPixel24();
  ASSERT_NE(buffer, nullptr);
  std::vector<std::uint8_t> block(10);
  // The values run from 1 to 10. None is 255, so a byte that was filled cannot be taken for the
  // white background.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 1);
  uim.setPreviewDataMainThreadMode(10, block.data());
  uim.setPreviewDataMainThreadMode(10, block.data());
  // The second block goes on where the first ended: byte 13 is block[3], which is 4.
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], block[i % 10]) << i;
  for (std::size_t i = 20; i < 36; ++i) EXPECT_EQ(buffer[i], 255) << i;
  // The picture a redraw hands the mode: 4 x 3, those pixels, white where nothing came.
  const PreviewBitmap bitmap = uim.getPreviewBitmap();
  EXPECT_EQ(bitmap.width, 4);
  EXPECT_EQ(bitmap.height, 3);
  ASSERT_TRUE(bitmap.bytes);
  EXPECT_TRUE(std::equal(bitmap.bytes->begin(), bitmap.bytes->end(), buffer, buffer + 36));
  uim.drawPreviewAreaMainThreadMode();
  // Once the mode has its preview view, that picture is what it shows.
  if (Quirel_CTRLS_Preview* preview = uim.getStandardMode()->getPreviewView()) {
    const std::optional<kit::Image>& image = preview->getImageView()->getPreviewImage();
    ASSERT_TRUE(image && image->isValid());
    EXPECT_EQ(image->pixelsWide(), 4);
    EXPECT_EQ(image->pixelsHigh(), 3);
  }
  // 20 bytes more pass the end at 36: cut there.
  std::vector<std::uint8_t> big(20, 7);
  uim.setPreviewDataMainThreadMode(20, big.data());
  EXPECT_EQ(uim.getPreviewInfo()->getSendDataOffset(), 36u);
  // 20 + 20 would be 40, so only the first 16 bytes of the block find room, at 20 to 35.
  for (std::size_t i = 20; i < 36; ++i) EXPECT_EQ(buffer[i], 7) << i;
  // A block that meets a full buffer changes nothing and does not count as refused; the refusal
  // flag is for blocks that have no buffer to go to.
  uim.setPreviewDataMainThreadMode(20, big.data());
  EXPECT_EQ(uim.getPreviewInfo()->getSendDataOffset(), 36u);
  EXPECT_FALSE(uim.isPreviewDataRefused());
  // A new make-size starts over, white.
  uim.setPreviewMakeSizeMainThreadMode(2, 2);
  // 2 x 2 pixels of 3 bytes; index 11 below is the last of them.
  EXPECT_EQ(uim.getPreviewBufferBytes(), 12u);
  EXPECT_EQ(uim.getPreviewInfo()->getSendDataOffset(), 0u);
  EXPECT_EQ(uim.getPreviewInfo()->getOriginalPixel24()[11], 255);
  uim.drawPreviewAreaMainThreadMode();  // nothing to fault on, whatever the mode shows
}

// What the window shows on the screen (the pixels last drawn into it) against the whole window
// drawn afresh: the same when every control whose look changed was drawn again.
void expectScreenShowsTheWholeWindowDrawnAfresh(kit::Window& window, const char* when) {
  SCOPED_TRACE(when);
  QWidget* widget = window.nativeWidget();
  ASSERT_NE(widget->screen(), nullptr);
  // The screen is read before grab() renders the widget anew, so the fresh drawing cannot have a
  // part in it. Both pictures are brought to one format, because images in different formats could
  // differ for that reason alone.
  const QImage onScreen = widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage afresh = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(onScreen.size(), afresh.size());
  EXPECT_TRUE(onScreen == afresh);
}

// A preview's start and end draw again only the controls whose state changes, and the end draws
// them at once (before the loop's next turn): the screen then shows the same picture as the
// whole window drawn afresh, greyed controls and the preview's picture included.
TEST_F(AfterScan, APreviewsStartAndEndLeaveTheWindowOnTheScreenAsAWholeDrawingWouldShowIt) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  Quirel_StandardMode& mode = *uim.getStandardMode();
  // The window needs its first drawing on the screen before there is anything to compare.
  runAfterScanPasses();
  expectScreenShowsTheWholeWindowDrawnAfresh(*c->window(), "shown");
  // These two calls put the window in the state of a running preview: the controls greyed and the
  // main window masked. The end of the preview further down has to undo both.
  mode.setEnabledAllControl(false);
  mode.setEnabledMainWindow(false);
  runAfterScanPasses();
  expectScreenShowsTheWholeWindowDrawnAfresh(*c->window(), "disabled");
  uim.setPreviewMakeSizeMainThreadMode(64, 48);
  std::vector<std::uint8_t> picture(64 * 48 * 3);
  // The cast wraps the product at 256, so the bytes vary over the whole picture: byte 36 is 252
  // and byte 37 is 3. A stale or shifted part of the picture would show in the comparison.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7);
  uim.setPreviewDataMainThreadMode(static_cast<std::int32_t>(picture.size()), picture.data());
  // One crop from (4, 4) to (40, 30), which lies inside the 64 x 48 picture, so the preview ends
  // with a usable result.
  const fnd::Array crops{fnd::Dictionary{{"min", fnd::Dictionary{{"X", 4}, {"Y", 4}}},
                                         {"max", fnd::Dictionary{{"X", 40}, {"Y", 30}}}}};
  // No loop passes follow this call, unlike the two steps before. Passes here would let a late
  // redraw hide that the end had not drawn the controls itself.
  uim.endPreviewMainThreadMode(fnd::makeShared(fnd::Dictionary{{"AutoMultiRect", crops}}).get());
  ASSERT_EQ(mode.getWindowMaskView(), nullptr);
  expectScreenShowsTheWholeWindowDrawnAfresh(*c->window(), "enabled, before the loop turns");
}

TEST_F(AfterScan, ABlockWithoutABufferIsRefusedAndThePreviewEndsAsNothingUsable) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  std::vector<std::uint8_t> block(30, 9);
  // Disabling the main window puts the mask view up. Its absence later is the sign that the end of
  // the preview gave the window back.
  uim.getStandardMode()->setEnabledMainWindow(false);
  ASSERT_NE(uim.getStandardMode()->getWindowMaskView(), nullptr);
  // Before any make-size.
  uim.setPreviewDataMainThreadMode(30, block.data());
  EXPECT_TRUE(uim.isPreviewDataRefused());
  // The report lists crops, but there is no picture: nothing usable, the controls come back.
  const fnd::Array crops{fnd::Dictionary{{"min", fnd::Dictionary{{"X", 0}, {"Y", 0}}},
                                         {"max", fnd::Dictionary{{"X", 4}, {"Y", 4}}}}};
  uim.endPreviewMainThreadMode(fnd::makeShared(fnd::Dictionary{{"AutoMultiRect", crops}}).get());
  EXPECT_EQ(uim.getStandardMode()->getWindowMaskView(), nullptr);
  // The crop in the report is not kept either, since it would refer to a picture that does not
  // exist.
  EXPECT_TRUE(uim.getPreviewInfo()->getMultiCropPoints().empty());
  // A size no buffer can hold: refused in the same way.
  uim.setPreviewMakeSizeMainThreadMode(0, 10);
  EXPECT_EQ(uim.getPreviewBufferBytes(), 0u);
  uim.setPreviewDataMainThreadMode(30, block.data());
  EXPECT_TRUE(uim.isPreviewDataRefused());
  // The next good size takes blocks again.
  uim.setPreviewMakeSizeMainThreadMode(10, 1);
  // 10 x 1 pixels take 30 bytes, so the block fits exactly and the offset ends at 30. The earlier
  // refusals leave no trace once a good size and a block have come.
  uim.setPreviewDataMainThreadMode(30, block.data());
  EXPECT_FALSE(uim.isPreviewDataRefused());
  EXPECT_EQ(uim.getPreviewInfo()->getSendDataOffset(), 30u);
}

TEST_F(AfterScan, AReportWithoutCropsClearsAndGivesTheControlsBackWithTheSoundStopped) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  CountedSound sound;
  // With this factory any sound that starts is counted, so the zero at the end means that none was
  // started.
  uim.scanEndSound().setPlayerFactory([&](const std::string&) { return std::make_unique<CountedSoundPlayer>(&sound); });
  uim.setPreviewMakeSizeMainThreadMode(4, 4);
  uim.getStandardMode()->setEnabledMainWindow(false);
  // The report carries the error flag but no crop list, and the window must come back all the
  // same.
  uim.endPreviewMainThreadMode(fnd::makeShared(fnd::Dictionary{{"PreviewErrorFlag", 1}}).get());
  EXPECT_EQ(uim.getStandardMode()->getWindowMaskView(), nullptr);
  // An error without a cancel: the close does not back the preview up.
  EXPECT_FALSE(uim.getCallBackUpToSM());
  EXPECT_EQ(sound.plays, 0);
}

TEST_F(AfterScan, TheEndOfAScanPlaysTheSoundOnSuccessOnly) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  const fs::path wav = fs::path(temp) / "end.wav";
  // The file has to be there for a sound to start; the counted player never opens it.
  std::ofstream(wav) << "RIFF";
  // This is the mode's own preference object, and the changes below are made in memory only. The
  // end of the scan has to read them from here.
  Quirel_PreferenceInfo* prefs = uim.getStandardMode()->getPreferenceInfo();
  ASSERT_NE(prefs, nullptr);
  prefs->setSound(true);
  prefs->setSoundPath(wav.string());
  CountedSound sound;
  uim.scanEndSound().setPlayerFactory([&](const std::string&) { return std::make_unique<CountedSoundPlayer>(&sound); });
  // The mode's progress status decides: 0 counts as a success and plays the sound, while the -1
  // set further down does not.
  uim.getStandardMode()->setProgressStatusValue(0);
  uim.endScanMainThreadMode();
  EXPECT_EQ(sound.plays, 1);
  EXPECT_TRUE(sound.playing);
  uim.getStandardMode()->setProgressStatusValue(-1);
  // The first sound is still playing at this point. An end without success starts no new one, and
  // it also stops the one left over.
  uim.endScanMainThreadMode();
  EXPECT_FALSE(sound.playing);  // played 5 s already: stopped at once
  EXPECT_EQ(sound.plays, 1);
  // The end-of-scan lock is free again.
  EXPECT_FALSE(Quirel_LockHold::isHeld(uim.endScanLock()));
}

TEST_F(AfterScan, TheRealSoundWithoutAudioEndsTheScanAndFreesTheLock) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  const fs::path wav = fs::path(temp) / "broken.wav";
  std::ofstream(wav) << "no sound here";
  Quirel_PreferenceInfo* prefs = uim.getStandardMode()->getPreferenceInfo();
  prefs->setSound(true);
  prefs->setSoundPath(wav.string());
  uim.getStandardMode()->setProgressStatusValue(0);
  uim.endScanMainThreadMode();
  runAfterScanPasses();
  EXPECT_FALSE(Quirel_LockHold::isHeld(uim.endScanLock()));
  // Taking the lock shows that it really is free. It is given back at once, because the controller
  // may need it while it is taken down.
  ASSERT_TRUE(uim.endScanLock()->tryLock());
  uim.endScanLock()->unlock();
}

TEST_F(AfterScan, TheScanResultWindowThroughTheDataSourcesRequests) {
  DataSourceStandIn ds;
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  // Without a window the start of its events only asks for attention.
  const int attention = afterScanApp().userAttentionRequestCount();
  post(*c, "startEventScanResultWindowPost");
  EXPECT_EQ(afterScanApp().userAttentionRequestCount(), attention + 1);
  EXPECT_EQ(uim.getScanResultDialog(), nullptr);

  post(*c, "showScanResultWindowPost");
  Quirel_ScanResultDialog* dialog = uim.getScanResultDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->getWindow()->isVisible());
  post(*c, "showScanResultWindowPost");  // a second show does nothing
  EXPECT_EQ(uim.getScanResultDialog(), dialog);

  // The data source's temporary picture is shown and deleted; a file of the user's is kept.
  const fs::path page = fs::path(temp) / "page.ppm";
  {
    // Writes a small binary PPM: a header for 2 x 2 pixels and then 4 times 3 bytes. The block
    // around it closes the stream, so the whole file is on disk before it is copied below.
    std::ofstream out(page, std::ios::binary);
    out << "P6\n2 2\n255\n";
    for (int i = 0; i < 4; ++i) out.put('\x40').put('\x80').put('\xc0');
  }
  // Outside the temporary folder. Both requests below ask for the file to be erased, so its place
  // alone decides that this one stays.
  const fs::path own = testenv::freshFolder("users-pictures") / "keep.ppm";
  fs::copy_file(page, own);
  post(*c, "addScanResultImagePost", fnd::makeShared(fnd::Dictionary{{"filePath", page.string()}, {"fileErase", 1}}));
  post(*c, "addScanResultImagePost", fnd::makeShared(fnd::Dictionary{{"filePath", own.string()}, {"fileErase", 1}}));
  EXPECT_EQ(dialog->items().size(), 2u);
  EXPECT_FALSE(fs::exists(page));
  EXPECT_TRUE(fs::exists(own));

  // The same request as at the beginning, but now there is a window, and its close button can be
  // used afterwards.
  post(*c, "startEventScanResultWindowPost");
  EXPECT_TRUE(dialog->closeButton()->isEnabled());
  // The click only tells the data source. The window goes when the data source answers with its
  // own close request below.
  dialog->closeButton()->performClick();
  EXPECT_EQ(ds.count("clickCloseButtonPost"), 1);
  ASSERT_FALSE(ds.requestInfo.empty());
  post(*c, "closeScanResultWindowPost");
  EXPECT_EQ(uim.getScanResultDialog(), nullptr);
}

TEST_F(AfterScan, ARequestFromAModalRunInsideAnotherWaitsForTheNextPass) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  uim.showScanResultWindow();
  {
    // As if a modal run inside an operation of the window asked for its close.
    Quirel_LockHold outer{uim.scanResultLock()};
    uim.closeScanResultWindow();
    EXPECT_NE(uim.getScanResultDialog(), nullptr);
  }
  runAfterScanPasses();
  EXPECT_EQ(uim.getScanResultDialog(), nullptr);

  {
    // The same rule for a window about to open: the request is kept, not lost, and the dialog
    // appears in the passes after the block.
    Quirel_LockHold outer{uim.closeSelectLock()};
    uim.showCloseSelectWindow();
    EXPECT_EQ(uim.getCloseSelectDialog(), nullptr);
    EXPECT_EQ(uim.showSavePathModalWindow(), 1);  // cannot wait here: answers at once
  }
  runAfterScanPasses();
  ASSERT_NE(uim.getCloseSelectDialog(), nullptr);
  uim.closeCloseSelectWindow();
}

TEST_F(AfterScan, CloseSelectStoresTheChoiceAndTheNoticeCanSilenceBoth) {
  DataSourceStandIn ds;
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  // Starts from a known choice; the dialog must open with this value selected and later replace
  // it.
  uim.setCloseSelectFlg(0);
  post(*c, "showCloseSelectWindowPost");
  Quirel_CloseSelectDialog* dialog = uim.getCloseSelectDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->selectedAutoExit(), 0);
  EXPECT_NE(uim.getStandardMode()->getWindowMaskView(), nullptr);  // the main window waits
  // The first cell stands for the value 1, as the request sent by the OK button shows.
  dialog->radioButton()->performClickOnCell(0, 0);
  dialog->checkBox()->performClick();
  dialog->okButton()->performClick();
  ASSERT_EQ(ds.count("closeSelectClickButtonPost"), 1);
  EXPECT_EQ(ds.requestInfo.back().integer("Exit"), 1);
  post(*c, "closeCloseSelectWindowPost");
  EXPECT_EQ(uim.getCloseSelectDialog(), nullptr);
  // After the close the choice is in the controller's flag and in its preferences, and the two
  // must agree.
  EXPECT_EQ(uim.getCloseSelectFlg(), 1);
  EXPECT_EQ(uim.getPreferenceInfo()->getAutoExit(), 1);
  EXPECT_EQ(uim.getStandardMode()->getWindowMaskView(), nullptr);

  // The notice, modal, with its box ticked: neither window shows again.
  afterScanApp().onNextModalWindow([&](kit::Window&) {
    Quirel_CloseSavePathtDialog* notice = uim.getCloseSavePathDialog();
    ASSERT_NE(notice, nullptr);
    notice->checkBox()->performClick();
    notice->okButton()->performClick();
  });
  EXPECT_EQ(uim.showSavePathModalWindow(), 1);
  EXPECT_EQ(uim.getCloseSavePathDialog(), nullptr);
  EXPECT_FALSE(uim.getShowMCloseSaveMsg());
  // A modal run would use up a queued answer, so the count is taken before the call and compared
  // after it.
  const std::size_t responders = afterScanApp().pendingModalResponders();
  EXPECT_EQ(uim.showSavePathModalWindow(), 1);  // at once, no run
  EXPECT_EQ(afterScanApp().pendingModalResponders(), responders);
  post(*c, "showCloseSelectWindowPost");
  post(*c, "showSavePathWindowPost");
  EXPECT_EQ(uim.getCloseSelectDialog(), nullptr);
  EXPECT_EQ(uim.getCloseSavePathDialog(), nullptr);
}

TEST_F(AfterScan, TheNoticeNonModalAnswersOutwardAndAMessageFromADialogKeepsTheMainWindowFromKey) {
  DataSourceStandIn ds;
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  post(*c, "showSavePathWindowPost");
  Quirel_CloseSavePathtDialog* notice = uim.getCloseSavePathDialog();
  ASSERT_NE(notice, nullptr);
  notice->okButton()->performClick();
  EXPECT_EQ(ds.count("closeSelectClickButtonPost"), 1);
  post(*c, "closeSavePathWindowPost");
  EXPECT_EQ(uim.getCloseSavePathDialog(), nullptr);
  // The box was not ticked this time, so closing the notice leaves it switched on for later.
  EXPECT_TRUE(uim.getShowMCloseSaveMsg());

  // Posted without a sender, unlike the data source's requests. Between this post and its CLOSE
  // counterpart the main window must not become the key window, or it could take the keyboard from
  // the message.
  fnd::NotificationCenter::defaultCenter().post("SHOW_ERROR_FROM_DLG", nullptr);
  EXPECT_FALSE(c->window()->canBecomeKeyWindow());
  fnd::NotificationCenter::defaultCenter().post("CLOSE_ERROR_FROM_DLG", nullptr);
  EXPECT_TRUE(c->window()->canBecomeKeyWindow());
}

TEST_F(AfterScan, InTheMultiScanModeThePreviewEndsInTheEntryModeAndTheScanSoundIsTheMultiScanModes) {
  // Written before the controller is built, because the starting mode is read from this file.
  writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"Mode", 2}, {"BeforeMode", 0}});
  auto c = shown(true);
  Quirel_UserInterfaceModule& uim = *c->uim;
  ASSERT_EQ(uim.getMode(), 2);
  uim.setPreviewMakeSizeMainThreadMode(4, 4);
  uim.getStandardMode()->setEnabledMainWindow(false);
  uim.endPreviewMainThreadMode(nullptr);
  // Through the entry mode: nothing usable, the basic mode's controls come back.
  EXPECT_EQ(uim.getStandardMode()->getWindowMaskView(), nullptr);

  const fs::path wav = fs::path(temp) / "multi.wav";
  std::ofstream(wav) << "RIFF";
  ASSERT_NE(uim.getMultiScanMode()->getPreferenceInfo(), nullptr);
  // The sound is switched on in the multi-scan mode's preferences only, so the path that gets
  // played shows whose preferences were used.
  uim.getMultiScanMode()->getPreferenceInfo()->setSound(true);
  uim.getMultiScanMode()->getPreferenceInfo()->setSoundPath(wav.string());
  CountedSound sound;
  std::string played;
  uim.scanEndSound().setPlayerFactory([&](const std::string& path) {
    played = path;
    return std::make_unique<CountedSoundPlayer>(&sound);
  });
  // In the basic mode this -1 would keep the sound from playing, as the test of the basic mode
  // shows.
  uim.getStandardMode()->setProgressStatusValue(-1);  // the entry mode's status does not count
  uim.endScanMainThreadMode();
  EXPECT_EQ(sound.plays, 1);
  EXPECT_EQ(played, wav.string());
}

TEST_F(AfterScan, TheTerminateTakesTheAfterScanWindowsDownWithTheMainWindow) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  uim.showScanResultWindow();
  uim.showCloseSelectWindow();
  // Fetched while the dialog exists, to make sure the list was really on the screen; the terminate
  // below removes the dialog.
  kit::Window* list = uim.getScanResultDialog()->getWindow();
  ASSERT_TRUE(list->isVisible());
  uim.terminateMainWindowMainThreadMode();
  EXPECT_EQ(uim.getScanResultDialog(), nullptr);
  EXPECT_EQ(uim.getCloseSelectDialog(), nullptr);
  // Nothing stands over a window that is gone: a pass of the loop updates no orphan.
  afterScanApp().updateWindows();
  runAfterScanPasses();
}

// The panel is up only while the mode works on the frames and is hidden again when the call
// returns. It can therefore be seen only from inside the call, through notifications the mode
// posts on its way.
TEST_F(AfterScan, AFilmPreviewOfTwoOrMoreFramesShowsTheProgressPanelWhileTheModeTakesIt) {
  auto c = shown();
  Quirel_UserInterfaceModule& uim = *c->uim;
  uim.setPreviewMakeSizeMainThreadMode(8, 8);
  const fnd::Dictionary frame{{"min", fnd::Dictionary{{"X", 0}, {"Y", 0}}}, {"max", fnd::Dictionary{{"X", 4}, {"Y", 4}}}};
  struct Row {
    int frames;
    bool panel;
  };
  // Two frames are the smallest number that shows the panel, and one is the largest that does not.
  for (const Row& r : {Row{2, true}, Row{1, false}}) {
    SCOPED_TRACE(r.frames);
    fnd::Array crops;
    for (int i = 0; i < r.frames; ++i) crops.push_back(frame);
    bool panelShown = false;
    // Looks through the application's windows for a visible panel. It only ever sets the flag, so
    // one sighting in either notification is enough.
    auto look = [&](const fnd::Notification&) {
      for (kit::Window* w : afterScanApp().windows())
        if (dynamic_cast<Quirel_ProcessImagePanel*>(w) && w->isVisible()) panelShown = true;
    };
    auto t1 = fnd::NotificationCenter::defaultCenter().observe("updateImageSetTemplatePost", nullptr, look);
    auto t2 = fnd::NotificationCenter::defaultCenter().observe("updateImageSetAllSelectedPost", nullptr, look);
    uim.endPreviewThread_Film_StandardMode(&crops, 0, 0, 0);
    EXPECT_EQ(panelShown, r.panel);
    // A panel may still exist after the call, but it must not be visible.
    for (kit::Window* w : afterScanApp().windows()) {
      if (dynamic_cast<Quirel_ProcessImagePanel*>(w)) {
        EXPECT_FALSE(w->isVisible());
      }
    }
  }
}
