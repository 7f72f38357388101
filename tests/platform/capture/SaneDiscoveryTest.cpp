// Discovery over SANE's own test backend, configured by the test (never the machine's SANE).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"
#include "capture/DeviceBrowser.h"
#include "capture/DeviceDefinition.h"
#include "capture/SaneSession.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"

using capture::DeviceBrowser;
using capture::DeviceDefinition;
using capture::ScannerDevice;
using capture::TransportType;
using testenv::ScopedEnv;

namespace sane_discovery {

bool runUntil(const std::function<bool()>& done, double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.02);
  }
  return true;
}

// What the delegate hears, in order: "add <identifier|name|transport[|sane]> more|last",
// "remove <identifier>", "enumerated"; and whether SANE was still searching at each add.
struct Listing : capture::DeviceBrowserDelegate {
  std::vector<std::string> events;
  std::vector<bool> searching;
  bool enumerated = false;
  void didAddDevice(DeviceBrowser& b, ScannerDevice& d, bool more) override {
    events.push_back("add " + d.UUIDString() + "|" + d.name() + "|" +
                     (d.transportType() == TransportType::USB ? "USB" : "TCP/IP") + (d.definition().isSane() ? "|sane" : "") +
                     (more ? " more" : " last"));
    searching.push_back(b.isSearching());
  }
  void didRemoveDevice(DeviceBrowser&, ScannerDevice& d, bool) override { events.push_back("remove " + d.UUIDString()); }
  void didEnumerateLocalDevices(DeviceBrowser& b) override {
    enumerated = true;
    events.push_back("enumerated");
    EXPECT_FALSE(b.isSearching());
  }
};

// The events of one browse; the devices listed at its end in *listed.
// *searching: whether SANE was still searching at each add.
std::vector<std::string> browse(DeviceBrowser& browser, std::vector<std::string>* listed = nullptr,
                                std::vector<bool>* searching = nullptr) {
  Listing listing;
  browser.setDelegate(&listing);
  browser.setBrowsedDeviceTypeMask(0xFF02);
  browser.start();
  EXPECT_TRUE(listing.events.empty()) << "devices are reported on the main loop";
  EXPECT_TRUE(browser.isSearching());
  EXPECT_TRUE(runUntil([&] { return listing.enumerated; }));
  browser.setDelegate(nullptr);
  if (searching) *searching = listing.searching;
  if (listed) {
    listed->clear();
    for (const auto& d : browser.devices()) listed->push_back(d->UUIDString());
  }
  return listing.events;
}

const std::string kTest0 = "test:0|Noname frontend-tester|USB|sane";
const std::string kTest1 = "test:1|Noname frontend-tester|USB|sane";
const std::string kVirtual = "VIRTUAL-SCANNER-1|Vantrel TS-800 Virtual|USB";
const std::string kDefaultId = "5E1A0C2D-7B84-4F61-9C3E-000000000800";
const std::string kDefault = kDefaultId + "|Vantrel TS-800 Virtual|USB";

}  // namespace sane_discovery

using namespace sane_discovery;

// The file's devices come at once, while SANE still searches; SANE's answer then takes the
// default file's virtual scanner away before its own devices come.
TEST(SaneDiscovery, SaneDevicesReplaceTheVirtualScannerOfTheDefaultFile) {
  testenv::SaneTestBackend sane;
  ::unsetenv(capture::kDeviceFileVariable);
  DeviceBrowser browser;
  std::vector<std::string> listed;
  std::vector<bool> searching;
  EXPECT_EQ(browse(browser, &listed, &searching), (std::vector<std::string>{"add " + kDefault + " more", "remove " + kDefaultId,
                                                                 "add " + kTest0 + " more", "add " + kTest1 + " last",
                                                                 "enumerated"}));
  EXPECT_EQ(listed, (std::vector<std::string>{"test:0", "test:1"}));
  EXPECT_EQ(searching, (std::vector<bool>{true, false, false}));
}

