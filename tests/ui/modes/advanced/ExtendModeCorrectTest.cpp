// The advanced image-settings actions through the mode object: the twelve correction pop-ups as
// one table, the unsharp/descreen notice, exposure, calibration and high quality.

#include <gtest/gtest.h>

#include "ExtendModeFlowRig.h"
#include "ui/controls/CTRLS_ExposureButton.h"
#include "ui/controls/CTRLS_ExposureField.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NumberField.h"
#include "ui/model/PreferenceInfo.h"

namespace {

using namespace flow_rig;
using modes_test::PostLog;


// The pop-up offers 0 to 3 and shows `value`.
void choose(Quirel_CTRLS_PopupButton* popup, int value) {
  // A fatal assertion returns from this helper alone, not from the test that called it. With a
  // null pop-up the failure is recorded and the caller still runs its next line.
  ASSERT_TRUE(popup);
  popup->removeAllPopupItems();
  for (int n = 0; n <= 3; ++n) popup->addPopupItemWithTitle("item " + std::to_string(n), n);
  // The selection goes by the number stored with each item, not by its position or title. The
  // value has to lie in 0 to 3, or there is no item with that number to select.
  popup->selectAtRepresentedNumber(value);
}

// A PostLog made with these names gathers all three kinds in one list. A size of 1 therefore means
// one post in total, whichever scope of frames the mode chose to recompute.
const std::vector<std::string> kRecompute{"UpdateImageSetSelectedPost", "updateImageSetTemplatePost",
                                          "updateImageSetAllSelectedPost"};

// One correction as data: how to trigger it, where its pop-up is, how to read the result from a
// frame, and how its side effects differ from those of the other rows. A new row gets the whole
// check below without further code.
struct Row {
  const char* name;
  void (Quirel_ExtendMode::*action)(const fnd::Notification&);
  // A function that takes the mode, and not a stored pointer, because the table outlives the rigs:
  // each pass builds a new mode with new pop-ups. The lambdas in the table capture nothing, which
  // is what lets them convert to this plain function pointer.
  Quirel_CTRLS_PopupButton* (*popup)(FlowMode&);
  int (Quirel_CropInfo::*get)() const;
  // In order: the multi-crop mode sends the value to the multi-crop frames instead of the selected
  // ones, a change sets the tone curve choice back to 0, and a change sends one of the recompute
  // posts.
  bool multiCrop, clearsTone, recomputes;
};

const std::vector<Row>& rows() {
  // Built at the first call and shared from then on. It holds nothing that belongs to a rig, so
  // the passes can't influence each other through it.
  static const std::vector<Row> table{
      {"auto tone", &Quirel_ExtendMode::autoToneChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mAutoTonePopup.get(); }, &Quirel_CropInfo::getAutoTone, true, true, true},
      {"colour adjustment", &Quirel_ExtendMode::colorAdjustmentChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mColorAdjustPopup.get(); }, &Quirel_CropInfo::getColorAdjust, false, true, true},
      {"unsharp mask", &Quirel_ExtendMode::unsharpMaskChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mUnsharpPopup.get(); }, &Quirel_CropInfo::getUnsharpMask, true, false, true},
      {"descreen", &Quirel_ExtendMode::descreenChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mDescreenPopup.get(); }, &Quirel_CropInfo::getDescreen, true, false, false},
      {"reduce dust", &Quirel_ExtendMode::reduceDustChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mRdcDustPopup.get(); }, &Quirel_CropInfo::getReduceDust, true, false, false},
      {"remove dust", &Quirel_ExtendMode::removeDustChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mRemoveDustPopup.get(); }, &Quirel_CropInfo::getRemoveDust, false, false, false},
      {"reduce dust FAU", &Quirel_ExtendMode::reduceDustFAUChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mReduceDustFAUPopup.get(); }, &Quirel_CropInfo::getReduceDustFAU, false, false, false},
      {"fading", &Quirel_ExtendMode::fadingCorrectChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mFdCorctPopup.get(); }, &Quirel_CropInfo::getFadingCorrect, true, false, true},
      {"grain", &Quirel_ExtendMode::grainCorrectChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mGrCorctPopup.get(); }, &Quirel_CropInfo::getGrainCorrect, true, false, false},
      {"backlight", &Quirel_ExtendMode::backlightCorrectChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mBlCorctPopup.get(); }, &Quirel_CropInfo::getBackLightCorrect, true, false, true},
      {"book", &Quirel_ExtendMode::bookCorrectChange, [](FlowMode& m) -> Quirel_CTRLS_PopupButton* { return m.mBookCorctPopup.get(); }, &Quirel_CropInfo::getBookCorrect, false, false, true},
  };
  return table;
}

