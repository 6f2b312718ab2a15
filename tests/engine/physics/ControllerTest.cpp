// The character controller component, driven the way the player's movement drives it: a
// horizontal move from input, then the vertical velocity with gravity, reset on the ground.
#include "tests/engine/physics/SceneTestUtil.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

namespace {

class Controller : public PhysicsScene {
 protected:
  GameObject* player = nullptr;
  CharacterController* cc = nullptr;
  float vy = 0;

  void SetUp() override {
    Floor();
    player = Object("Player", {0, 0.05f, 0}, layer::kPlayer);
    cc = player->AddComponent<CharacterController>();
    cc->center = {0, 0.9f, 0};
  }

  CollisionFlags Tick(Vec3 velocity) {
    CollisionFlags f = cc->Move(velocity * kFrame);
    if (cc->isGrounded() && vy < 0) vy = -2;
    vy -= 9.81f * kFrame;
    f |= cc->Move(Vec3(0, vy * kFrame, 0));
    Frame();
    return f;
  }
  CollisionFlags Walk(Vec3 velocity, float seconds) {
    CollisionFlags all = CollisionFlags::None;
    for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) all |= Tick(velocity);
    return all;
  }
  Vec3 Feet() const { return player->transform()->position(); }
};

}  // namespace

TEST_F(Controller, StaysGroundedWalkingOnTheFloor) {
  Walk({0, 0, 0}, 0.3f);
  ASSERT_TRUE(cc->isGrounded());
  for (int i = 0; i < 120; ++i) {
    Tick({2, 0, 1});
    ASSERT_TRUE(cc->isGrounded()) << "frame " << i;
    ASSERT_NEAR(Feet().y, 0.f, 0.05f) << "frame " << i;
  }
  EXPECT_NEAR(Feet().x, 4.f, 0.1f);
  EXPECT_NEAR(Feet().z, 2.f, 0.1f);
  EXPECT_NEAR(cc->velocity().y, 0.f, 0.01f);  // the last move, down into the floor, went nowhere
  // The ground test of the movement code: a sphere at the feet against the ground layer.
  EXPECT_TRUE(Physics::CheckSphere(Feet(), 0.4f, Bit(layer::kGround)));
}

TEST_F(Controller, WalksIntoAWallAndSlidesAlongIt) {
  Box("Wall", {0, 1.5f, 2}, {20, 3, 0.2f}, layer::kWall);
  Walk({0, 0, 0}, 0.2f);
  CollisionFlags all = Walk(Vec3(1, 0, 2) * 1.5f, 2);
  EXPECT_TRUE(Has(all, CollisionFlags::Sides));
  // Stopped at the wall's face (z = 1.9) by its radius, and slid along X meanwhile.
  EXPECT_NEAR(Feet().z, 1.9f - cc->radius, 0.05f);
  EXPECT_GT(Feet().x, 2.5f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(Controller, ClimbsAStepButNotAWall) {
  Box("Step", {0, 0.1f, 2.5f}, {4, 0.2f, 2}, layer::kGround);   // 0.2 high, z 1.5 .. 3.5
  Box("Ledge", {0, 0.3f, 4.5f}, {4, 0.6f, 2}, layer::kFurniture);  // 0.6 high, from the step's far edge
  Walk({0, 0, 0}, 0.2f);
  Walk({0, 0, 1.5f}, 2);
  EXPECT_NEAR(Feet().y, 0.2f, 0.05f);  // up on the step
  EXPECT_GT(Feet().z, 2.5f);
  Walk({0, 0, 1.5f}, 2);
  EXPECT_NEAR(Feet().z, 3.5f - cc->radius, 0.05f);  // stopped by the ledge, 0.4 above the step
  EXPECT_NEAR(Feet().y, 0.2f, 0.05f);
}

TEST_F(Controller, TransformTeleportsIt) {
  Walk({0, 0, 0}, 0.2f);
  player->transform()->SetPosition({10, 0.02f, -3});
  Walk({1, 0, 0}, 0.5f);
  EXPECT_NEAR(Feet().x, 10.5f, 0.05f);
  EXPECT_NEAR(Feet().z, -3.f, 1e-3f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(Controller, IsAColliderThatRaysAndOthersSee) {
  Walk({0, 0, 0}, 0.2f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10, kAllLayers, &hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_EQ(hit.gameObject, player);
  EXPECT_NEAR(hit.distance, 5 - cc->radius, 0.01f);
  EXPECT_EQ(Physics::OverlapSphere(player->transform()->position() + Vec3(0, 1, 0), 0.1f, Bit(layer::kPlayer)),
            std::vector<Collider*>{cc});
  // A box dropped on it hits its head.
  auto* log = player->AddComponent<Recorder>();
  GameObject* box = Box("Box", {0, 4, 0}, {0.4f, 0.4f, 0.4f});
  Dynamic(box);
  Walk({0, 0, 0}, 1);
  EXPECT_EQ(log->Count("hit Box"), 1);
  EXPECT_GT(log->lastHit.point.y, 1.7f);
}

TEST_F(Controller, DisabledItDoesNotMoveOrBlock) {
  Walk({0, 0, 0}, 0.2f);
  Vec3 before = Feet();
  cc->SetEnabled(false);
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(Feet(), before);
  EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10, Bit(layer::kPlayer)));
  cc->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10, Bit(layer::kPlayer)));
  Walk({1, 0, 0}, 0.5f);
  EXPECT_NEAR(Feet().x, 0.5f, 0.05f);
}

TEST_F(Controller, BlockedByCustomersMovedByTheirTransform) {
  // A customer walked by navigation: a capsule without a Rigidbody, moved each frame.
  GameObject* customer = Object("Customer", {0, 0, 3}, layer::kCharacter);
  auto* cap = customer->AddComponent<CapsuleCollider>();
  cap->radius = 0.3f;
  cap->height = 1.8f;
  cap->center = {0, 0.9f, 0};
  Walk({0, 0, 0}, 0.2f);
  for (int i = 0; i < 60; ++i) {
    customer->transform()->Translate({0, 0, -0.01f});  // slowly towards the player
    Tick({0, 0, 2});
  }
  // They met between where they started: the player's capsule stops at the customer's.
  float gap = customer->transform()->position().z - Feet().z;
  EXPECT_NEAR(gap, 0.6f, 0.06f);
  EXPECT_LT(Feet().z, 2.5f);
}

TEST_F(Controller, ShapeFieldsChangedAtRunTime) {
  Walk({0, 0, 0}, 0.2f);
  cc->radius = 0.5f;
  Frame();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10, kAllLayers, &hit));
  EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
}

TEST(ControllerWithoutPhysics, MovesFreely) {
  World w;
  auto* cc = w.CreateObject("P")->AddComponent<CharacterController>();
  EXPECT_EQ(cc->Move({1, 2, 3}), CollisionFlags::None);
  EXPECT_EQ(cc->transform()->position(), Vec3(1, 2, 3));
  EXPECT_FALSE(cc->isGrounded());
}
