// What the user hears when the settings files or their folder cannot be read or written, and
// what stands in a settings file's place (a FIFO, a folder) at the start and at the close.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "EntriesMade.h"
#include "LinkTargets.h"
#include "TestFiles.h"
#include "UserInterfaceModuleSupport.h"
#include "WaitingFifo.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/KeptFolder.h"
#include "foundation/PrivateFolder.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/ScanReports.h"
#include "ui/base/SettingsNotices.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/PreviewInfo.h"
#include "ui/windows/MessagePort.h"

namespace uim_test {
namespace {

// A settings folder that cannot take files at the start (a read-only disk), or by the close (a
// full one): one message naming the folder, the system's reason and that the settings are lost,
// the window opens and closes as usual, and the scan's working folder is one that takes files.
// Its temp/, the run's temporary folder, is not named apart while the settings folder is. A
// temp/ of its own that takes no files is given up for the fallback, and that is what the user
// hears: at the start for one read-only then, at its first use for one that filled since.
TEST(UserInterfaceModuleStartUp, ASettingsFolderThatCannotTakeFilesIsNamedWithItsReasonOnce) {
  enum class Where { Folder, Temp, FullByTheClose };
  struct Case {
    const char* what;
    Where where;
    int reason;
    const char* advice;  // what the settings folder's message advises, by its cause
  };
  const Case cases[] = {{"folder", Where::Folder, EROFS, "IDS_SETTINGS_ADVICE_READ_ONLY"},
                        {"temp", Where::Temp, EROFS, nullptr},
                        {"close", Where::FullByTheClose, ENOSPC, "IDS_SETTINGS_ADVICE_FULL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fnd::RunTempFolder::remove();
    DataSourceStandIn ds;
    SettingsMessages messages;
    const std::string folder = freshSettingsFolder(std::string("settings-unusable-") + c.what);
    const std::string mounted = c.where == Where::Temp ? folder + "temp/" : folder;
    fs::create_directories(mounted);
    const bool full = c.where == Where::FullByTheClose;
    if (::mount("tmpfs", mounted.c_str(), "tmpfs", full ? 0 : MS_RDONLY, "size=256k") != 0) {
      GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    }
    // What the user hears of the run's temporary folder, temp/ given up.
    const std::string temp = folder + "temp";
    const std::vector<std::string> tempNotUsed{temp, std::strerror(c.reason), fnd::RunTempFolder::fallbackFor(temp),
                                               fnd::RunTempFolder::nextStartAdviceText(c.reason, temp)};
    {
      // Gone however the case ends.
      struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
      } unmount{mounted};
      Controller ui(modelInitSetting(folder));
      EXPECT_TRUE(messages.shown.empty()) << "not in the middle of the start-up";
      showAndTurn(ui);
      if (full) {
        EXPECT_TRUE(messages.shown.empty());
        ASSERT_TRUE(testenv::fillDisk(mounted));
      } else {
        ASSERT_EQ(messages.shown.size(), 1u);
      }
      // The scan's working files go to a folder that takes files.
      char* working = Quirel_PreviewInfo::newTemporaryPath(ui->getPreferenceInfo());
      ASSERT_NE(working, nullptr);
      EXPECT_EQ(::access(working, W_OK), 0) << working;
      std::free(working);
      for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
      if (full) {
        ASSERT_EQ(messages.shown.size(), 1u) << "temp/ filled since the start: told at its first use";
        EXPECT_EQ(messages.shown[0], std::make_pair(Quirel_UserInterfaceModule::kTemporaryFolderNotUsedMessage, tempNotUsed));
      }
      ui->closeMainWindowMainThreadMode();
      EXPECT_FALSE(ui->isTerminated());
    }
    ASSERT_EQ(messages.shown.size(), full ? 2u : 1u) << "one message of each, never a second at the close";
    const std::pair<int, std::vector<std::string>> last = messages.shown.back();
    if (c.where == Where::Temp) {
      EXPECT_EQ(last, std::make_pair(Quirel_UserInterfaceModule::kTemporaryFolderNotUsedMessage, tempNotUsed));
    } else {
      EXPECT_EQ(last, std::make_pair(Quirel_UserInterfaceModule::kSettingsNotKeptMessage,
                                     std::vector<std::string>{mounted, std::strerror(c.reason),
                                                              fnd::Bundle::main().localizedString(c.advice, "", "UserInterface")}));
    }
  }
  fnd::RunTempFolder::remove();
}

// "temp" in the settings folder a link to another account's folder: given up for the fallback as
// any folder another account can rename in is, and told once at the start with its reason;
// nothing is made through the link, not by the start's checks, nor by the scan that follows.
TEST(UserInterfaceModuleStartUp, ASettingsTempThatIsALinkToAnotherAccountsFolderIsToldOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to give a folder to another account";
  fnd::RunTempFolder::remove();
  DataSourceStandIn ds;
  SettingsMessages messages;
  const std::string folder = freshSettingsFolder("settings-temp-link");
  const fs::path theirs = fs::path(folder).parent_path().parent_path() / "theirs";
  fs::create_directories(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
  fs::create_directories(folder);
  fs::create_symlink(theirs, folder + "temp");
  testenv::EntriesMade made(theirs);
  ASSERT_TRUE(made.watching());
  {
    Controller ui(modelInitSetting(folder));
    EXPECT_TRUE(messages.shown.empty()) << "not in the middle of the start-up";
    showAndTurn(ui);
    const std::string temp = folder + "temp";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              std::make_pair(Quirel_UserInterfaceModule::kTemporaryFolderNotUsedMessage,
                             std::vector<std::string>{temp, fnd::RunTempFolder::reasonText(fnd::RunTempFolder::kOthersCanRename),
                                                      fnd::RunTempFolder::fallbackFor(temp),
                                                      fnd::RunTempFolder::nextStartAdviceText(fnd::RunTempFolder::kOthersCanRename, temp)}));
    char* working = Quirel_PreviewInfo::newTemporaryPath(ui->getPreferenceInfo());
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(fs::path(working).parent_path().string(), fnd::RunTempFolder::fallbackFor(temp));
    std::free(working);
    ui->closeMainWindowMainThreadMode();
  }
  EXPECT_EQ(messages.shown.size(), 1u) << "told once";
  EXPECT_EQ(made.count(), 0) << "something was made in another account's folder through the link";
  EXPECT_TRUE(fs::is_empty(theirs));
  fnd::RunTempFolder::remove();
}

// Something other than a plain file in a settings file's place (a FIFO, never waited on; a socket;
// a device, never opened; a folder) is the user's and is left as it is, at every start and every close; the start takes
// the defaults, and the user hears once a run which file cannot be kept and why: a FIFO or a socket
// as soon as the start is over, a folder when the close finds it. The next start the same.
TEST(UserInterfaceModuleStartUp, AFifoASocketOrAFolderInASettingsFilesPlace) {
  enum class Kind { Fifo, Socket, Device, Folder };
  const struct Case {
    const char* what;
    Kind kind;
    const char* reason;  // our words; none: the system's for EISDIR
  } kinds[] = {{"FIFO", Kind::Fifo, ": a FIFO stands in the file's place and is left as it is"},
               {"socket", Kind::Socket, ": a socket stands in the file's place and is left as it is"},
               {"device", Kind::Device, ": a device stands in the file's place and is left as it is"},
               {"folder", Kind::Folder, nullptr}};
  for (const char* file : {"Preference.xml", "InitSetting.xml"}) {
    for (const Case& k : kinds) {
      SCOPED_TRACE(std::string(file) + ", " + k.what);
      const std::string folder = freshSettingsFolder(std::string("in-the-place-") + file + "-" + k.what);
      const std::string path = folder + file;
      std::optional<testenv::WaitingFifo> waiting;
      int socketFd = -1;
      if (k.kind == Kind::Fifo) {
        waiting.emplace(path, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
        ASSERT_TRUE(waiting->made());
      } else if (k.kind == Kind::Socket) {
        fs::create_directories(folder);
        socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Bound through the folder held open: the test's folders may be deeper than a socket's
        // address can name.
        const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folderFd, 0);
        const std::string held = "/proc/self/fd/" + std::to_string(folderFd) + "/" + file;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(held.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, held.c_str());
        const int bound = ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const int error = errno;
        ::close(folderFd);
        ASSERT_EQ(bound, 0) << std::strerror(error);
      } else if (k.kind == Kind::Device) {
        // The same device as /dev/null: made only where the test may make devices.
        fs::create_directories(folder);
        if (::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) continue;
      } else {
        fs::create_directories(fs::path(path) / "inside");
      }
      const std::string reason = k.reason ? std::string(k.reason).substr(2) : std::strerror(EISDIR);
      const std::pair<int, std::vector<std::string>> told{Quirel_UserInterfaceModule::kSettingsFileNotKeptMessage,
                                                          {path, reason}};
      for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "next start");
        DataSourceStandIn ds;
        SettingsMessages messages;
        {
          Controller ui(modelInitSetting(folder));
          showAndTurn(ui);
          if (k.kind == Kind::Folder) {
            EXPECT_TRUE(messages.shown.empty()) << "nothing to say at the start";
          } else {
            EXPECT_EQ(messages.shown, (std::vector<std::pair<int, std::vector<std::string>>>{told})) << "said at the start";
          }
          if (std::string(file) == "Preference.xml") {
            EXPECT_NE(ui->getPreferenceInfo()->getLampTime(), 43) << "the defaults";
          }
          ui->getPreferenceInfo()->setLampTime(43);
          ui->closeMainWindowMainThreadMode();
          for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
          EXPECT_FALSE(ui->isTerminated());
        }
        EXPECT_EQ(messages.shown, (std::vector<std::pair<int, std::vector<std::string>>>{told})) << "said once";
        const fs::file_status status = fs::symlink_status(path);
        EXPECT_TRUE(k.kind == Kind::Fifo     ? fs::is_fifo(status)
                    : k.kind == Kind::Socket ? fs::is_socket(status)
                    : k.kind == Kind::Device ? fs::is_character_file(status)
                                             : fs::is_directory(status))
            << "what the user put there stays";
        const std::string other = folder + (std::string(file) == "Preference.xml" ? "InitSetting.xml" : "Preference.xml");
        EXPECT_TRUE(readPlist(other)) << "the other file is kept as usual";
      }
      if (waiting) {
        EXPECT_FALSE(waiting->readerWaited()) << "a start or a close waited on the FIFO";
      }
      waiting.reset();
      if (socketFd >= 0) ::close(socketFd);
    }
  }
}

