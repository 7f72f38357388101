// The histogram dialog driven as a user would: channel menu and colour modes, typed points
// left with Tab, Reset, marker drags with real pointer positions, eyedropper picks, and the
// settling of a pending value when the main window closes.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "AdjustTestSupport.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/controls/CTRLS_HistoChannelPopup.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NumberField.h"

using namespace adjust_test;
using Hist = Quirel_HistogramDialog;
using Marker = Hist::Marker;

namespace {

// The names handed to the Posts recorder. A name that a test counts belongs in this list, and
// `seen.back()` is the last post among these names, not among everything posted.
const std::vector<std::string> kHistPosts = {"DialogValueChangePost", "remakeCropFromCorrectionDlgPost",
                                             "FINALREVIEW_UPDATE",    "HIST_CHG_TO_DLG",
                                             "HIST_VALUE_FIX",        "HIST_FIX_TO_DLG",
                                             "SpoitToolStartPost",    "SpoitToolStopPost"};

// Drives a real dialog over a list of crops. A test may fill `list` first, then calls make(), acts
// through fields, buttons or marker posts, and checks both what the dialog shows and what points()
// reads from the crops.
class Histogram : public ::testing::Test {
 protected:
  // Keeps a list the test has already filled; otherwise it makes three crops with 0 and 2 selected
  // and 0 focused. Mode 1 is gray and mode 3 is colour.
  void make(bool v1700, int mode = 3, bool hasPreview = true) {
    if (list.empty()) list = crops(3, {0, 2}, 0);
    // Replacing the scanner info destroys the previous one, to which an earlier dialog was given a
    // pointer. A test that calls make() twice therefore resets the dialog first.
    info = scanner(true, true, v1700);
    dialog = std::make_unique<Hist>(&list, &templateCrop, hasPreview, info.get(), nullptr);
    dialog->setGraphView(std::make_unique<HistogramGraphDouble>(log));
    dialog->createHistoDialog(fnd::Size(220, 400));
    dialog->setColorMode(mode);
    dialog->updateHistDialog(&templateCrop, &list, hasPreview);
    dialog->getWindow()->setFrameOrigin(fnd::Point(100, 100));
    dialog->getWindow()->makeKeyAndOrderFront();
  }
  void TearDown() override {
    // A test may end with no dialog, as the last one here does, hence the check.
    if (dialog) dialog->getWindow()->orderOut();
  }
  // Leaves the text pending: the field gets the focus and new text but is not left. Validation and
  // storing come with endEditing(), or with another action that settles the field.
  void type(Marker m, const std::string& text) {
    dialog->getWindow()->makeFirstResponder(dialog->field(m));
    dialog->field(m)->replaceText(text);
  }
  // The pointer moves to x (in the markers' frame) over the panel.
  void pointerAt(double x) {
    // The markers' frame starts 10 to the right in the window, so x 27 is posted as 37. The marker
    // posts carry no position, so a test moves the pointer before each press or drag step.
    post(*dialog->getWindow(), kit::EventType::MouseMoved, fnd::Point(x + 10, 190));
    dispatch();
  }
  void markerPost(const char* what, const char* marker) {
    // The name alone says which marker is meant, for example MOUSE_DRAG_ plus WHITE. The sender is
    // the black marker in each case.
    fnd::NotificationCenter::defaultCenter().post(std::string(what) + marker, dialog->marker(Marker::Black));
  }
  // Reads the points stored in the crop, which can differ from the fields while a typed value is
  // pending.
  HistogramValues points(int i) { return list[static_cast<std::size_t>(i)]->getHistogram(); }

  // The dialog is declared last, so it is destroyed before the list, crop, scanner info and log
  // that it or its graph double refers to.
  TextsAnswer texts;
  Messages messages;
  CallLog log;
  CropList list;
  Quirel_CropInfo templateCrop;
  std::unique_ptr<Quirel_UIScannerInfo> info;
  std::unique_ptr<Hist> dialog;
};

}  // namespace

