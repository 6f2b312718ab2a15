#pragma once
#include <cstdint>
#include <random>
#include <string>

#include "engine/core/Math.h"

namespace eng {

// The running world's seeded random source (a session service). Same seed + same input => same
// game. A fresh world starts from seed 12345 until someone seeds it.
class Random {
 public:
  static void Seed(uint64_t seed);
  static uint64_t CurrentSeed();
  // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [min, max] (both ends possible).
  static float Range(float min, float max);
  // Float in [0, 1].
  static float Value();
  static Vec3 InsideUnitSphere();
  static Vec2 InsideUnitCircle();
  static Vec3 OnUnitSphere();
  // A random GUID as 36 characters, lower-case hex: xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx.
  static std::string Guid();
  static std::mt19937_64& Engine();
};

}  // namespace eng
