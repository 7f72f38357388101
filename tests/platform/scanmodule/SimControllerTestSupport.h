#pragma once

// The simulated scanner driven as the data source drives it, shared by the controller's suites:
// its device, a scan request, rows read as they come, the error reports seen, and a fresh
// folder for each test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReportLog.h"
#include "TestEnvironment.h"
#include "capture/ScannerDevice.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/ScanController.h"
#include "scanmodule/ScanReports.h"

namespace simtest {

using Rows = std::vector<std::vector<std::uint8_t>>;

inline fnd::Dictionary settingsFor(fnd::Dictionary behaviour, fnd::Dictionary model = {}) {
  capture::DeviceDefinition def;
  def.name = "Vantrel TS-800 Virtual";
  def.identifier = "TEST-1";
  def.model = std::move(model);
  def.behaviour = std::move(behaviour);
  return fnd::Dictionary{{"ICScannerDevice", fnd::Value::object(capture::ScannerDevice::create(def))}};
}

// A scan request of one crop (slot 0 is unused, as the basic mode sends it).
inline fnd::Dictionary request(const std::string& temp, int colorMode, int bitDepth, int res, double x, double y,
                               double w, double h, int inputSource = 0) {
  fnd::Dictionary crop{{"Resolution", res},
                       {"ScanRect", fnd::Dictionary{{"X", x}, {"Y", y}, {"width", w}, {"height", h}}}};
  return fnd::Dictionary{
      {"ScanSetting", fnd::Dictionary{{"ColorMode", colorMode}, {"TemporaryPath", temp}, {"NoCloseUI", 1}}},
      {"InputSource", inputSource},
      {"BitDepth", bitDepth},
      {"CropItem", fnd::Array{fnd::Dictionary{}, crop}}};
}

// Reads rows as the data source does: ask again at once until a row comes (bounded).
inline Rows readRows(velmor::ScanController& c, int rows, std::size_t rowBytes, double seconds = 20) {
  Rows out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (static_cast<int>(out.size()) < rows && std::chrono::steady_clock::now() < deadline) {
    if (const std::uint8_t* p = c.smReadScan()) {
      out.emplace_back(p, p + rowBytes);
    } else {
      std::this_thread::yield();
    }
  }
  return out;
}

// The reports' names in the order they came, and the details of the last error report.
struct ErrorWatch {
  std::mutex m;
  std::vector<std::string> order;
  std::shared_ptr<velmor::ErrorInformation> error;
  void attach(ReportLog& log) {
    log.setHook([this](const fnd::Notification& n) {
      std::lock_guard lock(m);
      order.push_back(n.name);
      if (n.name == velmor::report::kErrorInformation) {
        error = n.info()->get("object").toObject<velmor::ErrorInformation>();
      }
    });
  }
};

class SimControllerTest : public ::testing::Test {
 protected:
  std::string temp = testenv::freshFolder("velmor").string();
};

}  // namespace simtest
