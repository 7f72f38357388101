#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestEnvironment.h"
#include "kit/Sound.h"
#include "kit/SoundModule.h"

namespace {

bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(library) != std::string::npos) return true;
  return false;
}

constexpr const char* kFreshProcess = "TRIVOLAN_SOUND_TEST_FRESH";

}  // namespace

// The audio stack is loaded with the first sound, not with the program: start-up pays nothing
// for it. One test, as the order of the checks is the point.
TEST(SoundModule, TheAudioStackLoadsWithTheFirstSoundAndServesIt) {
  if (!std::getenv(kFreshProcess) && (mapped("libQt6Multimedia") || mapped(kit::kSoundModuleFile))) {
    // An earlier test of this process has played a sound: the check runs in a fresh process of
    // this program, which has loaded nothing yet, whatever ran before here.
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess fresh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFreshProcess, "1");
    fresh.setProcessEnvironment(env);
    fresh.setProcessChannelMode(QProcess::MergedChannels);
    fresh.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
    ASSERT_TRUE(fresh.waitForFinished(120000)) << "the fresh process did not end";
    EXPECT_EQ(fresh.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fresh.exitCode(), 0) << fresh.readAll().toStdString();
    return;
  }
  EXPECT_FALSE(mapped("libQt6Multimedia")) << "linked into the program, loaded at start-up";
  EXPECT_FALSE(mapped(kit::kSoundModuleFile));

  const std::string wav = (testenv::freshFolder("sound-module") / "a.wav").string();
  std::ofstream(wav) << "RIFF";
  auto sound = kit::Sound::fromFile(wav);
  ASSERT_NE(sound, nullptr);
  std::string why;
  ASSERT_NE(kit::soundModule(&why), nullptr) << why;
  EXPECT_TRUE(mapped(kit::kSoundModuleFile));
  EXPECT_TRUE(mapped("libQt6Multimedia"));
  // The module answers for the machine; either answer is fine, asking must not fail.
  (void)kit::Sound::hasAudioOutput();
}
