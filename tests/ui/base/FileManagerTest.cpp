// File and folder tests, folder creation and removal, display paths and the volume tests
// answered from a mount table.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestEnvironment.h"
#include "ui/base/FileManager.h"
#include "ui/base/MountTable.h"

namespace fs = std::filesystem;

namespace {

// Parent folders are made first, so a caller can name a nested file such as "inner/keep.txt"
// straight away. The stream is a temporary: it is flushed and closed at the end of the statement,
// so the bytes are on disk when the function returns.
void spit(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Lays out one line in mountinfo order with a single optional field before the lone "-". The mount
// point goes in as given, so a path containing a space has to be escaped by the caller.
std::string mountLine(int id, const std::string& point, const std::string& type, const std::string& source) {
  return std::to_string(id) + " 1 8:1 / " + point + " rw,relatime shared:1 - " + type + " " + source + " rw\n";
}

}  // namespace

TEST(MountTable, ParsesMountInfoAndFindsTheVolumeOfAPath) {
  // The hand-written third line has two optional fields where mountLine() gives one, so the parser
  // has to look for the "-" instead of counting fields. Its "\040" is the octal escape for a
  // space.
  const MountTable t = MountTable::parse(
      mountLine(1, "/", "ext4", "/dev/sda2") + mountLine(2, "/mnt/nfs", "nfs4", "server:/export") +
      "3 1 0:50 / /mnt/my\\040disk rw master:2 shared:7 - vfat /dev/sdb1 rw\n" +
      "garbage line\n" + mountLine(4, "/mnt/nfs", "tmpfs", "tmpfs"));  // mounted over the first
  // Five lines go in and four entries come out: the garbage line is dropped without stopping the
  // parse, and the others keep their order.
  ASSERT_EQ(t.entries().size(), 4u);
  EXPECT_EQ(t.entries()[2].mountPoint, "/mnt/my disk");
  EXPECT_EQ(t.entries()[2].source, "/dev/sdb1");
  struct Case {
    const char* path;
    const char* mountPoint;
  } cases[] = {{"/", "/"},          {"/home/me", "/"},           {"/mnt/nfs", "/mnt/nfs"},
               {"/mnt/nfs/a", "/mnt/nfs"}, {"/mnt/nfs2/a", "/"}, {"/mnt/my disk/x", "/mnt/my disk"}};
  // The longest mount point that matches whole path components wins. "/mnt/nfs2/a" shares the
  // letters of "/mnt/nfs" but not the component, so it falls back to "/".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NE(t.entryFor(c.path), nullptr);
    EXPECT_EQ(t.entryFor(c.path)->mountPoint, c.mountPoint);
  }
  EXPECT_EQ(t.entryFor("/mnt/nfs/a")->fsType, "tmpfs");  // the later mount hides the earlier
  // An empty table lacks even a root entry, so the result can be null and has to be checked before
  // use.
  EXPECT_EQ(MountTable::parse("").entryFor("/"), nullptr);
  EXPECT_TRUE(MountTable::isNetworkType("nfs4"));
  EXPECT_TRUE(MountTable::isNetworkType("cifs"));
  EXPECT_FALSE(MountTable::isNetworkType("ext4"));
  // Only something below "/media/" or "/run/media/" counts; the bare "/media" and the lookalike
  // "/mediafiles" do not.
  EXPECT_TRUE(MountTable::isUserMountPoint("/media/me/Backup"));
  EXPECT_TRUE(MountTable::isUserMountPoint("/run/media/me/Backup"));
  EXPECT_FALSE(MountTable::isUserMountPoint("/media"));
  EXPECT_FALSE(MountTable::isUserMountPoint("/mediafiles/x"));
  EXPECT_FALSE(MountTable::isUserMountPoint("/home"));
}

