#pragma once

// Installs of the shipped start program and program proper laid out as installed, for the start
// program's tests: made, started with no display, and their one line read.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramProcessSupport.h"
#include "launcher/AppDelegate.h"

extern char** environ;

namespace launchertest {
namespace startinstall {

// The program proper's place from the start program's folder, as this build installs it.
constexpr const char* kPlace = TRIVOLAN_PROGRAM_PLACE;

inline fs::path builtProgramProper() { return (shippedProgram().parent_path() / kPlace).lexically_normal(); }

// The folder an install's program proper loads its libraries from (the build's layout).
inline fs::path librariesOf(const fs::path& start) {
  const fs::path builtLibraries = shippedProgram().parent_path().parent_path() / "lib";
  return ((start.parent_path() / kPlace).parent_path() /
          fs::relative(builtLibraries, builtProgramProper().parent_path()))
      .lexically_normal();
}

// An install of the shipped programs under `root`: the start program (or `startProgram`) in
// `bin` (a folder named so, or `binName`), the program proper at its place from there, the
// libraries in their folder (and a resource folder), each a second name of the build's own file (a hard link: a file of
// the user's, as the start program asks of them): the start program's path.
inline fs::path installUnder(const fs::path& root, const std::string& binName = "bin",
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
      fs::create_hard_link(library.path(), libraries / library.path().filename());
  }
  // Its resource folder, as installed: the one its program proper finds.
  fs::create_directories(root / "share" / "trivolan");
  return bin / "trivolan";
}

// The file at `path`, an install's second name of the build's own, made a copy of its own: what a
// test changes of it leaves the build's file as it is.
inline void ownCopy(const fs::path& path) {
  const fs::path copy = path.string() + ".copy";
  fs::copy_file(path, copy);
  fs::rename(copy, path);
}

// Runs the program held by `program` (a descriptor, the path `name` from it, or the whole file
// when `name` is empty) with no display, its error output in `log`: its wait status, or -1 when
// it did not end.
inline int runStartHeld(int program, const char* name, const fs::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // As a person starts it: the install's own resource folder, not the tests'.
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
        entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("TRIVOLAN_RESOURCE_DIR=", 0) != 0)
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

inline int runAt(const fs::path& program, const fs::path& log) {
  const int folder = ::open(program.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::string name = program.filename().string();
  const int status = runStartHeld(folder, name.c_str(), log);
  ::close(folder);
  return status;
}

inline std::vector<std::string> errorLinesOf(const fs::path& log) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The start ended with the failed status and one line, holding `said`.
inline void expectOneLine(int status, const fs::path& log, const std::string& said) {
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == Zorvik_AppDelegate::kExitFailed)
      << (status == -1 ? std::string("did not end") : "status " + std::to_string(status));
  const std::vector<std::string> lines = errorLinesOf(log);
  ASSERT_EQ(lines.size(), 1u) << "one line on the error output: " << testing::PrintToString(lines);
  EXPECT_NE(lines[0].find(said), std::string::npos) << lines[0];
}

constexpr const char* kRefused = "nothing was started";
// What the program proper says with no display: it ran.
constexpr const char* kRan = "DISPLAY is not set";

}  // namespace startinstall
}  // namespace launchertest
