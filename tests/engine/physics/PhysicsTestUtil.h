#pragma once
// Small builders for physics tests: floors, boxes and spheres in a few words.
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/TestLayers.h"

namespace eng::physics::test {

constexpr float kDt = 1.f / 60.f;

inline BodyDesc BoxDesc(Vec3 position, Vec3 size, Motion motion = Motion::Static, int layer = 0) {
  BodyDesc d;
  d.shapes = {ShapeDesc::Box(size)};
  d.position = position;
  d.motion = motion;
  d.layer = layer;
  return d;
}

inline BodyDesc SphereDesc(Vec3 position, float radius, Motion motion = Motion::Static, int layer = 0) {
  BodyDesc d;
  d.shapes = {ShapeDesc::Sphere(radius)};
  d.position = position;
  d.motion = motion;
  d.layer = layer;
  return d;
}

inline BodyDesc TriggerBox(Vec3 position, Vec3 size, Motion motion = Motion::Static, int layer = layer::kTrigger) {
  BodyDesc d = BoxDesc(position, size, motion, layer);
  d.isTrigger = true;
  return d;
}

// A square static floor (40 m by default) whose top is at y = top.
inline BodyId AddFloor(PhysicsWorld& w, float top = 0, int layer = layer::kGround, float size = 40) {
  return w.AddBody(BoxDesc({0, top - 0.5f, 0}, {size, 1, size}, Motion::Static, layer));
}

inline void StepFor(PhysicsWorld& w, float seconds) {
  for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) w.Step(kDt);
}

}  // namespace eng::physics::test
