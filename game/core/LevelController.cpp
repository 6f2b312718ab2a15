/*
 * Keeps the level's registries of spots, shelves, banners and furniture, and loads, spawns and
 * saves the furniture the player owns. Members join and leave their registry through LevelMember,
 * which finds the level by walking up from the member's object. Initialize reads the saved list
 * first, then either respawns it or, on the very first launch, turns the designer's initial pieces
 * into saved ones and spawns those. CurrentFurnitures is the list that gets saved, while
 * furnitures holds the live pieces; placing and removing a piece must update both.
 */
#include "game/core/LevelController.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/Prefab.h"
#include "engine/data/PrefStore.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/core/LevelManager.h"
#include "game/customers/Door.h"
#include "game/customers/DoorInteractableObject.h"
#include "game/furniture/Furniture.h"
#include "game/furniture/FurnitureHooks.h"
#include "game/progression/DayTimeManager.h"
#include "game/store/CashierSpot.h"
#include "game/store/CookingSpot.h"
#include "game/store/CustomerOrderMenuBanner.h"
#include "game/store/InteractionVisitSpot.h"
#include "game/store/MarketShelfSpot.h"
#include "game/store/ProductsShelf.h"
#include "game/store/ServiceSpot.h"

namespace game {
REGISTER_COMPONENT(LevelController)
using eng::data::Prefs;

namespace {
// Compares stored pointers through GetRaw, since the pieces in gone have already been through
// Discard by the time Initialize calls this.
template <class T>
void EraseAll(std::vector<eng::Ref<T>>& list, const std::vector<T*>& gone) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const eng::Ref<T>& r) {
                              return std::find(gone.begin(), gone.end(), r.GetRaw()) != gone.end();
                            }),
             list.end());
}

// The registry each kind of member enters.
auto& RegistryOf(LevelController& l, CookingSpot*) { return l.cookingSpots; }
auto& RegistryOf(LevelController& l, ServiceSpot*) { return l.serviceSpots; }
auto& RegistryOf(LevelController& l, CashierSpot*) { return l.cashierSpots; }
auto& RegistryOf(LevelController& l, MarketShelfSpot*) { return l.marketShelfSpot; }
auto& RegistryOf(LevelController& l, InteractionVisitSpot*) { return l.interactionVisitSpots; }
auto& RegistryOf(LevelController& l, ProductsShelf*) { return l.productsShelves; }
auto& RegistryOf(LevelController& l, CustomerOrderMenuBanner*) { return l.menuBanners; }

// An object counts as below itself, so a spot on the same object as its furniture is found too.
bool IsBelow(const eng::GameObject* go, const eng::GameObject* ancestor) {
  for (; go; go = go->parent())
    if (go == ancestor) return true;
  return false;
}

// A piece leaving the store: switched off now, so its spots and shelves leave their registries
// at once, and gone at the end of the frame.
void Discard(eng::GameObject* go) {
  go->SetActive(false);
  go->world().Destroy(go);
}
}  // namespace

// ---- registration ---------------------------------------------------------------------------
template <class T>
void LevelMember<T>::Join(T* self) {
  LevelController* level = self->gameObject()->template GetComponentInParent<LevelController>();
  // Joining the same level again changes nothing, and with no level above the object its present
  // membership stays as it is.
  if (!level || level == level_.Get()) return;
  // A member moved under another level leaves the old registry first, so it is never listed in
  // two.
  Leave(self);
  level_ = level;
  auto& list = RegistryOf(*level, self);
  // Empty references are dropped before the search, so the list does not fill up with members that
  // are gone.
  std::erase_if(list, [](const eng::Ref<T>& r) { return !r; });
  if (std::none_of(list.begin(), list.end(), [&](const eng::Ref<T>& r) { return r.Get() == self; }))
    list.emplace_back(self);
}

template <class T>
void LevelMember<T>::Leave(T* self) {
  // If the level itself is gone there is no registry to clean, and only the link is reset.
  // Otherwise the match goes by stored pointer, and empty references are swept out on the way.
  if (LevelController* level = level_.Get())
    std::erase_if(RegistryOf(*level, self), [&](const eng::Ref<T>& r) { return !r || r.GetRaw() == self; });
  level_.Reset();
}

template <class T>
LevelController* LevelMember<T>::Level() const {
  return level_.Get();
}

// The bodies of LevelMember are in this file, so each member type needs an instantiation here as
// well as a RegistryOf overload above. Without the instantiation, other files that use it fail to
// link.
template class LevelMember<CookingSpot>;
template class LevelMember<ServiceSpot>;
template class LevelMember<CashierSpot>;
template class LevelMember<MarketShelfSpot>;
template class LevelMember<InteractionVisitSpot>;
template class LevelMember<ProductsShelf>;
template class LevelMember<CustomerOrderMenuBanner>;

