// Which scanners the launcher keeps, their order, the dialog with several, and removal.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "LauncherTestSupport.h"
#include "capture/Constants.h"
#include "capture/DeviceBrowser.h"
#include "capture/ScannerDevice.h"
#include "foundation/Timer.h"
#include "kit/Sheet.h"
#include "launcher/ProcessImageDialog.h"

namespace launchertest {
namespace {

constexpr const char* kVirtualScanner = "Vantrel TS-800 Virtual";

// A device file named by the environment that is a folder: the search ends at once with nothing.
std::string deviceFileThatIsAFolder(const std::string& name) {
  const std::string directory = (testenv::freshFolder(name) / "folder.plist").string();
  std::filesystem::create_directory(directory);
  return directory;
}

// The message box a modal run shows; any other modal window is ended at once (null).
Zorvik_ShowMessageDialog* messageBoxOrStop(kit::Window& w) {
  auto* box = dynamic_cast<Zorvik_ShowMessageDialog*>(&w);
  if (!box) kit::Application::shared().stopModalWithCode(0);
  return box;
}

TEST_F(LauncherTest, OnlyListedUsbScannersOfTheMakerAreKept) {
  const std::string file = writeDeviceFile(
      "filter", {
                    {"Other Maker Scanner", "ID-VENDOR", "USB", 0x1234},
                    {kVirtualScanner, "ID-NETWORK", "TCP/IP"},
                    {"Vantrel Unlisted 9", "ID-UNLISTED", "USB"},
                    {kVirtualScanner, "ID-KEPT", "USB"},
                });
  // The other maker's device carries a listed name, so only its vendor keeps it out.
  Zorvik_AppDelegate::setDeviceListPath(writeDeviceList("filter-list", {kVirtualScanner, "Other Maker Scanner"}));
  Zorvik_AppDelegate& d = makeDelegate(file);
  launch();
  ASSERT_TRUE(runUntil([&] { return log->calls.size() >= 2; }));
  EXPECT_EQ(d.deviceNames(), std::vector<std::string>{kVirtualScanner});
  ASSERT_EQ(d.scanners().size(), 1u);
  EXPECT_EQ(d.scanners()[0]->UUIDString(), "ID-KEPT");
  auto opened = log->devices.at(0).get("ICScannerDevice").toObject<capture::ScannerDevice>();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->UUIDString(), "ID-KEPT");
}

TEST_F(LauncherTest, NothingKeptAfterTheLastReportShowsError08AndEnds) {
  const std::string file = writeDeviceFile("nothing", {{"Other Maker Scanner", "ID-1", "USB", 0x1234},
                                                       {"Vantrel Unlisted 9", "ID-2", "USB"}});
  Zorvik_AppDelegate& d = makeDelegate(file);
  answerNextMessage();
  launch();
  EXPECT_TRUE(kit::Application::shared().isTerminated());
  EXPECT_EQ(messages, std::vector<std::string>{textOf("PVTO_ERROR_08")});
  EXPECT_TRUE(d.deviceNames().empty());
}

// A device file named by the environment that cannot be read (a pipe, a folder, a file cut
// short): the one message names the file and why, rather than only that no scanner was found.
TEST_F(LauncherTest, ADeviceFileThatCannotBeReadIsNamedWithItsReason) {
  const std::filesystem::path folder = testenv::freshFolder("unreadable-device-files");
  const std::string pipe = (folder / "pipe.plist").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string directory = (folder / "folder.plist").string();
  std::filesystem::create_directory(directory);
  const std::string whole = writeDeviceFile("whole", {{kVirtualScanner, "ID-1", "USB"}});
  std::ifstream in(whole);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = (folder / "cut.plist").string();
  std::ofstream(cut) << text.substr(0, text.size() / 2);
  const struct {
    std::string path;
    const char* why;  // a part of the reason said
  } cases[] = {{pipe, "not a regular file"}, {directory, "not a regular file"}, {cut, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const testenv::ScopedEnv named(capture::kDeviceFileVariable, c.path);
    messages.clear();
    makeDelegate(std::string());
    answerNextMessage();
    launch();
    ASSERT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }, 400)) << "the program ended";
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    EXPECT_NE(messages[0], textOf("PVTO_ERROR_08"));
    EXPECT_NE(messages[0].find(c.path), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find(c.path), messages[0].rfind(c.path)) << "named once: " << messages[0];
    EXPECT_NE(messages[0].find(c.why), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("(") + 1, messages[0].find(")")) << "a reason is given: " << messages[0];
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    kit::Application::shared().resetTerminated();
  }
}

