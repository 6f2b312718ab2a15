/*
 * Drives buttons and toggles with mouse, finger and path presses and checks the events, tints and
 * states that result. Positions are screen pixels, and a widget placed at {0, 0} is centred on
 * (960, 540). Pointer input goes through the UI's frame routing, which looks for the widget under
 * the point; a press by path aims at a named object and goes through the same hit test, so
 * covering panels and masks matter to both. The button tests share one button and its click
 * counter, while the toggle tests build their own widgets.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Mask.h"
#include "engine/ui/Toggle.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// The 200x80 button covers 860..1060 by 500..580 px. `clicks` is subscribed before a test adds its
// own listeners, so it counts first.
class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("HUD");
    image = Panel(canvas->gameObject(), "Buy", {0, 0}, {200, 80});
    button = image->gameObject()->AddComponent<Button>();
    sub = button->onClick.Subscribe([this] { ++clicks; });
  }
  Canvas* canvas = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  int clicks = 0;
  Event<>::Subscription sub;
};

TEST_F(ButtonTest, MouseClickInsideFiresOnceOutsideNever) {
  Click({960, 540});
  EXPECT_EQ(clicks, 1);
  // Right of the button's edge at 1060.
  Click({1200, 540});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ReleasingOutsideIsNoClickAndPressingOutsideThenReleasingInsideIsNone) {
  MouseDown({960, 540});
  EXPECT_TRUE(button->IsPressed());
  MouseUp({1500, 540});
  EXPECT_FALSE(button->IsPressed());
  // The reverse order: a release over the button counts only if the press began there as well.
  MouseDown({1500, 540});
  MouseUp({960, 540});
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, PressedTintWhileHeldAndHovered) {
  MouseMove({960, 540});
  EXPECT_TRUE(button->IsHovered());
  EXPECT_EQ(image->tint, button->highlightedColor);
  MouseDown({960, 540});
  EXPECT_EQ(image->tint, button->pressedColor);
  MouseUp({960, 540});
  // After the release the pointer still hovers, so it has to leave before the normal colour can
  // return.
  MouseMove({10, 10});
  EXPECT_FALSE(button->IsHovered());
  EXPECT_EQ(image->tint, button->normalColor);
  // The setter applies the disabled tint at once, with no frame in between.
  button->SetInteractable(false);
  EXPECT_EQ(image->tint, button->disabledColor);
}

TEST_F(ButtonTest, GraphicAddedAfterTheButtonIsStillTinted) {
  RectTransform* rt = Rect(canvas->gameObject(), "Late", {0, 300}, {100, 100});
  auto* b = rt->gameObject()->AddComponent<Button>();
  // Added second on purpose: a button that looked for its graphic only while being added would
  // have nothing to tint.
  auto* img = rt->gameObject()->AddComponent<Image>();
  b->SetInteractable(false);
  EXPECT_EQ(img->tint, b->disabledColor);
}

TEST_F(ButtonTest, FingerTapsClickAndTwoFingersAreIndependent) {
  Tap(7, {960, 540});
  EXPECT_EQ(clicks, 1);
  // A second finger elsewhere neither clicks nor disturbs the first one's press.
  Frame([&] { input.OnFingerDown(1, {960, 540}); });
  Frame([&] { input.OnFingerDown(2, {100, 100}); });
  Frame([&] { input.OnFingerUp(2, {100, 100}); });
  EXPECT_EQ(clicks, 1);
  // The finger has drifted 5 px since the press but is still over the button, so this counts as a
  // click.
  Frame([&] { input.OnFingerUp(1, {965, 545}); });
  EXPECT_EQ(clicks, 2);
  // Down and up within one frame still clicks.
  Frame([&] {
    input.OnFingerDown(3, {960, 540});
    input.OnFingerUp(3, {960, 540});
  });
  EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, MouseIsIgnoredWhileTheCursorIsLocked) {
  input.SetCursorLockActual(true);
  Click({960, 540});
  EXPECT_EQ(clicks, 0);
  input.SetCursorLockActual(false);
  Click({960, 540});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SimulatedTouchFromTheMouseClicksOnce) {
  input.SetSimulateTouchWithMouse(true);
  Click({960, 540});
  // The same press must not arrive both as a mouse click and as a touch.
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NotInteractableOrUnderANonInteractableGroupDoesNotClick) {
  button->interactable = false;
  Click({960, 540});
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  // The group sits on the canvas, an ancestor of the button, and blocks it although the button's
  // own flag is true.
  group->interactable = false;
  Click({960, 540});
  EXPECT_EQ(clicks, 0);
  group->interactable = true;
  Click({960, 540});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ClickOnTheLabelReachesTheButton) {
  // Anchors from {0, 0} to {1, 1} with no extra size stretch the label over the whole button, so
  // the first click lands on it.
  RectTransform* label = Rect(image->gameObject(), "Label", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  label->gameObject()->AddComponent<Text>()->text = "Buy";
  Image* icon = Panel(image->gameObject(), "Icon", {-60, 0}, {40, 40});  // a graphic that takes the hit itself
  Click({960, 540});
  // The icon has no handler of its own, so the press has to pass up to the button that is its
  // parent.
  Click(Centre(icon));
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, PressByPathClicksThroughThePointer) {
  // Takes effect inside the call: the click is counted without stepping a frame, unlike the queued
  // press below.
  EXPECT_TRUE(UISystem::PressByPath("HUD/Buy"));
  EXPECT_EQ(clicks, 1);
  // Queued by an input script: pressed during the next frame's routing.
  input.QueueWidgetPress("HUD/Buy");
  Frame();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonTest, PressByPathOnALabelPressesItsButton) {
  Rect(image->gameObject(), "Label", {0, 0}, {50, 20})->gameObject()->AddComponent<Text>()->text = "Buy";
  EXPECT_TRUE(UISystem::PressByPath("HUD/Buy/Label"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressByPathFailsWithAWarning) {
  // One way for a press to fail: `setup` breaks the scene, `path` is what gets pressed, and `log`
  // is the text the warning must contain.
  struct Case {
    const char* what;
    std::function<void()> setup;
    const char* path;
    const char* log;
  };
  const Case cases[] = {
      {"missing", [] {}, "HUD/Sell", "no such object"},
      {"inactive", [&] { image->gameObject()->SetActive(false); }, "HUD/Buy", "inactive"},
      {"not interactable", [&] { button->interactable = false; }, "HUD/Buy", "not interactable"},
      {"covered by a panel",
       [&] { Panel(canvas->gameObject(), "Popup", {0, 0}, {600, 400}); }, "HUD/Buy", "covered by HUD/Popup"},
      {"covered by a higher canvas",
       [&] { Panel(MakeCanvas("Dialog", 3)->gameObject(), "Shade", {0, 0}, {5000, 5000}); }, "HUD/Buy",
       "covered by Dialog/Shade"},
      {"no handler there", [&] { Panel(canvas->gameObject(), "Plain", {500, 0}, {50, 50}); }, "HUD/Plain",
       "no pointer handler"},
      {"masked out", [&] {
         image->gameObject()->AddComponent<RectMask2D>();
         // With a size of zero the mask leaves no area in which the button could be hit.
         button->GetComponent<RectTransform>()->sizeDelta = {0, 0};
       }, "HUD/Buy", "nothing there takes the press"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    // Created after the setup so that it captures only what the press itself logs.
    LogCapture log;
    EXPECT_FALSE(UISystem::PressByPath(c.path));
    EXPECT_TRUE(log.Contains(c.log)) << (log.Entries().empty() ? "" : log.Entries()[0].text);
    EXPECT_EQ(clicks, 0);
    // Undo for the next case.
    image->gameObject()->SetActive(true);
    button->interactable = true;
    button->GetComponent<RectTransform>()->sizeDelta = {200, 80};
    if (auto* m = image->GetComponent<RectMask2D>()) world().Destroy(m);
    // Names that this case did not create are simply not found. The removal is immediate because a
    // leftover cover would block the next case.
    for (const char* name : {"HUD/Popup", "Dialog", "HUD/Plain"})
      if (GameObject* g = world().Find(name)) world().DestroyImmediate(g);
  }
}

TEST_F(ButtonTest, CoveringPanelTakesThePressAndItsOwnButtonIsClicked) {
  Image* popup = Panel(canvas->gameObject(), "Popup", {0, 0}, {600, 400});
  int closes = 0;
  auto s2 = popup->gameObject()->AddComponent<Button>()->onClick.Subscribe([&] { ++closes; });
  // False because the named button did not get the press, even though the press was delivered to
  // the popup covering it.
  EXPECT_FALSE(UISystem::PressByPath("HUD/Buy"));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(closes, 1);
}

TEST_F(ButtonTest, DataWiredCallsRunBeforeCodeListeners) {
  GameObject* dialog = world().CreateObject("Dialog");
  std::vector<std::string> order;
  // Subscribed before the data is read, yet it must see the dialog already off, so data calls come
  // first whatever the order of setup.
  auto s2 = button->onClick.Subscribe([&] { order.push_back(dialog->activeSelf() ? "code, dialog on" : "code, dialog off"); });
  Read(button, Json::parse(R"({"interactable": true,
      "onClick": [{"target": "Dialog", "type": "GameObject", "method": "SetActive", "arg": false}]})"));
  Click({960, 540});
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "code, dialog off");
  EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(ButtonTest, AClickThatDestroysTheButtonIsSafe) {
  // The fixture's listener was subscribed earlier and counts before this one destroys the button
  // in mid-event. The second click then finds nothing to press.
  auto s2 = button->onClick.Subscribe([&] { world().DestroyImmediate(image->gameObject()); });
  Click({960, 540});
  Click({960, 540});
  EXPECT_EQ(clicks, 1);
}

// ---- toggles ----------------------------------------------------------------------------------
class ToggleTest : public UiTest {
 protected:
  // Builds a 60x60 box with a smaller check image as its child. A click at the centre lands on the
  // child and has to reach the toggle on its parent. Without a group the toggle stands alone.
  Toggle* MakeToggle(const std::string& name, Vec2 pos, ToggleGroup* group = nullptr) {
    Image* box = Panel(canvas->gameObject(), name, pos, {60, 60});
    Image* check = Panel(box->gameObject(), "Check", {0, 0}, {40, 40});
    auto* t = box->gameObject()->AddComponent<Toggle>();
    t->graphic = Ref<Graphic>(check);
    t->SetGroup(group);
    return t;
  }
  // Runs while the fixture is being constructed, after the UiTest base and before SetUp, so the
  // base must be able to create objects by then.
  Canvas* canvas = MakeCanvas("HUD");
};

TEST_F(ToggleTest, ClickFlipsAndShowsTheCheckMark) {
  Toggle* t = MakeToggle("Sound", {0, 0});
  std::vector<bool> seen;
  auto s = t->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
  Frame();
  EXPECT_FALSE(t->graphic->enabled());
  Click({960, 540});
  EXPECT_TRUE(t->IsOn());
  EXPECT_TRUE(t->graphic->enabled());
  Click({960, 540});
  EXPECT_FALSE(t->IsOn());
  // Changes the state without a third entry in `seen`.
  t->SetIsOnWithoutNotify(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, GroupKeepsOneOn) {
  auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
  Toggle* a = MakeToggle("A", {-100, 0}, group);
  Toggle* b = MakeToggle("B", {100, 0}, group);
  Click(Centre(a));
  EXPECT_TRUE(a->IsOn());
  Click(Centre(b));
  EXPECT_TRUE(b->IsOn());
  EXPECT_FALSE(a->IsOn());
  Click(Centre(b));  // the one that is on stays on
  EXPECT_TRUE(b->IsOn());
  EXPECT_EQ(group->ActiveToggle(), b);
  // Lifts the rule that one toggle must stay on, so clicking the active one can now leave the
  // group empty.
  group->allowSwitchOff = true;
  Click(Centre(b));
  EXPECT_FALSE(group->AnyTogglesOn());
  // A toggle that is on joining a group with one on is switched off.
  a->SetIsOn(true);
  Toggle* c = MakeToggle("C", {300, 0});
  c->SetIsOn(true);
  // The newcomer gives way and the toggle already on in the group keeps its state.
  c->SetGroup(group);
  EXPECT_FALSE(c->IsOn());
  EXPECT_TRUE(a->IsOn());
}

}  // namespace
}  // namespace uitest
