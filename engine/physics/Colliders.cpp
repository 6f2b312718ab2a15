/*
 * Turns collider components into shape descriptions and tells the physics system when they change.
 * A shape starts in the object's own space; ShapeInFrame carries it into another frame, folding
 * the scale into its dimensions, and BoundsOfShape encloses the result. Enabling and disabling
 * register with SystemImpl, setters mark it dirty, and the shape keys expose changes by hash
 * without comparing whole shapes. A mesh collider with no vertices takes its geometry from the
 * object's renderer, read through that component's serialised fields.
 */
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/SystemImpl.h"

namespace eng::physics {

REGISTER_TYPE(Collider)
REGISTER_COMPONENT(BoxCollider)
REGISTER_COMPONENT(SphereCollider)
REGISTER_COMPONENT(CapsuleCollider)
REGISTER_COMPONENT(MeshCollider)

namespace {

// FNV-1a over raw bytes, a 32-bit word at a time where it can: shape keys only need to change
// when the shape does, and the frame's check of every collider computes them.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    size_t i = 0;
    // Ten bytes hash as two words and then two single bytes. The result differs from hashing byte
    // by byte, so keys compare only with keys made by this hasher.
    for (; i + 4 <= n; i += 4) {
      uint32_t w;
      std::memcpy(&w, b + i, 4);
      h ^= w;
      h *= 1099511628211ull;
    }
    for (; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Add(const T& v) {
    // Hashes the raw bytes of v, so T must have no padding, and a pointer counts by its address,
    // not by what it points to.
    Bytes(&v, sizeof v);
  }
};

// ---- meshes for renderer shapes (local units, centred like the renderer draws them)

using Verts = std::vector<Vec3>;
using Tris = std::vector<uint32_t>;

// Bits 0, 1 and 2 of a corner's index pick the positive side in x, y and z: corner 5 is (+x, -y,
// +z). The index table relies on this numbering to wind the faces outwards.
void BoxMesh(Vec3 size, Verts& v, Tris& t) {
  Vec3 h = 0.5f * size;
  for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  const uint32_t f[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  t.assign(std::begin(f), std::end(f));
}

// A sphere of latitude rings; the upper half is raised and the lower half lowered by `stretch`
// (a capsule when stretch > 0).
void RoundMesh(float r, float stretch, int rings, int segs, Verts& v, Tris& t) {
  for (int i = 0; i <= rings; ++i) {
    float phi = math::kPi * float(i) / float(rings);
    float y = r * std::cos(phi);
    float rr = r * std::sin(phi);
    // With 8 rings, rows 0 to 4 move up and rows 5 to 8 move down. The equator row itself goes up,
    // which is why a stretched shape needs a second one below. That row exists only for an even
    // ring count.
    float off = (2 * i <= rings) ? stretch : -stretch;
    for (int j = 0; j < segs; ++j) {
      float th = 2 * math::kPi * float(j) / float(segs);
      v.push_back({rr * std::cos(th), y + off, rr * std::sin(th)});
    }
    if (2 * i == rings && stretch > 0) {  // the equator twice: the cylinder between the halves
      for (int j = 0; j < segs; ++j) {
        float th = 2 * math::kPi * float(j) / float(segs);
        v.push_back({rr * std::cos(th), y - stretch, rr * std::sin(th)});
      }
    }
  }
  // Counted from the vertices because of the possible extra equator row: 8 rings give 9 rows for a
  // sphere and 10 for a capsule.
  int rows = int(v.size()) / segs;
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j < segs; ++j) {
      uint32_t a = uint32_t(i * segs + j), b = uint32_t(i * segs + (j + 1) % segs);
      uint32_t c = uint32_t((i + 1) * segs + j), d = uint32_t((i + 1) * segs + (j + 1) % segs);
      t.insert(t.end(), {a, c, b, b, c, d});
    }
}

// A prism (top radius rTop, bottom rBottom) with caps.
void PrismMesh(float rBottom, float rTop, float h, int segs, Verts& v, Tris& t) {
  for (int j = 0; j < segs; ++j) {
    float th = 2 * math::kPi * float(j) / float(segs);
    v.push_back({rBottom * std::cos(th), -0.5f * h, rBottom * std::sin(th)});
    v.push_back({rTop * std::cos(th), 0.5f * h, rTop * std::sin(th)});
  }
  // The rings are interleaved, bottom points at even indices and top points at odd ones, with the
  // two cap centres after them: 16 segments put the centres at 32 and 33.
  uint32_t bottom = uint32_t(v.size()), top = bottom + 1;
  v.push_back({0, -0.5f * h, 0});
  v.push_back({0, 0.5f * h, 0});
  for (int j = 0; j < segs; ++j) {
    // The modulo closes the ring: with 16 segments, the last side joins points 30 and 31 to 0 and
    // 1.
    uint32_t b0 = uint32_t(2 * j), t0 = b0 + 1, b1 = uint32_t(2 * ((j + 1) % segs)), t1 = b1 + 1;
    t.insert(t.end(), {b0, t0, b1, b1, t0, t1, bottom, b0, b1, top, t1, t0});
  }
}

// The renderer's fields as JSON, without depending on the renderer module.
struct JsonWriter : FieldVisitor {
  Json* out;
  explicit JsonWriter(Json* o) : out(o) {}
  Mode GetMode() const override { return Mode::Write; }
  const Json* Find(std::string_view) const override { return nullptr; }
  void Store(std::string_view name, Json value) override { (*out)[std::string(name)] = std::move(value); }
  void DeferRef(const Json&, std::function<void(GameObject*)>) override {}
  Json RefToJson(const GameObject*) const override { return nullptr; }
  // Without a target of its own, a nested group writes its fields straight into the parent object.
  std::unique_ptr<FieldVisitor> Nested(const Json*, Json* writeTo) override {
    return std::make_unique<JsonWriter>(writeTo ? writeTo : out);
  }
};

// The defaults stand for any field that the renderer does not write or writes in another form.
struct RendererShape {
  bool found = false;
  std::string shape = "box";
  Vec3 size{1}, center{0}, rotation{0};
};

RendererShape RendererOf(const GameObject& go) {
  RendererShape r;
  static const TypeInfo* type = TypeRegistry::Find("MeshRenderer");
  // The static initialiser runs once, so this repeats the lookup on later calls while the type is
  // still unknown.
  if (!type) type = TypeRegistry::Find("MeshRenderer");
  if (!type) return r;
  Component* c = go.GetComponentByType(*type);
  if (!c) return r;
  Json j = Json::object();
  JsonWriter w(&j);
  c->Fields(w);
  r.found = true;
  auto vec = [&](const char* k, Vec3& out) {
    if (j.contains(k) && j[k].is_array() && j[k].size() == 3)
      out = Vec3(j[k][0].get<float>(), j[k][1].get<float>(), j[k][2].get<float>());
  };
  if (j.contains("shape") && j["shape"].is_string()) r.shape = j["shape"].get<std::string>();
  vec("size", r.size);
  vec("center", r.center);
  vec("rotation", r.rotation);
  return r;
}

Bounds BoundsOfShape(const ShapeDesc& s) {
  Bounds b{Vec3(1e30f), Vec3(-1e30f)};
  switch (s.type) {
    case ShapeType::Box: {
      Mat4 m = glm::mat4_cast(s.rotation);
      Vec3 h = 0.5f * glm::abs(s.size);
      Vec3 e(0);
      // Each turned axis adds its absolute reach to the extents. A box of size (2, 1, 4) turned 90
      // degrees about Y has half extents (2, 0.5, 1).
      for (int i = 0; i < 3; ++i) e += glm::abs(Vec3(m[i])) * h[i];
      b = {s.center - e, s.center + e};
      break;
    }
    case ShapeType::Sphere:
      b = {s.center - Vec3(std::fabs(s.radius)), s.center + Vec3(std::fabs(s.radius))};
      break;
    case ShapeType::Capsule: {
      float r = std::fabs(s.radius);
      // Half the straight part between the hemispheres: height 1.8 and radius 0.3 give 0.6. A
      // height below the diameter gives 0, so the capsule is bounded as a sphere.
      float half = std::max(0.f, 0.5f * std::fabs(s.height) - r);
      Vec3 axis = s.rotation * Vec3(0, half, 0);
      b = {glm::min(s.center - axis, s.center + axis) - Vec3(r), glm::max(s.center - axis, s.center + axis) + Vec3(r)};
      break;
    }
    case ShapeType::Mesh:
      for (const Vec3& v : s.vertices) b.Encapsulate(s.center + s.rotation * v);
      // With no vertices the bounds would stay inverted from their starting values, so they
      // collapse to the centre point.
      if (s.vertices.empty()) b = {s.center, s.center};
      break;
  }
  return b;
}

}  // namespace

// ---------------------------------------------------------------- shapes in a frame

ShapeDesc ShapeInFrame(const ShapeDesc& local, const Mat4& rel) {
  // Splits rel into translation, scale (the column lengths) and rotation (the columns divided by
  // those lengths). This form has no room for shear.
  Vec3 t(rel[3]);
  Vec3 c0(rel[0]), c1(rel[1]), c2(rel[2]);
  Vec3 s(glm::length(c0), glm::length(c1), glm::length(c2));
  // A zero-scaled axis would otherwise divide by zero when the columns are normalised.
  for (int i = 0; i < 3; ++i)
    if (s[i] < 1e-9f) s[i] = 1e-9f;
  glm::mat3 r(c0 / s.x, c1 / s.y, c2 / s.z);
  if (glm::determinant(r) < 0) {  // a mirror: keep a proper rotation, the size is unsigned anyway
    r[0] = -r[0];
  }
  Quat q = glm::normalize(glm::quat_cast(r));
  ShapeDesc out = local;
  // Scale first, then turn, then move: center (1, 0, 0) under scale 2, a 90 degree turn about Y
  // and translation (5, 0, 0) ends at (5, 0, -2).
  out.center = t + q * (s * local.center);
  out.rotation = q * local.rotation;
  switch (local.type) {
    case ShapeType::Box: out.size = local.size * s; break;
    // A sphere cannot become an ellipsoid, so the largest scale wins: radius 0.5 under scale (1,
    // 2, 1) becomes 1.
    case ShapeType::Sphere: out.radius = local.radius * std::max({s.x, s.y, s.z}); break;
    case ShapeType::Capsule:
      // The round section takes the larger sideways scale and the height takes the y scale, so
      // widening an object does not make its capsule taller.
      out.radius = local.radius * std::max(s.x, s.z);
      out.height = local.height * s.y;
      break;
    case ShapeType::Mesh:
      // Rotation and scale of the shape itself go into the vertices; `rotation` then places them.
      out.rotation = q;
      // The shape's own rotation comes before the scale, so uneven scaling deforms the vertices
      // correctly. Since it is baked in here, out.rotation must hold q alone or the vertices would
      // turn twice.
      for (Vec3& v : out.vertices) v = s * (local.rotation * v);
      break;
  }
  return out;
}

// ---------------------------------------------------------------- Collider

void Collider::Fields(FieldVisitor& v) { v("isTrigger", isTrigger)("center", center); }

void Collider::OnEnable() { SystemImpl::Get().ColliderOn(this); }
void Collider::OnTransformParentChanged() { SystemImpl::Get().dirty = true; }  // its body may change
void Collider::OnDisable() { SystemImpl::Get().ColliderOff(this); }
// A collider can arrive here after OnDisable has already taken it out, so ColliderOff has to
// accept a second call.
void Collider::OnDestroy() { SystemImpl::Get().ColliderOff(this); }

// General key for types without an override, such as the character controller. It builds the whole
// shape but does not hash vertices, indices or the convex flag, which is why MeshCollider supplies
// its own.
uint64_t Collider::ShapeKey() const {
  ShapeDesc s = LocalShape();
  Hasher h;
  h.Add(s.type);
  h.Add(s.center);
  h.Add(s.rotation);
  h.Add(s.size);
  h.Add(s.radius);
  h.Add(s.height);
  h.Add(isTrigger);
  return h.h;
}

Bounds Collider::WorldBounds() const {
  const Transform* t = transform();
  // The controller's capsule stays upright and its radius and height ignore the object's scale, so
  // the general path, which would tilt and scale it, does not fit. Taking at least the radius as
  // half height covers a capsule shorter than its diameter.
  if (auto* cc = dynamic_cast<const CharacterController*>(this)) {
    Vec3 c = cc->WorldCenter();
    float half = std::max(0.5f * cc->height, cc->radius);
    return {c - Vec3(cc->radius, half, cc->radius), c + Vec3(cc->radius, half, cc->radius)};
  }
  return BoundsOfShape(ShapeInFrame(LocalShape(), t->LocalToWorld()));
}

Rigidbody* Collider::attachedRigidbody() const { return AttachedRigidbodyOf(*this); }

bool Collider::Raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit* hit) const {
  // Gathers the hits on all layers, triggers included, and picks out this collider, so others in
  // front do not hide it. The cost therefore grows with what else the ray meets. On a miss, hit is
  // left untouched.
  auto hits = Physics::RaycastAll(origin, dir, maxDistance, kAllLayers, QueryTriggers::Collide);
  for (auto& h : hits)
    if (h.collider == this) {
      if (hit) *hit = h;
      return true;
    }
  return false;
}

