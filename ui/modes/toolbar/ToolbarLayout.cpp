/*
 * Decides which toolbar buttons, push buttons and separators are visible for a UI mode, scanner
 * generation and scan mode, and where each one sits. setHiddenToolbar picks one layout method,
 * which opens a HidePass, puts its elements down for hiding and then places and shows the ones it
 * wants. Hiding happens only when the pass ends, so an element wanted again never has to disappear
 * in between. Positions come from a running x, so leaving out an element closes the gap. The
 * separators are shared by the layouts, and each layout therefore starts by putting all of them
 * down for hiding.
 */
#include <utility>

#include "ui/controls/CTRLS_Separator.h"
#include "ui/controls/CTRLS_TOOLAllCropPushButton.h"
#include "ui/controls/CTRLS_TOOLAllFramePushButton.h"
#include "ui/controls/CTRLS_TOOLButton.h"
#include "ui/controls/CTRLS_TOOLMultiCropButton.h"
#include "ui/controls/CTRLS_TOOLThumbnailButton.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/ToolView.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/toolbar/Toolbar.h"

namespace {

// One left-to-right run: each present element is shown at x, then x grows by its advance;
// an absent element takes no room. `shown` shows an element (Quirel_Toolbar::show).
template <class Show>
struct TbLayoutRun {
  Show shown;
  double x = 5;
  // tbRun fills these by position, so their order here and in its braces must match; two swapped
  // doubles would still compile.
  double y, size, buttonAdvance, sepHeight, sepAdvance;
  template <class Button>
  void button(const std::shared_ptr<Button>& b) {
    if (!b) return;
    b->setToolBTRect(fnd::Rect(x, y, size, size));
    shown(b);
    // The advance includes the gap: a size of 40 with an advance of 42 leaves 2 between buttons,
    // and equal values make them touch.
    x += buttonAdvance;
  }
  void separator(const std::shared_ptr<Quirel_CTRLS_Separator>& s) {
    if (!s) return;
    // The width is fixed at 5, so an advance of 7 leaves 2 before the next element and an advance
    // of 5 leaves none.
    s->setRect(x, y, 5, sepHeight);
    shown(s);
    x += sepAdvance;
  }
};

template <class Show>
TbLayoutRun<Show> tbRun(Show shown, double y, double size, double buttonAdvance, double sepHeight, double sepAdvance) {
  return TbLayoutRun<Show>{std::move(shown), 5, y, size, buttonAdvance, sepHeight, sepAdvance};
}

}  // namespace

// The length of one layout: what it hid and did not show again is hidden as it ends.
class Quirel_Toolbar::HidePass {
 public:
  explicit HidePass(Quirel_Toolbar& bar) : bar_(bar) {}
  // A copy would run the pending hides when it ended, possibly before the layout had shown its
  // elements.
  HidePass(const HidePass&) = delete;
  HidePass& operator=(const HidePass&) = delete;
  ~HidePass() {
    // The list is moved out before the calls run, so the toolbar's own list is already empty for
    // the next layout and nothing a call does to it can disturb this loop.
    for (const auto& entry : std::exchange(bar_.mHideAtLayoutEnd, {})) entry.second();
  }

 private:
  Quirel_Toolbar& bar_;
};


// Call this while a HidePass is open, since the pass's end is what carries out the hiding. The two
// thumbnail buttons stand apart because a braced list needs elements of one type.
void Quirel_Toolbar::hideBasicSet() {
  for (const ToolButton& b : {mAutoCropTBtnS, mDeleteCropTBtnS, mSelectAllCropTBtnS, mMirrorTBtnS, mLeftTBtnS, mRightTBtnS,
                              mCheckOnAllFrameTBtnS, mCheckOffAllFrameTBtnS, mSelectAllFrameTBtnS, mInfoTBtnS, mHelpTBtnS}) {
    hideLater(b);
  }
  hideLater(mPlatenThumbnailTBtnS);
  hideLater(mFilmThumbnailTBtnS);
}

