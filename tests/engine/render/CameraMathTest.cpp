// The camera conventions both renderers share: left-handed, looking along the rotation's +Z.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"

using namespace eng;
using namespace eng::render;

namespace {

constexpr float kW = 800, kH = 600;

// At 90 degrees of vertical view, half the visible height equals the distance, which keeps the
// expected pixels easy to work out.
Camera LookingFrom(Vec3 pos, Vec3 dir) {
  Camera c;
  c.position = pos;
  c.rotation = math::LookRotation(dir);
  c.fovYDeg = 90;
  return c;
}

// The view matrix is applied first, then the projection. The result of ProjectToScreen goes to
// `ahead` when a caller asks for it, and the pixel is returned either way.
Vec2 Project(const Camera& c, Vec3 world, bool* ahead = nullptr) {
  const Mat4 vp = ProjectionMatrix(c, kW / kH) * ViewMatrix(c);
  Vec2 px;
  const bool front = ProjectToScreen(vp, world, kW, kH, px);
  if (ahead) *ahead = front;
  return px;
}

TEST(CameraMath, PointsAheadLandOnScreenRightIsRightUpIsUp) {
  for (Vec3 dir : {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(1, -1, 1)}) {
    SCOPED_TRACE(testing::Message() << "looking " << dir.x << "," << dir.y << "," << dir.z);
    const Camera c = LookingFrom({1, 2, 3}, dir);
    const Quat q = c.rotation;
    const Vec3 ahead = c.position + q * Vec3(0, 0, 5);
    bool front = false;
    const Vec2 mid = Project(c, ahead, &front);
    EXPECT_TRUE(front);
    EXPECT_NEAR(mid.x, kW / 2, 1e-2f);
    EXPECT_NEAR(mid.y, kH / 2, 1e-2f);
    const Vec2 right = Project(c, ahead + q * Vec3(1, 0, 0));
    // One unit right at 5 ahead is a fifth of the half height, 300 / 5 = 60 pixels, so a margin of
    // 10 settles the direction without fixing the scale.
    EXPECT_GT(right.x, mid.x + 10);
    EXPECT_NEAR(right.y, mid.y, 1e-2f);
    const Vec2 up = Project(c, ahead + q * Vec3(0, 1, 0));
    EXPECT_LT(up.y, mid.y - 10) << "pixels count down from the top";
    // 90 degrees of vertical view: 5 up at 5 ahead sits on the top edge.
    EXPECT_NEAR(Project(c, ahead + q * Vec3(0, 5, 0)).y, 0, 0.05f);
    Project(c, c.position - q * Vec3(0, 0, 5), &front);
    EXPECT_FALSE(front) << "behind the camera";
  }
}

TEST(CameraMath, DepthGrowsWithDistanceBetweenNearAndFar) {
  Camera c = LookingFrom({0, 0, 0}, {0, 0, 1});
  c.nearZ = 0.5f;
  c.farZ = 100;
  const Mat4 vp = ProjectionMatrix(c, 1) * ViewMatrix(c);
  auto ndcZ = [&](float z) {
    const Vec4 p = vp * Vec4(0, 0, z, 1);
    // Dividing by w gives the depth after perspective, from -1 at the near plane to 1 at the far
    // plane.
    return p.z / p.w;
  };
  EXPECT_NEAR(ndcZ(0.5f), -1, 1e-4f);
  EXPECT_NEAR(ndcZ(100), 1, 1e-4f);
  EXPECT_LT(ndcZ(10), ndcZ(20));
}

// With a zero angle, equal near and far planes and a zero aspect ratio, a plain perspective
// formula would divide by zero. Each entry of the matrix must still be a finite number.
TEST(CameraMath, DegenerateSettingsStillGiveAUsableProjection) {
  Camera c = LookingFrom({0, 0, 0}, {0, 0, 1});
  c.fovYDeg = 0;
  c.nearZ = 0;
  c.farZ = 0;
  const Mat4 p = ProjectionMatrix(c, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
}

}  // namespace
