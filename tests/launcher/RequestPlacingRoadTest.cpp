// A feeder request whose second page's name another program takes between the page's flush and
// its placing: that page goes whole to the next free number and the pages after it follow, the
// other file stays as it was, one line on the error output says where the page went, no box is
// shown, and the request ends well, every page saved; as a TIFF and as a JPEG. And a page whose
// name the save folder refuses for good: kept whole where its bytes are, named, status 1.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "IdentifiedPicture.h"
#include "TakenName.h"
#include "ProgramRoadSupport.h"
#include "RefusedNames.h"
#include "RequestRoadSupport.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/StringFormat.h"
#include "imageio/AtomicFile.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

TEST_F(RequestSourceRoad, AFeederPageWhoseNameIsTakenGoesToTheNextNumberSaidInOneLine) {
  constexpr int kSheets = 3;
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAloneWithPages("Vantrel TS-500 Virtual", kSheets));
  for (const long long format : {1LL, 0LL}) {
    SCOPED_TRACE(format == 0 ? "JPEG" : "TIFF");
    const std::string extension = format == 0 ? "jpg" : "tif";
    const fs::path folder = testenv::freshFolder("request-placing-" + extension);
    // Another program takes the second page's name once the page is flushed.
    const std::string partsHere = folder.string() + "/.";
    std::atomic<int> flushed{0};
    imageio::setSyncWatcher([&](const char* step, const std::string& path) {
      if (std::string(step) != "file" || path.rfind(partsHere, 0) != 0 || ++flushed != 2) return;
      std::ofstream(targetOfPart(path)) << kOtherProgramsFile;
    });
    struct Unwatch {
      ~Unwatch() { imageio::setSyncWatcher({}); }
    } unwatch;
    collectEveryMessage(texts);
    const auto [ended, said] = runRequestToItsEnd(uiLessRequestSavingAs(format, 1, folder));
    imageio::setSyncWatcher({});
    ASSERT_TRUE(ended) << "saved, ended";
    EXPECT_EQ(texts, std::vector<std::string>{}) << "no box on the way";
    const std::vector<fs::path> files = sortedFiles(folder);
    ASSERT_EQ(files.size(), std::size_t(kSheets) + 1) << "every page, and the other file";
    const std::string stem = files[0].filename().string().substr(0, files[0].filename().string().size() - 8);
    std::vector<std::string> names;
    for (const fs::path& f : files) names.push_back(f.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{stem + "0001." + extension, stem + "0002." + extension,
                                               stem + "0003." + extension, stem + "0004." + extension}));
    EXPECT_EQ(testenv::readFile(files[1]), kOtherProgramsFile) << "the other file is untouched";
    for (const std::size_t i : {0u, 2u, 3u}) EXPECT_TRUE(independentlyWhole(files[i])) << files[i] << " is not whole";
    const std::string line = "trivolan: " + fnd::formatString(fnd::Bundle::main().localizedString(
                                                                  "PVTO_NOTICE_RENAMED", "", "PictavoTrivo"),
                                                              {names[1], names[2]}) + "\n";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line), said.rfind(line)) << "said once: " << said;
    EXPECT_EQ(delegate->exitStatus(), 0) << "every page was saved";
    endCase();
  }
}

// The folder refuses the picture's name for good (no room left for a new name): the picture,
// written whole, is kept beside under a visible name, or where that is refused too under its
// working name; one line says which picture, why and where its bytes are; status 1.
TEST_F(RequestSourceRoad, APictureWhoseNameTheFolderRefusesIsKeptWholeAndNamedWithStatusOne) {
  const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAloneWithPages("Vantrel TS-500 Virtual", 1));
  for (const long long format : {1LL, 0LL}) {
    for (const bool asideToo : {false, true}) {
      const std::string extension = format == 0 ? "jpg" : "tif";
      SCOPED_TRACE(extension + (asideToo ? ", a visible name refused too" : ", its own name refused"));
      const fs::path folder = testenv::freshFolder("request-refused-" + extension + (asideToo ? "-aside" : ""));
      std::optional<testenv::RefusedNames> refusing;
      refusing.emplace(testenv::RefusedNames::Call::Rename, ENOSPC, -1, asideToo, folder);
      collectEveryMessage(texts);
      const auto [ended, said] = runRequestToItsEnd(uiLessRequestSavingAs(format, 1, folder));
      const int refusals = refusing->refused();
      refusing.reset();
      ASSERT_TRUE(ended);
      EXPECT_GE(refusals, 2) << "tried once more";
      const std::vector<fs::path> files = sortedFiles(folder);
      ASSERT_EQ(files.size(), 1u) << "the picture, kept";
      const std::string kept = files[0].filename().string();
      EXPECT_EQ(kept[0] == '.', asideToo) << kept;
      EXPECT_TRUE(independentlyWhole(files[0])) << files[0] << " is not whole";
      // The name it was to take: "sheet_YYYYMMDD_0001.ext", found in the kept one's.
      const std::size_t at = kept.find("sheet_");
      ASSERT_NE(at, std::string::npos) << kept;
      const std::string wanted = kept.substr(at, std::string("sheet_YYYYMMDD_0001").size()) + "." + extension;
      // Kept under its hidden name only, it is copied into sight in the temporary folder and said
      // there, with its folder.
      const std::vector<fs::path> copies = picturesKeptAside();
      ASSERT_EQ(copies.size(), asideToo ? 1u : 0u);
      const fs::path copy = asideToo ? copies[0] : fs::path();
      EXPECT_EQ(copy.filename().string(),
                asideToo ? wanted.substr(0, wanted.size() - extension.size() - 1) + ".not-saved." + extension : "");
      if (asideToo) {
        EXPECT_TRUE(independentlyWhole(copy)) << copy << " is not whole";
      }
      const std::string line =
          "trivolan: " +
          (asideToo ? fnd::formatString(fnd::Bundle::main().localizedString("PVTO_NOTICE_KEPT_REFUSED_ELSEWHERE", "",
                                                                             "PictavoTrivo"),
                                        {wanted, folder.string(), std::strerror(ENOSPC), copy.string()})
                    : fnd::formatString(fnd::Bundle::main().localizedString("PVTO_NOTICE_KEPT_REFUSED", "", "PictavoTrivo"),
                                        {wanted, std::strerror(ENOSPC), files[0].string()})) +
          "\n";
      std::error_code removed;
      if (asideToo) fs::remove(copy, removed);
      EXPECT_NE(said.find(line), std::string::npos) << said;
      EXPECT_EQ(said.find(line), said.rfind(line)) << "said once: " << said;
      EXPECT_EQ(texts, std::vector<std::string>{}) << "no box saying it was not saved: the line says where it is";
      EXPECT_EQ(delegate->exitStatus(), 1) << "not saved as asked";
      endCase();
    }
  }
}

}  // namespace
}  // namespace launchertest
