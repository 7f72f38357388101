// The scan module over SANE's test backend (a device nobody here wrote), against scanimage; the
// feeder source a request picks from a device's list.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PnmPicture.h"
#include "SimControllerTestSupport.h"
#include "ReportLog.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "capture/DeviceDefinition.h"
#include "capture/ScannerDevice.h"
#include "scanmodule/DocumentFinder.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/SaneDevice.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/ScanController.h"
#include "scanmodule/ModelDeviceInfo.h"

using velmor::ScanController;
namespace report = velmor::report;
namespace errors = velmor::errors;

namespace sane_controller {

fnd::Dictionary saneSettings(const std::string& name = "test:0") {
  const auto def = capture::DeviceDefinition::fromSane({name, "Noname", "frontend-tester", "virtual device"});
  return fnd::Dictionary{{"ICScannerDevice", fnd::Value::object(capture::ScannerDevice::create(def))}};
}

using testenv::Picture;
using testenv::readPnm;

// What scanimage reads of the test device with `options`, through a PNM file at `pnm`; no
// pixels when it fails.
Picture scanimageRead(const std::string& options, const std::string& pnm) {
  const std::string cmd = "scanimage -d test:0 " + options + " --format=pnm > " + pnm + " 2>/dev/null";
  if (testenv::runScanimage(cmd, pnm) != 0) return Picture{};
  return readPnm(pnm);
}

// The module's rows (our layout: line art 1 white, 16-bit in the host's order).
Picture fromRows(const std::vector<std::vector<std::uint8_t>>& rows, int width, int samples, int bits) {
  Picture p{width, static_cast<int>(rows.size()), samples, {}};
  for (const auto& row : rows) {
    for (int i = 0; i < width * samples; ++i) {
      if (bits == 1) {
        p.values.push_back(row[static_cast<std::size_t>(i / 8)] & (0x80 >> (i % 8)) ? 1 : 0);
      } else if (bits == 16) {
        std::uint16_t v;
        std::memcpy(&v, row.data() + 2 * i, 2);
        p.values.push_back(v);
      } else {
        p.values.push_back(row[static_cast<std::size_t>(i)]);
      }
    }
  }
  return p;
}

std::vector<std::vector<std::uint8_t>> readSaneRows(ScanController& c, int rows, std::size_t rowBytes, double seconds = 30) {
  std::vector<std::vector<std::uint8_t>> out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (static_cast<int>(out.size()) < rows && std::chrono::steady_clock::now() < deadline) {
    if (const std::uint8_t* p = c.smReadScan()) {
      out.emplace_back(p, p + rowBytes);
    } else {
      c.smWaitScan(0.05);
    }
  }
  return out;
}

// One page of colour rows read whole, the scan ended after it.
std::vector<std::vector<std::uint8_t>> readColourPage(ScanController& c, ReportLog& log, int width, int height) {
  c.smStartScan();
  auto rows = readSaneRows(c, height, std::size_t(width) * 3);
  EXPECT_TRUE(log.waitFor(report::kPageEnd));
  EXPECT_EQ(c.smContinousScan2(0), 0);
  c.smEndScan();
  EXPECT_TRUE(log.waitFor(report::kDocumentEnd));
  return rows;
}


class SaneControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // SANE's test backend loses blocks of its own (its read buffer on a cancel, among others)
    // and unloads itself at sane_exit, so the leak checker sees blocks of a module it can no
    // longer name, and no suppression can single them out. The release and thread-checked runs
    // cover these tests.
    GTEST_SKIP() << "the SANE test backend loses blocks of its own";
#endif
  }
  std::string temp = testenv::freshFolder("sane-velmor").string();
};

// The ways a backend offers its data: the test backend's settings for each.
const struct ReadWay {
  const char* name;
  const char* io;
} kReadWays[] = {
    {"blocking reads", "non-blocking false\nselect-fd false\n"},
    {"blocking reads after waiting on the device's descriptor", "non-blocking false\nselect-fd true\n"},
    {"non-blocking reads after waiting on the device's descriptor", "non-blocking true\nselect-fd true\n"},
    {"a non-blocking device without a descriptor, read blocking", "non-blocking true\nselect-fd false\n"},
};

}  // namespace sane_controller

using namespace sane_controller;

