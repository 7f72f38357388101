// The basic mode's panel: a column of numbered steps built once per main window, with menus
// filled from the model's parameters, stacked from the top of the tab, given their tool tips.

#include <algorithm>
#include <cmath>

#include "kit/Image.h"
#include "kit/TabView.h"
#include "kit/TextField.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_AdjustCropText.h"
#include "ui/controls/CTRLS_ColorPatternButton.h"
#include "ui/controls/CTRLS_DestinationPopup.h"
#include "ui/controls/CTRLS_ImageCorrectText.h"
#include "ui/controls/CTRLS_ImageSourcePopup.h"
#include "ui/controls/CTRLS_OutputSizePopup.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_STDCheckBox.h"
#include "ui/controls/CTRLS_STDDirectionButton.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/IconBezelButton.h"
#include "ui/controls/NoFocusButton.h"
#include "ui/controls/NoFocusImageView.h"
#include "ui/controls/NoFocusPopUpButton.h"
#include "ui/controls/NoFocusTextField.h"
#include "ui/controls/NoFocusView.h"
#include "ui/model/OutputSize.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/basic/StandardMode.h"

namespace {

constexpr double kStdStepLineWidthNew = 4;
constexpr double kStdStepLineWidthOld = 15;
// Dots and numbers are square pictures of this size. setFrameInImageCorrectView also uses it as
// the height kept for the title of the correction group.
constexpr double kStdDecorSize = 32;
// Besides being the check box height, this is the limit above which makeCheckRow treats a title as
// too tall for its usual place.
constexpr double kStdCheckHeight = 26;

// The height a label needs for its text within maxWidth x maxHeight.
double stdTextHeight(const kit::TextField& field, double maxWidth, double maxHeight) {
  // The text loses the label inset on both sides, so the width is reduced by two insets and kept
  // from going below 0. The height is rounded up so that the last line is not cut, then capped:
  // 33.2 becomes 34, and 120 with a maximum of 100 becomes 100.
  const double inset = 2 * kit::TextField::kLabelInset;
  const double height = std::ceil(field.font().heightForWidth(field.stringValue(), std::max(0.0, maxWidth - inset)));
  return std::min(height, maxHeight);
}

// stdTextHeight measures text broken over several lines, so a field sized with it has to wrap as
// well, or the extra height would stay empty.
void stdWrap(kit::TextField& field) {
  field.setUsesSingleLineMode(false);
  field.setLineBreakMode(kit::LineBreakMode::WordWrapping);
}

// A picture that cannot be loaded leaves an empty view with the right frame. The result is never
// null, so buildStepDecorations can add it without a check.
std::unique_ptr<Quirel_NoFocusImageView> stdDecoration(const fnd::Rect& frame, const std::string& image,
                                                       kit::ImageScaling scaling) {
  auto view = std::make_unique<Quirel_NoFocusImageView>(frame);
  view->setImageScaling(scaling);
  if (auto picture = Quirel_StandardMode::getImageFromFile(image)) view->setImage(*picture);
  return view;
}

// Accepts null, so the release also works for steps that were never built.
void stdDetach(kit::View* view) {
  if (view) view->removeFromSuperview();
}

}  // namespace

// ---- Helpers --------------------------------------------------------------------------------

bool Quirel_StandardMode::panelVer(int version) const {
  // Without scanner information every version test fails, which gives the oldest look. A number
  // not listed below fails too, so testing for a new version needs its own case here.
  if (!mScannerInfo) return false;
  switch (version) {
    case 1200: return mScannerInfo->isVer1200Later();
    case 1300: return mScannerInfo->isVer1300Later();
    case 1400: return mScannerInfo->isVer1400Later();
    case 1500: return mScannerInfo->isVer1500Later();
    case 1600: return mScannerInfo->isVer1600Later();
    case 1700: return mScannerInfo->isVer1700Later();
    default: return false;
  }
}

// Falls back to the key itself, so a text missing from the table shows up as its key rather than
// as an empty label.
std::string Quirel_StandardMode::uiText(const std::string& key, const char* table) const {
  if (!mLSobj) return key;
  return mLSobj->ls_localizedStringForKey(key, table).value_or(key);
}

kit::Color Quirel_StandardMode::stepTitleColor() const {
  return panelVer(1400) ? kit::Color::calibratedRGB(0.27, 0.27, 0.27) : kit::Color::calibratedRGB(0.192, 0.388, 0.612);
}

// Is 0 until mMainTab is set. The step views and check rows take their width from here when they
// are built, so the tab has to be stored first.
double Quirel_StandardMode::contentWidth() const {
  return mMainTab ? mMainTab->getTabView()->contentRect().size.width : 0;
}

std::optional<kit::Image> Quirel_StandardMode::getImageFromFile(const std::string& name) {
  kit::Image image = kit::Image::named(name, kPictureBundle);
  if (!image.isValid()) return std::nullopt;
  return image;
}

