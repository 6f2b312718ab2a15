/*
 * Passes a rigid body component's settings, forces and motion on to the simulation, and reads its
 * state back. Calls that need the body go through one helper, which first brings the simulation up
 * to date with the components, so even a getter can cause bodies to be rebuilt. Without a body,
 * getters fall back to zero, false or the Transform, setters leave the value in the field, and
 * forces wait in a queue.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/SystemImpl.h"

namespace eng::physics {

REGISTER_COMPONENT(Rigidbody)

namespace {
// The body of a Rigidbody, its settings brought up to date first; null when it has none.
Group* Live(const Rigidbody* rb) {
  auto& S = SystemImpl::Get();
  if (!S.Installed()) return nullptr;
  // Must come before the lookup: reconciling can make or remove groups, so a pointer fetched
  // earlier might not survive it.
  S.Flush();
  Group* g = S.GroupOfKey(const_cast<Rigidbody*>(rb));
  if (!g || g->body == kNoBody) return nullptr;
  S.ApplyRigidbody(*g, false);
  return g;
}
}  // namespace

void Rigidbody::Fields(FieldVisitor& v) {
  v("mass", mass)("isKinematic", isKinematic)("useGravity", useGravity)("drag", drag)("angularDrag", angularDrag)(
      "freezeRotation", freezeRotation);
}

// Only sets the dirty flag; the work waits for the next Flush, so several changes in a row cost
// one Reconcile.
void Rigidbody::OnEnable() { SystemImpl::Get().RigidbodyChanged(); }
void Rigidbody::OnTransformParentChanged() { SystemImpl::Get().RigidbodyChanged(); }
void Rigidbody::OnDisable() { SystemImpl::Get().RigidbodyOff(this); }
void Rigidbody::OnDestroy() {
  // OnDisable leaves this queue alone, so forces waiting for a body outlast a disable but not
  // destruction.
  pending_.clear();
  SystemImpl::Get().RigidbodyOff(this);
}

Vec3 Rigidbody::velocity() const {
  Group* g = Live(this);
  return g ? SystemImpl::Get().sim->GetLinearVelocity(g->body) : Vec3(0);
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (Group* g = Live(this)) SystemImpl::Get().sim->SetLinearVelocity(g->body, v);
}

Vec3 Rigidbody::angularVelocity() const {
  Group* g = Live(this);
  return g ? SystemImpl::Get().sim->GetAngularVelocity(g->body) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (Group* g = Live(this)) SystemImpl::Get().sim->SetAngularVelocity(g->body, w);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic) return;
  if (Group* g = Live(this)) {
    SystemImpl::Get().sim->AddForce(g->body, force, mode);
    return;
  }
  // The last field tells the two kinds apart: false here, true from AddTorque.
  pending_.push_back({force, mode, false});
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic) return;
  if (Group* g = Live(this)) {
    SystemImpl::Get().sim->AddTorque(g->body, torque, mode);
    return;
  }
  pending_.push_back({torque, mode, true});
}

void Rigidbody::MovePosition(const Vec3& p) {
  // The Transform is written first, since the body's pose is then synced with it.
  transform()->SetPosition(p);
  if (Group* g = Live(this)) SystemImpl::Get().SyncPose(*g);
}

void Rigidbody::MoveRotation(const Quat& r) {
  transform()->SetRotation(r);
  if (Group* g = Live(this)) SystemImpl::Get().SyncPose(*g);
}

void Rigidbody::SetKinematic(bool on) {
  isKinematic = on;
  if (on) pending_.clear();
  // Called for its side effect of applying the changed field; the result is not needed.
  Live(this);
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity = on;
  Live(this);
}

void Rigidbody::SetMass(float m) {
  mass = m;
  Live(this);
}

void Rigidbody::SetDrag(float linear, float angular) {
  drag = linear;
  angularDrag = angular;
  Live(this);
}

void Rigidbody::SetFreezeRotation(bool on) {
  freezeRotation = on;
  Live(this);
}

bool Rigidbody::IsSleeping() const {
  Group* g = Live(this);
  return g && SystemImpl::Get().sim->IsSleeping(g->body);
}

void Rigidbody::WakeUp() {
  if (Group* g = Live(this)) SystemImpl::Get().sim->WakeUp(g->body);
}

Vec3 Rigidbody::position() const {
  Group* g = Live(this);
  return g ? SystemImpl::Get().sim->GetPosition(g->body) : transform()->position();
}

Quat Rigidbody::rotation() const {
  Group* g = Live(this);
  return g ? SystemImpl::Get().sim->GetRotation(g->body) : transform()->rotation();
}

}  // namespace eng::physics
