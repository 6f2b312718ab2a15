// The player in the real shop, headless: walking, looking, freezing, the touch controls, walls,
// replays and the state dump.
#include <cmath>
#include <fstream>
#include <functional>

#include "PlayFixture.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Renderer.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/JoystickWidget.h"
#include "game/core/CatalogRecords.h"
#include "game/player/CameraManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerCameraControllers.h"
#include "game/player/PlayerInputManagers.h"
#include "game/player/PlayerMovementControllers.h"
#include "game/player/TouchManager.h"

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
  // The look sensitivity of the platform's camera controller.
  float Sensitivity() const {
    for (auto* c : player->gameObject()->GetComponentsInChildren<game::PlayerCameraController>(true))
      if (c->enabled()) return c->mouseSensitivity;
    ADD_FAILURE() << "no camera controller is enabled";
    return 0;
  }
  float WalkSpeed() const {
    return player->gameObject()->GetComponentInChildren<game::DesktopPlayerMovementController>(true)->movementSpeed;
  }
  // Turns by `frames` frames of dt seconds while `events` feeds frame i's input; returns the yaw
  // turned, summed frame by frame (so more than half a circle reads right), after `settle` more
  // frames of dt with no input.
  float TurnOver(float dt, int frames, const std::function<void(eng::input::InputState&, int)>& events,
                 int settle = 0) {
    float turned = 0, yaw = Yaw();
    for (int i = 0; i < frames + settle; ++i) {
      FrameOf(dt, [&, i](auto& in) {
        if (i < frames) events(in, i);
      });
      turned += eng::math::DeltaAngle(yaw, Yaw());
      yaw = Yaw();
    }
    return turned;
  }
  // A finger put down at `from` and moved evenly to `to` over `seconds` in frames of dt, then
  // lifted there: the yaw it turned.
  float DragOver(float dt, Vec2 from, Vec2 to, float seconds, int64_t id) {
    const int moves = static_cast<int>(std::lround(seconds / dt));
    return TurnOver(dt, moves + 2, [&](eng::input::InputState& in, int i) {
      if (i == 0) in.OnFingerDown(id, from);
      else if (i <= moves) in.OnFingerMove(id, from + (to - from) * (float(i) / float(moves)));
      else in.OnFingerUp(id, to);
    }, 30);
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

TEST_F(PlayerPlay, WalkingForwardWithWGoesAtAComfortablePace) {
  Start(Options());
  // Brisk but easy to stop within reach of a shelf: the 10 m shop in about three seconds.
  EXPECT_GE(WalkSpeed(), 3.f);
  EXPECT_LE(WalkSpeed(), 4.f);
  const Vec3 start = Pos(), fwd = Forward();
  HoldKey(Key::W, 60);
  const Vec3 d = Pos() - start;
  EXPECT_NEAR(glm::dot(d, fwd), WalkSpeed(), 0.1f);
  EXPECT_NEAR(glm::length(d - glm::dot(d, fwd) * fwd), 0, 0.02f);
  EXPECT_NEAR(Pos().y, start.y, 0.02f);
}

TEST_F(PlayerPlay, TheMouseTurnsTheBodyAndPitchesTheHead) {
  Start(Options());
  const float k = 0.1f * Sensitivity() * game::PlayerCameraController::kLookScale;  // degrees per pixel
  const float yaw = Yaw();
  Frame([](auto& in) { in.OnMouseMove({640, 360}, {120, 0}); });
  EXPECT_NEAR(eng::math::DeltaAngle(yaw, Yaw()), 120 * k, 1e-3f);  // to the right
  Frame([](auto& in) { in.OnMouseMove({640, 360}, {0, -60}); });
  EXPECT_NEAR(Pitch(), -60 * k, 1e-3f);  // mouse up looks up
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
  Frames(20);  // W is still held
  EXPECT_GT(glm::dot(Pos() - pos, Forward()), 0.8f * WalkSpeed() * 20 * kDt);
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

  // A finger on the joystick pushed all the way up: forward at the keyboard's pace.
  const Vec3 start = Pos(), fwd = Forward();
  Frame([&](auto& in) { in.OnFingerDown(1, c); });
  Frame([&](auto& in) { in.OnFingerMove(1, c + Vec2(0, -r)); });
  EXPECT_TRUE(joy->IsPointerDown());
  EXPECT_TRUE(player->IsMovingOrTurning());
  Frames(59);
  Frame([&](auto& in) { in.OnFingerUp(1, c + Vec2(0, -r)); });
  Vec3 d = Pos() - start;
  EXPECT_NEAR(glm::dot(d, fwd), WalkSpeed(), 0.1f);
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
  // Turn sensitivity, the camera's sensitivity, the fixed 1/60.
  const float scale = 1080.f / std::min(w, h), k = 0.1f * Sensitivity() * game::PlayerCameraController::kLookScale;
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
  // After the shop has loaded (play begins at about 1.2 s).
  std::ofstream(script) << "1.8 key down W\n"
                           "2.0 mouse move 90 -20\n"
                           "2.1 key down D\n"
                           "2.4 mouse move -40 35\n"
                           "2.5 key tap Space\n"
                           "2.9 key up W\n"
                           "3.1 key up D\n";
  Vec3 ends[2];
  float yaws[2];
  for (int run = 0; run < 2; ++run) {
    fs::remove_all(dataDir / "store");
    auto o = Options();
    o.inputFile = script.string();
    o.dataDir = (dataDir / "store").string();
    Boot(o);
    ASSERT_GE(FramesUntilGameplay(), 0);
    ASSERT_LT(eng::Time::unscaledTime(), 1.8) << "the shop loads more slowly: move the script later";
    session->RunSeconds(3.5 - eng::Time::unscaledTime());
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

// ---- frame rates, drags, portrait windows, early script lines --------------------------------

// A hand moves the pointer the same distance in the same time whatever the screen's refresh: the
// view turns the same at 60, 144 and 30 frames a second.
TEST_F(PlayerPlay, TheSameMouseMovementTurnsTheSameAtAnyFrameRate) {
  Start(Options());
  const float k = 0.1f * Sensitivity() * game::PlayerCameraController::kLookScale;
  for (float rate : {60.f, 144.f, 30.f}) {
    // 600 pixels a second to the right for half a second, cut into this rate's frames.
    const float dt = 1.f / rate;
    const int frames = static_cast<int>(std::lround(0.5f / dt));
    const float turned = TurnOver(dt, frames, [dt](auto& in, int) { in.OnMouseMove({640, 360}, {600 * dt, 0}); });
    EXPECT_NEAR(turned, 300 * k, 0.02f) << rate << " Hz";
  }
}

TEST_F(PlayerPlay, ADragAcrossTheLookAreaTurnsHalfACircleAtAnyFrameRate) {
  auto o = Options();
  o.mobile = true;
  Start(o);
  const float w = eng::App::Input()->ScreenWidth(), h = eng::App::Input()->ScreenHeight();
  // From the look area's left edge to the screen's right edge in half a second.
  const Vec2 from(game::TouchManager::kLookAreaStart * w + 2, 0.5f * h), to(w - 2, 0.5f * h);
  const float at60 = DragOver(1.f / 60, from, to, 0.5f, 1);
  EXPECT_GT(at60, 160);
  EXPECT_LT(at60, 200);
  EXPECT_NEAR(DragOver(1.f / 144, from, to, 0.5f, 2), at60, 0.5f);
  EXPECT_NEAR(DragOver(1.f / 30, from, to, 0.5f, 3), at60, 0.5f);
  EXPECT_NEAR(Pitch(), 0, 0.01f);
}

// The phone turned upright: the same finger movement turns the view as far, and the view keeps
// its angle across the narrow side instead of closing to a slot.
TEST_F(PlayerPlay, AnUprightWindowKeepsTheViewWideAndTheDragsAlike) {
  struct Case {
    int w, h;
    float across, upDown;  // degrees
  };
  const float wide = 2 * std::atan(std::tan(30 * eng::math::kDeg2Rad) * 1280.f / 720.f) * eng::math::kRad2Deg;
  const Case cases[] = {{1280, 720, wide, 60}, {720, 1280, 60, wide}};
  float turned[2];
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    auto o = Options();
    o.mobile = true;
    o.width = c.w;
    o.height = c.h;
    o.dataDir = (dataDir / std::to_string(i)).string();
    Start(o);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vec2 screen(float(c.w), float(c.h));
    auto ray = [&](Vec2 px) {
      Vec3 origin, dir;
      cam->ScreenPointToRay(px, screen, origin, dir);
      return dir;
    };
    auto angle = [](Vec3 a, Vec3 b) { return std::acos(eng::math::Clamp(glm::dot(a, b), -1, 1)) * eng::math::kRad2Deg; };
    const Vec3 left = ray({0, c.h * 0.5f}), right = ray({float(c.w), c.h * 0.5f});
    EXPECT_NEAR(angle(left, right), c.across, 0.2f) << c.w << "x" << c.h;
    EXPECT_NEAR(angle(ray({c.w * 0.5f, 0}), ray({c.w * 0.5f, float(c.h)})), c.upDown, 0.2f) << c.w << "x" << c.h;
    // The picture agrees: the renderer draws a point on the left edge's ray at the left edge.
    Vec2 px;
    ASSERT_TRUE(eng::App::Renderer()->WorldToScreen(cam->transform()->position() + left * 4.f, px));
    EXPECT_NEAR(px.x, 0, 1.f);
    EXPECT_NEAR(px.y, c.h * 0.5f, 1.f);
    // 250 pixels of finger to the right, inside the look area on both.
    const Vec2 from(game::TouchManager::kLookAreaStart * c.w + 10, 0.5f * c.h);
    turned[i] = DragOver(1.f / 60, from, from + Vec2(250, 0), 0.4f, 1);
    EXPECT_GT(turned[i], 40) << c.w << "x" << c.h;
    EXPECT_EQ(Finish(), 0);
  }
  EXPECT_NEAR(turned[1], turned[0], 0.2f);
}

// Input lines timed while the shop is still loading are not lost: they wait for play to begin
// and run then, a hold keeping its full length, and the log says so.
TEST_F(PlayerPlay, ScriptLinesTimedBeforePlayBeginsRunWhenItBegins) {
  const fs::path script = dataDir / "early.txt";
  std::ofstream(script) << "0.0 mouse move 300 0\n"
                           "0.1 key hold W 1.0\n";
  auto o = Options();
  o.inputFile = script.string();
  Boot(o);
  auto& log = this->log();
  ASSERT_GE(FramesUntilGameplay(), 0);
  ASSERT_GT(eng::Time::unscaledTime(), 0.2) << "play began before the lines were due";
  player = game::Player::Current();
  ASSERT_NE(player, nullptr);
  const Vec3 start = Pos();
  EXPECT_FALSE(log.Contains("waited for the game to be ready"));
  session->RunSeconds(1.5);
  EXPECT_TRUE(log.Contains("lines 1-2 (due from 0 s) waited for the game to be ready")) << log.Joined();
  const float k = 0.1f * Sensitivity() * game::PlayerCameraController::kLookScale;
  EXPECT_NEAR(eng::math::DeltaAngle(-90, Yaw()), 300 * k, 0.01f);
  const Vec3 d = Pos() - start;
  EXPECT_NEAR(glm::length(Vec3(d.x, 0, d.z)), WalkSpeed() * 1.0f, 0.1f);  // the whole second
  EXPECT_NEAR(glm::dot(glm::normalize(Vec3(d.x, 0, d.z)), Forward()), 1, 1e-3f);  // after the turn
}

}  // namespace
