/*
 * Loads the scan library at run time and checks that objects made on its side work for a caller on
 * this side. A loader gives access to the module, whose create calls supply device info,
 * controller, bitmap and file objects, so the loader has to outlive whatever came from it. The
 * last test drives a virtual scanner through a whole scan: settings go in as dictionaries, and
 * reports come back through a hook that collects the page and the error code for checking once the
 * controller is released.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <atomic>
#include <memory>

#include "ReportLog.h"
#include "TestEnvironment.h"
#include "capture/ScannerDevice.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/HandOver.h"
#include "scanmodule/ModuleLoader.h"
#include "scanmodule/PageMemory.h"
#include "scanmodule/ScanReports.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the destructor uses it again.
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one set to an empty string, as old_ is empty in both
  // cases.
  bool had_ = false;
};

}  // namespace

TEST(ModuleLoader, LoadsTheModuleAndItsObjectsWork) {
  auto loader = velmor::ModuleLoader::load();
  ASSERT_NE(nullptr, loader);
  // Found beside the project's own libraries, with no build path compiled into the caller.
  EXPECT_EQ(loader->path(), fnd::LoadableModule::folderContaining(
                                reinterpret_cast<const void*>(&fnd::LoadableModule::folderContaining)) +
                                velmor::kLibraryFileName);
  {
    auto info = loader->module().createDeviceInfo();
    info->setScanProtocol(0);
    info->setDeviceDictionary({});
    EXPECT_FALSE(info->getDSNameString().empty());
    auto controller = loader->module().createController();
    ASSERT_NE(nullptr, controller);
    controller->initScanM();
    EXPECT_EQ(0, controller->smInitSetting({}));
    EXPECT_NE(nullptr, controller->smGetDeviceInformation());
    controller->releaseScanM();
    EXPECT_NE(nullptr, loader->module().createBitmap());
    EXPECT_NE(nullptr, loader->module().createFileCreate());
  }  // every object goes before the library
}

TEST(ModuleLoader, AMissingLibraryGivesNoModule) {
  for (const char* value : {"/nonexistent/libvelmor.so", ""}) {
    // Restored at the end of each pass, so neither value leaks into later tests.
    ScopedEnv env(velmor::kLibraryEnvironmentVariable, value);
    EXPECT_EQ(nullptr, velmor::ModuleLoader::load()) << value;
  }
}

// What crosses the library boundary: the device object in, the page block and the error
// details out, each recognised by its type on the other side.
TEST(ModuleLoader, DeviceAndPayloadsCrossTheBoundary) {
  auto loader = velmor::ModuleLoader::load();
  ASSERT_NE(nullptr, loader);
  capture::DeviceDefinition def;
  def.name = "Vantrel TS-800 Virtual";
  def.identifier = "X";
  def.model = fnd::Dictionary{{"OpticalResolution", 1200}, {"FeederPages", 4}};
  // With four pages in the feeder and a jam at page 2, the first page arrives whole and the second
  // fails.
  def.behaviour = fnd::Dictionary{{"PageDelivery", "Memory"}, {"JamAtPage", 2}};
  const fnd::Dictionary device{{"ICScannerDevice", fnd::Value::object(capture::ScannerDevice::create(def))}};

  // Declared after the loader, so the block is destroyed while the library is still loaded.
  std::unique_ptr<velmor::PageMemory> page;
  std::atomic<int> error{0};
  std::mutex m;
  {
    auto controller = loader->module().createController();
    ReportLog log(controller.get());
    // Set before the controller is initialised, so the hook is in place for every report of the
    // scan.
    log.setHook([&](const fnd::Notification& n) {
      if (n.name == velmor::report::kPageStartObject) {
        auto slot = n.info()->get("object").toObject<velmor::HandOver<velmor::PageMemory>>();
        ASSERT_TRUE(slot);
        std::lock_guard lock(m);
        // Ownership moves out of the slot, which lets the page outlive the report and the
        // controller.
        page = slot->take();
      } else if (n.name == velmor::report::kErrorInformation) {
        error = n.info()->get("object").toObject<velmor::ErrorInformation>()->error;
      }
    });
    ASSERT_EQ(0, controller->smInitSetting(device));
    const auto caps = controller->smGetDeviceInformation();
    ASSERT_NE(nullptr, caps);
    EXPECT_EQ(caps->intValue("OpticalResolution"), 1200);
    EXPECT_TRUE(caps->contains("ADF"));

    controller->smStartScanEvent(fnd::Dictionary{
        {"ScanSetting", fnd::Dictionary{{"ColorMode", 2}, {"TemporaryPath", testenv::freshFolder("cross").string()}}},
        {"InputSource", 1},
        {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", 100},
                                                {"ScanRect", fnd::Dictionary{{"width", 30.0}, {"height", 20.0}}}}}}});
    ASSERT_TRUE(log.waitFor(velmor::report::kImageInfo));
    controller->smStartScan();
    ASSERT_TRUE(log.waitFor(velmor::report::kPageEnd));
    // Asking for the second page meets the jam, yet the document end is still reported afterwards.
    EXPECT_EQ(controller->smContinousScan2(1), velmor::report::kPendingError);
    ASSERT_TRUE(log.waitFor(velmor::report::kDocumentEnd));
    controller->releaseScanM();
  }
  EXPECT_EQ(error.load(), velmor::errors::kPaperJam);
  std::lock_guard lock(m);
  ASSERT_TRUE(page);
  // 30 by 20 pixels at 3 bytes each is 1800 bytes, with no row padding.
  EXPECT_EQ(page->size(), 30u * 20u * 3u);
}