void Collider::SetTrigger(bool on) {
  isTrigger = on;
  SystemImpl::Get().dirty = true;
}
void Collider::SetCenter(const Vec3& c) {
  center = c;
  SystemImpl::Get().dirty = true;
}

// ---------------------------------------------------------------- primitives

uint64_t BoxCollider::ShapeKey() const {
  // Hashes the fields directly to avoid building a ShapeDesc. A new field that affects the shape
  // must be added here too, or changing it would leave the key the same. The leading type keeps
  // kinds with equal numbers apart.
  Hasher h;
  h.Add(ShapeType::Box);
  h.Add(center);
  h.Add(size);
  h.Add(isTrigger);
  return h.h;
}
uint64_t SphereCollider::ShapeKey() const {
  Hasher h;
  h.Add(ShapeType::Sphere);
  h.Add(center);
  h.Add(radius);
  h.Add(isTrigger);
  return h.h;
}
uint64_t CapsuleCollider::ShapeKey() const {
  Hasher h;
  h.Add(ShapeType::Capsule);
  h.Add(center);
  h.Add(radius);
  h.Add(height);
  h.Add(isTrigger);
  return h.h;
}

void BoxCollider::SetSize(const Vec3& s) {
  size = s;
  SystemImpl::Get().dirty = true;
}
void SphereCollider::SetRadius(float r) {
  radius = r;
  SystemImpl::Get().dirty = true;
}
void CapsuleCollider::SetRadius(float r) {
  radius = r;
  SystemImpl::Get().dirty = true;
}
void CapsuleCollider::SetHeight(float h) {
  height = h;
  SystemImpl::Get().dirty = true;
}
// Takes over both arrays. Passing no vertices returns the collider to following its renderer.
void MeshCollider::SetMesh(std::vector<Vec3> verts, std::vector<uint32_t> idx) {
  vertices = std::move(verts);
  indices = std::move(idx);
  SystemImpl::Get().dirty = true;
}

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("size", size);
}
void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius);
}
void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius)("height", height);
}

