// The whole road over SANE: in the real program, Scan click (on X, the pointer moved and its
// button pressed and released through the X server's XTEST extension; offscreen, posted to its
// event queue) to the final TIFF of a colour scan of SANE's test device, against scanimage writing
// the same scan as TIFF, in rounds of the same run whose order turns: the whole area at 300 dpi
// and at 600 dpi, and a small area (a quarter of each side) at 300 dpi.
// The program runs on our own Xvfb under openbox (the figures judged), then again offscreen
// (support/RoadPlatform.h). The file's moment is taken by a watcher thread as the file lands under
// its name; the moment the window takes clicks again, which follows the file, is printed beside.
// The program's device is open before its clock starts; scanimage is timed the same way, without
// its process start and device open: it scans three pages in one run (--batch), and its scan and
// write is the time from its "Scanning page N" to its "Scanned page N" (pages 2 and 3), which a
// busy machine can only lengthen. The road's TIFF is checked to hold
// scanimage's pixels. Goals (the median of the rounds' ratios): the whole area at most 1.5 times
// at 300 dpi and 1.2 times at 600 dpi, the small area 1.5 times. The windows the program shows
// around a scan (scanimage shows none) are measured alone in the same rounds and printed beside.
// The program's resident memory may grow during the 600 dpi scan by at most twice scanimage's
// peak (the largest resident size of its runs, as the system counts its waited-for children).
// scanimage corrects nothing, so the program scans with every correction off and no colour
// matching either: both sides do the same work.
// SANE reads a configuration folder of this program's own (SANE_CONFIG_DIR), never the machine's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "BenchSupport.h"
#include "ClickThroughQueue.h"
#include "XTestClick.h"
#include "CorrectionsOff.h"
#include "FileArrivals.h"
#include "ProgramReach.h"
#include "ReadBack.h"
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
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/MainWindow.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::vector<double>>& times() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}

bool runFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.001);
  return done();
}

// The road's cases: state.range(0) of its rounds and of scanimage's.
enum RoadCase : int { kWhole300 = 0, kTopHalf300 = 1, kWhole600 = 2, kSmall300 = 3 };

// The figures' names of a case.
std::string caseKey(int c) {
  switch (c) {
    case kTopHalf300:
      return "ScanRoadHalf";
    case kWhole600:
      return "ScanRoad600";
    case kSmall300:
      return "ScanRoadSmall";
    default:
      return "ScanRoad";
  }
}

struct Road {
  std::unique_ptr<Zorvik_AppDelegate> delegate;
  std::shared_ptr<fnd::Timer> answerer;
  bool ready = false;
  benchsupport::XTestClick clicks;
  std::map<int, std::string> scanimage;  // each case's scanimage command, without its output
  std::map<int, std::string> lastSaved;  // a copy of each case's last TIFF, for the pixels

  Dravon_DirectTWAIN* dataSource() const { return benchsupport::dataSourceOf(delegate.get()); }
  Quirel_UserInterfaceModule* controller() const { return benchsupport::controllerOf(delegate.get()); }
  Quirel* quirel() const { return benchsupport::quirelOf(delegate.get()); }
  Quirel_ExtendMode* mode() const { return controller() ? controller()->getExtendMode() : nullptr; }
  bool enabled() const {
    Quirel_UserInterfaceModule* c = controller();
    Quirel_MainWindow* w = c && c->getMainWindow() ? c->getMainWindow()->getWindow() : nullptr;
    return w && w->isVisible() && w->isEnabled() && mode() && mode()->getWindowMaskView() == nullptr &&
           mode()->getScanButton()->getColorPushBT()->isEnabled() && !mode()->getScanLoop();
  }
};

Road& road() {
  static Road r;
  return r;
}

// SANE's test device alone, with a picture that is not one colour.
void configureSane(const std::string& base) {
  const std::string folder = base + "/sane";
  fs::create_directories(folder);
  std::ofstream(folder + "/dll.conf") << "test\n";
  std::ofstream(folder + "/test.conf") << "number_of_devices 1\ntest-picture \"Color pattern\"\n";
  setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
  unsetenv("TRIVOLAN_DEVICE_FILE");
}

// The preferences' colour setting that matches no colours.
constexpr int kColourSettingNone = 2;

using testcrops::withoutCorrections;

