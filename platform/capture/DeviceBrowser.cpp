/*
 * Merges the definition file's scanners and SANE's into one list and one stream of delegate calls.
 * start() sets off a queued report of the file, a timer that stands for an empty SANE answer, and
 * a thread that asks SANE and posts the result to the main loop. The first report() settles the
 * search; later ones return at once. Queued work holds the shared state weakly, and the report
 * loops check browsing and owner before each device, because a delegate call can change both.
 */
#include "capture/DeviceBrowser.h"

#include <algorithm>
#include <cstdlib>

#include "capture/SaneSession.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"

namespace capture {

// Shared with the queued reports and SANE's thread, which check that the browser still exists.
struct DeviceBrowser::State {
  DeviceBrowser* owner = nullptr;
  std::string file;
  bool fileNamed = false;  // the file's devices are listed even beside SANE's
  DeviceBrowserDelegate* delegate = nullptr;
  unsigned mask = kDeviceTypeScanner | kDeviceLocationMask;
  bool started = false;
  bool browsing = false;
  bool fileReported = false;  // the file's devices were reported
  bool reported = false;  // SANE answered or the time-out passed
  // The file's devices, while SANE's answer may still take them away.
  std::vector<std::string> provisional;
  std::shared_ptr<fnd::Timer> timeout;
  std::vector<std::shared_ptr<ScannerDevice>> devices;
};

namespace {

// A variable that is set but empty counts as not set, the same test as in
// DeviceDefinition::defaultFile().
bool named() {
  const char* file = std::getenv(kDeviceFileVariable);
  return file && *file;
}

}  // namespace

// The constructor delegated to sets fileNamed to true, so it is put right here: the default file
// is provisional unless the environment named it.
DeviceBrowser::DeviceBrowser() : DeviceBrowser(DeviceDefinition::defaultFile()) { state_->fileNamed = named(); }

DeviceBrowser::DeviceBrowser(std::string definitionFile) : state_(std::make_shared<State>()) {
  state_->owner = this;
  state_->file = std::move(definitionFile);
  state_->fileNamed = true;
}

DeviceBrowser::~DeviceBrowser() {
  // A report in progress holds its own reference to the state, which can therefore outlive the
  // browser; the null owner tells it to stop.
  state_->owner = nullptr;
  state_->browsing = false;
  if (state_->timeout) state_->timeout->invalidate();
}

void DeviceBrowser::setDelegate(DeviceBrowserDelegate* delegate) { state_->delegate = delegate; }
DeviceBrowserDelegate* DeviceBrowser::delegate() const { return state_->delegate; }
void DeviceBrowser::setBrowsedDeviceTypeMask(unsigned mask) { state_->mask = mask; }
unsigned DeviceBrowser::browsedDeviceTypeMask() const { return state_->mask; }
bool DeviceBrowser::isBrowsing() const { return state_->browsing; }
// Stays true after stop() until report() runs, since stop() clears only browsing.
bool DeviceBrowser::isSearching() const { return state_->started && !state_->reported; }
bool DeviceBrowser::mayWithdraw(const std::string& identifier) const {
  const auto& p = state_->provisional;
  return isSearching() && std::find(p.begin(), p.end(), identifier) != p.end();
}
const std::vector<std::shared_ptr<ScannerDevice>>& DeviceBrowser::devices() const { return state_->devices; }

void DeviceBrowser::start() {
  if (state_->started) return;
  state_->started = true;
  state_->browsing = true;

  std::weak_ptr<State> weak = state_;
  // The file's devices need no search: they are reported as soon as the main loop runs.
  fnd::RunLoop::performOnMainThread([weak] {
    if (auto state = weak.lock()) reportFile(state);
  });
  // The empty list reads as "SANE found nothing", so the file's devices stay listed.
  state_->timeout = fnd::RunLoop::main().performAfterDelay(kSaneTimeout, [weak] {
    if (auto state = weak.lock()) report(state, {});
  });
  const bool running = fnd::Thread::detach(
      [weak] {
        // The thread works on its own list and leaves the state alone; the weak pointer is locked
        // only on the main thread. Without a session the empty list is still posted, which ends
        // the search before the time-out.
        std::vector<DeviceDefinition> found;
        if (auto session = SaneSession::acquire()) {
          for (const SaneSession::Device& d : session->devices()) found.push_back(DeviceDefinition::fromSane(d));
        }
        fnd::RunLoop::performOnMainThread([weak, found = std::move(found)]() mutable {
          if (auto state = weak.lock()) report(state, std::move(found));
        });
      },
      "sane-devices");
  // No thread means no answer to wait for: the file's devices and the end of the enumeration are
  // reported before start() returns.
  if (!running) report(state_, {});
}

void DeviceBrowser::reportFile(const std::shared_ptr<State>& state) {
  if (state->fileReported || state->reported) return;
  state->fileReported = true;
  std::vector<DeviceDefinition> defs = DeviceDefinition::loadFile(state->file);
  // Filled before add(), so that mayWithdraw() already gives the right answer inside didAddDevice.
  if (!state->fileNamed)
    for (const DeviceDefinition& def : defs) state->provisional.push_back(def.identifier);
  // SANE is still searching: more may come.
  add(state, std::move(defs), false);
}

void DeviceBrowser::report(const std::shared_ptr<State>& state, std::vector<DeviceDefinition> sane) {
  if (state->reported) return;
  // Must come before reported is set, or reportFile() would return without listing anything.
  reportFile(state);  // SANE answered before the main loop ran the file's report
  state->reported = true;
  if (state->timeout) state->timeout->invalidate();
  if (!state->browsing || !state->owner) return;

  // The virtual scanner of the default file is listed only while SANE has nothing.
  if (!sane.empty()) {
    const std::vector<std::string> withdrawn = std::move(state->provisional);
    for (std::size_t i = 0; i < withdrawn.size(); ++i) {
      if (!state->browsing || !state->owner) return;
      auto& list = state->devices;
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d->UUIDString() == withdrawn[i]; });
      // Not every provisional device is in the list: the mask may have kept it out, or
      // removeDevice() may have taken it already.
      if (it == list.end()) continue;
      // Keeps the device alive for the delegate call once erase() has dropped the list's
      // reference.
      std::shared_ptr<ScannerDevice> device = *it;
      list.erase(it);
      device->detach();
      if (auto* d = state->delegate) d->didRemoveDevice(*state->owner, *device, i + 1 < withdrawn.size());
    }
  }
  state->provisional.clear();
  // False means that the browser was stopped or went away during the reports, so the end is not
  // announced.
  if (!add(state, std::move(sane), true)) return;
  if (auto* d = state->delegate) d->didEnumerateLocalDevices(*state->owner);
}

