// The goods' road played for twenty minutes of game time by a scripted player on the real level,
// through the game's own input and widgets: it walks to the laptop and orders toilet paper, waits
// for the van, walks out to the kerb, carries each box in, stocks the roll shelf with E and drops
// the empty box, while the customers come in and take the rolls; when they queue at the desk it
// walks up, works the checkout (taps their goods on the tray, takes cash and counts the change
// out, or types the card amount) and goes back to its boxes. The money balances to the cent: what
// the shop started with, less every purchase, plus every sale's goods at their prices times the
// shop's income multiplier.
#include <cmath>
#include <map>
#include <set>

#include "CheckoutSupport.h"
#include "LaptopSupport.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Money.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomersManager.h"
#include "game/store/checkout/CheckoutMoney.h"

namespace {

using eng::Vec3;
using eng::input::Key;

class GoodsLoop : public ShopPlay {
 protected:
  // Turns to `yaw` (degrees, 0 = +z) and pitches down `pitch`, where the player stands.
  void Face(float yaw, float pitch) { aim::Pose(player, player->transform()->position(), yaw, pitch); }
  void FaceTowards(Vec3 point) {
    float yaw = 0, pitch = 0;
    aim::Facing(player, point, yaw, pitch);
    Face(yaw, pitch);
  }
  static float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

  // Walks (W held, turned towards the point every frame) until within `near` m of it; false
  // when it did not get there within `seconds`.
  bool WalkTo(Vec3 to, float near = 0.3f, int seconds = 20) {
    Frame([](auto& in) { in.OnKey(Key::W, true); });
    bool there = false;
    for (int i = 0; i < 60 * seconds && !there; ++i) {
      const Vec3 at = player->transform()->position();
      there = Flat(at, to) < near;
      if (!there) {
        Face(std::atan2(to.x - at.x, to.z - at.z) * eng::math::kRad2Deg, 0);
        Frame();
      }
    }
    Frame([](auto& in) { in.OnKey(Key::W, false); });
    Frames(2);
    return there;
  }
  bool WalkThrough(std::initializer_list<Vec3> points) {
    for (const Vec3& p : points)
      if (!WalkTo(p)) return false;
    return true;
  }

  // The shop's ways: in front of the roll shelf (off its customers' line), inside and outside
  // the doorway, the laptop's place.
  const Vec3 kShelfSpot{2.7f, 0, 2.55f};
  const Vec3 kInside{6.1f, 0, 0.3f};
  const Vec3 kOutside{8.7f, 0, -0.6f};
  const Vec3 kLaptopSpot{5.9f, 0, 3.55f};
  // Outside the shop's front wall.
  static constexpr float kKerb = people::kFrontX + 0.1f;

  bool GoInside() {
    const Vec3 at = player->transform()->position();
    if (at.x > 7.25f) return WalkThrough({kOutside, kInside});
    return true;
  }
  bool GoOutside() {
    const Vec3 at = player->transform()->position();
    if (at.x < 7.25f) return WalkThrough({kInside, kOutside});
    return true;
  }

  // Orders boxes of everyday rolls on the laptop, as a player does; returns what they cost.
  int64_t OrderRolls(int boxes) {
    if (!GoInside() || !WalkTo(kLaptopSpot, 0.25f)) return -1;
    FaceTowards(Find("Store/LaptopCorner/LaptopDesk/Laptop")->transform()->position() + Vec3(0, 0.15f, 0));
    Frames(3);
    Tap(Key::E);
    Frames(2);
    if (!window->IsOpen()) return -1;
    std::vector<std::string> ids(size_t(boxes), "paper_everyday");
    const int64_t before = game::DataManager::CurrencyCents();
    const bool bought = Buy(ids);
    const int64_t spent = before - game::DataManager::CurrencyCents();
    Press(laptop::kExit);
    return bought ? spent : -1;
  }

