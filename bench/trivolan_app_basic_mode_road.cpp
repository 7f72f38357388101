// The basic mode's road in the real program (trivolan_app) with the simulated scanner at no line
// delay: the launcher with the product's data source and the main window, on our own Xvfb under
// openbox (the figures judged), then the same program again offscreen (support/RoadPlatform.h).
// The buttons are clicked as a person clicks them: on Xvfb the pointer is brought over the button
// before the clock and the left button pressed and released through the X server (XTEST), and a
// round ends when the X server reports the drawing that follows the awaited paint (DAMAGE on the
// program's window): the pixels on the screen (support/RoadPerson.h).
// Offscreen the clicks are posted to the program's event queue and a round ends as the paint
// begins.
//
// "PreviewRoad": from the Preview button's click until the preview is on the screen (the first
// paint of the preview view once the controls are enabled again with a focused frame), beside
// "PreviewRenderAlone": the same preview's work alone: the simulated scanner rendering the platen
// at its preview resolution, the documents found on it and each found frame given the basic
// frame's unsharp mask by OpenCV's own filters (support/PlainFilters.h).
// "ScanRoad": from the Scan button's click until the file is complete and the window drawn taking
// clicks again is on the screen (the first paint in the main window once the data source told
// the end of saving and the controls are enabled again), beside "ScanRenderAndSaveAlone": the same rows
// rendered, given the filters the road's scan request asked for (the basic frame's unsharp mask)
// through OpenCV over the whole image, and written by the save pipeline alone (the temporary
// TIFF, the JPEG conversion and the EXIF pass), in the same 1 MiB blocks.
// Both pairs run in the same process and run, one of each a round; the medians and quartiles of
// the rounds' ratios are printed at the end. Goals: preview at most 1.3 times, scan at most 1.2
// times.
// The preview road needs the front door to give the basic mode its controls back at the end of
// a preview; without that it reports that the preview was not shown.
// Every saved file is checked, outside the clock, to read back whole. Short mode: one run each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "BenchSupport.h"
#include "FileArrivals.h"
#include "PlainFilters.h"
#include "ProgramReach.h"
#include "ReadBack.h"
#include "RoadPerson.h"
#include "RoadPlatform.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIRoot.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "imageio/Image.h"
#include "imageio/ImageSource.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "launcher/AppDelegate.h"
#include "launcher/DataSourcePort.h"
#include "launcher/DirectTWAINPort.h"
#include "launcher/save/ICMSTR_CLASS.h"
#include "launcher/save/ISM_IMAGE_INFO.h"
#include "launcher/save/ISM_OPTION_INFO.h"
#include "launcher/save/ISM_XFORM_INFO.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/DocumentFinder.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/CorrectionSet.h"
#include "scanmodule/ScanRequest.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ScanController.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/PreviewView.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/modes/basic/StandardMode.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRoadDevice = "Vantrel TS-800 Virtual";
constexpr std::uint32_t kRoadBlock = 0x100000;

std::map<std::string, std::vector<double>>& roadTimes() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}

bool runFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.001);
  return done();
}

// --- the program

struct Road {
  std::unique_ptr<Zorvik_AppDelegate> delegate;
  std::shared_ptr<fnd::Timer> answerer;
  std::vector<fnd::NotificationCenter::Token> tokens;
  bool ready = false;

  Dravon_DirectTWAIN* dataSource() const { return benchsupport::dataSourceOf(delegate.get()); }
  Quirel_UserInterfaceModule* controller() const { return benchsupport::controllerOf(delegate.get()); }
  Quirel_StandardMode* mode() const { return controller() ? controller()->getStandardMode() : nullptr; }
  bool enabled() const {
    Quirel_UserInterfaceModule* c = controller();
    Quirel_MainWindow* w = c && c->getMainWindow() ? c->getMainWindow()->getWindow() : nullptr;
    return w && w->isVisible() && w->isEnabled() && mode() && mode()->getWindowMaskView() == nullptr;
  }
};

Road& road() {
  static Road r;
  return r;
}

QWidget* previewWidget() {
  Quirel_StandardMode* mode = road().mode();
  Quirel_PreviewView* view = mode && mode->getPreviewView() ? mode->getPreviewView()->getImageView() : nullptr;
  return view ? view->nativeWidget() : nullptr;
}

using benchsupport::roadPerson;

