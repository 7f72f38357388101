#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace testenv {

// The folder this test process owns: settings, pictures and temporary files go below it.
const std::filesystem::path& root();

// The program's resources as built (TRIVOLAN_RESOURCE_DIR points at a copy whose device file
// holds the TS-800 alone, so the launcher takes it without asking).
const std::filesystem::path& shippedResourceDir();

// A fresh, empty folder below root() for one test.
std::filesystem::path freshFolder(const std::string& name);

// SANE's test backend for a scope: a dll.conf naming only it (and `testConf` as its test.conf
// when not empty) in the process's SANE folder, removed at the end. SANE takes its folder once
// per process (SANE_CONFIG_DIR, set by setUp to an empty folder below root()) but reads the
// files at every start, so a session started inside the scope sees the test backend.
// `backend` names another of SANE's backends in its place (the file reader "pnm", a device
// with no source to choose).
class SaneTestBackend {
 public:
  explicit SaneTestBackend(const std::string& testConf = {}, const std::string& backend = "test");
  ~SaneTestBackend();
  SaneTestBackend(const SaneTestBackend&) = delete;
  SaneTestBackend& operator=(const SaneTestBackend&) = delete;
};

// The folder with the test suites' fixtures (tests/ in the source tree).
std::filesystem::path sourceDir();
// The tests' folder of the build tree (the test programs, the probe plug-in, kept screenshots).
std::filesystem::path buildDir();

// Points XDG_CONFIG_HOME, the pictures folder, TMPDIR and the resource folder at test
// locations. Called by the test mains before any test runs.
void setUp();

// Makes every test start from empty folders of its own (the test mains call it after setUp):
// before each test the settings folder is emptied, and the pictures and temporary folders point
// at new, empty folders below root(). The settings folder itself stays in place, because the
// program's defaults object fixes its file's place at its first use in the process. So no test
// reads what another left, whatever the order and however many share the process.
void freshFoldersForEachTest();

// Removes root() unless TRIVOLAN_KEEP_TEST_FILES is set.
void tearDown();

// Sets an environment variable for a scope and puts the old value (or its absence) back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The shared folders a run may be given, each as its owner and mode make it: one all can write
// to and another account's with the sticky bit are refused (someone else could swap a file in
// them), the superuser's with the sticky bit is not. Making them needs the superuser.
struct SharedFolderCase {
  const char* what;
  mode_t mode;
  uid_t owner;
  bool refused;
};
inline std::vector<SharedFolderCase> sharedFolderCases() {
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  return {{"a folder all can write to", 0777, ::geteuid(), true},
          {"another account's folder with the sticky bit", 01777, other, true},
          {"the superuser's folder with the sticky bit", 01777, 0, false}};
}

}  // namespace testenv
