#pragma once

#include <chrono>

// A bound the tests may shorten: the whole seconds `variable` names when it names more than 0,
// else `fallback`. Read where it is first asked for; the caller keeps it.
std::chrono::steady_clock::duration boundFromEnvironment(const char* variable,
                                                         std::chrono::steady_clock::duration fallback);
