#pragma once
// People in the real level: customers from the shipped template queueing with the game's line
// behaviour, lines laid out in the shop, and a watch that no one ever stands in a solid, in a
// door leaf, or in the doorway while the doors are shut.
#include <cmath>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "game/characters/Behaviour.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterDump.h"
#include "game/characters/CharacterLine.h"
#include "game/characters/InteractWithCharacterLineBehaviour.h"
#include "game/characters/MovementBehaviours.h"
#include "game/core/LevelController.h"
#include "game/core/PhysicsLayers.h"
#include "game/customers/Customer.h"
#include "game/customers/Door.h"
#include "game/customers/DoorInteractableObject.h"

namespace people {

// Layers the navigation mesh cuts out; a person's body must never be inside one of them.
inline uint32_t SolidMask() { return eng::physics::Physics::SolidLayers(); }

inline float Horizontal(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The body at `feet` as the solids watch sees it: spheres of the body's radius less a small
// tolerance at the knees, the waist and the chest.
constexpr float kBodyRadius = 0.3f, kTolerance = 0.1f;
constexpr float kBodyHeights[] = {0.3f, 0.9f, 1.5f};

// The opening in the shop front the two door leaves close: the front wall's thickness across
// the doorway.
constexpr float kFrontX = 7.25f, kFrontHalfThickness = 0.1f, kDoorwayHalfWidth = 1.f;

// The first solid a body standing at `feet` would be inside. Null when clear.
inline eng::physics::Collider* SolidAt(eng::Vec3 feet, float radius = kBodyRadius, float tolerance = kTolerance) {
  for (float h : kBodyHeights) {
    auto hits = eng::physics::Physics::OverlapSphere(feet + eng::Vec3(0, h, 0), radius - tolerance, SolidMask(),
                                                     eng::physics::QueryTriggers::Ignore);
    if (!hits.empty()) return hits.front();
  }
  return nullptr;
}

// The door leaf a body standing at `feet` would be inside, wherever the leaf stands. Null when clear.
inline game::Door* LeafAt(eng::Vec3 feet) {
  for (float h : kBodyHeights) {
    auto hits = eng::physics::Physics::OverlapSphere(feet + eng::Vec3(0, h, 0), kBodyRadius - kTolerance,
                                                     eng::physics::Bit(game::layers::kInteractable),
                                                     eng::physics::QueryTriggers::Ignore);
    for (auto* c : hits)
      if (auto* door = c->gameObject()->GetComponent<game::Door>()) return door;
  }
  return nullptr;
}

// Does a body standing at `feet` reach into the doorway?
inline bool InDoorway(eng::Vec3 feet) {
  const float dx = std::max(0.f, std::fabs(feet.x - kFrontX) - kFrontHalfThickness);
  const float dz = std::max(0.f, std::fabs(feet.z) - kDoorwayHalfWidth);
  return std::hypot(dx, dz) < kBodyRadius - kTolerance;
}

// Everyone's state as the dump has it, one line each, for failure messages.
inline std::string Describe() {
  eng::Json j;
  game::DumpCharacters(j);
  std::string out;
  for (auto& e : j["characters"]) out += "\n  " + e.dump();
  return out;
}

}  // namespace people

// The real level at play, with people to make and watch.
class PeopleLevel : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    eng::AppOptions o = Options();
    Adjust(o);
    Boot(o);
    ASSERT_GE(FramesUntilGameplay(), 0);
    session->Frame();
    ASSERT_TRUE(eng::NavMesh::IsBuilt()) << "the level has no navigation mesh";
    world = &session->GetWorld();
    group = world->CreateObject("TestPeople");
    level = game::LevelController::Current();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->leftDoor && level->rightDoor);
    // People walk into the shop: open for business, as the player opens it.
    SetDoors(true);
  }

  virtual void Adjust(eng::AppOptions&) {}

  eng::GameObject* Find(const std::string& path) const { return world->Find(path); }
  eng::Vec3 PositionOf(const std::string& path) const {
    eng::GameObject* go = Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->transform()->position() : eng::Vec3(0);
  }

  // A customer from the shipped template, standing at `at`, with the line behaviour added.
  game::Customer* Spawn(eng::Vec3 at, const std::string& name) {
    eng::GameObject* go =
        eng::data::Spawn(*world, "Customer", at, eng::math::Euler(0, 0, 0), group);
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    go->SetName(name);
    auto* c = go->GetComponent<game::Customer>();
    EXPECT_NE(c, nullptr);
    if (!c) return nullptr;
    c->GetBehaviourManager()->AddBehaviour<game::InteractWithCharacterLineBehaviour>();
    people.push_back(c);
    return c;
  }
  static game::InteractWithCharacterLineBehaviour* Queue(game::Character* c) {
    return c->GetBehaviourManager()->Get<game::InteractWithCharacterLineBehaviour>();
  }
  static void StartQueue(game::Character* c, game::CharacterLine* line) {
    c->GetBehaviourManager()->StartABehaviour(Queue(c), game::BehaviourValue{line});
  }

  // A line at `origin` whose points run backwards from it (the laid-out kind), or along the
  // given points.
  game::CharacterLine* MakeLine(eng::Vec3 origin, float yaw, int places, float offset,
                                const std::vector<eng::Vec3>& points = {}) {
    eng::GameObject* go = world->CreateObject("TestLine", group);
    go->transform()->SetPosition(origin);
    go->transform()->SetRotation(eng::math::Euler(0, yaw, 0));
    auto* line = go->AddComponent<game::CharacterLine>();
    line->maxCharacterCountInLine = places;
    line->offsetBetweenCharacters = offset;
    for (size_t i = 0; i < points.size(); ++i) {
      eng::GameObject* p = world->CreateObject("LinePoint - " + std::to_string(i), go);
      p->transform()->SetPosition(points[i]);
      p->transform()->SetRotation(go->transform()->rotation());
      line->linePoints.emplace_back(p->transform());
    }
    if (points.empty()) line->LayOutPoints();
    return line;
  }

  // Out of the line and off to a street end (removed when there, or 8 s later).
  void SendAway(game::Customer* c, bool left) {
    Queue(c)->LeaveLine();
    c->targetLeavePoint = Find(left ? "CustomersManager/LeftLeavePoint" : "CustomersManager/RightLeavePoint")->transform();
    c->GetBehaviourManager()->StartABehaviour("LeaveFromBuildingBehaviour");
  }

  // Everyone's state, for failure messages.
  static std::string Describe() { return people::Describe(); }

  // Someone stands on its place: joined at the index of its place and within arrival distance.
  static bool StandsAtItsPlace(game::CharacterLine* line, game::Character* c) {
    const int i = game::CharacterLine::IndexIn(line->charactersJoinedToLine, c);
    if (i < 0 || !line->IsCustomerStayingInCorrectPoint(c)) return false;
    const float reach = c->Agent()->stoppingDistance / 3.f;
    return people::Horizontal(c->transform()->position(), line->linePoints[size_t(i)]->position()) <= reach + 1e-3f;
  }

  // Opens or closes the doors with the switch the level shows, as the player does, and waits
  // until the leaves stand still.
  void SetDoors(bool open) {
    if (level->leftDoor->IsOpen() != open) {
      const std::string which = open ? "OpenDoorInteractable" : "CloseDoorInteractable";
      auto* doorSwitch = Find("Store/Entrance/" + which)->GetComponent<game::DoorInteractableObject>();
      ASSERT_TRUE(doorSwitch->gameObject()->activeInHierarchy()) << which;
      doorSwitch->Interacted(nullptr);
    }
    ASSERT_EQ(level->leftDoor->IsOpen(), open);
    ASSERT_EQ(level->rightDoor->IsOpen(), open);
    RunFor(0.6);
  }
  // Both leaves closed and at rest in their closed pose.
  bool DoorsShut() const {
    for (game::Door* d : {level->leftDoor.Get(), level->rightDoor.Get()}) {
      if (d->IsOpen()) return false;
      const float c = std::fabs(glm::dot(d->transform()->rotation(), d->closedTransform->rotation()));
      if (c < std::cos(0.5f * eng::math::kDeg2Rad / 2)) return false;
    }
    return true;
  }

  // One frame, then the watch: every person's feet are on a clear spot, out of the door leaves,
  // and out of the doorway while the doors are shut.
  void Frame() {
    session->Frame();
    ++frames;
    const bool shut = DoorsShut();
    auto where = [&](eng::Vec3 at) {
      return " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
             ") on frame " + std::to_string(frames);
    };
    for (auto& p : people) {
      if (!p) continue;
      const eng::Vec3 at = p->transform()->position();
      if (eng::physics::Collider* hit = people::SolidAt(at)) {
        if (insideSolid++ < 5)
          ADD_FAILURE() << p->gameObject()->name() << " is inside " << hit->gameObject()->Path() << where(at);
      }
      if (game::Door* leaf = people::LeafAt(at)) {
        if (insideDoor++ < 5)
          ADD_FAILURE() << p->gameObject()->name() << " is inside " << leaf->gameObject()->Path() << where(at);
      } else if (shut && people::InDoorway(at)) {
        if (insideDoor++ < 5) ADD_FAILURE() << p->gameObject()->name() << " is in the shut doorway" << where(at);
      }
    }
  }
  // Frames until `done` holds or `seconds` of game time pass; true when it held.
  template <class F>
  bool RunUntil(F done, double seconds) {
    const double until = eng::Time::time() + seconds;
    while (eng::Time::time() < until) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
  }

  eng::World* world = nullptr;
  eng::GameObject* group = nullptr;
  std::vector<eng::Ref<game::Customer>> people;
  game::LevelController* level = nullptr;
  int frames = 0;
  int insideSolid = 0;
  int insideDoor = 0;  // frames someone stood in a leaf or the shut doorway
};
