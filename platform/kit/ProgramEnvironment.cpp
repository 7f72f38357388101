#include "kit/ProgramEnvironment.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

extern char** environ;

namespace kit {

namespace {
std::mutex gMutex;
// Each variable the program set for itself, with the value it was given (none: unset).
std::map<std::string, std::optional<std::string>> gGiven;
}  // namespace

void setOwnVariable(const std::string& name, const std::string& value) {
  std::lock_guard lock(gMutex);
  if (!gGiven.count(name)) {
    const char* given = std::getenv(name.c_str());
    gGiven.emplace(name, given ? std::optional<std::string>(given) : std::nullopt);
  }
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> givenEnvironment() {
  std::lock_guard lock(gMutex);
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text(*entry);
    if (!gGiven.count(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, given] : gGiven)
    if (given) entries.push_back(name + "=" + *given);
  return entries;
}

}  // namespace kit
