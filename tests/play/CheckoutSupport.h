#pragma once
// The real shop with the checkout at work: the player walks to the desk and works it through the
// game's own input (keys, widget presses by path, taps on the tray), customers sent to the
// desk with the goods and orders given to them (the level's CheckoutDemo makes them).
#include <functional>
#include <string>
#include <vector>

#include "ShopSupport.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/core/DataManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/player/PlayerCameraControllers.h"
#include "game/store/CashierSpot.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsShelf.h"
#include "game/store/checkout/CashierGameplayManager.h"
#include "game/store/checkout/CashierMarketManager.h"
#include "game/store/checkout/CashierUIManager.h"
#include "game/store/checkout/CashierWorldUIManager.h"
#include "game/store/checkout/CheckoutDemo.h"
#include "game/store/checkout/CheckoutDump.h"
#include "game/store/checkout/InteractWithCashierSpotBehaviour.h"
#include "game/store/checkout/PaymentGames.h"

namespace checkout_test {
constexpr const char* kOverlay = "UIManager/GamePlay/CashierCanvas/Overlay/";
inline std::string Widget(const std::string& rest) { return kOverlay + rest; }
// The money buttons by value, largest first.
struct Coin {
  int64_t cents;
  const char* path;
};
inline const std::vector<Coin>& Coins() {
  static const std::vector<Coin> coins = {
      {5000, "CashPanel/Bills/Cash50Button"}, {2000, "CashPanel/Bills/Cash20Button"},
      {1000, "CashPanel/Bills/Cash10Button"}, {500, "CashPanel/Bills/Cash5Button"},
      {100, "CashPanel/Bills/Cash1Button"},   {50, "CashPanel/Coins/Cent50Button"},
      {25, "CashPanel/Coins/Cent25Button"},   {10, "CashPanel/Coins/Cent10Button"},
      {5, "CashPanel/Coins/Cent5Button"},     {1, "CashPanel/Coins/Cent1Button"}};
  return coins;
}
}  // namespace checkout_test

class CheckoutLevel : public ShopLevel {
 protected:
  void SetUp() override {
    ShopLevel::SetUp();
    if (HasFatalFailure()) return;
    // A person's input arrives after the frame's pump, as in the other play tests.
    world->AddSystem(eng::Phase::Input, [this] {
      if (pending_) pending_(*eng::App::Input());
      pending_ = nullptr;
    }, 0);
    ASSERT_FALSE(level->cashierSpots.empty());
    spot = level->cashierSpots.front().Get();
    desk = spot->GameplayManager();
    ASSERT_NE(desk, nullptr);
    ui = desk->UIManager();
    screen = desk->WorldUIManager();
    cash = desk->cashCheckoutManager.Get();
    card = desk->cardCheckoutManager.Get();
    tray = desk->cashierMarketManager.Get();
    demo = world->FindObjectOfType<game::CheckoutDemo>();
    ASSERT_TRUE(ui && screen && cash && card && tray && demo);
    catalog = game::GlobalCatalogManager::Instance();
    ASSERT_NE(catalog, nullptr);
  }

  // One watched frame with this frame's input.
  void Input(std::function<void(eng::input::InputState&)> events) {
    pending_ = std::move(events);
    Step();
  }
  void TapKey(eng::input::Key k) {
    Input([k](auto& in) { in.OnKey(k, true); });
    Input([k](auto& in) { in.OnKey(k, false); });
  }
  // A widget pressed by its path, as a person's press; false (and a failure) when it did not reach.
  bool Press(const std::string& path) {
    eng::LogCapture log;
    Input([path](auto& in) { in.QueueWidgetPress(path); });
    const bool reached = log.Count("UI: press") == 0;
    EXPECT_TRUE(reached) << log.Joined();
    return reached;
  }
  bool PressOverlay(const std::string& rest) { return Press(checkout_test::Widget(rest)); }
  // The controls a press would reach now (the dump's "ui").
  static std::vector<std::string> Pressable() {
    std::vector<std::string> out;
    for (auto& w : eng::ui::UISystem::PressableWidgets()) out.push_back(w.path);
    return out;
  }
  static bool CanPress(const std::string& rest) {
    const std::vector<std::string> all = Pressable();
    return std::find(all.begin(), all.end(), checkout_test::Widget(rest)) != all.end();
  }

