// The GL renderer drawing into a real (offscreen) context, checked by its pixels. Skipped when
// no OpenGL 3.3 context can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "GLTestContext.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "tests/support/AllocCounter.h"

using namespace eng;
using namespace eng::render;

namespace {

constexpr int kW = 320, kH = 240;

struct Rgb {
  int r, g, b;
  int Lum() const { return (r * 3 + g * 5 + b * 2) / 10; }
  bool Near(Rgb o, int tol) const { return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Rgb At(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  Rgb At(Vec2 p) const { return At(int(p.x), int(p.y)); }
  int Count(const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }
};

Rgb Byte(Color c) { return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))}; }

Mat4 At(Vec3 p, Vec3 scale = Vec3(1)) { return glm::scale(glm::translate(Mat4(1), p), scale); }

Camera LookAt(Vec3 from, Vec3 to) {
  Camera c;
  c.position = from;
  c.rotation = math::LookRotation(to - from);
  return c;
}

Lighting Plain() {
  Lighting l;
  l.shadows = false;
  l.fogStart = 500;
  l.fogEnd = 600;
  return l;
}

DrawItem Unlit(MeshId mesh, const Mat4& model, Color c) {
  DrawItem d;
  d.mesh = mesh;
  d.model = model;
  d.material.color = c;
  d.material.unlit = true;
  return d;
}

class GLRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ctx_ = std::make_unique<render_test::GLTestContext>();
    if (!ctx_->Create(kW, kH)) {
      skipReason_ = ctx_->Error();
      return;
    }
    renderer_ = CreateGLRenderer();
    if (!renderer_) {
      skipReason_ = "the GL renderer could not start on this context";
      return;
    }
    plane_ = renderer_->CreateMesh(prim::Plane({20, 20}));
    box_ = renderer_->CreateMesh(prim::Box({1, 1, 1}));
    sphere_ = renderer_->CreateMesh(prim::Sphere(0.5f, 12, 20));
  }
  static void TearDownTestSuite() {
    renderer_.reset();  // before its context goes
    ctx_.reset();
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << skipReason_;
  }

  static IRenderer& R() { return *renderer_; }

  // One frame: 3D submissions and overlay calls in `draw`, then the pixels.
  static Image Frame(const std::function<void(IRenderer&)>& draw, const Camera& cam = Camera{},
                     const Lighting& light = Plain()) {
    R().BeginFrame(kW, kH, cam, light);
    draw(R());
    R().EndFrame();
    Image img;
    EXPECT_TRUE(R().ReadPixels(img.px, img.w, img.h));
    ctx_->Swap();
    return img;
  }

  static Vec2 Screen(const Vec3& world) {
    Vec2 px;
    EXPECT_TRUE(R().WorldToScreen(world, px));
    return px;
  }

  static std::unique_ptr<render_test::GLTestContext> ctx_;
  static std::unique_ptr<IRenderer> renderer_;
  static std::string skipReason_;
  static MeshId plane_, box_, sphere_;
};

std::unique_ptr<render_test::GLTestContext> GLRendererTest::ctx_;
std::unique_ptr<IRenderer> GLRendererTest::renderer_;
std::string GLRendererTest::skipReason_;
MeshId GLRendererTest::plane_ = 0, GLRendererTest::box_ = 0, GLRendererTest::sphere_ = 0;

// ---- 3D ------------------------------------------------------------------------------------

TEST_F(GLRendererTest, SunLightsOneSideAndItsShadowDarkensTheFloor) {
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-1, -1, 0};  // from +X, down
  light.shadowRadius = 6;
  const Camera cam = LookAt({0, 2.5f, -5}, {0, 0.3f, 0});
  const Vec3 ball(-1.2f, 0.5f, 0);
  auto scene = [&](IRenderer& r) {
    DrawItem floor{plane_, Mat4(1), {}};
    floor.material.color = Color(0.8f, 0.8f, 0.8f);
    floor.material.roughness = 1;
    r.Submit(floor);
    DrawItem s{sphere_, At(ball), {}};
    s.material.color = Color(0.8f, 0.8f, 0.8f);
    s.material.roughness = 1;
    r.Submit(s);
    DrawItem b{box_, At({1.5f, 0.5f, 0}), {}};  // its shadow covers x 0..1 of the floor beside it
    b.material.color = Color(0.9f, 0.5f, 0.3f);
    r.Submit(b);
  };
  const Image img = Frame(scene, cam, light);
  const Rgb sunSide = img.At(Screen(ball + Vec3(0.3f, 0, 0)));
  const Rgb shadeSide = img.At(Screen(ball - Vec3(0.3f, 0, 0)));
  EXPECT_GT(sunSide.Lum(), shadeSide.Lum() + 20) << sunSide << " vs " << shadeSide;
  const Rgb inShadow = img.At(Screen({0.5f, 0, -0.25f}));
  const Rgb open = img.At(Screen({0.5f, 0, -1.6f}));
  EXPECT_LT(inShadow.Lum(), open.Lum() - 25) << inShadow << " vs " << open;
  EXPECT_GT(inShadow.Lum(), 60) << "ambient light still reaches the shadow";

  // Without shadows the same floor point is as bright as the open floor.
  light.shadows = false;
  const Image flat = Frame(scene, cam, light);
  EXPECT_NEAR(flat.At(Screen({0.5f, 0, -0.25f})).Lum(), flat.At(Screen({0.5f, 0, -1.6f})).Lum(), 6);
}

