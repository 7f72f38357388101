// The real program in processes of its own, as a user's machine runs it: killed (SIGKILL) at fixed
// moments of its start, preview, scan, saving and close, after which the next start finds whole
// settings files, whole pictures, no temporary file or folder, and scans again; and two programs
// scanning at the same time, each with its own settings and pictures. Each program is this test
// binary run again with only the helper below, which drives the program's window as a user would
// (the main window, Preview, Scan, the close button) and writes down each moment it reaches.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "foundation/PropertyList.h"
#include "foundation/RunTempFolder.h"
#include "foundation/Timer.h"
#include "kit/Application.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/modes/basic/StandardMode.h"

extern char** environ;

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// What the helper is given: where to write its moments, and the folders of its program.
constexpr const char* kReport = "TRIVOLAN_PROCESS_REPORT";
constexpr const char* kConfig = "TRIVOLAN_PROCESS_CONFIG";
constexpr const char* kPictures = "TRIVOLAN_PROCESS_PICTURES";
constexpr const char* kTemp = "TRIVOLAN_PROCESS_TMPDIR";
constexpr const char* kDevices = "TRIVOLAN_PROCESS_DEVICES";

// The moments, in the order a run reaches them.
const std::vector<std::string> kMoments = {"start", "preview", "scan", "saving", "scanned", "close", "closed"};

std::size_t filesIn(const fs::path& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

// The helper: one run of the program, from its start to its close.
class ProgramProcess : public ProgramRoadTest {
 protected:
  void SetUp() override {
    if (!std::getenv(kReport)) GTEST_SKIP() << "runs only as a program of the process tests";
    for (const auto& [from, to] : {std::pair{kConfig, "XDG_CONFIG_HOME"}, std::pair{kPictures, "TRIVOLAN_PICTURES_DIR"},
                                   std::pair{kTemp, "TMPDIR"}, std::pair{kDevices, "TRIVOLAN_DEVICE_FILE"}})
      ::setenv(to, std::getenv(from), 1);
    ProgramRoadTest::SetUp();
    closeAtTearDown = false;
  }
  void TearDown() override {
    if (std::getenv(kReport)) ProgramRoadTest::TearDown();
  }
  void say(const std::string& moment) {
    std::ofstream(std::getenv(kReport), std::ios::app) << moment << std::endl;
  }
  Quirel_StandardMode* mode() const { return controller() ? controller()->getStandardMode() : nullptr; }
  bool controlsEnabled() const {
    return window() && window()->isEnabled() && mode()->getWindowMaskView() == nullptr &&
           mode()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           mode()->getScanButton()->getColorPushBT()->isEnabled();
  }
};

TEST_F(ProgramProcess, RunsOnceAsAUserWould) {
  // As the program's own main does at its start.
  fnd::RunTempFolder::sweepAbandoned();
  launchProgram();
  ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible() && mode(); }, 1200));
  say("start");

  mode()->getPreviewButton()->PreviewBTAction();
  say("preview");
  ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getFocusCrop(); }, 2400)) << "the preview came";

  // The transfer and the saving turn the main loop in waits of their own: a timer of every mode
  // sees them.
  bool transferring = false, saving = false;
  std::shared_ptr<fnd::Timer> watch = fnd::Timer::scheduled(
      0.01, true,
      [&](fnd::Timer&) {
        if (!transferring && delegate->isTransferring()) {
          transferring = true;
          say("scan");
        }
        SaveModuleCore& save = delegate->saveModule();
        if (transferring && !saving && save.GetTotalImgCount() > save.GetFinishedImgCount()) {
          saving = true;
          say("saving");
        }
      },
      fnd::kCommonModes);
  const fs::path pictures = std::getenv(kPictures);
  const std::size_t before = filesIn(pictures);
  kit::Application& app = kit::Application::shared();
  app.onNextModalWindow([&app](kit::Window&) { app.stopModalWithCode(1); });
  mode()->getScanButton()->ScanBTAction();
  const bool scanned = runUntil([&] {
    return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() && filesIn(pictures) > before &&
           app.pendingModalResponders() == 0;
  }, 4800);
  watch->invalidate();
  ASSERT_TRUE(scanned) << "the scan saved its file";
  if (!transferring) say("scan");
  if (!saving) say("saving");
  say("scanned");

  say("close");
  closeProgram();
  ASSERT_TRUE(app.isTerminated());
  // As the program's own main does at its end.
  fnd::RunTempFolder::remove();
  say("closed");
}

