// The run's folder on file systems that lack what a local disk offers (a rename that takes
// flags, hard links, files without a name, removing a file held open), and the making lock's
// file, which goes with the folder that held it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FlaglessFileSystem.h"
#include "TestEnvironment.h"
#include "foundation/HeldFolder.h"
#include "foundation/RunTempFolder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

// A folder of a program killed long ago, marked as ours, with a page it left.
void abandonedFolderIn(const fs::path& base) {
  const fs::path folder = base / (std::string(fnd::RunTempFolder::kPrefix) + "gone01");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_all);
  std::ofstream(folder / fnd::RunTempFolder::kOwnerFile) << fnd::RunTempFolder::kOwnerMark;
  std::ofstream(folder / "PVTO_tmpEX001.JPG") << "half a page";
}

struct Road {
  const char* name;
  // What the run does in `base`; true when it got what it asked for.
  std::function<bool(const fs::path& base)> run;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class WithoutRenameFlags : public testing::TestWithParam<Road> {};

// Made there, used, and gone at the end with nothing left: neither a half-made folder, nor a
// hidden file, nor the making lock.
TEST_P(WithoutRenameFlags, TheRunsFolderIsMadeAndNothingIsLeft) {
  const fs::path base = testenv::freshFolder("flagless-base");
  fs::permissions(base, fs::perms::owner_all);
  {
    testenv::FlaglessFileSystem flagless(base);
    EXPECT_TRUE(GetParam().run(base)) << fnd::RunTempFolder::reasonText(fnd::RunTempFolder::refusal().error);
    fnd::RunTempFolder::remove();
  }
  EXPECT_TRUE(entriesOf(base).empty()) << testing::PrintToString(entriesOf(base));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WithoutRenameFlags,
    testing::Values(
        Road{"ChosenForTheRun",
             [](const fs::path& base) {
               const std::string made = fnd::RunTempFolder::choose(base.string());
               std::ofstream(made + "/PVTO_tmpEX001.JPG") << "a page";
               return fs::path(made).parent_path() == base && fs::exists(made + "/PVTO_tmpEX001.JPG") &&
                      fnd::RunTempFolder::takeNotUsedToTell().error == 0;
             }},
        Road{"NamedByARequest",
             [](const fs::path& base) {
               const std::string made = fnd::RunTempFolder::privateFor(base.string());
               return !made.empty() && fs::path(made).parent_path() == base;
             }},
        Road{"AStartSweepsAFolderLeftBehind",
             [](const fs::path& base) {
               abandonedFolderIn(base);
               return fnd::RunTempFolder::sweepAbandonedIn(base.string(), true) == 1;
             }},
        Road{"ASweepBeforeTheFolderIsMade",
             [](const fs::path& base) {
               abandonedFolderIn(base);
               const std::string made = fnd::RunTempFolder::pathIn(base.string());
               return fs::path(made).parent_path() == base && entriesOf(base).size() <= 2;
             }}),
    [](const testing::TestParamInfo<Road>& info) { return info.param.name; });

// The base renamed away while the run works: its end removes the making lock's file through the
// folder it held, where the base went, and nothing where the name now leads.
TEST(RunTempFolderMakingLock, GoesWithTheFolderThatHeldIt) {
  const fs::path base = testenv::freshFolder("making-lock-base");
  fs::permissions(base, fs::perms::owner_all);
  const fs::path moved = base.parent_path() / "making-lock-moved";
  fs::remove_all(moved);
  const std::string made = fnd::RunTempFolder::pathIn(base.string());
  ASSERT_EQ(fs::path(made).parent_path(), base);
  fs::rename(base, moved);
  fs::create_directory(base);
  std::ofstream(base / ".trivolan-making") << "another's";
  fnd::RunTempFolder::remove();
  EXPECT_TRUE(entriesOf(moved).empty()) << testing::PrintToString(entriesOf(moved));
  EXPECT_TRUE(fs::exists(base / ".trivolan-making")) << "what the name now leads to stays";
}

}  // namespace
