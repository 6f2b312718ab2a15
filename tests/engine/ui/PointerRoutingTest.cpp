// Pointer events reaching game components, joystick widgets and the system's own hooks.
#include "engine/core/Type.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/Toggle.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// A game component that listens to the pointer (a drop zone, a tile).
class Probe : public Component, public IPointerHandler {
  TYPE_INFO(Probe, Component)
 public:
  // Keeps the order as well as the number of calls, so a repeated or misplaced event fails the
  // comparison.
  std::vector<std::string> calls;
  void OnPointerEnter(const PointerEventData&) override { calls.push_back("enter"); }
  void OnPointerExit(const PointerEventData&) override { calls.push_back("exit"); }
  void OnPointerDown(const PointerEventData& e) override {
    // The mouse flag is tested first, so an event is logged as a finger only when neither flag is
    // set.
    calls.push_back(e.isMouse ? "down mouse" : (e.isSynthetic ? "down scripted" : "down finger"));
  }
  void OnPointerUp(const PointerEventData&) override { calls.push_back("up"); }
  void OnPointerClick(const PointerEventData&) override { calls.push_back("click"); }
};

class PointerRoutingTest : public UiTest {
 protected:
  Canvas* canvas = MakeCanvas("HUD");
};

// The mouse hits the icon, which has no handler, so the events climb to the probe on its parent.
// The log must show one complete press with enter and exit around it.
TEST_F(PointerRoutingTest, EventsGoToTheNearestHandlerAboveTheHit) {
  RectTransform* tile = Rect(canvas->gameObject(), "Tile", {0, 0}, {200, 200});
  auto* probe = tile->gameObject()->AddComponent<Probe>();
  Panel(tile->gameObject(), "Icon", {0, 0}, {50, 50});  // the graphic actually hit
  MouseMove({960, 540});
  Click({960, 540});
  MouseMove({10, 10});
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"enter", "down mouse", "up", "click", "exit"}));
  probe->calls.clear();
  // 40 px right of the centre misses the 50 px icon but is still inside the tile, so here the tile
  // itself is hit. A finger enters and leaves with its tap, without separate moves.
  Tap(3, {1000, 500});
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"enter", "down finger", "up", "click", "exit"}));
  probe->calls.clear();
  // The icon takes the hit but has no handler of its own: reported, though the tile still gets the press.
  EXPECT_FALSE(UISystem::PressByPath("HUD/Tile/Icon"));
  EXPECT_TRUE(UISystem::PressByPath("HUD/Tile"));
  // Two scripted presses of five calls each, including the one that returned false. Index 6 is the
  // second call of the second press, its down.
  EXPECT_EQ(probe->calls.size(), 10u);
  EXPECT_EQ(probe->calls[6], "down scripted");
}

TEST_F(PointerRoutingTest, DisabledHandlerPassesTheEventUpwards) {
  RectTransform* outer = Rect(canvas->gameObject(), "Outer", {0, 0}, {400, 400});
  auto* parentProbe = outer->gameObject()->AddComponent<Probe>();
  RectTransform* inner = Rect(outer->gameObject(), "Inner", {0, 0}, {100, 100});
  auto* childProbe = inner->gameObject()->AddComponent<Probe>();
  // The inner object still covers the centre; only its probe is off, so the search for a handler
  // has to go on to the parent.
  childProbe->SetEnabled(false);
  Click({960, 540});
  EXPECT_TRUE(childProbe->calls.empty());
  // The mouse stays where it clicked, so no exit follows and the click is the last entry.
  EXPECT_EQ(parentProbe->calls.back(), "click");
}

TEST_F(PointerRoutingTest, FingerLostWithoutAnUpReleasesThePress) {
  Image* img = Panel(canvas->gameObject(), "B", {0, 0}, {200, 200});
  auto* b = img->gameObject()->AddComponent<Button>();
  Frame([&] { input.OnFingerDown(5, {960, 540}); });
  EXPECT_TRUE(b->IsPressed());
  // No finger-up is sent for finger 5, so the system has to notice by itself that the finger has
  // gone, or the button would stay pressed.
  Frame([&] { input.OnFocusLost(); });  // the window lost focus: every finger ends
  Frame();
  EXPECT_FALSE(b->IsPressed());
  // A finger that has ended must not count as being over the panel either.
  EXPECT_FALSE(UISystem::IsPointerOverAnyUI());
}

TEST_F(PointerRoutingTest, PointerOverUiForMouseAndFingers) {
  Panel(canvas->gameObject(), "P", {0, 0}, {200, 200});
  MouseMove({10, 10});
  EXPECT_FALSE(UISystem::IsPointerOverAnyUI());
  MouseMove({960, 540});
  EXPECT_TRUE(UISystem::IsPointerOverAnyUI());
  input.SetCursorLockActual(true);  // a locked cursor sits nowhere
  EXPECT_FALSE(UISystem::IsPointerOverAnyUI());
  // The cursor is still locked, so a true result can come only from this finger.
  Frame([&] { input.OnFingerDown(2, {960, 540}); });
  EXPECT_TRUE(UISystem::IsPointerOverAnyUI());
}

