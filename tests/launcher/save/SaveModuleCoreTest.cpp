#include <gtest/gtest.h>

#include "SaveModuleCoreDriver.h"

using namespace savecoretest;

namespace {

TEST(SaveModuleCore, ATiffImageIsSavedUnderItsFinalNameWithTheCountersAndEndFlagRight) {
  Driver d("tiff");
  // Rows arrive padded: they are repacked before they are written.
  Scan padded(33, 70, 24);
  fs::path first = d.saveFolder / "scan_20261210_0001.tif";
  Options o;
  o.extraRowBytes = 5;
  ASSERT_EQ(d.transfer(padded, first, o), CM_OK);
  EXPECT_EQ(d.core.GetTotalImgCount(), 1u);
  EXPECT_EQ(d.core.GetFinishedImgCount(), 1u) << "a TIFF image is final when it is closed";
  EXPECT_EQ(d.core.GetEndXformFlag(), 1);
  EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  EXPECT_TRUE(savetest::readTiff(first).bytes == padded.bytes);

  // Rows already packed are written in place; 16-bit grey keeps its samples.
  Scan packed(21, 40, 16);
  fs::path second = d.saveFolder / "scan_20261210_0002.tif";
  ASSERT_EQ(d.transfer(packed, second), CM_OK);
  EXPECT_TRUE(savetest::readTiff(second).bytes == packed.bytes);

  // 16-bit samples in rows padded by an odd count: the padding goes, the samples stay.
  Scan deep(19, 30, 48);
  fs::path third = d.saveFolder / "scan_20261210_0003.tif";
  o.extraRowBytes = 7;
  ASSERT_EQ(d.transfer(deep, third, o), CM_OK);
  EXPECT_TRUE(savetest::readTiff(third).bytes == deep.bytes);
  ASSERT_TRUE(d.settle());
  EXPECT_EQ(d.core.GetTotalImgCount(), 3u);
  EXPECT_EQ(d.core.GetFinishedImgCount(), 3u);
  EXPECT_TRUE(d.temporaries().empty());
  EXPECT_EQ(d.core.GetOptionInfo(0), nullptr) << "a finished image's slot is free";
}

TEST(SaveModuleCore, ABlockTheWriterTakesAsItLiesIsHandedOverAndAnyOtherIsCopied) {
  Driver d("handover");
  CopyingPasses passes;
  passes.install(d.core);
  struct Case {
    const char* name;
    std::uint32_t depth, extraRowBytes, writerFormat, outFormat;
    const char* extension;
    bool handedOver;
  } cases[] = {
      {"packed colour TIFF", 24, 0, SM_FORMAT_TIFF, SM_FORMAT_TIFF, ".tif", true},
      {"packed 16-bit grey TIFF", 16, 0, SM_FORMAT_TIFF, SM_FORMAT_TIFF, ".tif", true},
      {"padded rows", 24, 5, SM_FORMAT_TIFF, SM_FORMAT_TIFF, ".tif", false},
      {"a JPEG's temporary TIFF", 24, 0, SM_FORMAT_TIFF, SM_FORMAT_TIFF, ".jpg", true},
      {"grey made RGB for the EXIF JPEG", 8, 0, 0, SM_FORMAT_JPEG_EXIF, ".jpg", false},
      {"the strip writer", 24, 0, SM_FORMAT_LARGE_TIFF, SM_FORMAT_LARGE_TIFF, ".tif", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan(41, 57, c.depth);
    const fs::path file = d.saveFolder / ("scan_20261210_000" + std::to_string(++n) + c.extension);
    Options o;
    o.handOver = true;
    o.extraRowBytes = c.extraRowBytes;
    o.writerFormat = c.writerFormat;
    o.outFormat = c.outFormat;
    d.ownBlock.reset(new std::uint8_t[Driver::kOwnBlockSize]);
    d.ownBuffers = {d.ownBlock.get()};
    ASSERT_EQ(d.transfer(scan, file, o), CM_OK);
    ASSERT_TRUE(d.settle());
    EXPECT_EQ(d.ownBuffers.size(), c.handedOver ? 2u : 1u);
    if (std::string(c.extension) == ".tif") EXPECT_TRUE(savetest::readTiff(file).bytes == scan.bytes);
    else EXPECT_TRUE(fs::exists(file));
  }
  EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  EXPECT_TRUE(d.temporaries().empty());
}

TEST(SaveModuleCore, TheStripWriterRouteGetsTheLinesAndChecksTheirCount) {
  Driver d("strips");
  const fs::path profileFile = d.saveFolder / "scanner.icc";
  const fnd::Data srgb = imageio::ColorSpace::sRGBProfileData();
  std::ofstream(profileFile, std::ios::binary).write(reinterpret_cast<const char*>(srgb.data()), std::streamsize(srgb.size()));
  const std::string profile = profileFile.string();
  struct Case {
    std::uint32_t depth;
    std::uint32_t padding;
    std::uint32_t colorSetting;
    bool profileExpected;
  } cases[] = {{1, 0, 0, false},  {8, 3, 0, false},  {16, 0, 0, false}, {16, 5, 0, false},
               {24, 2, 1, true},  {48, 0, 0, false}, {48, 7, 0, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    Scan scan(35, 50, c.depth, std::uint32_t(c.depth));
    fs::path path = d.saveFolder / ("large" + std::to_string(n++) + ".tif");
    // The transform record says TIFF (4322) as the transfer loop sets it; the writer chosen
    // by the save settings is the one that gets the lines.
    Options o;
    o.writerFormat = SM_FORMAT_LARGE_TIFF;
    o.extraRowBytes = c.padding;
    ASSERT_EQ(d.transfer(scan, path, o, c.colorSetting, &profile), CM_OK);
    savetest::TiffContents t = savetest::readTiff(path);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.width, scan.width);
    EXPECT_EQ(t.height, scan.height);
    EXPECT_TRUE(t.bytes == scan.bytes);
    if (c.profileExpected) {
      EXPECT_TRUE(fnd::Data(t.icc.begin(), t.icc.end()) == srgb);
    }
  }
  ASSERT_TRUE(d.settle());
  EXPECT_EQ(d.core.GetFinishedImgCount(), 7u);

  // A scan that ends early leaves no partial file.
  Options cut;
  cut.writerFormat = SM_FORMAT_LARGE_TIFF;
  cut.stopAfterLines = 20;
  Scan scan(35, 50, 24);
  fs::path partial = d.saveFolder / "partial.tif";
  EXPECT_EQ(d.transfer(scan, partial, cut), SM_ERR_NO_LINES);
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_EQ(d.core.GetTotalImgCount(), 7u);
}

TEST(SaveModuleCore, AWholeImageStaysThroughARefusedBlockAndAShortOneLeavesNoFileNorCount) {
  Driver d("failclose");
  Scan scan(16, 20, 8);
  // A block past the last line is refused after the writer has had every line: the picture is
  // whole, and stays (a whole picture is never deleted for an error of the way).
  fs::path path = d.saveFolder / "over.tif";
  const std::string name = "scan", file = path.string();
  ASSERT_EQ(d.core.SetSaveFileInfo(&name, &file, nullptr, SM_FORMAT_TIFF, 0, 0, nullptr), CM_OK);
  auto xform = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  ASSERT_EQ(d.core.SetXformInfo(xform.get()), CM_OK);
  auto image = savetest::makeImage(scan, file);
  ASSERT_EQ(d.core.StartXformImage(image.get()), CM_OK);
  ASSERT_EQ(d.core.WriteImageLines(0, 20, 16, 0x100000, scan.bytes.data()), CM_OK);
  EXPECT_EQ(d.core.WriteImageLines(20, 1, 16, 0x100000, scan.bytes.data()), SM_ERR_BAD_SIZE);
  auto option = savetest::makeOption();
  EXPECT_EQ(d.core.EndXformImage(option.get()), CM_OK);
  EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_BAD_SIZE);
  EXPECT_TRUE(savetest::readTiff(path).bytes == scan.bytes);
  EXPECT_EQ(d.core.GetTotalImgCount(), 1u);
  EXPECT_EQ(d.core.GetFinishedImgCount(), 1u);

  // A short image (the scan ended early) is not saved, nor counted.
  d.startRequest();
  const std::uint32_t counted = d.core.GetTotalImgCount();
  Options shortScan;
  shortScan.stopAfterLines = 10;
  fs::path cut = d.saveFolder / "short.tif";
  // The block loop stops early; closing finds the lines missing.
  EXPECT_EQ(d.transfer(scan, cut, shortScan), SM_ERR_NO_LINES);
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_EQ(d.core.GetTotalImgCount(), counted);

  // Out of order is refused as it comes.
  d.startRequest();
  ASSERT_EQ(d.core.StartXformImage(image.get()), CM_OK);
  EXPECT_EQ(d.core.WriteImageLines(5, 1, 16, 0x100000, scan.bytes.data()), SM_ERR_BAD_SIZE);
  EXPECT_EQ(d.core.WriteImageLines(0, 2, 16, 16, scan.bytes.data()), SM_ERR_BAD_SIZE) << "rows past the block";
  EXPECT_EQ(d.core.CancelXformImage(), CM_OK);
  ASSERT_TRUE(d.settle());
  EXPECT_TRUE(d.temporaries().empty());
}

TEST(SaveModuleCore, RefusedFormatsMissingArgumentsAndSlotIndexes) {
  Driver d("refused");
  Scan scan(8, 8, 8);
  const std::string name = "scan", file = (d.saveFolder / "r.tif").string();
  EXPECT_EQ(d.core.SetSaveFileInfo(nullptr, &file, nullptr, SM_FORMAT_TIFF, 0, 0, nullptr), SM_ERR_NO_XFORM);
  EXPECT_EQ(d.core.SetSaveFileInfo(&name, nullptr, nullptr, SM_FORMAT_TIFF, 0, 0, nullptr), SM_ERR_NO_XFORM);
  const std::string empty;
  EXPECT_EQ(d.core.SetSaveFileInfo(&name, &empty, nullptr, SM_FORMAT_TIFF, 0, 0, nullptr), SM_ERR_NO_XFORM);

  std::uint32_t pair = 0;
  EXPECT_EQ(d.core.GetXformType(&pair), SM_ERR_XFORM_OPEN) << "no transform record yet";
  auto image = savetest::makeImage(scan, file);
  EXPECT_EQ(d.core.StartXformImage(image.get()), SM_ERR_XFORM_OPEN);

  for (std::uint32_t refused : {SM_FORMAT_REFUSED_A, SM_FORMAT_REFUSED_B}) {
    Options o;
    o.outFormat = refused;
    EXPECT_EQ(d.transfer(scan, file, o), SM_ERR_UNSUPPORTED) << refused;
    EXPECT_EQ(d.core.EndXform(), SM_ERR_UNSUPPORTED);
    EXPECT_EQ(d.core.GetXformType(&pair), CM_OK);
    EXPECT_EQ(pair, SM_FormatPair(SM_FORMAT_RAW, refused));
  }
  // A depth the writers do not know.
  Scan odd(8, 8, 8);
  auto xform = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  ASSERT_EQ(d.core.SetSaveFileInfo(&name, &file, nullptr, SM_FORMAT_TIFF, 0, 0, nullptr), CM_OK);
  ASSERT_EQ(d.core.SetXformInfo(xform.get()), CM_OK);
  auto twelve = savetest::makeImage(odd, file);
  SM_ImageProperty_Struct p = *twelve->GetProperty();
  p.uiBitsPerSample = 12;
  twelve->SetProperty(&p);
  EXPECT_EQ(d.core.StartXformImage(twelve.get()), SM_ERR_UNSUPPORTED);
  EXPECT_EQ(d.core.GetTotalImgCount(), 0u);
  EXPECT_FALSE(fs::exists(file));

  // The workers started for the refused transforms recorded it too.
  ASSERT_TRUE(d.settle());
  EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_UNSUPPORTED);
  d.startRequest();

