// When the notices told over the main window come: once the window is up, and never while a
// preview or a scan runs in the tab shown, whichever it is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestFiles.h"
#include "UserInterfaceModuleSupport.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/windows/MessagePort.h"

namespace uim_test {
namespace {

// Records the numbered messages shown.
class ShownMessages : public Quirel_MessagePort {
 public:
  ShownMessages() : previous_(Quirel_MessagePort::install(this)) {}
  ~ShownMessages() override { Quirel_MessagePort::install(previous_); }
  std::vector<int> shown;

  std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t m, std::int32_t, std::int32_t, std::int32_t) override {
    shown.push_back(m);
    return 1;
  }
  std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t m, std::int32_t, std::int32_t, std::int32_t) override {
    shown.push_back(m);
    return 1;
  }
  std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t m, std::int32_t, std::int32_t, std::int32_t) override {
    shown.push_back(m);
    return 1;
  }

 private:
  Quirel_MessagePort* previous_;
};

void turn() {
  for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
}

// The loop turned until something is shown, a few seconds at most (the notices look again at
// their own pace while they wait).
void turnUntilShown(const ShownMessages& messages) {
  for (int i = 0; i < 300 && messages.shown.empty(); ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
}

// The data source takes the shown tab's controls away for a preview or a scan, and gives them
// back at its end: in the basic, the advanced and the multi-scan tab alike the controller says a
// run goes on meanwhile, and the message that the preferences' temporary folder is not used (a
// folder others may rename in) waits for its end, then comes once.
TEST(UserInterfaceModuleNotices, EveryTabSaysARunGoesOnAndTheTemporaryFolderMessageWaitsForIt) {
  const struct {
    int mode;
    const char* name;
  } tabs[] = {{0, "basic"}, {1, "advanced"}, {2, "multi-scan"}};
  for (const auto& tab : tabs) {
    SCOPED_TRACE(tab.name);
    fnd::RunTempFolder::remove();
    DataSourceStandIn ds;
    ShownMessages messages;
    const std::string folder = freshSettingsFolder(std::string("uim-notices-") + tab.name);
    const std::string shared = (fs::path(folder).parent_path().parent_path() / "shared").string();
    fs::create_directories(shared);
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    Quirel_PreferenceInfo preferences;
    preferences.setTempPath(shared);
    ASSERT_TRUE(preferences.writeToFolder(folder));
    storeStartMode(folder, tab.mode);
    {
      Controller c(multiScanModelInitSetting(folder));
      ASSERT_EQ(c->getMode(), tab.mode);
      EXPECT_FALSE(c->previewOrScanRuns());
      c->showMainWindowMainThreadMode();
      c->setDisableMainWindowControlMainThreadMode();
      EXPECT_TRUE(c->previewOrScanRuns());
      turn();
      EXPECT_TRUE(messages.shown.empty()) << "shown while the run goes on";
      EXPECT_EQ(c->mainWindowNotices().pending(), 1u);
      c->setEnableMainWindowControlMainThreadMode();
      EXPECT_FALSE(c->previewOrScanRuns());
      turnUntilShown(messages);
      turn();
      EXPECT_EQ(messages.shown, std::vector<int>{Quirel_UserInterfaceModule::kTemporaryFolderNotUsedMessage});
      c->closeMainWindowMainThreadMode();
    }
    EXPECT_EQ(messages.shown.size(), 1u) << "told once";
  }
  fnd::RunTempFolder::remove();
}

// Told before the window is shown, a notice waits for it; a window closed before the notice came
// says it at its close.
TEST(UserInterfaceModuleNotices, ANoticeWaitsForTheWindowAndIsSaidAtTheCloseAtTheLatest) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "closed before");
    fnd::RunTempFolder::remove();
    DataSourceStandIn ds;
    ShownMessages messages;
    const std::string folder = freshSettingsFolder(std::string("uim-notices-wait-") + (shown ? "shown" : "closed"));
    fs::create_directories(folder);
    testenv::writeFile(folder + "InitSetting.xml", "not a property list");
    Controller c(modelInitSetting(folder));
    turn();
    EXPECT_TRUE(messages.shown.empty()) << "shown before the window";
    if (shown) {
      c->showMainWindowMainThreadMode();
      turn();
      EXPECT_EQ(messages.shown.size(), 1u);
    }
    c->closeMainWindowMainThreadMode();
    EXPECT_EQ(messages.shown.size(), 1u);
  }
  fnd::RunTempFolder::remove();
}

}  // namespace
}  // namespace uim_test
