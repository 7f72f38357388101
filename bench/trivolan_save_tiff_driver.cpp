// The save driver writing a 50-megapixel 8-bit RGB scan to its final TIFF, fed in 1 MiB
// blocks as the transfer loop feeds it (each block handed over, the used one given back), beside
// a plain sequential write of the same bytes in the same blocks, each flushed to the disk with its
// folder as the driver flushes its final file. Prints each side's median and
// quartiles, the rounds' ratios and the peak memory of each; then the same for blocks whose rows a
// scanner padded to a multiple of 32 bytes (those the driver copies to drop the padding).
//
// The scan's rows are made once before any clock (a serial baseline that also made them would
// be judged against a driver that overlaps making them with writing); each block is copied from
// them as a scanner's delivery lands in the transfer loop's block. Both sides write onto names no
// file holds (the driver puts a final file in place only onto a free name; a plain write onto a
// truncated file would first free the last round's blocks), on memory kept from a warm-up image
// written before the clock, with the disk's backlog written before each case and the cases'
// order turning from round to round. The peak memory is printed as the growth above the resident
// size before each write: the pipeline holds one block at a time, never the image. Each file is
// checked to read back whole, then removed. Short mode: one round on a 1000 x 800 image.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ReadBack.h"
#include "launcher/save/CMSTR_CLASS.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"

namespace {

std::string folder() { return benchsupport::scratchFolder("save-driver-bench"); }
using benchsupport::medianOf;
using benchsupport::resetPeakMemory;
using benchsupport::peakMemoryMiB;

const std::uint32_t kWidth = benchsupport::pick(8660u, 1000u);
const std::uint32_t kHeight = benchsupport::pick(5800u, 800u);  // 50.2 megapixels
const std::uint32_t kRowBytes = kWidth * 3;
constexpr std::uint32_t kBlockBytes = 0x100000;
const std::uint32_t kRowsPerBlock = kBlockBytes / kRowBytes;
const std::uint32_t kPaddedRowBytes = (kRowBytes + 31) & ~31u;

// The test scan, made once before any clock: packed rows, and the same rows padded.
std::vector<std::uint8_t>& scanRows(std::uint32_t stride) {
  static std::map<std::uint32_t, std::vector<std::uint8_t>> images;
  std::vector<std::uint8_t>& image = images[stride];
  if (image.empty()) {
    image.assign(std::size_t(stride) * kHeight, 0);
    for (std::uint32_t line = 0; line < kHeight; ++line) {
      std::uint8_t* p = image.data() + std::size_t(line) * stride;
      for (std::uint32_t x = 0; x < kWidth; ++x, p += 3) {
        p[0] = std::uint8_t(x * 255 / kWidth);
        p[1] = std::uint8_t(line * 255 / kHeight);
        p[2] = std::uint8_t((x ^ line) & 0xFF);
      }
    }
  }
  return image;
}

// Copies rows y .. y + rows - 1 of the test scan, stride bytes apart, into the block, as a
// scanner's delivery lands in the transfer loop's block (both sides of the comparison alike).
void fillBlock(std::uint8_t* block, std::uint32_t y, std::uint32_t rows, std::uint32_t stride = kRowBytes) {
  std::memcpy(block, scanRows(stride).data() + std::size_t(y) * stride, std::size_t(rows) * stride);
}


struct Figures {
  std::vector<double> all;
  double seconds = 0;  // best run
  double total = 0;    // all runs, for the mean
  int runs = 0;
  double peakMiB = 0;
  double mean() const { return runs ? total / runs : 0; }
};
std::map<std::string, Figures>& figures() {
  static std::map<std::string, Figures> f;
  return f;
}

// One timed run of fn, recorded under name; false when it failed.
template <class Fn>
bool runOnce(const char* name, Fn fn, double* seconds) {
  // Outside the clock: the file system's backlog of written pages goes to the disk first, so that
  // no case pays for the writes of the one before it.
  ::sync();
  resetPeakMemory();
  const double before = benchsupport::statusKiB("VmRSS") / 1024.0;
  auto start = std::chrono::steady_clock::now();
  const bool ok = fn();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Figures& f = figures()[name];
  if (f.seconds == 0 || s < f.seconds) f.seconds = s;
  f.total += s;
  f.all.push_back(s);
  ++f.runs;
  f.peakMiB = std::max(f.peakMiB, peakMemoryMiB() - before);
  *seconds = s;
  return ok;
}

// The driver lives as long as the program, as in the launcher; it is readied once.
SaveModuleCore& driver() {
  static SaveModuleCore core;
  return core;
}

bool readyDriver() {
  SaveModuleCore& core = driver();
  if (core.Initialize() != CM_OK) return false;
  std::unique_ptr<ICMSTR_CLASS> temp;
  const std::string tempText = folder();
  CM_CreateStringWithNSString(&temp, &tempText, 1024);
  return core.SetTempFolderPath(temp.get()) == CM_OK;
}

// One image, as the transfer loop hands it over, its rows stride bytes apart, to path.
bool writeThroughDriver(std::uint32_t stride, const std::string& path) {
  SaveModuleCore& core = driver();
  const std::string name = "bench", saveFolder = folder();
  if (core.SetSaveFileInfo(&name, &path, &saveFolder, SM_FORMAT_TIFF, SM_COMPRESSION_HIGH, 0, nullptr) != CM_OK)
    return false;
  std::unique_ptr<ISM_XFORM_INFO> xform;
  SM_CreateXformInfo(&xform);
  xform->SetFormat(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  core.SetXformInfo(xform.get());
  core.StartXformThread();
  SM_ImageProperty_Struct property{kWidth, kHeight, 8, 3, 600.0, 600.0};
  std::unique_ptr<ISM_IMAGE_INFO> image;
  const std::string empty;
  SM_CreateImageInfoWithProperty(&image, &property, &empty, &path);
  if (core.StartXformImage(image.get()) != CM_OK) return false;
  // One block buffer, reused for every block, as the transfer loop's.
  // As many rows as fit in it at this stride. The block is handed over as the transfer loop hands
  // it (the driver gives back the one its writer has used up); both buffers outlive the round, as
  // the loop's and the driver's do in a session, so every round after the first reuses them.
  static std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlockBytes]);
  const std::uint32_t perBlock = kBlockBytes / stride;
  for (std::uint32_t y = 0; y < kHeight; y += perBlock) {
    const std::uint32_t rows = std::min(perBlock, kHeight - y);
    fillBlock(block.get(), y, rows, stride);
    if (core.WriteImageBlock(y, rows, stride, kBlockBytes, block) != CM_OK || !block) return false;
  }
  std::unique_ptr<ISM_OPTION_INFO> option;
  SM_CreateOptionInfo(&option);
  option->SetRotation(SM_ROTATE_0);
  option->SetOptionSwitch(SM_SWITCH_4081);
  if (core.EndXformImage(option.get()) != CM_OK) return false;
  core.EndXform();
  return core.GetFinishedImgCount() == core.GetTotalImgCount() && core.GetErrorMessage() == CM_OK;
}

