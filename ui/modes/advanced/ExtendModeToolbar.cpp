// The advanced mode's buttons on the shared preview toolbar, in two generations of look, and
// its preview with the two thumbnail arrows. Each button posts its own notification, heard
// only from that button.

#include <algorithm>

#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_ADVNextThumbnailButton.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_TOOLAllCropPushButton.h"
#include "ui/controls/CTRLS_TOOLAllFramePushButton.h"
#include "ui/controls/CTRLS_TOOLButton.h"
#include "ui/controls/CTRLS_TOOLMultiCropButton.h"
#include "ui/controls/CTRLS_TOOLThumbnailButton.h"
#include "ui/controls/CTRLS_TOOLView.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/PreviewScrollView.h"
#include "ui/controls/PreviewShadowView.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/ToolButton.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/toolbar/Toolbar.h"

namespace {

// The bundle named with every picture of the tool buttons and of the two thumbnail arrows.
constexpr const char* kExtPictureBundle = "quirel_r14";
// Observed on each tool button next to its action post, and forwarded to
// ntf_enterTextFByOtherControls.
constexpr const char* kToolButtonDownPost = "TOOLBUTTON_DOWN";

using ExtToolSetter = void (Quirel_Toolbar::*)(Quirel_Toolbar::ToolButton, int);
using ExtToolSetterNoMode = void (Quirel_Toolbar::*)(Quirel_Toolbar::ToolButton);

// One row of the table: the action's post, the two looks' picture stems and the forwarder.
struct ExtToolRow {
  // Names the action's notification. extToolButton also compares it to find the one row that needs
  // a specially made button.
  const char* post;
  const char* olderStem;  // none: the row is of the newer look only
  const char* newerStem;
  Quirel_ExtendMode::Forwarder forwarder;
  // A row fills either this or setterNoMode. extToolButton calls the other one whenever this is
  // null, so a row with neither would call through a null member pointer.
  ExtToolSetter setter;          // with the mode argument
  ExtToolSetterNoMode setterNoMode;  // the advanced set only
  // When true, the action post is set up with a state of 0 instead of without a state argument.
  bool offState;                 // in both looks
  // createToolBarItem_V15 joins this with offState, and createToolBarItem_V14 ignores it. The zoom
  // row uses it: it has the state in the newer look only.
  bool offStateNewerOnly;
};

// The button's address is the sender key. All tool buttons share the TOOLBUTTON_DOWN name, so only
// this key tells the press of one from that of another.
const void* toolIdentity(const Quirel_ToolButton* button) { return static_cast<const void*>(button); }

}  // namespace

// A second call with the same toolbar does nothing, which keeps the buttons and their observers
// from being made twice. mToolbar has to be set before either builder runs, since both dereference
// it.
void Quirel_ExtendMode::createToolBarItem(Quirel_Toolbar* toolbar) {
  if (!toolbar || mToolbar == toolbar) return;
  mToolbar = toolbar;
  if (ver(&Quirel_UIScannerInfo::isVer1500Later))
    createToolBarItem_V15();
  else
    createToolBarItem_V14();
}

