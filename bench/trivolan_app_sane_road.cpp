// The whole road over SANE: in the real program, from the Scan button's click until the window,
// the scan saved, is drawn taking clicks again on the screen, colour scans of SANE's test device,
// against scanimage writing the same scan as TIFF, in rounds of the same run whose order turns.
// Three areas: a small one (the top left 50 x 50 mm at 300 dpi), the whole 200 x 200 mm at 300 dpi
// and at 600 dpi. The program runs on our own Xvfb under openbox (the figures judged), then again
// offscreen (support/RoadPlatform.h). On Xvfb the pointer rests on the Scan button before the
// clock, the click goes through the X server (XTEST) and a round ends when the X server reports
// the drawing that follows the main window's first paint after the scan (DAMAGE on its window;
// support/RoadPerson.h); offscreen the click is posted to the program's queue and a round ends
// as that paint begins. The file's moment is taken by a watcher thread as the file lands under
// its name, and printed beside.
// The program's device is open before its clock starts; scanimage is timed the same way, without
// its process start and device open: it scans three pages in one run (--batch), and its scan and
// write is the time from its "Scanning page N" to its "Scanned page N" (pages 2 and 3), which a
// busy machine can only lengthen. The road's file is on the disk when it lands (flushed before its
// rename, then its folder); scanimage leaves its pages to the kernel, so for the same work each of
// its pages is then flushed alike once its run has ended, and that flush is added to its scan and
// write. The road's TIFF is checked to hold scanimage's pixels. Goals (the median of the rounds'
// ratios against the scan, write and flush): whole area at 600 dpi at most 1.2 times, at 300 dpi
// and the small area at most 1.5 times; the ratios against the scan and write alone are printed
// beside. The program's resident memory growth during a scan is printed
// against scanimage's peak resident size (goal at 600 dpi: at most twice). The windows the
// program shows around a scan (scanimage shows none) are measured alone in the same rounds and
// printed beside.
// scanimage corrects nothing, so the program scans with every correction off and no colour
// matching either: both sides do the same work.
// SANE reads a configuration folder of this program's own (SANE_CONFIG_DIR), never the machine's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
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

#include "BenchSupport.h"
#include "CorrectionsOff.h"
#include "FileArrivals.h"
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

bool runFor(const std::function<bool()>& done, double seconds) { return benchsupport::runLoopUntil(done, seconds, 0.001); }

