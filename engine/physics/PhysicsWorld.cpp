#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"

namespace eng::physics {
namespace {

// ---------------------------------------------------------------- small helpers

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool Finite(float f) { return std::isfinite(f); }
bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Quat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

std::string IdText(BodyId id) { return "body " + std::to_string(id); }

void Warn(const std::string& text) { Log::Warning("physics: " + text); }

// A rotation the world can use: normalised, identity (logged) when unusable.
bool CleanRotation(Quat& q, const char* where) {
  if (!Finite(q)) {
    Warn(std::string(where) + ": rotation is not finite, ignored");
    return false;
  }
  float len = glm::length(q);
  if (len < 1e-6f) {
    Warn(std::string(where) + ": rotation has zero length, ignored");
    return false;
  }
  q /= len;
  return true;
}

constexpr float kMinExtent = 0.001f;    // smallest half size / radius a shape gets
constexpr float kBoxMargin = 0.04f;     // Bullet's default, shrunk for thin boxes
constexpr float kMaxRayLength = 1e5f;   // an "infinite" ray
constexpr float kTouchSlop = 0.0f;      // contact distance that still counts as overlapping
constexpr float kContactSlop = 0.01f;   // a gap this small still counts as two bodies touching

float CleanExtent(float v, bool& warned) {
  if (!Finite(v) || v <= 0) {
    warned = true;
    return kMinExtent;
  }
  return std::max(v, kMinExtent);
}

// ---------------------------------------------------------------- bodies

struct MeshData {
  std::vector<btScalar> verts;
  std::vector<int> idx;
  std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct CharacterState {
  float radius = 0.35f;
  float height = 1.8f;
  float stepOffset = 0.35f;
  float cosSlope = 0.7071f;
  float skin = 0.02f;
  CollisionFlags last = CollisionFlags::None;
  // The capsule grown by `probeGrow`: Bullet's contact tests report only overlaps, so gaps
  // smaller than that are measured as overlaps of the grown capsule.
  float probeGrow = 0.01f;
  std::unique_ptr<btCapsuleShape> probeShape;
  std::unique_ptr<btCollisionObject> probe;
};

struct Body {
  BodyId id = kNoBody;
  Motion motion = Motion::Static;
  bool trigger = false;
  bool enabled = true;
  bool character = false;
  bool concave = false;  // holds a triangle mesh: never dynamic
  bool useGravity = true;
  int layer = 0;
  float mass = 1;
  uint64_t user = 0;
  Vec3 com{0};  // centre of mass in the body's frame; Bullet's body sits there
  bool compound = false;     // root is a compound of `children`
  std::vector<int> partOf;   // compound child index -> index of its ShapeDesc
  int singlePart = 0;        // ShapeDesc index of the root when it is not a compound
  // Destroyed bottom-up: the Bullet body first, the mesh data last.
  std::vector<std::unique_ptr<MeshData>> meshes;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::unique_ptr<btCollisionShape> root;
  std::unique_ptr<btRigidBody> rb;
  std::vector<BodyId> inside;  // triggers: bodies inside, sorted
  CharacterState ch;
};

Body* BodyOf(const btCollisionObject* o) {
  return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

// The ShapeDesc index behind a child index Bullet reported (meaningful for compounds only).
int PartOf(const Body& b, int child) {
  if (!b.compound) return b.singlePart;
  if (child >= 0 && child < int(b.partOf.size())) return b.partOf[child];
  return b.partOf.empty() ? 0 : b.partOf[0];
}

// Child index from a query's shape info (compound bodies report their child there).
int ChildFromInfo(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  if (!o || !info || !o->getCollisionShape()->isCompound()) return -1;
  return info->m_triangleIndex;
}

// Pairs the dynamics world needs: layers collide (group/mask both ways), at least one body
// dynamic. Triggers carry an empty mask and never pair; their overlaps are tested directly.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (a && b && a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return true;
  }
};

// Which bodies a query looks at.
struct QueryFilter {
  uint32_t mask = kAllLayers;
  bool hitTriggers = false;
  BodyId ignore = kNoBody;
  bool Accepts(const btCollisionObject* o) const {
    const Body* b = BodyOf(o);
    if (!b || !b->enabled) return false;
    if (b->id == ignore) return false;
    if (b->trigger && !hitTriggers) return false;
    return (Bit(b->layer) & mask) != 0;
  }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  int child = -1;
  ClosestRay(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accepts(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    child = ChildFromInfo(r.m_collisionObject, r.m_localShapeInfo);
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
  QueryFilter filter;
  std::vector<int> children;
  AllRays(const btVector3& from, const btVector3& to, QueryFilter f)
      : AllHitsRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accepts(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    children.push_back(ChildFromInfo(r.m_collisionObject, r.m_localShapeInfo));
    return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

// Collects bodies whose shapes overlap the query object (penetration or touch).
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  QueryFilter filter;
  bool stopAtFirst = false;
  std::vector<BodyId> found;
  std::vector<PartHit> parts;
  OverlapCollector(const btCollisionObject* s, QueryFilter f, bool first)
      : self(s), filter(f), stopAtFirst(first) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (stopAtFirst && !found.empty()) return false;
    return filter.Accepts(static_cast<btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > kTouchSlop) return 0;
    bool selfIsA = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
    if (const Body* b = BodyOf(other)) {
      found.push_back(b->id);
      parts.push_back({b->id, PartOf(*b, selfIsA ? index1 : index0)});
    }
    return 0;
  }
};

void SortUnique(std::vector<BodyId>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// ======================================================================== Impl

struct PhysicsWorld::Impl {
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter pairFilter;

  std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;
  std::vector<BodyId> triggers;  // sorted (ids only grow)
  BodyId nextId = 1;
  CollisionMatrix matrix;
  bool triggersDirty = false;
  std::vector<TriggerEvent> events;

  Impl() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    world->getPairCache()->setOverlapFilterCallback(&pairFilter);
  }

  ~Impl() {
    for (auto& [id, b] : bodies)
      if (b->enabled) world->removeRigidBody(b->rb.get());
  }

  Body* Find(BodyId id) const {
    if (id == kNoBody) return nullptr;
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second.get();
  }

  // The body for a mutating call; logs a stale id.
  Body* Get(BodyId id, const char* where) const {
    Body* b = Find(id);
    if (!b && id != kNoBody) Warn(std::string(where) + ": no " + IdText(id) + " (removed or never made)");
    return b;
  }

  // ---- Bullet membership

  int GroupOf(const Body& b) const { return static_cast<int>(Bit(b.layer)); }
  int MaskOf(const Body& b) const { return b.trigger ? 0 : static_cast<int>(matrix.Row(b.layer)); }

  void AddToWorld(Body& b) {
    world->addRigidBody(b.rb.get(), GroupOf(b), MaskOf(b));
    if (b.motion == Motion::Dynamic && !b.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
  }
  void RemoveFromWorld(Body& b) { world->removeRigidBody(b.rb.get()); }
  // Re-enter the world so the broadphase re-filters the body's pairs.
  void Refresh(Body& b) {
    if (!b.enabled) return;
    RemoveFromWorld(b);
    AddToWorld(b);
  }

  // ---- poses

  btTransform BulletTransform(const Body& b, const Vec3& pos, const Quat& rot) const {
    Vec3 origin = pos + rot * b.com;
    return btTransform(ToBt(rot), ToBt(origin));
  }
  void PoseOf(const Body& b, Vec3& pos, Quat& rot) const {
    const btTransform& t = b.rb->getWorldTransform();
    rot = FromBt(t.getRotation());
    pos = FromBt(t.getOrigin()) - rot * b.com;
  }

  // Teleport. Kinematic bodies keep their previous interpolation transform, so the next step
  // derives their velocity from the move.
  void Place(Body& b, const btTransform& t, bool keepKinematicVelocity) {
    b.rb->setWorldTransform(t);
    if (!(keepKinematicVelocity && b.motion == Motion::Kinematic)) b.rb->setInterpolationWorldTransform(t);
    if (!b.enabled) return;
    btBroadphaseProxy* proxy = b.rb->getBroadphaseHandle();
    btVector3 oldMin = proxy ? proxy->m_aabbMin : btVector3(0, 0, 0);
    btVector3 oldMax = proxy ? proxy->m_aabbMax : btVector3(0, 0, 0);
    world->updateSingleAabb(b.rb.get());
    if (b.motion == Motion::Dynamic) {
      b.rb->activate(true);
    } else if (b.motion == Motion::Static && proxy) {
      // Dynamic bodies resting on (or under) a moved static body must notice.
      WakeIn(oldMin, oldMax);
      WakeIn(proxy->m_aabbMin, proxy->m_aabbMax);
    }
    triggersDirty = true;
  }

  void WakeIn(const btVector3& mn, const btVector3& mx) {
    struct Waker : btBroadphaseAabbCallback {
      bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (o && !o->isStaticOrKinematicObject()) o->activate(true);
        return true;
      }
    } waker;
    btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase->aabbTest(mn - pad, mx + pad, waker);
  }

  // ---- motion

  void ApplyMotion(Body& b, Motion m) {
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (m == Motion::Dynamic) {
      btVector3 inertia(0, 0, 0);
      b.root->calculateLocalInertia(b.mass, inertia);
      rb.setMassProps(b.mass, inertia);
      rb.setCollisionFlags(flags);
      rb.forceActivationState(ACTIVE_TAG);
      rb.setDeactivationTime(0);
      // Continuous collision for small fast things (products falling off shelves).
      btVector3 mn, mx;
      b.root->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 ext = mx - mn;
      float minExt = std::min({ext.x(), ext.y(), ext.z()});
      rb.setCcdMotionThreshold(0.5f * minExt);
      rb.setCcdSweptSphereRadius(0.4f * minExt);
    } else {
      rb.setMassProps(0, btVector3(0, 0, 0));
      if (m == Motion::Kinematic) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
      } else {
        rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        rb.forceActivationState(ACTIVE_TAG);
      }
      rb.setCcdMotionThreshold(0);
    }
    rb.updateInertiaTensor();
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.motion = m;
  }

  // ---- shapes

  // Builds one shape with the body's scale baked in. `center` returns the shape's centre in the
  // body frame (scaled), `volume` a weight for the centre of mass. Null when unusable.
  std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& s, const Vec3& scale, Motion motion, Body& b,
                                              Vec3& center, float& volume, bool& baked) {
    baked = false;
    Vec3 sc = glm::abs(scale);
    center = s.center * scale;
    if (!Finite(center)) {
      Warn("shape centre is not finite, shape skipped");
      return nullptr;
    }
    bool warned = false;
    switch (s.type) {
      case ShapeType::Box: {
        Vec3 half = glm::abs(s.size) * sc * 0.5f;
        half = Vec3(CleanExtent(half.x, warned), CleanExtent(half.y, warned), CleanExtent(half.z, warned));
        if (warned) Warn("box has a zero, negative or non-finite size; made thin");
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
        volume = 8 * half.x * half.y * half.z;
        return box;
      }
      case ShapeType::Sphere: {
        float r = CleanExtent(s.radius * std::max({sc.x, sc.y, sc.z}), warned);
        if (warned) Warn("sphere has a zero, negative or non-finite radius; made tiny");
        volume = 4.18879f * r * r * r;
        return std::make_unique<btSphereShape>(r);
      }
      case ShapeType::Capsule: {
        float r = CleanExtent(s.radius * std::max(sc.x, sc.z), warned);
        float h = Finite(s.height) ? std::fabs(s.height) * sc.y : 0.f;
        if (warned) Warn("capsule has a zero, negative or non-finite radius; made tiny");
        float cyl = std::max(0.f, h - 2 * r);
        volume = 3.14159f * r * r * cyl + 4.18879f * r * r * r;
        return std::make_unique<btCapsuleShape>(r, cyl);
      }
      case ShapeType::Mesh: {
        if (s.indices.size() < 3 || s.indices.size() % 3 != 0 || s.vertices.empty()) {
          Warn("mesh needs triangles (3 indices each) and vertices; shape skipped");
          return nullptr;
        }
        for (uint32_t i : s.indices)
          if (i >= s.vertices.size()) {
            Warn("mesh index " + std::to_string(i) + " out of range; shape skipped");
            return nullptr;
          }
        for (const Vec3& v : s.vertices)
          if (!Finite(v)) {
            Warn("mesh vertex is not finite; shape skipped");
            return nullptr;
          }
        // Vertices go into the body frame here: the shape's rotation is baked in.
        auto place = [&](const Vec3& v) { return (s.center + s.rotation * v) * scale; };
        baked = true;
        if (motion == Motion::Dynamic || s.convex) {
          if (!s.convex) Warn("a dynamic body cannot use a triangle mesh; using its convex hull");
          Vec3 mn(1e30f), mx(-1e30f);
          for (const Vec3& v : s.vertices) {
            mn = glm::min(mn, place(v));
            mx = glm::max(mx, place(v));
          }
          Vec3 mid = (mn + mx) * 0.5f;
          auto hull = std::make_unique<btConvexHullShape>();
          for (const Vec3& v : s.vertices) hull->addPoint(ToBt(place(v) - mid), false);
          hull->recalcLocalAabb();
          center = mid;
          Vec3 e = glm::max(mx - mn, Vec3(kMinExtent));
          volume = e.x * e.y * e.z;
          return hull;
        }
        auto mesh = std::make_unique<MeshData>();
        mesh->verts.reserve(s.vertices.size() * 3);
        for (const Vec3& v : s.vertices) {
          Vec3 p = place(v);
          mesh->verts.insert(mesh->verts.end(), {p.x, p.y, p.z});
        }
        mesh->idx.assign(s.indices.begin(), s.indices.end());
        mesh->array = std::make_unique<btTriangleIndexVertexArray>(
            int(mesh->idx.size() / 3), mesh->idx.data(), int(3 * sizeof(int)), int(s.vertices.size()),
            mesh->verts.data(), int(3 * sizeof(btScalar)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
        b.meshes.push_back(std::move(mesh));
        b.concave = true;
        volume = 0;
        center = Vec3(0);  // the vertices are in the body frame already
        return shape;
      }
    }
    return nullptr;
  }

  // Shapes of a body: one shape directly when there is one, else a compound around the centre of
  // mass. Sets b.root, b.children, b.com. False when nothing usable is left.
  bool BuildShapes(Body& b, const std::vector<ShapeDesc>& shapes, const Vec3& scale) {
    struct Part {
      std::unique_ptr<btCollisionShape> shape;
      Vec3 center;
      float volume;
      Quat rotation;
      int index;
    };
    std::vector<Part> parts;
    for (size_t i = 0; i < shapes.size(); ++i) {
      const ShapeDesc& s = shapes[i];
      Part p;
      bool baked = false;
      p.shape = MakeShape(s, scale, b.motion, b, p.center, p.volume, baked);
      p.index = int(i);
      p.rotation = Quat(1, 0, 0, 0);
      if (!baked) {
        p.rotation = s.rotation;
        if (!CleanRotation(p.rotation, "shape")) p.rotation = Quat(1, 0, 0, 0);
      }
      if (p.shape) parts.push_back(std::move(p));
    }
    if (parts.empty()) return false;
    auto identity = [](const Quat& q) { return std::fabs(std::fabs(q.w) - 1.f) < 1e-6f; };
    if (parts.size() == 1 && identity(parts[0].rotation)) {
      b.com = parts[0].center;
      b.singlePart = parts[0].index;
      b.root = std::move(parts[0].shape);
      return true;
    }
    Vec3 com(0);
    float total = 0;
    for (auto& p : parts) {
      com += p.center * p.volume;
      total += p.volume;
    }
    // Static meshes have no volume; a body holding one keeps its centre at its origin.
    b.com = (b.concave || total <= 0) ? Vec3(0) : com / total;
    auto compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
    for (auto& p : parts) {
      compound->addChildShape(btTransform(ToBt(p.rotation), ToBt(p.center - b.com)), p.shape.get());
      b.partOf.push_back(p.index);
      b.children.push_back(std::move(p.shape));
    }
    b.root = std::move(compound);
    b.compound = true;
    return true;
  }

  // ---- triggers

  void Emit(BodyId trigger, BodyId other, bool enter) { events.push_back({trigger, other, enter}); }

  // Exits for everything involving `b` (it is being removed or disabled).
  void ExitAll(Body& b) {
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

  void UpdateTriggers() {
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

  // A dynamic body for a velocity or force call (static and kinematic ones ignore them).
  Body* Dynamic(BodyId id, const char* where, const Vec3* value = nullptr) const {
    Body* b = Get(id, where);
    if (!b) return nullptr;
    if (value && !Finite(*value)) {
      Warn(std::string(where) + ": value for " + IdText(id) + " is not finite; ignored");
      return nullptr;
    }
    return b->motion == Motion::Dynamic ? b : nullptr;
  }

  // ---- character controller

  struct Sweep {
    bool hit = false;
    float distance = 0;  // along the motion
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    const btCollisionObject* object = nullptr;
  };

  // Does the character collide with this body at all?
  bool Blocks(const Body& ch, const btCollisionObject* o) const {
    const Body* b = BodyOf(o);
    if (!b || b == &ch || !b->enabled || b->trigger) return false;
    if (b->motion == Motion::Dynamic) return false;
    return matrix.Collides(ch.layer, b->layer);
  }

  struct Closest {
    bool found = false;
    float distance = 0;        // negative: penetration
    btVector3 normal{0, 0, 0};  // from the other body towards the character
    btVector3 point{0, 0, 0};   // on the other body
    const btCollisionObject* object = nullptr;
  };

  // Nearest contact of the capsule at `p` closer than its probe margin, against one body
  // (`only`) or all that block it. `distance` is the real gap (negative: overlap).
  Closest NearestContact(Body& ch, const btVector3& p, const btCollisionObject* only) {
    struct Cb : btCollisionWorld::ContactResultCallback {
      const Impl* impl;
      Body* ch;
      Closest best;
      bool needsCollision(btBroadphaseProxy* pr) const override {
        return impl->Blocks(*ch, static_cast<btCollisionObject*>(pr->m_clientObject));
      }
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                               const btCollisionObjectWrapper* w1, int, int) override {
        float d = cp.getDistance();
        if (d > 0 || (best.found && d >= best.distance)) return 0;
        bool charIsA = w0->getCollisionObject() == ch->ch.probe.get();
        best.found = true;
        best.distance = d;
        // m_normalWorldOnB points from B towards A.
        best.normal = charIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        best.point = charIsA ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
        best.object = charIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        return 0;
      }
    } cb;
    cb.impl = this;
    cb.ch = &ch;
    ch.ch.probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
    if (only)
      world->contactPairTest(ch.ch.probe.get(), const_cast<btCollisionObject*>(only), cb);
    else
      world->contactTest(ch.ch.probe.get(), cb);
    if (cb.best.found) {
      cb.best.distance += ch.ch.probeGrow;
      if (cb.best.normal.fuzzyZero())
        cb.best.found = false;
      else
        cb.best.normal.normalize();
    }
    return cb.best;
  }

  Sweep SweepCapsule(Body& ch, const btVector3& from, const btVector3& motion) {
    Sweep out;
    float len = motion.length();
    if (len < 1e-7f) return out;
    struct Cb : btCollisionWorld::ConvexResultCallback {
      const Impl* impl;
      const Body* ch;
      btVector3 dir;
      btVector3 normal{0, 0, 0}, point{0, 0, 0};
      const btCollisionObject* object = nullptr;
      bool needsCollision(btBroadphaseProxy* p) const override {
        return impl->Blocks(*ch, static_cast<btCollisionObject*>(p->m_clientObject));
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we move away from (or along) do not stop us: that is what keeps a capsule
        // from sticking to the wall it touches.
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
          m_closestHitFraction = r.m_hitFraction;
          normal = n;
          point = r.m_hitPointLocal;
          object = r.m_hitCollisionObject;
        }
        return m_closestHitFraction;
      }
    } cb;
    cb.impl = this;
    cb.ch = &ch;
    cb.dir = motion / len;
    auto* shape = static_cast<const btConvexShape*>(ch.root.get());
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + motion);
    world->convexSweepTest(shape, a, b, cb, 0);
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.distance = cb.m_closestHitFraction * len;
    out.normal = cb.normal.fuzzyZero() ? -cb.dir : cb.normal.normalized();
    out.point = cb.point;
    out.object = cb.object;
    // Bullet's cast is loose about the normal (a capsule sliding along a wall gets normals a few
    // degrees off); the contact at the place of impact is exact, and corrects the distance.
    Closest c = NearestContact(ch, from + cb.dir * out.distance, cb.object);
    if (c.found && c.normal.dot(cb.dir) < -1e-3f && c.normal.dot(out.normal) > 0.8f) {
      out.normal = c.normal;
      out.point = c.point;
      float approach = -c.normal.dot(cb.dir);
      out.distance = std::clamp(out.distance + c.distance / std::max(approach, 0.1f), 0.f, len);
    }
    return out;
  }

  // Walkable ground under a contact? The contact normal of a capsule on a step's edge is slanted,
  // so an edge counts when the surface just beyond it is walkable.
  // Only edges no higher than `maxClimbY` (the feet at the start of the move plus the step
  // offset) count: a taller block is a wall, whatever its top looks like.
  bool Walkable(const Body& ch, const Sweep& s, const btVector3& center, float maxClimbY) const {
    if (s.normal.y() >= ch.ch.cosSlope) return true;
    if (s.point.y() > maxClimbY) return false;
    btVector3 away = s.point - center;
    away.setY(0);
    if (away.length2() > 1e-10f) away.normalize();
    btVector3 from = s.point + away * 0.01f + btVector3(0, 0.05f, 0);
    btVector3 to = from - btVector3(0, 0.1f, 0);
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
      const Impl* impl;
      const Body* ch;
      Ray(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
      bool needsCollision(btBroadphaseProxy* p) const override {
        return impl->Blocks(*ch, static_cast<btCollisionObject*>(p->m_clientObject));
      }
    } ray(from, to);
    ray.impl = this;
    ray.ch = &ch;
    world->rayTest(from, to, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= ch.ch.cosSlope;
  }

  void SetCharacterTransform(Body& ch, const btVector3& p) {
    ch.rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
  }

  // Push the capsule out of whatever it overlaps or nearly touches (closer than `minGap`): a
  // kinematic body moved into it, a teleport, the drift of a long slide.
  btVector3 Depenetrate(Body& ch, btVector3 p) {
    const float minGap = ch.ch.probeGrow;
    for (int i = 0; i < 4; ++i) {
      Closest c = NearestContact(ch, p, nullptr);
      if (!c.found || c.distance >= minGap - 1e-5f) break;
      p += c.normal * (minGap - c.distance + 1e-4f);
    }
    return p;
  }

  // How far to go along `dir` towards a hit `distance` away, keeping the skin between the capsule
  // and the surface (measured along its normal).
  static float Travel(const Sweep& s, const btVector3& dir, float len, float skin) {
    float approach = std::max(-dir.dot(s.normal), 0.1f);
    return std::min(len, std::max(0.f, s.distance - skin / approach));
  }

  // Slides along what it hits. Side moves treat steep surfaces, and anything touched above
  // `maxClimbY`, as vertical walls, so they never climb them; walkable surfaces are followed.
  btVector3 SlideSide(Body& ch, btVector3 p, btVector3 motion, float maxClimbY, CollisionFlags& flags) {
    const btVector3 wanted = motion;
    btVector3 prevN(0, 0, 0);
    bool prevSteep = false;
    for (int i = 0; i < 5; ++i) {
      float len = motion.length();
      if (len < 1e-6f) break;
      btVector3 dir = motion / len;
      Sweep s = SweepCapsule(ch, p, motion);
      if (!s.hit) {
        p += motion;
        break;
      }
      float travel = Travel(s, dir, len, ch.ch.skin);
      p += dir * travel;
      btVector3 n = s.normal;
      bool steep = n.y() < ch.ch.cosSlope || s.point.y() > maxClimbY;
      if (steep) {
        flags |= CollisionFlags::Sides;
        n.setY(0);
        if (n.length2() < 1e-8f) break;
        n.normalize();
      }
      btVector3 rest = dir * (len - travel);
      rest -= n * rest.dot(n);
      if (i > 0 && rest.dot(prevN) < 0) {
        // Two planes: follow their crease, or stop in a corner of two walls.
        if (steep && prevSteep) break;
        btVector3 crease = prevN.cross(n);
        if (crease.length2() < 1e-8f) break;
        crease.normalize();
        rest = crease * rest.dot(crease);
      }
      if (rest.dot(wanted) <= 0) break;  // never bounce backwards
      if (steep) rest.setY(std::max(0.f, std::min(rest.y(), motion.y())));
      motion = rest;
      prevN = n;
      prevSteep = steep;
    }
    return p;
  }

  // Moves down by `dist`, sliding off steep ground; probes a little further for ground contact.
  btVector3 SlideDown(Body& ch, btVector3 p, float dist, float maxClimbY, CollisionFlags& flags) {
    const float probe = 2 * ch.ch.skin;
    btVector3 motion(0, -dist, 0);
    bool grounded = false;
    for (int i = 0; i < 4 && !grounded; ++i) {
      float len = motion.length();
      if (len < 1e-6f) break;
      btVector3 dir = motion / len;
      // The first sweep looks a little further than it moves, to notice ground just below.
      float look = i == 0 ? len + probe : len;
      Sweep s = SweepCapsule(ch, p, dir * look);
      if (!s.hit) {
        p += motion;
        return p;
      }
      float travel = Travel(s, dir, len, ch.ch.skin);
      p += dir * travel;
      if (Walkable(ch, s, p, maxClimbY)) {
        grounded = true;
        break;
      }
      if (s.distance >= len) break;  // steep ground only in the probe: just airborne above it
      flags |= CollisionFlags::Sides;
      btVector3 rest = dir * (len - travel);
      rest -= s.normal * rest.dot(s.normal);
      if (rest.y() > 0) rest.setY(0);
      motion = rest;
    }
    if (!grounded && dist <= 0) {
      Sweep s = SweepCapsule(ch, p, btVector3(0, -probe, 0));
      grounded = s.hit && Walkable(ch, s, p, maxClimbY);
    }
    if (grounded) flags |= CollisionFlags::Below;
    return p;
  }

  // One try at a move: up (step offset and any rise), sideways, down.
  btVector3 TryMove(Body& ch, btVector3 start, const btVector3& horiz, float vert, float stepUp,
                    CollisionFlags& flags) {
    btVector3 p = start;
    const float maxClimbY = start.y() - 0.5f * ch.ch.height + stepUp + 1e-3f;
    float rise = std::max(vert, 0.f);
    float up = stepUp + rise;
    float risen = up;
    if (up > 0) {
      Sweep s = SweepCapsule(ch, p, btVector3(0, up, 0));
      if (s.hit) {
        risen = std::max(0.f, s.distance - ch.ch.skin);
        if (rise > 0 && risen < up) flags |= CollisionFlags::Above;
      }
      p.setY(p.y() + risen);
    }
    p = SlideSide(ch, p, horiz, maxClimbY, flags);
    float down = std::max(0.f, risen - rise) + std::max(-vert, 0.f);
    // Any part of the rise the ceiling ate is not given back.
    if (risen < rise) down = std::max(-vert, 0.f);
    return SlideDown(ch, p, down, maxClimbY, flags);
  }

  // One piece of a move, taken again without the step when stepping up found no ground.
  btVector3 MovePiece(Body& ch, btVector3 start, const btVector3& horiz, float vert, CollisionFlags& flags) {
    float stepUp = horiz.length2() > 1e-12f ? ch.ch.stepOffset : 0.f;
    CollisionFlags f = CollisionFlags::None;
    btVector3 p = TryMove(ch, start, horiz, vert, stepUp, f);
    if (stepUp > 0 && !Has(f, CollisionFlags::Below) && p.y() > start.y() + std::max(vert, 0.f) + 1e-4f) {
      f = CollisionFlags::None;
      p = TryMove(ch, start, horiz, vert, 0, f);
    }
    flags = f;
    return p;
  }

  CollisionFlags MoveCharacter(Body& ch, const Vec3& delta) {
    btVector3 p = Depenetrate(ch, ch.rb->getWorldTransform().getOrigin());
    // Long moves go in pieces of at most half the radius: even a sweep that misses cannot then
    // carry the capsule's centre past a wall, and the push-out brings it back.
    btVector3 horiz(delta.x, 0, delta.z);
    float longest = std::max(horiz.length(), std::fabs(delta.y));
    int pieces = std::clamp(int(std::ceil(longest / (0.5f * ch.ch.radius))), 1, 256);
    CollisionFlags all = CollisionFlags::None, last = CollisionFlags::None;
    for (int i = 0; i < pieces; ++i) {
      p = MovePiece(ch, p, horiz / float(pieces), delta.y / float(pieces), last);
      p = Depenetrate(ch, p);
      all |= last;
    }
    // Ground is what the last piece stands on; walls and ceilings count from any piece.
    CollisionFlags flags = (all & (CollisionFlags::Sides | CollisionFlags::Above)) | (last & CollisionFlags::Below);
    SetCharacterTransform(ch, p);
    if (ch.enabled) world->updateSingleAabb(ch.rb.get());
    ch.ch.last = flags;
    triggersDirty = true;
    return flags;
  }
};

// ======================================================================== PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::AddBody(const BodyDesc& desc) {
  Impl& I = *impl_;
  if (desc.shapes.empty()) {
    Warn("AddBody: a body needs at least one shape");
    return kNoBody;
  }
  auto b = std::make_unique<Body>();
  b->motion = desc.motion;
  b->trigger = desc.isTrigger;
  b->user = desc.user;
  b->useGravity = desc.useGravity;
  b->layer = desc.layer;
  if (!IsValidLayer(b->layer)) {
    detail::WarnBadLayer(b->layer, "AddBody");
    b->layer = 0;
  }
  b->mass = desc.mass;
  if (!Finite(b->mass) || b->mass <= 0) {
    if (desc.motion == Motion::Dynamic) Warn("AddBody: mass must be positive; using 1");
    b->mass = 1;
  }
  Vec3 scale = desc.scale;
  if (!Finite(scale)) {
    Warn("AddBody: scale is not finite; using 1");
    scale = Vec3(1);
  }
  Vec3 pos = desc.position;
  if (!Finite(pos)) {
    Warn("AddBody: position is not finite; using the origin");
    pos = Vec3(0);
  }
  Quat rot = desc.rotation;
  if (!CleanRotation(rot, "AddBody")) rot = Quat(1, 0, 0, 0);

  if (!I.BuildShapes(*b, desc.shapes, scale)) {
    Warn("AddBody: no usable shape; body not made");
    return kNoBody;
  }

  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b->root.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = I.BulletTransform(*b, pos, rot);
  auto clean = [](float v, float def) { return Finite(v) && v >= 0 ? v : def; };
  info.m_friction = clean(desc.friction, 0.6f);
  info.m_restitution = clean(desc.restitution, 0.05f);
  info.m_linearDamping = std::min(clean(desc.linearDamping, 0.05f), 1.f);
  info.m_angularDamping = std::min(clean(desc.angularDamping, 0.1f), 1.f);
  b->rb = std::make_unique<btRigidBody>(info);
  if (b->trigger) b->rb->setCollisionFlags(b->rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (!b->useGravity) b->rb->setFlags(b->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  I.ApplyMotion(*b, b->motion);

  b->id = I.nextId++;
  b->rb->setUserPointer(b.get());
  Body& ref = *b;
  I.bodies.emplace(ref.id, std::move(b));
  if (ref.trigger) I.triggers.push_back(ref.id);
  I.AddToWorld(ref);
  I.triggersDirty = true;
  return ref.id;
}

CharacterId PhysicsWorld::AddCharacter(const CharacterDesc& desc) {
  Impl& I = *impl_;
  auto b = std::make_unique<Body>();
  b->character = true;
  b->user = desc.user;
  b->layer = desc.layer;
  if (!IsValidLayer(b->layer)) {
    detail::WarnBadLayer(b->layer, "AddCharacter");
    b->layer = layer::kPlayer;
  }
  CharacterState& c = b->ch;
  c.radius = desc.radius;
  if (!Finite(c.radius) || c.radius <= 0) {
    Warn("AddCharacter: radius must be positive; using 0.35");
    c.radius = 0.35f;
  }
  c.height = Finite(desc.height) ? std::max(desc.height, 2 * c.radius) : 2 * c.radius;
  c.stepOffset = Finite(desc.stepOffset) ? std::clamp(desc.stepOffset, 0.f, c.height - c.radius) : 0.f;
  float slope = Finite(desc.slopeLimitDeg) ? std::clamp(desc.slopeLimitDeg, 0.f, 89.f) : 45.f;
  c.cosSlope = std::cos(slope * math::kDeg2Rad);
  c.skin = Finite(desc.skinWidth) ? std::clamp(desc.skinWidth, 0.001f, 0.5f * c.radius) : 0.02f;
  Vec3 pos = desc.position;
  if (!Finite(pos)) {
    Warn("AddCharacter: position is not finite; using the origin");
    pos = Vec3(0);
  }
  b->root = std::make_unique<btCapsuleShape>(c.radius, c.height - 2 * c.radius);
  c.probeGrow = 0.5f * c.skin;
  c.probeShape = std::make_unique<btCapsuleShape>(c.radius + c.probeGrow, c.height - 2 * c.radius);
  c.probe = std::make_unique<btCollisionObject>();
  c.probe->setCollisionShape(c.probeShape.get());
  c.probe->setUserPointer(b.get());
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b->root.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), ToBt(pos));
  info.m_friction = 0;
  info.m_restitution = 0;
  b->rb = std::make_unique<btRigidBody>(info);
  I.ApplyMotion(*b, Motion::Kinematic);
  b->id = I.nextId++;
  b->rb->setUserPointer(b.get());
  Body& ref = *b;
  I.bodies.emplace(ref.id, std::move(b));
  I.AddToWorld(ref);
  I.triggersDirty = true;
  return ref.id;
}

void PhysicsWorld::RemoveBody(BodyId id) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "RemoveBody");
  if (!b) return;
  I.ExitAll(*b);
  if (b->enabled) I.RemoveFromWorld(*b);
  if (b->trigger) I.triggers.erase(std::find(I.triggers.begin(), I.triggers.end(), id));
  I.bodies.erase(id);
}

bool PhysicsWorld::IsAlive(BodyId id) const { return impl_->Find(id) != nullptr; }

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "SetEnabled");
  if (!b || b->enabled == enabled) return;
  if (!enabled) {
    I.ExitAll(*b);
    I.RemoveFromWorld(*b);
    b->enabled = false;
  } else {
    b->enabled = true;
    I.AddToWorld(*b);
    I.world->updateSingleAabb(b->rb.get());
    if (b->motion == Motion::Dynamic) b->rb->activate(true);
    I.triggersDirty = true;
  }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
  Body* b = impl_->Find(id);
  return b && b->enabled;
}