// Each row runs three changes on one rig, and each step starts from the values the step before
// left behind: 2 goes to the selected frames, 2 is sent again, then 3 is sent in the multi-crop
// mode. The order of the steps can't be changed without new expected values.
TEST(ExtendModeCorrect, EachCorrectionReachesTheSelectedFramesOrTheTemplate) {
  for (const Row& r : rows()) {
    SCOPED_TRACE(r.name);
    FlowRig rig;
    rig.mode.mHasPreview = true;
    // With this flag up the book correction opens a modal notice first. No answer is queued here,
    // so the flag has to be down before the book row runs.
    rig.mode.mBookCorrectMsg = false;
    auto a = rig.frame(0, 0, 100, 100, true, true);
    auto b = rig.frame(200, 0, 100, 100, true);
    auto c = rig.frame(400, 0, 100, 100, false);
    // The favourite and the tone curve start at values other than 0, since 0 is what a cleared
    // choice looks like.
    rig.mode.mFavorite = 5;
    rig.mode.mToneCurve = 6;
    choose(r.popup(rig.mode), 2);
    // The log starts after the pop-up has been filled and set, so it holds what the action itself
    // posts.
    PostLog log(kRecompute);
    (rig.mode.*r.action)(kPress);
    EXPECT_EQ(((*a).*r.get)(), 2);
    EXPECT_EQ(((*b).*r.get)(), 2);
    // The unselected frame is compared with the sent value and not with a fixed default, so a row
    // needs no knowledge of what its correction starts at.
    EXPECT_NE(((*c).*r.get)(), 2);
    EXPECT_EQ(rig.mode.mFavorite, 0);
    EXPECT_EQ(rig.mode.mToneCurve, r.clearsTone ? 0 : 6);
    EXPECT_EQ(log.posts.size(), r.recomputes ? 1u : 0u);
    EXPECT_GT(rig.mode.refreshes, 0);

    // The same value again changes nothing and keeps the favourite.
    rig.mode.mFavorite = 7;
    (rig.mode.*r.action)(kPress);
    // The frames already hold 2 and the pop-up still shows 2, so the action has to notice that
    // nothing differs before it clears the favourite. Otherwise the 7 would be 0 here.
    EXPECT_EQ(rig.mode.mFavorite, 7);

    // In the multi-crop mode the branch reaches every multi-crop frame and keeps the favourite.
    rig.mode.mMultiCrop = true;
    // The roles are crossed on purpose of the check: c is multi-crop but not selected, a is
    // selected but not multi-crop. A value sent to the selection and one sent to the multi-crop
    // frames thus land on different frames.
    c->setMultiCrop(true);
    a->setMultiCrop(false);
    // The value must differ from the 2 the frames hold, or the action would stop as unchanged and
    // neither branch would show.
    choose(r.popup(rig.mode), 3);
    (rig.mode.*r.action)(kPress);
    // For auto tone, c goes to 3 while a stays at 2 and the favourite stays at 7.
    if (r.multiCrop) {
      EXPECT_EQ(((*c).*r.get)(), 3);
      EXPECT_EQ(((*a).*r.get)(), 2);
      EXPECT_EQ(rig.mode.mFavorite, 7);
    } else {
      // For colour adjustment the multi-crop mode makes no difference: the selected a goes to 3, c
      // is left alone, and the favourite drops from 7 to 0.
      EXPECT_NE(((*c).*r.get)(), 3);
      EXPECT_EQ(((*a).*r.get)(), 3);
      EXPECT_EQ(rig.mode.mFavorite, 0);
    }
  }
}

// No frame is added to the rig, so the template crop is the one place left to take the value.
TEST(ExtendModeCorrect, WithoutFramesOnlyTheTemplateChanges) {
  FlowRig rig;
  choose(rig.mode.mGrCorctPopup.get(), 1);
  rig.mode.grainCorrectChange(kPress);
  EXPECT_EQ(rig.mode.mTemplateCrop->getGrainCorrect(), 1);
}

