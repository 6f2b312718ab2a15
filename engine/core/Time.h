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

// A world's clock: its frame times (advanced by World::Step) and its wall clock.
struct FrameTime {
  float deltaTime = 0;          // scaled seconds of this frame
  float unscaledDeltaTime = 0;  // real seconds of this frame (fixed step when headless)
  double time = 0;              // scaled seconds since the world began
  double unscaledTime = 0;      // unscaled seconds since the world began
  float timeScale = 1;
  float fixedDeltaTime = 1.f / 60.f;  // physics step
  int64_t frameCount = 0;
  std::shared_ptr<IClock> wallClock = std::make_shared<SystemClock>();
};

// The running world's clock (World::Current()). Scaled time stops when timeScale is 0; unscaled
// time never does. With no world every time reads as at the start (zero, scale 1), setters do
// nothing and the wall clock is the system's.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static int64_t frameCount();

  static const IClock& Clock();
  // Replace the running world's wall clock; nullptr restores the system clock.
  static void SetClock(std::shared_ptr<IClock> clock);
  static std::chrono::system_clock::time_point UtcNow() { return Clock().UtcNow(); }
};

// A wall clock that runs with the running world's unscaled time from `start`: replays of an
// input file then see the same wall-clock moments at the same game moments, however fast the
// frames are drawn.
class GameTimeClock : public IClock {
 public:
  explicit GameTimeClock(std::chrono::system_clock::time_point start) : start_(start) {}
  std::chrono::system_clock::time_point UtcNow() const override {
    return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(Time::unscaledTime()));
  }

 private:
  std::chrono::system_clock::time_point start_;
};

}  // namespace eng