// Fills the step with its line, dot, number and containing view. The step owns all four, while the
// view tree is handed plain pointers, so the step must outlive its place in the tab. Vertical
// positions count upwards from the bottom of the step.
void Quirel_StandardMode::buildStepDecorations(StepParts& step, double height, double lineY, double lineHeight,
                                               bool longDot, double dotY, const char* numberImage) {
  const bool v14 = panelVer(1400);
  const double lineX = v14 ? 38 : 33;
  const double lineW = v14 ? kStdStepLineWidthNew : kStdStepLineWidthOld;
  // The line picture is stretched freely in both directions to fill its frame, so one picture
  // serves steps of different heights. The dot and number keep their natural size.
  step.line = stdDecoration(fnd::Rect(lineX, lineY, lineW, lineHeight), v14 ? "step_line.tif" : "VerticalLine.tiff",
                            kit::ImageScaling::AxesIndependently);
  const char* dotImage = longDot ? (v14 ? "dot_line_3.icns" : "Dot3.tiff") : (v14 ? "dot_line_5.icns" : "Dot5.tiff");
  // The longer dotted line starts 6 further right than the shorter one, at 56 instead of 50.
  step.dot = stdDecoration(fnd::Rect(longDot ? 56 : 50, dotY, kStdDecorSize, kStdDecorSize), dotImage,
                           kit::ImageScaling::None);
  step.number = stdDecoration(fnd::Rect(24, dotY, kStdDecorSize, kStdDecorSize), numberImage, kit::ImageScaling::None);
  step.view = std::make_unique<Quirel_NoFocusView>(fnd::Rect(0, 0, contentWidth(), height));
  // A step keeps its distance from the top of the tab when the window grows.
  step.view->setAutoresizingMask(kit::kViewMinYMargin);
  step.view->addSubview(step.line.get());
  step.view->addSubview(step.dot.get());
  step.view->addSubview(step.number.get());
}

// Puts the step into the tab with the frame it was built with, which starts at 0. The real
// vertical position comes later from setFrameStandardItem.
void Quirel_StandardMode::placeStep(StepParts& step) {
  if (mMainTab && step.view) mMainTab->setStandardTabViewItem(step.view.get(), step.view->frame());
}

// ---- Building -------------------------------------------------------------------------------

void Quirel_StandardMode::createStandardItem(Quirel_CTRLS_TabView* tabView) {
  // A second call does nothing while a tab is stored, so the steps are not built twice.
  if (!tabView || mMainTab) return;
  mMainTab = tabView;
  std::string caption;
  // Tested before the version, so a Trivo model gets its own caption whatever panelVer(1400) says.
  if (mScannerInfo && mScannerInfo->isTrivoVer100Later())
    caption = uiText("PVTO_BASIC_CAPTION", "PictavoTrivo");
  else
    caption = uiText(panelVer(1400) ? "IDS_PAGE_SIMPLE" : "IDMAC_SIM_CAPTION");
  mMainTab->setStandardTabViewLabel(caption);

  createImageSourcePopup();
  createPreviewButton();
  createDestinationPopup();
  createOutputSizePopup();
  createAdjustCrop();
  createImageCorrect();
  createScanButton();

  // Comes after the builders, when the controls made above exist.
  observeStandardItem();
}

void Quirel_StandardMode::createImageSourcePopup() {
  mImageSourcePopup = std::make_unique<Quirel_CTRLS_ImageSourcePopup>();
  mImageSourcePopup->setTitleTxtTitle(uiText("IDC_SP_TXT_SOURCESELECT_STR"));
  mImageSourcePopup->setTitleTxtColor(stepTitleColor());
  mImageSourcePopup->setTitleTxtRect(90, 26, 230, 20);
  mImageSourcePopup->setPopupBTRect(90, 0, 200, 26);
  // The popup fills 0 to 26 and the title 26 to 46 of the 54 points. The number and dot start at
  // 20 and end at 52, beside the title.
  buildStepDecorations(mImageSourceStep, 54, 0, 28, true, 20, panelVer(1400) ? "step_number_1.icns" : "Step1.icns");
  mImageSourceStep.view->addSubview(mImageSourcePopup->getTitleTxt());
  mImageSourceStep.view->addSubview(mImageSourcePopup->getPopupBT());
  placeStep(mImageSourceStep);
}

namespace {

// The Preview and Scan buttons share their frames, pictures and title colours by version.
template <class Button>
void stdColourButton(Button& button, bool v12, bool v14, const char* const newImages[4], const char* const oldImages[3],
                     const std::string& title) {
  // The button height varies by version but its top edge does not: 0 + 34, 6 + 28 and 11 + 23 all
  // give 34. That leaves 2 points to the title, which starts at 36 in both steps using this. Keep
  // the sums equal when changing a height.
  if (v14)
    button.setColorPushBTRect(92, 0, 201, 34);
  else if (v12)
    button.setColorPushBTRect(92, 6, 201, 28);
  else
    button.setColorPushBTRect(92, 11, 201, 23);
  // The new look has a fourth picture. The old one passes an empty name in its place and uses the
  // same white title for both the enabled and the disabled state.
  if (v14)
    button.setImage(newImages[0], newImages[1], newImages[2], newImages[3], Quirel_StandardMode::kPictureBundle);
  else
    button.setImage(oldImages[0], oldImages[1], oldImages[2], "", Quirel_StandardMode::kPictureBundle);
  const kit::Color enabled = v14 ? kit::Color::calibratedWhite(0.157) : kit::Color::white();
  const kit::Color disabled = v14 ? kit::Color::calibratedWhite(0.521) : kit::Color::white();
  button.setColorPushBTTitle(title, enabled, disabled, kit::Font::boldSystemFont(13));
}

}  // namespace

void Quirel_StandardMode::createPreviewButton() {
  mPreviewBtn = std::make_unique<Quirel_CTRLS_STDPreviewButton>();
  mPreviewBtn->setTitleTxtTitle(uiText("IDC_SP_TXT_PREVIEW_STR"));
  mPreviewBtn->setTitleTxtColor(stepTitleColor());
  mPreviewBtn->setTitleTxtRect(90, 36, 230, 20);
  // The first two names are the same on purpose of the four-picture order that stdColourButton
  // passes on; the old set has a separate picture for each of its three places.
  static const char* const kNew[4] = {"preview_btn_n.tiff", "preview_btn_n.tiff", "preview_btn_p.tiff",
                                      "preview_btn_d.tiff"};
  static const char* const kOld[3] = {"PreviewButton_In.tiff", "PreviewButton_Out.tiff", "PreviewButton_Down.tiff"};
  stdColourButton(*mPreviewBtn, panelVer(1200), panelVer(1400), kNew, kOld, uiText("IDC_SP_PREVIEW_STR"));
  // The line runs over the full 65 points, so it meets the lines of the steps above and below when
  // they are stacked without gaps.
  buildStepDecorations(mPreviewStep, 65, 0, 65, true, 30, panelVer(1400) ? "step_number_2.icns" : "Step2.icns");
  mPreviewStep.view->addSubview(mPreviewBtn->getTitleTxt());
  mPreviewStep.view->addSubview(mPreviewBtn->getColorPushBT());
  placeStep(mPreviewStep);
}