// The data source's opening of a SANE device, in its order: the device information twice, the
// scan controller, the device information again for the user interface. SANE opens each
// device once (the controller's open, which it holds), and every look after it is described
// from that open: with two devices configured, the one opened is the one described and the
// other is not opened at all.
TEST_F(SaneControllerTest, EachDeviceIsOpenedOnceWhenTheDataSourceOpensIt) {
  testenv::SaneTestBackend sane("number_of_devices 2\n");
  for (const char* name : {"test:0", "test:1"}) {
    SCOPED_TRACE(name);
    const std::string other = std::string(name) == "test:0" ? "test:1" : "test:0";
    const int before = velmor::SaneDevice::openCount(name), otherBefore = velmor::SaneDevice::openCount(other);
    const fnd::Dictionary device = saneSettings(name);
    const auto look = [&] {
      velmor::ModelDeviceInfo info;
      info.setDeviceDictionary(device);
      return info.getADFFunction();
    };
    look();
    look();
    ScanController c;
    ReportLog log(&c);
    fnd::Dictionary start;
    {
      velmor::ModelDeviceInfo info;
      info.setDeviceDictionary(device);
      info.createScanMStartDic(start);
    }
    start.set("ICScannerDevice", device.get("ICScannerDevice"));
    ASSERT_EQ(c.smInitSetting(start), 0);
    // The user interface's look: the feeder the controller's open found.
    EXPECT_EQ(look(), 1);
    velmor::ModelDeviceInfo ui;
    ui.setDeviceDictionary(device);
    fnd::Dictionary uiStart;
    ui.createUIMStartDic(uiStart, "1", 0);
    EXPECT_TRUE(uiStart.contains("ADF"));
    EXPECT_EQ(velmor::SaneDevice::openCount(name) - before, 1);
    EXPECT_EQ(velmor::SaneDevice::openCount(other) - otherBefore, 0);
  }
}

TEST_F(SaneControllerTest, RowsEqualScanimagesForTheSameOptions) {
  const struct {
    const char* name;
    int colorMode, bitDepth;  // ours
    const char* mode;         // scanimage's
    int depth;
  } modes[] = {{"colour 8-bit", 2, 8, "Color", 8}, {"grey 16-bit", 1, 16, "Gray", 16}, {"line art", 0, 1, "Gray", 1}};
  for (const char* picture : {"Color pattern", "Grid"}) {
    testenv::SaneTestBackend sane(std::string("test-picture \"") + picture + "\"\n");
    for (const auto& m : modes) {
      for (const int res : {75, 300, 600}) {
        SCOPED_TRACE(std::string(picture) + ", " + m.name + ", " + std::to_string(res) + " dpi");
        // One inch from the top left, two inches wide and one high. The device rounds each corner
        // to whole millimetres; scanimage sets the far corners from the rounded near ones (25 mm),
        // so its sizes are given to reach the same corners as ours (76.2 mm, 50.8 mm).
        std::ostringstream options;
        options << "--mode " << m.mode << " --depth " << m.depth << " --resolution " << res
                << " -l 25.4 -t 25.4 -x 51.2 -y 25.8";
        const Picture expected = scanimageRead(options.str(), temp + "/scanimage.pnm");
        ASSERT_GT(expected.width, 0);

        ScanController c;
        ReportLog log(&c);
        ASSERT_EQ(0, c.smInitSetting(saneSettings()));
        c.smStartScanEvent(simtest::request(temp, m.colorMode, m.bitDepth, res, res, res, 2 * res, res));
        ASSERT_TRUE(log.waitFor(report::kImageInfo));
        const fnd::Dictionary info = log.last(report::kImageInfo).info;
        EXPECT_EQ(info.intValue("RESOLUTION"), res);
        EXPECT_EQ(info.intValue("PIXELS"), m.depth);
        const int width = info.intValue("WIDTH"), height = info.intValue("HEIGHT");
        const int samples = info.intValue("SAMPLES");
        c.smStartScan();
        const std::size_t rowBytes =
            m.depth == 1 ? static_cast<std::size_t>((width + 7) / 8) : static_cast<std::size_t>(width * samples * m.depth / 8);
        const auto rows = readSaneRows(c, height, rowBytes);
        ASSERT_TRUE(log.waitFor(report::kPageEnd));
        EXPECT_EQ(c.smContinousScan2(0), 0);
        c.smEndScan();
        ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
        EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);

        const Picture got = fromRows(rows, width, samples, m.depth);
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.height, expected.height);
        EXPECT_EQ(got.samples, expected.samples);
        EXPECT_TRUE(got.values == expected.values) << "the pixels differ";
      }
    }
  }
}

TEST_F(SaneControllerTest, TheFeederScansPageByPageUntilSaneHasNoDocuments) {
  testenv::SaneTestBackend sane;
  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(saneSettings()));
  EXPECT_NE(c.smGetDeviceInformation()->dictionary("ADF").real("W"), 0) << "the test device has a feeder";
  c.smStartScanEvent(simtest::request(temp, 1, 8, 50, 0, 0, 40, 30, 1));
  std::vector<int> counts;
  for (int page = 1; page <= 12; ++page) {
    ASSERT_TRUE(log.waitFor(report::kImageInfo, page));
    const fnd::Dictionary info = log.last(report::kImageInfo).info;
    c.smStartScan();
    ASSERT_EQ(readSaneRows(c, info.intValue("HEIGHT"), static_cast<std::size_t>(info.intValue("WIDTH"))).size(),
              static_cast<std::size_t>(info.intValue("HEIGHT")));
    ASSERT_TRUE(log.waitFor(report::kPageEnd, page));
    counts.push_back(c.smContinousScan2(1));
    c.smEndScan();
    if (counts.back() == 0 || counts.back() == report::kPendingError) break;
  }
  // SANE's test feeder holds ten pages.
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
  EXPECT_EQ(log.count(report::kErrorInformation), 0);
}

