#pragma once
// The pack save: every product pack in the shop by its GUID, the product it holds, how many are
// still inside, whether it is open and where it lies, as one document under
// "ProductPacksSaveUtility": {"SavedPacks": [{"Guid", "ProductId", "AmountOfProduct", "IsOpened",
// "Position": [x, y, z]}]}. Every change rewrites the document at once (in the frame's one
// commit, together with whatever else moved the goods); where the packs lie is brought up to date
// every couple of seconds and when the game quits.
//
// The document is read when the manager is made, before anything else of the level can add to
// it; at start the packs that reading found come back one by one (0.4 s after start, then one
// every 0.6 s) where they lay (older records without a place: around the storage point). A pack
// delivered meanwhile is in the list already and is not made twice; a record whose product the
// catalog no longer has stays in the document and makes nothing.
//
// One per session (Instance()); a later one destroys its own object.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/core/Single.h"

namespace game {

class ProductsPack;

struct PackSaveData {
  std::string Guid;
  std::string ProductId;
  int AmountOfProduct = 0;
  bool IsOpened = false;
  std::optional<eng::Vec3> Position;
};

class PackSaveManager : public eng::Component {
  TYPE_INFO(PackSaveManager, eng::Component)
 public:
  static constexpr float kFirstRestore = 0.4f;
  static constexpr float kRestoreInterval = 0.6f;
  static constexpr float kPlaceCheckInterval = 2.f;

  eng::Ref<eng::Transform> StoredPacksPoint;
  eng::Ref<eng::Transform> TutorialStoredPacksPoint;
  bool IsLoadedBefore = false;
  std::vector<PackSaveData> CurrentPacks;
  std::vector<eng::Ref<ProductsPack>> CurrentProductPacks;
  std::string JsonId = "ProductPacksSaveUtility";

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  static PackSaveManager* Instance() { return SingleInstance<PackSaveManager>(); }

  void AddPackToCurrentPacks(const std::string& productPackId, ProductsPack* pack, int amountOfProduct);
  void AddProductPackCurrentPacks(ProductsPack* pack);
  void UpdateCurrentPack(ProductsPack* pack, int amountOfProduct);
  void RemovePackWithId(const std::string& guid);
  // The pack's open or closed state in its record.
  void PackOpenedOrClosed(ProductsPack* pack);
  void SavePacks();
  void LoadPacks();
  // Writes an empty list; the records in memory and the packs in the world stay.
  void ClearPacks();
  // Brings the saved packs back again.
  void GeneratePacks();
  // The live packs with products that nobody holds, newest first (gone and empty ones leave the
  // list).
  std::vector<ProductsPack*> GetProductPacksList();
  // The record of a pack's GUID, or null.
  const PackSaveData* Find(const std::string& guid) const;
  // The saved packs still to be made by the restore.
  int PendingRestores() const { return int(restore_.size()); }

 private:
  eng::Routine Restore();
  bool RestoreOne(const PackSaveData& record);
  // Records where the live packs lie now; true when any moved.
  bool RefreshPlaces();
  PackSaveData* FindMutable(const std::string& guid);
  std::vector<PackSaveData> restore_;
  float placeCheck_ = 0;
};

// The "packs" section of the state dump: [{"id", "product", "count", "open", "position": [x, y, z]}]
// for every pack in the pack save, where it lies now (or where it was saved, if it is not made yet).
void DumpPacks(eng::Json& dump);

}  // namespace game
