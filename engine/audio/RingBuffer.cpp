/*
 * Stores interleaved stereo frames in a fixed circular array that one mutex guards in each method
 * that touches it after construction. Positions and counts are in frames, so indexes into data_
 * are doubled. Only the oldest frame and the fill level are kept; the write position is derived
 * from them. Capacity is held at 1 or more, so the modulo never divides by zero.
 */
#include "engine/audio/RingBuffer.h"

#include <algorithm>

namespace eng::audio {

RingBuffer::RingBuffer(std::size_t capacityFrames)
    : data_(std::max<std::size_t>(capacityFrames, 1) * 2, 0.f), capacity_(std::max<std::size_t>(capacityFrames, 1)) {}

void RingBuffer::Write(const float* frames, std::size_t count) {
  std::lock_guard lock(mutex_);
  if (count > capacity_) {  // only the newest frames can survive
    dropped_ += count - capacity_;
    frames += (count - capacity_) * 2;
    count = capacity_;
  }
  // Room is made by moving the head past the oldest frames. With capacity 4, head 0 and size 3,
  // writing 2 drops 1: head 1, size 2, tail 3. The copy then fills slot 3, wraps to slot 0, and
  // size ends at 4.
  const std::size_t overflow = size_ + count > capacity_ ? size_ + count - capacity_ : 0;
  if (overflow) {
    head_ = (head_ + overflow) % capacity_;
    size_ -= overflow;
    dropped_ += overflow;
  }
  std::size_t tail = (head_ + size_) % capacity_;
  std::size_t left = count;
  while (left) {
    const std::size_t n = std::min(left, capacity_ - tail);
    std::copy(frames, frames + n * 2, data_.begin() + static_cast<std::ptrdiff_t>(tail * 2));
    frames += n * 2;
    left -= n;
    tail = (tail + n) % capacity_;
  }
  size_ += count;
}

std::size_t RingBuffer::Read(float* out, std::size_t count) {
  std::lock_guard lock(mutex_);
  const std::size_t got = std::min(count, size_);
  std::size_t left = got;
  float* o = out;
  // Runs at most twice: up to the end of the array, then from its start.
  while (left) {
    const std::size_t n = std::min(left, capacity_ - head_);
    const auto from = data_.begin() + static_cast<std::ptrdiff_t>(head_ * 2);
    std::copy(from, from + static_cast<std::ptrdiff_t>(n * 2), o);
    o += n * 2;
    left -= n;
    head_ = (head_ + n) % capacity_;
  }
  size_ -= got;
  std::fill(out + got * 2, out + count * 2, 0.f);
  starved_ += count - got;
  return got;
}

std::size_t RingBuffer::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

std::size_t RingBuffer::Capacity() const {
  std::lock_guard lock(mutex_);
  return capacity_;
}

void RingBuffer::SetCapacity(std::size_t capacityFrames) {
  capacityFrames = std::max<std::size_t>(capacityFrames, 1);
  std::lock_guard lock(mutex_);
  const std::size_t keep = std::min(size_, capacityFrames);
  std::vector<float> next(capacityFrames * 2, 0.f);
  // Skips the oldest frames: shrinking from 5 held to 3 skips 2. The loop still wraps by the old
  // capacity_, so that changes only afterwards.
  const std::size_t skip = size_ - keep;
  for (std::size_t i = 0; i < keep; ++i) {
    const std::size_t src = (head_ + skip + i) % capacity_;
    next[i * 2] = data_[src * 2];
    next[i * 2 + 1] = data_[src * 2 + 1];
  }
  dropped_ += skip;
  data_ = std::move(next);
  capacity_ = capacityFrames;
  head_ = 0;
  size_ = keep;
}

// The dropped and starved totals carry on across a clear.
void RingBuffer::Clear() {
  std::lock_guard lock(mutex_);
  head_ = 0;
  size_ = 0;
}

uint64_t RingBuffer::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

uint64_t RingBuffer::Starved() const {
  std::lock_guard lock(mutex_);
  return starved_;
}

}  // namespace eng::audio
