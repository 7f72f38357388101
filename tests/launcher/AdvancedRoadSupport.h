#pragma once
// The advanced tab on the real program: its controls answering, a preview with a frame, and a
// scan clicked with a TIFF asked for.

#include <filesystem>
#include <string>

#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "kit/Application.h"
#include "kit/Window.h"
#include "ui/controls/CTRLS_ADVPreviewButton.h"
#include "ui/controls/CTRLS_ADVScanButton.h"
#include "ui/controls/ColorButton.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/modes/advanced/ExtendMode.h"

namespace launchertest {

class AdvancedRoadTest : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
  }
  Quirel_ExtendMode* mode() const { return controller() ? controller()->getExtendMode() : nullptr; }
  bool controlsEnabled() const {
    return window() && window()->isEnabled() && mode()->getWindowMaskView() == nullptr &&
           mode()->getPreviewButton()->getColorPushBT()->isEnabled() &&
           mode()->getScanButton()->getColorPushBT()->isEnabled() && !mode()->getScanLoop();
  }
  // Opened in the advanced tab, a preview shown with a frame on it.
  void openAndPreview() {
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 1}, {"BeforeMode", 0}}),
                                             settings + "InitSetting.xml"));
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    ASSERT_EQ(controller()->getMode(), 1);
    ASSERT_TRUE(runUntil([&] { return controlsEnabled(); }, 1200));
    ASSERT_TRUE(mode()->getPreviewButton()->getColorPushBT()->performClick());
    ASSERT_TRUE(runUntil([&] { return controlsEnabled() && mode()->getFocusCrop() && mode()->getHasPreview(); }, 1200));
  }
  // Scan clicked with a TIFF asked for: the one file of a fresh save folder (`saved.ok` false
  // when none came) and the request the tab sent.
  struct TiffScan {
    SavedImage saved;
    fnd::Dictionary request;
  };
  TiffScan scanToTiff(const std::string& folder) {
    TiffScan out;
    controller()->getPreferenceInfo()->setSavePath(testenv::freshFolder(folder).string());
    controller()->getPreferenceInfo()->setFileFormat(1);
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        "AdvancedMode_Scan", nullptr, [&](const fnd::Notification& n) {
          if (n.info()) out.request = *n.info();
        });
    EXPECT_TRUE(mode()->getScanButton()->getColorPushBT()->performClick());
    const bool done = runUntil([&] { return !delegate->isTransferring() && !delegate->isScanning() && controlsEnabled() &&
                                            std::filesystem::exists(saveFolder()) &&
                                            !std::filesystem::is_empty(saveFolder()); },
                               2400);
    EXPECT_TRUE(done) << "the scan saved a file";
    if (!done) return out;
    for (const auto& e : std::filesystem::directory_iterator(saveFolder())) out.saved = readSavedImage(e.path());
    return out;
  }
  // Closes the program as the user does, ready to be launched again.
  void closeToOpenAgain() {
    closeProgram();
    kit::Application& app = kit::Application::shared();
    EXPECT_TRUE(app.isTerminated());
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
  // Closes the program and gives the advanced tab's entry of the last settings it wrote, every
  // resolution in it (the template, the frames, the per-source records) made `resolution`: what
  // a scanner that scans at it leaves in the settings folder that every scanner shares.
  fnd::Dictionary closeAndTakeAdvancedSettingsAt(int resolution) {
    closeToOpenAgain();
    const fnd::PropertyList::Result read = fnd::PropertyList::readFile(settings + "InitSetting.xml");
    EXPECT_TRUE(read.ok()) << read.error;
    if (!read.ok() || !read.value->isDictionary()) return {};
    fnd::Dictionary extend = read.value->toDictionary().dictionary("ExtendMode");
    EXPECT_TRUE(extend.contains("Template"));
    auto at = [resolution](fnd::Dictionary d) {
      d.set("Resolution", resolution);
      return d;
    };
    extend.set("Template", at(extend.dictionary("Template")));
    for (const char* list : {"CropList", "ImgSrcSettings"}) {
      fnd::Array entries;
      for (const fnd::Value& e : extend.array(list)) entries.push_back(at(e.toDictionary()));
      if (!entries.empty()) extend.set(list, std::move(entries));
    }
    return extend;
  }
};

}  // namespace launchertest