// The lines of the message that names `files`, each with the name it was kept under beside it.
std::string setAsideLines(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string lines;
  for (const auto& [file, aside] : files)
    lines += "\n\u201C" + file + "\u201D, kept as \u201C" + fs::path(aside).filename().string() + "\u201D";
  return lines;
}

// The scan module's answer to the resume of the stored preview decides what the start keeps. A
// preview resumed: the whole last state. A preview no longer where the module looks (removed,
// renamed away, never kept there): the whole last state without the preview, every "do not show
// again" choice with it, and the file stays on disk while the window is up. A preview there that
// cannot be read back: the defaults, the file kept aside (never deleted) and the user told where.
TEST(UserInterfaceModuleStartUp, AStoredPreviewGoneKeepsTheLastStateAndOneUnreadableSetsItAside) {
  const struct Case {
    const char* what;
    int answer;
    bool restored;  // the last state, else the defaults
    bool preview;   // the basic mode holds the stored preview
    int earlier;    // files of it set aside at earlier starts
  } cases[] = {
      {"resumed", velmor::report::kResumed, true, true, 0},
      {"nothing where the module looks", velmor::report::kResumeNothingKept, true, false, 0},
      {"there but unreadable", velmor::report::kResumeUnreadable, false, false, 0},
      {"there but unreadable, as many kept already as are kept", velmor::report::kResumeUnreadable, false, false,
       fnd::FileManager::kUnreadableKept},
      {"any other failure", 7, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DataSourceStandIn ds;
    ds.resumeAnswer = k.answer;
    const std::string folder = freshSettingsFolder("resume-answer");
    fs::create_directories(folder);
    Quirel_PreferenceInfo preferences;
    preferences.setPrevStart(1);
    preferences.setTempPath(folder + "temp/");
    ASSERT_TRUE(preferences.writeToFolder(folder));
    const fnd::Dictionary stored{
        {"MainWindow", fnd::Dictionary{{"x", 100.0}, {"y", 50.0}, {"width", 900.0}, {"height", 700.0}, {"hiddenWidth", 0.0}}},
        {"Mode", 0},
        {"CloseSelect", 1},
        {"ShowChangeTabMessage", false},
        {"ShowMultiPDFScanEndMessage", false},
        {"ShowCloseSavePathMessage", false},
        {"StandardMode", fnd::Dictionary{{"ImageSource", 1}, {"Rotation", 2}, {"HasPreview", true}}},
        {"UIOFFMode", fnd::Dictionary{{"ShowMultiPDFScanStartMessage", false}, {"ShowAutoScanConfirmMessage", false}}}};
    const std::string path = folder + "InitSetting.xml";
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(stored), path));
    const std::string before = testenv::readFile(path);
    for (int n = 1; n <= k.earlier; ++n) testenv::writeFile(fnd::FileManager::unreadablePath(path, n), "earlier");
    fnd::Dictionary initSetting = modelInitSetting(folder);
    initSetting.set("Uthric", olderModelParameters());
    SettingsMessages messages;
    {
      Controller c(initSetting);
      ASSERT_EQ(ds.count(Quirel_UserInterfaceModule::kResumePost), 1);
      showAndTurn(c);
      // While the window is up.
      EXPECT_EQ(fs::exists(path), k.restored);
      EXPECT_EQ(c->getStandardMode()->getImageSource(), k.restored ? 1 : 0);
      EXPECT_EQ(c->getStandardMode()->getHasPreview(), k.preview);
      EXPECT_EQ(c->getCloseSelectFlg(), k.restored ? 1 : 0);
      for (const bool shown : {c->getShowChangeTabMsg(), c->getShowMultiPDFScanEndMsg(), c->getShowMCloseSaveMsg(),
                               c->getShowMultiPDFScanStartMsg(), c->getShowAutoScanConfirmMsg()})
        EXPECT_EQ(shown, !k.restored);
      if (k.restored) {
        EXPECT_EQ(c->getMainWindow()->getFirstRect(), frameFromTop(100, 50, 900, 700));
        EXPECT_EQ(testenv::readFile(path), before) << "untouched";
        EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
      } else {
        const std::string aside = fnd::FileManager::unreadablePath(path, k.earlier + 1);
        EXPECT_EQ(testenv::readFile(aside), before) << "kept aside whole";
        if (k.earlier < fnd::FileManager::kUnreadableKept) {
          EXPECT_EQ(messages.shown, (std::vector<std::pair<int, std::vector<std::string>>>{
                                        {Quirel_SettingsNotices::kPreviewNotResumedMessage, {setAsideLines({{path, aside}})}}}));
        } else {
          // Room made for it: the box names the file that went (never the oldest).
          EXPECT_EQ(messages.shown,
                    (std::vector<std::pair<int, std::vector<std::string>>>{
                        {Quirel_SettingsNotices::kPreviewNotResumedRemovedMessage,
                         {setAsideLines({{path, aside}}), "\n\u201CInitSetting.xml.unreadable-2\u201D"}}}));
          EXPECT_FALSE(fs::exists(fnd::FileManager::unreadablePath(path, 2)));
          EXPECT_TRUE(fs::exists(fnd::FileManager::unreadablePath(path, 1)));
        }
      }
      EXPECT_TRUE(fs::exists(folder + "Preference.xml"));
    }
  }
  // The text says why the defaults stand, and that nothing is lost.
  const std::string text = Quirel_SettingsNotices::text(
      {Quirel_SettingsNotices::kPreviewNotResumedMessage, "%@", fnd::Array{fnd::Value("\n\u201Cx\u201D, kept as \u201Cy\u201D")}});
  EXPECT_EQ(text.rfind("The preview kept from the last session could not be read", 0), 0u) << text;
  EXPECT_NE(text.find("Nothing is lost"), std::string::npos) << text;
  const std::string removed = Quirel_SettingsNotices::text(
      {Quirel_SettingsNotices::kPreviewNotResumedRemovedMessage, "%@%@", fnd::Array{fnd::Value("a"), fnd::Value("b")}});
  EXPECT_EQ(removed.find("Nothing is lost"), std::string::npos) << removed;
  EXPECT_NE(removed.find("removed"), std::string::npos) << removed;
}

