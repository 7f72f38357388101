// The multi-scan tab: the image-source table and its input-source posts, the pictures, the
// defaults and last settings by scanner generation, the scan request and what follows it, the
// narrowed window, enabling, help, and the tab's rows in its three forms.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "ModalAnswers.h"
#include "ModesTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "kit/TabView.h"
#include "kit/Window.h"
#include "ui/base/PVLocalizedString.h"
#include "ui/controls/CTRLS_CheckBox.h"
#include "ui/controls/CTRLS_MSHelpButton.h"
#include "ui/controls/CTRLS_MSDestinationView.h"
#include "ui/controls/CTRLS_MSImageSourceView.h"
#include "ui/controls/CTRLS_MSScanButton.h"
#include "ui/controls/CTRLS_MainWindow.h"
#include "ui/controls/CTRLS_PopupButton.h"
#include "ui/controls/CTRLS_PreviewFrame.h"
#include "ui/controls/CTRLS_TabView.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/DisabledView.h"
#include "ui/controls/IconBezelButton.h"
#include "ui/controls/NoFocusImageView.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/model/SettingToSM.h"
#include "ui/model/UIScannerInfo.h"
#include "ui/modes/multiscan/MultiScanMode.h"

using modes_test::PostLog;

namespace {

// Scanner generations of the three forms, with options.
fnd::Dictionary msScanner(bool ver1400, bool adf, bool twoSided, bool recommended, bool fau = false,
                          bool ver1500 = false, bool ver1700 = false) {
  // "Ver1600Later" follows ver1700, and versions 12 and 13 are on throughout.
  // "ImageDocumentTypeToSM" is on as well, which the scan test relies on when it looks for
  // IMAGEDOCUMENTTYPE in the request.
  return fnd::Dictionary{{"Ver1200Later", true},      {"Ver1300Later", true},     {"Ver1400Later", ver1400},
                         {"Ver1500Later", ver1500},   {"Ver1600Later", ver1700},  {"Ver1700Later", ver1700},
                         {"ADF", adf},                {"TwoSidedADF", twoSided},  {"RecommendedImageProc", recommended},
                         {"FAU", fau},                {"ImageDocumentTypeToSM", true}};
}

// The arguments fill only the menus. The default values stay at source 0 and destination 2 whether
// or not the menus hold them, so a test that needs others replaces the two entries.
fnd::Dictionary msEntry(std::vector<int> sources, std::vector<int> destinations) {
  fnd::Array s(sources.begin(), sources.end());
  fnd::Array d(destinations.begin(), destinations.end());
  return fnd::Dictionary{{"ImageSource", fnd::Dictionary{{"DefaultValue", 0}, {"MenuItem", s}}},
                         {"Destination", fnd::Dictionary{{"DefaultValue", 2}, {"MenuItem", d}}}};
}

// The window controller's part: a main window with the tabs, the mode set up on them.
struct MsWindow {
  // The window starts 1000 wide with its right edge at 1100, the numbers the narrowing test counts
  // from. Scanner, preferences, strings, main window and display all go into the mode before its
  // items are created, since the items depend on them.
  explicit MsWindow(const fnd::Dictionary& scanner, double tabWidth = 364) {
    main = std::make_shared<Quirel_CTRLS_MainWindow>();
    main->getWindow()->setFrame(fnd::Rect(100, 300, 1000, 700), false);
    main->getWindow()->setMaxSize(fnd::Size(4000, 3000));
    tabs = std::make_unique<Quirel_CTRLS_TabView>(true, true, true);
    tabs->getTabView()->setFrame(fnd::Rect(5, 5, tabWidth, 640));
    main->addWindowItem(tabs->getTabView());
    frame = std::make_unique<Quirel_CTRLS_PreviewFrame>();
    frame->setFrameViewRect(380, 10, 600, 600);
    main->addWindowItem(frame->getFrameView());
    mode.setScannerInfo(modes_test::scannerWith(scanner));
    mode.setPreferenceInfo(std::make_shared<Quirel_PreferenceInfo>());
    mode.setPVLocalizedString(std::make_shared<Quirel_PVLocalizedString>(fnd::Bundle::main().identifier()));
    mode.setMainWindow(main);
    // A fixed display of 4000 x 3000 leaves room for every window size used here, whatever screen
    // the test runs on.
    mode.setDisplayManager(Quirel_DisplayManager(fnd::Rect(0, 0, 4000, 3000), fnd::Rect(0, 0, 4000, 3000)));
    mode.createMultiScanItem(tabs.get());
    mode.createPreviewAreaItem(frame.get());
  }
  Quirel_MainWindow* window() const { return main->getWindow(); }