void Quirel_Toolbar::hideAdvancedTools() {
  for (const ToolButton& b : {mShowAllCropTBtn, mClearPrevTBtn, mCropTBtn, mHandTBtn, mZoomTBtn, mMirrorTBtn, mLeftTBtn,
                              mRightTBtn, mCheckOnAllFrameTBtn, mCheckOffAllFrameTBtn, mInfoTBtn, mHelpTBtn, mAutoCropTBtn,
                              mDeleteCropTBtn, mSelectAllCropTBtn, mSelectAllFrameTBtn}) {
    hideLater(b);
  }
  hideLater(mPlatenThumbnailTBtn);
  hideLater(mFilmThumbnailTBtn);
}

// Among the layouts here only setHiddenForAdvanced_V14 shows these again.
void Quirel_Toolbar::hideAdvancedPushButtons() {
  hideLater(mSelectAllCropPBtn);
  hideLater(mSelectAllFramePBtn);
  hideLater(mMultiCropPBtn);
}

// mVerticalSep1 is the long line between the two rows of setHiddenForAdvanced_V14, lying across
// the bar despite its name; the others stand between buttons.
void Quirel_Toolbar::hideSeparators() {
  for (const Separator& s : {mHorizontalSep1, mHorizontalSep2, mHorizontalSep3, mHorizontalSep4, mHorizontalSep5, mVerticalSep1}) {
    hideLater(s);
  }
}

// The y axis points up, so the origin moves by the height lost. A bar at y 100 and 60 high,
// brought to 55, goes to y 105 and its top stays at 160.
void Quirel_Toolbar::keepTopWithHeight(double height) {
  if (!mToolbarView) return;
  fnd::Rect r = mToolbarView->getToolViewRect();
  if (r.size.height != height) {
    r.origin.y += r.size.height - height;
    r.size.height = height;
  }
  mToolbarView->setToolViewRect(r);
}

void Quirel_Toolbar::setHiddenToolbar(int scanMode, int cropCount) {
  // Without scanner info the V14 layouts are used.
  const bool v15 = mScannerInfo && mScannerInfo->isVer1500Later();
  if (mUIMode == 0) {
    if (v15) {
      setHiddenForStandard_V15(scanMode);
    } else {
      setHiddenForStandard_V14(scanMode, cropCount);
    }
  } else if (mUIMode == 1) {
    if (v15) {
      setHiddenForAdvanced_V15(scanMode);
    } else {
      setHiddenForAdvanced_V14(scanMode, cropCount);
    }
  } else if (mUIMode == 2) {
    setHiddenForMultiScan();
  }
  // A bar that moved or shrank uncovers part of its superview, so the superview is what must be
  // redrawn. This also runs for a UI mode that matched no layout.
  if (mToolbarView && mToolbarView->getToolView()->superview()) mToolbarView->getToolView()->superview()->setNeedsDisplay(true);
}