  // Slot indexes.
  EXPECT_EQ(d.core.CreateFileName(3, 1), CM_OK);
  EXPECT_EQ(d.core.CreateFileName(3, 1), SM_ERR_NO_XFORM) << "already set";
  EXPECT_EQ(d.core.CreateFileName(3, 3), CM_OK);
  EXPECT_EQ(d.core.CreateFileName(3, 4), SM_ERR_BAD_SIZE);
  EXPECT_NE(d.core.GetOutFileName(3), nullptr);
  EXPECT_EQ(d.core.ReleaseOutFileName(3), CM_OK);
  EXPECT_EQ(d.core.GetOutFileName(3), nullptr);
  EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  EXPECT_EQ(d.core.GetOptionInfo(1000), nullptr);
  EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_BAD_COUNT);
  // A second error does not replace the first.
  d.core.SetErrorMessage(SM_ERR_IMAGE);
  EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_BAD_COUNT);
}

TEST(SaveModuleCore, OtherWriterFormatsGetTheirLinesInTheJpegWritersLayout) {
  Driver d("layouts");
  CopyingPasses passes;
  passes.install(d.core);
  struct Case {
    std::uint32_t depth;
    std::uint32_t outFormat;
  } cases[] = {{1, SM_FORMAT_JPEG}, {1, SM_FORMAT_JPEG_EXIF}, {8, SM_FORMAT_JPEG_EXIF}, {16, SM_FORMAT_JPEG},
               {16, SM_FORMAT_JPEG_EXIF}, {24, SM_FORMAT_JPEG}, {48, SM_FORMAT_JPEG}, {48, SM_FORMAT_JPEG_EXIF}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth) + " to " + std::to_string(c.outFormat));
    Scan scan(27, 19, c.depth, std::uint32_t(n));
    Options o;
    o.writerFormat = 0;  // neither of the TIFF writers
    o.outFormat = c.outFormat;
    fs::path other = d.saveFolder / ("p" + std::to_string(n++) + ".jpg");
    ASSERT_EQ(d.transfer(scan, other, o), CM_OK);
    ASSERT_TRUE(d.settle());
    ASSERT_EQ(d.core.GetErrorMessage(), CM_OK);
    auto source = imageio::ImageSource::createWithPath(other.string());
    ASSERT_TRUE(source);
    fnd::Dictionary props = source->copyPropertiesAtIndex(0).value_or(fnd::Dictionary());
    EXPECT_EQ(props.intValue("PixelWidth"), 27);
    EXPECT_EQ(props.intValue("PixelHeight"), 19);
    // The EXIF JPEG is always colour; a plain JPEG of a grey scan stays grey.
    const bool grey = c.depth <= 16 && c.outFormat == SM_FORMAT_JPEG;
    EXPECT_EQ(props.string("ColorModel"), grey ? "Gray" : "RGB");
  }
  EXPECT_TRUE(d.temporaries().empty());
}

