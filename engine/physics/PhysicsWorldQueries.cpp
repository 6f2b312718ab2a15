// Scene queries: rays, sphere casts and overlap tests.
#include "engine/physics/PhysicsWorldImpl.h"

namespace eng::physics {
using namespace internal;

namespace {

// Which bodies a query looks at.
struct QueryFilter {
  // One bit per layer, tested against the body's own layer. The collision matrix plays no part,
  // since a query has no layer of its own.
  uint32_t mask = kAllLayers;
  bool hitTriggers = false;
  BodyId ignore = kNoBody;
  // Objects without a Body behind them and disabled bodies are refused first. The callbacks below
  // use this in place of Bullet's group and mask test, which would drop triggers whatever
  // `hitTriggers` says, because they sit in the world with an empty mask.
  bool Accepts(const btCollisionObject* o) const {
    const Body* b = BodyOf(o);
    if (!b || !b->enabled) return false;
    if (b->id == ignore) return false;
    if (b->trigger && !hitTriggers) return false;
    return (Bit(b->layer) & mask) != 0;
  }
};

// Bullet's closest-hit ray plus the compound child that was hit, which the base class does not
// keep.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  int child = -1;
  ClosestRay(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accepts(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // The shape info is valid only during this call, so the child is read now. Bullet reports
    // successively nearer hits to a closest-hit callback, so the last value written belongs to the
    // hit the base class ends up with.
    child = ChildFromInfo(r.m_collisionObject, r.m_localShapeInfo);
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
  QueryFilter filter;
  // Runs parallel to the base class's hit arrays: entry i is the child for m_collisionObjects[i].
  std::vector<int> children;
  AllRays(const btVector3& from, const btVector3& to, QueryFilter f)
      : AllHitsRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accepts(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // Exactly one push per call, -1 included, because the base class also appends one entry per
    // call. Skipping one would shift the part of every later hit.
    children.push_back(ChildFromInfo(r.m_collisionObject, r.m_localShapeInfo));
    return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

// Collects bodies whose shapes overlap the query object (penetration or touch).
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  // The query's own object, compared by address to tell which side of a contact is the other body.
  const btCollisionObject* self;
  QueryFilter filter;
  bool stopAtFirst = false;
  std::vector<BodyId>* found;
  std::vector<PartHit>* parts;  // may be null
  OverlapCollector(const btCollisionObject* s, QueryFilter f, bool first, std::vector<BodyId>* into,
                   std::vector<PartHit>* partsInto)
      : self(s), filter(f), stopAtFirst(first), found(into), parts(partsInto) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    // Once something is found, the remaining candidates are turned away before their costly shape
    // tests. The body that was found may still have added several entries.
    if (stopAtFirst && !found->empty()) return false;
    return filter.Accepts(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet can report points that are still apart. With the slop at 0, a distance of -0.002 or
    // exactly 0 counts and 0.001 does not.
    if (cp.getDistance() > kTouchSlop) return 0;
    // Bullet may hand over the pair in either order, so the other body and its child index must
    // both be taken from the side that is not `self`.
    bool selfIsA = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
    if (const Body* b = BodyOf(other)) {
      // Runs once per contact point, so one body can be pushed several times; Overlap removes the
      // repeats.
      found->push_back(b->id);
      if (parts) parts->push_back({b->id, PartOf(*b, selfIsA ? index1 : index0)});
    }
    return 0;
  }
};

}  // namespace

namespace {
// Checks a ray and rewrites `dir` and `maxDistance` in place. Callers rely on the unit direction
// to turn Bullet's hit fraction into a distance: dir (0,0,4) with maxDistance 10 becomes (0,0,1),
// the ray ends 10 units away, and a fraction of 0.25 means 2.5 units.
bool RayArgs(Vec3 origin, Vec3& dir, float& maxDistance, const char* where) {
  if (!Finite(origin) || !Finite(dir)) {
    Warn(std::string(where) + ": ray is not finite; no hit");
    return false;
  }
  float len = glm::length(dir);
  if (len < 1e-8f) {
    Warn(std::string(where) + ": ray direction is zero; no hit");
    return false;
  }
  dir /= len;
  // NaN needs its own test because it compares false with `<= 0`. Infinity passes and is cut to
  // kMaxRayLength below, which keeps the end point finite.
  if (std::isnan(maxDistance) || maxDistance <= 0) return false;
  maxDistance = std::min(maxDistance, kMaxRayLength);
  return true;
}
}  // namespace

std::optional<RayHit> PhysicsWorld::RayCast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                            bool hitTriggers, BodyId ignore) const {
  if (!RayArgs(origin, dir, maxDistance, "RayCast")) return std::nullopt;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  ClosestRay cb(from, to, QueryFilter{mask, hitTriggers, ignore});
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  const Body* b = BodyOf(cb.m_collisionObject);
  if (!b) return std::nullopt;
  btVector3 n = cb.m_hitNormalWorld;
  // A zero normal is passed on as it is, since normalising it would divide by zero.
  if (n.length2() > 0) n.normalize();
  return RayHit{b->id, FromBt(cb.m_hitPointWorld), FromBt(n), cb.m_closestHitFraction * maxDistance,
                PartOf(*b, cb.child)};
}

// Returns at most one hit per body, the nearest, ordered by distance.
std::vector<RayHit> PhysicsWorld::RayCastAll(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                             bool hitTriggers, BodyId ignore) const {
  std::vector<RayHit> out;
  if (!RayArgs(origin, dir, maxDistance, "RayCastAll")) return out;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  AllRays cb(from, to, QueryFilter{mask, hitTriggers, ignore});
  impl_->world->rayTest(from, to, cb);
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    const Body* b = BodyOf(cb.m_collisionObjects[i]);
    if (!b) continue;
    btVector3 n = cb.m_hitNormalWorld[i];
    if (n.length2() > 0) n.normalize();
    int child = i < int(cb.children.size()) ? cb.children[i] : -1;
    RayHit h{b->id, FromBt(cb.m_hitPointWorld[i]), FromBt(n), cb.m_hitFractions[i] * maxDistance, PartOf(*b, child)};
    // A body made of several shapes or triangles can be hit more than once. If body 7 is reported
    // at 3.0 and then at 1.5, its entry is replaced whole, so point, normal and part stay
    // consistent with the distance.
    auto it = std::find_if(out.begin(), out.end(), [&](const RayHit& o) { return o.body == h.body; });
    if (it == out.end())
      out.push_back(h);
    else if (h.distance < it->distance)
      *it = h;
  }
  // Equal distances fall back to the body id, so the order does not depend on how Bullet walked
  // the world.
  std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.body < b.body;
  });
  return out;
}

