/*
 * Makes the module's objects behind their abstract interfaces, so that a program loading the
 * library needs just one C symbol.
 */
#include "scanmodule/Module.h"

#include "scanmodule/ScanBitmap.h"
#include "scanmodule/ScanController.h"
#include "scanmodule/ModelDeviceInfo.h"
#include "scanmodule/TempFileCreate.h"

namespace velmor {
namespace {

class ScanModule final : public Velmor_Module {
 public:
  std::unique_ptr<Velmor_DeviceInfo> createDeviceInfo() override { return std::make_unique<ModelDeviceInfo>(); }
  std::unique_ptr<Velmor_SMController> createController() override { return std::make_unique<ScanController>(); }
  std::unique_ptr<Velmor_BITMAP> createBitmap() override { return std::make_unique<ScanBitmap>(); }
  std::unique_ptr<Velmor_FileCreate> createFileCreate() override { return std::make_unique<TempFileCreate>(); }
};

}  // namespace
}  // namespace velmor

// Default visibility keeps the name findable by dlsym even in a build that hides symbols.
extern "C" __attribute__((visibility("default"))) Velmor_Module* Velmor_GetModule() {
  // Built on the first call and shared by later ones; the caller must not delete it.
  static velmor::ScanModule module;
  return &module;
}
