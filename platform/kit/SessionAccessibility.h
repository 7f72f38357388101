#pragma once

#include <chrono>
#include <string>

namespace kit {

// What the session bus says of the desktop's accessibility, asked as the toolkit's bridge asks it
// (the accessibility service's status, then the address of its bus), each call answered by
// `deadline` or given up.
struct SessionAccessibility {
  // Assistive technology is on (its status says so, or QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set).
  bool readerOn = false;
  // The accessibility bus it names; empty for none (no service, no session bus, or not asked
  // because nothing is on).
  std::string address;
  // Why it could not say, as the end of a sentence about the service ("did not answer within 5
  // seconds"); empty when it said (or there is no such service).
  std::string why;
};

// Asked on the toolkit's session bus connection: call with the application object made, before
// the accessibility bridge is.
SessionAccessibility askSessionForAccessibility(std::chrono::steady_clock::time_point deadline);

}  // namespace kit
