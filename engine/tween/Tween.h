#pragma once
// Tweens: values animated over time, for doors, objects hopping into place, panels, bubbles,
// icons flying to a counter and pulsing labels.
//
//   tween::Move(box->transform(), slot, 0.4f).SetEase(tween::Ease::OutQuad).OnComplete([&] { ... });
//   auto s = tween::Sequence();
//   s.Append(tween::Scale(t, 1.2f, 0.1f)).Append(tween::Scale(t, 1.f, 0.1f)).AppendCallback(Pop);
//
// Timing:
// - A tween advances on every Tweens::Update that begins after it was created: one created during
//   a component's Update first moves in that frame's tween phase; one created inside a tween
//   callback first moves in the next frame. Tweens::Update with a time step of 0 does nothing.
// - The start value is read when the tween starts, after its delay (so a Move appended after
//   another Move on the same transform starts where the first one ended).
// - A tween completes on the update where its time reaches its duration (within 10 µs), with
//   exactly its end value; OnComplete then OnKill fire once, and its handle reads dead.
// - Infinite loops (-1) never complete on their own.
//
// Targets and safety: every tween has a target key (the Transform*, component, material ... it
// animates; Tweens::Kill(key) and IsTweening(key) use it) and, where there is one, the liveness
// handle of the Object that owns it. A tween whose owner is destroyed (or is being destroyed this
// frame) stops silently: no more writes, no callbacks. Tween factories on a Transform* take its
// object as the owner; generic tweens take a Target.
//
// Callbacks may kill any tween (their own too) and create new ones. A callback that throws is
// logged and the tween goes on.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace eng {
class Transform;
class World;
}  // namespace eng

namespace eng::tween {

enum class LoopType : uint8_t {
  Restart,      // each loop starts again from the start value
  Yoyo,         // odd loops play backwards
  Incremental,  // each loop continues from where the last one ended (rotations and values)
};
enum class PathType : uint8_t { CatmullRom, Linear };
enum class RotateMode : uint8_t {
  Shortest,    // slerp along the shortest arc to the end rotation
  EulerDelta,  // interpolate the Euler angles, so (0, 360, 0) is one full turn
};

namespace detail {
struct Core;
struct SequenceCore;
struct Access;
}  // namespace detail

// What a tween animates: a key for Kill/IsTweening and, optionally, the liveness handle of the
// Object it belongs to. Converts from a Transform* (owner: its object), from any Object* (a
// component, a game object), from a Ref<T>, or from a plain pointer (no owner: it never stops on
// its own, so give it one when the memory can go away).
struct Target {
  const void* key = nullptr;
  std::shared_ptr<LiveHandle> owner;
  const Object* object = nullptr;  // when known, also stops the tween while it is being destroyed

  Target() = default;
  Target(std::nullptr_t) {}
  Target(const void* k) : key(k) {}
  Target(const Object* o) : key(o), owner(o ? o->Handle() : nullptr), object(o) {}
  Target(const Transform* t);
  Target(const void* k, std::shared_ptr<LiveHandle> h) : key(k), owner(std::move(h)) {}
  Target(const void* k, const Object* ownerObject)
      : key(k), owner(ownerObject ? ownerObject->Handle() : nullptr), object(ownerObject) {}
  template <class T>
  Target(const Ref<T>& r) : Target(static_cast<const void*>(r.GetRaw()), r) {}
  template <class T>
  Target(const void* k, const Ref<T>& r) : key(k), owner(r.GetHandle()) {
    if constexpr (std::is_base_of_v<Object, T>) object = r.GetRaw();
    if (!owner) owner = std::make_shared<LiveHandle>(LiveHandle{false});  // an empty Ref is a dead owner
  }
};

// A weak handle to a tween or sequence. Every call is safe on a dead or empty handle (it does
// nothing and reads as inactive). Settings are meant to be made before the tween starts.
class Tween {
 public:
  Tween() = default;

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // loops: 1 plays once, -1 forever; 0 is read as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // True: runs on unscaled (real) time, so it keeps going while Time::timeScale() is 0.
  Tween& SetUpdate(bool independentOfTimeScale);
  // The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& SetTarget(Target target);
  Tween& OnStart(std::function<void()> fn);     // after the delay, when the start value is read
  Tween& OnUpdate(std::function<void()> fn);    // after every change of value
  Tween& OnComplete(std::function<void()> fn);  // on reaching the end (not when killed)
  Tween& OnKill(std::function<void()> fn);      // when it dies, by completing or by Kill

  // complete = true: jump to the end value and fire OnComplete first (an infinite loop jumps to
  // the end of its current loop).
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  bool IsActive() const;
  bool IsPlaying() const;  // active and not paused (counting down its delay counts as playing)
  // Seconds played, after the delay, over all loops so far.
  float Elapsed() const;
  // One loop, or every loop (infinity for infinite loops); the delay is not included.
  float Duration(bool includeLoops = false) const;
  const void* TargetKey() const;

  explicit operator bool() const { return IsActive(); }
  bool operator==(const Tween& o) const { return !core_.owner_before(o.core_) && !o.core_.owner_before(core_); }

 protected:
  explicit Tween(const std::shared_ptr<detail::Core>& c) : core_(c) {}
  friend struct detail::Access;
  std::weak_ptr<detail::Core> core_;
};
using TweenHandle = Tween;

// A timeline of tweens and callbacks that plays as one tween. The tweens it holds are driven by
// it only. Build it before it starts (it starts on the first update after its creation): adding
// to a sequence that has started, or adding a tween that has started or belongs to another
// sequence, is refused with a warning. A tween with infinite loops plays once in a sequence.
// Callbacks fire when the sequence plays forward through their time, once per loop (not on the
// way back of a Yoyo loop). Incremental loops of a sequence restart.
class SequenceHandle : public Tween {
 public:
  SequenceHandle() = default;