  // The mode is declared last and so destroyed first, while the tabs and the preview frame it
  // received as plain pointers still exist.
  std::shared_ptr<Quirel_CTRLS_MainWindow> main;
  std::unique_ptr<Quirel_CTRLS_TabView> tabs;
  std::unique_ptr<Quirel_CTRLS_PreviewFrame> frame;
  Quirel_MultiScanMode mode;
};

// Answers the two multi-scan settings posts as the preview model would.
class MsFiller {
 public:
  // The two posts bring the carrier in different ways: the first as "SetToSM" in its user info,
  // the second as the sender itself. Both callbacks hold this object's address, so a filler has to
  // stay where it was made.
  MsFiller() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    tokens_.push_back(center.observe("scanSettingFromAutoPost", nullptr, [this](const fnd::Notification& n) {
      // A post without user info or without the entry leaves the carrier null and goes unanswered.
      const fnd::Value* v = n.info() ? n.info()->find("SetToSM") : nullptr;
      if (auto carrier = v ? v->toObject<Quirel_SettingToSM>() : nullptr) answer(*carrier, n.name);
    }));
    tokens_.push_back(center.observe("scanSettingFromMultiPost", nullptr, [this](const fnd::Notification& n) {
      // The sender arrives as an untyped const pointer, so the cast is right only because this
      // post is sent by the carrier. Any other sender under this name would be read as one.
      answer(*static_cast<Quirel_SettingToSM*>(const_cast<void*>(n.sender)), n.name);
    }));
  }
  void answer(Quirel_SettingToSM& carrier, const std::string& name) {
    // The name and the mode object are noted before the refusal, so a test can check them in both
    // cases.
    answered.push_back(name);
    modeObject = carrier.getScanModeObj();
    if (refuse) {
      carrier.refuse();
      return;
    }
    ScanInfo info;
    // Zeroed first, so that each count and pointer not set below reads as 0 or null.
    std::memset(&info, 0, sizeof info);
    CropSetting crop;
    std::memset(&crop, 0, sizeof crop);
    crop.Resolution = 300;
    std::string temp = "/tmp";
    // The record holds bare pointers to the local temp and crop, valid only until this function
    // returns; it must be handed to the carrier before that.
    info.Setting.temporaryPath = temp.data();
    info.Setting.ColorMode = 3;
    info.crop_num = 1;
    info.CropItem[0] = &crop;
    carrier.setDataSM(info);
  }
  bool refuse = false;
  std::vector<std::string> answered;
  ModeLink* modeObject = nullptr;

 private:
  std::vector<fnd::NotificationCenter::Token> tokens_;
};

// Posts wrapped in the override notification are logged under the name they carry, the others
// under their own, so one log shows both kinds in the order they were sent.
const std::vector<std::string> kMsOutward{"changeInputSourcePost", "setStandardModeIDPost",
                                          "scanSettingFromAutoPost", "scanSettingFromMultiPost",
                                          "needScanResultWindowPost", "MultiScanMode_Scan", "ntfQuirel_SaveInfo",
                                          "setALMUserInterfaceData", "OpenHelpBookPost",
                                          Quirel_PostNotification::kOverrideNotification};

// The outward and internal names seen, outward ones under the name they carry.
std::vector<std::string> msNames(const PostLog& log) {
  std::vector<std::string> names;
  for (const auto& p : log.posts) names.push_back(p.name);
  return names;
}

// Selects the item and then runs the pop-up's action by hand, as a click would. The action is
// where the mode takes over the new number and sends its posts.
void msChoose(Quirel_CTRLS_PopupButton* popup, int number) {
  popup->selectAtRepresentedNumber(number);
  popup->popUpBTAction();
}

}  // namespace

