#pragma once

// The basic mode's road tests share this: the posts they watch and the fixture that opens the
// program on the basic tab, previews and scans.
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <typeinfo>
#include <optional>
#include <utility>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "ProgramRoadSupport.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/UIRoot.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"
#include "foundation/Timer.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "launcher/ShowMessageDialog.h"
#include "foundation/Bundle.h"
#include "launcher/DirectTWAINPort.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/Scene.h"
#include "scanmodule/ScanController.h"
#include "ui/controls/CTRLS_DestinationPopup.h"
#include "ui/controls/CTRLS_ImageSourcePopup.h"
#include "ui/controls/CTRLS_STDPreviewButton.h"
#include "ui/controls/CTRLS_STDScanButton.h"
#include "ui/controls/CTRLS_Preview.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/PreviewView.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_OutputSizePopup.h"
#include "ui/controls/CTRLS_PushButton.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/MainWindow.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/CropInfo.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/modes/advanced/ExtendMode.h"
#include "ui/modes/basic/StandardMode.h"
#include "ui/settings/InfoDialog.h"
#include "ui/windows/CloseSelectWindow.h"
#include "ui/windows/MessageBoxWindow.h"

namespace launchertest {

namespace fs = std::filesystem;

// Every post of these names, whoever sends it.
struct RoadPosts {
  explicit RoadPosts(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      tokens.push_back(fnd::NotificationCenter::defaultCenter().observe(name, nullptr, [this](const fnd::Notification& n) {
        posts.push_back({n.name, n.sender, n.info() ? *n.info() : fnd::Dictionary(), n.userInfo});
      }));
  }
  struct Post {
    std::string name;
    const void* sender;
    fnd::Dictionary info;  // as posted
    fnd::SharedDictionary shared;  // as the receivers left it
  };
  std::vector<const Post*> of(const std::string& name, const void* sender) const {
    std::vector<const Post*> out;
    for (const Post& p : posts)
      if (p.name == name && p.sender == sender) out.push_back(&p);
    return out;
  }
  std::vector<Post> posts;
  std::vector<fnd::NotificationCenter::Token> tokens;
};

class BasicModeRoad : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
  }

  Quirel_StandardMode* mode() const { return controller() ? controller()->getStandardMode() : nullptr; }
  bool controlsEnabled() const {
    return window() && window()->isEnabled() && mode()->getWindowMaskView() == nullptr &&
           mode()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           mode()->getScanButton()->getColorPushBT()->isEnabled();
  }
  // Up to the main window shown with the basic tab.
  // Closes the program: what it kept in "InitSetting.xml".
  fnd::Dictionary closeAndReadLastSettings() {
    closeProgram();
    EXPECT_TRUE(kit::Application::shared().isTerminated());
    const fnd::PropertyList::Result written = fnd::PropertyList::readFile(settings + "InitSetting.xml");
    EXPECT_TRUE(written.ok());
    return written.ok() ? written.value->toDictionary() : fnd::Dictionary();
  }
  void openToTheBasicTab() {
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    ASSERT_EQ(controller()->getMode(), 0);
    ASSERT_NE(mode(), nullptr);
  }
  // Preview clicked, up to the preview shown with the controls enabled again.
  void preview(const RoadPosts& posts) {
    kit::View* content = window()->contentView();
    const std::size_t views = content->subviews().size();
    mode()->getPreviewButton()->PreviewBTAction();
    EXPECT_FALSE(window()->isEnabled());
    EXPECT_EQ(content->subviews().size(), views + 1) << "one overlay";
    ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getFocusCrop(); }, 1200))
        << "the preview was shown with the controls enabled again";
    EXPECT_EQ(content->subviews().size(), views);
    ASSERT_EQ(posts.of("Preview_Scan", root()).size(), 1u);
    EXPECT_EQ(posts.of("Preview_Scan", root())[0]->info.array("CropItem")[0].toDictionary().intValue("Resolution"), 300);
  }
  // Scan clicked, up to the data source told the end of the saving and the controls back.
  // The after-scan question is answered with its first choice as soon as it is up: the
  // fixture's watchdog, due at the same pass after a busy main thread, would otherwise take it
  // for a forgotten box now and then.
  void scan(std::size_t files = 1) {
    kit::Application& app = kit::Application::shared();
    app.onNextModalWindow([this, &app](kit::Window& box) {
      boxes.push_back(typeid(box).name());
      app.stopModalWithCode(1);
    });
    mode()->getScanButton()->ScanBTAction();
    ASSERT_TRUE(runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() &&
                                      filesIn(saveFolder()) >= files && app.pendingModalResponders() == 0; },
                         2400));
  }
  static std::size_t filesIn(const fs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
    return n;
  }
  // The text of every message box, the launcher's and the user interface's, in order.
  void collectMessages(std::vector<std::string>& texts) {
    beforeAnswer = [&texts](kit::Window& box) {
      if (auto* message = dynamic_cast<Quirel_MessageBoxWindow*>(&box)) texts.push_back(message->textField()->stringValue());
      if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) texts.push_back(message->textView()->stringValue());
    };
  }
  // After a message was answered: the main loop runs on a while (ten passes of the closing
  // timer, every call queued meanwhile served) and the program has not ended. The next scan
  // keeps it running longer still, so the tests check again after it.
  static bool stillRunningAfterTheMessage() {
    runUntil([] { return kit::Application::shared().isTerminated(); }, 10);
    return !kit::Application::shared().isTerminated();
  }
  // The save folder of the preferences: a fresh one.
  void freshSaveFolder(const std::string& name) {
    controller()->getPreferenceInfo()->setSavePath(testenv::freshFolder(name).string());
  }
};

}  // namespace launchertest
