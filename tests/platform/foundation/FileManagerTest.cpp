#include "foundation/FileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "TestEnvironment.h"
#include "LinkTargets.h"
#include "TestFiles.h"
#include "WaitingFifo.h"
#include "foundation/PropertyList.h"
#include "foundation/StringsTable.h"

namespace fnd {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// Every helper works on full paths; none may move the process's current folder.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { cwd_ = fs::current_path(); }
  void TearDown() override { EXPECT_EQ(fs::current_path(), cwd_); }
  fs::path cwd_;
};

TEST_F(FileManagerTest, QueriesAndPackages) {
  fs::path root = testenv::freshFolder("fm-query");
  fs::create_directories(root / "Scans");
  fs::create_directories(root / "Viewer.app/Contents");
  fs::create_directories(root / "Pictures.BUNDLE");
  testenv::writeFile(root / "photo.app", "a file named like a package");
  testenv::writeFile(root / "note.txt", "x");

  const struct {
    const char* name;
    bool exists, folder, package;
  } cases[] = {
      {"Scans", true, true, false},       {"Viewer.app", true, true, true},   {"Viewer.app/", true, true, true},
      {"Pictures.BUNDLE", true, true, true}, {"photo.app", true, false, false}, {"note.txt", true, false, false},
      {"missing", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = (root / c.name).string();
    EXPECT_EQ(FileManager::exists(path), c.exists);
    EXPECT_EQ(FileManager::isFolder(path), c.folder);
    EXPECT_EQ(FileManager::isPackage(path), c.package);
    EXPECT_EQ(FileManager::isFolderNotPackage(path), c.folder && !c.package);
    EXPECT_EQ(FileManager::isReadable(path), c.exists);
  }
  EXPECT_TRUE(FileManager::isWritable(root.string()));
  EXPECT_FALSE(FileManager::isWritable((root / "missing").string()));
  EXPECT_FALSE(FileManager::exists(""));
}

TEST_F(FileManagerTest, CreateFolderMakesOwnerOnlyFoldersWithoutTouchingExistingOnes) {
  fs::path root = testenv::freshFolder("fm-create");
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  fs::path deep = root / "a" / "b" / "c";
  std::string error;

  EXPECT_FALSE(FileManager::createFolder(deep.string(), false, true, &error));  // parents missing
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(root / "a"));

  ASSERT_TRUE(FileManager::createFolder(deep.string(), true, true, &error)) << error;
  EXPECT_EQ(modeOf(root / "a"), 0700u);
  EXPECT_EQ(modeOf(root / "a" / "b"), 0700u);
  EXPECT_EQ(modeOf(deep), 0700u);
  EXPECT_EQ(modeOf(root), 0755u);  // an existing parent keeps its rights

  struct stat st {};
  ASSERT_EQ(::stat(deep.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());

  // An existing folder: fine with intermediates, an error without (as on the original).
  EXPECT_TRUE(FileManager::createFolder(deep.string(), true, false));
  EXPECT_EQ(modeOf(deep), 0700u);
  EXPECT_FALSE(FileManager::createFolder(deep.string(), false, false));

  // A shared folder follows the umask, not 0700.
  fs::path shared = root / "shared";
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(FileManager::createFolder(shared.string(), false, false));
  EXPECT_EQ(modeOf(shared), 0777u & ~mask);

  // A file in the way is an error, never replaced.
  testenv::writeFile(root / "file", "keep");
  EXPECT_FALSE(FileManager::createFolder((root / "file").string(), true, true));
  EXPECT_FALSE(FileManager::createFolder((root / "file" / "sub").string(), true, true));
  EXPECT_EQ(testenv::readFile(root / "file"), "keep");
}

TEST_F(FileManagerTest, FreeSpaceComesFromStatvfsOrTheInjectedSource) {
  std::optional<std::uint64_t> real = FileManager::freeSpace(testenv::root().string());
  ASSERT_TRUE(real.has_value());
  EXPECT_GT(*real, 0u);
  EXPECT_FALSE(FileManager::freeSpace("/no/such/volume/path").has_value());

  std::string asked;
  FileManager::setFreeSpaceSource([&](const std::string& path) -> std::optional<std::uint64_t> {
    asked = path;
    return 10485759;
  });
  EXPECT_EQ(FileManager::freeSpace("/"), std::optional<std::uint64_t>(10485759));
  EXPECT_EQ(asked, "/");
  FileManager::setFreeSpaceSource({});
  EXPECT_TRUE(FileManager::freeSpace("/").has_value());
  EXPECT_NE(FileManager::freeSpace("/"), std::optional<std::uint64_t>(10485759));
}

TEST_F(FileManagerTest, MoveCopyAndRemoveFilesAndFolders) {
  fs::path root = testenv::freshFolder("fm-ops");
  fs::create_directories(root / "src/inner");
  testenv::writeFile(root / "src/a.txt", "alpha");
  testenv::writeFile(root / "src/inner/b.txt", "beta");
  testenv::writeFile(root / "file.txt", "one");
  testenv::writeFile(root / "other.txt", "two");
  std::string error;

  // Copy a folder with its contents, then a file.
  ASSERT_TRUE(FileManager::copy((root / "src").string(), (root / "copy").string(), &error)) << error;
  EXPECT_EQ(testenv::readFile(root / "copy/inner/b.txt"), "beta");
  EXPECT_EQ(testenv::readFile(root / "src/a.txt"), "alpha");
  ASSERT_TRUE(FileManager::copy((root / "file.txt").string(), (root / "file2.txt").string()));
  EXPECT_EQ(testenv::readFile(root / "file2.txt"), "one");

  // Existing destinations are never overwritten.
  EXPECT_FALSE(FileManager::copy((root / "file.txt").string(), (root / "other.txt").string(), &error));
  EXPECT_FALSE(FileManager::move((root / "file.txt").string(), (root / "other.txt").string()));
  EXPECT_EQ(testenv::readFile(root / "other.txt"), "two");
  EXPECT_EQ(testenv::readFile(root / "file.txt"), "one");

  // Move a file and a folder.
  ASSERT_TRUE(FileManager::move((root / "file.txt").string(), (root / "moved.txt").string(), &error)) << error;
  EXPECT_FALSE(fs::exists(root / "file.txt"));
  EXPECT_EQ(testenv::readFile(root / "moved.txt"), "one");
  ASSERT_TRUE(FileManager::move((root / "copy").string(), (root / "copy2").string()));
  EXPECT_EQ(testenv::readFile(root / "copy2/a.txt"), "alpha");

  // Remove a folder with everything in it; a missing item is an error.
  ASSERT_TRUE(FileManager::remove((root / "copy2").string()));
  EXPECT_FALSE(fs::exists(root / "copy2"));
  EXPECT_FALSE(FileManager::remove((root / "copy2").string(), &error));
  EXPECT_FALSE(FileManager::copy((root / "missing").string(), (root / "x").string()));
  EXPECT_FALSE(FileManager::move((root / "missing").string(), (root / "x").string()));

  // Nothing half-made is left beside the destinations.
  for (const auto& entry : fs::directory_iterator(root)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

TEST_F(FileManagerTest, AtomicWriteReplacesWholeAndKeepsLinksAndRights) {
  fs::path root = testenv::freshFolder("fm-write");
  fs::path file = root / "settings.plist";
  std::string error;
  ASSERT_TRUE(FileManager::writeAtomically(file.string(), "first", &error)) << error;
  EXPECT_EQ(*FileManager::readFile(file.string()), "first");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(FileManager::writeAtomically(file.string(), "second"));
  EXPECT_EQ(testenv::readFile(file), "second");
  EXPECT_EQ(modeOf(file), 0600u);

  // Writing through a symbolic link replaces the linked file and keeps the link.
  fs::path link = root / "link.plist";
  fs::create_symlink(file, link);
  ASSERT_TRUE(FileManager::writeAtomically(link.string(), "third"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testenv::readFile(file), "third");

  EXPECT_FALSE(FileManager::writeAtomically(root.string(), "onto a folder", &error));
  EXPECT_FALSE(FileManager::readFile(root.string()).has_value());
  EXPECT_FALSE(FileManager::readFile((root / "missing").string(), &error).has_value());
  EXPECT_NE(error.find("missing"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

// A write through a link replaces only the user's own plain file; a link to anything else is
// refused with its reason, and the link, its target and the folder stay as they were.
TEST_F(FileManagerTest, AtomicWriteGoesThroughALinkOnlyToTheUsersOwnFile) {
  for (const testenv::LinkTarget kind : testenv::kLinkTargets) {
    SCOPED_TRACE(testenv::nameOf(kind));
    const fs::path root = testenv::freshFolder("fm-link-target");
    const fs::path target = root / "target";
    if (!testenv::makeLinkTarget(kind, target, "my letter")) {
      std::printf("skipped (not root): a link to %s\n", testenv::nameOf(kind));
      continue;
    }
    const fs::path link = root / "settings.plist";
    fs::create_symlink(target, link);
    const std::string before = testenv::fingerprintOf(target);
    std::string error;
    const bool wrote = FileManager::writeAtomically(link.string(), "settings", &error);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    if (kind == testenv::LinkTarget::OwnDocument) {
      EXPECT_TRUE(wrote) << error;
      EXPECT_EQ(testenv::readFile(target), "settings");
    } else {
      EXPECT_FALSE(wrote);
      EXPECT_NE(error.find(link.string()), std::string::npos) << error;
      EXPECT_NE(error.find("never written through"), std::string::npos) << error;
      EXPECT_EQ(testenv::fingerprintOf(target), before);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()),
              kind == testenv::LinkTarget::Nothing ? 1 : 2)
        << "nothing half-made beside them";
  }
}

// A link is written through only when the user made it, in a folder no one else can write to:
// elsewhere anyone may have placed it, or may swap it, under the name the program writes.
TEST_F(FileManagerTest, AtomicWriteGoesThroughOnlyALinkTheUserMadeInTheirOwnFolder) {
  struct Case {
    const char* what;
    uid_t linkOwner;  // 0: the user
    mode_t folderMode;
    bool written;
    bool othersGroup = false;  // the folder's group holds another account (else it is the user's own)
  };
  const Case cases[] = {
      {"the user's link in the user's folder", 0, 0755, true},
      {"another account's link in the user's folder", 65534, 0755, false},
      {"the user's link in a folder all can write to", 0, 0777, false},
      {"the user's link in a shared folder with the sticky bit", 0, 01777, false},
      {"the user's link in a folder a group of another account's can write to", 0, 0775, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.linkOwner != 0 && ::geteuid() != 0) {
      std::printf("skipped (not root): %s\n", c.what);
      continue;
    }
    const fs::path document = testenv::freshFolder("fm-own-document") / "letter";
    std::ofstream(document) << "my letter";
    const fs::path folder = testenv::freshFolder("fm-link-folder");
    if (c.othersGroup && ::chown(folder.c_str(), ::geteuid(), 65534) != 0) {
      std::printf("skipped (cannot give the folder to another group): %s\n", c.what);
      continue;
    }
    ::chmod(folder.c_str(), c.folderMode);
    const fs::path link = folder / "PreviewBackup.sm";
    fs::create_symlink(document, link);
    if (c.linkOwner != 0) {
      ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    }
    std::string error;
    EXPECT_EQ(FileManager::writeAtomically(link.string(), "settings", &error), c.written) << error;
    EXPECT_EQ(testenv::readFile(document), c.written ? "settings" : "my letter");
    EXPECT_TRUE(fs::is_symlink(link));
    if (!c.written) {
      EXPECT_NE(error.find("never written through"), std::string::npos) << error;
    }
  }
}

// An unreadable settings file goes aside by a rename: a link as the link (its target untouched)
// when it leads to the user's own file, none other; however large, nothing is copied.
TEST_F(FileManagerTest, AnUnreadableFileIsRenamedAsideNeverCopied) {
  for (const testenv::LinkTarget kind : testenv::kLinkTargets) {
    SCOPED_TRACE(testenv::nameOf(kind));
    const fs::path root = testenv::freshFolder("fm-aside-link");
    const fs::path target = root / "target";
    if (!testenv::makeLinkTarget(kind, target, "my letter")) continue;
    const fs::path link = root / "Preference.xml";
    fs::create_symlink(target, link);
    const std::string before = testenv::fingerprintOf(target);
    std::string error;
    const bool kept = FileManager::keepUnreadable(link.string(), &error);
    const fs::path aside = FileManager::unreadablePath(link.string());
    EXPECT_EQ(testenv::fingerprintOf(target), before);
    if (kind == testenv::LinkTarget::OwnDocument) {
      EXPECT_TRUE(kept) << error;
      EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
      EXPECT_EQ(fs::read_symlink(aside), target);
    } else {
      EXPECT_FALSE(kept);
      EXPECT_NE(error.find("never written through"), std::string::npos) << error;
      EXPECT_EQ(fs::read_symlink(link), target);
      EXPECT_FALSE(fs::exists(fs::symlink_status(aside)));
    }
  }

  // A large sparse file, with an older one aside: the same file (inode) is aside afterwards, the
  // older one beside it.
  const fs::path root = testenv::freshFolder("fm-aside-large");
  const fs::path file = root / "trivolan.plist";
  { std::ofstream(file, std::ios::binary) << "x"; }
  fs::resize_file(file, std::uint64_t{2} << 30);
  std::ofstream(FileManager::unreadablePath(file.string())) << "older";
  struct stat was {};
  ASSERT_EQ(::stat(file.c_str(), &was), 0);
  std::string error, asideName;
  ASSERT_TRUE(FileManager::keepUnreadable(file.string(), &error, &asideName)) << error;
  EXPECT_EQ(asideName, file.string() + ".unreadable-2");
  struct stat aside {};
  ASSERT_EQ(::stat(asideName.c_str(), &aside), 0);
  EXPECT_EQ(aside.st_ino, was.st_ino);
  EXPECT_EQ(aside.st_size, was.st_size);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testenv::readFile(FileManager::unreadablePath(file.string())), "older");
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

// A settings file broken again and again: each goes aside under a name of its own, never over
// an earlier one, the first under the plain name; only the newest few are kept, and the oldest
// file set aside, whatever number it carries. Something else under one of the names (a link, a
// folder, a FIFO) is no file the program set aside: passed over, never counted, removed or taken
// for the oldest. A file left under a higher number (an earlier version's rule kept only the
// newest) is the oldest one set aside.
TEST_F(FileManagerTest, EachUnreadableFileKeptAsideHasANameOfItsOwn) {
  enum class Planted { Nothing, FolderAtFirst, FifoAtFirst, LinkAtFirst, LinkFifoFolderBelow, FileAtThird };
  struct Case {
    const char* what;
    int times;        // the file broken and set aside this many times
    Planted planted;  // what stands under one of the names beforehand
    std::vector<std::string> names;  // the names there afterwards, oldest first
    std::string oldest;              // the name of the oldest file set aside
  };
  const Case cases[] = {
      {"twice", 2, Planted::Nothing, {".unreadable", ".unreadable-2"}, ".unreadable"},
      {"three times", 3, Planted::Nothing, {".unreadable", ".unreadable-2", ".unreadable-3"}, ".unreadable"},
      {"seven times: the two oldest after the first go", 7, Planted::Nothing,
       {".unreadable", ".unreadable-4", ".unreadable-5", ".unreadable-6", ".unreadable-7"}, ".unreadable"},
      {"twice past a folder", 2, Planted::FolderAtFirst, {".unreadable", ".unreadable-2", ".unreadable-3"}, ".unreadable-2"},
      {"eight times past a folder", 8, Planted::FolderAtFirst,
       {".unreadable", ".unreadable-2", ".unreadable-6", ".unreadable-7", ".unreadable-8", ".unreadable-9"},
       ".unreadable-2"},
      {"eight times past a FIFO", 8, Planted::FifoAtFirst,
       {".unreadable", ".unreadable-2", ".unreadable-6", ".unreadable-7", ".unreadable-8", ".unreadable-9"},
       ".unreadable-2"},
      {"eight times past a link", 8, Planted::LinkAtFirst,
       {".unreadable", ".unreadable-2", ".unreadable-6", ".unreadable-7", ".unreadable-8", ".unreadable-9"},
       ".unreadable-2"},
      {"eight times past a link, a FIFO and a folder", 8, Planted::LinkFifoFolderBelow,
       {".unreadable", ".unreadable-2", ".unreadable-3", ".unreadable-4", ".unreadable-8", ".unreadable-9",
        ".unreadable-10", ".unreadable-11"},
       ".unreadable-4"},
      {"eight times after a file left at -3", 8, Planted::FileAtThird,
       {".unreadable-3", ".unreadable-8", ".unreadable-9", ".unreadable-10", ".unreadable-11"}, ".unreadable-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = testenv::freshFolder("fm-aside-again");
    const fs::path file = root / "Preference.xml";
    const std::string first = FileManager::unreadablePath(file.string());
    std::set<std::string> made;  // every file set aside, by its name
    // A link the user made, to a file of the user's elsewhere.
    const fs::path letter = testenv::freshFolder("fm-aside-letter") / "letter.txt";
    testenv::writeFile(letter, "the user's letter");
    const std::string link = c.planted == Planted::LinkAtFirst ? first : FileManager::unreadablePath(file.string(), 1);
    const std::string fifo = c.planted == Planted::FifoAtFirst ? first : FileManager::unreadablePath(file.string(), 2);
    const std::string folder = c.planted == Planted::FolderAtFirst ? first : FileManager::unreadablePath(file.string(), 3);
    const bool all = c.planted == Planted::LinkFifoFolderBelow;
    if (c.planted == Planted::FolderAtFirst || all) fs::create_directories(folder + "/inside");
    if (c.planted == Planted::FifoAtFirst || all) {
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    }
    if (c.planted == Planted::LinkAtFirst || all) fs::create_symlink(letter, link);
    if (c.planted == Planted::FileAtThird) {
      testenv::writeFile(FileManager::unreadablePath(file.string(), 3), "kept by an earlier version");
      made.insert("Preference.xml.unreadable-3");
    }
    std::vector<std::string> told, removedAll;
    for (int i = 1; i <= c.times; ++i) {
      testenv::writeFile(file, "broken by hand, take " + std::to_string(i));
      std::string error, aside;
      ASSERT_TRUE(FileManager::keepUnreadable(file.string(), &error, &aside)) << error;
      told.push_back(aside);
      made.insert(fs::path(aside).filename().string());
      EXPECT_FALSE(fs::exists(file));
      // What went to make room for it is named once.
      for (const std::string& gone : FileManager::removedWhenSetAside(aside)) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
        removedAll.push_back(fs::path(gone).filename().string());
      }
      EXPECT_TRUE(FileManager::removedWhenSetAside(aside).empty());
    }
    std::vector<std::string> there;
    for (const fs::directory_entry& e : fs::directory_iterator(root)) there.push_back(e.path().filename().string());
    const auto byNumber = [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    std::sort(there.begin(), there.end(), byNumber);
    std::vector<std::string> expected;
    for (const std::string& name : c.names) expected.push_back("Preference.xml" + name);
    EXPECT_EQ(there, expected);
    // Every file that went was named, and only those.
    std::vector<std::string> gone;
    for (const std::string& name : made)
      if (std::find(there.begin(), there.end(), name) == there.end()) gone.push_back(name);
    std::sort(gone.begin(), gone.end(), byNumber);
    std::sort(removedAll.begin(), removedAll.end(), byNumber);
    EXPECT_EQ(removedAll, gone);
    // Every file of the newest few is the one set aside under that name, byte for byte.
    for (int i = std::max(1, c.times - FileManager::kUnreadableKept + 2); i <= c.times; ++i) {
      EXPECT_EQ(testenv::readFile(told[static_cast<std::size_t>(i - 1)]), "broken by hand, take " + std::to_string(i));
    }
    // The oldest, which may be the only copy of settings edited by hand, is never removed.
    EXPECT_EQ(testenv::readFile(root / ("Preference.xml" + c.oldest)),
              c.planted == Planted::FileAtThird ? "kept by an earlier version" : "broken by hand, take 1");
    if (c.planted == Planted::FolderAtFirst || all) {
      EXPECT_TRUE(fs::exists(folder + "/inside"));
    }
    if (c.planted == Planted::FifoAtFirst || all) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    }
    if (c.planted == Planted::LinkAtFirst || all) {
      EXPECT_EQ(fs::read_symlink(link), letter);
      EXPECT_EQ(testenv::readFile(letter), "the user's letter");
    }
  }
}

// Whatever stands in a file's place, a FIFO (which a plain open would wait on for a writer) or
// a folder, every reader refuses it at once and reads nothing; a header is read without the rest.
TEST_F(FileManagerTest, ReadersRefuseAFifoOrAFolderInAFilesPlace) {
  const fs::path root = testenv::freshFolder("fm-not-a-file");
  const std::string plist =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>";
  struct Reader {
    const char* what;
    std::string content;  // what the reader would take, came it through the FIFO
    std::function<bool(const std::string&)> reads;
  };
  const std::vector<Reader> readers = {
      {"whole file", plist, [](const std::string& p) { return FileManager::readFile(p).has_value(); }},
      {"range", plist, [](const std::string& p) { return FileManager::readFileRange(p, 0, 4).has_value(); }},
      {"property list", plist, [](const std::string& p) { return PropertyList::readFile(p).ok(); }},
      {"strings table", "\"a\" = \"b\";\n", [](const std::string& p) { return StringsTable::readFile(p).ok(); }},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.what);
    {
      testenv::WaitingFifo fifo(root / "fifo", reader.content);
      ASSERT_TRUE(fifo.made());
      EXPECT_FALSE(reader.reads(fifo.path().string()));
      EXPECT_FALSE(fifo.readerWaited());
    }
    fs::create_directories(root / "folder");
    EXPECT_FALSE(reader.reads((root / "folder").string()));
  }

  testenv::writeFile(root / "file", "0123456789");
  std::uint64_t size = 0;
  EXPECT_EQ(FileManager::readFileRange((root / "file").string(), 2, 3, &size), "234");
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(FileManager::readFileRange((root / "file").string(), 8, 5), "89") << "cut at the end";
  EXPECT_EQ(FileManager::readFileRange((root / "file").string(), 12, 5), "") << "past the end";
}

// A write killed before its rename leaves its temporary file: the next write of the same file
// removes it once its process is gone, and leaves every other file alone (a live writer's, another
// file's, a name of another shape).
TEST_F(FileManagerTest, AtomicWriteRemovesTheTemporaryFilesOfWritersThatAreGone) {
  const fs::path root = testenv::freshFolder("fm-abandoned");
  const fs::path file = root / "InitSetting.xml";
  // No process has this number (it is past the largest the system hands out).
  const std::string gone = "999999999";
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".InitSetting.xml.tmp-" + gone + "-0-123", true},
      {".InitSetting.xml.tmp-" + std::to_string(::getppid()) + "-0-123", false},  // its writer lives
      {".Preference.xml.tmp-" + gone + "-0-123", false},                        // another file's
      {".InitSetting.xml.tmp-x" + gone + "-0-123", false},                      // not the writer's shape
      {"InitSetting.xml.tmp-" + gone + "-0-123", false},
  };
  for (const Case& c : cases) testenv::writeFile(root / c.name, "half");
  ASSERT_TRUE(FileManager::writeAtomically(file.string(), "whole"));
  EXPECT_EQ(testenv::readFile(file), "whole");
  for (const Case& c : cases) EXPECT_EQ(fs::exists(root / c.name), !c.removed) << c.name;
}

}  // namespace
}  // namespace fnd
