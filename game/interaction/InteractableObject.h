#pragma once
// Anything the player can use by aiming at it and pressing the interact input (a tap on it, or
// E). Subclasses react in Interacted, after the base has raised OnInteracted.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace game {

class Character;
class Outlinable;

class InteractableObject : public eng::Component {
  TYPE_INFO(InteractableObject, eng::Component)
 public:
  eng::Event<Character*> OnInteracted;
  // <= 0: the interaction happens at once; > 0: the player keeps aiming with the input held
  // this many seconds.
  float interactDelayDuration = -1;
  // Shown while the object is the crosshair's target.
  eng::Ref<Outlinable> outlinable;
  // An attention ring shown until the object is first targeted.
  eng::Ref<Outlinable> initialOutlinable;
  // true: targetable only while the player carries something; false: only with empty hands.
  bool isRequireHoldObjectToInteract = false;
  // Instant interactions only: fire when the input is released rather than pressed.
  bool isInteractsAfterTouchEnd = false;
  std::string displayName;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  float InteractDelayDuration() const { return interactDelayDuration; }
  bool IsRequireHoldObjectToInteract() const { return isRequireHoldObjectToInteract; }
  bool IsInteractsAfterTouchEnd() const { return isInteractsAfterTouchEnd; }
  const std::string& DisplayName() const { return displayName; }

  virtual void Interacted(Character* character);

  void ShowOutline();
  void HideOutline();
  void EnableInitialOutline();
};

}  // namespace game
