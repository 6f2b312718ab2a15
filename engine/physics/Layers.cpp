/*
 * Turns layer names into indices and masks, and edits the collision matrix. The free functions
 * answer from the LayerSetup the physics system holds at the time of the call.
 */
#include "engine/physics/Layers.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace eng::physics {

namespace detail {
void WarnBadLayer(int layer, const char* where) {
  Log::Warning(std::string("physics: ") + where + ": layer " + std::to_string(layer) +
               " is out of range 0-31, ignored");
}
}  // namespace detail

std::array<std::string, kLayerCount> LayerSetup::DefaultNames() {
  std::array<std::string, kLayerCount> names;
  names[kDefaultLayer] = "Default";
  names[kIgnoreRaycastLayer] = "Ignore Raycast";
  return names;
}

int LayerSetup::FromName(std::string_view name) const {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them
  // (layer 1 in the default setup).
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (name == names[size_t(i)]) return i;
  return -1;
}

std::string_view LayerSetup::Name(int layer) const {
  return IsValidLayer(layer) ? std::string_view(names[size_t(layer)]) : std::string_view();
}

int LayerFromName(std::string_view name) { return Physics::layers().FromName(name); }

const char* LayerName(int layer) {
  // The pointer is into the current setup's own string, so it must not be kept across a change of
  // setup.
  return IsValidLayer(layer) ? Physics::layers().names[size_t(layer)].c_str() : "";
}

uint32_t MaskFromNames(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int l = LayerFromName(n);
    if (l < 0) {
      Log::Warning("physics: MaskFromNames: no layer named \"" + std::string(n) + "\"");
      continue;
    }
    m |= 1u << l;
  }
  return m;
}

void CollisionMatrix::Set(int a, int b, bool collide) {
  if (!IsValidLayer(a) || !IsValidLayer(b)) {
    detail::WarnBadLayer(IsValidLayer(a) ? b : a, "CollisionMatrix::Set");
    return;
  }
  // Both rows change together to keep the matrix symmetric: Set(3, 5, false) clears bit 5 of row 3
  // and bit 3 of row 5.
  if (collide) {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  } else {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  }
}

}  // namespace eng::physics
