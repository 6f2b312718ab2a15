// Walking on the physics capsule: speed along the body's own axes, gravity, jumping, steps and
// walls, and the freeze.
#include "PlayerFixture.h"

namespace {

using eng::Vec3;
using eng::input::Key;

class MovementTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    Floor();
  }
  game::PlayerMovementController* Mover() const { return On<game::DesktopPlayerMovementController>(); }
  void Hold(Key k, int frames) {
    Frame([k](auto& in) { in.OnKey(k, true); });
    Frames(frames - 1);
    Frame([k](auto& in) { in.OnKey(k, false); });
  }
};

TEST_F(MovementTest, AFullKeyWalksAtTheMovementSpeedAlongTheBodysForward) {
  SpawnPlayer(false, {0, 0, 0}, 90);  // facing +x
  Frames(10);                         // settle on the floor
  const Vec3 start = Pos();
  Hold(Key::W, 60);
  const float speed = Mover()->movementSpeed;
  const Vec3 d = Pos() - start;
  EXPECT_NEAR(d.x, speed * 1.0f, 0.1f);  // one second
  EXPECT_NEAR(d.z, 0, 0.01f);
  EXPECT_NEAR(Pos().y, 0, 0.05f);
  // Strafing right goes along the body's right (-z when facing +x).
  const Vec3 s = Pos();
  Hold(Key::D, 30);
  EXPECT_NEAR((Pos() - s).z, -speed * 0.5f, 0.1f);
  // Forward and right at once: half-way between them, and no faster.
  const Vec3 w = Pos();
  Frame([](auto& in) {
    in.OnKey(Key::W, true);
    in.OnKey(Key::D, true);
  });
  Frames(59);
  Frame([](auto& in) {
    in.OnKey(Key::W, false);
    in.OnKey(Key::D, false);
  });
  const Vec3 diag = Pos() - w;
  EXPECT_NEAR(glm::length(Vec3(diag.x, 0, diag.z)), speed * 1.0f, 0.1f);
  EXPECT_NEAR(diag.x, -diag.z, 0.02f);
}


TEST_F(MovementTest, GravityBringsThePlayerDownOntoTheFloor) {
  SpawnPlayer(false, {0, 2, 0});
  Frames(60);
  EXPECT_NEAR(Pos().y, 0, 0.05f);
  EXPECT_TRUE(Mover()->_isGrounded);
  EXPECT_FLOAT_EQ(Mover()->_velocity.y, -2 + Mover()->gravityValue * kDt);  // held at -2 while grounded
}

TEST_F(MovementTest, JumpReachesItsHeightOnlyFromTheGround) {
  SpawnPlayer(false);
  Frames(10);
  auto* m = Mover();
  float top = 0;
  Frame([](auto& in) { in.OnKey(Key::Space, true); });
  for (int i = 0; i < 90; ++i) {
    Frame([&](auto& in) {
      in.OnKey(Key::Space, false);
      if (i == 20) in.OnKey(Key::Space, true);  // in the air: no second jump
    });
    top = std::max(top, Pos().y);
  }
  EXPECT_NEAR(top, m->jumpHeight, 0.12f);
  EXPECT_NEAR(Pos().y, 0, 0.05f);
  EXPECT_FLOAT_EQ(m->JumpSpeed(), std::sqrt(m->jumpHeight * 2 * 9.81f));
}

TEST_F(MovementTest, WallsStopThePlayer) {
  SpawnPlayer(false);
  Box("Wall", {0, 1.5f, 3}, {6, 3, 0.2f}, game::layers::kWall);
  Frames(5);
  Hold(Key::W, 120);
  EXPECT_LT(Pos().z, 3 - 0.1f - 0.3f + 0.05f);  // the wall's face minus the capsule radius
  EXPECT_GT(Pos().z, 2.3f);                     // it did walk up to it
}

TEST_F(MovementTest, LowStepsAreClimbedHighOnesAreNot) {
  SpawnPlayer(false);
  Box("Step", {0, 0.1f, 3.25f}, {4, 0.2f, 3.5f}, game::layers::kGround);  // z 1.5 .. 5
  Box("Block", {0, 0.4f, 6.5f}, {4, 0.8f, 2}, game::layers::kFurniture);  // 0.6 m above the step
  Frames(5);
  Hold(Key::W, 90);
  // Up the 0.2 m step, then stopped by the block at z = 5.5.
  EXPECT_NEAR(Pos().y, 0.2f, 0.05f);
  EXPECT_GT(Pos().z, 4.5f);
  EXPECT_LT(Pos().z, 5.5f - 0.3f + 0.05f);
}

TEST_F(MovementTest, FrozenThePlayerNeitherWalksNorFalls) {
  SpawnPlayer(false, {0, 2, 0});
  player->SetIsCanMove(false);
  auto* cc = player->GetComponent<eng::physics::CharacterController>();
  EXPECT_FALSE(cc->enabled());
  Frame([](auto& in) { in.OnKey(Key::W, true); });
  Frames(60);
  EXPECT_NEAR(Pos().y, 2, 1e-4f);
  EXPECT_NEAR(Pos().z, 0, 1e-4f);
  player->SetIsCanMove(true);
  EXPECT_TRUE(cc->enabled());
  Frames(60);
  EXPECT_NEAR(Pos().y, 0, 0.05f);
  EXPECT_GT(Pos().z, 0.8f * Mover()->movementSpeed);  // W is still held
}

TEST_F(MovementTest, AFullJoystickWalksAsFastAsAFullKey) {
  // The touch controller is the same step: with the touch source's values it walks alike.
  SpawnPlayer(true, {0, 0, 0});
  Frame();  // the switch's first frame
  auto* mobile = On<game::MobilePlayerInputManager>();
  mobile->SetEnabled(false);  // values by hand instead of the joystick
  mobile->VerticalInput = 1.f * mobile->movementInputMultiplier;  // a full joystick
  Frames(5);
  const Vec3 a = Pos();
  Frames(60);
  EXPECT_NEAR((Pos() - a).z, Mover()->movementSpeed, 0.05f);  // the desktop's speed, for one second
}

}  // namespace