  // Carries one box lying at the kerb to the roll shelf (or the one beside it that it picked up
  // instead), stocks what fits and puts the box down (an emptied one turned away from the
  // shelves); `lastCarried` is the box it carried. False when a step did not work out.
  bool CarryIn(eng::GameObject* box) {
    why = "going out";
    if (!GoOutside()) return false;
    why = "picking it up";
    game::ProductsPack* pack = PickUp(box);
    if (!pack) return false;
    lastCarried = pack->gameObject();
    why = "carrying it in";
    if (!GoInside() || !WalkTo(kShelfSpot, 0.3f)) return false;
    for (int board = 2; board >= 0 && pack->ProductCount() > 0; --board) {
      game::ProductsShelf* shelf = Board(game::ProductTypes::ToiletPaper, board);
      FaceTowards(shelf->transform()->position() + Vec3(0, 0.15f, 0));
      Frames(3);
      if (Packs()->CurrentShelf() != shelf) continue;
      const int before = pack->ProductCount();
      Tap(Key::E);
      stocked += before - pack->ProductCount();
    }
    // Put down facing the room, so a box on the floor never stands between the view and a shelf.
    Face(180, 30);
    Frames(2);
    Tap(Key::G);
    Frames(3);
    why = "putting it down";
    return Hold()->CurrentHoldingObject() == nullptr;
  }
  std::string why;
  eng::GameObject* lastCarried = nullptr;

  // Up to the box and picks it up, as a player does when it is not quite where it was: up to its
  // side towards the doorway, again where it lies now should a passer-by have kicked it on, and
  // round it from other sides when the way there is blocked (people, the box against something)
  // or the look reached nothing to pick up. A box lying in front of this one that came up instead
  // is carried first (this one waits for the next trip). The pack in hand, null when it never
  // got hold of one.
  game::ProductsPack* PickUp(eng::GameObject* box) {
    static constexpr float kSides[] = {0, 0, 60, -60, 120, -120, 180, 0, 90, -90};
    for (float side : kSides) {
      const Vec3 at = box->transform()->position();
      Vec3 out(kOutside.x - at.x, 0, kOutside.z - at.z);
      out = glm::length(out) > 0.1f ? glm::normalize(out) : Vec3(1, 0, 0);
      const float r = side * eng::math::kDeg2Rad;
      const Vec3 dir(out.x * std::cos(r) + out.z * std::sin(r), 0, -out.x * std::sin(r) + out.z * std::cos(r));
      if (!WalkTo(Vec3(at.x, 0, at.z) + dir * 0.9f, 0.35f, 10)) continue;
      if (Flat(player->transform()->position(), box->transform()->position()) > 1.5f) continue;  // it moved on
      FaceTowards(box->transform()->position() + Vec3(0, 0.1f, 0));
      Frames(3);
      Tap(Key::E);
      Frames(2);
      if (game::ProductsPack* held = Packs()->GetProductsPack()) return held;
    }
    return nullptr;
  }

  // ---- the desk --------------------------------------------------------------------------------
  // In front of the counter, beside the first place of the customers' line.
  const Vec3 kDeskFront{6.1f, 0, -1.7f};
  game::CashierGameplayManager* Desk() const {
    return game::LevelController::Current()->cashierSpots.front()->GameplayManager();
  }
  game::CashierMarketManager* Tray() const { return Desk()->cashierMarketManager.Get(); }
  bool Waiting() const {
    game::CashierGameplayManager* desk = Desk();
    return desk->CurrentCustomer() || !desk->Spot()->Line()->charactersAssignedToLine.empty();
  }
  bool PressDesk(const std::string& rest) { return Press(checkout_test::Widget(rest)); }
  static std::string Pressable(const std::string& ending) {
    for (auto& w : eng::ui::UISystem::PressableWidgets())
      if (w.path.size() >= ending.size() && w.path.compare(w.path.size() - ending.size(), ending.size(), ending) == 0)
        return w.path;
    return "";
  }
  // A click on a product on the tray where it shows on the screen.
  void Click(eng::Vec3 world) {
    const eng::Vec2 screen = eng::ui::UISystem::ScreenSize();
    const eng::Vec3 v = eng::Camera::main()->WorldToViewportPoint(world, screen);
    const eng::Vec2 at{v.x * screen.x, (1 - v.y) * screen.y};
    Frame([at](auto& in) {
      in.OnMouseMove(at, {0, 0});
      in.OnMouseButton(eng::input::MouseButton::Left, true, at);
    });
    Frame([at](auto& in) { in.OnMouseButton(eng::input::MouseButton::Left, false, at); });
  }
  // What the order costs at the shop's prices and multiplier, worked out from the records.
  static int64_t Expected(const game::CustomerOrderData& order, double multiplier) {
    double sum = 0;
    for (auto& r : order.ProductDatas)
      if (r) sum += double(r->sellPrice) * double(r->SellPriceMultiplier);
    return std::llround(sum * multiplier * 100);
  }

