#pragma once

// The fixture of the requests' road tests: the program started as "trivolan --request FILE".

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "kit/Application.h"
#include "kit/TextField.h"
#include "kit/Window.h"
#include "launcher/ShowMessageDialog.h"
#include "scanmodule/ScanReports.h"
#include "ui/base/PostNotification.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/modes/uiless/UILessScanMode.h"
#include "ui/windows/MessageBoxWindow.h"

namespace launchertest {

// The colour chart among the documents of a platen scene.
inline velmor::Scene::Document roadChart(const velmor::Scene& scene) {
  velmor::Scene::Document chart{};
  for (const auto& d : scene.documents())
    if (d.kind == velmor::Scene::DocumentKind::ColourPatches) chart = d;
  return chart;
}

class RequestRoad : public ProgramRoadTest {
 protected:
  void SetUp() override {
    ProgramRoadTest::SetUp();
    withoutLastSettings();
    // Nothing here has a main window to close at the end.
    closeAtTearDown = false;
  }
  void TearDown() override {
    spendUnusedAnswers();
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
  // The frame-select dialog's Scan once it offers the frames found, then the run to the
  // program's end with its transfers done: whether the frames were offered, and whether it ended.
  struct RunToTheEnd {
    bool offered = false;
    bool ended = false;
  };
  RunToTheEnd scanTheOfferedFramesToTheEnd() {
    RunToTheEnd run;
    run.offered = scanTheOfferedFrames();
    kit::Application& app = kit::Application::shared();
    run.ended = run.offered && runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400);
    return run;
  }
  // The whole text of every launcher message box, in order, as it comes up (the box's description:
  // a word too long for the box is shortened on it).
  void collectMessages(std::vector<std::string>& texts) {
    beforeAnswer = [&texts](kit::Window& box) {
      if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) texts.push_back(message->alertText());
    };
  }
  // The text of every message box, the user interface's and the launcher's, in order.
  void collectEveryMessage(std::vector<std::string>& texts) {
    beforeAnswer = [&texts](kit::Window& box) {
      if (auto* message = dynamic_cast<Quirel_MessageBoxWindow*>(&box)) texts.push_back(message->textField()->stringValue());
      if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) texts.push_back(message->textView()->stringValue());
    };
  }
  // Fills the disk of `file` once the scan (`scanning` set) reports its `frame`-th frame (from 1);
  // the frames reported are counted in `frames`. Stops watching when the token goes.
  static fnd::NotificationCenter::Token fillDiskAtFrame(const std::filesystem::path& file, int frame,
                                                         const std::atomic<bool>& scanning, std::atomic<int>& frames) {
    // The scan module's thread posts the reports.
    return fnd::NotificationCenter::defaultCenter().observe(
        velmor::report::kImageInfo, nullptr, [file, frame, &scanning, &frames](const fnd::Notification&) {
          if (!scanning || ++frames != frame) return;
          std::ofstream fill(file, std::ios::binary);
          const std::string block(64 * 1024, 'x');
          while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
          }
        });
  }
  // Every frame offered checked and scanned, `scanning` set as the scan starts; false when no
  // frame is offered.
  bool scanEveryOfferedFrame(std::atomic<bool>& scanning) {
    return scanTheOfferedFrames([&] {
      for (const auto& t : controller()->getUILessMode()->getThumbnailList()) t->setChecked(true);
      scanning = true;
    });
  }
  // After one run of a test's table: the program goes, for the next run.
  void endRun() {
    kit::Application& app = kit::Application::shared();
    beforeAnswer = nullptr;
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    boxes.clear();
  }
  // The shipped example request saving into `folder`.
  static fnd::Dictionary shippedRequestSavingIn(const std::string& folder) {
    fnd::Dictionary request = shippedRequest();
    fnd::Dictionary saveInfo = request.dictionary("SaveInfo");
    saveInfo.set("SaveFilePath", folder);
    request.set("SaveInfo", saveInfo);
    return request;
  }
  // The shipped example request with its scan's temporary folder set to `folder`.
  static fnd::Dictionary shippedRequestWithTemporaryPath(const std::string& folder) {
    fnd::Dictionary request = shippedRequest();
    fnd::Dictionary scan = request.dictionary("ScanDic");
    fnd::Dictionary setting = scan.dictionary("ScanSetting");
    setting.set("TemporaryPath", folder);
    scan.set("ScanSetting", setting);
    request.set("ScanDic", scan);
    return request;
  }
};