// The same bytes onto a name that no file holds (as the driver's final name): a file truncated
// here would first free the last round's blocks inside the clock.
bool writePlain(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  // Kept from round to round, as the driver keeps its blocks.
  static std::vector<std::uint8_t> block(kBlockBytes);
  for (std::uint32_t y = 0; y < kHeight; y += kRowsPerBlock) {
    const std::uint32_t rows = std::min(kRowsPerBlock, kHeight - y);
    fillBlock(block.data(), y, rows);
    std::size_t done = 0, size = std::size_t(rows) * kRowBytes;
    while (done < size) {
      ssize_t w = ::write(fd, block.data() + done, size - done);
      if (w <= 0) {
        ::close(fd);
        return false;
      }
      done += std::size_t(w);
    }
  }
  // On the disk, as the driver's final file is before its name (and its folder after).
  const bool synced = benchsupport::syncFileAndFolder(fd, path);
  return ::close(fd) == 0 && synced;
}

// A name no earlier round used.
std::string freshPath(const char* stem) {
  static int count = 0;
  return folder() + "/" + stem + "-" + std::to_string(++count) + ".tif";
}

// Before any clock, one image each way, so that every timed round finds the blocks, the driver's
// threads and the file system's structures as a session's later scans do: reused on both sides.
bool warmUp() {
  const std::string plain = freshPath("plain"), packed = freshPath("driver"), padded = freshPath("padded");
  const bool ok = writePlain(plain) && writeThroughDriver(kRowBytes, packed) &&
                  writeThroughDriver(kPaddedRowBytes, padded) &&
                  benchsupport::hasSize(plain, std::uint64_t(kRowBytes) * kHeight) &&
                  benchsupport::readsBack(packed, kWidth, kHeight) && benchsupport::readsBack(padded, kWidth, kHeight);
  for (const std::string& path : {plain, packed, padded}) std::filesystem::remove(path);
  return ok;
}

