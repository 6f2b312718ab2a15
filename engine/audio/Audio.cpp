#include "engine/audio/Audio.h"

#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Rumble.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng::audio {
namespace {
struct State {
  std::unique_ptr<Mixer> mixer = std::make_unique<Mixer>();
  AudioDevice device;
  uint64_t generation = 1;
  uint64_t token = 0;  // the installed step; older ones find it changed and do nothing
  bool installed = false;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Audio::Install(World& world, bool headless) {
  auto& s = S();
  const uint64_t token = ++s.token;
  s.installed = true;
  world.AddSystem(Phase::Render, [token] {
    if (S().token == token) Step(Time::unscaledDeltaTime);
  }, -100);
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
  auto& s = S();
  ++s.token;
  s.installed = false;
  s.device.Close();
  Rumble::Close();
  s.mixer->SetRenderEnabled(false);
}

bool Audio::IsInstalled() { return S().installed; }
bool Audio::HasDevice() { return S().device.IsOpen(); }
Mixer& Audio::GetMixer() { return *S().mixer; }

void Audio::Step(float dt) { S().mixer->Update(dt); }

void Audio::Reset() {
  auto& s = S();
  const bool render = s.mixer->RenderEnabled();
  const bool device = s.device.IsOpen();
  s.device.Close();
  s.mixer = std::make_unique<Mixer>();
  s.mixer->SetRenderEnabled(render);
  if (device) s.mixer->SetRenderEnabled(s.device.Open(*s.mixer));
  ++s.generation;
}

uint64_t Audio::Generation() { return S().generation; }

}  // namespace eng::audio
