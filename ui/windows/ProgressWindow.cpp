/*
 * Builds, shows, updates and puts away the window that reports a running scan. Creation resets the
 * scan's state, takes a view tree and sizes its boxes; percentages, times and messages then reach
 * the views through raw member pointers. Closing hides the native window instead of destroying it,
 * and a timer builds the next view tree ahead of time. WindowStatus ties the parts together: once
 * it is cancelled, those reports return early until a release or a new creation resets it. mBuilt
 * tells a window in use from one that is merely kept. Settings must be given before creation,
 * which reads the layout.
 */
#include "ui/windows/ProgressWindow.h"

#include <cmath>
#include <set>

#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "foundation/Timer.h"
#include "kit/Box.h"
#include "kit/Button.h"
#include "kit/ProgressIndicator.h"
#include "kit/Screen.h"
#include "kit/TextField.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "ui/base/MessageText.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PostNotification.h"
#include "ui/base/ProgressLayout.h"
#include "ui/controls/NoFocusProgressIndicator.h"
#include "ui/windows/DisplayManager.h"
#include "ui/windows/MessageInfoView.h"
#include "ui/windows/ScannerConnectWindow.h"

namespace {

using Layout = Quirel_ProgressLayout;

// The live windows, so that a notification's sender is only taken for a window when it is one.
std::set<const Quirel_ProgressWindow*>& liveProgressWindows() {
  // Made on first use, so a window constructed during static initialisation still finds the set
  // ready.
  static std::set<const Quirel_ProgressWindow*> windows;
  return windows;
}

constexpr double kSideMargin = 20;
constexpr double kCancelWidth = 120;
constexpr double kCancelTop = 89;
constexpr double kRowHeight = 17;
constexpr double kDisclosureSide = 20;
constexpr double kStatusLabelWidth = 110;
constexpr const char* kPictureFolder = "quirel_r14";

std::string percentString(int value) { return fnd::stringWithFormat("%d%@", value, "%"); }

}  // namespace

Quirel_ProgressWindow::Quirel_ProgressWindow(fnd::NotificationCenter& center)
    : mCenter(center), mPLSobj(MES_LocalizerForBundle(Quirel_PVLocalizedBundle::askDataSource(center))) {
  liveProgressWindows().insert(this);
  // Every height this window takes is scaled by its screen's factor (1 with no screen).
  const kit::Screen screen = kit::Screen::mainScreen();
  mUserSpaceScaleFactor = screen.exists() ? screen.userSpaceScaleFactor() : 1.0;
}

Quirel_ProgressWindow::~Quirel_ProgressWindow() {
  // Leaving the live set first makes fromNotification answer null for a notification handled while
  // the rest is torn down.
  liveProgressWindows().erase(this);
  closeSilentTimeWindowMainThreadMode();
  closeScannerConnectWindowwMainThreadMode();
  destroyWindow();
}

Quirel_ProgressWindow* Quirel_ProgressWindow::fromNotification(const fnd::Notification& notification) {
  // The sender may be an object of another type or one already gone, so the pointer is only
  // compared as an address with the live set and is not dereferenced here.
  const auto* window = static_cast<const Quirel_ProgressWindow*>(notification.sender);
  if (!window || !liveProgressWindows().count(window)) return nullptr;
  return const_cast<Quirel_ProgressWindow*>(window);
}

// --- settings ---------------------------------------------------------------------------------

fnd::SharedDictionary Quirel_ProgressWindow::getUIParameterDictionaryAtInitSettingData(
    const fnd::Dictionary* initSetting) {
  if (!initSetting) return nullptr;
  // A dictionary handed over directly wins, and then no file is read.
  const fnd::Value& given = initSetting->get("Uthric");
  if (given.isDictionary()) return fnd::makeShared(given.toDictionary());
  // The named file, else the model's own file in the parameter folder, as the controller reads it.
  std::string path = initSetting->get("InitFile").isString() ? initSetting->get("InitFile").toString() : std::string();
  if (path.empty()) {
    const fnd::Value& folder = initSetting->get("InitPath");
    const fnd::Value& model = initSetting->get("Model");
    if (!folder.isString() || !model.isString()) return nullptr;
    // The join adds no separator, so the folder must end with one: "/p/" and model "X1" give
    // "/p/PVX1.xml".
    path = folder.toString() + "PV" + model.toString() + ".xml";
  }
  fnd::PropertyList::Result read = fnd::PropertyList::readFile(path);
  // A file that cannot be read or does not hold a dictionary gives null, which
  // setInitSettingMainThreadMode takes as leaving the present settings alone.
  if (!read.ok() || !read.value->isDictionary()) return nullptr;
  return fnd::makeShared(read.value->toDictionary());
}

