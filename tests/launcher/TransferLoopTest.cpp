// The transfer loop against the recording data source and the real save driver: blocks in,
// files out, and the data source told the end of saving once, whatever ends the run.
#include <fcntl.h>
#include <lcms2.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitingFifo.h"
#include "TransferTestSupport.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"
#include "foundation/Timer.h"
#include "imageio/AtomicFile.h"
#include "launcher/ProcessImageDialog.h"
#include "launcher/save/SMCodes.h"

extern char** environ;

namespace launchertest {
namespace {

namespace fs = std::filesystem;

std::string text(const char* key, const char* table) { return fnd::Bundle::main().localizedString(key, "", table); }

// A saved file's pixel rows without the row padding of the read-back.
std::vector<std::uint8_t> packedRows(const SavedImage& s, std::size_t rowBytes) {
  std::vector<std::uint8_t> out;
  for (std::size_t y = 0; y < s.height; ++y)
    out.insert(out.end(), s.pixels.begin() + std::ptrdiff_t(y * s.bytesPerRow),
               s.pixels.begin() + std::ptrdiff_t(y * s.bytesPerRow + rowBytes));
  return out;
}

TEST_F(TransferTest, ATiffImageIsPulledInMebibyteBlocksStraightIntoItsFile) {
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder("one-tiff");
  log->images = {image(1000, 700, 24)};
  postSaveInfo(folder.string(), 1);
  // The run starts after the data source's post has returned.
  fnd::NotificationCenter::defaultCenter().post(Zorvik_AppDelegate::kXferReadyNotification, sender());
  EXPECT_TRUE(log->calls.empty());
  ASSERT_TRUE(runUntil([&] { return !log->finishStatuses.empty() && !d.isTransferring(); }));

  // 3000 bytes a row: 349 rows a block, three blocks.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"dtScannerSetupMemorySize", "dtScannerGetImageInfo",
                                                  "dtScannerImageMemoryTransfer", "dtScannerImageMemoryTransfer",
                                                  "dtScannerImageMemoryTransfer", "dtScannerPendingTransfers",
                                                  "dtScannerNotifyDidFinishSaving"}));
  EXPECT_EQ(log->memorySizes, std::vector<std::uint32_t>{0x100000});
  const TW_IMAGEMEMXFER& first = log->transfers.at(0);
  EXPECT_EQ(first.Compression, 0xFFFF);
  for (std::uint32_t v : {first.BytesPerRow, first.Columns, first.Rows, first.XOffset, first.YOffset, first.BytesWritten})
    EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(first.Memory.Flags, 9u);
  EXPECT_EQ(first.Memory.Length, 0x100000u);
  EXPECT_NE(first.Memory.TheMem, nullptr);
  // Each block is handed to the save driver as it lies, which gives back the one it wrote: two
  // buffers take turns, and none is copied.
  EXPECT_NE(log->transfers.at(1).Memory.TheMem, first.Memory.TheMem);
  EXPECT_EQ(log->transfers.at(2).Memory.TheMem, first.Memory.TheMem);
  EXPECT_EQ(log->pendingModes, std::vector<std::int32_t>{0});
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0});
  EXPECT_FALSE(d.isScanning());
  EXPECT_EQ(d.savingNotice().lastShownKey(), "PVTO_ERROR_14");
  EXPECT_FALSE(d.savingNotice().isShowing());

  ASSERT_EQ(namesIn(folder), std::vector<std::string>{"IMG_20170325_0001.tif"});
  const SavedImage saved = readSavedImage(folder / "IMG_20170325_0001.tif");
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.width, 1000u);
  EXPECT_EQ(saved.height, 700u);
  EXPECT_EQ(saved.dpiX, 300);
  EXPECT_EQ(packedRows(saved, 3000), deliveredBytes(log->images[0]));
  EXPECT_FALSE(anyTemporaryFileLeft());
}