TEST_F(Histogram, AGrayModeOffersOneChannelAndChangesOnlyTheMaster) {
  make(false, 1);
  EXPECT_EQ(dialog->channelPopup()->getPopupBT()->numberOfItems(), 1);
  EXPECT_EQ(dialog->channelPopup()->getPopupBT()->titleOfSelectedItem(), "Gray");
  EXPECT_FALSE(dialog->spoitButton(3)->isEnabled());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(dialog->spoitButton(i)->isEnabled());
  EXPECT_TRUE(dialog->grayReadoutShown());
  EXPECT_FALSE(dialog->colorReadoutShown());
  type(Marker::Black, "20");
  EXPECT_TRUE(dialog->field(Marker::Black)->endEditing());
  for (int i : {0, 2}) {
    EXPECT_EQ(points(i).black.master, 20);
    EXPECT_EQ(points(i).black.red, 0);
    // 235 * 128 / 255 is 117.96, cut to 117. Rounding would give 138 instead.
    EXPECT_EQ(points(i).mid.master, 137);  // the mid follows: 20 + trunc(235 * 128/255)
  }
  // Crop 1 is not selected, so the commit must pass it by.
  EXPECT_EQ(points(1).black.master, 0);

  // Colour mode: four channels; without a preview no eyedropper works.
  dialog.reset();
  make(false, 3, false);
  EXPECT_EQ(dialog->channelPopup()->getPopupBT()->numberOfItems(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(dialog->spoitButton(i)->isEnabled());
  EXPECT_TRUE(dialog->colorReadoutShown());
}

TEST_F(Histogram, WhiteThreeHundredIsMarkedAtOnceAndRefusedOnLeaving) {
  make(false);
  Posts posts(kHistPosts);
  type(Marker::White, "300");
  // The text is announced as it changes, while the fix post waits until the field is left.
  EXPECT_EQ(posts.count("HIST_CHG_TO_DLG"), 2u);
  EXPECT_EQ(posts.count("HIST_VALUE_FIX"), 0u);
  EXPECT_TRUE(dialog->alertFlag(Marker::White));
  messages.expect();
  // False means that leaving was refused. The field goes back to the stored 255, and 300 never
  // reaches the crops.
  EXPECT_FALSE(dialog->field(Marker::White)->endEditing());
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(dialog->field(Marker::White)->stringValue(), "255");
  EXPECT_FALSE(dialog->alertFlag(Marker::White));
  EXPECT_EQ(points(0).white.master, 255);
}

TEST_F(Histogram, ResetValidatesAPendingBlackWithoutMovingThenSetsTheDefaults) {
  list = crops(3, {0, 2}, 0);
  for (auto& c : list) {
    // None of these numbers equals a default (0, 128, 255, 128), so a point that Reset missed
    // would show.
    c->setHistogram(HistogramValues{{10, 10, 10, 10}, {100, 100, 100, 100}, {240, 240, 240, 240}, {90, 90, 90, 90}});
    c->setHistogram_Channel(2);
  }
  make(false);
  type(Marker::Black, "40");
  // Stays at -1 if the fix post never comes, which makes the checks below fail instead of passing
  // by chance.
  double markerAtFix = -1;
  int blackAtFix = -1;
  // Looks at the dialog in the middle of the Reset click, after the pending 40 is checked and
  // before the defaults are written. After the click that moment can no longer be seen.
  auto probe = fnd::NotificationCenter::defaultCenter().observe("HIST_FIX_TO_DLG", nullptr, [&](const fnd::Notification&) {
    markerAtFix = dialog->marker(Marker::Black)->frame().origin.x;
    blackAtFix = points(0).black.master;
  });
  Posts posts(kHistPosts);
  click(*dialog->getWindow(), *dialog->resetButton());
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(blackAtFix, 10);                                // validated, not written
  EXPECT_EQ(markerAtFix, Quirel_HistogramPointMath::markerX(10));  // not moved
  for (int i : {0, 2}) {
    const HistogramValues h = points(i);
    EXPECT_EQ(h.black.red, 0);
    EXPECT_EQ(h.mid.blue, 128);
    EXPECT_EQ(h.white.master, 255);
    EXPECT_EQ(h.gray.green, 128);
    EXPECT_EQ(list[static_cast<std::size_t>(i)]->getHistogram_Channel(), 0);
  }
  EXPECT_EQ(points(1).black.master, 10);
  EXPECT_EQ(dialog->field(Marker::Black)->stringValue(), "0");
  // Two crops are changed, but the preview is asked for once.
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
  EXPECT_EQ(posts.seen.back(), "SpoitToolStopPost");
}

TEST_F(Histogram, OnNewerModelsACommitThatChangesNothingIsNotAnnounced) {
  make(true);
  Posts posts(kHistPosts);
  // The text differs from the stored 0 but the number does not, so this shows that values are
  // compared and not strings.
  type(Marker::Black, "00");  // the same value, typed anew
  EXPECT_TRUE(dialog->field(Marker::Black)->endEditing());
  EXPECT_EQ(posts.count("DialogValueChangePost"), 0u);
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 0u);
  type(Marker::Black, "30");
  EXPECT_TRUE(dialog->field(Marker::Black)->endEditing());
  // The recorder was not cleared, so a count of 1 covers both commits and belongs to the second.
  EXPECT_EQ(posts.count("DialogValueChangePost"), 1u);
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
}

TEST_F(Histogram, ACommitOnTheRedChannelWritesTheDialogsGrayPointIntoEverySelectedCrop) {
  list = crops(3, {0, 2}, 0);
  for (auto& c : list) {
    HistogramValues h = c->getHistogram();
    // The order is master, red, green, blue: the unselected crop still has 90 as its red at the
    // end.
    h.gray = ChannelValues{100, 90, 80, 70};
    c->setHistogram(h);
  }
  make(false);
  dialog->channelPopup()->select(1);
  // select() sets the menu entry, and this call then lets the dialog act on it as after a user's
  // choice.
  dialog->popupBtnClick();
  type(Marker::Black, "30");
  EXPECT_TRUE(dialog->field(Marker::Black)->endEditing());
  // Only the red black point was typed, yet the gray point changes too: red goes from 90 to 128
  // and master from 100 to 128. The black points of the other channels stay at 0.
  for (int i : {0, 2}) {
    EXPECT_EQ(points(i).black.red, 30);
    EXPECT_EQ(points(i).black.master, 0);
    EXPECT_EQ(points(i).black.green, 0);
    EXPECT_EQ(points(i).gray.red, 128);  // kept as the dialogs have always done
    EXPECT_EQ(points(i).gray.master, 128);
  }
  EXPECT_EQ(points(1).gray.red, 90);
}

TEST_F(Histogram, AnEmptyWhiteFieldKeepsTheStoredWhiteWhenTheMainWindowCloses) {
  make(false);
  type(Marker::White, "2");
  // The first text marks the field as changed, and emptying it then leaves a pending value that is
  // no usable number.
  dialog->field(Marker::White)->replaceText("");
  EXPECT_TRUE(dialog->changedFlag(Marker::White));
  // Closing settles the field without a message: the stored 255 is put back and the crops keep it.
  dialog->willCloseDlg();
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(dialog->field(Marker::White)->stringValue(), "255");
  EXPECT_EQ(points(0).white.master, 255);
  EXPECT_EQ(points(2).white.master, 255);
}

TEST_F(Histogram, DraggedMarkersPinAtTheirRangeEnds) {
  make(false);
  Posts posts(kHistPosts);
  pointerAt(27);
  markerPost("MOUSE_DOWN_", "BLACK");
  pointerAt(290);
  markerPost("MOUSE_DRAG_", "BLACK");
  // Black stops 10 below white, at 255 - 10. The mid follows by the same rule as for a typed
  // value: 245 + trunc(10 * 128/255) = 250.
  EXPECT_EQ(dialog->field(Marker::Black)->intValue(), 245);
  EXPECT_EQ(dialog->marker(Marker::Black)->frame().origin.x, 171);
  EXPECT_EQ(dialog->field(Marker::Mid)->intValue(), 250);
  EXPECT_EQ(points(0).black.master, 245);
  // Further out: nothing changes.
  pointerAt(330);
  markerPost("MOUSE_DRAG_", "BLACK");
  EXPECT_EQ(dialog->field(Marker::Black)->intValue(), 245);
  EXPECT_EQ(dialog->marker(Marker::Black)->frame().origin.x, 171);
  EXPECT_EQ(dialog->field(Marker::Mid)->intValue(), 250);
  markerPost("MOUSE_UP_", "BLACK");
  // Two drag steps and one release ask for a single new preview.
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);

  // The white marker pinned at 255 when dragged right, 10 above black when dragged left.
  pointerAt(177);
  markerPost("MOUSE_DOWN_", "WHITE");
  pointerAt(-50);
  markerPost("MOUSE_DRAG_", "WHITE");
  // White must stay at least 10 above black, and 245 + 10 is already the upper end, so both limits
  // meet at 255.
  EXPECT_EQ(dialog->field(Marker::White)->intValue(), 255);  // black 245 leaves no room below
}

