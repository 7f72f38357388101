// A feeder batch over SANE: the real program scanning the ten pages of SANE's test feeder
// (200 x 200 mm, colour, 8 bits, at 300 and at 600 dpi) to TIFF files, against scanimage
// scanning the same pages in one run (--batch) and each of its pages then flushed to the disk.
//
// The program is started offscreen on the test device (its device open before any clock) and
// asked for the batch as its basic mode asks (the scan request posted to its data source, no
// correction); each page's file lands under its name once written, flushed and renamed, its
// folder flushed after it, which a watcher thread times as it happens. scanimage says "Scanning
// page N" before it starts a page and "Scanned page N" once the page is written; its pages are
// flushed with their folder one by one after its run, each flush timed.
//
// Judged (median of the rounds' ratios, goal at most 1.5 at 300 dpi and 1.2 at 600 dpi): the
// program's time a page, from one page's file landing to the next's (pages 2 to 10, so the
// start is left out on both sides), against scanimage's time a page (from one "Scanned page" to
// the next) plus that page's flush. Printed beside: the time from the scan module's end of each
// page (its last row read from SANE) to the page's durable file, against scanimage's flush of a
// page: the program's own fixed time a page.
// SANE reads a configuration folder of this program's own (SANE_CONFIG_DIR), never the machine's.
// Short mode: one round at 50 dpi.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FileArrivals.h"
#include "ProgramReach.h"
#include "ReadBack.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIRoot.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "kit/Application.h"
#include "launcher/AppDelegate.h"
#include "launcher/DataSourcePort.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 10;  // SANE's test feeder holds ten
constexpr double kSideMm = 200;

std::vector<int> resolutions() { return benchsupport::shortMode() ? std::vector<int>{50} : std::vector<int>{300, 600}; }

std::map<std::string, std::vector<double>>& times() {
  static std::map<std::string, std::vector<double>> t;
  return t;
}
std::string key(int dpi, const char* what) { return std::to_string(dpi) + " " + what; }

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// SANE's test device alone, with a picture that is not one colour.
void configureSane(const std::string& base) {
  const std::string folder = base + "/sane";
  fs::create_directories(folder);
  std::ofstream(folder + "/dll.conf") << "test\n";
  std::ofstream(folder + "/test.conf") << "number_of_devices 1\ntest-picture \"Color pattern\"\n";
  setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
  unsetenv("TRIVOLAN_DEVICE_FILE");
}

std::string freshFolder(const std::string& name) {
  const std::string folder = fnd::Paths::tempDir() + "/" + name;
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  return folder;
}

bool runFor(const std::function<bool()>& done, double limit) { return benchsupport::runLoopUntil(done, limit, 0.001); }

// --- the program

struct Program {
  std::unique_ptr<Zorvik_AppDelegate> delegate;
  std::shared_ptr<fnd::Timer> answerer;
  bool ready = false;
  Dravon_DirectTWAIN* dataSource() const { return benchsupport::dataSourceOf(delegate.get()); }
  const void* root() const {
    Dravon_DirectTWAIN* ds = dataSource();
    Dravon_UIRoot* r = ds ? ds->userInterfaceRoot() : nullptr;
    return r ? r->notificationSender() : nullptr;
  }
};
Program& program() {
  static Program p;
  return p;
}

bool startProgram() {
  Program& p = program();
  p.delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
  // Any box is answered with OK.
  p.answerer = benchsupport::answerEveryBox(true);
  benchsupport::launchProgram(*p.delegate);
  p.ready = runFor([&] { return p.delegate->uiNotOpen() == 0 && p.root(); }, 60);
  return p.ready;
}

void stopProgram() {
  Program& p = program();
  benchsupport::closeProgram(p.delegate, p.answerer);
}

// The moments the scan module ended its pages (posted on its own thread).
struct PageEnds {
  std::mutex mutex;
  std::vector<Clock::time_point> at;
};