// One settings file broken at start after start, with something already under the names its
// copies go to: a file an earlier version left at "-3", or a FIFO at the plain name. The oldest
// file set aside is kept whatever number it carries, the FIFO is left as it is, and the box that
// names the files removed to make room never names the oldest.
TEST(UserInterfaceModuleStartUp, TheOldestSettingsFileSetAsideIsKeptWhateverItsNumber) {
  const struct Case {
    const char* what;
    bool fifoAtFirst;  // else a file left at "-3"
    long oldest;       // the number of the oldest file set aside
    long firstOwn;     // the number the first start sets its file aside under
  } cases[] = {{"a file left at -3", false, 3, 4}, {"a FIFO at the plain name", true, 2, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string folder = freshSettingsFolder("aside-oldest");
    fs::create_directories(folder);
    const std::string path = folder + "Preference.xml";
    const std::string first = fnd::FileManager::unreadablePath(path);
    const std::string oldest = fnd::FileManager::unreadablePath(path, k.oldest);
    const auto broken = [](int start) { return "edited by hand, mistake " + std::to_string(start); };
    if (k.fifoAtFirst) {
      ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0) << std::strerror(errno);
    } else {
      testenv::writeFile(oldest, "kept by an earlier version");
    }
    for (int start = 1; start <= 8; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      testenv::writeFile(path, broken(start));
      DataSourceStandIn ds;
      SettingsMessages messages;
      {
        Controller ui(modelInitSetting(folder));
        showAndTurn(ui);
        ASSERT_EQ(messages.shown.size(), 1u) << testing::PrintToString(messages.shown);
        const std::vector<std::string>& values = messages.shown[0].second;
        ASSERT_FALSE(values.empty());
        EXPECT_NE(values[0].find(fs::path(fnd::FileManager::unreadablePath(path, k.firstOwn + start - 1)).filename().string()),
                  std::string::npos)
            << values[0];
        if (values.size() > 1) {
          EXPECT_EQ(values[1].find("\u201C" + fs::path(oldest).filename().string() + "\u201D"), std::string::npos)
              << "the oldest is never removed: " << values[1];
        }
      }
      EXPECT_EQ(testenv::readFile(oldest), k.fifoAtFirst ? broken(1) : "kept by an earlier version");
      EXPECT_EQ(testenv::readFile(fnd::FileManager::unreadablePath(path, k.firstOwn + start - 1)), broken(start));
      if (k.fifoAtFirst) {
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(first)));
      }
    }
    // The oldest and the newest four; the FIFO besides.
    std::size_t there = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
      there += e.path().filename().string().rfind("Preference.xml.unreadable", 0) == 0 ? 1 : 0;
    EXPECT_EQ(there, std::size_t(fnd::FileManager::kUnreadableKept) + (k.fifoAtFirst ? 1 : 0));
  }
}

