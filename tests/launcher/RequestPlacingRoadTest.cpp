// A feeder request whose second page's name another program takes between the page's flush and
// its placing: that page goes whole to the next free number and the pages after it follow, the
// other file stays as it was, one line on the error output says where the page went, no box is
// shown, and the request ends well, every page saved; as a TIFF and as a JPEG.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IdentifiedPicture.h"
#include "TakenName.h"
#include "ProgramRoadSupport.h"
#include "RequestRoadSupport.h"
#include "TestFiles.h"
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/StringFormat.h"
#include "imageio/AtomicFile.h"
#include "kit/Application.h"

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
    fnd::Dictionary request = uiLessRequest(1, folder);
    fnd::Dictionary save = request.dictionary("SaveInfo");
    save.set("SaveFileFormat", format);
    request.set("SaveInfo", save);
    testing::internal::CaptureStderr();
    launchWithRequest(request);
    kit::Application& app = kit::Application::shared();
    const bool ended = runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400);
    const std::string said = testing::internal::GetCapturedStderr();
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

}  // namespace
}  // namespace launchertest
