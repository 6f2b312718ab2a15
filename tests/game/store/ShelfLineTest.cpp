// The queue in front of a shelf spot: someone leaving sends everyone still standing in it
// walking up again.
#include "../characters/PeopleFixture.h"
#include "game/store/MarketShelfSpot.h"

namespace {

class ShelfLine : public PeopleFixture {};

TEST_F(ShelfLine, SomeoneLeavingRestartsTheShelfLineBehaviourOfThoseStillStanding) {
  auto* line = world().CreateObject("Line")->AddComponent<game::MarketShelfLine>();
  Frames(1);
  std::vector<Person> people;
  for (const char* name : {"A", "B", "C"}) {
    people.push_back(MakePerson({"InteractWithShelfLineBehaviour"}, name));
    people.back().probes[0]->IsRepeatable = true;  // as the shoppers' one is
    line->ACharacterAssignedToLine(people.back().character);
  }
  // C is still walking up: it has a place but has not joined.
  line->ACharacterJoinedToLine(people[0].character);
  line->ACharacterJoinedToLine(people[1].character);
  for (auto& p : people) p.manager->StartABehaviour("InteractWithShelfLineBehaviour");
  Frames(1);

  line->ACharacterLeavedFromLine(people[0].character);
  EXPECT_FALSE(line->IsCharacterInLine(people[0].character));
  EXPECT_EQ(people[0].probes[0]->Count("repeat"), 0) << "the one who left";
  EXPECT_EQ(people[1].probes[0]->Count("repeat"), 1) << "standing in the line: told to walk up";
  EXPECT_EQ(people[2].probes[0]->Count("repeat"), 0) << "still walking: not joined yet";

  // Someone without that behaviour in the line is left alone.
  auto stranger = MakePerson({}, "Stranger");
  line->ACharacterAssignedToLine(stranger.character);
  line->ACharacterJoinedToLine(stranger.character);
  line->ACharacterLeavedFromLine(people[1].character);
  EXPECT_TRUE(line->IsCharacterInLine(stranger.character));
}

}  // namespace
