#include "kit/AccessibilityBridgeStart.h"

#include <QAccessible>
#include <QtGlobal>
#include <cstring>
#include <mutex>

#include "foundation/LoadableModule.h"
#include "kit/AccessibilityBridgeModule.h"

namespace kit {

namespace {

// The module, when it was built and the toolkit running is the release it was built for; loaded
// once per process.
const AccessibilityBridgeModule* bridgeModule() {
#ifdef KIT_ACCESSIBILITY_BRIDGE_QT_VERSION
  static std::once_flag once;
  static const AccessibilityBridgeModule* module = nullptr;
  std::call_once(once, [] {
    // Another release's private interface may differ anywhere: its symbols are never bound.
    if (std::strcmp(qVersion(), KIT_ACCESSIBILITY_BRIDGE_QT_VERSION) != 0) return;
    const std::string path =
        fnd::LoadableModule::folderContaining(reinterpret_cast<const void*>(&startAccessibilityBridge)) +
        kAccessibilityBridgeModuleFile;
    void* handle = nullptr;
    std::string why;
    module = static_cast<const AccessibilityBridgeModule*>(
        fnd::LoadableModule::open(path, kAccessibilityBridgeModuleEntry, &handle, &why));
  });
  return module;
#else
  return nullptr;
#endif
}

}  // namespace

bool startAccessibilityBridge() {
  if (QAccessible::isActive()) return true;
  const AccessibilityBridgeModule* module = bridgeModule();
  return module ? module->startBridge() : QAccessible::isActive();
}

}  // namespace kit
