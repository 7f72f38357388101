#pragma once

#include <chrono>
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
//
// The start is bounded: the toolkit's own connection has no bound (a display that answered
// whyNoDisplay and then went silent, or one tried after another platform of a list failed, holds
// it for ever). When the start's thread has waited, doing nothing, for kDisplayAnswerBound (a
// start that works, however slowly on a loaded machine, keeps using the processor), the displays
// it may be waiting on are asked on fresh connections of their own: when none answers,
// `cannotStart` is called from a watching thread with the same kind of line. A display that
// answers is waited on (the wait is elsewhere: a disk, a service, a slow link), asked again after
// each further kDisplayAnswerBound, until the start has waited kToolkitWaitBound at a stretch:
// then `cannotStart` is called with a line that says what it waited on. `whileWaiting` is called
// there every few milliseconds while the start goes on, and may end the process (a signal
// meanwhile). The watching thread ends with the start.
//
// The desktop's buses are chosen first (BusChoice), for the program alone (ProgramEnvironment):
// without a session bus, the toolkit does without one. Where the program draws on a display and
// no accessibility bus was given, its toolkit's bridge is handed the bus the session bus names
// (where a screen reader is on), else the one the X display publishes on its root window (read on
// the toolkit's own connection within the same watch), only when it is the user's and answers
// within kAccessibilityBusAnswerBound, a bound of its own after the watch; once the loop has run,
// a bridge that holds that bus and is still off is turned on (AccessibilityBridgeStart). Where a
// bus is published and not taken, or the bridge stays off then, `notice` is called with one line,
// in plain text, that says no screen reader can reach the program, and the run goes on.
// How long the toolkit's start may wait at a stretch, its display answering.
inline constexpr std::chrono::seconds kToolkitWaitBound{120};

std::unique_ptr<QApplication> startToolkit(int& argc, char** argv,
                                           const std::function<void(const std::string& why)>& cannotStart,
                                           const std::function<void()>& whileWaiting = {},
                                           const std::function<void(const std::string& line)>& notice = {});

}  // namespace kit
