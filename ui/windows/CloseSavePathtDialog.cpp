/*
 * Tells the user which folder the pictures went to, either modally or beside the running program.
 * The preferences must be set before createDialog, which reads the save path once and builds the
 * window; showDialog or showModalDialog follows, and closeDialog ends it. OK takes one of three
 * ways: it stops the modal run, it is noted in mCancelEv for the next cancel status that arrives,
 * or it is posted as kClickPost. Which one applies depends on mDisplayModal and mAttachEv.
 */
#include "ui/windows/CloseSavePathtDialog.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "kit/Application.h"
#include "ui/base/MessageText.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/base/PostNotification.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/windows/AfterScanWindowLevels.h"

namespace {

constexpr double kSpGap = 10;
constexpr double kSpButtonHeight = 32;

// The height of 100 is provisional; the label is then cut to the height its text needs at this
// width, rounded up to a whole unit.
std::unique_ptr<kit::TextField> savePathLabel(const std::string& text, double x, double y, double width) {
  auto field = kit::TextField::wrappingLabelWithString(text, fnd::Rect(x, y, width, 100));
  field->setFrame(fnd::Rect(x, y, width, std::ceil(field->heightForWidth(width))));
  return field;
}

// `path` with links resolved as far as it exists.
std::filesystem::path savePathResolved(const std::string& path) {
  std::error_code error;
  // weakly_canonical accepts a path whose last parts do not exist. If it reports an error, the
  // path is only tidied as text, so "/a/../b" becomes "/b" with no links followed.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::path(path).lexically_normal() : resolved;
}

}  // namespace

Quirel_CloseSavePathtDialog::Quirel_CloseSavePathtDialog(fnd::NotificationCenter& center) : mCenter(center) {
  // Listens from construction on, before there is a window, so a status can attach early. The
  // handler captures this, which is why the destructor has to remove the observer.
  mCenter.addObserver(this, kMousedownPost, nullptr, [this](const fnd::Notification& n) {
    if (!n.userInfo) return;
    if (const fnd::Value* v = n.userInfo->find("pCancelSts"))
      closeSelectMousedownEvent2(v->toObject<Quirel_progressCancelStatus>());
  });
}

Quirel_CloseSavePathtDialog::~Quirel_CloseSavePathtDialog() {
  mCenter.removeObserver(this);
  if (mWindow) {
    // The delegate goes first, so that hiding the window cannot call back into an object that is
    // being destroyed.
    mWindow->setDelegate(nullptr);
    mWindow->setStopEvent(true);
    mWindow->orderOut();
  }
}

// Falls back to the key when the table has no text for it or gives kNone.
std::string Quirel_CloseSavePathtDialog::text(const char* key, const char* table) const {
  const Quirel_PVLocalizedString strings(MES_LocalizerForBundle(mBundleStr));
  std::string value = strings.ls_localizedStringForKey(key, table).value_or(key);
  return value == Quirel_PVLocalizedString::kNone ? std::string(key) : value;
}

// Takes the last part of the resolved folder, so "/home/u/Pictures" gives "Pictures", and a folder
// that is a link gives the name of its target.
std::string Quirel_CloseSavePathtDialog::displayNameAtPicturesDirectory() {
  const std::filesystem::path pictures = savePathResolved(fnd::Paths::picturesDir());
  std::string name = pictures.filename().string();
  if (name.empty()) name = pictures.parent_path().filename().string();  // given with a trailing "/"
  return name;
}

// With pictures in "/home/u/Pictures", "/home/u/Pictures/scans/" becomes "Pictures/scans". Whole
// path parts are compared, so "/home/u/Pictures2" does not match and is returned as it was given,
// less a trailing "/".
std::string Quirel_CloseSavePathtDialog::displaySavePath(const std::string& given) {
  std::string path = given;
  // The size test keeps the root "/" from becoming empty.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return path;
  const std::filesystem::path resolved = savePathResolved(path);
  const std::filesystem::path pictures = savePathResolved(fnd::Paths::picturesDir());
  auto p = resolved.begin();
  for (auto q = pictures.begin(); q != pictures.end(); ++q, ++p) {
    if (q->empty()) break;  // a trailing "/"
    // Running out of parts here means the path lies above the pictures folder, which also leaves
    // it unchanged.
    if (p == resolved.end() || *p != *q) return path;
  }
  std::string shown = displayNameAtPicturesDirectory();
  // p now stands at the first part below the pictures folder. For the folder itself nothing is
  // left, and the name alone is shown.
  for (; p != resolved.end(); ++p) {
    if (p->empty()) continue;
    shown += "/" + p->string();
  }
  return shown;
}