// The error a controller reports, caught as it is posted (its object goes with the post). The
// hook shares what it catches, so a report after the catcher has gone touches nothing dead.
class ErrorCatch {
 public:
  explicit ErrorCatch(ReportLog& log) {
    log.setHook([caught = caught_](const fnd::Notification& n) {
      if (n.name != report::kErrorInformation) return;
      std::lock_guard lock(caught->m);
      caught->error = n.info()->get("object").toObject<velmor::ErrorInformation>();
    });
  }
  std::shared_ptr<velmor::ErrorInformation> error() const {
    std::lock_guard lock(caught_->m);
    return caught_->error;
  }

 private:
  struct Caught {
    std::mutex m;
    std::shared_ptr<velmor::ErrorInformation> error;
  };
  std::shared_ptr<Caught> caught_ = std::make_shared<Caught>();
};

TEST_F(SaneControllerTest, EachSaneStatusEndsTheDocumentWithTheSimulatedScannersErrorOfItsKind) {
  const struct {
    const char* status;
    int error;  // 0: cancelled, no error
  } cases[] = {
      {"SANE_STATUS_JAMMED", errors::kPaperJam},        {"SANE_STATUS_NO_DOCS", errors::kPaperOut},
      {"SANE_STATUS_COVER_OPEN", errors::kCoverOpen},   {"SANE_STATUS_IO_ERROR", errors::kConnectionLost},
      {"SANE_STATUS_NO_MEM", errors::kNoMemory},        {"SANE_STATUS_DEVICE_BUSY", errors::kDeviceBusy},
      {"SANE_STATUS_ACCESS_DENIED", errors::kAccessDenied}, {"SANE_STATUS_INVAL", errors::kDeviceError},
      {"SANE_STATUS_CANCELLED", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.status);
    testenv::SaneTestBackend sane(std::string("read-status-code \"") + k.status + "\"\n");
    ScanController c;
    ReportLog log(&c);
    ErrorCatch caught(log);
    ASSERT_EQ(0, c.smInitSetting(saneSettings()));
    c.smStartScanEvent(simtest::request(temp, 2, 8, 75, 0, 0, 75, 75));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    c.smStartScan();  // the first read fails: no row comes
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"),
              k.error ? report::kStatusError : report::kStatusCancelled);
    const std::shared_ptr<velmor::ErrorInformation> error = caught.error();
    if (k.error) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->error, k.error);
      EXPECT_EQ(error->n2, 1) << "the page";
    } else {
      EXPECT_FALSE(error);
    }
  }
}

// Both sides asked of SANE's test device, whose feeder reads one: the document ends with the
// error that says so before any page, never with the fronts alone.
TEST_F(SaneControllerTest, ATwoSidedRequestOnAOneSidedFeederIsRefused) {
  testenv::SaneTestBackend sane;
  ScanController c;
  ReportLog log(&c);
  ErrorCatch caught(log);
  ASSERT_EQ(0, c.smInitSetting(saneSettings()));
  c.smStartScanEvent(simtest::request(temp, 2, 8, 50, 0, 0, 40, 30, 2));
  ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
  EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
  EXPECT_EQ(log.count(report::kImageInfo), 0);
  const std::shared_ptr<velmor::ErrorInformation> error = caught.error();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, errors::kNoTwoSidedFeeder);
}

