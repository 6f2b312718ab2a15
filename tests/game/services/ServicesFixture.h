#pragma once
// A world with routines and the run's mixer (headless, but rendering into its ring so tests can
// listen), a preference store in memory and a content folder written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Rumble.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/MemoryPrefStore.h"
#include "engine/data/PrefStore.h"
#include "engine/data/Record.h"
#include "engine/routine/Routine.h"
#include "tests/support/SessionTest.h"

namespace fs = std::filesystem;

class ServicesFixture : public SessionTest {
 protected:
  void SetUp() override {
    dir = Dir();
    eng::data::Content::SetRoot(dir.string());
    eng::audio::Audio::Install(world(), /*headless=*/true);
    mixer().SetRenderEnabled(true);
    mixer().SetLead(1.f);
  }
  void Write(const std::string& rel, const std::string& text) { WriteFile(rel, text); }
  void Frames(int n, float dt = 1.f / 60) { Step(n, dt); }
  static eng::audio::Mixer& mixer() { return eng::audio::Audio::GetMixer(); }
  // Left channel of the newest mixed frame, after one more frame.
  float Heard() {
    Frames(1);
    std::vector<float> out(mixer().Output()->Size() * 2);
    mixer().Pull(out.data(), out.size() / 2);
    return out.empty() ? 0.f : out[out.size() - 2];
  }
  static float Db(const char* param) {
    float dB = 123;
    mixer().GetFloat(param, dB);
    return dB;
  }
  // A clip that holds one value, so what is heard tells which clip played and how loud.
  static eng::audio::ClipPtr Level(float value, float seconds = 1.f) {
    auto c = std::make_shared<eng::audio::Clip>();
    c->name = "level";
    c->samples.assign(static_cast<std::size_t>(seconds * 44100.f), value);
    return c;
  }

  fs::path dir;
};
