#pragma once
// The body of a person: a jointed figure of simple shapes (head, hair, torso, arms, hands,
// legs, shoes), posed by a procedural rig from its animator's parameters.
//
// The figure stands with its feet at the owner's origin and faces +Z; joints are named as the
// rig expects (Root, Hips, Spine, Head, UpperArmL ... FootR) and the shapes hang below them.
// Anchors for what a person holds: "HoldL" and "HoldR" in the hands, "CarryPoint" in front of
// the chest; "CardGroup" and "CashGroup" (inactive) are a bank card and notes in the right hand.
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/anim/ProceduralRig.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/characters/AnimationParameters.h"
#include "game/characters/CharacterLooks.h"

namespace game {

// Builds (or rebuilds) the figure under `owner` and returns its Root joint. Adds a
// ProceduralRig (reading the game's parameters) and an Animator to `owner` when it has none, and
// binds the rig.
eng::GameObject* BuildCharacterFigure(eng::GameObject* owner, const CharacterLooks& looks);

// Builds a figure on its object when it wakes. Data: {"type": "CharacterFigure", "seed": -1}
// for a random person (from the game's seeded random source), a seed of 0 or more for a fixed
// person, or "looks": {...} to spell the person out.
class CharacterFigure : public eng::Component {
  TYPE_INFO(CharacterFigure, eng::Component)
 public:
  int seed = -1;
  CharacterLooks looks;
  bool explicitLooks = false;  // set when data gives "looks"

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  // Builds the figure again as someone else (a pooled person coming back).
  void Rebuild(const CharacterLooks& newLooks);

  eng::GameObject* Root() const { return root_.Get(); }
  eng::ProceduralRig* rig() const { return GetComponent<eng::ProceduralRig>(); }
  eng::Animator* animator() const { return GetComponent<eng::Animator>(); }

 private:
  eng::Ref<eng::GameObject> root_;
};

}  // namespace game
