/*
 * A ModelDeviceInfo is given a dictionary holding a scanner device and answers from that device's
 * definition: its name, transport, model year and feeder. From the same state it fills the start
 * dictionaries for scanning and for the user interface. Without a device in the dictionary it
 * answers from a default.
 */
#include <gtest/gtest.h>

#include "capture/ScannerDevice.h"
#include "foundation/Paths.h"
#include "scanmodule/ModelDeviceInfo.h"

TEST(ModelDeviceInfo, DescribesTheDeviceOfTheDictionary) {
  struct Case {
    capture::TransportType transport;
    std::string name;
    int network;
    std::string port;
  };
  // Both definitions carry the same name; over TCP/IP the reported name gains the suffix "
  // Network" and the port type becomes LAN.
  for (const Case& k : {Case{capture::TransportType::USB, "Vantrel TS-800 Virtual", 0, "USB2.0"},
                        Case{capture::TransportType::TCPIP, "Vantrel TS-800 Virtual Network", 1, "LAN"}}) {
    capture::DeviceDefinition def;
    def.name = "Vantrel TS-800 Virtual";
    def.identifier = "X";
    def.transport = k.transport;
    def.model = fnd::Dictionary{{"ModelWord", "TS800"}, {"ModelYear", 2011}, {"FeederPages", 5}};
    velmor::ModelDeviceInfo info;
    info.setScanProtocol(0);
    info.setDeviceDictionary(fnd::Dictionary{{"ICScannerDevice", fnd::Value::object(capture::ScannerDevice::create(def))}});
    EXPECT_EQ(info.getDSNameString(), k.name);
    EXPECT_EQ(info.getNetworkFunction(), k.network);
    EXPECT_EQ(info.getModelYear(), 2011);
    EXPECT_EQ(info.getADFFunction(), 1);
    EXPECT_EQ(info.getDevNameForWebMStr(), "TS800");
    EXPECT_EQ(info.getDSPrefPath(), fnd::Paths::configDir() + "/");

    fnd::Dictionary start;
    info.createScanMStartDic(start);
    EXPECT_TRUE(start.get("ICScannerDevice").toObject<capture::ScannerDevice>());
    // An entry the caller has already set must survive, while the missing ones are filled in
    // around it.
    fnd::Dictionary ui{{"WebMDeviceName", "given"}};
    info.createUIMStartDic(ui, "1", 0);
    EXPECT_EQ(ui.string("WebMDeviceName"), "given");
    EXPECT_EQ(ui.string("PortType"), k.port);
    EXPECT_EQ(ui.string("Model"), "TS800");
    // The second argument of createUIMStartDic comes back under this key.
    EXPECT_EQ(ui.string("APPOVERRIDE"), "1");
    EXPECT_TRUE(ui.contains("Flatbed"));
    EXPECT_TRUE(ui.contains("ADF"));
  }
}

TEST(ModelDeviceInfo, FallsBackToTheDefaultDeviceFile) {
  velmor::ModelDeviceInfo info;
  // The empty dictionary has no ICScannerDevice entry, so the name and the USB-style network value
  // of 0 come from the fallback.
  info.setDeviceDictionary({});
  EXPECT_EQ(info.getDSNameString(), "Vantrel TS-800 Virtual");
  EXPECT_EQ(info.getNetworkFunction(), 0);
}
