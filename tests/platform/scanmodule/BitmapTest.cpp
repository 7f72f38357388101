/*
 * Rows go into a ScanBitmap, held in memory or backed by a file, and TempFileCreate saves them as
 * a TIFF that libtiff reads back for comparison. The order of calls is the same throughout:
 * CreateSMBitmap fixes the geometry, WriteNext gives the place for a row, the caller counts the
 * row in writeLines, and SaveBitmapTemporary writes out what was counted. Refusals show as a
 * nonzero result from CreateSMBitmap or an empty name from TempFileCreate, and the tests check
 * that a refused call leaves the folder and existing files untouched.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestEnvironment.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/ScanBitmap.h"
#include "scanmodule/TempFileCreate.h"

namespace {

struct TiffImage {
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 0, bits = 0;
  std::vector<std::vector<std::uint8_t>> rows;
};

// A file that cannot be opened gives an image of zero size without rows, so the caller's size
// checks fail before a row is indexed.
TiffImage readTiff(const std::string& path) {
  TiffImage img;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return img;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &img.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &img.height);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &img.samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &img.bits);
  for (std::uint32_t r = 0; r < img.height; ++r) {
    // The buffer holds one decoded scanline: 15 bytes for 5 pixels of three 8-bit samples.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    TIFFReadScanline(tif, row.data(), r, 0);
    img.rows.push_back(std::move(row));
  }
  TIFFClose(tif);
  return img;
}

}  // namespace

TEST(ScanBitmap, RowsWrittenInMemoryOrThroughAFileSaveAsTheSameTiff) {
  const auto folder = fnd::RunTempFolder::privateFor(testenv::freshFolder("bitmap").string());
  for (int useFile : {0, 1}) {
    SCOPED_TRACE(useFile);
    velmor::TempFileCreate files;
    files.SetTemporaryPath(folder);
    const std::string backing = files.GetTemporaryFileName();
    ASSERT_FALSE(backing.empty());
    {
      // The bitmap lives only in this inner block, so its destructor has run by the time the
      // backing file is looked for below.
      velmor::ScanBitmap bmp;
      ASSERT_EQ(0, bmp.CreateSMBitmap(0, useFile, 5, 3, 3, 8, 150, 150, backing));
      // 5 pixels x 3 samples x 8 bits is 15 bytes: rows are packed, with no padding to a multiple
      // of four.
      EXPECT_EQ(bmp.lineBytes, 15);
      EXPECT_EQ(useFile != 0, bmp.fp != nullptr);
      // A first try that is thrown away.
      std::memset(bmp.WriteNext(), 0xEE, 15);
      // Counting the discarded row makes Reset start from a used bitmap; if it did not go back to
      // the first row, the 0xEE bytes would turn up in the saved image.
      bmp.writeLines = 1;
      bmp.Reset();
      for (int r = 0; r < 3; ++r) {
        std::uint8_t* row = bmp.WriteNext();
        ASSERT_NE(nullptr, row);
        // Rows hold 0 to 14, 20 to 34 and 40 to 54. No value occurs twice and none is 0xEE, so a
        // swapped, shifted or stale row shows.
        for (int i = 0; i < 15; ++i) row[i] = static_cast<std::uint8_t>(r * 20 + i);
        ++bmp.writeLines;
      }
      const std::string saved = files.SaveBitmapTemporary(bmp);
      ASSERT_FALSE(saved.empty());
      // The scan is readable and writable by its owner alone, whatever the umask of the run.
      EXPECT_EQ(std::filesystem::status(saved).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
      const TiffImage img = readTiff(saved);
      EXPECT_EQ(img.width, 5u);
      EXPECT_EQ(img.height, 3u);
      EXPECT_EQ(img.samples, 3);
      EXPECT_EQ(img.bits, 8);
      ASSERT_EQ(img.rows.size(), 3u);
      for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 15; ++i) ASSERT_EQ(img.rows[r][i], r * 20 + i);
      }
      // A row past the end of a memory bitmap goes nowhere harmful.
      if (!useFile) {
        EXPECT_NE(nullptr, bmp.WriteNext());
      }
      std::filesystem::remove(saved);
    }
    EXPECT_FALSE(std::filesystem::exists(backing)) << "the bitmap's own file goes with it";
  }
}

// Refused in turn are a zero width, two samples per pixel and four bits per sample; one-bit grey
// is accepted.
TEST(ScanBitmap, RefusesImpossibleGeometryAndEmptySaves) {
  velmor::ScanBitmap bmp;
  EXPECT_NE(0, bmp.CreateSMBitmap(0, 0, 0, 10, 3, 8, 300, 300, ""));
  EXPECT_NE(0, bmp.CreateSMBitmap(0, 0, 10, 10, 2, 8, 300, 300, ""));
  EXPECT_NE(0, bmp.CreateSMBitmap(0, 0, 10, 10, 1, 4, 300, 300, ""));
  ASSERT_EQ(0, bmp.CreateSMBitmap(0, 0, 10, 10, 1, 1, 300, 300, ""));
  // Ten one-bit pixels need 10 bits, rounded up to 2 whole bytes.
  EXPECT_EQ(bmp.lineBytes, 2);
  velmor::TempFileCreate files;
  EXPECT_EQ("", files.SaveBitmapTemporary(bmp));  // no folder
  files.SetTemporaryPath(fnd::RunTempFolder::privateFor(testenv::freshFolder("empty").string()));
  EXPECT_EQ("", files.SaveBitmapTemporary(bmp));  // no rows written
}

// Working files only in a folder of the user's alone, made new: a folder others can reach gets
// none, and a name already taken (by a link, say) is never opened.
TEST(ScanBitmap, WorkingFilesAreMadeNewAndOnlyInAPrivateFolder) {
  velmor::ScanBitmap bmp;
  ASSERT_EQ(0, bmp.CreateSMBitmap(0, 0, 2, 1, 1, 8, 300, 300, ""));
  std::memset(bmp.WriteNext(), 7, 2);
  bmp.writeLines = 1;
  // The modes are 0777 and 0755: a folder that others can only read is refused just as one they
  // can write to.
  for (const auto mode : {std::filesystem::perms::all, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                                            std::filesystem::perms::others_exec}) {
    const std::filesystem::path shared = testenv::freshFolder("bitmap-shared");
    std::filesystem::permissions(shared, mode);
    velmor::TempFileCreate files;
    files.SetTemporaryPath(shared.string());
    EXPECT_EQ("", files.GetTemporaryFileName());
    EXPECT_EQ("", files.SaveBitmapTemporary(bmp));
    velmor::ScanBitmap fileBmp;
    // The path is put together here without GetTemporaryFileName, so CreateSMBitmap has to check
    // the folder itself.
    EXPECT_NE(0, fileBmp.CreateSMBitmap(0, 1, 2, 1, 1, 8, 300, 300, (shared / "page.tmp").string()));
    EXPECT_TRUE(std::filesystem::is_empty(shared));
  }
  const std::string folder = fnd::RunTempFolder::privateFor(testenv::freshFolder("bitmap-private").string());
  const std::filesystem::path letter = testenv::freshFolder("bitmap-letter") / "letter";
  std::ofstream(letter) << "my letter";
  velmor::TempFileCreate files;
  files.SetTemporaryPath(folder);
  const std::string name = files.GetTemporaryFileName();
  ASSERT_FALSE(name.empty());
  // Creating the link throws if the name exists, so this also relies on GetTemporaryFileName
  // handing out a name without making the file.
  std::filesystem::create_symlink(letter, name);
  velmor::ScanBitmap fileBmp;
  // Opening through the link for writing could overwrite the letter; the creation must fail and
  // leave both the link and its target as they were.
  EXPECT_NE(0, fileBmp.CreateSMBitmap(0, 1, 2, 1, 1, 8, 300, 300, name));
  EXPECT_TRUE(std::filesystem::is_symlink(name));
  std::ifstream in(letter);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my letter");
}