// The search may end before the launch: the no-scanner message comes from the search's end, and
// the launch that follows neither puts up the searching notice beside it nor says it again.
TEST_F(LauncherTest, ASearchEndedBeforeTheLaunchShowsNoSearchingNoticeAndOneMessage) {
  const std::string directory = deviceFileThatIsAFolder("search-ended-first");
  const testenv::ScopedEnv named(capture::kDeviceFileVariable, directory);
  Zorvik_AppDelegate& d = makeDelegate(std::string());
  // Whether the searching notice was ever up once the message had been shown.
  bool noticeWithMessage = false;
  auto watch = fnd::Timer::scheduled(
      0.02, true,
      [&](fnd::Timer&) {
        if (!messages.empty() && d.searchingNotice().isShowing()) noticeWithMessage = true;
      },
      fnd::kCommonModes);
  kit::Application::shared().onNextModalWindow([&](kit::Window& w) {
    auto* box = messageBoxOrStop(w);
    if (!box) return;
    messages.push_back(box->textView()->stringValue());
    // The launch comes while the message is up, as the program's loop brings it.
    launch();
    box->okButton()->performClick();
  });
  ASSERT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }, 400)) << "the program ended";
  watch->invalidate();
  EXPECT_FALSE(noticeWithMessage) << "the searching notice came up beside the message";
  EXPECT_FALSE(d.searchingNotice().isShowing());
  ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
  EXPECT_NE(messages[0].find(directory), std::string::npos) << messages[0];
}

// The search ends while the launch waits with the searching notice just put up: the notice goes
// as the box saying no scanner can be used comes, and while the box is up nothing is left of it
// that a window manager could still show (one that took up the notice's show after its hide
// mapped it beneath the box): no native window waits there for its widget's deletion.
TEST_F(LauncherTest, TheSearchingNoticeLeavesNoWindowBeneathTheBoxThatEndsItsWait) {
  const testenv::ScopedEnv named(capture::kDeviceFileVariable, deviceFileThatIsAFolder("search-ends-in-the-wait"));
  Zorvik_AppDelegate& d = makeDelegate(std::string());
  const QString noticeTitle = QString::fromStdString(textOf("PVTO_PVTO_TITLE"));
  ASSERT_FALSE(noticeTitle.isEmpty());
  std::vector<std::string> left;
  kit::Application::shared().onNextModalWindow([&](kit::Window& w) {
    auto* box = messageBoxOrStop(w);
    if (!box) return;
    messages.push_back(box->textView()->stringValue());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget == box->nativeWidget() || widget->windowTitle() != noticeTitle) continue;
      if (widget->windowHandle() && widget->windowHandle()->handle())
        left.push_back(widget->isVisible() ? "shown" : "hidden");
    }
    box->okButton()->performClick();
  });
  launch();
  ASSERT_TRUE(runUntil([] { return kit::Application::shared().isTerminated(); }, 400)) << "the program ended";
  EXPECT_EQ(d.searchingNotice().lastShownKey(), "IDMAC_SEARCHING_SCANNER") << "the launch put the notice up";
  ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
  EXPECT_TRUE(left.empty()) << "notice windows beside the box: " << testing::PrintToString(left);
}

TEST_F(LauncherTest, EverySaneDeviceIsKeptAndTheDialogOpensTheChosenOne) {
  testenv::SaneTestBackend sane;
  // The file's device of another maker stays out; both of SANE's test devices are kept.
  const std::string file = writeDeviceFile("sane", {{"Other Maker Scanner", "ID-VENDOR", "USB", 0x1234}});
  Zorvik_AppDelegate& d = makeDelegate(file);
  launch();
  ASSERT_TRUE(runUntil([&] { return d.deviceSelectWindow()->isVisible(); }));
  const auto scanners = d.scanners();
  ASSERT_EQ(scanners.size(), 2u);
  EXPECT_EQ(scanners[0]->UUIDString(), "test:0");
  EXPECT_EQ(scanners[1]->UUIDString(), "test:1");
  // Two devices of one name: each row says which device it is, by its SANE name.
  EXPECT_EQ(d.scannersTableView()->valueAt(0, 0).toString(), "Noname frontend-tester (test:0)");
  EXPECT_EQ(d.scannersTableView()->valueAt(0, 1).toString(), "Noname frontend-tester (test:1)");
  // The second is the one opened.
  d.scannersTableView()->selectRow(1, false);
  ASSERT_TRUE(d.okButton()->performClick());
  ASSERT_EQ(log->devices.size(), 1u);
  EXPECT_EQ(log->devices.at(0).string("DeviceName"), "Noname frontend-tester");
  EXPECT_EQ(log->devices.at(0).get("ICScannerDevice").toObject<capture::ScannerDevice>()->UUIDString(), "test:1");
}

