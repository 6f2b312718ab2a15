// A walk a player makes on the first day: out through the doors to the street and back in to the
// checkout desk, steering only with the keys, never inside a wall; and the steps are heard.
#include <cmath>
#include <functional>

#include "PlayFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/physics/Layers.h"
#include "game/core/PhysicsLayers.h"
#include "engine/physics/Physics.h"
#include "game/core/LevelController.h"
#include "game/player/Player.h"
#include "game/player/PlayerCameraControllers.h"

namespace {

using eng::Vec3;
using eng::input::Key;

class ShopWalk : public PlayFixture {
 protected:
  void Start() {
    BootToPlay(Options());
    player = game::Player::Current();
    ASSERT_NE(player, nullptr);
  }
  void Face(float yawDeg, float pitchDeg = 0) {
    player->transform()->SetRotation(eng::math::Euler(0, yawDeg, 0));
    for (auto* c : player->gameObject()->GetComponentsInChildren<game::PlayerCameraController>(true))
      c->_xRotation = pitchDeg;
  }
  Vec3 Feet() const { return player->transform()->position(); }
  static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

  // Walks with W held, turning the body towards each point in turn (as a person steering with the
  // mouse would), until within 0.4 m of the last one or out of time. Every frame the body must be
  // clear of the walls.
  bool WalkThrough(const std::vector<Vec3>& points, float seconds) {
    size_t next = 0;
    Frame([](auto& in) { in.OnKey(Key::W, true); });
    const int frames = static_cast<int>(seconds * 60);
    bool arrived = false;
    for (int i = 0; i < frames && !arrived; ++i) {
      Vec3 d = Flat(points[next] - Feet());
      if (glm::length(d) < 0.4f) {
        if (++next == points.size()) {
          arrived = true;
          break;
        }
        d = Flat(points[next] - Feet());
      }
      Face(std::atan2(d.x, d.z) * eng::math::kRad2Deg);
      Frame();
      track.push_back(Feet());
      const Vec3 chest = Feet() + Vec3(0, 1.0f, 0);
      if (eng::physics::Physics::CheckSphere(chest, 0.2f, eng::physics::Bit(game::layers::kWall),
                                             eng::physics::QueryTriggers::Ignore))
        ++framesInWalls;
    }
    Frame([](auto& in) { in.OnKey(Key::W, false); });
    return arrived;
  }

  game::Player* player = nullptr;
  std::vector<Vec3> track;
  int framesInWalls = 0;
};

TEST_F(ShopWalk, ClosedDoorsHoldThePlayerInside) {
  Start();
  player->transform()->SetPosition({6.2f, 0, 0});
  Face(90);
  Frame([](auto& in) { in.OnKey(Key::W, true); });
  session->RunSeconds(1.5);
  Frame([](auto& in) { in.OnKey(Key::W, false); });
  EXPECT_LT(Feet().x, 8.f) << "walked through the closed doors";
}

TEST_F(ShopWalk, OutToTheStreetThroughTheDoorsAndBackToTheDesk) {
  Start();
  auto* level = game::LevelController::Current();
  ASSERT_NE(level, nullptr);
  // Open up: the switch is in front of the doorway, seen from inside.
  player->transform()->SetPosition({6.2f, 0, 0});
  Face(90);
  Frame();
  Frame();
  Tap(Key::E);
  session->RunSeconds(0.8);
  ASSERT_TRUE(level->IsRestaurantOpen());

  // Out across the pavement to the kerb, then back in and round to the customer side of the desk.
  ASSERT_TRUE(WalkThrough({{7.0f, 0, 0}, {10.5f, 0, 0}}, 6));
  const float furthest = Feet().x;
  EXPECT_GT(furthest, 9.5f) << "never reached the street";
  ASSERT_TRUE(WalkThrough({{7.0f, 0, 0}, {5.6f, 0, -1.2f}, {4.9f, 0, -2.2f}}, 8));
  EXPECT_LT(glm::length(Flat(Feet() - Vec3(4.9f, 0, -2.2f))), 0.5f);
  EXPECT_LT(Feet().x, 7.25f) << "not back inside";
  EXPECT_EQ(framesInWalls, 0);
  // Never below the floor or up on anything.
  for (const Vec3& p : track) {
    ASSERT_GT(p.y, -0.2f);
    ASSERT_LT(p.y, 0.6f);
  }
}

TEST_F(ShopWalk, StepsAreHeardWhileWalkingAndNotWhileStanding) {
  Start();
  auto& mixer = eng::audio::Audio::GetMixer();
  player->transform()->SetPosition({3.0f, 0, 0});
  Face(270);
  session->RunSeconds(1.0);
  int standingStarts = static_cast<int>(mixer.PlaysStarted());
  session->RunSeconds(1.0);
  EXPECT_EQ(static_cast<int>(mixer.PlaysStarted()), standingStarts);
  Frame([](auto& in) { in.OnKey(Key::W, true); });
  const int before = static_cast<int>(mixer.PlaysStarted());
  session->RunSeconds(1.0);  // about three and a half metres
  Frame([](auto& in) { in.OnKey(Key::W, false); });
  EXPECT_GE(static_cast<int>(mixer.PlaysStarted()) - before, 2);
}

}  // namespace
