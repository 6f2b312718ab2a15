/*
 * Turns the characters of the current world into a JSON list, looking up for each one its running
 * behaviours and its place in a line. The lines are collected once and searched again for every
 * character. The key is written even when there is no world, as an empty list, so a reader can
 * rely on it.
 */
#include "game/characters/CharacterDump.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/Behaviour.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterLine.h"
#include "game/customers/Customer.h"

namespace game {

namespace {
// The order of the tests decides: the player flag wins over the Customer type, and the type name
// is searched only after both.
std::string KindOf(const Character& c) {
  if (c.IsPlayer()) return "player";
  if (dynamic_cast<const Customer*>(&c)) return "customer";
  const std::string type = c.TypeName();
  if (type.find("Worker") != std::string::npos) return "worker";
  return type;
}
}  // namespace

void DumpCharacters(eng::Json& dump) {
  eng::Json list = eng::Json::array();
  eng::World* world = eng::World::Current();
  if (!world) {
    dump["characters"] = list;
    return;
  }
  const auto lines = world->FindObjectsOfType<CharacterLine>();
  for (Character* c : world->FindObjectsOfType<Character>()) {
    eng::Json e = eng::Json::object();
    e["name"] = c->gameObject()->name();
    e["kind"] = KindOf(*c);
    const eng::Vec3 p = c->transform()->position();
    e["position"] = eng::Json::array({p.x, p.y, p.z});
    eng::Json behaviours = eng::Json::array();
    if (BehaviourManager* m = c->GetBehaviourManager())
      for (Behaviour* b : m->ActiveBehaviours()) behaviours.push_back(b->ID);
    e["behaviours"] = behaviours;
    e["line"] = nullptr;
    for (CharacterLine* line : lines) {
      const int assigned = CharacterLine::IndexIn(line->charactersAssignedToLine, c);
      const int joined = CharacterLine::IndexIn(line->charactersJoinedToLine, c);
      // Membership of either list is enough. Assigned 2 with joined -1 is someone who holds the
      // third place but has not joined yet.
      if (assigned < 0 && joined < 0) continue;
      e["line"] = {{"path", line->gameObject()->Path()}, {"assigned", assigned}, {"joined", joined}};
      break;
    }
    list.push_back(std::move(e));
  }
  dump["characters"] = std::move(list);
}

}  // namespace game