void Quirel_CloseSavePathtDialog::createDialog() {
  // A second call changes nothing, so preferences set after the first call do not reach the text.
  if (mWindow) return;
  mBundleStr = Quirel_PVLocalizedBundle::askWindowController(this, mCenter);
  mWindow = std::make_unique<Quirel_CloseSelectWindow>(fnd::Rect(400, 200, kWidth, 400), kit::kTitledWindowMask);
  mWindow->setReleasedWhenClosed(false);
  mWindow->setTitle(text("IDD_ASK_TEMPLATE_STR", "UserInterface"));
  mWindow->setLevel(kLevel);
  mWindow->setDelegate(this);
  kit::View* content = mWindow->contentView();

  auto ok = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(175, 5, 100, kSpButtonHeight));
  ok->setBezelStyle(kit::BezelStyle::Rounded);
  ok->setButtonType(kit::ButtonType::MomentaryPushIn);
  ok->setTitle(text("IDMAC_OK_BTN", "UserInterface"));
  ok->setTarget(this, &Quirel_CloseSavePathtDialog::clickOkBtnAction);
  mOkBtn = static_cast<Quirel_NoFocusButton*>(content->addSubview(std::move(ok)));
  // y is the bottom edge of the next view, and the stack grows upwards: the line sits at 47, the
  // check box at 62 and the explanation at 97. From there on the heights depend on the texts.
  double y = 5 + kSpButtonHeight + kSpGap;

  auto separator = std::make_unique<kit::Box>(fnd::Rect(10, y, 430, 5));
  separator->setBoxType(kit::BoxType::Separator);
  mSeparator = static_cast<kit::Box*>(content->addSubview(std::move(separator)));
  y += 5 + kSpGap;

  auto check = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(10, y, 430, 25));
  check->setButtonType(kit::ButtonType::Switch);
  check->setTitle(text("IDC_AUTOCLOSE_CHECK_STR", "UserInterface"));
  check->setState(0);
  mCheckBox = static_cast<Quirel_NoFocusButton*>(content->addSubview(std::move(check)));
  y += 25 + kSpGap;

  auto explain = savePathLabel(text("PVTO_SAVED_FOLDER_DIALOG2", "PictavoTrivo"), 10, y, 430);
  y += explain->frame().size.height + kSpGap;
  mExplainTextF = static_cast<kit::TextField*>(content->addSubview(std::move(explain)));

  std::string savePath = mPreferenceInfo ? mPreferenceInfo->getSavePath().value_or("") : "";
  // No folder chosen: the pictures were saved in the pictures folder, as the save does it.
  if (savePath.empty()) savePath = fnd::Paths::picturesDir();
  const std::string shown = displaySavePath(savePath);
  // displaySavePath drops the trailing "/" too, so both sides must lose it before they are
  // compared. Otherwise "/data/scans/" would differ from "/data/scans" and be shown twice.
  if (savePath.size() > 1 && savePath.back() == '/') savePath.pop_back();
  // A folder shown by its desktop name ("Pictures") gets the path it stands for on a second
  // line: the name alone does not say where the files are.
  auto folder = savePathLabel(shown == savePath ? shown : shown + "\n" + savePath, 27, y, 413);
  // A path may have no spaces to break at. The new break mode can change the number of lines, so
  // the height is measured again.
  folder->setLineBreakMode(kit::LineBreakMode::CharWrapping);
  folder->setFrame(fnd::Rect(27, y, 413, std::ceil(folder->heightForWidth(413))));
  folder->setToolTip(savePath);
  y += folder->frame().size.height + kSpGap;
  mSavePathStr = static_cast<kit::TextField*>(content->addSubview(std::move(folder)));

  auto heading = savePathLabel(text("PVTO_SAVED_FOLDER_DIALOG", "PictavoTrivo"), 10, y, 430);
  y += heading->frame().size.height + kSpGap;
  mTitleTextF = static_cast<kit::TextField*>(content->addSubview(std::move(heading)));

  mWindow->setContentSize(fnd::Size(kWidth, y));
  // Read out as it opens: where the files went, in the order a person reads it.
  mWindow->setAlertText(mTitleTextF->stringValue() + "\n" + mSavePathStr->stringValue() + "\n" +
                        mExplainTextF->stringValue());

  // Registered last, when the window and its views exist. Both observers belong to this, so a
  // single removeObserver(this) drops them.
  mCenter.addObserver(this, "appBecomeActiveFromMainPost", nullptr,
                      [this](const fnd::Notification&) { appBecomeActiveFromMain(); });
  mCenter.addObserver(this, "appResignActiveFromMainPost", nullptr,
                      [this](const fnd::Notification&) { appResignActiveFromMain(); });
}