bool startRoad() {
  fnd::PropertyList::Result devices =
      fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/devices/VirtualDevices.plist");
  if (!devices.ok()) return false;
  fnd::Array entries = devices.value->toDictionary().array("Devices");
  if (entries.empty()) return false;
  fnd::Dictionary first = entries.front().toDictionary();
  fnd::Dictionary behaviour = first.dictionary("Behaviour");
  behaviour.set("LineDelay", fnd::Value(0.0));
  first.set("Behaviour", fnd::Value(behaviour));
  const std::string deviceFile = fnd::Paths::tempDir() + "/Devices.plist";
  if (!fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{first}}}), deviceFile))
    return false;

  Road& r = road();
  r.delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, deviceFile);
  // A box nobody expected is answered OK within a tick; the boxes a road expects are answered
  // the moment they are up (answerBoxAtOnce), which this one leaves alone.
  r.answerer = fnd::Timer::scheduled(
      0.05, true,
      [](fnd::Timer&) {
        kit::Application& a = kit::Application::shared();
        if (a.modalWindow() && a.pendingModalResponders() == 0) a.stopModalWithCode(1);
      },
      fnd::kCommonModes);
  kit::Application::shared().setDelegate(r.delegate.get());
  r.delegate->applicationDidFinishLaunching(kit::Application::shared());
  r.ready = runFor([&] { return r.delegate->uiNotOpen() == 0 && r.enabled(); }, 30) && r.controller()->getMode() == 0;
  return r.ready;
}

// The save-folder notice after each scan is answered OK as soon as it is up, as by a user
// waiting for it: the scan's time holds the box's own cost, not the answerer's tick. A responder
// the last scan left unused (no box came) serves the next one.
void answerBoxAtOnce() {
  kit::Application& a = kit::Application::shared();
  if (a.pendingModalResponders() == 0)
    a.onNextModalWindow([](kit::Window&) { kit::Application::shared().stopModalWithCode(1); });
}

void stopRoad() {
  Road& r = road();
  if (!r.delegate) return;
  r.delegate->closeRequest();
  r.answerer->invalidate();
  r.tokens.clear();
  kit::Application::shared().setDelegate(nullptr);
  r.delegate.reset();
}

std::string freshFolder() {
  const std::string folder = fnd::Paths::tempDir() + "/saved";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  return folder;
}

// --- the scanner and the save pipeline alone

velmor::Scene roadScene() {
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kRoadDevice}});
  return velmor::Scene::platen(model.platenWidth, model.platenHeight);
}

struct Area {
  int resolution = 0, x = 0, y = 0, width = 0, height = 0;
};

// The road's last scan request, as the data source received it.
fnd::Dictionary& scanRequest() {
  static fnd::Dictionary request;
  return request;
}

// The corrections the road's scan asked of the scan module, read as the module reads them.
velmor::CorrectionSet requestedCorrections() {
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kRoadDevice}});
  const velmor::ScanRequest request = velmor::ScanRequest::fromDictionary(scanRequest(), model);
  return request.areas.empty() ? velmor::CorrectionSet() : request.areas.front().corrections;
}

// The area the road's scan saved: the first document the scanner found (where the preview put
// its frame), at the size and resolution of the saved file.
Area& scannedArea() {
  static Area a;
  return a;
}

void noteSavedArea(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    auto source = imageio::ImageSource::createWithPath(e.path().string());
    imageio::ImageRef image = source && source->count() ? source->createImageAtIndex(0) : nullptr;
    if (!image) continue;
    const fnd::Dictionary props = source->copyPropertiesAtIndex(0) ? *source->copyPropertiesAtIndex(0) : fnd::Dictionary();
    const int resolution = int(props.real("DPIWidth"));
    // The scene is kept: a reference into a temporary's documents would dangle.
    const velmor::Scene scene = roadScene();
    const auto& doc = scene.documents().front();
    scannedArea() = Area{resolution, int(doc.x * resolution), int(doc.y * resolution), int(image->width()),
                         int(image->height())};
  }
}