TEST_F(GLRendererTest, PlainMaterialsShadedPerVertexLookLikeThePerPixelReference) {
  // Faces of one colour in sun and in shadow, without fog and in thick fog over a big floor
  // (two triangles across the whole fog range): the fast path and the reference agree wherever
  // the reference is smooth around a pixel (no edge of a face or of a shadow). In fog they
  // differ a little more: the bright colours' soft shoulder comes before the fog on the fast path.
  struct Case {
    const char* name;
    float fogStart, fogEnd;
    int tolerance;
  };
  const Case cases[] = {{"no fog", 500, 600, 2}, {"thick fog", 4, 14, 12}};
  const Camera cam = LookAt({0, 2.5f, -5}, {0, 0.3f, 0});
  auto scene = [&](IRenderer& r) {
    DrawItem floor{plane_, Mat4(1), {}};
    floor.material.color = Color(0.8f, 0.75f, 0.6f);
    floor.material.roughness = 1;
    r.Submit(floor);
    const Color colours[3] = {Color(0.9f, 0.5f, 0.3f), Color(0.2f, 0.6f, 0.9f), Color(0.95f, 0.95f, 0.9f)};
    for (int k = 0; k < 3; ++k) {
      DrawItem b{box_, At({-1.5f + 1.5f * float(k), 0.5f, float(k)}), {}};
      b.material.color = colours[k];
      b.material.roughness = 1;
      r.Submit(b);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lighting light = Plain();
    light.shadows = true;
    light.sunDirection = {-1, -1.2f, 0.4f};
    light.shadowRadius = 6;
    light.fogStart = c.fogStart;
    light.fogEnd = c.fogEnd;
    const Image fast = Frame(scene, cam, light);
    light.perPixelShading = true;
    const Image reference = Frame(scene, cam, light);
    int compared = 0, off = 0;
    for (int y = 1; y < kH - 1; ++y)
      for (int x = 1; x < kW - 1; ++x) {
        const Rgb r = reference.At(x, y);
        bool smooth = true;
        for (int dy = -1; dy <= 1 && smooth; ++dy)
          for (int dx = -1; dx <= 1 && smooth; ++dx) smooth = reference.At(x + dx, y + dy).Near(r, 2);
        if (!smooth) continue;
        ++compared;
        if (!fast.At(x, y).Near(r, c.tolerance)) ++off;
      }
    EXPECT_GT(compared, kW * kH / 2);
    EXPECT_EQ(off, 0) << off << " of " << compared << " smooth pixels differ by more than " << c.tolerance;
  }
}

TEST_F(GLRendererTest, ShadowMapFollowsTheCameraUnlessPinned) {
  // The same box and floor far from the origin: the map fitted ahead of the camera still
  // holds the shadow; pinned to the origin it does not reach that far.
  const Vec3 far(200, 0, 150);
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-1, -1, 0};
  light.shadowRadius = 6;
  const Camera cam = LookAt(far + Vec3(0, 2.5f, -5), far + Vec3(0, 0.3f, 0));
  auto darkening = [&](bool follow) {
    light.shadowFollowCamera = follow;
    light.shadowCenter = {0, 0, 0};
    const Image img = Frame(
        [&](IRenderer& r) {
          DrawItem floor{plane_, At(far), {}};
          floor.material.color = Color(0.8f, 0.8f, 0.8f);
          r.Submit(floor);
          DrawItem b{box_, At(far + Vec3(1.5f, 0.5f, 0)), {}};
          r.Submit(b);
        },
        cam, light);
    return img.At(Screen(far + Vec3(0.5f, 0, -1.6f))).Lum() - img.At(Screen(far + Vec3(0.5f, 0, -0.25f))).Lum();
  };
  EXPECT_GT(darkening(true), 25);
  EXPECT_LT(darkening(false), 4);
}

// Still casters' shadows come from a map kept between frames: it must still follow them.
TEST_F(GLRendererTest, AStillOrMovingCastersShadowFollowsIt) {
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-1, -1, 0};
  light.shadowRadius = 6;
  const Camera cam = LookAt({0, 2.5f, -5}, {0, 0.3f, 0});
  for (bool still : {false, true}) {
    SCOPED_TRACE(still ? "still" : "moving");
    auto frame = [&](std::optional<Vec3> box) {
      return Frame(
          [&](IRenderer& r) {
            DrawItem floor{plane_, Mat4(1), {}};
            floor.material.color = Color(0.8f, 0.8f, 0.8f);
            floor.isStatic = true;
            r.Submit(floor);
            if (!box) return;
            DrawItem b{box_, At(*box), {}};
            b.isStatic = still;
            r.Submit(b);
          },
          cam, light);
    };
    // The box's shadow falls on the floor 1 m to its left (the sun is 45 degrees up from +X).
    const Vec3 left(-1.5f, 0.5f, 0), right(1.5f, 0.5f, 0);
    auto shade = [&](const Image& img, const Vec3& boxAt) {
      return img.At(Screen(boxAt + Vec3(-1, -0.5f, -1.6f))).Lum() - img.At(Screen(boxAt + Vec3(-1, -0.5f, -0.25f))).Lum();
    };
    for (int i = 0; i < 2; ++i) {  // twice each: the second frame draws from the kept map
      const Image atRight = frame(right);
      EXPECT_GT(shade(atRight, right), 25);
      EXPECT_LT(shade(atRight, left), 4);
    }
    const Image atLeft = frame(left);
    EXPECT_GT(shade(atLeft, left), 25);
    EXPECT_LT(shade(atLeft, right), 4);
    const Image gone = frame(std::nullopt);
    EXPECT_LT(shade(gone, left), 4);
  }
}

// The app shows the last picture through the hook, which each frame calls once, after its
// shadow map and before it draws into the window: the window then still holds the last picture.
TEST_F(GLRendererTest, TheLastPictureIsShownOnceAFrameBeforeTheNextIsDrawn) {
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-1, -1, 0};
  int calls = 0;
  Image shown;
  R().SetShowHook([&] {
    ++calls;
    EXPECT_TRUE(R().ReadPixels(shown.px, shown.w, shown.h));
  });
  const Camera cam = LookAt({0, 1, -4}, {0, 0.5f, 0});
  const Vec3 boxAt(0, 0.5f, 0);
  auto draw = [&](Color c) {
    R().BeginFrame(kW, kH, cam, light);
    DrawItem floor{plane_, Mat4(1), {}};
    R().Submit(floor);
    R().Submit(Unlit(box_, At(boxAt), c));
    R().DrawRect({10, 10, 40, 20}, c);
    R().EndFrame();
  };
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  draw(Color(1, 0, 0));
  EXPECT_EQ(calls, 1);
  draw(Color(0, 0, 1));  // no swap between: the window keeps the red frame until the hook
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(shown.w, kW);
  EXPECT_TRUE(shown.At(Screen(boxAt)).Near(red, 2)) << shown.At(Screen(boxAt));
  EXPECT_TRUE(shown.At(20, 20).Near(red, 2)) << shown.At(20, 20);
  Image now;
  ASSERT_TRUE(R().ReadPixels(now.px, now.w, now.h));
  EXPECT_TRUE(now.At(Screen(boxAt)).Near(blue, 2)) << now.At(Screen(boxAt));
  EXPECT_TRUE(now.At(20, 20).Near(blue, 2)) << now.At(20, 20);
  R().SetShowHook(nullptr);
  ctx_->Swap();
}

