// People in the real level: the navigation mesh they walk on, the line protocol, walking rules
// and a crowd that never stands inside a wall or a piece of furniture.
#include "PeopleSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ProceduralRig.h"
#include "engine/nav/NavSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/characters/CharacterDump.h"
#include "game/characters/MessageBubble.h"
#include "game/characters/PeopleDemo.h"

namespace {

using eng::Vec3;
using people::Horizontal;

bool OnMesh(Vec3 p, float within, Vec3* snapped = nullptr) {
  eng::NavMeshHit hit;
  if (!eng::NavMesh::SamplePosition(p, &hit, within)) return false;
  if (snapped) *snapped = hit.position;
  return true;
}

eng::NavMeshPathStatus PathStatus(Vec3 from, Vec3 to) {
  eng::NavMeshPath path;
  eng::NavMesh::CalculatePath(from, to, eng::NavMesh::AllAreas, &path);
  return path.status;
}

// Grid cells: world centre of cell (gx, gy), as the level lays them out.
Vec3 CellCentre(int gx, int gy) { return {4.75f + 5.f * float(gy), 0.f, -(5.f * float(gx) + 2.5f)}; }

// ---- the mesh ---------------------------------------------------------------------------------

TEST_F(PeopleLevel, TheMeshReachesEveryPointPeopleAreSentTo) {
  const Vec3 start = PositionOf("CustomersManager/LeftSpawnPoint");
  std::vector<std::string> points = {
      "CustomersManager/LeftSpawnPoint", "CustomersManager/RightSpawnPoint", "CustomersManager/LeftLeavePoint",
      "CustomersManager/RightLeavePoint", "CustomersManager/CenterPoint", "Store/Entrance/StoreEnterPoint",
      "Store/Checkout/CashierSpot/CashierLine", "Store/Checkout/CashierSpot/ExitPoint",
      "Store/Checkout/ServiceSpot/ServiceLine", "Store/LaptopCorner/LaptopStandPoint"};
  for (int i = 1; i <= 5; ++i)
    points.push_back("CustomersManager/InitialPassiveCustomerSpawnPoints/PassiveSpawn " + std::to_string(i));
  for (int i = 0; i < 8; ++i) points.push_back("PeopleDemo/DemoLine/LinePoint - " + std::to_string(i));
  for (auto* station : {"CleanerStation", "ProductPlacerStation", "CashierStation"})
    points.push_back(std::string("Store/WorkerStations/") + station + "/IdlePoint");
  for (auto& path : points) {
    SCOPED_TRACE(path);
    const Vec3 p = PositionOf(path);
    Vec3 on;
    ASSERT_TRUE(OnMesh(p, 0.5f, &on)) << "more than 0.5 m off the mesh";
    EXPECT_EQ(PathStatus(start, on), eng::NavMeshPathStatus::PathComplete);
  }
  // The lines in front of the furniture the shop starts with.
  std::vector<eng::GameObject*> shelfLines;
  std::function<void(eng::GameObject*)> collect = [&](eng::GameObject* go) {
    if (!go->activeInHierarchy()) return;
    if (go->name() == "ShelfLine") shelfLines.push_back(go);
    for (auto* c : go->children()) collect(c);
  };
  for (auto* root : world->Roots()) collect(root);
  EXPECT_EQ(shelfLines.size(), 2u);
  for (auto* line : shelfLines) {
    Vec3 on;
    ASSERT_TRUE(OnMesh(line->transform()->position(), 0.5f, &on)) << line->Path();
    EXPECT_EQ(PathStatus(start, on), eng::NavMeshPathStatus::PathComplete) << line->Path();
  }
}

TEST_F(PeopleLevel, TheStreetLeadsThroughTheDoorway) {
  eng::NavMeshPath path;
  const Vec3 from = PositionOf("CustomersManager/RightSpawnPoint");
  ASSERT_TRUE(eng::NavMesh::CalculatePath(from, PositionOf("Store/Entrance/StoreEnterPoint"), eng::NavMesh::AllAreas,
                                          &path));
  ASSERT_EQ(path.status, eng::NavMeshPathStatus::PathComplete);
  // Where the path crosses the shop front it is inside the doorway (z -1..1).
  bool crossed = false;
  for (size_t i = 1; i < path.corners.size(); ++i) {
    const Vec3 a = path.corners[i - 1], b = path.corners[i];
    if ((a.x - 7.25f) * (b.x - 7.25f) > 0) continue;
    const float t = (7.25f - a.x) / (b.x - a.x);
    EXPECT_LT(std::fabs(a.z + (b.z - a.z) * t), 1.f);
    crossed = true;
  }
  EXPECT_TRUE(crossed);
}

// Closed, the doors shut the doorway: nobody can stand in it, yet the way from the street still
// runs through it (people head for the door and wait there). Open, the doorway is walkable and
// the open leaves standing on the pavement are cut out of the mesh; so are the closed ones.
TEST_F(PeopleLevel, TheDoorsShutTheDoorwayButNotTheWayThroughIt) {
  const Vec3 street = PositionOf("CustomersManager/RightSpawnPoint");
  const Vec3 inside = PositionOf("Store/Entrance/StoreEnterPoint");
  auto leafMiddles = [&] {
    std::vector<Vec3> out;
    for (game::Door* d : {level->leftDoor.Get(), level->rightDoor.Get()}) {
      const Vec3 c = d->GetComponent<eng::BoxCollider>()->WorldBounds().center();
      out.push_back({c.x, 0, c.z});
    }
    return out;
  };
  for (bool open : {false, true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    SetDoors(open);
    EXPECT_EQ(OnMesh({people::kFrontX, 0, 0}, 0.2f), open);
    for (const Vec3& p : leafMiddles()) {
      EXPECT_FALSE(OnMesh(p, 0.2f)) << p.x << ", " << p.z;
    }
    eng::NavMeshPath path;
    ASSERT_TRUE(eng::NavMesh::CalculatePath(street, inside, eng::NavMesh::AllAreas, &path));
    EXPECT_EQ(path.status, eng::NavMeshPathStatus::PathComplete);
  }
}

TEST_F(PeopleLevel, ClosedCellsAreNotWalkableUntilOpened) {
  const std::vector<std::pair<int, int>> closed = {{-1, -2}, {0, -2}, {-2, -1}, {1, -1}, {-2, -2}, {1, -2}};
  for (auto [gx, gy] : closed)
    EXPECT_FALSE(OnMesh(CellCentre(gx, gy), 1.f)) << "cell " << gx << ", " << gy;
  for (auto [gx, gy] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {-1, -1}, {0, -1}})
    EXPECT_TRUE(OnMesh(CellCentre(gx, gy), 0.5f)) << "cell " << gx << ", " << gy;

  // Opening the cell behind (-1, -1): the cell comes in, the walls between the two go.
  Find("Store/ExpandsManager/Cell (-1, -2)")->SetActive(true);
  Find("Store/ExpandsManager/Cell (-1, -1)/BackWall")->SetActive(false);
  Find("Store/ExpandsManager/Cell (-1, -2)/FrontWall")->SetActive(false);
  ASSERT_TRUE(Find("Navigation")->GetComponent<eng::NavMeshSurface>()->BuildNavMesh());
  Vec3 on;
  ASSERT_TRUE(OnMesh(CellCentre(-1, -2), 0.5f, &on));
  EXPECT_EQ(PathStatus(PositionOf("Store/Entrance/StoreEnterPoint"), on), eng::NavMeshPathStatus::PathComplete);
  for (auto [gx, gy] : closed)
    if (gx != -1 || gy != -2) {
      EXPECT_FALSE(OnMesh(CellCentre(gx, gy), 1.f)) << "cell " << gx << ", " << gy;
    }
}

// ---- the line protocol -----------------------------------------------------------------------

// Where people come from: a block of places on the pavement at one street end.
Vec3 StreetEnd(bool left, int i) {
  const float side = left ? 1.f : -1.f;
  return {9.2f + 0.9f * float(i % 3), 0.f, side * (25.5f + 1.0f * float(i / 3))};
}

float MovementInput(game::Character* c) { return c->GetAnimatorHandler()->GetAnimator()->GetFloat("MovementInput"); }

TEST_F(PeopleLevel, TheSeventhWandersUntilAPlaceFrees) {
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  std::vector<game::Customer*> crowd;
  for (int i = 0; i < 7; ++i) {
    crowd.push_back(Spawn(StreetEnd(i % 2 == 0, i / 2), "Person " + std::to_string(i)));
    StartQueue(crowd.back(), line);
    Frame();
  }
  game::Customer* seventh = crowd.back();
  ASSERT_TRUE(RunUntil(
      [&] {
        int standing = 0;
        for (auto* c : crowd) standing += StandsAtItsPlace(line, c);
        return standing == 6;
      },
      45))
      << "six people never stood in the line" << Describe();
  EXPECT_EQ(line->charactersAssignedToLine.size(), 6u);
  EXPECT_FALSE(line->IsCharacterInLine(seventh));
  EXPECT_TRUE(seventh->GetBehaviourManager()->IsBehaviourActive("RandomlyWalkAroundBehaviour"));

  // The one in front leaves: everyone moves up and the seventh takes the last place.
  game::Character* first = line->charactersJoinedToLine.front().Get();
  game::Character* second = line->charactersJoinedToLine[1].Get();
  SendAway(static_cast<game::Customer*>(first), true);
  EXPECT_EQ(first->Agent()->avoidancePriority, 50);
  ASSERT_TRUE(RunUntil(
      [&] {
        int standing = 0;
        for (auto* c : crowd) standing += c != first && StandsAtItsPlace(line, c);
        return standing == 6;
      },
      45))
      << "the line did not close up" << Describe();
  EXPECT_EQ(line->charactersJoinedToLine.front().Get(), second);
  EXPECT_EQ(line->charactersJoinedToLine.back().Get(), seventh);
  EXPECT_FALSE(seventh->GetBehaviourManager()->IsBehaviourActive("RandomlyWalkAroundBehaviour"));
  EXPECT_EQ(insideSolid, 0);
}

TEST_F(PeopleLevel, WhoArrivesFirstStandsInFront) {
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  game::Customer* a = Spawn(StreetEnd(true, 1), "A");
  game::Customer* b = Spawn({6.2f, 0, -0.6f}, "B");
  StartQueue(a, line);
  Frame();
  StartQueue(b, line);
  Frame();
  ASSERT_EQ(line->charactersAssignedToLine.size(), 2u);
  EXPECT_EQ(line->charactersAssignedToLine[0].Get(), a);
  EXPECT_EQ(a->Agent()->avoidancePriority, 50);
  EXPECT_EQ(b->Agent()->avoidancePriority, 51);
  EXPECT_EQ(Queue(a)->Place(), line->linePoints[0].Get());
  // B, close by, arrives first and takes the front place: A, still on its way there, heads for
  // the second place from the next frame on instead of stopping on B's.
  ASSERT_TRUE(RunUntil([&] { return !line->charactersJoinedToLine.empty(); }, 10));
  ASSERT_EQ(line->charactersJoinedToLine[0].Get(), b);
  Frame();
  auto* walkA = a->GetBehaviourManager()->Get<game::MoveToTargetPointBehaviour>();
  EXPECT_EQ(Queue(a)->Place(), line->linePoints[1].Get());
  EXPECT_EQ(walkA->TargetPoint(), line->linePoints[1].Get());
  EXPECT_TRUE(a->GetBehaviourManager()->IsBehaviourActive(walkA));
  EXPECT_EQ(b->Agent()->avoidancePriority, 50);
  EXPECT_EQ(a->Agent()->avoidancePriority, 51);
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(line, a) && StandsAtItsPlace(line, b); }, 30));
  EXPECT_EQ(line->charactersJoinedToLine[0].Get(), b);
  EXPECT_EQ(line->charactersJoinedToLine[1].Get(), a);
  EXPECT_LE(Horizontal(b->transform()->position(), line->linePoints[0]->position()), 0.2f + 1e-3f);
  EXPECT_LE(Horizontal(a->transform()->position(), line->linePoints[1]->position()), 0.2f + 1e-3f);
  EXPECT_TRUE(line->IsFirstCharacterInLine(b));
}

