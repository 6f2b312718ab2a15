#include "engine/core/Time.h"

namespace eng {

float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
double Time::time = 0;
double Time::unscaledTime = 0;
float Time::timeScale = 1;
float Time::fixedDeltaTime = 1.f / 60.f;
int64_t Time::frameCount = 0;
double Time::realtimeSinceStartup = 0;

namespace {
std::shared_ptr<IClock>& ClockPtr() {
  static std::shared_ptr<IClock> c = std::make_shared<SystemClock>();
  return c;
}
}  // namespace

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0;
  time = unscaledTime = 0;
  timeScale = 1;
  frameCount = 0;
  realtimeSinceStartup = 0;
}
const IClock& Time::Clock() { return *ClockPtr(); }
void Time::SetClock(std::shared_ptr<IClock> clock) {
  ClockPtr() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace eng
