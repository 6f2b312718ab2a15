/*
 * Drives a scrolling list with mouse, finger and wheel input and checks where its content ends up.
 * The fixture builds the view, the content and a button inside it; the tests send pointer events
 * through whole frames, or call the ScrollRect directly, and then read the content's top edge in
 * pixels. That edge starts at 390 and moves up as the list scrolls. The content is 1000 high in a
 * view of 300, so the scroll range is 700.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// A 400x300 view (760..1160 x 390..690 px) over a 400x1000 list whose top starts at the view's
// top, with a button in its first row.
class ScrollRectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("HUD");
    Image* view = Panel(canvas->gameObject(), "Shop", {0, 0}, {400, 300});
    view->gameObject()->AddComponent<RectMask2D>();
    content = Rect(view->gameObject(), "Content", {0, 0}, {0, 1000}, {0, 1}, {1, 1}, {0.5f, 1});
    Image* row = Panel(content->gameObject(), "Row", {0, 0}, {400, 100});
    auto* rt = row->GetComponent<RectTransform>();
    // Panel anchors to the centre, so the row is re-anchored to the top edge of the content. It
    // then covers y 390..490, and a press at y 440 lands on the button.
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    button = row->gameObject()->AddComponent<Button>();
    sub = button->onClick.Subscribe([this] { ++clicks; });
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = Ref<RectTransform>(content);
  }
  // Falls as the list scrolls down: 390 at the top, 390 - 700 = -310 at the end.
  float ContentTop() { return content->ScreenRect().y; }

  Canvas* canvas = nullptr;
  RectTransform* content = nullptr;
  Button* button = nullptr;
  ScrollRect* scroll = nullptr;
  int clicks = 0;
  Event<>::Subscription sub;
};

TEST_F(ScrollRectTest, SmallMovementStillClicksTheButton) {
  EXPECT_NEAR(ContentTop(), 390, 1e-3f);
  MouseDown({960, 440});
  // Screen y grows downwards, so this is an upward move that stops 2 px short of the threshold.
  MouseMove({960, 440 - UISystem::DragThreshold() + 2});
  MouseUp({960, 440 - UISystem::DragThreshold() + 2});
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(ContentTop(), 390, 1e-3f);
}

TEST_F(ScrollRectTest, DragPastTheThresholdScrollsFromThePressAndCancelsTheClick) {
  MouseDown({960, 440});
  EXPECT_TRUE(button->IsPressed());
  MouseMove({960, 420});
  EXPECT_FALSE(button->IsPressed());  // the scroll view took the press over
  EXPECT_NEAR(ContentTop(), 370, 1e-3f);  // the whole 20 px, not just what came after the threshold
  MouseMove({960, 300});
  // Measured from the press at 440, not from the last move: 440 - 300 = 140 px in all, and 390 -
  // 140 = 250.
  EXPECT_NEAR(ContentTop(), 250, 1e-3f);
  MouseUp({960, 300});
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1 - 140.f / 700.f, 1e-4f);  // 1 = top shown
}

TEST_F(ScrollRectTest, ClampedAtBothEnds) {
  Frame([&] { input.OnFingerDown(1, {960, 600}); });
  Frame([&] { input.OnFingerMove(1, {960, 700}); });  // pulling down at the top
  EXPECT_NEAR(ContentTop(), 390, 1e-3f);
  // A pull of 2600 px from the press, far beyond the range of 700.
  Frame([&] { input.OnFingerMove(1, {960, -2000}); });
  EXPECT_NEAR(content->ScreenRect().y + content->ScreenRect().h, 690, 1e-3f);  // bottom at the view's bottom
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.f, 1e-4f);
  Frame([&] { input.OnFingerUp(1, {960, -2000}); });
}

TEST_F(ScrollRectTest, WheelAndNormalizedPosition) {
  std::vector<Vec2> seen;
  auto s = scroll->onValueChanged.Subscribe([&](Vec2 p) { seen.push_back(p); });
  Frame([&] {
    input.OnMouseMove({960, 500}, {0, 0});
    input.OnWheel(-1);  // towards the user: the list moves up
  });
  EXPECT_NEAR(ContentTop(), 390 - scroll->scrollSensitivity, 1e-3f);
  EXPECT_EQ(seen.size(), 1u);
  scroll->SetVerticalNormalizedPosition(0.5f);
  // Half of the 700 range is hidden above the view.
  EXPECT_NEAR(ContentTop(), 390 - 350, 1e-3f);
  scroll->SetVerticalNormalizedPosition(7);  // clamped
  EXPECT_NEAR(ContentTop(), 390, 1e-3f);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.f, 1e-4f);
}

TEST_F(ScrollRectTest, ShortContentStaysAtTheTop) {
  // Content shorter than the view leaves a range of 100 - 300 = -200, which must neither scroll
  // nor upset the normalized position.
  content->sizeDelta.y = 100;
  scroll->ScrollBy({0, 50});
  EXPECT_NEAR(ContentTop(), 390, 1e-3f);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.f, 1e-4f);
}

TEST_F(ScrollRectTest, TheViewClipsEvenWithoutAMask) {
  // The fixture's scroll pointer must not be used after this; the test goes on with pointers of
  // its own.
  world().DestroyImmediate(scroll->gameObject());  // start over without the RectMask2D
  Image* view = Panel(canvas->gameObject(), "Plain", {0, 0}, {400, 300});
  RectTransform* port = Rect(view->gameObject(), "Viewport", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  RectTransform* list = Rect(port->gameObject(), "List", {0, 0}, {0, 1000}, {0, 1}, {1, 1}, {0.5f, 1});
  Image* item = Panel(list->gameObject(), "Item", {0, -300}, {100, 100});  // 800 below the list top
  auto* sr = view->gameObject()->AddComponent<ScrollRect>();
  sr->content = Ref<RectTransform>(list);
  sr->viewport = Ref<RectTransform>(port);
  // The clip list is filled by drawing, so a frame has to run before it is read.
  Frame();
  ASSERT_EQ(renderer.clips.size(), 1u);
  ExpectRect(renderer.clips[0], 760, 390, 400, 300);
  // The item's centre is at y 390 + 800 = 1190, below the view's bottom edge at 690.
  Vec2 below = Centre(item);
  EXPECT_NE(UISystem::Raycast(below), item->gameObject());
  sr->SetVerticalNormalizedPosition(0);
  // Centre is taken again because the list has moved up by 700, which puts the item at y 490,
  // inside the view.
  EXPECT_EQ(UISystem::Raycast(Centre(item)), item->gameObject());
}

TEST_F(ScrollRectTest, WheelOverAnotherPanelDoesNotScroll) {
  // Added to the canvas after the shop and not a child of it. It covers 910..1010 by 490..590, so
  // the pointer is over both, with the cover in front.
  Panel(canvas->gameObject(), "Cover", {0, 0}, {100, 100});
  Frame([&] {
    input.OnMouseMove({960, 540}, {0, 0});
    input.OnWheel(-1);
  });
  EXPECT_NEAR(ContentTop(), 390, 1e-3f);
}

}  // namespace
}  // namespace uitest
