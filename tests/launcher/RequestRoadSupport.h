#pragma once

// The fixture of the requests' road tests: the program started as "trivolan --request FILE".

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "kit/Application.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "launcher/ShowMessageDialog.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/modes/uiless/UILessScanMode.h"

namespace launchertest {

class RequestRoad : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
    // Nothing here has a main window to close at the end.
    closeAtTearDown = false;
  }
  void TearDown() override {
    kit::Application& app = kit::Application::shared();
    while (app.pendingModalResponders() > 0) {
      kit::Window spare(fnd::Rect(0, 0, 10, 10), kit::kTitledWindowMask);
      app.runModalForWindow(spare);
    }
    ProgramRoadTest::TearDown();
  }
  // The program, started as "trivolan --request FILE" with the shipped example file or `request`.
  void launchWithRequest(const fnd::Dictionary& request) {
    delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, std::string());
    delegate->setRequest(request);
    kit::Application::shared().setDelegate(delegate.get());
    launch();
  }
  static std::size_t filesIn(const std::filesystem::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) ++n;
    return n;
  }
  // The shipped example request (a scan of film frames), or an empty one after a failure.
  static fnd::Dictionary shippedRequest() {
    const fnd::PropertyList::Result read =
        fnd::PropertyList::readFile(fnd::Paths::resourceDir() + "/requests/film-scan.plist");
    EXPECT_TRUE(read.ok()) << read.error;
    return read.ok() ? read.value->toDictionary() : fnd::Dictionary();
  }
  // The frame-select dialog's Scan, once it offers the frames found (`beforeScan` called then);
  // false when it never does.
  bool scanTheOfferedFrames(const std::function<void()>& beforeScan = {}) {
    Quirel_UILessScanMode* mode = nullptr;
    const bool offered = runUntil([&] {
      mode = controller() ? controller()->getUILessMode() : nullptr;
      return mode && !mode->getThumbnailList().empty() && !mode->isDisabled();
    }, 1200);
    if (offered && beforeScan) beforeScan();
    if (offered) mode->clickNextBtn();
    return offered;
  }
  // The text of every launcher message box, in order, as it comes up.
  void collectMessages(std::vector<std::string>& texts) {
    beforeAnswer = [&texts](kit::Window& box) {
      if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) texts.push_back(message->textView()->stringValue());
    };
  }
};

}  // namespace launchertest
