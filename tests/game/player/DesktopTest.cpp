// Keyboard and mouse: the input values, the key adapters, looking around and the pointer capture.
#include <cmath>

#include "PlayerFixture.h"
#include "tests/support/SessionTest.h"

namespace {

using eng::input::Key;
using eng::input::MouseButton;

class DesktopTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    Floor();
    SpawnPlayer(false);
    desktop = On<game::DesktopPlayerInputManager>();
    cam = On<game::DesktopPlayerCameraController>();
    ASSERT_TRUE(desktop && desktop->enabled());
    ASSERT_TRUE(cam && cam->enabled());
    ASSERT_FALSE(On<game::MobilePlayerInputManager>()->enabled());
    ASSERT_FALSE(On<game::MobilePlayerCameraController>()->enabled());
    ASSERT_FALSE(On<game::MobilePlayerMovementController>()->enabled());
    Frame();  // first frame: the pointer is captured
  }
  float Pitch() const { return std::asin(eng::math::Clamp(-Head()->forward().y, -1, 1)) * eng::math::kRad2Deg; }
  game::DesktopPlayerInputManager* desktop = nullptr;
  game::DesktopPlayerCameraController* cam = nullptr;
  int frame = 0;
};

TEST_F(DesktopTest, KeysAndMouseBecomeThePlayersInput) {
  EXPECT_TRUE(game::PointerCapture::Captured());
  EXPECT_TRUE(input.CursorLockRequested());
  Frame([](auto& in) {
    in.OnKey(Key::W, true);
    in.OnKey(Key::A, true);
    in.OnMouseMove({0, 0}, {30, -20});
  });
  EXPECT_EQ(player->VerticalInput(), 1);
  EXPECT_EQ(player->HorizontalInput(), -1);
  EXPECT_FLOAT_EQ(player->MouseXInput(), 3);
  EXPECT_FLOAT_EQ(player->MouseYInput(), 2);  // mouse up is positive
  EXPECT_FALSE(player->IsMovingOrTurning());  // never on desktop
}

TEST_F(DesktopTest, LeftAltSwitchesInputAndCaptureOffAndOnTogether) {
  Frame([](auto& in) {
    in.OnKey(Key::LeftAlt, true);
    in.OnKey(Key::W, true);
  });
  EXPECT_FALSE(desktop->IsActive);
  EXPECT_FALSE(cam->_isCursorLocked);
  EXPECT_FALSE(input.CursorLockRequested());
  EXPECT_EQ(player->VerticalInput(), 0);
  Frame([](auto& in) {
    in.OnKey(Key::LeftAlt, false);
    in.OnKey(Key::LeftAlt, true);
  });
  EXPECT_TRUE(desktop->IsActive);
  EXPECT_TRUE(cam->_isCursorLocked);
  EXPECT_TRUE(input.CursorLockRequested());
  EXPECT_EQ(player->VerticalInput(), 1);
}

TEST_F(DesktopTest, EscapeFreesThePointerAndAClickInTheViewTakesItBack) {
  Frame([](auto& in) { in.OnKey(Key::Escape, true); });
  EXPECT_FALSE(input.CursorLockRequested());
  // A free pointer does not turn the view.
  const float yaw = Yaw();
  Frame([](auto& in) { in.OnMouseMove({700, 300}, {300, 0}); });
  EXPECT_EQ(player->MouseXInput(), 0);
  EXPECT_FLOAT_EQ(Yaw(), yaw);
  Frame([](auto& in) { in.OnMouseButton(MouseButton::Left, true, {640, 360}); });
  EXPECT_TRUE(input.CursorLockRequested());
  Frame([](auto& in) { in.OnMouseMove({700, 300}, {300, 0}); });
  EXPECT_GT(player->MouseXInput(), 0);
}

TEST_F(DesktopTest, APanelThatWantsThePointerKeepsItFreeUntilItLetsGo) {
  int panel = 0;
  game::PointerCapture::Want(&panel, true);
  Frame();
  EXPECT_FALSE(input.CursorLockRequested());
  Frame([](auto& in) { in.OnMouseButton(MouseButton::Left, true, {640, 360}); });  // a click on the panel
  EXPECT_FALSE(input.CursorLockRequested());
  game::PointerCapture::Want(&panel, false);
  Frame();
  EXPECT_TRUE(input.CursorLockRequested());
  // The player being frozen (a laptop, the checkout) frees it too.
  player->SetIsCanMove(false);
  Frame();
  EXPECT_FALSE(input.CursorLockRequested());
  player->SetIsCanMove(true);
  Frame();
  EXPECT_TRUE(input.CursorLockRequested());
}

TEST_F(DesktopTest, InteractDropAndTheirHooks) {
  std::vector<std::string> calls;
  player->interaction.interactPerformStarted = [&](eng::GameObject* t) {
    calls.push_back(t ? "start " + t->name() : "start key");
  };
  player->interaction.interactPerformFinished = [&] { calls.push_back("finish"); };
  player->interaction.dropPerformed = [&] { calls.push_back("drop"); };
  Frame([](auto& in) { in.OnKey(Key::E, true); });
  Frame();
  Frame([](auto& in) {
    in.OnKey(Key::E, false);
    in.OnKey(Key::G, true);
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"start key", "finish", "drop"}));
}

