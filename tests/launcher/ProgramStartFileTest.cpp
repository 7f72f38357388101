// The program a person starts runs only the program proper installed with it: copies of the
// shipped start program and program proper laid out as installed, started from a path too long
// for the start program to read whole, from a file removed since, with a program proper (or a
// folder on its way, or its libraries' folder) that another account can change, as the system's
// name services tell the accounts of a group, and with something else in the program proper's
// place. Each start has no display, so a program proper that runs says so in its one
// line; a start refused says that nothing was started, and why.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OwnAccountDatabase.h"
#include "ProgramProcessSupport.h"
#include "TestEnvironment.h"
#include "launcher/AppDelegate.h"

extern char** environ;

namespace launchertest {
namespace {

// The program proper's place from the start program's folder, as this build installs it.
constexpr const char* kPlace = TRIVOLAN_PROGRAM_PLACE;

fs::path builtProgramProper() { return (shippedProgram().parent_path() / kPlace).lexically_normal(); }

// The folder an install's program proper loads its libraries from (the build's layout).
fs::path librariesOf(const fs::path& start) {
  const fs::path builtLibraries = shippedProgram().parent_path().parent_path() / "lib";
  return ((start.parent_path() / kPlace).parent_path() /
          fs::relative(builtLibraries, builtProgramProper().parent_path()))
      .lexically_normal();
}

// An install of the shipped programs under `root`: the start program (or `startProgram`) in
// `bin` (a folder named so, or `binName`), the program proper at its place from there, the
// libraries in their folder, each a link to the build's own: the start program's path.
fs::path installUnder(const fs::path& root, const std::string& binName = "bin",
                      const fs::path& startProgram = shippedProgram()) {
  const fs::path bin = root / binName;
  fs::create_directories(bin);
  fs::copy_file(startProgram, bin / "trivolan");
  const fs::path proper = (bin / kPlace).lexically_normal();
  fs::create_directories(proper.parent_path());
  fs::copy_file(builtProgramProper(), proper);
  // The program proper finds its libraries from its own folder as the build's does.
  const fs::path builtLibraries = shippedProgram().parent_path().parent_path() / "lib";
  const fs::path libraries =
      (proper.parent_path() / fs::relative(builtLibraries, builtProgramProper().parent_path())).lexically_normal();
  if (!fs::exists(libraries)) {
    fs::create_directories(libraries);
    for (const fs::directory_entry& library : fs::directory_iterator(builtLibraries))
      fs::create_symlink(library.path(), libraries / library.path().filename());
  }
  return bin / "trivolan";
}

// Runs the program held by `program` (a descriptor, the path `name` from it, or the whole file
// when `name` is empty) with no display, its error output in `log`: its wait status, or -1 when
// it did not end.
int runHeld(int program, const char* name, const fs::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
        entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
      env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string zero = "trivolan";
  char* argv[] = {zero.data(), nullptr};
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, STDERR_FILENO);
    ::syscall(SYS_execveat, program, name ? name : "", argv, envp.data(), name ? 0 : AT_EMPTY_PATH);
    ::_exit(126);
  }
  ::close(out);
  if (pid < 0) return -1;
  return waitStatusOf(pid);
}

int runAt(const fs::path& program, const fs::path& log) {
  const int folder = ::open(program.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::string name = program.filename().string();
  const int status = runHeld(folder, name.c_str(), log);
  ::close(folder);
  return status;
}

std::vector<std::string> errorLinesOf(const fs::path& log) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The start ended with the failed status and one line, holding `said`.
void expectOneLine(int status, const fs::path& log, const std::string& said) {
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == Zorvik_AppDelegate::kExitFailed)
      << (status == -1 ? std::string("did not end") : "status " + std::to_string(status));
  const std::vector<std::string> lines = errorLinesOf(log);
  ASSERT_EQ(lines.size(), 1u) << "one line on the error output: " << testing::PrintToString(lines);
  EXPECT_NE(lines[0].find(said), std::string::npos) << lines[0];
}

constexpr const char* kRefused = "nothing was started";
// What the program proper says with no display: it ran.
constexpr const char* kRan = "DISPLAY is not set";