// A moving caster out of view is drawn into the map only if its shadow can fall in view: its
// shadow is followed along the light down to the lowest surface that receives one, not beyond.
TEST_F(GLRendererTest, AMovingCasterOutOfViewCostsNothingUnlessItsShadowFallsInView) {
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-1, -1, 0};
  light.shadowRadius = 12;
  // Looking along +Z at eye height: at 10 m the view ends at x = 7.7 and y = -4.27.
  const Camera cam = LookAt({0, 1.5f, 0}, {0, 1.5f, 1});
  auto frame = [&](std::optional<Vec3> box) {
    return Frame(
        [&](IRenderer& r) {
          DrawItem floor{plane_, At({0, 0, 10}, Vec3(2)), {}};
          floor.material.color = Color(0.8f, 0.8f, 0.8f);
          r.Submit(floor);
          if (box) r.Submit(DrawItem{box_, At(*box), {}});
        },
        cam, light);
  };
  frame(std::nullopt);
  const int64_t alone = R().LastFrameStats().triangles;
  // Its shadow falls at x 10..12, out of view; followed on past the floor it would cross the view.
  frame(Vec3(11.5f, 0.5f, 10));
  EXPECT_EQ(R().LastFrameStats().triangles, alone);
  // Its shadow reaches x 7..9, and the view to 7.7.
  const Image img = frame(Vec3(8.5f, 0.5f, 10));
  EXPECT_GT(R().LastFrameStats().triangles, alone);
  EXPECT_GT(img.At(Screen({5, 0, 10})).Lum() - img.At(Screen({7.4f, 0, 10})).Lum(), 25);
}

// A surface turned well away from the sun looks the same whether it looks at the shadow map or
// not, which is what lets the faces of static batches the sun cannot reach skip it.
TEST_F(GLRendererTest, ShadowsChangeNothingWhereTheSunCannotReach) {
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-0.3f, -1, 0.2f};
  light.shadowRadius = 6;
  // From below: a ceiling (its face down, away from the sun) with a box on it that shades it.
  // From above, the same slab's top faces the sun and shows the box's shadow.
  Camera cam = LookAt({0, -2, -3}, {0, 1, 0});
  auto frame = [&](bool receive) {
    return Frame(
        [&](IRenderer& r) {
          DrawItem ceiling{box_, At({0, 1, 0}, {6, 0.1f, 6}), {}};
          ceiling.material.color = Color(0.8f, 0.8f, 0.8f);
          ceiling.material.roughness = 0.3f;  // glossy too
          ceiling.material.receiveShadows = receive;
          r.Submit(ceiling);
          DrawItem box{box_, At({0, 1.6f, 0}), {}};
          box.material.color = Color(0.9f, 0.5f, 0.3f);
          r.Submit(box);
        },
        cam, light);
  };
  const Image with = frame(true), without = frame(false);
  int differ = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) differ += with.At(x, y).Near(without.At(x, y), 1) ? 0 : 1;
  EXPECT_EQ(differ, 0);
  cam = LookAt({0, 4, -3}, {0, 1, 0});
  const Image top = frame(true), topWithout = frame(false);
  differ = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) differ += top.At(x, y).Near(topWithout.At(x, y), 1) ? 0 : 1;
  EXPECT_GT(differ, 200) << "the shadow on the sunlit top";
}

