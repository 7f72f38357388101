/*
 * Checks the file operations of the save code on real files, each case in a folder of its own:
 * existence, making, removing, copying and moving. Paths go in by pointer and outcomes come back
 * as codes, so the cases check both the code and what is then on the disk. Several of them make
 * sure that a refused or failed operation leaves existing files as they were and no temporary copy
 * behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "TestFiles.h"
#include "launcher/save/CMFileSystem.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Replaces what the file held, and closes it before returning, so the operation tested next sees
// the whole text.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(CMFileSystem, NullArgumentsAreRefusedWithoutThrowing) {
  std::string path = "/tmp";
  bool flag = false;
  struct Case {
    const char* what;
    std::function<CMResult()> call;
  } cases[] = {
      {"exists path", [&] { return CM_FileExists(nullptr, &flag); }},
      {"exists flag", [&] { return CM_FileExists(&path, nullptr); }},
      {"writable path", [&] { return CM_IsWritable(nullptr, &flag); }},
      {"writable flag", [&] { return CM_IsWritable(&path, nullptr); }},
      {"make folder", [] { return CM_MakeFolder(nullptr); }},
      {"remove path", [] { return CM_RemovePath(nullptr); }},
      {"remove file", [] { return CM_RemoveFile(nullptr); }},
      {"remove matching folder", [&] { return CM_RemoveMatchingFiles(nullptr, &path); }},
      {"remove matching pattern", [&] { return CM_RemoveMatchingFiles(&path, nullptr); }},
      {"copy source", [&] { return CM_CopyFile(nullptr, &path, 0); }},
      {"copy target", [&] { return CM_CopyFile(&path, nullptr, 0); }},
      {"copy mode 2", [&] { return CM_CopyFile(&path, &path, 2); }},
      {"move mode 2", [&] { return CM_MoveFile(&path, &path, 2); }},
      {"move target", [&] { return CM_MoveFile(&path, nullptr, 1); }},
  };
  for (const Case& c : cases) {
    // If the call throws, got stays 0, which is not the expected code, so both checks name the
    // row.
    CMResult got = 0;
    EXPECT_NO_THROW(got = c.call()) << c.what;
    EXPECT_EQ(got, CM_ERR_BAD_ARGUMENT) << c.what;
  }
}

TEST(CMFileSystem, ExistsWritableMakeAndRemove) {
  const fs::path dir = testenv::freshFolder("fs-basic");
  const std::string nested = (dir / "a" / "b" / "c").string();
  // Starts as the opposite of the expected answer, so the check below fails if the call returns
  // CM_OK without writing the flag. The writable check further down likewise starts from false.
  bool flag = true;
  EXPECT_EQ(CM_FileExists(&nested, &flag), CM_OK);
  EXPECT_FALSE(flag);
  // None of a, b and c exists yet, so the missing parents have to be made along with the last
  // folder.
  EXPECT_EQ(CM_MakeFolder(&nested), CM_OK);
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(CM_MakeFolder(&nested), CM_OK) << "an existing folder is fine";
  EXPECT_EQ(CM_IsWritable(&nested, &flag), CM_OK);
  EXPECT_TRUE(flag);

  const std::string file = (dir / "a" / "f.txt").string();
  writeText(file, "x");
  // CM_OK here does not mean the path is gone: a folder given to CM_RemoveFile is skipped and
  // still reported as success.
  EXPECT_EQ(CM_RemoveFile(&nested), CM_OK) << "a folder is left alone";
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(CM_RemoveFile(&file), CM_OK);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(CM_RemoveFile(&file), CM_OK) << "absent is success";

  // This folder still holds b/c, so CM_RemovePath has to take the whole tree and not just an empty
  // folder.
  const std::string top = (dir / "a").string();
  EXPECT_EQ(CM_RemovePath(&top), CM_OK);
  EXPECT_FALSE(fs::exists(top));
  EXPECT_EQ(CM_RemovePath(&top), CM_OK) << "absent is success";
}

TEST(CMFileSystem, RemoveMatchingFilesWorksBelowTheFolderAndKeepsTheCurrentFolder) {
  const fs::path dir = testenv::freshFolder("fs-matching");
  fs::create_directories(dir / "sub");
  fs::create_directories(dir / "PVTO_tmpDIR");
  for (const char* name : {"PVTO_tmpTF000.TIF", "PVTO_tmpEX001.JPG", "keep.TIF", "sub/PVTO_tmpRT002.TIF",
                           "sub/keep2.txt", "PVTO_tmpDIR/inner.txt"})
    writeText(dir / name, "x");
  // The current folder belongs to the whole process: changing it during the search would move the
  // meaning of relative paths in other threads.
  const fs::path before = fs::current_path();
  const std::string folder = dir.string();
  // The pattern is held against each entry's own name and not its path, which is how the file in
  // sub is found. A folder whose name matches goes with all it holds: inner.txt is removed
  // although its own name does not match.
  const std::string pattern = "PVTO_tmp*";
  EXPECT_EQ(CM_RemoveMatchingFiles(&folder, &pattern), CM_OK);
  EXPECT_EQ(fs::current_path(), before) << "the process's current folder is never changed";
  EXPECT_FALSE(fs::exists(dir / "PVTO_tmpTF000.TIF"));
  EXPECT_FALSE(fs::exists(dir / "PVTO_tmpEX001.JPG"));
  EXPECT_FALSE(fs::exists(dir / "sub/PVTO_tmpRT002.TIF"));
  EXPECT_FALSE(fs::exists(dir / "PVTO_tmpDIR"));
  EXPECT_TRUE(fs::exists(dir / "keep.TIF"));
  EXPECT_TRUE(fs::exists(dir / "sub/keep2.txt"));

  // Each question mark stands for one character, so keep.TIF matches.
  const std::string single = "keep.???";
  EXPECT_EQ(CM_RemoveMatchingFiles(&folder, &single), CM_OK);
  EXPECT_FALSE(fs::exists(dir / "keep.TIF"));

  // A missing folder is an error here, whereas CM_RemovePath and CM_RemoveFile count an absent
  // path as success.
  const std::string missing = (dir / "nope").string();
  EXPECT_EQ(CM_RemoveMatchingFiles(&missing, &pattern), CM_ERR_SYSTEM);
}

TEST(CMFileSystem, CopyKeepsOrReplacesTheTargetAndMapsFailures) {
  const fs::path dir = testenv::freshFolder("fs-copy");
  const std::string source = (dir / "src.bin").string();
  const std::string target = (dir / "dst.bin").string();
  writeText(source, "new contents");
  writeText(target, "old");

  // The code is CM_OK although nothing was copied, so in mode 0 a caller cannot tell from it
  // whether the target now holds the source's contents.
  EXPECT_EQ(CM_CopyFile(&source, &target, 0), CM_OK);
  EXPECT_EQ(testenv::readFile(target), "old") << "mode 0 keeps an existing target";
  EXPECT_EQ(CM_CopyFile(&source, &target, 1), CM_OK);
  EXPECT_EQ(testenv::readFile(target), "new contents");
  const std::string fresh = (dir / "fresh.bin").string();
  EXPECT_EQ(CM_CopyFile(&source, &fresh, 0), CM_OK);
  EXPECT_EQ(testenv::readFile(fresh), "new contents");

  const std::string absent = (dir / "absent.bin").string();
  EXPECT_EQ(CM_CopyFile(&absent, &fresh, 1), CM_ERR_EMPTY_OR_ABSENT);
  // A missing target folder gives the same code as a missing source, so the code alone does not
  // say which side was absent; a target that is itself a folder gives CM_ERR_SYSTEM instead.
  const std::string noFolder = (dir / "no" / "such" / "x.bin").string();
  EXPECT_EQ(CM_CopyFile(&source, &noFolder, 1), CM_ERR_EMPTY_OR_ABSENT);
  const std::string folderTarget = (dir / "afolder").string();
  fs::create_directories(folderTarget);
  EXPECT_EQ(CM_CopyFile(&source, &folderTarget, 1), CM_ERR_SYSTEM);
  // No half-copied temporary files are left behind.
  int entries = 0;
  // A name with a leading dot counts 100, so a hidden leftover shows in the sum: 104 instead of 4.
  // The four are src.bin, dst.bin, fresh.bin and afolder; fresh.bin is among them because the
  // failed copy onto it must not have removed it.
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string()[0] == '.' ? 100 : 1;
  EXPECT_EQ(entries, 4);
}

TEST(CMFileSystem, CopyToAFreeNameNeverReplacesWhatIsThere) {
  const fs::path dir = testenv::freshFolder("fs-copy-new");
  const std::string source = (dir / "src.bin").string();
  const std::string taken = (dir / "taken.bin").string();
  const std::string fresh = (dir / "fresh.bin").string();
  writeText(source, "new contents");
  writeText(taken, "someone else's");
  // A taken name goes by the free names: to the next one, told to the caller.
  std::vector<imageio::Placing> told;
  imageio::FreeNames names;
  // Offers another name only when asked about the taken one; for any other it has none left to
  // give.
  names.next = [&](const std::string& was) { return was == taken ? (dir / "taken-2.bin").string() : std::string(); };
  names.placed = [&](const imageio::Placing& placing) { told.push_back(placing); };
  std::string placed;
  // The path really used comes back in placed, and it can differ from the one asked for, so a
  // caller has to go on with placed and not with its own target.
  EXPECT_EQ(CM_CopyFileToFreeName(&source, &taken, names, &placed), CM_OK);
  EXPECT_EQ(placed, (dir / "taken-2.bin").string());
  EXPECT_EQ(testenv::readFile(taken), "someone else's");
  EXPECT_EQ(testenv::readFile(dir / "taken-2.bin"), "new contents");
  // Stops the test if nothing was told, since the next line reads the first entry.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wanted, taken);
  // With no name left, the copy is kept aside under a visible name, never dropped.
  EXPECT_EQ(CM_CopyFileToFreeName(&source, &taken, {}, &placed), CM_OK);
  EXPECT_EQ(testenv::readFile(taken), "someone else's");
  // The copy set aside keeps the extension of the name that was wanted, and has no leading dot,
  // which would hide it in a folder listing.
  EXPECT_EQ(fs::path(placed).extension(), ".bin");
  EXPECT_NE(fs::path(placed).filename().string()[0], '.');
  EXPECT_EQ(testenv::readFile(placed), "new contents");
  // Both extra copies are removed so that the count at the end covers just src.bin, taken.bin and
  // fresh.bin.
  fs::remove(placed);
  fs::remove(dir / "taken-2.bin");
  EXPECT_EQ(CM_CopyFileToFreeName(&source, &fresh, names, &placed), CM_OK);
  EXPECT_EQ(placed, fresh);
  EXPECT_EQ(testenv::readFile(fresh), "new contents");
  // Only the three files: no temporary copy is left beside them.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string()[0] == '.' ? 100 : 1;
  EXPECT_EQ(entries, 3);
}

TEST(CMFileSystem, CopyIntoAFolderWeMayNotWriteIsNoPermission) {
  // Permission bits do not stop root, so the copy below would succeed and the case would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const fs::path dir = testenv::freshFolder("fs-copy-perm");
  const std::string source = (dir / "src.bin").string();
  writeText(source, "x");
  fs::create_directories(dir / "locked");
  // Read and search stay allowed and only writing is taken away, so the folder can be found but no
  // file can be made in it.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::string target = (dir / "locked" / "t.bin").string();
  EXPECT_EQ(CM_CopyFile(&source, &target, 1), CM_ERR_NO_PERMISSION);
  // Write permission is given back because without it nothing inside the folder could be removed
  // later.
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(CMFileSystem, MoveRefusesOneFileUnderTwoNamesAndMovesOtherwise) {
  const fs::path dir = testenv::freshFolder("fs-move");
  const std::string source = (dir / "a.tif").string();
  writeText(source, "image");
  EXPECT_EQ(CM_MoveFile(&source, &source, 1), CM_ERR_BAD_ARGUMENT);
  // The added dot makes a different string for the same file, so comparing the two paths as text
  // would not catch it; the refusal has to rest on which file they lead to.
  const std::string sameFile = (dir / "." / "a.tif").string();
  EXPECT_EQ(CM_MoveFile(&source, &sameFile, 1), CM_ERR_BAD_ARGUMENT);
  EXPECT_EQ(testenv::readFile(source), "image") << "touched nothing";

  const std::string target = (dir / "b.tif").string();
  writeText(target, "older");
  // CM_OK with mode 0 does not mean that the file was moved: with the target taken, both files
  // stay, and the source is still the caller's to deal with.
  EXPECT_EQ(CM_MoveFile(&source, &target, 0), CM_OK);
  EXPECT_EQ(testenv::readFile(target), "older") << "mode 0 keeps an existing target";
  EXPECT_TRUE(fs::exists(source)) << "and then the source too";
  EXPECT_EQ(CM_MoveFile(&source, &target, 1), CM_OK);
  EXPECT_EQ(testenv::readFile(target), "image");
  EXPECT_FALSE(fs::exists(source));

  const std::string absent = (dir / "gone.tif").string();
  // Even in mode 1 the target must outlive a move that fails: removing it before the source is
  // known to exist would lose the only copy.
  EXPECT_EQ(CM_MoveFile(&absent, &target, 1), CM_ERR_EMPTY_OR_ABSENT);
  EXPECT_EQ(testenv::readFile(target), "image");
}

}  // namespace
