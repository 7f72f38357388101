// The message boxes on screen (offscreen): button kinds and keys, answers, the main window's
// locks and the re-entry of close and box, the worker-thread path, the selector start and a
// screenshot of a typical box.

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "MessageBoxSupport.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "kit/RecordingWorkspace.h"
#include "ui/base/DSBundleStr.h"
#include "ui/base/LockHold.h"
#include "ui/windows/DisplayManager.h"
#include "ui/windows/GetMainWindowObj.h"
#include "ui/windows/KModal.h"
#include "ui/windows/MessageBoxPort.h"
#include "ui/windows/MessageFunctions.h"
#include "ui/windows/MessageThreadHop.h"
#include "ui/windows/NetErrorMsgDialog.h"
#include "ui/windows/ShowMessageDialog.h"

using namespace message_test;

namespace {

// Runs the message boxes modally and answers them from inside the run. A test first queues a
// responder with onNextModalWindow, then makes the call that shows the box; the responder inspects
// the window and clicks or presses a key, which ends the run and lets the call return its answer.
// Queuing has to come first, because the call does not return until the box is answered. Worker
// tests turn the main run loop themselves while they wait, and lock tests use a controller that
// hands its window and locks to whoever asks by notification.
kit::Application& app() { return kit::Application::shared(); }

// The search accepts nothing but a kit::Button, so the static_cast back from View holds. Without a
// match the result is null, and callers have to check it.
kit::Button* buttonTitled(kit::Window& window, const std::string& title) {
  kit::View* v = window.contentView()->findView([&](kit::View& view) {
    auto* b = dynamic_cast<kit::Button*>(&view);
    return b && b->title() == title;
  });
  return static_cast<kit::Button*>(v);
}

void click(kit::Window& window, const std::string& title) {
  kit::Button* b = buttonTitled(window, title);
  // EXPECT rather than ASSERT, because ASSERT would return here and skip the abort below.
  EXPECT_NE(b, nullptr) << title;
  if (b) b->performClick();
  else app().abortModal();  // never leave a run waiting
}

// The box's own OK button, whatever the tables call it.
void clickOk(kit::Window& window) { dynamic_cast<Quirel_ShowMessageDialog&>(window).okButton()->performClick(); }

// The event enters through the application as a typed key would, so the test covers the key's
// whole way to the box and not just a button's click.
void pressKey(kit::Window& window, const std::string& key) {
  app().sendEvent(kit::Event::keyEvent(kit::EventType::KeyDown, key, 0, &window));
}

// Both kinds of box derive from Quirel_MessageBoxWindow, so this serves either. For another window
// the marker text makes the caller's comparison fail with a readable value.
std::string shownText(kit::Window& window) {
  auto* box = dynamic_cast<Quirel_MessageBoxWindow*>(&window);
  return box ? box->textField()->stringValue() : std::string("<not a message box>");
}

// The main-window controller answering "setMainWindowObjectMesPost".
class Controller {
 public:
  Controller()
      : window(fnd::Rect(0, 0, 300, 200), kit::kTitledWindowMask),
        token(fnd::NotificationCenter::defaultCenter().observe(
            Quirel_GetMainWindowObj::kPostName, nullptr, [this](const fnd::Notification& n) {
              // A notification without a carrier is ignored. Otherwise the asker gets pointers to
              // this object's members, so the controller has to outlive the box.
              if (auto carrier = Quirel_GetMainWindowObj::fromNotification(n)) {
                carrier->setMainWindowObject(&window);
                carrier->setEndScanLockObject(&endScanLock);
                carrier->setMessageLockObject(&messageLock);
              }
            })) {}
  kit::Window window;
  fnd::Lock endScanLock, messageLock;
  // Declared last, so it is built after the window and locks that its callback hands out, and
  // destroyed before them.
  fnd::NotificationCenter::Token token;
};

class MessageBox : public ::testing::Test {
 protected:
  // Writes the badge picture once per process, before the bundle is loaded, so that the boxes can
  // find it.
  void SetUp() override { testBundleWithBadge(); }
  // A responder still waiting means that a box the test expected did not come up.
  void TearDown() override { EXPECT_EQ(app().pendingModalResponders(), 0u); }
  DataSourceAnswer ds{kProgramBundle};
};

}  // namespace

