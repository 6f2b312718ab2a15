// Which virtual camera drives the real one, and how the real camera gets there.
#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"
#include "tests/support/SessionTest.h"

using namespace eng;

namespace {

class CameraBrainTest : public SessionTest {
 protected:
  void SetUp() override {
    GameObject* go = world().CreateObject("Main Camera");
    go->SetTag("MainCamera");
    camera = go->AddComponent<Camera>();
    brain = go->AddComponent<CameraBrain>();
  }
  VirtualCamera* Cam(const char* name, Vec3 pos, int priority = 10, float fov = 60) {
    GameObject* go = world().CreateObject(name);
    go->transform()->SetPosition(pos);
    auto* vc = go->AddComponent<VirtualCamera>();
    vc->priority = priority;
    vc->fieldOfView = fov;
    return vc;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world().Step(1.f / 60.f);
  }
  Vec3 CamPos() const { return camera->transform()->position(); }

  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

TEST_F(CameraBrainTest, HighestPriorityWinsAndTiesGoToTheLastEnabled) {
  VirtualCamera* low = Cam("Low", {1, 0, 0}, 5);
  VirtualCamera* a = Cam("A", {2, 0, 0}, 10);
  VirtualCamera* b = Cam("B", {3, 0, 0}, 10);
  brain->defaultBlendTime = 0;
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  // Re-enabling A makes it the most recent of the two.
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  EXPECT_FLOAT_EQ(CamPos().x, 2);
  // A disabled component or an inactive object does not count.
  a->SetEnabled(false);
  b->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  // Priority beats recency.
  low->priority = 20;
  b->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
}

TEST_F(CameraBrainTest, PrioritizeMakesACameraTheMostRecentButNotADisabledOne) {
  VirtualCamera* a = Cam("A", {1, 0, 0});
  VirtualCamera* b = Cam("B", {2, 0, 0});
  brain->defaultBlendTime = 0;
  Frames(1);
  ASSERT_EQ(brain->ActiveVirtualCamera(), b);
  a->Prioritize();
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  b->SetEnabled(false);
  b->Prioritize();  // stays out
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  EXPECT_EQ(b->ActivationStamp(), 0u);
}

TEST_F(CameraBrainTest, TheFirstCameraIsACutAndWithoutCamerasNothingMoves) {
  camera->transform()->SetPosition({5, 5, 5});
  Frames(2);
  EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(CamPos(), Vec3(5, 5, 5));
  Cam("A", {1, 2, 3}, 10, 40);
  Frames(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(CamPos(), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
}

TEST_F(CameraBrainTest, BlendsOverTheBlendTimeWithAnEase) {
  Cam("A", {0, 0, 0}, 10, 40);
  Frames(1);
  brain->defaultBlendTime = 1;
  VirtualCamera* b = Cam("B", {10, 0, 0}, 10, 80);
  Frames(1);  // the blend starts this frame
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  std::vector<float> xs;
  for (int i = 0; i < 70; ++i) {
    xs.push_back(CamPos().x);
    Frames(1);
  }
  // Eased: slow at both ends, never past the end, monotonic.
  EXPECT_LT(xs[6] - xs[0], 0.5f);                       // first 0.1 s
  EXPECT_GT(xs[33] - xs[27], 6 * (10.f / 60.f) * 1.2f);  // middle is faster than linear
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1] - 1e-5f);
  EXPECT_NEAR(xs[29], 5, 0.3f);  // half way at half time
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_FLOAT_EQ(CamPos().x, 10);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 80);
}

TEST_F(CameraBrainTest, ZeroBlendTimeCuts) {
  Cam("A", {0, 0, 0});
  Frames(1);
  VirtualCamera* b = Cam("B", {10, 0, 0});
  b->blendTime = 0;  // the camera's own time overrides the brain's default
  Frames(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_FLOAT_EQ(CamPos().x, 10);
}

TEST_F(CameraBrainTest, ABlendCutShortStartsFromWhereTheCameraWas) {
  VirtualCamera* a = Cam("A", {0, 0, 0});
  Frames(1);
  VirtualCamera* b = Cam("B", {10, 0, 0});
  Frames(31);  // about half way
  float mid = CamPos().x;
  ASSERT_GT(mid, 2);
  ASSERT_LT(mid, 8);
  // Back to A: no jump, and A is reached after a full blend.
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_NEAR(CamPos().x, mid, 0.2f);
  EXPECT_TRUE(brain->IsBlending());
  Frames(61);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_FLOAT_EQ(CamPos().x, 0);
  (void)b;
}

TEST_F(CameraBrainTest, FollowAndLookAtTargetsAndMountedCameras) {
  GameObject* body = world().CreateObject("Body");
  body->transform()->SetPosition({4, 0, 0});
  body->transform()->SetRotation(math::Euler(0, 90, 0));  // facing +x
  GameObject* head = world().CreateObject("Head", body);
  head->transform()->SetLocalPosition({0, 1.6f, 0});
  head->transform()->SetLocalRotation(math::Euler(20, 0, 0));
  auto* mounted = head->AddComponent<VirtualCamera>();
  mounted->SetTargets(body->transform());
  CameraState s = mounted->State();
  // Rides on the body: its own pose, pitch kept.
  EXPECT_NEAR(glm::distance(s.position, Vec3(4, 1.6f, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::dot(s.rotation * Vec3(0, 0, 1), head->transform()->forward()), 1, 1e-5f);

  VirtualCamera* chase = Cam("Chase", {0, 0, 0});
  chase->SetTargets(body->transform());
  chase->followOffset = {0, 2, -3};  // behind and above, in the body's frame
  chase->lookAtOffset = {0, 1, 0};
  s = chase->State();
  EXPECT_NEAR(glm::distance(s.position, Vec3(1, 2, 0)), 0, 1e-5f);
  Vec3 fwd = s.rotation * Vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(fwd, glm::normalize(Vec3(3, -1, 0))), 1, 1e-5f);
}

TEST_F(CameraBrainTest, TheOutgoingCameraKeepsMovingDuringTheBlendAndADestroyedOneFreezes) {
  VirtualCamera* a = Cam("A", {0, 0, 0});
  Frames(1);
  brain->defaultBlendTime = 1;
  brain->blendCurve = CameraBlendCurve::Linear;
  Cam("B", {0, 0, 10});
  Frames(1);
  a->transform()->SetPosition({6, 0, 0});
  Frames(29);  // t = 0.5: x is half of where A is now
  EXPECT_NEAR(CamPos().x, 3, 0.15f);
  world().Destroy(a->gameObject());
  Frames(1);
  float x = CamPos().x;
  Frames(10);
  EXPECT_LT(CamPos().x, x);  // heading to B from A's last place
  Frames(40);
  EXPECT_FLOAT_EQ(CamPos().x, 0);
  EXPECT_FLOAT_EQ(CamPos().z, 10);
}

TEST(CameraBlendCurve, EndsAndMiddles) {
  struct Case {
    CameraBlendCurve curve;
    float mid;
  };
  for (Case c : {Case{CameraBlendCurve::Linear, 0.5f}, Case{CameraBlendCurve::EaseInOut, 0.5f},
                 Case{CameraBlendCurve::EaseIn, 0.25f}, Case{CameraBlendCurve::EaseOut, 0.75f},
                 Case{CameraBlendCurve::Cut, 1.f}}) {
    EXPECT_FLOAT_EQ(EvaluateBlend(c.curve, 0), 0) << int(c.curve);
    EXPECT_FLOAT_EQ(EvaluateBlend(c.curve, 1), 1) << int(c.curve);
    EXPECT_FLOAT_EQ(EvaluateBlend(c.curve, 0.5f), c.mid) << int(c.curve);
    EXPECT_FLOAT_EQ(EvaluateBlend(c.curve, 2), 1) << int(c.curve);  // clamped
  }
}

}  // namespace
