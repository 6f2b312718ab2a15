// Bodies: their shapes, motion, poses, layers and dynamics.
#include "engine/physics/PhysicsWorldImpl.h"

namespace eng::physics {
using namespace internal;

// ---------------------------------------------------------------- placing and moving

// Teleport. Kinematic bodies keep their previous interpolation transform, so the next step
// derives their velocity from the move.
void PhysicsWorld::Impl::Place(Body& b, const btTransform& t, bool keepKinematicVelocity) {
  // The world transform is stored even for a disabled body. Everything after the enabled check
  // concerns bodies that are in the Bullet world.
  b.rb->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
  // transforms. Setting both closes that gap, so a true teleport does not fling whatever the body
  // touches.
  if (!(keepKinematicVelocity && b.motion == Motion::Kinematic)) b.rb->setInterpolationWorldTransform(t);
  // SetEnabled takes a disabled body out of the world, so there are no bounds to refresh and
  // nothing to wake. SetEnabled(true) updates the bounds later.
  if (!b.enabled) return;
  btBroadphaseProxy* proxy = b.rb->getBroadphaseHandle();
  // The old bounds are copied by value because updateSingleAabb overwrites them in the proxy, and
  // they are still needed to wake bodies at the place being left.
  btVector3 oldMin = proxy ? proxy->m_aabbMin : btVector3(0, 0, 0);
  btVector3 oldMax = proxy ? proxy->m_aabbMax : btVector3(0, 0, 0);
  world->updateSingleAabb(b.rb.get());
  if (b.motion == Motion::Dynamic) {
    // Writing a transform does not wake a sleeping body; without this it could hang asleep at its
    // new place.
    b.rb->activate(true);
  } else if (b.motion == Motion::Static && proxy) {
    // Dynamic bodies resting on (or under) a moved static body must notice.
    WakeIn(oldMin, oldMax);
    // The proxy now holds the new bounds, so bodies at both ends of the move are woken: those that
    // lost their support and those now touched.
    WakeIn(proxy->m_aabbMin, proxy->m_aabbMax);
  }
  triggersDirty = true;
}

// Asks the broadphase for the proxies whose boxes overlap the given range and wakes the dynamic
// ones. It works on bounding boxes, so it may wake a body that does not touch anything; that costs
// a little time but changes no result.
void PhysicsWorld::Impl::WakeIn(const btVector3& mn, const btVector3& mx) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      // activate(true) forces the active state even on static and kinematic objects, so they have
      // to be filtered out first.
      if (o && !o->isStaticOrKinematicObject()) o->activate(true);
      return true;
    }
  } waker;
  // A resting body may sit a hair away from its support, so the range grows on each side. With a
  // floor top at y = 1, boxes starting as high as 1.05 are still found.
  btVector3 pad(0.05f, 0.05f, 0.05f);
  broadphase->aabbTest(mn - pad, mx + pad, waker);
}

// Switches the Bullet body to the given motion and brings it to rest. It needs b.rb, b.root and
// b.mass to be set. Bullet sorts bodies by these flags when they are added, so callers run this
// while the body is outside the world: AddBody before AddToWorld, SetMotion between
// RemoveFromWorld and AddToWorld.
void PhysicsWorld::Impl::ApplyMotion(Body& b, Motion m) {
  btRigidBody& rb = *b.rb;
  // Clears just the two motion flags. Others must survive, such as the no-contact-response flag
  // that AddBody sets on triggers before calling this.
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (m == Motion::Dynamic) {
    btVector3 inertia(0, 0, 0);
    b.root->calculateLocalInertia(b.mass, inertia);
    rb.setMassProps(b.mass, inertia);
    rb.setCollisionFlags(flags);
    // The forced call is needed because setActivationState will not leave DISABLE_DEACTIVATION,
    // the state a formerly kinematic body is in.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
    // Continuous collision for small fast things (a small box falling off a ledge).
    btVector3 mn, mx;
    // With the identity transform the box is measured along the body's own axes, so its present
    // rotation does not affect the result.
    b.root->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = mx - mn;
    float minExt = std::min({ext.x(), ext.y(), ext.z()});
    // Both values follow the thinnest side. If that is 0.2, sweeping starts when a step moves the
    // body more than 0.1, with a sphere of radius 0.08, which still fits inside the thin side.
    rb.setCcdMotionThreshold(0.5f * minExt);
    rb.setCcdSweptSphereRadius(0.4f * minExt);
  } else {
    // Zero mass makes the body immovable by forces. b.mass keeps its value, so a later switch to
    // dynamic gets it back. setMassProps(0) also raises the static flag, which is why the flags
    // are written after it; otherwise a kinematic body would count as static too.
    rb.setMassProps(0, btVector3(0, 0, 0));
    if (m == Motion::Kinematic) {
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet skips sleeping bodies when it works out kinematic velocities, so a kinematic body
      // must not fall asleep.
      rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
      rb.forceActivationState(ACTIVE_TAG);
    }
    // A threshold of zero turns continuous collision off.
    rb.setCcdMotionThreshold(0);
  }
  // The world-space inertia depends on the mass properties just set, so it is recomputed after
  // them.
  rb.updateInertiaTensor();
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  // Closes any gap left by an earlier move, so the next step does not read it as velocity.
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  b.motion = m;
}