// A line behaviour the way the shop's derive theirs: it notes each time it comes to stand on
// its place, and whether it was the one served next.
class NotingLineBehaviour : public game::InteractWithCharacterLineBehaviour {
  TYPE_INFO(NotingLineBehaviour, game::InteractWithCharacterLineBehaviour)
 public:
  std::vector<bool> stood;

 protected:
  void OnStandingAtPlace(bool first) override { stood.push_back(first); }
};

TEST_F(PeopleLevel, TheOneBehindWalksUpWhenTheFrontLeavesAndIsToldItIsFirst) {
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  game::Customer* a = Spawn({6.0f, 0, 0.f}, "A");
  game::Customer* b = Spawn({3.0f, 0, 0.5f}, "B");
  auto* qa = a->GetBehaviourManager()->AddBehaviour<NotingLineBehaviour>();
  auto* qb = b->GetBehaviourManager()->AddBehaviour<NotingLineBehaviour>();
  a->GetBehaviourManager()->StartABehaviour(qa, game::BehaviourValue{line});
  Frame();
  b->GetBehaviourManager()->StartABehaviour(qb, game::BehaviourValue{line});
  ASSERT_TRUE(RunUntil([&] { return qa->IsStandingAtPlace() && qb->IsStandingAtPlace(); }, 20)) << Describe();
  EXPECT_EQ(qa->stood, std::vector<bool>{true});
  EXPECT_EQ(qb->stood, std::vector<bool>{false});
  RunFor(1);
  EXPECT_EQ(qb->stood.size(), 1u) << "told once per place";
  EXPECT_GT(qb->StandingTime(), 0.9f);

  // Nobody restarts B: it sees its place move and walks up by itself.
  qa->LeaveLine();
  EXPECT_FALSE(a->GetBehaviourManager()->IsBehaviourActive(qa));
  a->targetLeavePoint = Find("CustomersManager/LeftLeavePoint")->transform();
  a->GetBehaviourManager()->StartABehaviour("LeaveFromBuildingBehaviour");
  EXPECT_EQ(b->Agent()->avoidancePriority, 50);
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(line, b) && qb->IsStandingAtPlace(); }, 20)) << Describe();
  EXPECT_EQ(qb->Place(), line->linePoints[0].Get());
  EXPECT_EQ(qb->stood, (std::vector<bool>{false, true}));
  EXPECT_EQ(insideSolid, 0);
}