TEST_F(DesktopTest, PitchIsClampedAndYawIsNot) {
  const float k = cam->mouseSensitivity * game::PlayerCameraController::kLookScale;  // degrees per unit of axis
  // Looking down hard: 600 px a frame for a second.
  Frames(60, [](auto& in) { in.OnMouseMove({640, 360}, {0, 600}); });
  EXPECT_FLOAT_EQ(cam->_xRotation, 90);
  EXPECT_NEAR(Pitch(), 90, 0.01f);
  Frames(120, [](auto& in) { in.OnMouseMove({640, 360}, {0, -600}); });
  EXPECT_FLOAT_EQ(cam->_xRotation, -90);
  EXPECT_NEAR(Pitch(), -90, 0.01f);
  // One small step: exactly the axis x sensitivity / 60.
  Frame([](auto& in) { in.OnMouseMove({640, 360}, {0, 10}); });
  EXPECT_NEAR(cam->_xRotation, -90 + 1 * k, 1e-4f);
  // Turning right a full circle and more.
  const float start = Yaw();
  float turned = 0;
  for (int i = 0; i < 80; ++i) {
    Frame([](auto& in) { in.OnMouseMove({640, 360}, {100, 0}); });
    turned += 10 * k;
  }
  ASSERT_GT(turned, 360);
  EXPECT_NEAR(eng::math::DeltaAngle(start + turned, Yaw()), 0, 0.05f);
  // The head never rolls or yaws on its own: only the body turns.
  EXPECT_NEAR(glm::dot(Head()->right(), player->transform()->right()), 1, 1e-4f);
}

TEST_F(DesktopTest, FrozenThePlayerNeitherTurnsNorLooksButThePitchStillTracks) {
  player->SetIsCanMove(false);
  const eng::Quat head = Head()->localRotation();
  const eng::Quat body = player->transform()->rotation();
  // Look input as if it came through (the free pointer would give none).
  desktop->SetEnabled(false);
  desktop->MouseXInput = 5;
  desktop->MouseYInput = -5;
  Frames(10);
  EXPECT_EQ(player->transform()->rotation(), body);
  EXPECT_EQ(Head()->localRotation(), head);
  EXPECT_NEAR(cam->_xRotation, 10 * 5 * cam->mouseSensitivity * game::PlayerCameraController::kLookScale, 1e-3f);
  // Free again, the head takes the pitch that was tracked.
  player->SetIsCanMove(true);
  desktop->MouseXInput = desktop->MouseYInput = 0;
  Frame();
  EXPECT_NEAR(Pitch(), cam->_xRotation, 0.01f);
}

// Key adapters: one table of modes against a press that lasts three frames.
TEST_F(DesktopTest, KeyAdaptersFireOnDownUpOrWhileHeld) {
  struct Case {
    bool down, up;
    std::vector<int> firedOn;  // frames 0..4: press on 1, release on 4
  };
  const Case cases[] = {
      {true, false, {1}},
      {false, true, {4}},
      {false, false, {1, 2, 3}},
      {true, true, {1}},  // down wins
  };
  eng::GameObject* parent = world().CreateObject("DesktopPlayerKeyAdapters");
  std::vector<std::vector<int>> fired(std::size(cases));
  std::vector<eng::Event<>::Subscription> subs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto* a = world().CreateObject("Adapter", parent)->AddComponent<game::DesktopPlayerKeyAdapter>();
    a->keyCode = Key::Q;
    a->isGetKeyDown = cases[i].down;
    a->isGetKeyUp = cases[i].up;
    subs.push_back(a->onPerformed.Subscribe([&fired, i, this] { fired[i].push_back(frame); }));
  }
  for (frame = 0; frame < 6; ++frame)
    Frame([this](auto& in) {
      if (frame == 1) in.OnKey(Key::Q, true);
      if (frame == 4) in.OnKey(Key::Q, false);
    });
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(fired[i], cases[i].firedOn) << "case " << i;
  // On mobile the adapters' object is switched off with the desktop controls.
  switcher->desktopKeyAdaptersObject = eng::Ref<eng::GameObject>(parent);
  switcher->isMobile = true;
  switcher->AdoptPlayer(player);
  EXPECT_FALSE(parent->activeSelf());
}

using DesktopPlayerKeyAdapterData = SessionTest;

TEST_F(DesktopPlayerKeyAdapterData, KeysAreNamedInData) {
  eng::Json node = eng::Json::parse(
      R"({"name": "A", "components": [{"type": "DesktopPlayerKeyAdapter", "keyCode": "Escape", "isGetKeyDown": false}]})");
  eng::GameObject* go = eng::data::SpawnNode(world(), node);
  auto* a = go->GetComponent<game::DesktopPlayerKeyAdapter>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->keyCode, Key::Escape);
  EXPECT_FALSE(a->isGetKeyDown);
}

}  // namespace