TEST(MultiScanMode, ImageSourceChangesSendTheInputSourceOnlyAcrossTheFilmSources) {
  // The older form, as only that one has the pop-ups, with the film adapter, so that sources 5 and
  // 6 are in the menu.
  MsWindow w(msScanner(false, false, false, false, true));
  const fnd::Dictionary entry = msEntry({0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3});
  w.mode.setMultiScanItem(&entry, true);
  Quirel_CTRLS_PopupButton* popup = w.mode.getImgSrcPopup();
  ASSERT_NE(popup, nullptr);
  // The starting point of the steps, chosen before any log exists.
  msChoose(popup, 2);
  struct Step {
    int to;
    int sent;  // -1: nothing sent
  };
  // Each step starts from the source before it. A post goes out when the source changes and the
  // old or the new one is 5 or 6: 3 to 5 sends 3, 5 to 6 sends 4, 6 to 1 sends 0. From 2 to 3 or 1
  // to 4 no film source is involved, and 1 to 1 is no change.
  const Step steps[] = {{3, -1}, {5, 3}, {6, 4}, {1, 0}, {1, -1}, {4, -1}};
  for (const Step& s : steps) {
    // A new log for each step, so the size checked below counts that step's posts alone.
    PostLog log({Quirel_PostNotification::kOverrideNotification});
    msChoose(popup, s.to);
    EXPECT_EQ(w.mode.getImageSource(), s.to);
    if (s.sent < 0) {
      EXPECT_TRUE(log.posts.empty()) << "to " << s.to;
    } else {
      ASSERT_EQ(log.posts.size(), 1u) << "to " << s.to;
      EXPECT_EQ(log.posts[0].name, "changeInputSourcePost");
      EXPECT_EQ(log.posts[0].info.integer("InputSource"), s.sent);
    }
  }
  // A source past the last one, 6, falls back to input source 0.
  EXPECT_EQ(Quirel_MultiScanMode::inputSourceForImageSource(7), 0);
}

