#pragma once
// Field reflection: a component or record declares its fields once,
//   void Fields(FieldVisitor& v) override { v("speed", speed)("target", target); }
// and the same declaration serves loading from data, copying templates, state dumps and the
// developer inspector. Values travel as JSON.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

using Json = nlohmann::json;
class GameObject;

class FieldVisitor;

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };

class FieldVisitor {
 public:
  enum class Mode { Read, Write };
  virtual ~FieldVisitor() = default;
  virtual Mode GetMode() const = 0;
  bool Reading() const { return GetMode() == Mode::Read; }
  // Read mode: the JSON of a field, or nullptr when the data does not set it.
  virtual const Json* Find(std::string_view name) const = 0;
  // Write mode: record a field's JSON.
  virtual void Store(std::string_view name, Json value) = 0;
  // Read mode: object references are resolved once the whole tree exists.
  virtual void DeferRef(const Json& value, std::function<void(GameObject*)> assign) = 0;
  // Write mode: how a referenced object is written (a path, or null).
  virtual Json RefToJson(const GameObject* target) const = 0;
  // Nested records in lists and sub-objects reuse this visitor's reference context.
  virtual std::unique_ptr<FieldVisitor> Nested(const Json* readFrom, Json* writeTo) = 0;

  template <class T>
  FieldVisitor& operator()(const char* name, T& value);
};

// ---- codecs -------------------------------------------------------------------------------
template <class T, class = void>
struct FieldCodec;

template <class T>
  requires std::is_arithmetic_v<T>
struct FieldCodec<T> {
  static void Read(FieldVisitor&, const Json& j, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      if (j.is_boolean()) v = j.get<bool>();
      else if (j.is_number()) v = j.get<double>() != 0;
    } else {
      if (j.is_number()) v = static_cast<T>(j.get<double>());
      else if (j.is_boolean()) v = j.get<bool>() ? 1 : 0;
    }
  }
  static Json Write(FieldVisitor&, const T& v) { return v; }
};

template <class T>
  requires std::is_enum_v<T>
struct FieldCodec<T> {
  static void Read(FieldVisitor&, const Json& j, T& v) {
    if (j.is_number()) v = static_cast<T>(j.get<int>());
  }
  static Json Write(FieldVisitor&, const T& v) { return static_cast<int>(v); }
};

template <>
struct FieldCodec<std::string> {
  static void Read(FieldVisitor&, const Json& j, std::string& v) {
    if (j.is_string()) v = j.get<std::string>();
    else if (j.is_number()) v = j.dump();
  }
  static Json Write(FieldVisitor&, const std::string& v) { return v; }
};

namespace fieldjson {
float Num(const Json& j, size_t i, float def);
bool ParseColor(const Json& j, Color& out);
}  // namespace fieldjson

template <>
struct FieldCodec<Vec2> {
  static void Read(FieldVisitor&, const Json& j, Vec2& v) {
    if (j.is_array()) v = {fieldjson::Num(j, 0, v.x), fieldjson::Num(j, 1, v.y)};
  }
  static Json Write(FieldVisitor&, const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec2i> {
  static void Read(FieldVisitor&, const Json& j, Vec2i& v) {
    if (j.is_array()) v = {int(fieldjson::Num(j, 0, float(v.x))), int(fieldjson::Num(j, 1, float(v.y)))};
  }
  static Json Write(FieldVisitor&, const Vec2i& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
  static void Read(FieldVisitor&, const Json& j, Vec3& v) {
    if (j.is_array()) v = {fieldjson::Num(j, 0, v.x), fieldjson::Num(j, 1, v.y), fieldjson::Num(j, 2, v.z)};
    else if (j.is_number()) v = Vec3(j.get<float>());
  }
  static Json Write(FieldVisitor&, const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
  static void Read(FieldVisitor&, const Json& j, Vec4& v) {
    if (j.is_array())
      v = {fieldjson::Num(j, 0, v.x), fieldjson::Num(j, 1, v.y), fieldjson::Num(j, 2, v.z), fieldjson::Num(j, 3, v.w)};
  }
  static Json Write(FieldVisitor&, const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are written as Euler degrees.
template <>
struct FieldCodec<Quat> {
  static void Read(FieldVisitor&, const Json& j, Quat& q) {
    if (j.is_array() && j.size() == 3) q = math::Euler(fieldjson::Num(j, 0, 0), fieldjson::Num(j, 1, 0), fieldjson::Num(j, 2, 0));
  }
  static Json Write(FieldVisitor&, const Quat& q) {
    Vec3 e = math::ToEuler(q);
    return Json::array({e.x, e.y, e.z});
  }
};
// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
template <>
struct FieldCodec<Color> {
  static void Read(FieldVisitor&, const Json& j, Color& c) { fieldjson::ParseColor(j, c); }
  static Json Write(FieldVisitor&, const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(FieldVisitor& v, const Json& j, std::vector<T>& out) {
    if (!j.is_array()) return;
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(v, j[i], out[i]);
  }
  static Json Write(FieldVisitor& v, const std::vector<T>& in) {
    Json a = Json::array();
    for (auto& e : in) a.push_back(FieldCodec<T>::Write(v, e));
    return a;
  }
};

// Plain records with their own Fields() (list entries, nested settings).
template <class T>
  requires HasFields<T> && (!std::is_base_of_v<Object, T>)
struct FieldCodec<T> {
  static void Read(FieldVisitor& v, const Json& j, T& out) {
    if (!j.is_object()) return;
    auto n = v.Nested(&j, nullptr);
    out.Fields(*n);
  }
  static Json Write(FieldVisitor& v, const T& in) {
    Json j = Json::object();
    auto n = v.Nested(nullptr, &j);
    const_cast<T&>(in).Fields(*n);
    return j;
  }
};

template <class T>
FieldVisitor& FieldVisitor::operator()(const char* name, T& value) {
  if (Reading()) {
    if (const Json* j = Find(name)) FieldCodec<T>::Read(*this, *j, value);
  } else {
    Store(name, FieldCodec<T>::Write(*this, value));
  }
  return *this;
}

}  // namespace eng