TEST_F(PeopleLevel, SomeoneStandingOnThePointDoesNotHoldTheLineUp) {
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  game::Customer* stranger = Spawn(line->linePoints[0]->position(), "Stranger");
  game::Customer* a = Spawn({2.5f, 0, 0.5f}, "A");
  auto* q = a->GetBehaviourManager()->AddBehaviour<NotingLineBehaviour>();
  a->GetBehaviourManager()->StartABehaviour(q, game::BehaviourValue{line});
  // It gets as close as it can, stands there and is the one served next.
  ASSERT_TRUE(RunUntil([&] { return q->IsStandingAtPlace(); }, 10)) << Describe();
  EXPECT_TRUE(q->IsShortOfPoint());
  EXPECT_LE(Horizontal(a->transform()->position(), line->linePoints[0]->position()),
            game::InteractWithCharacterLineBehaviour::kNear);
  EXPECT_EQ(q->stood, std::vector<bool>{true});
  EXPECT_TRUE(line->IsFirstCharacterInLine(a));
  // The stranger walks off: A steps onto its point, still standing, told nothing new.
  auto* away = world->CreateObject("Away", group)->transform();
  away->SetPosition({1.0f, 0, -3.5f});
  stranger->GetBehaviourManager()->StartABehaviour("MoveToTargetPointBehaviour", game::BehaviourValue{away});
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(line, a) && !q->IsShortOfPoint(); }, 10)) << Describe();
  EXPECT_TRUE(q->IsStandingAtPlace());
  EXPECT_EQ(q->stood, std::vector<bool>{true});
  EXPECT_EQ(insideSolid, 0);
}