// One program's folders, under the test's own.
struct ProgramFolders {
  explicit ProgramFolders(const std::string& name)
      : root(testenv::freshFolder(name)), config(root / "config"), pictures(root / "pictures") {
    fs::create_directories(config);
    fs::create_directories(pictures);
  }
  fs::path root, config, pictures;
};

// A device file naming the virtual scanner, slowed down so that each moment lasts a while.
std::string slowScannerFile() {
  const fs::path path = testenv::freshFolder("process-devices") / "Devices.plist";
  const fnd::Dictionary device{{"Name", kVirtualRoadScanner},
                               {"Identifier", "PROCESS-SLOW"},
                               {"Transport", "USB"},
                               {"LocationID", 1},
                               {"Model", fnd::Dictionary{{"ModelWord", "TS800"}, {"ModelYear", 2014}}},
                               {"Behaviour", fnd::Dictionary{{"LineDelay", 0.002}}}};
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", fnd::Array{device}}}), path.string()));
  return path.string();
}

class Program {
 public:
  // Starts the helper on `folders`, with `temp` as its temporary folder.
  Program(const ProgramFolders& folders, const fs::path& temp, const std::string& devices)
      : report_(folders.root / ("moments-" + std::to_string(++runs_))) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TMPDIR=", 0) != 0) env.push_back(entry);
    }
    // The helper's own test folders stay apart from the program's temporary folder.
    const fs::path own = folders.root / "test-files";
    fs::create_directories(own);
    env.push_back("TMPDIR=" + own.string());
    env.push_back(std::string(kReport) + "=" + report_.string());
    env.push_back(std::string(kConfig) + "=" + folders.config.string());
    env.push_back(std::string(kPictures) + "=" + folders.pictures.string());
    env.push_back(std::string(kTemp) + "=" + temp.string());
    env.push_back(std::string(kDevices) + "=" + devices);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ProgramProcess.RunsOnceAsAUserWould";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    // Its output goes to a log beside its moments.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = report_.string() + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }

  // Waits (bounded) until the program reached `moment` or a later one: that moment, or empty
  // when it ended first.
  std::string waitForMoment(const std::string& moment) {
    const auto wanted = std::find(kMoments.begin(), kMoments.end(), moment);
    for (int round = 0; round < 12000; ++round) {
      std::ifstream in(report_);
      for (std::string line; std::getline(in, line);)
        if (std::find(wanted, kMoments.end(), line) != kMoments.end()) return line;
      if (ended()) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    wait();
  }
  // Waits (bounded) for its end: its exit status, or -1 when it was killed or did not end.
  int wait() {
    for (int round = 0; round < 24000 && !ended(); ++round) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended()) kill();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  bool ended() {
    if (status_ >= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
  }
  static inline int runs_ = 0;
  fs::path report_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// What a run leaves behind that is no longer anyone's: temporary folders of the program and the
// temporary files of the scan module, the data source and the save pipeline.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const char* prefix : {fnd::RunTempFolder::kPrefix, "trivolan-new-", "PVTO_tmp", "velmor-"})
      if (name.rfind(prefix, 0) == 0) found.push_back(it->path().string());
  }
  return found;
}

class ProgramProcesses : public ::testing::Test {};

