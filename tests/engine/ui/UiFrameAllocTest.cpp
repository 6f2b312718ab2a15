// A steady UI frame (pointer routing, layout of every canvas, drawing) takes nothing from the
// heap once it has run: a game frame must not allocate.
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/AllocCounter.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// Takes the frame's drawing and keeps none of it (the recording renderer keeps copies of texts).
class QuietRenderer : public render::NullRenderer {
 public:
  int calls = 0;
  void Submit(const render::DrawItem&) override { ++calls; }
  void SubmitWorldText(std::string_view, const Mat4&, float, Color, render::TextAlign) override { ++calls; }
  void DrawRect(const render::Rect&, Color, float, render::TextureId, Vec4) override { ++calls; }
  void DrawRadial(Vec2, float, float, float, Color) override { ++calls; }
  void DrawText(std::string_view, Vec2, float, Color, render::TextAlign, float) override { ++calls; }
};

class UiFrameAllocTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    UISystem::Install(world(), &quiet, &input);
  }
  void QuietFrame(Vec2 mouse) {
    input.BeginFrame();
    input.OnMouseMove(mouse, mouse - input.MousePosition());
    input.FinishEvents();
    quiet.BeginFrame(1920, 1080, camera, render::Lighting{});
    world().Step(1.f / 60.f);
    quiet.EndFrame();
  }
  Text* Label(GameObject* parent, const std::string& name, const std::string& text) {
    auto* t = Rect(parent, name, {0, 0}, {300, 40})->gameObject()->AddComponent<Text>();
    t->text = text;
    return t;
  }
  QuietRenderer quiet;
};

TEST_F(UiFrameAllocTest, SteadyFramesAllocateNothing) {
  // A screen canvas: a column of rows, a grid, a scroll list under a mask, a button.
  Canvas* hud = MakeCanvas("HUD");
  RectTransform* column = Rect(hud->gameObject(), "Column", {0, 0}, {800, 900});
  auto* vg = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  vg->spacing = 8;
  for (int r = 0; r < 4; ++r) {
    RectTransform* row = Rect(column->gameObject(), "Row" + std::to_string(r), {0, 0}, {10, 60});
    row->gameObject()->AddComponent<HorizontalLayoutGroup>()->reverseArrangement = r % 2 == 1;
    Panel(row->gameObject(), "Icon", {0, 0}, {40, 40})->fillMethod = FillMethod::Radial360;
    Text* caps = Label(row->gameObject(), "Caption", "a caption long enough to live on the heap");
    caps->upperCase = true;
    caps->autoSize = true;
  }
  RectTransform* grid = Rect(column->gameObject(), "Grid", {0, 0}, {10, 200});
  grid->gameObject()->AddComponent<GridLayoutGroup>()->cellSize = {60, 60};
  grid->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 9; ++i) Panel(grid->gameObject(), "Cell" + std::to_string(i), {0, 0}, {10, 10});
  RectTransform* view = Rect(hud->gameObject(), "List", {500, 0}, {300, 300});
  view->gameObject()->AddComponent<Image>();
  view->gameObject()->AddComponent<Mask>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = Rect(view->gameObject(), "Content", {0, 0}, {300, 10}, {0, 1}, {1, 1}, {0.5f, 1});
  content->gameObject()->AddComponent<VerticalLayoutGroup>();
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  scroll->content = Ref<RectTransform>(content);
  for (int i = 0; i < 20; ++i) Label(content->gameObject(), "Line" + std::to_string(i), "one line of a long scrolled list");
  Panel(hud->gameObject(), "Button", {-500, 0}, {200, 80})->gameObject()->AddComponent<Button>();
  // A label the game rewrites every frame, and a canvas in the world().
  Text* countdown = Label(hud->gameObject(), "Countdown", "");
  const std::vector<std::string> readings = {"ready in 12 seconds from now", "ready in 11 seconds from now",
                                             "ready in 10 seconds from now"};
  Canvas* tag = MakeCanvas("PriceTag");
  tag->renderMode = RenderMode::WorldSpace;
  tag->gameObject()->AddComponent<RectTransform>()->sizeDelta = {100, 40};
  Label(tag->gameObject(), "Price", "a price on the shelf in the world");
  Panel(tag->gameObject(), "Back", {0, 0}, {100, 40});
  // The pointer wanders over all of it (hover hit tests every frame).
  auto frame = [&](int i) {
    countdown->text = readings[size_t(i) % readings.size()];
    QuietFrame({float(400 + (i * 37) % 1200), float(200 + (i * 53) % 700)});
  };
  for (int i = 0; i < 30; ++i) frame(i);

  const int callsBefore = quiet.calls;
  alloc_count::Scope scope;
  for (int i = 30; i < 90; ++i) frame(i);
  EXPECT_EQ(scope.Taken().allocations, 0u);
  EXPECT_GT(quiet.calls - callsBefore, 60 * 20);  // the frames did draw
}

}  // namespace
}  // namespace uitest
