#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine Blink(Light* l) {
//     for (;;) { l->Toggle(); co_await WaitSeconds(0.5f); }
//   }
//   StartRoutine(this, Blink(light));
//
// A routine runs at once until its first wait. It belongs to its component: it stops when the
// component is destroyed or its object goes inactive (disabling only the component does not
// stop it). Waits: WaitSeconds (scaled game time), WaitRealSeconds, NextFrame, AfterUpdates
// (after every Update and LateUpdate of this frame), WaitUntil(predicate), WaitWhile, and
// co_await of another Routine (runs it to its end).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"

namespace eng {

class Component;
class World;

namespace routine_detail {
enum class WaitKind { None, Seconds, RealSeconds, NextFrame, AfterUpdates, Until };
struct Entry;
}  // namespace routine_detail

class Routine {
 public:
  struct promise_type {
    routine_detail::Entry* entry = nullptr;
    std::coroutine_handle<> continuation;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Routine frames come from the block pool: starting one in a steady frame allocates nothing.
    static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept { pool::Free(frame, bytes); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

  // co_await another routine: it runs now, and the caller resumes when it ends.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> caller) noexcept;
  void await_resume() noexcept {}

 private:
  Handle h_;
};

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Awaitables.
struct WaitBase {
  routine_detail::WaitKind kind;
  double amount = 0;
  std::function<bool()> pred;
  bool whileTrue = false;  // wait while pred holds (instead of until it does)
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() noexcept {}
};
inline WaitBase WaitSeconds(float s) { return {routine_detail::WaitKind::Seconds, s, {}}; }
inline WaitBase WaitRealSeconds(float s) { return {routine_detail::WaitKind::RealSeconds, s, {}}; }
inline WaitBase NextFrame() { return {routine_detail::WaitKind::NextFrame, 0, {}}; }
inline WaitBase AfterUpdates() { return {routine_detail::WaitKind::AfterUpdates, 0, {}}; }
inline WaitBase WaitUntil(std::function<bool()> p) { return {routine_detail::WaitKind::Until, 0, std::move(p)}; }
inline WaitBase WaitWhile(std::function<bool()> p) { return {routine_detail::WaitKind::Until, 0, std::move(p), true}; }

// The routines of the running world (a session service: they end with it). The scheduler hooks
// itself into its world's frame the first time a routine starts there.
class Routines {
 public:
  // Makes the world's scheduler now (the app session does, so its place in the frame is fixed).
  static void Install(World& world);
  static RoutineHandle Start(Component* owner, Routine r);
  static void Stop(RoutineHandle h);
  static void StopAll(Component* owner);
  static bool IsRunning(RoutineHandle h);
  static size_t Count();
};

inline RoutineHandle StartRoutine(Component* owner, Routine r) { return Routines::Start(owner, std::move(r)); }
inline void StopRoutine(RoutineHandle h) { Routines::Stop(h); }

}  // namespace eng
