// The real program from the pick of the scanner to files on disk: the launcher with the
// product's data source, the simulated scanner and the save pipeline. Until the user interface
// has a main window, a seam stands in for it and posts the Scan button's requests as the root.
#include <algorithm>
#include <cmath>

#include "TestEnvironment.h"
#include "ProgramRoadSupport.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIController.h"
#include "datasource/UIRoot.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"
#include "foundation/Timer.h"
#include "launcher/DirectTWAINPort.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/Scene.h"
#include "ui/windows/ProgressWindow.h"
#include "ui/windows/ShowMessageDialog.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScanner = "Vantrel TS-800 Virtual";

// The product's data source, with the launcher's calls written down on their way through.
class WatchedDataSource final : public Zorvik_DataSourcePort {
 public:
  WatchedDataSource(std::unique_ptr<Zorvik_DataSourcePort> real, std::shared_ptr<DataSourceLog> log)
      : real_(std::move(real)), log_(std::move(log)) {}
  std::int32_t dtScannerOpenDevice(const fnd::Dictionary& device) override {
    log_->calls.push_back("dtScannerOpenDevice");
    return real_->dtScannerOpenDevice(device);
  }
  std::int32_t dtScannerOpenUserInterface(std::int32_t unused) override {
    log_->calls.push_back("dtScannerOpenUserInterface");
    return real_->dtScannerOpenUserInterface(unused);
  }
  std::int32_t dtScannerCloseUserInterface() override {
    log_->calls.push_back("dtScannerCloseUserInterface");
    return real_->dtScannerCloseUserInterface();
  }
  std::int32_t dtScannerCloseDevice() override {
    log_->calls.push_back("dtScannerCloseDevice");
    return real_->dtScannerCloseDevice();
  }
  std::int32_t dtScannerSetupMemorySize(std::uint32_t size) override {
    log_->memorySizes.push_back(size);
    return real_->dtScannerSetupMemorySize(size);
  }
  std::int32_t dtScannerGetImageInfo(DT_IMAGEINFO* info) override {
    if (beforeImageInfo) beforeImageInfo();
    const std::int32_t answer = real_->dtScannerGetImageInfo(info);
    if (info) log_->images.push_back(*info);
    imageInfoAnswers.push_back(answer);
    return answer;
  }
  std::int32_t dtScannerImageMemoryTransfer(TW_IMAGEMEMXFER* xfer) override {
    if (beforeTransfer) beforeTransfer();
    const std::int32_t answer = real_->dtScannerImageMemoryTransfer(xfer);
    transferAnswers.push_back(answer);
    return answer;
  }
  std::int32_t dtScannerPendingTransfers(std::int32_t mode) override {
    log_->pendingModes.push_back(mode);
    return real_->dtScannerPendingTransfers(mode);
  }
  std::int32_t dtScannerNotifyDidFinishSaving(std::int32_t status) override {
    log_->calls.push_back("dtScannerNotifyDidFinishSaving");
    log_->finishStatuses.push_back(status);
    return real_->dtScannerNotifyDidFinishSaving(status);
  }
  const void* notificationSender() const override { return real_->notificationSender(); }

  Dravon_DirectTWAIN& dataSource() const { return static_cast<Zorvik_DirectTWAINPort&>(*real_).dataSource(); }

  std::function<void()> beforeImageInfo;  // runs as each description is asked for
  std::function<void()> beforeTransfer;   // runs as each block is asked for
  std::vector<std::int32_t> imageInfoAnswers;
  std::vector<std::int32_t> transferAnswers;

 private:
  std::unique_ptr<Zorvik_DataSourcePort> real_;
  std::shared_ptr<DataSourceLog> log_;
};

struct Crop {
  int x, y, width, height;
};

fnd::Dictionary scanRequest(const std::vector<Crop>& crops, int resolution, int noCloseUI) {
  fnd::Array items;
  for (const Crop& c : crops)
    items.emplace_back(fnd::Dictionary{
        {"Resolution", resolution},
        {"ScanRect", fnd::Dictionary{{"X", c.x}, {"Y", c.y}, {"width", c.width}, {"height", c.height}}}});
  return fnd::Dictionary{
      {"ScanSetting",
       fnd::Dictionary{{"ColorMode", 2}, {"TemporaryPath", fnd::Paths::tempDir()}, {"NoCloseUI", noCloseUI}}},
      {"InputSource", 0},
      {"BitDepth", 8},
      {"CropItem", items}};
}

