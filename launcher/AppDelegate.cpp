#include "launcher/AppDelegate.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "capture/DeviceBrowser.h"
#include "capture/ScannerDevice.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"
#include "imageio/AtomicFile.h"
#include "kit/Application.h"
#include "kit/Box.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Menu.h"
#include "kit/MenuItem.h"
#include "kit/ScrollView.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "launcher/CGImageRefToNSImageTransformer.h"
#include "launcher/DisplayLossEnding.h"
#include "launcher/SaveWorkWatch.h"
#include "launcher/LauncherMessage.h"
#include "launcher/LauncherStrings.h"
#include "launcher/PVLocalizedBundle.h"
#include "launcher/PVLocalizedString.h"
#include "launcher/ProcessImageDialog.h"
#include "launcher/deviceNmaeToDisplayTransformer.h"
#include "launcher/save/ISM_OPTION_INFO.h"
#include "launcher/save/SMCodes.h"
#include "ui/model/PreferenceInfo.h"

namespace {
constexpr const char* kPictavoTrivo = "PictavoTrivo";
}  // namespace

// --- Class set-up

void Zorvik_AppDelegate::initialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    Zorvik_ValueTransformer::setValueTransformer(std::make_unique<CGImageRefToNSImageTransformer>(),
                                                 CGImageRefToNSImageTransformer::kName);
    Zorvik_ValueTransformer::setValueTransformer(std::make_unique<deviceNmaeToDisplayTransformer>(),
                                                 deviceNmaeToDisplayTransformer::kName);
  });
}

