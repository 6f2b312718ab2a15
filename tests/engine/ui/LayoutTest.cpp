/*
 * Checks where layout groups, grids and size fitters put their children, and how large they report
 * themselves to be. A test builds a container at a known pixel position, adds a group and some
 * children, lets a frame run the layout, then compares screen rectangles with sums worked out by
 * hand. Two tests do without the frame: one asks LayoutRebuilder for sizes directly, the other
 * forces a rebuild of a subtree. The last test covers reading and writing group settings as JSON.
 */
#include "engine/ui/Layout.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

class LayoutTest : public UiTest {
 protected:
  // A container whose top-left corner is at (100, 100) px.
  RectTransform* Container(Vec2 size) {
    // Anchors and pivot all sit at the top-left and anchored y grows upwards, so -100 means 100 px
    // below the top edge.
    return Rect(canvas->gameObject(), "Box", {100, -100}, size, {0, 1}, {0, 1}, {0, 1});
  }
  // A negative size means not given. With all three negative no LayoutElement is added, and the
  // child states no preference of its own.
  RectTransform* Child(RectTransform* parent, const std::string& name, float prefW = -1, float prefH = -1,
                       float flexW = -1) {
    // The 10x10 start differs from the sizes the groups are expected to give, so a child the
    // layout missed shows up.
    RectTransform* rt = Rect(parent->gameObject(), name, {0, 0}, {10, 10});
    if (prefW >= 0 || prefH >= 0 || flexW >= 0) {
      auto* le = rt->gameObject()->AddComponent<LayoutElement>();
      le->preferredWidth = prefW;
      le->preferredHeight = prefH;
      le->flexibleWidth = flexW;
    }
    return rt;
  }
  // Built during construction, after the UiTest constructor but before SetUp, so MakeCanvas can
  // rely only on what the base constructor prepared.
  Canvas* canvas = MakeCanvas("HUD");
};

TEST_F(LayoutTest, HorizontalGroupExpandsChildrenToShareTheWidth) {
  RectTransform* box = Container({600, 100});
  auto* g = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  g->padding = {10, 10, 10, 10};
  g->spacing = 10;
  RectTransform* a = Child(box, "A");
  RectTransform* b = Child(box, "B");
  RectTransform* c = Child(box, "C");
  Frame();
  // Two paddings and two gaps leave 560, or about 186.67 each. The third child then ends at 690,
  // which is the container's right edge at 700 less its padding.
  float w = (600 - 20 - 20) / 3.f;
  ExpectRect(a->ScreenRect(), 110, 110, w, 80);
  ExpectRect(b->ScreenRect(), 110 + w + 10, 110, w, 80);
  ExpectRect(c->ScreenRect(), 110 + 2 * (w + 10), 110, w, 80);
}

// An element laid out one way or the other (a row or a column by screen orientation) carries
// both groups and switches one off: the enabled one places the children.
TEST_F(LayoutTest, TheEnabledOneOfTwoGroupsPlacesTheChildren) {
  RectTransform* box = Container({300, 300});
  auto* column = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  auto* row = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  RectTransform* a = Child(box, "A");
  RectTransform* b = Child(box, "B");
  // With only the column active, each child gets the full width of 300 and half the height, 150.
  row->SetEnabled(false);
  Frame();
  ExpectRect(a->ScreenRect(), 100, 100, 300, 150);
  ExpectRect(b->ScreenRect(), 100, 250, 300, 150);
  // The column goes off before the row comes on, so the two never compete for the same children.
  // The next frame has to lay out again although no size changed.
  column->SetEnabled(false);
  row->SetEnabled(true);
  Frame();
  ExpectRect(a->ScreenRect(), 100, 100, 150, 300);
  ExpectRect(b->ScreenRect(), 250, 100, 150, 300);
}

TEST_F(LayoutTest, PreferredSizesAlignedWhenNothingExpands) {
  RectTransform* box = Container({600, 100});
  auto* g = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  g->padding = {10, 10, 10, 10};
  g->spacing = 10;
  g->childForceExpandWidth = g->childForceExpandHeight = false;
  g->childAlignment = Alignment::MiddleCenter;
  RectTransform* a = Child(box, "A", 100, 40);
  RectTransform* b = Child(box, "B", 150, 60);
  Frame();
  // The block is 100 + 10 + 150 wide plus padding = 280, centred in 600.
  ExpectRect(a->ScreenRect(), 100 + 170, 130, 100, 40);
  // Each child is centred on its own in the 80 px between the paddings: A starts at 110 + (80 -
  // 40) / 2 = 130, B at 110 + (80 - 60) / 2 = 120.
  ExpectRect(b->ScreenRect(), 100 + 280, 120, 150, 60);
}