// The rows the simulated scanner renders for one crop of the platen.
std::vector<std::uint8_t> rendered(const Crop& c, int resolution) {
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  velmor::RenderSpec renderSpec;
  renderSpec.resolution = resolution;
  renderSpec.x = c.x;
  renderSpec.y = c.y;
  renderSpec.width = c.width;
  renderSpec.height = c.height;
  const velmor::ImageRenderer renderer(scene, renderSpec);
  std::vector<std::uint8_t> bytes(renderer.rowBytes() * std::size_t(renderer.rows()));
  for (int r = 0; r < renderer.rows(); ++r) renderer.renderRow(r, bytes.data() + renderer.rowBytes() * std::size_t(r));
  return bytes;
}

std::vector<std::uint8_t> rowsOf(const SavedImage& s, std::size_t rowBytes) {
  std::vector<std::uint8_t> out;
  for (std::size_t y = 0; y < s.height; ++y)
    out.insert(out.end(), s.pixels.begin() + std::ptrdiff_t(y * s.bytesPerRow),
               s.pixels.begin() + std::ptrdiff_t(y * s.bytesPerRow + rowBytes));
  return out;
}

double meanAbsDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

class EndToEnd : public ProgramRoadTest {
 protected:
  // The launcher's stand-in window; any box the scan brings up is answered as a user would: OK.
  void SetUp() override {
    setUpRoad(true);
    closeAtTearDown = false;
  }
  // The launcher with the product's data source, watched; deviceFile: the devices to browse
  // (empty: the built-in virtual scanner).
  void launchProgram(const std::string& deviceFile = {}) {
    auto shared = log;
    delegate = std::make_unique<Zorvik_AppDelegate>(
        [shared]() -> std::unique_ptr<Zorvik_DataSourcePort> {
          std::unique_ptr<Zorvik_DataSourcePort> real = Zorvik_MakeDirectTWAIN();
          if (!real) return nullptr;
          return std::make_unique<WatchedDataSource>(std::move(real), shared);
        },
        deviceFile);
    kit::Application::shared().setDelegate(delegate.get());
    launch();
  }

  WatchedDataSource* watched() const {
    return delegate ? dynamic_cast<WatchedDataSource*>(delegate->dataSource()) : nullptr;
  }
  // A device file with the virtual scanner of `model` and `behaviour`.
  static std::string deviceFile(const std::string& folder, fnd::Dictionary model, const fnd::Dictionary& behaviour) {
    const fs::path devices = testenv::freshFolder(folder) / "Devices.plist";
    model.set("ModelWord", "TS800");
    const fnd::Dictionary device{{"Name", kScanner},  {"Identifier", "E2E-" + folder}, {"Transport", "USB"},
                                 {"LocationID", 1},   {"Model", model},                {"Behaviour", behaviour}};
    EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{device}}}), devices.string()));
    return devices.string();
  }

  // The product's data source behind the watching one.
  Dravon_DirectTWAIN* dataSource() const override {
    auto* watched = delegate ? dynamic_cast<WatchedDataSource*>(delegate->dataSource()) : nullptr;
    return watched ? &watched->dataSource() : nullptr;
  }

  // The Scan button's two requests, as the root posts them, then the main loop until the data
  // source has been told the end of this request's saving (or, with `orEnd`, the program ended).
  bool scan(const fs::path& folder, std::int64_t format, const fnd::Dictionary& request, bool orEnd = false) {
    const std::size_t told = log->finishStatuses.size();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post("ntfQuirel_SaveInfo", root(),
                fnd::makeShared(fnd::Dictionary{{"SaveFilePath", folder.string()},
                                                {"SaveFileFormat", static_cast<long long>(format)},
                                                {"SaveCompression", 2},
                                                {"ColorSetting", 0}}));
    center.post("StandardMode_Scan", root(), fnd::makeShared(request));
    return runUntil([&] {
      return (log->finishStatuses.size() > told && !delegate->isTransferring()) ||
             (orEnd && kit::Application::shared().isTerminated());
    }, 2400);
  }
};