void Quirel_StandardMode::createDestinationPopup() {
  mDestinationPopup = std::make_unique<Quirel_CTRLS_DestinationPopup>();
  mDestinationPopup->setTitleTxtTitle(uiText("IDC_SP_TXT_PURPOSE_STR"));
  mDestinationPopup->setTitleTxtColor(stepTitleColor());
  mDestinationPopup->setTitleTxtRect(90, 26, 230, 20);
  mDestinationPopup->setPopupBTRect(90, 0, 200, 26);
  // The same layout as the image source step, but with the shorter dot and the small mark without
  // a number of its own.
  buildStepDecorations(mDestinationStep, 54, 0, 60, false, 20, panelVer(1400) ? "step_small.icns" : "Step0.icns");
  mDestinationStep.view->addSubview(mDestinationPopup->getTitleTxt());
  mDestinationStep.view->addSubview(mDestinationPopup->getPopupBT());
  placeStep(mDestinationStep);
}

// Lays the step out from the bottom: icon and label, then the popup, then its title. A label of 16
// leaves the icon at 0 and gives the popup 23 to 49, the title 49 to 69 and dotY 43. A label of 32
// raises the icon to 9 and gives the popup 32 to 58, the title 58 to 78 and dotY 52.
Quirel_StandardMode::OutputSizeStepFrames Quirel_StandardMode::outputSizeStepFrames(double labelHeight) {
  OutputSizeStepFrames f;
  f.icon = fnd::Rect(95, 0, 23, 23);
  f.label = fnd::Rect(120, 0, 200, 20);
  if (labelHeight > 20) {
    // Lines the top of the icon up with the top of the taller label, so it stands beside the first
    // line of text.
    f.icon = fnd::Rect(95, labelHeight - 23, 23, 23);
    f.label = fnd::Rect(120, 0, 200, labelHeight);
  }
  // The popup starts above whichever is taller, the label or the 23 point icon.
  const double y = std::max(labelHeight, 23.0);
  f.popup = fnd::Rect(90, y, 200, 26);
  f.title = fnd::Rect(90, y + 26, 230, 20);
  f.dotY = y + 20;
  return f;
}

void Quirel_StandardMode::createOutputSizePopup() {
  mOutputSizePopup = std::make_unique<Quirel_CTRLS_OutputSizePopup>();
  mOutputSizePopup->setTitleTxtTitle(uiText("IDC_SP_TXT_OUTPUTSIZE_STR"));
  mOutputSizePopup->setTitleTxtColor(stepTitleColor());

  mDirectionBtn = std::make_unique<Quirel_CTRLS_STDDirectionButton>();
  if (panelVer(1500))
    mDirectionBtn->setIconBTImage("BT_TATEYOKO_S.tiff", "BT_TATEYOKO_N.tiff", "BT_TATEYOKO_G.tiff", kPictureBundle);
  else
    mDirectionBtn->setIconBTImage("BtnDirection_on.icns", "BtnDirection_off.icns",
                                  panelVer(1400) ? "BtnDirection_d.icns" : "", kPictureBundle);
  mDirectionBtn->setTitleTxtTitle(uiText("IDC_SP_SWAPASPECT_LABEL_STR"));
  kit::TextField* label = mDirectionBtn->getTitleTxt();
  stdWrap(*label);
  // The label's text has to be set before this, since its height decides the frames. The 200
  // measured here is the label width used in outputSizeStepFrames, and the two must stay equal.
  const OutputSizeStepFrames f = outputSizeStepFrames(stdTextHeight(*label, 200, 100));
  mDirectionBtn->setIconBTRect(f.icon);
  mDirectionBtn->setTitleTxtRect(f.label);
  mOutputSizePopup->setPopupBTRect(f.popup.origin.x, f.popup.origin.y, f.popup.size.width, f.popup.size.height);
  mOutputSizePopup->setTitleTxtRect(f.title);

  buildStepDecorations(mOutputSizeStep, 78, 0, 80, false, f.dotY, panelVer(1400) ? "step_small.icns" : "Step0.icns");
  mOutputSizeStep.view->addSubview(mOutputSizePopup->getTitleTxt());
  mOutputSizeStep.view->addSubview(mOutputSizePopup->getPopupBT());
  mOutputSizeStep.view->addSubview(mDirectionBtn->getIconBT());
  mOutputSizeStep.view->addSubview(label);
  placeStep(mOutputSizeStep);
}

void Quirel_StandardMode::createAdjustCrop() {
  mAdjustCropTxt = std::make_unique<Quirel_CTRLS_AdjustCropText>();
  mAdjustCropTxt->setImage(panelVer(1500) ? "CROPBORDER.tiff" : "AdjustCrop.icns", kPictureBundle);
  mAdjustCropTxt->setImageViewRect(90, 6, 22, 22);
  mAdjustCropTxt->setTitleTxtTitle(uiText("IDC_SP_TXT_ADJUST_CROP_STR"));
  mAdjustCropTxt->setTitleTxtColor(stepTitleColor());
  mAdjustCropTxt->setTitleTxtRect(110, 6, 210, 20);
  // The step is exactly as high as its decorations, 32, so the dot and number start at 0.
  buildStepDecorations(mAdjustCropStep, 32, 0, 32, false, 0, panelVer(1400) ? "step_small.icns" : "Step0.icns");
  mAdjustCropStep.view->addSubview(mAdjustCropTxt->getImageView());
  mAdjustCropStep.view->addSubview(mAdjustCropTxt->getTitleTxt());
  placeStep(mAdjustCropStep);
}

