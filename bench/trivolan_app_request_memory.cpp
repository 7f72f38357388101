// A request's memory as a person's script meets it: the shipped program (build/.../launcher/trivolan,
// started as `trivolan --request FILE`) on the virtual scanner, each run a fresh process whose peak
// resident size and processor time (user and system, every thread) the system's own account of the
// ended child gives (wait4()), its wall time beside. The requests, each saved as JPEG and as TIFF:
//   - one A4 colour sheet from the document feeder, at 300 and at 600 dpi;
//   - the document found on the platen (one blank page, 4.25 x 5.27 inches: the frame-select dialog
//     offers it first, ticked, and its Scan is clicked once the dialog takes clicks), at 4,800 dpi.
// The TIFF request is the JPEG one's baseline: the same scan of the same picture in the same run,
// the two in turn from round to round. Printed, never judged by the exit status: each side's
// medians with their quartiles; the JPEG's peak less the TIFF's in each round; how much the
// JPEG's peak grows from 300 to 600 dpi (goal at most 10 MiB: flat in the picture's size); the
// 4,800 dpi JPEG's peak less the TIFF's (goal at most 30 MiB); the JPEG's processor time over the
// TIFF's in each round.
// The program runs on a real X server (Xvfb under openbox), with folders of its own (settings,
// pictures, temporary files) and a device file naming the one scanner; the window's question
// before a large scan is off in its settings, as a user who ticked it away left it. Checked, outside
// the account: each run ended by itself with status 0 and saved one file, which libjpeg-turbo or
// libtiff decodes whole (a feeder sheet at its A4 size). Short mode: one round of each at 75 dpi.
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ChildAccount.h"
#include "FormatLibraryReadBack.h"
#include "XTestPointer.h"
#include "XvfbDisplay.h"
#include "foundation/PropertyList.h"

namespace {

namespace fs = std::filesystem;

// An A4 sheet, inches.
constexpr double kA4Width = 210 / 25.4, kA4Height = 297 / 25.4;
// The frame-select dialog's title in the English resources.
const char* const kFrameSelectTitle = "Scanner";
// Seconds a run may take before it counts as stuck.
constexpr double kRunLimit = 900;

struct Request {
  std::string name;
  int source;  // "InputSource": 1 the document feeder, 0 the platen
  int dpi;
  int rounds;
};

std::vector<Request> requests() {
  if (benchsupport::shortMode()) return {{"A4 sheet, feeder", 1, 75, 1}, {"document, platen", 0, 75, 1}};
  return {{"A4 sheet, feeder", 1, 300, 7}, {"A4 sheet, feeder", 1, 600, 7}, {"document, platen", 0, 4800, 3}};
}

// "SaveFileFormat": 0 JPEG, any other TIFF.
enum class Format { Jpeg = 0, Tiff = 1 };
const char* nameOf(Format f) { return f == Format::Jpeg ? "JPEG" : "TIFF"; }

std::string label(const Request& r, Format f) {
  return r.name + ", " + std::to_string(r.dpi) + " dpi, " + nameOf(f);
}

struct Figures {
  std::vector<double> peak, processor, wall;
};
std::map<std::string, Figures>& figures() {
  static std::map<std::string, Figures> f;
  return f;
}

struct Setup {
  std::string base, program, devices, log;
  benchsupport::XvfbDisplay display;
  int runs = 0;
  double floorMiB = 0;  // the largest the benchmark itself was at a program's start
};
Setup& setup() {
  static Setup s;
  return s;
}

// The virtual scanner alone: its feeder holding one A4 sheet, its platen one blank page (one
// document, so the frame offered first is that page and not the area around several), rows at
// no delay (the run's processor time and memory do not wait on the scanner's pace).
bool writeDeviceFile(const std::string& path) {
  const fnd::Dictionary device{
      {"Name", "Vantrel TS-500 Virtual"},
      {"Identifier", "5E1A0C2D-7B84-4F61-9C3E-0000000005A4"},
      {"Transport", "USB"},
      {"LocationID", 336592640},
      {"Model", fnd::Dictionary{{"ModelWord", "TS500"},
                                {"ModelYear", 2011},
                                {"PlatenWidth", 8.5},
                                {"PlatenHeight", 11.7},
                                {"OpticalResolution", 4800},
                                {"MaximumResolution", 4800},
                                {"FeederPages", 1},
                                {"FeederWidth", kA4Width},
                                {"FeederHeight", kA4Height},
                                {"FilmFrames", 6},
                                {"Scene", "WhiteDocument"}}},
      {"Behaviour", fnd::Dictionary{{"LineDelay", 0.0}, {"PageDelivery", "Line"}}}};
  return fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{device}}}), path);
}

