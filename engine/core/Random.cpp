/*
 * Draws all random values from one generator kept as a service of the running world. Every draw
 * advances that shared generator, so adding, removing or reordering calls changes all later
 * results for the same seed. The shape functions may use a varying number of draws.
 */
#include "engine/core/Random.h"

#include <cstdio>

#include "engine/core/World.h"

namespace eng {
namespace {
struct RandomSource {
  uint64_t seed = 12345;
  // Initialised from seed, so seed must stay declared before it.
  std::mt19937_64 gen{seed};
};
RandomSource& S() { return Service<RandomSource>(); }
std::mt19937_64& Gen() { return S().gen; }
}  // namespace

void Random::Seed(uint64_t seed) {
  S().seed = seed;
  S().gen.seed(seed);
}
uint64_t Random::CurrentSeed() { return S().seed; }
std::mt19937_64& Random::Engine() { return Gen(); }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened to 64 bits because hi - lo can overflow int. Range(3, 7) has span 4 and yields 3 to 6.
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  return int(int64_t(lo) + int64_t(Gen()() % span));
}

float Random::Value() {
  // 24 bits of mantissa, both ends reachable.
  return float(Gen()() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

Vec3 Random::InsideUnitSphere() {
  // Points outside the sphere are redrawn, which keeps the density even; scaling them inwards
  // would not.
  for (;;) {
    Vec3 v(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(v, v) <= 1.f) return v;
  }
}
Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 v(Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(v, v) <= 1.f) return v;
  }
}
Vec3 Random::OnUnitSphere() {
  for (;;) {
    Vec3 v = InsideUnitSphere();
    float l = glm::length(v);
    // Very short vectors are redrawn, as dividing by a length near zero is unreliable.
    if (l > 1e-3f) return v / l;
  }
}

std::string Random::Guid() {
  uint64_t a = Gen()(), b = Gen()();
  a = (a & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;  // version 4
  b = (b & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;  // variant
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32), unsigned((a >> 16) & 0xffff),
                unsigned(a & 0xffff), unsigned(b >> 48), (unsigned long long)(b & 0xffffffffffffULL));
  return buf;
}

}  // namespace eng
