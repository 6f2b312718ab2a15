#pragma once
// The game's sound output for a run: the one mixer every AudioSource plays through, stepped once
// a frame by the world it is installed in, the sound card behind it, and the controllers' rumble.
#include <cstdint>

#include "engine/audio/Mixer.h"

namespace eng {
class World;
}

namespace eng::audio {

// The mixer, the sound card and the rumble device belong to the running world (a session
// service): a fresh world has a fresh, silent mixer, and they close with the world.
class Audio {
 public:
  // Hooks the mixer's step into `world` (start of the Render phase, so every sound started during
  // the frame's updates, routines, tweens and physics is mixed in that same frame) with the
  // frame's unscaled time: sounds keep playing while the game is paused. Unless `headless`, opens
  // the sound card and the game controllers (for rumble). Headless, or when no sound card opens,
  // the mixer renders nothing but its playheads still follow time, so the game runs the same.
  // Installing again moves the step and reopens what was asked for.
  static void Install(World& world, bool headless);
  // Closes the running world's sound card and controllers; the installed step stops.
  static void Uninstall();
  static bool IsInstalled();
  // True while sound reaches a sound card.
  static bool HasDevice();
  // The running world's mixer. It exists before Install (silent until something steps it).
  static Mixer& GetMixer();
  // One step by hand: the mixer advances by `dt` seconds.
  static void Step(float dt);
  // The identity of the running world's mixer: a source made on another remakes its own.
  static uint64_t Generation();
};

}  // namespace eng::audio
