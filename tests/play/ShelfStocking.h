#pragma once
// Stocking the real level's shelves as a saved game has them: through each shelf's save document
// ("<index>Shelf<piece id>_Save" = {"ProductIDs": [record IDs]}), written before the game starts.
// The pieces' ids are made on the first launch, so a test launches once, reads the shelves of the
// level (LevelShelves), quits, and starts again with Stock(...) added to its options:
//
//   BootToGameplay(Options());                 // first launch: the pieces get their ids
//   auto shelves = stocking::LevelShelves();
//   Finish();
//   auto o = Options();
//   stocking::Stock(o, stocking::Find(shelves, "shelf_paper", 0).id, {"paper_everyday", ...});
//   BootToGameplay(o);                         // the shelf holds them, in that order
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/App.h"
#include "engine/platform/CommandLine.h"
#include "game/GameApp.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/furniture/Furniture.h"
#include "game/store/ProductsShelf.h"

namespace stocking {

struct LevelShelf {
  std::string id;         // its save id
  std::string furniture;  // the catalog ID of its piece ("shelf_paper", "cabin_classic" ...)
  std::string name;       // its object's name ("Shelf 1", "ToiletShelf" ...)
  int index = 0;          // among the shelves of its piece
  int capacity = 0;
};

// The shelves of the level in play, in the order of the level's registry.
inline std::vector<LevelShelf> LevelShelves() {
  std::vector<LevelShelf> out;
  game::LevelController* level = game::LevelController::Current();
  if (!level) return out;
  for (auto& ref : level->productsShelves) {
    game::ProductsShelf* s = ref.Get();
    if (!s) continue;
    LevelShelf e;
    e.id = s->Id();
    e.name = s->gameObject()->name();
    e.capacity = s->Capacity();
    if (auto* piece = s->GetComponentInParent<game::Furniture>()) {
      e.furniture = piece->Data() ? piece->Data()->ID : std::string();
      auto mine = piece->GetProductsShelves();
      for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i] == s) e.index = int(i);
    }
    out.push_back(e);
  }
  return out;
}

// The index-th shelf of the first piece of that furniture record (an empty entry when none).
inline LevelShelf Find(const std::vector<LevelShelf>& shelves, const std::string& furniture, int index) {
  for (auto& s : shelves)
    if (s.furniture == furniture && s.index == index) return s;
  return {};
}

// Has the next launch find the shelf holding these products (placed in order, by the search).
inline void Stock(eng::AppOptions& o, const std::string& shelfId, const std::vector<std::string>& productIds) {
  eng::Json ids = eng::Json::array();
  for (auto& id : productIds) ids.push_back(id);
  o.sets.emplace_back(shelfId + "_Save:string", eng::Json{{"ProductIDs", ids}}.dump());
}

// A launch of its own with `o` up to play and out again (the first launch of a save folder makes
// the pieces' ids): the shelves it found. Empty when the game did not reach play.
inline std::vector<LevelShelf> FirstLaunchShelves(const eng::AppOptions& o) {
  std::vector<LevelShelf> shelves;
  eng::AppSession first;
  if (!first.Start(o, game::MakeAppHooks())) return shelves;
  auto playing = [] {
    return game::GameManager::HasInstance() &&
           game::GameManager::Instance()->GetGameState() == game::GameState::Gameplay;
  };
  for (int i = 0; i < 600 && !playing(); ++i) first.Frame();
  if (playing()) {
    first.Frame();
    shelves = LevelShelves();
  }
  first.Finish();
  return shelves;
}

// Every shelf of the shop's roll and soap units filled to capacity for the next launch (a shelf
// holds one product record): the shelves of rolls take the `rolls` in turn, shelf by shelf, and
// those of soap the `soaps`. Returns how many shelves it stocked.
inline int StockTheShop(eng::AppOptions& o, const std::vector<LevelShelf>& shelves,
                        const std::vector<std::string>& rolls, const std::vector<std::string>& soaps) {
  int stocked = 0;
  size_t nextRoll = 0, nextSoap = 0;
  for (auto& s : shelves) {
    if (s.capacity <= 0) continue;
    std::string id;
    if (s.furniture == "shelf_paper" && !rolls.empty())
      id = rolls[nextRoll++ % rolls.size()];
    else if (s.furniture == "shelf_soap" && !soaps.empty())
      id = soaps[nextSoap++ % soaps.size()];
    else
      continue;
    Stock(o, s.id, std::vector<std::string>(size_t(s.capacity), id));
    ++stocked;
  }
  return stocked;
}

// The shelf of the level in play with this save id (null when none).
inline game::ProductsShelf* ShelfById(const std::string& id) {
  if (game::LevelController* level = game::LevelController::Current())
    for (auto& ref : level->productsShelves)
      if (ref && ref->Id() == id) return ref.Get();
  return nullptr;
}

}  // namespace stocking
