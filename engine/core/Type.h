/*
 * Gives classes a run-time identity and lets them be created by name. TYPE_INFO puts one static
 * TypeInfo in a class and links it to that of its base, so the address of that object identifies
 * the type and IsA can follow the links. The REGISTER_ macros run before main as initializers of
 * namespace-scope constants: they fill in the factory, if there is one, and hand the same object
 * to TypeRegistry. A class with TYPE_INFO but no REGISTER_ macro still answers IsA, yet Find does
 * not know its name.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Component;
class Record;

// Run-time type information for components and records: a name, the base type and a factory,
// so data can name a type and game code can ask "is this a DirtObject?".
struct TypeInfo {
  // Registry key: the class name as spelled in TYPE_INFO, without any namespace.
  std::string name;
  // Null ends the chain that IsA walks.
  const TypeInfo* base = nullptr;
  // Set by REGISTER_COMPONENT, not by TYPE_INFO, so test it before calling. The result comes from
  // a plain new and the caller must take ownership.
  std::function<Component*()> createComponent;  // empty for abstract types and records
  std::function<Record*()> createRecord;        // catalog records

  // True for the type itself and its ancestors. With C derived from B and B from A, C.IsA(A)
  // matches on the third step, while A.IsA(C) runs off the end and gives false.
  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
};

class TypeRegistry {
 public:
  // Stores the pointer without copying, so info must outlive all lookups; the macros pass
  // function-local statics.
  static void Register(TypeInfo* info);
  // Exact, case-sensitive match; null when the name is not registered.
  static const TypeInfo* Find(std::string_view name);
  // A new vector on each call, sorted by name because the map is.
  static std::vector<const TypeInfo*> All();
};

// In a component class body: TYPE_INFO(ClassName, BaseClass)
#define TYPE_INFO(Class, Base)                                                  \
 public:                                                                        \
  static const ::eng::TypeInfo& StaticType() {                                  \
    static ::eng::TypeInfo info = [] {                                          \
      ::eng::TypeInfo i;                                                        \
      i.name = #Class;                                                          \
      i.base = &Base::StaticType();                                             \
      return i;                                                                 \
    }();                                                                        \
    return info;                                                                \
  }                                                                             \
  const ::eng::TypeInfo& GetTypeInfo() const override { return StaticType(); }         \
                                                                                \
 private:

// At namespace scope in the .cpp: REGISTER_COMPONENT(ClassName) makes the type creatable by name.
#define REGISTER_COMPONENT(Class)                                                         \
  namespace {                                                                             \
  [[maybe_unused]] const bool _registered_##Class = [] {                                  \
    auto& info = const_cast<::eng::TypeInfo&>(Class::StaticType());                       \
    info.createComponent = []() -> ::eng::Component* { return new Class(); };             \
    ::eng::TypeRegistry::Register(&info);                                                 \
    return true;                                                                          \
  }();                                                                                    \
  }
// For catalog records: REGISTER_RECORD(ClassName).
#define REGISTER_RECORD(Class)                                                            \
  namespace {                                                                             \
  [[maybe_unused]] const bool _registered_##Class = [] {                                  \
    auto& info = const_cast<::eng::TypeInfo&>(Class::StaticType());                       \
    info.createRecord = []() -> ::eng::Record* { return new Class(); };                   \
    ::eng::TypeRegistry::Register(&info);                                                 \
    return true;                                                                          \
  }();                                                                                    \
  }
// For abstract bases that data may still name in a lookup.
#define REGISTER_TYPE(Class)                                                              \
  namespace {                                                                             \
  [[maybe_unused]] const bool _registered_##Class = [] {                                  \
    ::eng::TypeRegistry::Register(const_cast<::eng::TypeInfo*>(&Class::StaticType()));    \
    return true;                                                                          \
  }();                                                                                    \
  }

}  // namespace eng
