#pragma once
// People in the real level: customers from the shipped template, a queueing behaviour that runs
// the line protocol, lines laid out in the shop, and a watch that no one ever stands in a solid.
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
#include "game/characters/MovementBehaviours.h"
#include "game/customers/Customer.h"

// Queues its character in `line`, one step of the line protocol per frame:
//  1. not in the line: take a place when there is one, otherwise wander until one frees up;
//  2. given a place but not walking: walk to the point of that place;
//  3. walking: wait. The place may move back meanwhile (someone who came later but arrived
//     earlier takes a place in front); the walk then heads for the new point, and reaching a
//     point that is no longer its place is no arrival;
//  4. arrived: stop walking and join; standing at the place that matches the arrival order
//     it stays, otherwise it takes that place and walks there;
//  5. Leave(): out of the line, and every other member walks to its new place.
// Started with the line (a CharacterLine*); restarted (repeatable) it walks to its place again.
class QueueProtocolBehaviour : public game::Behaviour {
  TYPE_INFO(QueueProtocolBehaviour, game::Behaviour)
 public:
  eng::Ref<game::CharacterLine> line;
  eng::Ref<eng::Transform> walkingTo;  // the point of the running walk
  bool standing = false;
  int arrivals = 0;  // how often it reached a point

  QueueProtocolBehaviour() { IsRepeatable = true; }

  void OnStart(const game::BehaviourValue& v) override {
    if (auto* l = game::BehaviourArg<game::CharacterLine*>(v, nullptr)) line = l;
    walkingTo.Reset();
    standing = false;
    Behaviour::OnStart(v);
  }
  void OnRepeat(const game::BehaviourValue& v) override {
    if (auto* l = game::BehaviourArg<game::CharacterLine*>(v, nullptr)) line = l;
    walkingTo.Reset();
    standing = false;
  }
  void OnUpdate() override {
    game::Character* c = OwnerCharacter();
    if (!c || !line || !manager) return;
    auto* move = manager->Get<game::MoveToTargetPointBehaviour>();
    // 1.
    if (!line->IsCharacterInLine(c)) {
      if (!line->IsHaveEmptySpace()) {
        manager->StartABehaviour("RandomlyWalkAroundBehaviour");
        return;
      }
      line->ACharacterAssignedToLine(c);
    }
    if (standing) return;
    eng::Transform* place = line->GetLinePointForCharacter(c, true);
    // 2.
    if (!walkingTo) {
      WalkTo(place);
      return;
    }
    // 3.
    if (place != walkingTo.Get()) {
      WalkTo(place);
      return;
    }
    if (manager->IsBehaviourActive(move)) return;
    // 4.
    ++arrivals;
    line->ACharacterJoinedToLine(c);
    if (line->IsCustomerStayingInCorrectPoint(c)) {
      standing = true;
      return;
    }
    line->SetStayingPointCorrect(c);
    WalkTo(line->GetLinePointForCharacter(c, false));
  }
  void OnStop() override {
    walkingTo.Reset();
    standing = false;
    Behaviour::OnStop();
  }
  // 5.
  void Leave() {
    game::Character* c = OwnerCharacter();
    if (!line || !c) return;
    line->ACharacterLeavedFromLine(c);
    auto rest = line->charactersAssignedToLine;
    for (auto& other : rest)
      if (other && other->GetBehaviourManager())
        other->GetBehaviourManager()->StartABehaviour("QueueProtocolBehaviour", game::BehaviourValue{line.Get()});
    KillSelf();
  }

 private:
  void WalkTo(eng::Transform* point) {
    walkingTo = point;
    if (auto* move = manager->Get<game::MoveToTargetPointBehaviour>())
      manager->StartABehaviour(move, game::BehaviourValue{point});
  }
};

namespace people {

// Layers the navigation mesh cuts out; a person's body must never be inside one of them.
inline uint32_t SolidMask() { return eng::physics::Physics::SolidLayers(); }

inline float Horizontal(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The first solid a body standing at `feet` would be inside: spheres of the body's radius less
// a small tolerance at the knees, the waist and the chest. Null when clear.
inline eng::physics::Collider* SolidAt(eng::Vec3 feet, float radius = 0.3f, float tolerance = 0.1f) {
  for (float h : {0.3f, 0.9f, 1.5f}) {
    auto hits = eng::physics::Physics::OverlapSphere(feet + eng::Vec3(0, h, 0), radius - tolerance, SolidMask(),
                                                     eng::physics::QueryTriggers::Ignore);
    if (!hits.empty()) return hits.front();
  }
  return nullptr;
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
  }

  virtual void Adjust(eng::AppOptions&) {}

  eng::GameObject* Find(const std::string& path) const { return world->Find(path); }
  eng::Vec3 PositionOf(const std::string& path) const {
    eng::GameObject* go = Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->transform()->position() : eng::Vec3(0);
  }

  // A customer from the shipped template, standing at `at`, with the queueing behaviour added.
  game::Customer* Spawn(eng::Vec3 at, const std::string& name) {
    eng::GameObject* go =
        eng::data::Spawn(*world, "Customer", at, eng::math::Euler(0, 0, 0), group);
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    go->SetName(name);
    auto* c = go->GetComponent<game::Customer>();
    EXPECT_NE(c, nullptr);
    if (!c) return nullptr;
    game::BehaviourManager* m = c->GetBehaviourManager();
    auto* q = world->CreateObject("QueueProtocolBehaviour", m->gameObject())->AddComponent<QueueProtocolBehaviour>();
    q->Initialize(m);
    m->allBehaviours.emplace_back(q);
    people.push_back(c);
    return c;
  }
  static QueueProtocolBehaviour* Queue(game::Character* c) {
    return c->GetBehaviourManager()->Get<QueueProtocolBehaviour>();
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
    Queue(c)->Leave();
    c->targetLeavePoint = Find(left ? "CustomersManager/LeftLeavePoint" : "CustomersManager/RightLeavePoint")->transform();
    c->GetBehaviourManager()->StartABehaviour("LeaveFromBuildingBehaviour");
  }

  // Everyone's state, for failure messages.
  static std::string Describe() {
    eng::Json j;
    game::DumpCharacters(j);
    std::string out;
    for (auto& e : j["characters"]) out += "\n  " + e.dump();
    return out;
  }

  // Someone stands on its place: joined at the index of its place and within arrival distance.
  static bool StandsAtItsPlace(game::CharacterLine* line, game::Character* c) {
    const int i = game::CharacterLine::IndexIn(line->charactersJoinedToLine, c);
    if (i < 0 || !line->IsCustomerStayingInCorrectPoint(c)) return false;
    const float reach = c->Agent()->stoppingDistance / 3.f;
    return people::Horizontal(c->transform()->position(), line->linePoints[size_t(i)]->position()) <= reach + 1e-3f;
  }

  // One frame, then the solids watch: every person's feet are on a clear spot.
  void Frame() {
    session->Frame();
    ++frames;
    for (auto& p : people) {
      if (!p) continue;
      const eng::Vec3 at = p->transform()->position();
      if (eng::physics::Collider* hit = people::SolidAt(at)) {
        if (insideSolid++ < 5)
          ADD_FAILURE() << p->gameObject()->name() << " is inside " << hit->gameObject()->Path() << " at (" << at.x
                        << ", " << at.y << ", " << at.z << ") on frame " << frames;
      }
    }
  }
  // Frames until `done` holds or `seconds` of game time pass; true when it held.
  template <class F>
  bool RunUntil(F done, double seconds) {
    const double until = eng::Time::time + seconds;
    while (eng::Time::time < until) {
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
  int frames = 0;
  int insideSolid = 0;
};