TEST_F(PeopleLevel, AWalkStoppedShortOfItsPlaceIsTakenUpAgain) {
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  game::Customer* a = Spawn(StreetEnd(true, 0), "A");
  StartQueue(a, line);
  auto* bm = a->GetBehaviourManager();
  auto* walk = bm->Get<game::MoveToTargetPointBehaviour>();
  RunFor(1);
  ASSERT_TRUE(bm->IsBehaviourActive(walk));
  bm->StopABehaviour(walk);  // something else halts it on the way
  EXPECT_FALSE(a->Agent()->hasPath());
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(line, a); }, 20)) << Describe();
}

TEST_F(PeopleLevel, AWalkerThatMayNotMoveIsNeverTakenForArrivedNearItsPlace) {
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  game::Customer* a = Spawn({1.5f, 0, 0.5f}, "A");
  StartQueue(a, line);
  ASSERT_TRUE(RunUntil([&] { return Horizontal(a->transform()->position(), line->linePoints[0]->position()) < 1.f; },
                       10));
  a->SetIsCanMove(false);  // sick, say, a metre short of its place
  RunFor(2 * game::InteractWithCharacterLineBehaviour::kPatience);
  EXPECT_FALSE(Queue(a)->IsStandingAtPlace());
  EXPECT_TRUE(line->charactersJoinedToLine.empty());
  a->SetIsCanMove(true);
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(line, a); }, 10)) << Describe();
  EXPECT_FALSE(Queue(a)->IsShortOfPoint());
}

TEST_F(PeopleLevel, AnotherLineOrBeingTakenOutEndsThePlaceItHad) {
  auto* first = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  auto* second = MakeLine({3.2f, 0, -2.0f}, 90, 6, 1.0f);
  game::Customer* a = Spawn({6.0f, 0, 0.f}, "A");
  StartQueue(a, first);
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(first, a); }, 10));
  // Sent to another line, it gives up its place in the first.
  StartQueue(a, second);
  Frame();
  EXPECT_FALSE(first->IsCharacterInLine(a));
  EXPECT_TRUE(first->charactersJoinedToLine.empty());
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(second, a); }, 10)) << Describe();
  EXPECT_EQ(Queue(a)->CurrentLine(), second);
  // Taken out by its spot (served): the behaviour ends instead of queueing again.
  second->ACharacterLeavedFromLine(a);
  Frame();
  EXPECT_FALSE(a->GetBehaviourManager()->IsBehaviourActive(Queue(a)));
  EXPECT_FALSE(second->IsCharacterInLine(a));
  EXPECT_EQ(Queue(a)->CurrentLine(), nullptr);
}

// ---- walking -------------------------------------------------------------------------------------

struct Walk {
  game::Customer* who;
  game::MoveToTargetPointBehaviour* move;
  eng::Transform* target;
};

class PeopleWalk : public PeopleLevel {
 protected:
  Walk Start(Vec3 from, Vec3 to) {
    Walk w;
    w.who = Spawn(from, "Walker");
    w.move = w.who->GetBehaviourManager()->Get<game::MoveToTargetPointBehaviour>();
    auto* t = world->CreateObject("Target", group);
    t->transform()->SetPosition(to);
    w.target = t->transform();
    Frame();
    w.who->GetBehaviourManager()->StartABehaviour(w.move, game::BehaviourValue{w.target});
    return w;
  }
};

TEST_F(PeopleWalk, ArrivesWithinAThirdOfTheStoppingDistanceAndStays) {
  Walk w = Start(PositionOf("Store/Entrance/StoreEnterPoint"), {1.5f, 0, 2.0f});
  auto* bm = w.who->GetBehaviourManager();
  float peakInput = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        peakInput = std::max(peakInput, MovementInput(w.who));
        return !bm->IsBehaviourActive(w.move);
      },
      10));
  const float reach = w.who->Agent()->stoppingDistance / w.move->stoppingDistanceDivision;
  EXPECT_FLOAT_EQ(reach, 0.2f);
  EXPECT_LE(Horizontal(w.who->transform()->position(), w.target->position()), reach);
  EXPECT_FALSE(w.move->IsStillAwayFromTarget());
  EXPECT_GT(peakInput, 0.7f) << "no walk cycle";
  EXPECT_FALSE(w.who->IsMoving);
  RunFor(2);
  EXPECT_LE(Horizontal(w.who->transform()->position(), w.target->position()), reach);
  EXPECT_LT(MovementInput(w.who), 0.02f);
  EXPECT_LT(glm::length(w.who->Agent()->velocity()), 0.05f);
}

TEST_F(PeopleWalk, ATargetOffTheMeshIsMovedOntoIt) {
  // Half a metre past the edge of the mesh in front of the back wall.
  const Vec3 inside{0.f, 0.f, 1.8f};
  eng::NavMeshHit edge;
  ASSERT_TRUE(eng::NavMesh::Raycast(inside, {-4.f, 0.f, 1.8f}, &edge));
  const Vec3 off = edge.position + Vec3(-0.5f, 0, 0);
  ASSERT_FALSE(OnMesh(off, 0.3f));
  Walk w = Start(inside, off);
  EXPECT_TRUE(OnMesh(w.target->position(), 0.05f));
  EXPECT_LT(Horizontal(w.target->position(), edge.position), 0.15f);
  ASSERT_TRUE(RunUntil([&] { return !w.who->GetBehaviourManager()->IsBehaviourActive(w.move); }, 10));
  EXPECT_LE(Horizontal(w.who->transform()->position(), w.target->position()), 0.2f);
}

