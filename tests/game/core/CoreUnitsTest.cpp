/*
 * Tests saved values, catalog rules, stable record numbers, object pools, single instances and
 * content reloads on small content that each test writes for itself. The order matters: a test
 * writes its files and saved values first, then makes the world and adds the component that reads
 * them. Later runs are imitated by reloading the content or opening a new session. The small
 * classes at the top count the calls made on them, and are registered so that JSON can name them.
 */
#include "Fixture.h"
#include "game/core/CatalogRecords.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/core/ObjectPoolingManager.h"
#include "game/progression/DayEndManager.h"

using namespace game;

namespace {
// Rows a pool discarded in this session (the discarded row itself is gone).
struct DiscardedRows {
  int count = 0;
};

class PooledRow : public eng::Component, public IPoolable {
  TYPE_INFO(PooledRow, eng::Component)
 public:
  int taken = 0, returned = 0;
  eng::GameObject* worldObject() override { return gameObject(); }
  void OnTakeFromPool(ObjectPool*) override { ++taken; }
  void OnReturnToPool() override { ++returned; }
  // The row removes its own object here. The tally is kept by the world, where the test can still
  // read it once the row is gone.
  void OnDestroyPoolObject() override {
    ++world().Service<DiscardedRows>().count;
    world().Destroy(gameObject());
  }
};
// Registration lets the template in the pool test create this class from the text "PooledRow".
REGISTER_COMPONENT(PooledRow)
class NotPooled : public eng::Component {
  // Does not implement IPoolable, so a template with only this component cannot be served by a
  // pool.
  TYPE_INFO(NotPooled, eng::Component)
};
REGISTER_COMPONENT(NotPooled)

class Solo : public SingletonComponent<Solo> {
  TYPE_INFO(Solo, SingletonComponent<Solo>)
 public:
  int inits = 0;
  // Should run once for the accepted instance; the test of the second copy checks that the count
  // stays at 1.
  void Init() override { ++inits; }
};
REGISTER_COMPONENT(Solo)

// A publisher settings record, loaded on first use from the publisher settings folder.
class PublisherSettings : public SingletonSettings<PublisherSettings> {
  TYPE_INFO(PublisherSettings, SingletonSettings<PublisherSettings>)
 public:
  std::string key;
  // Ties the JSON key to the member. The reload test writes "old" and then "new" through it.
  void Fields(eng::FieldVisitor& v) override { v("key", key); }
};
REGISTER_RECORD(PublisherSettings)

using CoreUnits = ContentFixture;
}  // namespace

TEST_F(CoreUnits, FreshStoreDefaultsAndSoundSharesMusic) {
  EXPECT_FLOAT_EQ(DataManager::Currency(), 500);
  EXPECT_EQ(DataManager::EnergyCurrency(), 0);
  EXPECT_TRUE(DataManager::Sound());
  EXPECT_TRUE(DataManager::Music());
  EXPECT_TRUE(DataManager::Vibration());
  EXPECT_FALSE(DataManager::IsTutorialCompleted());
  std::vector<bool> heard;
  auto sub = DataManager::OnSoundStateChanged().Subscribe([&](bool on) { heard.push_back(on); });
  // Only music is switched off, yet sound goes off with it and its event fires a single time, with
  // false.
  DataManager::SetMusic(false);
  EXPECT_FALSE(DataManager::Sound());
  EXPECT_EQ(heard, std::vector<bool>{false});
  // A stored 2 does not count as completed, so the flag is not simply read as "anything but zero".
  eng::data::Prefs().SetInt("IsTutorialCompleted", 2);
  EXPECT_FALSE(DataManager::IsTutorialCompleted());
}

TEST_F(CoreUnits, CurrencyEventFiresOnceAfterTheValueIsStored) {
  std::vector<float> seenStored;
  auto sub = DataManager::OnCurrencyUpdated().Subscribe([&](float v) {
    EXPECT_FLOAT_EQ(v, 120.5f);
    // Reads the stored value from inside the event. If the event came before the store, this would
    // collect the fresh 500 instead of 120.5, and a second firing would add a second entry.
    seenStored.push_back(DataManager::Currency());
  });
  DataManager::SetCurrency(120.5f);
  EXPECT_EQ(seenStored, std::vector<float>{120.5f});
}