TEST_F(EndToEnd, ScanRequestsEndInNumberedJpegAndTiffFilesAndTheLastClosesTheProgram) {
  launchProgram();
  kit::Application& app = kit::Application::shared();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
  ASSERT_NE(root(), nullptr);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"dtScannerOpenDevice", "dtScannerOpenUserInterface"}));

  const fs::path folder = testenv::freshFolder("end-to-end");
  const std::vector<Crop> jpegCrops = {{150, 200, 600, 450}, {900, 1200, 480, 640}};
  const Crop tiffCrop{300, 300, 700, 500};
  const Crop largeCrop{1000, 400, 640, 480};

  ASSERT_TRUE(scan(folder, 0, scanRequest(jpegCrops, 300, 1)));
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0});
  ASSERT_TRUE(scan(folder, 1, scanRequest({tiffCrop}, 300, 1)));
  EXPECT_EQ(log->finishStatuses, (std::vector<std::int32_t>{0, 0}));
  EXPECT_FALSE(app.isTerminated()) << "the driver stays open between requests";
  ASSERT_TRUE(scan(folder, 2, scanRequest({largeCrop}, 300, 0)));
  // The last request's 0 closes the data source and ends the program.
  ASSERT_TRUE(runUntil([&] { return app.isTerminated(); }));
  EXPECT_EQ(log->finishStatuses, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(std::count(log->pendingModes.begin(), log->pendingModes.end(), 1), 0) << "nothing was given up";
  const std::vector<std::string> tail(log->calls.end() - 3, log->calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"dtScannerNotifyDidFinishSaving", "dtScannerCloseUserInterface",
                                            "dtScannerCloseDevice"}));

  ASSERT_EQ(namesIn(folder), (std::vector<std::string>{"IMG_20170325_0001.jpg", "IMG_20170325_0002.jpg",
                                                       "IMG_20170325_0003.tif", "IMG_20170325_0004.tif"}));
  // JPEG: the renderer's pixels within the loss of quality 0.99, and the program's EXIF data.
  for (std::size_t i = 0; i < jpegCrops.size(); ++i) {
    SCOPED_TRACE(i);
    const Crop& c = jpegCrops[i];
    const SavedImage saved = readSavedImage(folder / fnd::stringWithFormat("IMG_20170325_%04d.jpg", int(i + 1)));
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.width, std::size_t(c.width));
    ASSERT_EQ(saved.height, std::size_t(c.height));
    EXPECT_LT(meanAbsDifference(rowsOf(saved, std::size_t(c.width) * 3), rendered(c, 300)), 2.5);
    const fnd::Dictionary tiff = saved.properties.dictionary("{TIFF}");
    EXPECT_EQ(tiff.string("Make"), "Vantrel");
    EXPECT_EQ(tiff.string("Model"), kScanner);
    EXPECT_EQ(tiff.string("Software"), "Trivolan");
    EXPECT_EQ(tiff.real("XResolution"), 300);
    EXPECT_EQ(tiff.real("YResolution"), 300);
  }
  // TIFF, through the transform writer and through the strip writer: the renderer's pixels.
  for (const auto& [name, crop] : {std::pair{"IMG_20170325_0003.tif", tiffCrop}, std::pair{"IMG_20170325_0004.tif", largeCrop}}) {
    SCOPED_TRACE(name);
    const SavedImage saved = readSavedImage(folder / name);
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.width, std::size_t(crop.width));
    ASSERT_EQ(saved.height, std::size_t(crop.height));
    EXPECT_EQ(saved.dpiX, 300);
    EXPECT_EQ(saved.dpiY, 300);
    EXPECT_TRUE(rowsOf(saved, std::size_t(crop.width) * 3) == rendered(crop, 300)) << "pixels differ";
  }
  EXPECT_FALSE(anyTemporaryFileLeft());
}

TEST_F(EndToEnd, ConnectionLostInThePageLeavesNoFileAndTellsTwo) {
  // The virtual scanner, losing its connection after 40 lines of the page.
  const fs::path devices = testenv::freshFolder("e2e-devices") / "Devices.plist";
  const fnd::Dictionary device{{"Name", kScanner},
                               {"Identifier", "E2E-LOST"},
                               {"Transport", "USB"},
                               {"LocationID", 1},
                               {"Model", fnd::Dictionary{{"ModelWord", "TS800"}, {"ModelYear", 2014}}},
                               {"Behaviour", fnd::Dictionary{{"ConnectionLostAtLine", 40}}}};
  ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{device}}}), devices.string()));
  launchProgram(devices.string());
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
  const fs::path folder = testenv::freshFolder("e2e-lost");
  ASSERT_TRUE(scan(folder, 0, scanRequest({{100, 100, 400, 300}}, 300, 1)));
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{2});
  EXPECT_EQ(log->pendingModes, std::vector<std::int32_t>{1});
  EXPECT_TRUE(namesIn(folder).empty());
  EXPECT_FALSE(anyTemporaryFileLeft());
  EXPECT_FALSE(delegate->isScanning());
  // A device error of class 1 closes the driver.
  EXPECT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }));
}

