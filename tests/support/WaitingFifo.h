#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace testenv {

// A FIFO in a file's place. A reader that opens it as a file waits there for a writer for good;
// here, after a few seconds, a writer comes now and then, writes `bytes` and goes, so such a
// reader comes back and the test fails on readerWaited() (and on what it got) rather than
// hanging. A reader that refuses the FIFO at once has long let go of it by then.
class WaitingFifo {
 public:
  explicit WaitingFifo(std::filesystem::path path, std::string bytes = "written through a FIFO")
      : path_(std::move(path)), bytes_(std::move(bytes)) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    writer_ = std::thread([this] {
      for (int waited = 0; !stop_; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waited < kPatienceRounds) continue;
        // Opens a FIFO only while a reader holds it open; never waits itself. Once the program
        // has put a file in the FIFO's place, the open finds that file: it is left untouched.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
          readerWaited_ = true;
          [[maybe_unused]] const ssize_t n = ::write(fd, bytes_.data(), bytes_.size());
        }
        ::close(fd);
      }
    });
  }
  ~WaitingFifo() {
    stop_ = true;
    writer_.join();
    // Only the FIFO goes: a file written in its place stays for the test to look at.
    std::error_code ec;
    if (std::filesystem::is_fifo(std::filesystem::symlink_status(path_, ec))) std::filesystem::remove(path_, ec);
  }
  WaitingFifo(const WaitingFifo&) = delete;
  WaitingFifo& operator=(const WaitingFifo&) = delete;

  bool made() const { return made_; }
  // A reader held the FIFO open when the writer came: it was waiting on it.
  bool readerWaited() const { return readerWaited_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string bytes_;
  bool made_ = false;
  std::atomic<bool> stop_{false};
  static constexpr int kPatienceRounds = 50;  // of 100 ms
  std::atomic<bool> readerWaited_{false};
  std::thread writer_;
};

}  // namespace testenv
