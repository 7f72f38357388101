/*
 * Drives device discovery, sessions, messages and removal through the public interface, with a
 * Recorder as delegate of both the browser and its devices. Reports and session answers arrive
 * only while the main loop turns, so a test sets its delegate, starts the browser, waits in
 * runUntil for a flag, and checks what was recorded afterwards. The devices come from a property
 * list: the default file, one named by the environment variable, or one passed to the constructor.
 * Removal is the exception to the waiting: its effects are checked straight after the call.
 */
#include "capture/DeviceBrowser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "capture/DeviceDefinition.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"

using capture::DeviceBrowser;
using capture::ScannerDevice;

namespace {

// Runs the main loop in short rounds until done() or a time-out.
bool runUntil(const std::function<bool()>& done, double seconds = 5.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // done() is asked before the clock, so a condition that already holds succeeds without a turn of
  // the loop. A done() that stays false simply runs the loop for the time given.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.02);
  }
  return true;
}

// One object hears both kinds of delegate calls, so events keeps their order across browser and
// device. The pointers in added own nothing and are for use while the browser lives.
struct Recorder : capture::DeviceBrowserDelegate, capture::ScannerDeviceDelegate {
  std::vector<std::string> events;
  std::vector<std::pair<ScannerDevice*, bool>> added;
  bool enumerated = false;
  // 1 means no answer yet, since 0 is success; waiting for openError to change works only for
  // expected codes other than 1.
  int openError = 1;
  bool ready = false;
  bool removed = false;

  void didAddDevice(DeviceBrowser&, ScannerDevice& d, bool moreComing) override {
    added.emplace_back(&d, moreComing);
    events.push_back("add " + d.name());
  }
  void didRemoveDevice(DeviceBrowser&, ScannerDevice& d, bool) override { events.push_back("remove " + d.name()); }
  void didEnumerateLocalDevices(DeviceBrowser&) override {
    enumerated = true;
    events.push_back("enumerated");
  }
  void didOpenSession(ScannerDevice&, int error) override {
    openError = error;
    events.push_back("open " + std::to_string(error));
  }
  void deviceDidBecomeReady(ScannerDevice&) override {
    ready = true;
    events.push_back("ready");
  }
  // Sets only a flag, so the browser's "remove" entry stays the last event whichever delegate is
  // told first.
  void didRemoveDevice(ScannerDevice&) override { removed = true; }
};

using testenv::ScopedEnv;

std::string writeDevices(const std::string& name, fnd::Array devices) {
  const std::string path = (testenv::freshFolder(name) / "Devices.plist").string();
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Dictionary{{"Devices", std::move(devices)}}, path));
  return path;
}

fnd::Dictionary device(const std::string& name, fnd::Dictionary behaviour = {}) {
  // The identifier follows from the name: "A" becomes "ID-A", the text removeDevice takes. Vendor
  // and transport are left out, so a test sees the defaults unless it sets them.
  return fnd::Dictionary{{"Name", name}, {"Identifier", "ID-" + name}, {"Behaviour", std::move(behaviour)}};
}

}  // namespace

TEST(DeviceBrowser, FindsTheVirtualScannerOfTheDefaultFileAndOpensIt) {
  Recorder r;
  DeviceBrowser browser;
  browser.setDelegate(&r);
  browser.setBrowsedDeviceTypeMask(0xFF02);
  browser.start();
  EXPECT_TRUE(r.added.empty()) << "devices are reported later, on the main loop";
  // Fatal, as is the size check below: added[0] must not be read from an empty list.
  ASSERT_TRUE(runUntil([&] { return r.enumerated; }));
  ASSERT_EQ(r.added.size(), 1u);
  ScannerDevice& d = *r.added[0].first;
  EXPECT_TRUE(r.added[0].second) << "reported while SANE still searches: more may come";
  EXPECT_EQ(d.name(), "Vantrel TS-800 Virtual");
  EXPECT_EQ(d.usbVendorID(), capture::kMakerUsbVendorId);
  EXPECT_EQ(d.transportType(), capture::TransportType::USB);
  EXPECT_NE(d.type() & capture::kDeviceTypeScanner, 0u);
  EXPECT_FALSE(d.UUIDString().empty());
  ASSERT_EQ(browser.devices().size(), 1u);
  EXPECT_EQ(browser.devices()[0].get(), &d);

  d.setDelegate(&r);
  d.requestOpenSession();
  ASSERT_TRUE(runUntil([&] { return r.ready; }));
  EXPECT_EQ(r.openError, 0);
  EXPECT_TRUE(d.hasOpenSession());
  EXPECT_EQ(d.selectedFunctionalUnit(), capture::FunctionalUnit::Flatbed);
  // The whole list is compared, so a repeated, additional or reordered report fails too; "open 0"
  // must come before "ready".
  EXPECT_EQ(r.events, (std::vector<std::string>{"add Vantrel TS-800 Virtual", "enumerated", "open 0", "ready"}));
  d.setDelegate(nullptr);
}

