/*
 * Drives character controllers through small hand-built scenes and checks where they end up and
 * which collision flags their moves report. All but the last test place a Walker, whose Tick()
 * moves the character and then steps the world; a few of them also call the world's Move()
 * directly. Expected positions follow from the scene's dimensions: at rest a character keeps kSkin
 * of distance, so its centre stops kRadius + kSkin short of a wall's face, 0.37 m. The constants
 * restate the size a default CharacterDesc gives, so a change of those defaults has to be repeated
 * here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsTestUtil.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

namespace {

constexpr float kHalf = 0.9f;  // half the default height: centre above the feet
constexpr float kRadius = 0.35f;
// Gap kept between the capsule and what it rests against: on a floor at y = 0, Feet().y settles
// near 0.02, not 0.
constexpr float kSkin = 0.02f;

// A player on a floor, driven like game code drives it: horizontal velocity from input,
// vertical velocity integrated with gravity and reset on landing.
struct Walker {
  PhysicsWorld& w;
  CharacterId id;
  // Carried from one Tick() to the next. A direct w.Move() neither reads nor changes it.
  float vy = 0;
  // Flags of the latest tick alone, where Walk() returns the union over its ticks.
  CollisionFlags last = CollisionFlags::None;

  Walker(PhysicsWorld& world, Vec3 feet) : w(world) {
    CharacterDesc d;
    // The position is the capsule's centre. Feet at y = 0 give a centre at 0.92, so the capsule
    // starts just clear of the floor instead of touching it.
    d.position = feet + Vec3(0, kHalf + kSkin, 0);
    d.layer = layer::kPlayer;
    id = w.AddCharacter(d);
  }
  Vec3 Feet() const { return w.GetPosition(id) - Vec3(0, kHalf, 0); }
  // Gravity enters vy before the move, so the very first tick already falls, by 9.81 / 60 / 60 or
  // about 2.7 mm.
  CollisionFlags Tick(Vec3 horizontalVelocity) {
    vy -= 9.81f * kDt;
    last = w.Move(id, horizontalVelocity * kDt + Vec3(0, vy * kDt, 0));
    // Reset to a small downward speed, not to 0, to keep pressing the character onto the floor:
    // the next tick makes it about -1.16 m/s, a move of 19 mm. Without the reset the fall speed
    // would go on growing while standing.
    if (Has(last, CollisionFlags::Below) && vy < 0) vy = -1.f;
    w.Step(kDt);
    return last;
  }
  CollisionFlags Walk(Vec3 velocity, float seconds) {
    CollisionFlags all = CollisionFlags::None;
    // Adding 0.5 rounds to the nearest tick, so 3 s gives 180 ticks even when the float division
    // lands just below it.
    for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) all |= Tick(velocity);
    return all;
  }
};

}  // namespace

using Character = SessionTest;

// The walls' inner faces are at x = -0.6 and 0.6, which leaves 0.25 m beside a capsule of radius
// 0.35. A Sides flag in any tick would mean the sweep reports walls it does not reach.
TEST_F(Character, WalksAlongCorridorWithoutTouchingWalls) {
  PhysicsWorld w;
  AddFloor(w);
  // A corridor 1.2 m wide along +Z, walls 0.1 m thick.
  w.AddBody(BoxDesc({-0.65f, 1.5f, 10}, {0.1f, 3, 24}, Motion::Static, layer::kWall));
  w.AddBody(BoxDesc({0.65f, 1.5f, 10}, {0.1f, 3, 24}, Motion::Static, layer::kWall));
  Walker p(w, {0, 0, 0});
  CollisionFlags all = p.Walk({0, 0, 3}, 3);
  Vec3 feet = p.Feet();
  EXPECT_NEAR(feet.z, 9.f, 0.1f);
  EXPECT_NEAR(feet.x, 0.f, 1e-3f);
  EXPECT_NEAR(feet.y, kSkin, 0.02f);
  EXPECT_FALSE(Has(all, CollisionFlags::Sides));
  EXPECT_TRUE(Has(p.last, CollisionFlags::Below));
  EXPECT_TRUE(w.IsGrounded(p.id));
}

TEST_F(Character, LandsOnFloorAndStaysThere) {
  PhysicsWorld w;
  AddFloor(w, 1.f);
  Walker p(w, {0, 4, 0});
  int landedAt = -1;
  for (int i = 0; i < 180; ++i) {
    // Keeps the first landing frame only; later ticks report Below again while the character
    // stands.
    if (Has(p.Tick({0, 0, 0}), CollisionFlags::Below) && landedAt < 0) landedAt = i;
    if (landedAt >= 0) {
      EXPECT_GT(p.Feet().y, 1.f) << "sank into the floor at frame " << i;
    }
  }
  // A 3 m fall takes about 0.78 s.
  EXPECT_NEAR(landedAt * kDt, 0.78f, 0.05f);
  EXPECT_NEAR(p.Feet().y, 1.f + kSkin, 0.02f);
  EXPECT_TRUE(w.IsGrounded(p.id));
}

TEST_F(Character, StaysUprightAndReportsNoGroundInTheAir) {
  PhysicsWorld w;
  AddFloor(w);
  Walker p(w, {0, 5, 0});
  CollisionFlags f = p.Tick({1, 0, 0});
  EXPECT_FALSE(Has(f, CollisionFlags::Below));
  Quat r = w.GetRotation(p.id);
  // q and -q are the same rotation, so the sign of w is dropped before comparing with the
  // identity.
  EXPECT_NEAR(std::fabs(r.w), 1.f, 1e-6f);
  // Two seconds cover the landing as well, since a 5 m fall takes about 1 s.
  p.Walk({1, 0, 1}, 2);
  r = w.GetRotation(p.id);
  EXPECT_NEAR(std::fabs(r.w), 1.f, 1e-6f);
}

TEST_F(Character, SlidesAlongWallHitAtAnAngle) {
  PhysicsWorld w;
  AddFloor(w);
  w.AddBody(BoxDesc({1.05f, 1.5f, 0}, {0.1f, 3, 40}, Motion::Static, layer::kWall));  // face at x = 1
  Walker p(w, {0, 0, 0});
  // 3 m/s at 30 degrees into the wall: 1.5 m/s across, 2.6 m/s along it.
  const Vec3 v(1.5f, 0, 2.598f);
  float lastZ = p.Feet().z;
  CollisionFlags all = CollisionFlags::None;
  for (int i = 0; i < 120; ++i) {
    all |= p.Tick(v);
    Vec3 f = p.Feet();
    // The bound is the bare radius, 0.65, while the resting place is 0.63: a frame may eat into
    // the skin but not into the wall.
    EXPECT_LE(f.x, 1.f - kRadius + 1e-3f) << "in the wall at frame " << i;
    EXPECT_GT(f.z, lastZ) << "stalled at frame " << i;
    lastZ = f.z;
  }
  EXPECT_TRUE(Has(all, CollisionFlags::Sides));
  EXPECT_NEAR(p.Feet().x, 1.f - kRadius - kSkin, 0.02f);
  // Along the wall it keeps (nearly) all of the velocity's tangential part.
  EXPECT_GT(p.Feet().z, 0.95f * 2.598f * 2.f);
  // Upper bound for the slide: 2 s at 2.598 m/s is 5.196 m, and being deflected by the wall must
  // not add speed.
  EXPECT_LT(p.Feet().z, 2.598f * 2.f + 0.01f);
}

TEST_F(Character, StopsInCornerWithoutJitter) {
  PhysicsWorld w;
  AddFloor(w);
  w.AddBody(BoxDesc({1.05f, 1.5f, 0}, {0.1f, 3, 10}, Motion::Static, layer::kWall));  // x = 1
  w.AddBody(BoxDesc({0, 1.5f, 1.05f}, {10, 3, 0.1f}, Motion::Static, layer::kWall));  // z = 1
  Walker p(w, {0, 0, 0});
  p.Walk({2, 0, 2}, 1.5f);
  Vec3 a = p.Feet();
  // Keeps pushing into the corner for 30 more ticks. Both walls were reached long before, so a
  // difference between a and b can only be jitter or creep.
  p.Walk({2, 0, 2}, 0.5f);
  Vec3 b = p.Feet();
  EXPECT_NEAR(a.x, 1.f - kRadius - kSkin, 0.02f);
  EXPECT_NEAR(a.z, 1.f - kRadius - kSkin, 0.02f);
  EXPECT_NEAR(glm::length(a - b), 0.f, 1e-3f);
}

struct ThinWallCase {
  float speed;
  float angleDeg;  // 0: straight at the wall
};

// TEST_P needs a fixture that carries the parameter, so the plain SessionTest alias used above is
// not enough.
class CharacterThinWall : public SessionTest, public ::testing::WithParamInterface<ThinWallCase> {};

TEST_P(CharacterThinWall, NeverPassesThrough) {
  const ThinWallCase c = GetParam();
  PhysicsWorld w;
  AddFloor(w);
  w.AddBody(BoxDesc({0, 1.5f, 2.05f}, {40, 3, 0.1f}, Motion::Static, layer::kWall));  // z in [2, 2.1]
  Walker p(w, {0, 0, 0});
  float a = c.angleDeg * math::kDeg2Rad;
  Vec3 v = Vec3(std::sin(a), 0, std::cos(a)) * c.speed;
  for (int i = 0; i < 20; ++i) {
    p.Tick(v);
    // Checked each frame and fatal, so the message names the first frame that went wrong. The
    // final position alone would not tell when it happened.
    ASSERT_LT(p.Feet().z, 2.f - kRadius + 1e-3f) << "through the wall at frame " << i;
  }
  EXPECT_NEAR(p.Feet().z, 2.f - kRadius - kSkin, 0.02f);
}

// In all four cases one tick covers more than the wall's 0.1 m towards it, from 0.13 m (10 m/s at
// 40 degrees) to 1.6 m (100 m/s at 15 degrees). Testing only the end position of a move could miss
// the wall.
INSTANTIATE_TEST_SUITE_P(Speeds, CharacterThinWall,
                         ::testing::Values(ThinWallCase{10, 0}, ThinWallCase{10, 40}, ThinWallCase{30, 0},
                                           ThinWallCase{100, 15}));

TEST_F(Character, OneHugeMoveStopsAtTheWall) {
  PhysicsWorld w;
  AddFloor(w);
  w.AddBody(BoxDesc({0, 1.5f, 2.05f}, {20, 3, 0.1f}, Motion::Static, layer::kWall));
  Walker p(w, {0, 0, 0});
  // A single 50 m move, with no ticks in between to catch the wall. The slight downward part is
  // smaller than the skin.
  CollisionFlags f = w.Move(p.id, {0, -0.01f, 50});
  EXPECT_TRUE(Has(f, CollisionFlags::Sides));
  EXPECT_NEAR(p.Feet().z, 2.f - kRadius - kSkin, 0.02f);
}

// One block height and whether a character with the default step offset gets onto it.
struct StepCase {
  float height;
  bool climbs;
};

class CharacterStep : public SessionTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CharacterStep, ClimbsOnlyStepsUpToStepOffset) {
  const StepCase c = GetParam();
  PhysicsWorld w;
  AddFloor(w);
  // A block whose near face is at z = 1.
  w.AddBody(BoxDesc({0, c.height / 2, 3}, {4, c.height, 4}, Motion::Static, layer::kFurniture));
  Walker p(w, {0, 0, 0});
  CollisionFlags all = p.Walk({0, 0, 2}, 2.5f);
  Vec3 f = p.Feet();
  if (c.climbs) {
    EXPECT_NEAR(f.y, c.height + kSkin, 0.03f);
    // The full 5 m of 2.5 s at 2 m/s: climbing must cost almost no forward progress. It ends at
    // the block's far edge, which is also at z = 5.
    EXPECT_NEAR(f.z, 5.f, 0.1f);
    EXPECT_TRUE(Has(p.last, CollisionFlags::Below));
  } else {
    EXPECT_NEAR(f.y, kSkin, 0.03f);
    EXPECT_NEAR(f.z, 1.f - kRadius - kSkin, 0.02f);
    EXPECT_TRUE(Has(all, CollisionFlags::Sides));
  }
}

// The heights put the limit somewhere between 0.34 and 0.6; a default step offset outside that
// range breaks one of the cases.
INSTANTIATE_TEST_SUITE_P(Heights, CharacterStep,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.25f, true}, StepCase{0.34f, true},
                                           StepCase{0.6f, false}, StepCase{1.0f, false}));

TEST_F(Character, WalksUpWalkableRampButNotSteepOne) {
  for (float deg : {25.f, 60.f}) {
    PhysicsWorld w;
    AddFloor(w);
    // A long slab tilted about X, rising towards +Z, its low edge buried at z ~ 1.
    BodyDesc ramp = BoxDesc({0, 0, 0}, {4, 0.2f, 8});
    ramp.rotation = glm::angleAxis(-deg * math::kDeg2Rad, Vec3(1, 0, 0));
    float a = deg * math::kDeg2Rad;
    // Places the slab by its centre so that the low edge of its top face lies exactly at floor
    // height, leaving no lip to step over. The 0.1 * cos(a) takes off the half thickness; at 25
    // degrees that edge is at z = 0.96.
    ramp.position = Vec3(0, 4 * std::sin(a) - 0.1f * std::cos(a), 1 + 4 * std::cos(a));
    w.AddBody(ramp);
    Walker p(w, {0, 0, 0});
    p.Walk({0, 0, 2}, 2.5f);
    if (deg < 45)
      EXPECT_GT(p.Feet().y, 1.0f) << deg;
    else
      EXPECT_LT(p.Feet().y, 0.4f) << deg;
  }
}

TEST_F(Character, ReportsCeilingWhenJumpingIntoIt) {
  PhysicsWorld w;
  AddFloor(w);
  w.AddBody(BoxDesc({0, 2.5f + 0.1f, 0}, {4, 0.2f, 4}));  // underside at 2.5
  Walker p(w, {0, 0, 0});
  // The head starts at 1.82, so the 1 m move has to be cut short at about 0.66 m.
  CollisionFlags f = w.Move(p.id, {0, 1.f, 0});
  EXPECT_TRUE(Has(f, CollisionFlags::Above));
  EXPECT_NEAR(w.GetPosition(p.id).y + kHalf, 2.5f - kSkin, 0.02f);
}

TEST_F(Character, IgnoresTriggersAndDynamicBodiesButNotKinematicOnes) {
  PhysicsWorld w;
  AddFloor(w);
  w.AddBody(TriggerBox({0, 1, 2}, {4, 2, 1}));
  // Spans x from 0.2 to 0.8 and so overlaps the path of a capsule 0.35 m in radius; walking past
  // without contact is not possible.
  BodyId crate = w.AddBody(BoxDesc({0.5f, 0.3f, 4}, {0.6f, 0.6f, 0.6f}, Motion::Dynamic));
  BodyId customer = w.AddBody([] {
    BodyDesc d;
    d.shapes = {ShapeDesc::Capsule(0.3f, 1.8f)};
    d.position = {0, 0.9f, 7};
    d.motion = Motion::Kinematic;
    d.layer = layer::kCharacter;
    return d;
  }());
  Walker p(w, {0, 0, 0});
  p.Walk({0, 0, 3}, 3);
  // Walked through the trigger and the crate's place, stopped by the customer.
  EXPECT_NEAR(p.Feet().z, 7.f - 0.3f - kRadius - kSkin, 0.03f);
  Vec3 crateAt = w.GetPosition(crate);
  EXPECT_GT(glm::length(crateAt - Vec3(0.5f, 0.3f, 4)), 0.1f) << "the crate was pushed aside";
  EXPECT_NEAR(w.GetPosition(customer).z, 7.f, 1e-5f);
}

TEST_F(Character, LayerMatrixDecidesWhatBlocks) {
  PhysicsWorld w;
  AddFloor(w);
  w.AddBody(BoxDesc({0, 1.5f, 2.05f}, {20, 3, 0.1f}, Motion::Static, layer::kWall));
  // Set after the wall was added, so it has to apply to bodies already in the world. The player
  // still collides with the floor's layer.
  w.SetLayerCollision(layer::kPlayer, layer::kWall, false);
  Walker p(w, {0, 0, 0});
  p.Walk({0, 0, 3}, 2);
  EXPECT_GT(p.Feet().z, 5.f);
}

TEST_F(Character, IsPushedOutOfKinematicBodyMovedIntoIt) {
  PhysicsWorld w;
  AddFloor(w);
  Walker p(w, {0, 0, 0});
  p.Tick({0, 0, 0});
  BodyId door = w.AddBody(BoxDesc({0, 1, 1.5f}, {2, 2, 0.2f}, Motion::Kinematic));
  // The door swings into the player's capsule.
  w.SetPose(door, {0, 1, 0.3f}, Quat(1, 0, 0, 0));
  // No horizontal velocity, so a change in z can only come from being pushed out. The door's near
  // face is at z = 0.2, 0.15 m inside the capsule.
  p.Tick({0, 0, 0});
  EXPECT_LE(p.Feet().z, 0.2f - kRadius + 1e-3f);
  EXPECT_NEAR(p.Feet().y, kSkin, 0.03f);
}

TEST_F(Character, TeleportDisableAndStaleIds) {
  PhysicsWorld w;
  AddFloor(w);
  Walker p(w, {0, 0, 0});
  // Sets the centre, not the feet, which is why the ray below meets the top of the capsule at 3 +
  // kHalf.
  w.SetPosition(p.id, {5, 3, 5});
  EXPECT_EQ(w.GetPosition(p.id), Vec3(5, 3, 5));
  EXPECT_TRUE(w.IsCharacter(p.id));
  // A disabled controller does not move and is invisible to queries.
  w.SetEnabled(p.id, false);
  EXPECT_EQ(w.Move(p.id, {1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(w.GetPosition(p.id), Vec3(5, 3, 5));
  EXPECT_FALSE(w.RayCast({5, 10, 5}, {0, -1, 0}, 20, Bit(layer::kPlayer)).has_value());
  w.SetEnabled(p.id, true);
  auto hit = w.RayCast({5, 10, 5}, {0, -1, 0}, 20, Bit(layer::kPlayer));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, p.id);
  EXPECT_NEAR(hit->point.y, 3 + kHalf, 1e-3f);

  LogCapture log;
  w.RemoveBody(p.id);
  EXPECT_EQ(w.Move(p.id, {1, 0, 0}), CollisionFlags::None);
  EXPECT_FALSE(w.IsGrounded(p.id));
  // The stale Move() and IsGrounded() together may log one warning, not one apiece. Counted before
  // the box is tried, so that call's logging is left open.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  BodyId box = w.AddBody(BoxDesc({0, 5, 0}, {1, 1, 1}));
  EXPECT_EQ(w.Move(box, {1, 0, 0}), CollisionFlags::None);  // not a character
  EXPECT_EQ(w.GetPosition(box), Vec3(0, 5, 0));
}

TEST_F(Character, BadDescriptionIsRepaired) {
  LogCapture log;
  PhysicsWorld w;
  AddFloor(w);
  CharacterDesc d;
  d.radius = -1;
  d.height = std::nanf("");
  d.position = Vec3(std::nanf(""), 1, 0);
  CharacterId id = w.AddCharacter(d);
  ASSERT_NE(id, kNoBody);
  EXPECT_GE(log.CountLevel(LogLevel::Warning), 2);
  // One bad component discards the whole position, including the valid y = 1. The centre now lies
  // at floor height, with the lower half of the capsule in the floor.
  EXPECT_EQ(w.GetPosition(id), Vec3(0, 0, 0));
  // A NaN move must be dropped whole; once added to the position it would stay there for good.
  CollisionFlags f = w.Move(id, {std::nanf(""), 0, 0});
  EXPECT_EQ(f, CollisionFlags::None);
  // Still usable: it stands up out of the floor it was placed in and walks.
  for (int i = 0; i < 30; ++i) w.Move(id, {0.05f, -0.05f, 0});
  Vec3 p = w.GetPosition(id);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_GT(p.y, 0.3f);
}
