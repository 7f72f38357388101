#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kit {

// How long the accessibility bus (and the session's word on it) has to answer the start: a bound
// of its own, past which the program runs without it.
inline constexpr std::chrono::seconds kAccessibilityBusAnswerBound{5};

// Why the program will not take the bus at `address` for its accessibility bridge, as the end of
// a sentence that begins with the address ("is not the address of a local socket ..."); empty
// when it takes it. Taken is only a local socket's address (localBusAddress) whose peer is the
// user (the kernel's word on the process that listens), at a path that the user or root owns in
// a folder no other account can change, and that answers a bus's opening (its authentication and
// first call) by `deadline`. `interrupted` as for BoundedSocket.
std::string whyBusNotTaken(const std::string& address, std::chrono::steady_clock::time_point deadline,
                           const std::function<bool()>& interrupted = {});

}  // namespace kit
