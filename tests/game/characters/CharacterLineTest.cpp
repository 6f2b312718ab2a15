/*
 * Checks a waiting line that hands out places to characters. A character is first assigned, which
 * uses up a place, then joins on arrival, and is finally marked as standing on its correct point.
 * Arrivals go ahead of those who are merely assigned, and each agent's avoidance priority follows
 * its place, counted up from 50.
 */
#include "PeopleFixture.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/CharacterLine.h"

namespace {

class LineTest : public PeopleFixture {
 protected:
  game::CharacterLine* MakeLine() {
    auto* go = world().CreateObject("Line");
    go->transform()->SetPosition({2, 0, 5});
    auto* l = go->AddComponent<game::CharacterLine>();
    // The line makes its own points during this frame when it has been given none.
    Frames(1);
    return l;
  }
  game::Character* Someone(const std::string& name) {
    auto p = MakePerson({}, name);
    p.root->AddComponent<eng::nav::NavMeshAgent>();
    // The agent is added after MakePerson, so the character's reference is set by hand for the
    // priority checks to read.
    p.character->agent = p.root->GetComponent<eng::nav::NavMeshAgent>();
    return p.character;
  }
};

TEST_F(LineTest, PointsLieBehindTheOriginAtTheSpacing) {
  auto* l = MakeLine();
  ASSERT_EQ(l->linePoints.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(l->linePoints[static_cast<size_t>(i)]->gameObject()->name(), std::string("LinePoint - ").append(std::to_string(i)));
    // With the origin at z = 5 and a spacing of 1.5, the points lie at 5, 3.5, 2, 0.5, -1 and
    // -2.5.
    EXPECT_NEAR(l->linePoints[static_cast<size_t>(i)]->position().z, 5 - 1.5f * static_cast<float>(i), 1e-4f);
  }
  EXPECT_EQ(l->FirstLinePoint(), l->linePoints[0].Get());
}

TEST_F(LineTest, TheSeventhFindsNoPlace) {
  auto* l = MakeLine();
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(l->IsHaveEmptySpace());
    // Assignment alone fills the line; nobody has to arrive first.
    l->ACharacterAssignedToLine(Someone(std::string("C").append(std::to_string(i))));
  }
  EXPECT_FALSE(l->IsHaveEmptySpace());
}

TEST_F(LineTest, ALineWithFewerPointsThanPlacesIsFullAtItsLastPoint) {
  auto* go = world().CreateObject("ShortLine");
  auto* l = go->AddComponent<game::CharacterLine>();
  // Points present before the first frame are kept, so room is limited by these two and not by the
  // maximum of six.
  for (int i = 0; i < 2; ++i) l->linePoints.emplace_back(world().CreateObject("P", go)->transform());
  Frames(1);
  ASSERT_EQ(l->maxCharacterCountInLine, 6);
  l->ACharacterAssignedToLine(Someone("A"));
  l->ACharacterAssignedToLine(Someone("B"));
  EXPECT_FALSE(l->IsHaveEmptySpace()) << "a third would have no point to stand on";
}

TEST_F(LineTest, ArrivalOrderDecidesThePlaces) {
  auto* l = MakeLine();
  auto* a = Someone("A");
  auto* b = Someone("B");
  l->ACharacterAssignedToLine(a);
  l->ACharacterAssignedToLine(b);
  l->ACharacterJoinedToLine(b);
  // Joining fixes the order but does not mark the character as in position; that takes the
  // separate call below.
  EXPECT_FALSE(l->IsCustomerStayingInCorrectPoint(b));
  l->SetStayingPointCorrect(b);
  l->ACharacterJoinedToLine(a);
  l->SetStayingPointCorrect(a);
  EXPECT_EQ(l->GetLinePointForCharacter(b, true), l->linePoints[0].Get());
  EXPECT_EQ(l->GetLinePointForCharacter(a, true), l->linePoints[1].Get());
  EXPECT_TRUE(l->IsCustomerStayingInCorrectPoint(a));
  EXPECT_TRUE(l->IsCustomerStayingInCorrectPoint(b));
  EXPECT_TRUE(l->IsFirstCharacterInLine(b));
  EXPECT_TRUE(a->IsJoinedAnyCharacterLine);
}

TEST_F(LineTest, PrioritiesFollowThePlaceAndResetOnLeaving) {
  auto* l = MakeLine();
  std::vector<game::Character*> cs{Someone("A"), Someone("B"), Someone("C")};
  for (auto* c : cs) l->ACharacterAssignedToLine(c);
  // Third in order of assignment, so 50 + 2.
  EXPECT_EQ(cs[2]->Agent()->avoidancePriority, 52);
  // C arrives first and takes the front: everyone's priority follows the new places.
  l->ACharacterJoinedToLine(cs[2]);
  l->SetStayingPointCorrect(cs[2]);
  EXPECT_EQ(cs[2]->Agent()->avoidancePriority, 50);
  EXPECT_EQ(cs[0]->Agent()->avoidancePriority, 51);
  EXPECT_EQ(cs[1]->Agent()->avoidancePriority, 52);
  // Leaving resets C to 50 and takes it out of both lists. A moves up to 50 and B to 51.
  l->ACharacterLeavedFromLine(cs[2]);
  EXPECT_EQ(cs[2]->Agent()->avoidancePriority, 50);
  EXPECT_EQ(cs[1]->Agent()->avoidancePriority, 51) << "those behind move up";
  EXPECT_FALSE(l->IsCharacterInLine(cs[2]));
  EXPECT_TRUE(l->charactersJoinedToLine.empty());
  l->ACharacterAssignedToLine(cs[0]);  // already in: unchanged
  EXPECT_EQ(l->charactersAssignedToLine.size(), 2u);
}

}  // namespace
