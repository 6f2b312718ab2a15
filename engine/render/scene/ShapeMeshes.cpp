/*
 * Turns a shape name and its dimensions into a mesh that is built once and then shared. Get
 * decides whether a scaled unit mesh will do, searches the map under the dimensions to build, and
 * on a miss generates the data and uploads it. Reset raises the generation, which tells holders of
 * a ShapeMesh that its data pointer is no longer valid.
 */
#include "engine/render/scene/ShapeMeshes.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Sizes that round to the same millimetre share the mesh made first: 0.0404 and 0.0398 both give
// 40.
int Mm(float v) { return int(std::lround(double(v) * 1000.0)); }

enum class Kind { Box, RoundedBox, Cylinder, Cone, Sphere, Capsule, Plane, Torus };

Kind KindOf(const std::string& s) {
  if (s == "roundedBox") return Kind::RoundedBox;
  if (s == "cylinder") return Kind::Cylinder;
  if (s == "cone") return Kind::Cone;
  if (s == "sphere") return Kind::Sphere;
  if (s == "capsule") return Kind::Capsule;
  if (s == "plane") return Kind::Plane;
  if (s == "torus") return Kind::Torus;
  return Kind::Box;
}

// The size a unit mesh is stretched by, or false for shapes made to measure.
bool UnitScale(Kind k, Vec3 z, Vec3& scale) {
  switch (k) {
    case Kind::Box: scale = z; break;
    case Kind::Sphere: scale = Vec3(z.x); break;
    case Kind::Cylinder:
    case Kind::Cone: scale = Vec3(z.x, z.y, z.x); break;
    case Kind::Plane: scale = Vec3(z.x, 1, z.z); break;
    default: return false;
  }
  // A flat or empty size would flatten the normals too: made to measure instead.
  return std::min({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) > 1e-4f;
}

render::MeshData Build(Kind k, Vec3 z, float radius, int seg) {
  using namespace render::prim;
  switch (k) {
    // The corner radius is held to half the shortest side: 0.2 on a side of 0.1 becomes 0.05.
    case Kind::RoundedBox: return RoundedBox(z, std::min(radius, 0.5f * std::min({z.x, z.y, z.z})), seg > 0 ? seg : 3);
    case Kind::Cylinder: return Cylinder(0.5f * z.x, z.y, seg > 0 ? seg : 20);
    case Kind::Cone: return Cone(0.5f * z.x, z.y, seg > 0 ? seg : 20);
    case Kind::Sphere: return Sphere(0.5f * z.x, seg > 0 ? seg : 10, seg > 0 ? seg * 2 : 16);
    case Kind::Capsule: return Capsule(0.5f * z.x, z.y, seg > 0 ? seg : 12);
    case Kind::Plane: return Plane(Vec2(z.x, z.z));
    // With size.x = 1 and a tube radius of 0.04 the ring radius is 0.46, so the outer edge lands
    // at 0.5.
    case Kind::Torus: return Torus(0.5f * z.x - radius, radius, seg > 0 ? seg : 16, 8);
    case Kind::Box: break;
  }
  return Box(z);
}
}  // namespace

void ShapeMeshes::Reset(render::IRenderer* renderer) {
  renderer_ = renderer;
  meshes_.clear();
  ++generation_;
}

ShapeMesh ShapeMeshes::Get(const std::string& shape, Vec3 size, float radius, int segments) {
  const Kind kind = KindOf(shape);
  ShapeMesh out;
  const bool unit = UnitScale(kind, size, out.scale);
  // UnitScale may have written a flat scale before returning false; a mesh built to size has to be
  // drawn unscaled.
  if (!unit) out.scale = Vec3(1);
  const Vec3 built = unit ? Vec3(1) : size;
  // Only the fields the shape reads take part in its key.
  const bool usesRadius = kind == Kind::RoundedBox || kind == Kind::Torus;
  Key key{shape, Mm(built.x), Mm(built.y), Mm(built.z), usesRadius ? Mm(radius) : 0, segments};
  if (kind == Kind::Box) key.shape = "box";
  auto it = meshes_.find(key);
  if (it == meshes_.end()) {
    Entry e;
    e.data = Build(kind, built, radius, segments);
    e.id = renderer_ ? renderer_->CreateMesh(e.data) : 0;
    it = meshes_.emplace(std::move(key), std::move(e)).first;
  }
  out.id = it->second.id;
  // Map entries stay in place while others are added, so this pointer holds until Reset.
  out.data = &it->second.data;
  return out;
}

}  // namespace eng
