#pragma once

#include <string>

namespace kit {

// Why the program's windows cannot reach a display, asked before the toolkit starts (which ends
// the process with an abort when it cannot connect): empty when they can, and when the toolkit
// is told to draw elsewhere than on X11 (QT_QPA_PLATFORM or "-platform" naming another
// platform). The display is the one "-display" names, else DISPLAY.
std::string whyNoDisplay(int argc, char** argv);

}  // namespace kit
