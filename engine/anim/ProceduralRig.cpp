/*
 * Poses a jointed figure by code, without animation clips. Bind finds the joints by name and
 * records their rest transforms and limb lengths; Pose then runs each frame, turning animator
 * parameters and the object's own movement into layer weights. Layers edit a RigPose one after
 * another, each blended over the result so far, and Apply solves the limbs and writes the joints.
 * Foot targets are in root space but hand targets and hand rotations are in spine space, so hands
 * follow the torso while feet stay put under moving hips. The figure faces +Z, side 0 is left
 * (-X), and lengths scale with hipHeight_.
 */
#include "engine/anim/ProceduralRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {
REGISTER_COMPONENT(ProceduralRig)

namespace {
constexpr float kTau = 2 * math::kPi;
const Quat kIdentity(1, 0, 0, 0);

Quat RX(float deg) { return glm::angleAxis(deg * math::kDeg2Rad, Vec3(1, 0, 0)); }
Quat RY(float deg) { return glm::angleAxis(deg * math::kDeg2Rad, Vec3(0, 1, 0)); }
Quat RZ(float deg) { return glm::angleAxis(deg * math::kDeg2Rad, Vec3(0, 0, 1)); }

// Uses floor so that negative input wraps as well: -0.25 gives 0.75, which keeps the walk phase in
// range when moving backwards.
float Frac(float x) { return x - std::floor(x); }
float Smooth(float e0, float e1, float x) {
  float t = math::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Cubic from p0 to p1 as u goes from 0 to 1, with m0 and m1 as the slopes per unit of u at the two
// ends.
float Hermite(float p0, float p1, float m0, float m1, float u) {
  float u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
}

// A critically damped approach to `target`: continuous in value and speed, so a weight that
// flips from 0 to 1 starts moving gently.
float SmoothDamp(float cur, float target, float& vel, float smoothTime, float dt) {
  smoothTime = std::max(1e-4f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  // A rational approximation of exp(-x) that stays stable for long frames.
  float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = cur - target;
  float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step reached or passed the target; landing exactly on it and dropping the speed
  // prevents oscillation.
  if ((target - cur > 0) == (out > target)) {
    out = target;
    vel = 0;
  }
  return out;
}

// The shortest rotation turning one direction into the other. Lengths don't matter, but a
// near-zero vector has no direction and gives identity.
Quat FromTo(const Vec3& from, const Vec3& to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-6f || lt < 1e-6f) return kIdentity;
  return glm::rotation(from / lf, to / lt);
}

// Two bones of lengths a and b from the origin towards `target`, bending towards `pole`.
// Returns the middle joint; `end` gets the reachable end point.
Vec3 TwoBone(const Vec3& target, float a, float b, const Vec3& pole, Vec3& end) {
  float len = glm::length(target);
  Vec3 dir = len > 1e-6f ? target / len : Vec3(0, -1, 0);
  // Keeps the three lengths a valid triangle: a target too far or too near is moved along `dir` to
  // the closest reachable distance, so the limb never quite straightens or folds flat.
  float d = math::Clamp(len, std::fabs(a - b) + 1e-4f, a + b - 1e-4f);
  // Law of cosines for the angle at the origin. With a = b = 0.5, a target 0.6 straight down and a
  // +Z pole, cosA is 0.6 and sinA 0.8, putting the middle joint at (0, -0.3, 0.4), 0.5 from both
  // ends.
  float cosA = math::Clamp((a * a + d * d - b * b) / (2 * a * d), -1.f, 1.f);
  float sinA = std::sqrt(std::max(0.f, 1 - cosA * cosA));
  // Only the part of the pole at right angles to the limb can steer the bend. When the pole lies
  // along the limb, an arbitrary perpendicular stands in to avoid dividing by zero.
  Vec3 pp = pole - dir * glm::dot(pole, dir);
  float pl = glm::length(pp);
  if (pl < 1e-6f) {
    pp = glm::cross(dir, std::fabs(dir.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
    pl = glm::length(pp);
  }
  pp /= pl;
  end = dir * d;
  return a * (dir * cosA + pp * sinA);
}

float Side(int side) { return side == 0 ? -1.f : 1.f; }

RigJoint Pick(int side, RigJoint left, RigJoint right) { return side == 0 ? left : right; }
}  // namespace

// Bind looks these names up under the object, and the table is indexed by the enum value, so its
// order must match RigJoint.
const char* RigJointName(RigJoint j) {
  static const char* names[] = {"Root",      "Hips",      "Spine",     "Head",      "UpperArmL", "LowerArmL",
                                "HandL",     "UpperArmR", "LowerArmR", "HandR",     "UpperLegL", "LowerLegL",
                                "FootL",     "UpperLegR", "LowerLegR", "FootR"};
  return names[size_t(j)];
}

// t = 0 gives `a`, 1 gives `b`. Fields equal in both come out unchanged, which is what lets a
// layer alter just part of a pose.
RigPose BlendPoses(const RigPose& a, const RigPose& b, float t) {
  RigPose r;
  auto L = [t](const Vec3& x, const Vec3& y) { return x + (y - x) * t; };
  auto S = [t](const Quat& x, const Quat& y) { return glm::normalize(glm::slerp(x, y, t)); };
  r.rootPos = L(a.rootPos, b.rootPos);
  r.rootRot = S(a.rootRot, b.rootRot);
  r.hipsPos = L(a.hipsPos, b.hipsPos);
  r.hipsRot = S(a.hipsRot, b.hipsRot);
  r.spineRot = S(a.spineRot, b.spineRot);
  r.headRot = S(a.headRot, b.headRot);
  for (int i = 0; i < 2; ++i) {
    r.hand[i] = L(a.hand[i], b.hand[i]);
    r.elbowPole[i] = L(a.elbowPole[i], b.elbowPole[i]);
    r.handRot[i] = S(a.handRot[i], b.handRot[i]);
    r.foot[i] = L(a.foot[i], b.foot[i]);
    r.footRot[i] = S(a.footRot[i], b.footRot[i]);
  }
  return r;
}

void ProceduralRig::Fields(FieldVisitor& v) {
  v("walkParameter", walkParameter)("carryParameter", carryParameter)("reachParameter", reachParameter)(
      "offerParameter", offerParameter)("interactParameter", interactParameter)("cookParameter", cookParameter)(
      "sitParameter", sitParameter)("pukeTrigger", pukeTrigger)("dieTrigger", dieTrigger)("blendTime", blendTime)(
      "strideScale", strideScale)("pukeDuration", pukeDuration)("seed", seed);
}

void ProceduralRig::Awake() { Bind(); }

void ProceduralRig::OnEnable() {
  ResetMotion();
  weight_.fill(0);
  ramp_.fill(0);
  gait_ = gaitVel_ = 0;
  input_ = inputVel_ = 0;
}

void ProceduralRig::ResetMotion() {
  puking_ = false;
  dead_ = false;
  phase_ = 0;
  // The next Pose then only records the position, so a move made in between is not counted as
  // walking.
  hasLast_ = false;
}

void ProceduralRig::SetLookTarget(const Vec3& world) {
  lookTarget_ = world;
  hasLook_ = true;
}

// ---- binding ------------------------------------------------------------------------------
bool ProceduralRig::Bind() {
  joints_.fill(nullptr);
  GameObject* self = gameObject();
  for (size_t i = 0; i < joints_.size(); ++i)
    if (GameObject* g = self->FindDeepChild(RigJointName(RigJoint(i)))) joints_[i] = g->transform();
  // Each joint must hang from the one it is posed relative to; a stray one is left alone.
  auto expect = [&](RigJoint j, RigJoint parent) {
    // Calls run from the hips outwards because a joint cleared here also makes its children fail.
    // A stray UpperArmL, for example, takes LowerArmL and HandL with it.
    Transform* t = joints_[size_t(j)];
    Transform* p = joints_[size_t(parent)];
    if (t && (!p || t->parent() != p)) {
      if (!warned_)
        Log::Warning(std::string("ProceduralRig: joint \"") + RigJointName(j) + "\" is not a child of \"" +
                   RigJointName(parent) + "\" under " + self->Path());
      joints_[size_t(j)] = nullptr;
    }
  };
  if (joints_[size_t(RigJoint::Root)]) expect(RigJoint::Hips, RigJoint::Root);
  expect(RigJoint::Spine, RigJoint::Hips);
  expect(RigJoint::Head, RigJoint::Spine);
  for (int s = 0; s < 2; ++s) {
    expect(Pick(s, RigJoint::UpperArmL, RigJoint::UpperArmR), RigJoint::Spine);
    expect(Pick(s, RigJoint::LowerArmL, RigJoint::LowerArmR), Pick(s, RigJoint::UpperArmL, RigJoint::UpperArmR));
    expect(Pick(s, RigJoint::HandL, RigJoint::HandR), Pick(s, RigJoint::LowerArmL, RigJoint::LowerArmR));
    expect(Pick(s, RigJoint::UpperLegL, RigJoint::UpperLegR), RigJoint::Hips);
    expect(Pick(s, RigJoint::LowerLegL, RigJoint::LowerLegR), Pick(s, RigJoint::UpperLegL, RigJoint::UpperLegR));
    expect(Pick(s, RigJoint::FootL, RigJoint::FootR), Pick(s, RigJoint::LowerLegL, RigJoint::LowerLegR));
  }
  warned_ = true;  // a rig retried every frame reports its layout once
  // Whatever the joints hold at this moment becomes the rest pose that later poses are built on.
  for (size_t i = 0; i < joints_.size(); ++i)
    if (joints_[i]) rest_[i] = {joints_[i]->localPosition(), joints_[i]->localRotation()};

  // Hips is the one joint that must exist; Apply uses it without a check. Pose retries Bind until
  // it is found.
  bound_ = joints_[size_t(RigJoint::Hips)] != nullptr;
  if (!bound_) return false;

  const Rest& hips = rest_[size_t(RigJoint::Hips)];
  hipHeight_ = hips.pos.y;
  for (int s = 0; s < 2; ++s) {
    auto ul = size_t(Pick(s, RigJoint::UpperLegL, RigJoint::UpperLegR));
    auto ll = size_t(Pick(s, RigJoint::LowerLegL, RigJoint::LowerLegR));
    auto ft = size_t(Pick(s, RigJoint::FootL, RigJoint::FootR));
    if (joints_[ul] && joints_[ll] && joints_[ft]) {
      hipJoint_[s] = rest_[ul].pos;
      // The minimum keeps bone lengths out of zero, since TwoBone divides by them.
      legA_[s] = std::max(1e-3f, glm::length(rest_[ll].pos));
      legB_[s] = std::max(1e-3f, glm::length(rest_[ft].pos));
      // Walks the rest chain from hips to foot to get the foot in root space. handRest_ below
      // stops at the spine, as hand targets are relative to it.
      footRest_[s] = hips.pos + hips.rot * (rest_[ul].pos + rest_[ul].rot * (rest_[ll].pos + rest_[ll].rot * rest_[ft].pos));
      hipHeight_ = (hips.pos + hips.rot * hipJoint_[s]).y;
    } else {
      // Without a full leg the foot is assumed on the ground below the hips: hips at (0, 1, 0)
      // give a left foot at (-0.1, 0, 0).
      footRest_[s] = hips.pos + Vec3(Side(s) * 0.1f, -hips.pos.y, 0);
    }
    auto ua = size_t(Pick(s, RigJoint::UpperArmL, RigJoint::UpperArmR));
    auto la = size_t(Pick(s, RigJoint::LowerArmL, RigJoint::LowerArmR));
    auto hd = size_t(Pick(s, RigJoint::HandL, RigJoint::HandR));
    if (joints_[ua] && joints_[la] && joints_[hd]) {
      shoulder_[s] = rest_[ua].pos;
      armA_[s] = std::max(1e-3f, glm::length(rest_[la].pos));
      armB_[s] = std::max(1e-3f, glm::length(rest_[hd].pos));
      handRest_[s] = shoulder_[s] + rest_[ua].rot * (rest_[la].pos + rest_[la].rot * rest_[hd].pos);
    }
  }
  hipHeight_ = std::max(0.05f, hipHeight_);
  pose_ = RestPose();
  return true;
}

// Turns world distances into rig units: at scale 2, one metre travelled is 0.5 units of stride. A
// scale near zero counts as 1 to avoid dividing by it.
float ProceduralRig::RootScale() const {
  Transform* t = Joint(RigJoint::Root);
  float s = t ? t->lossyScale().y : transform()->lossyScale().y;
  return std::fabs(s) > 1e-4f ? std::fabs(s) : 1.f;
}

// Ground covered by one full cycle, two steps. With strideScale 1 and hipHeight_ 0.91, full input
// gives 0.91 * 1.4 = 1.274. The floor protects the division in Pose.
float ProceduralRig::CycleLength(float input) const {
  return std::max(0.05f, strideScale * hipHeight_ * (0.55f + 0.85f * math::Clamp01(input)));
}

RigPose ProceduralRig::RestPose() const {
  RigPose p;
  // The common size factor of the layers: 1 at a hip height of 0.91, 0.5 at 0.455. Offsets
  // multiplied by it keep their proportions on rigs of other sizes.
  float k = hipHeight_ / 0.91f;
  p.hipsPos.y = -0.008f * k;  // soft knees: a leg at full stretch would snap when it first bends
  for (int s = 0; s < 2; ++s) {
    p.hand[s] = handRest_[s] + k * Vec3(Side(s) * 0.025f, 0.02f, 0.03f);
    p.elbowPole[s] = Vec3(Side(s) * 0.35f, -0.1f, -1);
    p.foot[s] = footRest_[s];
  }
  return p;
}

// The ramp is what gets stored and stepped; the weight is derived from it. With `seconds` 0.5 and
// dt 0.1, a ramp at 0 moves to 0.2 and the weight becomes 0.104.
float ProceduralRig::SmoothWeight(RigLayer l, float target, float seconds, float dt) {
  // A linear ramp through smoothstep: starts and ends at rest, reverses wherever it is.
  auto i = size_t(l);
  ramp_[i] = math::MoveTowards(ramp_[i], target, dt / std::max(1e-3f, seconds));
  weight_[i] = Smooth(0, 1, ramp_[i]);
  return weight_[i];
}

// ---- frame --------------------------------------------------------------------------------
void ProceduralRig::Pose(const Animator& a, float dt) {
  if (!bound_ && !Bind()) return;
  // Speed is computed as distance over dt below, so a frozen or reversed clock leaves the last
  // pose in place.
  if (dt <= 0) return;
  time_ += dt;

  // Ground motion of the object since the last pose, in the rig's units (signed: backwards
  // walking runs the cycle backwards). A jump of metres is a teleport, not a step.
  float dist = 0;
  Vec3 pos = transform()->position();
  if (hasLast_) {
    Vec3 d = pos - lastPos_;
    d.y = 0;
    float len = glm::length(d);
    if (len < 2.f) {
      Vec3 f = transform()->forward();
      f.y = 0;
      float fl = glm::length(f);
      float fwd = fl > 1e-5f ? glm::dot(d, f / fl) : len;
      // Counts as backwards only when more than about 107 degrees off the facing direction, so
      // sidestepping still runs the cycle forwards. The full distance is used either way.
      dist = (fwd < -0.3f * len ? -len : len) / RootScale();
      // Exponential smoothing that behaves alike at different frame rates; after 0.12 s about 63%
      // of a change has come through.
      speed_ += (len / dt - speed_) * (1 - std::exp(-dt / 0.12f));
    }
  }
  lastPos_ = pos;
  hasLast_ = true;

  float in = math::Clamp01(a.GetFloat(walkParameter));
  input_ = SmoothDamp(input_, in, inputVel_, 0.12f, dt);
  // Death latches until ResetMotion, and it blocks new puke triggers. Its weight targets below
  // send the other action layers back to zero.
  if (a.GetTrigger(dieTrigger) && !dead_) {
    dead_ = true;
    dieTime_ = 0;
  }
  if (!dead_ && a.GetTrigger(pukeTrigger)) {
    puking_ = true;
    pukeTime_ = 0;
  }
  if (dead_) dieTime_ += dt;

  // Needs both input and real movement, so pushing against a wall doesn't march on the spot. Input
  // 0.05 gives 0.5 and speed 0.07 gives 0.5, for a target of 0.25.
  float gaitTarget = dead_ ? 0.f : math::Clamp01(in / 0.1f) * Smooth(0.02f, 0.12f, speed_);
  gait_ = math::Clamp01(SmoothDamp(gait_, gaitTarget, gaitVel_, 0.15f, dt));
  // The phase advances by distance, not time, which ties the feet to the ground. WalkLayer must
  // use the same CycleLength(input_), or planted feet would slide.
  if (gait_ > 1e-3f) phase_ = Frac(phase_ + dist / CycleLength(input_));
  weight_[size_t(RigLayer::Walk)] = gait_;

  bool alive = !dead_;
  SmoothWeight(RigLayer::Sit, alive && a.GetBool(sitParameter), blendTime, dt);
  SmoothWeight(RigLayer::Interact, alive && (a.GetBool(interactParameter) || a.GetBool(cookParameter)), blendTime, dt);
  SmoothWeight(RigLayer::Reach, alive && a.GetBool(reachParameter), blendTime, dt);
  SmoothWeight(RigLayer::Carry, alive && a.GetBool(carryParameter), blendTime, dt);
  SmoothWeight(RigLayer::Offer, alive && a.GetBool(offerParameter), blendTime, dt);
  if (puking_) pukeTime_ += dt;
  float pw = SmoothWeight(RigLayer::Puke, alive && puking_ && pukeTime_ < pukeDuration, 0.6f, dt);
  // Cleared only after the fade-out, so pukeTime_ keeps running and the heaving doesn't freeze
  // while the layer blends away.
  if (puking_ && pukeTime_ >= pukeDuration && pw <= 1e-3f) puking_ = false;
  SmoothWeight(RigLayer::Die, dead_, 0.25f, dt);

  if (hasLook_) {
    Vec3 headPos = Joint(RigJoint::Head) ? Joint(RigJoint::Head)->position() : pos + Vec3(0, 1.6f, 0);
    // In the object's own space, +Z ahead means yaw 0, and a target equally far to the right and
    // ahead gives 45. Pitch is positive downwards, matching RX. The limits hold the head at 75
    // degrees for targets further round.
    Vec3 d = transform()->InverseTransformDirection(lookTarget_ - headPos);
    float yaw = math::Clamp(std::atan2(d.x, d.z) * math::kRad2Deg, -75.f, 75.f);
    float pitch = math::Clamp(std::atan2(-d.y, std::hypot(d.x, d.z)) * math::kRad2Deg, -35.f, 40.f);
    lookYaw_ = SmoothDamp(lookYaw_, yaw, lookYawVel_, 0.18f, dt);
    lookPitch_ = SmoothDamp(lookPitch_, pitch, lookPitchVel_, 0.18f, dt);
  }
  SmoothWeight(RigLayer::Look, alive && hasLook_, 0.6f, dt);

  RigPose p = RestPose();
  IdleLayer(p);
  // Each layer edits a copy of the pose so far and is mixed in by its weight, so order is
  // priority: Carry replaces the hands of Walk but keeps its legs, and Die comes last to override
  // the rest.
  auto layer = [&](RigLayer l, void (ProceduralRig::*fn)(RigPose&) const) {
    float w = weight_[size_t(l)];
    if (w <= 1e-4f) return;
    RigPose q = p;
    (this->*fn)(q);
    p = BlendPoses(p, q, w);
  };
  layer(RigLayer::Walk, &ProceduralRig::WalkLayer);
  layer(RigLayer::Sit, &ProceduralRig::SitLayer);
  layer(RigLayer::Interact, &ProceduralRig::InteractLayer);
  layer(RigLayer::Reach, &ProceduralRig::ReachLayer);
  layer(RigLayer::Carry, &ProceduralRig::CarryLayer);
  layer(RigLayer::Offer, &ProceduralRig::OfferLayer);
  layer(RigLayer::Look, &ProceduralRig::LookLayer);
  layer(RigLayer::Puke, &ProceduralRig::PukeLayer);
  layer(RigLayer::Die, &ProceduralRig::DieLayer);
  pose_ = p;
  Apply(p);
}

// ---- layers -------------------------------------------------------------------------------
void ProceduralRig::IdleLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  // Shifts the clock by seed so that figures with different seeds don't breathe and sway in step.
  float t = time_ + float(seed % 997) * 7.31f;
  float breathe = std::sin(kTau * t / 4.2f);
  p.spineRot = p.spineRot * RX(0.9f * breathe);
  for (int s = 0; s < 2; ++s) p.hand[s].y += 0.004f * k * breathe;
  // Weight shifting from foot to foot, slowly.
  float sway = std::sin(kTau * t / 8.7f + 1.3f);
  p.hipsPos.x += 0.012f * k * sway;
  p.hipsRot = p.hipsRot * RZ(-1.2f * sway);
  // Turns the torso against the hip roll, keeping the shoulders nearly level.
  p.spineRot = p.spineRot * RZ(1.5f * sway);
  // Glancing about now and then.
  float yaw = 16.f * (0.6f * std::sin(0.37f * t + 0.7f) + 0.4f * std::sin(0.23f * t + 2.1f));
  float pitch = 3.f * std::sin(0.29f * t + 0.4f);
  p.headRot = RY(yaw) * RX(pitch);
}

void ProceduralRig::WalkLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  float s01 = math::Clamp01(input_);
  // A planted foot goes from +s to -s in half a cycle, while the body covers half of CycleLength;
  // a quarter makes these equal. A cycle of 1.2 gives s = 0.3 and 0.6 of travel for both.
  float s = 0.25f * CycleLength(s01);
  float lift = k * (0.045f + 0.05f * s01);
  for (int side = 0; side < 2; ++side) {
    float ph = Frac(phase_ + (side == 1 ? 0.5f : 0.f));
    Vec3 f = footRest_[side];
    f.x *= 0.8f;
    float pitch = 0;
    if (ph < 0.5f) {
      f.z += s * (1 - 4 * ph);  // planted: moves back exactly as fast as the body moves on
    } else {
      float u = 2 * (ph - 0.5f);
      // The negative end slopes keep the foot moving backwards just after lift-off and just before
      // landing, close to its planted motion, so neither moment jerks.
      f.z += Hermite(-s, s, -1.5f * s, -1.5f * s, u);
      f.y += lift * std::sin(math::kPi * u);
      pitch = -10.f * std::sin(math::kPi * u);
    }
    p.foot[side] = f;
    p.footRot[side] = p.footRot[side] * RX(pitch);
  }
  float c2 = std::cos(kTau * phase_), s2 = std::sin(kTau * phase_);
  // Lowest when both feet are down (the legs span a step), near full height over the
  // standing foot.
  float low = k * (0.01f + 0.04f * s01);
  float rise = 0.5f - 0.5f * std::cos(2 * kTau * phase_);
  // Moves between -low at phase 0 and 0.5 and -0.002 * k at 0.25 and 0.75. At full input with k =
  // 1 that is -0.05 to -0.002.
  p.hipsPos.y += -low + (low - 0.002f * k) * rise;
  p.hipsPos.x += -0.012f * k * s2;
  float yaw = (3.f + 5.f * s01) * c2;
  float roll = -2.5f * s01 * s2;
  float lean = 2.f + 5.f * s01;
  p.hipsRot = p.hipsRot * RY(yaw) * RZ(roll);
  // The spine turns back 1.5 times the hip yaw and the head adds 0.5, so the turns roughly cancel
  // and the face stays forward.
  p.spineRot = p.spineRot * RY(-1.5f * yaw) * RX(lean) * RZ(-0.8f * roll);
  p.headRot = glm::slerp(p.headRot, kIdentity, 0.6f) * RY(0.5f * yaw) * RX(-0.6f * lean);

  float A = 10.f + 20.f * s01;
  for (int side = 0; side < 2; ++side) {
    float ph = Frac(phase_ + (side == 1 ? 0.5f : 0.f));
    float swing = -A * std::cos(kTau * ph) + 2.f;  // the same side's leg forward: arm back
    Vec3 rel = p.hand[side] - shoulder_[side];
    // Pulling the hand target closer to the shoulder is what makes TwoBone bend the elbow. At full
    // input the largest swing is 32, leaving about 0.905 of the length.
    rel *= 1.f - (0.02f + 0.07f * s01 * std::max(0.f, swing / A));  // elbow bends on the way forward
    p.hand[side] = shoulder_[side] + RX(-swing) * rel;
  }
}

void ProceduralRig::SitLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  // hipsPos is an offset from rest, so this puts the leg joints 0.5 * k above the ground: -0.41 at
  // a hip height of 0.91.
  p.hipsPos = Vec3(0.3f * p.hipsPos.x, 0.5f * k - hipHeight_, -0.1f * k);
  p.hipsRot = kIdentity;
  for (int s = 0; s < 2; ++s) {
    p.foot[s] = footRest_[s] + k * Vec3(Side(s) * 0.03f, 0, 0.3f);
    p.footRot[s] = kIdentity;
  }
  p.spineRot = RX(-4.f) * glm::slerp(kIdentity, p.spineRot, 0.5f);
  p.headRot = p.headRot * RX(4.f);
  for (int s = 0; s < 2; ++s) {
    // Needs the hips and feet set above, and RootToSpine needs the final spine rotation too, so
    // the hands must come last to land on the thighs.
    LegSolve leg = SolveLeg(p, s);
    Vec3 onThigh = leg.knee + (leg.hip - leg.knee) * 0.35f + k * Vec3(0, 0.08f, 0);
    p.hand[s] = RootToSpine(p, onThigh);
    p.elbowPole[s] = Vec3(Side(s) * 0.8f, 0, -0.6f);
    p.handRot[s] = RX(-70.f);
  }
}