TEST_F(Histogram, WithoutAFocusedCropADragAndAPickLeaveTheMidAsItWas) {
  // The -1 stands for no focused crop, which leaves all three fields at 0. White minus black is
  // then 0, so there is no span on which a mid could be placed in proportion.
  list = crops(2, {0, 1}, -1);
  make(false);
  EXPECT_EQ(dialog->field(Marker::Black)->intValue(), 0);
  EXPECT_EQ(dialog->field(Marker::Mid)->intValue(), 0);
  EXPECT_EQ(dialog->field(Marker::White)->intValue(), 0);
  pointerAt(27);
  markerPost("MOUSE_DOWN_", "BLACK");
  pointerAt(60);
  markerPost("MOUSE_DRAG_", "BLACK");
  markerPost("MOUSE_UP_", "BLACK");
  EXPECT_EQ(dialog->field(Marker::Mid)->intValue(), 0);
  // A black pick in a single channel with the same zero fields.
  dialog->channelPopup()->select(1);
  dialog->updateHistDialog(&templateCrop, &list, true);
  dialog->onEnterBlackBtn();
  const fnd::Dictionary pick{{"RedValue", "40"}, {"GreenValue", "60"}, {"BlueValue", "80"}, {"GrayValue", "50"}};
  dialog->spoitValueSet(&pick);
  EXPECT_EQ(dialog->field(Marker::Mid)->intValue(), 0);
}