// A page the device sends whole before its rows can be handed out (three frames, or a hand
// scanner's page of unknown height) is kept in the scan's temporary folder: a folder that cannot
// take it ends the document with the error that names the folder and the system's reason, and
// nothing is left in it; a folder with room gives the page's rows.
TEST_F(SaneControllerTest, APageReadWholeIntoATemporaryFolderWithoutRoomNamesTheFolder) {
  const struct {
    const char* what;
    const char* config;
    const char* disk;
    unsigned long flags;
    int systemError;  // 0: the page is scanned
  } cases[] = {
      {"three frames, room", "three-pass true\n", "size=8m", 0, 0},
      {"three frames, full", "three-pass true\n", "size=64k", 0, ENOSPC},
      {"three frames, read-only", "three-pass true\n", "size=64k", MS_RDONLY, EROFS},
      {"unknown height, full", "hand-scanner true\n", "size=64k", 0, ENOSPC},
      // A descriptor that says when data waits but not when the page has ended.
      {"unknown height, room, read after waiting on the descriptor", "hand-scanner true\nselect-fd true\n",
       "size=8m", 0, 0},
      {"unknown height, room, non-blocking reads", "hand-scanner true\nselect-fd true\nnon-blocking true\n",
       "size=8m", 0, 0},
      {"three frames, room, non-blocking reads", "three-pass true\nselect-fd true\nnon-blocking true\n", "size=8m",
       0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    testenv::SaneTestBackend sane(k.config);
    const std::filesystem::path folder = testenv::freshFolder("sane-small-temp");
    const testenv::SmallDisk disk(folder, k.disk, k.flags);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    ScanController c;
    ReportLog log(&c);
    ErrorCatch caught(log);
    ASSERT_EQ(0, c.smInitSetting(saneSettings()));
    // 200 x 200 colour pixels: 117 KiB, more than the small disk holds.
    c.smStartScanEvent(simtest::request(folder.string(), 2, 8, 254, 0, 0, 200, 200));
    if (k.systemError == 0) {
      ASSERT_TRUE(log.waitFor(report::kImageInfo));
      // A hand scanner's page is as long as the device made it.
      const int height = log.last(report::kImageInfo).info.intValue("HEIGHT");
      EXPECT_GT(height, 0);
      EXPECT_EQ(readColourPage(c, log, 200, height).size(), static_cast<std::size_t>(height));
      EXPECT_FALSE(caught.error());
      continue;
    }
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusError);
    EXPECT_EQ(log.count(report::kImageInfo), 0) << "no page is offered";
    const std::shared_ptr<velmor::ErrorInformation> error = caught.error();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->error, errors::kTemporaryFolderWrite);
    EXPECT_EQ(error->n1, k.systemError) << std::strerror(error->n1);
    EXPECT_EQ(error->folder, folder.string());
    EXPECT_TRUE(testenv::scanFilesBelow(folder).empty()) << "nothing is left in the folder";
  }
}

TEST_F(SaneControllerTest, CancelMidPageEndsTheReadAndTheDeviceScansAgain) {
  // Slow rows: a small read at a time, each after a pause; read as the backend offers it.
  for (const ReadWay& k : kReadWays) {
    SCOPED_TRACE(k.name);
    testenv::SaneTestBackend sane(std::string("read-limit true\nread-limit-size 64\nread-delay true\n"
                                              "read-delay-duration 20000\n") + k.io);
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(saneSettings()));
    c.smStartScanEvent(simtest::request(temp, 2, 8, 300, 0, 0, 600, 600));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    c.smStartScan();
    // Some sixty slow reads of the backend's, each after its pause: on a machine loaded many times
    // over, under the thread checker, they once took more than the usual bound.
    ASSERT_EQ(readSaneRows(c, 2, 1800, 180).size(), 2u);
    c.smCancelScan();
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd, 1, 10));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusCancelled);
    EXPECT_EQ(log.count(report::kErrorInformation), 0);
    EXPECT_TRUE(testenv::scanFilesBelow(temp).empty()) << "nothing half-written";

    // The device is free again, and the cancel of the last document does not reach this one.
    c.smStartScanEvent(simtest::request(temp, 1, 8, 50, 0, 0, 20, 10));
    ASSERT_TRUE(log.waitFor(report::kImageInfo, 2));
    const fnd::Dictionary info = log.last(report::kImageInfo).info;
    const int height = info.intValue("HEIGHT");
    c.smStartScan();
    EXPECT_EQ(readSaneRows(c, height, static_cast<std::size_t>(info.intValue("WIDTH"))).size(),
              static_cast<std::size_t>(height));
    ASSERT_TRUE(log.waitFor(report::kPageEnd));
    EXPECT_EQ(c.smContinousScan2(0), 0);
    c.smEndScan();
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd, 2));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
  }
}

// A small page is read ahead whole while the data source gets ready for it: its last row ends it
// at once, whatever the device's descriptor says of its end (which the backend never marks).
TEST_F(SaneControllerTest, APageReadAheadWholeBeforeItsStartEndsAtItsLastRow) {
  for (const ReadWay& k : kReadWays) {
    SCOPED_TRACE(k.name);
    testenv::SaneTestBackend sane(k.io);
    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(saneSettings()));
    c.smStartScanEvent(simtest::request(temp, 1, 8, 50, 0, 0, 20, 10));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    const fnd::Dictionary info = log.last(report::kImageInfo).info;
    const int height = info.intValue("HEIGHT");
    // Long enough for the read-ahead to take the whole page (a few hundred bytes) and ask for more.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    c.smStartScan();
    EXPECT_EQ(readSaneRows(c, height, static_cast<std::size_t>(info.intValue("WIDTH")), 10).size(),
              static_cast<std::size_t>(height));
    ASSERT_TRUE(log.waitFor(report::kPageEnd, 1, 10));
    EXPECT_EQ(c.smContinousScan2(0), 0);
    c.smEndScan();
    ASSERT_TRUE(log.waitFor(report::kDocumentEnd));
    EXPECT_EQ(log.last(report::kDocumentEnd).info.intValue("STATUS"), report::kStatusDone);
    EXPECT_EQ(log.count(report::kErrorInformation), 0);
  }
}

