// The basic mode's preview-toolbar actions: turns and mirror, select and check all, the thumbnail
// steps, automatic crop, help, the scan-information panel and the two thumbnail switches, with
// the forwarders that bring each button's post to its action.

#include <cmath>

#include "ui/base/PostNotification.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_TOOLThumbnailButton.h"
#include "ui/controls/InfoDlgPanel.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/settings/InfoDialog.h"

namespace {

using StdToolAction = void (Quirel_StandardMode::*)(const fnd::Notification*);

// Pairs a post name with the member function that answers it. The pointer has the type shared by
// the toolbar actions, so an action added to the table must take a notification pointer and return
// nothing.
struct StdToolForward {
  const char* post;
  StdToolAction action;
};

// Rows 17 to 27 of the panel's forwarders: one action per toolbar post. A forwarder does
// nothing but call its action, so a row of this table stands for it instead of a method.
const StdToolForward kStdToolForwards[] = {
    {"ToolMirrorButtonPost", &Quirel_StandardMode::toolMirrorButtonClick},
    {"ToolLeftRotateButtonPost", &Quirel_StandardMode::toolLeftRotateButtonClick},
    {"ToolRightRotateButtonPost", &Quirel_StandardMode::toolRightRotateButtonClick},
    {"ToolAllCheckButtonPost", &Quirel_StandardMode::toolAllCheckButtonClick},
    {"ToolAllCheckResetButtonPost", &Quirel_StandardMode::toolAllCheckResetButtonClick},
    {"ToolScanInfoButtonPost", &Quirel_StandardMode::toolScanInfoButtonClick},
    {"ToolHelpButtonPost", &Quirel_StandardMode::toolHelpButtonClick},
    {"ToolAutoCropButtonPost", &Quirel_StandardMode::toolAutoCropButtonClick},
    {"ToolDeleteCropButtonPost", &Quirel_StandardMode::toolDeleteCropButtonClick},
    {"ToolSelectAllCropButtonPost", &Quirel_StandardMode::toolSelectAllCropButtonClick},
    {"ToolSelectAllFrameButtonPost", &Quirel_StandardMode::toolSelectAllFrameButtonClick},
};

}  // namespace

// ---- Forwarders -----------------------------------------------------------------------------

void Quirel_StandardMode::observeToolButton(const std::string& postName, Quirel_ToolButton* button) {
  // A panel without this button passes null here; nothing is stored and no observer is made.
  if (!button) return;
  // The button is stored even when its name has no row in the table, so getToolButton finds it
  // either way. A second button under the same name takes the first one's place in the map.
  mToolButtons[postName] = button;
  for (const StdToolForward& forward : kStdToolForwards) {
    if (postName != forward.post) continue;
    const StdToolAction action = forward.action;
    // The lambda carries its own copy of the member pointer, and the button is given as the object
    // beside the name, which ties the registration to this button.
    registObserver(button, [this, action](const fnd::Notification& n) { (this->*action)(&n); }, postName);
  }
}

void Quirel_StandardMode::observeThumbnailButtons() {
  // Both switches post the same name: each registration names its own button.
  if (mFilmThumbnailBtn)
    registObserver(mFilmThumbnailBtn->getToolBT(), [this](const fnd::Notification& n) { toolFilmThumbnailButtonClick(&n); },
                   Quirel_CTRLS_TOOLThumbnailButton::kThumbnailPost);
  if (mPlatenThumbnailBtn)
    registObserver(mPlatenThumbnailBtn->getToolBT(),
                   [this](const fnd::Notification& n) { toolPlatenThumbnailButtonClick(&n); },
                   Quirel_CTRLS_TOOLThumbnailButton::kThumbnailPost);
}

// Looks up a button stored by observeToolButton. It uses find, so asking for an unknown name gives
// nullptr and adds no empty entry to the map.
Quirel_ToolButton* Quirel_StandardMode::getToolButton(const std::string& postName) const {
  auto it = mToolButtons.find(postName);
  return it == mToolButtons.end() ? nullptr : it->second;
}

// ---- Actions handed to the base -------------------------------------------------------------

void Quirel_StandardMode::toolMirrorButtonClick(const fnd::Notification*) {
  mirrorImage();
  // The values are set after the mirror, not before, so that they are taken from the changed
  // state. The turn, selection and thumbnail step actions below keep the same order.
  setValueOfSelectedCrop(false);
}

void Quirel_StandardMode::toolLeftRotateButtonClick(const fnd::Notification*) {
  rotateToLeft();
  setValueOfSelectedCrop(false);
}

