#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

// Multicast callback. Subscribe returns a Subscription; the listener is removed when the
// Subscription is destroyed (or Reset), so a subscriber that owns its Subscription can never be
// called after it is gone. Listeners added or removed while the event is raised take effect at the
// next raise.
template <class... Args>
class Event {
  struct Slot {
    std::function<void(Args...)> fn;
    bool alive = true;
  };
  using SlotList = std::vector<std::shared_ptr<Slot>>;

 public:
  class Subscription {
   public:
    Subscription() = default;
    Subscription(std::weak_ptr<Slot> s) : slot_(std::move(s)) {}
    Subscription(Subscription&& o) noexcept : slot_(std::move(o.slot_)) { o.slot_.reset(); }
    Subscription& operator=(Subscription&& o) noexcept {
      if (this != &o) {
        Reset();
        slot_ = std::move(o.slot_);
        o.slot_.reset();
      }
      return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }
    void Reset() {
      if (auto s = slot_.lock()) s->alive = false;
      slot_.reset();
    }
    bool Active() const {
      auto s = slot_.lock();
      return s && s->alive;
    }

   private:
    std::weak_ptr<Slot> slot_;
  };

  [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> fn) {
    auto s = std::make_shared<Slot>();
    s->fn = std::move(fn);
    Prune();
    slots_.push_back(s);
    return Subscription(s);
  }
  // A listener that lives as long as the event (for content-wired and static-lifetime hooks).
  void SubscribeForever(std::function<void(Args...)> fn) {
    auto s = std::make_shared<Slot>();
    s->fn = std::move(fn);
    forever_.push_back(s);
    slots_.push_back(s);
  }

  void Invoke(Args... args) {
    // The listeners are taken before any runs (a listener may subscribe, unsubscribe or end the
    // event's owner); the usual few are held in place, so raising an event allocates nothing.
    constexpr size_t kFew = 8;
    const size_t n = slots_.size();
    if (n <= kFew) {
      std::shared_ptr<Slot> few[kFew];
      std::copy(slots_.begin(), slots_.end(), few);
      for (size_t i = 0; i < n; ++i)
        if (few[i]->alive && few[i]->fn) few[i]->fn(args...);
      return;
    }
    SlotList copy = slots_;
    for (auto& s : copy)
      if (s->alive && s->fn) s->fn(args...);
  }
  void operator()(Args... args) { Invoke(args...); }

  bool HasListeners() const {
    for (auto& s : slots_)
      if (s->alive) return true;
    return false;
  }
  void Clear() {
    for (auto& s : slots_) s->alive = false;
    slots_.clear();
    forever_.clear();
  }

 private:
  void Prune() {
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](auto& s) { return !s->alive; }), slots_.end());
  }
  SlotList slots_;
  SlotList forever_;
};

}  // namespace eng
