#pragma once

namespace kit {

// Turns the windows' toolkit's accessibility bridge on where it was handed an accessibility bus's
// address and is still off: Qt 6.4's bridge connects to that bus in the constructor of its bus
// connection, which says so before the bridge listens, and the bridge stays off, never in the
// registry. Call on the toolkit's thread once its bridge is made. True when accessibility is on.
bool startAccessibilityBridge();

}  // namespace kit
