#include "kit/ToolkitArguments.h"

#include <cstdlib>
#include <cstring>

namespace kit {

const char* toolkitArgument(int argc, char** argv, const char* option) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return argv[i + 1];
  return nullptr;
}

const char* displayNamed(int argc, char** argv) {
  const char* display = toolkitArgument(argc, argv, "-display");
  return display ? display : std::getenv("DISPLAY");
}

}  // namespace kit
