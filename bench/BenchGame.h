#pragma once
// What the game's benchmarks share: a scratch save folder per run, and whether the game has
// reached play.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/App.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/furniture/Furniture.h"
#include "game/store/ProductsShelf.h"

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

// The saves that fill every shelf of the shop (rolls, soap, refills in the dispensers, toilets in
// the cabins) in the save folder of `first`: it launches the game once there so the pieces get
// their ids, and returns the `--set`s of the shelves' documents for the next launch (empty when
// the game did not start).
inline std::vector<std::pair<std::string, std::string>> FullShelves(const eng::AppOptions& first,
                                                                    const eng::AppHooks& hooks) {
  std::vector<std::pair<std::string, std::string>> sets;
  eng::AppSession s;
  if (!s.Start(first, hooks)) return sets;
  for (int i = 0; i < 2000 && !InGameplay(); ++i) s.Frame();
  if (game::LevelController* level = game::LevelController::Current())
    for (auto& ref : level->productsShelves) {
      game::ProductsShelf* shelf = ref.Get();
      game::Furniture* piece = shelf ? shelf->GetComponentInParent<game::Furniture>() : nullptr;
      if (!piece || !piece->Data()) continue;
      const bool sink = piece->Data()->ID.rfind("sink", 0) == 0;
      const char* product = shelf->IsToiletShelf ? "toilet_classic"
                            : shelf->RequiredProductType == game::ProductTypes::Soap
                                ? (sink ? "refill_meadow" : "soap_meadow")
                                : "paper_everyday";
      std::string ids;
      for (int i = 0; i < shelf->Capacity(); ++i) ids += std::string(i ? "," : "") + "\"" + product + "\"";
      sets.emplace_back(shelf->Id() + "_Save:string", "{\"ProductIDs\":[" + ids + "]}");
    }
  s.Finish();
  return sets;
}

}  // namespace bench
