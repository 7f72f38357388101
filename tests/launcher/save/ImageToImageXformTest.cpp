/*
 * Drives ImageToImageXform as a scanning program would: Initialize, an optional SetColorSetting,
 * StartXform, blocks of lines in order, then EndXform or AbortXform. The blocks go to a writer
 * that encodes them while the producer carries on, so the tests look at both ends: the result
 * codes the producer gets and the file that is left. Files are read back and compared with the
 * Scan they came from, and failed or aborted runs must leave none. The last two tests cover
 * RedrawImage, which works on whole images and needs no open transform.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>

#include "SaveTestSupport.h"
#include "TestEnvironment.h"
#include "imageio/ColorSpace.h"
#include "imageio/DataProvider.h"
#include "imageio/ImageSource.h"
#include "imageio/RowReader.h"
#include "launcher/save/ImageToImageXform.h"
#include "launcher/save/SMCodes.h"

using savetest::Scan;

namespace {

// The stream is a temporary, so the file is flushed and closed before the path is returned. The
// name is fixed: a second call with the same folder replaces the profile, which suits callers that
// finish one image before writing the next.
std::string writeProfile(const std::filesystem::path& folder, const fnd::Data& bytes) {
  std::filesystem::path path = folder / "profile.icc";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

// Streams a scan through an opened writer in blocks of blockLines lines and checks, after
// every hand-over, that the writer has consumed every earlier block and holds no later one.
struct StreamResult {
  // Stays CM_OK when all blocks are accepted; otherwise it holds the code of the first refused
  // block, after which no more are sent.
  CMResult writeResult = CM_OK;
  // Once false it stays false, while streaming goes on, so handOffProblem describes the last
  // violation and not the first.
  bool handOffHeld = true;
  std::string handOffProblem;
};

// Expects a transform already opened by StartXform and leaves ending it to the caller. blockLines
// must be above zero, as the loop advances by it. stopAfterLines is compared with the first line
// of a block, so a block that starts before it is sent whole: with blocks of 7 and a stop at 20,
// the blocks at 0, 7 and 14 go out, 21 lines in all.
StreamResult streamBlocks(ImageToImageXform& xform, const Scan& scan, std::uint32_t blockLines,
                          std::uint32_t stopAfterLines = 0xFFFFFFFFu) {
  StreamResult r;
  const std::uint64_t rowBytes = scan.rowBytes();
  for (std::uint32_t y = 0; y < scan.height && y < stopAfterLines; y += blockLines) {
    // The last block may be shorter: 61 lines in blocks of 7 make eight full blocks and one of 5.
    std::uint32_t lines = std::min(blockLines, scan.height - y);
    r.writeResult = xform.WriteLines(y, lines, scan.rowBytes(), 0x100000, scan.row(y));
    if (r.writeResult != CM_OK) return r;
    // The producer got its block in only after the writer had used up the previous one, and
    // the writer cannot have read past the block it was just given.
    std::uint64_t delivered = xform.GetDeliveredBytes();
    if (delivered < rowBytes * y || delivered > rowBytes * (y + lines)) {
      r.handOffHeld = false;
      r.handOffProblem = "after block at line " + std::to_string(y) + ": " + std::to_string(delivered) + " bytes delivered";
    }
  }
  return r;
}

// Runs one image per depth from start to finish. The widths are odd, so a 1-bit line of 37 pixels
// ends inside its fifth byte, and 61 lines don't divide by the block size of 7, so the short last
// block is covered too.
TEST(ImageToImageXform, BlocksStreamIntoATiffThatReadsBackPixelExactAtEveryDepthWithOneBlockHeld) {
  auto folder = testenv::freshFolder("xform-depths");
  struct Case {
    std::uint32_t depth;
    std::uint32_t width;
    std::uint32_t colorSetting;
    bool withProfile;
  } cases[] = {
      {1, 37, 0, false}, {8, 29, 0, true}, {16, 23, 2, false}, {24, 31, 0, true}, {48, 19, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    Scan scan(c.width, 61, c.depth, c.depth);
    // The fraction tells cutting off from rounding: 300.7 must come back as 300, where rounding
    // would give 301.
    scan.dpi = 300.7;
    const std::string out = (folder / ("d" + std::to_string(c.depth) + ".tif")).string();
    // Chosen to fit the samples, sRGB for the colour depths and grey below, but used only in the
    // cases that ask for a profile.
    fnd::Data profile = c.depth >= 24 ? imageio::ColorSpace::sRGBProfileData() : imageio::ColorSpace::grayGamma2_2ProfileData();
    std::string profilePath = c.withProfile ? writeProfile(folder, profile) : std::string();

    ImageToImageXform xform;
    ASSERT_EQ(xform.Initialize(), CM_OK);
    ASSERT_EQ(xform.SetColorSetting(c.colorSetting, c.withProfile ? &profilePath : nullptr), CM_OK);
    auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
    auto image = savetest::makeImage(scan, out);
    ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
    StreamResult r = streamBlocks(xform, scan, 7);
    ASSERT_EQ(r.writeResult, CM_OK);
    EXPECT_TRUE(r.handOffHeld) << r.handOffProblem;
    ASSERT_EQ(xform.EndXform(), CM_OK);
    // Seven lines at most were held at once, a single block; keeping two would give fourteen. The
    // delivered total, in contrast, must cover the whole image.
    EXPECT_EQ(xform.GetPeakBlockBytes(), std::uint64_t(scan.rowBytes()) * 7);
    EXPECT_EQ(xform.GetDeliveredBytes(), scan.bytes.size());

    savetest::TiffContents t = savetest::readTiff(out);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.width, scan.width);
    EXPECT_EQ(t.height, scan.height);
    SM_ImageProperty_Struct p = scan.property();
    EXPECT_EQ(t.bitsPerSample, p.uiBitsPerSample);
    EXPECT_EQ(t.samplesPerPixel, p.uiSamplePerPixel);
    EXPECT_FLOAT_EQ(t.xResolution, 300.0f);  // whole dots per inch
    EXPECT_FLOAT_EQ(t.yResolution, 300.0f);
    EXPECT_EQ(t.make, "Vantrel");
    EXPECT_EQ(t.model, "Test Scanner");
    EXPECT_EQ(t.software, "Trivolan");
    // A TIFF date has the fixed form "YYYY:MM:DD HH:MM:SS", 19 characters. Only the length is
    // checked, since the time changes with each run.
    EXPECT_EQ(t.dateTime.size(), 19u) << t.dateTime;
    // 16-bit lines arrive little-endian, which is also how libtiff hands them out here.
    EXPECT_TRUE(t.bytes == scan.bytes);
    // The 1-bit and 48-bit cases meet neither condition, so their tag is left unchecked here.
    if (c.withProfile) {
      EXPECT_TRUE(fnd::Data(t.icc.begin(), t.icc.end()) == profile);
    } else if (c.colorSetting == 2) {
      EXPECT_TRUE(t.icc.empty()) << "device colour has no profile";
    }
  }
  EXPECT_EQ(savetest::filesStartingWith(folder, ".").size(), 0u) << "no temporary file is left";
}

TEST(ImageToImageXform, HandedOverBlocksAreWrittenWithoutACopyAndTwoBuffersTakeTurns) {
  // Each block is handed over in the caller's buffer; what comes back is scribbled over at once,
  // as the data source fills it with the next block: had the writer still been reading it, the
  // file would show it. Two images in a row reuse the same two buffers.
  auto folder = testenv::freshFolder("xform-handover");
  constexpr std::uint64_t kCapacity = 0x100000;
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kCapacity]);
  // Collects each buffer address the caller ever holds, starting with its own. A buffer made per
  // block would make the set grow past two.
  std::set<const std::uint8_t*> buffers{block.get()};
  ImageToImageXform xform;
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE("image " + std::to_string(n));
    Scan scan(301, 97, 24);
    const std::string out = (folder / ("h" + std::to_string(n) + ".tif")).string();
    ASSERT_EQ(xform.Initialize(), CM_OK);
    auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
    auto image = savetest::makeImage(scan, out);
    ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
    // 97 lines give nine blocks of ten and a last one of seven.
    for (std::uint32_t y = 0; y < scan.height; y += 10) {
      const std::uint32_t lines = std::min<std::uint32_t>(10, scan.height - y);
      std::memcpy(block.get(), scan.row(y), std::size_t(scan.rowBytes()) * lines);
      // HandOverLines exchanges the pointer held in block, so the old address has to be noted
      // before the call.
      const std::uint8_t* handed = block.get();
      ASSERT_EQ(xform.HandOverLines(y, lines, scan.rowBytes(), block, kCapacity), CM_OK);
      // Has to stop the test on null, as the memset below writes through this pointer.
      ASSERT_NE(block.get(), nullptr);
      EXPECT_NE(block.get(), handed) << "the block handed over stays with the writer";
      buffers.insert(block.get());
      std::memset(block.get(), 0xA5, kCapacity);
    }
    ASSERT_EQ(xform.EndXform(), CM_OK);
    EXPECT_EQ(xform.GetDeliveredBytes(), scan.bytes.size());
    const savetest::TiffContents t = savetest::readTiff(out);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_TRUE(t.bytes == scan.bytes);
  }
  EXPECT_EQ(buffers.size(), 2u) << "the caller's buffer and the writer's take turns, none is made per block";

  // Refused like a copied block, and the caller keeps its buffer.
  Scan scan(20, 5, 24);
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  auto image = savetest::makeImage(scan, (folder / "refused.tif").string());
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  const std::uint8_t* kept = block.get();
  EXPECT_EQ(xform.HandOverLines(0, 5, scan.rowBytes() + 1, block, kCapacity), SM_ERR_BAD_SIZE);
  EXPECT_EQ(xform.HandOverLines(0, 5, scan.rowBytes(), block, 10), SM_ERR_BAD_SIZE) << "larger than the buffer";
  EXPECT_EQ(xform.HandOverLines(3, 5, scan.rowBytes(), block, kCapacity), SM_ERR_BAD_SIZE) << "past the last line";
  // A refused call must not exchange the buffer, or the caller would lose the lines it still has
  // to deal with.
  EXPECT_EQ(block.get(), kept);
  // Refused blocks don't close the transform, so there is still one to abort.
  EXPECT_EQ(xform.AbortXform(), CM_OK);
}

// Stops after three of ten blocks, while the writer still expects lines. AbortXform has to end it
// and remove what was begun, under the final name and under any temporary name starting with a
// dot.
TEST(ImageToImageXform, AbortInTheMiddleEndsTheWriterAndLeavesNoFile) {
  auto folder = testenv::freshFolder("xform-abort");
  Scan scan(40, 100, 24);
  const std::string out = (folder / "a.tif").string();
  ImageToImageXform xform;
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  auto image = savetest::makeImage(scan, out);
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  ASSERT_EQ(streamBlocks(xform, scan, 10, 30).writeResult, CM_OK);
  EXPECT_EQ(xform.AbortXform(), CM_OK);
  EXPECT_EQ(xform.GetErrorMessage(), SM_ERR_ABORTED);
  // A producer that hasn't noticed the abort gets SM_ERR_ABORTED for its next block, while a
  // second abort gets SM_ERR_NO_XFORM. The two codes keep a cancelled image apart from one that
  // isn't open.
  EXPECT_EQ(xform.WriteLines(30, 10, scan.rowBytes(), 0x100000, scan.row(30)), SM_ERR_ABORTED);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(savetest::filesStartingWith(folder, ".").empty());
  EXPECT_EQ(xform.AbortXform(), SM_ERR_NO_XFORM) << "nothing open any more";

  // The object is ready for the next image.
  ASSERT_EQ(xform.Initialize(), CM_OK);
  // The same format and image records are used again, so the aborted run must not have left them
  // unfit for a new start.
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  ASSERT_EQ(streamBlocks(xform, scan, 10).writeResult, CM_OK);
  EXPECT_EQ(xform.EndXform(), CM_OK);
  EXPECT_TRUE(savetest::readTiff(out).bytes == scan.bytes);
}

TEST(ImageToImageXform, AShortImageEndsWithAnErrorInsteadOfWaitingForLinesThatNeverCome) {
  auto folder = testenv::freshFolder("xform-short");
  Scan scan(16, 50, 8);
  const std::string out = (folder / "s.tif").string();
  ImageToImageXform xform;
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  auto image = savetest::makeImage(scan, out);
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  ASSERT_EQ(streamBlocks(xform, scan, 10, 20).writeResult, CM_OK);
  EXPECT_EQ(xform.EndXform(), SM_ERR_NO_LINES);
  EXPECT_FALSE(std::filesystem::exists(out)) << "a short image is not reported as written";
}

TEST(ImageToImageXform, AnEncoderFailureInTheMiddleReachesTheProducerInsteadOfHanging) {
  auto folder = testenv::freshFolder("xform-fail");
  // The output folder goes away after the transform was opened: the encoder fails as soon as
  // it starts on the first block, while the producer still has blocks to hand over.
  Scan scan(200, 300, 24);
  const std::filesystem::path doomed = folder / "doomed";
  std::filesystem::create_directories(doomed);
  const std::string out = (doomed / "f.tif").string();
  ImageToImageXform xform;
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  auto image = savetest::makeImage(scan, out);
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  // This has to follow StartXform, which refuses an output whose folder is missing, so that the
  // failure falls to the encoder. The image has 15 blocks of 20 lines, which leaves later blocks
  // to carry the error back.
  std::filesystem::remove_all(doomed);
  StreamResult r = streamBlocks(xform, scan, 20);
  EXPECT_EQ(r.writeResult, SM_ERR_IMAGE) << "a block after the failure reports it";
  // The encoder failed before it took any line, so nothing counts as delivered, even though a
  // block may have been accepted.
  EXPECT_EQ(xform.GetDeliveredBytes(), 0u);
  // The error already reported by a block is given again at the end, so a producer that checks
  // only EndXform sees it as well.
  EXPECT_EQ(xform.EndXform(), SM_ERR_IMAGE);

  // A write failure the encoder only reports at its end (here: files of this process may not
  // grow past 64 KiB) still fails the transform and leaves no file.
  struct rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process; when ignored, a write past the limit fails with an error
  // that the encoder can report.
  auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, which lets an unprivileged process raise
  // the soft one again afterwards. The image holds 200 x 300 x 3 = 180,000 bytes of pixels,
  // against a limit of 65,536.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big = (folder / "big.tif").string();
  auto bigImage = savetest::makeImage(scan, big);
  ASSERT_EQ(xform.Initialize(), CM_OK);
  ASSERT_EQ(xform.StartXform(x.get(), bigImage.get()), CM_OK);
  StreamResult late = streamBlocks(xform, scan, 20);
  // The result is kept and checked only after the limit and the signal handler are restored,
  // because both apply to the whole process, including the test's own output.
  CMResult ended = xform.EndXform();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);
  // Either is right: the failure may show while blocks are still coming or only when the file is
  // finished. EndXform must report it in both cases.
  EXPECT_TRUE(late.writeResult == CM_OK || late.writeResult == SM_ERR_IMAGE);
  EXPECT_EQ(ended, SM_ERR_IMAGE);
  EXPECT_FALSE(std::filesystem::exists(big));
  EXPECT_TRUE(savetest::filesStartingWith(folder, ".").empty());
}

// Goes through what StartXform and WriteLines refuse, first by format and then by state and size.
// The refusals are mixed with valid calls on one object, and the file compared at the end shows
// that they did no damage to the image.
TEST(ImageToImageXform, OpeningRulesAndArguments) {
  auto folder = testenv::freshFolder("xform-rules");
  Scan scan(10, 4, 1);
  const std::string out = (folder / "r.tif").string();
  auto image = savetest::makeImage(scan, out);

  struct Case {
    const char* what;
    std::uint32_t in, out;
    CMResult expected;
  } cases[] = {
      {"refused output A", SM_FORMAT_RAW, SM_FORMAT_REFUSED_A, SM_ERR_UNSUPPORTED},
      {"refused output B", SM_FORMAT_RAW, SM_FORMAT_REFUSED_B, SM_ERR_UNSUPPORTED},
      {"input not raw lines", SM_FORMAT_TIFF, SM_FORMAT_TIFF, SM_ERR_UNSUPPORTED},
      {"no encoder for PNG", SM_FORMAT_RAW, SM_FORMAT_PNG, SM_ERR_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps one refusal from affecting the next.
    ImageToImageXform xform;
    ASSERT_EQ(xform.Initialize(), CM_OK);
    auto x = savetest::makeXform(c.in, c.out);
    EXPECT_EQ(xform.StartXform(x.get(), image.get()), c.expected) << c.what;
  }

  ImageToImageXform xform;
  ASSERT_EQ(xform.Initialize(), CM_OK);
  // Initialize alone opens nothing, so there is nothing to abort yet.
  EXPECT_EQ(xform.AbortXform(), SM_ERR_NO_XFORM);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  auto unwritable = savetest::makeImage(scan, (folder / "missing" / "r.tif").string());
  EXPECT_EQ(xform.StartXform(x.get(), unwritable.get()), SM_ERR_OUTPUT_NOT_WRITABLE);
  ASSERT_EQ(xform.Initialize(), CM_OK);
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  // The second start is refused without disturbing the first: the blocks below still go to the
  // transform that is open.
  EXPECT_EQ(xform.StartXform(x.get(), image.get()), SM_ERR_XFORM_OPEN);
  // A 1-bit line of width 10 is 2 bytes.
  EXPECT_EQ(xform.WriteLines(0, 2, 3, 0x100000, scan.row(0)), SM_ERR_BAD_SIZE);
  // The same two lines that were just refused for a line size of 3 are accepted with 2, so a
  // refused block doesn't count as sent.
  EXPECT_EQ(xform.WriteLines(0, 2, 2, 0x100000, scan.row(0)), CM_OK);
  EXPECT_EQ(xform.WriteLines(2, 3, 2, 0x100000, scan.row(2)), SM_ERR_BAD_SIZE) << "past the last line";
  EXPECT_EQ(xform.WriteLines(2, 2, 2, 0x100000, scan.row(2)), CM_OK);
  EXPECT_EQ(xform.EndXform(), CM_OK);
  EXPECT_TRUE(savetest::readTiff(out).bytes == scan.bytes);
}

// Covers transforms in which little or nothing reaches an encoder. With SM_FORMAT_NONE the blocks
// are taken and the run ends well without a file; the two TIFF runs after it must fail, with
// different codes depending on whether the writer was ever started.
TEST(ImageToImageXform, NoOutputRunsWithoutAFileAndAnEmptyFirstBlockStillStartsTheWriter) {
  auto folder = testenv::freshFolder("xform-none");
  Scan scan(12, 30, 8);
  const std::string out = (folder / "n.tif").string();
  ImageToImageXform xform;
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_NONE);
  auto image = savetest::makeImage(scan, out);
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  ASSERT_EQ(streamBlocks(xform, scan, 10).writeResult, CM_OK);
  EXPECT_EQ(xform.EndXform(), CM_OK);
  EXPECT_FALSE(std::filesystem::exists(out));

  // Without any block from line 0 there is no writer to wait for.
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto tiff = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  ASSERT_EQ(xform.StartXform(tiff.get(), image.get()), CM_OK);
  // SM_ERR_IMAGE here means that no writer was started; SM_ERR_NO_LINES below means that one was
  // started and ran out of lines.
  EXPECT_EQ(xform.EndXform(), SM_ERR_IMAGE);

  // A zero-byte block from line 0 hands nothing over but starts the writer, which then
  // finds that no lines come.
  ASSERT_EQ(xform.Initialize(), CM_OK);
  ASSERT_EQ(xform.StartXform(tiff.get(), image.get()), CM_OK);
  // The fourth argument is zero where the other calls pass 0x100000, and this makes the block
  // empty although ten lines are announced.
  ASSERT_EQ(xform.WriteLines(0, 10, scan.rowBytes(), 0, scan.row(0)), CM_OK);
  EXPECT_EQ(xform.EndXform(), SM_ERR_NO_LINES);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Only the size of the first picture is read back, not its pixels, because JPEG is lossy and an
// exact comparison as for TIFF would fail.
TEST(ImageToImageXform, JpegOutputsEncodeEightBitRowsAndAGreyExifScanBecomesRgb) {
  auto folder = testenv::freshFolder("xform-jpeg");
  Scan rgb(64, 48, 24);
  const std::string out = (folder / "j.jpg").string();
  ImageToImageXform xform;
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_JPEG);
  x->SetCompression(SM_COMPRESSION_MEDIUM);
  auto image = savetest::makeImage(rgb, out);
  ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
  ASSERT_EQ(streamBlocks(xform, rgb, 16).writeResult, CM_OK);
  ASSERT_EQ(xform.EndXform(), CM_OK);
  auto source = imageio::ImageSource::createWithPath(out);
  ASSERT_TRUE(source);
  // If the properties can't be read, an empty dictionary takes their place, so the checks below
  // fail instead of the test using an empty optional.
  fnd::Dictionary props = source->copyPropertiesAtIndex(0).value_or(fnd::Dictionary());
  EXPECT_EQ(props.intValue("PixelWidth"), 64);
  EXPECT_EQ(props.intValue("PixelHeight"), 48);

  // A grey scan for the EXIF JPEG is opened as 8-bit RGB: its lines come three samples wide.
  Scan grey(20, 10, 8);
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto exif = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_JPEG_EXIF);
  auto greyImage = savetest::makeImage(grey, (folder / "g.jpg").string());
  ASSERT_EQ(xform.StartXform(exif.get(), greyImage.get()), CM_OK);
  // GetImageInfo is asked after StartXform, since opening is what turns the one grey sample into
  // three.
  EXPECT_EQ(xform.GetImageInfo()->GetProperty()->uiSamplePerPixel, 3u);
  EXPECT_EQ(xform.GetImageInfo()->GetProperty()->uiBitsPerSample, 8u);
  // The scan's own lines have 20 bytes, but 20 pixels of 8-bit RGB need 60, so the grey lines are
  // refused as they stand. The producer has to widen them first.
  EXPECT_EQ(xform.WriteLines(0, 10, 20, 0x100000, grey.row(0)), SM_ERR_BAD_SIZE);
  EXPECT_EQ(xform.AbortXform(), CM_OK);
}

// The profile a file is tagged with, by kind of scan and colour setting, with the device's own
// RGB profile handed in as the launcher hands it for device colour: line art is tagged as grey
// is, and with device colour (2) neither claims a profile; colour carries the device's profile,
// in which its pixels are; automatic matching (0) tags sRGB and its grey counterparts.
TEST(ImageToImageXform, EachKindOfScanIsTaggedWithTheProfileItsPixelsAreIn) {
  auto folder = testenv::freshFolder("xform-tags");
  const fnd::Data device = imageio::ColorSpace::sRGBProfileData();
  const std::string devicePath = writeProfile(folder, device);
  // Empty data stands for "no profile expected": a file without a tag reads back as an empty icc
  // and compares equal to it.
  const fnd::Data none;
  const struct {
    const char* what;
    std::uint32_t depth, colorSetting;
    // A reference, so what it refers to must outlive the loop. The two locals are declared before
    // the table, and a temporary bound in these braces lives as long as the table.
    const fnd::Data& tag;
  } rows[] = {
      {"line art, device colour", 1, 2, none},
      {"grey, device colour", 8, 2, none},
      {"16-bit grey, device colour", 16, 2, none},
      {"colour, device colour", 24, 2, device},
      {"line art, recommended", 1, 0, imageio::ColorSpace::genericGrayProfileData()},
      {"grey, recommended", 8, 0, imageio::ColorSpace::grayGamma2_2ProfileData()},
      {"colour, recommended", 24, 0, imageio::ColorSpace::sRGBProfileData()},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Scan scan(17, 9, r.depth, r.depth);
    const std::string out = (folder / ("t" + std::to_string(n++) + ".tif")).string();
    ImageToImageXform xform;
    ASSERT_EQ(xform.Initialize(), CM_OK);
    // The device profile is passed only with setting 2. With 0 the pointer is null, so the tag has
    // to come from the transform's own choice for the kind of scan.
    ASSERT_EQ(xform.SetColorSetting(r.colorSetting, r.colorSetting != 0 ? &devicePath : nullptr), CM_OK);
    auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
    auto image = savetest::makeImage(scan, out);
    ASSERT_EQ(xform.StartXform(x.get(), image.get()), CM_OK);
    ASSERT_EQ(streamBlocks(xform, scan, 4).writeResult, CM_OK);
    ASSERT_EQ(xform.EndXform(), CM_OK);
    const savetest::TiffContents t = savetest::readTiff(out);
    ASSERT_TRUE(t.ok) << t.error;
    // Compared inside EXPECT_TRUE, so a mismatch prints the profile's size and not its bytes.
    EXPECT_TRUE(fnd::Data(t.icc.begin(), t.icc.end()) == r.tag) << t.icc.size() << " bytes of profile";
  }
}

}  // namespace

namespace {

// The colour bytes must survive unchanged while the alpha goes. The second half writes a real file
// of the same 9 x 5 size and redraws by path, then tries a missing file and a null image, which
// both give no image.
TEST(ImageToImageXform, RedrawMakesAFreshImageOfTheSamePixelsDroppingAnAlphaSample) {
  // 8-bit RGB with a leading alpha sample, four bytes a pixel.
  const std::size_t w = 9, h = 5;
  fnd::Data argb(w * h * 4);
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = std::uint8_t(i * 7 + 3);
  // Full alpha matters here: RedrawImage lays pixels over white, and any lower value would change
  // the colours compared below.
  for (std::size_t i = 0; i < argb.size(); i += 4) argb[i] = 255;  // opaque
  imageio::BitmapInfo info;
  info.alpha = imageio::AlphaInfo::First;
  auto image = imageio::Image::create(w, h, 8, 32, w * 4, imageio::ColorSpace::deviceRGB(), info,
                                      imageio::DataProvider::createWithData(argb));
  ASSERT_TRUE(image);
  ImageToImageXform xform;
  imageio::ImageRef redrawn = xform.RedrawImage(image, nullptr, false);
  ASSERT_TRUE(redrawn);
  EXPECT_EQ(redrawn->width(), w);
  EXPECT_EQ(redrawn->height(), h);
  EXPECT_FALSE(redrawn->hasAlpha());
  fnd::Data out(w * h * 4);
  ASSERT_EQ(redrawn->dataProvider()->read(out.data(), 0, out.size()), out.size());
  // The redrawn image still has four bytes a pixel, with the first one unused. It is skipped, and
  // bytes 1 to 3 are compared: byte 5, for example, must still be 5 * 7 + 3 = 38.
  for (std::size_t i = 0; i < out.size(); i += 4)
    for (int c = 1; c < 4; ++c) EXPECT_EQ(out[i + c], argb[i + c]) << "byte " << i + c;

  // From a file, the size is the picture's; nothing comes of a file that is not there.
  auto folder = testenv::freshFolder("xform-redraw");
  Scan scan(9, 5, 24);
  const std::string path = (folder / "p.tif").string();
  ASSERT_EQ(xform.Initialize(), CM_OK);
  auto x = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  auto record = savetest::makeImage(scan, path);
  ASSERT_EQ(xform.StartXform(x.get(), record.get()), CM_OK);
  // All five lines go in one block, which is enough for the writer to finish the file that the
  // redraw below needs.
  ASSERT_EQ(xform.WriteLines(0, 5, scan.rowBytes(), 0x100000, scan.row(0)), CM_OK);
  ASSERT_EQ(xform.EndXform(), CM_OK);
  auto again = imageio::Image::create(w, h, 8, 32, w * 4, imageio::ColorSpace::deviceRGB(), info,
                                      imageio::DataProvider::createWithData(argb));
  EXPECT_TRUE(xform.RedrawImage(again, &path, true));
  const std::string missing = (folder / "none.tif").string();
  EXPECT_FALSE(xform.RedrawImage(again, &missing, true));
  EXPECT_FALSE(xform.RedrawImage(nullptr, nullptr, false));
}

// Each case builds a 3 x 2 image of a single colour, redraws it and checks every sample of the
// result. Premultiplied and straight alpha need different sums, so both kinds appear, with alpha
// in front and behind, and 16-bit samples in both byte orders.
TEST(ImageToImageXform, RedrawLaysAlphaOverWhiteForEveryAlphaLayout) {
  // One pixel per case: half-transparent white premultiplied must stay white, half-transparent
  // black must turn mid-grey, whatever the alpha's place, kind and the sample size.
  struct Case {
    imageio::AlphaInfo alpha;
    std::size_t bits;
    imageio::ByteOrder order;
    std::uint32_t colour, a;  // colour sample value (all three) and alpha, at the sample size
    // Premultiplied colour gives colour + (max - alpha): 128 + (255 - 128) = 255. Straight colour
    // is first scaled by alpha: 255 * 128 / 255 + 127 = 255, and black gives 0 + 127 = 127. At 16
    // bits max is 65535, so black with alpha 32768 gives 32767.
    std::uint32_t expected;
  } cases[] = {
      {imageio::AlphaInfo::PremultipliedLast, 8, imageio::ByteOrder::Default, 128, 128, 255},
      {imageio::AlphaInfo::PremultipliedFirst, 8, imageio::ByteOrder::Default, 0, 128, 127},
      {imageio::AlphaInfo::Last, 8, imageio::ByteOrder::Default, 255, 128, 255},
      {imageio::AlphaInfo::First, 8, imageio::ByteOrder::Default, 0, 128, 127},
      {imageio::AlphaInfo::PremultipliedLast, 16, imageio::ByteOrder::Little16, 32768, 32768, 65535},
      {imageio::AlphaInfo::Last, 16, imageio::ByteOrder::Default, 0, 32768, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.alpha) << " " << c.bits);
    const std::size_t w = 3, h = 2, bytes = c.bits / 8, pixel = 4 * bytes;
    const bool alphaFirst = c.alpha == imageio::AlphaInfo::First || c.alpha == imageio::AlphaInfo::PremultipliedFirst;
    fnd::Data data(w * h * pixel);
    // Writes one sample at a byte offset. Without Little16, 16-bit samples go high byte first:
    // 32768 is stored as 80 00 in hex, and as 00 80 with Little16. Reading in the wrong order
    // would turn it into 128 and miss the expected value.
    auto put = [&](std::size_t at, std::uint32_t v) {
      if (bytes == 1) {
        data[at] = std::uint8_t(v);
      } else if (c.order == imageio::ByteOrder::Little16) {
        data[at] = std::uint8_t(v & 0xFF);
        data[at + 1] = std::uint8_t(v >> 8);
      } else {
        data[at] = std::uint8_t(v >> 8);
        data[at + 1] = std::uint8_t(v & 0xFF);
      }
    };
    for (std::size_t p = 0; p < w * h; ++p) {
      for (std::size_t s = 0; s < 4; ++s) {
        // Alpha is the first or the last of the four samples; the other three all get the same
        // colour value.
        const bool isAlpha = alphaFirst ? s == 0 : s == 3;
        put(p * pixel + s * bytes, isAlpha ? c.a : c.colour);
      }
    }
    auto image = imageio::Image::create(w, h, c.bits, 4 * c.bits, w * pixel, imageio::ColorSpace::deviceRGB(),
                                        imageio::BitmapInfo{c.alpha, c.order}, imageio::DataProvider::createWithData(data));
    ASSERT_TRUE(image);
    ImageToImageXform xform;
    imageio::ImageRef redrawn = xform.RedrawImage(image, nullptr, false);
    ASSERT_TRUE(redrawn);
    EXPECT_FALSE(redrawn->hasAlpha());
    // Reads the result row by row as three samples a pixel, so the checks don't depend on how the
    // redrawn image lays out its bytes.
    imageio::RowReader reader(*redrawn);
    std::vector<std::uint16_t> row(w * 3);
    for (std::size_t y = 0; y < h; ++y) {
      if (c.bits == 16) {
        ASSERT_TRUE(reader.next16(row.data()));
      } else {
        // 8-bit rows are read into their own buffer and widened, so one comparison serves both
        // sample sizes.
        std::vector<std::uint8_t> row8(w * 3);
        ASSERT_TRUE(reader.next8(row8.data()));
        std::copy(row8.begin(), row8.end(), row.begin());
      }
      for (const std::uint16_t v : row) EXPECT_EQ(v, c.expected);
    }
  }
}

}  // namespace