TEST(MultiScanMode, DestinationPicturesFollowSourceAndDestination) {
  struct Case {
    int source, destination, picture;
  };
  // The picture needs both numbers: destination 1 gives 2 for source 0 but 3 for source 1, and
  // destination 3 gives 7 for source 4 but 6 for source 5. A destination outside the menu, 9,
  // gives picture 0.
  const Case cases[] = {{4, 3, 7}, {3, 0, 0}, {0, 1, 2}, {1, 1, 3}, {2, 2, 5}, {5, 3, 6}, {6, 9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Quirel_MultiScanMode::destinationPictureNumber(c.source, c.destination), c.picture)
        << c.source << "," << c.destination;

  MsWindow w(msScanner(false, false, false, false));
  const fnd::Dictionary entry = msEntry({0, 1, 2, 3, 4}, {0, 1, 2, 3});
  w.mode.setMultiScanItem(&entry, false);
  msChoose(w.mode.getImgSrcPopup(), 4);
  msChoose(w.mode.getDstPopup(), 3);
  const kit::Image shown = w.mode.getDstView()->getImageView()->image();
  const kit::Image seven = kit::Image::named("MsDestination7.icns", "quirel_r14");
  // Both pictures must have loaded before their pixels say anything.
  ASSERT_TRUE(shown.isValid());
  ASSERT_TRUE(seven.isValid());
  // Every fifth pixel of column 30 is enough to tell the picture shown.
  for (int y = 0; y < seven.pixelsHigh(); y += 5)
    EXPECT_EQ(shown.colorAtPixel(30, y), seven.colorAtPixel(30, y)) << y;
}

// On a scanner of 300 dpi the destination of 600 dpi is refused as the advanced tab's resolution
// box refuses it: message 1115 with 300, the pop-up keeping the destination it had; one stored
// for a scanner that went further comes down to the highest this one gives.
TEST(MultiScanMode, ADestinationPastTheScannersHighestResolutionIsRefused) {
  MsWindow w(msScanner(false, false, false, false));
  const fnd::Dictionary device{{"OpticalResolution", 300}, {"MaximumResolution", 300}};
  // The limit must be known before the settings are read, as setLastSetting already lowers the
  // destination by it.
  w.mode.getScannerInfo()->setInitSettingData(&device);
  const fnd::Dictionary entry = msEntry({0, 1, 2, 3, 4}, {0, 1, 2, 3});
  w.mode.setMultiScanItem(&entry, false);
  // "Destiation" is the key as the mode reads and writes it. The stored 3, for 600 dpi, is past
  // this scanner's 300 and comes down to 2.
  const fnd::Dictionary last{{"ImageSource", 0}, {"Destiation", 3}};
  w.mode.setLastSetting(&last);
  EXPECT_EQ(w.mode.getDestination(), 2);
  // The mode's value and the number shown in the pop-up are separate and have to agree.
  EXPECT_EQ(w.mode.getDstNumber(), 2);

  modes_test::Answers answers;
  // The message is modal, so its answer is arranged before the choice that brings it up; otherwise
  // nothing would close it.
  answers.message();
  msChoose(w.mode.getDstPopup(), 3);
  EXPECT_EQ(answers.texts, std::vector<std::string>{"Enter a resolution from 25 to 300 dpi."});
  EXPECT_EQ(w.mode.getDestination(), 2);
  EXPECT_EQ(w.mode.getDstNumber(), 2) << "the pop-up shows the destination kept";

  msChoose(w.mode.getDstPopup(), 1);
  // The count is still the one from the refusal above, so this choice brought no second message.
  EXPECT_EQ(answers.texts.size(), 1u) << "150 dpi is taken unasked";
  EXPECT_EQ(w.mode.getDestination(), 1);
}

TEST(MultiScanMode, LastSettingKeysDependOnTheGeneration) {
  {
    // No window or rows here: the settings are read and written without any controls.
    Quirel_MultiScanMode mode;
    mode.setScannerInfo(modes_test::scannerWith(msScanner(true, true, true, true)));
    const fnd::Dictionary last{{"ImageSource", 5}, {"Destiation", 1}, {"DuplexADF", true},
                               {"RecommendedImageProc", true}, {"ShowResult", true}};
    mode.setLastSetting(&last);
    // From version 14 on the stored source 5 and destination 1 are passed over, and the fixed
    // values 0 and 2 stay.
    EXPECT_EQ(mode.getImageSource(), 0);
    EXPECT_EQ(mode.getDestination(), 2);
    const fnd::Dictionary stored = mode.getLastSetting();
    // Source and destination aren't written back either, only the three options.
    EXPECT_EQ(stored.keys(), (std::vector<std::string>{"DuplexADF", "RecommendedImageProc", "ShowResult"}));
    EXPECT_TRUE(stored.boolean("DuplexADF"));
    // Stored as a boolean, not as the number 1.
    EXPECT_TRUE(stored.get("ShowResult").isBool());
  }
  {
    Quirel_MultiScanMode mode;
    mode.setScannerInfo(modes_test::scannerWith(msScanner(true, true, true, false)));
    // Without recommended processing its key is left out of the stored settings, not written as
    // false.
    EXPECT_EQ(mode.getLastSetting().keys(), (std::vector<std::string>{"DuplexADF", "ShowResult"}));
  }
  {
    // Older: a missing "Destiation" reads 0, not the default 2; the options are never read.
    Quirel_MultiScanMode mode;
    mode.setScannerInfo(modes_test::scannerWith(msScanner(false, true, true, true)));
    // "Destination" is not the key the mode looks for, so to the mode the value is missing and the
    // 1 has no effect.
    const fnd::Dictionary last{{"ImageSource", 3}, {"Destination", 1}, {"DuplexADF", true}};
    mode.setLastSetting(&last);
    EXPECT_EQ(mode.getImageSource(), 3);
    EXPECT_EQ(mode.getDestination(), 0);
    EXPECT_FALSE(mode.getDuplexADF());
    // The options for two-sided feeding and recommended processing are left out although this
    // scanner has both.
    EXPECT_EQ(mode.getLastSetting().keys(), (std::vector<std::string>{"Destiation", "ImageSource", "ShowResult"}));
    // Without stored settings the source doesn't keep the 3 read above but goes back to 0.
    mode.setLastSetting(nullptr);
    EXPECT_EQ(mode.getImageSource(), 0);
  }
}

TEST(MultiScanMode, DefaultsComeFromTheModelEntryByGeneration) {
  fnd::Dictionary entry = msEntry({0, 1}, {0, 1, 2});
  // Replaces msEntry's defaults of 0 and 2 by 1 and 3, so that a value read from the entry can be
  // told from a fixed one.
  entry.set("ImageSource", fnd::Dictionary{{"DefaultValue", 1}});
  entry.set("Destination", fnd::Dictionary{{"DefaultValue", 3}});
  entry.set("DuplexADF", true);
  entry.set("RecommendedImageProc", true);
  // The model entry calls this value "ScanResult", while the stored settings call it "ShowResult".
  entry.set("ScanResult", true);
  {
    Quirel_MultiScanMode mode;
    mode.setScannerInfo(modes_test::scannerWith(msScanner(false, true, true, true)));
    const fnd::Dictionary parameters{{"MultiScanMode", entry}};
    mode.setUimParameterDic(&parameters);
    // With null the mode takes its defaults from the "MultiScanMode" entry of the parameters set
    // just before, hence the order of the two calls.
    mode.setDefaultSetting(nullptr);
    EXPECT_EQ(mode.getImageSource(), 1);
    EXPECT_EQ(mode.getDestination(), 3);
    // The entry says true for both, but the older generation doesn't take them from it; of the
    // options it reads only the result window's.
    EXPECT_FALSE(mode.getDuplexADF());
    EXPECT_FALSE(mode.getRecommendImageSetting());
    EXPECT_TRUE(mode.getShowResult());
  }
  {
    Quirel_MultiScanMode mode;
    mode.setScannerInfo(modes_test::scannerWith(msScanner(true, true, true, true)));
    mode.setDefaultSetting(&entry);
    // The newer generation does the reverse: it keeps source 0 and destination 2 against the
    // entry's 1 and 3, and takes the options.
    EXPECT_EQ(mode.getImageSource(), 0);
    EXPECT_EQ(mode.getDestination(), 2);
    EXPECT_TRUE(mode.getDuplexADF());
    EXPECT_TRUE(mode.getRecommendImageSetting());
    mode.setDefaultSetting(nullptr);  // no parameters at all: every value as for a missing key
    EXPECT_FALSE(mode.getDuplexADF());
    EXPECT_FALSE(mode.getShowResult());
  }
}

TEST(MultiScanMode, RecommendedBoxFollowsTheColourManagementChoiceAndKeepsItsValue) {
  MsWindow w(msScanner(true, false, false, true, false, true));
  Quirel_CTRLS_CheckBox* box = w.mode.getRecommendImageSettingCbx();
  ASSERT_NE(box, nullptr);
  box->setCheck(true);
  // Setting the check changes only the box; the action carries it over to the mode's value.
  box->checkBoxAction();
  EXPECT_TRUE(w.mode.getRecommendImageSetting());

  auto prefs = std::make_shared<Quirel_PreferenceInfo>();
  prefs->setColorSetting(3, 2);
  w.mode.setPreferenceInfo(prefs);
  // Brings the box in line with the new preferences, which here make recommended processing
  // unavailable.
  w.mode.setValueToControl();
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(box->isEnabled());
  // What the box shows and what the mode stores part here. If unchecking the box also cleared the
  // value, the user's choice would be lost once the preference changed back.
  EXPECT_TRUE(w.mode.getRecommendImageSetting());

  // The mode shares this object, so changing it in place is enough, followed by the update call
  // that refreshes the box.
  prefs->setColorSetting(3, 0);
  w.mode.preferenceInfoIsUpdate();
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(box->isEnabled());
}

TEST(MultiScanMode, ShowTabNarrowsTheWindowOnceAndHiddenTabWidensItBack) {
  MsWindow w(msScanner(true, false, false, false, false, true));
  Quirel_MainWindow* window = w.window();
  // Wider than the narrowed window will be, so the mode has to lower this limit and later put it
  // back.
  window->setMinSize(fnd::Size(850, 638));
  const fnd::Rect before = window->frame();
  // The widths below are counted from 1000, so the test stops if the window didn't take that size.
  ASSERT_EQ(before.size.width, 1000);

  w.mode.showTab();
  EXPECT_EQ(window->frame().size.width, 350);
  // The right edge stays at 1100, so the left edge moves from 100 to 750.
  EXPECT_EQ(window->frame().origin.x + window->frame().size.width, before.origin.x + before.size.width);
  // The width taken away, 1000 - 350, kept so that hiddenTab can give it back.
  EXPECT_EQ(w.mode.getHiddenWidth(), 650);
  // Equal smallest and largest widths stop the user from resizing sideways; the height limits 638
  // and 3000 stay as they were.
  EXPECT_EQ(window->minSize(), fnd::Size(350, 638));
  EXPECT_EQ(window->maxSize(), fnd::Size(350, 3000));
  EXPECT_TRUE(w.frame->getFrameView()->isHidden());

  // Shown again while narrowed: the first width and limits stay the ones to come back to.
  w.mode.showTab();
  EXPECT_EQ(w.mode.getHiddenWidth(), 650);
  EXPECT_EQ(window->frame().size.width, 350);

  EXPECT_TRUE(w.mode.hiddenTab());
  EXPECT_EQ(window->frame(), before);
  EXPECT_EQ(window->minSize(), fnd::Size(850, 638));
  EXPECT_EQ(window->maxSize(), fnd::Size(4000, 3000));
  EXPECT_EQ(w.mode.getHiddenWidth(), 0);
  EXPECT_FALSE(w.frame->getFrameView()->isHidden());
  // With no hidden width left, a second call changes nothing and still returns true. Adding the
  // width again would make the window grow each time.
  EXPECT_TRUE(w.mode.hiddenTab());
  EXPECT_EQ(window->frame(), before);

  // At scale 2 the tab alone is 700 wide.
  w.mode.setUserSpaceScaleFactor(2.0);
  w.mode.showTab();
  // The fixed 350 is multiplied by the scale, which leaves 1000 - 700 = 300 to hide.
  EXPECT_EQ(window->frame().size.width, 700);
  EXPECT_EQ(w.mode.getHiddenWidth(), 300);
  w.mode.hiddenTab();
}

TEST(MultiScanMode, ScanStartPostsInOrderAndTheRecordOfTheGeneration) {
  struct Case {
    bool ver1400;
    const char* settingsPost;
  };
  // The generation decides which settings post asks for the record; the rest of the sequence is
  // the same for both.
  for (const Case c : {Case{true, "scanSettingFromAutoPost"}, Case{false, "scanSettingFromMultiPost"}}) {
    MsWindow w(msScanner(c.ver1400, false, false, false));
    // Must be listening before the scan starts, since the mode goes on with the record as soon as
    // its settings post returns.
    MsFiller filler;
    // Only its address matters: it identifies the sender of the outward posts.
    int uim = 0;
    w.mode.setUIMObject(&uim);
    w.mode.getResultCbx()->setCheck(true);
    w.mode.getResultCbx()->checkBoxAction();
    // Opened after the check box action, so that the log holds nothing but the posts of the scan.
    PostLog log(kMsOutward);
    w.mode.getScanBtn()->ScanBTAction();
    // The order is part of the check: the result window is asked for only once the record has been
    // filled, yet before the scan request, and the save settings come last.
    EXPECT_EQ(msNames(log), (std::vector<std::string>{"setStandardModeIDPost", c.settingsPost,
                                                      "needScanResultWindowPost", "MultiScanMode_Scan",
                                                      "ntfQuirel_SaveInfo"}));
    // The cast to the base matters, as the address of a base part can differ from that of the
    // whole object.
    EXPECT_EQ(filler.modeObject, static_cast<ModeLink*>(&w.mode));
    const PostLog::Post* scan = log.find("MultiScanMode_Scan");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->sender, &uim);
    // Present because msScanner sets "ImageDocumentTypeToSM".
    EXPECT_TRUE(scan->info.contains("IMAGEDOCUMENTTYPE"));
    EXPECT_FALSE(scan->info.contains("INPUTDOCUMENTSIZE"));
    // The single crop that the filler put into the record.
    EXPECT_EQ(scan->info.array("CropItem").size(), 1u);
    // The save settings come from this mode's preferences, as after a basic-mode scan.
    const PostLog::Post* save = log.find("ntfQuirel_SaveInfo");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->sender, &uim);
    EXPECT_EQ(save->info.integer("SaveFileFormat"), w.mode.getPreferenceInfo()->getFileFormat());
    EXPECT_TRUE(save->info.contains("isLargeTif"));
    // The controls stay disabled until the end of the scan.
    EXPECT_NE(w.mode.getDisabledView(), nullptr);
    EXPECT_FALSE(w.mode.getScanBtn()->getColorPushBT()->isEnabled());
  }
}

