// Where the simulated scanner works: a private folder of its own inside the one a request
// names, refused with that folder named when none can be made, and no temporary file left
// behind or anything another account placed there touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LinkTargets.h"
#include "ReportLog.h"
#include "SimControllerTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/ScanController.h"
#include "scanmodule/ScanReports.h"

using simtest::ErrorWatch;
using simtest::readRows;
using simtest::request;
using simtest::settingsFor;
using simtest::SimControllerTest;
using velmor::ScanController;
namespace report = velmor::report;

namespace {

// The open files of this process that lie in `folder` (an unnamed file there too), but the
// folder's lock file.
std::vector<std::string> openFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target.rfind(folder + "/", 0) == 0 && target.find(fnd::RunTempFolder::kOwnerFile) == std::string::npos)
      found.push_back(target);
  }
  return found;
}

}  // namespace

// A quarter turn sets the whole page aside in a temporary file before its first row; a cancel
// meanwhile stops the setting aside, ends the scan as cancelled, leaves neither the page's file
// nor the rows set aside, and the next turned scan runs whole.
TEST_F(SimControllerTest, CancelWhileATurnedPageIsSetAsideLeavesNoFileAndTheNextScanWorks) {
  for (const char* delivery : {"Line", "File"}) {
    SCOPED_TRACE(delivery);
    const std::string spillFolder = fnd::RunTempFolder::path();
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(settingsFor({{"PageDelivery", delivery}})));
    auto turned = [&](int res, double w, double h) {
      fnd::Dictionary r = request(temp, 2, 8, res, 0, 0, w, h);
      fnd::Array items = r.array("CropItem");
      fnd::Dictionary crop = items[1].toDictionary();
      crop.set("Rotation", 1);
      items[1] = crop;
      r.set("CropItem", items);
      return r;
    };
    // The whole platen at 400 dpi: 3400 rows to set aside.
    c.smStartScanEvent(turned(400, 3400, 4680));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    c.smStartScan();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (c.rowsParked() < 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_GE(c.rowsParked(), 20);
    c.smCancelScan();
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusCancelled);
    EXPECT_LT(c.rowsParked(), 4680) << "the setting aside stopped";
    EXPECT_EQ(c.rowsProduced(), 0);
    EXPECT_EQ(log.count(report::kPageEnd), 0);
    EXPECT_EQ(log.count(report::kErrorInformation), 0) << "a cancel is no failure";
    EXPECT_EQ(nullptr, c.smReadScan());
    EXPECT_EQ(c.smContinousScan2(0), 0);
    EXPECT_TRUE(log.waitFor(report::kCloseProgressWindow));
    EXPECT_TRUE(openFilesIn(spillFolder).empty()) << openFilesIn(spillFolder).front();
    EXPECT_TRUE(testenv::scanFilesBelow(temp).empty()) << "no page file: " << testenv::scanFilesBelow(temp).front();

    // The next turned scan runs whole: 60 x 40 turned is 40 x 60.
    const int ends = log.count(report::kDocumentEnd);
    c.smStartScanEvent(turned(100, 60, 40));
    ASSERT_TRUE(log.waitFor(report::kImageInfo, 2));
    EXPECT_EQ(log.last(report::kImageInfo).info.intValue("WIDTH"), 40);
    EXPECT_EQ(log.last(report::kImageInfo).info.intValue("HEIGHT"), 60);
    c.smStartScan();
    if (std::string(delivery) == "Line") {
      EXPECT_EQ(readRows(c, 60, 120).size(), 60u);
    }
    ASSERT_TRUE(log.waitFor(report::kPageEnd));
    EXPECT_EQ(c.smContinousScan2(0), 0);
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd, ends + 1));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
    EXPECT_TRUE(openFilesIn(spillFolder).empty());
  }
}

// No private working folder can be made in the temporary folder (here a file stands in its
// place): the scan is refused, naming that folder and the system's reason, and nothing is
// written into a folder others share.
TEST_F(SimControllerTest, AScanWithoutAPrivateWorkingFolderIsRefusedNamingTheFolder) {
  const std::string blocked = temp + "/not-a-folder";
  std::ofstream(blocked) << "a file where the temporary folder should be";
  const std::string saved = fnd::Paths::tempDir();
  ::setenv("TMPDIR", blocked.c_str(), 1);
  struct Restore {
    std::string value;
    ~Restore() { ::setenv("TMPDIR", value.c_str(), 1); }
  } restore{saved};
  ErrorWatch watch;
  ScanController c;
  ReportLog log(&c);
  watch.attach(log);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
  c.smStartScanEvent(request("", 2, 8, 100, 0, 0, 60, 40));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
  EXPECT_EQ(log.count(report::kImageInfo), 0);
  std::lock_guard lock(watch.m);
  const auto& error = watch.error;
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, velmor::errors::kTemporaryFolderWrite);
  EXPECT_EQ(error->folder, blocked);
  EXPECT_EQ(error->n1, ENOTDIR);
}

