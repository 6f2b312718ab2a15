#pragma once
// A small level built in code: a 20 x 20 m floor with four walls, a wall across the middle
// (x = 0) with a 1.4 m door, and three pieces of furniture.
#include <cmath>
#include <vector>

#include "engine/nav/NavWorld.h"

namespace navtest {

using eng::Vec3;
using eng::nav::BuildBox;
using eng::nav::BuildInput;

constexpr float kDoorHalfWidth = 0.7f;

inline const std::vector<BuildBox>& Furniture() {
  static const std::vector<BuildBox> boxes = {
      {{-5, 0.5f, 3}, {1.5f, 0.5f, 0.5f}, 0},   // counter
      {{5, 1.1f, -3}, {0.4f, 1.1f, 1.5f}, 30},  // tall shelf, turned
      {{5, 0.4f, 5}, {1.f, 0.4f, 1.f}, 0},      // table
  };
  return boxes;
}

inline BuildInput Level(bool cutFurniture = true) {
  BuildInput in;
  eng::nav::AddFloorGeometry(in, -10, -10, 10, 10, 0);
  const float h = 1.25f;
  eng::nav::AddBoxGeometry(in, {{-9.9f, h, 0}, {0.1f, h, 10}});
  eng::nav::AddBoxGeometry(in, {{9.9f, h, 0}, {0.1f, h, 10}});
  eng::nav::AddBoxGeometry(in, {{0, h, -9.9f}, {10, h, 0.1f}});
  eng::nav::AddBoxGeometry(in, {{0, h, 9.9f}, {10, h, 0.1f}});
  const float seg = (10 - kDoorHalfWidth) * 0.5f;
  eng::nav::AddBoxGeometry(in, {{0, h, -(kDoorHalfWidth + seg)}, {0.1f, h, seg}});
  eng::nav::AddBoxGeometry(in, {{0, h, kDoorHalfWidth + seg}, {0.1f, h, seg}});
  for (const BuildBox& b : Furniture()) {
    eng::nav::AddBoxGeometry(in, b);
    if (cutFurniture) in.blockers.push_back(b);
  }
  return in;
}

// Is p inside the footprint of b (horizontally), shrunk by margin?
inline bool InsideFootprint(const BuildBox& b, Vec3 p, float margin = 0) {
  float s = std::sin(b.yawDeg * 3.14159265f / 180.f), c = std::cos(b.yawDeg * 3.14159265f / 180.f);
  float dx = p.x - b.center.x, dz = p.z - b.center.z;
  float lx = dx * c - dz * s, lz = dx * s + dz * c;
  return std::fabs(lx) < b.halfExtents.x - margin && std::fabs(lz) < b.halfExtents.z - margin;
}

}  // namespace navtest
