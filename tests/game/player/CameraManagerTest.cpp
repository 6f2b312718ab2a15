// The camera manager: the player's camera by default, queued visits to other targets, direct
// targets; and the rig root that points the default camera at the player.
#include <string>
#include <vector>

#include "PlayerFixture.h"

namespace {

using eng::Vec3;

class CameraManagerTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    Floor();
    cm = CameraRig();
    SpawnPlayer(false, {0, 0, 0});
    Frames(2);  // the rig root's first frame points the default camera at the player
    brain = cm->mainCameraBrain.Get();
    ASSERT_NE(brain, nullptr);
  }
  eng::Transform* Target(const char* name, Vec3 at) {
    eng::GameObject* go = world().CreateObject(name);
    go->transform()->SetPosition(at);
    return go->transform();
  }
  // Seconds until the live camera follows `t` (or nobody), at most `limit`.
  float SecondsUntilLiveFollows(const eng::Transform* t, float limit = 10) {
    for (float s = 0; s < limit; s += kDt) {
      eng::VirtualCamera* live = brain->ActiveVirtualCamera();
      if (live && live->follow.Get() == t) return s;
      Frame();
    }
    return -1;
  }
  game::CameraManager* cm = nullptr;
  eng::CameraBrain* brain = nullptr;
};

TEST_F(CameraManagerTest, TheDefaultCameraIsThePlayersHeadAndFollowsTheRigRoot) {
  eng::VirtualCamera* head = cm->defaultVirtualCamera.Get();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->transform(), player->Head());
  EXPECT_TRUE(cm->IsPlayerTargeted());
  EXPECT_EQ(brain->ActiveVirtualCamera(), head);
  // The main camera sits at the eyes (1.65 m) and looks where the head looks.
  Vec3 eye = brain->transform()->position();
  EXPECT_NEAR(eye.y, Pos().y + 1.65f, 1e-3f);
  EXPECT_NEAR(glm::dot(brain->transform()->forward(), player->Head()->forward()), 1, 1e-5f);
}

TEST_F(CameraManagerTest, TwoVisitsRunOneAfterTheOtherAndThenTheCameraComesBack) {
  eng::Transform* a = Target("A", {5, 0, 5});
  eng::Transform* b = Target("B", {-5, 0, 5});
  std::vector<std::string> done;
  cm->AddCameraTarget(a, [&] { done.push_back("A at " + std::to_string(eng::Time::time())); }, 0.5f);
  cm->AddCameraTarget(b, [&] { done.push_back("B"); }, 0.5f);
  EXPECT_TRUE(cm->IsVisiting());
  EXPECT_EQ(cm->_transitions.size(), 1u);  // B waits
  float toA = SecondsUntilLiveFollows(a);
  EXPECT_GE(toA, 0);
  EXPECT_LE(toA, 1.5f * kDt);  // live on the next frame
  EXPECT_FALSE(cm->IsPlayerTargeted());
  // A: 1 s of blend, the callback, 0.5 s of hold; then B.
  float toB = SecondsUntilLiveFollows(b);
  EXPECT_NEAR(toB, 1.5f, 0.05f);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FALSE(cm->IsPlayerTargeted());
  float home = SecondsUntilLiveFollows(player->transform());
  EXPECT_NEAR(home, 1.5f, 0.05f);
  EXPECT_EQ(done.size(), 2u);
  EXPECT_TRUE(cm->IsPlayerTargeted());
  EXPECT_FALSE(cm->IsVisiting());
  // The visit cameras are gone 1.1 s after they were left.
  Frames(int(1.2f / kDt));
  int visitCams = 0;
  for (auto* c : cm->gameObject()->GetComponentsInChildren<eng::VirtualCamera>(true))
    visitCams += c->gameObject()->name() == "TargetedVirtualCamera";
  EXPECT_EQ(visitCams, 0);
  // And the real camera is back at the eyes.
  EXPECT_NEAR(glm::distance(brain->transform()->position(), player->Head()->position()), 0, 1e-3f);
}

TEST_F(CameraManagerTest, AVisitWithoutACallbackStillHoldsForItsDelay) {
  eng::Transform* a = Target("A", {5, 0, 5});
  cm->AddCameraTarget(a, nullptr, 2);
  Frame();
  EXPECT_NEAR(SecondsUntilLiveFollows(player->transform()), 3, 0.05f);
}

TEST_F(CameraManagerTest, TheVisitCameraFramesItsTargetFromTheFront) {
  eng::Transform* a = Target("A", {5, 0, 5});
  cm->AddCameraTarget(a, nullptr, 1);
  Frames(int(1.1f / kDt));  // the blend is over
  EXPECT_FALSE(brain->IsBlending());
  Vec3 p = brain->transform()->position();
  Vec3 toTarget = glm::normalize(a->position() + Vec3(0, 0.7f, 0) - p);
  EXPECT_GT(glm::dot(brain->transform()->forward(), toTarget), 0.999f);
}

TEST_F(CameraManagerTest, DirectTargetsAndRemovingOnlyTheFollowedOne) {
  eng::Transform* a = Target("A", {5, 0, 5});
  eng::Transform* other = Target("Other", {0, 0, 9});
  cm->SetCameraTarget(a);
  Frame();
  ASSERT_NE(cm->_activeTargetCamera.Get(), nullptr);
  EXPECT_EQ(brain->ActiveVirtualCamera()->follow.Get(), a);
  cm->RemoveCameraTarget(other);  // not the one followed: nothing happens
  Frame();
  EXPECT_EQ(brain->ActiveVirtualCamera()->follow.Get(), a);
  eng::GameObject* camObject = cm->_activeTargetCamera->gameObject();
  eng::Ref<eng::GameObject> alive(camObject);
  cm->RemoveCameraTarget(a);
  Frame();
  EXPECT_TRUE(cm->IsPlayerTargeted());
  EXPECT_EQ(brain->ActiveVirtualCamera(), cm->defaultVirtualCamera.Get());
  EXPECT_TRUE(brain->IsBlending());
  Frames(int(1.0f / kDt));
  EXPECT_TRUE(alive);  // kept through the blend
  Frames(int(0.2f / kDt));
  EXPECT_FALSE(alive);
}

TEST_F(CameraManagerTest, CheckForCameraBrainLooksAgain) {
  EXPECT_FALSE(cm->CheckForCameraBrain());
  world().DestroyImmediate(brain->gameObject());
  EXPECT_TRUE(cm->CheckForCameraBrain());
}

}  // namespace
