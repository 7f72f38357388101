#pragma once

#include <functional>
#include <memory>
#include <string>

class QApplication;

namespace kit {

// Starts the toolkit: its application object for `argc` and `argv` (which outlive it). Where the
// toolkit cannot start the platform it is told to draw on (QT_QPA_PLATFORM or "-platform" naming
// a platform with no compositor or server to reach, or one not installed; an X display gone since
// whyNoDisplay looked), it would end the process with an abort after a few lines of its own:
// instead `cannotStart` is called with one line saying why, naming the variable to look at, and
// must end the process (it runs inside the toolkit's start, which cannot go on). Whatever the
// toolkit said during a start that succeeds is passed on as it would have been.
std::unique_ptr<QApplication> startToolkit(int& argc, char** argv,
                                           const std::function<void(const std::string& why)>& cannotStart);

}  // namespace kit