void Zorvik_AppDelegate::waitMainThread(double seconds) {
  if (fnd::RunLoop::isMainThread()) {
    fnd::RunLoop& loop = fnd::RunLoop::main();
    loop.runFor(loop.currentMode().value_or(fnd::RunLoopMode::Default), seconds);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

void Zorvik_AppDelegate::performLater(double seconds, std::function<void()> call) {
  // Calls that ran are dropped: a run deferring a request re-arms ten times a second.
  std::erase_if(mPendingCalls, [](const std::shared_ptr<fnd::Timer>& t) { return !t->isValid(); });
  mPendingCalls.push_back(fnd::RunLoop::main().performAfterDelay(seconds, std::move(call)));
}

void Zorvik_AppDelegate::waitMainThreadForEvent(double seconds) {
  if (fnd::RunLoop::isMainThread()) {
    fnd::RunLoop& loop = fnd::RunLoop::main();
    loop.runOnce(loop.currentMode().value_or(fnd::RunLoopMode::Default), seconds);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

Zorvik_AppDelegate::Zorvik_AppDelegate(Zorvik_DataSourceFactory makeDataSource, const std::string& deviceFile)
    : mMakeDataSource(std::move(makeDataSource)) {
  initialize();
  mDeviceBrowser = deviceFile.empty() ? std::make_unique<capture::DeviceBrowser>()
                                      : std::make_unique<capture::DeviceBrowser>(deviceFile);
  mDeviceBrowser->setDelegate(this);
  mDeviceBrowser->setBrowsedDeviceTypeMask(0xFF02);
  mDeviceBrowser->start();
  mSaveModule.Initialize();
  // A picture whose name another program took meanwhile goes to the next number.
  mSaveModule.SetFreeNames(mPlacedFiles.freeNames(&Zorvik_AppDelegate::nextFreeName));
  // A TIFF's flush and placing run on the save's workers, as a JPEG's final pass does: a disk that
  // holds a flush never holds the transfer loop, the next sheet or the end.
  mSaveModule.SetPlacesOnWorkers(true);
  mStartTime = fnd::Date::now();
  m_ProcDlg = std::make_unique<Zorvik_ProcessImageDialog>();
  m_SerchDeviceDlg = std::make_unique<Zorvik_ProcessImageDialog>();
  m_EndDlg = std::make_unique<Zorvik_ProcessImageDialog>();
  watchDefaultsWrites();
}

Zorvik_AppDelegate::~Zorvik_AppDelegate() {
  mStopLine->cut();
  mDefaultsWriteToken.reset();
  mDefaultsSetAsideToken.reset();
  mSettingsToldToken.reset();
  fnd::NotificationCenter::defaultCenter().removeObserver(this);
  for (auto& call : mPendingCalls) call->invalidate();
  if (mEndingAsClose) mEndingAsClose->invalidate();
  mDeviceBrowser->setDelegate(nullptr);
  mDeviceBrowser->stop();
  std::vector<std::shared_ptr<capture::ScannerDevice>> devices;
  {
    std::lock_guard<std::mutex> lock(mScannersLock);
    devices = mScanners;
  }
  for (auto& d : devices) {
    if (d->delegate() == this) d->setDelegate(nullptr);
  }
  if (mDevice && mDevice->delegate() == this) mDevice->setDelegate(nullptr);
  if (window) window->setDelegate(nullptr);
  if (mScannersTableView) {
    mScannersTableView->setDataSource(nullptr);
    mScannersTableView->setDelegate(nullptr);
  }
  mSaveModule.Terminate();
}

bool Zorvik_AppDelegate::isTerminating() const { return mTerminating || kit::Application::shared().isTerminated(); }

void Zorvik_AppDelegate::terminateApplication() { kit::Application::shared().terminate(); }

// --- Launch

void Zorvik_AppDelegate::applicationDidFinishLaunching(kit::Application&) {
  mDirectTWAIN = mMakeDataSource ? mMakeDataSource() : nullptr;
  if (mDirectTWAIN) {
    Zorvik_DataSourcePort* port = mDirectTWAIN.get();
    mStopLine->connect([port] { port->dtScannerStopWithoutWindows(); });
  }
  const void* sender = mDirectTWAIN ? mDirectTWAIN->notificationSender() : nullptr;
  fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
  if (sender) {
    center.addObserver(this, kXferReadyNotification, sender, [this](const fnd::Notification& n) { ntfXferReady(n); });
    center.addObserver(this, kCloseRequestNotification, sender, [this](const fnd::Notification& n) { ntfCloseRequest(n); });
    center.addObserver(this, kSaveInfoNotification, sender, [this](const fnd::Notification& n) { ntfQuirel_SaveInfo(n); });
    center.addObserver(this, kSaveColourNotification, sender,
                       [this](const fnd::Notification& n) { ntfQuirel_SaveColour(n); });
  }

  createDeviceSelectDialog();
  mScannersTableView->setAllowsEmptySelection(false);
  mScannersTableView->setAllowsMultipleSelection(false);

  // The main menu, localised; items it lacks are skipped.
  installMainMenu();
  if (kit::Menu* mainMenu = kit::Menu::mainMenu()) {
    const std::string appName = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleName").toString();
    // One question to the data source for every text of the menu, not one per text.
    const Zorvik_PVLocalizedString strings(Zorvik_PVLocalizedBundle::askDataSource());
    auto text = [&strings](const char* key) { return MES_GetLauncherLocalizedString(key, strings); };
    auto withName = [&](const char* key) { return fnd::formatString(text(key), {appName}); };
    struct Entry {
      int tag;
      const char* key;
      bool named;
      kit::MenuItem::Action action;
      kit::StandardAction standard;
    };
    const Entry entries[] = {
        {kTagAbout, "PVTO_MENU_ABOUT", true, [this](kit::MenuItem&) { showAboutPanel(); }, kit::StandardAction::None},
        {kTagHide, "PVTO_MENU_HIDE", true, {}, kit::StandardAction::Hide},
        {kTagHideOthers, "PVTO_MENU_HIDE_OTHERS", true, {}, kit::StandardAction::HideOthers},
        {kTagShowAll, "PVTO_MENU_SHOW", false, {}, kit::StandardAction::UnhideAll},
        {kTagQuit, "PVTO_MENU_QUIT", true, [this](kit::MenuItem&) { terminatePVTO(); }, kit::StandardAction::None},
        {kTagCut, "PVTO_MENU_CUT", false, {}, kit::StandardAction::Cut},
        {kTagCopy, "PVTO_MENU_COPY", false, {}, kit::StandardAction::Copy},
        {kTagPaste, "PVTO_MENU_PASTE", false, {}, kit::StandardAction::Paste},
        {kTagDelete, "PVTO_MENU_DELETE", false, {}, kit::StandardAction::Delete},
        {kTagSelectAll, "PVTO_MENU_SELECT_ALL", false, {}, kit::StandardAction::SelectAll},
        {kTagMinimize, "PVTO_MENU_MINIMIZE", false, {}, kit::StandardAction::Miniaturize},
        {kTagZoom, "PVTO_MENU_ZOOM", false, {}, kit::StandardAction::Zoom},
        {kTagBringAll, "PVTO_MENU_BRING", false, {}, kit::StandardAction::ArrangeInFront},
    };
    const char* menuTitles[] = {nullptr, "PVTO_MENU_EDIT", "PVTO_MENU_WINDOW"};
    for (int index = 0; index < 3; ++index) {
      kit::MenuItem* holder = mainMenu->itemAtIndex(index);
      kit::Menu* menu = holder ? holder->submenu() : nullptr;
      if (!menu) continue;
      menu->setTitle(menuTitles[index] ? text(menuTitles[index]) : appName);
      holder->setTitle(menu->title());
      for (const Entry& e : entries) {
        if (e.tag / 1000 != (index == 0 ? 1 : index == 1 ? 2 : 3)) continue;
        kit::MenuItem* item = menu->itemWithTag(e.tag);
        if (!item) continue;
        item->setTitle(e.named ? withName(e.key) : text(e.key));
        if (e.action) {
          item->setAction(e.action);
        } else {
          item->setStandardAction(e.standard);
        }
      }
    }
  }

  if (!mDeviceBrowser->devices().empty()) return;
  // The search may have ended before the launch did (its end is said from the run loop, which the
  // message it brings runs): nothing is left to search for then.
  if (mNoScannerSaid || isTerminating()) return;
  m_SerchDeviceDlg->showProcessImageDialog("IDMAC_SEARCHING_SCANNER", "Message");
  const bool found = GetICDevice() != nullptr;
  // A report during the wait may already have ended the program (and said why): the notice
  // goes all the same, rather than stay beside that message or after it.
  if (!found) m_SerchDeviceDlg->closeProcessImageDialog();
  if (found || isTerminating()) return;
  noScannerFound();
}

void Zorvik_AppDelegate::installMainMenu() {
  if (kit::Menu::mainMenu()) return;
  auto menuBar = std::make_unique<kit::Menu>();
  const std::vector<std::vector<int>> tags = {
      {kTagAbout, kTagHide, kTagHideOthers, kTagShowAll, kTagQuit},
      {kTagCut, kTagCopy, kTagPaste, kTagDelete, kTagSelectAll},
      {kTagMinimize, kTagZoom, kTagBringAll},
  };
  for (const auto& group : tags) {
    auto menu = std::make_unique<kit::Menu>();
    for (int tag : group) {
      auto item = std::make_unique<kit::MenuItem>();
      item->setTag(tag);
      menu->addItem(std::move(item));
    }
    auto holder = std::make_unique<kit::MenuItem>();
    holder->setSubmenu(std::move(menu));
    menuBar->addItem(std::move(holder));
  }
  kit::Menu::setMainMenu(std::move(menuBar));
}

std::string Zorvik_AppDelegate::localizedStringForKey(std::string_view key) {
  return fnd::Bundle::main().localizedString(key);
}

fnd::Value Zorvik_AppDelegate::infoValueForKey(std::string_view key) {
  return fnd::Bundle::main().objectForInfoDictionaryKey(key);
}

void Zorvik_AppDelegate::showAboutPanel() {
  if (!mAboutWindow) {
    const Zorvik_PVLocalizedString strings(Zorvik_PVLocalizedBundle().getLocalizedBundleStr());
    auto text = [&](const char* key) -> std::optional<std::string> {
      std::optional<std::string> t = strings.ls_localizedStringForKey(key, kPictavoTrivo);
      if (!t || *t == Zorvik_PVLocalizedString::kNone) return std::nullopt;
      return t;
    };
    mAboutWindow = std::make_unique<kit::Window>(fnd::Rect{{0, 0}, {306, 185}},
                                                 kit::kTitledWindowMask | kit::kClosableWindowMask);
    mAboutWindow->setReleasedWhenClosed(false);
    mAboutWindow->center();
    kit::View* content = mAboutWindow->contentView();

    auto icon = std::make_unique<kit::ImageView>(fnd::Rect{{120, 113}, {64, 64}});
    icon->setImageScaling(kit::ImageScaling::ProportionallyUpOrDown);
    const std::string iconFile = infoValueForKey("CFBundleIconFile").toString();
    const kit::Image image = iconFile.empty() ? kit::Image() : kit::Image::named(iconFile);
    icon->setImage(image);
    icon->setHidden(!image.isValid());
    content->addSubview(std::move(icon));

    auto addLine = [&](std::optional<std::string> line, double y, double height, kit::Font font) {
      auto label = kit::TextField::labelWithString(line.value_or(""), fnd::Rect{{10, y}, {286, height}});
      label->setFont(font);
      label->setAlignment(kit::TextAlignment::Center);
      label->setHidden(!line);
      content->addSubview(std::move(label));
    };
    addLine(text("PVTO_PVTO_TITLE"), 84, 22, kit::Font::boldSystemFont(14));
    std::optional<std::string> version;
    if (auto v = text("PVTO_UI_VERSION")) {
      version = fnd::formatString("%@ %@ (%@)", {*v, infoValueForKey("CFBundleShortVersionString").toString(),
                                                 infoValueForKey("CFBundleVersion").toString()});
    }
    addLine(version, 60, 18, kit::Font::systemFont(10));
    addLine(text("PVTO_UI_RIGHTS_1"), 34, 16, kit::Font::systemFont(10));
    addLine(text("PVTO_UI_RIGHTS_2"), 16, 16, kit::Font::systemFont(10));
  }
  mAboutWindow->makeKeyAndOrderFront();
}

// --- Device-select dialog

std::string Zorvik_AppDelegate::localizedDialogText(const fnd::Dictionary& strings, const char* key) const {
  return strings.string(key);
}

void Zorvik_AppDelegate::createDeviceSelectDialog() {
  if (window) return;
  const fnd::Dictionary strings = Zorvik_LauncherStrings::readTable(fnd::Bundle::main(), kPictavoTrivo);
  window = std::make_unique<kit::Window>(fnd::Rect{{0, 0}, {455, 224}}, 0x43);
  window->setReleasedWhenClosed(false);
  window->setDelegate(this);
  window->center();
  window->setTitle(localizedDialogText(strings, "PVTO_SELECT_SCANNER"));
  kit::View* content = window->contentView();

  auto scroll = std::make_unique<kit::ScrollView>(fnd::Rect{{17, 17}, {320, 190}});
  scroll->setBorderType(kit::BorderType::BezelBorder);
  scroll->setHasVerticalScroller(false);
  scroll->setHasHorizontalScroller(false);
  auto table = std::make_unique<kit::TableView>(fnd::Rect{{0, 0}, {316, 186}});
  kit::TableColumn column;
  column.identifier = kNameColumn;
  column.width = 316;
  column.editable = false;
  table->addTableColumn(column);
  table->setHasHeader(false);
  table->setUsesAlternatingRowBackgroundColors(true);
  table->setDataSource(this);
  table->setDelegate(this);
  mScannersTableView = table.get();
  scroll->setDocumentView(std::move(table));
  mScrollView = static_cast<kit::ScrollView*>(content->addSubview(std::move(scroll)));

  auto makeButton = [&](double y, const char* key, void (Zorvik_AppDelegate::*action)(kit::Control*)) {
    auto button = std::make_unique<kit::Button>(fnd::Rect{{341, y}, {106, 33}});
    button->setBezelStyle(kit::BezelStyle::Rounded);
    button->setButtonType(kit::ButtonType::MomentaryPushIn);
    button->setTitle(localizedDialogText(strings, key));
    button->setTarget(this, action);
    return button;
  };
  auto ok = makeButton(42, "PVTO_SELECT_BTN", &Zorvik_AppDelegate::selectScanner_OkButtonClick);
  ok->setKeyEquivalent("\r");
  mOkBtn = static_cast<kit::Button*>(content->addSubview(std::move(ok)));
  mCancelBtn = static_cast<kit::Button*>(
      content->addSubview(makeButton(10, "PVTO_UI_CANCEL_MAC", &Zorvik_AppDelegate::selectScanner_CancelButtonClick)));
  mScannersTableView->reloadData();
  // The list has the keyboard from the start, and shows it, with a scanner chosen: the arrows
  // choose another, Return opens it.
  window->makeFirstResponderShowingFocus(mScannersTableView);
  mScannersTableView->selectFirstRowIfNone();
  window->setCancelButton(mCancelBtn);
}

int Zorvik_AppDelegate::numberOfRowsInTableView(kit::TableView&) { return kTableRows; }

fnd::Value Zorvik_AppDelegate::objectValueForTableColumn(kit::TableView& table, const kit::TableColumn* column,
                                                        int row) {
  if (!column || column->identifier != kNameColumn) return {};
  if (row < 0 || row >= static_cast<int>(mDeviceName.size())) return {};
  const std::string& name = mDeviceName[static_cast<std::size_t>(row)];
  if (!mSelectDevice && name == fnd::UserDefaults::standard().string(kSelectDeviceName)) {
    // The scanner opened last time is offered first, once.
    mSelectDevice = true;
    table.selectRow(row, false);
  }
  return fnd::Value(name);
}

// Only a row that names a scanner can be chosen: the arrows stop at the last scanner.
bool Zorvik_AppDelegate::tableViewShouldSelectRow(kit::TableView&, int row) {
  return row >= 0 && row < static_cast<int>(mDeviceName.size());
}

void Zorvik_AppDelegate::tableViewSelectionDidChange(kit::TableView& table) {
  // A row that holds a scanner makes OK usable again after the chosen scanner went away.
  if (mOkBtn && !mOkBtn->isEnabled() && selectedScanner(table.selectedRow())) mOkBtn->setEnabled(true);
}

std::shared_ptr<capture::ScannerDevice> Zorvik_AppDelegate::selectedScanner(int row) const {
  std::lock_guard<std::mutex> lock(mScannersLock);
  if (row < 0 || row >= static_cast<int>(mScanners.size())) return nullptr;
  return mScanners[static_cast<std::size_t>(row)];
}

std::vector<std::shared_ptr<capture::ScannerDevice>> Zorvik_AppDelegate::scanners() const {
  std::lock_guard<std::mutex> lock(mScannersLock);
  return mScanners;
}

void Zorvik_AppDelegate::selectScanner_OkButtonClick(kit::Control*) {
  if (mUINotOpen == 0) return;
  std::shared_ptr<capture::ScannerDevice> chosen = selectedScanner(mScannersTableView->selectedRow());
  if (!chosen) return;
  if (!chosen->hasOpenSession()) chosen->requestOpenSession();
  // The user has chosen: the scanner of last time is no longer offered (with two scanners of one
  // name, as SANE lists two devices of one model, it would take the choice back to the first).
  mSelectDevice = true;
  // The capability message goes to the scanner about to be opened.
  mDevice = chosen;
  if (!sendMessageforOpenUSB()) return;
  for (const auto& other : scanners()) {
    if (other != chosen) other->requestCloseSession();
  }
  m_SerchDeviceDlg->showProcessImageDialog("IDMAC_SEARCHING_SCANNER", "Message");
  startScan();
  m_SerchDeviceDlg->closeProcessImageDialog();
  window->orderOut();
}

void Zorvik_AppDelegate::selectScanner_CancelButtonClick(kit::Control*) { terminateApplication(); }

// --- Detection and opening

std::shared_ptr<capture::ScannerDevice> Zorvik_AppDelegate::GetICDevice() {
  bool timedOut = false;
  waitDeviceDetect(timedOut);
  if (timedOut || !mDevice) return nullptr;
  std::lock_guard<std::mutex> lock(mScannersLock);
  for (const auto& scanner : mScanners) {
    if (scanner->name() == mDevice->name() &&
        (scanner->transportType() == capture::TransportType::USB || scanner->definition().isSane()))
      return scanner;
  }
  return nullptr;
}

void Zorvik_AppDelegate::waitDeviceDetect(bool& timedOut) {
  timedOut = false;
  mLastWaitRounds = 0;
  if (isConnectDevice()) return;
  while (true) {
    if (isTerminating() || mLastWaitRounds >= kWaitRounds) {
      timedOut = true;
      return;
    }
    waitMainThread(kRoundSeconds);
    ++mLastWaitRounds;
    if (isConnectDevice()) return;
  }
}

void Zorvik_AppDelegate::startScan() {
  if (mModal) return;
  std::shared_ptr<capture::ScannerDevice> chosen;
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(mScannersLock);
    count = mScanners.size();
    if (count == 1) chosen = mScanners.front();
  }
  if (count == 0) {
    if (mDevice) mDevice->requestCloseSession();
    return;
  }
  if (count > 1) chosen = selectedScanner(mScannersTableView->selectedRow());
  if (!chosen) return;
  mDevice = chosen;
  std::optional<fnd::Dictionary> entry = deviceEntry(*chosen);
  if (!entry) return;
  if (!sendMessageforOpenUSB()) return;

  if (!mDirectTWAIN) {
    // This build has no data source: say so, and end cleanly.
    m_SerchDeviceDlg->closeProcessImageDialog();
    showLauncherError("PVTO_ERROR_NO_DRIVER");
    terminateApplication();
    return;
  }
  fnd::Dictionary device = std::move(*entry);
  // The data source opens this very device, so it travels with its entry of the device list.
  device.set("ICScannerDevice", fnd::Value::object(chosen));
  // Held through calls that serve events (see mDirectTWAIN).
  const std::shared_ptr<Zorvik_DataSourcePort> source = mDirectTWAIN;
  const std::int32_t opened = source->dtScannerOpenDevice(device);
  m_SerchDeviceDlg->closeProcessImageDialog();
  if (opened == 1) {
    // The data source has said why in its own message. Nothing is open and no window is left
    // (the select dialog is hidden once a scanner is chosen): the program ends rather than run on
    // with nothing the user could see or close.
    terminateApplication();
    return;
  }
  if (mRequest) {
    source->dtScannerSetRequest(*mRequest);
    // A scan without the main window sends no save settings: the request's "SaveInfo" (the
    // keys of "ntfQuirel_SaveInfo"; by default JPEG files in the pictures folder) stands for them.
    if (mRequest->integer("UILessMode") == 1) {
      fnd::Dictionary save = mRequest->dictionary("SaveInfo");
      // A request that names no JPEG quality gets the preferences' default one, not the lowest.
      if (!save.contains("SaveCompression")) save.set("SaveCompression", Quirel_PreferenceInfo().getFileCompression());
      ntfQuirel_SaveInfo(
          fnd::Notification{kSaveInfoNotification, source->notificationSender(), fnd::makeShared(std::move(save))});
    }
  }
  mUINotOpen = source->dtScannerOpenUserInterface(0);
  // The defaults file written on the way here, told now that the start is over.
  tellDefaultsNotKept();
}

// --- Close

void Zorvik_AppDelegate::ntfCloseRequest(const fnd::Notification& note) {
  mModal = false;
  // A scan the data source stopped for a failure lost its images.
  if (note.info() && note.info()->intValue(kCloseRequestFailedKey) == 1) mLostASave = true;
  // After the data source's post has returned.
  performLater(0.1, [this] { closeRequest(); });
}

void Zorvik_AppDelegate::closeRequest() {
  // One close for the run: the scan's own end, Close, a signal and the program's end may each
  // ask for one, even from inside this one (its waits serve events); the first one ends it.
  if (mClosing || isTerminating()) return;
  // A box that came up meanwhile is answered first; the close, asked only once, is not lost.
  if (kit::Application::shared().modalWindow()) {
    performLater(0.1, [this] { closeRequest(); });
    return;
  }
  // Closing the data source under a running transfer would pull it from under the run, and
  // leave a worker's file half written: the run ends first, then closes.
  if (mTransferring) {
    mCloseAfterRun = true;
    return;
  }
  mClosing = true;
  m_EndDlg->showProcessImageDialog("PVTO_ERROR_15", kPictavoTrivo);
  // Held: the program may end while the close serves events, and take its own reference.
  if (const std::shared_ptr<Zorvik_DataSourcePort> source = mDirectTWAIN) {
    source->dtScannerCloseUserInterface();
    source->dtScannerCloseDevice();
  }
  mScanning = false;
  m_EndDlg->closeProcessImageDialog();
  terminateApplication();
  // An end refused (a question came up meanwhile) leaves the next close to try again.
  if (!isTerminating()) mClosing = false;
}

int Zorvik_AppDelegate::exitStatus() const {
  // A picture that never reached its name (its bytes kept aside and said) is not saved, in the
  // window too.
  bool unplaced = false;
  {
    std::lock_guard lock(mKeptPictures->mutex);
    unplaced = !mKeptPictures->pictures.empty();
  }
  // The window's by the request's rule: 1 whenever a picture asked for did not reach its name
  // (lost, kept aside under another name, kept after a held write); its Cancel and its Close are
  // the user's own, never a failure.
  if (!mRequest || mRequest->integer("UILessMode") != 1) return unplaced || mLostASave ? kExitFailed : kExitSaved;
  if (mRunWhole && !mRunCut && mSavedAFile && !mLostASave && !unplaced) return kExitSaved;
  // Cut short, whatever was saved before the end: told why, the signal first (it is what
  // ended the run, a cancel it pressed included).
  if (mEndSignal != 0) return kExitSignalBase + mEndSignal;
  const bool cancelled = mScanCancelled || (mDirectTWAIN && mDirectTWAIN->dtScannerScanCancelled());
  if (!mLostASave && !unplaced && cancelled) return kExitCancelled;
  return kExitFailed;
}

void Zorvik_AppDelegate::endOnSignal(int signal) {
  if (mEndSignal == 0) mEndSignal = signal;
  endAsClose();
}

void Zorvik_AppDelegate::endWithoutDisplay() { endWithoutLoop(fnd::RunLoop::isMainThread()); }

void Zorvik_AppDelegate::endUnanswered() { endWithoutLoop(false); }

void Zorvik_AppDelegate::endStuck(const std::function<void()>& releaseTheProgram,
                                  const std::function<void()>& removeWorkingFolders) {
  const auto step = std::chrono::milliseconds(kEndingStopWaitMs);
  // The lock and the socket first, in a bound of their own: a save folder that stopped answering
  // cannot keep them (a later start's sweep leaves this run's working files alone: they are held
  // until the process ends).
  Zorvik_DisplayLossEnding::runWithin(step, releaseTheProgram);
  // Then the pictures, on the save folder, within a bound of their own (the end's steps' bounds
  // and a margin): a picture that could not be kept is said, with where its bytes are.
  const auto pictures = std::chrono::milliseconds(kEndingWaitMs + 3 * kEndingStopWaitMs);
  if (!Zorvik_DisplayLossEnding::runWithin(pictures, [this] { endUnanswered(); })) sayUnkeptPictures(true);
  // The working folders last (a JPEG's final pass reads its rows there), whatever the save
  // folder did; never one that holds a picture's only bytes.
  if (!picturesLeftInTheWorkingFolder()) Zorvik_DisplayLossEnding::runWithin(step, removeWorkingFolders);
}

std::function<bool()> Zorvik_AppDelegate::saveWorkProbe() const {
  return [watch = std::make_shared<Zorvik_SaveWorkWatch>(mSaveModule)] { return watch->moved(); };
}

bool Zorvik_AppDelegate::saveWorkLeftBehind() const {
  // A writer given up in a held call (its thread left to the system) reads the driver still.
  if (mSaveModule.GetBusyWorkerCount() > 0 || mKeepingLeftBehind.load() || mSaveModule.WriterLeft()) return true;
  std::lock_guard lock(mBesideTheLoop->mutex);
  return mBesideTheLoop->running > 0;
}

void Zorvik_AppDelegate::endWithoutLoop(bool onTheMainThread) {
  mTerminating = true;
  using Clock = std::chrono::steady_clock;
  // The scanner library's cancel may never return (a library hung in a call): the ending goes
  // on without it once its bound has passed. Reached through the line, never the data source
  // itself, which the main thread may be destroying.
  const std::shared_ptr<Zorvik_ScanStopLine> line = mStopLine;
  Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(kEndingStopWaitMs), [line] { line->stop(); });
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndingWaitMs);
  const auto besideIdle = [this] {
    std::lock_guard lock(mBesideTheLoop->mutex);
    return mBesideTheLoop->running == 0;
  };
  // The image's main-thread steps are this thread's only when it is the main thread, its
  // transfer run held here: nothing else then closes or drops the image.
  const bool mayClose = onTheMainThread;
  using Stage = SaveModuleCore::ImageStage;
  if (mSaveModule.GetImageStage() == Stage::Receiving) {
    // The scan is stopped: the rest of its rows never comes. The image is dropped at once, its
    // writer ended and its partial file removed, rather than waited for.
    if (mayClose && besideIdle())
      mSaveModule.CancelXformImage();
    else
      mSaveModule.AbandonReceivingImage();
  }
  bool finalPassStarted = false;
  // Every row is in and nothing closes it: closed here, as the transfer run would, so that the
  // picture is on its name (a JPEG's final pass started); only once the work that fed the rows
  // has ended (it may still be on its way out of its last call), never beside it.
  const auto idleBy = Clock::now() + std::chrono::milliseconds(kEndingStopWaitMs);
  while (mayClose && mSaveModule.GetImageStage() == Stage::RowsIn && !besideIdle() && Clock::now() < idleBy)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (mayClose && mSaveModule.GetImageStage() == Stage::RowsIn && besideIdle()) {
    SaveModuleCore* save = &mSaveModule;
    const bool jpeg = mSaveFileFormat == 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    Zorvik_DisplayLossEnding::runWithin(left, [save, jpeg] {
      std::unique_ptr<ISM_OPTION_INFO> option;
      if (SM_CreateOptionInfo(&option) != CM_OK) return;
      option->SetRotation(SM_ROTATE_0);
      option->SetOptionSwitch(SM_SWITCH_4081);
      if (save->EndXformImage(option.get()) == CM_OK && jpeg) save->StartFinalPass();
    });
    finalPassStarted = true;
  }
  // What finishes the pictures goes on (a close beside the loop, a writer flushing and renaming,
  // the save workers' passes) as long as it makes progress (see Zorvik_SaveWorkWatch), within
  // the bound.
  Zorvik_SaveWorkWatch work(mSaveModule);
  auto lastProgress = Clock::now();
  for (;;) {
    const Stage stage = mSaveModule.GetImageStage();
    // A JPEG closed beside the loop waits for its final pass, which the held run would start.
    if (mayClose && !finalPassStarted && mSaveFileFormat == 0 && stage == Stage::None && besideIdle() &&
        mSaveModule.HasQueuedImages() && mSaveModule.GetBusyWorkerCount() == 0) {
      finalPassStarted = true;
      mSaveModule.StartFinalPass();
    }
    const bool finishing = stage == Stage::Closing || mSaveModule.GetBusyWorkerCount() > 0 ||
                           (stage != Stage::Receiving && imageio::unfinishedFileCount() > 0);
    if (!finishing) break;
    const auto now = Clock::now();
    if (work.moved()) lastProgress = now;
    if (now >= deadline || now - lastProgress >= std::chrono::milliseconds(kEndingStallMs)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A picture closed whose passes did not put it on its name keeps its bytes out of the working
  // folders, which go after this.
  keepUnplacedPictures();
  // A picture written whole takes its name, though its flush has not ended; whatever else is
  // unfinished goes: no partial file stays, none cut short takes a picture's name.
  mSaveModule.AbandonReceivingImage();
  // Within a bound of its own: a save folder that stopped answering holds every call on it, and
  // what the run made elsewhere goes after this.
  const bool ended = Zorvik_DisplayLossEnding::runWithin(std::chrono::milliseconds(kEndingStopWaitMs),
                                                         [] { imageio::endUnfinishedFiles(); });
  // No window can say it any more: whoever started the program reads where the pictures went,
  // and which could not be kept (where their bytes are, when they were written whole).
  sayPlacingsAtTheEnd();
  sayUnkeptPictures(!ended);
  tellKeptPictures(false);
}

void Zorvik_AppDelegate::endAsClose() {
  if (mEndingAsClose) return;
  mEndingAsClose = fnd::Timer::scheduled(
      0.05, true,
      [this](fnd::Timer& timer) {
        kit::Application& app = kit::Application::shared();
        if (isTerminating()) {
          timer.invalidate();
        } else if (app.modalWindow()) {
          app.abortModal();
        } else if (mTransferring) {
          // The run ends as its Cancel ends it, then the program closes. A page's window that
          // comes after the press gets its own.
          mCloseAfterRun = true;
          if (mDirectTWAIN) mDirectTWAIN->dtScannerCancelScan();
        } else if (!mClosingAsAsked) {
          // Outside this timer: a question the close asks is given up by its next firing.
          mClosingAsAsked = true;
          performLater(0, [this] {
            mModal = false;
            commitTypedEntries();
            closeRequest();
            mClosingAsAsked = false;
          });
        }
      },
      fnd::kCommonModes);
}

void Zorvik_AppDelegate::commitTypedEntries() {
  // A number half typed into a field is committed (or refused with its message) before the
  // settings are written, as the press on Close commits it: each window ends its editing, and
  // the field's own end of editing takes what was typed.
  for (kit::Window* w : kit::Application::shared().windows())
    if (w && w->isVisible()) w->makeFirstResponder(nullptr);
}

void Zorvik_AppDelegate::terminatePVTO() {
  if (mScanning) return;
  mModal = false;
  closeRequest();
}

kit::TerminateReply Zorvik_AppDelegate::applicationShouldTerminate(kit::Application& app) {
  // Not while a transfer runs either: its images would be lost half written.
  if (app.modalWindow() || mScanning || mModal || mTransferring) return kit::TerminateReply::Cancel;
  return kit::TerminateReply::Now;
}

void Zorvik_AppDelegate::applicationWillTerminate(kit::Application&) {
  // An end asked again from inside this one's wait for the save (it serves the windows, a
  // window's close included) adds nothing: this one goes on once the wait is over.
  if (mEndWaitRuns) return;
  mTerminating = true;
  fnd::NotificationCenter::defaultCenter().removeObserver(this);
  // A worker still writing a final file finishes it first: quitting never leaves half a file. Up
  // to the flush bound since the save last moved, the windows served meanwhile.
  waitForSaveAtTheEnd();
  // A wait that gave up on a flush not back (a folder that stopped answering): each picture
  // written whole takes its name all the same, and what could not be kept is said, with where
  // its bytes are. One held in its write keeps its bytes aside, said while the window is there.
  const bool allPlaced = keepWrittenPictures();
  if (mSaveModule.GetBusyWorkerCount() > 0) keepUnplacedPictures();
  if (!allPlaced) sayUnkeptPictures(true);
  tellKeptPictures();
  sayPlacingsAtTheEnd();
  // What the exit status tells, kept beyond the data source.
  mScanCancelled = mDirectTWAIN && mDirectTWAIN->dtScannerScanCancelled();
  // An ending on another thread reaches nothing of it from here on.
  mStopLine->cut();
  mDirectTWAIN.reset();
  if (mDevice) mDevice->requestCloseSession();
  // The dialog may be the sender of this very call (its Cancel button): it is put away now
  // and destroyed with the delegate.
  if (window) window->orderOut();
}

void Zorvik_AppDelegate::showLauncherError(const char* key) { showLauncherMessage(key, kPictavoTrivo); }

void Zorvik_AppDelegate::showLauncherMessage(const char* key, const char* table, const fnd::Array& args) {
  showModalDialog();
  if (args.empty()) {
    MES_ShowLauncherMessage(key, table, 0, 0, 0);
  } else {
    MES_ShowLauncherMessage(key, table, 0, 0, 0, "%@", args);
  }
  closeModalDialog();
}

void Zorvik_AppDelegate::noScannerFound() {
  // Said once: the search's end and the launch's own wait may both come here.
  if (mNoScannerSaid) return;
  mNoScannerSaid = true;
  m_SerchDeviceDlg->closeProcessImageDialog();
  if (!explainDeviceFile()) showLauncherError("PVTO_ERROR_08");
  terminateApplication();
}