// The window's last state with its question before a large scan off, which a request follows.
bool writeWindowState(const std::string& configFolder) {
  const std::string folder = configFolder + "/trivolan";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fnd::Dictionary state{{"Mode", 0}, {"StandardMode", fnd::Dictionary{{"ShowLargePicMsg", false}}}};
  return fnd::PropertyList::writeFile(fnd::Value(state), folder + "/InitSetting.xml");
}

bool writeRequest(const std::string& path, const Request& r, Format f, const std::string& folder) {
  const fnd::Dictionary asked{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"},
                                   {"SaveFileFormat", static_cast<int>(f)},
                                   {"SaveFilePath", folder}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", r.source},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", r.dpi}}}}}}};
  return fnd::PropertyList::writeFile(fnd::Value(asked), path);
}

// The frame-select dialog's Scan, as a person gives it: a click through the X server on the
// program's shown window of that title, at the button's place, until the dialog goes, which it
// does once the scan starts. While the preview runs the dialog takes no click; a click waits for
// the dialog to go before another is tried, so that none reaches a window that follows it.
class FrameSelectAnswer {
 public:
  FrameSelectAnswer(const std::string& display, pid_t pid) : pid_(pid) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    clients_ = atom("_NET_CLIENT_LIST");
    pidAtom_ = atom("_NET_WM_PID");
    nameAtom_ = atom("_NET_WM_NAME");
    pointer_.open(display);
  }
  ~FrameSelectAnswer() {
    if (c_) xcb_disconnect(c_);
  }
  FrameSelectAnswer(const FrameSelectAnswer&) = delete;
  FrameSelectAnswer& operator=(const FrameSelectAnswer&) = delete;

  // One look, about every 20 ms while the program runs: false once the dialog has stood through
  // every click it was given (the button is not where it was), or the X server cannot be reached.
  bool look() {
    if (answered_) return true;
    if (!c_ || xcb_connection_has_error(c_)) return false;
    const xcb_window_t shown = dialog();
    if (dialog_ != 0 && shown == 0) {
      answered_ = true;  // it went: the scan started
      return true;
    }
    dialog_ = shown;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastClick_ < std::chrono::seconds(3)) return true;
    if (clicks_ >= kMostClicks) return false;
    if (dialog_ == 0) return true;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, dialog_), nullptr);
    const int width = g ? g->width : 0;
    std::free(g);
    // The Scan button's centre, from the dialog's top right corner: its right column keeps its
    // place there at any size of the dialog.
    if (width > kScanFromRight && pointer_.moveTo(dialog_, width - kScanFromRight, kScanFromTop) && pointer_.click()) {
      lastClick_ = now;
      ++clicks_;
    }
    return true;
  }
  bool answered() const { return answered_; }
  int clicks() const { return clicks_; }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }
  std::string property(xcb_window_t w, xcb_atom_t a, xcb_atom_t type) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, a, type, 0, 1024), nullptr);
    std::string value;
    if (r) value.assign(static_cast<const char*>(xcb_get_property_value(r)), std::size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return value;
  }
  // The program's shown window titled as the dialog is; 0 when none.
  xcb_window_t dialog() {
    const std::string list = property(root_, clients_, XCB_ATOM_WINDOW);
    for (std::size_t at = 0; at + 4 <= list.size(); at += 4) {
      xcb_window_t w = 0;
      std::memcpy(&w, list.data() + at, 4);
      const std::string pid = property(w, pidAtom_, XCB_ATOM_CARDINAL);
      std::uint32_t owner = 0;
      if (pid.size() != 4) continue;
      std::memcpy(&owner, pid.data(), 4);
      if (pid_t(owner) != pid_ || property(w, nameAtom_, XCB_GET_PROPERTY_TYPE_ANY) != kFrameSelectTitle) continue;
      xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
      const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
      if (viewable) return w;
    }
    return 0;
  }

  pid_t pid_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0, dialog_ = 0;
  xcb_atom_t clients_ = 0, pidAtom_ = 0, nameAtom_ = 0;
  static constexpr int kScanFromRight = 147, kScanFromTop = 254;
  // A minute of clicks, three seconds apart, while the preview may still run.
  static constexpr int kMostClicks = 20;
  benchsupport::XTestPointer pointer_;
  std::chrono::steady_clock::time_point lastClick_{};
  int clicks_ = 0;
  bool answered_ = false;
};