void ProceduralRig::InteractLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  float t = kTau * 1.1f * time_;
  for (int s = 0; s < 2; ++s) {
    // The hands circle half a turn apart, so one rises as the other sinks.
    float a = t + (s == 1 ? math::kPi : 0.f);
    p.hand[s] = k * Vec3(Side(s) * 0.11f + 0.035f * std::cos(a), 0.08f + 0.025f * std::sin(a),
                         0.34f + 0.02f * std::sin(a));
    p.elbowPole[s] = Vec3(Side(s) * 0.9f, -0.6f, -0.3f);
    p.handRot[s] = RX(-80.f);
  }
  p.spineRot = p.spineRot * RX(10.f);
  p.headRot = glm::slerp(p.headRot, kIdentity, 0.7f) * RX(14.f);
}

void ProceduralRig::ReachLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  // The same value raises the hand and tips the head back, so the gaze follows the reach.
  float height = 0.5f + 0.5f * std::sin(kTau * time_ / 3.4f + float(seed % 13));
  float reach = 0.5f + 0.5f * std::sin(kTau * 0.8f * time_);
  p.hand[1] = shoulder_[1] + k * Vec3(-0.06f, 0.02f + 0.2f * height, 0.38f + 0.08f * reach);
  p.elbowPole[1] = Vec3(0.8f, -1.f, 0);
  p.handRot[1] = RX(-100.f);
  p.hand[0] += k * Vec3(0.03f, 0.04f, 0.08f);
  p.spineRot = p.spineRot * RY(-8.f) * RX(-3.f);
  p.headRot = glm::slerp(p.headRot, kIdentity, 0.8f) * RY(6.f) * RX(-(6.f + 14.f * height));
}

