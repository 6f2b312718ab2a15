// The character mover: a kinematic capsule that collides and slides, climbs steps and slopes.
#include "engine/physics/PhysicsWorldImpl.h"

namespace eng::physics {
using namespace internal;

// Does the character collide with this body at all?
bool PhysicsWorld::Impl::Blocks(const Body& ch, const btCollisionObject* o) const {
  const Body* b = BodyOf(o);
  if (!b || b == &ch || !b->enabled || b->trigger) return false;
  if (b->motion == Motion::Dynamic) return false;
  return matrix.Collides(ch.layer, b->layer);
}

// Nearest contact of the capsule at `p` closer than its probe margin, against one body
// (`only`) or all that block it. `distance` is the real gap (negative: overlap).
PhysicsWorld::Impl::Closest PhysicsWorld::Impl::NearestContact(Body& ch, const btVector3& p,
                                                               const btCollisionObject* only) {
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

PhysicsWorld::Impl::Sweep PhysicsWorld::Impl::SweepCapsule(Body& ch, const btVector3& from,
                                                           const btVector3& motion) {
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
bool PhysicsWorld::Impl::Walkable(const Body& ch, const Sweep& s, const btVector3& center,
                                  float maxClimbY) const {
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

void PhysicsWorld::Impl::SetCharacterTransform(Body& ch, const btVector3& p) {
  ch.rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
}

// Push the capsule out of whatever it overlaps or nearly touches (closer than `minGap`): a
// kinematic body moved into it, a teleport, the drift of a long slide.
btVector3 PhysicsWorld::Impl::Depenetrate(Body& ch, btVector3 p) {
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
float PhysicsWorld::Impl::Travel(const Sweep& s, const btVector3& dir, float len, float skin) {
  float approach = std::max(-dir.dot(s.normal), 0.1f);
  return std::min(len, std::max(0.f, s.distance - skin / approach));
}

// Slides along what it hits. Side moves treat steep surfaces, and anything touched above
// `maxClimbY`, as vertical walls, so they never climb them; walkable surfaces are followed.
btVector3 PhysicsWorld::Impl::SlideSide(Body& ch, btVector3 p, btVector3 motion, float maxClimbY,
                                        CollisionFlags& flags) {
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
btVector3 PhysicsWorld::Impl::SlideDown(Body& ch, btVector3 p, float dist, float maxClimbY,
                                        CollisionFlags& flags) {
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
btVector3 PhysicsWorld::Impl::TryMove(Body& ch, btVector3 start, const btVector3& horiz, float vert,
                                      float stepUp, CollisionFlags& flags) {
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
btVector3 PhysicsWorld::Impl::MovePiece(Body& ch, btVector3 start, const btVector3& horiz, float vert,
                                        CollisionFlags& flags) {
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

CollisionFlags PhysicsWorld::Impl::MoveCharacter(Body& ch, const Vec3& delta) {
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

// ---------------------------------------------------------------- characters

CharacterId PhysicsWorld::AddCharacter(const CharacterDesc& desc) {
  Impl& I = *impl_;
  auto b = std::make_unique<Body>();
  b->character = true;
  b->user = desc.user;
  b->layer = desc.layer;
  if (!IsValidLayer(b->layer)) {
    detail::WarnBadLayer(b->layer, "AddCharacter");
    b->layer = kDefaultLayer;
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

}  // namespace eng::physics