// Return goes to the default button: OK for kinds 0, 1 and 7, Cancel for kind 2. Kind 0 hides
// Cancel, and kind 7 shows it without a key. The boxes are built here but not run.
TEST_F(MessageBox, ButtonKindsSetKeysAndVisibility) {
  struct Case {
    std::int32_t kind;
    const char* okKey;
    const char* cancelKey;
    bool cancelHidden;
  } cases[] = {{0, "\r", "", true}, {1, "\r", "\x1b", false}, {2, "", "\r", false}, {7, "\r", "", false}};
  for (const Case& c : cases) {
    auto box = Quirel_ShowMessageDialog::initMessageID("Text", c.kind, 0);
    EXPECT_EQ(box->okButton()->keyEquivalent(), c.okKey) << c.kind;
    EXPECT_EQ(box->cancelButton()->keyEquivalent(), c.cancelKey) << c.kind;
    EXPECT_EQ(box->cancelButton()->isHidden(), c.cancelHidden) << c.kind;
    EXPECT_EQ(box->okButton()->title(), "OK");
    EXPECT_EQ(box->cancelButton()->title(), "Cancel");
    EXPECT_EQ(box->level(), 12);
    EXPECT_EQ(box->styleMask(), static_cast<unsigned>(kit::kTitledWindowMask));
    // Text, caution sign, badge, OK, Cancel.
    const auto& views = box->contentView()->subviews();
    // The checks below go by position, so a view added or moved in the box changes these indexes.
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[0], box->textField());
    EXPECT_EQ(views[3], box->okButton());
    EXPECT_EQ(views[4], box->cancelButton());
    EXPECT_FALSE(box->textField()->acceptsFirstResponder());
  }
}

// Both boxes carry the scanner windows' caption, never the toolkit's fallback (the program's name).
TEST_F(MessageBox, BothBoxesAreTitledScanner) {
  for (bool network : {false, true}) {
    Quirel_KModal runner;
    runner.makeShowMessage("Titled", 1, 0, network);
    std::string title;
    app().onNextModalWindow([&](kit::Window& w) {
      // The title is copied during the run, because the runner lets go of its box when the run
      // ends.
      title = w.title();
      click(w, network ? "Exit" : "OK");
    });
    runner.onMainThread();
    EXPECT_EQ(title, "Scanner") << network;
  }
}

// Kind 7 gives Cancel no key and kind 2 gives it Return, yet Escape answers 0 for both. Escape
// therefore has to work apart from the buttons' key equivalents.
TEST_F(MessageBox, ReturnAndEscapeAnswerAsTheKindSays) {
  struct Case {
    std::int32_t kind;
    const char* key;
    std::int32_t answer;
  } cases[] = {{0, "\r", 1},    {0, "\x1b", 1},  // a notice: Escape is its only button
               {1, "\r", 1},    {1, "\x1b", 0},  {2, "\r", 0},  // kind 2: Cancel is the default
               {2, "\x1b", 0},  {7, "\r", 1},    {7, "\x1b", 0}};
  for (const Case& c : cases) {
    Quirel_KModal runner;
    runner.makeShowMessage("Key test", c.kind, 0, false);
    app().onNextModalWindow([&](kit::Window& w) {
      // If the key ended the run, this window is no longer the modal one. If not, the opposite
      // button is clicked, so that an ignored key gives the wrong answer instead of passing.
      pressKey(w, c.key);
      // A key the box does not answer to leaves it running; end it by its own button.
      if (app().modalWindow() == &w) click(w, c.answer == 1 ? "Cancel" : "OK");
    });
    // Prints the key as a number, 13 for Return and 27 for Escape, since the characters themselves
    // do not show in a log.
    EXPECT_EQ(runner.onMainThread(), c.answer) << c.kind << " " << int(c.key[0]);
    // After the run the runner no longer points to the box.
    EXPECT_EQ(runner.alertDialog(), nullptr);
  }
}

