// One slider step end to end in the real program (trivolan_app), offscreen with the simulated
// scanner: the advanced tab after a preview (1200 x 1700, 2 megapixels) with one frame over the
// whole of it, the brightness-and-contrast, histogram and final-review dialogs open. One step is
// a click on the brightness slider, as the mouse gives it (press and release through the
// application's event queue): the value changes, the scan module recomputes the frame, the
// preview's picture is replaced, the final review counts its histogram again, the windows are
// repainted, and the preview view is painted (grabbed into an image offscreen, which draws it as
// a repaint does). The clock runs from the click until the painted image is in hand. Goal: the
// median at most 16.7 ms, one frame at 60 Hz.
//
// Beside it, in the same rounds, the same work through the libraries alone on the same pixels:
// OpenCV's table look-up (cv::LUT) of the frame with a table of the same kind, the histograms of
// the pictures before and after the step counted by OpenCV (cv::calcHist), the picture turned
// into Qt's display format and drawn by QPainter into an image the size of the preview view with
// the same smoothing.
//
// Checked outside the clock: every step changed the frame's pixels and the painted preview; the
// frame's corrected pixels equal OpenCV's look-up of its pixels before the step through the table
// the step's pixels give (one output level for each input level); the picture the preview holds
// is the frame's corrected pixels; the final review's histograms and the counts of the frame
// before the step equal OpenCV's. Short mode: one round of two steps.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProgramReach.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIRoot.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "kit/Image.h"
#include "kit/Window.h"
#include "launcher/AppDelegate.h"
#include "launcher/DirectTWAINPort.h"
#include "ui/adjust/FinalReviewDialog.h"
#include "ui/adjust/FinalReviewGraph.h"
#include "ui/adjust/HistogramDialog.h"
#include "ui/adjust/ToneBCDialog.h"
#include "ui/adjust/ToneGraphLook.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_ToneBCInputTextF.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/ImageDataProcessPanel.h"
#include "ui/controls/MainWindow.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/Slider.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/CropInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchsupport::medianOf;

constexpr int kPreviewWidth = 1200;
constexpr int kPreviewHeight = 1700;
const int kRounds = benchsupport::rounds(15);
const int kStepsPerRound = benchsupport::pick(8, 2);
// Where the clicks fall on the slider, in points from its centre: each step lands on another
// value than the one before.
constexpr double kClickOffsets[] = {-30, 25, -10, 40};
constexpr double kFrameGoalSeconds = 1.0 / 60;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool runFor(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && Clock::now() < end) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.001);
  return done();
}

// The first view of type V under `view`, depth first.
template <class V>
V* findView(kit::View* view) {
  if (!view) return nullptr;
  if (auto* v = dynamic_cast<V*>(view)) return v;
  for (kit::View* sub : view->subviews())
    if (V* found = findView<V>(sub)) return found;
  return nullptr;
}

// The frame's pixels as the step left them: corrected and before correction.
struct FramePixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> before, after;
};

// --- the program

struct Program {
  std::unique_ptr<Zorvik_AppDelegate> delegate;
  std::shared_ptr<fnd::Timer> answerer;
  std::string failure;

  Dravon_DirectTWAIN* dataSource() const { return benchsupport::dataSourceOf(delegate.get()); }
  Quirel_UserInterfaceModule* controller() const { return benchsupport::controllerOf(delegate.get()); }
  Quirel_ExtendMode* mode() const { return controller() ? controller()->getExtendMode() : nullptr; }
  Quirel_MainWindow* window() const {
    Quirel_UserInterfaceModule* c = controller();
    return c && c->getMainWindow() ? c->getMainWindow()->getWindow() : nullptr;
  }
  bool controlsEnabled() const {
    Quirel_ExtendMode* m = mode();
    return window() && window()->isVisible() && window()->isEnabled() && m && m->getWindowMaskView() == nullptr &&
           m->getPreviewButton()->getColorPushBT()->isEnabled() && !m->getScanLoop();
  }
  Quirel_CropInfo* frame() const { return mode() ? mode()->getFocusCrop() : nullptr; }
  Quirel_PreviewView* previewView() const {
    return mode() && mode()->getPreviewView() ? mode()->getPreviewView()->getImageView() : nullptr;
  }
  Quirel_Slider* slider() const {
    Quirel_ToneBCDialog* d = mode() ? mode()->getToneBCDialog() : nullptr;
    return d && d->row(Quirel_ToneBCDialog::kBrightness) ? d->row(Quirel_ToneBCDialog::kBrightness)->getSlider()
                                                         : nullptr;
  }
  Quirel_FinalReviewGraph* finalGraph() const {
    Quirel_FinalReviewDialog* d = mode() ? mode()->getFinalReviewDialog() : nullptr;
    return d && d->getWindow() ? findView<Quirel_FinalReviewGraph>(d->getWindow()->contentView()) : nullptr;
  }

