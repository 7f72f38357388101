// The group rule of the program a person starts: a folder on the program proper's way, the
// program proper, or a library folder or file, that its group may write to, starts when that
// group holds no account but the user's, as the system's name services tell it, and is refused,
// naming the group and the account or why its accounts cannot be told, when it may hold another.
// Each start has no display, so a program proper that runs says so in its one line; a start
// refused says that nothing was started, and why.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OwnAccountDatabase.h"
#include "ProgramProcessSupport.h"
#include "ProgramStartSupport.h"
#include "TestEnvironment.h"

namespace launchertest {
namespace {

using namespace startinstall;

// A folder on the program proper's way (the install's libexec folder, or the program proper's
// own), the program proper itself, the folder it loads its libraries from, or a library file in
// it, that its group may write to: started when that group holds no account but the user's (the
// private group each account gets under a umask of 002, a group nobody is in), refused, the group and the account named, when it holds another, by name in any
// entry with its number or as that account's primary group. The accounts and groups are the
// test's own, in a copy of the databases that only this test process sees.
TEST(ProgramStartFile, AProgramProperItsGroupCanWriteRunsWhenTheGroupIsTheUsersAlone) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  testenv::OwnAccountDatabase db(testenv::freshFolder("start-accounts"));
  if (!db.made()) GTEST_SKIP() << "no accounts and groups of the test's own here: " << db.why();
  const std::string me = testenv::OwnAccountDatabase::userName();
  const unsigned other = db.freeNumber();
  db.addAccount("trivolan-test-other", other, other);
  db.addGroup("trivolan-test-other", other, {});
  const unsigned own = db.freeNumber();
  db.addGroup("trivolan-test-own", own, {me});
  const unsigned empty = db.freeNumber();
  db.addGroup("trivolan-test-empty", empty, {});
  const unsigned team = db.freeNumber();
  db.addGroup("trivolan-test-team", team, {me, "trivolan-test-other"});
  const unsigned twice = db.freeNumber();
  db.addGroup("trivolan-test-local", twice, {me});
  db.addGroup("trivolan-test-directory", twice, {"trivolan-test-other"});
  ASSERT_TRUE(db.install()) << db.why();
  enum class Changed { Libexec, ProgramFolder, ProgramProper, Libraries, LibraryFile };
  struct Case {
    const char* what;
    unsigned group;
    std::string said;
  };
  const Case cases[] = {
      {"the user's own group", own, kRan},
      {"a group nobody is in", empty, kRan},
      {"a group that lists another account", team,
       "can be changed by the group trivolan-test-team, which holds the account trivolan-test-other"},
      {"another account's primary group", other,
       "can be changed by the group trivolan-test-other, which holds the account trivolan-test-other"},
      {"a number given twice, the second entry listing another account", twice,
       "which holds the account trivolan-test-other"},
  };
  for (const Changed changed :
       {Changed::Libexec, Changed::ProgramFolder, Changed::ProgramProper, Changed::Libraries, Changed::LibraryFile})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", "
                                      << (changed == Changed::Libexec         ? "the libexec folder"
                                          : changed == Changed::ProgramFolder ? "the program proper's folder"
                                          : changed == Changed::Libraries     ? "the libraries' folder"
                                          : changed == Changed::LibraryFile   ? "a library file"
                                                                              : "the program proper"));
      const fs::path root = testenv::freshFolder("start-group");
      const fs::path start = installUnder(root);
      const fs::path proper = (start.parent_path() / kPlace).lexically_normal();
      const fs::path path = changed == Changed::Libexec         ? proper.parent_path().parent_path()
                            : changed == Changed::ProgramFolder ? proper.parent_path()
                            : changed == Changed::Libraries     ? librariesOf(start)
                            : changed == Changed::LibraryFile   ? librariesOf(start) / "libfnd.so"
                                                                : proper;
      const bool file = changed == Changed::ProgramProper || changed == Changed::LibraryFile;
      if (changed == Changed::LibraryFile) ownCopy(path);
      ASSERT_EQ(::chown(path.c_str(), ::geteuid(), c.group), 0);
      ASSERT_EQ(::chmod(path.c_str(), file ? 0775 : 02775), 0);
      const fs::path log = root / "start.log";
      expectOneLine(runAt(start, log), log, c.said);
      if (c.said != kRan) {
        const std::vector<std::string> lines = errorLinesOf(log);
        EXPECT_TRUE(!lines.empty() && lines.front().find("/" + path.filename().string() + " can be changed by the group") !=
                                          std::string::npos)
            << "the line names the folder or file";
      }
    }
}


