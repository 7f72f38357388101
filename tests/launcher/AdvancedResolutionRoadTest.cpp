// The advanced tab's resolution box in the real program takes no more than the scanner gives:
// a number past it is refused with the scanner's highest, the box and the data size keep what
// was there, and the highest itself is scanned at and saved as asked.
#include <filesystem>
#include <string>
#include <vector>

#include "AdvancedRoadSupport.h"
#include "ProgramRoadSupport.h"
#include "TestEnvironment.h"
#include "capture/Constants.h"
#include "foundation/PropertyList.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "kit/Menu.h"
#include "kit/TextField.h"
#include "ui/controls/CTRLS_DateSizeTextF.h"
#include "ui/controls/CTRLS_InputSizeHeightTextF.h"
#include "ui/controls/CTRLS_InputSizeWidthTextF.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_ResolutionComboBox.h"
#include "ui/controls/NoFocusTextField.h"
#include "ui/model/CropInfo.h"
#include "ui/windows/ShowMessageDialog.h"

namespace launchertest {
namespace {

class AdvancedResolutionRoad : public AdvancedRoadTest {
 protected:
  void SetUp() override {
    AdvancedRoadTest::SetUp();
    beforeAnswer = [this](kit::Window& w) {
      if (auto* box = dynamic_cast<Quirel_ShowMessageDialog*>(&w)) messages.push_back(box->textField()->stringValue());
    };
  }
  // Opened in the advanced tab on `source` (0 the platen, 5 the feeder), no preview at the start;
  // with `extend`, the advanced tab's last settings.
  void open(int source, fnd::Dictionary extend = {}) {
    fnd::Dictionary last{{"Mode", 1}, {"BeforeMode", 0}};
    if (source == 5) {
      extend.set("ImageSource", 5);
      extend.set("ADF", true);
    }
    if (!extend.empty()) last.set("ExtendMode", std::move(extend));
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(last), settings + "InitSetting.xml"));
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"PreviewWhenStart", 2}}),
                                             settings + "Preference.xml"));
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    ASSERT_EQ(controller()->getMode(), 1);
    ASSERT_TRUE(runUntil([&] { return idle(); }, 1200));
    ASSERT_EQ(mode()->getImageSource(), source);
  }
  // No scan going on and the Scan button usable (the feeder has no Preview).
  bool idle() const {
    return !delegate->isTransferring() && !delegate->isScanning() && window() && window()->isEnabled() &&
           mode()->getWindowMaskView() == nullptr && mode()->getScanButton()->getColorPushBT()->isEnabled() &&
           !mode()->getScanLoop();
  }
  kit::TextField& resolutionField() const { return *mode()->getResolutionComboBox()->getNumberTxtF(); }
  std::string dataSize() const { return mode()->getDataSizeTextF()->getTxtF()->stringValue(); }
  // Typed into `field` as a person types it, then Tab.
  void typeAndTab(kit::TextField& field, const std::string& text) {
    window()->makeFirstResponder(&field);
    ASSERT_TRUE(field.replaceText(text));
    kit::Application& app = kit::Application::shared();
    app.postEvent(kit::Event::keyEvent(kit::EventType::KeyDown, std::string(1, kit::keys::kTab), 0, window()));
    app.dispatchQueuedEvents();
    ASSERT_TRUE(runUntil([&] { return idle(); }, 1200));
  }
  // A 10 x 10 mm area typed into the size fields, millimetres picked from the unit menu.
  void typeTenByTenMillimetres() {
    Quirel_CTRLS_PopupButton& units = *mode()->getUnitPopup();
    int item = -1;
    for (int i = 0; i < units.getPopupBT()->numberOfItems(); ++i)
      if (units.getRepresentedNumberAtIndex(i) == 1) item = i;
    ASSERT_GE(item, 0) << "millimetres are offered";
    kit::Menu::onNextPopUp([item](kit::Menu&) { return item; });
    units.getPopupBT()->performClick();
    typeAndTab(*mode()->getInputWidthField()->getNumberTxtF(), "10.0");
    typeAndTab(*mode()->getInputHeightField()->getNumberTxtF(), "10.0");
  }
  std::vector<std::string> messages;  // the texts of the message boxes answered, in order
};

