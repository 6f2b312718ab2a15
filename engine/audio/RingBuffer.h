#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace eng::audio {

// Stereo float frames handed from the game thread (Mixer::Update) to the audio callback.
// Guarded by a mutex held only for a copy. Writing more than fits drops the oldest frames, so the
// lead (latency) never grows past the capacity; reading more than is there fills silence.
class RingBuffer {
 public:
  explicit RingBuffer(std::size_t capacityFrames);
  // Interleaved L/R.
  void Write(const float* frames, std::size_t count);
  // Fills `count` interleaved frames; returns how many came from the buffer (the rest is silence).
  std::size_t Read(float* out, std::size_t count);
  std::size_t Size() const;
  std::size_t Capacity() const;
  // Keeps the newest frames that still fit.
  void SetCapacity(std::size_t capacityFrames);
  void Clear();
  // Frames dropped on overrun, frames of silence given on underrun.
  uint64_t Dropped() const;
  uint64_t Starved() const;

 private:
  mutable std::mutex mutex_;
  std::vector<float> data_;  // capacity_ frames * 2
  std::size_t capacity_ = 0;
  std::size_t head_ = 0;  // oldest frame
  std::size_t size_ = 0;
  uint64_t dropped_ = 0;
  uint64_t starved_ = 0;
};

}  // namespace eng::audio
