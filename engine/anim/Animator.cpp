/*
 * Keeps a list of named, typed parameters and hands them to a pose driver once per frame. Setters
 * and getters find a parameter by name and check its type before touching the value. LateUpdate
 * scales the frame time by speed and calls Evaluate, which runs the driver's Pose and then clears
 * the triggers that were set before it began. That clearing relies on serial_, an evaluation
 * counter that SetTrigger copies into the parameter. The driver comes from SetPoseDriver or from
 * the search in Awake and Start, and is held together with its liveness handle.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {
REGISTER_COMPONENT(Animator)

const char* AnimParamTypeName(AnimParamType t) {
  switch (t) {
    case AnimParamType::Float: return "float";
    case AnimParamType::Int: return "int";
    case AnimParamType::Bool: return "bool";
    case AnimParamType::Trigger: return "trigger";
  }
  return "?";
}

namespace {
// Compares against AnimParamTypeName, so reading and writing share one set of names. A new type
// must also join the list in this loop. `out` is untouched when nothing matches.
bool ParseType(const std::string& s, AnimParamType& out) {
  for (AnimParamType t : {AnimParamType::Float, AnimParamType::Int, AnimParamType::Bool, AnimParamType::Trigger})
    if (s == AnimParamTypeName(t)) {
      out = t;
      return true;
    }
  return false;
}

// One declared parameter as data writes it.
struct ParamData {
  std::string name;
  std::string type = "float";
  float value = 0;
  void Fields(FieldVisitor& v) { v("name", name)("type", type)("value", value); }
};

// The first pose driver on `go`, then in its children (depth first).
IPoseDriver* FindDriver(GameObject* go, std::shared_ptr<LiveHandle>& handle) {
  for (auto& c : go->components())
    if (!c->IsDestroying())
      if (auto* d = dynamic_cast<IPoseDriver*>(c.get())) {
        // The handle has to come from the component, since IPoseDriver itself offers none.
        handle = c->Handle();
        return d;
      }
  for (GameObject* ch : go->children())
    if (IPoseDriver* d = FindDriver(ch, handle)) return d;
  return nullptr;
}
}  // namespace

void Animator::Fields(FieldVisitor& v) {
  v("speed", speed);
  std::vector<ParamData> list;
  if (v.Reading()) {
    v("parameters", list);
    for (auto& d : list) {
      AnimParamType t;
      if (d.name.empty()) continue;
      if (!ParseType(d.type, t)) {
        Log::Warning("Animator: unknown parameter type \"" + d.type + "\" for \"" + d.name + "\"");
        continue;
      }
      // Does nothing if the name exists, which is why the value is written again below: loaded
      // data replaces the current value. An existing parameter of another type is kept and the
      // data entry dropped.
      AddParameter(d.name, t, d.value);
      Param* p = Find(d.name);
      if (p && p->type == t) {
        p->f = d.value;
        // Halves round away from zero: 2.5 becomes 3.
        p->i = int(std::lround(d.value));
        p->b = d.value != 0;
        // A trigger holds a stamp, not a value, so non-zero data arms it as SetTrigger would.
        // serial_ starts at 1, so the stamp cannot equal the unset 0.
        if (t == AnimParamType::Trigger) p->setSerial = d.value != 0 ? serial_ : 0;
      }
    }
  } else {
    for (auto& p : params_) {
      ParamData d;
      d.name = p.name;
      d.type = AnimParamTypeName(p.type);
      switch (p.type) {
        case AnimParamType::Float: d.value = p.f; break;
        case AnimParamType::Int: d.value = float(p.i); break;
        case AnimParamType::Bool: d.value = p.b ? 1.f : 0.f; break;
        case AnimParamType::Trigger: d.value = p.setSerial ? 1.f : 0.f; break;
      }
      list.push_back(d);
    }
    v("parameters", list);
  }
}

void Animator::Awake() {
  // Once SetPoseDriver has been called, even with null, the search stays off.
  if (driverSet_ || driver_) return;
  std::shared_ptr<LiveHandle> h;
  if (IPoseDriver* d = FindDriver(gameObject(), h)) driver_ = Ref<IPoseDriver>(d, std::move(h));
}
void Animator::Start() { Awake(); }

void Animator::LateUpdate() { Evaluate(Time::deltaTime() * speed); }

void Animator::Evaluate(float dt) {
  IPoseDriver* d = driver_.Get();
  if (!d) return;
  // Triggers are stamped with the current serial_, and the counter moves on before Pose runs. With
  // serial_ at 5, a trigger set earlier has a stamp of at most 5 and is cleared below; one set
  // during Pose gets 6 and survives until the next evaluation has seen it. Without a driver the
  // early return leaves triggers set.
  uint64_t seen = serial_++;
  d->Pose(*this, dt);
  for (auto& p : params_)
    if (p.type == AnimParamType::Trigger && p.setSerial != 0 && p.setSerial <= seen) p.setSerial = 0;
}

void Animator::SetPoseDriver(IPoseDriver* driver, std::shared_ptr<LiveHandle> owner) {
  driver_ = Ref<IPoseDriver>(driver, std::move(owner));
  driverSet_ = true;
}

// ---- parameters ---------------------------------------------------------------------------
Animator::Param* Animator::Find(std::string_view name) {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}
const Animator::Param* Animator::Find(std::string_view name) const {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::Mismatch(const Param& p, AnimParamType asked) const {
  if (p.warned) return;
  // Mutable, because ForRead gets here through a const parameter.
  p.warned = true;
  std::string where = gameObject() ? " on " + gameObject()->Path() : std::string();
  Log::Warning("Animator: parameter \"" + p.name + "\" is a " + AnimParamTypeName(p.type) + ", not a " +
               AnimParamTypeName(asked) + where);
}

Animator::Param* Animator::ForWrite(std::string_view name, AnimParamType type) {
  if (Param* p = Find(name)) {
    if (p->type == type) return p;
    Mismatch(*p, type);
    return nullptr;
  }
  Param p;
  p.name = std::string(name);
  p.type = type;
  params_.push_back(std::move(p));
  // Points into params_, so it is valid only until another parameter is added; the setters use it
  // at once.
  return &params_.back();
}

const Animator::Param* Animator::ForRead(std::string_view name, AnimParamType type) const {
  const Param* p = Find(name);
  if (!p) return nullptr;
  if (p->type == type) return p;
  Mismatch(*p, type);
  return nullptr;
}

void Animator::AddParameter(std::string_view name, AnimParamType type, float defaultValue) {
  if (Find(name)) return;
  Param p;
  p.name = std::string(name);
  p.type = type;
  p.f = defaultValue;
  p.i = int(std::lround(defaultValue));
  p.b = defaultValue != 0;
  params_.push_back(std::move(p));
}

bool Animator::HasParameter(std::string_view name) const { return Find(name) != nullptr; }

bool Animator::ParameterType(std::string_view name, AnimParamType& out) const {
  const Param* p = Find(name);
  if (!p) return false;
  out = p->type;
  return true;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = ForWrite(name, AnimParamType::Float)) p->f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = ForRead(name, AnimParamType::Float);
  return p ? p->f : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Param* p = ForWrite(name, AnimParamType::Int)) p->i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const Param* p = ForRead(name, AnimParamType::Int);
  return p ? p->i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = ForWrite(name, AnimParamType::Bool)) p->b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const Param* p = ForRead(name, AnimParamType::Bool);
  return p ? p->b : false;
}
void Animator::SetTrigger(std::string_view name) {
  if (Param* p = ForWrite(name, AnimParamType::Trigger)) p->setSerial = serial_;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = ForWrite(name, AnimParamType::Trigger)) p->setSerial = 0;
}
bool Animator::GetTrigger(std::string_view name) const {
  const Param* p = ForRead(name, AnimParamType::Trigger);
  return p && p->setSerial != 0;
}

}  // namespace eng
