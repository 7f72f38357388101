#pragma once

namespace kit {

// The part of the accessibility bridge's start that calls into the windows' toolkit's private
// interface. It lives in a module of its own (libkitaccessibility.so, beside kit), built only
// against the toolkit release it was written for, and loaded only when the program runs on that
// same release: on any other, or where the module was not built, kit never binds those symbols
// and the program starts without it.
struct AccessibilityBridgeModule {
  // True when the bridge was turned on and accessibility is on.
  bool (*startBridge)();
};

inline constexpr const char* kAccessibilityBridgeModuleEntry = "kit_accessibility_bridge_module";
inline constexpr const char* kAccessibilityBridgeModuleFile = "libkitaccessibility.so";

}  // namespace kit
