// Writing one 8-bit RGB image of about 50 megapixels through imageio's destinations,
// beside what the same work costs without them: libjpeg-turbo alone for JPEG, a plain
// sequential write of the same bytes for TIFF, in interleaved rounds (one run of each case a
// round). Prints both ratios at the end. After each run,
// outside the clock, its file is checked to read back whole. Short mode: one run each on a
// 1000 x 800 image.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "BenchSupport.h"
#include "ReadBack.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageProperties.h"

namespace {

std::string folder() { return benchsupport::scratchFolder("imageio-bench"); }

const std::size_t kWidth = benchsupport::pick<std::size_t>(8660, 1000);
const std::size_t kHeight = benchsupport::pick<std::size_t>(5800, 800);  // 50.2 megapixels
const int kRuns = benchsupport::rounds(7);
constexpr int kQuality = 75;

const std::vector<std::uint8_t>& pixels() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> d(kWidth * kHeight * 3);
    for (std::size_t y = 0; y < kHeight; ++y)
      for (std::size_t x = 0; x < kWidth; ++x) {
        std::uint8_t* p = &d[(y * kWidth + x) * 3];
        p[0] = std::uint8_t(x * 255 / kWidth);
        p[1] = std::uint8_t(y * 255 / kHeight);
        p[2] = std::uint8_t((x ^ y) & 0xFF);
      }
    return d;
  }();
  return data;
}

std::map<std::string, double>& seconds() {
  static std::map<std::string, double> s;
  return s;
}
// Every run's seconds, by name.
std::map<std::string, std::vector<double>>& runs() {
  static std::map<std::string, std::vector<double>> r;
  return r;
}

// Whether the file at path is what a run was to write: an image of the test picture's size, or
// (plain) exactly its bytes.
bool whole(const std::string& path, bool plain) {
  return plain ? benchsupport::hasSize(path, pixels().size()) : benchsupport::readsBack(path, kWidth, kHeight);
}

// Best time of the runs of one benchmark. The previous output is removed before the clock
// starts, so no run pays for freeing the last one's pages.
template <class Fn>
void timed(benchmark::State& state, const char* name, const std::string& path, Fn fn, bool plain = false) {
  for (auto _ : state) {
    std::filesystem::remove(path);
    auto start = std::chrono::steady_clock::now();
    bool ok = fn(path);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("write failed");
      break;
    }
    if (!whole(path, plain)) {
      state.SkipWithError("the file does not read back");
      break;
    }
    state.SetIterationTime(s);
    runs()[name].push_back(s);
    auto& best = seconds()[name];
    if (best == 0 || s < best) best = s;
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels().size()));
}

imageio::ImageRef layerImage() {
  // Rows are handed over by a positional provider, as the save pipeline's blocks are.
  imageio::DataProviderDirectCallbacks cb;
  cb.getBytesAtPosition = [](void* buffer, std::int64_t position, std::size_t count) -> std::size_t {
    const auto& px = pixels();
    std::size_t n = std::min(count, px.size() - std::size_t(position));
    std::memcpy(buffer, px.data() + position, n);
    return n;
  };
  return imageio::Image::create(kWidth, kHeight, 8, 24, kWidth * 3, imageio::ColorSpace::sRGB(), {},
                                imageio::DataProvider::createDirect(std::int64_t(pixels().size()), cb));
}

bool writeThroughLayer(imageio::ImageType type, const std::string& path) {
  auto dest = imageio::ImageDestination::createWithPath(path, type, 1);
  if (!dest) return false;
  dest->addImage(layerImage(), {{imageio::kCGImagePropertyDPIWidth, 600.0},
                                {imageio::kCGImagePropertyDPIHeight, 600.0},
                                {imageio::kCGImageDestinationLossyCompressionQuality, kQuality / 100.0}});
  return dest->finalize();
}

bool writeJpegDirect(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  cinfo.density_unit = 1;
  cinfo.X_density = cinfo.Y_density = 600;
  jpeg_start_compress(&cinfo, TRUE);
  const auto& px = pixels();
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(&px[std::size_t(cinfo.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

bool writePlain(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const auto& px = pixels();
  std::size_t done = 0;
  while (done < px.size()) {
    std::size_t n = std::min<std::size_t>(1 << 20, px.size() - done);
    ssize_t w = ::write(fd, px.data() + done, n);
    if (w <= 0) {
      ::close(fd);
      return false;
    }
    done += std::size_t(w);
  }
  return ::close(fd) == 0;
}

void BM_JpegThroughImageio(benchmark::State& state) {
  timed(state, "jpeg-imageio", folder() + "/layer.jpg",
        [](const std::string& path) { return writeThroughLayer(imageio::ImageType::JPEG, path); });
}
void BM_JpegLibjpegTurboAlone(benchmark::State& state) {
  timed(state, "jpeg-direct", folder() + "/direct.jpg", writeJpegDirect);
}
void BM_TiffThroughImageio(benchmark::State& state) {
  timed(state, "tiff-imageio", folder() + "/layer.tif",
        [](const std::string& path) { return writeThroughLayer(imageio::ImageType::TIFF, path); });
}
void BM_TiffPlainWrite(benchmark::State& state) {
  timed(state, "tiff-plain", folder() + "/plain.raw", writePlain, true);
}

// Interleaved: one run of each case a round, so that a loaded spell falls on all of them alike.
void registerRounds() {
  using Bench = void (*)(benchmark::State&);
  const std::pair<const char*, Bench> cases[] = {{"JpegLibjpegTurboAlone", &BM_JpegLibjpegTurboAlone},
                                                 {"JpegThroughImageio", &BM_JpegThroughImageio},
                                                 {"TiffPlainWrite", &BM_TiffPlainWrite},
                                                 {"TiffThroughImageio", &BM_TiffThroughImageio}};
  for (int round = 0; round < kRuns; ++round)
    for (const auto& [name, fn] : cases)
      benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  pixels();  // made once, before any timing
  registerRounds();
  benchmark::Initialize(&argc, argv);
  benchsupport::runBenchmarks();
  benchmark::Shutdown();
  auto& s = seconds();
  std::printf("\nimage: %zu x %zu RGB, 8 bits (%.1f megapixels)\n", kWidth, kHeight, kWidth * kHeight / 1e6);
  using benchsupport::medianOf;
  auto& r = runs();
  if (s["jpeg-direct"] > 0 && s["jpeg-imageio"] > 0)
    std::printf("JPEG: imageio best %.3f s, median %.3f s; libjpeg-turbo alone best %.3f s, median %.3f s; ratio best "
                "%.3f, median %.3f\n",
                s["jpeg-imageio"], medianOf(r["jpeg-imageio"]), s["jpeg-direct"], medianOf(r["jpeg-direct"]),
                s["jpeg-imageio"] / s["jpeg-direct"], medianOf(r["jpeg-imageio"]) / medianOf(r["jpeg-direct"]));
  if (s["tiff-plain"] > 0 && s["tiff-imageio"] > 0)
    std::printf("TIFF: imageio best %.3f s, median %.3f s; plain write best %.3f s, median %.3f s; ratio best %.3f, "
                "median %.3f\n",
                s["tiff-imageio"], medianOf(r["tiff-imageio"]), s["tiff-plain"], medianOf(r["tiff-plain"]),
                s["tiff-imageio"] / s["tiff-plain"], medianOf(r["tiff-imageio"]) / medianOf(r["tiff-plain"]));
  std::printf("machine load (1, 5, 15 min): %s\n", benchsupport::loadAverage().c_str());
  std::filesystem::remove_all(folder());
  return benchsupport::exitStatus();
}