  // Serves one customer at the counter, as a cashier does: its goods tapped off the tray (or its
  // items picked on the menu), then the cash counted out or the card amount typed. Adds what the
  // sale should bring to `owed`. False when a step did not work out.
  bool ServeOne() {
    game::CashierGameplayManager* desk = Desk();
    why = "a customer at the counter";
    if (!PlayUntil([&] { return desk->Stage() == game::CheckoutStage::Selecting ||
                                desk->Stage() == game::CheckoutStage::ShowingPayment; }, 60))
      return false;
    game::Customer* c = desk->CurrentCustomer();
    why = "its order";
    if (!c || !c->Order()) return false;
    const int64_t total = Expected(*c->Order(), double(game::LevelController::Current()->GetInComeMultipler()));
    for (auto& r : c->Order()->ProductDatas) rollsSold += r && r->ID == "paper_everyday";
    why = "scanning";
    session->RunSeconds(0.4);  // the goods have hopped onto the tray
    for (int guard = 0; guard < 16 && desk->Stage() == game::CheckoutStage::Selecting; ++guard) {
      if (!Tray()->MarketProducts().empty()) {
        Click(Tray()->MarketProducts().back()->transform()->position() + Vec3(0, 0.08f, 0));
        continue;
      }
      // Items to pick on the menu, in the order's order (once the tray is clear, the payment
      // follows by itself).
      if (!desk->UIManager()->IsMenuShown()) break;
      const size_t next = size_t(desk->UIManager()->NextItemIndex());
      const auto& items = c->Order()->ProductDatas;
      why = "picking item " + std::to_string(next) + " of " + std::to_string(items.size()) + " on the menu (" +
            (desk->UIManager()->IsMenuShown() ? "shown" : "not shown") + ", stage " +
            game::CheckoutStageName(desk->Stage()) + ")";
      if (next >= items.size() || !items[next]) return false;
      const std::string entry = Pressable("/Entries/" + items[next]->ID);
      if (entry.empty() || !Press(entry)) return false;
    }
    why = "the payment";
    if (!PlayUntil([&] { return desk->Stage() == game::CheckoutStage::ShowingPayment; }, 3)) return false;
    if (desk->TotalCents() != total) {
      why = "the total " + std::to_string(desk->TotalCents()) + " for " + std::to_string(total);
      return false;
    }
    if (!PressDesk("PaymentButton")) return false;
    if (desk->Stage() == game::CheckoutStage::CashPayment) {
      int64_t change = desk->DueChangeCents();
      for (const auto& coin : checkout_test::Coins())
        while (change >= coin.cents) {
          if (!PressDesk(coin.path)) return false;
          change -= coin.cents;
        }
      if (!PressDesk("CashPanel/GiveButton")) return false;
    } else {
      for (char ch : game::checkout::AmountText(total))
        if (!PressDesk("CardPanel/Keys/Key" + (ch == '.' ? std::string("Dot") : std::string(1, ch)))) return false;
      if (!PressDesk("CardPanel/ChargeButton")) return false;
    }
    why = "the sale's end";
    if (desk->Stage() != game::CheckoutStage::Idle) return false;
    owed += total;
    ++sales;
    return true;
  }

  // Walks to the desk, uses it, serves everyone in the line (and whoever joins while serving)
  // and leaves the desk.
  bool ServeTheLine() {
    why = "walking to the desk";
    if (!GoInside() || !WalkTo(kDeskFront, 0.3f)) return false;
    FaceTowards(Desk()->transform()->position() + Vec3(0, 1.15f, 0));
    Frames(3);
    Tap(Key::E);
    session->RunSeconds(0.7);  // the desk camera blends in
    why = "using the desk";
    if (!Desk()->IsPlayerInCashierMode()) return false;
    while (Waiting())
      if (!ServeOne()) return false;
    why = "leaving the desk";
    const std::string leave = Pressable("NoMoreCustomers/LeaveButton").empty() ? "ExitButton" : "NoMoreCustomers/LeaveButton";
    if (!PressDesk(leave)) return false;
    return !Desk()->IsPlayerInCashierMode() && player->IsCanMove();
  }
  int64_t owed = 0;
  int sales = 0, rollsSold = 0;