// The notice comes first, the change after it, and the notice says what then holds: both on.
TEST(ExtendModeCorrect, UnsharpAndDescreenWarnFirstThenBothStayOn) {
  // Both directions run through the same checks. One correction is set on the frame beforehand and
  // the other is then switched on through its pop-up.
  for (bool unsharp : {false, true}) {
    SCOPED_TRACE(unsharp ? "unsharp over descreen" : "descreen over unsharp");
    FlowRig rig;
    auto focus = rig.frame(0, 0, 100, 100, true, true);
    unsharp ? focus->setDescreen(1) : focus->setUnsharpMask(1);
    // Reads the correction that is being switched on, not the one already set, so the responder
    // can see whether the change has been made yet.
    auto turnedOn = [&] { return unsharp ? focus->getUnsharpMask() : focus->getDescreen(); };
    // Starts at -1 so that a notice that never opened can't pass for one that opened while the
    // correction was still 0.
    int onDuringNotice = -1;
    std::string text;
    // The responder runs while the action is blocked in the modal window, which is the one moment
    // when the order of notice and change can be observed. It captures locals by reference, so it
    // must run before this pass ends.
    kit::Application::shared().onNextModalWindow([&](kit::Window& w) {
      onDuringNotice = turnedOn();
      // A window of another type is aborted and leaves the text empty. The modal loop ends either
      // way, and the checks below report the failure.
      auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w);
      text = box ? box->textField()->stringValue() : std::string();
      if (box) box->okButton()->performClick();
      else kit::Application::shared().abortModal();
    });
    if (unsharp) {
      choose(rig.mode.mUnsharpPopup.get(), 1);
      rig.mode.unsharpMaskChange(kPress);
    } else {
      choose(rig.mode.mDescreenPopup.get(), 1);
      rig.mode.descreenChange(kPress);
    }
    // Fatal because the next line reads element 0, which doesn't exist when no notice was shown.
    ASSERT_EQ(rig.port.shown.size(), 1u);
    EXPECT_EQ(rig.port.shown[0].number, 1100);
    EXPECT_EQ(onDuringNotice, 0);
    EXPECT_EQ(focus->getDescreen(), 1);
    EXPECT_EQ(focus->getUnsharpMask(), 1);
    EXPECT_NE(text.find("both on"), std::string::npos) << text;
    EXPECT_EQ(text.find("turned off"), std::string::npos) << text;
  }
}

// The warning depends on the frames that will receive the new correction. Outside the multi-crop
// mode that is the focus; in it, the multi-crop frames, so a plain frame with the other correction
// on must not cause a notice.
TEST(ExtendModeCorrect, TheSharpeningNoticeLooksWhereTheNewCorrectionGoes) {
  struct Case {
    const char* name;
    bool unsharp;            // the unsharp pop-up changes (else the descreen pop-up)
    bool multiCrop;          // the mode is in the multi-crop mode
    bool otherOnMultiFrame;  // the frames with the other correction are multi-crop frames
    bool warns;
  };
  // In the last case the focus and both added frames are descreened, but none is a multi-crop
  // frame, so 0 notices are expected. In the two cases before it both added frames qualify and
  // still just 1 notice may appear.
  for (const Case& c : {Case{"unsharp over a descreened focus", true, false, false, true},
                        Case{"descreen in a multi-crop with an unsharp frame", false, true, true, true},
                        Case{"unsharp in a multi-crop with a descreened frame", true, true, true, true},
                        Case{"multi-crop, only a plain frame has it", true, true, false, false}}) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.mode.mMultiCrop = c.multiCrop;
    auto focus = rig.frame(0, 0, 100, 100, true, true);
    auto setOther = [&](Quirel_CropInfo& f) { c.unsharp ? f.setDescreen(1) : f.setUnsharpMask(1); };
    // The focus always has the other correction on; in the multi-crop mode it is no multi-crop
    // frame, so only the other frames count.
    setOther(*focus);
    if (c.multiCrop) {
      for (const auto& f : {rig.frame(200, 0, 100, 100, true), rig.frame(400, 0, 100, 100, true)}) {
        f->setMultiCrop(c.otherOnMultiFrame);
        setOther(*f);
      }
    }
    // One answer is queued in each case, including the one that shows no notice, so an unexpected
    // notice is answered and counted instead of blocking the test.
    rig.answers.message();
    if (c.unsharp) {
      choose(rig.mode.mUnsharpPopup.get(), 1);
      rig.mode.unsharpMaskChange(kPress);
    } else {
      choose(rig.mode.mDescreenPopup.get(), 1);
      rig.mode.descreenChange(kPress);
    }
    // Once at most, however many frames have the other correction on.
    EXPECT_EQ(rig.port.shown.size(), c.warns ? 1u : 0u);
    if (!rig.port.shown.empty()) {
      EXPECT_EQ(rig.port.shown[0].number, 1100);
    } else {
      // Use up the answer that was not needed, so it does not reach another test's window.
      rig.port.MES_ShowMessageAndNumberMainThreadMode(1100, 0, 0, 0);
    }
    // The application object is shared by the whole process. A responder left over would answer
    // the first modal window of a later test.
    EXPECT_EQ(kit::Application::shared().pendingModalResponders(), 0u);
  }
}