TEST_F(MessageBox, AButtonActsOnceAndTheBoxKeepsLevelTwelve) {
  Quirel_KModal runner;
  runner.makeShowMessage("Once", 1, 0, false);
  app().onNextModalWindow([&](kit::Window& w) {
    auto& box = dynamic_cast<Quirel_ShowMessageDialog&>(w);
    box.setLevel(3);
    // Called by hand to stand for a window update; the box has to put its level back from 3 to 12
    // there.
    box.windowDidUpdate(box);
    EXPECT_EQ(box.level(), 12);
    box.okButton()->performClick();
    // The clicked button has let go of its action, so a second click sends nothing.
    EXPECT_FALSE(box.okButton()->hasAction());
    // The untouched button keeps its action. Letting go happens per button, not for the whole box.
    EXPECT_TRUE(box.cancelButton()->hasAction());
  });
  EXPECT_EQ(runner.onMainThread(), 1);
}

TEST_F(MessageBox, ShowFunctionAnswersOneForOkAndZeroForCancelWithTheFullText) {
  for (auto [title, answer] : {std::pair<const char*, int>{"OK", 1}, {"Cancel", 0}}) {
    std::string seen;
    // The title is copied into the capture because C++17 does not let a lambda capture a
    // structured binding by name.
    app().onNextModalWindow([&, t = std::string(title)](kit::Window& w) {
      seen = shownText(w);
      click(w, t);
    });
    // The three numbers after the message number are joined with dots and follow the text after
    // two carriage returns, here 0, 30 and 0 as "0.30.0". When the three are zero, as in the next
    // test, nothing is added.
    EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1211, 0, 30, 0), answer);
    EXPECT_EQ(seen,
              "The document feeder is out of paper. Load paper and click OK, or click Cancel to stop.\r\r0.30.0");
  }
}

TEST_F(MessageBox, AnUnknownNumberShowsTheGeneralTextWithOkAlone) {
  std::string seen;
  bool cancelHidden = false;
  app().onNextModalWindow([&](kit::Window& w) {
    seen = shownText(w);
    cancelHidden = dynamic_cast<Quirel_ShowMessageDialog&>(w).cancelButton()->isHidden();
    pressKey(w, "\r");
  });
  // Return answers 1, so OK is the default as well as the one visible button.
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(4242, 0, 0, 0), 1);
  EXPECT_EQ(seen, "An unexpected problem occurred.");
  EXPECT_TRUE(cancelHidden);
}

TEST_F(MessageBox, ArgumentsFillTheTextLiterally) {
  // Messages 5 and 6 come from the test catalogue, which stays in force until the end of this
  // test.
  CatalogueOverride over(testCatalogue());
  DataSourceAnswer test(testBundle());
  std::string seen;
  app().onNextModalWindow([&](kit::Window& w) {
    seen = shownText(w);
    clickOk(w);
  });
  // A name with conversions in it is shown as it is.
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(5, 0, 0, 0, "%@%@", {fnd::Value("%n%s.jpg"), fnd::Value("B")}), 1);
  // The first argument itself contains %n and %s. Inserted text must not be read as a format
  // again, or the name would change or use up the second argument.
  EXPECT_EQ(seen, "Copy %n%s.jpg to B?");

  app().onNextModalWindow([&](kit::Window& w) {
    seen = shownText(w);
    clickOk(w);
  });
  // Here the conversions stand in the catalogue's own text. Just the %@ takes the argument, while
  // %n, %10s and %x stay as written.
  MES_ShowMessageAndNumberMainThreadMode(6, 1, 2, 3, "%@", {fnd::Value("X")});
  EXPECT_EQ(seen, "Odd %n and %10s and %x then X.\r\r1.2.3");
}