// ---------------------------------------------------------------- shapes

// Builds one shape with the body's scale baked in. `center` returns the shape's centre in the
// body frame (scaled), `volume` a weight for the centre of mass. Null when unusable.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(const ShapeDesc& s, const Vec3& scale,
                                                                Motion motion, Body& b, Vec3& center,
                                                                float& volume, bool& baked) {
  baked = false;
  // Sizes use the absolute scale while the centre keeps the sign, so a negative scale mirrors the
  // position without giving a negative size. With scale x = -2, a box of size 1 centred at 1 gets
  // half extent 1 and centre -2.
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
      // The margin is capped at a fifth of the smallest half extent, so that a thin box is not
      // mostly margin. A half extent of 0.05 allows at most 0.01.
      box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
      volume = 8 * half.x * half.y * half.z;
      return box;
    }
    case ShapeType::Sphere: {
      // A Bullet sphere cannot be stretched, so the largest axis scale wins: radius 0.5 with scale
      // (1, 2, 3) gives 1.5.
      float r = CleanExtent(s.radius * std::max({sc.x, sc.y, sc.z}), warned);
      if (warned) Warn("sphere has a zero, negative or non-finite radius; made tiny");
      volume = 4.18879f * r * r * r;
      return std::make_unique<btSphereShape>(r);
    }
    case ShapeType::Capsule: {
      // The capsule stands along Y, so X and Z scale the radius and Y scales the height.
      float r = CleanExtent(s.radius * std::max(sc.x, sc.z), warned);
      float h = Finite(s.height) ? std::fabs(s.height) * sc.y : 0.f;
      if (warned) Warn("capsule has a zero, negative or non-finite radius; made tiny");
      // Bullet wants the length between the cap centres, while s.height includes both caps. Height
      // 2 with radius 0.5 gives 1. A height below the diameter gives 0, which is a sphere.
      float cyl = std::max(0.f, h - 2 * r);
      volume = 3.14159f * r * r * cyl + 4.18879f * r * r * r;
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ShapeType::Mesh: {
      if (s.indices.size() < 3 || s.indices.size() % 3 != 0 || s.vertices.empty()) {
        Warn("mesh needs triangles (3 indices each) and vertices; shape skipped");
        return nullptr;
      }
      // Bullet follows the indices without checking them, so one out of range would read past the
      // vertex buffer.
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
        // The hull's points are stored around the middle of their box and that middle is returned
        // as the centre, so the hull is placed like a primitive. Points from x = 1 to 3 become -1
        // to 1 with centre 2.
        Vec3 mid = (mn + mx) * 0.5f;
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which recalcLocalAabb then does once for all
        // points.
        for (const Vec3& v : s.vertices) hull->addPoint(ToBt(place(v) - mid), false);
        hull->recalcLocalAabb();
        center = mid;
        // The box volume stands in for the hull's as a weight. The minimum extent keeps a flat
        // mesh from weighing nothing.
        Vec3 e = glm::max(mx - mn, Vec3(kMinExtent));
        volume = e.x * e.y * e.z;
        return hull;
      }
      // Bullet's vertex array and mesh shape keep pointers to these buffers and do not copy them.
      // The body therefore owns the data through b.meshes, and the vectors must not be resized
      // once the array is built.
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
      // Makes BuildShapes keep the centre of mass at the origin and makes SetMotion refuse to turn
      // the body dynamic.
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
bool PhysicsWorld::Impl::BuildShapes(Body& b, const std::vector<ShapeDesc>& shapes, const Vec3& scale) {
  // A usable shape held back until the common centre of mass is known, since the child offsets
  // depend on it.
  struct Part {
    std::unique_ptr<btCollisionShape> shape;
    Vec3 center;
    // Not set when MakeShape returns null; such parts are dropped before it is read.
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
    // The index into the caller's list is kept because skipped shapes shift the parts. If shape 1
    // of 0, 1, 2 is unusable, partOf becomes {0, 2}.
    p.index = int(i);
    p.rotation = Quat(1, 0, 0, 0);
    // Mesh vertices already include the rotation, so applying it here would turn them twice. For
    // other shapes a bad rotation falls back to none and the shape is kept.
    if (!baked) {
      p.rotation = s.rotation;
      if (!CleanRotation(p.rotation, "shape")) p.rotation = Quat(1, 0, 0, 0);
    }
    if (p.shape) parts.push_back(std::move(p));
  }
  if (parts.empty()) return false;
  // q and -q are the same rotation, hence the outer and inner fabs. For a unit quaternion the
  // tolerance lets through turns up to about 0.16 degrees.
  auto identity = [](const Quat& q) { return std::fabs(std::fabs(q.w) - 1.f) < 1e-6f; };
  // Bullet takes a shape's origin as the centre of mass, so a lone unrotated shape needs no
  // compound: its offset goes into b.com. A rotated one needs a compound to carry the rotation.
  if (parts.size() == 1 && identity(parts[0].rotation)) {
    b.com = parts[0].center;
    b.singlePart = parts[0].index;
    b.root = std::move(parts[0].shape);
    return true;
  }
  // The centre of mass is the average of the centres weighted by volume. Volume 1 at x = 0 and
  // volume 3 at x = 4 give 12 / 4 = 3, and the children then sit at -3 and 1.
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
    // The compound stores a raw pointer, so b.children must own the shape for as long as the
    // compound exists. Moving the unique_ptr afterwards leaves the shape at the same address.
    // partOf and children are filled in step, so a compound child index is valid in both.
    compound->addChildShape(btTransform(ToBt(p.rotation), ToBt(p.center - b.com)), p.shape.get());
    b.partOf.push_back(p.index);
    b.children.push_back(std::move(p.shape));
  }
  b.root = std::move(compound);
  b.compound = true;
  return true;
}

