#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/Mesh.h"

using namespace eng;
using namespace eng::render;

namespace {

// Signed volume with our winding (counter-clockwise from outside, left-handed): positive when
// every face points outwards, and equal to the enclosed volume for a closed mesh.
float SignedVolume(const MeshData& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3& a = m.vertices[m.indices[t]].pos;
    const Vec3& b = m.vertices[m.indices[t + 1]].pos;
    const Vec3& c = m.vertices[m.indices[t + 2]].pos;
    v += glm::dot(a, glm::cross(c, b)) / 6.0;
  }
  return float(v);
}

struct PrimCase {
  const char* name;
  std::function<MeshData()> build;
  Vec3 size;                                  // expected bounds size (centred at the origin)
  std::function<Vec3(const Vec3&)> coreOf;    // nearest point of the shape's "core" to a surface point
  float volume;                               // expected enclosed volume, 0 for open meshes
  float volumeTolerance;                      // relative
};

Vec3 Origin(const Vec3&) { return Vec3(0); }

const float kPi = math::kPi;
const Vec3 kAnySize(-1);  // bounds not checked

std::vector<PrimCase> Cases() {
  return {
      {"Box", [] { return prim::Box({2, 1, 0.5f}); }, {2, 1, 0.5f}, Origin, 1.0f, 1e-4f},
      {"RoundedBox", [] { return prim::RoundedBox({2, 1, 0.6f}, 0.1f, 3); }, {2, 1, 0.6f},
       [](const Vec3& p) { return glm::clamp(p, Vec3(-0.9f, -0.4f, -0.2f), Vec3(0.9f, 0.4f, 0.2f)); },
       // inner box (1.8, 0.8, 0.4) grown by a ball of radius 0.1
       0.576f + 0.2f * (1.44f + 0.32f + 0.72f) + kPi * 0.01f * 3.0f + 4.f / 3 * kPi * 0.001f, 0.01f},
      {"RoundedBoxRadiusClamped", [] { return prim::RoundedBox({1, 1, 0.2f}, 5.f, 2); }, {1, 1, 0.2f},
       [](const Vec3& p) { return glm::clamp(p, Vec3(-0.4f, -0.4f, 0), Vec3(0.4f, 0.4f, 0)); }, 0, 0},
      {"Cylinder", [] { return prim::Cylinder(0.5f, 2, 24); }, {1, 2, 1},
       [](const Vec3& p) { return Vec3(0, glm::clamp(p.y, -0.999f, 0.999f), 0); },
       kPi * 0.25f * 2 * (24 / (2 * kPi) * std::sin(2 * kPi / 24)), 1e-3f},
      {"Cone", [] { return prim::Cone(0.5f, 1, 32); }, {1, 1, 1}, [](const Vec3&) { return Vec3(0, -0.25f, 0); },
       kPi * 0.25f / 3 * (32 / (2 * kPi) * std::sin(2 * kPi / 32)), 1e-3f},
      {"Sphere", [] { return prim::Sphere(1, 16, 24); }, {2, 2, 2}, Origin, 4.f / 3 * kPi, 0.05f},
      {"Capsule", [] { return prim::Capsule(0.3f, 1.8f, 16); }, {0.6f, 1.8f, 0.6f},
       [](const Vec3& p) { return Vec3(0, glm::clamp(p.y, -0.6f, 0.6f), 0); },
       kPi * 0.09f * 1.2f + 4.f / 3 * kPi * 0.027f, 0.05f},
      {"CapsuleShorterThanItsWidth", [] { return prim::Capsule(0.5f, 0.2f, 12); }, {1, 1, 1}, Origin,
       4.f / 3 * kPi * 0.125f, 0.15f},
      {"Plane", [] { return prim::Plane({3, 2}); }, {3, 0, 2}, [](const Vec3& p) { return p - Vec3(0, 1, 0); }, 0,
       0},
      {"Torus", [] { return prim::Torus(1, 0.25f, 32, 16); }, {2.5f, 0.5f, 2.5f},
       [](const Vec3& p) {
         Vec2 xz(p.x, p.z);
         xz = glm::normalize(xz);
         return Vec3(xz.x, 0, xz.y);
       },
       2 * kPi * kPi * 1 * 0.0625f, 0.05f},
      {"TinySegmentsClamped", [] { return prim::Sphere(1, 0, 0); }, kAnySize, Origin, 0, 0},
  };
}

