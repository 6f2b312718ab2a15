#pragma once
// The meshes of MeshRenderer shapes, one per distinct shape and made on first use. Shapes that
// stretch without changing form (box, sphere, cylinder, cone, plane) share one unit mesh for
// every size, drawn with the size as a scale, so all boxes are copies of one mesh and draw
// together; the others (rounded box, capsule, torus) are made for their size, to the millimetre.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace eng {

struct ShapeMesh {
  render::MeshId id = 0;
  Vec3 scale{1, 1, 1};                      // mesh space to the renderer's size
  const render::MeshData* data = nullptr;  // what the mesh was made from (lives with the cache)
};

class ShapeMeshes {
 public:
  // Forgets every mesh (they belong to the renderer that made them) and serves `renderer` next.
  void Reset(render::IRenderer* renderer);
  // `shape` as MeshRenderer reads it (an unknown name is a box). Null renderer: id 0.
  ShapeMesh Get(const std::string& shape, Vec3 size, float radius, int segments);
  // Changes with every Reset: a cached ShapeMesh from another generation is stale.
  uint32_t Generation() const { return generation_; }
  size_t Count() const { return meshes_.size(); }

 private:
  struct Key {
    std::string shape;
    int sx, sy, sz, radius, segments;  // millimetres (unit shapes: 0)
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    render::MeshId id = 0;
    render::MeshData data;
  };
  render::IRenderer* renderer_ = nullptr;
  std::map<Key, Entry> meshes_;
  uint32_t generation_ = 1;
};

}  // namespace eng
