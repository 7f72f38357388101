/*
 * Shows scanned pictures in a scrolling strip and turns the Close button into an answer for the
 * scanning side. createDialog has to come before showDialog, which otherwise shows nothing, and
 * before the pictures, which otherwise are not added. addImage reads a file either by path or
 * through a held folder descriptor, and both routes end in addImageObject, which numbers the
 * picture, places it and scrolls. A Close click depends on mAttachEv: at 0 it is posted outward,
 * afterwards it is kept in mCancelEv until the next cancel status arrives. closeDialog takes the
 * window down and ends the observing.
 */
#include "ui/windows/ScanResultDialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "foundation/RunTempFolder.h"

#include "kit/Application.h"
#include "ui/base/MessageText.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/base/PostNotification.h"
#include "ui/windows/AfterScanWindowLevels.h"

namespace {

constexpr double kScanResultWidth = 500;
constexpr double kScanResultHeight = 240;
constexpr double kScanResultTopGap = 30;

}  // namespace

Quirel_ScanResultDialog::Quirel_ScanResultDialog(fnd::NotificationCenter& center) : mCenter(center) {
  // Registered here, not in createDialog, so a cancel status can arrive before there is a window.
  // A post without userInfo or without the entry is ignored.
  mCenter.addObserver(this, kMousedownPost, nullptr, [this](const fnd::Notification& n) {
    if (!n.userInfo) return;
    if (const fnd::Value* v = n.userInfo->find("pCancelSts"))
      scanResultMousedownEvent2(v->toObject<Quirel_progressCancelStatus>());
  });
}

Quirel_ScanResultDialog::~Quirel_ScanResultDialog() {
  // Observers go first because their lambdas hold this; the delegate is cleared before orderOut so
  // the window cannot call back into an object being destroyed.
  mCenter.removeObserver(this);
  if (mWindow) {
    mWindow->setDelegate(nullptr);
    mWindow->setStopEvent(true);
    mWindow->orderOut();
  }
}

std::string Quirel_ScanResultDialog::uiText(const char* key) const {
  const Quirel_PVLocalizedString strings(MES_LocalizerForBundle(mBundleStr));
  // A missing text, or one equal to kNone, falls back to the key, which then shows in the window.
  std::string text = strings.ls_localizedStringForKey(key, "UserInterface").value_or(key);
  return text == Quirel_PVLocalizedString::kNone ? std::string(key) : text;
}

void Quirel_ScanResultDialog::createDialog() {
  if (mWindow) return;
  // Must precede the first uiText call, which picks its strings through mBundleStr.
  mBundleStr = Quirel_PVLocalizedBundle::askWindowController(this, mCenter);

  mWindow = std::make_unique<Quirel_ScanResultWindow>(fnd::Rect(400, 200, kScanResultWidth, kScanResultHeight),
                                                      kit::kTitledWindowMask);
  mWindow->setReleasedWhenClosed(false);
  mWindow->setTitle(uiText("IDD_SCAN_RESULT_STR"));
  mWindow->setLevel(kLevel);
  mWindow->setDelegate(this);
  kit::View* content = mWindow->contentView();

  auto heading = std::make_unique<kit::TextField>(fnd::Rect(10, 210, 480, 20));
  heading->setDrawsBackground(false);
  heading->setBezeled(false);
  heading->setEditable(false);
  heading->setSelectable(false);
  heading->setStringValue(uiText("IDC_LIST_TITLE_STR"));
  mTextField = static_cast<kit::TextField*>(content->addSubview(std::move(heading)));

  auto scroll = std::make_unique<kit::ScrollView>(fnd::Rect(10, 45, 480, 160));
  scroll->setHasHorizontalScroller(true);
  scroll->setHasVerticalScroller(false);
  scroll->setBorderType(kit::BorderType::BezelBorder);
  scroll->setAutoresizingMask(kit::kViewWidthSizable);
  scroll->setHorizontalLineScroll(kItemPitch);
  auto clip = std::make_unique<kit::ClipView>(fnd::Rect(0, 0, 400, 160));
  auto document = std::make_unique<kit::View>(fnd::Rect(0, 0, 400, 160));
  document->setAutoresizingMask(kit::kViewMinXMargin | kit::kViewMinYMargin);
  // Taken before the move hands ownership to the clip view; addImageObject adds the items to this
  // view.
  mDocumentView = document.get();
  clip->setDocumentView(std::move(document));
  mClipView = clip.get();
  scroll->setContentView(std::move(clip));
  mScrollView = static_cast<kit::ScrollView*>(content->addSubview(std::move(scroll)));

  auto separator = std::make_unique<kit::Box>(fnd::Rect(5, 35, 490, 5));
  separator->setBoxType(kit::BoxType::Separator);
  mSeparator = static_cast<kit::Box*>(content->addSubview(std::move(separator)));

  auto close = std::make_unique<Quirel_NoFocusButton>(fnd::Rect(380, 2, 120, 32));
  close->setBezelStyle(kit::BezelStyle::Rounded);
  close->setButtonType(kit::ButtonType::MomentaryPushIn);
  close->setTitle(uiText("IDC_MAINSHEET_CLOSE_STR"));
  // Close stays disabled until setEnableCloseButton(true).
  close->setEnabled(false);
  close->setTarget(this, &Quirel_ScanResultDialog::clickCloseBtnAction);
  mCloseBtn = static_cast<Quirel_NoFocusButton*>(content->addSubview(std::move(close)));

  mCenter.addObserver(this, "appBecomeActiveFromMainPost", nullptr,
                      [this](const fnd::Notification&) { appBecomeActiveFromMain(); });
  mCenter.addObserver(this, "appResignActiveFromMainPost", nullptr,
                      [this](const fnd::Notification&) { appResignActiveFromMain(); });
}