// Settings files broken by hand before start after start: each start sets every broken one
// aside under a name of its own and says so in one message naming each file and where it went
// (the defaults stand in); every file set aside at an earlier start is still there, byte for
// byte. Two files that cannot be kept (links to FIFOs) are named in one message.
TEST(UserInterfaceModuleStartUp, BrokenSettingsFilesAreKeptAsideAndNamedInOneMessage) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    int starts;
    bool fifoLinks;  // the files are links to FIFOs: not kept rather than set aside
  };
  const Case cases[] = {
      {"preferences broken twice", {"Preference.xml"}, 2, false},
      {"preferences broken three times", {"Preference.xml"}, 3, false},
      {"preferences broken seven times", {"Preference.xml"}, 7, false},
      {"last state broken twice", {"InitSetting.xml"}, 2, false},
      {"both broken at once, three times", {"InitSetting.xml", "Preference.xml"}, 3, false},
      {"both links to FIFOs", {"InitSetting.xml", "Preference.xml"}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = freshSettingsFolder(std::string("broken-") + c.what);
    fs::create_directories(folder);
    const fs::path elsewhere = testenv::freshFolder("broken-fifos");
    auto broken = [](const std::string& file, int start) { return file + " edited by hand, mistake " + std::to_string(start); };
    for (int start = 1; start <= c.starts; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      std::vector<std::pair<std::string, std::string>> asides;
      std::vector<std::string> refused;
      for (const char* name : c.files) {
        const std::string path = folder + name;
        if (c.fifoLinks) {
          const fs::path fifo = elsewhere / name;
          ASSERT_TRUE(testenv::makeLinkTarget(testenv::LinkTarget::Fifo, fifo, ""));
          fs::create_symlink(fifo, path);
          refused.push_back(path);
        } else {
          testenv::writeFile(path, broken(name, start));
          asides.emplace_back(path, fnd::FileManager::unreadablePath(path, start));
        }
      }
      DataSourceStandIn ds;
      SettingsMessages messages;
      {
        Controller ui(modelInitSetting(folder));
        EXPECT_TRUE(messages.shown.empty()) << "not in the middle of the start-up";
        showAndTurn(ui);
        ASSERT_EQ(messages.shown.size(), 1u) << testing::PrintToString(messages.shown);
        if (c.fifoLinks) {
          EXPECT_EQ(messages.shown[0].first, Quirel_SettingsNotices::kFilesNotKeptMessage);
          ASSERT_EQ(messages.shown[0].second.size(), 1u);
          for (const std::string& path : refused)
            EXPECT_NE(messages.shown[0].second[0].find("\u201C" + path + "\u201D ("), std::string::npos)
                << messages.shown[0].second[0];
        } else if (start <= fnd::FileManager::kUnreadableKept) {
          EXPECT_EQ(messages.shown[0],
                    (std::pair<int, std::vector<std::string>>{Quirel_SettingsNotices::kSetAsideMessage, {setAsideLines(asides)}}));
        } else {
          // Room made for this one: the box names the file that went, and says nothing is lost
          // no more.
          std::string removed;
          for (const char* name : c.files)
            removed += "\n\u201C" +
                       fs::path(fnd::FileManager::unreadablePath(folder + name, start - fnd::FileManager::kUnreadableKept + 1))
                           .filename()
                           .string() +
                       "\u201D";
          EXPECT_EQ(messages.shown[0], (std::pair<int, std::vector<std::string>>{
                                           Quirel_SettingsNotices::kSetAsideRemovedMessage, {setAsideLines(asides), removed}}));
          const std::string text = Quirel_SettingsNotices::text(
              {Quirel_SettingsNotices::kSetAsideRemovedMessage, "%@%@", fnd::Array{fnd::Value("a"), fnd::Value("b")}});
          EXPECT_EQ(text.find("Nothing is lost"), std::string::npos) << text;
          EXPECT_NE(text.find("removed"), std::string::npos) << text;
          EXPECT_EQ(ui->getPreferenceInfo()->getLampTime(), Quirel_PreferenceInfo().getLampTime()) << "the defaults";
        }
        ui->closeMainWindowMainThreadMode();
        for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
      }
      EXPECT_EQ(messages.shown.size(), 1u) << "nothing more at the close";
      for (const char* name : c.files) {
        // The first set aside is always there, and the newest few, byte for byte.
        for (int earlier = 1; !c.fifoLinks && earlier <= start; ++earlier) {
          const std::string aside = fnd::FileManager::unreadablePath(folder + name, earlier);
          if (earlier == 1 || earlier > start - fnd::FileManager::kUnreadableKept + 1) {
            EXPECT_EQ(testenv::readFile(aside), broken(name, earlier));
          } else {
            EXPECT_FALSE(fs::exists(aside)) << aside;
          }
        }
        if (c.fifoLinks) {
          EXPECT_TRUE(fs::is_symlink(folder + name)) << "left as it is";
        }
      }
    }
  }
}

