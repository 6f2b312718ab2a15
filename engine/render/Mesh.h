#pragma once
// Mesh data and the primitive builders every model in the game is made of.
//
// Winding: triangles are counter-clockwise as seen from outside, on screen, in our left-handed
// frame (X right, Y up, Z forward). With the standard cross product this means
// cross(p1 - p0, p2 - p0) points INTO the surface; the outward face normal is
// cross(p2 - p0, p1 - p0). The GL renderer culls accordingly (see GLRenderer.cpp).
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace eng::render {

struct Vertex {
  Vec3 pos{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0, 0};
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangle list
  // Empty, or one colour per vertex, multiplied with the material's colour (meshes baked from
  // parts of different colours).
  std::vector<Color> colors;
  // Cheaper stand-ins for the same shape, each coarser than the one before. The renderer draws
  // them where the mesh covers few pixels on screen or few texels of the shadow map. The
  // primitives fill them in; Merge and Append carry them along.
  std::vector<MeshData> lods;
  // How far (metres) this level's surface strays from the shape it stands for at most: the
  // renderer takes a coarser level wherever that is under a pixel. Negative: not known (the
  // primitives know theirs; Merge and Append keep the largest of their parts').
  float error = -1;
  bool Empty() const { return vertices.empty() || indices.empty(); }
  // Detail level `level` (0 = this mesh); past the coarsest one, the coarsest.
  const MeshData& Lod(size_t level) const {
    if (level == 0 || lods.empty()) return *this;
    return lods[std::min(level, lods.size()) - 1];
  }
};

struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
};

// Axis-aligned bounds of the vertices; all zero for an empty mesh.
Bounds ComputeBounds(const MeshData& mesh);

// Bakes several meshes into one, each transformed by its matrix (normals by the inverse
// transpose; a mirroring matrix flips the winding so faces stay outward). Level k of the
// result is made of level k of every part (a part with fewer levels gives its coarsest).
MeshData Merge(const std::vector<std::pair<MeshData, Mat4>>& parts);

// Appends `part` transformed by `m` to `into`, level by level as Merge does. Vertex colours
// carry over; where only one side has them, the other's vertices count as white.
// With withLevels false only the full-detail meshes are joined (`into` keeps no levels).
void Append(MeshData& into, const MeshData& part, const Mat4& m = Mat4(1), bool withLevels = true);

// Outward face normal of triangle `tri` (0-based) under our winding rule; zero if degenerate.
Vec3 FaceNormal(const MeshData& mesh, size_t tri);

namespace prim {
using render::Merge;

// All primitives are centred at the origin; sizes are world units (metres).
MeshData Box(Vec3 size);
// A box whose edges and corners are rounded with `radius` (clamped to half the smallest side);
// `segments` steps per 45 degrees of each rounded edge.
MeshData RoundedBox(Vec3 size, float radius, int segments = 3);
// Axis along Y, from -height/2 to +height/2; smooth sides, flat caps.
MeshData Cylinder(float radius, float height, int segments = 20);
// Base at -height/2 (facing -Y), apex at +height/2.
MeshData Cone(float radius, float height, int segments = 20);
MeshData Sphere(float radius, int rings = 10, int segments = 16);
// Axis along Y; `height` is the total height including both caps (at least 2 * radius).
MeshData Capsule(float radius, float height, int segments = 12);
// Flat quad in XZ facing +Y; size.x along X, size.y along Z. uv (0,0) at (-X, +Z).
MeshData Plane(Vec2 size);
// Ring lying in the XZ plane around the Y axis.
MeshData Torus(float major, float minor, int seg = 16, int sides = 8);
}  // namespace prim

}  // namespace eng::render