// A running service of the user database on its socket at `path`: each question asked (a message
// ended by a zero byte) is answered with the messages given for its method ("GetUserRecord",
// "GetMemberships", "GetGroupRecord"), each ended so too, or that no record is found; a silent
// one takes the question and never answers; one not listening leaves its socket behind.
class UserDatabaseService {
 public:
  enum class Kind { Answering, Silent, NotListening };
  UserDatabaseService(const fs::path& path, Kind kind, std::map<std::string, std::vector<std::string>> answers)
      : kind_(kind), answers_(std::move(answers)), path_(path) {
    fs::create_directories(path.parent_path());
    listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    made_ = listening_ >= 0 && ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (kind == Kind::NotListening) {
      ::close(listening_);
      listening_ = -1;
      return;
    }
    made_ = made_ && ::listen(listening_, 8) == 0 && ::pipe2(stop_, O_CLOEXEC) == 0;
    if (made_) thread_ = std::thread([this] { serve(); });
  }
  ~UserDatabaseService() {
    if (thread_.joinable()) {
      (void)!::write(stop_[1], "x", 1);
      thread_.join();
    }
    for (const int fd : {listening_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
    for (const int fd : held_) ::close(fd);
    std::error_code ec;
    fs::remove(path_, ec);
  }
  bool made() const { return made_; }

 private:
  // The next question on `fd`, whole, or empty when the start went away or this service ends.
  std::string question(int fd) {
    std::string text;
    for (;;) {
      pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) <= 0 || p[1].revents) return {};
      char c;
      if (::read(fd, &c, 1) != 1) return {};
      if (c == '\0') return text;
      text += c;
    }
  }
  void serve() {
    for (;;) {
      pollfd p[2] = {{listening_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) <= 0 || p[1].revents) return;
      const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const std::string asked = question(fd);
      if (kind_ == Kind::Silent) {
        held_.push_back(fd);
        continue;
      }
      std::vector<std::string> replies = {R"({"error":"io.systemd.UserDatabase.NoRecordFound","parameters":{}})"};
      for (const auto& [method, messages] : answers_)
        if (asked.find("io.systemd.UserDatabase." + method + "\"") != std::string::npos) replies = messages;
      std::string bytes;
      for (const std::string& reply : replies) bytes += reply + std::string(1, '\0');
      (void)!::write(fd, bytes.data(), bytes.size());
      ::close(fd);
    }
  }

  Kind kind_;
  std::map<std::string, std::vector<std::string>> answers_;
  fs::path path_;
  int listening_ = -1;
  int stop_[2] = {-1, -1};
  bool made_ = false;
  std::vector<int> held_;
  std::thread thread_;
};

