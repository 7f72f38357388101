#pragma once

#include <algorithm>

// A driver of the save module core as the transfer loop drives it, one image at a time, and the
// passes that copy each image to its final name: shared by the core's test files.

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include "SaveTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"
#include "imageio/ColorSpace.h"
#include "imageio/ImageSource.h"
#include "launcher/save/CMFileSystem.h"
#include "launcher/save/CMSTR_CLASS.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"

namespace savecoretest {

using savetest::Scan;
namespace fs = std::filesystem;


// How one image is transferred.
struct Options {
  std::uint32_t writerFormat = SM_FORMAT_TIFF;
  std::uint32_t outFormat = SM_FORMAT_TIFF;
  std::uint32_t extraRowBytes = 0;  // padding the scanner adds to each delivered row
  std::uint32_t stopAfterLines = 0xFFFFFFFFu;
  bool cancel = false;
  std::int32_t rotation = SM_ROTATE_0;
  bool handOver = false;  // blocks in a buffer of the caller's, through WriteImageBlock
};

// Drives the driver the way the transfer loop does, one image at a time.
class Driver {
 public:
  explicit Driver(const std::string& name)
      : saveFolder(testenv::freshFolder(name + "-save")), tempFolder(testenv::freshFolder(name + "-tmp")) {
    EXPECT_EQ(core.Initialize(), CM_OK);
    startRequest();
  }

  void startRequest() {
    std::unique_ptr<ICMSTR_CLASS> folder;
    std::string text = tempFolder.string();  // without the "/": the driver appends it
    CM_CreateStringWithNSString(&folder, &text, 1024);
    EXPECT_EQ(core.SetTempFolderPath(folder.get()), CM_OK);
  }

  // One image: answers EndXformImage's code (or the first failing step's).
  CMResult transfer(const Scan& scan, const fs::path& path, const Options& o = {}, std::uint32_t colorSetting = 0,
                    const std::string* profile = nullptr) {
    const std::string name = "scan", file = path.string(), folder = saveFolder.string();
    CMResult rc = core.SetSaveFileInfo(&name, &file, &folder, o.writerFormat, SM_COMPRESSION_HIGH, colorSetting, profile);
    if (rc != CM_OK) return rc;
    auto xform = savetest::makeXform(SM_FORMAT_RAW, o.outFormat);
    EXPECT_EQ(core.SetXformInfo(xform.get()), CM_OK);
    EXPECT_EQ(core.StartXformThread(), CM_OK);
    auto image = savetest::makeImage(scan, file);
    rc = core.StartXformImage(image.get());
    if (rc != CM_OK) return rc;
    // Blocks of at most 1 MiB as the scanner delivers them, rows padded as asked.
    const std::uint32_t bpr = scan.rowBytes() + o.extraRowBytes;
    const std::uint32_t rowsPerBlock = std::max<std::uint32_t>(1, std::min<std::uint32_t>(0x100000 / bpr, 13));
    std::vector<std::uint8_t> block(std::size_t(bpr) * rowsPerBlock, 0xEE);
    if (o.handOver && !ownBlock) ownBlock.reset(new std::uint8_t[kOwnBlockSize]);
    for (std::uint32_t y = 0; y < scan.height && y < o.stopAfterLines; y += rowsPerBlock) {
      std::uint32_t rows = std::min(rowsPerBlock, scan.height - y);
      std::uint8_t* into = o.handOver ? ownBlock.get() : block.data();
      for (std::uint32_t r = 0; r < rows; ++r) std::memcpy(into + std::size_t(r) * bpr, scan.row(y + r), scan.rowBytes());
      if (o.handOver) {
        rc = core.WriteImageBlock(y, rows, bpr, kOwnBlockSize, ownBlock);
        ownBuffers.insert(ownBlock.get());
        // What comes back is filled at once with the next block: scribbled over here.
        if (ownBlock) std::memset(ownBlock.get(), 0xEE, kOwnBlockSize);
      } else {
        rc = core.WriteImageLines(y, rows, bpr, block.size(), block.data());
      }
      if (rc != CM_OK) break;
    }
    if (o.cancel || rc != CM_OK) {
      core.CancelXformImage();
      return rc != CM_OK ? rc : SM_ERR_ABORTED;
    }
    auto option = savetest::makeOption(o.rotation);
    rc = core.EndXformImage(option.get());
    if (fs::path(file).extension() == ".jpg") {
      core.SetEndXformFlag(0);
      auto final = savetest::makeXform(SM_FORMAT_TIFF, SM_FORMAT_JPEG_EXIF);
      core.SetXformInfo(final.get());
      EXPECT_EQ(core.StartFinalXformThread(), CM_OK);
    }
    core.EndXform();
    return rc;
  }

  // Waits until every queued image is done and every worker has ended.
  bool settle() {
    for (int round = 0; round < 6000; ++round) {
      if (core.GetFinishedImgCount() == core.GetTotalImgCount() && core.GetRunningWorkerCount() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::vector<std::string> temporaries() const { return savetest::filesStartingWith(tempFolder, "PVTO_tmp"); }
  // The working files the driver kept for pictures its passes could not place (TakeRefusedImages),
  // by name, sorted: the temporaries a failed JPEG leaves, for its bytes to be kept.
  std::vector<std::string> refusedTemporaries() {
    std::vector<std::string> names;
    for (const SaveModuleCore::UnplacedImage& image : core.TakeRefusedImages())
      names.push_back(fs::path(image.bytesAt).filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path saveFolder;
  fs::path tempFolder;
  SaveModuleCore core;
  // The caller's block of the hand-over route and every buffer it has held.
  static constexpr std::uint64_t kOwnBlockSize = 0x100000;
  std::unique_ptr<std::uint8_t[]> ownBlock;
  std::set<const std::uint8_t*> ownBuffers;
};

// Stand-ins for the conversion and EXIF passes: they copy their input to their output and
// count the images they were run for.
struct CopyingPasses {
  std::mutex mutex;
  std::map<std::string, int> converted;  // by input path
  std::map<std::string, int> finished;   // by output path

  static CMResult copy(const ISM_IMAGE_INFO* image) {
    const std::string* in = image->GetInputPath();
    const std::string* out = image->GetOutputPath();
    std::error_code ec;
    fs::copy_file(*in, *out, fs::copy_options::overwrite_existing, ec);
    return ec ? SM_ERR_IMAGE : CM_OK;
  }

  void install(SaveModuleCore& core) {
    core.SetFilePasses(
        [this](ImageToImageXform&, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO*) {
          EXPECT_EQ(xform->GetFormatPair(), SM_FormatPair(SM_FORMAT_TIFF, SM_FORMAT_JPEG_EXIF));
          std::lock_guard lock(mutex);
          ++converted[*image->GetInputPath()];
          return copy(image);
        },
        [this](ImageToImageXform&, const ISM_XFORM_INFO* xform, const ISM_IMAGE_INFO* image, const ISM_OPTION_INFO* option) {
          EXPECT_EQ(xform->GetFormatPair(), SM_FormatPair(SM_FORMAT_JPEG, SM_FORMAT_JPEG_EXIF));
          EXPECT_EQ(*option->GetMakerName(), "Vantrel");
          EXPECT_EQ(*option->GetAppName(), "Trivolan");
          std::lock_guard lock(mutex);
          ++finished[*image->GetOutputPath()];
          return copy(image);
        });
  }
};

}  // namespace savecoretest
