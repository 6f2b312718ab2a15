/*
 * Drives tweens through time and controls them through handles. The world's registry owns the
 * top-level cores and handles only hold weak references, so a call on a tween that is gone does
 * nothing. Update advances each core with Goto, which renders the value and fires callbacks; a
 * sequence moves its own children. Ending a tween only marks it dead, and Sweep later drops it
 * from the list, because callbacks may create or kill tweens at any point of the update.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenCore.h"

namespace eng::tween {

// The key is the transform's address, which Kill and IsTweening compare with. The object's handle
// is kept along with it when there is an object.
Target::Target(const Transform* t) : key(t) {
  if (t && t->gameObject()) {
    object = t->gameObject();
    owner = object->Handle();
  }
}

namespace detail {
namespace {
// A world's tweens (a session service): updated in its Tweens phase, dropped with it.
struct Registry {
  explicit Registry(World& w) : world(w) {
    system = w.AddSystem(Phase::Tweens, [this] { Tweens::Update(world.Clock().deltaTime, world.Clock().unscaledDeltaTime); });
  }
  ~Registry() {
    world.RemoveSystem(system);
    // Dropped without callbacks: the objects they would touch are gone.
    auto all = std::move(list);
    for (auto& c : all) c->MarkDead(false);
  }
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  World& world;
  int system = 0;
  std::vector<std::shared_ptr<Core>> list;  // top-level tweens in creation order
  int depth = 0;                            // > 0 while updating: the list only grows
};
Registry& R() { return Service<Registry>(); }

// Drops dead tweens and those that joined a sequence, which the sequence's item keeps alive.
// During an update it does nothing; Update calls it again at the end.
void Sweep() {
  auto& r = R();
  if (r.depth > 0) return;
  r.list.erase(std::remove_if(r.list.begin(), r.list.end(), [](const auto& c) { return c->dead || c->parent; }),
               r.list.end());
}

bool Matches(const Core& c, const void* key) { return !c.dead && c.target.key == key; }

// Adds a sequence before its children, so a later kill reaches the sequence first. The shared
// pointers keep the hits alive while callbacks run.
void Collect(Core& c, const void* key, std::vector<std::shared_ptr<Core>>& out) {
  if (c.dead) return;
  if (c.target.key == key) out.push_back(c.shared_from_this());
  c.ForEachChild([&](Core& ch) { Collect(ch, key, out); });
}

// A child can match even when its sequence has another target or none.
bool Any(Core& c, const void* key) {
  if (c.dead) return false;
  if (Matches(c, key) && c.OwnerAlive()) return true;
  bool found = false;
  c.ForEachChild([&](Core& ch) { found = found || Any(ch, key); });
  return found;
}
}  // namespace

// Taken by value because the callback may kill its own tween, which clears the stored one.
// Exceptions are logged and end here, so one bad callback does not break the update of the others.
void Fire(Callback cb, const char* what) {
  if (!cb || !*cb) return;
  try {
    (*cb)();
  } catch (const std::exception& e) {
    Log::Error(std::string("A tween's ") + what + " callback failed: " + e.what());
  } catch (...) {
    Log::Error(std::string("A tween's ") + what + " callback failed");
  }
}

// dead is set first so that a repeated call returns at once. The callbacks are cleared to release
// what they captured, and OnKill is moved out before that to be fired last, after those of the
// children.
void Core::MarkDead(bool fireKill) {
  if (dead) return;
  dead = true;
  ForEachChild([&](Core& ch) { ch.MarkDead(fireKill); });
  Callback kill = std::move(onKill);
  onStart = onUpdate = onComplete = onKill = nullptr;
  if (fireKill) Fire(kill, "OnKill");
}

void Core::Kill(bool complete) {
  if (dead) return;
  auto self = shared_from_this();  // a callback may drop the last other owner
  // With the owner gone no callback runs, as it could touch destroyed objects.
  if (!OwnerAlive()) {
    MarkDead(false);
    return;
  }
  if (complete && completing) return;  // asked again from its own callbacks: already on the way
  if (complete) {
    completing = true;
    if (loops < 0) {
      // Infinite: end at the end of the loop it is in.
      double len = LoopDuration();
      double pos = std::max(0.0, time - delay);
      long long k = len > 0 ? (long long)std::floor(pos / len) : 0;
      // Length 2 and 5 seconds played give k = 2, so loops becomes 3 and the tween ends at 6. The
      // cap keeps the count within an int.
      loops = int(std::min<long long>(k + 1, 1 << 30));
    }
    Goto(FullDuration(), true);
    if (dead) return;
    // Goto has normally fired OnComplete by now; the flag keeps it from firing twice.
    if (!completeFired) {
      completeFired = true;
      Fire(onComplete, "OnComplete");
      if (dead) return;
    }
  }
  MarkDead(true);
}

// Brings the tween to time t, forwards or backwards, and renders it there. Until the delay has
// passed it only stores the time, so Start runs at the first real step and not at creation. An
// exception from Start or Render ends this tween alone.
void Tweener::Goto(double t, bool callbacks) {
  double full = FullDuration();
  time = std::clamp(t, 0.0, full);
  if (!started && time < delay) return;
  if (!OwnerAlive()) {
    MarkDead(false);
    return;
  }
  try {
    if (!started) {
      started = true;
      Start();
      if (callbacks) {
        Fire(onStart, "OnStart");
        if (dead) return;
      }
    }
    bool finished = Finished(time);
    double len = duration;
    long long loop = 0;
    double frac = 1;
    // The finished case keeps frac at exactly 1 on the last loop, free of rounding. With Yoyo and
    // 2 loops that is loop 1, so frac turns to 0 and the tween ends where it began.
    if (finished) {
      loop = std::max(0, loops - 1);
    } else if (len > 0) {
      // With duration 2, delay 1 and time 6, pos is 5, the loop is 2 and frac 0.5.
      double pos = std::max(0.0, time - delay);
      loop = (long long)std::floor(pos / len);
      frac = std::clamp((pos - double(loop) * len) / len, 0.0, 1.0);
    } else if (time < delay) {
      frac = 0;  // a sequence took it back before its start
    }
    if (loopType == LoopType::Yoyo && (loop & 1)) frac = 1 - frac;
    float raw = float(frac);
    // The loop number is passed on only for Incremental; the other loop types render as if in the
    // first loop.
    Render(Evaluate(ease, raw), raw, loopType == LoopType::Incremental ? loop : 0);
    if (dead) return;
    if (callbacks) {
      Fire(onUpdate, "OnUpdate");
      if (dead) return;
    }
    // Rewinding from the end lets OnComplete fire again.
    if (!finished) {
      completeFired = false;
    } else if (!completeFired) {
      completeFired = true;
      if (callbacks) Fire(onComplete, "OnComplete");
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("A tween failed and stops: ") + e.what());
    MarkDead(false);
  } catch (...) {
    Log::Error("A tween failed and stops");
    MarkDead(false);
  }
}

Tween Register(std::shared_ptr<Core> core) {
  // The handle is made before the core is moved into the list.
  Tween h = Access::Make(core);
  R().list.push_back(std::move(core));
  return h;
}

}  // namespace detail

using detail::Access;
using detail::Core;
using detail::MakeCallback;
using detail::R;

// ---- handle -------------------------------------------------------------------------------------
namespace {
// Delay and loops decide the full duration, which the sequence has already counted into its length
// and the starts of later items.
bool InSequenceWarn(const Core& c, const char* what) {
  if (!c.parent) return false;
  Log::Warning(std::string("Tween ") + what + " ignored: the tween already belongs to a sequence");
  return true;
}
}  // namespace

Tween& Tween::SetDelay(float s) {
  if (auto c = core_.lock(); c && !c->dead && !InSequenceWarn(*c, "SetDelay")) {
    // Written as a negated test so that NaN is caught too.
    if (!(s >= 0) || !std::isfinite(s)) {
      Log::Warning("Tween delay must be a number of seconds >= 0; using 0");
      s = 0;
    }
    c->delay = s;
  }
  return *this;
}

Tween& Tween::SetEase(Ease e) {
  if (auto c = core_.lock(); c && !c->dead) c->ease = e;
  return *this;
}

Tween& Tween::SetLoops(int n, LoopType type) {
  if (auto c = core_.lock(); c && !c->dead && !InSequenceWarn(*c, "SetLoops")) {
    // 0 plays once, and any negative count means endless.
    if (n == 0) n = 1;
    if (n < -1) n = -1;
    c->loops = n;
    c->loopType = type;
  }
  return *this;
}

// Only the flag of a top-level tween matters, since a sequence moves its children by its own time.
Tween& Tween::SetUpdate(bool independent) {
  if (auto c = core_.lock(); c && !c->dead) c->independent = independent;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (auto c = core_.lock(); c && !c->dead) c->relative = relative;
  return *this;
}

Tween& Tween::SetTarget(Target target) {
  if (auto c = core_.lock(); c && !c->dead) c->target = std::move(target);
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  if (auto c = core_.lock(); c && !c->dead) c->onStart = MakeCallback(std::move(fn));
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (auto c = core_.lock(); c && !c->dead) c->onUpdate = MakeCallback(std::move(fn));
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto c = core_.lock(); c && !c->dead) c->onComplete = MakeCallback(std::move(fn));
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (auto c = core_.lock(); c && !c->dead) c->onKill = MakeCallback(std::move(fn));
  return *this;
}

void Tween::Kill(bool complete) {
  if (auto c = core_.lock()) c->Kill(complete);  // the list drops it on the next update
}

void Tween::Pause() {
  if (auto c = core_.lock(); c && !c->dead) c->paused = true;
}
void Tween::Play() {
  if (auto c = core_.lock(); c && !c->dead) c->paused = false;
}

bool Tween::IsActive() const {
  auto c = core_.lock();
  return c && !c->dead && c->OwnerAlive();
}

bool Tween::IsPlaying() const {
  auto c = core_.lock();
  if (!c || c->dead || !c->OwnerAlive()) return false;
  // A paused sequence holds its children as well, so every parent is asked.
  for (const Core* p = c.get(); p; p = p->parent)
    if (p->paused) return false;
  return true;
}

// Counts all loops so far but not the delay, and is 0 during the delay.
float Tween::Elapsed() const {
  auto c = core_.lock();
  if (!c) return 0;
  return float(std::max(0.0, c->time - c->delay));
}

// The delay is not included. Endless loops give infinity.
float Tween::Duration(bool includeLoops) const {
  auto c = core_.lock();
  if (!c) return 0;
  if (!includeLoops) return float(c->LoopDuration());
  if (c->loops < 0) return std::numeric_limits<float>::infinity();
  return float(c->LoopDuration() * c->loops);
}

const void* Tween::TargetKey() const {
  auto c = core_.lock();
  return c ? c->target.key : nullptr;
}

// ---- service ------------------------------------------------------------------------------------
void Tweens::Install(World& world) { world.Service<detail::Registry>(); }

void Tweens::Update(float scaledDt, float unscaledDt) {
  auto& r = R();
  // A counter, so that an update started from a callback does not allow sweeping while the outer
  // one still loops.
  r.depth++;
  // Tweens created during this update are past n and wait for the next one. Nothing is removed
  // from the list while depth > 0, so the raw pointer stays valid across callbacks.
  for (size_t i = 0, n = r.list.size(); i < n; ++i) {
    Core* c = r.list[i].get();
    if (c->dead || c->parent || c->paused) continue;
    float dt = c->independent ? unscaledDt : scaledDt;
    // With scaled time standing still only independent tweens go on.
    if (!(dt > 0)) continue;
    if (!c->OwnerAlive()) {
      c->MarkDead(false);
      continue;
    }
    c->Goto(c->time + double(dt), true);
    // OnKill also fires on a natural end, after OnComplete.
    if (!c->dead && c->Finished(c->time)) c->MarkDead(true);
  }
  r.depth--;
  detail::Sweep();
}

// Collects first and kills afterwards, since callbacks may add to the list. A child that dies with
// its sequence is not counted: a sequence and its child on the same target give 1. Tweens whose
// owner is gone end quietly and are not counted either.
int Tweens::Kill(const void* target, bool complete) {
  if (!target) return 0;
  std::vector<std::shared_ptr<Core>> hits;
  for (size_t i = 0; i < R().list.size(); ++i) {
    Core& c = *R().list[i];
    if (!c.parent) detail::Collect(c, target, hits);
  }
  int n = 0;
  for (auto& c : hits) {
    if (c->dead) continue;  // went with an earlier one
    if (!c->OwnerAlive()) {
      c->MarkDead(false);
      continue;
    }
    c->Kill(complete);
    ++n;
  }
  detail::Sweep();
  return n;
}

// Works on a copy of the top-level tweens, so those created by callbacks during the call survive.
// Children end with their sequence and are not counted.
int Tweens::KillAll(bool complete) {
  std::vector<std::shared_ptr<Core>> all;
  for (auto& c : R().list)
    if (!c->dead && !c->parent) all.push_back(c);
  int n = 0;
  for (auto& c : all) {
    if (c->dead) continue;
    if (!c->OwnerAlive()) {
      c->MarkDead(false);
      continue;
    }
    c->Kill(complete);
    ++n;
  }
  detail::Sweep();
  return n;
}

// Paused tweens and sequence children that have not begun yet count too.
bool Tweens::IsTweening(const void* target) {
  if (!target) return false;
  for (size_t i = 0; i < R().list.size(); ++i) {
    Core& c = *R().list[i];
    if (!c.parent && detail::Any(c, target)) return true;
  }
  return false;
}

// A sequence counts as one, whatever it holds.
int Tweens::ActiveCount() {
  int n = 0;
  for (auto& c : R().list)
    if (!c->dead && !c->parent && c->OwnerAlive()) ++n;
  return n;
}

}  // namespace eng::tween
