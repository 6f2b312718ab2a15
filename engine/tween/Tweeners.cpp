// The tween kinds and their factory functions.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenCore.h"

namespace eng::tween {
namespace {
using detail::Tweener;

// ---- value arithmetic ---------------------------------------------------------------------------
template <class T>
struct Arith {
  static T Add(const T& a, const T& b) { return a + b; }
  static T Sub(const T& a, const T& b) { return a - b; }
  static T Mul(const T& a, float k) { return a * k; }
};
template <>
struct Arith<Color> {
  // Color arithmetic goes through Vec4, so all four channels are blended the same way. Nothing
  // here clamps the result, so an eased progress outside 0..1 can give channels outside the range
  // of the two ends.
  static Color From(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
  static Color Add(const Color& a, const Color& b) { return From(a.v4() + b.v4()); }
  static Color Sub(const Color& a, const Color& b) { return From(a.v4() - b.v4()); }
  static Color Mul(const Color& a, float k) { return From(a.v4() * k); }
};
// Exactly a at 0 and exactly b at 1.
template <class T>
T Mix(const T& a, const T& b, float e) {
  // The two ends are returned directly because a + (b - a) * 1 can miss b through rounding: with
  // floats a = 1e8 and b = 1 it gives 0. Other values of e are not clamped, so an e of 1.1
  // extrapolates past b.
  if (e == 0.f) return a;
  if (e == 1.f) return b;
  return Arith<T>::Add(a, Arith<T>::Mul(Arith<T>::Sub(b, a), e));
}

// ---- accessors ----------------------------------------------------------------------------------
struct PositionAcc {
  // An accessor is the part of ValueTweener that knows where the value lives: Get is read in
  // Start, Set is called from Render. The pointer is borrowed; the tween's Target carries the
  // owner's liveness.
  Transform* t;
  Vec3 Get() const { return t->position(); }
  void Set(const Vec3& v) const { t->SetPosition(v); }
};
struct LocalPositionAcc {
  Transform* t;
  Vec3 Get() const { return t->localPosition(); }
  void Set(const Vec3& v) const { t->SetLocalPosition(v); }
};
struct LocalScaleAcc {
  Transform* t;
  Vec3 Get() const { return t->localScale(); }
  void Set(const Vec3& v) const { t->SetLocalScale(v); }
};
struct AxisAcc {
  Transform* t;
  int axis;
  bool local;
  float Get() const { return (local ? t->localPosition() : t->position())[axis]; }
  // Reads the position again on every write and replaces one component, so a MoveX and a MoveY can
  // run on the same transform without overwriting each other. A Move writes all three components.
  void Set(float v) const {
    Vec3 p = local ? t->localPosition() : t->position();
    p[axis] = v;
    local ? t->SetLocalPosition(p) : t->SetPosition(p);
  }
};
template <class T>
struct FnAcc {
  std::function<T()> get;
  std::function<void(T)> set;
  // Without a getter the tween starts from a value-initialized T; without a setter it runs and
  // fires its callbacks but writes nothing.
  T Get() const { return get ? get() : T{}; }
  void Set(const T& v) const {
    if (set) set(v);
  }
};
struct VirtualAcc {
  float from;
  std::function<void(float)> set;
  // The start is a fixed number, so a relative Virtual from 10 with end 5 runs from 10 to 15.
  float Get() const { return from; }
  void Set(float v) const {
    if (set) set(v);
  }
};

// ---- tween kinds --------------------------------------------------------------------------------
template <class T, class Acc>
struct ValueTweener final : Tweener {
  Acc acc;
  // param is the end as the caller gave it; Start turns it into to, because an offset has no
  // meaning until the start value is known.
  T param{}, from{}, to{};
  void Start() override {
    from = acc.Get();
    to = relative ? Arith<T>::Add(from, param) : param;
  }
  // Each value is computed from from and to, not from the last one written, so any time can be
  // shown in any order without drift. Incremental loops shift it by whole ranges: from 0 to 10,
  // with loop 2 and e 0.5, gives 5 + 20 = 25.
  void Render(float e, float, long long loop) override {
    T v = Mix(from, to, e);
    if (loop) v = Arith<T>::Add(v, Arith<T>::Mul(Arith<T>::Sub(to, from), float(loop)));
    acc.Set(v);
  }
};

struct JumpTweener final : Tweener {
  Transform* t = nullptr;
  bool local = false;
  Vec3 param{}, from{}, to{};
  float power = 0;
  int jumps = 1;
  Vec3 Get() const { return local ? t->localPosition() : t->position(); }
  void Start() override {
    from = Get();
    to = relative ? from + param : param;
  }
  void Render(float e, float raw, long long loop) override {
    // The height uses the linear progress, so an ease on the horizontal part does not distort the
    // timing of the hops.
    Vec3 v(Mix(from.x, to.x, e), Mix(from.y, to.y, raw), Mix(from.z, to.z, e));
    // fabs turns every half wave into an upward hop: with power 2 and two jumps, raw 0.25 adds 2
    // and raw 0.5 touches down between the hops. The ends are left out because the float sine of a
    // multiple of pi is not exactly 0 and would leave the object slightly off its end.
    if (raw > 0.f && raw < 1.f) v.y += power * std::fabs(std::sin(math::kPi * float(jumps) * raw));
    if (loop) v += (to - from) * float(loop);
    local ? t->SetLocalPosition(v) : t->SetPosition(v);
  }
};

// Turns by a rotation (loop times) about its own axis.
Quat Repeat(const Quat& delta, long long times) {
  float angle = glm::angle(delta);
  // A rotation of almost no angle has no meaningful axis, so the identity (w comes first) is
  // returned. Otherwise the angle is scaled once: 90 degrees about Y, three times, is 270 degrees
  // about Y.
  if (std::fabs(angle) < 1e-7f) return Quat(1, 0, 0, 0);
  return glm::angleAxis(angle * float(times), glm::axis(delta));
}

struct RotateTweener final : Tweener {
  enum class Kind { Euler, Quaternion, LookAt };
  Transform* t = nullptr;
  bool local = false;
  Kind kind = Kind::Euler;
  RotateMode mode = RotateMode::Shortest;
  // Holds Euler degrees for Kind::Euler, but the world point to face for Kind::LookAt.
  Vec3 eulerParam{};
  Quat quatParam{1, 0, 0, 0};
  bool yawOnly = false;
  Quat from{1, 0, 0, 0}, to{1, 0, 0, 0};
  Vec3 fromE{}, toE{};

