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

namespace {

// Do two convex shapes touch? GJK alone answers that: it measures the gap between the cores of
// the shapes (without their margins); the shapes touch when it is no more than the margins, or
// when the cores overlap (then GJK gives up measuring).
bool ConvexTouch(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
  btGjkEpaSolver2::sResults r;
  if (!btGjkEpaSolver2::Distance(a, ta, b, tb, tb.getOrigin() - ta.getOrigin(), r)) return true;
  return r.distance <= a->getMargin() + b->getMargin() + kTouchSlop;
}

// The convex parts of a body (its shape, or the children of its compound) in the world, into
// `out`; false when a part is not convex (a triangle mesh).
bool ConvexParts(const btCollisionObject* o, std::vector<ConvexPart>& out) {
  out.clear();
  const btCollisionShape* s = o->getCollisionShape();
  if (!s) return true;
  if (!s->isCompound()) {
    if (!s->isConvex()) return false;
    out.push_back({static_cast<const btConvexShape*>(s), o->getWorldTransform()});
    return true;
  }
  auto* c = static_cast<const btCompoundShape*>(s);
  for (int i = 0; i < c->getNumChildShapes(); ++i) {
    const btCollisionShape* child = c->getChildShape(i);
    if (!child->isConvex()) return false;
    out.push_back({static_cast<const btConvexShape*>(child), o->getWorldTransform() * c->getChildTransform(i)});
  }
  return true;
}

}  // namespace

void PhysicsWorld::Impl::UpdateTriggers() {
  triggersDirty = false;
  // Who might touch a trigger: the broadphase's bodies whose bounds meet its bounds.
  struct Candidates : btBroadphaseAabbCallback {
    const Impl* impl;
    const Body* trig;
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      const Body* b = BodyOf(o);
      if (!b || b == trig || !b->enabled || b->trigger) return true;
      if (trig->motion == Motion::Static && b->motion == Motion::Static) return true;
      if (impl->matrix.Collides(trig->layer, b->layer)) out->push_back(o);
      return true;
    }
  };
  // The exact test for shapes GJK cannot take alone.
  struct Touch : btCollisionWorld::ContactResultCallback {
    bool touched = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      if (cp.getDistance() <= kTouchSlop) touched = true;
      return 0;
    }
  };
  for (BodyId t : triggers) {
    Body* tb = Find(t);
    if (!tb || !tb->enabled) continue;
    btCollisionObject* trig = tb->rb.get();
    btVector3 mn, mx;
    trig->getCollisionShape()->getAabb(trig->getWorldTransform(), mn, mx);
    candidates_.clear();
    Candidates cand;
    cand.impl = this;
    cand.trig = tb;
    cand.out = &candidates_;
    broadphase->aabbTest(mn, mx, cand);
    found_.clear();
    // Convex against convex by GJK (nothing allocated); Bullet's own contact test where a part
    // is a triangle mesh.
    const bool trigConvex = ConvexParts(trig, trigParts_);
    for (const btCollisionObject* o : candidates_) {
      bool touch = false;
      if (trigConvex && ConvexParts(o, otherParts_)) {
        for (const ConvexPart& a : trigParts_)
          for (const ConvexPart& b : otherParts_) touch = touch || ConvexTouch(a.shape, a.world, b.shape, b.world);
      } else {
        Touch exact;
        world->contactPairTest(trig, const_cast<btCollisionObject*>(o), exact);
        touch = exact.touched;
      }
      if (touch) found_.push_back(BodyOf(o)->id);
    }
    SortUnique(found_);
    exits_.clear();
    enters_.clear();
    std::set_difference(tb->inside.begin(), tb->inside.end(), found_.begin(), found_.end(),
                        std::back_inserter(exits_));
    std::set_difference(found_.begin(), found_.end(), tb->inside.begin(), tb->inside.end(),
                        std::back_inserter(enters_));
    for (BodyId o : exits_) Emit(t, o, false);
    for (BodyId o : enters_) Emit(t, o, true);
    tb->inside.assign(found_.begin(), found_.end());
  }
}

// ---------------------------------------------------------------- triggers

std::vector<TriggerEvent> PhysicsWorld::TakeTriggerEvents() {
  std::vector<TriggerEvent> out;
  TakeTriggerEvents(out);
  return out;
}

void PhysicsWorld::TakeTriggerEvents(std::vector<TriggerEvent>& out) {
  Impl& I = *impl_;
  if (I.triggersDirty) I.UpdateTriggers();
  out.clear();
  out.swap(I.events);
}

std::vector<BodyId> PhysicsWorld::BodiesInTrigger(BodyId trigger) {
  std::vector<BodyId> out;
  BodiesInTrigger(trigger, out);
  return out;
}

void PhysicsWorld::SetTriggerEvents(bool on) {
  impl_->triggerEvents = on;
  if (!on) impl_->events.clear();
}

void PhysicsWorld::BodiesInTrigger(BodyId trigger, std::vector<BodyId>& out) {
  Impl& I = *impl_;
  if (I.triggersDirty) I.UpdateTriggers();
  out.clear();
  if (Body* b = I.Find(trigger); b && b->trigger) out.assign(b->inside.begin(), b->inside.end());
}

// ---------------------------------------------------------------- contacts

std::vector<Contact> PhysicsWorld::Contacts() const {
  std::vector<Contact> out;
  Contacts(out);
  return out;
}

void PhysicsWorld::Contacts(std::vector<Contact>& out) const {
  const Impl& I = *impl_;
  out.clear();
  std::vector<float>& depth = I.contactDepth_;
  depth.clear();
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
}

}  // namespace eng::physics
