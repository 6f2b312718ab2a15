/*
 * Takes a snapshot of the customers manager's two lists as JSON, reading the state without
 * changing it. Passers-by are just counted, while active customers are written out with order
 * type, basket, behaviours and position.
 */
#include "game/customers/CustomersDump.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/Behaviour.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomersManager.h"
#include "game/customers/ShelfAccess.h"

namespace game {

namespace {
eng::Json OrderTypeName(const CustomerOrderData* order) {
  if (!order) return nullptr;
  switch (order->OrderType()) {
    case CustomerOrderTypes::Market: return "Market";
    case CustomerOrderTypes::InteractionVisit: return "InteractionVisit";
    case CustomerOrderTypes::Default: return "Default";
  }
  // Reached for a value outside the listed types, which is then dumped as null, like a missing
  // order.
  return nullptr;
}
}  // namespace

void DumpCustomers(eng::Json& dump) {
  eng::Json out = {{"passive", 0}, {"active", 0}, {"list", eng::Json::array()}};
  eng::World* world = eng::World::Current();
  CustomersManager* manager = world ? world->FindObjectOfType<CustomersManager>() : nullptr;
  if (manager) {
    int passive = 0;
    // Counts live references, since entries of vanished people stay in the list until the manager
    // prunes it.
    for (auto& p : manager->passiveCustomers) passive += bool(p);
    out["passive"] = passive;
    eng::Json& list = out["list"];
    for (auto& ref : manager->customers) {
      Customer* c = ref.Get();
      if (!c) continue;
      eng::Json basket = eng::Json::array();
      for (const std::string& id : shelf_access::ProductIds(c->BasketShelf())) basket.push_back(id);
      eng::Json behaviours = eng::Json::array();
      if (BehaviourManager* m = c->GetBehaviourManager())
        for (Behaviour* b : m->ActiveBehaviours()) behaviours.push_back(b->ID);
      const eng::Vec3 p = c->transform()->position();
      list.push_back({{"name", c->gameObject()->name()},
                      {"orderType", OrderTypeName(c->Order())},
                      {"basket", std::move(basket)},
                      {"behaviours", std::move(behaviours)},
                      {"position", eng::Json::array({p.x, p.y, p.z})}});
    }
    // Taken from the written entries, not from the manager's list: three references with one empty
    // give 2.
    out["active"] = int(list.size());
  }
  // Also written without a manager, so readers find the key with its zeros and empty list.
  dump["customers"] = std::move(out);
}

}  // namespace game