// Builds one row and returns its view, while the check box object goes to the caller through box.
// The row's view holds plain pointers to parts owned by that object, so both have to be kept. The
// y given here is only a first position, as setFrameInImageCorrectView stacks the visible rows
// again.
std::unique_ptr<Quirel_NoFocusView> Quirel_StandardMode::makeCheckRow(std::unique_ptr<Quirel_CTRLS_STDCheckBox>& box,
                                                                      double y, const char* title,
                                                                      const char* postName, bool wideLayout,
                                                                      const char* const images[3], bool titleFix) {
  const double width = contentWidth();
  auto row = std::make_unique<Quirel_NoFocusView>(fnd::Rect(0, y, width, 30));
  box = std::make_unique<Quirel_CTRLS_STDCheckBox>();
  box->setImage(images[0], images[1], images[2], kPictureBundle);
  // The wide layout moves the picture and the check box 4 points to the right.
  if (wideLayout) {
    box->setImageViewRect(94, 2, 26, 26);
    box->setCheckBoxRect(124, 2, 196, kStdCheckHeight);
  } else {
    box->setImageViewRect(90, 2, 26, 26);
    box->setCheckBoxRect(120, 2, 195, kStdCheckHeight);
  }
  // A picture of its own for the unavailable state: the view must not grey it again. A row
  // without one (older models) is greyed by the view.
  if (box->hasDisableImage()) box->getImageView()->setGrayoutWhenDisable(false);
  box->setCheckBoxTitle(title);
  kit::TextField* label = box->getCheckBoxTitleTxt();
  stdWrap(*label);
  // The title is a text field of its own, starting 18 right of the check box's left edge to leave
  // room for the box and running to the tab's right edge. In the wide layout that is 124 + 18 =
  // 142, so a tab 340 wide leaves 198 for the text.
  const fnd::Rect cbx = box->getCheckBoxRect();
  const double x = cbx.origin.x + 18;
  const double labelWidth = width - x;
  const double height = stdTextHeight(*label, labelWidth, 100);
  // A title of up to 26 points starts 6 above the check box's origin, at 2 + 6 = 8. A taller one
  // starts at the bottom of the row, which gives it the most room, but only when titleFix is set.
  const double labelY = (height > kStdCheckHeight && titleFix) ? 0 : cbx.origin.y + 6;
  box->setCheckBoxTitleTxtRect(x, labelY, labelWidth, height);
  // The name given here is what tells the rows apart when a box is clicked, so each row needs its
  // own.
  box->setCheckBoxActionPostNtf(postName);
  row->addSubview(box->getImageView());
  row->addSubview(label);
  row->addSubview(box->getCheckBox());
  return row;
}