// The default file's virtual scanner is reported at once, but the launcher opens an only scanner
// once SANE's search has ended: SANE's device, found later, takes its place and is the one opened.
TEST_F(LauncherTest, ASaneDeviceFoundLaterReplacesTheVirtualScannerAndIsOpened) {
  testenv::SaneTestBackend sane("number_of_devices 1\n");
  ::unsetenv(capture::kDeviceFileVariable);
  Zorvik_AppDelegate& d = makeDelegate("");
  launch();
  ASSERT_TRUE(runUntil([&] { return !log->devices.empty(); }));
  ASSERT_EQ(log->devices.size(), 1u);
  EXPECT_EQ(log->devices.at(0).string("DeviceName"), "Noname frontend-tester");
  ASSERT_EQ(d.scanners().size(), 1u);
  EXPECT_EQ(d.scanners()[0]->UUIDString(), "test:0");
  EXPECT_FALSE(d.deviceSelectWindow()->isVisible());
}

// Two listed scanners of one model in the device file: the rows differ by the devices'
// identifiers, the one chosen is the one opened and remembered by its row; once one goes, the
// other is listed by its name alone.
TEST_F(LauncherTest, TwoScannersOfOneModelAreToldApartByTheirIdentifiers) {
  const std::string file = writeDeviceFile("twins", {{kVirtualScanner, "ID-TWO", "USB"}, {kVirtualScanner, "ID-ONE", "USB"}});
  Zorvik_AppDelegate& d = makeDelegate(file);
  launch();
  ASSERT_TRUE(runUntil([&] { return d.deviceSelectWindow()->isVisible(); }));
  const std::vector<std::string> rows = {std::string(kVirtualScanner) + " (ID-ONE)", std::string(kVirtualScanner) + " (ID-TWO)"};
  EXPECT_EQ(d.deviceNames(), rows);
  for (int row = 0; row < 2; ++row) EXPECT_EQ(d.scannersTableView()->valueAt(0, row).toString(), rows[row]);
  ASSERT_EQ(d.scanners().size(), 2u);
  EXPECT_EQ(d.scanners()[0]->UUIDString(), "ID-ONE");
  EXPECT_EQ(d.scanners()[1]->UUIDString(), "ID-TWO");

  ASSERT_TRUE(d.deviceBrowser().removeDevice("ID-ONE"));
  EXPECT_EQ(d.deviceNames(), std::vector<std::string>{kVirtualScanner});
  d.scannersTableView()->selectRow(0, false);
  ASSERT_TRUE(d.okButton()->performClick());
  ASSERT_EQ(log->devices.size(), 1u);
  EXPECT_EQ(log->devices.at(0).get("ICScannerDevice").toObject<capture::ScannerDevice>()->UUIDString(), "ID-TWO");
}

TEST_F(LauncherTest, TheChosenOfTwoScannersOfOneModelIsRememberedByItsRow) {
  const std::string file = writeDeviceFile("twins-kept", {{kVirtualScanner, "ID-ONE", "USB"}, {kVirtualScanner, "ID-TWO", "USB"}});
  Zorvik_AppDelegate& d = makeDelegate(file);
  launch();
  ASSERT_TRUE(runUntil([&] { return d.deviceSelectWindow()->isVisible(); }));
  d.scannersTableView()->selectRow(1, false);
  ASSERT_TRUE(d.okButton()->performClick());
  EXPECT_EQ(fnd::UserDefaults::standard().string(Zorvik_AppDelegate::kSelectDeviceName),
            std::string(kVirtualScanner) + " (ID-TWO)");
  EXPECT_EQ(log->devices.at(0).get("ICScannerDevice").toObject<capture::ScannerDevice>()->UUIDString(), "ID-TWO");
}

