// The player in the real shop, headless: walking, looking, freezing, the touch controls, walls,
// replays and the state dump.
#include <cmath>
#include <fstream>
#include <functional>

#include "PlayFixture.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/JoystickWidget.h"
#include "game/player/CameraManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerCameraControllers.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using eng::input::Key;

class PlayerPlay : public PlayFixture {
 protected:
  static constexpr float kDt = 1.f / 60.f;

  // Boots to gameplay and lets the player settle.
  game::Player* Start(eng::AppOptions o) {
    BootToPlay(o);
    player = game::Player::Current();
    EXPECT_NE(player, nullptr);
    return player;
  }
  void HoldKey(Key k, int frames) {
    Frame([k](auto& in) { in.OnKey(k, true); });
    Frames(frames - 1);
    Frame([k](auto& in) { in.OnKey(k, false); });
  }
  Vec3 Pos() const { return player->transform()->position(); }
  Vec3 Forward() const { return player->transform()->forward(); }
  float Yaw() const { return eng::math::Yaw(player->transform()->rotation()); }
  float Pitch() const {
    return std::asin(eng::math::Clamp(-player->Head()->forward().y, -1, 1)) * eng::math::kRad2Deg;
  }
  float Sensitivity() const {
    return player->gameObject()->GetComponentInChildren<game::PlayerCameraController>()->mouseSensitivity;
  }

  game::Player* player = nullptr;
};

TEST_F(PlayerPlay, ThePlayerStandsAtTheSpawnPointWithTheCameraAtItsEyes) {
  Start(Options());
  EXPECT_NEAR(Pos().x, 6.2f, 0.01f);
  EXPECT_NEAR(Pos().y, 0, 0.05f);
  EXPECT_NEAR(Pos().z, -0.2f, 0.01f);
  EXPECT_NEAR(Yaw(), -90, 0.01f);  // into the shop
  EXPECT_FALSE(player->IsMobile());
  auto* cm = game::CameraManager::Current();
  ASSERT_NE(cm, nullptr);
  EXPECT_TRUE(cm->IsPlayerTargeted());
  eng::Transform* cam = cm->MainCameraTransform();
  ASSERT_NE(cam, nullptr);
  EXPECT_NEAR(glm::distance(cam->position(), player->Head()->position()), 0, 1e-3f);
  EXPECT_NEAR(player->Head()->position().y - Pos().y, 1.65f, 1e-3f);
  EXPECT_TRUE(eng::App::Input()->CursorLockRequested());
}

TEST_F(PlayerPlay, WalkingForwardWithWGoesAtTenMetresASecond) {
  Start(Options());
  const Vec3 start = Pos(), fwd = Forward();
  HoldKey(Key::W, 30);
  const Vec3 d = Pos() - start;
  EXPECT_NEAR(glm::dot(d, fwd), 5.0f, 0.1f);
  EXPECT_NEAR(glm::length(d - glm::dot(d, fwd) * fwd), 0, 0.02f);
  EXPECT_NEAR(Pos().y, start.y, 0.02f);
}

TEST_F(PlayerPlay, TheMouseTurnsTheBodyAndPitchesTheHead) {
  Start(Options());
  const float yaw = Yaw();
  Frame([](auto& in) { in.OnMouseMove({640, 360}, {120, 0}); });
  EXPECT_NEAR(eng::math::DeltaAngle(yaw, Yaw()), 120 * 0.1f * Sensitivity() * kDt, 1e-3f);  // to the right
  Frame([](auto& in) { in.OnMouseMove({640, 360}, {0, -60}); });
  EXPECT_NEAR(Pitch(), -60 * 0.1f * Sensitivity() * kDt, 1e-3f);  // mouse up looks up
  // The main camera looks the same way on the next frame's blend-free follow.
  Frame();
  eng::Transform* cam = game::CameraManager::Current()->MainCameraTransform();
  EXPECT_GT(glm::dot(cam->forward(), player->Head()->forward()), 0.99999f);
}

TEST_F(PlayerPlay, IsCanMoveFalseFreezesWalkingAndLooking) {
  Start(Options());
  player->SetIsCanMove(false);
  Frame();
  EXPECT_FALSE(eng::App::Input()->CursorLockRequested());  // the pointer is for the panel now
  const Vec3 pos = Pos();
  const float yaw = Yaw(), pitch = Pitch();
  Frame([](auto& in) {
    in.OnKey(Key::W, true);
    in.OnKey(Key::Space, true);
    in.OnMouseMove({640, 360}, {200, 100});
  });
  Frames(30);
  EXPECT_EQ(Pos(), pos);
  EXPECT_EQ(Yaw(), yaw);
  EXPECT_EQ(Pitch(), pitch);
  player->SetIsCanMove(true);
  Frames(10);  // W is still held
  EXPECT_GT(glm::dot(Pos() - pos, Forward()), 1);
  EXPECT_TRUE(eng::App::Input()->CursorLockRequested());
}