TEST_F(MessageBox, MainWindowLocksAreHeldWhileTheBoxShowsAndTheWindowComesForward) {
  Controller controller;
  kit::Window* handedToBox = nullptr;
  // The box asks for its main window by a second notification, apart from the controller's. The
  // returned token is kept in a local so that it lasts through the call below.
  auto answer = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_ShowMessageDialog::kShowMessagePost, nullptr, [&](const fnd::Notification& n) {
        if (auto* box = Quirel_ShowMessageDialog::fromNotification(n)) box->setMainWindow(&controller.window);
      });
  app().onNextModalWindow([&](kit::Window& w) {
    // Checked inside the responder, because the locks are held just for the time of the run.
    EXPECT_TRUE(Quirel_LockHold::isHeld(&controller.endScanLock));
    EXPECT_TRUE(Quirel_LockHold::isHeld(&controller.messageLock));
    handedToBox = dynamic_cast<Quirel_ShowMessageDialog&>(w).getMainWindow();
    click(w, "OK");
  });
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1640, 0, 0, 0), 1);
  EXPECT_EQ(handedToBox, &controller.window);
  EXPECT_FALSE(Quirel_LockHold::isHeld(&controller.endScanLock));
  EXPECT_FALSE(Quirel_LockHold::isHeld(&controller.messageLock));
  // Both locks are free again for anyone.
  EXPECT_TRUE(controller.endScanLock.tryLock());
  // tryLock() asks the locks themselves, in addition to what Quirel_LockHold reports.
  EXPECT_TRUE(controller.messageLock.tryLock());
  controller.endScanLock.unlock();
  controller.messageLock.unlock();
  // The test did not order the window in; showing the box brought it on screen. It is put away
  // again below.
  EXPECT_TRUE(controller.window.isVisible());
  controller.window.orderOut();
}

// No controller exists here, so the request for a main window gets no answer, and the box has to
// do without window and locks.
TEST_F(MessageBox, WithoutAMainWindowTheBoxStillShows) {
  bool shown = false;
  app().onNextModalWindow([&](kit::Window& w) {
    shown = true;
    click(w, "OK");
  });
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1650, 0, 0, 0), 1);
  EXPECT_TRUE(shown);
}

// The close of the main window holds the message and end-of-scan locks; a box asked for
// meanwhile (from a nested run) must show, not wait for a lock its own thread holds.
TEST_F(MessageBox, ABoxDuringTheCloseDoesNotWaitForTheClosesLocks) {
  Controller controller;
  // Plays the part of the close: this thread holds both locks before it asks for the box.
  Quirel_LockHold close({&controller.messageLock, &controller.endScanLock});
  ASSERT_EQ(close.takenCount(), 2u);
  app().onNextModalWindow([&](kit::Window& w) { click(w, "OK"); });
  // Getting an answer is itself the check. A box that waited for these locks would hang, since the
  // thread it waits for is its own.
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1216, 0, 30, 0), 1);
  // The close still holds both and releases them itself.
  EXPECT_TRUE(Quirel_LockHold::isHeld(&controller.messageLock));
  // The end of the box must not release locks it did not take, or the rest of the close would run
  // unprotected.
  EXPECT_TRUE(Quirel_LockHold::isHeld(&controller.endScanLock));
  close.release();
  EXPECT_TRUE(controller.messageLock.tryLock());
  controller.messageLock.unlock();
}