// The rows go from the data source to the save driver on a worker: the main thread's loop turns
// meanwhile (its windows paint and answer), and what it runs then does not wait for the blocks.
TEST_F(TransferTest, BlocksAreTakenBesideTheMainLoopWhichKeepsTurning) {
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder("beside-the-loop");
  log->images = {image(1000, 700, 24)};
  postSaveInfo(folder.string(), 1);
  std::vector<bool> onTheMainThread;  // the block loop's thread only; read once it has ended
  std::atomic<bool> turned{false};
  bool firstBlockWaitedForATurn = false;
  log->transferAnswer = [&](TW_IMAGEMEMXFER*, const std::function<std::int32_t()>& deliver) {
    onTheMainThread.push_back(fnd::RunLoop::isMainThread());
    if (onTheMainThread.size() == 1) {
      // A call queued for the main thread now runs while this block is still being taken.
      fnd::RunLoop::performOnMainThread([&] { turned = true; }, fnd::kCommonModes);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!turned.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      firstBlockWaitedForATurn = turned.load();
    }
    return deliver();
  };
  fnd::NotificationCenter::defaultCenter().post(Zorvik_AppDelegate::kXferReadyNotification, sender());
  ASSERT_TRUE(runUntil([&] { return !log->finishStatuses.empty() && !d.isTransferring(); }));

  EXPECT_EQ(onTheMainThread, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(firstBlockWaitedForATurn) << "the main loop turned while a block was being taken";
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0});
  ASSERT_EQ(namesIn(folder), std::vector<std::string>{"IMG_20170325_0001.tif"});
  const SavedImage saved = readSavedImage(folder / "IMG_20170325_0001.tif");
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(packedRows(saved, 3000), deliveredBytes(log->images[0]));
}

TEST_F(TransferTest, BitsPerPixelGiveTheSaveLayout) {
  struct Case {
    std::int32_t bits, width, dpi;
    CMResult result;
    std::uint32_t bitsPerSample, samples;
  };
  const std::vector<Case> cases = {
      {1, 10, 300, CM_OK, 1, 1},          {8, 10, 300, CM_OK, 8, 1},          {16, 10, 300, CM_OK, 16, 1},
      {24, 10, 300, CM_OK, 8, 3},         {48, 10, 300, CM_OK, 16, 3},        {12, 10, 300, SM_ERR_UNSUPPORTED, 0, 0},
      {32, 10, 300, SM_ERR_UNSUPPORTED, 0, 0}, {0, 10, 300, SM_ERR_IMAGE, 0, 0}, {24, 0, 300, SM_ERR_IMAGE, 0, 0},
      {24, 10, 0, SM_ERR_IMAGE, 0, 0},    {24, -5, 300, SM_ERR_IMAGE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, width " << c.width << ", " << c.dpi << " dpi");
    SM_ImageProperty_Struct p{};
    EXPECT_EQ(Zorvik_AppDelegate::imagePropertyFor(DT_IMAGEINFO{c.dpi, c.dpi, c.width, 20, 1, c.bits}, &p), c.result);
    if (c.result != CM_OK) continue;
    EXPECT_EQ(p.uiBitsPerSample, c.bitsPerSample);
    EXPECT_EQ(p.uiSamplePerPixel, c.samples);
    EXPECT_EQ(p.uiImageWidth, 10u);
    EXPECT_EQ(p.uiImageLength, 20u);
    EXPECT_EQ(p.fResolutionX, double(c.dpi));
  }
}

TEST_F(TransferTest, SeveralJpegImagesWaitForEachFinalFileAndNumberOn) {
  launched();
  const fs::path folder = testenv::freshFolder("jpegs");
  log->images = {image(640, 480, 24, 300), image(300, 200, 8, 150), image(40, 30, 48, 300)};
  // Each image is asked for only once the previous one's final file exists.
  std::vector<bool> previousThere;
  log->transferAnswer = [&](TW_IMAGEMEMXFER*, const std::function<std::int32_t()>& deliver) {
    if (log->rowsDelivered == 0 && log->currentImage > 0)
      previousThere.push_back(fs::exists(folder / fnd::stringWithFormat("IMG_20170325_%04d.jpg", int(log->currentImage))));
    return deliver();
  };
  postSaveInfo(folder.string(), 0, fnd::Dictionary{{"SaveCompression", 2}});
  ASSERT_TRUE(runTransfer());
  EXPECT_EQ(previousThere, (std::vector<bool>{true, true}));
  EXPECT_EQ(log->pendingModes, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0});
  ASSERT_EQ(namesIn(folder), (std::vector<std::string>{"IMG_20170325_0001.jpg", "IMG_20170325_0002.jpg",
                                                       "IMG_20170325_0003.jpg"}));
  const SavedImage rgb = readSavedImage(folder / "IMG_20170325_0001.jpg");
  ASSERT_TRUE(rgb.ok);
  EXPECT_EQ(rgb.width, 640u);
  EXPECT_EQ(rgb.height, 480u);
  EXPECT_EQ(rgb.dpiX, 300);
  EXPECT_LT(meanByteDifference(packedRows(rgb, 640 * 3), deliveredBytes(log->images[0])), 6.0);
  const SavedImage grey = readSavedImage(folder / "IMG_20170325_0002.jpg");
  ASSERT_TRUE(grey.ok);
  EXPECT_EQ(grey.width, 300u);
  EXPECT_EQ(grey.dpiX, 150);
  const fnd::Dictionary tiff = grey.properties.dictionary("{TIFF}");
  EXPECT_EQ(tiff.string("Make"), "Vantrel");
  EXPECT_EQ(tiff.string("Model"), "Vantrel TS-800 Virtual");
  EXPECT_EQ(tiff.string("Software"), "Trivolan");
  EXPECT_FALSE(anyTemporaryFileLeft());
}