namespace {

// Rows 3 to 16 of the table; both looks share them, in this order.
std::vector<ExtToolRow> extCommonRows() {
  using M = Quirel_ExtendMode;
  using T = Quirel_Toolbar;
  // The order counts: both builders hand the buttons to the toolbar view in the order of these
  // rows. A row added here appears in both looks and therefore needs both picture stems.
  return {
      {"ToolShowAllCropButtonPost", "ToolShowAllCropS", "TB_CLOP_AUTO", &M::ntf_toolShowAllCropButtonClick, nullptr,
       &T::setShowAllCropButton, false, false},
      {"ToolClearPrevButtonPost", "ToolClearPrev", "TB_PRE_CLEAR", &M::ntf_toolClearPrevButtonClick, nullptr,
       &T::setClearPrevButton, false, false},
      {"ToolCropButtonPost", "ToolCreateCrop", "TB_CLOP_MANUAL", &M::ntf_toolCropButtonClick, nullptr,
       &T::setCropButton, true, false},
      {"ToolHandButtonPost", "ToolHand", "TB_GRAB", &M::ntf_toolHandButtonClick, nullptr, &T::setHandButton, true,
       false},
      {"ToolZoomButtonPost", "ToolZoom", "TB_HANDGRASS", &M::ntf_toolZoomButtonClick, nullptr, &T::setZoomButton,
       false, true},
      {"ToolMirrorButtonPost", "ToolMirror", "TB_INVERT", &M::ntf_toolMirrorButtonClick, &T::setMirrorButton, nullptr,
       false, false},
      {"ToolLeftRotateButtonPost", "ToolLeftRotate", "TB_TURN_LEFT", &M::ntf_toolLeftRotateButtonClick,
       &T::setLeftRotateButton, nullptr, false, false},
      {"ToolRightRotateButtonPost", "ToolRightRotate", "TB_TURN_RIGHT", &M::ntf_toolRightRotateButtonClick,
       &T::setRightRotateButton, nullptr, false, false},
      {"ToolAllCheckButtonPost", "ToolCheckOnS", "TB_SEL_ALL", &M::ntf_toolAllCheckButtonClick,
       &T::setAllCheckButton, nullptr, false, false},
      {"ToolAllCheckResetButtonPost", "ToolCheckOffS", "TB_SEL_ALLDEL", &M::ntf_toolAllCheckResetButtonClick,
       &T::setAllCheckResetButton, nullptr, false, false},
      {"ToolScanInfoButtonPost", "ToolScanInfo", "TB_INFO", &M::ntf_toolScanInfoButtonClick, &T::setScanInfoButton,
       nullptr, false, false},
      {"ToolHelpButtonPost", "ToolHelp", "TB_HELP", &M::ntf_toolHelpButtonClick, &T::setHelpButton, nullptr, false,
       false},
      {"ToolAutoCropButtonPost", "ToolAutoCrop", "TB_SEL_FIT", &M::ntf_toolAutoCropButtonClick, &T::setAutoCropButton,
       nullptr, false, false},
      {"ToolDeleteCropButtonPost", "ToolDeleteCrop", "TB_SEL_DEL", &M::ntf_toolDeleteCropButtonClick,
       &T::setDeleteCropButton, nullptr, false, false},
  };
}

// Picture file names for the three states of one button. The disabled name can be empty in the
// older look.
struct ExtPictures {
  std::string on, off, disable;
};

// Builds the names from a stem: TB_GRAB gives TB_GRAB_S.tiff for on, TB_GRAB_N.tiff for off and
// TB_GRAB_G.tiff for disabled. The newer look has all three, whatever withDisabled says.
ExtPictures extPictures(const char* stem, bool newer, bool withDisabled) {
  const std::string s = stem;
  if (newer) return {s + "_S.tiff", s + "_N.tiff", s + "_G.tiff"};
  // ToolHand gives ToolHand_on.icns and ToolHand_off.icns, and ToolHand_dis.icns only when
  // withDisabled is set.
  return {s + "_on.icns", s + "_off.icns", withDisabled ? s + "_dis.icns" : std::string()};
}

// The tool button of `row` in `frame` with its pictures, posting its notification (with no state
// when `offState`), handed to the toolbar.
std::shared_ptr<Quirel_CTRLS_TOOLButton> extToolButton(Quirel_Toolbar& tb, const ExtToolRow& row, bool offState,
                                                       const fnd::Rect& frame, const ExtPictures& p) {
  // The comparison goes through std::string so that the text is compared and not the addresses of
  // two literals.
  std::shared_ptr<Quirel_CTRLS_TOOLButton> b =
      row.post == std::string("ToolShowAllCropButtonPost") ? std::shared_ptr<Quirel_CTRLS_TOOLButton>(
                                                                 Quirel_CTRLS_TOOLButton::initWithShowAllCropBT())
                                                           : std::make_shared<Quirel_CTRLS_TOOLButton>();
  if (offState)
    b->setToolbarBTActionPostNtf(row.post, 0);
  else
    b->setToolbarBTActionPostNtf(row.post);
  b->setToolBTRect(frame);
  b->setToolBTImage(p.on, p.off, p.disable, kExtPictureBundle);
  // The toolbar receives the shared pointer through the member function named in the row, so a new
  // button needs a table row and no further branch here.
  if (row.setter)
    (tb.*row.setter)(b, 1);
  else
    (tb.*row.setterNoMode)(b);
  return b;
}

}  // namespace

