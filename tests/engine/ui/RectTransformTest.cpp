/*
 * Checks how anchors, pivot, anchoredPosition and sizeDelta become a pixel rectangle. Widgets are
 * built with the fixture's Rect helper, mostly under a canvas on a 1920x1080 screen where one
 * canvas unit is one pixel, and ScreenRect is compared with figures worked out by hand. The layout
 * fields have y pointing up, while ScreenRect has y pointing down from the top-left corner. No
 * frame is run: rectangles are read straight after the fields are set.
 */
#include "engine/ui/RectTransform.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

class RectTransformTest : public UiTest {};

// pos and size are canvas units and go to anchoredPosition and sizeDelta, so size is added to the
// span between the anchors: -40 across 1920 gives 1880.
struct AnchorCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, pos, size;
  Vec2i screen;
  render::Rect expected;  // pixels, top-left origin
};

// Canvas at its default 1920x1080 reference with match 0.5: 1280x720 is scale 2/3 exactly.
TEST_F(RectTransformTest, AnchorsAndPivotsPlaceRectanglesOnAnyScreen) {
  // The 1280x720 rows show the scale at work: in the bottom-right one 150 units become 100 px and
  // the inset of 30 becomes 20 px, so x is 1280 - 20 - 100 = 1160.
  const AnchorCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {1920, 1080}, {860, 490, 200, 100}},
      {"centred, smaller screen", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 150}, {1280, 720},
       {540, 310, 200, 100}},
      {"top-left corner, pivot top-left, 20 in", {0, 1}, {0, 1}, {0, 1}, {20, -20}, {300, 80}, {1920, 1080},
       {20, 20, 300, 80}},
      {"bottom-right corner, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {1920, 1080},
       {1810, 1020, 100, 50}},
      {"bottom-right on a smaller screen", {1, 0}, {1, 0}, {1, 0}, {-30, 30}, {150, 75}, {1280, 720},
       {1160, 650, 100, 50}},
      {"stretched with a 20 margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {1920, 1080},
       {20, 20, 1880, 1040}},
      {"stretched horizontally along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90}, {1920, 1080},
       {0, 0, 1920, 90}},
      {"positive y moves up", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {100, 100}, {1920, 1080},
       {910, 390, 100, 100}},
  };
  Canvas* canvas = MakeCanvas("HUD");
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.what);
    Resize(c.screen.x, c.screen.y);
    RectTransform* rt = Rect(canvas->gameObject(), "R", c.pos, c.size, c.anchorMin, c.anchorMax, c.pivot);
    ExpectRect(rt->ScreenRect(), c.expected.x, c.expected.y, c.expected.w, c.expected.h);
    // The cases share one canvas, so each rectangle is removed before the next is added.
    world().DestroyImmediate(rt->gameObject());
  }
}

TEST_F(RectTransformTest, ScaleWithScreenSizeBlendsWidthAndHeight) {
  // 3840x1080 is twice as wide, as high: width match 2, height match 1, halfway (log) sqrt(2).
  EXPECT_NEAR(Canvas::ComputeScale({3840, 1080}, ScaleMode::ScaleWithScreenSize, {1920, 1080}, 0, 1), 2.f, 1e-5f);
  EXPECT_NEAR(Canvas::ComputeScale({3840, 1080}, ScaleMode::ScaleWithScreenSize, {1920, 1080}, 1, 1), 1.f, 1e-5f);
  EXPECT_NEAR(Canvas::ComputeScale({3840, 1080}, ScaleMode::ScaleWithScreenSize, {1920, 1080}, 0.5f, 1),
              std::sqrt(2.f), 1e-5f);
  EXPECT_FLOAT_EQ(Canvas::ComputeScale({800, 600}, ScaleMode::ConstantPixelSize, {1920, 1080}, 0.5f, 2), 2.f);
  // A zero-sized window (minimised) does not divide by zero.
  EXPECT_FLOAT_EQ(Canvas::ComputeScale({0, 0}, ScaleMode::ScaleWithScreenSize, {1920, 1080}, 0.5f, 1), 1.f);
}

