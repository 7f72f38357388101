// A window that does not follow the window manager's maximise ends at its own size whatever order
// the manager's sizes and its maximised mark come in, and remembers no size of the maximise.
#include "kit/MaximiseSteps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using fnd::Rect;
using kit::MaximiseSteps;

namespace {

const Rect kOwnFrame(640, 359, 320, 483);        // the window's own frame
const Rect kDraggedFrame(640, 200, 320, 700);    // a size of the user's, short of the screen
const Rect kMaximisedFrame(640, 0, 320, 1198);   // the manager's maximise one way (fixed width)

// One event as the window meets it: a size the manager gave (whether it is the window's own,
// whether it fills the screen one way, whether the window would take it maximised), a size the
// window took as the user's, or a refusal once the mark is read.
struct ManagerStep {
  enum Kind { Sized, Took, Refused } kind;
  bool own = false;
  bool fills = false;
  bool follows = false;
  bool answered = false;       // Sized: answered with the window's own size
  std::optional<Rect> back;    // Refused: the frame it goes back to
  Rect before;                 // Took: the frame until then
};

ManagerStep sizedStep(bool own, bool fills, bool answered, bool follows = false) {
  return {ManagerStep::Sized, own, fills, follows, answered, std::nullopt, Rect()};
}
ManagerStep tookStep(const Rect& before, bool fills) {
  return {ManagerStep::Took, false, fills, false, false, std::nullopt, before};
}
ManagerStep refusedStep(std::optional<Rect> back) {
  return {ManagerStep::Refused, false, false, false, false, back, Rect()};
}

struct StepsCase {
  std::string name;
  std::vector<ManagerStep> steps;
  bool leavingAtEnd;
};

TEST(MaximiseStepsTest, EndsAtItsOwnSizeWhateverTheOrder) {
  const std::vector<StepsCase> cases = {
      // The mark read with the size: refused at once, nothing to go back to.
      {"mark with the size", {sizedStep(false, true, false), refusedStep(std::nullopt)}, true},
      // The size before the mark (fluxbox): taken as the user's, then the mark sends it back.
      {"size before the mark",
       {sizedStep(false, true, false), tookStep(kOwnFrame, true), refusedStep(kOwnFrame)},
       true},
      // The next size comes with the mark (the other direction): back all the same, and the
      // later steps are answered.
      {"two sizes, the mark with the second",
       {tookStep(kOwnFrame, true), sizedStep(false, true, false), refusedStep(kOwnFrame), sizedStep(false, true, true)},
       true},
      // Steps out of the maximise after the mark is gone, the window's own size between them.
      {"steps after the mark, own size between",
       {refusedStep(std::nullopt), sizedStep(false, true, true), sizedStep(true, false, false),
        sizedStep(false, true, true), sizedStep(true, false, false)},
       true},
      // A size of the user's ends the way out: a later full-height size is the user's too.
      {"the user's size ends the way out",
       {refusedStep(std::nullopt), sizedStep(false, false, false), sizedStep(false, true, false)},
       false},
      // A window that would take the size (a main window no longer busy) is not held at its own.
      {"a window that follows", {refusedStep(std::nullopt), sizedStep(false, true, false, true)}, true},
      // A size taken that fills nothing is the user's: a later refusal keeps it.
      {"a user's size, then a maximise refused",
       {tookStep(kOwnFrame, true), tookStep(kMaximisedFrame, false), refusedStep(std::nullopt)},
       true},
      // The remembered frame is given back once only.
      {"given back once", {tookStep(kDraggedFrame, true), refusedStep(kDraggedFrame), refusedStep(std::nullopt)}, true},
  };
  for (const StepsCase& c : cases) {
    MaximiseSteps steps;
    int i = 0;
    for (const ManagerStep& s : c.steps) {
      switch (s.kind) {
        case ManagerStep::Sized:
          EXPECT_EQ(steps.answeredWithOwnSize(s.own, s.fills, s.follows), s.answered) << c.name << ", step " << i;
          break;
        case ManagerStep::Took:
          steps.took(s.before, s.fills);
          break;
        case ManagerStep::Refused: {
          const std::optional<Rect> back = steps.refused();
          EXPECT_EQ(back.has_value(), s.back.has_value()) << c.name << ", step " << i;
          if (back && s.back) {
            EXPECT_EQ(*back, *s.back) << c.name << ", step " << i;
          }
          break;
        }
      }
      ++i;
    }
    EXPECT_EQ(steps.leaving(), c.leavingAtEnd) << c.name;
  }
}

}  // namespace