// The rows of area `a` rendered block by block into the save driver, JPEG with EXIF.
struct Parts {
  double render = 0, filter = 0, save = 0;
};
bool renderAndSave(SaveModuleCore& core, const Area& a, const std::string& folder,
                   const velmor::CorrectionSet& corrections, Parts* parts) {
  const velmor::Scene scene = roadScene();
  velmor::RenderSpec area;
  area.resolution = a.resolution;
  area.x = a.x;
  area.y = a.y;
  area.width = a.width;
  area.height = a.height;
  const velmor::ImageRenderer renderer(scene, area);

  // Each part alone, one after the other: the rows rendered (the simulated device's pace), the
  // scan's filters on them through the library (OpenCV's own filters over the whole image in
  // memory, which the module's band filter does a band at a time), then the save.
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  const auto lap = [&start] {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    start = now;
    return seconds;
  };
  const std::size_t pixelRow = renderer.rowBytes();
  std::vector<std::uint8_t> pixels(pixelRow * std::size_t(a.height));
  for (int y = 0; y < a.height; ++y) renderer.renderRow(y, pixels.data() + pixelRow * std::size_t(y));
  parts->render = lap();
  if (corrections.needsNeighbours()) {
    cv::Mat image(a.height, a.width, CV_8UC3, pixels.data());
    benchsupport::PlainFilters(corrections, a.resolution).apply(image);
  }
  parts->filter = lap();

  std::unique_ptr<ICMSTR_CLASS> temp;
  const std::string tempText = fnd::Paths::tempDir();
  CM_CreateStringWithNSString(&temp, &tempText, 1024);
  CMResult rc = core.SetTempFolderPath(temp.get());
  const std::string name = "IMG";
  const std::string path = folder + "/IMG_alone.jpg";
  if (rc == CM_OK) rc = core.SetSaveFileInfo(&name, &path, &folder, SM_FORMAT_TIFF, 2, 0, nullptr);
  std::unique_ptr<ISM_XFORM_INFO> xform;
  SM_CreateXformInfo(&xform);
  xform->SetFormat(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  // The quality the road's default preferences give (medium), so both encode the same way.
  xform->SetCompression(SM_COMPRESSION_MEDIUM);
  const std::string app = "Trivolan", device = kRoadDevice;
  xform->SetAppName(&app);
  xform->SetDeviceName(&device);
  if (rc == CM_OK) rc = core.SetXformInfo(xform.get());
  if (rc == CM_OK) rc = core.StartXformThread();
  SM_ImageProperty_Struct property{std::uint32_t(a.width), std::uint32_t(a.height), 8, 3, double(a.resolution),
                                   double(a.resolution)};
  std::unique_ptr<ISM_IMAGE_INFO> image;
  SM_CreateImageInfoWithProperty(&image, &property, &path, &path);
  if (rc == CM_OK) rc = core.StartXformImage(image.get());
  const std::uint32_t rowBytes = std::uint32_t(renderer.rowBytes());
  const std::uint32_t perBlock = kRoadBlock / rowBytes;
  std::vector<std::uint8_t> block(kRoadBlock);
  for (std::uint32_t y = 0; rc == CM_OK && y < std::uint32_t(a.height); y += perBlock) {
    const std::uint32_t n = std::min(perBlock, std::uint32_t(a.height) - y);
    std::memcpy(block.data(), pixels.data() + std::size_t(y) * rowBytes, std::size_t(n) * rowBytes);
    rc = core.WriteImageLines(y, n, rowBytes, kRoadBlock, block.data());
  }
  std::unique_ptr<ISM_OPTION_INFO> option;
  SM_CreateOptionInfo(&option);
  option->SetRotation(SM_ROTATE_0);
  option->SetOptionSwitch(SM_SWITCH_4081);
  if (rc == CM_OK) rc = core.EndXformImage(option.get());
  if (rc == CM_OK) {
    core.SetEndXformFlag(0);
    xform->SetFormat(SM_FORMAT_TIFF, SM_FORMAT_JPEG_EXIF);
    core.SetXformInfo(xform.get());
    rc = core.StartFinalXformThread();
  }
  core.EndXform();
  // Woken when the final pass's worker finishes, as the transfer loop is.
  core.WaitForRunningWorkers(SaveModuleCore::kWorkerWaitMs);
  parts->save = lap();
  return rc == CM_OK && core.GetErrorMessage() == CM_OK && fs::exists(path);
}

// --- the benchmarks

void BM_PreviewRoad(benchmark::State& state) {
  Road& r = road();
  if (!r.ready) return state.SkipWithError("the program did not show the basic mode");
  QWidget* view = previewWidget();
  if (!view) return state.SkipWithError("the basic mode has no preview view");
  kit::View& button = *r.mode()->getPreviewButton()->getColorPushBT();
  benchsupport::RoadPerson& p = *roadPerson();
  for (auto _ : state) {
    if (!p.aim(button)) return state.SkipWithError("the Preview button is not shown");
    // The click disables the window; the preview is shown when it is enabled again, and seen once
    // the preview view's paint after that is on the screen (paints before the click took effect
    // do not count).
    bool disabled = false;
    std::chrono::steady_clock::time_point disabledAt;
    const auto noteDisabled = [&] {
      if (r.enabled()) return;
      if (!disabled) disabledAt = std::chrono::steady_clock::now();
      disabled = true;
    };
    p.await([&](QWidget* painted) {
      noteDisabled();
      return disabled && painted == view && r.enabled() && r.mode()->getFocusCrop();
    });
    const auto start = std::chrono::steady_clock::now();
    if (!p.click(button)) {
      p.giveUp();
      return state.SkipWithError("the Preview button could not be clicked");
    }
    const bool ok = runFor(
        [&] {
          noteDisabled();
          return disabled && r.enabled() && r.mode()->getFocusCrop();
        },
        60);
    const auto shown = std::chrono::steady_clock::now();
    const auto end = p.end(shown);
    if (!ok) return state.SkipWithError("the preview was not shown");
    const double seconds = std::chrono::duration<double>(end - start).count();
    // Where the road's time goes: the click taken (the window disabled), the window taking clicks
    // again with a frame, the preview view painted.
    roadTimes()["PreviewDisabled"].push_back(std::chrono::duration<double>(disabledAt - start).count());
    roadTimes()["PreviewShown"].push_back(std::chrono::duration<double>(shown - start).count());
    roadTimes()["PreviewRoad"].push_back(seconds);
    state.SetIterationTime(seconds);
  }
}

// The preview's work alone: the platen rendered at the preview resolution (the device's pace,
// printed apart), the documents found on it, and each found frame given the basic frame's unsharp
// mask through OpenCV, as the preview shows the frames corrected.
void BM_PreviewRenderAlone(benchmark::State& state) {
  const velmor::Scene scene = roadScene();
  velmor::RenderSpec area;
  area.resolution = velmor::ScanController::kPreviewResolution;
  area.width = int(scene.width() * area.resolution);
  area.height = int(scene.height() * area.resolution);
  const velmor::ImageRenderer renderer(scene, area);
  std::vector<std::uint8_t> image(renderer.rowBytes() * std::size_t(renderer.rows()));
  velmor::CorrectionSet frame;
  frame.unsharp = 1;  // every basic frame's
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int row = 0; row < renderer.rows(); ++row) renderer.renderRow(row, image.data() + renderer.rowBytes() * std::size_t(row));
    const auto rendered = std::chrono::steady_clock::now();
    const auto found = velmor::DocumentFinder::find(image.data(), area.width, area.height, area.resolution);
    for (const auto& d : found) {
      const int w = std::min(d.width, area.width - d.x), h = std::min(d.height, area.height - d.y);
      if (w <= 0 || h <= 0) continue;
      std::vector<std::uint8_t> crop(std::size_t(w) * std::size_t(h) * 3);
      for (int y = 0; y < h; ++y)
        std::memcpy(crop.data() + std::size_t(y) * std::size_t(w) * 3,
                    image.data() + renderer.rowBytes() * std::size_t(d.y + y) + std::size_t(d.x) * 3, std::size_t(w) * 3);
      cv::Mat picture(h, w, CV_8UC3, crop.data());
      benchsupport::PlainFilters(frame, area.resolution).apply(picture);
      benchmark::DoNotOptimize(crop.data());
    }
    const auto end = std::chrono::steady_clock::now();
    if (!benchsupport::check(!found.empty(), "the documents on the preview were found")) return state.SkipWithError("no document");
    const double seconds = std::chrono::duration<double>(end - start).count();
    roadTimes()["PreviewRenderAlone"].push_back(seconds);
    roadTimes()["PreviewRenderOnly"].push_back(std::chrono::duration<double>(rendered - start).count());
    state.SetIterationTime(seconds);
  }
}

