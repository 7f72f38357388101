// The desktop's buses chosen for the toolkit, and the environment the programs the program starts
// get: as the user gave it, never what the program set for its own libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/BusChoice.h"
#include "kit/ProgramEnvironment.h"
#include "kit/Workspace.h"

namespace {

namespace fs = std::filesystem;

TEST(BusChoice, TheDisplaysAccessibilityBusIsAskedOnlyWithoutASessionBusOrAGivenAddress) {
  struct Case {
    const char* what;
    const char* session;
    bool atRuntimeFolder;
    const char* accessibility;
    bool withoutSessionBus, fromDisplay;
  };
  const std::vector<Case> cases = {
      {"a session bus given", "unix:path=/run/user/1000/bus", false, nullptr, false, false},
      {"a session bus at the runtime folder", nullptr, true, nullptr, false, false},
      {"an empty address, a bus at the runtime folder", "", true, nullptr, false, false},
      {"both, and an accessibility address", "unix:path=/x", true, "unix:path=/a11y", false, false},
      {"no session bus, an accessibility address given", nullptr, false, "unix:path=/a11y", true, false},
      {"no session bus (sudo, ssh -X)", nullptr, false, nullptr, true, true},
      {"empty addresses", "", false, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const kit::BusChoice choice = kit::chooseBuses(c.session, c.atRuntimeFolder, c.accessibility);
    EXPECT_EQ(choice.withoutSessionBus, c.withoutSessionBus);
    EXPECT_EQ(choice.accessibilityBusFromDisplay, c.fromDisplay);
  }
}

// The entry for `name` in an environment, or "(unset)".
std::string entryOf(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& entry : environment)
    if (entry.rfind(name + "=", 0) == 0) return entry;
  return "(unset)";
}

TEST(ProgramEnvironment, VariablesSetForTheProgramAloneGoBackAsGiven) {
  ::setenv("KIT_TEST_GIVEN", "the user's", 1);
  ::unsetenv("KIT_TEST_UNSET");
  kit::setOwnVariable("KIT_TEST_GIVEN", "the program's");
  kit::setOwnVariable("KIT_TEST_UNSET", "disabled:");
  kit::setOwnVariable("KIT_TEST_GIVEN", "the program's again");  // the first given value stays
  EXPECT_STREQ(std::getenv("KIT_TEST_GIVEN"), "the program's again");
  EXPECT_STREQ(std::getenv("KIT_TEST_UNSET"), "disabled:");
  const std::vector<std::string> given = kit::givenEnvironment();
  EXPECT_EQ(entryOf(given, "KIT_TEST_GIVEN"), "KIT_TEST_GIVEN=the user's");
  EXPECT_EQ(entryOf(given, "KIT_TEST_UNSET"), "(unset)");
  EXPECT_EQ(entryOf(given, "PATH"), std::string("PATH=") + std::getenv("PATH"));

  // A program started through the workspace gets the environment as given.
  const fs::path folder = fs::temp_directory_path() / ("kit-environment-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path written = folder / "environment";
  ASSERT_TRUE(kit::Workspace::shared().launchApplication(
      "/bin/sh", {"-c", "env > \"$0.part\" && mv \"$0.part\" \"$0\"", written.string()}));
  // Waits for the started program's file, within a bound.
  for (int round = 0; round < 1000 && !fs::exists(written); ++round)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(written)) << "the started program wrote nothing";
  std::vector<std::string> seen;
  std::ifstream in(written);
  for (std::string line; std::getline(in, line);) seen.push_back(line);
  EXPECT_EQ(entryOf(seen, "KIT_TEST_GIVEN"), "KIT_TEST_GIVEN=the user's");
  EXPECT_EQ(entryOf(seen, "KIT_TEST_UNSET"), "(unset)");
  fs::remove_all(folder);
}

}  // namespace
