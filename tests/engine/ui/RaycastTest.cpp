// Which object the pointer hits.
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// Raycast answers from the current state of the objects, so these tests call it straight after a
// change without running a frame.
class RaycastTest : public UiTest {
 protected:
  // Middle of the 1920x1080 screen, where a panel at position {0, 0} is centred.
  const Vec2 centre{960, 540};
};

TEST_F(RaycastTest, HigherSortingOrderWinsWhateverTheCreationOrder) {
  // The canvas meant to win is created first, so creation order alone would give the wrong answer.
  Canvas* top = MakeCanvas("Top", 5);
  Canvas* bottom = MakeCanvas("Bottom", 1);
  Image* a = Panel(top->gameObject(), "A", {0, 0}, {100, 100});
  Panel(bottom->gameObject(), "B", {0, 0}, {100, 100});
  EXPECT_EQ(UISystem::Raycast(centre), a->gameObject());
  // 0 is below Bottom's 1, so the order flips; the new value must take effect on the very next
  // call.
  top->sortingOrder = 0;
  EXPECT_EQ(UISystem::Raycast(centre)->name(), "B");
}

TEST_F(RaycastTest, EqualOrdersFollowTheHierarchy) {
  // Neither canvas is given an order, so they tie and the later one in the hierarchy is on top.
  MakeCanvas("First");
  Canvas* second = MakeCanvas("Second");
  Panel(world().Find("First"), "A", {0, 0}, {100, 100});
  Panel(second->gameObject(), "B", {0, 0}, {100, 100});
  EXPECT_EQ(UISystem::Raycast(centre)->name(), "B");
}

// Canvases under plain objects at different depths: the one last in hierarchy order is on top,
// and moving an object among its siblings moves its canvases with it.
TEST_F(RaycastTest, EqualOrdersFollowTheHierarchyAtAnyDepth) {
  GameObject* p = world().CreateObject("P");
  Canvas* shallow = MakeCanvas("Shallow", 0, p);
  GameObject* deepHolder = world().CreateObject("Holder", p);
  Canvas* deep = MakeCanvas("Deep", 0, deepHolder);
  Canvas* root = MakeCanvas("Root");
  for (Canvas* c : {shallow, deep, root}) Panel(c->gameObject(), c->gameObject()->name() + "Panel", {0, 0}, {100, 100});
  // The walk goes depth first, giving Shallow, Deep, Root. Being nested deeper earns a canvas
  // nothing by itself.
  EXPECT_EQ(UISystem::Raycast(centre)->name(), "RootPanel");
  root->gameObject()->SetSiblingIndex(0);  // now before P among the roots
  // The order is now Root, Shallow, Deep.
  EXPECT_EQ(UISystem::Raycast(centre)->name(), "DeepPanel");
  deepHolder->SetSiblingIndex(0);  // now before Shallow under P
  // Moving the holder, not the canvas, gives Root, Deep, Shallow.
  EXPECT_EQ(UISystem::Raycast(centre)->name(), "ShallowPanel");
}

TEST_F(RaycastTest, InsideACanvasTheLastDrawnWins) {
  Canvas* c = MakeCanvas("HUD");
  Image* back = Panel(c->gameObject(), "Back", {0, 0}, {400, 400});
  Image* child = Panel(back->gameObject(), "Child", {0, 0}, {100, 100});
  // Spans x 1010 to 1110, beside Child at 910 to 1010, and lies wholly over Back at 760 to 1160.
  Image* front = Panel(c->gameObject(), "Front", {100, 0}, {100, 100});  // right of centre
  EXPECT_EQ(UISystem::Raycast(centre), child->gameObject());
  // Front and Back both contain this point, and Front wins as the later sibling.
  EXPECT_EQ(UISystem::Raycast({1070, 540}), front->gameObject());
  EXPECT_EQ(UISystem::Raycast({800, 540}), back->gameObject());
  EXPECT_EQ(UISystem::Raycast({10, 10}), nullptr);
  // Moving the back panel last puts it on top of everything.
  back->gameObject()->SetSiblingIndex(1);
  // Back now comes after Front, so it covers the point that Front won before.
  EXPECT_EQ(UISystem::Raycast({1070, 540}), back->gameObject());
  EXPECT_TRUE(UISystem::IsPointerOverUI({800, 540}));
  EXPECT_FALSE(UISystem::IsPointerOverUI({10, 10}));
}