void Quirel_StandardMode::createImageCorrect() {
  const bool v14 = panelVer(1400);
  const bool v15 = panelVer(1500);
  const bool v17 = panelVer(1700);
  const double width = contentWidth();

  // Colour pattern, the bottom row.
  mColorPatternView = std::make_unique<Quirel_NoFocusView>(fnd::Rect(0, 0, width, 36));
  // From 1400 on the picture has its own view beside the button. Older versions put a smaller
  // picture on a wider button instead, and have no image view to add.
  if (v14) {
    mColorPatternBtn = Quirel_CTRLS_ColorPatternButton::initWithImageView();
    mColorPatternBtn->setPushBTRect(124, 3, 170, 32);
    mColorPatternBtn->setImageViewRect(v15 ? 94 : 93, 7, 26, 26);
    if (v15)
      mColorPatternBtn->setImage_32("VIEWCOLOR_N.tiff", "VIEWCOLOR_G.tiff", kPictureBundle);
    else
      mColorPatternBtn->setImage_32("view_sample_color_e_32x32.icns", "view_sample_color_d_32x32.icns", kPictureBundle);
    // The button has its own picture for the disabled state, so the view must not grey it a second
    // time.
    mColorPatternBtn->getImageView()->setGrayoutWhenDisable(false);
    mColorPatternView->addSubview(mColorPatternBtn->getImageView());
  } else {
    mColorPatternBtn = std::make_unique<Quirel_CTRLS_ColorPatternButton>();
    mColorPatternBtn->setPushBTRect(90, 2, 200, 32);
    mColorPatternBtn->setImage_16("view_sample_color_e_16x16.icns", "view_sample_color_g_16x16.icns", kPictureBundle);
  }
  mColorPatternBtn->setPushBTTitle(uiText("IDC_SP_COLOR_PATTERN_STR"));
  mColorPatternView->addSubview(mColorPatternBtn->getPushBT());

  static const char* const kAutoDoc[3] = {"BOOK_HOSEI_ON.tiff", "BOOK_HOSEI_N.tiff", "BOOK_HOSEI_G.tiff"};
  static const char* const kNone[3] = {"", "", ""};
  mAutoDocCorrectView = makeCheckRow(mAutoDocCorrectCbx, 36, uiText("IDC_SP_CHK_EFFECT_AUTO_DOCUMENT_STR").c_str(),
                                     "AutoDocumentCorrectCheckPost", true, kAutoDoc, true);
  // The first row sits on the 36 point pattern row. Without automatic document correction the
  // photo row takes the same place, 36 instead of 66. With both corrections the book row starts at
  // 96, and with neither at 36. Both automatic rows are built in every case, because later code
  // uses their boxes unchecked.
  double y = (mScannerInfo && mScannerInfo->AutoDocCorrect()) ? 66 : 36;
  mAutoPhotoCorrectView =
      makeCheckRow(mAutoPhotoCorrectCbx, y, "Auto photo correction", "AutoPhotoCorrectCheckPost", true, kNone, true);
  if (mScannerInfo && mScannerInfo->AutoPhotoCorrect()) y += 30;
  // The two automatic rows are never greyed by the view, whatever their pictures.
  mAutoDocCorrectCbx->getImageView()->setGrayoutWhenDisable(false);
  mAutoPhotoCorrectCbx->getImageView()->setGrayoutWhenDisable(false);

  // Picks one of three picture sets: the 1500 set, the 1400 set, or the older one with an empty
  // name for the disabled picture. That empty name makes makeCheckRow leave the greying to the
  // view.
  auto images = [&](const char* v15on, const char* v15off, const char* v15dis, const char* on, const char* off,
                    const char* dis, const char* out[3]) {
    if (v15) {
      out[0] = v15on, out[1] = v15off, out[2] = v15dis;
    } else {
      out[0] = on, out[1] = off, out[2] = v14 ? dis : "";
    }
  };
  const char* book[3];
  images("BOOKSHADOW_ON.tiff", "BOOKSHADOW_N.tiff", "BOOKSHADOW_G.tiff", "Book_on.icns", "Book_off.icns",
         "Book_d.icns", book);
  mBookCorrectView = makeCheckRow(mBookCorrectCbx, y, uiText("IDC_SP_CHK_EFFECT_CUBS_STR").c_str(),
                                  "BookCorrectCheckPost", v14, book, true);
  y += 30;
  const char* light[3];
  images("BACKLIGHT_ON.tiff", "BACKLIGHT_N.tiff", "BACKLIGHT_G.tiff", "BackLight_on.icns", "BackLight_off.icns",
         "BackLight_d.icns", light);
  mLightCorrectView = makeCheckRow(mLightCorrectCbx, y, uiText("IDC_SP_CHK_EFFECT_BACKLIGHT_STR").c_str(),
                                   "LightCorrectCheckPost", v14, light, true);
  y += 30;
  const char* fading[3];
  images("FADINGCORRECT_ON.tiff", "FADINGCORRECT_N.tiff", "FADINGCORRECT_G.tiff", "Fading_on.icns",
         "Fading_off.icns", "Fading_d.icns", fading);
  mFadingCorrectView = makeCheckRow(mFadingCorrectCbx, y, uiText("IDC_SP_CHK_EFFECT_FADINGCORRECT_STR").c_str(),
                                    "FadingCorrectCheckPost", v14, fading, true);
  const char* dust[3];
  images("DUSTSCRACH_ON.tiff", "DUSTSCRACH_N.tiff", "DUSTSCRACH_G.tiff", "RemoveDust_on.icns", "RemoveDust_off.icns",
         "RemoveDust_d.icns", dust);
  // Shares its place with the fading row above and the dust row below, since y is not moved on
  // between them. The three count as one row in the height worked out here, and
  // setFrameInImageCorrectView gives the visible ones separate places.
  mRemoveDustView = makeCheckRow(mRemoveDustCbx, y, uiText("IDC_SP_CHK_EFFECT_REMOVE_DUST_STR").c_str(),
                                 "RemoveDustCheckPost", v14, dust, panelVer(1600));
  mReduceDustFAUView = makeCheckRow(mReduceDustFAUCbx, y, uiText("IDS_SOFTVEXA_SIMPLE").c_str(),
                                    "ReduceDustFAUCheckPost", v14, dust, true);

  mImageCorrectTxt = std::make_unique<Quirel_CTRLS_ImageCorrectText>();
  mImageCorrectTxt->setPlaneLabel();
  mImageCorrectTxt->setStringValue(uiText("IDC_SP_TXT_SELECT_EFFECT_STR"));
  mImageCorrectTxt->setTitleColor(stepTitleColor());
  // The title stands one row above the shared place. With neither automatic correction the rows
  // start at 36, 66 and 96, so the title is at 126 and the group is 146 high, or 158 from version
  // 1700 on.
  const double titleY = y + 30;
  mImageCorrectTxt->setTextFRect(90, titleY, 230, v17 ? 24 : 20);
  const double groupHeight = v17 ? titleY + 32 : titleY + 20;
  // Below 1700 the 32 point decorations start 6 under the 20 point title, which centres them on
  // it. From 1700 on they start level with it and fill the 32 points up to the group's top.
  const double dotY = v17 ? titleY : titleY - 6;
  buildStepDecorations(mImageCorrectStep, groupHeight, 0, groupHeight, false, dotY,
                       v14 ? "step_small.icns" : "Step0.icns");
  if (v17) {
    // The decorations and the title keep their distance from the group's top when it is packed.
    mImageCorrectStep.dot->setAutoresizingMask(kit::kViewMinYMargin);
    mImageCorrectStep.number->setAutoresizingMask(kit::kViewMinYMargin);
    mImageCorrectStep.line->setAutoresizingMask(kit::kViewMinYMargin);
    mImageCorrectTxt->getTextF()->setAutoresizingMask(kit::kViewMinYMargin);
  }
  kit::View& group = *mImageCorrectStep.view;
  // All rows go into the group, including those the scanner does not support. Which of them show
  // is decided by hiding their views, and the stacking skips the hidden ones.
  for (kit::View* row : {mColorPatternView.get(), mAutoDocCorrectView.get(), mAutoPhotoCorrectView.get(),
                         mBookCorrectView.get(), mLightCorrectView.get(), mFadingCorrectView.get(),
                         mRemoveDustView.get(), mReduceDustFAUView.get()})
    group.addSubview(row);
  group.addSubview(mImageCorrectTxt->getTextF());
  placeStep(mImageCorrectStep);
}

