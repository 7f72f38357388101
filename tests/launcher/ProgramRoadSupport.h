#pragma once

// The road tests' fixture: the launcher with the product's data source and the simulated
// scanner, the ways into the program it opens (data source, root, controller, main window),
// the boxes of the road answered as a user would, and the program closed at the end.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIController.h"
#include "datasource/UIRoot.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunTempFolder.h"
#include "foundation/Timer.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "launcher/DirectTWAINPort.h"
#include "scanmodule/CorrectionSet.h"
#include "scanmodule/Corrections.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/PreviewKeeper.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/SceneRows.h"
#include "scanmodule/Scene.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/MainWindow.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/windows/ProgressWindow.h"

namespace launchertest {

// The simulated scanner the road tests scan with.
constexpr const char* kVirtualRoadScanner = "Vantrel TS-800 Virtual";

// Sets `key` of every device's `part` ("Model", "Behaviour") in a device file's list.
inline void setInEveryDevice(fnd::Array& devices, const std::string& part, const std::string& key,
                             const fnd::Value& value) {
  for (fnd::Value& entry : devices) {
    fnd::Dictionary device = entry.toDictionary();
    fnd::Dictionary section = device.dictionary(part);
    section.set(key, value);
    device.set(part, section);
    entry = fnd::Value(device);
  }
}

// The shipped device file with the scene option `scene` ("Defects": the documents and film that
// need correcting), written to a fresh folder: its path.
inline std::string roadDeviceFileWithScene(const std::string& scene) {
  const auto read = fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/devices/VirtualDevices.plist");
  EXPECT_TRUE(read.ok());
  fnd::Dictionary file = read.ok() ? read.value->toDictionary() : fnd::Dictionary{};
  fnd::Array devices = file.array("Devices");
  setInEveryDevice(devices, "Model", "Scene", fnd::Value(scene));
  file.set("Devices", devices);
  const std::string path = (testenv::freshFolder("scene-" + scene) / "Devices.plist").string();
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(file), path));
  return path;
}

// The shipped device file with one of its scanners alone, in a fresh folder: its path.
inline std::string roadScannerAlone(const std::string& name) {
  const auto shipped =
      fnd::PropertyList::readFile((testenv::shippedResourceDir() / "devices" / "VirtualDevices.plist").string());
  EXPECT_TRUE(shipped.ok());
  fnd::Array only;
  if (shipped.ok())
    for (const fnd::Value& device : shipped.value->toDictionary().array("Devices"))
      if (device["Name"].toString() == name) only.push_back(device);
  EXPECT_EQ(only.size(), 1u);
  const std::string path = (testenv::freshFolder("alone-devices") / "Devices.plist").string();
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", only}}), path));
  return path;
}

// As roadScannerAlone, with `key` = `value` in that scanner's `part` ("Model", "Behaviour").
inline std::string roadScannerAloneWith(const std::string& name, const std::string& part, const std::string& key,
                                        const fnd::Value& value) {
  const auto written = fnd::PropertyList::readFile(roadScannerAlone(name));
  EXPECT_TRUE(written.ok());
  if (!written.ok()) return {};
  fnd::Array devices = written.value->toDictionary().array("Devices");
  setInEveryDevice(devices, part, key, value);
  const std::string path = (testenv::freshFolder("alone-devices-" + key) / "Devices.plist").string();
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", devices}}), path));
  return path;
}

// As roadScannerAlone, with `pages` sheets loaded in that scanner's feeder.
inline std::string roadScannerAloneWithPages(const std::string& name, int pages) {
  return roadScannerAloneWith(name, "Model", "FeederPages", fnd::Value(pages));
}

// The device file at `path` with every scanner's rows coming at once ("LineDelay" 0), for a test
// of what a scan saves rather than of its pace: `path`.
inline std::string roadScannersAtFullPace(const std::string& path) {
  const auto written = fnd::PropertyList::readFile(path);
  EXPECT_TRUE(written.ok());
  if (!written.ok()) return path;
  fnd::Array devices = written.value->toDictionary().array("Devices");
  setInEveryDevice(devices, "Behaviour", "LineDelay", fnd::Value(0.0));
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", devices}}), path));
  return path;
}

