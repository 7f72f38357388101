/*
 * Checks how ICC profiles are read, turned into colour spaces and found in folders. The first
 * tests use the built-in profile data; the later ones write small profiles with Little CMS into
 * fresh folders and go through them with InstalledProfiles or open them by path. The search path
 * is shared state that outlives a test, so a test that sets it ends by setting an empty list,
 * which brings the default back. Files that must be refused sit beside good ones, so a refusal can
 * be told from a reader that accepts nothing.
 */
#include <gtest/gtest.h>

#include <lcms2.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "ImageTestSupport.h"
#include "TestEnvironment.h"
#include "WaitingFifo.h"
#include "imageio/ImageSource.h"
#include "imageio/ColorSpace.h"
#include "imageio/IccProfile.h"
#include "imageio/InstalledProfiles.h"

using namespace imageio;

TEST(GenericProfiles, areVersionTwoProfilesOfTheirColourSpace) {
  struct Case {
    const fnd::Data& data;
    std::uint32_t space;
    const char* description;
  };
  for (const Case& c : {Case{ColorSpace::genericGrayProfileData(), IccProfile::sigGray, "Generic Grey"},
                        Case{ColorSpace::grayGamma2_2ProfileData(), IccProfile::sigGray, "Grey Gamma 2.2"},
                        Case{ColorSpace::sRGBProfileData(), IccProfile::sigRGB, "sRGB"}}) {
    auto profile = IccProfile::createWithData(c.data);
    ASSERT_TRUE(profile) << c.description;
    EXPECT_EQ(profile->majorVersion(), 2);
    EXPECT_EQ(profile->colorSpace(), c.space);
    EXPECT_EQ(profile->description(), c.description);
  }
  EXPECT_NE(ColorSpace::genericGrayProfileData(), ColorSpace::grayGamma2_2ProfileData());
}

TEST(ColorSpaces, fromIccDataAndDeviceSpaces) {
  auto rgb = ColorSpace::createWithICCData(ColorSpace::sRGBProfileData());
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->model(), ColorSpace::Model::RGB);
  EXPECT_EQ(rgb->name(), "sRGB");
  auto grey = ColorSpace::createWithICCData(ColorSpace::grayGamma2_2ProfileData());
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->numberOfComponents(), 1);
  // 200 bytes are enough for the 128-byte ICC header, so this is refused for its content, while
  // the empty data below is refused for having none.
  EXPECT_FALSE(ColorSpace::createWithICCData(fnd::Data(200, 7)));
  EXPECT_FALSE(ColorSpace::createWithICCData({}));
  // A space of pixels only: a device or colour-space profile connecting to XYZ or Lab.
  const struct {
    // Byte offset in the ICC header: 12 holds the profile class, 20 the connection space.
    std::size_t at;
    const char* signature;
    bool space;
  } headers[] = {{12, "scnr", true}, {12, "spac", true}, {20, "Lab ", true},
                 {12, "link", false}, {12, "abst", false}, {12, "nmcl", false}, {20, "RGB ", false}};
  for (const auto& h : headers) {
    // Each case starts from a fresh copy, so just the four patched bytes differ from a profile
    // that is accepted.
    fnd::Data changed = ColorSpace::sRGBProfileData();
    std::copy(h.signature, h.signature + 4, changed.begin() + std::ptrdiff_t(h.at));
    EXPECT_EQ(ColorSpace::createWithICCData(changed) != nullptr, h.space) << h.signature;
  }
  EXPECT_TRUE(ColorSpace::deviceGray()->iccData().empty());
  EXPECT_TRUE(ColorSpace::deviceRGB()->isDevice());
  EXPECT_EQ(ColorSpace::sRGB()->iccData(), ColorSpace::sRGBProfileData());
}

namespace {

// A profile file of the given class, data colour space and version, made with Little CMS.
void writeProfile(const std::filesystem::path& path, cmsProfileClassSignature cls, bool cmyk, double version,
                  const char* description) {
  cmsHPROFILE h;
  if (cmyk) {
    h = cmsCreateLab4Profile(nullptr);  // stands in for any non-RGB space
    // Only the header says CMYK; the tags remain those of a Lab profile. That is enough for
    // listing, which looks at header and description, but not for converting colours.
    cmsSetColorSpace(h, cmsSigCmykData);
  } else {
    h = cmsCreate_sRGBProfile();
  }
  cmsSetDeviceClass(h, cls);
  // The version has to be set before the description is written, because Little CMS chooses the
  // tag's type from it: the older text description at 2.1, the multi-language one at 4.3.
  cmsSetProfileVersion(h, version);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", description);
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  // cmsWriteTag keeps its own copy, so the text can be freed before the profile is saved.
  cmsMLUfree(mlu);
  cmsSaveProfileToFile(h, path.c_str());
  cmsCloseProfile(h);
}

}  // namespace