void LevelController::Fields(eng::FieldVisitor& v) {
  v("id", id)("furnitures", furnitures)("initialFurniture", initialFurniture)("openDoorInteractable",
                                                                              openDoorInteractable)(
      "leftDoor", leftDoor)("rightDoor", rightDoor)("storeEnterPoint", storeEnterPoint);
}

// The loops over spots walk copies of the registries, because a spot that is enabled or disabled
// during Initialize changes the registry and would invalidate the iteration. Both ways through the
// method end in GenerateLoadedFurnitures, so the first launch leaves the same kind of spawned
// pieces as later ones.
LevelController* LevelController::Initialize() {
  // The registries hold every enabled spot and shelf of the level already.
  for (auto& s : std::vector(interactionVisitSpots))
    if (s) s->Initialize();
  for (auto& s : std::vector(cashierSpots))
    if (s) s->Initialize();
  for (auto& s : std::vector(serviceSpots))
    if (s) s->Initialize();

  // The identifier is the index in the list, as in "Furniture0", so reordering the list gives the
  // pieces other identifiers. IsDesignerPieceId recognises exactly this form.
  for (size_t i = 0; i < furnitures.size(); ++i)
    if (furnitures[i]) furnitures[i]->Initialize("Furniture" + std::to_string(i));

  // Has to come before the first-launch branch: until it has run, SaveFurniture writes nothing and
  // the new pieces would not be saved.
  LoadFurniture();

  // On later launches the initial pieces are only switched off; the saved list supplies what
  // stands in the store.
  if (IsOpenedBefore()) {
    for (auto& p : initialFurniture)
      if (p) p->gameObject()->SetActive(false);
    GenerateLoadedFurnitures();
    return this;
  }

  // Very first launch: the designer's pieces become saved pieces of their own.
  SetIsOpenedBefore(true);
  std::vector<Furniture*> discarded;
  for (auto& ref : initialFurniture) {
    Furniture* piece = ref.Get();
    if (!piece) continue;
    // The identifier comes first so the piece never initialises its shelves under an empty one.
    piece->SetId(eng::Random::Guid());
    NewFurnitureAdded(piece);
    // The pose is stored under the new identifier, so GenerateLoadedFurnitures below can put the
    // spawned copy where the designer's piece stood.
    piece->SetSavedPosition(piece->transform()->position());
    piece->SetSavedRotationValue(eng::math::Yaw(piece->transform()->rotation()));
    FirstTimePlacedSaveFurniture(piece);
    discarded.push_back(piece);
    Discard(piece->gameObject());
  }
  // Only the discarded designer pieces leave the list; pieces placed in the level stay.
  EraseAll(furnitures, discarded);
  GenerateLoadedFurnitures();
  return this;
}

// One open door is enough, but outside day time the store counts as closed even with both open.
bool LevelController::IsRestaurantOpen() const {
  bool open = (leftDoor && leftDoor->isOpen) || (rightDoor && rightDoor->isOpen);
  return open && DayTimeManager::IsInDayTime();
}

// The result is grouped by piece, in the order of furnitures. Since it draws on the registry,
// spots that are switched off are left out.
std::vector<InteractionVisitSpot*> LevelController::getInteractionVisitSpotByType(FurnitureType type) const {
  std::vector<InteractionVisitSpot*> out;
  for (auto* f : GetFurnituresByType(type))
    for (auto& s : interactionVisitSpots)
      if (s && IsBelow(s->gameObject(), f->gameObject())) out.push_back(s.Get());
  return out;
}

std::vector<Furniture*> LevelController::GetFurnituresByType(FurnitureType type) const {
  std::vector<Furniture*> out;
  for (auto& f : furnitures)
    if (f && f->data && f->data->TypeOfFurniture == type) out.push_back(f.Get());
  return out;
}

std::vector<ProductsShelf*> LevelController::GetToiletShelfs() const {
  std::vector<ProductsShelf*> out;
  for (auto& s : productsShelves)
    if (s && s->IsToiletShelf) out.push_back(s.Get());
  return out;
}

// Bonuses are added to 1 and not multiplied together: two pieces with 0.1 and 0.25 give 1.35. Two
// copies of the same piece both count.
float LevelController::GetInComeMultipler() const {
  float m = 1;
  for (auto& f : furnitures)
    if (f && f->data && f->data->TypeOfFurniture == FurnitureType::AccesorieEnviroment) m += f->data->IncomeMultipler;
  return m;
}