TEST_F(TransferTest, CancelInTheSecondJpegKeepsTheFirstFileAndTellsTwo) {
  launched();
  const fs::path folder = testenv::freshFolder("cancel-second");
  log->images = {image(500, 1000, 24), image(500, 1000, 24), image(500, 1000, 24)};
  log->transferAnswer = [&](TW_IMAGEMEMXFER*, const std::function<std::int32_t()>& deliver) {
    // The second image's second block is cancelled.
    if (log->currentImage == 1 && log->rowsDelivered > 0) return TWRC_CANCEL;
    return deliver();
  };
  postSaveInfo(folder.string(), 0);
  ASSERT_TRUE(runTransfer());
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"IMG_20170325_0001.jpg"});
  EXPECT_EQ(log->pendingModes, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
  EXPECT_FALSE(anyTemporaryFileLeft());
}

TEST_F(TransferTest, AFailedOrCancelledFirstImageLeavesNoFile) {
  for (std::int64_t format : {0, 1, 2}) {
    for (std::int32_t answer : {TWRC_FAILURE, TWRC_CANCEL, 5}) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", answer " << answer);
    messages.clear();
      launched();
      const fs::path folder = testenv::freshFolder("fail-first");
      log->images = {image(500, 900, 24), image(500, 400, 24)};
      log->transferAnswer = [&](TW_IMAGEMEMXFER*, const std::function<std::int32_t()>& deliver) {
        return log->rowsDelivered > 0 ? answer : deliver();
      };
      postSaveInfo(folder.string(), format);
      ASSERT_TRUE(runTransfer());
      EXPECT_TRUE(namesIn(folder).empty());
      EXPECT_FALSE(anyTemporaryFileLeft());
      EXPECT_EQ(log->pendingModes, std::vector<std::int32_t>{1});
      EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
      EXPECT_TRUE(messages.empty());
      TearDown();
      SetUp();
    }
  }
}

TEST_F(TransferTest, AFileThatTakesTheImagesNameDuringTheScanStaysWholeAndTheImageTakesTheNextNumber) {
  // Another program saves under the number this image was given while its blocks come in: the
  // image must neither replace that file nor, when dropped, delete it; whole, it goes to the next
  // number and the user hears so. Without that file, an image dropped after its last line leaves
  // nothing either.
  struct Case {
    std::int64_t format;
    bool cancelAfterLastBlock;  // every line came, then the data source fails the image
    bool foreign;               // the other program's file appears
  };
  const std::vector<Case> cases = {{0, false, true}, {1, false, true}, {2, false, true}, {1, true, true},
                                   {2, true, true},  {0, true, false}, {1, true, false}, {2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << (c.cancelAfterLastBlock ? ", cancelled" : "")
                                    << (c.foreign ? ", name taken" : ""));
    messages.clear();
    launched();
    const fs::path folder = testenv::freshFolder("name-taken");
    const fs::path taken = folder / (c.format == 0 ? "IMG_20170325_0001.jpg" : "IMG_20170325_0001.tif");
    log->images = {image(500, 400, 24)};
    log->transferAnswer = [&](TW_IMAGEMEMXFER*, const std::function<std::int32_t()>& deliver) {
      if (c.foreign && log->rowsDelivered == 0) std::ofstream(taken) << "someone else's";
      if (c.cancelAfterLastBlock && log->rowsDelivered == 400) return TWRC_FAILURE;
      const std::int32_t code = deliver();
      return c.cancelAfterLastBlock && code == TWRC_XFERDONE ? TWRC_SUCCESS : code;
    };
    postSaveInfo(folder.string(), c.format);
    answerNextMessage();
    ASSERT_TRUE(runTransfer());
    const bool saved = c.foreign && !c.cancelAfterLastBlock;
    const std::string next = c.format == 0 ? "IMG_20170325_0002.jpg" : "IMG_20170325_0002.tif";
    if (c.foreign) {
      std::ifstream in(taken);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(content == "someone else's") << "replaced by " << content.size() << " bytes";
      std::vector<std::string> left{taken.filename().string()};
      if (saved) left.push_back(next);
      EXPECT_EQ(namesIn(folder), left);
    } else {
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
    }
    if (saved) {
      ASSERT_TRUE(runUntil([&] { return !messages.empty(); })) << "nothing was said";
      EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(textOf("PVTO_NOTICE_RENAMED"),
                                                                     {taken.filename().string(), next})});
    }
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{saved ? 0 : 2});
    EXPECT_FALSE(anyTemporaryFileLeft());
    TearDown();
    SetUp();
  }
}

