// The advanced panel's input and output controls: the resolution menus and their filters, the
// variant menus, the steppers pressed with real mouse events, and the fixed notifications.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "kit/Menu.h"
#include "ui/controls/CTRLS_ADVDirectionButton.h"
#include "ui/controls/CTRLS_ADVNextThumbnailButton.h"
#include "ui/controls/CTRLS_ColorModePopup.h"
#include "ui/controls/CTRLS_DateSizeTextF.h"
#include "ui/controls/CTRLS_FavoritePopup.h"
#include "ui/controls/CTRLS_FilmSizePopup.h"
#include "ui/controls/CTRLS_FixesRatioButton.h"
#include "ui/controls/CTRLS_InputSizeWidthTextF.h"
#include "ui/controls/CTRLS_Magnification.h"
#include "ui/controls/CTRLS_OrientationButton.h"
#include "ui/controls/CTRLS_OutputSizeHeightTextF.h"
#include "ui/controls/CTRLS_PaperSizePopup.h"
#include "ui/controls/CTRLS_ResolutionComboBox.h"
#include "ui/controls/CTRLS_TextFAndStepper.h"

using controls_test::kBundle;
using controls_test::PostRecorder;
using controls_test::TestWindow;

namespace {

// The numbers the menu's items carry, in menu order.
template <class Popup>
std::vector<int> menuNumbers(const Popup& popup) {
  // Numbers are read from the menu as built, so after a mode change this gives the filtered list,
  // and an empty menu gives an empty vector. Being a template, it serves the combo box and the
  // popups alike.
  std::vector<int> numbers;
  for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i) numbers.push_back(popup.getRepresentedNumberAtIndex(i));
  return numbers;
}

// Serves both as the input list and as the expected result where no filter applies. It lacks 100
// and 200, which the fixed ladder case adds.
const std::vector<int> kAllResolutions = {75, 150, 300, 600, 1200, 2400, 4800, 9600};

}  // namespace