void Quirel_CloseSavePathtDialog::showDialog(kit::Window* parent) {
  // The mode is stored before the early return because clickOkBtn chooses its way by it.
  mDisplayModal = false;
  mParentWindow = parent;
  if (!mWindow || mWindow->isVisible()) return;
  Quirel_AfterScanWindowLevels::placeAndShow(*mWindow, Quirel_AfterScanWindowLevels::centredOn(mWindow->frame(), parent),
                                             mOkBtn);
}

// Blocks until clickOkBtn stops the run and hides the window. Without a window it answers 1 at
// once, so the result does not tell whether the notice was seen.
std::int32_t Quirel_CloseSavePathtDialog::showModalDialog(kit::Window* parent) {
  mDisplayModal = true;
  mParentWindow = parent;
  if (!mWindow) return 1;
  mWindow->setDefaultButton(mOkBtn);
  kit::Application::shared().runModalForWindow(*mWindow);
  return 1;
}

// Events still queued for the window are thrown away before it closes, so a late click is not
// delivered. A modal window is not closed here, as clickOkBtn hides it. Removing the observer also
// ends the subscription made in the constructor. The window object stays, so isChecked can still
// be read.
void Quirel_CloseSavePathtDialog::closeDialog() {
  if (mWindow) {
    mWindow->setStopEvent(true);
    if (!mDisplayModal && mWindow->isVisible()) {
      kit::Application::shared().discardEventsMatchingMask(kit::kAnyEventMask, mWindow.get());
      mWindow->close();
    }
  }
  mCenter.removeObserver(this);
}

bool Quirel_CloseSavePathtDialog::isChecked() const { return mCheckBox && mCheckBox->state() != 0; }

// The first status to arrive gets 0 and switches OK from posting to noting. If OK is then clicked,
// the next status gets 1, and so do later ones, since mCancelEv is not cleared.
void Quirel_CloseSavePathtDialog::closeSelectMousedownEvent2(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (!status) return;
  status->setCancelNum(0);
  mAttachEv = 1;
  if (mCancelEv > 0) status->setCancelNum(1);
}

void Quirel_CloseSavePathtDialog::clickOkBtnAction(kit::Control*) { clickOkBtn(); }

void Quirel_CloseSavePathtDialog::clickOkBtn() {
  if (mDisplayModal) {
    kit::Application::shared().stopModal();
    if (mWindow) mWindow->orderOut();
    return;
  }
  // Once a status has attached, the answer waits for the next one to collect it, and nothing is
  // posted.
  if (mAttachEv != 0) {
    mCancelEv = 1;
    return;
  }
  // Set ahead of the post, so it already holds while the observers run. The sender is the object
  // given to setUIMObject, or this dialog if there is none.
  if (mWindow) mWindow->setStopEvent(true);
  Quirel_PostNotification(mCenter).postExternalNotificationName(kClickPost, mUIMObject ? mUIMObject : this,
                                                                fnd::makeShared(fnd::Dictionary{}));
}

void Quirel_CloseSavePathtDialog::levelForActivity(kit::Window& window) {
  // appBecomeActiveFromMain passes the same two levels, so change them together.
  Quirel_AfterScanWindowLevels::levelForActivity(window, mParentWindow, 3, kLevel);
}

void Quirel_CloseSavePathtDialog::windowDidBecomeKey(kit::Window& window) { levelForActivity(window); }

void Quirel_CloseSavePathtDialog::windowDidUpdate(kit::Window& window) { levelForActivity(window); }

void Quirel_CloseSavePathtDialog::appBecomeActiveFromMain() {
  Quirel_AfterScanWindowLevels::comeForward(mWindow.get(), mParentWindow, 3, kLevel);
}

// Takes effect only between createDialog, which subscribes to the post, and closeDialog, which
// unsubscribes.
void Quirel_CloseSavePathtDialog::appResignActiveFromMain() { Quirel_AfterScanWindowLevels::stepBack(mWindow.get()); }