TEST_F(Histogram, EyedropperPicksSetThePointsOfEverySelectedCrop) {
  make(false);
  Posts posts(kHistPosts);
  dialog->onEnterGrayBtn();
  EXPECT_EQ(dialog->getSpoitButtonState(), 12);
  dialog->onEnterMidBtn();
  // The gray and the mid picker both report 12, so the number cannot tell them apart. The gray
  // button's own state shows that it was released.
  EXPECT_EQ(dialog->getSpoitButtonState(), 12);
  EXPECT_EQ(dialog->spoitButton(3)->state(), 0);
  dialog->onEnterGrayBtn();
  const fnd::Dictionary gray{{"RedValue", "200"}, {"GreenValue", "150"}, {"BlueValue", "100"}, {"GrayValue", "150"}};
  dialog->spoitValueSet(&gray);
  for (int i : {0, 2}) {
    // The gray point is stored per colour channel from the pick. Master keeps 128 and does not
    // take the GrayValue of 150.
    EXPECT_EQ(points(i).gray.master, 128);
    EXPECT_EQ(points(i).gray.red, 200);
    EXPECT_EQ(points(i).gray.blue, 100);
    EXPECT_EQ(points(i).black.red, 0);
  }
  // A pick uses up the armed button; -1 means that none is armed.
  EXPECT_EQ(dialog->getSpoitButtonState(), -1);

  // Black (40, 60, 80) on the master channel.
  dialog->onEnterBlackBtn();
  const fnd::Dictionary black{{"RedValue", "40"}, {"GreenValue", "60"}, {"BlueValue", "80"}, {"GrayValue", "60"}};
  dialog->spoitValueSet(&black);
  for (int i : {0, 2}) {
    const HistogramValues h = points(i);
    EXPECT_EQ(h.black.master, 0);
    EXPECT_EQ(h.black.red, 40);
    EXPECT_EQ(h.black.green, 60);
    EXPECT_EQ(h.black.blue, 80);
    // Each mid follows its own black with white at 255: 40 + trunc(215 * 128/255) = 147, 60 + 97 =
    // 157 and 80 + 87 = 167.
    EXPECT_EQ(h.mid.red, 147);
    EXPECT_EQ(h.mid.green, 157);
    EXPECT_EQ(h.mid.blue, 167);
  }
  // A pick with no armed button still announces and asks for the preview.
  posts.clear();
  dialog->spoitValueSet(&black);
  EXPECT_EQ(posts.count("FINALREVIEW_UPDATE"), 1u);
  EXPECT_EQ(posts.count("SpoitToolStopPost"), 1u);
  EXPECT_EQ(posts.count("remakeCropFromCorrectionDlgPost"), 1u);
}

