#pragma once
// Timed helpers over the routines: a delayed call, a repeated call, and weights moved over time
// (blend shapes of a mesh, the layers of an animation controller). Every wait is in scaled game
// time; a routine belongs to the component it runs on and stops with it (see Routine.h).
#include <algorithm>
#include <concepts>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"

namespace game {

// Calls `action` (if set) once `time` seconds have passed, as a routine of `component`. The
// handle stops it early; none for no component.
eng::RoutineHandle Invoke(eng::Component* component, std::function<void()> action, float time);

// While `component` stays enabled: waits `time` seconds and calls `action`, count + 1 times in
// all (count 2: three calls, after time, 2 time and 3 time). Disabling the component ends it,
// also between two calls.
eng::RoutineHandle InvokeRepeating(eng::Component* component, std::function<void()> action, float time, float count);

// Anything with blend-shape weights by index (a skinned mesh: 0 .. 100 per shape).
template <class T>
concept BlendShapeWeights = requires(T& m, const T& cm, int index, float weight) {
  { cm.GetBlendShapeWeight(index) } -> std::convertible_to<float>;
  m.SetBlendShapeWeight(index, weight);
};

// Anything with animation layers whose weights can be set; layer 0 is the base layer, always
// at full weight.
template <class T>
concept LayerWeights = requires(T& a, const T& ca, int index, float weight) {
  { ca.LayerCount() } -> std::convertible_to<int>;
  { ca.GetLayerWeight(index) } -> std::convertible_to<float>;
  a.SetLayerWeight(index, weight);
};

namespace detail {
// From each start value to `target` over `time` seconds, linearly, one step per frame; the last
// step writes exactly the target. Ends early when `alive` reads false. time <= 0: at once.
eng::Routine MoveWeights(std::function<bool()> alive, std::vector<float> from,
                         std::function<void(size_t, float)> write, float target, float time);
}  // namespace detail

// Routine: moves blend shape `index` of `mesh` from its current weight to `target` over `time`
// seconds (start it on a component: eng::StartRoutine(owner, ...)). A mesh that goes away ends it.
template <BlendShapeWeights Mesh>
eng::Routine DoBlendShapeWeightCoroutine(eng::Ref<Mesh> mesh, int index, float target, float time) {
  if (!mesh) return {};
  return detail::MoveWeights([mesh] { return bool(mesh); }, {float(mesh->GetBlendShapeWeight(index))},
                             [mesh, index](size_t, float w) {
                               if (mesh) mesh->SetBlendShapeWeight(index, w);
                             },
                             target, time);
}

// Moves the weight of every layer of `animator` above the base one to `targetWeight` over `time`
// seconds, as a routine of `component`.
template <LayerWeights Animator>
eng::RoutineHandle DoLayersWeight(eng::Component* component, eng::Ref<Animator> animator, float targetWeight,
                                  float time) {
  if (!component || !animator) return {};
  std::vector<float> from;
  for (int i = 1; i < animator->LayerCount(); ++i) from.push_back(float(animator->GetLayerWeight(i)));
  return eng::StartRoutine(component, detail::MoveWeights([animator] { return bool(animator); }, std::move(from),
                                                          [animator](size_t i, float w) {
                                                            if (animator) animator->SetLayerWeight(int(i) + 1, w);
                                                          },
                                                          targetWeight, time));
}

}  // namespace game