void ProceduralRig::CarryLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  // Two bobs per walk cycle, one for each step, scaled by gait_ so that the load is still when
  // standing.
  float bob = 0.008f * k * std::sin(2 * kTau * phase_) * gait_;
  for (int s = 0; s < 2; ++s) {
    p.hand[s] = Vec3(Side(s) * 0.13f * k, shoulder_[s].y - 0.26f * k + bob, 0.3f * k);
    p.elbowPole[s] = Vec3(Side(s), -0.8f, -0.2f);
    p.handRot[s] = RY(-Side(s) * 25.f) * RX(-80.f);
  }
  p.spineRot = p.spineRot * RX(-4.f);
}

void ProceduralRig::OfferLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  float wobble = 0.006f * k * std::sin(kTau * 0.9f * time_);
  p.hand[1] = shoulder_[1] + k * Vec3(-0.07f, -0.16f, 0.43f) + Vec3(0, wobble, 0);
  p.elbowPole[1] = Vec3(1.f, -1.f, -0.3f);
  p.handRot[1] = RX(-75.f);
  p.spineRot = p.spineRot * RX(3.f);
  p.headRot = glm::slerp(p.headRot, kIdentity, 0.7f) * RX(10.f);
}

void ProceduralRig::LookLayer(RigPose& p) const {
  // Shares the turn between torso and head: a yaw of 60 becomes 18 in the spine and 42 in the
  // head.
  p.spineRot = p.spineRot * RY(0.3f * lookYaw_);
  p.headRot = RY(0.7f * lookYaw_) * RX(0.8f * lookPitch_);
}

