// The scan module's image stage, pass by pass, against the library doing the same pass on the
// same image in the same run: on a 50-megapixel 8-bit RGB scan of the simulated platen, rendered
// once before any clock and handed to the stage from memory (so the renderer's pace is no part of
// any figure), each round measures, interleaved:
//   - the stage with nothing asked of it (the rows copied through), shown for reference;
//   - the stage with a user tone table, against OpenCV's table look-up (cv::LUT) of the same
//     tables over the whole image;
//   - the stage with colour matching (a linear input profile to a 2.2 output profile), against
//     Little CMS transforming the whole image with the same profiles, format and intent;
//   - the stage with a quarter turn, against OpenCV's rotate of the whole image; the image fits
//     the stage's memory budget and is held in memory (TurnMemory): the first round maps that
//     memory fresh from the system and is printed apart, later rounds find it kept from the
//     round before, as a second scan does; the same turn set aside in a file in the scratch
//     folder (what an image over the budget does) is printed beside, for reference.
// The stage shares its work among threads, so every figure is processor time (all threads of the
// process, user and system): what the pass costs, not how well two threads
// overlap. The library runs on one thread (OpenCV's pool would add its spinning), every output
// is allocated and touched before the clock. The wall time is printed beside it. Goals: each pass at most 1.3 times the library
// (medians of the rounds). Every stage's output is kept whole and checked, outside the clock, to
// equal the library's pixels.
// Short mode: one round on 1000 x 800.
#include <lcms2.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "RgbProfile.h"
#include "scanmodule/ColourMatch.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/ImageStage.h"
#include "scanmodule/RowSource.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ToneTables.h"
#include "scanrecord/ToneDic/ToneDic.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::medianOf;

const int kWidth = benchsupport::pick(8660, 1000);
const int kHeight = benchsupport::pick(5800, 800);  // 50.2 megapixels
const int kRounds = benchsupport::rounds(5);

std::string folder() { return benchsupport::scratchFolder("image-stage-bench"); }

// The device's rows from memory, made before the clock.
class MemoryRows final : public velmor::RowSource {
 public:
  MemoryRows(const velmor::RenderSpec& renderSpec, const std::vector<std::uint8_t>& pixels) : spec_(renderSpec), pixels_(pixels) {}
  const velmor::RenderSpec& renderSpec() const override { return spec_; }
  bool readRow(int row, std::uint8_t* out) override {
    std::memcpy(out, pixels_.data() + rowBytes() * std::size_t(row), rowBytes());
    return true;
  }

 private:
  velmor::RenderSpec spec_;
  const std::vector<std::uint8_t>& pixels_;
};

struct Figure {
  std::vector<double> cpu, wall;
};
std::map<std::string, Figure>& figures() {
  static std::map<std::string, Figure> f;
  return f;
}

// Runs fn, keeping its processor and wall time under `name`; false when fn failed.
bool measure(const std::string& name, const std::function<bool()>& fn) {
  const double cpu = benchsupport::processSeconds();
  const auto start = Clock::now();
  const bool ok = fn();
  figures()[name].wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  figures()[name].cpu.push_back(benchsupport::processSeconds() - cpu);
  return benchsupport::check(ok, name + " ran whole");
}

// Every row the stage gives, into `out` (the whole image, as a caller that keeps it); `inMemory`
// (when given) notes whether a turn held the image in memory.
bool drain(velmor::ImageStage& stage, std::vector<std::uint8_t>& out, bool* inMemory = nullptr) {
  const std::size_t rowBytes = stage.rowBytes();
  out.resize(rowBytes * std::size_t(stage.rows()));
  for (int r = 0; r < stage.rows(); ++r) {
    if (!stage.produceRow(r, out.data() + rowBytes * std::size_t(r))) return false;
    if (r == 0 && inMemory) *inMemory = stage.turnInMemory();
  }
  return true;
}

bool same(const std::vector<std::uint8_t>& a, const cv::Mat& b, const std::string& what) {
  const bool equal = b.isContinuous() && a.size() == b.total() * b.elemSize() && std::memcmp(a.data(), b.data, a.size()) == 0;
  return benchsupport::check(equal, what + ": the stage's pixels differ from the library's");
}

}  // namespace

