#pragma once
namespace game {

enum class HapticTypes { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact, None };

// Controller rumble where there is a controller; otherwise nothing.
class Haptics {
 public:
  static void SetEnabled(bool on) { enabled_ = on; }
  static bool Enabled() { return enabled_; }
  static void Play(HapticTypes type);
  static int PlayedCount() { return played_; }

 private:
  static inline bool enabled_ = true;
  static inline int played_ = 0;
};

}  // namespace game