  // The player, turned to `yaw` and pitched by `pitch` degrees, at `feet`.
  void Stand(eng::Vec3 feet, float yaw, float pitch) {
    player->transform()->SetPositionAndRotation(feet, eng::math::Euler(0, yaw, 0));
    for (auto* c : player->gameObject()->GetComponentsInChildren<game::PlayerCameraController>(true))
      c->_xRotation = pitch;
    if (auto* m = player->gameObject()->GetComponentInChildren<game::MobilePlayerCameraController>(true))
      if (auto* ref = m->bodyReferenceTransform.Get()) ref->SetRotation(eng::math::Euler(0, yaw, 0));
    Step();
  }
  // Where the player aims to work the desk.
  eng::Vec3 DeskTop() const { return PositionOf("Store/Checkout/CheckoutDesk/CashierDesk") + eng::Vec3(0, 0.2f, 0); }

  // From where it stands the player turns to the desk, walks up to it (the movement key held
  // for `walkSeconds`), looks at it and uses it.
  void WalkToTheDeskAndUseIt(double walkSeconds = 0.55) {
    const eng::Vec3 me = player->transform()->position(), to = DeskTop();
    const float yaw = std::atan2(to.x - me.x, to.z - me.z) * eng::math::kRad2Deg;
    Stand(me, yaw, 0);
    Input([](auto& in) { in.OnKey(eng::input::Key::W, true); });
    PlayFor(walkSeconds);
    Input([](auto& in) { in.OnKey(eng::input::Key::W, false); });
    PlayFor(0.3);
    const eng::Vec3 eye = player->Head()->position(), d = DeskTop() - eye;
    Stand(player->transform()->position(), std::atan2(d.x, d.z) * eng::math::kRad2Deg,
          std::atan2(-d.y, std::hypot(d.x, d.z)) * eng::math::kRad2Deg);
    TapKey(eng::input::Key::E);
    PlayFor(0.7);  // the desk camera blends in
  }

  // ---- customers ------------------------------------------------------------------------------
  game::ProductData* Product(const std::string& id) const {
    game::ProductData* p = catalog->FindProduct(id);
    EXPECT_NE(p, nullptr) << id;
    return p;
  }
  std::vector<game::ProductData*> Products(const std::vector<std::string>& ids) const {
    std::vector<game::ProductData*> out;
    for (auto& id : ids) out.push_back(Product(id));
    return out;
  }
  // A customer sent to the desk with `ids`, served next once it stands at the counter.
  game::Customer* Send(const std::vector<std::string>& ids,
                       game::CustomerOrderTypes type = game::CustomerOrderTypes::Market) {
    game::Customer* c = demo->SpawnShopper(Products(ids), type);
    EXPECT_NE(c, nullptr);
    if (c) people.emplace_back(c);
    return c;
  }
  // A cashier worker (a body of the customer template) hired at the desk, set to work from the
  // cashier's exit point: it serves whoever stands at the counter while the player is away.
  game::InteractWithCashierSpotBehaviour* HireCashierWorker() {
    eng::GameObject* go = eng::data::Spawn(*world, "Customer", PositionOf("Store/Checkout/CashierSpot/ExitPoint"),
                                           eng::math::Euler(0, 0, 0), group);
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    go->SetName("Cashier Worker");
    auto* worker = go->GetComponent<game::Customer>();
    auto* job = worker->GetBehaviourManager()->AddBehaviour<game::InteractWithCashierSpotBehaviour>();
    desk->cashierWorker = go;
    worker->GetBehaviourManager()->StartABehaviour(job);
    return job;
  }
  // Until `c` is at the counter with its order set.
  bool UntilAtCounter(game::Customer* c, double seconds = 40) {
    return Play([&] { return desk->CurrentCustomer() == c && desk->Stage() != game::CheckoutStage::Idle; }, seconds);
  }
  bool UntilStage(game::CheckoutStage stage, double seconds = 10) {
    return Play([&] { return desk->Stage() == stage; }, seconds);
  }