TEST(MultiScanMode, ScanWithoutResultWindowSendsNoResultRequest) {
  MsWindow w(msScanner(true, false, false, false));
  MsFiller filler;
  PostLog log(kMsOutward);
  w.mode.MsScanStart(fnd::Notification{});
  // The result box was never ticked here, so only this post drops out and the scan itself still
  // goes.
  EXPECT_EQ(log.find("needScanResultWindowPost"), nullptr);
  EXPECT_NE(log.find("MultiScanMode_Scan"), nullptr);
}

TEST(MultiScanMode, RefusedRecordSendsNothingAndGivesTheControlsBack) {
  MsWindow w(msScanner(true, false, false, false));
  MsFiller filler;
  filler.refuse = true;
  // Ticked, so that a missing result window request below can only come from the refusal.
  w.mode.getResultCbx()->setCheck(true);
  w.mode.getResultCbx()->checkBoxAction();
  PostLog log(kMsOutward);
  // The refusal reaches the caller as false. The controls were disabled for the scan, and with no
  // scan to end it the mode has to enable them again itself.
  EXPECT_FALSE(w.mode.MsScanStart(fnd::Notification{}));
  EXPECT_EQ(log.find("MultiScanMode_Scan"), nullptr);
  EXPECT_EQ(log.find("needScanResultWindowPost"), nullptr);
  EXPECT_EQ(log.find("ntfQuirel_SaveInfo"), nullptr);
  EXPECT_EQ(w.mode.getDisabledView(), nullptr);
  EXPECT_TRUE(w.mode.getScanBtn()->getColorPushBT()->isEnabled());
  EXPECT_TRUE(w.window()->isEnabled());
}