TEST(SaneDiscovery, TheVirtualScannerStaysWhenSaneFindsNothing) {
  ::unsetenv(capture::kDeviceFileVariable);
  DeviceBrowser browser;  // the test environment's SANE folder names no backend
  std::vector<std::string> listed;
  EXPECT_EQ(browse(browser, &listed), (std::vector<std::string>{"add " + kDefault + " more", "enumerated"}));
  EXPECT_EQ(listed, (std::vector<std::string>{kDefaultId}));
}

TEST(SaneDiscovery, ANamedDeviceFileIsListedBesideSane) {
  testenv::SaneTestBackend sane("number_of_devices 1\n");
  const std::string file = (testenv::freshFolder("named") / "Devices.plist").string();
  ASSERT_TRUE(fnd::PropertyList::writeFile(
      fnd::Dictionary{{"Devices", fnd::Array{fnd::Dictionary{{"Name", "Vantrel TS-800 Virtual"}}}}}, file));
  const std::vector<std::string> expected{"add " + kVirtual + " more", "add " + kTest0 + " last", "enumerated"};
  {
    ScopedEnv named(capture::kDeviceFileVariable, file);
    DeviceBrowser browser;
    EXPECT_EQ(browse(browser), expected);
  }
  DeviceBrowser explicitFile(file);
  EXPECT_EQ(browse(explicitFile), expected);
}

TEST(SaneDiscovery, ASessionEndsWithItsLastHolderAndReadsTheConfigurationAnew) {
  {
    testenv::SaneTestBackend sane;
    auto session = capture::SaneSession::acquire();
    ASSERT_TRUE(session);
    EXPECT_EQ(capture::SaneSession::acquire(), session) << "one session while it is held";
    EXPECT_EQ(session->devices().size(), 2u);
  }
  auto fresh = capture::SaneSession::acquire();
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->devices().empty()) << "the configuration is read again at the new start";
}

// The last holder lets go on another thread (a call left behind) just as a new start comes: the
// old session's exit never runs under the new one, whose devices stay listed. Many rounds, as the
// moment between the last holder going and the exit running is short.
TEST(SaneDiscovery, ASessionStartedWhileTheLastOneEndsIsNotEndedUnderIt) {
  testenv::SaneTestBackend sane;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    auto last = capture::SaneSession::acquire();
    ASSERT_TRUE(last);
    std::atomic<bool> go{false};
    std::thread leaving([held = std::move(last), &go]() mutable {
      while (!go.load()) std::this_thread::yield();
      held.reset();
    });
    go = true;
    // The old session while the thread still holds it, or a new one once it has let go.
    const std::shared_ptr<capture::SaneSession> next = capture::SaneSession::acquire();
    leaving.join();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->devices().size(), 2u) << "the new session's library was ended under it";
  }
}

TEST(SaneDiscovery, NetworkBackendsAreTcpIpAndTheOthersUsb) {
  const struct {
    const char* name;
    TransportType transport;
  } cases[] = {
      {"test:0", TransportType::USB},
      {"net:192.168.1.20:test:0", TransportType::TCPIP},
      {"escl:http://192.168.1.21:80", TransportType::TCPIP},
      {"airscan:e0:Office", TransportType::TCPIP},
      {"genesys:libusb:001:004", TransportType::USB},
      {"somebackend:https://printer.local/scan", TransportType::TCPIP},
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceDefinition::saneTransport(c.name), c.transport) << c.name;

  const DeviceDefinition named = DeviceDefinition::fromSane({"net:host:test:0", "Noname", "frontend-tester", "virtual device"});
  EXPECT_EQ(named.name, "Noname frontend-tester");
  EXPECT_EQ(named.identifier, "net:host:test:0");
  EXPECT_EQ(named.type(), capture::kDeviceTypeScanner | capture::kDeviceLocationNetwork);
  EXPECT_NE(named.usbVendorId, capture::kMakerUsbVendorId);
  EXPECT_EQ(DeviceDefinition::fromSane({"x:1", "", "", ""}).name, "x:1") << "a device without names shows its SANE name";
}