namespace {
// Bodies (and, with `parts`, their shapes) overlapping `shape` at `t`, into `found` (cleared
// first); sorted and each once.
void Overlap(const btCollisionWorld& world, btCollisionShape& shape, const btTransform& t, QueryFilter filter,
             bool first, std::vector<BodyId>& found, std::vector<PartHit>* parts = nullptr) {
  // A temporary object that is not added to the world; contactTest needs just its shape and
  // transform.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(t);
  // Must come before the test: with `first` set, the collector reads a non-empty list as "already
  // found", so leftover ids would make it refuse every body.
  found.clear();
  if (parts) parts->clear();
  OverlapCollector c(&probe, filter, first, &found, parts);
  const_cast<btCollisionWorld&>(world).contactTest(&probe, c);
  // SphereCast runs a binary search on this list, so the sorted order is part of the contract.
  SortUnique(found);
  if (parts) {
    // Sorting by body and then part puts equal pairs side by side, which std::unique needs. (4,1),
    // (2,0), (4,1) ends as (2,0), (4,1).
    std::sort(parts->begin(), parts->end(), [](const PartHit& a, const PartHit& b) {
      return a.body != b.body ? a.body < b.body : a.part < b.part;
    });
    parts->erase(std::unique(parts->begin(), parts->end()), parts->end());
  }
}

bool SphereArgs(Vec3 c, float& r, const char* where) {
  if (!Finite(c) || !Finite(r) || r < 0) {
    Warn(std::string(where) + ": sphere is not finite or has a negative radius; nothing found");
    return false;
  }
  // A radius of 0 is accepted as a point query and raised to the smallest usable size; the
  // caller's variable is changed.
  r = std::max(r, kMinExtent);
  return true;
}
}  // namespace

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, uint32_t mask, bool hitTriggers) const {
  if (!SphereArgs(center, radius, "CheckSphere")) return false;
  btSphereShape s(radius);
  // Uses the world's scratch list to avoid an allocation. Its contents last only until the next
  // query that borrows it, even though these methods are const.
  Overlap(*impl_->world, s, btTransform(btQuaternion::getIdentity(), ToBt(center)),
          QueryFilter{mask, hitTriggers, kNoBody}, true, impl_->queryFound_);
  return !impl_->queryFound_.empty();
}

std::vector<BodyId> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t mask, bool hitTriggers) const {
  std::vector<BodyId> out;
  if (!SphereArgs(center, radius, "OverlapSphere")) return out;
  btSphereShape s(radius);
  Overlap(*impl_->world, s, btTransform(btQuaternion::getIdentity(), ToBt(center)),
          QueryFilter{mask, hitTriggers, kNoBody}, false, out);
  return out;
}