bool DeviceBrowser::add(const std::shared_ptr<State>& state, std::vector<DeviceDefinition> defs, bool last) {
  if (!state->browsing || !state->owner) return false;
  // Filtered in full before the first report, so that the "more coming" flag counts only devices
  // that pass the mask.
  std::vector<std::shared_ptr<ScannerDevice>> found;
  const unsigned mask = state->mask;
  for (DeviceDefinition& def : defs) {
    const unsigned type = def.type();
    // Kind and location must each share a bit with the mask. A USB scanner is 0x0102: mask 0xFF02
    // lets it through, 0x0402 drops it for its location.
    if ((type & mask & kDeviceTypeMask) == 0 || (type & mask & kDeviceLocationMask) == 0) continue;
    found.push_back(ScannerDevice::create(std::move(def)));
  }
  // One report per device; a delegate may stop the browser or let it go between two reports.
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!state->browsing || !state->owner) return false;
    state->devices.push_back(found[i]);
    // With two devices, the flag is true then false when `last` is set, and true both times when
    // it is not.
    if (auto* d = state->delegate) d->didAddDevice(*state->owner, *found[i], !last || i + 1 < found.size());
  }
  return state->browsing && state->owner;
}

// started stays set, so a stopped browser cannot be started again.
void DeviceBrowser::stop() { state_->browsing = false; }

// Works after stop() too, as it does not look at browsing.
bool DeviceBrowser::removeDevice(const std::string& identifier) {
  auto& list = state_->devices;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d->UUIDString() == identifier; });
  if (it == list.end()) return false;
  std::shared_ptr<ScannerDevice> device = *it;
  list.erase(it);
  device->detach();
  if (auto* d = state_->delegate) d->didRemoveDevice(*this, *device, false);
  return true;
}

}  // namespace capture
