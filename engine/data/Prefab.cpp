/*
 * Builds object trees from JSON nodes, either at once (SpawnNode, Spawn) or in slices
 * (LevelBuilder). Both use Builder: BuildOne creates a detached object, applies its fields and
 * adds its components, while references and new components collect in pending and created.
 * Finish() then resolves the references and calls OnLoaded, and after that the finished roots are
 * attached to the world. Tasks point into the JSON, so the content cache must not be cleared while
 * a level still has queued nodes.
 */
#include "engine/data/Prefab.h"

#include <deque>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/JsonFields.h"

namespace eng::data {
namespace {
// The running world's layer names (a session service).
struct LayerNames {
  // Maps a layer name to its number; a negative result means unknown.
  std::function<int(std::string_view)> resolve;
};
std::function<int(std::string_view)>& LayerResolver() { return Service<LayerNames>().resolve; }

// One node waiting to be built. When out is set it receives the object, which is how a level fills
// its roots.
struct Task {
  const Json* node;
  GameObject* parent;
  std::shared_ptr<RefScope> scope;
  GameObject** out = nullptr;
};

struct Builder {
  World& world;
  std::vector<JsonFieldReader::Pending> pending;
  std::vector<Component*> created;
  std::deque<Task> queue;
  int built = 0;
  std::vector<std::string> problems;  // errors met while building, as logged

  explicit Builder(World& w) : world(w) {}

  void Problem(std::string text) {
    Log::Error(text);
    problems.push_back(std::move(text));
  }

  // Touches only what the node mentions, so the same code serves new objects and overrides on a
  // template copy.
  void ApplyObjectFields(GameObject* go, const Json& n) {
    if (auto it = n.find("name"); it != n.end() && it->is_string()) go->SetName(it->get<std::string>());
    if (auto it = n.find("tag"); it != n.end() && it->is_string()) go->SetTag(it->get<std::string>());
    if (auto it = n.find("layer"); it != n.end()) {
      if (it->is_number_integer()) go->SetLayer(it->get<int>());
      else if (it->is_string()) {
        // With no resolver set, a layer name counts as unknown: it draws a warning and the layer
        // stays as it was.
        int l = LayerResolver() ? LayerResolver()(it->get<std::string>()) : -1;
        if (l < 0) Log::Warning("Unknown layer " + it->get<std::string>() + " on " + go->name());
        else go->SetLayer(l);
      }
    }
    Transform* t = go->transform();
    FieldVisitor* none = nullptr;
    (void)none;
    if (auto it = n.find("position"); it != n.end() && it->is_array()) {
      Vec3 p = t->localPosition();
      p = {fieldjson::Num(*it, 0, p.x), fieldjson::Num(*it, 1, p.y), fieldjson::Num(*it, 2, p.z)};
      t->SetLocalPosition(p);
    }
    if (auto it = n.find("rotation"); it != n.end() && it->is_array())
      t->SetLocalRotation(math::Euler(fieldjson::Num(*it, 0, 0), fieldjson::Num(*it, 1, 0), fieldjson::Num(*it, 2, 0)));
    if (auto it = n.find("scale"); it != n.end()) {
      if (it->is_number()) t->SetLocalScale(Vec3(it->get<float>()));
      else if (it->is_array()) t->SetLocalScale({fieldjson::Num(*it, 0, 1), fieldjson::Num(*it, 1, 1), fieldjson::Num(*it, 2, 1)});
    }
    if (auto it = n.find("active"); it != n.end() && it->is_boolean()) go->SetActive(it->get<bool>());
  }

  void ReadComponentFields(Component* c, const Json& cj, const std::shared_ptr<RefScope>& scope) {
    // The reader is local, but its references go to the builder's list and wait there for
    // Finish().
    JsonFieldReader r(cj, scope, &pending);
    c->Fields(r);
    if (auto it = cj.find("enabled"); it != cj.end() && it->is_boolean()) c->SetEnabled(it->get<bool>());
  }

  void AddComponents(GameObject* go, const Json& n, const std::shared_ptr<RefScope>& scope) {
    auto it = n.find("components");
    if (it == n.end() || !it->is_array()) return;
    for (auto& cj : *it) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        Problem("Component without a type on " + go->Path());
        continue;
      }
      std::string type = cj["type"].get<std::string>();
      const TypeInfo* info = TypeRegistry::Find(type);
      if (!info || !info->createComponent) {
        Problem("Unknown component type " + type + " on " + go->Path());
        continue;
      }
      Component* c = go->AddComponent(*info);
      if (!c) continue;
      created.push_back(c);
      ReadComponentFields(c, cj, scope);
    }
  }