TEST(LauncherNames, SupportedNamesMatchExactly) {
  const std::vector<std::string> names = {"Vantrel TS-800 Virtual", "B"};
  EXPECT_TRUE(Zorvik_AppDelegate::isSupportedDevice(names, "Vantrel TS-800 Virtual"));
  EXPECT_FALSE(Zorvik_AppDelegate::isSupportedDevice(names, "vantrel ts-800 virtual"));
  EXPECT_FALSE(Zorvik_AppDelegate::isSupportedDevice(names, "Vantrel TS-800"));
  EXPECT_FALSE(Zorvik_AppDelegate::isSupportedDevice({}, "B"));
}

class SeveralScannersTest : public LauncherTest {
 protected:
  // Three listed scanners, reported in an order that neither byte order nor report order
  // would give case-insensitively.
  Zorvik_AppDelegate& launchWithThree() {
    Zorvik_AppDelegate::setDeviceListPath(writeDeviceList("three-list", {"gamma scan", "Beta Scan", "alpha Scan"}));
    const std::string file =
        writeDeviceFile("three", {{"gamma scan", "ID-G"}, {"Beta Scan", "ID-B"}, {"alpha Scan", "ID-A"}});
    Zorvik_AppDelegate& d = makeDelegate(file);
    launch();
    EXPECT_TRUE(runUntil([&] { return d.deviceSelectWindow()->isVisible(); }));
    return d;
  }
};

TEST_F(SeveralScannersTest, NamesSortIgnoringCaseAndTheScannersFollow) {
  Zorvik_AppDelegate& d = launchWithThree();
  const std::vector<std::string> expected = {"alpha Scan", "Beta Scan", "gamma scan"};
  EXPECT_EQ(d.deviceNames(), expected);
  const auto scanners = d.scanners();
  ASSERT_EQ(scanners.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(scanners[i]->name(), expected[i]);
  // The dialog waits for a choice; nothing is opened yet.
  EXPECT_TRUE(log->calls.empty());
  EXPECT_FALSE(d.searchingNotice().isShowing());
  for (int row = 0; row < 3; ++row) EXPECT_EQ(d.scannersTableView()->valueAt(0, row).toString(), expected[row]);
}

TEST_F(SeveralScannersTest, OkOpensTheChosenScannerAndClosesTheOthersSessions) {
  Zorvik_AppDelegate& d = launchWithThree();
  d.scannersTableView()->selectRow(2, false);
  ASSERT_TRUE(d.okButton()->performClick());
  EXPECT_EQ(log->calls, (std::vector<std::string>{"dtScannerOpenDevice", "dtScannerOpenUserInterface"}));
  EXPECT_EQ(log->devices.at(0).string("DeviceName"), "gamma scan");
  EXPECT_EQ(log->devices.at(0).get("ICScannerDevice").toObject<capture::ScannerDevice>()->UUIDString(), "ID-G");
  EXPECT_EQ(fnd::UserDefaults::standard().string(Zorvik_AppDelegate::kSelectDeviceName), "gamma scan");
  EXPECT_FALSE(d.deviceSelectWindow()->isVisible());
  runUntil([] { return false; }, 4);
  for (const auto& s : d.scanners()) EXPECT_EQ(s->hasOpenSession(), s->UUIDString() == "ID-G") << s->name();
  // Once the interface is open, OK does nothing more.
  d.okButton()->performClick();
  EXPECT_EQ(log->calls.size(), 2u);
}

TEST_F(SeveralScannersTest, RemovingTheChosenScannerClearsTheChoiceAndDisablesOk) {
  Zorvik_AppDelegate& d = launchWithThree();
  kit::TableView& table = *d.scannersTableView();
  table.selectRow(1, false);  // Beta
  ASSERT_TRUE(d.okButton()->isEnabled());
  ASSERT_TRUE(d.deviceBrowser().removeDevice("ID-B"));
  EXPECT_EQ(d.deviceNames(), (std::vector<std::string>{"alpha Scan", "gamma scan"}));
  EXPECT_EQ(table.selectedRow(), -1);
  EXPECT_FALSE(d.okButton()->isEnabled());
  // OK with nothing chosen opens nothing; choosing again makes OK usable.
  d.okButton()->performClick();
  EXPECT_TRUE(log->calls.empty());
  table.selectRow(0, false);
  EXPECT_TRUE(d.okButton()->isEnabled());

  // The most recently added scanner is the current device; its removal clears it.
  ASSERT_TRUE(d.device());
  const std::string current = d.device()->UUIDString();
  ASSERT_TRUE(d.deviceBrowser().removeDevice(current));
  EXPECT_FALSE(d.device());
  ASSERT_EQ(d.scanners().size(), 1u);
  ASSERT_TRUE(d.deviceBrowser().removeDevice(d.scanners()[0]->UUIDString()));
  EXPECT_TRUE(d.deviceNames().empty());
  EXPECT_FALSE(d.okButton()->isEnabled());
}

TEST_F(SeveralScannersTest, TheScannerOpenedLastTimeIsPreselected) {
  fnd::UserDefaults::standard().set(Zorvik_AppDelegate::kSelectDeviceName, "gamma scan");
  Zorvik_AppDelegate& d = launchWithThree();
  // The table asks for its rows when it draws; the remembered one is then selected once.
  d.deviceSelectWindow()->display();
  EXPECT_EQ(d.scannersTableView()->selectedRow(), 2);
}

TEST_F(SeveralScannersTest, DeviceErrorsShowOnTheDialogExceptScannerInformation) {
  Zorvik_AppDelegate& d = launchWithThree();
  capture::ScannerDevice& scanner = *d.scanners()[0];
  d.didEncounterError(scanner, capture::kErrorScannerInformation, "Status report");
  EXPECT_FALSE(kit::Sheet::attachedSheet(*d.deviceSelectWindow()));
  d.didEncounterError(scanner, -9972, "The scanner was disconnected.");
  kit::Window* sheet = kit::Sheet::attachedSheet(*d.deviceSelectWindow());
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->contentView()->findView([](kit::View& v) {
    auto* b = dynamic_cast<kit::Button*>(&v);
    return b && b->title() == "OK";
  }));
}