bool LevelController::IsHaveTargetFurniture(const FurnitureData* d) const {
  for (auto& f : furnitures)
    if (f && f->data.Get() == d) return true;
  return false;
}

// Picks at random among the live pieces made from this record, so repeated calls can give
// different pieces; null when there are none.
Furniture* LevelController::GetTargetFurniture(const FurnitureData* d, bool) const {
  std::vector<Furniture*> c;
  for (auto& f : furnitures)
    if (f && f->data.Get() == d) c.push_back(f.Get());
  if (c.empty()) return nullptr;
  return c[size_t(eng::Random::Range(0, int(c.size())))];
}

void LevelController::ClearProductSheleves() {
  // Goes from the back, so erasing an entry does not shift the ones still to be checked. The pass
  // after it keeps the first of each duplicate and the order of the rest.
  for (int i = int(productsShelves.size()) - 1; i >= 0; --i)
    if (!productsShelves[size_t(i)]) productsShelves.erase(productsShelves.begin() + i);
  std::vector<eng::Ref<ProductsShelf>> unique;
  for (auto& s : productsShelves)
    if (std::none_of(unique.begin(), unique.end(), [&](auto& u) { return u == s; })) unique.push_back(s);
  productsShelves = std::move(unique);
}

// ---- furniture save -----------------------------------------------------------------------
bool LevelController::IsOpenedBefore() { return Prefs().GetInt("IsOpenedBeforexx", 0) == 1; }
// The key does not contain the level's id, so all levels share this flag, while the furniture list
// is saved per id. With another key, an existing save would go through the first launch again.
void LevelController::SetIsOpenedBefore(bool v) { Prefs().SetInt("IsOpenedBeforexx", v ? 1 : 0); }

// Rebuilds CurrentFurnitures from the saved document. Without a document, or without an array in
// it, the list stays empty; entries that are not objects are skipped, and a missing or non-text
// field is left empty.
void LevelController::LoadFurniture() {
  auto doc = eng::data::ReadJsonDocument(Prefs(), id + "_FurnitureSave");
  CurrentFurnitures.clear();
  if (!doc) {
    SaveFurniture();  // not loaded yet: writes nothing
  } else if (auto it = doc->find("FurnitureIDs"); it != doc->end() && it->is_array()) {
    for (auto& e : *it) {
      if (!e.is_object()) continue;
      FurnitureWithUniqueID f;
      if (auto a = e.find("ID"); a != e.end() && a->is_string()) f.ID = a->get<std::string>();
      if (auto b = e.find("Guid"); b != e.end() && b->is_string()) f.Guid = b->get<std::string>();
      CurrentFurnitures.push_back(std::move(f));
    }
  }
  isFurnitureLoaded = true;
}

void LevelController::SaveFurniture() {
  // Before the load, CurrentFurnitures does not yet reflect the save, and writing it would replace
  // the player's stored list.
  if (!isFurnitureLoaded) return;
  eng::Json list = eng::Json::array();
  for (auto& f : CurrentFurnitures) list.push_back({{"ID", f.ID}, {"Guid", f.Guid}});
  eng::data::WriteJsonDocument(Prefs(), id + "_FurnitureSave", eng::Json{{"FurnitureIDs", list}});
}

void LevelController::GenerateLoadedFurnitures() {
  auto* catalog = GlobalCatalogManager::Instance();
  for (auto entry : CurrentFurnitures) {
    FurnitureData* data = catalog ? catalog->FindFurniture(entry.ID) : nullptr;
    // A record the catalog does not know is skipped, but its entry stays in CurrentFurnitures.
    // Later saves therefore keep it, and the piece returns once the catalog has that ID again.
    if (!data) {
      eng::Log::Error("not found");
      continue;
    }
    eng::data::SpawnOptions o;
    // The level root has to be above the piece, because its spots and shelves look upwards for the
    // level whose registries they join.
    o.parent = gameObject();
    // Made where it was saved, so its obstacle cuts the mesh there from the start.
    eng::Vec3 at = transform()->position();
    eng::Quat turn = transform()->rotation();
    if (Furniture::SavedPoseOf(entry.Guid, {0, 1, 0}, &at, &turn)) {
      o.position = at;
      o.rotation = turn;
    }
    eng::GameObject* go = eng::data::Spawn(world(), data->Template, o);
    Furniture* piece = go ? go->GetComponent<Furniture>() : nullptr;
    if (!piece) {
      eng::Log::Error("Furniture template " + data->Template + " has no Furniture");
      if (go) world().Destroy(go);
      continue;
    }
    // A template may bring its own record; otherwise the catalog's is used. Without one, look-ups
    // by type or record would pass the piece over.
    if (!piece->data) piece->data = data;
    // The saved Guid is handed over before NewFurnitureAdded, which builds the shelf identifiers
    // from the piece's own.
    piece->SetLoaded(entry.Guid);
    NewFurnitureAdded(piece);
  }
}

