// When the notices told over the main window come: once the window is up, and never while a
// preview or a scan runs in the tab shown, whichever it is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestFiles.h"
#include "UserInterfaceModuleSupport.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "ui/model/PreferenceInfo.h"

namespace uim_test {
namespace {

void turn() {
  for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
}

// The loop turned until something is shown, a few seconds at most (the notices look again at
// their own pace while they wait).
void turnUntilShown(const SettingsMessages& messages) {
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
    SettingsMessages messages;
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
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].first, Quirel_UserInterfaceModule::kTemporaryFolderNotUsedMessage);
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
    SettingsMessages messages;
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
