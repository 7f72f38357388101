// The multi-scan road of the real program: the launcher, the product's data source with its
// real main window and the simulated scanner. Scan on the multi-scan tab finds the documents on
// the platen, leaves one file for each in the save folder and lists them in the scan-result
// window when the user asked for it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "ProgramRoadSupport.h"
#include "datasource/DirectTWAIN.h"
#include "datasource/windows/QuirelRoot.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"
#include "foundation/Timer.h"
#include "foundation/WorkingFileSteps.h"
#include "launcher/DirectTWAINPort.h"
#include "launcher/ShowMessageDialog.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ScanReports.h"
#include "scanmodule/Scene.h"
#include "ui/controls/CTRLS_CheckBox.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_MSScanButton.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/frontdoor/Quirel.h"
#include "ui/frontdoor/UserInterfaceModule.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/modes/multiscan/MultiScanMode.h"
#include "ui/windows/CloseSavePathtDialog.h"
#include "ui/windows/MessageBoxWindow.h"
#include "ui/windows/ScanResultDialog.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// The shipped scanner of the generation before the newest: it has the multi-scan tab.
constexpr const char* kRoadScanner = "Vantrel TS-500 Virtual";

class MultiScanRoad : public ProgramRoadTest {
 protected:
  // The program started on the device file's scanner, its main window shown on the multi-scan
  // tab.
  void openOnTheMultiScanTab(Quirel_UserInterfaceModule*& c, Quirel_MultiScanMode*& ms) {
    delegate = std::make_unique<Zorvik_AppDelegate>([] { return Zorvik_MakeDirectTWAIN(); }, "");
    kit::Application::shared().setDelegate(delegate.get());
    launch();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0; }));
    ASSERT_TRUE(runUntil([&] {
      c = controller();
      return c && c->getMainWindow() && c->getMainWindow()->getWindow() && c->getMainWindow()->getWindow()->isVisible();
    })) << "no main window";
    ASSERT_NE(c->getMultiScanMode(), nullptr) << "no multi-scan tab";
    if (c->getMode() != 2) {
      ASSERT_TRUE(c->getTabView()->getTabView()->selectTabViewItem(c->getTabView()->multiScanTabItem()));
    }
    ASSERT_EQ(c->getMode(), 2);
    ms = c->getMultiScanMode();
  }
  // Close, as the user presses it; the window's own close when the button is not enabled yet.
  static void closeResultWindow(Quirel_ScanResultDialog& d) {
    if (d.closeButton()->isEnabled()) {
      d.closeButton()->performClick();
    } else {
      d.clickCloseBtn();
    }
  }
  void SetUp() override {
    // Any box the scan brings up is answered as a user would: OK (the fixture's answerer).
    ProgramRoadTest::SetUp();
    closeAtTearDown = false;
    // That scanner alone, as the shipped device file describes it.
    const auto shipped =
        fnd::PropertyList::readFile((testenv::shippedResourceDir() / "devices" / "VirtualDevices.plist").string());
    ASSERT_TRUE(shipped.ok());
    fnd::Array only;
    for (const fnd::Value& device : shipped.value->toDictionary().array("Devices"))
      if (device["Name"].toString() == kRoadScanner) only.push_back(device);
    ASSERT_EQ(only.size(), 1u);
    const std::string devices = (testenv::freshFolder("multiscan-road-devices") / "Devices.plist").string();
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", only}}), devices));
    deviceFile_.emplace("TRIVOLAN_DEVICE_FILE", devices);
    // The window opens on the multi-scan tab, without the start-up preview.
    settings_ = fnd::Paths::configDir() + "/";
    fs::create_directories(settings_);
    fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Mode", 2}, {"BeforeMode", 0}}), settings_ + "InitSetting.xml");
  }
  // The preferences naming `folder` as the temporary folder.
  void preferencesNamingTheTemporaryFolder(const fs::path& folder) {
    std::ofstream(settings_ + "Preference.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>TempFilePath</key>\n\t<string>"
        << folder.string() << "</string>\n</dict>\n</plist>\n";
  }
  void TearDown() override {
    ProgramRoadTest::TearDown();
    std::error_code ec;
    fs::remove(settings_ + "InitSetting.xml", ec);
    fs::remove(settings_ + "Preference.xml", ec);
  }

 private:
  std::optional<testenv::ScopedEnv> deviceFile_;
  std::string settings_;
};