// The program in the advanced tab on the test device, a preview shown, every correction off.
bool startRoad() {
  const std::string settings = fnd::Paths::configDir() + "/";
  fs::create_directories(settings);
  // The advanced tab; the notice of where the file went is turned off, as by a user who scans
  // again and again (it waits for a click after the file is saved).
  if (!fnd::PropertyList::writeFile(
          fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}, {"ShowCloseSavePathMessage", false}}),
          settings + "InitSetting.xml"))
    return false;
  Road& r = road();
  r.delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
  r.answerer = fnd::Timer::scheduled(
      0.05, true,
      [](fnd::Timer&) {
        kit::Application& a = kit::Application::shared();
        if (a.modalWindow() && a.pendingModalResponders() == 0) a.stopModalWithCode(1);
      },
      fnd::kCommonModes);
  kit::Application::shared().setDelegate(r.delegate.get());
  r.delegate->applicationDidFinishLaunching(kit::Application::shared());
  if (!runFor([&] { return r.delegate->uiNotOpen() == 0 && r.enabled(); }, 60)) return false;
  if (!r.mode()->getPreviewButton()->getColorPushBT()->performClick()) return false;
  r.ready = runFor([&] { return r.enabled() && r.mode()->getHasPreview(); }, 120);
  if (r.ready) {
    Quirel_PreferenceInfo& preferences = *r.controller()->getPreferenceInfo();
    preferences.setFileFormat(1);  // TIFF
    for (const int colourMode : {0, 1, 3}) preferences.setColorSetting(colourMode, kColourSettingNone);
    for (Quirel_CropInfo* crop : r.mode()->getAllCrops()) withoutCorrections(*crop);
  }
  return r.ready;
}

void stopRoad() {
  Road& r = road();
  if (!r.delegate) return;
  r.delegate->closeRequest();
  r.answerer->invalidate();
  kit::Application::shared().setDelegate(nullptr);
  r.delegate.reset();
}

std::string freshFolder(const char* name) {
  const std::string folder = fnd::Paths::tempDir() + "/" + name;
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  return folder;
}

// scanimage's options for the area a scan request named (pixels at its resolution): the device
// rounds the near corner to whole millimetres and scanimage adds its sizes to the rounded corner.
std::string scanimageFor(const fnd::Dictionary& request) {
  for (const fnd::Value& item : request.array("CropItem")) {
    const fnd::Dictionary& crop = item.toDictionary();
    const fnd::Dictionary& rect = crop.dictionary("ScanRect");
    const int res = crop.intValue("Resolution");
    if (res <= 0 || rect.real("width") < 1) continue;
    const double k = 254.0 / (res * 10.0);
    const double l = std::lround(rect.real("X")) * k, t = std::lround(rect.real("Y")) * k;
    const double r = (std::lround(rect.real("X")) + std::lround(rect.real("width"))) * k;
    const double b = (std::lround(rect.real("Y")) + std::lround(rect.real("height"))) * k;
    char cmd[256];
    std::snprintf(cmd, sizeof cmd,
                  "scanimage -d test:0 --mode Color --depth 8 --resolution %d -l %.6f -t %.6f -x %.6f -y %.6f "
                  "--format=tiff",
                  res, l, t, r - std::round(l), b - std::round(t));
    return cmd;
  }
  return {};
}

// Growth of the peak resident size during each road round, MiB.
std::map<std::string, std::vector<double>>& peaks() {
  static std::map<std::string, std::vector<double>> p;
  return p;
}

// The focus frame of a case: over the whole area, its top half or its top left quarter of each
// side, at the case's resolution.
bool frameFor(int c) {
  Road& r = road();
  Quirel_CropInfo* crop = r.mode() ? r.mode()->getFocusCrop() : nullptr;
  if (!crop) return false;
  static SRectDouble whole = crop->getInputRect_Pixel96();
  SRectDouble rect = whole;
  // The origin is the bottom left corner, y up: the top part keeps the top edge.
  if (c == kTopHalf300) rect.size.height = whole.size.height / 2;
  if (c == kSmall300) rect.size = {whole.size.width / 4, whole.size.height / 4};
  rect.origin.y = whole.origin.y + whole.size.height - rect.size.height;
  crop->setResolution(c == kWhole600 ? 600 : 300);
  crop->setInputRect_Pixel96(rect);
  crop->setOutputWidth_Pixel96(rect.size.width);
  crop->setOutputHeight_Pixel96(rect.size.height);
  r.mode()->updateCropRectFromCrop(*crop, false);
  return true;
}