void Quirel_StandardMode::createScanButton() {
  mScanBtn = std::make_unique<Quirel_CTRLS_STDScanButton>();
  mScanBtn->setTitleTxtTitle(uiText("IDC_SP_TXT_SCAN_STR"));
  mScanBtn->setTitleTxtColor(stepTitleColor());
  mScanBtn->setTitleTxtRect(90, 36, 230, 20);
  static const char* const kNew[4] = {"scan_btn_n.tiff", "scan_btn_n.tiff", "scan_btn_p.tiff", "scan_btn_d.tiff"};
  static const char* const kOld[3] = {"ScanButton_In.tiff", "ScanButton_Out.tiff", "ScanButton_Down.tiff"};
  stdColourButton(*mScanBtn, panelVer(1200), panelVer(1400), kNew, kOld, uiText("IDC_MS_BTN_MULTI_SCAN_STR"));
  const bool v14 = panelVer(1400);
  // The line starts at 35 or 32 instead of 0, because this is the last step and nothing follows
  // below it.
  buildStepDecorations(mScanStep, 65, v14 ? 35 : 32, 33, true, 30, v14 ? "step_number_3.icns" : "Step3.icns");
  // A second number in the same frame as the step's own: 2 here against 3 there. It starts hidden,
  // and getScanNumberImage hands out either one so that they can be swapped. The two should not be
  // visible together.
  mScanBtnNumImage_ADF = stdDecoration(fnd::Rect(24, 30, kStdDecorSize, kStdDecorSize),
                                       v14 ? "step_number_2.icns" : "Step2.icns", kit::ImageScaling::None);
  mScanBtnNumImage_ADF->setHidden(true);
  mScanStep.view->addSubview(mScanBtnNumImage_ADF.get());
  mScanStep.view->addSubview(mScanBtn->getTitleTxt());
  mScanStep.view->addSubview(mScanBtn->getColorPushBT());
  placeStep(mScanStep);
}

// ---- Menus ----------------------------------------------------------------------------------

void Quirel_StandardMode::setStandardItem(const fnd::Dictionary* parameters, bool filmAdapter) {
  // Stands in for missing parameters. The references taken below may point into it, so it has to
  // live until the end of the method.
  const fnd::Dictionary empty;
  const fnd::Dictionary& p = parameters ? *parameters : empty;
  // A missing key reads as an empty list: that menu stays empty.
  const fnd::Dictionary& source = p.dictionary("ImageSource");
  const fnd::Dictionary& destination = p.dictionary("Destination");
  // Only what the scanner has: film with the adapter, the feeder sources with a feeder, the
  // two-sided ones (10 and 11) with a feeder that turns the pages.
  const bool feeder = mScannerInfo && mScannerInfo->isADF();
  // Testing feeder first also guards the pointer, since feeder is true only when scanner
  // information exists.
  const bool twoSided = feeder && mScannerInfo->isTwoSidedADF();
  if (mImageSourcePopup) {
    for (const fnd::Value& item : source.array("MenuItem")) {
      // With no film adapter and a one-sided feeder, a list of 1, 4, 7 and 10 leaves 1 and 7: 4
      // needs the adapter and 10 needs a two-sided feeder. Without a feeder only 1 is left.
      const int v = item.toInt();
      if (!filmAdapter && (v == 4 || v == 5)) continue;
      if (!feeder && v >= 6 && v <= 11) continue;
      if (!twoSided && (v == 10 || v == 11)) continue;
      mImageSourcePopup->addPopupItemWithTitle(uiText("SIMS" + std::to_string(v)), v);
    }
  }
  const int d = destination.intValue("DefaultValue");
  if (mDestinationPopup) {
    const char* prefix = panelVer(1400) ? "DST" : "SDST";
    for (const fnd::Value& item : destination.array("MenuItem")) {
      const int v = item.toInt();
      const std::string title = uiText(prefix + std::to_string(v));
      // The popup keeps two sets of entries, told apart by the last argument. Destination 2 goes
      // only into the first set.
      mDestinationPopup->addPopupItemWithTitle(title, v, false);
      if (v != 2) mDestinationPopup->addPopupItemWithTitle(title, v, true);
    }
    // Called once both sets are complete, so the menu starts out with the platen entries.
    mDestinationPopup->setPlatenModeMenu();
  }
  setMenuItem_OutputSizePopupBT(d);
  // Follows the filling of the menus, so the entries that the defaults may select are already
  // there.
  setDefaultSetting(parameters);
  initModelessDialogs();
}

// Rebuilds the menu from nothing, so it can be called at each change of destination. The entry 0
// is present for every destination, and -1 stops there. 1 takes the display sizes, 0 the print
// sizes, and any other number the list in mOcrArray.
void Quirel_StandardMode::setMenuItem_OutputSizePopupBT(int destination) {
  if (!mOutputSizePopup) return;
  mOutputSizePopup->removeAllPopupItems();
  mOutputSizePopup->addPopupItemWithTitle(uiText("IDS_SIM_SIZE_FREE"), 0);
  if (destination == -1) return;
  const std::optional<OutputSizeList>& list =
      destination == 1 ? mDisplayArray : (destination == 0 ? mPrintArray : mOcrArray);
  // A list that was never set adds nothing, and neither does an empty slot in it. A size without a
  // name still gets an entry, with an empty title.
  if (list) {
    for (const auto& size : *list)
      if (size) mOutputSizePopup->addPopupItemWithTitle(size->getName().value_or(""), size->getIndex());
  }
  // Destination 2 ends with its sizes. The others get a separator and an entry with the number -1,
  // which opens the way to adding and deleting sizes and is not itself a size.
  if (destination == 2) return;
  mOutputSizePopup->addSeparatorItem();
  mOutputSizePopup->addPopupItemWithTitle(uiText("IDS_ADV_FAV_ADD_DELETE"), -1);
}

