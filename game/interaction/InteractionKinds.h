#pragma once
// The steps of aiming, interacting and carrying that belong to other kinds of objects and other
// tools of the player: packs, furniture, stains and the mop, trash and the trash bag, rewarded
// offers. The entries belong to the session (the running world): the code that owns a kind fills
// them when it comes up in that session (its manager's Awake); an empty entry means the kind is
// not part of the game yet and the step is skipped. Everything runs on the main thread.
#include <functional>
#include <string>

namespace eng {
class GameObject;
}

namespace game {

class Player;
class InteractableObject;
class HoldableObject;
class Furniture;
class ProductsShelf;

struct InteractionKinds {
  // The running session's entries.
  static InteractionKinds& Get();

  // ---- targeting ---------------------------------------------------------------------------
  // A piece of furniture is being placed (no object can be targeted meanwhile).
  std::function<bool(Player&)> isPlacingFurniture;
  // The mop is out (targeting pauses: panel and outline stay, the pending press is dropped).
  std::function<bool(Player&)> isMopOut;
  // The target is a piece of trash and the player carries a trash bag (targetable while carrying).
  std::function<bool(Player&, InteractableObject&)> isTrashWithBagOut;
  // The shelf under the crosshair for the pack handler (null: none).
  std::function<void(Player&, ProductsShelf*)> setCurrentShelf;
  // The target offers a rewarded advertisement (the panel shows its mark).
  std::function<bool(InteractableObject&)> isRewarded;
  // The display name of the product found on or under an object ("" when there is none).
  std::function<std::string(eng::GameObject*)> productDisplayName;

  // ---- dispatch, in the order the interaction runs them --------------------------------------
  // A stain: take the mop out. True when the target was one (the dispatch ends).
  std::function<bool(Player&, InteractableObject&)> dirt;
  // Before a holdable is picked up: a seat pack leaves the shelf it stands on; a piece of trash
  // goes into the bag. True when the object was taken care of (it is not picked up).
  std::function<bool(Player&, InteractableObject&, HoldableObject&)> beforePickUp;
  // A seat or basin carried as its own pack. True when the target was one (the dispatch ends).
  std::function<bool(Player&, InteractableObject&)> selfProductPack;
  // A product pack or a furniture pack: its handler takes it.
  std::function<void(Player&, InteractableObject&)> packPickedUp;
  // The target belongs to a piece of furniture (with empty hands, able to move): move it, or say
  // why not.
  std::function<void(Player&, Furniture&)> furniture;

  // ---- carrying -----------------------------------------------------------------------------
  // After a carried object was dropped: an emptied pack turns into trash, the pack handlers let go.
  std::function<void(Player&, HoldableObject&)> dropped;
};

}  // namespace game
