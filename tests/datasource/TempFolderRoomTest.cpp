// A page weighed against the room of the temporary folder chosen from the preferences, on small
// real file systems: a folder that still has room, only less than one page needs, is neither given
// up nor called full; a full one is given up only for a fallback that takes the page; and the user
// hears one message per cause, naming the folder it happened in.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Doubles.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "datasource/DirectTWAIN.h"
#include "foundation/Bundle.h"
#include "foundation/Paths.h"
#include "foundation/RunTempFolder.h"

using dstest::FakeRoot;
using dstest::FakeRootFactory;
using dstest::FakeScan;
using dstest::pumpUntil;

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kPageMiB = 1048576;

class TempFolderRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scanOwned = std::make_unique<FakeScan>();
    auto ui = std::make_unique<Dravon_UIController>();
    ui->initUIM(3);
    ds.setComponents(std::move(scanOwned), std::move(ui), std::make_unique<Dravon_PerformMethod>());
  }
  void TearDown() override {
    pumpUntil([&] { return ds.uiController()->pendingCount() == 0; });
    fnd::RunTempFolder::remove();
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const std::string& c : factory.log->snapshot())
      if (c.rfind("showMessage:", 0) == 0) out.push_back(c);
    return out;
  }

  FakeRootFactory factory;
  Dravon_DirectTWAIN ds;
};

}  // namespace

TEST_F(TempFolderRoomTest, APageLargerThanTheRoomLeftMovesOnlyWhereItFitsAndIsSaidOnce) {
  enum class Room { Some, Full };
  enum class End { Chosen, FallbackNotGivenUp, FallbackGivenUp, Refused };
  struct Case {
    const char* what;
    Room chosen;               // an 8 MiB disk, with room or full
    std::uint64_t page;        // what the page needs there
    const char* fallbackSize;  // the fallback's disk ("" full)
    End end;
  };
  const Case cases[] = {
      {"room for the page", Room::Some, 4 * kPageMiB, "64m", End::Chosen},
      {"page larger than the room left, fallback with room", Room::Some, 16 * kPageMiB, "64m", End::FallbackNotGivenUp},
      {"page larger than the room left, fallback with a little room", Room::Some, 16 * kPageMiB, "2m", End::Refused},
      {"page larger than the room left, fallback full", Room::Some, 16 * kPageMiB, "", End::Refused},
      {"chosen full, fallback with room", Room::Full, 4 * kPageMiB, "64m", End::FallbackGivenUp},
      {"chosen full, fallback with a little room", Room::Full, 4 * kPageMiB, "2m", End::Refused},
      {"chosen full, fallback full", Room::Full, 4 * kPageMiB, "", End::Refused},
  };
  const std::string advice = fnd::Bundle::main().localizedString("IDS_TEMP_ADVICE_FULL", "", "UserInterface");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fnd::RunTempFolder::remove();
    factory.log->clear();
    ds.mShowErrorDialog = 0;
    ds.setDeviceError(0);
    const fs::path chosen = testenv::freshFolder("room-chosen");
    const fs::path fallbackBase = fs::path(fnd::Paths::configDir()) / "temp";
    fs::create_directories(fallbackBase);
    testenv::SmallDisk chosenDisk(chosen, "size=8m");
    testenv::SmallDisk fallbackDisk(fallbackBase, c.fallbackSize[0] != '\0' ? (std::string("size=") + c.fallbackSize).c_str() : "size=64k");
    if (!chosenDisk.mounted() || !fallbackDisk.mounted()) {
      GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    }
    ASSERT_EQ(fnd::RunTempFolder::fallbackFor(chosen.string()), fallbackBase.string());
    if (c.fallbackSize[0] == '\0') {
      ASSERT_TRUE(testenv::fillDisk(fallbackBase));
    }
    const std::string runFolder = fnd::RunTempFolder::choose(chosen.string());
    ASSERT_FALSE(runFolder.empty());
    ASSERT_EQ(fnd::RunTempFolder::givenFor(runFolder), chosen.string());
    if (c.chosen == Room::Full) {
      ASSERT_TRUE(testenv::fillDisk(chosen));
    }
    ds.setTempPath(runFolder);

    const std::int32_t answer = ds.dsCheckVolumeInfo(c.page);
    if (answer != Dravon_DirectTWAIN::kVolumeOK) ds.refuseForTheTempFolder();
    ASSERT_TRUE(pumpUntil([&] { return ds.uiController()->pendingCount() == 0; }));

    EXPECT_EQ(answer == Dravon_DirectTWAIN::kVolumeOK, c.end != End::Refused);
    const std::string in = fnd::RunTempFolder::givenFor(ds.tempPath());
    EXPECT_EQ(in, c.end == End::FallbackGivenUp || c.end == End::FallbackNotGivenUp ? fallbackBase.string() : chosen.string());
    // Given up (and told so, once, by the window) only when the folder takes no file and the
    // fallback takes the page.
    const fnd::RunTempFolder::Refusal notUsed = fnd::RunTempFolder::takeNotUsedToTell();
    EXPECT_EQ(notUsed.error, c.end == End::FallbackGivenUp ? ENOSPC : 0);
    EXPECT_EQ(fnd::RunTempFolder::chosenBase(), c.end == End::FallbackGivenUp ? fallbackBase.string() : chosen.string());

    const std::vector<std::string> said = messages();
    switch (c.end) {
      case End::Chosen:
      case End::FallbackGivenUp:
        EXPECT_TRUE(said.empty()) << said.front();
        break;
      case End::FallbackNotGivenUp:
        // What the page needs (16 MiB, rounded up), what the folder has left (below 8 MiB), both folders.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind("showMessage:1648,17 MB,8 MB," + chosen.string() + "," + fallbackBase.string(), 0), 0u) << said[0];
        break;
      case End::Refused: {
        ASSERT_EQ(said.size(), 1u) << "one message per cause";
        const std::string reason =
            c.chosen == Room::Full ? std::string(std::strerror(ENOSPC)) : "a page of this scan needs 17 MB, more than the 8 MB left there";
        EXPECT_EQ(said[0], "showMessage:1623," + chosen.string() + "," + reason + "," + advice);
        break;
      }
    }
    for (const std::string& s : said) EXPECT_EQ(s.find(std::strerror(ENOSPC)) != std::string::npos, c.chosen == Room::Full) << s;
    fnd::RunTempFolder::remove();
  }
}