TEST(InstalledProfilesTest, iteratesTheInjectedFoldersWithHeaderDescriptionAndPath) {
  auto a = testenv::freshFolder("icc-a");
  auto b = testenv::freshFolder("icc-b");
  // The profile in this subfolder is found only if the search goes below the folders it is given.
  std::filesystem::create_directories(b / "vendor");
  writeProfile(a / "scanner-v4.icc", cmsSigInputClass, false, 4.3, "Scanner Four");
  writeProfile(a / "printer.icc", cmsSigOutputClass, true, 2.1, "Printer CMYK");
  writeProfile(b / "vendor" / "display.icm", cmsSigDisplayClass, false, 2.1, "Display Two");
  imagetest::writeFile(a / "notes.txt", {'n', 'o'});
  // The missing folder stands between two real ones, to show that it neither ends the search nor
  // makes it fail.
  InstalledProfiles::setSearchPath({a.string(), (testenv::root() / "absent").string(), b.string()});

  std::vector<fnd::Dictionary> seen;
  EXPECT_TRUE(InstalledProfiles::iterate([&](const fnd::Dictionary& entry) {
    seen.push_back(entry);
    return true;
  }));
  ASSERT_EQ(seen.size(), 3u);
  // Folders come in search path order and files within one by name: printer.icc precedes
  // scanner-v4.icc although it was written second. notes.txt does not appear.
  EXPECT_EQ(seen[0].string(kColorSyncProfileDescription), "Printer CMYK");
  EXPECT_EQ(seen[1].string(kColorSyncProfileDescription), "Scanner Four");
  EXPECT_EQ(seen[2].string(kColorSyncProfileDescription), "Display Two");
  EXPECT_EQ(seen[2].string(kColorSyncProfileURL), (b / "vendor" / "display.icm").string());

  IccProfile::Header h;
  const fnd::Data& scanner = seen[1].data(kColorSyncProfileHeader);
  ASSERT_TRUE(IccProfile::parseHeader(scanner.data(), scanner.size(), h));
  // The major version is the top byte of the version field.
  EXPECT_EQ(h.version >> 24, 4u);
  EXPECT_EQ(h.deviceClass, IccProfile::sigScanner);
  EXPECT_EQ(h.colorSpace, IccProfile::sigRGB);
  const fnd::Data& printer = seen[0].data(kColorSyncProfileHeader);
  ASSERT_TRUE(IccProfile::parseHeader(printer.data(), printer.size(), h));
  EXPECT_EQ(h.version >> 24, 2u);
  EXPECT_EQ(h.deviceClass, IccProfile::sigPrinter);
  EXPECT_EQ(h.colorSpace, IccProfile::sigCMYK);

  // Answering false stops the iteration.
  int calls = 0;
  // The first call answers true and the second false, so with three profiles to list a count of 2
  // shows the stop.
  InstalledProfiles::iterate([&](const fnd::Dictionary&) { return ++calls < 2; });
  EXPECT_EQ(calls, 2);

  auto opened = IccProfile::createWithPath((b / "vendor" / "display.icm").string());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->deviceClass(), IccProfile::sigMonitor);
  EXPECT_EQ(opened->description(), "Display Two");
  EXPECT_FALSE(IccProfile::createWithPath((a / "notes.txt").string()));
  EXPECT_FALSE(IccProfile::createWithPath((a / "absent.icc").string()));

  InstalledProfiles::setSearchPath({});
  EXPECT_EQ(InstalledProfiles::searchPath(), InstalledProfiles::defaultSearchPath());
  auto defaults = InstalledProfiles::defaultSearchPath();
  EXPECT_NE(std::find(defaults.begin(), defaults.end(), "/usr/share/color/icc"), defaults.end());
  EXPECT_NE(std::find(defaults.begin(), defaults.end(), "/var/lib/color/icc"), defaults.end());
}

