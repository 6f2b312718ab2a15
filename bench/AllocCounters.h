#pragma once
// Heap allocations of a benchmark's timed frames, counted frame by frame and reported as
// counters: allocs_per_frame (every heap block, C libraries included where they are counted),
// news_per_frame (of which through operator new) and alloc_bytes_per_frame, all means over the
// frames; allocating_frames, the share of frames that allocated at all, and
// max_allocs_in_a_frame. A steady frame allocates nothing: a small mean with a small share of
// allocating frames is events (someone spawned), a share near 1 is a frame that allocates.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "tests/support/AllocCounter.h"

class FrameAllocations {
 public:
  void Begin() { start_ = alloc_count::ThisThread(); }
  void End() {
    const alloc_count::Counts d = alloc_count::ThisThread() - start_;
    total_.allocations += d.allocations;
    total_.news += d.news;
    total_.bytes += d.bytes;
    ++frames_;
    if (d.allocations > 0) ++allocating_;
    max_ = std::max(max_, d.allocations);
  }
  void Report(benchmark::State& state) const {
    const double n = double(std::max<int64_t>(frames_, 1));
    state.counters["allocs_per_frame"] = double(total_.allocations) / n;
    state.counters["news_per_frame"] = double(total_.news) / n;
    state.counters["alloc_bytes_per_frame"] = double(total_.bytes) / n;
    state.counters["allocating_frames"] = double(allocating_) / n;
    state.counters["max_allocs_in_a_frame"] = double(max_);
  }

 private:
  alloc_count::Counts start_, total_;
  int64_t frames_ = 0, allocating_ = 0;
  uint64_t max_ = 0;
};
