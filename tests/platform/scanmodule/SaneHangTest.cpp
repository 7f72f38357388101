// A SANE device whose backend never answers a cancel or a close: the device's waits end, the
// page answers the lost connection, the call is left behind and the device is not called again.
// The backend is a stand-in of our own (standin/HangingBackend.cpp) loaded by SANE's own loader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"
#include "capture/SaneSession.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/SaneDevice.h"
#include "scanmodule/ScanReports.h"

namespace fs = std::filesystem;
using velmor::SaneDevice;

namespace {

// SANE's loader finds the stand-in through the library path, read when it loads a backend.
void putStandInOnTheLibraryPath() {
  const char* was = std::getenv("LD_LIBRARY_PATH");
  const std::string dir = (testenv::buildDir() / "platform" / "scanmodule" / "standin").string();
  if (was && std::string(was).find(dir) != std::string::npos) return;
  ::setenv("LD_LIBRARY_PATH", (was && *was ? dir + ":" + was : dir).c_str(), 1);
}

enum class Reach { CancelWhileReading, CancelAtTheEnd, Close };

struct HangCase {
  const char* name;
  const char* hangs;  // the call that never answers: "cancel" or "close"
  Reach reach;
};

class SaneHang : public ::testing::TestWithParam<HangCase> {
 protected:
  void SetUp() override {
    putStandInOnTheLibraryPath();
    folder = testenv::freshFolder(std::string("sane-hang-") + GetParam().hangs);
    ::setenv("STANDIN_FOLDER", folder.c_str(), 1);
    SaneDevice::setAnswerTimeout(1.0);
  }
  void TearDown() override {
    // The call left behind ends, so that no thread of this test outlives it.
    std::ofstream(folder / "release") << "\n";
    if (marked(std::string(GetParam().hangs) + "-entered")) awaitMark(std::string(GetParam().hangs) + "-left");
    // The backend's mark comes before the thread left behind has closed the device and let the
    // session go, and on a busy machine a plain close can outlast the short limit and be left
    // behind too: such a thread would write its marks into the next case's folder (the same
    // name). Over only once nothing holds the session any more and its exit has ended.
    EXPECT_TRUE(awaitSessionEnd()) << "a call left behind still holds SANE's session after 30 s";
    SaneDevice::setAnswerTimeout(SaneDevice::kAnswerTimeout);
    ::unsetenv("STANDIN_FOLDER");
  }
  bool marked(const std::string& name) const { return fs::exists(folder / name); }
  // Whether the stand-in wrote that mark within 30 s.
  bool awaitMark(const std::string& name) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!marked(name) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return marked(name);
  }
  // Whether every holder of SANE's session let it go within 30 s; a new session then starts only
  // once the last one's exit has ended, and ends at once.
  static bool awaitSessionEnd() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SaneDevice::remembered("standin:hang") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (SaneDevice::remembered("standin:hang")) return false;
    capture::SaneSession::acquire();
    return true;
  }
  fs::path folder;
};

// Reads rows until the page's end; the device error number of the first read that fails.
int readToTheEnd(SaneDevice& device) {
  std::vector<std::uint8_t> row(64);
  for (;;) {
    std::size_t length = 0;
    bool ended = false;
    if (const int error = device.read(row.data(), row.size(), length, ended); error != 0) return error;
    if (ended) return 0;
  }
}

}  // namespace

TEST_P(SaneHang, TheWaitEndsTheCallIsLeftBehindAndTheDeviceIsNotCalledAgain) {
  const HangCase& c = GetParam();
  testenv::SaneTestBackend backend({}, "standin");
  std::ofstream(folder / (std::string("hang-") + c.hangs)) << "\n";
  int error = 0;
  std::unique_ptr<SaneDevice> device = SaneDevice::open("standin:hang", error);
  ASSERT_TRUE(device) << error;
  ASSERT_EQ(device->start(), 0);
  SaneDevice::Page page;
  ASSERT_TRUE(device->page(page));
  EXPECT_EQ(page.width, 8);

  switch (c.reach) {
    case Reach::CancelWhileReading: {
      std::vector<std::uint8_t> row(64);
      std::size_t length = 0;
      bool ended = false;
      ASSERT_EQ(device->read(row.data(), row.size(), length, ended), 0);
      device->cancel();
      // The page's end waits for the backend's cancel, which never comes: the person is told
      // the connection was lost.
      EXPECT_EQ(device->read(row.data(), row.size(), length, ended), velmor::errors::kConnectionLost);
      break;
    }
    case Reach::CancelAtTheEnd:
      ASSERT_EQ(readToTheEnd(*device), 0);
      device->finish();
      break;
    case Reach::Close:
      ASSERT_EQ(readToTheEnd(*device), 0);
      device->finish();
      EXPECT_FALSE(device->leftBehind());
      break;
  }
  if (c.reach != Reach::Close) {
    EXPECT_TRUE(device->leftBehind());
    EXPECT_TRUE(marked("cancel-entered"));
    EXPECT_FALSE(marked("cancel-left"));
    // Nothing more reaches the backend while its cancel runs.
    EXPECT_EQ(device->start(), velmor::errors::kConnectionLost);
    EXPECT_FALSE(device->page(page));
  }
  // The close ends whatever the backend does.
  device.reset();
  if (c.reach == Reach::Close) {
    EXPECT_TRUE(marked("close-entered"));
    EXPECT_FALSE(marked("close-left"));
    // The close left behind holds SANE's session: opening again answers an error instead of
    // waiting for it for ever.
    std::unique_ptr<SaneDevice> again = SaneDevice::open("standin:hang", error);
    EXPECT_FALSE(again);
    EXPECT_EQ(error, velmor::errors::kConnectionLost);
  } else {
    // Never closed beside a cancel still running in the backend...
    EXPECT_FALSE(marked("close-entered"));
    // ...but closed by the thread left behind once the backend answers at last, which gives
    // SANE's session back: the scanner opens again.
    std::ofstream(folder / "release") << "\n";
    EXPECT_TRUE(awaitMark("close-left"));
    std::unique_ptr<SaneDevice> again = SaneDevice::open("standin:hang", error);
    EXPECT_TRUE(again) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, SaneHang,
                         ::testing::Values(HangCase{"CancelWhileReading", "cancel", Reach::CancelWhileReading},
                                           HangCase{"CancelAtTheEnd", "cancel", Reach::CancelAtTheEnd},
                                           HangCase{"Close", "close", Reach::Close}),
                         [](const ::testing::TestParamInfo<HangCase>& info) { return std::string(info.param.name); });
