// What a run says of the pictures it lost: each picture named once, one message per cause, the
// advice following the cause the folder gave, and the pages a stopped batch never scanned said.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "TransferTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/StringFormat.h"
#include "foundation/WorkingFileSteps.h"
#include "launcher/save/SMCodes.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using Kind = fnd::WorkingFileSteps::Kind;

std::string text(const char* key) { return fnd::Bundle::main().localizedString(key, "", "PictavoTrivo"); }

// What the run says of `picture` lost in the save folder `folder` for the error `error`.
std::string saveFolderLostText(const std::string& picture, const fs::path& folder, int error, const char* advice) {
  return fnd::formatString(text("PVTO_ERROR_SAVE_LOST"),
                           {picture, folder.string(), std::string(std::strerror(error)), text(advice)});
}

// What the run says of a JPEG `picture` its save folder `folder` refused for `error`, up to where
// its bytes are kept in sight.
std::string refusedKeptHead(const std::string& picture, const fs::path& folder, int error) {
  const std::string said =
      fnd::formatString(text("PVTO_NOTICE_REFUSED_KEPT"), {picture, folder.string(), std::string(std::strerror(error)), ""});
  return said.substr(0, said.find("“”"));
}

bool startsWith(const std::string& said, const std::string& head) { return said.rfind(head, 0) == 0; }

class TransferLosses : public TransferTest {
 protected:
  void TearDown() override {
    fnd::WorkingFileSteps::setWatcher({});
    TransferTest::TearDown();
  }
};

// A save folder that refuses every picture's file, with each cause a folder gives: the picture is
// named with the folder, the system's words for the cause and advice that fits it (room for a
// full disk only); the window's status says a picture was not saved.
TEST_F(TransferLosses, ASaveFolderThatRefusesIsSaidWithAdviceThatFitsItsCause) {
  struct Case {
    int error;
    const char* advice;
  };
  const Case cases[] = {{ENOSPC, "PVTO_SAVE_ADVICE_FULL"},
                        {EROFS, "PVTO_SAVE_ADVICE_READ_ONLY"},
                        {EACCES, "PVTO_SAVE_ADVICE_NOT_WRITABLE"},
                        {EPERM, "PVTO_SAVE_ADVICE_NOT_WRITABLE"},
                        {EIO, "PVTO_SAVE_ADVICE_OTHER"}};
  for (const Case& c : cases) {
    for (const int format : {0, 1}) {
      SCOPED_TRACE(std::string(std::strerror(c.error)) + (format == 0 ? ", JPEG" : ", TIFF"));
      Zorvik_AppDelegate& d = launched();
      messages.clear();
      const fs::path folder = testenv::freshFolder("refusing-save-folder");
      fnd::WorkingFileSteps::setWatcher(
          [&](std::uint64_t, Kind kind, const std::string& path) {
            return kind == Kind::Open && fs::path(path).parent_path() == folder ? c.error : 0;
          },
          folder.string());
      log->images = {image(120, 90, 24)};
      answerNextMessage();
      postSaveInfo(folder.string(), format);
      ASSERT_TRUE(runTransfer());
      fnd::WorkingFileSteps::setWatcher({});
      if (format == 0) {
        // A JPEG's bytes, whole in the working folder, are kept in sight: said with the folder and
        // the cause, and where they are.
        ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
        EXPECT_TRUE(startsWith(messages[0], refusedKeptHead("IMG_20170325_0001.jpg", folder, c.error))) << messages[0];
      } else {
        EXPECT_EQ(messages, std::vector<std::string>{saveFolderLostText("IMG_20170325_0001.tif", folder, c.error, c.advice)});
      }
      if (c.error != ENOSPC) {
        for (const std::string& said : messages) EXPECT_EQ(said.find("Make room"), std::string::npos) << said;
      }
      EXPECT_EQ(log->finishStatuses.back(), 2);
      // The window's status by the request's rule: a picture was not saved.
      EXPECT_EQ(d.exitStatus(), Zorvik_AppDelegate::kExitFailed);
      TearDown();
      SetUp();
    }
  }
}

// One picture refused by its save folder (its bytes kept in sight), the next to the working folder (it takes no working file,
// nor does its fallback): each is named, in a message of its own cause.
TEST_F(TransferLosses, APictureLostToItsOwnCauseIsNamedBesideOneLostToTheWorkingFolder) {
  launched();
  const fs::path folder = testenv::freshFolder("two-causes");
  bool saveRefused = false;
  fnd::WorkingFileSteps::setWatcher(
      [&](std::uint64_t, Kind kind, const std::string& path) {
        const bool inTheSaveFolder = fs::path(path).parent_path() == folder;
        if (inTheSaveFolder && kind == Kind::Open && path.find("_0001") != std::string::npos) {
          saveRefused = true;
          return EACCES;
        }
        // From the second picture on, no working folder takes a byte.
        if (saveRefused && !inTheSaveFolder && kind == Kind::Write) return ENOSPC;
        return 0;
      },
      folder.string());
  log->images = {image(120, 90, 24), image(120, 90, 24)};
  answerNextMessage();
  answerNextMessage();
  postSaveInfo(folder.string(), 0);
  ASSERT_TRUE(runTransfer());
  fnd::WorkingFileSteps::setWatcher({});
  ASSERT_TRUE(saveRefused);
  ASSERT_EQ(messages.size(), 2u) << testing::PrintToString(messages);
  EXPECT_TRUE(startsWith(messages[0], refusedKeptHead("IMG_20170325_0001.jpg", folder, EACCES))) << messages[0];
  EXPECT_NE(messages[1].find("“IMG_20170325_0002.jpg”"), std::string::npos) << messages[1];
  EXPECT_NE(messages[1].find(std::strerror(ENOSPC)), std::string::npos) << messages[1];
  EXPECT_EQ(messages[1].find("IMG_20170325_0001.jpg"), std::string::npos) << "named twice: " << messages[1];
  EXPECT_EQ(log->finishStatuses.back(), 2);
}

