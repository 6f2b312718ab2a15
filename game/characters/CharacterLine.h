#pragma once
// A queue of people in front of a spot: standing points behind the line's origin, the people
// given a place (assigned, walking to it) and the people standing in it (joined, arrival order).
// A person's place is the point of its index among the assigned; whoever queues polls it and
// walks on when it moves (InteractWithCharacterLineBehaviour). Avoidance priorities follow the
// places (50 + index), so the people further back give way to those in front.
//
// The standing points are laid out straight behind the line's origin on its first frame, unless
// the level authors them (`linePoints`: a line that bends along the floor).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Character;
class Customer;

class CharacterLine : public eng::Component {
  TYPE_INFO(CharacterLine, eng::Component)
 public:
  std::vector<eng::Ref<Character>> charactersAssignedToLine;
  std::vector<eng::Ref<Character>> charactersJoinedToLine;
  int maxCharacterCountInLine = 6;
  float offsetBetweenCharacters = 1.5f;
  std::vector<eng::Ref<eng::Transform>> linePoints;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;

  virtual void ACharacterAssignedToLine(Character* character);
  virtual void ACharacterLeavedFromLine(Character* character);
  void ACharacterJoinedToLine(Character* character);

  // Fewer assigned than places: maxCharacterCountInLine, or the laid-out points when fewer.
  bool IsHaveEmptySpace() const;
  bool IsLineEmpty() const;
  eng::Transform* FirstLinePoint() const;
  bool IsCharacterInLine(const Character* character) const;
  bool IsFirstCharacterInLine(const Character* character) const;
  eng::Transform* GetLinePointForCharacter(const Character* character, bool fromAssignedList) const;
  bool IsCustomerStayingInCorrectPoint(const Character* customer) const;
  void SetStayingPointCorrect(Character* character);
  // Index in a list, -1 when absent.
  static int IndexIn(const std::vector<eng::Ref<Character>>& list, const Character* c);
  void LayOutPoints();

 private:
  // Every assigned person's avoidance priority from its place.
  void Reprioritise();
};

}  // namespace game
