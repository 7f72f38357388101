// The three settings files (the driver's last state and preferences, the program's own defaults)
// broken or linked to FIFOs, met by the whole program at its start: one message names every file,
// whichever of the launcher and the driver's window met it, and nothing set aside is ever lost.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "ui/base/SettingsNotices.h"
#include "ui/windows/ShowMessageDialog.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

class SettingsFilesRoad : public ProgramRoadTest {
 protected:
  // One run of the program: started, every box of the start written down, then closed.
  std::vector<std::string> startAndClose() {
    kit::Application& app = kit::Application::shared();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    log = std::make_shared<DataSourceLog>();
    std::vector<std::string> texts;
    beforeAnswer = [&texts](kit::Window& w) {
      if (auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w)) texts.push_back(box->textField()->stringValue());
      else texts.push_back(std::string("a box of another kind: ") + typeid(w).name());
    };
    launchProgram();
    EXPECT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    EXPECT_TRUE(runUntil([&] { return !texts.empty(); }, 100)) << "a message at the start";
    runUntil([] { return false; }, 10);  // time for a second box, were there one
    closeProgram();
    beforeAnswer = nullptr;
    return texts;
  }
};

TEST_F(SettingsFilesRoad, AllThreeSettingsFilesAreNamedInOneMessage) {
  struct Case {
    const char* what;
    bool fifoLinks;  // links to FIFOs (never written through) rather than files broken by hand
    int starts;
  };
  const Case cases[] = {{"all three broken, at three starts", false, 3}, {"all three links to FIFOs", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = fnd::Paths::configDir() + "/";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const std::vector<std::string> files = {folder + "InitSetting.xml", folder + "Preference.xml",
                                            fnd::UserDefaults::standard().path()};
    const fs::path elsewhere = testenv::freshFolder("settings-fifos");
    auto broken = [](const std::string& file, int start) {
      return "<plist>" + file + " edited by hand, mistake " + std::to_string(start);
    };
    for (int start = 1; start <= c.starts; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      for (const std::string& file : files) {
        if (c.fifoLinks) {
          const fs::path fifo = elsewhere / fs::path(file).filename();
          ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
          fs::create_symlink(fifo, file);
        } else {
          testenv::writeFile(file, broken(file, start));
        }
      }
      const std::vector<std::string> texts = startAndClose();
      ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
      for (const std::string& file : files) {
        EXPECT_NE(texts[0].find("\u201C" + file + "\u201D"), std::string::npos) << file << " in " << texts[0];
        if (!c.fifoLinks) {
          const std::string aside = fnd::FileManager::unreadablePath(file, start);
          const std::string line = "\u201C" + file + "\u201D, kept as \u201C" + fs::path(aside).filename().string() + "\u201D";
          EXPECT_NE(texts[0].find(line), std::string::npos) << line << " in " << texts[0];
          for (int earlier = 1; earlier <= start; ++earlier) {
            EXPECT_EQ(testenv::readFile(fnd::FileManager::unreadablePath(file, earlier)), broken(file, earlier));
          }
        } else {
          EXPECT_TRUE(fs::is_symlink(file)) << "left as it is";
        }
      }
    }
  }
}

}  // namespace
}  // namespace launchertest