// A close that arrives while a box shows finds the locks held on its own thread and defers
// itself to after the box: the box's answer comes first, then the close runs with the locks.
TEST_F(MessageBox, ACloseDuringABoxIsDeferredUntilTheBoxEnds) {
  Controller controller;
  std::vector<std::string> order;
  // A std::function, so that the lambda can refer to itself when it puts itself back in the queue.
  std::function<void()> closeMainWindow = [&] {
    // Asked before taking the locks, because the box's hold belongs to this same thread and
    // waiting for it would not end.
    if (Quirel_LockHold::anyHeld({&controller.messageLock, &controller.endScanLock})) {
      order.push_back("close deferred");
      fnd::RunLoop::performOnMainThread(closeMainWindow);
      return;
    }
    Quirel_LockHold hold({&controller.messageLock, &controller.endScanLock});
    order.push_back(hold.takenCount() == 2 ? "closed with locks" : "closed without locks");
  };
  app().onNextModalWindow([&](kit::Window& w) {
    closeMainWindow();
    click(w, "OK");
  });
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1640, 0, 0, 0), 1);
  order.push_back("box answered");
  // Turns the run loop until the third entry arrives, at most 20 times, so that a lost close fails
  // the comparison instead of hanging.
  for (int i = 0; i < 20 && order.size() < 3; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.05);
  // A single "close deferred" shows that the queued close did not come round again while the box
  // still held the locks.
  EXPECT_EQ(order, (std::vector<std::string>{"close deferred", "box answered", "closed with locks"}));
}

TEST_F(MessageBox, ABoxAskedForFromAWorkerRunsOnTheMainThread) {
  std::atomic<bool> ranOnMain{false};
  app().onNextModalWindow([&](kit::Window& w) {
    ranOnMain = fnd::isMainThread();
    click(w, "Cancel");
  });
  // The value -1 means no answer yet; the boxes in this file answer 0, 1 or 2.
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = MES_ShowMessageAndNumberMainThreadMode(1001, 0, 0, 0); });
  // The box needs the main thread, so this thread has to turn its run loop while the worker waits.
  // Joining first would block both. With 400 turns of up to 0.05 seconds the wait ends after about
  // 20 seconds.
  for (int i = 0; i < 400 && answer == -1; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.05);
  worker.join();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(ranOnMain);

  // The network box too.
  kit::RecordingWorkspace workspace;
  app().onNextModalWindow([&](kit::Window& w) { click(w, "Exit"); });
  answer = -1;
  std::thread worker2([&] { answer = MES_NetworkErrorMessageAndNumberMainThreadMode2(1705, 0, 0, 0); });
  for (int i = 0; i < 400 && answer == -1; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.05);
  worker2.join();
  EXPECT_EQ(answer, 0);
  // Exit closes the network box without starting the selector.
  EXPECT_TRUE(workspace.requests.empty());
}

TEST_F(MessageBox, SelectorMessagesStartTheSelectorAfterOk) {
  kit::RecordingWorkspace workspace;
  app().onNextModalWindow([&](kit::Window& w) { click(w, "OK"); });
  // The answer is still 1 for OK; starting the selector comes in addition to it.
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(9050, 0, 0, 0), 1);
  ASSERT_EQ(workspace.requests.size(), 1u);
  EXPECT_EQ(workspace.requests[0].kind, "launch");
  EXPECT_EQ(workspace.requests[0].target, "/usr/libexec/trivolan/trivolan-netpick");
  EXPECT_EQ(workspace.requests[0].arguments, (std::vector<std::string>{"-c", "Trivolan"}));

  // A failed start answers 2; Cancel starts nothing; 9101 is outside the range.
  workspace.succeed = false;
  app().onNextModalWindow([&](kit::Window& w) { click(w, "OK"); });
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(9050, 0, 0, 0), 2);
  app().onNextModalWindow([&](kit::Window& w) { click(w, "Cancel"); });
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(9050, 0, 0, 0), 0);
  app().onNextModalWindow([&](kit::Window& w) { click(w, "OK"); });
  // The workspace is still set to fail, so an answer of 1 and not 2 shows that 9101 tried no
  // start.
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(9101, 0, 0, 0), 1);
  // The two entries are the first start and the failed one, since a failed attempt is recorded
  // too.
  EXPECT_EQ(workspace.requests.size(), 2u);
}

