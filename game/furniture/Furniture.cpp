#include "game/furniture/Furniture.h"

#include "engine/core/Log.h"
#include "engine/data/JsonDoc.h"
#include "engine/data/PrefStore.h"

namespace game {
REGISTER_COMPONENT(Furniture)
using eng::data::Prefs;

void Furniture::Initialize(const std::string& id) {
  _id = id;
  if (HasSavedPosition()) transform()->SetPosition(SavedPosition());
  if (Prefs().HasKey(_id + "_SavedRotationValue"))
    transform()->SetRotation(glm::angleAxis(SavedRotationValue() * eng::math::kDeg2Rad, glm::normalize(rotationAxis)));
}

void Furniture::SetLoaded(const std::string& guid) {
  _id = guid;
  isLoaded_ = true;
  OnPlaced();
}

bool Furniture::HasSavedPosition() const {
  return !_id.empty() && eng::data::ReadJsonDocument(Prefs(), _id + "_SavedPosition").has_value();
}

eng::Vec3 Furniture::SavedPosition() const {
  auto doc = eng::data::ReadJsonDocument(Prefs(), _id + "_SavedPosition");
  eng::Vec3 cur = transform()->position();
  if (!doc || !doc->is_object()) return cur;
  auto num = [&](const char* k, float def) {
    auto it = doc->find(k);
    return (it != doc->end() && it->is_number()) ? it->get<float>() : def;
  };
  return {num("x", cur.x), num("y", cur.y), num("z", cur.z)};
}

void Furniture::SetSavedPosition(const eng::Vec3& p) const {
  eng::data::WriteJsonDocument(Prefs(), _id + "_SavedPosition", eng::Json{{"x", p.x}, {"y", p.y}, {"z", p.z}});
}

float Furniture::SavedRotationValue() const {
  return Prefs().GetFloat(_id + "_SavedRotationValue", eng::math::Yaw(transform()->rotation()));
}
void Furniture::SetSavedRotationValue(float yaw) const { Prefs().SetFloat(_id + "_SavedRotationValue", yaw); }

}  // namespace game