// ---- Layout ---------------------------------------------------------------------------------

kit::View* Quirel_StandardMode::getStepView(Step step) const {
  // The result is null before the steps are built and after they are released, so callers have to
  // check it. There is no default label, which lets a compiler warn when a new Step has no case.
  switch (step) {
    case Step::ImageSource: return mImageSourceStep.view.get();
    case Step::Preview: return mPreviewStep.view.get();
    case Step::Destination: return mDestinationStep.view.get();
    case Step::OutputSize: return mOutputSizeStep.view.get();
    case Step::AdjustCrop: return mAdjustCropStep.view.get();
    case Step::ImageCorrect: return mImageCorrectStep.view.get();
    case Step::Scan: return mScanStep.view.get();
  }
  return nullptr;
}

kit::View* Quirel_StandardMode::getCorrectRowView(CorrectRow row) const {
  switch (row) {
    case CorrectRow::ColorPattern: return mColorPatternView.get();
    case CorrectRow::AutoDoc: return mAutoDocCorrectView.get();
    case CorrectRow::AutoPhoto: return mAutoPhotoCorrectView.get();
    case CorrectRow::Book: return mBookCorrectView.get();
    case CorrectRow::BackLight: return mLightCorrectView.get();
    case CorrectRow::Fading: return mFadingCorrectView.get();
    case CorrectRow::RemoveDust: return mRemoveDustView.get();
    case CorrectRow::ReduceDustFAU: return mReduceDustFAUView.get();
  }
  return nullptr;
}

// The colour pattern row has a push button instead of a check box, so it gives null even when the
// panel is complete.
Quirel_CTRLS_STDCheckBox* Quirel_StandardMode::getCorrectCheckBox(CorrectRow row) const {
  switch (row) {
    case CorrectRow::AutoDoc: return mAutoDocCorrectCbx.get();
    case CorrectRow::AutoPhoto: return mAutoPhotoCorrectCbx.get();
    case CorrectRow::Book: return mBookCorrectCbx.get();
    case CorrectRow::BackLight: return mLightCorrectCbx.get();
    case CorrectRow::Fading: return mFadingCorrectCbx.get();
    case CorrectRow::RemoveDust: return mRemoveDustCbx.get();
    case CorrectRow::ReduceDustFAU: return mReduceDustFAUCbx.get();
    case CorrectRow::ColorPattern: return nullptr;
  }
  return nullptr;
}

Quirel_NoFocusImageView* Quirel_StandardMode::getScanNumberImage(bool adf) const {
  return adf ? mScanBtnNumImage_ADF.get() : mScanStep.number.get();
}

// Stacks the visible steps downwards from the top of the tab, changing only their vertical
// position. It has to run again whenever a step is shown, hidden or resized.
void Quirel_StandardMode::setFrameStandardItem() {
  if (!mMainTab) return;
  // Leaves 10 points free at the top. In a content area 600 high the image source step, 54 high,
  // goes to 590 - 54 = 536, and the preview step, 65 high, to 471.
  double top = mMainTab->getTabView()->contentRect().size.height - 10;
  for (const StepParts* step : {&mImageSourceStep, &mPreviewStep, &mDestinationStep, &mOutputSizeStep,
                                &mAdjustCropStep, &mImageCorrectStep, &mScanStep}) {
    kit::View* view = step->view.get();
    // A hidden step does not move top, so the next visible one closes the gap.
    if (!view || view->isHidden()) continue;
    fnd::Rect frame = view->frame();
    frame.origin.y = top - frame.size.height;
    view->setFrame(frame);
    top = frame.origin.y;
  }
  mMainTab->getTabView()->setNeedsDisplay(true);
}

// Stacks the visible correction rows under the group's title, and from version 1700 on first
// shrinks or grows the group to fit them. Run it after showing or hiding a row.
void Quirel_StandardMode::setFrameInImageCorrectView() {
  if (!mImageCorrectTxt || !mImageCorrectStep.view) return;
  // This is the order on screen from top to bottom. It differs from the order in which the rows
  // are built, and changing it here is what moves a row.
  const std::array<kit::View*, 8> rows{mAutoDocCorrectView.get(), mRemoveDustView.get(),   mReduceDustFAUView.get(),
                                       mFadingCorrectView.get(),  mLightCorrectView.get(), mBookCorrectView.get(),
                                       mAutoPhotoCorrectView.get(), mColorPatternView.get()};
  if (panelVer(1700)) {
    // Starts with 32 for the title. Book, backlight and fading at 30 each and the pattern row at
    // 36 then give 32 + 90 + 36 = 158.
    double height = kStdDecorSize;
    for (kit::View* row : rows)
      if (row && !row->isHidden()) height += row->frame().size.height;
    fnd::Rect frame = mImageCorrectStep.view->frame();
    frame.size.height = height;
    mImageCorrectStep.view->setFrame(frame);
    // The group's height has changed, so the steps have to be stacked again, or the scan step
    // would overlap it or leave a gap.
    setFrameStandardItem();
  }
  // Read after the resize, because the title moves with the group's top. With a height of 158 it
  // is at 126, so fading goes to 96, backlight to 66, book to 36 and the pattern row to 0, exactly
  // filling the group.
  double y = mImageCorrectTxt->getTextFRect().origin.y;
  for (kit::View* row : rows) {
    if (!row || row->isHidden()) continue;
    fnd::Rect frame = row->frame();
    frame.origin.y = y - frame.size.height;
    row->setFrame(frame);
    y = frame.origin.y;
  }
}