TEST_F(SaneControllerTest, ADeviceThatCannotBeOpenedRefusesTheInitialSetting) {
  testenv::SaneTestBackend sane;
  ScanController c;
  ReportLog log(&c);
  EXPECT_NE(0, c.smInitSetting(saneSettings("test:9")));
  ASSERT_TRUE(log.waitFor(report::kErrorInformation));
  EXPECT_EQ(c.smGetDeviceInformation(), nullptr);
}

TEST_F(SaneControllerTest, TheModelComesFromTheOptionDescriptors) {
  testenv::SaneTestBackend sane;
  // The device is described by the controller's open, which the device information then reads.
  ScanController c;
  ASSERT_EQ(0, c.smInitSetting(saneSettings()));
  velmor::ModelDeviceInfo info;
  info.setDeviceDictionary(saneSettings());
  EXPECT_EQ(info.getADFFunction(), 1);
  fnd::Dictionary ui;
  info.createUIMStartDic(ui, "app", 0);
  EXPECT_EQ(ui.string("Model"), "SANE");
  EXPECT_TRUE(std::filesystem::exists(ui.string("InitPath") + "PVSANE.xml")) << "the user interface's parameters";
  // The test device: 200 mm each way, up to 1200 dpi, a flatbed and a feeder, no film unit.
  EXPECT_EQ(ui.intValue("OpticalResolution"), 1200);
  EXPECT_NEAR(ui.dictionary("Flatbed").real("W"), 200 / 25.4 * 1200, 1);
  EXPECT_NEAR(ui.dictionary("Flatbed").real("H"), 200 / 25.4 * 1200, 1);
  EXPECT_TRUE(ui.contains("ADF"));
  EXPECT_FALSE(ui.contains("TPU_RGB"));

  const fnd::SharedDictionary caps = c.smGetDeviceInformation();
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->dictionary("Flatbed"), ui.dictionary("Flatbed"));
  EXPECT_EQ(caps->intValue("AvailableADF"), 1);
}

TEST_F(SaneControllerTest, ThePreviewIsALowResolutionScanOfTheWholeArea) {
  testenv::SaneTestBackend sane("test-picture \"Color pattern\"\n");
  const std::string pnm = temp + "/preview.pnm";
  ASSERT_EQ(testenv::runScanimage("scanimage -d test:0 --mode Color --depth 8 --resolution 75 -l 0 -t 0 -x 200 -y 200 "
                                  "--format=pnm > " + pnm + " 2>/dev/null",
                                  pnm),
            0);
  const Picture expected = readPnm(pnm);

  std::vector<std::uint8_t> sent;
  std::mutex m;
  ScanController c;
  ReportLog log(&c);
  log.setHook([&](const fnd::Notification& n) {
    std::lock_guard lock(m);
    if (n.name == std::string(report::kSetPreviewData)) {
      const fnd::Data& data = n.info()->get("PreviewSendData").toData();
      sent.insert(sent.end(), data.begin(), data.end());
    }
  });
  ASSERT_EQ(0, c.smInitSetting(saneSettings()));
  c.smPreviewScan(fnd::Notification{"Preview_Scan", nullptr, fnd::makeShared()});
  ASSERT_TRUE(log.waitFor(report::kEndPreview));
  const fnd::Dictionary end = log.last(report::kEndPreview).info;
  EXPECT_EQ(end.intValue("PreviewErrorFlag"), 0);
  EXPECT_EQ(end.intValue("PreviewCancelFlag"), 0);
  const fnd::Dictionary size = log.last(report::kSetPreviewMakeSize).info;
  EXPECT_EQ(size.intValue("PreviewWidth"), expected.width);
  EXPECT_EQ(size.intValue("PreviewHeight"), expected.height);
  std::lock_guard lock(m);
  EXPECT_TRUE(std::vector<int>(sent.begin(), sent.end()) == expected.values) << "the preview's pixels are the device's";
  // The documents on it are what the simulated scanner's finder sees in the same pixels (the
  // test device's pictures fill the whole area: it finds none).
  const std::vector<std::uint8_t> rgb(expected.values.begin(), expected.values.end());
  const auto found = velmor::DocumentFinder::find(rgb.data(), expected.width, expected.height, 75);
  ASSERT_TRUE(end.contains("AutoMultiRect"));
  EXPECT_EQ(end.array("AutoMultiRect").size(), found.empty() ? 0 : found.size() + 1);
}

