// The watch over the toolkit's start: what it calls while the watched thread waits, and what a
// thread of the process waits on, told from outside it as a person reads it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"
#include "kit/StartWatch.h"
#include "kit/ThreadWait.h"

namespace {

namespace fs = std::filesystem;

pid_t threadId() { return pid_t(::syscall(SYS_gettid)); }

// A named pipe nobody writes to yet: a read of it, or its opening for reading, waits.
fs::path namedPipe(const std::string& name) {
  const fs::path path = testenv::freshFolder("thread-wait") / name;
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return path;
}

// Asks until `tid` is seen in a wait that can be told (it may not be there yet): what was told.
std::string toldOnceWaiting(pid_t tid, const std::string& expected) {
  std::string told;
  for (int round = 0; round < 2000 && told.find(expected) == std::string::npos; ++round) {
    told = kit::whatThreadWaitsOn(tid);
    if (told.find(expected) == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return told;
}

// Frees a thread held by a named pipe's opening or read: a writer opens it and writes a byte.
void release(const fs::path& pipe) {
  const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "x", 1), 1);
  ::close(fd);
}

}  // namespace

// A thread held opening a file, and one held reading it: each told with the file's path; a
// thread that waits for another thread (joining it) is told by what that one waits on.
TEST(ThreadWait, AThreadsWaitIsToldWithWhatItWaitsOn) {
  {
    SCOPED_TRACE("held in an opening");
    const fs::path pipe = namedPipe("opened");
    std::atomic<pid_t> tid{0};
    std::thread opener([&] {
      tid = threadId();
      const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
      char c = 0;
      if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::read(fd, &c, 1);
      }
      ::close(fd);
    });
    while (tid == 0) std::this_thread::yield();
    EXPECT_EQ(toldOnceWaiting(tid, pipe.string()), "opening " + pipe.string());
    release(pipe);
    opener.join();
  }
  {
    SCOPED_TRACE("held in a read, and a thread that waits for it");
    const fs::path pipe = namedPipe("read");
    std::atomic<pid_t> reader{0}, joiner{0};
    // Opened for reading and writing, so that the read waits for a byte rather than ending.
    const int fd = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::thread waiting([&] {
      joiner = threadId();
      std::thread reading([&] {
        reader = threadId();
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(fd, &c, 1);
      });
      reading.join();
    });
    while (reader == 0 || joiner == 0) std::this_thread::yield();
    EXPECT_EQ(toldOnceWaiting(reader, pipe.string()), "reading " + pipe.string());
    EXPECT_EQ(toldOnceWaiting(joiner, pipe.string()), "reading " + pipe.string()) << "told by the thread it waits for";
    ASSERT_EQ(::write(fd, "x", 1), 1);
    waiting.join();
    ::close(fd);
  }
}

// A step that waits (a read that does not come) is reported after the bound, with the watched
// thread and how long it has stood still, again after each further bound; a step that works all
// the while (it uses the processor) never is. Every few milliseconds the watch calls its other
// call meanwhile.
TEST(StartWatch, AStepThatWaitsIsReportedAndOneThatWorksIsNot) {
  struct Report {
    std::chrono::steady_clock::duration stillFor;
    pid_t watched;
  };
  const auto bound = std::chrono::milliseconds(200);
  {
    SCOPED_TRACE("a step that waits");
    std::mutex mutex;
    std::vector<Report> reports;
    std::atomic<int> looks{0};
    const fs::path pipe = namedPipe("step");
    const int fd = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int writer = fd;
    std::thread freeing([&] {
      for (int round = 0; round < 6000; ++round) {
        {
          std::lock_guard lock(mutex);
          if (reports.size() >= 3) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      [[maybe_unused]] const ssize_t n = ::write(writer, "x", 1);
    });
    {
      const kit::StartWatch watch(bound, [&] { ++looks; }, [&](std::chrono::steady_clock::duration stillFor, pid_t watched) {
        std::lock_guard lock(mutex);
        reports.push_back({stillFor, watched});
      });
      char c = 0;
      [[maybe_unused]] const ssize_t n = ::read(fd, &c, 1);
    }
    freeing.join();
    ::close(fd);
    ASSERT_GE(reports.size(), 3u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].watched, threadId());
      EXPECT_GE(reports[i].stillFor, bound);
      if (i > 0) {
        EXPECT_GT(reports[i].stillFor, reports[i - 1].stillFor) << "how long it has stood still, so far";
      }
    }
    EXPECT_GT(looks, 0);
  }
  {
    SCOPED_TRACE("a step that works");
    std::atomic<int> reports{0};
    {
      const kit::StartWatch watch(std::chrono::milliseconds(500), {},
                                  [&](std::chrono::steady_clock::duration, pid_t) { ++reports; });
      // Work that uses the processor for a few bounds.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
      volatile unsigned long sum = 0;
      while (std::chrono::steady_clock::now() < until) sum = sum + 1;
    }
    EXPECT_EQ(reports, 0);
  }
}
