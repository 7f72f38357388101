// A window shown while the user was in another program becomes modal on screen only once the
// click that brought the user back has come and been answered, or plainly will not come.
#include "kit/ComeBackClick.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kit {
namespace {

struct Look {
  const char* what;
  std::uint64_t presses;
  std::uint64_t releases;
  bool held;
  int looks;
  bool ended;
  bool looksAgain;
};

// Each look of a window waiting to become modal on screen: it waits for the click that brought
// the user back while that click may still come, and goes on once it has been answered.
TEST(ComeBackClick, WaitsForTheClickThatBroughtTheUserBackWhileItMayStillCome) {
  const Look table[] = {
      {"nothing yet: the manager may still pass the click on", 0, 0, false, 0, false, true},
      {"nothing for the last look of the wait", 0, 0, false, ComeBackClick::kComeLooks - 1, false, true},
      {"nothing came: the user came back by the keyboard", 0, 0, false, ComeBackClick::kComeLooks, false, false},
      {"the button is down at the window system", 0, 0, true, ComeBackClick::kComeLooks + 5, false, true},
      {"the press came, its release not yet", 1, 0, false, ComeBackClick::kComeLooks + 5, false, true},
      {"the release came but the button is down again", 1, 1, true, 3, false, true},
      {"the click is over: one look more for its answer", 1, 1, false, 3, false, true},
      {"the click was over at the last look too", 1, 1, false, 4, true, false},
      {"a second press on its way", 2, 1, false, 5, true, true},
      {"a double click over", 2, 2, false, 6, true, false},
      {"a drag held past the last look", 1, 0, true, ComeBackClick::kEndLooks, false, false},
  };
  for (const Look& l : table) {
    EXPECT_EQ(ComeBackClick::looksAgain(l.presses, l.releases, l.held, l.looks, l.ended), l.looksAgain) << l.what;
  }
}

// Where the user came back decides whether a click may still be on its way to the window.
TEST(ComeBackClick, WaitsOnlyWhereAClickMayBeOnItsWay) {
  const struct {
    const char* what;
    bool keyboardHere;
    bool pointerInside;
    bool mayCome;
  } table[] = {
      {"a click on the window itself", true, true, true},
      {"the keyboard came to it, the pointer left it already", true, false, true},
      {"the pointer on it, the keyboard at another of ours first", false, true, true},
      {"a click on another window's title bar", false, false, false},
  };
  for (const auto& row : table) {
    EXPECT_EQ(ComeBackClick::mayCome(row.keyboardHere, row.pointerInside), row.mayCome) << row.what;
  }
}

// Once the looks are over, the window becomes modal on screen (withdrawn and shown again) only
// where no key of the user's can be on its way to it.
TEST(ComeBackClick, StaysAsItIsUnderTheKeyboardWhenNoClickCame) {
  const struct {
    const char* what;
    std::uint64_t presses;
    bool keyboardHere;
    bool modalNow;
  } table[] = {
      {"the click that brought the user back was answered", 1, true, true},
      {"the manager handed it the keyboard as another program closed", 0, true, false},
      {"a click came, the keyboard went on to another window", 2, false, true},
      {"no click came and the keyboard is elsewhere", 0, false, true},
  };
  for (const auto& row : table) {
    EXPECT_EQ(ComeBackClick::modalNow(row.presses, row.keyboardHere), row.modalNow) << row.what;
  }
}

}  // namespace
}  // namespace kit
