#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

namespace eng {

// Real (wall-clock) time, behind an interface so tests can move it forward.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::chrono::system_clock::time_point UtcNow() const = 0;
};

class SystemClock : public IClock {
 public:
  std::chrono::system_clock::time_point UtcNow() const override { return std::chrono::system_clock::now(); }
};

class ManualClock : public IClock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{})
      : now_(start) {}
  std::chrono::system_clock::time_point UtcNow() const override { return now_; }
  void Advance(std::chrono::duration<double> d) {
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  }
  void Set(std::chrono::system_clock::time_point t) { now_ = t; }

 private:
  std::chrono::system_clock::time_point now_;
};

// Frame time. Scaled time stops when timeScale is 0; unscaled time never does.
struct Time {
  static float deltaTime;          // scaled seconds of this frame
  static float unscaledDeltaTime;  // real seconds of this frame (fixed step when headless)
  static double time;              // scaled seconds since start
  static double unscaledTime;      // unscaled seconds since start
  static float timeScale;
  static float fixedDeltaTime;  // physics step
  static int64_t frameCount;
  static double realtimeSinceStartup;

  static void Reset();
  static const IClock& Clock();
  // Replace the wall clock (tests); nullptr restores the system clock.
  static void SetClock(std::shared_ptr<IClock> clock);
  static std::chrono::system_clock::time_point UtcNow() { return Clock().UtcNow(); }
};

}  // namespace eng
