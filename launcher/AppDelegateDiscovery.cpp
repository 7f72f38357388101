// Scanner discovery: which devices the launcher keeps, their sessions, and the capability
// message sent before a scanner is opened.
#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <chrono>
#include <set>
#include <thread>

#include "capture/Constants.h"
#include "capture/DeviceBrowser.h"
#include "capture/ScannerDevice.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Window.h"
#include "launcher/AppDelegate.h"
#include "launcher/ProcessImageDialog.h"

namespace {

std::string& deviceListOverride() {
  static std::string path;
  return path;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

bool isIdentifierBreak(char c) { return c == '-' || c == ':' || c == '_' || c == '/' || c == '.' || c == ' '; }

}  // namespace

std::string Zorvik_AppDelegate::distinguishingPart(const std::string& identifier, const std::vector<std::string>& twins) {
  // A short identifier is shown whole; a long one would be cut by the list's column, and most of
  // it is what twins share.
  constexpr std::size_t kWhole = 16;
  constexpr std::size_t kLongestPiece = 14;
  if (identifier.size() <= kWhole) return identifier;
  // Where it first differs from each twin: the pieces between separators that hold those places
  // tell it from every one of them.
  std::set<std::pair<std::size_t, std::size_t>> pieces;
  for (const std::string& other : twins) {
    if (other == identifier) continue;
    const auto first = std::mismatch(identifier.begin(), identifier.end(), other.begin(), other.end());
    const std::size_t at = std::min(static_cast<std::size_t>(first.first - identifier.begin()), identifier.size() - 1);
    std::size_t begin = at;
    std::size_t end = at + 1;
    while (begin > 0 && !isIdentifierBreak(identifier[begin - 1])) --begin;
    while (end < identifier.size() && !isIdentifierBreak(identifier[end])) ++end;
    if (end - begin > kLongestPiece) {
      begin = std::max(begin, at >= kLongestPiece / 2 ? at - kLongestPiece / 2 : 0);
      end = std::min(end, begin + kLongestPiece);
    }
    pieces.emplace(begin, end);
  }
  if (pieces.empty()) return identifier.substr(0, kLongestPiece) + "\u2026";
  std::string part;
  std::size_t shownTo = 0;
  for (const auto& [begin, end] : pieces) {
    if (end <= shownTo) continue;
    const std::size_t from = std::max(begin, shownTo);
    if (from > shownTo) part += "\u2026";
    part += identifier.substr(from, end - from);
    shownTo = end;
  }
  if (shownTo < identifier.size()) part += "\u2026";
  return part;
}

namespace {

// A row's text: the scanner's name, and where another scanner of the list has that name too,
// the part of the device's identifier (a SANE device's name) that tells the two apart.
std::string rowLabel(const capture::ScannerDevice& device,
                     const std::vector<std::shared_ptr<capture::ScannerDevice>>& among) {
  std::vector<std::string> twins;
  for (const auto& other : among)
    if (other->name() == device.name()) twins.push_back(other->UUIDString());
  if (twins.size() < 2) return device.name();
  return device.name() + " (" + Zorvik_AppDelegate::distinguishingPart(device.UUIDString(), twins) + ")";
}

}  // namespace

void Zorvik_AppDelegate::setDeviceListPath(const std::string& path) { deviceListOverride() = path; }

std::optional<fnd::Dictionary> Zorvik_AppDelegate::getVantrelDevicePlist() {
  const std::string path = deviceListOverride().empty()
                               ? fnd::formatString("%@/%@", {fnd::Bundle::main().path(), kDeviceListFile})
                               : deviceListOverride();
  fnd::PropertyList::Result r = fnd::PropertyList::readFile(path);
  if (!r.ok() || !r.value->isDictionary()) return std::nullopt;
  return r.value->toDictionary();
}

bool Zorvik_AppDelegate::isSupportedDevice(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool Zorvik_AppDelegate::isConnectDevice() const { return mDevice && deviceEntry(*mDevice); }

std::optional<fnd::Dictionary> Zorvik_AppDelegate::deviceEntry(const capture::ScannerDevice& device) {
  if (device.definition().isSane()) {
    return fnd::Dictionary{{"DeviceName", device.name()}, {"ModelName", device.name()}, {"SANEName", device.UUIDString()}};
  }
  const std::optional<fnd::Dictionary> list = getVantrelDevicePlist();
  if (!list || !list->contains(device.name())) return std::nullopt;
  return list->dictionary(device.name());
}

void Zorvik_AppDelegate::sortDeviceNames() {
  std::lock_guard<std::mutex> lock(mScannersLock);
  // A second scanner of one name changes the first one's row too: every row is labelled again.
  std::vector<std::pair<std::string, std::shared_ptr<capture::ScannerDevice>>> rows;
  for (const auto& s : mScanners) rows.emplace_back(rowLabel(*s, mScanners), s);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return lessIgnoringCase(a.first, b.first); });
  mDeviceName.clear();
  mScanners.clear();
  for (auto& [label, s] : rows) {
    mDeviceName.push_back(label);
    mScanners.push_back(std::move(s));
  }
}