void PhysicsWorld::SetMotion(BodyId id, Motion motion) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "SetMotion");
  if (!b || b->motion == motion) return;
  if (b->character) {
    Warn("SetMotion: " + IdText(id) + " is a character; its motion stays kinematic");
    return;
  }
  if (motion == Motion::Dynamic && b->concave) {
    Warn("SetMotion: " + IdText(id) + " has a triangle mesh and cannot be dynamic");
    return;
  }
  if (b->enabled) I.RemoveFromWorld(*b);
  I.ApplyMotion(*b, motion);
  if (b->enabled) I.AddToWorld(*b);
  I.triggersDirty = true;
}

Motion PhysicsWorld::GetMotion(BodyId id) const {
  Body* b = impl_->Find(id);
  return b ? b->motion : Motion::Static;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
  Body* b = impl_->Find(id);
  return b && b->trigger;
}

void PhysicsWorld::SetPose(BodyId id, Vec3 position, Quat rotation) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "SetPose");
  if (!b) return;
  if (!Finite(position)) {
    Warn("SetPose: position of " + IdText(id) + " is not finite; ignored");
    return;
  }
  if (!CleanRotation(rotation, "SetPose")) return;
  if (b->character) {
    SetPosition(id, position);
    return;
  }
  I.Place(*b, I.BulletTransform(*b, position, rotation), true);
}

