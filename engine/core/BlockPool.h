#pragma once
// Recycled small heap blocks, by size class: what one frame frees the next one reuses, so code
// that starts and ends short-lived things all the time (routine frames and their bookkeeping,
// pending animator changes) stops asking the heap once it has warmed up. Each thread has its
// own pool; a freed block goes back to its size class, never to the system (the pools hold at
// most what was live at once). Blocks above kMaxPooled bytes, and every block in sanitizer
// builds (so a use after free is still caught), go straight to operator new.
#include <cstddef>
#include <memory>
#include <new>

namespace eng::pool {

inline constexpr std::size_t kMaxPooled = 4096;

void* Allocate(std::size_t bytes);
// False in sanitizer builds, where every block comes from operator new.
bool Pooling();
// bytes: what was asked of Allocate for this block.
void Free(void* block, std::size_t bytes) noexcept;

// For std::allocate_shared and containers.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const {
    return true;
  }
};

template <class T, class... Args>
std::shared_ptr<T> MakeShared(Args&&... args) {
  return std::allocate_shared<T>(Allocator<T>(), std::forward<Args>(args)...);
}

}  // namespace eng::pool