// The virtual TS-800 scans up to 4800 dpi: 9600 and 4801 are refused with 4800, the box and the
// data size showing what they showed; 4800 is taken and its file has the pixels and the dpi the
// box showed.
TEST_F(AdvancedResolutionRoad, ThePlatenTakesNoMoreThanTheScannersHighest) {
  open(0);
  typeTenByTenMillimetres();
  const std::string kept = resolutionField().stringValue();
  const std::string size = dataSize();
  ASSERT_EQ(kept, "300");
  ASSERT_FALSE(size.empty());
  for (const char* typed : {"9600", "4801"}) {
    SCOPED_TRACE(typed);
    messages.clear();
    typeAndTab(resolutionField(), typed);
    EXPECT_EQ(messages, std::vector<std::string>{"Enter a resolution from 25 to 4800 dpi."});
    EXPECT_EQ(resolutionField().stringValue(), kept) << "the box put back";
    EXPECT_EQ(dataSize(), size);
  }

  messages.clear();
  typeAndTab(resolutionField(), "4800");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(resolutionField().stringValue(), "4800");
  EXPECT_NE(dataSize(), size);
  const TiffScan scanned = scanToTiff("advanced-resolution-4800");
  ASSERT_TRUE(scanned.saved.ok);
  // 10 mm at 4800 dpi: 1890 pixels, within a pixel of the area's rounding.
  EXPECT_NEAR(double(scanned.saved.width), 1890, 2);
  EXPECT_NEAR(double(scanned.saved.height), 1890, 2);
  EXPECT_EQ(scanned.saved.dpiX, 4800);
  EXPECT_EQ(scanned.saved.dpiY, 4800);
}

// The feeder takes 600 dpi at most, and no more than a scanner below that gives.
TEST_F(AdvancedResolutionRoad, TheFeederTakesNoMoreThan600NorThanTheScannersHighest) {
  struct Case {
    int scannersHighest;
    const char* typed;
    const char* message;
  };
  for (const Case c : {Case{4800, "601", "Enter a resolution from 25 to 600 dpi."},
                       Case{400, "401", "Enter a resolution from 25 to 400 dpi."}}) {
    SCOPED_TRACE(c.scannersHighest);
    const testenv::ScopedEnv devices(
        capture::kDeviceFileVariable,
        roadScannerAloneWith("Vantrel TS-500 Virtual", "Model", "MaximumResolution", fnd::Value(c.scannersHighest)));
    open(5);
    const std::string kept = resolutionField().stringValue();
    const std::string size = dataSize();
    messages.clear();
    typeAndTab(resolutionField(), c.typed);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(resolutionField().stringValue(), kept);
    EXPECT_EQ(dataSize(), size);
    closeProgram();
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(app.isTerminated());
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
  }
}

// The settings folder is every scanner's: a resolution left there by a scanner that went
// further comes back at this scanner's highest (600 on the feeder), the box and the data size
// showing what the scan gives, and the file is saved at it.
TEST_F(AdvancedResolutionRoad, ALastResolutionPastTheScannersHighestComesBackAtIt) {
  std::string sizeAt4800;
  for (const int saved : {4800, 9600}) {
    SCOPED_TRACE(saved);
    open(0);
    fnd::Dictionary extend = closeAndTakeAdvancedSettingsAt(saved);
    open(0, std::move(extend));
    EXPECT_EQ(resolutionField().stringValue(), "4800");
    EXPECT_EQ(mode()->getTemplateCrop()->getResolution(), 4800);
    typeTenByTenMillimetres();
    if (sizeAt4800.empty()) sizeAt4800 = dataSize();
    EXPECT_EQ(dataSize(), sizeAt4800) << "the data size of 4800 dpi";
    const TiffScan scanned = scanToTiff("advanced-resolution-restored");
    ASSERT_TRUE(scanned.saved.ok);
    EXPECT_NEAR(double(scanned.saved.width), 1890, 2);
    EXPECT_EQ(scanned.saved.dpiX, 4800);
    EXPECT_EQ(scanned.saved.dpiY, 4800);
    closeToOpenAgain();
  }

  const testenv::ScopedEnv devices(
      capture::kDeviceFileVariable,
      roadScannerAloneWith("Vantrel TS-500 Virtual", "Model", "MaximumResolution", fnd::Value(4800)));
  open(5);
  fnd::Dictionary extend = closeAndTakeAdvancedSettingsAt(1200);
  open(5, std::move(extend));
  EXPECT_EQ(resolutionField().stringValue(), "600");
  EXPECT_EQ(mode()->getTemplateCrop()->getResolution(), 600);
}

}  // namespace
}  // namespace launchertest