TEST_F(PeopleWalk, AWalkerThatMayNotMoveStandsStill) {
  // Inside the shop, clear of the player standing by the entrance.
  const Vec3 from = PositionOf("Store/Entrance/StoreEnterPoint") + Vec3(-1.5f, 0, 0);
  game::Customer* who = Spawn(from, "Frozen");
  Frame();
  who->SetIsCanMove(false);
  auto* move = who->GetBehaviourManager()->Get<game::MoveToTargetPointBehaviour>();
  auto* t = world->CreateObject("Target", group)->transform();
  t->SetPosition({2.f, 0, -1.f});
  who->GetBehaviourManager()->StartABehaviour(move, game::BehaviourValue{t});
  for (int i = 0; i < 120; ++i) {
    Frame();
    ASSERT_EQ(MovementInput(who), 0.f) << "frame " << i;
    ASSERT_FALSE(who->Agent()->hasPath()) << "frame " << i;
  }
  EXPECT_LT(Horizontal(who->transform()->position(), from), 0.05f);
  EXPECT_TRUE(who->GetBehaviourManager()->IsBehaviourActive(move)) << "the walk stopped polling";

  // Allowed again, it sets off at the next refresh and gets there.
  who->SetIsCanMove(true);
  ASSERT_TRUE(RunUntil([&] { return MovementInput(who) > 0.1f; }, 0.6));
  ASSERT_TRUE(RunUntil([&] { return !who->GetBehaviourManager()->IsBehaviourActive(move); }, 10));

  // Stopped mid-walk: it halts at once and forgets the path.
  t->SetPosition(from);
  who->GetBehaviourManager()->StartABehaviour(move, game::BehaviourValue{t});
  RunFor(0.5);
  ASSERT_TRUE(who->Agent()->hasPath());
  who->SetIsCanMove(false);
  Frame();
  EXPECT_FALSE(who->Agent()->hasPath());
  EXPECT_LT(glm::length(who->Agent()->velocity()), 0.01f);
}

// ---- crowds ----------------------------------------------------------------------------------

// Thirty people from both street ends queue in two lines of six; the rest wander until a place
// frees, and every few seconds the front of each line leaves. Every frame, no one is inside a
// wall or a piece of furniture.
TEST_F(PeopleLevel, ABusyMinuteKeepsEveryoneOutOfSolids) {
  std::vector<game::CharacterLine*> lines = {MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f),
                                             MakeLine({3.2f, 0, -2.0f}, 90, 6, 1.0f)};
  std::vector<game::Customer*> crowd;
  for (int i = 0; i < 30; ++i) {
    crowd.push_back(Spawn(StreetEnd(i % 2 == 0, i / 2), "Person " + std::to_string(i)));
    StartQueue(crowd.back(), lines[size_t(i) % 2]);
  }
  int served = 0;
  double nextServe = eng::Time::time() + 20;
  RunUntil(
      [&] {
        if (eng::Time::time() < nextServe) return false;
        nextServe += 3;
        for (size_t l = 0; l < lines.size(); ++l) {
          auto* line = lines[l];
          if (line->charactersJoinedToLine.empty()) continue;
          auto* front = static_cast<game::Customer*>(line->charactersJoinedToLine.front().Get());
          if (!StandsAtItsPlace(line, front)) continue;
          SendAway(front, l == 0);
          ++served;
        }
        return false;
      },
      60);
  EXPECT_GE(served, 14) << Describe();
  EXPECT_EQ(insideSolid, 0);
  EXPECT_GE(frames, 3500);
}

// The whole crowd into one long line: thirty people from both street ends. The line winds row
// by row over the shop floor and goes on out of the door along the pavement, a queue out of a
// busy shop. Places are 1.5 m apart and at least 1.3 m from anything solid, so people walk
// between those already standing and never have to squeeze past someone against a wall. All
// of them stand on their places within a minute.
TEST_F(PeopleLevel, ThirtyPeopleFromTheStreetStandInOneLineWithinAMinute) {
  const float gap = 1.5f;
  const std::vector<std::vector<float>> rows = {
      // z of the row, then its x from the first place to the last
      {-3.6f, -1.2f, 0.3f, 1.8f},
      {-2.1f, 2.3f, 0.8f, -0.7f},
      {-0.6f, -0.7f, 0.8f, 2.3f, 3.8f},
      {0.9f, 3.8f, 2.3f, 0.8f, -0.7f},
      {2.4f, 0.8f, 2.3f, 3.8f},
  };
  std::vector<Vec3> points;
  for (auto& row : rows)
    for (size_t i = 1; i < row.size(); ++i) points.push_back({row[i], 0.f, row[0]});
  while (points.size() < 30) points.push_back({9.6f, 0.f, -2.5f - gap * float(points.size() - 17)});  // outside
  ASSERT_EQ(points.size(), 30u);
  for (auto& p : points) {
    ASSERT_TRUE(OnMesh(p, 0.05f)) << p.x << ", " << p.z;
    ASSERT_EQ(people::SolidAt(p), nullptr) << p.x << ", " << p.z;
  }
  auto* line = MakeLine(points[0], 180, 30, gap, points);
  std::vector<game::Customer*> crowd;
  for (int i = 0; i < 30; ++i) {
    crowd.push_back(Spawn(StreetEnd(i % 2 == 0, i / 2), "Person " + std::to_string(i)));
    StartQueue(crowd.back(), line);
  }
  const double start = eng::Time::time();
  const bool all = RunUntil(
      [&] {
        for (auto* c : crowd)
          if (!StandsAtItsPlace(line, c)) return false;
        return true;
      },
      60);
  EXPECT_TRUE(all) << Describe();
  std::printf("thirty in line after %.1f s of game time\n", eng::Time::time() - start);
  EXPECT_EQ(line->charactersJoinedToLine.size(), 30u);
  EXPECT_EQ(insideSolid, 0);
}