TEST_F(MessageBox, LaunchSelectorKindsArgumentsAndMissingSettings) {
  kit::RecordingWorkspace workspace;
  {
    // Each block has its own catalogue, so one block's settings do not reach the next.
    CatalogueOverride over(testCatalogue());
    writeSelectorSettings(over.folder(), fnd::Dictionary{{"AppName", "Picker"}, {"AppPath", "bin/picker"}});
    // Kind 1 passes "-f" with "NPKG"; kind 2 passes "-c" with a name, here "Test Driver" for the
    // test bundle. The relative AppPath is resolved against the catalogue's folder.
    EXPECT_EQ(MES_LaunchSelectorEX(1, std::nullopt), 1);
    EXPECT_EQ(MES_LaunchSelectorEX(2, std::string(kTestBundle)), 1);
    ASSERT_EQ(workspace.requests.size(), 2u);
    EXPECT_EQ(workspace.requests[0].arguments, (std::vector<std::string>{"-f", "NPKG"}));
    EXPECT_EQ(workspace.requests[0].target, (over.folder() / "bin/picker").string());
    EXPECT_EQ(workspace.requests[1].arguments, (std::vector<std::string>{"-c", "Test Driver"}));
  }
  {
    CatalogueOverride over(testCatalogue());
    writeSelectorSettings(over.folder(), fnd::Dictionary{{"AppName", "Picker"}});
    // Settings without an AppPath answer 2.
    EXPECT_EQ(MES_LaunchSelectorEX(2, std::nullopt), 2);
  }
  {
    CatalogueOverride over(testCatalogue(false));
    // With testCatalogue(false) the answer is 3, so callers can tell this case from a missing
    // path.
    EXPECT_EQ(MES_LaunchSelectorEX(2, std::nullopt), 3);
  }
  EXPECT_EQ(workspace.requests.size(), 2u);
}

TEST_F(MessageBox, NetworkBoxSelectStartsTheSelectorByKind) {
  kit::RecordingWorkspace workspace;
  std::string seen;
  app().onNextModalWindow([&](kit::Window& w) {
    seen = shownText(w);
    auto& box = dynamic_cast<Quirel_NetErrorMsgDialog&>(w);
    // Neither button has a key equivalent, so Return does not pick one of them by accident.
    EXPECT_TRUE(box.selectButton()->keyEquivalent().empty());
    EXPECT_TRUE(box.finishButton()->keyEquivalent().empty());
    // The text of this box starts at 105, where the ordinary message box starts at 100.
    EXPECT_EQ(box.textField()->frame().origin.x, 105);
    // The selection title fits its button.
    const kit::Button* select = box.selectButton();
    // Leaves 16 of the button's width free around the title, so a longer translation would show up
    // here.
    EXPECT_LE(select->font().widthOfString(select->title()), select->frame().size.width - 16);
    EXPECT_LT(select->frame().maxX(), box.finishButton()->frame().minX());
    const std::string png = (testenv::freshFolder("network-box-shot") / "network-box.png").string();
    EXPECT_TRUE(w.grabToPng(png));
    std::cout << "network box screenshot: " << png << std::endl;
    click(w, "Select Scanner…");
  });
  // This variant starts the selector by kind and gives it arguments. The variant without the 2
  // further down starts the same box's program by path.
  EXPECT_EQ(MES_NetworkErrorMessageAndNumberMainThreadMode2(1711, 1, 2, 3), 1);
  EXPECT_EQ(seen, "The scanner is in use over the network. Try again later.\r\r1.2.3");
  ASSERT_EQ(workspace.requests.size(), 1u);
  EXPECT_EQ(workspace.requests[0].arguments, (std::vector<std::string>{"-f", "NPKG"}));

  // By path: the catalogue's "launchApp", with no arguments.
  app().onNextModalWindow([&](kit::Window& w) { click(w, "Select Scanner…"); });
  EXPECT_EQ(MES_NetworkErrorMessageAndNumberMainThreadMode(1711, 0, 0, 0), 1);
  ASSERT_EQ(workspace.requests.size(), 2u);
  EXPECT_EQ(workspace.requests[1].target, "/usr/libexec/trivolan/trivolan-netpick");
  EXPECT_TRUE(workspace.requests[1].arguments.empty());

  app().onNextModalWindow([&](kit::Window& w) { click(w, "Exit"); });
  // Exit answers 0, and the count of two stays as it was.
  EXPECT_EQ(MES_NetworkErrorMessageAndNumberMainThreadMode(1711, 0, 0, 0), 0);
  EXPECT_EQ(workspace.requests.size(), 2u);
}