TEST_F(CoreUnits, CatalogUnlockRulesAndPriceFactors) {
  // The a_ and b_ prefixes fix the order of the list, which the checks below index as 0 and 1.
  Write("catalog/UnlockablePropertyDatas/a_basics.json", R"({"type":"UnlockablePropertyData","ID":"basics","isUnlockedAsDefault":true})");
  Write("catalog/UnlockablePropertyDatas/b_premium.json", R"({"type":"UnlockablePropertyData","ID":"premium"})");
  Write("catalog/ProductDatas/a.json", R"({"type":"ProductData","ID":"X","sellPrice":2,"SellPriceMultiplier":1,"RequirementLevel":2,
     "AnyRequirementUnlockablePropertyDatas":["catalog/UnlockablePropertyDatas/a_basics"]})");
  Write("catalog/ProductDatas/b.json", R"({"type":"ProductData","ID":"Y","sellPrice":3,"SellPriceMultiplier":2})");
  Write("catalog/ProductDatas/c.json", R"({"type":"ProductData","ID":"Z","sellPrice":3,
     "AnyRequirementUnlockablePropertyDatas":["catalog/UnlockablePropertyDatas/b_premium"]})");
  // A ProductData lying in the furniture folder. The catalog puts it into ToiletProducts, which
  // leaves three goods and one piece of furniture in the other lists.
  Write("catalog/FurnitureDatas/fee.json", R"({"type":"ProductData","ID":"toilet_fee","Type":1,"sellPrice":2})");
  Write("catalog/FurnitureDatas/cabin.json", R"({"type":"FurnitureData","ID":"cabin","TypeOfFurniture":0})");
  // Written before the catalog is made, so that the saved factor is there when the products are
  // set up.
  eng::data::Prefs().SetFloat("X_SavedSellPriceMultiplier", 1.5f);
  eng::data::Prefs().SetInt("CurrentLevelIndex", 1);
  auto& w = MakeWorld();
  auto* cat = w.CreateObject("Catalog")->AddComponent<GlobalCatalogManager>();
  ASSERT_EQ(cat->ProductDatas.size(), 3u);
  ASSERT_EQ(cat->ToiletProducts.size(), 1u);
  ASSERT_EQ(cat->FurnitureDatas.size(), 1u);
  game::ProductData* x = cat->ProductDatas[0];
  game::ProductData* y = cat->ProductDatas[1];
  game::ProductData* z = cat->ProductDatas[2];
  EXPECT_FLOAT_EQ(x->SellPriceMultiplier, 1.5f);  // the saved factor
  EXPECT_FLOAT_EQ(y->SellPriceMultiplier, 2.f);   // no saved value: authored
  EXPECT_FALSE(x->IsUnlocked());                  // level 1 < 2 although its property is unlocked
  EXPECT_TRUE(y->IsUnlocked());                   // no property listed
  EXPECT_FALSE(z->IsUnlocked());                  // its property is locked
  // Unlocking takes effect on Z at once, without loading the catalog again.
  cat->UnlockablePropertyDatas[1]->SetIsUnlocked(true);
  EXPECT_TRUE(z->IsUnlocked());
  // Z names no factor and counts as 1, so the average is 4.5 / 3 = 1.5. X and Z are included
  // although X is still locked.
  EXPECT_NEAR(cat->AveragePriceMultiplierOfProducts(), (1.5f + 2 + 1) / 3, 1e-5);
  // Takes the old and the new factor and corrects the average by the difference: 4.5 - 2 + 1 =
  // 3.5, divided by 3. It leaves the product's own factor alone, so Y still has 2 when the order
  // below is made.
  cat->PriceMultiplierChangedForAProduct(2, 1);
  EXPECT_NEAR(cat->AveragePriceMultiplierOfProducts(), 3.5f / 3, 1e-5);
  EXPECT_TRUE(cat->UnlockablePropertyDatas[0]->IsUnlocked());
  // A saved 0 wins over isUnlockedAsDefault: the default only holds while nothing is saved.
  eng::data::Prefs().SetInt("basics_IsUnlocked", 0);
  EXPECT_FALSE(cat->UnlockablePropertyDatas[0]->IsUnlocked());
  // An order freezes the factor of the moment a product was chosen.
  CustomerOrderData order;
  order.AddProductData(y);
  y->SellPriceMultiplier = 1;
  // 3 times the factor 2 from when Y was added gives 6; the present factor of 1 would give 3.
  EXPECT_FLOAT_EQ(order.GetPaymentValue(), 6.f);
  EXPECT_NE(x->StableId(), y->StableId());
}