  // Applies a template node's overrides to its finished copy. Paths are looked up below the copy's
  // root, while references inside the values use the outer scope. So "." as a path means the copy,
  // but as a reference it is resolved by the surrounding tree's scope.
  void ApplySets(GameObject* root, const Json& n, const std::shared_ptr<RefScope>& outerScope) {
    auto it = n.find("set");
    if (it == n.end() || !it->is_array()) return;
    for (auto& sj : *it) {
      if (!sj.is_object()) continue;
      std::string path = sj.value("path", std::string("."));
      GameObject* target = (path.empty() || path == ".") ? root : root->FindChild(path);
      if (!target) {
        Log::Warning("Override path not found: " + path + " under " + root->name());
        continue;
      }
      if (sj.contains("type") && sj["type"].is_string()) {
        const TypeInfo* info = TypeRegistry::Find(sj["type"].get<std::string>());
        Component* c = info ? target->GetComponentByType(*info) : nullptr;
        if (!c) {
          Log::Warning("Override component not found: " + sj["type"].get<std::string>() + " on " + target->Path());
          continue;
        }
        ReadComponentFields(c, sj, outerScope);
      } else {
        ApplyObjectFields(target, sj);
      }
    }
  }

  // Builds one node now (a template node builds its whole copy); its children go to the queue.
  GameObject* BuildOne(const Task& t, bool recursive) {
    const Json& n = *t.node;
    if (!n.is_object()) {
      Problem("Object node is not an object");
      return nullptr;
    }
    GameObject* go = nullptr;
    if (auto tp = n.find("template"); tp != n.end() && tp->is_string()) {
      const Json* tpl = Content::Template(tp->get<std::string>());
      if (!tpl) {
        problems.push_back(Content::Error("templates/" + tp->get<std::string>()));  // logged by the content store
        return nullptr;
      }
      // A fresh scope makes the template's relative references resolve inside this copy, so two
      // copies of one template keep their own targets.
      auto inner = std::make_shared<RefScope>();
      Task tt{tpl, t.parent, inner};
      // Recursive even in a sliced level build, because ApplySets below needs the copy's children
      // to exist.
      go = BuildOne(tt, true);
      if (!go) return nullptr;
      // A name on the node wins, then the template's own, then the name the template was asked for
      // by, which replaces the "GameObject" given at creation.
      if (!n.contains("name") && !tpl->contains("name")) go->SetName(tp->get<std::string>());
      ApplyObjectFields(go, n);
      ApplySets(go, n, t.scope);
    } else {
      go = world.CreateDetached(n.value("name", std::string("GameObject")), t.parent);
      // The first plain object built in an empty scope becomes what "." refers to. A level's scope
      // has sceneRoots and keeps root null.
      if (t.scope && !t.scope->root && !t.scope->sceneRoots) t.scope->root = go;
      ApplyObjectFields(go, n);
    }
    ++built;
    if (t.out) *t.out = go;
    AddComponents(go, n, t.scope);
    if (auto ch = n.find("children"); ch != n.end() && ch->is_array()) {
      for (auto& c : *ch) {
        Task ct{&c, go, t.scope};
        // Queued children go behind their parent's siblings: with A (child a) and B, the order is
        // A, B, a. The parent is built by then, so the task can hold a pointer to it.
        if (recursive) BuildOne(ct, true);
        else queue.push_back(ct);
      }
    }
    return go;
  }

  void Finish() {
    JsonFieldReader dummy(Json::object(), nullptr, &pending);
    // References come first so that OnLoaded finds them assigned, even those to objects built
    // later than the component.
    dummy.ResolveRefs();
    // An earlier OnLoaded may destroy a component further down the list, hence the alive test.
    for (auto* c : created)
      if (c->Handle()->alive) c->OnLoaded();
    created.clear();
  }
};

// Counts the nodes written in the level itself; the insides of templates are not included.
size_t CountNodes(const Json& n) {
  size_t count = 1;
  if (auto ch = n.find("children"); ch != n.end() && ch->is_array())
    for (auto& c : *ch) count += CountNodes(c);
  return count;
}
}  // namespace

void SetLayerResolver(std::function<int(std::string_view)> fn) { LayerResolver() = std::move(fn); }