void Zorvik_AppDelegate::rearregeDevice() {
  std::lock_guard<std::mutex> lock(mScannersLock);
  const std::size_t n = std::min(mScanners.size(), mDeviceName.size());
  const auto label = [&](std::size_t i) { return rowLabel(*mScanners[i], mScanners); };
  for (std::size_t i = 0; i < n; ++i) {
    if (label(i) == mDeviceName[i]) continue;
    for (std::size_t j = i + 1; j < mScanners.size(); ++j) {
      if (label(j) == mDeviceName[i]) {
        // Each added scanner is put in place at once, so at most one scanner is out of place
        // and the first match is the one: twins keep their order of arrival.
        std::swap(mScanners[i], mScanners[j]);
        break;
      }
    }
  }
}

void Zorvik_AppDelegate::reloadScanners() {
  if (mScannersTableView) mScannersTableView->reloadData();
}

void Zorvik_AppDelegate::clearTableSelection() {
  if (!mScannersTableView) return;
  const bool allowsEmpty = mScannersTableView->allowsEmptySelection();
  mScannersTableView->setAllowsEmptySelection(true);
  mScannersTableView->deselectAll();
  mScannersTableView->setAllowsEmptySelection(allowsEmpty);
}

void Zorvik_AppDelegate::didAddDevice(capture::DeviceBrowser&, capture::ScannerDevice& device, bool moreComing) {
  if (mUINotOpen == 0) return;
  const std::optional<fnd::Dictionary> list = getVantrelDevicePlist();
  // The maker's USB devices of the device list, and every SANE device.
  const bool kept = (device.type() & capture::kDeviceTypeScanner) != 0 &&
                    (device.definition().isSane() ||
                     (device.transportType() == capture::TransportType::USB &&
                      device.usbVendorID() == capture::kMakerUsbVendorId && list &&
                      isSupportedDevice(list->keys(), device.name())));
  if (kept) {
    std::shared_ptr<capture::ScannerDevice> shared = device.shared_from_this();
    {
      std::lock_guard<std::mutex> lock(mScannersLock);
      mScanners.push_back(shared);
    }
    mDeviceName.push_back(device.name());
    sortDeviceNames();
    rearregeDevice();
    reloadScanners();
    device.setDelegate(this);
    mDevice = shared;
    device.requestOpenSession();
  }
  if (!moreComing && scanners().empty()) noScannerFound();
}

void Zorvik_AppDelegate::didEnumerateLocalDevices(capture::DeviceBrowser&) {
  if (mUINotOpen == 0 || isTerminating()) return;
  // No scanner kept when the search ended (none reported, or none of them kept); without this the
  // program would wait with an empty dialog that nothing can fill.
  if (scanners().empty()) {
    noScannerFound();
    return;
  }
  if (!mOnlyScannerWaits && !mDialogWaits) return;
  mOnlyScannerWaits = false;
  mDialogWaits = false;
  // What waited is decided now, by a scanner already ready; one that is still warming up
  // decides when it is.
  std::shared_ptr<capture::ScannerDevice> ready;
  {
    std::lock_guard<std::mutex> lock(mScannersLock);
    for (const auto& s : mScanners)
      if (!ready && mReadyScanners.count(s->UUIDString()) != 0) ready = s;
  }
  if (ready) deviceDidBecomeReady(*ready);
}

bool Zorvik_AppDelegate::mayStillWithdraw() const {
  if (!mDeviceBrowser) return false;
  std::lock_guard<std::mutex> lock(mScannersLock);
  return std::any_of(mScanners.begin(), mScanners.end(),
                     [&](const auto& s) { return mDeviceBrowser->mayWithdraw(s->UUIDString()); });
}

