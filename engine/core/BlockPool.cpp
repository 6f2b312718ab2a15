#include "engine/core/BlockPool.h"

namespace eng::pool {
namespace {

constexpr std::size_t kStep = 32;  // a multiple of every fundamental alignment
constexpr std::size_t kClasses = kMaxPooled / kStep;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

struct FreeBlock {
  FreeBlock* next;
};
// Constant-initialised and trivially destructible: usable from any constructor or destructor,
// and the blocks stay reachable until the process ends.
thread_local FreeBlock* t_free[kClasses] = {};

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

bool Pooling() { return kPooling; }

void* Allocate(std::size_t bytes) {
  if (!kPooling || bytes > kMaxPooled) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  if (FreeBlock* b = t_free[c]) {
    t_free[c] = b->next;
    return b;
  }
  return ::operator new((c + 1) * kStep);
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (!kPooling || bytes > kMaxPooled) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(bytes);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = t_free[c];
  t_free[c] = b;
}

}  // namespace eng::pool
