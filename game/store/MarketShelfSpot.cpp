/*
 * Answers what a shelf spot has to offer and moves products from it to a shopper. Shelves are
 * tried in their listed order and the first suitable one is used, so chance only picks within that
 * shelf. Unset shelves are skipped throughout.
 */
#include "game/store/MarketShelfSpot.h"

#include "game/characters/Behaviour.h"
#include "game/characters/Character.h"
#include "game/core/Extensions.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsShelf.h"

namespace game {
REGISTER_COMPONENT(MarketShelfSpot)
REGISTER_COMPONENT(MarketShelfLine)

namespace {
constexpr const char* kShelfLineBehaviour = "InteractWithShelfLineBehaviour";
}

void MarketShelfLine::ACharacterLeavedFromLine(Character* character) {
  CharacterLine::ACharacterLeavedFromLine(character);
  // Loops over a copy, since a restarted behaviour may change the line while it is being walked.
  for (auto& ref : std::vector(charactersJoinedToLine))
    if (Character* c = ref.Get())
      if (BehaviourManager* m = c->GetBehaviourManager(); m && m->GetABehaviour(kShelfLineBehaviour))
        m->StartABehaviour(kShelfLineBehaviour);
}

void MarketShelfSpot::Fields(eng::FieldVisitor& v) { v("shelves", shelves)("shelfLine", shelfLine); }

void MarketShelfSpot::OnEnable() { member_.Join(this); }
void MarketShelfSpot::OnDisable() { member_.Leave(this); }

bool MarketShelfSpot::IsAvailable() const {
  MarketShelfLine* line = shelfLine.Get();
  if (!line || !line->IsHaveEmptySpace()) return false;
  for (auto& s : shelves)
    if (s && s->IsHaveAnyProduct()) return true;
  return false;
}

int MarketShelfSpot::GetProductsCount() const {
  int n = 0;
  for (auto& s : shelves)
    if (s) n += s->GetProductsCount();
  return n;
}

ProductObject* MarketShelfSpot::GetRandomProductFromShelves() {
  for (auto& s : shelves)
    if (s && s->IsHaveAnyProduct()) return s->GetRandomProduct(true);
  return nullptr;
}

ProductObject* MarketShelfSpot::TakeRandomProductInto(ProductsShelf& basket) {
  for (auto& s : shelves) {
    ProductsShelf* shelf = s.Get();
    // The basket may itself be listed as a shelf; it must not supply itself.
    if (!shelf || shelf == &basket) continue;
    std::vector<ProductObject*> takeable;
    for (ProductObject* p : shelf->Products())
      if (basket.CanTake(p)) takeable.push_back(p);
    // Only products that fit are drawn from, so a shelf with none passes the turn on: if nothing
    // on the first fits and one on the second does, that one is taken.
    if (takeable.empty()) continue;
    ProductObject* p = RandomItem(takeable);
    // A failed add ends the search with null; later shelves are not tried.
    return basket.TryToAddAProduct(p) ? p : nullptr;
  }
  return nullptr;
}

}  // namespace game
