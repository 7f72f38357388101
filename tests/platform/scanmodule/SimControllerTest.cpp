#include "scanmodule/ScanController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "ReportLog.h"
#include "SimControllerTestSupport.h"
#include "TestEnvironment.h"
#include "capture/ScannerDevice.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/HandOver.h"
#include "scanmodule/PageFile.h"
#include "foundation/PrivateFolder.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/PageMemory.h"
#include "scanmodule/ScanReports.h"

using simtest::ErrorWatch;
using simtest::readRows;
using simtest::request;
using simtest::Rows;
using simtest::settingsFor;
using simtest::SimControllerTest;
using velmor::ScanController;
namespace report = velmor::report;

namespace {

Rows expectedRows(const velmor::RenderSpec& s) {
  const velmor::Scene scene = velmor::Scene::platen(8.5, 11.7);
  velmor::ImageRenderer r(scene, s);
  Rows out(static_cast<std::size_t>(r.rows()), std::vector<std::uint8_t>(r.rowBytes()));
  for (int i = 0; i < r.rows(); ++i) r.renderRow(i, out[static_cast<std::size_t>(i)].data());
  return out;
}

Rows splitRows(const std::uint8_t* data, std::size_t size, std::size_t rowBytes) {
  Rows out;
  for (std::size_t off = 0; off + rowBytes <= size; off += rowBytes) out.emplace_back(data + off, data + off + rowBytes);
  return out;
}

velmor::RenderSpec area(int res, int x, int y, int w, int h, velmor::ColourMode mode, int bits) {
  velmor::RenderSpec s;
  s.resolution = res, s.x = x, s.y = y, s.width = w, s.height = h, s.mode = mode, s.bitsPerSample = bits;
  return s;
}

}  // namespace

TEST_F(SimControllerTest, LineScanDeliversRowsInOrderFromTheModuleThread) {
  ScanController c;
  ReportLog log(&c);
  c.initScanM();
  ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
  c.smSetMaxPercentage(80, 99);
  c.smSetTransferMode(3);
  ASSERT_NE(nullptr, c.smGetDeviceInformation());

  // Two inches square at 300 dpi, from one inch in.
  c.smStartScanEvent(request(temp, 2, 8, 300, 300, 300, 600, 600));
  ASSERT_TRUE(log.waitFor(report::kImageInfo));
  const auto info = log.last(report::kImageInfo).info;
  EXPECT_EQ(info.intValue("SAMPLES"), 3);
  EXPECT_EQ(info.intValue("PIXELS"), 8);
  EXPECT_EQ(info.intValue("WIDTH"), 600);
  EXPECT_EQ(info.intValue("HEIGHT"), 600);
  EXPECT_EQ(info.intValue("RESOLUTION"), 300);
  EXPECT_EQ(info.intValue("NoCloseUI"), 1);
  // Its own private folder inside the one the request named.
  EXPECT_EQ(fnd::RunTempFolder::givenFor(info.string("TemporaryPath")), temp);
  EXPECT_TRUE(fnd::PrivateFolder::isPrivate(info.string("TemporaryPath")));

  c.smStartScan();
  const Rows rows = readRows(c, 600, 1800);
  ASSERT_EQ(rows.size(), 600u);
  EXPECT_TRUE(rows == expectedRows(area(300, 300, 300, 600, 600, velmor::ColourMode::Colour, 8)));
  ASSERT_TRUE(log.waitFor(report::kPageEnd));
  EXPECT_EQ(c.smContinousScan2(0), 0);
  c.smEndScan();
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
  ASSERT_TRUE(log.waitFor(report::kCloseProgressWindow));

  EXPECT_EQ(log.scanReports(), (std::vector<std::string>{report::kDocumentStart, report::kImageInfo,
                                                         report::kPageStartObject, report::kPageEnd,
                                                         report::kDocumentEnd}));
  for (const auto& e : log.entries()) EXPECT_NE(e.thread, std::this_thread::get_id()) << e.name;
  EXPECT_GE(log.count(report::kSetPercentage), 1);
}

