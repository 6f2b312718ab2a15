#pragma once
// Field visitors over JSON: reading data into components and records, writing them out for
// dumps and the inspector.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace eng {
class GameObject;
}

namespace eng::data {

// How reference paths are resolved. A path names an object:
//   "."          the root of the tree being created
//   "A/B"        a descendant of that root (in a level: the first name is a top-level object)
//   "/A/B"       an object anywhere in the world, from a top-level object
//   null or ""   nothing
struct RefScope {
  GameObject* root = nullptr;                 // template instance root
  std::vector<GameObject*>* sceneRoots = nullptr;  // level: the level's top-level objects
  GameObject* Resolve(const std::string& path) const;
};

class JsonFieldReader : public FieldVisitor {
 public:
  struct Pending {
    Json value;
    std::function<void(GameObject*)> assign;
    std::shared_ptr<RefScope> scope;
  };
  explicit JsonFieldReader(const Json& obj, std::shared_ptr<RefScope> scope = nullptr,
                           std::vector<Pending>* sharedPending = nullptr);
  Mode GetMode() const override { return Mode::Read; }
  const Json* Find(std::string_view name) const override;
  void Store(std::string_view, Json) override {}
  void DeferRef(const Json& value, std::function<void(GameObject*)> assign) override;
  Json RefToJson(const GameObject*) const override { return nullptr; }
  std::unique_ptr<FieldVisitor> Nested(const Json* readFrom, Json* writeTo) override;
  // Resolve the references collected so far (when this reader owns its list).
  void ResolveRefs();

 private:
  const Json& obj_;
  std::shared_ptr<RefScope> scope_;
  std::vector<Pending> ownPending_;
  std::vector<Pending>* pending_;
};

class JsonFieldWriter : public FieldVisitor {
 public:
  explicit JsonFieldWriter(Json& out) : out_(out) {}
  Mode GetMode() const override { return Mode::Write; }
  const Json* Find(std::string_view) const override { return nullptr; }
  void Store(std::string_view name, Json value) override { out_[std::string(name)] = std::move(value); }
  void DeferRef(const Json&, std::function<void(GameObject*)>) override {}
  Json RefToJson(const GameObject* target) const override;
  std::unique_ptr<FieldVisitor> Nested(const Json* readFrom, Json* writeTo) override;

 private:
  Json& out_;
};

// Fields of anything with Fields() as a JSON object.
template <class T>
Json FieldsToJson(T& obj) {
  Json j = Json::object();
  JsonFieldWriter w(j);
  obj.Fields(w);
  return j;
}

}  // namespace eng::data