// Scan click to final TIFF (and, apart, to the window enabled again) of the case state.range(0)
// (the top half is scanned for the peak memory at another height).
void BM_ScanRoad(benchmark::State& state) {
  Road& r = road();
  if (!r.ready) return state.SkipWithError("the program did not show a preview of the SANE device");
  const int c = static_cast<int>(state.range(0));
  const std::string key = caseKey(c);
  if (!frameFor(c)) return state.SkipWithError("the program has no frame to scan");
  fnd::Dictionary request;
  auto token = fnd::NotificationCenter::defaultCenter().observe(
      "AdvancedMode_Scan", nullptr, [&](const fnd::Notification& n) {
        if (n.info()) request = *n.info();
      });
  std::size_t width = 0, height = 0;
  for (auto _ : state) {
    const std::string folder = freshFolder("saved");
    r.controller()->getPreferenceInfo()->setSavePath(folder);
    benchsupport::FileArrivals arrivals(folder);
    if (!arrivals.watching()) return state.SkipWithError("the save folder cannot be watched");
    const long before = benchsupport::statusKiB("VmRSS");
    benchsupport::resetPeakMemory();
    r.clicks.hover(*r.mode()->getScanButton()->getColorPushBT());
    runFor([&] { return r.clicks.settled(); }, 5);
    const auto start = std::chrono::steady_clock::now();
    if (!r.clicks.click(*r.mode()->getScanButton()->getColorPushBT()))
      return state.SkipWithError("the Scan button is in no window");
    const bool ok = runFor([&] { return r.enabled() && !r.delegate->isTransferring() && !r.delegate->isScanning() &&
                                        !fs::is_empty(folder); },
                           300);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return state.SkipWithError("the scan was not saved");
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(folder)) saved.push_back(e.path());
    if (saved.size() != 1) return state.SkipWithError("the scan did not leave one file");
    const auto landed = arrivals.last(saved.front().filename().string());
    if (!landed) return state.SkipWithError("the saved file was not seen landing");
    const double toFile = std::chrono::duration<double>(*landed - start).count();
    times()[key].push_back(toFile);
    times()[key + "Done"].push_back(seconds);
    peaks()[key].push_back(double(benchsupport::statusKiB("VmHWM") - before) / 1024.0);
    state.SetIterationTime(toFile);
    if (c != kTopHalf300) {
      r.lastSaved[c] = fnd::Paths::tempDir() + "/road-last-" + std::to_string(c) + ".tif";
      std::error_code ec;
      fs::copy_file(saved.front(), r.lastSaved[c], fs::copy_options::overwrite_existing, ec);
    }
    for (const auto& e : fs::directory_iterator(folder)) {
      if (!benchsupport::readsBack(e.path().string())) return state.SkipWithError("the saved scan does not read back");
      if (auto source = imageio::ImageSource::createWithPath(e.path().string())) {
        if (auto image = source->count() ? source->createImageAtIndex(0) : nullptr)
          width = image->width(), height = image->height();
      }
    }
  }
  for (const fnd::Value& item : request.array("CropItem"))
    for (const char* key : {"UnsharpMask", "Descreen", "ReduceDust", "GrainCorrect", "FadingCorrect", "BacklightCorrect",
                            "CuBS", "AutoTone", "AUTOFINEPHOTO", "AUTOFINEDOCUMENT"})
      if (item.toDictionary().intValue(key) != 0) return state.SkipWithError("the scan asked for a correction");
  if (c != kTopHalf300) r.scanimage[c] = scanimageFor(request);
  state.counters["megapixels"] = double(width) * double(height) / 1e6;
}

// The windows the road shows around a scan, alone, driven as the data source drives them in the
// road: the advanced window disabled and drawn, the progress window made, shown and drawn, then
// closed, and the advanced window enabled and drawn. scanimage shows none. In the road the main
// thread does this besides handing every row over, while the device is read on the module's
// thread: it is the part of the road that no faster scan or write can shorten.
void BM_WindowsAlone(benchmark::State& state) {
  Road& r = road();
  Quirel* quirel = r.quirel();
  if (!r.ready || !quirel || !r.enabled()) return state.SkipWithError("the program shows no advanced window");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    quirel->setDisableMainWindowControl();
    quirel->createProgressWindow();
    quirel->showProgressWindow();
    // Both drawn at the loop's next turn, as in the road: the disabled window and the progress
    // window's first drawing.
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
    quirel->closeProgressWindow();
    quirel->setEnableMainWindowControl();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.enabled()) return state.SkipWithError("the advanced window was not enabled again");
    times()["WindowsAlone"].push_back(seconds);
    state.SetIterationTime(seconds);
  }
}

