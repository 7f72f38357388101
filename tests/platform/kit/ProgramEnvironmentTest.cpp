// The desktop's buses chosen for the toolkit, the accessibility bus's address taken, and the
// environment the programs the program starts get: as the user gave it, never what the program
// set for its own libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/BusAddress.h"
#include "kit/BusChoice.h"
#include "kit/ProgramEnvironment.h"
#include "kit/Workspace.h"

namespace {

namespace fs = std::filesystem;

TEST(BusChoice, TheAccessibilityBusIsChosenWhereNoneWasGiven) {
  struct Case {
    const char* what;
    const char* session;
    bool atRuntimeFolder;
    const char* accessibility;
    bool withoutSessionBus, chosen;
  };
  const std::vector<Case> cases = {
      {"a session bus given", "unix:path=/run/user/1000/bus", false, nullptr, false, true},
      {"a session bus at the runtime folder", nullptr, true, nullptr, false, true},
      {"an empty address, a bus at the runtime folder", "", true, nullptr, false, true},
      {"both, and an accessibility address", "unix:path=/x", true, "unix:path=/a11y", false, false},
      {"no session bus, an accessibility address given", nullptr, false, "unix:path=/a11y", true, false},
      {"no session bus (sudo, ssh -X)", nullptr, false, nullptr, true, true},
      {"empty addresses", "", false, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const kit::BusChoice choice = kit::chooseBuses(c.session, c.atRuntimeFolder, c.accessibility);
    EXPECT_EQ(choice.withoutSessionBus, c.withoutSessionBus);
    EXPECT_EQ(choice.accessibilityBusChosen, c.chosen);
  }
}

// The accessibility bus's address as the program takes it from a value another program can
// write (the display's root window): a local socket's, written as the bus writes it, or none.
TEST(BusAddress, OnlyALocalSocketsAddressIsTaken) {
  struct Case {
    std::string text;
    bool taken;
    bool abstract;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"unix:path=/run/user/1000/at-spi/bus_0", true, false, "/run/user/1000/at-spi/bus_0"},
      {"unix:path=/run/user/1000/at-spi/bus_0,guid=0123456789abcdef0123456789ABCDEF", true, false,
       "/run/user/1000/at-spi/bus_0"},
      {"unix:guid=0123456789abcdef0123456789abcdef,abstract=/tmp/dbus-Xy", true, true, "/tmp/dbus-Xy"},
      {"unix:path=/tmp/a%20b%2c", true, false, "/tmp/a b,"},
      // Transports that run a command, launch a bus, or reach over the network.
      {"unixexec:path=/tmp/script", false, false, ""},
      {"unixexec:path=/bin/sh,argv1=-c,argv2=touch%20/tmp/x", false, false, ""},
      {"autolaunch:", false, false, ""},
      {"autolaunch:scope=*user", false, false, ""},
      {"tcp:host=127.0.0.1,port=1", false, false, ""},
      {"nonce-tcp:host=127.0.0.1,port=1,noncefile=/tmp/n", false, false, ""},
      {"launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", false, false, ""},
      {"systemd:", false, false, ""},
      // A list, even of local sockets alone; a listening address; other keys.
      {"unix:path=/tmp/a;unix:path=/tmp/b", false, false, ""},
      {"unix:path=/tmp/a;", false, false, ""},
      {"unix:path=/tmp/a;unixexec:path=/tmp/script", false, false, ""},
      {"unix:tmpdir=/tmp", false, false, ""},
      {"unix:dir=/tmp", false, false, ""},
      {"unix:runtime=yes", false, false, ""},
      {"unix:path=/tmp/a,abstract=/tmp/b", false, false, ""},
      {"unix:path=/tmp/a,path=/tmp/b", false, false, ""},
      {"unix:path=/tmp/a,guid=xyz", false, false, ""},
      {"unix:path=/tmp/a,", false, false, ""},
      {"unix:path=/tmp/a,unknown=1", false, false, ""},
      // Written otherwise than the bus writes it: a relative path, an empty value, a bad or
      // cut escape, bytes it escapes, a NUL, too long for a socket.
      {"unix:path=bus", false, false, ""},
      {"unix:path=", false, false, ""},
      {"unix:path=/tmp/a%zz", false, false, ""},
      {"unix:path=/tmp/a%2", false, false, ""},
      {"unix:path=/tmp/a b", false, false, ""},
      {"unix:path=/tmp/a\nunix:path=/tmp/b", false, false, ""},
      {"unix:path=/tmp/a%00b", false, false, ""},
      {"unix:path=/" + std::string(107, 'a'), false, false, ""},
      {"unix:abstract=" + std::string(107, 'a'), false, false, ""},
      {"unix:abstract=" + std::string(106, 'a'), true, true, std::string(106, 'a')},
      {"UNIX:path=/tmp/a", false, false, ""},
      {"", false, false, ""},
      {"unix:", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = kit::localBusAddress(c.text);
    ASSERT_EQ(address.has_value(), c.taken);
    if (!address) continue;
    EXPECT_EQ(address->abstract, c.abstract);
    EXPECT_EQ(address->name, c.name);
  }
}

// Such a value shown in a line of plain text.
TEST(BusAddress, AValueIsShownInOneLineOfPlainText) {
  EXPECT_EQ(kit::shownInALine("unix:path=/tmp/bus"), "unix:path=/tmp/bus");
  EXPECT_EQ(kit::shownInALine("a\nb\rc\td\\e"), "a\\nb\\rc\\td\\\\e");
  EXPECT_EQ(kit::shownInALine("\x1b[31msaved\x1b[0m"), "\\x1b[31msaved\\x1b[0m");
  EXPECT_EQ(kit::shownInALine(std::string("a\0b\x7f\xc2\x9b", 6)), "a\\x00b\\x7f\\xc2\\x9b");
  EXPECT_EQ(kit::shownInALine(std::string(300, 'x'), 256), std::string(256, 'x') + "...");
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
