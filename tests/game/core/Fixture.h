#pragma once
// A world with the game's services and a small content folder written by the test.
#include <gtest/gtest.h>
#include <unistd.h>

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

namespace fs = std::filesystem;

class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("game_test_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    eng::data::Content::SetRoot(dir.string());
    eng::Records::Clear();
    eng::data::SetPrefs(std::make_unique<eng::data::MemoryPrefStore>());
    eng::Time::Reset();
    eng::Routines::Clear();
    game::AppLifetime::quitting = false;
    game::BootManager::appReady = false;
    eng::Log::SetConsole(false);
  }
  void TearDown() override {
    world.reset();
    eng::SceneManager::Uninstall();
    eng::Routines::Clear();
    eng::tween::Tweens::Clear();
    eng::Records::Clear();
    eng::data::Content::SetRoot(GAME_SOURCE_CONTENT_DIR);
    eng::Log::SetConsole(true);
    fs::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  eng::World& MakeWorld() {
    world = std::make_unique<eng::World>();
    eng::Routines::Install(*world);
    eng::tween::Tweens::Install(*world);
    eng::SceneManager::Install(*world);
    return *world;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step(1.f / 60);
  }
  fs::path dir;
  std::unique_ptr<eng::World> world;
};