void PrintTo(const PrimCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveTest : public ::testing::TestWithParam<PrimCase> {};

// Indices in range, unit normals pointing away from the shape's core, and counter-clockwise
// faces (from outside) that agree with their vertex normals.
void ExpectValidSurface(const MeshData& m, const std::function<Vec3(const Vec3&)>& coreOf) {
  ASSERT_FALSE(m.Empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());

  for (const Vertex& v : m.vertices) {
    EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
    const Vec3 away = v.pos - coreOf(v.pos);
    if (glm::length(away) > 1e-4f) {
      EXPECT_GT(glm::dot(v.normal, away), 0.f) << "vertex at " << v.pos.x << "," << v.pos.y << "," << v.pos.z;
    }
  }
  int degenerate = 0;
  for (size_t t = 0; t < m.indices.size() / 3; ++t) {
    const Vec3 fn = FaceNormal(m, t);
    if (glm::length(fn) < 0.5f) {
      ++degenerate;
      continue;
    }
    const Vec3 vn = m.vertices[m.indices[t * 3]].normal + m.vertices[m.indices[t * 3 + 1]].normal +
                    m.vertices[m.indices[t * 3 + 2]].normal;
    EXPECT_GT(glm::dot(fn, vn), 0.f) << "triangle " << t;
  }
  EXPECT_EQ(degenerate, 0);
}

TEST_P(PrimitiveTest, IndicesNormalsWindingAndBounds) {
  const PrimCase& c = GetParam();
  const MeshData m = c.build();
  ExpectValidSurface(m, c.coreOf);
  if (HasFatalFailure()) return;

  const Bounds b = ComputeBounds(m);
  if (c.size != kAnySize) {
  EXPECT_NEAR(b.Center().x, 0, 1e-4f);
  EXPECT_NEAR(b.Center().y, 0, 1e-4f);
  EXPECT_NEAR(b.Center().z, 0, 1e-3f);
  // Lathed shapes touch their bounding box only at the sampled angles.
  EXPECT_NEAR(b.Size().x, c.size.x, 1e-3f);
  EXPECT_NEAR(b.Size().y, c.size.y, 1e-3f);
  EXPECT_NEAR(b.Size().z, c.size.z, c.size.z * 0.02f + 1e-4f);
  }

  if (c.volume > 0) {
    EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * c.volumeTolerance);
  } else if (c.size.y != 0) {
    EXPECT_GT(SignedVolume(m), 0.f);
  }
}

// The stand-ins the renderer swaps in from afar: valid surfaces of the same shape, each with
// fewer triangles than the level before, covering nearly the same box.
TEST_P(PrimitiveTest, DetailLevelsAreCoarserVersionsOfTheSameShape) {
  const PrimCase& c = GetParam();
  const MeshData m = c.build();
  const Bounds full = ComputeBounds(m);
  size_t prevTris = m.indices.size() / 3;
  for (size_t k = 0; k < m.lods.size(); ++k) {
    SCOPED_TRACE("level " + std::to_string(k + 1));
    const MeshData& lod = m.lods[k];
    EXPECT_TRUE(lod.lods.empty());
    ExpectValidSurface(lod, c.coreOf);
    if (HasFatalFailure()) return;
    const size_t tris = lod.indices.size() / 3;
    EXPECT_LT(tris, prevTris);
    prevTris = tris;
    const Bounds b = ComputeBounds(lod);
    for (int a = 0; a < 3; ++a) {
      EXPECT_LE(b.max[a], full.max[a] + 1e-4f);
      EXPECT_GE(b.min[a], full.min[a] - 1e-4f);
      EXPECT_GE(b.Size()[a], full.Size()[a] * 0.8f - 1e-4f) << "axis " << a;
    }
    if (c.volume > 0) {
      EXPECT_GT(SignedVolume(lod), c.volume * 0.6f);
    }
  }
}

