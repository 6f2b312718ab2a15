/*
 * Runs the waits behind delayed calls, repeated calls and weight fades as coroutines. Invoke and
 * InvokeRepeating only check the component and start the routine on it. The coroutines take their
 * arguments by value, because they live on after the caller has returned.
 */
#include "game/core/RoutineExtensions.h"

namespace game {

namespace {
eng::Routine InvokeAfter(std::function<void()> action, float time) {
  co_await eng::WaitSeconds(time);
  if (action) action();
}

eng::Routine InvokeEvery(eng::Ref<eng::Component> component, std::function<void()> action, float time, float count) {
  // Since count is a float, 2.5 gives three calls just as 2 does, and a negative count gives none.
  for (int calls = 0; float(calls) <= count; ++calls) {
    if (!component || !component->enabled()) co_return;
    co_await eng::WaitSeconds(time);
    if (!component || !component->enabled()) co_return;
    if (action) action();
  }
}
}  // namespace

eng::RoutineHandle Invoke(eng::Component* component, std::function<void()> action, float time) {
  if (!component) return {};
  return eng::StartRoutine(component, InvokeAfter(std::move(action), time));
}

eng::RoutineHandle InvokeRepeating(eng::Component* component, std::function<void()> action, float time, float count) {
  if (!component) return {};
  return eng::StartRoutine(component, InvokeEvery(eng::Ref<eng::Component>(component), std::move(action), time, count));
}

namespace detail {
eng::Routine MoveWeights(std::function<bool()> alive, std::vector<float> from,
                         std::function<void(size_t, float)> write, float target, float time) {
  float elapsed = 0;
  // Skipped when time <= 0, so the division never meets a zero. From 20 to 100 over 2 seconds, 0.5
  // elapsed gives t = 0.25 and weight 40.
  while (elapsed < time) {
    if (!alive()) co_return;
    const float t = elapsed / time;
    for (size_t i = 0; i < from.size(); ++i) write(i, from[i] + (target - from[i]) * t);
    co_await eng::NextFrame();
    elapsed += eng::Time::deltaTime();
  }
  if (!alive()) co_return;
  for (size_t i = 0; i < from.size(); ++i) write(i, target);
}
}  // namespace detail

}  // namespace game
