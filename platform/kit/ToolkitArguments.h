#pragma once

namespace kit {

// The value after `option` among the program's arguments (as the toolkit reads "-platform" and
// "-display"), or null.
const char* toolkitArgument(int argc, char** argv, const char* option);
// The display the toolkit opens: the one "-display" names, else DISPLAY; null for none.
const char* displayNamed(int argc, char** argv);

}  // namespace kit