TEST(MultiScanMode, EnablingLaysTheOverlayAndSkipsAClosingWindow) {
  MsWindow w(msScanner(true, true, true, true, false, true));
  w.mode.setEnabledAllControl(false);
  ASSERT_NE(w.mode.getDisabledView(), nullptr);
  // The overlay lies on the content view of the whole window, not just on the tab.
  EXPECT_EQ(w.mode.getDisabledView()->superview(), w.window()->contentView());
  EXPECT_FALSE(w.window()->isEnabled());
  EXPECT_FALSE(w.mode.getDuplexADFCbx()->isEnabled());
  EXPECT_TRUE(w.mode.getHelpBtn()->getIconBT()->toolTip().empty());
  w.mode.setEnabledAllControl(false);  // still one overlay
  // The overlay must be the last subview to lie above the others.
  EXPECT_EQ(w.window()->contentView()->subviews().back(), w.mode.getDisabledView());

  // While the window is closing, the call to enable returns without touching the overlay. Once the
  // flag is cleared, the same call removes it.
  w.window()->setCloseFlg(true);
  w.mode.setEnabledAllControl(true);
  EXPECT_NE(w.mode.getDisabledView(), nullptr);
  w.window()->setCloseFlg(false);
  w.mode.setEnabledAllControl(true);
  EXPECT_EQ(w.mode.getDisabledView(), nullptr);
  EXPECT_TRUE(w.mode.getDuplexADFCbx()->isEnabled());
  EXPECT_FALSE(w.mode.getHelpBtn()->getIconBT()->toolTip().empty());

  // After the preferences the controls stay disabled while the main window is.
  w.mode.setEnabledAllControl(false);
  // Updating after the preferences refreshes the controls and must not enable them while the
  // window is still disabled.
  w.mode.preferenceInfoIsUpdate();
  EXPECT_FALSE(w.mode.getScanBtn()->getColorPushBT()->isEnabled());
}