void PhysicsWorld::SetPosition(BodyId id, Vec3 position) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "SetPosition");
  if (!b) return;
  if (!Finite(position)) {
    Warn("SetPosition: position of " + IdText(id) + " is not finite; ignored");
    return;
  }
  if (b->character) {
    btTransform t(btQuaternion::getIdentity(), ToBt(position));
    I.Place(*b, t, false);  // a teleport: no push from the jump
    return;
  }
  Vec3 p;
  Quat r;
  I.PoseOf(*b, p, r);
  I.Place(*b, I.BulletTransform(*b, position, r), true);
}

bool PhysicsWorld::GetPose(BodyId id, Vec3& position, Quat& rotation) const {
  Body* b = impl_->Find(id);
  if (!b) return false;
  impl_->PoseOf(*b, position, rotation);
  return true;
}

Vec3 PhysicsWorld::GetPosition(BodyId id) const {
  Vec3 p(0);
  Quat r(1, 0, 0, 0);
  GetPose(id, p, r);
  return p;
}

Quat PhysicsWorld::GetRotation(BodyId id) const {
  Vec3 p(0);
  Quat r(1, 0, 0, 0);
  GetPose(id, p, r);
  return r;
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "SetLayer");
  if (!b) return;
  if (!IsValidLayer(layer)) {
    detail::WarnBadLayer(layer, "SetLayer");
    return;
  }
  if (b->layer == layer) return;
  b->layer = layer;
  I.Refresh(*b);
  I.triggersDirty = true;
}

