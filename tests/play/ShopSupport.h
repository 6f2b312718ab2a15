#pragma once
// The real level with the tutorial behind the player: the doors open by themselves, the street
// has its passers-by and the customers manager calls customers in. Everyone the manager makes
// is watched every frame (never inside a solid, a door leaf or the shut doorway, nor inside
// the player's body).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PeopleSupport.h"
#include "game/core/GameManager.h"
#include "game/customers/CustomersManager.h"
#include "game/player/Player.h"

class ShopLevel : public PeopleLevel {
 protected:
  void Adjust(eng::AppOptions& o) override {
    o.sets.push_back({"IsTutorialCompleted", "1"});
    AdjustShop(o);
  }
  virtual void AdjustShop(eng::AppOptions&) {}

  void SetUp() override {
    PeopleLevel::SetUp();
    manager = world->FindObjectOfType<game::CustomersManager>();
    ASSERT_NE(manager, nullptr);
    player = game::GameManager::Instance()->GetPlayer();
    ASSERT_NE(player, nullptr);
  }

  // Everyone the street has made so far joins the watch; the spawn order of the templates is
  // noted (a customer's name is its template and its spawn number).
  void Watch() {
    for (auto* list : {&manager->passiveCustomers, &manager->customers})
      for (auto& c : *list) {
        if (!c || seen.count(c->gameObject()->name())) continue;
        seen.insert(c->gameObject()->name());
        people.emplace_back(c.Get());
        const std::string& name = c->gameObject()->name();
        const size_t space = name.rfind(' ');
        templateBySpawn[std::stoi(name.substr(space + 1))] = name.substr(0, space);
      }
  }
  // One watched frame: also, nobody stands inside the player.
  void Step() {
    Watch();
    Frame();
    const eng::Vec3 me = player->transform()->position();
    for (auto& p : people) {
      if (!p) continue;
      const float d = people::Horizontal(p->transform()->position(), me);
      if (d < 2 * people::kBodyRadius - people::kTolerance && insidePlayer++ < 5)
        ADD_FAILURE() << p->gameObject()->name() << " is inside the player, " << d << " m apart, on frame " << frames;
    }
  }
  template <class F>
  bool Play(F done, double seconds) {
    const double until = eng::Time::time() + seconds;
    while (eng::Time::time() < until) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  void PlayFor(double seconds) {
    Play([] { return false; }, seconds);
  }
  // Game times of the activations from now on, as they happen.
  std::vector<double> ActivationTimes(int count, double within) {
    std::vector<double> times;
    int seenCount = manager->ActivationCount();
    Play(
        [&] {
          if (manager->ActivationCount() != seenCount) {
            seenCount = manager->ActivationCount();
            times.push_back(manager->LastActivationTime());
          }
          return int(times.size()) >= count;
        },
        within);
    return times;
  }
  static int PoolCount(const std::vector<eng::RecordRef<game::CustomerOrderData>>& pool,
                       const game::CustomerOrderData* record) {
    int n = 0;
    for (auto& r : pool) n += r.Get() == record;
    return n;
  }

  game::CustomersManager* manager = nullptr;
  game::Player* player = nullptr;
  std::set<std::string> seen;
  std::map<int, std::string> templateBySpawn;
  int insidePlayer = 0;
};
