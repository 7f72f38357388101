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
#include "capture/Constants.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ScanController.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/modes/basic/StandardMode.h"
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
    if (!model.contains("ModelWord")) model.set("ModelWord", "TS800");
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
    EXPECT_LT(meanByteDifference(rowsOf(saved, std::size_t(c.width) * 3), rendered(c, 300)), 2.5);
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

// The pictures in a folder: each must decode whole, at a feeder page's size at 100 dpi unless
// `anySize` (a scan the program's own settings asked for).
std::size_t wholePagesIn(const fs::path& folder, bool anySize = false) {
  std::size_t whole = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const SavedImage saved = readSavedImage(e.path());
    EXPECT_TRUE(saved.ok) << e.path();
    if (anySize) {
      whole += saved.ok && saved.width > 0 && saved.height > 0;
      continue;
    }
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

// The scanner's faults, each where it can happen: at the opening, in a preview, or in a
// three-page feeder scan or a platen scan. Each shows its one message (the data source's, or
// the launcher's for a device session that cannot open), keeps every page finished before it
// whole, leaves nothing half-written or temporary, and the user's next scan saves its pages: in
// the same program when it stays open, else after the user starts it again, the fault put right
// (cover closed, paper loaded, cable back in). A refused setting and a session error happen only
// as the device is opened, so each has one row there; a cover open fails every scan at its
// start, so it has no row between pages; a jam and a lost connection have rows at each page; an
// empty feeder is found as a feeder scan starts (pages running out later are the document's
// normal end), and a preview reads the platen, so neither has a preview row. An empty feeder's
// box asks again at each OK while the paper stays out; Cancel ends the request and, like the
// other faults in an open driver, closes it; paper loaded before the OK lets the scan go on.
TEST_F(EndToEnd, EachFaultShowsOneMessageAndKeepsThePagesBeforeIt) {
  // Scan: the request posted as the root; ScanButton: the basic mode's Scan button, on the feeder.
  enum class Where { Opening, Preview, Scan, ScanButton };
  struct Case {
    const char* what;
    Where where;
    bool feeder;
    fnd::Dictionary behaviour;
    std::size_t kept;                // pages saved before the fault
    std::vector<std::int32_t> told;  // what the data source heard at the end of the request
    bool closes;                     // the fault closes the driver
    std::vector<int> answers = {};   // the fault's box answered in turn: 1 OK, 0 Cancel (none: OK)
    bool loadPaper = false;          // paper is loaded before the last answer
    const char* box = typeid(Quirel_ShowMessageDialog).name();
  };
  const std::vector<Case> cases = {
      {"refused setting, opening", Where::Opening, false, {{"RefuseInitialSetting", true}}, 0, {}, true},
      {"session error, opening", Where::Opening, false, {{"SessionOpenError", capture::kErrorDeviceInUse}}, 0, {}, true,
       {}, false, typeid(Zorvik_ShowMessageDialog).name()},
      {"cover open, preview", Where::Preview, false, {{"CoverOpen", true}}, 0, {}, true},
      {"connection lost in a preview", Where::Preview, false, {{"ConnectionLostAtLine", 200}}, 0, {}, true},
      {"cover open, platen", Where::Scan, false, {{"CoverOpen", true}}, 0, {}, true},
      {"cover open, feeder", Where::Scan, true, {{"CoverOpen", true}}, 0, {}, true},
      {"no paper, OK while it stays out, then Cancel", Where::Scan, true, {{"NoPaper", true}}, 0, {}, true, {1, 1, 0}},
      // The retry is the user interface's: it scans again what its own Scan button asked for.
      {"no paper, loaded before the OK", Where::ScanButton, true, {{"NoPaper", true}}, 3, {0}, false, {1, 1}, true},
      {"jam feeding the first page", Where::Scan, true, {{"JamAtPage", 1}}, 0, {}, true},
      // The module ends the document with its error after the saved pages: they were saved (0),
      // and the data source, knowing its error, closes the driver.
      {"jam between the first and second pages", Where::Scan, true, {{"JamAtPage", 2}}, 1, {0}, true},
      {"jam feeding the last page", Where::Scan, true, {{"JamAtPage", 3}}, 2, {0}, true},
      {"connection lost in the first page", Where::Scan, true, {{"ConnectionLostAtLine", 300}}, 0, {2}, true},
      {"connection lost as the second page starts", Where::Scan, true,
       {{"ConnectionLostAtLine", 1}, {"ConnectionLostAtPage", 2}}, 1, {2}, true},
      {"connection lost in the second page", Where::Scan, true,
       {{"ConnectionLostAtLine", 300}, {"ConnectionLostAtPage", 2}}, 1, {2}, true},
      {"connection lost in the last page", Where::Scan, true,
       {{"ConnectionLostAtLine", 1000}, {"ConnectionLostAtPage", 3}}, 2, {2}, true},
      {"connection lost in a platen scan", Where::Scan, false, {{"ConnectionLostAtLine", 10}}, 0, {2}, true},
  };
  const fnd::Dictionary model{{"FeederPages", 3}, {"FeederWidth", 8.5}, {"FeederHeight", 11.0}};
  kit::Application& app = kit::Application::shared();
  // The program on the user's next start.
  auto startAgain = [&] {
    // Answers a row set up for boxes that never came would answer the next row's.
    spendUnusedAnswers();
    boxes.clear();
    log->finishStatuses.clear();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("fault-") + std::to_string(&c - cases.data());
    withoutLastSettings();
    if (c.where == Where::ScanButton) {
      // The basic mode left on the feeder last time.
      ASSERT_TRUE(fnd::PropertyList::writeFile(
          fnd::Value(fnd::Dictionary{{"Mode", 0}, {"StandardMode", fnd::Dictionary{{"ADF", true}, {"ImageSource", 6}}}}),
          settings + "InitSetting.xml"));
    }
    // The Scan button on the feeder: a model whose window offers its feeder.
    fnd::Dictionary caseModel = model;
    if (c.where == Where::ScanButton) caseModel.set("ModelWord", "TS500");
    launchProgram(deviceFile(name, caseModel, c.behaviour));
    // The fault's box, answered as the row says; the boxes after it, OK.
    std::size_t answered = 0;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      app.onNextModalWindow([&, i](kit::Window& box) {
        boxes.push_back(typeid(box).name());
        ++answered;
        if (c.loadPaper && i + 1 == c.answers.size()) {
          auto* scanner = dataSource() ? dynamic_cast<velmor::ScanController*>(dataSource()->scanController()) : nullptr;
          ASSERT_NE(scanner, nullptr);
          scanner->loadPaper();
        }
        app.stopModalWithCode(c.answers[i]);
      });
    }
    const fs::path folder = testenv::freshFolder(name);
    if (c.where == Where::Opening) {
      EXPECT_TRUE(runUntil([&] { return app.isTerminated(); }, 600)) << "the program ends after its message";
      EXPECT_NE(delegate->uiNotOpen(), 0) << "no user interface opened";
    } else {
      ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
      if (c.where == Where::Preview) {
        Quirel_StandardMode& basic = *controller()->getStandardMode();
        ASSERT_TRUE(runUntil([&] { return basic.getPreviewButton()->getColorPushBT()->isEnabled(); }, 1200));
        basic.getPreviewButton()->PreviewBTAction();
      } else if (c.where == Where::ScanButton) {
        Quirel_StandardMode& basic = *controller()->getStandardMode();
        ASSERT_TRUE(basic.isADFMode());
        controller()->getPreferenceInfo()->setSavePath(folder.string());
        controller()->getPreferenceInfo()->setFileFormat(1);
        ASSERT_TRUE(runUntil([&] { return basic.getScanButton()->getColorPushBT()->isEnabled(); }, 1200));
        basic.getScanButton()->ScanBTAction();
        EXPECT_TRUE(runUntil([&] { return app.isTerminated() || namesIn(folder).size() >= c.kept; }, 1200));
      } else {
        ASSERT_TRUE(scan(folder, 1, c.feeder ? feederRequest() : scanRequest({{0, 0, 850, 1100}}, 100, 1), true));
      }
    }
    if (c.closes) {
      EXPECT_TRUE(runUntil([&] { return app.isTerminated(); }, 600)) << "the error closes the driver";
    }
    // The program idle again: no request going on, no box up.
    EXPECT_TRUE(runUntil([&] {
      return app.isTerminated() ||
             (!delegate->isTransferring() && !delegate->isScanning() && !app.modalWindow() && window() &&
              window()->isEnabled());
    }, 600));
    EXPECT_EQ(answered, c.answers.size()) << "the fault's box came as often as it was answered";
    EXPECT_EQ(wholePagesIn(folder, c.where == Where::ScanButton), c.kept);
    EXPECT_EQ(namesIn(folder).size(), c.kept) << "no half file";
    // Message boxes: the fault's, once (again at each OK while the paper stays out), and no other.
    // (After pages were saved the scan's end may ask, as after any scan, whether to close.)
    const auto messageBoxes = std::count_if(boxes.begin(), boxes.end(), [](const std::string& b) {
      return b == typeid(Quirel_ShowMessageDialog).name() || b == typeid(Zorvik_ShowMessageDialog).name();
    });
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(c.box)), std::max<std::ptrdiff_t>(1, std::ssize(c.answers)));
    EXPECT_EQ(messageBoxes, std::max<std::ptrdiff_t>(1, std::ssize(c.answers))) << testing::PrintToString(boxes);
    EXPECT_EQ(app.isTerminated(), c.closes);
    EXPECT_EQ(log->finishStatuses, c.told);
    EXPECT_FALSE(anyTemporaryFileLeft());

    // The user's next scan: the fault put right, in the program still open or started again.
    if (app.isTerminated()) {
      startAgain();
      launchProgram(deviceFile(name + "-put-right", model, {}));
      ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
    }
    const fs::path next = testenv::freshFolder(name + "-next");
    const std::size_t heard = log->finishStatuses.size();
    ASSERT_TRUE(scan(next, 1, c.feeder ? feederRequest() : scanRequest({{0, 0, 850, 1100}}, 100, 1)));
    EXPECT_EQ(wholePagesIn(next), c.feeder ? 3u : 1u) << "the next scan saves its pages";
    EXPECT_EQ(std::vector<std::int32_t>(log->finishStatuses.begin() + std::ptrdiff_t(heard), log->finishStatuses.end()),
              std::vector<std::int32_t>{0});
    EXPECT_FALSE(anyTemporaryFileLeft());
    startAgain();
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