// The start asks for no temporary folder: the program chooses it once the preferences are read,
// and a folder made sooner would be a second one. The first image asks for the run's own
// folder, inside the user's temporary folder, when no request named one.
TEST(SaveModuleCore, TemporaryNamesLieInTheTemporaryFolderWithTheSlotNumber) {
  fnd::RunTempFolder::remove();
  const auto runFolders = [] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fnd::Paths::tempDir()))
      if (e.path().filename().string().rfind(fnd::RunTempFolder::kPrefix, 0) == 0) names.push_back(e.path().string());
    return names;
  };
  SaveModuleCore core;
  ASSERT_EQ(core.Initialize(), CM_OK);
  EXPECT_TRUE(runFolders().empty()) << "nothing made at the start";
  const fs::path file = testenv::freshFolder("first-image") / "scan.jpg";
  const std::string name = "scan", path = file.string(), folder = file.parent_path().string();
  ASSERT_EQ(core.SetSaveFileInfo(&name, &path, &folder, SM_FORMAT_TIFF, SM_COMPRESSION_HIGH, 0, nullptr), CM_OK);
  auto xform = savetest::makeXform(SM_FORMAT_RAW, SM_FORMAT_TIFF);
  ASSERT_EQ(core.SetXformInfo(xform.get()), CM_OK);
  auto image = savetest::makeImage(Scan(8, 4, 24), path);
  ASSERT_EQ(core.StartXformImage(image.get()), CM_OK);
  core.CancelXformImage();
  ASSERT_EQ(runFolders().size(), 1u) << "the first image asked for the run's folder";
  const std::string temp = fnd::RunTempFolder::path() + "/";
  EXPECT_EQ(fs::path(fnd::RunTempFolder::path()).parent_path().string(), fnd::Paths::tempDir());
  EXPECT_EQ(core.TempTiffPath(7), temp + "PVTO_tmpTF007.TIF");
  EXPECT_EQ(core.TempExifPath(42), temp + "PVTO_tmpEX042.JPG");
  EXPECT_EQ(core.TempRotatePath(999), temp + "PVTO_tmpRT999.TIF");
  std::unique_ptr<ICMSTR_CLASS> other;
  const std::string elsewhere = "/somewhere/else/";
  CM_CreateStringWithNSString(&other, &elsewhere, 1024);
  ASSERT_EQ(core.SetTempFolderPath(other.get()), CM_OK);
  EXPECT_EQ(core.TempTiffPath(0), "/somewhere/else/PVTO_tmpTF000.TIF") << "no second separator";
  fnd::RunTempFolder::remove();
}

