#pragma once
// What the game's benchmarks share: a scratch save folder per run, and whether the game has
// reached play.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/core/GameManager.h"

namespace bench {

// A fresh folder under the system's temporary one, removed with everything in it.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const char* prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

inline bool InGameplay() {
  return game::GameManager::HasInstance() &&
         game::GameManager::Instance()->GetGameState() == game::GameState::Gameplay;
}

}  // namespace bench
