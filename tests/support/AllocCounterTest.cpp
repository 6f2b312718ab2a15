// The allocation counter sees what it claims to see, on the thread that allocated.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/AllocCounter.h"

namespace {

// Keeps the compiler from dropping an allocation whose result is unused.
template <class T>
void Keep(T* p) {
  asm volatile("" : : "g"(p) : "memory");
}

TEST(AllocCounterTest, CountsEachKindOfNew) {
  alloc_count::Scope scope;
  auto* one = new int(1);
  Keep(one);
  delete one;
  auto* many = new int[3];
  Keep(many);
  delete[] many;
  auto* aligned = new (std::align_val_t(64)) int;
  Keep(aligned);
  ::operator delete(aligned, std::align_val_t(64));
  const alloc_count::Counts c = scope.Taken();
  EXPECT_EQ(c.news, 3u);
  EXPECT_EQ(c.allocations, 3u);
  EXPECT_GE(c.bytes, 4u + 12u + 4u);
}

TEST(AllocCounterTest, CountsCAllocationsWhereItCan) {
  if (!alloc_count::CountsMalloc()) GTEST_SKIP() << "a sanitizer owns malloc in this build";
  alloc_count::Scope scope;
  void* a = malloc(100);
  Keep(a);
  void* b = calloc(2, 50);
  Keep(b);
  a = realloc(a, 400);
  Keep(a);
  free(a);
  free(b);
  const alloc_count::Counts c = scope.Taken();
  EXPECT_EQ(c.allocations, 3u);
  EXPECT_EQ(c.news, 0u);
  EXPECT_EQ(c.bytes, 600u);
}

TEST(AllocCounterTest, WorkOnAnotherThreadIsNotCountedHere) {
  std::thread worker;  // made before the scope: starting a thread allocates on this one
  alloc_count::Counts there;
  alloc_count::Scope here;
  const alloc_count::Counts before = here.Taken();
  worker = std::thread([&] {
    alloc_count::Scope scope;
    std::vector<std::string> v(10, std::string(100, 'x'));
    Keep(v.data());
    there = scope.Taken();
  });
  worker.join();
  EXPECT_GE(there.allocations, 11u);
  // Only the thread's own start-up may show here, never the worker's eleven blocks.
  EXPECT_LT(here.Taken().allocations - before.allocations, 11u);
}

}  // namespace