TEST(SaveModuleCore, StartingAndEndingRemoveEverySlotsLeftoverTemporaryFileAndNothingElse) {
  const fs::path temp = testenv::freshFolder("leftovers");
  const std::vector<std::string> leftovers{"PVTO_tmpTF000.TIF", "PVTO_tmpEX999.JPG", "PVTO_tmpRT042.TIF"};
  // Near misses: other passes' names, other cases, a fourth digit, a folder, another extension.
  const std::vector<std::string> kept{"PVTO_tmpTF1000.TIF", "PVTO_tmpTH0.JPG", "PVTO_tmpTF007.tif", "PVTO_tmpEX007.TIF",
                                      "PVTO_tmpTFabc.TIF",  "keep.TIF",        "PVTO_tmpSZ001.TIF"};
  auto lay = [&] {
    for (const auto& name : leftovers) std::ofstream(temp / name) << "x";
    for (const auto& name : kept) std::ofstream(temp / name) << "x";
    fs::create_directories(temp / "PVTO_tmpTF001.TIF");
  };
  auto expectSwept = [&](const char* when) {
    for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(temp / name)) << when << ": " << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(temp / name)) << when << ": " << name;
    EXPECT_TRUE(fs::is_directory(temp / "PVTO_tmpTF001.TIF")) << when;
  };
  SaveModuleCore core;
  lay();
  std::unique_ptr<ICMSTR_CLASS> folder;
  const std::string text = temp.string() + "/";
  CM_CreateStringWithNSString(&folder, &text, 1024);
  ASSERT_EQ(core.SetTempFolderPath(folder.get()), CM_OK);
  ASSERT_EQ(core.Initialize(), CM_OK);
  expectSwept("initialise");
  lay();
  ASSERT_EQ(core.Terminate(), CM_OK);
  expectSwept("terminate");
}

