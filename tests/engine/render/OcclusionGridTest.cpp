#include "engine/render/OcclusionGrid.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/render/Renderer.h"

using eng::Mat4;
using eng::Vec3;
using eng::render::OcclusionGrid;
using Faces = OcclusionGrid::Faces;

namespace {

constexpr int kW = 320, kH = 180;

// A camera at the origin looking down +Z.
Mat4 ViewProj() {
  eng::render::Camera cam;
  cam.position = Vec3(0);
  cam.nearZ = 0.1f;
  cam.farZ = 100;
  return eng::render::ProjectionMatrix(cam, float(kW) / float(kH)) * eng::render::ViewMatrix(cam);
}

// A wall across the view at depth z, x and y from -half to half, wound counter-clockwise as
// the camera sees it.
void Wall(OcclusionGrid& g, float z, float half, Faces drawn = Faces::CounterClockwise) {
  const Vec3 p[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
  g.AddFace(p, 4, drawn);
}

}  // namespace

TEST(OcclusionGridTest, AFaceCoversTheCellsWhollyInsideItAndHidesWhatIsBehind) {
  OcclusionGrid g;
  g.Begin(kW, kH, ViewProj());
  Wall(g, 10, 2);
  // 4 m at 10 m: about 0.35 of the height and 0.2 of the width, less the cells along its edges.
  const float share = g.CoveredShare();
  EXPECT_GT(share, 0.035f);
  EXPECT_LT(share, 0.07f);
  EXPECT_TRUE(g.Covered(g.Columns() / 2, g.Rows() / 2));
  EXPECT_FALSE(g.Covered(0, 0));
  EXPECT_TRUE(g.Hides({0, 0, 15}, 1));        // behind, inside its outline
  EXPECT_FALSE(g.Hides({0, 0, 7}, 1));        // in front
  EXPECT_FALSE(g.Hides({1.8f, 0, 15}, 1));    // behind, but reaching past its edge
  EXPECT_FALSE(g.Hides({0, 0, 10.2f}, 0.5f)); // through it
}

TEST(OcclusionGridTest, OnlyTheDrawnSideOfAFaceCovers) {
  struct Case {
    const char* name;
    Faces drawn;
    bool covers;
  };
  const Case cases[] = {{"front drawn", Faces::CounterClockwise, true},
                        {"back only (culled)", Faces::Clockwise, false},
                        {"double-sided", Faces::Both, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OcclusionGrid g;
    g.Begin(kW, kH, ViewProj());
    Wall(g, 10, 2, c.drawn);
    EXPECT_EQ(g.CoveredShare() > 0, c.covers);
    EXPECT_EQ(g.Hides({0, 0, 15}, 1), c.covers);
  }
}

TEST(OcclusionGridTest, FacesAreClippedAtTheNearPlaneAndLeftOutPastTheFarPlane) {
  OcclusionGrid g;
  g.Begin(kW, kH, ViewProj());
  // A floor a metre below, from behind the camera to 30 m ahead: the lower screen.
  const Vec3 floor[4] = {{-20, -1, -5}, {20, -1, -5}, {20, -1, 30}, {-20, -1, 30}};
  g.AddFace(floor, 4, Faces::Both);
  EXPECT_TRUE(g.Covered(g.Columns() / 2, 0));
  EXPECT_FALSE(g.Covered(g.Columns() / 2, g.Rows() - 1));
  EXPECT_TRUE(g.Hides({0, -3, 8}, 0.5f));  // below the floor
  // A wall reaching beyond the far plane covers nothing.
  OcclusionGrid far;
  far.Begin(kW, kH, ViewProj());
  const Vec3 wall[4] = {{50, -50, 90}, {-50, -50, 90}, {-50, 50, 120}, {50, 50, 120}};
  far.AddFace(wall, 4, Faces::Both);
  EXPECT_EQ(far.CoveredShare(), 0.f);
}

TEST(OcclusionGridTest, CellsAlongAnEdgeStayOpen) {
  // Two walls side by side with a gap of a few pixels: the cells over the gap are not covered.
  OcclusionGrid g;
  g.Begin(kW, kH, ViewProj());
  const Vec3 left[4] = {{-6, -3, 10}, {-0.05f, -3, 10}, {-0.05f, 3, 10}, {-6, 3, 10}};
  const Vec3 right[4] = {{0.05f, -3, 10}, {6, -3, 10}, {6, 3, 10}, {0.05f, 3, 10}};
  g.AddFace(left, 4, Faces::CounterClockwise);
  g.AddFace(right, 4, Faces::CounterClockwise);
  EXPECT_FALSE(g.Covered(g.Columns() / 2, g.Rows() / 2));
  EXPECT_FALSE(g.Hides({0, 0, 20}, 0.1f));
  EXPECT_TRUE(g.Hides({-2, 0, 20}, 0.5f));
}

TEST(OcclusionGridTest, ABrokenFaceCoversNothingAndABrokenBoxIsNeverHidden) {
  OcclusionGrid g;
  g.Begin(kW, kH, ViewProj());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec3 broken[4] = {{-2, -2, 10}, {2, -2, 10}, {nan, 2, 10}, {-2, 2, 10}};
  g.AddFace(broken, 4, Faces::Both);
  EXPECT_EQ(g.CoveredShare(), 0.f);
  Wall(g, 10, 2);
  EXPECT_TRUE(g.Hides({0, 0, 15}, 1));
  EXPECT_FALSE(g.Hides({nan, 0, 15}, 1));
}
