// The shop doors: the leaves' swing, the two switches, and customers opening them at the entrance.
#include "InteractionFixture.h"
#include "engine/nav/NavMeshGate.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/tween/Ease.h"
#include "game/characters/Behaviour.h"
#include "game/core/LevelController.h"
#include "game/customers/Customer.h"
#include "game/customers/Door.h"
#include "game/customers/DoorCustomerInteractArea.h"
#include "game/customers/DoorInteractableObject.h"

namespace {

using game::Door;
using game::DoorInteractableObject;

// Like the level's entrance: two leaves hinged at z = +-1 on the plane x = 0 that swing out to
// +x, their poses, the two switches and the level root naming them.
class DoorFixture : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    entrance = world().CreateObject("Entrance");
    left = Leaf("LeftDoor", 1, 270);
    right = Leaf("RightDoor", -1, 90);
    open = Switch("OpenDoorInteractable", true);
    close = Switch("CloseDoorInteractable", false);
    open->otherInteractableObject = eng::Ref<game::InteractableObject>(close);
    close->otherInteractableObject = eng::Ref<game::InteractableObject>(open);
    level = world().CreateObject("Level")->AddComponent<game::LevelController>();
    level->openDoorInteractable = eng::Ref<DoorInteractableObject>(open);
    level->leftDoor = eng::Ref<Door>(left);
    level->rightDoor = eng::Ref<Door>(right);
  }
  Door* Leaf(const char* name, float hingeZ, float openYaw) {
    eng::GameObject* opened = world().CreateObject(std::string(name) + "Opened", entrance);
    opened->transform()->SetPositionAndRotation({0, 0, hingeZ}, eng::math::Euler(0, openYaw, 0));
    eng::GameObject* closed = world().CreateObject(std::string(name) + "Closed", entrance);
    closed->transform()->SetPosition({0, 0, hingeZ});
    eng::GameObject* go = world().CreateObject(name, entrance);
    go->transform()->SetPosition({0, 0, hingeZ});
    go->AddComponent<eng::MeshRenderer>();
    auto* d = go->AddComponent<Door>();
    d->openedTransform = eng::Ref<eng::Transform>(opened->transform());
    d->closedTransform = eng::Ref<eng::Transform>(closed->transform());
    return d;
  }
  DoorInteractableObject* Switch(const char* name, bool shown) {
    eng::GameObject* go = world().CreateObject(name, entrance);
    go->SetActive(false);
    auto* s = go->AddComponent<DoorInteractableObject>();
    s->doors = {eng::Ref<Door>(left), eng::Ref<Door>(right)};
    eng::GameObject* ring = world().CreateObject("Outline", go);
    auto* o = ring->AddComponent<game::Outlinable>();
    o->targets = {eng::Ref<eng::GameObject>(left->gameObject()), eng::Ref<eng::GameObject>(right->gameObject())};
    s->outlinable = eng::Ref<game::Outlinable>(o);
    go->SetActive(shown);
    return s;
  }
  static float AngleTo(eng::Transform* t, eng::Transform* pose) {
    float c = std::fabs(glm::dot(t->rotation(), pose->rotation()));
    return 2 * std::acos(std::min(1.f, c)) * eng::math::kRad2Deg;
  }
  // Degrees the leaf has turned from its closed pose.
  static float Swung(Door* d) { return AngleTo(d->transform(), d->closedTransform.Get()); }

  eng::GameObject* entrance = nullptr;
  Door *left = nullptr, *right = nullptr;
  DoorInteractableObject *open = nullptr, *close = nullptr;
  game::LevelController* level = nullptr;
};

TEST_F(DoorFixture, ALeafSwingsToItsOpenedPoseInFourTenthsOfASecondEasingOut) {
  left->Interacted();
  EXPECT_TRUE(left->IsOpen());
  Frames(12);  // 0.2 s: ease-out-sine is at sin(pi/4) of the way
  EXPECT_NEAR(Swung(left), 90 * std::sin(eng::math::kPi / 4), 2.f);
  Frames(13);
  EXPECT_LT(AngleTo(left->transform(), left->openedTransform.Get()), 0.01f);
  left->Interacted();
  EXPECT_FALSE(left->IsOpen());
  Frames(25);
  EXPECT_LT(Swung(left), 0.01f);
}

TEST_F(DoorFixture, ALeafTurnedBackHalfwaySwingsBackFromWhereItIs) {
  left->Interacted();
  Frames(6);
  float mid = Swung(left);
  ASSERT_GT(mid, 10.f);
  left->Interacted();
  Frame();
  EXPECT_LT(Swung(left), mid);  // the opening tween is gone
  Frames(25);
  EXPECT_LT(Swung(left), 0.01f);
}

TEST_F(DoorFixture, OpenLogsAndAlwaysEndsOpen) {
  eng::LogCapture log;
  left->isOpen = true;
  left->Open();
  EXPECT_TRUE(log.Contains("Open"));
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Error), 1);
  EXPECT_TRUE(left->IsOpen());
  right->Open();
  EXPECT_TRUE(right->IsOpen());
}

