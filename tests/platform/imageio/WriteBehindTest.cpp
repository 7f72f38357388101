#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/RunTempFolder.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageProperties.h"
#include "imageio/WriteBehind.h"

using namespace imageio;
using imagetest::Gradient;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

struct WriteCase {
  const char* name;
  bool workingFile;  // in the program's own temporary folder, never flushed
  std::vector<std::size_t> pieces;
  int starts;
};

class WriteBehindCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteBehindCases, startsTheDiskWritingEveryStepOfAFileThatWillBeFlushedAndLeavesTheBytesAlone) {
  const WriteCase& c = GetParam();
  const std::string folder = c.workingFile ? fnd::RunTempFolder::path() : testenv::freshFolder("behind").string();
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/" + c.name + ".bin";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::vector<std::uint8_t> expected;
  WriteBehind behind(fd, path);
  for (std::size_t piece : c.pieces) {
    std::vector<std::uint8_t> bytes(piece);
    for (std::size_t i = 0; i < piece; ++i) bytes[i] = std::uint8_t((expected.size() + i) * 31 + 7);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    behind.wrote(piece);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  ::close(fd);
  EXPECT_EQ(behind.starts(), c.starts);
  EXPECT_EQ(imagetest::readFile(path), expected);
  ::unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files, WriteBehindCases,
    ::testing::Values(WriteCase{"nineOneMiBPieces", false, std::vector<std::size_t>(9, kMiB), 2},
                      WriteCase{"justUnderAStep", false, {WriteBehind::kStep - 1}, 0},
                      WriteCase{"exactlyAStep", false, {WriteBehind::kStep / 2, WriteBehind::kStep / 2}, 1},
                      WriteCase{"oneLargePiece", false, {3 * WriteBehind::kStep + 5}, 1},
                      WriteCase{"workingFile", true, std::vector<std::size_t>(9, kMiB), 0}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(WriteBehind, aDescriptorThatIsNoFileIsLeftToItself) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  WriteBehind pipe(ends[1], testenv::freshFolder("behindPipe").string() + "/pipe");
  // The system refuses a pipe: nothing is started, then or later, and nothing fails.
  pipe.wrote(WriteBehind::kStep);
  pipe.wrote(WriteBehind::kStep);
  EXPECT_EQ(pipe.starts(), 0);
  ::close(ends[0]);
  ::close(ends[1]);

  WriteBehind none(-1, testenv::freshFolder("behindNone").string() + "/none");
  none.wrote(3 * WriteBehind::kStep);
  EXPECT_EQ(none.starts(), 0);
}

// A TIFF of several steps, its strips sent to the disk while it is written, reads back whole
// with every pixel, under its name alone.
TEST(WriteBehind, aTiffOfSeveralStepsReadsBackWhole) {
  Gradient g;
  g.width = 2001;
  g.height = 1601;
  g.components = 3;
  ASSERT_GT(g.rowBytes() * g.height, 2 * WriteBehind::kStep);
  ImageRef image = imagetest::gradientImageDirect(g, ColorSpace::sRGB());
  ASSERT_TRUE(image);
  const auto folder = testenv::freshFolder("behindTiff");
  const auto path = folder / "large.tif";
  auto dest = ImageDestination::createWithPath(path.string(), ImageType::TIFF, 1);
  ASSERT_TRUE(dest);
  dest->addImage(image, fnd::Dictionary{{kCGImagePropertyDPIWidth, 600.0}, {kCGImagePropertyDPIHeight, 600.0}});
  ASSERT_TRUE(dest->finalize()) << dest->errorMessage();
  EXPECT_EQ(imagetest::listFolder(folder), std::vector<std::string>{"large.tif"});
  const imagetest::Decoded d = imagetest::decodeTiff(path);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, g.width);
  ASSERT_EQ(d.height, g.height);
  for (std::size_t y = 0; y < g.height; ++y)
    for (std::size_t x = 0; x < g.width; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(d.at(x, y, c), g.sample(x, y, c)) << x << "," << y << "," << c;
}

}  // namespace