TEST_F(TransferTest, AFailedWriteOfTheLastBlockFailsTheImage) {
  for (std::int64_t format : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    messages.clear();
    launched();
    const fs::path folder = testenv::freshFolder("last-block");
    log->images = {image(500, 400, 24), image(500, 400, 24)};
    log->transferAnswer = [&](TW_IMAGEMEMXFER* xfer, const std::function<std::int32_t()>& deliver) {
      const std::int32_t code = deliver();
      // The last block says it starts a row late: the driver refuses it.
      if (code == TWRC_XFERDONE) xfer->YOffset += 1;
      return code;
    };
    postSaveInfo(folder.string(), format);
    answerNextMessage();
    ASSERT_TRUE(runTransfer());
    EXPECT_EQ(messages, std::vector<std::string>{text("IDS_ERROR_08", "Message")});
    EXPECT_TRUE(namesIn(folder).empty());
    EXPECT_FALSE(anyTemporaryFileLeft());
    EXPECT_EQ(log->pendingModes, std::vector<std::int32_t>{1});
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
    EXPECT_EQ(delegate->saveModule().GetTotalImgCount(), 0u) << "never counted as saved";
    TearDown();
    SetUp();
  }
}

// A temporary folder the save pipeline cannot write to (a read-only disk, a full one): the message
// names the folder and the system's reason instead of only "could not be saved" (and the picture
// lost, when one was begun), nothing is written and the data source hears 2.
TEST_F(TransferTest, AnUnusableTemporaryFolderIsNamedWithItsReason) {
  struct Case {
    const char* what;
    unsigned long flags;
    const char* options;
    bool fill;
    int reason;
    const char* lost;  // the picture named, when the run began one
  };
  // "fills during the write": room for the program's folder and a little, not for the image's
  // working files, so the disk fills in the middle of their write.
  // The picture the scan's page was to become is named, even when the run's look refused it.
  const Case cases[] = {{"read-only", MS_RDONLY, "size=1m", false, EROFS, "IMG_20170325_0001.jpg"},
                        {"full", 0, "size=8k", true, ENOSPC, "IMG_20170325_0001.jpg"},
                        {"fills during the write", 0, "size=256k", false, ENOSPC, "IMG_20170325_0001.jpg"}};
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    const fs::path temp = testenv::freshFolder(std::string("unusable-temp-") + c.what);
    if (::mount("tmpfs", temp.c_str(), "tmpfs", 0, c.options) != 0) {
      GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    }
    // Room for the program's own folder, none for a file's first block.
    if (c.fill) std::ofstream(temp / "filler") << std::string(8 * 1024, 'x');
    if (c.flags & MS_RDONLY) {
      ASSERT_EQ(::mount(nullptr, temp.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }
    ::setenv("TMPDIR", temp.c_str(), 1);
    // The folder the run reads TMPDIR for: another is named through TMPDIR.
    const std::string advice = fnd::RunTempFolder::adviceText(c.reason, temp.string());
    fnd::RunTempFolder::remove();
    fnd::RunTempFolder::path();  // the program's own folder, made there where it can be
    launched();
    const fs::path folder = testenv::freshFolder(std::string("unusable-temp-save-") + c.what);
    log->images = {c.options == std::string("size=256k") ? image(1200, 900, 24) : image(64, 48, 24)};
    postSaveInfo(folder.string(), 0);
    answerNextMessage();
    const bool ended = runTransfer();
    fnd::RunTempFolder::remove();
    ::setenv("TMPDIR", kept.c_str(), 1);
    ::umount2(temp.c_str(), MNT_DETACH);
    ASSERT_TRUE(ended);
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    // The temporary folder the user gave, whether or not a folder of the program's own could be
    // made in it.
    const std::string named = temp.string();
    // With advice that fits the cause, and nothing the window does not offer.
    if (c.lost) {
      EXPECT_EQ(messages[0], fnd::formatString(text("PVTO_ERROR_TEMP_LOST_HERE", "PictavoTrivo"),
                                               {c.lost, named, std::string(std::strerror(c.reason)), advice}));
    } else {
      EXPECT_EQ(messages[0], fnd::formatString(text("PVTO_ERROR_TEMP", "PictavoTrivo"),
                                               {named, std::string(std::strerror(c.reason)), advice}));
    }
    EXPECT_EQ(messages[0].find("Preferences"), std::string::npos);
    EXPECT_NE(messages[0].find(named), std::string::npos);
    EXPECT_TRUE(namesIn(folder).empty());
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
    TearDown();
    SetUp();
  }
}

// A profile named by the save settings that is a FIFO (a plain open would wait for a writer for
// good) or a folder: every format saves its file without waiting, and nothing that came through
// the FIFO is in it.
TEST_F(TransferTest, AProfileThatIsAFifoOrAFolderNeverHoldsTheSave) {
  const fs::path profiles = testenv::freshFolder("profile-not-a-file");
  // The FIFO's profile is marked by its description (plain text in a version 2 profile), so that
  // it can be looked for in the saved file.
  const std::string mark = "Came through a FIFO";
  std::string bytes;
  {
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(h, 2.1);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", mark.c_str());
    cmsWriteTag(h, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(h, nullptr, &size);
    bytes.resize(size);
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
  }
  ASSERT_NE(bytes.find(mark), std::string::npos);
  fs::create_directories(profiles / "folder.icc");
  for (const bool fifo : {true, false}) {
    for (std::int64_t format : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << (fifo ? "FIFO" : "folder") << ", format " << format);
      std::optional<testenv::WaitingFifo> waiting;
      std::string path = (profiles / "folder.icc").string();
      if (fifo) {
        waiting.emplace(profiles / "fifo.icc", bytes);
        ASSERT_TRUE(waiting->made());
        path = waiting->path().string();
      }
      launched();
      const fs::path folder = testenv::freshFolder("profile-not-a-file-save");
      log->images = {image(120, 80, 24)};
      postSaveInfo(folder.string(), format, fnd::Dictionary{{"ColorSetting", 1}, {"OutputPf_FilePath", path}});
      ASSERT_TRUE(runTransfer());
      if (waiting) {
        EXPECT_FALSE(waiting->readerWaited()) << "the save waited on the FIFO";
      }
      waiting.reset();
      const std::vector<std::string> names = namesIn(folder);
      ASSERT_EQ(names.size(), 1u);
      EXPECT_TRUE(readSavedImage(folder / names[0]).ok);
      EXPECT_EQ(testenv::readFile(folder / names[0]).find(mark), std::string::npos);
      TearDown();
      SetUp();
    }
  }
}

TEST_F(TransferTest, AFileSizeLimitReachedAtTheEndFailsTheImage) {
  launched();
  const fs::path folder = testenv::freshFolder("size-limit");
  log->images = {image(1000, 700, 24)};
  postSaveInfo(folder.string(), 1);
  answerNextMessage();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  // The pixels alone are 2,100,000 bytes: the file cannot be completed.
  rlimit limited = old;
  limited.rlim_cur = 2'090'000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool ended = runTransfer();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(ended);
  // Named, with the folder, the cause and the advice for a cause that is neither room nor rights:
  // never a bare failure.
  EXPECT_EQ(messages, std::vector<std::string>{fnd::formatString(
                          text("PVTO_ERROR_SAVE_LOST", "PictavoTrivo"),
                          {"IMG_20170325_0001.tif", folder.string(), std::string(std::strerror(EFBIG)),
                           text("PVTO_SAVE_ADVICE_OTHER", "PictavoTrivo")})});
  EXPECT_TRUE(namesIn(folder).empty());
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
}

// A save folder on a full disk: a small file system of its own (mounted where the machine allows
// it), its free space reported as plenty so that the writes themselves meet the full disk. Each
// format shows the message naming the folder and the system's reason, and nothing half-written
// stays under a final name or in the temporary folder; an earlier file there stays whole.
TEST_F(TransferTest, AFullDiskShowsTheMessageAndLeavesNoHalfFile) {
  const fs::path folder = testenv::freshFolder("full-disk");
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  struct Unmount {
    fs::path folder;
    ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
  } unmount{folder};
  std::ofstream(folder / "IMG_20170325_0001.jpg") << std::string(1000, 'k');
  for (std::int64_t format : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    launched();
    messages.clear();
    Zorvik_AppDelegate::setFreeSpaceSource(
        [](const std::string&) { return std::optional<std::uint64_t>(std::uint64_t{1} << 40); });
    // 4,320,000 bytes of pixels that hardly compress: no format fits in 256 KiB (a JPEG of them takes about 540 KiB).
    log->images = {image(1200, 1200, 24)};
    log->transferAnswer = [&](TW_IMAGEMEMXFER* xfer, const std::function<std::int32_t()>& deliver) {
      const std::int32_t code = deliver();
      auto* bytes = static_cast<std::uint8_t*>(xfer->Memory.TheMem);
      std::uint32_t noise = 12345 + xfer->YOffset;
      for (std::uint32_t i = 0; i < xfer->BytesWritten; ++i) bytes[i] = std::uint8_t((noise = noise * 1103515245 + 12345) >> 16);
      return code;
    };
    postSaveInfo(folder.string(), format);
    answerNextMessage();
    ASSERT_TRUE(runTransfer());
    // A JPEG is written by its final pass, whose failure shows in the notice first.
    if (format == 0) {
      EXPECT_EQ(delegate->searchingNotice().lastShownKey(), "IDS_ERROR_01");
    }
    // Naming the picture lost; a JPEG's bytes, whole in the working folder, kept in sight and said
    // where they are instead.
    const std::string lost = format == 0 ? "IMG_20170325_0002.jpg" : "IMG_20170325_0002.tif";
    const std::vector<fs::path> keptAside = picturesKeptAside();
    ASSERT_EQ(keptAside.size(), format == 0 ? 1u : 0u);
    EXPECT_EQ(messages,
              std::vector<std::string>{format == 0 ? fnd::formatString(text("PVTO_NOTICE_REFUSED_KEPT", "PictavoTrivo"),
                                                                       {lost, folder.string(), std::string(std::strerror(ENOSPC)),
                                                                        keptAside[0].string()})
                                                   : fnd::formatString(text("PVTO_ERROR_SAVE_LOST", "PictavoTrivo"),
                                                                       {lost, folder.string(), std::string(std::strerror(ENOSPC)),
                                                                         text("PVTO_SAVE_ADVICE_FULL", "PictavoTrivo")})});
    for (const fs::path& kept : keptAside) fs::remove(kept);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"IMG_20170325_0001.jpg"}) << "no half file";
    EXPECT_EQ(fs::file_size(folder / "IMG_20170325_0001.jpg"), 1000u);
    EXPECT_FALSE(anyTemporaryFileLeft());
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
    TearDown();
    SetUp();
  }
}

