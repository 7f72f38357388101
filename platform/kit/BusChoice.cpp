#include "kit/BusChoice.h"

namespace kit {

BusChoice chooseBuses(const char* sessionAddress, bool sessionAtRuntimeFolder, const char* accessibilityAddress) {
  BusChoice choice;
  // Through the session bus the bridge finds the accessibility bus by itself.
  if ((sessionAddress && *sessionAddress) || sessionAtRuntimeFolder) return choice;
  choice.withoutSessionBus = true;
  // An address given for it is the bridge's own first choice. Without one (a start from sudo, su,
  // ssh -X or a launcher that cleaned the environment) the desktop's accessibility bus is still
  // where the display publishes it.
  choice.accessibilityBusFromDisplay = !(accessibilityAddress && *accessibilityAddress);
  return choice;
}

}  // namespace kit