void Zorvik_AppDelegate::selectOfferedRow() {
  if (!mScannersTableView || selectedScanner(mScannersTableView->selectedRow())) return;
  // The scanner opened last time, else the first: OK opens a scanner at once.
  const std::string remembered = fnd::UserDefaults::standard().string(kSelectDeviceName);
  int row = 0;
  for (std::size_t i = 0; i < mDeviceName.size(); ++i) {
    if (mDeviceName[i] == remembered) {
      row = static_cast<int>(i);
      mSelectDevice = true;
      break;
    }
  }
  mScannersTableView->selectRow(row, false);
}

void Zorvik_AppDelegate::didRemoveDevice(capture::DeviceBrowser&, capture::ScannerDevice& device, bool) {
  std::shared_ptr<capture::ScannerDevice> removed;
  int row = -1;
  {
    std::lock_guard<std::mutex> lock(mScannersLock);
    auto it = std::find_if(mScanners.begin(), mScanners.end(), [&](const auto& s) { return s.get() == &device; });
    if (it == mScanners.end()) return;
    row = static_cast<int>(it - mScanners.begin());
    removed = *it;
    mScanners.erase(it);
  }
  const bool wasChosen = mScannersTableView && mScannersTableView->selectedRow() == row;
  // A scanner left alone with its name loses what told it from its twin.
  sortDeviceNames();
  reloadScanners();
  if (wasChosen) {
    // The choice went with the scanner: no other scanner slides into its row unasked.
    clearTableSelection();
    if (mOkBtn) mOkBtn->setEnabled(false);
  }
  if (scanners().empty() && mOkBtn) mOkBtn->setEnabled(false);
  if (mDevice && mDevice->UUIDString() == device.UUIDString()) mDevice.reset();
  if (device.delegate() == this) device.setDelegate(nullptr);
}

void Zorvik_AppDelegate::didRemoveDevice(capture::ScannerDevice& device) {
  std::string label;
  {
    std::lock_guard<std::mutex> lock(mScannersLock);
    label = rowLabel(device, mScanners);
  }
  auto it = std::find(mDeviceName.begin(), mDeviceName.end(), label);
  if (it != mDeviceName.end()) mDeviceName.erase(it);
}

void Zorvik_AppDelegate::didOpenSession(capture::ScannerDevice& device, int error) {
  if (error == capture::kErrorNone) {
    // A scanner whose session failed once and now works is usable again.
    mFailedSessions.erase(std::remove(mFailedSessions.begin(), mFailedSessions.end(), device.UUIDString()),
                          mFailedSessions.end());
    return;
  }
  bool shown = true;
  if (error == capture::kErrorDeviceInUse) {
    showLauncherError("PVTO_ERROR_04");
  } else if (error == capture::kErrorTimedOut) {
    showLauncherError("PVTO_ERROR_08");
  } else {
    shown = false;
  }
  // A scanner without a session never becomes ready. Once every scanner kept has failed so,
  // nothing is left to wait for: rather than leave the searching notice up for good, the program
  // ends (saying that no scanner can be used, when the error itself was not shown).
  if (std::find(mFailedSessions.begin(), mFailedSessions.end(), device.UUIDString()) == mFailedSessions.end())
    mFailedSessions.push_back(device.UUIDString());
  bool anyLeft = false;
  {
    std::lock_guard<std::mutex> lock(mScannersLock);
    for (const auto& scanner : mScanners)
      if (std::find(mFailedSessions.begin(), mFailedSessions.end(), scanner->UUIDString()) == mFailedSessions.end())
        anyLeft = true;
  }
  if (anyLeft || mUINotOpen == 0 || isTerminating()) return;
  m_SerchDeviceDlg->closeProcessImageDialog();
  if (!shown) showLauncherError("PVTO_ERROR_08");
  terminateApplication();
}

void Zorvik_AppDelegate::deviceDidBecomeReady(capture::ScannerDevice& device) {
  (void)device.selectedFunctionalUnit();
  // Once a scanner is open, another one getting ready changes nothing.
  if (mUINotOpen == 0) return;
  mReadyScanners.insert(device.UUIDString());
  const std::size_t count = scanners().size();
  if (count == 0) {
    terminateApplication();
    return;
  }
  if (count >= 2) {
    // Offered now, the choice could lose scanners under the user's hand once SANE answers (the
    // virtual scanners make way for real ones): it waits for that answer.
    if (mayStillWithdraw()) {
      mDialogWaits = true;
      return;
    }
    if (!mModal) {
      m_SerchDeviceDlg->closeProcessImageDialog();
      selectOfferedRow();
      window->makeKeyAndOrderFront();
    }
    return;
  }
  if (!window->isVisible()) {
    // A scanner SANE finds later would replace the virtual one or join it in the dialog: the only
    // scanner is opened once the search has ended.
    if (mDeviceBrowser && mDeviceBrowser->isSearching()) {
      mOnlyScannerWaits = true;
      return;
    }
    startScan();
  } else if (!mOkBtn->isEnabled()) {
    mOkBtn->setEnabled(true);
  }
}