void Quirel_ScanResultDialog::showDialog(kit::Window* parent) {
  // Kept even when the window is not shown below, since the level handlers use it.
  mParentWindow = parent;
  if (!mWindow || mWindow->isVisible()) return;
  fnd::Rect frame = mWindow->frame();
  if (parent) {
    const fnd::Rect p = parent->frame();
    // Centred over the parent, with the top edge 30 below the parent's: a parent at (100, 100)
    // sized 800 x 700 and a frame of 500 x 240 give (250, 530). Without a parent the frame stays
    // where it was.
    frame.origin.x = p.origin.x + (p.size.width - frame.size.width) / 2;
    frame.origin.y = p.origin.y + p.size.height - frame.size.height - kScanResultTopGap;
  }
  Quirel_AfterScanWindowLevels::placeAndShow(*mWindow, frame, mCloseBtn);
  mCenter.post(kShowStatusPost, this);
}

bool Quirel_ScanResultDialog::isInsideFolders(const std::string& path, const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Links and dots are resolved as far as the path exists. A failure answers false, so addImage
  // keeps the file.
  const fs::path file = fs::weakly_canonical(fs::path(path), error);
  if (error || file.empty()) return false;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::error_code folderError;
    const fs::path root = fs::weakly_canonical(fs::path(folder), folderError);
    if (folderError || root.empty()) continue;
    // Compared element by element, so "/tmp/x" is not inside "/tm".
    auto f = file.begin();
    bool inside = true;
    for (auto r = root.begin(); r != root.end(); ++r) {
      if (r->empty()) continue;  // a trailing slash
      if (f == file.end() || *f != *r) {
        inside = false;
        break;
      }
      ++f;
    }
    // Something must be left after the folder's elements: /tmp/x/a.bmp is inside /tmp/x, but
    // /tmp/x itself is not.
    if (inside && f != file.end()) return true;
  }
  return false;
}

void Quirel_ScanResultDialog::addImage(const std::string& path, std::int32_t erase) {
  if (path.empty()) return;
  // Files in the working folder take the descriptor route and are not checked against
  // mTemporaryFolders.
  if (fnd::RunTempFolder::holds(path)) return addHeldImage(path, erase);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  const kit::Image image = kit::Image::fromFile(path);
  if (image.isValid()) addImageObject(image);
  // Does not depend on the picture being valid: a temporary file that gave no picture is removed
  // too.
  if (erase == 1) {
    // Only the data source's own temporary files go; anything else stays where it is.
    if (isInsideFolders(path, mTemporaryFolders)) std::filesystem::remove(path, error);
  }
}