  // ---- the games --------------------------------------------------------------------------------
  // Taps bills and coins worth `cents` onto the desk, largest first.
  void CountOut(int64_t cents) {
    for (const auto& coin : checkout_test::Coins())
      while (cents >= coin.cents) {
        PressOverlay(coin.path);
        cents -= coin.cents;
      }
  }
  void Type(const std::string& text) {
    for (char ch : text) {
      std::string key = ch == '.' ? "Dot" : std::string(1, ch);
      PressOverlay("CardPanel/Keys/Key" + key);
    }
  }
  // The screen position of a world point (pixels, top-left origin).
  static eng::Vec2 OnScreen(eng::Vec3 world) {
    const eng::Vec2 screen = eng::ui::UISystem::ScreenSize();
    const eng::Vec3 v = eng::Camera::main()->WorldToViewportPoint(world, screen);
    return {v.x * screen.x, (1 - v.y) * screen.y};
  }

  // A tap at a screen point (pixels, top-left origin): a mouse click, or a finger.
  void TapAt(eng::Vec2 at, bool finger) {
    if (finger) {
      Input([at](auto& in) { in.OnFingerDown(5, at); });
      Input([at](auto& in) { in.OnFingerUp(5, at); });
    } else {
      Input([at](auto& in) {
        in.OnMouseMove(at, {0, 0});
        in.OnMouseButton(eng::input::MouseButton::Left, true, at);
      });
      Input([at](auto& in) { in.OnMouseButton(eng::input::MouseButton::Left, false, at); });
    }
  }
  // A tap on a tray product where it shows on the screen.
  void TapProduct(game::MarketProductObject* product, bool finger = false) {
    TapAt(OnScreen(product->transform()->position() + eng::Vec3(0, 0.08f, 0)), finger);
  }
  // Every product on the tray scanned, the last laid out first.
  void ScanAll(bool finger = false) {
    PlayFor(0.4);  // they have hopped onto the tray
    for (int guard = 0; guard < 8 && !tray->MarketProducts().empty(); ++guard) {
      game::MarketProductObject* last = tray->MarketProducts().back().Get();
      ASSERT_NE(last, nullptr);
      TapProduct(last, finger);
    }
    EXPECT_TRUE(tray->MarketProducts().empty()) << "a product on the tray took no tap";
  }
  // An overlay control tapped where it shows on the screen, by a mouse click or a finger; false
  // (and a failure) when it is not on the screen.
  bool TapOverlay(const std::string& rest, bool finger = false) {
    for (auto& w : eng::ui::UISystem::PressableWidgets()) {
      if (w.path != checkout_test::Widget(rest)) continue;
      TapAt({w.rect.x + w.rect.w / 2, w.rect.y + w.rect.h / 2}, finger);
      return true;
    }
    ADD_FAILURE() << rest << " is not on the screen";
    return false;
  }
  std::vector<std::string> OnTray() const {
    std::vector<std::string> ids;
    for (auto& m : tray->MarketProducts())
      if (m) ids.push_back(m->Product()->ID());
    return ids;
  }

  // The catalog's orders cut down to `id` alone (what the desk draws for a customer without an
  // order), the desk told.
  void OnlyCatalogOrder(const std::string& id) {
    game::CustomerOrderData* only = nullptr;
    for (auto& o : catalog->CustomerOrderDatas)
      if (o->ID == id) only = o.Get();
    ASSERT_NE(only, nullptr) << id;
    catalog->CustomerOrderDatas = {eng::RecordRef<game::CustomerOrderData>(only)};
    spot->Initialize();
  }

  eng::Json Dumped() const {
    eng::Json j;
    game::DumpCheckout(j);
    return j["checkout"];
  }

  game::CashierSpot* spot = nullptr;
  game::CashierGameplayManager* desk = nullptr;
  game::CashierUIManager* ui = nullptr;
  game::CashierWorldUIManager* screen = nullptr;
  game::CashCheckoutManager* cash = nullptr;
  game::CardCheckoutManager* card = nullptr;
  game::CashierMarketManager* tray = nullptr;
  game::CheckoutDemo* demo = nullptr;
  game::GlobalCatalogManager* catalog = nullptr;

 private:
  std::function<void(eng::input::InputState&)> pending_;
};
