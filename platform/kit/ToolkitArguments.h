#pragma once

#include <string>
#include <vector>

namespace kit {

// The value after `option` among the program's arguments (as the toolkit reads "-platform" and
// "-display"), or null.
const char* toolkitArgument(int argc, char** argv, const char* option);
// The display the toolkit opens: the one "-display" names, else DISPLAY; null for none.
const char* displayNamed(int argc, char** argv);
// The platforms the toolkit tries, in its order: "-platform", else QT_QPA_PLATFORM, each a list
// separated by ';' whose entries may carry options after ':' (left out here); empty when none is
// named (X11 then).
std::vector<std::string> platformsNamed(int argc, char** argv);
// Whether the toolkit tries X11 first (the only one, or the list's first), or at some point.
bool x11First(int argc, char** argv);
bool x11Tried(int argc, char** argv);
// What names the platforms: "\"-platform NAME\"" or "QT_QPA_PLATFORM=NAME"; empty when none is named.
std::string platformNaming(int argc, char** argv);

}  // namespace kit