// A start program whose file was removed once it was held (its path now reads "... (deleted)",
// and whatever lies at its old name is not its own): refused. Another file put at its name
// changes nothing.
TEST(ProgramStartFile, AStartProgramWhoseFileWasRemovedIsRefused) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "another file at its name" : "its name gone");
    const fs::path root = testenv::freshFolder("start-removed");
    const fs::path start = installUnder(root);
    const int held = ::open(start.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::unlink(start.c_str()), 0);
    if (replaced) fs::copy_file(shippedProgram(), start);
    const fs::path log = root / "start.log";
    expectOneLine(runHeld(held, nullptr, log), log, kRefused);
    ::close(held);
  }
}

// A folder chain under `root` that puts the start program's path at `length` bytes, its last
// folder long-named: that folder.
fs::path folderForAPathOf(const fs::path& root, std::size_t length) {
  fs::path folder = root;
  const std::size_t own = std::string("/bin-").size() + 200 + std::string("/trivolan").size();
  while (folder.string().size() + 202 < length - own) folder /= std::string(200, 'd');
  const std::size_t filler = length - own - folder.string().size() - 1;
  if (filler > 0) folder /= std::string(filler, 'f');
  return folder;
}

// The start program at the longest path it reads whole (past the length a cut text would have
// kept, one folder named long where a cut would fall), and one byte past its buffer: the first
// starts the program proper beside it (never one found by a cut path: a decoy waits there); the
// second is refused, never run cut.
TEST(ProgramStartFile, AStartProgramAtAPathPastItsBufferIsRefused) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  {
    SCOPED_TRACE("the longest path read whole");
    const fs::path root = testenv::freshFolder("start-long");
    const fs::path above = folderForAPathOf(root, PATH_MAX - 1);
    const fs::path start = installUnder(above, "bin-" + std::string(200, 'b'));
    ASSERT_EQ(start.string().size(), std::size_t(PATH_MAX - 1)) << start;
    // Where a path cut inside the long folder's name would lead.
    const fs::path decoy = (above / kPlace).lexically_normal();
    fs::create_directories(decoy.parent_path());
    std::ofstream(decoy) << "#!/bin/sh\necho 'the decoy ran' >&2\nexit 7\n";
    fs::permissions(decoy, fs::perms::owner_all);
    const fs::path log = root / "start.log";
    expectOneLine(runAt(start, log), log, kRan);
  }
  {
    SCOPED_TRACE("a path one byte past the buffer");
    const fs::path root = testenv::freshFolder("start-too-long");
    const fs::path folder = folderForAPathOf(root, PATH_MAX) / ("bin-" + std::string(200, 'b'));
    fs::create_directories(folder);
    const int into = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(into, 0);
    ASSERT_EQ(folder.string().size() + std::string("/trivolan").size(), std::size_t(PATH_MAX));
    {
      std::ifstream from(shippedProgram(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(from)), {});
      const int file = ::openat(into, "trivolan", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
      ASSERT_GE(file, 0);
      ASSERT_EQ(::write(file, bytes.data(), bytes.size()), ssize_t(bytes.size()));
      ::close(file);
    }
    const fs::path log = root / "start.log";
    expectOneLine(runHeld(into, "trivolan", log), log, kRefused);
    ::close(into);
  }
}

// The program proper, or a folder on its way, that another account can change: refused. A
// folder others may write in but that is sticky and ours lets it run, as does the layout as
// installed.
TEST(ProgramStartFile, AProgramProperAnotherAccountCanChangeIsRefused) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  struct Case {
    const char* what;
    bool folder;  // the program proper's folder, else the program proper
    fs::perms mode;
    bool another;  // owned by another account
    const char* said;
  };
  const fs::perms folderMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
  const fs::perms fileMode = folderMode;
  const Case cases[] = {
      {"as installed", false, fileMode, false, kRan},
      {"a program proper others can write", false, fileMode | fs::perms::others_write, false,
       "can be changed by every account"},
      {"a folder others can write", true, folderMode | fs::perms::others_write, false,
       "can be changed by every account"},
      {"a folder others can write, sticky", true, folderMode | fs::perms::others_write | fs::perms::sticky_bit,
       false, kRan},
      {"a folder of another account", true, folderMode, true, "can be changed by the account nobody"},
      {"a program proper of another account", false, fileMode, true, "can be changed by the account nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.another && ::geteuid() != 0) {
      std::cout << "(" << c.what << ": only root can give a file to another account here)\n";
      continue;
    }
    const fs::path root = testenv::freshFolder("start-owner");
    const fs::path start = installUnder(root);
    const fs::path proper = (start.parent_path() / kPlace).lexically_normal();
    const fs::path changed = c.folder ? proper.parent_path() : proper;
    fs::permissions(changed, c.mode);
    if (c.another) {
      ASSERT_EQ(::chown(changed.c_str(), 65534, 65534), 0);
    }
    const fs::path log = root / "start.log";
    expectOneLine(runAt(start, log), log, c.said);
  }
}