// The system's name-service configuration read as the C library reads it (a database's name
// ends at a blank or a colon; "#" is a comment only where a line's first word would be; any
// length within a bound), and the user database where it names that database: its drop-in
// records, read as it reads them (a record with no "gid" has its "uid" for a primary group, a key
// written as an escape is that key, "memberOf" names groups; a masked record or one that is no
// regular file is none), and its running services, asked within a bound. The install's libexec
// folder, which the test's own group may write to, starts while those hold no other account in
// it, and is refused, the source or the account named, when they may. Long and odd lines and
// records of other groups and accounts never refuse it. A copy of the start program reads the
// configuration, the account and group files and the records from a folder of the test's own.
TEST(ProgramStartFile, TheSystemsNameServicesAreReadAsTheSystemReadsThem) {
  // Beside this test program: the copy that reads its system's files under the folder
  // TRIVOLAN_TEST_SYSTEM_FILES names.
  const fs::path ownSystem = fs::read_symlink("/proc/self/exe").parent_path() / "own-system";
  const fs::path start = ownSystem / "trivolan";
  const fs::path system = ownSystem / "files";
  const testenv::ScopedEnv systemFiles("TRIVOLAN_TEST_SYSTEM_FILES", system.string());
  ASSERT_TRUE(fs::exists(start)) << start;
  // The superuser gives the folder a group of the test's own; another account keeps its own.
  const unsigned me = ::geteuid(), group = me == 0 ? 61500 : ::getegid();
  const std::string myName = me == 0 ? "root" : "trivolan-test-me";
  unsigned other = 61000;
  while (other == me || other == group) ++other;
  const std::string G = std::to_string(group), O = std::to_string(other);
  struct Record {
    const char* folder;
    std::string name, text;
    enum class Kind { File, Link, Pipe } kind = Kind::File;  // a link to the text, a named pipe
  };
  struct Service {
    UserDatabaseService::Kind kind;
    std::map<std::string, std::vector<std::string>> answers;
  };
  struct Case {
    std::string what;
    std::optional<std::string> conf;  // none: no configuration file
    std::vector<Record> records;
    std::string said;
    std::string groups = {};                // more lines of the group file, or in place of it ("=" first)
    std::optional<Service> service = {};   // a running service of the user database
    bool groupNotMine = false;             // needs a group number that is not the user's own
  };
  const std::string systemd = "passwd: files systemd\ngroup: files systemd\n";
  const std::string otherMember = "trivolan-test-other:trivolan-test-own.membership";
  const std::string dynamic = "\"userName\": \"trivolan-test-dynamic\", \"uid\": 61999";
  const std::string longText = "\"realName\": \"" + std::string(70000, 'r') + "\"";
  const auto userRecord = [](const std::string& body) {
    return R"({"parameters":{"record":{)" + body + R"(},"incomplete":false},"continues":false})";
  };
  std::vector<Case> cases = {
      {"the files alone", "passwd: files\ngroup: compat\n", {}, kRan},
      {"no configuration: the files", std::nullopt, {}, kRan},
      {"blanks before the name", "passwd: files\n  group: files ldap\n", {}, "groups also from \"ldap\""},
      {"a tab before the colon", "group\t: files ldap\n", {}, "groups also from \"ldap\""},
      {"no colon", "group files ldap\n", {}, "groups also from \"ldap\""},
      {"no colon, a tab", "group\tfiles ldap\n", {}, "groups also from \"ldap\""},
      {"no colon, the files alone", "group files\npasswd\tfiles\n", {}, kRan},
      {"a name in capitals, which names no database", "GROUP: ldap\ngroup: files\n", {}, kRan},
      {"a line past 1,023 bytes", "group: files" + std::string(1100, ' ') + "ldap\n", {}, "groups also from \"ldap\""},
      {"accounts from a directory", "passwd: files sss\ngroup: files\n", {}, "accounts also from \"sss\""},
      {"memberships from a directory", "group: files\ninitgroups: files winbind\n", {},
       "group memberships also from \"winbind\""},
      {"an action list between sources", "group: files [NOTFOUND=return] ldap\n", {}, "groups also from \"ldap\""},
      {"an action list against the sources", "group: files[NOTFOUND=return]ldap\n", {}, "groups also from \"ldap\""},
      {"an action list not closed", "group: files [NOTFOUND=return ldap\n", {}, "group line that cannot be read"},
      {"a comment line", "# group: ldap\n  #group: ldap\ngroup: files\n", {}, kRan},
      {"a '#' after a source, which the C library takes for a source", "group: files # ldap\n", {},
       "groups also from \"#\""},
      {"a '#' against a source", "passwd: files#ldap\n", {}, "accounts also from \"files#ldap\""},
      {"a last line with no line end", "group: files\npasswd: files ldap", {}, "accounts also from \"ldap\""},
      {"another database's line", "hosts: files dns\nnetgroup: nis\ngroup: files\n", {}, kRan},
      {"a configuration past a MiB, read whole", "group: files\n#" + std::string(1 << 21, ' ') + "\n", {}, kRan},
      {"a configuration past what is read whole", "group: files\n#" + std::string((1 << 24) + 1, ' ') + "\n", {},
       "nsswitch.conf cannot be read: it is too long to read whole"},
      {"a configuration that is no regular file", std::string("\0fifo", 5), {},
       "nsswitch.conf cannot be read: it is not a regular file"},
      {"the group's line of three fields", "group: files\n", {}, kRan, "=trivolan-test-own:x:" + G + "\n"},
      {"another group's line past 64 KiB", "group: files\n", {}, kRan,
       "trivolan-test-long:x:61777:" + std::string(70000, 'm') + "\n"},
      {"the group's line past 64 KiB, another account at its end", "group: files\n", {},
       "which holds the account trivolan-test-other",
       "=trivolan-test-own:x:" + G + ":" + myName + "," + std::string(70000, ' ') + "trivolan-test-other\n"},
      {"the user database with no records", systemd, {}, kRan},
      {"the user database holding the user's own membership", systemd,
       {{"/etc/userdb", myName + ":trivolan-test-own.membership", ""}}, kRan},
      {"the user database holding another group's membership", systemd,
       {{"/etc/userdb", "trivolan-test-other:trivolan-test-other.membership", ""}}, kRan},
      {"the user database's records where the system does not read them", "passwd: files\ngroup: files\n",
       {{"/etc/userdb", otherMember, ""}}, kRan},
      {"an account record whose primary group it is", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user", "{" + dynamic + ", \"gid\": " + G + "}"}},
       "which holds the account trivolan-test-dynamic"},
      {"an account record with no gid, its uid the group's number", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user", R"({"userName": "trivolan-test-dynamic", "uid": )" + G + "}"}},
       "which holds the account trivolan-test-dynamic", "", std::nullopt, true},
      {"an account record whose gid key is written as an escape", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user", "{" + dynamic + ", \"\\u0067id\": " + G + "}"}},
       "which holds the account trivolan-test-dynamic"},
      {"an account record naming the group among its groups", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user",
         "{" + dynamic + ", \"gid\": " + O + R"(, "memberOf": ["wheel", "trivolan-test-own"]})"}},
       "which holds the account trivolan-test-dynamic"},
      {"an account record of another group", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user", "{" + dynamic + ", \"gid\": " + O + "}"}}, kRan},
      {"an account record of another group, past 64 KiB", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user", "{" + dynamic + ", " + longText + ", \"gid\": " + O + "}"}},
       kRan},
      {"an account record past 64 KiB whose primary group it is", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user", "{" + dynamic + ", " + longText + ", \"gid\": " + G + "}"}},
       "which holds the account trivolan-test-dynamic"},
      {"a masked account record", systemd, {{"/etc/userdb", "trivolan-test-dynamic.user", "/dev/null", Record::Kind::Link}},
       kRan},
      {"an account record that is a named pipe", systemd,
       {{"/etc/userdb", "trivolan-test-dynamic.user", "", Record::Kind::Pipe}}, kRan},
      {"an account record that is no record", systemd, {{"/etc/userdb", "trivolan-test-dynamic.user", "{\"uid\": "}},
       "trivolan-test-dynamic.user cannot be read: it is not a record the user database reads"},
      {"a record of the group listing only the user", systemd,
       {{"/usr/lib/userdb", "trivolan-test-own.group",
         R"({"groupName": "trivolan-test-own", "gid": )" + G + R"(, "members": [")" + myName + R"("]})"}},
       kRan},
      {"a record of the group listing another account", systemd,
       {{"/usr/lib/userdb", "trivolan-test-own.group",
         R"({"groupName": "trivolan-test-own", "gid": )" + G + R"(, "members": ["trivolan-test-other"]})"}},
       "which holds the account trivolan-test-other"},
      {"a record of another group given its number", systemd,
       {{"/usr/lib/userdb", "trivolan-test-else.group", R"({"groupName": "trivolan-test-else", "gid": )" + G + "}"}},
       "the user database gives its number to another group"},
      {"a records folder that cannot be read", systemd, {{"/etc", "userdb", "not a folder"}},
       "/etc/userdb cannot be read"},
      {"a running service with nothing of the group", systemd, {}, kRan, "",
       Service{UserDatabaseService::Kind::Answering,
               {{"GetUserRecord", {userRecord(dynamic + ", \"gid\": " + O)}}}}},
      {"a running service whose account has the group for its primary group", systemd, {},
       "which holds the account trivolan-test-dynamic", "",
       Service{UserDatabaseService::Kind::Answering,
               {{"GetUserRecord", {R"({"parameters":{"record":{"userName":"trivolan-test-homed","uid":61888},)"
                                   R"("incomplete":false},"continues":true})",
                                   userRecord(dynamic + ", \"gid\": " + G)}}}}},
      {"a running service whose account is a member of the group", systemd, {},
       "which holds the account trivolan-test-homed", "",
       Service{UserDatabaseService::Kind::Answering,
               {{"GetMemberships",
                 {R"({"parameters":{"userName":"trivolan-test-homed","groupName":"trivolan-test-own"}})"}}}}},
      {"a running service that does not answer", systemd, {}, "did not answer in time", "",
       Service{UserDatabaseService::Kind::Silent, {}}},
      {"a service's socket nothing listens on", systemd, {}, kRan, "", Service{UserDatabaseService::Kind::NotListening, {}}},
      {"a running service where the system does not ask it", "passwd: files\ngroup: files\n", {}, kRan, "",
       Service{UserDatabaseService::Kind::Silent, {}}},
  };
  for (const char* folder : {"/etc/userdb", "/run/userdb", "/run/host/userdb", "/usr/local/lib/userdb", "/usr/lib/userdb"})
    cases.push_back({std::string("another account's membership in ") + folder, systemd, {{folder, otherMember, "{}"}},
                     "which holds the account trivolan-test-other"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.groupNotMine && group == me) {
      std::cout << "(" << c.what << ": the user's group has the user's number here)\n";
      continue;
    }
    fs::remove_all(system);
    fs::create_directories(system / "etc");
    std::ofstream(system / "etc/passwd") << "root:x:0:0::/root:/bin/sh\n"
                                         << (me == 0 ? "" : myName + ":x:" + std::to_string(me) + ":" + G +
                                                                "::/:/bin/sh\n")
                                         << "trivolan-test-other:x:" << other << ":" << other << "::/:/bin/sh\n";
    std::ofstream groups(system / "etc/group");
    if (c.groups.rfind("=", 0) == 0)
      groups << c.groups.substr(1);
    else
      groups << "trivolan-test-own:x:" << group << ":" << myName << "\n" << c.groups;
    groups << "trivolan-test-other:x:" << other << ":\n";
    groups.close();
    // A pipe nobody writes to, for the configuration that is no regular file.
    if (c.conf && *c.conf == std::string("\0fifo", 5))
      ASSERT_EQ(::mkfifo((system / "etc/nsswitch.conf").c_str(), 0644), 0);
    else if (c.conf)
      std::ofstream(system / "etc/nsswitch.conf") << *c.conf;
    for (const Record& r : c.records) {
      const fs::path folder = system.string() + r.folder;
      fs::create_directories(folder);
      if (r.kind == Record::Kind::Link)
        fs::create_symlink(r.text, folder / r.name);
      else if (r.kind == Record::Kind::Pipe)
        ASSERT_EQ(::mkfifo((folder / r.name).c_str(), 0644), 0);
      else
        std::ofstream(folder / r.name) << r.text;
    }
    std::optional<UserDatabaseService> service;
    if (c.service) {
      service.emplace(system / "run/systemd/userdb/io.test.Home", c.service->kind, c.service->answers);
      ASSERT_TRUE(service->made());
    }
    const fs::path root = testenv::freshFolder("start-name-services");
    const fs::path installed = installUnder(root, "bin", start);
    const fs::path libexec = (installed.parent_path() / kPlace).parent_path().parent_path().lexically_normal();
    ASSERT_EQ(::chown(libexec.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(libexec.c_str(), 02775), 0);
    const fs::path log = root / "start.log";
    expectOneLine(runAt(installed, log), log, c.said);
    const std::vector<std::string> lines = errorLinesOf(log);
    if (c.said != kRan && !lines.empty()) {
      EXPECT_NE(lines.front().find("/libexec can be changed by the group trivolan-test-own"), std::string::npos)
          << lines.front();
    }
  }
  fs::remove_all(system);
}

}  // namespace
}  // namespace launchertest
