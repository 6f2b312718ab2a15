#pragma once
#include <array>

namespace game {

// The vibration presets of the haptics service.
enum class PresetType {
  None = -1,
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
};
using HapticTypes = PresetType;

// Short vibrations on presses. On the desktop they rumble the game controller when there is
// one; without a controller (and in headless runs) a preset does nothing but is still counted,
// so tests and state dumps see what the game asked for.
class Haptics {
 public:
  static constexpr int kPresetCount = 9;

  // Application start (once per session).
  static void Initialize();
  static bool IsInitialized();
  // The player's vibration setting.
  static void SetEnabled(bool on);
  static bool Enabled();
  // Plays a preset when haptics are on; None plays nothing.
  static void Play(PresetType type);

  // Presets asked for in this session while haptics were on (None excluded), in all and by
  // preset.
  static int PlayedCount();
  static int PlayedCount(PresetType type);
  // Of those, how many reached a controller.
  static int RumbledCount();

  // How a preset feels on a controller: motor strengths and length.
  struct Pattern {
    float low = 0, high = 0;
    int ms = 0;
  };
  static Pattern PatternOf(PresetType type);
};

}  // namespace game