TEST(SaveModuleCore, TheFirstErrorIsClearedByTheNextRequestAndSlotsAreReusedPastAThousandImages) {
  Driver d("requests");
  Scan tiny(1, 1, 8);
  d.core.SetErrorMessage(SM_ERR_IMAGE);
  // While the error stands, a TIFF of the same request is written whole, and saved all the same.
  EXPECT_EQ(d.transfer(tiny, d.saveFolder / "kept.tif"), CM_OK);
  EXPECT_TRUE(fs::exists(d.saveFolder / "kept.tif"));
  EXPECT_EQ(d.core.GetTotalImgCount(), 1u);
  EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_IMAGE);
  ASSERT_TRUE(d.settle());

  d.startRequest();
  EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  const std::uint32_t before = d.core.GetTotalImgCount();
  for (int i = 0; i < 1001; ++i) {
    fs::path path = d.saveFolder / ("t" + std::to_string(i) + ".tif");
    ASSERT_EQ(d.transfer(tiny, path), CM_OK) << "image " << i;
  }
  EXPECT_EQ(d.core.GetTotalImgCount(), before + 1001u);
  EXPECT_EQ(d.core.GetFinishedImgCount(), before + 1001u);
  EXPECT_TRUE(fs::exists(d.saveFolder / "t1000.tif")) << "the 1001st image used slot 0 again";
  ASSERT_TRUE(d.settle());
}

