// A working file is removed and renamed through the run folder held since its making: a folder put
// under the run folder's path since (another folder moved there) loses nothing, and a folder is
// never taken.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestEnvironment.h"
#include "foundation/RunTempFolder.h"
#include "foundation/WorkingFileNames.h"

namespace {

namespace fs = std::filesystem;

TEST(WorkingFileRemoval, GoesThroughTheHeldRunFolder) {
  const fs::path shared = testenv::freshFolder("removal-temp");
  const std::string run = fnd::RunTempFolder::pathIn(shared.string());
  ASSERT_EQ(fs::path(run).parent_path(), shared);
  std::ofstream(run + "/PVTO_tmpTF000.TIF") << "working rows";
  // The run folder moved away, and a folder of the user's put under its name with a file of the
  // same name: the working file goes from the folder held, the user's file stays.
  const fs::path moved = shared / "moved-away";
  fs::rename(run, moved);
  fs::create_directories(run);
  std::ofstream(run + "/PVTO_tmpTF000.TIF") << "the user's";
  EXPECT_EQ(fnd::removeWorkingFile(run + "/PVTO_tmpTF000.TIF"), 0);
  EXPECT_FALSE(fs::exists(moved / "PVTO_tmpTF000.TIF")) << "the working file in the held folder went";
  EXPECT_TRUE(fs::exists(run + "/PVTO_tmpTF000.TIF")) << "the file now under the path stays";
  // Renamed the same way: inside the folder held, never inside the one under its path.
  std::ofstream(moved / "PVTO_tmpEX000.jpg") << "working picture";
  EXPECT_EQ(fnd::renameWorkingFile(run + "/PVTO_tmpEX000.jpg", run + "/PVTO_tmpEX001.jpg"), 0);
  EXPECT_TRUE(fs::exists(moved / "PVTO_tmpEX001.jpg")) << "renamed in the held folder";
  EXPECT_FALSE(fs::exists(run + "/PVTO_tmpEX001.jpg")) << "nothing made in the folder under the path";
  EXPECT_EQ(fnd::renameWorkingFile(run + "/gone.jpg", run + "/next.jpg"), ENOENT);
  fs::remove_all(run);
  fs::rename(moved, run);
  fnd::RunTempFolder::remove();
}

TEST(WorkingFileRemoval, AnswersForWhatIsThere) {
  const fs::path folder = testenv::freshFolder("removal-plain");
  std::ofstream(folder / "file") << "x";
  fs::create_directories(folder / "folder");
  fs::create_symlink(folder / "file", folder / "link");
  struct Case {
    const char* what;
    std::string path;
    int why;
    bool stays;
  };
  const Case cases[] = {
      {"a file outside any run folder", (folder / "file").string(), 0, false},
      {"a file no longer there", (folder / "gone").string(), 0, false},
      {"a folder is never removed", (folder / "folder").string(), 0, true},
      {"a link goes, not what it names", (folder / "link").string(), 0, false},
      {"a name ending in a slash", folder.string() + "/", EINVAL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fnd::removeWorkingFile(c.path), c.why);
    EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), c.stays);
  }
}

}  // namespace