// A two-sided feeder scan of five sheets saves ten files, in feeding order: each sheet's front,
// then its back, each the simulated page's pixels (backs and fronts told apart by them). A
// scanner whose feeder reads one side refuses the two-sided request with its message and saves
// nothing, rather than scan the fronts alone.
TEST_F(EndToEnd, ATwoSidedFeederScanSavesEachSheetsFrontThenItsBack) {
  const auto page = [](int sheet, bool back) {
    const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kScanner}});
    const velmor::Scene scene = back ? velmor::Scene::feederBack(model.feederWidth, model.feederHeight, sheet)
                                     : velmor::Scene::feederPage(model.feederWidth, model.feederHeight, sheet);
    velmor::RenderSpec page;
    page.resolution = 100;
    page.width = 850;
    page.height = 1100;
    const velmor::ImageRenderer renderer(scene, page);
    std::vector<std::uint8_t> bytes(renderer.rowBytes() * std::size_t(renderer.rows()));
    for (int r = 0; r < renderer.rows(); ++r) renderer.renderRow(r, bytes.data() + renderer.rowBytes() * std::size_t(r));
    return bytes;
  };
  fnd::Dictionary request = scanRequest({{0, 0, 850, 1100}}, 100, 1);
  request.set("InputSource", 2);

  launchProgram(deviceFile("two-sided", {{"FeederPages", 5}, {"FeederTwoSided", true}}, {}));
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
  const fs::path folder = testenv::freshFolder("two-sided-saved");
  ASSERT_TRUE(scan(folder, 1, request));
  const std::vector<std::string> names = namesIn(folder);
  ASSERT_EQ(names.size(), 10u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const SavedImage saved = readSavedImage(folder / names[i]);
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.width, 850u);
    ASSERT_EQ(saved.height, 1100u);
    const std::vector<std::uint8_t> got = rowsOf(saved, 850 * 3);
    const int sheet = int(i / 2);
    const bool back = i % 2 == 1;
    const double own = meanByteDifference(got, page(sheet, back));
    EXPECT_LT(own, 1.0) << "the sheet's " << (back ? "back" : "front");
    EXPECT_GT(meanByteDifference(got, page(sheet, !back)), own + 10) << "not the other side";
  }
  EXPECT_EQ(log->finishStatuses, std::vector<std::int32_t>{0});
  kit::Application& app = kit::Application::shared();
  app.setDelegate(nullptr);
  delegate.reset();
  app.resetTerminated();

  std::vector<std::string> texts;
  beforeAnswer = [&texts](kit::Window& w) {
    if (auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w)) texts.push_back(box->textField()->stringValue());
  };
  launchProgram(deviceFile("one-sided", {{"FeederPages", 5}}, {}));
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
  const fs::path none = testenv::freshFolder("one-sided-saved");
  ASSERT_TRUE(scan(none, 1, request, true));
  EXPECT_TRUE(namesIn(none).empty());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("one side of each page only"), std::string::npos) << texts[0];
}

}  // namespace
}  // namespace launchertest
