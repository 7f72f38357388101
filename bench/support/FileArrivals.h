#pragma once

// When a file became complete under its own name in a folder (written and closed there, or moved
// in whole), timed by a thread of its own that waits on the kernel's notices: a benchmark whose
// main thread goes on working after the file is done (drawing windows) still sees the moment
// the file was there, not the moment it next looks.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace benchsupport {

class FileArrivals {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FileArrivals(const std::string& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) >= 0)
      thread_ = std::thread([this] { watch(); });
  }
  ~FileArrivals() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  FileArrivals(const FileArrivals&) = delete;
  FileArrivals& operator=(const FileArrivals&) = delete;

  bool watching() const { return thread_.joinable(); }

  // The last moment `name` was closed after writing or moved in; none when it never was.
  std::optional<Clock::time_point> last(const std::string& name) {
    // Notices already queued are read first.
    std::lock_guard<std::mutex> lock(mutex_);
    drain(Clock::now());
    const auto it = arrivals_.find(name);
    if (it == arrivals_.end()) return std::nullopt;
    return it->second;
  }

 private:
  void watch() {
    pollfd p{fd_, POLLIN, 0};
    while (!stop_) {
      // A short wait, so that the destructor's stop is seen.
      if (::poll(&p, 1, 20) <= 0) continue;
      const Clock::time_point now = Clock::now();
      std::lock_guard<std::mutex> lock(mutex_);
      drain(now);
    }
  }

  void drain(Clock::time_point now) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) arrivals_[event->name] = now;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::map<std::string, Clock::time_point> arrivals_;
  std::thread thread_;
};

}  // namespace benchsupport