// A save folder with less free space than the raw images take, but room for their JPEGs: every
// frame is saved and nothing says the folder is full. What the folder has is its own (a small
// file system), as the program finds it.
TEST_F(TransferTest, JpegsThatFitANearlyFullFolderAreSavedWithoutAWord) {
  const fs::path folder = testenv::freshFolder("nearly-full");
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  struct Unmount {
    fs::path folder;
    ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
  } unmount{folder};
  launched();
  // Each 1200 x 1200 raw image takes 4,320,000 bytes, twice the folder's room; its JPEG far less.
  log->images = std::vector<DT_IMAGEINFO>(6, image(1200, 1200, 24));
  postSaveInfo(folder.string(), 0);
  answerNextMessage();  // none is expected: one would be written down
  ASSERT_TRUE(runTransfer());
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0});
  const std::vector<std::string> names = namesIn(folder);
  ASSERT_EQ(names.size(), 6u);
  for (const std::string& name : names) EXPECT_TRUE(readSavedImage(folder / name).ok) << name;
}

// A run killed between a picture's write and its rename left the whole picture under its hidden
// temporary name: the next save into that folder removes it. Those a writer still holds (this
// process's, another program's saving there now, in whatever process it runs) stay, as do other
// programs' files of a like shape, whatever process number they carry, and everything else.
TEST_F(TransferTest, TheNextSaveRemovesTheTemporaryFilesOfEndedRuns) {
  const fs::path folder = testenv::freshFolder("leftover-parts");
  // A process that really ran and was killed.
  pid_t killed = -1;
  char sleeper[] = "/bin/sleep", sixty[] = "60";
  char* argv[] = {sleeper, sixty, nullptr};
  ASSERT_EQ(::posix_spawn(&killed, sleeper, nullptr, nullptr, argv, environ), 0);
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  const std::string target = (folder / "IMG_20170101_0001.jpg").string();
  auto part = [&](const std::string& serial) {
    return fs::path(imageio::temporarySiblingName(target, serial)).filename().string();
  };
  const std::string ended = part("0-1a2b3c4d"), endedTiff = part("w3");
  for (const std::string& name : {ended, endedTiff}) std::ofstream(folder / name) << "a whole picture";
  // This process's own file, being written.
  int ownLock = -1;
  const int own = imageio::createPartialFile((folder / part("7-00000000")).string(), O_WRONLY, &ownLock);
  ASSERT_GE(own, 0);
  // Another program's, being written: a process of its own holds it.
  const std::string live = part("1-00000000");
  std::ofstream(folder / live) << "half a picture";
  pid_t writer = -1;
  std::string flockTool = "/usr/bin/flock", livePath = (folder / live).string(), sleep = "/bin/sleep", minute = "60";
  char* writerArgv[] = {flockTool.data(), livePath.data(), sleep.data(), minute.data(), nullptr};
  ASSERT_EQ(::posix_spawn(&writer, flockTool.c_str(), nullptr, nullptr, writerArgv, environ), 0);
  bool holding = false;
  for (int round = 0; round < 500 && !holding; ++round) {
    const int probe = ::open(livePath.c_str(), O_RDONLY | O_CLOEXEC);
    holding = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    ::close(probe);
    if (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(holding) << "the other writer never held its file";
  // Not ours: another program's file numbered after a process that is gone.
  const std::string othersShape = ".IMG_20170101_0001.jpg." + std::to_string(killed) + ".0-1a2b3c4d.part";
  std::ofstream(folder / othersShape) << "theirs";
  std::ofstream(folder / ".hidden.part") << "not ours";
  launched();
  log->images = {image(64, 48, 24)};
  postSaveInfo(folder.string(), 0);
  ASSERT_TRUE(runTransfer());
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ::close(own);
  imageio::releasePartialFile(ownLock);
  std::vector<std::string> kept{".hidden.part", othersShape, part("7-00000000"), live, "IMG_20170325_0001.jpg"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(namesIn(folder), kept);
}

TEST_F(TransferTest, UnusableImagesAndMissingSettingsEndTheRunInOrder) {
  struct Case {
    const char* what;
    DT_IMAGEINFO info;
    bool settings;
  };
  const std::vector<Case> cases = {
      {"12 bits per pixel", DT_IMAGEINFO{300, 300, 100, 100, 1, 12}, true},
      {"zero width", DT_IMAGEINFO{300, 300, 0, 100, 3, 24}, true},
      {"zero resolution", DT_IMAGEINFO{0, 300, 100, 100, 3, 24}, true},
      {"no save settings", DT_IMAGEINFO{300, 300, 100, 100, 3, 24}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launched();
    messages.clear();

    const fs::path folder = testenv::freshFolder("unusable");
    log->images = {c.info, c.info};
    if (c.settings) postSaveInfo(folder.string(), 1);
    answerNextMessage();
    ASSERT_TRUE(runTransfer());
    EXPECT_EQ(messages, std::vector<std::string>{text("IDS_ERROR_08", "Message")});
    EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "dtScannerImageMemoryTransfer"), 0);
    EXPECT_EQ(log->pendingModes, std::vector<std::int32_t>{1});
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
    EXPECT_TRUE(namesIn(folder).empty());
    EXPECT_FALSE(delegate->isScanning());
    TearDown();
    SetUp();
  }
}

// A save that fails while the image file module cannot be loaded: the message names the module
// and why, in place of the bare "could not be saved" (which stays for any other cause).
TEST_F(TransferTest, AFailedSaveNamesAMissingImageFileModule) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "module missing" : "module there");
    launched();
    messages.clear();
    if (missing) {
      Zorvik_AppDelegate::setCodecCheck([](std::string* why) {
        *why = "no image codecs: libimageiocodecs.so: cannot open shared object file";
        return false;
      });
    }
    const fs::path folder = testenv::freshFolder("codecs");
    log->images = {DT_IMAGEINFO{300, 300, 100, 100, 1, 12}};
    postSaveInfo(folder.string(), 1);
    answerNextMessage();
    ASSERT_TRUE(runTransfer());
    ASSERT_EQ(messages.size(), 1u);
    if (missing) {
      EXPECT_NE(messages[0].find("“libimageiocodecs.so”"), std::string::npos) << messages[0];
      EXPECT_NE(messages[0].find("cannot open shared object file"), std::string::npos) << messages[0];
    } else {
      EXPECT_EQ(messages[0], text("IDS_ERROR_08", "Message"));
    }
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
    EXPECT_TRUE(namesIn(folder).empty());
    TearDown();
    SetUp();
  }
}