// A four-corner frame (a tilted document the preview found) keeps only what lies inside its
// corners: outside them the scan is white, inside it is the device's reading.
TEST_F(SaneControllerTest, AFourCornerFrameIsWhiteOutsideItsCorners) {
  testenv::SaneTestBackend sane("test-picture \"Color pattern\"\n");
  // A diamond in preview pixels (75 dpi) inside the box from one inch to two inches each way.
  const std::int32_t corners[8] = {112, 75, 149, 112, 112, 149, 75, 112};
  fnd::Data shape(32, 0);
  std::memcpy(shape.data(), corners, sizeof corners);
  fnd::Dictionary request = simtest::request(temp, 2, 8, 75, 0, 0, 0, 0);
  fnd::Array items = request.array("CropItem");
  fnd::Dictionary crop = items[1].toDictionary();
  crop.set("CropShape", fnd::Dictionary{{"Format", 4}, {"Shape", shape}});
  items[1] = fnd::Value(crop);
  request.set("CropItem", items);

  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(saneSettings()));
  c.smStartScanEvent(request);
  ASSERT_TRUE(log.waitFor(report::kImageInfo));
  const fnd::Dictionary info = log.last(report::kImageInfo).info;
  const int width = info.intValue("WIDTH"), height = info.intValue("HEIGHT");
  // The box from the leftmost and topmost corner pixel to the rightmost and lowest, whole.
  ASSERT_NEAR(width, 75, 1);
  ASSERT_NEAR(height, 75, 1);
  const auto rows = readColourPage(c, log, width, height);
  const Picture got = fromRows(rows, width, 3, 8);

  // The box the corners span, as the device reads it: it rounds the near corner to whole
  // millimetres, and scanimage adds its sizes to the rounded corner.
  const std::string pnm = temp + "/box.pnm";
  std::ostringstream cmd;
  cmd << "scanimage -d test:0 --mode Color --depth 8 --resolution 75 -l 25.4 -t 25.4 -x "
      << (75 + width) * 25.4 / 75 - 25 << " -y " << (75 + height) * 25.4 / 75 - 25 << " --format=pnm > " << pnm
      << " 2>/dev/null";
  ASSERT_EQ(testenv::runScanimage(cmd.str(), pnm), 0);
  const Picture expected = readPnm(pnm);
  ASSERT_EQ(got.values.size(), expected.values.size());
  std::size_t white = 0, kept = 0;
  for (std::size_t i = 0; i < got.values.size(); i += 3) {
    const bool isWhite = got.values[i] == 255 && got.values[i + 1] == 255 && got.values[i + 2] == 255;
    const bool same = std::equal(got.values.begin() + std::ptrdiff_t(i), got.values.begin() + std::ptrdiff_t(i + 3),
                                 expected.values.begin() + std::ptrdiff_t(i));
    ASSERT_TRUE(isWhite || same) << "pixel " << i / 3 << " is the device's or white";
    white += isWhite && !same;
    kept += same;
  }
  // A diamond fills half its box: the corners' triangles are white.
  EXPECT_NEAR(double(white) / double(width * height), 0.5, 0.06);
  const auto at = [&](const Picture& p, int x, int y) { return p.values[std::size_t(3 * (y * width + x))]; };
  EXPECT_EQ(at(got, 0, 0), 255);
  EXPECT_EQ(at(got, width - 1, height - 1), 255);
  EXPECT_EQ(at(got, width / 2, height / 2), at(expected, width / 2, height / 2));
}

// An area typed by size whose pixels are no whole number (a request names it in pixels at its
// resolution, 61.1 mm at 75 dpi being 180.4 pixels): the device gives the whole pixels inside
// it, as scanimage reads the same area, not one more for a part of one.
TEST_F(SaneControllerTest, AnAreaOfPartPixelsGivesTheWholePixelsScanimageReads) {
  testenv::SaneTestBackend sane("test-picture \"Color pattern\"\n");
  const struct {
    double widthMm, heightMm;
    int res;
  } areas[] = {{61.1, 43.9, 75}, {61.1, 43.9, 300}, {33.3, 66.7, 150}, {50.8, 25.4, 75}};
  int n = 0;
  for (const auto& a : areas) {
    SCOPED_TRACE(std::to_string(a.widthMm) + " x " + std::to_string(a.heightMm) + " mm at " + std::to_string(a.res));
    std::ostringstream options;
    options << "--mode Color --depth 8 --resolution " << a.res << " -l 0 -t 0 -x " << a.widthMm << " -y " << a.heightMm;
    const Picture expected = scanimageRead(options.str(), temp + "/typed-" + std::to_string(n++) + ".pnm");
    ASSERT_GT(expected.width, 0);

    ScanController c;
    ReportLog log(&c);
    ASSERT_EQ(0, c.smInitSetting(saneSettings()));
    c.smStartScanEvent(simtest::request(temp, 2, 8, a.res, 0, 0, a.widthMm / 25.4 * a.res, a.heightMm / 25.4 * a.res));
    ASSERT_TRUE(log.waitFor(report::kImageInfo));
    const int width = log.last(report::kImageInfo).info.intValue("WIDTH");
    const int height = log.last(report::kImageInfo).info.intValue("HEIGHT");
    EXPECT_EQ(width, expected.width);
    EXPECT_EQ(height, expected.height);
    const auto rows = readColourPage(c, log, width, height);
    if (width == expected.width && height == expected.height) {
      EXPECT_TRUE(fromRows(rows, width, 3, 8).values == expected.values) << "the pixels are scanimage's";
    }
  }
}

