#include "kit/BusChoice.h"

namespace kit {

BusChoice chooseBuses(const char* sessionAddress, bool sessionAtRuntimeFolder, const char* accessibilityAddress) {
  BusChoice choice;
  choice.withoutSessionBus = !((sessionAddress && *sessionAddress) || sessionAtRuntimeFolder);
  // An address given for it is the user's own choice, taken as it is. Without one the bus is
  // found through the session bus or, without that (a start from sudo, su, ssh -X or a launcher
  // that cleaned the environment), where the display publishes it.
  choice.accessibilityBusChosen = !(accessibilityAddress && *accessibilityAddress);
  return choice;
}

}  // namespace kit
