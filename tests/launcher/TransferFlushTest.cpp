// Where the transfer loop's files reach the disk: a saved file's flush, its rename onto its name
// and its folder's flush are made off the main thread, whose loop turns meanwhile, whatever the
// format; the files keep their numbers in the order of the images.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "TestEnvironment.h"
#include "TransferTestSupport.h"
#include "foundation/StringFormat.h"
#include "imageio/AtomicFile.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

struct FlushCase {
  const char* name;
  std::int64_t format;  // "SaveFileFormat": 0 JPEG, 1 TIFF, 2 large TIFF
  const char* extension;
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class TransferFlushTest : public TransferTest, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(TransferFlushTest, SavedFilesReachTheDiskOffTheMainThreadWhoseLoopKeepsTurning) {
  const FlushCase& c = GetParam();
  launched();
  const fs::path folder = testenv::freshFolder(std::string("flush-") + c.extension + std::to_string(c.format));
  const std::string inFolder = folder.string() + "/";
  struct Step {
    std::string what;
    std::string path;
    bool onMain;
  };
  std::mutex m;
  std::vector<Step> steps;
  std::atomic<int> looks{0};   // flushes that looked for a turn of the main loop
  std::atomic<int> turns{0};   // ... and saw it come
  imageio::setSyncWatcher([&](const char* what, const std::string& path) {
    if (path != folder.string() && path.rfind(inFolder, 0) != 0) return;
    const bool onMain = fnd::RunLoop::isMainThread();
    {
      std::lock_guard lock(m);
      steps.push_back({what, path, onMain});
    }
    if (onMain || std::string(what) != "file") return;
    // While the file goes to the disk, a call queued for the main thread runs.
    ++looks;
    auto turned = std::make_shared<std::atomic<bool>>(false);
    fnd::RunLoop::performOnMainThread([turned] { *turned = true; }, fnd::kCommonModes);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!turned->load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (turned->load()) ++turns;
  });
  struct Unwatch {
    ~Unwatch() { imageio::setSyncWatcher({}); }
  } unwatch;
  log->images = {image(300, 200, 24), image(120, 90, 8)};
  postSaveInfo(folder.string(), c.format);
  ASSERT_TRUE(runTransfer());
  imageio::setSyncWatcher({});
  EXPECT_EQ(log->finishStatuses.back(), 0);
  const std::vector<std::string> names{fnd::stringWithFormat("IMG_20170325_0001.%s", c.extension),
                                       fnd::stringWithFormat("IMG_20170325_0002.%s", c.extension)};
  EXPECT_EQ(namesIn(folder), names);

  std::lock_guard lock(m);
  std::vector<std::string> order, placed;
  for (const Step& s : steps) {
    EXPECT_FALSE(s.onMain) << s.what << " of " << s.path << " made by the main thread";
    order.push_back(s.what);
    if (s.what == "rename") placed.push_back(fs::path(s.path).filename().string());
  }
  // Each file written whole, flushed, marked whole only then, put in place, then its folder
  // flushed, in the images' order.
  EXPECT_EQ(order, (std::vector<std::string>{"written", "flushing", "file", "whole", "rename", "folder", "written",
                                             "flushing", "file", "whole", "rename", "folder"}));
  EXPECT_EQ(placed, names);
  EXPECT_EQ(turns.load(), looks.load()) << "the main loop stood still while a file went to the disk";
  EXPECT_FALSE(anyTemporaryFileLeft());
}

INSTANTIATE_TEST_SUITE_P(Formats, TransferFlushTest,
                         ::testing::Values(FlushCase{"Jpeg", 0, "jpg"}, FlushCase{"Tiff", 1, "tif"},
                                           FlushCase{"LargeTiff", 2, "tif"}),
                         [](const ::testing::TestParamInfo<FlushCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