void Quirel_StandardMode::toolRightRotateButtonClick(const fnd::Notification*) {
  rotateToRight();
  setValueOfSelectedCrop(false);
}

void Quirel_StandardMode::toolSelectAllCropButtonClick(const fnd::Notification*) {
  selectAllCrops();
  setValueOfSelectedCrop(false);
}

void Quirel_StandardMode::toolSelectAllFrameButtonClick(const fnd::Notification*) {
  selectAllFrames(true);
  setValueOfSelectedCrop(false);
}

void Quirel_StandardMode::toolAllCheckButtonClick(const fnd::Notification*) { checkAllFrames(true); }

void Quirel_StandardMode::toolAllCheckResetButtonClick(const fnd::Notification*) { checkAllFrames(false); }

void Quirel_StandardMode::backThumbnail(const fnd::Notification*) {
  showBackThumbnail();
  setValueOfSelectedCrop(false);
}

void Quirel_StandardMode::nextThumbnail(const fnd::Notification*) {
  showNextThumbnail();
  setValueOfSelectedCrop(false);
}

// Chooses by presentation: outside thumbnail mode it selects the crops, in thumbnail mode the
// frames. During a zoom scan, or when mSelectAllThumbnail is already set in thumbnail mode, it
// returns before the values are set again, since nothing was selected.
void Quirel_StandardMode::selectAll() {
  if (mZoomScan) return;
  if (!isThumbnailMode())
    selectAllCrops();
  else if (!mSelectAllThumbnail)
    selectAllFrames(true);
  else
    return;
  setValueOfSelectedCrop(false);
}

void Quirel_StandardMode::toolAutoCropButtonClick(const fnd::Notification*) {
  // The order matters: the crop is remade for preview 0, the post then brings the automatic crop,
  // and the image set and cursor areas are updated from that result.
  remakeCropAutoCropButtonByPreview(0);
  // The window controller answers within the post with the automatic crop of the preview.
  mCenter.post("reDrawCropbyAutoCropButtonPost", selfIdentity(), nullptr);
  updateImageSetAllSelectByPreview(0, false, mHasPreview, true);
  updateMouseCursorRects();
}

void Quirel_StandardMode::toolHelpButtonClick(const fnd::Notification*) {
  auto info = std::make_shared<fnd::Dictionary>();
  // One dictionary serves both posts. When panelVer(1700) holds, the help book post carries HELP 1
  // as well as HelpMode 1 and ScannerInfo; otherwise it carries the last two.
  if (panelVer(1700)) {
    info->set("HELP", 1);
    Quirel_PostNotification(mCenter).postExternalNotificationName("setALMUserInterfaceData", mUIMObject, info);
    // The override name belongs to the external post alone, so it is taken out before the same
    // dictionary goes out under another name.
    info->remove(Quirel_PostNotification::kOverrideNotificationName);
  }
  info->set("HelpMode", 1);
  info->set("ScannerInfo", fnd::Value::object(mScannerInfo));
  mCenter.post("OpenHelpBookPost", selfIdentity(), info);
}

// ---- Scan information -----------------------------------------------------------------------

void Quirel_StandardMode::toolScanInfoButtonClick(const fnd::Notification*) {
  if (!mInfoDialog || !mTemplateCrop) return;
  // The button works as a switch: a visible panel is closed, and nothing is refilled on that path.
  if (mInfoDialog->isVisible()) {
    mInfoDialog->closeScanInfoDialog();
    return;
  }
  // The panel is filled before it is shown, so it does not appear with the values of an earlier
  // crop.
  setValueInfoDialog(focusOrTemplate(), false, true);
  // The window is centred just for the first opening. The flag set further down makes later
  // openings leave it where it stands.
  if (!mInfoDialog->hasOpened())
    if (kit::Window* window = mInfoDialog->getWindow()) {
      // Centred on the visible part of the screen, wherever that part starts.
      const fnd::Rect visible = mDisplayManager.getVisibleDisplayFrame();
      fnd::Rect frame = window->frame();
      // Floor keeps the origin on a whole number. With a visible area starting at x 80 and 1440
      // wide, and a panel 301 wide, the half gap is 569.5, cut to 569, and x becomes 649.
      frame.origin.x = visible.origin.x + std::floor((visible.size.width - frame.size.width) / 2);
      frame.origin.y = visible.origin.y + std::floor((visible.size.height - frame.size.height) / 2);
      window->setFrame(frame, false);
    }
  mInfoDialog->setInterfaceStr(mInterfaceStr ? mInterfaceStr->c_str() : nullptr);
  mInfoDialog->showScanInfoDialog();
  mInfoDialog->setHidden(false);
  mInfoDialog->setHasOpened(true);
  setValueOfSelectedCrop(false);
}

