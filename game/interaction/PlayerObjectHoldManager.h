#pragma once
// Carrying: the player's hold points, the object carried now, picking up (a second object drops
// the first), and dropping or throwing along the view.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace game {

class Player;
class HoldableObject;
class ObjectHoldPoint;

class PlayerObjectHoldManager : public eng::Component {
  TYPE_INFO(PlayerObjectHoldManager, eng::Component)
 public:
  eng::Ref<Player> _player;
  std::vector<eng::Ref<ObjectHoldPoint>> _holdPoints;
  eng::Ref<HoldableObject> _currentHoldingObject;
  // A drop request (the G key, the HUD's drop button), consumed by the next update.
  bool _isDropPerformed = false;

  // How far in front of the player a non-physical object lands when dropped.
  static constexpr float kDropDistance = 2.5f;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  HoldableObject* CurrentHoldingObject() const { return _currentHoldingObject.Get(); }
  // Picks it up (dropping what was carried). False, with the error logged and nothing changed,
  // when the player has no hold point of the object's holdPointID.
  bool HoldTargetObject(HoldableObject* holdable);
  void ReleaseCurrentHoldingObject();
  void ReleaseSpesific();
  void DropPerformed() { _isDropPerformed = true; }

  // The hold point with that id (null when the player has none).
  ObjectHoldPoint* FindHoldPoint(const std::string& id) const;
  // The direction a drop pushes along and where a non-physical object lands.
  eng::Vec3 DropForward() const;
  eng::Vec3 DropPosition() const;

 private:
  void Bind();
  bool hooked_ = false;
};

}  // namespace game
