// The touch dispatcher and the touch input source: which finger looks, which callbacks fire, and
// what the look drag becomes.
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/RectTransform.h"

namespace {

using eng::Vec2;

class TouchTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    touch = world().CreateObject("TouchManager")->AddComponent<game::TouchManager>();
    subs.push_back(touch->OnTouchBeginOverUI.Subscribe([this](Vec2 p) { Log("begin", p); }));
    subs.push_back(touch->OnTouchMoveScreenOverUI.Subscribe([this](Vec2 d) { Log("move", d); }));
    subs.push_back(touch->OnTouchEndOverUI.Subscribe([this](Vec2 p) { Log("end", p); }));
    subs.push_back(touch->OnTouchEndOverUISecondAreaFinger.Subscribe([this](Vec2 p) { Log("lookEnd", p); }));
  }
  void Log(const char* what, Vec2 v) {
    log.push_back(std::string(what) + " " + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)));
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (auto& e : log) n += e.rfind(prefix, 0) == 0;
    return n;
  }
  game::TouchManager* touch = nullptr;
  std::vector<eng::Event<Vec2>::Subscription> subs;
  std::vector<std::string> log;
};

TEST_F(TouchTest, OnlyAFingerInTheRightFortyPercentBecomesTheLookFinger) {
  // 0.6 x 1280 = 768.
  Frame([](auto& in) { in.OnFingerDown(1, {767, 400}); });
  EXPECT_TRUE(touch->_activeFinger.Is(1));
  EXPECT_FALSE(touch->_secondAreaFinger.set);
  Frame([](auto& in) { in.OnFingerDown(2, {768, 400}); });
  EXPECT_TRUE(touch->_activeSecondFinger.Is(2));
  EXPECT_TRUE(touch->_secondAreaFinger.Is(2));
  EXPECT_TRUE(touch->IsTouching);
  EXPECT_EQ(Count("begin"), 2);
  // The look finger reports its movement every frame, moved or not; the other finger never.
  log.clear();
  Frame([](auto& in) {
    in.OnFingerMove(1, {700, 300});
    in.OnFingerMove(2, {798, 390});
  });
  Frame();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "move 45,-15");  // 30 x 10 pixels scaled to a 1080-line screen
  EXPECT_EQ(log[1], "move 0,0");
  // Lifting it: the look end first, then the plain end.
  log.clear();
  Frame([](auto& in) { in.OnFingerUp(2, {798, 390}); });
  EXPECT_EQ(log, (std::vector<std::string>{"lookEnd 798,390", "end 798,390"}));
  EXPECT_FALSE(touch->_secondAreaFinger.set);
  EXPECT_FALSE(touch->IsTouching);  // any lift clears it, another finger may still be down
  EXPECT_TRUE(touch->_activeFinger.Is(1));
}

TEST_F(TouchTest, AThirdFingerIsIgnoredEntirely) {
  Frame([](auto& in) {
    in.OnFingerDown(1, {100, 400});
    in.OnFingerDown(2, {200, 400});
  });
  log.clear();
  Frame([](auto& in) { in.OnFingerDown(3, {1000, 400}); });
  Frame([](auto& in) { in.OnFingerMove(3, {1100, 400}); });
  Frame([](auto& in) { in.OnFingerUp(3, {1100, 400}); });
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_FALSE(touch->_secondAreaFinger.set);
  EXPECT_TRUE(touch->IsTouching);
}

TEST_F(TouchTest, ADisabledDispatcherHearsNothing) {
  touch->SetEnabled(false);
  Frame([](auto& in) { in.OnFingerDown(1, {1000, 400}); });
  EXPECT_TRUE(log.empty());
  touch->SetEnabled(true);
  Frame([](auto& in) { in.OnFingerUp(1, {1000, 400}); });
  EXPECT_TRUE(log.empty());  // it never took that finger
  Frame([](auto& in) { in.OnFingerDown(2, {1000, 400}); });
  EXPECT_EQ(Count("begin"), 1);
}

// The touch source on the real player, fed by the dispatcher.
class TouchInputTest : public TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    Floor();
    SpawnPlayer(true);
    mobile = On<game::MobilePlayerInputManager>();
    ASSERT_NE(mobile, nullptr);
    ASSERT_TRUE(mobile->enabled());
    Frame();  // first frame: the source subscribes, the interaction code hooks in
    player->interaction.interactPerformFinished = [this] { ++finished; };
  }
  // Puts a finger down at (x, y) and drags it by (dx, dy) pixels over one frame; returns the
  // look input of that frame.
  Vec2 Drag(Vec2 at, Vec2 by, int64_t id = 5) {
    Frame([&](auto& in) { in.OnFingerDown(id, at); });
    Frame([&](auto& in) { in.OnFingerMove(id, at + by); });
    return {mobile->MouseXInput, mobile->MouseYInput};
  }
  game::MobilePlayerInputManager* mobile = nullptr;
  int finished = 0;
};

