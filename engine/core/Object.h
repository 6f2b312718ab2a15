#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

// Every world object and component carries a shared liveness handle. A Ref<T> keeps the handle
// and reads as empty once its target is destroyed, so holding a reference to something that may
// go away (a person, a box, a door) is always safe.
struct LiveHandle {
  bool alive = true;
};

class Transform;
class Object;
// A transform lives and dies with its object.
const std::shared_ptr<LiveHandle>& HandleOf(const Transform* t);

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LiveHandle>& Handle() const { return handle_; }
  // A number unique within the process, never reused.
  uint64_t InstanceId() const { return instanceId_; }
  // True from Destroy() until the object is really gone at the end of the frame.
  bool IsDestroying() const { return destroying_; }

 protected:
  friend class World;
  void MarkDead() { handle_->alive = false; }
  bool destroying_ = false;

 private:
  std::shared_ptr<LiveHandle> handle_;
  uint64_t instanceId_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From anything that is an Object.
  template <class U>
    requires std::is_convertible_v<U*, T*> && (std::is_base_of_v<Object, U> || std::is_same_v<U, Transform>)
  Ref(U* p) {
    if (p) {
      ptr_ = p;
      if constexpr (std::is_same_v<U, Transform>) handle_ = HandleOf(p);
      else handle_ = p->Handle();
    }
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : ptr_(o.GetRaw()), handle_(o.GetHandle()) {}
  // For interfaces that are not Objects themselves: the pointer plus its owner's handle.
  Ref(T* p, std::shared_ptr<LiveHandle> h) : ptr_(p), handle_(p ? std::move(h) : nullptr) {}

  T* Get() const { return (handle_ && handle_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  void Reset() {
    ptr_ = nullptr;
    handle_.reset();
  }

  T* GetRaw() const { return ptr_; }
  const std::shared_ptr<LiveHandle>& GetHandle() const { return handle_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LiveHandle> handle_;
};

}  // namespace eng