// A scanner whose session failed once (busy with another program, slow to answer) and later
// opens is usable again: another scanner's failure then leaves the program running with the
// choice open, rather than ending it as though no scanner were left.
TEST_F(SeveralScannersTest, AScannerWhoseSessionLaterWorksLeavesTheFailedList) {
  Zorvik_AppDelegate& d = launchWithThree();
  runUntil([] { return false; }, 4);
  const auto scanners = d.scanners();
  ASSERT_EQ(scanners.size(), 3u);
  answerNextMessage();
  d.didOpenSession(*scanners[0], capture::kErrorTimedOut);
  // Its next session opens.
  scanners[0]->requestCloseSession();
  ASSERT_TRUE(runUntil([&] { return !scanners[0]->hasOpenSession(); }));
  scanners[0]->requestOpenSession();
  ASSERT_TRUE(runUntil([&] { return scanners[0]->hasOpenSession(); }));
  answerNextMessage();
  d.didOpenSession(*scanners[1], capture::kErrorTimedOut);
  answerNextMessage();
  d.didOpenSession(*scanners[2], capture::kErrorTimedOut);
  runUntil([] { return false; }, 4);
  EXPECT_FALSE(kit::Application::shared().isTerminated()) << "a good scanner is listed";
  EXPECT_TRUE(d.deviceSelectWindow()->isVisible());
}

TEST_F(SeveralScannersTest, CancelEndsTheProgram) {
  Zorvik_AppDelegate& d = launchWithThree();
  d.cancelButton()->performClick();
  EXPECT_TRUE(kit::Application::shared().isTerminated());
  EXPECT_TRUE(log->calls.empty());
}

}  // namespace
}  // namespace launchertest

namespace launchertest {
namespace {

// A SANE network host that answers nothing for `seconds` and then hangs up: SANE's search (the
// network backend asks every host it knows) lasts that long. Each test process listens on a
// loopback address of its own, on SANE's port, so that tests running side by side do not meet.
class SlowSaneHost {
 public:
  explicit SlowSaneHost(double seconds) {
    const unsigned pid = static_cast<unsigned>(::getpid());
    address_ = "127." + std::to_string(1 + pid % 250) + "." + std::to_string(pid / 250 % 250) + ".9";
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(6566);
    ::inet_pton(AF_INET, address_.c_str(), &a.sin_addr);
    listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    thread_ = std::thread([this, seconds] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      std::vector<int> held;
      while (std::chrono::steady_clock::now() < end && !stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) == 1) {
          const int c = ::accept(fd_, nullptr, nullptr);
          if (c >= 0) held.push_back(c);
        }
      }
      for (int c : held) ::close(c);
      ::shutdown(fd_, SHUT_RDWR);
    });
  }
  ~SlowSaneHost() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  bool listening() const { return listening_; }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  int fd_ = -1;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The shipped device file lists two virtual scanners until SANE answers; SANE, slow to answer,