TEST(MultiScanMode, ResultWindowStatusFollowsItsPosts) {
  // The mode listens from its construction on, with no scanner, window or rows given to it.
  Quirel_MultiScanMode mode;
  auto& center = fnd::NotificationCenter::defaultCenter();
  center.post("setResultShowStatusPost", nullptr);
  EXPECT_TRUE(mode.getResultShowStatus());
  center.post("setResultCloseStatusPost", nullptr);
  EXPECT_FALSE(mode.getResultShowStatus());
}

TEST(MultiScanMode, HelpLinksOpenTheirPagesAndTellTheScannerOnNewModels) {
  for (bool ver1700 : {true, false}) {
    MsWindow w(msScanner(true, false, false, false, false, true, ver1700));
    PostLog log(kMsOutward);
    w.mode.getHelpBtn()->HelpBTAction();
    // The link in the how-to-put row, reached through its handler; its numbers are 4 where the
    // help button's are 3.
    w.mode.MsShowHowToPut(fnd::Notification{});
    if (ver1700) {
      // Each link first tells the scanner and then opens its page, so two links give four posts.
      // Older models get the two page requests alone.
      ASSERT_EQ(msNames(log), (std::vector<std::string>{"setALMUserInterfaceData", "OpenHelpBookPost",
                                                        "setALMUserInterfaceData", "OpenHelpBookPost"}));
      EXPECT_EQ(log.posts[0].info.integer("HELP"), 3);
      EXPECT_EQ(log.posts[0].sender, nullptr);
      EXPECT_EQ(log.posts[2].info.integer("HELP"), 4);
    } else {
      ASSERT_EQ(msNames(log), (std::vector<std::string>{"OpenHelpBookPost", "OpenHelpBookPost"}));
    }
    // On new models the scanner's post comes first, which moves the first page request from index
    // 0 to 1.
    const PostLog::Post& open = log.posts[ver1700 ? 1 : 0];
    EXPECT_EQ(open.info.integer("HelpMode"), 3);
    // Compares addresses: the request carries the mode's own scanner information object, not one
    // like it.
    EXPECT_EQ(open.info.get("ScannerInfo").toObject<Quirel_UIScannerInfo>().get(), w.mode.getScannerInfo());
    EXPECT_EQ(log.posts.back().info.integer("HelpMode"), 4);
  }
}