// Two sources compete for the group: the values applied to all frames and the crop's own. The own
// value is 120 and the applied one 150, so the number in the field tells which source was used,
// and 100 stands for an unticked box.
TEST(ExtendModeCorrect, TheExposureGroupShowsTheExposureAppliedToAllOrTheCropsOwn) {
  struct Case {
    const char* name;
    bool thumbnails;  // the film thumbnails' form (else the film preview's)
    bool hasPreview;
    bool check;
    int value;
    bool applyAll, applyCheck;
    int applyValue;
    bool boxChecked, boxEnabled;
    int fieldValue;
    bool fieldEnabled, applyOn;
  };
  // With 150 applied to all and ticked, the field shows 150 and is locked; unticked, it shows 100.
  // A crop's own 120 shows as 120 when ticked and as 100 when not, and the field can be edited in
  // the ticked case with a preview. Without a preview the thumbnails' form still shows 120, but
  // locks both controls.
  for (const Case& c : {
           Case{"applied to all", false, true, false, 120, true, true, 150, true, false, 150, false, true},
           Case{"applied to all, thumbnails", true, true, false, 120, true, true, 150, true, false, 150, false, true},
           Case{"applied to all unticked, thumbnails", true, true, true, 120, true, false, 150, false, false, 100, false,
                true},
           Case{"its own, ticked", false, true, true, 120, false, false, 150, true, true, 120, true, false},
           Case{"its own, ticked, thumbnails", true, true, true, 120, false, false, 150, true, true, 120, true, false},
           Case{"its own, unticked", false, true, false, 120, false, false, 150, false, true, 100, false, false},
           Case{"its own, thumbnails without a preview", true, false, true, 120, false, false, 150, true, false, 120,
                false, false},
       }) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    // The scan mode has to match the method called below: 3 goes with the thumbnails' form and 2
    // with the film preview's.
    rig.mode.mScanMode = c.thumbnails ? 3 : 2;
    rig.mode.mHasPreview = c.hasPreview;
    if (c.thumbnails)
      rig.mode.setValueExposureTextFS_Check(c.check, c.value, c.applyAll, c.applyCheck, c.applyValue);
    else
      rig.mode.setValueExposureTextFS(c.check, c.value, c.applyAll, c.applyCheck, c.applyValue);
    EXPECT_EQ(rig.mode.mExposureCbx->isChecked(), c.boxChecked);
    EXPECT_EQ(rig.mode.mExposureCbx->isEnabled(), c.boxEnabled);
    EXPECT_EQ(rig.mode.mExposureField->getIntValue(), c.fieldValue);
    EXPECT_EQ(rig.mode.mExposureField->getNumberTxtF()->isEnabled(), c.fieldEnabled);
    EXPECT_EQ(rig.mode.mExposureBtns->isOnState(), c.applyOn);
  }
}

// Both frames are selected, yet the value reaches just the one whose colour adjustment is 3. The
// plain frame keeps 0, and the change still counts as one: the tone curve is cleared and a single
// recompute post is sent.
TEST(ExtendModeCorrect, CopyGammaSkipsFramesWithoutTheRightColourAdjustment) {
  FlowRig rig(flowScanner({{"RACS2", true}, {"Ver1700Later", true}}));
  rig.mode.mHasPreview = true;
  auto plain = rig.frame(0, 0, 100, 100, true, true);
  auto adjusted = rig.frame(200, 0, 100, 100, true);
  adjusted->setColorAdjust(3);
  rig.mode.mToneCurve = 2;
  choose(rig.mode.mCopyGammaPopup.get(), 1);
  PostLog log(kRecompute);
  rig.mode.copyGammaChange(kPress);
  EXPECT_EQ(plain->getCopyGamma(), 0);
  EXPECT_EQ(adjusted->getCopyGamma(), 1);
  EXPECT_EQ(rig.mode.mToneCurve, 0);
  EXPECT_EQ(log.posts.size(), 1u);
}

