/*
 * Turns a preset into a motor pattern, passes it to the controller rumble and keeps the session's
 * counts. The setting and the counters sit in one session service reached through S(). Play checks
 * the setting and the preset, then counts, then rumbles, so what was asked for is recorded whether
 * or not a controller answers. It does not look at the initialized flag, which only keeps
 * Initialize from logging twice.
 */
#include "game/services/Haptics.h"

#include "engine/audio/Rumble.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {
namespace {
// The session's haptics.
struct HapticsState {
  bool initialized = false;
  bool enabled = true;
  int played = 0;
  int rumbled = 0;
  std::array<int, Haptics::kPresetCount> byPreset{};
};
HapticsState& S() { return eng::Service<HapticsState>(); }

// Gives the preset's slot in byPreset, or -1 outside 0 to 8, so None or a stray cast value can't
// index past the array.
int Index(PresetType t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < Haptics::kPresetCount ? i : -1;
}
}  // namespace

bool Haptics::IsInitialized() { return S().initialized; }
void Haptics::SetEnabled(bool on) { S().enabled = on; }
bool Haptics::Enabled() { return S().enabled; }
int Haptics::PlayedCount() { return S().played; }
int Haptics::RumbledCount() { return S().rumbled; }

void Haptics::Initialize() {
  if (S().initialized) return;
  S().initialized = true;
  eng::Log::Info(eng::audio::Rumble::HasController() ? "Haptics: controller rumble" : "Haptics: no controller, presets are counted only");
}

Haptics::Pattern Haptics::PatternOf(PresetType type) {
  // A phone's presets are taps of different weight and sharpness: the low motor gives weight, the
  // high one the sharp edge.
  switch (type) {
    // Each row is low motor, high motor, milliseconds: Selection leaves the low one still and runs
    // the high one at 0.30 for 18 ms.
    case PresetType::Selection: return {0.00f, 0.30f, 18};
    case PresetType::Success: return {0.25f, 0.55f, 70};
    case PresetType::Warning: return {0.45f, 0.45f, 90};
    case PresetType::Failure: return {0.70f, 0.50f, 140};
    case PresetType::LightImpact: return {0.20f, 0.25f, 25};
    case PresetType::MediumImpact: return {0.45f, 0.45f, 35};
    case PresetType::HeavyImpact: return {0.85f, 0.60f, 50};
    case PresetType::RigidImpact: return {0.25f, 0.90f, 20};
    case PresetType::SoftImpact: return {0.50f, 0.10f, 45};
    case PresetType::None: break;
  }
  return {};
}

void Haptics::Play(PresetType type) {
  const int i = Index(type);
  auto& s = S();
  if (!s.enabled || i < 0) return;
  // Counted before the rumble is tried, so rumbled can't exceed played.
  ++s.played;
  ++s.byPreset[static_cast<std::size_t>(i)];
  const Pattern p = PatternOf(type);
  if (eng::audio::Rumble::Play(p.low, p.high, p.ms)) ++s.rumbled;
}

int Haptics::PlayedCount(PresetType type) {
  const int i = Index(type);
  return i < 0 ? 0 : S().byPreset[static_cast<std::size_t>(i)];
}

}  // namespace game