TEST_F(CoreUnits, ARecordKeepsItsStableNumberAcrossRunsAndContentReloads) {
  Write("catalog/ProductDatas/PaperClassic.json", R"({"type":"ProductData","ID":"PaperClassic","sellPrice":2})");
  Write("catalog/ProductDatas/SoapMeadow.json", R"({"type":"ProductData","ID":"SoapMeadow","sellPrice":3})");
  auto* first = eng::Records::Load<ProductData>("catalog/ProductDatas/PaperClassic");
  ASSERT_TRUE(first);
  const int number = first->StableId();
  // The number comes from where the record lives and nothing of the process: this is the value
  // every run of the game on every machine gives it, so saved references find it again.
  EXPECT_EQ(number, 98591584);
  // The content is loaded again (the next run), in another order, with more records around it.
  LaterRun();
  // Aloe sorts before PaperClassic and so shifts its position in the list. A number taken from the
  // position would change here.
  Write("catalog/ProductDatas/Aloe.json", R"({"type":"ProductData","ID":"Aloe","sellPrice":1})");
  // LoadAll takes the bare folder name, while Load takes the full path from catalog on.
  auto all = eng::Records::LoadAll<ProductData>("ProductDatas");
  ASSERT_EQ(all.size(), 3u);
  auto* again = eng::Records::Load<ProductData>("catalog/ProductDatas/PaperClassic");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->StableId(), number);
  // The way back from number to record is what a saved reference relies on.
  EXPECT_EQ(eng::Records::FindByStableId(number), again);
  EXPECT_EQ(again->ID, "PaperClassic");
}

TEST_F(CoreUnits, AverageFactorOfTwoProducts) {
  Write("catalog/ProductDatas/a.json", R"({"type":"ProductData","ID":"A","SellPriceMultiplier":1})");
  Write("catalog/ProductDatas/b.json", R"({"type":"ProductData","ID":"B","SellPriceMultiplier":2})");
  auto& w = MakeWorld();
  auto* cat = w.CreateObject("Catalog")->AddComponent<GlobalCatalogManager>();
  EXPECT_FLOAT_EQ(cat->AveragePriceMultiplierOfProducts(), 1.5f);
  // With two products the sum goes from 3 to 3 - 2 + 1 = 2, so the average drops from 1.5 to 1.
  cat->PriceMultiplierChangedForAProduct(2, 1);
  EXPECT_FLOAT_EQ(cat->AveragePriceMultiplierOfProducts(), 1.f);
}

