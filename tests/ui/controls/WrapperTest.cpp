// The control wrappers: pop-up numbers, captions, enabling and hiding, the action
// notification, the rounded-down numbers and the scroll view's nesting.

#include <gtest/gtest.h>

#include <memory>

#include "ControlsTestSupport.h"
#include "ui/controls/CTRLS_Box.h"
#include "ui/controls/CTRLS_CheckBox.h"
#include "ui/controls/CTRLS_ColorPushButton.h"
#include "ui/controls/CTRLS_IconBezelButton.h"
#include "ui/controls/CTRLS_IconBezelCGButton.h"
#include "ui/controls/CTRLS_NumberTextField.h"
#include "ui/controls/CTRLS_PREFRadioButton.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_ScrollView.h"
#include "ui/controls/CTRLS_TextField.h"

using controls_test::PostRecorder;
using controls_test::TestWindow;

// Builds a menu where items 0 and 1 share the number 7 and items 2 and 3 have none, then disables
// items step by step. Lookups for selecting or for a title pass over disabled items; the question
// whether a number exists does not.
TEST(Wrappers, PopUpNumbersSkipDisabledItemsForSelectionButNotForExistence) {
  Quirel_CTRLS_PopupButton w;
  EXPECT_EQ(w.addPopupItemWithTitle("First", 7), 0);
  EXPECT_EQ(w.addPopupItemWithTitle("Second", 7), 1);
  EXPECT_EQ(w.addPopupItem("Plain"), 2);
  EXPECT_EQ(w.addSeparatorItem(), 3);
  w.getPopupBT()->itemAtIndex(0)->setEnabled(false);
  // -1 is the one negative index that clears the selection; other indexes out of range, such as -5
  // and 9 below, are ignored.
  w.select(-1);
  // Two results must be kept apart: 0 means nothing is selected, and -1 means the selected item
  // carries no number.
  EXPECT_EQ(w.getRepresentedNumber(), 0) << "no selection";
  // Item 0 has the number as well but is disabled, so the search goes on to item 1.
  w.selectAtRepresentedNumber(7);
  EXPECT_EQ(w.selected(), 1);
  EXPECT_EQ(w.getTitleAtAtRepresentedNumber(7), "Second");
  EXPECT_TRUE(w.isExistAtRepresentedNumber(7));
  EXPECT_EQ(w.getRepresentedNumber(), 7);
  w.getPopupBT()->itemAtIndex(1)->setEnabled(false);
  EXPECT_TRUE(w.isExistAtRepresentedNumber(7)) << "both disabled";
  EXPECT_EQ(w.getTitleAtAtRepresentedNumber(7), "");
  EXPECT_FALSE(w.isExistAtRepresentedNumber(8));
  // Asking for an unknown number clears the selection instead of keeping the old one, unlike
  // select() with an index past the end.
  w.selectAtRepresentedNumber(8);
  EXPECT_EQ(w.selected(), -1);
  // Reading by index ignores the enabled state, so the disabled item still gives 7. An item
  // without a number and an index past the end both give -1.
  EXPECT_EQ(w.getRepresentedNumberAtIndex(1), 7);
  EXPECT_EQ(w.getRepresentedNumberAtIndex(2), -1);
  EXPECT_EQ(w.getRepresentedNumberAtIndex(9), -1);
  w.select(2);
  EXPECT_EQ(w.getRepresentedNumber(), -1) << "selected item without a number";
  w.select(9);
  EXPECT_EQ(w.selected(), 2) << "past the end keeps the selection";
  w.select(-5);
  EXPECT_EQ(w.selected(), 2);
  EXPECT_FALSE(w.validateMenuItem(*w.getPopupBT()->itemAtIndex(1)));
  // Titles are unique: the old "First" at index 0 is removed, the other three move down to 0 to 2,
  // and the new one lands at 3. Indexes remembered from before are out of date after such a call.
  EXPECT_EQ(w.addPopupItem("First"), 3) << "a title already there moves to the end";
  w.removeAllPopupItems();
  EXPECT_EQ(w.getPopupBT()->numberOfItems(), 0);
}