// Backlight correction needs a look at the area before the scan: after a preview the scan lifts
// the shadows of what the device reads and keeps its highlights; with no preview to look at,
// the correction is left out and the rows are the device's.
TEST_F(SaneControllerTest, ACorrectionThatNeedsALookAtTheAreaTakesItFromThePreview) {
  testenv::SaneTestBackend sane("test-picture \"Color pattern\"\n");
  const std::string pnm = temp + "/area.pnm";
  ASSERT_EQ(testenv::runScanimage("scanimage -d test:0 --mode Color --depth 8 --resolution 75 -l 25.4 -t 25.4 "
                                  "-x 51.2 -y 25.8 --format=pnm > " + pnm + " 2>/dev/null",
                                  pnm),
            0);
  const Picture read = readPnm(pnm);
  fnd::Dictionary request = simtest::request(temp, 2, 8, 75, 75, 75, 150, 75);
  fnd::Array items = request.array("CropItem");
  fnd::Dictionary crop = items[1].toDictionary();
  crop.set("BacklightCorrect", 1);
  items[1] = fnd::Value(crop);
  request.set("CropItem", items);

  ScanController c;
  ReportLog log(&c);
  ASSERT_EQ(0, c.smInitSetting(saneSettings()));
  const auto scan = [&](int document) {
    c.smStartScanEvent(request);
    EXPECT_TRUE(log.waitFor(report::kImageInfo, document));
    const fnd::Dictionary info = log.last(report::kImageInfo).info;
    c.smStartScan();
    const auto rows = readSaneRows(c, info.intValue("HEIGHT"), std::size_t(info.intValue("WIDTH")) * 3);
    EXPECT_TRUE(log.waitFor(report::kPageEnd, document));
    EXPECT_EQ(c.smContinousScan2(0), 0);
    c.smEndScan();
    EXPECT_TRUE(log.waitFor(report::kDocumentEnd, document));
    return fromRows(rows, info.intValue("WIDTH"), 3, 8);
  };
  const Picture unlooked = scan(1);
  EXPECT_TRUE(unlooked.values == read.values) << "no preview: the device's rows as they are";

  c.smPreviewScan(fnd::Notification{"Preview_Scan", nullptr, fnd::makeShared()});
  ASSERT_TRUE(log.waitFor(report::kEndPreview));
  const Picture looked = scan(2);
  ASSERT_EQ(looked.values.size(), read.values.size());
  std::size_t lifted = 0, lowered = 0, brightKept = 0, bright = 0;
  for (std::size_t i = 0; i < read.values.size(); ++i) {
    lifted += looked.values[i] > read.values[i];
    lowered += looked.values[i] < read.values[i];
    if (read.values[i] >= 240) {
      ++bright;
      brightKept += std::abs(looked.values[i] - read.values[i]) <= 8;
    }
  }
  EXPECT_GT(lifted, read.values.size() / 10) << "the shadows are lifted";
  EXPECT_EQ(lowered, 0u);
  EXPECT_EQ(brightKept, bright) << "the highlights are kept";
}

namespace sane_controller {

// One colour area scanned through the module: its rows as a picture (width 0 when none came).
Picture scanThroughModule(const std::string& temp, int res, int x, int y, int w, int h) {
  ScanController c;
  ReportLog log(&c);
  if (c.smInitSetting(saneSettings()) != 0) return {};
  c.smStartScanEvent(simtest::request(temp, 2, 8, res, x, y, w, h));
  if (!log.waitFor(report::kImageInfo)) return {};
  const fnd::Dictionary info = log.last(report::kImageInfo).info;
  const int width = info.intValue("WIDTH"), height = info.intValue("HEIGHT");
  c.smStartScan();
  const auto rows = readSaneRows(c, height, static_cast<std::size_t>(width) * 3);
  EXPECT_TRUE(log.waitFor(report::kPageEnd));
  EXPECT_EQ(c.smContinousScan2(0), 0);
  c.smEndScan();
  EXPECT_TRUE(log.waitFor(report::kDocumentEnd));
  return fromRows(rows, width, 3, 8);
}

}  // namespace sane_controller

