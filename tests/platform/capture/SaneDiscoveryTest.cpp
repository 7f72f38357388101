// Discovery over SANE's own test backend, configured by the test (never the machine's SANE).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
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

struct Listing : capture::DeviceBrowserDelegate {
  std::vector<std::string> added;  // identifier, name, transport
  std::vector<bool> moreComing;
  bool enumerated = false;
  void didAddDevice(DeviceBrowser&, ScannerDevice& d, bool more) override {
    added.push_back(d.UUIDString() + "|" + d.name() + "|" + (d.transportType() == TransportType::USB ? "USB" : "TCP/IP") +
                    (d.definition().isSane() ? "|sane" : ""));
    moreComing.push_back(more);
  }
  void didRemoveDevice(DeviceBrowser&, ScannerDevice&, bool) override {}
  void didEnumerateLocalDevices(DeviceBrowser&) override { enumerated = true; }
};

std::vector<std::string> browse(DeviceBrowser& browser) {
  Listing listing;
  browser.setDelegate(&listing);
  browser.setBrowsedDeviceTypeMask(0xFF02);
  browser.start();
  EXPECT_TRUE(listing.added.empty()) << "the search runs in the background";
  EXPECT_TRUE(runUntil([&] { return listing.enumerated; }));
  if (!listing.moreComing.empty()) {
    EXPECT_FALSE(listing.moreComing.back());
  }
  browser.setDelegate(nullptr);
  return listing.added;
}

const std::string kTest0 = "test:0|Noname frontend-tester|USB|sane";
const std::string kTest1 = "test:1|Noname frontend-tester|USB|sane";
const std::string kVirtual = "VIRTUAL-SCANNER-1|Vantrel TS-800 Virtual|USB";

}  // namespace sane_discovery

using namespace sane_discovery;

TEST(SaneDiscovery, SaneDevicesReplaceTheVirtualScannerOfTheDefaultFile) {
  testenv::SaneTestBackend sane;
  ::unsetenv(capture::kDeviceFileVariable);
  DeviceBrowser browser;
  EXPECT_EQ(browse(browser), (std::vector<std::string>{kTest0, kTest1}));
}

TEST(SaneDiscovery, TheVirtualScannerStaysWhenSaneFindsNothing) {
  ::unsetenv(capture::kDeviceFileVariable);
  DeviceBrowser browser;  // the test environment's SANE folder names no backend
  EXPECT_EQ(browse(browser), (std::vector<std::string>{"5E1A0C2D-7B84-4F61-9C3E-000000000800|Vantrel TS-800 Virtual|USB"}));
}

TEST(SaneDiscovery, ANamedDeviceFileIsListedBesideSane) {
  testenv::SaneTestBackend sane("number_of_devices 1\n");
  const std::string file = (testenv::freshFolder("named") / "Devices.plist").string();
  ASSERT_TRUE(fnd::PropertyList::writeFile(
      fnd::Dictionary{{"Devices", fnd::Array{fnd::Dictionary{{"Name", "Vantrel TS-800 Virtual"}}}}}, file));
  {
    ScopedEnv named(capture::kDeviceFileVariable, file);
    DeviceBrowser browser;
    EXPECT_EQ(browse(browser), (std::vector<std::string>{kVirtual, kTest0}));
  }
  DeviceBrowser explicitFile(file);
  EXPECT_EQ(browse(explicitFile), (std::vector<std::string>{kVirtual, kTest0}));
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