// The notice depends on a flag that the rig leaves up, unlike in the table test. Answering it
// lowers the flag and doesn't cancel the change: with no frames, the template takes the 1.
TEST(ExtendModeCorrect, BookNoticeWhenFirstTurnedOn) {
  FlowRig rig;
  choose(rig.mode.mBookCorctPopup.get(), 1);
  rig.answers.bookNotice(true);
  rig.mode.bookCorrectChange(kPress);
  EXPECT_EQ(rig.answers.texts, std::vector<std::string>{"book"});
  EXPECT_FALSE(rig.mode.mBookCorrectMsg);
  EXPECT_EQ(rig.mode.mTemplateCrop->getBookCorrect(), 1);
}

// The accepted range is 50 to 200 with both ends included. 49 and 201 bring message 1110 and leave
// the crop at 100, while 50 and 200 are stored.
TEST(ExtendModeCorrect, ExposureBounds) {
  struct Case {
    const char* typed;
    bool refused;
  };
  for (const Case c : {Case{"49", true}, Case{"201", true}, Case{"50", false}, Case{"200", false}}) {
    SCOPED_TRACE(c.typed);
    FlowRig rig;
    auto crop = rig.frame(0, 0, 100, 100, true, true);
    crop->setExposure(true);
    crop->setExposureValue(100);
    rig.mode.mExposureField->getNumberTxtF()->setStringValue(c.typed);
    // An answer is queued just for the refused values, since one left unused would wait for a
    // later window.
    if (c.refused) rig.answers.message();
    // The return value tells whether the text differed from the stored value, not whether it was
    // accepted, so a refused 49 returns true as well.
    EXPECT_TRUE(rig.mode.typedExposureChange(false));
    EXPECT_EQ(rig.port.shown.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(rig.port.shown[0].number, 1110);
    }
    EXPECT_EQ(crop->getExposureValue(), c.refused ? 100 : std::stoi(c.typed));
  }
  // Unchanged: false at once.
  FlowRig rig;
  // With no frame in this rig the typed text is compared with the template, so its value has to be
  // set to the same 120.
  rig.mode.mTemplateCrop->setExposureValue(120);
  rig.mode.mExposureField->getNumberTxtF()->setStringValue("120");
  EXPECT_FALSE(rig.mode.typedExposureChange(false));
}

// Applying takes the focus frame's 150 and writes it to each frame's separate set of applied
// values, selected or not.
TEST(ExtendModeCorrect, ExposureApplyReachesUnselectedFramesAndResetUndoesIt) {
  FlowRig rig;
  auto focus = rig.frame(0, 0, 100, 100, true, true);
  focus->setExposure(true);
  focus->setExposureValue(150);
  auto other = rig.frame(200, 0, 100, 100, false);
  rig.mode.exposureApply(kPress);
  for (const auto& c : {focus, other}) {
    EXPECT_TRUE(c->isApplyToneValueToAll());
    EXPECT_TRUE(c->isExposureOfApplyToneValueToAll());
    EXPECT_EQ(c->getExposureValueOfApplyToneValueToAll(), 150);
  }
  EXPECT_EQ(rig.mode.mExposureBtns->getApplyBT()->state(), kit::kOnState);
  // A reset clears the flag and also puts the applied value back to 100, so the 150 doesn't stay
  // behind to show up at the next use.
  rig.mode.exposureReset(kPress);
  for (const auto& c : {focus, other}) {
    EXPECT_FALSE(c->isApplyToneValueToAll());
    EXPECT_EQ(c->getExposureValueOfApplyToneValueToAll(), 100);
  }
  EXPECT_EQ(rig.mode.mExposureBtns->getApplyBT()->state(), kit::kOffState);
}

