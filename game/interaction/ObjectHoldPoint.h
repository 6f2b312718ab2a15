#pragma once
// A place on a carrier (the player, a worker) where carried objects sit, named by its id.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class ObjectHoldPoint : public eng::Component {
  TYPE_INFO(ObjectHoldPoint, eng::Component)
 public:
  std::string id;

  void Fields(eng::FieldVisitor& v) override { v("id", id); }
  const std::string& ID() const { return id; }
  void Hold() {}
  void Release() {}
};

}  // namespace game