// Without a ScannerInfo dictionary every setting stays as it was. Call this before creation:
// placeBoxes and DisclosereBTAction read layoutType at each call, so a change while a window is in
// use would size the old views for the other layout.
void Quirel_ProgressWindow::setInitSettingMainThreadMode(const fnd::SharedDictionary& initSetting) {
  fnd::SharedDictionary parameters = getUIParameterDictionaryAtInitSettingData(initSetting.get());
  if (!parameters) return;
  const fnd::Value* scanner = parameters->find("ScannerInfo");
  if (!scanner || !scanner->isDictionary()) return;
  const fnd::Dictionary& info = scanner->toDictionary();
  layoutType = info.boolean("Ver1500Later") ? Layout::kNewerLayout : Layout::kOlderLayout;
  mVer16L = info.boolean("Ver1600Later");
  mVer17L = info.boolean("Ver1700Later");
  setResourcesBundlePath(info.string("ResourcesBundlePath"));
}

void Quirel_ProgressWindow::setResourcesBundlePath(const std::string&) {
  // The pictures always come from the library's own picture bundle.
  mResourcesBundlePath = fnd::Bundle::main().pathForResource(kPictureFolder, "bundle", "pictures");
}

// --- texts ------------------------------------------------------------------------------------

std::string Quirel_ProgressWindow::uiText(const std::string& key) const {
  if (key.empty()) return {};
  // A text that is not found, or that comes back as the kNone marker, is replaced by its key, so a
  // label shows the key and not the marker.
  std::string text = mPLSobj.ls_localizedStringForKey(key, "UserInterface").value_or(key);
  return text == Quirel_PVLocalizedString::kNone ? key : text;
}

std::string Quirel_ProgressWindow::messageText(std::int32_t number) const {
  const std::optional<std::string> bundle = mPLSobj.bundleStr();
  return MES_GetMessageStringAndInfomation(number, std::nullopt, bundle, nullptr, nullptr, nullptr);
}

// The parent owns the new field; the returned pointer is borrowed and dies with the parent's tree.
// A null key makes an empty field to be filled later. The alignment is a kit::TextAlignment value
// passed as an int.
kit::TextField* Quirel_ProgressWindow::setTextFieldInfo(kit::View* parent, const fnd::Rect& frame, int alignment,
                                                const char* key, bool wrapping) {
  const std::string text = key ? uiText(key) : std::string();
  auto field = wrapping ? kit::TextField::wrappingLabelWithString(text, frame) : kit::TextField::labelWithString(text, frame);
  field->setEditable(false);
  field->setSelectable(false);
  field->setBezeled(false);
  field->setBordered(false);
  field->setDrawsBackground(false);
  field->setAlignment(static_cast<kit::TextAlignment>(alignment));
  return static_cast<kit::TextField*>(parent->addSubview(std::move(field)));
}

// --- building ---------------------------------------------------------------------------------

void Quirel_ProgressWindow::postProgressStatus() { mCenter.post(kProgressStatusPost, this); }

void Quirel_ProgressWindow::askMainWindow() {
  // Cleared first, so that the main window of the last scan is not used again if nobody answers
  // the post. While it is null, showing centres the window by itself and the level falls back to
  // kWaitLevel.
  uimWindow = nullptr;
  mCenter.post(kSetMainWindowObjectPost, this);
}

void Quirel_ProgressWindow::createProgressWindowMainThreadMode() { createProgressWindowMainThread_NRT(); }

