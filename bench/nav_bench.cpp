// Navigation costs on a store-sized level: building the mesh from the level's colliders (part of
// the game's boot), one crowd step with 30 walking customers, and carving a moved obstacle.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Colliders.h"
#include "game/core/PhysicsLayers.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using eng::World;
using eng::nav::NavMesh;
using eng::nav::NavMeshAgent;
using eng::nav::NavMeshObstacle;
using eng::nav::NavSystem;
namespace layer = game::layers;

constexpr float kDt = 1.f / 60.f;

GameObject* Box(World& w, int lay, Vec3 pos, Vec3 size, float yawDeg = 0) {
  GameObject* go = w.CreateObject("Box");
  go->SetLayer(lay);
  go->transform()->SetPositionAndRotation(pos, eng::math::Euler(0, yawDeg, 0));
  go->AddComponent<eng::BoxCollider>()->size = size;
  return go;
}

// 60 x 60 m: a 30 x 40 m shop (walls with an entrance, rows of shelves, cabins along the back,
// a checkout) beside a street with props.
void BuildLevel(World& w) {
  Box(w, layer::kGround, {0, -0.1f, 0}, {60, 0.2f, 60});
  // Shop walls; the entrance is a 3 m gap in the front (x = 10) wall.
  Box(w, layer::kWall, {-20, 1.5f, 0}, {0.2f, 3, 40});
  Box(w, layer::kWall, {-5, 1.5f, -20}, {30, 3, 0.2f});
  Box(w, layer::kWall, {-5, 1.5f, 20}, {30, 3, 0.2f});
  Box(w, layer::kWall, {10, 1.5f, -11.5f}, {0.2f, 3, 17});
  Box(w, layer::kWall, {10, 1.5f, 11.5f}, {0.2f, 3, 17});
  // Level edges.
  Box(w, layer::kWall, {30, 1.5f, 0}, {0.2f, 3, 60});
  Box(w, layer::kWall, {-30, 1.5f, 0}, {0.2f, 3, 60});
  Box(w, layer::kWall, {0, 1.5f, -30}, {60, 3, 0.2f});
  Box(w, layer::kWall, {0, 1.5f, 30}, {60, 3, 0.2f});
  // Shelves: 6 rows of 8 along z.
  for (int row = 0; row < 6; ++row)
    for (int i = 0; i < 8; ++i)
      Box(w, layer::kFurniture, {-16.f + float(row) * 3.2f, 0.9f, -14.f + float(i) * 3.5f}, {0.8f, 1.8f, 2.4f});
  // Cabins along the back wall (three walls each).
  for (int i = 0; i < 8; ++i) {
    float z = -17.f + float(i) * 4.5f;
    Box(w, layer::kWall, {-18.5f, 1.2f, z - 1.f}, {3, 2.4f, 0.1f});
    Box(w, layer::kWall, {-18.5f, 1.2f, z + 1.f}, {3, 2.4f, 0.1f});
  }
  // Checkout and a few turned tables.
  Box(w, layer::kFurniture, {6, 0.5f, -4}, {1, 1, 4});
  for (int i = 0; i < 6; ++i) Box(w, layer::kDefault, {2.f + float(i % 3) * 2.5f, 0.4f, 6.f + float(i / 3) * 3.f}, {1, 0.8f, 1}, 25);
  // Street props: benches, lamps, bins.
  for (int i = 0; i < 20; ++i) Box(w, layer::kDefault, {18.f + float(i % 2) * 8.f, 0.5f, -27.f + float(i) * 2.8f}, {0.6f, 1, 1.6f});
}

struct Scene {
  std::unique_ptr<World> world = std::make_unique<World>();
  std::vector<NavMeshAgent*> agents;
  Scene() {
    eng::Log::SetConsole(false);
    eng::Random::Seed(11);
    eng::Time::SetTimeScale(1);
    game::layers::InstallPhysicsLayers();
    BuildLevel(*world);
  }
  void AddAgents(int n) {
    for (int i = 0; i < n; ++i) {
      GameObject* go = world->CreateObject("Customer");
      go->transform()->SetPosition({15.f + float(i % 3), 0, -25.f + float(i) * 1.6f});
      auto* a = go->AddComponent<NavMeshAgent>();
      a->stoppingDistance = 0.6f;
      agents.push_back(a);
    }
  }
  // Customers that arrived pick somewhere else to go, inside the shop or out on the street.
  void Retarget() {
    for (NavMeshAgent* a : agents)
      if (!a->hasPath()) {
        Vec3 p;
        if (NavMesh::RandomPointInCircle(a->transform()->position(), 15, &p)) a->SetDestination(p);
      }
  }
};

void BM_NavBuildStoreLevel(benchmark::State& state) {
  Scene s;
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::BuildFromWorld(*s.world));
  state.counters["triangles"] = double(NavMesh::Triangles().size() / 3);
}
BENCHMARK(BM_NavBuildStoreLevel)->Unit(benchmark::kMillisecond);

// One frame of the crowd: 30 agents walking, through the components (Transforms written).
void BM_NavCrowdStep30(benchmark::State& state) {
  Scene s;
  NavMesh::BuildFromWorld(*s.world);
  s.AddAgents(30);
  for (int i = 0; i < 120; ++i) {  // spread out first
    s.Retarget();
    s.world->Step(kDt);
  }
  for (auto _ : state) {
    s.Retarget();
    NavSystem::Update(kDt);
  }
  int walking = 0;
  for (NavMeshAgent* a : s.agents) walking += a->hasPath() ? 1 : 0;
  state.counters["walking"] = walking;
}
BENCHMARK(BM_NavCrowdStep30)->Unit(benchmark::kMicrosecond);

// A piece of furniture put down somewhere else: re-carved, the tiles it touches rebuilt, and the
// walking agents re-planned.
void BM_NavObstacleMoved(benchmark::State& state) {
  Scene s;
  NavMesh::BuildFromWorld(*s.world);
  s.AddAgents(30);
  s.Retarget();
  GameObject* go = s.world->CreateObject("Sofa");
  go->transform()->SetPosition({0, 0.4f, 14});
  auto* o = go->AddComponent<NavMeshObstacle>();
  o->size = {2, 0.8f, 1};
  o->carveOnlyStationary = false;
  NavSystem::Update(kDt);
  float x = 0;
  for (auto _ : state) {
    x = x > 4 ? -4 : x + 1;
    go->transform()->SetPosition({x, 0.4f, 14});
    NavSystem::Update(kDt);
  }
}
BENCHMARK(BM_NavObstacleMoved)->Unit(benchmark::kMicrosecond);

}  // namespace