TEST_F(GLRendererTest, FacesTurnedFromTheSunLookAsTheyDoWhenTheShadowIsLookedUp) {
  // A box and a ball, placed in turn, mirrored and stretched, on a floor under a low sun from
  // +X. The faces turned from the sun are drawn in their shade without looking the shadow map
  // up. The reference is the same frame with both double-sided, which always looks it up and
  // lights the faces the camera sees the same way. The ball is fine enough that its faces near
  // each axis keep within a few degrees of it.
  const MeshId ball = R().CreateMesh(prim::Sphere(0.5f, 24, 40));
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-1, -0.6f, -0.3f};
  light.shadowRadius = 6;
  light.ambient = Color(0.35f, 0.35f, 0.38f);
  const Camera cam = LookAt({2.5f, 2.8f, -4.5f}, {0, 0.5f, 0});
  const struct {
    const char* name;
    Mat4 box, ball;
  } cases[] = {
      {"as made", At({0, 0.5f, 0}), At({-1.6f, 0.5f, 0.5f})},
      {"turned", glm::rotate(At({0, 0.5f, 0}), 0.6f, Vec3(0, 1, 0)),
       glm::rotate(At({-1.6f, 0.5f, 0.5f}), 2.f, Vec3(0, 1, 0))},
      {"tipped over", glm::rotate(At({0, 0.5f, 0}), 3.1f, Vec3(0, 1, 0)),
       glm::rotate(At({-1.6f, 0.5f, 0.5f}), 0.8f, Vec3(1, 0, 0))},
      {"mirrored", At({0, 0.5f, 0}, {-1, 1, 1}), At({-1.6f, 0.5f, 0.5f}, {1, 1, -1})},
      {"stretched", glm::rotate(At({0, 0.5f, 0}), 0.5f, Vec3(0, 1, 0)) * At({}, {1.6f, 0.7f, 1}),
       At({-1.6f, 0.5f, 0.5f}, {1.5f, 0.6f, 1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = [&](bool doubleSided, int& drawCalls) {
      Image img = Frame(
          [&](IRenderer& r) {
            DrawItem floor{plane_, Mat4(1), {}};
            floor.material.color = Color(0.8f, 0.8f, 0.8f);
            r.Submit(floor);
            for (auto [mesh, model] : {std::pair{box_, c.box}, std::pair{ball, c.ball}}) {
              DrawItem d{mesh, model, {}};
              d.material.color = Color(0.9f, 0.6f, 0.4f);
              d.material.doubleSided = doubleSided;
              r.Submit(d);
            }
          },
          cam, light);
      drawCalls = R().LastFrameDrawCalls();
      return img;
    };
    int splitCalls = 0, wholeCalls = 0;
    const Image split = frame(false, splitCalls), whole = frame(true, wholeCalls);
    EXPECT_GT(splitCalls, wholeCalls) << "the faces turned from the sun are drawn apart";
    // The same, but for a faint rim along the edges of the faces turned away, where the lookup
    // (taken a little off the face) saw past the mesh's own edge into the light, and the ball's
    // outline, where the double-sided reference turns normals that face from the camera.
    int differ = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) differ += split.At(x, y).Near(whole.At(x, y), 8) ? 0 : 1;
    auto orange = [](Rgb p) { return p.r > p.b + 40; };
    const int object = split.Count(orange);
    EXPECT_LE(differ, object / 40) << object << " pixels of the box and the ball";
    // Not a scene where light and shade look alike: the box's sides differ plainly.
    const int floorLit = split.At(Screen({1.5f, 0, -2})).Lum();
    EXPECT_GT(split.Count([&](Rgb p) { return orange(p) && p.Lum() > floorLit - 30; }), 300);
    EXPECT_GT(split.Count([&](Rgb p) { return orange(p) && p.Lum() <= floorLit - 30; }), 300);
  }
  R().DestroyMesh(ball);
}

TEST_F(GLRendererTest, CopiesOfAMeshTurnedApartAreBatchedByTheFacesTheyTurnFromTheSun) {
  // Boxes in one or two turns: each turn turns other faces from the sun, so its boxes share a
  // batch of their own (drawn in parts), however many there are.
  Lighting light = Plain();
  light.shadows = true;
  light.sunDirection = {-1, -0.6f, -0.3f};
  const Camera cam = LookAt({0, 8, -12}, {0, 0, 0});
  auto drawCalls = [&](int boxes, int turns) {
    Frame(
        [&](IRenderer& r) {
          for (int i = 0; i < boxes; ++i) {
            const Mat4 at = At({float(i % 8) - 4, 0.5f, float(i / 8) - 2});
            DrawItem d{box_, glm::rotate(at, 1.6f * float(i % turns), Vec3(0, 1, 0)), {}};
            d.material.color = Color(0.9f, 0.6f, 0.4f);
            r.Submit(d);
          }
        },
        cam, light);
    return R().LastFrameDrawCalls();
  };
  const int oneTurn = drawCalls(2, 1), twoTurns = drawCalls(2, 2);
  EXPECT_EQ(drawCalls(40, 1), oneTurn);
  EXPECT_EQ(drawCalls(40, 2), twoTurns);
  EXPECT_GE(twoTurns, oneTurn + 2) << "the second turn's boxes are drawn apart, in parts";
}

TEST_F(GLRendererTest, CullingKeepsWhatReachesIntoTheView) {
  // Looking along +Z from the origin (60 degrees up and down, 4:3): at 5 m the view ends at
  // x = 3.85 and y = 2.89. Each box's centre is outside; its body reaches in.
  struct Case {
    const char* where;
    Vec3 center, size, seen;  // `seen`: a point of the box inside the view
  };
  const Case cases[] = {
      {"right", {5, 0, 5}, {4, 1, 1}, {3.4f, 0, 4.5f}},
      {"above", {0, 4.5f, 5}, {1, 4, 1}, {0, 2.7f, 4.5f}},
      {"left and near", {-2.2f, 0, 0.5f}, {2, 1, 3}, {-1.3f, 0, 1.99f}},
      {"behind, reaching forward", {0, -0.4f, -3}, {1, 0.5f, 8}, {0, -0.16f, 0.9f}},
  };
  const Color c(0.9f, 0.2f, 0.6f);
  const Camera cam = LookAt({0, 0, 0}, {0, 0, 1});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    const Image img = Frame([&](IRenderer& r) { r.Submit(Unlit(box_, At(k.center, k.size), c)); }, cam);
    EXPECT_TRUE(img.At(Screen(k.seen)).Near(Byte(c), 6)) << img.At(Screen(k.seen));
  }
  // What is wholly out of view costs nothing.
  Frame([&](IRenderer&) {}, cam);
  const int64_t empty = R().LastFrameStats().triangles;
  for (Vec3 out : {Vec3(0, 0, -3), Vec3(8, 0, 5), Vec3(0, -6, 5), Vec3(0, 0, 300)}) {
    Frame([&](IRenderer& r) { r.Submit(Unlit(box_, At(out), c)); }, cam);
    EXPECT_EQ(R().LastFrameStats().triangles, empty) << out.x << "," << out.y << "," << out.z;
  }
}

// Distant and small things are drawn from their coarser levels, but only where the difference
// is too small to see: a box rounded by 1 cm loses its rounding long before one rounded by 30 cm.
TEST_F(GLRendererTest, RoundingIsDrawnOnlyWhereItShows) {
  const MeshData fine = prim::RoundedBox({0.2f, 0.2f, 0.2f}, 0.02f, 3), soft = prim::RoundedBox({1, 1, 1}, 0.3f, 3);
  const MeshId fineId = R().CreateMesh(fine), softId = R().CreateMesh(soft);
  const Camera cam = LookAt({0, 0, 0}, {0, 0, 1});
  auto triangles = [&](MeshId mesh, float distance) {
    Frame([&](IRenderer& r) { r.Submit(Unlit(mesh, At({0, 0, distance}), Color(1, 1, 1))); }, cam);
    return R().LastFrameStats().triangles - R().LastFrameStats().skyTriangles;
  };
  auto tris = [](const MeshData& m, size_t level) { return int64_t(m.Lod(level).indices.size() / 3); };
  EXPECT_EQ(triangles(fineId, 0.25f), tris(fine, 0));  // close up: every step of the rounding
  EXPECT_EQ(triangles(fineId, 12.f), tris(fine, 2));   // a plain box: 2 cm is a fraction of a pixel
  EXPECT_EQ(triangles(softId, 12.f), tris(soft, 1));   // 30 cm of rounding still shows
  R().DestroyMesh(fineId);
  R().DestroyMesh(softId);
}