GameObject* SpawnNode(World& world, const Json& node, const SpawnOptions& opt) {
  Builder b(world);
  auto scope = std::make_shared<RefScope>();
  GameObject* go = b.BuildOne(Task{&node, opt.parent, scope}, true);
  if (!go) return nullptr;
  // Placement comes before Finish(), so OnLoaded sees the requested position and rotation.
  if (opt.position) {
    if (opt.worldSpace) go->transform()->SetPosition(*opt.position);
    else go->transform()->SetLocalPosition(*opt.position);
  }
  if (opt.rotation) {
    if (opt.worldSpace) go->transform()->SetRotation(*opt.rotation);
    else go->transform()->SetLocalRotation(*opt.rotation);
  }
  b.Finish();
  // The tree is left unattached when its parent is itself outside the world.
  if (!opt.parent || opt.parent->IsInWorld()) world.AttachTree(go);
  return go;
}

GameObject* Spawn(World& world, std::string_view name, const SpawnOptions& opt) {
  const Json* tpl = Content::Template(name);
  if (!tpl) return nullptr;
  GameObject* go = SpawnNode(world, *tpl, opt);
  if (go && !tpl->contains("name")) go->SetName(std::string(name));
  return go;
}

struct LevelBuilder::Impl {
  Builder builder;
  std::vector<GameObject*> roots;
  std::shared_ptr<RefScope> scope = std::make_shared<RefScope>();
  size_t total = 1;
  bool activated = false;
  explicit Impl(World& w) : builder(w) {}
};

LevelBuilder::LevelBuilder(World& world, std::string levelName) : impl_(std::make_unique<Impl>(world)) {
  const Json* doc = Content::Level(levelName);
  if (!doc) {
    impl_->builder.problems.push_back(Content::Error("levels/" + levelName));  // logged by the content store
    return;
  }
  if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
    impl_->builder.Problem("Level " + levelName + " has no objects");
    return;
  }
  valid_ = true;
  impl_->scope->sceneRoots = &impl_->roots;
  auto& objs = (*doc)["objects"];
  impl_->total = 0;
  for (auto& o : objs) impl_->total += CountNodes(o);
  // Sized before the tasks take the addresses of its slots; growing roots later would leave their
  // out pointers dangling.
  impl_->roots.resize(objs.size(), nullptr);
  for (size_t i = 0; i < objs.size(); ++i) {
    Task t{&objs[i], nullptr, impl_->scope, &impl_->roots[i]};
    impl_->builder.queue.push_back(t);
  }
}

// Objects built before activation are still detached from the world, so an abandoned build has to
// destroy them here.
LevelBuilder::~LevelBuilder() {
  // A world that is ending takes the unfinished level with it.
  if (impl_ && !impl_->activated && !impl_->builder.world.IsQuitting()) {
    for (auto* r : impl_->roots)
      if (r) impl_->builder.world.DestroyImmediate(r);
  }
}

// The budget counts queue entries. A template entry builds its whole copy in one go, so equal
// budgets can take unequal time.
bool LevelBuilder::Step(int budget) {
  auto& q = impl_->builder.queue;
  for (int i = 0; i < budget && !q.empty(); ++i) {
    Task t = q.front();
    q.pop_front();
    impl_->builder.BuildOne(t, false);
  }
  return q.empty();
}

float LevelBuilder::Progress() const {
  if (!valid_) return 1.f;
  // built also counts objects inside templates, which total leaves out: a template with a root and
  // two children adds 4 for one counted node. The ratio is capped at 1 and can get there early, so
  // use Done() to learn whether nodes are left.
  return std::min(1.f, float(impl_->builder.built) / float(std::max<size_t>(1, impl_->total)));
}
bool LevelBuilder::Done() const { return !valid_ || impl_->builder.queue.empty(); }
const std::vector<std::string>& LevelBuilder::Problems() const { return impl_->builder.problems; }

std::vector<GameObject*> LevelBuilder::Activate() {
  std::vector<GameObject*> out;
  if (!valid_ || impl_->activated) return out;
  // Builds whatever the queue still holds, so a caller may activate without stepping first.
  while (!Step(1 << 20)) {
  }
  // Runs while the roots are still detached, so references between top-level objects are resolved
  // before the first of them enters the world.
  impl_->builder.Finish();
  impl_->activated = true;
  for (auto* r : impl_->roots)
    if (r) {
      impl_->builder.world.AttachTree(r);
      out.push_back(r);
    }
  return out;
}

std::vector<GameObject*> LoadLevel(World& world, std::string_view name) {
  // The builder goes away on return. For a valid level activated is set by then, so the destructor
  // leaves the objects alone. Problems reach the caller through the log only.
  LevelBuilder b(world, std::string(name));
  return b.Activate();
}

}  // namespace eng::data
