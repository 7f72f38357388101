// A save folder that refuses a JPEG's final file (the open of its partial file, a write, its flush;
// once, or for good; full, read-only, an input/output error) while the picture's complete bytes lie
// in the run's working folder: those bytes are never removed with that folder. Either the save
// gets past the refusal and the picture is on its name (status 0), or its bytes are kept under a
// visible name outside the working folder, pixel for pixel the picture a clean run saves, and said
// with the picture, the folder, the cause and where they are (status 1). A folder that refuses every
// name leaves the picture whole under its hidden name: a copy is kept in sight the same way.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "BasicModeRoadSupport.h"
#include "ErrorOutput.h"
#include "RequestRoadSupport.h"
#include "SavedPixels.h"
#include "TestEnvironment.h"
#include "TransferTestSupport.h"
#include "capture/Constants.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFileSteps.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using Kind = fnd::WorkingFileSteps::Kind;

struct SaveRefusal {
  const char* name;
  Kind kind;     // the step of the final file refused: its open, a write, its flush
  bool forGood;  // every later step of that kind in the save folder too
  // From the refusal on, the working folder makes no thumbnail either: the picture can only be
  // kept as its working file, and the message says what that lacks.
  bool noThumbnails = false;
  // Sheets of a feeder request; with more than one, only the second picture's file is refused.
  int sheets = 1;
};