// has one scanner. The two were never a choice: the one real scanner opens without the dialog.
TEST_F(LauncherTest, WithTheShippedDeviceFileOneSlowSaneScannerOpensWithoutTheDialog) {
  SlowSaneHost host(3.0);
  ASSERT_TRUE(host.listening());
  testenv::SaneTestBackend sane("number_of_devices 1\n", "net\ntest");
  std::ofstream(testenv::root() / "sane" / "net.conf") << "connect_timeout = 5\n" << host.address() << "\n";
  testenv::ScopedEnv resources("TRIVOLAN_RESOURCE_DIR", testenv::shippedResourceDir().string());
  ::unsetenv(capture::kDeviceFileVariable);
  Zorvik_AppDelegate::setDeviceListPath((testenv::shippedResourceDir() / "VantrelDevice.plist").string());
  Zorvik_AppDelegate& d = makeDelegate("");
  launch();
  bool dialogSeen = false;
  bool virtualSeen = false;
  ASSERT_TRUE(runUntil([&] {
    dialogSeen = dialogSeen || d.deviceSelectWindow()->isVisible();
    virtualSeen = virtualSeen || d.scanners().size() >= 2;
    return !log->devices.empty();
  }));
  // The virtual pair was listed while SANE searched: the wait is what kept the dialog away.
  EXPECT_TRUE(virtualSeen);
  EXPECT_FALSE(dialogSeen);
  ASSERT_EQ(log->devices.size(), 1u);
  EXPECT_EQ(log->devices.at(0).string("DeviceName"), "Noname frontend-tester");
  EXPECT_FALSE(d.deviceSelectWindow()->isVisible());
}

// The shipped pair with no SANE scanner: the choice is offered once the search has ended, with
// a row chosen, so that Return opens a scanner.
TEST_F(LauncherTest, TheShippedPairIsOfferedWithARowChosen) {
  testenv::ScopedEnv resources("TRIVOLAN_RESOURCE_DIR", testenv::shippedResourceDir().string());
  ::unsetenv(capture::kDeviceFileVariable);
  Zorvik_AppDelegate::setDeviceListPath((testenv::shippedResourceDir() / "VantrelDevice.plist").string());
  Zorvik_AppDelegate& d = makeDelegate("");
  launch();
  ASSERT_TRUE(runUntil([&] { return d.deviceSelectWindow()->isVisible(); }));
  EXPECT_FALSE(d.deviceBrowser().isSearching());
  ASSERT_EQ(d.scanners().size(), 2u);
  EXPECT_EQ(d.scannersTableView()->selectedRow(), 0);
  EXPECT_TRUE(d.okButton()->isEnabled());
  ASSERT_TRUE(d.okButton()->performClick());
  ASSERT_EQ(log->devices.size(), 1u);
  EXPECT_EQ(log->devices.at(0).string("DeviceName"), d.deviceNames().at(0));
}

// Twins' rows show what of their identifiers differs, short enough for the list's column.
TEST(LauncherNames, TwinsShowThePartOfTheirIdentifiersThatDiffers) {
  struct Case {
    std::string identifier;
    std::vector<std::string> twins;
    std::string shown;
  };
  const std::string a = "5E1A0C2D-7B84-4F61-9A3C-0123456789AB";
  const std::string b = "5E1A0C2D-7B84-4F61-9A3C-0123456789CD";
  const std::string c = "9F00AA11-7B84-4F61-9A3C-0123456789AB";
  const Case cases[] = {
      {"test:0", {"test:0", "test:1"}, "test:0"},  // short: whole
      {a, {a, b}, "\u20260123456789AB"},            // the differing piece at the end
      {a, {a, c}, "5E1A0C2D\u2026"},                // at the start
      {a, {a, b, c}, "5E1A0C2D\u20260123456789AB"},  // one piece for each
      {"usb:bus-001-device-0042-port-7", {"usb:bus-001-device-0042-port-7", "usb:bus-001-device-0043-port-7"},
       "\u20260042\u2026"},
  };
  for (const Case& k : cases) EXPECT_EQ(Zorvik_AppDelegate::distinguishingPart(k.identifier, k.twins), k.shown) << k.identifier;
}

}  // namespace
}  // namespace launchertest
