#include "launcher/EnvironmentBound.h"

#include <cstdlib>

std::chrono::steady_clock::duration boundFromEnvironment(const char* variable,
                                                         std::chrono::steady_clock::duration fallback) {
  const char* asked = std::getenv(variable);
  const long seconds = asked ? std::strtol(asked, nullptr, 10) : 0;
  return seconds > 0 ? std::chrono::steady_clock::duration(std::chrono::seconds(seconds)) : fallback;
}
