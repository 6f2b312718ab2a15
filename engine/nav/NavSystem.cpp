/*
 * Keeps the lists of a world's enabled navigation components and runs the frame's steps over them.
 * Components register from OnEnable and leave from OnDisable; if a navigation world exists they
 * join it at once, otherwise Install takes them in later. The lists outlive the navigation world,
 * which Install creates and Drop destroys, and the ids held by the components mean something only
 * while that world lives. Install fetches the state from the world it is given, whereas the other
 * static calls use the one S() returns.
 */
#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshGate.h"
#include "engine/nav/NavMeshObstacle.h"

namespace eng::nav {

// A world's navigation (a session service). Registered components live here whether or not the
// system is installed, so installing picks up what is already enabled.
struct NavSystemState {
  NavSystemState() = default;
  ~NavSystemState() { Drop(); }
  NavSystemState(const NavSystemState&) = delete;
  NavSystemState& operator=(const NavSystemState&) = delete;
  World* world = nullptr;
  // What RemoveSystem needs to take the hook off again; it has a meaning only while nav is set.
  int systemId = 0;
  std::unique_ptr<NavWorld> nav;
  std::vector<NavMeshAgent*> agents;        // in the order they were enabled
  std::vector<NavMeshObstacle*> obstacles;
  std::vector<NavMeshGate*> gates;

  // Needs nav to be set, which both callers check. Agents read hand-made moves before Update and
  // write positions after it; the other way round, a move by game code would be overwritten before
  // it was seen.
  void Step(float dt) {
    NavWorld& n = *nav;
    for (NavMeshObstacle* o : obstacles) o->Step(n, dt);
    for (NavMeshGate* g : gates) g->Step(n);
    for (NavMeshAgent* a : agents) a->BeforeStep(n);
    n.Update(dt);
    for (NavMeshAgent* a : agents) a->AfterStep(n);
  }
  // Does nothing when not installed, so it can be called freely. The ids are cleared directly
  // instead of through Leave, because the whole navigation world goes at once; an id left behind
  // could name something else in the next one.
  void Drop() {
    if (!nav) return;
    if (world) world->RemoveSystem(systemId);
    for (NavMeshAgent* a : agents) a->id_ = {};
    for (NavMeshObstacle* o : obstacles) o->pieces_.clear();
    for (NavMeshGate* g : gates) g->id_ = {};
    nav.reset();
    world = nullptr;
    systemId = 0;
  }
};

namespace {
NavSystemState& S() { return Service<NavSystemState>(); }

// Keeps the order of the rest and does nothing for a pointer that is not in the list.
template <class T>
void Erase(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

void NavSystem::Install(World& world) {
  NavSystemState& s = world.Service<NavSystemState>();
  // The old hook and ids must be gone before new ones are given, or two systems would step the
  // same components.
  s.Drop();
  s.world = &world;
  s.nav = std::make_unique<NavWorld>();
  // The hook holds a bare pointer to the state, so it has to be removed before the state dies; the
  // destructor sees to that through Drop.
  NavSystemState* sp = &s;
  s.systemId = world.AddSystem(Phase::Navigation, [sp] {
    if (sp->nav) sp->Step(sp->world->Clock().deltaTime);
  });
  for (NavMeshObstacle* o : s.obstacles) o->Carve(*s.nav);
  for (NavMeshGate* g : s.gates) g->Join(*s.nav);
  for (NavMeshAgent* a : s.agents) a->Join(*s.nav);
}

void NavSystem::Uninstall() { S().Drop(); }

bool NavSystem::IsInstalled() { return S().nav != nullptr; }
World* NavSystem::world() { return S().world; }
NavWorld* NavSystem::navWorld() { return S().nav.get(); }

void NavSystem::Update(float scaledDt) {
  if (S().nav) S().Step(scaledDt);
}

// Also works without a navigation world: the agents' on and path flags and the gates' shut flag
// then read 0. snprintf cuts an entry at 319 characters, which a very long object path can reach.
std::string NavSystem::Dump() {
  NavSystemState& s = S();
  std::string out;
  char buf[320];
  for (NavMeshAgent* a : s.agents) {
    Vec3 p = a->transform()->position();
    const NavWorld* n = s.nav.get();
    std::snprintf(buf, sizeof buf, "agent %s on=%d path=%d stopped=%d at (%.2f, %.2f, %.2f)\n",
                  a->gameObject()->Path().c_str(), n && n->IsOnNavMesh(a->id_) ? 1 : 0,
                  n && n->HasPath(a->id_) ? 1 : 0, a->isStopped ? 1 : 0, double(p.x), double(p.y), double(p.z));
    out += buf;
  }
  for (NavMeshObstacle* o : s.obstacles) {
    Vec3 p = o->transform()->position();
    std::snprintf(buf, sizeof buf, "obstacle %s carved=%d at (%.2f, %.2f, %.2f)\n", o->gameObject()->Path().c_str(),
                  o->IsCarved() ? 1 : 0, double(p.x), double(p.y), double(p.z));
    out += buf;
  }
  for (NavMeshGate* g : s.gates) {
    Vec3 p = g->transform()->position();
    std::snprintf(buf, sizeof buf, "gate %s shut=%d at (%.2f, %.2f, %.2f)\n", g->gameObject()->Path().c_str(),
                  g->IsHolding() ? 1 : 0, double(p.x), double(p.y), double(p.z));
    out += buf;
  }
  return out;
}

void NavSystem::Register(NavMeshAgent* agent) {
  NavSystemState& s = S();
  // A second call for the same agent returns here, so it cannot join the crowd twice or be stepped
  // twice a frame.
  if (std::find(s.agents.begin(), s.agents.end(), agent) != s.agents.end()) return;
  s.agents.push_back(agent);
  if (s.nav) agent->Join(*s.nav);
}

void NavSystem::Unregister(NavMeshAgent* agent) {
  NavSystemState& s = S();
  Erase(s.agents, agent);
  if (s.nav) agent->Leave(*s.nav);
  agent->id_ = {};
}

void NavSystem::Register(NavMeshObstacle* obstacle) {
  NavSystemState& s = S();
  if (std::find(s.obstacles.begin(), s.obstacles.end(), obstacle) != s.obstacles.end()) return;
  s.obstacles.push_back(obstacle);
  if (s.nav) obstacle->Carve(*s.nav);
}

void NavSystem::Register(NavMeshGate* gate) {
  NavSystemState& s = S();
  if (std::find(s.gates.begin(), s.gates.end(), gate) != s.gates.end()) return;
  s.gates.push_back(gate);
  if (s.nav) gate->Join(*s.nav);
}

void NavSystem::Unregister(NavMeshGate* gate) {
  NavSystemState& s = S();
  Erase(s.gates, gate);
  if (s.nav) gate->Leave(*s.nav);
  gate->id_ = {};
}

void NavSystem::Unregister(NavMeshObstacle* obstacle) {
  NavSystemState& s = S();
  Erase(s.obstacles, obstacle);
  if (s.nav) obstacle->Uncarve(*s.nav);
  obstacle->pieces_.clear();
}

}  // namespace eng::nav