// What an independent reader (ImageMagick's identify, which scripts/install-deps installs) finds
// in the EXIF block of `file`: "exif:TAG=VALUE" lines; "" with none.
std::string exifTagsOf(const fs::path& file) {
  std::string out;
  if (FILE* pipe = ::popen(("identify -format '%[EXIF:*]' '" + file.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

std::string tagOf(const std::string& tags, const std::string& name) {
  const std::string key = "exif:" + name + "=";
  const std::size_t at = tags.find(key);
  if (at == std::string::npos || (at > 0 && tags[at - 1] != '\n')) return {};
  return tags.substr(at + key.size(), tags.find('\n', at) - at - key.size());
}

// The thumbnail the EXIF block of `file` points at, as identify reads it: "WIDTHxHEIGHT", or why not.
std::string thumbnailOf(const fs::path& file, const std::string& tags) {
  const std::string offset = tagOf(tags, "thumbnail:JPEGInterchangeFormat");
  const std::string length = tagOf(tags, "thumbnail:JPEGInterchangeFormatLength");
  if (offset.empty() || length.empty()) return "no thumbnail in the EXIF block";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The block's offsets count from its TIFF header, after "Exif\0\0".
  const std::size_t header = bytes.find(std::string("Exif\0\0", 6));
  if (header == std::string::npos) return "no EXIF header";
  const std::size_t from = header + 6 + std::stoul(offset), size = std::stoul(length);
  if (from + size > bytes.size()) return "a thumbnail past the file's end";
  const fs::path thumbnail = file.parent_path() / (file.filename().string() + ".thumbnail.jpg");
  std::ofstream(thumbnail, std::ios::binary).write(bytes.data() + from, std::streamsize(size));
  std::string out;
  if (FILE* pipe = ::popen(("identify -format '%wx%h' '" + thumbnail.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  fs::remove(thumbnail);
  return out.empty() ? "a thumbnail that does not read" : out;
}

void PrintTo(const SaveRefusal& c, std::ostream* os) { *os << c.name; }

class SaveFolderRefusalKeepsBytes : public RequestSourceRoad, public testing::WithParamInterface<SaveRefusal> {
 protected:
  struct Run {
    int status = -1;
    std::string said;
    std::vector<fs::path> pictures;  // visible files in the save folder
    std::vector<fs::path> hidden;    // hidden ones (a partial file left, a whole one kept there)
    std::vector<fs::path> kept;      // visible files kept in the temporary folder (moved aside)
    std::vector<std::string> keptSaid;  // where the run kept them
    fs::path folder;
    bool refused = false;
  };

  // One JPEG request at 50 dpi; `fault` (none when 0) refuses the step of `c`.
  Run runOnce(const SaveRefusal& c, int fault) {
    Run run;
    run.folder = testenv::freshFolder("refused-save");
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable,
                                     roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", c.sheets)));
    std::mutex mutex;
    bool refusing = false;
    const std::string folder = run.folder.lexically_normal().string();
    fnd::WorkingFileSteps::setWatcher(
        [&](std::uint64_t, Kind kind, const std::string& path) {
          std::lock_guard lock(mutex);
          if (fault != 0 && c.noThumbnails && refusing && kind == Kind::Open &&
              path.find("PVTO_tmpTH") != std::string::npos)
            return EIO;
          if (fault == 0 || kind != c.kind || fs::path(path).parent_path().lexically_normal().string() != folder) return 0;
          // The final file's own steps: a probe of the folder is no picture's.
          if (fs::path(path).filename().string().find(".jpg") == std::string::npos) return 0;
          if (c.sheets > 1 && path.find("_0002") == std::string::npos) return 0;
          if (refusing && !c.forGood) return 0;
          refusing = true;
          run.refused = true;
          return fault;
        },
        folder);
    texts.clear();
    collectEveryMessage(texts);
    const EndAndSaid ran = runRequestToItsEnd(uiLessRequestSavingAs(0, 1, run.folder, 50));
    EXPECT_TRUE(ran.ended) << "the program ended";
    run.said = ran.said;
    fnd::WorkingFileSteps::setWatcher({});
    for (const std::string& text : texts) run.said += text + "\n";
    run.status = delegate->exitStatus();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(run.folder, ec))
      (e.path().filename().string().rfind('.', 0) != 0 ? run.pictures : run.hidden).push_back(e.path());
    std::sort(run.pictures.begin(), run.pictures.end());
    run.kept = picturesKeptAside();
    endRun();
    fnd::RunTempFolder::remove();
    // What this run kept is looked at where it is said to be; the next run finds none of it.
    for (const fs::path& kept : run.kept) {
      run.keptSaid.push_back(kept.string());
      fs::rename(kept, run.folder.parent_path() / ("kept-" + kept.filename().string()), ec);
    }
    for (fs::path& kept : run.kept) kept = run.folder.parent_path() / ("kept-" + kept.filename().string());
    return run;
  }
};

TEST_P(SaveFolderRefusalKeepsBytes, ThePictureIsSavedOrItsBytesKeptVisiblyAndNamed) {
  const SaveRefusal& c = GetParam();
  const Run clean = runOnce(c, 0);
  ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.said;
  ASSERT_EQ(clean.pictures.size(), std::size_t(c.sheets)) << clean.said;
  const std::string picture = clean.pictures[0].filename().string();
  const SavedPixels scanned = savedPixels(clean.pictures[0]);
  ASSERT_TRUE(scanned.ok) << scanned.why;
  const std::string cleanTags = exifTagsOf(clean.pictures[0]);
  ASSERT_NE(tagOf(cleanTags, "Model"), "") << "no EXIF block read in the saved picture (is identify installed?)\n"
                                           << cleanTags;
  const std::string cleanThumbnail = thumbnailOf(clean.pictures[0], cleanTags);
  for (const int fault : {ENOSPC, EROFS, EIO}) {
    SCOPED_TRACE(std::strerror(fault));
    const Run run = runOnce(c, fault);
    ASSERT_TRUE(run.refused) << "the step was never reached";
    if (!c.forGood) {
      // Refused once: the final pass is made again, and the picture is on its own name (never the
      // next number), the one a clean run saves; nothing kept aside, no loss said.
      EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitSaved) << run.said;
      ASSERT_EQ(run.pictures.size(), clean.pictures.size()) << run.said;
      for (std::size_t i = 0; i < run.pictures.size(); ++i) {
        EXPECT_EQ(run.pictures[i].filename(), clean.pictures[i].filename());
        EXPECT_EQ(pixelDifference(savedPixels(run.pictures[i]), savedPixels(clean.pictures[i])), "") << run.pictures[i];
      }
      EXPECT_TRUE(run.hidden.empty()) << run.hidden[0];
      EXPECT_TRUE(run.kept.empty()) << run.said;
      EXPECT_EQ(occurrences(run.said, "could not be saved"), 0u) << run.said;
      continue;
    }
    EXPECT_EQ(run.status, Zorvik_AppDelegate::kExitFailed) << "(-1: it did not end)\n" << run.said;
    EXPECT_TRUE(run.pictures.empty()) << run.said;
    // Kept, visible, outside the run's working folder, the picture the scan made.
    ASSERT_EQ(run.kept.size(), 1u) << "the picture's bytes were removed\n" << run.said;
    EXPECT_EQ(pixelDifference(savedPixels(run.kept[0]), scanned), "") << run.kept[0];
    // Said with the picture, its folder, the cause and where its bytes are.
    EXPECT_GE(occurrences(run.said, "“" + picture + "”"), 1u) << run.said;
    EXPECT_GE(occurrences(run.said, "“" + run.folder.string() + "”"), 1u) << run.said;
    EXPECT_GE(occurrences(run.said, std::strerror(fault)), 1u) << run.said;
    EXPECT_EQ(occurrences(run.said, "“" + run.keptSaid[0] + "”"), 1u) << run.said;
    const std::string tags = exifTagsOf(run.kept[0]);
    if (c.noThumbnails) {
      // Kept as its working file (its encoder's EXIF block, no thumbnail): the message says what
      // it lacks.
      EXPECT_EQ(thumbnailOf(run.kept[0], tags), "no thumbnail in the EXIF block");
      EXPECT_EQ(occurrences(run.said, "without the small preview"), 1u) << run.said;
      continue;
    }
    // Kept with what the saved picture carries: its EXIF block and its thumbnail.
    EXPECT_EQ(tagOf(tags, "Model"), tagOf(cleanTags, "Model")) << tags;
    EXPECT_EQ(tagOf(tags, "Make"), tagOf(cleanTags, "Make")) << tags;
    EXPECT_EQ(tagOf(tags, "XResolution"), tagOf(cleanTags, "XResolution")) << tags;
    EXPECT_EQ(thumbnailOf(run.kept[0], tags), cleanThumbnail);
    EXPECT_EQ(occurrences(run.said, "without the small preview"), 0u) << run.said;
  }
}

INSTANTIATE_TEST_SUITE_P(FinalFile, SaveFolderRefusalKeepsBytes,
                         testing::Values(SaveRefusal{"OpenOnce", Kind::Open, false},
                                         SaveRefusal{"OpenForGood", Kind::Open, true},
                                         SaveRefusal{"WriteOnce", Kind::Write, false},
                                         // The second of three sheets: the numbers stay those of a
                                         // clean run.
                                         SaveRefusal{"WriteOnceSecondOfThree", Kind::Write, false, false, 3},
                                         SaveRefusal{"WriteForGood", Kind::Write, true},
                                         SaveRefusal{"FlushOnce", Kind::Flush, false},
                                         SaveRefusal{"FlushForGood", Kind::Flush, true},
                                         // Its final pass fails into the kept place too.
                                         SaveRefusal{"WriteForGoodNoThumbnail", Kind::Write, true, true},
                                         // Every name refused, its hidden one's too: the picture,
                                         // whole under its hidden name, is copied into sight.
                                         SaveRefusal{"RenameForGood", Kind::Rename, true}),
                         [](const testing::TestParamInfo<SaveRefusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launchertest
