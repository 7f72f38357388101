// The preview kept at a Close and asked back at the next start, in the real program: when it is
// gone the last state comes back without it, when it is there but cannot be read the defaults
// stand and the last state is kept aside for the user; in no case is the settings file lost.
#include <fstream>

#include "BasicModeRoadSupport.h"
#include "foundation/Bundle.h"
#include "foundation/KeptFolder.h"
#include "foundation/Paths.h"
#include "foundation/PrivateFolder.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"

namespace launchertest {
namespace {

// Preview and Close, then the kept preview goes (or is damaged) before the next start. Gone:
// removed (a cleaner emptied the folder), its folder renamed away (by another account, in a
// shared folder), or never where the program looks (the preferences point at a folder where
// nothing was kept). The next start then opens in the last state without the preview, every
// choice kept, the settings file on disk the whole time and written back whole at the Close.
// Damaged: the defaults stand, the last state is kept aside and the user hears where.
TEST_F(BasicModeRoad, AStoredPreviewGoneKeepsTheLastStateAndOneUnreadableIsSetAside) {
  enum class Then { Removed, RenamedAway, NeverWhereItLooks, Unreadable };
  const struct Case {
    const char* what;
    Then then;
  } cases[] = {{"removed", Then::Removed},
               {"its folder renamed away", Then::RenamedAway},
               {"never where the program looks", Then::NeverWhereItLooks},
               {"there but unreadable", Then::Unreadable}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const bool restored = k.then != Then::Unreadable;
    RoadPosts posts({"Preview_Scan"});
    openToTheBasicTab();
    preview(posts);
    controller()->getPreferenceInfo()->setPrevStart(1);
    const fs::path temp = controller()->getPreferenceInfo()->getTempPath().value_or("");
    ASSERT_FALSE(temp.empty());
    const fnd::Dictionary closed = closeAndReadLastSettings();
    ASSERT_TRUE(closed.dictionary("StandardMode").boolean("HasPreview"));
    const std::vector<fs::path> kept = keptPreviews(temp);
    ASSERT_FALSE(kept.empty());
    const fnd::Dictionary last = withEveryChoiceOff(closed);
    ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(last), settings + "InitSetting.xml"));
    const std::string before = testenv::readFile(settings + "InitSetting.xml");

    const fs::path away = testenv::freshFolder("renamed-away");
    for (std::size_t i = 0; i < kept.size() && k.then != Then::NeverWhereItLooks; ++i) {
      if (k.then == Then::Removed) fs::remove(kept[i]);
      if (k.then == Then::RenamedAway) fs::rename(kept[i].parent_path(), away / std::to_string(i));
      if (k.then == Then::Unreadable) fs::resize_file(kept[i], 100);
    }
    if (k.then == Then::NeverWhereItLooks) {
      // The preferences name a folder where nothing was ever kept.
      for (const fs::path& file : kept) fs::remove(file);
      const std::string prefs = settings + "Preference.xml";
      const fnd::PropertyList::Result read = fnd::PropertyList::readFile(prefs);
      ASSERT_TRUE(read.ok());
      Quirel_PreferenceInfo preferences(read.value->toDictionary());
      preferences.setTempPath((testenv::freshFolder("never-kept-here") / "").string());
      ASSERT_TRUE(fnd::PropertyList::writeFile(fnd::Value(preferences.getDictionary()), prefs));
    }

    std::vector<std::string> texts;
    collectMessages(texts);
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    kit::Application::shared().resetTerminated();
    openToTheBasicTab();
    runUntil([] { return false; }, 20);
    Quirel_UserInterfaceModule& c = *controller();
    // While the window is up.
    EXPECT_EQ(fs::exists(settings + "InitSetting.xml"), restored);
    EXPECT_FALSE(mode()->getHasPreview());
    for (const bool shown : {c.getShowChangeTabMsg(), c.getShowMultiPDFScanEndMsg(), c.getShowMCloseSaveMsg(),
                             c.getShowMultiPDFScanStartMsg(), c.getShowAutoScanConfirmMsg(), mode()->showLargePixelMsg()})
      EXPECT_EQ(shown, !restored);
    if (restored) {
      EXPECT_EQ(testenv::readFile(settings + "InitSetting.xml"), before) << "untouched by the start";
      EXPECT_TRUE(texts.empty()) << testing::PrintToString(texts);
    } else {
      EXPECT_EQ(testenv::readFile(settings + "InitSetting.xml.unreadable"), before) << "kept aside whole";
      ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
      EXPECT_EQ(texts[0].rfind("The preview kept from the last session could not be read", 0), 0u) << texts[0];
      EXPECT_NE(texts[0].find("InitSetting.xml.unreadable"), std::string::npos) << texts[0];
    }