std::vector<BodyId> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t mask,
                                             bool hitTriggers) const {
  if (!Finite(center) || !Finite(halfExtents)) {
    Warn("OverlapBox: box is not finite; nothing found");
    return {};
  }
  if (!CleanRotation(rotation, "OverlapBox")) return {};
  // Signs are dropped and flat sides thickened: (-1, 0, 2) becomes (1, 0.001, 2).
  Vec3 h = glm::max(glm::abs(halfExtents), Vec3(kMinExtent));
  btBoxShape box(ToBt(h));
  // The margin is held to a fifth of the thinnest half size, so it cannot swallow a thin box. A
  // half size of 0.1 gives 0.02, while 0.2 and above keep the full 0.04.
  box.setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
  std::vector<BodyId> out;
  Overlap(*impl_->world, box, btTransform(ToBt(rotation), ToBt(center)), QueryFilter{mask, hitTriggers, kNoBody},
          false, out);
  return out;
}

std::vector<PartHit> PhysicsWorld::OverlapSphereParts(Vec3 center, float radius, uint32_t mask,
                                                     bool hitTriggers) const {
  std::vector<PartHit> parts;
  if (!SphereArgs(center, radius, "OverlapSphereParts")) return parts;
  btSphereShape s(radius);
  // The body list is needed only as working space here; the result is `parts`.
  Overlap(*impl_->world, s, btTransform(btQuaternion::getIdentity(), ToBt(center)),
          QueryFilter{mask, hitTriggers, kNoBody}, false, impl_->queryFound_, &parts);
  return parts;
}

std::vector<PartHit> PhysicsWorld::OverlapBoxParts(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t mask,
                                                   bool hitTriggers) const {
  std::vector<PartHit> parts;
  if (!Finite(center) || !Finite(halfExtents)) {
    Warn("OverlapBoxParts: box is not finite; nothing found");
    return parts;
  }
  // An unusable rotation finds nothing rather than falling back to an unrotated box.
  if (!CleanRotation(rotation, "OverlapBoxParts")) return parts;
  Vec3 h = glm::max(glm::abs(halfExtents), Vec3(kMinExtent));
  btBoxShape box(ToBt(h));
  box.setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
  Overlap(*impl_->world, box, btTransform(ToBt(rotation), ToBt(center)), QueryFilter{mask, hitTriggers, kNoBody},
          false, impl_->queryFound_, &parts);
  return parts;
}

std::optional<RayHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                                               uint32_t mask, bool hitTriggers, BodyId ignore) const {
  if (!RayArgs(origin, dir, maxDistance, "SphereCast")) return std::nullopt;
  if (!SphereArgs(origin, radius, "SphereCast")) return std::nullopt;
  // What the sphere already overlaps where it starts is not in the way.
  std::vector<BodyId>& skip = impl_->queryFound_;
  {
    btSphereShape start(radius);
    // `ignore` is left out here because the cast's own filter refuses that body anyway. `skip`
    // refers to the shared scratch list, so no other query may use that list until the sweep is
    // done.
    Overlap(*impl_->world, start, btTransform(btQuaternion::getIdentity(), ToBt(origin)),
            QueryFilter{mask, hitTriggers, kNoBody}, false, skip);
  }
  struct Cb : btCollisionWorld::ClosestConvexResultCallback {
    QueryFilter filter;
    const std::vector<BodyId>* skip = nullptr;
    int child = -1;
    Cb(const btVector3& from, const btVector3& to, QueryFilter f) : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      if (!filter.Accepts(o)) return false;
      const Body* b = BodyOf(o);
      // `b` cannot be null once Accepts has passed. A body overlapped at the start is skipped as a
      // whole, including any of its shapes further along the path.
      return !std::binary_search(skip->begin(), skip->end(), b->id);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      // Read during the call for the same reason as in ClosestRay.
      child = ChildFromInfo(r.m_hitCollisionObject, r.m_localShapeInfo);
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
  };
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  Cb cb(from, to, QueryFilter{mask, hitTriggers, ignore});
  cb.skip = &skip;
  btSphereShape sphere(radius);
  impl_->world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), cb, 0);
  if (!cb.hasHit()) return std::nullopt;
  const Body* b = BodyOf(cb.m_hitCollisionObject);
  if (!b) return std::nullopt;
  btVector3 n = cb.m_hitNormalWorld;
  if (n.length2() > 0) n.normalize();
  // The distance is how far the sphere's centre travels, not how far away the contact point is.
  // With radius 0.5, maxDistance 10 and a wall 5 units straight ahead, the fraction is about 0.45
  // and the distance about 4.5.
  return RayHit{b->id, FromBt(cb.m_hitPointWorld), FromBt(n), cb.m_closestHitFraction * maxDistance,
                PartOf(*b, cb.child)};
}

}  // namespace eng::physics