// A folder on the program proper's way (the install's libexec folder, or the program proper's
// own), the program proper itself, or the folder it loads its libraries from, that its group may
// write to: started when that group holds
// no account but the user's (the private group each account gets under a umask of 002, a group
// nobody is in), refused, the group and the account named, when it holds another, by name in any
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
  enum class Changed { Libexec, ProgramFolder, ProgramProper, Libraries };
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
  for (const Changed changed : {Changed::Libexec, Changed::ProgramFolder, Changed::ProgramProper, Changed::Libraries})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", "
                                      << (changed == Changed::Libexec         ? "the libexec folder"
                                          : changed == Changed::ProgramFolder ? "the program proper's folder"
                                          : changed == Changed::Libraries     ? "the libraries' folder"
                                                                              : "the program proper"));
      const fs::path root = testenv::freshFolder("start-group");
      const fs::path start = installUnder(root);
      const fs::path proper = (start.parent_path() / kPlace).lexically_normal();
      const fs::path path = changed == Changed::Libexec         ? proper.parent_path().parent_path()
                            : changed == Changed::ProgramFolder ? proper.parent_path()
                            : changed == Changed::Libraries     ? librariesOf(start)
                                                                : proper;
      ASSERT_EQ(::chown(path.c_str(), ::geteuid(), c.group), 0);
      ASSERT_EQ(::chmod(path.c_str(), changed == Changed::ProgramProper ? 0775 : 02775), 0);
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

// Something else than the program proper at its place, or than a folder on its way: refused for
// what it is, in one line naming it: missing, a link (to the program proper itself, or to
// nothing), a folder, a file that is no regular file.
TEST(ProgramStartFile, SomethingElseInTheProgramPropersPlaceIsRefusedForWhatItIs) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  struct Case {
    const char* what;
    std::function<void(const fs::path& proper)> make;
    const char* said;
  };
  const Case cases[] = {
      {"no program proper", [](const fs::path& proper) { fs::remove(proper); }, "is missing"},
      {"a link to the program proper",
       [](const fs::path& proper) {
         fs::rename(proper, proper.parent_path() / "real");
         fs::create_symlink("real", proper);
       },
       "is a symbolic link"},
      {"a link to nothing",
       [](const fs::path& proper) {
         fs::remove(proper);
         fs::create_symlink("nothing-here", proper);
       },
       "is a symbolic link"},
      {"a folder",
       [](const fs::path& proper) {
         fs::remove(proper);
         fs::create_directory(proper);
       },
       "is a folder"},
      {"a named pipe",
       [](const fs::path& proper) {
         fs::remove(proper);
         ASSERT_EQ(::mkfifo(proper.c_str(), 0755), 0);
       },
       "is not a regular file"},
      {"a link in place of its folder",
       [](const fs::path& proper) {
         const fs::path folder = proper.parent_path();
         fs::rename(folder, folder.parent_path() / "real");
         fs::create_directory_symlink("real", folder);
       },
       "is a symbolic link"},
      {"a file in place of its folder",
       [](const fs::path& proper) {
         const fs::path folder = proper.parent_path();
         fs::remove_all(folder);
         std::ofstream(folder) << "not a folder";
       },
       "is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = testenv::freshFolder("start-other-kind");
    const fs::path start = installUnder(root);
    const fs::path proper = (start.parent_path() / kPlace).lexically_normal();
    c.make(proper);
    const fs::path log = root / "start.log";
    expectOneLine(runAt(start, log), log, c.said);
    const std::vector<std::string> lines = errorLinesOf(log);
    if (!lines.empty()) {
      EXPECT_NE(lines.front().find(kRefused), std::string::npos) << lines.front();
      EXPECT_EQ(lines.front().find("another account"), std::string::npos) << "blamed on an account";
    }
  }
}


