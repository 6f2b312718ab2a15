/*
 * Builds and plays timelines of tweens and callbacks. The handle's methods place items at start
 * times and grow the length, which is possible only until the sequence starts. In play, Goto turns
 * a time into a stretch of the whole run, Walk cuts that stretch at loop boundaries, and MoveItems
 * brings the children to the new place within one loop. Any callback may kill the sequence, so
 * each step checks dead before going on.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"

namespace eng::tween {
namespace detail {

// Keeps items sorted by start. upper_bound puts a new item after those with an equal start, so
// they play in the order they were added.
void SequenceCore::Add(double start, std::shared_ptr<Core> tween, Callback callback) {
  auto at = std::upper_bound(items.begin(), items.end(), start,
                             [](double s, const Item& it) { return s < it.start; });
  items.insert(at, Item{start, std::move(tween), std::move(callback)});
}

// Turns a position in the whole run into one within a single loop, with easing applied to the loop
// as a whole. With length 2 and linear ease, position 2.5 in loop 1 is 0.5, or 1.5 when Yoyo plays
// that loop backwards. The length must be above 0 when there is an ease.
double SequenceCore::Local(long long loop, double pos) const {
  double len = length;
  double local = std::clamp(pos - double(loop) * len, 0.0, len);
  if (ease != Ease::Linear) local = double(Evaluate(ease, float(local / len))) * len;
  // Back and Elastic eases leave the range, which the children's times must not.
  local = std::clamp(local, 0.0, len);
  if (loopType == LoopType::Yoyo && (loop & 1)) local = len - local;
  return local;
}

void SequenceCore::Goto(double t, bool callbacks) {
  double full = FullDuration();
  t = std::clamp(t, 0.0, full);
  // Within the delay nothing starts; only the clock moves.
  if (!started && t < delay) {
    time = t;
    return;
  }
  if (!OwnerAlive()) {
    MarkDead(false);
    return;
  }
  double span = full - delay;  // every loop
  double from = 0;
  if (!started) {
    started = true;
    childTime = 0;
    if (callbacks) {
      Fire(onStart, "OnStart");
      if (dead) return;
    }
  } else {
    // The old time must be read before it is overwritten below.
    from = std::clamp(time - delay, 0.0, span);
  }
  time = t;
  bool finished = Finished(t);
  // The exact end is used when finished, so rounding in t - delay cannot leave the last items
  // short of it.
  double to = finished ? length * double(loops) : std::clamp(t - delay, 0.0, span);
  if (length <= 0) {
    // Only callbacks and empty tweens: all of it happens at once.
    if (finished && !completeFired) MoveItems(0, 0, callbacks, true);
  } else {
    Walk(from, to, callbacks);
  }
  if (dead) return;
  if (callbacks) {
    Fire(onUpdate, "OnUpdate");
    if (dead) return;
  }
  // Being moved back from the end lets OnComplete fire again on the next finish. A quiet finish
  // uses it up too.
  if (!finished) {
    completeFired = false;
  } else if (!completeFired) {
    completeFired = true;
    if (callbacks) Fire(onComplete, "OnComplete");
  }
}

// Moves from one position to another loop by loop, so that no loop's end is jumped over. With
// length 2, going from 1.5 to 4.5 takes the steps 1.5 to 2, 2 to 4 and 4 to 4.5. The length must
// be above 0.
void SequenceCore::Walk(double from, double to, bool callbacks) {
  const double len = length;
  const bool forward = to >= from;
  const long long lastLoop = loops < 0 ? (1LL << 60) : std::max(0, loops - 1);
  // A boundary belongs to the loop about to be entered: with length 2, position 4 is loop 2 going
  // forward and loop 1 going back. The two checks after each division correct its rounding.
  auto loopOf = [&](double p) {
    long long k;
    if (forward) {
      k = (long long)std::floor(p / len);
      if (double(k) * len > p) --k;
      if (double(k + 1) * len <= p) ++k;
    } else {
      k = (long long)std::ceil(p / len) - 1;
      if (double(k + 1) * len < p) ++k;
      if (double(k) * len >= p) --k;
    }
    // The very end would otherwise count as a loop after the last one.
    return std::clamp(k, 0LL, lastLoop);
  };
  double pos = from;
  while (pos != to) {
    long long k = loopOf(pos);
    long long kTo = loopOf(to);
    // A huge step over many short loops: skip to the last one (the skipped loops fire nothing).
    if (forward && kTo - k > 64) {
      pos = double(kTo) * len;
      k = kTo;
    } else if (!forward && k - kTo > 64) {
      pos = double(kTo + 1) * len;
      k = kTo;
    }
    double segEnd = forward ? std::min(double(k + 1) * len, to) : std::max(double(k) * len, to);
    double a = Local(k, pos), b = Local(k, segEnd);
    // A Yoyo loop begins where the one before it ended, so it needs no such jump.
    if (a != childTime) {
      MoveItems(childTime, a, false);  // a Restart loop: back to the beginning, quietly
      if (dead) return;
    }
    MoveItems(a, b, callbacks);
    if (dead) return;
    if (segEnd == pos) break;  // no progress (rounding at a loop boundary)
    pos = segEnd;
  }
}

void SequenceCore::MoveItems(double from, double to, bool callbacks, bool force) {
  childTime = to;
  if (to >= from) {
    for (size_t i = 0; i < items.size(); ++i) {
      Item& it = items[i];
      if (it.callback) {
        double c = it.start;
        // A callback fires when the move passes or reaches it but not when it starts there: one at
        // 1 fires on 0.5 to 1 and not again on 1 to 1.5. One at 0 has no earlier position to come
        // from, so it fires on leaving 0. force lets it fire with no movement, for a sequence of
        // zero length.
        if (callbacks && c <= to && (from < c || (c == 0 && from == 0)) && (to > from || force)) {
          Fire(it.callback, "sequence");
          if (dead) return;
        }
        continue;
      }
      Core& ch = *it.tween;
      if (ch.dead || (!ch.started && to < it.start)) continue;
      double local = std::clamp(to - it.start, 0.0, ch.FullDuration());
      // A child that has reached its end is left alone from then on, so it does not keep writing
      // its final value.
      if (ch.started && local == ch.time && !force) continue;
      ch.Goto(local, callbacks);
      if (dead) return;
    }
  } else {
    // Going back, the latest items are undone first, so where two tweens drive one value the
    // earlier has the last word. Callbacks do not fire in this direction.
    for (size_t i = items.size(); i-- > 0;) {
      Item& it = items[i];
      if (!it.tween) continue;
      Core& ch = *it.tween;
      if (ch.dead || !ch.started) continue;
      double local = std::clamp(to - it.start, 0.0, ch.FullDuration());
      if (local == ch.time) continue;
      ch.Goto(local, callbacks);
      if (dead) return;
    }
  }
}

}  // namespace detail

using detail::Access;
using detail::Core;
using detail::SequenceCore;

// Registered as a top-level tween like any other; adding it to another sequence later sets its
// parent, and the update then leaves it to that one.
SequenceHandle Sequence() {
  auto s = std::make_shared<SequenceCore>();
  detail::Register(s);
  return Access::MakeSequence(s);
}

// Gives the core only while it can still be built; the callers do nothing on null.
std::shared_ptr<SequenceCore> SequenceHandle::Seq() const {
  auto c = core_.lock();
  if (!c || c->dead) return nullptr;
  if (c->started) {
    Log::Warning("A sequence cannot change after it has started");
    return nullptr;
  }
  return std::static_pointer_cast<SequenceCore>(c);
}

namespace {
// The tween joins s; false (with a warning) when it cannot.
bool Adopt(SequenceCore& s, const std::shared_ptr<Core>& c) {
  if (!c || c->dead) {
    Log::Warning("Sequence: the tween to add is empty or dead");
    return false;
  }
  if (c->parent) {
    Log::Warning("Sequence: the tween already belongs to a sequence");
    return false;
  }
  if (c->started) {
    Log::Warning("Sequence: the tween has already started");
    return false;
  }
  // Walks up through the parents, so a sequence cannot be put inside one of its own descendants
  // either.
  for (const Core* p = &s; p; p = p->parent)
    if (p == c.get()) {
      Log::Warning("Sequence: a sequence cannot contain itself");
      return false;
    }
  // An endless child would leave no finite length to place the next item at.
  if (c->loops < 0) {
    Log::Warning("Sequence: a tween with infinite loops plays once in a sequence");
    c->loops = 1;
  }
  c->parent = &s;
  // It may already have spent part of its delay while it was still updated on its own.
  c->time = 0;
  return true;
}
}  // namespace

// Added to a sequence of length 2, a tween of 1 second starts at 2 and makes the length 3. The
// duration is read after Adopt, which may have changed the loops.
SequenceHandle& SequenceHandle::Append(Tween t) {
  auto s = Seq();
  auto c = Access::Lock(t);
  if (!s || !Adopt(*s, c)) return *this;
  double at = s->length;
  s->Add(at, c, nullptr);
  s->lastStart = at;
  s->length = at + c->FullDuration();
  return *this;
}

// Starts together with the tween last appended or inserted; the length grows only if this one ends
// later.
SequenceHandle& SequenceHandle::Join(Tween t) {
  auto s = Seq();
  auto c = Access::Lock(t);
  if (!s || !Adopt(*s, c)) return *this;
  double at = s->lastStart;
  s->Add(at, c, nullptr);
  s->length = std::max(s->length, at + c->FullDuration());
  return *this;
}

// Negative or non-finite times become 0. A following Join starts at this time too.
SequenceHandle& SequenceHandle::Insert(float atSeconds, Tween t) {
  auto s = Seq();
  auto c = Access::Lock(t);
  if (!s || !Adopt(*s, c)) return *this;
  double at = std::isfinite(atSeconds) ? std::max(0.f, atSeconds) : 0.0;
  s->Add(at, c, nullptr);
  s->lastStart = at;
  s->length = std::max(s->length, at + c->FullDuration());
  return *this;
}

// lastStart stays, so a Join after an interval still goes with the tween before it.
SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
  if (auto s = Seq()) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
      Log::Warning("Sequence: an interval must be a number of seconds >= 0");
      return *this;
    }
    s->length += seconds;
  }
  return *this;
}

// Takes no time: neither the length nor the start used by Join changes.
SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
  if (!fn) return *this;
  if (auto s = Seq()) s->Add(s->length, nullptr, detail::MakeCallback(std::move(fn)));
  return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (!fn) return *this;
  if (auto s = Seq()) {
    double at = std::isfinite(atSeconds) ? std::max(0.f, atSeconds) : 0.0;
    s->Add(at, nullptr, detail::MakeCallback(std::move(fn)));
    // Playback ends at the length, so a callback placed past it has to extend it.
    s->length = std::max(s->length, at);
  }
  return *this;
}

}  // namespace eng::tween