TEST(DeviceBrowser, ReportsEveryDeviceOfAnotherFileWithItsFields) {
  fnd::Dictionary other = device("Other Scanner");
  other.set("VendorID", 0x1234);
  fnd::Dictionary net = device("Vantrel TS-800 Virtual Network");
  net.set("Transport", "TCP/IP");
  fnd::Dictionary usb = device("Vantrel TS-500 Virtual");
  usb.set("LocationID", 0x14200000);
  // The order in this array, not the order of building above, decides which device is a, b and c
  // below.
  const std::string file = writeDevices("three", {usb, other, net});
  ScopedEnv env(capture::kDeviceFileVariable, file);

  Recorder r;
  DeviceBrowser browser;  // the variable names the file
  browser.setDelegate(&r);
  browser.start();
  ASSERT_TRUE(runUntil([&] { return r.enumerated; }));
  ASSERT_EQ(r.added.size(), 3u);
  const ScannerDevice& a = *r.added[0].first;
  const ScannerDevice& b = *r.added[1].first;
  const ScannerDevice& c = *r.added[2].first;
  EXPECT_EQ(a.name(), "Vantrel TS-500 Virtual");
  EXPECT_EQ(a.usbVendorID(), capture::kMakerUsbVendorId);
  EXPECT_EQ(a.usbLocationID(), 0x14200000u);
  EXPECT_EQ(a.UUIDString(), "ID-Vantrel TS-500 Virtual");
  EXPECT_EQ(b.usbVendorID(), 0x1234);
  EXPECT_EQ(b.transportType(), capture::TransportType::USB);
  EXPECT_EQ(c.transportType(), capture::TransportType::TCPIP);
  // Both bits are checked: a network device must carry the network one and must not carry the
  // local one.
  EXPECT_NE(c.type() & capture::kDeviceLocationNetwork, 0u);
  EXPECT_EQ(c.type() & capture::kDeviceLocationLocal, 0u);
  // The file's devices come while SANE still searches: the end comes with the enumeration.
  EXPECT_TRUE(r.added[0].second);
  EXPECT_TRUE(r.added[1].second);
  EXPECT_TRUE(r.added[2].second);
}

TEST(DeviceBrowser, MaskLeavesOutDevicesOfOtherKindsAndMissingFilesGiveNone) {
  Recorder r;
  DeviceBrowser cameras;
  cameras.setDelegate(&r);
  // The first test finds a scanner with 0xFF02; with 0xFF01 the same default file must yield no
  // device, yet the enumeration still ends.
  cameras.setBrowsedDeviceTypeMask(0xFF01);
  cameras.start();
  Recorder r2;
  DeviceBrowser missing((testenv::freshFolder("none") / "missing.plist").string());
  missing.setDelegate(&r2);
  missing.start();
  // Both browsers report on the one main loop, so a single wait serves them both.
  ASSERT_TRUE(runUntil([&] { return r.enumerated && r2.enumerated; }));
  EXPECT_TRUE(r.added.empty());
  EXPECT_TRUE(r2.added.empty());
}

