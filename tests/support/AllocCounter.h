#pragma once
// Counts heap allocations, for benchmarks and tests that hold a code path to "allocates nothing".
// Linking AllocCounter.cpp into a binary (the `alloc_counter` object library) replaces the global
// allocation functions of that binary: every operator new, and in builds without a sanitizer
// every malloc, calloc and realloc of the C libraries too. Counts are per thread, so a helper
// thread of a library never shows in the figures of the thread under test.
#include <cstdint>

namespace alloc_count {

struct Counts {
  uint64_t allocations = 0;  // heap blocks handed out: operator new, and malloc where counted
  uint64_t news = 0;         // of which through operator new
  uint64_t bytes = 0;        // bytes asked for by those allocations

  Counts operator-(const Counts& o) const {
    return {allocations - o.allocations, news - o.news, bytes - o.bytes};
  }
};

// What this thread has allocated since it began.
Counts ThisThread();

// True when C allocations (malloc and its kin) are counted as well as operator new; false in
// sanitizer builds, whose runtime owns malloc.
bool CountsMalloc();

// What this thread allocated since the scope was made.
class Scope {
 public:
  Scope() : start_(ThisThread()) {}
  Counts Taken() const { return ThisThread() - start_; }

 private:
  Counts start_;
};

}  // namespace alloc_count
