// What the widget tree draws.
#include "engine/ui/Graphic.h"

#include "engine/ui/Mask.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// The tests change widgets, step a frame and read what the renderer recorded. Its lists hold the
// last frame only, so a test can redraw and index from 0 again.
class GraphicTest : public UiTest {
 protected:
  Canvas* canvas = MakeCanvas("HUD");
};

TEST_F(GraphicTest, LoadingBarFillsHorizontallyFromTheLeft) {
  // A 600x40 bar at the centre (660..1260 px).
  Image* bar = Panel(canvas->gameObject(), "Bar", {0, 0}, {600, 40});
  bar->fillMethod = FillMethod::Horizontal;
  struct Case {
    float amount;
    int rects;
    float width;
  };
  // Amounts are clamped to 0..1: 1.5 draws the full 600 px and -1 draws nothing. An empty bar
  // sends no rectangle at all, rather than one of zero width.
  for (Case c : {Case{0.25f, 1, 150}, Case{1, 1, 600}, Case{0, 0, 0}, Case{1.5f, 1, 600}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(c.amount);
    bar->fillAmount = c.amount;
    Frame();
    ASSERT_EQ(int(renderer.rects.size()), c.rects);
    if (!c.rects) continue;
    // The left edge stays at 660 while the width follows the amount: 0.25 of 600 is 150.
    ExpectRect(renderer.rects[0].rect, 660, 520, c.width, 40);
    EXPECT_NEAR(renderer.rects[0].uv.z, c.width / 600, 1e-5f);  // the texture is cut, not squeezed
    EXPECT_NEAR(renderer.rects[0].uv.x, 0, 1e-5f);
  }
}

TEST_F(GraphicTest, OtherFillOrigins) {
  Image* img = Panel(canvas->gameObject(), "Bar", {0, 0}, {200, 100});  // 860..1060 x 490..590
  img->fillAmount = 0.25f;
  struct Case {
    FillMethod method;
    int origin;
    render::Rect expected;
    Vec4 uv;
  };
  // A quarter of 200x100 is 50 px across or 25 px down. Horizontal origin 1 fills from the right,
  // so x is 1060 - 50 = 1010 and u starts at 0.75. Vertical origin 0 fills from the bottom, so y
  // is 590 - 25 = 565. With None the amount is ignored.
  const Case cases[] = {
      {FillMethod::Horizontal, 1, {1010, 490, 50, 100}, {0.75f, 0, 1, 1}},
      {FillMethod::Vertical, 0, {860, 565, 200, 25}, {0, 0.75f, 1, 1}},
      {FillMethod::Vertical, 1, {860, 490, 200, 25}, {0, 0, 1, 0.25f}},
      {FillMethod::None, 0, {860, 490, 200, 100}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    // Packs both values into one number: the last digit is the origin, the rest the method.
    SCOPED_TRACE(int(c.method) * 10 + c.origin);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    Frame();
    ASSERT_EQ(renderer.rects.size(), 1u);
    ExpectRect(renderer.rects[0].rect, c.expected.x, c.expected.y, c.expected.w, c.expected.h);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(renderer.rects[0].uv[i], c.uv[i], 1e-5f);
  }
}

TEST_F(GraphicTest, RadialRingAndRoundedCorners) {
  Image* timer = Panel(canvas->gameObject(), "Timer", {0, 0}, {200, 100});
  timer->fillMethod = FillMethod::Radial360;
  timer->fillAmount = 0.4f;
  timer->innerRadius = 0.5f;
  Image* card = Panel(canvas->gameObject(), "Card", {0, 0}, {100, 100});
  card->cornerRadius = 12;
  Resize(960, 540);  // half size: radii halve too
  Frame();
  ASSERT_EQ(renderer.radials.size(), 1u);
  EXPECT_NEAR(renderer.radials[0].center.x, 480, 1e-3f);
  // The radius is half of the shorter side: 100 / 2 = 50, halved by the smaller screen to 25. The
  // inner radius is a fraction of it, 0.5 * 25 = 12.5.
  EXPECT_NEAR(renderer.radials[0].outer, 25, 1e-3f);
  EXPECT_NEAR(renderer.radials[0].inner, 12.5f, 1e-3f);
  EXPECT_NEAR(renderer.radials[0].fill, 0.4f, 1e-5f);
  // Only the card; the radial timer goes to its own list and sends no rectangle.
  ASSERT_EQ(renderer.rects.size(), 1u);
  EXPECT_NEAR(renderer.rects[0].radius, 6, 1e-4f);
}

TEST_F(GraphicTest, DrawOrderFollowsCanvasesAndHierarchy) {
  // The popup and its image are made before A and B, so being drawn last can come only from the
  // sorting order, not from the order of creation.
  Canvas* popup = MakeCanvas("Popup", 2);
  Image* p = Panel(popup->gameObject(), "P", {0, 0}, {10, 10});
  p->color = Color(1, 0, 0, 1);
  Image* a = Panel(canvas->gameObject(), "A", {0, 0}, {10, 10});
  a->color = Color(0, 1, 0, 1);
  Image* b = Panel(a->gameObject(), "B", {0, 0}, {10, 10});
  b->color = Color(0, 0, 1, 1);
  Image* hidden = Panel(canvas->gameObject(), "Hidden", {0, 0}, {10, 10});
  hidden->gameObject()->SetActive(false);
  Frame();
  ASSERT_EQ(renderer.rects.size(), 3u);
  // A parent is drawn before its child, so B appears on top of A; the inactive image sends
  // nothing.
  EXPECT_EQ(renderer.rects[0].color, a->color);
  EXPECT_EQ(renderer.rects[1].color, b->color);
  EXPECT_EQ(renderer.rects[2].color, p->color);
}

TEST_F(GraphicTest, CanvasGroupAlphaMultipliesAndTintApplies) {
  auto* outer = canvas->gameObject()->AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  Image* panel = Panel(canvas->gameObject(), "Panel", {0, 0}, {10, 10});
  panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  panel->color = Color(1, 1, 1, 0.8f);
  panel->tint = Color(0.5f, 1, 1, 1);
  Frame();
  ASSERT_EQ(renderer.rects.size(), 1u);
  // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2. The tint multiplies the
  // colour as well, turning red from 1 to 0.5.
  EXPECT_NEAR(renderer.rects[0].color.a, 0.2f, 1e-5f);
  EXPECT_NEAR(renderer.rects[0].color.r, 0.5f, 1e-5f);
  EXPECT_NEAR(CanvasGroup::AlphaOf(panel->gameObject()), 0.25f, 1e-6f);
  // Cuts the chain at this group, so only its own 0.5 is left.
  panel->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
  EXPECT_NEAR(CanvasGroup::AlphaOf(panel->gameObject()), 0.5f, 1e-6f);
  outer->alpha = 0;  // fully faded: nothing is drawn
  Frame();
  EXPECT_TRUE(renderer.rects.empty());
}

TEST_F(GraphicTest, MaskClipsItsChildrenAndMayHideItsOwnGraphic) {
  Image* view = Panel(canvas->gameObject(), "View", {0, 0}, {200, 100});
  Mask* mask = view->gameObject()->AddComponent<Mask>();
  // Wider than the 200 px view, so that clipping has something to cut.
  Panel(view->gameObject(), "Item", {0, 0}, {400, 50});
  Frame();
  ASSERT_EQ(renderer.clips.size(), 1u);
  ExpectRect(renderer.clips[0], 860, 490, 200, 100);
  // Each clip that was opened has to be closed by the end of the frame, or it would cut whatever
  // is drawn next.
  EXPECT_EQ(renderer.openClips, 0);
  EXPECT_EQ(renderer.rects.size(), 2u);
  mask->showMaskGraphic = false;
  Frame();
  ASSERT_EQ(renderer.rects.size(), 1u);
  // What remains is the item at its full 400 px: the mask limits it through the clip rectangle and
  // does not trim the rectangle that is sent.
  EXPECT_NEAR(renderer.rects[0].rect.w, 400, 1e-3f);
}

TEST_F(GraphicTest, WhatAMaskHidesCompletelyIsNotSent) {
  Image* view = Panel(canvas->gameObject(), "View", {0, 0}, {200, 100});
  view->gameObject()->AddComponent<RectMask2D>();
  // Covers 910..1010 px across, inside the outer view's 860..1060.
  Image* inner = Panel(view->gameObject(), "Inner", {0, 0}, {100, 100});
  inner->gameObject()->AddComponent<RectMask2D>();
  Image* seen = Panel(inner->gameObject(), "Seen", {40, 0}, {30, 30});     // straddles the inner edge
  // Spans 1025..1055 px, past the inner edge at 1010, so it must be dropped although the outer
  // mask alone would show it.
  Image* gone = Panel(inner->gameObject(), "Gone", {80, 0}, {30, 30});     // inside the outer view only
  // Its offset of -80 cancels the parent's 80 and puts it at 955..965 px. Dropping a hidden widget
  // must therefore not drop its children.
  Image* child = Panel(gone->gameObject(), "Child", {-80, 0}, {10, 10});  // its own rect is visible
  Frame();
  std::vector<render::Rect> drawn;
  for (auto& r : renderer.rects) drawn.push_back(r.rect);
  ASSERT_EQ(drawn.size(), 4u);  // view, inner, seen, child
  EXPECT_NEAR(drawn[2].x, 960 + 40 - 15, 1e-3f);
  EXPECT_NEAR(drawn[3].x, 960 - 5, 1e-3f);
  (void)seen;
  (void)child;
}

TEST_F(GraphicTest, TexturedImageKeepsItsAspect) {
  UiTextures::Register("coin", 42, {64, 32});
  Image* img = Panel(canvas->gameObject(), "Coin", {0, 0}, {100, 100});
  img->texture = "coin";
  img->preserveAspect = true;
  Frame();
  ASSERT_EQ(renderer.rects.size(), 1u);
  EXPECT_EQ(renderer.rects[0].tex, 42u);
  // The 64x32 texture is 2:1, so in a 100x100 box it becomes 100x50. It is centred vertically: 490
  // + 25 = 515.
  ExpectRect(renderer.rects[0].rect, 910, 515, 100, 50);
  LogCapture log;
  img->texture = "missing";
  Frame();
  Frame();
  EXPECT_EQ(renderer.rects[0].tex, 0u);
  // Two frames were drawn with the unknown name, but the warning comes once and not on each frame;
  // the image is still drawn, with texture 0.
  EXPECT_EQ(log.Count("unknown texture missing"), 1);
}

// ---- text -------------------------------------------------------------------------------------
TEST_F(GraphicTest, TextAlignsInItsRectangleAndScalesWithTheCanvas) {
  RectTransform* rt = Rect(canvas->gameObject(), "Label", {0, 0}, {400, 200});  // 760..1160 x 440..640
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->text = "12";
  t->fontSize = 40;
  t->wrap = false;
  struct Case {
    Alignment a;
    float x, y;  // the DrawText anchor
  };
  Vec2 size = Text::Measure("12", 40);
  // The anchor's x is the line the text aligns to: the left edge, the centre or the right edge.
  // Its y is always the top of the text, so the measured height is subtracted, halved for the
  // middle and whole for the bottom.
  const Case cases[] = {{Alignment::UpperLeft, 760, 440},
                        {Alignment::MiddleCenter, 960, 540 - size.y / 2},
                        {Alignment::LowerRight, 1160, 640 - size.y}};
  for (const Case& c : cases) {
    t->alignment = c.a;
    Frame();
    ASSERT_EQ(renderer.OverlayTexts().size(), 1u);
    EXPECT_NEAR(renderer.OverlayTexts()[0].topLeft.x, c.x, 1e-2f);
    EXPECT_NEAR(renderer.OverlayTexts()[0].topLeft.y, c.y, 1e-2f);
    EXPECT_NEAR(renderer.OverlayTexts()[0].pixelSize, 40, 1e-4f);
  }
  Resize(960, 540);
  Frame();
  // The canvas is at half size, so the font shrinks from 40 to 20 px with it.
  EXPECT_NEAR(renderer.OverlayTexts()[0].pixelSize, 20, 1e-4f);
}

TEST_F(GraphicTest, UpperCaseBoldAndOutline) {
  RectTransform* rt = Rect(canvas->gameObject(), "Label", {0, 0}, {400, 100});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->text = "café";
  t->upperCase = true;
  // The accented letter has to change too, which a conversion limited to ASCII would leave as it
  // is.
  EXPECT_EQ(t->DisplayText(), "CAFÉ");
  t->bold = true;
  auto* o = rt->gameObject()->AddComponent<Outline>();
  o->effectColor = Color(0, 0, 0, 1);
  Frame();
  // Four outline copies, then the text itself; each doubled for bold.
  ASSERT_EQ(renderer.OverlayTexts().size(), 10u);
  // The order matters: an outline copy drawn after the text would cover it.
  EXPECT_EQ(renderer.OverlayTexts()[0].color, o->effectColor);
  EXPECT_EQ(renderer.OverlayTexts()[9].color, t->color);
  EXPECT_EQ(renderer.OverlayTexts()[9].text, "CAFÉ");
}

TEST_F(GraphicTest, AutoSizeShrinksLongTextToFit) {
  RectTransform* rt = Rect(canvas->gameObject(), "Price", {0, 0}, {120, 40});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->autoSize = true;
  t->wrap = false;
  t->minFontSize = 8;
  t->maxFontSize = 40;
  t->text = "1";
  EXPECT_FLOAT_EQ(t->ResolvedFontSize({120, 40}), 40);  // short: the largest size fits
  t->text = "1,234,567.89 coins";
  float s = t->ResolvedFontSize({120, 40});
  EXPECT_LT(s, 40);
  EXPECT_GE(s, 8);
  Vec2 m = Text::Measure(t->text, s);
  EXPECT_LE(m.x, 120.01f);
  // A size 5% larger would already overflow, so the search has to stop close to the largest size
  // that fits, not at just any smaller one.
  EXPECT_GT(Text::Measure(t->text, s * 1.05f).x, 120);  // and not much smaller than needed
  // Far too long for 120 px at any allowed size; the minimum then wins and the text is left to
  // overflow.
  t->text = std::string(200, 'W');
  EXPECT_FLOAT_EQ(t->ResolvedFontSize({120, 40}), 8);  // never below the minimum
}

TEST_F(GraphicTest, FieldsUseNaturalNames) {
  Image* img = Panel(canvas->gameObject(), "Bar", {0, 0}, {10, 10});
  // Enum names are read in lower case here but written back as "Horizontal".
  Read(img, Json::parse(R"({"color": "#ff000080", "fillMethod": "horizontal", "fillAmount": 0.3,
                             "raycastTarget": false})"));
  EXPECT_EQ(img->fillMethod, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(img->fillAmount, 0.3f);
  // The last two hex digits are the alpha: 80 is 128 out of 255.
  EXPECT_NEAR(img->color.a, 128 / 255.f, 1e-3f);
  EXPECT_FALSE(img->raycastTarget);
  Json j = Write(img);
  EXPECT_EQ(j["fillMethod"], "Horizontal");
  auto* t = Rect(canvas->gameObject(), "T", {0, 0}, {10, 10})->gameObject()->AddComponent<Text>();
  // A colour may also be a list, and three numbers without an alpha are accepted.
  Read(t, Json::parse(R"({"text": "Open", "fontSize": 28, "alignment": "MiddleCenter", "color": [1, 1, 1]})"));
  EXPECT_EQ(t->text, "Open");
  EXPECT_EQ(t->alignment, Alignment::MiddleCenter);
  EXPECT_EQ(Write(t)["alignment"], "MiddleCenter");
  // Here the enum is given by its number instead of its name.
  Read(canvas, Json::parse(R"({"renderMode": 2, "sortingOrder": 4})"));
  EXPECT_TRUE(canvas->IsWorldSpace());
}

}  // namespace
}  // namespace uitest