void Quirel_ProgressWindow::createProgressWindowMainThread_NRT() {
  // A second build starts from a fresh window state: what the last scan showed goes.
  releaseProgressWindowMainThread();
  showFlg = false;
  DetailDisp = false;
  DetailSimpleDisp = true;
  WindowStatus = kStatusIdle;
  postProgressStatus();
  mdispMode = 0;
  // The hook and the cancel of the last scan are forgotten here.
  // attachMousedownEventMainThreadMode therefore has to come after creation, or its status object
  // is dropped again.
  mAttachEv = 0;
  mCancelEv = 0;
  mCancelStatus.reset();
  calibShowFlag = false;
  askMainWindow();
  freeCrops();
  mDisplayCopyGammaWhenRACS2 = false;
  mStartAnimationFlg = false;
  windowHSt = 0;
  if (mResourcesBundlePath.empty()) setResourcesBundlePath({});

  // The window itself is made once for its layout and kept hidden between scans: making a
  // native window for every scan costs the scan more than its views do. Only its views are
  // built afresh, so every scan starts from the same state as the first.
  const double width = Layout::contentWidth(layoutType);
  if (!pWindow || mWindowLayout != layoutType) {
    // The old window goes before its successor is made, and its views go with it. The member
    // pointers to them must not be used until setViewPointers or buildViews below has replaced
    // them.
    pWindow.reset();
    pWindow = std::make_unique<kit::Window>(fnd::Rect(0, 0, width, 700), kit::kTitledWindowMask);
    pWindow->setHasShadow(true);
    pWindow->setReleasedWhenClosed(false);
    pWindow->setExcludedFromWindowsMenu(true);
    mWindowLayout = layoutType;
    // The two layouts use different picture names, so the images are loaded along with the window.
    // They must be there before buildInfoBox, which puts spreadItem on the disclosure button.
    foldItem = kit::Image::named(layoutType == Layout::kNewerLayout ? "BT_FOLD" : "Folditem", kPictureFolder);
    spreadItem = kit::Image::named(layoutType == Layout::kNewerLayout ? "BT_SPREAD" : "Spreaditem", kPictureFolder);
  } else {
    // The kept window may still have the folded or unfolded height of the last scan, so it goes
    // back to the starting size.
    pWindow->setFrame(pWindow->frameRectForContentRect(fnd::Rect(0, 0, width, 700)), false);
  }
  pWindow->setTitle("Pictavo");
  pWindow->setDelegate(this);
  mMessageBoxHeight = Layout::kMessageBoxHeight;
  mInfoBoxHeight = Layout::kInfoBoxHeight;
  // The tree made after the last scan, untouched since, serves when it is of this layout.
  std::unique_ptr<Quirel_MessageInfoView> main;
  // mSpareViews is valid only as long as mSpareRoot holds the tree it points into, which is why
  // the root is tested first. Moving the root does not move the views, so the pointers stay good.
  if (mSpareRoot && mSpareLayout == layoutType) {
    main = std::move(mSpareRoot);
    setViewPointers(mSpareViews);
  } else {
    main = buildViews(width);
  }
  // Already empty when the spare was taken; otherwise this frees a spare made for the other
  // layout.
  mSpareRoot.reset();
  if (mSpareTimer) mSpareTimer->invalidate();
  // In the window once whole: the window then takes one new view tree, not each view in turn.
  pWindow->setContentView(std::move(main));
  pWindow->setCancelButton(CancelButton);  // also the window manager's close
  // The detail height has to be known before the total height and before placeBoxes, which both
  // use it.
  mDetailHeight = setLayoutDetailView(0);
  windowHeight = Layout::unfoldedHeight(layoutType, mMessageBoxHeight, mInfoBoxHeight, mDetailHeight);
  windowMid = mMessageBoxHeight + mInfoBoxHeight;
  placeBoxes();
  // Set last: from here on showing and activating are allowed, and makeSpareViews refuses to run.
  mBuilt = true;
}

// Fills the member pointers as it goes, and MainView is set first because each box adds itself to
// it. The caller receives the tree, while the members only borrow from it. The box positions given
// here are provisional: placeBoxes sets the final ones from the current heights.
std::unique_ptr<Quirel_MessageInfoView> Quirel_ProgressWindow::buildViews(double width) {
  auto main = std::make_unique<Quirel_MessageInfoView>(fnd::Rect(0, 0, width, 700));
  MainView = main.get();
  buildMessageBox(width);
  buildInfoBox(width, Layout::kMessageBoxHeight);
  buildDetailBox(width, Layout::kMessageBoxHeight + Layout::kInfoBoxHeight);
  return main;
}

// Building the views is most of a progress window's making: the next scan's tree is made once the
// window is given back, off the next scan's way, and never touched before that scan takes it (a
// late report of the last scan still reaches the last tree). What a scan shows in it is set when
// the scan takes it, as on a tree made then.
void Quirel_ProgressWindow::makeSpareViews() {
  // Nothing is built while a window is in use, before the first window exists, after a change of
  // layout, or when a fitting spare is already there. The layout test also ensures that spreadItem
  // belongs to the layout being built.
  if (mBuilt || !pWindow || mWindowLayout != layoutType || (mSpareRoot && mSpareLayout == layoutType)) return;
  // buildViews writes to the same members through which the last tree is reached, so they are
  // saved and put back afterwards. Without that, a late report would write its text into the
  // spare, and the next scan would start with it. The rectangles buildInfoBox also sets need no
  // saving: they depend on the layout's width alone and come out the same.
  const ViewPointers live = viewPointers();
  mSpareRoot = buildViews(Layout::contentWidth(layoutType));
  mSpareViews = viewPointers();
  mSpareLayout = layoutType;
  setViewPointers(live);
}

Quirel_ProgressWindow::ViewPointers Quirel_ProgressWindow::viewPointers() const {
  // The values go in by position, so their order must follow the ViewPointers struct. A new view
  // needs an entry here and in setViewPointers, or its member would still point into the old tree
  // after a spare is taken.
  return ViewPointers{MainView,        MessageBox,   InfoBox,      DetailBox,        DetailView,
                      Message1,        Message2,     ProgressText, ScanStLabel,      ScanStInfo,
                      RemainTimeLabel, RemainTimeInfo, DetailInfoLabel, ProgressInd, CancelButton,
                      DisclosereButton, Separator1, Separator2,   mDetailLabels,    mDetailValues};
}

