#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Record.h"
#include "game/core/CatalogRecords.h"

namespace game {

// A piece of furniture in the store. Its place is saved under its own identifier.
class Furniture : public eng::Component {
  TYPE_INFO(Furniture, eng::Component)
 public:
  eng::RecordRef<FurnitureData> data;
  eng::Vec3 defaultScale{1, 1, 1};
  eng::Vec3 rotationAxis{0, 1, 0};

  const std::string& Id() const { return _id; }
  void SetId(std::string id) { _id = std::move(id); }
  bool IsLoaded() const { return isLoaded_; }

  // Takes the identifier and moves to the saved place (a piece never saved stays where it is).
  virtual void Initialize(const std::string& id);
  // Takes a saved identifier when it is generated from the save.
  void SetLoaded(const std::string& guid);

  eng::Vec3 SavedPosition() const;
  void SetSavedPosition(const eng::Vec3& p) const;
  float SavedRotationValue() const;
  void SetSavedRotationValue(float yaw) const;
  bool HasSavedPosition() const;

  eng::Event<> OnPlaced;
  void Fields(eng::FieldVisitor& v) override { v("data", data)("defaultScale", defaultScale)("rotationAxis", rotationAxis); }

 protected:
  std::string _id;
  bool isLoaded_ = false;
};

}  // namespace game