void BM_ScanRoad(benchmark::State& state) {
  Road& r = road();
  if (!r.ready || !r.mode()->getFocusCrop()) return state.SkipWithError("no preview to scan from");
  auto token = fnd::NotificationCenter::defaultCenter().observe(
      "StandardMode_Scan", nullptr, [](const fnd::Notification& n) {
        if (n.info()) scanRequest() = *n.info();
      });
  for (auto _ : state) {
    const std::string folder = freshFolder();
    r.controller()->getPreferenceInfo()->setSavePath(folder);
    answerBoxAtOnce();
    kit::View& button = *r.mode()->getScanButton()->getColorPushBT();
    benchsupport::RoadPerson& p = *roadPerson();
    if (!p.aim(button)) return state.SkipWithError("the Scan button is not shown");
    benchsupport::FileArrivals arrivals(folder);
    if (!arrivals.watching()) return state.SkipWithError("the save folder cannot be watched");
    // The end: the main window's first paint once the scan has taken the window from the person
    // and given it back, on the screen, and the file there (whichever is later).
    QWidget* window = benchsupport::mainWindowOf(road().delegate.get());
    p.awaitGivenBack(window, [&r] { return r.enabled(); });
    const auto start = std::chrono::steady_clock::now();
    if (!p.click(button)) {
      p.giveUp();
      return state.SkipWithError("the Scan button could not be clicked");
    }
    const bool ok = runFor([&] { return p.givenBack() && !r.delegate->isTransferring() && !r.delegate->isScanning() &&
                                        !fs::is_empty(folder); },
                           120);
    const auto done = std::chrono::steady_clock::now();
    const auto end = p.end(done);
    if (!ok) return state.SkipWithError("the scan was not saved");
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(folder)) saved.push_back(e.path());
    const auto landed = saved.size() == 1 ? arrivals.last(saved.front().filename().string()) : std::nullopt;
    if (!landed) return state.SkipWithError("the scan's one file was not seen landing");
    const double seconds = std::chrono::duration<double>(std::max(end, *landed) - start).count();
    roadTimes()["ScanFile"].push_back(std::chrono::duration<double>(*landed - start).count());
    roadTimes()["ScanRoad"].push_back(seconds);
    roadTimes()["ScanDone"].push_back(std::chrono::duration<double>(done - start).count());
    state.SetIterationTime(seconds);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (!benchsupport::readsBack(e.path().string())) return state.SkipWithError("the saved scan does not read back");
    noteSavedArea(folder);
  }
  const Area a = scannedArea();
  state.counters["megapixels"] = double(a.width) * a.height / 1e6;
  state.counters["dpi"] = a.resolution;
}

