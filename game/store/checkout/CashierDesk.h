#pragma once
// The desk's parts in the level: the line in front of it and the counter the player uses.
#include "game/characters/CharacterLine.h"
#include "game/interaction/InteractableObject.h"

namespace game {

class CashierGameplayManager;
class CashierSpot;

// The checkout queue. It tells the overlay when nobody is waiting any more: the notice shows
// while the player is in cashier mode and no one is given a place in the line. The people
// behind walk up by themselves when someone leaves (the line behaviour).
class CashierLine : public CharacterLine {
  TYPE_INFO(CashierLine, CharacterLine)
 public:
  void Initialize(CashierSpot* spot);
  void ACharacterAssignedToLine(Character* character) override;
  void ACharacterLeavedFromLine(Character* character) override;
  CashierGameplayManager* GameplayManager() const;
  // The notice's rule, applied now.
  void RefreshNoMoreCustomerNotice() const;

 private:
  eng::Ref<CashierSpot> _cashierSpot;
};

// Using the counter puts the player in cashier mode.
class CashierDesk : public InteractableObject {
  TYPE_INFO(CashierDesk, InteractableObject)
 public:
  eng::Ref<CashierGameplayManager> cashierGameplayManager;

  void Fields(eng::FieldVisitor& v) override;
  void Interacted(Character* character) override;
};

}  // namespace game