// Everything the renderer keeps per frame (queues, batches, instances, text layouts) keeps its
// storage, so a frame like the last one asks the heap for nothing (the GL driver's own C
// allocations aside).
TEST_F(GLRendererTest, ASteadyFrameAllocatesNothing) {
  if (!Font::Default().Valid()) GTEST_SKIP() << "no font";
  Lighting light = Plain();
  light.shadows = true;
  const Camera cam = LookAt({0, 2.5f, -5}, {0, 0.3f, 0});
  auto draw = [&](float t) {
    R().BeginFrame(kW, kH, cam, light);
    DrawItem floor{plane_, Mat4(1), {}};
    floor.isStatic = true;
    R().Submit(floor);
    DrawItem ball{sphere_, At({t, 0.5f, 0}), {}};
    ball.outline = true;
    R().Submit(ball);
    DrawItem glass{box_, At({0, 1, 1}), {}};
    glass.material.color = Color(0.5f, 0.8f, 1, 0.4f);
    glass.material.transparent = true;
    R().Submit(glass);
    R().SubmitWorldText("$4.99", At({0, 1.5f, 0}), 0.3f, Color(0, 0, 0));
    R().DrawRect({10, 10, 100, 30}, Color(1, 1, 1), 6);
    R().DrawText("Money 120", {12, 12}, 18, Color(0, 0, 0));
    R().EndFrame();
    ctx_->Swap();
  };
  for (int i = 0; i < 3; ++i) draw(0);
  alloc_count::Scope scope;
  for (int i = 0; i < 5; ++i) draw(0.1f * float(i));
  EXPECT_EQ(scope.Taken().news, 0u);
}

TEST_F(GLRendererTest, OutlineRingsTheObjectInItsChosenColour) {
  const Camera cam = LookAt({0, 1.5f, -4}, {0, 0.5f, 0});
  for (Color ring : {Color(1, 0, 1), Color(0, 1, 0)}) {
    SCOPED_TRACE(testing::Message() << "outline " << Byte(ring));
    auto isRing = [&](Rgb c) { return c.Near(Byte(ring), 12); };
    for (bool outlined : {false, true}) {
      const Image img = Frame(
          [&](IRenderer& r) {
            DrawItem b = Unlit(box_, At({0, 0.5f, 0}), Color(0.5f, 0.5f, 0.5f));
            b.outline = outlined;
            b.outlineColor = ring;
            r.Submit(b);
          },
          cam);
      if (!outlined) {
        EXPECT_EQ(img.Count(isRing), 0);
        continue;
      }
      // A ring of a few pixels around a box ~100 px tall: hundreds of pixels, all next to it.
      EXPECT_GT(img.Count(isRing), 300);
      const Vec2 lo = Screen({-0.5f, 1, -0.5f}), hi = Screen({0.5f, 0, -0.5f});
      int far = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          if (isRing(img.At(x, y)) && (x < lo.x - 20 || x > hi.x + 20 || y < lo.y - 30 || y > hi.y + 20)) ++far;
      EXPECT_EQ(far, 0);
      EXPECT_TRUE(img.At(Screen({0, 0.5f, -0.5f})).Near({128, 128, 128}, 3)) << "the box itself is not covered";
    }
  }
}

TEST_F(GLRendererTest, UnlitColoursLandWhereWorldToScreenSays) {
  const Camera cam = LookAt({0, 1, -5}, {0, 1, 0});
  const Color blue(0.2f, 0.6f, 0.9f), red(0.9f, 0.2f, 0.1f), green(0.3f, 0.8f, 0.3f);
  const Vec3 left(-1.5f, 1, 0), mirrored(1.5f, 1, 0), farAway(0.4f, 1.2f, 60);
  const Image img = Frame(
      [&](IRenderer& r) {
        r.Submit(Unlit(box_, At(left), blue));
        r.Submit(Unlit(box_, At(mirrored, {-1, 1, 1}), red));  // mirrored: faces flip winding
        r.Submit(Unlit(sphere_, At(farAway), green));           // a few pixels: drawn coarse
      },
      cam);
  EXPECT_TRUE(img.At(Screen(left)).Near(Byte(blue), 2)) << img.At(Screen(left));
  EXPECT_TRUE(img.At(Screen(mirrored)).Near(Byte(red), 2)) << img.At(Screen(mirrored));
  EXPECT_TRUE(img.At(Screen(farAway)).Near(Byte(green), 2)) << img.At(Screen(farAway));
  // Between the boxes: the sky.
  EXPECT_FALSE(img.At(Screen({0, 1, 0})).Near(Byte(blue), 40));
  Vec2 behind;
  EXPECT_FALSE(R().WorldToScreen({0, 1, -10}, behind));
}

TEST_F(GLRendererTest, MaterialsGlossEmitFogAndTexture) {
  const Camera cam = LookAt({0, 1, -4}, {0, 1, 0});
  Lighting light = Plain();
  light.sunDirection = {0.3f, -0.6f, 1};  // from behind the camera, so highlights face it
  light.fogStart = 20;
  light.fogEnd = 40;
  const Vec3 glossyAt(-1.6f, 1.5f, 0), roughAt(-0.4f, 1.5f, 0), glowAt(0.9f, 1.5f, 0), fogged(25, 25, 60);
  const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const TextureId tex = R().CreateTexture(2, 2, rgba, false);
  ASSERT_NE(tex, 0u);
  // A world quad (price tag): the plane stood up to face the camera, textured, unlit.
  const Mat4 tag = At({0, 0.4f, 0}) * glm::rotate(Mat4(1), -math::kPi / 2, Vec3(1, 0, 0)) *
                   glm::scale(Mat4(1), Vec3(0.03f));
  const Image img = Frame(
      [&](IRenderer& r) {
        DrawItem glossy{sphere_, At(glossyAt), {}};
        glossy.material.color = Color(0.3f, 0.5f, 0.8f);
        glossy.material.roughness = 0.1f;
        DrawItem rough = glossy;
        rough.model = At(roughAt);
        rough.material.roughness = 1;
        r.Submit(glossy);
        r.Submit(rough);
        DrawItem glow{box_, At(glowAt, Vec3(0.6f)), {}};
        glow.material.color = Color(0, 0, 0);
        glow.material.emissive = Color(1, 0.4f, 0.8f, 1);
        r.Submit(glow);
        r.Submit(Unlit(box_, At(fogged, Vec3(4)), Color(1, 0, 0)));
        DrawItem quad = Unlit(plane_, tag, Color(1, 1, 1));
        quad.material.texture = tex;
        r.Submit(quad);
      },
      cam, light);
  auto brightest = [&](Vec3 c) {
    int best = 0;
    const Vec2 p = Screen(c);
    for (int y = -15; y <= 15; ++y)
      for (int x = -15; x <= 15; ++x) best = std::max(best, img.At(int(p.x) + x, int(p.y) + y).Lum());
    return best;
  };
  EXPECT_GT(brightest(glossyAt), brightest(roughAt) + 30) << "a highlight on the glossy ball";
  const Rgb glow = img.At(Screen(glowAt));
  EXPECT_GT(glow.r, 220);
  EXPECT_NEAR(glow.g, 102, 15);
  EXPECT_NEAR(glow.b, 204, 15);
  EXPECT_TRUE(img.At(Screen(fogged)).Near(Byte(light.skyHorizon), 3)) << "beyond the fog end: fog colour " << img.At(Screen(fogged)) << " vs " << Byte(light.skyHorizon);
  // Image top row (red, green) at the top of the tag as the camera sees it.
  EXPECT_TRUE(img.At(Screen({-0.15f, 0.55f, 0})).Near({255, 0, 0}, 2)) << img.At(Screen({-0.15f, 0.55f, 0}));
  EXPECT_TRUE(img.At(Screen({0.15f, 0.55f, 0})).Near({0, 255, 0}, 2));
  EXPECT_TRUE(img.At(Screen({-0.15f, 0.25f, 0})).Near({0, 0, 255}, 2));
  EXPECT_TRUE(img.At(Screen({0.15f, 0.25f, 0})).Near({255, 255, 255}, 2));
  R().DestroyTexture(tex);
}

