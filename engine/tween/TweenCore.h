#pragma once
// Inside of the tween library; game code uses Tween.h.
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace eng::tween::detail {

// A tween completes when its time is this close to its end, so that 60 steps of a float 1/60
// finish a one-second tween on the 60th step.
constexpr double kEndEpsilon = 1e-5;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Callbacks are shared so that one can replace or clear itself while it runs.
using Callback = std::shared_ptr<const std::function<void()>>;
inline Callback MakeCallback(std::function<void()> fn) {
  return fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
}
// Runs a callback (a copy of the pointer keeps it alive); a throwing callback is logged.
void Fire(Callback cb, const char* what);

struct Core : std::enable_shared_from_this<Core> {
  virtual ~Core() = default;

  // Settings.
  float delay = 0;
  float duration = 0;  // one loop (a sequence computes its own)
  int loops = 1;       // -1: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Linear;
  bool independent = false;
  bool relative = false;
  bool paused = false;
  Target target;
  Callback onStart, onUpdate, onComplete, onKill;

  // State.
  Core* parent = nullptr;  // the sequence driving this tween (it owns us)
  bool dead = false;
  bool started = false;        // delay over, start values read
  bool completeFired = false;  // at the end right now, OnComplete fired for it
  bool completing = false;     // inside Kill(true): another Kill(true) from a callback waits for it
  double time = 0;             // position including the delay, in [0, FullDuration()]

  virtual bool IsSequence() const { return false; }
  virtual double LoopDuration() const { return duration; }
  double FullDuration() const {
    return loops < 0 ? kInfinity : double(delay) + LoopDuration() * double(loops);
  }
  bool Finished(double t) const { return loops >= 0 && t >= FullDuration() - kEndEpsilon; }
  bool OwnerAlive() const {
    if (!target.owner) return true;
    if (!target.owner->alive) return false;
    return !target.object || !target.object->IsDestroying();
  }
  bool ParentChainAlive() const {
    for (const Core* p = parent; p; p = p->parent)
      if (p->dead) return false;
    return true;
  }

  // Shows the tween at time t (delay included). callbacks = false while a sequence rewinds.
  virtual void Goto(double t, bool callbacks) = 0;
  // Kill(complete): with complete, show the end (an infinite loop: the end of its current loop)
  // and fire OnComplete first.
  void Kill(bool complete);
  // Dies; fireKill = false when it stops silently (its owner is gone).
  void MarkDead(bool fireKill);
  virtual void ForEachChild(const std::function<void(Core&)>&) {}
};

// A tween of values: reads its start in Start() and writes in Render().
struct Tweener : Core {
  void Goto(double t, bool callbacks) override;
  virtual void Start() = 0;
  // eased: the eased progress of this loop; raw: the linear progress (both already reversed on
  // the way back of a Yoyo loop); loop: completed loops for Incremental, else 0.
  virtual void Render(float eased, float raw, long long loop) = 0;
};

struct SequenceCore : Core {
  struct Item {
    double start = 0;
    std::shared_ptr<Core> tween;  // or
    Callback callback;
  };
  std::vector<Item> items;  // sorted by start, stable
  double length = 0;        // one loop
  double lastStart = 0;     // where Join goes
  double childTime = -1;    // the local time the items were last shown at

  bool IsSequence() const override { return true; }
  double LoopDuration() const override { return length; }
  void Goto(double t, bool callbacks) override;
  void ForEachChild(const std::function<void(Core&)>& fn) override {
    for (auto& it : items)
      if (it.tween) fn(*it.tween);
  }

  void Add(double start, std::shared_ptr<Core> tween, Callback callback);

 private:
  double Local(long long loop, double pos) const;
  void Walk(double from, double to, bool callbacks);
  void MoveItems(double from, double to, bool callbacks, bool force = false);
};

struct Access {
  static std::shared_ptr<Core> Lock(const Tween& t) { return t.core_.lock(); }
  static Tween Make(const std::shared_ptr<Core>& c) { return Tween(c); }
  static SequenceHandle MakeSequence(const std::shared_ptr<Core>& c) { return SequenceHandle(c); }
};

// Puts a new tween in the update list and returns its handle.
Tween Register(std::shared_ptr<Core> core);

}  // namespace eng::tween::detail
