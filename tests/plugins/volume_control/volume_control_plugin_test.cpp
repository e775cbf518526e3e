/*
 * Checks that the volume plugin drives the system level while that can be reached, and otherwise
 * answers with a level of its own.
 */
#include "plugins/volume_control/volume_control_plugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class FakeSystemVolume final : public plugins::SystemVolume {
 public:
  explicit FakeSystemVolume(double& level, bool& reachable) : m_level(level), m_reachable(reachable) {}
  std::optional<double> get() override { return m_reachable ? std::optional(m_level) : std::nullopt; }
  bool set(double level) override {
    if (m_reachable) m_level = level;
    return m_reachable;
  }

 private:
  // References to the test's locals, which let it watch and switch the fake after the plugin owns
  // it; they must outlive the plugin.
  double& m_level;
  bool& m_reachable;
};

TEST(VolumeControlPlugin, SetsTheSystemVolumeAndFallsBackToItsOwnWhenTheServerGoesAway) {
  double system = 0.8;
  bool reachable = true;
  plugins::VolumeControlPlugin volume(std::make_unique<FakeSystemVolume>(system, reachable));
  EXPECT_TRUE(volume.controlsSystemVolume());
  EXPECT_DOUBLE_EQ(volume.volume(), 0.8);
  volume.setVolume(0.25);
  EXPECT_DOUBLE_EQ(system, 0.25);

  // From here get() gives nullopt, so the 0.25 must come from what the plugin kept.
  reachable = false;
  EXPECT_DOUBLE_EQ(volume.volume(), 0.25);
}

TEST(VolumeControlPlugin, WithoutASoundServerKeepsTheApplicationsOwnLevel) {
  plugins::VolumeControlPlugin volume(nullptr);
  EXPECT_FALSE(volume.controlsSystemVolume());
  EXPECT_DOUBLE_EQ(volume.volume(), 1.0);
  volume.setVolume(0.4);
  EXPECT_DOUBLE_EQ(volume.volume(), 0.4);
}

}  // namespace
