// The goods' road played for twenty minutes of game time by a scripted player on the real level,
// through the game's own input and widgets: it walks to the laptop and orders toilet paper, waits
// for the van, walks out to the kerb, carries each box in, stocks the roll shelf with E and drops
// the empty box, while the customers come in and take the rolls. The money balances to the cent:
// what the shop started with, less every purchase, plus what the checkout booked.
#include <cmath>
#include <map>

#include "LaptopSupport.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Money.h"
#include "game/customers/CustomersManager.h"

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
  // when it did not get there in time.
  bool WalkTo(Vec3 to, float near = 0.3f) {
    Frame([](auto& in) { in.OnKey(Key::W, true); });
    bool there = false;
    for (int i = 0; i < 60 * 20 && !there; ++i) {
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

  // Carries one box lying at the kerb to the roll shelf, stocks what fits and puts the box down
  // (an emptied one turned away from the shelves). False when a step did not work out.
  bool CarryIn(eng::GameObject* box) {
    why = "going out";
    if (!GoOutside()) return false;
    const Vec3 at = box->transform()->position();
    Vec3 from = Vec3(at.x, 0, at.z) + glm::normalize(Vec3(kOutside.x - at.x, 0, kOutside.z - at.z)) * 1.0f;
    why = "walking to the box";
    if (!WalkTo(from, 0.35f)) return false;
    FaceTowards(box->transform()->position() + Vec3(0, 0.1f, 0));
    Frames(3);
    Tap(Key::E);
    Frames(2);
    auto* pack = box->GetComponent<game::ProductsPack>();
    why = "picking it up";
    if (!pack || Packs()->GetProductsPack() != pack) return false;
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

  int RollsOnTheShelf() {
    int n = 0;
    for (int b = 0; b < 3; ++b) n += Board(game::ProductTypes::ToiletPaper, b)->GetProductsCount();
    return n;
  }

  int stocked = 0;
};

TEST_F(GoodsLoop, TwentyMinutesOfOrderingCarryingAndStockingBalanceToTheCent) {
  Start(ShopOptions());
  const int64_t start = game::DataManager::CurrencyCents();
  // Every change of the money, by sign: the purchases, and what the checkout booked.
  int64_t spentSeen = 0, earned = 0;
  int64_t last = start;
  auto sub = game::DataManager::OnCurrencyUpdated().Subscribe([&](float v) {
    const int64_t now = game::money::ToCents(v);
    if (now < last) spentSeen += last - now;
    else earned += now - last;
    last = now;
  });
  int64_t spent = 0;
  int orders = 0, carried = 0, boxesBought = 0;
  const double end = eng::Time::time() + 20 * 60;
  while (eng::Time::time() < end) {
    const bool waiting = !this->orders->Orders().empty() || !this->orders->Delivering().empty();
    // Boxes at the kerb that have come to rest.
    std::vector<eng::GameObject*> boxes;
    if (this->orders->Delivering().empty())
      for (eng::GameObject* b : PacksAbout()) {
        auto* body = b->GetComponent<eng::physics::Rigidbody>();
        if (b->transform()->position().x > 7.5f && (!body || glm::length(body->velocity()) < 0.05f)) boxes.push_back(b);
      }
    if (!boxes.empty()) {
      ASSERT_TRUE(CarryIn(boxes.front())) << "box " << carried << " at " << eng::Time::time() << " s: " << why << "; the player at "
                                        << player->transform()->position().x << ", " << player->transform()->position().z
                                        << ", the box at " << boxes.front()->transform()->position().x << ", "
                                        << boxes.front()->transform()->position().y << ", "
                                        << boxes.front()->transform()->position().z;
      ++carried;
      continue;
    }
    if (!waiting && RollsOnTheShelf() + 12 <= 48) {
      const int64_t cost = OrderRolls(2);
      ASSERT_GE(cost, 0) << "order " << orders << " at " << eng::Time::time() << " s";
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
  for (eng::GameObject* b : PacksAbout()) remaining += b->transform()->position().x > 7.5f;
  for (auto* list : {&this->orders->Orders(), &this->orders->Delivering()})
    for (auto& o : *list) remaining += int(o.ProductDatas.size());
  EXPECT_EQ(carried + remaining, boxesBought);
  EXPECT_GT(stocked, 0);
  // Customers took rolls off the shelf the player filled (nothing else takes them).
  const int taken = stocked - RollsOnTheShelf();
  EXPECT_GT(taken, 0) << "nobody took a roll";
  EXPECT_EQ(spentSeen, spent) << "the money went down only by what the laptop charged";
  EXPECT_EQ(game::DataManager::CurrencyCents(), start - spent + earned);
  std::printf("twenty minutes: %d orders, %d boxes carried in, %d rolls stocked, %d taken, $%.2f spent, $%.2f earned\n",
              orders, carried, stocked, taken, double(spent) / 100, double(earned) / 100);
}

}  // namespace