// The steps both looks share: the thumbnail buttons first, then the common rows, then the
// look's own select buttons; the observers of every button bound to that button.
void Quirel_ExtendMode::createToolBarItem_V15() {
  // Relies on createToolBarItem having set mToolbar.
  Quirel_Toolbar& tb = *mToolbar;
  // Can be null. The buttons are then still made, handed to the toolbar and observed, but not
  // placed in a view.
  Quirel_CTRLS_TOOLView* view = tb.getToolbarView();
  const fnd::Rect frame(0, 0, 40, 40);
  // Two observers for each button, both keyed by its address: the action itself, and the press
  // that goes to ntf_enterTextFByOtherControls. The createToolBarItem_V14 builder repeats the
  // pair.
  auto observeTool = [this](const Quirel_ToolButton* button, Forwarder forwarder, const char* post) {
    registForwarder(toolIdentity(button), forwarder, post);
    registForwarder(toolIdentity(button), &Quirel_ExtendMode::ntf_enterTextFByOtherControls, kToolButtonDownPost);
  };
  // A thumbnail button carries two full picture sets, one for thumbnails on and one for off, each
  // with its own on, off and disabled picture.
  auto thumb = [&](const char* onStem, const char* offStem) {
    auto b = std::make_shared<Quirel_CTRLS_TOOLThumbnailButton>();
    b->setToolBTRect(frame);
    const ExtPictures on = extPictures(onStem, true, true), off = extPictures(offStem, true, true);
    b->setThumbnailOnImage(on.on, on.off, on.disable, kExtPictureBundle);
    b->setThumbnailOffImage(off.on, off.off, off.disable, kExtPictureBundle);
    return b;
  };
  // Stays null unless the scanner reports platen thumbnails; the observer step further down tests
  // for that again.
  std::shared_ptr<Quirel_CTRLS_TOOLThumbnailButton> platen;
  if (mScannerInfo && mScannerInfo->platenThumbnail()) {
    platen = thumb("TB_PLATEN", "TB_PHOTO");
    tb.setPlatenThumbnailButton(platen, 1);
    if (view) view->setItem(platen->getToolBT());
  }
  auto film = thumb("TB_MOUNT", "TB_FILM");
  tb.setFilmThumbnailButton(film, 1);
  if (view) view->setItem(film->getToolBT());

  // A copy of the shared rows, extended with the two select actions that the older look offers as
  // push buttons. These two rows have no older stem and so must stay out of extCommonRows.
  std::vector<ExtToolRow> rows = extCommonRows();
  rows.push_back({"ToolSelectAllCropButtonPost", nullptr, "TB_SELECT_CLOP", &Quirel_ExtendMode::ntf_toolSelectAllCropButtonClick,
                  &Quirel_Toolbar::setSelectAllCropButton, nullptr, false, false});
  rows.push_back({"ToolSelectAllFrameButtonPost", nullptr, "TB_SELECT_KOMA",
                  &Quirel_ExtendMode::ntf_toolSelectAllFrameButtonClick, &Quirel_Toolbar::setSelectAllFrameButton,
                  nullptr, false, false});
  std::shared_ptr<Quirel_CTRLS_TOOLButton> selectAllFrame;
  for (const ExtToolRow& row : rows) {
    const std::shared_ptr<Quirel_CTRLS_TOOLButton> b =
        extToolButton(tb, row, row.offState || row.offStateNewerOnly, frame, extPictures(row.newerStem, true, true));
    if (view) view->setItem(b->getToolBT());
    observeTool(b->getToolBT(), row.forwarder, row.post);
    // The row is recognised by its setter, not by its position, so that rows can be added or moved
    // without losing the button to be hidden at the end.
    if (row.setter == &Quirel_Toolbar::setSelectAllFrameButton) selectAllFrame = b;
  }
  if (platen) {
    platen->setThumbnailMode(false);
    observeTool(platen->getToolBT(), &Quirel_ExtendMode::ntf_toolPlatenThumbnailButtonClick,
                Quirel_CTRLS_TOOLThumbnailButton::kThumbnailPost);
  }
  film->setThumbnailMode(true);
  observeTool(film->getToolBT(), &Quirel_ExtendMode::ntf_toolFilmThumbnailButtonClick,
              Quirel_CTRLS_TOOLThumbnailButton::kThumbnailPost);
  // Starts hidden, like its push button counterpart in the older look.
  if (selectAllFrame) selectAllFrame->setHidden(true);
}