// Installed profiles are told from their header, tag table and description alone: a large one
// lists with its description, one cut short (its header names more bytes than it has) or
// anything that is no regular file is left out, and a file that changes is read again.
TEST(InstalledProfilesTest, classifiesFromTheHeaderAndReadsAChangedFileAgain) {
  namespace fs = std::filesystem;
  // The letters that start the file names fix the order in which the expected descriptions are
  // listed.
  const fs::path folder = testenv::freshFolder("icc-classified");
  writeProfile(folder / "a-v2.icc", cmsSigDisplayClass, false, 2.1, "Display Two");
  writeProfile(folder / "b-v4.icc", cmsSigInputClass, false, 4.3, "Scanner Four");
  // A large profile: a whole one with its header's size grown over padding after its tags.
  writeProfile(folder / "c-large.icc", cmsSigInputClass, false, 4.3, "Large Scanner");
  // Taken before the file is grown, since it later shows that 500 bytes really are a cut.
  const std::uintmax_t whole = fs::file_size(folder / "c-large.icc");
  const std::uint32_t grown = 8u << 20;
  fs::resize_file(folder / "c-large.icc", grown);
  {
    // Opening for both reading and writing keeps the contents; opening for writing alone would
    // empty the file. The block closes the stream, so the patch is on disk before the profile is
    // opened.
    std::fstream patch(folder / "c-large.icc", std::ios::in | std::ios::out | std::ios::binary);
    // The header begins with the profile's size, high-order byte first: 8 MiB is 00 80 00 00.
    const char size[4] = {char(grown >> 24), char((grown >> 16) & 0xFF), char((grown >> 8) & 0xFF), char(grown & 0xFF)};
    patch.write(size, 4);
  }
  ASSERT_TRUE(IccProfile::createWithPath((folder / "c-large.icc").string())) << "still a profile, read whole";
  // Cut short: its first 500 of `whole` bytes.
  {
    std::ifstream in(folder / "b-v4.icc", std::ios::binary);
    // The cut copy keeps its whole header, so only the size named there betrays the missing bytes.
    std::string bytes(500, '\0');
    in.read(bytes.data(), 500);
    std::ofstream(folder / "d-cut.icc", std::ios::binary) << bytes;
  }
  ASSERT_GT(whole, 500u);
  fs::create_directories(folder / "e-folder.icc");
  // Nothing ever writes to this FIFO, so a listing that opened it in the plain way would hang the
  // test.
  ASSERT_EQ(::mkfifo((folder / "f-fifo.icc").c_str(), 0600), 0);
  InstalledProfiles::setSearchPath({folder.string()});
  auto descriptions = [] {
    std::vector<std::string> seen;
    InstalledProfiles::iterate([&](const fnd::Dictionary& entry) {
      seen.push_back(entry.string(kColorSyncProfileDescription));
      return true;
    });
    return seen;
  };
  const std::vector<std::string> expected{"Display Two", "Scanner Four", "Large Scanner"};
  EXPECT_EQ(descriptions(), expected);
  EXPECT_EQ(descriptions(), expected) << "asked again";

  // The longer description changes the file's size too, so the rewrite shows even if both writes
  // get the same file time.
  writeProfile(folder / "b-v4.icc", cmsSigInputClass, false, 4.3, "Scanner Four, again");
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Display Two", "Scanner Four, again", "Large Scanner"}));
  InstalledProfiles::setSearchPath({});
}

// A FIFO (which a plain open waits on for a writer) or a folder in the place of a profile or an
// image is refused at once.
TEST(InstalledProfilesTest, AFifoOrAFolderInAProfilesOrAnImagesPlaceIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  const fs::path folder = testenv::freshFolder("not-a-file");
  writeProfile(folder / "real.icc", cmsSigDisplayClass, false, 2.1, "Display Two");
  // The FIFO offers the bytes of a real profile, so a refusal must come from what kind of file it
  // is and not from its contents.
  std::string profile;
  {
    std::ifstream in(folder / "real.icc", std::ios::binary);
    profile.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string jpegStart("\xFF\xD8\xFF\xE0", 4);
  fs::create_directories(folder / "folder");
  {
    testenv::WaitingFifo fifo(folder / "profile-fifo", profile);
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(IccProfile::createWithPath(fifo.path().string()));
    // Being refused is not enough: a reader that waited for the writer and then gave up would fail
    // here.
    EXPECT_FALSE(fifo.readerWaited());
  }
  {
    testenv::WaitingFifo fifo(folder / "image-fifo", jpegStart);
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(ImageSource::createWithPath(fifo.path().string(), {}));
    EXPECT_FALSE(fifo.readerWaited());
  }
  EXPECT_FALSE(IccProfile::createWithPath((folder / "folder").string()));
  EXPECT_FALSE(ImageSource::createWithPath((folder / "folder").string(), {}));
  // The control: the same bytes in a regular file do open.
  EXPECT_TRUE(IccProfile::createWithPath((folder / "real.icc").string()));
}
