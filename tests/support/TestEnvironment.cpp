#include "TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <system_error>
#include <signal.h>
#include <unistd.h>

namespace testenv {

namespace fs = std::filesystem;

namespace {
fs::path& rootSlot() {
  static fs::path path;
  return path;
}
fs::path& shippedSlot() {
  static fs::path path;
  return path;
}

// The build writes its paths beside the test programs (tests/TestPaths.txt in the build tree:
// the resources as built, then the tests' source folder), read here at run time, so that no
// path of one build is compiled in and every clone compiles alike.
constexpr const char* kPathsFile = "TestPaths.txt";

const fs::path& pathsFileFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    for (fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path(); !dir.empty() && dir != dir.parent_path();
         dir = dir.parent_path())
      if (fs::exists(dir / kPathsFile, ec)) return dir;
    return fs::path();
  }();
  return folder;
}

// Line `index` of the paths file.
fs::path builtPath(int index) {
  std::ifstream in(pathsFileFolder() / kPathsFile);
  std::string line;
  for (int i = 0; i <= index && std::getline(in, line); ++i) {
  }
  if (pathsFileFolder().empty() || line.empty()) {
    std::fprintf(stderr, "test environment: no %s above this program\n", kPathsFile);
    std::abort();
  }
  return fs::path(line);
}
}  // namespace

const fs::path& root() { return rootSlot(); }

const fs::path& shippedResourceDir() { return shippedSlot(); }

fs::path freshFolder(const std::string& name) {
  static int counter = 0;
  fs::path folder = root() / (name + "-" + std::to_string(++counter));
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  return folder;
}

SaneTestBackend::SaneTestBackend(const std::string& testConf, const std::string& backend) {
  std::ofstream(root() / "sane" / "dll.conf") << backend << "\n";
  if (!testConf.empty()) std::ofstream(root() / "sane" / "test.conf") << testConf;
}

SaneTestBackend::~SaneTestBackend() {
  std::error_code ec;
  fs::remove(root() / "sane" / "dll.conf", ec);
  fs::remove(root() / "sane" / "test.conf", ec);
}

fs::path sourceDir() {
  static const fs::path dir = builtPath(1);
  return dir;
}

fs::path buildDir() {
  builtPath(0);  // there, or the test stops here
  return pathsFileFolder();
}

void setUp() {
  // A script's background job (CI's lanes, a shell loop with &) starts this program with SIGINT
  // and SIGQUIT ignored, and the program under test keeps a signal that came ignored: the tests
  // that send them, and the programs they start, get them at their default, as from a terminal.
  // A test that wants one ignored sets it for that start.
  for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) ::signal(s, SIG_DFL);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/trivolan-test-XXXXXX";
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) {
    std::abort();
  }
  rootSlot() = fs::path(made);
  fs::create_directories(root() / "config");
  fs::create_directories(root() / "pictures");
  fs::create_directories(root() / "tmp");
  // SANE reads its configuration from this folder only: empty, it reaches no device, and a test
  // that wants SANE's test backend writes its own folder. The machine's scanners stay out.
  fs::create_directories(root() / "sane");
  ::setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
  // What the program keeps of its own beyond the settings (a preview kept where the temporary
  // folder cannot keep it) stays in the test's folder too.
  ::setenv("XDG_CACHE_HOME", (root() / "cache").c_str(), 1);
  ::setenv("TRIVOLAN_PICTURES_DIR", (root() / "pictures").c_str(), 1);
  ::setenv("TMPDIR", (root() / "tmp").c_str(), 1);
  ::setenv("SANE_CONFIG_DIR", (root() / "sane").c_str(), 1);
  // The program's resources as shipped, but with one virtual scanner: with the shipped two the
  // launcher would ask which, and a test that wants that list reads shippedResourceDir().
  const char* given = std::getenv("TRIVOLAN_RESOURCE_DIR");
  shippedSlot() = given && *given ? fs::path(given) : builtPath(0);
  const fs::path resources = root() / "resources";
  fs::create_directories(resources / "devices");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(shippedSlot(), ec)) {
    if (entry.path().filename() != "devices") fs::create_symlink(entry.path(), resources / entry.path().filename(), ec);
  }
  fs::copy_file(sourceDir() / "support" / "OneScanner.plist", resources / "devices" / "VirtualDevices.plist", ec);
  ::setenv("TRIVOLAN_RESOURCE_DIR", resources.c_str(), 1);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
}

namespace {

class FreshFolders : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root() / "config", ec)) fs::remove_all(entry.path(), ec);
    const fs::path own = root() / "tests" /
                         (std::to_string(++count_) + "-" + test.test_suite_name() + "." + test.name());
    fs::create_directories(own / "pictures");
    fs::create_directories(own / "tmp");
    ::setenv("TRIVOLAN_PICTURES_DIR", (own / "pictures").c_str(), 1);
    ::setenv("TMPDIR", (own / "tmp").c_str(), 1);
    // This process's part of the tests is chosen by now: a helper it starts from this binary runs
    // its one test whatever part that is, not the part of its parent's number.
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
  }

 private:
  int count_ = 0;
};

}  // namespace

void freshFoldersForEachTest() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders);  // owned by the list
}

void tearDown() {
  if (std::getenv("TRIVOLAN_KEEP_TEST_FILES") != nullptr) {
    return;
  }
  std::error_code ec;
  fs::remove_all(root(), ec);
}

}  // namespace testenv