// A feeder scan whose second page never comes: Cancel pressed while the data source waits for
// it, or a jam feeding it on a model that counts its pages itself. The user sees one message,
// the data source's own, never "could not be saved"; the first page's file stays whole; the data
// source hears 1 after the cancel and 2 after the error, which closes the driver.
TEST_F(EndToEnd, NoSecondFeederPageKeepsTheFirstAndShowsOnlyItsOwnMessage) {
  struct Case {
    const char* what;
    int modelYear;
    fnd::Dictionary behaviour;
    bool cancel;
    std::int32_t infoAnswer;
    std::int32_t told;
  };
  const std::vector<Case> cases = {
      {"cancel", 2014, {}, true, TWRC_CANCEL, 1},
      {"jam", 2007, {{"JamAtPage", 2}}, false, TWRC_FAILURE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launchProgram(deviceFile(std::string("feeder-") + c.what, {{"FeederPages", 3}, {"ModelYear", c.modelYear}}, c.behaviour));
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
    int described = 0;
    watched()->beforeImageInfo = [&] {
      if (++described != 2 || !c.cancel) return;
      Quirel_ProgressWindow* progress = progressWindow();
      ASSERT_NE(progress, nullptr);
      ASSERT_NE(progress->cancelButton(), nullptr);
      progress->cancelButton()->performClick();
    };
    const fs::path folder = testenv::freshFolder(std::string("feeder-saved-") + c.what);
    fnd::Dictionary request = scanRequest({{0, 0, 300, 200}}, 100, 1);
    request.set("InputSource", 1);
    ASSERT_TRUE(scan(folder, 1, request));

    EXPECT_EQ(watched()->imageInfoAnswers, (std::vector<std::int32_t>{TWRC_SUCCESS, c.infoAnswer}));
    EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{c.told});
    ASSERT_EQ(namesIn(folder), std::vector<std::string>{"IMG_20170325_0001.tif"});
    const SavedImage first = readSavedImage(folder / "IMG_20170325_0001.tif");
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.width, 300u);
    EXPECT_EQ(first.height, 200u);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), typeid(Zorvik_ShowMessageDialog).name()), 0)
        << "the launcher adds no box of its own";
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), typeid(Quirel_ShowMessageDialog).name()), 1)
        << "the data source's message, once";
    EXPECT_FALSE(anyTemporaryFileLeft());
    EXPECT_FALSE(delegate->isScanning());

    kit::Application& app = kit::Application::shared();
    if (c.told == 2) {
      EXPECT_TRUE(runUntil([&] { return app.isTerminated(); })) << "the error closes the driver";
    }
    boxes.clear();
    log->finishStatuses.clear();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

// The pictures in a folder: each must decode whole at a feeder page's size at 100 dpi.
std::size_t wholePagesIn(const fs::path& folder) {
  std::size_t whole = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const SavedImage saved = readSavedImage(e.path());
    EXPECT_TRUE(saved.ok) << e.path();
    EXPECT_EQ(saved.width, 850u) << e.path();
    EXPECT_EQ(saved.height, 1100u) << e.path();
    whole += saved.ok && saved.width == 850 && saved.height == 1100;
  }
  return whole;
}

fnd::Dictionary feederRequest() {
  fnd::Dictionary request = scanRequest({{0, 0, 850, 1100}}, 100, 1);
  request.set("InputSource", 1);
  return request;
}