TEST_F(SimControllerTest, FileAndMemoryPagesCarryTheSameBytesAsLines) {
  const auto expected = expectedRows(area(200, 100, 900, 240, 130, velmor::ColourMode::Grey, 16));
  for (const char* delivery : {"File", "Memory"}) {
    SCOPED_TRACE(delivery);
    Rows got;
    std::string filePath;
    ScanController c;
    ReportLog log(&c);
    log.setHook([&](const fnd::Notification& n) {
      if (n.name != report::kPageStartObject || !n.info()) return;
      const fnd::Dictionary& d = *n.info();
      if (auto file = d.get("object").toObject<velmor::HandOver<velmor::PageFile>>()) {
        std::unique_ptr<velmor::PageFile> page = file->take();
        filePath = d.string("File");
        EXPECT_EQ(page->path(), filePath);
        std::ifstream in(filePath, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        got = splitRows(bytes.data(), bytes.size(), 480);
        // page goes here: the file is deleted with its owner.
      } else if (auto mem = d.get("object").toObject<velmor::HandOver<velmor::PageMemory>>()) {
        std::unique_ptr<velmor::PageMemory> page = mem->take();
        got = splitRows(page->data(), page->size(), 480);
        EXPECT_EQ(nullptr, mem->take());  // only once
      }
    });
    ASSERT_EQ(0, c.smInitSetting(settingsFor({{"PageDelivery", delivery}})));
    c.smStartScanEvent(request(temp, 1, 16, 200, 100, 900, 240, 130));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    c.smStartScan();
    ASSERT_TRUE(log.waitFor(report::kPageEnd));
    EXPECT_EQ(c.smContinousScan2(0), 0);
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
    EXPECT_TRUE(got == expected);
    if (std::string(delivery) == "File") {
      EXPECT_FALSE(filePath.empty());
      EXPECT_FALSE(std::filesystem::exists(filePath));
    }
    EXPECT_EQ(nullptr, c.smReadScan());  // nothing comes line by line in page modes
  }
}

// A page in memory is written into the block of the page before it once the data source has
// freed that one (fresh memory is slow to touch the first time); a block still held is never
// written into, and the rows are the renderer's either way.
TEST_F(SimControllerTest, MemoryPagesReuseTheBlockOfAFreedPage) {
  const auto small = expectedRows(area(100, 0, 0, 120, 60, velmor::ColourMode::Colour, 8));
  const auto large = expectedRows(area(100, 0, 0, 240, 120, velmor::ColourMode::Colour, 8));
  ScanController c;
  ReportLog log(&c);
  // Pages the data source took, in order (taken on the module's thread inside the post).
  std::mutex heldMutex;
  std::vector<std::unique_ptr<velmor::PageMemory>> held;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name != report::kPageStartObject || !n.info()) return;
    if (auto mem = n.info()->get("object").toObject<velmor::HandOver<velmor::PageMemory>>()) {
      std::lock_guard lock(heldMutex);
      held.push_back(mem->take());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(settingsFor({{"PageDelivery", "Memory"}})));
  int scans = 0;
  auto scan = [&](int width, int height) {
    ++scans;
    c.smStartScanEvent(request(temp, 2, 8, 100, 0, 0, width, height));
    if (!log.waitFor(report::kImageInfo, scans)) return false;
    c.smStartScan();
    if (!log.waitFor(report::kPageEnd, scans)) return false;
    c.smContinousScan2(0);
    if (!log.waitFor(report::kDocumentEnd, scans)) return false;
    std::lock_guard lock(heldMutex);
    return held.size() == std::size_t(scans) && held.back() && held.back()->data();
  };
  struct Step {
    int width, height;
    bool freeBefore;   // the data source frees the page before it first
    int sameBlockAs;   // index of the page whose block this one reuses, or -1
    const Rows* rows;
  };
  // A large page, then a small one while the large is held (fresh), then the small into the
  // freed large block, then a large one into that block again once the small is freed.
  const Step steps[] = {{240, 120, false, -1, &large}, {120, 60, false, -1, &small}, {120, 60, true, 0, &small},
                        {240, 120, true, 0, &large}};
  std::vector<const std::uint8_t*> blocks;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& k = steps[i];
    if (k.freeBefore) {
      // Frees every page held so far: the largest block is kept.
      std::lock_guard lock(heldMutex);
      for (auto& page : held) page.reset();
    }
    ASSERT_TRUE(scan(k.width, k.height));
    std::lock_guard lock(heldMutex);
    const velmor::PageMemory& page = *held.back();
    blocks.push_back(page.data());
    EXPECT_TRUE(splitRows(page.data(), page.size(), std::size_t(k.width) * 3) == *k.rows);
    if (k.sameBlockAs >= 0) {
      EXPECT_EQ(page.data(), blocks[std::size_t(k.sameBlockAs)]);
    } else {
      for (std::size_t j = 0; j < i; ++j) {
        if (held[j]) {
          EXPECT_NE(page.data(), held[j]->data());
        }
      }
    }
  }
}

