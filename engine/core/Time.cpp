/*
 * Forwards time reads and settings to the clock of the current world. The world is looked up again
 * on each call, so results follow a change of world.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace eng {
namespace {
const FrameTime& Read() {
  // Never changed, so it keeps the FrameTime defaults for reads without a world.
  static const FrameTime atStart;
  World* w = World::Current();
  return w ? w->Clock() : atStart;
}
}  // namespace

float Time::deltaTime() { return Read().deltaTime; }
float Time::unscaledDeltaTime() { return Read().unscaledDeltaTime; }
double Time::time() { return Read().time; }
double Time::unscaledTime() { return Read().unscaledTime; }
float Time::timeScale() { return Read().timeScale; }
float Time::fixedDeltaTime() { return Read().fixedDeltaTime; }
int64_t Time::frameCount() { return Read().frameCount; }

void Time::SetTimeScale(float scale) {
  if (World* w = World::Current()) w->Clock().timeScale = scale;
}
void Time::SetFixedDeltaTime(float step) {
  if (World* w = World::Current()) w->Clock().fixedDeltaTime = step;
}

const IClock& Time::Clock() {
  static const SystemClock system;
  World* w = World::Current();
  // The reference points into the world's clock object, so do not keep it across SetClock, which
  // may destroy that object.
  return w ? *w->Clock().wallClock : static_cast<const IClock&>(system);
}
void Time::SetClock(std::shared_ptr<IClock> clock) {
  if (World* w = World::Current()) w->Clock().wallClock = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace eng
