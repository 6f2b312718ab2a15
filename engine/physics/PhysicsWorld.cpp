// The world: Bullet's dynamics world, the fixed step, gravity and the layer matrix.
#include "engine/physics/PhysicsWorldImpl.h"

namespace eng::physics {
using namespace internal;

// Owns the Bullet world and drives it one fixed step at a time, with trigger evaluation around
// each step. Gravity and layer changes are pushed out to the bodies already held, because those
// carry their own copy of such settings. Bodies live in one map keyed by id, disabled ones
// included, though Bullet holds just the enabled ones.
PhysicsWorld::Impl::Impl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    config.get());
  world->setGravity(btVector3(0, -9.81f, 0));
  world->getPairCache()->setOverlapFilterCallback(&pairFilter);
  // Bounds are brought up to date where bodies move (Place, Move) and for awake bodies in the
  // step; the still rest of the level costs the step nothing.
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  // Disabled bodies are not in Bullet's world, so there is nothing to remove for them.
  for (auto& [id, b] : bodies)
    if (b->enabled) world->removeRigidBody(b->rb.get());
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---------------------------------------------------------------- simulation

void PhysicsWorld::Step(float fixedDt) {
  Impl& I = *impl_;
  if (!Finite(fixedDt) || fixedDt <= 0) {
    Warn("Step: time step must be positive; skipped");
    return;
  }
  // Reports pending changes at the poses before the step; otherwise a body placed in a trigger and
  // carried out by this step would go unnoticed.
  if (I.triggersDirty && I.triggerEvents) I.UpdateTriggers();
  // Zero substeps makes Bullet advance by exactly fixedDt, without its own accumulator or
  // interpolation.
  I.world->stepSimulation(fixedDt, 0, fixedDt);
  I.UpdateTriggers();
}

void PhysicsWorld::SetGravity(Vec3 g) {
  Impl& I = *impl_;
  if (!Finite(g)) return Warn("SetGravity: not finite; ignored");
  I.world->setGravity(ToBt(g));
  for (auto& [id, b] : I.bodies)
    if (b->motion == Motion::Dynamic && b->useGravity) {
      // Bullet's world hands new gravity just to active bodies it contains, so sleeping and
      // disabled ones get it here.
      b->rb->setGravity(ToBt(g));
      // A sleeping body would otherwise hang where it rests, even if gravity now pulls it
      // elsewhere.
      if (b->enabled) b->rb->activate(true);
    }
}

Vec3 PhysicsWorld::GetGravity() const { return FromBt(impl_->world->getGravity()); }

const CollisionMatrix& PhysicsWorld::GetCollisionMatrix() const { return impl_->matrix; }

void PhysicsWorld::SetCollisionMatrix(const CollisionMatrix& m) {
  Impl& I = *impl_;
  if (m == I.matrix) return;
  I.matrix = m;
  std::vector<Body*> order;
  for (auto& [id, b] : I.bodies) order.push_back(b.get());
  // Sorting by id keeps the refresh order independent of the map's iteration order.
  std::sort(order.begin(), order.end(), [](Body* a, Body* b) { return a->id < b->id; });
  for (Body* b : order) I.Refresh(*b);
  I.triggersDirty = true;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  // Edits a copy: changing the stored matrix directly would make the equality test in
  // SetCollisionMatrix skip the refresh.
  CollisionMatrix m = impl_->matrix;
  m.Set(a, b, collide);
  SetCollisionMatrix(m);
}

size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }

}  // namespace eng::physics