void BM_ScanRenderAndSaveAlone(benchmark::State& state) {
  const Area a = scannedArea();
  if (a.width <= 0 || a.height <= 0) return state.SkipWithError("the road sent no scan to compare with");
  const velmor::CorrectionSet corrections = requestedCorrections();
  // No library does the corrections made from the image's statistics: a road that asks for them
  // is judged with that part in its time only.
  static bool told = false;
  if (corrections.needsStatistics() && !std::exchange(told, true))
    std::printf("note: the road's scan also asks for corrections made from the image's statistics, not in the baseline\n");
  state.counters["unsharp"] = corrections.unsharp;
  state.counters["dust"] = corrections.dust;
  SaveModuleCore core;
  core.Initialize();
  for (auto _ : state) {
    const std::string folder = freshFolder();
    const auto start = std::chrono::steady_clock::now();
    Parts parts;
    const bool ok = renderAndSave(core, a, folder, corrections, &parts);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("the image was not saved");
      break;
    }
    if (!benchsupport::readsBack(folder + "/IMG_alone.jpg", std::size_t(a.width), std::size_t(a.height))) {
      state.SkipWithError("the saved image does not read back");
      break;
    }
    roadTimes()["ScanRenderAndSaveAlone"].push_back(seconds);
    roadTimes()["ScanRenderAlone"].push_back(parts.render);
    roadTimes()["ScanFilterAlone"].push_back(parts.filter);
    roadTimes()["ScanSaveAlone"].push_back(parts.save);
    state.SetIterationTime(seconds);
  }
  core.Terminate();
  state.counters["megapixels"] = double(a.width) * a.height / 1e6;
}