// ---------------------------------------------------------------- MeshCollider

void MeshCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("vertices", vertices)("indices", indices)("convex", convex);
}

ShapeDesc MeshCollider::LocalShape() const {
  Verts v;
  Tris t;
  if (!vertices.empty()) {
    v = vertices;
    t = indices;
    // Six vertices without indices become triangles 0-1-2 and 3-4-5. A count that is not a
    // multiple of three leaves the index list empty.
    if (t.empty() && v.size() % 3 == 0)  // a triangle soup
      for (uint32_t i = 0; i < v.size(); ++i) t.push_back(i);
  } else {
    RendererShape r = gameObject() ? RendererOf(*gameObject()) : RendererShape{};
    if (!r.found) {
      Log::Warning("MeshCollider on " + (gameObject() ? gameObject()->Path() : std::string("?")) +
                   " has no vertices and no MeshRenderer; using a unit box");
      BoxMesh(Vec3(1), v, t);
    } else {
      const Vec3& z = r.size;
      // Size x is the diameter of the round shapes and y their full height. A capsule of x 0.6 and
      // y 1.8 gets radius 0.3 and stretch 0.6, so it spans 2 * (0.3 + 0.6) = 1.8.
      if (r.shape == "sphere") RoundMesh(0.5f * z.x, 0, 8, 12, v, t);
      else if (r.shape == "capsule") RoundMesh(0.5f * z.x, std::max(0.f, 0.5f * z.y - 0.5f * z.x), 8, 12, v, t);
      else if (r.shape == "cylinder") PrismMesh(0.5f * z.x, 0.5f * z.x, z.y, 16, v, t);
      else if (r.shape == "cone") PrismMesh(0.5f * z.x, 0, z.y, 16, v, t);
      else if (r.shape == "plane" || r.shape == "quad") {
        // A flat shape has no thickness: size y is ignored, and the two triangles face +Y.
        Vec3 h = 0.5f * z;
        v = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {-h.x, 0, h.z}, {h.x, 0, h.z}};
        t = {0, 2, 1, 1, 2, 3};
      } else BoxMesh(z, v, t);
      // The renderer's offset and turn go into the vertices, leaving s.center for the collider's
      // own center, so the two offsets add up.
      Quat q = math::Euler(r.rotation);
      for (Vec3& p : v) p = r.center + q * p;
    }
  }
  ShapeDesc s = ShapeDesc::Mesh(std::move(v), std::move(t));
  s.center = center;
  s.convex = convex;
  return s;
}