// The data source holds the last image's transfer until the user closes the result window, so
// the window lists every document while the last one's file is still to be written; once it is
// closed the last file is saved and the save-folder notice tells where they went.
TEST_F(MultiScanRoad, ScanOnTheMultiScanTabSavesEachDocumentAndListsThem) {
  Quirel_UserInterfaceModule* c = nullptr;
  Quirel_MultiScanMode* ms = nullptr;
  ASSERT_NO_FATAL_FAILURE(openOnTheMultiScanTab(c, ms));

  const fs::path folder = testenv::freshFolder("multiscan-road-saved");
  c->getPreferenceInfo()->setSavePath(folder.string());
  ASSERT_NE(ms->getResultCbx(), nullptr);
  if (!ms->getResultCbx()->isChecked()) ms->getResultCbx()->getCheckBox()->performClick();
  ASSERT_TRUE(ms->getShowResult()) << "show results not ticked";

  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kRoadScanner}});
  const velmor::Scene platen = velmor::Scene::platen(model.platenWidth, model.platenHeight);
  const std::size_t documents = platen.documents().size();
  ASSERT_GE(documents, 2u);

  // The data source holds the end of the transfer until the user closes the result window:
  // the user reads the list once it holds the documents, then presses Close.
  std::size_t listed = 0;
  int patience = 0;
  std::vector<std::string> savedWhenListed;
  auto user = fnd::Timer::scheduled(
      0.05, true,
      [&](fnd::Timer& t) {
        Quirel_ScanResultDialog* d = c->getScanResultDialog();
        if (!d || !d->getWindow() || !d->getWindow()->isVisible()) return;
        // A window that stays short of the documents once all are saved is closed all the
        // same, so the test fails instead of waiting for ever.
        if (d->items().size() < documents && (namesIn(folder).size() < documents || ++patience < 100)) return;
        listed = d->items().size();
        savedWhenListed = namesIn(folder);
        t.invalidate();
        closeResultWindow(*d);
      },
      fnd::kCommonModes);
  // The save-folder notice the data source asks for once the launcher has saved everything.
  std::vector<std::string> savedWhenNoticed;
  bool noticed = false;
  beforeAnswer = [&](kit::Window& box) {
    Quirel_CloseSavePathtDialog* d = c->getCloseSavePathDialog();
    if (noticed || !d || d->getWindow() != &box) return;
    noticed = true;
    savedWhenNoticed = namesIn(folder);
  };
  ms->getScanBtn()->ScanBTAction();
  EXPECT_TRUE(runUntil([&] { return namesIn(folder).size() >= documents && !delegate->isTransferring(); }, 2400))
      << namesIn(folder).size() << " files";
  user->invalidate();
  beforeAnswer = nullptr;
  const std::vector<std::string> saved = namesIn(folder);
  EXPECT_EQ(saved.size(), documents);
  EXPECT_EQ(listed, documents) << "the scan-result window does not list them";
  EXPECT_EQ(savedWhenListed.size(), documents - 1) << "the last image is saved only after the window closed";
  EXPECT_TRUE(noticed) << "no save-folder notice after the scan";
  EXPECT_EQ(savedWhenNoticed.size(), documents) << "the notice came before every file was saved";
  EXPECT_FALSE(anyTemporaryFileLeft());

  // Each file holds one document: read back, its size is that of a document on the platen at
  // the file's resolution (each document once).
  std::vector<std::pair<double, double>> sizes;
  for (const velmor::Scene::Document& d : platen.documents())
    sizes.emplace_back(d.width, d.height);
  for (const std::string& name : saved) {
    SCOPED_TRACE(name);
    const SavedImage image = readSavedImage(folder / name);
    ASSERT_TRUE(image.ok);
    ASSERT_GT(image.dpiX, 0);
    const double w = image.width / image.dpiX, h = image.height / image.dpiY;
    auto same = std::find_if(sizes.begin(), sizes.end(), [&](const auto& s) {
      return std::abs(s.first - w) * image.dpiX <= 3 && std::abs(s.second - h) * image.dpiY <= 3;
    });
    ASSERT_NE(same, sizes.end()) << image.width << " x " << image.height << " at " << image.dpiX;
    sizes.erase(same);
  }
}