int PhysicsWorld::GetLayer(BodyId id) const {
  Body* b = impl_->Find(id);
  return b ? b->layer : -1;
}

void PhysicsWorld::SetUser(BodyId id, uint64_t user) {
  if (Body* b = impl_->Get(id, "SetUser")) b->user = user;
}

uint64_t PhysicsWorld::GetUser(BodyId id) const {
  Body* b = impl_->Find(id);
  return b ? b->user : 0;
}

// ---------------------------------------------------------------- dynamics

void PhysicsWorld::SetLinearVelocity(BodyId id, Vec3 v) {
  if (Body* b = impl_->Dynamic(id, "SetLinearVelocity", &v)) {
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->activate(true);
  }
}

Vec3 PhysicsWorld::GetLinearVelocity(BodyId id) const {
  Body* b = impl_->Find(id);
  return b ? FromBt(b->rb->getLinearVelocity()) : Vec3(0);  // of the centre of mass
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 v) {
  if (Body* b = impl_->Dynamic(id, "SetAngularVelocity", &v)) {
    b->rb->setAngularVelocity(ToBt(v));
    b->rb->activate(true);
  }
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  Body* b = impl_->Find(id);
  return b ? FromBt(b->rb->getAngularVelocity()) : Vec3(0);
}

void PhysicsWorld::AddForce(BodyId id, Vec3 force, ForceMode mode) {
  Body* b = impl_->Dynamic(id, "AddForce", &force);
  if (!b) return;
  btRigidBody& rb = *b->rb;
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * b->mass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor());
      break;
  }
  rb.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, Vec3 torque, ForceMode mode) {
  Body* b = impl_->Dynamic(id, "AddTorque", &torque);
  if (!b) return;
  btRigidBody& rb = *b->rb;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor()); break;
    case ForceMode::Acceleration: {
      // torque = I * alpha, in the body's principal frame.
      const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
      btVector3 local = basis.transpose() * t;
      btVector3 inv = rb.getInvInertiaDiagLocal();
      for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
      rb.applyTorque(basis * local);
      break;
    }
  }
  rb.activate(true);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  Body* b = impl_->Get(id, "SetMass");
  if (!b) return;
  if (!Finite(mass) || mass <= 0) {
    Warn("SetMass: mass must be positive; ignored");
    return;
  }
  b->mass = mass;
  if (b->motion == Motion::Dynamic) {
    btVector3 inertia(0, 0, 0);
    b->root->calculateLocalInertia(mass, inertia);
    b->rb->setMassProps(mass, inertia);
    b->rb->updateInertiaTensor();
    b->rb->activate(true);
  }
}