TEST_F(SimControllerTest, PageFileNobodyTookIsRemovedWithThePost) {
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({{"PageDelivery", "File"}})));
  c.smStartScanEvent(request(temp, 2, 8, 100, 0, 0, 50, 50));
  ASSERT_TRUE(log.waitFor(report::kImageInfo));
  c.smStartScan();
  ASSERT_TRUE(log.waitFor(report::kPageEnd));
  const std::string path = log.last(report::kPageStartObject).info.string("File");
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  c.smContinousScan2(0);
}

TEST_F(SimControllerTest, OneBitAndSixteenBitPagesHaveTheirRowBytes) {
  struct Case {
    int colorMode, bitDepth, width;
    std::size_t rowBytes;
    int samples, pixels;
  };
  for (const Case& k : {Case{0, 1, 2550, 319, 1, 1}, Case{2, 16, 1000, 6000, 3, 16}, Case{1, 16, 1000, 2000, 1, 16}}) {
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
    c.smStartScanEvent(request(temp, k.colorMode, k.bitDepth, 300, 0, 0, k.width, 8));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    const auto info = log.last(report::kImageInfo).info;
    EXPECT_EQ(info.intValue("SAMPLES"), k.samples);
    EXPECT_EQ(info.intValue("PIXELS"), k.pixels);
    c.smStartScan();
    const Rows rows = readRows(c, 8, k.rowBytes);
    ASSERT_EQ(rows.size(), 8u);
    const auto mode = static_cast<velmor::ColourMode>(k.colorMode);
    EXPECT_TRUE(rows == expectedRows(area(300, 0, 0, k.width, 8, mode, k.bitDepth))) << k.width;
    ASSERT_TRUE(log.waitFor(report::kPageEnd));
    c.smContinousScan2(0);
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  }
}

namespace {

// Runs a feeder document as the data source does; the pending counts it was answered.
std::vector<int> runFeeder(ScanController& c, ReportLog& log, const std::string& temp, int maxPages) {
  std::vector<int> counts;
  c.smStartScanEvent(request(temp, 1, 8, 50, 0, 0, 40, 30, 1));
  for (int page = 1; page <= maxPages; ++page) {
    if (!log.waitFor(report::kImageInfo, page)) break;
    c.smStartScan();
    if (readRows(c, 30, 40).size() != 30u) break;
    if (!log.waitFor(report::kPageEnd, page)) break;
    const int count = c.smContinousScan2(1);
    counts.push_back(count);
    c.smEndScan();
    if (count == 0 || count == report::kPendingError) break;
  }
  return counts;
}

}  // namespace

TEST_F(SimControllerTest, FeederScansEveryPageThenReportsNoneLeft) {
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({}, {{"FeederPages", 3}})));
  EXPECT_NE(0, c.smCheckADFPaperStatus(0));
  EXPECT_EQ(runFeeder(c, log, temp, 5), (std::vector<int>{2, 1, 0}));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.count(report::kImageInfo), 3);
  EXPECT_EQ(log.count(report::kPageEnd), 3);
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
  EXPECT_EQ(log.count(report::kErrorInformation), 0);
}