// "Scan both sides of feeder pages" on the scanner whose feeder turns the pages: the automatic
// request asks for both sides, and each sheet in the feeder is saved front, then back. Without it
// the same scanner finds the documents on the platen (the test above).
TEST_F(MultiScanRoad, BothSidesOfFeederPagesSavesEachSheetsFrontThenItsBack) {
  constexpr int kSheets = 3;
  struct Case {
    int sheets;
    bool showResult;
  };
  const Case cases[] = {{kSheets, false}, {1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sheets);
    testenv::ScopedEnv devices("TRIVOLAN_DEVICE_FILE", roadScannerAloneWithPages(kRoadScanner, k.sheets));
    Quirel_UserInterfaceModule* c = nullptr;
    Quirel_MultiScanMode* ms = nullptr;
    ASSERT_NO_FATAL_FAILURE(openOnTheMultiScanTab(c, ms));
    const fs::path folder = testenv::freshFolder("multiscan-both-sides-" + std::to_string(k.sheets));
    c->getPreferenceInfo()->setSavePath(folder.string());
    ASSERT_NE(ms->getDuplexADFCbx(), nullptr) << "no both-sides option";
    if (!ms->getDuplexADFCbx()->isChecked()) ms->getDuplexADFCbx()->getCheckBox()->performClick();
    ASSERT_TRUE(ms->getDuplexADF());
    if (ms->getResultCbx()->isChecked() != k.showResult) ms->getResultCbx()->getCheckBox()->performClick();
    ASSERT_EQ(ms->getShowResult(), k.showResult);
    const std::size_t expected = std::size_t(k.sheets) * 2;
    // The result window, when asked for, is closed once it lists every side.
    auto user = fnd::Timer::scheduled(
        0.05, true,
        [&](fnd::Timer& t) {
          Quirel_ScanResultDialog* d = c->getScanResultDialog();
          if (!d || !d->getWindow() || !d->getWindow()->isVisible() || d->items().size() < expected) return;
          t.invalidate();
          closeResultWindow(*d);
        },
        fnd::kCommonModes);
    ms->getScanBtn()->ScanBTAction();
    EXPECT_TRUE(runUntil([&] { return namesIn(folder).size() >= expected && !delegate->isTransferring(); }, 2400))
        << namesIn(folder).size() << " files";
    user->invalidate();
    const std::vector<std::string> names = namesIn(folder);
    ASSERT_EQ(names.size(), expected);
    std::vector<SavedImage> saved;
    for (const std::string& name : names) {
      saved.push_back(readSavedImage(folder / name));
      ASSERT_TRUE(saved.back().ok) << name;
      ASSERT_EQ(saved.back().bitsPerPixel, 24u) << name;
    }
    // Front, then back, by their pixels: the back is a picture of its own, with its grey ramp
    // where the front has text.
    for (std::size_t i = 0; i < saved.size(); ++i) {
      SCOPED_TRACE(names[i]);
      if (i % 2 == 1) {
        EXPECT_GT(savedImageDifference(saved[i - 1], saved[i]), 5.0) << "the back is its front again";
        EXPECT_GT(savedImageRampRise(saved[i]), 80.0) << "not a back";
      } else {
        EXPECT_LT(std::abs(savedImageRampRise(saved[i])), 40.0) << "not a front";
      }
    }
    kit::Application& app = kit::Application::shared();
    if (!app.isTerminated() && controller() && controller()->getMainWindow()) closeProgram();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

// The preferences' temporary folder fills on its disk as the second document comes (another
// program writing there): the run goes on in "temp" in the settings folder, every document is
// saved, no box comes while the pages do, and one box after the run says which folder was given
// up and why.
TEST_F(MultiScanRoad, ATemporaryFolderThatFillsMidRunCostsNoDocumentAndIsToldOnceAfter) {
  const fs::path chosen = testenv::freshFolder("multiscan-fills");
  testenv::SmallDisk disk(chosen, "size=48m");
  if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  preferencesNamingTheTemporaryFolder(chosen);
  std::atomic<int> images{0};
  // The scan module's thread posts the reports: the disk is full before the second document's
  // rows come.
  const fnd::NotificationCenter::Token filler = fnd::NotificationCenter::defaultCenter().observe(
      velmor::report::kImageInfo, nullptr, [&chosen, &images](const fnd::Notification&) {
        if (++images == 2) testenv::fillDisk(chosen);
      });
  Quirel_UserInterfaceModule* c = nullptr;
  Quirel_MultiScanMode* ms = nullptr;
  ASSERT_NO_FATAL_FAILURE(openOnTheMultiScanTab(c, ms));
  const fs::path folder = testenv::freshFolder("multiscan-fills-saved");
  c->getPreferenceInfo()->setSavePath(folder.string());
  if (ms->getResultCbx() && ms->getResultCbx()->isChecked()) ms->getResultCbx()->getCheckBox()->performClick();
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kRoadScanner}});
  const std::size_t documents = velmor::Scene::platen(model.platenWidth, model.platenHeight).documents().size();
  ASSERT_GE(documents, 2u);

  std::vector<std::string> texts;
  std::vector<std::string> duringTheRun;
  beforeAnswer = [&](kit::Window& box) {
    if (dynamic_cast<Quirel_CloseSavePathtDialog*>(c->getCloseSavePathDialog()) &&
        c->getCloseSavePathDialog()->getWindow() == &box)
      return;
    std::string text;
    if (auto* message = dynamic_cast<Quirel_MessageBoxWindow*>(&box)) text = message->textField()->stringValue();
    if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) text = message->textView()->stringValue();
    if (text.empty()) return;
    texts.push_back(text);
    if (delegate->isTransferring() || images.load() < 2 || namesIn(folder).size() < documents)
      duringTheRun.push_back(text + " [transferring " + std::to_string(delegate->isTransferring()) + ", images " +
                             std::to_string(images.load()) + ", saved " + std::to_string(namesIn(folder).size()) +
                             ", scanning " + std::to_string(c->previewOrScanRuns()) + "]");
  };
  ms->getScanBtn()->ScanBTAction();
  ASSERT_TRUE(runUntil([&] { return namesIn(folder).size() >= documents && !delegate->isTransferring() && !texts.empty(); },
                       2400))
      << namesIn(folder).size() << " files; " << testing::PrintToString(texts);
  runUntil([] { return false; }, 20);
  beforeAnswer = nullptr;
  ASSERT_GE(images.load(), 2) << "the disk filled during the run";
  EXPECT_EQ(namesIn(folder).size(), documents);
  for (const std::string& name : namesIn(folder)) EXPECT_TRUE(readSavedImage(folder / name).ok) << name;
  EXPECT_TRUE(duringTheRun.empty()) << testing::PrintToString(duringTheRun);
  const std::string told = fnd::formatString(
      fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
      {chosen.string(), fnd::RunTempFolder::reasonText(ENOSPC), fnd::Paths::configDir() + "/temp",
       fnd::RunTempFolder::nextStartAdviceText(ENOSPC, chosen.string())});
  EXPECT_EQ(texts, std::vector<std::string>{told});
  EXPECT_FALSE(anyTemporaryFileLeft());
}

