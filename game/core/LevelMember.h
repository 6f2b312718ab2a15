#pragma once
// How a spot, shelf or menu banner belongs to its level. The component holds a LevelMember and
// calls Join(this) from OnEnable and Leave(this) from OnDisable: it enters the registry of the
// LevelController among its ancestors (none: it belongs to no level, as a customer's basket)
// and leaves the same one again, also when it has been moved elsewhere meanwhile. Destroying
// disables first, so a destroyed member is gone from its registry too. Nothing searches the
// level for its spots: the registries are always the enabled members.
#include "engine/core/Object.h"

namespace game {

class LevelController;

template <class T>
class LevelMember {
 public:
  void Join(T* self);
  void Leave(T* self);
  // The level it is registered with; null while it is not.
  LevelController* Level() const;

 private:
  eng::Ref<LevelController> level_;
};

}  // namespace game
