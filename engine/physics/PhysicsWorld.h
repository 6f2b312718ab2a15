#pragma once
// The physics world: Bullet behind a handle-based API. Bodies are addressed by ids; the
// caller (the object model) keeps its own objects and mirrors poses through SetPose/GetPose.
//
// Units: metres, seconds, kilograms. Gravity is -9.81 on Y. Rotations are quaternions in the
// game's frame (see engine/core/Math.h).
//
// Conventions that matter to callers:
// - Ids are never reused within a world: a stale id is simply dead (IsAlive false) and every
//   call on it is a safe no-op (getters return defaults; setters log a warning). Id 0 means
//   "no body" and is ignored silently.
// - Bad input (NaN, zero or negative sizes, broken meshes) is logged and repaired or refused;
//   it never reaches Bullet.
// - A body's pose is the pose of its own frame (where its shapes' `center`s are measured from),
//   not of its centre of mass.
// - Disabled bodies are out of the simulation and of every query and trigger.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Layers.h"

namespace eng::physics {

using BodyId = uint32_t;
using CharacterId = BodyId;
constexpr BodyId kNoBody = 0;

enum class ShapeType { Box, Sphere, Capsule, Mesh };

struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  Vec3 center{0};  // in the body's frame (before the body's scale)
  Quat rotation{1, 0, 0, 0};  // of the shape in the body's frame
  Vec3 size{1};    // box: full size
  float radius = 0.5f;  // sphere, capsule
  float height = 2;     // capsule: total height, along the body's Y
  // Mesh: triangles (3 indices each). Meant for static bodies; a kinematic body may carry one;
  // a dynamic body gets the convex hull of the vertices instead (with a warning).
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  bool convex = false;  // mesh: collide as the convex hull of the vertices (any motion)

  static ShapeDesc Box(Vec3 size, Vec3 center = Vec3(0)) {
    ShapeDesc s;
    s.type = ShapeType::Box;
    s.size = size;
    s.center = center;
    return s;
  }
  static ShapeDesc Sphere(float radius, Vec3 center = Vec3(0)) {
    ShapeDesc s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
  }
  static ShapeDesc Capsule(float radius, float height, Vec3 center = Vec3(0)) {
    ShapeDesc s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.center = center;
    return s;
  }
  static ShapeDesc Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    ShapeDesc s;
    s.type = ShapeType::Mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    return s;
  }
};

enum class Motion { Static, Kinematic, Dynamic };

struct BodyDesc {
  std::vector<ShapeDesc> shapes;  // several shapes make one compound body
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};  // baked into the shapes when the body is made
  Motion motion = Motion::Static;
  float mass = 1;  // dynamic bodies only
  bool isTrigger = false;
  int layer = 0;
  float friction = 0.6f, restitution = 0.05f, linearDamping = 0.05f, angularDamping = 0.1f;
  bool useGravity = true;
  uint64_t user = 0;
};

enum class ForceMode {
  Force,           // newtons, acts during the next Step only
  Impulse,         // newton-seconds, changes velocity at once by impulse / mass
  VelocityChange,  // m/s, changes velocity at once, ignoring mass
  Acceleration,    // m/s^2, acts during the next Step only, ignoring mass
};

struct RayHit {
  BodyId body = kNoBody;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  int part = 0;  // which of the body's shapes (index into BodyDesc::shapes)
};

// A body's shape found by an overlap query.
struct PartHit {
  BodyId body = kNoBody;
  int part = 0;  // index into BodyDesc::shapes
  bool operator==(const PartHit&) const = default;
};

// Two bodies touching after a step (at least one of them dynamic). a < b.
struct Contact {
  BodyId a = kNoBody, b = kNoBody;
  int partA = 0, partB = 0;  // shapes of each body (index into BodyDesc::shapes)
  Vec3 point{0};             // deepest point, on b
  Vec3 normal{0};            // from b towards a
};