struct Road {
  std::unique_ptr<Zorvik_AppDelegate> delegate;
  std::shared_ptr<fnd::Timer> answerer;
  bool ready = false;
  std::map<std::string, std::string> scanimage;  // each area's scanimage command, without its output
  std::map<std::string, std::string> lastSaved;  // a copy of each area's last TIFF, for the pixels
  long residentBeforeScans = 0;  // KiB, the preview shown, before the first scan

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

using benchsupport::roadPerson;

// The areas scanned: the frame's share of the whole area's width and height from its top left
// corner, and the resolution. The half height is scanned for the peak memory only.
struct Area {
  const char* key;
  const char* label;
  int resolution;
  double width, height;
  int rounds;
  bool againstScanimage;
};
constexpr Area kAreas[] = {
    {"Small", "top left 50 x 50 mm, 300 dpi", 300, 0.25, 0.25, 31, true},
    {"Whole300", "whole 200 x 200 mm, 300 dpi", 300, 1, 1, 15, true},
    {"Whole600", "whole 200 x 200 mm, 600 dpi", 600, 1, 1, 11, true},
    {"Half300", "whole width, top half, 300 dpi", 300, 1, 0.5, 3, false},
};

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
  r.answerer = benchsupport::answerEveryBox(true);
  benchsupport::launchProgram(*r.delegate);
  if (!runFor([&] { return r.delegate->uiNotOpen() == 0 && r.enabled(); }, 60)) return false;
  if (!r.mode()->getPreviewButton()->getColorPushBT()->performClick()) return false;
  r.ready = runFor([&] { return r.enabled() && r.mode()->getHasPreview(); }, 120);
  r.residentBeforeScans = benchsupport::statusKiB("VmRSS");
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
  benchsupport::closeProgram(r.delegate, r.answerer);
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

// The focus frame over the area's share of the whole, from its top left corner, at its
// resolution.
bool frameArea(const Area& area) {
  Road& r = road();
  Quirel_CropInfo* crop = r.mode() ? r.mode()->getFocusCrop() : nullptr;
  if (!crop) return false;
  static SRectDouble whole = crop->getInputRect_Pixel96();
  SRectDouble rect = whole;
  rect.size.width = whole.size.width * area.width;
  rect.size.height = whole.size.height * area.height;
  // The origin is the bottom left corner, y up: the top keeps the top edge.
  rect.origin.y = whole.origin.y + whole.size.height - rect.size.height;
  crop->setInputRect_Pixel96(rect);
  crop->setOutputWidth_Pixel96(rect.size.width);
  crop->setOutputHeight_Pixel96(rect.size.height);
  crop->setResolution(area.resolution);
  r.mode()->updateCropRectFromCrop(*crop, false);
  return true;
}

// Scan click to the window drawn taking clicks again on the screen, the file saved (and, apart,
// to the file landing); state.range(0) indexes kAreas.
void BM_ScanRoad(benchmark::State& state) {
  Road& r = road();
  if (!r.ready) return state.SkipWithError("the program did not show a preview of the SANE device");
  const Area& area = kAreas[state.range(0)];
  const std::string key = std::string("ScanRoad") + area.key;
  if (!frameArea(area)) return state.SkipWithError("the program has no frame to scan");
  fnd::Dictionary request;
  auto token = fnd::NotificationCenter::defaultCenter().observe(
      "AdvancedMode_Scan", nullptr, [&](const fnd::Notification& n) {
        if (n.info()) request = *n.info();
      });
  std::size_t width = 0, height = 0;
  benchsupport::RoadPerson& p = *roadPerson();
  kit::View& button = *r.mode()->getScanButton()->getColorPushBT();
  QWidget* window = benchsupport::mainWindowOf(road().delegate.get());
  for (auto _ : state) {
    const std::string folder = freshFolder("saved");
    r.controller()->getPreferenceInfo()->setSavePath(folder);
    benchsupport::FileArrivals arrivals(folder);
    if (!arrivals.watching()) return state.SkipWithError("the save folder cannot be watched");
    if (!p.aim(button)) return state.SkipWithError("the Scan button is not shown");
    // The end: the main window's first paint once the scan has taken the window from the person
    // and given it back, on the screen, and the file there (whichever is later).
    p.awaitGivenBack(window, [&r] { return r.enabled(); });
    const long before = benchsupport::statusKiB("VmRSS");
    benchsupport::resetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    if (!p.click(button)) {
      p.giveUp();
      return state.SkipWithError("the Scan button could not be clicked");
    }
    const bool ok = runFor([&] { return p.givenBack() && !r.delegate->isTransferring() && !r.delegate->isScanning() &&
                                        !fs::is_empty(folder); },
                           300);
    const auto done = std::chrono::steady_clock::now();
    const auto end = p.end(done);
    if (!ok) return state.SkipWithError("the scan was not saved");
    const long peak = benchsupport::statusKiB("VmHWM");
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(folder)) saved.push_back(e.path());
    if (saved.size() != 1) return state.SkipWithError("the scan did not leave one file");
    const auto landed = arrivals.last(saved.front().filename().string());
    if (!landed) return state.SkipWithError("the saved file was not seen landing");
    const double seconds = std::chrono::duration<double>(std::max(end, *landed) - start).count();
    times()[key].push_back(seconds);
    times()[key + "File"].push_back(std::chrono::duration<double>(*landed - start).count());
    peaks()[key].push_back(double(peak - before) / 1024.0);
    // What the scans before kept resident counts too: the peak above the size before any scan.
    peaks()[key + "AboveFirst"].push_back(double(peak - r.residentBeforeScans) / 1024.0);
    state.SetIterationTime(seconds);
    if (area.againstScanimage) {
      r.lastSaved[area.key] = fnd::Paths::tempDir() + "/road-last-" + area.key + ".tif";
      std::error_code ec;
      fs::copy_file(saved.front(), r.lastSaved[area.key], fs::copy_options::overwrite_existing, ec);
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
    for (const char* correction : {"UnsharpMask", "Descreen", "ReduceDust", "GrainCorrect", "FadingCorrect",
                                   "BacklightCorrect", "CuBS", "AutoTone", "AUTOFINEPHOTO", "AUTOFINEDOCUMENT"})
      if (item.toDictionary().intValue(correction) != 0) return state.SkipWithError("the scan asked for a correction");
  if (area.againstScanimage) r.scanimage[area.key] = scanimageFor(request);
  state.counters["megapixels"] = double(width) * double(height) / 1e6;
  state.counters["dpi"] = area.resolution;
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

// scanimage scanning the area's scan three times in one run (its device opened once), each page
// written as TIFF: it says "Scanning page N" before it starts the device on a page and "Scanned
// page N" once the page is written, and the time between the two, read as the lines come, is one
// scan and write without the process's start, device open and end (the median of pages 2 and 3;
// the whole run is printed beside), and its peak resident size is noted by GNU time as it ends
// (its own, the time-out's and scanimage's: never this program's, which a child shares until it
// runs another program). Outside the
// clock each page reads back, and the first holds the road's pixels. state.range(0) indexes
// kAreas.
void BM_ScanimageTiff(benchmark::State& state) {
  const Area& area = kAreas[state.range(0)];
  const std::string command = road().scanimage[area.key];
  if (command.empty()) return state.SkipWithError("the road sent no scan to compare with");
  const std::string key = std::string("Scanimage") + area.key;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const std::string folder = freshFolder("scanimage");
    // Its messages to the pipe, its (empty) standard output away. SANE's test device now and then
    // hangs in the middle of a run: a run that has not ended in 60 s is ended and run again.
    const std::string peakFile = fnd::Paths::tempDir() + "/scanimage-peak";
    const std::string line = "/usr/bin/time -f %M -o " + peakFile + " timeout -k 5 60 " + command + " --batch=" + folder +
                             "/page%d.tif --batch-count=3 2>&1 >/dev/null";
    std::map<int, Clock::time_point> began, ended;
    double seconds = 0;
    long peakKiB = 0;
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
      std::ifstream(peakFile) >> peakKiB;
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (status != 0) ++scanimageRetries();
    }
    if (status != 0) return state.SkipWithError("scanimage failed three times");
    if (peakKiB <= 0) return state.SkipWithError("GNU time did not tell scanimage's peak (scripts/install-deps installs it)");
    for (int i = 1; i <= 3; ++i) {
      if (!began.count(i) || !ended.count(i)) return state.SkipWithError("scanimage did not tell each page");
      if (!benchsupport::readsBack(folder + "/page" + std::to_string(i) + ".tif"))
        return state.SkipWithError("scanimage's TIFF does not read back");
    }
    const double page = (std::chrono::duration<double>(ended[2] - began[2]).count() +
                         std::chrono::duration<double>(ended[3] - began[3]).count()) / 2;
    // Each page flushed to the disk with its folder, as the road's file is before it lands: page 1
    // first and untimed, so that pages 2 and 3 each carry only their own bytes. Outside the run,
    // the kernel may already have written some of a page, which can only shorten its flush.
    double flush = 0;
    for (int i = 1; i <= 3; ++i) {
      const std::string path = folder + "/page" + std::to_string(i) + ".tif";
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      const auto flushStart = Clock::now();
      const bool flushed = fd >= 0 && benchsupport::syncFileAndFolder(fd, path);
      if (i > 1) flush += std::chrono::duration<double>(Clock::now() - flushStart).count() / 2;
      if (fd >= 0) ::close(fd);
      if (!flushed) return state.SkipWithError("scanimage's page could not be flushed to the disk");
    }
    times()[key].push_back(page);
    times()[key + "Durable"].push_back(page + flush);
    times()[key + "Run"].push_back(seconds);
    peaks()[key].push_back(double(peakKiB) / 1024.0);
    const std::string& roadFile = road().lastSaved[area.key];
    if (!roadFile.empty() && !benchsupport::samePixels(roadFile, folder + "/page1.tif"))
      return state.SkipWithError("the road's TIFF does not hold scanimage's pixels");
    state.SetIterationTime(page);
  }
}

void registerRoad() {
  // Each area's road round and scanimage round in an order that turns (the first round scans
  // first: scanimage scans the area the road's request names), and the windows alone.
  const auto add = [](const std::string& name, void (*fn)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  int most = 0;
  for (const Area& area : kAreas) most = std::max(most, benchsupport::rounds(area.rounds));
  for (int i = 0; i < most; ++i) {
    for (std::size_t a = 0; a < std::size(kAreas); ++a) {
      const Area& area = kAreas[a];
      if (i >= benchsupport::rounds(area.rounds)) continue;
      const std::string road = std::string("ScanRoad") + area.key, scanimage = std::string("ScanimageTiff") + area.key;
      if (!area.againstScanimage) {
        add(road, BM_ScanRoad)->Arg(long(a));
      } else if (i % 2 == 0) {
        add(road, BM_ScanRoad)->Arg(long(a));
        add(scanimage, BM_ScanimageTiff)->Arg(long(a));
      } else {
        add(scanimage, BM_ScanimageTiff)->Arg(long(a));
        add(road, BM_ScanRoad)->Arg(long(a));
      }
    }
    add("WindowsAlone", BM_WindowsAlone);
  }
}

void printRatios(const std::string& platform) {
  auto& t = times();
  auto spread = [&](const std::string& name) { return benchsupport::spreadOf(t[name], "%.4f"); };
  // The first round also touches what stays for later ones (the heap, the read buffers).
  const auto laterPeak = [](const std::vector<double>& v) {
    return v.size() > 1 ? *std::max_element(v.begin() + 1, v.end()) : v.empty() ? 0.0 : v.front();
  };
  std::printf("\non %s:\n", platform.c_str());
  const bool onScreen = roadPerson()->onScreen();
  std::printf("  clicks %s\n", onScreen ? "through the X server (XTEST), ends on the screen (DAMAGE after the paint)"
                                       : "posted to the program's queue, ends as the paint begins");
  for (const Area& area : kAreas) {
    if (!area.againstScanimage) continue;
    const std::string road = std::string("ScanRoad") + area.key, scanimage = std::string("Scanimage") + area.key;
    std::vector<double> ratios, unflushedRatios, fileRatios, memory, memoryAbove;
    for (std::size_t i = 0; i < t[road].size() && i < t[scanimage].size(); ++i) {
      ratios.push_back(t[road][i] / t[scanimage + "Durable"][i]);
      unflushedRatios.push_back(t[road][i] / t[scanimage][i]);
      fileRatios.push_back(t[road + "File"][i] / t[scanimage + "Durable"][i]);
    }
    for (std::size_t i = 0; i < peaks()[road].size() && i < peaks()[scanimage].size(); ++i) {
      memory.push_back(peaks()[road][i] / peaks()[scanimage][i]);
      memoryAbove.push_back(peaks()[road + "AboveFirst"][i] / peaks()[scanimage][i]);
    }
    const char* goal = area.resolution == 600 ? "1.2" : "1.5";
    std::printf("  %s:\n", area.label);
    std::printf("    road, click to the window taking clicks again %s, the file saved: %s s\n",
                onScreen ? "on the screen" : "(its paint begun)", spread(road).c_str());
    std::printf("    scanimage's scan and write (a page's start to its page written, pages 2 and 3 of one run): %s s; "
                "its whole run of three pages %s s\n",
                spread(scanimage).c_str(), spread(scanimage + "Run").c_str());
    std::printf("    scanimage's scan, write and flush (its page then flushed to the disk with its folder, as the road's "
                "file is): %s s\n",
                spread(scanimage + "Durable").c_str());
    std::printf("    road / scanimage's scan, write and flush, each round: %s  <- goal at most %s\n",
                benchsupport::spreadOf(ratios, "%.2f").c_str(), goal);
    std::printf("    road / scanimage's scan and write alone (its page not flushed), each round: %s\n",
                benchsupport::spreadOf(unflushedRatios, "%.2f").c_str());
    std::printf("    click to the file landing: %s s; / scanimage's scan, write and flush %s\n",
                spread(road + "File").c_str(), benchsupport::spreadOf(fileRatios, "%.2f").c_str());
    std::printf("    memory: the program's resident growth during a scan %s MiB (later rounds' most %.1f); scanimage's "
                "peak resident size %s MiB; growth / scanimage's peak, each round %s%s\n",
                benchsupport::spreadOf(peaks()[road], "%.1f").c_str(), laterPeak(peaks()[road]),
                benchsupport::spreadOf(peaks()[scanimage], "%.1f").c_str(),
                benchsupport::spreadOf(memory, "%.2f").c_str(), area.resolution == 600 ? "  <- goal at most 2" : "");
    std::printf("    memory: the program's peak during a scan above its resident size before the run's first scan %s MiB; "
                "/ scanimage's peak, each round %s\n",
                benchsupport::spreadOf(peaks()[road + "AboveFirst"], "%.1f").c_str(),
                benchsupport::spreadOf(memoryAbove, "%.2f").c_str());
  }
  if (scanimageRetries() > 0) std::printf("  scanimage runs that hung or failed and were run again: %d\n", scanimageRetries());
  if (roadPerson()->unpainted() > 0)
    std::printf("  %d round(s) whose paint was not seen within 1 s of the window taking clicks: timed to that moment\n",
                roadPerson()->unpainted());
  std::printf("  the windows the road shows, alone (scanimage shows none): %s s\n", spread("WindowsAlone").c_str());
  std::printf("  peak memory growth per scan at 300 dpi: whole area %.1f MiB, top half %.1f MiB (later rounds' most; "
              "goal: independent of the height)\n",
              laterPeak(peaks()["ScanRoadWhole300"]), laterPeak(peaks()["ScanRoadHalf300"]));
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
  if (!startRoad()) std::fprintf(stderr, "the program did not show a preview of the SANE device\n");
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