  // At the end of the sequence so far.
  SequenceHandle& Append(Tween t);
  // At the same time as the previously appended or inserted tween.
  SequenceHandle& Join(Tween t);
  SequenceHandle& Insert(float atSeconds, Tween t);
  SequenceHandle& AppendInterval(float seconds);
  SequenceHandle& AppendCallback(std::function<void()> fn);
  SequenceHandle& InsertCallback(float atSeconds, std::function<void()> fn);

  SequenceHandle& SetDelay(float s) { Tween::SetDelay(s); return *this; }
  SequenceHandle& SetEase(Ease e) { Tween::SetEase(e); return *this; }
  SequenceHandle& SetLoops(int n, LoopType type = LoopType::Restart) { Tween::SetLoops(n, type); return *this; }
  SequenceHandle& SetUpdate(bool independent) { Tween::SetUpdate(independent); return *this; }
  SequenceHandle& SetTarget(Target target) { Tween::SetTarget(std::move(target)); return *this; }
  SequenceHandle& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
  SequenceHandle& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
  SequenceHandle& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
  SequenceHandle& OnKill(std::function<void()> fn) { Tween::OnKill(std::move(fn)); return *this; }

 private:
  friend struct detail::Access;
  explicit SequenceHandle(const std::shared_ptr<detail::Core>& c) : Tween(c) {}
  std::shared_ptr<detail::SequenceCore> Seq() const;
};

// The tweens of the running world (a session service: they are dropped, without callbacks, with
// it). The list hooks itself into its world's tween phase (scaled and unscaled frame time) the
// first time a tween is made there.
class Tweens {
 public:
  // Makes the world's list now (the app session does, so its place in the frame is fixed).
  static void Install(World& world);
  static void Update(float scaledDt, float unscaledDt);
  // Kills every tween (standalone or inside a sequence) with this target key; returns how many.
  // A null key matches nothing.
  static int Kill(const void* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const void* target);
  // Live top-level tweens and sequences (a sequence's tweens are not counted on their own).
  static int ActiveCount();
};

// ---- on a Transform (target: the transform; owner: its object) --------------------------------
Tween Move(Transform* t, Vec3 worldEnd, float duration);
Tween LocalMove(Transform* t, Vec3 localEnd, float duration);
Tween MoveX(Transform* t, float worldX, float duration);
Tween MoveY(Transform* t, float worldY, float duration);
Tween MoveZ(Transform* t, float worldZ, float duration);
Tween LocalMoveX(Transform* t, float x, float duration);
Tween LocalMoveY(Transform* t, float y, float duration);
Tween LocalMoveZ(Transform* t, float z, float duration);
// Hops to the end: the horizontal part follows the ease, the height follows the linear progress
// plus jumpPower * |sin(pi * numJumps * t)|, and the last frame is exactly the end.
Tween Jump(Transform* t, Vec3 worldEnd, float jumpPower, int numJumps, float duration);
Tween LocalJump(Transform* t, Vec3 localEnd, float jumpPower, int numJumps, float duration);
// Euler degrees (applied Z, X, Y). Relative: the end angles are added to the start angles.
Tween Rotate(Transform* t, Vec3 worldEuler, float duration, RotateMode mode = RotateMode::Shortest);
Tween Rotate(Transform* t, Quat worldEnd, float duration);
Tween LocalRotate(Transform* t, Vec3 localEuler, float duration, RotateMode mode = RotateMode::Shortest);
Tween LocalRotate(Transform* t, Quat localEnd, float duration);
// Turns to face a world point (read at the start); yawOnly keeps it upright.
Tween LookAt(Transform* t, Vec3 worldPoint, float duration, bool yawOnly = false);
Tween Scale(Transform* t, Vec3 localScale, float duration);
Tween Scale(Transform* t, float uniformScale, float duration);
// Springs around the start value and ends exactly on it. vibrato: swings over the duration;
// elasticity 0..1: how far it swings back past the start.
Tween PunchScale(Transform* t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween PunchPosition(Transform* t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween PunchRotation(Transform* t, Vec3 punchEuler, float duration, int vibrato = 10, float elasticity = 1.f);
// Random shakes (eng::Random, so runs replay) that end exactly at the start value. strength in
// degrees (rotation) or units (position) per axis; vibrato: shakes per second; randomness:
// degrees each shake may turn away from the reverse of the last one.
Tween ShakeRotation(Transform* t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.f,
                    bool fadeOut = true);
Tween ShakeRotation(Transform* t, float duration, float strength = 90.f, int vibrato = 10, float randomness = 90.f,
                    bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.f,
                    bool fadeOut = true);
// World positions from the current position through every point, at constant speed. Relative:
// the points are offsets from the start position.
Tween Path(Transform* t, std::vector<Vec3> points, float duration, PathType type = PathType::CatmullRom);

// ---- generic ------------------------------------------------------------------------------------
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
         Target target = {});
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration,
         Target target = {});
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration,
         Target target = {});
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration,
         Target target = {});
// A value that belongs to nobody: from -> to, handed to onValue (a counter on a label).
Tween Virtual(float from, float to, float duration, std::function<void(float)> onValue, Target target = {});
// fn after `seconds` (scaled time unless SetUpdate(true)).
Tween DelayedCall(float seconds, std::function<void()> fn, Target target = {});
SequenceHandle Sequence();

}  // namespace eng::tween