// The road scanner alone, its behaviour given `key` = `value`: the device file's path.
inline std::string roadScannerBehaving(const std::string& key, const fnd::Value& value) {
  return roadScannerAloneWith(kVirtualRoadScanner, "Behaviour", key, value);
}

using testenv::scanFilesBelow;

// The mean difference per byte of two saved images of one size (255 when their sizes differ).
inline double savedImageDifference(const SavedImage& a, const SavedImage& b) {
  if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel || a.width == 0) return 255;
  const std::size_t row = (a.width * a.bitsPerPixel + 7) / 8;
  double sum = 0;
  for (std::size_t y = 0; y < a.height; ++y)
    for (std::size_t x = 0; x < row; ++x)
      sum += std::abs(int(a.pixels[y * a.bytesPerRow + x]) - int(b.pixels[y * b.bytesPerRow + x]));
  return sum / double(row * a.height);
}

// A feeder sheet's back carries a grey ramp, black on the left to white on the right, across its
// bottom (from 82 % to 94 % of the height, 8 % to 92 % of the width); its front has text there.
// The mean brightness of the ramp's right end less that of its left end, in a saved image of 8
// or 24 bits a pixel: near 0 on a front, far above on a back.
inline double savedImageRampRise(const SavedImage& a) {
  const std::size_t channels = a.bitsPerPixel / 8;
  if ((channels != 1 && channels != 3) || a.width == 0 || a.height == 0) return 0;
  const auto mean = [&](double x0, double x1) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t y = std::size_t(0.84 * a.height); y < std::size_t(0.92 * a.height); ++y)
      for (std::size_t x = std::size_t(x0 * a.width); x < std::size_t(x1 * a.width); ++x)
        for (std::size_t k = 0; k < channels; ++k, ++n) sum += a.pixels[y * a.bytesPerRow + channels * x + k];
    return n ? sum / double(n) : 0.0;
  };
  return mean(0.80, 0.88) - mean(0.12, 0.20);
}

// The program's resources, with the model file of a generation that still has the multi-scan
// tab (the shipped model is of a later one), in a fresh folder named `name`: the other entries
// link to the real ones. Its path.
inline std::string roadOlderModelResources(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path real = fnd::Paths::resourceDir();
  const fs::path fixture = testenv::freshFolder(name);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(real, ec))
    if (e.path().filename() != "models") fs::create_directory_symlink(e.path(), fixture / e.path().filename(), ec);
  fs::create_directories(fixture / "models");
  const fnd::PropertyList::Result read = fnd::PropertyList::readFile((real / "models" / "PVTS800.xml").string());
  EXPECT_TRUE(read.ok());
  fnd::Dictionary parameters = read.ok() ? read.value->toDictionary() : fnd::Dictionary{};
  fnd::Dictionary scanner = parameters.dictionary("ScannerInfo");
  for (const char* key : {"Ver1900Later", "Ver1910Later"}) scanner.set(key, false);
  parameters.set("ScannerInfo", scanner);
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(parameters), (fixture / "models" / "PVTS800.xml").string()));
  return fixture.string();
}

// The corrections a request's crop entry asks the scanner for.
inline velmor::CorrectionSet roadCorrections(const fnd::Dictionary& crop) {
  velmor::CorrectionSet c;
  c.unsharp = crop.intValue("UnsharpMask");
  c.descreen = crop.intValue("Descreen");
  c.dust = crop.intValue("ReduceDust");
  c.grain = crop.intValue("GrainCorrect");
  c.fading = crop.intValue("FadingCorrect");
  c.backlight = crop.intValue("BacklightCorrect");
  c.gutter = crop.intValue("CuBS");
  c.autoTone = crop.intValue("AutoTone");
  c.autoPhoto = crop.intValue("AUTOFINEPHOTO");
  c.autoDocument = crop.intValue("AUTOFINEDOCUMENT");
  return c;
}