// The scanner's faults, each where it happens in a three-page feeder scan or a platen scan: one
// message (the data source's), every page finished before it kept whole, nothing half-written
// or temporary left, and the driver closed.
TEST_F(EndToEnd, EachFaultShowsOneMessageAndKeepsThePagesBeforeIt) {
  struct Case {
    const char* what;
    bool feeder;
    fnd::Dictionary behaviour;
    std::size_t kept;
    std::vector<std::int32_t> told;
  };
  const std::vector<Case> cases = {
      {"cover open, platen", false, {{"CoverOpen", true}}, 0, {}},
      {"cover open, feeder", true, {{"CoverOpen", true}}, 0, {}},
      {"jam feeding the first page", true, {{"JamAtPage", 1}}, 0, {}},
      // The module ends the document with its error after the saved pages: they were saved (0),
      // and the data source, knowing its error, closes the driver.
      {"jam between the first and second pages", true, {{"JamAtPage", 2}}, 1, {0}},
      {"jam feeding the last page", true, {{"JamAtPage", 3}}, 2, {0}},
      {"connection lost in the first page", true, {{"ConnectionLostAtLine", 300}}, 0, {2}},
      {"connection lost in the second page", true, {{"ConnectionLostAtLine", 300}, {"ConnectionLostAtPage", 2}}, 1, {2}},
      {"connection lost in the last page", true, {{"ConnectionLostAtLine", 1000}, {"ConnectionLostAtPage", 3}}, 2, {2}},
      {"connection lost in a platen scan", false, {{"ConnectionLostAtLine", 10}}, 0, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("fault-") + std::to_string(&c - cases.data());
    launchProgram(deviceFile(name, {{"FeederPages", 3}, {"FeederWidth", 8.5}, {"FeederHeight", 11.0}}, c.behaviour));
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
    const fs::path folder = testenv::freshFolder(name);
    ASSERT_TRUE(scan(folder, 1, c.feeder ? feederRequest() : scanRequest({{0, 0, 850, 1100}}, 100, 1), true));
    EXPECT_EQ(wholePagesIn(folder), c.kept);
    EXPECT_EQ(namesIn(folder).size(), c.kept) << "no half file";
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), typeid(Quirel_ShowMessageDialog).name()), 1) << "one message";
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), typeid(Zorvik_ShowMessageDialog).name()), 0);
    kit::Application& app = kit::Application::shared();
    EXPECT_TRUE(runUntil([&] { return app.isTerminated(); })) << "the error closes the driver";
    EXPECT_EQ(log->finishStatuses, c.told);
    EXPECT_FALSE(anyTemporaryFileLeft());
    boxes.clear();
    log->finishStatuses.clear();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

// Cancel pressed as a three-page feeder scan asks for each of its blocks in turn (three blocks a
// page) and once between pages: the pages finished before it are kept whole, no half file and
// nothing temporary is left, and the next scan of the same program saves all three pages.
TEST_F(EndToEnd, CancelAtAnyBlockKeepsTheFinishedPagesAndTheNextScanWorks) {
  for (int at = 1; at <= 10; ++at) {
    SCOPED_TRACE(testing::Message() << "cancel before call " << at);
    launchProgram(deviceFile("cancel-" + std::to_string(at), {{"FeederPages", 3}, {"FeederWidth", 8.5}, {"FeederHeight", 11.0}}, {}));
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
    // Calls 1 to 9 are blocks; the tenth case presses Cancel while the second page is awaited.
    int calls = 0, described = 0;
    auto press = [&] {
      Quirel_ProgressWindow* progress = progressWindow();
      ASSERT_NE(progress, nullptr);
      progress->cancelButton()->performClick();
    };
    watched()->beforeTransfer = [&] {
      if (at <= 9 && ++calls == at) press();
    };
    watched()->beforeImageInfo = [&] {
      if (at == 10 && ++described == 2) press();
    };
    const fs::path folder = testenv::freshFolder("cancel-at-" + std::to_string(at));
    ASSERT_TRUE(scan(folder, 1, feederRequest()));
    const auto& answers = watched()->transferAnswers;
    const auto done = static_cast<std::size_t>(std::count(answers.begin(), answers.end(), TWRC_XFERDONE));
    EXPECT_LT(done, 3u) << "the cancel ended the scan";
    EXPECT_EQ(wholePagesIn(folder), done) << "every page finished before the cancel, whole";
    EXPECT_EQ(namesIn(folder).size(), done) << "no half file";
    EXPECT_FALSE(anyTemporaryFileLeft());
    ASSERT_EQ(log->finishStatuses.size(), 1u);

    // The program goes on: the next scan saves its three pages.
    watched()->beforeTransfer = nullptr;
    watched()->beforeImageInfo = nullptr;
    const fs::path next = testenv::freshFolder("after-cancel-" + std::to_string(at));
    ASSERT_TRUE(scan(next, 1, feederRequest()));
    EXPECT_EQ(wholePagesIn(next), 3u);
    EXPECT_EQ(log->finishStatuses.back(), 0);
    EXPECT_FALSE(anyTemporaryFileLeft());

    kit::Application& app = kit::Application::shared();
    boxes.clear();
    log->finishStatuses.clear();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

}  // namespace
}  // namespace launchertest