// Makes a piece known to the running level without touching the save; FirstTimePlacedSaveFurniture
// does that part. Calling it again for the same piece does not list it twice.
void LevelController::NewFurnitureAdded(Furniture* piece) {
  if (!piece) return;
  if (!IsBelow(piece->gameObject(), gameObject()))
    eng::Log::Error("Furniture " + piece->gameObject()->Path() + " is not in the level " + id +
                    ": its spots and shelves are in no registry");
  piece->Initialize(piece->Id());
  if (std::none_of(furnitures.begin(), furnitures.end(), [&](auto& f) { return f.Get() == piece; }))
    furnitures.emplace_back(piece);
  // Its enabled spots and shelves have joined the registries on their own; here they get the
  // identifiers their saves go by.
  int i = 0;
  // The second shelf of piece "Furniture3" becomes "1ShelfFurniture3". The number is the order in
  // which shelves are found, so rearranging them inside a template changes which shelf gets which
  // saved contents.
  for (auto* shelf : piece->gameObject()->GetComponentsInChildren<ProductsShelf>())
    shelf->Initialize(std::to_string(i++) + "Shelf" + piece->Id());
  for (auto* spot : piece->gameObject()->GetComponentsInChildren<InteractionVisitSpot>()) spot->Initialize();
}

bool LevelController::IsDesignerPieceId(const std::string& pieceId) {
  constexpr std::string_view prefix = "Furniture";
  // The bare word "Furniture" has to be refused here, because all_of is true for an empty range.
  // "Furniture12" passes both checks, "Furniture1a" fails the second.
  if (pieceId.size() <= prefix.size() || pieceId.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(pieceId.begin() + long(prefix.size()), pieceId.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Puts a newly placed piece into the saved list and stores it at once. An identifier already in
// the list ends the call early, so a repeated call adds no second entry and does not call the pack
// hook again.
void LevelController::FirstTimePlacedSaveFurniture(Furniture* piece) {
  if (!piece) return;
  // A designer piece comes back with the level; saving it too would make it twice.
  if (IsDesignerPieceId(piece->Id())) return;
  for (auto& f : CurrentFurnitures)
    if (f.Guid == piece->Id()) return;
  // A piece out of a box carries the box's id: the box leaves the pack save.
  if (FurnitureHooks::Get().removeFurniturePackRecord) FurnitureHooks::Get().removeFurniturePackRecord(piece->Id());
  CurrentFurnitures.push_back({piece->data ? piece->data->ID : std::string(), piece->Id()});
  piece->Initialize(piece->Id());
  if (std::none_of(furnitures.begin(), furnitures.end(), [&](auto& f) { return f.Get() == piece; }))
    furnitures.emplace_back(piece);
  SaveFurniture();
}

// The reverse of placing. The list is saved before the object is discarded, so the piece does not
// come back at the next launch. A designer piece has no entry in CurrentFurnitures and only leaves
// the live list.
void LevelController::AFurnitureRemoved(Furniture* piece) {
  if (!piece) return;
  for (auto it = CurrentFurnitures.begin(); it != CurrentFurnitures.end(); ++it)
    if (it->Guid == piece->Id()) {
      CurrentFurnitures.erase(it);
      break;
    }
  furnitures.erase(std::remove_if(furnitures.begin(), furnitures.end(), [&](auto& f) { return f.GetRaw() == piece; }),
                   furnitures.end());
  SaveFurniture();
  Discard(piece->gameObject());
}

// GameManager sets levelManager only after LevelManager::Initialize has returned, so calls made
// during that time fall through to the search of the world. Null when there is no world or no
// level in it.
LevelController* LevelController::Current() {
  if (GameManager::HasInstance()) {
    auto* gm = GameManager::Instance();
    if (gm->levelManager && gm->levelManager->currentLevel) return gm->levelManager->currentLevel.Get();
  }
  eng::World* w = eng::World::Current();
  return w ? w->FindObjectOfType<LevelController>() : nullptr;
}

float LevelController::CurrentIncomeMultiplier() {
  LevelController* l = Current();
  return l ? l->GetInComeMultipler() : 1.f;
}

}  // namespace game
