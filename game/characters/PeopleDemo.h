#pragma once
// A crowd for looking at people: screenshots, tuning walks and queues. OFF unless the run's
// debug switch named by `debugSwitch` is on (a per-run option, never saved), so a normal run
// never sees it:
//   flushmart --debug people-demo [--screenshot q.png --at 20 ...]
// While on, people from the template come from the spawn points in turn (one every
// `spawnEvery` seconds until `count` are about), walk into the shop and queue in `line`. The
// person at the front waits `serveTime` seconds and leaves by the nearer leave point, the
// others move up and newcomers keep the crowd at `count`. With `viewCamera` set (a virtual
// camera, disabled in the level, of a priority above the game's) that camera is live while the
// demo runs. People queue with InteractWithCharacterLineBehaviour, added to each at spawn. They
// walk in through the shop's doors: `openDoors` (the doors' opening switch) is pressed when the
// demo starts.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace eng {
class VirtualCamera;
}

namespace game {

class Character;
class CharacterLine;
class DoorInteractableObject;

class PeopleDemo : public eng::Component {
  TYPE_INFO(PeopleDemo, eng::Component)
 public:
  std::string debugSwitch = "people-demo";
  std::string customerTemplate = "Customer";
  int count = 12;
  float spawnEvery = 0.6f;
  float serveTime = 6;
  eng::Ref<CharacterLine> line;
  std::vector<eng::Ref<eng::Transform>> spawnPoints;
  std::vector<eng::Ref<eng::Transform>> leavePoints;
  eng::Ref<eng::Transform> wanderCenter;
  eng::Ref<eng::VirtualCamera> viewCamera;
  eng::Ref<DoorInteractableObject> openDoors;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  bool IsOn() const { return on_; }
  int Spawned() const { return spawned_; }
  // One person at spawn point `index` (mod the count), queueing at once. Null without a template.
  Character* SpawnOne(int index);

 private:
  bool on_ = false;
  int spawned_ = 0;
  float nextSpawn_ = 0;
  std::vector<eng::Ref<Character>> people_;
};

}  // namespace game