TEST_F(CoreUnits, PoolHandsBackTheSameObjectAndDiscardsPastTheCap) {
  Write("templates/Row.json", R"({"name":"Row","components":[{"type":"PooledRow"}]})");
  Write("templates/Plain.json", R"({"name":"Plain","components":[{"type":"NotPooled"}]})");
  auto& w = MakeWorld();
  auto* mgr = w.CreateObject("Pool")->AddComponent<ObjectPoolingManager>();
  mgr->poolObjects.resize(2);
  // Plain comes first on purpose for the lookup: asking for a PooledRow has to find the pool by
  // type and not take the first one.
  mgr->poolObjects[0].poolObject = "Plain";
  mgr->poolObjects[1].poolObject = "Row";
  mgr->poolObjects[1].maxPoolSize = 2;
  mgr->Initialize();
  EXPECT_EQ(mgr->GetItem<Solo>(), nullptr);
  EXPECT_EQ(w.FindObjectsOfType<PooledRow>().size(), 0u);  // nothing created for an unknown type
  // The pool goes by the component type in its template, not by the template's name.
  EXPECT_EQ(mgr->poolObjects[0].TypeName(), "NotPooled");
  auto* a = mgr->GetItem<PooledRow>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->transform()->parent(), mgr->transform());
  mgr->Release<PooledRow>(a);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  auto* again = mgr->GetItem<PooledRow>();
  EXPECT_EQ(again, a);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  // Taken twice and returned once: the hook runs for a new object as well as for a reused one.
  EXPECT_EQ(a->taken, 2);
  EXPECT_EQ(a->returned, 1);
  eng::LogCapture log;
  mgr->Release<PooledRow>(a);
  // Accepting this would put one row into the idle list twice, and two callers could then be
  // handed the same object.
  mgr->Release<PooledRow>(a);  // already idle: refused
  EXPECT_TRUE(log.Contains("already been released"));
  EXPECT_EQ(mgr->poolObjects[1].InactiveCount(), 1);
  // The first of these three takes the idle row, which leaves the pool empty, so the other two are
  // newly made.
  auto* b = mgr->GetItem<PooledRow>();
  auto* c = mgr->GetItem<PooledRow>();
  auto* d = mgr->GetItem<PooledRow>();
  mgr->Release<PooledRow>(b);
  mgr->Release<PooledRow>(c);
  mgr->Release<PooledRow>(d);  // third idle object with a cap of 2
  // b and c fill the two idle places; d finds the pool full and goes through OnDestroyPoolObject
  // instead.
  EXPECT_EQ(w.Service<DiscardedRows>().count, 1);
  EXPECT_EQ(mgr->poolObjects[1].InactiveCount(), 2);
}

TEST_F(CoreUnits, PoolTemplateWithoutPoolableLogsAndYieldsNothing) {
  Write("templates/Plain.json", R"({"name":"Plain","components":[{"type":"NotPooled"}]})");
  auto& w = MakeWorld();
  auto* mgr = w.CreateObject("Pool")->AddComponent<ObjectPoolingManager>();
  mgr->poolObjects.resize(1);
  mgr->poolObjects[0].poolObject = "Plain";
  eng::LogCapture log;
  // Initialize is not called in this test. GetItem still reaches the pool, logs the reason and
  // returns null.
  EXPECT_EQ(mgr->GetItem<NotPooled>(), nullptr);
  EXPECT_TRUE(log.Contains("Pool Object does not contain IPooling interface"));
}

TEST_F(CoreUnits, SingletonSecondCopyDestroysItselfMissingOneIsMadeAndNoneAfterQuit) {
  auto& w = MakeWorld();
  eng::LogCapture log;
  auto* first = w.CreateObject("A")->AddComponent<Solo>();
  auto* secondObj = w.CreateObject("B");
  secondObj->AddComponent<Solo>();
  EXPECT_TRUE(log.Contains("Another instance of Solo is already exist! Destroying self..."));
  EXPECT_EQ(Solo::Instance(), first);
  EXPECT_EQ(first->inits, 1);
  w.Destroy(first->gameObject());
  // The destroyed object is gone once a frame has been stepped; only then does Instance have to
  // make a new one.
  Frames(1);
  Solo* made = Solo::Instance();
  ASSERT_TRUE(made);
  // The message says game:: although Solo lives in this file's unnamed namespace, so the prefix is
  // part of the text.
  EXPECT_TRUE(log.Contains("No instance of game::Solo, a temporary one is created."));
  EXPECT_EQ(made->gameObject()->name(), "Temp Instance of Solo");
  EXPECT_TRUE(Solo::IsTemporaryInstance());
  // Once the game is quitting nothing new is made (a destroy hook asking for it gets nothing).
  w.Quit();
  // The temporary instance still exists at this point, as it is only destroyed on the next line.
  // Quitting alone is enough to make Instance return null.
  EXPECT_EQ(Solo::Instance(), nullptr);
  w.Destroy(made->gameObject());
  Frames(1);
  EXPECT_EQ(Solo::Instance(), nullptr);
  EXPECT_EQ(w.FindObjectsOfType<Solo>().size(), 0u);
}

