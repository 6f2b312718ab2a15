#pragma once
// Callbacks wired in content. A component declares an event field,
//   PersistentEvent onClickPersistent;
//   void Fields(FieldVisitor& v) override { v("onClick", onClickPersistent); }
// and data lists what it calls:
//   "onClick": [ { "target": "HUD/Menu", "type": "MenuWindow", "method": "Open", "arg": 2 },
//                { "target": "HUD/Menu/Home", "type": "GameObject", "method": "SetActive", "arg": false } ]
// "target" is an object path resolved like every other reference in data. "type" names a
// component on the target (its own type or a base type); "method" is an operation registered for
// that type (or a base of it):
//   MethodRegistry::Register("MenuWindow", "Open", [](Component* c, const Json& arg) { ... });
// or, at namespace scope in a .cpp,
//   REGISTER_METHOD_ARG(MenuWindow, Open, int)      // calls self.Open(int from arg)
//   REGISTER_METHOD_VOID(MenuWindow, Close)         // calls self.Close()
//   REGISTER_METHOD(MenuWindow, Show, [](MenuWindow& self, const Json& arg) { ... })
// Built in for every target: type "GameObject" with "SetActive" (bool; also written as method
// "GameObject.SetActive" without a type), and for every component type "enabled" (bool).
// A call whose "arg" is missing receives the value the event was raised with (a slider's value,
// an input field's text), if any. Problems (missing target, unknown type or method, wrong
// argument) log one error per call made and the remaining calls still run.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

struct PersistentCall {
  Ref<GameObject> target;
  std::string type;
  std::string method;
  Json arg;  // null when the data gives none

  void Fields(FieldVisitor& v);
};

class PersistentEvent {
 public:
  std::vector<PersistentCall> calls;

  // Each call in order. The dynamic value is passed to calls that have no "arg" of their own.
  void Invoke() const { Invoke(Json()); }
  void Invoke(const Json& dynamicArg) const;
  bool Empty() const { return calls.empty(); }
};

// Reads an array of calls (or a single call object); writes an array.
template <>
struct FieldCodec<PersistentEvent> {
  static void Read(FieldVisitor& v, const Json& j, PersistentEvent& e) {
    if (j.is_object()) {
      e.calls.assign(1, PersistentCall{});
      FieldCodec<PersistentCall>::Read(v, j, e.calls[0]);
    } else if (j.is_array()) {
      FieldCodec<std::vector<PersistentCall>>::Read(v, j, e.calls);
    }
  }
  static Json Write(FieldVisitor& v, const PersistentEvent& e) {
    return FieldCodec<std::vector<PersistentCall>>::Write(v, e.calls);
  }
};

class MethodRegistry {
 public:
  using Fn = std::function<void(Component* self, const Json& arg)>;
  using ObjectFn = std::function<void(GameObject* self, const Json& arg)>;

  // Registering the same (type, method) again replaces the operation.
  static void Register(std::string_view type, std::string_view method, Fn fn);
  template <class T, class F>
  static void Register(std::string_view method, F&& fn) {
    Register(T::StaticType().name, method,
             [f = std::forward<F>(fn)](Component* c, const Json& arg) { f(*static_cast<T*>(c), arg); });
  }
  // Operations on the object itself (type "GameObject").
  static void RegisterObject(std::string_view method, ObjectFn fn);
  static bool Has(std::string_view type, std::string_view method);

  // Runs one call; false (after logging an error) when it could not be made.
  static bool Call(const PersistentCall& call, const Json& dynamicArg = Json());

  // Argument reading for registered operations: false (and a logged error naming `what`) when
  // the JSON is not of that kind. Numbers and booleans convert into each other.
  static bool ArgBool(const Json& arg, bool& out, std::string_view what);
  static bool ArgInt(const Json& arg, int& out, std::string_view what);
  static bool ArgFloat(const Json& arg, float& out, std::string_view what);
  static bool ArgString(const Json& arg, std::string& out, std::string_view what);
};

namespace detail {
template <class A>
bool ReadMethodArg(const Json& arg, A& out, std::string_view what) {
  if constexpr (std::is_same_v<A, bool>) return MethodRegistry::ArgBool(arg, out, what);
  else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>) {
    int v = 0;
    if (!MethodRegistry::ArgInt(arg, v, what)) return false;
    out = static_cast<A>(v);
    return true;
  } else if constexpr (std::is_floating_point_v<A>) {
    float v = 0;
    if (!MethodRegistry::ArgFloat(arg, v, what)) return false;
    out = static_cast<A>(v);
    return true;
  } else if constexpr (std::is_same_v<A, std::string>) return MethodRegistry::ArgString(arg, out, what);
  else {
    static_assert(std::is_same_v<A, Json>, "argument must be bool, a number, an enum, std::string or Json");
    out = arg;
    return true;
  }
}
}  // namespace detail

}  // namespace eng

#define ENG_METHOD_CAT2(a, b) a##b
#define ENG_METHOD_CAT(a, b) ENG_METHOD_CAT2(a, b)

// REGISTER_METHOD(Class, Name, [](Class& self, const eng::Json& arg) { ... })
#define REGISTER_METHOD(Class, Method, ...)                                               \
  namespace {                                                                             \
  [[maybe_unused]] const bool ENG_METHOD_CAT(_method_##Class##_##Method##_, __LINE__) = [] { \
    ::eng::MethodRegistry::Register<Class>(#Method, __VA_ARGS__);                          \
    return true;                                                                          \
  }();                                                                                    \
  }

// REGISTER_METHOD_VOID(Class, Name): data calls self.Name().
#define REGISTER_METHOD_VOID(Class, Method) \
  REGISTER_METHOD(Class, Method, [](Class& self, const ::eng::Json&) { self.Method(); })

// REGISTER_METHOD_ARG(Class, Name, ArgType): data calls self.Name(arg as ArgType).
#define REGISTER_METHOD_ARG(Class, Method, ArgType)                                           \
  REGISTER_METHOD(Class, Method, [](Class& self, const ::eng::Json& arg) {                    \
    ArgType value{};                                                                          \
    if (::eng::detail::ReadMethodArg(arg, value, #Class "." #Method)) self.Method(value);     \
  })
