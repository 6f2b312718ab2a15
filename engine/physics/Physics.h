#pragma once
// Scene queries over the colliders of the running world, and the physics settings.
//
// Masks are layer bitmasks (Bit(layer), Mask({...}), MaskFromNames({...})). Trigger volumes are
// skipped unless the query asks for them (QueryTriggers::Collide) or queriesHitTriggers() is set
// and the query leaves it to that (UseGlobal); by default rays pass through triggers, so an
// aiming ray is not stopped by a pick-up volume.
//
// Queries see colliders where the last physics step (or SyncTransforms) put them; colliders made
// since are seen at once. Call SyncTransforms after moving objects by Transform when a query in
// the same frame must see the new places.
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace eng::physics {

class Collider;
class Rigidbody;

enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider is a part of, if any
  Transform* transform() const;
};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + glm::normalize(direction) * distance; }
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Every layer except "Ignore Raycast".
constexpr uint32_t kDefaultRaycastLayers = ~Bit(kIgnoreRaycastLayer);

// What a collider is to people walking the level, by its layer's role (LayerSetup): floor, a
// solid to walk round, or nothing. Triggers, character controllers and colliders of a Rigidbody
// (they move) are nothing whatever their layer. The navigation build cuts its mesh by this.
enum class WalkRole { None, Floor, Solid };

class Physics {
 public:
  // Nearest hit along the ray. `dir` need not be normalised. Rays starting inside a collider do
  // not hit that collider.
  static bool Raycast(Vec3 origin, Vec3 dir, float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                      RaycastHit* hit = nullptr, QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                      RaycastHit* hit = nullptr, QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return Raycast(ray.origin, ray.direction, maxDistance, mask, hit, triggers);
  }
  // Every collider along the ray (its nearest point), nearest first.
  static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 dir, float maxDistance = kInfinity,
                                            uint32_t mask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);
  // A sphere of `radius` swept from `origin` along `dir`; distance is how far its centre went.
  // Colliders the sphere overlaps at the start are not reported.
  static bool SphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance = kInfinity,
                         uint32_t mask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
                         QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Does any collider touch the sphere?
  static bool CheckSphere(Vec3 center, float radius, uint32_t mask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool CheckBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat(1, 0, 0, 0), uint32_t mask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Colliders touching the sphere / the box (each collider once).
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  static std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat(1, 0, 0, 0),
                                           uint32_t mask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::UseGlobal);

  // ---- layers
  // The game's layers: names, roles and the collision matrix (see LayerSetup). Kept while the
  // physics system is installed; Uninstall goes back to LayerSetup{}.
  static void SetLayers(const LayerSetup& setup);
  static const LayerSetup& layers();
  // Layers of the solids people walk round (the mask for "is this place clear" queries).
  static uint32_t SolidLayers() { return layers().solidLayers; }
  static WalkRole WalkRoleOf(const Collider& c);

  // ---- settings
  // What UseGlobal means for the running world; false by default.
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);
  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  // Layer pairs that do not collide (bodies pass through each other; triggers do not report).
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static const CollisionMatrix& collisionMatrix();
  static void SetCollisionMatrix(const CollisionMatrix& m);
  // Bring every moved Transform into the simulation now (normally done by the physics step).
  static void SyncTransforms();

  // The underlying world (null while the physics system is not installed).
  static PhysicsWorld* world();
  // The collider of a body nearest to a point (null when unknown).
  static Collider* ColliderOf(BodyId body, Vec3 nearPoint);
  // Every collider enabled in an active object.
  static std::vector<Collider*> AllColliders();
};

}  // namespace eng::physics