TEST_F(SimControllerTest, JamAtPageTwoReportsTheErrorAndEndsWithAnError) {
  // What the hook writes outlives the log and the controller.
  ErrorWatch watch;
  ScanController c;
  ReportLog log(&c);
  watch.attach(log);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({{"JamAtPage", 2}}, {{"FeederPages", 3}})));
  EXPECT_EQ(runFeeder(c, log, temp, 5), (std::vector<int>{report::kPendingError}));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
  std::lock_guard lock(watch.m);
  const auto& error = watch.error;
  const auto& order = watch.order;
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, velmor::errors::kPaperJam);
  EXPECT_EQ(error->n2, 2);
  // The forecast comes just before the error itself.
  auto it = std::find(order.begin(), order.end(), report::kErrorInformation);
  ASSERT_NE(it, order.begin());
  EXPECT_EQ(*(it - 1), report::kErrorWillBeNotified);
  EXPECT_EQ(log.count(report::kImageInfo), 1);
}

TEST_F(SimControllerTest, FaultsAtTheStartEndTheDocumentWithTheirError) {
  struct Case {
    const char* key;
    int source;
    int error;
  };
  for (const Case& k : {Case{"CoverOpen", 0, velmor::errors::kCoverOpen}, Case{"NoPaper", 1, velmor::errors::kPaperOut},
                        Case{"JamAtPage", 1, velmor::errors::kPaperJam}}) {
    SCOPED_TRACE(k.key);
    std::atomic<int> error{0};
    ScanController c;
    ReportLog log(&c);
    log.setHook([&](const fnd::Notification& n) {
      if (n.name == report::kErrorInformation) error = n.info()->get("object").toObject<velmor::ErrorInformation>()->error;
    });
    fnd::Dictionary behaviour;
    behaviour.set(k.key, std::string(k.key) == "JamAtPage" ? fnd::Value(1) : fnd::Value(true));
    ASSERT_EQ(0, c.smInitSetting(settingsFor(behaviour, {{"FeederPages", 2}})));
    c.smStartScanEvent(request(temp, 2, 8, 100, 0, 0, 20, 20, k.source));
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
    EXPECT_EQ(error.load(), k.error);
    EXPECT_EQ(log.count(report::kImageInfo), 0);
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
    EXPECT_EQ(c.smContinousScan2(k.source), report::kPendingError);
    if (std::string(k.key) == "NoPaper") {
      EXPECT_EQ(0, c.smCheckADFPaperStatus(0));
    }
  }
}

// A reader that waits for each row instead of asking again gets the same rows; the wait says
// false, at once, once the scan is cancelled, and false when the page is over.
TEST_F(SimControllerTest, WaitingForRowsGivesEveryRowAndEndsOnCancelAndPageEnd) {
  {
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
    c.smStartScanEvent(request(temp, 2, 8, 300, 0, 0, 300, 200));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    c.smStartScan();
    const Rows expected = expectedRows(area(300, 0, 0, 300, 200, velmor::ColourMode::Colour, 8));
    Rows got;
    int waits = 0;
    while (got.size() < expected.size() && ++waits < 100000) {
      if (const std::uint8_t* p = c.smReadScan()) {
        got.emplace_back(p, p + expected.front().size());
      } else {
        c.smWaitScan(1.0);
      }
    }
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(log.waitFor(report::kPageEnd));
    EXPECT_FALSE(c.smWaitScan(30.0)) << "no row after the page";
  }
  {
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
    c.smStartScanEvent(request(temp, 2, 8, 300, 0, 0, 300, 2000));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    c.smStartScan();
    ASSERT_EQ(readRows(c, 10, 900).size(), 10u);
    c.smCancelScan();
    EXPECT_FALSE(c.smWaitScan(30.0));
  }
}

TEST_F(SimControllerTest, CancelAtLineHundredStopsThePageWithinAFewLines) {
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
  c.smStartScanEvent(request(temp, 2, 8, 300, 0, 0, 300, 2000));
  ASSERT_TRUE(log.waitFor(report::kImageInfo));
  c.smStartScan();
  ASSERT_EQ(readRows(c, 100, 900).size(), 100u);
  c.smCancelScan();
  EXPECT_EQ(nullptr, c.smReadScan());
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_LE(c.rowsProduced(), 100 + static_cast<int>(ScanController::kQueueDepth) + 1);
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusCancelled);
  EXPECT_EQ(log.count(report::kPageEnd), 0);
  EXPECT_EQ(c.smContinousScan2(0), 0);
  EXPECT_TRUE(log.waitFor(report::kCloseProgressWindow));
}