  bool fail(const std::string& why) {
    failure = why;
    return false;
  }

  bool start();
  FramePixels framePixels() const;
  void stop();
};

Program& program() {
  static Program p;
  return p;
}

// The simulated scanner at no line delay, the program opened on the advanced tab, a preview
// taken, its frame widened to the whole preview and the three dialogs opened.
bool Program::start() {
  fnd::PropertyList::Result devices =
      fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/devices/VirtualDevices.plist");
  if (!devices.ok()) return fail("the device file could not be read");
  fnd::Array entries = devices.value->toDictionary().array("Devices");
  if (entries.empty()) return fail("the device file lists no device");
  fnd::Dictionary first = entries.front().toDictionary();
  fnd::Dictionary behaviour = first.dictionary("Behaviour");
  behaviour.set("LineDelay", fnd::Value(0.0));
  first.set("Behaviour", fnd::Value(behaviour));
  // A platen whose preview (at the module's 75 dpi) is 1200 x 1700 pixels.
  fnd::Dictionary model = first.dictionary("Model");
  model.set("PlatenWidth", fnd::Value(kPreviewWidth / 75.0));
  model.set("PlatenHeight", fnd::Value(kPreviewHeight / 75.0));
  first.set("Model", fnd::Value(model));
  const std::string deviceFile = fnd::Paths::tempDir() + "/Devices.plist";
  if (!fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{first}}}), deviceFile))
    return fail("the device file could not be written");
  const std::string settings = fnd::Paths::configDir();
  std::error_code ec;
  fs::create_directories(settings, ec);
  if (!fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}}),
                                    settings + "/InitSetting.xml"))
    return fail("the last settings could not be written");

  delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, deviceFile);
  // A box nobody expected is answered OK within a tick.
  answerer = fnd::Timer::scheduled(
      0.05, true,
      [](fnd::Timer&) {
        kit::Application& a = kit::Application::shared();
        if (a.modalWindow() && a.pendingModalResponders() == 0) a.stopModalWithCode(1);
      },
      fnd::kCommonModes);
  kit::Application::shared().setDelegate(delegate.get());
  delegate->applicationDidFinishLaunching(kit::Application::shared());
  if (!runFor([&] { return delegate->uiNotOpen() == 0 && mode() && controlsEnabled(); }, 60))
    return fail("the program did not open the advanced tab");
  if (!mode()->getPreviewButton()->getColorPushBT()->performClick()) return fail("the Preview button did not click");
  if (!runFor([&] { return controlsEnabled() && frame() && mode()->getHasPreview(); }, 60))
    return fail("the preview was not shown with a frame");

  // The frame over the whole preview, recomputed as after a drawn frame.
  Quirel_CropInfo& crop = *frame();
  // Its unsharp mask off: a step applies only the tone tables either way (the module keeps the
  // masked pixels between steps), and without it the step's output is one table's look-up of
  // the frame's pixels, which the check can redo through OpenCV.
  crop.setUnsharpMask(0);
  crop.setInputRect_Pixel96({{0, 0}, crop.getVisiblePreviewSize_Pixel96()});
  mode()->updateCropRectFromCrop(crop, true);
  mode()->updateImageSetSelectByPreview(1);
  runFor([] { return false; }, 0.2);
  const FramePixels whole = framePixels();
  if (whole.width * whole.height < 1900000)
    return fail("the frame is " + std::to_string(whole.width) + " x " + std::to_string(whole.height) +
                ", not the whole 2-megapixel preview");

  mode()->ntf_contrastOpen(fnd::Notification{"", nullptr});
  mode()->ntf_histogramOpen(fnd::Notification{"", nullptr});
  mode()->ntf_finalReviewOpen(fnd::Notification{"", nullptr});
  runFor([] { return false; }, 0.2);
  for (kit::Window* w : {mode()->getToneBCDialog() ? mode()->getToneBCDialog()->getWindow() : nullptr,
                         mode()->getHistogramDialog() ? mode()->getHistogramDialog()->getWindow() : nullptr,
                         mode()->getFinalReviewDialog() ? mode()->getFinalReviewDialog()->getWindow() : nullptr})
    if (!w || !w->isVisible()) return fail("the three dialogs did not open");
  if (!slider() || !finalGraph() || !previewView() || !previewView()->nativeWidget())
    return fail("the slider, the final review's graph or the preview view is missing");
  return true;
}