void ProceduralRig::PukeLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  float t = pukeTime_;
  // The sixth power turns a sine into short spikes: midway through the wave it is only about
  // 0.016, and it reaches 1 at the crest.
  float heave = std::pow(0.5f + 0.5f * std::sin(kTau * 1.3f * t), 6.f);
  float shake = std::sin(kTau * 9.f * t) * (0.4f + 0.6f * heave);
  p.hipsPos = k * Vec3(0, -0.15f, -0.14f);
  p.hipsRot = RX(20.f);
  for (int s = 0; s < 2; ++s) {
    p.foot[s] = footRest_[s] + k * Vec3(Side(s) * 0.05f, 0, 0.02f);
    p.footRot[s] = kIdentity;
  }
  p.spineRot = RX(45.f + 8.f * heave) * RZ(1.5f * shake);
  p.headRot = RX(18.f + 6.f * heave) * RY(2.f * shake);
  for (int s = 0; s < 2; ++s) {
    LegSolve leg = SolveLeg(p, s);
    p.hand[s] = RootToSpine(p, leg.knee + k * Vec3(-Side(s) * 0.01f, 0.08f, 0.0f));
    p.elbowPole[s] = Vec3(Side(s), 0.2f, -0.3f);
    p.handRot[s] = RX(-60.f);
  }
}