TEST_F(DoorFixture, ASwitchTurnsBothLeavesAndHandsOverToTheOther) {
  int seen = 0;
  auto sub = open->OnInteracted.Subscribe([&](game::Character*) { ++seen; });
  open->ShowOutline();
  open->Interacted(player);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(left->IsOpen());
  EXPECT_TRUE(right->IsOpen());
  EXPECT_FALSE(open->gameObject()->activeSelf());
  EXPECT_TRUE(close->gameObject()->activeSelf());
  EXPECT_FALSE(left->GetComponent<eng::MeshRenderer>()->outline);
  EXPECT_TRUE(level->IsRestaurantOpen());
  // A hidden switch does nothing.
  open->Interacted(player);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(left->IsOpen());
  close->Interacted(player);
  EXPECT_FALSE(left->IsOpen());
  EXPECT_FALSE(right->IsOpen());
  EXPECT_TRUE(open->gameObject()->activeSelf());
  EXPECT_FALSE(level->IsRestaurantOpen());
}

TEST_F(DoorFixture, ThePlayerOpensTheDoorsByAimingAtTheSwitch) {
  open->gameObject()->transform()->SetPosition({0, 1.2f, 0});
  auto* box = open->gameObject()->AddComponent<eng::physics::BoxCollider>();
  box->size = {0.3f, 2.4f, 2};
  player->transform()->SetPosition({-1, 0, 0});
  Look(90);
  Frames(2);
  ASSERT_EQ(interaction->LastTargetedInteractableObject(), open);
  EXPECT_TRUE(left->GetComponent<eng::MeshRenderer>()->outline);
  Press();
  Frames(1);
  EXPECT_TRUE(left->IsOpen());
  Release();
  Frames(30);
  EXPECT_LT(AngleTo(left->transform(), left->openedTransform.Get()), 0.01f);
  EXPECT_LT(AngleTo(right->transform(), right->openedTransform.Get()), 0.01f);
  // Nothing left in the doorway: the rings are off.
  EXPECT_FALSE(left->GetComponent<eng::MeshRenderer>()->outline);
}

// Closed, the leaves shut their doorway to people; open or swinging, each leaf's own cut is on
// (people walk round it, it sweeps them aside); once a closing leaf is at rest the cut goes and
// the shut doorway is all there is.
TEST_F(DoorFixture, TheLeavesTellTheNavigationWhetherPeopleCanPass) {
  auto* gate = world().CreateObject("Doorway", entrance)->AddComponent<eng::nav::NavMeshGate>();
  std::vector<eng::nav::NavMeshObstacle*> cuts;
  for (Door* d : {left, right}) {
    d->doorway = eng::Ref<eng::nav::NavMeshGate>(gate);
    cuts.push_back(d->gameObject()->AddComponent<eng::nav::NavMeshObstacle>());
  }
  auto cutsOn = [&] { return cuts[0]->enabled() && cuts[1]->enabled(); };
  auto cutsOff = [&] { return !cuts[0]->enabled() && !cuts[1]->enabled(); };
  Frame();
  EXPECT_TRUE(gate->shut);
  EXPECT_TRUE(cutsOff());
  open->Interacted(player);
  EXPECT_FALSE(gate->shut);
  EXPECT_TRUE(cutsOn());
  Frames(30);
  EXPECT_FALSE(gate->shut);
  EXPECT_TRUE(cutsOn()) << "an open leaf stands in the way";
  close->Interacted(player);
  EXPECT_TRUE(gate->shut) << "shut at once, before the leaves get there";
  Frames(12);
  EXPECT_TRUE(cutsOn()) << "swinging";
  Frames(14);
  EXPECT_TRUE(cutsOff());
  EXPECT_TRUE(gate->shut);
  // Turned back while closing: open, and cut where it stands.
  open->Interacted(player);
  Frames(6);
  close->Interacted(player);
  Frames(3);
  open->Interacted(player);
  Frames(30);
  EXPECT_FALSE(gate->shut);
  EXPECT_TRUE(cutsOn());
}

// ---- customers at the entrance --------------------------------------------------------------

class Walker : public game::Behaviour {
  TYPE_INFO(Walker, game::Behaviour)
};