uint64_t MeshCollider::FieldsKey() const {
  // With no arrays of its own, the pointers and counts below could not reveal a change in the
  // renderer.
  if (vertices.empty()) return ShapeKey();  // follows its renderer: compared with it
  Hasher h;
  h.Add(center);
  h.Add(convex);
  h.Add(isTrigger);
  h.Add(vertices.size());
  h.Add(indices.size());
  // Hashes the addresses of the arrays, not their contents, which keeps the key cheap for large
  // meshes. An edit in place leaves it unchanged, whereas ShapeKey reads every vertex and index.
  h.Add(vertices.data());
  h.Add(indices.data());
  return h.h;
}

uint64_t MeshCollider::ShapeKey() const {
  Hasher h;
  h.Add(center);
  h.Add(convex);
  h.Add(isTrigger);
  if (!vertices.empty()) {
    h.Bytes(vertices.data(), vertices.size() * sizeof(Vec3));
    h.Bytes(indices.data(), indices.size() * sizeof(uint32_t));
  } else if (gameObject()) {
    // Hashing the renderer's fields detects a new shape or size without generating the mesh.
    RendererShape r = RendererOf(*gameObject());
    // Tells a renderer with default values from no renderer at all, since both carry the same
    // shape, size, center and rotation.
    h.Add(r.found);
    h.Bytes(r.shape.data(), r.shape.size());
    h.Add(r.size);
    h.Add(r.center);
    h.Add(r.rotation);
  }
  return h.h;
}

}  // namespace eng::physics
