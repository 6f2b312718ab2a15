/*
 * Answers scene queries and holds the physics settings on behalf of the running world's
 * SystemImpl. A query first calls Ready, which applies pending component changes, then asks the
 * simulation and translates the body and part numbers it returns into colliders. Without an
 * installed system, queries return false, null or an empty list. Settings are stored in SystemImpl
 * and also passed to the simulation when there is one, so values set before an install are there
 * for it to use.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SystemImpl.h"

namespace eng::physics {

bool Physics::queriesHitTriggers() { return SystemImpl::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { SystemImpl::Get().queriesHitTriggers = on; }

Transform* RaycastHit::transform() const { return gameObject ? gameObject->transform() : nullptr; }

namespace {
// The running simulation, brought up to date with the components; null when not installed.
SystemImpl* Ready() {
  auto& S = SystemImpl::Get();
  if (!S.Installed()) return nullptr;
  S.Flush();
  return &S;
}

// Keeps the order in which the simulation reported the parts. Several parts can resolve to the
// same collider, because PartCollider falls back to another live part, hence the search for
// duplicates.
std::vector<Collider*> CollidersOf(const SystemImpl& S, const std::vector<PartHit>& parts) {
  std::vector<Collider*> out;
  for (const PartHit& p : parts) {
    Group* g = S.GroupOfBody(p.body);
    if (!g) continue;
    Collider* c = S.PartCollider(*g, p.part);
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}
}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask, RaycastHit* hit,
                      QueryTriggers triggers) {
  SystemImpl* S = Ready();
  if (!S) return false;
  auto h = S->sim->RayCast(origin, dir, maxDistance, mask, S->HitTriggers(triggers));
  if (!h) return false;
  RaycastHit out;
  if (!S->FillHit(*h, out)) return false;
  // The caller's struct is written only on success, so a miss leaves whatever it held before.
  if (hit) *hit = out;
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                            QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  SystemImpl* S = Ready();
  if (!S) return out;
  for (const RayHit& h : S->sim->RayCastAll(origin, dir, maxDistance, mask, S->HitTriggers(triggers))) {
    RaycastHit r;
    if (S->FillHit(h, r)) out.push_back(r);
  }
  return out;
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, uint32_t mask, RaycastHit* hit,
                         QueryTriggers triggers) {
  SystemImpl* S = Ready();
  if (!S) return false;
  auto h = S->sim->SphereCast(origin, radius, dir, maxDistance, mask, S->HitTriggers(triggers));
  if (!h) return false;
  RaycastHit out;
  if (!S->FillHit(*h, out)) return false;
  if (hit) *hit = out;
  return true;
}

bool Physics::CheckSphere(Vec3 center, float radius, uint32_t mask, QueryTriggers triggers) {
  SystemImpl* S = Ready();
  return S && S->sim->CheckSphere(center, radius, mask, S->HitTriggers(triggers));
}

bool Physics::CheckBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t mask, QueryTriggers triggers) {
  SystemImpl* S = Ready();
  return S && !S->sim->OverlapBox(center, halfExtents, rotation, mask, S->HitTriggers(triggers)).empty();
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t mask, QueryTriggers triggers) {
  SystemImpl* S = Ready();
  if (!S) return {};
  return CollidersOf(*S, S->sim->OverlapSphereParts(center, radius, mask, S->HitTriggers(triggers)));
}

std::vector<Collider*> Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t mask,
                                           QueryTriggers triggers) {
  SystemImpl* S = Ready();
  if (!S) return {};
  return CollidersOf(*S, S->sim->OverlapBoxParts(center, halfExtents, rotation, mask, S->HitTriggers(triggers)));
}

Vec3 Physics::gravity() {
  auto& S = SystemImpl::Get();
  // The simulation's own value wins while it exists; the stored one is what Install will hand to
  // the next simulation.
  return S.sim ? S.sim->GetGravity() : S.gravity;
}

void Physics::SetGravity(const Vec3& g) {
  auto& S = SystemImpl::Get();
  S.gravity = g;
  if (S.sim) S.sim->SetGravity(g);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  auto& S = SystemImpl::Get();
  // The matrix stores who collides, so the flag is inverted. A layer out of range is logged by Set
  // and leaves the matrix as it was.
  S.layers.matrix.Set(a, b, !ignore);
  if (S.sim) S.sim->SetCollisionMatrix(S.layers.matrix);
}

// Collides is false for a layer out of range, so such a pair reads as ignored.
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !SystemImpl::Get().layers.matrix.Collides(a, b); }

const CollisionMatrix& Physics::collisionMatrix() { return SystemImpl::Get().layers.matrix; }

void Physics::SetCollisionMatrix(const CollisionMatrix& m) {
  auto& S = SystemImpl::Get();
  S.layers.matrix = m;
  if (S.sim) S.sim->SetCollisionMatrix(m);
}

void Physics::SyncTransforms() { PhysicsSystem::SyncTransforms(); }

PhysicsWorld* Physics::world() { return SystemImpl::Get().sim.get(); }

Collider* Physics::ColliderOf(BodyId body, Vec3 nearPoint) {
  SystemImpl* S = Ready();
  if (!S) return nullptr;
  Group* g = S->GroupOfBody(body);
  if (!g) return nullptr;
  Collider* best = nullptr;
  float bestD = 0;
  for (auto& p : g->parts)
    if (Collider* c = p.Get()) {
      Bounds b = c->WorldBounds();
      // The distance is to the bounding box, not the exact shape, and is 0 for a point inside it.
      // On a tie the earlier part stays, since only a strictly smaller distance replaces it.
      float d = glm::length(b.ClosestPoint(nearPoint) - nearPoint);
      if (!best || d < bestD) {
        best = c;
        bestD = d;
      }
    }
  return best;
}

void Physics::SetLayers(const LayerSetup& setup) {
  auto& S = SystemImpl::Get();
  S.layers = setup;
  S.dirty = true;  // movers by layer may have changed
  if (S.sim) S.sim->SetCollisionMatrix(setup.matrix);
}

const LayerSetup& Physics::layers() { return SystemImpl::Get().layers; }

WalkRole Physics::WalkRoleOf(const Collider& c) {
  // These exclusions come before any look at the layer, so a trigger on a floor layer is still
  // None.
  if (c.isTrigger || c.GetTypeInfo().IsA(CharacterController::StaticType()) || c.attachedRigidbody())
    return WalkRole::None;
  const GameObject* go = c.gameObject();
  if (!go) return WalkRole::None;
  const LayerSetup& l = layers();
  const uint32_t bit = Bit(go->layer());
  // Floor is tested first: a layer that is in both masks counts as floor. An object with a layer
  // out of range gets bit 0 and matches neither.
  if (l.floorLayers & bit) return WalkRole::Floor;
  if (l.solidLayers & bit) return WalkRole::Solid;
  return WalkRole::None;
}

std::vector<Collider*> Physics::AllColliders() {
  std::vector<Collider*> out;
  // Slots of colliders that were switched off stay in the list, emptied, until Reconcile compacts
  // it.
  for (auto& r : SystemImpl::Get().colliders)
    if (Collider* c = r.Get()) out.push_back(c);
  return out;
}

}  // namespace eng::physics
