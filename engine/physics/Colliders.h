#pragma once
// Collider components: the shapes world objects collide, trigger and are hit by rays with.
//
// A collider on an object (or on a child of an object) that carries a Rigidbody is one part of
// that rigid body; all of them together make one compound body. A collider with no Rigidbody
// above it is static: moving its Transform moves it (the physics step notices), and once it has
// moved it is treated as kinematic, so triggers see it (people walked by navigation, things
// carried by hand).
//
// The object's layer (GameObject::layer()) is the collider's layer; its tag is the object's tag.
// Colliders on the moving layers of the layer setup (Physics::SetLayers) count as moving from
// the start.
// Disabling a collider, or deactivating its object, takes it out of the simulation, the queries
// and the triggers (exit events fire at once for the triggers it was inside; so does destroying
// it, when the destroy takes effect).
//
// Triggers (isTrigger) report what comes in and goes out to the components of both objects
// (and of the Rigidbody's object when that is another one): OnTriggerEnter/OnTriggerExit, once
// per body, with the collider that came in. Two triggers never report each other, and a
// trigger without a Rigidbody does not report colliders that never moved (walls, floors).
// Bodies touching report OnCollisionEnter/OnCollisionExit (at least one of them dynamic).
// Only enabled components hear these; they run during the Physics phase of the frame, or at
// once when a collider leaves.
//
// Fields may be changed at run time: through the setters the next query already sees the
// change; written directly, the next physics step (or Physics::SyncTransforms) picks it up. The
// physics system rebuilds bodies only when something changed: the setters, enabling and
// disabling, and a new parent say so at once; once a frame it compares each collider's
// FieldsKey, layer and scale with what its body was made from, so direct writes are found too.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng::physics {

class Rigidbody;
struct RaycastHit;

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};

  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min);
    Encapsulate(b.max);
  }
  // Nearest point of the box to p (p itself when inside).
  Vec3 ClosestPoint(const Vec3& p) const { return glm::clamp(p, min, max); }
};

class Collider;
class CharacterController;

// A contact between two bodies, as seen from one of them: the fields describe the other side.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other object
  Rigidbody* rigidbody = nullptr;    // the other body's Rigidbody, if any
  Collider* thisCollider = nullptr;  // this side's collider
  Vec3 point{0};                     // a contact point (world)
  Vec3 normal{0};                    // from the other body towards this one
  Vec3 relativeVelocity{0};          // this body's velocity minus the other's, at the start
};

class Collider : public Component {
  TYPE_INFO(Collider, Component)
 public:
  bool isTrigger = false;
  Vec3 center{0};  // local to the object, before its scale

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // World-space bounding box of the shape (the object's position, rotation and scale applied).
  Bounds WorldBounds() const;
  // The Rigidbody this collider is a part of (on its object or an ancestor), or null when static.
  Rigidbody* attachedRigidbody() const;
  // Setters reach the simulation before the next query; fields written directly, at the next
  // physics step (or Physics::SyncTransforms).
  void SetTrigger(bool on);
  void SetCenter(const Vec3& c);
  // Nearest point on (or in) the collider's bounds to a world point.
  Vec3 ClosestPointOnBounds(const Vec3& p) const { return WorldBounds().ClosestPoint(p); }
  // Casts a ray against this collider only.
  bool Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit* hit = nullptr) const;

  // The shape in its object's local frame, before the object's scale.
  virtual ShapeDesc LocalShape() const = 0;
  // Changes whenever LocalShape() would (cheap to compute; meshes hash their source).
  virtual uint64_t ShapeKey() const;
  // Changes when the collider's own fields do; checked every frame, so it must be cheap and
  // allocate nothing. ShapeKey() by default.
  virtual uint64_t FieldsKey() const { return ShapeKey(); }
  void OnTransformParentChanged() override;

  // ---- plumbing for the physics system
  BodyId bodyId() const { return body_; }
  // Index among the parts of its body (compound bodies), -1 when not in the simulation.
  int partIndex() const { return part_; }

 private:
  friend class PhysicsSystem;
  friend struct SystemImpl;
  BodyId body_ = kNoBody;
  int part_ = -1;
};

class BoxCollider : public Collider {
  TYPE_INFO(BoxCollider, Collider)
 public:
  Vec3 size{1, 1, 1};  // full size, local units (the object's scale applies)

  void Fields(FieldVisitor& v) override;
  ShapeDesc LocalShape() const override { return ShapeDesc::Box(size, center); }
  uint64_t ShapeKey() const override;
  void SetSize(const Vec3& s);
};

class SphereCollider : public Collider {
  TYPE_INFO(SphereCollider, Collider)
 public:
  float radius = 0.5f;  // the largest axis of the object's scale applies

  void Fields(FieldVisitor& v) override;
  ShapeDesc LocalShape() const override { return ShapeDesc::Sphere(radius, center); }
  uint64_t ShapeKey() const override;
  void SetRadius(float r);
};

// Along the object's local Y. `height` is the full height, hemispheres included.
class CapsuleCollider : public Collider {
  TYPE_INFO(CapsuleCollider, Collider)
 public:
  float radius = 0.5f;
  float height = 2;

  void Fields(FieldVisitor& v) override;
  ShapeDesc LocalShape() const override { return ShapeDesc::Capsule(radius, height, center); }
  uint64_t ShapeKey() const override;
  void SetRadius(float r);
  void SetHeight(float h);
};

// Triangles given as `vertices` and `indices` (local units, 3 indices a triangle). When none
// are given the shape follows the object's MeshRenderer ("box", "sphere", "capsule", "cylinder",
// "plane"/"quad", other shapes by their box), and follows it when it changes (the frame's check
// reads the renderer's fields: it costs more than a collider with vertices of its own). A mesh
// collider under a dynamic Rigidbody collides as its convex hull (`convex` asks for that
// everywhere). With vertices of its own, the frame's check of direct writes sees `center`,
// `convex`, `isTrigger` and the sizes and storage of the mesh lists; a mesh edited in place
// needs SetMesh.
class MeshCollider : public Collider {
  TYPE_INFO(MeshCollider, Collider)
 public:
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  bool convex = false;

  void Fields(FieldVisitor& v) override;
  ShapeDesc LocalShape() const override;
  uint64_t ShapeKey() const override;
  uint64_t FieldsKey() const override;
  void SetMesh(std::vector<Vec3> verts, std::vector<uint32_t> idx);
};

}  // namespace eng::physics

namespace eng {
using physics::BoxCollider;
using physics::CapsuleCollider;
using physics::Collider;
using physics::Collision;
using physics::MeshCollider;
using physics::SphereCollider;
}  // namespace eng