void Quirel_ProgressWindow::setViewPointers(const ViewPointers& v) {
  MainView = v.main;
  MessageBox = v.messageBox;
  InfoBox = v.infoBox;
  DetailBox = v.detailBox;
  DetailView = v.detailView;
  Message1 = v.message1;
  Message2 = v.message2;
  ProgressText = v.progressText;
  ScanStLabel = v.scanStLabel;
  ScanStInfo = v.scanStInfo;
  RemainTimeLabel = v.remainTimeLabel;
  RemainTimeInfo = v.remainTimeInfo;
  DetailInfoLabel = v.detailInfoLabel;
  ProgressInd = v.progressInd;
  CancelButton = v.cancelButton;
  DisclosereButton = v.disclosureButton;
  Separator1 = v.separator1;
  Separator2 = v.separator2;
  mDetailLabels = v.detailLabels;
  mDetailValues = v.detailValues;
}

void Quirel_ProgressWindow::buildMessageBox(double width) {
  auto box = std::make_unique<Quirel_MessageInfoView>(fnd::Rect(0, 0, width, Layout::kMessageBoxHeight));
  MessageBox = static_cast<Quirel_MessageInfoView*>(MainView->addSubview(std::move(box)));
  const double inner = width - 2 * kSideMargin;
  const bool newer = layoutType == Layout::kNewerLayout;
  const double messageY = newer ? 14 : 12;
  // Both message fields lie on the same spot and are switched by hiding one of them. Message1
  // starts visible, and setMessageFieldInfoMainThread_NRT changes over to Message2.
  for (kit::TextField** field : {&Message1, &Message2}) {
    auto text = kit::TextField::wrappingLabelWithString("", fnd::Rect(kSideMargin, messageY, inner, 34));
    *field = static_cast<kit::TextField*>(MessageBox->addSubview(std::move(text)));
  }
  Message2->setHidden(true);

  ProgressText = setTextFieldInfo(MessageBox, fnd::Rect(kSideMargin, 48, inner, 18), static_cast<int>(kit::TextAlignment::Center),
                          nullptr);
  if (!newer) ProgressText->setFont(kit::Font::systemFont(14));
  ProgressText->setStringValue(percentString(0));
  ProgressText->setHidden(true);

  auto bar = std::make_unique<Quirel_NoFocusProgressIndicator>(fnd::Rect(kSideMargin, 70, inner, 12));
  bar->setStyle(kit::ProgressIndicatorStyle::Bar);
  bar->setIndeterminate(false);
  bar->setMinValue(0);
  bar->setMaxValue(100);
  bar->setDoubleValue(0);
  // The bar and its text start hidden. setPercentageMainThread_NRT passes the bar's visibility to
  // the display rule, so hiding it is more than a matter of looks.
  bar->setHidden(true);
  ProgressInd = static_cast<kit::ProgressIndicator*>(MessageBox->addSubview(std::move(bar)));

  // Rounding down keeps the button on whole units: in a width of 405 its left edge is at 142, not
  // 142.5.
  auto cancel = std::make_unique<kit::Button>(
      fnd::Rect(std::floor((width - kCancelWidth) / 2), kCancelTop, kCancelWidth, newer ? 32 : 28));
  cancel->setBezelStyle(kit::BezelStyle::Rounded);
  cancel->setButtonType(kit::ButtonType::MomentaryPushIn);
  cancel->setTitle(uiText("IDMAC_CANCEL_BTN"));
  CancelButton = static_cast<kit::Button*>(MessageBox->addSubview(std::move(cancel)));
  // The action captures this, which holds because destroyWindow frees both the shown tree and the
  // spare before the object is gone.
  CancelButton->setAction([this](kit::Control&) { cancelBTAction(); });
}

