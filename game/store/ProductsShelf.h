#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/LevelMember.h"

namespace game {

// The one container of product objects (store shelves, baskets, the tray ...). A shelf inside
// the level is in its level's registry while enabled (LevelMember); a shelf elsewhere (a
// customer's basket) belongs to no level. Whatever this derives from later, its OnEnable and
// OnDisable must keep calling the member.
class ProductsShelf : public eng::Component {
  TYPE_INFO(ProductsShelf, eng::Component)
 public:
  bool IsToiletShelf = false;
  const std::string& Id() const { return _id; }
  void Initialize(const std::string& id) { _id = id; }
  void Fields(eng::FieldVisitor& v) override { v("IsToiletShelf", IsToiletShelf); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string _id;
  LevelMember<ProductsShelf> member_;
};

}  // namespace game