// Each level says how far it strays from the shape (the renderer swaps by it): known, and
// growing as the levels get coarser. Vertices lie on the shape, so every vertex of a coarser
// level is within the finer level's reach plus its own error of the full mesh's surface.
TEST_P(PrimitiveTest, DetailLevelsStrayFurtherAsTheyCoarsen) {
  const PrimCase& c = GetParam();
  const MeshData m = c.build();
  EXPECT_GE(m.error, 0.f);
  float prev = m.error;
  for (const MeshData& lod : m.lods) {
    EXPECT_GT(lod.error, prev);
    prev = lod.error;
  }
}

TEST(MeshTest, LevelErrorsMatchTheGeometryAndMergeKeepsTheLargestScaled) {
  const float r = 0.1f;
  const MeshData rounded = prim::RoundedBox({1, 1, 1}, r, 3);
  ASSERT_EQ(rounded.lods.size(), 2u);
  EXPECT_NEAR(rounded.lods.back().error, r * (std::sqrt(2.f) - 1), 1e-5f);  // the plain box
  // A sphere's chords cut in by r(1 - cos(pi / n)) with n segments a turn; its vertices are on it.
  const MeshData ball = prim::Sphere(1, 8, 16);
  EXPECT_NEAR(ball.error, 1 - std::cos(kPi / 16), 1e-5f);
  for (const Vertex& v : ball.vertices) EXPECT_NEAR(glm::length(v.pos), 1, 1e-4f);
  // Merged: the largest error of the parts, scaled with them; an unknown part makes it unknown.
  const MeshData merged = Merge({{prim::Box(Vec3(1)), Mat4(1)}, {ball, glm::scale(Mat4(1), Vec3(3))}});
  EXPECT_NEAR(merged.error, 3 * ball.error, 1e-4f);
  MeshData custom = prim::Box(Vec3(1));
  custom.error = -1;
  EXPECT_LT(Merge({{prim::Box(Vec3(1)), Mat4(1)}, {custom, Mat4(1)}}).error, 0.f);
}

TEST(MeshTest, CurvedPrimitivesComeWithDetailLevelsFlatOnesWithout) {
  EXPECT_TRUE(prim::Box({1, 1, 1}).lods.empty());
  EXPECT_TRUE(prim::Plane({1, 1}).lods.empty());
  EXPECT_TRUE(prim::RoundedBox({1, 1, 1}, 0).lods.empty());  // no rounding: a plain box
  const MeshData rounded = prim::RoundedBox({1, 1, 1}, 0.1f, 3);
  ASSERT_EQ(rounded.lods.size(), 2u);
  EXPECT_EQ(rounded.lods.back().indices.size(), prim::Box({1, 1, 1}).indices.size());
  EXPECT_FALSE(prim::Sphere(1).lods.empty());
  EXPECT_TRUE(prim::Cylinder(1, 1, 6).lods.empty());  // already as coarse as it gets
  EXPECT_EQ(&rounded.Lod(0), &rounded);
  EXPECT_EQ(&rounded.Lod(7), &rounded.lods.back());
}

