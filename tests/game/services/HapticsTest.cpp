/*
 * Checks that haptic presets keep their numbers, are counted, and reach a controller as distinct
 * short rumbles. Play counts a valid preset while haptics are enabled and passes its pattern on if
 * a device is connected. The counters and the device are shared by the whole program, so the exact
 * totals need a zero start in each test.
 */
#include <tuple>

#include "ServicesFixture.h"
#include "game/services/Haptics.h"

using game::Haptics;
using game::PresetType;

namespace {
// Records each rumble instead of performing it. The vector belongs to the test and Pad holds a
// bare pointer, so nothing may be played through it once the vector is gone.
struct Pad : eng::audio::Rumble::Device {
  std::vector<std::tuple<float, float, int>>* calls;
  explicit Pad(std::vector<std::tuple<float, float, int>>* c) : calls(c) {}
  bool Connected() override { return true; }
  bool Play(float low, float high, int ms) override {
    calls->emplace_back(low, high, ms);
    return true;
  }
};

// Listed in number order: the position of each preset must equal its enum value.
const PresetType kPresets[] = {PresetType::Selection,   PresetType::Success,      PresetType::Warning,
                               PresetType::Failure,     PresetType::LightImpact,  PresetType::MediumImpact,
                               PresetType::HeavyImpact, PresetType::RigidImpact, PresetType::SoftImpact};

using HapticsTest = ServicesFixture;
}  // namespace

TEST_F(HapticsTest, PresetsKeepTheirNumbers) {
  // Stored and sent by number: the values are fixed.
  EXPECT_EQ(static_cast<int>(PresetType::None), -1);
  for (int i = 0; i < Haptics::kPresetCount; ++i) EXPECT_EQ(static_cast<int>(kPresets[i]), i);
}

TEST_F(HapticsTest, WithoutAControllerPresetsAreOnlyCounted) {
  Haptics::Play(PresetType::MediumImpact);
  Haptics::Play(PresetType::Selection);
  Haptics::Play(PresetType::Selection);
  Haptics::Play(PresetType::None);
  // One medium impact and two selections make 3; None adds nothing to the total or to a count of
  // its own.
  EXPECT_EQ(Haptics::PlayedCount(), 3);
  EXPECT_EQ(Haptics::PlayedCount(PresetType::Selection), 2);
  EXPECT_EQ(Haptics::PlayedCount(PresetType::MediumImpact), 1);
  EXPECT_EQ(Haptics::PlayedCount(PresetType::None), 0);
  EXPECT_EQ(Haptics::RumbledCount(), 0);
}

TEST_F(HapticsTest, AControllerRumblesEachPresetItsOwnWay) {
  std::vector<std::tuple<float, float, int>> calls;
  eng::audio::Rumble::SetDevice(std::make_unique<Pad>(&calls));
  for (PresetType p : kPresets) Haptics::Play(p);
  Haptics::Play(PresetType::None);
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(Haptics::RumbledCount(), 9);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    auto [low, high, ms] = calls[i];
    EXPECT_GE(low, 0.f);
    EXPECT_LE(low, 1.f);
    EXPECT_GE(high, 0.f);
    EXPECT_LE(high, 1.f);
    EXPECT_GT(low + high, 0.f);
    EXPECT_GE(ms, 10);
    EXPECT_LE(ms, 200);  // short taps, never a buzz
    // Compares with each earlier pattern, so two presets with the same strengths and length fail
    // by number.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(calls[i], calls[j]) << "same as preset " << j;
  }
  // A light impact is lighter than a heavy one.
  const auto light = Haptics::PatternOf(PresetType::LightImpact), heavy = Haptics::PatternOf(PresetType::HeavyImpact);
  EXPECT_LT(light.low + light.high, heavy.low + heavy.high);
}

TEST_F(HapticsTest, SwitchedOffNothingHappensAndNothingIsCounted) {
  std::vector<std::tuple<float, float, int>> calls;
  eng::audio::Rumble::SetDevice(std::make_unique<Pad>(&calls));
  Haptics::SetEnabled(false);
  Haptics::Play(PresetType::HeavyImpact);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Haptics::PlayedCount(), 0);
  Haptics::SetEnabled(true);
  Haptics::Play(PresetType::HeavyImpact);
  EXPECT_EQ(calls.size(), 1u);
  // An out-of-range value must be turned away before it is used to look up a pattern.
  Haptics::Play(static_cast<PresetType>(42));  // not a preset
  EXPECT_EQ(calls.size(), 1u);
}