TEST_F(Histogram, TheReadoutShowsTheHoveredPixelOnlyWhileAButtonIsArmed) {
  make(false);
  const fnd::Dictionary px{{"RedValue", "1"}, {"GreenValue", "2"}, {"BlueValue", "3"}, {"GrayValue", "4"}};
  dialog->pixelValueSet(&px);
  // No button is armed yet, so the hovered pixel is ignored.
  EXPECT_EQ(dialog->readoutText(), "");
  dialog->onEnterWhiteBtn();
  dialog->pixelValueSet(&px);
  EXPECT_EQ(dialog->readoutText(), "R: 1  G: 2  B: 3");
  dialog->pixelValueSet(nullptr);
  EXPECT_EQ(dialog->readoutText(), "");
}

TEST_F(Histogram, EyedropperButtonsArmOneAtATimeAndStop) {
  make(false);
  Posts posts(kHistPosts);
  click(*dialog->getWindow(), *dialog->spoitButton(0));
  EXPECT_EQ(dialog->getSpoitButtonState(), 11);
  click(*dialog->getWindow(), *dialog->spoitButton(0));  // pressed again: still armed
  EXPECT_EQ(dialog->getSpoitButtonState(), 11);
  click(*dialog->getWindow(), *dialog->spoitButton(2));
  EXPECT_EQ(dialog->getSpoitButtonState(), 13);
  EXPECT_EQ(dialog->spoitButton(0)->state(), 0);
  // Each of the three clicks announces a start, including the one on the button that was already
  // armed.
  EXPECT_EQ(posts.count("SpoitToolStartPost"), 3u);
  dialog->spoitToolStop();
  EXPECT_EQ(dialog->getSpoitButtonState(), -1);
}

TEST_F(Histogram, AGrayPickOfWhiteUnderABlackOf25IsRaisedTo35) {
  make(false, 1);
  type(Marker::Black, "25");
  EXPECT_TRUE(dialog->field(Marker::Black)->endEditing());
  dialog->onEnterWhiteBtn();
  const fnd::Dictionary pick{{"GrayValue", "30"}};
  dialog->spoitValueSet(&pick);
  // The picked 30 is less than 10 above the black of 25, so 25 + 10 = 35 is taken, with no message
  // to the user.
  EXPECT_EQ(dialog->field(Marker::White)->intValue(), 35);
  EXPECT_EQ(points(0).white.master, 35);
  EXPECT_EQ(dialog->getSpoitButtonState(), -1);
}