void Quirel_ProgressWindow::buildInfoBox(double width, double top) {
  auto box = std::make_unique<Quirel_MessageInfoView>(fnd::Rect(0, top, width, Layout::kInfoBoxHeight));
  InfoBox = static_cast<Quirel_MessageInfoView*>(MainView->addSubview(std::move(box)));
  auto separator = std::make_unique<kit::Box>(fnd::Rect(kSideMargin, 2, width - 2 * kSideMargin, 1));
  separator->setBoxType(kit::BoxType::Separator);
  Separator1 = static_cast<kit::Box*>(InfoBox->addSubview(std::move(separator)));

  // The values start at 20 + 110 + 2 = 132. With the right margin of 20, label, gap and margins
  // take 152 of the width and the value gets the rest.
  const double valueX = kSideMargin + kStatusLabelWidth + 2;
  const double valueWidth = width - valueX - kSideMargin;
  const int left = static_cast<int>(kit::TextAlignment::Left);
  ScanStLabel = setTextFieldInfo(InfoBox, fnd::Rect(kSideMargin, 12, kStatusLabelWidth, kRowHeight), left,
                         "IDC_PROGRESS_SCAN_CROP_STR");
  ScanStInfo = setTextFieldInfo(InfoBox, fnd::Rect(valueX, 12, valueWidth, kRowHeight), left, nullptr);
  RemainTimeLabel = setTextFieldInfo(InfoBox, fnd::Rect(kSideMargin, 34, kStatusLabelWidth, kRowHeight), left,
                             "IDC_PROGRESS_SCAN_CROP2_STR");
  // One field has two frames: beside its label, or across the whole row from the left margin.
  // setEstimatedRemainingTimeMainThread_NRT picks the second when it hides the label, so that no
  // gap is left in its place.
  RemainTimeInfoRect = fnd::Rect(valueX, 34, valueWidth, kRowHeight);
  RemainTimeProcRect = fnd::Rect(kSideMargin, 34, width - 2 * kSideMargin, kRowHeight);
  RemainTimeInfo = setTextFieldInfo(InfoBox, RemainTimeInfoRect, left, nullptr);

  auto disclosure = std::make_unique<kit::Button>(fnd::Rect(kSideMargin, 60, kDisclosureSide, kDisclosureSide));
  disclosure->setBezelStyle(kit::BezelStyle::ShadowlessSquare);
  disclosure->setButtonType(kit::ButtonType::MomentaryPushIn);
  disclosure->setBordered(false);
  disclosure->setState(0);
  disclosure->setImagePosition(kit::ImagePosition::ImageLeft);
  disclosure->setImage(spreadItem);
  DisclosereButton = static_cast<kit::Button*>(InfoBox->addSubview(std::move(disclosure)));
  // The button is read from the member at the time of the press. When a spare tree has been taken,
  // that member names the button of this tree, so the action needs no rewiring.
  DisclosereButton->setAction([this](kit::Control&) {
    // The press flips the state of the triangle, then the window follows it.
    DisclosereButton->setState(DisclosereButton->state() ? 0 : 1);
    DisclosereBTAction();
  });
  DetailInfoLabel = setTextFieldInfo(InfoBox, fnd::Rect(kSideMargin + kDisclosureSide + 4, 62, 240, kRowHeight), left,
                             "IDC_PROGRESS_INFORMATION_STR");
}

void Quirel_ProgressWindow::buildDetailBox(double width, double top) {
  auto box = std::make_unique<Quirel_MessageInfoView>(fnd::Rect(0, top, width, 100));
  DetailBox = static_cast<Quirel_MessageInfoView*>(MainView->addSubview(std::move(box)));
  auto separator = std::make_unique<kit::Box>(fnd::Rect(kSideMargin, 2, width - 2 * kSideMargin, 1));
  separator->setBoxType(kit::BoxType::Separator);
  Separator2 = static_cast<kit::Box*>(DetailBox->addSubview(std::move(separator)));
  auto view = std::make_unique<Quirel_MessageInfoView>(fnd::Rect(0, 8, width, 100));
  DetailView = static_cast<Quirel_MessageInfoView*>(DetailBox->addSubview(std::move(view)));

  // The array has the size of kDetailRows. A row added without a key would hold a null pointer,
  // which setTextFieldInfo turns into an empty label.
  static constexpr const char* kLabelKeys[kDetailRows] = {
      "IDC_PGADV_SOURCE_LABEL_STR",     "IDC_PGADV_COLOR_LABEL_STR",     "IDC_OUTPUT_RES_LABEL_STR",
      "IDC_INFODLG_AUTODOCFIX_TXT_STR", "IDC_PGADV_AUTOTONE_TXT_STR",    "IDC_PGADV_COPYGAMMA_TXT_STR",
      "IDC_PGADV_UNSHARP_TXT_STR",      "IDC_PGADV_DESCREEN_TXT_STR",    "IDC_PGADV_REDUCEDUST_TXT_STR",
      "IDC_PGADV_REDUCEDUST_TXT_STR",   "IDC_PGADV_REMOVEDUST_TXT_STR",  "IDC_PGADV_FADINGCORRECT_TXT_STR",
      "IDC_PGADV_GRAINCORRECT_TXT_STR", "IDC_PGADV_BACKLIGHT_TXT_STR",   "IDC_PGADV_CUBS_TXT_STR"};
  const double column = Layout::detailColumnWidth(layoutType);
  // All rows are made at y 0, one on top of the other, so they have to be laid out before the box
  // is shown. Each value column starts 2 units to the right of its label column.
  for (int i = 0; i < kDetailRows; ++i) {
    mDetailLabels[i] = setTextFieldInfo(DetailView, fnd::Rect(Layout::kDetailLabelX, 0, column, 16),
                                static_cast<int>(kit::TextAlignment::Left), kLabelKeys[i], true);
    mDetailValues[i] = setTextFieldInfo(DetailView, fnd::Rect(Layout::kDetailLabelX + column + 2, 0, column, 16),
                                static_cast<int>(kit::TextAlignment::Left), nullptr, true);
  }
}