// The folder the program proper loads its libraries from, that another account can change or
// that is no folder of its own: refused in one line naming it, before the program proper runs.
// A folder searched for names is changed by a name added, so a sticky one others may write in is
// refused too, unlike one on the program proper's way.
TEST(ProgramStartFile, ALibraryFolderAnotherAccountCanChangeIsRefused) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  struct Case {
    const char* what;
    std::function<void(const fs::path& libraries)> make;
    bool rootOnly;
    const char* said;
  };
  const Case cases[] = {
      {"as installed", [](const fs::path&) {}, false, kRan},
      {"others can write", [](const fs::path& libraries) { ASSERT_EQ(::chmod(libraries.c_str(), 0777), 0); }, false,
       "can be changed by every account"},
      {"others can write, sticky", [](const fs::path& libraries) { ASSERT_EQ(::chmod(libraries.c_str(), 01777), 0); },
       false, "can be changed by every account"},
      {"a link in its place",
       [](const fs::path& libraries) {
         fs::rename(libraries, libraries.parent_path() / "real-lib");
         fs::create_directory_symlink("real-lib", libraries);
       },
       false, "is a symbolic link"},
      {"another account's",
       [](const fs::path& libraries) { ASSERT_EQ(::chown(libraries.c_str(), 65534, 65534), 0); }, true,
       "can be changed by the account nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rootOnly && ::geteuid() != 0) {
      std::cout << "(" << c.what << ": only root can give a file to another account here)\n";
      continue;
    }
    const fs::path root = testenv::freshFolder("start-libraries");
    const fs::path start = installUnder(root);
    const fs::path libraries = librariesOf(start);
    c.make(libraries);
    const fs::path log = root / "start.log";
    expectOneLine(runAt(start, log), log, c.said);
    const std::vector<std::string> lines = errorLinesOf(log);
    if (c.said != std::string(kRan) && !lines.empty()) {
      EXPECT_NE(lines.front().find("library folder " + start.parent_path().string()), std::string::npos)
          << lines.front();
    }
  }
}

