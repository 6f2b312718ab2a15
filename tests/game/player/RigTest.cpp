// The rest of the rig: the inside-the-shop tracker, the animator's speed, joystick walking, the
// platform switch and what IsCanMove switches off.
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIManager.h"

namespace {

using eng::Vec3;

// Both events fire on a change of side only. The seven positions below cross the front three
// times, so three entries are expected: starting outside at x = 8 gives no "out", and going on
// from 7.2499 to 3 gives no second "in".
TEST_F(PlayerFixture, ThePositionTrackerReportsCrossingTheShopFront) {
  eng::GameObject* go = world().CreateObject("Tracked");
  auto* t = go->AddComponent<game::PlayerPositionTracker>();
  std::vector<std::string> seen;
  // Records the flag as it stands while the event runs. The plain "in" expected below means
  // IsInside is still false at that moment, so a handler must not rely on it yet.
  auto in = t->OnPlayerInside.Subscribe([&] { seen.push_back(t->IsInside ? "in (already)" : "in"); });
  auto out = t->OnPlayerOutside.Subscribe([&] { seen.push_back("out"); });
  struct Step {
    float x;
    bool inside;
  };
  // The limit itself counts as outside: 7.25 is out, 7.2499 is in. It is tried from both
  // directions.
  const Step path[] = {{8, false}, {7.25f, false}, {7.2499f, true}, {3, true}, {7.25f, false}, {9, false}, {7, true}};
  for (const Step& s : path) {
    go->transform()->SetPosition({s.x, 0, 0});
    Frame();
    EXPECT_EQ(t->IsInside, s.inside) << s.x;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"in", "out", "in"}));
}

TEST_F(PlayerFixture, TheAnimatorSpeedEasesTowardsTheDistanceMoved) {
  eng::GameObject* go = world().CreateObject("Rig");
  auto* anim = go->AddComponent<eng::Animator>();
  auto* pa = go->AddComponent<game::PlayerAnimator>();
  Frame();
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0);
  // 0.05 m a frame: target 0.5; each frame covers 1/6 of what is left at 60 Hz.
  float expect = 0;
  for (int i = 0; i < 5; ++i) {
    go->transform()->Translate({0.05f, 0, 0});
    Frame();
    // The same easing worked out by hand: 0 + 0.5/6 = 0.083 after one frame, 0.083 + 0.417/6 =
    // 0.153 after two, about 0.299 after five.
    expect += (0.5f - expect) * (10 * kDt);
    EXPECT_NEAR(anim->GetFloat("Speed"), expect, 1e-4f);
  }
  // Fast movement saturates at 1.
  for (int i = 0; i < 60; ++i) {
    // At the scale above, 1 m a frame would ask for 10, so the target has to be capped. After 60
    // frames (5/6)^60 of the gap is left, about 0.00002, well inside the tolerance.
    go->transform()->Translate({1, 0, 0});
    Frame();
  }
  EXPECT_NEAR(pa->_blendTreeSpeed, 1, 1e-3f);
}

TEST_F(PlayerFixture, JoystickWalkingTurnsTowardsTheDirectionAndHonoursTheThreshold) {
  eng::GameObject* go = world().CreateObject("Walker");
  auto* m = go->AddComponent<game::PlayerMovement>();
  m->movementSpeed = 5;
  m->Step({0.05f, 0.05f}, kDt);  // length 0.07: below the threshold
  EXPECT_EQ(go->transform()->position(), Vec3(0));
  // Step is called directly, so no world frame runs. 60 steps of 1/60 s at 5 m/s make the whole 5
  // m along x, which holds only if the walk follows the input from the first step and does not
  // wait for the turn.
  for (int i = 0; i < 60; ++i) m->Step({1, 0}, kDt);
  EXPECT_NEAR(go->transform()->position().x, 5, 1e-3f);
  EXPECT_NEAR(glm::dot(go->transform()->forward(), Vec3(1, 0, 0)), 1, 1e-3f);  // turned to face it
  // With the camera's directions: screen up is where the camera looks, flattened.
  eng::GameObject* cam = world().CreateObject("Cam");
  cam->transform()->SetRotation(eng::math::Euler(30, 180, 0));  // looking down and towards -z
  m->useCameraDirectionAsForward = true;
  m->_cameraTransform = eng::Ref<eng::Transform>(cam->transform());
  Vec3 before = go->transform()->position();
  // Half a second at 5 m/s is 2.5 m. The flattened direction must be brought back to length 1:
  // with the 30 degree tilt merely dropped it would be cos 30 = 0.866 long and give about 2.17 m.
  m->Step({0, 1}, 0.5f);
  Vec3 d = go->transform()->position() - before;
  EXPECT_NEAR(d.z, -2.5f, 1e-3f);
  EXPECT_NEAR(d.y, 0, 1e-5f);
}