  void Start() override {
    from = local ? t->localRotation() : t->rotation();
    switch (kind) {
      case Kind::LookAt: {
        // The direction is taken once, at the start: movement during the delay is accounted for,
        // later movement is not. LookAt ignores SetRelative.
        Vec3 d = eulerParam - t->position();
        if (yawOnly) d.y = 0;
        // With no direction left, the object keeps its rotation. This happens when it stands on
        // the point, or with yawOnly when the point is straight above or below it.
        to = glm::length(d) < 1e-6f ? from : math::LookRotation(d);
        if (local && t->parent()) to = glm::normalize(glm::inverse(t->parent()->rotation()) * to);
        break;
      }
      // A relative quaternion is multiplied on the right, so it turns about the object's own axes
      // at the start. Normalizing keeps the end a unit rotation, which slerp expects.
      case Kind::Quaternion: to = glm::normalize(relative ? from * quatParam : quatParam); break;
      case Kind::Euler:
        // A quaternion does not count whole turns, so these are one set of angles equivalent to
        // the current rotation, not necessarily the ones it was set with.
        fromE = math::ToEuler(from);
        toE = relative ? fromE + eulerParam : eulerParam;
        to = math::Euler(toE);
        break;
    }
  }
  void Render(float e, float, long long loop) override {
    Quat q;
    if (kind == Kind::Euler && mode == RotateMode::EulerDelta) {
      // Blending the angles keeps whole turns that a quaternion cannot hold: from 0 to 360 degrees
      // of yaw, e 0.25 gives 90, and e 0.5 in loop 1 gives 540. The plain end uses the stored
      // rotation, so it is exact.
      q = (e == 1.f && loop == 0) ? to : math::Euler(fromE + (toE - fromE) * (e + float(loop)));
    } else {
      q = e == 0.f ? from : (e == 1.f ? to : glm::slerp(from, to, e));
      // The step from start to end is applied on the left, since to = step * from. From 0 to 90
      // degrees of yaw, loop 2 at e 0.5 gives 180 + 45 = 225.
      if (loop) q = Repeat(to * glm::inverse(from), loop) * q;
    }
    local ? t->SetLocalRotation(q) : t->SetRotation(q);
  }
};

struct PunchTweener final : Tweener {
  enum class Kind { Position, Scale, Rotation };
  Transform* t = nullptr;
  Kind kind = Kind::Scale;
  Vec3 punch{};
  int vibrato = 10;
  float elasticity = 1;
  Vec3 fromV{};
  Quat fromQ{1, 0, 0, 0};
  void Start() override {
    // Punches work in local space for all three kinds. The start is read once, and every frame is
    // an offset from it, so the swings do not accumulate.
    fromV = kind == Kind::Position ? t->localPosition() : t->localScale();
    fromQ = t->localRotation();
  }
  void Render(float e, float, long long) override {
    float w = 0;
    // The sine is scaled by 1 - e, so the swings die out. With vibrato 10, e 0.05 gives 0.95 of
    // the punch and e 0.15 gives -0.85 times the elasticity; vibrato therefore counts half waves,
    // and elasticity 0 removes the swings past the start. Outside the open range w stays exactly
    // 0, which puts the start value back.
    if (e > 0.f && e < 1.f) {
      float s = std::sin(math::kPi * float(vibrato) * e);
      w = s * (1.f - e);
      if (s < 0) w *= elasticity;
    }
    Vec3 off = punch * w;
    switch (kind) {
      case Kind::Position: t->SetLocalPosition(fromV + off); break;
      case Kind::Scale: t->SetLocalScale(fromV + off); break;
      case Kind::Rotation: t->SetLocalRotation(w == 0.f ? fromQ : fromQ * math::Euler(off)); break;
    }
  }
};

struct ShakeTweener final : Tweener {
  Transform* t = nullptr;
  bool rotation = true;
  Vec3 strength{};
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;
  Vec3 fromV{};
  Quat fromQ{1, 0, 0, 0};
  std::vector<Vec3> keys;  // offsets at (i + 1) / (keys + 1) of the way