TEST(SaveModuleCore, AJpegImageBecomesItsFinalJpegWithTheProgramsExifData) {
  Driver d("jpeg");
  int n = 0;
  for (std::uint32_t depth : {24u, 8u, 1u}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Scan scan(64, 40, depth, depth);
    fs::path path = d.saveFolder / ("scan_000" + std::to_string(++n) + ".jpg");
    ASSERT_EQ(d.transfer(scan, path), CM_OK);
    ASSERT_TRUE(d.settle());
    ASSERT_EQ(d.core.GetErrorMessage(), CM_OK);
    EXPECT_EQ(d.core.GetEndXformFlag(), 1);
    auto source = imageio::ImageSource::createWithPath(path.string());
    ASSERT_TRUE(source) << path;
    fnd::Dictionary props = source->copyPropertiesAtIndex(0).value_or(fnd::Dictionary());
    EXPECT_EQ(props.intValue("PixelWidth"), 64);
    EXPECT_EQ(props.intValue("PixelHeight"), 40);
    EXPECT_EQ(props.string("ColorModel"), "RGB") << "an EXIF JPEG is always colour";
    const fnd::Dictionary& tiff = props.dictionary("{TIFF}");
    EXPECT_EQ(tiff.string("Make"), "Vantrel");
    EXPECT_EQ(tiff.string("Model"), "Test Scanner");
    EXPECT_EQ(tiff.string("Software"), "Trivolan");
  }
  EXPECT_EQ(d.core.GetFinishedImgCount(), 3u);
  EXPECT_TRUE(d.temporaries().empty());
}

// Every picture the pipeline finishes is on the disk before its name and its name after: each
// placing of the final name follows a flush of the file that takes it (made under another name)
// and is followed by a flush of its folder, on a worker, never on the thread that handed the
// image over.
TEST(SaveModuleCore, AFinishedPictureIsFlushedBeforeItsRenameAndItsFolderAfter) {
  for (const char* format : {"tiff", "jpeg"}) {
    SCOPED_TRACE(format);
    struct Step {
      std::string what, path;
      std::thread::id thread;
    };
    std::mutex m;
    std::vector<Step> steps;
    imageio::setSyncWatcher([&](const char* what, const std::string& path) {
      std::lock_guard lock(m);
      steps.push_back({what, path, std::this_thread::get_id()});
    });
    struct Unwatch {
      ~Unwatch() { imageio::setSyncWatcher({}); }
    } unwatch;
    Driver d(std::string("sync-") + format);
    const fs::path final = d.saveFolder / (std::string("scan_0001.") + (format[0] == 't' ? "tif" : "jpg"));
    Scan scan(48, 30, 24);
    ASSERT_EQ(d.transfer(scan, final), CM_OK);
    ASSERT_TRUE(d.settle());
    ASSERT_EQ(d.core.GetErrorMessage(), CM_OK);
    std::lock_guard lock(m);
    int placed = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].what != "rename" || steps[i].path != final.string()) continue;
      ++placed;
      ASSERT_GT(i, 1u);
      EXPECT_EQ(steps[i - 2].what, "file") << "flushed before";
      EXPECT_EQ(steps[i - 1].what, "whole") << "marked whole once flushed, just before";
      EXPECT_EQ(fs::path(steps[i - 2].path).parent_path(), d.saveFolder) << "under its own name beside it";
      EXPECT_NE(steps[i - 2].path, final.string());
      ASSERT_LT(i + 1, steps.size());
      EXPECT_EQ(steps[i + 1].what, "folder");
      EXPECT_EQ(fs::path(steps[i + 1].path), d.saveFolder);
      EXPECT_NE(steps[i].thread, std::this_thread::get_id()) << "off the handing thread";
    }
    EXPECT_GE(placed, 1) << "the final name was placed";
  }
}