TEST_F(Histogram, AMarkerPressWaitsForARefusedTypedValue) {
  make(false);
  type(Marker::Mid, "3");  // under black + 5
  messages.expect();
  pointerAt(102);
  // The press first settles the typed 3, which is below the least allowed 0 + 5. That brings up
  // one message and puts 128 back.
  markerPost("MOUSE_DOWN_", "MID");
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(dialog->field(Marker::Mid)->stringValue(), "128");
  // Refused: the press started no drag, so a drag step moves from the old start.
  EXPECT_FALSE(dialog->changedFlag(Marker::Mid));
}

TEST_F(Histogram, TheShownChannelIsKeptAcrossUpdatesAndShowsItsOwnPoints) {
  list = crops(2, {0}, 0);
  HistogramValues h = list[0]->getHistogram();
  // Only the green points differ from the defaults, so the fields show whether channel 2 or master
  // is being read.
  h.black.green = 12, h.mid.green = 100, h.white.green = 200;
  list[0]->setHistogram(h);
  make(false);
  dialog->channelPopup()->select(2);
  dialog->popupBtnClick();
  EXPECT_EQ(dialog->getSelectChanel(), 2);
  EXPECT_EQ(dialog->field(Marker::Black)->intValue(), 12);
  EXPECT_EQ(dialog->field(Marker::White)->intValue(), 200);
  EXPECT_EQ(dialog->marker(Marker::White)->frame().origin.x, Quirel_HistogramPointMath::markerX(200));
  dialog->updateHistDialog(&templateCrop, &list, true);
  EXPECT_EQ(dialog->channelPopup()->selected(), 2);
  EXPECT_EQ(dialog->field(Marker::Mid)->intValue(), 100);
  dialog->resetSelectChanel();
  // The reset is followed by an update, after which the mid field shows master's 128 instead of
  // green's 100.
  dialog->updateHistDialog(&templateCrop, &list, true);
  EXPECT_EQ(dialog->field(Marker::Mid)->intValue(), 128);
}

TEST_F(Histogram, EachPointFieldAndPickerIsReadByANameOfItsOwnWithOrWithoutAPreview) {
  // A field and the picker beside it show one tool tip; a screen reader tells them apart, also
  // while the pickers wait for a preview.
  for (const bool hasPreview : {true, false}) {
    SCOPED_TRACE(hasPreview ? "with a preview" : "before a preview");
    make(false, 3, hasPreview);
    std::vector<kit::View*> controls = {dialog->field(Marker::Black), dialog->field(Marker::Mid),
                                        dialog->field(Marker::White)};
    for (int i = 0; i < 4; ++i) controls.push_back(dialog->spoitButton(i));
    std::set<std::string> names;
    for (kit::View* v : controls) {
      // Asks Qt for what a screen reader would be told, through the native widget behind the view.
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(v->nativeWidget());
      ASSERT_NE(iface, nullptr);
      const std::string name = iface->text(QAccessible::Name).toStdString();
      EXPECT_FALSE(name.empty());
      // A name with IDS_ in it would be a look-up key that was not replaced by its text.
      EXPECT_EQ(name.find("IDS_"), std::string::npos) << name;
      names.insert(name);
    }
    // The set drops duplicates, so the sizes agree only if all seven names differ.
    EXPECT_EQ(names.size(), controls.size());
    EXPECT_TRUE(names.count("Shadow (black) point level"));
    EXPECT_TRUE(names.count("Pick the shadow (black) point in the preview"));
    dialog->getWindow()->orderOut();
    // The dialog must go before the next round, because make() replaces the scanner info it was
    // built with.
    dialog.reset();
  }
}