TEST_F(TransferTest, NoFreeNumberShowsError10CancelsAndCloses) {
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder("no-number");
  std::ofstream(folder / "scan_20170325_10000.tif") << "x";
  log->images = {image(100, 100, 24)};
  postSaveInfo(folder.string(), 0, fnd::Dictionary{{"SaveFileName", "scan"}});
  ASSERT_TRUE(d.fileIndexOver());
  answerNextMessage();
  ASSERT_TRUE(runTransfer());
  ASSERT_EQ(messages.size(), 1u);
  std::string expected = text("PVTO_ERROR_10", "PictavoTrivo");
  ASSERT_NE(expected.find("%s"), std::string::npos);
  expected.replace(expected.find("%s"), 2, "scan");
  EXPECT_EQ(messages[0], expected);
  EXPECT_EQ(log->pendingModes, std::vector<std::int32_t>{1});
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
  ASSERT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }));
  EXPECT_EQ(log->calls.back(), "dtScannerCloseDevice");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"scan_20170325_10000.tif"});
}

TEST_F(TransferTest, QuitAndCloseDuringAJpegsFinalPassWaitForTheWholeFile) {
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder("quit-jpeg");
  // A slow conversion: the final pass is still running when the user quits.
  d.saveModule().SetFilePasses(
      [](ImageToImageXform& w, const ISM_XFORM_INFO* x, const ISM_IMAGE_INFO* i, const ISM_OPTION_INFO* o) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return SaveModuleCore::RunConversionPass(w, x, i, o);
      },
      &SaveModuleCore::RunExifJpegPass);
  log->images = {image(800, 600, 24)};
  postSaveInfo(folder.string(), 0);
  bool asked = false;
  auto quitter = fnd::Timer::scheduled(
      0.02, true,
      [&](fnd::Timer&) {
        if (asked || log->pendingModes.empty()) return;
        asked = true;
        d.terminatePVTO();
        kit::Application::shared().terminate();
        fnd::NotificationCenter::defaultCenter().post(Zorvik_AppDelegate::kCloseRequestNotification, sender());
      },
      fnd::kCommonModes);
  fnd::NotificationCenter::defaultCenter().post(Zorvik_AppDelegate::kXferReadyNotification, sender());
  ASSERT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }));
  quitter->invalidate();
  d.saveModule().SetFilePasses(&SaveModuleCore::RunConversionPass, &SaveModuleCore::RunExifJpegPass);
  EXPECT_TRUE(asked);
  // Saved, told, and only then closed.
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0});
  const std::vector<std::string> tail(log->calls.end() - 3, log->calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"dtScannerNotifyDidFinishSaving", "dtScannerCloseUserInterface",
                                            "dtScannerCloseDevice"}));
  const SavedImage saved = readSavedImage(folder / "IMG_20170325_0001.jpg");
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.height, 600u);
  EXPECT_EQ(d.saveModule().GetRunningWorkerCount(), 0u);
  EXPECT_FALSE(anyTemporaryFileLeft());
}