// Someone standing in the doorway when the doors close: the leaves sweep it clear as they swing
// (it is never inside one), it ends on one side or the other, and once they open again it
// walks on into the shop.
TEST_F(PeopleWalk, ADoorClosingOnSomeoneInTheDoorwayPutsThemClear) {
  Walk w = Start({9.5f, 0, 0.3f}, {people::kFrontX, 0, 0.3f});
  ASSERT_TRUE(RunUntil([&] { return !w.who->GetBehaviourManager()->IsBehaviourActive(w.move); }, 10));
  ASSERT_TRUE(people::InDoorway(w.who->transform()->position()));
  SetDoors(false);
  RunFor(1);
  const Vec3 at = w.who->transform()->position();
  EXPECT_FALSE(people::InDoorway(at)) << at.x << ", " << at.z;
  EXPECT_TRUE(w.who->Agent()->isOnNavMesh());
  SetDoors(true);
  w.target->SetPosition(PositionOf("Store/Entrance/StoreEnterPoint"));
  w.who->GetBehaviourManager()->StartABehaviour(w.move, game::BehaviourValue{w.target});
  ASSERT_TRUE(RunUntil([&] { return !w.who->GetBehaviourManager()->IsBehaviourActive(w.move); }, 10))
      << "trapped at " << at.x << ", " << at.z;
  EXPECT_LE(Horizontal(w.who->transform()->position(), w.target->position()), 0.2f);
  EXPECT_EQ(insideDoor, 0);
  EXPECT_EQ(insideSolid, 0);
}

// People walking into the shop gather at the closed doors: whoever makes no headway there (held
// at the doorway, or pressed into the crowd in front of it) stands, its legs still, instead of
// walking on the spot; once the doors open they walk in, their legs going again.
TEST_F(PeopleLevel, PeopleHeldAtClosedDoorsStandUntilTheyCanWalkOn) {
  SetDoors(false);
  std::vector<game::Customer*> crowd;
  std::vector<eng::Transform*> targets;
  for (int i = 0; i < 8; ++i) {
    crowd.push_back(Spawn({9.5f + 0.8f * float(i / 2), 0, i % 2 ? 0.6f : -0.6f}, "Waiting " + std::to_string(i)));
    // Each its own place inside, clear of the others'.
    auto* t = world->CreateObject("Target", group)->transform();
    t->SetPosition({4.6f - 1.2f * float(i / 2), 0, (i / 2) % 2 ? -0.3f + 2.4f * float(i % 2) : -1.5f + 2.4f * float(i % 2)});
    ASSERT_EQ(people::SolidAt(t->position()), nullptr);
    targets.push_back(t);
  }
  Frame();
  for (size_t i = 0; i < crowd.size(); ++i) {
    auto* bm = crowd[i]->GetBehaviourManager();
    bm->StartABehaviour(bm->Get<game::MoveToTargetPointBehaviour>(), game::BehaviourValue{targets[i]});
  }
  RunFor(5);
  auto gait = [](game::Customer* c) { return c->GetComponentInChildren<eng::ProceduralRig>()->gaitWeight(); };
  // Every tenth of a second for ten seconds: anyone who has kept within a few centimetres of one
  // spot for the last second and a half stands there.
  constexpr size_t kStill = 15;
  std::vector<std::vector<Vec3>> track(crowd.size());
  int standing = 0;
  for (int look = 0; look < 100; ++look) {
    RunFor(0.1);
    for (size_t i = 0; i < crowd.size(); ++i) {
      const Vec3 at = crowd[i]->transform()->position();
      EXPECT_GT(at.x, people::kFrontX) << crowd[i]->gameObject()->name() << " is inside with the doors shut";
      auto& seen = track[i];
      seen.push_back(at);
      if (seen.size() < kStill) continue;
      const Vec3 from = seen[seen.size() - kStill];
      const bool still = std::all_of(seen.end() - kStill, seen.end(), [&](Vec3 p) { return Horizontal(p, from) < 0.05f; });
      if (!still) continue;
      ++standing;
      EXPECT_LT(gait(crowd[i]), 0.1f) << crowd[i]->gameObject()->name() << " walks on the spot at " << look;
    }
  }
  EXPECT_GE(standing, 100) << "nobody waited at the doors";

  SetDoors(true);
  std::vector<float> mostGait(crowd.size(), 0.f);
  RunUntil(
      [&] {
        for (size_t i = 0; i < crowd.size(); ++i) mostGait[i] = std::max(mostGait[i], gait(crowd[i]));
        return false;
      },
      8);
  for (size_t i = 0; i < crowd.size(); ++i) {
    EXPECT_LE(Horizontal(crowd[i]->transform()->position(), targets[i]->position()), 0.2f)
        << crowd[i]->gameObject()->name() << Describe();
    EXPECT_GT(mostGait[i], 0.8f) << crowd[i]->gameObject()->name() << " slid in without walking";
  }
  EXPECT_EQ(insideDoor, 0);
  EXPECT_EQ(insideSolid, 0);
}