// Each wrapper is given a post name and clicked once, and one recorder checks the order of the
// posts and their senders. The sender is the inner control in every case.
TEST(Wrappers, ActionNotificationNamesTheHeldControlAndWaitsForAName) {
  PostRecorder rec({"PushPost", "CheckPost", "PopPost", "RadioPost", "CGPost"});
  Quirel_CTRLS_PushButton push;
  // The click itself succeeds without a name; it just posts nothing, and naming the post
  // afterwards does not make up for it.
  EXPECT_TRUE(push.getPushBT()->performClick());
  EXPECT_TRUE(rec.posts.empty()) << "nothing before a name is set";
  push.setPushBTActionPostNtf("PushPost");
  push.getPushBT()->performClick();
  Quirel_CTRLS_CheckBox check;
  check.setCheckBoxActionPostNtf("CheckPost");
  check.getCheckBox()->performClick();
  EXPECT_TRUE(check.isChecked());
  Quirel_CTRLS_PopupButton pop;
  pop.addPopupItem("A");
  pop.setPupupBTActionPostNtf("PopPost");
  // Supplies the answer for the next menu that opens, here item 0, so the click does not wait for
  // a user to choose.
  kit::Menu::onNextPopUp([](kit::Menu&) { return 0; });
  pop.getPopupBT()->performClick();
  Quirel_CTRLS_PREFRadioButton radio;
  radio.addItem("a");
  radio.addItem("b");
  radio.setRadioBTActionPostNtf("RadioPost");
  // Addresses the cell by row and column. The two items stand one above the other, so row 1 is the
  // second item and the selected index becomes 1.
  radio.getRadioBT()->performClickOnCell(1, 0);
  EXPECT_EQ(radio.selectedItemIndex(), 1);
  Quirel_CTRLS_IconBezelCGButton cg;
  cg.setIconBezelCGBTActionPostNtf("CGPost");
  cg.getIconCGBT()->performClick();
  EXPECT_EQ(rec.posts, (std::vector<std::string>{"PushPost", "CheckPost", "PopPost", "RadioPost", "CGPost"}));
  EXPECT_EQ(rec.senders, (std::vector<const void*>{push.getPushBT(), check.getCheckBox(), pop.getPopupBT(),
                                                   radio.getRadioBT(), cg.getIconCGBT()}));
}

// The wrapper is made of a box, a label beside it and a caption, and enabling or hiding has to
// keep them in step.
TEST(Wrappers, CheckBoxGreysItsSideLabelAndHidesAllItsPieces) {
  Quirel_CTRLS_CheckBox check;
  EXPECT_EQ(check.getCheckBoxRect(), fnd::Rect(10, 10, 30, 25));
  // The box's own title stays empty because the text goes into the separate label. That label does
  // not grey by itself, so setEnabled changes its colour.
  EXPECT_EQ(check.getCheckBox()->title(), "");
  check.setCheckBoxTitle("Side");
  EXPECT_EQ(check.getCheckBoxTitleTxt()->stringValue(), "Side");
  check.setEnabled(false);
  EXPECT_FALSE(check.isEnabled());
  EXPECT_EQ(check.getCheckBoxTitleTxt()->textColor(), kit::Color::disabledControlText());
  check.setEnabled(true);
  EXPECT_EQ(check.getCheckBoxTitleTxt()->textColor(), kit::Color::controlText());
  check.setHidden(true);
  EXPECT_TRUE(check.isHidden());
  EXPECT_TRUE(check.getCheckBoxTitleTxt()->isHidden());
  EXPECT_TRUE(check.getTitleTxt()->isHidden());
  // The box is still hidden at this point: its value can be set and read all the same.
  check.setCheck(true);
  EXPECT_TRUE(check.isChecked());
  // The mixed state is neither on nor off, so a test for "not zero" would wrongly count it as
  // checked.
  check.getCheckBox()->setState(kit::kMixedState);
  EXPECT_FALSE(check.isChecked()) << "only the on state counts";
  Quirel_CTRLS_CheckBox ms(Quirel_CTRLS_CheckBox::Variant::MS);
  EXPECT_EQ(ms.getCheckBox()->autoresizingMask(), kit::kViewMinYMargin);
  Quirel_CTRLS_CheckBox adv(Quirel_CTRLS_CheckBox::Variant::ADV);
  EXPECT_TRUE(adv.getCheckBox()->ignoresMultipleClicks());
  EXPECT_EQ(adv.getTitleTxt()->font().pointSize(), 13);
}