    // The Close writes what the window holds: the choices stay off where they were kept.
    const fnd::Dictionary again = closeAndReadLastSettings();
    EXPECT_EQ(again.boolean("ShowChangeTabMessage"), !restored);
    EXPECT_EQ(again.dictionary("UIOFFMode").boolean("ShowAutoScanConfirmMessage"), !restored);
    EXPECT_FALSE(again.dictionary("StandardMode").boolean("HasPreview"));

    beforeAnswer = nullptr;
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    kit::Application::shared().resetTerminated();
    withoutLastSettings();
    fs::remove(settings + "InitSetting.xml.unreadable");
  }
}

// The preferences' temporary folder on a disk that fills after the preview: the Close cannot keep
// the preview there, keeps it in the cache folder where that has room and says so once; where the
// cache has no room either, it says that the preview is not kept and why. No empty kept folder is
// left. The next start resumes the preview from the cache, or opens in the last state without it.
TEST_F(BasicModeRoad, APreviewItsDiskCannotKeepGoesToTheCacheAndTheNextStartResumesIt) {
  const struct Case {
    const char* what;
    bool cacheFull;
  } cases[] = {{"room in the cache", false}, {"no room in the cache either", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A folder of its own for each case: what the Close tells, it tells once in the process.
    const fs::path temp = testenv::freshFolder(std::string("kept-full-") + (k.cacheFull ? "both" : "temp"));
    fs::create_directories(settings);
    std::ofstream(settings + "Preference.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>PreviewWhenStart</key>\n\t<integer>1</integer>\n\t<key>TempFilePath</key>\n\t<string>"
        << temp.string() << "/</string>\n</dict>\n</plist>\n";
    const std::string cache = fnd::KeptFolder::cacheBase();
    fs::create_directories(temp);
    fs::create_directories(cache);
    fs::remove_all(fnd::PrivateFolder::keptName(cache));
    testenv::SmallDisk disk(temp, "size=1m");
    std::optional<testenv::SmallDisk> cacheDisk;
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    if (k.cacheFull) {
      cacheDisk.emplace(cache, "size=64k");
      ASSERT_TRUE(cacheDisk->mounted());
      testenv::fillDisk(cache);
    }
    std::vector<std::string> texts;
    collectMessages(texts);
    RoadPosts posts({"Preview_Scan"});
    openToTheBasicTab();
    preview(posts);
    controller()->getPreferenceInfo()->setPrevStart(1);
    testenv::fillDisk(temp);
    const fnd::Dictionary closed = closeAndReadLastSettings();
    const std::string kept = fnd::PrivateFolder::keptName(temp.string());
    const std::string told =
        k.cacheFull
            ? fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1620", "", "Message"),
                                {kept, std::strerror(ENOSPC)})
            : fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1637", "", "Message"),
                                {kept, std::strerror(ENOSPC),
                                 fnd::Bundle::main().localizedString("IDS_KEPT_ADVICE_FULL", "", "UserInterface")});
    EXPECT_EQ(texts, std::vector<std::string>{told});
    EXPECT_EQ(closed.dictionary("StandardMode").boolean("HasPreview"), !k.cacheFull);
    EXPECT_FALSE(fs::exists(fs::symlink_status(kept))) << "no empty kept folder left";
    EXPECT_EQ(fs::exists(fs::path(fnd::PrivateFolder::keptName(cache)) / "PreviewBackup.sm"), !k.cacheFull);
    fnd::RunTempFolder::remove();

    // The next start, the disk as full as it was.
    texts.clear();
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    kit::Application::shared().resetTerminated();
    openToTheBasicTab();
    runUntil([] { return false; }, 20);
    EXPECT_EQ(mode()->getHasPreview(), !k.cacheFull) << "resumed from the cache";
    // At most the word that the full folder is not used for the run: its disk takes no file.
    const std::string notUsed = fnd::formatString(
        fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
        {temp.string(), fnd::RunTempFolder::reasonText(ENOSPC), fnd::Paths::configDir() + "/temp",
         fnd::RunTempFolder::nextStartAdviceText(ENOSPC, temp.string())});
    EXPECT_TRUE(texts.empty() || texts == std::vector<std::string>{notUsed} || k.cacheFull)
        << testing::PrintToString(texts);
    closeProgram();
    fnd::RunTempFolder::remove();
    beforeAnswer = nullptr;
    kit::Application::shared().setDelegate(nullptr);
    delegate.reset();
    kit::Application::shared().resetTerminated();
    withoutLastSettings();
    cacheDisk.reset();
    fs::remove_all(fnd::PrivateFolder::keptName(cache));
  }
}

}  // namespace
}  // namespace launchertest