TEST_F(LayoutTest, FlexibleChildTakesWhatIsLeft) {
  RectTransform* box = Container({600, 100});
  auto* g = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  // Without this the spare width would not go to the flexible child alone.
  g->childForceExpandWidth = false;
  RectTransform* icon = Child(box, "Icon", 100);
  RectTransform* name = Child(box, "Name", 50, -1, 1);
  RectTransform* price = Child(box, "Price", 120);
  Frame();
  EXPECT_NEAR(icon->ScreenRect().w, 100, 1e-3f);
  // The preferred widths 100 + 50 + 120 leave 330 of the 600. Name takes it all on top of its own
  // 50, giving 380.
  EXPECT_NEAR(name->ScreenRect().w, 600 - 220, 1e-3f);
  EXPECT_NEAR(price->ScreenRect().x, 100 + 480, 1e-3f);
}

TEST_F(LayoutTest, UncontrolledChildrenKeepTheirSizeAndSkippedOnesAreLeftAlone) {
  RectTransform* box = Container({300, 400});
  auto* g = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  // With control off the group only positions children; their sizes come from the sizeDelta set
  // below.
  g->childControlWidth = g->childControlHeight = false;
  g->childForceExpandWidth = g->childForceExpandHeight = false;
  g->spacing = 5;
  g->reverseArrangement = true;
  RectTransform* a = Child(box, "A");
  a->sizeDelta = {80, 30};
  RectTransform* hidden = Child(box, "Hidden");
  hidden->gameObject()->SetActive(false);
  RectTransform* free = Child(box, "Free");
  free->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  free->anchoredPosition = {7, 7};
  RectTransform* b = Child(box, "B");
  b->sizeDelta = {60, 50};
  Frame();
  ExpectRect(b->ScreenRect(), 100, 100, 60, 50);  // reversed: B first
  // B's height of 50 and one gap of 5 put A at 155. The hidden and ignored children between them
  // add neither height nor gap.
  ExpectRect(a->ScreenRect(), 100, 155, 80, 30);
  EXPECT_EQ(free->anchoredPosition, Vec2(7, 7));
}

TEST_F(LayoutTest, FitterGrowsAListWithItsItems) {
  RectTransform* list = Container({300, 0});
  auto* g = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom, so the list has 8 above its rows and 12 below.
  g->padding = {0, 0, 8, 12};
  g->spacing = 4;
  auto* fit = list->gameObject()->AddComponent<ContentSizeFitter>();
  fit->verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 5; ++i) Child(list, "Row" + std::to_string(i), -1, 60);
  Frame();
  EXPECT_NEAR(list->Size().y, 8 + 5 * 60 + 4 * 4 + 12, 1e-3f);
  EXPECT_NEAR(list->Size().x, 300, 1e-3f);  // width unconstrained: kept
  // Hiding the last row removes its 60 and one gap of 4, taking the list from 336 to 272.
  list->gameObject()->children()[4]->SetActive(false);
  Frame();
  EXPECT_NEAR(list->Size().y, 8 + 4 * 60 + 3 * 4 + 12, 1e-3f);
}

TEST_F(LayoutTest, WrappedTextGetsItsHeightForTheSettledWidth) {
  // The height of wrapped text depends on its width, so the 240 has to be settled before the
  // heights of the text and then the list can be right.
  RectTransform* list = Container({240, 0});
  list->gameObject()->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
  list->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  RectTransform* t = Child(list, "Message");
  auto* text = t->gameObject()->AddComponent<Text>();
  text->fontSize = 30;
  text->text = "Customers are waiting at the till and the toilets need cleaning";
  Frame();
  // Uses the same measuring function as a reference, so the check is about the width it was given,
  // not about font metrics.
  float expected = Text::Measure(text->text, 30, 240).y;
  EXPECT_GT(expected, 30 * 1.5f);  // it really wraps
  EXPECT_NEAR(t->Size().x, 240, 1e-3f);
  EXPECT_NEAR(t->Size().y, expected, 1e-3f);
  EXPECT_NEAR(list->Size().y, expected, 1e-3f);
}

