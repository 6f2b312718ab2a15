/*
 * Reads and writes object fields as JSON, with object references held as path strings. A path may
 * name an object that is not built yet, so DeferRef() queues it with its scope and ResolveRefs()
 * hands over the targets later. The writer goes the other way and turns a target into a path from
 * the top of the world.
 */
#include "engine/data/JsonFields.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng::data {

GameObject* RefScope::Resolve(const std::string& path) const {
  if (path.empty()) return nullptr;
  if (path == ".") return root;
  if (path[0] == '/') {
    World* w = World::Current();
    return w ? w->Find(std::string_view(path).substr(1)) : nullptr;
  }
  if (sceneRoots) {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    // Top-level names may repeat: if the first "A" has no child "B", "A/B" goes on to the next
    // "A".
    for (auto* r : *sceneRoots)
      if (r->name() == first) {
        if (slash == std::string::npos) return r;
        if (auto* g = r->FindChild(std::string_view(path).substr(slash + 1))) return g;
      }
    return nullptr;
  }
  return root ? root->FindChild(path) : nullptr;
}

JsonFieldReader::JsonFieldReader(const Json& obj, std::shared_ptr<RefScope> scope, std::vector<Pending>* shared)
    : obj_(obj), scope_(std::move(scope)), pending_(shared ? shared : &ownPending_) {}

const Json* JsonFieldReader::Find(std::string_view name) const {
  if (!obj_.is_object()) return nullptr;
  auto it = obj_.find(name);
  return it == obj_.end() ? nullptr : &*it;
}

void JsonFieldReader::DeferRef(const Json& value, std::function<void(GameObject*)> assign) {
  pending_->push_back({value, std::move(assign), scope_});
}

std::unique_ptr<FieldVisitor> JsonFieldReader::Nested(const Json* readFrom, Json*) {
  // Static because the nested reader keeps a reference to it. The nested reader also queues into
  // this reader's list, so it must not outlive the owner of that list.
  static const Json empty = Json::object();
  return std::make_unique<JsonFieldReader>(readFrom ? *readFrom : empty, scope_, pending_);
}

void JsonFieldReader::ResolveRefs() {
  for (auto& p : *pending_) {
    GameObject* target = nullptr;
    if (p.value.is_string()) {
      std::string path = p.value.get<std::string>();
      if (!path.empty()) {
        target = p.scope ? p.scope->Resolve(path) : nullptr;
        if (!target) Log::Warning("Reference not found: " + path);
      }
    }
    // Runs for empty, non-string and unresolved values too; the callback then gets nullptr.
    p.assign(target);
  }
  pending_->clear();
}

Json JsonFieldWriter::RefToJson(const GameObject* target) const {
  if (!target) return nullptr;
  std::string path = "/";
  path += target->Path();
  return path;
}

std::unique_ptr<FieldVisitor> JsonFieldWriter::Nested(const Json*, Json* writeTo) {
  return std::make_unique<JsonFieldWriter>(*writeTo);
}

}  // namespace eng::data