// A customer on its way out after queueing finds the doors closed: held at them, it opens them
// (once) and walks out to the street.
TEST_F(PeopleLevel, ALeavingCustomerOpensTheClosedDoorsAndGoesOut) {
  SetDoors(false);
  game::Customer* c = Spawn({5.f, 0, 0.5f}, "Leaver");
  Frame();
  c->IsJoinedAnyCharacterLine = true;
  c->targetLeavePoint = Find("CustomersManager/RightLeavePoint")->transform();
  c->GetBehaviourManager()->StartABehaviour("LeaveFromBuildingBehaviour");
  eng::Ref<game::Customer> ref(c);
  ASSERT_TRUE(RunUntil([&] { return level->leftDoor->IsOpen(); }, 6)) << "the doors stayed shut";
  EXPECT_TRUE(level->rightDoor->IsOpen());
  EXPECT_TRUE(ref && ref->transform()->position().x < people::kFrontX) << "opened from inside";
  ASSERT_TRUE(RunUntil([&] { return !ref || ref->transform()->position().x > 9.5f; }, 6)) << "never got out";
  EXPECT_TRUE(level->leftDoor->IsOpen());
  EXPECT_EQ(insideDoor, 0);
  EXPECT_EQ(insideSolid, 0);
}

// Leaving, a customer stops four times as far from its points as its own stopping distance;
// taken off its way out (called into the shop: every behaviour stopped) it stops at its own
// distance again and stands on its line place, not short of it. Leaving once more widens it
// once more, never on top of the last time.
TEST_F(PeopleLevel, LeavingWidensTheStoppingDistanceOnlyWhileItLasts) {
  game::Customer* c = Spawn({9.5f, 0, 3.f}, "Passer-by");
  Frame();
  c->targetLeavePoint = Find("CustomersManager/RightLeavePoint")->transform();
  auto* bm = c->GetBehaviourManager();
  const float own = c->Agent()->stoppingDistance;
  ASSERT_GT(own, 0.f);
  const std::vector<std::string> everything;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    bm->StartABehaviour("LeaveFromBuildingBehaviour");
    RunFor(0.5);
    EXPECT_FLOAT_EQ(c->Agent()->stoppingDistance, 4 * own);
    bm->StopAllBehaviours(&everything);
    EXPECT_FLOAT_EQ(c->Agent()->stoppingDistance, own);
  }
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  StartQueue(c, line);
  ASSERT_TRUE(RunUntil([&] { return Queue(c)->IsStandingAtPlace(); }, 10)) << Describe();
  EXPECT_FALSE(Queue(c)->IsShortOfPoint());
  EXPECT_LE(Horizontal(c->transform()->position(), line->linePoints[0]->position()), own / 3 + 1e-3f);
}

// ---- state dump, bubbles, the demo ---------------------------------------------------------------

TEST_F(PeopleLevel, TheDumpListsPeopleTheirBehavioursAndPlaces) {
  auto* line = MakeLine({5.5f, 0, 0.5f}, 90, 6, 1.5f);
  game::Customer* a = Spawn({6.0f, 0, 0.f}, "Dumped");
  StartQueue(a, line);
  Frame();
  Frame();
  eng::Json j;
  game::DumpCharacters(j);
  ASSERT_TRUE(j["characters"].is_array());
  const eng::Json* mine = nullptr;
  for (auto& e : j["characters"])
    if (e["name"] == "Dumped") mine = &e;
  ASSERT_NE(mine, nullptr) << j.dump();
  EXPECT_EQ((*mine)["kind"], "customer");
  EXPECT_EQ((*mine)["behaviours"], eng::Json::array({"InteractWithCharacterLineBehaviour", "MoveToTargetPointBehaviour"}));
  EXPECT_EQ((*mine)["line"]["path"], "TestPeople/TestLine");
  EXPECT_EQ((*mine)["line"]["assigned"], 0);
  EXPECT_EQ((*mine)["line"]["joined"], -1);
  const Vec3 p = a->transform()->position();
  EXPECT_FLOAT_EQ((*mine)["position"][0].get<float>(), p.x);
  ASSERT_TRUE(RunUntil([&] { return StandsAtItsPlace(line, a); }, 10));
  j = eng::Json();
  game::DumpCharacters(j);
  for (auto& e : j["characters"])
    if (e["name"] == "Dumped") {
      EXPECT_EQ(e["line"]["joined"], 0);
      EXPECT_EQ(e["behaviours"], eng::Json::array({"InteractWithCharacterLineBehaviour"}));
    }
}