TEST_F(SimControllerTest, ConnectionLostAtLineStopsTheRowsAndReportsTheError) {
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({{"ConnectionLostAtLine", 40}})));
  c.smStartScanEvent(request(temp, 1, 8, 300, 0, 0, 100, 200));
  ASSERT_TRUE(log.waitFor(report::kImageInfo));
  c.smStartScan();
  // The rows before the loss still arrive; then no more.
  EXPECT_EQ(readRows(c, 200, 100, 1.0).size(), 40u);
  ASSERT_TRUE(log.waitFor(report::kErrorInformation));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
  EXPECT_EQ(c.smContinousScan2(0), report::kPendingError);
}

TEST_F(SimControllerTest, RefusedInitialSettingAnswersNonZeroAndReportsWhy) {
  ScanController c;
  ReportLog log(&c);
  EXPECT_NE(0, c.smInitSetting(settingsFor({{"RefuseInitialSetting", true}})));
  EXPECT_NE(nullptr, c.smGetDeviceInformation());
  ASSERT_TRUE(log.waitFor(report::kErrorInformation));
  EXPECT_EQ(log.scanReports(),
            (std::vector<std::string>{report::kErrorWillBeNotified, report::kErrorInformation}));
}

TEST_F(SimControllerTest, DeviceInformationDescribesTheUnits) {
  ScanController c;
  EXPECT_EQ(nullptr, c.smGetDeviceInformation());
  ASSERT_EQ(0, c.smInitSetting(settingsFor({}, {{"FeederPages", 2}, {"FilmFrames", 4}, {"OpticalResolution", 1200}})));
  const auto caps = c.smGetDeviceInformation();
  ASSERT_NE(nullptr, caps);
  EXPECT_EQ(caps->intValue("OpticalResolution"), 1200);
  EXPECT_DOUBLE_EQ(caps->dictionary("Flatbed").real("W"), 8.5 * 1200);
  EXPECT_EQ(caps->intValue("SupportMethod"), 3);
  EXPECT_TRUE(caps->contains("TPU_RGB"));
  EXPECT_EQ(caps->array("Sleeve135").size(), 4u);
}

TEST_F(SimControllerTest, ReleaseEndsAScanThatWaitsForTheDataSource) {
  auto c = std::make_unique<ScanController>();
  ReportLog log(c.get());
  ASSERT_EQ(0, c->smInitSetting(settingsFor({{"LineDelay", 0.01}})));
  c->smStartScanEvent(request(temp, 2, 8, 300, 0, 0, 100, 100));
  ASSERT_TRUE(log.waitFor(report::kImageInfo));
  c->releaseScanM();  // no smStartScan: the module thread is waiting for it
  c.reset();
  EXPECT_EQ(log.count(report::kDocumentEnd), 0);
}