// The ten pages through the program: each file's landing and each page's end at the module.
void BM_ProgramBatch(benchmark::State& state) {
  Program& p = program();
  if (!p.ready) return state.SkipWithError("the program did not open SANE's test device");
  const int dpi = int(state.range(0));
  const int side = int(kSideMm / 25.4 * dpi);
  auto ends = std::make_shared<PageEnds>();
  auto token = fnd::NotificationCenter::defaultCenter().observe("SM_PAGE_END", nullptr, [ends](const fnd::Notification&) {
    std::lock_guard lock(ends->mutex);
    ends->at.push_back(Clock::now());
  });
  for (auto _ : state) {
    const std::string folder = freshFolder("saved");
    {
      std::lock_guard lock(ends->mutex);
      ends->at.clear();
    }
    benchsupport::FileArrivals arrivals(folder);
    if (!arrivals.watching()) return state.SkipWithError("the save folder cannot be watched");
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(Dravon_DirectTWAIN::kSaveInfoNotification, p.root(),
                fnd::makeShared(fnd::Dictionary{{"SaveFilePath", folder}, {"SaveFileFormat", 1LL}, {"SaveCompression", 0}}));
    const fnd::Dictionary crop{{"Resolution", dpi},
                               {"ScanRect", fnd::Dictionary{{"X", 0}, {"Y", 0}, {"width", side}, {"height", side}}}};
    const auto start = Clock::now();
    center.post("StandardMode_Scan", p.root(),
                fnd::makeShared(fnd::Dictionary{
                    {"ScanSetting", fnd::Dictionary{{"ColorMode", 2}, {"TemporaryPath", fnd::Paths::tempDir()}, {"NoCloseUI", 1}}},
                    {"InputSource", 1},
                    {"BitDepth", 8},
                    {"CropItem", fnd::Array{crop}}}));
    auto filesIn = [&] {
      std::size_t n = 0;
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec)) n += e.path().extension() == ".tif" ? 1 : 0;
      return n;
    };
    const bool ok = runFor([&] { return filesIn() >= kPages && !p.delegate->isTransferring() && !p.delegate->isScanning(); }, 600);
    const double whole = seconds(start, Clock::now());
    if (!ok) return state.SkipWithError("the program did not save ten pages");
    std::vector<std::pair<Clock::time_point, fs::path>> landed;
    for (const auto& e : fs::directory_iterator(folder)) {
      const auto at = arrivals.last(e.path().filename().string());
      if (!at) return state.SkipWithError("a page's file was not seen landing");
      if (!benchsupport::readsBack(e.path().string(), std::size_t(side), std::size_t(side)))
        return state.SkipWithError("a saved page does not read back at its size");
      landed.emplace_back(*at, e.path());
    }
    std::sort(landed.begin(), landed.end());
    std::vector<Clock::time_point> pageEnds;
    {
      std::lock_guard lock(ends->mutex);
      pageEnds = ends->at;
    }
    if (landed.size() != std::size_t(kPages) || pageEnds.size() < std::size_t(kPages))
      return state.SkipWithError("the batch did not give ten pages");
    std::vector<double> periods, tails;
    for (int i = 1; i < kPages; ++i) periods.push_back(seconds(landed[i - 1].first, landed[i].first));
    for (int i = 0; i < kPages; ++i) tails.push_back(seconds(pageEnds[i], landed[i].first));
    times()[key(dpi, "program page")].push_back(benchsupport::medianOf(periods));
    times()[key(dpi, "program tail")].push_back(benchsupport::medianOf(tails));
    times()[key(dpi, "program whole")].push_back(whole);
    state.SetIterationTime(benchsupport::medianOf(periods));
  }
}