float PhysicsWorld::GetMass(BodyId id) const {
  Body* b = impl_->Find(id);
  return b ? b->mass : 0.f;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
  Body* b = impl_->Get(id, "SetUseGravity");
  if (!b || b->character) return;
  b->useGravity = on;
  int flags = b->rb->getFlags();
  b->rb->setFlags(on ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY));
  if (b->motion == Motion::Dynamic) {
    b->rb->setGravity(on ? impl_->world->getGravity() : btVector3(0, 0, 0));
    b->rb->activate(true);
  }
}

void PhysicsWorld::SetLinearFactor(BodyId id, Vec3 f) {
  Body* b = impl_->Get(id, "SetLinearFactor");
  if (!b) return;
  if (!Finite(f)) return Warn("SetLinearFactor: not finite; ignored");
  b->rb->setLinearFactor(ToBt(f));
}

void PhysicsWorld::SetAngularFactor(BodyId id, Vec3 f) {
  Body* b = impl_->Get(id, "SetAngularFactor");
  if (!b) return;
  if (!Finite(f)) return Warn("SetAngularFactor: not finite; ignored");
  b->rb->setAngularFactor(ToBt(f));
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
  Body* b = impl_->Get(id, "SetDamping");
  if (!b) return;
  if (!Finite(linear) || !Finite(angular) || linear < 0 || angular < 0)
    return Warn("SetDamping: damping must be finite and not negative; ignored");
  b->rb->setDamping(std::min(linear, 1.f), std::min(angular, 1.f));
}

