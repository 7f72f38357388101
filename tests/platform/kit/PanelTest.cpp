// Alerts and sheets, the open panel with its validation hook, the workspace recorder and
// sounds.

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "KitTestSupport.h"
#include "TestEnvironment.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "kit/Alert.h"
#include "kit/Button.h"
#include "kit/OpenPanel.h"
#include "kit/Panel.h"
#include "kit/RecordingWorkspace.h"
#include "kit/Sheet.h"
#include "kit/Sound.h"

namespace {

namespace fs = std::filesystem;
using fnd::Rect;
using kit::Application;
using kit::Window;

class PanelTest : public kittest::KitTest {};

// Searches the content view for a button whose title matches exactly. Other views fail the cast
// and are passed over, and the result is null when nothing matches, so callers check it before
// clicking.
kit::Button* buttonTitled(Window& w, const std::string& title) {
  return dynamic_cast<kit::Button*>(w.contentView()->findView([&](kit::View& v) {
    auto* b = dynamic_cast<kit::Button*>(&v);
    return b && b->title() == title;
  }));
}

TEST_F(PanelTest, AnAlertRunAnswersTheCodeOfTheButtonClicked) {
  Application& app = Application::shared();
  struct Case {
    const char* click;
    int code;
  };
  // The code follows the order in which the buttons were added: Scan was first, Cancel second.
  for (Case c : {Case{"Scan", kit::kAlertFirstButtonReturn}, Case{"Cancel", kit::kAlertSecondButtonReturn}}) {
    kit::Alert alert;
    alert.setMessageText("The scanner is warming up.");
    alert.setInformativeText("Scanning starts when the lamp is ready.");
    alert.addButtonWithTitle("Scan");
    alert.addButtonWithTitle("Cancel");
    app.onNextModalWindow([&](Window& w) {
      ASSERT_NE(buttonTitled(w, c.click), nullptr);
      buttonTitled(w, c.click)->performClick();
    });
    EXPECT_EQ(alert.runModal(), c.code) << c.click;
    // The answer alone hides the window; the alert itself is still alive here.
    EXPECT_FALSE(alert.window().isVisible());
  }
  // Return answers the first button, Escape the one named as the cancel, whatever its words; with
  // none named among two buttons, Escape answers nothing.
  const std::string escape(1, kit::keys::kEscape);
  {
    kit::Alert alert;
    alert.addButtonWithTitle("OK");
    // The title has nothing of a cancel about it, so Escape can find this button only through
    // setCancelButton.
    alert.window().setCancelButton(alert.addButtonWithTitle("Keep the old file"));
    app.onNextModalWindow([&](Window& w) { app.sendEvent(kittest::key(w, escape)); });
    EXPECT_EQ(alert.runModal(), kit::kAlertSecondButtonReturn);
  }
  kit::Alert alert;
  alert.addButtonWithTitle("OK");
  alert.addButtonWithTitle("Cancel");
  app.onNextModalWindow([&](Window& w) {
    // Escape goes first and must leave the alert up. Return then ends the run, so the code below
    // can only come from Return.
    app.sendEvent(kittest::key(w, escape));
    EXPECT_TRUE(w.isVisible()) << "Escape answered a button no one named the cancel";
    app.sendEvent(kittest::key(w, "\r"));
  });
  EXPECT_EQ(alert.runModal(), kit::kAlertFirstButtonReturn);
  // The first button is the rightmost.
  EXPECT_GT(alert.buttons()[0]->frame().minX(), alert.buttons()[1]->frame().minX());
}

TEST_F(PanelTest, AnAlertAsASheetAnswersItsCompletionAndLeavesTheParent) {
  Window parent(Rect(100, 100, 500, 300), kit::kTitledWindowMask);
  parent.makeKeyAndOrderFront();
  kit::Alert alert;
  alert.setMessageText("Replace the file?");
  alert.addButtonWithTitle("Replace");
  alert.addButtonWithTitle("Cancel");
  // The frame spans 10 to 110 by 10 to 40, so a press at (40, 20) lands on it. The parent's
  // content view owns the button.
  auto* behind = static_cast<kit::Button*>(parent.contentView()->addSubview(std::make_unique<kit::Button>(Rect(10, 10, 100, 30))));
  int behindClicks = 0;
  behind->setAction([&](kit::Control&) { ++behindClicks; });
  // Posts mouse events to the queue, the way a user's press arrives, because a direct performClick
  // would not show whether the parent's input is blocked.
  auto pressBehind = [&] {
    Application& app = Application::shared();
    app.postEvent(kittest::mouse(kit::EventType::LeftMouseDown, parent, 40, 20));
    app.postEvent(kittest::mouse(kit::EventType::LeftMouseUp, parent, 40, 20));
    app.dispatchQueuedEvents();
  };
  int answered = 0;
  // Returns while the sheet is still up, so answered stays 0 until one of its buttons is clicked.
  alert.beginSheetModalForWindow(parent, [&](int code) { answered = code; });
  parent.makeKeyWindow();  // so that a press would act at once, were it not blocked
  pressBehind();
  EXPECT_EQ(behindClicks, 0) << "the parent takes no presses while the sheet is up";
  EXPECT_EQ(kit::Sheet::attachedSheet(parent), &alert.window());
  EXPECT_TRUE(alert.window().isVisible());
  EXPECT_EQ(alert.window().parentWindow(), &parent);
  // A second sheet on the same parent is refused.
  Window other(Rect(0, 0, 100, 50), kit::kTitledWindowMask);
  EXPECT_FALSE(kit::Sheet::begin(other, parent, nullptr));
  alert.buttons()[0]->performClick();
  // No run loop turn lies between the click and this check, so the completion has to run within
  // the click.
  EXPECT_EQ(answered, kit::kAlertFirstButtonReturn);
  EXPECT_EQ(kit::Sheet::attachedSheet(parent), nullptr);
  EXPECT_FALSE(alert.window().isVisible());
  // One pass without waiting gives work left to the run loop a chance to run before the parent is
  // pressed again.
  fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
  pressBehind();
  EXPECT_EQ(behindClicks, 1);
}

// Refuses every folder whose name says it is full, as the free-space check does.
class RefusesFull : public kit::OpenPanelDelegate {
 public:
  int refusals = 0;
  std::vector<std::string> directories;
  // Looks at the last path component only. Answering false keeps the panel open, and the count
  // shows how often that happened.
  bool panelValidateURL(kit::OpenPanel&, const std::string& path) override {
    if (fs::path(path).filename() != "full") return true;
    ++refusals;
    return false;
  }
  // A folder turned down here cannot be selected, so it does not get as far as validation.
  bool panelShouldEnableURL(kit::OpenPanel&, const std::string& path) override {
    return fs::path(path).filename() != "locked";
  }
  // Keeps the folders in the order they were shown; the last entry is the current one.
  void panelDirectoryDidChange(kit::OpenPanel&, const std::string& path) override { directories.push_back(path); }
};

TEST_F(PanelTest, TheOpenPanelStaysOpenWhileItsValidationHookRefusesTheFolder) {
  fs::path root = testenv::freshFolder("open-panel");
  for (const char* d : {"full", "roomy", "locked"}) fs::create_directory(root / d);
  // A plain file beside the folders, which must stay out of the list while files cannot be chosen.
  std::ofstream(root / "scan.jpg") << "x";
  kit::OpenPanel panel;
  panel.setCanChooseFiles(false);
  panel.setCanChooseDirectories(true);
  panel.setPrompt("Choose");
  RefusesFull delegate;
  // Set before setDirectory, so that the delegate hears of the change to the root folder.
  panel.setDelegate(&delegate);
  panel.setDirectory(root.string());
  EXPECT_EQ(panel.entryNames(), (std::vector<std::string>{"full", "locked", "roomy"})) << "folders only";
  EXPECT_EQ(panel.okButton()->title(), "Choose");
  Application& app = Application::shared();
  bool stillOpen = false;
  app.onNextModalWindow([&](Window& w) {
    EXPECT_EQ(&w, &panel);
    EXPECT_FALSE(panel.selectEntry("locked")) << "a greyed folder cannot be chosen";
    ASSERT_TRUE(panel.selectEntry("full"));
    panel.okButton()->performClick();
    // Noted inside the handler, since the panel is modal only until runModal returns. The refused
    // OK must leave it both modal and visible.
    stillOpen = app.modalWindow() == &panel && panel.isVisible();
    ASSERT_TRUE(panel.selectEntry("roomy"));
    panel.okButton()->performClick();
  });
  EXPECT_EQ(panel.runModal(), kit::OpenPanel::kOK);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(delegate.refusals, 1);
  EXPECT_EQ(panel.URL(), (root / "roomy").string());
  EXPECT_FALSE(panel.isVisible());
  // Choosing roomy answers with that folder but does not move the panel into it.
  EXPECT_EQ(delegate.directories.back(), root.string());

  // Nothing selected: OK answers the folder shown; Cancel answers 0.
  app.onNextModalWindow([&](Window&) {
    // Changing the folder leaves no entry selected, so OK has only the shown folder to answer
    // with.
    panel.setDirectory((root / "roomy").string());
    panel.ok();
  });
  EXPECT_EQ(panel.runModal(), kit::OpenPanel::kOK);
  EXPECT_EQ(panel.URL(), (root / "roomy").string());
  app.onNextModalWindow([&](Window&) { panel.cancelButton()->performClick(); });
  EXPECT_EQ(panel.runModal(), kit::OpenPanel::kCancel);

  // New folders get names of their own and come selected.
  panel.setCanCreateDirectories(true);
  EXPECT_FALSE(panel.newFolderButton()->isHidden());
  // The panel still shows roomy from the earlier run. This click makes "untitled folder" there, so
  // the next call finds that name taken and adds a 2.
  panel.newFolderButton()->performClick();
  std::string second = panel.createNewFolder();
  EXPECT_EQ(second, (root / "roomy" / "untitled folder 2").string());
  EXPECT_TRUE(fs::is_directory(root / "roomy" / "untitled folder"));
  EXPECT_EQ(panel.chosenPath(), second);
}

TEST_F(PanelTest, TheOpenPanelListsOnlyAllowedFileTypes) {
  fs::path root = testenv::freshFolder("open-panel-types");
  // The upper-case WAV shows that case is ignored, notes.txt has a type not allowed, and
  // .hidden.wav has an allowed type but a name starting with a dot.
  for (const char* f : {"end.WAV", "end.aiff", "notes.txt", ".hidden.wav"}) std::ofstream(root / f) << "x";
  fs::create_directory(root / "sounds");
  kit::OpenPanel panel;
  panel.setAllowedFileTypes({"wav", "aiff"});
  panel.setDirectory(root.string());
  // The folder is listed although it matches no allowed type.
  EXPECT_EQ(panel.entryNames(), (std::vector<std::string>{"end.WAV", "end.aiff", "sounds"}));
  ASSERT_TRUE(panel.selectEntry("sounds"));
  // Selecting and answering are separate: the folder can be selected, yet gives an empty path.
  EXPECT_EQ(panel.chosenPath(), "") << "a folder is no answer when only files may be chosen";
  ASSERT_TRUE(panel.selectEntry("end.aiff"));
  EXPECT_EQ(panel.chosenPath(), (root / "end.aiff").string());
}

TEST_F(PanelTest, TheRecordingWorkspaceStandsInForTheSharedOne) {
  {
    // The recorder replaces the shared workspace for as long as it lives; the end of this block
    // puts the other one back.
    kit::RecordingWorkspace recorder;
    EXPECT_EQ(&kit::Workspace::shared(), &recorder);
    EXPECT_TRUE(kit::Workspace::shared().openURL("https://example.org/manual?model=V1"));
    EXPECT_TRUE(kit::Workspace::shared().openFile("/tmp/help/index.html"));
    EXPECT_TRUE(kit::Workspace::shared().launchApplication("/usr/bin/selector", {"-launch", "1"}));
    ASSERT_EQ(recorder.requests.size(), 3u);
    EXPECT_EQ(recorder.requests[0].kind, "url");
    EXPECT_EQ(recorder.requests[1].target, "/tmp/help/index.html");
    EXPECT_EQ(recorder.requests[2].arguments, (std::vector<std::string>{"-launch", "1"}));
    // From here on requests answer false, which lets a test play out a failed hand-over.
    recorder.succeed = false;
    EXPECT_FALSE(kit::Workspace::shared().openURL("https://example.org"));
  }
  EXPECT_EQ(dynamic_cast<kit::RecordingWorkspace*>(&kit::Workspace::shared()), nullptr);
  // The real one refuses what it cannot hand over, without starting anything.
  EXPECT_FALSE(kit::Workspace::shared().openURL("no scheme"));
  EXPECT_FALSE(kit::Workspace::shared().launchApplication("", {}));
}

// A quarter of a second of a 440 Hz tone, 16-bit mono PCM.
void writeTone(const fs::path& path) {
  // 8000 / 4 gives 2000 samples, which is 4000 bytes of sound.
  const int rate = 8000, samples = rate / 4;
  std::ofstream f(path, std::ios::binary);
  // Both helpers write the bytes in the machine's own order, which fits the format's little-endian
  // fields on a little-endian machine.
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  // This size leaves out the first 8 bytes of the file: 36 more header bytes plus 4000 of sound
  // make 4036.
  u32(36 + samples * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  // Bytes per second: 8000 samples of 2 bytes on one channel make 16000. The rate, sample size and
  // channel fields have to agree with this.
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(samples * 2);
  // The peak of 8000 fits a signed 16-bit sample. The cast goes through int16_t first because
  // converting a negative double straight to an unsigned type is undefined.
  for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

TEST_F(PanelTest, ASoundPlaysToItsEndOrReportsWhyItCannotAndTheFinishAlwaysComes) {
  fs::path wav = testenv::freshFolder("sound") / "end.wav";
  writeTone(wav);
  // A file that is not there gives null, not a sound that fails later.
  EXPECT_EQ(kit::Sound::fromFile((wav.parent_path() / "missing.wav").string()), nullptr);
  auto sound = kit::Sound::fromFile(wav.string());
  ASSERT_NE(sound, nullptr);
  int finishes = 0;
  bool completed = false;
  sound->setDidFinishHandler([&](kit::Sound&, bool done) {
    ++finishes;
    completed = done;
  });
  // The result is kept and not asserted, since a machine without audio output may be unable to
  // start the sound.
  bool started = sound->play();
  // Bounded wait: ten seconds for a quarter-second sound.
  fnd::Date limit{fnd::Date::now().seconds + 10};
  // The loop must be turned for the finish to arrive; each turn waits at most 0.05 seconds, so the
  // limit is checked often.
  while (finishes == 0 && fnd::Date::now().seconds < limit.seconds)
    fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.05);
  ASSERT_EQ(finishes, 1) << "error: " << sound->error();
  EXPECT_FALSE(sound->isPlaying());
  // Only a sound that started and reported no error has to have played to its end.
  if (started && sound->error().empty()) {
    EXPECT_TRUE(completed);
  } else {
    // No audio output (or no decoder) here: the reason is given, the play still ends.
    EXPECT_FALSE(completed);
    EXPECT_FALSE(sound->error().empty());
    std::cout << "sound not heard: " << sound->error() << "\n";
  }
  EXPECT_FALSE(sound->stop()) << "nothing to stop once finished";
}

}  // namespace
