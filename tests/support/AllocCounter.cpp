/*
 * Replaces the global allocation functions so that heap requests bump thread-local counters before
 * going on to the real allocator. Ordinary operator new goes through NewBlock to malloc, aligned
 * new through NewAligned to posix_memalign, and ThisThread copies out the running totals. The
 * totals only grow, since frees leave them alone, so a caller measures a stretch of code by
 * subtracting two snapshots.
 */
#include "tests/support/AllocCounter.h"

#include <malloc.h>
#include <stdlib.h>

#include <cstddef>
#include <new>

// glibc's own allocator, under the names it keeps for programs that replace malloc.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

// Plain thread-locals with constant initialisation: usable before any constructor ran.
thread_local uint64_t t_allocations = 0;
thread_local uint64_t t_news = 0;
thread_local uint64_t t_bytes = 0;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCountMalloc = false;
#else
constexpr bool kCountMalloc = true;
#endif

// Where malloc is replaced below, it adds the block and its bytes, so counting them here too would
// double them. For new int(1), this adds one to t_news and malloc adds one allocation and 4 bytes.
void* NewBlock(size_t n) {
  ++t_news;
  if (!kCountMalloc) {
    ++t_allocations;
    t_bytes += n;
  }
  // malloc(0) may return null; operator new must not.
  return malloc(n ? n : 1);
}

void* NewAligned(size_t n, std::align_val_t al) {
  ++t_news;
  ++t_allocations;
  t_bytes += n;
  size_t a = static_cast<size_t>(al);
  // posix_memalign rejects an alignment smaller than a pointer, so with 8-byte pointers a request
  // for 4 becomes 8.
  if (a < sizeof(void*)) a = sizeof(void*);
  void* p = nullptr;
  // posix_memalign is not replaced below, so it is counted here.
  if (posix_memalign(&p, a, n ? n : 1) != 0) return nullptr;
  return p;
}

}  // namespace

namespace alloc_count {
Counts ThisThread() { return {t_allocations, t_news, t_bytes}; }
bool CountsMalloc() { return kCountMalloc; }
}  // namespace alloc_count

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* malloc(size_t n) {
  ++t_allocations;
  t_bytes += n;
  // Calling malloc here would re-enter this function without end.
  return __libc_malloc(n);
}
void* calloc(size_t count, size_t n) {
  ++t_allocations;
  t_bytes += count * n;
  return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) {
  // The whole new size is added, not the growth: malloc(100) followed by realloc to 400 counts two
  // allocations and 500 bytes.
  if (n) {  // a realloc to nothing frees
    ++t_allocations;
    t_bytes += n;
  }
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(size_t n) {
  if (void* p = NewBlock(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = NewBlock(n)) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand a null straight back, where the plain forms turn it into std::bad_alloc.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return NewBlock(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return NewBlock(n); }
void* operator new(size_t n, std::align_val_t al) {
  if (void* p = NewAligned(n, al)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t al) {
  if (void* p = NewAligned(n, al)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, std::align_val_t al, const std::nothrow_t&) noexcept { return NewAligned(n, al); }
void* operator new[](size_t n, std::align_val_t al, const std::nothrow_t&) noexcept { return NewAligned(n, al); }

// Every delete form can end in free, because NewBlock and NewAligned both return memory that free
// accepts; size and alignment are not needed.
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