TEST(MultiScanMode, ThePreviewModelFillsARequestThatLeavesFindingToTheScanner) {
  // The simulated scanner scans one image per document for "OnePass" 2, 4 or 6 from the platen.
  struct Case {
    bool ver1400;
    int onePass;
  };
  for (const Case c : {Case{true, 6}, Case{false, 2}}) {
    // The real model answers the settings posts in place of MsFiller, so it has to exist before
    // the scan starts.
    Quirel_PreviewInfo preview;
    MsWindow w(msScanner(c.ver1400, false, false, false));
    const fnd::Dictionary entry = msEntry({0, 1, 2, 3, 4}, {0, 1, 2, 3});
    w.mode.setMultiScanItem(&entry, false);
    PostLog log(kMsOutward);
    ASSERT_TRUE(w.mode.MsScanStart(fnd::Notification{}));
    const PostLog::Post* scan = log.find("MultiScanMode_Scan");
    ASSERT_NE(scan, nullptr);
    // The value depends on the generation: 6 from version 14 on, 2 for the older form.
    EXPECT_EQ(scan->info.integer("OnePass"), c.onePass);
    EXPECT_EQ(scan->info.integer("InputSource"), 0);
    // Stops the test before the first crop is read from an empty list.
    ASSERT_FALSE(scan->info.array("CropItem").empty());
    EXPECT_EQ(scan->info.array("CropItem")[0]["Resolution"].toInteger(), 300);
  }
}