// The system's name-service configuration read as the C library reads it, and the user
// database's records where it names that database: the install's libexec folder, which the
// user's own group may write to, starts while the system takes accounts, groups and memberships
// from the files alone (or beside them from records that hold only the user), and is refused,
// the source or the account named, when they may come from elsewhere. A copy of the start
// program reads the configuration, the account and group files and the records from a folder of
// the test's own.
TEST(ProgramStartFile, TheSystemsNameServicesAreReadAsTheSystemReadsThem) {
  // Beside this test program: the copy that reads its system's files under the folder
  // TRIVOLAN_TEST_SYSTEM_FILES names.
  const fs::path ownSystem = fs::read_symlink("/proc/self/exe").parent_path() / "own-system";
  const fs::path start = ownSystem / "trivolan";
  const fs::path system = ownSystem / "files";
  const testenv::ScopedEnv systemFiles("TRIVOLAN_TEST_SYSTEM_FILES", system.string());
  ASSERT_TRUE(fs::exists(start)) << start;
  const unsigned me = ::geteuid(), group = ::getegid();
  const std::string myName = me == 0 ? "root" : "trivolan-test-me";
  unsigned other = 61000;
  while (other == me || other == group) ++other;
  struct Record {
    const char* folder;
    std::string name, text;
  };
  struct Case {
    std::string what;
    std::optional<std::string> conf;  // none: no configuration file
    std::vector<Record> records;
    std::string said;
  };
  const std::string systemd = "passwd: files systemd\ngroup: files systemd\n";
  const std::string otherMember = "trivolan-test-other:trivolan-test-own.membership";
  std::vector<Case> cases = {
      {"the files alone", "passwd: files\ngroup: compat\n", {}, kRan},
      {"no configuration: the files", std::nullopt, {}, kRan},
      {"blanks before the name", "passwd: files\n  group: files ldap\n", {}, "groups also from \"ldap\""},
      {"a tab before the colon", "group\t: files ldap\n", {}, "groups also from \"ldap\""},
      {"a line past 1,023 bytes", "group: files" + std::string(1100, ' ') + "ldap\n", {}, "groups also from \"ldap\""},
      {"accounts from a directory", "passwd: files sss\ngroup: files\n", {}, "accounts also from \"sss\""},
      {"memberships from a directory", "group: files\ninitgroups: files winbind\n", {},
       "group memberships also from \"winbind\""},
      {"an action list between sources", "group: files [NOTFOUND=return] ldap\n", {}, "groups also from \"ldap\""},
      {"an action list against the sources", "group: files[NOTFOUND=return]ldap\n", {}, "groups also from \"ldap\""},
      {"an action list not closed", "group: files [NOTFOUND=return ldap\n", {}, "group line that cannot be read"},
      {"comments", "# group: ldap\ngroup: files # ldap\npasswd: files#ldap\n", {}, kRan},
      {"a last line with no line end", "group: files\npasswd: files ldap", {}, "accounts also from \"ldap\""},
      {"another database's line", "hosts: files dns\nnetgroup: nis\ngroup: files\n", {}, kRan},
      {"the user database with no records", systemd, {}, kRan},
      {"the user database holding the user's own membership", systemd,
       {{"/etc/userdb", myName + ":trivolan-test-own.membership", ""}}, kRan},
      {"the user database holding another group's membership", systemd,
       {{"/etc/userdb", "trivolan-test-other:trivolan-test-other.membership", ""}}, kRan},
      {"the user database's records where the system does not read them", "passwd: files\ngroup: files\n",
       {{"/etc/userdb", otherMember, ""}}, kRan},
      {"an account record whose primary group it is", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user",
         "{\"userName\": \"trivolan-test-dynamic\", \"uid\": 61999, \"gid\": " + std::to_string(group) + "}"}},
       "which holds the account trivolan-test-dynamic"},
      {"an account record of another group", systemd,
       {{"/run/userdb", "trivolan-test-dynamic.user",
         "{\"userName\": \"trivolan-test-dynamic\", \"uid\": 61999, \"gid\": " + std::to_string(other) + "}"}},
       kRan},
      {"a record of the group itself", systemd, {{"/usr/lib/userdb", "trivolan-test-own.group", "{}"}},
       "the user database holds a record of it"},
      {"a records folder that cannot be read", systemd, {{"/etc", "userdb", "not a folder"}},
       "/etc/userdb cannot be read"},
      {"a configuration past what is read whole", "group: files\n" + std::string(1 << 20, '#') + "\n", {},
       "nsswitch.conf cannot be read: it is not a regular file of a size to read whole"},
      {"a configuration that is no regular file", std::string("\0fifo", 5), {},
       "nsswitch.conf cannot be read: it is not a regular file of a size to read whole"},
  };
  for (const char* folder : {"/etc/userdb", "/run/userdb", "/run/host/userdb", "/usr/local/lib/userdb", "/usr/lib/userdb"})
    cases.push_back({std::string("another account's membership in ") + folder, systemd, {{folder, otherMember, "{}"}},
                     "which holds the account trivolan-test-other"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(system);
    fs::create_directories(system / "etc");
    std::ofstream(system / "etc/passwd") << "root:x:0:0::/root:/bin/sh\n"
                                         << (me == 0 ? "" : myName + ":x:" + std::to_string(me) + ":" +
                                                                std::to_string(group) + "::/:/bin/sh\n")
                                         << "trivolan-test-other:x:" << other << ":" << other << "::/:/bin/sh\n";
    std::ofstream(system / "etc/group") << "trivolan-test-own:x:" << group << ":" << myName << "\n"
                                        << "trivolan-test-other:x:" << other << ":\n";
    // A pipe nobody writes to, for the configuration that is no regular file.
    if (c.conf && *c.conf == std::string("\0fifo", 5))
      ASSERT_EQ(::mkfifo((system / "etc/nsswitch.conf").c_str(), 0644), 0);
    else if (c.conf)
      std::ofstream(system / "etc/nsswitch.conf") << *c.conf;
    for (const Record& r : c.records) {
      fs::create_directories(system.string() + r.folder);
      std::ofstream(system.string() + r.folder + "/" + r.name) << r.text;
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
