// The shared helpers that need a running world: delayed and repeated calls, weights and scales
// moved over time, looking and layer helpers, points on the navigation mesh, screen and canvas
// positions, and the billboards.
#include "Fixture.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "game/core/Billboards.h"
#include "game/core/ConversionExtensions.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PhysicsLayers.h"
#include "game/core/RoutineExtensions.h"
#include "game/core/TransformExtensions.h"
#include "game/player/Player.h"

using namespace game;
using eng::Vec2;
using eng::Vec3;

namespace {

// A mesh with two blend shapes and an animation controller with three layers, as the routines
// see them.
class ShapedMesh : public eng::Component {
  TYPE_INFO(ShapedMesh, eng::Component)
 public:
  // Shape 1 starts at 30 so that a blend has to begin from the current weight; one that began at 0
  // would miss the half-way value the test expects.
  float weights[2] = {0, 30};
  float GetBlendShapeWeight(int i) const { return weights[i]; }
  void SetBlendShapeWeight(int i, float w) { weights[i] = w; }
};
class LayeredAnimator : public eng::Component {
  TYPE_INFO(LayeredAnimator, eng::Component)
 public:
  // The base layer is already at full weight and the two above it start apart, so each has to be
  // moved from its own start.
  std::vector<float> layers{1, 0, 0.5f};
  int LayerCount() const { return int(layers.size()); }
  float GetLayerWeight(int i) const { return layers[size_t(i)]; }
  void SetLayerWeight(int i, float w) { layers[size_t(i)] = w; }
};

class Helpers : public ContentFixture {
 protected:
  // The base call points the content root at the test's folder before the world is made. The owner
  // comes last because it needs that world.
  void SetUp() override {
    ContentFixture::SetUp();
    MakeWorld();
    game::layers::InstallPhysicsLayers();
    owner = world().CreateObject("Owner")->AddComponent<ShapedMesh>();
  }
  // Frames of 1/60 s until `seconds` of game time have passed.
  void Run(double seconds) {
    // The small slack absorbs rounding in the summed frame times. Half a second is 30 frames; a
    // sum that came out just under 0.5 would otherwise cost a 31st.
    const double until = eng::Time::time() + seconds - 1e-6;
    while (eng::Time::time() < until) Frames(1);
  }
  // The component the routines are started on. The world owns it, so the pointer must not be used
  // once its object is destroyed.
  ShapedMesh* owner = nullptr;
};

TEST_F(Helpers, InvokeCallsOnceAfterItsTimeUnlessStoppedOrItsOwnerIsGone) {
  int calls = 0;
  // The first run ends after about 27 frames, short of the 0.5 s delay, and the second carries the
  // time to about 0.55 s, just past it.
  Invoke(owner, [&] { ++calls; }, 0.5f);
  Run(0.45);
  EXPECT_EQ(calls, 0);
  Run(0.1);
  EXPECT_EQ(calls, 1);
  Run(1);
  EXPECT_EQ(calls, 1);

  eng::RoutineHandle h = Invoke(owner, [&] { ++calls; }, 0.5f);
  eng::StopRoutine(h);
  Run(1);
  EXPECT_EQ(calls, 1) << "stopped by its handle";

  Invoke(owner, [&] { ++calls; }, 0.5f);
  world().Destroy(owner->gameObject());
  Run(1);
  EXPECT_EQ(calls, 1) << "its owner is gone";
  // Without an owner nothing is started, and the handle that comes back tests as false.
  EXPECT_FALSE(Invoke(nullptr, [&] { ++calls; }, 0.f));
}

TEST_F(Helpers, InvokeRepeatingCallsCountPlusOneTimesWhileItsComponentIsEnabled) {
  std::vector<double> at;
  // A count of 2 gives three calls, near 0.5, 1.0 and 1.5 s. Running on to 3 s leaves room for a
  // fourth, which must not come.
  InvokeRepeating(owner, [&] { at.push_back(eng::Time::time()); }, 0.5f, 2);
  Run(3);
  ASSERT_EQ(at.size(), 3u);
  // A call can only happen on a frame, so it may come up to 1/60 s late. The allowance is the same
  // for each call, so lateness may not build up from one to the next.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(at[i], 0.5 * double(i + 1), 1.0 / 60 + 1e-6);

  // Switched off between two calls: no more.
  at.clear();
  // Six calls would be due here, half a second apart. The switch-off at 0.75 s falls between the
  // first and the second.
  InvokeRepeating(owner, [&] { at.push_back(eng::Time::time()); }, 0.5f, 5);
  Run(0.75);
  owner->SetEnabled(false);
  Run(3);
  EXPECT_EQ(at.size(), 1u);
}

TEST_F(Helpers, BlendShapeWeightMovesLinearlyFrameByFrameAndEndsOnTheTarget) {
  auto* mesh = world().CreateObject("Bag")->AddComponent<ShapedMesh>();
  // Half a second into a one-second move the weight is 30 + 70 * 0.5 = 65. One frame moves it by
  // about 1.2, which the tolerance of 2 covers.
  eng::StartRoutine(owner, DoBlendShapeWeightCoroutine(eng::Ref<ShapedMesh>(mesh), 1, 100, 1.f));
  Run(0.5);
  EXPECT_NEAR(mesh->weights[1], 65, 2.f) << "half way from 30 to 100";
  EXPECT_EQ(mesh->weights[0], 0) << "the other shape is left alone";
  const float before = mesh->weights[1];
  Frames(1);
  EXPECT_GT(mesh->weights[1], before) << "a step every frame";
  // This passes the one-second mark, and the exact comparison that follows requires the routine to
  // finish on the target itself and not on the last computed step.
  Run(0.6);
  EXPECT_EQ(mesh->weights[1], 100);
  // A mesh that goes away mid-way ends the routine.
  eng::StartRoutine(owner, DoBlendShapeWeightCoroutine(eng::Ref<ShapedMesh>(mesh), 1, 0, 1.f));
  Run(0.3);
  world().Destroy(mesh->gameObject());
  Run(1);
  // The owner is still alive, so the routine has to notice by itself that its mesh is gone.
  EXPECT_EQ(eng::Routines::Count(), 0u);
}

TEST_F(Helpers, LayersAboveTheBaseMoveToTheTargetWeight) {
  auto* animator = world().CreateObject("Animator")->AddComponent<LayeredAnimator>();
  // Half way through the 0.5 s, layer 1 has gone from 0 to 0.5 and layer 2 from 0.5 to 0.75. After
  // the end the weights must be exactly 1.
  DoLayersWeight(owner, eng::Ref<LayeredAnimator>(animator), 1.f, 0.5f);
  Run(0.25);
  EXPECT_NEAR(animator->layers[1], 0.5f, 0.05f);
  EXPECT_NEAR(animator->layers[2], 0.75f, 0.05f);
  Run(0.5);
  EXPECT_EQ(animator->layers, (std::vector<float>{1, 1, 1}));
}

TEST_F(Helpers, DoScalePopsFromNothingPastItsSizeAndBack) {
  eng::Transform* t = world().CreateObject("Cell")->transform();
  // A size other than 1 shows that the pop returns to the object's own scale and not to unit
  // scale.
  t->SetLocalScale(Vec3(2));
  bool done = false;
  // The lambda is kept in a named variable because a coroutine reads its captures from the lambda
  // object, which must outlive the running routine.
  auto pop = [&]() -> eng::Routine {
    co_await DoScale(t, 0.5f, 0.25f, true, false);
    done = true;
  };
  eng::StartRoutine(owner, pop());
  // No frame has run yet: starting the routine already carries it to its first wait, so the object
  // is hidden at once and never shows at full size before the pop.
  EXPECT_EQ(t->localScale(), Vec3(0));
  Run(0.2);
  EXPECT_EQ(t->localScale(), Vec3(0)) << "waits out its delay";
  float peak = 0;
  // The time limit makes a routine that never finishes fail the check below instead of hanging the
  // test.
  while (!done && eng::Time::time() < 2) {
    Frames(1);
    peak = std::max(peak, t->localScale().x);
  }
  EXPECT_TRUE(done);
  // The overshoot is a tenth of the object's size: 2 * 1.1 = 2.2.
  EXPECT_NEAR(peak, 2.2f, 1e-3f);
  EXPECT_EQ(t->localScale(), Vec3(2));
  EXPECT_NEAR(eng::Time::time(), 0.25 + 0.5 + 0.2, 0.05) << "delay, up, back in 0.4 of the time";

  // On real time it goes on while the game is paused.
  done = false;
  eng::Time::SetTimeScale(0);
  auto unscaled = [&]() -> eng::Routine {
    co_await DoScale(t, 0.5f, 0, false, true);
    done = true;
  };
  eng::StartRoutine(owner, unscaled());
  // Run would never return here, because game time stands still at time scale 0. Frames are
  // counted instead, up to 120.
  for (int i = 0; i < 120 && !done; ++i) Frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(t->localScale(), Vec3(2));
}

TEST_F(Helpers, IsTransformLookingAt) {
  eng::Transform* t = world().CreateObject("Eye")->transform();
  t->SetPosition({1, 0, 1});  // facing +Z
  struct Case {
    Vec3 at;
    float limit;
    bool looking;
  };
  // From (1, 0, 1), the point (5, 0, 5) lies 45 degrees off, outside 30 but inside 60. The limit
  // itself is excluded, so a point straight ahead fails a limit of 0. Height counts: (1, 4, 1.1)
  // is almost 89 degrees up. The eye's own position has no direction and is taken as angle 0.
  const Case cases[] = {
      {{1, 0, 5}, 10, true},   {{1, 0, 5}, 0, false},   {{5, 0, 5}, 30, false}, {{5, 0, 5}, 60, true},
      {{1, 0, -3}, 179, false}, {{1, 4, 1.1f}, 80, false}, {{1, 0, 1}, 5, true},  {{1, 0, 1}, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTransformLookingAt(*t, c.at, c.limit), c.looking) << c.at.x << "," << c.at.y << "," << c.at.z
                                                                  << " within " << c.limit;
}

TEST_F(Helpers, LayersAndTagsOnAnObjectOrItsWholeTree) {
  eng::GameObject* root = world().CreateObject("Piece");
  eng::GameObject* child = world().CreateObject("Part", root);
  eng::GameObject* grandchild = world().CreateObject("Bolt", child);
  ChangeObjectLayer(root, "Furniture", false);
  EXPECT_EQ(root->layer(), game::layers::kFurniture);
  EXPECT_EQ(child->layer(), 0);
  ChangeObjectLayer(root, "Holdable", true);
  for (auto* g : {root, child, grandchild}) EXPECT_EQ(g->layer(), game::layers::kHoldable) << g->name();
  eng::LogCapture log;
  // An unknown layer name is logged and leaves the whole tree on the layer it had.
  ChangeObjectLayer(root, "NoSuchLayer", true);
  EXPECT_EQ(grandchild->layer(), game::layers::kHoldable);
  EXPECT_TRUE(log.Contains("NoSuchLayer"));

  ChangeObjectTag(child, "Player", false);
  EXPECT_EQ(child->tag(), "Player");
  EXPECT_EQ(grandchild->tag(), "Untagged");
  ChangeObjectTag(root, "Finish", true);
  for (auto* g : {root, child, grandchild}) EXPECT_EQ(g->tag(), "Finish") << g->name();
}

TEST_F(Helpers, PointsAreSnappedOntoTheMeshWithinTwoUnitsOrWarned) {
  eng::nav::NavSystem::Install(world());
  eng::GameObject* floor = world().CreateObject("Floor");
  floor->SetLayer(game::layers::kGround);
  // The box is 0.2 thick, so with its centre at -0.1 its top is at height 0. It reaches 5 units
  // from the origin along x and z.
  floor->transform()->SetPosition({0, -0.1f, 0});
  floor->AddComponent<eng::BoxCollider>()->size = {10, 0.2f, 10};
  ASSERT_TRUE(eng::NavMesh::BuildFromWorld(world()));

  eng::LogCapture log;
  const Vec3 above = SamplePosition({1, 1.5f, 2});
  EXPECT_NEAR(above.y, 0, 0.15f);
  EXPECT_NEAR(above.x, 1, 0.05f);
  EXPECT_NEAR(above.z, 2, 0.05f);
  EXPECT_FALSE(log.Contains("UnReachable"));
  // This point is 15 units past the floor's edge, so it comes back unchanged with one warning.
  EXPECT_EQ(SamplePosition({1, 3, 20}), Vec3(1, 3, 20));
  EXPECT_EQ(log.Count("UnReachable Position Created On NavMesh"), 1);

  eng::Transform* t = world().CreateObject("Target")->transform();
  t->SetPosition({-2, 1, 0});
  EXPECT_EQ(SampleTransformPosition(t), t);
  EXPECT_NEAR(t->position().y, 0, 0.15f);
  t->SetPosition({30, 0, 0});
  // Also out of reach: the transform stays put and the count rises to 2, which shows that the
  // reachable target before it added no warning.
  SampleTransformPosition(t);
  EXPECT_EQ(t->position(), Vec3(30, 0, 0));
  EXPECT_EQ(log.Count("UnReachable Position Created On NavMesh"), 2);
  eng::nav::NavSystem::Uninstall();
}

TEST_F(Helpers, ScreenCanvasAndWorldPositions) {
  eng::ui::UISystem::SetScreenSize(1280, 720);
  EXPECT_EQ(CenterOfScreen(), Vec3(640, 360, 0));
  auto* canvas = world().CreateObject("Canvas")->AddComponent<eng::ui::Canvas>();
  // Expected positions are built from the canvas's own size, so they hold whatever scale it uses
  // for the screen.
  const Vec2 size = canvas->CanvasSize();
  struct Case {
    Vec2 screen;  // pixels from the top-left
    Vec2 canvas;  // canvas units from the centre, y up
  };
  // Screen y runs down and canvas y runs up. The pixel (960, 180) is a quarter of the width right
  // of the centre and a quarter of the height above it, so both canvas values are positive.
  for (const Case& c : {Case{{640, 360}, {0, 0}}, Case{{0, 0}, {-size.x / 2, size.y / 2}},
                        Case{{1280, 720}, {size.x / 2, -size.y / 2}}, Case{{960, 180}, {size.x / 4, size.y / 4}}}) {
    const Vec2 p = CalculateRectPositionByScreenPosition(canvas, c.screen);
    EXPECT_NEAR(p.x, c.canvas.x, 1e-3f) << c.screen.x << "," << c.screen.y;
    EXPECT_NEAR(p.y, c.canvas.y, 1e-3f) << c.screen.x << "," << c.screen.y;
  }
  // Only a canvas drawn in camera space converts.
  eng::LogCapture log;
  // The zero is a refusal, not a position: the top-left pixel really belongs at the canvas corner,
  // as the camera-space call below shows.
  EXPECT_EQ(ScreenToCanvasPosition(canvas, {0, 0}), Vec2(0, 0));
  EXPECT_TRUE(log.Contains("RenderMode should be ScreenSpaceCamera. Other render modes not supported yet!"));
  canvas->renderMode = eng::ui::RenderMode::ScreenSpaceCamera;
  EXPECT_EQ(ScreenToCanvasPosition(canvas, {0, 0}), Vec2(-size.x / 2, size.y / 2));

  // A world point straight ahead of the camera lands in the middle; one up and to the right of
  // the view's centre lands up and to the right.
  auto* cam = world().CreateObject("Camera")->AddComponent<eng::Camera>();
  cam->transform()->SetPosition({0, 1, 0});
  const Vec2 mid = CalculateRectPositionByWorldPosition(cam, canvas, {0, 1, 10});
  EXPECT_NEAR(mid.x, 0, 1e-3f);
  EXPECT_NEAR(mid.y, 0, 1e-3f);
  const Vec2 upRight = CalculateRectPositionByWorldPosition(cam, canvas, {2, 2, 10});
  EXPECT_GT(upRight.x, 0);
  EXPECT_GT(upRight.y, 0);
  // Without a camera the result is zero.
  EXPECT_EQ(CalculateRectPositionByWorldPosition(nullptr, canvas, {0, 0, 1}), Vec2(0, 0));
}

TEST_F(Helpers, LogWritesTheMessageInItsColour) {
  eng::LogCapture log;
  // Channels are cut to whole bytes, not rounded: 0.5 * 255 = 127.5 becomes 7F.
  Log("Level ready", eng::Color(1, 0.5f, 0));
  EXPECT_TRUE(log.Contains("<color=#FF7F00>Level ready</color>")) << log.Joined();
}

TEST_F(Helpers, BillboardsTurnToThePlayerAndToTheCamera) {
  auto* player = world().CreateObject("Player")->AddComponent<Player>();
  auto* gm = world().CreateObject("GameManager")->AddComponent<GameManager>();
  gm->player = player;
  auto* label = world().CreateObject("Label")->AddComponent<AlwaysLookPlayer>();
  // From player to label is (3, 2, 4). With the height dropped the length is 5, which gives the
  // forward direction (0.6, 0, 0.8) checked below.
  label->transform()->SetPosition({4, 2, 3});
  player->transform()->SetPosition({1, 0, -1});
  Frames(1);
  // Its +Z points away from the player over the floor, so its -Z face reads towards the player.
  const Vec3 f = label->transform()->forward();
  EXPECT_NEAR(f.y, 0, 1e-5f);
  EXPECT_NEAR(f.x, 0.6f, 1e-4f);
  EXPECT_NEAR(f.z, 0.8f, 1e-4f);
  player->transform()->SetPosition({4, 0, 6});
  Frames(1);
  EXPECT_NEAR(label->transform()->forward().z, -1, 1e-4f) << "follows the player";

  auto* cam = world().CreateObject("Camera")->AddComponent<eng::Camera>();
  cam->gameObject()->SetTag("MainCamera");
  cam->transform()->SetRotation(eng::math::Euler(20, 130, 0));
  auto* free = world().CreateObject("Free")->AddComponent<LookAtTransform>();
  auto* upright = world().CreateObject("Upright")->AddComponent<LookAtTransform>();
  upright->transform()->SetRotation(eng::math::Euler(0, 10, 0));
  // With x and z held, only the camera's yaw of 130 is taken over; its pitch of 20 is not.
  upright->fixedXAxis = upright->fixedZAxis = true;
  upright->flipXAxis = true;
  Frames(1);
  EXPECT_LT(glm::length(free->transform()->forward() - cam->transform()->forward()), 1e-4f);
  const Vec3 angles = eng::math::ToEuler(upright->transform()->rotation());
  EXPECT_NEAR(angles.x, 0, 1e-3f) << "keeps its pitch";
  EXPECT_NEAR(angles.y, 130, 1e-3f) << "turns with the camera";
  EXPECT_EQ(upright->transform()->localScale(), Vec3(-1, 1, 1));
  // A flip applied again on each frame would bring the x scale back to 1 here.
  Frames(1);
  EXPECT_EQ(upright->transform()->localScale(), Vec3(-1, 1, 1)) << "mirrored once";
}

}  // namespace

REGISTER_COMPONENT(ShapedMesh)
REGISTER_COMPONENT(LayeredAnimator)