// Checks that rounding down cuts surplus decimals but respects the number as written. In binary,
// 0.29 * 100 comes to 28.999999999999996, and a bare cut would show 0.28; the expected text is
// 0.29. The same trap lies in 0.57.
TEST(Wrappers, RoundDownCutsDecimalsWithoutLosingBinaryFractions) {
  Quirel_CTRLS_NumberTextField field;
  struct Case {
    double value;
    const char* format;
    bool roundDown;
    const char* shown;
  };
  // Rounding down turns 2.96 into 2.9 with one decimal, and without it the usual rounding gives
  // 3.0. A format with no decimals is not cut: 0.999 with "%.0f" shows 1 even with the flag on.
  for (const Case& c : {Case{0.999, "%.2f", true, "0.99"}, Case{2.96, "%.1f", true, "2.9"},
                        Case{0.29, "%.2f", true, "0.29"}, Case{0.57, "%.2f", true, "0.57"},
                        Case{1.1, "%.1f", true, "1.1"}, Case{2.96, "%.1f", false, "3.0"},
                        Case{2.96, "%.3f", true, "2.960"}, Case{0.999, "%.0f", true, "1"}}) {
    // One field serves all the cases, so the flag is set every time and not left over from the
    // case before.
    field.setRoundDownWhenDoubleValue(c.roundDown);
    EXPECT_EQ(field.stringWithDoubleValue(c.value, c.format), c.shown) << c.value << " " << c.format;
    // The arguments come in the opposite order here, format before value, from those of
    // stringWithDoubleValue just above. Both routes must give the same text.
    field.setDoubleValue(c.format, c.value);
    EXPECT_EQ(field.getStringValue(), c.shown);
  }
}

// A format decides which edits the field accepts, and setting another replaces it: "1.5" is
// refused under the integer format and accepted under the float one, which still refuses a minus
// sign.
TEST(Wrappers, NumberTextFieldFormatsAndImage) {
  Quirel_CTRLS_NumberTextField field;
  EXPECT_EQ(field.getNumberTxtFRect(), fnd::Rect(20, 70, 150, 25));
  field.setNumberFormatForInt(3);
  EXPECT_FALSE(field.getNumberTxtF()->replaceText("1.5"));
  EXPECT_TRUE(field.getNumberTxtF()->replaceText("123"));
  field.setNumberFormatForFloat(4);
  EXPECT_TRUE(field.getNumberTxtF()->replaceText("1.5"));
  EXPECT_FALSE(field.getNumberTxtF()->replaceText("-1"));
  EXPECT_FALSE(field.hasImage());
  // A name that is not found leaves the field without a picture, so hasImage reports success and
  // not merely that a load was tried.
  field.setImage("NoSuchPicture", "quirel_r14");
  EXPECT_FALSE(field.hasImage());
  field.setImage("BtnDirection_off.tiff", "quirel_r14");
  EXPECT_TRUE(field.hasImage());
  EXPECT_TRUE(field.getImageView()->image().isValid());
}

// The wrapper creates the scroll view and the table apart. Callers set the table's rectangle first
// and then call endScrollView, which makes the table the document view.
TEST(Wrappers, ScrollViewNestsOnlyAfterEndScrollView) {
  Quirel_CTRLS_ScrollView sv(0, 0, 200, 100);
  EXPECT_FALSE(sv.getTableView()->hasHeader());
  // Both scrollers shown whether or not the rows fit.
  EXPECT_TRUE(sv.getScrollView()->hasVerticalScroller());
  EXPECT_TRUE(sv.getScrollView()->hasHorizontalScroller());
  EXPECT_FALSE(sv.getScrollView()->autohidesScrollers());
  EXPECT_EQ(sv.getTableView()->numberOfColumns(), 1);
  EXPECT_EQ(sv.getTableView()->tableColumnAtIndex(0)->identifier, "column1");
  sv.setTableViewRect(0, 0, 180, 300);
  EXPECT_EQ(sv.getTableViewRect(), fnd::Rect(0, 0, 180, 300));
  // Guards the order: before endScrollView the table is not inside the scroll view at all, so
  // forgetting that call leaves the rows out of it.
  EXPECT_FALSE(sv.getTableView()->isDescendantOf(sv.getScrollView()));
  sv.endScrollView();
  EXPECT_TRUE(sv.getTableView()->isDescendantOf(sv.getScrollView()));
  EXPECT_EQ(sv.getScrollView()->documentView(), sv.getTableView());
  // Editing and the width limit are passed on to the single column, which is where the checks look
  // for them.
  sv.setEditable(true);
  sv.setMaxWidth(150);
  EXPECT_TRUE(sv.getTableView()->tableColumnAtIndex(0)->editable);
  EXPECT_EQ(sv.getTableView()->tableColumnAtIndex(0)->maxWidth, 150);
  EXPECT_EQ(sv.getTableView()->focusRingType(), 2);
}

