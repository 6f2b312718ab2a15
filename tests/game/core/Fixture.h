#pragma once
// A world with the game's services and a small content folder written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/MemoryPrefStore.h"
#include "engine/data/Prefab.h"
#include "engine/data/PrefStore.h"
#include "engine/data/Record.h"
#include "engine/platform/SceneManager.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/BootManager.h"
#include "game/core/SingletonComponent.h"
#include "tests/support/SessionTest.h"

namespace fs = std::filesystem;

// A session whose content folder is the test's own: the test writes the records and levels.
class ContentFixture : public SessionTest {
 protected:
  void SetUp() override { UseTestContent(); }
  void Write(const std::string& rel, const std::string& text) { WriteFile(rel, text); }
  eng::World& MakeWorld() {
    eng::SceneManager::Install(world());
    return world();
  }
  // A later run of the game: a fresh session over the same content and the same saved values.
  eng::World& LaterRun() {
    auto saved = eng::data::Prefs().All();
    NewSession();
    UseTestContent();
    for (auto& [key, value] : saved) {
      if (auto* i = std::get_if<int>(&value)) eng::data::Prefs().SetInt(key, *i);
      else if (auto* f = std::get_if<float>(&value)) eng::data::Prefs().SetFloat(key, *f);
      else eng::data::Prefs().SetString(key, std::get<std::string>(value));
    }
    return MakeWorld();
  }
  void Frames(int n) { Step(n); }

 private:
  void UseTestContent() { eng::data::Content::SetRoot(Dir().string()); }
};