  void Start() override {
    fromV = t->localPosition();
    fromQ = t->localRotation();
    // One key per shake, at least two even for a zero duration: vibrato 10 over 0.5 s gives 5
    // keys. All keys are rolled here and Render only reads them, so showing the same time twice
    // gives the same pose.
    int n = std::max(2, int(std::ceil(float(vibrato) * duration)));
    keys.resize(size_t(n));
    Vec3 dir = Random::OnUnitSphere();
    for (int i = 0; i < n; ++i) {
      // With five keys and fadeOut the strengths are 1, 0.8, 0.6, 0.4 and 0.2. The last one is not
      // 0; the way back to the start is the extra segment that Render adds after it.
      float amp = fadeOut ? 1.f - float(i) / float(n) : 1.f;
      // strength multiplies per axis, so a 0 there keeps that axis still.
      keys[size_t(i)] = dir * strength * amp;
      // The next shake goes back the other way, turned by up to `randomness` degrees.
      Vec3 axis = Random::OnUnitSphere();
      float angle = Random::Range(-randomness, randomness) * math::kDeg2Rad;
      // Normalizing stops rounding from changing the length of the direction as it is turned again
      // and again.
      dir = glm::normalize(glm::angleAxis(angle, axis) * -dir);
    }
  }
  void Render(float e, float, long long) override {
    Vec3 off(0);
    if (e > 0.f && e < 1.f) {
      // n keys make n + 1 segments, with a zero offset before the first key and after the last.
      // With 5 keys, e 0.5 gives u = 3, so i = 3 and f = 0, which is exactly keys[2].
      float u = e * float(keys.size() + 1);
      // For an e just below 1 the product can round up to a whole n + 1; the limit keeps i on the
      // last segment.
      size_t i = std::min(size_t(u), keys.size());
      float f = u - float(i);
      // Smoothstep: the motion slows to a stop at each key, so the change of direction there is
      // not a jerk.
      f = f * f * (3.f - 2.f * f);
      Vec3 a = i == 0 ? Vec3(0) : keys[i - 1];
      Vec3 b = i >= keys.size() ? Vec3(0) : keys[i];
      off = a + (b - a) * f;
    }
    if (rotation) t->SetLocalRotation(e > 0.f && e < 1.f ? fromQ * math::Euler(off) : fromQ);
    else t->SetLocalPosition(fromV + off);
  }
};

struct PathTweener final : Tweener {
  static constexpr int kSamples = 16;  // per Catmull-Rom segment, for constant speed
  Transform* t = nullptr;
  std::vector<Vec3> param;
  PathType type = PathType::CatmullRom;
  // The start position followed by the resolved world points, without consecutive duplicates.
  std::vector<Vec3> pts;
  std::vector<float> dist;  // cumulative length at each sample

