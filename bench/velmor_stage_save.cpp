// The scan module's image stage feeding the save pipeline, on a 50-megapixel 8-bit RGB scan of
// the simulated platen in 1 MiB blocks, the device's rows rendered once before any clock and
// handed to the stage from memory (the device's pace is no part of any figure). Each round
// measures, interleaved:
//   - the save pipeline alone: the same rows handed to the save driver in 1 MiB blocks, written
//     as a TIFF;
//   - the stage with a user tone table, colour matching (a linear input profile to a 2.2 output
//     profile) and a quarter turn feeding the save driver: the whole chain, and the part of it
//     the user waits for once the device has given its last row (the stage reads every row
//     before its first turned one), until the final file is in place;
//   - the device's rows alone through the stage, and the stage with the corrections, into the
//     same blocks and nothing saved, by the process's processor time (the stage's threads
//     included): what the stage's work costs, not how its threads overlap.
// The two saved cases each start after the disk's backlog is written, in an order that turns
// from round to round. Goal: from the device's last row to the final file at most 1.5 times the
// save pipeline alone (medians of the rounds). The passes one by one against their libraries are
// bench/velmor_image_stage.cpp. Then, in a child process, a 1-gigapixel scan with the same
// corrections into one 1 MiB block: its peak resident memory above what the process held before,
// which must stay within 64 MiB above that block; the turn's image is over the stage's memory
// budget and goes to an unnamed file in the folder the saved files go to (its size printed
// apart), while the 50-megapixel scan's turn is held in memory (both checked). Each saved file
// is checked to read back whole. Short mode: one round on 1000 x 800, the child on 2000 x 1500.
#include <lcms2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RgbProfile.h"
#include "BenchSupport.h"
#include "ReadBack.h"
#include "launcher/save/CMSTR_CLASS.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"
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
const int kBigWidth = benchsupport::pick(40000, 2000);
const int kBigHeight = benchsupport::pick(25000, 1500);  // 1 gigapixel
const int kRounds = benchsupport::rounds(7);
constexpr std::size_t kBlockBytes = 0x100000;

std::string folder() { return benchsupport::scratchFolder("stage-save-bench"); }


// A platen large enough for an area of width x height at 600 dpi.
velmor::Scene platenFor(int width, int height) { return velmor::Scene::platen(width / 600.0 + 0.5, height / 600.0 + 0.5); }

velmor::RenderSpec areaOf(int width, int height) {
  velmor::RenderSpec r;
  r.resolution = 600;
  r.width = width;
  r.height = height;
  return r;
}

std::shared_ptr<const velmor::ToneTables> toneTables() {
  UserToneSetting tone;
  UIM_Neutral_UserToneSetting(&tone);
  tone.Brightness[0] = 170;
  tone.Contrast[0] = 150;
  return velmor::ToneTables::fromSetting(tone, 1.0, false);
}

std::unique_ptr<velmor::ImageStage> correctedStage(const velmor::Scene& scene, int width, int height) {
  auto stage = std::make_unique<velmor::ImageStage>(
      scene, areaOf(width, height), toneTables(), velmor::ImageStage::Orientation{1, false}, 100.0, nullptr,
      velmor::ColourMatch::open(folder() + "/in.icc", folder() + "/out.icc", 8));
  stage->setSpillFolder(folder());
  return stage;
}

// The device's rows from memory, made before the clock; notes when its last row was read.
class MemoryRows final : public velmor::RowSource {
 public:
  MemoryRows(const velmor::RenderSpec& renderSpec, const std::vector<std::uint8_t>& pixels, Clock::time_point* lastRow)
      : spec_(renderSpec), pixels_(pixels), lastRow_(lastRow) {}
  const velmor::RenderSpec& renderSpec() const override { return spec_; }
  bool readRow(int row, std::uint8_t* out) override {
    std::memcpy(out, pixels_.data() + rowBytes() * std::size_t(row), rowBytes());
    if (row == spec_.height - 1 && lastRow_) *lastRow_ = Clock::now();
    return true;
  }

 private:
  velmor::RenderSpec spec_;
  const std::vector<std::uint8_t>& pixels_;
  Clock::time_point* lastRow_;
};