void ProceduralRig::DieLayer(RigPose& p) const {
  float k = hipHeight_ / 0.91f;
  float t = dieTime_;
  // The knees give way first and straighten again as the body goes over. The fall runs from 0.25 s
  // to 1 s; at 0.625 s, f is 0.5 squared, tipping the root 22 degrees backwards. A damped wobble
  // follows the impact.
  float crouch = Smooth(0, 0.35f, t) * (1 - Smooth(0.4f, 0.95f, t));
  float f = math::Clamp01((t - 0.25f) / 0.75f);
  f *= f;  // falling speeds up until it meets the ground
  float bounce = t > 1.f ? std::exp(-(t - 1.f) * 7.f) * std::sin((t - 1.f) * 20.f) * 4.f : 0.f;
  p.rootRot = RX(-88.f * f + bounce);
  p.rootPos = k * Vec3(0, 0.1f * f, -0.05f * f);
  p.hipsPos = k * Vec3(0, -0.28f * crouch, -0.05f * crouch);
  p.hipsRot = RX(10.f * crouch);
  p.spineRot = RX(25.f * crouch - 6.f * f);
  p.headRot = RX(20.f * crouch * (1 - f)) * RY(30.f * Smooth(0.6f, 1.2f, t)) * RX(-8.f * f);
  for (int s = 0; s < 2; ++s) {
    p.foot[s] = footRest_[s] + k * Vec3(Side(s) * 0.05f * f, 0, 0.05f * crouch);
    p.footRot[s] = RY(Side(s) * 20.f * f);
    Vec3 out = shoulder_[s] + k * Vec3(Side(s) * 0.36f, -0.34f, 0.06f);
    // Starts from where earlier layers left the hand, so the arms drift outwards during the fall
    // instead of jumping.
    p.hand[s] = p.hand[s] + (out - p.hand[s]) * f;
    p.elbowPole[s] = Vec3(Side(s) * 0.2f, 0, -1.f);
    p.handRot[s] = kIdentity;
  }
}

