#pragma once
// Helpers on world objects and their transforms: the pop-in scale effect, "is it looking at",
// layer and tag changes over a tree, and snapping points onto the navigation mesh.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace game {

// Routine: remembers the local scale S, sets the scale to zero, then after `delay` scales to
// 1.1 S in `duration` seconds and back to S in 0.4 `duration` (ease-out-cubic when `useEase`,
// else linear; on real time when `independentOfTimeScale`). It ends when that is done, also
// when the object goes away meanwhile. Start it on a component (eng::StartRoutine).
eng::Routine DoScale(eng::Transform* transform, float duration, float delay = 0, bool useEase = true,
                     bool independentOfTimeScale = false);

// The angle between the transform's forward and the direction to `position` is below
// `maxAngleForLooking` degrees; with `position` on the transform itself, whether the limit is
// positive.
bool IsTransformLookingAt(const eng::Transform& transform, eng::Vec3 position, float maxAngleForLooking);

// The named layer on the object, or on it and every descendant. An unknown name changes
// nothing and is logged. Physics takes the new layer up at its next update.
void ChangeObjectLayer(eng::GameObject* obj, std::string_view layerName, bool applyToChildren);
void ChangeObjectTag(eng::GameObject* obj, std::string_view tagName, bool applyToChildren);

// The nearest point of the navigation mesh within 2 units of `position`; with none there, the
// warning "UnReachable Position Created On NavMesh" and `position` itself.
eng::Vec3 SamplePosition(eng::Vec3 position);
// Moves the transform onto that point (or warns and leaves it) and returns it.
eng::Transform* SampleTransformPosition(eng::Transform* transform);

}  // namespace game
