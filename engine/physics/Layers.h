#pragma once
// Collision layers: 32 of them. A body lives on one layer (its object's); queries take a mask of
// layers. What the layers are called and what they are for is the game's to say: it hands a
// LayerSetup to Physics::SetLayers at start-up. The engine itself gives meaning to two layers
// only: objects start on kDefaultLayer, and the default ray mask leaves out kIgnoreRaycastLayer.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng::physics {

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kNoLayers = 0u;
constexpr int kDefaultLayer = 0;
constexpr int kIgnoreRaycastLayer = 2;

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

// The layers as a game sets them up: names, roles and the collision matrix.
//
// Roles (masks of layers):
//  - floorLayers: colliders on them are the floor people walk on;
//  - solidLayers: colliders on them are solids people walk round: the navigation build cuts them
//    out of the floor, and "is this place clear" queries ask for them (Physics::SolidLayers);
//  - movingLayers: colliders on them are movers from the start (kinematic; triggers see them
//    even before they first move), for the layers of characters moved by their Transform.
// Without a setup (LayerSetup{}): layer 0 is "Default" and solid, layer 2 "Ignore Raycast", no
// floor, no movers, every pair collides.
struct LayerSetup {
  std::array<std::string, kLayerCount> names = DefaultNames();
  uint32_t floorLayers = kNoLayers;
  uint32_t solidLayers = Bit(kDefaultLayer);
  uint32_t movingLayers = kNoLayers;
  CollisionMatrix matrix;

  // Index of a layer name (exact, case-sensitive), -1 when no layer has that name.
  int FromName(std::string_view name) const;
  // Name of a layer: "" for an unnamed layer or one out of range.
  std::string_view Name(int layer) const;
  static std::array<std::string, kLayerCount> DefaultNames();
};

// The same, on the setup the physics system holds now (Physics::SetLayers).
int LayerFromName(std::string_view name);
const char* LayerName(int layer);
// Mask of the named layers; unknown names are skipped with a warning.
uint32_t MaskFromNames(std::initializer_list<std::string_view> names);

}  // namespace eng::physics