std::vector<double>& roundRatios() {
  static std::vector<double> r;
  return r;
}
std::vector<double>& paddedRatios() {
  static std::vector<double> r;
  return r;
}

// One round: the plain write, the driver, and the driver given padded rows, in an order that turns
// from round to round; the round's time is all three together.
void BM_InterleavedRounds(benchmark::State& state) {
  for (auto _ : state) {
    double plain = 0, saved = 0, padded = 0;
    const std::string plainPath = freshPath("plain"), packedPath = freshPath("driver"), paddedPath = freshPath("padded");
    // The order turns from round to round, so that no case always comes first.
    static int round = 0;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      switch ((round + i) % 3) {
        case 0:
          ok = runOnce("plain", [&] { return writePlain(plainPath); }, &plain);
          break;
        case 1:
          ok = runOnce("driver", [&] { return writeThroughDriver(kRowBytes, packedPath); }, &saved);
          break;
        default:
          ok = runOnce("padded", [&] { return writeThroughDriver(kPaddedRowBytes, paddedPath); }, &padded);
      }
    }
    ++round;
    if (!ok) {
      state.SkipWithError("write failed");
      break;
    }
    // Outside the clock: each file whole, then out of the way of the next round.
    const bool whole = benchsupport::hasSize(plainPath, std::uint64_t(kRowBytes) * kHeight) &&
                       benchsupport::readsBack(packedPath, kWidth, kHeight) &&
                       benchsupport::readsBack(paddedPath, kWidth, kHeight);
    std::filesystem::remove(plainPath);
    std::filesystem::remove(packedPath);
    std::filesystem::remove(paddedPath);
    if (!whole) {
      state.SkipWithError("an output file does not read back");
      break;
    }
    roundRatios().push_back(saved / plain);
    paddedRatios().push_back(padded / plain);
    state.SetIterationTime(plain + saved + padded);
  }
}

BENCHMARK(BM_InterleavedRounds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(benchsupport::rounds(21));

}  // namespace

int main(int argc, char** argv) {
  // The program's temporary files (the save driver's run folder and its lock) go into the scratch folder.
  benchsupport::isolateProgramFolders("save-driver-bench");
  if (!readyDriver()) {
    std::fprintf(stderr, "the save driver could not be readied\n");
    return 1;
  }
  scanRows(kRowBytes);
  scanRows(kPaddedRowBytes);
  if (!warmUp()) {
    std::fprintf(stderr, "the warm-up round failed\n");
    return 1;
  }
  std::string loadBefore;
  std::getline(std::ifstream("/proc/loadavg"), loadBefore);
  benchmark::Initialize(&argc, argv);
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  auto& f = figures();
  std::printf("\nimage: %u x %u RGB, 8 bits (%.1f megapixels, %.1f MiB), blocks of %u rows (1 MiB)\n", kWidth, kHeight,
              kWidth * double(kHeight) / 1e6, double(kRowBytes) * kHeight / 1048576.0, kRowsPerBlock);
  std::printf("both sides on reused memory (a warm-up image each before the clock), each onto a name no file "
              "holds, the disk's backlog written before each case\n");
  if (!roundRatios().empty()) {
    std::printf("save driver to final TIFF:  %s s\n", benchsupport::spreadOf(f["driver"].all).c_str());
    std::printf("plain sequential write, synced: %s s\n", benchsupport::spreadOf(f["plain"].all).c_str());
    std::printf("ratio of each round (driver / plain): %s  <- judged, goal at most 1.15\n",
                benchsupport::spreadOf(roundRatios()).c_str());
    std::printf("peak resident memory growth: save driver %.1f MiB, plain write %.1f MiB\n", f["driver"].peakMiB,
                f["plain"].peakMiB);
    std::printf("rows padded to %u bytes: save driver %s s; ratio of each round (padded driver / plain) %s; peak "
                "resident memory growth %.1f MiB\n",
                kPaddedRowBytes, benchsupport::spreadOf(f["padded"].all).c_str(),
                benchsupport::spreadOf(paddedRatios()).c_str(), f["padded"].peakMiB);
  }
  std::string loadAfter;
  std::getline(std::ifstream("/proc/loadavg"), loadAfter);
  std::printf("machine load (1, 5, 15 min): before %s, after %s\n", loadBefore.c_str(), loadAfter.c_str());
  driver().Terminate();
  std::filesystem::remove_all(folder());
  return benchsupport::exitStatus();
}
