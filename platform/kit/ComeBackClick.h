#pragma once

// Private to kit: a window shown while the user was in another program waits, before it becomes
// modal on screen, for the click that brought the user back.

#include <cstdint>

namespace kit {

// Becoming modal on screen withdraws a window and shows it again; a click on its way to it then
// falls on the window below. Each look says whether to look again or to go on.
class ComeBackClick {
 public:
  static constexpr int kLookMs = 50;
  // Looks a click that has not come is waited for (the user may have come back by the keyboard,
  // or clicked elsewhere), and looks after which nothing is waited for (a drag held that long).
  static constexpr int kComeLooks = 60;
  static constexpr int kEndLooks = 200;

  // Whether a click may be on its way to the window at all: the user came back to the window
  // itself (KEYBOARD HERE), or the pointer lies on it (POINTER INSIDE). Back by a click on
  // another of the program's windows, or by the keyboard to one, with the pointer elsewhere, no
  // click is coming, and waiting would only leave a key typed meanwhile to meet the withdrawal.
  static bool mayCome(bool keyboardHere, bool pointerInside) { return keyboardHere || pointerInside; }

  // Since the user came back: PRESSES and RELEASES the program has taken, HELD the button down
  // at the window system now; LOOKS made so far, ENDED the last one found the click over.
  static bool over(std::uint64_t presses, std::uint64_t releases, bool held) {
    return presses > 0 && releases >= presses && !held;
  }
  // Once the looks are over: whether the window becomes modal on screen now. Back by the
  // keyboard alone (no press came, the keyboard on the window: the window manager handed it over
  // as another program closed, or the user switched to it), the user may be typing into it
  // already, and the withdrawal would take their keys: it waits until the keyboard goes to
  // another window of ours.
  static bool modalNow(std::uint64_t presses, bool keyboardHere) { return presses > 0 || !keyboardHere; }

  static bool looksAgain(std::uint64_t presses, std::uint64_t releases, bool held, int looks, bool ended) {
    if (looks >= kEndLooks) return false;
    // An ended click is given one look more, so that what it pressed has answered first.
    if (over(presses, releases, held)) return !ended;
    return held || presses > 0 || looks < kComeLooks;
  }
};

}  // namespace kit