TEST_F(RectTransformTest, NestedRectsAndTransformScaleAboutThePivot) {
  Canvas* canvas = MakeCanvas("HUD");
  RectTransform* panel = Rect(canvas->gameObject(), "Panel", {0, 0}, {400, 200});
  // Child anchored to the panel's right edge, stretched vertically with 10 each side.
  RectTransform* bar = Rect(panel->gameObject(), "Bar", {0, 0}, {50, -20}, {1, 0}, {1, 1}, {1, 0.5f});
  // The panel spans 760..1160 by 440..640, so the bar ends at x 1160, is 50 wide and 200 - 20 =
  // 180 high.
  ExpectRect(bar->ScreenRect(), 1110, 450, 50, 180);
  // Scaling the panel by 2 about its centre doubles the child too.
  panel->transform()->SetLocalScale({2, 2, 1});
  ExpectRect(panel->ScreenRect(), 560, 340, 800, 400);
  // The panel's right edge is now 960 + 400 = 1360 and the bar's 50 units cover 100 px, so it
  // starts at 1260.
  ExpectRect(bar->ScreenRect(), 1260, 360, 100, 360);
  // localPosition adds to anchoredPosition (position tweens move widgets).
  panel->transform()->SetLocalScale({1, 1, 1});
  panel->transform()->SetLocalPosition({100, 0, 0});
  ExpectRect(panel->ScreenRect(), 860, 440, 400, 200);

  Vec2 local;
  ASSERT_TRUE(panel->ScreenToLocal({860, 440}, local));  // its top-left corner
  // Local points count from the pivot, here the centre, with y up: half of 400 to the left, half
  // of 200 above.
  EXPECT_NEAR(local.x, -200, 1e-3f);
  EXPECT_NEAR(local.y, 100, 1e-3f);
  EXPECT_TRUE(panel->ContainsScreenPoint({1000, 500}));
  EXPECT_FALSE(panel->ContainsScreenPoint({850, 500}));
}

TEST_F(RectTransformTest, ObjectWithoutRectTakesItsParentsRectangle) {
  Canvas* canvas = MakeCanvas("HUD");
  RectTransform* panel = Rect(canvas->gameObject(), "Panel", {0, 0}, {400, 200});
  // Group has no RectTransform, so the child stretched over it with a zero sizeDelta shows which
  // rectangle it passes on.
  GameObject* plain = world().CreateObject("Group", panel->gameObject());
  RectTransform* child = Rect(plain, "Child", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  ExpectRect(child->ScreenRect(), 760, 440, 400, 200);
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsAndOffsets) {
  Canvas* canvas = MakeCanvas("HUD");
  RectTransform* panel = Rect(canvas->gameObject(), "Panel", {0, 0}, {400, 200});
  RectTransform* child = Rect(panel->gameObject(), "C", {0, 0}, {0, 0}, {0, 0}, {1, 1});
  // Axis 0 is horizontal. The anchors span the panel's 400, so a width of 100 needs a sizeDelta of
  // 100 - 400 = -300.
  child->SetSizeWithCurrentAnchors(0, 100);
  EXPECT_NEAR(child->Size().x, 100, 1e-4f);
  EXPECT_NEAR(child->sizeDelta.x, -300, 1e-4f);
  child->SetOffsets({10, 20}, {-30, -40});
  EXPECT_NEAR(child->offsetMin().x, 10, 1e-4f);
  EXPECT_NEAR(child->offsetMax().y, -40, 1e-4f);
  // Left is 760 + 10, top 440 + 40, right 1160 - 30 and bottom 640 - 20.
  ExpectRect(child->ScreenRect(), 770, 480, 360, 140);
}

TEST_F(RectTransformTest, DataMayGiveOffsetsInsteadOfSizeDelta) {
  Canvas* canvas = MakeCanvas("HUD");
  RectTransform* rt = Rect(canvas->gameObject(), "Panel", {0, 0}, {0, 0});
  Read(rt, Json::parse(R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [20, 20],
                           "offsetMax": [-20, -20]})"));
  ExpectRect(rt->ScreenRect(), 20, 20, 1880, 1040);
  Json back = Write(rt);
  // The offsets come back as a size: offsetMax - offsetMin is -20 - 20 = -40 on both axes.
  EXPECT_EQ(back["sizeDelta"], Json::parse("[-40.0, -40.0]"));
}

TEST_F(RectTransformTest, ElementOutsideAnyCanvasUsesTheScreen) {
  // With no parent the centre anchors fall on the middle of the screen: 960 - 50 = 910 and 540 -
  // 50 = 490.
  RectTransform* rt = Rect(nullptr, "Loose", {0, 0}, {100, 100});
  EXPECT_EQ(rt->RootCanvas(), nullptr);
  ExpectRect(rt->ScreenRect(), 910, 490, 100, 100);
}

}  // namespace
}  // namespace uitest
