/*
 * Builds and runs a modal notice made of a picture, a wrapped text, a check box and OK. The
 * constructor wraps the text first to learn its height, places the picture above it and sizes the
 * window last. runModal then blocks in the application's modal loop until clickOkBtn stops it with
 * code 1, after which it marks the dialog closed and closes it. The tick is copied into mChecked
 * when the box is clicked, so the caller can read isChecked after the run.
 */
#include "ui/windows/BookCorrectDialog.h"

#include "kit/Application.h"
#include "kit/View.h"
#include "ui/base/MessageText.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/model/UIScannerInfo.h"

namespace {

constexpr double kBookGap = 10;
constexpr double kBookOkHeight = 32;
constexpr double kBookSeparatorHeight = 5;
constexpr double kBookCheckBoxY = 50;
constexpr double kBookCheckBoxHeight = 25;
constexpr double kBookTextX = 20;

}  // namespace

// The fixed parts add up to 312 (200 + 25 + 5 + 32 and five gaps of 10), so a text 40 high gives
// 352. The constructor places the views by its own y values, so a changed height or gap has to be
// changed there too.
double Quirel_BookCorrectDialog::contentHeightForText(double textHeight) {
  return kPictureHeight + kBookGap + textHeight + kBookGap + kBookCheckBoxHeight + kBookGap + kBookSeparatorHeight +
         kBookGap + kBookOkHeight + kBookGap;
}

std::unique_ptr<Quirel_BookCorrectDialog> Quirel_BookCorrectDialog::initWithSetting(
    const Quirel_UIScannerInfo* scannerInfo) {
  return std::unique_ptr<Quirel_BookCorrectDialog>(new Quirel_BookCorrectDialog(scannerInfo));
}

Quirel_BookCorrectDialog::Quirel_BookCorrectDialog(const Quirel_UIScannerInfo* scannerInfo)
    : kit::Window(fnd::Rect(400, 200, kWidth, 200), kit::kTitledWindowMask) {
  // The caller's unique_ptr owns this window, and isChecked is read after the close, so closing
  // must not release it.
  setReleasedWhenClosed(false);
  setDelegate(this);
  setLevel(kLevel);
  // The texts come from the bundle the main-window controller names.
  mBundleStr = Quirel_PVLocalizedBundle::askWindowController(this);
  // uiText looks up through mBundleStr, so it can be called from here on but not earlier.
  setTitle(uiText("IDD_ASK_TEMPLATE_STR"));
  kit::View* content = contentView();

  auto ok = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(130, 5, 100, kBookOkHeight));
  ok->setBezelStyle(kit::BezelStyle::Rounded);
  ok->setButtonType(kit::ButtonType::MomentaryPushIn);
  ok->setTitle(uiText("IDMAC_OK_BTN"));
  ok->setAction([this] { clickOkBtn(); });
  mOkBtn = static_cast<Quirel_NoFocusButton*>(content->addSubview(std::move(ok)));

  auto separator = std::make_unique<kit::Box>(fnd::Rect(10, 40, 340, kBookSeparatorHeight));
  separator->setBoxType(kit::BoxType::Separator);
  mSeparator = static_cast<kit::Box*>(content->addSubview(std::move(separator)));

  auto check = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(30, kBookCheckBoxY, 300, kBookCheckBoxHeight));
  check->setButtonType(kit::ButtonType::Switch);
  check->setTitle(uiText("IDC_BOOKEXPLAIN_CHK_STR"));
  check->setAction([this] { clickCheckBox(); });
  mCheckBox = static_cast<Quirel_NoFocusButton*>(content->addSubview(std::move(check)));

  // Without a record both version tests are false, which selects the older text and picture. The
  // two tests are separate: a scanner that passes this one but not the 1500 one gets the newer
  // text with the older picture.
  const bool newer14 = scannerInfo && scannerInfo->isVer1400Later();
  const std::string message =
      newer14 ? uiText("IDC_TXT_BOOKEXPLAIN_STR") + "\r\r" + uiText("IDC_TXT_BOOKEXPLAIN2_STR")
              : uiText("IDMAC_CHKBOXDLG_TXT_MSG_BOOKCORRECT");
  const double textY = kBookCheckBoxY + kBookCheckBoxHeight + kBookGap;
  auto field = kit::TextField::wrappingLabelWithString(message, fnd::Rect(kBookTextX, textY, kTextWidth, 1000));
  // The height of 1000 above is provisional; the real one comes from wrapping the text at
  // kTextWidth, and the picture and the window height build on it.
  const double textHeight = field->heightForWidth(kTextWidth);
  field->setFrame(fnd::Rect(kBookTextX, textY, kTextWidth, textHeight));
  mMsgTextF = static_cast<kit::TextField*>(content->addSubview(std::move(field)));

  const bool newer15 = scannerInfo && scannerInfo->isVer1500Later();
  mPictureName = newer15 ? kNewerPicture : kOlderPicture;
  auto picture = std::make_unique<Quirel_NoFocusImageView>(fnd::Rect(0, textY + textHeight + kBookGap, kWidth,
                                                                     kPictureHeight));
  picture->setImageScaling(kit::ImageScaling::ProportionallyDown);
  picture->setImage(kit::Image::named(mPictureName, kPictureFolder));
  mImageView = static_cast<Quirel_NoFocusImageView*>(content->addSubview(std::move(picture)));

  setContentSize(fnd::Size(kWidth, contentHeightForText(textHeight)));
}

Quirel_BookCorrectDialog::~Quirel_BookCorrectDialog() { setDelegate(nullptr); }

// A key with no entry, or one that yields kNone, is shown as the key itself.
std::string Quirel_BookCorrectDialog::uiText(const std::string& key) const {
  const Quirel_PVLocalizedString strings(MES_LocalizerForBundle(mBundleStr));
  std::string text = strings.ls_localizedStringForKey(key, "UserInterface").value_or(key);
  return text == Quirel_PVLocalizedString::kNone ? key : text;
}

int Quirel_BookCorrectDialog::runModal() {
  setDefaultButton(mOkBtn);
  const int code = kit::Application::shared().runModalForWindow(*this);
  // Set before close(), so acceptsUserInput already answers false while the window closes. Nothing
  // sets it back, so a dialog object serves one run.
  mCloseFlg = true;
  close();
  return code == 1 ? 1 : 0;
}

void Quirel_BookCorrectDialog::clickOkBtn() { kit::Application::shared().stopModalWithCode(1); }

void Quirel_BookCorrectDialog::clickCheckBox() { mChecked = mCheckBox->state() != 0; }

void Quirel_BookCorrectDialog::windowDidBecomeKey(kit::Window& window) {
  // The level is written only when it differs, as this also runs on window updates.
  if (window.level() != kLevel) window.setLevel(kLevel);
}

void Quirel_BookCorrectDialog::windowDidUpdate(kit::Window& window) {
  if (window.level() != kLevel) window.setLevel(kLevel);
}

