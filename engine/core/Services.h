#pragma once
// What a world owns besides its objects: one instance of each service type (the routine
// scheduler, the tween list, the record store, the preference store, the log's sinks ...).
//
// - A service is made on first use, from `World&` when its type has such a constructor, else by
//   default construction; or put in place whole with World::SetService (the app session installs
//   the saved game, the clock and the seed that way).
// - Services die with their world, after its objects (so an OnDestroy may still use them), newest
//   first. A service that is asked for while the others are going down is made anew and goes too.
// - Code reaches the running world's instance through eng::Service<T>() (World::Current()); code
//   that holds a component reaches its own world's with component->world().Service<T>().
// Nothing here is a process-wide static: a fresh world is a fresh session.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace eng {

namespace service_detail {
size_t NextIndex();
// A dense number per service type, handed out on first use (a code table, not state).
template <class T>
size_t Index() {
  static const size_t index = NextIndex();
  return index;
}
}  // namespace service_detail

class ServiceSet {
 public:
  ServiceSet() = default;
  ~ServiceSet() { Clear(); }
  ServiceSet(const ServiceSet&) = delete;
  ServiceSet& operator=(const ServiceSet&) = delete;

  template <class T>
  T* Find() const {
    size_t i = service_detail::Index<T>();
    return i < slots_.size() ? static_cast<T*>(slots_[i].ptr) : nullptr;
  }
  // Takes ownership; a service of that type already in place is destroyed first.
  template <class T>
  T& Put(std::unique_ptr<T> service) {
    Remove<T>();
    size_t i = service_detail::Index<T>();
    if (slots_.size() <= i) slots_.resize(i + 1);
    T* raw = service.release();
    slots_[i] = Slot{raw, [](void* p) { delete static_cast<T*>(p); }};
    order_.push_back(i);
    return *raw;
  }
  template <class T>
  void Remove() {
    RemoveAt(service_detail::Index<T>());
  }
  // Destroys every service, newest first, until none is left.
  void Clear();

 private:
  struct Slot {
    void* ptr = nullptr;
    void (*destroy)(void*) = nullptr;
  };
  void RemoveAt(size_t index);
  std::vector<Slot> slots_;
  std::vector<size_t> order_;  // creation order
};

}  // namespace eng