TEST_F(SimControllerTest, PreviewSendsThePlatenInBlocksAndFindsTheDocuments) {
  std::atomic<std::size_t> received{0};
  ScanController c;
  ReportLog log(&c);
  // The automatic crop of a frame over the whole platen, asked as the picture is drawn.
  fnd::Array cropAtDraw;
  log.setHook([&](const fnd::Notification& n) {
    if (n.name == "setPreviewDataPost") {
      const fnd::Data& bytes = n.info()->get("PreviewSendData").toData();
      ASSERT_EQ(bytes.size(), static_cast<std::size_t>(n.info()->integer("PreviewSendSize")));
      received += bytes.size();
    }
    if (n.name == report::kDrawPreviewArea) {
      auto pt = [](int x, int y) { return fnd::Value(fnd::Dictionary{{"X", x}, {"Y", y}}); };
      auto answer = std::make_shared<fnd::Dictionary>();
      c.smAutoCrop(fnd::Dictionary{{"points", fnd::Array{pt(0, 0), pt(5000, 0), pt(5000, 5000), pt(0, 5000)}},
                                   {"autoCropPDic", fnd::Value::object(answer)}});
      cropAtDraw = answer->array("newPoints");
    }
  });
  ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
  c.smPreviewScan(fnd::Notification{"Preview_Scan", nullptr, fnd::makeShared()});
  ASSERT_TRUE(log.waitFor("endPreviewPost"));
  const auto size = log.last("setPreviewMakeSizePost").info;
  EXPECT_EQ(received.load(), static_cast<std::size_t>(size.integer("PreviewWidth") * size.integer("PreviewHeight") * 3));
  // The area found, then the six documents.
  EXPECT_EQ(log.last("endPreviewPost").info.array("AutoMultiRect").size(), 7u);
  // The picture is drawn once, after the last block, and only once the documents are found
  // (a frame's automatic crop asked then finds one): its call comes straight before the progress
  // window's close and the end, so the user interface takes all three in one turn and draws the
  // picture once, as the end corrects it.
  ASSERT_EQ(cropAtDraw.size(), 4u);
  EXPECT_NE(cropAtDraw[0], cropAtDraw[2]);
  std::vector<std::string> names;
  for (const auto& e : log.entries()) names.push_back(e.name);
  const auto lastBlock = std::find(names.rbegin(), names.rend(), std::string(report::kSetPreviewData));
  const auto draw = std::find(names.begin(), names.end(), std::string(report::kDrawPreviewArea));
  ASSERT_NE(draw, names.end());
  EXPECT_EQ(log.count(report::kDrawPreviewArea), 1);
  EXPECT_LT(lastBlock.base() - names.begin(), draw - names.begin());
  const auto end = std::find(names.begin(), names.end(), std::string(report::kEndPreview));
  ASSERT_GE(end - draw, 0);
  EXPECT_EQ(std::vector<std::string>(draw, end + 1),
            (std::vector<std::string>{report::kDrawPreviewArea, report::kCloseProgressWindow, report::kEndPreview}));
}

// A preview is a first page: a cover open fails it before any block, a connection lost in it
// after the blocks (the rows after the loss white); either reports its error before the end,
// which says the preview failed and finds nothing; the next preview, the fault gone, is whole.
TEST_F(SimControllerTest, PreviewFaultsReportTheirErrorAndEndThePreviewAsFailed) {
  struct Case {
    const char* key;
    fnd::Value value;
    int error;
    bool blocks;  // the blocks were sent
  };
  for (const Case& k : {Case{"CoverOpen", fnd::Value(true), velmor::errors::kCoverOpen, false},
                        Case{"ConnectionLostAtLine", fnd::Value(30), velmor::errors::kConnectionLost, true}}) {
    SCOPED_TRACE(k.key);
    std::atomic<int> error{0};
    ScanController c;
    ReportLog log(&c);
    log.setHook([&](const fnd::Notification& n) {
      if (n.name == report::kErrorInformation) error = n.info()->get("object").toObject<velmor::ErrorInformation>()->error;
    });
    ASSERT_EQ(0, c.smInitSetting(settingsFor({{k.key, k.value}})));
    c.smPreviewScan(fnd::Notification{"Preview_Scan", nullptr, fnd::makeShared()});
    ASSERT_TRUE(log.waitFor(report::kEndPreview));
    EXPECT_EQ(error.load(), k.error);
    EXPECT_EQ(log.count(report::kSetPreviewData) > 0, k.blocks);
    // Rows that were sent are drawn as they came, before the error's message, once; none else.
    std::vector<std::string> names;
    for (const auto& e : log.entries()) names.push_back(e.name);
    const auto draw = std::find(names.begin(), names.end(), std::string(report::kDrawPreviewArea));
    EXPECT_EQ(log.count(report::kDrawPreviewArea), k.blocks ? 1 : 0);
    if (k.blocks) {
      EXPECT_LT(draw - names.begin(),
                std::find(names.begin(), names.end(), std::string(report::kErrorInformation)) - names.begin());
    }
    const fnd::Dictionary end = log.last(report::kEndPreview).info;
    EXPECT_EQ(end.intValue("PreviewErrorFlag"), 1);
    EXPECT_EQ(end.intValue("PreviewCancelFlag"), 0);
    EXPECT_FALSE(end.contains("AutoMultiRect"));
  }
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
  c.smPreviewScan(fnd::Notification{"Preview_Scan", nullptr, fnd::makeShared()});
  ASSERT_TRUE(log.waitFor(report::kEndPreview));
  EXPECT_EQ(log.count(report::kErrorInformation), 0);
  EXPECT_EQ(log.last(report::kEndPreview).info.intValue("PreviewErrorFlag"), 0);
}