// On a device that takes any corner (no steps of its own), an area typed in millimetres at any
// resolution comes back as scanimage gives the same area: its pixels, as many as the shown size
// says (the area's millimetres at the resolution, rounded down), none lost to the corners' fixed
// point.
TEST_F(SaneControllerTest, OddAreasGiveScanimagesPixelsAndSize) {
  testenv::SaneTestBackend sane("geometry_quant 0\ntest-picture \"Color pattern\"\n");
  const struct {
    double left, top, width, height;  // millimetres
    int resolution;
  } areas[] = {{0, 0, 33.3, 25.1, 300},     {12.7, 5.3, 33.3, 25.1, 300}, {3.1, 7.9, 10.1, 7.7, 75},
               {0.4, 0.6, 50.05, 12.34, 600}, {20.2, 30.3, 7.77, 9.99, 1200}, {0, 0, 61.7, 3.3, 150}};
  for (const auto& a : areas) {
    const auto pixels = [&](double mm) { return static_cast<int>(mm * a.resolution / 25.4); };
    SCOPED_TRACE(std::to_string(a.width) + " x " + std::to_string(a.height) + " mm at " + std::to_string(a.resolution) +
                 " dpi");
    const std::string pnm = temp + "/scanimage.pnm";
    std::ostringstream cmd;
    cmd << "scanimage -d test:0 --mode Color --depth 8 --resolution " << a.resolution << " -l " << a.left << " -t "
        << a.top << " -x " << a.width << " -y " << a.height << " --format=pnm > " << pnm << " 2>/dev/null";
    ASSERT_EQ(testenv::runScanimage(cmd.str(), pnm), 0);
    const Picture expected = readPnm(pnm);
    ASSERT_EQ(expected.width, pixels(a.width)) << "scanimage's size is the area's pixels";
    ASSERT_EQ(expected.height, pixels(a.height));

    const Picture got = scanThroughModule(temp, a.resolution, pixels(a.left), pixels(a.top), pixels(a.width),
                                          pixels(a.height));
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_TRUE(got.values == expected.values) << "the pixels differ";
  }
}

// The source a request asks for, from the device's own list: a feeder's two-sided entry only
// when both sides are asked for, a one-sided one otherwise; lists as backends name them.
TEST(SaneSources, TheFeederSideComesFromTheDevicesOwnList) {
  using velmor::SaneDevice;
  using velmor::Source;
  const std::vector<std::string> sides{"Flatbed", "ADF Front", "ADF Back", "ADF Duplex"};
  const std::vector<std::string> plain{"Flatbed", "Automatic Document Feeder"};
  const std::vector<std::string> named{"Flatbed", "ADF", "Duplex"};
  const std::vector<std::string> film{"Flatbed", "Transparency Adapter", "Automatic Document Feeder"};
  const struct {
    const std::vector<std::string>* list;
    Source source;
    bool duplex;
    const char* chosen;
  } rows[] = {
      {&sides, Source::Feeder, true, "ADF Duplex"},        {&sides, Source::Feeder, false, "ADF Front"},
      {&sides, Source::Platen, true, "Flatbed"},           {&named, Source::Feeder, true, "Duplex"},
      {&named, Source::Feeder, false, "ADF"},              {&plain, Source::Feeder, true, "Automatic Document Feeder"},
      {&plain, Source::Feeder, false, "Automatic Document Feeder"}, {&film, Source::Film, false, "Transparency Adapter"},
      {&film, Source::Platen, false, "Flatbed"},           {&plain, Source::Film, false, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.chosen) + (r.duplex ? ", both sides" : ", one side"));
    EXPECT_EQ(SaneDevice::chooseSource(*r.list, r.source, r.duplex), r.chosen);
  }
}

// A two-sided request sets the device's source to what it offers for it: SANE's test device has
// one feeder entry, read back after the module configured it.
TEST_F(SaneControllerTest, ATwoSidedRequestSetsTheDevicesFeederSource) {
  testenv::SaneTestBackend sane;
  int error = 0;
  const std::unique_ptr<velmor::SaneDevice> device = velmor::SaneDevice::open("test:0", error);
  ASSERT_NE(device, nullptr) << error;
  velmor::RenderSpec area;
  area.resolution = 75;
  area.width = area.height = 75;
  EXPECT_EQ(device->stringOption("source"), "Flatbed");
  device->configure(area, velmor::Source::Feeder, true);
  EXPECT_EQ(device->stringOption("source"), "Automatic Document Feeder");
  device->configure(area, velmor::Source::Platen, false);
  EXPECT_EQ(device->stringOption("source"), "Flatbed");
}