// One box goes through four modes in a row. Film mode gets 1200 to 9600 back right after
// multi-crop had dropped them, so each menu is filtered from the stored list and not from the
// previous menu.
TEST(ResolutionMenus, AllListIsFilteredPerSource) {
  struct Case {
    const char* name;
    bool ver12;
    std::vector<int> all;
    std::vector<int> platen, multiCrop, film, feeder;
  };
  // Platen stops at 1200, multi-crop and feeder at 600. With the ver12 flag on, 100 and 200 drop
  // out of these three menus, and film starts at 300; with it off, film takes the whole list.
  const std::vector<Case> cases = {
      {"unrestricted", false, kAllResolutions, {75, 150, 300, 600, 1200}, {75, 150, 300, 600}, kAllResolutions,
       {75, 150, 300, 600}},
      {"fixed ladder", true, {75, 100, 150, 200, 300, 600, 1200, 2400, 4800, 9600}, {75, 150, 300, 600, 1200},
       {75, 150, 300, 600}, {300, 600, 1200, 2400, 4800, 9600}, {75, 150, 300, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quirel_CTRLS_ResolutionComboBox box;
    box.setUnitString("dpi");
    // Set before the menus are built, since the flag changes which numbers the filters let
    // through.
    box.setVerion12MFP(c.ver12);
    box.setAllMenuNumList(c.all);
    box.setPlatenModeMenu();
    EXPECT_EQ(menuNumbers(box), c.platen);
    EXPECT_TRUE(box.isPlatenModeMenu());
    box.setMultiCropMenu();
    EXPECT_EQ(menuNumbers(box), c.multiCrop);
    EXPECT_TRUE(box.isMultiCropMenu());
    EXPECT_FALSE(box.isPlatenModeMenu());
    box.setFilmModeMenu();
    EXPECT_EQ(menuNumbers(box), c.film);
    EXPECT_TRUE(box.isFilmModeMenu());
    box.setADFModeMenu();
    EXPECT_EQ(menuNumbers(box), c.feeder);
    EXPECT_TRUE(box.isADFModeMenu());
    // The modes exclude one another: entering feeder mode clears the other three answers.
    EXPECT_FALSE(box.isFilmModeMenu() || box.isMultiCropMenu() || box.isPlatenModeMenu());
  }
}

// A source's own list is taken as given, and the all list is the fallback when a source has none.
// The platen list also stands in for multi-crop, where the filter still applies.
TEST(ResolutionMenus, DedicatedListsAreUsedUnfilteredAndTitlesNeverReadNull) {
  Quirel_CTRLS_ResolutionComboBox box;
  box.setAllMenuNumList(kAllResolutions);
  box.setPlatenMenuNumList({75, 2400, 4800});
  box.setFilmMenuNumList({});  // empty: stays unset
  box.setPlatenModeMenu();
  EXPECT_EQ(menuNumbers(box), (std::vector<int>{75, 2400, 4800})) << "above the platen maximum, kept";
  // Without a unit the titles carry an empty one.
  EXPECT_EQ(box.getPopupBT()->itemTitleAtIndex(0), "75 ");
  box.setMultiCropMenu();
  // Multi-crop has no list of its own here, so it starts from 75, 2400, 4800, and its limit of 600
  // leaves 75. Starting from the all list would have given 75, 150, 300, 600.
  EXPECT_EQ(menuNumbers(box), (std::vector<int>{75})) << "the platen list comes before the all list";
  box.setFilmModeMenu();
  EXPECT_EQ(menuNumbers(box), kAllResolutions) << "an empty film list leaves the all list in use";
  // Null is tried both before and after a real unit is set. Neither call may disturb the titles,
  // and the unit that stays in force is "dpi".
  box.setUnitString(nullptr);
  box.setUnitString("dpi");
  box.setUnitString(nullptr);
  // The menu is built again so that its titles pick up the new unit.
  box.setPlatenModeMenu();
  EXPECT_EQ(box.getPopupBT()->itemTitleAtIndex(0), "75 dpi");
  // Catches a missing unit that was formatted into the title as text.
  for (const std::string& title : box.getPopupBT()->itemTitles()) EXPECT_EQ(title.find("null"), std::string::npos);

  Quirel_CTRLS_ResolutionComboBox empty;
  // With no list stored, the mode is still entered and the menu is simply empty.
  empty.setADFModeMenu();
  EXPECT_EQ(empty.getPopupBT()->numberOfItems(), 0);
  EXPECT_TRUE(empty.isADFModeMenu());
}

// The drop-down opens on the value the field shows, whichever way the field got it: set by the
// owner before or after the menu was built; a value with no item lights none.
TEST(ResolutionMenus, TheItemLitIsTheFieldsValue) {
  struct Case {
    const char* what;
    bool valueFirst;
    int value;
    int lit;  // index, -1 for none
  };
  // The platen menu is 75, 150, 300, 600, 1200, so 300 sits at index 2 and 600 at index 3. 333 has
  // no item, and the selection must be cleared rather than left on a neighbour.
  for (Case c : {Case{"set after the menu", false, 300, 2}, Case{"set before the menu", true, 600, 3},
                 Case{"a value with no item", false, 333, -1}}) {
    SCOPED_TRACE(c.what);
    Quirel_CTRLS_ResolutionComboBox box;
    box.setAllMenuNumList(kAllResolutions);
    // Here no menu exists yet when the value arrives, so building the menu has to look up the
    // field's value itself.
    if (c.valueFirst) box.setIntValue(c.value);
    box.setPlatenModeMenu();
    if (!c.valueFirst) box.setIntValue(c.value);
    EXPECT_EQ(box.getPopupBT()->indexOfSelectedItem(), c.lit);
  }
  Quirel_CTRLS_ResolutionComboBox box;
  box.setAllMenuNumList(kAllResolutions);
  box.setPlatenModeMenu();
  // Text takes the same path as a number: "1200" selects the matching item, and the represented
  // number is then read from that selection.
  box.setStringValue("1200");
  EXPECT_EQ(box.getRepresentedNumber(), 1200);
}

// The combo box is a number field plus an arrow-only popup, and each part reports under its own
// name with itself as sender. That lets an observer tell a menu choice from a typed value.
TEST(ResolutionMenus, FieldAndArrowPostTheirOwnNames) {
  PostRecorder rec({"AdvResolusionPopupPost", "AdvResolusionChangePost"});
  Quirel_CTRLS_ResolutionComboBox box;
  box.setAllMenuNumList({300, 600});
  box.setPlatenModeMenu();
  EXPECT_TRUE(box.getPopupBT()->isArrowOnly());
  // Index 1 is the 600 item of the two-item menu.
  kit::Menu::onNextPopUp([](kit::Menu&) { return 1; });
  box.getPopupBT()->performClick();
  box.setStringValue("600");
  // Null keeps the 600 set on the line above.
  box.setStringValue(nullptr);
  EXPECT_EQ(box.getIntValue(), 600);
  box.getNumberTxtF()->sendAction();
  // The spelling "Resolusion" is part of the notification names, so observers must use it as it
  // stands. The two setStringValue calls add no entry: setting the field from code does not
  // report.
  EXPECT_EQ(rec.posts, (std::vector<std::string>{"AdvResolusionPopupPost", "AdvResolusionChangePost"}));
  EXPECT_EQ(rec.senders, (std::vector<const void*>{box.getPopupBT(), box.getNumberTxtF()}));
  box.setEnabled(false);
  EXPECT_FALSE(box.getNumberTxtF()->isEnabled());
  EXPECT_FALSE(box.getPopupBT()->isEnabled());
}

// The third argument files each size under feeder or platen. setADFMenu(true) asks for both-side
// scanning and keeps just 10 and 17 of the five feeder sizes; false shows them all.
TEST(VariantMenus, FeederBothSidesKeepsOnlyTheTwoSidedSizes) {
  Quirel_CTRLS_PaperSizePopup paper;
  for (int n : {10, 13, 16, 17, 20}) paper.addPopupItemWithTitle("ADF " + std::to_string(n), n, true);
  for (int n : {1, 2, 3}) paper.addPopupItemWithTitle("Platen " + std::to_string(n), n, false);
  paper.setADFMenu(true);
  EXPECT_EQ(menuNumbers(paper), (std::vector<int>{10, 17}));
  EXPECT_TRUE(paper.isADFMenu());
  EXPECT_TRUE(paper.isBothSideADFMenu());
  paper.setADFMenu(false);
  // The full feeder list returns after the two-sided one, so filtering affects the shown menu and
  // leaves the stored items alone.
  EXPECT_EQ(menuNumbers(paper), (std::vector<int>{10, 13, 16, 17, 20}));
  // Index 1 held 17 a moment ago and now holds 13, so titles are rebuilt together with the
  // numbers.
  EXPECT_EQ(paper.getPopupBT()->itemTitleAtIndex(1), "ADF 13");
  paper.setPlatenMenu();
  EXPECT_EQ(menuNumbers(paper), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(paper.isADFMenu() || paper.isBothSideADFMenu());
}

// The flag passed to the menu setters says whether the deep modes are offered. Without it, modes 2
// and 4 are left out of both lists: platen 0 to 5 becomes 0, 1, 3, 5, and film 2, 3, 4 becomes 3.
TEST(VariantMenus, DeepColourModesFollowTheBitDepth) {
  Quirel_CTRLS_ColorModePopup mode;
  for (int n : {0, 1, 2, 3, 4, 5}) mode.addPopupItemWithTitle("Mode " + std::to_string(n), n, false);
  for (int n : {2, 3, 4}) mode.addPopupItemWithTitle("Film " + std::to_string(n), n, true);
  EXPECT_TRUE(mode.isBitEnabledMenu()) << "starts enabled";
  mode.setPlatenModeMenu(false);
  EXPECT_EQ(menuNumbers(mode), (std::vector<int>{0, 1, 3, 5}));
  EXPECT_FALSE(mode.isBitEnabledMenu());
  // Modes 2 and 4 come back in their original places, so the items must stay stored while they are
  // not shown.
  mode.setPlatenModeMenu(true);
  EXPECT_EQ(menuNumbers(mode), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  mode.setFilmModeMenu(false);
  EXPECT_EQ(menuNumbers(mode), (std::vector<int>{3}));
  EXPECT_TRUE(mode.isFilmModeMenu());
}

// Presses each control once, in the order of the names given to the recorder, and expects matching
// names and senders. Fields are triggered with sendAction, which runs their action without any
// typing.
TEST(AdvancedControls, EachPostsItsFixedNameWithItsControl) {
  PostRecorder rec({"AdvFavoriteChangePost", "AdvPaperSizeChangePost", "AdvFilmSizeChangePost",
                    "AdvOrientationButtonPost", "AdvColorModeChangePost", "AdvInputWidthChangePost",
                    "AdvOutputHeightChangePost", "AdvDirectionChangePost"});
  Quirel_CTRLS_FavoritePopup fav;
  Quirel_CTRLS_PaperSizePopup paper;
  Quirel_CTRLS_FilmSizePopup film;
  Quirel_CTRLS_OrientationButton orientation;
  Quirel_CTRLS_ColorModePopup colour;
  Quirel_CTRLS_InputSizeWidthTextF width;
  Quirel_CTRLS_OutputSizeHeightTextF height;
  Quirel_CTRLS_ADVDirectionButton direction;
  // The base's own notification name is not used by these.
  fav.setPupupBTActionPostNtf("BasePost");
  std::vector<const void*> expected;
  // The colour mode popup is left out of this loop because the orientation button is pressed
  // before it, and the expected lists follow press order.
  for (Quirel_CTRLS_PopupButton* p : std::vector<Quirel_CTRLS_PopupButton*>{&fav, &paper, &film}) {
    p->addPopupItem("A");
    kit::Menu::onNextPopUp([](kit::Menu&) { return 0; });
    p->getPopupBT()->performClick();
    expected.push_back(p->getPopupBT());
  }
  orientation.getPushBT()->performClick();
  expected.push_back(orientation.getPushBT());
  colour.addPopupItem("A");
  kit::Menu::onNextPopUp([](kit::Menu&) { return 0; });
  colour.getPopupBT()->performClick();
  expected.push_back(colour.getPopupBT());
  width.getNumberTxtF()->sendAction();
  expected.push_back(width.getNumberTxtF());
  height.getNumberTxtF()->sendAction();
  expected.push_back(height.getNumberTxtF());
  direction.getIconBT()->performClick();
  expected.push_back(direction.getIconBT());
  EXPECT_EQ(rec.posts, (std::vector<std::string>{"AdvFavoriteChangePost", "AdvPaperSizeChangePost",
                                                  "AdvFilmSizeChangePost", "AdvOrientationButtonPost",
                                                  "AdvColorModeChangePost", "AdvInputWidthChangePost",
                                                  "AdvOutputHeightChangePost", "AdvDirectionChangePost"}));
  EXPECT_EQ(rec.senders, expected);
  // Leaving the field counts as a change too, so a value typed without pressing Return is still
  // reported.
  EXPECT_TRUE(width.getNumberTxtF()->sendsActionOnEndEditing());
}

// Both titles are kept side by side, with the one set last on show, and changeCropTitle swaps
// between them. The orientation button likewise holds two pictures and changeImage(true) turns to
// the second.
TEST(AdvancedControls, FilmTitlesAndOrientationPictures) {
  Quirel_CTRLS_FilmSizePopup film;
  film.setTitleTxtTitleForCrop("Scan Size :");
  film.setTitleTxtTitleForFrame("Film Size :");
  EXPECT_EQ(film.getTitleTxt()->stringValue(), "Film Size :");
  film.changeCropTitle(true);
  EXPECT_EQ(film.getTitleTxt()->stringValue(), "Scan Size :");
  film.changeCropTitle(false);
  EXPECT_EQ(film.getTitleTxt()->stringValue(), "Film Size :");

  Quirel_CTRLS_OrientationButton orientation;
  orientation.setImage("FEEDER_UPPER.tiff", "FEEDER_LEFT.tiff", kBundle);
  kit::Image top = kit::Image::named("FEEDER_UPPER", kBundle);
  // The expected picture is loaded under a different name from the FEEDER_LEFT.tiff given to the
  // button, so the check at pixel 3, 16 relies on both names giving the same colour there.
  kit::Image left = kit::Image::named("AdfFromLeft", kBundle);
  ASSERT_TRUE(top.isValid());
  // The first picture is on show as soon as setImage returns, before any changeImage call.
  EXPECT_EQ(orientation.getImageView()->image().colorAtPixel(20, 1), top.colorAtPixel(20, 1));
  orientation.changeImage(true);
  EXPECT_EQ(orientation.getImageView()->image().colorAtPixel(3, 16), left.colorAtPixel(3, 16));
  orientation.setHidden(true);
  EXPECT_TRUE(orientation.getImageView()->isHidden());
  EXPECT_TRUE(orientation.isHidden());
}

// Disabling overwrites the text colour and the control does not remember the old one. Enabling
// therefore leaves the disabled colour in place until setTxtFValue is given a colour.
TEST(AdvancedControls, DataSizeKeepsTheDisabledColourUntilTheOwnerGivesOne) {
  Quirel_CTRLS_DateSizeTextF size;
  size.setTxtFValue("12.5 MB", kit::Color::red());
  // The two arguments are independent: a null text keeps the text and an absent colour keeps the
  // colour, so this call changes nothing.
  size.setTxtFValue(nullptr, std::nullopt);
  EXPECT_EQ(size.getTxtF()->stringValue(), "12.5 MB");
  EXPECT_EQ(size.getTxtF()->textColor(), kit::Color::red());
  size.setEnabled(false);
  EXPECT_EQ(size.getTxtF()->textColor(), kit::Color::disabledControlText());
  size.setEnabled(true);
  EXPECT_EQ(size.getTxtF()->textColor(), kit::Color::disabledControlText());
  // New text alone does not repair the colour, even though the control is enabled again.
  size.setTxtFValue("13 MB", std::nullopt);
  EXPECT_EQ(size.getTxtF()->textColor(), kit::Color::disabledControlText());
  size.setTxtFValue(nullptr, kit::Color::controlText());
  EXPECT_EQ(size.getTxtF()->textColor(), kit::Color::controlText());
  EXPECT_EQ(size.getTxtF()->stringValue(), "13 MB");
}

namespace {

// A stepper in a key window, pressed on its upper or lower arrow with real mouse events.
struct StepperPress {
  // Window and stepper are borrowed, so both must outlive this helper.
  TestWindow& w;
  kit::View* stepper;
  void press(bool up, int times) {
    fnd::Rect f = stepper->frame();
    // The point lies 4 units inside the upper or lower edge: for the 10, 10, 19, 27 frame used
    // below that is y 33 or 14. It is computed in the superview's coordinates, so the stepper
    // should sit directly in the window's content view, as both tests arrange.
    fnd::Point at{f.midX(), up ? f.maxY() - 4 : f.minY() + 4};
    for (int i = 0; i < times; ++i) w.click(at);
  }
};

}  // namespace

// The range runs from 25 to 19200 until setMaxValue changes the top. Each run starts one step from
// an end and presses more often than needed, so a stepper that wrapped would land at the opposite
// end.
TEST(AdvancedSteppers, MagnificationStopsAtItsEndsWithoutWrapping) {
  TestWindow w;
  Quirel_CTRLS_Magnification mag;
  w.window().contentView()->addSubview(mag.getStepper());
  w.window().contentView()->addSubview(mag.getNumberTxtF());
  mag.setStepperRect(10, 10, 19, 27);
  // Repeating is turned off so that a click gives one step and the post count below stays exact.
  mag.getStepper()->setAutorepeat(false);
  PostRecorder rec({"AdvMagnificationStepperPost", "AdvMagnificationChangePost"});
  StepperPress p{w, mag.getStepper()};
  mag.setIntValue(26);
  p.press(false, 3);
  EXPECT_EQ(mag.getIntValue(), 25);
  EXPECT_EQ(mag.getStringValue(), "25");
  mag.setIntValue(19199);
  p.press(true, 3);
  EXPECT_EQ(mag.getIntValue(), 19200) << "no wrap to the minimum";
  // The new maximum applies to later presses: from 399 the first gives 400 and the second stays
  // there.
  mag.setMaxValue(400);
  mag.setIntValue(399);
  p.press(true, 2);
  EXPECT_EQ(mag.getIntValue(), 400);
  // Three presses down, three up and two more up make eight. Presses that could not move the value
  // still report, while the setIntValue calls in between add nothing.
  EXPECT_EQ(rec.posts.size(), 8u);
  // The sender is the stepper itself here, whereas the exposure field's stepper posts from its
  // cell.
  EXPECT_EQ(rec.senders.front(), mag.getStepper());
  mag.setStringValue(nullptr);
  EXPECT_EQ(mag.getIntValue(), 400);
  // A value set from code also moves the stepper, so the next press would start from 150.
  mag.setDoubleValue(150);
  EXPECT_EQ(mag.getStepper()->intValue(), 150);
  mag.getStepper()->removeFromSuperview();
  mag.getNumberTxtF()->removeFromSuperview();
}

// A field, a stepper and a slider share one level between -127 and 127. Whichever part the user
// moves, the other two must be brought in line before the notification goes out, since an observer
// may read any of them.
TEST(AdvancedSteppers, LevelStepperAndSliderStopAtTheirEndsAndPostOnceAgreed) {
  TestWindow w;
  Quirel_CTRLS_TextFAndStepper level(kBundle);
  // Called before any control is pressed, as the presses below depend on the controls' actions.
  level.setAction();
  kit::View* content = w.window().contentView();
  content->addSubview(level.getStepper());
  content->addSubview(level.getSlider());
  content->addSubview(level.getNumberTxtF());
  level.setStepperRect(10, 10, 19, 27);
  level.setSliderRect(40, 10, 255, 24);
  level.getStepper()->setAutorepeat(false);
  EXPECT_TRUE(level.getSliderCell()->knobImage().isValid()) << "knob from the bundle";

  // Every post is checked at the moment it is made: the three must agree by then.
  std::vector<std::string> seen;
  // Captures by reference, so the list and the level have to live as long as the observers. Both
  // are declared before the tokens and are therefore destroyed after them.
  auto agree = [&](const fnd::Notification& n) {
    seen.push_back(n.name);
    EXPECT_EQ(level.getIntValue(), level.getStepper()->intValue()) << n.name;
    EXPECT_EQ(level.getIntValue(), level.getSlider()->intValue()) << n.name;
  };
  // Each observer is tied to one sender, so a post made by the wrong control would not be counted.
  auto t1 = fnd::NotificationCenter::defaultCenter().observe("StepperPost", level.getStepper(), agree);
  auto t2 = fnd::NotificationCenter::defaultCenter().observe("SliderPost", level.getSlider(), agree);

  StepperPress p{w, level.getStepper()};
  // Text moves the stepper along with the field, so the first press goes from 126 to 127 and the
  // other two stay at the end.
  level.setStringValue("126");
  EXPECT_EQ(level.getStepper()->intValue(), 126);
  p.press(true, 3);
  EXPECT_EQ(level.getIntValue(), 127);
  EXPECT_EQ(level.getSlider()->intValue(), 127);
  level.setStringValue("-126");
  p.press(false, 3);
  EXPECT_EQ(level.getIntValue(), -127);
  // Six presses, six posts, with both names counted in the same list. The slider following the
  // stepper therefore adds no post of its own.
  EXPECT_EQ(seen.size(), 6u);
  // A click at the slider's far left end moves it to the minimum once.
  level.getSlider()->setIntValue(0);
  seen.clear();
  // The slider starts at x 40 and spans y 10 to 34, so this is one unit inside its left end at
  // mid-height.
  w.click({41, 22});
  EXPECT_EQ(seen, (std::vector<std::string>{"SliderPost"}));
  EXPECT_EQ(level.getSlider()->intValue(), -127);

  // Programmatic setters: nil changes nothing; an int moves the field only.
  level.setStringValue(nullptr);
  EXPECT_EQ(level.getIntValue(), -127);
  // Unlike setStringValue, this leaves stepper and slider at -127 while the field shows 40. A
  // caller who needs all three to agree should set the text.
  level.setIntValue(40);
  EXPECT_EQ(level.getStringValue(), "40");
  EXPECT_EQ(level.getStepper()->intValue(), -127);
  EXPECT_EQ(level.getSlider()->intValue(), -127);
  level.setEnabled(false);
  EXPECT_FALSE(level.getNumberTxtF()->isEnabled() || level.getStepper()->isEnabled() || level.getSlider()->isEnabled());
  // The views leave the window before the wrapper goes out of scope, which happens ahead of the
  // window's own end.
  for (kit::View* v : std::vector<kit::View*>{level.getStepper(), level.getSlider(), level.getNumberTxtF()})
    v->removeFromSuperview();
}

// The lock turns its picture to the state the click left and then reports; the advanced
// thumbnail buttons report under the advanced names, never the basic ones.
TEST(AdvancedControls, RatioLockAndThumbnailStepsReportUnderTheirOwnNames) {
  // The basic names are listened for as well, so a post under one of them would appear in the list
  // and fail the comparison.
  PostRecorder rec({"AdvFixesRatioChangePost", "AdvNextThumbnailPost", "AdvBackThumbnailPost", "NextThumbnailPost",
                    "BackThumbnailPost"});
  Quirel_CTRLS_FixesRatioButton lock;
  lock.setIconBTOnImage("BT_LOCK_ON_S", "BT_LOCK_ON_N", "BT_LOCK_ON_G", kBundle);
  lock.setIconBTOffImage("BT_LOCK_OFF_S", "BT_LOCK_OFF_N", "BT_LOCK_OFF_G", kBundle);
  // Of the three pictures given for each state, the one ending in _N is the one expected on the
  // button between clicks.
  const kit::Image on = kit::Image::named("BT_LOCK_ON_N", kBundle), off = kit::Image::named("BT_LOCK_OFF_N", kBundle);
  ASSERT_TRUE(on.isValid() && off.isValid());
  // A pixel where the two pictures differ.
  int x = -1, y = -1;
  // Scans row by row for the first pixel that differs. Setting x ends both loops, as each tests x
  // < 0; if the pictures match throughout, x stays -1 and the assert below stops the test.
  for (int j = 0; j < int(on.size().height) && x < 0; ++j)
    for (int i = 0; i < int(on.size().width) && x < 0; ++i)
      if (on.colorAtPixel(i, j) != off.colorAtPixel(i, j)) x = i, y = j;
  ASSERT_GE(x, 0) << "the locked and unlocked pictures look the same";
  // The lock starts off, so the first click must lock it and the second unlock it, with the
  // picture changing both times.
  lock.getIconOnOffBT()->performClick();
  EXPECT_TRUE(lock.isOnState());
  EXPECT_EQ(lock.getIconOnOffBT()->image().colorAtPixel(x, y), on.colorAtPixel(x, y));
  lock.getIconOnOffBT()->performClick();
  EXPECT_FALSE(lock.isOnState());
  EXPECT_EQ(lock.getIconOnOffBT()->image().colorAtPixel(x, y), off.colorAtPixel(x, y));

  Quirel_CTRLS_ADVNextThumbnailButton steps;
  steps.getNextBT()->performClick();
  steps.getBackBT()->performClick();
  // Locking and unlocking post the same name, so an observer has to ask isOnState which one
  // happened.
  EXPECT_EQ(rec.posts, (std::vector<std::string>{"AdvFixesRatioChangePost", "AdvFixesRatioChangePost",
                                                  "AdvNextThumbnailPost", "AdvBackThumbnailPost"}));
  EXPECT_EQ(rec.senders, (std::vector<const void*>{lock.getIconOnOffBT(), lock.getIconOnOffBT(), steps.getNextBT(),
                                                    steps.getBackBT()}));
}