// ---------------------------------------------------------------- bodies

BodyId PhysicsWorld::AddBody(const BodyDesc& desc) {
  // Bad values are replaced by defaults with the body still made; the call fails with kNoBody when
  // there is no shape to build from. The body is held by a unique_ptr until it is registered, so
  // an early return frees it.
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
  // The mass is repaired for all motions, since SetMotion may make the body dynamic later, but the
  // warning is given just where it matters now.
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

  // Built with zero mass and no motion state; ApplyMotion below sets the real mass, inertia and
  // flags.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b->root.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = I.BulletTransform(*b, pos, rot);
  // Zero is accepted, so friction 0 stays 0, while -1 or NaN becomes the default.
  auto clean = [](float v, float def) { return Finite(v) && v >= 0 ? v : def; };
  info.m_friction = clean(desc.friction, 0.6f);
  info.m_restitution = clean(desc.restitution, 0.05f);
  info.m_linearDamping = std::min(clean(desc.linearDamping, 0.05f), 1.f);
  info.m_angularDamping = std::min(clean(desc.angularDamping, 0.1f), 1.f);
  b->rb = std::make_unique<btRigidBody>(info);
  // Contacts with a trigger are still detected but push nothing. ApplyMotion preserves this flag.
  if (b->trigger) b->rb->setCollisionFlags(b->rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Has to be set before the body enters the world, because Bullet hands world gravity to a
  // dynamic body on adding it unless this flag is present.
  if (!b->useGravity) b->rb->setFlags(b->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  I.ApplyMotion(*b, b->motion);

  b->id = I.nextId++;
  b->rb->setUserPointer(b.get());
  // The map takes over the unique_ptr on the next line and b becomes null. The Body itself stays
  // where it is, so this reference and the user pointer remain valid.
  Body& ref = *b;
  I.bodies.emplace(ref.id, std::move(b));
  if (ref.trigger) I.triggers.push_back(ref.id);
  I.AddToWorld(ref);
  I.triggersDirty = true;
  return ref.id;
}

void PhysicsWorld::RemoveBody(BodyId id) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "RemoveBody");
  if (!b) return;
  // The order matters: trigger overlaps are ended while the body still exists, then the world
  // drops its raw pointer, and erasing from the map destroys the body last.
  I.ExitAll(*b);
  if (b->enabled) I.RemoveFromWorld(*b);
  // The find is expected to succeed, as AddBody lists each trigger it makes; erasing end() would
  // be undefined.
  if (b->trigger) I.triggers.erase(std::find(I.triggers.begin(), I.triggers.end(), id));
  I.bodies.erase(id);
}