// A settings file that is a link: a session (start, window, close) changes no target. A link to
// the user's own document that holds no settings goes aside as a link at the start, the user
// hears where, and a fresh file takes its place; a link to anything else (a device, a FIFO, a
// socket, a folder, another owner's file, nothing) is left as it is and the user hears once, at
// the start, that the settings are not kept.
TEST(UserInterfaceModuleStartUp, ALinkedSettingsFileLeavesEveryTargetAsItWas) {
  const std::string settings = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
  for (const char* file : {"Preference.xml", "InitSetting.xml"}) {
    for (const testenv::LinkTarget kind : testenv::kLinkTargets) {
      SCOPED_TRACE(std::string(file) + " linked to " + testenv::nameOf(kind));
      const std::string folder = freshSettingsFolder(std::string("linked-") + file);
      const fs::path elsewhere = testenv::freshFolder("linked-targets");
      const fs::path target = elsewhere / "target";
      const bool other = kind == testenv::LinkTarget::OtherOwnersFile;
      if (!testenv::makeLinkTarget(kind, target, other ? settings : "my letter, no settings")) continue;
      fs::create_directories(folder);
      const std::string path = folder + file;
      fs::create_symlink(target, path);
      const std::string before = testenv::fingerprintOf(target);
      DataSourceStandIn ds;
      SettingsMessages messages;
      {
        Controller ui(modelInitSetting(folder));
        ui->getPreferenceInfo()->setLampTime(43);
        ui->showMainWindowMainThreadMode();
        ui->closeMainWindowMainThreadMode();
        for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
        EXPECT_FALSE(ui->isTerminated());
      }
      EXPECT_EQ(testenv::fingerprintOf(target), before);
      if (kind == testenv::LinkTarget::OwnDocument) {
        EXPECT_EQ(messages.shown, (std::vector<std::pair<int, std::vector<std::string>>>{
                                      {Quirel_SettingsNotices::kSetAsideMessage,
                                       {"\n\u201C" + path + "\u201D, kept as \u201C" + file + ".unreadable\u201D"}}}));
        EXPECT_EQ(fs::read_symlink(folder + file + ".unreadable"), target);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_TRUE(readPlist(path));
      } else {
        ASSERT_EQ(messages.shown.size(), 1u) << "said once";
        EXPECT_EQ(messages.shown[0].first, Quirel_UserInterfaceModule::kSettingsFileNotKeptMessage);
        ASSERT_EQ(messages.shown[0].second.size(), 2u);
        EXPECT_EQ(messages.shown[0].second[0], path);
        EXPECT_NE(messages.shown[0].second[1].find("never written through"), std::string::npos)
            << messages.shown[0].second[1];
        EXPECT_EQ(fs::read_symlink(path), target);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".unreadable")));
      }
    }
  }
}

}  // namespace
}  // namespace uim_test