// ---- solving ------------------------------------------------------------------------------
Mat4 ProceduralRig::SpineMatrix(const RigPose& p) const {
  const Rest& h = rest_[size_t(RigJoint::Hips)];
  const Rest& s = rest_[size_t(RigJoint::Spine)];
  // Spine space to root space. The pose's own root offset and rotation are left out because foot
  // targets and knees are in root space as well.
  Mat4 m = glm::translate(Mat4(1), h.pos + p.hipsPos) * glm::mat4_cast(h.rot * p.hipsRot);
  return m * glm::translate(Mat4(1), s.pos) * glm::mat4_cast(s.rot * p.spineRot);
}

Vec3 ProceduralRig::RootToSpine(const RigPose& p, const Vec3& rootPoint) const {
  return Vec3(glm::inverse(SpineMatrix(p)) * Vec4(rootPoint, 1));
}

ProceduralRig::LegSolve ProceduralRig::SolveLeg(const RigPose& p, int side) const {
  LegSolve r;
  const Rest& h = rest_[size_t(RigJoint::Hips)];
  Quat hr = h.rot * p.hipsRot;
  Vec3 hj = h.pos + p.hipsPos + hr * hipJoint_[side];
  Vec3 v = p.foot[side] - hj;
  float a = legA_[side], b = legB_[side];
  float reach = 0.999f * (a + b);
  float raise = 0;
  if (glm::length(v) > reach) {
    // Out of reach: lift the heel rather than slide the foot.
    float h2 = v.x * v.x + v.z * v.z;
    // Keeps the foot's ground position and solves for the height at full reach. With reach 0.8 and
    // v = (0, -0.9, 0.48), y becomes -0.64 and raise 0.26. If even the horizontal distance is too
    // great, TwoBone shortens the target instead.
    if (v.y < 0 && h2 < reach * reach) {
      float ny = -std::sqrt(reach * reach - h2);
      raise = ny - v.y;
      v.y = ny;
    }
  }
  Vec3 local = glm::inverse(hr) * v;
  Vec3 end;
  Vec3 knee = TwoBone(local, a, b, Vec3(0, 0, 1), end);
  auto ll = size_t(Pick(side, RigJoint::LowerLegL, RigJoint::LowerLegR));
  auto ft = size_t(Pick(side, RigJoint::FootL, RigJoint::FootR));
  // Aims each bone by turning its child's rest offset onto the solved direction. The lower bone is
  // expressed in the upper bone's space, hence the inverse.
  r.upper = FromTo(rest_[ll].pos, knee);
  r.lower = FromTo(rest_[ft].pos, glm::inverse(r.upper) * (end - knee));
  // Points the toes down by the angle that would lift the heel by `raise`: 0.07 at k = 1 gives 30
  // degrees, with a limit near 64.
  float toePitch = std::asin(math::Clamp(raise / (0.14f * hipHeight_ / 0.91f), 0.f, 0.9f)) * math::kRad2Deg;
  Quat want = glm::inverse(hr) * (p.footRot[side] * RX(toePitch));
  // Undoes the leg's rotation so the foot keeps its wanted orientation however the knee bends.
  r.foot = glm::inverse(r.upper * r.lower) * want;
  r.hip = hj;
  r.knee = hj + hr * knee;
  return r;
}

