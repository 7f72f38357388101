// The one rule for calls on a picture's files: an interrupted call made again, a short write gone
// on with where it stopped, any other refusal answered with its own errno; reads exactly at a place.
#include "foundation/FileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using fnd::FileCalls;
using fnd::WorkingFileSteps;

class FileCallsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = testenv::freshFolder("file-calls");
    path = (folder / "picture.part").string();
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    WorkingFileSteps::setWatcher({});
    if (fd >= 0) ::close(fd);
  }
  // Every step of `kind` on the file answered by `answer` (given how many such steps came before).
  void answer(WorkingFileSteps::Kind kind, std::function<int(int)> answer) {
    WorkingFileSteps::setWatcher(
        [this, kind, answer](std::uint64_t, WorkingFileSteps::Kind k, const std::string&) {
          return k == kind ? answer(steps++) : 0;
        },
        folder.string());
  }
  std::vector<std::uint8_t> bytesOf(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = std::uint8_t(i * 7 + 3);
    return bytes;
  }
  std::vector<std::uint8_t> fileBytes() {
    std::vector<std::uint8_t> got(std::size_t(fs::file_size(path)));
    EXPECT_EQ(FileCalls::readAt(fd, got.data(), got.size(), 0), FileCalls::Read::Whole);
    return got;
  }
  fs::path folder;
  std::string path;
  int fd = -1;
  std::atomic<int> steps{0};
};

TEST_F(FileCallsTest, AShortWriteGoesOnWhereItStopped) {
  answer(WorkingFileSteps::Kind::Write, [](int) { return WorkingFileSteps::kShortWrite; });
  const std::vector<std::uint8_t> bytes = bytesOf(10001);
  std::uint64_t written = 0;
  EXPECT_EQ(FileCalls::write(fd, bytes.data(), bytes.size(), path, &written), 0);
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(FileCalls::writeAt(fd, bytes.data(), 5, 20000, path), 0);
  std::vector<std::uint8_t> expected = bytes;
  expected.resize(20005, 0);
  std::copy(bytes.begin(), bytes.begin() + 5, expected.begin() + 20000);
  EXPECT_EQ(fileBytes(), expected);
}

TEST_F(FileCallsTest, AnInterruptedCallIsMadeAgain) {
  answer(WorkingFileSteps::Kind::Write, [](int n) { return n < 3 ? EINTR : 0; });
  const std::vector<std::uint8_t> bytes = bytesOf(100);
  EXPECT_EQ(FileCalls::write(fd, bytes.data(), bytes.size(), path), 0);
  EXPECT_EQ(fileBytes(), bytes);
  steps = 0;
  answer(WorkingFileSteps::Kind::Flush, [](int n) { return n < 2 ? EINTR : 0; });
  EXPECT_EQ(FileCalls::sync(fd, path), 0);
  EXPECT_EQ(steps.load(), 3);
}

TEST_F(FileCallsTest, ACallInterruptedPastBearingAndAnyOtherRefusalAnswerTheirErrno) {
  answer(WorkingFileSteps::Kind::Write, [](int) { return EINTR; });
  const std::vector<std::uint8_t> bytes = bytesOf(100);
  EXPECT_EQ(FileCalls::write(fd, bytes.data(), bytes.size(), path), EINTR);
  EXPECT_EQ(steps.load(), FileCalls::kInterruptionsBorne);
  for (const int fault : {ENOSPC, EROFS, EIO, EDQUOT, EACCES}) {
    answer(WorkingFileSteps::Kind::Rename, [fault](int) { return fault; });
    const int answered = FileCalls::made(WorkingFileSteps::Kind::Rename, path, [] { return 0; });
    EXPECT_EQ(answered, -1);
    EXPECT_EQ(errno, fault);
  }
  EXPECT_EQ(fileBytes().size(), 0u) << "nothing written by a refused write";
}

TEST_F(FileCallsTest, AReadAtSaysWholeEndOfFileOrItsError) {
  const std::vector<std::uint8_t> bytes = bytesOf(64);
  ASSERT_EQ(FileCalls::write(fd, bytes.data(), bytes.size(), path), 0);
  std::vector<std::uint8_t> got(16);
  EXPECT_EQ(FileCalls::readAt(fd, got.data(), got.size(), 8), FileCalls::Read::Whole);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 8));
  EXPECT_EQ(FileCalls::readAt(fd, got.data(), got.size(), 56), FileCalls::Read::EndOfFile);
  int error = 0;
  answer(WorkingFileSteps::Kind::Read, [](int n) { return n == 0 ? EINTR : EIO; });
  EXPECT_EQ(FileCalls::readAt(fd, got.data(), got.size(), 0, &error, path), FileCalls::Read::Failed);
  EXPECT_EQ(error, EIO);
  const int closed = ::dup(fd);
  ::close(closed);
  EXPECT_EQ(FileCalls::readAt(closed, got.data(), got.size(), 0, &error), FileCalls::Read::Failed);
  EXPECT_EQ(error, EBADF);
}

}  // namespace
