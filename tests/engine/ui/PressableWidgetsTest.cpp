// The list of controls a press would reach: what scripted play and bug reports use to find them.
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

class PressableWidgetsTest : public UiTest {
 protected:
  // A button with a label child, at a position on a canvas (reference 1920x1080 = the screen).
  Button* MakeButton(GameObject* parent, const std::string& name, Vec2 pos, const std::string& label = "") {
    Image* img = Panel(parent, name, pos, {200, 80});
    auto* b = img->gameObject()->AddComponent<Button>();
    if (!label.empty()) {
      auto* t = Rect(img->gameObject(), "Label", {0, 0}, {200, 80})->gameObject()->AddComponent<Text>();
      t->text = label;
      t->raycastTarget = false;
    }
    return b;
  }
  std::vector<std::string> Paths() {
    std::vector<std::string> out;
    for (auto& w : UISystem::PressableWidgets()) out.push_back(w.path);
    return out;
  }
};

TEST_F(PressableWidgetsTest, ListsWhatAPressWouldReachWithItsTextAndRectangle) {
  GameObject* hud = MakeCanvas("HUD")->gameObject();
  MakeButton(hud, "Buy", {-400, 200}, "Buy now");
  auto* label = MakeButton(hud, "Caps", {-400, 0}, "caps");
  label->gameObject()->FindChild("Label")->GetComponent<Text>()->upperCase = true;
  Image* toggleImage = Panel(hud, "Sound", {-400, -200}, {100, 100});
  toggleImage->gameObject()->AddComponent<Toggle>();
  MakeButton(hud, "Mute", {400, 200})->gameObject()->SetActive(false);        // inactive
  MakeButton(hud, "Locked", {400, 0})->SetInteractable(false);               // not interactable
  MakeButton(hud, "Hidden", {400, -200})->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;  // invisible
  MakeButton(hud, "Under", {0, 300});
  Panel(hud, "Cover", {0, 300}, {300, 120});  // drawn later, on top: takes the press
  MakeButton(hud, "Twin", {0, -300});
  MakeButton(hud, "Twin", {0, -420});  // the path finds the first one only
  Panel(world().CreateObject("NoCanvas"), "Stray", {0, 0}, {10, 10})->gameObject()->AddComponent<Button>();
  Frame();

  auto list = UISystem::PressableWidgets();
  ASSERT_EQ(list.size(), 4u) << ::testing::PrintToString(Paths());
  EXPECT_EQ(list[0].path, "HUD/Buy");
  EXPECT_EQ(list[0].text, "Buy now");
  ExpectRect(list[0].rect, 960 - 400 - 100, 540 - 200 - 40, 200, 80);
  EXPECT_EQ(list[1].path, "HUD/Caps");
  EXPECT_EQ(list[1].text, "CAPS");  // as shown
  EXPECT_EQ(list[2].path, "HUD/Sound");
  EXPECT_EQ(list[2].text, "");
  EXPECT_EQ(list[3].path, "HUD/Twin");
  ExpectRect(list[3].rect, 960 - 100, 540 + 300 - 40, 200, 80);
  // Every path listed is one a press takes.
  for (auto& w : list) EXPECT_TRUE(UISystem::PressByPath(w.path)) << w.path;
}

TEST_F(PressableWidgetsTest, CanvasesThatLetThePointerThroughOrAreHiddenListNothing) {
  GameObject* open = MakeCanvas("Open", 0)->gameObject();
  MakeButton(open, "Play", {0, 0});
  GameObject* through = MakeCanvas("Through", 1)->gameObject();
  through->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  MakeButton(through, "Ghost", {600, 0});
  GameObject* faded = world().CreateObject("Faded");
  faded->AddComponent<CanvasGroup>()->alpha = 0;
  MakeButton(MakeCanvas("FadedCanvas", 2, faded)->gameObject(), "Gone", {-600, 0});
  GameObject* above = MakeCanvas("Above", 3)->gameObject();
  MakeButton(above, "Top", {0, 300});
  Frame();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"Open/Play", "Above/Top"}));
  // A canvas drawn above covers what lies under it.
  Panel(above, "Sheet", {0, 0}, {400, 200});
  Frame();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"Above/Top"}));
}

}  // namespace
}  // namespace uitest