// Goes through the remaining wrappers for their starting frames, their captions and what hiding
// covers.
TEST(Wrappers, CaptionsFramesAndHiding) {
  Quirel_CTRLS_Box box;
  EXPECT_EQ(box.getBoxRect(), fnd::Rect(10, 10, 300, 200));
  EXPECT_EQ(box.getTitleTxt()->font(), kit::Font::boldSystemFont(13));
  kit::View inner(fnd::Rect(5, 5, 20, 20));
  // Takes a plain pointer to a view on the stack, which becomes a subview of the inner box and not
  // of the wrapper. The view is declared after the box, so it is destroyed first.
  box.setItem(&inner);
  EXPECT_EQ(inner.superview(), box.getBox());

  Quirel_CTRLS_TextField text;
  // This wrapper has no caption, so getTitleTxt gives null and callers must check it. Asking for
  // the caption's rectangle is still allowed and gives zeros.
  EXPECT_EQ(text.getTitleTxt(), nullptr);
  EXPECT_EQ(text.getTitleTxtRect(), fnd::Rect()) << "no caption: the zero rectangle";
  text.setStringValue("abc");
  // A null string is ignored and the old text stays. The cast gives the null pointer the type
  // const char*, so that this form of the setter is the one called.
  text.setStringValue(static_cast<const char*>(nullptr));
  EXPECT_EQ(text.getStringValue(), "abc");
  // From here on the field accepts edits by format, so letters are refused.
  text.setStringFormat(2);
  EXPECT_FALSE(text.getTextF()->replaceText("abc"));
  text.setEnabled(false);
  EXPECT_FALSE(text.getTextF()->isEnabled());

  Quirel_CTRLS_PopupButton pop(Quirel_CTRLS_PopupButton::Variant::MS);
  EXPECT_EQ(pop.getPopupBTRect(), fnd::Rect(10, 10, 10, 10));
  EXPECT_EQ(pop.getTitleTxt()->autoresizingMask(), kit::kViewMinYMargin);
  pop.setTitleTxtTitle("Mode");
  pop.setTitleTxtRect(1, 2, 3, 4);
  EXPECT_EQ(pop.getTitleTxtRect(), fnd::Rect(1, 2, 3, 4));
  // Hiding the wrapper takes its caption along; otherwise the title would be left standing without
  // its control.
  pop.setHidden(true);
  EXPECT_TRUE(pop.isHidden());
  EXPECT_TRUE(pop.getTitleTxt()->isHidden());

  Quirel_CTRLS_PushButton push;
  EXPECT_TRUE(push.getPushBT()->ignoresMultipleClicks());
  EXPECT_EQ(push.getTitleTxt()->font().pointSize(), 13);
  Quirel_CTRLS_ColorPushButton color;
  color.setImage("PreviewButton_In", "PreviewButton_Out", "PreviewButton_Down", "", "quirel_r14");
  EXPECT_TRUE(color.getColorPushBT()->ignoresMultipleClicks());
  Quirel_CTRLS_IconBezelButton icon;
  icon.setIconBTImage("BtnDirection_on", "BtnDirection_off", "BtnDirection_d", "quirel_r14");
  EXPECT_TRUE(icon.getIconBT()->image().isValid());
  icon.setHidden(true);
  EXPECT_TRUE(icon.getTitleTxt()->isHidden());
  Quirel_CTRLS_IconBezelCGButton cg;
  cg.setColorMode(1);
  EXPECT_EQ(cg.getColorMode(), 1);
  // The second wrapper here without a caption, unlike the icon button just above, whose caption
  // exists and is hidden with it.
  EXPECT_EQ(cg.getTitleTxt(), nullptr);
}
