// Once warm, the crowd step and the queries game code makes every frame take nothing from the
// heap: walkers crossing the level through its door and back, re-asking for their destination
// twice a second, the door's gate shutting and opening, and the components writing Transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Colliders.h"
#include "tests/engine/TestLayers.h"
#include "tests/engine/nav/TestLevel.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/SessionTest.h"

namespace {

using eng::Vec3;
using eng::nav::AgentId;
using eng::nav::NavWorld;

constexpr float kDt = 1.f / 60.f;

using NavSteadyState = SessionTest;

// The same step runs twice over: a first stretch lets buffers grow to their working size, then a
// second of equal length is counted.
TEST_F(NavSteadyState, ACrowdStepAndItsQueriesAllocateNothingOnceWarm) {
  eng::Random::Seed(5);
  NavWorld nav;
  eng::nav::BuildInput in = navtest::Level();
  const eng::nav::BuildBox doorway{{0, 1, 0}, {0.5f, 1, navtest::kDoorHalfWidth}, 0};
  in.gateAreas.push_back(doorway);
  ASSERT_TRUE(nav.Build(in));
  const eng::nav::GateId gate = nav.AddGate(doorway.center, doorway.halfExtents);
  std::vector<AgentId> walkers;
  const Vec3 ends[2] = {{-6, 0, -6}, {6, 0, 6}};
  // Four across and three deep, x -7 to -4 and z -7 to -5, all on one side of the wall.
  for (int i = 0; i < 12; ++i) walkers.push_back(nav.AddAgent({-7.f + float(i % 4), 0, -7.f + float(i / 4)}));
  int frame = 0;
  auto step = [&] {
    const int f = frame++;
    if (f % 30 == 0)  // as a walk behaviour re-asks
      for (size_t i = 0; i < walkers.size(); ++i) {
        // Neighbours head for opposite ends and swap every 600 frames. Walker 4 starts with the
        // first end, shifted by 1 in x and 0.6 in z, to (-5, 0, -5.4).
        const Vec3 end = ends[(f / 600 + i) % 2] + Vec3(float(i % 3), 0, float(i / 3) * 0.6f);
        nav.SetDestination(walkers[i], end);
      }
    // Shut for 120 frames, two seconds, in each round of 600. The counted stretch, frames 1300 to
    // 2599, has two full closings, at 1400 and 2000.
    if (f % 600 == 200) nav.SetGateShut(gate, true);
    if (f % 600 == 320) nav.SetGateShut(gate, false);
    // The answers are not looked at; the calls are here for what they might allocate.
    Vec3 p;
    nav.SamplePosition({1, 0, 1}, 0.5f, p);
    nav.RandomPointAround({2, 0, 2}, 3, p);
    eng::nav::NavHit hit;
    nav.Raycast({-3, 0, 0}, {3, 0, 0}, hit);
    nav.Update(kDt);
  };
  for (int i = 0; i < 1300; ++i) step();
  alloc_count::Scope allocs;
  for (int i = 0; i < 1300; ++i) step();
  // Read before any check, since a failing one builds its message on the heap.
  const alloc_count::Counts taken = allocs.Taken();
  int crossed = 0;
  // All began at x -4 or less, so a positive x proves someone came through the door and the count
  // wasn't taken over an idle crowd.
  for (AgentId a : walkers) crossed += nav.Position(a).x > 0;
  EXPECT_GT(crossed, 0) << "nobody walked";
  EXPECT_EQ(taken.allocations, 0u) << taken.bytes << " bytes in " << taken.allocations << " blocks";
}

TEST_F(NavSteadyState, TheComponentsStepAllocatesNothingOnceWarm) {
  eng::Random::Seed(6);
  eng::physics::test::UseTestLayers();
  // Installed before any agent component exists, and taken out again at the end of the test.
  eng::nav::NavSystem::Install(world());
  eng::GameObject* floor = world().CreateObject("Floor");
  floor->SetLayer(eng::physics::test::layer::kGround);
  floor->transform()->SetPosition({0, -0.1f, 0});
  // Centred at y -0.1 and 0.2 thick, so its top lies at 0, where the walkers are placed. It must
  // be there before the mesh is built from the world.
  floor->AddComponent<eng::physics::BoxCollider>()->size = {20, 0.2f, 20};
  ASSERT_TRUE(eng::nav::NavMesh::BuildFromWorld(world()));
  std::vector<eng::nav::NavMeshAgent*> agents;
  for (int i = 0; i < 8; ++i) {
    eng::GameObject* go = world().CreateObject("Walker" + std::to_string(i));
    go->transform()->SetPosition({-6.f + float(i), 0, -6});
    agents.push_back(go->AddComponent<eng::nav::NavMeshAgent>());
  }
  int frame = 0;
  // Each walker keeps its own x and goes between z 6 and -6, turning every 300 frames. Both
  // stretches of 700 frames thus hold two turns: 300 and 600, then 900 and 1200.
  auto step = [&] {
    const int f = frame++;
    if (f % 30 == 0)
      for (size_t i = 0; i < agents.size(); ++i)
        agents[i]->SetDestination({-6.f + float(i), 0, (f / 300) % 2 ? -6.f : 6.f});
    world().Step(kDt);
  };
  for (int i = 0; i < 700; ++i) step();
  alloc_count::Scope allocs;
  for (int i = 0; i < 700; ++i) step();
  const alloc_count::Counts taken = allocs.Taken();
  EXPECT_EQ(taken.allocations, 0u) << taken.bytes << " bytes in " << taken.allocations << " blocks";
  eng::nav::NavSystem::Uninstall();
}

}  // namespace