TEST_F(PointerRoutingTest, PressByPathWorksForTogglesAndFields) {
  Image* box = Panel(canvas->gameObject(), "Music", {-200, 0}, {60, 60});
  auto* toggle = box->gameObject()->AddComponent<Toggle>();
  Image* fieldBox = Panel(canvas->gameObject(), "Name", {200, 0}, {300, 60});
  auto* field = fieldBox->gameObject()->AddComponent<InputField>();
  // A path is the canvas name followed by the object names below it.
  EXPECT_TRUE(UISystem::PressByPath("HUD/Music"));
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(UISystem::PressByPath("HUD/Name"));
  EXPECT_TRUE(field->IsFocused());
  // A scripted press takes focus away just as a real one does.
  EXPECT_TRUE(UISystem::PressByPath("HUD/Music"));  // pressing elsewhere ends the edit
  EXPECT_FALSE(field->IsFocused());
}

TEST_F(PointerRoutingTest, InstallingAgainKeepsOneSetOfHooksAndEachWorldHasItsOwn) {
  Image* img = Panel(canvas->gameObject(), "B", {0, 0}, {200, 200});
  int clicks = 0;
  auto s = img->gameObject()->AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
  // A second set of hooks would handle the one click below twice and make the count 2.
  UISystem::Install(world(), &renderer, &input);  // again: still one set of hooks
  Click({960, 540});
  EXPECT_EQ(clicks, 1);
  {
    // Installed() takes no world and answers for the current one. Creating this world makes it
    // current, and its destruction at the end of the block has to hand that role back.
    World other;  // a new session: no UI until it installs its own
    EXPECT_FALSE(UISystem::Installed());
    UISystem::Install(other, &renderer, &input);
    EXPECT_TRUE(UISystem::Installed());
  }
  Click({960, 540});  // the other world came and went: this one routes as before
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(UISystem::Installed());
  UISystem::Uninstall();
  EXPECT_FALSE(UISystem::Installed());
}

TEST_F(PointerRoutingTest, JoystickFollowsTheFingerThatPressedIt) {
  // A 200x200 stick at the bottom-left, 50 in: centre (150, 930) px, radius 100 px.
  RectTransform* bg = Rect(canvas->gameObject(), "Stick", {50, 50}, {200, 200}, {0, 0}, {0, 0}, {0, 0});
  bg->gameObject()->AddComponent<Image>();
  RectTransform* knob = Rect(bg->gameObject(), "Knob", {0, 0}, {80, 80});
  knob->gameObject()->AddComponent<Image>();
  auto* stick = bg->gameObject()->AddComponent<JoystickWidget>();
  stick->handle = Ref<RectTransform>(knob);
  // The background gives the stick its centre and reach: half of 200 is the 100 px used in the
  // moves below.
  stick->background = Ref<RectTransform>(bg);
  Frame();
  // Pressing exactly at the centre gives no deflection, so the values checked later come from the
  // moves alone.
  Frame([&] { input.OnFingerDown(9, {150, 930}); });
  EXPECT_TRUE(stick->IsPointerDown());
  // 100 px to the right is the full radius, so the axis reads 1 and the knob moves 100 units.
  Frame([&] { input.OnFingerMove(9, {250, 930}); });
  EXPECT_NEAR(stick->Horizontal(), 1, 1e-3f);
  EXPECT_NEAR(stick->Vertical(), 0, 1e-3f);
  EXPECT_NEAR(knob->anchoredPosition.x, 100, 1e-3f);
  // Screen y grows downwards, so going from 930 to 830 is up: both the axis and the knob's
  // anchored y become positive.
  Frame([&] { input.OnFingerMove(9, {150, 830}); });  // up the screen
  EXPECT_NEAR(stick->Vertical(), 1, 1e-3f);
  EXPECT_NEAR(knob->anchoredPosition.y, 100, 1e-3f);
  // A second finger elsewhere changes nothing.
  Frame([&] { input.OnFingerDown(10, {1500, 500}); });
  // The stick belongs to finger 9 until that finger lifts; following the newest finger would lose
  // the deflection.
  EXPECT_NEAR(stick->Vertical(), 1, 1e-3f);
  Frame([&] { input.OnFingerUp(9, {150, 830}); });
  EXPECT_FALSE(stick->IsPointerDown());
  // Release puts both the value and the knob back to zero, so no movement is left behind.
  EXPECT_EQ(stick->Direction(), Vec2(0, 0));
  EXPECT_EQ(knob->anchoredPosition, Vec2(0, 0));
}

// Uses no fixture, as looking up and creating a type by name needs no canvas or frame.
TEST(UiTypes, EveryWidgetCanBeNamedInData) {
  for (const char* name :
       {"RectTransform", "Canvas", "CanvasGroup", "Image", "Text", "Outline", "Button", "Toggle", "ToggleGroup",
        "Slider", "InputField", "ScrollRect", "Mask", "RectMask2D", "LayoutElement", "HorizontalLayoutGroup",
        "VerticalLayoutGroup", "GridLayoutGroup", "ContentSizeFitter", "JoystickWidget"}) {
    SCOPED_TRACE(name);
    const TypeInfo* t = TypeRegistry::Find(name);
    // Stops the test here, since the following lines go through the pointer.
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->createComponent);
    // The factory returns a bare pointer, so the unique_ptr takes ownership and frees the
    // component on each pass.
    std::unique_ptr<Component> c(t->createComponent());
    EXPECT_EQ(c->TypeName(), name);
  }
  // The base type must be registered too: both lookups are dereferenced without a check.
  EXPECT_TRUE(TypeRegistry::Find("Button")->IsA(*TypeRegistry::Find("Selectable")));
}

}  // namespace
}  // namespace uitest