// A file of the program's own working folder is read and removed through the descriptor held
// from the folder's making: a folder renamed, or replaced by a link, under its name since is
// never followed, and only the file read is removed, while its name still holds it.
void Quirel_ScanResultDialog::addHeldImage(const std::string& path, std::int32_t erase) {
  const std::filesystem::path file(path);
  const int folder = fnd::RunTempFolder::openHeld(file.parent_path().string());
  if (folder < 0) return;
  const std::string name = file.filename().string();
  // O_NOFOLLOW makes a link under this name fail to open, and O_NONBLOCK keeps a pipe from
  // stalling the call before fstat can rule it out.
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat read {};
  // Asked of the open descriptor, so type and identity belong to the very file that is read.
  if (fd >= 0 && ::fstat(fd, &read) == 0 && S_ISREG(read.st_mode)) {
    const kit::Image image = kit::Image::fromDescriptor(fd);
    if (image.isValid()) addImageObject(image);
    struct stat now {};
    if (erase == 1 && ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == read.st_dev &&
        now.st_ino == read.st_ino)
      ::unlinkat(folder, name.c_str(), 0);
  }
  if (fd >= 0) ::close(fd);
  ::close(folder);
}

void Quirel_ScanResultDialog::addImageObject(const kit::Image& image) {
  if (!mDocumentView) return;
  const std::int32_t n = static_cast<std::int32_t>(mImageViewList.size()) + 1;
  auto item = std::make_unique<Quirel_ScanResultImage>(n, image);
  mImageViewList.push_back(static_cast<Quirel_ScanResultImage*>(mDocumentView->addSubview(std::move(item))));

  // Up to four items the strip stays at the left: four give 480 - 6 = 474, less than the scroll
  // view's 480. A fifth gives 597, and x = 597 asks for the far right, where the newest item is.
  double width = n * kItemPitch - 3;
  double x = 0;
  if (n <= 4)
    width -= 3;
  else
    x = width;
  fnd::Rect frame = mDocumentView->frame();
  frame.size.width = width;
  // The document is widened before scrolling, so that the new end exists to scroll to.
  mDocumentView->setFrame(frame);
  mScrollView->scrollToPoint(fnd::Point(x, 80));
  mScrollView->display();
}

void Quirel_ScanResultDialog::closeDialog() {
  if (mWindow) {
    mWindow->setStopEvent(true);
    if (mWindow->isVisible()) {
      // Events still queued for the window are dropped before it closes. The status is posted only
      // from this branch, so closing a hidden dialog posts nothing.
      kit::Application::shared().discardEventsMatchingMask(kit::kAnyEventMask, mWindow.get());
      mWindow->close();
      mCenter.post(kCloseStatusPost, this);
    }
  }
  // Also ends the constructor's observer, so cancel statuses no longer arrive; the window object
  // itself lives until the destructor.
  mCenter.removeObserver(this);
}

void Quirel_ScanResultDialog::clickCloseBtnAction(kit::Control*) { clickCloseBtn(); }

void Quirel_ScanResultDialog::clickCloseBtn() {
  // No cancel status has come yet that could carry the answer, so the request goes outward
  // instead.
  if (mAttachEv == 0) {
    if (mWindow) mWindow->setStopEvent(true);
    Quirel_PostNotification(mCenter).postExternalNotificationName(kClickClosePost, mUIMObject ? mUIMObject : this,
                                                                  nullptr);
  } else {
    // Only remembered; scanResultMousedownEvent2 hands it over with the next status.
    mCancelEv = 1;
  }
}

void Quirel_ScanResultDialog::setEnableCloseButton(bool enabled) {
  if (mCloseBtn) mCloseBtn->setEnabled(enabled);
}

void Quirel_ScanResultDialog::scanResultMousedownEvent2(const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  if (!status) return;
  // Each call first answers 0, then 1 if a click is on record. mCancelEv is not cleared, so after
  // one such click every later status gets 1 as well.
  status->setCancelNum(0);
  mAttachEv = 1;
  if (mCancelEv > 0) status->setCancelNum(1);
}

// Run on key changes and on window updates, so the level is worked out afresh each time.
void Quirel_ScanResultDialog::levelForActivity(kit::Window& window) {
  Quirel_AfterScanWindowLevels::levelForActivity(window, mParentWindow, 2, kLevel);
}

void Quirel_ScanResultDialog::windowDidBecomeKey(kit::Window& window) { levelForActivity(window); }

void Quirel_ScanResultDialog::windowDidUpdate(kit::Window& window) { levelForActivity(window); }

void Quirel_ScanResultDialog::appBecomeActiveFromMain() {
  Quirel_AfterScanWindowLevels::comeForward(mWindow.get(), mParentWindow, 2, kLevel);
}

void Quirel_ScanResultDialog::appResignActiveFromMain() { Quirel_AfterScanWindowLevels::stepBack(mWindow.get()); }
