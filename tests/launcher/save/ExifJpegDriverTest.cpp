// The EXIF JPEG pass as the save driver runs it: scan blocks in, final .jpg out.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "JpegTestSupport.h"
#include "SaveTestSupport.h"
#include "TestEnvironment.h"
#include "imageio/ColorSpace.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"

using namespace jpegtest;
namespace fs = std::filesystem;

namespace {

struct Scanned {
  std::uint32_t width, height;
  double dpiX, dpiY;
  // Rows lie without padding, width * 3 bytes each, which the block offsets below rely on.
  Bytes rgb;
};

// Transfers one RGB image through the driver as the transfer loop does (blocks of at most
// 1 MiB), then waits for its workers. Answers the first error.
CMResult saveThroughDriver(const Scanned& scan, const fs::path& temp, const fs::path& finalPath,
                           const std::string* profile) {
  SaveModuleCore core;
  CMResult rc = core.Initialize();
  std::unique_ptr<ICMSTR_CLASS> folder;
  const std::string tempText = temp.string();
  CM_CreateStringWithNSString(&folder, &tempText, 1024);
  if (rc == CM_OK) rc = core.SetTempFolderPath(folder.get());
  const std::string name = "scan", file = finalPath.string(), saveFolder = finalPath.parent_path().string();
  if (rc == CM_OK)
    rc = core.SetSaveFileInfo(&name, &file, &saveFolder, SM_FORMAT_TIFF, SM_COMPRESSION_HIGH, profile ? 2 : 0, profile);
  auto xform = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  if (rc == CM_OK) rc = core.SetXformInfo(xform.get());
  if (rc == CM_OK) rc = core.StartXformThread();
  SM_ImageProperty_Struct p{scan.width, scan.height, 8, 3, scan.dpiX, scan.dpiY};
  std::unique_ptr<ISM_IMAGE_INFO> image;
  SM_CreateImageInfoWithProperty(&image, &p, &file, &file);
  if (rc == CM_OK) rc = core.StartXformImage(image.get());
  const std::uint32_t rowBytes = scan.width * 3;
  // For 1200 pixels a row is 3600 bytes, so a block takes 0x100000 / 3600 = 291 rows, and 800 rows
  // go as 291, 291 and 218. The width must not pass 349525, or the division gives 0 rows and y
  // stops advancing.
  const std::uint32_t rowsPerBlock = 0x100000 / rowBytes;
  for (std::uint32_t y = 0; rc == CM_OK && y < scan.height; y += rowsPerBlock) {
    const std::uint32_t rows = std::min(rowsPerBlock, scan.height - y);
    rc = core.WriteImageLines(y, rows, rowBytes, std::uint64_t(rows) * rowBytes, scan.rgb.data() + std::size_t(y) * rowBytes);
  }
  auto option = savetest::makeOption();
  if (rc == CM_OK) rc = core.EndXformImage(option.get());
  core.SetEndXformFlag(0);
  // The final stage gets its own pair, TIFF to EXIF JPEG, in place of raw to TIFF; it has to be
  // set before StartFinalXformThread.
  auto final = savetest::makeXform(SM_FORMAT_TIFF, SM_FORMAT_JPEG_EXIF);
  core.SetXformInfo(final.get());
  if (rc == CM_OK) rc = core.StartFinalXformThread();
  core.EndXform();
  // Done means that the finished count has reached the total and no worker runs. 6000 rounds of 10
  // ms bound the wait to about a minute.
  for (int round = 0; round < 6000; ++round) {
    if (core.GetFinishedImgCount() == core.GetTotalImgCount() && core.GetRunningWorkerCount() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The calls above answer for themselves; an error met by a worker is picked up here, before
  // Terminate.
  if (rc == CM_OK) rc = core.GetErrorMessage();
  core.Terminate();
  return rc;
}

}  // namespace

TEST(ExifJpegDriver, AnRgbScanInBlocksEndsInAFinalJpegWithTheProgramsExifAndThumbnail) {
  auto temp = testenv::freshFolder("exifdriver-temp");
  auto save = testenv::freshFolder("exifdriver-save");
  // Width and height differ, as do the two resolutions, so a mix-up of the axes shows in the
  // checks.
  Scanned scan{1200, 800, 300, 600, pixels(1200, 800, 3, 5)};
  const fs::path profilePath = temp.parent_path() / "exifdriver-profile.icc";
  const fnd::Data& icc = imageio::ColorSpace::sRGBProfileData();
  writeFile(profilePath, icc);
  const std::string profile = profilePath.string();
  const fs::path finalPath = save / "scan_20261210_0001.jpg";

  ASSERT_EQ(saveThroughDriver(scan, temp, finalPath, &profile), CM_OK);

  const Bytes bytes = readFile(finalPath);
  const Decoded d = decode(bytes);
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, 1200);
  ASSERT_EQ(d.height, 800);
  ASSERT_EQ(d.components, 3);
  EXPECT_EQ(d.xDensity, 300);
  EXPECT_EQ(d.yDensity, 600);
  // JPEG is lossy, so the scan is compared by its mean difference per sample, which must stay
  // under 3 of 255.
  double error = 0;
  for (std::size_t i = 0; i < d.pixels.size(); ++i) error += std::abs(int(d.pixels[i]) - int(scan.rgb[i]));
  EXPECT_LT(error / double(d.pixels.size()), 3.0) << "the scan's own pixels";

  const auto list = segments(bytes);
  EXPECT_EQ(countMarker(list, 0xDB), 1u);
  EXPECT_EQ(countMarker(list, 0xC4), 1u);
  ASSERT_EQ(countMarker(list, 0xE1), 1u);
  EXPECT_EQ(bytes[bytes.size() - 2], 0xFF) << "nothing after the end-of-image marker";
  EXPECT_EQ(bytes.back(), 0xD9);

  const Segment* app1 = findMarker(list, 0xE1);
  // Marker and length take 2 bytes each and "Exif" with its two nulls takes 6, so the TIFF header
  // lies 10 bytes in. Offsets inside the segment count from that header, and II marks its numbers
  // as little-endian.
  const std::uint8_t* tiff = bytes.data() + app1->offset + 10;
  ASSERT_EQ(std::memcmp(tiff - 6, "Exif\0\0II", 8), 0);
  const std::uint8_t* make = entryOf(tiff, 8, 0x010F);
  const std::uint8_t* xr = entryOf(tiff, 8, 0x011A);
  const std::uint8_t* yr = entryOf(tiff, 8, 0x011B);
  ASSERT_TRUE(make && xr && yr);
  // Eight bytes into a 12-byte directory entry stands the value, or its offset when it needs more
  // than 4 bytes, as this text and the rationals do. Of each rational just the numerator is read.
  EXPECT_STREQ(reinterpret_cast<const char*>(tiff + le32(make + 8)), "Vantrel");
  EXPECT_EQ(le32(tiff + le32(xr + 8)), 300u);
  EXPECT_EQ(le32(tiff + le32(yr + 8)), 600u);
  const std::uint32_t exifIfd = le32(entryOf(tiff, 8, 0x8769) + 8);
  EXPECT_EQ(le16(entryOf(tiff, exifIfd, 0xA002) + 8), 1200u);
  EXPECT_EQ(le16(entryOf(tiff, exifIfd, 0xA003) + 8), 800u);
  // The first directory starts at 8 with a 2-byte count and ten 12-byte entries, so at 8 + 2 + 120
  // = 130 stands the offset of the next directory, the thumbnail's.
  const std::uint32_t ifd1 = le32(tiff + 130);
  const std::uint8_t* at = tiff + le32(entryOf(tiff, ifd1, 0x0201) + 8);
  const Decoded thumb = decode(Bytes(at, at + le32(entryOf(tiff, ifd1, 0x0202) + 8)));
  ASSERT_TRUE(thumb.ok) << thumb.error;
  EXPECT_EQ(thumb.width, 160);
  // 160 * 800 / 1200 = 106.67, rounded to 107.
  EXPECT_EQ(thumb.height, 107);
  EXPECT_EQ(thumb.icc, icc) << "the thumbnail carries the profile";

  // Only the final file in the save folder, nothing of the pipeline in the temporary one.
  EXPECT_EQ(std::distance(fs::directory_iterator(save), {}), 1);
  EXPECT_TRUE(savetest::filesStartingWith(temp, "PVTO_").empty());
  EXPECT_TRUE(savetest::filesStartingWith(temp, ".").empty());
}
