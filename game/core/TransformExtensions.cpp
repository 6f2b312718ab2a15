/*
 * Works directly on the objects passed in: DoScale drives a tween sequence and waits for it frame
 * by frame, ForTree carries layer and tag changes down a hierarchy, and both sampling functions
 * query the navigation mesh with the same reach. A null pointer is ignored, and a failed layer or
 * mesh lookup logs a warning and leaves the object as it was.
 */
#include "game/core/TransformExtensions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Layers.h"
#include "engine/tween/Tween.h"

namespace game {

eng::Routine DoScale(eng::Transform* transform, float duration, float delay, bool useEase,
                     bool independentOfTimeScale) {
  if (!transform) co_return;
  const eng::Vec3 scale = transform->localScale();
  // The full scale must be read before this, as it is the size to return to. Zeroing here rather
  // than in the sequence keeps the object hidden during the delay as well.
  transform->SetLocalScale(eng::Vec3(0));
  const eng::tween::Ease ease = useEase ? eng::tween::Ease::OutCubic : eng::tween::Ease::Linear;
  auto sequence = eng::tween::Sequence();
  // With duration 0.5 the object grows for 0.5 seconds and settles back in 0.2.
  sequence.Append(eng::tween::Scale(transform, scale * 1.1f, duration).SetEase(ease))
      .Append(eng::tween::Scale(transform, scale, duration * 0.4f).SetEase(ease))
      .SetDelay(delay)
      .SetUpdate(independentOfTimeScale)
      .SetTarget(transform);
  // Polled, not a WaitWhile written inside the co_await: GCC 12 destroys the temporaries of a
  // co_await expression twice, and a capture that owns something (the sequence handle) breaks.
  while (sequence.IsActive()) co_await eng::NextFrame();
}

bool IsTransformLookingAt(const eng::Transform& transform, eng::Vec3 position, float maxAngleForLooking) {
  const eng::Vec3 to = position - transform.position();
  const float length = glm::length(to);
  // This close there is no usable direction, and the division below could be by zero.
  if (length < 1e-6f) return maxAngleForLooking > 0;
  // Rounding can push the dot product slightly past 1, where acos gives NaN and the comparison
  // would fail for an object straight ahead.
  const float cosine = std::clamp(glm::dot(transform.forward(), to / length), -1.f, 1.f);
  return std::acos(cosine) * eng::math::kRad2Deg < maxAngleForLooking;
}

namespace {
// Visits the object before its children, depth first. The flag matters only at the top; below it
// the recursion always goes on.
template <class F>
void ForTree(eng::GameObject* obj, bool applyToChildren, F&& fn) {
  fn(obj);
  if (!applyToChildren) return;
  for (eng::GameObject* child : obj->children()) ForTree(child, true, fn);
}
}  // namespace

void ChangeObjectLayer(eng::GameObject* obj, std::string_view layerName, bool applyToChildren) {
  if (!obj) return;
  // Resolved once and checked before the walk, so an unknown name cannot leave a tree half
  // changed.
  const int layer = eng::physics::LayerFromName(layerName);
  if (layer < 0) {
    eng::Log::Warning("No layer named \"" + std::string(layerName) + "\": " + obj->Path() + " keeps its layer");
    return;
  }
  ForTree(obj, applyToChildren, [layer](eng::GameObject* g) { g->SetLayer(layer); });
}

void ChangeObjectTag(eng::GameObject* obj, std::string_view tagName, bool applyToChildren) {
  if (!obj) return;
  ForTree(obj, applyToChildren, [&](eng::GameObject* g) { g->SetTag(std::string(tagName)); });
}

eng::Vec3 SamplePosition(eng::Vec3 position) {
  eng::NavMeshHit hit;
  if (eng::NavMesh::SamplePosition(position, &hit, 2.f, eng::NavMesh::AllAreas)) return hit.position;
  eng::Log::Warning("UnReachable Position Created On NavMesh");
  return position;
}

eng::Transform* SampleTransformPosition(eng::Transform* transform) {
  if (!transform) return nullptr;
  eng::NavMeshHit hit;
  if (eng::NavMesh::SamplePosition(transform->position(), &hit, 2.f, eng::NavMesh::AllAreas))
    transform->SetPosition(hit.position);
  else
    eng::Log::Warning("UnReachable Position Created On NavMesh");
  return transform;
}

}  // namespace game