void Zorvik_AppDelegate::didEncounterError(capture::ScannerDevice&, int error, const std::string& description) {
  if (error == capture::kErrorScannerInformation || !window) return;
  mErrorAlert = std::make_unique<kit::Alert>();
  mErrorAlert->setMessageText(description);
  mErrorAlert->addButtonWithTitle("OK");
  mErrorAlert->beginSheetModalForWindow(*window, [](int) {});
}

void Zorvik_AppDelegate::recieveCapabilityMessage(const fnd::Data& inData, int error, CapabilityAnswer& contextInfo) {
  // The answer must only be readable; what it says is not used.
  (void)fnd::PropertyList::read(inData);
  contextInfo.error = error;
  contextInfo.done = true;
}

bool Zorvik_AppDelegate::sendMessageforOpenUSB() {
  if (!mDevice) return false;
  std::shared_ptr<capture::ScannerDevice> selected =
      mScannersTableView ? selectedScanner(mScannersTableView->selectedRow()) : nullptr;
  // With one scanner nothing need be selected: the scanner being opened is remembered, by its
  // row, so that of two scanners of one name the same one is offered next time.
  const int row = mScannersTableView ? mScannersTableView->selectedRow() : -1;
  const std::string name = selected && row >= 0 && row < static_cast<int>(mDeviceName.size())
                               ? mDeviceName[static_cast<std::size_t>(row)]
                               : mDevice->name();
  fnd::UserDefaults::standard().set(kSelectDeviceName, name);
  fnd::UserDefaults::standard().synchronize();

  fnd::Dictionary suspend{{"type", "TWON_ONEVALUE"}, {"value", 1}};
  fnd::Dictionary message{{"CCAP_SUSPEND_POLLING", suspend}, {"AppName", kAppName}};
  // The payload is an XML property list: the platform layer has no keyed archiver, and the
  // device reads it the same way.
  const std::optional<std::string> archive = fnd::PropertyList::write(fnd::Value(message));
  if (!archive) return false;
  const fnd::Data data(archive->begin(), archive->end());

  // The completion may come after this wait has given up: it only touches shared state.
  auto answer = std::make_shared<CapabilityAnswer>();
  mDevice->requestSendMessage(kCapabilityMessageCode, data, data.size(),
                              [answer](capture::ScannerDevice&, std::uint32_t, const fnd::Data& reply, int error) {
                                recieveCapabilityMessage(reply, error, *answer);
                              });
  double waited = 0;
  mLastWaitRounds = 0;
  while (!answer->done && !isTerminating()) {
    fnd::RunLoop::main().runOnce(fnd::RunLoop::main().currentMode().value_or(fnd::RunLoopMode::Default), 0);
    if (answer->done) break;
    waitMainThread(kRoundSeconds);
    if (answer->done) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    waited += kRoundSeconds;
    ++mLastWaitRounds;
    if (waited > kWaitRounds * kRoundSeconds) break;
  }
  // An answer that carries an error is no answer: the scanner would be opened unprepared.
  if (!answer->done || answer->error != capture::kErrorNone) {
    if (!isTerminating()) showLauncherError("PVTO_ERROR_08");
    return false;
  }
  return true;
}

bool Zorvik_AppDelegate::explainDeviceFile() {
  const char* named = std::getenv(capture::kDeviceFileVariable);
  if (!named || !*named) return false;
  const std::string path = named;
  const fnd::PropertyList::Result read = fnd::PropertyList::readFile(path);
  if (read.ok()) return false;
  // The reader's words name the file already; the message names it once.
  std::string why = read.error;
  if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
  for (std::size_t at = why.find(path); at != std::string::npos; at = why.find(path)) why.replace(at, path.size(), "it");
  showLauncherMessage("PVTO_ERROR_DEVICE_FILE", "PictavoTrivo", {fnd::Value(path), fnd::Value(why)});
  return true;
}