// Follows the same steps as createToolBarItem_V15 with smaller buttons, no platen thumbnail
// button, and three push buttons after the common rows.
void Quirel_ExtendMode::createToolBarItem_V14() {
  Quirel_Toolbar& tb = *mToolbar;
  Quirel_CTRLS_TOOLView* view = tb.getToolbarView();
  const fnd::Rect frame(0, 0, 25, 25);
  // Scanners before 1400 get empty names for the disabled pictures.
  const bool withDisabled = ver(&Quirel_UIScannerInfo::isVer1400Later);
  auto observeTool = [this](const Quirel_ToolButton* button, Forwarder forwarder, const char* post) {
    registForwarder(toolIdentity(button), forwarder, post);
    registForwarder(toolIdentity(button), &Quirel_ExtendMode::ntf_enterTextFByOtherControls, kToolButtonDownPost);
  };
  auto film = std::make_shared<Quirel_CTRLS_TOOLThumbnailButton>();
  film->setToolBTRect(frame);
  const ExtPictures on = extPictures("ToolThmbOn", false, withDisabled);
  const ExtPictures off = extPictures("ToolThmbOff", false, withDisabled);
  film->setThumbnailOnImage(on.on, on.off, on.disable, kExtPictureBundle);
  film->setThumbnailOffImage(off.on, off.off, off.disable, kExtPictureBundle);
  tb.setFilmThumbnailButton(film, 1);
  if (view) view->setItem(film->getToolBT());

  for (const ExtToolRow& row : extCommonRows()) {
    // Only offState is passed on, so the zoom button gets no state in this look.
    const std::shared_ptr<Quirel_CTRLS_TOOLButton> b =
        extToolButton(tb, row, row.offState, frame, extPictures(row.olderStem, false, withDisabled));
    if (view) view->setItem(b->getToolBT());
    observeTool(b->getToolBT(), row.forwarder, row.post);
  }

  // The three push buttons: 130 wide, or the title's natural width and 10 when that is wider.
  auto fitPush = [this](Quirel_CTRLS_PushButton& b, const std::string& title) {
    // Gives the button a rectangle first; its position and height are read back below and only the
    // width is replaced.
    b.setPushBTRect(60, -2, 130, 25);
    b.setPushBTTitle(title);
    const double natural = b.getPushBT()->font().widthOfString(title);
    const fnd::Rect r = b.getPushBTRect();
    // A title 129 wide gives a button of 130, and one 150 wide gives 160.
    b.setPushBTRect(r.origin.x, r.origin.y, natural < 130 ? 130 : natural + 10, r.size.height);
  };
  // The counterpart of observeTool for push buttons, whose press is posted under the name
  // BUTTON_DOWN.
  auto observePush = [this](const Quirel_NoFocusButton* button, Forwarder forwarder, const char* post) {
    registForwarder(static_cast<const void*>(button), forwarder, post);
    registForwarder(static_cast<const void*>(button), &Quirel_ExtendMode::ntf_enterTextFByOtherControls,
                    "BUTTON_DOWN");
  };
  auto allCrop = std::make_shared<Quirel_CTRLS_TOOLAllCropPushButton>();
  fitPush(*allCrop, uiText("IDMAC_TOOL_BTN_SELALLCROP"));
  tb.setSelectAllCropPushButton(allCrop);
  if (view) view->setItem(allCrop->getPushBT());
  auto allFrame = std::make_shared<Quirel_CTRLS_TOOLAllFramePushButton>();
  fitPush(*allFrame, uiText("IDMAC_TOOL_BTN_SELALLFRAME"));
  tb.setSelectAllFramePushButton(allFrame);
  if (view) view->setItem(allFrame->getPushBT());
  auto multi = std::make_shared<Quirel_CTRLS_TOOLMultiCropButton>();
  // The first title shows while multi-crop is on (it turns it off), the second while it is off.
  const std::string whileOn = uiText("IDS_AGLOCK_OFF");
  const std::string whileOff = uiText("IDMAC_TOOL_BTN_MULTICROP");
  multi->setPushBTTitle(whileOn.c_str(), whileOff.c_str());
  // The width is fitted to the title for the off state, the state set on the next line.
  fitPush(*multi, whileOff);
  multi->setState(false);
  tb.setMultiCropButton(multi);
  if (view) view->setItem(multi->getPushBT());

  film->setThumbnailMode(true);
  // Select-all-frames starts hidden, while select-all-crops stays in view.
  allFrame->setHidden(true);
  multi->setState(false);
  observeTool(film->getToolBT(), &Quirel_ExtendMode::ntf_toolFilmThumbnailButtonClick,
              Quirel_CTRLS_TOOLThumbnailButton::kThumbnailPost);
  // The push buttons end in the same forwarders as the two extra rows of the newer look, so both
  // looks run the same select actions.
  observePush(allCrop->getPushBT(), &Quirel_ExtendMode::ntf_toolSelectAllCropButtonClick,
              Quirel_CTRLS_TOOLAllCropPushButton::kSelectAllCropPost);
  observePush(allFrame->getPushBT(), &Quirel_ExtendMode::ntf_toolSelectAllFrameButtonClick,
              Quirel_CTRLS_TOOLAllFramePushButton::kSelectAllFramePost);
  observePush(multi->getPushBT(), &Quirel_ExtendMode::ntf_toolMultiCropButtonClick,
              Quirel_CTRLS_TOOLMultiCropButton::kMultiCropPost);
}

