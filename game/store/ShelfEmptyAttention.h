#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Outlinable;

// The marker above a cabin's or sink's supply shelf that has run empty: its icons and the
// shelf's outline, switched together (Activate / DeActivate); while shown it keeps facing a
// point 3 m above the player. It starts hidden.
class ShelfEmptyAttention : public eng::Component {
  TYPE_INFO(ShelfEmptyAttention, eng::Component)
 public:
  eng::Ref<eng::Transform> player;
  std::vector<eng::Ref<eng::GameObject>> sprites;
  eng::Ref<Outlinable> outlinable;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  void Activate();
  void DeActivate();
  bool IsActive() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace game