// scanimage runs that hung or failed and were run again.
int& scanimageRetries() {
  static int n = 0;
  return n;
}

// The largest resident size of the waited-for children so far (scanimage's runs), MiB.
double childrenPeakMiB() {
  rusage usage{};
  return ::getrusage(RUSAGE_CHILDREN, &usage) == 0 ? double(usage.ru_maxrss) / 1024.0 : 0.0;
}

// scanimage scanning the road's area three times in one run (its device opened once), each page
// written as TIFF: it says "Scanning page N" before it starts the device on a page and "Scanned
// page N" once the page is written, and the time between the two, read as the lines come, is one
// scan and write without the process's start, device open and end (the median of pages 2 and 3;
// the whole run is printed beside). Outside the clock each page reads back, and the first holds
// the road's pixels.
void BM_ScanimageTiff(benchmark::State& state) {
  const int c = static_cast<int>(state.range(0));
  const std::string key = caseKey(c);
  const std::string command = road().scanimage[c];
  if (command.empty()) return state.SkipWithError("the road sent no scan to compare with");
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const std::string folder = freshFolder("scanimage");
    // Its messages to the pipe, its (empty) standard output away. SANE's test device now and then
    // hangs in the middle of a run: a run that has not ended in 30 s is ended and run again.
    const std::string line =
        "timeout -k 5 30 " + command + " --batch=" + folder + "/page%d.tif --batch-count=3 2>&1 >/dev/null";
    std::map<int, Clock::time_point> began, ended;
    double seconds = 0;
    int status = -1;
    for (int attempt = 0; attempt < 3 && status != 0; ++attempt) {
      freshFolder("scanimage");
      began.clear();
      ended.clear();
      const auto start = Clock::now();
      std::FILE* messages = ::popen(line.c_str(), "r");
      if (!messages) return state.SkipWithError("scanimage could not be started");
      char text[256];
      while (std::fgets(text, sizeof text, messages)) {
        const auto now = Clock::now();
        int page = 0;
        if (std::sscanf(text, "Scanning page %d", &page) == 1) began[page] = now;
        else if (std::sscanf(text, "Scanned page %d", &page) == 1) ended[page] = now;
      }
      status = ::pclose(messages);
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (status != 0) ++scanimageRetries();
    }
    if (status != 0) return state.SkipWithError("scanimage failed three times");
    for (int i = 1; i <= 3; ++i) {
      if (!began.count(i) || !ended.count(i)) return state.SkipWithError("scanimage did not tell each page");
      if (!benchsupport::readsBack(folder + "/page" + std::to_string(i) + ".tif"))
        return state.SkipWithError("scanimage's TIFF does not read back");
    }
    const double page = (std::chrono::duration<double>(ended[2] - began[2]).count() +
                         std::chrono::duration<double>(ended[3] - began[3]).count()) / 2;
    times()[key + "ScanimagePage"].push_back(page);
    times()[key + "ScanimageRun"].push_back(seconds);
    peaks()[key + "Scanimage"].push_back(childrenPeakMiB());
    const std::string& last = road().lastSaved[c];
    if (!last.empty() && !benchsupport::samePixels(last, folder + "/page1.tif"))
      return state.SkipWithError("the road's TIFF does not hold scanimage's pixels");
    state.SetIterationTime(page);
  }
}

