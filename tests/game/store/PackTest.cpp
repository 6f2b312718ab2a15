// Packs on their own, in a bare world: what a restored pack keeps, and the soap refill jug and
// bottle with their liquid level.
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsPack.h"
#include "game/store/ProductsPackVariants.h"
#include "tests/support/SessionTest.h"

namespace {

// Builds packs in code and checks how their count, children, lid and liquid follow the products
// that leave. The fixture tests assemble a pack with Make, restore it through InitilaizeSavedId
// and, where the level must fall, take products out with TakeOne. Make leaves its newest lid and
// liquid in the fixture's fields, so a later Make in the same test replaces them. The last test
// checks the height calculation alone, without a world.
class Packs : public SessionTest {
 protected:
  // A pack of `n` products (children "Item 1" ... "Item n"), a lid and a liquid of height 0.8.
  template <class P>
  P* Make(int n) {
    eng::GameObject* go = world().CreateObject("Pack");
    // The object stays inactive until its count, items, lid and liquid are in place, so whatever
    // runs on activation meets a complete pack.
    go->SetActive(false);
    auto* pack = go->AddComponent<P>();
    pack->StoreProductCount = n;
    for (int i = 1; i <= n; ++i)
      world().CreateObject("Item " + std::to_string(i), go)->AddComponent<game::ProductObject>();
    lid = world().CreateObject("Lid", go);
    liquid = world().CreateObject("Liquid", go);
    liquid->transform()->SetLocalScale({1, 0.8f, 1});
    go->SetActive(true);
    return pack;
  }
  // The next product goes out of the pack (onto a shelf, which takes it away from the pack).
  void TakeOne(game::ProductsPack* pack) {
    // A failed ASSERT_NE returns from this helper only; the calling test carries on.
    game::ProductObject* p = pack->GetLastProduct();
    ASSERT_NE(p, nullptr);
    p->gameObject()->SetParent(nullptr, true);
    pack->RemoveTargetProduct(p);
  }
  std::vector<std::string> Left(game::ProductsPack* pack) {
    std::vector<std::string> names;
    for (auto* p : pack->gameObject()->GetComponentsInChildren<game::ProductObject>(false))
      names.push_back(p->gameObject()->name());
    return names;
  }
  eng::GameObject* lid = nullptr;
  eng::GameObject* liquid = nullptr;
};

TEST_F(Packs, ARestoredPackKeepsItsFirstProductsAndCountsOnlyThose) {
  struct Case {
    int made, saved;
    std::vector<std::string> kept;
  } cases[] = {{12, 5, {"Item 1", "Item 2", "Item 3", "Item 4", "Item 5"}},
               {4, 4, {"Item 1", "Item 2", "Item 3", "Item 4"}},
               {3, 0, {}}};
  for (auto& c : cases) {
    auto* pack = Make<game::ProductsPack>(c.made);
    pack->InitilaizeSavedId("guid", c.saved);
    EXPECT_EQ(pack->Id, "guid");
    EXPECT_EQ(pack->ProductCount(), c.saved) << c.made << " -> " << c.saved;
    EXPECT_EQ(pack->StoreProductCount, c.saved);
    // Checked before Step, so dropped products must be missing from this list at once, even though
    // their objects are only counted after the step.
    EXPECT_EQ(Left(pack), c.kept);
    EXPECT_EQ(pack->IsHaveProduct(), c.saved > 0);
    // The next product out is the last one kept.
    if (c.saved > 0) EXPECT_EQ(pack->GetLastProduct()->gameObject()->name(), c.kept.back());
    else EXPECT_EQ(pack->GetLastProduct(), nullptr);
    Step();
    // The 2 are the lid and the liquid. With 12 made and 5 saved, 7 of the 14 children remain.
    EXPECT_EQ(int(pack->gameObject()->children().size()), c.saved + 2) << "the others are gone";
  }
}

TEST_F(Packs, ARefillJugsLiquidFallsWithEachRefillAndItsLidGoesAtTheFirst) {
  auto* jug = Make<game::SoapProduckPack>(4);
  jug->kapak = eng::Ref<eng::GameObject>(lid);
  jug->liquid = eng::Ref<eng::GameObject>(liquid);
  // The start count is the divisor for the level, so it is set before the restore: 4 of 4 left
  // gives the full 0.8.
  jug->StartProductCount = 4;
  jug->InitilaizeSavedId("jug", 4);
  EXPECT_FLOAT_EQ(liquid->transform()->localScale().y, 0.8f);
  jug->OpenThePack();
  EXPECT_TRUE(jug->IsOpened());
  EXPECT_TRUE(jug->NonRequiredOpenCloseButton) << "a jug once opened has no open and close buttons";
  jug->CloseThePack();
  jug->OpenThePack();  // a second opening does nothing
  EXPECT_FALSE(jug->IsOpened());
  // With 0.8 as the full height and 4 at the start, 3, 2 and 1 left give 0.6, 0.4 and 0.2.
  const float want[] = {0.6f, 0.4f, 0.2f};
  for (float y : want) {
    TakeOne(jug);
    EXPECT_FALSE(lid->activeSelf());
    EXPECT_NEAR(liquid->transform()->localScale().y, y, 1e-5f);
    EXPECT_TRUE(liquid->activeSelf());
  }
  TakeOne(jug);
  EXPECT_FALSE(liquid->activeSelf()) << "empty: no liquid";
}

TEST_F(Packs, ARestoredJugShowsWhatItHolds) {
  auto* jug = Make<game::SoapProduckPack>(4);
  jug->liquid = eng::Ref<eng::GameObject>(liquid);
  jug->StartProductCount = 4;
  // One of four is kept, so the level is 0.8 * 1 / 4 = 0.2 straight after the restore, with no
  // product taken out. No lid is assigned here, so restoring has to work without one.
  jug->InitilaizeSavedId("jug", 1);
  EXPECT_NEAR(liquid->transform()->localScale().y, 0.2f, 1e-5f);
  EXPECT_EQ(jug->ProductCount(), 1);
}

TEST_F(Packs, ABottleThatIsItsOwnPackEmptiesTheSameWay) {
  auto* bottle = Make<game::SelfSoapProductsBottle>(2);
  bottle->kapak = eng::Ref<eng::GameObject>(lid);
  bottle->liquid = eng::Ref<eng::GameObject>(liquid);
  bottle->StartProductCount = 2;
  // The extra part starts hidden, so the check after the restore can pass only if restoring
  // switched it on.
  eng::GameObject* extra = world().CreateObject("Label", bottle->gameObject());
  extra->SetActive(false);
  bottle->Objects.push_back(eng::Ref<eng::GameObject>(extra));
  bottle->InitilaizeSavedId("bottle", 2);
  EXPECT_TRUE(extra->activeSelf()) << "a restored bottle shows all its parts";
  bottle->OpenThePack();
  EXPECT_TRUE(bottle->IsOpened());
  TakeOne(bottle);
  EXPECT_NEAR(liquid->transform()->localScale().y, 0.4f, 1e-5f);
  EXPECT_FALSE(lid->activeSelf());
  TakeOne(bottle);
  EXPECT_FALSE(liquid->activeSelf());
}

TEST(LiquidScale, IsTheStartHeightTimesTheShareLeft) {
  // Width and depth come out as 1 whatever went in (2 and 3 here); the height is 0.8 * 3 / 4 =
  // 0.6. A start count of 0 must give height 0 instead of a division by zero.
  EXPECT_EQ(game::LiquidScale({2, 0.8f, 3}, 4, 3), eng::Vec3(1, 0.6f, 1));
  EXPECT_EQ(game::LiquidScale({1, 0.8f, 1}, 4, 0), eng::Vec3(1, 0, 1));
  EXPECT_EQ(game::LiquidScale({1, 0.8f, 1}, 0, 2), eng::Vec3(1, 0, 1)) << "no start count: nothing to show";
}

}  // namespace
