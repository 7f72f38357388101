#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

namespace testenv {

// Every entry made in a folder from now on, through whatever name or link it was reached, as the
// kernel reports it: a file, a folder, a name renamed into it. An unnamed file (O_TMPFILE) is no
// entry. watching() is false where the kernel gives no such reports.
class EntriesMade {
 public:
  explicit EntriesMade(const std::filesystem::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~EntriesMade() {
    if (fd_ >= 0) ::close(fd_);
  }
  EntriesMade(const EntriesMade&) = delete;
  EntriesMade& operator=(const EntriesMade&) = delete;
  bool watching() const { return fd_ >= 0; }
  // How many entries were made since the last call (or since the watch began).
  int count() const {
    alignas(struct inotify_event) char buffer[4096];
    int n = 0;
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (const char* at = buffer; at < buffer + got;
           at += sizeof(struct inotify_event) + reinterpret_cast<const struct inotify_event*>(at)->len)
        ++n;
    return n;
  }

 private:
  int fd_;
};

}  // namespace testenv
