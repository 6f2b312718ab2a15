/*
 * Gives a world one mixer, one sound card and rumble, held together in a State service. Install
 * adds a Render step that advances the mixer by the frame's time; the mixer writes to a ring that
 * the device reads on SDL's audio thread. The other static calls find the State through the
 * running world.
 */
#include "engine/audio/Audio.h"

#include <atomic>
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Rumble.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng::audio {
namespace {
// Starts at 1, so the 0 an AudioSource holds before its first use matches no mixer.
uint64_t NextMixerId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// A world's sound output.
struct State {
  explicit State(World& w) : world(w) {}
  ~State() {
    // The step holds a raw pointer to this State and would dangle if it outlived it.
    if (system) world.RemoveSystem(system);
    device.Close();
    Rumble::Close();
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  World& world;
  std::unique_ptr<Mixer> mixer = std::make_unique<Mixer>();
  AudioDevice device;
  uint64_t id = NextMixerId();
  int system = 0;  // the installed step
};
State& S() { return Service<State>(); }
}  // namespace

void Audio::Install(World& world, bool headless) {
  auto& s = world.Service<State>();
  if (s.system) world.RemoveSystem(s.system);
  State* sp = &s;
  s.system = world.AddSystem(Phase::Render, [sp] { sp->mixer->Update(sp->world.Clock().unscaledDeltaTime); }, -100);
  World::Scope scope(world);
  if (headless) {
    s.device.Close();
    Rumble::Close();
  } else {
    if (!s.device.IsOpen()) s.device.Open(*s.mixer);
    Rumble::OpenControllers();
  }
  s.mixer->SetRenderEnabled(s.device.IsOpen());
}

void Audio::Uninstall() {
  World* w = World::Current();
  State* s = w ? w->FindService<State>() : nullptr;
  if (!s) return;
  if (s->system) w->RemoveSystem(s->system);
  // Zero marks the step as gone, so neither a second Uninstall nor the destructor removes it
  // again.
  s->system = 0;
  s->device.Close();
  Rumble::Close();
  s->mixer->SetRenderEnabled(false);
}

bool Audio::IsInstalled() {
  World* w = World::Current();
  State* s = w ? w->FindService<State>() : nullptr;
  return s && s->system != 0;
}
bool Audio::HasDevice() { return S().device.IsOpen(); }
Mixer& Audio::GetMixer() { return *S().mixer; }
void Audio::Step(float dt) { S().mixer->Update(dt); }
uint64_t Audio::Generation() { return S().id; }

}  // namespace eng::audio
