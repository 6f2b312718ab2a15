#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// The one container of product objects (store shelves, baskets, the tray ...).
class ProductsShelf : public eng::Component {
  TYPE_INFO(ProductsShelf, eng::Component)
 public:
  bool IsToiletShelf = false;
  const std::string& Id() const { return _id; }
  void Initialize(const std::string& id) { _id = id; }
  void Fields(eng::FieldVisitor& v) override { v("IsToiletShelf", IsToiletShelf); }

 private:
  std::string _id;
};

}  // namespace game
