/*
 * Keeps a queue as two ordered lists, one for the places given out and one for the people who have
 * arrived. The index in the assigned list picks both the standing point and the avoidance
 * priority. Adding at the end only numbers the newcomer, while removing or moving someone shifts
 * others and therefore renumbers the whole list. The two orders can differ when someone overtakes,
 * and the assigned order can then be changed to match arrival.
 */
#include "game/characters/CharacterLine.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/Character.h"

namespace game {
REGISTER_COMPONENT(CharacterLine)

void CharacterLine::Fields(eng::FieldVisitor& v) {
  v("maxCharacterCountInLine", maxCharacterCountInLine)("offsetBetweenCharacters", offsetBetweenCharacters)(
      "linePoints", linePoints);
}

void CharacterLine::Start() {
  if (linePoints.empty()) LayOutPoints();
}

// Appends without clearing, so it relies on the list being empty, as Start checks. The points are
// children of the line and move with it: at an offset of 1.5, six points lie at z 0, -1.5 and on
// to -7.5.
void CharacterLine::LayOutPoints() {
  for (int i = 0; i < maxCharacterCountInLine; ++i) {
    eng::GameObject* p = world().CreateObject("LinePoint - " + std::to_string(i), gameObject());
    p->transform()->SetLocalPosition({0, 0, -offsetBetweenCharacters * static_cast<float>(i)});
    p->transform()->SetLocalRotation(eng::Quat(1, 0, 0, 0));
    linePoints.emplace_back(p->transform());
  }
}

// A null character gives -1 even when the list holds an empty reference, which would otherwise
// compare equal.
int CharacterLine::IndexIn(const std::vector<eng::Ref<Character>>& list, const Character* c) {
  for (size_t i = 0; i < list.size(); ++i)
    if (c && list[i].Get() == c) return static_cast<int>(i);
  return -1;
}

void CharacterLine::ACharacterAssignedToLine(Character* character) {
  if (!character || IndexIn(charactersAssignedToLine, character) >= 0) return;
  // The size is read before the append, so it is the index the newcomer will get: the third person
  // receives 52. Capacity is not checked here; IsHaveEmptySpace answers that.
  if (auto* a = character->Agent()) a->avoidancePriority = 50 + static_cast<int>(charactersAssignedToLine.size());
  charactersAssignedToLine.emplace_back(character);
}

void CharacterLine::ACharacterJoinedToLine(Character* character) {
  if (!character) return;
  character->IsJoinedAnyCharacterLine = true;
  if (IndexIn(charactersJoinedToLine, character) < 0) charactersJoinedToLine.emplace_back(character);
}

void CharacterLine::ACharacterLeavedFromLine(Character* character) {
  if (!character) return;
  if (auto* a = character->Agent()) a->avoidancePriority = 50;
  // Empty references are swept out along with the leaver, so people who no longer exist stop
  // holding places.
  std::erase_if(charactersJoinedToLine, [&](const eng::Ref<Character>& r) { return !r || r.Get() == character; });
  std::erase_if(charactersAssignedToLine, [&](const eng::Ref<Character>& r) { return !r || r.Get() == character; });
  Reprioritise();
}

// An empty entry still occupies its index, so the people behind it keep their numbers until it is
// swept out.
void CharacterLine::Reprioritise() {
  for (size_t i = 0; i < charactersAssignedToLine.size(); ++i)
    if (Character* c = charactersAssignedToLine[i].Get(); c && c->Agent())
      c->Agent()->avoidancePriority = 50 + static_cast<int>(i);
}

bool CharacterLine::IsHaveEmptySpace() const {
  int places = maxCharacterCountInLine;
  // A limit of 6 with 4 points gives 4 places, and with 8 points gives 6. Without points the limit
  // alone counts.
  if (!linePoints.empty()) places = std::min(places, static_cast<int>(linePoints.size()));
  return static_cast<int>(charactersAssignedToLine.size()) < places;
}
bool CharacterLine::IsLineEmpty() const { return charactersAssignedToLine.empty(); }
eng::Transform* CharacterLine::FirstLinePoint() const { return linePoints.empty() ? nullptr : linePoints[0].Get(); }

bool CharacterLine::IsCharacterInLine(const Character* c) const { return IndexIn(charactersAssignedToLine, c) >= 0; }
bool CharacterLine::IsFirstCharacterInLine(const Character* c) const {
  // Goes by arrival, so someone assigned the first place who is still walking is not first yet.
  return !charactersJoinedToLine.empty() && c && charactersJoinedToLine.front().Get() == c;
}

eng::Transform* CharacterLine::GetLinePointForCharacter(const Character* c, bool fromAssignedList) const {
  const int i = IndexIn(fromAssignedList ? charactersAssignedToLine : charactersJoinedToLine, c);
  // Null covers both a person who is not in the chosen list and an index past the last point, so
  // callers must check the result.
  if (i < 0 || i >= static_cast<int>(linePoints.size())) return nullptr;
  return linePoints[static_cast<size_t>(i)].Get();
}

bool CharacterLine::IsCustomerStayingInCorrectPoint(const Character* c) const {
  const int a = IndexIn(charactersAssignedToLine, c), j = IndexIn(charactersJoinedToLine, c);
  // Assigned 2 but joined 1 is a mismatch: someone with an earlier place has not arrived.
  return a >= 0 && j >= 0 && a == j;
}

// Moves a person's assigned place to their arrival index. With A, B, C assigned and C, A joined,
// calling it for C gives C, A, B with priorities 50, 51 and 52.
void CharacterLine::SetStayingPointCorrect(Character* c) {
  const int a = IndexIn(charactersAssignedToLine, c), j = IndexIn(charactersJoinedToLine, c);
  if (a < 0 || j < 0) return;
  charactersAssignedToLine.erase(charactersAssignedToLine.begin() + a);
  // Taken after the erase, when the list is one shorter, so the arrival index is limited to a
  // valid insert position.
  const size_t at = std::min(static_cast<size_t>(j), charactersAssignedToLine.size());
  charactersAssignedToLine.insert(charactersAssignedToLine.begin() + static_cast<long>(at), eng::Ref<Character>(c));
  Reprioritise();
}

}  // namespace game