// A working file in the program's own temporary folder is not flushed (it is gone by the
// program's end whatever happens), a file anywhere else is, a name beside that folder too.
TEST(SaveModuleCore, OnlyFilesOutsideTheProgramsWorkingFolderAreFlushed) {
  std::vector<std::string> flushed;
  imageio::setSyncWatcher([&](const char* what, const std::string& path) {
    if (std::string(what) == "file") flushed.push_back(path);
  });
  const std::string working = fnd::RunTempFolder::path();
  const std::string inside = working + "/PVTO_tmpTIFF.TIF", beside = working + "-beside";
  const std::string elsewhere = (testenv::freshFolder("flush-elsewhere") / "scan.tif").string();
  for (const std::string& path : {inside, beside, elsewhere}) {
    std::ofstream(path) << "rows";
    EXPECT_TRUE(imageio::syncFile(-1, path)) << path;
  }
  imageio::setSyncWatcher({});
  EXPECT_EQ(flushed, (std::vector<std::string>{beside, elsewhere}));
  fs::remove(beside);
  fnd::RunTempFolder::remove();
}

// (Its working file, the picture's only bytes, stays for the transfer loop to keep in sight.)
TEST(SaveModuleCore, WithoutTheJpegPassesAJpegImageEndsWithAClearErrorAndLeavesNothingBehind) {
  Driver d("nopass");
  d.core.SetFilePasses({}, {});
  Scan scan(30, 20, 24);
  fs::path path = d.saveFolder / "scan_0001.jpg";
  EXPECT_EQ(d.transfer(scan, path), CM_OK) << "queued";
  ASSERT_TRUE(d.settle());
  EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_UNSUPPORTED);
  EXPECT_EQ(d.core.GetEndXformFlag(), 1) << "the transfer loop's wait ends";
  EXPECT_FALSE(fs::exists(path));
  const std::vector<std::string> kept = d.refusedTemporaries();
  EXPECT_EQ(kept.size(), 1u) << "the picture's working file, kept for it";
  EXPECT_EQ(d.temporaries(), kept);
  EXPECT_EQ(d.core.GetFinishedImgCount(), 1u);
}

TEST(SaveModuleCore, TheFinalPassWritesToItsOwnImagesPathWhileTheNextImageIsSetUp) {
  Driver d("ownpath");
  CopyingPasses passes;
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool open = false;
  std::atomic<bool> inPass{false};
  // The conversion waits until the test lets it go, so the next image is set up meanwhile.
  d.core.SetFilePasses(
      [&](ImageToImageXform&, const ISM_XFORM_INFO*, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO*) {
        inPass = true;
        std::unique_lock lock(gateMutex);
        gateChanged.wait_for(lock, std::chrono::seconds(30), [&] { return open; });
        return CopyingPasses::copy(image);
      },
      [](ImageToImageXform&, const ISM_XFORM_INFO*, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO*) {
        return CopyingPasses::copy(image);
      });
  Scan a(12, 10, 8, 1), b(12, 10, 8, 2);
  fs::path pathA = d.saveFolder / "a_0001.jpg", pathB = d.saveFolder / "b_0002.tif";
  ASSERT_EQ(d.transfer(a, pathA), CM_OK);
  while (!inPass) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(d.transfer(b, pathB), CM_OK);  // the driver's current path is now B's
  {
    std::lock_guard lock(gateMutex);
    open = true;
  }
  gateChanged.notify_all();
  ASSERT_TRUE(d.settle());
  EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  // The stand-in passes copy the temporary TIFF through, so A's pixels are in A's file.
  EXPECT_TRUE(savetest::readTiff(pathA).bytes == a.bytes);
  EXPECT_TRUE(savetest::readTiff(pathB).bytes == b.bytes);
  EXPECT_TRUE(d.temporaries().empty());
}

TEST(SaveModuleCore, AnOptionThatAsksForATurnTurnsTheTemporaryTiffBeforeTheJpegPasses) {
  Driver d("rotate");
  CopyingPasses passes;
  passes.install(d.core);
  Scan scan(30, 12, 24);
  Options turn;
  turn.rotation = SM_ROTATE_90;
  fs::path path = d.saveFolder / "turned.jpg";
  ASSERT_EQ(d.transfer(scan, path, turn), CM_OK);
  ASSERT_TRUE(d.settle());
  EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  // The stand-in passes copy the turned temporary TIFF through.
  savetest::TiffContents t = savetest::readTiff(path);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.width, 12u);
  EXPECT_EQ(t.height, 30u);
  EXPECT_EQ(passes.converted.count(d.core.TempRotatePath(0)), 1u) << "the conversion read the turned copy";
  EXPECT_TRUE(d.temporaries().empty());
}