// The area of the platen at `resolution`, as the simulated scanner renders it, through the
// scanner's corrections when `corrections` asks for any.
inline std::vector<std::uint8_t> roadRenderedArea(int x, int y, int width, int height, int resolution,
                                                  const velmor::CorrectionSet& corrections = {}) {
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kVirtualRoadScanner}});
  const velmor::Scene scene = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  velmor::RenderSpec request;
  request.resolution = resolution;
  request.x = x;
  request.y = y;
  request.width = width;
  request.height = height;
  velmor::SceneRows rows(scene, request);
  std::vector<std::uint8_t> bytes(rows.rowBytes() * std::size_t(rows.renderSpec().height));
  const std::unique_ptr<velmor::Corrections> corrected = velmor::Corrections::open(rows, corrections);
  for (int r = 0; r < rows.renderSpec().height; ++r) {
    std::uint8_t* row = bytes.data() + rows.rowBytes() * std::size_t(r);
    if (!(corrected ? corrected->produceRow(r, row) : rows.readRow(r, row))) return {};
  }
  return bytes;
}

// 8-bit colour rows a real device gave (`width` x `height` at `resolution`) through the
// scanner's corrections; a real device has no scene to take statistics from, so only the
// neighbourhood filters apply.
inline std::vector<std::uint8_t> roadCorrectedDeviceRows(const std::vector<std::uint8_t>& rgb, int width, int height,
                                                         int resolution, const velmor::CorrectionSet& corrections) {
  class Rows final : public velmor::RowSource {
   public:
    Rows(const std::vector<std::uint8_t>& rgb, const velmor::RenderSpec& page) : rgb_(rgb), spec_(page) {}
    const velmor::RenderSpec& renderSpec() const override { return spec_; }
    bool readRow(int row, std::uint8_t* out) override {
      if (rgb_.size() < rowBytes() * std::size_t(row + 1)) return false;
      std::copy_n(rgb_.begin() + std::ptrdiff_t(rowBytes() * std::size_t(row)), rowBytes(), out);
      return true;
    }

   private:
    const std::vector<std::uint8_t>& rgb_;
    velmor::RenderSpec spec_;
  };
  velmor::RenderSpec page;
  page.resolution = resolution;
  page.width = width;
  page.height = height;
  Rows rows(rgb, page);
  const std::unique_ptr<velmor::Corrections> corrected = velmor::Corrections::open(rows, corrections);
  if (!corrected) return rgb;
  std::vector<std::uint8_t> out(rows.rowBytes() * std::size_t(height));
  for (int r = 0; r < height; ++r)
    if (!corrected->produceRow(r, out.data() + rows.rowBytes() * std::size_t(r))) return {};
  return out;
}

// A saved image's samples, row after row without the rows' padding.
inline std::vector<std::uint8_t> roadPackedRows(const SavedImage& s) {
  std::vector<std::uint8_t> out;
  const std::size_t rowBytes = s.width * s.bitsPerPixel / 8;
  for (std::size_t y = 0; y < s.height; ++y)
    out.insert(out.end(), s.pixels.begin() + std::ptrdiff_t(y * s.bytesPerRow),
               s.pixels.begin() + std::ptrdiff_t(y * s.bytesPerRow + rowBytes));
  return out;
}

// Every kept preview of the program's: under the temporary folder and the user's cache folder.
inline std::vector<std::filesystem::path> keptPreviews(const std::filesystem::path& temp) {
  namespace fs = std::filesystem;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::vector<fs::path> found;
  const fs::path own = (cache && *cache ? fs::path(cache) : fs::path(fnd::Paths::homeDir()) / ".cache") / "trivolan";
  for (const fs::path& root : {temp, own}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->path().filename() == velmor::PreviewKeeper::kBackupFileName && it->is_regular_file()) found.push_back(it->path());
  }
  return found;
}

// The last state with every "do not show again" choice turned off, as a user leaves it.
inline fnd::Dictionary withEveryChoiceOff(fnd::Dictionary init) {
  for (const char* key : {"ShowChangeTabMessage", "ShowMultiPDFScanEndMessage", "ShowCloseSavePathMessage"})
    init.set(key, false);
  init.set("UIOFFMode", fnd::Dictionary{{"ShowMultiPDFScanStartMessage", false}, {"ShowAutoScanConfirmMessage", false}});
  fnd::Dictionary standard = init.dictionary("StandardMode");
  standard.set("ShowLargePicMsg", false);
  init.set("StandardMode", standard);
  return init;
}

