/*
 * Checks the check-box question in its two forms, one built from a text key and one from a message
 * ID. The modal tests register a callback that presses a button or Return inside the run, and then
 * compare what runModal returns, 1 for OK and 0 for Cancel. The message-ID form takes its text
 * from a catalogue, so its test puts a bundle answer and a test catalogue in place before it
 * builds the dialog. The remaining tests cover heights, window level and clicks that arrive after
 * the run.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "../base/MessageTestSupport.h"
#include "kit/Application.h"
#include "kit/Event.h"
#include "ui/windows/CheckBoxDialog.h"

namespace {

kit::Application& checkBoxApp() { return kit::Application::shared(); }

// The key goes through sendEvent and not the queue, so the caller can look at the modal window
// right after the call.
void pressReturn(kit::Window& window) {
  checkBoxApp().sendEvent(kit::Event::keyEvent(kit::EventType::KeyDown, "\r", 0, &window));
}

// The main-window controller answering "getDSBundleLocalizePost".
class ControllerBundleAnswer {
 public:
  // The string is captured by value, because the observer is called long after the constructor's
  // parameter has gone.
  explicit ControllerBundleAnswer(std::string bundleStr)
      : token_(fnd::NotificationCenter::defaultCenter().observe(
            Quirel_PVLocalizedBundle::kLocalizePostName, nullptr, [bundleStr](const fnd::Notification& n) {
              // The answer is written into the carrier that came with the request, so the asker
              // can read it back once the post is done.
              if (auto carrier = Quirel_PVLocalizedBundle::fromLocalizeRequest(n))
                carrier->setLocalizedBundleStr(bundleStr);
            })) {}

 private:
  fnd::NotificationCenter::Token token_;
};

}  // namespace

TEST(CheckBoxDialog, OkWithTheBoxTickedAnswersOneAndCancelZero) {
  auto dialog = Quirel_CheckBoxDialog::initWithLStringKey("IDC_BOOKEXPLAIN_CHK_STR", 0, 1);
  checkBoxApp().onNextModalWindow([&](kit::Window& w) {
    EXPECT_EQ(&w, dialog.get());
    dialog->checkBox()->performClick();
    dialog->okButton()->performClick();
  });
  EXPECT_EQ(dialog->runModal(), 1);
  EXPECT_TRUE(dialog->isChecked());
  EXPECT_FALSE(dialog->isVisible());

  // A fresh dialog, so the tick made in the first one cannot show up in the result of Cancel.
  auto second = Quirel_CheckBoxDialog::initWithLStringKey("IDC_BOOKEXPLAIN_CHK_STR", 0, 1);
  checkBoxApp().onNextModalWindow([&](kit::Window&) { second->cancelButton()->performClick(); });
  EXPECT_EQ(second->runModal(), 0);
  EXPECT_FALSE(second->isChecked());
}

TEST(CheckBoxDialog, OpensOnItsDefaultButtonAndReturnPressesItOnly) {
  struct Row {
    std::int32_t focus;
    std::int32_t answer;  // -1: Return pressed nothing
  };
  // Focus 1 makes Return answer OK and focus 0 makes it answer Cancel; with focus 2 Return leaves
  // the run going.
  for (const Row& r : {Row{1, 1}, Row{0, 0}, Row{2, -1}}) {
    SCOPED_TRACE(r.focus);
    auto dialog = Quirel_CheckBoxDialog::initWithLStringKey("IDC_BOOKEXPLAIN_CHK_STR", 0, r.focus);
    bool stillRunning = false;
    checkBoxApp().onNextModalWindow([&](kit::Window& w) {
      // A question read out with its text as it opens, the keyboard on its default button.
      EXPECT_TRUE(w.isAlert());
      if (w.defaultButton()) {
        EXPECT_EQ(w.firstResponder(), w.defaultButton());
      }
      pressReturn(w);
      // Focus 0 and focus 2 both end with the answer 0; this flag tells a Return that pressed
      // Cancel from the Cancel pressed below to end the run.
      stillRunning = checkBoxApp().modalWindow() == &w;
      // Nothing answered: end the run with Cancel.
      if (stillRunning) dialog->cancelButton()->performClick();
    });
    const std::int32_t answer = dialog->runModal();
    if (r.answer < 0) {
      EXPECT_TRUE(stillRunning);
      EXPECT_EQ(answer, 0);
    } else {
      EXPECT_FALSE(stillRunning);
      EXPECT_EQ(answer, r.answer);
    }
  }
}

TEST(CheckBoxDialog, TwoShortLinesOfAMessageAreFiftySixHigh) {
  ControllerBundleAnswer controller{message_test::testBundle()};
  message_test::CatalogueOverride catalogue(message_test::testCatalogue(), "checkbox-catalogue");
  auto dialog = Quirel_CheckBoxDialog::initWithMessageID(2, 1);  // "First part.\rSecond part."
  EXPECT_EQ(dialog->messageField()->stringValue(), "First part.\rSecond part.");
  const fnd::Rect text = dialog->messageField()->frame();
  // Two lines at 23 each plus 10 make 56.
  EXPECT_EQ(text.size.height, 56);
  EXPECT_EQ(text.origin.y, 85);
  EXPECT_EQ(text.size.width, 310);
  // The caution sign's top meets the text's top; the content fits text, box, line and buttons.
  EXPECT_EQ(dialog->imageView()->frame().maxY(), text.maxY());
  EXPECT_EQ(dialog->contentRectSize(), fnd::Size(400, 56 + 10 + 25 + 10 + 5 + 10 + 32 + 10));

  EXPECT_EQ(Quirel_CheckBoxDialog::messageTextHeight({}), 10);
  EXPECT_EQ(Quirel_CheckBoxDialog::messageTextHeight({700}), 23 * 2 + 10);  // one long line wraps
  // The widths 0 and 300 take one line each and 620 takes two, so four lines give 4 x 23 + 10 =
  // 102; an empty line still counts.
  EXPECT_EQ(Quirel_CheckBoxDialog::messageTextHeight({0, 300, 620}), 23 * 4 + 10);
}

TEST(CheckBoxDialog, KeyVariantTakesTheTextsOwnHeightAndStaysAtLevelTwelve) {
  auto dialog = Quirel_CheckBoxDialog::initWithLStringKey("IDC_BOOKEXPLAIN_CHK_STR", 0, 0);
  EXPECT_EQ(dialog->messageField()->stringValue(), "Do not show this message again");
  // The key form uses the height the field measures for a width of 310, not the count of 23 per
  // line.
  EXPECT_EQ(dialog->messageField()->frame().size.height, dialog->messageField()->heightForWidth(310));
  EXPECT_EQ(dialog->title(), "Scanner");
  EXPECT_EQ(dialog->level(), 12);
  dialog->makeKeyAndOrderFront();
  // The level is lowered by hand so that the 12 below can only come from windowDidUpdate.
  dialog->setLevel(3);
  dialog->windowDidUpdate(*dialog);
  EXPECT_EQ(dialog->level(), 12);
  EXPECT_TRUE(dialog->imageView()->image().isValid());
  dialog->orderOut();
}

TEST(CheckBoxDialog, EventsAfterTheRunAreDropped) {
  auto dialog = Quirel_CheckBoxDialog::initWithLStringKey("IDC_BOOKEXPLAIN_CHK_STR", 0, 1);
  std::string png;
  checkBoxApp().onNextModalWindow([&](kit::Window& w) {
    png = (testenv::freshFolder("checkbox-dialog") / "checkbox-dialog.png").string();
    EXPECT_TRUE(w.grabToPng(png));
    dialog->okButton()->performClick();
  });
  EXPECT_EQ(dialog->runModal(), 1);
  std::cout << "check-box dialog screenshot: " << png << std::endl;
  const auto clickBox = [](Quirel_CheckBoxDialog& d) {
    const fnd::Rect box = d.checkBox()->frame();
    const fnd::Point at{box.origin.x + 10, box.origin.y + 12};
    checkBoxApp().postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseDown, at, 0, &d));
    checkBoxApp().postEvent(kit::Event::mouseEvent(kit::EventType::LeftMouseUp, at, 0, &d));
    checkBoxApp().dispatchQueuedEvents();
  };
  clickBox(*dialog);
  EXPECT_EQ(dialog->checkBox()->state(), 0);
  // The same click reaches a dialog whose run has not ended.
  auto open = Quirel_CheckBoxDialog::initWithLStringKey("IDC_BOOKEXPLAIN_CHK_STR", 0, 1);
  open->makeKeyAndOrderFront();
  clickBox(*open);
  // This tick proves that the click's point hits the box, so the unticked box above means a
  // dropped event and not a miss.
  EXPECT_TRUE(open->isChecked());
  open->orderOut();
  // Asked again after the second click, to show that the tick in one dialog does not reach the
  // other.
  EXPECT_FALSE(dialog->isChecked());
}