TEST(SaveModuleCore, StressManySmallImagesOfBothKindsAreEachHandledExactlyOnce) {
  constexpr int kImages = 60;
  enum class Passes { Real, StandIn, None };
  for (Passes kind : {Passes::Real, Passes::StandIn, Passes::None}) {
    const char* names[] = {"stress-real", "stress-standin", "stress-none"};
    SCOPED_TRACE(names[int(kind)]);
    Driver d(names[int(kind)]);
    CopyingPasses passes;
    if (kind == Passes::StandIn) passes.install(d.core);
    if (kind == Passes::None) d.core.SetFilePasses({}, {});
    const bool withPasses = kind != Passes::None;
    std::vector<fs::path> queued, dropped;
    for (int i = 0; i < kImages; ++i) {
      // Each few images a new request, as after the user pressed Scan again.
      if (i % 7 == 0) {
        ASSERT_TRUE(d.settle());
        d.startRequest();
      }
      Scan scan(5 + i % 4, 3 + i % 5, (i % 3 == 0) ? 24 : 8, std::uint32_t(i));
      const bool jpeg = i % 2 == 1;
      fs::path path = d.saveFolder / ("img_" + std::to_string(i) + (jpeg ? ".jpg" : ".tif"));
      (d.transfer(scan, path) == CM_OK ? queued : dropped).push_back(path);
    }
    ASSERT_TRUE(d.settle());
    EXPECT_EQ(d.core.GetFinishedImgCount(), d.core.GetTotalImgCount());
    EXPECT_EQ(d.core.GetTotalImgCount(), queued.size());
    // Only the working files kept for pictures not placed (every JPEG without the passes).
    std::vector<std::string> left = d.temporaries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, d.refusedTemporaries()) << left.size() << " temporary files left";
    for (const fs::path& p : dropped) EXPECT_FALSE(fs::exists(p)) << p;
    int jpegs = 0;
    for (const fs::path& p : queued) {
      const bool jpeg = p.extension() == ".jpg";
      jpegs += jpeg;
      // Without the passes a JPEG image ends with the clear error and claims no file.
      EXPECT_EQ(fs::exists(p), !jpeg || withPasses) << p;
      if (jpeg && kind == Passes::StandIn) {
        EXPECT_EQ(passes.finished[p.string()], 1) << p;
      }
    }
    if (kind == Passes::Real) {
      EXPECT_TRUE(dropped.empty());
      EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
    } else if (kind == Passes::StandIn) {
      EXPECT_TRUE(dropped.empty());
      int conversions = 0;
      for (const auto& [input, count] : passes.converted) conversions += count;
      EXPECT_EQ(conversions, jpegs) << "one conversion for each JPEG image";
      EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
    } else {
      EXPECT_EQ(d.core.GetErrorMessage(), SM_ERR_UNSUPPORTED);
    }
  }
}

TEST(SaveModuleCore, CancellingAnImageInTheMiddleDropsItAndFreesItsSlot) {
  Driver d("cancel");
  Scan scan(40, 60, 24);
  struct Case {
    const char* name;
    std::uint32_t writerFormat;
  } cases[] = {{"c.tif", SM_FORMAT_TIFF}, {"c.jpg", SM_FORMAT_TIFF}, {"strips.tif", SM_FORMAT_LARGE_TIFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.stopAfterLines = 26;
    o.cancel = true;
    o.writerFormat = c.writerFormat;
    fs::path path = d.saveFolder / c.name;
    EXPECT_EQ(d.transfer(scan, path, o), SM_ERR_ABORTED);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(d.core.GetTotalImgCount(), 0u);
    EXPECT_EQ(d.core.GetTmpFileName(0), nullptr);
    EXPECT_EQ(d.core.GetOutFileName(0), nullptr);
    EXPECT_TRUE(d.temporaries().empty());
    EXPECT_EQ(d.core.GetErrorMessage(), CM_OK);
  }
  // The next image takes the freed slot.
  ASSERT_EQ(d.transfer(scan, d.saveFolder / "next.tif"), CM_OK);
  ASSERT_TRUE(d.settle());
}

}  // namespace
