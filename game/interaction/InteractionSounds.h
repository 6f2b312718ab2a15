#pragma once
// The sounds of using and carrying things: interface sounds go through the audio manager's
// shared source, world sounds play where they happen. All are silent while sound is off.
#include "engine/core/Math.h"

namespace game::sounds {

inline constexpr const char* kPickUp = "pickup";
inline constexpr const char* kDrop = "drop";
inline constexpr const char* kThrow = "throw";
inline constexpr const char* kDoorOpen = "door_open";
inline constexpr const char* kDoorClose = "door_close";
inline constexpr const char* kClick = "click";

// On the audio manager's standard source (nothing without an audio manager).
void PlayUi(const char* name, float volume = 1.f);
// A sound placed in the world.
void PlayAt(const char* name, eng::Vec3 position, float volume = 1.f);

}  // namespace game::sounds