// Stacks the boxes from the top using the current heights, so it must run again whenever one of
// these heights changes.
void Quirel_ProgressWindow::placeBoxes(bool showing) {
  if (!pWindow) return;
  const double width = Layout::contentWidth(layoutType);
  MessageBox->setFrame(fnd::Rect(0, 0, width, mMessageBoxHeight));
  InfoBox->setFrame(fnd::Rect(0, mMessageBoxHeight, width, mInfoBoxHeight));
  DetailBox->setFrame(fnd::Rect(0, mMessageBoxHeight + mInfoBoxHeight, width, mDetailHeight + 32));
  DetailView->setFrame(fnd::Rect(0, 8, width, mDetailHeight));
  // With showing false only the frames change, and each box stays hidden or visible as it was.
  if (!showing) return;
  InfoBox->setHidden(!DetailDisp);
  // The detail box needs both flags and an open disclosure button. After creation DetailDisp is
  // false, so this box and the info box start hidden.
  DetailBox->setHidden(!(DetailDisp && DetailSimpleDisp && DisclosereButton->state() == 1));
}

void Quirel_ProgressWindow::resizeKeepingTop(double contentHeight, bool animate) {
  if (!pWindow) return;
  const fnd::Rect content = pWindow->contentRectForFrameRect(pWindow->frame());
  const double newHeight = contentHeight * mUserSpaceScaleFactor;
  // Moving the origin by the lost height keeps y plus height constant, and so the top edge in
  // place. With a factor of 1, content at y 100 and 700 high that shrinks to 500 moves to y 300:
  // the top is 800 before and after.
  const fnd::Rect moved(content.origin.x, content.origin.y + std::trunc(content.size.height - newHeight),
                        content.size.width, newHeight);
  pWindow->setFrame(pWindow->frameRectForContentRect(moved), true, animate);
}

// --- show, close, release ---------------------------------------------------------------------

void Quirel_ProgressWindow::showProgressWindowMainThreadMode() { showProgressWindowMainThread_NRT(); }

void Quirel_ProgressWindow::showProgressWindowMainThread_NRT() {
  // Only between a build and its close: a request that comes after the close (however late the
  // scan's last report reaches the main thread) must not bring back the kept window.
  if (!pWindow || !mBuilt) return;
  // A window already up is only raised and not placed again, so it stays where the user has moved
  // it.
  if (showFlg) {
    pWindow->orderFront();
    return;
  }
  if (uimWindow) {
    const fnd::Rect main = uimWindow->frame();
    fnd::Rect frame = pWindow->frame();
    // A main window at x 100 and 800 wide has its middle at 500, so a frame 400 wide starts at
    // 300.
    frame.origin.x = std::trunc(main.midX() - frame.size.width / 2);
    frame.origin.y = std::trunc(main.midY() - frame.size.height / 2);
    pWindow->setFrame(Quirel_DisplayManager().getAdjustmentWindowFrame(frame, frame.size), false);
    WindowStatus = kStatusShown;
  } else {
    pWindow->center();
  }
  pWindow->setOpaque(true);
  // Its level above the main window's is there before the window is: the window system then
  // keeps it over the main window as that one's dialog, not beside it as a window of its own.
  windowDidBecomeKey(*pWindow);
  pWindow->makeKeyAndOrderFront();
  showFlg = true;
}

void Quirel_ProgressWindow::activateProgressWindowMainThreadMode() {
  if (WindowStatus == kStatusCancelled) return;
  activateProgressWindowMainThread_NRT();
}

void Quirel_ProgressWindow::activateProgressWindowMainThread_NRT() {
  // mBuilt is tested as well as the pointer, because after a close the kept window still exists
  // but must stay hidden.
  if (!pWindow || !mBuilt || WindowStatus == kStatusCancelled) return;
  pWindow->makeKeyAndOrderFront();
}

void Quirel_ProgressWindow::closeProgressWindowMainThreadMode() {
  // Only a window that was shown is closed here. The release that follows runs in either case, so
  // one that was built but not shown is put away too.
  if (showFlg && pWindow) {
    if (WindowStatus == kStatusShown) WindowStatus = kStatusIdle;
    pWindow->close();
    showFlg = false;
  }
  releaseProgressWindowMainThread();
  // A moment later, once the window given back is drawn (never in a modal run's turn).
  if (pWindow && !mSpareRoot) {
    // Replacing a pending timer makes several closes in a row lead to one build. If a new scan
    // starts before it fires, creation invalidates it and builds its own tree.
    if (mSpareTimer) mSpareTimer->invalidate();
    mSpareTimer = fnd::RunLoop::main().performAfterDelay(kSpareViewsDelay, [this] { makeSpareViews(); });
  }
}