// Hands the stage's rows out in 1 MiB blocks (as many whole rows as fit); `sink` takes each.
template <class Sink>
bool inBlocks(velmor::ImageStage& stage, Sink sink) {
  const std::size_t rowBytes = stage.rowBytes();
  const int perBlock = static_cast<int>(std::max<std::size_t>(1, kBlockBytes / rowBytes));
  std::vector<std::uint8_t> block(kBlockBytes);
  for (int y = 0; y < stage.rows(); y += perBlock) {
    const int rows = std::min(perBlock, stage.rows() - y);
    for (int r = 0; r < rows; ++r)
      if (!stage.produceRow(y + r, block.data() + rowBytes * static_cast<std::size_t>(r))) return false;
    if (!sink(y, rows, block.data())) return false;
  }
  return true;
}

// The save driver, readied once, as the launcher keeps it.
SaveModuleCore& driver() {
  static SaveModuleCore core;
  return core;
}

bool readyDriver() {
  if (driver().Initialize() != CM_OK) return false;
  std::unique_ptr<ICMSTR_CLASS> temp;
  const std::string tempText = folder();
  CM_CreateStringWithNSString(&temp, &tempText, 1024);
  return driver().SetTempFolderPath(temp.get()) == CM_OK;
}

// One TIFF of width x height RGB through the driver; `feed` hands it the blocks through the
// write function it is given.
template <class Feed>
bool save(const std::string& path, int width, int height, Feed feed) {
  SaveModuleCore& core = driver();
  const std::string name = "bench", saveFolder = folder();
  if (core.SetSaveFileInfo(&name, &path, &saveFolder, SM_FORMAT_TIFF, SM_COMPRESSION_HIGH, 0, nullptr) != CM_OK)
    return false;
  std::unique_ptr<ISM_XFORM_INFO> xform;
  SM_CreateXformInfo(&xform);
  xform->SetFormat(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  core.SetXformInfo(xform.get());
  core.StartXformThread();
  SM_ImageProperty_Struct property{std::uint32_t(width), std::uint32_t(height), 8, 3, 600.0, 600.0};
  std::unique_ptr<ISM_IMAGE_INFO> image;
  const std::string empty;
  SM_CreateImageInfoWithProperty(&image, &property, &empty, &path);
  if (core.StartXformImage(image.get()) != CM_OK) return false;
  const std::uint32_t rowBytes = std::uint32_t(width) * 3;
  const bool fed = feed([&](int y, int rows, const std::uint8_t* block) {
    return core.WriteImageLines(std::uint32_t(y), std::uint32_t(rows), rowBytes, std::uint32_t(kBlockBytes),
                                const_cast<std::uint8_t*>(block)) == CM_OK;
  });
  std::unique_ptr<ISM_OPTION_INFO> option;
  SM_CreateOptionInfo(&option);
  option->SetRotation(SM_ROTATE_0);
  option->SetOptionSwitch(SM_SWITCH_4081);
  if (core.EndXformImage(option.get()) != CM_OK || !fed) return false;
  core.EndXform();
  return core.GetFinishedImgCount() == core.GetTotalImgCount() && core.GetErrorMessage() == CM_OK;
}

template <class Fn>
double timed(Fn fn, bool* ok, double* processor = nullptr) {
  const double cpu = benchsupport::processSeconds();
  const auto start = Clock::now();
  *ok = fn() && *ok;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (processor) *processor = benchsupport::processSeconds() - cpu;
  return wall;
}

std::string freshPath(const char* stem) {
  static int count = 0;
  return folder() + "/" + stem + "-" + std::to_string(++count) + ".tif";
}

// In a child process: the 1-gigapixel corrected scan into one block; writes the resident memory
// before and the peak during it (KiB) to `out`.
void bigScanChild(int out) {
  const velmor::Scene scene = platenFor(kBigWidth, kBigHeight);
  benchsupport::resetPeakMemory();
  const long before = benchsupport::statusKiB("VmRSS");
  bool ok = true, inMemory = true;
  {
    std::unique_ptr<velmor::ImageStage> stage = correctedStage(scene, kBigWidth, kBigHeight);
    // In short mode the image is small: a budget below it sends it to the file all the same.
    if (benchsupport::shortMode()) stage->setTurnBudget(std::size_t(kBigWidth) * kBigHeight * 3 - 1);
    ok = inBlocks(*stage, [&](int y, int, const std::uint8_t*) {
      if (y == 0) inMemory = stage->turnInMemory();
      return true;
    });
  }
  const long figures[3] = {before, benchsupport::statusKiB("VmHWM"), ok && !inMemory ? 1 : 0};
  if (::write(out, figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) _exit(2);
  _exit(0);
}

}  // namespace

int main() {
  // The program's temporary files (the save driver's run folder and its lock) go into the scratch folder.
  benchsupport::isolateProgramFolders("stage-save-bench");
  testprofiles::writeRgbProfile(folder() + "/in.icc", 1.0);
  testprofiles::writeRgbProfile(folder() + "/out.icc", 2.2);
  std::string loadBefore;
  std::getline(std::ifstream("/proc/loadavg"), loadBefore);

  // The peak memory first, before this process holds the 50-megapixel image.
  int pipeEnds[2];
  long child[3] = {0, 0, 0};
  if (benchsupport::check(::pipe(pipeEnds) == 0, "a pipe to the child")) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipeEnds[0]);
      bigScanChild(pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    const bool read = pid > 0 && ::read(pipeEnds[0], child, sizeof child) == static_cast<ssize_t>(sizeof child);
    ::close(pipeEnds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    benchsupport::check(read && child[2] == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                        "the 1-gigapixel corrected scan ran whole, its turn through the file");
  }

  if (!benchsupport::check(readyDriver(), "the save driver could be readied")) return benchsupport::exitStatus();
  const velmor::Scene scene = platenFor(kWidth, kHeight);
  // The device's rows, made once.
  const velmor::ImageRenderer renderer(scene, areaOf(kWidth, kHeight));
  const velmor::RenderSpec renderSpec = renderer.renderSpec();
  std::vector<std::uint8_t> device(renderer.rowBytes() * std::size_t(renderSpec.height));
  for (int r = 0; r < renderSpec.height; ++r) renderer.renderRow(r, device.data() + renderer.rowBytes() * std::size_t(r));
  const std::size_t rowBytes = std::size_t(kWidth) * 3;
  const int perBlock = static_cast<int>(kBlockBytes / rowBytes);
  Clock::time_point lastRow;
  auto stage = [&](bool corrected) {
    auto s = std::make_unique<velmor::ImageStage>(
        std::make_unique<MemoryRows>(renderSpec, device, &lastRow), areaOf(kWidth, kHeight), corrected ? toneTables() : nullptr,
        velmor::ImageStage::Orientation{corrected ? 1 : 0, false}, 100.0, nullptr,
        corrected ? velmor::ColourMatch::open(folder() + "/in.icc", folder() + "/out.icc", 8) : nullptr);
    s->setSpillFolder(folder());
    return s;
  };

  std::vector<double> saveAlone, saveCpu, chain, afterLastRow, deviceCpu, stagedCpu;
  bool heldInMemory = true;
  for (int round = 0; round < kRounds; ++round) {
    bool ok = true;
    const std::string alonePath = freshPath("alone"), chainPath = freshPath("chain");
    double cpu = 0;
    const auto saveAloneCase = [&] {
      saveAlone.push_back(timed(
          [&] {
            return save(alonePath, kWidth, kHeight, [&](auto write) {
              std::vector<std::uint8_t> block(kBlockBytes);
              for (int y = 0; y < kHeight; y += perBlock) {
                const int rows = std::min(perBlock, kHeight - y);
                std::memcpy(block.data(), device.data() + rowBytes * std::size_t(y), rowBytes * std::size_t(rows));
                if (!write(y, rows, block.data())) return false;
              }
              return true;
            });
          },
          &ok, &cpu));
      saveCpu.push_back(cpu);
    };
    const auto chainCase = [&] {
      Clock::time_point chainEnd;
      chain.push_back(timed(
          [&] {
            auto s = stage(true);
            // Turned: the file is as wide as the scan is high.
            const bool saved = save(chainPath, kHeight, kWidth, [&](auto write) {
              return inBlocks(*s, [&](int y, int rows, const std::uint8_t* block) {
                if (y == 0) heldInMemory = heldInMemory && s->turnInMemory();
                return write(y, rows, block);
              });
            });
            chainEnd = Clock::now();
            return saved;
          },
          &ok));
      afterLastRow.push_back(std::chrono::duration<double>(chainEnd - lastRow).count());
    };
    // Each saved case starts with the disk's backlog written (outside the clock), so neither
    // waits on the other's pages; the order turns from round to round.
    for (int turn = 0; turn < 2; ++turn) {
      ::sync();
      if ((turn == 0) == (round % 2 == 0))
        saveAloneCase();
      else
        chainCase();
    }
    timed(
        [&] {
          auto s = stage(false);
          return inBlocks(*s, [](int, int, const std::uint8_t*) { return true; });
        },
        &ok, &cpu);
    deviceCpu.push_back(cpu);
    timed(
        [&] {
          auto s = stage(true);
          return inBlocks(*s, [](int, int, const std::uint8_t*) { return true; });
        },
        &ok, &cpu);
    stagedCpu.push_back(cpu);
    benchsupport::check(ok, "round " + std::to_string(round) + " ran whole");
    benchsupport::check(heldInMemory, "the 50-megapixel scan's turn holds the image in memory");
    benchsupport::check(benchsupport::readsBack(alonePath, std::size_t(kWidth), std::size_t(kHeight)), alonePath);
    benchsupport::check(benchsupport::readsBack(chainPath, std::size_t(kHeight), std::size_t(kWidth)), chainPath);
    std::filesystem::remove(alonePath);
    std::filesystem::remove(chainPath);
  }

  std::printf("image stage feeding the save pipeline: %d x %d RGB (%.1f MP), 1 MiB blocks, medians of %d rounds\n",
              kWidth, kHeight, kWidth * double(kHeight) / 1e6, kRounds);
  std::printf("  save pipeline alone (TIFF):                          %.3f s (processor %.3f s)\n", medianOf(saveAlone),
              medianOf(saveCpu));
  for (std::size_t i = 0; i < saveAlone.size(); ++i)
    std::printf("    round %zu: save alone %.3f s, last row to final file %.3f s\n", i + 1, saveAlone[i], afterLastRow[i]);
  std::printf("  stage with tone, colour matching, quarter turn, saved: %.3f s\n", medianOf(chain));
  std::printf("  of it, from the device's last row to the final file:  %.3f s\n", medianOf(afterLastRow));
  {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < afterLastRow.size() && i < saveAlone.size(); ++i)
      ratios.push_back(afterLastRow[i] / saveAlone[i]);
    std::printf("  last row to final file / save alone, each round: %s (goal at most 1.5); the ratio of the medians "
                "%.2f; the first round, its turn's memory fresh from the system: %.3f s\n",
                benchsupport::spreadOf(ratios, "%.2f").c_str(), medianOf(afterLastRow) / medianOf(saveAlone),
                afterLastRow.front());
  }
  std::printf("  processor time, nothing saved: device rows through the stage %.3f s, with the corrections %.3f s "
              "(added %.3f s, %.2f times the save pipeline's processor time)\n",
              medianOf(deviceCpu), medianOf(stagedCpu), medianOf(stagedCpu) - medianOf(deviceCpu),
              (medianOf(stagedCpu) - medianOf(deviceCpu)) / medianOf(saveCpu));
  std::printf("1-gigapixel corrected scan (%d x %d RGB, tone, colour matching, quarter turn) in a child:\n", kBigWidth,
              kBigHeight);
  std::printf("  resident before %.1f MiB, peak %.1f MiB, above: %.1f MiB (goal at most 64 MiB above the 1 MiB block)\n",
              child[0] / 1024.0, child[1] / 1024.0, (child[1] - child[0]) / 1024.0);
  std::printf("  the turn's image, %.2f GB, went whole to an unnamed file in the folder of the saved files (not resident)\n",
              double(kBigWidth) * kBigHeight * 3 / 1e9);
  std::string loadAfter;
  std::getline(std::ifstream("/proc/loadavg"), loadAfter);
  std::printf("machine load (1, 5, 15 min): before %s, after %s\n", loadBefore.c_str(), loadAfter.c_str());
  driver().Terminate();
  std::filesystem::remove_all(folder());
  return benchsupport::exitStatus();
}
