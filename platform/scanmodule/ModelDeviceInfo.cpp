/*
 * Turns a device's dictionary into a model and fills the two start dictionaries from it.
 * setDeviceDictionary has to come first: until then the model and the dictionary are the default
 * ones. The scan protocol is set separately and stays 0 until it is.
 */
#include "scanmodule/ModelDeviceInfo.h"

#include "foundation/Paths.h"
#include "scanmodule/SaneDevice.h"

namespace velmor {

void ModelDeviceInfo::setDeviceDictionary(const fnd::Dictionary& device) {
  device_ = device;
  model_ = DeviceModel::resolve(device);
  // A SANE device says what it can do when the scan controller opens it; until then the
  // definition stands (the device is opened once, by the controller, which holds it).
  if (!model_.saneName.empty()) {
    // Looked up only during this call, so a description remembered later counts once the
    // dictionary is set again.
    if (const std::optional<SaneDevice::Description> d = SaneDevice::remembered(model_.saneName))
      model_.describeSane(d->widthInches, d->heightInches, d->maxResolution, d->feeder, d->duplex);
  }
}

std::string ModelDeviceInfo::getDSPrefPath() { return fnd::Paths::configDir() + "/"; }

std::string ModelDeviceInfo::getDSNameString() { return model_.network ? model_.name + " Network" : model_.name; }

void ModelDeviceInfo::createScanMStartDic(fnd::Dictionary& settings) {
  settings.set("DeviceName", model_.name);
  settings.set("Model", model_.modelWord);
  settings.set("ModelYear", model_.modelYear);
  settings.set("PreferencePath", getDSPrefPath());
  settings.set("ScanProtocol", protocol_);
  // Passed on unchanged; when the device has none, an entry already in settings stays.
  if (const fnd::Value* device = device_.find("ICScannerDevice")) settings.set("ICScannerDevice", *device);
}

void ModelDeviceInfo::createUIMStartDic(fnd::Dictionary& settings, const std::string& app, int uiLess) {
  for (auto& [key, value] : model_.capabilities()) {
    // A value the caller already set wins over the model's. The keys set without this check
    // further down replace both.
    if (!settings.contains(key)) settings.set(key, value);
  }
  settings.set("PreferencePath", getDSPrefPath());
  settings.set("InitPath", fnd::Paths::resourceDir() + "/models/");
  settings.set("Model", model_.modelWord);
  if (!settings.contains("WebMDeviceName")) settings.set("WebMDeviceName", model_.modelWord);
  settings.set("Version", "1.0.0");
  settings.set("LLDversion", "1.0");
  settings.set("PortType", model_.network ? "LAN" : "USB2.0");
  settings.set("APPOVERRIDE", app);
  settings.set("UILessMode", uiLess);
}

}  // namespace velmor