void Quirel_ProgressWindow::freeCrops() {
  for (CropSetting*& crop : mCropSetting) {
    // The crops go back through std::free, so they must come from malloc or its relatives and not
    // from new. The loop variable is a reference to the array slot, so the null is stored there
    // and a second call frees nothing twice.
    std::free(crop);
    crop = nullptr;
  }
  mCropCount = 0;
}

// Only forgets the pointers; the views belong to the window's tree. destroyWindow calls it once
// that tree is gone, while releaseProgressWindowMainThread leaves the pointers alone because the
// kept window still holds the views.
void Quirel_ProgressWindow::releaseViews() {
  MainView = MessageBox = InfoBox = DetailBox = DetailView = nullptr;
  Message1 = Message2 = ProgressText = ScanStLabel = ScanStInfo = RemainTimeLabel = RemainTimeInfo = DetailInfoLabel =
      nullptr;
  ProgressInd = nullptr;
  CancelButton = DisclosereButton = nullptr;
  Separator1 = Separator2 = nullptr;
  mDetailLabels.fill(nullptr);
  mDetailValues.fill(nullptr);
}

void Quirel_ProgressWindow::releaseProgressWindowMainThread() {
  freeCrops();
  // A calibration window hangs on the progress window as its child; it goes first.
  if (calibProcWindow) closeCalibrationProcWindowMainThread_NRT();
  if (pWindow) {
    if (mStartAnimationFlg && ProgressInd) ProgressInd->stopAnimation();
    mStartAnimationFlg = false;
    // While the window is merely kept, its key and update callbacks must not reach this object and
    // change its level.
    pWindow->setDelegate(nullptr);
    if (pWindow->isVisible()) pWindow->orderOut();
  }
  mBuilt = false;
  showFlg = false;
  // mCancelEv is left as it is, so a user's cancel can still be seen after the window is put away.
  // The next creation clears it.
  WindowStatus = kStatusIdle;
}

void Quirel_ProgressWindow::destroyWindow() {
  // The timer's callback captures this, so it is stopped before anything else. The release still
  // uses ProgressInd and the window, which is why the view pointers are cleared last.
  if (mSpareTimer) mSpareTimer->invalidate();
  mSpareTimer.reset();
  mSpareRoot.reset();
  releaseProgressWindowMainThread();
  pWindow.reset();
  releaseViews();
}

// --- percentage, remaining time, message field -----------------------------------------------

void Quirel_ProgressWindow::setPercentageMainThreadMode(std::int16_t percent) {
  if (WindowStatus == kStatusCancelled) return;
  setPercentageMainThread_NRT(percent);
}

void Quirel_ProgressWindow::setPercentageMainThread_NRT(std::int16_t percent) {
  // Null until the first creation, so an early report is ignored.
  if (!ProgressInd) return;
  // The rule weighs the bar's visibility, its present value and the new one. If it refuses,
  // neither the text nor the bar changes, so the two stay in step.
  if (!Quirel_ProgressDisplayRules::percentageMovesBar(!ProgressInd->isHidden(), ProgressInd->doubleValue(), percent))
    return;
  ProgressText->setStringValue(percentString(percent));
  ProgressInd->setDoubleValue(percent);
}

void Quirel_ProgressWindow::setEstimatedRemainingTimeMainThreadMode(std::int32_t minutes) {
  if (WindowStatus == kStatusCancelled) return;
  fnd::Dictionary info;
  info.set("keyEstTimeVal", minutes);
  setEstimatedRemainingTimeMainThread_NRT(info);
}

void Quirel_ProgressWindow::setEstimatedRemainingTimeMainThread_NRT(const fnd::Dictionary& info) {
  if (!RemainTimeInfo) return;
  const Quirel_ProgressDisplayRules::RemainingTime rule =
      Quirel_ProgressDisplayRules::remainingTime(static_cast<std::int32_t>(info.integer("keyEstTimeVal")));
  // The texts take the minutes as their only placeholder, filled literally.
  RemainTimeInfo->setStringValue(MES_FillPlaceholders(uiText(rule.key), fnd::Array{fnd::Value(rule.minutes)}));
  RemainTimeLabel->setHidden(!rule.labelShown);
  RemainTimeInfo->setFrame(rule.labelShown ? RemainTimeInfoRect : RemainTimeProcRect);
}