std::string tailOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::ostringstream out;
  for (std::size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i) out << "\n    | " << lines[i];
  return out.str();
}

// One run of the request, checked; its figures recorded.
void BM_Request(benchmark::State& state, Request r, Format f) {
  Setup& s = setup();
  for (auto _ : state) {
    const std::string folder = s.base + "/saved-" + std::to_string(++s.runs);
    const std::string requestFile = s.base + "/request.plist";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!writeRequest(requestFile, r, f, folder)) return state.SkipWithError("the request could not be written");
    double startFloor = 0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = benchsupport::startChild(s.program, {"--request", requestFile},
                                               {"QT_QPA_PLATFORM=xcb", "TRIVOLAN_DEVICE_FILE=" + s.devices}, s.log, &startFloor);
    if (pid < 0) return state.SkipWithError("the program did not start");
    std::unique_ptr<FrameSelectAnswer> answer;
    if (r.source != 1) answer = std::make_unique<FrameSelectAnswer>(s.display.name(), pid);
    const benchsupport::ChildAccount run =
        benchsupport::awaitChild(pid, start, kRunLimit, [&] { return !answer || answer->look(); });
    const std::string what = label(r, f);
    if (answer && !answer->answered())
      return state.SkipWithError((what + ": the frame-select dialog's Scan was not taken in " +
                                  std::to_string(answer->clicks()) + " clicks" + tailOf(s.log)).c_str());
    if (!run.ended) return state.SkipWithError((what + ": the program did not end in time" + tailOf(s.log)).c_str());
    if (run.exitStatus != 0)
      return state.SkipWithError((what + ": exit status " + std::to_string(run.exitStatus) + tailOf(s.log)).c_str());
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(folder, ec)) saved.push_back(e.path());
    const std::string ending = f == Format::Jpeg ? ".jpg" : ".tif";
    if (saved.size() != 1 || saved.front().extension() != ending)
      return state.SkipWithError((what + ": " + std::to_string(saved.size()) + " files saved, not one " + ending).c_str());
    const benchsupport::Decoded d = benchsupport::decodedWhole(saved.front().string());
    if (!d.whole) return state.SkipWithError((what + ": the saved file does not decode whole").c_str());
    if (r.source == 1) {
      const double w = kA4Width * r.dpi, h = kA4Height * r.dpi;
      if (std::abs(double(d.width) - w) > 2 || std::abs(double(d.height) - h) > 2)
        return state.SkipWithError((what + ": " + std::to_string(d.width) + " x " + std::to_string(d.height) +
                                    " pixels, not an A4 sheet").c_str());
    }
    fs::remove_all(folder, ec);
    // A peak at the floor would be the floor's, not the program's.
    if (run.peakMiB <= startFloor + 1)
      return state.SkipWithError((what + ": its peak is no more than the benchmark's own size at its start").c_str());
    s.floorMiB = std::max(s.floorMiB, startFloor);
    Figures& fig = figures()[what];
    fig.peak.push_back(run.peakMiB);
    fig.processor.push_back(run.processorSeconds);
    fig.wall.push_back(run.wallSeconds);
    state.SetIterationTime(run.wallSeconds);
    state.counters["peak_MiB"] = run.peakMiB;
    state.counters["cpu_s"] = run.processorSeconds;
    state.counters["pixels_M"] = double(d.width) * double(d.height) / 1e6;
  }
}

