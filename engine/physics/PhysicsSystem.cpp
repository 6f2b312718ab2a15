/*
 * Keeps a rigid body simulation in step with the scene's colliders and rigidbodies. Reconcile
 * sorts the enabled colliders into groups, one body to a group, and rebuilds a body only when its
 * parts or kind changed. Each frame Update pulls in field and Transform changes, runs fixed-length
 * substeps, writes dynamic poses back to the Transforms and compares who touches whom with the
 * step before. The differences become queued events, which Dispatch delivers once the pair lists
 * are settled, because the callbacks may switch off, destroy or add components.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/SystemImpl.h"

namespace eng::physics {

int PhysicsSystem::maxSubSteps() { return SystemImpl::Get().maxSubSteps; }
void PhysicsSystem::SetMaxSubSteps(int steps) { SystemImpl::Get().maxSubSteps = steps; }

// ======================================================================== helpers

Rigidbody* AttachedRigidbodyOf(const Collider& c) {
  // The search starts at the collider's own object and goes up, so the nearest Rigidbody wins. One
  // that is disabled or being destroyed is passed over, and the collider then belongs to the next
  // one above, if there is one.
  const TypeInfo& type = Rigidbody::StaticType();
  for (const GameObject* g = c.gameObject(); g; g = g->parent())
    for (auto& comp : g->components())
      if (comp->GetTypeInfo().IsA(type) && comp->enabled() && !comp->IsDestroying())
        return static_cast<Rigidbody*>(comp.get());
  return nullptr;
}

void PoseOf(const GameObject& g, Vec3& pos, Quat& rot) {
  pos = g.transform()->position();
  rot = g.transform()->rotation();
}

bool SamePose(const Vec3& p0, const Quat& r0, const Vec3& p1, const Quat& r1) {
  // The tolerance grows with the coordinate, as float rounding does: about 1e-6 near the origin
  // and 1.1e-5 at 100.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p0[i] - p1[i]) > 1e-6f + 1e-7f * std::fabs(p0[i])) return false;
  // A quaternion and its negation are the same rotation, so the four components may match either
  // directly or with every sign flipped.
  bool same = true, flipped = true;
  for (int i = 0; i < 4; ++i) {
    same = same && std::fabs(r0[i] - r1[i]) <= 1e-6f;
    flipped = flipped && std::fabs(r0[i] + r1[i]) <= 1e-6f;
  }
  return same || flipped;
}

bool PartSig::operator==(const PartSig& o) const {
  // Only the collider, its shape and its place in the body's frame decide whether a body must be
  // rebuilt. The other fields of a PartSig serve the quick checks in Changed and are left out here
  // on purpose of that split.
  if (collider != o.collider || shapeKey != o.shapeKey) return false;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::fabs(rel[c][r] - o.rel[c][r]) > 1e-4f) return false;
  return true;
}

namespace {

bool Alive(const Object* o) { return o && o->Handle()->alive; }

// The rigid frame of an object (position and rotation, no scale), inverted.
Mat4 InverseFrame(const Vec3& pos, const Quat& rot) {
  // The inverse of translate-then-rotate frames undoes the translation first and the rotation
  // after it; for a unit quaternion the conjugate is the inverse. With scale left out, a part's
  // relative matrix still carries its own scale.
  return glm::mat4_cast(glm::conjugate(rot)) * glm::translate(Mat4(1), -pos);
}

// Unity-style drag (velocity falls by e^-d a second) as Bullet's damping fraction.
float DampingOf(float drag) {
  // Negative, infinite and NaN drag all mean no damping. Otherwise a drag of 1 gives 1 - e^-1,
  // about 0.63, and the result stays below 1 for moderate values.
  if (!std::isfinite(drag) || drag <= 0) return 0;
  return 1 - std::exp(-drag);
}

std::string PathOf(const Collider* c) {
  return Alive(c) && c->gameObject() ? c->gameObject()->Path() : std::string("(gone)");
}

// Objects whose components hear about a collider: its own, and its Rigidbody's when that is
// elsewhere (a compound's root).
template <class F>
void Notify(Collider& c, F&& call) {
  // The second slot stays null when the Rigidbody sits on the collider's own object, so its
  // components are not called twice.
  GameObject* receivers[2] = {c.gameObject(), nullptr};
  if (Rigidbody* rb = AttachedRigidbodyOf(c))
    if (rb->gameObject() != c.gameObject()) receivers[1] = rb->gameObject();
  // The components as they are now (calls may add or remove some), in storage kept between
  // events: notifications never nest (Dispatch does not start again inside one).
  std::vector<Ref<Component>>& comps = SystemImpl::Get().notified_;
  for (GameObject* go : receivers) {
    if (!go) continue;
    comps.clear();
    for (auto& comp : go->components()) comps.emplace_back(comp.get());
    for (size_t i = 0; i < comps.size(); ++i) {
      // Each reference is resolved again just before its call, since an earlier callback may have
      // destroyed or disabled this component.
      Component* comp = comps[i].Get();
      if (!comp || comp->IsDestroying() || !comp->enabled()) continue;
      call(*comp);
    }
  }
}

Collision MakeCollision(Collider& self, Collider& other, Vec3 point, Vec3 normal, Vec3 relVel) {
  Collision c;
  c.collider = &other;
  c.gameObject = other.gameObject();
  c.rigidbody = AttachedRigidbodyOf(other);
  c.thisCollider = &self;
  c.point = point;
  c.normal = normal;
  c.relativeVelocity = relVel;
  return c;
}

}  // namespace

void SystemImpl::Queue(Event::Type t, Collider* a, Collider* b, Vec3 point, Vec3 normal, Vec3 relVel) {
  // Colliders are held by Ref, so one destroyed while its event waits can be recognised in
  // Dispatch and the event skipped.
  events_.push_back({t, Ref<Collider>(a), Ref<Collider>(b), point, normal, relVel});
}

void SystemImpl::Dispatch() {
  if (dispatching_) return;  // the outer loop gets to the new ones
  dispatching_ = true;
  // The size is read again on each turn, so events queued by callbacks are delivered in this same
  // loop, after those already waiting.
  for (size_t i = 0; i < events_.size(); ++i) {
    // A copy, because a callback may queue more events and make the vector move its storage.
    Event e = events_[i];
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) continue;
    switch (e.type) {
      case Event::Type::TriggerEnter:
        Notify(*a, [&](Component& c) { c.OnTriggerEnter(*b); });
        Notify(*b, [&](Component& c) { c.OnTriggerEnter(*a); });
        break;
      case Event::Type::TriggerExit:
        Notify(*a, [&](Component& c) { c.OnTriggerExit(*b); });
        Notify(*b, [&](Component& c) { c.OnTriggerExit(*a); });
        break;
      case Event::Type::CollisionEnter:
      case Event::Type::CollisionExit: {
        bool enter = e.type == Event::Type::CollisionEnter;
        Collision ca = MakeCollision(*a, *b, e.point, e.normal, e.relVel);
        Notify(*a, [&](Component& c) { enter ? c.OnCollisionEnter(ca) : c.OnCollisionExit(ca); });
        // The callbacks on the first side may have destroyed either collider, and building the
        // second Collision dereferences both.
        if (!e.a.Get() || !e.b.Get()) break;
        // The same contact seen from the other side: the point is shared, while the normal and the
        // relative velocity change sign.
        Collision cb = MakeCollision(*b, *a, e.point, -e.normal, -e.relVel);
        Notify(*b, [&](Component& c) { enter ? c.OnCollisionEnter(cb) : c.OnCollisionExit(cb); });
        break;
      }
    }
  }
  events_.clear();
  dispatching_ = false;
}

// ======================================================================== SystemImpl

// The running world's (a session service): components register with their own world's, which
// outlives them (a world's objects go before its services).
SystemImpl& SystemImpl::Get() { return Service<SystemImpl>(); }
SystemImpl::~SystemImpl() { Uninstall(); }

void SystemImpl::Install(World& w) {
  // A second install starts from nothing. Uninstall also puts layers, gravity and the trigger
  // setting back to their defaults, so values set before a repeated install are lost, while those
  // set before the first one are kept.
  if (sim) Uninstall();
  world = &w;
  sim = std::make_unique<PhysicsWorld>();
  sim->SetTriggerEvents(false);  // pairs are read from who is inside after each step
  sim->SetCollisionMatrix(layers.matrix);
  sim->SetGravity(gravity);
  accumulator = 0;
  // The registered callback holds the token and worldToken only watches it. When the world drops
  // its systems the token expires, which tells Uninstall that the world pointer must not be used
  // any more.
  auto token = std::make_shared<int>(0);
  worldToken = token;
  systemId = w.AddSystem(Phase::Physics, [this, token] { Update(Time::deltaTime()); });
  dirty = true;
  // Colliders that registered before the install get their bodies now rather than at the first
  // step.
  Reconcile();
}

void SystemImpl::Uninstall() {
  // A world destroyed before us took our entry (and the token) with it.
  if (world && systemId && !worldToken.expired()) world->RemoveSystem(systemId);
  worldToken.reset();
  // The components live on after the simulation, so the body numbers they hold are cleared while
  // the groups can still lead to them.
  for (auto& [key, g] : groups) {
    for (auto& p : g->parts)
      if (Collider* c = p.Get()) {
        c->body_ = kNoBody;
        c->part_ = -1;
      }
    if (Rigidbody* rb = g->rb.Get())
      if (g->kind == Group::Kind::Compound) rb->body_ = kNoBody;
  }
  groups.clear();
  ordered.clear();
  byBody.clear();
  groupOf.clear();
  // The pairs and any waiting events are dropped without exit callbacks.
  triggerPairs.clear();
  contactPairs.clear();
  events_.clear();
  sim.reset();
  world = nullptr;
  systemId = 0;
  accumulator = 0;
  layers = LayerSetup{};
  gravity = Vec3(0, -9.81f, 0);
  queriesHitTriggers = false;
  // The registry of colliders is kept, so a later Install can build bodies for them again.
  dirty = true;
}

// ---------------------------------------------------------------- registration

void SystemImpl::ColliderOn(Collider* c) {
  // The map gives each collider's slot in the colliders list; registering twice would leave a
  // second slot that ColliderOff could not find.
  if (registered.count(c)) return;
  registered[c] = colliders.size();
  colliders.emplace_back(c);
  dirty = true;
}

// The body goes at once so that exits fire now. Its colliders stay registered, and the next
// Reconcile groups them afresh, alone or under a Rigidbody further up.
void SystemImpl::RigidbodyOff(Rigidbody* rb) {
  dirty = true;
  if (!sim) return;
  if (Group* g = GroupOfKey(rb)) {
    Destroy(*g);
    PrunePairs();
    Dispatch();
  }
}

void SystemImpl::ColliderOff(Collider* c) {
  auto it = registered.find(c);
  if (it == registered.end()) return;
  // The slot is emptied, not erased, because erasing would shift the slots that the map records
  // for later colliders.
  colliders[it->second].Reset();
  registered.erase(it);
  if (!sim) return;
  // It leaves the simulation now: exits for every pair it is in, its body made without it.
  DropPairsOf(c);
  if (Group* g = GroupOfCollider(c)) {
    if (g->kind == Group::Kind::Compound) {
      size_t before = g->parts.size();
      // Walking backwards lets a part be erased without skipping the next one. Parts and sigs are
      // cut at the same index because Build reads sigs[i] as the signature of parts[i].
      for (size_t i = g->parts.size(); i-- > 0;)
        if (g->parts[i].GetRaw() == c) {
          g->parts.erase(g->parts.begin() + long(i));
          if (i < g->sigs.size()) g->sigs.erase(g->sigs.begin() + long(i));
        }
      if (g->parts.empty()) {
        Destroy(*g);
      } else if (g->parts.size() != before) {
        groupOf.erase(c);
        // The body is made again without the part, and the remaining colliders get new part
        // numbers. The group keeps its key, so pairs that name those colliders are still valid for
        // PrunePairs.
        Build(*g);
      }
    } else {
      // Groups of the other kinds hold this one collider, so nothing is left to simulate.
      Destroy(*g);
    }
  }
  groupOf.erase(c);
  c->body_ = kNoBody;
  c->part_ = -1;
  PrunePairs();
  Dispatch();
}

// ---------------------------------------------------------------- groups

Group* SystemImpl::GroupOfKey(Object* key) const {
  auto it = groups.find(key);
  return it == groups.end() ? nullptr : it->second.get();
}

Group* SystemImpl::GroupOfBody(BodyId id) const {
  auto it = byBody.find(id);
  return it == byBody.end() ? nullptr : it->second;
}

Group* SystemImpl::GroupOfCollider(Collider* c) const {
  auto it = groupOf.find(c);
  // The map holds the group's key instead of a pointer to the group, so a mapping that outlived
  // its group gives null.
  return it == groupOf.end() ? nullptr : GroupOfKey(it->second);
}

Collider* SystemImpl::PartCollider(const Group& g, int part) const {
  // An index out of range, or a part whose collider is gone, falls back to the first live part.
  // The result is null only when no part is alive.
  if (part >= 0 && part < int(g.parts.size()))
    if (Collider* c = g.parts[size_t(part)].Get()) return c;
  for (auto& p : g.parts)
    if (Collider* c = p.Get()) return c;
  return nullptr;
}

Collider* SystemImpl::Representative(const Group& g, const Collider& near) const {
  // A trigger pair is kept per body, yet its events must name one collider. For a compound that is
  // the first part whose bounding box meets the trigger's; if the boxes give no answer, the first
  // live part stands for the body.
  if (g.kind != Group::Kind::Compound || g.parts.size() < 2) return PartCollider(g, 0);
  Bounds nb = near.WorldBounds();
  for (auto& p : g.parts)
    if (Collider* c = p.Get())
      if (c->WorldBounds().Intersects(nb)) return c;
  return PartCollider(g, 0);
}

// Makes the group's body, or makes it again, from what the group already records. The caller must
// have set kind, owner, layer, motion and trigger, and filled parts and sigs to equal length.
void SystemImpl::Build(Group& g) {
  GameObject* owner = g.owner.Get();
  // Velocities survive a rebuild (a collider switched on under a flying body).
  Vec3 lin(0), ang(0);
  bool hadBody = g.body != kNoBody;
  if (hadBody) {
    lin = sim->GetLinearVelocity(g.body);
    ang = sim->GetAngularVelocity(g.body);
    byBody.erase(g.body);
    sim->RemoveBody(g.body);
    g.body = kNoBody;
  }
  if (!owner) return;
  PoseOf(*owner, g.pos, g.rot);
  uint64_t user = uint64_t(reinterpret_cast<uintptr_t>(g.key));
  if (g.kind == Group::Kind::Character) {
    auto* cc = static_cast<CharacterController*>(g.single.Get());
    if (!cc) return;
    CharacterDesc d;
    d.radius = cc->radius;
    d.height = cc->height;
    d.stepOffset = cc->stepOffset;
    d.slopeLimitDeg = cc->slopeLimit;
    d.skinWidth = cc->skinWidth;
    d.position = cc->WorldCenter();
    d.layer = g.layer;
    d.user = user;
    // The values the body was made from, kept so that Changed and Reconcile can notice when a
    // field is written directly.
    g.chRadius = cc->radius;
    g.chHeight = cc->height;
    g.chStep = cc->stepOffset;
    g.chSlope = cc->slopeLimit;
    g.chSkin = cc->skinWidth;
    g.body = sim->AddCharacter(d);
  } else {
    BodyDesc d;
    d.position = g.pos;
    d.rotation = g.rot;
    d.motion = g.motion;
    d.layer = g.layer;
    d.user = user;
    d.isTrigger = g.trigger;
    g.concave = false;
    for (size_t i = 0; i < g.parts.size(); ++i) {
      Collider* c = g.parts[i].Get();
      // A part whose collider is gone still adds a tiny sphere. Leaving it out would shift the
      // later shapes, and the part numbers in hits and contacts would then name the wrong
      // collider.
      ShapeDesc s = c ? ShapeInFrame(c->LocalShape(), g.sigs[i].rel) : ShapeDesc::Sphere(0.001f);
      // Remembered for ApplyRigidbody, which must rebuild such a body when it turns from kinematic
      // to dynamic.
      if (s.type == ShapeType::Mesh && !s.convex) g.concave = true;
      d.shapes.push_back(std::move(s));
    }
    if (Rigidbody* rb = g.kind == Group::Kind::Compound ? g.rb.Get() : nullptr) {
      d.mass = rb->mass > 0 && std::isfinite(rb->mass) ? rb->mass : 1.f;
      d.useGravity = rb->useGravity;
      d.linearDamping = DampingOf(rb->drag);
      d.angularDamping = DampingOf(rb->angularDrag);
    }
    g.body = sim->AddBody(d);
  }
  if (g.body == kNoBody) {
    // The group stays without a body, and Reconcile does not try again until its parts, kind or
    // layer differ.
    Log::Warning("physics: no usable shape for " + owner->Path() + "; it is left out of the simulation");
    return;
  }
  // The plain pointer stays good while the group exists, because the groups map owns each Group
  // through a unique_ptr and never moves the Group itself.
  byBody[g.body] = &g;
  for (size_t i = 0; i < g.parts.size(); ++i)
    if (Collider* c = g.parts[i].Get()) {
      c->body_ = g.body;
      c->part_ = int(i);
      groupOf[c] = g.key;
    }
  if (g.kind == Group::Kind::Compound) {
    Rigidbody* rb = g.rb.Get();
    if (!rb) return;
    rb->body_ = g.body;
    // Forced, since the cached settings describe the body that was just replaced, not the new one.
    ApplyRigidbody(g, true);
    if (hadBody && g.motion == Motion::Dynamic) {
      sim->SetLinearVelocity(g.body, lin);
      sim->SetAngularVelocity(g.body, ang);
    }
    if (g.motion == Motion::Dynamic)
      for (auto& f : rb->pending_) {
        if (f.torque) sim->AddTorque(g.body, f.value, f.mode);
        else sim->AddForce(g.body, f.value, f.mode);
      }
    rb->pending_.clear();
  }
}

void SystemImpl::Destroy(Group& g) {
  // The key is copied because the last line frees g, which the caller must not touch afterwards.
  // No events are raised here; the callers follow with PrunePairs and Dispatch.
  Object* key = g.key;
  if (g.body != kNoBody) {
    byBody.erase(g.body);
    sim->RemoveBody(g.body);
  }
  for (auto& p : g.parts) {
    auto it = groupOf.find(p.GetRaw());
    // A collider that has already been mapped to another group keeps that mapping.
    if (it != groupOf.end() && it->second == key) groupOf.erase(it);
    if (Collider* c = p.Get()) {
      c->body_ = kNoBody;
      c->part_ = -1;
    }
  }
  if (g.kind == Group::Kind::Compound)
    if (Rigidbody* rb = g.rb.Get()) rb->body_ = kNoBody;
  if (auto it = std::find(ordered.begin(), ordered.end(), &g); it != ordered.end()) ordered.erase(it);
  groups.erase(key);
}

void SystemImpl::ApplyRigidbody(Group& g, bool force) {
  // The group caches the last values sent, so with force off only the settings that differ reach
  // the simulation.
  if (g.kind != Group::Kind::Compound || g.body == kNoBody) return;
  Rigidbody* rb = g.rb.Get();
  if (!rb) return;
  Motion want = rb->isKinematic ? Motion::Kinematic : Motion::Dynamic;
  if (want != g.motion) {
    // The body starts its new motion where the object is now.
    SyncPose(g);
    // Set before the rebuild below, because Build calls back into this method. The two motions
    // then agree and the calls end there.
    g.motion = want;
    if (want == Motion::Dynamic && g.concave) {
      Build(g);  // a triangle mesh cannot turn dynamic: made again as its hull
      return;
    }
    sim->SetMotion(g.body, want);
    // After a change of motion every setting below is sent again, even if its field kept its
    // value.
    force = true;
  }
  float mass = rb->mass > 0 && std::isfinite(rb->mass) ? rb->mass : 1.f;
  if (force || mass != g.mass) {
    sim->SetMass(g.body, mass);
    g.mass = mass;
  }
  int grav = rb->useGravity ? 1 : 0;
  if (force || grav != g.useGravity) {
    sim->SetUseGravity(g.body, rb->useGravity);
    g.useGravity = grav;
  }
  if (force || rb->drag != g.drag || rb->angularDrag != g.angularDrag) {
    sim->SetDamping(g.body, DampingOf(rb->drag), DampingOf(rb->angularDrag));
    g.drag = rb->drag;
    g.angularDrag = rb->angularDrag;
  }
  int freeze = rb->freezeRotation ? 1 : 0;
  if (force || freeze != g.freeze) {
    sim->SetAngularFactor(g.body, freeze ? Vec3(0) : Vec3(1));
    // The zero factor stops new spin from building up; the spin the body already has must be
    // removed separately.
    if (freeze) sim->SetAngularVelocity(g.body, Vec3(0));
    g.freeze = freeze;
  }
}

void SystemImpl::SyncPose(Group& g) {
  GameObject* owner = g.owner.Get();
  if (!owner || g.body == kNoBody) return;
  Vec3 p;
  Quat r;
  PoseOf(*owner, p, r);
  // A character is not let off here, because its place comes from WorldCenter and is compared with
  // the simulation's position instead of the cached pose.
  if (p == g.pos && r == g.rot && g.kind != Group::Kind::Character) return;  // the usual case: still
  if (g.kind == Group::Kind::Character) {
    auto* cc = static_cast<CharacterController*>(g.single.Get());
    if (!cc) return;
    Vec3 c = cc->WorldCenter();
    if (glm::length(c - sim->GetPosition(g.body)) > 1e-5f) sim->SetPosition(g.body, c);
    g.pos = p;
    g.rot = r;
    return;
  }
  // The cached pose is left alone when the difference is too small to count. Slow movement
  // therefore adds up against the same reference until it is large enough to be sent.
  if (SamePose(p, r, g.pos, g.rot)) return;
  if (g.kind == Group::Kind::Single && g.motion == Motion::Static) {
    // Moved by its Transform: from now on it is a mover, which triggers see.
    g.promoted = true;
    g.motion = Motion::Kinematic;
    sim->SetMotion(g.body, Motion::Kinematic);
  }
  // The pose is set after the change to kinematic, so a promoted collider makes its first move as
  // a mover.
  sim->SetPose(g.body, p, r);
  g.pos = p;
  g.rot = r;
}

void SystemImpl::SyncPoses() {
  if (!sim) return;
  for (Group* g : ordered) SyncPose(*g);
}

void SystemImpl::WriteBack() {
  for (Group* g : ordered) {
    if (g->motion != Motion::Dynamic || g->body == kNoBody) continue;
    GameObject* owner = g->owner.Get();
    if (!owner) continue;
    Vec3 p;
    Quat r;
    // Bodies that stayed where they were are skipped, so their Transforms are not written on each
    // step.
    if (!sim->GetPose(g->body, p, r) || SamePose(p, r, g->pos, g->rot)) continue;
    owner->transform()->SetPosition(p);
    owner->transform()->SetRotation(r);
    // The pose is read back from the Transform instead of copied from p and r. Going through
    // parent transforms can round it, and SyncPose would otherwise take that rounding for a move
    // made by the game.
    PoseOf(*owner, g->pos, g->rot);
  }
}

SystemImpl::KeyEntry* SystemImpl::FindKey(uint64_t id) {
  // A binary search, so keys_ must be sorted by id, as Reconcile leaves it. The pointer is good
  // until keys_ is filled again.
  auto it = std::lower_bound(keys_.begin(), keys_.end(), id, [](const KeyEntry& e, uint64_t k) { return e.id < k; });
  return it != keys_.end() && it->id == id ? &*it : nullptr;
}

// ---------------------------------------------------------------- changes nobody announced

bool SystemImpl::Changed(Group& g) {
  GameObject* owner = g.owner.Get();
  // True means that the group needs a Reconcile. The cheap tests come first, and the matrix work
  // is done only for parts on child objects that moved.
  if (!owner || owner->IsDestroying()) return true;
  const int layer = IsValidLayer(owner->layer()) ? owner->layer() : 0;
  if (layer != g.layer || g.parts.size() != g.sigs.size()) return true;
  bool haveInverse = false;
  Mat4 inv(1);
  for (size_t i = 0; i < g.parts.size(); ++i) {
    Collider* c = g.parts[i].Get();
    if (!c || c->IsDestroying() || c->gameObject()->IsDestroying()) return true;
    PartSig& sig = g.sigs[i];
    if (c->FieldsKey() != sig.fieldsKey) return true;
    if (c->gameObject() == owner) {
      // Within the rigid frame of its own object a collider can differ only by scale, so comparing
      // the scale is enough. The tolerance is relative above 1: a scale of 100 may be off by
      // 0.001.
      const Vec3 sc = c->transform()->lossyScale();
      for (int k = 0; k < 3; ++k)
        if (std::fabs(sc[k] - sig.scale[k]) > 1e-5f * std::max(1.f, std::fabs(sc[k]))) return true;
      continue;
    }
    // A part on a child: its place in the body's frame. Nothing moved, nothing to work out.
    const Mat4& world = c->transform()->LocalToWorld();
    if (world == sig.world && owner->transform()->position() == sig.ownerPos &&
        owner->transform()->rotation() == sig.ownerRot)
      continue;
    // Worked out at most once for the group, when the first part needs it.
    if (!haveInverse) {
      Vec3 op;
      Quat orot;
      PoseOf(*owner, op, orot);
      inv = InverseFrame(op, orot);
      haveInverse = true;
    }
    // The copy has the same collider and shape key, so the comparison below comes down to the
    // relative matrix. The stored matrix is not replaced when they match, so slow drift is still
    // measured from what the body was built with.
    PartSig now = sig;
    now.rel = inv * world;
    if (!(now == sig)) return true;
    // The body and the part moved together: remember where, for the next frame's quick look.
    sig.world = world;
    sig.ownerPos = owner->transform()->position();
    sig.ownerRot = owner->transform()->rotation();
  }
  if (g.kind == Group::Kind::Character) {
    auto* cc = static_cast<CharacterController*>(g.single.Get());
    if (!cc || cc->radius != g.chRadius || cc->height != g.chHeight || cc->stepOffset != g.chStep ||
        cc->slopeLimit != g.chSlope || cc->skinWidth != g.chSkin)
      return true;
  }
  return false;
}

void SystemImpl::BringUpToDate() {
  if (!sim) return;
  if (!dirty) {
    // The common case: nothing announced, so one pass looks for what nobody announced and syncs
    // the poses on the way.
    for (Group* gp : ordered) {
      Group& g = *gp;
      if (Changed(g)) {
        // Groups already passed have been synced, and going over them again below does no harm:
        // unchanged poses and settings are skipped.
        dirty = true;
        break;
      }
      if (g.kind == Group::Kind::Compound) ApplyRigidbody(g, false);
      SyncPose(g);
    }
    if (!dirty) return;
  }
  Reconcile();
  // Reconcile leaves alone the bodies it did not rebuild, so their poses still have to be brought
  // in.
  SyncPoses();
}

// ---------------------------------------------------------------- reconcile

void SystemImpl::Reconcile() {
  if (!sim) return;
  // Cleared first, so that a change announced by a callback during the Dispatch at the end is kept
  // for another pass.
  dirty = false;
  // Compact the registry now and then.
  if (colliders.size() > 64 && registered.size() * 2 < colliders.size()) {
    // Done when over half the slots are empty: 100 slots with 49 registered colliders are
    // compacted, 100 with 50 are not. The slot numbers in the map are then made again to match.
    std::vector<Ref<Collider>> live;
    for (auto& r : colliders)
      if (r.Get()) live.push_back(r);
    colliders = std::move(live);
    registered.clear();
    for (size_t i = 0; i < colliders.size(); ++i) registered[colliders[i].GetRaw()] = i;
  }

  // Which group each collider belongs in now. Parts of one group are chained in registration
  // order, groups come in the order of their first part (the scratch vectors are reused, so a
  // reconcile allocates only for what it makes).
  wants_.clear();
  links_.clear();
  const TypeInfo& characterType = CharacterController::StaticType();
  for (auto& ref : colliders) {
    Collider* c = ref.Get();
    if (!c || c->IsDestroying() || !c->IsActiveAndEnabled() || c->gameObject()->IsDestroying()) continue;
    // Each collider begins as a group of its own, with itself as the key. Solid colliders under a
    // Rigidbody switch to the Rigidbody as key and so share a body; a trigger there keeps a body
    // of its own but remembers the Rigidbody.
    Link link{c, -1, c, Group::Kind::Single, nullptr};
    if (c->GetTypeInfo().IsA(characterType)) {
      link.kind = Group::Kind::Character;
    } else if (Rigidbody* rb = AttachedRigidbodyOf(*c)) {
      link.rb = rb;
      if (!c->isTrigger) {
        link.kind = Group::Kind::Compound;
        link.key = rb;
      }
    }
    links_.push_back(link);
  }
  // Each key once (sorted by key, then link: the first link of a key stays).
  keys_.clear();
  for (size_t l = 0; l < links_.size(); ++l) keys_.push_back({links_[l].key->InstanceId(), int(l), -1});
  std::sort(keys_.begin(), keys_.end(), [](const KeyEntry& a, const KeyEntry& b) {
    return a.id != b.id ? a.id < b.id : a.firstLink < b.firstLink;
  });
  keys_.erase(std::unique(keys_.begin(), keys_.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.id == b.id; }),
              keys_.end());
  for (size_t l = 0; l < links_.size(); ++l) {
    const Link& link = links_[l];
    // The lookup cannot fail, as keys_ was made from these same links.
    KeyEntry& e = *FindKey(link.key->InstanceId());
    // The first link of a key opens a want and later ones are chained behind it. With A and B
    // under one Rigidbody and C alone, registered as A, C, B, the first want runs from link 0 to
    // link 2 and the second holds link 1.
    if (e.want < 0) {
      e.want = int(wants_.size());
      Collider* single = link.kind == Group::Kind::Compound ? nullptr : link.collider;
      wants_.push_back({link.kind, link.key, link.rb, single, int(l), int(l)});
    } else {
      Want& o = wants_[size_t(e.want)];
      links_[size_t(o.last)].next = int(l);
      o.last = int(l);
    }
  }

  // Groups nobody wants any more.
  gone_.clear();
  for (Group* g : ordered)
    if (!FindKey(g->keyId)) gone_.push_back(g);
  // Collected first and destroyed afterwards, because Destroy erases from the list that the loop
  // above walks. This comes before the wanted groups are made, so a group left under an old key is
  // out of the way.
  for (Group* g : gone_) Destroy(*g);

  for (const Want& w : wants_) {
    Group* g = GroupOfKey(w.key);
    bool fresh = !g;
    if (fresh) {
      auto up = std::make_unique<Group>();
      up->key = w.key;
      up->keyId = w.key->InstanceId();
      g = up.get();
      ordered.push_back(g);
      groups[w.key] = std::move(up);
    }
    GameObject* owner = w.kind == Group::Kind::Compound ? w.rb->gameObject() : w.single->gameObject();
    // A new kind, owner or Rigidbody calls for a new body even when the shapes are the same.
    bool rebuild = fresh || g->kind != w.kind || g->owner.GetRaw() != owner || g->rb.GetRaw() != w.rb;
    g->kind = w.kind;
    if (g->owner.GetRaw() != owner) g->owner = Ref<GameObject>(owner);
    if (g->rb.GetRaw() != w.rb) g->rb = Ref<Rigidbody>(w.rb);
    if (g->single.GetRaw() != w.single) g->single = Ref<Collider>(w.single);

    // Parts, each in the owner's rigid frame.
    Vec3 op;
    Quat orot;
    PoseOf(*owner, op, orot);
    Mat4 inv = InverseFrame(op, orot);
    sigs_.clear();
    for (int l = w.first; l >= 0; l = links_[size_t(l)].next) {
      Collider* c = links_[size_t(l)].collider;
      const Mat4 world = c->transform()->LocalToWorld();
      sigs_.push_back({c, c->ShapeKey(), inv * world, c->FieldsKey(), c->transform()->lossyScale(), world, op, orot});
    }
    // The comparison goes part by part in order, so a part added, removed, reshaped or moved
    // within the frame makes the lists differ.
    if (sigs_ != g->sigs) rebuild = true;

    bool trigger = w.kind == Group::Kind::Single && w.single->isTrigger;
    if (trigger != g->trigger) rebuild = true;
    int layer = IsValidLayer(owner->layer()) ? owner->layer() : 0;

    Motion motion = Motion::Kinematic;
    if (w.kind == Group::Kind::Compound) {
      motion = w.rb->isKinematic ? Motion::Kinematic : Motion::Dynamic;
    } else if (w.kind == Group::Kind::Single) {
      // Three things make a lone collider kinematic instead of static: being a trigger under a
      // Rigidbody, having been moved once by its Transform, or lying on a moving layer.
      bool mover = w.rb || g->promoted || (Bit(layer) & layers.movingLayers);
      motion = mover ? Motion::Kinematic : Motion::Static;
    } else {
      auto* cc = static_cast<CharacterController*>(w.single);
      if (cc->radius != g->chRadius || cc->height != g->chHeight || cc->stepOffset != g->chStep ||
          cc->slopeLimit != g->chSlope || cc->skinWidth != g->chSkin)
        rebuild = true;
    }

    if (rebuild || g->body == kNoBody) {
      // Without this, a shape that cannot be used would be tried again, with its warning, at every
      // reconcile.
      if (!rebuild && g->layer == layer) continue;  // could not be made before, and nothing is new
      // Colliders that left this group are no longer in it.
      for (auto& p : g->parts) {
        Collider* c = p.Get();
        if (!c) continue;
        bool stays = std::any_of(sigs_.begin(), sigs_.end(), [c](const PartSig& sg) { return sg.collider == c; });
        if (stays) continue;
        auto it = groupOf.find(c);
        if (it != groupOf.end() && it->second == g->key) groupOf.erase(it);
        c->body_ = kNoBody;
        c->part_ = -1;
      }
      g->parts.clear();
      for (const PartSig& sg : sigs_) g->parts.emplace_back(sg.collider);
      // Everything Build reads is stored first: the parts, their matrices, the trigger flag, the
      // layer and the motion.
      g->sigs = sigs_;
      g->trigger = trigger;
      g->layer = layer;
      g->motion = motion;
      Build(*g);
      continue;
    }
    if (layer != g->layer) {
      g->layer = layer;
      // A new layer alone does not need a rebuild; the existing body is moved to it.
      sim->SetLayer(g->body, layer);
    }
    if (w.kind == Group::Kind::Compound) {
      ApplyRigidbody(*g, false);
    } else if (motion != g->motion && w.kind == Group::Kind::Single) {
      if (motion == Motion::Static && g->promoted) continue;
      SyncPose(*g);
      g->motion = motion;
      sim->SetMotion(g->body, motion);
    }
  }
  // Colliders may have changed groups or lost their bodies above. Exits for the pairs this broke
  // are sent only now, when the groups are consistent again.
  PrunePairs();
  Dispatch();
}

// ---------------------------------------------------------------- pairs

void SystemImpl::DropPairsOf(Collider* c) {
  for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
    // Compared by raw pointer, which identifies the collider without resolving the reference.
    if (it->trigger.GetRaw() == c || it->other.GetRaw() == c) {
      // Pairs are per body, so if c stood for a compound whose other parts are still inside, the
      // next EvaluatePairs reports the body as entering again with another collider.
      Queue(Event::Type::TriggerExit, it->trigger.Get(), it->other.Get());
      it = triggerPairs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = contactPairs.begin(); it != contactPairs.end();) {
    if (it->a.GetRaw() == c || it->b.GetRaw() == c) {
      // The exit carries the point and normal last stored for the contact, with no relative
      // velocity.
      Queue(Event::Type::CollisionExit, it->a.Get(), it->b.Get(), it->point, it->normal);
      it = contactPairs.erase(it);
    } else {
      ++it;
    }
  }
}

void SystemImpl::PrunePairs() {
  // A side still holds when its collider is alive, is mapped to the group the pair was recorded
  // with, and that group has a body. A null key skips the check on which group it is.
  auto inBody = [&](const Ref<Collider>& r, Object* key) {
    Collider* c = r.Get();
    if (!c) return false;
    auto it = groupOf.find(c);
    if (it == groupOf.end() || (key && it->second != key)) return false;
    Group* g = GroupOfKey(it->second);
    return g && g->body != kNoBody;
  };
  for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
    Group* tg = it->trigger.Get() ? GroupOfCollider(it->trigger.Get()) : nullptr;
    // The trigger must still be one, so a collider turned solid ends its pairs. An other collider
    // that moved to a different body ends them too, and may enter again under its new key.
    bool ok = tg && tg->trigger && inBody(it->trigger, nullptr) && inBody(it->other, it->otherKey);
    if (!ok) {
      Queue(Event::Type::TriggerExit, it->trigger.Get(), it->other.Get());
      it = triggerPairs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = contactPairs.begin(); it != contactPairs.end();) {
    if (!inBody(it->a, it->keyA) || !inBody(it->b, it->keyB)) {
      Queue(Event::Type::CollisionExit, it->a.Get(), it->b.Get(), it->point, it->normal);
      it = contactPairs.erase(it);
    } else {
      ++it;
    }
  }
}

void SystemImpl::EvaluatePairs() {
  // ---- triggers
  std::vector<TriggerPair>& now = triggerNow_;
  // Finds the pairs that hold now, then compares them with the stored list to tell entering,
  // staying and leaving apart. The storage is kept from step to step.
  now.clear();
  for (Group* gp : ordered) {
    Group& g = *gp;
    if (!g.trigger || g.body == kNoBody) continue;
    Collider* tc = g.single.Get();
    if (!tc) continue;
    sim->BodiesInTrigger(g.body, inside_);
    for (BodyId id : inside_) {
      Group* og = GroupOfBody(id);
      if (!og) continue;
      // Colliders without a Rigidbody do not report colliders that never moved.
      if (!g.rb && og->IsStaticLike()) continue;
      Collider* rep = Representative(*og, *tc);
      if (!rep) continue;
      now.push_back({Ref<Collider>(tc), og->key, Ref<Collider>(rep), tc->InstanceId(), og->keyId});
    }
  }
  auto tless = [](const TriggerPair& x, const TriggerPair& y) {
    return x.triggerId != y.triggerId ? x.triggerId < y.triggerId : x.otherId < y.otherId;
  };
  // Sorting by id lines the new list up with the stored one, and the order of events does not
  // depend on memory addresses.
  std::sort(now.begin(), now.end(), tless);
  {
    std::vector<TriggerPair>& merged = triggerMerged_;
    merged.clear();
    size_t i = 0, j = 0;
    std::vector<size_t>& enters = triggerEnters_;
    enters.clear();
    // Both lists are walked side by side. With (1,5) and (1,7) stored and (1,7) and (1,9) found,
    // (1,5) leaves, (1,7) stays and (1,9) enters.
    while (i < triggerPairs.size() || j < now.size()) {
      if (j >= now.size() || (i < triggerPairs.size() && tless(triggerPairs[i], now[j]))) {
        Queue(Event::Type::TriggerExit, triggerPairs[i].trigger.Get(), triggerPairs[i].other.Get());
        ++i;
      } else if (i >= triggerPairs.size() || tless(now[j], triggerPairs[i])) {
        // Entering pairs are noted by index and queued after the walk, so the trigger exits of a
        // step come before its trigger enters.
        enters.push_back(merged.size());
        merged.push_back(now[j]);
        ++j;
      } else {
        merged.push_back(triggerPairs[i]);  // still inside: keeps the collider it came in with
        ++i;
        ++j;
      }
    }
    for (size_t k : enters) Queue(Event::Type::TriggerEnter, merged[k].trigger.Get(), merged[k].other.Get());
    // The list is in sorted order, and the erasures in DropPairsOf and PrunePairs keep it so. The
    // next walk depends on that.
    triggerPairs.swap(merged);  // the old list is the next step's scratch
  }

  // ---- contacts
  std::vector<ContactPair>& cnow = contactNow_;
  cnow.clear();
  sim->Contacts(contacts_);
  for (const Contact& ct : contacts_) {
    Group* ga = GroupOfBody(ct.a);
    Group* gb = GroupOfBody(ct.b);
    if (!ga || !gb) continue;
    Collider* ca = PartCollider(*ga, ct.partA);
    Collider* cb = PartCollider(*gb, ct.partB);
    if (!ca || !cb) continue;
    ContactPair p{ga->key, gb->key, ga->keyId, gb->keyId, Ref<Collider>(ca), Ref<Collider>(cb), ct.point, ct.normal};
    // The side with the smaller id goes first, so a contact matches its stored pair whichever way
    // round the simulation reports it. The normal turns with the swap; the point does not.
    if (p.idB < p.idA) {
      std::swap(p.keyA, p.keyB);
      std::swap(p.idA, p.idB);
      std::swap(p.a, p.b);
      p.normal = -p.normal;
    }
    cnow.push_back(std::move(p));
  }
  auto cless = [](const ContactPair& x, const ContactPair& y) {
    return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
  };
  std::sort(cnow.begin(), cnow.end(), cless);
  {
    std::vector<ContactPair>& merged = contactMerged_;
    merged.clear();
    size_t i = 0, j = 0;
    while (i < contactPairs.size() || j < cnow.size()) {
      if (j >= cnow.size() || (i < contactPairs.size() && cless(contactPairs[i], cnow[j]))) {
        auto& o = contactPairs[i];
        Queue(Event::Type::CollisionExit, o.a.Get(), o.b.Get(), o.point, o.normal);
        ++i;
      } else if (i >= contactPairs.size() || cless(cnow[j], contactPairs[i])) {
        auto& n = cnow[j];
        Group* ga = GroupOfKey(n.keyA);
        Group* gb = GroupOfKey(n.keyB);
        // These velocities were recorded in Substep before the simulation moved on. Read now, they
        // would already include the response to the impact.
        Vec3 va = ga ? ga->velocity : Vec3(0), vb = gb ? gb->velocity : Vec3(0);
        Queue(Event::Type::CollisionEnter, n.a.Get(), n.b.Get(), n.point, n.normal, va - vb);
        merged.push_back(n);
        ++j;
      } else {
        // A lasting contact takes the newest point, normal and colliders, which its exit will
        // report later. Trigger pairs instead keep the collider they began with.
        merged.push_back(cnow[j]);
        ++i;
        ++j;
      }
    }
    contactPairs.swap(merged);
  }
  // Callbacks run only after both lists have been replaced, so one that disables a collider works
  // on the current pairs.
  Dispatch();
}

// ---------------------------------------------------------------- the frame

void SystemImpl::Substep() {
  if (!sim) return;
  // Callbacks of the previous substep may have changed components, and those changes have to be in
  // before the bodies are read and stepped.
  Flush();
  inStep = true;
  for (Group* g : ordered)
    if (g->body != kNoBody && g->motion != Motion::Static) g->velocity = sim->GetLinearVelocity(g->body);
  sim->Step(Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 1.f / 60.f);
  WriteBack();
  // Lowered before the pairs are evaluated, so event callbacks run outside the step.
  inStep = false;
  EvaluatePairs();
}

void SystemImpl::Update(float scaledDt) {
  if (!sim) return;
  BringUpToDate();
  const double fixed = Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 1.0 / 60.0;
  // Time that is negative, zero, infinite or NaN adds nothing; a single NaN would otherwise stay
  // in the accumulator.
  if (std::isfinite(scaledDt) && scaledDt > 0) accumulator += scaledDt;
  int steps = 0;
  // The small tolerance lets a frame that falls just short through rounding count: with 0.02 a
  // step runs from 0.019998. A callback may uninstall the system, hence the test of sim on each
  // turn. With at most 4 steps, a frame of 0.13 uses 0.08, and of the 0.05 left only 0.01 is
  // carried over.
  while (sim && accumulator >= fixed * (1 - 1e-4) && steps < maxSubSteps) {
    Substep();
    accumulator -= fixed;
    ++steps;
  }
  // Behind by more than the frame can catch up: let the rest go rather than spiral.
  if (accumulator >= fixed) accumulator = std::fmod(accumulator, fixed);
  // The tolerance can leave the accumulator slightly negative, and an uninstall inside a step
  // zeroes it before the step length is taken off.
  if (accumulator < 0) accumulator = 0;
}

// ---------------------------------------------------------------- queries

bool SystemImpl::HitTriggers(QueryTriggers q) const {
  switch (q) {
    case QueryTriggers::Collide: return true;
    case QueryTriggers::Ignore: return false;
    case QueryTriggers::UseGlobal: break;
  }
  return queriesHitTriggers;
}

bool SystemImpl::FillHit(const RayHit& h, RaycastHit& out) const {
  Group* g = GroupOfBody(h.body);
  // A hit on a body with no group or no live collider is refused before out is written.
  if (!g) return false;
  Collider* c = PartCollider(*g, h.part);
  if (!c) return false;
  out.point = h.point;
  out.normal = h.normal;
  out.distance = h.distance;
  out.collider = c;
  out.gameObject = c->gameObject();
  out.rigidbody = AttachedRigidbodyOf(*c);
  return true;
}

// ======================================================================== PhysicsSystem

void PhysicsSystem::Install(World& world) { world.Service<SystemImpl>().Install(world); }
// These act on the running world, while Install uses the service of the world it is given.
void PhysicsSystem::Uninstall() { SystemImpl::Get().Uninstall(); }
bool PhysicsSystem::IsInstalled() { return SystemImpl::Get().Installed(); }
World* PhysicsSystem::world() { return SystemImpl::Get().world; }
PhysicsWorld* PhysicsSystem::simulation() { return SystemImpl::Get().sim.get(); }
void PhysicsSystem::Update(float scaledDt) { SystemImpl::Get().Update(scaledDt); }

void PhysicsSystem::StepOnce() {
  auto& S = SystemImpl::Get();
  if (!S.Installed()) return;
  // Runs one substep whatever the clock says, and leaves the time gathered by Update untouched.
  S.BringUpToDate();
  S.Substep();
}

void PhysicsSystem::SyncTransforms() {
  auto& S = SystemImpl::Get();
  if (!S.Installed()) return;
  S.BringUpToDate();
}

std::string PhysicsSystem::Dump() {
  auto& S = SystemImpl::Get();
  if (!S.Installed()) return "physics: not installed\n";
  S.Flush();
  std::vector<Group*> order;
  for (auto& [k, g] : S.groups) order.push_back(g.get());
  // The groups map has no useful order, so the bodies are listed by id.
  std::sort(order.begin(), order.end(), [](Group* a, Group* b) { return a->body < b->body; });
  std::ostringstream o;
  // Both tables are indexed by the enum values, so they must follow the order of Group::Kind and
  // Motion.
  static const char* kinds[] = {"collider", "rigidbody", "character"};
  static const char* motions[] = {"static", "kinematic", "dynamic"};
  for (Group* g : order) {
    GameObject* owner = g->owner.Get();
    Vec3 p = S.sim->GetPosition(g->body);
    char pos[96];
    std::snprintf(pos, sizeof pos, "(%.3f, %.3f, %.3f)", p.x, p.y, p.z);
    o << "body " << g->body << " " << (owner ? owner->Path() : std::string("(gone)")) << " "
      << kinds[int(g->kind)] << " " << motions[int(g->motion)] << (g->trigger ? " trigger" : "") << " layer "
      << g->layer << " (" << LayerName(g->layer) << ") parts " << g->parts.size() << " at " << pos
      << (S.sim->IsSleeping(g->body) ? " sleeping" : "") << "\n";
  }
  o << "trigger pairs " << S.triggerPairs.size() << ", contacts " << S.contactPairs.size() << "\n";
  for (auto& tp : S.triggerPairs) o << "  in " << PathOf(tp.trigger.Get()) << ": " << PathOf(tp.other.Get()) << "\n";
  return o.str();
}

}  // namespace eng::physics