void Quirel_Toolbar::setHiddenForStandard_V14(int s, int cropCount) {
  // The pass needs a name and the first place: an unnamed one would end on this line, while this
  // one ends after every show below.
  HidePass pass(*this);
  const auto shown = [this](const auto& element) { show(element); };
  hideBasicSet();
  hideSeparators();
  // With all buttons present, scan mode 0 gives x 5 and 47 for the first two, 89 for the
  // separator, then 96 and 138.
  auto run = tbRun(shown, 0, 40, 42, 40, 7);
  // Exactly one crop takes the check-all pair out unless the scanner info allows it; without
  // scanner info it is out too. A count of 0 keeps the pair.
  const bool oneFrameOut = cropCount == 1 && !(mScannerInfo && mScannerInfo->enabledAllFrameCheckIfOneFrame());
  switch (s) {
    case 0:
      run.button(mAutoCropTBtnS), run.button(mDeleteCropTBtnS), run.separator(mHorizontalSep1);
      run.button(mLeftTBtnS), run.button(mRightTBtnS), run.separator(mHorizontalSep2);
      run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    case 2:
      run.button(mFilmThumbnailTBtnS), run.separator(mHorizontalSep1), run.button(mDeleteCropTBtnS);
      run.separator(mHorizontalSep2), run.button(mMirrorTBtnS), run.button(mLeftTBtnS), run.button(mRightTBtnS);
      run.separator(mHorizontalSep3), run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    case 3:
      run.button(mFilmThumbnailTBtnS), run.separator(mHorizontalSep1), run.button(mMirrorTBtnS);
      run.button(mLeftTBtnS), run.button(mRightTBtnS), run.separator(mHorizontalSep2);
      // The commas make one statement, so the separator goes with the pair. With all elements
      // present Info stands at 278, or at 187 when they are left out.
      if (!oneFrameOut) run.button(mCheckOnAllFrameTBtnS), run.button(mCheckOffAllFrameTBtnS), run.separator(mHorizontalSep3);
      run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    case 4:
      run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    // Nothing is shown, so the whole set ends hidden; scan mode 1 comes here too.
    default:
      break;
  }
}

void Quirel_Toolbar::setHiddenForStandard_V15(int s) {
  HidePass pass(*this);
  const auto shown = [this](const auto& element) { show(element); };
  hideBasicSet();
  hideSeparators();
  auto run = tbRun(shown, 0, 40, 42, 40, 7);
  const bool platenThumb = mScannerInfo && mScannerInfo->platenThumbnail();
  switch (s) {
    case 0:
      // Without the thumbnail its separator stays hidden as well, and the left button moves from
      // 54 to 5.
      if (platenThumb) run.button(mPlatenThumbnailTBtnS), run.separator(mHorizontalSep1);
      run.button(mLeftTBtnS), run.button(mRightTBtnS), run.separator(mHorizontalSep2);
      run.button(mAutoCropTBtnS), run.button(mSelectAllCropTBtnS), run.button(mDeleteCropTBtnS);
      run.separator(mHorizontalSep3), run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    case 1:
      run.button(mPlatenThumbnailTBtnS), run.separator(mHorizontalSep1), run.button(mLeftTBtnS), run.button(mRightTBtnS);
      run.separator(mHorizontalSep2), run.button(mCheckOnAllFrameTBtnS), run.button(mCheckOffAllFrameTBtnS);
      run.button(mSelectAllFrameTBtnS), run.separator(mHorizontalSep3), run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    case 2:
      run.button(mFilmThumbnailTBtnS), run.separator(mHorizontalSep1), run.button(mMirrorTBtnS), run.button(mLeftTBtnS);
      run.button(mRightTBtnS), run.separator(mHorizontalSep2), run.button(mSelectAllCropTBtnS);
      run.button(mDeleteCropTBtnS), run.separator(mHorizontalSep3), run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    case 3:
      run.button(mFilmThumbnailTBtnS), run.separator(mHorizontalSep1), run.button(mMirrorTBtnS), run.button(mLeftTBtnS);
      run.button(mRightTBtnS), run.separator(mHorizontalSep2), run.button(mCheckOnAllFrameTBtnS);
      run.button(mCheckOffAllFrameTBtnS), run.button(mSelectAllFrameTBtnS), run.separator(mHorizontalSep3);
      run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    case 4:
      run.button(mInfoTBtnS), run.button(mHelpTBtnS);
      break;
    default:
      break;
  }
}