  Vec3 Point(int i) const {
    int n = int(pts.size());
    // Past either end a neighbour is made by mirroring: points at 0 and 3 give -3 before the
    // first. This needs at least two points, which both callers of Curve make sure of.
    if (i < 0) return pts[0] * 2.f - pts[1];
    if (i >= n) return pts[size_t(n - 1)] * 2.f - pts[size_t(n - 2)];
    return pts[size_t(i)];
  }
  // Segment i (pts[i] to pts[i + 1]) at u in [0, 1].
  Vec3 Curve(int i, float u) const {
    if (type == PathType::Linear) return Mix(pts[size_t(i)], pts[size_t(i + 1)], u);
    Vec3 p0 = Point(i - 1), p1 = Point(i), p2 = Point(i + 1), p3 = Point(i + 2);
    float u2 = u * u, u3 = u2 * u;
    // Uniform Catmull-Rom: the result is p1 at u = 0 and p2 at u = 1, so the path passes through
    // every point; p0 and p3 only shape the tangents.
    return 0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
  }
  // A straight segment already has constant speed in u, so one sample is enough. Start lays out
  // dist with this count and Render decodes it with the same one, so type must not change in
  // between.
  int SamplesPerSegment() const { return type == PathType::Linear ? 1 : kSamples; }