TEST_F(PlayerPlay, TheTouchControlsMoveAndTurnThePlayerLikeKeysAndMouse) {
  auto o = Options();
  o.mobile = true;
  Start(o);
  ASSERT_TRUE(player->IsMobile());
  eng::ui::JoystickWidget* joy = game::FindMovementJoystick();
  ASSERT_NE(joy, nullptr);
  ASSERT_GT(joy->Stick().Radius(), 10);
  const Vec2 c = joy->Stick().Center();
  const float r = joy->Stick().Radius();

  // A finger on the joystick pushed all the way up: forward at 10 x 0.1 = 1 m/s.
  const Vec3 start = Pos(), fwd = Forward();
  Frame([&](auto& in) { in.OnFingerDown(1, c); });
  Frame([&](auto& in) { in.OnFingerMove(1, c + Vec2(0, -r)); });
  EXPECT_TRUE(joy->IsPointerDown());
  EXPECT_TRUE(player->IsMovingOrTurning());
  Frames(59);
  Frame([&](auto& in) { in.OnFingerUp(1, c + Vec2(0, -r)); });
  Vec3 d = Pos() - start;
  EXPECT_NEAR(glm::dot(d, fwd), 1.0f, 0.05f);
  EXPECT_NEAR(glm::length(d - glm::dot(d, fwd) * fwd), 0, 0.02f);
  EXPECT_FALSE(player->IsMovingOrTurning());

  // A second finger dragged right in the look area turns right; dragged up, looks up.
  const float yaw = Yaw();
  const int w = eng::App::Input()->ScreenWidth(), h = eng::App::Input()->ScreenHeight();
  const Vec2 look(0.8f * w, 0.5f * h);
  Frame([&](auto& in) { in.OnFingerDown(2, look); });
  for (int i = 1; i <= 10; ++i) Frame([&, i](auto& in) { in.OnFingerMove(2, look + Vec2(8.f * i, -4.f * i)); });
  EXPECT_TRUE(player->IsMovingOrTurning());
  Frame([&](auto& in) { in.OnFingerUp(2, look + Vec2(80, -40)); });
  const float scale = 1080.f / h, k = 0.1f * 10 * kDt;  // turn sensitivity, mouse sensitivity, frame time
  EXPECT_NEAR(eng::math::DeltaAngle(yaw, Yaw()), 10 * 8 * scale * k, 0.05f);
  EXPECT_NEAR(Pitch(), -10 * 4 * scale * k, 0.05f);
  EXPECT_FALSE(eng::App::Input()->CursorLockRequested());
}

TEST_F(PlayerPlay, WalkingIntoAWallDoesNotGoThrough) {
  Start(Options());
  // Facing into the shop, the right hand points at the left wall 5 m away.
  const Vec3 start = Pos();
  HoldKey(Key::D, 120);
  EXPECT_GT(Pos().z - start.z, 4.5f);  // walked up to it
  EXPECT_LT(Pos().z, 5.0f - 0.1f - 0.3f + 0.05f);  // the wall's inner face minus the capsule
  EXPECT_NEAR(Pos().x, start.x, 0.5f);  // it may slide a little off the shop front's trim
  // Pushing on for another second changes nothing.
  const Vec3 atWall = Pos();
  HoldKey(Key::D, 60);
  EXPECT_NEAR(Pos().z, atWall.z, 0.01f);
}

TEST_F(PlayerPlay, TheSameSeedAndInputFileReplayTheSameWalk) {
  const fs::path script = dataDir / "walk.txt";
  std::ofstream(script) << "0.3 key down W\n"
                           "0.5 mouse move 90 -20\n"
                           "0.6 key down D\n"
                           "0.9 mouse move -40 35\n"
                           "1.0 key tap Space\n"
                           "1.4 key up W\n"
                           "1.6 key up D\n";
  Vec3 ends[2];
  float yaws[2];
  for (int run = 0; run < 2; ++run) {
    fs::remove_all(dataDir / "store");
    auto o = Options();
    o.inputFile = script.string();
    o.dataDir = (dataDir / "store").string();
    Boot(o);
    ASSERT_GE(FramesUntilGameplay(), 0);
    session->RunSeconds(2.5);
    player = game::Player::Current();
    ASSERT_NE(player, nullptr);
    ends[run] = Pos();
    yaws[run] = Yaw();
    EXPECT_EQ(Finish(), 0);
  }
  EXPECT_GT(glm::distance(ends[0], Vec3(6.2f, 0, -0.2f)), 2);  // it did walk
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(yaws[0], yaws[1]);
}

TEST_F(PlayerPlay, TheDumpDescribesThePlayer) {
  Start(Options());
  eng::Json j = eng::Json::object();
  game::DumpPlayer(j);
  ASSERT_TRUE(j["player"].is_object());
  const eng::Json& p = j["player"];
  EXPECT_NEAR(p["position"][0].get<float>(), 6.2f, 0.01f);
  EXPECT_NEAR(p["yaw"].get<float>(), -90, 0.01f);
  EXPECT_NEAR(p["pitch"].get<float>(), 0, 0.01f);
  EXPECT_TRUE(p["aim"].is_null());
  EXPECT_TRUE(p["holding"].is_null());
  EXPECT_TRUE(p["IsCanMove"].get<bool>());
  // The interaction code fills the aim.
  eng::GameObject* target = session->GetWorld().Find("CheckoutDesk");
  ASSERT_NE(target, nullptr);
  player->interaction.aimedObject = [target] { return target; };
  player->SetIsCanMove(false);
  game::DumpPlayer(j);
  EXPECT_EQ(j["player"]["aim"], target->Path());
  EXPECT_FALSE(j["player"]["IsCanMove"].get<bool>());
}

}  // namespace
