/*
 * Keeps a name-to-TypeInfo map of pointers it does not own, which the REGISTER_ macros fill during
 * static initialisation.
 */
#include "engine/core/Type.h"

#include <map>

#include "engine/core/Log.h"

namespace eng {
namespace {
// Local static, so the map exists whichever source file's initializer registers first.
std::map<std::string, TypeInfo*, std::less<>>& Types() {
  static std::map<std::string, TypeInfo*, std::less<>> t;
  return t;
}
}  // namespace

void TypeRegistry::Register(TypeInfo* info) {
  auto& t = Types();
  auto it = t.find(info->name);
  // A second TypeInfo under the same name is logged and replaces the first.
  if (it != t.end() && it->second != info) Log::Error("Type registered twice: " + info->name);
  t[info->name] = info;
}
const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& t = Types();
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> v;
  for (auto& [n, i] : Types()) v.push_back(i);
  return v;
}

}  // namespace eng
