#pragma once

namespace kit {

// Turns the windows' toolkit's accessibility bridge on where it was handed an accessibility bus's
// address, holds that bus and is still off: Qt 6.4's bridge connects to the bus in the making of
// its connection, which says so before the bridge listens, so the bridge stays off and never
// registers. Call on the toolkit's thread once the bridge is made. True when accessibility is on.
// The mend reaches into the toolkit's private interface (AccessibilityBridgeModule): on a toolkit
// release other than the one it was built for it is left out, and this only answers whether
// accessibility is on.
bool startAccessibilityBridge();

}  // namespace kit