// Brings the tool tips into line with the enabled state of the controls, so it has to run again
// after controls are enabled or disabled. Controls that do not exist are skipped.
void Quirel_StandardMode::setEnabledToolTips() {
  auto apply = [this](kit::Control* control, const char* key) {
    if (!control) return;
    // A disabled control loses its tip. The empty text is also what lets the next call set it
    // again once the control is enabled.
    if (!control->isEnabled()) {
      control->setToolTip("");
      return;
    }
    // A tip that is already there is kept, which saves looking the text up on each call. It also
    // means that a changed text for the same control would not show until the tip has been
    // cleared.
    if (control->toolTip().empty()) control->setToolTip(uiText(key, "ToolTips"));
  };
  if (mImageSourcePopup) apply(mImageSourcePopup->getPopupBT(), "IDC_SP_CMB_SOURCESELECT");
  if (mPreviewBtn) apply(mPreviewBtn->getColorPushBT(), "IDC_SP_PREVIEW");
  if (mDestinationPopup) apply(mDestinationPopup->getPopupBT(), "IDC_SP_CMB_SELECT_PURPOSE");
  if (mOutputSizePopup) apply(mOutputSizePopup->getPopupBT(), "IDC_SP_CMB_OUTPUTSIZE");
  if (mDirectionBtn) {
    kit::Control* icon = mDirectionBtn->getIconBT();
    apply(icon, "IDC_SP_SWAPASPECT_BTN");
    // The label follows its button.
    if (kit::TextField* label = mDirectionBtn->getTitleTxt()) {
      // The button's state is tested here, not the label's, so both tips appear and vanish
      // together.
      if (!icon->isEnabled())
        label->setToolTip("");
      else if (label->toolTip().empty())
        label->setToolTip(uiText("IDC_SP_SWAPASPECT_BTN", "ToolTips"));
    }
  }
  if (mAutoDocCorrectCbx) apply(mAutoDocCorrectCbx->getCheckBox(), "IDC_SP_CHK_EFFECT_AUTO_DOCUMENT");
  if (mRemoveDustCbx) apply(mRemoveDustCbx->getCheckBox(), "IDC_SP_CHK_EFFECT_REMOVE_DUST");
  if (mReduceDustFAUCbx) apply(mReduceDustFAUCbx->getCheckBox(), "IDC_SP_CHK_EFFECT_REDUCE_DUST");
  if (mFadingCorrectCbx) apply(mFadingCorrectCbx->getCheckBox(), "IDC_SP_CHK_EFFECT_FADINGCORRECT");
  if (mLightCorrectCbx) apply(mLightCorrectCbx->getCheckBox(), "IDC_SP_CHK_EFFECT_BACKLIGHT");
  if (mBookCorrectCbx) apply(mBookCorrectCbx->getCheckBox(), "IDC_SP_CHK_EFFECT_CUBS");
  if (mColorPatternBtn) apply(mColorPatternBtn->getPushBT(), "IDC_SP_COLOR_PATTERN");
  if (mScanBtn) apply(mScanBtn->getColorPushBT(), "IDC_MS_BTN_MULTI_SCAN");
  if (mPrefBtn) apply(mPrefBtn->getPushBT(), "IDC_MAINSHEET_PREFSET");
  if (mCloseWindowBtn) apply(mCloseWindowBtn->getPushBT(), "IDC_MAINSHEET_CLOSE");
}

// ---- Release --------------------------------------------------------------------------------

void Quirel_StandardMode::releaseStandardItem() {
  // Steps leave the tab before their pieces go.
  for (StepParts* step : {&mImageSourceStep, &mPreviewStep, &mDestinationStep, &mOutputSizeStep, &mAdjustCropStep,
                          &mImageCorrectStep, &mScanStep})
    stdDetach(step->view.get());
  // Resetting a step destroys its view and its decorations. By now all the steps have left the
  // tab, so it holds no pointer to a view that is about to go. Controls inside a step need no
  // detaching of their own from the tab, since they left it with the step.
  for (StepParts* step : {&mImageSourceStep, &mPreviewStep, &mDestinationStep, &mOutputSizeStep, &mAdjustCropStep,
                          &mImageCorrectStep, &mScanStep})
    *step = StepParts{};
  mScanBtnNumImage_ADF.reset();
  mImageSourcePopup.reset();
  mPreviewBtn.reset();
  mDestinationPopup.reset();
  mOutputSizePopup.reset();
  mDirectionBtn.reset();
  mAdjustCropTxt.reset();
  mImageCorrectTxt.reset();
  // The rows go before the check boxes and the pattern button whose views they contain, in the
  // same order as the steps above: container first, contents afterwards.
  for (auto* row : {&mColorPatternView, &mAutoDocCorrectView, &mAutoPhotoCorrectView, &mBookCorrectView,
                    &mLightCorrectView, &mFadingCorrectView, &mRemoveDustView, &mReduceDustFAUView})
    row->reset();
  mColorPatternBtn.reset();
  for (auto* box : {&mAutoDocCorrectCbx, &mAutoPhotoCorrectCbx, &mBookCorrectCbx, &mLightCorrectCbx,
                    &mFadingCorrectCbx, &mRemoveDustCbx, &mReduceDustFAUCbx})
    box->reset();
  mScanBtn.reset();
  // These two are not made by the builders above, but setEnabledToolTips uses them. Clearing them
  // makes its null checks skip them from now on.
  mPrefBtn = nullptr;
  mCloseWindowBtn = nullptr;
}
