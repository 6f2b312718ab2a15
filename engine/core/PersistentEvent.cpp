/*
 * Turns calls described in data into C++ calls. Operations are registered under a type and method
 * name in two process-wide maps, one for components and one for game objects. Invoke passes its
 * calls in order to MethodRegistry::Call, which picks the argument, finds the target and its
 * component, then looks up the operation and runs it. Operations read their JSON through the Arg
 * helpers, which log a mismatch and return false. Registration must come before the first call
 * that needs it.
 */
#include "engine/core/PersistentEvent.h"

#include <map>

#include "engine/core/Log.h"

namespace eng {
namespace {
using Key = std::pair<std::string, std::string>;

// The map is built on first use because the REGISTER_METHOD macros run during static
// initialisation, where the order between source files is not fixed. A plain global could be used
// before it was constructed.
std::map<Key, MethodRegistry::Fn, std::less<>>& Methods() {
  static std::map<Key, MethodRegistry::Fn, std::less<>> m;
  return m;
}

std::map<std::string, MethodRegistry::ObjectFn, std::less<>>& ObjectMethods() {
  static std::map<std::string, MethodRegistry::ObjectFn, std::less<>> m = [] {
    std::map<std::string, MethodRegistry::ObjectFn, std::less<>> b;
    b["SetActive"] = [](GameObject* go, const Json& arg) {
      bool on = false;
      if (MethodRegistry::ArgBool(arg, on, "GameObject.SetActive")) go->SetActive(on);
    };
    return b;
  }();
  return m;
}

// Walks from the component's own type up through its bases, so the most derived registration wins.
// The pointer leads into the map and stays good only while that entry is left alone.
const MethodRegistry::Fn* FindMethod(const TypeInfo& type, std::string_view method) {
  auto& m = Methods();
  for (const TypeInfo* t = &type; t; t = t->base) {
    auto it = m.find(Key(t->name, std::string(method)));
    if (it != m.end()) return &it->second;
  }
  return nullptr;
}

// The target's component that is (or derives from) the type with this name.
Component* FindComponentNamed(GameObject* go, std::string_view type) {
  // The first match in component order is taken, and components already being destroyed are passed
  // over.
  for (auto& c : go->components())
    if (!c->IsDestroying())
      for (const TypeInfo* t = &c->GetTypeInfo(); t; t = t->base)
        if (t->name == type) return c.get();
  return nullptr;
}

std::string Describe(const PersistentCall& call) {
  std::string s = call.type.empty() ? call.method : call.type + "." + call.method;
  if (GameObject* t = call.target.Get()) s += " on " + t->Path();
  return s;
}
}  // namespace

void PersistentCall::Fields(FieldVisitor& v) {
  v("target", target)("type", type)("method", method);
  if (v.Reading()) {
    // A missing "arg" leaves the field as it was, which is null for a new call.
    if (const Json* j = v.Find("arg")) arg = *j;
  } else {
    v.Store("arg", arg);
  }
}

void PersistentEvent::Invoke(const Json& dynamicArg) const {
  // Copy: a call may change the component that owns this event.
  std::vector<PersistentCall> copy = calls;
  for (auto& c : copy) MethodRegistry::Call(c, dynamicArg);
}

void MethodRegistry::Register(std::string_view type, std::string_view method, Fn fn) {
  Methods()[Key(std::string(type), std::string(method))] = std::move(fn);
}

void MethodRegistry::RegisterObject(std::string_view method, ObjectFn fn) {
  ObjectMethods()[std::string(method)] = std::move(fn);
}

bool MethodRegistry::Has(std::string_view type, std::string_view method) {
  // Looks under the exact type name only, whereas Call also tries the base types.
  if (type == "GameObject") return ObjectMethods().count(method) > 0;
  if (method == "enabled") return true;
  return Methods().count(Key(std::string(type), std::string(method))) > 0;
}

bool MethodRegistry::Call(const PersistentCall& call, const Json& dynamicArg) {
  // A null argument means none was given: a call with arg 2 gets 2 whatever the event carries, and
  // one without gets the event's value.
  const Json& arg = call.arg.is_null() ? dynamicArg : call.arg;
  GameObject* go = call.target.Get();
  if (!go || go->IsDestroying()) {
    Log::Error("Event call " + Describe(call) + ": the target object is missing");
    return false;
  }
  std::string_view type = call.type;
  std::string_view method = call.method;
  if (type.empty()) {
    // "GameObject.SetActive" or "Type.method" in one string.
    size_t dot = method.rfind('.');
    // Splitting at the last dot turns "A.B.Open" into type "A.B" and method "Open". Without a dot
    // the type stays empty and the call is refused below.
    if (dot != std::string_view::npos) {
      type = method.substr(0, dot);
      method = method.substr(dot + 1);
    }
  }
  if (type.empty() || method.empty()) {
    Log::Error("Event call " + Describe(call) + ": needs a type and a method");
    return false;
  }
  if (type == "GameObject") {
    auto& om = ObjectMethods();
    auto it = om.find(method);
    if (it == om.end()) {
      Log::Error("Event call " + Describe(call) + ": unknown object method");
      return false;
    }
    auto fn = it->second;  // the call may register more methods
    fn(go, arg);
    // True means the operation was run, even if it then rejected its argument and logged that.
    return true;
  }
  Component* c = FindComponentNamed(go, type);
  if (!c) {
    Log::Error("Event call " + Describe(call) + ": the target has no " + std::string(type));
    return false;
  }
  // Handled before the lookup, so a method registered as "enabled" is never reached from here.
  if (method == "enabled") {
    bool on = false;
    if (!ArgBool(arg, on, std::string(type) + ".enabled")) return false;
    c->SetEnabled(on);
    return true;
  }
  const Fn* fn = FindMethod(c->GetTypeInfo(), method);
  if (!fn) {
    Log::Error("Event call " + Describe(call) + ": unknown method");
    return false;
  }
  // Run from a copy, since the operation may register a replacement for itself and so destroy the
  // stored function while it is running.
  Fn copy = *fn;
  copy(c, arg);
  return true;
}

// Like the other Arg helpers, leaves out untouched on failure, so a caller's default survives.
bool MethodRegistry::ArgBool(const Json& arg, bool& out, std::string_view what) {
  if (arg.is_boolean()) out = arg.get<bool>();
  else if (arg.is_number()) out = arg.get<double>() != 0;
  else {
    Log::Error(std::string(what) + ": expected a true/false argument, got " + arg.dump());
    return false;
  }
  return true;
}

bool MethodRegistry::ArgInt(const Json& arg, int& out, std::string_view what) {
  if (arg.is_number()) {
    double d = arg.get<double>();
    // Written as a negated range test so that NaN fails it too; casting such a value to int would
    // be undefined.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) {
      Log::Error(std::string(what) + ": whole number argument out of range: " + arg.dump());
      return false;
    }
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    out = static_cast<int>(d);
  } else if (arg.is_boolean()) out = arg.get<bool>() ? 1 : 0;
  else {
    Log::Error(std::string(what) + ": expected a whole number argument, got " + arg.dump());
    return false;
  }
  return true;
}

bool MethodRegistry::ArgFloat(const Json& arg, float& out, std::string_view what) {
  if (arg.is_number()) out = arg.get<float>();
  else if (arg.is_boolean()) out = arg.get<bool>() ? 1.f : 0.f;
  else {
    Log::Error(std::string(what) + ": expected a number argument, got " + arg.dump());
    return false;
  }
  return true;
}

bool MethodRegistry::ArgString(const Json& arg, std::string& out, std::string_view what) {
  if (arg.is_string()) out = arg.get<std::string>();
  else if (arg.is_number() || arg.is_boolean()) out = arg.dump();
  else {
    Log::Error(std::string(what) + ": expected a text argument, got " + arg.dump());
    return false;
  }
  return true;
}

}  // namespace eng