// One way to make the upper panel give up the pointer; the text names the case when a check fails.
struct SkipCase {
  const char* what;
  std::function<void(Image* top, GameObject* topGo)> change;
};

TEST_F(RaycastTest, TheseDoNotTakeThePointer) {
  const SkipCase cases[] = {
      {"inactive object", [](Image*, GameObject* g) { g->SetActive(false); }},
      {"disabled graphic", [](Image* i, GameObject*) { i->SetEnabled(false); }},
      {"raycastTarget off", [](Image* i, GameObject*) { i->raycastTarget = false; }},
      {"group that does not block raycasts",
       [](Image*, GameObject* g) { g->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
      {"group above it", [](Image*, GameObject* g) {
         // The group sits on the holder, not on the panel, so the setting has to reach graphics
         // further down.
         g->parent()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
       }},
      {"disabled canvas", [](Image*, GameObject* g) { g->parent()->parent()->GetComponent<Canvas>()->SetEnabled(false); }},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas* under = MakeCanvas("Under", 0);
    Image* low = Panel(under->gameObject(), "Low", {0, 0}, {300, 300});
    Canvas* over = MakeCanvas("Over", 1);
    // Stretched over the whole canvas with no graphic of its own: it only provides a level between
    // canvas and panel.
    GameObject* holder = Rect(over->gameObject(), "Holder", {0, 0}, {0, 0}, {0, 0}, {1, 1})->gameObject();
    Image* top = Panel(holder, "Top", {0, 0}, {300, 300});
    // Proves the upper panel does take the hit beforehand, so the different result below is due to
    // the change alone.
    ASSERT_EQ(UISystem::Raycast(centre), top->gameObject());
    c.change(top, top->gameObject());
    EXPECT_EQ(UISystem::Raycast(centre), low->gameObject());
    // Both canvases go at once, so the next case does not meet leftovers at the same spot.
    world().DestroyImmediate(under->gameObject());
    world().DestroyImmediate(over->gameObject());
  }
}

TEST_F(RaycastTest, TextDoesNotBlockButAnInvisibleHandlerAreaDoes) {
  Canvas* c = MakeCanvas("HUD");
  Image* back = Panel(c->gameObject(), "Back", {0, 0}, {400, 400});
  RectTransform* label = Rect(c->gameObject(), "Label", {0, 0}, {200, 100});
  label->gameObject()->AddComponent<Text>()->text = "Hello";
  // The label covers the centre and comes after Back, yet the hit goes through it.
  EXPECT_EQ(UISystem::Raycast(centre), back->gameObject());
  // A button without any graphic is still a touch area.
  RectTransform* area = Rect(c->gameObject(), "Area", {0, 0}, {50, 50});
  area->gameObject()->AddComponent<Button>();
  // Holding a handler is enough to be hit, and the area's rectangle decides where.
  EXPECT_EQ(UISystem::Raycast(centre), area->gameObject());
}

TEST_F(RaycastTest, MasksCutOffWhatLiesOutsideThem) {
  // Both kinds of mask must clip alike, and Mask must do so even with its own graphic hidden.
  for (bool rectMask : {false, true}) {
    SCOPED_TRACE(rectMask ? "RectMask2D" : "Mask");
    Canvas* c = MakeCanvas("HUD");
    Image* view = Panel(c->gameObject(), "View", {0, 0}, {200, 200});
    if (rectMask) view->gameObject()->AddComponent<RectMask2D>();
    else view->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    // A long list item reaching well past the view's right edge.
    Image* item = Panel(view->gameObject(), "Item", {200, 0}, {600, 50});
    // View spans x 860 to 1060 and the item 860 to 1460, so 1000 lies in both while 1200 lies in
    // the item only.
    EXPECT_EQ(UISystem::Raycast({1000, 540}), item->gameObject());
    EXPECT_EQ(UISystem::Raycast({1200, 540}), nullptr);  // the item is there, but masked
    world().DestroyImmediate(c->gameObject());
  }
}

TEST_F(RaycastTest, WorldCanvasesAreNotHit) {
  Canvas* c = MakeCanvas("Tag");
  c->renderMode = RenderMode::WorldSpace;
  // Canvas and panel are both made larger than the screen, so a null result is not down to the
  // point missing them.
  c->gameObject()->AddComponent<RectTransform>()->sizeDelta = {4000, 4000};
  Panel(c->gameObject(), "Back", {0, 0}, {4000, 4000});
  EXPECT_EQ(UISystem::Raycast(centre), nullptr);
}

}  // namespace
}  // namespace uitest