FramePixels Program::framePixels() const {
  FramePixels p;
  const Quirel_CropInfo* crop = frame();
  if (!crop || !crop->getcropCorData() || !crop->getcropBefData()) return p;
  const SRectDouble r = crop->getcropCorRect();
  p.width = static_cast<int>(r.size.width);
  p.height = static_cast<int>(r.size.height);
  const std::size_t bytes = std::size_t(p.width) * std::size_t(p.height) * 3;
  p.after.assign(crop->getcropCorData(), crop->getcropCorData() + bytes);
  p.before.assign(crop->getcropBefData(), crop->getcropBefData() + bytes);
  return p;
}

void Program::stop() {
  if (!delegate) return;
  if (mode())
    for (const auto& w : mode()->getDialogList())
      if (w && w->isVisible()) w->orderOut();
  delegate->closeRequest();
  if (answerer) answerer->invalidate();
  kit::Application::shared().setDelegate(nullptr);
  delegate.reset();
}

// --- one step

struct StepResult {
  bool ok = false;
  QImage painted;
};

// The histograms' redraws the steps asked for ("drawHistgram", posted after the recompute).
int& redrawsAsked() {
  static int n = 0;
  return n;
}

// A click on the slider `offset` points from its centre, through the queue as the mouse gives
// it (the value, the recompute, the refresh all happen within), then what the step left for the
// run loop, then the preview view painted.
StepResult sliderStep(double offset, double* events, double* loop, double* paint) {
  Program& p = program();
  StepResult result;
  Quirel_Slider& slider = *p.slider();
  kit::Window& dialog = *p.mode()->getToneBCDialog()->getWindow();
  const fnd::Rect b = slider.bounds();
  const fnd::Point at =
      slider.convertPointToView(fnd::Point(b.origin.x + b.size.width / 2 + offset, b.origin.y + b.size.height / 2),
                                nullptr);
  const int redraws = redrawsAsked();
  const Clock::time_point start = Clock::now();
  kit::Application& app = kit::Application::shared();
  app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseDown, at, 0, &dialog, 1));
  app.postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseUp, at, 0, &dialog, 1));
  app.dispatchQueuedEvents();
  *events += secondsSince(start);
  Clock::time_point lap = Clock::now();
  const bool refreshed = runFor([&] { return redrawsAsked() > redraws; }, 10);
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  *loop += secondsSince(lap);
  lap = Clock::now();
  const QPixmap picture = p.previewView()->nativeWidget()->grab();
  *paint += secondsSince(lap);
  result.ok = refreshed && !picture.isNull();
  if (result.ok) result.painted = picture.toImage();
  return result;
}

// --- the same work through the libraries alone

struct LibraryWork {
  cv::Mat before, after, table;
  QImage canvas;
  cv::Mat histograms[2][3];

  void prepare(const FramePixels& frame, const cv::Mat& lut, QSize viewSize) {
    before = cv::Mat(frame.height, frame.width, CV_8UC3, const_cast<std::uint8_t*>(frame.before.data())).clone();
    after = cv::Mat(frame.height, frame.width, CV_8UC3);
    table = lut.clone();
    canvas = QImage(viewSize, QImage::Format_ARGB32_Premultiplied);
  }

  double parts[4] = {};  // seconds: look-up, histograms, display format, drawing

  void run() {
    Clock::time_point lap = Clock::now();
    auto next = [&lap](double& into) {
      const Clock::time_point now = Clock::now();
      into += std::chrono::duration<double>(now - lap).count();
      lap = now;
    };
    cv::LUT(before, table, after);
    next(parts[0]);
    const int size[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    for (int which = 0; which < 2; ++which)
      for (int c = 0; c < 3; ++c)
        cv::calcHist(which == 0 ? &before : &after, 1, &c, cv::Mat(), histograms[which][c], 1, size, ranges);
    next(parts[1]);
    const QImage rgb(after.data, after.cols, after.rows, static_cast<qsizetype>(after.step), QImage::Format_RGB888);
    const QImage shown = rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    next(parts[2]);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(QPoint(0, 0), canvas.size()), shown);
    painter.end();
    next(parts[3]);
  }
};

LibraryWork& library() {
  static LibraryWork w;
  return w;
}

// --- the rounds

std::map<std::string, std::vector<double>>& figures() {
  static std::map<std::string, std::vector<double>> f;
  return f;
}

struct Checks {
  int steps = 0, unchangedFrames = 0, unchangedPaints = 0, failedSteps = 0;
  QImage lastPainted;
  std::vector<std::uint8_t> lastFrame;
};
Checks& checks() {
  static Checks c;
  return c;
}