TEST_F(PlayerFixture, TheSwitchEnablesOneSetAndHidesTheTouchControlsOnDesktop) {
  // The level's pieces: a gameplay panel with the joystick under the interface registry, some
  // listed behaviours.
  eng::GameObject* uiRoot = world().CreateObject("UIManager");
  eng::GameObject* panel = world().CreateObject("GamePlay", uiRoot);
  panel->AddComponent<eng::ui::Canvas>();
  eng::GameObject* stick = world().CreateObject("MovementJoystick", panel);
  stick->AddComponent<eng::ui::RectTransform>();
  stick->AddComponent<eng::ui::JoystickWidget>();
  auto* ui = uiRoot->AddComponent<game::UIManager>();
  ui->gamePlay = eng::Ref<eng::GameObject>(panel);
  // Nothing hands this object to the switch, so Initialize has to find it in the world by itself.
  eng::GameObject* keys = world().CreateObject("DesktopPlayerKeyAdapters");
  eng::GameObject* listed = world().CreateObject("Listed");
  // Any two components would do here; only their enabled flags are read.
  auto* forMobile = listed->AddComponent<game::PlayerPositionTracker>();
  auto* forDesktop = listed->AddComponent<game::PlayerAnimator>();

  // Both passes share the panel, the key object and the listed components, so the mobile pass also
  // proves that what the desktop pass switched off comes back on.
  for (bool mobile : {false, true}) {
    auto* sw = world().CreateObject("Switch")->AddComponent<game::DesktopMobileSwitchManager>();
    sw->isMobile = mobile;
    sw->mobileBehaviours = {eng::Ref<eng::Component>(forMobile)};
    sw->desktopBehaviours = {eng::Ref<eng::Component>(forDesktop)};
    sw->Initialize();
    EXPECT_EQ(forMobile->enabled(), mobile);
    EXPECT_EQ(forDesktop->enabled(), !mobile);
    EXPECT_EQ(keys->activeSelf(), !mobile);
    EXPECT_EQ(input.SimulateTouchWithMouse(), mobile);
    // Only the touch controls fade out; the rest of the HUD stays.
    EXPECT_EQ(panel->GetComponent<eng::ui::CanvasGroup>(), nullptr);
    auto* group = stick->GetComponent<eng::ui::CanvasGroup>();
    // Checked on desktop only, because the joystick carries its group over into the mobile pass.
    if (!mobile) {
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->alpha, 0);
      EXPECT_FALSE(group->interactable);
      EXPECT_FALSE(group->blocksRaycasts);
    }
    // The player spawned later gets the same platform.
    SpawnPlayer(false);
    sw->AdoptPlayer(player);
    EXPECT_EQ(player->IsMobile(), mobile);
    EXPECT_EQ(On<game::DesktopPlayerCameraController>()->enabled(), !mobile);
    EXPECT_EQ(On<game::MobilePlayerCameraController>()->enabled(), mobile);
    EXPECT_EQ(On<game::DesktopPlayerMovementController>()->enabled(), !mobile);
    EXPECT_EQ(On<game::MobilePlayerMovementController>()->enabled(), mobile);
    world().DestroyImmediate(player->gameObject());
  }
}

TEST_F(PlayerFixture, IsCanMoveTellsTheCrosshairAndTheCapsule) {
  Floor();
  SpawnPlayer(false);
  std::vector<bool> crosshair;
  player->interaction.setCrosshairVisible = [&](bool v) { crosshair.push_back(v); };
  // No frame is stepped in this test, so the crosshair call and the capsule's state must change
  // within SetIsCanMove itself, with one crosshair call for each change.
  player->SetIsCanMove(false);
  EXPECT_FALSE(player->IsCanMove());
  EXPECT_FALSE(player->GetComponent<eng::physics::CharacterController>()->enabled());
  player->SetIsCanMove(true);
  EXPECT_TRUE(player->GetComponent<eng::physics::CharacterController>()->enabled());
  EXPECT_EQ(crosshair, (std::vector<bool>{false, true}));
}

TEST_F(PlayerFixture, TheTemplateHasItsParts) {
  Floor();
  SpawnPlayer(false);
  eng::GameObject* go = player->gameObject();
  EXPECT_EQ(go->layer(), game::layers::kPlayer);
  EXPECT_TRUE(player->isPlayer);
  ASSERT_NE(Head(), nullptr);
  EXPECT_NEAR(Head()->localPosition().y, 1.65f, 1e-4f);
  EXPECT_NE(Head()->gameObject()->GetComponent<eng::VirtualCamera>(), nullptr);
  ASSERT_NE(player->CameraForwardPoint(), nullptr);
  // As a direct child of the head, the point follows the pitch as well as the body's yaw.
  EXPECT_EQ(player->CameraForwardPoint()->parent(), Head());
  eng::GameObject* hold = go->FindDeepChild("DefaultHoldPoint");
  ASSERT_NE(hold, nullptr);
  // Measured in the head's own space, where z is the distance ahead, so the check does not depend
  // on where the player spawned or faces.
  EXPECT_GT(Head()->InverseTransformPoint(hold->transform()->position()).z, 0.3f);  // in front of the eyes
  // Looked up by name at any depth: a rename in the template has to be repeated here letter for
  // letter.
  for (const char* n : {"PlayerInterarctionManager", "PlayerObjectHoldManager", "PlayerProductsPackManager",
                        "PlayerFurniturePackManager", "PlayerFurniturePlacementManager", "PlayerTrashManager",
                        "PlayerCleanManager"})
    EXPECT_NE(go->FindDeepChild(n), nullptr) << n;
  EXPECT_NE(player->desktopPlayerInputManager.Get(), nullptr);
  EXPECT_NE(player->mobilePlayerInputManager.Get(), nullptr);
  EXPECT_NE(go->GetComponent<game::PlayerController>(), nullptr);
  // Present but off: the desktop or mobile movement controller does the walking, and this one
  // would move the same transform as well.
  EXPECT_FALSE(go->GetComponent<game::PlayerMovement>()->enabled());
}

}  // namespace
