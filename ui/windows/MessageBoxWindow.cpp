/*
 * Builds a message box in two stages. The static measure fits the text to a screen and returns the
 * label together with the layout; the constructor then sizes the window from that result and takes
 * over the label, adding the caution sign and the badge. Buttons come afterwards through addButton
 * and get their keys from setButtonRoles. As its own delegate, the window restores its level
 * whenever an update or a change of key window finds it altered.
 */
#include "ui/windows/MessageBoxWindow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "foundation/Bundle.h"
#include "kit/Button.h"
#include "kit/Cursor.h"
#include "kit/View.h"
#include "ui/base/DSBundleStr.h"
#include "ui/windows/DisplayManager.h"
#include "ui/windows/MessageFunctions.h"

namespace {

constexpr const char* kIconFileKey = "CFBundleIconFile";

std::string lowercase(std::string s) {
  // Going through unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The picture a bundle's "CFBundleIconFile" names: a file of the bundle, else one of our pictures.
kit::Image iconOfBundle(const fnd::Bundle& bundle, bool mainBundle) {
  const fnd::Value& name = bundle.infoDictionary().get(kIconFileKey);
  if (!name.isString() || name.toString().empty()) return {};
  const std::string file = name.toString();
  std::string type;
  // Only the main bundle's name is completed: "App" is looked up with type "icns", while
  // "App.ICNS" already has the extension and keeps an empty type.
  if (mainBundle && lowercase(std::filesystem::path(file).extension().string()) != ".icns") type = "icns";
  const std::string path = bundle.pathForResource(file, type);
  kit::Image image = path.empty() ? kit::Image() : kit::Image::fromFile(path);
  // Reached when the bundle has no such file as well as when the file does not load.
  if (!image.isValid()) image = kit::Image::named(file);
  return image;
}

}  // namespace

Quirel_MessageBoxWindow::Measured Quirel_MessageBoxWindow::measure(const std::string& text,
                                                                  std::int32_t messageType, double textX) {
  return measure(text, messageType, textX, Quirel_DisplayManager().getVisibleDisplayFrame());
}

Quirel_MessageBoxWindow::Measured Quirel_MessageBoxWindow::measure(const std::string& text,
                                                                  std::int32_t messageType, double textX,
                                                                  const fnd::Rect& screen) {
  using L = Quirel_MessageBoxLayout;
  const float maximum = L::maximumTextWidth(screen);
  const kit::Font font = kit::Font::messageFont(0);
  // Measured as the wrapping label draws: its insets at the left and the right, unrounded.
  constexpr double inset = 2 * kit::TextField::kLabelInset;
  // The inset is added to widths here and taken off again in heightOf, so both speak of the
  // label's outer width. The floor of 1 keeps a very narrow label from asking for a zero or
  // negative wrapping width.
  auto widthOf = [&font](const std::string& s) { return font.widthOfString(s) + inset; };
  auto heightOf = [&font](const std::string& s, double width) {
    return font.heightForWidth(s, std::max(1.0, width - inset));
  };
  auto layoutOf = [&](const std::string& s) {
    return L::compute(widthOf(s), [&](double width) { return heightOf(s, width); }, messageType, maximum, textX);
  };
  // The length limit for a word is counted in lines: type 1 takes the screen's maximum text width
  // as its line, other types the default width.
  const double line = messageType == 1 ? maximum : L::kDefaultTextWidth;
  std::string shown = L::shortenLongWords(text, line * L::kLongestWordLines, widthOf);
  L::Result layout = layoutOf(shown);
  const double tallest = L::maximumWindowHeight(screen);
  // Each cut uses the width of the previous layout, and the shorter text may be laid out
  // differently, so the height is checked again. After three rounds the last layout stands.
  for (int round = 0; round < 3 && layout.windowHeight > tallest; ++round) {
    shown = L::cutToHeight(shown, layout.textWidth, tallest - L::kTopAndBottom, heightOf);
    layout = layoutOf(shown);
  }
  Measured m;
  m.fullText = text;
  m.layout = layout;
  m.text = kit::TextField::wrappingLabelWithString(shown, layout.textFrame);
  m.text->setFont(font);
  if (shown != text) m.text->setToolTip(text);
  return m;
}

// The layout is read before the label is moved out of measured in the body; the label's frame came
// from that same layout.
Quirel_MessageBoxWindow::Quirel_MessageBoxWindow(Measured measured)
    : kit::Window(fnd::Rect(0, 0, measured.layout.windowWidth, measured.layout.windowHeight), kit::kTitledWindowMask),
      layout_(measured.layout),
      ls_(MES_LocalizerForBundle(MES_DataSourceBundleStr())) {
  setLevel(kLevel);
  setReleasedWhenClosed(false);
  setDelegate(this);
  // The boxes name no title of their own; untitled, the toolkit would name them after the program.
  setTitle(uiText(kTitleKey));

  kit::View* content = contentView();
  // Gets the uncut text, even when the label shows a shortened one.
  setAlertText(measured.fullText);
  mMsgTextF = static_cast<kit::TextField*>(content->addSubview(std::move(measured.text)));

  auto caution = std::make_unique<Quirel_NoFocusImageView>(layout_.cautionFrame);
  caution->setImageScaling(kit::ImageScaling::ProportionallyUpOrDown);
  caution->setImage(kit::Image::named(kCautionPicture));
  mImageView = static_cast<Quirel_NoFocusImageView*>(content->addSubview(std::move(caution)));

  auto badge = std::make_unique<Quirel_NoFocusImageView>(layout_.badgeFrame);
  badge->setImageScaling(kit::ImageScaling::ProportionallyUpOrDown);
  badge->setImage(badgeImage());
  mImageView2 = static_cast<Quirel_NoFocusImageView*>(content->addSubview(std::move(badge)));
}

// The delegate base is destroyed before the kit::Window base, so the pointer is cleared while both
// still exist.
Quirel_MessageBoxWindow::~Quirel_MessageBoxWindow() { setDelegate(nullptr); }

kit::Image Quirel_MessageBoxWindow::badgeImage() {
  // The driver's icon while its main window answers; the program's own otherwise.
  const std::string dsBundle = Quirel_DSBundleStr::ask(this);
  if (!dsBundle.empty()) {
    // An unknown identifier, or a bundle without a usable icon, also ends at the program's own
    // icon.
    if (const fnd::Bundle* bundle = fnd::Bundle::withIdentifier(dsBundle)) {
      kit::Image image = iconOfBundle(*bundle, false);
      if (image.isValid()) return image;
    }
  }
  return iconOfBundle(fnd::Bundle::main(), true);
}

std::string Quirel_MessageBoxWindow::uiText(const std::string& key) const {
  // A lookup can miss in two ways, with no value or with the kNone marker; both show the key.
  std::string text = ls_.ls_localizedStringForKey(key, "UserInterface").value_or(key);
  return text == Quirel_PVLocalizedString::kNone ? key : text;
}

kit::Button* Quirel_MessageBoxWindow::addButton(const fnd::Rect& frame, const std::string& titleKey) {
  auto button = std::make_unique<kit::Button>(frame);
  button->setBezelStyle(kit::BezelStyle::Rounded);
  button->setButtonType(kit::ButtonType::MomentaryPushIn);
  button->setIgnoresMultipleClicks(true);
  button->setTitle(uiText(titleKey));
  // The content view owns the button; the returned pointer is for wiring it up and must not be
  // deleted.
  return static_cast<kit::Button*>(contentView()->addSubview(std::move(button)));
}

void Quirel_MessageBoxWindow::setButtonRoles(kit::Window& box, kit::Button& ok, kit::Button& cancel,
                                             std::int32_t buttonKind) {
  // Starting point for every kind; the switch changes only what differs, so an unlisted kind keeps
  // Return on OK and a visible Cancel.
  ok.setKeyEquivalent("\r");
  cancel.setKeyEquivalent("");
  switch (buttonKind) {
    case 2:
      // OK gives up Return, so the two buttons do not both claim it.
      ok.setKeyEquivalent("");
      cancel.setKeyEquivalent("\r");
      break;
    case 1:
      cancel.setKeyEquivalent("\x1b");
      break;
    case 0:
      cancel.setHidden(true);
      break;
    default:
      break;
  }
  // Default and cancel button by kind: 0 gives OK and OK, 1 gives OK and Cancel, 2 gives Cancel
  // and Cancel.
  box.setDefaultButton(buttonKind == 2 ? &cancel : &ok);
  box.setCancelButton(buttonKind == 0 ? &ok : &cancel);
}

void Quirel_MessageBoxWindow::mouseMoved(const kit::Event&) { kit::Cursor::arrow().set(); }

void Quirel_MessageBoxWindow::windowDidBecomeKey(kit::Window& window) {
  // Set only on a difference, so a level change that itself caused another callback would not
  // repeat endlessly.
  if (window.level() != kLevel) window.setLevel(kLevel);
}

void Quirel_MessageBoxWindow::windowDidUpdate(kit::Window& window) {
  if (window.level() != kLevel) window.setLevel(kLevel);
}