TEST_F(TransferTest, ARequestDeferredBehindARunKeepsNoCallsThatRan) {
  Zorvik_AppDelegate& d = launched();
  const fs::path folder = testenv::freshFolder("deferred-request");
  // A slow conversion keeps the run going while a second request waits behind it, asking again
  // ten times a second.
  d.saveModule().SetFilePasses(
      [](ImageToImageXform& w, const ISM_XFORM_INFO* x, const ISM_IMAGE_INFO* i, const ISM_OPTION_INFO* o) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return SaveModuleCore::RunConversionPass(w, x, i, o);
      },
      &SaveModuleCore::RunExifJpegPass);
  log->images = {image(64, 48, 24)};
  postSaveInfo(folder.string(), 0);
  bool again = false;
  std::size_t most = 0;
  auto watcher = fnd::Timer::scheduled(
      0.02, true,
      [&](fnd::Timer&) {
        most = std::max(most, d.pendingCallCount());
        if (again || log->pendingModes.empty()) return;
        again = true;
        fnd::NotificationCenter::defaultCenter().post(Zorvik_AppDelegate::kXferReadyNotification, sender());
      },
      fnd::kCommonModes);
  fnd::NotificationCenter::defaultCenter().post(Zorvik_AppDelegate::kXferReadyNotification, sender());
  ASSERT_TRUE(runUntil([&] { return !log->finishStatuses.empty(); }));
  watcher->invalidate();
  d.saveModule().SetFilePasses(&SaveModuleCore::RunConversionPass, &SaveModuleCore::RunExifJpegPass);
  EXPECT_TRUE(again);
  EXPECT_TRUE(fs::exists(folder / "IMG_20170325_0001.jpg"));
  // One waiting call at a time, not one per turn of the wait.
  EXPECT_LE(most, 3u);
}

}  // namespace
}  // namespace launchertest