TEST_F(TouchInputTest, TheLookAreaIsTheRightFortyPercentInsideTheVerticalBand) {
  struct Case {
    Vec2 at;
    bool turns;
  };
  // 1280 x 720: x from 768; y (from the top) between 108 and 666 exclusive.
  const Case cases[] = {
      {{700, 360}, false},   // left 60 %
      {{900, 360}, true},    // right, middle
      {{900, 100}, false},   // top 15 %
      {{900, 120}, true},    // just below it
      {{900, 680}, false},   // bottom 7.5 %
      {{1270, 600}, true},   // far right, low but in the band
  };
  int64_t id = 10;
  for (const Case& c : cases) {
    Vec2 look = Drag(c.at, {20, -10}, id);
    if (c.turns) {
      EXPECT_NEAR(look.x, 20 * 1.5f * 0.1f, 1e-4f) << c.at.x << "," << c.at.y;
      EXPECT_NEAR(look.y, 10 * 1.5f * 0.1f, 1e-4f) << "dragging up looks up";
      EXPECT_TRUE(player->IsMovingOrTurning());
    } else {
      EXPECT_EQ(look, Vec2(0, 0)) << c.at.x << "," << c.at.y;
    }
    Frame([&](auto& in) { in.OnFingerUp(id, c.at); });
    EXPECT_EQ(Vec2(mobile->MouseXInput, mobile->MouseYInput), Vec2(0, 0));
    EXPECT_FALSE(mobile->_isTurning);
    ++id;
  }
}

TEST_F(TouchInputTest, ATinyDragGivesNoLookAndARestingFingerStopsTheTurn) {
  Vec2 look = Drag({1000, 360}, {0.06f, 0});  // 0.09 once scaled: not more than 0.1
  EXPECT_EQ(look, Vec2(0, 0));
  Frame([](auto& in) { in.OnFingerMove(5, {1010, 360}); });
  EXPECT_GT(mobile->MouseXInput, 0);
  Frame();  // held still
  EXPECT_EQ(mobile->MouseXInput, 0);
}

TEST_F(TouchInputTest, LiftingAnyFingerFinishesThePendingInteraction) {
  Frame([](auto& in) {
    in.OnFingerDown(1, {1000, 360});
    in.OnFingerDown(2, {200, 600});
  });
  Frame([](auto& in) { in.OnFingerUp(2, {200, 600}); });
  EXPECT_EQ(finished, 1);
  // The look finger is still down and still turns.
  Frame([](auto& in) { in.OnFingerMove(1, {1040, 360}); });
  EXPECT_GT(mobile->MouseXInput, 0);
  Frame([](auto& in) { in.OnFingerUp(1, {1040, 360}); });
  EXPECT_EQ(finished, 2);
}

TEST_F(TouchInputTest, NoLookWhileThePlayerCannotMove) {
  player->SetIsCanMove(false);
  Vec2 look = Drag({1000, 360}, {40, 0});
  EXPECT_EQ(look, Vec2(0, 0));
  EXPECT_FALSE(player->IsMovingOrTurning());
}

TEST_F(TouchInputTest, TheJoystickDrivesMovementScaledByTheMultiplier) {
  // No HUD here: the switch gave the player a plain joystick of its own.
  eng::ui::JoystickWidget* joy = game::FindMovementJoystick();
  ASSERT_NE(joy, nullptr);
  EXPECT_EQ(mobile->_movementJoystick.Get(), joy);
  joy->deadZone = 0;
  eng::ui::PointerEventData e;
  e.pointerId = 3;
  e.position = joy->Stick().Center();
  joy->OnPointerDown(e);
  e.position += Vec2(0, -joy->Stick().Radius());  // full up
  joy->OnDrag(e);
  Frame();
  const float full = mobile->movementInputMultiplier;
  EXPECT_NEAR(mobile->VerticalInput, full, 1e-5f);
  EXPECT_NEAR(mobile->HorizontalInput, 0, 1e-5f);
  EXPECT_NEAR(player->VerticalInput(), full, 1e-5f);
  EXPECT_TRUE(player->IsMovingOrTurning());
  // IsCanMove false resets and hides the joystick.
  player->SetIsCanMove(false);
  Frame();
  EXPECT_FALSE(joy->IsPointerDown());
  EXPECT_FALSE(joy->gameObject()->activeSelf());
  EXPECT_EQ(mobile->VerticalInput, 0);
  player->SetIsCanMove(true);
  EXPECT_TRUE(joy->gameObject()->activeSelf());
}

}  // namespace