// SIGKILL at each moment; then a normal start on the same folders: every settings file parses,
// every picture decodes whole, nothing temporary is left, and the next scan works. A fixed table
// of moments, one run each, keeps the suite's time modest.
TEST_F(ProgramProcesses, AKillAtAnyMomentLosesNothingTheNextStartNeeds) {
  const std::string devices = slowScannerFile();
  for (const std::string moment : {"start", "preview", "scan", "saving", "close"}) {
    SCOPED_TRACE(moment);
    const ProgramFolders folders(std::string("killed-at-") + moment);
    const fs::path temp = folders.root / "tmp";
    fs::create_directories(temp);
    {
      Program killed(folders, temp, devices);
      ASSERT_TRUE(killed.started());
      const std::string reached = killed.waitForMoment(moment);
      ASSERT_FALSE(reached.empty()) << "the program ended before the moment";
      killed.kill();
      // Where the kill landed (a moment that passes too quickly to be seen lands at the next).
      RecordProperty("killed-at-" + moment, reached);
    }
    if (moment == "close") {
      // The finished scan saved the settings: the kill during the close loses none of them.
      for (const char* name : {"InitSetting.xml", "Preference.xml"}) {
        const fnd::PropertyList::Result read = fnd::PropertyList::readFile((folders.config / "trivolan" / name).string());
        EXPECT_TRUE(read.ok() && read.value->isDictionary()) << name << ": " << read.error;
      }
    }
    const std::size_t before = filesIn(folders.pictures);
    Program next(folders, temp, devices);
    ASSERT_TRUE(next.started());
    EXPECT_EQ(next.wait(), 0) << "the next start previews, scans and closes";
    EXPECT_EQ(filesIn(folders.pictures), before + 1);

    for (const auto& e : fs::directory_iterator(folders.pictures)) {
      const SavedImage saved = readSavedImage(e.path());
      EXPECT_TRUE(saved.ok && saved.width > 0 && saved.height > 0) << e.path() << " does not decode whole";
    }
    const fs::path settings = folders.config / "trivolan";
    std::size_t settingsFiles = 0;
    for (const auto& e : fs::directory_iterator(settings)) {
      if (!e.is_regular_file()) continue;
      ++settingsFiles;
      const fnd::PropertyList::Result read = fnd::PropertyList::readFile(e.path().string());
      EXPECT_TRUE(read.ok()) << e.path() << ": " << read.error;
    }
    EXPECT_GE(settingsFiles, 2u) << "the settings and the preferences";
    EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
    EXPECT_EQ(leftovers(settings), std::vector<std::string>{});
  }
}

// Two programs scanning at the same time, each with its own settings and pictures, one temporary
// folder: both sets of files are right, and neither leaves anything temporary behind.
TEST_F(ProgramProcesses, TwoProgramsScanningAtOnceBothSaveTheirFiles) {
  const std::string devices = slowScannerFile();
  const fs::path temp = testenv::freshFolder("two-programs-tmp");
  const ProgramFolders first("first-program"), second("second-program");
  Program a(first, temp, devices), b(second, temp, devices);
  ASSERT_TRUE(a.started());
  ASSERT_TRUE(b.started());
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  for (const ProgramFolders* f : {&first, &second}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(f->pictures)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << f->pictures;
    const SavedImage saved = readSavedImage(files[0]);
    ASSERT_TRUE(saved.ok) << files[0];
    EXPECT_GT(saved.width, 0u);
    EXPECT_GT(saved.height, 0u);
    EXPECT_EQ(leftovers(f->config), std::vector<std::string>{});
  }
  // Both scanned the same documents the same way.
  EXPECT_EQ(readSavedImage(*fs::directory_iterator(first.pictures)).pixels,
            readSavedImage(*fs::directory_iterator(second.pictures)).pixels);
  EXPECT_EQ(leftovers(temp), std::vector<std::string>{});
}

}  // namespace
}  // namespace launchertest
