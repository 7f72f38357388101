#pragma once

#include <unistd.h>

#include <chrono>
#include <thread>

namespace testenv {

// For a helper process that a test starts, looks at and then kills: it waits for as long as the
// test that started it runs, however long a busy machine makes that test's steps, so it never
// ends by itself (and tidies up after itself) while the test still counts on it running. Once
// that test is gone (the helper's parent changes), it ends; ten minutes are a last bound.
inline void holdUntilKilled() {
  const pid_t parent = ::getppid();
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (::getppid() == parent && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace testenv