void PhysicsWorld::SetMaterial(BodyId id, float friction, float restitution) {
  Body* b = impl_->Get(id, "SetMaterial");
  if (!b) return;
  if (!Finite(friction) || !Finite(restitution) || friction < 0 || restitution < 0)
    return Warn("SetMaterial: values must be finite and not negative; ignored");
  b->rb->setFriction(friction);
  b->rb->setRestitution(restitution);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  Body* b = impl_->Find(id);
  return b && b->motion == Motion::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
  if (Body* b = impl_->Get(id, "WakeUp"))
    if (b->motion == Motion::Dynamic) b->rb->activate(true);
}

// ---------------------------------------------------------------- simulation

void PhysicsWorld::Step(float fixedDt) {
  Impl& I = *impl_;
  if (!Finite(fixedDt) || fixedDt <= 0) {
    Warn("Step: time step must be positive; skipped");
    return;
  }
  if (I.triggersDirty) I.UpdateTriggers();
  I.world->stepSimulation(fixedDt, 0, fixedDt);
  I.UpdateTriggers();
}

void PhysicsWorld::SetGravity(Vec3 g) {
  Impl& I = *impl_;
  if (!Finite(g)) return Warn("SetGravity: not finite; ignored");
  I.world->setGravity(ToBt(g));
  for (auto& [id, b] : I.bodies)
    if (b->motion == Motion::Dynamic && b->useGravity) {
      b->rb->setGravity(ToBt(g));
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
  std::sort(order.begin(), order.end(), [](Body* a, Body* b) { return a->id < b->id; });
  for (Body* b : order) I.Refresh(*b);
  I.triggersDirty = true;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  CollisionMatrix m = impl_->matrix;
  m.Set(a, b, collide);
  SetCollisionMatrix(m);
}

// ---------------------------------------------------------------- queries

namespace {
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
  if (n.length2() > 0) n.normalize();
  return RayHit{b->id, FromBt(cb.m_hitPointWorld), FromBt(n), cb.m_closestHitFraction * maxDistance,
                PartOf(*b, cb.child)};
}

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
    auto it = std::find_if(out.begin(), out.end(), [&](const RayHit& o) { return o.body == h.body; });
    if (it == out.end())
      out.push_back(h);
    else if (h.distance < it->distance)
      *it = h;
  }
  std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.body < b.body;
  });
  return out;
}

