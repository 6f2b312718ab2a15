#pragma once
// Collision layers: 32 of them, each with an optional name, and the matrix of which layers
// collide with which. A body lives on one layer; queries take a mask of layers.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace eng::physics {

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kNoLayers = 0u;

// The named layers. The first five follow the usual runtime set; the rest are the game's own.
namespace layer {
constexpr int kDefault = 0;
constexpr int kTransparentFX = 1;
constexpr int kIgnoreRaycast = 2;
constexpr int kWater = 4;
constexpr int kUI = 5;
constexpr int kGround = 6;
constexpr int kFurniture = 7;
constexpr int kPlayer = 8;
constexpr int kCharacter = 9;
constexpr int kInteractable = 10;
constexpr int kHoldable = 11;
constexpr int kTrigger = 12;
constexpr int kWall = 13;
}  // namespace layer

constexpr bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

namespace detail {
void WarnBadLayer(int layer, const char* where);
}

// The bit of one layer (0 for a layer out of range).
constexpr uint32_t Bit(int layer) { return IsValidLayer(layer) ? (1u << layer) : 0u; }

// Mask of the given layers. Layers out of range are skipped (and logged at run time).
constexpr uint32_t Mask(std::initializer_list<int> layers) {
  uint32_t m = 0;
  for (int l : layers) {
    if (!IsValidLayer(l)) {
      if (!std::is_constant_evaluated()) detail::WarnBadLayer(l, "Mask");
      continue;
    }
    m |= 1u << l;
  }
  return m;
}

// Layer index of a name (exact, case-sensitive), -1 when no layer has that name.
int LayerFromName(std::string_view name);
// Name of a layer: "" for an unnamed layer or one out of range.
const char* LayerName(int layer);
// Mask of the named layers; unknown names are skipped with a warning.
uint32_t MaskFromNames(std::initializer_list<std::string_view> names);

// Which layers collide with which. Symmetric; every pair collides by default.
class CollisionMatrix {
 public:
  CollisionMatrix() { rows_.fill(kAllLayers); }
  bool Collides(int a, int b) const {
    if (!IsValidLayer(a) || !IsValidLayer(b)) return false;
    return (rows_[a] >> b) & 1u;
  }
  // Sets both (a, b) and (b, a). Out-of-range layers are logged and ignored.
  void Set(int a, int b, bool collide);
  // Layers that collide with `layer` (0 when out of range).
  uint32_t Row(int layer) const { return IsValidLayer(layer) ? rows_[layer] : 0u; }
  void Reset() { rows_.fill(kAllLayers); }
  bool operator==(const CollisionMatrix&) const = default;

 private:
  std::array<uint32_t, kLayerCount> rows_;
};

}  // namespace eng::physics