TEST(QuirelFileManager, AcceptableFilesAndFolders) {
  const fs::path d = testenv::freshFolder("enabled");
  spit(d / "file.txt", "x");
  // A directory whose name ends in ".app" is refused in both modes below, although an ordinary
  // folder passes in both.
  fs::create_directories(d / "Tool.app");
  fs::create_directories(d / "folder");
  const Quirel_FileManager fm;
  struct Case {
    std::string path;
    bool allowFile, expected;
  } cases[] = {
      {(d / "file.txt").string(), true, true},  {(d / "file.txt").string(), false, false},
      {(d / "folder").string(), false, true},   {(d / "folder").string(), true, true},
      {(d / "Tool.app").string(), false, false}, {(d / "Tool.app").string(), true, false},
      {(d / "missing").string(), true, false},  {"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.allowFile ? " files allowed" : " folders only"));
    EXPECT_EQ(fm.isEnabledFile(c.path, c.allowFile), c.expected);
    // The third argument waives the need for write permission. Everything here is writable, so the
    // answer stays the same; the read-only folder further down is where the two differ.
    EXPECT_EQ(fm.isEnabledFile(c.path, c.allowFile, true), c.expected);
  }
  EXPECT_TRUE(fm.hasAccessRight(d.string(), false));
  EXPECT_FALSE(fm.hasAccessRight((d / "missing").string(), true));
  if (geteuid() != 0) {  // the superuser may write anywhere
    fs::permissions(d / "folder", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(fm.isEnabledFile((d / "folder").string(), false, true));
    EXPECT_FALSE(fm.isEnabledFile((d / "folder").string(), false, false));
    fs::permissions(d / "folder", fs::perms::owner_all);
  }
}

TEST(QuirelFileManager, ParentFolderPath) {
  struct Case {
    const char* path;
    // A trailing "/" is dropped before the last part is cut, so "/a/b/" gives "/a" and not "/a/b".
    // The root is its own parent, and a bare name has an empty one.
    const char* parent;
  } cases[] = {{"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"name", ""}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(Quirel_FileManager::getParentFolderPath(c.path), c.parent) << c.path;
}

TEST(QuirelFileManager, CreateDirectoryDropsTheExtensionAndMakesAnOwnerOnlyFolder) {
  const fs::path d = testenv::freshFolder("create");
  const Quirel_FileManager fm;
  ::umask(022);
  EXPECT_TRUE(fm.createDirectory((d / "temp.d").string()));
  EXPECT_TRUE(fs::is_directory(d / "temp"));
  EXPECT_FALSE(fs::exists(d / "temp.d"));
  struct stat st {};
  ASSERT_EQ(::stat((d / "temp").c_str(), &st), 0);
  // Under the umask of 022 set above, a default mode of 0777 would come out as 0755, so 0700 shows
  // that the method restricts the folder itself.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  EXPECT_TRUE(fm.createDirectory((d / "keep.d").string() + "/"));  // a final "/" keeps the name
  EXPECT_TRUE(fs::is_directory(d / "keep.d"));
  EXPECT_TRUE(fm.createDirectory((d / ".hidden").string()));  // a leading dot is no extension
  EXPECT_TRUE(fs::is_directory(d / ".hidden"));
  EXPECT_TRUE(fm.createDirectory((d / "temp").string()));  // already there
  // Only the last level is created. With "no" absent the call fails and leaves nothing half made.
  EXPECT_FALSE(fm.createDirectory((d / "no/parents").string()));
  EXPECT_FALSE(fs::exists(d / "no"));
  EXPECT_FALSE(fm.createDirectory(""));
  spit(d / "plain", "x");
  EXPECT_FALSE(fm.createDirectory((d / "plain").string()));  // a file is in the way
}

TEST(QuirelFileManager, RemoveFileStaysInsideTheFolderAndKeepsTheCurrentFolder) {
  const fs::path d = testenv::freshFolder("remove");
  spit(d / "InitSetting.xml", "x");
  spit(d / "inner/keep.txt", "x");
  // This file really exists beside the folder, so the refusal of "../outside.txt" below cannot be
  // put down to a missing file.
  spit(d.parent_path() / "outside.txt", "x");
  const Quirel_FileManager fm;
  // The current folder is shared by the whole process, so a removal that changed it would upset
  // relative paths elsewhere.
  const fs::path before = fs::current_path();
  EXPECT_TRUE(fm.removeFile(d.string(), "InitSetting.xml"));
  EXPECT_FALSE(fs::exists(d / "InitSetting.xml"));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fm.removeFile(d.string(), "InitSetting.xml"));  // gone already
  EXPECT_FALSE(fm.removeFile(d.string(), "../outside.txt"));
  EXPECT_FALSE(fm.removeFile(d.string(), ".."));
  EXPECT_FALSE(fm.removeFile(d.string(), "."));
  EXPECT_FALSE(fm.removeFile(d.string(), "inner/keep.txt"));
  EXPECT_FALSE(fm.removeFile(d.string(), ""));
  EXPECT_FALSE(fm.removeFile((d / "missing").string(), "x"));
  EXPECT_TRUE(fs::exists(d.parent_path() / "outside.txt"));
  EXPECT_TRUE(fs::exists(d / "inner/keep.txt"));
}

TEST(QuirelFileManager, VolumeTestsAnsweredFromTheMountTable) {
  const fs::path d = fs::canonical(testenv::freshFolder("volumes"));
  fs::create_directories(d / "remote/scans");
  fs::create_directories(d / "stick/scans");
  fs::create_directories(d / "disk/scans");
  // Block devices: a partition of a removable disk and a fixed disk.
  fs::create_directories(d / "sys/devices/sdz/sdz1");
  // The flag sits on the disk, not on the partition. "sdz1" has no such file of its own, so the
  // lookup must follow its link and then go up one level to "sdz".
  spit(d / "sys/devices/sdz/removable", "1\n");
  fs::create_directories(d / "sys/devices/sdy");
  spit(d / "sys/devices/sdy/removable", "0\n");
  fs::create_directories(d / "sys/block");
  fs::create_directory_symlink(d / "sys/devices/sdz/sdz1", d / "sys/block/sdz1");
  fs::create_directory_symlink(d / "sys/devices/sdy", d / "sys/block/sdy");
  // The last part of each source picks the block entry: "/dev/sdz1" leads to "sys/block/sdz1".
  spit(d / "mountinfo", mountLine(1, "/", "ext4", "/dev/sda2") +
                            mountLine(2, (d / "remote").string(), "nfs4", "server:/export") +
                            mountLine(3, (d / "stick").string(), "vfat", "/dev/sdz1") +
                            mountLine(4, (d / "disk").string(), "ext4", "/dev/sdy"));
  // Both sources are replaced, so the answers do not depend on what the machine running the test
  // has mounted.
  const Quirel_FileManager fm((d / "mountinfo").string(), (d / "sys/block").string());

  // A path is judged by the folder that holds it.
  EXPECT_TRUE(fm.isNetworkPath((d / "remote/scans").string()));
  // "remote" is itself the nfs4 mount point, but the folder holding it lies on the ext4 root, so
  // the answer is false; "remote/scans" is held by "remote" and gives true.
  EXPECT_FALSE(fm.isNetworkPath((d / "remote").string()));
  EXPECT_FALSE(fm.isNetworkPath((d / "disk/scans").string()));
  EXPECT_TRUE(fm.isNetworkPath("/Network"));
  EXPECT_FALSE(fm.isNetworkPath("/Network/Servers/box"));  // judged by its (missing) volume
  EXPECT_FALSE(fm.isNetworkPath(""));

  EXPECT_TRUE(fm.isRemovableDisk((d / "stick/scans").string()));
  EXPECT_FALSE(fm.isRemovableDisk((d / "disk/scans").string()));
  // An nfs source such as "server:/export" names no block device, so there is no flag to read.
  EXPECT_FALSE(fm.isRemovableDisk((d / "remote/scans").string()));
  EXPECT_FALSE(fm.isRemovableDisk((d / "missing").string()));
  EXPECT_TRUE(fm.hasFileSystemInfo((d / "disk").string()));
  // A mount table file that cannot be found yields no information, even for a folder that exists.
  EXPECT_FALSE(Quirel_FileManager((d / "no-mountinfo").string(), "").hasFileSystemInfo(d.string()));

  // A disc-burn folder by its extension alone, exactly as written.
  const std::pair<std::string, bool> burnFolders[] = {
      {(d / "Burn.fpbf").string(), true},  {(d / "Burn.fpbf").string() + "/", true},
      {"/home/me/Old.fpbf", true},         {(d / "Burn.FPBF").string(), false},
      {(d / "Burn.fpbf.old").string(), false}, {(d / "fpbf").string(), false},
      {(d / "scans").string(), false},     {"", false},
  };
  // None of these paths is created by the test, so the answer comes from the text alone. A final
  // "/" is ignored, case matters, and "fpbf" without a dot is a plain name.
  for (const auto& [path, burn] : burnFolders) EXPECT_EQ(fm.isWritableCDPath(path), burn) << path;
  fs::create_directory_symlink(d / "disk", d / "link");
  // The target is never created, so the check must examine the link itself; following it would
  // find nothing.
  fs::create_symlink(d / "nowhere", d / "dangling");
  EXPECT_TRUE(fm.isSymbolicLinkPath((d / "link").string()));
  EXPECT_TRUE(fm.isSymbolicLinkPath((d / "dangling").string()));
  EXPECT_FALSE(fm.isSymbolicLinkPath((d / "disk").string()));
}

TEST(QuirelFileManager, DisplayPathsNameTheVolumeAndJoinWithColons) {
  const MountTable::Entry root{"/", "ext4", "/dev/sda2"};
  const MountTable::Entry backup{"/media/me/Backup", "vfat", "/dev/sdb1"};
  const MountTable::Entry home{"/home", "ext4", "/dev/sda3"};
  // A user mount is named by the last part of its mount point, and only what lies below it is
  // appended: "Backup" plus "scans".
  EXPECT_EQ(Quirel_FileManager::displayPath("/media/me/Backup/scans", &backup, "Disk"), "Backup:scans");
  EXPECT_EQ(Quirel_FileManager::displayPath("/media/me/Backup", &backup, "Disk"), "Backup");
  // "/home" is a separate mount but not a user one, so the path is shown from the root under the
  // startup volume's name, just as with the root entry on the next line.
  EXPECT_EQ(Quirel_FileManager::displayPath("/home/me/Pictures", &home, "Disk"), "Disk:home:me:Pictures");
  EXPECT_EQ(Quirel_FileManager::displayPath("/home/me/Pictures", &root, "Disk"), "Disk:home:me:Pictures");
  EXPECT_EQ(Quirel_FileManager::displayPath("/", &root, "Disk"), "Disk");

  const fs::path d = fs::canonical(testenv::freshFolder("display"));
  const Quirel_FileManager fm;
  // Builds the expected text from the startup volume's name, so the test folder must not lie on a
  // user mount. relative_path() leaves out the leading "/", which would otherwise add a part of
  // its own.
  std::string expected = fm.startupVolumeName();
  for (const fs::path& part : d.relative_path()) expected += ":" + part.string();
  EXPECT_EQ(fm.makeDisplayFilePath(d.string(), false), expected);
  EXPECT_EQ(fm.makeDisplayFilePath((d / "missing").string(), true), "");
}
