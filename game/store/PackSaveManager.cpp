/*
 * Two lists run side by side: records keyed by GUID, which are what gets written, and references
 * to live packs, which supply positions. Awake reads the document and copies its records into a
 * queue; Start launches a coroutine that drains the queue, looking each entry up among the records
 * before it spawns a pack. Packs report a change through the add, update, open and remove calls,
 * which edit a record and then write the whole list. Movement is not reported: a timer and the
 * quit handler copy it from the live packs.
 */
#include "game/store/PackSaveManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/Prefab.h"
#include "engine/data/PrefStore.h"
#include "game/core/DataManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/interaction/HoldableObject.h"
#include "game/store/ProductsPack.h"
#include "game/store/ShelfHooks.h"

namespace game {
REGISTER_COMPONENT(PackSaveManager)

using eng::data::Prefs;

namespace {
// Moves under this are not worth a save.
constexpr float kMoved = 0.05f;

eng::Json ToJson(const PackSaveData& d) {
  eng::Json j = {{"Guid", d.Guid}, {"ProductId", d.ProductId}, {"AmountOfProduct", d.AmountOfProduct},
                 {"IsOpened", d.IsOpened}};
  if (d.Position) j["Position"] = {d.Position->x, d.Position->y, d.Position->z};
  return j;
}

// Only the GUID and the product are required. A missing or mistyped optional field keeps its
// default, so an amount stored as 3.0 is not an integer and reads as 0.
std::optional<PackSaveData> FromJson(const eng::Json& j) {
  if (!j.is_object() || !j.contains("Guid") || !j["Guid"].is_string() || !j.contains("ProductId") ||
      !j["ProductId"].is_string())
    return std::nullopt;
  PackSaveData d;
  d.Guid = j["Guid"].get<std::string>();
  d.ProductId = j["ProductId"].get<std::string>();
  // A pack has an empty Id until it is given one, so an empty GUID here could match such a pack.
  if (d.Guid.empty()) return std::nullopt;
  if (auto a = j.find("AmountOfProduct"); a != j.end() && a->is_number_integer()) d.AmountOfProduct = a->get<int>();
  if (auto o = j.find("IsOpened"); o != j.end() && o->is_boolean()) d.IsOpened = o->get<bool>();
  if (auto p = j.find("Position"); p != j.end() && p->is_array() && p->size() == 3 && (*p)[0].is_number() &&
                                   (*p)[1].is_number() && (*p)[2].is_number()) {
    eng::Vec3 v((*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>());
    // One coordinate that is not finite drops the whole position; the pack then comes back around
    // a storage point.
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) d.Position = v;
  }
  return d;
}
}  // namespace

void PackSaveManager::Fields(eng::FieldVisitor& v) {
  v("StoredPacksPoint", StoredPacksPoint)("TutorialStoredPacksPoint", TutorialStoredPacksPoint)("JsonId", JsonId);
}

void PackSaveManager::Awake() {
  if (!ClaimSingle(this)) {
    eng::Log::Warning("A second PackSaveManager destroys its own object");
    world().Destroy(gameObject());
    return;
  }
  // Read now, before a delivery (or anything else) can add a record: the restore makes exactly
  // the packs this reading found.
  LoadPacks();
  restore_ = CurrentPacks;
  // A toilet fitted into its place leaves the save (its own product tells when).
  ShelfHooks::Get().removePackRecord = [](eng::GameObject& packObject) {
    // The manager is looked up at each call, not captured, so the hook holds no pointer to one
    // that may be gone.
    if (auto* pack = packObject.GetComponent<ProductsPack>())
      if (PackSaveManager* save = PackSaveManager::Instance()) save->RemovePackWithId(pack->Id);
  };
}

void PackSaveManager::OnDestroy() { ReleaseSingle(this); }

void PackSaveManager::Start() {
  // A duplicate that still gets here must not start a restore of its own.
  if (Instance() != this) return;
  eng::StartRoutine(this, Restore());
}

void PackSaveManager::LoadPacks() {
  // True for the first read only. A later call replaces the records in memory with the stored ones
  // instead of merging the two.
  const bool lazy = !IsLoadedBefore;
  // Set before reading, so a missing or unusable document is not read again by every save.
  IsLoadedBefore = true;
  auto doc = eng::data::ReadJsonDocument(Prefs(), JsonId);
  if (!doc) return;
  const eng::Json* list = doc->is_object() && doc->contains("SavedPacks") ? &(*doc)["SavedPacks"] : nullptr;
  if (!list || !list->is_array()) {
    eng::Log::Warning("The pack save holds no list of packs; none are read");
    return;
  }
  std::vector<PackSaveData> read;
  for (auto& j : *list) {
    auto d = FromJson(j);
    if (!d) {
      eng::Log::Warning("A saved pack without its id or product is skipped: " + j.dump());
      continue;
    }
    read.push_back(std::move(*d));
  }
  // Read late (a record was added first): what is in memory is newer and stays; the rest joins.
  if (lazy && !CurrentPacks.empty()) {
    // Each appended record is seen by the next lookup, so a GUID that repeats in the document
    // joins once, with its first record.
    for (auto& d : read)
      if (!FindMutable(d.Guid)) CurrentPacks.push_back(d);
    return;
  }
  CurrentPacks = std::move(read);
}

void PackSaveManager::SavePacks() {
  // The write replaces the whole document. Without this read, a save made first would wipe the
  // stored packs that are not in memory yet.
  if (!IsLoadedBefore) LoadPacks();
  eng::Json list = eng::Json::array();
  for (auto& d : CurrentPacks) list.push_back(ToJson(d));
  eng::data::WriteJsonDocument(Prefs(), JsonId, {{"SavedPacks", std::move(list)}});
}

void PackSaveManager::ClearPacks() {
  // The next SavePacks writes the records in memory back over this empty list.
  eng::data::WriteJsonDocument(Prefs(), JsonId, {{"SavedPacks", eng::Json::array()}});
}

// The pointer goes into CurrentPacks and holds only until a record is added or erased.
PackSaveData* PackSaveManager::FindMutable(const std::string& guid) {
  for (auto& d : CurrentPacks)
    if (d.Guid == guid) return &d;
  return nullptr;
}

const PackSaveData* PackSaveManager::Find(const std::string& guid) const {
  for (auto& d : CurrentPacks)
    if (d.Guid == guid) return &d;
  return nullptr;
}

void PackSaveManager::AddProductPackCurrentPacks(ProductsPack* pack) {
  if (!pack) return;
  for (auto& p : CurrentProductPacks)
    if (p.Get() == pack) return;
  CurrentProductPacks.push_back(eng::Ref<ProductsPack>(pack));
}

void PackSaveManager::AddPackToCurrentPacks(const std::string& productPackId, ProductsPack* pack, int amountOfProduct) {
  if (!pack) return;
  // Reading first lets the lookup below find a stored record with the same GUID, which is then
  // overwritten rather than doubled.
  if (!IsLoadedBefore) LoadPacks();
  AddProductPackCurrentPacks(pack);
  PackSaveData d;
  d.Guid = pack->Id;
  d.ProductId = productPackId;
  d.AmountOfProduct = amountOfProduct;
  d.IsOpened = pack->IsOpened();
  d.Position = pack->transform()->position();
  if (PackSaveData* old = FindMutable(d.Guid)) *old = d;
  else CurrentPacks.push_back(d);
  SavePacks();
}

void PackSaveManager::UpdateCurrentPack(ProductsPack* pack, int amountOfProduct) {
  if (!pack) return;
  PackSaveData* d = FindMutable(pack->Id);
  // A pack without a record stays without one; only AddPackToCurrentPacks creates records.
  if (!d) return;
  // An emptied pack loses its record. The erase leaves d dangling, so the method must return here.
  if (amountOfProduct <= 0) {
    RemovePackWithId(pack->Id);
    return;
  }
  d->AmountOfProduct = amountOfProduct;
  d->Position = pack->transform()->position();
  SavePacks();
}

void PackSaveManager::PackOpenedOrClosed(ProductsPack* pack) {
  if (!pack) return;
  PackSaveData* d = FindMutable(pack->Id);
  // An unchanged state costs no write.
  if (!d || d->IsOpened == pack->IsOpened()) return;
  d->IsOpened = pack->IsOpened();
  SavePacks();
}

void PackSaveManager::RemovePackWithId(const std::string& guid) {
  auto it = std::find_if(CurrentPacks.begin(), CurrentPacks.end(), [&](const PackSaveData& d) { return d.Guid == guid; });
  if (it == CurrentPacks.end()) return;
  // Only the record goes. The live reference stays in CurrentProductPacks, where RefreshPlaces
  // passes over it for want of a record.
  CurrentPacks.erase(it);
  SavePacks();
}

std::vector<ProductsPack*> PackSaveManager::GetProductPacksList() {
  std::vector<ProductsPack*> out;
  // Walking from the end gives the newest first, and erasing at i shifts only entries already
  // visited.
  for (int i = int(CurrentProductPacks.size()) - 1; i >= 0; --i) {
    ProductsPack* p = CurrentProductPacks[size_t(i)].Get();
    if (!p || p->ProductCount() <= 0) {
      CurrentProductPacks.erase(CurrentProductPacks.begin() + i);
      continue;
    }
    auto* h = p->GetComponent<HoldableObject>();
    // A held pack is left out of the result but keeps its place in the list, so it is offered
    // again once put down.
    if (h && h->IsHeld()) continue;
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

void PackSaveManager::GeneratePacks() {
  restore_ = CurrentPacks;
  eng::StartRoutine(this, Restore());
}

// A failure leaves the record in CurrentPacks, so later saves keep it and the next session tries
// it again.
bool PackSaveManager::RestoreOne(const PackSaveData& record) {
  GlobalCatalogManager* catalog = GlobalCatalogManager::Instance();
  ProductData* data = catalog ? catalog->FindProduct(record.ProductId) : nullptr;
  if (!data) {
    eng::Log::Warning("A saved pack holds " + record.ProductId + ", which the catalog does not have; it stays saved");
    return false;
  }
  if (data->PackTemplate.empty()) return false;
  eng::Vec3 at;
  if (record.Position) {
    // The lift of 0.05 is not saved by itself: a pack that settles back to its saved place is at
    // distance 0, under kMoved.
    at = *record.Position + eng::Vec3(0, 0.05f, 0);
  } else {
    eng::Transform* point = DataManager::IsTutorialCompleted() ? StoredPacksPoint.Get() : TutorialStoredPacksPoint.Get();
    // The tutorial point falls back to the regular one, and that to the manager's own transform,
    // so point is not null below.
    if (!point) point = StoredPacksPoint ? StoredPacksPoint.Get() : transform();
    // The spread of 1.5 either way on X and Z keeps packs without a place from all starting at one
    // spot.
    at = point->position() + eng::Vec3(eng::Random::Range(-1.5f, 1.5f), 0, eng::Random::Range(-1.5f, 1.5f));
  }
  // Rotation is not part of the record, so the pack comes back with the identity rotation.
  eng::GameObject* go = eng::data::Spawn(world(), data->PackTemplate, at, eng::Quat(1, 0, 0, 0));
  auto* pack = go ? go->GetComponent<ProductsPack>() : nullptr;
  if (!pack) {
    eng::Log::Error("The pack template " + data->PackTemplate + " has no ProductsPack; a saved pack of " + data->ID +
                    " cannot come back");
    if (go) world().Destroy(go);
    return false;
  }
  pack->SetProductId(record.ProductId);
  // This sets the GUID and trims the products without reporting to the save, and SetOpen is
  // likewise silent, so bringing a pack back rewrites nothing.
  pack->InitilaizeSavedId(record.Guid, record.AmountOfProduct);
  if (record.IsOpened) pack->SetOpen();
  // From here on RefreshPlaces follows the pack's position.
  AddProductPackCurrentPacks(pack);
  return true;
}

eng::Routine PackSaveManager::Restore() {
  co_await eng::WaitSeconds(kFirstRestore);
  while (!restore_.empty()) {
    // Copied out because the erase below destroys the queue's entry before RestoreOne uses it.
    PackSaveData record = restore_.front();
    restore_.erase(restore_.begin());
    // A record dropped meanwhile (its pack was emptied or thrown away) brings nothing back.
    if (Find(record.Guid)) RestoreOne(record);
    // No wait follows the last record. Three records are handled at about 0.4, 1.0 and 1.6 s, and
    // a dropped one still uses up its turn.
    if (!restore_.empty()) co_await eng::WaitSeconds(kRestoreInterval);
  }
}

bool PackSaveManager::RefreshPlaces() {
  bool moved = false;
  for (auto& ref : CurrentProductPacks) {
    ProductsPack* p = ref.Get();
    if (!p) continue;
    PackSaveData* d = FindMutable(p->Id);
    if (!d) continue;
    auto* h = p->GetComponent<HoldableObject>();
    if (h && h->IsHeld()) continue;  // saved where it is put down
    const eng::Vec3 now = p->transform()->position();
    // The distance is taken from the recorded place, not from the last check, so slow drift adds
    // up: two moves of 0.03 the same way make 0.06 and are recorded. A record without a place
    // takes the current one at once.
    if (d->Position && glm::length(now - *d->Position) < kMoved) continue;
    d->Position = now;
    moved = true;
  }
  return moved;
}

void PackSaveManager::LateUpdate() {
  placeCheck_ += eng::Time::deltaTime();
  if (placeCheck_ < kPlaceCheckInterval) return;
  // Reset to zero rather than reduced by the interval, so a 5 s frame brings one check, not
  // several in a row.
  placeCheck_ = 0;
  if (RefreshPlaces()) SavePacks();
}

void PackSaveManager::OnApplicationQuit() {
  // Catches what moved since the last timed check.
  if (RefreshPlaces()) SavePacks();
}

// ---- the dump ----------------------------------------------------------------------------------

void DumpPacks(eng::Json& dump) {
  eng::Json list = eng::Json::array();
  if (PackSaveManager* m = PackSaveManager::Instance()) {
    for (auto& d : m->CurrentPacks) {
      ProductsPack* live = nullptr;
      for (auto& ref : m->CurrentProductPacks)
        if (ref && ref->Id == d.Guid) live = ref.Get();
      // A record with neither a live pack nor a saved place is reported at the origin.
      eng::Vec3 at = live ? live->transform()->position() : d.Position.value_or(eng::Vec3(0));
      // Rounds to three decimals, so 1.23456 becomes 1.235.
      auto r = [](float v) { return std::round(v * 1000.f) / 1000.f; };
      list.push_back({{"id", d.Guid},
                      {"product", d.ProductId},
                      {"count", d.AmountOfProduct},
                      {"open", live ? live->IsOpened() : d.IsOpened},
                      {"position", {r(at.x), r(at.y), r(at.z)}}});
    }
  }
  // Without a manager the section is still written, as an empty array.
  dump["packs"] = std::move(list);
}

}  // namespace game