TEST(DeviceBrowser, SessionFaultsOfTheDefinitionReachTheDelegate) {
  // Each round has its own recorder, browser and freshly written file, so the first error cannot
  // satisfy the second wait.
  for (int error : {capture::kErrorDeviceInUse, capture::kErrorTimedOut}) {
    const std::string file = writeDevices("busy", {device("Busy", {{"SessionOpenError", error}})});
    Recorder r;
    DeviceBrowser browser(file);
    browser.setDelegate(&r);
    browser.start();
    ASSERT_TRUE(runUntil([&] { return r.enumerated; }));
    ASSERT_EQ(r.added.size(), 1u);
    ScannerDevice& d = *r.added[0].first;
    d.setDelegate(&r);
    d.requestOpenSession();
    ASSERT_TRUE(runUntil([&] { return r.openError != 1; }));
    EXPECT_EQ(r.openError, error);
    // Nothing can be waited for when an event must not come, so the loop runs 0.1 s more to let a
    // late "ready" show itself.
    runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(r.ready);
    EXPECT_FALSE(d.hasOpenSession());
    d.setDelegate(nullptr);
  }
}

TEST(DeviceBrowser, MessagesNeedASessionAndAreAnsweredWithinTheLimit) {
  const std::string file = writeDevices("msg", {device("Vantrel TS-800 Virtual")});
  Recorder r;
  DeviceBrowser browser(file);
  browser.setDelegate(&r);
  browser.start();
  ASSERT_TRUE(runUntil([&] { return r.enumerated; }));
  ScannerDevice& d = *browser.devices().at(0);
  d.setDelegate(&r);

  int error = 1;
  fnd::Data answer;
  // Captures error and answer by reference, so both must outlive any pending request.
  auto done = [&](ScannerDevice&, std::uint32_t, const fnd::Data& a, int e) { answer = a, error = e; };
  // Sent before the session is opened on purpose: the refusal comes through the callback, like any
  // other answer.
  d.requestSendMessage(0x7a6f7276, fnd::Data{1, 2, 3, 4}, 4, done);
  ASSERT_TRUE(runUntil([&] { return error != 1; }));
  EXPECT_EQ(error, capture::kErrorSessionNotOpen);

  d.requestOpenSession();
  ASSERT_TRUE(runUntil([&] { return r.ready; }));
  // Back to 1, or the earlier refusal would end the next wait at once.
  error = 1;
  // Four bytes are sent with a limit of 3, so the answer is cut to {1, 2, 3}.
  d.requestSendMessage(0x7a6f7276, fnd::Data{1, 2, 3, 4}, 3, done);
  ASSERT_TRUE(runUntil([&] { return error != 1; }));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(answer, (fnd::Data{1, 2, 3}));
  EXPECT_EQ(d.lastMessageCode(), 0x7a6f7276u);
  d.setDelegate(nullptr);
}

TEST(DeviceBrowser, RemovedDeviceLeavesTheListAndTellsBothDelegates) {
  const std::string file = writeDevices("remove", {device("A"), device("B")});
  Recorder r;
  DeviceBrowser browser(file);
  browser.setDelegate(&r);
  browser.start();
  ASSERT_TRUE(runUntil([&] { return r.enumerated; }));
  // A shared holder, not a reference: the device must still exist after the browser drops it, for
  // the setDelegate call at the end.
  std::shared_ptr<ScannerDevice> a = browser.devices().at(0);
  a->setDelegate(&r);
  EXPECT_TRUE(browser.removeDevice("ID-A"));
  // The identifier is gone from the list by now, so a second removal finds nothing and returns
  // false.
  EXPECT_FALSE(browser.removeDevice("ID-A"));
  EXPECT_TRUE(r.removed);
  EXPECT_EQ(r.events.back(), "remove A");
  ASSERT_EQ(browser.devices().size(), 1u);
  EXPECT_EQ(browser.devices()[0]->name(), "B");
  a->setDelegate(nullptr);
}

TEST(DeviceBrowser, ReportsQueuedForADestroyedBrowserAreDropped) {
  // There are reports to drop: the default file lists devices.
  ASSERT_FALSE(capture::DeviceDefinition::loadFile(capture::DeviceDefinition::defaultFile()).empty());
  Recorder r;
  {
    // The browser dies before the loop has turned once, while r lives on in the outer scope; a
    // report delivered regardless would land in r.events and fail the test.
    DeviceBrowser browser;
    browser.setDelegate(&r);
    browser.start();
  }
  runUntil([] { return false; }, 0.1);
  EXPECT_TRUE(r.events.empty());
}