bool PhysicsWorld::IsAlive(BodyId id) const { return impl_->Find(id) != nullptr; }

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
  Impl& I = *impl_;
  Body* b = I.Get(id, "SetEnabled");
  // Returning when nothing changes also keeps a body from being added to or removed from the world
  // twice.
  if (!b || b->enabled == enabled) return;
  if (!enabled) {
    I.ExitAll(*b);
    I.RemoveFromWorld(*b);
    b->enabled = false;
  } else {
    b->enabled = true;
    I.AddToWorld(*b);
    I.world->updateSingleAabb(b->rb.get());
    // The body may have been asleep when it was disabled, and its surroundings may have changed
    // since.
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
  // AddBody can swap a mesh for its hull because it picks the shape by motion. Here the triangle
  // shape already exists and is not rebuilt. A mesh body added as dynamic has a hull, so it can
  // change motion freely.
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
  // An unknown id also answers Static; IsAlive tells the two apart.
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
  // A bad rotation cancels the whole call, the position included.
  if (!CleanRotation(rotation, "SetPose")) return;
  // A character takes the position and ignores the rotation.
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
    // A character's transform is built straight from the position with no rotation, so it stays
    // upright.
    btTransform t(btQuaternion::getIdentity(), ToBt(position));
    I.Place(*b, t, false);  // a teleport: no push from the jump
    return;
  }
  Vec3 p;
  Quat r;
  // Reads back the current rotation so that the move changes the position alone.
  I.PoseOf(*b, p, r);
  I.Place(*b, I.BulletTransform(*b, position, r), true);
}

bool PhysicsWorld::GetPose(BodyId id, Vec3& position, Quat& rotation) const {
  Body* b = impl_->Find(id);
  // The outputs stay untouched for an unknown id. GetPosition and GetRotation rely on this to
  // return their zero and identity defaults.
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
  // Unlike AddBody, which falls back to layer 0, a bad layer here leaves the old one in place.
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
    // Setting a velocity does not wake a sleeping body, and Bullet does not move it until it is
    // awake.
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
  // Force and Acceleration build up until the next step; Impulse and VelocityChange alter the
  // velocity at once. For mass 2 and a value of 10, Force accelerates by 5, Acceleration applies a
  // force of 20, Impulse adds 5 to the velocity and VelocityChange adds 10.
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * b->mass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      // setLinearVelocity ignores the linear factor, unlike the apply calls, so it is multiplied
      // in by hand to keep locked axes locked.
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
      // The transpose of a rotation is its inverse, so this brings the vector into the body's
      // frame, where the inertia is diagonal.
      btVector3 local = basis.transpose() * t;
      btVector3 inv = rb.getInvInertiaDiagLocal();
      // Dividing by the inverse inertia multiplies by the inertia: 3 with an inverse of 0.5 gives
      // a torque of 6. An axis with zero inverse inertia cannot be turned, so it gets 0 and the
      // division is avoided.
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
  // Kept for static and kinematic bodies too; ApplyMotion uses it once they become dynamic.
  b->mass = mass;
  if (b->motion == Motion::Dynamic) {
    btVector3 inertia(0, 0, 0);
    b->root->calculateLocalInertia(mass, inertia);
    // Inertia scales with mass, so both are replaced together. Bullet also recomputes the body's
    // weight here, so gravity still gives the same acceleration.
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
  // The flag decides whether Bullet gives the body world gravity later, for instance when it is
  // added again. It does not alter the gravity the body already has, so that is set separately
  // below.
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
  // The factor scales the effect of forces per axis: 1 leaves an axis free and 0 locks it, so (1,
  // 0, 1) stops forces from moving the body vertically.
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
  // Both values are checked before either is used, so a bad one leaves the old pair unchanged.
  // Values above 1 are cut to 1.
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
  // A body that is merely about to sleep is in another Bullet state and counts as awake.
  return b && b->motion == Motion::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
  if (Body* b = impl_->Get(id, "WakeUp"))
    if (b->motion == Motion::Dynamic) b->rb->activate(true);
}

}  // namespace eng::physics
