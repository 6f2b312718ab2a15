#pragma once
// Heap allocations of a benchmark's timed frames, reported as counters per frame:
// allocs_per_frame (every heap block, C libraries included where they are counted),
// news_per_frame (of which through operator new) and alloc_bytes_per_frame.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "tests/support/AllocCounter.h"

inline void ReportAllocations(benchmark::State& state, const alloc_count::Counts& taken, int64_t frames) {
  const double n = double(std::max<int64_t>(frames, 1));
  state.counters["allocs_per_frame"] = double(taken.allocations) / n;
  state.counters["news_per_frame"] = double(taken.news) / n;
  state.counters["alloc_bytes_per_frame"] = double(taken.bytes) / n;
}