TEST(MeshTest, MergeBuildsEachLevelFromTheSameLevelOfEveryPart) {
  const MeshData box = prim::Box({1, 1, 1});
  const MeshData ball = prim::Sphere(0.5f, 10, 16);  // two coarser levels
  ASSERT_EQ(ball.lods.size(), 2u);
  const Mat4 up = glm::translate(Mat4(1), Vec3(0, 1, 0));
  const MeshData merged = Merge({{box, Mat4(1)}, {ball, up}});
  ASSERT_EQ(merged.lods.size(), 2u);
  EXPECT_EQ(merged.indices.size(), box.indices.size() + ball.indices.size());
  for (size_t k = 0; k < 2; ++k) {
    const MeshData& lod = merged.lods[k];
    EXPECT_EQ(lod.vertices.size(), box.vertices.size() + ball.lods[k].vertices.size());
    EXPECT_EQ(lod.indices.size(), box.indices.size() + ball.lods[k].indices.size());
    for (uint32_t i : lod.indices) ASSERT_LT(i, lod.vertices.size());
    EXPECT_NEAR(ComputeBounds(lod).max.y, 1.5f, 1e-4f);  // the ball was moved with its levels
  }
  // Appending a plain part to a mesh with levels extends every level.
  MeshData grown = merged;
  Append(grown, box, glm::translate(Mat4(1), Vec3(3, 0, 0)));
  for (const MeshData& lod : grown.lods) EXPECT_NEAR(ComputeBounds(lod).max.x, 3.5f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Prim, PrimitiveTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, PlaneFacesUpWithImageTopTowardsPlusZ) {
  const MeshData m = prim::Plane({2, 2});
  for (const Vertex& v : m.vertices) {
    EXPECT_EQ(v.normal, Vec3(0, 1, 0));
    // uv (0,0) is the top-left of an image seen from above with +Z up and +X right.
    EXPECT_FLOAT_EQ(v.uv.x, v.pos.x > 0 ? 1.f : 0.f);
    EXPECT_FLOAT_EQ(v.uv.y, v.pos.z > 0 ? 0.f : 1.f);
  }
}

TEST(MeshTest, MergeTransformsPositionsNormalsAndKeepsMirroredFacesOutward) {
  const MeshData box = prim::Box({1, 1, 1});
  const Mat4 right = glm::translate(Mat4(1), Vec3(2, 0, 0));
  const Mat4 mirrored = glm::scale(glm::translate(Mat4(1), Vec3(-2, 0, 0)), Vec3(-1, 1, 1));
  const MeshData merged = Merge({{box, right}, {box, mirrored}});
  EXPECT_EQ(merged.vertices.size(), box.vertices.size() * 2);
  EXPECT_EQ(merged.indices.size(), box.indices.size() * 2);
  for (uint32_t i : merged.indices) ASSERT_LT(i, merged.vertices.size());
  const Bounds b = ComputeBounds(merged);
  EXPECT_NEAR(b.min.x, -2.5f, 1e-5f);
  EXPECT_NEAR(b.max.x, 2.5f, 1e-5f);
  EXPECT_NEAR(SignedVolume(merged), 2.f, 1e-4f);
  for (size_t t = 0; t < merged.indices.size() / 3; ++t) {
    const Vec3 vn = merged.vertices[merged.indices[t * 3]].normal;
    EXPECT_GT(glm::dot(FaceNormal(merged, t), vn), 0.99f) << "triangle " << t;
  }
}

TEST(MeshTest, MergeUsesInverseTransposeForNonUniformScale) {
  // A sphere stretched into an ellipsoid: the true normal is proportional to (x/a^2, y/b^2, z/c^2).
  const Vec3 s(3, 1, 0.5f);
  const MeshData m = Merge({{prim::Sphere(1, 8, 12), glm::scale(Mat4(1), s)}});
  for (const Vertex& v : m.vertices) {
    const Vec3 expected = glm::normalize(v.pos / (s * s));
    EXPECT_GT(glm::dot(v.normal, expected), 0.9999f);
  }
}

TEST(MeshTest, BoundsOfEmptyMeshAreZero) {
  const Bounds b = ComputeBounds(MeshData{});
  EXPECT_EQ(b.min, Vec3(0));
  EXPECT_EQ(b.max, Vec3(0));
  EXPECT_EQ(glm::length(FaceNormal(MeshData{}, 0)), 0.f);
}

}  // namespace