TEST_F(GLRendererTest, FogIsWorkedOutForWhatReachesIntoItAndLeftOutNearer) {
  // A long floor whose centre lies nearer than the fog's start but whose far end lies beyond
  // the fog's end, and a box wholly nearer than the start, in plain and in per-pixel shading:
  // the floor's far end takes the fog colour, and the box looks as it does with no fog at all.
  const Camera cam = LookAt({0, 1.5f, 0}, {0, 1.2f, 10});
  const Vec3 boxAt(0, 0.5f, 5), farFloor(0, 0, 85);
  auto scene = [&](IRenderer& r) {
    DrawItem floor{plane_, At({0, 0, 30}, Vec3(1, 1, 6)), {}};  // 20 m by 120 m: z -30 .. 90
    floor.material.color = Color(0.3f, 0.5f, 0.2f);
    r.Submit(floor);
    DrawItem box{box_, At(boxAt), {}};
    box.material.color = Color(0.9f, 0.4f, 0.2f);
    r.Submit(box);
  };
  for (const bool perPixel : {false, true}) {
    SCOPED_TRACE(perPixel ? "per pixel" : "per vertex");
    Lighting light = Plain();
    light.perPixelShading = perPixel;
    light.skyHorizon = Color(0.6f, 0.7f, 0.8f);  // below the bright colours' soft shoulder
    const Image clear = Frame(scene, cam, light);
    light.fogStart = 40;
    light.fogEnd = 80;
    const Image fogged = Frame(scene, cam, light);
    EXPECT_TRUE(fogged.At(Screen(farFloor)).Near(Byte(light.skyHorizon), 2))
        << fogged.At(Screen(farFloor)) << " vs the fog colour " << Byte(light.skyHorizon);
    EXPECT_FALSE(clear.At(Screen(farFloor)).Near(Byte(light.skyHorizon), 20));
    EXPECT_TRUE(fogged.At(Screen(boxAt)).Near(clear.At(Screen(boxAt)), 1))
        << fogged.At(Screen(boxAt)) << " vs " << clear.At(Screen(boxAt));
  }
}

TEST_F(GLRendererTest, OnlyDoubleSidedPlanesShowTheirBack) {
  const Camera cam = LookAt({0, 0, -3}, {0, 0, 0});
  // The plane faces +Y; turned about X by +90 degrees it faces +Z, away from the camera.
  const Mat4 away = glm::rotate(Mat4(1), math::kPi / 2, Vec3(1, 0, 0));
  for (bool twoSided : {false, true}) {
    const Image img = Frame(
        [&](IRenderer& r) {
          DrawItem p = Unlit(plane_, away * glm::scale(Mat4(1), Vec3(0.1f)), Color(1, 0, 0));
          p.material.doubleSided = twoSided;
          r.Submit(p);
        },
        cam);
    EXPECT_EQ(img.At(kW / 2, kH / 2).Near({255, 0, 0}, 2), twoSided) << img.At(kW / 2, kH / 2);
  }
}

TEST_F(GLRendererTest, TransparentItemsBlendOverWhatIsBehind) {
  const Camera cam = LookAt({0, 0, -4}, {0, 0, 0});
  const Image img = Frame(
      [](IRenderer& r) {
        DrawItem glass = Unlit(box_, At({0, 0, -1}, {1, 1, 0.1f}), Color(1, 0, 0, 0.5f));
        glass.material.transparent = true;
        r.Submit(glass);  // submitted first, still drawn after the opaque box behind it
        r.Submit(Unlit(box_, At({0, 0, 0.5f}, {3, 3, 1}), Color(0, 0, 1)));
      },
      cam);
  EXPECT_TRUE(img.At(kW / 2, kH / 2).Near({128, 0, 128}, 6)) << img.At(kW / 2, kH / 2);
  EXPECT_TRUE(img.At(kW / 2 + 60, kH / 2).Near({0, 0, 255}, 2)) << "beside the glass";
}

TEST_F(GLRendererTest, CopiesOfAMeshShareOneDrawCall) {
  const Camera cam = LookAt({0, 8, -12}, {0, 0, 0});
  auto drawCalls = [&](int copies) {
    Frame(
        [&](IRenderer& r) {
          for (int i = 0; i < copies; ++i)
            r.Submit(Unlit(box_, At({float(i % 20) * 0.5f - 5, 0, float(i / 20) * 0.5f - 2.5f}, Vec3(0.3f)),
                           Color(1, 1, 1)));
        },
        cam);
    return R().LastFrameDrawCalls();
  };
  const int one = drawCalls(1);
  EXPECT_EQ(drawCalls(200), one);
  EXPECT_LE(one, 2);  // the boxes and the sky
}