// The same ten pages by scanimage, each flushed after its run.
void BM_ScanimageBatch(benchmark::State& state) {
  const int dpi = int(state.range(0));
  const int side = int(kSideMm / 25.4 * dpi);
  char options[256];
  std::snprintf(options, sizeof options,
                "scanimage -d test:0 --source 'Automatic Document Feeder' --mode Color --depth 8 --resolution %d "
                "-l 0 -t 0 -x %.6f -y %.6f --format=tiff",
                dpi, side * 25.4 / dpi, side * 25.4 / dpi);
  for (auto _ : state) {
    const std::string folder = freshFolder("scanimage");
    const std::string line =
        std::string("timeout -k 5 120 ") + options + " --batch=" + folder + "/page%d.tif 2>&1 >/dev/null";
    std::map<int, Clock::time_point> began, ended;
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
    ::pclose(messages);  // its status tells the feeder's end ("out of documents"), not a failure
    const double whole = seconds(start, Clock::now());
    std::vector<double> flushes;
    for (int i = 1; i <= kPages; ++i) {
      const std::string path = folder + "/page" + std::to_string(i) + ".tif";
      if (!ended.count(i) || !benchsupport::readsBack(path, std::size_t(side), std::size_t(side)))
        return state.SkipWithError("scanimage did not write ten pages");
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      const auto flushStart = Clock::now();
      const bool synced = fd >= 0 && benchsupport::syncFileAndFolder(fd, path);
      flushes.push_back(seconds(flushStart, Clock::now()));
      if (fd >= 0) ::close(fd);
      if (!synced) return state.SkipWithError("scanimage's page could not be flushed");
    }
    std::vector<double> periods;
    for (int i = 2; i <= kPages; ++i)
      periods.push_back(seconds(ended[i - 1], ended[i]) + flushes[std::size_t(i - 1)]);
    // Page 1's flush carries what the kernel had not written of the run before it: left out.
    times()[key(dpi, "scanimage page")].push_back(benchsupport::medianOf(periods));
    times()[key(dpi, "scanimage flush")].push_back(
        benchsupport::medianOf(std::vector<double>(flushes.begin() + 1, flushes.end())));
    times()[key(dpi, "scanimage whole")].push_back(whole);
    state.SetIterationTime(benchsupport::medianOf(periods));
  }
}

void registerAll() {
  for (const int dpi : resolutions()) {
    const int rounds = benchsupport::rounds(dpi >= 600 ? 5 : 7);
    for (int round = 0; round < rounds; ++round) {
      auto program = [&] {
        benchmark::RegisterBenchmark("ProgramBatch", BM_ProgramBatch)->Args({dpi})->Iterations(1)->UseManualTime();
      };
      auto scanimage = [&] {
        benchmark::RegisterBenchmark("ScanimageBatch", BM_ScanimageBatch)->Args({dpi})->Iterations(1)->UseManualTime();
      };
      if (round % 2 == 0) {
        program();
        scanimage();
      } else {
        scanimage();
        program();
      }
    }
  }
}

void printRatios() {
  using benchsupport::medianOf;
  for (const int dpi : resolutions()) {
    const auto& program = times()[key(dpi, "program page")];
    const auto& scanimage = times()[key(dpi, "scanimage page")];
    std::vector<double> ratios;
    for (std::size_t i = 0; i < program.size() && i < scanimage.size(); ++i) ratios.push_back(program[i] / scanimage[i]);
    if (ratios.empty()) continue;
    std::printf(
        "%d dpi, %zu rounds, medians a page: the program %.3f s, scanimage %.3f s with its flush of %.3f s; program / "
        "scanimage, each round: %s (goal at most %s)\n",
        dpi, ratios.size(), medianOf(program), medianOf(scanimage), medianOf(times()[key(dpi, "scanimage flush")]),
        benchsupport::spreadOf(ratios, "%.2f").c_str(), dpi >= 600 ? "1.2" : "1.5");
    std::printf("  the program from a page's end at the scan module to its durable file: %s s; the whole batch %.2f s, "
                "scanimage's run %.2f s\n",
                benchsupport::spreadOf(times()[key(dpi, "program tail")]).c_str(),
                medianOf(times()[key(dpi, "program whole")]), medianOf(times()[key(dpi, "scanimage whole")]));
  }
  std::printf("load: %s\n", benchsupport::loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = benchsupport::isolateProgramFolders("sane-batch-bench");
  configureSane(base);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchsupport::check(startProgram(), "the program did not open SANE's test device");
  registerAll();
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  printRatios();
  stopProgram();
  std::error_code ec;
  fs::remove_all(base, ec);
  return benchsupport::exitStatus();
}
