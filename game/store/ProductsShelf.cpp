/*
 * Keeps products on a grid of cells and stores them between sessions. Each product held is an
 * entry with its slot and area, mirrored in _spaceMatrix as 1 for taken and 0 for free, and the
 * two have to change together. Adding goes from TryToAddAProduct through a search for a free area
 * to AddAProduct and Take; taking one product off ends in RemoveTargetProduct. Both save once
 * _isLoaded is set. Initialize, or the first IsProductAvaible, loads the saved list, which needs
 * an id.
 */
#include "game/store/ProductsShelf.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/Prefab.h"
#include "engine/data/PrefStore.h"
#include "engine/tween/Tween.h"
#include "game/core/DataManager.h"
#include "game/core/Extensions.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/store/ProductObject.h"
#include "game/store/ShelfHooks.h"

namespace game {
REGISTER_COMPONENT(ProductsShelf)
using eng::data::Prefs;

namespace {
// Destruction is not instant: a product marked for it can still be reached through its reference,
// so code here tests this rather than just null.
bool Gone(const ProductObject* p) {
  return !p || p->IsDestroying() || p->gameObject()->IsDestroying();
}
bool SameRecord(const ProductObject* a, const ProductData* b) {
  return a && a->Data() && b && a->Data()->ID == b->ID;
}
// Tutorial shelves come back full: this many copies of the first saved product.
constexpr int kTutorialRefillCount = 5;
}  // namespace

void ProductsShelf::Fields(eng::FieldVisitor& v) {
  InteractableObject::Fields(v);
  v("TutorialData", TutorialData)("firstProductPoint", firstProductPoint)("isForOnlyOneTypeProduct",
                                                                          isForOnlyOneTypeProduct)(
      "IsToiletShelf", IsToiletShelf)("RequiredProductType", RequiredProductType)("GhostToilet", GhostToilet)(
      "spaceMatrixSize", spaceMatrixSize)("offsetBetweenMatrixSpaces", offsetBetweenMatrixSpaces)("IsZSpace",
                                                                                                 IsZSpace);
}

void ProductsShelf::OnEnable() { member_.Join(this); }
void ProductsShelf::OnDisable() { member_.Leave(this); }

void ProductsShelf::OnDestroy() {
  // Its products go with it, also those it holds below another parent.
  for (auto& p : products_)
    if (ProductObject* product = p.product.Get(); !Gone(product)) world().Destroy(product->gameObject());
  products_.clear();
}

std::string ProductsShelf::SaveKey() const { return _id.empty() ? std::string() : _id + "_Save"; }

// The id is set before Load, which reads the save under it. With an empty id Load returns early
// and the shelf stays unloaded, so a later call can still load.
void ProductsShelf::Initialize(const std::string& id) {
  if (_isLoaded) {
    // Loaded already: what it holds now is saved under the new id (nothing is loaded twice).
    if (id == _id) return;
    _id = id;
    Save();
    return;
  }
  InitializeSpaceMatrix();
  _id = id;
  Load();
}

void ProductsShelf::InitializeSpaceMatrix() {
  // Negative sizes count as 0. Cells lie column by column: in a grid of 3 by 2 the cell (2, 1) has
  // index 2 * 2 + 1 = 5.
  matrixSize_ = {std::max(0, spaceMatrixSize.x), std::max(0, spaceMatrixSize.y)};
  _spaceMatrix.assign(size_t(matrixSize_.x) * size_t(matrixSize_.y), 0);
  // Products already here keep their places.
  for (auto& p : products_)
    if (!Gone(p.product.Get())) Mark(p.slot, p.area, 1);
}

// ---- what it holds ---------------------------------------------------------------------------
void ProductsShelf::Prune() {
  // Products destroyed elsewhere leave their entry and cells behind; both are cleared here.
  // TryToAddAProduct and the picking methods call this first.
  for (auto it = products_.begin(); it != products_.end();) {
    if (Gone(it->product.Get())) {
      Mark(it->slot, it->area, 0);
      it = products_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<ProductObject*> ProductsShelf::Products() const {
  std::vector<ProductObject*> out;
  for (auto& p : products_)
    if (ProductObject* product = p.product.Get(); !Gone(product)) out.push_back(product);
  return out;
}

int ProductsShelf::GetProductsCount() const {
  int n = 0;
  for (auto& p : products_)
    if (!Gone(p.product.Get())) ++n;
  return n;
}

bool ProductsShelf::IsHaveTargetProduct(const ProductData* record) const {
  for (auto& p : products_)
    if (!Gone(p.product.Get()) && SameRecord(p.product.Get(), record)) return true;
  return false;
}

bool ProductsShelf::IsFull() const { return GetProductsCount() >= spaceMatrixSize.y; }

bool ProductsShelf::IsProductAvaible() {
  if (!_isLoaded) Load();
  return GetProductsCount() > 0;
}

int ProductsShelf::Capacity() const { return std::max(0, spaceMatrixSize.x) * std::max(0, spaceMatrixSize.y); }

int ProductsShelf::SlotAt(eng::Vec2i c) const {
  // Outside the grid reads as taken, so an area that runs over the edge is refused without a check
  // of its own.
  if (c.x < 0 || c.y < 0 || c.x >= matrixSize_.x || c.y >= matrixSize_.y) return 1;
  return _spaceMatrix[size_t(c.x) * size_t(matrixSize_.y) + size_t(c.y)];
}

void ProductsShelf::Mark(eng::Vec2i start, eng::Vec2i area, int value) {
  for (int i = 0; i < area.x; ++i)
    for (int j = 0; j < area.y; ++j) {
      eng::Vec2i c{start.x + i, start.y + j};
      if (c.x < 0 || c.y < 0 || c.x >= matrixSize_.x || c.y >= matrixSize_.y) continue;
      _spaceMatrix[size_t(c.x) * size_t(matrixSize_.y) + size_t(c.y)] = value;
    }
}

// ---- adding ----------------------------------------------------------------------------------
bool ProductsShelf::IsAreaAvailable(eng::Vec2i start, eng::Vec2i area) const {
  // An empty area would pass the loops below without a test and count as free.
  if (area.x <= 0 || area.y <= 0) return false;
  for (int i = 0; i < area.x; ++i)
    for (int j = 0; j < area.y; ++j)
      if (SlotAt({start.x + i, start.y + j}) != 0) return false;
  return true;
}

// Example: in a 3 by 2 grid with (0, 0) taken, a 2 by 1 product tries (0, 0), then fits at (1, 0);
// the next one finds row 0 full and goes to (0, 1). If nothing is found, slot is left empty. A
// product wider than the grid never enters the inner loop.
bool ProductsShelf::IsHaveAvailablePosition(const ProductObject* product, std::optional<eng::Vec2i>* slot) const {
  if (slot) slot->reset();
  if (!product) return false;
  const eng::Vec2i area = product->MatrixAreaOnShelf();
  if (area.x <= 0 || area.y <= 0) return false;
  if (matrixSize_.y - area.y < 0) return false;
  // Rows outermost: the first row fills from column 0 before the next row starts.
  for (int y = 0; y <= matrixSize_.y - area.y; ++y)
    for (int x = 0; x <= matrixSize_.x - area.x; ++x)
      if (IsAreaAvailable({x, y}, area)) {
        if (slot) *slot = eng::Vec2i{x, y};
        return true;
      }
  return false;
}

// The same conditions as TryToAddAProduct, asked without changing anything. It doesn't prune, so
// the cells of a destroyed product still count as taken here until a pruning call frees them.
bool ProductsShelf::CanTake(const ProductObject* product) const {
  if (Gone(product) || product->Shelf() == this) return false;
  if (isForOnlyOneTypeProduct && GetProductsCount() > 0 && !IsHaveTargetProduct(product->Data())) return false;
  std::optional<eng::Vec2i> slot;
  return IsHaveAvailablePosition(product, &slot) && slot;
}

bool ProductsShelf::TryToAddAProduct(ProductObject* product) {
  if (Gone(product) || product->Shelf() == this) return false;
  Prune();
  if (isForOnlyOneTypeProduct && GetProductsCount() > 0 && !IsHaveTargetProduct(product->Data())) return false;
  std::optional<eng::Vec2i> slot;
  if (!IsHaveAvailablePosition(product, &slot) || !slot) return false;
  AddAProduct(product, *slot);
  return true;
}

void ProductsShelf::Take(ProductObject* product, eng::Vec2i slot) {
  // Off the shelf it stood on first: a product is on one shelf at a time.
  if (ProductsShelf* from = product->Shelf(); from && from != this) from->RemoveTargetProduct(product, false);
  // The area is kept with the entry, so removal frees the same cells that are marked here.
  products_.push_back({eng::Ref<ProductObject>(product), slot, product->MatrixAreaOnShelf()});
  Mark(slot, product->MatrixAreaOnShelf(), 1);
  product->SetMatrixCoordinate(slot);
  product->shelf_ = eng::Ref<ProductsShelf>(this);
}

// Uses the parent of firstProductPoint, because SlotLocalPosition counts from that point's local
// position and the product has to share its frame.
eng::Transform* ProductsShelf::ProductsParent() const {
  eng::Transform* point = firstProductPoint.Get();
  if (!point) return transform();
  return point->parent() ? point->parent() : transform();
}

// Finds the middle of the cells covered: slot (1, 0), area 2 by 1 and a spacing of 0.2 give (0.5 +
// 1) * 0.2 = 0.3 from the point, halfway between the columns at 0.2 and 0.4.
eng::Vec3 ProductsShelf::SlotLocalPosition(eng::Vec2i slot, eng::Vec2i area) const {
  eng::Transform* point = firstProductPoint.Get();
  const eng::Vec3 p = point ? point->localPosition() : eng::Vec3(0);
  const float x = p.x + ((float(area.x) - 1) * 0.5f + float(slot.x)) * offsetBetweenMatrixSpaces.x;
  const float z = p.z + ((float(area.y) - 1) * 0.5f + float(slot.y)) * offsetBetweenMatrixSpaces.y;
  if (IsZSpace) return {x, z + p.y, p.z};
  return {x, p.y, z};
}

// Checks neither room nor kind: the caller has to pass a free slot, and a product that isn't on
// this shelf yet, since Take would enter it twice.
void ProductsShelf::AddAProduct(ProductObject* product, eng::Vec2i slot) {
  if (Gone(product)) return;
  Take(product, slot);
  eng::Transform* t = product->transform();
  // A tween still running on the product would pull against the jump below. Keeping the world pose
  // in SetParent lets that jump start from where the product is.
  eng::tween::Tweens::Kill(t);
  t->SetParent(ProductsParent(), true);
  const eng::Vec3 target = SlotLocalPosition(slot, product->MatrixAreaOnShelf());
  const eng::Quat rotation = firstProductPoint ? firstProductPoint->localRotation() : eng::Quat(1, 0, 0, 0);
  eng::tween::LocalJump(t, target, 1.f, 1, 0.25f);
  eng::tween::LocalRotate(t, rotation, 0.25f);
  if (IsToiletShelf) eng::tween::Scale(t, eng::Vec3(1), 0.25f);
  product->OnProductSet();
  if (_isLoaded) {
    Save();
    Changed();
  }
}

// ---- taking off ------------------------------------------------------------------------------
ProductObject* ProductsShelf::GetFirstProduct(bool remove) {
  Prune();
  if (products_.empty()) return nullptr;
  ProductObject* p = products_.front().product.Get();
  if (remove) RemoveTargetProduct(p, false);
  return p;
}

ProductObject* ProductsShelf::GetRandomProduct(bool remove) {
  Prune();
  if (products_.empty()) return nullptr;
  ProductObject* p = RandomItem(Products());
  if (remove) RemoveTargetProduct(p, false);
  return p;
}

void ProductsShelf::RemoveAProduct(ProductTypes type, bool destroy) {
  Prune();
  for (auto it = products_.rbegin(); it != products_.rend(); ++it)
    if (it->product->Type() == type) {
      // The loop walks from the newest entry back and returns at once, since the removal erases
      // from products_ and leaves the iterator invalid.
      RemoveTargetProduct(it->product.Get(), destroy);
      return;
    }
}

void ProductsShelf::DestroyLastProduct() {
  Prune();
  if (!products_.empty()) RemoveTargetProduct(products_.back().product.Get(), true);
}

void ProductsShelf::JustRemoveProduct() {
  Prune();
  if (!products_.empty()) RemoveTargetProduct(products_.back().product.Get(), false);
}

void ProductsShelf::RemoveTargetProduct(ProductObject* product, bool destroy) {
  // Null or a product not held here is no match, and then nothing is saved or raised.
  auto it = std::find_if(products_.begin(), products_.end(),
                         [&](const Placed& p) { return product && p.product.GetRaw() == product; });
  if (it == products_.end()) return;
  Mark(it->slot, it->area, 0);
  products_.erase(it);
  if (!Gone(product)) {
    if (product->shelf_.Get() == this) product->shelf_.Reset();
    if (destroy) world().Destroy(product->gameObject());
  }
  // Before loading, a save would replace the stored list with what happens to be here.
  if (_isLoaded) Save();
  Changed();
}

void ProductsShelf::RemoveAllProducts(bool destroy) {
  for (auto& p : products_)
    if (ProductObject* product = p.product.Get(); !Gone(product)) {
      if (product->shelf_.Get() == this) product->shelf_.Reset();
      if (destroy) world().Destroy(product->gameObject());
    }
  products_.clear();
  std::fill(_spaceMatrix.begin(), _spaceMatrix.end(), 0);
  Changed();
}

// Turns the ghost on for an empty shelf but doesn't turn it off for a filled one; that takes
// CloseGhost.
void ProductsShelf::CheckGhost() {
  if (eng::GameObject* g = GhostToilet.Get(); g && GetProductsCount() == 0) g->SetActive(true);
}

void ProductsShelf::CloseGhost() {
  if (eng::GameObject* g = GhostToilet.Get()) g->SetActive(false);
}

void ProductsShelf::Changed() { OnShelfStatusChanged(); }

// ---- save --------------------------------------------------------------------------------------
void ProductsShelf::Save() {
  // Nothing without an id: shelves without one would all share a single key.
  if (_id.empty()) return;
  // Two lists in step: the product at index i stands in slot i, so a destroyed product is left out
  // of both.
  eng::Json ids = eng::Json::array(), slots = eng::Json::array();
  for (auto& p : products_) {
    ProductObject* product = p.product.Get();
    if (Gone(product)) continue;
    ids.push_back(product->ID());
    slots.push_back({p.slot.x, p.slot.y});
  }
  eng::data::WriteJsonDocument(Prefs(), SaveKey(), eng::Json{{"ProductIDs", ids}, {"Slots", slots}});
}

ProductsShelf::Saved ProductsShelf::ReadSave() const {
  Saved s;
  auto doc = eng::data::ReadJsonDocument(Prefs(), SaveKey());
  if (!doc || !doc->is_object()) return s;
  // An id that isn't a string becomes an empty one instead of being skipped, to keep the indexes
  // matching the slots.
  if (auto it = doc->find("ProductIDs"); it != doc->end() && it->is_array())
    for (auto& e : *it) s.ids.push_back(e.is_string() ? e.get<std::string>() : std::string());
  // Slots count just when there is one for each id. A single bad entry drops them all, and the
  // products then go to the first free places.
  if (auto it = doc->find("Slots"); it != doc->end() && it->is_array() && it->size() == s.ids.size()) {
    for (auto& e : *it) {
      if (!e.is_array() || e.size() != 2 || !e[0].is_number_integer() || !e[1].is_number_integer()) {
        s.slots.clear();
        break;
      }
      s.slots.push_back({e[0].get<int>(), e[1].get<int>()});
    }
  }
  return s;
}

void ProductsShelf::Load() {
  // A shelf without an id has nothing of its own in the store; one loaded already has its
  // products in the world.
  if (_id.empty() || _isLoaded) return;
  if (matrixSize_ != eng::Vec2i(std::max(0, spaceMatrixSize.x), std::max(0, spaceMatrixSize.y)) ||
      _spaceMatrix.size() != size_t(matrixSize_.x) * size_t(matrixSize_.y))
    InitializeSpaceMatrix();
  Saved saved = ReadSave();
  if (!saved.ids.empty() && TutorialData && !DataManager::IsTutorialCompleted() && ShelfHooks::Get().isTutorialStepCompleted &&
      ShelfHooks::Get().isTutorialStepCompleted(TutorialData.Get())) {
    saved.ids.assign(kTutorialRefillCount, saved.ids.front());
    saved.slots.clear();
  }
  auto* catalog = GlobalCatalogManager::Instance();
  for (size_t i = 0; i < saved.ids.size(); ++i) {
    ProductData* record = nullptr;
    if (catalog) {
      auto& list = IsToiletShelf ? catalog->ToiletProducts : catalog->ProductDatas;
      for (ProductData* d : list)
        if (d && d->ID == saved.ids[i]) {
          record = d;
          break;
        }
    }
    if (!record) continue;  // no longer in the catalog
    eng::GameObject* go = eng::data::Spawn(world(), record->Template, transform()->position(), eng::Quat(1, 0, 0, 0));
    ProductObject* product = go ? go->GetComponent<ProductObject>() : nullptr;
    if (!product) {
      eng::Log::Error("Product template " + record->Template + " of " + record->ID + " has no ProductObject");
      if (go) world().Destroy(go);
      continue;
    }
    if (!product->data) product->data = eng::RecordRef<ProductData>{record};
    // Back in the slot it was saved in when that is still free; otherwise the first free one.
    bool placed = false;
    // AddAProduct does not check the one-kind rule, so it is checked here before the saved slot is
    // used.
    const bool oneRecordRefuses = isForOnlyOneTypeProduct && GetProductsCount() > 0 && !IsHaveTargetProduct(record);
    // If the grid shrank from 3 columns to 2, slot (2, 0) reads as taken and the product goes
    // through the search below.
    if (i < saved.slots.size() && !oneRecordRefuses && IsAreaAvailable(saved.slots[i], product->MatrixAreaOnShelf())) {
      AddAProduct(product, saved.slots[i]);
      placed = true;
    } else {
      placed = TryToAddAProduct(product);
    }
    // One that no longer fits (the grid changed) is not left lying about.
    if (!placed) world().Destroy(go);
  }
  // Set after the loop, so the adds above neither save nor notify; one Changed then covers them.
  _isLoaded = true;
  Changed();
}

}  // namespace game