namespace {
std::vector<BodyId> Overlap(const btCollisionWorld& world, btCollisionShape& shape, const btTransform& t,
                            QueryFilter filter, bool first, std::vector<PartHit>* parts = nullptr) {
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(t);
  OverlapCollector c(&probe, filter, first);
  const_cast<btCollisionWorld&>(world).contactTest(&probe, c);
  SortUnique(c.found);
  if (parts) {
    std::sort(c.parts.begin(), c.parts.end(), [](const PartHit& a, const PartHit& b) {
      return a.body != b.body ? a.body < b.body : a.part < b.part;
    });
    c.parts.erase(std::unique(c.parts.begin(), c.parts.end()), c.parts.end());
    *parts = std::move(c.parts);
  }
  return std::move(c.found);
}

bool SphereArgs(Vec3 c, float& r, const char* where) {
  if (!Finite(c) || !Finite(r) || r < 0) {
    Warn(std::string(where) + ": sphere is not finite or has a negative radius; nothing found");
    return false;
  }
  r = std::max(r, kMinExtent);
  return true;
}
}  // namespace

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, uint32_t mask, bool hitTriggers) const {
  if (!SphereArgs(center, radius, "CheckSphere")) return false;
  btSphereShape s(radius);
  return !Overlap(*impl_->world, s, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                  QueryFilter{mask, hitTriggers, kNoBody}, true)
              .empty();
}

