#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/audio/RingBuffer.h"

using eng::audio::RingBuffer;

namespace {
// Frames whose left and right carry the frame's number, so order and pairing can be checked.
std::vector<float> Frames(int first, int count) {
  std::vector<float> v;
  for (int i = 0; i < count; ++i) {
    v.push_back(static_cast<float>(first + i));
    v.push_back(-static_cast<float>(first + i));
  }
  return v;
}
std::vector<float> Read(RingBuffer& r, std::size_t n, std::size_t* got = nullptr) {
  std::vector<float> out(n * 2, 99.f);
  const std::size_t g = r.Read(out.data(), n);
  if (got) *got = g;
  return out;
}
}  // namespace

TEST(RingBufferTest, WrapsAroundInOrder) {
  RingBuffer r(8);
  int next = 0, expect = 0;
  // Write 3, read 2, many times: head and tail cross the end of the storage again and again.
  for (int round = 0; round < 20; ++round) {
    auto f = Frames(next, 3);
    r.Write(f.data(), 3);
    next += 3;
    auto out = Read(r, 2);
    for (int i = 0; i < 2; ++i, ++expect) {
      ASSERT_EQ(out[2 * i], static_cast<float>(expect));
      ASSERT_EQ(out[2 * i + 1], -static_cast<float>(expect));
    }
    if (r.Size() >= 5) {  // drain so the next write still fits
      const std::size_t n = r.Size();
      auto rest = Read(r, n);
      for (std::size_t i = 0; i < n; ++i, ++expect) ASSERT_EQ(rest[2 * i], static_cast<float>(expect));
    }
  }
  EXPECT_EQ(r.Dropped(), 0u);
  EXPECT_EQ(r.Starved(), 0u);
}

TEST(RingBufferTest, OverrunDropsTheOldestUnderrunGivesSilence) {
  RingBuffer r(4);
  auto f = Frames(0, 6);
  r.Write(f.data(), 3);
  r.Write(f.data() + 6, 3);  // frames 3..5: frames 0 and 1 are dropped
  EXPECT_EQ(r.Size(), 4u);
  EXPECT_EQ(r.Dropped(), 2u);
  std::size_t got = 0;
  auto out = Read(r, 6, &got);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(out[0], 2.f);
  EXPECT_EQ(out[6], 5.f);
  for (int i = 8; i < 12; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], 0.f);
  EXPECT_EQ(r.Starved(), 2u);

  // A write bigger than the whole buffer keeps its newest frames.
  auto big = Frames(100, 10);
  r.Write(big.data(), 10);
  out = Read(r, 4);
  EXPECT_EQ(out[0], 106.f);
  EXPECT_EQ(out[6], 109.f);
}

TEST(RingBufferTest, ResizingKeepsTheNewestFrames) {
  RingBuffer r(6);
  auto f = Frames(0, 9);
  r.Write(f.data(), 5);
  Read(r, 3);  // head is now in the middle
  r.Write(f.data() + 10, 4);  // frames 5..8 wrap around
  ASSERT_EQ(r.Size(), 6u);
  r.SetCapacity(3);
  EXPECT_EQ(r.Capacity(), 3u);
  auto out = Read(r, 3);
  EXPECT_EQ(out[0], 6.f);
  EXPECT_EQ(out[4], 8.f);
  r.SetCapacity(10);  // growing keeps what is there (nothing now)
  EXPECT_EQ(r.Size(), 0u);
  r.Write(f.data(), 2);
  r.Clear();
  EXPECT_EQ(r.Size(), 0u);
  RingBuffer zero(0);  // at least one frame
  EXPECT_EQ(zero.Capacity(), 1u);
}

TEST(RingBufferTest, ReaderThreadSeesFramesInOrder) {
  RingBuffer r(256);
  std::atomic<bool> done{false};
  std::atomic<bool> ok{true};
  std::thread reader([&] {
    float last = -1;
    std::vector<float> buf(64 * 2);
    while (!done.load() || r.Size() > 0) {
      const std::size_t got = r.Read(buf.data(), 64);
      for (std::size_t i = 0; i < got; ++i) {
        // Drops may skip frames, but never reorder or tear a frame.
        if (!(buf[2 * i] > last) || buf[2 * i + 1] != -buf[2 * i]) ok = false;
        last = buf[2 * i];
      }
    }
  });
  int next = 0;
  for (int i = 0; i < 2000; ++i) {
    auto f = Frames(next, 37);
    r.Write(f.data(), 37);
    next += 37;
  }
  done = true;
  reader.join();
  EXPECT_TRUE(ok.load());
}
