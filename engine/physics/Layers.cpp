#include "engine/physics/Layers.h"

#include <string>

#include "engine/core/Log.h"

namespace eng::physics {
namespace {

constexpr std::array<const char*, kLayerCount> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Ground", "Furniture",
    "Player",  "Character",     "Interactable",   "Holdable", "Trigger", "Wall", "", "",
    "",        "",              "",               "", "", "", "", "",
    "",        "",              "",               "", "", "", "", ""};

}  // namespace

namespace detail {
void WarnBadLayer(int layer, const char* where) {
  Log::Warning(std::string("physics: ") + where + ": layer " + std::to_string(layer) +
               " is out of range 0-31, ignored");
}
}  // namespace detail

int LayerFromName(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

const char* LayerName(int layer) { return IsValidLayer(layer) ? kNames[layer] : ""; }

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
  if (collide) {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  } else {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  }
}

}  // namespace eng::physics