// ---- Thumbnail switches ---------------------------------------------------------------------

void Quirel_StandardMode::toolPlatenThumbnailButtonClick(const fnd::Notification*) { switchThumbnailPresentation(false); }

void Quirel_StandardMode::toolFilmThumbnailButtonClick(const fnd::Notification*) { switchThumbnailPresentation(true); }

// Switches one presentation on or off; the same call does both. Settings worth keeping go from the
// focused crop to the template first, then the mode and crop list change, then the preview and
// toolbar are reset, and last a kept preview is requested again in the new presentation.
void Quirel_StandardMode::switchThumbnailPresentation(bool film) {
  if (!mTemplateCrop) return;
  Quirel_CropInfo& t = *mTemplateCrop;
  // Stays set through the whole switch. It is cleared below when there is no preview to request or
  // the request does not go out; otherwise it is still set on return.
  mChangeThumbnailMode = true;
  // Must come before the crops are removed below, because the focused crop's settings would go
  // with them.
  copyCropFromFocusToTemplate();
  // The platen starts from size 0, so an old template size cannot pass for one taken from the
  // focused crop.
  if (!film) t.setTempOutputSize(0);
  // This pointer is used just for the output size, before the list is emptied; do not use it
  // further down.
  const Quirel_CropInfo* focus = getFocusCrop();
  // Film keeps the focused crop's output size in every case. The platen keeps it when
  // panelVer(1700) holds or the crop-after-preview preference is 0; with a preference of 1 and
  // panelVer(1700) false, the size is not carried over.
  const bool keepsSize =
      film || panelVer(1700) || (mPreferenceInfo && mPreferenceInfo->getCropAfterPrev() == 0);
  if (mHasPreview && keepsSize && focus) t.setTempOutputSize(focus->getOutputSize());
  if (!film) {
    updateCropByMagnification(t);
    // Size 0 means no fixed output size was carried over, so the unit returns to its default, 2
    // for destination 1 and the user's own unit otherwise, and the ratio is freed.
    if (t.getTempOutputSize() == 0) {
      t.setUnit(t.getDestination() == 1 ? 2 : mUserLocaleUnits.unit);
      t.setFixesRatio(false);
    }
  }
  updateAutoToneByPreviewUpdate(t);

  // Film moves between modes 2 and 3, the platen between 0 and 1. Mode 3 with film true goes back
  // to 2, while mode 0 with film true goes on to 3.
  const int thumbnails = film ? 3 : 1;
  // Dropped before the crops or thumbnails are removed, so that it does not point at one that is
  // gone.
  mClickCrop = nullptr;
  if (mScanMode == thumbnails) {
    mScanMode = film ? 2 : 0;
    (film ? mFilmThumbnail : mPlatenThumbnail) = false;
    if (mHasPreview) removeThumbnails();
    if (mPreview) mPreview->setHidden(false);
  } else {
    mScanMode = thumbnails;
    (film ? mFilmThumbnail : mPlatenThumbnail) = true;
    mCropList.clear();
    if (mHasPreview && mPreview) mPreview->removeImage();
    if (mPreview) mPreview->setHidden(true);
    // Set before resetPreview, which is given the dimensions of the template's paper size.
    if (film && !mHasPreview) t.setPaperSize(21);
  }
  resetPreview(getPaperSizeWH_Pixel96(t.getPaperSize()), false, false);
  updatePreviewArea();
  setHiddenToolbar_CropCount(0);
  setEnabledToolbar();
  setValueOfSelectedCrop(false);
  // Leaving the thumbnails, an earlier preview noted in mHasNonThumPreview counts again, so the
  // code goes on to request it instead of ending below.
  if (!isThumbnailMode() && mHasNonThumPreview) mHasPreview = true;
  if (!mHasPreview) {
    mChangeThumbnailMode = false;
    return;
  }
  // Disabled before the request goes out, and left disabled when it does; only a refused request
  // enables the window again here.
  setEnabledMainWindow(false);
  const int threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
  if (!postPreviewWithScan(false, false, false, true, false, false, true, false, 0, threshold)) {
    // No preview will come to end the switch.
    mChangeThumbnailMode = false;
    setEnabledMainWindow(true);
  }
}
