/*
 * Runs coroutines by keeping one heap entry for each started routine and resuming its innermost
 * frame when the stored wait is over. Start takes the frame from the Routine, links its promise to
 * the entry and runs it to the first wait. Each co_await then records in that entry what to wait
 * for, and Tick tests it once per phase. Stopping only sets a flag while the routine is on the
 * call stack; otherwise its frames are destroyed at once. Empty entries leave the list in Sweep,
 * at the end of a Tick.
 */
#include "engine/routine/Routine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng {
namespace routine_detail {
// The promises of a routine and of those it awaits hold a raw pointer to this, so it lives behind
// a unique_ptr and keeps its address when the list grows. The top frame is owned here.
struct Entry {
  static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
  static void operator delete(void* e, std::size_t bytes) noexcept { pool::Free(e, bytes); }
  uint64_t id = 0;
  bool hasOwner = false;
  Ref<Component> owner;
  std::coroutine_handle<Routine::promise_type> top;
  std::coroutine_handle<> current;  // innermost suspended frame
  WaitKind wait = WaitKind::None;
  double until = 0;
  int64_t frame = 0;  // frame the wait began in
  std::function<bool()> pred;
  bool whileTrue = false;
  bool done = false;
  bool stopped = false;
  // True while the coroutine is executing; its frame must not be destroyed during that time.
  bool running = false;
};
}  // namespace routine_detail

using routine_detail::Entry;
using routine_detail::WaitKind;

namespace {
void Tick(std::vector<std::unique_ptr<Entry>>& entries, const FrameTime& t, bool afterUpdates);
void Destroy(Entry& e);

// A world's routines (a session service): ticked in its Update and PostLate phases, destroyed
// with it.
struct Scheduler {
  explicit Scheduler(World& w) : world(w) {
    update = w.AddSystem(Phase::Update, [this] { Tick(entries, world.Clock(), false); }, -100);
    postLate = w.AddSystem(Phase::PostLate, [this] { Tick(entries, world.Clock(), true); }, -100);
  }
  // The systems go first because their lambdas capture this and use the entries.
  ~Scheduler() {
    world.RemoveSystem(update);
    world.RemoveSystem(postLate);
    for (auto& e : entries)
      if (!e->running) Destroy(*e);
    entries.clear();
  }
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  World& world;
  int update = 0, postLate = 0;
  std::vector<std::unique_ptr<Entry>> entries;
  // Starts at 1 because id 0 is the empty RoutineHandle.
  uint64_t nextId = 1;
};
Scheduler& S() { return Service<Scheduler>(); }

// The wait is cleared before resuming, since the coroutine sets the next one during resume(). The
// handle is copied because e.current can change meanwhile, when a routine awaits another or
// returns to its caller.
void Resume(Entry& e) {
  e.running = true;
  e.wait = WaitKind::None;
  auto h = e.current;
  h.resume();
  e.running = false;
}

bool OwnerGone(const Entry& e) {
  if (!e.hasOwner) return false;
  Component* c = e.owner.Get();
  return !c || c->IsDestroying() || !c->gameObject()->activeInHierarchy();
}

// Destroying the top frame runs the destructors of its locals, so a Routine it is awaiting and
// holds there destroys its own frame in turn.
void Destroy(Entry& e) {
  if (e.top) e.top.destroy();
  e.top = {};
  e.done = true;
}

// An entry that is still running is kept even when stopped; a later sweep frees it.
void Sweep(std::vector<std::unique_ptr<Entry>>& v) {
  for (auto& e : v)
    if ((e->stopped || e->done) && !e->running && e->top) Destroy(*e);
  v.erase(std::remove_if(v.begin(), v.end(), [](auto& e) { return !e->top && !e->running; }), v.end());
}

void Tick(std::vector<std::unique_ptr<Entry>>& entries, const FrameTime& t, bool afterUpdates) {
  // Index loop over a size snapshot: routines started during the tick wait for the next one.
  size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    // The entry's address is taken, not a reference to the list slot, because a routine started
    // during Resume can reallocate the vector.
    Entry* e = entries[i].get();
    if (e->done || e->stopped || e->running) continue;
    if (OwnerGone(*e)) {
      e->stopped = true;
      continue;
    }
    bool ready = false;
    switch (e->wait) {
      case WaitKind::Seconds: ready = !afterUpdates && t.time >= e->until; break;
      case WaitKind::RealSeconds: ready = !afterUpdates && t.unscaledTime >= e->until; break;
      // A wait begun in frame 10 is over in frame 11, even if frame 10 has its Update tick still
      // to come.
      case WaitKind::NextFrame: ready = !afterUpdates && t.frameCount > e->frame; break;
      case WaitKind::AfterUpdates: ready = afterUpdates; break;
      case WaitKind::Until:
        if (!afterUpdates && t.frameCount > e->frame) {
          try {
            // WaitUntil has whileTrue false and is ready when pred gives true; WaitWhile has it
            // true and is ready when pred gives false. An empty predicate is ready at once.
            ready = e->pred ? e->pred() != e->whileTrue : true;
          } catch (const std::exception& ex) {
            Log::Error(std::string("A routine's wait condition failed: ") + ex.what());
            e->stopped = true;
          }
        }
        break;
      case WaitKind::None: break;
    }
    // The predicate itself may have stopped this routine, which leaves no frame to resume.
    if (ready && !e->stopped) Resume(*e);
  }
  Sweep(entries);
}
}  // namespace

