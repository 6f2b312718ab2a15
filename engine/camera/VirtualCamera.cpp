/*
 * Chooses one of several competing camera poses and moves the real camera to it, blending when the
 * choice changes. Cameras join a shared list and take a rising stamp when enabled. Each
 * LateUpdate, the brain's Step asks PickLive for the winner, takes its State, mixes it with the
 * pose being left and passes the result to Write. The last output is kept between frames because
 * the next blend starts from it.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"

namespace eng {

REGISTER_COMPONENT(VirtualCamera)
REGISTER_COMPONENT(CameraBrain)

namespace {
// A world's enabled virtual cameras and the stamp that orders their activations (a session
// service).
struct VirtualCameras {
  std::vector<VirtualCamera*> enabled;
  // Incremented before use, so the first stamp is 1 and 0 can mean disabled.
  uint64_t stamp = 0;
};
std::vector<VirtualCamera*>& Enabled() { return Service<VirtualCameras>().enabled; }
uint64_t& StampCounter() { return Service<VirtualCameras>().stamp; }
// Is `go` the object of `t` or one of its descendants?
bool MountedOn(const GameObject* go, const Transform* t) {
  for (const GameObject* g = go; g; g = g->parent())
    if (g == t->gameObject()) return true;
  return false;
}
}  // namespace

float EvaluateBlend(CameraBlendCurve curve, float t) {
  t = math::Clamp01(t);
  switch (curve) {
    case CameraBlendCurve::Cut: return t > 0 ? 1.f : 0.f;
    case CameraBlendCurve::Linear: return t;
    case CameraBlendCurve::EaseIn: return t * t;
    case CameraBlendCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case CameraBlendCurve::EaseInOut: break;
  }
  // Slow at both ends: 0.25 gives about 0.156, 0.5 gives 0.5.
  return t * t * (3 - 2 * t);
}

CameraState LerpState(const CameraState& a, const CameraState& b, float t) {
  CameraState s;
  s.position = a.position + (b.position - a.position) * t;
  s.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, t));
  s.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
  return s;
}

// ---- VirtualCamera --------------------------------------------------------------------------

void VirtualCamera::Fields(FieldVisitor& v) {
  v("priority", priority)("follow", follow)("lookAt", lookAt)("followOffset", followOffset)(
      "lookAtOffset", lookAtOffset)("fieldOfView", fieldOfView)("blendTime", blendTime);
}

void VirtualCamera::OnEnable() {
  stamp_ = ++StampCounter();
  Enabled().push_back(this);
}

void VirtualCamera::OnDisable() {
  stamp_ = 0;
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void VirtualCamera::Prioritize() {
  // A disabled camera keeps its stamp of 0; enabling it will give it a fresh one anyway.
  if (stamp_ != 0) stamp_ = ++StampCounter();
}

void VirtualCamera::SetTargets(Transform* target) {
  follow = Ref<Transform>(target);
  lookAt = Ref<Transform>(target);
}

CameraState VirtualCamera::State() const {
  const Transform* self = transform();
  CameraState s;
  s.position = self->position();
  s.rotation = self->rotation();
  s.fieldOfView = fieldOfView;
  if (const Transform* f = follow.Get(); f && !MountedOn(gameObject(), f))
    s.position = f->position() + f->rotation() * followOffset;
  if (const Transform* l = lookAt.Get(); l && !MountedOn(gameObject(), l)) {
    // The aim is taken from the position already moved by `follow`, so the follow step has to come
    // first.
    Vec3 dir = l->position() + l->rotation() * lookAtOffset - s.position;
    // A target practically at the camera gives no direction to look in, so the object's own
    // rotation stays.
    if (glm::dot(dir, dir) > 1e-8f) s.rotation = math::LookRotation(dir);
  }
  return s;
}

const std::vector<VirtualCamera*>& VirtualCamera::AllEnabled() { return Enabled(); }

VirtualCamera* VirtualCamera::PickLive(const World& world) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : Enabled()) {
    // The list is shared by all worlds, and a listed camera may still be inactive or being
    // destroyed.
    if (&c->world() != &world || !c->IsActiveAndEnabled() || c->IsDestroying()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->stamp_ > best->stamp_))
      best = c;
  }
  return best;
}

// ---- CameraBrain ----------------------------------------------------------------------------

void CameraBrain::Fields(FieldVisitor& v) {
  v("defaultBlendTime", defaultBlendTime)("blendCurve", blendCurve)("ignoreTimeScale", ignoreTimeScale);
}

void CameraBrain::LateUpdate() { Step(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()); }

float CameraBrain::BlendProgress() const {
  if (!blending_ || blendDuration_ <= 0) return 1;
  return math::Clamp01(blendElapsed_ / blendDuration_);
}

void CameraBrain::Step(float dt) {
  VirtualCamera* live = VirtualCamera::PickLive(world());
  if (live != active_.Get()) {
    // A negative blendTime selects the brain's default, while 0 is a real value and cuts.
    float time = live && live->blendTime >= 0 ? live->blendTime : defaultBlendTime;
    // Without a previous output there is no pose to blend from, so the first live camera is taken
    // at once.
    if (!live || !haveOutput_ || time <= 0 || blendCurve == CameraBlendCurve::Cut) {
      blending_ = false;
      blendFromCam_.Reset();
    } else {
      // From where the real camera is now. A blend cut short starts from its mid-point, frozen;
      // otherwise the outgoing camera keeps moving while we leave it.
      blendFrom_ = output_;
      // This must read `blending_` before it is set below, and `active_` while it still names the
      // outgoing camera.
      if (blending_) blendFromCam_.Reset();
      else blendFromCam_ = active_;
      blending_ = true;
      blendElapsed_ = 0;
      blendDuration_ = time;
    }
    // Stored even when null, so a camera that appears later counts as a change and blends from the
    // last output.
    active_ = Ref<VirtualCamera>(live);
  }
  if (!live) return;  // nothing to follow: the camera stays where it is

  CameraState target = live->State();
  if (blending_) {
    blendElapsed_ += std::max(0.f, dt);
    // If the outgoing camera is gone, the last pose stored for it stays as the start.
    if (VirtualCamera* from = blendFromCam_.Get()) blendFrom_ = from->State();
    float u = BlendProgress();
    // Halfway through a 2 second blend u is 0.5; the curve then turns that into the mixing weight.
    output_ = LerpState(blendFrom_, target, EvaluateBlend(blendCurve, u));
    if (u >= 1) {
      blending_ = false;
      blendFromCam_.Reset();
      // Ends on the exact target, without rounding left over from the interpolation.
      output_ = target;
    }
  } else {
    output_ = target;
  }
  haveOutput_ = true;
  Write();
}

void CameraBrain::Write() {
  transform()->SetPositionAndRotation(output_.position, output_.rotation);
  if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = output_.fieldOfView;
}

}  // namespace eng