// Several documents on the platen and a save folder that refuses every picture from the first
// (no right to write in it): the first picture, its bytes kept in sight, is named with the folder and the cause,
// fits it, never "make room", and the documents after it, never scanned, are said to be so; the
// window stays and its status says a picture was not saved.
TEST_F(MultiScanRoad, ASaveFolderRefusingFromTheFirstDocumentNamesItAndSaysTheRestWasNotScanned) {
  Quirel_UserInterfaceModule* c = nullptr;
  Quirel_MultiScanMode* ms = nullptr;
  ASSERT_NO_FATAL_FAILURE(openOnTheMultiScanTab(c, ms));
  const fs::path folder = testenv::freshFolder("multiscan-refusing");
  c->getPreferenceInfo()->setSavePath(folder.string());
  if (ms->getResultCbx() && ms->getResultCbx()->isChecked()) ms->getResultCbx()->getCheckBox()->performClick();
  const velmor::DeviceModel model = velmor::DeviceModel::resolve(fnd::Dictionary{{"DeviceName", kRoadScanner}});
  ASSERT_GE(velmor::Scene::platen(model.platenWidth, model.platenHeight).documents().size(), 2u);
  // Read-only by its mode for everyone but the superuser the tests run as: its look says so, and
  // each file of a picture made there is refused.
  Zorvik_AppDelegate::setWritableSource([&](const std::string& f) { return fs::path(f) != folder; });
  fnd::WorkingFileSteps::setWatcher(
      [&](std::uint64_t, fnd::WorkingFileSteps::Kind kind, const std::string& path) {
        return kind == fnd::WorkingFileSteps::Kind::Open && fs::path(path).parent_path() == folder ? EACCES : 0;
      },
      folder.string());
  std::vector<std::string> texts;
  beforeAnswer = [&](kit::Window& box) {
    std::string text;
    if (auto* message = dynamic_cast<Quirel_MessageBoxWindow*>(&box)) text = message->textField()->stringValue();
    if (auto* message = dynamic_cast<Zorvik_ShowMessageDialog*>(&box)) text = message->textView()->stringValue();
    if (!text.empty()) texts.push_back(text);
  };
  ms->getScanBtn()->ScanBTAction();
  const bool ended = runUntil([&] { return !delegate->isTransferring() && texts.size() >= 2; }, 2400);
  runUntil([] { return false; }, 20);
  fnd::WorkingFileSteps::setWatcher({});
  Zorvik_AppDelegate::setWritableSource({});
  beforeAnswer = nullptr;
  ASSERT_TRUE(ended) << testing::PrintToString(texts);
  ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(texts);
  const std::string lost = texts[0].substr(texts[0].find("“") + std::string("“").size());
  const std::string first = lost.substr(0, lost.find("”"));
  // Its bytes, whole in the working folder, are kept in sight: said with the folder and the cause.
  const std::string kept = fnd::formatString(fnd::Bundle::main().localizedString("PVTO_NOTICE_REFUSED_KEPT", "", "PictavoTrivo"),
                                             {first, folder.string(), std::strerror(EACCES), ""});
  EXPECT_EQ(texts[0].substr(0, kept.find("“”")), kept.substr(0, kept.find("“”"))) << texts[0];
  EXPECT_EQ(texts[0].find("Make room"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], fnd::formatString(fnd::Bundle::main().localizedString("PVTO_ERROR_REST_NOT_SCANNED", "",
                                                                            "PictavoTrivo"),
                                        {first}));
  EXPECT_TRUE(namesIn(folder).empty());
  ASSERT_TRUE(c->getMainWindow()->getWindow()->isVisible()) << "the window stays to choose another folder";
  EXPECT_EQ(delegate->exitStatus(), Zorvik_AppDelegate::kExitFailed);
}

}  // namespace
}  // namespace launchertest
