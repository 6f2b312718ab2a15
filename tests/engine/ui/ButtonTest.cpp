#include "engine/ui/Button.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("HUD");
    GameObject* go = Panel(canvas->gameObject(), "Buy", {0, 0}, {200, 80})->gameObject();
    button = go->AddComponent<Button>();
    sub = button->onClick.Subscribe([this] { ++clicks; });
  }
  Canvas* canvas = nullptr;
  Button* button = nullptr;
  int clicks = 0;
  Event<>::Subscription sub;
};

TEST_F(ButtonTest, MouseClickInsideFiresOnce) {
  Click({960, 540});
  EXPECT_EQ(clicks, 1);
  Click({1200, 540});  // outside
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace uitest