// The message number depends on the scan mode, the scanner's features and the preview together.
// The calibration request is expected in all the cases, with a message or without.
TEST(ExtendModeCorrect, CalibrationMessageByScannerAndPreview) {
  struct Case {
    const char* name;
    fnd::Dictionary scanner;
    int scanMode;
    bool preview;
    int message;  // -1: none
  };
  const std::vector<Case> cases{
      {"platen with preview", flowScanner(), 0, true, 1202},
      {"platen without", flowScanner(), 0, false, -1},
      {"film, one-frame adapter, without", flowScanner({{"OneFrameFAU", true}}), 2, false, 1280},
      {"film, one-frame adapter, with", flowScanner({{"OneFrameFAU", true}}), 2, true, 1281},
      {"film, contact sensor, with", flowScanner({{"CIS", true}}), 2, true, 1418},
      {"film, contact sensor, without", flowScanner({{"CIS", true}}), 2, false, 1415},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig(c.scanner);
    rig.mode.mScanMode = c.scanMode;
    rig.mode.mHasPreview = c.preview;
    PostLog log(flowNames());
    // The message is modal, so its answer has to be waiting before the calibration starts.
    if (c.message != -1) rig.answers.message();
    rig.mode.calibrationStart(kPress);
    if (c.message == -1) {
      EXPECT_TRUE(rig.port.shown.empty());
    } else {
      ASSERT_EQ(rig.port.shown.size(), 1u);
      EXPECT_EQ(rig.port.shown[0].number, c.message);
    }
    const PostLog::Post* request = log.find("ExecuteCalibrationPost");
    // The request is looked up without running the run loop, so it must have been posted by the
    // time the call returns. The check is fatal because the pointer is read next.
    ASSERT_TRUE(request);
    // Film, scan mode 2, asks for calibration mode 2; the platen, scan mode 0, asks for 1.
    EXPECT_EQ(request->info.integer("CalibrationMode"), c.scanMode == 2 ? 2 : 1);
  }
}

// The notification carries its own calibration mode here. The request uses that 1, and no message
// is shown.
TEST(ExtendModeCalibration, RequestAtOnceOnNewerModelsAPassLaterBefore) {
  for (bool v1400 : {true, false}) {
    SCOPED_TRACE(v1400);
    FlowRig rig(flowScanner({{"Ver1400Later", v1400}}));
    PostLog log(flowNames());
    rig.mode.calibrationStart(fnd::Notification{"press", nullptr, std::make_shared<fnd::Dictionary>(
                                                                          fnd::Dictionary{{"CalibrationMode", 1LL}})});
    EXPECT_EQ(log.count("ExecuteCalibrationPost"), v1400 ? 1 : 0);
    // The controls go off before the request and come back right after it.
    EXPECT_EQ(rig.mode.enabling, v1400 ? (std::vector<bool>{false, true}) : std::vector<bool>{false});
    fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 0.05);
    // Counted again after the run loop has turned. The older model has now sent its request, and
    // the newer one must still be at 1, which rules out a second, delayed post.
    ASSERT_EQ(log.count("ExecuteCalibrationPost"), 1);
    EXPECT_EQ(log.find("ExecuteCalibrationPost")->info.integer("CalibrationMode"), 1);
    EXPECT_TRUE(rig.port.shown.empty());
    EXPECT_EQ(rig.mode.enabling, (std::vector<bool>{false, true}));
  }
}

// Each feature flag guards its own pop-up action. With the flag off, neither the setting nor the
// favourite may change, even though the pop-up shows 1.
TEST(ExtendModeCalibration, PopupsDoNothingWithoutTheFeature) {
  for (bool feature : {false, true}) {
    SCOPED_TRACE(feature);
    FlowRig rig(flowScanner({{"AlwaysCalibration", feature}, {"HighQualityMode", feature}}));
    choose(rig.mode.mCalibrationPopup.get(), 1);
    rig.mode.mFavorite = 3;
    rig.mode.calibrationChange(kPress);
    EXPECT_EQ(rig.mode.getPreferenceInfo()->getCalibrationEveryScan() != 0, feature);
    EXPECT_EQ(rig.mode.mFavorite, feature ? 0 : 3);
    // Set again because the calibration change has already brought it to 0 when the feature is on;
    // the second action needs a value it can clear.
    rig.mode.mFavorite = 3;
    choose(rig.mode.mHighQualityPopup.get(), 1);
    rig.mode.highQualityChange(kPress);
    EXPECT_EQ(rig.mode.mHighQualityMode, feature);
    EXPECT_EQ(rig.mode.mFavorite, feature ? 0 : 3);
  }
}

}  // namespace