TEST_F(PeopleLevel, AComplaintShowsABubbleOnTheHud) {
  auto* bubbles = game::MessageBubbleController::Instance();
  ASSERT_NE(bubbles, nullptr);
  ASSERT_FALSE(bubbles->Messages.empty());
  ASSERT_FALSE(bubbles->SoapMessages.empty());
  eng::GameObject* parent = Find("UIManager/GamePlay/HUDCanvas/MessageBubbleInfoLabelsScrollViewObject");
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(bubbles->MessageBubbleParent.Get(), parent->transform());
  bubbles->lastTimeMessageBubbleGenerated = -100;
  bubbles->SendMessage("", true);
  ASSERT_EQ(parent->children().size(), 1u);
  auto* bubble = parent->children()[0]->GetComponent<game::MessageBubbleInfoLabel>();
  ASSERT_NE(bubble, nullptr);
  ASSERT_NE(bubble->messageText.Get(), nullptr);
  const auto& soap = bubbles->SoapMessages;
  EXPECT_NE(std::find(soap.begin(), soap.end(), bubble->messageText->text), soap.end());
  RunFor(1.0);
  EXPECT_GT(eng::ui::CanvasGroup::AlphaOf(bubble->gameObject()), 0.9f);
  bubbles->SendMessage("", false);  // too soon after the first
  EXPECT_EQ(bubbles->BubblesOnScreen(), 1);
  RunFor(8.5);
  EXPECT_EQ(bubbles->BubblesOnScreen(), 0);
  EXPECT_TRUE(parent->children().empty());
}

TEST_F(PeopleLevel, ThePeopleDemoIsOffInANormalRun) {
  auto* demo = Find("PeopleDemo")->GetComponent<game::PeopleDemo>();
  ASSERT_NE(demo, nullptr);
  RunFor(3);
  EXPECT_FALSE(demo->IsOn());
  EXPECT_EQ(demo->Spawned(), 0);
  // The street has its passers-by; none of the demo's people.
  EXPECT_EQ(demo->gameObject()->GetComponentInChildren<game::Customer>(true), nullptr);
}

class PeopleDemoLevel : public PeopleLevel {
 protected:
  void Adjust(eng::AppOptions& o) override { o.debug.push_back("people-demo"); }
  // The demo's people count as watched people too.
  void WatchTheDemosPeople() {
    for (auto* c : world->FindObjectsOfType<game::Customer>())
      if (std::none_of(people.begin(), people.end(), [&](auto& r) { return r.Get() == c; })) people.emplace_back(c);
  }
  static int StandingInLine(game::CharacterLine* line) {
    int standing = 0;
    for (auto& c : line->charactersJoinedToLine) standing += line->IsCustomerStayingInCorrectPoint(c.Get());
    return standing;
  }
};

TEST_F(PeopleDemoLevel, TheDemoQueuesPeopleInTheShop) {
  auto* demo = Find("PeopleDemo")->GetComponent<game::PeopleDemo>();
  ASSERT_TRUE(demo->IsOn());
  auto* line = Find("PeopleDemo/DemoLine")->GetComponent<game::CharacterLine>();
  // People arrive, queue, are served at the front and leave; the line stays well filled.
  int mostStanding = 0;
  RunUntil(
      [&] {
        WatchTheDemosPeople();
        mostStanding = std::max(mostStanding, StandingInLine(line));
        return false;
      },
      30);
  EXPECT_GE(mostStanding, 6) << Describe();
  EXPECT_GT(demo->Spawned(), demo->count) << "nobody was served";
  EXPECT_EQ(insideSolid, 0);
}

// The demo with the doors closed as people arrive: for half a minute they gather outside, and
// no one is ever in a leaf or the doorway, let alone in the shop; opened, they walk in and queue.
TEST_F(PeopleDemoLevel, ClosedDoorsHoldTheCrowdOutsideUntilTheyOpen) {
  auto* demo = Find("PeopleDemo")->GetComponent<game::PeopleDemo>();
  ASSERT_TRUE(demo->IsOn());
  EXPECT_TRUE(level->IsRestaurantOpen()) << "the demo opens the doors it needs";
  SetDoors(false);
  auto* line = Find("PeopleDemo/DemoLine")->GetComponent<game::CharacterLine>();
  auto inShop = [&] {
    int n = 0;
    for (auto& p : people) n += p && p->transform()->position().x < people::kFrontX;
    return n;
  };
  auto atTheDoor = [&] {
    int n = 0;
    for (auto& p : people) n += p && Horizontal(p->transform()->position(), {people::kFrontX, 0, 0}) < 3.f;
    return n;
  };
  int mostInShop = 0;
  RunUntil(
      [&] {
        WatchTheDemosPeople();
        mostInShop = std::max(mostInShop, inShop());
        return false;
      },
      30);
  EXPECT_EQ(mostInShop, 0);
  EXPECT_GE(atTheDoor(), 4) << "nobody waits at the door" << Describe();
  int held = 0;
  for (auto& p : people) held += p && p->Agent()->isHeldAtGate();
  EXPECT_GE(held, 1) << "nobody waits for the door to open";
  EXPECT_TRUE(line->charactersJoinedToLine.empty());
  EXPECT_EQ(insideDoor, 0);

  SetDoors(true);
  int mostStanding = 0;
  RunUntil(
      [&] {
        WatchTheDemosPeople();
        mostStanding = std::max(mostStanding, StandingInLine(line));
        return mostStanding >= 4;
      },
      30);
  EXPECT_GE(mostStanding, 4) << Describe();
  EXPECT_EQ(insideDoor, 0);
  EXPECT_EQ(insideSolid, 0);
}

}  // namespace
