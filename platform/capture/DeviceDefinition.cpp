/*
 * Builds scanner definitions from two sources: the entries of a property list's "Devices" array
 * and the devices SANE lists. loadFile() hands each dictionary with its position to
 * fromDictionary(), which fills the gaps with defaults, while fromSane() works out name and
 * transport from SANE's strings. type() turns the transport into the bits that the browser
 * compares with its mask.
 */
#include "capture/DeviceDefinition.h"

#include <cstdlib>

#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

namespace capture {

// USB gives 0x0102, TCP/IP gives 0x0402.
unsigned DeviceDefinition::type() const {
  return kDeviceTypeScanner | (transport == TransportType::USB ? kDeviceLocationLocal : kDeviceLocationNetwork);
}

// Only "Name" is required; without it `out` is left untouched. Defaults come from the zero-based
// position: the entry at 2 becomes "VIRTUAL-SCANNER-3" at location 0x14100002. A transport other
// than exactly "TCP/IP", or none, means USB.
bool DeviceDefinition::fromDictionary(const fnd::Dictionary& entry, int position, DeviceDefinition& out) {
  const std::string name = entry.string("Name");
  if (name.empty()) return false;
  out = DeviceDefinition{};
  out.name = name;
  out.identifier = entry.string("Identifier");
  if (out.identifier.empty()) out.identifier = "VIRTUAL-SCANNER-" + std::to_string(position + 1);
  out.transport = entry.string("Transport") == kTransportTCPIP ? TransportType::TCPIP : TransportType::USB;
  out.usbVendorId = entry.contains("VendorID") ? entry.intValue("VendorID") : kMakerUsbVendorId;
  out.usbLocationId = entry.contains("LocationID") ? static_cast<std::uint32_t>(entry.integer("LocationID"))
                                                   : 0x14100000U + static_cast<std::uint32_t>(position);
  out.model = entry.dictionary("Model");
  out.behaviour = entry.dictionary("Behaviour");
  return true;
}

DeviceDefinition DeviceDefinition::fromSane(const SaneSession::Device& device) {
  DeviceDefinition out;
  out.saneName = device.name;
  out.identifier = device.name;
  // Vendor and model are joined with a space when both are present; if both are empty, SANE's
  // device name is used.
  out.name = device.vendor.empty() ? device.model : device.model.empty() ? device.vendor : device.vendor + " " + device.model;
  if (out.name.empty()) out.name = device.name;
  out.transport = saneTransport(device.name);
  out.usbVendorId = 0;
  return out;
}

TransportType DeviceDefinition::saneTransport(const std::string& saneName) {
  // The backends that reach scanners over the network name them "<backend>:<address>"; an
  // address in a URL form marks a network device of any other backend.
  const std::string backend = saneName.substr(0, saneName.find(':'));
  // The backend must match in full: "net:host" is a network device, "network:host" is not. A name
  // without a colon is compared whole.
  const bool network = backend == "net" || backend == "escl" || backend == "airscan" ||
                       saneName.find("://") != std::string::npos;
  return network ? TransportType::TCPIP : TransportType::USB;
}

std::string DeviceDefinition::defaultFile() {
  if (const char* file = std::getenv(kDeviceFileVariable); file && *file) return file;
  return fnd::Paths::resourceDir() + "/devices/VirtualDevices.plist";
}

std::vector<DeviceDefinition> DeviceDefinition::loadFile(const std::string& path) {
  std::vector<DeviceDefinition> list;
  const auto result = fnd::PropertyList::readFile(path);
  // A file that cannot be read gives the same empty list as one without devices.
  if (!result.ok()) return list;
  const fnd::Array& entries = (*result.value)["Devices"].toArray();
  int position = 0;
  for (const fnd::Value& entry : entries) {
    DeviceDefinition def;
    if (entry.isDictionary() && fromDictionary(entry.toDictionary(), position, def)) list.push_back(std::move(def));
    // Skipped entries count too, so a bad entry does not shift the default identifiers of those
    // after it.
    ++position;
  }
  return list;
}

}  // namespace capture