void BM_InterleavedRounds(benchmark::State& state) {
  Program& p = program();
  int step = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kStepsPerRound; ++i) library().run();
    const double alone = secondsSince(start) / kStepsPerRound;
    figures()["library"].push_back(alone);

    double events = 0, loop = 0, paint = 0, total = 0;
    for (int i = 0; i < kStepsPerRound; ++i) {
      const double offset = kClickOffsets[static_cast<std::size_t>(step++) % std::size(kClickOffsets)];
      start = Clock::now();
      StepResult r = sliderStep(offset, &events, &loop, &paint);
      const double seconds = secondsSince(start);
      total += seconds;
      figures()["each step"].push_back(seconds);
      Checks& c = checks();
      ++c.steps;
      if (!r.ok) {
        ++c.failedSteps;
        continue;
      }
      if (r.painted == c.lastPainted) ++c.unchangedPaints;
      c.lastPainted = r.painted;
      // Outside the clock: the step gave the frame new pixels.
      FramePixels now = p.framePixels();
      if (now.after == c.lastFrame) ++c.unchangedFrames;
      c.lastFrame = std::move(now.after);
    }
    figures()["step"].push_back(total / kStepsPerRound);
    figures()["events"].push_back(events / kStepsPerRound);
    figures()["loop"].push_back(loop / kStepsPerRound);
    figures()["paint"].push_back(paint / kStepsPerRound);
    state.SetIterationTime(total + alone * kStepsPerRound);
  }
}
BENCHMARK(BM_InterleavedRounds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

// The table one step applied: for each level before, the level after, when every pixel agrees.
bool tableOf(const FramePixels& f, cv::Mat& table) {
  table = cv::Mat(1, 256, CV_8UC3, cv::Scalar::all(0));
  std::array<std::array<int, 256>, 3> seen;
  for (auto& s : seen) s.fill(-1);
  std::size_t disagree = 0;
  for (std::size_t i = 0; i < f.before.size(); ++i) {
    int& s = seen[i % 3][f.before[i]];
    if (s >= 0 && s != f.after[i]) ++disagree;
    s = f.after[i];
  }
  if (disagree) {
    std::fprintf(stderr, "%zu of %zu samples disagree with one table\n", disagree, f.before.size());
    return false;
  }
  for (int v = 0; v < 256; ++v)
    for (std::size_t c = 0; c < 3; ++c)
      table.at<cv::Vec3b>(0, v)[static_cast<int>(c)] =
          static_cast<std::uint8_t>(std::max(0, seen[c][static_cast<std::size_t>(v)]));
  return true;
}

bool sameCounts(const cv::Mat& hist, const std::int32_t* counts) {
  for (int v = 0; v < 256; ++v)
    if (static_cast<std::int32_t>(hist.at<float>(v)) != counts[v]) return false;
  return true;
}

// What the last step left, against what OpenCV makes of the same pixels.
void checkLastStep() {
  Program& p = program();
  const FramePixels f = p.framePixels();
  if (!benchsupport::check(f.width > 0 && !f.after.empty(), "the frame has no corrected pixels")) return;
  cv::Mat table;
  if (benchsupport::check(tableOf(f, table), "the step's pixels are not one table's look-up of the frame before it")) {
    LibraryWork check;
    check.prepare(f, table, QSize(8, 8));
    check.run();
    benchsupport::check(std::memcmp(check.after.data, f.after.data(), f.after.size()) == 0,
                        "the frame's corrected pixels differ from OpenCV's look-up");
    Quirel_FinalReviewGraph* graph = p.finalGraph();
    for (int c = 0; c < 3; ++c)
      benchsupport::check(sameCounts(check.histograms[1][c], graph->histogram(c + 1)),
                          "the final review's histogram differs from OpenCV's count");
    std::int32_t r[256], g[256], b[256], k[256];
    Quirel_ToneGraphLook::countHistograms(f.width, f.height, f.before.data(), r, g, b, k);
    const std::int32_t* ours[] = {r, g, b};
    for (int c = 0; c < 3; ++c)
      benchsupport::check(sameCounts(check.histograms[0][c], ours[c]),
                          "the histogram before the step differs from OpenCV's count");
  }
  const std::optional<kit::Image>& shown = p.previewView()->getPreviewImage();
  int w = 0, h = 0;
  const std::vector<std::uint8_t> picture = shown ? shown->copyRGB(&w, &h) : std::vector<std::uint8_t>{};
  benchsupport::check(w == f.width && h == f.height && picture == f.after,
                      "the picture the preview shows is not the frame's corrected pixels");
  const Checks& c = checks();
  benchsupport::check(c.failedSteps == 0, std::to_string(c.failedSteps) + " steps did not show a new picture");
  benchsupport::check(c.unchangedFrames == 0,
                      std::to_string(c.unchangedFrames) + " steps left the frame's pixels as they were");
  benchsupport::check(c.unchangedPaints == 0, std::to_string(c.unchangedPaints) + " steps painted the same preview");
}

void printFigures() {
  auto& f = figures();
  const double step = medianOf(f["step"]), alone = medianOf(f["library"]);
  const Program& p = program();
  const FramePixels frame = p.framePixels();
  const QSize view = p.previewView()->nativeWidget()->size();
  std::printf("\npreview %d x %d (%.2f megapixels), frame over all of it, preview view %d x %d; "
              "%d rounds of %d steps\n",
              frame.width, frame.height, frame.width * double(frame.height) / 1e6, view.width(), view.height(), kRounds,
              kStepsPerRound);
  std::printf("slider step, click to painted preview: median of the rounds %.2f ms (goal at most %.1f ms); "
              "median of every step %.2f ms\n",
              step * 1e3, kFrameGoalSeconds * 1e3, medianOf(f["each step"]) * 1e3);
  {
    std::vector<double> ms;
    for (double v : f["step"]) ms.push_back(v * 1e3);
    std::printf("slider step, the rounds: %s ms\n", benchsupport::spreadOf(ms, "%.2f").c_str());
  }
  std::printf("of a step (medians): the click's events %.2f ms (the value, the recompute, the histograms), the run "
              "loop %.2f ms, painting the preview view %.2f ms\n",
              medianOf(f["events"]) * 1e3, medianOf(f["loop"]) * 1e3, medianOf(f["paint"]) * 1e3);
  std::printf("the same work through the libraries alone (cv::LUT, cv::calcHist twice, QPainter): median %.2f ms; "
              "step / libraries %.2f\n",
              alone * 1e3, step / alone);
  const LibraryWork& l = library();
  const double runs = double(kRounds) * kStepsPerRound;
  std::printf("of the libraries' work (means): look-up %.2f ms, histograms %.2f ms, display format %.2f ms, "
              "drawing %.2f ms\n",
              l.parts[0] / runs * 1e3, l.parts[1] / runs * 1e3, l.parts[2] / runs * 1e3, l.parts[3] / runs * 1e3);
  for (const char* name : {"library", "step", "events", "loop", "paint"}) {
    std::printf("%s rounds:", name);
    for (double v : f[name]) std::printf(" %.2f", v * 1e3);
    std::printf("\n");
  }
  std::printf("load: %s\n", benchsupport::loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = benchsupport::isolateProgramFolders("slider-step-bench");
  // SANE with an empty configuration of its own: the simulated scanner is the only device, and
  // the program's start does not wait on the machine's SANE search.
  const std::string sane = base + "/sane";
  std::error_code made;
  fs::create_directories(sane, made);
  setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  Program& p = program();
  if (!p.start()) {
    std::fprintf(stderr, "%s\n", p.failure.c_str());
    p.stop();
    return 1;
  }
  auto redraws = fnd::NotificationCenter::defaultCenter().observe("drawHistgram", nullptr,
                                                                  [](const fnd::Notification&) { ++redrawsAsked(); });
  {
    // The dialog in front and key, as the user's first click leaves it; then two steps before
    // the clock.
    p.mode()->getToneBCDialog()->getWindow()->makeKeyAndOrderFront();
    runFor([] { return false; }, 0.1);
    double unused = 0;
    for (double offset : {kClickOffsets[2], kClickOffsets[3]})
      if (!sliderStep(offset, &unused, &unused, &unused).ok)
        benchsupport::fail("a step before the clock showed no new picture");
    checks().lastFrame = p.framePixels().after;
  }
  {
    // The library's inputs, made before any clock: the frame as it stands and a brightness table.
    cv::Mat table(1, 256, CV_8UC3);
    for (int v = 0; v < 256; ++v)
      table.at<cv::Vec3b>(0, v) = cv::Vec3b::all(static_cast<std::uint8_t>(std::min(255, v + 20)));
    library().prepare(p.framePixels(), table, p.previewView()->nativeWidget()->size());
    library().run();  // its memory touched and OpenCV's threads started before the clock
    std::fill(std::begin(library().parts), std::end(library().parts), 0.0);
  }
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  checkLastStep();
  printFigures();
  p.stop();
  std::error_code ec;
  fs::remove_all(base, ec);
  return benchsupport::exitStatus();
}
