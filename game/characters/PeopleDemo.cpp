/*
 * Keeps a crowd of spawned people queueing while one debug switch is on. Start reads the switch
 * once into on_, and without it Update does nothing. Each frame Update forgets people who are
 * gone, counts those still queueing, adds at most one when the crowd is short and the spawn time
 * has come, then lets the front person go once it has stood long enough. SpawnOne creates a person
 * and sends it into the line.
 */
#include "game/characters/PeopleDemo.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/platform/App.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterLine.h"
#include "game/characters/InteractWithCharacterLineBehaviour.h"
#include "game/characters/MovementBehaviours.h"
#include "game/customers/Customer.h"
#include "game/customers/DoorInteractableObject.h"

namespace game {
REGISTER_COMPONENT(PeopleDemo)

void PeopleDemo::Fields(eng::FieldVisitor& v) {
  v("debugSwitch", debugSwitch)("customerTemplate", customerTemplate)("count", count)("spawnEvery", spawnEvery)(
      "serveTime", serveTime)("line", line)("spawnPoints", spawnPoints)("leavePoints", leavePoints)(
      "wanderCenter", wanderCenter)("viewCamera", viewCamera)("openDoors", openDoors);
}

void PeopleDemo::Start() {
  on_ = eng::App::Options().Debug(debugSwitch);
  if (!on_) return;
  eng::Log::Info("People demo on: " + std::to_string(count) + " people queueing");
  // Due at once, so the first Update can spawn without waiting spawnEvery.
  nextSpawn_ = eng::Time::time();
  if (viewCamera) viewCamera->SetEnabled(true);
  if (openDoors) openDoors->Interacted(nullptr);  // does nothing while they are open
}

Character* PeopleDemo::SpawnOne(int index) {
  // The index wraps round: with 3 spawn points, index 4 uses point 1.
  if (spawnPoints.empty() || !spawnPoints[size_t(index) % spawnPoints.size()]) return nullptr;
  eng::Transform* at = spawnPoints[size_t(index) % spawnPoints.size()].Get();
  eng::GameObject* go = eng::data::Spawn(world(), customerTemplate, at->position(), at->rotation(), gameObject());
  auto* c = go ? go->GetComponent<Character>() : nullptr;
  BehaviourManager* m = c ? c->GetBehaviourManager() : nullptr;
  // One test covers a failed spawn, an object without a Character and a Character without
  // behaviours; whatever was created is destroyed, so nothing half-made stays in the world.
  if (!m) {
    eng::Log::Error("People demo: " + customerTemplate + " is no person with behaviours");
    if (go) world().Destroy(go);
    return nullptr;
  }
  go->SetName("Demo Person " + std::to_string(index + 1));
  if (auto* walk = m->Get<RandomlyWalkAroundBehaviour>(); walk && wanderCenter) walk->SetMovementCenterPoint(wanderCenter.Get());
  // The template has no line behaviour of its own: the demo adds the plain one.
  auto* q = m->AddBehaviour<InteractWithCharacterLineBehaviour>();
  if (auto* cu = dynamic_cast<Customer*>(c); cu && !leavePoints.empty()) {
    // Out by the street end it came from.
    cu->targetLeavePoint = leavePoints[size_t(index) % leavePoints.size()];
  }
  m->StartABehaviour(q, BehaviourValue{line.Get()});
  people_.emplace_back(c);
  ++spawned_;
  return c;
}

void PeopleDemo::Update() {
  if (!on_) return;
  // Must run before the loop below, which uses each entry without a null check.
  std::erase_if(people_, [](const eng::Ref<Character>& r) { return !r; });
  // Counts active queueing, not the size of people_, so someone who has stopped queueing but still
  // exists leaves room for a newcomer.
  int queueing = 0;
  for (auto& p : people_)
    if (auto* m = p->GetBehaviourManager(); m && m->IsBehaviourActive(m->Get<InteractWithCharacterLineBehaviour>()))
      ++queueing;
  if (queueing < count && eng::Time::time() >= nextSpawn_) {
    SpawnOne(spawned_);
    // Counted from now, so late spawns are not caught up in a burst: 12 people at 0.6 s need at
    // least 6.6 s from first to last.
    nextSpawn_ = eng::Time::time() + spawnEvery;
  }
  if (!line || line->charactersJoinedToLine.empty()) return;
  Character* first = line->charactersJoinedToLine.front().Get();
  BehaviourManager* m = first ? first->GetBehaviourManager() : nullptr;
  auto* q = m ? m->Get<InteractWithCharacterLineBehaviour>() : nullptr;
  if (!q || !q->IsStandingAtPlace() || q->StandingTime() < serveTime) return;
  q->LeaveLine();
  m->StartABehaviour("LeaveFromBuildingBehaviour");
}

}  // namespace game