struct AreaCase {
  const char* name;
  const char* activeBehaviour;  // "" = none
  bool queuedBefore;
  bool opens;
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class Area : public DoorFixture, public ::testing::WithParamInterface<AreaCase> {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    world().CreateObject("GlobalBehaviourManager")->AddComponent<game::GlobalBehaviourManager>();
    eng::GameObject* go = world().CreateObject("DoorCustomerInteractArea");
    go->SetLayer(game::layers::kTrigger);
    go->transform()->SetPosition({1.05f, 1, 0});
    auto* trigger = go->AddComponent<eng::physics::BoxCollider>();
    trigger->size = {1.8f, 2, 2.4f};
    trigger->isTrigger = true;
    area = go->AddComponent<game::DoorCustomerInteractArea>();
  }
  // A customer walked by navigation (a capsule on the Character layer, moved by its Transform).
  game::Customer* MakeCustomer(eng::Vec3 at) {
    eng::GameObject* root = world().CreateObject("Customer");
    root->SetActive(false);
    root->SetLayer(game::layers::kCharacter);
    root->transform()->SetPosition(at);
    auto* capsule = root->AddComponent<eng::physics::CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->height = 1.8f;
    capsule->radius = 0.3f;
    auto* bm = world().CreateObject("Behaviours", root);
    bm->AddComponent<game::BehaviourManager>();
    for (const char* n : {"LeaveFromBuildingBehaviour", "InteractWithCashierLineBehaviour"})
      world().CreateObject(n, bm)->AddComponent<Walker>();
    auto* c = root->AddComponent<game::Customer>();
    root->SetActive(true);
    return c;
  }
  // Walks from the street through the area into the shop (or back out), a step a frame.
  void Walk(game::Customer* c, float fromX, float toX) {
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
      c->transform()->SetPosition({fromX + (toX - fromX) * i / steps, 0, 0});
      Frame();
    }
    Frames(2);
  }
  game::DoorCustomerInteractArea* area = nullptr;
};

TEST_P(Area, ACustomerPassingOutOfTheEntranceOpensClosedDoorsWhenItShould) {
  const AreaCase& p = GetParam();
  auto* c = MakeCustomer({4, 0, 0});
  Frames(2);
  c->IsJoinedAnyCharacterLine = p.queuedBefore;
  if (*p.activeBehaviour) c->GetBehaviourManager()->StartABehaviour(std::string(p.activeBehaviour));
  Walk(c, 4, -2);
  EXPECT_EQ(left->IsOpen(), p.opens);
  EXPECT_EQ(right->IsOpen(), p.opens);
}

// Closed doors hold people: one who comes into the area and is held there opens them at once,
// by the same rules as passing out of it.
TEST_P(Area, ACustomerHeldAtTheClosedDoorsOpensThemWhenItShould) {
  const AreaCase& p = GetParam();
  auto* c = MakeCustomer({4, 0, 0});
  Frames(2);
  c->IsJoinedAnyCharacterLine = p.queuedBefore;
  if (*p.activeBehaviour) c->GetBehaviourManager()->StartABehaviour(std::string(p.activeBehaviour));
  Walk(c, 4, 1.05f);  // to the middle of the area, and no further
  EXPECT_EQ(left->IsOpen(), p.opens);
  EXPECT_EQ(right->IsOpen(), p.opens);
  // Passing on out of it counts as the same pass.
  if (p.opens) close->Interacted(player);
  Walk(c, 1.05f, -2);
  EXPECT_FALSE(left->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, Area,
                         ::testing::Values(AreaCase{"Leaving", "LeaveFromBuildingBehaviour", true, true},
                                           AreaCase{"LeavingWithoutQueueing", "LeaveFromBuildingBehaviour", false,
                                                    false},
                                           AreaCase{"HeadingForTheCheckout", "InteractWithCashierLineBehaviour",
                                                    false, true},
                                           AreaCase{"JustWalkingBy", "", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Area, EachCustomerOpensTheDoorsOnceEachWay) {
  auto* c = MakeCustomer({4, 0, 0});
  Frames(2);
  c->GetBehaviourManager()->StartABehaviour(std::string("InteractWithCashierLineBehaviour"));
  Walk(c, 4, -2);
  ASSERT_TRUE(left->IsOpen());
  close->Interacted(player);  // the player closes them again
  ASSERT_FALSE(left->IsOpen());
  Walk(c, -2, 4);
  Walk(c, 4, -2);
  EXPECT_FALSE(left->IsOpen());  // counted as entering already
  // On its way out after queueing it opens them once more, and only once.
  c->GetBehaviourManager()->StopAllBehaviours();
  c->IsJoinedAnyCharacterLine = true;
  c->GetBehaviourManager()->StartABehaviour(std::string("LeaveFromBuildingBehaviour"));
  Walk(c, -2, 4);
  EXPECT_TRUE(left->IsOpen());
  close->Interacted(player);
  Walk(c, 4, -2);
  Walk(c, -2, 4);
  EXPECT_FALSE(left->IsOpen());
  EXPECT_EQ(area->interactedCustomersWhileEntering.size(), 1u);
  EXPECT_EQ(area->interactedCustomersWhileExiting.size(), 1u);
}

TEST_F(Area, OpenDoorsStayOpenWhenACustomerPasses) {
  open->Interacted(player);
  Frames(30);
  auto* c = MakeCustomer({4, 0, 0});
  Frames(2);
  c->GetBehaviourManager()->StartABehaviour(std::string("InteractWithCashierLineBehaviour"));
  Walk(c, 4, -2);
  EXPECT_TRUE(left->IsOpen());
  EXPECT_TRUE(right->IsOpen());
}

}  // namespace