TEST_F(GLRendererTest, AnOccluderIsDrawnOnceAndWhatItCarriesStillShows) {
  // A wall (two big triangles) merged with a small knob (a box of twelve): the wall's big faces
  // cover the grid, yet the mesh is drawn once, whole, and the knob is seen in front of it.
  MeshData wall = prim::Plane({4, 4});
  Append(wall, prim::Box({0.1f, 0.1f, 0.1f}), At({0, 0.05f, 0}), false);
  const MeshId id = R().CreateMesh(wall);
  ASSERT_NE(id, 0u);
  const Camera cam = LookAt({0, 3, -0.5f}, {0, 0, 0});
  const Image img = Frame(
      [&](IRenderer& r) {
        DrawItem d = Unlit(id, Mat4(1), Color(0.2f, 0.4f, 0.9f));
        r.Submit(d);
      },
      cam);
  EXPECT_EQ(R().LastFrameStats().triangles - R().LastFrameStats().skyTriangles, 14);
  EXPECT_TRUE(img.At(Screen({0, 0.1f, 0})).Near(Byte(Color(0.2f, 0.4f, 0.9f)), 2));
  EXPECT_TRUE(img.At(Screen({1.5f, 0, 1.5f})).Near(Byte(Color(0.2f, 0.4f, 0.9f)), 2));
  R().DestroyMesh(id);
}

TEST_F(GLRendererTest, WhatTheBigFacesHideWholeIsLeftOutAndTheSkyDrawnOnlyWhereItShows) {
  // Two tall slabs with a gap between them, seen from in front. Behind them: a box wholly
  // hidden and a box reaching past the right slab's edge.
  const Camera cam = LookAt({0, 1, -1}, {0, 1, 0});
  const Color red(0.9f, 0.1f, 0.1f), green(0.1f, 0.8f, 0.2f), grey(0.5f, 0.5f, 0.5f);
  const Vec3 hiddenAt(-1.3f, 1, 6), peekingAt(2.5f, 1, 6), gap(0, 1, 1.8f);
  auto slabs = [&](IRenderer& r) {
    r.Submit(Unlit(box_, At({-0.65f, 1, 2}, Vec3(1.2f, 5, 0.2f)), grey));
    r.Submit(Unlit(box_, At({0.65f, 1, 2}, Vec3(1.2f, 5, 0.2f)), grey));
  };
  const Image skyOnly = Frame([](IRenderer&) {}, cam);
  const Image slabsOnly = Frame(slabs, cam);
  const FrameStats slabStats = R().LastFrameStats();
  const Image all = Frame(
      [&](IRenderer& r) {
        slabs(r);
        r.Submit(Unlit(box_, At(hiddenAt), red));
        r.Submit(Unlit(box_, At(peekingAt), green));
      },
      cam);
  const FrameStats allStats = R().LastFrameStats();
  const Image peeking = Frame(
      [&](IRenderer& r) {
        slabs(r);
        r.Submit(Unlit(box_, At(peekingAt), green));
      },
      cam);
  const FrameStats peekingStats = R().LastFrameStats();
  auto scene = [](const FrameStats& s) { return s.triangles - s.skyTriangles; };
  EXPECT_GT(scene(peekingStats), scene(slabStats)) << "the peeking box is drawn";
  EXPECT_EQ(scene(allStats), scene(peekingStats)) << "the hidden box costs nothing";
  EXPECT_EQ(all.px, peeking.px);
  EXPECT_TRUE(all.At(Screen({2.95f, 1, 5.5f})).Near(Byte(green), 2)) << all.At(Screen({2.95f, 1, 5.5f}));
  // The sky: drawn through the gap as it is with nothing in front, and not behind the slabs.
  EXPECT_TRUE(slabsOnly.At(Screen(gap)).Near(skyOnly.At(Screen(gap)), 1))
      << slabsOnly.At(Screen(gap)) << " vs " << skyOnly.At(Screen(gap));
  EXPECT_GT(slabStats.skyTriangles, 0);

  // A single-sided plane showing the camera its back: the frame culls that face, so the
  // box behind it is drawn and seen.
  const Color blue(0.1f, 0.2f, 0.9f);
  const Mat4 awayPlane = At({0, 1, 2}) * glm::rotate(Mat4(1), math::kPi / 2, Vec3(1, 0, 0)) *
                         glm::scale(Mat4(1), Vec3(0.2f));
  const Image backed = Frame(
      [&](IRenderer& r) {
        r.Submit(Unlit(plane_, awayPlane, Color(1, 1, 1)));
        r.Submit(Unlit(box_, At({0, 1, 6}), blue));
      },
      cam);
  EXPECT_TRUE(backed.At(Screen({0, 1, 5.5f})).Near(Byte(blue), 2)) << backed.At(Screen({0, 1, 5.5f}));
}

TEST_F(GLRendererTest, WorldTextShowsInTheScene) {
  const Camera cam = LookAt({0, 1, -2}, {0, 1, 0});
  // The text reads from the -Z side, where the camera is.
  const Image img = Frame(
      [](IRenderer& r) {
        r.Submit(Unlit(box_, At({0, 1, 0.6f}, {10, 10, 1}), Color(0, 0, 0)));
        r.SubmitWorldText("$4.99", At({0, 1, 0}), 0.3f, Color(1, 1, 1));
      },
      cam);
  const Vec2 c = Screen({0, 1, 0});
  int bright = 0, brightFar = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (img.At(x, y).Lum() < 200) continue;
      ++bright;
      if (std::fabs(x - c.x) > 80 || std::fabs(y - c.y) > 30) ++brightFar;
    }
  EXPECT_GT(bright, 100);
  EXPECT_EQ(brightFar, 0);
}

TEST_F(GLRendererTest, BadMeshesAndTexturesAreRefusedAndUnknownOnesSkipped) {
  EXPECT_EQ(R().CreateMesh(MeshData{}), 0u);
  MeshData broken = prim::Box({1, 1, 1});
  broken.indices[4] = 999;
  EXPECT_EQ(R().CreateMesh(broken), 0u);
  EXPECT_EQ(R().CreateTexture(0, 4, nullptr), 0u);
  const uint8_t px[4] = {255, 255, 255, 255};
  EXPECT_EQ(R().CreateTexture(-1, 1, px), 0u);

  const MeshId doomed = R().CreateMesh(prim::Box({1, 1, 1}));
  const MeshId midFrame = R().CreateMesh(prim::Sphere(0.5f));
  ASSERT_NE(doomed, 0u);
  R().DestroyMesh(doomed);
  const Camera cam = LookAt({0, 0, -3}, {0, 0, 0});
  const Image img = Frame(
      [&](IRenderer& r) {
        r.Submit(Unlit(0, Mat4(1), Color(1, 0, 0)));
        r.Submit(Unlit(doomed, Mat4(1), Color(1, 0, 0)));
        r.Submit(Unlit(12345, Mat4(1), Color(1, 0, 0)));
        r.Submit(Unlit(midFrame, Mat4(1), Color(1, 0, 0)));
        r.DestroyMesh(midFrame);  // gone before the frame is drawn
      },
      cam);
  EXPECT_EQ(img.Count([](Rgb c) { return c.Near({255, 0, 0}, 30); }), 0);
}