void registerRoad() {
  // The baselines beside their roads, in an order that turns from round to round; the scan's
  // baseline needs the area the road's request named, so the first round scans first.
  using Bench = void (*)(benchmark::State&);
  const std::pair<const char*, Bench> even[] = {{"PreviewRenderAlone", &BM_PreviewRenderAlone},
                                                {"PreviewRoad", &BM_PreviewRoad},
                                                {"ScanRoad", &BM_ScanRoad},
                                                {"ScanRenderAndSaveAlone", &BM_ScanRenderAndSaveAlone}};
  const std::pair<const char*, Bench> odd[] = {{"PreviewRoad", &BM_PreviewRoad},
                                               {"PreviewRenderAlone", &BM_PreviewRenderAlone},
                                               {"ScanRenderAndSaveAlone", &BM_ScanRenderAndSaveAlone},
                                               {"ScanRoad", &BM_ScanRoad}};
  for (int round = 0; round < benchsupport::rounds(15); ++round)
    for (const auto& [name, fn] : round % 2 == 0 ? even : odd)
      benchmark::RegisterBenchmark(name, fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void printRatios(const std::string& platform) {
  auto& t = roadTimes();
  auto spread = [&](const char* name) { return benchsupport::spreadOf(t[name], "%.4f"); };
  std::printf("\non %s:\n", platform.c_str());
  std::vector<double> previewRatios, scanRatios, scanSerialRatios;
  for (std::size_t i = 0; i < t["PreviewRoad"].size() && i < t["PreviewRenderAlone"].size(); ++i)
    previewRatios.push_back(t["PreviewRoad"][i] / t["PreviewRenderAlone"][i]);
  // The module renders, filters and hands rows to the save pipeline on threads of their own: the
  // most the road can reach is its slowest part alone.
  for (std::size_t i = 0; i < t["ScanRoad"].size() && i < t["ScanRenderAlone"].size(); ++i) {
    scanRatios.push_back(t["ScanRoad"][i] / std::max({t["ScanRenderAlone"][i], t["ScanFilterAlone"][i], t["ScanSaveAlone"][i]}));
    scanSerialRatios.push_back(t["ScanRoad"][i] / t["ScanRenderAndSaveAlone"][i]);
  }
  const char* end = roadPerson()->onScreen() ? "on the screen" : "its paint begun";
  std::printf("  clicks %s\n", roadPerson()->onScreen()
                                   ? "through the X server (XTEST), ends on the screen (DAMAGE after the paint)"
                                   : "posted to the program's queue, ends as the paint begins");
  std::printf("  preview road (click to the preview %s): %s s\n", end, spread("PreviewRoad").c_str());
  std::printf("  its work alone (rendering, the documents found, the frames' unsharp mask): %s s; rendering alone %s s\n",
              spread("PreviewRenderAlone").c_str(), spread("PreviewRenderOnly").c_str());
  std::printf("  of the preview road: the click taken (window disabled) at %s s, the window taking clicks again at "
              "%s s\n",
              spread("PreviewDisabled").c_str(), spread("PreviewShown").c_str());
  std::printf("  preview road / its work alone, each round: %s  <- goal at most 1.3\n",
              benchsupport::spreadOf(previewRatios, "%.2f").c_str());
  if (roadPerson()->unpainted() > 0)
    std::printf("  %d round(s) whose paint was not seen within 1 s of the window taking clicks: timed to that moment\n",
                roadPerson()->unpainted());
  std::printf("  scan road (click to the complete file and the window taking clicks again %s): %s s; to the file "
              "landing %s s; to the save ended and the window enabled, as the loop saw it, %s s\n",
              end, spread("ScanRoad").c_str(), spread("ScanFile").c_str(), spread("ScanDone").c_str());
  std::printf("  alone: rendering (the simulated device's pace) %s s, the filters through OpenCV %s s, the save %s s, "
              "one after the other %s s\n",
              spread("ScanRenderAlone").c_str(), spread("ScanFilterAlone").c_str(), spread("ScanSaveAlone").c_str(),
              spread("ScanRenderAndSaveAlone").c_str());
  std::printf("  scan road / the slowest part alone, each round: %s  <- goal at most 1.2; / all parts one after the "
              "other %s\n",
              benchsupport::spreadOf(scanRatios, "%.2f").c_str(), benchsupport::spreadOf(scanSerialRatios, "%.2f").c_str());
  std::printf("  load: %s\n", benchsupport::loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Everything the program writes goes to a folder of its own.
  const std::string base = benchsupport::isolateProgramFolders("basic-road-bench");
  benchsupport::RoadPlatform platform;
  if (!platform.choose(base)) return benchsupport::exitStatus();

  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!startRoad()) std::fprintf(stderr, "the program did not show the basic mode\n");
  benchsupport::RoadPerson someone;
  roadPerson() = &someone;
  benchsupport::check(someone.open(platform.display(), benchsupport::mainWindowOf(road().delegate.get())),
                      "XTEST and DAMAGE on the X server");
  registerRoad();
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  printRatios(platform.name());
  roadPerson() = nullptr;
  stopRoad();
  benchsupport::check(platform.offscreenToo(argv), "the offscreen run");
  std::error_code ec;
  fs::remove_all(base, ec);
  return benchsupport::exitStatus();
}