void Quirel_Toolbar::setHiddenForAdvanced_V14(int s, int cropCount) {
  HidePass pass(*this);
  const auto shown = [this](const auto& element) { show(element); };
  hideAdvancedTools();
  hideAdvancedPushButtons();
  hideSeparators();
  // Two rows are 55 high, the feeder's single row 25; the top edge stays where it is, so a
  // bar of any other height (the window makes it 60) is brought to the right one at once.
  keepTopWithHeight(s == 4 ? 25 : 55);
  // The top row starts at 30: 25 for the bottom row and 5 for the long separator, which with its
  // own 25 makes the height of 55.
  auto top = tbRun(shown, 30, 25, 27, 25, 7);
  auto bottom = tbRun(shown, 0, 25, 27, 25, 7);
  const bool oneFrameOut = cropCount == 1 && !(mScannerInfo && mScannerInfo->enabledAllFrameCheckIfOneFrame());
  // Only y is set here; the width comes from setToolViewWidth.
  auto longSeparator = [this] {
    if (mVerticalSep1) {
      mVerticalSep1->setOriginY(25);
      show(mVerticalSep1);
    }
  };
  switch (s) {
    case 0:
      top.button(mClearPrevTBtn), top.separator(mHorizontalSep1), top.button(mCropTBtn), top.button(mHandTBtn);
      top.button(mZoomTBtn), top.separator(mHorizontalSep2), top.button(mLeftTBtn), top.button(mRightTBtn);
      top.separator(mHorizontalSep3), top.button(mInfoTBtn), top.button(mHelpTBtn);
      longSeparator();
      bottom.button(mAutoCropTBtn), bottom.button(mDeleteCropTBtn);
      if (mSelectAllCropPBtn) {
        // 59 is where the bottom run stands after two buttons, 5 + 27 + 27. It is a fixed number,
        // so a change to the buttons before it or to their advance must be made here too.
        mSelectAllCropPBtn->setPushBTOriginX(59);
        show(mSelectAllCropPBtn);
      }
      if (mMultiCropPBtn) {
        // Follows the select-all button's present width: at a width of 80 this one starts at 139,
        // and without that button it takes the place at 59.
        mMultiCropPBtn->setPushBTOriginX(59 + (mSelectAllCropPBtn ? mSelectAllCropPBtn->getPushBTRect().size.width : 0));
        show(mMultiCropPBtn);
      }
      break;
    case 2:
      top.button(mFilmThumbnailTBtn), top.button(mClearPrevTBtn), top.separator(mHorizontalSep1), top.button(mCropTBtn);
      top.button(mHandTBtn), top.button(mZoomTBtn), top.separator(mHorizontalSep2), top.button(mMirrorTBtn);
      top.button(mLeftTBtn), top.button(mRightTBtn), top.separator(mHorizontalSep3), top.button(mInfoTBtn);
      top.button(mHelpTBtn);
      longSeparator();
      bottom.button(mDeleteCropTBtn), bottom.button(mShowAllCropTBtn);
      if (mSelectAllCropPBtn) {
        mSelectAllCropPBtn->setPushBTOriginX(59);
        show(mSelectAllCropPBtn);
      }
      break;
    case 3:
      top.button(mFilmThumbnailTBtn), top.button(mClearPrevTBtn), top.separator(mHorizontalSep1), top.button(mMirrorTBtn);
      top.button(mLeftTBtn), top.button(mRightTBtn), top.separator(mHorizontalSep2);
      if (!oneFrameOut) top.button(mCheckOnAllFrameTBtn), top.button(mCheckOffAllFrameTBtn), top.separator(mHorizontalSep3);
      top.button(mInfoTBtn), top.button(mHelpTBtn);
      longSeparator();
      if (mSelectAllFramePBtn) {
        // No button run precedes it in the bottom row, so it starts at the run's own left margin.
        mSelectAllFramePBtn->setPushBTOriginX(5);
        show(mSelectAllFramePBtn);
      }
      break;
    case 4:
      // The bar is only 25 high here, so the row at y 0 is used; the top row's y of 30 would lie
      // above it.
      bottom.button(mInfoTBtn), bottom.button(mHelpTBtn);
      break;
    default:
      break;
  }
}