// An awaited routine hands control straight to its caller, which becomes the frame to resume from
// then on. A top routine only marks its entry done, as its frame is still in use here; Sweep
// destroys it later.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.entry) p.entry->current = p.continuation;
    return p.continuation;
  }
  if (p.entry) p.entry->done = true;
  return std::noop_coroutine();
}

// The exception is logged and goes no further, neither to an awaiting routine nor to the code that
// resumed this one. The whole entry is stopped, not just the inner routine.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine failed: ") + e.what());
  } catch (...) {
    Log::Error("A routine failed");
  }
  if (entry) entry->stopped = true;
}

// The inner routine shares the caller's entry, so its waits are recorded there and Tick resumes it
// directly. Returning its handle starts it now.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> caller) noexcept {
  auto& inner = h_.promise();
  inner.continuation = caller;
  inner.entry = caller.promise().entry;
  if (inner.entry) inner.entry->current = h_;
  return h_;
}

// Stores the wait in the entry. WaitSeconds(0.5) at time 3.0 gives until = 3.5, and the first
// Update tick at or past that resumes h.
void WaitBase::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  Entry* e = h.promise().entry;
  if (!e) return;
  e->current = h;
  e->wait = kind;
  e->frame = Time::frameCount();
  e->pred = std::move(pred);
  e->whileTrue = whileTrue;
  if (kind == WaitKind::Seconds) e->until = Time::time() + amount;
  if (kind == WaitKind::RealSeconds) e->until = Time::unscaledTime() + amount;
}

void Routines::Install(World& world) { world.Service<Scheduler>(); }

// Without an owner the routine goes to the current world's scheduler. Once released, the frame
// must be destroyed here on failure; an empty routine or an inactive owner gives an empty handle.
RoutineHandle Routines::Start(Component* owner, Routine r) {
  auto h = r.Release();
  if (!h) return {};
  auto& s = owner ? owner->world().Service<Scheduler>() : S();
  auto e = std::make_unique<Entry>();
  e->id = s.nextId++;
  if (owner) {
    e->hasOwner = true;
    e->owner = Ref<Component>(owner);
    if (!owner->gameObject()->activeInHierarchy()) {
      Log::Error("Coroutine couldn't be started because the game object '" + owner->gameObject()->name() +
                 "' is inactive!");
      h.destroy();
      return {};
    }
  }
  e->top = h;
  e->current = h;
  h.promise().entry = e.get();
  Entry* raw = e.get();
  // Listed before it first runs, so that the routine can be found and stopped from its own body.
  s.entries.push_back(std::move(e));
  Resume(*raw);
  return RoutineHandle{raw->id};
}

// A routine that stops itself runs on to its next suspension and is destroyed by a later Sweep.
void Routines::Stop(RoutineHandle h) {
  if (!h) return;
  Scheduler* s = World::Current() ? World::Current()->FindService<Scheduler>() : nullptr;
  if (!s) return;
  for (auto& e : s->entries)
    if (e->id == h.id) {
      e->stopped = true;
      if (!e->running) Destroy(*e);
    }
}

void Routines::StopAll(Component* owner) {
  Scheduler* s = owner ? owner->world().FindService<Scheduler>() : nullptr;
  if (!s) return;
  for (auto& e : s->entries)
    if (e->hasOwner && e->owner.GetRaw() == owner) {
      e->stopped = true;
      if (!e->running) Destroy(*e);
    }
}

// Ids that were swept or never given out count as not running.
bool Routines::IsRunning(RoutineHandle h) {
  for (auto& e : S().entries)
    if (e->id == h.id) return !e->done && !e->stopped;
  return false;
}

size_t Routines::Count() {
  size_t n = 0;
  for (auto& e : S().entries)
    if (!e->done && !e->stopped) ++n;
  return n;
}

}  // namespace eng
