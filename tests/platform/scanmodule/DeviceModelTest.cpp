// A device file is read from disk and may say anything: every count and size it gives is cut to
// its named limit before anything is allocated or waited for.
#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "capture/DeviceDefinition.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/Scene.h"

namespace {

using velmor::DeviceModel;
using velmor::Scene;

TEST(DeviceModel, AHostileDeviceFileIsCutToTheLimits) {
  const auto list = capture::DeviceDefinition::loadFile(
      (testenv::sourceDir() / "platform/scanmodule/fixtures/HostileDevice.plist").string());
  ASSERT_EQ(list.size(), 1u);
  const DeviceModel m = DeviceModel::fromDefinition(list.front());
  EXPECT_EQ(m.filmFrames, Scene::kMaxFilmFrames);
  EXPECT_EQ(m.feederPages, DeviceModel::kMaxFeederPages);
  EXPECT_EQ(m.opticalResolution, DeviceModel::kMaxResolution);
  EXPECT_EQ(m.maximumResolution, DeviceModel::kMaxResolution);
  EXPECT_EQ(m.platenWidth, DeviceModel::kMaxAreaInches);
  EXPECT_EQ(m.platenHeight, DeviceModel::kMaxAreaInches);
  EXPECT_EQ(m.feederWidth, DeviceModel::kMaxAreaInches);
  EXPECT_EQ(m.lineDelay, 0.0);
  EXPECT_EQ(m.slowOpen, DeviceModel::kMaxDelaySeconds);

  // The capability message the file once made allocate gigabytes: one frame per frame place.
  const fnd::Dictionary caps = m.capabilities();
  ASSERT_TRUE(caps.get("Sleeve135").isArray());
  EXPECT_EQ(caps.get("Sleeve135").toArray().size(), std::size_t(Scene::kMaxFilmFrames));
}

TEST(DeviceModel, AFilmStripNeverHoldsMoreThanItsLimit) {
  for (int asked : {-5, 0, 1, Scene::kMaxFilmFrames, Scene::kMaxFilmFrames + 1, 2147483647}) {
    SCOPED_TRACE(asked);
    const Scene strip = Scene::filmStrip(asked);
    const std::size_t expected = asked < 1 ? 1 : asked > Scene::kMaxFilmFrames ? Scene::kMaxFilmFrames : asked;
    EXPECT_EQ(strip.documents().size(), expected);
  }
}

TEST(DeviceModel, OrdinaryValuesAreKeptAsTheyAre) {
  capture::DeviceDefinition d;
  d.model = fnd::Dictionary{{"FilmFrames", 6}, {"FeederPages", 3}, {"PlatenWidth", 8.5}, {"OpticalResolution", 4800}};
  d.behaviour = fnd::Dictionary{{"LineDelay", 0.01}, {"SlowOpen", 0.5}};
  const DeviceModel m = DeviceModel::fromDefinition(d);
  EXPECT_EQ(m.filmFrames, 6);
  EXPECT_EQ(m.feederPages, 3);
  EXPECT_EQ(m.platenWidth, 8.5);
  EXPECT_EQ(m.opticalResolution, 4800);
  EXPECT_EQ(m.lineDelay, 0.01);
  EXPECT_EQ(m.slowOpen, 0.5);
}

// What the device says of its feeder: none, one side ("SupportMethod" 3), or both sides (7), from
// the device file for the simulated scanner and from the source list for a SANE device.
TEST(DeviceModel, TheCapabilitiesSayWhetherTheFeederTurnsThePages) {
  struct Case {
    const char* what;
    bool sane;
    int pages;
    bool twoSided;
    bool feeder;
    int method;  // 0: no feeder described
  };
  const Case cases[] = {{"simulated, no feeder", false, 0, true, false, 0},
                        {"simulated, one side", false, 10, false, true, 3},
                        {"simulated, two sides", false, 10, true, true, 7},
                        {"SANE, no feeder", true, 0, true, false, 0},
                        {"SANE, one side", true, 1, false, true, 3},
                        {"SANE, duplex", true, 1, true, true, 7}};
  for (const Case& c : cases) {
    capture::DeviceDefinition d;
    d.model = fnd::Dictionary{{"FeederPages", c.sane ? 0 : c.pages}, {"FeederTwoSided", c.twoSided}};
    if (c.sane) d.saneName = "test:0";
    DeviceModel m = DeviceModel::fromDefinition(d);
    if (c.sane) m.describeSane(8.5, 11.7, 600, c.pages > 0, c.twoSided);
    const fnd::Dictionary caps = m.capabilities();
    EXPECT_EQ(caps.contains("ADF"), c.feeder) << c.what;
    EXPECT_EQ(caps.intValue("SupportMethod"), c.method) << c.what;
  }
}

}  // namespace