TEST_F(MessageBox, TheRootsMessagesReachTheBoxesThroughThePort) {
  // The installed port is shared by the whole process, so the earlier one is kept and put back at
  // the end.
  Quirel_MessagePort* before = Quirel_MessagePort::installed();
  Quirel_MessageBoxPort::installShared();
  ASSERT_NE(Quirel_MessagePort::installed(), nullptr);
  std::string seen;
  app().onNextModalWindow([&](kit::Window& w) {
    seen = shownText(w);
    click(w, "OK");
  });
  EXPECT_EQ(Quirel_MessagePort::installed()->MES_ShowMessageAndNumberMainThreadMode(1900, 0, 0, 0), 1);
  EXPECT_EQ(seen, "Add another page to the PDF file?");
  Quirel_MessagePort::install(before);
}

TEST_F(MessageBox, BadgeIsTheDriversIconWhileTheControllerAnswers) {
  auto answer = fnd::NotificationCenter::defaultCenter().observe(
      Quirel_DSBundleStr::kPostName, nullptr, [](const fnd::Notification& n) {
        // Names the test bundle as the driver, whose badge.png is the red square written in SetUp.
        if (auto c = Quirel_DSBundleStr::fromNotification(n)) c->setDSBundleString(kTestBundle);
      });
  auto box = Quirel_ShowMessageDialog::initMessageID("Badge", 0, 0);
  ASSERT_TRUE(box->badgeView()->image().isValid());
  EXPECT_EQ(box->badgeView()->image().pixelsWide(), 32);
  // The square's red is 220 of 255, about 0.86, so 0.8 leaves room for small changes in scaling or
  // colour conversion.
  EXPECT_GT(box->badgeView()->image().colorAtPixel(16, 16).redComponent(), 0.8);
  EXPECT_TRUE(box->cautionView()->image().isValid());
}

// A typical two-button box with error numbers, written to the test's folder to look at.
TEST_F(MessageBox, ScreenshotOfATwoButtonBoxWithErrorNumbers) {
  const std::string png = (testenv::freshFolder("message-box-shot") / "message-box.png").string();
  bool grabbed = false;
  fnd::Rect ok, cancel;
  app().onNextModalWindow([&](kit::Window& w) {
    auto& box = dynamic_cast<Quirel_ShowMessageDialog&>(w);
    // Frames and picture are taken during the run, as the box is gone once the call returns.
    ok = box.okButton()->frame();
    cancel = box.cancelButton()->frame();
    grabbed = w.grabToPng(png);
    click(w, "Cancel");
  });
  EXPECT_EQ(MES_ShowMessageAndNumberMainThreadMode(1202, 1205, 2, 0), 0);
  ASSERT_TRUE(grabbed);
  EXPECT_FALSE(cancel.isEmpty());
  // Cancel stands to the left of OK without touching it. In a window 420 wide, the layout puts
  // Cancel at 200 to 300 and OK from 305.
  EXPECT_LT(cancel.maxX(), ok.minX());
  kit::Image shot = kit::Image::fromFile(png);
  ASSERT_TRUE(shot.isValid());
  // The standard box is 145 high, and the text with its numbers can make it taller but not lower.
  EXPECT_GE(shot.pixelsHigh(), 145);
  std::cout << "message box screenshot: " << png << std::endl;
  // Puts the picture's path into the test report, where it can be found without the console
  // output.
  RecordProperty("screenshot", png);
}

