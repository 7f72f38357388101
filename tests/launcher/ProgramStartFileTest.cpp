// The program a person starts runs only the program proper installed with it: copies of the
// shipped start program and program proper laid out as installed, started from a path too long
// for the start program to read whole, from a file removed since, with a program proper (or a
// folder on its way, or its libraries' folder, or a library file in it) that another account can
// change, and with something else in the program proper's place (the group rule, read from the
// system's name services, is ProgramStartGroupsTest's). Each start has no display, so a program
// proper that runs says so in its one line; a start refused says that nothing was started, and
// why.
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
#include "ProgramStartSupport.h"
#include "TestEnvironment.h"
#include "launcher/AppDelegate.h"

extern char** environ;

namespace launchertest {
namespace {

using namespace startinstall;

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
    expectOneLine(runStartHeld(held, nullptr, log), log, kRefused);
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
    expectOneLine(runStartHeld(into, "trivolan", log), log, kRefused);
    ::close(into);
  }
}

// The program proper, or a folder on its way, that another account can change: refused. The
// layout as installed runs. The program proper's own folder is also one it loads its scan module
// from, so a sticky one others may write in is refused as a library folder is (a name added
// there is a library loaded).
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
       false, "can be changed by every account"},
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

// A library file the program proper loads from its own folders, under the program proper's own
// rule, or no library folder at all: refused in one line naming it, before the program proper
// runs. Its first libraries, those it loads later (the sound module, the scan module, also looked
// for beside the program proper, the plug-ins of the resource folder it finds): another
// account's file, one others may write, a link that leads out of its folder (to another
// account's file, or to a copy of ours elsewhere), a link to another account's file in the
// folder, a named pipe. A library's other name in its folder and a
// file that is no library let it run.
TEST(ProgramStartFile, ALibraryFileAnotherAccountCanChangeIsRefused) {
  ASSERT_TRUE(fs::exists(shippedProgram())) << shippedProgram();
  // A plug-in bundle in the resource folder the program proper finds above its own: its library.
  const auto plugIn = [](const fs::path& libraries) {
    const fs::path bundle = libraries.parent_path() / "share" / "trivolan" / "plugins" / "HSL.plugin";
    fs::create_directories(bundle);
    std::ofstream(bundle / "descriptor.plist") << "<plist/>\n";
    std::ofstream(bundle / "libhsl.so") << "a plug-in\n";
    return bundle / "libhsl.so";
  };
  const auto anothers = [](const fs::path& file) {
    ownCopy(file);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  };
  struct Case {
    const char* what;
    std::function<void(const fs::path& libraries, const fs::path& programFolder)> make;
    bool rootOnly;
    const char* file;  // the file the line names, in the libraries' folder (or beside the program proper)
    const char* said;
  };
  const Case cases[] = {
      {"as installed", [](const fs::path&, const fs::path&) {}, false, "", kRan},
      {"a first library others can write",
       [](const fs::path& libraries, const fs::path&) {
         ownCopy(libraries / "libfnd.so");
         ASSERT_EQ(::chmod((libraries / "libfnd.so").c_str(), 0757), 0);
       },
       false, "/libfnd.so", "can be changed by every account"},
      {"a first library of another account",
       [&](const fs::path& libraries, const fs::path&) { anothers(libraries / "libfnd.so"); }, true, "/libfnd.so",
       "can be changed by the account nobody"},
      {"the sound module, loaded later, of another account",
       [&](const fs::path& libraries, const fs::path&) { anothers(libraries / "libkitsound.so"); }, true,
       "/libkitsound.so", "can be changed by the account nobody"},
      {"the picture codecs, loaded later, of another account",
       [&](const fs::path& libraries, const fs::path&) { anothers(libraries / "libimageiocodecs.so"); }, true,
       "/libimageiocodecs.so", "can be changed by the account nobody"},
      {"a scan module beside the program proper, of another account",
       [&](const fs::path&, const fs::path& programFolder) {
         fs::copy_file(shippedProgram().parent_path().parent_path() / "lib" / "libvelmor.so",
                       programFolder / "libvelmor.so");
         anothers(programFolder / "libvelmor.so");
       },
       true, "trivolan/libvelmor.so", "can be changed by the account nobody"},
      {"a link to another account's file elsewhere",
       [&](const fs::path& libraries, const fs::path&) {
         const fs::path elsewhere = libraries.parent_path() / "elsewhere";
         fs::create_directories(elsewhere);
         fs::rename(libraries / "libfnd.so", elsewhere / "libfnd.so");
         anothers(elsewhere / "libfnd.so");
         fs::create_symlink(elsewhere / "libfnd.so", libraries / "libfnd.so");
       },
       true, "/libfnd.so", "is a symbolic link that leads out of its folder"},
      {"a link to a copy of ours elsewhere",
       [](const fs::path& libraries, const fs::path&) {
         fs::create_directories(libraries / "real");
         fs::rename(libraries / "libfnd.so", libraries / "real" / "libfnd.so");
         fs::create_symlink("real/libfnd.so", libraries / "libfnd.so");
       },
       false, "/libfnd.so", "is a symbolic link that leads out of its folder"},
      {"a link to another account's file in the folder",
       [&](const fs::path& libraries, const fs::path&) {
         fs::rename(libraries / "libfnd.so", libraries / "libfnd-other");
         anothers(libraries / "libfnd-other");
         fs::create_symlink("libfnd-other", libraries / "libfnd.so");
       },
       true, "/libfnd.so (a link to libfnd-other)", "can be changed by the account nobody"},
      {"a link to the library's other name in the folder",
       [](const fs::path& libraries, const fs::path&) {
         fs::rename(libraries / "libfnd.so", libraries / "libfnd.so.1");
         fs::create_symlink("libfnd.so.1", libraries / "libfnd.so");
       },
       false, "", kRan},
      {"a named pipe among the libraries",
       [](const fs::path& libraries, const fs::path&) {
         ASSERT_EQ(::mkfifo((libraries / "libextra.so.2").c_str(), 0644), 0);
       },
       false, "/libextra.so.2", "is not a regular file"},
      {"another account's file that is no library",
       [](const fs::path& libraries, const fs::path&) {
         std::ofstream(libraries / "README") << "not a library\n";
         ASSERT_EQ(::chown((libraries / "README").c_str(), 65534, 65534), 0);
       },
       true, "", kRan},
      {"no library folder", [](const fs::path& libraries, const fs::path&) { fs::remove_all(libraries); }, false,
       "/lib is missing", "nothing was started"},
      {"a plug-in of ours", [&](const fs::path& libraries, const fs::path&) { plugIn(libraries); }, false, "", kRan},
      {"a plug-in of another account",
       [&](const fs::path& libraries, const fs::path&) {
         ASSERT_EQ(::chown(plugIn(libraries).c_str(), 65534, 65534), 0);
       },
       true, "/share/trivolan/plugins/HSL.plugin/libhsl.so", "can be changed by the account nobody"},
      {"a plug-in's descriptor others can write",
       [&](const fs::path& libraries, const fs::path&) {
         ASSERT_EQ(::chmod((plugIn(libraries).parent_path() / "descriptor.plist").c_str(), 0666), 0);
       },
       false, "/HSL.plugin/descriptor.plist", "can be changed by every account"},
      {"a plug-ins' folder others can write",
       [&](const fs::path& libraries, const fs::path&) {
         ASSERT_EQ(::chmod(plugIn(libraries).parent_path().parent_path().c_str(), 01777), 0);
       },
       false, "/share/trivolan/plugins", "can be changed by every account"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rootOnly && ::geteuid() != 0) {
      std::cout << "(" << c.what << ": only root can give a file to another account here)\n";
      continue;
    }
    const fs::path root = testenv::freshFolder("start-library-files");
    const fs::path start = installUnder(root);
    c.make(librariesOf(start), (start.parent_path() / kPlace).parent_path().lexically_normal());
    const fs::path log = root / "start.log";
    expectOneLine(runAt(start, log), log, c.said);
    const std::vector<std::string> lines = errorLinesOf(log);
    if (c.file[0] && !lines.empty()) {
      EXPECT_EQ(lines.front().find("trivolan: the program's "), 0u) << lines.front();
      EXPECT_NE(lines.front().find(start.parent_path().string()), std::string::npos) << lines.front();
      EXPECT_NE(lines.front().find(c.file), std::string::npos) << lines.front();
    }
  }
}

}  // namespace
}  // namespace launchertest
