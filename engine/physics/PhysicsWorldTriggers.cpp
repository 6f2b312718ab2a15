// Triggers (who is inside each, and the enter and exit events) and contacts between bodies.
#include "engine/physics/PhysicsWorldImpl.h"

namespace eng::physics {
using namespace internal;

// Exits for everything involving `b` (it is being removed or disabled).
void PhysicsWorld::Impl::ExitAll(Body& b) {
  if (b.trigger) {
    for (BodyId o : b.inside) Emit(b.id, o, false);
    b.inside.clear();
    return;
  }
  for (BodyId t : triggers) {
    Body* tb = Find(t);
    if (!tb) continue;
    auto it = std::lower_bound(tb->inside.begin(), tb->inside.end(), b.id);
    if (it != tb->inside.end() && *it == b.id) {
      tb->inside.erase(it);
      Emit(t, b.id, false);
    }
  }
}

void PhysicsWorld::Impl::UpdateTriggers() {
  triggersDirty = false;
  struct Collector : btCollisionWorld::ContactResultCallback {
    const Impl* impl;
    const Body* trig;
    std::vector<BodyId> found;
    bool needsCollision(btBroadphaseProxy* p) const override {
      const Body* o = BodyOf(static_cast<btCollisionObject*>(p->m_clientObject));
      if (!o || o == trig || !o->enabled || o->trigger) return false;
      if (trig->motion == Motion::Static && o->motion == Motion::Static) return false;
      return impl->matrix.Collides(trig->layer, o->layer);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > kTouchSlop) return 0;
      const btCollisionObject* other = w0->getCollisionObject() == trig->rb.get() ? w1->getCollisionObject()
                                                                                  : w0->getCollisionObject();
      if (const Body* b = BodyOf(other)) found.push_back(b->id);
      return 0;
    }
  };
  for (BodyId t : triggers) {
    Body* tb = Find(t);
    if (!tb || !tb->enabled) continue;
    Collector c;
    c.impl = this;
    c.trig = tb;
    world->contactTest(tb->rb.get(), c);
    SortUnique(c.found);
    std::vector<BodyId> exits, enters;
    std::set_difference(tb->inside.begin(), tb->inside.end(), c.found.begin(), c.found.end(),
                        std::back_inserter(exits));
    std::set_difference(c.found.begin(), c.found.end(), tb->inside.begin(), tb->inside.end(),
                        std::back_inserter(enters));
    for (BodyId o : exits) Emit(t, o, false);
    for (BodyId o : enters) Emit(t, o, true);
    tb->inside = std::move(c.found);
  }
}

// ---------------------------------------------------------------- triggers

std::vector<TriggerEvent> PhysicsWorld::TakeTriggerEvents() {
  Impl& I = *impl_;
  if (I.triggersDirty) I.UpdateTriggers();
  std::vector<TriggerEvent> out;
  out.swap(I.events);
  return out;
}

std::vector<BodyId> PhysicsWorld::BodiesInTrigger(BodyId trigger) {
  Impl& I = *impl_;
  if (I.triggersDirty) I.UpdateTriggers();
  Body* b = I.Find(trigger);
  return b && b->trigger ? b->inside : std::vector<BodyId>{};
}

// ---------------------------------------------------------------- contacts

std::vector<Contact> PhysicsWorld::Contacts() const {
  const Impl& I = *impl_;
  std::vector<Contact> out;
  std::vector<float> depth;
  int n = I.dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = I.dispatcher->getManifoldByIndexInternal(i);
    const Body* b0 = BodyOf(m->getBody0());
    const Body* b1 = BodyOf(m->getBody1());
    if (!b0 || !b1 || b0 == b1 || !b0->enabled || !b1->enabled || b0->trigger || b1->trigger) continue;
    int best = -1;
    float bestDist = kContactSlop;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      float d = m->getContactPoint(k).getDistance();
      if (d <= bestDist) {
        bestDist = d;
        best = k;
      }
    }
    if (best < 0) continue;
    const btManifoldPoint& cp = m->getContactPoint(best);
    Contact c;
    // m_normalWorldOnB points from body 1 towards body 0.
    if (b0->id < b1->id) {
      c = {b0->id, b1->id, PartOf(*b0, cp.m_index0), PartOf(*b1, cp.m_index1), FromBt(cp.m_positionWorldOnB),
           FromBt(cp.m_normalWorldOnB)};
    } else {
      c = {b1->id, b0->id, PartOf(*b1, cp.m_index1), PartOf(*b0, cp.m_index0), FromBt(cp.m_positionWorldOnA),
           -FromBt(cp.m_normalWorldOnB)};
    }
    // Compound bodies touch through several manifolds: keep the deepest per pair.
    auto it = std::find_if(out.begin(), out.end(), [&](const Contact& o) { return o.a == c.a && o.b == c.b; });
    if (it == out.end()) {
      out.push_back(c);
      depth.push_back(bestDist);
    } else if (bestDist < depth[size_t(it - out.begin())]) {
      depth[size_t(it - out.begin())] = bestDist;
      *it = c;
    }
  }
  std::sort(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  return out;
}

}  // namespace eng::physics