namespace uim_test {
namespace {

// The preview's folder in the temporary folder taken (a link in its place, a FIFO), or its disk
// full by the close: Close tells the user why, once in the run however often the window closes,
// and whether the preview was kept in the user's cache folder instead (with what would let it go
// back) or (no room there either) is made again at the next start: what the keeper did, as it did
// it. No empty kept folder stays behind.
TEST(UserInterfaceModuleClose, APreviewThatCannotBeKeptWhereItLivesIsToldOnce) {
  enum class Place { Link, Fifo, FullDisk, FullDiskAndCache };
  const struct Case {
    const char* what;
    Place place;
    int message;
    const char* reasonKey;  // our words for the reason; none: the system's for `reason`
    int reason;
    const char* adviceKey;  // kept elsewhere: what would let it go back
  } cases[] = {{"a link in its place, kept elsewhere", Place::Link, Quirel_UserInterfaceModule::kPreviewKeptElsewhereMessage,
                "IDS_KEPT_TAKEN_LINK", 0, "IDS_KEPT_ADVICE_NAME_TAKEN"},
               {"a FIFO in its place, not kept", Place::Fifo, Quirel_UserInterfaceModule::kPreviewNotKeptMessage,
                "IDS_KEPT_TAKEN_NOT_FOLDER", 0, nullptr},
               {"a full disk, kept in the cache", Place::FullDisk, Quirel_UserInterfaceModule::kPreviewKeptElsewhereMessage,
                nullptr, ENOSPC, "IDS_KEPT_ADVICE_FULL"},
               {"a full disk and a full cache, not kept", Place::FullDiskAndCache,
                Quirel_UserInterfaceModule::kPreviewNotKeptMessage, nullptr, ENOSPC, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const bool full = k.place == Place::FullDisk || k.place == Place::FullDiskAndCache;
    const std::string folder = freshSettingsFolder(std::string("kept-") + std::to_string(static_cast<int>(k.place)));
    fs::create_directories(folder + "temp");
    const std::string name = fnd::PrivateFolder::keptName(folder + "temp/");
    const std::string cached = fnd::PrivateFolder::keptName(fnd::KeptFolder::cacheBase());
    fs::create_directories(fnd::KeptFolder::cacheBase());
    fs::remove_all(cached);
    std::optional<testenv::SmallDisk> disk, cacheDisk;
    if (k.place == Place::Fifo) {
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
      ASSERT_EQ(::mkfifo(cached.c_str(), 0600), 0);
    } else if (k.place == Place::Link) {
      fs::create_directory_symlink(testenv::freshFolder("kept-taken-target"), name);
    } else {
      disk.emplace(folder + "temp", "size=64k");
      if (!disk->mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
      if (k.place == Place::FullDiskAndCache) {
        cacheDisk.emplace(fnd::KeptFolder::cacheBase(), "size=64k");
        ASSERT_TRUE(cacheDisk->mounted());
      }
    }
    SettingsMessages messages;
    for (int close = 0; close < 2; ++close) {
      DataSourceStandIn ds;
      // Kept as the scan module keeps it, answering as it does; the disks fill after the preview.
      ds.onBackup = [&] {
        if (full) testenv::fillDisk(folder + "temp");
        if (k.place == Place::FullDiskAndCache) testenv::fillDisk(fnd::KeptFolder::cacheBase());
        ds.backupAnswer = fnd::KeptFolder::write(folder + "temp/", "PreviewBackup.sm", std::string(16384, 'p')).written ? 0 : 1;
      };
      Quirel_PreferenceInfo preferences;
      preferences.setPrevStart(1);
      preferences.setTempPath(folder + "temp/");
      ASSERT_TRUE(preferences.writeToFolder(folder));
      writePlist(folder + "InitSetting.xml", fnd::Dictionary{{"Mode", 0}, {"StandardMode", fnd::Dictionary{{"HasPreview", true}}}});
      fnd::Dictionary initSetting = modelInitSetting(folder);
      initSetting.set("Uthric", olderModelParameters());
      Controller ui(initSetting);
      ui->showMainWindowMainThreadMode();
      ui->closeMainWindowMainThreadMode();
      for (int i = 0; i < 5; ++i) fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0.01);
      EXPECT_EQ(ds.count(Quirel_UserInterfaceModule::kBackupPost), 1);
    }
    const std::string reason =
        k.reasonKey ? fnd::Bundle::main().localizedString(k.reasonKey, "", "UserInterface") : std::strerror(k.reason);
    std::vector<std::string> told{name, reason};
    if (k.adviceKey) told.push_back(fnd::Bundle::main().localizedString(k.adviceKey, "", "UserInterface"));
    EXPECT_EQ(messages.shown, (std::vector<std::pair<int, std::vector<std::string>>>{{k.message, told}}));
    if (k.place == Place::Link) {
      EXPECT_TRUE(fs::is_symlink(name)) << "left as it is";
    }
    if (k.place == Place::Fifo) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(name))) << "left as it is";
    }
    if (full) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << "no empty kept folder left";
    }
    if (k.place == Place::FullDiskAndCache) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(cached))) << "nor in the cache";
    }
    if (k.message == Quirel_UserInterfaceModule::kPreviewKeptElsewhereMessage) {
      EXPECT_TRUE(fs::is_regular_file(fs::path(cached) / "PreviewBackup.sm"));
    }
    cacheDisk.reset();
    disk.reset();
    fs::remove_all(cached);
  }
}

}  // namespace
}  // namespace uim_test
