/*
 * Builds a modal message box from measures taken first: the text is measured against the visible
 * display, and the resulting layout sizes the window and places the icons and, through its width,
 * the buttons. The views are made as unique pointers and then handed to the content view, while
 * the box keeps raw pointers to them. A click ends the modal run with its code, and the window
 * callbacks put the box's level back when it has changed.
 */
#include "launcher/ShowMessageDialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Cursor.h"
#include "kit/ImageView.h"
#include "kit/TextField.h"
#include "launcher/DSBundleStr.h"
#include "launcher/DisplayManager.h"
#include "launcher/PVLocalizedBundle.h"
#include "launcher/PVLocalizedString.h"
#include "ui/windows/MessageBoxLayout.h"
#include "ui/windows/MessageBoxWindow.h"

namespace {

// The badge: the driver's icon while its main window answers, else the program's own.
kit::Image badgeImage(const void* box) {
  // An empty answer leads to the program's own icon at the end of the function.
  const std::string dsBundle = Zorvik_DSBundleStr::ask(box);
  if (!dsBundle.empty()) {
    if (const fnd::Bundle* bundle = fnd::Bundle::withIdentifier(dsBundle)) {
      const std::string icon = bundle->infoDictionary().string("CFBundleIconFile");
      if (!icon.empty()) {
        std::string path = bundle->pathForResource(icon);
        // The plain lookup comes first; the "pictures" folder is tried only when that finds
        // nothing.
        if (path.empty()) path = bundle->pathForResource(icon, "", "pictures");
        if (!path.empty()) return kit::Image::fromFile(path);
      }
    }
    // Once a bundle identifier was given, a missing bundle, icon name or file leaves the badge
    // empty; the program's icon does not step in.
    return {};
  }
  const std::string icon = fnd::Bundle::main().infoDictionary().string("CFBundleIconFile");
  return icon.empty() ? kit::Image() : kit::Image::named(icon);
}

}  // namespace

double Zorvik_ShowMessageDialog::maximumTextWidth(double visibleWidth) {
  // Only the width of the screen is known here, so the other parts of the rectangle are 0.
  return Quirel_MessageBoxLayout::maximumTextWidth(fnd::Rect(0, 0, visibleWidth, 0));
}

Zorvik_ShowMessageDialog::Zorvik_ShowMessageDialog(const std::string& text, std::int32_t buttonKind,
                                                   std::int32_t messageType)
    : kit::Window(fnd::Rect{{0, 0}, {Quirel_MessageBoxLayout::kWindowWidth, Quirel_MessageBoxLayout::kMinWindowHeight}},
                  kit::kTitledWindowMask),
      Quirel_MainWindowTaker(static_cast<kit::Window*>(this)) {
  const Zorvik_PVLocalizedString strings(Zorvik_PVLocalizedBundle::askDataSource());

  // Laid out as the driver's box: the same measures and the same pure layout.
  Quirel_MessageBoxWindow::Measured measured = Quirel_MessageBoxWindow::measure(
      text, messageType, Quirel_MessageBoxLayout::kTextX, Zorvik_DisplayManager().getVisibleDisplayFrame());
  // Copied out, so the frames below do not depend on `measured` once its text view has been moved
  // away.
  const Quirel_MessageBoxLayout::Result layout = measured.layout;
  std::unique_ptr<kit::TextField> textView = std::move(measured.text);
  setContentSize(fnd::Size{layout.windowWidth, layout.windowHeight});
  setLevel(kLevel);
  // Closing does not free the box; its lifetime stays with whoever made it.
  setReleasedWhenClosed(false);
  setDelegate(this);
  // Titled as the driver's boxes; untitled, the toolkit would name it after the program.
  setTitle(strings.ls_localizedStringForKey(Quirel_MessageBoxWindow::kTitleKey, "UserInterface").value_or(""));

  auto caution = std::make_unique<kit::ImageView>(layout.cautionFrame);
  caution->setImageScaling(kit::ImageScaling::ProportionallyUpOrDown);
  caution->setImage(kit::Image::named("caution"));
  auto badge = std::make_unique<kit::ImageView>(layout.badgeFrame);
  badge->setImageScaling(kit::ImageScaling::ProportionallyUpOrDown);
  badge->setImage(badgeImage(this));

  const double W = layout.windowWidth;
  // Captures by reference, `strings` included, so it is for use within the constructor only. A key
  // without a translation gives an empty title.
  auto makeButton = [&](const fnd::Rect& frame, const char* key, void (Zorvik_ShowMessageDialog::*action)(kit::Control*)) {
    auto button = std::make_unique<kit::Button>(frame);
    button->setBezelStyle(kit::BezelStyle::Rounded);
    button->setButtonType(kit::ButtonType::MomentaryPushIn);
    button->setIgnoresMultipleClicks(true);
    button->setTitle(strings.ls_localizedStringForKey(key, "UserInterface").value_or(""));
    button->setTarget(this, action);
    return button;
  };
  auto ok = makeButton(Quirel_MessageBoxLayout::okButtonFrame(W), "IDMAC_OK_BTN", &Zorvik_ShowMessageDialog::clickOkBtn);
  auto cancel = makeButton(Quirel_MessageBoxLayout::cancelButtonFrame(W), "IDMAC_CANCEL_BTN", &Zorvik_ShowMessageDialog::clickCancelBtn);

  kit::View* content = contentView();
  setAlertText(text);
  // The content view owns the text view from here on; the member is a borrowed pointer, good as
  // long as that view keeps its child.
  mMsgTextF = static_cast<kit::TextField*>(content->addSubview(std::move(textView)));
  mImageView = static_cast<kit::ImageView*>(content->addSubview(std::move(caution)));
  mImageView2 = static_cast<kit::ImageView*>(content->addSubview(std::move(badge)));
  mOkBtn = static_cast<kit::Button*>(content->addSubview(std::move(ok)));
  mCancelBtn = static_cast<kit::Button*>(content->addSubview(std::move(cancel)));

  // Needs both buttons made and stored, since it takes them by reference.
  Quirel_MessageBoxWindow::setButtonRoles(*this, *mOkBtn, *mCancelBtn, buttonKind);

  // Last, so that whoever answers by calling setMainWindow() meets a finished box.
  postShowMessage();
}

// The box is its own delegate, and its delegate base is destroyed before its window base: without
// this the window would still point at a delegate already gone.
Zorvik_ShowMessageDialog::~Zorvik_ShowMessageDialog() { setDelegate(nullptr); }

void Zorvik_ShowMessageDialog::clickOkBtn(kit::Control* sender) {
  // With its action cleared, the button cannot stop a modal run a second time. A null sender is
  // accepted, and the run still stops.
  if (sender) sender->clearAction();
  kit::Application::shared().stopModalWithCode(1);
}

void Zorvik_ShowMessageDialog::clickCancelBtn(kit::Control* sender) {
  if (sender) sender->clearAction();
  kit::Application::shared().stopModalWithCode(0);
}

void Zorvik_ShowMessageDialog::mouseMoved(const kit::Event&) { kit::Cursor::arrow().set(); }

void Zorvik_ShowMessageDialog::windowDidBecomeKey(kit::Window&) {
  // Sets the level only when it differs, so an update that finds it right changes nothing.
  if (level() != kLevel) setLevel(kLevel);
}

void Zorvik_ShowMessageDialog::windowDidUpdate(kit::Window&) {
  if (level() != kLevel) setLevel(kLevel);
}