// ---- 2D overlay ----------------------------------------------------------------------------

TEST_F(GLRendererTest, RectsCoverExactlyTheirPixels) {
  const Image img = Frame([](IRenderer& r) {
    r.DrawRect({40, 30, 60, 20}, Color(1, 0, 0));
    r.DrawRect({150, 30, 60, 60}, Color(0, 1, 0), 20);  // rounded
  });
  const Rgb red{255, 0, 0}, green{0, 255, 0};
  EXPECT_TRUE(img.At(41, 31).Near(red, 2));
  EXPECT_TRUE(img.At(98, 48).Near(red, 2));
  EXPECT_FALSE(img.At(38, 40).Near(red, 60));
  EXPECT_FALSE(img.At(101, 40).Near(red, 60));
  EXPECT_FALSE(img.At(70, 28).Near(red, 60));
  EXPECT_FALSE(img.At(70, 51).Near(red, 60));
  EXPECT_TRUE(img.At(180, 60).Near(green, 2));
  EXPECT_TRUE(img.At(151, 60).Near(green, 2)) << "straight edge";
  EXPECT_FALSE(img.At(152, 32).Near(green, 60)) << "rounded corner";
}

TEST_F(GLRendererTest, ImagesClipsAndRadialFills) {
  // 2x2 image, top row first: red green / blue white; nearest filtering keeps quadrants crisp.
  const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const TextureId tex = R().CreateTexture(2, 2, rgba, false);
  ASSERT_NE(tex, 0u);
  const Image img = Frame([&](IRenderer& r) {
    r.DrawRect({0, 0, kW, kH}, Color(0, 0, 0));
    r.DrawRect({20, 100, 40, 40}, Color(1, 1, 1), 0, tex);
    r.PushClip({200, 100, 20, 20});
    r.PushClip({0, 0, 215, 500});  // nested clips intersect
    r.DrawRect({190, 90, 50, 50}, Color(1, 1, 0));
    r.PopClip();
    r.PopClip();
    r.DrawRadial({100, 190}, 30, 0, 0.25f, Color(1, 1, 1));   // 12 to 3 o'clock
    r.DrawRadial({250, 190}, 30, 20, 1.0f, Color(1, 1, 1));   // full ring
  });
  EXPECT_TRUE(img.At(30, 110).Near({255, 0, 0}, 2));
  EXPECT_TRUE(img.At(50, 110).Near({0, 255, 0}, 2));
  EXPECT_TRUE(img.At(30, 130).Near({0, 0, 255}, 2));
  EXPECT_TRUE(img.At(50, 130).Near({255, 255, 255}, 2));

  const Rgb yellow{255, 255, 0};
  EXPECT_TRUE(img.At(205, 110).Near(yellow, 2));
  EXPECT_FALSE(img.At(195, 95).Near(yellow, 60));
  EXPECT_FALSE(img.At(217, 110).Near(yellow, 60)) << "outside the inner clip";
  EXPECT_FALSE(img.At(230, 130).Near(yellow, 60));

  EXPECT_GT(img.At(115, 175).Lum(), 240) << "inside the filled quarter";
  EXPECT_LT(img.At(85, 205).Lum(), 15) << "opposite quarter stays empty";
  EXPECT_LT(img.At(115, 205).Lum(), 15) << "next quarter stays empty";
  EXPECT_GT(img.At(275, 190).Lum(), 240) << "on the ring";
  EXPECT_LT(img.At(250, 190).Lum(), 15) << "the hole";
  R().DestroyTexture(tex);
}

TEST_F(GLRendererTest, TextDrawsInsideItsMeasuredBox) {
  if (!Font::Default().Valid()) GTEST_SKIP() << "no font";
  const Vec2 at(20, 20);
  const float size = 24;
  const Vec2 box = R().MeasureText("Hello, shop!", size);
  const Image img = Frame([&](IRenderer& r) {
    r.DrawRect({0, 0, kW, kH}, Color(0, 0, 0));
    r.DrawText("Hello, shop!", at, size, Color(1, 1, 1));
    r.DrawText("Hi", {160, 150}, size, Color(1, 1, 1), TextAlign::Center);
  });
  int inside = 0, outside = 0;
  double sumX = 0;
  int centred = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (img.At(x, y).Lum() < 128) continue;
      if (y >= 140) {
        sumX += x;
        ++centred;
        continue;
      }
      const bool in = x >= at.x - 2 && x <= at.x + box.x + 2 && y >= at.y - 2 && y <= at.y + box.y + 2;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 150);
  EXPECT_EQ(outside, 0);
  ASSERT_GT(centred, 20);
  EXPECT_NEAR(sumX / centred, 160, 4);
}

TEST_F(GLRendererTest, ScreenshotRoundTripsThroughPng) {
  const Image img = Frame([](IRenderer& r) { r.DrawRect({0, 0, kW, 10}, Color(1, 0, 0)); });
  ASSERT_EQ(img.w, kW);
  ASSERT_EQ(img.h, kH);
  EXPECT_TRUE(img.At(5, 2).Near({255, 0, 0}, 2)) << "rows come top first";
  EXPECT_FALSE(img.At(5, kH - 3).Near({255, 0, 0}, 60));

  const std::string path = testing::TempDir() + "render_screenshot_test.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(SavePng(path, img.w, img.h, img.px));
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(LoadPng(path, w, h, back));
  EXPECT_EQ(w, img.w);
  EXPECT_EQ(h, img.h);
  EXPECT_TRUE(back == img.px);
  std::filesystem::remove(path);
  EXPECT_FALSE(SavePng(path, 0, 0, {}));
  EXPECT_FALSE(LoadPng(path, w, h, back));
}

}  // namespace