  int RollsOnTheShelf() {
    int n = 0;
    for (int b = 0; b < 3; ++b) n += Board(game::ProductTypes::ToiletPaper, b)->GetProductsCount();
    return n;
  }

  int stocked = 0;
};

TEST_F(GoodsLoop, TwentyMinutesOfOrderingStockingAndServingBalanceToTheCent) {
  Start(ShopOptions());
  const int64_t start = game::DataManager::CurrencyCents();
  // Every fall of the money: only the laptop's purchases may cause one.
  int64_t fallen = 0;
  int64_t last = start;
  auto sub = game::DataManager::OnCurrencyUpdated().Subscribe([&](float v) {
    const int64_t now = game::money::ToCents(v);
    if (now < last) fallen += last - now;
    last = now;
  });
  int64_t spent = 0;
  int orders = 0, boxesBought = 0, visits = 0;
  std::set<uint64_t> carried;  // the boxes carried in (one a passer-by pushed back out is carried again)
  const double end = eng::Time::time() + 20 * 60;
  while (eng::Time::time() < end) {
    const bool waiting = !this->orders->Orders().empty() || !this->orders->Delivering().empty();
    // Boxes at the kerb that have come to rest.
    std::vector<eng::GameObject*> boxes;
    if (this->orders->Delivering().empty())
      for (eng::GameObject* b : PacksAbout()) {
        auto* body = b->GetComponent<eng::physics::Rigidbody>();
        if (b->transform()->position().x > kKerb && (!body || glm::length(body->velocity()) < 0.05f)) boxes.push_back(b);
      }
    auto where = [&] {
      const Vec3 at = player->transform()->position();
      return " at " + std::to_string(eng::Time::time()) + " s: " + why + "; the player at " + std::to_string(at.x) +
             ", " + std::to_string(at.z);
    };
    // Customers at the desk come first, then the boxes, then a new order.
    if (Waiting()) {
      ASSERT_TRUE(ServeTheLine()) << "visit " << visits << where() << people::Describe();
      ++visits;
      continue;
    }
    if (!boxes.empty()) {
      ASSERT_TRUE(CarryIn(boxes.front())) << "box " << carried.size() << where() << ", the box at "
                                          << boxes.front()->transform()->position().x << ", "
                                          << boxes.front()->transform()->position().y << ", "
                                          << boxes.front()->transform()->position().z;
      carried.insert(lastCarried->InstanceId());
      continue;
    }
    if (!waiting && RollsOnTheShelf() + 12 <= 48) {
      const int64_t cost = OrderRolls(2);
      ASSERT_GE(cost, 0) << "order " << orders << where();
      EXPECT_EQ(cost, 2 * Product("paper_everyday")->PackPriceCents());
      spent += cost;
      boxesBought += 2;
      ++orders;
      continue;
    }
    session->RunSeconds(1);
  }
  session->RunSeconds(1);
  sub.Reset();

  EXPECT_GE(orders, 2);
  // Every box bought came and was carried in, or is on its way or at the kerb as the time ends.
  int remaining = 0;
  for (eng::GameObject* b : PacksAbout()) remaining += b->transform()->position().x > kKerb && !carried.count(b->InstanceId());
  for (auto* list : {&this->orders->Orders(), &this->orders->Delivering()})
    for (auto& o : *list) remaining += int(o.ProductDatas.size());
  EXPECT_EQ(int(carried.size()) + remaining, boxesBought);
  EXPECT_GT(stocked, 0);
  // The customers took the rolls the player put out, and paid at the desk for them.
  const int taken = stocked - RollsOnTheShelf();
  EXPECT_GT(sales, 0) << "nobody was served";
  EXPECT_GT(rollsSold, 0) << "nobody bought a roll";
  EXPECT_LE(rollsSold, taken) << "more rolls sold than left the shelves";
  EXPECT_EQ(fallen, spent) << "the money went down only by what the laptop charged";
  EXPECT_EQ(game::DataManager::CurrencyCents(), start - spent + owed)
      << "the start less the purchases plus the goods sold at their prices times the multiplier";
  std::printf("twenty minutes: %d orders, %d boxes carried in, %d rolls stocked, %d taken, %d sales at %d visits to the "
              "desk (%d rolls), $%.2f spent, $%.2f taken at the desk\n",
              orders, int(carried.size()), stocked, taken, sales, visits, rollsSold, double(spent) / 100, double(owed) / 100);
}

}  // namespace