// Paper loaded into the empty feeder: the feeder says so at once, and the next document scans
// its pages.
TEST_F(SimControllerTest, PaperLoadedIntoTheEmptyFeederIsScanned) {
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({{"NoPaper", true}}, {{"FeederPages", 2}})));
  EXPECT_EQ(c.smCheckADFPaperStatus(0), 0);
  c.loadPaper();
  EXPECT_NE(c.smCheckADFPaperStatus(0), 0);
  EXPECT_EQ(runFeeder(c, log, temp, 5), (std::vector<int>{1, 0}));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
  EXPECT_EQ(log.count(report::kErrorInformation), 0);
}

TEST_F(SimControllerTest, FilmScanReadsTheFrameOfTheCrop) {
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(settingsFor({}, {{"FilmFrames", 3}})));
  const velmor::Scene strip = velmor::Scene::filmStrip(3);
  const auto& frame = strip.documents()[1];
  const int res = 200;
  const int x = static_cast<int>(frame.x * res), y = static_cast<int>(frame.y * res);
  const int w = static_cast<int>(frame.width * res), h = static_cast<int>(frame.height * res);
  c.smStartScanEvent(request(temp, 2, 8, res, x, y, w, h, 3));
  ASSERT_TRUE(log.waitFor(report::kImageInfo));
  EXPECT_EQ(log.last(report::kImageInfo).info.intValue("SOURCETYPE"), 1);
  EXPECT_EQ(log.last(report::kImageInfo).info.intValue("InputSource"), 3);
  c.smStartScan();
  const Rows rows = readRows(c, h, static_cast<std::size_t>(w) * 3);
  ASSERT_EQ(static_cast<int>(rows.size()), h);
  velmor::ImageRenderer r(strip, area(res, x, y, w, h, velmor::ColourMode::Colour, 8));
  std::vector<std::uint8_t> row(r.rowBytes());
  for (int i = 0; i < h; i += 17) {
    r.renderRow(i, row.data());
    ASSERT_EQ(rows[static_cast<std::size_t>(i)], row) << i;
  }
  ASSERT_TRUE(log.waitFor(report::kPageEnd));
  EXPECT_EQ(c.smContinousScan2(3), 0);
}
// The data source asks for the next scan as soon as it sees the end of the last one (its wait
// ends on the report): a request made while that report is being posted is taken, not dropped
// for a document that is over. A reader still waiting for the first document's answer when the
// next one has started (and reset its page counts) gets the first's answer, not a time-out.
TEST_F(SimControllerTest, AScanAskedForAsTheLastOneEndsIsTaken) {
  for (const char* end : {report::kDocumentEnd, "endPreviewPost"}) {
    SCOPED_TRACE(end);
    ScanController c;
    ReportLog log(&c);
    std::atomic<int> asked{0};
    const fnd::Dictionary next = request(temp, 2, 8, 75, 0, 0, 30, 30);
    log.setHook([&](const fnd::Notification& n) {
      if (n.name != end || asked.exchange(1) != 0) return;
      std::thread dataSource([&] { c.smStartScanEvent(next); });
      dataSource.join();
    });
    ASSERT_EQ(0, c.smInitSetting(settingsFor({})));
    if (std::string(end) == report::kDocumentEnd) {
      c.smStartScanEvent(next);
      ASSERT_TRUE(log.waitFor(report::kImageInfo));
      c.smStartScan();
      ASSERT_EQ(readRows(c, 30, 90).size(), 30u);
      ASSERT_TRUE(log.waitFor(report::kPageEnd));
      EXPECT_EQ(c.smContinousScan2(0), 0);
      c.smEndScan();
    } else {
      c.smPreviewScan(fnd::Notification{"Preview_Scan", nullptr, fnd::makeShared()});
    }
    ASSERT_TRUE(log.waitFor(end));
    EXPECT_EQ(asked.load(), 1);
    const int starts = std::string(end) == report::kDocumentEnd ? 2 : 1;
    EXPECT_TRUE(log.waitFor(report::kDocumentStart, starts));
    c.smCancelScan();
  }
}
