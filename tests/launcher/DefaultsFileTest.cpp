// The program's own defaults file (the scanner chosen last, the save folder's bookmark) that cannot
// be written: the user hears it once a run, in the words of the driver's settings messages, after
// the start and after a transfer run rather than in the middle of either; scans still save; and
// once the file's place is mended, the next write keeps everything stored since.
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

class DefaultsFileTest : public TransferTest {
 protected:
  // A fresh run of the program: a new delegate, launched on the virtual scanner.
  Zorvik_AppDelegate& relaunched() {
    kit::Application& app = kit::Application::shared();
    app.setDelegate(nullptr);
    delegate.reset();
    app.resetTerminated();
    log = std::make_shared<DataSourceLog>();
    return launched();
  }
  // One JPEG scan into `folder`; true when its file was saved.
  bool scanAJpegInto(const fs::path& folder) {
    log->images = {image(40, 30, 8)};
    log->currentImage = 0;
    log->finishStatuses.clear();
    postSaveInfo(folder.string(), 0);
    return runTransfer() && log->finishStatuses == std::vector<std::int32_t>{0} && !namesIn(folder).empty();
  }
  static std::string noticeText(const char* key, const std::string& where, const std::string& reason,
                                const char* advice) {
    return fnd::formatString(fnd::Bundle::main().localizedString(key, "", "Message"),
                             {where, reason, advice ? fnd::Bundle::main().localizedString(advice, "", "UserInterface") : ""});
  }
};

TEST_F(DefaultsFileTest, ADefaultsFileThatCannotBeWrittenIsToldOnceARunAndLosesNothing) {
  enum class Place { FolderInTheFilesPlace, FileInTheFoldersPlace, ReadOnlyDisk, FullDisk, Fifo };
  struct Case {
    const char* what;
    Place place;
    const char* key;  // the message; none: the file is written
    bool folder;      // the message names the settings folder rather than the file
    int reason;
    const char* advice;  // what the folder's message advises, by its cause
  };
  const Case cases[] = {
      {"a folder in the file's place", Place::FolderInTheFilesPlace, "IDS_MSG_1622", false, EISDIR, nullptr},
      {"a file in the settings folder's place", Place::FileInTheFoldersPlace, "IDS_MSG_1619", true, EEXIST,
       "IDS_SETTINGS_ADVICE_TAKEN"},
      {"a read-only settings folder", Place::ReadOnlyDisk, "IDS_MSG_1619", true, EROFS, "IDS_SETTINGS_ADVICE_READ_ONLY"},
      {"a full disk", Place::FullDisk, "IDS_MSG_1619", true, ENOSPC, "IDS_SETTINGS_ADVICE_FULL"},
      {"a FIFO in the file's place, left as it is", Place::Fifo, "IDS_MSG_1622", false, 0, nullptr},
  };
  const fs::path settings = fnd::Paths::configDir();
  const fs::path file = fnd::UserDefaults::standard().path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(settings, ec);
    fs::create_directories(settings);
    std::optional<testenv::SmallDisk> disk;
    switch (c.place) {
      case Place::FolderInTheFilesPlace:
        fs::create_directories(file / "inside");
        break;
      case Place::FileInTheFoldersPlace:
        fs::remove(settings);
        testenv::writeFile(settings, "in the way");
        break;
      case Place::ReadOnlyDisk:
      case Place::FullDisk:
        disk.emplace(settings, "size=16k", c.place == Place::ReadOnlyDisk ? MS_RDONLY : 0);
        if (!disk->mounted()) continue;  // no small file system can be mounted here
        if (c.place == Place::FullDisk) {
          for (std::ofstream filler(settings / "filler", std::ios::binary); filler.put('x');) {
          }
        }
        break;
      case Place::Fifo:
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        break;
    }
    messages.clear();
    if (c.key) answerNextMessage();
    // The start writes the scanner chosen; the box comes once the start is over.
    relaunched();
    const std::string where = c.folder ? settings.string() + "/" : file.string();
    const std::vector<std::string> told =
        c.key ? std::vector<std::string>{noticeText(c.key, where,
                                                    c.place == Place::Fifo ? "a FIFO stands in the file's place and is left as it is"
                                                                           : std::strerror(c.reason),
                                                    c.advice)}
              : std::vector<std::string>{};
    if (c.key) {
      EXPECT_TRUE(runUntil([&] { return !messages.empty(); }, 100));
    }
    EXPECT_EQ(messages, told);

    // A scan still saves; its bookmark meets the same place, and nothing more is said.
    const fs::path pictures = testenv::freshFolder("defaults-scans");
    EXPECT_TRUE(scanAJpegInto(pictures));
    runUntil([] { return false; }, 10);
    EXPECT_EQ(messages, told) << "once a run";
    if (c.place == Place::Fifo) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file))) << "left as it is";
    }

    // Mended, the next write keeps the scanner chosen at the start and the last save's bookmark.
    disk.reset();
    fs::remove_all(settings, ec);
    const fs::path again = testenv::freshFolder("defaults-scans-again");
    EXPECT_TRUE(scanAJpegInto(again));
    const fnd::PropertyList::Result written = fnd::PropertyList::readFile(file.string());
    ASSERT_TRUE(written.ok()) << written.error;
    const fnd::Dictionary stored = written.value->toDictionary();
    EXPECT_EQ(stored.string(Zorvik_AppDelegate::kSelectDeviceName), "Vantrel TS-800 Virtual");
    EXPECT_TRUE(stored.find("ExportDirectory") && stored.find("ExportDirectory")->isData());
    EXPECT_EQ(messages, told);
  }
}

}  // namespace
}  // namespace launchertest