void registerAll() {
  for (const Request& r : requests())
    for (int round = 0; round < r.rounds; ++round) {
      auto side = [&](Format f) {
        return [r, f] {
          benchmark::RegisterBenchmark(("Request/" + label(r, f)).c_str(), BM_Request, r, f)
              ->Iterations(1)
              ->UseManualTime()
              ->Unit(benchmark::kSecond);
        };
      };
      benchsupport::inTurn(round, side(Format::Jpeg), side(Format::Tiff));
    }
}

// Each round's JPEG figure set against the TIFF's of the same round.
std::vector<double> perRound(const std::vector<double>& jpeg, const std::vector<double>& tiff, bool ratio) {
  std::vector<double> v;
  for (std::size_t i = 0; i < jpeg.size() && i < tiff.size(); ++i) v.push_back(ratio ? jpeg[i] / tiff[i] : jpeg[i] - tiff[i]);
  return v;
}

void printSummary() {
  using benchsupport::medianOf;
  using benchsupport::spreadOf;
  std::printf("\nThe shipped program on each request, a fresh process a run (peak resident size and processor time from "
              "wait4()):\n");
  std::map<int, double> jpegPeakAt;
  for (const Request& r : requests()) {
    const Figures& jpeg = figures()[label(r, Format::Jpeg)];
    const Figures& tiff = figures()[label(r, Format::Tiff)];
    if (jpeg.peak.empty() || tiff.peak.empty()) continue;
    std::printf("%s, %d dpi:\n", r.name.c_str(), r.dpi);
    for (const auto& [f, fig] : {std::pair{Format::Jpeg, &jpeg}, std::pair{Format::Tiff, &tiff}})
      std::printf("  %s: peak %s MiB; processor %s s; wall %.2f s\n", nameOf(f), spreadOf(fig->peak, "%.1f").c_str(),
                  spreadOf(fig->processor, "%.2f").c_str(), medianOf(fig->wall));
    const std::vector<double> above = perRound(jpeg.peak, tiff.peak, false);
    std::printf("  JPEG's peak less TIFF's, each round: %s MiB%s\n", spreadOf(above, "%.1f").c_str(),
                r.source == 1 ? "" : " (goal at most 30)");
    std::printf("  JPEG's processor time / TIFF's, each round: %s\n",
                spreadOf(perRound(jpeg.processor, tiff.processor, true), "%.2f").c_str());
    if (r.source == 1) jpegPeakAt[r.dpi] = medianOf(jpeg.peak);
  }
  if (jpegPeakAt.size() == 2) {
    const auto low = jpegPeakAt.begin(), high = std::prev(jpegPeakAt.end());
    std::printf("A4 sheet, JPEG's peak at %d dpi less at %d dpi (medians): %.1f MiB (goal at most 10: flat in the "
                "picture's size)\n",
                high->first, low->first, high->second - low->second);
  }
  std::printf("the benchmark's own resident size at a program's start, at most %.1f MiB (the least a peak can read)\n",
              setup().floorMiB);
  std::printf("load: %s\n", benchsupport::loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup& s = setup();
  s.base = benchsupport::isolateProgramFolders("request-memory-bench");
  s.program = fs::canonical("/proc/self/exe").parent_path().string() + "/../launcher/trivolan";
  s.devices = s.base + "/Devices.plist";
  s.log = s.base + "/program.log";
  if (!benchsupport::check(fs::exists(s.program), s.program + ": no shipped program") ||
      !benchsupport::check(writeDeviceFile(s.devices), "the device file could not be written") ||
      !benchsupport::check(writeWindowState(s.base + "/config"), "the window's state could not be written"))
    return benchsupport::exitStatus();
  if (!s.display.start(true, s.base + "/wm-home")) {
    benchsupport::fail(s.display.error());
    return benchsupport::exitStatus();
  }
  registerAll();
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  printSummary();
  s.display.stop();
  return benchsupport::exitStatus();
}