void ProceduralRig::Apply(const RigPose& p) {
  auto J = [&](RigJoint j) { return joints_[size_t(j)]; };
  auto R = [&](RigJoint j) -> const Rest& { return rest_[size_t(j)]; };
  if (Transform* root = J(RigJoint::Root)) {
    // A local position is in the parent's units, so the offset is scaled by the root's own scale
    // to match the rest of the pose.
    root->SetLocalPosition(R(RigJoint::Root).pos + R(RigJoint::Root).rot * (root->localScale() * p.rootPos));
    root->SetLocalRotation(R(RigJoint::Root).rot * p.rootRot);
    J(RigJoint::Hips)->SetLocalPosition(R(RigJoint::Hips).pos + p.hipsPos);
    J(RigJoint::Hips)->SetLocalRotation(R(RigJoint::Hips).rot * p.hipsRot);
  } else {
    // With no Root joint, the hips carry the root's movement too, and falling over still works.
    J(RigJoint::Hips)->SetLocalPosition(p.rootPos + p.rootRot * (R(RigJoint::Hips).pos + p.hipsPos));
    J(RigJoint::Hips)->SetLocalRotation(p.rootRot * R(RigJoint::Hips).rot * p.hipsRot);
  }
  if (Transform* t = J(RigJoint::Spine)) t->SetLocalRotation(R(RigJoint::Spine).rot * p.spineRot);
  if (Transform* t = J(RigJoint::Head)) t->SetLocalRotation(R(RigJoint::Head).rot * p.headRot);

  for (int s = 0; s < 2; ++s) {
    Transform* ul = J(Pick(s, RigJoint::UpperLegL, RigJoint::UpperLegR));
    Transform* ll = J(Pick(s, RigJoint::LowerLegL, RigJoint::LowerLegR));
    Transform* ft = J(Pick(s, RigJoint::FootL, RigJoint::FootR));
    if (ul && ll && ft) {
      LegSolve leg = SolveLeg(p, s);
      ul->SetLocalRotation(leg.upper);
      ll->SetLocalRotation(leg.lower);
      ft->SetLocalRotation(leg.foot);
    }
    Transform* ua = J(Pick(s, RigJoint::UpperArmL, RigJoint::UpperArmR));
    Transform* la = J(Pick(s, RigJoint::LowerArmL, RigJoint::LowerArmR));
    Transform* hd = J(Pick(s, RigJoint::HandL, RigJoint::HandR));
    // A limb lacking a joint is skipped whole, since the solve needs all three.
    if (ua && la && hd) {
      Vec3 end;
      Vec3 elbow = TwoBone(p.hand[s] - shoulder_[s], armA_[s], armB_[s], p.elbowPole[s], end);
      Quat qu = FromTo(rest_[size_t(Pick(s, RigJoint::LowerArmL, RigJoint::LowerArmR))].pos, elbow);
      Quat ql = FromTo(rest_[size_t(Pick(s, RigJoint::HandL, RigJoint::HandR))].pos, glm::inverse(qu) * (end - elbow));
      ua->SetLocalRotation(qu);
      la->SetLocalRotation(ql);
      hd->SetLocalRotation(glm::inverse(qu * ql) * p.handRot[s]);
    }
  }
}

}  // namespace eng