void Quirel_Toolbar::setHiddenForAdvanced_V15(int s) {
  HidePass pass(*this);
  const auto shown = [this](const auto& element) { show(element); };
  hideAdvancedTools();
  hideSeparators();
  // One row for every scan mode, so the height does not depend on s.
  keepTopWithHeight(40);
  auto run = tbRun(shown, 0, 40, 40, 40, 5);
  const bool platenThumb = mScannerInfo && mScannerInfo->platenThumbnail();
  switch (s) {
    case 0:
      // With the thumbnail the clear button stands at 50, after 40 for the button and 5 for the
      // separator; without it, at 5.
      if (platenThumb) run.button(mPlatenThumbnailTBtn), run.separator(mHorizontalSep1);
      run.button(mClearPrevTBtn), run.separator(mHorizontalSep2), run.button(mCropTBtn), run.button(mHandTBtn);
      run.button(mZoomTBtn), run.separator(mHorizontalSep3), run.button(mLeftTBtn), run.button(mRightTBtn);
      run.separator(mHorizontalSep4), run.button(mAutoCropTBtn), run.button(mSelectAllCropTBtn);
      run.button(mDeleteCropTBtn), run.separator(mHorizontalSep5), run.button(mInfoTBtn), run.button(mHelpTBtn);
      break;
    case 1:
      run.button(mPlatenThumbnailTBtn), run.separator(mHorizontalSep1), run.button(mClearPrevTBtn);
      run.separator(mHorizontalSep2), run.button(mLeftTBtn), run.button(mRightTBtn), run.separator(mHorizontalSep3);
      run.button(mCheckOnAllFrameTBtn), run.button(mCheckOffAllFrameTBtn), run.button(mSelectAllFrameTBtn);
      run.separator(mHorizontalSep4), run.button(mInfoTBtn), run.button(mHelpTBtn);
      break;
    // The longest run: 13 buttons and 5 separators bring x to 5 + 520 + 25 = 550, which the bar's
    // width has to hold.
    case 2:
      run.button(mFilmThumbnailTBtn), run.separator(mHorizontalSep1), run.button(mClearPrevTBtn);
      run.separator(mHorizontalSep2), run.button(mCropTBtn), run.button(mHandTBtn), run.button(mZoomTBtn);
      run.separator(mHorizontalSep3), run.button(mMirrorTBtn), run.button(mLeftTBtn), run.button(mRightTBtn);
      run.separator(mHorizontalSep4), run.button(mShowAllCropTBtn), run.button(mSelectAllCropTBtn);
      run.button(mDeleteCropTBtn), run.separator(mHorizontalSep5), run.button(mInfoTBtn), run.button(mHelpTBtn);
      break;
    case 3:
      run.button(mFilmThumbnailTBtn), run.separator(mHorizontalSep1), run.button(mClearPrevTBtn);
      run.separator(mHorizontalSep2), run.button(mMirrorTBtn), run.button(mLeftTBtn), run.button(mRightTBtn);
      run.separator(mHorizontalSep3), run.button(mCheckOnAllFrameTBtn), run.button(mCheckOffAllFrameTBtn);
      run.button(mSelectAllFrameTBtn), run.separator(mHorizontalSep4), run.button(mInfoTBtn), run.button(mHelpTBtn);
      break;
    case 4:
      run.button(mInfoTBtn), run.button(mHelpTBtn);
      break;
    default:
      break;
  }
}

// Nothing is shown after the hiding, so both button sets, the push buttons and the separators all
// go as the pass ends. The bar keeps its height.
void Quirel_Toolbar::setHiddenForMultiScan() {
  HidePass pass(*this);
  hideBasicSet();
  hideAdvancedTools();
  hideAdvancedPushButtons();
  hideSeparators();
}

void Quirel_Toolbar::setToolViewWidth(double width) {
  if (mToolbarView) {
    fnd::Rect r = mToolbarView->getToolViewRect();
    r.size.width = width;
    mToolbarView->setToolViewRect(r);
  }
  // The long separator has to follow the bar's width here, because the layouts change only its y.
  // It is resized even when there is no toolbar view.
  if (mVerticalSep1) {
    fnd::Rect r = mVerticalSep1->getRect();
    r.size.width = width;
    mVerticalSep1->setRect(r);
  }
}
