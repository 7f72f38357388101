#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kit {

// Why the program's windows cannot reach a display, asked before the toolkit starts (which ends
// the process with an abort when it cannot connect): empty when they can, and when the toolkit
// tries another platform than X11 first (QT_QPA_PLATFORM or "-platform" naming another platform
// or a list that begins with one: see ToolkitStart, whose start is bounded). The display is the
// one "-display" names, else DISPLAY. A display that accepts and never answers (a hung server, a
// dead forwarded display) is given up after kDisplayAnswerBound: its connection is tried on a
// thread of its own, which is then left behind (the caller ends the process, without
// destructors, when it gets an answer here). `interrupted`, looked at every few milliseconds
// while it waits, ends the wait at once when it says so (empty then: the caller looks at why).
std::string whyNoDisplay(int argc, char** argv, const std::function<bool()>& interrupted = {});

// How long a display has to answer the connection's opening.
inline constexpr std::chrono::seconds kDisplayAnswerBound{5};

// What a display said to a fresh connection of its own.
enum class DisplayAnswer { Answered, Refused, Silent, Interrupted };

// Asks the X display `display` on a fresh connection: its opening and one request answered
// within kDisplayAnswerBound. The connection is tried on a thread of its own, left behind when
// the display is silent (the caller then ends the process). `interrupted` as for whyNoDisplay.
DisplayAnswer askX11Display(const std::string& display, const std::function<bool()>& interrupted = {});

// Asks the Wayland compositor the toolkit would reach (WAYLAND_DISPLAY, a name in
// XDG_RUNTIME_DIR or a path; "wayland-0" when unset) on a fresh connection: one round trip
// answered within kDisplayAnswerBound.
DisplayAnswer askWaylandDisplay(const std::function<bool()>& interrupted = {});

}  // namespace kit
