/*
 * Lays out the older brightness and contrast panel from top to bottom: channel menu with fold
 * button, graph area, two input rows, then the buttons. The two rows come from one table and fill
 * mInputs in table order. The inherited members are set here instead of by the base class's
 * construction, and the button actions forward to the base operations. Observers and the two
 * content heights come last, when the controls exist.
 */
#include "ui/adjust/OldStyleToneBCDialog.h"

#include "kit/Font.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "ui/controls/CTRLS_ToneBCChannelPopup.h"
#include "ui/controls/CTRLS_ToneBCGraph.h"
#include "ui/controls/CTRLS_ToneBCInputTextF.h"
#include "ui/controls/DlgBackgroundView.h"
#include "ui/controls/DlgImageView.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/NoFocusButton.h"

namespace {
// Positions of one input row, measured from the bottom of the panel, with its title key and three
// picture names.
struct OldToneBCRow {
  const char* title;
  double fieldY, sliderY;
  const char* images[3];  // left end, bar, right end
};
// Row 0 is brightness and row 1 is contrast; the loop below stores them in mInputs under the same
// index.
constexpr OldToneBCRow kOldToneBCRows[2] = {
    {"IDC_PGBC_BRGHT_LABEL_STR", 122, 94, {"AdvBri2", "BrightnessBar", "AdvBri1"}},
    {"IDC_PGBC_CNTRST_LABEL_STR", 70, 44, {"AdvCon2", "ContrastBar", "AdvCon1"}},
};
}  // namespace

void Quirel_OldStyleToneBCDialog::createToneBCDialog(fnd::Size size) {
  setOlderLayout({Code::HIST});
  createPanel(size, "IDD_PAGE_TONE_BC_STR", true);
  const kit::Font small = kit::Font::systemFont(10);
  // Leaves a strip of 33 above the graph area for the channel menu. In a panel 352 high that strip
  // starts at y 319, so the menu at top + 4 sits at 323.
  mLowerHeight = size.height - kGraphAreaHeight - 33;

  mBackgroundView = installBackgroundViews(size, fnd::Rect(0, 0, size.width, size.height), mSubContentView);
  // Switched off so that a change of this view's height does not shift or stretch the controls by
  // the automatic resizing rules.
  mBackgroundView->setAutoresizesSubviews(false);
  auto addImage = [&](kit::View* parent, fnd::Rect frame, const char* name, kit::ImageScaling scaling) {
    return mImageViews.emplace_back(addPicture(parent, frame, name, scaling));
  };

  // Channel menu, and the fold button to its right.
  const double top = mLowerHeight + kGraphAreaHeight;
  mChannelPopupBtn = std::make_unique<Quirel_CTRLS_ToneBCChannelPopup>();
  mChannelPopupBtn->setTitleTxtTitle(localized("IDC_PGBC_CH_LABEL_STR"));
  mChannelPopupBtn->setTitleTxtRect(10, top + 10, 60, 13);
  mChannelPopupBtn->setPopupBTRect(70, top + 4, 110, 22);
  mChannelPopupBtn->setPopupBTFont(small);
  mChannelPopupBtn->getPopupBT()->setNotificationType(2);
  mBackgroundView->addSubview(mChannelPopupBtn->getTitleTxt());
  mBackgroundView->addSubview(mChannelPopupBtn->getPopupBT());
  mChannelPopupBtn->setPopupBTAction();
  auto fold = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(190, top + 9, 17, 18));
  fold->setButtonType(kit::ButtonType::MomentaryChange);
  fold->setBezelStyle(kit::BezelStyle::ShadowlessSquare);
  fold->setBordered(false);
  fold->setImagePosition(kit::ImagePosition::ImageLeft);
  fold->setImage(kit::Image::fromFile(getFileName("Folditem")));
  fold->setAction([this] { act_changeBtnClick(); });
  // The view tree takes over the button, and the member keeps a plain pointer to it. The cast
  // holds because the object was created as this type just above.
  mChangeBtn = static_cast<Quirel_NoFocusButton*>(mBackgroundView->addSubview(std::move(fold)));

  // Graph area.
  buildGraphArea(size.width, "GradationverticalBar", "GradationHorizonBar");
  mGraphAreaView->setToolTip(mWindow->title());

  for (int r = 0; r < 2; ++r) {
    const OldToneBCRow& look = kOldToneBCRows[r];
    auto input = makeInputRow(look.title, look.fieldY, look.fieldY, look.fieldY - 2, look.sliderY, small);
    // Raises the end pictures a little above the slider's y: 96.5 for brightness and 46.5 for
    // contrast.
    const double endY = look.sliderY + 2.5;
    addImage(mBackgroundView, fnd::Rect(2, endY, 20, 20), look.images[0], kit::ImageScaling::ProportionallyUpOrDown);
    addImage(mBackgroundView, fnd::Rect(24, look.sliderY - 4, 172, 8), look.images[1], kit::ImageScaling::AxesIndependently);
    addImage(mBackgroundView, fnd::Rect(198, endY, 20, 20), look.images[2], kit::ImageScaling::ProportionallyUpOrDown);
    mBackgroundView->addSubview(input->getSlider());
    // The move comes last in the loop, since input is empty afterwards and the slider is fetched
    // through it just before.
    mInputs[static_cast<std::size_t>(r)] = std::move(input);
  }

  addSeparator(mBackgroundView, fnd::Rect(10, 36, size.width - 20, 1));
  auto makeButton = [&](const char* key, double x, std::function<void()> action) {
    Quirel_NoFocusButton* b = addPushButton(mBackgroundView, key, fnd::Rect(x, 4, 98, 28), small, std::move(action));
    widenToTitle(*b);
    return b;
  };
  mResetBtn = makeButton("IDC_PGADV_IPROC_RESET_BTN_STR", 8, [this] { act_resetBtnClick(); });
  mCloseBtn = makeButton("IDC_MAINSHEET_CLOSE_STR", 114, [this] { act_closeBtnClick(); });

  popupSelected = 3;
  // The menu gets its entries before entry 0 is selected, and mToneBCChannel is set to match that
  // selection.
  fillChannelMenu();
  mToneBCChannel = 0;
  mChannelPopupBtn->select(0);
  mChgBtnOnOffState = true;
  setToolTipsToneBC();
  registerToneBCObservers({Code::HIST, Code::CURVE, Code::FINAL, Code::INFO});
  storeContentHeights();
  // The folded height is the open height less the graph area, so it is worked out after the
  // heights have been stored.
  mContentHeight_Close = mContentHeight_Open - kGraphAreaHeight;
}
