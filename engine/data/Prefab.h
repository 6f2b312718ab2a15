#pragma once
// Building object trees from data. A node:
//   { "name": "Lamp", "active": true, "tag": "Wall", "layer": 6 | "Ground",
//     "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z] | s,
//     "components": [ { "type": "MeshRenderer", "enabled": true, ...fields } ],
//     "children": [ ...nodes ],
//     "template": "LampPost",               // start from a template instead (its own refs stay inside it)
//     "set": [ { "path": "Sign", "type": "TextMesh", ...fields } ] }   // field overrides on the copy
// A level file: { "objects": [ ...nodes ] }.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace eng {
class World;
class GameObject;
}  // namespace eng

namespace eng::data {

struct SpawnOptions {
  GameObject* parent = nullptr;
  std::optional<Vec3> position;  // world
  std::optional<Quat> rotation;  // world
  bool worldSpace = true;        // position/rotation are world values (else local to parent)
};

// Resolves layer names in data ("Ground") to numbers, for the running world; installed at start.
void SetLayerResolver(std::function<int(std::string_view)> fn);

// A copy of a template, awake and enabled as it lands (Start runs before its first Update).
GameObject* Spawn(World& world, std::string_view templateName, const SpawnOptions& options = {});
inline GameObject* Spawn(World& world, std::string_view templateName, const Vec3& position, const Quat& rotation,
                         GameObject* parent = nullptr) {
  SpawnOptions o;
  o.parent = parent;
  o.position = position;
  o.rotation = rotation;
  return Spawn(world, templateName, o);
}
// Same from a node in memory.
GameObject* SpawnNode(World& world, const Json& node, const SpawnOptions& options = {});

// A level built step by step without touching the running world: each Step creates up to
// `budget` objects; Progress() runs 0..1; Activate() brings the finished level into the world.
class LevelBuilder {
 public:
  LevelBuilder(World& world, std::string levelName);
  ~LevelBuilder();
  bool Valid() const { return valid_; }
  // Returns true when every object is built.
  bool Step(int budget);
  float Progress() const;
  bool Done() const;
  // The errors met so far (each also logged once): a level file that is missing or does not
  // parse (then Valid() is false), templates that cannot be read, unknown component types.
  const std::vector<std::string>& Problems() const;
  // Attach the built objects to the world (Awake/OnEnable in hierarchy order).
  std::vector<GameObject*> Activate();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool valid_ = false;
};

// Build and activate a whole level at once.
std::vector<GameObject*> LoadLevel(World& world, std::string_view levelName);

}  // namespace eng::data