// Several documents, the save folder refusing from the first (read-only by its mode): the first is
// named with its cause and where its bytes are kept, and the others, never scanned, are said to be so; none is pulled.
TEST_F(TransferLosses, ASaveFolderRefusingFromTheFirstDocumentSaysTheRestWasNotScanned) {
  launched();
  const fs::path folder = testenv::freshFolder("refusing-from-the-first");
  Zorvik_AppDelegate::setWritableSource([&](const std::string& f) { return fs::path(f) != folder; });
  fnd::WorkingFileSteps::setWatcher(
      [&](std::uint64_t, Kind kind, const std::string& path) {
        return kind == Kind::Open && fs::path(path).parent_path() == folder ? EACCES : 0;
      },
      folder.string());
  log->images = std::vector<DT_IMAGEINFO>(6, image(120, 90, 24));
  answerNextMessage();
  answerNextMessage();
  postSaveInfo(folder.string(), 0);
  ASSERT_TRUE(runTransfer());
  fnd::WorkingFileSteps::setWatcher({});
  const std::string first = "IMG_20170325_0001.jpg";
  ASSERT_EQ(messages.size(), 2u) << testing::PrintToString(messages);
  EXPECT_TRUE(startsWith(messages[0], refusedKeptHead(first, folder, EACCES))) << messages[0];
  EXPECT_EQ(messages[1], fnd::formatString(text("PVTO_ERROR_REST_NOT_SCANNED"), {first}));
  ASSERT_FALSE(log->pendingModes.empty());
  EXPECT_EQ(log->pendingModes.back(), Zorvik_DataSourcePort::kGiveUpRestKeepingTheWindow) << "the rest given up";
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "dtScannerGetImageInfo"), 1);
  EXPECT_EQ(log->finishStatuses.back(), 2);
  EXPECT_TRUE(namesIn(folder).empty());
}

// A worker's error stops only the image it was saving: "IDS_ERROR_01" in the notice, the other
// images saved under their own numbers, and the data source told 2. The pass failed for no reason
// of the save folder's (the conversion's own error): the picture's working file, whole, is kept in
// sight and said with that cause, one message for each, never removed.
TEST_F(TransferLosses, AWorkersErrorShowsInTheNoticeKeepsItsImageAsideAndTellsTwo) {
  struct Case {
    const char* what;
    std::vector<int> failing;  // the images (from 1) whose conversion pass fails
    std::vector<std::size_t> savedHeights;
    std::vector<int> savedNumbers;
  };
  const std::vector<Case> cases = {
      {"the second of three", {2}, {200, 250}, {1, 3}},
      {"the first of three", {1}, {150, 250}, {2, 3}},
      {"every image", {1, 2, 3}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Zorvik_AppDelegate& d = launched();
    const fs::path folder = testenv::freshFolder("worker-error");
    int pass = 0;
    d.saveModule().SetFilePasses(
        [&](ImageToImageXform& writer, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image,
            const ISM_OPTION_INFO* option) -> CMResult {
          if (std::count(c.failing.begin(), c.failing.end(), ++pass)) return SM_ERR_IMAGE;
          return SaveModuleCore::RunConversionPass(writer, xform, image, option);
        },
        &SaveModuleCore::RunExifJpegPass);
    log->images = {image(300, 200, 24), image(300, 150, 24), image(300, 250, 24)};
    postSaveInfo(folder.string(), 0);
    messages.clear();
    for (std::size_t i = 0; i < c.failing.size(); ++i) answerNextMessage();
    ASSERT_TRUE(runTransfer());
    d.saveModule().SetFilePasses(&SaveModuleCore::RunConversionPass, &SaveModuleCore::RunExifJpegPass);
    EXPECT_EQ(d.searchingNotice().lastShownKey(), "IDS_ERROR_01");
    const auto nameOf = [](int number) { return fnd::stringWithFormat("IMG_20170325_%04d.jpg", number); };
    // Each failed picture in its own words, its working file kept as it is (no thumbnail).
    std::vector<std::string> kept;
    for (const int number : c.failing) {
      const std::string keptAt =
          (fs::path(fnd::Paths::tempDir()) / ("IMG_20170325_" + fnd::stringWithFormat("%04d", number) + ".not-saved.tif"))
              .string();
      EXPECT_TRUE(fs::is_regular_file(keptAt)) << keptAt;
      kept.push_back(fnd::formatString(text("PVTO_NOTICE_REFUSED_KEPT_PLAIN"),
                                       {nameOf(number), folder.string(), text("PVTO_CAUSE_NOT_FINISHED"),
                                        keptAt}));
    }
    EXPECT_EQ(messages, kept);
    // The next case finds none of them.
    for (const fs::path& aside : picturesKeptAside()) fs::remove(aside);
    EXPECT_FALSE(d.searchingNotice().isShowing());
    const std::vector<std::string> names = namesIn(folder);
    ASSERT_EQ(names.size(), c.savedHeights.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i], nameOf(c.savedNumbers[i]));
      const SavedImage saved = readSavedImage(folder / names[i]);
      ASSERT_TRUE(saved.ok) << names[i];
      EXPECT_EQ(saved.height, c.savedHeights[i]);
    }
    EXPECT_EQ(log->pendingModes, (std::vector<std::int32_t>{0, 0, 0})) << "nothing was given up";
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
    EXPECT_FALSE(anyTemporaryFileLeft());
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace launchertest
