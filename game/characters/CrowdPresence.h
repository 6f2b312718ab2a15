#pragma once
// Someone the walking crowd must see who is not moved by it: the player. The component sits on
// a child of that person together with a NavMeshAgent and keeps the agent where the person
// stands: each frame, before the crowd step, the child is put back on its parent (the agent
// follows by the distance moved, sliding over the mesh), so the crowd knows where the person is
// and how fast it goes, and walkers steer round it. Give the agent the person's radius, the
// most important avoidance priority (0) and no speed of its own; the agent never moves the
// person (it moves only the child, which is put back every frame).
// With a NavMeshObstacle beside the agent (carving only while still) a person standing still is
// cut out of the mesh instead: walkers plan their way round rather than steering into someone
// who never gives way, and the agent leaves the crowd until the person moves again.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class CrowdPresence : public eng::Component {
  TYPE_INFO(CrowdPresence, eng::Component)
 public:
  void Update() override;
  // Before the movement of the frame is in: the child is back on its parent when the crowd
  // steps, however the parent moved.
  int ExecutionOrder() const override { return -100; }
};

}  // namespace game
