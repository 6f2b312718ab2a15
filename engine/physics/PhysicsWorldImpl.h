#pragma once
// Private to engine/physics: the state behind PhysicsWorld, shared by the files that implement it
// (PhysicsWorld.cpp the world and the step, PhysicsWorldBodies.cpp bodies and their shapes,
// PhysicsWorldTriggers.cpp triggers and contacts, PhysicsWorldQueries.cpp rays and overlaps,
// PhysicsWorldMover.cpp the character mover).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng::physics {
namespace internal {

// ---------------------------------------------------------------- small helpers

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline bool Finite(float f) { return std::isfinite(f); }
inline bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Quat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

inline std::string IdText(BodyId id) { return "body " + std::to_string(id); }

inline void Warn(const std::string& text) { Log::Warning("physics: " + text); }

// A rotation the world can use: normalised, identity (logged) when unusable.
inline bool CleanRotation(Quat& q, const char* where) {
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

inline float CleanExtent(float v, bool& warned) {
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

inline Body* BodyOf(const btCollisionObject* o) {
  return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

// The ShapeDesc index behind a child index Bullet reported (meaningful for compounds only).
inline int PartOf(const Body& b, int child) {
  if (!b.compound) return b.singlePart;
  if (child >= 0 && child < int(b.partOf.size())) return b.partOf[child];
  return b.partOf.empty() ? 0 : b.partOf[0];
}

// Child index from a query's shape info (compound bodies report their child there).
inline int ChildFromInfo(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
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

// One convex shape of a body, placed in the world (trigger tests).
struct ConvexPart {
  const btConvexShape* shape;
  btTransform world;
};

inline void SortUnique(std::vector<BodyId>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace internal

struct PhysicsWorld::Impl {
  using Body = internal::Body;

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  internal::PairFilter pairFilter;

  std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;
  std::vector<BodyId> triggers;  // sorted (ids only grow)
  BodyId nextId = 1;
  CollisionMatrix matrix;
  bool triggersDirty = false;
  bool triggerEvents = true;
  std::vector<TriggerEvent> events;
  // Scratch kept between calls, so that a step and a query allocate nothing once warm.
  std::vector<BodyId> found_, exits_, enters_;
  std::vector<const btCollisionObject*> candidates_;
  std::vector<internal::ConvexPart> trigParts_, otherParts_;
  mutable std::vector<BodyId> queryFound_;
  mutable std::vector<float> contactDepth_;

  Impl();
  ~Impl();

  Body* Find(BodyId id) const {
    if (id == kNoBody) return nullptr;
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second.get();
  }

  // The body for a mutating call; logs a stale id.
  Body* Get(BodyId id, const char* where) const {
    Body* b = Find(id);
    if (!b && id != kNoBody)
      internal::Warn(std::string(where) + ": no " + internal::IdText(id) + " (removed or never made)");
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
    return btTransform(internal::ToBt(rot), internal::ToBt(origin));
  }
  void PoseOf(const Body& b, Vec3& pos, Quat& rot) const {
    const btTransform& t = b.rb->getWorldTransform();
    rot = internal::FromBt(t.getRotation());
    pos = internal::FromBt(t.getOrigin()) - rot * b.com;
  }

  // A dynamic body for a velocity or force call (static and kinematic ones ignore them).
  Body* Dynamic(BodyId id, const char* where, const Vec3* value = nullptr) const {
    Body* b = Get(id, where);
    if (!b) return nullptr;
    if (value && !internal::Finite(*value)) {
      internal::Warn(std::string(where) + ": value for " + internal::IdText(id) + " is not finite; ignored");
      return nullptr;
    }
    return b->motion == Motion::Dynamic ? b : nullptr;
  }

  // ---- bodies (PhysicsWorldBodies.cpp)
  // Teleport. Kinematic bodies keep their previous interpolation transform, so the next step
  // derives their velocity from the move.
  void Place(Body& b, const btTransform& t, bool keepKinematicVelocity);
  // Wakes the dynamic bodies in a box (a static body under or on them moved).
  void WakeIn(const btVector3& mn, const btVector3& mx);
  void ApplyMotion(Body& b, Motion m);
  // Builds one shape with the body's scale baked in. `center` returns the shape's centre in the
  // body frame (scaled), `volume` a weight for the centre of mass. Null when unusable.
  std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& s, const Vec3& scale, Motion motion, Body& b,
                                              Vec3& center, float& volume, bool& baked);
  // Shapes of a body: one shape directly when there is one, else a compound around the centre of
  // mass. Sets b.root, b.children, b.com. False when nothing usable is left.
  bool BuildShapes(Body& b, const std::vector<ShapeDesc>& shapes, const Vec3& scale);

  // ---- triggers (PhysicsWorldTriggers.cpp)
  void Emit(BodyId trigger, BodyId other, bool enter) {
    if (triggerEvents) events.push_back({trigger, other, enter});
  }
  // Exits for everything involving `b` (it is being removed or disabled).
  void ExitAll(Body& b);
  void UpdateTriggers();

  // ---- character mover (PhysicsWorldMover.cpp)
  struct Sweep {
    bool hit = false;
    float distance = 0;  // along the motion
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    const btCollisionObject* object = nullptr;
  };

  struct Closest {
    bool found = false;
    float distance = 0;        // negative: penetration
    btVector3 normal{0, 0, 0};  // from the other body towards the character
    btVector3 point{0, 0, 0};   // on the other body
    const btCollisionObject* object = nullptr;
  };

  // Does the character collide with this body at all?
  bool Blocks(const Body& ch, const btCollisionObject* o) const;
  // Nearest contact of the capsule at `p` closer than its probe margin, against one body
  // (`only`) or all that block it. `distance` is the real gap (negative: overlap).
  Closest NearestContact(Body& ch, const btVector3& p, const btCollisionObject* only);
  Sweep SweepCapsule(Body& ch, const btVector3& from, const btVector3& motion);
  bool Walkable(const Body& ch, const Sweep& s, const btVector3& center, float maxClimbY) const;
  void SetCharacterTransform(Body& ch, const btVector3& p);
  btVector3 Depenetrate(Body& ch, btVector3 p);
  static float Travel(const Sweep& s, const btVector3& dir, float len, float skin);
  btVector3 SlideSide(Body& ch, btVector3 p, btVector3 motion, float maxClimbY, CollisionFlags& flags);
  btVector3 SlideDown(Body& ch, btVector3 p, float dist, float maxClimbY, CollisionFlags& flags);
  btVector3 TryMove(Body& ch, btVector3 start, const btVector3& horiz, float vert, float stepUp,
                    CollisionFlags& flags);
  btVector3 MovePiece(Body& ch, btVector3 start, const btVector3& horiz, float vert, CollisionFlags& flags);
  CollisionFlags MoveCharacter(Body& ch, const Vec3& delta);
};

}  // namespace eng::physics
