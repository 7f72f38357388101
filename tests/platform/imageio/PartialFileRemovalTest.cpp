// A writer that gives up its working file removes it through the folder it made it in: a folder
// renamed meanwhile (by another account, in a shared folder) is never followed by its old name,
// and a file put under the working file's name is never removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestEnvironment.h"
#include "imageio/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PartialFileRemoval, AGivenUpFileGoesFromItsOwnFolderAndNothingElseDoes) {
  enum class Meanwhile { Nothing, FolderRenamedAndMadeAgain, NameTakenByAnotherFile };
  struct Case {
    const char* name;
    Meanwhile meanwhile;
  };
  for (const Case& c : {Case{"nothing", Meanwhile::Nothing},
                        Case{"the folder renamed, another made at its name", Meanwhile::FolderRenamedAndMadeAgain},
                        Case{"another file under the working file's name", Meanwhile::NameTakenByAnotherFile}}) {
    SCOPED_TRACE(c.name);
    const fs::path root = testenv::freshFolder("partial-removal");
    const fs::path folder = root / "shared";
    fs::create_directory(folder);
    fs::path part, moved = root / "moved";
    {
      imageio::AtomicFile file((folder / "scan_0001.jpg").string());
      ASSERT_TRUE(file.open()) << file.errorMessage();
      part = file.tempPath();
      ASSERT_EQ(::write(file.fd(), "half", 4), 4);
      if (c.meanwhile == Meanwhile::FolderRenamedAndMadeAgain) {
        fs::rename(folder, moved);
        fs::create_directory(folder);
        std::ofstream(part) << "another account's file";
      } else if (c.meanwhile == Meanwhile::NameTakenByAnotherFile) {
        fs::remove(part);
        std::ofstream(part) << "another account's file";
      }
    }  // not committed: given up
    switch (c.meanwhile) {
      case Meanwhile::Nothing:
        EXPECT_FALSE(fs::exists(part));
        break;
      case Meanwhile::FolderRenamedAndMadeAgain:
        EXPECT_EQ(readAll(part), "another account's file") << "a file at the old path was removed";
        EXPECT_FALSE(fs::exists(moved / part.filename())) << "the working file stayed in the folder it was made in";
        break;
      case Meanwhile::NameTakenByAnotherFile:
        EXPECT_EQ(readAll(part), "another account's file") << "another file under the name was removed";
        break;
    }
    EXPECT_FALSE(fs::exists(folder / "scan_0001.jpg"));
  }
}

// A new file whose folder was renamed while it was written is placed in that folder, where its
// bytes are: never removed because its folder's old name no longer leads to it.
TEST(PartialFileRemoval, ANewFileIsPlacedInTheFolderItWasMadeInWhateverItsNameBecame) {
  const fs::path root = testenv::freshFolder("partial-placing");
  const fs::path folder = root / "shared", moved = root / "moved";
  fs::create_directory(folder);
  {
    imageio::AtomicFile file((folder / "scan_0001.jpg").string());
    ASSERT_TRUE(file.open()) << file.errorMessage();
    ASSERT_EQ(::write(file.fd(), "whole", 5), 5);
    fs::rename(folder, moved);
    EXPECT_TRUE(file.commitNew()) << file.errorMessage();
  }
  EXPECT_EQ(readAll(moved / "scan_0001.jpg"), "whole");
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
