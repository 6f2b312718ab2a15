#pragma once
// A piece of furniture in the store: a shelf unit, a cabin, a sink, the bin, an accessory. Its
// shelves and spots are its descendants. Its place is saved under its own identifier
// (id + "_SavedPosition", id + "_SavedRotationValue"); the level keeps the list of the pieces
// the player owns (LevelController).
//
// A solid piece carries a NavMeshObstacle (on its root, sized to its footprint): the floor's
// navigation mesh is cut round it where it stands, so people walk round it wherever it is put.
// Its colliders and obstacles are listed at Awake when the template names none; placement
// switches them off while the piece moves.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/data/Record.h"
#include "game/core/CatalogRecords.h"

namespace eng::physics {
class Collider;
}
namespace eng::nav {
class NavMeshObstacle;
}

namespace game {

class ProductsShelf;

class Furniture : public eng::Component {
  TYPE_INFO(Furniture, eng::Component)
 public:
  eng::RecordRef<FurnitureData> data;
  eng::Vec3 defaultScale{1, 1, 1};
  eng::Vec3 placementOffset{0, 0, 0};
  eng::Vec3 rotationAxis{0, 1, 0};
  float currentRotationValue = 0;
  // Its solid colliders and its navigation obstacles (every one below it when none are named).
  std::vector<eng::Ref<eng::physics::Collider>> colliders;
  std::vector<eng::Ref<eng::nav::NavMeshObstacle>> navigationObstacles;
  // Raised when it is put down and when a saved piece is made again.
  eng::Event<> OnFurniturePlaced;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;

  const std::string& Id() const { return _id; }
  void SetId(std::string id) { _id = std::move(id); }
  FurnitureData* Data() const { return data.Get(); }
  // Made again from the save.
  bool IsLoadedFurniture() const { return isLoaded_; }

  // Takes the identifier and moves to the saved place and turn (a piece never saved stays
  // where it is).
  virtual void Initialize(const std::string& id);
  // Takes a saved identifier when it is made again from the save; raises OnFurniturePlaced.
  virtual void SetLoaded(const std::string& guid);

  // Its shelves (enabled ones below it, in hierarchy order).
  std::vector<ProductsShelf*> GetProductsShelves() const;

  eng::Vec3 SavedPosition() const;
  void SetSavedPosition(const eng::Vec3& p) const;
  float SavedRotationValue() const;
  void SetSavedRotationValue(float yaw) const;
  bool HasSavedPosition() const;
  // The saved place and turn of the piece with this identifier: writes those it has, false
  // when it has neither.
  static bool SavedPoseOf(const std::string& id, const eng::Vec3& axis, eng::Vec3* position, eng::Quat* rotation);

 protected:
  std::string _id;
  bool isLoaded_ = false;
};

}  // namespace game