void registerRoad() {
  // For each case a road round and a scanimage round in an order that turns (the first round
  // scans first: scanimage scans the area the road's request names), and the windows alone.
  const auto add = [](const char* name, void (*fn)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(name, fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  const int rounds = benchsupport::rounds(15);
  for (int i = 0; i < rounds; ++i) {
    for (const int c : {kWhole300, kWhole600, kSmall300}) {
      if (i % 2 == 0) {
        add("ScanRoad", BM_ScanRoad)->Arg(c);
        add("ScanimageTiff", BM_ScanimageTiff)->Arg(c);
      } else {
        add("ScanimageTiff", BM_ScanimageTiff)->Arg(c);
        add("ScanRoad", BM_ScanRoad)->Arg(c);
      }
    }
    add("WindowsAlone", BM_WindowsAlone);
  }
  // The peak memory at half the height, against the whole area's rounds above.
  for (int i = 0; i < benchsupport::rounds(3); ++i) add("ScanRoadHalfHeight", BM_ScanRoad)->Arg(kTopHalf300);
}

void printRatios(const std::string& platform) {
  auto& t = times();
  auto spread = [&](const std::string& name) { return benchsupport::spreadOf(t[name], "%.4f"); };
  std::printf("\non %s (clicks %s):\n", platform.c_str(),
              road().clicks.throughTheServer() ? "through the X server's XTEST" : "posted to the program's queue");
  struct Shown {
    int c;
    const char* what;
    const char* goal;
  };
  for (const Shown& shown : {Shown{kWhole300, "whole area, 300 dpi", "1.5"}, Shown{kWhole600, "whole area, 600 dpi", "1.2"},
                             Shown{kSmall300, "small area (a quarter of each side), 300 dpi", "1.5"}}) {
    const std::string key = caseKey(shown.c);
    std::vector<double> ratios, doneRatios;
    for (std::size_t i = 0; i < t[key].size() && i < t[key + "ScanimagePage"].size(); ++i) {
      ratios.push_back(t[key][i] / t[key + "ScanimagePage"][i]);
      doneRatios.push_back(t[key + "Done"][i] / t[key + "ScanimagePage"][i]);
    }
    std::printf("  %s:\n", shown.what);
    std::printf("    SANE scan road, click to final file: %s s\n", spread(key).c_str());
    std::printf("    scanimage's scan and write (a page's start to its page written, pages 2 and 3 of one run): %s s; "
                "its whole run of three pages %s s\n",
                spread(key + "ScanimagePage").c_str(), spread(key + "ScanimageRun").c_str());
    std::printf("    road / scanimage's scan and write, each round: %s  <- goal at most %s\n",
                benchsupport::spreadOf(ratios, "%.2f").c_str(), shown.goal);
    std::printf("    click to the window taking clicks again (after the file): %s s; / scanimage's scan and write %s\n",
                spread(key + "Done").c_str(), benchsupport::spreadOf(doneRatios, "%.2f").c_str());
  }
  if (scanimageRetries() > 0) std::printf("  scanimage runs that hung or failed and were run again: %d\n", scanimageRetries());
  std::printf("  the windows the road shows, alone (scanimage shows none): %s s\n", spread("WindowsAlone").c_str());
  // The first round also touches what stays for later ones (the heap, the read buffers).
  const auto laterPeak = [](const std::vector<double>& v) {
    return v.size() > 1 ? *std::max_element(v.begin() + 1, v.end()) : v.empty() ? 0.0 : v.front();
  };
  const auto& p = peaks();
  const double scanimagePeak = p.count("ScanRoad600Scanimage") && !p.at("ScanRoad600Scanimage").empty()
                                   ? p.at("ScanRoad600Scanimage").back()
                                   : 0.0;
  std::printf("  peak memory growth per scan: whole area %.1f MiB, top half %.1f MiB (later rounds' most; "
              "goal: independent of the height); whole area at 600 dpi %.1f MiB against scanimage's peak %.1f MiB "
              "(goal: at most twice)\n",
              laterPeak(peaks()["ScanRoad"]), laterPeak(peaks()["ScanRoadHalf"]), laterPeak(peaks()["ScanRoad600"]),
              scanimagePeak);
  std::printf("  load: %s\n", benchsupport::loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = benchsupport::isolateProgramFolders("sane-road-bench");
  configureSane(base);
  benchsupport::RoadPlatform platform;
  if (!platform.choose(base)) return benchsupport::exitStatus();

  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!platform.offscreen() && !road().clicks.open()) {
    benchsupport::fail("the X server takes no clicks through XTEST");
    std::error_code ec;
    fs::remove_all(base, ec);
    return benchsupport::exitStatus();
  }
  if (!startRoad()) std::fprintf(stderr, "the program did not show a preview of the SANE device\n");
  registerRoad();
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  printRatios(platform.name());
  stopRoad();
  benchsupport::check(platform.offscreenToo(argv), "the offscreen run");
  std::error_code ec;
  fs::remove_all(base, ec);
  return benchsupport::exitStatus();
}