std::vector<BodyId> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t mask, bool hitTriggers) const {
  if (!SphereArgs(center, radius, "OverlapSphere")) return {};
  btSphereShape s(radius);
  return Overlap(*impl_->world, s, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                 QueryFilter{mask, hitTriggers, kNoBody}, false);
}

std::vector<BodyId> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t mask,
                                             bool hitTriggers) const {
  if (!Finite(center) || !Finite(halfExtents)) {
    Warn("OverlapBox: box is not finite; nothing found");
    return {};
  }
  if (!CleanRotation(rotation, "OverlapBox")) return {};
  Vec3 h = glm::max(glm::abs(halfExtents), Vec3(kMinExtent));
  btBoxShape box(ToBt(h));
  box.setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
  return Overlap(*impl_->world, box, btTransform(ToBt(rotation), ToBt(center)),
                 QueryFilter{mask, hitTriggers, kNoBody}, false);
}

std::vector<PartHit> PhysicsWorld::OverlapSphereParts(Vec3 center, float radius, uint32_t mask,
                                                     bool hitTriggers) const {
  std::vector<PartHit> parts;
  if (!SphereArgs(center, radius, "OverlapSphereParts")) return parts;
  btSphereShape s(radius);
  Overlap(*impl_->world, s, btTransform(btQuaternion::getIdentity(), ToBt(center)),
          QueryFilter{mask, hitTriggers, kNoBody}, false, &parts);
  return parts;
}

std::vector<PartHit> PhysicsWorld::OverlapBoxParts(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t mask,
                                                   bool hitTriggers) const {
  std::vector<PartHit> parts;
  if (!Finite(center) || !Finite(halfExtents)) {
    Warn("OverlapBoxParts: box is not finite; nothing found");
    return parts;
  }
  if (!CleanRotation(rotation, "OverlapBoxParts")) return parts;
  Vec3 h = glm::max(glm::abs(halfExtents), Vec3(kMinExtent));
  btBoxShape box(ToBt(h));
  box.setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
  Overlap(*impl_->world, box, btTransform(ToBt(rotation), ToBt(center)), QueryFilter{mask, hitTriggers, kNoBody},
          false, &parts);
  return parts;
}

std::optional<RayHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                                               uint32_t mask, bool hitTriggers, BodyId ignore) const {
  if (!RayArgs(origin, dir, maxDistance, "SphereCast")) return std::nullopt;
  if (!SphereArgs(origin, radius, "SphereCast")) return std::nullopt;
  // What the sphere already overlaps where it starts is not in the way.
  std::vector<BodyId> skip = OverlapSphere(origin, radius, mask, hitTriggers);
  struct Cb : btCollisionWorld::ClosestConvexResultCallback {
    QueryFilter filter;
    const std::vector<BodyId>* skip = nullptr;
    int child = -1;
    Cb(const btVector3& from, const btVector3& to, QueryFilter f) : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      if (!filter.Accepts(o)) return false;
      const Body* b = BodyOf(o);
      return !std::binary_search(skip->begin(), skip->end(), b->id);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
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
  return RayHit{b->id, FromBt(cb.m_hitPointWorld), FromBt(n), cb.m_closestHitFraction * maxDistance,
                PartOf(*b, cb.child)};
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

// ---------------------------------------------------------------- characters

bool PhysicsWorld::IsCharacter(BodyId id) const {
  Body* b = impl_->Find(id);
  return b && b->character;
}

CollisionFlags PhysicsWorld::Move(CharacterId id, Vec3 delta) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "Move");
  if (!b) return CollisionFlags::None;
  if (!b->character) {
    Warn("Move: " + IdText(id) + " is not a character");
    return CollisionFlags::None;
  }
  if (!Finite(delta)) {
    Warn("Move: delta is not finite; ignored");
    return CollisionFlags::None;
  }
  if (!b->enabled) return CollisionFlags::None;
  return I.MoveCharacter(*b, delta);
}

bool PhysicsWorld::IsGrounded(CharacterId id) const {
  return Has(GetLastFlags(id), CollisionFlags::Below);
}

CollisionFlags PhysicsWorld::GetLastFlags(CharacterId id) const {
  Body* b = impl_->Find(id);
  return b && b->character ? b->ch.last : CollisionFlags::None;
}

size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }

}  // namespace eng::physics
