/*
 * Writes TIFF files through LargeTiffXform and checks them in two independent ways: the raw bytes,
 * with big-endian readers, and the pixels, as libtiff decodes them. Some tests drive the writer
 * themselves through StartXform, WriteLines and EndXform, in that order, while others leave it to
 * the WriteLargeTiff helper. The expected offsets follow one layout: an 8-byte header, the pixels,
 * a padding byte if their size is odd, the directory, the values too long for their entries, and
 * the colour profile last. A change to that layout or to the number of tags moves nearly every
 * number below.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "SaveFileTestSupport.h"
#include "TestEnvironment.h"
#include "imageio/ColorSpace.h"
#include "launcher/save/LargeTiffXform.h"

namespace fs = std::filesystem;
using namespace savetest;

namespace {

// For values longer than four bytes, value is the file offset where they start, not the value
// itself. found tells a missing tag from one whose fields are zero.
struct Entry {
  std::uint32_t type = 0, count = 0, value = 0;
  bool found = false;
};

// The directory entry of a tag in a big-endian file; SHORT values sit in the first two bytes.
Entry FindEntry(const Bytes& file, std::uint32_t directory, std::uint32_t tag) {
  const std::uint32_t n = Be16(file, directory);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t at = directory + 2 + 12 * i;
    if (Be16(file, at) != tag) continue;
    Entry e;
    e.found = true;
    e.type = Be16(file, at + 2);
    e.count = Be32(file, at + 4);
    // A single SHORT is left-justified in the four-byte field, so reading 32 bits would turn 8
    // into 8 * 65536. Three SHORTs take six bytes and do not fit, so there the field is an offset
    // and is read whole.
    e.value = (e.type == 3 && e.count == 1) ? Be16(file, at + 8) : Be32(file, at + 8);
    return e;
  }
  return {};
}

// Every line as libtiff reads it (16-bit samples in host order), or empty when it cannot.
Bytes ReadWithLibtiff(const std::string& path, std::uint32_t* width = nullptr, std::uint32_t* height = nullptr) {
  // The handler is global to libtiff and is not put back here, so a test that collects warnings
  // cannot use this function while it does so.
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  if (width) *width = w;
  if (height) *height = h;
  const tmsize_t line = TIFFScanlineSize(tif);
  Bytes all(std::size_t(line) * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    // One unreadable line discards the whole image, so a comparison with the expected pixels fails
    // instead of matching a partly filled buffer.
    if (TIFFReadScanline(tif, all.data() + std::size_t(line) * y, y, 0) < 0) {
      TIFFClose(tif);
      return {};
    }
  }
  TIFFClose(tif);
  return all;
}

class LargeTiffXformTest : public testing::Test {
 protected:
  // Runs before each test, so dir is set by the time a test calls Path.
  void SetUp() override { dir = testenv::freshFolder("large-tiff"); }
  std::string Path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(LargeTiffXformTest, GreyImageInOneStripHasItsDirectoryAndValuesAfterThePixels) {
  const std::string path = Path("grey.tif");
  const Bytes pixels = Pattern(100, 100, 8, 1);
  ASSERT_EQ(WriteLargeTiff(path, 100, 100, 8, 1, pixels), CM_OK);
  const Bytes file = ReadFile(path);
  const fnd::Data& profile = imageio::ColorSpace::grayGamma2_2ProfileData();
  // 10008 is the header plus 100 * 100 pixels. The directory takes 2 bytes of count, 17 entries of
  // 12 and a 4-byte link, 210 in all, and the two resolutions are 8-byte fractions.
  ASSERT_EQ(file.size(), 10008u + 210 + 16 + profile.size());
  EXPECT_EQ(file[0], 'M');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Be16(file, 2), 42u);
  EXPECT_EQ(Be32(file, 4), 10008u);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 8));
  EXPECT_EQ(Be16(file, 10008), 17u);
  EXPECT_EQ(Be32(file, 10008 + 2 + 17 * 12), 0u);  // no second image
  // With a single strip, its offset and byte count fit in the entries themselves. With more strips
  // these fields would point to tables.
  EXPECT_EQ(FindEntry(file, 10008, 273).value, 8u);
  EXPECT_EQ(FindEntry(file, 10008, 279).value, 10000u);
  EXPECT_EQ(FindEntry(file, 10008, 278).value, 100u);
  EXPECT_EQ(FindEntry(file, 10008, 262).value, 1u);
  EXPECT_EQ(FindEntry(file, 10008, 258).value, 8u);
  // The values follow the directory without gaps: 10008 + 210 = 10218 for the first resolution, 8
  // more for the second, and 8 more again, 10234, for the profile.
  EXPECT_EQ(FindEntry(file, 10008, 282).value, 10218u);
  EXPECT_EQ(FindEntry(file, 10008, 283).value, 10226u);
  // A resolution is stored as numerator and denominator, here 300 / 1.
  EXPECT_EQ(Be32(file, 10218), 300u);
  EXPECT_EQ(Be32(file, 10222), 1u);
  const Entry icc = FindEntry(file, 10008, 34675);
  EXPECT_EQ(icc.value, 10234u);
  EXPECT_EQ(icc.count, profile.size());
  EXPECT_TRUE(std::equal(profile.begin(), profile.end(), file.begin() + 10234));
  // The tags come in ascending order, as readers expect.
  for (std::uint32_t i = 1; i < 17; ++i)
    EXPECT_LT(Be16(file, 10008 + 2 + 12 * (i - 1)), Be16(file, 10008 + 2 + 12 * i));

  EXPECT_EQ(ReadWithLibtiff(path), pixels);
}

TEST_F(LargeTiffXformTest, ColourImageOfThreeHundredThousandBytesIsWrittenInThreeStrips) {
  const std::string path = Path("rgb.tif");
  const Bytes pixels = Pattern(1000, 100, 8, 3);
  LargeTiffXform writer;
  auto image = MakeImage(1000, 100, 8, 3, "", path);
  auto xform = MakeXform(SM_FORMAT_RAW, SM_FORMAT_LARGE_TIFF);
  ASSERT_EQ(writer.StartXform(xform.get(), image.get()), CM_OK);
  // A line is 1000 * 3 = 3000 bytes, so 100 lines at 43 to a strip make strips of 43, 43 and 14
  // lines.
  EXPECT_EQ(writer.GetRowsPerStrip(), 43u);
  EXPECT_EQ(writer.GetStripCount(), 3u);
  ASSERT_EQ(writer.WriteLines(100, 3000, pixels.data()), CM_OK);
  ASSERT_EQ(writer.EndXform(nullptr), CM_OK);

  const Bytes file = ReadFile(path);
  const std::uint32_t d = 300008;
  ASSERT_EQ(Be32(file, 4), d);
  const Entry bits = FindEntry(file, d, 258);
  EXPECT_EQ(bits.count, 3u);
  // Three 16-bit depths do not fit in the entry, so they come first after the directory. They take
  // 6 bytes, which puts the strip offsets at d + 216; two tables of three 32-bit numbers then lead
  // to d + 228 and d + 240.
  EXPECT_EQ(bits.value, d + 210);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Be16(file, d + 210 + 2 * i), 8u);
  EXPECT_EQ(FindEntry(file, d, 262).value, 2u);
  const Entry offsets = FindEntry(file, d, 273), counts = FindEntry(file, d, 279);
  EXPECT_EQ(offsets.count, 3u);
  EXPECT_EQ(offsets.value, d + 216);
  EXPECT_EQ(counts.value, d + 228);
  // Each strip starts where the one before ends: 8 + 43 * 3000 = 129008, then 258008. The last one
  // holds 14 * 3000 = 42000 bytes.
  const std::uint32_t wantOffsets[] = {8, 129008, 258008}, wantCounts[] = {129000, 129000, 42000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Be32(file, offsets.value + 4 * i), wantOffsets[i]);
    EXPECT_EQ(Be32(file, counts.value + 4 * i), wantCounts[i]);
  }
  EXPECT_EQ(FindEntry(file, d, 282).value, d + 240);
  EXPECT_EQ(FindEntry(file, d, 34675).value, d + 256);
  const fnd::Data& srgb = imageio::ColorSpace::sRGBProfileData();
  EXPECT_TRUE(std::equal(srgb.begin(), srgb.end(), file.begin() + d + 256));

  EXPECT_EQ(ReadWithLibtiff(path), pixels);
}

TEST_F(LargeTiffXformTest, SixteenBitSamplesGoOutBigEndianAndTheCallersBlockIsLeftAlone) {
  const std::string path = Path("grey16.tif");
  const Bytes pixels = Pattern(50, 40, 16, 1);
  // The writer has to swap the bytes of each sample, and this copy shows whether it did so in the
  // caller's memory.
  const Bytes before = pixels;
  ASSERT_EQ(WriteLargeTiff(path, 50, 40, 16, 1, pixels), CM_OK);
  EXPECT_EQ(pixels, before);

  const Bytes file = ReadFile(path);
  // 8 + 50 * 40 samples of 2 bytes.
  const std::uint32_t d = 4008;
  ASSERT_EQ(Be32(file, 4), d);
  // The first sample appears with its two bytes exchanged, which is what a little-endian host must
  // produce. libtiff swaps them back, so the comparison at the end is with the unswapped pixels.
  EXPECT_EQ(file[8], pixels[1]);
  EXPECT_EQ(file[9], pixels[0]);
  EXPECT_EQ(FindEntry(file, d, 258).value, 16u);
  // A single depth value sits in its entry, so the resolutions directly follow the directory,
  // without the 6 bytes that a colour image needs.
  EXPECT_EQ(FindEntry(file, d, 282).value, d + 210);
  EXPECT_EQ(FindEntry(file, d, 283).value, d + 218);
  EXPECT_EQ(FindEntry(file, d, 34675).value, d + 226);
  EXPECT_EQ(ReadWithLibtiff(path), pixels);
}

TEST_F(LargeTiffXformTest, EveryDepthReadsBackWithItsProfile) {
  const std::string rgbProfile = Path("custom.icc");
  const fnd::Data& srgb = imageio::ColorSpace::sRGBProfileData();
  Bytes custom(srgb.begin(), srgb.end());
  // The changed byte is outside the header fields at 12, 16 and 20, which the next test shows to
  // decide whether a profile is accepted.
  custom[40] ^= 1;  // a different profile, so the test sees which one went in
  WriteFile(rgbProfile, custom);
  struct Case {
    std::uint32_t bits, samples;
    const std::string* profilePath;
    Bytes profile;
  } cases[] = {
      {1, 1, nullptr, Bytes(imageio::ColorSpace::genericGrayProfileData().begin(), imageio::ColorSpace::genericGrayProfileData().end())},
      {8, 1, &rgbProfile, Bytes(imageio::ColorSpace::deviceGrayProfileData().begin(), imageio::ColorSpace::deviceGrayProfileData().end())},
      {16, 1, &rgbProfile, Bytes(imageio::ColorSpace::deviceGrayProfileData().begin(), imageio::ColorSpace::deviceGrayProfileData().end())},
      {16, 1, nullptr, Bytes(imageio::ColorSpace::grayGamma2_2ProfileData().begin(), imageio::ColorSpace::grayGamma2_2ProfileData().end())},
      {8, 3, &rgbProfile, custom},
      {16, 3, nullptr, Bytes(srgb.begin(), srgb.end())},
  };
  // The cases also fix which profile wins: a named RGB profile is used for colour but not for
  // grey, where naming one selects the device grey profile instead of the gamma 2.2 one.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "x" << c.samples);
    const std::string path = Path("depth.tif");
    // At 1 bit, 37 pixels take 5 bytes a line, with 3 bits left over in the last.
    const std::uint32_t w = 37, h = 23;  // odd sizes: 1-bit lines end inside a byte
    const Bytes pixels = Pattern(w, h, c.bits, c.samples);
    ASSERT_EQ(WriteLargeTiff(path, w, h, c.bits, c.samples, pixels, 5, c.profilePath), CM_OK);
    EXPECT_EQ(ReadWithLibtiff(path), pixels);
    const Bytes file = ReadFile(path);
    const std::uint32_t d = Be32(file, 4);
    const Entry icc = FindEntry(file, d, 34675);
    // The profile is the one optional tag among these cases, so a file without it has 16 entries.
    EXPECT_EQ(Be16(file, d), c.profile.empty() ? 16u : 17u);
    if (c.profile.empty()) {
      EXPECT_FALSE(icc.found);
      // Sixteen entries need only 198 bytes, yet the expected size still counts the 210 of a full
      // directory.
      EXPECT_EQ(file.size(), std::size_t(d) + 210 + 16);
    } else {
      ASSERT_TRUE(icc.found);
      EXPECT_EQ(Bytes(file.begin() + icc.value, file.begin() + icc.value + icc.count), c.profile);
    }
  }
}

// A file named as the colour profile goes into the file only when it is an RGB profile that
// pixels can be in; anything else (text, a device link, a CMYK or grey profile) leaves sRGB.
TEST_F(LargeTiffXformTest, OnlyAnRgbProfileOfPixelsIsEmbedded) {
  const fnd::Data& srgb = imageio::ColorSpace::sRGBProfileData();
  // Overwrites one four-character field of a valid profile, so each case differs from sRGB in that
  // field at most. In an ICC header the device class is at 12, the colour space at 16 and the
  // connection space at 20.
  const auto withHeader = [&](std::size_t at, const char* signature) {
    Bytes bytes(srgb.begin(), srgb.end());
    std::copy(signature, signature + 4, bytes.begin() + std::ptrdiff_t(at));
    return bytes;
  };
  // The sentence has 36 characters, so the last of the 37 bytes stays 'x'. The whole is shorter
  // than the 128-byte header of an ICC profile.
  Bytes text(37, 'x');
  const char* words = "This is not a colour profile at all.";
  std::copy(words, words + 36, text.begin());
  struct Case {
    const char* name;
    Bytes file;
    bool embedded;
  } cases[] = {
      {"an RGB display profile", withHeader(12, "mntr"), true},
      {"an RGB input profile", withHeader(12, "scnr"), true},
      {"37 bytes of text", text, false},
      {"a device link", withHeader(12, "link"), false},
      {"a monitor profile that connects to RGB", withHeader(20, "RGB "), false},
      {"a CMYK profile", withHeader(16, "CMYK"), false},
      {"a grey profile", Bytes(imageio::ColorSpace::grayGamma2_2ProfileData().begin(),
                               imageio::ColorSpace::grayGamma2_2ProfileData().end()),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string profilePath = Path("named.icc");
    WriteFile(profilePath, c.file);
    const std::string path = Path("named.tif");
    const Bytes pixels = Pattern(9, 5, 8, 3);
    // An unsuitable profile is no error: the write succeeds and sRGB takes its place, which is why
    // the tag is required in every case.
    ASSERT_EQ(WriteLargeTiff(path, 9, 5, 8, 3, pixels, 5, &profilePath), CM_OK);
    EXPECT_EQ(ReadWithLibtiff(path), pixels);
    const Bytes file = ReadFile(path);
    const Entry icc = FindEntry(file, Be32(file, 4), 34675);
    ASSERT_TRUE(icc.found);
    const Bytes embedded(file.begin() + icc.value, file.begin() + icc.value + icc.count);
    EXPECT_EQ(embedded, c.embedded ? c.file : Bytes(srgb.begin(), srgb.end()));
  }
}

// Every offset the directory gives for the directory itself and for its values, as read
// from the header bytes.
std::vector<std::uint32_t> DirectoryAndValueOffsets(const Bytes& file) {
  const std::uint32_t d = Be32(file, 4);
  std::vector<std::uint32_t> out{d};
  const std::uint32_t n = Be16(file, d);
  // Bytes per element for the field types SHORT, LONG, RATIONAL and UNDEFINED. at() throws on any
  // other type, so a new kind of tag in the writer needs an entry here.
  static const std::map<std::uint32_t, std::uint32_t> typeSize{{3, 2}, {4, 4}, {5, 8}, {7, 1}};
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t at = d + 2 + 12 * i;
    const std::uint32_t type = Be16(file, at + 2), count = Be32(file, at + 4);
    // More than four bytes means the field is an offset: three SHORTs make 6 and count, one LONG
    // makes 4 and does not. The 64-bit product cannot wrap for a large count.
    if (std::uint64_t(count) * typeSize.at(type) > 4) out.push_back(Be32(file, at + 8));
  }
  return out;
}

TEST_F(LargeTiffXformTest, OddPixelDataIsPaddedSoEveryOffsetIsEvenAndLibtiffHasNoComplaint) {
  // A large colour profile of odd length, so nothing after the data happens to even it out.
  const std::string profilePath = Path("big.icc");
  const fnd::Data& srgb = imageio::ColorSpace::sRGBProfileData();
  Bytes big(srgb.begin(), srgb.end());
  // 201729 bytes. resize keeps the sRGB data at the front, so the header still describes an RGB
  // profile and the writer accepts it.
  big.resize(197 * 1024 + 1, 0x5A);
  WriteFile(profilePath, big);
  const fnd::Data& deviceGrey = imageio::ColorSpace::deviceGrayProfileData();
  struct Case {
    std::uint32_t width, height, bits, samples;
    Bytes profile;
  } cases[] = {
      {999, 1001, 8, 1, Bytes(deviceGrey.begin(), deviceGrey.end())},  // many strips
      {999, 101, 8, 3, big},
      {33, 7, 8, 1, Bytes(deviceGrey.begin(), deviceGrey.end())},  // one strip
      {5, 3, 1, 1, Bytes(imageio::ColorSpace::genericGrayProfileData().begin(),
                         imageio::ColorSpace::genericGrayProfileData().end())},
  };
  std::vector<std::string> warnings;
  // libtiff takes a plain function pointer, so the lambda below cannot capture anything. It
  // reaches the local vector through this static pointer.
  static std::vector<std::string>* sink = nullptr;
  sink = &warnings;
  const TIFFErrorHandler before = TIFFSetWarningHandler([](const char* module, const char* fmt, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    sink->push_back(std::string(module ? module : "") + ": " + text);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits * c.samples);
    const std::string path = Path("odd.tif");
    const Bytes pixels = Pattern(c.width, c.height, c.bits, c.samples);
    // Guards the cases themselves: with an even size there would be no padding to test. The
    // smallest, 5 x 3 at 1 bit, is 3 bytes because each line is rounded up to a whole byte.
    ASSERT_EQ(pixels.size() % 2, 1u);
    const std::string* profileArg = c.bits == 1 ? nullptr : &profilePath;
    ASSERT_EQ(WriteLargeTiff(path, c.width, c.height, c.bits, c.samples, pixels, 64, profileArg), CM_OK);
    const Bytes file = ReadFile(path);
    for (const std::uint32_t offset : DirectoryAndValueOffsets(file)) EXPECT_EQ(offset % 2, 0u) << offset;
    // For 33 x 7 grey, 231 bytes of pixels end at 239, so one zero byte follows and the directory
    // starts at 240.
    EXPECT_EQ(Be32(file, 4), 8 + pixels.size() + 1);
    EXPECT_EQ(file[8 + pixels.size()], 0);
    const Entry icc = FindEntry(file, Be32(file, 4), 34675);
    ASSERT_TRUE(icc.found);
    EXPECT_EQ(Bytes(file.begin() + icc.value, file.begin() + icc.value + icc.count), c.profile);

    // Drops what earlier cases collected. The file is then read here and not through
    // ReadWithLibtiff, which would replace the collecting handler with none.
    warnings.clear();
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(tif);
    const tmsize_t line = TIFFScanlineSize(tif);
    Bytes back(std::size_t(line) * c.height);
    for (std::uint32_t y = 0; y < c.height; ++y)
      ASSERT_GE(TIFFReadScanline(tif, back.data() + std::size_t(line) * y, y, 0), 0);
    TIFFClose(tif);
    EXPECT_EQ(back, pixels);
    // Predictor belongs to compression, which libtiff does not register without it.
    for (const std::string& w : warnings) EXPECT_NE(w.find("tag 317"), std::string::npos) << w;
  }
  // The old handler goes back before sink is cleared, since the lambda uses the pointer without
  // checking it.
  TIFFSetWarningHandler(before);
  sink = nullptr;
}

TEST_F(LargeTiffXformTest, LinesWiderThanTheirPackedSizeAreRepacked) {
  const std::string path = Path("stride.tif");
  const Bytes pixels = Pattern(30, 20, 8, 3);
  // Each line has 90 bytes of pixels and 10 of filler. If the writer copied the lines with their
  // padding, 0xCC would turn up among the pixels.
  Bytes padded(20 * 100, 0xCC);
  for (int y = 0; y < 20; ++y) std::memcpy(&padded[y * 100], &pixels[y * 90], 90);
  LargeTiffXform writer;
  auto image = MakeImage(30, 20, 8, 3, "", path);
  auto xform = MakeXform(SM_FORMAT_RAW, SM_FORMAT_LARGE_TIFF);
  ASSERT_EQ(writer.StartXform(xform.get(), image.get()), CM_OK);
  ASSERT_EQ(writer.WriteLines(20, 100, padded.data()), CM_OK);
  ASSERT_EQ(writer.EndXform(nullptr), CM_OK);
  EXPECT_EQ(ReadWithLibtiff(path), pixels);
}

TEST_F(LargeTiffXformTest, AnEarlierLongerFileAtThePathLeavesNoTail) {
  const std::string path = Path("again.tif");
  // libtiff would not notice bytes left over behind a valid image, so the file size below is the
  // check that matters. Its 108 is the header plus 10 * 10 pixels.
  WriteFile(path, Bytes(200000, 0xAB));
  const Bytes pixels = Pattern(10, 10, 8, 1);
  ASSERT_EQ(WriteLargeTiff(path, 10, 10, 8, 1, pixels), CM_OK);
  const Bytes file = ReadFile(path);
  EXPECT_EQ(file.size(), 108u + 210 + 16 + imageio::ColorSpace::grayGamma2_2ProfileData().size());
  EXPECT_EQ(ReadWithLibtiff(path), pixels);
}

TEST_F(LargeTiffXformTest, RefusedRequestsAndWrongLineCounts) {
  const std::string path = Path("refused.tif");
  // One writer serves the whole test, so the order of the calls matters: each step also shows what
  // state the one before left.
  LargeTiffXform writer;
  auto xform = MakeXform(SM_FORMAT_RAW, SM_FORMAT_LARGE_TIFF);
  auto image = MakeImage(10, 10, 8, 1, "", path);
  const Bytes block(1000, 0);

  EXPECT_EQ(writer.StartXform(nullptr, image.get()), SM_ERR_NO_XFORM);
  auto tiffPair = MakeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  EXPECT_EQ(writer.StartXform(tiffPair.get(), image.get()), SM_ERR_UNSUPPORTED);
  auto noPath = MakeImage(10, 10, 8, 1, "", "");
  EXPECT_EQ(writer.StartXform(xform.get(), noPath.get()), SM_ERR_UNSUPPORTED);
  auto noHeight = MakeImage(10, 0, 8, 1, "", path);
  EXPECT_EQ(writer.StartXform(xform.get(), noHeight.get()), SM_ERR_BAD_SIZE);
  auto badDepth = MakeImage(10, 10, 4, 1, "", path);
  EXPECT_EQ(writer.StartXform(xform.get(), badDepth.get()), SM_ERR_UNSUPPORTED);
  // 65536 x 65536 grey is 4 GiB of pixels: the file could not address its directory.
  auto huge = MakeImage(65536, 65536, 8, 1, "", path);
  EXPECT_EQ(writer.StartXform(xform.get(), huge.get()), SM_ERR_MALFORMED);
  // None of the refused starts may create the file or leave an image open, so the next three calls
  // find nothing to work on.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(writer.WriteLines(1, 10, block.data()), SM_ERR_NO_XFORM);
  EXPECT_EQ(writer.EndXform(nullptr), SM_ERR_NO_XFORM);
  EXPECT_EQ(writer.AbortXform(), SM_ERR_NO_XFORM);

  // More lines than the image has.
  ASSERT_EQ(writer.StartXform(xform.get(), image.get()), CM_OK);
  // These three are refused for too many lines, a stride below the 10 bytes of a line, and a null
  // block. None of them uses up lines: nine more are accepted afterwards.
  EXPECT_EQ(writer.WriteLines(11, 10, block.data()), SM_ERR_BAD_SIZE);
  EXPECT_EQ(writer.WriteLines(1, 9, block.data()), SM_ERR_BAD_SIZE);
  EXPECT_EQ(writer.WriteLines(1, 10, nullptr), SM_ERR_BAD_SIZE);
  // Too few lines: the directory would describe strips that are not there.
  ASSERT_EQ(writer.WriteLines(9, 10, block.data()), CM_OK);
  // The failed end still closes the image, so a second call reports that none is open, and the
  // writer can start again.
  EXPECT_EQ(writer.EndXform(nullptr), SM_ERR_NO_LINES);
  EXPECT_EQ(writer.EndXform(nullptr), SM_ERR_NO_XFORM);

  // An aborted image leaves its partial file for the caller to delete.
  ASSERT_EQ(writer.StartXform(xform.get(), image.get()), CM_OK);
  ASSERT_EQ(writer.WriteLines(3, 10, block.data()), CM_OK);
  EXPECT_EQ(writer.AbortXform(), CM_OK);
  // The 8-byte header and 3 lines of 10 bytes, with no directory behind them.
  EXPECT_EQ(ReadFile(path).size(), 38u);
  EXPECT_EQ(writer.AbortXform(), SM_ERR_NO_XFORM);
}

TEST_F(LargeTiffXformTest, ALineLongerThanAStripMakesOneStripPerLine) {
  const std::string path = Path("long-lines.tif");
  const std::uint32_t w = 50000, h = 3;  // 150000 bytes a line
  const Bytes pixels = Pattern(w, h, 8, 3);
  // A strip holds at least one line, however long. Rounding down to zero lines would leave no
  // strips to describe.
  ASSERT_EQ(WriteLargeTiff(path, w, h, 8, 3, pixels, 2), CM_OK);
  EXPECT_EQ(ReadWithLibtiff(path), pixels);
  // A single such line is one strip described inline.
  const std::string one = Path("one-line.tif");
  const Bytes line = Pattern(w, 1, 8, 3);
  ASSERT_EQ(WriteLargeTiff(one, w, 1, 8, 3, line), CM_OK);
  const Bytes file = ReadFile(one);
  // 8 is the position of the pixels themselves. A table of strip offsets would lie behind the
  // 150000 bytes of the line.
  EXPECT_EQ(FindEntry(file, Be32(file, 4), 273).value, 8u);
  EXPECT_EQ(ReadWithLibtiff(one), line);
}

}  // namespace
