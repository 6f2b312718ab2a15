// Canvases in the 3D scene: price tags and speech bubbles.
#include <cmath>

#include "UiTestSupport.h"

namespace uitest {
namespace {

// A 200x100 tag scaled to 2 m x 1 m, 5 m in front of the default camera (at eye height, looking
// along +Z).
class WorldCanvasTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    tag = MakeCanvas("PriceTag");
    tag->renderMode = RenderMode::WorldSpace;
    tag->gameObject()->AddComponent<RectTransform>()->sizeDelta = {200, 100};
    tag->transform()->SetLocalPosition({0, 1.7f, 5});
    tag->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  }
  Canvas* tag = nullptr;
};

TEST_F(WorldCanvasTest, ImagesBecomeUnlitQuadsStackedTowardsTheViewer) {
  Image* back = Panel(tag->gameObject(), "Back", {0, 0}, {200, 100});
  back->color = Color(1, 1, 0, 1);
  Image* badge = Panel(tag->gameObject(), "Badge", {50, 0}, {40, 40});
  Frame();
  ASSERT_EQ(renderer.Items().size(), 2u);
  const render::DrawItem& q0 = renderer.Items()[0];
  const render::DrawItem& q1 = renderer.Items()[1];
  EXPECT_TRUE(q0.material.unlit);
  EXPECT_FALSE(q0.material.castShadows);
  EXPECT_EQ(q0.material.color, back->color);
  Vec3 p0(q0.model[3]), p1(q1.model[3]);
  EXPECT_NEAR(p0.x, 0, 1e-4f);
  EXPECT_NEAR(p0.y, 1.7f, 1e-4f);
  EXPECT_NEAR(p1.x, 0.5f, 1e-4f);  // 50 units right at 0.01
  EXPECT_LT(p1.z, p0.z);          // nearer the camera, so it is not hidden by the back
  EXPECT_NEAR(p0.z, 5, 0.01f);
  EXPECT_NEAR(glm::length(Vec3(q0.model[0])), 2.f, 1e-4f);  // 200 units wide
  EXPECT_NEAR(glm::length(Vec3(q1.model[1])), 0.4f, 1e-4f);
  EXPECT_TRUE(renderer.rects.empty());  // nothing in the overlay
  (void)badge;
}

TEST_F(WorldCanvasTest, TextBecomesWorldTextAtItsPlace) {
  RectTransform* rt = Rect(tag->gameObject(), "Price", {0, 0}, {200, 100});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->text = "$4.99";
  t->fontSize = 50;
  t->alignment = Alignment::MiddleCenter;
  t->color = Color(0, 0, 0, 1);
  Frame();
  ASSERT_EQ(renderer.WorldTexts().size(), 1u);
  const auto& wt = renderer.WorldTexts()[0];
  EXPECT_EQ(wt.text, "$4.99");
  EXPECT_EQ(wt.align, render::TextAlign::Center);
  EXPECT_FLOAT_EQ(wt.height, 50);
  Vec3 pos(wt.model[3]);
  EXPECT_NEAR(pos.x, 0, 1e-4f);
  EXPECT_NEAR(pos.y, 1.7f, 1e-4f);
  // 50 canvas units tall at 0.01 = half a metre.
  EXPECT_NEAR(wt.height * glm::length(Vec3(wt.model[1])), 0.5f, 1e-4f);
  EXPECT_TRUE(renderer.OverlayTexts().empty());
  // Left-aligned text starts at the rectangle's left edge.
  t->alignment = Alignment::MiddleLeft;
  Frame();
  EXPECT_NEAR(Vec3(renderer.WorldTexts()[0].model[3]).x, -1.f, 1e-4f);
}

TEST_F(WorldCanvasTest, ScreenRectIsTheProjectedBox) {
  RectTransform* rt = Rect(tag->gameObject(), "Back", {0, 0}, {100, 50});
  Frame();  // the renderer's camera for this frame
  render::Rect r = rt->ScreenRect();
  // 1 m at 5 m with a 60 degree vertical field over 1080 px.
  float pxPerMetre = 540.f / (5 * std::tan(glm::radians(30.f)));
  EXPECT_NEAR(r.x + r.w / 2, 960, 0.5f);
  EXPECT_NEAR(r.y + r.h / 2, 540, 0.5f);
  EXPECT_NEAR(r.w, pxPerMetre, 0.5f);
  EXPECT_NEAR(r.h, pxPerMetre / 2, 0.5f);
  // Behind the camera: no box.
  tag->transform()->SetLocalPosition({0, 1.7f, -5});
  r = rt->ScreenRect();
  EXPECT_EQ(r.w, 0);
  EXPECT_EQ(r.h, 0);
}

TEST_F(WorldCanvasTest, RadialFillsAreSkippedAndHiddenTagsDrawNothing) {
  Image* ring = Panel(tag->gameObject(), "Ring", {0, 0}, {50, 50});
  ring->fillMethod = FillMethod::Radial360;
  Frame();
  EXPECT_TRUE(renderer.Items().empty());
  EXPECT_TRUE(renderer.radials.empty());
  ring->fillMethod = FillMethod::None;
  tag->gameObject()->SetActive(false);
  Frame();
  EXPECT_TRUE(renderer.Items().empty());
}

}  // namespace
}  // namespace uitest