class ProgramRoadTest : public TransferTest {
 protected:
  // `standIn`: the launcher's main-window stand-in (none: the program's own window).
  void setUpRoad(std::optional<bool> standIn = std::nullopt) {
    TransferTest::SetUp();
    Zorvik_SetMainWindowStandIn(standIn);
    // A box the road brings up that no step expects (the save-folder notice, the after-scan
    // question) is answered with OK and written down. Boxes a step expects get kit's modal
    // responders (onNextModalWindow), which this one leaves alone while any is pending; the
    // fixture's watchdog gives it a whole tick to do so before it calls a box forgotten.
    answerer_ = fnd::Timer::scheduled(
        0.05, true,
        [this](fnd::Timer&) {
          kit::Application& a = kit::Application::shared();
          if (!answerBoxes || !a.modalWindow() || a.pendingModalResponders() != 0) return;
          kit::Window& box = *a.modalWindow();
          boxes.push_back(typeid(box).name());
          if (beforeAnswer) beforeAnswer(box);
          a.stopModalWithCode(1);
        },
        fnd::kCommonModes);
  }
  void SetUp() override { setUpRoad(); }
  void TearDown() override {
    if (closeAtTearDown && delegate && !kit::Application::shared().isTerminated() && controller() &&
        controller()->getMainWindow())
      closeProgram();
    if (answerer_) answerer_->invalidate();
    beforeAnswer = nullptr;
    Zorvik_SetMainWindowStandIn(std::nullopt);
    TransferTest::TearDown();
  }

  // The settings folder without the last settings and preferences: the program starts afresh.
  void withoutLastSettings() {
    settings = fnd::Paths::configDir() + "/";
    std::filesystem::create_directories(settings);
    std::filesystem::remove(settings + "InitSetting.xml");
    std::filesystem::remove(settings + "Preference.xml");
  }

  void launchProgram() {
    delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
    kit::Application::shared().setDelegate(delegate.get());
    launch();
  }
  // The product's data source behind the launcher's port, or null.
  virtual Dravon_DirectTWAIN* dataSource() const {
    auto* port = delegate ? dynamic_cast<Zorvik_DirectTWAINPort*>(delegate->dataSource()) : nullptr;
    return port ? &port->dataSource() : nullptr;
  }
  // The root the data source made: the sender of the user interface's requests.
  const void* root() const {
    Dravon_UIRoot* r = dataSource() ? dataSource()->userInterfaceRoot() : nullptr;
    return r ? r->notificationSender() : nullptr;
  }
  Quirel_UserInterfaceModule* controller() const {
    Dravon_UIRoot* r = dataSource() ? dataSource()->userInterfaceRoot() : nullptr;
    auto* quirelRoot = dynamic_cast<Dravon_QuirelRoot*>(r);
    return quirelRoot ? dynamic_cast<Quirel_UserInterfaceModule*>(quirelRoot->quirel().windowController()) : nullptr;
  }
  Quirel_MainWindow* window() const {
    Quirel_UserInterfaceModule* c = controller();
    return c && c->getMainWindow() ? c->getMainWindow()->getWindow() : nullptr;
  }
  // The progress window of the driver's user interface, while there is one.
  Quirel_ProgressWindow* progressWindow() const {
    Dravon_UIController* ui = dataSource() ? dataSource()->uiController() : nullptr;
    auto* root = ui ? dynamic_cast<Dravon_QuirelRoot*>(ui->progressRoot()) : nullptr;
    return root ? dynamic_cast<Quirel_ProgressWindow*>(root->quirel().progressWindow()) : nullptr;
  }
  // The save folder of the preferences.
  std::filesystem::path saveFolder() const {
    return std::filesystem::path(controller()->getPreferenceInfo()->getSavePath().value_or(""));
  }
  void closeProgram() {
    controller()->getCloseWindowButton()->pushBTAction();
    runUntil([] { return kit::Application::shared().isTerminated(); }, 400);
  }

  std::string settings;  // the settings folder, with its closing slash (after withoutLastSettings)
  bool answerBoxes = true;  // false: unexpected boxes wait for a step (the watchdog still watches)
  std::function<void(kit::Window&)> beforeAnswer;  // looks at each box before it is answered
  std::vector<std::string> boxes;  // the type of each box answered, in order
  bool closeAtTearDown = true;  // false: the test ends the program its own way

 private:
  std::shared_ptr<fnd::Timer> answerer_;
};

}  // namespace launchertest