TEST_F(LayoutTest, GridFillsRowsAndFitsItsHeight) {
  struct Case {
    GridConstraint constraint;
    int count;
    int expectedColumns;
  };
  // In a width of 350, three cells need 320 and four need 430, so Flexible picks 3 columns. Two
  // fixed rows for 7 cells need 4 columns, even though these run past the container.
  const Case cases[] = {{GridConstraint::Flexible, 0, 3},
                        {GridConstraint::FixedColumnCount, 2, 2},
                        {GridConstraint::FixedRowCount, 2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedColumns);
    RectTransform* box = Container({350, 0});
    auto* grid = box->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {10, 5};
    grid->constraint = c.constraint;
    grid->constraintCount = c.count;
    box->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(Child(box, "Cell" + std::to_string(i)));
    Frame();
    int cols = c.expectedColumns;
    // Rounds up so that a part-filled row counts: 7 cells give 3, 4 and 2 rows for 3, 2 and 4
    // columns.
    int rows = (7 + cols - 1) / cols;
    EXPECT_NEAR(box->Size().y, rows * 80 + (rows - 1) * 5, 1e-3f);
    ExpectRect(cells[cols]->ScreenRect(), 100, 100 + 85, 100, 80);  // first of the second row
    ExpectRect(cells[1]->ScreenRect(), 100 + 110, 100, 100, 80);
    world().DestroyImmediate(box->gameObject());
  }
}

TEST_F(LayoutTest, GridAlignsItsBlock) {
  RectTransform* box = Container({400, 200});
  auto* grid = box->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->childAlignment = Alignment::MiddleCenter;
  RectTransform* only = Child(box, "Only");
  Frame();
  // The block is the one column in use, not the four that would fit: 100 + (400 - 100) / 2 = 250.
  // Centring all four would give 100.
  ExpectRect(only->ScreenRect(), 250, 150, 100, 100);
}

TEST_F(LayoutTest, SizesFromLayoutElementsAndNestedGroups) {
  RectTransform* row = Container({0, 0});
  auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 6;
  h->padding = {4, 4, 2, 2};
  Child(row, "A", 50, 20);
  RectTransform* inner = Child(row, "Inner");
  inner->gameObject()->AddComponent<VerticalLayoutGroup>();
  Child(inner, "X", 30, 10);
  Child(inner, "Y", 70, 15);
  // The second argument is the axis, 0 for width and 1 for height. The container is 0x0, so the
  // results can only come from the children.
  LayoutSizes w = LayoutRebuilder::GetSizes(row->gameObject(), 0);
  LayoutSizes hgt = LayoutRebuilder::GetSizes(row->gameObject(), 1);
  EXPECT_NEAR(w.preferred, 4 + 50 + 6 + 70 + 4, 1e-4f);
  // The inner column stacks 10 + 15 = 25, more than A's 20, so it sets the row's height. Across,
  // the column counts its widest child, 70.
  EXPECT_NEAR(hgt.preferred, 2 + 25 + 2, 1e-4f);
  EXPECT_GT(w.flexible, 0);  // force-expand children are flexible
}

TEST_F(LayoutTest, ForceRebuildLaysOutASubtreeNow) {
  RectTransform* box = Container({200, 100});
  box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  RectTransform* a = Child(box, "A");
  // No frame runs here; the sizes must be right as soon as the call returns.
  LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  EXPECT_NEAR(a->Size().x, 200, 1e-4f);
  EXPECT_NEAR(a->Size().y, 100, 1e-4f);
}

TEST_F(LayoutTest, PaddingFromData) {
  RectTransform* box = Container({200, 100});
  auto* g = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  // A single number sets all four sides, and alignment names match whatever their case.
  Read(g, Json::parse(R"({"padding": 8, "childAlignment": "middlecenter", "spacing": 3})"));
  EXPECT_EQ(g->padding.left + g->padding.bottom, 16);
  EXPECT_EQ(g->childAlignment, Alignment::MiddleCenter);
  Read(g, Json::parse(R"({"padding": [1, 2, 3, 4]})"));
  EXPECT_EQ(g->padding.right, 2);
  EXPECT_EQ(g->padding.bottom, 4);
  // Reads build on one another: an object changes only the sides it names, so left is still 1 from
  // the array before.
  Read(g, Json::parse(R"({"padding": {"top": 9}, "childAlignment": "Sideways"})"));
  EXPECT_EQ(g->padding.top, 9);
  EXPECT_EQ(g->padding.left, 1);
  EXPECT_EQ(g->childAlignment, Alignment::MiddleCenter);  // unknown name: kept
  Json back = Write(g);
  EXPECT_EQ(back["childAlignment"], "MiddleCenter");
  EXPECT_EQ(back["padding"]["top"], 9);
}

}  // namespace
}  // namespace uitest