// The application terminating ends a worker's wait with 0 and shows nothing, whether the
// announcement comes before or after the worker asked.
TEST_F(MessageBox, AWorkersWaitEndsWhenTheApplicationTerminates) {
  bool shown = false;
  app().onNextModalWindow([&](kit::Window& w) {
    shown = true;
    click(w, "OK");
  });
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = MES_ShowMessageAndNumberMainThreadMode(1216, 0, 30, 0); });
  // The main thread has not turned its run loop since the worker started, so the box cannot have
  // come up yet. Depending on timing, the worker asks before or after this call, and both have to
  // end with 0.
  ASSERT_TRUE(app().terminate());
  for (int i = 0; i < 400 && answer == -1; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.05);
  worker.join();
  EXPECT_EQ(answer, 0);
  // The application object is shared, so the terminated state would otherwise carry over to later
  // tests.
  app().resetTerminated();
  // A few more turns give a request left in the queue the chance to show its box, which must not
  // happen.
  for (int i = 0; i < 3; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.02);
  EXPECT_FALSE(shown);
  // Use up the responder so that later tests start clean.
  if (app().pendingModalResponders() > 0) {
    // Running one plain box uses up the responder, so that TearDown finds none waiting. It sets
    // the flag to true, which no longer matters after the check above.
    Quirel_KModal runner;
    runner.makeShowMessage("drain", 0, 0, false);
    runner.onMainThread();
  }
}

// A save error naming a 4074-character folder: the folder shortened in its middle, the box and
// its OK on the screen, the whole text still the box's description and the text's tool tip.
TEST_F(MessageBox, AVeryLongFolderIsShortenedAndTheBoxFitsTheScreen) {
  // The start is 11 characters long, and 11 + 4063 gives 4074.
  const std::string folder = "/home/user/" + std::string(4063, 'f');
  ASSERT_EQ(folder.size(), 4074u);
  const std::string text = "Trivolan cannot write to the save folder \xE2\x80\x9C" + folder +
                           "\xE2\x80\x9D. Make the folder writable or choose another folder, then scan again.";
  const fnd::Rect screen = Quirel_DisplayManager().getVisibleDisplayFrame();
  const std::string png = (testenv::freshFolder("message-box-long-folder") / "long-folder.png").string();
  // Type 0 keeps the text 300 wide and grows in height, while type 1 may widen the box, so the two
  // reach the screen's limits in different directions.
  for (std::int32_t type : {0, 1}) {
    SCOPED_TRACE(type);
    auto box = Quirel_ShowMessageDialog::initMessageID(text, 0, type);
    // Centred before the frame is read, since the checks below compare its position with the
    // screen as well as its size.
    box->center();
    const fnd::Rect frame = box->frame();
    EXPECT_LE(frame.size.height, Quirel_MessageBoxLayout::maximumWindowHeight(screen));
    EXPECT_GE(frame.minY(), screen.minY());
    EXPECT_LE(frame.maxY(), screen.maxY());
    EXPECT_GE(frame.minX(), screen.minX());
    EXPECT_LE(frame.maxX(), screen.maxX());
    const fnd::Rect ok = box->okButton()->frame();
    EXPECT_GE(ok.minY(), 0);
    EXPECT_LE(ok.maxX(), box->contentView()->bounds().size.width);
    const std::string shown = box->textField()->stringValue();
    EXPECT_NE(shown.find("/home/user/fff"), std::string::npos);
    EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos);
    // The sentence's end is still there, so the folder name gave way and the text was not cut off
    // at its end.
    EXPECT_NE(shown.find("then scan again."), std::string::npos) << "the rest of the text stays";
    // The whole text is about 4200 bytes, so what is shown has to stay below roughly 1050.
    EXPECT_LT(shown.size(), text.size() / 4);
    EXPECT_EQ(box->alertText(), text);
    EXPECT_EQ(box->textField()->toolTip(), text);
    // Both types would write to the same picture file, so one of them is enough.
    if (type == 0) {
      ASSERT_TRUE(box->grabToPng(png));
      std::cout << "long folder box screenshot: " << png << std::endl;
    }
  }
}
