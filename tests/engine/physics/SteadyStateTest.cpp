// Once warm, a busy physics frame takes nothing from the heap: movers through a trigger (enters
// and exits each pass, a compound among them), a box riding a moving lift, a walking character,
// a body sleeping on the floor, and the queries game code makes every frame. (Bullet itself
// allocates when a contact between a compound and another body begins; that is an event, not
// the steady state, and is left out.)
#include "tests/engine/physics/SceneTestUtil.h"
#include "tests/support/AllocCounter.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

namespace {

// Counts what it hears, without allocating.
class Counter : public Component {
  TYPE_INFO(Counter, Component)
 public:
  int enters = 0, exits = 0, hits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
  void OnCollisionEnter(Collision&) override { ++hits; }
};
REGISTER_COMPONENT(Counter)

using SteadyState = PhysicsScene;

TEST_F(SteadyState, ABusyFrameAllocatesNothingOnceWarm) {
  Floor();
  Box("Wall", {0, 1.5f, 6}, {12, 3, 0.2f}, layer::kWall);
  auto* area = Trigger("Area", {0, 1, 0}, {2, 2, 2})->AddComponent<Counter>();
  Dynamic(Box("Sleeper", {4, 0.25f, -3}, {0.5f, 0.5f, 0.5f}));
  // A cart of two boxes (a compound) through the area, there and back.
  GameObject* cart = Object("Cart", {-5, 0.5f, 0.5f});
  Box("Front", {-4.6f, 0.5f, 0.5f}, {0.4f, 0.8f, 0.4f}, layer::kDefault, cart);
  Box("Back", {-5.4f, 0.5f, 0.5f}, {0.4f, 0.8f, 0.4f}, layer::kDefault, cart);
  Dynamic(cart)->isKinematic = true;
  auto* cartSeen = cart->AddComponent<Counter>();
  // A lift going up and down with a box on it.
  GameObject* lift = Box("Lift", {5, 0.2f, 3}, {1.5f, 0.4f, 1.5f});
  Dynamic(lift)->isKinematic = true;
  Dynamic(Box("Rider", {5, 0.7f, 3}, {0.5f, 0.5f, 0.5f}));
  // People moved by their Transforms, through the area and back.
  std::vector<GameObject*> walkers;
  for (int i = 0; i < 4; ++i) {
    GameObject* w = Object("Walker" + std::to_string(i), {-3.f, 0, -0.6f + 0.4f * float(i)}, layer::kCharacter);
    auto* cap = w->AddComponent<CapsuleCollider>();
    cap->radius = 0.2f;
    cap->center = {0, 0.9f, 0};
    walkers.push_back(w);
  }
  GameObject* player = Object("Player", {2, 0.05f, 3}, layer::kPlayer);
  auto* cc = player->AddComponent<CharacterController>();
  cc->center = {0, 0.9f, 0};

  int frame = 0;
  auto step = [&] {
    const float t = float(frame++) * kFrame;
    for (size_t i = 0; i < walkers.size(); ++i) {
      Vec3 p = walkers[i]->transform()->position();
      p.x = 3.f * std::sin(0.8f * t + 0.3f * float(i));
      walkers[i]->transform()->SetPosition(p);
    }
    cart->transform()->SetPosition({5.f * std::sin(0.5f * t), 0.5f, 0.5f});
    lift->transform()->SetPosition({5, 0.2f + 0.5f * (1 - std::cos(0.7f * t)), 3});
    cc->Move(Vec3(std::cos(t), 0, std::sin(t)) * (2 * kFrame) + Vec3(0, -0.1f, 0));
    RaycastHit hit;
    Physics::Raycast({0, 1, -5}, {0, 0, 1}, 20, kDefaultRaycastLayers, &hit);
    Physics::CheckSphere(player->transform()->position(), 0.4f, Bit(layer::kGround));
    Frame();
  };
  for (int i = 0; i < 1200; ++i) step();  // every vector has grown to what it needs
  ASSERT_GT(area->enters, 4);
  ASSERT_GT(cartSeen->enters, 0) << "the cart came through";
  const int entersBefore = area->enters, exitsBefore = area->exits, cartBefore = cartSeen->enters;
  alloc_count::Scope allocs;
  for (int i = 0; i < 900; ++i) step();
  const alloc_count::Counts taken = allocs.Taken();
  EXPECT_GT(area->enters, entersBefore) << "the measured frames saw walkers come in";
  EXPECT_GT(area->exits, exitsBefore);
  EXPECT_GT(cartSeen->enters, cartBefore);
  EXPECT_EQ(taken.allocations, 0u) << taken.bytes << " bytes in " << taken.allocations << " blocks";
}

}  // namespace