// The resolution of a request's scan unless a test asks for another.
inline constexpr int kUiLessResolution = 100;

// A request without the main window for `inputSource` at `resolution`, its files in `folder`.
inline fnd::Dictionary uiLessRequest(const fnd::Value& inputSource, const std::filesystem::path& folder,
                                     const fnd::Value& resolution = fnd::Value(kUiLessResolution)) {
  return fnd::Dictionary{
      {"UILessMode", 1},
      {"SaveInfo", fnd::Dictionary{{"SaveFileName", "sheet"}, {"SaveFileFormat", 1}, {"SaveFilePath", folder.string()}}},
      {"ScanDic", fnd::Dictionary{{"ScanSetting", fnd::Dictionary{{"ColorMode", 2}}},
                                  {"InputSource", inputSource},
                                  {"CropItem", fnd::Array{fnd::Dictionary{{"Resolution", resolution}}}}}}};
}

// The same request, its pictures saved as JPEG (format 0) or TIFF (1).
inline fnd::Dictionary uiLessRequestSavingAs(long long format, const fnd::Value& inputSource,
                                             const std::filesystem::path& folder,
                                             const fnd::Value& resolution = fnd::Value(kUiLessResolution)) {
  fnd::Dictionary request = uiLessRequest(inputSource, folder, resolution);
  fnd::Dictionary save = request.dictionary("SaveInfo");
  save.set("SaveFileFormat", format);
  request.set("SaveInfo", save);
  return request;
}

// The preferences naming `folder` the temporary folder: the run works there, and may give it up
// for the fallback, "temp" in the settings folder.
inline void writePreferencesNamingTemporaryFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(fnd::Paths::configDir());
  std::ofstream(std::filesystem::path(fnd::Paths::configDir()) / "Preference.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>TempFilePath</key>\n\t<string>"
      << folder.string() << "</string>\n</dict>\n</plist>\n";
}

// The requests' road, watching what the user interface asks of the scan module.
class RequestSourceRoad : public RequestRoad {
 protected:
  // The outward requests of the user interface, by name, while the test runs; with each the
  // scan settings it sends.
  void watchRequests() {
    token_ = fnd::NotificationCenter::defaultCenter().observe(
        Quirel_PostNotification::kOverrideNotification, nullptr, [this](const fnd::Notification& n) {
          if (!n.userInfo) return;
          asked.push_back(n.userInfo->string(Quirel_PostNotification::kOverrideNotificationName));
          sent.push_back(*n.userInfo);
        });
  }
  bool asked_(const std::string& name) const { return std::find(asked.begin(), asked.end(), name) != asked.end(); }
  // The "InputSource" of every preview and scan request sent.
  std::vector<long long> sourcesSent() const {
    std::vector<long long> sources;
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (asked[i] == "Preview_Scan" || asked[i] == "UILessMode_Scan") sources.push_back(sent[i].integer("InputSource"));
    return sources;
  }
  // After one run: the program's state goes for the next case.
  void endCase() {
    endRun();
    texts.clear();
    asked.clear();
    sent.clear();
  }
  // `request` run to the program's end with its transfers done, the error output captured:
  // whether it ended, and what it said there.
  struct EndAndSaid {
    bool ended = false;
    std::string said;
  };
  EndAndSaid runRequestToItsEnd(const fnd::Dictionary& request) {
    testing::internal::CaptureStderr();
    launchWithRequest(request);
    kit::Application& app = kit::Application::shared();
    EndAndSaid run;
    run.ended = runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400);
    run.said = testing::internal::GetCapturedStderr();
    return run;
  }
  static std::vector<std::filesystem::path> sortedFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::vector<std::string> texts;
  std::vector<std::string> asked;
  std::vector<fnd::Dictionary> sent;

 private:
  std::optional<fnd::NotificationCenter::Token> token_;
};

}  // namespace launchertest