// Works once only: as soon as a frame has been taken, later calls return, even with a different
// frame. This keeps the preview and its observers from being made again.
void Quirel_ExtendMode::createPreviewAreaItem(Quirel_CTRLS_PreviewFrame* previewFrame) {
  if (!previewFrame || mPreviewFrame) return;
  mPreviewFrame = previewFrame;
  mPreview = Quirel_CTRLS_Preview::initForExtendMode();
  mPreview->setScrollViewRect(0, 0, 100, 100);
  mPreview->setImageViewRect(fnd::Rect(0, 0, 100, 100));
  mPreview->setADFTitle(uiText("IDS_PREVIEW_GUIDE2").c_str());
  mPreview->getImageView()->setAccessibilityName(uiText("IDS_PREVIEW_AREA_NAME"));
  mPreview->setTitleRect(0, 0, 280, 340);
  mPreview->setHiddenTitle(true);

  auto arrows = std::make_unique<Quirel_CTRLS_ADVNextThumbnailButton>();
  // Stays valid after the pointer is moved into mNextThumbnailBtn below, since the move passes on
  // the ownership and leaves the object where it is.
  Quirel_CTRLS_ADVNextThumbnailButton& pair = *arrows;
  if (ver(&Quirel_UIScannerInfo::isVer1500Later)) {
    // The back arrow covers 10 to 33 and the next arrow starts at 35, which leaves a gap of 2. The
    // older arrows are 19 wide with the same starting points, so their gap is 6.
    pair.setBackBTRect(10, 10, 23, 23);
    pair.setNextBTRect(35, 10, 23, 23);
    pair.setBackBTImage("BACK_S.tiff", "BACK_N.tiff", "BACK_C.tiff", "BACK_G.tiff", kExtPictureBundle);
    pair.setNextBTImage("NEXT_S.tiff", "NEXT_N.tiff", "NEXT_C.tiff", "NEXT_G.tiff", kExtPictureBundle);
  } else {
    pair.setBackBTRect(10, 10, 19, 19);
    pair.setNextBTRect(35, 10, 19, 19);
    // The older arrows have three pictures; the fourth name, the one for BACK_G.tiff in the newer
    // look, is left empty.
    pair.setBackBTImage("BtnBackThumb_On.tiff", "BtnBackThumb_Off.tiff", "BtnBackThumb_Down.tiff", "",
                        kExtPictureBundle);
    pair.setNextBTImage("BtnNextThumb_On.tiff", "BtnNextThumb_Off.tiff", "BtnNextThumb_Down.tiff", "",
                        kExtPictureBundle);
  }
  mNextThumbnailBtn = std::move(arrows);
  mPreviewFrame->setAdvancedPreview(mPreview->getShadowView(), mPreview->getShadowViewRect());
  mPreviewFrame->setAdvancedPreview(mPreview->getScrollView(), mPreview->getScrollViewRect());
  mPreviewFrame->addView(pair.getNextBT(), pair.getNextBTRect());
  mPreviewFrame->addView(pair.getBackBT(), pair.getBackBTRect());
  // Both arrows start hidden.
  pair.setHidden(true);

  if (Quirel_PreviewView* image = mPreview->getImageView()) {
    // The image view's address is the sender key for its five notifications: the delete key, mouse
    // events, the mouse leaving, the press and the cursor rectangles.
    const void* v = static_cast<const void*>(image);
    registForwarder(v, &Quirel_ExtendMode::ntf_deleteKeyDownOnPreview, Quirel_PreviewView::kDeleteKeyPost);
    registForwarder(v, &Quirel_ExtendMode::ntf_mouseEventOnPreview, Quirel_PreviewView::kMouseEventPost);
    registForwarder(v, &Quirel_ExtendMode::ntf_mouseExitedOnPreview, Quirel_PreviewView::kMouseExitedPost);
    registForwarder(v, &Quirel_ExtendMode::ntf_enterTextFByOtherControls, "VIEW_DOWN");
    registForwarder(v, &Quirel_ExtendMode::ntf_previewViewUpdateCursorRects, Quirel_PreviewView::kUpdateCursorRectsPost);
  }
  // The arrows share the BUTTON_DOWN name, and their addresses keep them apart. Each has two
  // observers, its own step forward or back and the press that goes to
  // ntf_enterTextFByOtherControls.
  const void* next = static_cast<const void*>(pair.getNextBT());
  const void* back = static_cast<const void*>(pair.getBackBT());
  registForwarder(next, &Quirel_ExtendMode::ntf_nextThumbnail, Quirel_CTRLS_ADVNextThumbnailButton::kAdvNextPost);
  registForwarder(next, &Quirel_ExtendMode::ntf_enterTextFByOtherControls, "BUTTON_DOWN");
  registForwarder(back, &Quirel_ExtendMode::ntf_backThumbnail, Quirel_CTRLS_ADVNextThumbnailButton::kAdvBackPost);
  registForwarder(back, &Quirel_ExtendMode::ntf_enterTextFByOtherControls, "BUTTON_DOWN");
}
