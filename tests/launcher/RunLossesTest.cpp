// The record of a run's losses: one message per cause, each picture named once, under the first
// cause it was lost to; a cause with no picture left says its own words or nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/RunLosses.h"

namespace {

using Message = Zorvik_RunLosses::Message;

// The same reason fills the arguments of both wordings: the one that names pictures and the one
// used when none is left. With the default empty alone, a cause left without pictures gives no
// message.
Zorvik_RunLosses::Cause cause(const std::string& key, const std::string& why, const std::string& alone = "") {
  return {key, {fnd::Value(why)}, alone, {fnd::Value(why)}};
}

TEST(RunLosses, EachCauseSaysItsPicturesOnceInTheOrderMet) {
  struct Row {
    const char* what;
    std::function<void(Zorvik_RunLosses&)> run;
    // Compared as a vector, so the order of the messages and of the pictures within each one
    // counts too.
    std::vector<std::pair<std::string, std::vector<std::string>>> said;  // key, pictures
  };
  const std::vector<Row> rows = {
      {"nothing lost", [](Zorvik_RunLosses&) {}, {}},
      {"two causes, each named",
       [](Zorvik_RunLosses& l) {
         l.meet("working", cause("TEMP", "full"));
         l.lose("working", "a.jpg");
         l.meet("save", cause("SAVE", "no rights"));
         l.lose("save", "b.jpg");
       },
       {{"TEMP", {"a.jpg"}}, {"SAVE", {"b.jpg"}}}},
      {"a picture lost twice is named under its first cause",
       [](Zorvik_RunLosses& l) {
         l.meet("save", cause("SAVE", "no rights"));
         l.lose("save", "a.jpg");
         // The only picture of this cause is already named under SAVE and its alone key is empty,
         // so no LOST message is expected.
         l.meet("own", cause("LOST", ""));
         l.lose("own", "a.jpg");
         // A repeat under the same cause must not list a.jpg twice.
         l.lose("save", "a.jpg");
       },
       {{"SAVE", {"a.jpg"}}}},
      {"the first words of a cause stand for all its pictures",
       [](Zorvik_RunLosses& l) {
         l.meet("working", cause("TEMP", "full"));
         l.lose("working", "a.jpg");
         // The key "working" already has its words, so TEMP stays and TEMP_OTHER must not appear,
         // while b.jpg still joins the list.
         l.meet("working", cause("TEMP_OTHER", "read-only"));
         l.lose("working", "b.jpg");
       },
       {{"TEMP", {"a.jpg", "b.jpg"}}}},
      {"pictures before their cause's words",
       [](Zorvik_RunLosses& l) {
         // The loss comes before any words for "own" and has to be held until meet supplies them.
         l.lose("own", "a.jpg");
         l.meet("own", cause("LOST", ""));
       },
       {{"LOST", {"a.jpg"}}}},
      {"a cause with no picture left says its own words",
       [](Zorvik_RunLosses& l) {
         // The alone key differs from the main one, so the expected TEMP with no pictures shows
         // which wording was chosen.
         l.meet("working", cause("TEMP_LOST", "full", "TEMP"));
         l.lose("working", "a.jpg");
         // Called after the loss, this takes a.jpg back out of its cause; a later row makes the
         // call before the loss.
         l.namedElsewhere("a.jpg");
       },
       {{"TEMP", {}}}},
      {"a quiet cause says nothing",
       [](Zorvik_RunLosses& l) {
         l.meet("working", cause("TEMP_LOST", "full", "TEMP"));
         l.lose("working", "a.jpg");
         // Silences the cause even though it has both a lost picture and alone words.
         l.quiet("working");
         l.meet("save", cause("SAVE", "gone"));
         l.lose("save", "b.jpg");
       },
       {{"SAVE", {"b.jpg"}}}},
      {"a picture named elsewhere is named by no cause",
       [](Zorvik_RunLosses& l) {
         l.namedElsewhere("a.jpg");
         l.meet("save", cause("SAVE", "gone"));
         l.lose("save", "a.jpg");
         l.lose("save", "b.jpg");
       },
       {{"SAVE", {"b.jpg"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Zorvik_RunLosses losses;
    row.run(losses);
    std::vector<std::pair<std::string, std::vector<std::string>>> said;
    // Only key and pictures are compared; the reason passed as an argument is not checked here.
    for (const Message& m : losses.messages()) said.emplace_back(m.key, m.pictures);
    EXPECT_EQ(said, row.said);
  }
}

TEST(RunLosses, TheFirstStopOfTheRestIsKept) {
  Zorvik_RunLosses losses;
  EXPECT_EQ(losses.stoppedAfter(), "");
  losses.restNotScanned("b.jpg");
  losses.restNotScanned("c.jpg");
  EXPECT_EQ(losses.stoppedAfter(), "b.jpg");
}

}  // namespace
