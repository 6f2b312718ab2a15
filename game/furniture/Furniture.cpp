/*
 * Keeps a piece of furniture's pose in the preference store, under keys built from its id.
 * Position (a JSON document) and turn (a single number) are saved and read independently, so
 * either may be missing; the current transform then fills the gap. Initialize takes an id and
 * restores the pose, while SetLoaded takes one and goes straight to OnFurniturePlaced.
 */
#include "game/furniture/Furniture.h"

#include "engine/core/Log.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/PrefStore.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Colliders.h"
#include "game/store/ProductsShelf.h"

namespace game {
REGISTER_COMPONENT(Furniture)
using eng::data::Prefs;

namespace {
std::optional<eng::Vec3> ReadPosition(const std::string& id) {
  if (id.empty()) return std::nullopt;
  auto doc = eng::data::ReadJsonDocument(Prefs(), id + "_SavedPosition");
  if (!doc || !doc->is_object()) return std::nullopt;
  auto num = [&](const char* k) -> std::optional<float> {
    auto it = doc->find(k);
    if (it == doc->end() || !it->is_number()) return std::nullopt;
    return it->get<float>();
  };
  auto x = num("x"), y = num("y"), z = num("z");
  // All or nothing: a document lacking one coordinate, or holding text for it, counts as no saved
  // position.
  if (!x || !y || !z) return std::nullopt;
  return eng::Vec3{*x, *y, *z};
}

eng::Quat TurnOf(float degrees, const eng::Vec3& axis) {
  // A zero axis cannot be normalised; the turn is then about the vertical.
  const eng::Vec3 a = glm::length(axis) > 0 ? glm::normalize(axis) : eng::Vec3(0, 1, 0);
  return glm::angleAxis(degrees * eng::math::kDeg2Rad, a);
}
}  // namespace

void Furniture::Fields(eng::FieldVisitor& v) {
  v("data", data)("defaultScale", defaultScale)("placementOffset", placementOffset)("rotationAxis", rotationAxis)(
      "colliders", colliders)("navigationObstacles", navigationObstacles);
}

void Furniture::Awake() {
  // The scan is a fallback: a list that is already filled is kept as it is. Triggers are left out.
  if (colliders.empty())
    for (auto* c : gameObject()->GetComponentsInChildren<eng::physics::Collider>(true))
      if (!c->isTrigger) colliders.emplace_back(c);
  if (navigationObstacles.empty())
    for (auto* o : gameObject()->GetComponentsInChildren<eng::nav::NavMeshObstacle>(true))
      navigationObstacles.emplace_back(o);
}

void Furniture::Initialize(const std::string& id) {
  _id = id;
  // These start as the current pose, so a half that was not saved stays unchanged.
  eng::Vec3 p = transform()->position();
  eng::Quat r = transform()->rotation();
  if (SavedPoseOf(_id, rotationAxis, &p, &r)) transform()->SetPositionAndRotation(p, r);
  // Read after the pose is applied: without a saved turn it falls back to the yaw the transform
  // has now.
  currentRotationValue = SavedRotationValue();
}

void Furniture::SetLoaded(const std::string& guid) {
  _id = guid;
  isLoaded_ = true;
  OnFurniturePlaced();
}

std::vector<ProductsShelf*> Furniture::GetProductsShelves() const {
  return gameObject()->GetComponentsInChildren<ProductsShelf>();
}

bool Furniture::HasSavedPosition() const { return ReadPosition(_id).has_value(); }

// Either pointer may be null, and each is written only when its value exists. True means at least
// one half was found, so it does not promise a position.
bool Furniture::SavedPoseOf(const std::string& id, const eng::Vec3& axis, eng::Vec3* position, eng::Quat* rotation) {
  auto p = ReadPosition(id);
  const bool hasTurn = !id.empty() && Prefs().HasKey(id + "_SavedRotationValue");
  if (position && p) *position = *p;
  if (rotation && hasTurn) *rotation = TurnOf(Prefs().GetFloat(id + "_SavedRotationValue", 0), axis);
  return p || hasTurn;
}

eng::Vec3 Furniture::SavedPosition() const { return ReadPosition(_id).value_or(transform()->position()); }

void Furniture::SetSavedPosition(const eng::Vec3& p) const {
  eng::data::WriteJsonDocument(Prefs(), _id + "_SavedPosition", eng::Json{{"x", p.x}, {"y", p.y}, {"z", p.z}});
}

float Furniture::SavedRotationValue() const {
  return Prefs().GetFloat(_id + "_SavedRotationValue", eng::math::Yaw(transform()->rotation()));
}
void Furniture::SetSavedRotationValue(float yaw) const { Prefs().SetFloat(_id + "_SavedRotationValue", yaw); }

}  // namespace game