// A request's team folder that another account can write to, where it placed links, hard links
// and files under the names the module gives its page files. Where the other account can rename
// entries (a 0777 folder, or its own folder even with the sticky bit) the scan is refused naming
// the folder and that reason; in a folder with the sticky bit of the user's or the superuser's the
// module works in a private folder of its own inside, its page file new and the user's alone.
// Either way nothing placed there is touched.
TEST_F(SimControllerTest, APageFileInAFolderOthersCanWriteTouchesNothingTheyPlaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to place files as another account";
  constexpr uid_t kOther = 65534;
  const struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    bool refused;
  } cases[] = {{"a folder all can write to", 0777, 0, true},
               {"another account's folder with the sticky bit", 01777, kOther, true},
               {"the superuser's folder with the sticky bit", 01777, 0, false}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    const std::filesystem::path shared = testenv::freshFolder("velmor-shared");
    ::chmod(shared.c_str(), tc.mode);
    ASSERT_EQ(::chown(shared.c_str(), tc.owner, tc.owner), 0);
    const std::filesystem::path secret = testenv::freshFolder("velmor-secret") / "secret";
    std::ofstream(secret) << "the user's alone";
    ::chmod(secret.c_str(), 0600);
    const std::filesystem::path theirs = testenv::freshFolder("velmor-theirs") / "theirs";
    std::ofstream(theirs) << "another account's";
    ::chown(theirs.c_str(), kOther, kOther);
    // The names the module would give: its process, then a counter.
    std::vector<std::filesystem::path> placed;
    for (int n = 0; n < 600; ++n) {
      const std::string name =
          (shared / ("velmor-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp.part")).string();
      if (n % 3 == 0) {
        std::filesystem::create_symlink(secret, name);
      } else if (n % 3 == 1) {
        std::filesystem::create_hard_link(theirs, name);
      } else {
        std::ofstream(name) << "placed";
      }
      if (n % 3 != 1) {
        ASSERT_EQ(::lchown(name.c_str(), kOther, kOther), 0);
      }
      placed.push_back(name);
    }
    std::vector<std::string> before;
    for (const auto& p : placed) before.push_back(testenv::fingerprintOf(p));
    const std::string secretBefore = testenv::fingerprintOf(secret);
    const std::string theirsBefore = testenv::fingerprintOf(theirs);

    std::string filePath;
    mode_t fileMode = 0, folderMode = 0;
    uid_t folderOwner = kOther;
    ScanController c;
    ReportLog log(&c);
    std::shared_ptr<velmor::ErrorInformation> error;
    log.setHook([&](const fnd::Notification& n) {
      if (n.name == report::kErrorInformation) error = n.info()->get("object").toObject<velmor::ErrorInformation>();
      if (n.name != report::kPageStartObject || !n.info()) return;
      filePath = n.info()->string("File");
      struct stat st {};
      if (::lstat(filePath.c_str(), &st) == 0) fileMode = st.st_mode & 07777;
      if (::lstat(std::filesystem::path(filePath).parent_path().c_str(), &st) == 0) {
        folderMode = st.st_mode & 07777;
        folderOwner = st.st_uid;
      }
    });
    ASSERT_EQ(0, c.smInitSetting(settingsFor({{"PageDelivery", "File"}})));
    c.smStartScanEvent(request(shared.string(), 2, 8, 100, 0, 0, 60, 40));
    if (tc.refused) {
      ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
      EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
      EXPECT_EQ(log.count(report::kImageInfo), 0);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->error, velmor::errors::kTemporaryFolderWrite);
      EXPECT_EQ(error->folder, shared.string());
      EXPECT_EQ(error->n1, fnd::RunTempFolder::kOthersCanRename);
      for (std::size_t i = 0; i < placed.size(); ++i) ASSERT_EQ(testenv::fingerprintOf(placed[i]), before[i]) << placed[i];
      EXPECT_EQ(testenv::fingerprintOf(secret), secretBefore);
      EXPECT_EQ(testenv::fingerprintOf(theirs), theirsBefore);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), std::filesystem::directory_iterator()),
                static_cast<std::ptrdiff_t>(placed.size()))
          << "nothing made in a folder refused";
      continue;
    }
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    c.smStartScan();
    ASSERT_TRUE(log.waitFor(report::kPageEnd));
    EXPECT_EQ(c.smContinousScan2(0), 0);
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
    ASSERT_FALSE(filePath.empty());
    EXPECT_EQ(std::filesystem::path(filePath).parent_path().parent_path(), shared) << "a folder of its own inside";
    EXPECT_EQ(fileMode, 0600u);
    EXPECT_EQ(folderMode, 0700u);
    EXPECT_EQ(folderOwner, ::geteuid());
    for (std::size_t i = 0; i < placed.size(); ++i) ASSERT_EQ(testenv::fingerprintOf(placed[i]), before[i]) << placed[i];
    EXPECT_EQ(testenv::fingerprintOf(secret), secretBefore);
    EXPECT_EQ(testenv::fingerprintOf(theirs), theirsBefore);
  }
}

// A request's folder that is not there: refused, naming that folder, nothing made anywhere.
TEST_F(SimControllerTest, AScanInARequestsFolderThatIsNotThereIsRefusedNamingIt) {
  const std::string missing = temp + "/missing";
  ErrorWatch watch;
  ScanController c;
  ReportLog log(&c);
  watch.attach(log);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
  c.smStartScanEvent(request(missing + "/", 2, 8, 100, 0, 0, 60, 40));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
  EXPECT_EQ(log.count(report::kImageInfo), 0);
  std::lock_guard lock(watch.m);
  ASSERT_TRUE(watch.error);
  EXPECT_EQ(watch.error->error, velmor::errors::kTemporaryFolderWrite);
  EXPECT_EQ(watch.error->folder, missing);
  EXPECT_EQ(watch.error->n1, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(missing));
}
