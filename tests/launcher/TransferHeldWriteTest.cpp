// The window's road of a final JPEG whose write into the save folder is held past the flush bound
// (shortened to 1 s for this suite; each watch of the save reads it when made): the run gives up
// on it, keeps the picture's bytes under a visible name beside the run's working folder and says
// so in a box naming that file; when the held pass fails later (the share answers again with an
// error), its working file goes with it and the bytes kept stay. The status says a picture was not
// saved.
#include <stdlib.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "TransferTestSupport.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"
#include "launcher/save/SMCodes.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// The texts between the message's quotation marks, in order.
std::vector<std::string> quotedIn(const std::string& text) {
  const std::string open = "“", close = "”";
  std::vector<std::string> quoted;
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    at += open.size();
    const std::size_t end = text.find(close, at);
    if (end == std::string::npos) break;
    quoted.push_back(text.substr(at, end - at));
    at = end;
  }
  return quoted;
}

class TransferHeldWrite : public TransferTest {
 protected:
  // The shorter bound for this suite alone: every later test of the process (and every program it
  // starts, which inherits the environment) has its own again.
  static void SetUpTestSuite() {
    const char* was = std::getenv(kBound);
    hadBound() = was != nullptr;
    if (was) boundBefore() = was;
    ::setenv(kBound, "1", 1);
  }
  static void TearDownTestSuite() {
    if (hadBound())
      ::setenv(kBound, boundBefore().c_str(), 1);
    else
      ::unsetenv(kBound);
  }

  // The transfer run of the images `log` holds into `folder`, the `held`-th final pass writing
  // nothing until the run has ended (its folder stopped answering), then failing; the others as
  // usual. Whether the run ended and the held pass was over after it.
  bool runHoldingPass(Zorvik_AppDelegate& d, const fs::path& folder, int held) {
    std::mutex mutex;
    std::condition_variable letGo;
    bool released = false;
    int passes = 0;
    d.saveModule().SetFilePasses(&SaveModuleCore::RunConversionPass,
                                 [&](ImageToImageXform& xform, const ISM_XFORM_INFO* info, const ISM_IMAGE_INFO* image,
                                     const ISM_OPTION_INFO* option) -> CMResult {
                                   std::unique_lock lock(mutex);
                                   if (++passes != held) {
                                     lock.unlock();
                                     return SaveModuleCore::RunExifJpegPass(xform, info, image, option);
                                   }
                                   letGo.wait_for(lock, std::chrono::minutes(2), [&] { return released; });
                                   return SM_ERR_IMAGE;
                                 });
    postSaveInfo(folder.string(), 0);
    const bool ended = runTransfer();
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    letGo.notify_all();
    const bool passEnded = runUntil([&] { return d.saveModule().GetBusyWorkerCount() == 0; });
    d.saveModule().SetFilePasses(&SaveModuleCore::RunConversionPass, &SaveModuleCore::RunExifJpegPass);
    return ended && passEnded;
  }

 private:
  static constexpr const char* kBound = "TRIVOLAN_FLUSH_BOUND_SECONDS";
  static bool& hadBound() {
    static bool had = false;
    return had;
  }
  static std::string& boundBefore() {
    static std::string before;
    return before;
  }
};

TEST_F(TransferHeldWrite, APictureHeldInItsWriteIsKeptBesideTheWorkingFolderAndNamedInABox) {
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder("held-write");
  log->images = {image(300, 200, 24)};
  answerNextMessage();
  ASSERT_TRUE(runHoldingPass(d, folder, 1));

  ASSERT_EQ(messages.size(), 1u);
  const std::vector<std::string> quoted = quotedIn(messages[0]);
  ASSERT_EQ(quoted.size(), 2u) << messages[0];
  EXPECT_EQ(quoted[0], "IMG_20170325_0001.jpg");
  // Beside the run's working folder, in the folder the working files were given (the box may show
  // a long path shortened in its middle).
  const fs::path kept = fs::path(fnd::RunTempFolder::path()).parent_path() / "IMG_20170325_0001.not-saved.jpg";
  EXPECT_EQ(fs::path(quoted[1]).filename(), kept.filename()) << messages[0];
  // Whole after its working file went with the failed pass.
  const SavedImage saved = readSavedImage(kept);
  EXPECT_TRUE(saved.ok) << kept;
  EXPECT_EQ(saved.width, 300u);
  EXPECT_EQ(saved.height, 200u);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
  EXPECT_EQ(d.exitStatus(), Zorvik_AppDelegate::kExitFailed);
  std::error_code ec;
  fs::remove(kept, ec);
}

// A batch of three whose second picture's write is held: the first saved, the second kept and named
// in its box, and the third, never scanned once the run gave the rest up, said to be so.
TEST_F(TransferHeldWrite, ABatchStoppedByAHeldPictureSaysTheSheetsNotScanned) {
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder("held-write-batch");
  log->images = {image(300, 200, 24), image(300, 200, 24), image(300, 200, 24)};
  answerNextMessage();
  answerNextMessage();
  ASSERT_TRUE(runHoldingPass(d, folder, 2));

  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"IMG_20170325_0001.jpg"});
  ASSERT_EQ(messages.size(), 2u) << testing::PrintToString(messages);
  EXPECT_EQ(quotedIn(messages[0]).front(), "IMG_20170325_0002.jpg") << messages[0];
  EXPECT_EQ(messages[1], fnd::formatString(textOf("PVTO_ERROR_REST_NOT_SCANNED"), {"IMG_20170325_0002.jpg"}));
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "dtScannerGetImageInfo"), 2) << "the third was scanned";
  EXPECT_EQ(d.exitStatus(), Zorvik_AppDelegate::kExitFailed);
  std::error_code ec;
  fs::remove(fs::path(fnd::RunTempFolder::path()).parent_path() / "IMG_20170325_0002.not-saved.jpg", ec);
}

}  // namespace
}  // namespace launchertest