int main() {
  const std::string in = testprofiles::writeRgbProfile(folder() + "/in.icc", 1.0);
  const std::string out = testprofiles::writeRgbProfile(folder() + "/out.icc", 2.2);
  const velmor::Scene scene = velmor::Scene::platen(kWidth / 600.0 + 0.5, kHeight / 600.0 + 0.5);
  velmor::RenderSpec area;
  area.resolution = 600;
  area.width = kWidth;
  area.height = kHeight;

  // The device's rows, rendered once.
  const velmor::ImageRenderer renderer(scene, area);
  const velmor::RenderSpec renderSpec = renderer.renderSpec();
  std::vector<std::uint8_t> device(renderer.rowBytes() * std::size_t(renderSpec.height));
  for (int r = 0; r < renderSpec.height; ++r) renderer.renderRow(r, device.data() + renderer.rowBytes() * std::size_t(r));
  const cv::Mat deviceMat(renderSpec.height, renderSpec.width, CV_8UC3, device.data());

  UserToneSetting setting;
  UIM_Neutral_UserToneSetting(&setting);
  setting.Brightness[0] = 170;
  setting.Contrast[0] = 150;
  const std::shared_ptr<const velmor::ToneTables> tone = velmor::ToneTables::fromSetting(setting, 1.0, false);
  if (!benchsupport::check(tone && !tone->identity(), "the tone tables change the image")) return benchsupport::exitStatus();
  cv::Mat lut(1, 256, CV_8UC3);
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 3; ++c) lut.at<cv::Vec3b>(0, v)[c] = tone->table8(c)[v];

  cmsHPROFILE inProfile = cmsOpenProfileFromFile(in.c_str(), "r"), outProfile = cmsOpenProfileFromFile(out.c_str(), "r");
  cmsHTRANSFORM transform = cmsCreateTransform(inProfile, TYPE_RGB_8, outProfile, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  cmsCloseProfile(inProfile);
  cmsCloseProfile(outProfile);
  if (!benchsupport::check(transform != nullptr, "Little CMS joins the two profiles")) return benchsupport::exitStatus();

  // The library's passes on one thread: processor time is then the pass's work alone, not the
  // waits of a thread pool that spins between jobs. Each output is made before the clock, as the
  // stage's is (`staged` keeps its size from round to round).
  cv::setNumThreads(1);
  std::vector<std::uint8_t> staged(device.size());
  cv::Mat lutOut(renderSpec.height, renderSpec.width, CV_8UC3), cmsOut(renderSpec.height, renderSpec.width, CV_8UC3),
      turnOut(renderSpec.width, renderSpec.height, CV_8UC3);
  for (cv::Mat* m : {&lutOut, &cmsOut, &turnOut}) m->setTo(cv::Scalar::all(0));
  std::fill(staged.begin(), staged.end(), 0);
  using Orientation = velmor::ImageStage::Orientation;
  auto stage = [&](std::shared_ptr<const velmor::ToneTables> t, bool colour, int rotation) {
    return std::make_unique<velmor::ImageStage>(std::make_unique<MemoryRows>(renderSpec, device), area, std::move(t),
                                                Orientation{rotation, false}, 100.0, nullptr,
                                                colour ? velmor::ColourMatch::open(in, out, 8) : nullptr);
  };
  for (int round = 0; round < kRounds; ++round) {
    {
      auto s = stage(nullptr, false, 0);
      measure("stage, nothing asked", [&] { return drain(*s, staged); });
      benchsupport::check(staged == device, "the stage with nothing asked gives the device's rows");
    }
    {
      measure("OpenCV table look-up", [&] {
        cv::LUT(deviceMat, lut, lutOut);
        return !lutOut.empty();
      });
      auto s = stage(tone, false, 0);
      measure("stage, tone", [&] { return drain(*s, staged); });
      same(staged, lutOut, "tone");
    }
    {
      measure("Little CMS transform", [&] {
        cmsDoTransform(transform, device.data(), cmsOut.data, cmsUInt32Number(device.size() / 3));
        return true;
      });
      auto s = stage(nullptr, true, 0);
      measure("stage, colour matching", [&] { return drain(*s, staged); });
      same(staged, cmsOut, "colour matching");
    }
    {
      measure("OpenCV rotate", [&] {
        cv::rotate(deviceMat, turnOut, cv::ROTATE_90_COUNTERCLOCKWISE);
        return !turnOut.empty();
      });
      auto s = stage(nullptr, false, 1);
      bool held = false;
      measure("stage, quarter turn", [&] { return drain(*s, staged, &held); });
      benchsupport::check(held, "the quarter turn holds the image in memory");
      same(staged, turnOut, "quarter turn");
      auto file = stage(nullptr, false, 1);
      file->setTurnBudget(0);
      file->setSpillFolder(folder());
      measure("stage, quarter turn, file", [&] { return drain(*file, staged, &held); });
      benchsupport::check(!held, "the quarter turn over its budget sets the image aside in the file");
      same(staged, turnOut, "quarter turn through the file");
    }
  }
  cmsDeleteTransform(transform);

  std::printf("image stage against the library, %d x %d RGB (%.1f MP), medians of %d interleaved rounds\n", kWidth,
              kHeight, kWidth * double(kHeight) / 1e6, kRounds);
  std::printf("  %-26s %12s %12s\n", "", "processor s", "wall s");
  for (const char* name : {"stage, nothing asked", "OpenCV table look-up", "stage, tone", "Little CMS transform",
                           "stage, colour matching", "OpenCV rotate", "stage, quarter turn", "stage, quarter turn, file"})
    std::printf("  %-26s %12.3f %12.3f\n", name, medianOf(figures()[name].cpu), medianOf(figures()[name].wall));
  for (const auto& [ours, theirs] : std::vector<std::pair<const char*, const char*>>{
           {"stage, tone", "OpenCV table look-up"},
           {"stage, colour matching", "Little CMS transform"},
           {"stage, quarter turn", "OpenCV rotate"}}) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < figures()[ours].cpu.size() && i < figures()[theirs].cpu.size(); ++i)
      ratios.push_back(figures()[ours].cpu[i] / figures()[theirs].cpu[i]);
    std::printf("  %s / %s, processor time: %.2f (goal at most 1.3); the rounds' ratios %s\n", ours, theirs,
                medianOf(figures()[ours].cpu) / medianOf(figures()[theirs].cpu),
                benchsupport::spreadOf(ratios, "%.2f").c_str());
  }
  const Figure& turn = figures()["stage, quarter turn"];
  std::printf("  the quarter turn's first round (its memory fresh from the system): processor %.3f s, wall %.3f s\n",
              turn.cpu.front(), turn.wall.front());
  std::printf("  the quarter turn through the file / OpenCV rotate, processor time: %.2f (for reference)\n",
              medianOf(figures()["stage, quarter turn, file"].cpu) / medianOf(figures()["OpenCV rotate"].cpu));
  std::printf("load: %s\n", benchsupport::loadAverage().c_str());
  std::filesystem::remove_all(folder());
  return benchsupport::exitStatus();
}