  void Start() override {
    Vec3 start = t->position();
    pts.assign(1, start);
    for (const Vec3& p : param) {
      Vec3 q = relative ? start + p : p;
      // Points that repeat the previous one are dropped, as they would make segments of no length.
      // If none is left, pts holds only the start and Render keeps the object there.
      if (glm::length(q - pts.back()) > 1e-5f) pts.push_back(q);
    }
    dist.assign(1, 0.f);
    int per = SamplesPerSegment();
    for (int i = 0; i + 1 < int(pts.size()); ++i) {
      Vec3 prev = pts[size_t(i)];
      for (int s = 1; s <= per; ++s) {
        Vec3 p = Curve(i, float(s) / float(per));
        // Adds up straight chords between samples, so a curve's length, and with it the constant
        // speed, is a close approximation.
        dist.push_back(dist.back() + glm::length(p - prev));
        prev = p;
      }
    }
  }
  void Render(float e, float, long long loop) override {
    Vec3 v = pts.back();
    if (pts.size() >= 2 && e < 1.f) {
      // Progress becomes distance travelled. For straight points at 0, 1 and 4, dist is {0, 1, 4};
      // e 0.5 gives s = 2, j = 2, f = 1/3, then segment 1 at u = 1/3, which is position 2. An ease
      // that goes below 0 or above 1 is held at the path's ends.
      float s = std::max(0.f, e) * dist.back();
      size_t j = size_t(std::upper_bound(dist.begin(), dist.end(), s) - dist.begin());
      // When s rounds up to the full length, upper_bound returns the end of the array; the clamp
      // brings j back to the last interval.
      j = std::clamp<size_t>(j, 1, dist.size() - 1);  // sample interval (j - 1, j]
      float span = dist[j] - dist[j - 1];
      float f = span > 0 ? (s - dist[j - 1]) / span : 0.f;
      int per = SamplesPerSegment();
      // Interval j - 1 counts samples over all segments: on a curve, j = 20 is interval 19, so
      // segment 1 and u = (3 + f) / 16.
      int seg = int(j - 1) / per;
      float u = (float(int(j - 1) % per) + f) / float(per);
      v = Curve(seg, u);
    }
    if (loop) v += (pts.back() - pts.front()) * float(loop);
    t->SetPosition(v);
  }
};

struct CallTweener final : Tweener {
  detail::Callback fn;
  void Start() override {}
  void Render(float e, float, long long) override {
    // A DelayedCall has no duration, only a delay, so its end is where fn runs. completeFired is
    // set while the end has already been reported, so rendering the end again does not run fn
    // twice.
    if (e == 1.f && Finished(time) && !completeFired) detail::Fire(fn, "DelayedCall");
  }
};

// ---- factory helpers ----------------------------------------------------------------------------
float CheckDuration(float d, const char* what) {
  // NaN fails the first comparison and infinity the second, so both become 0, like negative
  // numbers.
  if (d >= 0 && std::isfinite(d)) return d;
  Log::Warning(std::string(what) + ": the duration must be a number of seconds >= 0; using 0");
  return 0;
}

template <class C>
std::shared_ptr<C> New(float duration, Target target, const char* what) {
  // The tween is not in the update list yet. Callers fill in the remaining fields and call
  // detail::Register last.
  auto c = std::make_shared<C>();
  c->duration = CheckDuration(duration, what);
  c->target = std::move(target);
  return c;
}

bool NoTransform(Transform* t, const char* what) {
  // On a null transform the factories return an empty Tween, so a caller can still chain settings
  // on it.
  if (t) return false;
  Log::Warning(std::string(what) + ": no transform");
  return true;
}

template <class T, class Acc>
Tween Value(Acc acc, T end, float duration, Target target, const char* what) {
  // T is named by the caller, because the end value alone may not fix it; Acc is deduced from the
  // accessor.
  auto c = New<ValueTweener<T, Acc>>(duration, std::move(target), what);
  c->acc = std::move(acc);
  c->param = end;
  return detail::Register(c);
}

Tween Axis(Transform* t, int axis, bool local, float v, float d, const char* what) {
  if (NoTransform(t, what)) return {};
  return Value<float>(AxisAcc{t, axis, local}, v, d, Target(t), what);
}

Tween JumpImpl(Transform* t, bool local, Vec3 end, float power, int jumps, float d) {
  if (NoTransform(t, "Jump")) return {};
  auto c = New<JumpTweener>(d, Target(t), "Jump");
  c->t = t;
  c->local = local;
  c->param = end;
  c->power = power;
  c->jumps = std::max(1, jumps);
  return detail::Register(c);
}

Tween RotateImpl(Transform* t, bool local, RotateTweener::Kind kind, Vec3 e, Quat q, float d, RotateMode mode,
                 const char* what) {
  if (NoTransform(t, what)) return {};
  auto c = New<RotateTweener>(d, Target(t), what);
  c->t = t;
  c->local = local;
  c->kind = kind;
  // Only one of e and q matters: Start picks it by kind, and callers pass {} for the other.
  c->eulerParam = e;
  c->quatParam = q;
  c->mode = mode;
  return detail::Register(c);
}

Tween PunchImpl(Transform* t, PunchTweener::Kind kind, Vec3 punch, float d, int vibrato, float elasticity,
                const char* what) {
  if (NoTransform(t, what)) return {};
  auto c = New<PunchTweener>(d, Target(t), what);
  c->t = t;
  c->kind = kind;
  c->punch = punch;
  // Less than one half wave would give no movement, and an elasticity above 1 would swing back
  // further than the punch itself.
  c->vibrato = std::max(1, vibrato);
  c->elasticity = math::Clamp01(elasticity);
  return detail::Register(c);
}

Tween ShakeImpl(Transform* t, bool rotation, float d, Vec3 strength, int vibrato, float randomness, bool fadeOut,
                const char* what) {
  if (NoTransform(t, what)) return {};
  auto c = New<ShakeTweener>(d, Target(t), what);
  c->t = t;
  c->rotation = rotation;
  c->strength = strength;
  c->vibrato = std::max(1, vibrato);
  // At 0 every shake goes straight back against the last one; 180 lets it turn to any direction.
  c->randomness = math::Clamp(randomness, 0.f, 180.f);
  c->fadeOut = fadeOut;
  return detail::Register(c);
}
}  // namespace

// ---- transform ----------------------------------------------------------------------------------
Tween Move(Transform* t, Vec3 end, float d) {
  if (NoTransform(t, "Move")) return {};
  return Value<Vec3>(PositionAcc{t}, end, d, Target(t), "Move");
}
Tween LocalMove(Transform* t, Vec3 end, float d) {
  if (NoTransform(t, "LocalMove")) return {};
  return Value<Vec3>(LocalPositionAcc{t}, end, d, Target(t), "LocalMove");
}
Tween MoveX(Transform* t, float v, float d) { return Axis(t, 0, false, v, d, "MoveX"); }
Tween MoveY(Transform* t, float v, float d) { return Axis(t, 1, false, v, d, "MoveY"); }
Tween MoveZ(Transform* t, float v, float d) { return Axis(t, 2, false, v, d, "MoveZ"); }
Tween LocalMoveX(Transform* t, float v, float d) { return Axis(t, 0, true, v, d, "LocalMoveX"); }
Tween LocalMoveY(Transform* t, float v, float d) { return Axis(t, 1, true, v, d, "LocalMoveY"); }
Tween LocalMoveZ(Transform* t, float v, float d) { return Axis(t, 2, true, v, d, "LocalMoveZ"); }

Tween Jump(Transform* t, Vec3 end, float power, int jumps, float d) { return JumpImpl(t, false, end, power, jumps, d); }
Tween LocalJump(Transform* t, Vec3 end, float power, int jumps, float d) {
  return JumpImpl(t, true, end, power, jumps, d);
}

Tween Rotate(Transform* t, Vec3 e, float d, RotateMode mode) {
  return RotateImpl(t, false, RotateTweener::Kind::Euler, e, {}, d, mode, "Rotate");
}
Tween Rotate(Transform* t, Quat q, float d) {
  return RotateImpl(t, false, RotateTweener::Kind::Quaternion, {}, q, d, RotateMode::Shortest, "Rotate");
}
Tween LocalRotate(Transform* t, Vec3 e, float d, RotateMode mode) {
  return RotateImpl(t, true, RotateTweener::Kind::Euler, e, {}, d, mode, "LocalRotate");
}
Tween LocalRotate(Transform* t, Quat q, float d) {
  return RotateImpl(t, true, RotateTweener::Kind::Quaternion, {}, q, d, RotateMode::Shortest, "LocalRotate");
}
Tween LookAt(Transform* t, Vec3 point, float d, bool yawOnly) {
  if (NoTransform(t, "LookAt")) return {};
  auto c = New<RotateTweener>(d, Target(t), "LookAt");
  c->t = t;
  // Built here rather than through RotateImpl, which does not take yawOnly. local stays false, so
  // the turn is in world space.
  c->kind = RotateTweener::Kind::LookAt;
  c->eulerParam = point;
  c->yawOnly = yawOnly;
  return detail::Register(c);
}

Tween Scale(Transform* t, Vec3 s, float d) {
  if (NoTransform(t, "Scale")) return {};
  return Value<Vec3>(LocalScaleAcc{t}, s, d, Target(t), "Scale");
}
Tween Scale(Transform* t, float s, float d) { return Scale(t, Vec3(s), d); }

Tween PunchScale(Transform* t, Vec3 punch, float d, int vibrato, float elasticity) {
  return PunchImpl(t, PunchTweener::Kind::Scale, punch, d, vibrato, elasticity, "PunchScale");
}
Tween PunchPosition(Transform* t, Vec3 punch, float d, int vibrato, float elasticity) {
  return PunchImpl(t, PunchTweener::Kind::Position, punch, d, vibrato, elasticity, "PunchPosition");
}
Tween PunchRotation(Transform* t, Vec3 punch, float d, int vibrato, float elasticity) {
  return PunchImpl(t, PunchTweener::Kind::Rotation, punch, d, vibrato, elasticity, "PunchRotation");
}

Tween ShakeRotation(Transform* t, float d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeImpl(t, true, d, strength, vibrato, randomness, fadeOut, "ShakeRotation");
}
Tween ShakeRotation(Transform* t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeImpl(t, true, d, Vec3(strength), vibrato, randomness, fadeOut, "ShakeRotation");
}
Tween ShakePosition(Transform* t, float d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeImpl(t, false, d, strength, vibrato, randomness, fadeOut, "ShakePosition");
}

Tween Path(Transform* t, std::vector<Vec3> points, float d, PathType type) {
  if (NoTransform(t, "Path")) return {};
  // Only a warning: the tween is still made, runs for its duration and writes the start position
  // on each Render.
  if (points.empty()) Log::Warning("Path: no points; the object stays where it is");
  auto c = New<PathTweener>(d, Target(t), "Path");
  c->t = t;
  c->param = std::move(points);
  c->type = type;
  return detail::Register(c);
}

// ---- generic ------------------------------------------------------------------------------------
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float d, Target target) {
  return Value<float>(FnAcc<float>{std::move(get), std::move(set)}, end, d, std::move(target), "To");
}
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float d, Target target) {
  return Value<Vec2>(FnAcc<Vec2>{std::move(get), std::move(set)}, end, d, std::move(target), "To");
}
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float d, Target target) {
  return Value<Vec3>(FnAcc<Vec3>{std::move(get), std::move(set)}, end, d, std::move(target), "To");
}
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float d, Target target) {
  return Value<Color>(FnAcc<Color>{std::move(get), std::move(set)}, end, d, std::move(target), "To");
}

Tween Virtual(float from, float to, float d, std::function<void(float)> onValue, Target target) {
  return Value<float>(VirtualAcc{from, std::move(onValue)}, to, d, std::move(target), "Virtual");
}

Tween DelayedCall(float seconds, std::function<void()> fn, Target target) {
  // The wait is stored as the delay and the duration is 0, so Duration() reads 0 for the returned
  // handle.
  auto c = New<CallTweener>(0, std::move(target), "DelayedCall");
  c->fn = detail::MakeCallback(std::move(fn));
  c->delay = CheckDuration(seconds, "DelayedCall");
  return detail::Register(c);
}

}  // namespace eng::tween
