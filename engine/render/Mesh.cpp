/*
 * Builds triangle meshes for basic solids and joins transformed meshes into one. Curved shapes
 * come from a profile revolved about Y, while boxes and planes are laid out face by face. The
 * public shape functions clamp their step counts, build the finest mesh, then add coarser meshes
 * to its `lods`, finest first, with an `error` in mesh units saying how far the facets stray from
 * the ideal surface. Appending carries those levels and errors along. Winding is counter-clockwise
 * seen from outside in a left-handed frame, and the generators, the appending and the face normal
 * computation depend on that convention.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace eng::render {

using math::kPi;

// Seeds both corners from the first vertex, so the default values of Bounds never widen the box. A
// mesh without vertices returns those defaults unchanged.
Bounds ComputeBounds(const MeshData& mesh) {
  Bounds b;
  if (mesh.vertices.empty()) return b;
  b.min = b.max = mesh.vertices[0].pos;
  for (const Vertex& v : mesh.vertices) {
    b.min = glm::min(b.min, v.pos);
    b.max = glm::max(b.max, v.pos);
  }
  return b;
}

namespace {

// Adds one level of detail only; the `lods` of either mesh are left alone. Positions, normals,
// winding, colours and the error estimate are adapted to the transform here, and part indices are
// shifted past the vertices already present.
void AppendLevel(MeshData& into, const MeshData& part, const Mat4& m) {
  const glm::mat3 m3(m);
  {
    // The longest transformed axis scales the part's error, so uneven scaling counts at its
    // largest stretch. With column lengths 1, 1 and 3, a part error of 0.02 becomes 0.06, which
    // replaces an existing 0.01.
    const float scale = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
    // Must be read before vertices are added: an empty target contributes no error of its own,
    // even if its field is negative.
    const bool first = into.vertices.empty();
    // A negative error is contagious: once either side has one, the joined mesh has -1 instead of
    // a number that covers only some of its triangles.
    if (part.error < 0 || (!first && into.error < 0)) into.error = -1;
    else into.error = std::max(first ? 0.f : into.error, part.error * scale);
  }
  // The inverse transpose keeps normals perpendicular under uneven scaling. Scaling x by 2 turns a
  // slope normal (1, 1, 0) into the direction (0.5, 1, 0), where plain multiplication would tilt
  // it the wrong way.
  const glm::mat3 nm = glm::transpose(glm::inverse(m3));
  // A negative determinant means the transform mirrors, which reverses the apparent winding of the
  // triangles.
  const bool mirror = glm::determinant(m3) < 0;
  const uint32_t base = static_cast<uint32_t>(into.vertices.size());
  into.vertices.reserve(into.vertices.size() + part.vertices.size());
  for (const Vertex& v : part.vertices) {
    Vertex o;
    o.pos = Vec3(m * Vec4(v.pos, 1));
    Vec3 n = nm * v.normal;
    float len = glm::length(n);
    // A normal that shrinks to almost nothing can't be normalised, so the untransformed one stands
    // in.
    o.normal = len > 1e-12f ? n / len : v.normal;
    o.uv = v.uv;
    into.vertices.push_back(o);
  }
  // Colours are optional, but once present they must run parallel to the vertices. If either side
  // has them, the earlier vertices are filled with white up to `base`; a part whose colour count
  // doesn't match its vertex count gets white as well.
  if (!into.colors.empty() || !part.colors.empty()) {
    into.colors.resize(base, Color{1, 1, 1, 1});
    if (part.colors.size() == part.vertices.size()) into.colors.insert(into.colors.end(), part.colors.begin(), part.colors.end());
    else into.colors.resize(into.vertices.size(), Color{1, 1, 1, 1});
  }
  into.indices.reserve(into.indices.size() + part.indices.size());
  // Integer division drops a trailing incomplete triangle.
  const size_t triCount = part.indices.size() / 3;
  for (size_t t = 0; t < triCount; ++t) {
    uint32_t a = part.indices[t * 3], b = part.indices[t * 3 + 1], c = part.indices[t * 3 + 2];
    // Swapping two corners undoes the reversal by a mirroring transform, so the outside stays
    // counter-clockwise and FaceNormal still points outwards.
    if (mirror) std::swap(b, c);
    into.indices.push_back(base + a);
    into.indices.push_back(base + b);
    into.indices.push_back(base + c);
  }
}

}  // namespace

// With levels, the missing ones are created before the part is added anywhere. Copying later would
// take a mesh that already contains the part and then append it a second time.
void Append(MeshData& into, const MeshData& part, const Mat4& m, bool withLevels) {
  if (!withLevels) {
    AppendLevel(into, part, m);
    return;
  }
  // Levels `into` does not have yet start as copies of its coarsest one.
  const size_t levels = std::max(into.lods.size(), part.lods.size());
  while (into.lods.size() < levels) {
    MeshData coarsest = into.Lod(into.lods.size());
    // The copy may be the full mesh with its own list, so this keeps levels from nesting inside
    // levels.
    coarsest.lods.clear();
    into.lods.push_back(std::move(coarsest));
  }
  for (size_t k = 0; k < levels; ++k) AppendLevel(into.lods[k], part.Lod(k + 1), m);
  AppendLevel(into, part, m);
}

// Parts are appended in order, so vertices and triangles keep the sequence of the list.
MeshData Merge(const std::vector<std::pair<MeshData, Mat4>>& parts) {
  MeshData out;
  for (const auto& [mesh, m] : parts) Append(out, mesh, m);
  return out;
}

// The cross product takes the third corner's edge first, which gives the outward normal for
// counter-clockwise triangles in this left-handed frame. A triangle number past the end or a
// triangle without area yields zero; a vertex index out of range throws through `at`.
Vec3 FaceNormal(const MeshData& mesh, size_t tri) {
  if (tri * 3 + 2 >= mesh.indices.size()) return Vec3(0);
  const Vec3& p0 = mesh.vertices.at(mesh.indices[tri * 3]).pos;
  const Vec3& p1 = mesh.vertices.at(mesh.indices[tri * 3 + 1]).pos;
  const Vec3& p2 = mesh.vertices.at(mesh.indices[tri * 3 + 2]).pos;
  Vec3 n = glm::cross(p2 - p0, p1 - p0);
  float len = glm::length(n);
  return len > 1e-12f ? n / len : Vec3(0);
}

namespace prim {
namespace {

uint32_t AddVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// a, b, c counter-clockwise as seen from outside.
void AddTri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.push_back(a);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

// Corners counter-clockwise as seen from outside: bottom-left, bottom-right, top-right, top-left.
void AddQuad(MeshData& m, uint32_t bl, uint32_t br, uint32_t tr, uint32_t tl) {
  // Both triangles share the diagonal from bottom-left to top-right and keep the quad's winding.
  AddTri(m, bl, br, tr);
  AddTri(m, bl, tr, tl);
}

// Face frame: outward normal n, "up" v; "right" as seen from outside is cross(n, v)
// (left-handed: right = up x forward with forward = -n).
struct FaceFrame {
  Vec3 n, u, v;
};
const FaceFrame kFaces[6] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};

float Dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }

// One point of a surface of revolution about Y.
struct ProfilePoint {
  float r, y;     // radius from the axis, height
  float nr, ny;   // normal in the (radial, up) plane
  bool planarUv;  // caps: uv from x/z instead of around/along
};

// Revolves strips of profile points. Within a strip consecutive points are joined; a strip's
// normal must lie on the outer side of its direction: for the direction t = (dr, dy) the normal
// is (-dy, dr) (top-to-bottom on the outside, centre-outwards on a top cap).
MeshData Lathe(const std::vector<std::vector<ProfilePoint>>& strips, int segments, float uvRadius) {
  // Strips share no vertices, even where they meet. That keeps a hard edge between a cylinder's
  // wall and its caps, since each side has its own normals.
  MeshData m;
  segments = std::max(3, segments);
  // One extra column repeats the first position at the seam, so u can reach 1 there instead of
  // running back to 0 across the last segment.
  const int cols = segments + 1;
  for (const auto& strip : strips) {
    if (strip.size() < 2) continue;
    float total = 0;
    for (size_t i = 1; i < strip.size(); ++i)
      total += std::hypot(strip[i].r - strip[i - 1].r, strip[i].y - strip[i - 1].y);
    // A strip whose points coincide has no length; 1 avoids dividing zero by zero in the v
    // coordinate.
    if (total <= 0) total = 1;
    std::vector<uint32_t> rowStart;
    float along = 0;
    for (size_t i = 0; i < strip.size(); ++i) {
      if (i > 0) along += std::hypot(strip[i].r - strip[i - 1].r, strip[i].y - strip[i - 1].y);
      const ProfilePoint& p = strip[i];
      rowStart.push_back(static_cast<uint32_t>(m.vertices.size()));
      for (int j = 0; j < cols; ++j) {
        float uCol = (p.r <= 0 && j < segments) ? (j + 0.5f) / segments : float(j) / segments;
        float phi = 2 * kPi * float(j) / segments;
        float c = std::cos(phi), s = std::sin(phi);
        // The closing column uses the exact values of column 0. The sine of a rounded full turn is
        // not quite zero and would leave a hairline gap at the seam.
        if (j == segments) c = 1, s = 0;
        Vec3 pos(p.r * c, p.y, p.r * s);
        Vec3 n = glm::normalize(Vec3(p.nr * c, p.ny, p.nr * s));
        // Planar caps map x from -uvRadius..uvRadius to u 0..1 and flip z, so z = uvRadius lands
        // at v = 0.
        Vec2 uv = p.planarUv ? Vec2(0.5f + pos.x / (2 * uvRadius), 0.5f - pos.z / (2 * uvRadius))
                             : Vec2(uCol, along / total);
        AddVertex(m, pos, n, uv);
      }
    }
    for (size_t i = 0; i + 1 < strip.size(); ++i) {
      // A row on the axis collapses to one position, so the triangle with two corners there has no
      // area and is left out. A strip with both ends on the axis adds no triangles, as with a
      // cylinder of radius zero.
      const bool topPole = strip[i].r <= 0, bottomPole = strip[i + 1].r <= 0;
      if (topPole && bottomPole) continue;
      for (int j = 0; j < segments; ++j) {
        uint32_t t0 = rowStart[i] + j, t1 = rowStart[i] + j + 1;
        uint32_t b0 = rowStart[i + 1] + j, b1 = rowStart[i + 1] + j + 1;
        if (!bottomPole) AddTri(m, b0, b1, t1);
        if (!topPole) AddTri(m, b0, t1, t0);
      }
    }
  }
  return m;
}

// Up to two coarser step counts for a shape drawn with `n` steps: halving, never below `minN`.
std::vector<int> CoarserSteps(int n, int minN) {
  std::vector<int> out;
  int cur = n;
  while (out.size() < 2) {
    const int next = std::max(minN, cur / 2);
    if (next >= cur) break;
    out.push_back(next);
    cur = next;
  }
  return out;
}

// How far the chords of a circle of radius r cut into it with `perTurn` segments a turn.
float Sag(float r, int perTurn) { return std::fabs(r) * (1 - std::cos(kPi / float(std::max(3, perTurn)))); }

std::vector<ProfilePoint> TopCap(float r, float y) { return {{0, y, 0, 1, true}, {r, y, 0, 1, true}}; }
// Runs from rim to centre, opposite to TopCap, because the direction of a strip decides which way
// its triangles face.
std::vector<ProfilePoint> BottomCap(float r, float y) {
  return {{r, y, 0, -1, true}, {0, y, 0, -1, true}};
}

// The level builders make a single mesh and leave `error` and `lods` to their callers. Step counts
// must be clamped beforehand: zero segments here or zero rings in a sphere would divide by zero.
MeshData RoundedBoxLevel(Vec3 size, float r, int segments);
MeshData CylinderLevel(float radius, float height, int segments);
MeshData ConeLevel(float radius, float height, int segments);
MeshData SphereLevel(float radius, int rings, int segments);
MeshData CapsuleLevel(float radius, float height, int segments);
MeshData TorusLevel(float major, float minor, int seg, int sides);

}  // namespace

MeshData Box(Vec3 size) {
  MeshData m;
  m.error = 0;
  const Vec3 h = glm::abs(size) * 0.5f;
  for (const FaceFrame& f : kFaces) {
    const float hn = Dot(glm::abs(f.n), h), hu = Dot(glm::abs(f.u), h), hv = Dot(glm::abs(f.v), h);
    const Vec3 c = f.n * hn;
    uint32_t bl = AddVertex(m, c - f.u * hu - f.v * hv, f.n, {0, 1});
    uint32_t br = AddVertex(m, c + f.u * hu - f.v * hv, f.n, {1, 1});
    uint32_t tr = AddVertex(m, c + f.u * hu + f.v * hv, f.n, {1, 0});
    uint32_t tl = AddVertex(m, c - f.u * hu + f.v * hv, f.n, {0, 0});
    AddQuad(m, bl, br, tr, tl);
  }
  return m;
}

// The radius is limited to the smallest half extent, so opposite roundings can meet but not
// overlap. If almost nothing is left of it, a plain box without coarser levels is returned.
MeshData RoundedBox(Vec3 size, float radius, int segments) {
  const Vec3 h = glm::abs(size) * 0.5f;
  const float r = std::min(radius, std::min(h.x, std::min(h.y, h.z)));
  if (r <= 1e-5f) return Box(size);
  segments = std::max(1, segments);
  MeshData m = RoundedBoxLevel(size, r, segments);
  // A face covers 45 degrees of each rounded edge in `segments` steps, so a full turn has 8 *
  // segments. For radius 0.1 and 4 segments the error is about 0.0005, then 0.0076 for the
  // one-step level and 0.041 for the box.
  m.error = Sag(r, 8 * segments);
  if (segments > 1) {
    m.lods.push_back(RoundedBoxLevel(size, r, 1));
    m.lods.back().error = Sag(r, 8);
  }
  m.lods.push_back(Box(size));
  m.lods.back().error = r * (std::sqrt(2.f) - 1);  // a sharp edge in place of the rounded one
  return m;
}

MeshData Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  MeshData m = CylinderLevel(radius, height, segments);
  m.error = Sag(radius, segments);
  for (int n : CoarserSteps(segments, 6)) {
    m.lods.push_back(CylinderLevel(radius, height, n));
    m.lods.back().error = Sag(radius, n);
  }
  return m;
}

MeshData Cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  MeshData m = ConeLevel(radius, height, segments);
  m.error = Sag(radius, segments);
  for (int n : CoarserSteps(segments, 6)) {
    m.lods.push_back(ConeLevel(radius, height, n));
    m.lods.back().error = Sag(radius, n);
  }
  return m;
}

MeshData Sphere(float radius, int rings, int segments) {
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  MeshData m = SphereLevel(radius, rings, segments);
  // Rings span only half a turn from pole to pole, hence twice as many for a full circle. The
  // worse of the two directions counts.
  m.error = std::max(Sag(radius, segments), Sag(radius, 2 * rings));
  for (int n : CoarserSteps(segments, 6)) {
    // Rings shrink in proportion to the segments but stop at 3, or at the original count if lower.
    // With 8 rings and 24 segments, the levels get 4 rings at 12 segments and 3 at 6.
    const int r = std::max(std::min(rings, 3), rings * n / segments);
    m.lods.push_back(SphereLevel(radius, r, n));
    m.lods.back().error = std::max(Sag(radius, n), Sag(radius, 2 * r));
  }
  return m;
}

MeshData Capsule(float radius, float height, int segments) {
  segments = std::max(3, segments);
  MeshData m = CapsuleLevel(radius, height, segments);
  m.error = Sag(radius, segments);
  for (int n : CoarserSteps(segments, 6)) {
    m.lods.push_back(CapsuleLevel(radius, height, n));
    m.lods.back().error = Sag(radius, n);
  }
  return m;
}

MeshData Torus(float major, float minor, int seg, int sides) {
  seg = std::max(3, seg);
  sides = std::max(3, sides);
  MeshData m = TorusLevel(major, minor, seg, sides);
  // The outer rim is the largest circle around the axis and so has the deepest chords; the tube's
  // own circle is measured separately.
  m.error = std::max(Sag(major + minor, seg), Sag(minor, sides));
  for (int n : CoarserSteps(seg, 6)) {
    // The tube keeps at least 6 sides, or its original count if lower: 12 sides with 24 segments
    // become 6 at both 12 and 6 segments.
    const int s = std::max(std::min(sides, 6), sides * n / seg);
    m.lods.push_back(TorusLevel(major, minor, n, s));
    m.lods.back().error = std::max(Sag(major + minor, n), Sag(minor, s));
  }
  return m;
}

namespace {

// Lays a grid on each face of the sharp box, pulls each point to the nearest point of a box
// smaller by r, then pushes it back out by r. Flat areas keep the face normal, while edges and
// corners become round. Needs r above zero and no larger than any half extent.
MeshData RoundedBoxLevel(Vec3 size, float r, int segments) {
  const Vec3 h = glm::abs(size) * 0.5f;
  const Vec3 inner = h - Vec3(r);
  // Sample offsets along one face axis of half extent `half`: the flat middle plus `segments`
  // steps of the rounded band on either side (evenly spaced in angle up to 45 degrees).
  auto samples = [&](float half) {
    std::vector<float> s;
    const float flat = half - r;
    // The tangent spacing makes the resulting normals turn by equal angles. With half extent 1, r
    // 0.25 and one segment, the samples are -1, -0.75, 0.75 and 1.
    for (int k = segments; k >= 0; --k) s.push_back(-(flat + r * std::tan(kPi / 4 * float(k) / segments)));
    for (int k = 0; k <= segments; ++k) {
      float v = flat + r * std::tan(kPi / 4 * float(k) / segments);
      if (k == 0 && v - s.back() < 1e-5f) continue;  // no flat middle on this axis
      s.push_back(v);
    }
    return s;
  };
  MeshData m;
  for (const FaceFrame& f : kFaces) {
    const float hn = Dot(glm::abs(f.n), h), hu = Dot(glm::abs(f.u), h), hv = Dot(glm::abs(f.v), h);
    const std::vector<float> su = samples(hu), sv = samples(hv);
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (float b : sv) {
      for (float a : su) {
        Vec3 q = f.n * hn + f.u * a + f.v * b;
        Vec3 in = glm::clamp(q, -inner, inner);
        Vec3 d = q - in;
        Vec3 n = glm::length(d) > 1e-9f ? glm::normalize(d) : f.n;
        AddVertex(m, in + n * r, n, {0.5f + a / (2 * hu), 0.5f - b / (2 * hv)});
      }
    }
    const uint32_t w = static_cast<uint32_t>(su.size());
    for (uint32_t j = 0; j + 1 < sv.size(); ++j)
      for (uint32_t i = 0; i + 1 < w; ++i)
        AddQuad(m, base + j * w + i, base + j * w + i + 1, base + (j + 1) * w + i + 1, base + (j + 1) * w + i);
  }
  return m;
}

MeshData CylinderLevel(float radius, float height, int segments) {
  const float r = std::fabs(radius), hy = std::fabs(height) * 0.5f;
  return Lathe({TopCap(r, hy), {{r, hy, 1, 0, false}, {r, -hy, 1, 0, false}}, BottomCap(r, -hy)}, segments,
               std::max(r, 1e-6f));
}

MeshData ConeLevel(float radius, float height, int segments) {
  const float r = std::fabs(radius), h = std::fabs(height), hy = h * 0.5f;
  const float len = std::max(std::hypot(r, h), 1e-9f);
  // The normal is perpendicular to the slope: radius 3 and height 4 give (0.8, 0.6). The tip
  // repeats per column, so its normals can differ around the axis.
  const float nr = h / len, ny = r / len;
  return Lathe({{{0, hy, nr, ny, false}, {r, -hy, nr, ny, false}}, BottomCap(r, -hy)}, segments,
               std::max(r, 1e-6f));
}

MeshData SphereLevel(float radius, int rings, int segments) {
  const float r = std::fabs(radius);
  std::vector<ProfilePoint> strip;
  for (int i = 0; i <= rings; ++i) {
    float th = kPi * float(i) / rings;
    // The sine of a rounded pi is not exactly zero. Forcing it puts the last ring on the axis,
    // where Lathe recognises it as a pole.
    float s = i == rings ? 0 : std::sin(th), c = std::cos(th);
    strip.push_back({r * s, r * c, s, c, false});
  }
  return Lathe({strip}, segments, std::max(r, 1e-6f));
}

MeshData CapsuleLevel(float radius, float height, int segments) {
  const float r = std::fabs(radius);
  // The height includes both round ends: radius 0.5 and height 2 leave a straight half length of
  // 0.5. A height below twice the radius gives a sphere.
  const float half = std::max(0.f, std::fabs(height) * 0.5f - r);
  const int hr = std::max(2, segments / 4);
  std::vector<ProfilePoint> strip;
  for (int i = 0; i <= hr; ++i) {
    float th = kPi * 0.5f * float(i) / hr;
    float s = std::sin(th), c = i == hr ? 0 : std::cos(th);
    strip.push_back({r * s, half + r * c, s, c, false});
  }
  // Repeating the equator row at the lower height creates the straight wall between the halves.
  // Without a wall the row would only duplicate the previous one, so it is skipped.
  for (int i = half > 1e-5f ? 0 : 1; i <= hr; ++i) {
    float th = kPi * 0.5f + kPi * 0.5f * float(i) / hr;
    float s = i == hr ? 0 : std::sin(th), c = i == 0 ? 0 : std::cos(th);
    strip.push_back({r * s, -half + r * c, s, c, false});
  }
  return Lathe({strip}, segments, std::max(r, 1e-6f));
}

}  // namespace

// Lies in the XZ plane facing up, with the second size component running along z. Only the upper
// side has triangles.
MeshData Plane(Vec2 size) {
  MeshData m;
  m.error = 0;
  const float hx = std::fabs(size.x) * 0.5f, hz = std::fabs(size.y) * 0.5f;
  const Vec3 n(0, 1, 0);
  uint32_t bl = AddVertex(m, {-hx, 0, -hz}, n, {0, 1});
  uint32_t br = AddVertex(m, {hx, 0, -hz}, n, {1, 1});
  uint32_t tr = AddVertex(m, {hx, 0, hz}, n, {1, 0});
  uint32_t tl = AddVertex(m, {-hx, 0, hz}, n, {0, 0});
  AddQuad(m, bl, br, tr, tl);
  return m;
}

namespace {

MeshData TorusLevel(float major, float minor, int seg, int sides) {
  const float R = std::fabs(major), r = std::fabs(minor);
  std::vector<ProfilePoint> strip;
  // Start at the top of the tube and walk outwards and down (the normal stays on the outside).
  for (int k = 0; k <= sides; ++k) {
    float th = kPi * 0.5f - 2 * kPi * float(k) / sides;
    float c = std::cos(th), s = std::sin(th);
    // The closing row takes the top's exact values, so rounding over a whole turn doesn't open the
    // tube. It stays a separate row because v ends at 1 here and starts at 0 on the first.
    if (k == sides) c = 0, s = 1;
    strip.push_back({R + r * c, r * s, c, s, false});
  }
  return Lathe({strip}, seg, std::max(R + r, 1e-6f));
}

}  // namespace

}  // namespace prim
}  // namespace eng::render
