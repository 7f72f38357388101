#pragma once

namespace kit {

// What the toolkit's start is told of the desktop's buses, chosen from what the program was given.
struct BusChoice {
  // No session bus to reach: the toolkit is told there is none (its bus library would launch one
  // through the display, which waits for ever on a display that does not answer).
  bool withoutSessionBus = false;
  // No address was given for the accessibility bus: the program chooses the bus its toolkit's
  // bridge takes (the one the session bus names, else the one the display publishes), or none.
  bool accessibilityBusChosen = false;
};

// What the program was given: the session bus's address (DBUS_SESSION_BUS_ADDRESS, null or empty
// for none), whether a session bus listens at the runtime folder's usual place, and the
// accessibility bus's address (AT_SPI_BUS_ADDRESS, null or empty for none).
BusChoice chooseBuses(const char* sessionAddress, bool sessionAtRuntimeFolder, const char* accessibilityAddress);

}  // namespace kit