void Quirel_ProgressWindow::setMessageFieldInfoMainThreadMode(std::int32_t messageNumber,
                                                              const std::optional<std::string>& format,
                                                              const std::vector<std::int32_t>& numbers) {
  if (WindowStatus == kStatusCancelled) return;
  // In the newer layout this message becomes a full progress display: message 1321 with the bar,
  // without the Cancel button, followed by the scanning information. The first two numbers are
  // handed on and a missing one counts as 0, so a list holding only 3 gives 3 and 0.
  if (layoutType == Layout::kNewerLayout && messageNumber == 1317) {
    auto info = fnd::makeShared(fnd::Dictionary{{"MessageID", 1321},
                                                {"ProgressBar", true},
                                                {"CancelButton", false},
                                                {"DetailInfo", true},
                                                {"DetailInfoSimple", 1}});
    setInformationDataMainThreadMode(info.get());
    const auto number = [&numbers](std::size_t i) {
      return static_cast<std::int16_t>(i < numbers.size() ? numbers[i] : 0);
    };
    setScanningInfoMainThreadMode(number(0), number(1), 1);
    return;
  }
  std::string text = messageText(messageNumber);
  // Only the presence of the format counts; its own text is not read. Without it the numbers are
  // ignored and the catalogue text goes to the field unfilled.
  if (format) {
    // The catalogue text is the format; its known placeholders take the numbers literally, and
    // anything else in it ("%n", a placeholder left without a number) is shown as written.
    fnd::Array args;
    for (std::int32_t n : numbers) args.push_back(n);
    text = MES_FillPlaceholders(text, args);
  }
  setMessageFieldInfoMainThread_NRT(text);
}

void Quirel_ProgressWindow::setMessageFieldInfoMainThread_NRT(const std::string& text) {
  if (!Message1) return;
  Message1->setHidden(true);
  Message2->setHidden(false);
  Message2->setStringValue(text);
}

// --- Cancel and the mouse-down hook -------------------------------------------------------------

void Quirel_ProgressWindow::attachMousedownEventMainThreadMode(
    const std::shared_ptr<Quirel_progressCancelStatus>& status) {
  // Shared ownership keeps the status object alive for a later press of Cancel.
  mCancelStatus = status;
  if (status) status->setCancelNum(0);
  mAttachEv = 1;
  // Cancel may have been pressed before the hook was attached. The number was just set to 0, so it
  // is raised to 1 again here; otherwise whoever reads the status would miss that press.
  if (mCancelEv > 0 && status) status->setCancelNum(1);
}

void Quirel_ProgressWindow::cancelBTAction() {
  // Set before the post, so that an observer already finds the cancelled state. From now on
  // percentage, time and message reports are turned away at their first line.
  WindowStatus = kStatusCancelled;
  postProgressStatus();
  // Kept for the data source's next look, whoever tells the scan module: the scan it then
  // finds ended is the user's cancel, not an end of its own.
  mCancelEv = 1;
  // With a hook attached, the status object carries the cancel and no external notification is
  // sent.
  if (mAttachEv) {
    if (mCancelStatus) mCancelStatus->setCancelNum(1);
    return;
  }
  Quirel_PostNotification(mCenter).postExternalNotificationName(kCancelScan, this, nullptr);
  // A second press must not send the cancel again. The button is not switched back on here, since
  // the next creation brings a new one with its view tree.
  if (CancelButton) CancelButton->setEnabled(false);
}

// Sends the same two posts as a press of Cancel, but leaves WindowStatus, mCancelEv and the button
// as they are.
void Quirel_ProgressWindow::cancelPost() {
  postProgressStatus();
  Quirel_PostNotification(mCenter).postExternalNotificationName(kCancelScan, this, nullptr);
}

// --- disclosure and level -----------------------------------------------------------------------

void Quirel_ProgressWindow::DisclosereBTAction() {
  if (!DisclosereButton) return;
  // Only follows the button's state and does not flip it: the press has done so before, and
  // another caller must set it first. placeBoxes reads the same state to show or hide the detail
  // box.
  if (DisclosereButton->state() == 1) {
    DisclosereButton->setImage(foldItem);
    windowHSt = Layout::kStateUnfolded;
    placeBoxes();
    resizeKeepingTop(windowHeight, true);
  } else {
    DisclosereButton->setImage(spreadItem);
    windowHSt = Layout::kStateFolded;
    placeBoxes();
    // The newer layout takes its folded height from windowMid, the sum of the message and info box
    // heights at creation. The older one uses a fixed height.
    resizeKeepingTop(layoutType == Layout::kNewerLayout ? windowMid + 22 : 244, true);
  }
}

void Quirel_ProgressWindow::windowDidBecomeKey(kit::Window& window) {
  // The main window's level is read afresh each time, so this window follows when it changes.
  // windowDidUpdate comes here too, so the level is set only when it differs and not on every
  // update.
  const int level = uimWindow ? uimWindow->level() + kLevelAboveMain : kWaitLevel;
  if (window.level() != level) window.setLevel(level);
}

void Quirel_ProgressWindow::windowDidUpdate(kit::Window& window) { windowDidBecomeKey(window); }

// Both boxes are null before the first creation and after destroyWindow. After a plain close they
// still name the last tree.
kit::View* Quirel_ProgressWindow::messageBox() const { return MessageBox; }
kit::View* Quirel_ProgressWindow::infoBox() const { return InfoBox; }
