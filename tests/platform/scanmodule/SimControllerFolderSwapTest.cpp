// The run folder swapped under the scan module in the middle of a page written to a file, as
// another account could in a folder where it may rename entries: for a folder of the user's, for
// a link to a folder of the other account's holding files under the page files' names, or by a
// folder mounted over it. The page handed over is the scanner's, read through its own
// descriptor, and nothing of anyone's is removed or read.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LinkTargets.h"
#include "ReportLog.h"
#include "SimControllerTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/HandOver.h"
#include "scanmodule/PageFile.h"
#include "scanmodule/ScanController.h"
#include "scanmodule/ScanReports.h"

using simtest::request;
using simtest::settingsFor;
using simtest::SimControllerTest;
using velmor::ScanController;
namespace report = velmor::report;
namespace fs = std::filesystem;

namespace {

struct Page {
  int status = -1;
  std::string file;           // the path the page was handed over under
  std::vector<char> bytes;    // read back as the data source reads it
};

// One scan of a small page to a file in a folder of the request's, with `midPage` called on the
// module's thread once the page file is being written.
Page scanOnePage(const std::string& folder, const std::function<void()>& midPage) {
  Page page;
  bool swapped = false;
  ScanController c;
  ReportLog log(&c);
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == report::kSetPercentage && !swapped && midPage) {
      swapped = true;
      midPage();
    }
    if (n.name != report::kPageStartObject || !n.info()) return;
    page.file = n.info()->string("File");
    auto handOver = n.info()->get("object").toObject<velmor::HandOver<velmor::PageFile>>();
    std::unique_ptr<velmor::PageFile> file = handOver ? handOver->take() : nullptr;
    if (std::FILE* in = file ? file->openForReading() : nullptr) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        page.bytes.insert(page.bytes.end(), buffer, buffer + got);
      std::fclose(in);
    }
  });
  if (c.smInitSetting(settingsFor({{"PageDelivery", "File"}})) != 0) return page;
  c.smStartScanEvent(request(folder, 2, 8, 100, 0, 0, 60, 40));
  if (!log.waitFor(report::kImageInfo)) return page;
  c.smStartScan();
  if (log.waitFor(report::kPageEnd)) c.smContinousScan2(0);
  if (log.waitFor(report::kDocumentEnd)) page.status = log.last(report::kDocumentEnd).info.intValue("STATUS");
  return page;
}

// Every entry of `folder` with all a change could touch of it, in name order.
std::vector<std::string> contentsOf(const fs::path& folder) {
  std::vector<std::string> all;
  for (const auto& e : fs::directory_iterator(folder))
    all.push_back(e.path().filename().string() + "=" + testenv::fingerprintOf(e.path()));
  std::sort(all.begin(), all.end());
  return all;
}

std::string runFolderIn(const fs::path& base) {
  for (const auto& e : fs::directory_iterator(base))
    if (e.path().filename().string().rfind(fnd::RunTempFolder::kPrefix, 0) == 0) return e.path().string();
  return {};
}

}  // namespace

TEST_F(SimControllerTest, ARunFolderSwappedMidPageIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to place files as another account";
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  const fs::path reference = testenv::freshFolder("swap-reference");
  const Page expected = scanOnePage(reference.string(), {});
  ASSERT_EQ(expected.status, report::kStatusDone);
  ASSERT_EQ(expected.bytes.size(), 60u * 40 * 3);
  fnd::RunTempFolder::remove();

  enum class Swap { UsersFolder, LinkToTheirs, MountOfTheirs };
  const struct Case {
    const char* what;
    Swap swap;
  } cases[] = {{"the user's folder renamed onto its name", Swap::UsersFolder},
               {"a link to another account's folder of page-named files", Swap::LinkToTheirs},
               {"another account's folder mounted over it", Swap::MountOfTheirs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path base = testenv::freshFolder("swap-base");
    // The folder put in the run folder's place, full of files under the names the module gives
    // its pages, in pure red.
    const fs::path placed = testenv::freshFolder("swap-placed");
    const std::string red = [] {
      std::string bytes;
      for (int i = 0; i < 60 * 40; ++i) bytes += std::string("\xff\x00\x00", 3);
      return bytes;
    }();
    for (int n = 0; n < 400; ++n)
      for (const char* suffix : {".tmp", ".tmp.part"})
        std::ofstream(placed / ("velmor-" + std::to_string(::getpid()) + "-" + std::to_string(n) + suffix)) << red;
    std::ofstream(placed / "thesis.txt") << "kept";
    if (c.swap != Swap::UsersFolder) {
      for (const auto& e : fs::directory_iterator(placed)) ASSERT_EQ(::chown(e.path().c_str(), other, other), 0);
      ASSERT_EQ(::chown(placed.c_str(), other, other), 0);
    }
    const std::vector<std::string> before = contentsOf(placed);

    bool mounted = false;
    std::string runFolder;
    const Page got = scanOnePage(base.string(), [&] {
      runFolder = runFolderIn(base);
      if (runFolder.empty()) return;
      if (c.swap == Swap::MountOfTheirs) {
        mounted = ::mount(placed.c_str(), runFolder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return;
      }
      fs::rename(runFolder, base / "moved-away");
      if (c.swap == Swap::UsersFolder) {
        fs::rename(placed, runFolder);
      } else {
        fs::create_directory_symlink(placed, runFolder);
      }
    });
    ASSERT_FALSE(runFolder.empty());
    if (c.swap == Swap::MountOfTheirs && !mounted) GTEST_SKIP() << "no bind mount can be made here";
    // The scanner's page, or a run that ends with an error: never the placed bytes.
    if (got.status == report::kStatusDone) {
      EXPECT_TRUE(got.bytes == expected.bytes) << "the page handed over is not the scanner's";
    } else {
      EXPECT_EQ(got.status, report::kStatusError);
    }
    fnd::RunTempFolder::remove();
    if (mounted) ::umount2(runFolder.c_str(), MNT_DETACH);
    const fs::path now = c.swap == Swap::UsersFolder ? fs::path(runFolder) : placed;
    EXPECT_TRUE(contentsOf(now) == before) << "something placed was removed or changed";
    if (c.swap != Swap::MountOfTheirs) {
      EXPECT_FALSE(fs::exists(base / "moved-away" / fs::path(got.file).filename())) << "the module's own page stays";
    }
  }
}