// Everything the game keeps as single instances and flags belongs to the session: the next one
// starts with none of it, whatever the last one left behind.
TEST_F(CoreUnits, TheNextSessionStartsCleanOfTheLastOnesInstancesAndFlags) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The first pass uses the session the fixture already opened; the second has to start clean
    // after all that the first left set.
    if (run) NewSession();
    auto& w = MakeWorld();
    EXPECT_FALSE(BootManager::AppReady());
    // Instance gives null here because it does not create a manager. For Solo it would make a
    // temporary one, which is why the next check asks HasInstance.
    EXPECT_EQ(DayEndManager::Instance(), nullptr);
    EXPECT_FALSE(Solo::HasInstance());
    EXPECT_FALSE(w.IsQuitting());
    // True the first time a key is used in a session and false after that, as the second call
    // below shows. A key kept from the last session would fail here on the second pass.
    EXPECT_TRUE(eng::data::WarnOncePerKey("test", "key", "first warning of the session"));

    BootManager::ContinueToGameScene();
    auto* day = w.CreateObject("DayEndManager")->AddComponent<DayEndManager>();
    day->IncreaseTotalGainCents(250);
    w.CreateObject("Solo")->AddComponent<Solo>();
    EXPECT_TRUE(BootManager::AppReady());
    EXPECT_EQ(DayEndManager::Instance(), day);
    EXPECT_EQ(DayEndManager::Instance()->Current().totalGainCents, 250);
    EXPECT_TRUE(Solo::HasInstance());
    EXPECT_FALSE(eng::data::WarnOncePerKey("test", "key", "said already"));
    w.Quit();
    EXPECT_TRUE(w.IsQuitting());
  }
}

// The settings and the catalog hold their records by handle: a reload of the content frees the
// old records, and what they keep reads as empty (the settings load the new record) instead of
// reaching freed memory.
TEST_F(CoreUnits, SettingsAndCatalogSurviveAReloadOfTheContent) {
  Write("Game Resources/Game Settings Data.json", R"({"type":"GameSettingsData","turnSensitivity":0.3})");
  Write("catalog/Tarvolo SDK/Publisher.json", R"({"type":"PublisherSettings","key":"old"})");
  Write("catalog/ProductDatas/a.json", R"({"type":"ProductData","ID":"X","sellPrice":2})");
  auto& w = MakeWorld();
  auto* cat = w.CreateObject("Catalog")->AddComponent<GlobalCatalogManager>();
  ASSERT_EQ(cat->ProductDatas.size(), 1u);
  // Taken as a plain number while the record is alive, since the record cannot be asked for it
  // after the reload.
  const int number = GlobalCatalogManager::CatalogNumber(*cat->ProductDatas[0]);
  EXPECT_EQ(cat->ProductByNumber(number), cat->ProductDatas[0].Get());
  EXPECT_FLOAT_EQ(GameSettingsData::Instance()->turnSensitivity, 0.3f);
  ASSERT_TRUE(PublisherSettings::Instance());
  EXPECT_EQ(PublisherSettings::Instance()->key, "old");

  Write("Game Resources/Game Settings Data.json", R"({"type":"GameSettingsData","turnSensitivity":0.5})");
  Write("catalog/Tarvolo SDK/Publisher.json", R"({"type":"PublisherSettings","key":"new"})");
  // Both have to be cleared: the cached files, so the new text is read, and the records built from
  // the old text.
  eng::data::Content::ClearCache();
  eng::Records::Clear();
  EXPECT_FLOAT_EQ(GameSettingsData::Instance()->turnSensitivity, 0.5f);
  ASSERT_TRUE(PublisherSettings::Instance());
  EXPECT_EQ(PublisherSettings::Instance()->key, "new");
  EXPECT_FALSE(cat->ProductDatas[0]) << "the catalog's old record reads as gone";
  // The product's file is unchanged, but the catalog does not fill itself again. Its old entry
  // stays in the list as an empty handle, which both lookups have to pass over.
  EXPECT_EQ(cat->FindProduct("X"), nullptr);
  EXPECT_EQ(cat->ProductByNumber(number), nullptr) << "nor does its number lead to the freed record";
}