// Two triggers never report each other (a trigger only sees bodies that are not triggers).
// A static trigger does not report static bodies (walls, floor); it sees kinematic and dynamic
// bodies and characters. A kinematic or dynamic trigger also sees static bodies.
struct TriggerEvent {
  BodyId trigger = kNoBody;
  BodyId other = kNoBody;
  bool enter = false;  // false: exit
  bool operator==(const TriggerEvent&) const = default;
};

// A walking capsule (a player's). `position` is the centre of the capsule (the feet are at
// position.y - height / 2).
struct CharacterDesc {
  float radius = 0.35f;
  float height = 1.8f;  // total, hemispheres included
  float stepOffset = 0.35f;
  float slopeLimitDeg = 45;
  float skinWidth = 0.02f;
  Vec3 position{0};
  int layer = kDefaultLayer;
  uint64_t user = 0;
};

enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return CollisionFlags(uint32_t(a) | uint32_t(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return CollisionFlags(uint32_t(a) & uint32_t(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool Has(CollisionFlags set, CollisionFlags f) { return (uint32_t(set) & uint32_t(f)) != 0; }

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- bodies
  // Returns kNoBody (and logs) when the body has no usable shape.
  BodyId AddBody(const BodyDesc& desc);
  // A body inside a trigger leaves it: an exit event carries the (now dead) id.
  void RemoveBody(BodyId id);
  bool IsAlive(BodyId id) const;
  // Disabling takes the body out of the simulation, queries and triggers (exit events at once);
  // enabling puts it back where it was, with its velocity.
  void SetEnabled(BodyId id, bool enabled);
  bool IsEnabled(BodyId id) const;
  // Static, kinematic or dynamic. Switching resets velocities. A body with a triangle mesh
  // cannot become dynamic (logged, ignored); characters keep their motion.
  void SetMotion(BodyId id, Motion motion);
  Motion GetMotion(BodyId id) const;
  bool IsTrigger(BodyId id) const;
  // Teleport. For a kinematic body this is also the target of the next Step: bodies it
  // touches are pushed as if it moved there during that step.
  void SetPose(BodyId id, Vec3 position, Quat rotation);
  // False (outputs untouched) for a dead id.
  bool GetPose(BodyId id, Vec3& position, Quat& rotation) const;
  Vec3 GetPosition(BodyId id) const;
  Quat GetRotation(BodyId id) const;
  // Teleport keeping the rotation (a character: its capsule centre, no sweep).
  void SetPosition(BodyId id, Vec3 position);
  void SetLayer(BodyId id, int layer);
  int GetLayer(BodyId id) const;  // -1 for a dead id
  void SetUser(BodyId id, uint64_t user);
  uint64_t GetUser(BodyId id) const;  // 0 for a dead id

  // ---- dynamics (dynamic bodies; ignored for static and kinematic ones)
  void SetLinearVelocity(BodyId id, Vec3 v);
  Vec3 GetLinearVelocity(BodyId id) const;  // kinematic bodies: the velocity of their last step
  void SetAngularVelocity(BodyId id, Vec3 radPerSecond);
  Vec3 GetAngularVelocity(BodyId id) const;
  void AddForce(BodyId id, Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force);
  void SetMass(BodyId id, float mass);
  float GetMass(BodyId id) const;
  void SetUseGravity(BodyId id, bool on);
  // Per-axis factors (1 free, 0 locked), e.g. (0,0,0) angular to keep a body upright.
  void SetLinearFactor(BodyId id, Vec3 factor);
  void SetAngularFactor(BodyId id, Vec3 factor);
  void SetDamping(BodyId id, float linear, float angular);
  void SetMaterial(BodyId id, float friction, float restitution);
  bool IsSleeping(BodyId id) const;
  void WakeUp(BodyId id);

  // ---- simulation
  // One fixed step of `fixedDt` seconds, then trigger events.
  void Step(float fixedDt);
  void SetGravity(Vec3 g);
  Vec3 GetGravity() const;

  // ---- layers
  const CollisionMatrix& GetCollisionMatrix() const;
  void SetCollisionMatrix(const CollisionMatrix& m);
  void SetLayerCollision(int a, int b, bool collide);

  // ---- queries (layer mask; trigger volumes are skipped unless hitTriggers)
  // `dir` need not be normalised. Rays starting inside a shape do not hit that shape.
  std::optional<RayHit> RayCast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask = kAllLayers,
                                bool hitTriggers = false, BodyId ignore = kNoBody) const;
  // One hit per body (its nearest), sorted by distance, then id.
  std::vector<RayHit> RayCastAll(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask = kAllLayers,
                                 bool hitTriggers = false, BodyId ignore = kNoBody) const;
  // Exact shape tests (touching counts). Results sorted by id.
  bool CheckSphere(Vec3 center, float radius, uint32_t mask = kAllLayers, bool hitTriggers = false) const;
  std::vector<BodyId> OverlapSphere(Vec3 center, float radius, uint32_t mask = kAllLayers,
                                    bool hitTriggers = false) const;
  std::vector<BodyId> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat(1, 0, 0, 0),
                                 uint32_t mask = kAllLayers, bool hitTriggers = false) const;
  // The same, shape by shape (sorted by body, then part).
  std::vector<PartHit> OverlapSphereParts(Vec3 center, float radius, uint32_t mask = kAllLayers,
                                          bool hitTriggers = false) const;
  std::vector<PartHit> OverlapBoxParts(Vec3 center, Vec3 halfExtents, Quat rotation = Quat(1, 0, 0, 0),
                                       uint32_t mask = kAllLayers, bool hitTriggers = false) const;
  // A sphere swept along `dir`: the first body it touches on the way, distance travelled by its
  // centre. Bodies the sphere overlaps where it starts are not hit.
  std::optional<RayHit> SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                                   uint32_t mask = kAllLayers, bool hitTriggers = false,
                                   BodyId ignore = kNoBody) const;

  // ---- contacts
  // Pairs of bodies touching now (after the last Step), sorted by a, then b.
  std::vector<Contact> Contacts() const;
  // The same into `out` (its storage kept: a caller that keeps the vector allocates nothing).
  void Contacts(std::vector<Contact>& out) const;

  // ---- triggers
  // Events since the last call, in order: per evaluation, triggers by id, exits before enters,
  // others by id. Evaluated after each Step, and on demand here (and at the start of Step) when
  // bodies were added, moved by SetPose, moved by Move, re-layered or enabled since.
  // Removal and disabling report their exits at once.
  // With events off (SetTriggerEvents(false)) nothing is queued and Step evaluates triggers only
  // after it: for a caller that reads who is inside (BodiesInTrigger) after each step.
  std::vector<TriggerEvent> TakeTriggerEvents();
  // The same into `out`, which is cleared first; storage is kept on both sides.
  void TakeTriggerEvents(std::vector<TriggerEvent>& out);
  // Bodies inside a trigger now (sorted by id; evaluates pending changes first).
  std::vector<BodyId> BodiesInTrigger(BodyId trigger);
  void BodiesInTrigger(BodyId trigger, std::vector<BodyId>& out);
  void SetTriggerEvents(bool on);  // on by default

  // ---- character controller
  // A kinematic capsule that never rotates. Other bodies and queries see it like any body;
  // RemoveBody, SetEnabled, SetLayer, GetPose, GetUser work on it.
  CharacterId AddCharacter(const CharacterDesc& desc);
  bool IsCharacter(BodyId id) const;
  // Collide-and-slide by `delta` (gravity included by the caller) against static and kinematic
  // bodies whose layers collide with the character's (dynamic bodies and triggers do not block
  // it). Climbs steps up to stepOffset and slopes up to slopeLimitDeg. Below: standing on
  // walkable ground after the move.
  CollisionFlags Move(CharacterId id, Vec3 delta);
  // GetPosition / SetPosition above read and teleport a character's capsule centre.
  bool IsGrounded(CharacterId id) const;  // Below from the last Move
  CollisionFlags GetLastFlags(CharacterId id) const;

  // ---- introspection
  size_t BodyCount() const;  // alive bodies, characters included

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::physics
